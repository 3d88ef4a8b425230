// Peers in one process for the network tests.

#include "tests/net/peers.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/system/timing.h"

// Runs several network peers on one thread by making one peer's transport and comms contexts
// current before work is done for it. A test creates its peers, opens a session on one and joins
// it from the others; the join reads the port, ids and counter while the server is selected, then
// selects the client and uses them. The pumping loop then visits the peers in turn until a
// condition holds. Helpers leave the peer they last selected current, so a caller selects again
// before touching another. The peers share test_clock, which the loop advances between rounds.
std::uint32_t test_clock = 1000000;

namespace {

std::uint32_t read_test_clock(void)
{
	return test_clock;
}

}  // namespace

void advance_test_clock(std::uint32_t milliseconds)
{
	test_clock += milliseconds;
}

void create_test_peer(test_peer &peer)
{
	// window requests (the transport's release) then run in place on the test's thread
	platform_mark_window_thread();
	// destroy_test_peer leaves this override in place, so a fixture puts the real clock back
	// itself with set_timing_clock_override(nullptr), as SessionListJoin does.
	set_timing_clock_override(read_test_clock);
	peer.transport = create_direct_play_context();
	peer.comms = create_comms_context();
	select_test_peer(peer);
	initialise_direct_play();
	initialise_comms();
	// A failed ASSERT returns from this function only; the calling test goes on unless it checks
	// for the failure.
	ASSERT_EQ(initialise_direct_play_connection(get_direct_play_connection_list()), 1);
}

void destroy_test_peer(test_peer &peer)
{
	destroy_comms_context(peer.comms);
	destroy_direct_play_context(peer.transport);
	peer.comms = nullptr;
	peer.transport = nullptr;
	// Nothing stays selected after this, even if another peer was current, so a surviving peer has
	// to be selected again before use.
	select_direct_play_context(nullptr);
	select_comms_context(nullptr);
}

void select_test_peer(test_peer &peer)
{
	select_direct_play_context(peer.transport);
	select_comms_context(peer.comms);
}

void open_test_server(test_peer &server, const char *session_name)
{
	select_test_peer(server);
	direct_play_host_address = "127.0.0.1";
	// Port 0 asks for a free port; the number really in use is read back through
	// get_test_server_port.
	direct_play_session_port = 0;
	set_direct_play_session_name(session_name);
	ASSERT_EQ(create_direct_play_session(1), 1);
	ASSERT_EQ(update_direct_play_session_description(), 1);
	ASSERT_EQ(create_direct_play_group(), 1);
	ASSERT_EQ(create_direct_play_player(), 1);
	set_comms_model(COMMS_MODEL_SERVER);
	// The server's id is its own player's id, so the player has to exist first.
	set_server_id(static_cast<int>(get_direct_play_player_id()));
	// the group counter moves past 0, which a client takes for "not known yet"
	send_comms_data(static_cast<int>(get_direct_play_group_id()), PACKET_TYPE_DATA, "x", 1, SEND_TYPE_GROUP);
}

int get_test_server_port(test_peer &server)
{
	select_test_peer(server);
	return get_direct_play_session_port();
}

void enter_test_session(test_peer &client, test_peer &server)
{
	int port = get_test_server_port(server);
	// Relies on the server still being selected by get_test_server_port; the name is held here
	// before the switch to the client.
	std::string name = get_direct_play_session_name();

	select_test_peer(client);
	std::string address = "127.0.0.1:" + std::to_string(port);
	set_direct_play_tcpip_address(address.c_str());
	// The search ends as soon as the named host answers; the longer wait is only for a
	// host slowed down by a loaded machine or a sanitizer.
	int search_wait = direct_play_search_wait;
	direct_play_search_wait = 2000;
	int sessions = enumerate_direct_play_sessions();
	// Put back before the assertions, so a failed search does not leave the long wait to later
	// tests.
	direct_play_search_wait = search_wait;
	ASSERT_GE(sessions, 1);
	direct_play_session_node *node = get_direct_play_session_list();
	while (node && node->session.name != name)
		node = node->next;
	ASSERT_NE(node, nullptr);
	set_direct_play_chosen_session(&node->session);
	ASSERT_EQ(join_direct_play_session(), 1);
	ASSERT_EQ(create_direct_play_player(), 1);
	ASSERT_EQ(enumerate_direct_play_groups(), 1);
	set_direct_play_joined_group(get_direct_play_group_list());
}

void join_test_client(test_peer &client, test_peer &server)
{
	select_test_peer(server);
	int server_id = get_server_id();
	// Read while the server is current. The client's connection starts from this count, so it does
	// not wait for group packets sent before it joined.
	int group_counter = get_group_packet_counter();
	enter_test_session(client, server);
	ASSERT_EQ(join_direct_play_group(), 1);
	set_comms_model(COMMS_MODEL_CLIENT);
	set_server_id(server_id);
	comms_connection *connection = register_connection(server_id);
	connection->expected_group_packet_number = group_counter;
}

namespace {

bool run_test_peers(const std::vector<test_peer *> &peers, const std::function<bool()> &done, std::uint32_t step, bool take)
{
	auto start = std::chrono::steady_clock::now();
	while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
	{
		for (test_peer *peer : peers)
		{
			select_test_peer(*peer);
			receive_comms_data();
			if (!take)
				continue;
			for (comms_connection *c = get_comms_connection_list(); c;)
			{
				// The next connection is noted before this one's messages are taken, so the walk
				// does not need c afterwards.
				comms_connection *next = c->next;
				for (int kind : {SEND_TYPE_GROUP, SEND_TYPE_PERSONAL})
				{
					int sender = 0, length = 0;
					unsigned char *data = nullptr;
					// Type 0 ends the messages of this kind. The bytes are copied into received,
					// so they do not depend on the comms buffer.
					while (int type = get_next_comms_message(kind, c, &sender, &data, &length))
						peer->received.push_back({type, sender, kind, std::vector<unsigned char>(data, data + length)});
				}
				c = next;
			}
		}
		// Asked once every peer has had its turn and before the clock moves: success in the first
		// round leaves test_clock as it was.
		if (done())
			return true;
		advance_test_clock(step);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return done();
}

}  // namespace

bool pump_test_peers(std::vector<test_peer *> peers, const std::function<bool()> &done, std::uint32_t step)
{
	return run_test_peers(peers, done, step, true);
}

bool exchange_test_peers(std::vector<test_peer *> peers, const std::function<bool()> &done, std::uint32_t step)
{
	return run_test_peers(peers, done, step, false);
}
