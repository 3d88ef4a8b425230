#pragma once
// The multiplayer transport: connections, sessions, one group, one local player, and
// raw messages between players. It knows nothing of the game's packets.
//
// On this platform the only connection is TCP/IP over our own session transport;
// serial links, modems and lobbies are not offered.

#include <cstdint>
#include <string>

// Results: 0 is success; the failures keep the names the game prints.
enum direct_play_results
{
	DP_OK,
	DPERR_ALREADYINITIALIZED,
	DPERR_ACCESSDENIED,
	DPERR_ACTIVEPLAYERS,
	DPERR_BUFFERTOOSMALL,
	DPERR_CANTADDPLAYER,
	DPERR_CANTCREATEGROUP,
	DPERR_CANTCREATEPLAYER,
	DPERR_CANTCREATESESSION,
	DPERR_CAPSNOTAVAILABLEYET,
	DPERR_EXCEPTION,
	DPERR_GENERIC,
	DPERR_INVALIDFLAGS,
	DPERR_INVALIDOBJECT,
	DPERR_INVALIDPARAM,
	DPERR_INVALIDPARAMS,
	DPERR_INVALIDPLAYER,
	DPERR_INVALIDGROUP,
	DPERR_NOCAPS,
	DPERR_NOCONNECTION,
	DPERR_NOMEMORY,
	DPERR_OUTOFMEMORY,
	DPERR_NOMESSAGES,
	DPERR_NONAMESERVERFOUND,
	DPERR_NOPLAYERS,
	DPERR_NOSESSIONS,
	DPERR_PENDING,
	DPERR_SENDTOOBIG,
	DPERR_TIMEOUT,
	DPERR_UNAVAILABLE,
	DPERR_UNSUPPORTED,
	DPERR_BUSY,
	DPERR_USERCANCEL,
	DPERR_NOINTERFACE,
	DPERR_CANNOTCREATESERVER,
	DPERR_PLAYERLOST,
	DPERR_SESSIONLOST,
	DPERR_UNINITIALIZED,
	DPERR_NONEWPLAYERS,
	DPERR_INVALIDPASSWORD,
	DPERR_CONNECTING,
	DPERR_CONNECTIONLOST,
	DPERR_UNKNOWNMESSAGE,
	DPERR_CANCELFAILED,
	DPERR_INVALIDPRIORITY,
	DPERR_NOTHANDLED,
	DPERR_CANCELLED,
	DPERR_ABORTED,
	DPERR_BUFFERTOOLARGE,
	DPERR_CANTCREATEPROCESS,
	DPERR_APPNOTSTARTED,
	DPERR_INVALIDINTERFACE,
	DPERR_NOSERVICEPROVIDER,
	DPERR_UNKNOWNAPPLICATION,
	DPERR_NOTLOBBIED,
	DPERR_SERVICEPROVIDERLOADED,
	DPERR_ALREADYREGISTERED,
	DPERR_NOTREGISTERED,
	DPERR_AUTHENTICATIONFAILED,
	DPERR_CANTLOADSSPI,
	DPERR_ENCRYPTIONFAILED,
	DPERR_SIGNFAILED,
	DPERR_CANTLOADSECURITYPACKAGE,
	DPERR_ENCRYPTIONNOTSUPPORTED,
	DPERR_CANTLOADCAPI,
	DPERR_NOTLOGGEDIN,
	DPERR_LOGONDENIED,
	NUM_DIRECT_PLAY_RESULTS
};

struct direct_play_error_name
{
	int result;
	const char *name;
};

// Every failure with its name, in order; a zero row ends it.
extern const direct_play_error_name direct_play_error_names[];

enum
{
	DIRECT_PLAY_ALL_PLAYERS = 0,

	DIRECT_PLAY_SESSION_KEEP_ALIVE = 1,
	DIRECT_PLAY_PLAYER_SERVER = 1,
	DIRECT_PLAY_SEND_GUARANTEED = 1,
	DIRECT_PLAY_SESSION_TIMED_OUT = 1,   // add_direct_play_session: the search is over

	DIRECT_PLAY_DEFAULT_MAX_PLAYERS = 16,
	DIRECT_PLAY_DEFAULT_PORT = 47800,

	DIRECT_PLAY_FLAG_COMMS_ON = 1,
	DIRECT_PLAY_FLAG_FRONT_END = 2,
};

// Every copy of the game shares this value; sessions of other programs are not ours.
extern const std::uint32_t direct_play_application_id;

enum direct_play_service_providers
{
	DIRECT_PLAY_SERVICE_PROVIDER_NONE,
	DIRECT_PLAY_SERVICE_PROVIDER_TCPIP,
	NUM_DIRECT_PLAY_SERVICE_PROVIDERS
};

extern const char *direct_play_service_provider_names[NUM_DIRECT_PLAY_SERVICE_PROVIDERS + 1];

struct direct_play_session_description
{
	std::uint32_t flags;
	std::uint64_t instance;
	std::uint32_t application;
	int max_players;
	int current_players;
	int user_value;           // the game type
	std::string name;
	std::string host;         // where the session answered
	std::uint16_t port;
};

struct direct_play_connection_node
{
	int service_provider;
	std::string connection_data;   // the address
	std::string name;
	direct_play_connection_node *next;
};

struct direct_play_modem_name_node
{
	std::string name;
	direct_play_modem_name_node *next;
};

struct direct_play_session_node
{
	int separate_name;
	direct_play_session_description session;
	direct_play_session_node *next;
};

struct direct_play_group_node
{
	std::uint32_t id;
	std::string name;
	direct_play_group_node *next;
};

struct direct_play_caps
{
	int size;
	std::uint32_t flags;
	int max_buffer_size;
	int max_queue_size;
	int max_players;
	int hundred_baud;
	int latency;
	int max_local_players;
	int header_length;
	int timeout;
};

struct direct_play_state_record
{
	std::string group_name;
	std::string session_name;
	std::string player_name;
	std::uint32_t group_id;
	std::uint32_t player_id;
	int service_provider;
	std::string connection_data;
	std::string connection_name;
	direct_play_session_description *chosen_session;
	direct_play_group_node *joined_group;
	int session_open;
	int flags;
};

// ---- settings ----
// 0, or DIRECT_PLAY_SEND_GUARANTEED when the guaranteed-send option is given.
extern int direct_play_send_flags;
// Where a session host listens: an address of this machine ("" for all) and a port
// (0 for any free one). A search asks DIRECT_PLAY_DEFAULT_PORT unless the address names one.
extern std::string direct_play_host_address;
extern int direct_play_session_port;
// How long a session search waits for answers, and how long an answer is listed.
extern int direct_play_search_wait;
extern int direct_play_search_keep;
extern int direct_play_join_timeout;

// ---- set-up and shut-down ----
int initialise_direct_play(void);
void connect_direct_play_lobby(void);
void register_direct_play_lobby_application(const char *application_name, const char *file_name);
void deinitialise_direct_play(void);
direct_play_state_record *get_direct_play_state(void);
int get_direct_play_connection_ready(void);
void set_direct_play_connection_ready(int ready);

// ---- connections ----
int enumerate_direct_play_connections(void);
direct_play_connection_node *get_direct_play_connection_list(void);
direct_play_modem_name_node *get_direct_play_modem_name_list(void);
int initialise_direct_play_connection(direct_play_connection_node *connection);
int release_direct_play_connection(void);
int release_direct_play(void);
// "host", "host:port", "[v6 address]" or "[v6 address]:port"; an empty text asks the
// local network.
void set_direct_play_tcpip_address(const char *host);
// The host and port such an address names; the port is DIRECT_PLAY_DEFAULT_PORT unless a
// valid one (1-65535) is given.
void split_direct_play_address(const std::string &address, std::string *host, std::uint16_t *port);
void set_direct_play_serial_address(int com_port, int baud, int stop_bits, int parity, int flow);
int dial_direct_play_modem(const char *modem_name, const char *phone_number);
int answer_direct_play_modem(const char *modem_name, int user_value);
int reopen_direct_play_modem_session(void);
int get_direct_play_hundred_baud(void);

// ---- sessions ----
int enumerate_direct_play_sessions(void);
int poll_direct_play_session_search(void);
int add_direct_play_session(const direct_play_session_description *session, std::uint32_t *timeout, std::uint32_t flags, void *context);
void sort_direct_play_sessions(void);
direct_play_session_node *get_direct_play_session_list(void);
int get_direct_play_current_session(void);
// The session that create and join use (a copy is kept; null clears it).
void set_direct_play_chosen_session(const direct_play_session_description *session);
int create_direct_play_session(int user_value);
void set_direct_play_session_user_value(int value);
int join_direct_play_session(void);
int close_direct_play_session(void);
int update_direct_play_session_description(void);
direct_play_session_description *get_direct_play_session_description(void);
int get_direct_play_session_player_count(void);
int read_direct_play_session_player_count(void);
// The open session's player limit (the default when none is open).
int get_direct_play_session_max_players(void);
// The port the open session listens on (host) or was joined at.
int get_direct_play_session_port(void);
int update_direct_play_caps(void);
direct_play_caps *get_direct_play_caps(void);

// ---- groups and players ----
int enumerate_direct_play_groups(void);
direct_play_group_node *get_direct_play_group_list(void);
// The group that join_direct_play_group joins (a copy is kept; null clears it).
void set_direct_play_joined_group(const direct_play_group_node *group);
int create_direct_play_group(void);
int join_direct_play_group(void);
int remove_direct_play_player_from_group(void);
int destroy_direct_play_group(void);
int create_direct_play_player(void);
int create_direct_play_server_player(void);
int destroy_direct_play_player(void);
void set_direct_play_group_name(const char *name);
void set_direct_play_session_name(const char *name);
void set_direct_play_player_name(const char *name);
const char *get_direct_play_group_name(void);
const char *get_direct_play_session_name(void);
const char *get_direct_play_player_name(void);
void set_direct_play_group_id(std::uint32_t id);
std::uint32_t get_direct_play_group_id(void);
void set_direct_play_player_id(std::uint32_t id);
std::uint32_t get_direct_play_player_id(void);
void set_direct_play_service_provider(int service_provider);

// ---- messages ----
int send_direct_play_message(std::uint32_t to, const void *data, int size);
// Bytes received (the sender in *sender when asked); with a null buffer the size of
// the next message. A message larger than the buffer is dropped.
int receive_direct_play_message(void *buffer, int size, std::uint32_t *sender = nullptr);
const char *get_direct_play_error_string(int result);
// Messages the transport dropped (malformed, forged, oversized).
std::uint64_t get_direct_play_dropped_message_count(void);

// ---- several copies in one process (tests, tools) ----
// Each context is a whole transport state; the functions above act on the selected one.
struct direct_play_context;
direct_play_context *create_direct_play_context(void);
void destroy_direct_play_context(direct_play_context *context);
// null selects the program's own.
void select_direct_play_context(direct_play_context *context);
