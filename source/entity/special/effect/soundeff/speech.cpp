// Speech: the speech table, the silence timers and the making of messages.

#include "source/entity/special/effect/soundeff/speech.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "engine/maths/maths.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_records.h"

// Holds the sample number of each phrase by group, originator and side, with 0 for no recording.
// initialise_speech_tables builds the arrays from the runs below and must come before any message.
// The play functions then turn (group, phrase) pairs into samples through say, which makes one
// sound effect of them and starts two silence timers. While either timer runs, further messages of
// that originator or category on that side are dropped, not queued.
speech_table_entry speech_table[NUM_SPEECH_GROUPS][NUM_SPEECH_ORIGINATORS][NUM_SPEECH_SIDES];

namespace {

// Seconds of silence left. say sets both timers when a message is made, and
// update_speech_silence_timers counts them down to 0.
float originator_silence_timers[NUM_SPEECH_ORIGINATORS][NUM_SPEECH_SIDES];
float category_silence_timers[NUM_SPEECH_CATEGORIES][NUM_SPEECH_SIDES];

// A run of phrases: phrase p of first..last is sample start + (p - first) on its side; a
// start of 0 means the side has no recording of the run.
struct speech_run
{
	int first, last;
	int blue_start, red_start;
};

// The count is the number of phrases allocated for each side and may exceed what the runs cover;
// the phrases left over stay 0. A list without runs is all zeros.
struct speech_list
{
	int group, originator, count;
	const speech_run *runs;
	int run_count;
};

// Phrase 5 here is sample 287 + 5 = 292 on the blue side and 459 + 5 = 464 on the red.
const speech_run wingman_numbers[] = {{0, 22, 287, 459}};
// Phrases 0 to 12 have no recording from this originator; phrase 13 is sample 97 on the blue side
// and phrase 22 is 106.
const speech_run atc_numbers[] = {{13, 22, 97, 178}};
const speech_run wingman_callsigns[] = {{0, 49, 310, 482}};
const speech_run atc_callsigns[] = {{0, 49, 107, 188}};
// The gaps are phrases without a recording: 5, 10 to 12, and 17 up to the end of the list's 21.
const speech_run atc_messages[] = {{0, 4, 157, 238}, {6, 9, 163, 244}, {13, 16, 170, 251}};
const speech_run gc_messages[] = {{0, 13, 259, 273}};
// Phrase 0 is the opening that play_member_radio_speech puts before a callsign.
const speech_run wingman_calls[] = {{0, 0, 360, 532}, {3, 5, 363, 535}, {6, 15, 366, 538}, {16, 17, 376, 548}, {21, 21, 382, 554},
	{23, 23, 384, 556}, {28, 28, 389, 561}, {30, 30, 392, 564}, {31, 31, 393, 565}, {34, 34, 396, 568}, {35, 35, 397, 569}, {40, 41, 402, 574},
	{47, 47, 409, 581}, {51, 51, 413, 585}};
const speech_run system_warnings[] = {{0, 34, 606, 641}};
// Many phrases belong to one side only: 26 to 30 have blue samples and no red, 33 and 34 the
// reverse. The sample numbers need not rise with the phrases, as the run from 73 shows.
const speech_run cpg_messages[] = {{0, 4, 676, 754}, {7, 11, 681, 759}, {12, 25, 686, 764}, {26, 30, 731, 0}, {32, 32, 736, 0}, {33, 34, 0, 809},
	{37, 41, 0, 811}, {42, 42, 737, 0}, {43, 43, 0, 816}, {44, 45, 738, 817}, {46, 47, 740, 0}, {48, 49, 0, 819}, {50, 51, 742, 821},
	{52, 53, 744, 0}, {54, 55, 0, 823}, {60, 61, 746, 825}, {62, 63, 748, 0}, {64, 65, 0, 827}, {66, 66, 750, 0}, {68, 68, 751, 829},
	{69, 70, 752, 0}, {71, 72, 0, 830}, {73, 75, 700, 778}, {76, 76, 379, 551}, {77, 77, 390, 562}, {106, 106, 703, 781}, {108, 108, 710, 788},
	{109, 110, 704, 782}, {111, 111, 707, 785}, {112, 112, 706, 784}, {113, 114, 708, 786}, {115, 125, 711, 789}, {126, 134, 722, 800}};
// These use the same group and phrase numbers as cpg_messages, so the originator alone picks the
// voice. Phrases 76 and 77 share their samples with that table.
const speech_run wingman_messages[] = {{1, 1, 414, 586}, {4, 4, 415, 587}, {9, 25, 416, 588}, {74, 74, 433, 0}, {75, 75, 434, 605},
	{76, 76, 379, 551}, {77, 77, 390, 562}, {109, 111, 435, 0}, {113, 125, 438, 0}, {127, 134, 451, 0}};

// Expands to two initialisers, the runs pointer and the run count. It needs a real array, since
// sizeof on a pointer would give a wrong count.
#define RUNS(table) table, (int)(sizeof(table) / sizeof(table[0]))

// Groups 0 to 2 have lists for every originator that has a voice; the runs fill some.
const speech_list speech_lists[] = {
	{SPEECH_GROUP_NUMBERS, SPEECH_ORIGINATOR_SYSTEM, 23, nullptr, 0},
	{SPEECH_GROUP_NUMBERS, SPEECH_ORIGINATOR_CO_PILOT, 23, nullptr, 0},
	{SPEECH_GROUP_NUMBERS, SPEECH_ORIGINATOR_WINGMAN, 23, RUNS(wingman_numbers)},
	{SPEECH_GROUP_NUMBERS, SPEECH_ORIGINATOR_AIR_TRAFFIC_CONTROL, 23, RUNS(atc_numbers)},
	{SPEECH_GROUP_NUMBERS, SPEECH_ORIGINATOR_GROUND_CONTROL, 23, nullptr, 0},
	{SPEECH_GROUP_NONE, SPEECH_ORIGINATOR_SYSTEM, 13, nullptr, 0},
	{SPEECH_GROUP_NONE, SPEECH_ORIGINATOR_CO_PILOT, 13, nullptr, 0},
	{SPEECH_GROUP_NONE, SPEECH_ORIGINATOR_WINGMAN, 13, nullptr, 0},
	{SPEECH_GROUP_NONE, SPEECH_ORIGINATOR_AIR_TRAFFIC_CONTROL, 13, nullptr, 0},
	{SPEECH_GROUP_NONE, SPEECH_ORIGINATOR_GROUND_CONTROL, 13, nullptr, 0},
	{SPEECH_GROUP_CALLSIGNS, SPEECH_ORIGINATOR_SYSTEM, 50, nullptr, 0},
	{SPEECH_GROUP_CALLSIGNS, SPEECH_ORIGINATOR_CO_PILOT, 50, nullptr, 0},
	{SPEECH_GROUP_CALLSIGNS, SPEECH_ORIGINATOR_WINGMAN, 50, RUNS(wingman_callsigns)},
	{SPEECH_GROUP_CALLSIGNS, SPEECH_ORIGINATOR_AIR_TRAFFIC_CONTROL, 50, RUNS(atc_callsigns)},
	{SPEECH_GROUP_CALLSIGNS, SPEECH_ORIGINATOR_GROUND_CONTROL, 50, nullptr, 0},
	{SPEECH_GROUP_ATC_MESSAGES, SPEECH_ORIGINATOR_AIR_TRAFFIC_CONTROL, 21, RUNS(atc_messages)},
	{SPEECH_GROUP_GC_MESSAGES, SPEECH_ORIGINATOR_GROUND_CONTROL, 14, RUNS(gc_messages)},
	{SPEECH_GROUP_WINGMAN_CALLS, SPEECH_ORIGINATOR_WINGMAN, 52, RUNS(wingman_calls)},
	{SPEECH_GROUP_SYSTEM_WARNINGS, SPEECH_ORIGINATOR_SYSTEM, 35, RUNS(system_warnings)},
	{SPEECH_GROUP_CPG_MESSAGES, SPEECH_ORIGINATOR_CO_PILOT, 135, RUNS(cpg_messages)},
	{SPEECH_GROUP_CPG_MESSAGES, SPEECH_ORIGINATOR_WINGMAN, 135, RUNS(wingman_messages)},
};

#undef RUNS

int check_side(int side)
{
	return side >= 0 && side < NUM_SPEECH_SIDES;
}

// Sample 0 stands for no recording, so it has size 0 like a number out of range.
int get_sample_size(int sample)
{
	if (sample <= 0 || sample >= NUM_SOUND_SAMPLE_INFORMATION)
		return 0;
	return sound_sample_info[sample].size;
}

// The message of the (group, phrase) pairs; none when a phrase's recording is missing.
entity *say(entity *parent, entity *speaker, int radio, int side, int originator, float originator_silence, int category,
	float category_silence, const int *pairs, int pair_count)
{
	// Checked before the timers are read, because these values index them.
	if (!check_side(side) || originator < 0 || originator >= NUM_SPEECH_ORIGINATORS || category < 0 || category >= NUM_SPEECH_CATEGORIES)
		return nullptr;
	if (originator_silence_timers[originator][side] > 0.0f || category_silence_timers[category][side] > 0.0f)
		return nullptr;
	vec3d position;
	const vec3d *where = nullptr;
	if (speaker)
	{
		get_local_entity_vec3d(speaker, VEC3D_TYPE_POSITION, &position);
		where = &position;
	}
	int samples[MAX_SPEECH_SAMPLES];
	int count = 0;
	for (int i = 0; i < pair_count; i++)
	{
		const int sample = get_speech_sample(pairs[2 * i], originator, side, pairs[2 * i + 1]);
		// A phrase that is not in the table is left out and the rest is still said. A phrase that
		// is in the table but whose sample has no size drops the whole message.
		if (sample == 0)
			continue;
		if (get_sample_size(sample) <= 0)
			return nullptr;
		// Tested before the store, so the array is never written past its end.
		if (count == MAX_SPEECH_SAMPLES)
			report_fatal_error("SPEECH : More than %d samples in speech list", MAX_SPEECH_SAMPLES);
		samples[count++] = sample;
	}
	if (count == 0)
		return nullptr;
	entity *en = create_speech_sound_effect(parent, side, radio, where, count, samples);
	if (!en)
		return nullptr;
	// Read after creation, because the lifetime comes from the samples given to the entity.
	const float lifetime = get_local_entity_float_value(en, FLOAT_TYPE_EFFECT_LIFETIME);
	// A negative silence means the length of the message itself: -1 with a 2.5 second message
	// blocks for 2.5 seconds, while 12 blocks for 12 however short the message is. The timers are
	// touched only once a message exists, so a failed one silences nobody.
	originator_silence_timers[originator][side] = originator_silence < 0.0f ? lifetime : originator_silence;
	category_silence_timers[category][side] = category_silence < 0.0f ? lifetime : category_silence;
	if (originator == SPEECH_ORIGINATOR_CO_PILOT)
		set_client_server_entity_int_value(en, INT_TYPE_CHECK_CPG_OPTION, 1);
	return en;
}

// Null for a speaker whose type has no member link, which makes play_member_radio_speech leave the
// callsign out.
entity *get_group(entity *speaker)
{
	if (!speaker || !get_entity_type_list_link_served(get_local_entity_type(speaker), LIST_TYPE_MEMBER))
		return nullptr;
	return get_local_entity_parent(speaker, LIST_TYPE_MEMBER);
}

// Fits the comms hook, which takes no result, so the entity made is not passed on.
void play_cpg_message_from_comms(entity *en, int phrase, int category, float category_silence)
{
	play_client_server_cpg_message(en, phrase, category, category_silence);
}

void play_warning_message_from_comms(entity *en, int phrase)
{
	play_client_server_warning_message(en, phrase);
}

}  // namespace

void deinitialise_speech_tables(void)
{
	// Each entry is cleared after its array is freed, so a second call does not free it twice and
	// get_speech_sample returns 0 until the tables are built again.
	for (auto &group : speech_table)
		for (auto &originator : group)
			for (speech_table_entry &entry : originator)
			{
				free_memory(entry.samples);
				entry = {0, nullptr};
			}
}

void initialise_speech_tables(void)
{
	// Frees the arrays of an earlier call, which would otherwise be lost when the entries are
	// overwritten.
	deinitialise_speech_tables();
	// Each pair of group and originator must appear once in speech_lists; a second list for it
	// would replace the first one's arrays without freeing them.
	for (const speech_list &list : speech_lists)
		for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
		{
			speech_table_entry &entry = speech_table[list.group][list.originator][side];
			entry.count = list.count;
			entry.samples = static_cast<int *>(allocate_memory((int)sizeof(int) * list.count));
			// Phrases outside the runs must read as 0, the mark for no recording.
			std::memset(entry.samples, 0, sizeof(int) * (size_t)list.count);
			for (int r = 0; r < list.run_count; r++)
			{
				const speech_run &run = list.runs[r];
				const int start = side == SIDE_BLUE_FORCE ? run.blue_start : run.red_start;
				if (start == 0)
					continue;
				// Both ends are included, so a run's last phrase must be below the list's count:
				// wingman_calls ends at 51 in a list of 52.
				for (int p = run.first; p <= run.last; p++)
					entry.samples[p] = start + p - run.first;
			}
		}
	reset_speech_silence_timers();
}

// Returns 0 for an index out of range, a list that was not built, and a phrase without a recording
// alike. Blue phrase 15 of atc_numbers gives 97 + 15 - 13 = 99.
int get_speech_sample(int group, int originator, int side, int phrase)
{
	if (group < 0 || group >= NUM_SPEECH_GROUPS || originator < 0 || originator >= NUM_SPEECH_ORIGINATORS || !check_side(side))
		return 0;
	const speech_table_entry &entry = speech_table[group][originator][side];
	if (!entry.samples || phrase < 0 || phrase >= entry.count)
		return 0;
	return entry.samples[phrase];
}

// Takes delta_time off each timer, so it must run once per frame; a second run would shorten the
// silences. The floor of 0 matches the test for above 0 in say.
void update_speech_silence_timers(void)
{
	for (auto &timers : originator_silence_timers)
		for (float &t : timers)
			t = std::fmax(t - delta_time, 0.0f);
	for (auto &timers : category_silence_timers)
		for (float &t : timers)
			t = std::fmax(t - delta_time, 0.0f);
}

// With all timers at 0 the next message of any originator and category may play at once.
void reset_speech_silence_timers(void)
{
	std::memset(originator_silence_timers, 0, sizeof(originator_silence_timers));
	std::memset(category_silence_timers, 0, sizeof(category_silence_timers));
}

// An index out of range gives 0, the same answer as no silence.
float get_speech_originator_silence(int originator, int side)
{
	if (originator < 0 || originator >= NUM_SPEECH_ORIGINATORS || !check_side(side))
		return 0.0f;
	return originator_silence_timers[originator][side];
}

float get_speech_category_silence(int category, int side)
{
	if (category < 0 || category >= NUM_SPEECH_CATEGORIES || !check_side(side))
		return 0.0f;
	return category_silence_timers[category][side];
}

// Takes (group, phrase) pairs as ints, ended by -1 in a group's place. category_silence is a
// double because va_start needs a last named parameter that default promotion leaves unchanged,
// which a float is not.
entity *play_speech_message(entity *parent, entity *speaker, int radio, int side, int originator, float originator_silence, int category,
	double category_silence, ...)
{
	// more pairs than a message can hold samples are fatal below, when they have recordings
	int pairs[2 * (MAX_SPEECH_SAMPLES + 1)];
	int pair_count = 0;
	va_list args;
	va_start(args, category_silence);
	for (;;)
	{
		const int group = va_arg(args, int);
		if (group == -1)
			break;
		const int phrase = va_arg(args, int);
		// Pairs beyond the array are still read, so that the closing -1 is found, but not stored.
		// The array has room for one more than a message may hold, which lets say notice the
		// excess.
		if (pair_count == MAX_SPEECH_SAMPLES + 1)
			continue;
		pairs[2 * pair_count] = group;
		pairs[2 * pair_count + 1] = phrase;
		pair_count++;
	}
	va_end(args);
	return say(parent, speaker, radio, side, originator, originator_silence, category, (float)category_silence, pairs, pair_count);
}

entity *create_speech_sound_effect(entity *parent, int side, int radio, const vec3d *position, int sample_count, const int *samples)
{
	int sub_type;
	// Only a radio message on the session becomes a side's broadcast, and only it keeps the
	// speaker's position, from which the fading by range is worked out.
	if (parent && parent == session_entity && radio == 1)
		sub_type = side == SIDE_BLUE_FORCE ? ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE : ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE;
	else
	{
		// The session is excluded before the player value is read, so a session parent counts as
		// no player.
		const int player = parent && get_local_entity_type(parent) != ENTITY_TYPE_SESSION ? get_local_entity_int_value(parent, INT_TYPE_PLAYER) : 0;
		sub_type = player && radio == 1 ? ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE : ENTITY_SUB_TYPE_EFFECT_SOUND_MISC_SPEECH;
		// Dropping the position makes create_local_sound_effect use the parent's, so the speech
		// comes from its parent.
		position = nullptr;
	}
	// The radio flag doubles as the sound locality: 1 is SOUND_LOCALITY_INTERIOR, so radio speech
	// is heard only inside the cockpit.
	return create_client_server_sound_effect(sub_type, parent, radio, position, 1.0f, 1, 0, sample_count, samples);
}

// Speaks on the session for the whole side, with the callsign in front when asked for and when the
// speaker has a group.
entity *play_member_radio_speech(entity *speaker, int side, int originator, float originator_silence, int category, float category_silence,
	int callsign_flag, int phrase_group, int phrase, int variant, int *last_variant)
{
	// A group or phrase of -1 is a silent variant. It still counts as used, so the next choice
	// moves on from it.
	if (phrase_group == -1 || phrase == -1)
	{
		if (last_variant)
			*last_variant = variant;
		return nullptr;
	}
	entity *en;
	entity *group = callsign_flag ? get_group(speaker) : nullptr;
	if (group)
	{
		// The order is the order of speech: opening, group callsign, member number, then the
		// phrase. Pairs without a recording for this originator are skipped by say.
		const int pairs[8] = {SPEECH_GROUP_WINGMAN_CALLS, 0, SPEECH_GROUP_CALLSIGNS, get_local_entity_int_value(group, INT_TYPE_GROUP_CALLSIGN),
			SPEECH_GROUP_NUMBERS, get_local_entity_int_value(speaker, INT_TYPE_GROUP_MEMBER_NUMBER) + SPEECH_NUMBER_DIGIT_ZERO, phrase_group, phrase};
		en = say(session_entity, speaker, 1, side, originator, originator_silence, category, category_silence, pairs, 4);
	}
	else
	{
		const int pairs[2] = {phrase_group, phrase};
		en = say(session_entity, speaker, 1, side, originator, originator_silence, category, category_silence, pairs, 1);
	}
	// A message held back by a silence timer leaves the last variant as it was.
	if (en && last_variant)
		*last_variant = variant;
	return en;
}

// Parent and speaker are both the player's entity, so the speech becomes a personal message on the
// side of en. Anything that is not a player gets none.
entity *play_player_speech_message(entity *en, int originator, float originator_silence, int category, float category_silence, int phrase_group,
	int phrase, int variant, int *last_variant)
{
	if (!en || !get_local_entity_int_value(en, INT_TYPE_PLAYER))
		return nullptr;
	if (phrase_group == -1 || phrase == -1)
	{
		if (last_variant)
			*last_variant = variant;
		return nullptr;
	}
	const int pairs[2] = {phrase_group, phrase};
	entity *message =
		say(en, en, 1, get_local_entity_int_value(en, INT_TYPE_SIDE), originator, originator_silence, category, category_silence, pairs, 1);
	if (message && last_variant)
		*last_variant = variant;
	return message;
}

// Only the server makes the message. Another machine sends a request, which comes back in here
// through play_cpg_message_from_comms on the receiver; its null result does not mean that nothing
// will be heard.
entity *play_client_server_cpg_message(entity *en, int phrase, int category, float category_silence)
{
	if (get_comms_model() == COMMS_MODEL_SERVER)
		return play_player_speech_message(en, SPEECH_ORIGINATOR_CO_PILOT, -1.0f, category, category_silence, SPEECH_GROUP_CPG_MESSAGES, phrase, 0,
			nullptr);
	transmit_entity_comms_message(ENTITY_COMMS_PLAY_CPG_MESSAGE, en, phrase, category, category_silence);
	return nullptr;
}

// Split like the cpg message, but both silences are the length of the warning, so warnings do not
// overlap.
entity *play_client_server_warning_message(entity *en, int phrase)
{
	if (get_comms_model() == COMMS_MODEL_SERVER)
		return play_player_speech_message(en, SPEECH_ORIGINATOR_SYSTEM, -1.0f, SPEECH_CATEGORY_WARNINGS, -1.0f, SPEECH_GROUP_SYSTEM_WARNINGS, phrase,
			0, nullptr);
	transmit_entity_comms_message(ENTITY_COMMS_PLAY_WARNING_MESSAGE, en, phrase);
	return nullptr;
}

// Picks a variant by weight, leaving out the last one unless nothing else can be chosen. With
// weights 100, 25, 30, last 0 and r 16384, c is (55 * 16384) >> 15 = 27; variant 1 has 25, too
// little, so c becomes 2 and variant 2 is taken. No variants also gives 0, so the caller must
// check for an empty table before indexing it.
int get_speech_message_variant(const speech_message_variant *variants, int variant_count, int last_variant)
{
	if (variant_count <= 0)
		return 0;
	if (last_variant < 0 || last_variant >= variant_count)
		last_variant = 0;
	int sum = 0;
	for (int i = 0; i < variant_count; i++)
		sum += variants[i].weight;
	const int w = variants[last_variant].weight;
	const int r = get_random_value();
	// Scales the random value to below the sum of the other weights; the shift by 15 takes r as a
	// 15-bit number, and long long keeps the product from overflowing.
	int c = (int)(((long long)(sum - w) * r) >> 15);
	int index = last_variant;
	for (int n = 0; n < variant_count; n++)
	{
		// Starts after the last variant and wraps round, so the last one is reached after all the
		// others.
		index = (index + 1) % variant_count;
		if (variants[index].weight >= c)
			return index;
		c -= variants[index].weight;
	}
	return index;
}

int get_speech_callsign_flag(int callsign_mode)
{
	switch (callsign_mode)
	{
		case 1:
			// Called only to move the generator on; the flag is then one bit of the new seed, an
			// even choice between 0 and 1.
			get_random_value();
			return (get_random_seed() >> 16) & 1;
		case 2: return 1;
		default: return 0;
	}
}

int is_special_pilot_name(void)
{
	// The comparison is exact, including case, and a missing name counts as no match.
	const char *name = get_front_end_record_functions().get_current_player_log_name();
	return name && std::strcmp(name, "fenna quisby") == 0;
}

void play_ground_unit_sighting_speech(entity *speaker, int side, int phrase)
{
	// Phrase 0 of the group opens the message. Both silences are the message's own length, and the
	// last -1 ends the pairs.
	play_speech_message(session_entity, speaker, 1, side, SPEECH_ORIGINATOR_GROUND_CONTROL, -1.0f, 3, -1.0f, SPEECH_GROUP_GC_MESSAGES, 0,
		SPEECH_GROUP_GC_MESSAGES, phrase, -1);
}

void play_ground_unit_radio_speech(entity *speaker, int side, int category, float category_silence, int phrase)
{
	play_speech_message(session_entity, speaker, 1, side, SPEECH_ORIGINATOR_GROUND_CONTROL, -1.0f, category, category_silence, SPEECH_GROUP_GC_MESSAGES,
		0, SPEECH_GROUP_GC_MESSAGES, phrase, -1);
}

void install_speech_comms_functions(void)
{
	entity_comms_game.play_client_server_cpg_message = play_cpg_message_from_comms;
	entity_comms_game.play_client_server_warning_message = play_warning_message_from_comms;
}

// ---- a structure destroyed ----

namespace {

// The rows with -1 for group and phrase are turns on which nothing is said. Without them each
// destroyed structure would bring a remark whenever the timers allowed it.
const speech_message_variant structure_destroyed_variants[8] = {
	{-1, -1, 100, 0},
	{76, 7, 25, 1},
	{77, 7, 30, 0},
	{24, 7, 35, 0},
	{-1, -1, 50, 0},
	{75, 7, 10, 0},
	{122, 7, 15, 0},
	{125, 7, 10, 0},
};

// Indexed by side: side 0 says nothing, side 1 uses all eight rows and side 2 only the first six,
// so the order of the rows matters.
const int structure_destroyed_variant_count[3] = {0, 8, 6};
// Starts at 0, the silent first row, so the first choice on a side falls on another row.
int structure_destroyed_last_variant[3];

}  // namespace

void reset_speech_message_variants(void)
{
	std::memset(structure_destroyed_last_variant, 0, sizeof(structure_destroyed_last_variant));
}

void play_structure_destroyed_speech(entity *, entity *attacker)
{
	if (!get_local_entity_int_value(attacker, INT_TYPE_IDENTIFY_AIRCRAFT))
		return;
	const int side = get_local_entity_int_value(attacker, INT_TYPE_SIDE);
	// The range matches the three entries of the arrays above, and the count test keeps an empty
	// table from being indexed with variant 0.
	if (side < 0 || side > 2 || structure_destroyed_variant_count[side] == 0)
		return;
	int *last = &structure_destroyed_last_variant[side];
	const int variant = get_speech_message_variant(structure_destroyed_variants, structure_destroyed_variant_count[side], *last);
	const speech_message_variant &v = structure_destroyed_variants[variant];
	// A player's remark has another originator and category than the other attackers' and never
	// carries a callsign. In both cases the category then stays silent for 12 seconds, so a run of
	// destroyed structures brings one remark, and last is updated by the call itself.
	if (get_local_entity_int_value(attacker, INT_TYPE_PLAYER))
		play_member_radio_speech(attacker, side, 1, -1.0f, 20, 12.0f, 0, v.phrase_group, v.phrase, variant, last);
	else
		play_member_radio_speech(attacker, side, 2, -1.0f, 8, 12.0f, get_speech_callsign_flag(v.callsign_mode), v.phrase_group, v.phrase,
			variant, last);
}
