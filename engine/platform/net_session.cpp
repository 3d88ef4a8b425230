// A session host's tables and its answers to member messages.

#include "engine/platform/net_session.h"

#include <algorithm>

namespace {

bool owner_valid(const net_session_table &table, int owner)
{
	return owner >= 0 && static_cast<std::size_t>(owner) < table.admitted.size();
}

std::uint32_t take_id(net_session_table &table)
{
	// ids are non-zero and never reused within a session
	std::uint32_t id = table.next_id++;
	// After 4294967295 the counter wraps to 0 and is moved on to 1; from then on the callers'
	// in-use checks are what prevents clashes.
	if (table.next_id == 0)
		table.next_id = 1;
	return id ? id : take_id(table);
}

void update_player_count(net_session_table &table)
{
	table.description.current_players = static_cast<std::int32_t>(table.players.size());
}

}  // namespace

// Replaces the whole table, counters and group included. The first id is the low 32 bits of the
// instance with the lowest bit set, so it cannot be 0: 0x100000004 gives 5.
void net_session_reset(net_session_table &table, const net_session_description &description, int max_owners)
{
	table = {};
	table.description = description;
	// The caller's count is not taken over; current_players follows the players list alone.
	table.description.current_players = 0;
	// start the ids somewhere that differs between sessions
	table.next_id = static_cast<std::uint32_t>(description.instance) | 1;
	// One flag per member slot, none admitted yet; owner numbers index this list. A count of zero
	// or less leaves it empty, which makes every owner invalid.
	table.admitted.assign(max_owners > 0 ? static_cast<std::size_t>(max_owners) : 0, 0);
}

// The pointer leads into the players vector, so creating or destroying a player may invalidate it.
net_player *net_session_find_player(net_session_table &table, std::uint32_t id)
{
	for (net_player &player : table.players)
	{
		if (player.id == id)
			return &player;
	}
	return nullptr;
}

int net_session_create_player(net_session_table &table, int owner, const std::string &name, std::uint32_t flags, std::uint32_t *id)
{
	if (static_cast<std::int64_t>(table.players.size()) >= table.description.max_players)
		return NET_ERROR_CANT_CREATE_PLAYER;
	net_player player{};
	player.id = take_id(table);
	// Players and the group share one id space, because a message names its target by id alone and
	// routing must tell them apart.
	while (player.id == table.group_id || net_session_find_player(table, player.id))
		player.id = take_id(table);
	player.owner = owner;
	player.flags = flags;
	player.name = name;
	table.players.push_back(player);
	update_player_count(table);
	*id = player.id;
	return NET_OK;
}

int net_session_destroy_player(net_session_table &table, int owner, std::uint32_t id)
{
	auto it = std::find_if(table.players.begin(), table.players.end(), [id](const net_player &p) { return p.id == id; });
	if (it == table.players.end())
		return NET_ERROR_INVALID_PLAYER;
	// The host may remove anyone's player, a member only its own.
	if (owner != NET_OWNER_HOST && it->owner != owner)
		return NET_ERROR_ACCESS_DENIED;
	table.players.erase(it);
	update_player_count(table);
	return NET_OK;
}

int net_session_create_group(net_session_table &table, const std::string &name, std::uint32_t *id)
{
	// one group per session
	if (table.group_id)
		return NET_ERROR_CANT_CREATE_GROUP;
	std::uint32_t new_id = take_id(table);
	while (net_session_find_player(table, new_id))
		new_id = take_id(table);
	table.group_id = new_id;
	table.group_name = name;
	*id = new_id;
	return NET_OK;
}

int net_session_destroy_group(net_session_table &table, std::uint32_t id)
{
	// 0 needs its own test, since it equals group_id when there is no group.
	if (!id || id != table.group_id)
		return NET_ERROR_INVALID_GROUP;
	table.group_id = 0;
	table.group_name.clear();
	// Otherwise the next group would start out with this one's players.
	for (net_player &player : table.players)
		player.in_group = false;
	return NET_OK;
}

int net_session_add_player_to_group(net_session_table &table, int owner, std::uint32_t group, std::uint32_t id)
{
	if (!group || group != table.group_id)
		return NET_ERROR_INVALID_GROUP;
	net_player *player = net_session_find_player(table, id);
	if (!player)
		return NET_ERROR_INVALID_PLAYER;
	if (owner != NET_OWNER_HOST && player->owner != owner)
		return NET_ERROR_ACCESS_DENIED;
	player->in_group = true;
	return NET_OK;
}

int net_session_remove_player_from_group(net_session_table &table, int owner, std::uint32_t group, std::uint32_t id)
{
	if (!group || group != table.group_id)
		return NET_ERROR_INVALID_GROUP;
	net_player *player = net_session_find_player(table, id);
	// A player outside the group gets the same error as an unknown one.
	if (!player || !player->in_group)
		return NET_ERROR_INVALID_PLAYER;
	if (owner != NET_OWNER_HOST && player->owner != owner)
		return NET_ERROR_ACCESS_DENIED;
	player->in_group = false;
	return NET_OK;
}

void net_session_list_groups(const net_session_table &table, std::vector<net_group_entry> *groups)
{
	groups->clear();
	if (table.group_id)
		groups->push_back({table.group_id, table.group_name});
}

void net_session_set_description(net_session_table &table, const std::string &name, std::int32_t user_value)
{
	table.description.name = name;
	table.description.user_value = user_value;
}

// Takes out the owner's players and frees its seat. admitted_count falls only when the slot was
// admitted, so a refused peer, one that never said hello or a repeated call leaves it right.
void net_session_remove_owner(net_session_table &table, int owner)
{
	table.players.erase(std::remove_if(table.players.begin(), table.players.end(),
		[owner](const net_player &p) { return p.owner == owner; }), table.players.end());
	update_player_count(table);
	if (owner_valid(table, owner) && table.admitted[static_cast<std::size_t>(owner)])
	{
		table.admitted[static_cast<std::size_t>(owner)] = 0;
		table.admitted_count--;
	}
}

int net_session_route(net_session_table &table, std::uint32_t from, std::uint32_t to,
	const std::uint8_t *payload, std::size_t size, bool reliable, std::vector<net_delivery> &out)
{
	// The order matters: group_id is 0 without a group, so target 0 must be settled as everyone
	// before the group is compared.
	bool to_all = to == 0;
	bool to_group = !to_all && to == table.group_id;
	if (!to_all && !to_group && !net_session_find_player(table, to))
		return NET_ERROR_INVALID_PLAYER;

	// one copy per owner, whatever the number of its players addressed
	std::vector<int> owners;
	// Say owner 2 has players 11 and 12 and owner 5 has 13. A message from 11 to 0 skips 11, takes
	// owner 2 for 12 and owner 5 for 13: two deliveries. Reaching nobody is still NET_OK.
	for (const net_player &player : table.players)
	{
		if (player.id == from)
			continue;
		bool wanted = to_all || (to_group ? player.in_group : player.id == to);
		if (wanted && std::find(owners.begin(), owners.end(), player.owner) == owners.end())
			owners.push_back(player.owner);
	}
	for (int owner : owners)
	{
		net_delivery delivery{owner, reliable, {}};
		net_write_data(delivery.bytes, from, to, payload, size);
		out.push_back(std::move(delivery));
	}
	return NET_OK;
}

// Answers and relayed messages are appended to out, and the caller sends them. Until its hello is
// accepted, an owner gets nothing else handled.
void net_session_handle_member_message(net_session_table &table, int owner, const std::uint8_t *bytes,
	std::size_t size, bool reliable, std::vector<net_delivery> &out)
{
	net_message m;
	if (!owner_valid(table, owner) || !net_read_message(bytes, size, &m))
	{
		table.dropped_messages++;
		return;
	}
	std::size_t slot = static_cast<std::size_t>(owner);

	if (!table.admitted[slot])
	{
		if (m.kind != NET_MESSAGE_HELLO)
		{
			table.dropped_messages++;
			return;
		}
		net_delivery answer{owner, true, {}};
		// With max_players 4 three members get in: at admitted_count 3, 3 + 1 reaches 4 and the
		// next is refused as full. A refused slot stays unadmitted.
		if (m.application != table.description.application || m.instance != table.description.instance)
			net_write_refuse(answer.bytes, NET_REFUSE_WRONG_SESSION);
		// the host holds one seat of the session
		else if (table.admitted_count + 1 >= table.description.max_players)
			net_write_refuse(answer.bytes, NET_REFUSE_SESSION_FULL);
		else
		{
			table.admitted[slot] = 1;
			table.admitted_count++;
			net_write_welcome(answer.bytes, table.description);
		}
		out.push_back(std::move(answer));
		return;
	}

	switch (m.kind)
	{
		case NET_MESSAGE_REQUEST:
		{
			int result = NET_OK;
			std::uint32_t value = 0;
			std::vector<net_group_entry> groups;
			// The owner passed on is the connection's slot, not a field of the message, so
			// ownership checks do not depend on what the member wrote.
			switch (m.operation)
			{
				case NET_REQUEST_CREATE_PLAYER:
					result = net_session_create_player(table, owner, m.name, m.a, &value);
					break;
				case NET_REQUEST_DESTROY_PLAYER:
					result = net_session_destroy_player(table, owner, m.a);
					break;
				case NET_REQUEST_CREATE_GROUP:
					result = net_session_create_group(table, m.name, &value);
					break;
				case NET_REQUEST_DESTROY_GROUP:
					result = net_session_destroy_group(table, m.a);
					break;
				case NET_REQUEST_ADD_PLAYER_TO_GROUP:
					result = net_session_add_player_to_group(table, owner, m.a, m.b);
					break;
				case NET_REQUEST_REMOVE_PLAYER_FROM_GROUP:
					result = net_session_remove_player_from_group(table, owner, m.a, m.b);
					break;
				case NET_REQUEST_ENUMERATE_GROUPS:
					net_session_list_groups(table, &groups);
					value = static_cast<std::uint32_t>(groups.size());
					break;
				// Nothing to do here, as the reply below is given the description for any
				// operation.
				case NET_REQUEST_GET_SESSION:
					break;
				case NET_REQUEST_SET_SESSION:
					net_session_set_description(table, m.name, static_cast<std::int32_t>(m.a));
					break;
			}
			// Failures are answered too, under the request's own sequence, because the member
			// blocks until that number comes back.
			net_delivery answer{owner, true, {}};
			net_write_reply(answer.bytes, m.sequence, m.operation, result, value, &table.description, &groups);
			out.push_back(std::move(answer));
			return;
		}
		case NET_MESSAGE_DATA:
		{
			// a member speaks only for its own players
			net_player *sender = net_session_find_player(table, m.from);
			// Ownership is tested first, so a message under another owner's player is not routed.
			// A failed route is only counted; the member gets no answer.
			if (!sender || sender->owner != owner ||
				net_session_route(table, m.from, m.to, m.payload, m.payload_size, reliable, out) != NET_OK)
				table.dropped_messages++;
			return;
		}
		// This takes in a second hello from a member already admitted.
		default:
			table.dropped_messages++;
			return;
	}
}
