// Comms packets between peers in one process on 127.0.0.1.

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/platform/net.h"
#include "engine/platform/testing/seams.h"
#include "engine/system/timing.h"
#include "tests/net/peers.h"
#include "tests/support/test_support.h"

namespace {

// Exercises the comms layer with a server and clients that share one process, where
// select_test_peer decides whose state the next comms call works on. A test sends messages or
// hand-built packets, a loss filter may drop or refuse them by their header, and pump_test_peers
// runs rounds until a condition holds. Time is test_clock, which moves only as the tests and the
// pump advance it, so resend timers and timeouts pass without real waiting. The checks then look
// at the messages received and at the packet lists and counters of the selected peer.
std::vector<unsigned char> make_packet(int type, int sender, int number, int count, int fragment,
	const std::string &data, int length_field = -1)
{
	std::vector<unsigned char> bytes(COMMS_PACKET_HEADER_SIZE + data.size());
	// Only the header takes length_field; the checksum and the bytes still follow the real data,
	// so a case can claim a length that differs from what it carries. A negative argument means
	// the real length, which is why the negative length case passes 0xffff.
	comms_packet_header h{type, sender, number, count, fragment,
		length_field >= 0 ? length_field : static_cast<int>(data.size()),
		get_comms_checksum(data.data(), static_cast<int>(data.size()))};
	write_comms_packet_header(h, bytes.data());
	std::memcpy(bytes.data() + COMMS_PACKET_HEADER_SIZE, data.data(), data.size());
	return bytes;
}

// Byte i is (i * 31 + seed) modulo 256, so seed 3 gives 3, 34, 65 and so on. Seeds that differ
// modulo 256 differ at every position, which tells messages of equal length apart.
std::string pattern(int size, int seed)
{
	std::string s(static_cast<std::size_t>(size), '\0');
	for (int i = 0; i < size; i++)
		s[static_cast<std::size_t>(i)] = static_cast<char>((i * 31 + seed) & 0xff);
	return s;
}

std::string as_text(const std::vector<unsigned char> &bytes)
{
	return std::string(bytes.begin(), bytes.end());
}

// Raised through comms_game.leave_lost_server in the tests that install the hook. It outlives a
// test, so SetUp zeroes it.
int lost_server_reports;
void count_lost_server(int)
{
	lost_server_reports++;
}

int released_players;
// Counts without touching the connection, so it works with whatever the connection's gunship
// pointer holds.
void count_released_player(comms_connection *)
{
	released_players++;
}

// All three peers exist from SetUp on, but second joins the session only in tests that call
// join_test_client. Until then the server's group has first as its one client.
struct Comms : ::testing::Test
{
	test_peer server, first, second;

	void SetUp() override
	{
		comms_game = {};
		lost_server_reports = released_players = 0;
		create_test_peer(server);
		create_test_peer(first);
		create_test_peer(second);
		// The session has to be open before a client can join it.
		open_test_server(server, "Comms Zone");
		join_test_client(first, server);
	}
	void TearDown() override
	{
		// The filter and these settings are shared by the whole process, not held per peer. They
		// are put back here because a failed ASSERT leaves a test early, before any reset of its
		// own.
		net_set_loss_filter(nullptr);
		direct_play_send_flags = 0;
		comms_timeout = 120;
		comms_resend_list_bytes = 64 * 1024 * 1024;
		comms_game = {};
		destroy_test_peer(second);
		destroy_test_peer(first);
		destroy_test_peer(server);
	}
	// Leaves the peer selected as a side effect, so a caller that wants to act as another peer
	// must select that one afterwards.
	int player_of(test_peer &peer)
	{
		select_test_peer(peer);
		return static_cast<int>(get_direct_play_player_id());
	}
	// raw bytes from a peer's player to another, as a hostile peer would send them
	void send_raw(test_peer &from, int to, const std::vector<unsigned char> &bytes)
	{
		select_test_peer(from);
		// Guaranteed delivery applies to this one send. If the ASSERT below fails, it returns from
		// this helper only and the flag stays set until TearDown clears it.
		direct_play_send_flags = DIRECT_PLAY_SEND_GUARANTEED;
		ASSERT_EQ(send_direct_play_message(static_cast<std::uint32_t>(to), bytes.data(), static_cast<int>(bytes.size())), DP_OK);
		direct_play_send_flags = 0;
	}
	std::vector<test_peer *> all(void)
	{
		return {&server, &first, &second};
	}
};

TEST(CommsPackets, ChecksumAndFragmentsFollowTheHeaderRules)
{
	const unsigned char bytes[] = {0xff, 0x01};
	// 0xff + 0x01 = 256 holds only if the bytes are summed as unsigned values; as signed ones they
	// would cancel to 0. Null data or a length of 0 gives 0.
	EXPECT_EQ(get_comms_checksum(bytes, 2), 256);
	EXPECT_EQ(get_comms_checksum(nullptr, 4), 0);
	EXPECT_EQ(get_comms_checksum(bytes, 0), 0);

	// no connection: sends go nowhere but the history keeps every fragment
	test_peer peer;
	create_test_peer(peer);
	release_direct_play_connection();
	struct fragment_case
	{
		int length;
		std::vector<int> fragment_lengths;
	};
	// An empty message still makes one fragment, with no data. A fragment holds up to 512 bytes,
	// so 513 spills one byte into a second fragment and 1100 splits into 512 + 512 + 76.
	for (const fragment_case &c : std::vector<fragment_case>{{0, {0}}, {512, {512}}, {513, {512, 1}}, {1100, {512, 512, 76}}})
	{
		clear_comms_packet_lists();
		std::string data = pattern(c.length, 1);
		send_comms_data(7, PACKET_TYPE_DATA, data.data(), c.length, SEND_TYPE_GROUP);
		std::vector<int> lengths;
		// newest first: walk from the oldest
		std::vector<comms_packet_node *> nodes;
		for (comms_packet_node *node = get_comms_packet_list(COMMS_LIST_SENT); node; node = node->next)
			nodes.insert(nodes.begin(), node);
		for (comms_packet_node *node : nodes)
		{
			comms_packet_header h;
			ASSERT_EQ(read_comms_packet_header(node->packet, node->packet_size, &h), COMMS_DROP_NONE);
			EXPECT_EQ(h.fragment_count, static_cast<int>(c.fragment_lengths.size()));
			// Fragment numbers start at 1, and lengths holds one entry for each fragment already
			// read, so its size plus one is the number due.
			EXPECT_EQ(h.fragment_number, static_cast<int>(lengths.size()) + 1);
			EXPECT_EQ(h.checksum, get_comms_checksum(node->packet + COMMS_PACKET_HEADER_SIZE, h.data_length));
			lengths.push_back(h.data_length);
		}
		EXPECT_EQ(lengths, c.fragment_lengths) << c.length;
	}

	// the history keeps one less than its limit
	clear_comms_packet_lists();
	// One byte makes one packet, so 1000 sends reach the limit exactly and the trim has to drop
	// one.
	for (int i = 0; i < 1000; i++)
		send_comms_data(7, PACKET_TYPE_DATA, "d", 1, SEND_TYPE_GROUP);
	trim_comms_sent_list(1000);
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_SENT), 999);
	destroy_test_peer(peer);
}

TEST_F(Comms, MessagesOfManyFragmentsArriveWholeBothWays)
{
	join_test_client(second, server);
	int server_id = player_of(server);
	int first_id = player_of(first);
	// In fragments of 512 bytes these are 40, 59 and 49 packets. Odd tails, such as 30001 = 58 *
	// 512 + 305, also check that the last fragment keeps its own length.
	std::string down = pattern(20000, 3), group = pattern(30001, 5), up = pattern(25000, 7);

	select_test_peer(server);
	send_comms_data(first_id, PACKET_TYPE_CAMPAIGN_DATA, down.data(), static_cast<int>(down.size()), SEND_TYPE_PERSONAL);
	send_comms_data(static_cast<int>(get_direct_play_group_id()), PACKET_TYPE_DATA, group.data(), static_cast<int>(group.size()), SEND_TYPE_GROUP);
	select_test_peer(first);
	send_comms_data(server_id, PACKET_TYPE_DATA, up.data(), static_cast<int>(up.size()), SEND_TYPE_GROUP);

	ASSERT_TRUE(pump_test_peers(all(), [&] {
		return first.received.size() >= 2 && second.received.size() >= 1 && server.received.size() >= 1;
	}));
	// the two kinds arrive in either order, each whole
	auto of_type = [](const test_peer &peer, int type) {
		// Looks a message up by type because the personal and the group message may come in either
		// order. If there is none, the empty string makes the comparison fail.
		for (const test_peer::message &m : peer.received)
			if (m.type == type)
				return as_text(m.bytes);
		return std::string();
	};
	// Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
	EXPECT_TRUE(of_type(first, PACKET_TYPE_DATA) == group);
	EXPECT_TRUE(of_type(first, PACKET_TYPE_CAMPAIGN_DATA) == down);
	EXPECT_TRUE(of_type(second, PACKET_TYPE_DATA) == group);
	EXPECT_EQ(server.received[0].sender, first_id);
	EXPECT_TRUE(of_type(server, PACKET_TYPE_DATA) == up);
}

// The comms header of a packet that a loss filter sees; false for other traffic.
bool read_filtered_header(const void *data, std::size_t size, comms_packet_header *header)
{
	return read_comms_packet_header(static_cast<const unsigned char *>(data), static_cast<int>(size), header) == COMMS_DROP_NONE;
}

std::set<std::pair<int, int>> lost_once;
int lose_some_fragments_once(std::uint32_t, std::uint32_t, const void *data, std::size_t size)
{
	comms_packet_header h;
	// The insert stands last in the condition, so only packets that match are recorded. Its second
	// member is true just the first time a pair of message and fragment number is seen, so the
	// resent copy passes.
	bool lose = read_filtered_header(data, size, &h) && h.packet_type == PACKET_TYPE_DATA &&
		(h.fragment_number == 1 || h.fragment_number == 4 || h.fragment_number == 9) &&
		lost_once.insert({h.packet_number, h.fragment_number}).second;
	return lose ? NET_FILTER_LOSE : NET_FILTER_DELIVER;
}

TEST_F(Comms, LostFragmentsAreAskedForAgainAndArrive)
{
	lost_once.clear();
	int server_id = player_of(server);
	int first_id = player_of(first);
	// 5000 bytes make 10 fragments, of which 1, 4 and 9 are lost; 3000 bytes make 6, of which 1
	// and 4 are lost. The campaign message the other way passes, as the filter takes only
	// PACKET_TYPE_DATA.
	std::string a = pattern(5000, 11), b = pattern(3000, 13);
	net_set_loss_filter(lose_some_fragments_once);

	// the second message waits behind the first; both lose their first fragment, and
	// nothing follows the second
	select_test_peer(first);
	send_comms_data(server_id, PACKET_TYPE_DATA, a.data(), static_cast<int>(a.size()), SEND_TYPE_GROUP);
	send_comms_data(server_id, PACKET_TYPE_DATA, b.data(), static_cast<int>(b.size()), SEND_TYPE_GROUP);
	// the other way nothing is lost, so the server's requests are handed out in turn
	select_test_peer(server);
	register_connection(first_id);
	send_comms_data(first_id, PACKET_TYPE_CAMPAIGN_DATA, b.data(), static_cast<int>(b.size()), SEND_TYPE_PERSONAL);

	ASSERT_TRUE(pump_test_peers(all(), [&] { return server.received.size() >= 2 && first.received.size() >= 1; }, 500));
	// long enough for any late resend or repeat to arrive: none may be handed out again
	std::uint32_t until = test_clock + 3 * static_cast<std::uint32_t>(comms_packet_timer * 1000);
	// The condition is the clock alone, so the rounds go on after both sides have their messages
	// and a second delivery would show in the exact counts below.
	pump_test_peers(all(), [&] { return test_clock >= until; }, 500);
	ASSERT_EQ(server.received.size(), 2u);
	ASSERT_EQ(first.received.size(), 1u);
	EXPECT_TRUE(second.received.empty());
	for (const test_peer::message &m : server.received)
	{
		EXPECT_EQ(m.sender, first_id);
		EXPECT_EQ(m.kind, SEND_TYPE_GROUP);
	}
	EXPECT_TRUE(as_text(server.received[0].bytes) == a);
	EXPECT_TRUE(as_text(server.received[1].bytes) == b);
	EXPECT_EQ(first.received[0].sender, server_id);
	EXPECT_EQ(first.received[0].type, PACKET_TYPE_CAMPAIGN_DATA);
	EXPECT_TRUE(as_text(first.received[0].bytes) == b);
	select_test_peer(server);
	// At least one request was made, and no record of a request is left once the messages are
	// complete.
	EXPECT_GT(get_connection(first_id)->rerequest_count, 0);
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_REREQUEST), 0);
}

// Player id whose fragment 2 is to be lost. The filter sets it to 0 after the one loss, which lets
// the resend through and lets the test see that the loss took place.
int lose_fragment_two_to;
int lose_fragment_two_once(std::uint32_t, std::uint32_t to, const void *data, std::size_t size)
{
	comms_packet_header h;
	if (!read_filtered_header(data, size, &h))
		return NET_FILTER_DELIVER;
	if (static_cast<int>(to) == lose_fragment_two_to && h.packet_type == PACKET_TYPE_CAMPAIGN_DATA && h.fragment_number == 2)
	{
		lose_fragment_two_to = 0;
		return NET_FILTER_LOSE;
	}
	return NET_FILTER_DELIVER;
}

TEST_F(Comms, ResentFragmentComesFromTheMessageToThatPlayer)
{
	join_test_client(second, server);
	int first_id = player_of(first), second_id = player_of(second);
	select_test_peer(server);
	register_connection(first_id);
	register_connection(second_id);
	// personal numbers count per connection: both messages are number 0 of their own
	std::string a(900, 'A'), b(900, 'B');
	// 900 bytes split into 512 + 388, so the lost fragment is the tail. Both messages share packet
	// number and fragment number, so a resend picked by those numbers alone could put B's into the
	// first player's message.
	lose_fragment_two_to = first_id;
	net_set_loss_filter(lose_fragment_two_once);
	send_comms_data(first_id, PACKET_TYPE_CAMPAIGN_DATA, a.data(), 900, SEND_TYPE_PERSONAL);
	send_comms_data(second_id, PACKET_TYPE_CAMPAIGN_DATA, b.data(), 900, SEND_TYPE_PERSONAL);
	// the next message to the first shows that its first message is incomplete
	send_comms_data(first_id, PACKET_TYPE_CAMPAIGN_DATA, a.data(), 1, SEND_TYPE_PERSONAL);

	ASSERT_TRUE(pump_test_peers(all(), [&] { return first.received.size() >= 2 && second.received.size() >= 1; }, 500));
	EXPECT_EQ(lose_fragment_two_to, 0);
	EXPECT_TRUE(as_text(first.received[0].bytes) == a);
	EXPECT_EQ(as_text(first.received[1].bytes), "A");
	EXPECT_TRUE(as_text(second.received[0].bytes) == b);
}

std::set<std::pair<int, int>> lost_each_way;
int lose_message_one_each_way(std::uint32_t from, std::uint32_t, const void *data, std::size_t size)
{
	comms_packet_header h;
	// Numbers count from 0, so 1 is the second message. The sender is part of the key in the set,
	// which gives each direction one loss of its own.
	bool lose = read_filtered_header(data, size, &h) && h.packet_type == PACKET_TYPE_CAMPAIGN_DATA && h.packet_number == 1 &&
		lost_each_way.insert({static_cast<int>(from), h.packet_number}).second;
	return lose ? NET_FILTER_LOSE : NET_FILTER_DELIVER;
}

TEST_F(Comms, MessageLostEachWayIsRecoveredBothWays)
{
	lost_each_way.clear();
	int server_id = player_of(server);
	int first_id = player_of(first);
	select_test_peer(server);
	register_connection(first_id);
	net_set_loss_filter(lose_message_one_each_way);
	// four personal messages each way, the second lost once in each direction: each
	// side's request for it must not wait behind the message it asks for
	for (int n = 0; n < 4; n++)
	{
		// Lengths run from 100 to 103 down and from 200 to 203 up, so a message out of order or
		// from the other direction cannot compare equal.
		std::string down = pattern(100 + n, n), up = pattern(200 + n, n);
		select_test_peer(server);
		send_comms_data(first_id, PACKET_TYPE_CAMPAIGN_DATA, down.data(), static_cast<int>(down.size()), SEND_TYPE_PERSONAL);
		select_test_peer(first);
		send_comms_data(server_id, PACKET_TYPE_CAMPAIGN_DATA, up.data(), static_cast<int>(up.size()), SEND_TYPE_PERSONAL);
	}
	ASSERT_TRUE(pump_test_peers({&server, &first}, [&] { return server.received.size() >= 4 && first.received.size() >= 4; }, 100));
	// One entry per direction: both losses took place, so the test did not pass on a clean link.
	EXPECT_EQ(lost_each_way.size(), 2u);
	ASSERT_EQ(server.received.size(), 4u);
	ASSERT_EQ(first.received.size(), 4u);
	for (int n = 0; n < 4; n++)
	{
		EXPECT_TRUE(as_text(first.received[static_cast<std::size_t>(n)].bytes) == pattern(100 + n, n)) << n;
		EXPECT_TRUE(as_text(server.received[static_cast<std::size_t>(n)].bytes) == pattern(200 + n, n)) << n;
	}
}

int lost_whole_messages;
int lose_every_packet_once(std::uint32_t, std::uint32_t, const void *data, std::size_t size)
{
	comms_packet_header h;
	// The counter goes up per lost packet and is compared with the message's fragment count. A
	// message of three fragments therefore loses its first three packets, and the copies sent
	// later pass.
	if (read_filtered_header(data, size, &h) && h.packet_type == PACKET_TYPE_CAMPAIGN_DATA && lost_whole_messages < h.fragment_count)
	{
		lost_whole_messages++;
		return NET_FILTER_LOSE;
	}
	return NET_FILTER_DELIVER;
}

TEST_F(Comms, LastMessageOfAStreamIsDeliveredThoughNothingFollowsIt)
{
	lost_whole_messages = 0;
	int first_id = player_of(first);
	select_test_peer(server);
	register_connection(first_id);
	std::string message = pattern(1200, 4);
	net_set_loss_filter(lose_every_packet_once);
	send_comms_data(first_id, PACKET_TYPE_CAMPAIGN_DATA, message.data(), static_cast<int>(message.size()), SEND_TYPE_PERSONAL);
	// 1200 bytes make three fragments, and the filter has taken them all by the time the send
	// returns. The receiver has no later packet that could reveal a gap, so the message can arrive
	// only if the sender repeats it by itself.
	EXPECT_EQ(lost_whole_messages, 3);
	ASSERT_TRUE(pump_test_peers({&server, &first}, [&] { return !first.received.empty(); }, 200));
	std::uint32_t until = test_clock + 3 * static_cast<std::uint32_t>(comms_packet_timer * 1000);
	pump_test_peers({&server, &first}, [&] { return test_clock >= until; }, 200);
	ASSERT_EQ(first.received.size(), 1u);
	EXPECT_TRUE(as_text(first.received[0].bytes) == message);
	select_test_peer(server);
	EXPECT_GT(get_comms_repeated_packet_count(), 0);
	// and the repeats stop once the peer could have counted as lost
	advance_test_clock(static_cast<std::uint32_t>(comms_timeout) * 1000 + 1);
	receive_comms_data();
	// Read after one receive past the timeout, so that a repeat made in that call is already
	// counted. A further resend timeout then passes, and a sender still repeating would raise the
	// number.
	int repeats = get_comms_repeated_packet_count();
	advance_test_clock(static_cast<std::uint32_t>(comms_resend_timeout * 1000) + 1);
	receive_comms_data();
	EXPECT_EQ(get_comms_repeated_packet_count(), repeats);
}

TEST_F(Comms, GroupPacketsAreResentOnlyWhereTheyWent)
{
	join_test_client(second, server);
	int server_id = player_of(server);
	int first_id = player_of(first), second_id = player_of(second);
	// a client's group packets go to the server alone
	select_test_peer(first);
	send_comms_data(server_id, PACKET_TYPE_DATA, "mine", 4, SEND_TYPE_GROUP);
	// The client's first group packet has number 0 and went to the server. The same number asked
	// for by second gives null, since that player was never sent it.
	EXPECT_NE(resend_comms_packet(server_id, 0, 1, SEND_TYPE_GROUP), nullptr);
	EXPECT_EQ(resend_comms_packet(second_id, 0, 1, SEND_TYPE_GROUP), nullptr);
	// the server's go to the group: any member may have them again
	select_test_peer(server);
	// Read before the send, because sending moves the counter on to the next packet.
	int number = get_group_packet_counter();
	send_comms_data(static_cast<int>(get_direct_play_group_id()), PACKET_TYPE_DATA, "ours", 4, SEND_TYPE_GROUP);
	EXPECT_NE(resend_comms_packet(first_id, number, 1, SEND_TYPE_GROUP), nullptr);
	EXPECT_NE(resend_comms_packet(second_id, number, 1, SEND_TYPE_GROUP), nullptr);
	// Two, not three: the resend made while first was selected counts for that peer, not for the
	// server.
	EXPECT_EQ(get_comms_resent_packet_count(), 2);
	reset_comms_counters();
	EXPECT_EQ(get_comms_resent_packet_count(), 0);
}

TEST_F(Comms, SecondRequestForAFragmentWaitsForTheResendTimeout)
{
	select_test_peer(server);
	comms_connection *c = register_connection(player_of(first));
	// player_of has switched the selection to first, so the server is selected again before the
	// requests are made.
	select_test_peer(server);
	// Two equal requests at the same clock time count as one, since the second falls inside the
	// resend timeout of the first.
	request_comms_packet_resend(c, 4, 2, get_system_milliseconds(), SEND_TYPE_PERSONAL);
	request_comms_packet_resend(c, 4, 2, get_system_milliseconds(), SEND_TYPE_PERSONAL);
	EXPECT_EQ(c->rerequest_count, 1);
	// the same numbers of another peer are another packet: asked for at once
	join_test_client(second, server);
	select_test_peer(server);
	comms_connection *other = register_connection(player_of(second));
	select_test_peer(server);
	request_comms_packet_resend(other, 4, 2, get_system_milliseconds(), SEND_TYPE_PERSONAL);
	EXPECT_EQ(other->rerequest_count, 1);
	// One record for each of the two connections, though packet and fragment number are the same.
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_REREQUEST), 2);
	// One millisecond beyond the timeout lets the same fragment be asked for again. The request
	// count rises to 2 while the list keeps its two records, so a repeated request adds no new
	// one.
	advance_test_clock(static_cast<std::uint32_t>(comms_resend_timeout * 1000) + 1);
	request_comms_packet_resend(c, 4, 2, get_system_milliseconds(), SEND_TYPE_PERSONAL);
	EXPECT_EQ(c->rerequest_count, 2);
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_REREQUEST), 2);

	// however many fragments are missing, the list of requests stays bounded
	for (int n = 1; n <= COMMS_MAX_REREQUEST_LIST_SIZE + 100; n++)
		request_comms_packet_resend(c, 9, n, get_system_milliseconds(), SEND_TYPE_GROUP);
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_REREQUEST), COMMS_MAX_REREQUEST_LIST_SIZE);
}

TEST_F(Comms, MalformedPacketsAreDroppedAndCounted)
{
	int server_id = player_of(server);
	int id = player_of(first);
	struct bad_case
	{
		const char *what;
		std::vector<unsigned char> bytes;
		int reason;
	};
	std::vector<unsigned char> short_packet(10, 0);
	// A case gives the packet's fault and the reason it must be counted under. The requests pass
	// an explicit length to std::string because their zero bytes would end a plain literal early;
	// 12 bytes are one entry, so 20 end inside the second.
	std::vector<bad_case> cases = {
		{"shorter than a header", short_packet, COMMS_DROP_TOO_SHORT},
		{"length above the packet size", make_packet(PACKET_TYPE_DATA, id, 0, 1, 1, "abc", 600), COMMS_DROP_BAD_LENGTH},
		{"negative length", make_packet(PACKET_TYPE_DATA, id, 0, 1, 1, "abc", 0xffff), COMMS_DROP_BAD_LENGTH},
		{"length beyond what arrived", make_packet(PACKET_TYPE_DATA, id, 0, 1, 1, "abc", 10), COMMS_DROP_LENGTH_MISMATCH},
		{"length short of what arrived", make_packet(PACKET_TYPE_DATA, id, 0, 1, 1, "abc", 2), COMMS_DROP_LENGTH_MISMATCH},
		{"type none", make_packet(PACKET_TYPE_NONE, id, 0, 1, 1, "abc"), COMMS_DROP_UNKNOWN_TYPE},
		{"type never sent", make_packet(PACKET_TYPE_RESERVED_13, id, 0, 1, 1, "abc"), COMMS_DROP_UNKNOWN_TYPE},
		{"type out of range", make_packet(77, id, 0, 1, 1, "abc"), COMMS_DROP_UNKNOWN_TYPE},
		{"negative type", make_packet(-2, id, 0, 1, 1, "abc"), COMMS_DROP_UNKNOWN_TYPE},
		{"fragment 0", make_packet(PACKET_TYPE_DATA, id, 0, 1, 0, "abc"), COMMS_DROP_BAD_FRAGMENT},
		{"fragment above the count", make_packet(PACKET_TYPE_DATA, id, 0, 2, 3, "abc"), COMMS_DROP_BAD_FRAGMENT},
		{"count 0", make_packet(PACKET_TYPE_DATA, id, 0, 0, 1, "abc"), COMMS_DROP_BAD_FRAGMENT},
		{"count beyond the table", make_packet(PACKET_TYPE_DATA, id, 0, 9000, 1, "abc"), COMMS_DROP_BAD_FRAGMENT},
		{"negative count", make_packet(PACKET_TYPE_DATA, id, 0, -4, -5, "abc"), COMMS_DROP_BAD_FRAGMENT},
		{"someone else's id", make_packet(PACKET_TYPE_DATA, id + 1, 0, 1, 1, "abc"), COMMS_DROP_WRONG_SENDER},
		{"numbered far ahead", make_packet(PACKET_TYPE_DATA, id, COMMS_PACKET_NUMBER_WINDOW + 5, 1, 1, "abc"), COMMS_DROP_OUT_OF_WINDOW},
		{"numbered behind", make_packet(PACKET_TYPE_DATA, id, -1, 1, 1, "abc"), COMMS_DROP_OUT_OF_WINDOW},
		{"short resend request", make_packet(PACKET_TYPE_RESEND_REQUEST, id, 0, 1, 1, std::string(8, '\0')), COMMS_DROP_BAD_REQUEST},
		{"resend request of two fragments", make_packet(PACKET_TYPE_RESEND_REQUEST, id, 0, 2, 1, std::string(12, '\0')), COMMS_DROP_BAD_REQUEST},
		{"resend request of kind 2", make_packet(PACKET_TYPE_RESEND_REQUEST, id, 0, 1, 1, std::string("\0\0\0\0\1\0\0\0\2\0\0\0", 12)), COMMS_DROP_BAD_REQUEST},
		{"resend request of kind 4", make_packet(PACKET_TYPE_RESEND_REQUEST, id, 0, 1, 1, std::string("\0\0\0\0\0\0\0\0\4\0\0\0", 12)), COMMS_DROP_BAD_REQUEST},
		{"resend request of a negative fragment", make_packet(PACKET_TYPE_RESEND_REQUEST, id, 0, 1, 1, std::string("\0\0\0\0\377\377\377\377\0\0\0\0", 12)), COMMS_DROP_BAD_REQUEST},
		{"resend request cut inside its second entry", make_packet(PACKET_TYPE_RESEND_REQUEST, id, 0, 1, 1, std::string(20, '\0')), COMMS_DROP_BAD_REQUEST},
	};
	// Indexed by reason, so cases that share one add up: the four unusable types must give a count
	// of 4 for COMMS_DROP_UNKNOWN_TYPE.
	std::vector<int> expected(NUM_COMMS_DROP_REASONS, 0);
	for (const bad_case &c : cases)
	{
		send_raw(first, server_id, c.bytes);
		expected[static_cast<std::size_t>(c.reason)]++;
	}
	// and one good packet behind them all
	send_raw(first, server_id, make_packet(PACKET_TYPE_DATA, id, 0, 1, 1, "good"));
	// The good packet bears number 0 and fragment 1 like many of the dropped ones. That it is
	// delivered as "good" shows that none of them was kept in its place.
	ASSERT_TRUE(pump_test_peers({&server}, [&] { return !server.received.empty(); }));
	EXPECT_EQ(as_text(server.received[0].bytes), "good");
	select_test_peer(server);
	for (int reason = 1; reason < NUM_COMMS_DROP_REASONS; reason++)
		EXPECT_EQ(get_comms_dropped_packet_count(reason), expected[static_cast<std::size_t>(reason)]) << comms_drop_reason_names[reason];
	// counted afresh from the start-up and from the end of each flight
	reset_comms_counters();
	for (int reason = 1; reason < NUM_COMMS_DROP_REASONS; reason++)
		EXPECT_EQ(get_comms_dropped_packet_count(reason), 0) << comms_drop_reason_names[reason];
}

TEST_F(Comms, FragmentsThatDisagreeOnTheirCountNeverCompleteAMessage)
{
	int server_id = player_of(server);
	int id = player_of(first);
	// fragment 1 says two fragments, the others three: counted by number alone the
	// message would look complete with a fragment of another message in it
	send_raw(first, server_id, make_packet(PACKET_TYPE_DATA, id, 0, 2, 1, "one "));
	send_raw(first, server_id, make_packet(PACKET_TYPE_DATA, id, 0, 3, 2, "bad"));
	send_raw(first, server_id, make_packet(PACKET_TYPE_DATA, id, 0, 3, 3, "three"));
	ASSERT_TRUE(pump_test_peers({&server}, [&] {
		select_test_peer(server);
		return get_comms_packet_list_count(COMMS_LIST_GROUP_RECEIVE) == 2;
	}, 0));
	EXPECT_TRUE(server.received.empty());

	send_raw(first, server_id, make_packet(PACKET_TYPE_DATA, id, 0, 2, 2, "two"));
	// Now fragments 1 and 2 both say two fragments, so "one " and "two" join up. Neither "bad" nor
	// "three" may become part of the message.
	ASSERT_TRUE(pump_test_peers({&server}, [&] { return !server.received.empty(); }, 0));
	EXPECT_EQ(as_text(server.received[0].bytes), "one two");
}

TEST_F(Comms, ConnectionsForUnknownSendersStopAtTheSessionsPlayers)
{
	int server_id = player_of(server);
	int id = player_of(first);
	select_test_peer(server);
	// Takes up as many connections as the session allows players, so the packet from first finds
	// no room for a connection of its own.
	for (int i = 0; i < get_direct_play_session_max_players(); i++)
		register_connection(100000 + i);
	send_raw(first, server_id, make_packet(PACKET_TYPE_BROWSE_REQUEST, id, 0, 1, 1, ""));
	pump_test_peers({&server}, [&] {
		select_test_peer(server);
		return get_comms_dropped_packet_count(COMMS_DROP_TOO_MANY_CONNECTIONS) == 1;
	});
	select_test_peer(server);
	EXPECT_EQ(get_comms_dropped_packet_count(COMMS_DROP_TOO_MANY_CONNECTIONS), 1);
	EXPECT_EQ(get_connection(id), nullptr);
}

TEST_F(Comms, PeerThatGoesSilentIsTimedOut)
{
	join_test_client(second, server);
	comms_game.release_connection_player = count_released_player;
	comms_timeout = 3;
	// the clock stands still between rounds here: nothing may need a resend
	direct_play_send_flags = DIRECT_PLAY_SEND_GUARANTEED;
	int server_id = player_of(server);
	int first_id = player_of(first), second_id = player_of(second);
	// The connections get the addresses of these ints as their gunships, so nothing on this path
	// may read through the pointers.
	static int gunships[2];
	for (test_peer *peer : {&first, &second})
	{
		select_test_peer(*peer);
		send_comms_data(server_id, PACKET_TYPE_DATA, "hello", 5, SEND_TYPE_GROUP);
	}
	ASSERT_TRUE(pump_test_peers({&server}, [&] { return server.received.size() == 2; }, 0));
	select_test_peer(server);
	get_connection(first_id)->gunship = reinterpret_cast<entity *>(&gunships[0]);
	get_connection(second_id)->gunship = reinterpret_cast<entity *>(&gunships[1]);

	// the first keeps talking, the second says nothing
	for (int second_passed = 1; second_passed <= 5; second_passed++)
	{
		advance_test_clock(1000);
		select_test_peer(first);
		send_comms_data(server_id, PACKET_TYPE_DATA, "still here", 10, SEND_TYPE_GROUP);
		// Worked out anew in each round, so the server has taken the message of first before the
		// timeouts are checked. That keeps its silence at one second or less, while second reaches
		// 5 seconds against a limit of 3.
		std::size_t wanted = server.received.size() + 1;
		ASSERT_TRUE(pump_test_peers({&server}, [&] { return server.received.size() == wanted; }, 0));
		select_test_peer(server);
		check_comms_connection_timeouts();
	}
	select_test_peer(server);
	EXPECT_NE(get_connection(first_id), nullptr);
	EXPECT_EQ(get_connection(second_id), nullptr);
	// One release in five checks: a connection that has timed out is not released again in the
	// rounds after it.
	EXPECT_EQ(released_players, 1);
}

int busy_attempts;
int always_busy(std::uint32_t, std::uint32_t, const void *, std::size_t)
{
	busy_attempts++;
	return NET_FILTER_BUSY;
}

std::uint32_t racing_clock_value;
// Each reading moves the clock on by 700 ms, so a wait that watches the clock ends after a few
// readings: 700, 1400 and 2100 ms pass a limit of 2 seconds.
std::uint32_t racing_clock(void)
{
	return racing_clock_value += 700;
}

TEST_F(Comms, BusyLinkEndsTheMessageByTheClockAndReportsTheLossOnce)
{
	comms_game.leave_lost_server = count_lost_server;
	comms_timeout = 2;
	int server_id = player_of(server);
	// 512 + 512 + 476 bytes; sent twice, that makes the six packets expected in the history at the
	// end.
	std::string message = pattern(1500, 2);   // three fragments
	net_set_loss_filter(always_busy);
	busy_attempts = 0;
	set_timing_clock_override(racing_clock);
	select_test_peer(first);
	send_comms_data(server_id, PACKET_TYPE_DATA, message.data(), static_cast<int>(message.size()), SEND_TYPE_PERSONAL);
	send_comms_data(server_id, PACKET_TYPE_DATA, message.data(), static_cast<int>(message.size()), SEND_TYPE_PERSONAL);
	// Back to the clock the fixture's peers run on, so that the rest of the test no longer moves
	// time by reading it.
	set_timing_clock_override([] { return test_clock; });

	// a few tries for the first fragment of each message, none for the rest
	EXPECT_GE(busy_attempts, 4);
	EXPECT_LE(busy_attempts, 10);
	// Both messages run into the busy link, but the loss of the server is reported for the first
	// one only.
	EXPECT_EQ(lost_server_reports, 1);
	// what could not go out is still kept for a later resend
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_SENT), 6);
}

TEST_F(Comms, ClientThatLostTheServerLeavesOnce)
{
	comms_game.leave_lost_server = count_lost_server;
	int server_id = player_of(server);
	select_test_peer(server);
	close_direct_play_session();
	select_test_peer(first);
	std::string message = pattern(1500, 2);
	// The condition itself sends, so each round is another try until the client finds the server
	// gone. The send after the loop must not report it a second time.
	ASSERT_TRUE(pump_test_peers({&first}, [&] {
		send_comms_data(server_id, PACKET_TYPE_DATA, message.data(), static_cast<int>(message.size()), SEND_TYPE_PERSONAL);
		return lost_server_reports > 0;
	}, 0));
	send_comms_data(server_id, PACKET_TYPE_DATA, message.data(), static_cast<int>(message.size()), SEND_TYPE_PERSONAL);
	EXPECT_EQ(lost_server_reports, 1);
}

TEST_F(Comms, DeferredGroupPacketsAreNotAskedForUntilTheirTimeComes)
{
	int server_id = player_of(server);
	int first_id = player_of(first);
	select_test_peer(first);
	comms_connection *c = get_connection(server_id);
	int wanted = c->expected_group_packet_number;
	// a later group packet is held while the one before it is missing
	send_raw(server, first_id, make_packet(PACKET_TYPE_DATA, server_id, wanted + 1, 1, 1, "later"));
	ASSERT_TRUE(pump_test_peers({&first}, [&] {
		select_test_peer(first);
		return get_comms_packet_list_count(COMMS_LIST_GROUP_RECEIVE) == 1;
	}, 0));
	select_test_peer(first);
	defer_group_packet_timers();
	int sender, length;
	unsigned char *data;
	// stamped a second ahead: not an age of almost 50 days
	EXPECT_EQ(get_next_comms_message(SEND_TYPE_GROUP, c, &sender, &data, &length), 0);
	EXPECT_EQ(c->rerequest_count, 0);
	// Half of the second has passed, so the stamp still lies 500 ms ahead and the missing packet
	// must not be asked for yet.
	advance_test_clock(500);
	EXPECT_EQ(get_next_comms_message(SEND_TYPE_GROUP, c, &sender, &data, &length), 0);
	EXPECT_EQ(c->rerequest_count, 0);
	// The remaining 500 ms bring the clock level with the stamp; the hole delay plus 1 ms then
	// makes the held packet old enough for one request.
	advance_test_clock(500 + static_cast<std::uint32_t>(get_comms_hole_delay(c)) + 1);
	EXPECT_EQ(get_next_comms_message(SEND_TYPE_GROUP, c, &sender, &data, &length), 0);
	EXPECT_EQ(c->rerequest_count, 1);
}

// A burst of loss: every message but the last of a run is lost once. The receiver names
// every hole it knows of in one request, so the run is whole again in a few round trips
// instead of one message per resend timeout.
int burst_from, burst_first, burst_last, request_packets, requested_entries, first_request_entries, acknowledgements;
std::set<std::pair<int, int>> burst_lost;
int lose_a_burst_once(std::uint32_t from, std::uint32_t, const void *data, std::size_t size)
{
	comms_packet_header h;
	if (!read_filtered_header(data, size, &h))
		return NET_FILTER_DELIVER;
	const unsigned char *payload = static_cast<const unsigned char *>(data) + COMMS_PACKET_HEADER_SIZE;
	if (h.packet_type == PACKET_TYPE_RESEND_REQUEST)
	{
		int entries = 0;
		// Steps through whole entries only and reads the kind at byte 8 of each. Kinds from
		// COMMS_ACKNOWLEDGE_PERSONAL up are acknowledgements, and lower ones ask for packets.
		for (int at = 0; at + COMMS_RESEND_ENTRY_SIZE <= h.data_length; at += COMMS_RESEND_ENTRY_SIZE)
		{
			int kind = payload[at + 8];
			entries += kind < COMMS_ACKNOWLEDGE_PERSONAL;
			acknowledgements += kind >= COMMS_ACKNOWLEDGE_PERSONAL;
		}
		// Has to come before request_packets is raised, since a count of zero is what marks the
		// first request.
		if (entries && !request_packets)
			first_request_entries = entries;
		requested_entries += entries;
		request_packets += entries > 0;
		return NET_FILTER_DELIVER;
	}
	// burst_last itself is not lost: its arrival shows the receiver that the messages before it
	// are missing. The set lets each fragment through on its second try.
	bool lose = static_cast<int>(from) == burst_from && h.packet_type == PACKET_TYPE_DATA && h.packet_number >= burst_first &&
		h.packet_number < burst_last && burst_lost.insert({h.packet_number, h.fragment_number}).second;
	return lose ? NET_FILTER_LOSE : NET_FILTER_DELIVER;
}

TEST_F(Comms, ABurstOfLossIsAskedForAtOnceAndRepairedAtThePaceOfTheLink)
{
	int first_id = player_of(first);
	select_test_peer(server);
	comms_connection *to_first = register_connection(first_id);
	set_comms_group_packets_needed_from(to_first, get_group_packet_counter());
	burst_from = player_of(server);
	select_test_peer(server);
	burst_first = get_group_packet_counter();
	burst_last = burst_first + 29;
	burst_lost.clear();
	request_packets = requested_entries = first_request_entries = acknowledgements = 0;
	net_set_loss_filter(lose_a_burst_once);
	// single packets, and messages of several fragments
	for (int n = 0; n < 30; n++)
	{
		// Every third message, from n = 0 on, has 1400 bytes and so three fragments. Of the 29
		// lost messages 10 are long and 19 short, 49 packets in all, yet one entry per message is
		// enough to ask for them.
		std::string message = pattern(n % 3 ? 100 : 1400, n);
		send_comms_data(static_cast<int>(get_direct_play_group_id()), PACKET_TYPE_DATA, message.data(), static_cast<int>(message.size()), SEND_TYPE_GROUP);
	}
	std::uint32_t start = test_clock;
	ASSERT_TRUE(pump_test_peers({&server, &first}, [&] { return first.received.size() >= 30; }, 20));
	std::uint32_t took = test_clock - start;
	for (int n = 0; n < 30; n++)
		EXPECT_TRUE(as_text(first.received[static_cast<std::size_t>(n)].bytes) == pattern(n % 3 ? 100 : 1400, n)) << n;
	// the first request asked for all 29 messages (fragment 0: every fragment of one); on a
	// loaded machine the answers can come late enough on the test clock for one more round
	EXPECT_EQ(first_request_entries, 29);
	EXPECT_LE(request_packets, 2);
	// Less than one full resend timeout for the whole run, which asking for one message per
	// timeout could not reach.
	EXPECT_LT(took, static_cast<std::uint32_t>(comms_resend_timeout * 1000));
	std::printf("burst: 29 of 30 messages lost, whole again after %u ms in %d request packets\n", took, request_packets);

	// the answers measured the round trip: the next hole is asked for sooner
	select_test_peer(first);
	comms_connection *to_server = get_connection(burst_from);
	ASSERT_NE(to_server, nullptr);
	EXPECT_GT(to_server->round_trip_samples, 0);
	EXPECT_LT(get_comms_resend_timeout(to_server), static_cast<int>(comms_resend_timeout * 1000));
	EXPECT_GE(get_comms_resend_timeout(to_server), COMMS_MIN_RESEND_TIMEOUT);
	EXPECT_LT(get_comms_hole_delay(to_server), get_comms_resend_timeout(nullptr) / 2);
	// the client told the server what it took: the server keeps nothing for it beyond that
	pump_test_peers({&first, &server}, [&] {
		select_test_peer(server);
		// The server's record of what first still needs has caught up with its own counter, so
		// nothing sent so far is outstanding for that client.
		return to_first->group_packets_needed_from == get_group_packet_counter();
	}, 20);
	EXPECT_GT(acknowledgements, 0);
	EXPECT_EQ(to_first->group_packets_needed_from, get_group_packet_counter());
}

// A peer that does not answer is asked less and less often, never less often than
// comms_resend_timeout; without a measured round trip the timeout is that bound.
TEST_F(Comms, RequestsLeftUnansweredBackOff)
{
	select_test_peer(server);
	comms_connection *c = register_connection(player_of(first));
	int most = static_cast<int>(comms_resend_timeout * 1000);
	EXPECT_EQ(get_comms_resend_timeout(c), most);
	// With samples present the timeout is the smoothed round trip plus four times its variation,
	// 100 + 4 * 10 = 140. It doubles with each unanswered request: 280, 560, 1120; the next would
	// be 2240 and is held at most.
	c->round_trip_samples = 4;
	c->smoothed_round_trip = 100.0f;
	c->round_trip_variation = 10.0f;
	struct backoff_case
	{
		int unanswered;
		int timeout;
	};
	const backoff_case cases[] = {{0, 140}, {1, 280}, {2, 560}, {3, 1120}, {4, most}, {20, most}};
	for (const backoff_case &k : cases)
	{
		c->unanswered_requests = k.unanswered;
		EXPECT_EQ(get_comms_resend_timeout(c), k.timeout) << k.unanswered;
	}
	// a round trip far below the floor is held at it
	c->unanswered_requests = 0;
	// 1 + 4 * 0 = 1 ms would ask again almost at once, so the lower limit takes over.
	c->smoothed_round_trip = 1.0f;
	c->round_trip_variation = 0.0f;
	EXPECT_EQ(get_comms_resend_timeout(c), COMMS_MIN_RESEND_TIMEOUT);
}

// The server keeps what a connected client may still ask for, however much; beyond the
// bound in bytes the client furthest behind is dropped, told why.
TEST_F(Comms, SentPacketsAreKeptForAPeerBehindUntilTheBoundDropsIt)
{
	int first_id = player_of(first);
	select_test_peer(server);
	comms_game.release_connection_player = count_released_player;
	comms_connection *c = register_connection(first_id);
	int from = get_group_packet_counter();
	set_comms_group_packets_needed_from(c, from);
	for (int n = 0; n < 3000; n++)
		send_comms_data(static_cast<int>(get_direct_play_group_id()), PACKET_TYPE_DATA, "d", 1, SEND_TYPE_GROUP);
	trim_comms_sent_list(1000);
	// All 3000 packets stay despite the limit of 1000, because the connection still needs
	// everything from the number noted before the sends.
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_SENT), get_group_packet_counter() - from);
	EXPECT_NE(resend_comms_packet(first_id, from, 1, SEND_TYPE_GROUP), nullptr);

	// once it took up to a number, what is before it may go, down to the history's length;
	// it takes nothing more, so it stays behind by what follows that number
	int server_id = player_of(server);
	select_test_peer(first);
	// Set by hand to act as a client that has taken 2500 of the 3000 messages; the exchange then
	// carries that number to the server.
	get_connection(server_id)->expected_group_packet_number = from + 2500;
	ASSERT_TRUE(exchange_test_peers({&first, &server}, [&] {
		select_test_peer(server);
		return c->group_packets_needed_from == from + 2500;
	}));
	select_test_peer(server);
	trim_comms_sent_list(1000);
	// The client needs only the last 500, fewer than the history keeps anyway, so the ordinary
	// limit of 1000 decides and leaves 999.
	EXPECT_EQ(get_comms_packet_list_count(COMMS_LIST_SENT), 999);
	EXPECT_FALSE(c->dropped);

	// more than the bound: dropped, its player freed, the reason in the dropped packet
	int kept = get_comms_sent_list_bytes();
	// Half of what is kept now puts the history over its bound, so the next trim has to drop the
	// client that holds it back.
	comms_resend_list_bytes = kept / 2;
	trim_comms_sent_list(1000);
	EXPECT_TRUE(c->dropped);
	EXPECT_EQ(released_players, 1);
	EXPECT_LE(get_comms_sent_list_bytes(), comms_resend_list_bytes);
	// The list starts with the newest packet, so its head is the notice sent by the drop itself.
	// The first of its four data bytes is the reason.
	comms_packet_node *newest = get_comms_packet_list(COMMS_LIST_SENT);
	ASSERT_NE(newest, nullptr);
	EXPECT_EQ(newest->header.packet_type, PACKET_TYPE_DROPPED);
	ASSERT_EQ(newest->header.data_length, 4);
	EXPECT_EQ(newest->packet[COMMS_PACKET_HEADER_SIZE], COMMS_DROPPED_TOO_FAR_BEHIND);
	comms_resend_list_bytes = 64 * 1024 * 1024;

	// the client hears it at once, whatever is missing before it
	std::string why;
	// The hook is a lambda without captures, so it reaches the test's local string through this
	// static pointer.
	static std::string *told;
	told = &why;
	comms_game.give_up_session = [](const char *text) { *told = text; };
	ASSERT_TRUE(pump_test_peers({&server, &first}, [&] { return !why.empty(); }));
	EXPECT_EQ(why, comms_dropped_reason_texts[COMMS_DROPPED_TOO_FAR_BEHIND]);
}

TEST_F(Comms, UnknownConnectionCannotBeUnregistered)
{
	select_test_peer(server);
	EXPECT_FATAL(unregister_connection(424242), "Error: unregister_connection, connection_id unknown");
}

}  // namespace
