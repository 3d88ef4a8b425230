// The multiplayer transport between peers in one process on 127.0.0.1.

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/net.h"
#include "tests/net/peers.h"

namespace {

// Waits (a few seconds at most) for a message at the selected peer.
int wait_for_message(test_peer &peer, void *buffer, int size, std::uint32_t *sender)
{
	// The transport calls take no peer argument and act on the selected one, so selecting comes
	// first. The peer is still selected when this returns, and later calls in a test go to it.
	select_test_peer(peer);
	auto start = std::chrono::steady_clock::now();
	while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
	{
		// Zero means nothing has arrived yet, so the returned size also serves as the success
		// flag.
		if (int n = receive_direct_play_message(buffer, size, sender))
			return n;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return 0;
}

// Does not select a peer itself: the condition runs against whichever peer the caller selected
// last.
template <typename F>
bool wait_until(F done)
{
	auto start = std::chrono::steady_clock::now();
	while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
	{
		if (done())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	// One last check, in case the condition became true during the final sleep before the
	// deadline.
	return done();
}

// Gives each test a server already hosting a session and two clients that have not joined it yet;
// a test joins only those it needs.
struct Transport : ::testing::Test
{
	test_peer server, first, second;

	void SetUp() override
	{
		create_test_peer(server);
		create_test_peer(first);
		create_test_peer(second);
		open_test_server(server, "Delta Zone");
	}
	void TearDown() override
	{
		destroy_test_peer(second);
		destroy_test_peer(first);
		destroy_test_peer(server);
		// The join timeout is a global that outlives the peers, and one test lowers it. Resetting
		// it here also covers a test that an ASSERT ends early.
		direct_play_join_timeout = 5000;
	}
	// Leaves the given peer selected, so callers must select again before acting as another one.
	std::uint32_t player_of(test_peer &peer)
	{
		select_test_peer(peer);
		return get_direct_play_player_id();
	}
};

TEST_F(Transport, SessionIsFoundJoinedAndLeft)
{
	int port = get_test_server_port(server);
	std::string address = "127.0.0.1:" + std::to_string(port);

	select_test_peer(first);
	set_direct_play_tcpip_address(address.c_str());
	// the answers are kept, so asking again lists the same session once
	EXPECT_EQ(enumerate_direct_play_sessions(), 1);
	EXPECT_EQ(enumerate_direct_play_sessions(), 1);
	direct_play_session_node *node = get_direct_play_session_list();
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->session.name, "Delta Zone");
	EXPECT_EQ(node->session.user_value, 1);
	EXPECT_EQ(node->session.max_players, DIRECT_PLAY_DEFAULT_MAX_PLAYERS);
	// The server's own player counts as a member, so the count is 1 before any client joins and 2
	// afterwards.
	EXPECT_EQ(node->session.current_players, 1);

	join_test_client(first, server);
	EXPECT_STREQ(get_direct_play_session_name(), "Delta Zone");
	EXPECT_EQ(enumerate_direct_play_groups(), 1);
	EXPECT_EQ(enumerate_direct_play_groups(), 1);
	EXPECT_EQ(get_direct_play_group_list()->next, nullptr);
	EXPECT_EQ(read_direct_play_session_player_count(), 2);

	select_test_peer(server);
	EXPECT_EQ(get_direct_play_session_player_count(), 2);
	set_direct_play_session_name("Renamed");
	set_direct_play_session_user_value(3);
	select_test_peer(first);
	// The server's changes are read on the client only after this call, which must succeed for the
	// two checks below to mean anything.
	ASSERT_EQ(update_direct_play_session_description(), 1);
	EXPECT_EQ(get_direct_play_session_description()->name, "Renamed");
	EXPECT_EQ(get_direct_play_session_description()->user_value, 3);

	// leaving takes the player out of the session
	EXPECT_EQ(close_direct_play_session(), 1);
	select_test_peer(server);
	// The server learns of the departure over the network, so the count is polled until only its
	// own player is left.
	EXPECT_TRUE(wait_until([] { return read_direct_play_session_player_count() == 1; }));

	// once the server has gone, the session cannot be joined
	close_direct_play_session();
	select_test_peer(first);
	// Nobody will answer this join, so the shorter limit keeps the test from waiting up to the
	// usual 5000.
	direct_play_join_timeout = 300;
	EXPECT_EQ(join_direct_play_session(), 0);
}

TEST_F(Transport, MessagesReachPlayersAndTheGroupButNeverTheirSender)
{
	join_test_client(first, server);
	join_test_client(second, server);
	// Both ids are fetched before the loop because player_of changes the selected peer.
	std::uint32_t server_player = player_of(server);
	std::uint32_t first_player = player_of(first);

	for (int guaranteed : {0, 1})
	{
		direct_play_send_flags = guaranteed ? DIRECT_PLAY_SEND_GUARANTEED : 0;
		SCOPED_TRACE(guaranteed);

		// the group holds the clients' players; every player includes the server's
		select_test_peer(first);
		// Sizes include the terminating zero, 8 + 1 here and 6 + 1 below, so the received buffer
		// can be compared as a string.
		ASSERT_EQ(send_direct_play_message(get_direct_play_group_id(), "to group", 9), DP_OK);
		ASSERT_EQ(send_direct_play_message(DIRECT_PLAY_ALL_PLAYERS, "to all", 7), DP_OK);
		char buffer[64] = {};
		std::uint32_t sender = 0;
		EXPECT_EQ(wait_for_message(second, buffer, sizeof buffer, &sender), 9);
		EXPECT_STREQ(buffer, "to group");
		EXPECT_EQ(sender, first_player);
		EXPECT_EQ(wait_for_message(second, buffer, sizeof buffer, &sender), 7);
		// The server is outside the group, so its first message must be the 7 bytes sent to all; a
		// group message that reached it would show up here as 9.
		EXPECT_EQ(wait_for_message(server, buffer, sizeof buffer, &sender), 7);
		EXPECT_STREQ(buffer, "to all");
		EXPECT_EQ(sender, first_player);

		select_test_peer(server);
		ASSERT_EQ(send_direct_play_message(first_player, "to one", 7), DP_OK);
		EXPECT_EQ(wait_for_message(first, buffer, sizeof buffer, &sender), 7);
		// An echo of "to all" would also be 7 bytes long, so the sender and the text are what tell
		// the two apart.
		EXPECT_EQ(sender, server_player);
		EXPECT_STREQ(buffer, "to one");
	}
	direct_play_send_flags = 0;

	// nothing came back to the first client, nor went to the second
	select_test_peer(first);
	char buffer[64];
	EXPECT_EQ(receive_direct_play_message(buffer, sizeof buffer), 0);
	select_test_peer(second);
	EXPECT_EQ(receive_direct_play_message(buffer, sizeof buffer), 0);
	select_test_peer(server);
	EXPECT_EQ(send_direct_play_message(0x7fff1234u, "x", 1), DPERR_INVALIDPLAYER);
}

TEST_F(Transport, MessageLargerThanTheBufferIsDroppedNotLeftQueued)
{
	join_test_client(first, server);
	std::uint32_t first_player = player_of(first);
	// Guaranteed delivery, because the test relies on both messages arriving.
	direct_play_send_flags = DIRECT_PLAY_SEND_GUARANTEED;
	select_test_peer(server);
	std::string big(600, 'b');
	ASSERT_EQ(send_direct_play_message(first_player, big.data(), static_cast<int>(big.size())), DP_OK);
	ASSERT_EQ(send_direct_play_message(first_player, "small", 6), DP_OK);
	direct_play_send_flags = 0;

	select_test_peer(first);
	ASSERT_TRUE(wait_until([] { return receive_direct_play_message(nullptr, 0) != 0; }));
	// A null buffer of size 0 reports the size of the waiting message without removing it, which
	// is why the second call still sees 600.
	EXPECT_EQ(receive_direct_play_message(nullptr, 0), 600);
	char buffer[100];
	// With a real buffer of 100 bytes the 600-byte message is discarded, and the wait goes on to
	// "small", 5 letters and a terminator.
	EXPECT_EQ(wait_for_message(first, buffer, sizeof buffer, nullptr), 6);
	EXPECT_STREQ(buffer, "small");
	// Exactly one drop: the size queries above do not count as drops.
	EXPECT_EQ(get_direct_play_dropped_message_count(), 1u);
}

TEST_F(Transport, MemberThatLostItsHostFailsToSend)
{
	join_test_client(first, server);
	select_test_peer(server);
	close_direct_play_session();
	select_test_peer(first);
	// The loss is noticed only after a while, so sends are repeated until one reports it.
	EXPECT_TRUE(wait_until([] { return send_direct_play_message(0, "x", 1) == DPERR_CONNECTIONLOST; }));
}

TEST(TransportSession, FullSessionRefusesTheNextMember)
{
	ASSERT_TRUE(net_initialise());
	// The 99 must match the value given when joining. With a limit of 2, the host takes one place
	// and the first member the other, leaving none for the next.
	net_session_description description{99, direct_play_application_id, 0, 2, 0, 0, "small"};
	int result;
	// Port 0 lets the system pick a free port, which is then read back from the endpoint for the
	// joins.
	net_endpoint *host = net_host_session("127.0.0.1", 0, description, &result);
	ASSERT_NE(host, nullptr);
	std::uint16_t port = net_get_endpoint_port(host);
	net_endpoint *member = net_join_session("127.0.0.1", port, direct_play_application_id, 99, 3000, nullptr, &result);
	EXPECT_NE(member, nullptr);
	net_endpoint *late = net_join_session("127.0.0.1", port, direct_play_application_id, 99, 3000, nullptr, &result);
	EXPECT_EQ(late, nullptr);
	EXPECT_EQ(result, NET_ERROR_SESSION_FULL);
	// Asks for 98 where 99 is hosted; only the refusal is checked, not its error code.
	net_endpoint *stranger = net_join_session("127.0.0.1", port, direct_play_application_id, 98, 3000, nullptr, &result);
	EXPECT_EQ(stranger, nullptr);
	net_close_endpoint(member);
	net_close_endpoint(host);
}

TEST(TransportState, WithoutAConnectionNothingOpens)
{
	test_peer peer;
	create_test_peer(peer);
	// A new peer comes with a connection, so it has to be released to reach the state under test.
	release_direct_play_connection();
	// a session cannot be made without a connection to make it on
	EXPECT_EQ(create_direct_play_session(1), 0);
	EXPECT_EQ(join_direct_play_session(), 0);
	EXPECT_EQ(enumerate_direct_play_sessions(), 0);
	EXPECT_EQ(send_direct_play_message(0, "x", 1), 0);
	EXPECT_EQ(receive_direct_play_message(nullptr, 0), 0);
	destroy_test_peer(peer);
}

TEST(TransportState, NamesErrorsSortingAndLinksNotOffered)
{
	test_peer peer;
	create_test_peer(peer);
	EXPECT_STREQ(get_direct_play_group_name(), "Unnamed Group");
	set_direct_play_player_name(nullptr);
	EXPECT_STREQ(get_direct_play_player_name(), "No Name");
	EXPECT_STREQ(get_direct_play_error_string(DPERR_BUSY), "DPERR_BUSY");
	EXPECT_STREQ(get_direct_play_error_string(DPERR_LOGONDENIED), "DPERR_LOGONDENIED");
	// An unknown code gives a fallback text rather than a null pointer.
	EXPECT_STREQ(get_direct_play_error_string(-5), "NO_DPLAY_ERROR_MESSAGE_FOUND");

	// The sessions are put into the list directly, without any network, in an order that is not
	// sorted.
	for (const char *name : {"beta", "Alpha", "gamma"})
	{
		direct_play_session_description session{};
		session.name = name;
		std::uint32_t timeout = 0;
		EXPECT_EQ(add_direct_play_session(&session, &timeout, 0, nullptr), 1);
	}
	sort_direct_play_sessions();
	std::string order;
	for (direct_play_session_node *node = get_direct_play_session_list(); node; node = node->next)
		order += node->session.name + " ";
	// Descending by name. Merely reversing the order of insertion would give gamma, Alpha, beta,
	// so this shows that the sort did the work.
	EXPECT_EQ(order, "gamma beta Alpha ");

	direct_play_connection_node *connections = get_direct_play_connection_list();
	ASSERT_NE(connections, nullptr);
	// TCP/IP is the single connection on offer; the modem calls below report failure with 0 and
	// the modem list is null.
	EXPECT_EQ(connections->service_provider, DIRECT_PLAY_SERVICE_PROVIDER_TCPIP);
	EXPECT_EQ(connections->next, nullptr);
	EXPECT_EQ(dial_direct_play_modem("modem", "555"), 0);
	EXPECT_EQ(answer_direct_play_modem(nullptr, 0), 0);
	EXPECT_EQ(get_direct_play_modem_name_list(), nullptr);
	destroy_test_peer(peer);
}

}  // namespace
