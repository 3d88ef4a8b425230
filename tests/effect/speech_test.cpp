// Speech: the table, the silence timers, message assembly with callsigns, the variant
// choice with a fixed seed, the co-pilot's and the warning forms, and what the table
// does not hold.

#include <string>
#include <vector>

#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/global/comms_model.h"
#include "tests/effect/sound_world.h"
#include "tests/support/test_support.h"
#include "tests/weapon/weapon_world.h"

namespace {

// Samples of the speech table, with lengths of the tests' own.
enum
{
	WINGMAN_INTRODUCTION = 360,    // group 5 phrase 0, blue
	WINGMAN_CALLSIGN_5 = 315,      // group 2 phrase 5, blue
	WINGMAN_DIGIT_3 = 303,         // group 0 phrase 16, blue
	WINGMAN_MESSAGE_9 = 416,       // group 7 phrase 9, blue
	RED_WINGMAN_MESSAGE_9 = 588,   // group 7 phrase 9, red
	WINGMAN_MESSAGE_10 = 417,      // group 7 phrase 10, blue
	CPG_MESSAGE_12 = 686,          // group 7 phrase 12, originator 1, blue
	WARNING_3 = 609,               // group 6 phrase 3, blue
};

struct SpeechTest : SoundEffectTest
{
	entity *speaker = nullptr;

	void SetUp() override
	{
		SoundEffectTest::SetUp();
		const struct
		{
			int sample;
			float seconds;
		} recordings[] = {{WINGMAN_INTRODUCTION, 0.1f}, {WINGMAN_CALLSIGN_5, 0.2f}, {WINGMAN_DIGIT_3, 0.4f}, {WINGMAN_MESSAGE_9, 0.8f},
			{RED_WINGMAN_MESSAGE_9, 1.0f}, {WINGMAN_MESSAGE_10, 0.5f}, {CPG_MESSAGE_12, 1.5f}, {WARNING_3, 0.75f}};
		for (const auto &r : recordings)
			sound_sample_info[r.sample] = {"speech.pcm", SAMPLE_RATE, (int)(r.seconds * (float)SAMPLE_RATE), 255, 0.0f};
		reset_speech_silence_timers();
		speaker = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
		set_entity_comms_packer(log_transmission);
	}

	static float lifetime(entity *sound)
	{
		return get_local_entity_float_value(sound, FLOAT_TYPE_EFFECT_LIFETIME);
	}

	static void pass_time(float seconds)
	{
		set_delta_time(seconds);
		update_speech_silence_timers();
	}
};

TEST_F(SpeechTest, TheTableHoldsTheRunsOfEachSideAndNothingOutsideItsLists)
{
	const struct
	{
		int group, originator, side, phrase, sample;
	} cases[] = {
		{7, 1, 1, 12, 686}, {7, 1, 2, 12, 764}, {7, 1, 1, 33, 0}, {7, 1, 2, 33, 809}, {7, 1, 2, 134, 808}, {7, 2, 1, 76, 379},
		{0, 2, 1, 13, 300}, {0, 3, 2, 22, 187}, {0, 3, 1, 12, 0}, {6, 0, 2, 34, 675}, {5, 2, 2, 51, 585},
		// no list: side 0, originator 4, the ATC's messages of the wingman, a phrase past the count, a negative one
		{7, 1, 0, 12, 0}, {0, 4, 1, 13, 0}, {3, 2, 1, 0, 0}, {7, 1, 1, 135, 0}, {6, 0, 1, -1, 0}, {8, 0, 1, 0, 0}, {-1, 0, 1, 0, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_speech_sample(c.group, c.originator, c.side, c.phrase), c.sample)
			<< c.group << " " << c.originator << " " << c.side << " " << c.phrase;
	EXPECT_EQ(speech_table[7][1][1].count, 135);
	EXPECT_EQ(speech_table[3][3][2].count, 21);
	EXPECT_EQ(speech_table[7][3][1].count, 0);
}

TEST_F(SpeechTest, AVoiceWaitsForItsSilenceAndTheOtherSideDoesNot)
{
	// a negative silence lasts exactly as long as the message
	entity *first = play_member_radio_speech(speaker, 1, 2, -1.0f, 8, 12.0f, 0, 7, 9, 0, nullptr);
	ASSERT_NE(first, nullptr);
	EXPECT_NEAR(lifetime(first), 0.8f, 1e-3f);
	EXPECT_NEAR(get_speech_originator_silence(2, 1), 0.8f, 1e-3f);
	EXPECT_FLOAT_EQ(get_speech_category_silence(8, 1), 12.0f);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE);
	EXPECT_EQ(get_local_entity_parent(first, LIST_TYPE_SPECIAL_EFFECT), session_entity);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_SOUND_LOCALITY), SOUND_LOCALITY_INTERIOR);

	// the same voice in another category is refused, the other side speaks
	EXPECT_EQ(play_member_radio_speech(speaker, 1, 2, -1.0f, 9, -1.0f, 0, 7, 10, 0, nullptr), nullptr);
	entity *red = play_member_radio_speech(speaker, 2, 2, -1.0f, 8, 12.0f, 0, 7, 9, 0, nullptr);
	ASSERT_NE(red, nullptr);
	EXPECT_EQ(get_local_entity_int_value(red, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE);

	// once the voice is free its category still waits
	pass_time(0.5f);
	EXPECT_NEAR(get_speech_originator_silence(2, 1), 0.3f, 1e-3f);
	pass_time(0.5f);
	EXPECT_EQ(get_speech_originator_silence(2, 1), 0.0f);
	int last = 7;
	EXPECT_EQ(play_member_radio_speech(speaker, 1, 2, -1.0f, 8, -1.0f, 0, 7, 10, 3, &last), nullptr);
	EXPECT_EQ(last, 7);   // a refused message keeps the last variant
	EXPECT_NE(play_member_radio_speech(speaker, 1, 2, -1.0f, 9, -1.0f, 0, 7, 10, 3, &last), nullptr);
	EXPECT_EQ(last, 3);

	// a pause of the simulation freezes them
	pass_time(0.0f);
	EXPECT_NEAR(get_speech_category_silence(8, 1), 11.0f, 1e-3f);
	reset_speech_silence_timers();
	EXPECT_EQ(get_speech_category_silence(8, 1), 0.0f);
}

TEST_F(SpeechTest, AWingmanWithHisCallsignSaysIntroductionCallsignNumberAndMessageInThatOrder)
{
	entity *group = create_local_entity(BAG_GROUP, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_GROUP_CALLSIGN, 5, ENTITY_ATTR_END);
	entity *member = create_local_entity(BAG_PILOT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_GROUP_MEMBER_NUMBER, 3, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 500.0, 0.0, 500.0, ENTITY_ATTR_END);
	ASSERT_EQ(get_local_entity_parent(member, LIST_TYPE_MEMBER), group);
	entity *message = play_member_radio_speech(member, 1, 2, -1.0f, 8, -1.0f, 1, 7, 9, 0, nullptr);
	ASSERT_NE(message, nullptr);
	ASSERT_FALSE(transmitted.empty());
	EXPECT_EQ(transmitted.back().samples, (std::vector<int>{WINGMAN_INTRODUCTION, WINGMAN_CALLSIGN_5, WINGMAN_DIGIT_3, WINGMAN_MESSAGE_9}));
	EXPECT_NEAR(lifetime(message), 1.5f, 1e-3f);

	// without a group only the message is said
	reset_speech_silence_timers();
	ASSERT_NE(play_member_radio_speech(speaker, 1, 2, -1.0f, 8, -1.0f, 1, 7, 9, 0, nullptr), nullptr);
	EXPECT_EQ(transmitted.back().samples, std::vector<int>{WINGMAN_MESSAGE_9});

	// a phrase without a recording on the side is left out; one whose recording is
	// missing from the bank drops the whole message and sets no silence
	reset_speech_silence_timers();
	sound_sample_info[WINGMAN_DIGIT_3].size = 0;
	EXPECT_EQ(play_member_radio_speech(member, 1, 2, -1.0f, 8, -1.0f, 1, 7, 9, 0, nullptr), nullptr);
	EXPECT_EQ(get_speech_originator_silence(2, 1), 0.0f);
	EXPECT_EQ(get_speech_category_silence(8, 1), 0.0f);
	// a list the table does not have, or a phrase past its count, says nothing
	EXPECT_EQ(play_speech_message(session_entity, speaker, 1, 1, 3, -1.0f, 8, -1.0, 7, 9, -1), nullptr);
	EXPECT_EQ(play_speech_message(session_entity, speaker, 1, 1, 2, -1.0f, 8, -1.0, 7, 200, -1), nullptr);
	EXPECT_EQ(play_speech_message(session_entity, speaker, 1, 1, 2, -1.0f, 40, -1.0, 7, 9, -1), nullptr);
}

TEST_F(SpeechTest, ThirteenSamplesInOneMessageAreFatal)
{
	EXPECT_FATAL(play_speech_message(session_entity, speaker, 1, 1, 2, -1.0f, 8, -1.0, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9,
					 7, 9, 7, 9, 7, 9, 7, 9, -1),
		"SPEECH : More than 12 samples in speech list");
}

TEST_F(SpeechTest, VariantsAlternateBetweenTwoAndFollowTheirWeightsAmongThree)
{
	set_random_seed(12345);
	const speech_message_variant two[] = {{1, 7, 5, 0}, {2, 7, 1000, 0}};
	int last = 0;
	for (int i = 0; i < 50; i++)
	{
		const int next = get_speech_message_variant(two, 2, last);
		ASSERT_NE(next, last) << i;
		last = next;
	}
	const speech_message_variant three[] = {{1, 7, 100, 0}, {2, 7, 100, 0}, {3, 7, 10, 0}};
	int counts[3] = {};
	for (int i = 0; i < 2200; i++)
		counts[get_speech_message_variant(three, 3, 0)]++;
	EXPECT_EQ(counts[0], 0);
	EXPECT_GT(counts[2], 0);
	const float ratio = (float)counts[1] / (float)counts[2];
	EXPECT_GT(ratio, 8.0f);
	EXPECT_LT(ratio, 15.0f);

	// the same seed makes the same choices
	set_random_seed(99);
	std::vector<int> first, again;
	for (int i = 0, v = 0; i < 20; i++)
		first.push_back(v = get_speech_message_variant(three, 3, v));
	set_random_seed(99);
	for (int i = 0, v = 0; i < 20; i++)
		again.push_back(v = get_speech_message_variant(three, 3, v));
	EXPECT_EQ(first, again);

	EXPECT_EQ(get_speech_callsign_flag(0), 0);
	EXPECT_EQ(get_speech_callsign_flag(2), 1);
	set_random_seed(1);
	const int flag = get_speech_callsign_flag(1);
	EXPECT_EQ(flag, (int)(((1u * 1103515245u + 12345u) >> 16) & 1u));
}

TEST_F(SpeechTest, TheCoPilotAndTheWarningsSpeakOnThePlayersGunshipAndAClientAsksTheServer)
{
	test_gunship = speaker;
	set_local_entity_int_value(speaker, INT_TYPE_PLAYER, 1);
	entity *cpg = play_client_server_cpg_message(speaker, 12, 5, 3.0f);
	ASSERT_NE(cpg, nullptr);
	EXPECT_EQ(get_local_entity_int_value(cpg, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE);
	EXPECT_EQ(get_local_entity_parent(cpg, LIST_TYPE_SPECIAL_EFFECT), speaker);
	EXPECT_EQ(get_local_entity_int_value(cpg, INT_TYPE_CHECK_CPG_OPTION), 1);
	EXPECT_EQ(get_local_entity_float_value(cpg, FLOAT_TYPE_AMPLIFICATION), 1.0f);
	EXPECT_FLOAT_EQ(get_speech_category_silence(5, 1), 3.0f);

	entity *warning = play_client_server_warning_message(speaker, 3);
	ASSERT_NE(warning, nullptr);
	EXPECT_EQ(get_local_entity_int_value(warning, INT_TYPE_CHECK_CPG_OPTION), 0);
	EXPECT_NEAR(get_speech_category_silence(SPEECH_CATEGORY_WARNINGS, 1), 0.75f, 1e-3f);

	// not a player: nothing; a category beyond the table (from a peer): nothing
	set_local_entity_int_value(speaker, INT_TYPE_PLAYER, 0);
	reset_speech_silence_timers();
	EXPECT_EQ(play_client_server_cpg_message(speaker, 12, 5, 3.0f), nullptr);
	set_local_entity_int_value(speaker, INT_TYPE_PLAYER, 1);
	EXPECT_EQ(play_client_server_cpg_message(speaker, 12, 31, 3.0f), nullptr);

	set_comms_model(COMMS_MODEL_CLIENT);
	transmitted.clear();
	EXPECT_EQ(play_client_server_cpg_message(speaker, 12, 5, 3.0f), nullptr);
	EXPECT_EQ(play_client_server_warning_message(speaker, 3), nullptr);
	ASSERT_EQ(transmitted.size(), 2u);
	EXPECT_EQ(transmitted[0].message, ENTITY_COMMS_PLAY_CPG_MESSAGE);
	EXPECT_EQ(transmitted[1].message, ENTITY_COMMS_PLAY_WARNING_MESSAGE);
	set_comms_model(COMMS_MODEL_SERVER);
}

// The radio calls of a stretch of war from one seed: the samples of each combat call
// and structure destroyed call of blue's AI, every voice free before each.
std::vector<std::vector<int>> say_radio_calls(entity *speaker)
{
	set_random_seed(21);
	std::vector<std::vector<int>> said;
	for (int i = 0; i < 16; i++)
	{
		reset_speech_silence_timers();
		transmitted.clear();
		if (i % 4 == 0)
			play_structure_destroyed_speech(nullptr, speaker);
		else
			play_member_radio_speech_variant(speaker, SIDE_BLUE_FORCE, 2, 8, -1.0f, 0, i % 4);
		said.push_back(transmitted.empty() ? std::vector<int>{} : transmitted.back().samples);
	}
	return said;
}

void make_speaker_an_aircraft(void)
{
	fn_get_local_entity_int_value[TEST_ARMED_TYPE][INT_TYPE_IDENTIFY_AIRCRAFT] = [](entity *, int) { return 1; };
	fn_get_local_entity_int_value[TEST_ARMED_TYPE][INT_TYPE_SIDE] = [](entity *, int) { return (int)SIDE_BLUE_FORCE; };
}

// Each call draws its variant after the side's last one: a session started again in the
// same process says what the first said, as the war it speaks over is the same.
TEST_F(SpeechTest, ASessionStartedAgainSaysTheRadioCallsOfTheFirst)
{
	for (int group : {5, 7})
	{
		const speech_table_entry &entry = speech_table[group][2][SIDE_BLUE_FORCE];
		for (int phrase = 0; phrase < entry.count; phrase++)
			if (entry.samples[phrase])
				sound_sample_info[entry.samples[phrase]] = {"speech.pcm", SAMPLE_RATE, SAMPLE_RATE / 10, 255, 0.0f};
	}
	make_speaker_an_aircraft();
	const std::vector<std::vector<int>> first = say_radio_calls(speaker);
	int spoken = 0;
	for (const auto &call : first)
		spoken += !call.empty();
	ASSERT_GE(spoken, 12) << "the calls are heard";

	// the session left and the next started: the world made again
	remake_weapon_world(0);
	session_entity = create_local_entity(BAG_SESSION, -1, ENTITY_ATTR_END);
	ASSERT_NE(session_entity, nullptr);
	make_speaker_an_aircraft();
	speaker = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	set_entity_comms_packer(log_transmission);
	EXPECT_EQ(say_radio_calls(speaker), first);
}

}  // namespace
