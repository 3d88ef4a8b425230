// A soak of the comms protocol: peers on 127.0.0.1 exchange streams of messages of
// mixed sizes over a link that loses packets at random, and every receiver checks that
// each message of each stream arrives exactly once, whole and in order.
//
// The test command runs it for a few seconds. scripts/soak_comms.sh runs the same test
// for as long as asked; it reads these settings from the environment:
//   FX_COMMS_SOAK_SECONDS  how long messages are sent (wall clock), default 3
//   FX_COMMS_SOAK_LOSS     share of packets lost, default 0.1
//   FX_COMMS_SOAK_PEERS    peers, the server among them, default 3
//   FX_COMMS_SOAK_SEED     seed of the loss and of the messages, default 1
//   FX_COMMS_SOAK_STEP     comms clock milliseconds per round, default 20; 0 follows
//                          the wall clock

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/net.h"
#include "engine/platform/testing/seams.h"
#include "engine/system/timing.h"
#include "tests/net/peers.h"

namespace {

double setting(const char *name, double fallback)
{
	const char *text = std::getenv(name);
	return text && *text ? std::atof(text) : fallback;
}

// The loss filter runs on the transport's callers; the soak sends from one thread.
std::mt19937_64 loss_random;
double loss_share;
std::uint64_t packets_offered, packets_lost;

int lose_at_random(std::uint32_t, std::uint32_t, const void *, std::size_t)
{
	packets_offered++;
	if (std::uniform_real_distribution<double>(0.0, 1.0)(loss_random) < loss_share)
	{
		packets_lost++;
		return NET_FILTER_LOSE;
	}
	return NET_FILTER_DELIVER;
}

int lost_server_reports;
void count_lost_server(int)
{
	lost_server_reports++;
}

std::uint32_t wall_ms(void)
{
	using namespace std::chrono;
	return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void put32(unsigned char *p, std::uint32_t v)
{
	for (int i = 0; i < 4; i++)
		p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get32(const unsigned char *p)
{
	return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A message: {stream, sequence, length} and then bytes that follow from them.
enum { MESSAGE_HEAD = 12 };

unsigned char message_byte(int stream, std::uint32_t sequence, int i)
{
	std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u ^ (sequence * 40503u) ^ (static_cast<std::uint32_t>(stream) << 24);
	return static_cast<unsigned char>(x ^ (x >> 13));
}

std::vector<unsigned char> make_message(int stream, std::uint32_t sequence, int length)
{
	std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
	put32(bytes.data(), static_cast<std::uint32_t>(stream));
	put32(bytes.data() + 4, sequence);
	put32(bytes.data() + 8, static_cast<std::uint32_t>(length));
	for (int i = MESSAGE_HEAD; i < length; i++)
		bytes[static_cast<std::size_t>(i)] = message_byte(stream, sequence, i);
	return bytes;
}

// Mostly single packets, often a few fragments, now and then a long message.
int message_length(std::mt19937_64 &random)
{
	int kind = static_cast<int>(random() % 20);
	auto between = [&](int low, int high) { return low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1)); };
	if (kind < 10)
		return between(MESSAGE_HEAD, 512);
	if (kind < 17)
		return between(513, 5000);
	return between(5001, 24000);
}

// One sender's stream to one or more receivers (the server's group stream reaches every
// client), in one kind.
struct stream
{
	int id;
	int sender;                     // index of the peer
	int destination;                // player id or the group id
	int kind;
	std::vector<int> receivers;     // indices of the peers
	std::uint32_t next_sequence = 0;
	// per receiver: the next sequence wanted and stall bookkeeping
	std::vector<std::uint32_t> wanted;
	std::vector<std::uint32_t> last_delivery;
	// send times and the sender's packet counter at each send, of messages not yet
	// delivered to every receiver
	struct outstanding
	{
		std::uint32_t sequence;
		std::uint32_t sent_at;
		std::uint64_t sender_packet;
	};
	std::vector<outstanding> pending;
};

struct soak_figures
{
	std::uint64_t messages_sent = 0, messages_delivered = 0, bytes_delivered = 0;
	std::uint64_t faults = 0;
	std::uint32_t longest_stall = 0;
	std::string first_fault;
};

struct CommsSoak : ::testing::Test
{
	std::vector<std::unique_ptr<test_peer>> peers;
	std::vector<int> ids;
	std::vector<std::uint64_t> packets_sent;   // per peer, fragments sent by the soak's messages
	std::vector<stream> streams;
	soak_figures figures;

	void TearDown() override
	{
		net_set_loss_filter(nullptr);
		set_timing_clock_override(nullptr);
		comms_game = {};
		for (auto it = peers.rbegin(); it != peers.rend(); ++it)
			destroy_test_peer(**it);
	}

	void fault(const std::string &what)
	{
		if (!figures.faults++)
			figures.first_fault = what;
	}

	// Takes every complete message of every peer and checks it against its stream.
	void deliver_all(void)
	{
		for (std::size_t p = 0; p < peers.size(); p++)
		{
			test_peer &peer = *peers[p];
			select_test_peer(peer);
			receive_comms_data();
			for (comms_connection *c = get_comms_connection_list(); c; c = c->next)
			{
				for (int kind : {SEND_TYPE_GROUP, SEND_TYPE_PERSONAL})
				{
					int sender = 0, length = 0;
					unsigned char *data = nullptr;
					while (int type = get_next_comms_message(kind, c, &sender, &data, &length))
						check_message(static_cast<int>(p), type, sender, kind, data, length);
				}
			}
			trim_comms_sent_list(comms_resend_list_size);
		}
	}

	void check_message(int receiver, int type, int sender, int kind, const unsigned char *data, int length)
	{
		char what[200];
		if (type != (kind == SEND_TYPE_GROUP ? PACKET_TYPE_DATA : PACKET_TYPE_CAMPAIGN_DATA) || length < MESSAGE_HEAD)
		{
			std::snprintf(what, sizeof what, "peer %d: message of type %d, %d bytes from %d", receiver, type, length, sender);
			return fault(what);
		}
		std::uint32_t id = get32(data);
		std::uint32_t sequence = get32(data + 4);
		if (id >= streams.size() || ids[static_cast<std::size_t>(streams[id].sender)] != sender || streams[id].kind != kind)
		{
			std::snprintf(what, sizeof what, "peer %d: message of stream %u from %d in kind %d", receiver, id, sender, kind);
			return fault(what);
		}
		stream &s = streams[id];
		auto at = std::find(s.receivers.begin(), s.receivers.end(), receiver);
		if (at == s.receivers.end())
		{
			std::snprintf(what, sizeof what, "peer %d: message of stream %u meant for others", receiver, id);
			return fault(what);
		}
		std::size_t r = static_cast<std::size_t>(at - s.receivers.begin());
		if (sequence != s.wanted[r])
		{
			std::snprintf(what, sizeof what, "peer %d: stream %u gave message %u where %u was due", receiver, id, sequence, s.wanted[r]);
			return fault(what);
		}
		std::vector<unsigned char> expected_bytes = make_message(static_cast<int>(id), sequence, static_cast<int>(get32(data + 8)));
		if (static_cast<int>(expected_bytes.size()) != length || !std::equal(expected_bytes.begin(), expected_bytes.end(), data))
		{
			std::snprintf(what, sizeof what, "peer %d: stream %u message %u arrived damaged (%d bytes)", receiver, id, sequence, length);
			return fault(what);
		}

		std::uint32_t now = get_system_milliseconds();
		auto pending = std::find_if(s.pending.begin(), s.pending.end(), [&](const stream::outstanding &o) { return o.sequence == sequence; });
		std::uint32_t since = std::max(s.last_delivery[r], pending != s.pending.end() ? pending->sent_at : now);
		figures.longest_stall = std::max(figures.longest_stall, now - since);
		s.last_delivery[r] = now;
		s.wanted[r]++;
		figures.messages_delivered++;
		figures.bytes_delivered += static_cast<std::uint64_t>(length);
		// delivered everywhere: no longer outstanding
		while (!s.pending.empty() && std::all_of(s.wanted.begin(), s.wanted.end(), [&](std::uint32_t w) { return w > s.pending.front().sequence; }))
			s.pending.erase(s.pending.begin());
	}

	// A sender keeps what is not yet delivered within its history of sent packets, as a
	// game's steady rate of exchanges does; with more in flight a resend could find its
	// packet gone.
	bool may_send(const stream &s, int fragments) const
	{
		std::uint64_t sent = packets_sent[static_cast<std::size_t>(s.sender)];
		std::uint64_t oldest = sent;
		for (const stream &other : streams)
		{
			if (other.sender == s.sender && !other.pending.empty())
				oldest = std::min(oldest, other.pending.front().sender_packet);
		}
		// resend requests and repeats go into the history too: keep a margin
		return sent + static_cast<std::uint64_t>(fragments) - oldest < static_cast<std::uint64_t>(comms_resend_list_size) / 2;
	}

	void send_message(stream &s, std::mt19937_64 &random)
	{
		int length = message_length(random);
		int fragments = (length - 1) / comms_packet_data_size + 1;
		if (!may_send(s, fragments))
			return;
		std::vector<unsigned char> bytes = make_message(s.id, s.next_sequence, length);
		select_test_peer(*peers[static_cast<std::size_t>(s.sender)]);
		send_comms_data(s.destination, s.kind == SEND_TYPE_GROUP ? PACKET_TYPE_DATA : PACKET_TYPE_CAMPAIGN_DATA, bytes.data(), length, s.kind);
		s.pending.push_back({s.next_sequence, get_system_milliseconds(), packets_sent[static_cast<std::size_t>(s.sender)]});
		packets_sent[static_cast<std::size_t>(s.sender)] += static_cast<std::uint64_t>(fragments);
		s.next_sequence++;
		figures.messages_sent++;
	}

	// What each stalled receiver holds and what the sender still has to resend from.
	void describe_stalled_streams(void)
	{
		std::uint32_t now = get_system_milliseconds();
		for (const stream &s : streams)
		{
			if (s.pending.empty())
				continue;
			std::printf("stalled: stream %d from peer %d, kind %d, oldest message %u sent %u ms ago\n", s.id, s.sender, s.kind,
				s.pending.front().sequence, now - s.pending.front().sent_at);
			int sender_id = ids[static_cast<std::size_t>(s.sender)];
			for (std::size_t r = 0; r < s.receivers.size(); r++)
			{
				select_test_peer(*peers[static_cast<std::size_t>(s.receivers[r])]);
				comms_connection *c = get_connection(sender_id);
				if (!c || c->connection_id != sender_id)
				{
					std::printf("  peer %d: no connection\n", s.receivers[r]);
					continue;
				}
				int wanted = s.kind == SEND_TYPE_GROUP ? c->expected_group_packet_number : c->expected_personal_packet_number;
				int held = 0, lowest = -1;
				for (comms_packet_node *node = get_comms_packet_list(s.kind == SEND_TYPE_GROUP ? COMMS_LIST_GROUP_RECEIVE : COMMS_LIST_PERSONAL_RECEIVE); node; node = node->next)
				{
					if (node->header.player_id != sender_id)
						continue;
					held++;
					if (lowest < 0 || node->header.packet_number < lowest)
						lowest = node->header.packet_number;
				}
				std::printf("  peer %d: message %u due, packet %d wanted, %d packets held from the lowest %d, first fragment %s, "
					"%d requests made, %d records of requests\n", s.receivers[r], s.wanted[r], wanted, held, lowest,
					find_comms_packet(s.kind, sender_id, wanted, 1) ? "held" : "missing", c->rerequest_count,
					get_comms_packet_list_count(COMMS_LIST_REREQUEST));
				select_test_peer(*peers[static_cast<std::size_t>(s.sender)]);
				int kept = 0;
				for (comms_packet_node *node = get_comms_packet_list(COMMS_LIST_SENT); node; node = node->next)
					if (node->kind == s.kind && node->header.packet_number == wanted && node->destination_id == s.destination)
						kept++;
				std::printf("  sender: %d fragments of packet %d kept, %d sent in all, %d resent, connected %d\n", kept, wanted,
					get_comms_packet_list_count(COMMS_LIST_SENT), get_comms_resent_packet_count(),
					get_direct_play_player_id() != 0);
			}
		}
	}

	bool all_delivered(void) const
	{
		for (const stream &s : streams)
			if (!s.pending.empty())
				return false;
		return true;
	}
};

TEST_F(CommsSoak, EveryMessageArrivesOnceWholeAndInOrderUnderLoss)
{
	double seconds = setting("FX_COMMS_SOAK_SECONDS", 3);
	loss_share = setting("FX_COMMS_SOAK_LOSS", 0.1);
	int peer_count = std::max(2, static_cast<int>(setting("FX_COMMS_SOAK_PEERS", 3)));
	std::uint64_t seed = static_cast<std::uint64_t>(setting("FX_COMMS_SOAK_SEED", 1));
	std::uint32_t step = static_cast<std::uint32_t>(setting("FX_COMMS_SOAK_STEP", 20));
	std::mt19937_64 random(seed);
	loss_random.seed(seed * 7919 + 1);
	packets_offered = packets_lost = 0;

	for (int p = 0; p < peer_count; p++)
	{
		peers.push_back(std::make_unique<test_peer>());
		create_test_peer(*peers.back());
	}
	open_test_server(*peers[0], "Soak Zone");
	for (int p = 1; p < peer_count; p++)
		join_test_client(*peers[static_cast<std::size_t>(p)], *peers[0]);
	for (auto &peer : peers)
	{
		select_test_peer(*peer);
		ids.push_back(static_cast<int>(get_direct_play_player_id()));
	}
	select_test_peer(*peers[0]);
	int group = static_cast<int>(get_direct_play_group_id());
	for (int p = 1; p < peer_count; p++)
		register_connection(ids[static_cast<std::size_t>(p)]);
	packets_sent.assign(static_cast<std::size_t>(peer_count), 0);

	// the server's group stream to every client; each client's group stream to the
	// server; a personal stream each way between the server and every client
	auto add_stream = [&](int sender, int destination, int kind, std::vector<int> receivers) {
		stream s;
		s.id = static_cast<int>(streams.size());
		s.sender = sender;
		s.destination = destination;
		s.kind = kind;
		s.receivers = receivers;
		s.wanted.assign(receivers.size(), 0);
		s.last_delivery.assign(receivers.size(), 0);
		streams.push_back(s);
	};
	std::vector<int> clients;
	for (int p = 1; p < peer_count; p++)
		clients.push_back(p);
	add_stream(0, group, SEND_TYPE_GROUP, clients);
	for (int p = 1; p < peer_count; p++)
	{
		add_stream(p, ids[0], SEND_TYPE_GROUP, {0});
		add_stream(0, ids[static_cast<std::size_t>(p)], SEND_TYPE_PERSONAL, {p});
		add_stream(p, ids[0], SEND_TYPE_PERSONAL, {0});
	}

	// the comms clock: moved on by step each round, or the wall clock
	static std::uint32_t soak_clock;
	soak_clock = wall_ms();
	set_timing_clock_override(step ? +[] { return soak_clock; } : wall_ms);
	net_set_loss_filter(lose_at_random);
	lost_server_reports = 0;
	comms_game = {};
	comms_game.leave_lost_server = count_lost_server;

	std::uint32_t start = wall_ms();
	std::uint32_t sending_ms = static_cast<std::uint32_t>(seconds * 1000);
	// What is outstanding when sending stops may take a few round trips, longer on a
	// loaded machine; a stream is stuck only when nothing at all arrives for far longer
	// than the protocol's timers, and the drain ends by itself.
	std::uint32_t quiet_limit_ms = 60000, drain_limit_ms = 600000;
	std::uint32_t last_progress = start;
	std::uint64_t delivered_before = 0;
	std::uint64_t rounds = 0;
	while (figures.faults == 0)
	{
		std::uint32_t wall = wall_ms();
		std::uint32_t elapsed = wall - start;
		bool sending = elapsed < sending_ms;
		if (figures.messages_delivered != delivered_before || all_delivered())
		{
			delivered_before = figures.messages_delivered;
			last_progress = wall;
		}
		if (!sending && (all_delivered() || wall - last_progress > quiet_limit_ms || elapsed > sending_ms + drain_limit_ms))
			break;
		if (sending)
		{
			for (stream &s : streams)
				if (random() % 4 == 0)
					send_message(s, random);
		}
		deliver_all();
		rounds++;
		if (step)
			soak_clock += step;
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}

	std::uint64_t requests = 0, resends = 0, repeats = 0, dropped = 0;
	for (auto &peer : peers)
	{
		select_test_peer(*peer);
		for (comms_connection *c = get_comms_connection_list(); c; c = c->next)
			requests += static_cast<std::uint64_t>(c->rerequest_count);
		resends += get_comms_resent_packet_count();
		repeats += get_comms_repeated_packet_count();
		for (int reason = 1; reason < NUM_COMMS_DROP_REASONS; reason++)
			dropped += static_cast<std::uint64_t>(get_comms_dropped_packet_count(reason));
	}
	std::uint64_t undelivered = 0;
	for (const stream &s : streams)
		undelivered += s.pending.size();
	std::printf("comms soak: %d peers, %zu streams, loss %.3f, seed %" PRIu64 ", %s clock, %.0f s of sending, %" PRIu64 " rounds\n",
		peer_count, streams.size(), loss_share, seed, step ? "stepped" : "wall", seconds, rounds);
	std::printf("comms soak: messages sent %" PRIu64 ", delivered %" PRIu64 " (%" PRIu64 " bytes), undelivered %" PRIu64 "\n",
		figures.messages_sent, figures.messages_delivered, figures.bytes_delivered, undelivered);
	std::printf("comms soak: packets offered %" PRIu64 ", lost %" PRIu64 "; resend requests %" PRIu64 ", resends %" PRIu64
		", repeats %" PRIu64 ", stale or bad packets dropped %" PRIu64 "\n",
		packets_offered, packets_lost, requests, resends, repeats, dropped);
	std::printf("comms soak: longest stall %u ms of the comms clock; the last message arrived %u ms after sending stopped\n",
		figures.longest_stall, last_progress - start > sending_ms ? last_progress - start - sending_ms : 0);
	if (undelivered)
		describe_stalled_streams();
	EXPECT_EQ(lost_server_reports, 0);

	EXPECT_EQ(figures.faults, 0u) << figures.first_fault;
	EXPECT_EQ(undelivered, 0u);
	EXPECT_GT(figures.messages_delivered, 0u);
	if (loss_share > 0)
	{
		EXPECT_GT(resends, 0u);
	}
}

}  // namespace
