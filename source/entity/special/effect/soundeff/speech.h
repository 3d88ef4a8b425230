#pragma once
// Speech: messages of phrases looked up by group, originator and side in the speech
// table and spoken one after another as one sound effect. Silence timers per originator
// and per category keep voices from talking over each other. Application thread.

#include "engine/maths/maths.h"

struct entity;

enum
{
	NUM_SPEECH_GROUPS = 8,
	NUM_SPEECH_ORIGINATORS = 6,
	NUM_SPEECH_SIDES = 3,
	NUM_SPEECH_CATEGORIES = 30,
	MAX_SPEECH_SAMPLES = 12,
};

enum speech_originators
{
	SPEECH_ORIGINATOR_SYSTEM,
	SPEECH_ORIGINATOR_CO_PILOT,
	SPEECH_ORIGINATOR_WINGMAN,
	SPEECH_ORIGINATOR_AIR_TRAFFIC_CONTROL,
	SPEECH_ORIGINATOR_NONE,
	SPEECH_ORIGINATOR_GROUND_CONTROL,
};

enum speech_groups
{
	SPEECH_GROUP_NUMBERS,
	SPEECH_GROUP_NONE,
	SPEECH_GROUP_CALLSIGNS,
	SPEECH_GROUP_ATC_MESSAGES,
	SPEECH_GROUP_GC_MESSAGES,
	SPEECH_GROUP_WINGMAN_CALLS,
	SPEECH_GROUP_SYSTEM_WARNINGS,
	SPEECH_GROUP_CPG_MESSAGES,
};

enum
{
	SPEECH_NUMBER_DIGIT_ZERO = 13,   // the phrase of the digit 0 in the numbers group
	SPEECH_CATEGORY_WARNINGS = 17,
};

// One choice of a calling table; callsign mode 0 never, 1 at random, 2 always.
struct speech_message_variant
{
	int phrase;
	int phrase_group;
	int weight;
	int callsign_mode;
};

struct speech_table_entry
{
	int count;
	int *samples;   // sample index of each phrase, 0 without a recording
};

extern speech_table_entry speech_table[NUM_SPEECH_GROUPS][NUM_SPEECH_ORIGINATORS][NUM_SPEECH_SIDES];

void initialise_speech_tables(void);
void deinitialise_speech_tables(void);
// The sample of a phrase, 0 for one the table does not hold.
int get_speech_sample(int group, int originator, int side, int phrase);

// The timers count down in simulation updates only; a reset silences nothing.
void update_speech_silence_timers(void);
void reset_speech_silence_timers(void);
// The last variant of each side's calls back to the first, as a session starts with.
void reset_speech_message_variants(void);
float get_speech_originator_silence(int originator, int side);
float get_speech_category_silence(int category, int side);

// Says the phrases given as (group, phrase) pairs ended by a group of -1, unless the
// originator or the category of the side is still silent. A negative silence lasts as
// long as the message. None when nothing was said. (The category silence is a double
// only because it stands before the variable arguments.)
entity *play_speech_message(entity *parent, entity *speaker, int radio, int side, int originator, float originator_silence, int category,
	double category_silence, ...);
entity *create_speech_sound_effect(entity *parent, int side, int radio, const vec3d *position, int sample_count, const int *samples);
// A wingman's or a player's radio call, with the group's callsign and the member's
// number first when asked and the speaker is in a group. The variant is stored in
// *last_variant when a message was made (or there was none to make).
entity *play_member_radio_speech(entity *speaker, int side, int originator, float originator_silence, int category, float category_silence,
	int callsign_flag, int phrase_group, int phrase, int variant, int *last_variant);
// A personal message on a player's gunship.
entity *play_player_speech_message(entity *en, int originator, float originator_silence, int category, float category_silence, int phrase_group,
	int phrase, int variant, int *last_variant);
entity *play_client_server_cpg_message(entity *en, int phrase, int category, float category_silence);
entity *play_client_server_warning_message(entity *en, int phrase);

// By weight, never the last one twice running; the shared random generator.
int get_speech_message_variant(const speech_message_variant *variants, int variant_count, int last_variant);
int get_speech_callsign_flag(int callsign_mode);

// 1 when the current pilot's name is the one that hides the player's launches.
int is_special_pilot_name(void);

// A ground unit's report on the radio of what it sighted, from its sector.
void play_ground_unit_sighting_speech(entity *speaker, int side, int phrase);
// A ground unit's report on its side's net: "ground control", then the phrase.
void play_ground_unit_radio_speech(entity *speaker, int side, int category, float category_silence, int phrase);

void install_speech_comms_functions(void);

// The aircraft that destroyed a structure says so on the radio (a player's with its own
// phrasing); nothing for an attacker that is not an aircraft.
void play_structure_destroyed_speech(entity *structure, entity *attacker);
