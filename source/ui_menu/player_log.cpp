// The pilot logs, their ranks and the pilot file.

#include "source/ui_menu/player_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"
#include "source/entity/system/entity.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/global/language.h"
#include "source/global_options.h"
#include "source/misc/file_tag.h"
#include "source/options.h"
#include "source/ui_menu/debriefing.h"

// Keeps the pilots in a singly linked list that owns its logs, with one of them current, and loads
// and saves that list. load_player_logs empties the list, then fills it from the decoded pilot
// file or, when there is none or it is damaged, with one default pilot. save_player_logs writes
// the encoded file and then a text summary. Career changes go through get_player_log_gunship,
// which checks the log and gunship type. The current log is changed through
// set_current_player_log, because file tag variables point into it.
const char *pilot_rank_names[NUM_PILOT_RANKS + 1] =
{
	"PILOT_RANK_LIEUTENANT",
	"PILOT_RANK_CAPTAIN",
	"PILOT_RANK_MAJOR",
	"PILOT_RANK_LIEUTENANT_COLONEL",
	"PILOT_RANK_COLONEL",
	"NUM_PILOT_RANKS",
};

const char *player_log_kill_kind_names[NUM_PLAYER_LOG_KILL_KINDS + 1] =
{
	"PLAYER_LOG_KILL_NONE",
	"PLAYER_LOG_KILL_AIR",
	"PLAYER_LOG_KILL_GROUND",
	"PLAYER_LOG_KILL_SEA",
	"PLAYER_LOG_KILL_STRUCTURE",
	"PLAYER_LOG_KILL_INVALID",
	"NUM_PLAYER_LOG_KILL_KINDS",
};

// load_player_logs reads the first of these back; the second is the text summary written along
// with it on a save.
const char *const player_log_file_name = "players.bin";
const char *const player_log_summary_name = "players.log";
const char *const player_log_damaged_name = "players.bad";

namespace
{
#define RANK_TEXT(ID, TEXT) \
	{ID, {{1, TEXT, 0, 0, 0, 0}, {2, TEXT, 0, 0, 0, 0}, {3, TEXT, 0, 0, 0, 0}, {4, TEXT, 0, 0, 0, 0}, {5, TEXT, 0, 0, 0, 0}}}

// Two entries for each rank: the full name at rank * 2 and the short one at rank * 2 + 1. Rank 2
// gives entries 4 and 5, "Major" and "Maj.".
const language_list_entry rank_texts[NUM_PILOT_RANKS * 2] =
{
	RANK_TEXT(0, "Lieutenant"),
	RANK_TEXT(1, "Lt."),
	RANK_TEXT(2, "Captain"),
	RANK_TEXT(3, "Capt."),
	RANK_TEXT(4, "Major"),
	RANK_TEXT(5, "Maj."),
	RANK_TEXT(6, "Lt. Colonel"),
	RANK_TEXT(7, "Lt. Col."),
	RANK_TEXT(8, "Colonel"),
	RANK_TEXT(9, "Col."),
};

#undef RANK_TEXT

const language_list rank_text_list = {rank_texts, NUM_PILOT_RANKS * 2};

// The points at which each rank begins, indexed by rank. They must stay in ascending order for
// get_rank_from_points.
const int rank_points[NUM_PILOT_RANKS] = {0, 5000, 50000, 200000, 1000000};

// Tag variables bound to the five levels of the current pilot's gunship block 0, in this order.
const char *const training_level_names[5] = {"TRAINING1_LEVEL", "TRAINING2_LEVEL", "TRAINING3_LEVEL", "TRAINING4_LEVEL", "TRAINING5_LEVEL"};

// The list owns the logs. current_log is only a reference to one of them, or null.
player_log *list_head;
player_log *current_log;

void unregister_training_levels(void)
{
	for (const char *name : training_level_names)
		unregister_file_tag_variable(name);
}

// Day takes 5 bits, month 4 and the two-digit year 7, which fits 16 bits: 31/12/99 is 31 + 384 +
// 50688 = 51103. The pilots screen unpacks the same layout.
std::uint16_t get_today(void)
{
	int day = 1, month = 1, year = 0;
	get_current_date(&day, &month, &year);
	return (std::uint16_t)((day & 31) | ((month & 15) << 5) | ((year % 100) << 9));
}

// Returns the lowest unused id, so with 1, 2 and 4 taken it gives 3, and the id of a removed pilot
// can come back. It starts at 1 because the pilots screen uses 0 for a line that has no pilot yet.
int get_free_player_log_id(void)
{
	for (int id = 1;; id++)
	{
		bool used = false;
		for (player_log *log = list_head; log && !used; log = log->next)
			used = log->id == id;
		if (!used)
			return id;
	}
}

// Walks the links rather than the logs, so an empty list needs no special case. The log's own next
// must be null, or whatever it points to joins the list as well.
void append_player_log(player_log *log)
{
	player_log **end = &list_head;
	while (*end)
		end = &(*end)->next;
	*end = log;
}

void write_summary(FILE *file)
{
	const std::string rule(129, '/');
	// An out-of-range gunship type falls back to block 0 here, instead of ending in the fatal
	// error of get_player_log_gunship.
	const int gunship_type = global_options.gunship_type >= 0 && global_options.gunship_type < NUM_PLAYER_LOG_GUNSHIP_BLOCKS
		? global_options.gunship_type : 0;
	const char *current_name = get_direct_play_player_name();
	write_file_comment(file, rule.c_str());
	write_file_tag(file, FILE_TAG_START);
	write_file_comment(file, rule.c_str());
	for (player_log *log = list_head; log; log = log->next)
	{
		write_file_new_lines(file, 1);
		write_file_comment(file, rule.c_str());
		write_file_tag(file, FILE_TAG_PLAYER);
		write_file_tag(file, FILE_TAG_NAME);
		write_file_string(file, log->name);
		write_file_tag(file, FILE_TAG_PILOT_EXPERIENCE);
		write_file_int(file, log->gunship[gunship_type].experience);
		write_file_tag(file, FILE_TAG_PILOT_LEVEL);
		write_file_int(file, log->gunship[gunship_type].level[0]);
		// The current player is found by the direct play name, not by current_log, and an empty
		// name marks nobody.
		if (current_name && current_name[0] && std::strcmp(log->name, current_name) == 0)
			write_file_tag(file, FILE_TAG_CURRENT_PLAYER);
		write_file_comment(file, rule.c_str());
	}
	write_file_new_lines(file, 1);
	write_file_comment(file, rule.c_str());
	write_file_tag(file, FILE_TAG_END);
	write_file_comment(file, rule.c_str());
}

// Moves the unreadable pilot file out of the way and returns the message about it. The text is in
// a static buffer, so the pointer outlives the call but the next call overwrites it.
const char *keep_damaged_file_aside(const char *why)
{
	static char message[256];
	const std::string kept = keep_damaged_file(player_log_file_name);
	if (!kept.empty())
		std::snprintf(message, sizeof(message), "Pilot file %s is damaged (%s): kept as %s", player_log_file_name, why, kept.c_str());
	else
		// left where it is: the next save replaces it, which is all a rename could not avoid
		std::snprintf(message, sizeof(message), "Pilot file %s is damaged (%s) and could not be kept aside", player_log_file_name, why);
	report_debug_log_message("%s", message);
	return message;
}

// The start rank goes into the levels of the four blocks, not into their rank, which stays 0 as
// created.
void start_default_player_log(int start_rank)
{
	player_log *log = create_player_log();
	cut_player_log_name("Tallowmere", log->name);
	for (int i = 0; i < 4; i++)
		for (int &level : log->gunship[i].level)
			level = start_rank;
	set_current_player_log(log);
}
}

// ---- the list ----

player_log *get_player_log_list(void)
{
	return list_head;
}

void set_player_log_list(player_log *head)
{
	// Only swaps the head: the old logs aren't freed and current_log is left as it was, so the
	// caller has to deal with both.
	list_head = head;
}

player_log *get_current_player_log(void)
{
	return current_log;
}

// The tag variables hold addresses inside the current log. They are dropped before the switch and
// registered again for the new log; null leaves them unregistered.
void set_current_player_log(player_log *log)
{
	unregister_training_levels();
	current_log = log;
	if (log)
		for (int i = 0; i < 5; i++)
			register_file_tag_variable(training_level_names[i], &log->gunship[0].level[i]);
}

void free_player_logs(void)
{
	// Must come before the deletes, so that neither current_log nor the tag variables point into
	// freed logs.
	set_current_player_log(nullptr);
	while (list_head)
	{
		player_log *next = list_head->next;
		delete list_head;
		list_head = next;
	}
}

int count_player_logs(void)
{
	int count = 0;
	for (player_log *log = list_head; log; log = log->next)
		count++;
	return count;
}

// The braces zero all of the log, so counts, ranks and points start at 0. The name starts empty,
// which keeps the log off the pilots screen until it is given one.
player_log *create_player_log(void)
{
	player_log *log = new player_log{};
	log->id = get_free_player_log_id();
	log->date_commissioned = get_today();
	append_player_log(log);
	return log;
}

player_log *create_named_player_log(const char *name)
{
	player_log *log = create_player_log();
	cut_player_log_name(name, log->name);
	// A pilot added by name starts with level 1 throughout, whereas the default pilot takes the
	// command line's start rank.
	for (int i = 0; i < 4; i++)
		for (int &level : log->gunship[i].level)
			level = 1;
	return log;
}

player_log *find_player_log(int id)
{
	for (player_log *log = list_head; log; log = log->next)
		if (log->id == id)
			return log;
	return nullptr;
}

void rename_player_log(int id, const char *name)
{
	if (player_log *log = find_player_log(id))
		cut_player_log_name(name, log->name);
}

// Unlinks and frees the log; one that isn't in the list is left alone. Removing the current pilot
// leaves none current, so the caller has to choose another, as the pilots screen's delete does.
void remove_player_log(player_log *log)
{
	for (player_log **link = &list_head; *link; link = &(*link)->next)
		if (*link == log)
		{
			*link = log->next;
			// Done while the log is still alive, so that the tag variables are released before
			// their memory goes.
			if (current_log == log)
				set_current_player_log(nullptr);
			delete log;
			return;
		}
}

const char *get_player_log_name(player_log *log)
{
	return log ? log->name : nullptr;
}

player_log *get_player_log_next(player_log *log)
{
	return log ? log->next : nullptr;
}

const char *get_current_player_log_name(void)
{
	return current_log ? current_log->name : "";
}

// ---- ranks ----

int get_rank_from_points(int points)
{
	// A threshold belongs to the higher rank: 4999 points is a lieutenant, 5000 a captain.
	// Negative points also give lieutenant.
	if (points < rank_points[PILOT_RANK_CAPTAIN])
		return PILOT_RANK_LIEUTENANT;
	if (points < rank_points[PILOT_RANK_MAJOR])
		return PILOT_RANK_CAPTAIN;
	if (points < rank_points[PILOT_RANK_LIEUTENANT_COLONEL])
		return PILOT_RANK_MAJOR;
	if (points < rank_points[PILOT_RANK_COLONEL])
		return PILOT_RANK_LIEUTENANT_COLONEL;
	return PILOT_RANK_COLONEL;
}

int get_rank_points(int rank)
{
	return rank >= 0 && rank < NUM_PILOT_RANKS ? rank_points[rank] : 0;
}

// Null for a rank outside the table, so callers have to check before using the text.
const char *get_rank_name(int rank)
{
	return rank >= 0 && rank < NUM_PILOT_RANKS ? get_language_item_text(rank_text_list, rank * 2) : nullptr;
}

const char *get_rank_short_name(int rank)
{
	return rank >= 0 && rank < NUM_PILOT_RANKS ? get_language_item_text(rank_text_list, rank * 2 + 1) : nullptr;
}

// Maps ranks 0-4 to indexes 6-10, so a major, rank 2, gets 8. A rank out of range gives 0.
int get_rank_insignia_index(player_log *log, int gunship_type)
{
	const int rank = get_player_log_rank(log, gunship_type);
	return rank >= 0 && rank < NUM_PILOT_RANKS ? 6 + rank : 0;
}

// ---- the blocks ----

player_log_gunship &get_player_log_gunship(player_log *log, int gunship_type)
{
	// The checks depend on report_fatal_error not returning, since the last line uses the log and
	// index without further tests.
	if (!log)
		report_fatal_error("PLAYER : no player log");
	if (gunship_type < 0 || gunship_type >= NUM_PLAYER_LOG_GUNSHIP_BLOCKS)
		report_fatal_error("Invalid gunship type = %d", gunship_type);
	return log->gunship[gunship_type];
}

int get_player_log_experience(player_log *log, int gunship_type) { return get_player_log_gunship(log, gunship_type).experience; }

// Points never go below 0, which also covers negative additions: 300 points plus -500 leaves 0.
// The stored rank isn't recalculated here.
void set_player_log_experience(player_log *log, int gunship_type, int points)
{
	get_player_log_gunship(log, gunship_type).experience = points < 0 ? 0 : points;
}

void add_player_log_experience(player_log *log, int gunship_type, int points)
{
	set_player_log_experience(log, gunship_type, get_player_log_experience(log, gunship_type) + points);
}

int get_player_log_rank(player_log *log, int gunship_type) { return get_player_log_gunship(log, gunship_type).rank; }
void set_player_log_rank(player_log *log, int gunship_type, int rank) { get_player_log_gunship(log, gunship_type).rank = rank; }
// Level here means the first of the block's levels. For block 0 that is the value TRAINING1_LEVEL
// is bound to while the pilot is current.
int get_player_log_level(player_log *log, int gunship_type) { return get_player_log_gunship(log, gunship_type).level[0]; }
void set_player_log_level(player_log *log, int gunship_type, int level) { get_player_log_gunship(log, gunship_type).level[0] = level; }
int get_player_log_missions_flown(player_log *log, int gunship_type) { return get_player_log_gunship(log, gunship_type).missions_flown; }
void set_player_log_missions_flown(player_log *log, int gunship_type, int count) { get_player_log_gunship(log, gunship_type).missions_flown = count; }
void increment_player_log_missions_flown(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).missions_flown++; }
void increment_player_log_failed_tours(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).failed_tours++; }
void increment_player_log_successful_tours(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).successful_tours++; }

// Milliseconds to hours: 5400000 gives 1.5.
float get_player_log_flight_time(player_log *log, int gunship_type)
{
	return (float)get_player_log_gunship(log, gunship_type).flight_time * (1.0f / 3600000.0f);
}

int get_player_log_flight_time_milliseconds(player_log *log, int gunship_type) { return get_player_log_gunship(log, gunship_type).flight_time; }
void set_player_log_flight_time_milliseconds(player_log *log, int gunship_type, int milliseconds) { get_player_log_gunship(log, gunship_type).flight_time = milliseconds; }
void add_player_log_flight_time(player_log *log, int gunship_type, int milliseconds) { get_player_log_gunship(log, gunship_type).flight_time += milliseconds; }
void increment_player_log_air_kills(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).air_kills++; }
void increment_player_log_ground_kills(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).ground_kills++; }
void increment_player_log_sea_kills(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).sea_kills++; }
void increment_player_log_structure_kills(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).structure_kills++; }
void increment_player_log_losses(player_log *log, int gunship_type) { get_player_log_gunship(log, gunship_type).losses++; }

// Keeps a running mean without storing single results. Three missions at a mean of 0.5 and a new
// result of 1.0 give (3 * 0.5 + 1.0) / 4 = 0.625. The first mission's mean is its own result.
void add_player_log_mission_result(player_log *log, int gunship_type, float result)
{
	player_log_gunship &block = get_player_log_gunship(log, gunship_type);
	const int flown = block.missions_flown;
	block.mean_success_rate = ((float)flown * block.mean_success_rate + result) / (float)(flown + 1);
	// The mission is counted here, so calling increment_player_log_missions_flown for it as well
	// would count it twice and skew later means.
	block.missions_flown = flown + 1;
}

void add_player_log_kill(player_log *log, int gunship_type, entity *victim)
{
	if (!victim)
		return;
	// The player's own gunship is a loss, not a kill, and returns before it can reach the
	// debriefing list.
	if (victim == get_gunship_entity())
	{
		increment_player_log_losses(log, gunship_type);
		return;
	}
	// Comes before the side test, so friendly victims appear in the debriefing but don't add to
	// the kill counts.
	add_debriefing_destroyed_entity(victim);
	if (get_local_entity_int_value(victim, INT_TYPE_SIDE) == global_options.player_side)
		return;
	const int type = get_local_entity_type(victim);
	switch (get_player_log_kill_kind(type))
	{
		case PLAYER_LOG_KILL_AIR:
			increment_player_log_air_kills(log, gunship_type);
			break;
		case PLAYER_LOG_KILL_GROUND:
			increment_player_log_ground_kills(log, gunship_type);
			break;
		case PLAYER_LOG_KILL_SEA:
			increment_player_log_sea_kills(log, gunship_type);
			break;
		case PLAYER_LOG_KILL_STRUCTURE:
			increment_player_log_structure_kills(log, gunship_type);
			break;
		// Cargo and pylons can be destroyed without counting as anything, while an unlisted type
		// is a fatal error.
		case PLAYER_LOG_KILL_NONE:
			break;
		default:
			report_fatal_error("PLAYER : Invalid victim type : %s", get_entity_type_name(type));
	}
}

// An entity type that can become a victim needs a case here, or add_player_log_kill stops the
// program on it.
int get_player_log_kill_kind(int entity_type)
{
	switch (entity_type)
	{
		case ENTITY_TYPE_FIXED_WING:
		case ENTITY_TYPE_HELICOPTER:
			return PLAYER_LOG_KILL_AIR;
		case ENTITY_TYPE_ANTI_AIRCRAFT:
		case ENTITY_TYPE_ROUTED_VEHICLE:
			return PLAYER_LOG_KILL_GROUND;
		case ENTITY_TYPE_SHIP_VEHICLE:
			return PLAYER_LOG_KILL_SEA;
		case ENTITY_TYPE_BRIDGE:
		case ENTITY_TYPE_CITY_BUILDING:
		case ENTITY_TYPE_SCENIC:
		case ENTITY_TYPE_SITE:
		case ENTITY_TYPE_SITE_UPDATABLE:
			return PLAYER_LOG_KILL_STRUCTURE;
		case ENTITY_TYPE_CARGO:
		case ENTITY_TYPE_PYLON:
			return PLAYER_LOG_KILL_NONE;
		default:
			return PLAYER_LOG_KILL_INVALID;
	}
}

// ---- the pilot file ----

int read_player_logs(const std::uint8_t *bytes, std::size_t size, int start_rank, const char **fault)
{
	// The whole file is decoded into this static array before the list is touched, so a faulty
	// file adds no pilots. Each call overwrites the array, and the logs in the list are separate
	// heap copies.
	static player_log records[MAX_PLAYER_LOGS];
	int count = 0, current_index = -1;
	if (!decode_player_log_file(bytes, size, start_rank, records, &count, &current_index, fault))
		return 0;
	player_log *current = nullptr;
	for (int n = 0; n < count; n++)
	{
		player_log *log = new player_log(records[n]);
		// The link is rebuilt by append_player_log, which needs it null.
		log->next = nullptr;
		append_player_log(log);
		// The first pilot is the fallback. With an index of 2 the choice moves from pilot 0 to
		// pilot 2; with -1 it stays at pilot 0.
		if (n == 0 || n == current_index)
			current = log;
	}
	if (current)
		set_current_player_log(current);
	return 1;
}

// Returns the encoded size. save_player_logs calls it with no buffer first to learn how much room
// it needs.
std::size_t write_player_logs(std::uint8_t *bytes, std::size_t capacity)
{
	return encode_player_log_file(list_head, current_log, bytes, capacity);
}

// Returns null when the file was read or there was none, and a message when a damaged file was
// replaced by the default pilot.
const char *load_player_logs(void)
{
	free_player_logs();
	const int start_rank = command_line.command_line_player_start_rank;
	const char *message = nullptr;
	if (check_file_exists(player_log_file_name))
	{
		std::vector<std::uint8_t> bytes;
		FILE *file = open_file(player_log_file_name, "rb");
		bool read_failed = !file;
		if (file)
		{
			std::uint8_t chunk[4096];
			std::size_t got;
			while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
				bytes.insert(bytes.end(), chunk, chunk + got);
			// fread returns 0 both at the end of the file and on an error, so ferror has to tell
			// them apart before the file is closed.
			read_failed = std::ferror(file) != 0;
			std::fclose(file);
		}
		// A read error isn't treated as damage. Carrying on with the default pilot would let the
		// next save replace a file whose contents may be good.
		if (read_failed)
			report_fatal_error("PLAYER : Error loading pilot file (file : %s)", get_file_path_on_disk(player_log_file_name).c_str());
		const char *fault = nullptr;
		if (read_player_logs(bytes.data(), bytes.size(), start_rank, &fault))
			return nullptr;
		message = keep_damaged_file_aside(fault);
	}
	// Reached with no pilot file or a damaged one, so there is a current pilot after either.
	start_default_player_log(start_rank);
	return message;
}

void save_player_logs(void)
{
	// The first call measures and the second fills the buffer, so the list must not change in
	// between.
	const std::size_t size = write_player_logs(nullptr, 0);
	std::vector<std::uint8_t> bytes(size);
	write_player_logs(bytes.data(), bytes.size());
	if (!replace_file(player_log_file_name, bytes.data(), bytes.size(), 1))
		report_fatal_error("PLAYER : Error saving pilot file (file : %s)", get_file_path_on_disk(player_log_file_name).c_str());

	// the summary goes to a memory file first, so that it too is replaced whole
	char *text = nullptr;
	std::size_t text_size = 0;
	FILE *memory = open_memstream(&text, &text_size);
	if (!memory)
		report_fatal_error("PLAYER : Error saving pilot summary (file : %s)", player_log_summary_name);
	write_summary(memory);
	// open_memstream guarantees text and text_size only after a flush or close, so the file is
	// closed before they are used. The buffer then belongs to this function and is freed below.
	std::fclose(memory);
	const int written = replace_file(player_log_summary_name, text, text_size, 0);
	std::free(text);
	if (!written)
		report_fatal_error("PLAYER : Error saving pilot summary (file : %s)", get_file_path_on_disk(player_log_summary_name).c_str());
}

// No current pilot gives 0, the same value as the lowest rank.
int get_current_player_log_rank(int gunship_type)
{
	player_log *log = get_current_player_log();
	return log ? get_player_log_rank(log, gunship_type) : 0;
}

void add_player_log_campaign_won(int gunship_type)
{
	if (player_log *log = get_current_player_log())
		increment_player_log_successful_tours(log, gunship_type);
}

void add_player_log_waypoint_time(int gunship_type, int milliseconds)
{
	// A gunship type out of range is ignored here, whereas the campaign functions pass it on to a
	// fatal error. With no current pilot, all three do nothing.
	if (player_log *log = get_current_player_log())
		if (gunship_type >= 0 && gunship_type < NUM_PLAYER_LOG_GUNSHIP_BLOCKS)
			add_player_log_flight_time(log, gunship_type, milliseconds);
}

void add_player_log_campaign_lost(int gunship_type)
{
	if (player_log *log = get_current_player_log())
		increment_player_log_failed_tours(log, gunship_type);
}
