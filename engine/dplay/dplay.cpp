// The multiplayer transport over the platform's session transport.

#include "engine/dplay/dplay.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/platform/net.h"
#include "engine/system/shell.h"
#include "engine/system/timing.h"

// Runs multiplayer sessions, players, groups and messages over the platform's net calls, behind an
// interface with DirectPlay's names and result codes. Everything works on the context that dp
// points at, apart from a few process-wide settings. The usual order is to initialise, open a
// connection, then either create a session or search, choose and join one, and after that create a
// player and use groups and messages. Calls made too early mostly return 0 and do nothing. Lists,
// the chosen session and the joined group are held as copies inside the context.
const direct_play_error_name direct_play_error_names[] =
{
	{DPERR_ALREADYINITIALIZED, "DPERR_ALREADYINITIALIZED"},
	{DPERR_ACCESSDENIED, "DPERR_ACCESSDENIED"},
	{DPERR_ACTIVEPLAYERS, "DPERR_ACTIVEPLAYERS"},
	{DPERR_BUFFERTOOSMALL, "DPERR_BUFFERTOOSMALL"},
	{DPERR_CANTADDPLAYER, "DPERR_CANTADDPLAYER"},
	{DPERR_CANTCREATEGROUP, "DPERR_CANTCREATEGROUP"},
	{DPERR_CANTCREATEPLAYER, "DPERR_CANTCREATEPLAYER"},
	{DPERR_CANTCREATESESSION, "DPERR_CANTCREATESESSION"},
	{DPERR_CAPSNOTAVAILABLEYET, "DPERR_CAPSNOTAVAILABLEYET"},
	{DPERR_EXCEPTION, "DPERR_EXCEPTION"},
	{DPERR_GENERIC, "DPERR_GENERIC"},
	{DPERR_INVALIDFLAGS, "DPERR_INVALIDFLAGS"},
	{DPERR_INVALIDOBJECT, "DPERR_INVALIDOBJECT"},
	{DPERR_INVALIDPARAM, "DPERR_INVALIDPARAM"},
	{DPERR_INVALIDPARAMS, "DPERR_INVALIDPARAMS"},
	{DPERR_INVALIDPLAYER, "DPERR_INVALIDPLAYER"},
	{DPERR_INVALIDGROUP, "DPERR_INVALIDGROUP"},
	{DPERR_NOCAPS, "DPERR_NOCAPS"},
	{DPERR_NOCONNECTION, "DPERR_NOCONNECTION"},
	{DPERR_NOMEMORY, "DPERR_NOMEMORY"},
	{DPERR_OUTOFMEMORY, "DPERR_OUTOFMEMORY"},
	{DPERR_NOMESSAGES, "DPERR_NOMESSAGES"},
	{DPERR_NONAMESERVERFOUND, "DPERR_NONAMESERVERFOUND"},
	{DPERR_NOPLAYERS, "DPERR_NOPLAYERS"},
	{DPERR_NOSESSIONS, "DPERR_NOSESSIONS"},
	{DPERR_PENDING, "DPERR_PENDING"},
	{DPERR_SENDTOOBIG, "DPERR_SENDTOOBIG"},
	{DPERR_TIMEOUT, "DPERR_TIMEOUT"},
	{DPERR_UNAVAILABLE, "DPERR_UNAVAILABLE"},
	{DPERR_UNSUPPORTED, "DPERR_UNSUPPORTED"},
	{DPERR_BUSY, "DPERR_BUSY"},
	{DPERR_USERCANCEL, "DPERR_USERCANCEL"},
	{DPERR_NOINTERFACE, "DPERR_NOINTERFACE"},
	{DPERR_CANNOTCREATESERVER, "DPERR_CANNOTCREATESERVER"},
	{DPERR_PLAYERLOST, "DPERR_PLAYERLOST"},
	{DPERR_SESSIONLOST, "DPERR_SESSIONLOST"},
	{DPERR_UNINITIALIZED, "DPERR_UNINITIALIZED"},
	{DPERR_NONEWPLAYERS, "DPERR_NONEWPLAYERS"},
	{DPERR_INVALIDPASSWORD, "DPERR_INVALIDPASSWORD"},
	{DPERR_CONNECTING, "DPERR_CONNECTING"},
	{DPERR_CONNECTIONLOST, "DPERR_CONNECTIONLOST"},
	{DPERR_UNKNOWNMESSAGE, "DPERR_UNKNOWNMESSAGE"},
	{DPERR_CANCELFAILED, "DPERR_CANCELFAILED"},
	{DPERR_INVALIDPRIORITY, "DPERR_INVALIDPRIORITY"},
	{DPERR_NOTHANDLED, "DPERR_NOTHANDLED"},
	{DPERR_CANCELLED, "DPERR_CANCELLED"},
	{DPERR_ABORTED, "DPERR_ABORTED"},
	{DPERR_BUFFERTOOLARGE, "DPERR_BUFFERTOOLARGE"},
	{DPERR_CANTCREATEPROCESS, "DPERR_CANTCREATEPROCESS"},
	{DPERR_APPNOTSTARTED, "DPERR_APPNOTSTARTED"},
	{DPERR_INVALIDINTERFACE, "DPERR_INVALIDINTERFACE"},
	{DPERR_NOSERVICEPROVIDER, "DPERR_NOSERVICEPROVIDER"},
	{DPERR_UNKNOWNAPPLICATION, "DPERR_UNKNOWNAPPLICATION"},
	{DPERR_NOTLOBBIED, "DPERR_NOTLOBBIED"},
	{DPERR_SERVICEPROVIDERLOADED, "DPERR_SERVICEPROVIDERLOADED"},
	{DPERR_ALREADYREGISTERED, "DPERR_ALREADYREGISTERED"},
	{DPERR_NOTREGISTERED, "DPERR_NOTREGISTERED"},
	{DPERR_AUTHENTICATIONFAILED, "DPERR_AUTHENTICATIONFAILED"},
	{DPERR_CANTLOADSSPI, "DPERR_CANTLOADSSPI"},
	{DPERR_ENCRYPTIONFAILED, "DPERR_ENCRYPTIONFAILED"},
	{DPERR_SIGNFAILED, "DPERR_SIGNFAILED"},
	{DPERR_CANTLOADSECURITYPACKAGE, "DPERR_CANTLOADSECURITYPACKAGE"},
	{DPERR_ENCRYPTIONNOTSUPPORTED, "DPERR_ENCRYPTIONNOTSUPPORTED"},
	{DPERR_CANTLOADCAPI, "DPERR_CANTLOADCAPI"},
	{DPERR_NOTLOGGEDIN, "DPERR_NOTLOGGEDIN"},
	{DPERR_LOGONDENIED, "DPERR_LOGONDENIED"},
	{0, nullptr},
};

// Goes into the description of a hosted session and into every search, so both ends name the same
// application.
const std::uint32_t direct_play_application_id = 0x46584452u;

// Indexed by service provider number, with the count's own name as the last entry, so the order
// must follow the enumeration.
const char *direct_play_service_provider_names[NUM_DIRECT_PLAY_SERVICE_PROVIDERS + 1] =
{
	"DIRECT_PLAY_SERVICE_PROVIDER_NONE",
	"DIRECT_PLAY_SERVICE_PROVIDER_TCPIP",
	"NUM_DIRECT_PLAY_SERVICE_PROVIDERS",
};

// Read at each send: the guaranteed bit selects guaranteed delivery. Like the settings below it,
// this is shared by all contexts, not kept per context.
int direct_play_send_flags = 0;
std::string direct_play_host_address;
int direct_play_session_port = DIRECT_PLAY_DEFAULT_PORT;
int direct_play_search_wait = 100;
int direct_play_search_keep = 3000;
// Passed to the join call and also reported as the timeout in the caps.
int direct_play_join_timeout = 5000;

// All that one copy of the transport holds. The setters point state.chosen_session and
// state.joined_group at the two members of those names in this same struct, so a context copied by
// value would still point into the one it came from.
struct direct_play_context
{
	int initialised;
	// Can also be set from outside, so it does not prove that the transport is up;
	// ready_with_session tests the other fields too.
	int connection_ready;
	int object;               // the connection's transport is up
	net_session_finder *finder;
	net_endpoint *endpoint;   // the open session
	direct_play_state_record state;
	direct_play_connection_node *connection_list;
	direct_play_modem_name_node *modem_name_list;
	direct_play_session_node *session_list;
	direct_play_group_node *group_list;
	int group_count;
	direct_play_caps caps;
	// Owned here: allocated by the first successful update and freed at shut-down.
	direct_play_session_description *session_description;
	direct_play_session_description chosen_session;
	direct_play_group_node joined_group;
};

namespace {

direct_play_context program_context;
// Never null: selecting a null context falls back to program_context.
direct_play_context *dp = &program_context;

// Used for sends; most other calls reduce a net result to 1 or 0. A net code with no case of its
// own becomes DPERR_GENERIC, so a new one needs a row here to be told apart.
int convert_net_result(int result)
{
	switch (result)
	{
		case NET_OK: return DP_OK;
		case NET_ERROR_INVALID_PARAMS: return DPERR_INVALIDPARAMS;
		case NET_ERROR_INVALID_PLAYER: return DPERR_INVALIDPLAYER;
		case NET_ERROR_INVALID_GROUP: return DPERR_INVALIDGROUP;
		case NET_ERROR_ACCESS_DENIED: return DPERR_ACCESSDENIED;
		case NET_ERROR_CANT_CREATE_PLAYER: return DPERR_CANTCREATEPLAYER;
		case NET_ERROR_CANT_CREATE_GROUP: return DPERR_CANTCREATEGROUP;
		case NET_ERROR_CANT_ADD_PLAYER: return DPERR_CANTADDPLAYER;
		case NET_ERROR_NO_CONNECTION: return DPERR_NOCONNECTION;
		case NET_ERROR_CONNECTION_LOST: return DPERR_CONNECTIONLOST;
		case NET_ERROR_SESSION_FULL: return DPERR_NONEWPLAYERS;
		case NET_ERROR_NO_SESSIONS: return DPERR_NOSESSIONS;
		case NET_ERROR_TIMEOUT: return DPERR_TIMEOUT;
		case NET_ERROR_SEND_TOO_BIG: return DPERR_SENDTOOBIG;
		case NET_ERROR_UNSUPPORTED: return DPERR_UNSUPPORTED;
		case NET_ERROR_BUSY: return DPERR_BUSY;
		default: return DPERR_GENERIC;
	}
}

// Takes the head by reference and leaves it null, so freeing an already empty list does nothing.
template <typename Node>
void free_node_list(Node *&list)
{
	while (list)
	{
		// Read before the delete, since the node is gone afterwards.
		Node *next = list->next;
		delete list;
		list = next;
	}
}

void free_connection_list(void)
{
	free_node_list(dp->connection_list);
}

void free_session_list(void)
{
	free_node_list(dp->session_list);
}

void free_group_list(void)
{
	free_node_list(dp->group_list);
}

// The generator is seeded once per process, and a zero is drawn again, so an instance is always
// nonzero.
std::uint64_t new_session_instance(void)
{
	static std::mt19937_64 generator{std::random_device{}()};
	std::uint64_t instance;
	do
		instance = generator();
	while (instance == 0);
	return instance;
}

// Closes the session before the finder goes. It leaves connection_ready alone, and callers may run
// it when nothing is open, as initialise_direct_play_connection does on first use.
void release_object(void)
{
	if (dp->endpoint)
		net_close_endpoint(dp->endpoint);
	dp->endpoint = nullptr;
	net_destroy_session_finder(dp->finder);
	dp->finder = nullptr;
	dp->object = 0;
}

// Gives release_object the signature that call_function_on_window_thread takes; the argument has
// no use and the result is always DP_OK.
int release_object_on_window_thread(int)
{
	release_object();
	return DP_OK;
}

// True only with a ready connection, a live transport and an open session; the session, group and
// player calls use it as their gate.
int ready_with_session(void)
{
	return dp->connection_ready && dp->object && dp->endpoint;
}

// Only a null name gets the default; an empty string is kept as it is.
std::string copy_name(const char *name)
{
	return name ? name : "No Name";
}

}  // namespace

// Accepts "server", "server:6000" and bracketed v6 forms with or without a port. Both outputs are
// set at once to the whole text and the default port, so every early return leaves usable values.
// The host string must not be the same object as the address, which is read again after the host
// is written.
void split_direct_play_address(const std::string &address, std::string *host, std::uint16_t *port)
{
	*host = address;
	*port = DIRECT_PLAY_DEFAULT_PORT;
	std::size_t port_colon = std::string::npos;
	if (!address.empty() && address[0] == '[')
	{
		// "[v6 address]" or "[v6 address]:port"
		const std::size_t close = address.find(']');
		// With no closing bracket the whole text stays as the host.
		if (close == std::string::npos)
			return;
		*host = address.substr(1, close - 1);
		if (close + 1 < address.size() && address[close + 1] == ':')
			port_colon = close + 1;
	}
	else
	{
		const std::size_t colon = address.find(':');
		// more than one colon is a bare v6 address, whose last group is no port
		if (colon != std::string::npos && address.find(':', colon + 1) == std::string::npos)
		{
			*host = address.substr(0, colon);
			port_colon = colon;
		}
	}
	if (port_colon == std::string::npos)
		return;
	const std::string digits = address.substr(port_colon + 1);
	// Five digits at most keeps the value within a long. A port that is not plain digits leaves
	// the default, though the host has already been cut at the colon.
	if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
		return;
	const long value = std::strtol(digits.c_str(), nullptr, 10);
	// Zero and values past 65535 are ignored, so "server:70000" gives host "server" with the
	// default port.
	if (value > 0 && value < 65536)
		*port = static_cast<std::uint16_t>(value);
}

// ---- set-up and shut-down ----

int initialise_direct_play(void)
{
	// Returns 0 when already initialised, which is not a failure; only the call that does the work
	// returns 1.
	if (dp->initialised)
		return 0;
	// Wipes the selected context, so names or addresses set before this call are lost.
	direct_play_context *context = dp;
	*context = {};
	dp->state.group_name = "Unnamed Group";
	dp->state.session_name = "Unnamed Session";
	dp->state.player_name = "Unnamed Player";
	// The function works on whichever context is selected when it runs, so other contexts have to
	// be destroyed by their owner.
	register_exit_function(deinitialise_direct_play);
	dp->initialised = 1;
	connect_direct_play_lobby();
	// Its result is not checked: if the net layer fails to start, this still returns 1 and the
	// connection list is empty.
	enumerate_direct_play_connections();
	set_fpu_rounding_chop();
	return 1;
}

void connect_direct_play_lobby(void)
{
	// no lobby starts the program on this platform: it is never lobbied
}

void register_direct_play_lobby_application(const char *, const char *)
{
	// there is no lobby to register with; nothing can fail
}

void deinitialise_direct_play(void)
{
	free_connection_list();
	if (dp->connection_ready)
	{
		// The order matters: the player leaves the group and is destroyed, then the group, then
		// the session. Each step needs the endpoint that the later ones close.
		remove_direct_play_player_from_group();
		destroy_direct_play_player();
		destroy_direct_play_group();
		close_direct_play_session();
		release_object();
	}
	// Covers a transport that is up while connection_ready has been cleared; after the block above
	// it finds nothing left to close.
	release_object();
	free_session_list();
	free_group_list();
	delete dp->session_description;
	dp->session_description = nullptr;
	dp->initialised = 0;
}

direct_play_state_record *get_direct_play_state(void)
{
	return &dp->state;
}

int get_direct_play_connection_ready(void)
{
	return dp->connection_ready;
}

// Changes the flag only; it neither opens nor closes a transport.
void set_direct_play_connection_ready(int ready)
{
	dp->connection_ready = ready;
}

// ---- connections ----

int enumerate_direct_play_connections(void)
{
	// Freed first, so repeated calls do not pile up entries and a failed start leaves the list
	// empty.
	free_connection_list();
	if (!net_initialise())
		return 0;
	dp->connection_list = new direct_play_connection_node{DIRECT_PLAY_SERVICE_PROVIDER_TCPIP, "", "TCP/IP", nullptr};
	return 1;
}

direct_play_connection_node *get_direct_play_connection_list(void)
{
	return dp->connection_list;
}

direct_play_modem_name_node *get_direct_play_modem_name_list(void)
{
	return dp->modem_name_list;
}

int initialise_direct_play_connection(direct_play_connection_node *connection)
{
	// A null connection or any provider other than TCP/IP is refused before the current transport
	// is touched.
	if (!connection || connection->service_provider != DIRECT_PLAY_SERVICE_PROVIDER_TCPIP)
		return 0;
	// Any session still open on the earlier transport is closed here, without first removing the
	// player or group.
	release_object();
	dp->finder = net_create_session_finder();
	dp->object = 1;
	dp->state.service_provider = connection->service_provider;
	dp->state.connection_name = connection->name;
	// Replaces the stored address with the connection's own, so set_direct_play_tcpip_address has
	// to come after this call.
	dp->state.connection_data = connection->connection_data;
	dp->state.session_open = 0;
	// Clears just these two bits and keeps the other flags.
	dp->state.flags &= ~(DIRECT_PLAY_FLAG_COMMS_ON | DIRECT_PLAY_FLAG_FRONT_END);
	dp->connection_ready = 1;
	return dp->finder ? 1 : 0;
}

// Closes the open session along with the transport and forgets provider, address and connection
// name; the session, group and player names stay.
int release_direct_play_connection(void)
{
	release_object();
	dp->state.service_provider = DIRECT_PLAY_SERVICE_PROVIDER_NONE;
	dp->state.connection_data.clear();
	dp->state.connection_name.clear();
	dp->connection_ready = 0;
	return 1;
}

// Drops the transport on the window thread but leaves connection_ready set; later calls are then
// stopped by the test on object.
int release_direct_play(void)
{
	return call_function_on_window_thread(release_object_on_window_thread, 0);
}

// Ignored until a connection has been initialised. A null host clears the address. The next
// session search uses it, while a join goes to the chosen session's own host.
void set_direct_play_tcpip_address(const char *host)
{
	if (!dp->object)
		return;
	dp->state.connection_data = host ? host : "";
}

void set_direct_play_serial_address(int, int, int, int, int)
{
	// serial links are not offered on this platform
}

int dial_direct_play_modem(const char *, const char *)
{
	// modems are not offered on this platform
	free_session_list();
	return 0;
}

int answer_direct_play_modem(const char *, int)
{
	return 0;
}

int reopen_direct_play_modem_session(void)
{
	return DPERR_UNSUPPORTED;
}

int get_direct_play_hundred_baud(void)
{
	return 0;
}

// ---- sessions ----

int enumerate_direct_play_sessions(void)
{
	// Emptied before the checks, so an early return leaves no stale sessions. Node pointers taken
	// from the earlier list are dead after this; the chosen session survives because it is a copy.
	free_session_list();
	if (!dp->connection_ready || !dp->object)
		return 0;
	std::string host;
	std::uint16_t port;
	split_direct_play_address(dp->state.connection_data, &host, &port);
	std::vector<net_found_session> found;
	net_find_sessions(dp->finder, host.c_str(), port, direct_play_application_id,
		static_cast<std::uint32_t>(direct_play_search_wait), static_cast<std::uint32_t>(direct_play_search_keep), &found);
	for (const net_found_session &f : found)
	{
		// only sessions that can take another player are offered
		if (f.session.current_players >= f.session.max_players)
			continue;
		// Host and port come from where the session was found, not from its own description;
		// joining needs them later.
		direct_play_session_description session{f.session.flags, f.session.instance, f.session.application,
			f.session.max_players, f.session.current_players, f.session.user_value, f.session.name, f.host, f.port};
		std::uint32_t timeout = 0;
		add_direct_play_session(&session, &timeout, 0, nullptr);
	}
	std::uint32_t timeout = 0;
	// Ends the enumeration in callback style: a timed-out call with no session adds nothing.
	add_direct_play_session(nullptr, &timeout, DIRECT_PLAY_SESSION_TIMED_OUT, nullptr);
	sort_direct_play_sessions();
	int count = 0;
	// Counts what is in the list, so full sessions skipped above are not included.
	for (direct_play_session_node *node = dp->session_list; node; node = node->next)
		count++;
	return count;
}

int poll_direct_play_session_search(void)
{
	// only the modem search polls
	return DPERR_UNSUPPORTED;
}

// Puts a copy of the session at the head of the list, so entries stand in reverse order until
// sorted. Returns 1 to go on and 0 on the timeout call or a null session.
int add_direct_play_session(const direct_play_session_description *session, std::uint32_t *, std::uint32_t flags, void *)
{
	if ((flags & DIRECT_PLAY_SESSION_TIMED_OUT) || !session)
		return 0;
	dp->session_list = new direct_play_session_node{1, *session, dp->session_list};
	return 1;
}

// Orders by name without regard to case, from the end of the alphabet back: "b", "C", "a" become
// "C", "b", "a". Equal names keep their order because the sort is stable.
void sort_direct_play_sessions(void)
{
	std::vector<direct_play_session_node *> nodes;
	for (direct_play_session_node *node = dp->session_list; node; node = node->next)
		nodes.push_back(node);
	auto upper = [](const std::string &text) {
		std::string s = text;
		// The cast to unsigned char matters, since toupper is undefined for negative values other
		// than EOF, and plain char may be signed.
		for (char &c : s)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		return s;
	};
	std::stable_sort(nodes.begin(), nodes.end(), [&](direct_play_session_node *a, direct_play_session_node *b) {
		return upper(a->session.name) > upper(b->session.name);
	});
	dp->session_list = nullptr;
	// Walks the sorted nodes backwards and puts each at the head, so the first in sorted order
	// ends up first in the list.
	for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
	{
		(*it)->next = dp->session_list;
		dp->session_list = *it;
	}
}

direct_play_session_node *get_direct_play_session_list(void)
{
	return dp->session_list;
}

// Replaces any search results with a single entry for the open session, or with an empty list and
// a result of 0 when none is open.
int get_direct_play_current_session(void)
{
	free_session_list();
	if (update_direct_play_session_description())
		dp->session_list = new direct_play_session_node{0, *dp->session_description, nullptr};
	sort_direct_play_sessions();
	return dp->session_list ? 1 : 0;
}

// Copies the description, so the caller's may be freed afterwards, as a new search does to its
// nodes. Null clears only the pointer in the state; the stored copy keeps its old values.
void set_direct_play_chosen_session(const direct_play_session_description *session)
{
	if (!session)
	{
		dp->state.chosen_session = nullptr;
		return;
	}
	dp->chosen_session = *session;
	dp->state.chosen_session = &dp->chosen_session;
}

// Also returns 0 while a session is open, so that one must be closed first. No player is created
// here; that is a separate call.
int create_direct_play_session(int user_value)
{
	// without a connection there is nothing to open a session on
	if (!dp->connection_ready || !dp->object || dp->endpoint)
		return 0;
	direct_play_session_description session{};
	session.flags = DIRECT_PLAY_SESSION_KEEP_ALIVE;
	session.instance = new_session_instance();
	session.application = direct_play_application_id;
	session.max_players = DIRECT_PLAY_DEFAULT_MAX_PLAYERS;
	session.name = dp->state.session_name;
	session.user_value = user_value;
	// Stored before hosting is tried, so the choice stays set even if hosting fails.
	set_direct_play_chosen_session(&session);

	net_session_description description{session.instance, session.application, session.flags,
		session.max_players, 0, session.user_value, session.name};
	int result;
	dp->endpoint = net_host_session(direct_play_host_address.c_str(),
		static_cast<std::uint16_t>(direct_play_session_port), description, &result);
	if (!dp->endpoint)
		return 0;
	// Written to the stored copy, as the local one was already copied. The port is read back from
	// the endpoint instead of assumed from the setting.
	dp->chosen_session.host = direct_play_host_address;
	dp->chosen_session.port = net_get_endpoint_port(dp->endpoint);
	return 1;
}

void set_direct_play_session_user_value(int value)
{
	if (!ready_with_session())
		return;
	// The refresh fetches the values from before this change, so the new name and value are
	// written over them before being sent on.
	if (update_direct_play_session_description())
	{
		dp->session_description->name = dp->state.session_name;
		dp->session_description->user_value = value;
	}
	// The name goes out with the value, so this is also how a changed session name reaches an open
	// session.
	net_set_session(dp->endpoint, dp->state.session_name, value);
}

// Needs a session chosen beforehand and none open. It creates no player.
int join_direct_play_session(void)
{
	if (!dp->connection_ready || !dp->object || !dp->state.chosen_session || dp->endpoint)
		return 0;
	const direct_play_session_description &chosen = *dp->state.chosen_session;
	net_session_description joined;
	int result;
	dp->endpoint = net_join_session(chosen.host.c_str(), chosen.port, chosen.application, chosen.instance,
		static_cast<std::uint32_t>(direct_play_join_timeout), &joined, &result);
	if (!dp->endpoint)
		return 0;
	dp->state.session_name = chosen.name;
	return 1;
}

// Nothing to close counts as success. The transport and finder stay up, so another session can be
// opened without initialising the connection again.
int close_direct_play_session(void)
{
	if (!dp->object || !dp->endpoint)
		return 1;
	net_close_endpoint(dp->endpoint);
	dp->endpoint = nullptr;
	return 1;
}

// On failure the earlier description is left as it was. The record is allocated once and
// overwritten, so a pointer from the getter lasts until shut-down.
int update_direct_play_session_description(void)
{
	if (!ready_with_session())
		return 0;
	net_session_description description;
	if (net_get_session(dp->endpoint, &description) != NET_OK)
		return 0;
	if (!dp->session_description)
		dp->session_description = new direct_play_session_description{};
	*dp->session_description = {description.flags, description.instance, description.application,
		description.max_players, description.current_players, description.user_value, description.name,
		dp->chosen_session.host, dp->chosen_session.port};
	return 1;
}

// Null before the first successful update, and afterwards a snapshot that is only as fresh as the
// latest one.
direct_play_session_description *get_direct_play_session_description(void)
{
	return dp->session_description;
}

int get_direct_play_session_player_count(void)
{
	if (!update_direct_play_session_description())
		return 0;
	return dp->session_description->current_players;
}

// Unlike get_direct_play_session_player_count, reads into a local description and leaves the
// stored one untouched.
int read_direct_play_session_player_count(void)
{
	if (!ready_with_session())
		return 0;
	net_session_description description;
	if (net_get_session(dp->endpoint, &description) != NET_OK)
		return 0;
	return description.current_players;
}

int get_direct_play_session_max_players(void)
{
	// The chosen session's limit counts only while a session is open and the limit is positive;
	// otherwise the default applies.
	if (dp->endpoint && dp->state.chosen_session && dp->state.chosen_session->max_players > 0)
		return dp->state.chosen_session->max_players;
	return DIRECT_PLAY_DEFAULT_MAX_PLAYERS;
}

int get_direct_play_session_port(void)
{
	if (!dp->endpoint)
		return 0;
	// A host reports the port of its own endpoint, a joined player the port of the host it chose.
	return net_endpoint_is_host(dp->endpoint) ? net_get_endpoint_port(dp->endpoint) : dp->chosen_session.port;
}

int update_direct_play_caps(void)
{
	// Without a transport the caps keep their earlier contents and the result is 0.
	if (!dp->object)
		return 0;
	dp->caps = {};
	dp->caps.size = 40;
	dp->caps.max_buffer_size = NET_MAX_PAYLOAD_SIZE;
	dp->caps.max_players = get_direct_play_session_max_players();
	dp->caps.max_local_players = 1;
	dp->caps.header_length = NET_DATA_HEADER_SIZE;
	dp->caps.timeout = direct_play_join_timeout;
	return 1;
}

direct_play_caps *get_direct_play_caps(void)
{
	return &dp->caps;
}

// ---- groups and players ----

int enumerate_direct_play_groups(void)
{
	if (!ready_with_session())
		return 0;
	// With no chosen session the last count is returned without asking the net layer.
	if (!dp->state.chosen_session)
		return dp->group_count;
	std::vector<net_group_entry> groups;
	if (net_enumerate_groups(dp->endpoint, &groups) != NET_OK)
		return 0;
	// Replaced only after the net call succeeds, so a failure returns 0 but keeps the old list.
	// Nodes are added at the head, which reverses the order received.
	free_group_list();
	dp->group_count = 0;
	for (const net_group_entry &group : groups)
	{
		dp->group_list = new direct_play_group_node{group.id, group.name, dp->group_list};
		dp->group_count++;
	}
	return dp->group_count;
}

direct_play_group_node *get_direct_play_group_list(void)
{
	return dp->group_list;
}

void set_direct_play_joined_group(const direct_play_group_node *group)
{
	if (!group)
	{
		dp->state.joined_group = nullptr;
		return;
	}
	// A copy with no next link, so it outlives the group list it may have come from.
	dp->joined_group = {group->id, group->name, nullptr};
	dp->state.joined_group = &dp->joined_group;
}

// Records the new group as the joined one and takes its id, but does not itself add the player;
// join_direct_play_group does that.
int create_direct_play_group(void)
{
	if (!ready_with_session())
		return 0;
	std::uint32_t id;
	if (net_create_group(dp->endpoint, dp->state.group_name, &id) != NET_OK)
		return 0;
	dp->state.group_id = id;
	direct_play_group_node group{id, dp->state.group_name, nullptr};
	set_direct_play_joined_group(&group);
	return 1;
}

// The player must exist first, because its stored id is sent. The group id changes even if the net
// call fails; the group name changes only on success.
int join_direct_play_group(void)
{
	if (!ready_with_session() || !dp->state.joined_group)
		return 0;
	dp->state.group_id = dp->state.joined_group->id;
	if (net_add_player_to_group(dp->endpoint, dp->state.group_id, dp->state.player_id) != NET_OK)
		return 0;
	dp->state.group_name = dp->state.joined_group->name;
	return 1;
}

int remove_direct_play_player_from_group(void)
{
	// A joined group whose id is 0 counts as no group.
	if (!ready_with_session() || !dp->state.joined_group || !dp->state.joined_group->id)
		return 0;
	return net_remove_player_from_group(dp->endpoint, dp->state.joined_group->id, dp->state.player_id) == NET_OK;
}

int destroy_direct_play_group(void)
{
	// With no session there is no group to destroy, and that is reported as success.
	if (!dp->object || !dp->endpoint)
		return 1;
	if (!dp->connection_ready)
		return 0;
	// Destroys the group in state.group_id, which set_direct_play_group_id can make different from
	// the joined group.
	return net_destroy_group(dp->endpoint, dp->state.group_id) == NET_OK;
}

// The id it stores is the one later used as the sender of messages and for joining and leaving
// groups; on failure the earlier id stays.
static int create_player(std::uint32_t flags)
{
	if (!ready_with_session())
		return 0;
	std::uint32_t id;
	if (net_create_player(dp->endpoint, dp->state.player_name, flags, &id) != NET_OK)
		return 0;
	dp->state.player_id = id;
	return 1;
}

int create_direct_play_player(void)
{
	return create_player(0);
}

int create_direct_play_server_player(void)
{
	return create_player(DIRECT_PLAY_PLAYER_SERVER);
}

int destroy_direct_play_player(void)
{
	if (!ready_with_session())
		return 0;
	return net_destroy_player(dp->endpoint, dp->state.player_id) == NET_OK;
}

void set_direct_play_group_name(const char *name)
{
	dp->state.group_name = copy_name(name);
}

// Changes only the stored name; an open session learns of it through
// set_direct_play_session_user_value.
void set_direct_play_session_name(const char *name)
{
	dp->state.session_name = copy_name(name);
}

void set_direct_play_player_name(const char *name)
{
	dp->state.player_name = copy_name(name);
}

// The pointer belongs to the stored string, so it is good only until that name is next changed,
// which joining a group also does.
const char *get_direct_play_group_name(void)
{
	return dp->state.group_name.c_str();
}

const char *get_direct_play_session_name(void)
{
	return dp->state.session_name.c_str();
}

const char *get_direct_play_player_name(void)
{
	return dp->state.player_name.c_str();
}

void set_direct_play_group_id(std::uint32_t id)
{
	dp->state.group_id = id;
}

std::uint32_t get_direct_play_group_id(void)
{
	return dp->state.group_id;
}

void set_direct_play_player_id(std::uint32_t id)
{
	dp->state.player_id = id;
}

std::uint32_t get_direct_play_player_id(void)
{
	return dp->state.player_id;
}

void set_direct_play_service_provider(int service_provider)
{
	dp->state.service_provider = service_provider;
}

// ---- messages ----

int send_direct_play_message(std::uint32_t to, const void *data, int size)
{
	if (!dp->connection_ready)
		return 0;
	if (!dp->object || !dp->endpoint)
		return DPERR_NOCONNECTION;
	// A negative size must stop here: the cast below would turn -1 into the largest size_t.
	if (size < 0)
		return DPERR_INVALIDPARAMS;
	bool guaranteed = (direct_play_send_flags & DIRECT_PLAY_SEND_GUARANTEED) != 0;
	return convert_net_result(net_send(dp->endpoint, dp->state.player_id, to, data, static_cast<std::size_t>(size), guaranteed));
}

// Hands back the net layer's result unchanged. The early return gives 0 and leaves the sender as
// it was; otherwise the sender is nonzero only if something was received and came from a nonzero
// id.
int receive_direct_play_message(void *buffer, int size, std::uint32_t *sender)
{
	if (!ready_with_session() || size < 0)
		return 0;
	std::uint32_t from = 0, to = 0;
	int n = net_receive(dp->endpoint, buffer, static_cast<std::size_t>(size), &from, &to);
	if (sender)
		*sender = n > 0 ? from : 0;
	return n;
}

// Scans up to the row with a null name, so that row must stay last. If two codes share a value,
// the earlier row's name is returned.
const char *get_direct_play_error_string(int result)
{
	for (const direct_play_error_name *row = direct_play_error_names; row->name; row++)
	{
		if (row->result == result)
			return row->name;
	}
	return "NO_DPLAY_ERROR_MESSAGE_FOUND";
}

std::uint64_t get_direct_play_dropped_message_count(void)
{
	return dp->endpoint ? net_get_dropped_count(dp->endpoint) : 0;
}

// ---- several copies in one process ----

direct_play_context *create_direct_play_context(void)
{
	return new direct_play_context{};
}

void destroy_direct_play_context(direct_play_context *context)
{
	// program_context has static storage and must not be deleted, so it is ignored, as is null.
	if (!context || context == &program_context)
		return;
	direct_play_context *selected = dp;
	// Shut-down works on the selected context, so this one is selected for its duration.
	dp = context;
	deinitialise_direct_play();
	// If the destroyed context was the selected one, program_context takes over, so dp does not
	// point at freed memory.
	dp = selected == context ? &program_context : selected;
	delete context;
}

// Applies to every later call in the process until the next selection.
void select_direct_play_context(direct_play_context *context)
{
	dp = context ? context : &program_context;
}
