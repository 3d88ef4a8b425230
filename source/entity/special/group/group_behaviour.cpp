// Group behaviour: messages, the server update, merging and the whole-group routines.

#include "source/entity/special/group/group_behaviour.h"

#include <algorithm>
#include <cstdlib>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_ai_access.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/global/planner_access.h"

namespace {

// Asks the type tables first whether this entity type has a link on the list, so a null entity or
// an unsuited type gives null. That lets callers chain it on lookups that may have failed.
entity *parent_of(entity *en, int list_type)
{
	if (!en || !get_entity_type_list_link_served(get_local_entity_type(en), list_type))
		return nullptr;
	return get_local_entity_parent(en, list_type);
}

// The same guard for list roots: a loop over members, waypoints or tasks runs zero times when the
// root is null or its type does not carry the list.
entity *first_child_of(entity *en, int list_type)
{
	if (!en || !get_entity_type_list_root_served(get_local_entity_type(en), list_type))
		return nullptr;
	return get_local_entity_first_child(en, list_type);
}

int side_of(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_SIDE);
}

// Every side value other than blue, 0 included, gives blue as the enemy.
int enemy_side(int side)
{
	return side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
}

// Null for a sub type outside the table, so the result has to be tested before it is read.
const group_data_record *group_record(entity *group)
{
	const int sub_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	if (sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_GROUPS)
		return nullptr;
	return &group_database[sub_type];
}

// The table itself is there even before the AI installs its own, but its entries can be null. That
// is why each entry is tested before it is called.
const group_ai_functions &ai(void)
{
	return *get_group_ai_functions();
}

// Without the AI's function a node reads as 0, the same value that is written to mark a node as
// held by nobody.
int node_occupying_side(int node)
{
	return ai().get_road_node_occupying_side ? ai().get_road_node_occupying_side(node) : 0;
}

void set_node_occupying_side(int node, int side)
{
	if (ai().set_road_node_occupying_side)
		ai().set_road_node_occupying_side(node, side);
}

// Read as a mask of side bits: the retreat tests it with & and later clears its own bit.
int node_reserved_side(int node)
{
	return ai().get_road_node_reserved_side ? ai().get_road_node_reserved_side(node) : 0;
}

void set_node_reserved_side(int node, int side)
{
	if (ai().set_road_node_reserved_side)
		ai().set_road_node_reserved_side(node, side);
}

// Called just before a task is assigned, because assign_task_to_group has no parameter for the
// route cost limit.
void set_route_limit(int limit)
{
	if (ai().set_route_cost_limit)
		ai().set_route_cost_limit(limit);
}

// The sector ground warmth of a node's position for the side; none without a position.
int node_ground_warmth(int node, int side, int *warmth)
{
	vec3d position;
	// Network 2 is the road network. On a 0 answer *warmth is not written, so callers may read it
	// only after a 1.
	if (!ai().get_route_node_position || !ai().get_route_node_position(2, node, &position))
		return 0;
	// Positions off the map are turned away before they are used to look up a sector.
	if (position.x < minimum_map_x || position.x > maximum_map_x || position.z < minimum_map_z || position.z > maximum_map_z)
		return 0;
	*warmth = get_sector_ground_warmth(get_local_sector_entity(&position), side);
	return 1;
}

void destroy_unassigned_task(entity *task)
{
	// For a task that no group could take: it goes with its whole family here, and the same
	// removal is sent out so that the other machines do not keep it.
	destroy_local_entity_family(task);
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_LOCAL_FAMILY, task);
}

void play_ground_control_message(entity *group, int phrase)
{
	if (!session_entity)
		return;
	play_speech_message(session_entity, group, 1, side_of(group), 5, -1.0f, 2, -1.0, 4, 0, 4, phrase, -1);
}

// ---- frontline advance and retreat ----

int group_can_move(entity *group)
{
	// A group sleeps between its repair, refuel and rearm steps, so during that time it refuses
	// both to advance and to retreat.
	return get_local_entity_int_value(group, INT_TYPE_GROUP_MODE) != GROUP_MODE_BUSY &&
		   get_local_entity_float_value(group, FLOAT_TYPE_SLEEP) <= 0.0f;
}

// The move is booked first and confirmed afterwards: node sides and route node change, then an
// enemy holder of the target is asked to fall back, and only then is the advance task created and
// assigned. When the holder refuses, the receiver gets its origin back as route node and the
// answer is 0.
int response_to_ground_force_advance(int, entity *receiver, entity *, entity_argument_reader *args)
{
	const int target = read_entity_argument_int(args);
	if (!group_can_move(receiver))
		return 0;
	const int side = side_of(receiver);
	const int origin = get_local_entity_int_value(receiver, INT_TYPE_ROUTE_NODE);
	// For a group going from node 4 to node 7, node 4 becomes free, node 7 takes the group's side
	// and the group's route node becomes 7, all before the holder is asked.
	set_node_occupying_side(origin, 0);
	set_node_occupying_side(target, side);
	set_local_entity_int_value(receiver, INT_TYPE_ROUTE_NODE, target);

	entity *holder = get_frontline_group_at_road_node(target);
	// The receiver already carries the target as its route node here, so the search can return the
	// receiver itself, which does not count as a holder.
	if (holder == receiver)
		holder = nullptr;
	int answer = 1;
	// Only an enemy holder is asked to give way; a friendly one makes the answer 0 at once. The
	// origin is passed as the node to avoid, so the enemy does not fall back into the node just
	// left.
	if (holder)
		answer = side_of(holder) == enemy_side(side) ? notify_local_entity(GROUND_FORCE_RETREAT, holder, receiver, origin) : 0;
	entity *force = get_local_force_entity(side);
	if (answer == 0)
	{
		set_node_occupying_side(origin, side);
		set_node_occupying_side(target, 0);
		set_local_entity_int_value(receiver, INT_TYPE_ROUTE_NODE, origin);
		if (holder && force)
			notify_local_entity(FORCE_ARMOUR_RESISTING, force, receiver, holder);
		return 0;
	}

	entity *task = task_ai().create_ground_movement_task(TASK_ADVANCE, receiver, origin, target);
	if (!task)
		return 1;
	set_route_limit(GROUP_FRONTLINE_ROUTE_LIMIT);
	// The last argument is a mask of formation positions; -1 has every bit set and so stands for
	// the whole group.
	if (!task_ai().assign_task_to_group(receiver, task, -1))
	{
		destroy_unassigned_task(task);
		return 0;
	}
	play_ground_control_message(receiver, 12);
	if (force)
		notify_local_entity(FORCE_ARMOUR_ADVANCING, force, receiver, holder);

	// the first friendly group behind moves up into the node left free
	int origin_warmth;
	// Moving another group up is an extra: without the link functions or a usable origin position
	// the advance still counts as done.
	if (!ai().get_road_node_link_count || !ai().get_road_node_link || !node_ground_warmth(origin, side, &origin_warmth))
		return 1;
	const int links = ai().get_road_node_link_count(origin);
	for (int i = 0; i < links; i++)
	{
		const int neighbour = ai().get_road_node_link(origin, i);
		int warmth;
		// A neighbour qualifies only if this side holds it and its ground warmth is not above that
		// of the node left. With an origin warmth of 5, a neighbour at 5 or 3 may follow and one
		// at 6 is skipped.
		if (neighbour < 0 || node_occupying_side(neighbour) != side || !node_ground_warmth(neighbour, side, &warmth) || warmth > origin_warmth)
			continue;
		entity *follower = get_frontline_group_at_road_node(neighbour);
		if (!follower || follower == receiver)
			continue;
		// The follower runs this same routine, so a column can close up: with groups on linked
		// nodes 1, 2 and 3, a move from 3 to 4 can pull 2 to 3 and then 1 to 2. The search ends
		// after the first group asked, whatever it answers.
		notify_local_entity(GROUND_FORCE_ADVANCE, follower, receiver, origin);
		break;
	}
	return 1;
}

// Tries the linked nodes in order and takes the first that works out. The answer is 1 only once a
// retreat task has been assigned; a 0 makes an advancing enemy give up its move, or makes a
// friendly group that wanted this node try its next link.
int response_to_ground_force_retreat(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const int avoid = read_entity_argument_int(args);
	if (!group_can_move(receiver) || !ai().get_road_node_link_count || !ai().get_road_node_link)
		return 0;
	const int side = side_of(receiver);
	const int enemy = enemy_side(side);
	const int current = get_local_entity_int_value(receiver, INT_TYPE_ROUTE_NODE);
	entity *force = get_local_force_entity(side);
	const int links = ai().get_road_node_link_count(current);
	for (int i = 0; i < links; i++)
	{
		const int next = ai().get_road_node_link(current, i);
		if (next < 0 || next == avoid)
			continue;
		const int mask = ai().get_road_node_side_mask ? ai().get_road_node_side_mask(next) : 0;
		// Sides are used as bits here. Without the mask function the mask is 0 and every node is
		// refused. The reservation test keeps a chain of retreating groups from turning back into
		// a node that an earlier group of the chain is about to enter.
		if (!(mask & side) || (node_occupying_side(next) & enemy) || (node_reserved_side(next) & side))
			continue;
		// Looked up before the receiver's route node changes, so it finds who stands there now and
		// not the receiver.
		entity *holder = get_frontline_group_at_road_node(next);
		set_node_occupying_side(current, 0);
		set_node_reserved_side(next, side);
		set_local_entity_int_value(receiver, INT_TYPE_ROUTE_NODE, next);
		int answer = 1;
		// A friendly holder has to move on first, while an enemy holder rules the node out. If A
		// on node 5 wants node 6 where B stands, B gets 5 as the node to avoid and must find
		// another link of 6.
		if (holder && holder != receiver)
			answer = side_of(holder) == side ? notify_local_entity(GROUND_FORCE_RETREAT, holder, receiver, current) : 0;
		if (answer == 0)
		{
			set_node_occupying_side(current, side);
			set_node_occupying_side(next, 0);
			set_local_entity_int_value(receiver, INT_TYPE_ROUTE_NODE, current);
			continue;
		}
		entity *task = task_ai().create_ground_movement_task(TASK_RETREAT, receiver, current, next);
		if (!task)
			continue;
		set_route_limit(GROUP_FRONTLINE_ROUTE_LIMIT);
		if (!task_ai().assign_task_to_group(receiver, task, -1))
		{
			if (force)
				notify_local_entity(FORCE_ARMOUR_STUCK, force, receiver, 0);
			destroy_unassigned_task(task);
			continue;
		}
		set_node_occupying_side(next, side);
		// Once the occupation is recorded the reservation has done its work; masking with ~side
		// removes this side's bit and leaves any other.
		set_node_reserved_side(next, node_reserved_side(next) & ~side);
		play_ground_control_message(receiver, 13);
		if (force)
			notify_local_entity(FORCE_ARMOUR_RETREATING, force, receiver, sender);
		return 1;
	}
	return 0;
}

// ---- return to base ----

entity *first_player_or_member(entity *group)
{
	// The member chosen here gives the position from which a landing site is searched, so a
	// player's place counts before that of the first member. Null only for an empty group.
	entity *first = first_child_of(group, LIST_TYPE_MEMBER);
	for (entity *m = first; m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		if (get_local_entity_int_value(m, INT_TYPE_PLAYER) != 0)
			return m;
	return first;
}

// A multiplayer helicopter group must land: room is made at the nearest helicopter
// keysite by disbanding a computer group there. None when no room can be made.
entity *make_room_for_multiplayer_group(entity *group, entity *force, const vec3d *position, int needed, float *distance)
{
	if (!ai().get_closest_landing_site)
		return nullptr;
	// This search does not ask for a free site, so the site found is of use only if a group based
	// at its keysite can be removed.
	entity *landing = ai().get_closest_landing_site(LANDING_HELICOPTER, force, position, 1000.0f, distance);
	entity *keysite = parent_of(landing, LIST_TYPE_LANDING_SITE);
	for (entity *m = first_child_of(keysite, LIST_TYPE_KEYSITE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_KEYSITE_MEMBER))
	{
		if (get_local_entity_type(m) != ENTITY_TYPE_HELICOPTER)
			continue;
		entity *other = parent_of(m, LIST_TYPE_MEMBER);
		if (!other || other == group || get_local_entity_int_value(other, INT_TYPE_MULTIPLAYER_GROUP))
			continue;
		// One group has to free enough places by itself: with 4 needed, a group of 3 is passed
		// over and a group of 4 is disbanded. Smaller groups are not added together.
		if (get_local_entity_int_value(other, INT_TYPE_MEMBER_COUNT) >= needed)
		{
			// Disbanding kills members that may be on the list being walked, so the loop must not
			// go on after it.
			disband_group_members(other);
			return landing;
		}
	}
	return nullptr;
}

// Picks a landing site by registry and member type, creates a return task that ends there, assigns
// it and then reserves places for the members. Without a site most groups are disbanded; frontline
// ground groups stay where they are, and a multiplayer helicopter group first has room made for it
// and is set busy if that fails.
int response_to_group_return_to_base(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const float urgency = (float)read_entity_argument_float(args);
	const int side = side_of(receiver);
	entity *force = get_local_force_entity(side);
	entity *member = first_player_or_member(receiver);
	if (!member || !force)
		return 0;
	const vec3d position = *get_local_entity_vec3d_ptr(member, VEC3D_TYPE_POSITION);
	// The whole group is counted, so the search asks for a site with room for every member.
	const int needed = get_local_entity_int_value(receiver, INT_TYPE_MEMBER_COUNT);
	const group_data_record *record = group_record(receiver);
	const int registry = record ? record->registry_list_type : 0;
	const int member_type = get_local_entity_type(member);
	// A search function that is not installed is treated like a search that found no free site.
	auto free_site = [&](int landing_type, float *distance) -> entity * {
		return ai().get_closest_free_landing_site ? ai().get_closest_free_landing_site(landing_type, force, &position, 1000.0f, distance, needed)
												  : nullptr;
	};
	// The end starts as the landing's own position and becomes that of the closest route node only
	// if such a node is found and its position is known. So the task has a usable end even without
	// a route network.
	auto closest_node = [&](int network, entity *landing, vec3d *end) {
		const vec3d *p = get_local_entity_vec3d_ptr(landing, VEC3D_TYPE_POSITION);
		*end = *p;
		const int node = find_closest_route_node(network, p, 50.0f);
		vec3d node_position;
		if (node >= 0 && ai().get_route_node_position && ai().get_route_node_position(network, node, &node_position))
			*end = node_position;
	};

	float distance = 0.0f;
	entity *landing = nullptr;
	vec3d end = {};
	int helicopter = 0;
	if (registry == LIST_TYPE_AIR_REGISTRY)
	{
		if (member_type == ENTITY_TYPE_FIXED_WING)
		{
			landing = free_site(LANDING_FIXED_WING, &distance);
			if (!landing)
			{
				disband_group_members(receiver);
				return 0;
			}
			closest_node(1, landing, &end);
		}
		else if (member_type == ENTITY_TYPE_HELICOPTER)
		{
			helicopter = 1;
			landing = free_site(LANDING_HELICOPTER, &distance);
			// Only a group without the multiplayer mark is disbanded here; a marked one goes on to
			// the attempt to make room.
			if (!landing && !get_local_entity_int_value(receiver, INT_TYPE_MULTIPLAYER_GROUP))
			{
				disband_group_members(receiver);
				return 0;
			}
			if (!landing)
				landing = make_room_for_multiplayer_group(receiver, force, &position, needed, &distance);
			if (!landing)
			{
				// a group with a player aboard is never disbanded: it holds where it is
				set_client_server_entity_int_value(receiver, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
				return 0;
			}
			entity *keysite = parent_of(landing, LIST_TYPE_LANDING_SITE);
			// Helicopters head for the first waypoint of the keysite's landing route instead of a
			// route node; if there is none, the landing's own position serves.
			entity *first = get_landing_route_first_waypoint(get_keysite_landing_entity(keysite, LANDING_HELICOPTER), TASK_LANDING);
			end = first ? *get_local_entity_vec3d_ptr(first, VEC3D_TYPE_POSITION) : *get_local_entity_vec3d_ptr(landing, VEC3D_TYPE_POSITION);
		}
		else
			report_fatal_error("GROUP MSGS:     non fixed_wing / helicopter on air registy");
	}
	else if (registry == LIST_TYPE_GROUND_REGISTRY)
	{
		// Answered before any site is searched, so a frontline group is neither sent home nor
		// disbanded for lack of a site.
		if (get_local_entity_int_value(receiver, INT_TYPE_FRONTLINE_FLAG))
			return 1;
		landing = free_site(LANDING_GROUND, &distance);
		if (!landing)
		{
			disband_group_members(receiver);
			return 0;
		}
		closest_node(2, landing, &end);
	}
	else if (registry == LIST_TYPE_SEA_REGISTRY)
	{
		landing = free_site(LANDING_SEA, &distance);
		if (!landing)
		{
			disband_group_members(receiver);
			return 0;
		}
		closest_node(3, landing, &end);
	}
	else
		report_fatal_error("GROUP MSGS: illegal group");

	const int movement_type = record->suitability[MOVEMENT_TYPE];
	const int waypoint_type = 13, formation = 15;
	entity *no_dependent = nullptr;
	entity *task = task_ai().create_task(TASK_RETURN, side, movement_type, sender, 0.0f, 86400.0f, 60.0f, landing, urgency, &end,
		&no_dependent, &waypoint_type, &formation, 1, nullptr);
	if (!task)
	{
		if (helicopter)
			set_client_server_entity_int_value(receiver, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
		else
			disband_group_members(receiver);
		return 1;
	}

	// The first attempt is limited by the distance that the site search filled in: 20000 gives a
	// limit of 30000.
	set_route_limit(get_group_return_route_limit(distance));
	if (!task_ai().assign_task_to_group(receiver, task, -1))
	{
		// The second attempt may cost as much as all map sectors together: on a map of 10 by 20
		// sectors, 200 sector sides. After it succeeds, the limit is set to 50 sector sides so
		// that the wide one does not carry over to later routes.
		set_route_limit(num_map_x_sectors * num_map_z_sectors * world_sector_side);
		if (!task_ai().assign_task_to_group(receiver, task, -1))
		{
			if (member_type == ENTITY_TYPE_FIXED_WING)
				destroy_client_server_entity_family(task);
			else
				destroy_client_server_entity(task);
			disband_group_members(receiver);
			return 0;
		}
		set_route_limit(50 * world_sector_side);
	}

	entity *keysite = parent_of(landing, LIST_TYPE_LANDING_SITE);
	for (entity *m = first_child_of(receiver, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
	{
		// Places are reserved only after the assignment has succeeded, so a group disbanded
		// further up leaves no reservation behind.
		notify_local_entity(RESERVE_LANDING_SITE, landing, m, 1);
		if (!keysite || !get_entity_type_list_link_served(get_local_entity_type(m), LIST_TYPE_KEYSITE_MEMBER))
			continue;
		delete_local_entity_from_parents_child_list(m, LIST_TYPE_KEYSITE_MEMBER);
		insert_local_entity_into_parents_child_list(m, LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
		// The change of keysite is made here for every member that can be linked to one, but sent
		// to the other machines only for air groups.
		if (registry == LIST_TYPE_AIR_REGISTRY)
		{
			transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, m, (int)LIST_TYPE_KEYSITE_MEMBER, keysite, (int)LIST_TYPE_KEYSITE_MEMBER);
			// When the member is the player's own gunship, the planner's base follows it to the
			// new keysite; an unchanged base is not set again.
			if (get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER && entity_comms_game.get_gunship_entity &&
				entity_comms_game.get_gunship_entity() == m && get_planner_functions().get_planner_base() != keysite)
				get_planner_functions().set_planner_base(keysite);
		}
	}
	if (entity *first = first_child_of(receiver, LIST_TYPE_MEMBER))
		play_member_radio_speech(first, side, 2, -1.0f, 13, -1.0f, 1, 5, (get_random_value() & 1) ? 30 : 35, 0, nullptr);
	return 1;
}

// ---- the end of a task ----

int response_to_task_terminated(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// The ended task arrives as the sender. The order matters: it is rated and debriefed, taken
	// off the stack, its members are told, and only then is the group's next job looked for, so
	// the ended task cannot be picked again.
	entity *task = sender;
	const int reason = read_entity_argument_int(args);
	if (!task || get_local_entity_type(task) != ENTITY_TYPE_TASK)
		return 1;
	// Rated while the task is still on the group's stack and its members are still on its
	// waypoints.
	const float rating = assess_task_success(task, reason);
	entity *gunship = entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
	if (gunship && parent_of(gunship, LIST_TYPE_MEMBER) == receiver && entity_comms_game.finish_mission_debriefing)
		entity_comms_game.finish_mission_debriefing(task, rating, reason);

	delete_local_entity_from_parents_child_list(task, LIST_TYPE_TASK_STACK);
	transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, task, (int)LIST_TYPE_TASK_STACK, static_cast<entity *>(nullptr), (int)LIST_TYPE_TASK_STACK);
	// A group that is no longer alive gets the rating, the debriefing and the unlinking, but no
	// new work.
	if (!get_local_entity_int_value(receiver, INT_TYPE_ALIVE))
		return 1;

	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	// The range is tested before the table is read, so a sub type outside it just means that no
	// result is reported to players.
	const int report = task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS && (task_database[task_type].assignment_flags & 0x10);
	unsigned member_mask = 0;
	for (entity *wp = first_child_of(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		entity *e = first_child_of(wp, LIST_TYPE_CURRENT_WAYPOINT);
		while (e)
		{
			// The successor is fetched first because the member may leave this waypoint's list
			// while it handles the message.
			entity *next = get_local_entity_child_succ(e, LIST_TYPE_CURRENT_WAYPOINT);
			// Collects the freed members by formation position: positions 0 and 2 give the mask 5.
			// The & 31 keeps the shift within 32 bits, so position 32 would share the bit of
			// position 0.
			member_mask |= 1u << (get_local_entity_int_value(e, INT_TYPE_FORMATION_POSITION) & 31);
			if (report)
			{
				const int player = get_local_entity_int_value(e, INT_TYPE_PLAYER);
				// A player value of 1 has the rating logged on this machine; a value of 2 has it
				// sent out as a message together with the task and the reason.
				if (player == 1 && entity_comms_game.add_player_log_mission_result)
					entity_comms_game.add_player_log_mission_result(rating);
				else if (player == 2)
					transmit_entity_comms_message(ENTITY_COMMS_PLAYER_TASK_TERMINATED, e, rating, task, reason);
			}
			notify_local_entity(TASK_TERMINATED, e, receiver, reason);
			e = next;
		}
	}

	// The end of any other task also aborts the engage tasks still on the stack. When an engage
	// task itself ends, the remaining ones are left alone.
	if (task_type != TASK_ENGAGE)
	{
		entity *t = first_child_of(receiver, LIST_TYPE_TASK_STACK);
		while (t)
		{
			entity *next = get_local_entity_child_succ(t, LIST_TYPE_TASK_STACK);
			if (get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE) == TASK_ENGAGE)
				notify_local_entity(TASK_TERMINATED, t, receiver, (int)TASK_TERMINATED_GROUP_ABORTED);
			// Tested after each abort, since the group may not have lived through it; the walk
			// must then stop.
			if (!get_local_entity_int_value(receiver, INT_TYPE_ALIVE))
				return 1;
			t = next;
		}
	}

	// Nobody was on the task's waypoints, so nobody was freed and there is neither a next task to
	// give nor a reason to go home.
	if (member_mask == 0)
		return 1;
	// The remaining tasks are offered in stack order and only to the members just freed; the first
	// one that can be assigned ends the search.
	for (entity *t = first_child_of(receiver, LIST_TYPE_TASK_STACK); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_STACK))
		if (task_ai().assign_task_to_group(receiver, t, (int)member_mask))
			return 1;

	// The group goes home if the task asks for it, or if it is not idle, has no primary task left
	// and the ended task was not a return itself. Without that last test a finished return could
	// start the next one.
	const int home = get_local_entity_int_value(task, INT_TYPE_ASSESS_LANDING) ||
					 (get_local_entity_int_value(receiver, INT_TYPE_GROUP_MODE) != GROUP_MODE_IDLE && !get_local_group_primary_task(receiver) &&
						 task_type != TASK_RETURN);
	// The 2.0 is read by the return response as the urgency of the new task.
	if (home)
		notify_local_entity(GROUP_RETURN_TO_BASE, receiver, task, 2.0);
	return 1;
}

int response_to_assign_task(int, entity *, entity *, entity_argument_reader *)
{
	// Tasks reach a group through assign_task_to_group; this response exists so that sending the
	// message is reported as an error.
	report_fatal_error("GP_MSGS: shouldn't use");
	return 0;
}

int response_to_assess_group_route_risk(int, entity *, entity *, entity_argument_reader *)
{
	return 0;
}

// ---- the server update ----

void update_server_group(entity *en)
{
	// A countdown followed by one step: while sleep remains nothing else happens, and at zero the
	// state moves on through repairing, refueling, rearming and waiting. From a fresh start the
	// first step comes at once, so the whole cycle takes three step times.
	float sleep = get_local_entity_float_value(en, FLOAT_TYPE_SLEEP) - delta_time;
	if (sleep < 0.0f)
		sleep = 0.0f;
	// Written locally on every update and not sent; the other machines get only the new starting
	// value set at the end. The clamp turns 0.02 left with a frame of 0.05 into 0, not -0.03.
	set_local_entity_raw_float_value(en, FLOAT_TYPE_SLEEP, sleep);
	if (sleep > 0.0f)
		return;
	if (get_local_entity_int_value(en, INT_TYPE_FRONTLINE_FLAG))
		set_local_entity_int_value(en, INT_TYPE_GROUP_MODE, GROUP_MODE_IDLE);
	switch (get_local_entity_int_value(en, INT_TYPE_VERBOSE_OPERATIONAL_STATE))
	{
		case GROUP_VERBOSE_REARMING:
			set_local_entity_raw_float_value(en, FLOAT_TYPE_SLEEP, 0.0f);
			// The cycle is complete, so the group leaves the update list and gets no further steps
			// until something links it there again.
			delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
			set_group_verbose_operational_state(en, GROUP_VERBOSE_WAITING);
			for (entity *m = first_child_of(en, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			{
				if (get_local_entity_int_value(m, INT_TYPE_PLAYER) != 0)
					continue;
				int config = get_local_entity_int_value(m, INT_TYPE_WEAPON_CONFIG_TYPE);
				// A configuration of 0 counts as none chosen, and the member's default takes its
				// place. The value is then set even if it is unchanged.
				if (config == 0)
					config = get_local_entity_int_value(m, INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE);
				set_client_server_entity_int_value(m, INT_TYPE_WEAPON_CONFIG_TYPE, config);
			}
			return;
		case GROUP_VERBOSE_REFUELING: set_group_verbose_operational_state(en, GROUP_VERBOSE_REARMING); break;
		case GROUP_VERBOSE_REPAIRING: set_group_verbose_operational_state(en, GROUP_VERBOSE_REFUELING); break;
		default: set_group_verbose_operational_state(en, GROUP_VERBOSE_REPAIRING); break;
	}
	// Reached after every step but the last, so each state lasts one full step time before the
	// next one follows.
	set_client_server_entity_float_value(en, FLOAT_TYPE_SLEEP, (float)GROUP_REPAIR_STEP_TIME);
}

// For a blue receiving group, marine assault helicopters are compared as if their attack power
// were 0. That makes them partners for weakly armed groups and not for strong ones.
int merge_attack_power(const group_data_record *record, int sub_type, int blue_receiver)
{
	if (blue_receiver && sub_type == GROUP_MARINE_ASSAULT_HELICOPTER)
		return 0;
	return record->suitability[ATTACK_POWER];
}

}  // namespace

// Walks the list itself instead of reading the member count the group keeps.
int count_group_members(entity *group)
{
	int count = 0;
	for (entity *m = first_child_of(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		count++;
	return count;
}

// Gives 0 for an empty group as well as for one whose only member is at position 0, so it cannot
// tell the two apart.
int get_group_maximum_formation_position(entity *group)
{
	int highest = 0;
	for (entity *m = first_child_of(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		highest = std::max(highest, get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION));
	return highest;
}

// The arguments only lead to the group and the task: the count covers the group's mobile members
// on every waypoint of that task, not just the one passed in.
int get_group_members_on_task_route(entity *member, entity *waypoint)
{
	entity *group = parent_of(member, LIST_TYPE_MEMBER);
	entity *task = parent_of(waypoint, LIST_TYPE_WAYPOINT);
	if (!group || !task)
		return 0;
	int count = 0;
	for (entity *wp = first_child_of(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		for (entity *e = first_child_of(wp, LIST_TYPE_CURRENT_WAYPOINT); e; e = get_local_entity_child_succ(e, LIST_TYPE_CURRENT_WAYPOINT))
			if (get_local_entity_int_value(e, INT_TYPE_IDENTIFY_MOBILE) && parent_of(e, LIST_TYPE_MEMBER) == group)
				count++;
	return count;
}

// Numbers the members from 0 in list order without gaps, so after the loss of the middle one of
// three, positions 0 and 2 become 0 and 1.
void set_group_formation_positions(entity *group)
{
	int position = 0;
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	for (entity *m = first_child_of(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
	{
		set_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION, position++);
		// Member waypoints depend on the formation position, and only the server moves them.
		if (!server)
			continue;
		// the member's own waypoint takes its new place about the current one
		if (parent_of(m, LIST_TYPE_CURRENT_WAYPOINT) && entity_comms_game.set_entity_internal_waypoint)
			entity_comms_game.set_entity_internal_waypoint(m);
	}
}

// The message carries the group and no positions, so the machines agree only as long as their
// member lists are in the same order.
void set_client_server_group_formation_positions(entity *group)
{
	set_group_formation_positions(group);
	transmit_entity_comms_message(ENTITY_COMMS_SET_GROUP_FORMATION_POSITIONS, group);
}

// The group needs at least the transport capacity and attack power the task asks for, and the same
// kind of movement; a task with movement type 4 takes any kind. Task profiles use the order of the
// suitability ratings, so index 1 is attack power.
int check_group_type_valid_for_task(int group_sub_type, entity *task)
{
	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	if (group_sub_type < 0 || group_sub_type >= NUM_ENTITY_SUB_TYPE_GROUPS || task_type < 0 || task_type >= NUM_ENTITY_SUB_TYPE_TASKS)
		return 0;
	const group_data_record &g = group_database[group_sub_type];
	const task_data &t = task_database[task_type];
	if (g.transport_capacity < t.transport_capacity || g.suitability[ATTACK_POWER] < t.profile[1])
		return 0;
	const int movement = get_local_entity_int_value(task, INT_TYPE_MOVEMENT_TYPE);
	return movement == g.suitability[MOVEMENT_TYPE] || movement == 4;
}

// Compares the first member's travel time at cruise speed with the time the task has left. A range
// of 30000 at a speed of 60 takes 500, so a timer of 500 passes and 499 fails. On a 0 answer
// *distance is 0, which must not be read as being close by.
int check_group_can_reach_task_in_time(entity *group, entity *task, float *distance)
{
	if (distance)
		*distance = 0.0f;
	entity *member = first_child_of(group, LIST_TYPE_MEMBER);
	if (!member)
		return 0;
	vec3d start;
	entity *keysite = parent_of(task, LIST_TYPE_AIR_TASK);
	// A task on a keysite's air list is measured from that keysite; any other from its own start
	// position.
	if (keysite && get_local_entity_type(keysite) == ENTITY_TYPE_KEYSITE)
		start = *get_local_entity_vec3d_ptr(keysite, VEC3D_TYPE_POSITION);
	else
		get_local_entity_vec3d(task, VEC3D_TYPE_START_POSITION, &start);
	const float range = get_approx_2d_range(get_local_entity_vec3d_ptr(member, VEC3D_TYPE_POSITION), &start);
	const float time = range / get_local_entity_float_value(member, FLOAT_TYPE_CRUISE_VELOCITY);
	// Written as a negated comparison so that a cruise speed of zero fails as well: the time is
	// then infinite, or not a number if the range is zero too.
	if (!(get_local_entity_float_value(task, FLOAT_TYPE_EXPIRE_TIMER) >= time))
		return 0;
	if (distance)
		*distance = range;
	return 1;
}

// Goes by the route node that living groups carry, not by where their members are. A group that
// has just been ordered to a node is therefore found there before it arrives.
entity *get_frontline_group_at_road_node(int node)
{
	for (entity *g = first_child_of(session_entity, LIST_TYPE_GROUND_REGISTRY); g; g = get_local_entity_child_succ(g, LIST_TYPE_GROUND_REGISTRY))
		if (get_local_entity_int_value(g, INT_TYPE_ALIVE) && get_local_entity_int_value(g, INT_TYPE_ROUTE_NODE) == node)
			return g;
	return nullptr;
}

// The first group absorbs the other. All tests come before the first change, so a 0 answer leaves
// both groups as they were; after a 1 the other group has been killed and must not be used.
int merge_groups(entity *group, entity *other)
{
	if (!group || !other || group == other)
		return 0;
	const group_data_record *a = group_record(group);
	const group_data_record *b = group_record(other);
	if (!a || !b)
		return 0;
	const int blue = side_of(group) == SIDE_BLUE_FORCE;
	const int power_a = merge_attack_power(a, get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE), blue);
	const int power_b = merge_attack_power(b, get_local_entity_int_value(other, INT_TYPE_ENTITY_SUB_TYPE), blue);
	const int count_a = get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT);
	const int count_b = get_local_entity_int_value(other, INT_TYPE_MEMBER_COUNT);
	// Attack powers may differ by up to 3: 5 and 8 can merge, 5 and 9 cannot. Landing and movement
	// types must be equal, because the merged group travels and lands as one.
	if (a->suitability[MOVEMENT_TYPE] != b->suitability[MOVEMENT_TYPE] || std::abs(power_a - power_b) > 3 ||
		a->landing_type != b->landing_type || count_a + count_b > GROUP_MERGED_MEMBER_LIMIT)
		return 0;

	entity *m = first_child_of(other, LIST_TYPE_MEMBER);
	while (m)
	{
		// Fetched before the member changes lists, since afterwards its successor would be one in
		// the new group.
		entity *next = get_local_entity_child_succ(m, LIST_TYPE_MEMBER);
		delete_local_entity_from_parents_child_list(m, LIST_TYPE_MEMBER);
		insert_local_entity_into_parents_child_list(m, LIST_TYPE_MEMBER, group, nullptr);
		transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, m, (int)LIST_TYPE_MEMBER, group, (int)LIST_TYPE_MEMBER);
		m = next;
	}
	const int kills = get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS) + get_local_entity_int_value(other, INT_TYPE_GROUP_KILLS);
	const int losses = get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES) + get_local_entity_int_value(other, INT_TYPE_GROUP_LOSSES);
	if (kills != get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS))
		set_client_server_entity_int_value(group, INT_TYPE_GROUP_KILLS, kills);
	if (losses != get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES))
		set_client_server_entity_int_value(group, INT_TYPE_GROUP_LOSSES, losses);
	int number = get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT);
	// Numbers run down from the member count and keep only the last digit: with a count of 12 the
	// members get 2, 1, 0, 9 and so on down to 1.
	for (entity *e = first_child_of(group, LIST_TYPE_MEMBER); e; e = get_local_entity_child_succ(e, LIST_TYPE_MEMBER))
		set_client_server_entity_int_value(e, INT_TYPE_GROUP_MEMBER_NUMBER, (number--) % 10);
	// Comes last, when the other group's members have moved and its kills and losses have been
	// added.
	kill_client_server_entity(other);
	return 1;
}

void set_group_verbose_operational_state(entity *group, int state)
{
	// Only the server changes the state, and an equal state sends nothing, so callers need not
	// check either.
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return;
	if (get_local_entity_int_value(group, INT_TYPE_VERBOSE_OPERATIONAL_STATE) != state)
		set_client_server_entity_int_value(group, INT_TYPE_VERBOSE_OPERATIONAL_STATE, state);
}

void disband_group_members(entity *group)
{
	entity *force = get_local_force_entity(side_of(group));
	entity *m = first_child_of(group, LIST_TYPE_MEMBER);
	while (m)
	{
		// Each member goes back to the reserve before it is killed, because the reserve call still
		// needs the entity; its successor is read before both. Without a force the members are
		// just killed.
		entity *next = get_local_entity_child_succ(m, LIST_TYPE_MEMBER);
		if (force)
			return_entity_to_force_reserve(force, m);
		kill_client_server_entity(m);
		m = next;
	}
}

// Half as much again as the distance, with a floor for short trips: 4000 counts as 10000 and gives
// 15000, while 20000 gives 30000.
int get_group_return_route_limit(float distance)
{
	return (int)(std::max(distance, 10000.0f) * 1.5f);
}

// The update is set for the server model only, so the repair cycle runs there. The formation hook
// lets the entity communications code run the same renumbering.
void overload_group_behaviour_functions(void)
{
	fn_update_client_server_entity[ENTITY_TYPE_GROUP][COMMS_MODEL_SERVER] = update_server_group;
	entity_comms_game.set_group_formation_positions = set_group_formation_positions;
}

// The responses are local to this file and are reached only through this table, so groups react to
// these messages only once this has run.
void overload_group_behaviour_message_responses(void)
{
	const int t = ENTITY_TYPE_GROUP;
	fn_notify_local_entity[t][ASSIGN_TASK] = response_to_assign_task;
	fn_notify_local_entity[t][ASSESS_GROUP_ROUTE_RISK] = response_to_assess_group_route_risk;
	fn_notify_local_entity[t][GROUND_FORCE_ADVANCE] = response_to_ground_force_advance;
	fn_notify_local_entity[t][GROUND_FORCE_RETREAT] = response_to_ground_force_retreat;
	fn_notify_local_entity[t][GROUP_RETURN_TO_BASE] = response_to_group_return_to_base;
	fn_notify_local_entity[t][TASK_TERMINATED] = response_to_task_terminated;
}
