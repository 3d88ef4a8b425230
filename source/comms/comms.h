#pragma once
// Comms packets between the server and its clients: messages cut into numbered
// fragments behind a 24-byte header, reassembled in order per sender, missing pieces
// asked for again and answered from a history of sent packets, one connection record
// per peer. Application thread only.
//
// Resend requests travel beside the numbered stream, not in it: they carry packet
// number 0, take no number from the connection and are answered as soon as they
// arrive, so that a request never waits behind the packet it asks for. The newest
// packet to a destination that has heard nothing newer is sent again now and then, so
// that the loss of the last message of a stream is noticed too.
//
// Repair keeps the pace of the link: a resend request names every packet or fragment
// the receiver knows to be missing (several {number, fragment, kind} entries, fragment
// 0 asking for every fragment of a message none of which arrived), and the time before
// a hole is asked for, and again, follows the round trip measured on answered requests.
// The same request packet carries acknowledgements ({next number wanted, 0, kind + 2}):
// what a peer has acknowledged it will not ask for, and every sent packet it may still
// ask for is kept, up to comms_resend_list_bytes; a peer that holds more than that back
// is given up with a clear reason.

#include <cstdint>

#include "source/global/comms_model.h"

struct entity;

enum send_types
{
	SEND_TYPE_PERSONAL,
	SEND_TYPE_GROUP,
	NUM_SEND_TYPES
};

extern const char *send_type_names[NUM_SEND_TYPES + 1];

enum packet_types
{
	PACKET_TYPE_NONE,
	PACKET_TYPE_RESERVED_1,
	PACKET_TYPE_RESEND_REQUEST,
	PACKET_TYPE_SESSION_INFORMATION,
	PACKET_TYPE_GUNSHIP_REQUEST,
	PACKET_TYPE_CAMPAIGN_DATA_REQUEST,
	PACKET_TYPE_GUNSHIP_REFUSED,
	PACKET_TYPE_GUNSHIP_ASSIGNED,
	PACKET_TYPE_CAMPAIGN_DATA,
	PACKET_TYPE_GROUP_PACKET_NUMBER,
	PACKET_TYPE_GROUP_RESEND_REQUEST,
	PACKET_TYPE_DROPPED,
	PACKET_TYPE_LEAVING,
	PACKET_TYPE_RESERVED_13,
	PACKET_TYPE_BROWSE_REQUEST,
	PACKET_TYPE_DATA,
	NUM_PACKET_TYPES
};

extern const char *packet_type_names[NUM_PACKET_TYPES + 1];

// 1 for the types that are ever sent; the others are dropped on arrival.
int comms_packet_type_is_known(int type);

enum
{
	COMMS_PACKET_HEADER_SIZE = 24,
	// the reassembly counts fragments in a table of 8096 flags
	COMMS_FRAGMENT_TABLE_SIZE = 8096,
	COMMS_MAX_FRAGMENTS = COMMS_FRAGMENT_TABLE_SIZE - 1,
	// packets numbered further ahead of what a connection waits for are dropped
	COMMS_PACKET_NUMBER_WINDOW = 4096,
	// receive lists and the re-request list hold at most this many records
	COMMS_MAX_RECEIVE_LIST_SIZE = 4 * COMMS_FRAGMENT_TABLE_SIZE,
	COMMS_MAX_REREQUEST_LIST_SIZE = COMMS_FRAGMENT_TABLE_SIZE,
	COMMS_MAX_PACKET_DATA_SIZE = 32767,
	COMMS_RESULT_KIND_SERVER_LOST = 5,
	// entries of a resend request, 12 bytes each
	COMMS_RESEND_ENTRY_SIZE = 12,
	// entry kinds beyond the send types: acknowledgements of each
	COMMS_ACKNOWLEDGE_PERSONAL = 2,
	COMMS_ACKNOWLEDGE_GROUP = 3,
	// the least time before a hole is asked for again, ms
	COMMS_MIN_RESEND_TIMEOUT = 40,
	// how often an unchanged acknowledgement is sent again, and the least time between
	// two that changed, ms
	COMMS_ACKNOWLEDGE_REPEAT = 1000,
	COMMS_ACKNOWLEDGE_INTERVAL = 50,
};

// Why the server dropped a client (the dropped packet's payload, when it has one).
enum comms_dropped_reasons
{
	COMMS_DROPPED_UNSPECIFIED,
	COMMS_DROPPED_PACKET_NOT_HELD,    // it asked for a packet the server no longer holds
	COMMS_DROPPED_TOO_FAR_BEHIND,     // it held back more than the resend history may hold
	COMMS_DROPPED_NO_ANSWER,          // it left too many resend requests unanswered
	NUM_COMMS_DROPPED_REASONS
};

extern const char *comms_dropped_reason_names[NUM_COMMS_DROPPED_REASONS + 1];
// What a dropped player is told.
extern const char *comms_dropped_reason_texts[NUM_COMMS_DROPPED_REASONS];

// ---- settings (command-line options) ----
extern int comms_packet_data_size;          // 512: data bytes per packet
extern float comms_packet_timer;            // 5.0 s before missing pieces are asked for
extern float comms_resend_timeout;          // 2.0 s between two requests for one fragment
extern int comms_resend_list_size;          // 1000 sent packets kept for resends
extern int comms_rerequest_limit;           // 10
extern int comms_timeout;                   // 120 s
extern int comms_connection_receive_size;   // 204800 bytes
// bytes of sent packets kept for peers that may still ask for them; beyond it the peer
// furthest behind is given up
extern int comms_resend_list_bytes;

void set_comms_packet_data_size(int size);  // kept within 1 .. COMMS_MAX_PACKET_DATA_SIZE
// All of them from their command-line options (the options' comms function).
void apply_comms_options(void);

// ---- packets ----
struct comms_packet_header
{
	int packet_type;
	int player_id;
	int packet_number;
	int fragment_count;
	int fragment_number;
	int data_length;
	int checksum;
};

// Why an arrived packet was dropped.
enum comms_drop_reasons
{
	COMMS_DROP_NONE,
	COMMS_DROP_TOO_SHORT,
	COMMS_DROP_BAD_LENGTH,
	COMMS_DROP_LENGTH_MISMATCH,
	COMMS_DROP_UNKNOWN_TYPE,
	COMMS_DROP_BAD_FRAGMENT,
	COMMS_DROP_WRONG_SENDER,
	COMMS_DROP_UNKNOWN_SENDER,
	COMMS_DROP_TOO_MANY_CONNECTIONS,
	COMMS_DROP_OUT_OF_WINDOW,
	COMMS_DROP_LIST_FULL,
	COMMS_DROP_BAD_REQUEST,
	NUM_COMMS_DROP_REASONS
};

extern const char *comms_drop_reason_names[NUM_COMMS_DROP_REASONS + 1];

void write_comms_packet_header(const comms_packet_header &header, unsigned char *bytes);
// Checks the header against what arrived: COMMS_DROP_NONE when the packet may be used.
int read_comms_packet_header(const unsigned char *bytes, int size, comms_packet_header *header);
int get_comms_checksum(const void *data, int length);

struct comms_packet_node
{
	int kind;
	int fragment_number;            // re-request records
	int packet_number;              // re-request records
	int destination_id;             // sent packets: where to; re-request records: asked of whom
	std::uint32_t request_time;     // re-request records
	int requests;                   // re-request records: times asked (a round trip is measured on the first)
	std::uint32_t time_stamp;
	comms_packet_header header;     // as read from the packet
	unsigned char *packet;          // header and data
	int packet_size;
	comms_packet_node *previous;
	comms_packet_node *next;
};

enum comms_packet_lists
{
	COMMS_LIST_GROUP_RECEIVE,
	COMMS_LIST_PERSONAL_RECEIVE,
	COMMS_LIST_SENT,
	COMMS_LIST_REREQUEST,
	NUM_COMMS_LISTS
};

struct comms_connection
{
	int connection_id;
	int session_information_sent;
	int rerequest_count;
	int next_personal_packet_number;
	int expected_group_packet_number;
	int expected_personal_packet_number;
	int fragment_count;
	int buffer_size;
	int message_length;
	unsigned char *buffer;
	entity *gunship;
	entity *pilot;
	int requested_gunship;
	comms_connection *next;
	std::uint32_t last_receive_time;
	// rounds of resend requests sent since anything was last heard from the peer; more
	// than comms_rerequest_limit, with nothing heard for comms_timeout, and the peer is
	// given up
	int unanswered_requests;
	// our packets the peer may still ask for: group ones from this number (-1: it takes
	// none of our group stream), personal ones from this number
	int group_packets_needed_from;
	int personal_packets_needed_from;
	// what we last acknowledged to the peer, and when
	int acknowledged_group_number;
	int acknowledged_personal_number;
	std::uint32_t acknowledge_time;
	// round trip of answered requests (ms), smoothed, and its variation; no samples:
	// not measured yet
	int round_trip_samples;
	float smoothed_round_trip;
	float round_trip_variation;
	// the server gave this client up: only its leaving, or a new browse, is taken
	int dropped;
};

// What comms needs of the rest of the game; each may be left null.
struct comms_game_functions
{
	void (*reset_comms_data_record)(void);
	void (*reset_time_acceleration)(void);
	// once per received message (the front end shows progress while connecting)
	void (*update_session_progress_text)(void);
	// a client cannot reach the server: result screen and game exit
	void (*leave_lost_server)(int result_kind);
	// a client's gunship entity index, -1 without one
	int (*get_gunship_entity_index)(void);
	// whether a connection's gunship is flown by its player (auto pilot off)
	int (*is_gunship_player_controlled)(entity *gunship);
	// a timed out connection gives its gunship and pilot back
	void (*release_connection_player)(comms_connection *connection);
	// a client can no longer hold the server's world (a packet it must resend is gone,
	// the server cannot be kept up with): it leaves, saying why
	void (*give_up_session)(const char *why);
};

extern comms_game_functions comms_game;

// ---- interfaces ----
void initialise_comms(void);
void deinitialise_comms(void);
void set_server_id(int id);
int get_server_id(void);

void clear_comms_packet_lists(void);
void send_comms_data(int connection_id, int packet_type, const void *data, int length, int send_type);
void receive_comms_data(void);
int get_next_comms_message(int kind, comms_connection *connection, int *sender_id, unsigned char **data, int *length);
comms_packet_node *find_comms_packet(int kind, int sender_id, int packet_number, int fragment_number);
// Fragment 0 asks for every fragment of the message. Requests made while messages are
// taken (get_next_comms_message, receive_comms_data) go out together, one packet per
// peer; others at once.
void request_comms_packet_resend(comms_connection *connection, int packet_number, int fragment_number, std::uint32_t time_stamp, int kind);
void flush_comms_resend_requests(void);
// Forgets every request made (a session left: its numbers mean nothing any more).
void clear_comms_rerequest_list(void);
// ms before a request is made again to the connection: the measured round trip with its
// variation, doubled for each round left unanswered, at most comms_resend_timeout
int get_comms_resend_timeout(const comms_connection *connection);
// ms a hole waits before it is first asked for (packets may arrive out of order)
int get_comms_hole_delay(const comms_connection *connection);
// Personal packets are found by their destination too: personal numbers count per
// connection. A group packet goes only to its destination or to a member of the group.
comms_packet_node *resend_comms_packet(int destination_id, int packet_number, int fragment_number, int kind);
// Frees sent packets beyond the newest limit - 1 that no connected peer may still ask
// for; beyond comms_resend_list_bytes the peer furthest behind is given up.
void trim_comms_sent_list(int limit);
int get_comms_sent_list_bytes(void);
// The server gives a client up: the dropped packet with the reason, its player freed.
// Sent again at each call; the connection stays until the client leaves or browses anew.
void drop_comms_connection(comms_connection *connection, int reason);
// What a joining client may ask for of our group stream: from this number.
void set_comms_group_packets_needed_from(comms_connection *connection, int packet_number);
// Held group packets of the connection below the number are thrown away and the stream
// goes on from it (a fresh transfer of the world replaced them).
void restart_comms_group_stream(comms_connection *connection, int packet_number);
void defer_group_packet_timers(void);

comms_connection *register_connection(int id);
void unregister_connection(int connection_id);
comms_connection *get_connection(int id);
comms_connection *get_comms_connection_list(void);
void check_comms_connection_timeouts(void);

comms_packet_node *get_comms_packet_list(int list);
int get_comms_packet_list_count(int list);
int get_group_packet_counter(void);
int get_comms_dropped_packet_count(int reason);
// packets sent again: answers to resend requests, and repeats of a stream's newest
int get_comms_resent_packet_count(void);
int get_comms_repeated_packet_count(void);
// The dropped, resent and repeated counts back to 0 (at start-up and as a flight ends).
void reset_comms_counters(void);

// ---- several copies in one process (tests, tools) ----
struct comms_context;
comms_context *create_comms_context(void);
void destroy_comms_context(comms_context *context);
void select_comms_context(comms_context *context);   // null: the program's own
