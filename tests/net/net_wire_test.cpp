// The transport's own messages and the host's answers to its members.

#include <cstring>

#include <gtest/gtest.h>

#include "engine/platform/net_session.h"
#include "engine/platform/net_wire.h"

namespace {

// The name must stay 12 characters long, because MalformedMessagesAreRefused steps back 12 bytes
// from the end of a welcome to reach what stands before the name. The 77 is repeated in the hello
// that host_fixture::admit writes.
net_session_description sample_session(int max_players)
{
	return {0x1122334455667788ull, 77, 1, max_players, 0, 3, "Falxon Front"};
}

TEST(NetWire, MessagesReadBackAsWritten)
{
	// One buffer and one message serve each round trip in turn, so a writer has to replace what
	// the buffer held. Bytes left behind a welcome, for example, would make it unreadable.
	std::vector<std::uint8_t> bytes;
	net_message m;

	net_write_welcome(bytes, sample_session(16));
	ASSERT_TRUE(net_read_message(bytes.data(), bytes.size(), &m));
	EXPECT_EQ(m.kind, NET_MESSAGE_WELCOME);
	EXPECT_EQ(m.session.instance, 0x1122334455667788ull);
	EXPECT_EQ(m.session.max_players, 16);
	EXPECT_EQ(m.session.user_value, 3);
	EXPECT_EQ(m.session.name, "Falxon Front");

	// Distinct numbers (9, 5, 6) let a swapped field show up: the second argument, 6, has to come
	// back in b.
	net_write_request(bytes, 9, NET_REQUEST_ADD_PLAYER_TO_GROUP, 5, 6, "");
	ASSERT_TRUE(net_read_message(bytes.data(), bytes.size(), &m));
	EXPECT_EQ(m.operation, NET_REQUEST_ADD_PLAYER_TO_GROUP);
	EXPECT_EQ(m.sequence, 9u);
	EXPECT_EQ(m.b, 6u);

	std::vector<net_group_entry> groups{{42, "Unnamed Group"}};
	net_write_reply(bytes, 4, NET_REQUEST_ENUMERATE_GROUPS, NET_OK, 1, nullptr, &groups);
	ASSERT_TRUE(net_read_message(bytes.data(), bytes.size(), &m));
	ASSERT_EQ(m.groups.size(), 1u);
	EXPECT_EQ(m.groups[0].id, 42u);

	const char payload[] = "abc";
	// The array holds four bytes with its terminator, but only three are sent, so the payload is
	// compared by length and not as a string.
	net_write_data(bytes, 3, 0, payload, 3);
	ASSERT_TRUE(net_read_message(bytes.data(), bytes.size(), &m));
	EXPECT_EQ(m.from, 3u);
	ASSERT_EQ(m.payload_size, 3u);
	EXPECT_EQ(std::memcmp(m.payload, "abc", 3), 0);

	// Enumeration messages have readers of their own and do not go through net_read_message.
	std::uint32_t application = 0;
	net_write_enumeration_query(bytes, 77);
	EXPECT_TRUE(net_read_enumeration_query(bytes.data(), bytes.size(), &application));
	EXPECT_EQ(application, 77u);
	net_write_enumeration_answer(bytes, sample_session(4));
	net_session_description found;
	ASSERT_TRUE(net_read_enumeration_answer(bytes.data(), bytes.size(), &found));
	EXPECT_EQ(found.name, "Falxon Front");
}

TEST(NetWire, MalformedMessagesAreRefused)
{
	std::vector<std::uint8_t> welcome;
	net_write_welcome(welcome, sample_session(16));
	std::vector<std::uint8_t> reply;
	std::vector<net_group_entry> groups{{42, "G"}};
	net_write_reply(reply, 4, NET_REQUEST_ENUMERATE_GROUPS, NET_OK, 1, nullptr, &groups);

	struct bad_case
	{
		const char *what;
		std::vector<std::uint8_t> bytes;
	};
	// Most cases damage a valid message in one place. The lambdas edit copies, so welcome stays
	// whole for the check after the loop. In a welcome the name comes last with its two length
	// bytes before it, so size - 14 and size - 13 turn a length of 12 into 0xffff, or 65535.
	// Taking 3 bytes off the end leaves 9 of the 12 characters. Byte 14 of the reply is set to 200
	// although a single group follows.
	std::vector<bad_case> cases = {
		{"empty", {}},
		{"unknown kind", {99, 0, 0, 0}},
		{"hello cut short", {NET_MESSAGE_HELLO, 1, 2, 3}},
		{"welcome cut in its name", std::vector<std::uint8_t>(welcome.begin(), welcome.end() - 3)},
		{"welcome with bytes behind", [&] { auto b = welcome; b.push_back(0); return b; }()},
		{"name longer than allowed", [&] { auto b = welcome; b[b.size() - 12 - 2] = 0xff; b[b.size() - 12 - 1] = 0xff; return b; }()},
		{"group count larger than the list", [&] { auto b = reply; b[14] = 200; return b; }()},
		{"request of no operation", {NET_MESSAGE_REQUEST, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
		{"refuse without reason", {NET_MESSAGE_REFUSE, 0, 0, 0, 0}},
		{"data without its header", {NET_MESSAGE_DATA, 1, 0, 0}},
	};
	for (const bad_case &c : cases)
	{
		net_message m;
		// For the empty case data() may be null with a size of 0, so the reader must check the
		// size before it touches a byte. EXPECT lets the remaining cases run after one fails, and
		// the label tells which it was.
		EXPECT_FALSE(net_read_message(c.bytes.data(), c.bytes.size(), &m)) << c.what;
	}
	net_session_description found;
	// A well-formed welcome is still no enumeration answer, although both are written from a
	// session description.
	EXPECT_FALSE(net_read_enumeration_answer(welcome.data(), welcome.size(), &found));
}

// A host with members 0 and 1 admitted.
struct host_fixture : ::testing::Test
{
	net_session_table table;
	std::vector<net_delivery> out;
	std::uint32_t host_player = 0;

	void SetUp() override
	{
		// The limit of 3 is used up by the host's player and one player for each of the two
		// members.
		net_session_reset(table, sample_session(3), 6);
		ASSERT_EQ(net_session_create_player(table, NET_OWNER_HOST, "server", 1, &host_player), NET_OK);
		admit(0);
		admit(1);
	}
	void admit(int owner)
	{
		std::vector<std::uint8_t> hello;
		net_write_hello(hello, 77, table.description.instance);
		// Clearing first leaves only the answers to this hello in out, which is what the tests
		// read after calling admit.
		out.clear();
		net_session_handle_member_message(table, owner, hello.data(), hello.size(), true, out);
	}
	std::uint32_t request_player(int owner)
	{
		std::vector<std::uint8_t> request;
		net_write_request(request, 1, NET_REQUEST_CREATE_PLAYER, 0, 0, "pilot");
		out.clear();
		net_session_handle_member_message(table, owner, request.data(), request.size(), true, out);
		net_message reply;
		// at() throws when the host gave no answer, so the test fails there instead of reading
		// past the end of the vector.
		EXPECT_TRUE(net_read_message(out.at(0).bytes.data(), out.at(0).bytes.size(), &reply));
		return reply.value;
	}
};

TEST_F(host_fixture, SessionOverItsPlayerLimitRefusesNewMembers)
{
	// Neither member has created a player yet, but the host's player and the two admitted members
	// already fill the 3 places, so a third hello is answered with a refusal.
	admit(2);
	ASSERT_EQ(out.size(), 1u);
	net_message m;
	ASSERT_TRUE(net_read_message(out[0].bytes.data(), out[0].bytes.size(), &m));
	EXPECT_EQ(m.kind, NET_MESSAGE_REFUSE);
	EXPECT_EQ(m.refuse_reason, NET_REFUSE_SESSION_FULL);
}

TEST_F(host_fixture, MembersSpeakOnlyForTheirOwnPlayers)
{
	std::uint32_t first = request_player(0);
	std::uint32_t second = request_player(1);
	ASSERT_NE(first, 0u);
	ASSERT_NE(second, 0u);

	// member 1 pretends to be member 0's player
	std::vector<std::uint8_t> forged;
	// The sender id inside the message belongs to member 0, while the call below names member 1 as
	// the owner it came from. The host has to go by the owner.
	net_write_data(forged, first, host_player, "x", 1);
	out.clear();
	std::uint64_t dropped = table.dropped_messages;
	net_session_handle_member_message(table, 1, forged.data(), forged.size(), true, out);
	EXPECT_TRUE(out.empty());
	EXPECT_EQ(table.dropped_messages, dropped + 1);

	std::vector<std::uint8_t> destroy;
	// Unlike forged data, which is dropped and counted without an answer, a forbidden request gets
	// a reply that carries the error, and the player stays in the table.
	net_write_request(destroy, 2, NET_REQUEST_DESTROY_PLAYER, first, 0, "");
	out.clear();
	net_session_handle_member_message(table, 1, destroy.data(), destroy.size(), true, out);
	net_message reply;
	ASSERT_TRUE(net_read_message(out.at(0).bytes.data(), out.at(0).bytes.size(), &reply));
	EXPECT_EQ(reply.result, NET_ERROR_ACCESS_DENIED);
	EXPECT_NE(net_session_find_player(table, first), nullptr);
}

TEST_F(host_fixture, GroupMessagesReachMembersButNotTheSender)
{
	std::uint32_t first = request_player(0);
	// This player is left out of the group, so the single delivery expected below also shows that
	// outsiders get nothing. It is counted again after member 0 is removed.
	std::uint32_t second = request_player(1);
	std::uint32_t group = 0;
	ASSERT_EQ(net_session_create_group(table, "G", &group), NET_OK);
	ASSERT_EQ(net_session_add_player_to_group(table, NET_OWNER_HOST, group, host_player), NET_OK);
	ASSERT_EQ(net_session_add_player_to_group(table, 0, group, first), NET_OK);
	(void)second;

	std::vector<std::uint8_t> data;
	net_write_data(data, first, group, "hi", 2);
	out.clear();
	// The false marks the message as not reliable, and the delivery made from it must keep that
	// mark.
	net_session_handle_member_message(table, 0, data.data(), data.size(), false, out);
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].owner, NET_OWNER_HOST);
	EXPECT_FALSE(out[0].reliable);

	// a member that leaves takes its players with it
	net_session_remove_owner(table, 0);
	EXPECT_EQ(net_session_find_player(table, first), nullptr);
	// Of three players, the one of member 0 is gone, which leaves the host's and member 1's.
	EXPECT_EQ(table.description.current_players, 2);
}

TEST_F(host_fixture, MessagesBeforeTheGreetingAreDropped)
{
	std::vector<std::uint8_t> data;
	// The sender id is that of an existing player, so the drop comes from the owners 4 and 99,
	// neither of which has sent a hello.
	net_write_data(data, host_player, 0, "x", 1);
	out.clear();
	net_session_handle_member_message(table, 4, data.data(), data.size(), true, out);
	net_session_handle_member_message(table, 99, data.data(), data.size(), true, out);
	EXPECT_TRUE(out.empty());
	// The exact count also requires that the two admissions in SetUp dropped nothing.
	EXPECT_EQ(table.dropped_messages, 2u);
}

}  // namespace
