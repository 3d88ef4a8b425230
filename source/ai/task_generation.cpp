// Task generation: create_task, the task threads and the estimated flight time.

#include "source/ai/task_generation.h"

#include <cstdio>
#include <cstring>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/campaign_file.h"
#include "source/ai/faction.h"
#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation_support.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/planner_access.h"

namespace {

// Makes tasks and keeps what hangs on them. create_task checks the type and route, finds a base
// for an air task, copies the route into heap arrays and creates the entity; it then rates the
// route's risk, builds the thread and sends the finished task to the other machines, so each of
// those steps needs the ones before it. A thread is the originating task's records copied, with
// one more added when the level deepens. The rest estimates flight time, starts a campaign, and
// installs the table and hooks through which entities and network messages reach the generators.
int count_air_tasks(entity *keysite)
{
	int n = 0;
	for (entity *t = get_first_linked_child(keysite, LIST_TYPE_AIR_TASK); t; t = get_local_entity_child_succ(t, LIST_TYPE_AIR_TASK))
		n++;
	return n;
}

// Of the side's keysites in use near the first route point, the nearest holding the
// fewest air tasks (the first with none at once), else the closest at any range.
entity *choose_air_task_keysite(int side, const vec3d *first_point)
{
	entity *chosen = nullptr;
	int chosen_count = 0;
	// The last keysite seen is handed back to the search, so each call goes on from it to the next
	// one outward. The walk ends at the first keysite 50 km or more away, or when none is left.
	entity *previous = nullptr;
	for (;;)
	{
		float distance = 0.0f;
		entity *k = get_next_closest_keysite(NUM_ENTITY_SUB_TYPE_KEYSITES, previous, side, first_point, 5000.0f, &distance);
		if (!k || distance >= 50000.0f)
			break;
		const int count = count_air_tasks(k);
		// The strict comparison lets the nearer keysite win a tie: with counts of 2, 1 and 1 going
		// outward, the second is chosen.
		if (!chosen || count < chosen_count)
		{
			chosen = k;
			chosen_count = count;
		}
		// No later keysite can hold fewer than none, so the walk can stop here.
		if (count == 0)
			break;
		previous = k;
	}
	// Reached only when the walk found nothing inside 50 km. The result can still be null, and
	// create_task then gives up on the task.
	if (!chosen)
		chosen = get_closest_keysite(NUM_ENTITY_SUB_TYPE_KEYSITES, side, first_point, 5000.0f, nullptr);
	return chosen;
}

void put_task_under_keysite(entity *task, entity *keysite)
{
	// create_task first links the task under the session, so that link has to go before the
	// keysite becomes the parent in the same list.
	delete_local_entity_from_parents_child_list(task, LIST_TYPE_AIR_TASK);
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_AIR_TASK, keysite, nullptr);
}

// The task the originator stands for in a thread: itself, a group's primary task, or
// the first other task that depends on a keysite.
entity *get_originating_task(entity *originator, entity *task)
{
	if (!originator)
		return nullptr;
	switch (get_local_entity_type(originator))
	{
		case ENTITY_TYPE_TASK: return originator;
		case ENTITY_TYPE_GROUP:
		{
			entity *primary = get_local_group_primary_task(originator);
			// A group whose primary task is the new task itself has no origin to offer, otherwise
			// the task would become its own ancestor.
			return primary == task ? nullptr : primary;
		}
		case ENTITY_TYPE_KEYSITE:
			// create_task links the new task under its objective before it builds the thread. When
			// the originating keysite is also the objective, the new task is therefore already in
			// this list and has to be passed over.
			for (entity *t = get_first_linked_child(originator, LIST_TYPE_TASK_DEPENDENT); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_DEPENDENT))
				if (t != task && get_local_entity_type(t) == ENTITY_TYPE_TASK)
					return t;
			return nullptr;
		default: return nullptr;
	}
}

// Thread levels that do not deepen: a task grown out of these is at the same level.
bool keeps_thread_level(int task_type)
{
	switch (task_type)
	{
		case TASK_NOTHING:
		case TASK_ENGAGE:
		case TASK_LANDING:
		case TASK_LANDING_HOLDING:
		case TASK_RETURN:
		case TASK_TAKEOFF:
		case TASK_TAKEOFF_HOLDING:
		case TASK_VISIT: return true;
		default: return false;
	}
}

// Clamps instead of wrapping, so 300 kills are stored as 255 and not as 44, and a negative value
// as 0.
std::uint8_t byte_of(int value)
{
	return (std::uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

// Builds the records of the new task from its origin's. From a recon task at level 0 the result is
// level 1 with one record describing that recon; from a recon at level 1 it is level 2, the old
// record copied and a new one behind it. From an engage task at level 1 it stays level 1 and the
// record is only copied. Without an origin the answer is 0 and the task's thread values are left
// alone.
int create_task_thread(entity *task, entity *originator)
{
	entity *origin = get_originating_task(originator, task);
	if (!origin)
		return 0;
	const int base = get_local_entity_int_value(origin, INT_TYPE_TASK_THREAD_LEVEL);
	const int origin_type = get_local_entity_int_value(origin, INT_TYPE_ENTITY_SUB_TYPE);
	const int level = keeps_thread_level(origin_type) ? base : base + 1;
	// Happens, for instance, when the origin is an engage task at level 0: there is no record to
	// copy and none to add.
	if (level < 1)
		return 0;
	task_thread_record *records = static_cast<task_thread_record *>(allocate_memory(level * (int)sizeof(task_thread_record)));
	// Cleared first because the origin may have a level but no records, and the levels that are
	// not copied must then read as zero.
	std::memset(records, 0, (std::size_t)level * sizeof(task_thread_record));
	const task_thread_record *old = static_cast<const task_thread_record *>(get_local_entity_ptr_value(origin, PTR_TYPE_TASK_THREAD_DATA));
	const int copied = old ? (base < level ? base : level) : 0;
	if (copied > 0)
		std::memcpy(records, old, (std::size_t)copied * sizeof(task_thread_record));
	// Only a deepening origin describes itself in the last record. Otherwise the copied records
	// already are the whole thread.
	if (level > base)
	{
		task_thread_record &r = records[level - 1];
		const char *short_name = task_database[origin_type].short_name;
		// An index of 12345 gives the digits 345. snprintf cuts a long short name so that the text
		// and its terminator fit the 16 characters.
		std::snprintf(r.name, sizeof r.name, "%s%03d", short_name ? short_name : "", get_local_entity_index(origin) % 1000);
		r.task_type = byte_of(origin_type);
		// The group whose task stack holds the origin. Kills and losses are a snapshot taken now,
		// while the group itself is kept as a pointer; an origin on no stack leaves zeros and a
		// null group.
		entity *group = get_linked_parent(origin, LIST_TYPE_TASK_STACK);
		r.group_kills = group ? byte_of(get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS)) : 0;
		r.group_losses = group ? byte_of(get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES)) : 0;
		r.side = get_local_entity_int_value(origin, INT_TYPE_SIDE);
		const vec3d stop = *get_local_entity_vec3d_ptr(origin, VEC3D_TYPE_STOP_POSITION);
		// An invalid stop position must not be turned into a sector, so both coordinates then read
		// 0. A valid one is cut down to whole sectors: 2.5 sector sides along x gives 2.
		r.x_sector = check_route_position_valid(&stop) ? (int)stop.x / world_sector_side : 0;
		r.z_sector = check_route_position_valid(&stop) ? (int)stop.z / world_sector_side : 0;
		r.group = group;
		r.objective = nullptr;
	}
	// The task gets an array of its own, never the origin's, because the records are freed with
	// the task that holds them and the two tasks may end in either order.
	set_local_entity_ptr_value(task, PTR_TYPE_TASK_THREAD_DATA, records);
	set_local_entity_int_value(task, INT_TYPE_TASK_THREAD_LEVEL, level);
	return level;
}

// Needs route_positions whenever route_count is above 0. The other three route arrays may be null
// and then mean no dependents, navigation waypoints and the common air formation. The originator
// serves only to build the thread. Null comes back for a disabled type, for an air task that finds
// no base and for a failed entity creation, so callers must test the result before touching the
// task.
entity *create_task(int sub_type, int side, int movement_type, entity *originator, float start_time, float stop_time, float expire_time,
	entity *objective, float priority, const vec3d *route_positions, entity *const *route_dependents, const int *route_waypoint_types,
	const int *route_formations, int route_count, entity *keysite)
{
	(void)priority;
	assert_task_server(__FILE__, __LINE__);
	// Checked before anything else because the type indexes task_database, even in the next error
	// message.
	if (sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_TASKS)
		report_fatal_error("TASKGEN: invalid task type %d", sub_type);
	if (route_count < 0 || route_count > MAXIMUM_TASK_ROUTE_POINTS)
		report_fatal_error("TASKGEN: %s task of %d route points", task_database[sub_type].full_name, route_count);
	entity *force = get_local_force_entity(side);
	// A side without a force entity has no row, which skips both the disabled test and the
	// counter.
	force_task_generation_row *generation = force ? get_force_task_generation_row(force, sub_type) : nullptr;
	if (generation && !generation->valid)
		return nullptr;

	// an air task needs a base: a side that lost its bases makes none (and goes on)
	if (movement_type == 1 && sub_type != TASK_RETURN && !keysite && route_count > 0)
	{
		// The search is measured from the first route point, which is why the condition above asks
		// for at least one. Return tasks never look for a base.
		keysite = choose_air_task_keysite(side, &route_positions[0]);
		if (!keysite)
		{
			report_ai_warning("TASKGEN: can't locate a keysite to attach %s task to", task_database[sub_type].full_name);
			return nullptr;
		}
	}
	if (generation)
		generation->created++;

	// One entry more than the route has, for the end marker: two points give three entries, with
	// the marker at index 2. Copies are needed because the callers may pass arrays from their own
	// stack.
	vec3d *nodes = static_cast<vec3d *>(allocate_memory((route_count + 1) * (int)sizeof(vec3d)));
	entity **dependents = static_cast<entity **>(allocate_memory((route_count + 1) * (int)sizeof(entity *)));
	int *formations = static_cast<int *>(allocate_memory((route_count + 1) * (int)sizeof(int)));
	int *types = static_cast<int *>(allocate_memory((route_count + 1) * (int)sizeof(int)));
	for (int i = 0; i < route_count; i++)
	{
		nodes[i] = route_positions[i];
		dependents[i] = route_dependents ? route_dependents[i] : nullptr;
		formations[i] = route_formations ? route_formations[i] : TASK_ROUTE_FORMATION;
		types[i] = route_waypoint_types ? route_waypoint_types[i] : WAYPOINT_NAVIGATION;
	}
	// The end marker lets readers walk the route without its length: an invalid position, and a
	// waypoint type one past the last real one.
	nodes[route_count] = invalid_route_position;
	dependents[route_count] = nullptr;
	formations[route_count] = 0;
	types[route_count] = NUM_ENTITY_SUB_TYPE_WAYPOINTS;

	const int list_type = get_movement_type_task_list_type(movement_type, 0);
	const task_data &row = task_database[sub_type];
	// The argument list is variadic, so every value must have exactly the type its attribute
	// expects and the list must close with ENTITY_ATTR_END. The timers gain 120 s here: a start of
	// 0, stop of 3600 and expiry of 180 are stored as 120, 3720 and 300.
	entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_PARENT, list_type, session_entity, ENTITY_ATTR_PARENT,
		LIST_TYPE_TASK_DEPENDENT, objective, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_EXPIRE_TIMER, (double)(expire_time + 120.0f), ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, list_type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_MOVEMENT_TYPE, movement_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_ROUTE_LENGTH, route_count,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_START_TIMER, (double)(start_time + 120.0f),
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_STOP_TIMER, (double)(stop_time + 120.0f), ENTITY_ATTR_INT_VALUE, INT_TYPE_TASK_TARGET_SOURCE,
		row.default_target_source, ENTITY_ATTR_INT_VALUE, INT_TYPE_TASK_TARGET_TYPE, row.default_target_type, ENTITY_ATTR_PTR_VALUE,
		PTR_TYPE_ROUTE_NODE, nodes, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_ROUTE_DEPENDENTS, dependents, ENTITY_ATTR_PTR_VALUE,
		PTR_TYPE_ROUTE_FORMATION_TYPES, formations, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_ROUTE_WAYPOINT_TYPES, types, ENTITY_ATTR_END);
	// With no task to hold them, the four arrays are still this function's to free. After a
	// success the task keeps the pointers and they must not be freed here.
	if (!task)
	{
		free_memory(nodes);
		free_memory(dependents);
		free_memory(formations);
		free_memory(types);
		return nullptr;
	}
	// only air tasks wait at a base: ground and sea tasks stay under the session
	if (keysite && sub_type != TASK_RETURN && movement_type == 1)
		put_task_under_keysite(task, keysite);

	int threat_cells = 0;
	// The risk is read off the task itself, so this has to follow its creation, and it precedes
	// the message below, which carries the difficulty.
	set_local_entity_int_value(task, INT_TYPE_TASK_DIFFICULTY, assess_task_route_risk(task, &threat_cells, nullptr));
	create_task_thread(task, originator);

	if (objective)
	{
		const int objective_side = get_local_entity_int_value(objective, INT_TYPE_SIDE);
		// The force owning the objective hears of the task only when it is on another side.
		if (objective_side != side)
			if (entity *other = get_local_force_entity(objective_side))
				notify_local_entity(FORCE_TASK_CREATION, other, task, objective);
	}
	// Sent last, so the message holds the final parent (the keysite for a based air task), the
	// timers with their 120 s added and the difficulty.
	transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK, nullptr, get_local_entity_index(task), sub_type, route_count, nodes, list_type,
		get_local_entity_float_value(task, FLOAT_TYPE_START_TIMER), get_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER),
		get_linked_parent(task, list_type), get_linked_parent(task, LIST_TYPE_TASK_STACK), movement_type, side,
		get_local_entity_int_value(task, INT_TYPE_TASK_DIFFICULTY));
	return task;
}

// Adds up the legs in metres and scales them to seconds: 10 km comes to about 323 s. Real
// waypoints are preferred; a task not yet routed is measured along a planned route instead.
float get_task_estimated_flight_time(entity *task)
{
	float range = 0.0f;
	if (entity *wp = get_first_linked_child(task, LIST_TYPE_WAYPOINT))
	{
		// Each step adds the leg between two neighbouring waypoints, so a single waypoint gives 0.
		for (entity *next = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT); next; wp = next, next = get_local_entity_child_succ(next, LIST_TYPE_WAYPOINT))
			range += get_approx_2d_range(get_local_entity_vec3d_ptr(wp, VEC3D_TYPE_POSITION), get_local_entity_vec3d_ptr(next, VEC3D_TYPE_POSITION));
	}
	else if (entity *base = get_planner_functions().get_planner_base())
	{
		// Room for the base, 31 route points and the end marker. The loop below stops at n = 32,
		// which leaves the last slot for that marker.
		vec3d positions[MAXIMUM_TASK_ROUTE_POINTS + 2];
		int n = 0;
		positions[n++] = *get_local_entity_vec3d_ptr(base, VEC3D_TYPE_POSITION);
		const vec3d *route = static_cast<const vec3d *>(get_local_entity_ptr_value(task, PTR_TYPE_ROUTE_NODE));
		const int length = get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH);
		for (int i = 0; route && i < length && n < MAXIMUM_TASK_ROUTE_POINTS + 1; i++)
			positions[n++] = route[i];
		positions[n] = invalid_route_position;
		int count = 0;
		vec3d *points = nullptr;
		// Without a loaded network or a planned route the range stays 0. The points are read up to
		// the first invalid one or the array limit, whichever comes first.
		if (air_network.loaded && plan_air_route(positions, &count, &points, get_local_entity_int_value(task, INT_TYPE_SIDE)) && points)
			for (int i = 1; i < MAX_ROUTE_POINTS && check_route_position_valid(&points[i]); i++)
				range += get_approx_2d_range(&points[i - 1], &points[i]);
	}
	// seconds a metre at 60 knots
	return range * 0.0323392f;
}

// ---- the start of a campaign ----

int load_campaign(const char *folder, const char *campaign_file_name)
{
	// Stays off until the file is read, so that what the loader makes is not sent piece by piece.
	// It is switched on again after a failed read too.
	set_entity_transmission_off();
	reset_campaign_loader_state();
	clear_campaign_file_names();
	// nothing the planner held of an earlier world stays selected
	get_planner_functions().clear_planner_selection();
	const int loaded = parse_campaign_file(folder, campaign_file_name);
	if (loaded)
	{
		count_captured_objective_sectors(SIDE_BLUE_FORCE);
		count_captured_objective_sectors(SIDE_RED_FORCE);
	}
	set_entity_transmission_on();
	return loaded;
}

void clear_campaign_file_names(void)
{
	reset_campaign_file_state();
	initialise_route_network_file_names();
}

// ---- the entities' access ----

namespace {

// Lives as long as the program, so the installed pointer stays valid.
const task_ai_functions task_generation_functions = {
	.create_sead_task = create_sead_task,
	.create_repair_task = create_repair_task,
	.engage_targets_in_area = engage_targets_in_area,
	.engage_group_members = engage_group_members,
	.get_group_task_suitability = get_group_task_suitability,
	.create_recon_task = create_recon_task,
	.create_scout_task = create_scout_task,
	.create_ground_strike_task = create_ground_strike_task,
	.create_rescue_task = create_rescue_task,
	.create_intercept_task = create_intercept_task,
	.create_pick_up_and_drop_off_task = create_pick_up_and_drop_off_task,
	.create_combat_air_patrol_task = create_combat_air_patrol_task,
	.create_farp_recon_task = create_farp_recon_task,
	.assign_task_to_group = assign_task_to_group,
	.create_task = create_task,
	.create_ground_movement_task = create_ground_movement_task,
};

// A player's task received from a client: its route is built without the networks.
int assign_received_task_to_group(entity *group, entity *task)
{
	// The switch is global. It goes back to 1 right after the route is built, or later routes
	// would also be built without the search.
	route_search_enabled = 0;
	create_group_task_route(nullptr, task);
	route_search_enabled = 1;
	return assign_task_to_group(group, task, -1);
}

// A client's gunship asks for its player task: made at the gunship, routed here
// without telling the others, and given to its group; refused, the client is told.
void create_requested_player_task(entity *gunship, int task_type)
{
	entity *group = get_linked_parent(gunship, LIST_TYPE_MEMBER);
	entity *task = nullptr;
	// the type comes from the network
	if (group && task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS)
		task = create_player_task(gunship, task_type, get_local_entity_vec3d_ptr(gunship, VEC3D_TYPE_POSITION));
	if (task)
	{
		// The former state is remembered and restored, since transmission may already be off when
		// the request arrives.
		const int transmitting = get_entity_transmission();
		set_entity_transmission_off();
		route_search_enabled = 0;
		create_group_task_route(group, task);
		route_search_enabled = 1;
		if (transmitting)
			set_entity_transmission_on();
		if (assign_task_to_group(group, task, -1))
		{
			set_local_entity_int_value(task, INT_TYPE_PLAYER_TASK, 1);
			return;
		}
	}
	// Reached without a group, with a bad type, when no task could be made and when the group did
	// not take it. Only the last case leaves a task to destroy.
	transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REFUSED, gunship, nullptr);
	if (task)
		destroy_local_entity_family(task);
}

}  // namespace

// The two handlers have internal linkage, so these hooks are the way other code reaches them.
void install_task_generation_functions(void)
{
	install_task_ai_functions(&task_generation_functions);
	entity_comms_game.assign_task_to_group = assign_received_task_to_group;
	entity_comms_game.create_player_task = create_requested_player_task;
}
