#pragma once
// What the comms packets mean: the join of a client into a running game (browse,
// session information, campaign data, group catch-up, gunship assignment) and the
// periodic exchange of the entity comms messages as data records. Application thread
// only.
//
// Every packet comes from another machine: its payload length is checked against its
// type, each type is taken only in the state of the join that expects it (and only by
// the side it is meant for), entity indices and names are checked before use, and what
// cannot be used is dropped and counted. A failed browse or join (another version, a
// world that cannot be unpacked) leaves the session with a message instead of ending
// the program.

#include <cstdint>

struct entity;
struct comms_connection;

// The settings are the options comms_data_record_size (the record's first size; a
// record that had to grow writes its new size back), comms_pack_buffer_size and
// max_update_rate.

// Where a client is in its join.
enum comms_join_states
{
	COMMS_JOIN_NONE,                  // the server, or a client not browsing
	COMMS_JOIN_BROWSING,              // browse request sent
	COMMS_JOIN_BROWSED,               // session information taken; may join
	COMMS_JOIN_REQUESTED,             // campaign data asked for
	COMMS_JOIN_LOADED,                // campaign data unpacked; group number awaited
	COMMS_JOIN_IN_SESSION,            // catching up and exchanging data
	NUM_COMMS_JOIN_STATES
};

extern const char *comms_join_state_names[NUM_COMMS_JOIN_STATES + 1];

// Why a received message was not used.
enum comms_message_drop_reasons
{
	COMMS_MESSAGE_DROP_BAD_LENGTH,
	COMMS_MESSAGE_DROP_OUT_OF_TURN,   // a type not expected now, or not on this side
	COMMS_MESSAGE_DROP_BAD_VALUE,     // an index, count or name that cannot be used
	NUM_COMMS_MESSAGE_DROP_REASONS
};

extern const char *comms_message_drop_reason_names[NUM_COMMS_MESSAGE_DROP_REASONS + 1];

enum
{
	COMMS_CAMPAIGN_DIRECTORY_SIZE = 128,
	COMMS_FILE_NAME_SIZE = 256,
	// result kinds of the campaign result screen
	COMMS_RESULT_KIND_SERVER_LEFT = 3,
	// what a received map may be: each machine makes an entity a sector, numbered in 8 bits
	COMMS_MAX_MAP_SECTORS = 256,
	COMMS_MAX_SECTOR_SIDE = 65536,
};

extern const char *gunship_type_names[4];

// What the server tells a browsing client about its campaign, and a client keeps.
struct comms_campaign_description
{
	char directory[COMMS_CAMPAIGN_DIRECTORY_SIZE];
	char population_file_name[COMMS_FILE_NAME_SIZE];
	char sector_side_file_name[COMMS_FILE_NAME_SIZE];
	char keysite_route_file_name[COMMS_FILE_NAME_SIZE];
	float planner_x;
	float planner_z;
	int planner_zoom;
};

// What the exchange needs of the rest of the game; each may be left null (then nothing
// is done, or what is described for none).
struct comms_data_exchange_game_functions
{
	// empties the world and fills every table again (none: reinitialise_entity_system)
	void (*reinitialise_entity_system)(void);
	// the server's campaign, sent to a browsing client; a client's, replaced by it
	void (*get_campaign_description)(comms_campaign_description *description);
	void (*set_campaign_description)(const comms_campaign_description *description);
	// 1 when this machine has the campaign's map (none: it has)
	int (*campaign_map_exists)(const char *directory);
	// the session screen: a redraw, its information area, the join control, messages
	void (*redraw_session_screen)(void);
	void (*show_session_information)(const char *const *lines, int count);
	void (*enable_join)(void);
	void (*show_session_message)(const char *text);
	// loads the campaign's terrain, names, routes and sector sides before the world is
	// unpacked, and builds the front lines and route sides after
	void (*load_campaign)(const comms_campaign_description *description);
	void (*finish_campaign_load)(void);
	// joins the transport's group (none: join_direct_play_group)
	int (*join_session_group)(void);
	// the server: the gunship a client asks for (index 0: any free one of the type)
	entity *(*find_requested_gunship)(int gunship_type, int index);
	void (*update_gunship_current_waypoint)(entity *gunship);
	// a client: its gunship was given to it (pilot may be none) or refused
	void (*gunship_assigned)(entity *gunship, entity *pilot);
	void (*gunship_refused)(void);
	// a client leaves the session: the campaign result screen with the result kind and
	// the game exit; why is null when the server left, else what the player is told
	void (*leave_session)(int result_kind, const char *why);
	// a client's world was found to differ from the server's: said, and a fresh
	// transfer of the session asked for; once it came, the game takes its gunship again
	void (*session_diverged)(const char *why);
	void (*session_repaired)(void);
};

extern comms_data_exchange_game_functions comms_data_exchange_game;

void initialise_comms_data_exchange(void);
void deinitialise_comms_data_exchange(void);

void reset_comms_data_record(void);
void add_comms_data_record_item(const void *data, int length);
void send_comms_data_record(void);
int get_comms_data_destination(void);
int get_comms_data_record_length(void);
int get_comms_data_record_item_count(void);

void update_comms_data_exchange(void);
void update_client_comms_data_exchange(void);
void process_comms_data_exchange(void);
void poll_comms_data_exchange(void);
int open_server_comms_session(void);

// A client's steps of the join: the browse request to every player, the campaign data
// request to the server, and the gunship request of set_gunship_entity.
void send_comms_browse_request(void);
void send_comms_campaign_data_request(void);
void send_comms_gunship_request(int gunship_type, entity *gunship);
// A client leaving: the leaving packet with its gunship's index.
void send_comms_leaving(entity *gunship);

int get_comms_join_state(void);
void set_comms_join_state(int state);
const comms_campaign_description *get_comms_campaign_description(void);
int get_comms_browse_player_count(void);

// 1 for a name a peer may give: relative, without a drive, a parent step or control
// characters, shorter than size; an empty one only when empty_allowed.
int check_comms_received_name(const char *name, int size, int empty_allowed);
// The same for a map folder, which may also be one under "..\common\maps\", where the
// program's own maps lie.
int check_comms_received_map_directory(const char *name, int size);

// The world's digest: every entity's join-transfer form with its index (those listed
// aside, and those with no such form), without the floats, vectors and attitudes each
// machine advances itself between the server's updates, summed so that the order does
// not count. The server sends it in the data record every COMMS_DIGEST_INTERVAL ms, with
// its clients' gunships and pilots set aside (their own machines are ahead on them); a
// client compares it at the same point of the stream and asks for the session afresh
// when it differs.
struct comms_world_digest
{
	std::uint64_t sum;
	int entities;
};

comms_world_digest get_comms_world_digest(const int *aside, int aside_count);

enum
{
	COMMS_DIGEST_INTERVAL = 1000,
	// a record item of this length holds a digest instead of entity messages
	COMMS_DIGEST_ITEM = -1,
	COMMS_MAX_DIGEST_ASIDE = 256,
	// the least time between two fresh transfers that a client asks for, ms
	COMMS_REPAIR_INTERVAL = 10000,
};

// Digests compared and found to differ, and fresh transfers a client asked for.
int get_comms_digests_compared(void);
int get_comms_divergences(void);
int get_comms_repairs(void);

// A client after it left or was dropped: the lists and connections are cleared and the
// world emptied, so that the session screen can browse and join again.
void forget_comms_session(void);

// Received messages not used, by reason.
int get_comms_message_drop_count(int reason);

// Handles one complete message (process_comms_data_exchange calls it for each); for the
// fuzz targets and tests. Returns 0 when the connection is gone afterwards.
int handle_comms_message(comms_connection *connection, int type, int sender_id, const unsigned char *data, int length);

// ---- several copies in one process (tests, tools) ----
struct comms_data_exchange_context;
comms_data_exchange_context *create_comms_data_exchange_context(void);
void destroy_comms_data_exchange_context(comms_data_exchange_context *context);
void select_comms_data_exchange_context(comms_data_exchange_context *context);   // null: the program's own
