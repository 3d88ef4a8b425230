// Feeds arbitrary session messages, as hostile members could send them, to a session
// host's reader, and arbitrary bytes to a member's readers.
//
// Input: records of {owner byte, uint16 length, bytes}. Owner bit 7: the member leaves
// instead; bit 6: the bytes go to a member's readers instead of the host.
//
// "--write-seeds DIR" writes real messages as seeds.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/net_session.h"
#include "engine/platform/net_wire.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

const std::uint64_t instance = 0x0102030405060708ull;
const std::uint32_t application = 0x46584452u;
const int owners = 6;

net_session_description session(void)
{
	return {instance, application, 1, 4, 0, 1, "Fuzz Zone"};
}

void append_record(std::vector<unsigned char> &seed, int owner, const std::vector<std::uint8_t> &bytes)
{
	seed.push_back(static_cast<unsigned char>(owner));
	seed.push_back(static_cast<unsigned char>(bytes.size()));
	seed.push_back(static_cast<unsigned char>(bytes.size() >> 8));
	seed.insert(seed.end(), bytes.begin(), bytes.end());
}

void write_seeds(const char *folder)
{
	std::vector<unsigned char> seed;
	std::vector<std::uint8_t> bytes;
	for (int owner : {0, 1})
	{
		net_write_hello(bytes, application, instance);
		append_record(seed, owner, bytes);
		net_write_request(bytes, 1, NET_REQUEST_CREATE_PLAYER, 0, 0, "pilot");
		append_record(seed, owner, bytes);
	}
	net_write_request(bytes, 2, NET_REQUEST_CREATE_GROUP, 0, 0, "group");
	append_record(seed, 0, bytes);
	// ids are handed out from the instance: the first players get these
	std::uint32_t first = static_cast<std::uint32_t>(instance) | 1;
	net_write_request(bytes, 3, NET_REQUEST_ADD_PLAYER_TO_GROUP, first + 2, first, "");
	append_record(seed, 0, bytes);
	net_write_data(bytes, first, 0, "hello", 5);
	append_record(seed, 0, bytes);
	net_write_data(bytes, first + 1, first + 2, "group", 5);
	append_record(seed, 1, bytes);
	net_write_request(bytes, 4, NET_REQUEST_ENUMERATE_GROUPS, 0, 0, "");
	append_record(seed, 1, bytes);
	net_write_welcome(bytes, session());
	append_record(seed, 0x40, bytes);
	std::vector<net_group_entry> groups{{7, "group"}};
	net_write_reply(bytes, 4, NET_REQUEST_ENUMERATE_GROUPS, 0, 1, nullptr, &groups);
	append_record(seed, 0x40, bytes);
	net_write_enumeration_answer(bytes, session());
	append_record(seed, 0x40, bytes);
	append_record(seed, 0x81, {});

	write_seed_file(std::string(folder) + "/seed_session", seed);
}

void check_deliveries(const std::vector<net_delivery> &out)
{
	for (const net_delivery &d : out)
	{
		net_message m;
		// whatever the host sends must read back
		if ((d.owner < 0 && d.owner != NET_OWNER_HOST) || d.owner >= owners || !net_read_message(d.bytes.data(), d.bytes.size(), &m))
			std::abort();
	}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	net_session_table table;
	net_session_reset(table, session(), owners);
	std::uint32_t host_player;
	net_session_create_player(table, NET_OWNER_HOST, "server", 1, &host_player);
	std::vector<net_delivery> out;

	std::size_t at = 0;
	while (at + 3 <= size)
	{
		int owner = data[at];
		std::size_t length = data[at + 1] | (data[at + 2] << 8);
		at += 3;
		length = std::min(length, size - at);
		const std::uint8_t *bytes = data + at;
		at += length;

		if (owner & 0x80)
		{
			net_session_remove_owner(table, owner & 7);
			continue;
		}
		if (owner & 0x40)
		{
			net_message m;
			net_read_message(bytes, length, &m);
			net_session_description found;
			net_read_enumeration_answer(bytes, length, &found);
			std::uint32_t asked;
			net_read_enumeration_query(bytes, length, &asked);
			continue;
		}
		out.clear();
		net_session_handle_member_message(table, owner & 7, bytes, length, (owner & 8) != 0, out);
		check_deliveries(out);
		if (static_cast<std::int64_t>(table.players.size()) > table.description.max_players)
			std::abort();
	}
	return 0;
}
