#pragma once
// The pilot logs: one record per human pilot of this installation, with a career block
// per gunship type, kept in a singly linked list of which one is the current pilot; the
// ranks by points; and the pilot file "players.bin" with its summary "players.log".

#include <cstddef>
#include <cstdint>

struct entity;

enum
{
	PLAYER_LOG_NAME_LENGTH = 15,   // characters; longer names are cut
	NUM_PLAYER_LOG_GUNSHIP_BLOCKS = 5,
	NUM_PLAYER_LOG_LEVELS = 10,
	PLAYER_LOG_BLOCK_WORDS = 22,
	MAX_PLAYER_LOGS = 16,
};

enum pilot_ranks
{
	PILOT_RANK_LIEUTENANT,
	PILOT_RANK_CAPTAIN,
	PILOT_RANK_MAJOR,
	PILOT_RANK_LIEUTENANT_COLONEL,
	PILOT_RANK_COLONEL,
	NUM_PILOT_RANKS
};

extern const char *pilot_rank_names[NUM_PILOT_RANKS + 1];

struct player_log_gunship
{
	int level[NUM_PLAYER_LOG_LEVELS];
	int experience;
	int rank;
	int flight_time;          // milliseconds
	int missions_flown;
	int failed_tours;
	int successful_tours;
	float mean_success_rate;  // 0 to 1
	int air_kills;
	int ground_kills;
	int sea_kills;
	int structure_kills;
	int losses;
};

struct player_log
{
	char name[PLAYER_LOG_NAME_LENGTH + 1];
	int id;
	std::uint16_t date_commissioned;   // day bits 0..4, month 5..8, year % 100 9..15
	player_log_gunship gunship[NUM_PLAYER_LOG_GUNSHIP_BLOCKS];
	player_log *next;
};

// ---- the list ----

player_log *get_player_log_list(void);
void set_player_log_list(player_log *head);
player_log *get_current_player_log(void);
// Also puts "TRAINING1_LEVEL" .. "TRAINING5_LEVEL" on levels 0..4 of the record's block 0.
void set_current_player_log(player_log *log);
// Frees every record and forgets the list and the current pilot.
void free_player_logs(void);
int count_player_logs(void);

// A zeroed record with the next free id and today's date, appended to the list.
player_log *create_player_log(void);
// Cut to the name field: at most 15 characters, ending at the first control character.
void cut_player_log_name(const char *text, char *name);
player_log *create_named_player_log(const char *name);
void rename_player_log(int id, const char *name);
void remove_player_log(player_log *log);
player_log *find_player_log(int id);

const char *get_player_log_name(player_log *log);
player_log *get_player_log_next(player_log *log);
// "" without a current pilot
const char *get_current_player_log_name(void);
// the current pilot's rank in the gunship type (0 without a pilot)
int get_current_player_log_rank(int gunship_type);
// a campaign ended: the current pilot's successful or failed tours in the gunship type
void add_player_log_campaign_won(int gunship_type);
void add_player_log_campaign_lost(int gunship_type);
// The time of a waypoint the player's gunship reached, into the current pilot's flight time.
void add_player_log_waypoint_time(int gunship_type, int milliseconds);

// ---- ranks ----

int get_rank_from_points(int points);
int get_rank_points(int rank);
const char *get_rank_name(int rank);
const char *get_rank_short_name(int rank);
int get_rank_insignia_index(player_log *log, int gunship_type);

// ---- the block of a gunship type (any other type is fatal) ----

player_log_gunship &get_player_log_gunship(player_log *log, int gunship_type);
int get_player_log_experience(player_log *log, int gunship_type);
void set_player_log_experience(player_log *log, int gunship_type, int points);
void add_player_log_experience(player_log *log, int gunship_type, int points);
int get_player_log_rank(player_log *log, int gunship_type);
void set_player_log_rank(player_log *log, int gunship_type, int rank);
int get_player_log_level(player_log *log, int gunship_type);
void set_player_log_level(player_log *log, int gunship_type, int level);
int get_player_log_missions_flown(player_log *log, int gunship_type);
void set_player_log_missions_flown(player_log *log, int gunship_type, int count);
void increment_player_log_missions_flown(player_log *log, int gunship_type);
void increment_player_log_failed_tours(player_log *log, int gunship_type);
void increment_player_log_successful_tours(player_log *log, int gunship_type);
float get_player_log_flight_time(player_log *log, int gunship_type);   // hours
int get_player_log_flight_time_milliseconds(player_log *log, int gunship_type);
void set_player_log_flight_time_milliseconds(player_log *log, int gunship_type, int milliseconds);
void add_player_log_flight_time(player_log *log, int gunship_type, int milliseconds);
void increment_player_log_air_kills(player_log *log, int gunship_type);
void increment_player_log_ground_kills(player_log *log, int gunship_type);
void increment_player_log_sea_kills(player_log *log, int gunship_type);
void increment_player_log_structure_kills(player_log *log, int gunship_type);
void increment_player_log_losses(player_log *log, int gunship_type);
void add_player_log_mission_result(player_log *log, int gunship_type, float result);
// The player's own gunship is a loss; any other victim goes to the debriefing and, when
// it is not on the player's side, counts as a kill by its kind.
void add_player_log_kill(player_log *log, int gunship_type, entity *victim);

// The counter a victim of the entity type goes to.
enum player_log_kill_kinds
{
	PLAYER_LOG_KILL_NONE,
	PLAYER_LOG_KILL_AIR,
	PLAYER_LOG_KILL_GROUND,
	PLAYER_LOG_KILL_SEA,
	PLAYER_LOG_KILL_STRUCTURE,
	PLAYER_LOG_KILL_INVALID,
	NUM_PLAYER_LOG_KILL_KINDS
};

extern const char *player_log_kill_kind_names[NUM_PLAYER_LOG_KILL_KINDS + 1];

int get_player_log_kill_kind(int entity_type);

// ---- the pilot file ----

enum
{
	PLAYER_LOG_ENTRY_FIXED_BYTES = 4 + 4 + 2 + NUM_PLAYER_LOG_GUNSHIP_BLOCKS * PLAYER_LOG_BLOCK_WORDS * 4,
	// a name longer than this is no name the game wrote
	MAX_PLAYER_LOG_FILE_NAME_BYTES = 256,
};

extern const char *const player_log_file_name;       // "players.bin"
extern const char *const player_log_summary_name;    // "players.log"
extern const char *const player_log_damaged_name;    // where a damaged pilot file is kept

// The file's bytes into at most MAX_PLAYER_LOGS records (their next links unset), every
// level word raised to start_rank; 0 when the bytes are no pilot file (cut, a count or a
// name that does not fit, bytes after the last entry, two pilots of one id), with what
// is wrong in *fault when given.
int decode_player_log_file(const std::uint8_t *bytes, std::size_t size, int start_rank, player_log *records, int *count, int *current_index,
	const char **fault = nullptr);
// The list's bytes into at most capacity bytes; the answer is the file's whole size.
std::size_t encode_player_log_file(const player_log *head, const player_log *current, std::uint8_t *bytes, std::size_t capacity);

// The file's bytes into a list (records appended after the list's own, the file's
// current pilot made current); 0 when the bytes are no pilot file, and then the list is
// left as it was.
int read_player_logs(const std::uint8_t *bytes, std::size_t size, int start_rank, const char **fault = nullptr);
// The list as the file's bytes.
std::size_t write_player_logs(std::uint8_t *bytes, std::size_t capacity);

// The list from "players.bin", or the one pilot "Tallowmere" without it. A damaged file is
// renamed to player_log_damaged_name (or, when a damaged file is kept there already,
// "players1.bad", "players2.bad" and so on) and the one pilot starts; the answer is then
// the message that says so, else none.
const char *load_player_logs(void);
// Both files, each written whole or not at all; fatal when they cannot be written.
void save_player_logs(void);
