#pragma once
// The session transport as the engine sees it: a host that keeps a session with its
// players and one group and relays their messages, members that join it, guaranteed
// and plain sends, and a search for sessions at an address. No ENet type appears here.
//
// Each endpoint has a service thread of its own that moves datagrams and answers the
// session's own traffic; it never runs game code. Received player messages wait in
// the endpoint's queue until net_receive takes them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/net_wire.h"

struct net_endpoint;
struct net_session_finder;

// false when the network cannot be used at all.
bool net_initialise(void);

// Opens a session on bind_host (empty: every interface) and port (0: any free port).
net_endpoint *net_host_session(const char *bind_host, std::uint16_t port, const net_session_description &description, int *result);

// Joins the session with that instance at host:port, waiting at most timeout_ms.
net_endpoint *net_join_session(const char *host, std::uint16_t port, std::uint32_t application,
	std::uint64_t instance, std::uint32_t timeout_ms, net_session_description *joined, int *result);

// Leaves or ends the session and releases everything of the endpoint.
void net_close_endpoint(net_endpoint *endpoint);

bool net_endpoint_is_host(const net_endpoint *endpoint);
std::uint16_t net_get_endpoint_port(const net_endpoint *endpoint);
// false once a member has lost its host.
bool net_endpoint_is_connected(net_endpoint *endpoint);

// How long a member waits for its host's answer to an operation.
void net_set_request_timeout(std::uint32_t milliseconds);

int net_create_player(net_endpoint *endpoint, const std::string &name, std::uint32_t flags, std::uint32_t *id);
int net_destroy_player(net_endpoint *endpoint, std::uint32_t id);
int net_create_group(net_endpoint *endpoint, const std::string &name, std::uint32_t *id);
int net_destroy_group(net_endpoint *endpoint, std::uint32_t id);
int net_add_player_to_group(net_endpoint *endpoint, std::uint32_t group, std::uint32_t player);
int net_remove_player_from_group(net_endpoint *endpoint, std::uint32_t group, std::uint32_t player);
int net_enumerate_groups(net_endpoint *endpoint, std::vector<net_group_entry> *groups);
int net_get_session(net_endpoint *endpoint, net_session_description *description);
int net_set_session(net_endpoint *endpoint, const std::string &name, std::int32_t user_value);

// From a local player to 0 (every player), the group or one player. Never echoed to
// the sender.
int net_send(net_endpoint *endpoint, std::uint32_t from, std::uint32_t to, const void *data, std::size_t size, bool guaranteed);

// The next waiting message: its size with a null buffer; otherwise bytes copied, 0 when
// nothing is waiting. A message larger than size is dropped (and counted) and the next
// one is taken.
int net_receive(net_endpoint *endpoint, void *buffer, std::size_t size, std::uint32_t *from, std::uint32_t *to);

// Messages dropped by this endpoint: malformed, forged, oversized or over the queue's limit.
std::uint64_t net_get_dropped_count(net_endpoint *endpoint);

// ---- session search ----

struct net_found_session
{
	net_session_description session;
	std::string host;
	std::uint16_t port;
};

net_session_finder *net_create_session_finder(void);
void net_destroy_session_finder(net_session_finder *finder);

// Asks host:port (empty host: the local network by broadcast) for its sessions and
// takes answers for at most wait_ms (less once a named host has answered). Lists
// every session that answered within the last keep_ms, this time or before.
int net_find_sessions(net_session_finder *finder, const char *host, std::uint16_t port, std::uint32_t application,
	std::uint32_t wait_ms, std::uint32_t keep_ms, std::vector<net_found_session> *found);
