// The session transport on ENet over UDP: channel 0 carries the session's own traffic
// and guaranteed sends, channel 1 plain sends (unsequenced: a late datagram is still
// delivered, as a lossy link would deliver it).

#include "engine/platform/net.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/platform/net_session.h"
#include "engine/platform/testing/seams.h"

namespace {

// The channels come first so that NUM_CHANNELS counts them (2), the number both sides give ENet; a
// new channel belongs before it.
enum
{
	CHANNEL_RELIABLE,
	CHANNEL_PLAIN,
	NUM_CHANNELS,
	// what one member may leave waiting in our queue before its messages are dropped
	MAX_QUEUED_BYTES = 64 << 20,
	// Longest sleep of the service thread on a quiet socket, and so how late it may notice stop or
	// do ENet's resends.
	SERVICE_WAIT_MS = 5,
};

// A member's state moves one way: from CONNECTING to JOINED or REFUSED by the host's answer, and
// to LOST on a disconnect from any state but REFUSED.
enum member_state
{
	MEMBER_CONNECTING,
	MEMBER_JOINED,
	MEMBER_REFUSED,
	MEMBER_LOST,
};

struct queued_message
{
	std::uint32_t from, to;
	std::vector<std::uint8_t> bytes;
};

// Atomic because no endpoint lock covers these two process-wide values, which any thread may set
// while others send or wait.
std::atomic<std::uint32_t> request_timeout_ms{3000};
std::atomic<net_loss_filter> loss_filter{nullptr};

std::uint32_t milliseconds_since(std::chrono::steady_clock::time_point start)
{
	auto elapsed = std::chrono::steady_clock::now() - start;
	return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

// One side of a session, shared by the service thread and the public calls. ENet does no locking
// of its own, so lock guards its host as well as the table, member fields and queue. hosting is
// set before the thread starts and does not change after.
struct net_endpoint
{
	std::mutex lock;
	// Notified after each service pass, not for a particular event, so a waiter must test its own
	// condition.
	std::condition_variable changed;
	ENetHost *host = nullptr;
	bool hosting = false;
	std::thread service;
	std::atomic<bool> stop{false};

	// host
	net_session_table table;

	// member
	ENetPeer *server = nullptr;
	int state = MEMBER_CONNECTING;
	int refuse_reason = 0;
	std::uint32_t application = 0;
	std::uint64_t instance = 0;
	net_session_description session;
	std::uint32_t next_sequence = 0;
	// Raw replies by request number, kept until the waiting call takes its own and parses it.
	std::map<std::uint32_t, std::vector<std::uint8_t>> replies;

	std::deque<queued_message> incoming;
	// Sum of the payload sizes in incoming; a push or pop that forgets it would make the queue
	// limit drift.
	std::size_t incoming_bytes = 0;
	std::uint64_t dropped = 0;
};

namespace {

// ENet's intercept callback is given no endpoint, so the service thread leaves its own here.
// Thread-local, because each endpoint has a separate thread.
thread_local net_endpoint *serviced_endpoint;

// Needs the lock. The limit is 67108864 bytes: with 67108800 waiting, 64 more fit exactly and 65
// do not. What is already queued stays, so it is the newest message that is lost and counted.
void queue_message(net_endpoint *e, std::uint32_t from, std::uint32_t to, const std::uint8_t *data, std::size_t size)
{
	if (e->incoming_bytes + size > MAX_QUEUED_BYTES)
	{
		e->dropped++;
		return;
	}
	e->incoming.push_back({from, to, std::vector<std::uint8_t>(data, data + size)});
	e->incoming_bytes += size;
}

// ENet copies the bytes, so the vector may go at once. A successful enet_peer_send takes over the
// packet; after a failure it is still ours to destroy.
void send_bytes(ENetPeer *peer, const std::vector<std::uint8_t> &bytes, bool reliable)
{
	ENetPacket *packet = enet_packet_create(bytes.data(), bytes.size(),
		reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
	if (packet && enet_peer_send(peer, reliable ? CHANNEL_RELIABLE : CHANNEL_PLAIN, packet) != 0)
		enet_packet_destroy(packet);
}

// Hands the host's answers to their members or to its own queue.
void deliver(net_endpoint *e, std::vector<net_delivery> &out)
{
	for (net_delivery &d : out)
	{
		// Routing writes the host's own copy in wire form like a member's, so it is parsed again
		// here and its payload queued.
		if (d.owner == NET_OWNER_HOST)
		{
			net_message m;
			if (net_read_message(d.bytes.data(), d.bytes.size(), &m) && m.kind == NET_MESSAGE_DATA)
				queue_message(e, m.from, m.to, m.payload, m.payload_size);
			continue;
		}
		if (d.owner < 0 || static_cast<std::size_t>(d.owner) >= e->host->peerCount)
			continue;
		ENetPeer *peer = &e->host->peers[d.owner];
		if (peer->state != ENET_PEER_STATE_CONNECTED)
			continue;
		send_bytes(peer, d.bytes, d.reliable);
		// The later form of disconnect lets the queued refusal go out first, so that the member
		// can learn the reason.
		if (!d.bytes.empty() && d.bytes[0] == NET_MESSAGE_REFUSE)
			enet_peer_disconnect_later(peer, 0);
	}
	out.clear();
}

// Session searches reach the host's own socket; ENet leaves datagrams that are not
// its own to us.
int ENET_CALLBACK intercept_enumeration_query(ENetHost *host, ENetEvent *)
{
	net_endpoint *e = serviced_endpoint;
	std::uint32_t application;
	// Returning 0 leaves the datagram to ENet, which must get everything that is not a session
	// query. Returning 1 marks it as consumed.
	if (!e || !e->hosting || !net_read_enumeration_query(host->receivedData, host->receivedDataLength, &application))
		return 0;
	if (application == e->table.description.application)
	{
		std::vector<std::uint8_t> answer;
		net_write_enumeration_answer(answer, e->table.description);
		ENetBuffer buffer;
		buffer.data = answer.data();
		buffer.dataLength = answer.size();
		// Answering from the game socket makes the sender address seen by the searcher the very
		// address to join.
		enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
	}
	return 1;
}

void handle_host_event(net_endpoint *e, ENetEvent &event)
{
	// The peer's place in ENet's array is its owner number and also indexes table.admitted: the
	// third peer is owner 2.
	int owner = static_cast<int>(event.peer - e->host->peers);
	switch (event.type)
	{
		case ENET_EVENT_TYPE_RECEIVE:
		{
			std::vector<net_delivery> out;
			bool reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
			// The table keeps a running count, so only the growth during this call is added to the
			// endpoint's.
			std::uint64_t dropped_before = e->table.dropped_messages;
			net_session_handle_member_message(e->table, owner, event.packet->data, event.packet->dataLength, reliable, out);
			e->dropped += e->table.dropped_messages - dropped_before;
			enet_packet_destroy(event.packet);
			deliver(e, out);
			break;
		}
		// ENet may give this slot to another member later, who must not inherit the players or the
		// admission of the old one.
		case ENET_EVENT_TYPE_DISCONNECT:
			net_session_remove_owner(e->table, owner);
			break;
		default:
			break;
	}
}

void handle_member_event(net_endpoint *e, ENetEvent &event)
{
	switch (event.type)
	{
		// An ENet connection alone joins nothing: the hello names the session wanted, and the
		// host's answer to it settles state.
		case ENET_EVENT_TYPE_CONNECT:
		{
			std::vector<std::uint8_t> hello;
			net_write_hello(hello, e->application, e->instance);
			send_bytes(event.peer, hello, true);
			break;
		}
		case ENET_EVENT_TYPE_RECEIVE:
		{
			// A message that does not suit the current state is counted as dropped. A reply must
			// also belong to one of the last 64 requests: with next_sequence 10, sequence 8 gives
			// 2 and passes, while 11 wraps to 4294967295 and fails.
			net_message m;
			if (!net_read_message(event.packet->data, event.packet->dataLength, &m))
				e->dropped++;
			else if (m.kind == NET_MESSAGE_WELCOME && e->state == MEMBER_CONNECTING)
			{
				e->session = m.session;
				e->state = MEMBER_JOINED;
			}
			else if (m.kind == NET_MESSAGE_REFUSE && e->state == MEMBER_CONNECTING)
			{
				e->refuse_reason = m.refuse_reason;
				e->state = MEMBER_REFUSED;
			}
			else if (m.kind == NET_MESSAGE_REPLY && e->state == MEMBER_JOINED &&
				e->next_sequence - m.sequence < 64)
				e->replies[m.sequence].assign(event.packet->data, event.packet->data + event.packet->dataLength);
			else if (m.kind == NET_MESSAGE_DATA && e->state == MEMBER_JOINED)
				queue_message(e, m.from, m.to, m.payload, m.payload_size);
			else
				e->dropped++;
			enet_packet_destroy(event.packet);
			break;
		}
		case ENET_EVENT_TYPE_DISCONNECT:
			// A refusing host disconnects right after its answer; keeping REFUSED lets
			// net_join_session report the reason and not a lost link.
			if (e->state != MEMBER_REFUSED)
				e->state = MEMBER_LOST;
			break;
		default:
			break;
	}
}

// Drains ENet with a zero timeout under the lock, then sleeps on the socket without it so that
// public calls get their turn. The notify follows the handling, so a woken waiter finds the new
// state or reply in place.
void service_loop(net_endpoint *e)
{
	serviced_endpoint = e;
	while (!e->stop)
	{
		{
			std::lock_guard<std::mutex> g(e->lock);
			ENetEvent event;
			while (enet_host_service(e->host, &event, 0) > 0)
			{
				if (e->hosting)
					handle_host_event(e, event);
				else
					handle_member_event(e, event);
			}
		}
		e->changed.notify_all();
		enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
		enet_socket_wait(e->host->socket, &condition, SERVICE_WAIT_MS);
	}
}

void start_service(net_endpoint *e)
{
	// Must be set before the thread starts to receive; it leaves 64 bytes above the largest
	// payload for the message's other fields.
	e->host->maximumPacketSize = NET_MAX_PAYLOAD_SIZE + 64;
	e->service = std::thread(service_loop, e);
}

// The caller must not hold the lock: the thread needs it to finish its pass, and the join would
// never return. The join comes before enet_host_destroy because the loop uses the host to its end.
void destroy_endpoint(net_endpoint *e)
{
	e->stop = true;
	if (e->service.joinable())
		e->service.join();
	if (e->host)
		enet_host_destroy(e->host);
	delete e;
}

bool resolve(const char *host, std::uint16_t port, ENetAddress *address)
{
	address->port = port;
	if (!host || !*host)
	{
		address->host = ENET_HOST_BROADCAST;
		return true;
	}
	return enet_address_set_host(address, host) == 0;
}

// A member's operation: a request to the host and a bounded wait for its reply.
// Called with the lock held.
int member_request(net_endpoint *e, std::unique_lock<std::mutex> &g, int operation, std::uint32_t a, std::uint32_t b,
	const std::string &name, net_message *reply, std::vector<std::uint8_t> *reply_bytes)
{
	if (e->state != MEMBER_JOINED)
		return NET_ERROR_CONNECTION_LOST;
	std::uint32_t sequence = ++e->next_sequence;
	std::vector<std::uint8_t> bytes;
	net_write_request(bytes, sequence, operation, a, b, name);
	send_bytes(e->server, bytes, true);
	enet_host_flush(e->host);
	// wait_for gives up the lock while it sleeps, which is what lets the service thread store the
	// reply. Losing the host ends the wait early.
	bool answered = e->changed.wait_for(g, std::chrono::milliseconds(request_timeout_ms.load()), [&] {
		return e->replies.count(sequence) || e->state != MEMBER_JOINED;
	});
	// The reply is looked for first, so one that came just before the link broke still counts.
	// Without one, answered tells a lost connection from a wait that ran out.
	if (!e->replies.count(sequence))
		return answered ? NET_ERROR_CONNECTION_LOST : NET_ERROR_TIMEOUT;
	*reply_bytes = std::move(e->replies[sequence]);
	e->replies.erase(sequence);
	if (!net_read_message(reply_bytes->data(), reply_bytes->size(), reply) || reply->operation != operation)
		return NET_ERROR_GENERIC;
	return reply->result;
}

// For operations that return at most one number; a failure sets it to 0.
int member_request(net_endpoint *e, std::unique_lock<std::mutex> &g, int operation, std::uint32_t a, std::uint32_t b,
	const std::string &name, std::uint32_t *value)
{
	net_message reply;
	std::vector<std::uint8_t> bytes;
	int result = member_request(e, g, operation, a, b, name, &reply, &bytes);
	if (value)
		*value = result == NET_OK ? reply.value : 0;
	return result;
}

}  // namespace

bool net_initialise(void)
{
	// ENet is set up once per process, and a failure is remembered, not retried.
	static std::once_flag once;
	static bool ready;
	std::call_once(once, [] { ready = enet_initialize() == 0; });
	return ready;
}

void net_set_request_timeout(std::uint32_t milliseconds)
{
	request_timeout_ms = milliseconds;
}

void net_set_loss_filter(net_loss_filter filter)
{
	loss_filter = filter;
}

net_endpoint *net_host_session(const char *bind_host, std::uint16_t port, const net_session_description &description, int *result)
{
	*result = NET_ERROR_NO_CONNECTION;
	if (!net_initialise() || description.max_players < 1)
		return nullptr;
	ENetAddress address;
	address.port = port;
	if (!bind_host || !*bind_host)
		address.host = ENET_HOST_ANY;
	else if (enet_address_set_host_ip(&address, bind_host) != 0 && enet_address_set_host(&address, bind_host) != 0)
		return nullptr;
	// a few spare slots so that members over the limit can be told so
	std::size_t slots = static_cast<std::size_t>(description.max_players) + 4;
	// ENet creates no host with more peers than this. A session for 8 players asks for 12 slots.
	if (slots > ENET_PROTOCOL_MAXIMUM_PEER_ID)
		slots = ENET_PROTOCOL_MAXIMUM_PEER_ID;
	ENetHost *host = enet_host_create(&address, slots, NUM_CHANNELS, 0, 0);
	if (!host)
		return nullptr;
	net_endpoint *e = new net_endpoint;
	e->host = host;
	e->hosting = true;
	net_session_reset(e->table, description, static_cast<int>(slots));
	host->intercept = intercept_enumeration_query;
	start_service(e);
	*result = NET_OK;
	return e;
}

// The one timeout covers the connection, the hello and the answer. *result holds an error until
// the join has succeeded.
net_endpoint *net_join_session(const char *host, std::uint16_t port, std::uint32_t application,
	std::uint64_t instance, std::uint32_t timeout_ms, net_session_description *joined, int *result)
{
	*result = NET_ERROR_NO_CONNECTION;
	ENetAddress address;
	if (!net_initialise() || !host || !*host || !resolve(host, port, &address))
		return nullptr;
	ENetHost *client = enet_host_create(nullptr, 1, NUM_CHANNELS, 0, 0);
	if (!client)
		return nullptr;
	net_endpoint *e = new net_endpoint;
	e->host = client;
	e->application = application;
	e->instance = instance;
	// This only begins the handshake; the service thread completes it and sends the hello.
	e->server = enet_host_connect(client, &address, NUM_CHANNELS, 0);
	if (!e->server)
	{
		destroy_endpoint(e);
		return nullptr;
	}
	start_service(e);
	std::unique_lock<std::mutex> g(e->lock);
	e->changed.wait_for(g, std::chrono::milliseconds(timeout_ms), [e] { return e->state != MEMBER_CONNECTING; });
	int state = e->state;
	if (state == MEMBER_JOINED)
	{
		if (joined)
			*joined = e->session;
		*result = NET_OK;
		return e;
	}
	// Any refusal but a full session is reported as no session there. Still CONNECTING means time
	// ran out, LOST that the link failed or was closed.
	if (state == MEMBER_REFUSED)
		*result = e->refuse_reason == NET_REFUSE_SESSION_FULL ? NET_ERROR_SESSION_FULL : NET_ERROR_NO_SESSIONS;
	else
		*result = state == MEMBER_CONNECTING ? NET_ERROR_TIMEOUT : NET_ERROR_NO_CONNECTION;
	enet_peer_reset(e->server);
	// destroy_endpoint joins a thread that needs this lock and then deletes the mutex, so release
	// it first.
	g.unlock();
	destroy_endpoint(e);
	return nullptr;
}

void net_close_endpoint(net_endpoint *e)
{
	if (!e)
		return;
	{
		// The block ends the lock before destroy_endpoint joins the thread. The immediate
		// disconnect sends its notice at once, since no later service pass would do it.
		std::lock_guard<std::mutex> g(e->lock);
		if (e->hosting)
		{
			for (std::size_t i = 0; i < e->host->peerCount; i++)
			{
				if (e->host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
					enet_peer_disconnect_now(&e->host->peers[i], 0);
			}
		}
		else if (e->server && e->server->state != ENET_PEER_STATE_DISCONNECTED)
			enet_peer_disconnect_now(e->server, 0);
	}
	destroy_endpoint(e);
}

bool net_endpoint_is_host(const net_endpoint *e)
{
	return e && e->hosting;
}

std::uint16_t net_get_endpoint_port(const net_endpoint *e)
{
	if (!e)
		return 0;
	// Asks the socket, because a host opened on port 0 has its real port only there.
	ENetAddress address{};
	if (enet_socket_get_address(e->host->socket, &address) != 0)
		return 0;
	return address.port;
}

bool net_endpoint_is_connected(net_endpoint *e)
{
	if (!e)
		return false;
	std::lock_guard<std::mutex> g(e->lock);
	return e->hosting || e->state == MEMBER_JOINED;
}

// This and the operations below share a pattern: a host works on its table directly as
// NET_OWNER_HOST, while a member sends a request and blocks until the reply, a lost link or the
// request timeout.
int net_create_player(net_endpoint *e, const std::string &name, std::uint32_t flags, std::uint32_t *id)
{
	*id = 0;
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
		return net_session_create_player(e->table, NET_OWNER_HOST, name, flags, id);
	return member_request(e, g, NET_REQUEST_CREATE_PLAYER, flags, 0, name, id);
}

int net_destroy_player(net_endpoint *e, std::uint32_t id)
{
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
		return net_session_destroy_player(e->table, NET_OWNER_HOST, id);
	return member_request(e, g, NET_REQUEST_DESTROY_PLAYER, id, 0, std::string(), nullptr);
}

// No owner is passed, as the group belongs to the session: any admitted member may create or
// destroy it.
int net_create_group(net_endpoint *e, const std::string &name, std::uint32_t *id)
{
	*id = 0;
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
		return net_session_create_group(e->table, name, id);
	return member_request(e, g, NET_REQUEST_CREATE_GROUP, 0, 0, name, id);
}

int net_destroy_group(net_endpoint *e, std::uint32_t id)
{
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
		return net_session_destroy_group(e->table, id);
	return member_request(e, g, NET_REQUEST_DESTROY_GROUP, id, 0, std::string(), nullptr);
}

int net_add_player_to_group(net_endpoint *e, std::uint32_t group, std::uint32_t player)
{
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
		return net_session_add_player_to_group(e->table, NET_OWNER_HOST, group, player);
	return member_request(e, g, NET_REQUEST_ADD_PLAYER_TO_GROUP, group, player, std::string(), nullptr);
}

int net_remove_player_from_group(net_endpoint *e, std::uint32_t group, std::uint32_t player)
{
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
		return net_session_remove_player_from_group(e->table, NET_OWNER_HOST, group, player);
	return member_request(e, g, NET_REQUEST_REMOVE_PLAYER_FROM_GROUP, group, player, std::string(), nullptr);
}

int net_enumerate_groups(net_endpoint *e, std::vector<net_group_entry> *groups)
{
	groups->clear();
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
	{
		net_session_list_groups(e->table, groups);
		return NET_OK;
	}
	net_message reply;
	std::vector<std::uint8_t> bytes;
	int result = member_request(e, g, NET_REQUEST_ENUMERATE_GROUPS, 0, 0, std::string(), &reply, &bytes);
	if (result == NET_OK)
		*groups = reply.groups;
	return result;
}

int net_get_session(net_endpoint *e, net_session_description *description)
{
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
	{
		*description = e->table.description;
		return NET_OK;
	}
	// A member asks again because name, user value and player count change at the host; success
	// also renews its own copy.
	net_message reply;
	std::vector<std::uint8_t> bytes;
	int result = member_request(e, g, NET_REQUEST_GET_SESSION, 0, 0, std::string(), &reply, &bytes);
	if (result == NET_OK)
		*description = e->session = reply.session;
	return result;
}

int net_set_session(net_endpoint *e, const std::string &name, std::int32_t user_value)
{
	std::unique_lock<std::mutex> g(e->lock);
	if (e->hosting)
	{
		net_session_set_description(e->table, name, user_value);
		return NET_OK;
	}
	// The signed value travels as unsigned and the host casts it back: -1 crosses as 4294967295.
	return member_request(e, g, NET_REQUEST_SET_SESSION, static_cast<std::uint32_t>(user_value), 0, name, nullptr);
}

int net_send(net_endpoint *e, std::uint32_t from, std::uint32_t to, const void *data, std::size_t size, bool guaranteed)
{
	if (size > NET_MAX_PAYLOAD_SIZE)
		return NET_ERROR_SEND_TOO_BIG;
	if (size && !data)
		return NET_ERROR_INVALID_PARAMS;
	const std::uint8_t *bytes = static_cast<const std::uint8_t *>(data);
	net_loss_filter filter = loss_filter;
	std::lock_guard<std::mutex> g(e->lock);
	if (e->hosting)
	{
		// The host checks its own sender here. A member has no player table, so its sender is
		// checked on arrival, and its NET_OK means handed to ENet, not delivered.
		net_player *sender = net_session_find_player(e->table, from);
		if (!sender || sender->owner != NET_OWNER_HOST)
			return NET_ERROR_INVALID_PLAYER;
		// The filter runs under the lock, so it must not call back into this endpoint. A zero
		// verdict goes on to the send, NET_FILTER_BUSY fails, and any other value drops the
		// message but still reports NET_OK.
		if (int verdict = filter ? filter(from, to, data, size) : NET_FILTER_DELIVER)
			return verdict == NET_FILTER_BUSY ? NET_ERROR_BUSY : NET_OK;
		std::vector<net_delivery> out;
		int result = net_session_route(e->table, from, to, bytes, size, guaranteed, out);
		deliver(e, out);
		enet_host_flush(e->host);
		return result;
	}
	if (e->state != MEMBER_JOINED)
		return NET_ERROR_CONNECTION_LOST;
	if (int verdict = filter ? filter(from, to, data, size) : NET_FILTER_DELIVER)
		return verdict == NET_FILTER_BUSY ? NET_ERROR_BUSY : NET_OK;
	std::vector<std::uint8_t> message;
	net_write_data(message, from, to, bytes, size);
	send_bytes(e->server, message, guaranteed);
	enet_host_flush(e->host);
	return NET_OK;
}

int net_receive(net_endpoint *e, void *buffer, std::size_t size, std::uint32_t *from, std::uint32_t *to)
{
	std::lock_guard<std::mutex> g(e->lock);
	if (!buffer)
		return e->incoming.empty() ? 0 : static_cast<int>(e->incoming.front().bytes.size());
	// With size 100 and messages of 150 and 40 bytes waiting, the first is dropped and counted,
	// the second copied and 40 returned.
	while (!e->incoming.empty())
	{
		queued_message &m = e->incoming.front();
		std::size_t n = m.bytes.size();
		if (n > size)
		{
			// left queued it would block everything behind it for ever
			e->dropped++;
			e->incoming_bytes -= n;
			e->incoming.pop_front();
			continue;
		}
		if (n)
			std::memcpy(buffer, m.bytes.data(), n);
		if (from)
			*from = m.from;
		if (to)
			*to = m.to;
		// n was read earlier because pop_front destroys the message m refers to.
		e->incoming_bytes -= n;
		e->incoming.pop_front();
		return static_cast<int>(n);
	}
	return 0;
}

std::uint64_t net_get_dropped_count(net_endpoint *e)
{
	std::lock_guard<std::mutex> g(e->lock);
	return e->dropped;
}

// ---- session search ----

struct net_session_finder
{
	ENetSocket socket = ENET_SOCKET_NULL;
	// Address, port and instance together identify an entry, so a host reopened with a new
	// instance gets a new one.
	struct entry
	{
		net_found_session found;
		std::uint32_t host_ip;
		std::chrono::steady_clock::time_point seen;
	};
	std::vector<entry> cache;
};

net_session_finder *net_create_session_finder(void)
{
	if (!net_initialise())
		return nullptr;
	ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
	if (socket == ENET_SOCKET_NULL)
		return nullptr;
	// Without the non-blocking mode the receive loop could hang beyond wait_ms; without the
	// broadcast option a search with an empty host could not send.
	enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
	enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
	ENetAddress any;
	any.host = ENET_HOST_ANY;
	any.port = 0;
	if (enet_socket_bind(socket, &any) != 0)
	{
		enet_socket_destroy(socket);
		return nullptr;
	}
	net_session_finder *finder = new net_session_finder;
	finder->socket = socket;
	return finder;
}

void net_destroy_session_finder(net_session_finder *finder)
{
	if (!finder)
		return;
	enet_socket_destroy(finder->socket);
	delete finder;
}

int net_find_sessions(net_session_finder *finder, const char *host, std::uint16_t port, std::uint32_t application,
	std::uint32_t wait_ms, std::uint32_t keep_ms, std::vector<net_found_session> *found)
{
	found->clear();
	if (!finder)
		return 0;
	ENetAddress address;
	bool named = host && *host;
	// When the name does not resolve, no query goes out, but waiting answers and the cache are
	// still used. Clearing named keeps the unset address from being compared.
	if (resolve(host, port, &address))
	{
		std::vector<std::uint8_t> query;
		net_write_enumeration_query(query, application);
		ENetBuffer buffer;
		buffer.data = query.data();
		buffer.dataLength = query.size();
		enet_socket_send(finder->socket, &address, &buffer, 1);
	}
	else
		named = false;

	auto start = std::chrono::steady_clock::now();
	bool named_answered = false;
	std::vector<std::uint64_t> answered_instances;
	for (;;)
	{
		std::uint8_t bytes[NET_MAX_NAME_LENGTH + 128];
		ENetBuffer buffer;
		buffer.data = bytes;
		buffer.dataLength = sizeof bytes;
		ENetAddress sender;
		int n = enet_socket_receive(finder->socket, &sender, &buffer, 1);
		if (n > 0)
		{
			net_session_description session;
			if (net_read_enumeration_answer(bytes, static_cast<std::size_t>(n), &session) && session.application == application)
			{
				char ip[64] = "";
				enet_address_get_host_ip(&sender, ip, sizeof ip);
				auto it = finder->cache.begin();
				for (; it != finder->cache.end(); ++it)
				{
					if (it->host_ip == sender.host && it->found.port == sender.port && it->found.session.instance == session.instance)
						break;
				}
				if (it == finder->cache.end())
				{
					finder->cache.emplace_back();
					it = finder->cache.end() - 1;
				}
				it->found = {session, ip, sender.port};
				it->host_ip = sender.host;
				it->seen = std::chrono::steady_clock::now();
				// Only the named host's answer may end the search early; after a broadcast,
				// further hosts may still reply.
				if (named && sender.host == address.host && sender.port == address.port)
				{
					named_answered = true;
					answered_instances.push_back(session.instance);
				}
			}
			continue;
		}
		// Reached once the socket has nothing more to read, so waiting answers are taken even with
		// wait_ms 0. The elapsed test also keeps the subtraction below from wrapping: 500 less 120
		// waits at most 380.
		std::uint32_t elapsed = milliseconds_since(start);
		if (n < 0 || named_answered || elapsed >= wait_ms)
			break;
		enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
		enet_socket_wait(finder->socket, &condition, wait_ms - elapsed);
	}

	// a host that answered has told us all its sessions: forget the others it had
	auto now = std::chrono::steady_clock::now();
	std::vector<net_session_finder::entry> kept;
	for (auto &entry : finder->cache)
	{
		// An entry of the named host whose instance did not answer this time goes at once, however
		// recently it was seen.
		bool replaced = named_answered && entry.host_ip == address.host && entry.found.port == address.port &&
			std::find(answered_instances.begin(), answered_instances.end(), entry.found.session.instance) == answered_instances.end();
		// The limit is inclusive: with keep_ms 5000 an entry 5000 ms old stays and one of 5001
		// goes.
		auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - entry.seen).count();
		if (!replaced && age <= static_cast<long long>(keep_ms))
			kept.push_back(entry);
	}
	finder->cache = kept;
	for (auto &entry : finder->cache)
		found->push_back(entry.found);
	return static_cast<int>(found->size());
}
