// Comms packets, resends and connections. Every packet that arrives comes from a peer
// we do not control: its header is checked against what arrived before any field is
// used, and what fails is dropped and counted.

#include "source/comms/comms.h"
#include "engine/system/hook_registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/platform/platform.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"

const char *send_type_names[NUM_SEND_TYPES + 1] =
{
	"SEND_TYPE_PERSONAL",
	"SEND_TYPE_GROUP",
	"NUM_SEND_TYPES",
};

const char *packet_type_names[NUM_PACKET_TYPES + 1] =
{
	"PACKET_TYPE_NONE",
	"PACKET_TYPE_RESERVED_1",
	"PACKET_TYPE_RESEND_REQUEST",
	"PACKET_TYPE_SESSION_INFORMATION",
	"PACKET_TYPE_GUNSHIP_REQUEST",
	"PACKET_TYPE_CAMPAIGN_DATA_REQUEST",
	"PACKET_TYPE_GUNSHIP_REFUSED",
	"PACKET_TYPE_GUNSHIP_ASSIGNED",
	"PACKET_TYPE_CAMPAIGN_DATA",
	"PACKET_TYPE_GROUP_PACKET_NUMBER",
	"PACKET_TYPE_GROUP_RESEND_REQUEST",
	"PACKET_TYPE_DROPPED",
	"PACKET_TYPE_LEAVING",
	"PACKET_TYPE_RESERVED_13",
	"PACKET_TYPE_BROWSE_REQUEST",
	"PACKET_TYPE_DATA",
	"NUM_PACKET_TYPES",
};

const char *comms_drop_reason_names[NUM_COMMS_DROP_REASONS + 1] =
{
	"COMMS_DROP_NONE",
	"COMMS_DROP_TOO_SHORT",
	"COMMS_DROP_BAD_LENGTH",
	"COMMS_DROP_LENGTH_MISMATCH",
	"COMMS_DROP_UNKNOWN_TYPE",
	"COMMS_DROP_BAD_FRAGMENT",
	"COMMS_DROP_WRONG_SENDER",
	"COMMS_DROP_UNKNOWN_SENDER",
	"COMMS_DROP_TOO_MANY_CONNECTIONS",
	"COMMS_DROP_OUT_OF_WINDOW",
	"COMMS_DROP_LIST_FULL",
	"COMMS_DROP_BAD_REQUEST",
	"NUM_COMMS_DROP_REASONS",
};

const char *comms_dropped_reason_names[NUM_COMMS_DROPPED_REASONS + 1] =
{
	"COMMS_DROPPED_UNSPECIFIED",
	"COMMS_DROPPED_PACKET_NOT_HELD",
	"COMMS_DROPPED_TOO_FAR_BEHIND",
	"COMMS_DROPPED_NO_ANSWER",
	"NUM_COMMS_DROPPED_REASONS",
};

const char *comms_dropped_reason_texts[NUM_COMMS_DROPPED_REASONS] =
{
	"Dropped by the server",
	"Dropped by the server: it no longer holds data this machine missed",
	"Dropped by the server: this machine fell too far behind",
	"Dropped by the server: this machine stopped answering",
};

int comms_packet_data_size = 512;
float comms_packet_timer = 5.0f;
float comms_resend_timeout = 2.0f;
int comms_resend_list_size = 1000;
int comms_rerequest_limit = 10;
int comms_timeout = 120;
int comms_connection_receive_size = 204800;
int comms_resend_list_bytes = 64 * 1024 * 1024;

comms_game_functions comms_game;
REGISTER_HOOK_TABLE(comms_game, "comms: game");

namespace {

struct packet_key
{
	int kind, id, number, fragment;
	bool operator==(const packet_key &other) const
	{
		return kind == other.kind && id == other.id && number == other.number && fragment == other.fragment;
	}
};

struct packet_key_hash
{
	std::size_t operator()(const packet_key &k) const
	{
		std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.id)) << 32) | static_cast<std::uint32_t>(k.number);
		h = h * 0x9E3779B97F4A7C15ull + (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.fragment)) << 1 | static_cast<std::uint32_t>(k.kind & 1));
		return static_cast<std::size_t>(h ^ (h >> 29));
	}
};

// Newest first, and indexed, so that finding a fragment of a large message does not
// walk the whole list: receive lists by (sender, number, fragment), the re-request
// list by (kind, peer, number, fragment), the sent list by (kind, destination, number,
// fragment) with destination 0 for group packets, whose numbers are the sender's own.
// Where two nodes share a key the index holds the newer.
struct packet_list
{
	comms_packet_node *first;
	comms_packet_node *last;
	int count;
	std::unordered_map<packet_key, comms_packet_node *, packet_key_hash> index;
};

}  // namespace

struct comms_context
{
	comms_model_state model_state;   // unused in the program's own: it has the record of comms_model.cpp
	int server_id;
	packet_list lists[NUM_COMMS_LISTS];
	int group_packet_counter;
	comms_connection *connections;
	int connection_count;
	unsigned char *receive_buffer;
	int receive_buffer_size;
	int server_lost_reported;
	int dropped[NUM_COMMS_DROP_REASONS];
	int resent;
	int repeated;
	// the newest packet sent to each destination in each kind
	struct stream_tail
	{
		int kind;
		int destination_id;
		int packet_number;
		int fragment_number;
		std::uint32_t first_sent;
		std::uint32_t last_sent;
	};
	std::vector<stream_tail> tails;
	// bytes of the packets in the sent list
	std::int64_t sent_bytes;
	// resend requests gathered while messages are taken, sent together per peer
	struct pending_request
	{
		int connection_id;
		int packet_number;
		int fragment_number;
		int kind;
	};
	std::vector<pending_request> batch;
	int batching;
};

namespace {

comms_context program_context;
comms_context *cc = &program_context;

std::uint32_t now_ms(void)
{
	return get_system_milliseconds();
}

// Ages are signed so that a time stamp set into the future (deferred timers) is not
// taken for a very old one.
int age_ms(std::uint32_t stamp)
{
	return static_cast<std::int32_t>(now_ms() - stamp);
}

packet_key sent_key(int kind, int destination_id, int packet_number, int fragment_number)
{
	return {kind, kind == SEND_TYPE_GROUP ? 0 : destination_id, packet_number, fragment_number};
}

packet_key key_of(int list, const comms_packet_node *node)
{
	if (list == COMMS_LIST_REREQUEST)
		return {node->kind, node->destination_id, node->packet_number, node->fragment_number};
	if (list == COMMS_LIST_SENT)
		return sent_key(node->kind, node->destination_id, node->header.packet_number, node->header.fragment_number);
	return {0, node->header.player_id, node->header.packet_number, node->header.fragment_number};
}

void link_node(int list, comms_packet_node *node)
{
	packet_list &l = cc->lists[list];
	node->previous = nullptr;
	node->next = l.first;
	if (l.first)
		l.first->previous = node;
	else
		l.last = node;
	l.first = node;
	l.count++;
	l.index[key_of(list, node)] = node;
	if (list == COMMS_LIST_SENT)
		cc->sent_bytes += node->packet_size;
}

void unlink_node(int list, comms_packet_node *node)
{
	packet_list &l = cc->lists[list];
	if (node->previous)
		node->previous->next = node->next;
	else
		l.first = node->next;
	if (node->next)
		node->next->previous = node->previous;
	else
		l.last = node->previous;
	l.count--;
	auto it = l.index.find(key_of(list, node));
	if (it != l.index.end() && it->second == node)
		l.index.erase(it);
	if (list == COMMS_LIST_SENT)
		cc->sent_bytes -= node->packet_size;
}

void free_node(comms_packet_node *node)
{
	std::free(node->packet);
	delete node;
}

void free_list(int list)
{
	packet_list &l = cc->lists[list];
	for (comms_packet_node *node = l.first; node;)
	{
		comms_packet_node *next = node->next;
		free_node(node);
		node = next;
	}
	l.first = l.last = nullptr;
	l.count = 0;
	l.index.clear();
	if (list == COMMS_LIST_SENT)
		cc->sent_bytes = 0;
}

comms_packet_node *find_indexed(int list, const packet_key &key)
{
	packet_list &l = cc->lists[list];
	auto it = l.index.find(key);
	return it == l.index.end() ? nullptr : it->second;
}

int receive_list_of_kind(int kind)
{
	return kind ? COMMS_LIST_GROUP_RECEIVE : COMMS_LIST_PERSONAL_RECEIVE;
}

void put32(unsigned char *p, std::uint32_t v)
{
	p[0] = static_cast<unsigned char>(v);
	p[1] = static_cast<unsigned char>(v >> 8);
	p[2] = static_cast<unsigned char>(v >> 16);
	p[3] = static_cast<unsigned char>(v >> 24);
}

void put16(unsigned char *p, std::uint32_t v)
{
	p[0] = static_cast<unsigned char>(v);
	p[1] = static_cast<unsigned char>(v >> 8);
}

void drop_packet(int reason)
{
	cc->dropped[reason]++;
}

// Sends one stored packet, retrying while the transport is busy for at most
// comms_timeout seconds of the clock. DP_OK or the last failure.
int send_packet_with_retries(int connection_id, const unsigned char *packet, int size)
{
	std::uint32_t start = now_ms();
	std::uint32_t budget = comms_timeout > 0 ? static_cast<std::uint32_t>(comms_timeout) * 1000u : 0u;
	for (;;)
	{
		int result = send_direct_play_message(static_cast<std::uint32_t>(connection_id), packet, size);
		if (result != DPERR_BUSY && result != DPERR_GENERIC)
			return result;
		if (now_ms() - start >= budget)
			return result;
		platform_sleep_milliseconds(10);
	}
}

unsigned char *allocate_packet(int size)
{
	unsigned char *packet = static_cast<unsigned char *>(std::calloc(1, static_cast<std::size_t>(size)));
	ASSERT(packet);
	return packet;
}

void free_connection(comms_connection *connection)
{
	std::free(connection->buffer);
	delete connection;
}

void remove_packets_of_sender(int list, int sender)
{
	for (comms_packet_node *node = cc->lists[list].first; node;)
	{
		comms_packet_node *next = node->next;
		if (node->header.player_id == sender)
		{
			unlink_node(list, node);
			free_node(node);
		}
		node = next;
	}
}

void grow_connection_buffer(comms_connection *c, int needed)
{
	int size = c->buffer_size;
	while (size < needed)
		size = size > 0 ? size * 2 : needed;
	unsigned char *buffer = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(size)));
	ASSERT(buffer);
	if (c->buffer && c->message_length > 0)
		std::memcpy(buffer, c->buffer, static_cast<std::size_t>(c->message_length));
	std::free(c->buffer);
	c->buffer = buffer;
	c->buffer_size = size;
}

}  // namespace

int comms_packet_type_is_known(int type)
{
	switch (type)
	{
		case PACKET_TYPE_RESEND_REQUEST:
		case PACKET_TYPE_SESSION_INFORMATION:
		case PACKET_TYPE_GUNSHIP_REQUEST:
		case PACKET_TYPE_CAMPAIGN_DATA_REQUEST:
		case PACKET_TYPE_GUNSHIP_REFUSED:
		case PACKET_TYPE_GUNSHIP_ASSIGNED:
		case PACKET_TYPE_CAMPAIGN_DATA:
		case PACKET_TYPE_GROUP_PACKET_NUMBER:
		case PACKET_TYPE_GROUP_RESEND_REQUEST:
		case PACKET_TYPE_DROPPED:
		case PACKET_TYPE_LEAVING:
		case PACKET_TYPE_BROWSE_REQUEST:
		case PACKET_TYPE_DATA:
			return 1;
		default:
			return 0;
	}
}

void set_comms_packet_data_size(int size)
{
	comms_packet_data_size = std::clamp(size, 1, static_cast<int>(COMMS_MAX_PACKET_DATA_SIZE));
}

void write_comms_packet_header(const comms_packet_header &h, unsigned char *bytes)
{
	put32(bytes, static_cast<std::uint32_t>(h.packet_type));
	put32(bytes + 4, static_cast<std::uint32_t>(h.player_id));
	put32(bytes + 8, static_cast<std::uint32_t>(h.packet_number));
	put16(bytes + 12, static_cast<std::uint32_t>(h.fragment_count));
	put16(bytes + 14, static_cast<std::uint32_t>(h.fragment_number));
	put16(bytes + 16, static_cast<std::uint32_t>(h.data_length));
	put16(bytes + 18, 0);
	put32(bytes + 20, static_cast<std::uint32_t>(h.checksum));
}

int read_comms_packet_header(const unsigned char *bytes, int size, comms_packet_header *h)
{
	*h = {};
	if (!bytes || size < COMMS_PACKET_HEADER_SIZE)
		return COMMS_DROP_TOO_SHORT;
	h->packet_type = load_le_int32(bytes);
	h->player_id = load_le_int32(bytes + 4);
	h->packet_number = load_le_int32(bytes + 8);
	h->fragment_count = load_le_int16(bytes + 12);
	h->fragment_number = load_le_int16(bytes + 14);
	h->data_length = load_le_int16(bytes + 16);
	h->checksum = load_le_int32(bytes + 20);
	if (h->data_length < 0 || h->data_length > comms_packet_data_size)
		return COMMS_DROP_BAD_LENGTH;
	if (COMMS_PACKET_HEADER_SIZE + h->data_length != size)
		return COMMS_DROP_LENGTH_MISMATCH;
	if (!comms_packet_type_is_known(h->packet_type))
		return COMMS_DROP_UNKNOWN_TYPE;
	if (h->fragment_count < 1 || h->fragment_count > COMMS_MAX_FRAGMENTS ||
		h->fragment_number < 1 || h->fragment_number > h->fragment_count)
		return COMMS_DROP_BAD_FRAGMENT;
	return COMMS_DROP_NONE;
}

int get_comms_checksum(const void *data, int length)
{
	if (!data || length <= 0)
		return 0;
	const unsigned char *p = static_cast<const unsigned char *>(data);
	std::uint32_t sum = 0;
	for (int i = 0; i < length; i++)
		sum += p[i];
	return static_cast<std::int32_t>(sum);
}

// ---- set-up ----

void initialise_comms(void)
{
	set_comms_data_flow(0);
	set_comms_model(COMMS_MODEL_SERVER);
	set_direct_play_connection_ready(0);
	clear_comms_packet_lists();
	if (comms_game.reset_comms_data_record)
		comms_game.reset_comms_data_record();
}

void deinitialise_comms(void)
{
	clear_comms_packet_lists();
	free_list(COMMS_LIST_REREQUEST);
	std::free(cc->receive_buffer);
	cc->receive_buffer = nullptr;
	cc->receive_buffer_size = 0;
}

void set_server_id(int id)
{
	cc->server_id = id;
}

int get_server_id(void)
{
	return cc->server_id;
}

void clear_comms_packet_lists(void)
{
	free_list(COMMS_LIST_GROUP_RECEIVE);
	free_list(COMMS_LIST_PERSONAL_RECEIVE);
	free_list(COMMS_LIST_SENT);
	cc->group_packet_counter = 0;
	cc->server_lost_reported = 0;
	cc->tails.clear();
}

// ---- sending ----

namespace {

void note_stream_tail(int kind, int destination_id, int packet_number, int fragment_number)
{
	std::uint32_t now = now_ms();
	for (comms_context::stream_tail &t : cc->tails)
	{
		if (t.kind == kind && t.destination_id == destination_id)
		{
			t = {kind, destination_id, packet_number, fragment_number, now, now};
			return;
		}
	}
	cc->tails.push_back({kind, destination_id, packet_number, fragment_number, now, now});
}

}  // namespace

void send_comms_data(int connection_id, int packet_type, const void *data, int length, int send_type)
{
	if (length < 0 || (length > 0 && !data))
		report_fatal_error("COMMS: invalid message of %d bytes", length);
	int data_size = comms_packet_data_size;
	int fragment_count = (length - 1) / data_size + 1;
	// the receiver could not count more fragments than this
	if (fragment_count > COMMS_MAX_FRAGMENTS)
		report_fatal_error("COMMS: message of %d bytes is too long to send", length);

	int packet_number = 0;
	if (send_type == SEND_TYPE_GROUP)
		packet_number = cc->group_packet_counter++;
	else if (comms_connection *c = get_connection(connection_id))
		packet_number = c->next_personal_packet_number++;

	const unsigned char *bytes = static_cast<const unsigned char *>(data);
	int offset = 0;
	bool failed = false;
	for (int n = 1; n <= fragment_count; n++)
	{
		int fragment_length = std::min(length - offset, data_size);
		int size = COMMS_PACKET_HEADER_SIZE + fragment_length;
		unsigned char *packet = allocate_packet(size);
		comms_packet_header h{packet_type, static_cast<int>(get_direct_play_player_id()), packet_number,
			fragment_count, n, fragment_length, get_comms_checksum(bytes ? bytes + offset : nullptr, fragment_length)};
		write_comms_packet_header(h, packet);
		if (fragment_length > 0)
			std::memcpy(packet + COMMS_PACKET_HEADER_SIZE, bytes + offset, static_cast<std::size_t>(fragment_length));
		offset += fragment_length;

		// after a failure the rest of the message is only kept for resends: trying
		// each fragment again would block for the whole budget every time
		if (!failed && send_packet_with_retries(connection_id, packet, size) != DP_OK)
		{
			failed = true;
			if (get_comms_model() == COMMS_MODEL_CLIENT && !cc->server_lost_reported)
			{
				cc->server_lost_reported = 1;
				if (comms_game.leave_lost_server)
					comms_game.leave_lost_server(COMMS_RESULT_KIND_SERVER_LOST);
			}
		}

		comms_packet_node *node = new comms_packet_node{};
		node->kind = send_type;
		node->header = h;
		node->packet_number = packet_number;
		node->fragment_number = n;
		node->destination_id = connection_id;
		node->packet = packet;
		node->packet_size = size;
		link_node(COMMS_LIST_SENT, node);
	}
	note_stream_tail(send_type, connection_id, packet_number, fragment_count);
}

// ---- receiving ----

namespace {

// Packet numbers wrap: a is before b when the difference says so.
bool number_before(int a, int b)
{
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) < 0;
}

void note_round_trip(comms_connection *c, std::uint32_t sample)
{
	float r = static_cast<float>(sample);
	if (c->round_trip_samples++ == 0)
	{
		c->smoothed_round_trip = r;
		c->round_trip_variation = r / 2.0f;
		return;
	}
	c->round_trip_variation = 0.75f * c->round_trip_variation + 0.25f * std::abs(c->smoothed_round_trip - r);
	c->smoothed_round_trip = 0.875f * c->smoothed_round_trip + 0.125f * r;
}

// What an acknowledgement of the peer tells: it will not ask for our packets before the
// number. A number beyond what was sent is not believed.
void take_acknowledgement(comms_connection *c, int kind, int number)
{
	if (kind == COMMS_ACKNOWLEDGE_PERSONAL)
	{
		if (number_before(c->personal_packets_needed_from, number) && !number_before(c->next_personal_packet_number, number))
			c->personal_packets_needed_from = number;
	}
	else if (c->group_packets_needed_from >= 0 && number_before(c->group_packets_needed_from, number) &&
		!number_before(cc->group_packet_counter, number))
		c->group_packets_needed_from = number;
}

// A resend request, answered at once: each entry asks for a fragment (0: the whole
// message) or acknowledges a stream. false when it is malformed.
bool answer_resend_request(comms_connection *c, const comms_packet_header &h, const unsigned char *data)
{
	if (h.fragment_count != 1 || h.data_length < COMMS_RESEND_ENTRY_SIZE || h.data_length % COMMS_RESEND_ENTRY_SIZE != 0 ||
		get_comms_checksum(data, h.data_length) != h.checksum)
		return false;
	int entries = h.data_length / COMMS_RESEND_ENTRY_SIZE;
	for (int i = 0; i < entries; i++)
	{
		const unsigned char *e = data + i * COMMS_RESEND_ENTRY_SIZE;
		int fragment_number = load_le_int32(e + 4);
		int kind = load_le_int32(e + 8);
		bool request = (kind == SEND_TYPE_PERSONAL || kind == SEND_TYPE_GROUP) && fragment_number >= 0 && fragment_number <= COMMS_MAX_FRAGMENTS;
		bool acknowledgement = (kind == COMMS_ACKNOWLEDGE_PERSONAL || kind == COMMS_ACKNOWLEDGE_GROUP) && fragment_number == 0;
		if (!request && !acknowledgement)
			return false;
	}
	for (int i = 0; i < entries; i++)
	{
		const unsigned char *e = data + i * COMMS_RESEND_ENTRY_SIZE;
		int packet_number = load_le_int32(e);
		int fragment_number = load_le_int32(e + 4);
		int kind = load_le_int32(e + 8);
		if (kind >= COMMS_ACKNOWLEDGE_PERSONAL)
			take_acknowledgement(c, kind, packet_number);
		else
			resend_comms_packet(h.player_id, packet_number, fragment_number, kind);
	}
	return true;
}

// An arrived fragment that was asked for: its record goes, and the first answer to a
// request measures the round trip. A fragment asked for by itself takes the time stamp
// of the request (its message was overdue already); one of a whole message asked for
// starts the message's clock again, so that its other fragments get the time to come.
void take_requested_fragment(comms_connection *c, comms_packet_node *node, int kind, const comms_packet_header &h)
{
	std::uint32_t now = now_ms();
	if (comms_packet_node *record = find_indexed(COMMS_LIST_REREQUEST, {kind, h.player_id, h.packet_number, h.fragment_number}))
	{
		if (record->requests == 1)
			note_round_trip(c, now - record->request_time);
		if (node)
			node->time_stamp = record->time_stamp;
		unlink_node(COMMS_LIST_REREQUEST, record);
		free_node(record);
	}
	if (comms_packet_node *record = find_indexed(COMMS_LIST_REREQUEST, {kind, h.player_id, h.packet_number, 0}))
	{
		if (record->requests == 1)
			note_round_trip(c, now - record->request_time);
		if (node)
			node->time_stamp = now;
		unlink_node(COMMS_LIST_REREQUEST, record);
		free_node(record);
	}
}

// A dropped client browsing again: what it sent, and what we kept for it, belong to
// the session it left. Our numbers to it go on, so that nothing of that session can be
// taken for the new one.
void restart_dropped_connection(comms_connection *c)
{
	int id = c->connection_id;
	c->dropped = 0;
	c->session_information_sent = 0;
	c->expected_group_packet_number = 0;
	c->expected_personal_packet_number = 0;
	c->fragment_count = 0;
	c->unanswered_requests = 0;
	c->group_packets_needed_from = -1;
	c->personal_packets_needed_from = c->next_personal_packet_number;
	c->acknowledged_group_number = -1;
	c->acknowledged_personal_number = -1;
	c->gunship = nullptr;
	c->pilot = nullptr;
	c->requested_gunship = 0;
	remove_packets_of_sender(COMMS_LIST_GROUP_RECEIVE, id);
	remove_packets_of_sender(COMMS_LIST_PERSONAL_RECEIVE, id);
	for (comms_packet_node *node = cc->lists[COMMS_LIST_REREQUEST].first; node;)
	{
		comms_packet_node *next = node->next;
		if (node->destination_id == id)
		{
			unlink_node(COMMS_LIST_REREQUEST, node);
			free_node(node);
		}
		node = next;
	}
	std::erase_if(cc->tails, [&](const comms_context::stream_tail &t) { return t.destination_id == id; });
}

void receive_waiting_packets(void)
{
	for (;;)
	{
		int wanted = COMMS_PACKET_HEADER_SIZE + comms_packet_data_size;
		if (cc->receive_buffer && cc->receive_buffer_size != wanted)
		{
			std::free(cc->receive_buffer);
			cc->receive_buffer = nullptr;
		}
		if (!cc->receive_buffer)
		{
			cc->receive_buffer = allocate_packet(wanted);
			cc->receive_buffer_size = wanted;
		}
		unsigned char *buffer = cc->receive_buffer;
		std::memset(buffer, 0xff, static_cast<std::size_t>(wanted));
		std::uint32_t sender = 0;
		int size = receive_direct_play_message(buffer, wanted, &sender);
		if (size <= 0)
			return;
		if (comms_game.update_session_progress_text)
			comms_game.update_session_progress_text();

		comms_packet_header h;
		int reason = read_comms_packet_header(buffer, size, &h);
		if (reason != COMMS_DROP_NONE)
		{
			drop_packet(reason);
			continue;
		}
		// the transport knows who sent it; a header that says otherwise is forged
		if (sender == 0 || h.player_id != static_cast<int>(sender))
		{
			drop_packet(COMMS_DROP_WRONG_SENDER);
			continue;
		}

		comms_connection *c = get_connection(h.player_id);
		// a dropped client that browses again starts afresh: its numbers start again
		if (c && c->connection_id == h.player_id && c->dropped && h.packet_type == PACKET_TYPE_BROWSE_REQUEST &&
			get_comms_model() == COMMS_MODEL_SERVER)
			restart_dropped_connection(c);
		if (!c || c->connection_id != h.player_id)
		{
			if (get_comms_model() == COMMS_MODEL_CLIENT && h.packet_type != PACKET_TYPE_SESSION_INFORMATION)
			{
				drop_packet(COMMS_DROP_UNKNOWN_SENDER);
				return;
			}
			if (cc->connection_count >= get_direct_play_session_max_players())
			{
				drop_packet(COMMS_DROP_TOO_MANY_CONNECTIONS);
				continue;
			}
			c = register_connection(h.player_id);
			// a client takes the server's stream from its session information on: what
			// came before it belongs to a session it left
			if (get_comms_model() == COMMS_MODEL_CLIENT)
				c->expected_personal_packet_number = h.packet_number;
		}
		// the peer is there: what it was asked for may simply not have come yet
		c->unanswered_requests = 0;

		// a client told it is dropped hears it at once, whatever of the stream before it
		// is missing: the server will not send that any more
		if (h.packet_type == PACKET_TYPE_DROPPED && get_comms_model() == COMMS_MODEL_CLIENT && h.player_id == cc->server_id &&
			!number_before(h.packet_number, c->expected_personal_packet_number) &&
			h.fragment_count == 1 && (h.data_length == 0 || h.data_length == 4) &&
			get_comms_checksum(buffer + COMMS_PACKET_HEADER_SIZE, h.data_length) == h.checksum)
		{
			int reason = h.data_length == 4 ? load_le_int32(buffer + COMMS_PACKET_HEADER_SIZE) : COMMS_DROPPED_UNSPECIFIED;
			if (reason < 0 || reason >= NUM_COMMS_DROPPED_REASONS)
				reason = COMMS_DROPPED_UNSPECIFIED;
			if (comms_game.give_up_session)
				comms_game.give_up_session(comms_dropped_reason_texts[reason]);
		}

		if (h.packet_type == PACKET_TYPE_RESEND_REQUEST)
		{
			if (answer_resend_request(c, h, buffer + COMMS_PACKET_HEADER_SIZE))
				c->last_receive_time = now_ms();
			else
				drop_packet(COMMS_DROP_BAD_REQUEST);
			continue;
		}

		int kind = h.packet_type > PACKET_TYPE_RESERVED_13 ? SEND_TYPE_GROUP : SEND_TYPE_PERSONAL;
		int expected = kind == SEND_TYPE_GROUP ? c->expected_group_packet_number : c->expected_personal_packet_number;
		// a client learns the server's group number later: until then it keeps them all
		bool number_known = !(get_comms_model() == COMMS_MODEL_CLIENT && kind == SEND_TYPE_GROUP && expected == 0);
		if (number_known && static_cast<std::uint32_t>(h.packet_number) - static_cast<std::uint32_t>(expected) >= COMMS_PACKET_NUMBER_WINDOW)
		{
			drop_packet(COMMS_DROP_OUT_OF_WINDOW);
			continue;
		}

		if (get_comms_checksum(buffer + COMMS_PACKET_HEADER_SIZE, h.data_length) != h.checksum)
		{
			request_comms_packet_resend(c, h.packet_number, h.fragment_number, now_ms(), kind);
			return;
		}

		int list = receive_list_of_kind(kind);
		std::uint32_t time_stamp = now_ms();
		comms_packet_node *node = nullptr;
		if (!find_indexed(list, {0, h.player_id, h.packet_number, h.fragment_number}))
		{
			if (cc->lists[list].count >= COMMS_MAX_RECEIVE_LIST_SIZE)
			{
				drop_packet(COMMS_DROP_LIST_FULL);
				continue;
			}
			node = new comms_packet_node{};
			node->kind = kind;
			node->time_stamp = time_stamp;
			node->header = h;
			node->packet = buffer;
			node->packet_size = size;
			link_node(list, node);
			cc->receive_buffer = nullptr;
		}

		take_requested_fragment(c, node, kind, h);
		c->last_receive_time = now_ms();
	}
}

// Whether the peer has acknowledged the packet: it will not ask for it again.
bool tail_acknowledged(const comms_context::stream_tail &t)
{
	if (t.kind == SEND_TYPE_PERSONAL)
	{
		comms_connection *c = get_connection(t.destination_id);
		return c && c->connection_id == t.destination_id && number_before(t.packet_number, c->personal_packets_needed_from);
	}
	bool any = false;
	for (comms_connection *c = cc->connections; c; c = c->next)
	{
		if (c->group_packets_needed_from < 0 || c->dropped)
			continue;
		if (!number_before(t.packet_number, c->group_packets_needed_from))
			return false;
		any = true;
	}
	return any;
}

// Nothing tells a receiver of a message that never reached it until something newer
// comes: the newest packet to a destination that was sent nothing since is sent again
// every resend timeout of the destination until it is acknowledged, for at most
// comms_timeout. A copy that already arrived is dropped as a duplicate or as behind the
// stream.
void repeat_stream_tails(void)
{
	std::uint32_t now = now_ms();
	std::int64_t lifetime = static_cast<std::int64_t>(comms_timeout) * 1000;
	auto &tails = cc->tails;
	for (std::size_t i = 0; i < tails.size();)
	{
		comms_context::stream_tail &t = tails[i];
		int interval = get_comms_resend_timeout(get_connection(t.destination_id));
		if (static_cast<std::int32_t>(now - t.last_sent) <= interval)
		{
			i++;
			continue;
		}
		comms_packet_node *node = static_cast<std::int32_t>(now - t.first_sent) <= lifetime && !tail_acknowledged(t)
			? find_indexed(COMMS_LIST_SENT, sent_key(t.kind, t.destination_id, t.packet_number, t.fragment_number))
			: nullptr;
		if (!node)
		{
			tails[i] = tails.back();
			tails.pop_back();
			continue;
		}
		send_direct_play_message(static_cast<std::uint32_t>(t.destination_id), node->packet, node->packet_size);
		cc->repeated++;
		t.last_sent = now;
		i++;
	}
}

void put_resend_entry(unsigned char *e, int packet_number, int fragment_number, int kind)
{
	put32(e, static_cast<std::uint32_t>(packet_number));
	put32(e + 4, static_cast<std::uint32_t>(fragment_number));
	put32(e + 8, static_cast<std::uint32_t>(kind));
}

// Entries to one peer, as few resend request packets as hold them. One attempt each; a
// lost request is made again after the resend timeout, a lost acknowledgement later.
void send_resend_entries(int connection_id, const std::vector<unsigned char> &entries)
{
	int per_packet = std::max(comms_packet_data_size / COMMS_RESEND_ENTRY_SIZE, 1) * COMMS_RESEND_ENTRY_SIZE;
	std::vector<unsigned char> packet;
	for (std::size_t at = 0; at < entries.size(); at += static_cast<std::size_t>(per_packet))
	{
		int n = static_cast<int>(std::min(entries.size() - at, static_cast<std::size_t>(per_packet)));
		packet.assign(static_cast<std::size_t>(COMMS_PACKET_HEADER_SIZE + n), 0);
		std::memcpy(packet.data() + COMMS_PACKET_HEADER_SIZE, entries.data() + at, static_cast<std::size_t>(n));
		// beside the numbered stream: in it, the request could wait behind the very
		// packet it asks for
		write_comms_packet_header({PACKET_TYPE_RESEND_REQUEST, static_cast<int>(get_direct_play_player_id()), 0, 1, 1, n,
			get_comms_checksum(packet.data() + COMMS_PACKET_HEADER_SIZE, n)}, packet.data());
		send_direct_play_message(static_cast<std::uint32_t>(connection_id), packet.data(), static_cast<int>(packet.size()));
	}
}

// Tells each peer what of its streams has been taken, when that changed (at most every
// COMMS_ACKNOWLEDGE_INTERVAL) or now and then in case the last word was lost.
void send_acknowledgements(void)
{
	std::uint32_t now = now_ms();
	std::vector<unsigned char> entries;
	for (comms_connection *c = cc->connections; c; c = c->next)
	{
		bool group_known = !(get_comms_model() == COMMS_MODEL_CLIENT && c->expected_group_packet_number == 0);
		bool changed = c->acknowledged_personal_number != c->expected_personal_packet_number ||
			(group_known && c->acknowledged_group_number != c->expected_group_packet_number);
		int age = static_cast<std::int32_t>(now - c->acknowledge_time);
		if (!(changed ? age >= COMMS_ACKNOWLEDGE_INTERVAL : age >= COMMS_ACKNOWLEDGE_REPEAT))
			continue;
		entries.assign(static_cast<std::size_t>(COMMS_RESEND_ENTRY_SIZE * (group_known ? 2 : 1)), 0);
		put_resend_entry(entries.data(), c->expected_personal_packet_number, 0, COMMS_ACKNOWLEDGE_PERSONAL);
		if (group_known)
			put_resend_entry(entries.data() + COMMS_RESEND_ENTRY_SIZE, c->expected_group_packet_number, 0, COMMS_ACKNOWLEDGE_GROUP);
		send_resend_entries(c->connection_id, entries);
		c->acknowledged_personal_number = c->expected_personal_packet_number;
		if (group_known)
			c->acknowledged_group_number = c->expected_group_packet_number;
		c->acknowledge_time = now;
	}
}

// Requests made while messages are taken wait here and go out together.
struct request_batch
{
	request_batch() { cc->batching++; }
	~request_batch()
	{
		if (--cc->batching == 0)
			flush_comms_resend_requests();
	}
};

// Every hole of the connection's stream in the kind that is known from what arrived:
// numbers from the one wanted to the newest held, and the fragments missing from each.
// A hole is asked for once the packets that show it have waited the hole delay.
void request_known_holes(comms_connection *c, int kind)
{
	int list = receive_list_of_kind(kind);
	int wanted = kind == SEND_TYPE_GROUP ? c->expected_group_packet_number : c->expected_personal_packet_number;
	struct held
	{
		int count = 0;
		int present = 0;
		std::uint32_t youngest = 0;
		bool any = false;
	};
	std::vector<held> numbers;
	for (comms_packet_node *node = cc->lists[list].first; node; node = node->next)
	{
		if (node->header.player_id != c->connection_id)
			continue;
		std::uint32_t offset = static_cast<std::uint32_t>(node->header.packet_number) - static_cast<std::uint32_t>(wanted);
		if (offset >= COMMS_PACKET_NUMBER_WINDOW)
			continue;
		if (offset >= numbers.size())
			numbers.resize(offset + 1);
		held &h = numbers[offset];
		if (!h.any || static_cast<std::int32_t>(node->time_stamp - h.youngest) > 0)
			h.youngest = node->time_stamp;
		h.any = true;
		h.count = node->header.fragment_count;
		h.present++;
	}
	int delay = get_comms_hole_delay(c);
	// a number none of whose fragments came is shown by the next one that did
	std::uint32_t shown_at = 0;
	bool shown = false;
	for (std::size_t i = numbers.size(); i-- > 0;)
	{
		const held &h = numbers[i];
		int number = wanted + static_cast<int>(i);
		if (h.any)
		{
			shown_at = h.youngest;
			shown = true;
			if (h.present >= h.count || age_ms(h.youngest) <= delay)
				continue;
			for (int n = 1; n <= h.count; n++)
			{
				if (!find_comms_packet(kind, c->connection_id, number, n))
					request_comms_packet_resend(c, number, n, h.youngest, kind);
			}
		}
		else if (shown && age_ms(shown_at) > delay)
			request_comms_packet_resend(c, number, 0, shown_at, kind);
	}
}

}  // namespace

void receive_comms_data(void)
{
	request_batch batch;
	receive_waiting_packets();
	repeat_stream_tails();
	send_acknowledgements();
}

comms_packet_node *find_comms_packet(int kind, int sender_id, int packet_number, int fragment_number)
{
	return find_indexed(receive_list_of_kind(kind), {0, sender_id, packet_number, fragment_number});
}

int get_next_comms_message(int kind, comms_connection *c, int *sender_id, unsigned char **data, int *length)
{
	if (!c)
		return 0;
	int list = receive_list_of_kind(kind);
	int &wanted = kind == SEND_TYPE_GROUP ? c->expected_group_packet_number : c->expected_personal_packet_number;
	if (get_comms_model() == COMMS_MODEL_CLIENT && kind == SEND_TYPE_GROUP && wanted == 0)
		return 0;
	request_batch batch;

	comms_packet_node *first = find_comms_packet(kind, c->connection_id, wanted, 1);
	if (!first)
	{
		// the other fragments of the message itself show that its first was lost too:
		// without them a lost first fragment of the newest message would never be asked for
		request_known_holes(c, kind);
		return 0;
	}

	*sender_id = first->header.player_id;
	int count = first->header.fragment_count;
	c->fragment_count = count;

	// fragments that disagree with the first on the count belong to no message we
	// can build: they are thrown away, so that a resent one can take their place
	int present = 0;
	for (int n = 1; n <= count; n++)
	{
		comms_packet_node *node = find_comms_packet(kind, c->connection_id, wanted, n);
		if (!node)
			continue;
		if (node->header.fragment_count != count)
		{
			unlink_node(list, node);
			free_node(node);
			continue;
		}
		present++;
	}

	if (present < count)
	{
		request_known_holes(c, kind);
		return 0;
	}

	int packet_type = first->header.packet_type;
	c->message_length = 0;
	for (int n = 1; n <= count; n++)
	{
		comms_packet_node *this_packet = find_comms_packet(kind, c->connection_id, wanted, n);
		ASSERT(this_packet);
		int fragment_length = this_packet->header.data_length;
		if (c->message_length + fragment_length > c->buffer_size)
			grow_connection_buffer(c, c->message_length + fragment_length);
		if (fragment_length > 0)
			std::memcpy(c->buffer + c->message_length, this_packet->packet + COMMS_PACKET_HEADER_SIZE,
				static_cast<std::size_t>(fragment_length));
		c->message_length += fragment_length;
		unlink_node(list, this_packet);
		free_node(this_packet);
	}
	*data = c->buffer;
	*length = c->message_length;
	wanted++;
	return packet_type;
}

// ---- resends ----

void request_comms_packet_resend(comms_connection *c, int packet_number, int fragment_number, std::uint32_t time_stamp, int kind)
{
	if (!c)
		return;
	int requests = 0;
	if (comms_packet_node *record = find_indexed(COMMS_LIST_REREQUEST, {kind, c->connection_id, packet_number, fragment_number}))
	{
		if (age_ms(record->request_time) <= get_comms_resend_timeout(c))
			return;
		requests = record->requests;
		unlink_node(COMMS_LIST_REREQUEST, record);
		free_node(record);
	}

	cc->batch.push_back({c->connection_id, packet_number, fragment_number, kind});
	c->rerequest_count++;

	// the oldest request goes first: at worst it is asked for again a little sooner
	if (cc->lists[COMMS_LIST_REREQUEST].count >= COMMS_MAX_REREQUEST_LIST_SIZE)
	{
		comms_packet_node *oldest = cc->lists[COMMS_LIST_REREQUEST].last;
		unlink_node(COMMS_LIST_REREQUEST, oldest);
		free_node(oldest);
	}
	comms_packet_node *record = new comms_packet_node{};
	record->kind = kind;
	record->fragment_number = fragment_number;
	record->packet_number = packet_number;
	record->destination_id = c->connection_id;
	record->request_time = now_ms();
	record->time_stamp = time_stamp;
	record->requests = requests + 1;
	link_node(COMMS_LIST_REREQUEST, record);
	if (!cc->batching)
		flush_comms_resend_requests();
}

void flush_comms_resend_requests(void)
{
	auto &batch = cc->batch;
	std::vector<unsigned char> entries;
	while (!batch.empty())
	{
		int id = batch.front().connection_id;
		entries.clear();
		std::erase_if(batch, [&](const comms_context::pending_request &r) {
			if (r.connection_id != id)
				return false;
			entries.resize(entries.size() + COMMS_RESEND_ENTRY_SIZE);
			put_resend_entry(entries.data() + entries.size() - COMMS_RESEND_ENTRY_SIZE, r.packet_number, r.fragment_number, r.kind);
			return true;
		});
		send_resend_entries(id, entries);
		if (comms_connection *c = get_connection(id); c && c->connection_id == id)
			c->unanswered_requests++;
	}
}

void clear_comms_rerequest_list(void)
{
	free_list(COMMS_LIST_REREQUEST);
	cc->batch.clear();
}

int get_comms_resend_timeout(const comms_connection *c)
{
	int most = std::max(static_cast<int>(comms_resend_timeout * 1000.0f), static_cast<int>(COMMS_MIN_RESEND_TIMEOUT));
	if (!c || c->round_trip_samples == 0)
		return most;
	float timeout = c->smoothed_round_trip + std::max(4.0f * c->round_trip_variation, static_cast<float>(COMMS_MIN_RESEND_TIMEOUT) / 2.0f);
	int ms = std::clamp(static_cast<int>(timeout), static_cast<int>(COMMS_MIN_RESEND_TIMEOUT), most);
	// a peer that does not answer is asked less and less often
	for (int n = 0; n < c->unanswered_requests && ms < most; n++)
		ms *= 2;
	return std::min(ms, most);
}

int get_comms_hole_delay(const comms_connection *c)
{
	int most = static_cast<int>(comms_packet_timer * 1000.0f);
	int delay = c && c->round_trip_samples > 0 ? static_cast<int>(c->smoothed_round_trip / 2.0f) : get_comms_resend_timeout(c) / 2;
	return std::clamp(delay, 0, std::max(most, 0));
}

comms_packet_node *resend_comms_packet(int destination_id, int packet_number, int fragment_number, int kind)
{
	// fragment 0: every fragment of the message, found from its first
	int first_fragment = fragment_number == 0 ? 1 : fragment_number;
	comms_packet_node *node = find_indexed(COMMS_LIST_SENT, sent_key(kind, destination_id, packet_number, first_fragment));
	// a group packet that a client sent to the server alone is not for other clients
	if (node && kind == SEND_TYPE_GROUP && node->destination_id != destination_id && node->destination_id != 0 &&
		static_cast<std::uint32_t>(node->destination_id) != get_direct_play_group_id())
		node = nullptr;
	if (node)
	{
		send_direct_play_message(static_cast<std::uint32_t>(destination_id), node->packet, node->packet_size);
		cc->resent++;
		for (int n = 2; fragment_number == 0 && n <= node->header.fragment_count; n++)
		{
			if (comms_packet_node *more = find_indexed(COMMS_LIST_SENT, sent_key(kind, destination_id, packet_number, n)))
			{
				send_direct_play_message(static_cast<std::uint32_t>(destination_id), more->packet, more->packet_size);
				cc->resent++;
			}
		}
		return node;
	}
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		comms_connection *c = get_connection(destination_id);
		if (c && c->connection_id == destination_id)
			drop_comms_connection(c, COMMS_DROPPED_PACKET_NOT_HELD);
		else
			send_comms_data(destination_id, PACKET_TYPE_DROPPED, nullptr, 0, SEND_TYPE_PERSONAL);
	}
	else
	{
		int gunship = comms_game.get_gunship_entity_index ? comms_game.get_gunship_entity_index() : -1;
		if (gunship >= 0)
		{
			unsigned char payload[4];
			put32(payload, static_cast<std::uint32_t>(gunship));
			send_comms_data(cc->server_id, PACKET_TYPE_LEAVING, payload, sizeof payload, SEND_TYPE_PERSONAL);
		}
		// what the server missed of ours is gone: its world and ours part for good
		if (destination_id == cc->server_id && comms_game.give_up_session)
			comms_game.give_up_session("Left the session: the server asked for data this machine no longer holds");
	}
	return nullptr;
}

namespace {

// The connection that may still ask for the sent packet, the one furthest behind first;
// none when nobody may.
comms_connection *connection_needing(const comms_packet_node *node)
{
	if (node->kind == SEND_TYPE_PERSONAL)
	{
		comms_connection *c = get_connection(node->destination_id);
		return c && c->connection_id == node->destination_id && !number_before(node->header.packet_number, c->personal_packets_needed_from)
			? c : nullptr;
	}
	// a client's group packets go to the server alone
	comms_connection *furthest = nullptr;
	for (comms_connection *c = cc->connections; c; c = c->next)
	{
		if (c->group_packets_needed_from < 0 || c->dropped || number_before(node->header.packet_number, c->group_packets_needed_from))
			continue;
		if (!furthest || number_before(c->group_packets_needed_from, furthest->group_packets_needed_from))
			furthest = c;
	}
	return furthest;
}

// Gives the peer up because it holds back more than the history may keep.
void give_up_connection_behind(comms_connection *c)
{
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		drop_comms_connection(c, COMMS_DROPPED_TOO_FAR_BEHIND);
		// what it may still ask for is only the dropped packet itself
		c->personal_packets_needed_from = c->next_personal_packet_number - 1;
		return;
	}
	c->group_packets_needed_from = -1;
	c->personal_packets_needed_from = c->next_personal_packet_number;
	if (comms_game.give_up_session)
		comms_game.give_up_session("Left the session: the server fell too far behind this machine");
}

}  // namespace

void trim_comms_sent_list(int limit)
{
	packet_list &l = cc->lists[COMMS_LIST_SENT];
	int keep = std::max(limit - 1, 0);
	for (;;)
	{
		// beyond the newest keep, what nobody may ask for goes, oldest first
		int beyond = l.count - keep;
		for (comms_packet_node *node = l.last; node && beyond > 0; beyond--)
		{
			comms_packet_node *newer = node->previous;
			if (!connection_needing(node))
			{
				unlink_node(COMMS_LIST_SENT, node);
				free_node(node);
			}
			node = newer;
		}
		if (cc->sent_bytes <= comms_resend_list_bytes)
			return;
		// still too much: the peer that holds the oldest kept packet is given up
		comms_connection *behind = nullptr;
		for (comms_packet_node *node = l.last; node && !behind; node = node->previous)
			behind = connection_needing(node);
		if (!behind || behind->dropped)
		{
			// nobody left to give up: the oldest go, needed or not
			while (l.count > 0 && cc->sent_bytes > comms_resend_list_bytes)
			{
				comms_packet_node *oldest = l.last;
				unlink_node(COMMS_LIST_SENT, oldest);
				free_node(oldest);
			}
			return;
		}
		give_up_connection_behind(behind);
	}
}

int get_comms_sent_list_bytes(void)
{
	return static_cast<int>(std::min<std::int64_t>(cc->sent_bytes, INT32_MAX));
}

void drop_comms_connection(comms_connection *c, int reason)
{
	if (reason < 0 || reason >= NUM_COMMS_DROPPED_REASONS)
		reason = COMMS_DROPPED_UNSPECIFIED;
	if (!c->dropped)
	{
		c->dropped = 1;
		c->group_packets_needed_from = -1;
		if (comms_game.release_connection_player)
			comms_game.release_connection_player(c);
	}
	unsigned char payload[4];
	put32(payload, static_cast<std::uint32_t>(reason));
	send_comms_data(c->connection_id, PACKET_TYPE_DROPPED, payload, sizeof payload, SEND_TYPE_PERSONAL);
}

void set_comms_group_packets_needed_from(comms_connection *c, int packet_number)
{
	if (c)
		c->group_packets_needed_from = packet_number;
}

void restart_comms_group_stream(comms_connection *c, int packet_number)
{
	if (!c)
		return;
	c->expected_group_packet_number = packet_number;
	for (int list : {COMMS_LIST_GROUP_RECEIVE, COMMS_LIST_REREQUEST})
	{
		for (comms_packet_node *node = cc->lists[list].first; node;)
		{
			comms_packet_node *next = node->next;
			bool group = list == COMMS_LIST_GROUP_RECEIVE || node->kind == SEND_TYPE_GROUP;
			int sender = list == COMMS_LIST_REREQUEST ? node->destination_id : node->header.player_id;
			int number = list == COMMS_LIST_REREQUEST ? node->packet_number : node->header.packet_number;
			if (group && sender == c->connection_id && number_before(number, packet_number))
			{
				unlink_node(list, node);
				free_node(node);
			}
			node = next;
		}
	}
}

void defer_group_packet_timers(void)
{
	std::uint32_t later = now_ms() + 1000;
	for (comms_packet_node *node = cc->lists[COMMS_LIST_GROUP_RECEIVE].first; node; node = node->next)
	{
		node->time_stamp = later;
		node->request_time = later;
	}
}

// ---- connections ----

comms_connection *register_connection(int id)
{
	if (comms_game.reset_time_acceleration)
		comms_game.reset_time_acceleration();
	for (comms_connection *c = cc->connections; c; c = c->next)
	{
		if (c->connection_id == id)
			return c;
	}
	comms_connection *c = new comms_connection{};
	c->connection_id = id;
	c->buffer_size = std::max(comms_connection_receive_size, 1);
	c->buffer = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(c->buffer_size)));
	ASSERT(c->buffer);
	c->last_receive_time = now_ms();
	// a client's group packets go to the server, which takes them all; the server's go
	// to a client from the number it is given when it joins
	c->group_packets_needed_from = get_comms_model() == COMMS_MODEL_CLIENT ? 0 : -1;
	c->acknowledged_group_number = -1;
	c->acknowledged_personal_number = -1;
	c->acknowledge_time = now_ms() - COMMS_ACKNOWLEDGE_REPEAT;
	c->next = cc->connections;
	cc->connections = c;
	cc->connection_count++;
	return c;
}

void unregister_connection(int connection_id)
{
	comms_connection **link = &cc->connections;
	while (*link && (*link)->connection_id != connection_id)
		link = &(*link)->next;
	if (!*link)
		report_fatal_error("Error: unregister_connection, connection_id unknown");
	comms_connection *c = *link;
	*link = c->next;
	cc->connection_count--;
	free_connection(c);
	std::erase_if(cc->tails, [&](const comms_context::stream_tail &t) { return t.destination_id == connection_id; });
	remove_packets_of_sender(COMMS_LIST_GROUP_RECEIVE, connection_id);
	remove_packets_of_sender(COMMS_LIST_PERSONAL_RECEIVE, connection_id);
}

comms_connection *get_connection(int id)
{
	if (id == 0 || static_cast<std::uint32_t>(id) == get_direct_play_group_id())
		return cc->connections;
	for (comms_connection *c = cc->connections; c; c = c->next)
	{
		if (c->connection_id == id)
			return c;
	}
	return nullptr;
}

comms_connection *get_comms_connection_list(void)
{
	return cc->connections;
}

void check_comms_connection_timeouts(void)
{
	std::int64_t limit = static_cast<std::int64_t>(comms_timeout) * 1000;
	for (comms_connection *c = cc->connections; c;)
	{
		comms_connection *next = c->next;
		bool flown = c->gunship && (!comms_game.is_gunship_player_controlled || comms_game.is_gunship_player_controlled(c->gunship));
		// a dropped client that never left nor came back is forgotten in time too
		if ((flown || c->dropped) && age_ms(c->last_receive_time) > limit)
		{
			if (comms_game.release_connection_player)
				comms_game.release_connection_player(c);
			unregister_connection(c->connection_id);
		}
		c = next;
	}
}

// ---- inspection ----

comms_packet_node *get_comms_packet_list(int list)
{
	return list >= 0 && list < NUM_COMMS_LISTS ? cc->lists[list].first : nullptr;
}

int get_comms_packet_list_count(int list)
{
	return list >= 0 && list < NUM_COMMS_LISTS ? cc->lists[list].count : 0;
}

int get_group_packet_counter(void)
{
	return cc->group_packet_counter;
}

int get_comms_dropped_packet_count(int reason)
{
	return reason >= 0 && reason < NUM_COMMS_DROP_REASONS ? cc->dropped[reason] : 0;
}

int get_comms_resent_packet_count(void)
{
	return cc->resent;
}

int get_comms_repeated_packet_count(void)
{
	return cc->repeated;
}

void reset_comms_counters(void)
{
	std::fill(std::begin(cc->dropped), std::end(cc->dropped), 0);
	cc->resent = 0;
	cc->repeated = 0;
}

// ---- several copies in one process ----

comms_context *create_comms_context(void)
{
	return new comms_context{};
}

void destroy_comms_context(comms_context *context)
{
	if (!context || context == &program_context)
		return;
	comms_context *selected = cc;
	select_comms_context(context);
	deinitialise_comms();
	while (cc->connections)
		unregister_connection(cc->connections->connection_id);
	select_comms_context(selected == context ? nullptr : selected);
	delete context;
}

void select_comms_context(comms_context *context)
{
	cc = context ? context : &program_context;
	select_comms_model_state(cc == &program_context ? nullptr : &cc->model_state);
}
