#pragma once
// Several copies of the game's network side in one process, on 127.0.0.1: each peer
// has its own transport and comms state, selected in turn on the test's thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/dplay/dplay.h"
#include "source/comms/comms.h"

struct test_peer
{
	direct_play_context *transport = nullptr;
	comms_context *comms = nullptr;
	// messages handed out by get_next_comms_message, in order
	struct message
	{
		int type;
		int sender;
		int kind;
		std::vector<unsigned char> bytes;
	};
	std::vector<message> received;
};

// A clock the tests move by hand (comms timers read it).
extern std::uint32_t test_clock;
void advance_test_clock(std::uint32_t milliseconds);

// Transport and comms for one peer: connection initialised, nothing open.
void create_test_peer(test_peer &peer);
void destroy_test_peer(test_peer &peer);
void select_test_peer(test_peer &peer);

// The server: a session on 127.0.0.1 at a free port, its group and player.
void open_test_server(test_peer &server, const char *session_name);
// A client: finds the server's session, joins it, makes its player and chooses the
// session's group, leaving the rest of the join to the caller.
void enter_test_session(test_peer &client, test_peer &server);
// A client: finds the server's session, joins it and its group, takes the server as
// its one connection (as the session information would).
void join_test_client(test_peer &client, test_peer &server);

// Receives on every peer (which answers resend requests) and hands out complete messages
// until done() or a few seconds have passed; the test clock moves on by step each
// round so that resend timers run. true when done() was reached.
bool pump_test_peers(std::vector<test_peer *> peers, const std::function<bool()> &done, std::uint32_t step = 50);
// As pump_test_peers, but no message is taken: each peer's streams stay where they
// were, so what it acknowledges does not move on while the test waits.
bool exchange_test_peers(std::vector<test_peer *> peers, const std::function<bool()> &done, std::uint32_t step = 50);

// The port the server's session listens on.
int get_test_server_port(test_peer &server);
