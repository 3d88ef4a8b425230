// The task generators: one for each kind of job.

#include <algorithm>
#include <cmath>

#include "engine/terrain/terrain_grid.h"
#include "engine/system/fatal.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/ai/task_generation_support.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "source/global/planner_access.h"

namespace {

// Turns each kind of job into route points, timers and an objective, and passes them through
// make_task to create_task. Sector attacks share make_sector_attack_task, and rescue and repair
// share make_position_task. Several air generators replace the stop timer afterwards, because the
// estimate it rests on needs an existing task. Engage tasks go further: create_engage_task also
// builds the route and links the task to its group, and the two batch functions call it per target
// before sharing the tasks out among the members.
struct route_point
{
	vec3d position;
	entity *dependent;
	int waypoint_type;
	int formation;
};

// Splits the points into the parallel arrays create_task takes; they can live on the stack because
// create_task copies them. The count must not exceed MAXIMUM_TASK_ROUTE_POINTS and the sub type
// must be a valid one, since both are used here before create_task checks them. The callers pass
// one, two or four points.
entity *make_task(int sub_type, int side, int movement_type, entity *originator, float start, float stop, float expire, entity *objective,
	const route_point *points, int count, entity *keysite)
{
	vec3d positions[MAXIMUM_TASK_ROUTE_POINTS];
	entity *dependents[MAXIMUM_TASK_ROUTE_POINTS];
	int types[MAXIMUM_TASK_ROUTE_POINTS];
	int formations[MAXIMUM_TASK_ROUTE_POINTS];
	for (int i = 0; i < count; i++)
	{
		positions[i] = points[i].position;
		dependents[i] = points[i].dependent;
		types[i] = points[i].waypoint_type;
		formations[i] = points[i].formation;
	}
	return create_task(sub_type, side, movement_type, originator, start, stop, expire, objective, task_database[sub_type].priority, positions,
		dependents, types, formations, count, keysite);
}

// Generated air tasks stop at twice the estimated flight time read as milliseconds (the
// factor is 2000 on purpose), never before an hour.
void replace_air_task_stop_timer(entity *task)
{
	// An estimate of 600 s gives a stop of 1200000, and an estimate of 0 gives 3600. Anything
	// above 1.8 s already passes the hour, so the minimum matters mainly when no route could be
	// measured. The value replaces the stop set at creation, without the 120 s that create_task
	// adds.
	const float stop = std::max(get_task_estimated_flight_time(task) * 2.0f * 1000.0f, 3600.0f);
	// The creation message has already carried the earlier stop value, so the new one has to reach
	// the clients as well.
	set_client_server_entity_float_value(task, FLOAT_TYPE_STOP_TIMER, stop);
}

// Half a side is added to the sector's corner: x sector 3 gives 3.5 sector sides. The height is
// looked up last because it needs both finished coordinates.
vec3d get_sector_centre(entity *sector)
{
	const float side = (float)world_sector_side;
	vec3d c;
	c.x = (float)get_local_entity_int_value(sector, INT_TYPE_X_SECTOR) * side + side * 0.5f;
	c.z = (float)get_local_entity_int_value(sector, INT_TYPE_Z_SECTOR) * side + side * 0.5f;
	c.y = get_terrain_grid_elevation(c.x, c.z);
	return c;
}

void add_task_to_sector(entity *task, entity *sector)
{
	// Takes null for either, so callers can pass a sector lookup straight in. This link comes on
	// top of the one to the session or keysite.
	if (task && sector)
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_SECTOR_TASK, sector, nullptr);
}

// A single attack point in the middle of the sector, which must not be null. create_task looks for
// the base from that same point. The stop of 0 is only a filler, overwritten as soon as the task
// exists.
entity *make_sector_attack_task(int sub_type, int side, entity *sector, entity *originator)
{
	const route_point point = {get_sector_centre(sector), nullptr, WAYPOINT_ATTACK, TASK_ROUTE_FORMATION};
	entity *task = make_task(sub_type, side, 1, originator, 0.0f, 0.0f, 180.0f, nullptr, &point, 1, nullptr);
	if (task)
	{
		replace_air_task_stop_timer(task);
		add_task_to_sector(task, sector);
	}
	return task;
}

int get_group_movement_type(entity *group)
{
	const int sub_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	// A sub type outside the table gives 0, so the row is never read out of range.
	return sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_GROUPS ? group_database[sub_type].suitability[MOVEMENT_TYPE] : 0;
}

bool is_alive(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_ALIVE) != 0;
}

}  // namespace

entity *create_recon_task(int side, const vec3d *first_position, const vec3d *recon_position, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	// The air node at the recon position, if one lies within 50 m, is marked as covered by this
	// side. This happens before the task is made, so the mark stays even when create_task returns
	// none.
	const int node = get_closest_air_node(recon_position, 50.0f);
	if (node >= 0 && node < (int)air_network.nodes.size())
	{
		route_node *n = &air_network.nodes[(std::size_t)node];
		// Combined with the sides already there, so the other side's mark survives.
		set_route_node_recon_sides(n, get_route_node_recon_sides(n) | side);
	}
	// The order matters to create_task too: it picks the base by the first point, so the task
	// starts from a keysite near first_position and not near the recon target.
	const route_point points[2] = {{*first_position, nullptr, WAYPOINT_NAVIGATION, TASK_ROUTE_FORMATION},
		{*recon_position, nullptr, WAYPOINT_RECON, TASK_ROUTE_FORMATION}};
	entity *task = make_task(TASK_RECON, side, 1, originator, 1.0f, 0.0f, 180.0f, nullptr, points, 2, nullptr);
	if (task)
	{
		replace_air_task_stop_timer(task);
		add_task_to_sector(task, get_local_sector_entity(recon_position));
	}
	return task;
}

entity *create_scout_task(int side, entity *sector, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	bool seen = false;
	// One entity of another side that is identified as an aircraft or a vehicle is enough, and the
	// walk ends there. A sector without one gets no scout task.
	for (entity *en = get_first_linked_child(sector, LIST_TYPE_SECTOR); en && !seen; en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
		seen = get_local_entity_int_value(en, INT_TYPE_SIDE) != side &&
			(get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT) || get_local_entity_int_value(en, INT_TYPE_IDENTIFY_VEHICLE));
	return seen ? make_sector_attack_task(TASK_SCOUT, side, sector, originator) : nullptr;
}

entity *create_sead_task(int side, entity *sector, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	entity *task = make_sector_attack_task(TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES, side, sector, originator);
	if (task)
		set_local_entity_float_value(task, FLOAT_TYPE_TASK_USER_DATA, (float)get_sector_enemy_surface_to_air_threat(sector, side));
	return task;
}

entity *create_ground_strike_task(int side, entity *sector, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	static const int kinds[3] = {TASK_CLOSE_AIR_SUPPORT, TASK_BATTLEFIELD_AIR_INTERDICTION, TASK_TANK_BUSTING};
	// The remainder picks one of the three kinds. The draw comes from the shared random generator
	// and is used up even when no task results.
	entity *task = make_sector_attack_task(kinds[get_random_value() % 3], side, sector, originator);
	if (task)
		set_local_entity_float_value(task, FLOAT_TYPE_TASK_USER_DATA,
			(float)(get_sector_enemy_surface_to_surface_threat(sector, side) + get_sector_enemy_surface_to_air_threat(sector, side)));
	return task;
}

entity *create_troop_insertion_task(int side, entity *pick_up_keysite, entity *target_keysite, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	// Each point depends on its own keysite. The pick-up comes first, so create_task also searches
	// for the base from there, while the objective is the target keysite.
	const route_point points[2] = {
		{*get_local_entity_vec3d_ptr(pick_up_keysite, VEC3D_TYPE_POSITION), pick_up_keysite, WAYPOINT_TROOP_EXTRACT, TASK_ROUTE_FORMATION},
		{*get_local_entity_vec3d_ptr(target_keysite, VEC3D_TYPE_POSITION), target_keysite, WAYPOINT_TROOP_INSERT, TASK_ROUTE_FORMATION}};
	entity *task = make_task(TASK_TROOP_INSERTION, side, 1, originator, 0.0f, 0.0f, 180.0f, target_keysite, points, 2, nullptr);
	if (task)
		replace_air_task_stop_timer(task);
	return task;
}

void get_combat_air_patrol_points(const vec3d *k, vec3d points[4])
{
	// A random value of 16384 gives 0, and one of 20480 gives 4096. The angle below is then pi/4,
	// and a radius drawn from 16384 is 8000 m, from 0 it is 6000 m.
	auto draw = []() { return (float)(get_random_value() - 16384); };
	constexpr float pi = 3.14159265358979f;
	const float a = pi * draw() / 16384.0f;
	// Every x and z offset has a radius of its own, so the corners form an uneven box. The draws
	// are taken in a fixed order, angle first; another order would give other corners from the
	// same generator state.
	float radius[8];
	for (float &r : radius)
		r = 8000.0f + 2000.0f * draw() / 16384.0f;
	const float s = std::sin(a), c = std::cos(a);
	// The signs run (+,+), (+,-), (-,-), (-,+), so the points go round the keysite without
	// crossing. At pi/4 with all radii at 8000 m, each corner lies about 5657 m off along both
	// axes.
	points[0] = {k->x + s * radius[0], k->y, k->z + c * radius[1]};
	points[1] = {k->x + s * radius[2], k->y, k->z - c * radius[3]};
	points[2] = {k->x - s * radius[4], k->y, k->z - c * radius[5]};
	points[3] = {k->x - s * radius[6], k->y, k->z + c * radius[7]};
}

entity *create_combat_air_patrol_task(int side, entity *keysite)
{
	assert_task_server(__FILE__, __LINE__);
	vec3d corners[4];
	get_combat_air_patrol_points(get_local_entity_vec3d_ptr(keysite, VEC3D_TYPE_POSITION), corners);
	const int types[4] = {WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_END};
	route_point points[4];
	for (int i = 0; i < 4; i++)
		points[i] = {corners[i], nullptr, types[i], TASK_ROUTE_FORMATION};
	// The keysite is the centre, the objective and the base at once, so create_task makes no
	// search for a base. There is no originator and therefore no thread.
	entity *task = make_task(TASK_COMBAT_AIR_PATROL, side, 1, nullptr, 0.0f, 0.0f, 180.0f, keysite, points, 4, keysite);
	if (task)
		replace_air_task_stop_timer(task);
	return task;
}

entity *create_transfer_task(int side, entity *destination_keysite, entity *keysite)
{
	assert_task_server(__FILE__, __LINE__);
	const vec3d *destination = get_local_entity_vec3d_ptr(destination_keysite, VEC3D_TYPE_POSITION);
	const int node = get_closest_air_node(destination, 1000.0f);
	// Ends at the air node closest to the destination when one is within 1000 m, else at the
	// keysite's own position. The index test also covers a search that found no node.
	const vec3d position = node >= 0 && node < (int)air_network.positions.size() ? air_network.positions[(std::size_t)node] : *destination;
	const route_point point = {position, nullptr, WAYPOINT_END, TASK_ROUTE_FORMATION};
	// The stop timer is left as given, 3600 s plus the 120 s of create_task. A null keysite leaves
	// the choice of a base to create_task.
	return make_task(TASK_TRANSFER, side, 1, nullptr, 0.0f, 3600.0f, 60.0f, destination_keysite, &point, 1, keysite);
}

entity *create_deep_strike_task(int side, entity *target_keysite, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	const route_point point = {*get_local_entity_vec3d_ptr(target_keysite, VEC3D_TYPE_POSITION), nullptr, WAYPOINT_ATTACK, TASK_ROUTE_FORMATION};
	entity *task = make_task(TASK_DEEP_STRIKE, side, 1, originator, 0.0f, 3600.0f, 180.0f, target_keysite, &point, 1, nullptr);
	// Stores the target's efficiency as it is at creation, so a later reader can compare it with
	// the value of the day.
	if (task)
		set_local_entity_float_value(task, FLOAT_TYPE_TASK_USER_DATA, get_local_entity_float_value(target_keysite, FLOAT_TYPE_EFFICIENCY));
	return task;
}

entity *create_intercept_task(int side, entity *target, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	// The point is where the target is now. A moving target is followed through the objective
	// link, not through this position.
	const route_point point = {*get_local_entity_vec3d_ptr(target, VEC3D_TYPE_POSITION), nullptr, WAYPOINT_INTERCEPT, TASK_ROUTE_FORMATION};
	return make_task(TASK_INTERCEPT, side, 1, originator, 0.0f, 3600.0f, 180.0f, target, &point, 1, nullptr);
}

entity *create_pick_up_and_drop_off_task(entity *keysite, entity *supplier, int movement_type, entity *cargo)
{
	assert_task_server(__FILE__, __LINE__);
	// The pick-up lies at the cargo but depends on the supplier; the drop-off uses the keysite for
	// both. The side is the keysite's, and with movement type 1 the base is sought from the
	// cargo's position.
	const route_point points[2] = {{*get_local_entity_vec3d_ptr(cargo, VEC3D_TYPE_POSITION), supplier, WAYPOINT_PICK_UP, TASK_ROUTE_FORMATION},
		{*get_local_entity_vec3d_ptr(keysite, VEC3D_TYPE_POSITION), keysite, WAYPOINT_DROP_OFF, TASK_ROUTE_FORMATION}};
	entity *task = make_task(TASK_PICK_UP_AND_DROP_OFF, get_local_entity_int_value(keysite, INT_TYPE_SIDE), movement_type, nullptr, 0.0f,
		36000.0f, 180.0f, keysite, points, 2, nullptr);
	if (task)
	{
		const int kind = get_local_entity_int_value(cargo, INT_TYPE_ENTITY_SUB_TYPE);
		// Each cargo sub type has one bit in the keysite's mask: sub type 3 adds 8. The range test
		// keeps the shift inside 32 bits, and the bit is set only once a task exists.
		if (kind >= 0 && kind < 32)
			set_local_entity_int_value(keysite, INT_TYPE_AWAITING_SUPPLY, get_local_entity_int_value(keysite, INT_TYPE_AWAITING_SUPPLY) | (1 << kind));
	}
	return task;
}

entity *create_escort_task(entity *escorted_task)
{
	assert_task_server(__FILE__, __LINE__);
	const vec3d start = *get_local_entity_vec3d_ptr(escorted_task, VEC3D_TYPE_START_POSITION);
	// Both points sit at the escorted task's start position and name that task as their dependent.
	// It is the objective and the originator as well, so the escort's thread grows out of it.
	const route_point points[2] = {{start, escorted_task, WAYPOINT_ESCORT, TASK_ROUTE_FORMATION},
		{start, escorted_task, WAYPOINT_ESCORT_RESYNC, TASK_ROUTE_FORMATION}};
	return make_task(TASK_ESCORT, get_local_entity_int_value(escorted_task, INT_TYPE_SIDE), 1, escorted_task, 0.0f, 3600.0f, 180.0f,
		escorted_task, points, 2, nullptr);
}

entity *create_ground_movement_task(int task_type, entity *group, int from_node, int to_node)
{
	assert_task_server(__FILE__, __LINE__);
	const int count = (int)road_network.positions.size();
	// Both ends must be valid road nodes, as they index the positions below. With no road network
	// loaded the count is 0 and every request ends here.
	if (from_node < 0 || from_node >= count || to_node < 0 || to_node >= count)
		return nullptr;
	// The group keeps the formation of its leader's first waypoint; without a leader or a waypoint
	// it is 1.
	int formation = 1;
	if (entity *leader = get_first_linked_child(group, LIST_TYPE_MEMBER))
		if (entity *internal = get_first_linked_child(leader, LIST_TYPE_WAYPOINT))
			formation = get_local_entity_int_value(internal, INT_TYPE_WAYPOINT_FORMATION);
	const vec3d from = road_network.positions[(std::size_t)from_node], to = road_network.positions[(std::size_t)to_node];
	// Each end appears twice: at the start the group goes from its own formation to formation 1,
	// and at the far end back again. Movement type 2 means create_task asks for no keysite.
	const route_point points[4] = {{from, nullptr, WAYPOINT_CONVOY, formation}, {from, nullptr, WAYPOINT_NAVIGATION, 1},
		{to, nullptr, WAYPOINT_REVERSE_CONVOY, 1}, {to, nullptr, WAYPOINT_DEFEND, formation}};
	return make_task(task_type, get_local_entity_int_value(group, INT_TYPE_SIDE), 2, nullptr, 0.0f, 86400.0f, 43200.0f, nullptr, points, 4,
		nullptr);
}

entity *create_farp_recon_task(int side, entity *keysite)
{
	assert_task_server(__FILE__, __LINE__);
	const route_point point = {*get_local_entity_vec3d_ptr(keysite, VEC3D_TYPE_POSITION), keysite, WAYPOINT_FARP_RECON, TASK_ROUTE_FORMATION};
	return make_task(TASK_FARP_RECON, side, 1, nullptr, 0.0f, 86400.0f, 180.0f, keysite, &point, 1, nullptr);
}

entity *create_coastal_patrol_task(int side, int movement_type, const vec3d *from, const vec3d *to)
{
	assert_task_server(__FILE__, __LINE__);
	const route_point points[2] = {{*from, nullptr, WAYPOINT_NAVIGATION, TASK_ROUTE_FORMATION}, {*to, nullptr, WAYPOINT_END, TASK_ROUTE_FORMATION}};
	// The job is stored as a visit, one of the types that keep_thread_level answers for, so a task
	// grown out of it stays at the same level. Only movement type 1 needs a base.
	return make_task(TASK_VISIT, side, movement_type, nullptr, 0.0f, 3600.0f, 3600.0f, nullptr, points, 2, nullptr);
}

namespace {

entity *make_position_task(int sub_type, int side, const vec3d *position, entity *originator)
{
	const route_point point = {*position, nullptr, WAYPOINT_END, TASK_ROUTE_FORMATION};
	// Unlike the sector attacks, the stop and expiry given here stay, both 3720 s once create_task
	// has added its 120 s.
	entity *task = make_task(sub_type, side, 1, originator, 0.0f, 3600.0f, 3600.0f, nullptr, &point, 1, nullptr);
	if (task)
		add_task_to_sector(task, get_local_sector_entity(position));
	return task;
}

}  // namespace

entity *create_rescue_task(int side, const vec3d *position, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	return make_position_task(TASK_RESCUE, side, position, originator);
}

entity *create_repair_task(int side, const vec3d *position, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	return make_position_task(TASK_REPAIR, side, position, originator);
}

entity *create_engage_task(entity *group, entity *target, entity *originator)
{
	assert_task_server(__FILE__, __LINE__);
	// A group without members could not fly or drive the route, so nothing is created for it.
	if (!group || !target || !get_first_linked_child(group, LIST_TYPE_MEMBER))
		return nullptr;
	const route_point point = {*get_local_entity_vec3d_ptr(target, VEC3D_TYPE_POSITION), target, WAYPOINT_TARGET, 24};
	// The movement type comes from the group's table row, so the same call serves air and ground
	// groups. The short timers become 240 s each.
	entity *task = make_task(TASK_ENGAGE, get_local_entity_int_value(group, INT_TYPE_SIDE), get_group_movement_type(group), originator, 0.0f,
		120.0f, 120.0f, target, &point, 1, nullptr);
	if (!task)
		return nullptr;
	// create_task has already announced the task, so when no route can be built the clients are
	// told to drop it as well. The message goes first because the task no longer exists after the
	// destruction.
	if (!create_group_task_route(group, task))
	{
		transmit_entity_comms_message(ENTITY_COMMS_DESTROY_LOCAL_FAMILY, task);
		destroy_local_entity_family(task);
		return nullptr;
	}
	// Linked only after the route is built, so the group's stack never receives a task without
	// one.
	link_task_to_group(group, task);
	return task;
}

void engage_targets_in_area(entity *group, const vec3d *position, float radius, int target_type_mask)
{
	assert_task_server(__FILE__, __LINE__);
	if (!group || !local_sector_grid.sectors)
		return;
	const int side = get_local_entity_int_value(group, INT_TYPE_SIDE);
	// Turns a coordinate into a sector index held within the map. The callers below raise negative
	// values to 0 first; an area reaching past the far edge ends at the last sector.
	auto cell = [](float v, int high) { return std::clamp((int)v / world_sector_side, 0, high); };
	const int x0 = cell(std::max(position->x - radius, 0.0f), maximum_map_x_sector), x1 = cell(std::max(position->x + radius, 0.0f), maximum_map_x_sector);
	const int z0 = cell(std::max(position->z - radius, 0.0f), maximum_map_z_sector), z1 = cell(std::max(position->z + radius, 0.0f), maximum_map_z_sector);
	int created = 0;
	entity *last = nullptr;
	// The sectors form a square around the circle, so the range test below is still needed to drop
	// what lies in its corners. The limit counts tasks made, not targets looked at.
	for (int z = z0; z <= z1 && created < MAXIMUM_ENGAGE_TASKS; z++)
		for (int x = x0; x <= x1 && created < MAXIMUM_ENGAGE_TASKS; x++)
			for (entity *en = get_first_linked_child(get_local_raw_sector_entity(x, z), LIST_TYPE_SECTOR); en && created < MAXIMUM_ENGAGE_TASKS;
				 en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
			{
				// Skips the group's own side, entities without a target type or outside the wanted
				// mask, the dead, and those beyond the radius. A target exactly on the radius is
				// kept.
				if (get_local_entity_int_value(en, INT_TYPE_SIDE) == side || !get_local_entity_int_value(en, INT_TYPE_TARGET_TYPE) ||
					!(get_local_entity_int_value(en, INT_TYPE_TASK_TARGET_TYPE) & target_type_mask) || !is_alive(en) ||
					get_approx_2d_range(position, get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION)) > radius)
					continue;
				if (entity *task = create_engage_task(group, en, group))
				{
					last = task;
					created++;
				}
			}
	entity *top = get_first_linked_child(group, LIST_TYPE_TASK_STACK);
	// The tasks are shared out only if the group's first stacked task is of the same type as those
	// just made, so members busy with another kind of task are not redirected.
	if (last && top &&
		get_local_entity_int_value(top, INT_TYPE_ENTITY_SUB_TYPE) == get_local_entity_int_value(last, INT_TYPE_ENTITY_SUB_TYPE))
		assign_engage_tasks_to_group_members(group, created);
}

void engage_group_members(entity *group, entity *enemy_group)
{
	assert_task_server(__FILE__, __LINE__);
	if (!group || !enemy_group || get_local_entity_type(enemy_group) != ENTITY_TYPE_GROUP)
		return;
	for (entity *t = get_first_linked_child(group, LIST_TYPE_TASK_STACK); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_STACK))
	{
		if (get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE) != TASK_ENGAGE)
			continue;
		// create_task linked each task under its objective, so the parent in this list is the
		// target. One engage task against a member of the enemy group is enough to stop, which
		// keeps repeated calls from piling up tasks.
		entity *objective = get_linked_parent(t, LIST_TYPE_TASK_DEPENDENT);
		if (objective && get_linked_parent(objective, LIST_TYPE_MEMBER) == enemy_group)
			return;
	}
	const int own_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	const int enemy_type = get_local_entity_int_value(enemy_group, INT_TYPE_ENTITY_SUB_TYPE);
	if (own_type < 0 || own_type >= NUM_ENTITY_SUB_TYPE_GROUPS || enemy_type < 0 || enemy_type >= NUM_ENTITY_SUB_TYPE_GROUPS)
		return;
	// The group engages unless twice its own value falls short of the enemy's: with 3 against 6 it
	// goes ahead, with 3 against 7 it does not.
	if (2 * group_database[own_type].suitability[1] < group_database[enemy_type].suitability[0])
		return;
	entity *leader = get_first_linked_child(group, LIST_TYPE_MEMBER);
	if (!leader)
		return;
	// Distances are taken from the group's first member, not from the middle of the group.
	const vec3d *centre = get_local_entity_vec3d_ptr(leader, VEC3D_TYPE_POSITION);
	int created = 0;
	for (entity *m = get_first_linked_child(enemy_group, LIST_TYPE_MEMBER); m && created < MAXIMUM_ENGAGE_TASKS;
		 m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
	{
		if (!is_alive(m))
			continue;
		const vec3d *p = get_local_entity_vec3d_ptr(m, VEC3D_TYPE_POSITION);
		const float dx = p->x - centre->x, dz = p->z - centre->z;
		// Compares squares to spare a root: 100000000 is 10000 m squared. Height is left out, and
		// a member at exactly 10 km is skipped.
		if (dx * dx + dz * dz >= 100000000.0f)
			continue;
		if (create_engage_task(group, m, group))
			created++;
	}
	assign_engage_tasks_to_group_members(group, created);
}

void get_player_task_route_point(const vec3d *target, vec3d *point)
{
	*point = *target;
	// With the centre at 100000, a target at 30000 gives 40000 and one at 150000 gives 140000. A
	// target nearer than 10 km to the centre passes it: 96000 becomes 106000.
	point->x += middle_map_x >= target->x ? 10000.0f : -10000.0f;
	point->z += middle_map_z >= target->z ? 10000.0f : -10000.0f;
}

// The task type must be in range, as make_task indexes the task table with it;
// create_requested_player_task tests it before calling.
entity *create_player_task(entity *aircraft, int task_type, const vec3d *target_position)
{
	assert_task_server(__FILE__, __LINE__);
	const int side = get_local_entity_int_value(aircraft, INT_TYPE_SIDE);
	if (task_type == TASK_COMBAT_AIR_PATROL)
	{
		// A patrol flies around the planner's base and takes no notice of the target position.
		// Without such a base there is no task.
		entity *base = get_planner_functions().get_planner_base();
		return base ? create_combat_air_patrol_task(side, base) : nullptr;
	}
	int waypoint_type = WAYPOINT_END;
	switch (task_type)
	{
		case TASK_CLOSE_AIR_SUPPORT:
		case TASK_DEEP_STRIKE:
		case TASK_SCOUT:
		case TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES:
		case TASK_TANK_BUSTING: waypoint_type = WAYPOINT_ATTACK; break;
		case TASK_RECON:
		case TASK_SECTOR_RECON: waypoint_type = WAYPOINT_RECON; break;
		default: break;
	}
	// Comes after the switch so that free flight overrides whatever type the job would have had.
	if (gametype == GAME_TYPE_FREE_FLIGHT)
		waypoint_type = WAYPOINT_IMPOSSIBLE;
	route_point point = {{}, nullptr, waypoint_type, TASK_ROUTE_FORMATION};
	get_player_task_route_point(target_position, &point.position);
	// Based at the keysite the aircraft belongs to. When it has none, create_task searches from
	// the moved route point instead.
	return make_task(task_type, side, 1, nullptr, 0.0f, 86400.0f, 180.0f, nullptr, &point, 1, get_linked_parent(aircraft, LIST_TYPE_KEYSITE_MEMBER));
}
