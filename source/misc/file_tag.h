#pragma once
// Tagged text files: tag words (a colon and a name) followed by the values their readers
// expect, "//" comments, and named integer variables that conditional lines test.

#include <cstdio>

enum file_tags
{
	FILE_TAG_INVALID,
	FILE_TAG_AIRBASE_SITE,
	FILE_TAG_AIR_NODE_ROUTE_DATA,
	FILE_TAG_AMMO_DUMP_SITE,
	FILE_TAG_AMMO_SUPPLIES,
	FILE_TAG_ANCHORAGE_SITE,
	FILE_TAG_ATTITUDE,
	FILE_TAG_AUTO_ASSIGN_GUNSHIP,
	FILE_TAG_BUILDING,
	FILE_TAG_BRIDGE,
	FILE_TAG_BRIEFING_ALLIED_CAUSE_TEXT,
	FILE_TAG_BRIEFING_ENEMY_CAUSE_TEXT,
	FILE_TAG_BRIEFING_EFFECT_TEXT,
	FILE_TAG_CAMPAIGN_CRITERIA,
	FILE_TAG_CAMPAIGN_CRITERIA_RESULT,
	FILE_TAG_CAMPAIGN_DATA,
	FILE_TAG_COLOUR,
	FILE_TAG_COUNT,
	FILE_TAG_CREATE_GROUP,
	FILE_TAG_CREATE_MEMBERS,
	FILE_TAG_CREATE_MOBILE,
	FILE_TAG_CREATE_TASK,
	FILE_TAG_CREATE_WAYPOINT,
	FILE_TAG_CRITERIA,
	FILE_TAG_CURRENT_PLAYER,
	FILE_TAG_DATE,
	FILE_TAG_DAYS,
	FILE_TAG_DEBRIEFING_TEXT,
	FILE_TAG_DELTA_TIME,
	FILE_TAG_DURATION,
	FILE_TAG_END,
	FILE_TAG_ENDIF,
	FILE_TAG_EXPERIENCE_POINTS,
	FILE_TAG_FACTION,
	FILE_TAG_FACTORY_SITE,
	FILE_TAG_FARP_SITE,
	FILE_TAG_FILENAME,
	FILE_TAG_FLAG_PYLONS,
	FILE_TAG_FLIGHT_DYNAMICS,
	FILE_TAG_FLOAT,
	FILE_TAG_FORMATION,
	FILE_TAG_FORMATION_COMPONENT,
	FILE_TAG_FRONTLINE_FORCES,
	FILE_TAG_FUEL_SUPPLIES,
	FILE_TAG_GOAL,
	FILE_TAG_GROUP,
	FILE_TAG_HARDWARE_RESERVES,
	FILE_TAG_HEADING,
	FILE_TAG_HOURS,
	FILE_TAG_IF,
	FILE_TAG_INT,
	FILE_TAG_KEYSITE,
	FILE_TAG_KEYSITE_END,
	FILE_TAG_LANGUAGE_ENGLISH,
	FILE_TAG_LANGUAGE_FRENCH,
	FILE_TAG_LANGUAGE_GERMAN,
	FILE_TAG_LANGUAGE_ITALIAN,
	FILE_TAG_LANGUAGE_SPANISH,
	FILE_TAG_LANGUAGE_TEXT_END,
	FILE_TAG_LANGUAGE_TEXT_START,
	FILE_TAG_LANGUAGE_TEXT_STOP,
	FILE_TAG_LENGTH,
	FILE_TAG_LET,
	FILE_TAG_LONG_TEXT_START,
	FILE_TAG_MAP_SECTOR_SIZE,
	FILE_TAG_MAP_X_SIZE,
	FILE_TAG_MAP_Z_SIZE,
	FILE_TAG_MAX_PLAYERS,
	FILE_TAG_MEMBER,
	FILE_TAG_MILITARY_SITE,
	FILE_TAG_MINUTES,
	FILE_TAG_MOBILE_KEYSITE,
	FILE_TAG_MOVEMENT,
	FILE_TAG_NAME,
	FILE_TAG_OBJECT_NUMBER,
	FILE_TAG_OBJECT_SCALING,
	FILE_TAG_OIL_RIG_SITE,
	FILE_TAG_OPTION_INFINITE_FUEL,
	FILE_TAG_OPTION_INFINITE_WEAPONS,
	FILE_TAG_OPTION_INVULNERABLE,
	FILE_TAG_OPTION_SUPPRESS_AI_FIRE,
	FILE_TAG_PATH,
	FILE_TAG_PILOT,
	FILE_TAG_PILOT_EXPERIENCE,
	FILE_TAG_PILOT_LEVEL,
	FILE_TAG_PILOT_RANK,
	FILE_TAG_PLANNER_DATA,
	FILE_TAG_PLAYER,
	FILE_TAG_POPULATION_DATA,
	FILE_TAG_POSITION,
	FILE_TAG_POWER_STATION_SITE,
	FILE_TAG_RADIUS,
	FILE_TAG_RANK,
	FILE_TAG_RANK_POINTS,
	FILE_TAG_REGEN,
	FILE_TAG_REGEN_FREQUENCY,
	FILE_TAG_RESULT,
	FILE_TAG_ROAD_NODE_ROUTE_DATA,
	FILE_TAG_ROUTE,
	FILE_TAG_SAM_AAA_SITE,
	FILE_TAG_SAVED_CAMPAIGN,
	FILE_TAG_SCENIC_OBJECT,
	FILE_TAG_SEA_NODE_ROUTE_DATA,
	FILE_TAG_SECONDS,
	FILE_TAG_SHORT_TEXT_START,
	FILE_TAG_SIDE,
	FILE_TAG_SIZE,
	FILE_TAG_START,
	FILE_TAG_START_BASE,
	FILE_TAG_SUPPRESS_POPULATION_KEYSITES,
	FILE_TAG_TASK_GENERATION,
	FILE_TAG_TERRAIN_OBJECT,
	FILE_TAG_TEXT_END,
	FILE_TAG_TIME,
	FILE_TAG_TITLE,
	FILE_TAG_TOUR_OF_DUTY,
	FILE_TAG_TRAFFIC_ROUTE,
	FILE_TAG_TYPE,
	FILE_TAG_VARIABLE,
	FILE_TAG_VELOCITY,
	FILE_TAG_VERSION_NUMBER,
	FILE_TAG_WARZONE_NAME,
	FILE_TAG_WARZONE_SIZE,
	FILE_TAG_WEATHER,
	FILE_TAG_WIND,
	FILE_TAG_X_SECTOR,
	FILE_TAG_Z_SECTOR,
	FILE_TAG_ZOOM,
	FILE_TAG_UNKNOWN,
	NUM_FILE_TAGS
};

// Readers match names 0 to 127; UNKNOWN is what they give for the end or a stranger.
enum { NUM_READABLE_FILE_TAGS = FILE_TAG_UNKNOWN };

extern const char *file_tag_names[NUM_FILE_TAGS + 1];

enum
{
	MAX_FILE_TAG_LENGTH = 260,
	MAX_FILE_VALUE_LENGTH = 256,
};

void write_file_tag(FILE *file_ptr, int tag);
void write_file_int(FILE *file_ptr, int value);
void write_file_float(FILE *file_ptr, float value);
void write_file_string(FILE *file_ptr, const char *text);
void write_file_enum(FILE *file_ptr, const char **names, int value);
void write_file_new_lines(FILE *file_ptr, int count);
void write_file_comment(FILE *file_ptr, const char *text);

int get_file_tag_index(const char *text);
int get_next_file_tag(FILE *file_ptr);
int check_next_file_tag(FILE *file_ptr);
int get_next_file_int(FILE *file_ptr);
float get_next_file_float(FILE *file_ptr);
// The rest of the line, at most size - 2 characters, without its line end; 0 at the end.
int get_next_file_string(FILE *file_ptr, char *buffer, int size);
// A word cut to the buffer; the rest of a longer word is passed over.
int get_next_file_word(FILE *file_ptr, char *buffer, int size);
int get_next_file_enum(FILE *file_ptr, const char **names, int last_index);

// The name a reader's fatal messages give for the open file (so that a damaged file is
// named whichever reader found it): set while the guard lives.
struct file_tag_file_name
{
	file_tag_file_name(FILE *file_ptr, const char *name);
	~file_tag_file_name();
	file_tag_file_name(const file_tag_file_name &) = delete;
	file_tag_file_name &operator=(const file_tag_file_name &) = delete;
	FILE *file;
};
// The file's name, "" when none is set.
const char *get_file_tag_file_name(FILE *file_ptr);

void register_file_tag_variable(const char *name, int *variable);
void unregister_file_tag_variable(const char *name);
int *get_file_tag_variable(const char *name);
int check_file_tag_variable(const char *name, const char *operator_text, int value);

// 1 when the tag read stands for the end of the file (no tag, nothing more to read).
int file_tag_at_end(FILE *file_ptr, int tag);
// Tags are passed up to one of the two, END, an invalid tag or the end of the file; the
// tag found is answered.
int skip_file_tags_to(FILE *file_ptr, int first, int second);
// The texts' shared tags: an IF whose condition fails is passed to its ENDIF, the
// language blocks other than English are passed over. 1 when the tag was one of them.
int read_conditional_and_language_file_tag(FILE *file_ptr, int tag);
int set_file_tag_variable(const char *name, int value);
void clear_file_tag_variables(void);
