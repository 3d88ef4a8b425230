// Task assignment: the periodic walk, the best group for a task and the hand-over of a
// task to a group and its members.

#include "source/ai/task_assignment.h"

#include <cfloat>
#include <unordered_set>

#include "engine/system/fatal.h"
#include "source/ai/route_search.h"
#include "source/ai/task_generation_support.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_behaviour.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "source/global/planner_access.h"

namespace {

// The group's verbose states while it waits to take off.
enum
{
	GROUP_AWAITING_TAKEOFF_CLEARANCE = 5,
	GROUP_PREPARING_FOR_TAKEOFF = 14,
};

int get_group_sub_type(entity *group)
{
	return get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
}

bool valid_group_type(int sub_type)
{
	return sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_GROUPS;
}

entity *first_member(entity *group)
{
	return get_first_linked_child(group, LIST_TYPE_MEMBER);
}

entity *next_member(entity *member)
{
	return get_local_entity_child_succ(member, LIST_TYPE_MEMBER);
}

bool group_has_player(entity *group)
{
	for (entity *m = first_member(group); m; m = next_member(m))
		if (get_local_entity_int_value(m, INT_TYPE_PLAYER))
			return true;
	return false;
}

bool group_taking_off_or_landing(entity *group)
{
	for (entity *m = first_member(group); m; m = next_member(m))
		switch (get_local_entity_int_value(m, INT_TYPE_OPERATIONAL_STATE))
		{
			case OPERATIONAL_STATE_LANDING:
			case OPERATIONAL_STATE_LANDING_HOLDING:
			case OPERATIONAL_STATE_TAKEOFF:
			case OPERATIONAL_STATE_TAKEOFF_HOLDING: return true;
			default: break;
		}
	return false;
}

bool group_landed_ai(entity *group)
{
	for (entity *m = first_member(group); m; m = next_member(m))
		if (get_local_entity_int_value(m, INT_TYPE_PLAYER) || !get_local_entity_int_value(m, INT_TYPE_LANDED))
			return false;
	return true;
}

bool player_gunship_type(entity *member)
{
	const int sub_type = get_local_entity_int_value(member, INT_TYPE_ENTITY_SUB_TYPE);
	for (int type = 0; type < 4; type++)
		if (get_gunship_type_sub_type(type) == sub_type)
			return true;
	return false;
}

// A player who loses his gunship takes a free one from his side's gunship pad, so the
// gunships standing there are kept out of the AI's war.
bool group_kept_at_gunship_pad(entity *group)
{
	entity *m = first_member(group);
	if (!m || get_local_entity_type(m) != ENTITY_TYPE_HELICOPTER)
		return false;
	for (; m; m = next_member(m))
	{
		entity *keysite = get_local_entity_parent(m, LIST_TYPE_KEYSITE_MEMBER);
		if (!keysite || get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) != KEYSITE_SPECIAL || !get_local_entity_int_value(m, INT_TYPE_LANDED) ||
			!player_gunship_type(m))
			return false;
	}
	return true;
}

int member_bit(entity *member)
{
	return 1 << (get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION) & 31);
}

// The landing that holds the route of the member's current waypoint, or none.
entity *get_member_route_landing(entity *member)
{
	entity *waypoint = get_linked_parent(member, LIST_TYPE_CURRENT_WAYPOINT);
	entity *task = get_linked_parent(waypoint, LIST_TYPE_WAYPOINT);
	return get_linked_parent(task, LIST_TYPE_GENERIC_TASK);
}

entity *get_last_waypoint(entity *first)
{
	entity *last = first;
	for (entity *w = first; w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		last = w;
	return last;
}

// A landed leader: 1 when the group may go on to its route, 0 when it waits. A dry call
// only answers: the group's state is left as it is.
int clear_landed_group_for_takeoff(entity *group, entity *leader, int member_mask, bool dry)
{
	entity *landing = get_member_route_landing(leader);
	if (!landing || get_local_entity_type(landing) != ENTITY_TYPE_LANDING)
		return 1;
	entity *first = get_landing_route_first_waypoint(landing, TASK_TAKEOFF);
	if (!first)
		return 0;
	const int slots = get_formation_size(get_local_entity_int_value(get_last_waypoint(first), INT_TYPE_WAYPOINT_FORMATION));
	unsigned bits = 0;
	for (entity *m = first_member(group); m; m = next_member(m))
	{
		const int p = get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION);
		if (member_mask & member_bit(m))
			bits |= 1u << ((slots > 0 ? p % slots : p) & 31);
	}
	if (bits & (unsigned)get_local_entity_int_value(landing, INT_TYPE_TAKEOFF_LOCK))
	{
		if (dry || get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP))
			return 0;
		set_group_verbose_operational_state(group, GROUP_AWAITING_TAKEOFF_CLEARANCE);
		set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, 60.0f);
		return 0;
	}
	if (!dry)
		set_group_verbose_operational_state(group, GROUP_PREPARING_FOR_TAKEOFF);
	return 1;
}

// A landed group is not taken up before its task is near enough to start.
bool landed_group_waits_for_task(entity *group, entity *leader, entity *task, int task_type)
{
	const float cruise = get_local_entity_float_value(leader, FLOAT_TYPE_CRUISE_VELOCITY);
	const float travel =
		cruise != 0.0f ? get_approx_3d_range(get_local_entity_vec3d_ptr(leader, VEC3D_TYPE_POSITION), get_local_entity_vec3d_ptr(task, VEC3D_TYPE_START_POSITION)) / cruise
					   : 0.0f;
	return task_type != TASK_ADVANCE && task_type != TASK_RETREAT && group_landed_ai(group) &&
		get_local_entity_float_value(task, FLOAT_TYPE_START_TIMER) > travel;
}

// What assign_task_to_group settles before it plans the task's route: 1 when the group
// may go on to plan it. A dry call only answers: the group and its leader are left as
// they are.
int ready_group_for_task_route(entity *group, entity *leader, entity *task, int task_type, int member_mask, bool dry)
{
	if (landed_group_waits_for_task(group, leader, task, task_type))
		return 0;
	switch (get_local_entity_int_value(leader, INT_TYPE_OPERATIONAL_STATE))
	{
		case OPERATIONAL_STATE_LANDED: return clear_landed_group_for_takeoff(group, leader, member_mask, dry);
		case OPERATIONAL_STATE_LANDING_HOLDING:
		case OPERATIONAL_STATE_TAKEOFF_HOLDING:
		case OPERATIONAL_STATE_TAXIING: return 0;
		case OPERATIONAL_STATE_TAKEOFF:
		{
			entity *landing = get_member_route_landing(leader);
			if (get_local_entity_type(leader) != ENTITY_TYPE_HELICOPTER || !landing || get_local_entity_type(landing) != ENTITY_TYPE_LANDING ||
				task_type == TASK_ENGAGE)
				return 0;
			if (!dry)
			{
				notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, landing, leader);
				set_client_server_entity_int_value(leader, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
			}
			return 1;
		}
		default: return 1;
	}
}

// Whether assign_task_to_group would go on to plan the task's route, without its effects.
bool group_would_plan_task_route(entity *group, entity *task)
{
	entity *leader = first_member(group);
	return leader && get_group_sub_type(group) != GROUP_ASSAULT_SHIP &&
		ready_group_for_task_route(group, leader, task, get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE), -1, true);
}

// The walk's choices, made ahead of it without their effects: the air routes it would plan
// are planned over the updates before it. Its steps: the session's generic and air tasks
// for the air groups, then each keysite's air tasks; at most one task taken in each. Each
// update goes over the steps again for the tasks made since.
struct ahead_walk
{
	std::unordered_set<entity *> looked_at;   // the tasks looked at since the last walk
	std::unordered_set<entity *> taken;       // the groups the walk would give a task to
	std::unordered_set<int> steps_taken;      // the steps that would give one
	bool walked_this_update;
};

ahead_walk ahead;

// An update's share of the planning ahead: best-group searches (a few hundred tasks can
// wait) and the planners' node expansions (the first walk's routes take a few hundred
// thousand between them).
struct ahead_share
{
	int looked_at;
	unsigned long long expansions_from;
	bool used_up(void) const
	{
		return looked_at >= 32 || route_search_expansions - expansions_from >= 50000;
	}
};

entity *best_group_for_task(int registry_list_type, entity *task, const std::unordered_set<entity *> *taken);

// The step's new tasks in list order, as the walk offers them, until one would be taken:
// false once this update's share is used up.
bool plan_step_ahead(int step, entity *parent, int task_list_type, entity *planner_task, ahead_share *share)
{
	if (ahead.steps_taken.count(step))
		return true;
	for (entity *task = get_first_linked_child(parent, task_list_type); task; task = get_local_entity_child_succ(task, task_list_type))
	{
		if (task == planner_task || !ahead.looked_at.insert(task).second)
			continue;
		entity *group = best_group_for_task(LIST_TYPE_AIR_REGISTRY, task, &ahead.taken);
		if (group && group_would_plan_task_route(group, task) && plan_group_task_air_route_ahead(group, task))
		{
			ahead.taken.insert(group);
			ahead.steps_taken.insert(step);
			return !share->used_up();
		}
		if (++share->looked_at, share->used_up())
			return false;
	}
	return true;
}

}  // namespace

void plan_task_assignment_routes_ahead(void)
{
	if (ahead.walked_this_update)
	{
		ahead.walked_this_update = false;
		return;
	}
	if (!session_entity)
		return;
	assert_task_server(__FILE__, __LINE__);
	entity *planner_task = get_planner_functions().get_planner_current_task();
	ahead_share share = {0, route_search_expansions};
	int step = 0;
	if (!plan_step_ahead(step++, session_entity, LIST_TYPE_GENERIC_TASK, planner_task, &share) ||
		!plan_step_ahead(step++, session_entity, LIST_TYPE_AIR_TASK, planner_task, &share))
		return;
	for (entity *force = get_first_linked_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		for (entity *keysite = get_first_linked_child(force, LIST_TYPE_KEYSITE_FORCE); keysite;
			 keysite = get_local_entity_child_succ(keysite, LIST_TYPE_KEYSITE_FORCE))
			if (!plan_step_ahead(step++, keysite, LIST_TYPE_AIR_TASK, planner_task, &share))
				return;
}

void reset_task_assignment_routes_ahead(void)
{
	ahead.looked_at.clear();
	ahead.taken.clear();
	ahead.steps_taken.clear();
	ahead.walked_this_update = false;
}

void update_task_assignment(void)
{
	assert_task_server(__FILE__, __LINE__);
	if (!session_entity)
		return;
	// the next walk is planned ahead afresh: the tasks and groups, and the networks' sides,
	// change
	reset_task_assignment_routes_ahead();
	ahead.walked_this_update = true;
	static const int pairs[6][2] = {{LIST_TYPE_GENERIC_TASK, LIST_TYPE_AIR_REGISTRY}, {LIST_TYPE_GENERIC_TASK, LIST_TYPE_GROUND_REGISTRY},
		{LIST_TYPE_GENERIC_TASK, LIST_TYPE_SEA_REGISTRY}, {LIST_TYPE_AIR_TASK, LIST_TYPE_AIR_REGISTRY},
		{LIST_TYPE_GROUND_TASK, LIST_TYPE_GROUND_REGISTRY}, {LIST_TYPE_SEA_TASK, LIST_TYPE_SEA_REGISTRY}};
	for (const auto &pair : pairs)
		assign_task_from_list(pair[0], pair[1]);

	entity *planner_task = get_planner_functions().get_planner_current_task();
	for (entity *force = get_first_linked_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		for (entity *keysite = get_first_linked_child(force, LIST_TYPE_KEYSITE_FORCE); keysite;
			 keysite = get_local_entity_child_succ(keysite, LIST_TYPE_KEYSITE_FORCE))
		{
			entity *next = nullptr;
			for (entity *task = get_first_linked_child(keysite, LIST_TYPE_AIR_TASK); task; task = next)
			{
				next = get_local_entity_child_succ(task, LIST_TYPE_AIR_TASK);
				if (task == planner_task)
					continue;
				entity *group = get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, task);
				if (group && assign_task_to_group(group, task, -1))
					break;
			}
		}
}

int assign_task_from_list(int task_list_type, int registry_list_type)
{
	assert_task_server(__FILE__, __LINE__);
	if (!session_entity || !get_first_linked_child(session_entity, task_list_type) || !get_first_linked_child(session_entity, registry_list_type))
		return 0;
	entity *planner_task = get_planner_functions().get_planner_current_task();
	entity *next = nullptr;
	for (entity *task = get_local_entity_first_child(session_entity, task_list_type); task; task = next)
	{
		next = get_local_entity_child_succ(task, task_list_type);
		if (task == planner_task)
			continue;
		entity *group = get_best_group_for_task(registry_list_type, task);
		if (group && assign_task_to_group(group, task, -1))
			return 1;
	}
	return 0;
}

int get_group_task_suitability(int group_sub_type, int task_sub_type)
{
	if (!valid_group_type(group_sub_type) || task_sub_type < 0 || task_sub_type >= NUM_ENTITY_SUB_TYPE_TASKS)
		return 0x7fffffff;
	int sum = 0;
	for (int i = 0; i < NUM_AI_SUITABILITY_TYPES; i++)
	{
		const int d = group_database[group_sub_type].suitability[i] - task_database[task_sub_type].profile[i];
		sum += d < 0 ? -d : d;
	}
	return sum;
}

float get_group_task_score(int group_sub_type, int task_sub_type, float distance)
{
	if (!valid_group_type(group_sub_type))
		return FLT_MAX;
	const int range = group_database[group_sub_type].suitability[MOVEMENT_RANGE];
	// a group type that does not move (air defences, infantry, buildings) has no
	// distance cost to weigh: it is not a candidate
	if (range <= 0)
		return FLT_MAX;
	return (float)get_group_task_suitability(group_sub_type, task_sub_type) + distance * 0.001f * (1.0f / (float)range);
}

entity *get_best_group_for_task(int registry_list_type, entity *task)
{
	assert_task_server(__FILE__, __LINE__);
	return best_group_for_task(registry_list_type, task, nullptr);
}

namespace {

// The best group but those taken.
entity *best_group_for_task(int registry_list_type, entity *task, const std::unordered_set<entity *> *taken)
{
	if (!session_entity || !task)
		return nullptr;
	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	const int side = get_local_entity_int_value(task, INT_TYPE_SIDE);
	entity *planner_group = get_planner_functions().get_planner_current_group();
	entity *best = nullptr;
	float best_score = FLT_MAX;
	for (entity *group = get_first_linked_child(session_entity, registry_list_type); group;
		 group = get_local_entity_child_succ(group, registry_list_type))
	{
		const int sub_type = get_group_sub_type(group);
		if (sub_type == GROUP_ASSAULT_SHIP || group == planner_group || group_has_player(group) ||
			get_local_entity_int_value(group, INT_TYPE_GROUP_MODE) != GROUP_MODE_IDLE || get_local_entity_int_value(group, INT_TYPE_SIDE) != side ||
			get_local_entity_float_value(group, FLOAT_TYPE_SLEEP) > 0.0f || !check_group_type_valid_for_task(sub_type, task) ||
			group_taking_off_or_landing(group) || group_kept_at_gunship_pad(group) || (taken && taken->count(group)))
			continue;
		float distance = 0.0f;
		if (!check_group_can_reach_task_in_time(group, task, &distance))
			continue;
		const float score = get_group_task_score(sub_type, task_type, distance);
		if (score < best_score)
		{
			best = group;
			best_score = score;
		}
	}
	return best;
}

}  // namespace

int assign_task_to_group(entity *group, entity *task, int member_mask)
{
	assert_task_server(__FILE__, __LINE__);
	entity *leader = first_member(group);
	if (!leader || !task || get_group_sub_type(group) == GROUP_ASSAULT_SHIP)
		return 0;
	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	if (!ready_group_for_task_route(group, leader, task, task_type, member_mask, false))
		return 0;

	if (!create_group_task_route(group, task))
		return 0;

	entity *gunship = entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
	if (gunship && get_linked_parent(gunship, LIST_TYPE_MEMBER) == group && task_database[task_type].perform_debrief &&
		!get_local_group_primary_task(group) && entity_comms_game.start_mission_debriefing)
		entity_comms_game.start_mission_debriefing(task);

	link_task_to_group(group, task);
	if (!assign_task_to_group_members(group, task, member_mask))
		return 0;
	if (get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP))
		transmit_entity_comms_message(ENTITY_COMMS_CREATE_WAYPOINT_ROUTE, task, group);
	notify_local_entity(ASSESS_GROUP_ROUTE_RISK, group, task);
	if (game_status != GAME_STATUS_UNINITIALISING)
		get_planner_functions().update_mission_screen();
	return 1;
}

void link_task_to_group(entity *group, entity *task)
{
	if (get_linked_parent(task, LIST_TYPE_TASK_STACK))
		return;
	const int list_type = get_local_entity_int_value(task, INT_TYPE_LIST_TYPE);
	if (get_linked_parent(task, list_type))
		delete_local_entity_from_parents_child_list(task, list_type);
	insert_task_by_urgency(task, LIST_TYPE_TASK_STACK, group);
	if (get_local_entity_int_value(task, INT_TYPE_MOVEMENT_TYPE) == 1)
		transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, task, list_type, group, (int)LIST_TYPE_TASK_STACK);
}

int assign_task_to_group_members(entity *group, entity *task, int member_mask)
{
	const bool engage = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_ENGAGE;
	int taken = 0;
	for (entity *m = first_member(group); m; m = next_member(m))
	{
		if (!get_local_entity_int_value(m, INT_TYPE_IDENTIFY_MOBILE) || !(member_mask & member_bit(m)))
			continue;
		if (get_local_entity_int_value(m, INT_TYPE_PLAYER))
		{
			if (engage)
				taken = 1;
			continue;
		}
		if (notify_local_entity(ASSIGN_TASK, m, task))
			taken = 1;
	}
	if (!taken)
		return 0;
	transmit_entity_comms_message(ENTITY_COMMS_SET_GROUP_INTERNAL_WAYPOINT, group, member_mask);
	const int list_type = get_local_task_list_type(task, 1);
	if (!get_linked_parent(task, get_local_entity_int_value(task, INT_TYPE_LIST_TYPE)))
	{
		set_local_entity_int_value(task, INT_TYPE_LIST_TYPE, list_type);
		insert_local_entity_into_parents_child_list(task, list_type, session_entity, nullptr);
	}
	set_client_server_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	return 1;
}

void assign_engage_tasks_to_group_members(entity *group, int engage_task_count)
{
	if (engage_task_count <= 0)
		return;
	entity *task = get_first_linked_child(group, LIST_TYPE_TASK_STACK);
	if (!task)
		return;
	int remaining = get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT);
	const int share = remaining / engage_task_count;
	int extra = remaining % engage_task_count;
	int used = 0;
	// rounds end when the members or the tasks run out
	while (remaining > 0 && task)
	{
		const int take = extra > 0 ? share + 1 : share;
		int mask = 0, chosen = 0;
		for (entity *m = first_member(group); m && chosen < take; m = next_member(m))
		{
			if (!get_local_entity_int_value(m, INT_TYPE_IDENTIFY_MOBILE) || (used & member_bit(m)))
				continue;
			mask |= member_bit(m);
			chosen++;
		}
		if (take > 0 && mask)
			assign_task_to_group_members(group, task, mask);
		task = get_local_entity_child_succ(task, LIST_TYPE_TASK_STACK);
		if (extra > 0)
			extra--;
		used |= mask;
		if (remaining == take)
			break;
		remaining -= take;
	}
	set_client_server_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
}
