#pragma once
// What a session host keeps: the session description, its players and its one group,
// and how it answers its members' messages. No sockets here: the host's network code
// feeds member messages in and sends out what comes back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/net_wire.h"

enum { NET_OWNER_HOST = -1 };

struct net_player
{
	std::uint32_t id;
	int owner;            // the member that made it, or NET_OWNER_HOST
	std::uint32_t flags;
	bool in_group;
	std::string name;
};

// A message for one member (or for the host's own receive queue).
struct net_delivery
{
	int owner;
	bool reliable;
	std::vector<std::uint8_t> bytes;
};

struct net_session_table
{
	net_session_description description;
	std::vector<net_player> players;
	std::uint32_t group_id;        // 0: no group
	std::string group_name;
	std::uint32_t next_id;
	std::vector<std::uint8_t> admitted;   // by owner
	int admitted_count;
	std::uint64_t dropped_messages;
};

void net_session_reset(net_session_table &table, const net_session_description &description, int max_owners);

// Player and group operations on behalf of an owner. A member may act only on its
// own players.
int net_session_create_player(net_session_table &table, int owner, const std::string &name, std::uint32_t flags, std::uint32_t *id);
int net_session_destroy_player(net_session_table &table, int owner, std::uint32_t id);
int net_session_create_group(net_session_table &table, const std::string &name, std::uint32_t *id);
int net_session_destroy_group(net_session_table &table, std::uint32_t id);
int net_session_add_player_to_group(net_session_table &table, int owner, std::uint32_t group, std::uint32_t player);
int net_session_remove_player_from_group(net_session_table &table, int owner, std::uint32_t group, std::uint32_t player);
void net_session_list_groups(const net_session_table &table, std::vector<net_group_entry> *groups);
void net_session_set_description(net_session_table &table, const std::string &name, std::int32_t user_value);
net_player *net_session_find_player(net_session_table &table, std::uint32_t id);

// A member left: its players go.
void net_session_remove_owner(net_session_table &table, int owner);

// Relays a player's message: to 0 is every player, the group id the group's members,
// otherwise one player; never back to the sending player.
int net_session_route(net_session_table &table, std::uint32_t from, std::uint32_t to,
	const std::uint8_t *payload, std::size_t size, bool reliable, std::vector<net_delivery> &out);

// One message from a member. Malformed, out-of-place or forged messages are dropped
// and counted. After a refusal the caller disconnects the member.
void net_session_handle_member_message(net_session_table &table, int owner, const std::uint8_t *bytes,
	std::size_t size, bool reliable, std::vector<net_delivery> &out);
