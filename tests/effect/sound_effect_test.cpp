// Sound effects in the weapons' world, heard through channels on the mixer alone: the
// volume and pan as the listener moves, a one-shot joined late, the fade of a pause,
// kills, radio messages, the sound options, the client's timers, packing and the
// messages of peers.

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "tests/effect/sound_world.h"
#include "tests/weapon/weapon_world.h"

namespace {

// Cases run in order on one sound, so a channel has to be given, changed, taken away and given
// again. At 500 m the volume is 200 x 0.75^2 = 112.5, cut to 112; at 1999 m the formula falls
// below 1, so there is no channel even though the sound is still in range.
TEST_F(SoundEffectTest, VolumeAndPanFollowTheListenerAsItMoves)
{
	entity *engine = create_test_armed({3000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *sound = make_sound(engine, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE, RANGED_SAMPLE, 1);
	ASSERT_EQ(get_local_entity_int_value(sound, INT_TYPE_SOUND_EFFECT_PANNING), 1);
	const struct
	{
		vec3d listener;
		int volume;   // 200 x (2000 - d)^2 / 2000^2; 0: no channel
		int pan;      // +10000 the sound to the right, -10000 to the left
	} cases[] = {
		{{3000.0f, 0.0f, 1000.0f}, 200, 0},        // at the sound
		{{2500.0f, 0.0f, 1000.0f}, 112, 10000},    // 500 m west of it: it is on the right
		{{4000.0f, 0.0f, 1000.0f}, 50, -10000},    // 1000 m east: on the left
		{{3000.0f, 0.0f, 2000.0f}, 50, 0},         // 1000 m north: behind
		{{3000.0f, 0.0f, 2999.0f}, 0, 0},          // at the edge of its range
		{{3000.0f, 0.0f, 3000.0f}, 0, 0},          // at its range
		{{3000.0f, 0.0f, 4000.0f}, 0, 0},          // beyond
		{{2800.0f, 0.0f, 800.0f}, 153, 5000},      // ahead and to the right at 45 degrees, 250 m by the cheap range
	};
	for (const auto &c : cases)
	{
		listen_from(c.listener);
		hear(sound);
		sound_channel *channel = channel_of(sound);
		// An inaudible sound must hold no channel at all, not one at volume zero, so that channels
		// stay free for others.
		if (c.volume == 0)
		{
			EXPECT_EQ(channel, nullptr) << c.listener.x << " " << c.listener.z;
			continue;
		}
		ASSERT_NE(channel, nullptr) << c.listener.x << " " << c.listener.z;
		EXPECT_EQ(get_sound_channel_volume(channel), c.volume) << c.listener.x << " " << c.listener.z;
		EXPECT_NEAR(get_sound_channel_pan(channel), c.pan, 100) << c.listener.x << " " << c.listener.z;
		EXPECT_TRUE(is_sound_channel_playing(channel));
	}

	// what the mixer makes of it: the right side only with the sound on the right
	listen_from({2500.0f, 0.0f, 1000.0f});
	hear(sound);
	// Interleaved stereo, left then right, so mix[0] and mix[1] are the two sides of the first
	// frame. A pan at its limit leaves the far side at exactly zero.
	std::vector<std::int16_t> mix(2 * 64);
	platform_mix_audio(mix.data(), 64);
	EXPECT_EQ(mix[0], 0);
	EXPECT_GT(mix[1], 0);
	listen_from({4000.0f, 0.0f, 1000.0f});
	hear(sound);
	platform_mix_audio(mix.data(), 64);
	EXPECT_GT(mix[0], 0);
	EXPECT_EQ(mix[1], 0);

	// the amplification scales the volume, at most 255
	set_local_entity_float_value(sound, FLOAT_TYPE_AMPLIFICATION, 4.0f);
	listen_from({3000.0f, 0.0f, 1000.0f});
	hear(sound);
	EXPECT_EQ(get_sound_channel_volume(channel_of(sound)), 255);
}

// A one-shot runs on its own clock from creation whether or not anyone hears it. When a channel is
// given late, the time gone by is turned into a place in the sample.
TEST_F(SoundEffectTest, AOneShotHeardLateStartsWhereItWouldBeAndASequenceInTheRightSample)
{
	entity *gun = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *shot = make_sound(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, LONG_SAMPLE, 0);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(shot, FLOAT_TYPE_EFFECT_LIFETIME), 2.0f);
	// One second passes with nobody listening, so the first hear() must start the 2 s sample half
	// way. The tolerance below is a twentieth of a second.
	run(1.0f);
	listen_from({1000.0f, 0.0f, 1000.0f});
	hear(shot);
	ASSERT_NE(channel_of(shot), nullptr);
	EXPECT_NEAR(get_sound_buffer_position(channel_of(shot)->buffer), SAMPLE_RATE, SAMPLE_RATE / 20);

	// a short then a long sample, 3 s, heard after 1.5 s: 0.5 s into the long one
	const int samples[] = {SHORT_SAMPLE, LONG_SAMPLE};
	entity *sequence = create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, gun, SOUND_LOCALITY_ALL, nullptr, 1.0f, 1, 0, 2, samples);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(sequence, FLOAT_TYPE_EFFECT_LIFETIME), 3.0f);
	run(1.5f);
	hear(sequence);
	ASSERT_NE(channel_of(sequence), nullptr);
	// Entry 1 is the second sample: 1.5 s less the 1 s of the short one leaves 0.5 s into the long
	// one.
	EXPECT_EQ(channel_of(sequence)->current_entry, 1);
	EXPECT_NEAR(get_sound_buffer_position(channel_of(sequence)->buffer), SAMPLE_RATE / 2, SAMPLE_RATE / 20);

	// the server kills a one-shot once its time is out and its channel has stopped
	run(2.0f);
	// Both lifetimes are over by now, but running the world does not play any audio, so their
	// channels are still busy and keep the entities alive.
	EXPECT_EQ(count_sounds(), 2);
	std::vector<std::int16_t> mix(2 * 3 * PLATFORM_AUDIO_OUTPUT_RATE);
	// Three seconds of output play both channels to their ends. update_sound_channels must then
	// notice that they have stopped, and only the frame after that lets the server remove the
	// sounds.
	platform_mix_audio(mix.data(), 3 * PLATFORM_AUDIO_OUTPUT_RATE);
	update_sound_channels();
	run_frames(1);
	EXPECT_EQ(count_sounds(), 0);
}

// The pause runs for 1 s and fades over its last 0.25 s: the volume is 255 x the time left / 0.25,
// at most 255. With 0.2 s left that is 204, with 0.1 s left 102.
TEST_F(SoundEffectTest, APausedSoundFadesOverItsLastQuarterSecondThenWaitsToBeResumed)
{
	entity *gun = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *sound = make_sound(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, SHORT_SAMPLE, 1);
	listen_from({1000.0f, 0.0f, 1000.0f});
	hear(sound);
	ASSERT_NE(channel_of(sound), nullptr);
	pause_local_entity_sound_type(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, 1.0f);
	// The sound counts as invalid at once, although it is still heard while the pause runs out.
	EXPECT_EQ(get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT), 0);
	// a second pause does not restart the fade
	run_frames(15);
	pause_local_entity_sound_type(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, 1.0f);
	EXPECT_NEAR(get_local_entity_float_value(sound, FLOAT_TYPE_VALID_EFFECT_LIFETIME), 0.5f, 1e-4f);
	hear(sound);
	EXPECT_EQ(get_sound_channel_volume(channel_of(sound)), 255);
	run_frames(7);   // 0.2667 s left
	hear(sound);
	EXPECT_EQ(get_sound_channel_volume(channel_of(sound)), 255);
	run_frames(2);   // 0.2 s left: four fifths
	hear(sound);
	EXPECT_NEAR(get_sound_channel_volume(channel_of(sound)), 204, 1);
	run_frames(3);   // 0.1 s left: two fifths
	hear(sound);
	EXPECT_NEAR(get_sound_channel_volume(channel_of(sound)), 102, 1);
	// The thirtieth frame brings the time to zero and the channel is let go. Hearing the sound
	// again does not bring it back, but the entity remains for a resume.
	run_frames(3);
	EXPECT_EQ(channel_of(sound), nullptr);
	hear(sound);
	EXPECT_EQ(channel_of(sound), nullptr);
	EXPECT_EQ(get_local_entity_type(sound), ENTITY_TYPE_SOUND_EFFECT);

	// Resuming gives the channel straight away and at full volume, with no hear() in between.
	resume_local_entity_sound_type(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN);
	EXPECT_EQ(get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT), 1);
	ASSERT_NE(channel_of(sound), nullptr);
	EXPECT_EQ(get_sound_channel_volume(channel_of(sound)), 255);
	// The result tells whether the entity has a sound of that sub type: 1 even if it is already
	// playing, 0 for an engine sound the gun never had.
	EXPECT_EQ(resume_client_server_entity_sound_type(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN), 1);
	EXPECT_EQ(resume_client_server_entity_sound_type(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE), 0);
}

// Wind-up and wind-down sounds are kept as silent, invalid entities so that they can be used
// again; the looping rotor sound is removed outright.
TEST_F(SoundEffectTest, KillingARotorSpoolSoundSilencesItAndKillingAnyOtherDestroysIt)
{
	entity *helicopter = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *wind_up = make_sound(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP, SHORT_SAMPLE, 0);
	entity *wind_down = make_sound(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN, SHORT_SAMPLE, 0);
	entity *rotor = make_sound(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING, SHORT_SAMPLE, 1);
	listen_from({1000.0f, 0.0f, 1000.0f});
	// All three get channels first, so that the silence after the kill comes from the kill.
	for (entity *s : {wind_up, wind_down, rotor})
		hear(s);
	ASSERT_NE(channel_of(wind_up), nullptr);
	kill_local_entity_sound_type(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP);
	kill_local_entity_sound_type(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN);
	kill_local_entity_sound_type(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING);
	for (entity *s : {wind_up, wind_down})
	{
		EXPECT_EQ(get_local_entity_type(s), ENTITY_TYPE_SOUND_EFFECT);
		EXPECT_EQ(get_local_entity_int_value(s, INT_TYPE_VALID_SOUND_EFFECT), 0);
		EXPECT_EQ(channel_of(s), nullptr);
	}
	EXPECT_EQ(get_local_entity_type(rotor), ENTITY_TYPE_UNKNOWN);
	EXPECT_EQ(get_local_entity_sound_type_valid(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP), 0);

	// the owner's destroy takes every sound with it
	destroy_local_entity_sound_effects(helicopter);
	EXPECT_EQ(count_sounds(), 0);
}

TEST_F(SoundEffectTest, ARadioMessageIsHeardOnlyOnItsSideAndFadesInStepsWithTheRangeFromTheGunship)
{
	// The range and the side are both taken from the player's gunship, so it has to be set before
	// any message is made.
	test_gunship = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	const struct
	{
		float range;
		float amplification;
	} steps[] = {{0.0f, 1.0f}, {2000.0f, 1.0f}, {2001.0f, 0.8f}, {10001.0f, 0.7f}, {25001.0f, 0.6f}, {50001.0f, 0.4f}, {75001.0f, 0.2f},
		{120000.0f, 0.2f}, {120001.0f, 0.0f}};
	for (const auto &s : steps)
	{
		// Moved along x only, so that the range is exactly the row's value.
		const vec3d at = {1000.0f + s.range, 0.0f, 1000.0f};
		EXPECT_FLOAT_EQ(get_radio_message_amplification(1.0f, &at), s.amplification) << s.range;
	}
	const vec3d near = {1500.0f, 0.0f, 1000.0f};
	const int sample = SHORT_SAMPLE;
	entity *blue = create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE, session_entity, 1, &near, 1.0f, 1, 0, 1,
		&sample);
	entity *red = create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE, session_entity, 1, &near, 1.0f, 1, 0, 1,
		&sample);
	// Both messages are 500 m away, within full strength, so the zero for red comes from the side
	// alone. The sound of the other side is still created, only silent.
	EXPECT_EQ(get_local_entity_float_value(blue, FLOAT_TYPE_AMPLIFICATION), 1.0f);
	EXPECT_EQ(get_local_entity_float_value(red, FLOAT_TYPE_AMPLIFICATION), 0.0f);
	EXPECT_EQ(get_local_entity_int_value(blue, INT_TYPE_SOUND_EFFECT_PANNING), 0);

	// a personal message only on the player's own gunship
	entity *other = create_test_armed({3000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	// Asks for 0.3 and gets 1.0: on the player's own gunship a personal message ignores the
	// amplification given.
	EXPECT_EQ(get_local_entity_float_value(make_sound(test_gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE, SHORT_SAMPLE, 0, 0.3f),
				  FLOAT_TYPE_AMPLIFICATION),
		1.0f);
	EXPECT_EQ(get_local_entity_float_value(make_sound(other, ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE, SHORT_SAMPLE, 0), FLOAT_TYPE_AMPLIFICATION),
		0.0f);
}

TEST_F(SoundEffectTest, TheSpeechAndEffectsOptionsSilenceTheirOwnSoundsOnly)
{
	entity *helicopter = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *engine = make_sound(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE, SHORT_SAMPLE, 1);
	entity *speech = make_sound(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC_SPEECH, LONG_SAMPLE, 0);
	listen_from({1000.0f, 0.0f, 1000.0f});
	const struct
	{
		std::uint32_t options;
		bool engine_heard, speech_heard;
	} cases[] = {
		{GLOBAL_OPTION_SOUND_EFFECTS, true, false},
		{GLOBAL_OPTION_SPEECH, false, true},
		{GLOBAL_OPTION_SOUND_EFFECTS | GLOBAL_OPTION_SPEECH, true, true},
	};
	for (const auto &c : cases)
	{
		// Channels are dropped between cases so that each starts from silence. The sounds keep a
		// pointer to their channel, which must be cleared by hand or it would refer to one that is
		// gone.
		destroy_all_sound_channels();
		for (entity *s : {engine, speech})
			set_local_entity_ptr_value(s, PTR_TYPE_SOUND_EFFECT_DATA, nullptr);
		// Replaces only the two sound bits and leaves the other options as they were.
		global_options.option_flags = (global_options.option_flags & ~(std::uint32_t)(GLOBAL_OPTION_SOUND_EFFECTS | GLOBAL_OPTION_SPEECH)) | c.options;
		hear(engine);
		hear(speech);
		EXPECT_EQ(channel_of(engine) != nullptr, c.engine_heard) << c.options;
		EXPECT_EQ(channel_of(speech) != nullptr, c.speech_heard) << c.options;
	}

	// a co-pilot's message needs the co-pilot speech option too
	set_local_entity_int_value(speech, INT_TYPE_CHECK_CPG_OPTION, 1);
	destroy_all_sound_channels();
	set_local_entity_ptr_value(speech, PTR_TYPE_SOUND_EFFECT_DATA, nullptr);
	// A setting of the whole program, saved here and put back at the end.
	const int saved = global_options.optional_speech;
	global_options.optional_speech = 0;
	hear(speech);
	EXPECT_EQ(channel_of(speech), nullptr);
	global_options.optional_speech = 1;
	hear(speech);
	EXPECT_NE(channel_of(speech), nullptr);
	global_options.optional_speech = saved;
}

// After 2 s the 1 s sample is long over. The client stops the timer at exactly zero and waits,
// since removal is for the server; one frame under the server model then ends it.
TEST_F(SoundEffectTest, AClientHoldsAnExpiredOneShotForTheServersKill)
{
	entity *gun = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *shot = make_sound(gun, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, SHORT_SAMPLE, 0);
	set_comms_model(COMMS_MODEL_CLIENT);
	run(2.0f);
	EXPECT_EQ(get_local_entity_type(shot), ENTITY_TYPE_SOUND_EFFECT);
	EXPECT_EQ(get_local_entity_float_value(shot, FLOAT_TYPE_EFFECT_LIFETIME), 0.0f);
	set_comms_model(COMMS_MODEL_SERVER);
	run_frames(1);
	EXPECT_EQ(get_local_entity_type(shot), ENTITY_TYPE_UNKNOWN);
}

// Sounds that belong to one player's cockpit or to the session write nothing to the save. An
// ordinary sound comes back at its index with its settings and the time it had left.
TEST_F(SoundEffectTest, ASavedGameLeavesOutLocalAndSessionSoundsAndKeepsTheRest)
{
	entity *helicopter = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *tone = make_sound(helicopter, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, SHORT_SAMPLE, 1);
	entity *rain = make_sound(session_entity, ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_RAIN, SHORT_SAMPLE, 1);
	const int samples[] = {SHORT_SAMPLE, LONG_SAMPLE};
	entity *sound = create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, helicopter, SOUND_LOCALITY_EXTERIOR, nullptr, 0.5f, 1, 0, 2,
		samples);
	set_local_entity_int_value(sound, INT_TYPE_CHECK_CPG_OPTION, 1);
	run(0.5f);

	std::vector<unsigned char> buffer(4096);
	for (entity *en : {tone, rain})
	{
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_local_entity_data(en, PACK_MODE_SAVED_GAME);
		EXPECT_EQ(close_pack_buffer(), 0);
	}

	// Taken before the destroy, which in turn must precede the read so that the index is free.
	const int index = get_local_entity_index(sound);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(sound, PACK_MODE_SAVED_GAME);
	ASSERT_FALSE(get_pack_buffer_overflow());
	const int size = close_pack_buffer();
	destroy_local_entity(sound);
	open_unpack_buffer(buffer.data(), size);
	ASSERT_EQ(unpack_entity_type(), ENTITY_TYPE_SOUND_EFFECT);
	unpack_local_entity_data(nullptr, ENTITY_TYPE_SOUND_EFFECT, PACK_MODE_SAVED_GAME);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	entity *back = get_local_entity_from_index(index);
	ASSERT_EQ(get_local_entity_type(back), ENTITY_TYPE_SOUND_EFFECT);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SOUND_MISC);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT), 2);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_SOUND_LOCALITY), SOUND_LOCALITY_EXTERIOR);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_CHECK_CPG_OPTION), 1);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_VALID_SOUND_EFFECT), 1);
	EXPECT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_AMPLIFICATION), 0.5f);
	// Three seconds of samples less the half second run leave 2.5; packing may round by up to a
	// sixteenth.
	EXPECT_NEAR(get_local_entity_float_value(back, FLOAT_TYPE_EFFECT_LIFETIME), 2.5f, 1.0f / 16.0f);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_MAXIMUM_VOLUME), 255);
	EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_UPDATE), get_update_entity());
	// A channel is never saved; the sound gets one when it is next heard.
	EXPECT_EQ(channel_of(back), nullptr);

	// the owner packs its local sound in the compact form: sub type, valid bit, sample
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_effect_sound(tone, PACK_MODE_SAVED_GAME);
	const int compact = close_pack_buffer();
	open_unpack_buffer(buffer.data(), compact);
	// The fields must be read in the order they were packed. There is no entity yet, so null is
	// passed in its place.
	EXPECT_EQ(unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE);
	EXPECT_EQ(unpack_int_value(nullptr, INT_TYPE_VALID_SOUND_EFFECT), 1);
	EXPECT_EQ(unpack_int_value(nullptr, INT_TYPE_SOUND_EFFECT_INDEX), SHORT_SAMPLE);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

// Covers both directions: a sound made here sends one message with its samples, and calls arriving
// from a peer are checked against the tables before anything is made.
TEST_F(SoundEffectTest, APeersSoundIsMadeAtItsIndexAndOneOutsideTheTablesIsDropped)
{
	entity *gun = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	// Puts a logger in place of the real sender, so messages end up in transmitted.
	set_entity_comms_packer(log_transmission);
	const int sample = SHORT_SAMPLE;
	entity *made = create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, gun, 0, nullptr, 1.0f, 1, 0, 1, &sample);
	ASSERT_NE(made, nullptr);
	ASSERT_EQ(transmitted.size(), 1u);
	EXPECT_EQ(transmitted[0].message, ENTITY_COMMS_CREATE_SOUND_EFFECT);
	EXPECT_EQ(transmitted[0].samples, std::vector<int>{SHORT_SAMPLE});

	ASSERT_NE(entity_comms_game.create_local_sound_effect, nullptr);
	const int errors = get_entity_data_error_count();
	const int count = count_sounds();
	// The first number past the end of the sample table.
	const int bad_sample = NUM_SOUND_SAMPLE_INFORMATION;
	const int thirteen[13] = {};
	// Each of the four calls has one thing wrong: a sub type that is no sound, a sample outside
	// the table, thirteen samples in a sequence, and the update entity as owner. Each must add one
	// data error and no entity, without stopping the program.
	entity_comms_game.create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SPRITE, gun, 0, nullptr, 1.0f, 1, 0, 1, &sample);
	entity_comms_game.create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, gun, 0, nullptr, 1.0f, 1, 0, 1, &bad_sample);
	entity_comms_game.create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, gun, 0, nullptr, 1.0f, 1, 0, 13, thirteen);
	entity_comms_game.create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, get_update_entity(), 0, nullptr, 1.0f, 1, 0, 1, &sample);
	EXPECT_EQ(count_sounds(), count);
	EXPECT_EQ(get_entity_data_error_count(), errors + 4);

	// A peer's message names the index, so the sound must appear exactly there and not at the next
	// free record.
	const int free_index = get_local_entity_index(gun) + 100;
	entity_comms_game.create_local_sound_effect(free_index, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, gun, 0, nullptr, 1.0f, 1, 0, 1, &sample);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(free_index)), ENTITY_TYPE_SOUND_EFFECT);
}

}  // namespace
