// Task routes: the chain of waypoints a group follows for its task, built from the
// task's route points, the route networks and the task and waypoint databases.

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
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint_database.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"

// Starts at 0 by static initialisation, so route search stays off until some code sets it.
int route_search_enabled;

namespace {

// The positions handed to a planner: a start, the route points and the end marker.
enum { MAXIMUM_TASK_ROUTE_LIST = MAXIMUM_TASK_ROUTE_POINTS + 2 };

// Callers start from an all-zero value and fill in what the waypoint needs, so a field they leave
// out, such as the time of a surface route, reaches the entity as 0.
struct waypoint_values
{
	int sub_type;
	// Negative when no node was found. make_waypoint stores that as 0, so a stored 0 does not tell
	// node 0 from no node.
	int route_node;
	int criteria;
	int formation;
	int position_type;
	// Milliseconds from the route's start, summed over the legs. Only the air routes fill it.
	int time;
	int delta_time;
	vec3d position;
	float radius;
	float velocity;
	float altitude;
};

// Appends one waypoint to the task's chain after pred; a null pred is passed for the first one.
// The arguments form a tagged list closed by ENTITY_ATTR_END, where each tag is followed by its
// index and its value or values, so an added attribute must keep that order and the floats their
// cast to double. Callers test the result for null.
entity *make_waypoint(entity *task, entity *pred, const waypoint_values &v)
{
	return create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_CHILD_PRED, LIST_TYPE_WAYPOINT,
		pred, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, v.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_ROUTE_NODE,
		v.route_node < 0 ? 0 : v.route_node, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_CRITERIA, v.criteria, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_WAYPOINT_FORMATION, v.formation, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, v.position_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_TIME, v.time, ENTITY_ATTR_INT_VALUE, INT_TYPE_DELTA_TIME, v.delta_time, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 1,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)v.position.x, (double)v.position.y, (double)v.position.z, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_RADIUS, (double)v.radius, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, (double)v.velocity, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_ALTITUDE, (double)v.altitude, ENTITY_ATTR_END);
}

entity *next_waypoint(entity *w)
{
	return get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT);
}

// Walks the whole chain; null when the task has no waypoint.
entity *last_waypoint(entity *task)
{
	entity *last = nullptr;
	for (entity *w = get_first_linked_child(task, LIST_TYPE_WAYPOINT); w; w = next_waypoint(w))
		last = w;
	return last;
}

// The reference points into the entity: it shows later changes of the position and must not be
// used once the waypoint is destroyed. Copy the value where either matters.
const vec3d &waypoint_position(entity *w)
{
	return *get_local_entity_vec3d_ptr(w, VEC3D_TYPE_POSITION);
}

int waypoint_sub_type(entity *w)
{
	return get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE);
}

// A view of arrays held by the task, not a copy. Positions, types and formations run in parallel
// with length entries; dependents may be null even when length is above 0, so it is tested before
// each use.
struct task_route
{
	int length;
	const vec3d *positions;
	entity *const *dependents;
	const int *types;
	const int *formations;
};

task_route get_task_route(entity *task)
{
	task_route r;
	r.positions = static_cast<const vec3d *>(get_local_entity_ptr_value(task, PTR_TYPE_ROUTE_NODE));
	r.dependents = static_cast<entity *const *>(get_local_entity_ptr_value(task, PTR_TYPE_ROUTE_DEPENDENTS));
	r.types = static_cast<const int *>(get_local_entity_ptr_value(task, PTR_TYPE_ROUTE_WAYPOINT_TYPES));
	r.formations = static_cast<const int *>(get_local_entity_ptr_value(task, PTR_TYPE_ROUTE_FORMATION_TYPES));
	// A missing array makes the length 0, so loops bounded by length never touch a null pointer,
	// and length > 0 is proof enough that the three arrays exist.
	r.length = r.positions && r.types && r.formations ? get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH) : 0;
	return r;
}

// The limit is a global read by the planners, so whoever changes it for one search has to put this
// default back.
void reset_cost_limit(void)
{
	route_cost_limit = 50 * world_sector_side;
}

// Plans through the positions within 1.5, then 3 times their straight length.
int plan_within_limits(int (*plan)(const vec3d *, int *, vec3d **, int), const vec3d *positions, float length, int side, int *count,
	vec3d **points)
{
	// The narrow limit is tried first and the wide one only after a failure. A straight length of
	// 10000 gives a limit of 15000, then 30000; a length of 0 gives 0 both times.
	route_cost_limit = (int)(length * 1.5f);
	int planned = plan(positions, count, points, side);
	if (!planned)
	{
		route_cost_limit = (int)(length * 3.0f);
		planned = plan(positions, count, points, side);
	}
	// Reached after success and failure alike, so the limits of this search never leak into the
	// next one.
	reset_cost_limit();
	return planned;
}

// Milliseconds added to the route's time for the leg to the position at the velocity.
int leg_time(const vec3d &from, const vec3d &to, float velocity)
{
	// A leg of 3000 at velocity 60 takes 50000 ms. A zero or negative velocity adds no time, which
	// also avoids the division by zero.
	return velocity > 0.0f ? (int)(get_approx_3d_range(&to, &from) * 1000.0f / velocity) : 0;
}

// Keeps x and z at least 1 inside the map's edges and leaves y alone. The air route calls it
// before it reads the terrain elevation, so the height belongs to the clamped point.
void clamp_to_map(vec3d *q)
{
	q->x = q->x < 1.0f ? 1.0f : std::fmin(q->x, maximum_map_x - 1.0f);
	q->z = q->z < 1.0f ? 1.0f : std::fmin(q->z, maximum_map_z - 1.0f);
}

// Puts the waypoint into the dependent's list, with the dependent as the parent. A null dependent,
// or one whose entity type does not serve that list, is passed over silently.
void link_route_dependent(entity *waypoint, entity *dependent)
{
	if (dependent && get_entity_type_list_root_served(get_local_entity_type(dependent), LIST_TYPE_TASK_DEPENDENT))
		insert_local_entity_into_parents_child_list(waypoint, LIST_TYPE_TASK_DEPENDENT, dependent, nullptr);
}

// Without a group, or with a sub type outside the database, the answer is the helicopter, so a
// task with no group yet gets a helicopter's route.
int group_member_entity_type(entity *group)
{
	if (!group)
		return ENTITY_TYPE_HELICOPTER;
	const int sub_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	return sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_GROUPS ? group_database[sub_type].member_entity_type : ENTITY_TYPE_HELICOPTER;
}

// The start of a ground or sea route: the task's keysite, else the group's leader.
vec3d get_surface_route_start(entity *group, entity *task, entity **leader)
{
	*leader = nullptr;
	// The task itself stores which list it hangs in, and its parent has to be looked up through
	// that list.
	entity *list_parent = get_linked_parent(task, get_local_entity_int_value(task, INT_TYPE_LIST_TYPE));
	if (list_parent && get_local_entity_type(list_parent) == ENTITY_TYPE_KEYSITE)
		return waypoint_position(list_parent);
	// The leader is given back only on this path. A route that starts at a keysite leaves it null,
	// and create_surface_task_route then takes its velocity from the waypoint database instead of
	// from the leader.
	if (group)
		if ((*leader = get_first_linked_child(group, LIST_TYPE_MEMBER)))
			return waypoint_position(*leader);
	// No value is returned after this, so the call must not come back.
	report_fatal_error("CROUTE: trying to create route for task but can't get a valid starting position");
}

// The start of the group's air route to the task: the group (its player first), or the
// take-off point of the task's base. The task's list parent is given back.
vec3d air_task_route_start(entity *group, entity *task, int landing_class, const task_route &route, entity **list_parent)
{
	// The weakest choice is set first and overwritten by better ones. From strongest to weakest:
	// the keysite's take-off point, the group's leader, the keysite's own position, the first
	// route point, the task's position.
	vec3d start = route.length > 0 ? route.positions[0] : waypoint_position(task);
	entity *leader = nullptr;
	// The first member is the leader unless a player is among the members; the first player found
	// replaces it and ends the search.
	for (entity *m = get_first_linked_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		if (!leader || get_local_entity_int_value(m, INT_TYPE_PLAYER))
		{
			leader = m;
			if (get_local_entity_int_value(m, INT_TYPE_PLAYER))
				break;
		}
	if (leader)
		start = waypoint_position(leader);
	*list_parent = get_linked_parent(task, get_local_entity_int_value(task, INT_TYPE_LIST_TYPE));
	if (*list_parent && get_local_entity_type(*list_parent) == ENTITY_TYPE_KEYSITE)
	{
		// A keysite with a landing of this class wins even over a leader who is elsewhere. Without
		// such a landing the leader's position stands, and the keysite's own position serves only
		// when there is no leader.
		if (get_keysite_landing_entity(*list_parent, landing_class))
			get_keysite_takeoff_position(*list_parent, &start, landing_class);
		else if (!leader)
			start = waypoint_position(*list_parent);
	}
	return start;
}

// The positions the air planner is given for the route (ended by the invalid position)
// and their length, which sets the planner's cost limits.
float air_task_route_plan_list(entity *task, const task_route &route, const vec3d &start, int n0, entity *list_parent, vec3d *list)
{
	// Without a valid node the start itself takes the node's place, which makes d2 a distance from
	// the start to itself.
	const vec3d node0 = n0 >= 0 && n0 < (int)air_network.positions.size() ? air_network.positions[(std::size_t)n0] : start;
	const float d1 = get_approx_2d_range(&start, get_local_entity_vec3d_ptr(task, VEC3D_TYPE_STOP_POSITION));
	const float d2 = get_approx_2d_range(&node0, &start);
	int count = 0;
	// The list normally begins at the node nearest the start. For a task with a list parent the
	// node is dropped when the stop position is closer than the node: with the stop at 2000 and
	// the node at 5000, the list begins at the first route point, so the group is not sent out
	// past its goal.
	if (!(list_parent && d1 < d2))
		list[count++] = node0;
	// The list has two places more than the most route points: one for the node and one for the
	// end marker. Stopping one short of the size keeps the marker's place free.
	for (int i = 0; i < route.length && count < MAXIMUM_TASK_ROUTE_LIST - 1; i++)
		list[count++] = route.positions[i];
	list[count] = invalid_route_position;
	float length = 0.0f;
	// Sums the straight legs between the listed positions; with fewer than two positions the
	// length is 0.
	for (int i = 1; i < count; i++)
		length += get_approx_2d_range(&list[i - 1], &list[i]);
	return length;
}

}  // namespace

// An existing waypoint counts as a finished route, so repeated calls are harmless and build
// nothing twice. For the same reason a builder that fails must not leave a waypoint behind.
int create_group_task_route(entity *group, entity *task)
{
	if (get_first_linked_child(task, LIST_TYPE_WAYPOINT))
		return 1;
	if (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_ENGAGE)
		return group ? create_engage_task_route(group, task) : 0;
	// A task without a group is routed by air. A group whose sub type is outside the database gets
	// 0 and thus no route.
	int movement = 1;
	if (group)
	{
		const int sub_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
		movement = sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_GROUPS ? group_database[sub_type].suitability[MOVEMENT_TYPE] : 0;
	}
	switch (movement)
	{
		case 1: return create_air_task_route(group, task, group_member_entity_type(group) == ENTITY_TYPE_FIXED_WING ? 200.0f : 50.0f);
		case 2: return create_ground_task_route(group, task);
		case 3: return create_sea_task_route(group, task);
		default: return 0;
	}
}

// Makes the start waypoint, then either the planned points, which are matched with the task's
// route points, or one waypoint for each route point in a straight chain. A closing waypoint is
// added where the chain does not end by itself, and coincident waypoints are moved apart last.
int create_air_task_route(entity *group, entity *task, float altitude)
{
	if (!air_network.loaded)
		return 0;
	const int mover = group_member_entity_type(group) == ENTITY_TYPE_FIXED_WING ? ENTITY_TYPE_FIXED_WING : ENTITY_TYPE_HELICOPTER;
	const int landing_class = mover == ENTITY_TYPE_FIXED_WING ? LANDING_FIXED_WING : LANDING_HELICOPTER;
	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	const task_data &row = task_database[task_type];
	const int side = get_local_entity_int_value(task, INT_TYPE_SIDE);
	const float r_start = get_waypoint_database_radius(row.start_waypoint, ENTITY_TYPE_FIXED_WING);
	const float r_stop = get_waypoint_database_radius(row.stop_waypoint, ENTITY_TYPE_FIXED_WING);
	const task_route route = get_task_route(task);
	entity *list_parent = nullptr;
	const vec3d start = air_task_route_start(group, task, landing_class, route, &list_parent);
	const int n0 = get_closest_air_node_of_sides(side, &start, 50.0f);
	waypoint_values v = {};
	v.sub_type = WAYPOINT_NAVIGATION;
	v.route_node = n0;
	v.criteria = CRITERIA_MIN_RADIUS;
	v.formation = row.start_formation;
	v.position_type = row.start_position_type;
	v.delta_time = get_waypoint_database_delta_time(WAYPOINT_NAVIGATION, mover);
	v.position = start;
	v.radius = r_start;
	v.velocity = get_waypoint_database_velocity(WAYPOINT_NAVIGATION, mover);
	v.altitude = altitude;
	entity *w0 = make_waypoint(task, nullptr, v);
	if (!w0)
		return 0;
	entity *pred = w0;
	int time = 0;
	int last_node = n0;

	// Both the global switch and the task type's own flag must be set for a search; otherwise the
	// route points are joined directly.
	if (route_search_enabled && row.route_search)
	{
		vec3d list[MAXIMUM_TASK_ROUTE_LIST];
		const float length = air_task_route_plan_list(task, route, start, n0, list_parent, list);
		int planned_count = 0;
		vec3d *points = nullptr;
		if (!plan_within_limits(plan_air_route, list, length, side, &planned_count, &points))
		{
			// The start waypoint has to go, or create_group_task_route would later take it for a
			// complete route.
			destroy_local_entity(w0);
			return 0;
		}
		const float velocity = get_waypoint_database_velocity(WAYPOINT_NAVIGATION, mover);
		// The planner's list ends at the first invalid position; the count bound covers a list
		// that is full.
		for (int i = 0; points && i < MAX_ROUTE_POINTS && check_route_position_valid(&points[i]); i++)
		{
			vec3d q = points[i];
			clamp_to_map(&q);
			// The planner's height is replaced by terrain plus altitude: elevation 35 with
			// altitude 50 gives 85. This is why the matching below identifies a route point by x
			// and z only.
			q.y = get_terrain_grid_elevation(q.x, q.z) + altitude;
			waypoint_values p = {};
			p.sub_type = WAYPOINT_NAVIGATION;
			p.route_node = get_closest_air_node_of_sides(side, &q, 5.0f);
			time += leg_time(waypoint_position(pred), q, velocity);
			p.time = time;
			p.delta_time = get_waypoint_database_delta_time(WAYPOINT_NAVIGATION, mover);
			p.criteria = get_waypoint_database_criteria(WAYPOINT_NAVIGATION, mover);
			p.position_type = get_waypoint_database_position_type(WAYPOINT_NAVIGATION, mover);
			p.radius = get_waypoint_database_radius(WAYPOINT_NAVIGATION, mover);
			p.formation = row.route_formation;
			p.position = q;
			p.velocity = velocity;
			p.altitude = altitude;
			// The chain advances only when the waypoint was made, so the next one is still linked
			// to an existing predecessor.
			if (entity *made = make_waypoint(task, pred, p))
			{
				pred = made;
				last_node = p.route_node;
			}
		}
		// the planned points that stand on the route points become them; repeats go
		int k = 0;
		// The loop walks the chain with w and the route points with k, in order, and stops once
		// every route point has its waypoint. The start waypoint is never removed as a repeat,
		// because previous is still null on the first pass.
		entity *previous = nullptr;
		for (entity *w = w0; w && k < route.length;)
		{
			// Taken before w may be destroyed, since a destroyed waypoint can no longer give its
			// successor.
			entity *next = next_waypoint(w);
			const vec3d &p = waypoint_position(w);
			const vec3d &target = route.positions[k];
			// A waypoint is a repeat when type, x, z and formation equal those of the one before.
			// If the first planned point falls on the start and the formations agree, it is
			// removed and previous stays on the start waypoint.
			if (previous && waypoint_sub_type(previous) == waypoint_sub_type(w) && waypoint_position(previous).x == p.x &&
				waypoint_position(previous).z == p.z &&
				get_local_entity_int_value(previous, INT_TYPE_WAYPOINT_FORMATION) == get_local_entity_int_value(w, INT_TYPE_WAYPOINT_FORMATION) &&
				!(p.x == target.x && p.y == target.y && p.z == target.z))
			{
				destroy_local_entity_family(w);
				w = next;
				continue;
			}
			// The plain navigation waypoint takes over the route point's type, and with it the
			// criteria, radius, times and velocity that belong to that type. The test is exact, so
			// it finds only points that came through the planner with x and z unchanged.
			if (p.x == target.x && p.z == target.z)
			{
				const int t = route.types[k];
				set_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE, t);
				set_local_entity_int_value(w, INT_TYPE_WAYPOINT_CRITERIA, get_waypoint_database_criteria(t, mover));
				set_local_entity_float_value(w, FLOAT_TYPE_RADIUS, get_waypoint_database_radius(t, mover));
				set_local_entity_int_value(w, INT_TYPE_DELTA_TIME, get_waypoint_database_delta_time(t, mover));
				set_local_entity_float_value(w, FLOAT_TYPE_VELOCITY, get_waypoint_database_velocity(t, mover));
				set_local_entity_int_value(w, INT_TYPE_WAYPOINT_FORMATION, route.formations[k]);
				set_local_entity_int_value(w, INT_TYPE_TERRAIN_CHECK, 1);
				link_route_dependent(w, route.dependents ? route.dependents[k] : nullptr);
				k++;
			}
			previous = w;
			w = next;
		}
		// The old pred may have been destroyed as a repeat, so the end of the chain is looked up
		// again.
		pred = last_waypoint(task);
		const int last_type = waypoint_sub_type(pred);
		// A chain must end in an end or landing waypoint. The closing one is put where the last
		// one stands, and so takes the same time; separate_coincident_route_waypoints then moves
		// the two apart.
		if (last_type != WAYPOINT_END && last_type != WAYPOINT_LAND)
		{
			const int closing = task_type == TASK_RETURN ? WAYPOINT_LAND : WAYPOINT_END;
			waypoint_values c = {};
			c.sub_type = closing;
			c.position = waypoint_position(pred);
			c.position.y = get_terrain_grid_elevation(c.position.x, c.position.z) + altitude;
			c.route_node = get_closest_air_node_of_sides(side, &c.position, 50.0f);
			c.criteria = CRITERIA_MIN_RADIUS;
			c.position_type = row.route_position_type;
			c.formation = row.route_formation;
			c.time = time;
			c.radius = r_stop;
			c.velocity = get_waypoint_database_velocity(closing, mover);
			c.altitude = altitude;
			make_waypoint(task, pred, c);
		}
	}
	else
	{
		for (int i = 0; i < route.length; i++)
		{
			const int t = route.types[i];
			waypoint_values p = {};
			p.sub_type = t;
			p.route_node = get_closest_air_node_of_sides(side, &route.positions[i], 50.0f);
			p.criteria = CRITERIA_MIN_RADIUS;
			p.position_type = row.route_position_type;
			p.formation = row.route_formation;
			p.velocity = get_waypoint_database_velocity(t, mover);
			// The route point's own height is not used: the waypoint stands at the given altitude
			// above the terrain.
			p.position = {route.positions[i].x, get_terrain_grid_elevation(route.positions[i].x, route.positions[i].z) + altitude, route.positions[i].z};
			time += leg_time(waypoint_position(pred), p.position, p.velocity);
			p.time = time;
			p.radius = r_stop;
			p.altitude = altitude;
			if (entity *made = make_waypoint(task, pred, p))
			{
				pred = made;
				last_node = p.route_node;
			}
		}
		// Without route points the task type's stop waypoint decides. If that is an end or landing
		// type, no closing waypoint is added and the route is the start waypoint alone.
		const int last_type = route.length > 0 ? route.types[route.length - 1] : row.stop_waypoint;
		if (last_type != WAYPOINT_END && last_type != WAYPOINT_LAND)
		{
			waypoint_values c = {};
			c.sub_type = WAYPOINT_END;
			// The closing waypoint stands on the last one, so it takes the same node without
			// another search.
			c.route_node = last_node;
			c.criteria = CRITERIA_MIN_RADIUS;
			c.position_type = row.route_position_type;
			c.formation = row.route_formation;
			c.time = time;
			c.position = waypoint_position(pred);
			c.radius = r_stop;
			c.velocity = get_waypoint_database_velocity(WAYPOINT_END, mover);
			c.altitude = altitude;
			make_waypoint(task, pred, c);
		}
	}
	// Has to come after the closing waypoint, which was placed exactly on its predecessor.
	separate_coincident_route_waypoints(task);
	return 1;
}

int plan_group_task_air_route_ahead(entity *group, entity *task)
{
	// These tests and the next ones mirror the conditions under which create_group_task_route
	// would reach the air planner. The range checks come before the sub types are used as database
	// indices.
	if (!group || !task || !air_network.loaded || !route_search_enabled || get_first_linked_child(task, LIST_TYPE_WAYPOINT))
		return 0;
	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	const int group_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	if (task_type < 0 || task_type >= NUM_ENTITY_SUB_TYPE_TASKS || task_type == TASK_ENGAGE || !task_database[task_type].route_search ||
		group_type < 0 || group_type >= NUM_ENTITY_SUB_TYPE_GROUPS || group_database[group_type].suitability[MOVEMENT_TYPE] != 1)
		return 0;
	// the same planner input as the route's own, so that the planners' kept result serves it
	const int landing_class = group_member_entity_type(group) == ENTITY_TYPE_FIXED_WING ? LANDING_FIXED_WING : LANDING_HELICOPTER;
	const int side = get_local_entity_int_value(task, INT_TYPE_SIDE);
	const task_route route = get_task_route(task);
	entity *list_parent = nullptr;
	const vec3d start = air_task_route_start(group, task, landing_class, route, &list_parent);
	vec3d list[MAXIMUM_TASK_ROUTE_LIST];
	// The start and the list come from the same helpers as the real route. A change to the side,
	// the node range or the landing class in create_air_task_route has to be made here too, or the
	// kept result would answer a different question.
	const float length = air_task_route_plan_list(task, route, start, get_closest_air_node_of_sides(side, &start, 50.0f), list_parent, list);
	int count = 0;
	vec3d *points = nullptr;
	// The points are ignored here; only the planner's stored result and the success value matter.
	return plan_within_limits(plan_air_route, list, length, side, &count, &points);
}

namespace {

struct surface_network
{
	route_network *network;
	int mover;
	// The search that respects sides. The sea route uses it throughout, the ground route only for
	// its closing waypoint; its other nodes come from get_closest_road_node.
	int (*closest_of_sides)(int, const vec3d *, float);
	int (*plan)(const vec3d *, int *, vec3d **, int);
};

// The ground and sea routes: the same steps over the road or the sea network.
int create_surface_task_route(entity *group, entity *task, const surface_network &net)
{
	if (!net.network->loaded)
		return 0;
	// Sea is recognised by the address of the network, so the struct must point at the global
	// sea_network and not at a copy.
	const bool sea = net.network == &sea_network;
	const int task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	const task_data &row = task_database[task_type];
	const int side = get_local_entity_int_value(task, INT_TYPE_SIDE);
	const int mover = net.mover;
	const task_route route = get_task_route(task);
	entity *leader = nullptr;
	const vec3d start = get_surface_route_start(group, task, &leader);
	const float r_start = get_waypoint_database_radius(row.start_waypoint, mover);
	const float r_stop = get_waypoint_database_radius(row.stop_waypoint, mover);
	// One velocity holds for the whole route. Turning a navigation waypoint into a route point
	// below does not change it, unlike on the air route.
	const float velocity = leader ? get_local_entity_float_value(leader, FLOAT_TYPE_CRUISE_VELOCITY) : get_waypoint_database_velocity(row.stop_waypoint, mover);
	auto node_position = [&](int node, const vec3d &fallback) {
		return node >= 0 && node < (int)net.network->positions.size() ? net.network->positions[(std::size_t)node] : fallback;
	};
	auto closest = [&](const vec3d &p, float range) {
		return sea ? net.closest_of_sides(side, &p, range) : get_closest_road_node(&p, range);
	};

	const int n0 = closest(start, sea ? 50.0f : 5.0f);
	waypoint_values v = {};
	v.sub_type = WAYPOINT_NAVIGATION;
	v.route_node = n0;
	v.criteria = sea ? CRITERIA_MIN_RADIUS : get_waypoint_database_criteria(WAYPOINT_NAVIGATION, mover);
	v.formation = row.start_formation;
	v.position_type = row.start_position_type;
	v.delta_time = sea ? 0 : 1000;
	v.radius = r_start;
	v.velocity = velocity;
	// The route begins on the network node, not at the start position, unless no valid node was
	// found.
	v.position = node_position(n0, start);
	entity *w0 = make_waypoint(task, nullptr, v);
	if (!w0)
		return 0;

	if (route_search_enabled)
	{
		vec3d list[MAXIMUM_TASK_ROUTE_LIST];
		int count = 0;
		list[count++] = v.position;
		for (int i = 0; i < route.length && count < MAXIMUM_TASK_ROUTE_LIST - 1; i++)
			list[count++] = route.positions[i];
		list[count] = invalid_route_position;
		// Only the first leg sets the limits, where the air route sums all its legs. A first leg
		// of 4000 gives 6000, then 12000, however many route points follow.
		const float length = count > 1 ? get_approx_2d_range(&list[0], &list[1]) : 0.0f;
		int planned_count = 0;
		vec3d *points = nullptr;
		if (!plan_within_limits(net.plan, list, length, side, &planned_count, &points))
		{
			// Removed so that the failed attempt is not taken for a finished route.
			destroy_local_entity(w0);
			return 0;
		}
		entity *pred = w0;
		for (int i = 0; points && i < MAX_ROUTE_POINTS && check_route_position_valid(&points[i]); i++)
		{
			vec3d q = points[i];
			clamp_to_map(&q);
			waypoint_values p = {};
			p.sub_type = WAYPOINT_NAVIGATION;
			p.route_node = sea ? net.closest_of_sides(side, &q, 5.0f) : get_closest_road_node(&q, 5.0f);
			p.criteria = sea ? CRITERIA_MIN_RADIUS : get_waypoint_database_criteria(WAYPOINT_NAVIGATION, mover);
			p.position_type = get_waypoint_database_position_type(WAYPOINT_NAVIGATION, mover);
			p.formation = row.route_formation;
			p.delta_time = sea ? 0 : 1000;
			p.position = q;
			p.radius = r_start;
			p.velocity = velocity;
			if (entity *made = make_waypoint(task, pred, p))
				pred = made;
		}
		int k = 0;
		entity *previous = nullptr;
		for (entity *w = w0; w && k < route.length;)
		{
			entity *next = next_waypoint(w);
			const vec3d &p = waypoint_position(w);
			const vec3d &target = route.positions[k];
			// The planned height is kept on surface routes, so all three coordinates must agree
			// exactly.
			const bool at_target = p.x == target.x && p.y == target.y && p.z == target.z;
			// The same repeat rule as on the air route, with y compared as well. A waypoint on the
			// next route point is kept even if it repeats the previous one, so two equal route
			// points in a row each get their waypoint.
			if (previous && waypoint_sub_type(previous) == waypoint_sub_type(w) && waypoint_position(previous).x == p.x &&
				waypoint_position(previous).y == p.y && waypoint_position(previous).z == p.z &&
				get_local_entity_int_value(previous, INT_TYPE_WAYPOINT_FORMATION) == get_local_entity_int_value(w, INT_TYPE_WAYPOINT_FORMATION) &&
				!at_target)
			{
				destroy_local_entity_family(w);
				w = next;
				continue;
			}
			if (at_target)
			{
				const int t = route.types[k];
				set_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE, t);
				set_local_entity_int_value(w, INT_TYPE_WAYPOINT_FORMATION, route.formations[k]);
				set_local_entity_int_value(w, INT_TYPE_WAYPOINT_CRITERIA, get_waypoint_database_criteria(t, mover));
				// Sea waypoints keep the delta time of 0 they were made with.
				if (!sea)
					set_local_entity_int_value(w, INT_TYPE_DELTA_TIME, get_waypoint_database_delta_time(t, mover));
				set_local_entity_float_value(w, FLOAT_TYPE_RADIUS, get_waypoint_database_radius(t, mover));
				set_local_entity_int_value(w, INT_TYPE_TERRAIN_CHECK, 1);
				link_route_dependent(w, route.dependents ? route.dependents[k] : nullptr);
				k++;
			}
			previous = w;
			w = next;
		}
	}

	// Never null, because the start waypoint always survives the matching above.
	entity *last = last_waypoint(task);
	const int last_type = waypoint_sub_type(last);
	// A ground route may also end in a defend waypoint without a closing one; a sea route may not.
	// The closing waypoint shares the last position and stays there, since only the air route
	// separates coincident waypoints.
	if ((sea || last_type != WAYPOINT_DEFEND) && last_type != WAYPOINT_END && last_type != WAYPOINT_LAND)
	{
		waypoint_values c = {};
		c.sub_type = WAYPOINT_END;
		c.position = waypoint_position(last);
		c.route_node = net.closest_of_sides(side, &c.position, sea ? 50.0f : 5.0f);
		c.criteria = sea ? CRITERIA_MIN_RADIUS : get_waypoint_database_criteria(WAYPOINT_END, mover);
		c.position_type = row.route_position_type;
		c.formation = row.route_formation;
		c.delta_time = sea ? 0 : get_waypoint_database_delta_time(WAYPOINT_END, mover);
		c.radius = r_stop;
		c.velocity = velocity;
		make_waypoint(task, last, c);
	}
	return 1;
}

}  // namespace

int create_ground_task_route(entity *group, entity *task)
{
	// The values follow the order of the struct's fields; the mover selects the waypoint
	// database's values for the route.
	const surface_network net = {&road_network, ENTITY_TYPE_ROUTED_VEHICLE, get_closest_road_node_of_sides, plan_road_route};
	return create_surface_task_route(group, task, net);
}

int create_sea_task_route(entity *group, entity *task)
{
	const surface_network net = {&sea_network, ENTITY_TYPE_SHIP_VEHICLE, get_closest_sea_node_of_sides, plan_sea_route};
	return create_surface_task_route(group, task, net);
}

// Makes a single waypoint from the first route point, with no network and no closing waypoint.
// Without a route point there is no route.
int create_engage_task_route(entity *group, entity *task)
{
	entity *leader = get_first_linked_child(group, LIST_TYPE_MEMBER);
	// The leader's real type is preferred; the group type's usual member serves only when the
	// group is empty.
	const int mover = leader ? get_local_entity_type(leader) : group_member_entity_type(group);
	const task_route route = get_task_route(task);
	if (route.length < 1)
		return 0;
	const int t = route.types[0];
	entity *target = route.dependents ? route.dependents[0] : nullptr;
	waypoint_values v = {};
	v.sub_type = t;
	v.criteria = get_waypoint_database_criteria(t, mover);
	v.formation = route.formations[0];
	v.position_type = 2;
	v.radius = get_waypoint_database_radius(t, mover);
	v.velocity = leader ? get_local_entity_float_value(leader, FLOAT_TYPE_CRUISE_VELOCITY) : get_waypoint_database_velocity(t, mover);
	// The target's position at this moment is preferred to the one stored in the task, which may
	// be older.
	v.position = target ? waypoint_position(target) : route.positions[0];
	entity *w = make_waypoint(task, nullptr, v);
	if (!w)
		return 0;
	set_local_entity_int_value(w, INT_TYPE_MEMBERS_REACHED, 0);
	// Stored even when there is no target, in which case it is null.
	set_local_entity_ptr_value(w, PTR_TYPE_POSITION_ENTITY, target);
	link_route_dependent(w, target);
	return 1;
}

// Slides a window of three neighbours along the chain and separates the second and third when they
// coincide. A chain of fewer than three is left alone, and the first two waypoints are never
// compared with each other.
void separate_coincident_route_waypoints(entity *task)
{
	entity *a = get_first_linked_child(task, LIST_TYPE_WAYPOINT);
	entity *b = a ? next_waypoint(a) : nullptr;
	entity *c = b ? next_waypoint(b) : nullptr;
	while (c)
	{
		// Copies, not references: the positions are read afresh on each pass, so a waypoint moved
		// on the last pass is seen at its new place.
		const vec3d pa = waypoint_position(a), pb = waypoint_position(b), pc = waypoint_position(c);
		if (pb.x == pc.x && pb.y == pc.y && pb.z == pc.z)
		{
			if (waypoint_sub_type(b) == WAYPOINT_NAVIGATION)
			{
				// A navigation waypoint may give way, so b goes halfway back: with a at x 0 and b
				// and c at 1000, b moves to 500. Its height is kept, and the midpoint needs no
				// bounding to the map.
				const vec3d moved = {pa.x + (pc.x - pa.x) * 0.5f, pb.y, pa.z + (pc.z - pa.z) * 0.5f};
				set_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &moved);
			}
			else if (entity *d = next_waypoint(c))
			{
				// When b has a meaning of its own it stays, and c moves halfway towards the
				// waypoint after it.
				const vec3d pd = waypoint_position(d);
				vec3d moved = {pb.x + (pd.x - pb.x) * 0.5f, pc.y, pb.z + (pd.z - pb.z) * 0.5f};
				bound_position_to_adjusted_map_volume(&moved);
				set_local_entity_vec3d(c, VEC3D_TYPE_POSITION, &moved);
			}
			else
			{
				float ux = pb.x - pa.x, uz = pb.z - pa.z;
				const float length = std::sqrt(ux * ux + uz * uz);
				// If a and b coincide too there is no direction; the test avoids dividing by zero,
				// and c then stays where it is unless the bounding moves it.
				if (length > 0.0f)
					ux /= length, uz /= length;
				// The last waypoint is pushed 500 further along the line from a to b: with a at x
				// 0 and b at 1000 it lands at 1500. That can pass the map's edge, hence the
				// bounding.
				vec3d moved = {pb.x + 500.0f * ux, pc.y, pb.z + 500.0f * uz};
				bound_position_to_adjusted_map_volume(&moved);
				set_local_entity_vec3d(c, VEC3D_TYPE_POSITION, &moved);
			}
		}
		a = b;
		b = c;
		c = next_waypoint(c);
	}
}

// Takes the first waypoint again on each pass, which relies on destruction unlinking it from the
// task. Afterwards create_group_task_route can build a new route.
void destroy_task_route(entity *task)
{
	while (entity *w = get_first_linked_child(task, LIST_TYPE_WAYPOINT))
		destroy_local_entity(w);
}
