// Road movement: a routed vehicle steers at its guide (its own waypoint), which is moved
// along the points of the road link between two route waypoints or onto the next route
// waypoint; convoys stopped at a cut link; dying vehicles slide, fall or sink.

#include <cmath>

#include "engine/system/timing.h"
#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/misc/terrain_type_classes.h"

namespace {

// Floor for wanted speeds above zero only; zero and negative values pass through unchanged.
constexpr float minimum_forward_speed = 0.25f;
// Slowing down may use this many times the database acceleration.
constexpr float braking_factor = 2.0f;
// Added to the reported terrain height in forest, so a vehicle there is placed 20 units below that
// height.
constexpr float forest_ground_offset = -20.0f;
constexpr float wreck_ground_tolerance = 0.2f;
constexpr float wreck_friction = 4.0f;
// Radians per second, a tenth of pi, so a sliding wreck turns 18 degrees each second.
constexpr float wreck_spin = 0.314159265359f;
constexpr float gravity = 9.81f;
constexpr float pi = 3.14159265358979f;

// Set when the vehicle's state changed enough in this movement to send it to the clients.
int routed_vehicle_update_flag;

int is_server(void)
{
	return get_comms_model() == COMMS_MODEL_SERVER;
}

entity *get_guide(routed_vehicle *raw)
{
	return raw->vh.waypoint_root.first_child;
}

// Row 2 of the attitude matrix is the forward axis. The vector must be set after attitude and
// velocity are final, because a wreck starts its slide or fall from the last value stored here.
void set_motion_vector(routed_vehicle *raw)
{
	const float v = raw->vh.mob.velocity;
	raw->vh.mob.motion_vector = {raw->vh.mob.attitude[2][0] * v, raw->vh.mob.attitude[2][1] * v, raw->vh.mob.attitude[2][2] * v};
}

void finish_movement(entity *en, routed_vehicle *raw)
{
	set_motion_vector(raw);
	if (routed_vehicle_update_flag && is_server())
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
}

// The velocity message goes out only while the vehicle still has speed, so repeated calls on a
// standing vehicle send nothing. The operational state is handled separately and is left alone for
// a landed vehicle.
void stop_vehicle(entity *en, routed_vehicle *raw)
{
	if (raw->vh.mob.velocity != 0.0f)
	{
		if (is_server())
			transmit_entity_comms_message(ENTITY_COMMS_ZERO_VELOCITY, en);
		raw->vh.mob.velocity = 0.0f;
	}
	if (is_server())
	{
		const int state = get_vehicle_operational_state(&raw->vh);
		if (state != OPERATIONAL_STATE_STOPPED && !get_local_entity_int_value(en, INT_TYPE_LANDED))
			set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_STOPPED);
	}
}

// Corrects by one full turn at most, which is enough for the difference of two atan2f results. For
// example 3.0 - (-3.0) = 6.0 becomes about -0.28, so the vehicle turns the short way round.
float wrap_angle(float e)
{
	if (e <= -pi)
		e += 2.0f * pi;
	if (e >= pi)
		e -= 2.0f * pi;
	return e;
}

// The range check keeps an unknown terrain type from indexing outside the class table; such ground
// then counts as neither forest nor water.
int get_terrain_class_at(const terrain_point_data *data)
{
	const int t = data->terrain_type;
	return t >= 0 && t < NUM_TERRAIN_TYPE_CLASS_ROWS ? get_terrain_type_class(t) : TERRAIN_CLASS_NONE;
}

// Leaves the guide where it is when there is no guide or no position for the current road point.
// With client_server set, the server also passes the new position to the clients.
void set_road_point_guide(entity *en, routed_vehicle *raw, int client_server)
{
	vec3d p;
	entity *guide = get_guide(raw);
	if (!guide || !get_routed_vehicle_road_point_position(en, &p))
		return;
	if (client_server)
		set_client_server_entity_vec3d(guide, VEC3D_TYPE_POSITION, &p);
	else
		set_local_entity_vec3d(guide, VEC3D_TYPE_POSITION, &p);
}

}  // namespace

// Uses up one road point and returns 1, or returns 0 when none remain so that the caller can try a
// new link. The count includes the point being driven at: a link of 3 points goes 3, 2, 1, and on
// reaching 0 the server aims the guide at the current route waypoint.
int advance_routed_vehicle_road_point(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	int remaining = get_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT);
	if (remaining == 0)
	{
		raw->road_point = -1;
		// A client cannot choose the next route waypoint itself, so it halts here until the server
		// moves things on.
		if (!is_server())
			raw->vh.mob.velocity = 0.0f;
		return 0;
	}
	remaining--;
	set_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, remaining);
	entity *guide = get_guide(raw);
	// On a road link the vehicle follows the height of the points, not the terrain under it.
	if (guide)
		set_local_entity_int_value(guide, INT_TYPE_TERRAIN_CHECK, 0);
	if (remaining > 0 || !is_server())
	{
		if (raw->road_point >= 0 && remaining > 0)
		{
			// Points are indexed from the lower node number towards the higher, so driving to a
			// lower node walks them backwards.
			const int forwards = get_routed_vehicle_this_node(en) < get_routed_vehicle_next_node(en);
			raw->road_point += forwards ? 1 : -1;
			int points;
			// a point the link does not hold ends the road stretch
			if (!find_routed_road_link(get_routed_vehicle_this_node(en), get_routed_vehicle_next_node(en), &points) || raw->road_point < 0 ||
				raw->road_point >= points)
			{
				// With -1 the guide is no longer moved along the link; later arrivals only count
				// down the remaining points.
				raw->road_point = -1;
				raw->vh.mob.velocity = 0.0f;
			}
			else
				set_road_point_guide(en, raw, 0);
		}
		else
			raw->vh.mob.velocity = 0.0f;
		return 1;
	}
	if (entity *current = raw->vh.current_waypoint_link.parent)
		set_entity_internal_waypoint(en, current);
	// Clearing the link and both node indexes keeps the next arrival from starting the link just
	// driven a second time.
	raw->road_point = -1;
	set_local_entity_int_value(en, INT_TYPE_WAYPOINT_THIS_INDEX, -1);
	set_local_entity_int_value(en, INT_TYPE_WAYPOINT_NEXT_INDEX, -1);
	return 1;
}

// Returns 0 when the two nodes share no link, which sends the caller on to the route waypoints. It
// may only run once the point count is 0, since it overwrites that count.
int start_routed_vehicle_road_link(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	const int here = get_routed_vehicle_this_node(en), next = get_routed_vehicle_next_node(en);
	int points;
	if (!find_routed_road_link(here, next, &points))
	{
		raw->road_point = -1;
		return 0;
	}
	set_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, points);
	// With 4 points, a drive from node 3 to node 7 starts at point 0 and one from node 7 to node 3
	// starts at point 3.
	raw->road_point = here < next ? 0 : points - 1;
	if (is_server())
	{
		set_road_point_guide(en, raw, 1);
		routed_vehicle_update_flag = 1;
	}
	return 1;
}

// Server only. Reports arrival to the current waypoint, then makes its successor current. Codes 0
// to 3 from the waypoint are handed straight back without advancing the route.
int advance_routed_vehicle_route_waypoint(entity *en)
{
	if (!is_server())
		return 0;
	routed_vehicle *raw = get_routed_vehicle_data(en);
	entity *guide = get_guide(raw);
	if (entity *current = raw->vh.current_waypoint_link.parent)
	{
		// Squared horizontal distance; it stays 0 when there is no guide to measure to.
		double distance = 0.0;
		if (guide)
		{
			const vec3d *g = get_local_entity_vec3d_ptr(guide, VEC3D_TYPE_POSITION);
			const float dx = g->x - raw->vh.mob.position.x, dz = g->z - raw->vh.mob.position.z;
			distance = dx * dx + dz * dz;
		}
		const int result = notify_local_entity(WAYPOINT_REACHED, current, en, distance);
		if (result >= 0 && result <= 3)
			return result;
		if (result == VEHICLE_WAYPOINT_WAIT)
		{
			raw->vh.mob.velocity = 0.0f;
			return VEHICLE_WAYPOINT_WAIT;
		}
		// reaching it may have ended the task and destroyed its route under the vehicle:
		// what was the current waypoint may be gone, so there is no next one to take
		if (raw->vh.current_waypoint_link.parent != current)
			return VEHICLE_WAYPOINT_STOP;
		// a node from the task that the network does not hold is no node
		const int here = check_road_node(get_local_entity_int_value(current, INT_TYPE_ROUTE_NODE));
		set_client_server_entity_int_value(en, INT_TYPE_WAYPOINT_THIS_INDEX, here);
		entity *next = get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT);
		if (!next)
			return VEHICLE_WAYPOINT_STOP;
		// The vehicle must leave the old waypoint's list before it joins the next one, as it uses
		// the same link for both.
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, next, nullptr);
		// Counts the waypoints already passed, so that the search further down can find the
		// vehicle's place in the task again.
		set_client_server_entity_int_value(en, INT_TYPE_WAYPOINT_COUNT, get_local_entity_int_value(en, INT_TYPE_WAYPOINT_COUNT) + 1);
		const int there = check_road_node(get_local_entity_int_value(next, INT_TYPE_ROUTE_NODE));
		set_client_server_entity_int_value(en, INT_TYPE_WAYPOINT_NEXT_INDEX, there);
		set_client_server_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, 0);
		int points;
		// Without a road link the guide goes straight to the next waypoint. With one it stays put,
		// and the next arrival finds no points left and starts the link.
		if (!find_routed_road_link(here, there, &points))
			set_entity_internal_waypoint(en, next);
		return VEHICLE_WAYPOINT_REACHED;
	}
	// No current waypoint: take it from the first task of the vehicle's group. Each type is
	// checked for the list before the list is read.
	entity *group = raw->vh.member_link.parent;
	entity *task = group && get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_TASK_STACK)
		? get_local_entity_first_child(group, LIST_TYPE_TASK_STACK)
		: nullptr;
	entity *wp = task && get_entity_type_list_root_served(get_local_entity_type(task), LIST_TYPE_WAYPOINT) ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT)
																											: nullptr;
	// Skips the waypoints already passed: a count of 2 picks the third. A task with too few
	// waypoints leaves wp null.
	for (int n = get_local_entity_int_value(en, INT_TYPE_WAYPOINT_COUNT); wp && n > 0; n--)
		wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT);
	if (!wp)
		return VEHICLE_WAYPOINT_NONE;
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, wp, nullptr);
	set_entity_internal_waypoint(en, wp);
	set_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, 0);
	return VEHICLE_WAYPOINT_REACHED;
}

// Moves the vehicle for one frame: check that it may drive, handle arrival at the guide, then set
// speed, heading, attitude and position in that order, as each uses the one before. Early exits
// still refresh the motion vector.
void routed_vehicle_movement(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	vehicle *vh = &raw->vh;
	entity *guide = get_guide(raw);
	const int server = is_server();
	// Shared by the functions here, so it must be cleared before they run; finish_movement reads
	// it at the end.
	routed_vehicle_update_flag = 0;
	if (server)
	{
		entity *current = vh->current_waypoint_link.parent;
		// A current waypoint with neither successor nor predecessor is a route of one point, which
		// gives nothing to drive along.
		if (!current || (!get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT) && !get_local_entity_child_pred(current, LIST_TYPE_WAYPOINT)))
		{
			if (vh->mob.velocity != 0.0f)
			{
				transmit_entity_comms_message(ENTITY_COMMS_ZERO_DESIRED_VELOCITY, en);
				transmit_entity_comms_message(ENTITY_COMMS_ZERO_VELOCITY, en);
				if (guide)
					transmit_entity_comms_message(ENTITY_COMMS_ZERO_VELOCITY, guide);
			}
			vh->mob.velocity = 0.0f;
			raw->desired_velocity = 0.0f;
			if (guide)
				set_local_entity_float_value(guide, FLOAT_TYPE_VELOCITY, 0.0f);
			set_motion_vector(raw);
			return;
		}
	}
	if (!guide)
		return;
	// A waiting vehicle is let through, because only the arrival check below can release it.
	if (!get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING) && get_vehicle_operational_state(vh) != OPERATIONAL_STATE_WAITING)
	{
		raw->desired_velocity = 0.0f;
		set_motion_vector(raw);
		return;
	}

	vec3d d = *get_local_entity_vec3d_ptr(guide, VEC3D_TYPE_POSITION);
	d = {d.x - vh->mob.position.x, d.y - vh->mob.position.y, d.z - vh->mob.position.z};
	// Height is left out, so a guide above or below the vehicle can still be reached.
	const int result = notify_local_entity(WAYPOINT_REACHED, guide, en, (double)(d.x * d.x + d.z * d.z));
	if (result == VEHICLE_WAYPOINT_WAIT)
	{
		vh->mob.velocity = raw->desired_velocity = 0.0f;
		set_motion_vector(raw);
		return;
	}
	if (result == VEHICLE_WAYPOINT_REACHED)
	{
		// The order matters: finish the points of the present link, then try to start a link, and
		// only then touch the route. Each step runs only if the one before returned 0.
		if (!advance_routed_vehicle_road_point(en) && !start_routed_vehicle_road_link(en))
		{
			const int code = advance_routed_vehicle_route_waypoint(en);
			if (code == VEHICLE_WAYPOINT_NONE || code == VEHICLE_WAYPOINT_STOP)
			{
				stop_vehicle(en, raw);
				set_motion_vector(raw);
				return;
			}
			if (code == VEHICLE_WAYPOINT_WAIT)
			{
				if (server && get_vehicle_operational_state(vh) != OPERATIONAL_STATE_WAITING)
					set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_WAITING);
				vh->mob.velocity = raw->desired_velocity = 0.0f;
				set_motion_vector(raw);
				return;
			}
			if (code == VEHICLE_WAYPOINT_REACHED)
			{
				routed_vehicle_update_flag = 1;
				raw->desired_velocity = get_local_entity_float_value(guide, FLOAT_TYPE_VELOCITY);
				if (server && !get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING))
					set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
			}
		}
		// Sends on odd counts only, about every second point: a link of 4 points sends at 3 and 1.
		if (server && (get_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT) & 1))
		{
			transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
			routed_vehicle_update_flag = 1;
		}
		// The guide may have been moved above, so the offset taken before is out of date.
		const vec3d *g = get_local_entity_vec3d_ptr(guide, VEC3D_TYPE_POSITION);
		d = {g->x - vh->mob.position.x, g->y - vh->mob.position.y, g->z - vh->mob.position.z};
	}

	// The direction below is divided by the length, which must not be zero.
	if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
	{
		const vec3d same = vh->mob.position;
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &same);
		finish_movement(en, raw);
		return;
	}

	const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
	const vec3d u = {d.x / length, d.y / length, d.z / length};
	const vec3d z = {vh->mob.attitude[2][0], vh->mob.attitude[2][1], vh->mob.attitude[2][2]};

	// Scales the guide's speed by how well the vehicle faces it. On level ground, speed 10 and a
	// guide 60 degrees off give 5; at right angles it is 0, and behind it is negative.
	float desired = get_local_entity_float_value(guide, FLOAT_TYPE_VELOCITY) * (u.x * z.x + u.z * z.z);
	if (desired > 0.0f && desired < minimum_forward_speed)
		desired = minimum_forward_speed;
	raw->desired_velocity = desired;
	const float acceleration = get_vehicle_database_row(en)->max_acceleration;
	float change = desired - vh->mob.velocity;
	// The speed difference serves as a rate per second, so speed eases in near the target. With an
	// acceleration of 2, going from 10 to 0 is held to -4 per second and from 0 to 10 to 2 per
	// second.
	change = change < -braking_factor * acceleration ? -braking_factor * acceleration : change > acceleration ? acceleration : change;
	vh->mob.velocity += change * delta_time;
	const float speed = vh->mob.velocity;

	const float turn_acceleration = get_vehicle_database_row(en)->max_lateral_acceleration;
	// Turn rate is lateral acceleration divided by speed: 4 at speed 8 allows 0.5 radians per
	// second. The floor of 1 avoids division by zero at rest.
	const float limit = turn_acceleration / std::fmax(std::fabs(speed), 1.0f);
	float error = wrap_angle(atan2f(u.x, u.z) - atan2f(z.x, z.z));
	error = error < -limit ? -limit : error > limit ? limit : error;
	const float heading = atan2f(z.x, z.z) + error * delta_time;

	const int terrain_check = get_local_entity_int_value(guide, INT_TYPE_TERRAIN_CHECK);
	float ground = 0.0f;
	// With the check on, the attitude follows the terrain normal and the height restarts from the
	// ground; otherwise the vehicle pitches towards the guide and climbs by its own step.
	if (terrain_check)
	{
		ground = vh->terrain_info.height;
		if (get_terrain_class_at(&vh->terrain_info) == TERRAIN_CLASS_FOREST)
			ground += forest_ground_offset;
		get_matrix3x3_from_normal_and_heading(vh->mob.attitude, &vh->terrain_info.normal, heading);
	}
	else
		get_3d_transformation_heading_pitch_matrix(vh->mob.attitude, heading, asinf(u.y));

	vec3d step = {vh->mob.attitude[2][0] * speed * delta_time, vh->mob.attitude[2][1] * speed * delta_time, vh->mob.attitude[2][2] * speed * delta_time};
	// A step longer than the remaining horizontal distance would overshoot the guide, so it ends
	// exactly on the offset instead.
	if (step.x * step.x + step.z * step.z > d.x * d.x + d.z * d.z)
		step = d;
	vec3d position = {vh->mob.position.x + step.x, (terrain_check ? ground : vh->mob.position.y) + step.y, vh->mob.position.z + step.z};
	bound_position_to_map_volume(&position);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	finish_movement(en, raw);
}

// On or just above dry ground the wreck slides to a halt; over water or higher up it is handed to
// the fall movement.
void routed_vehicle_death_movement(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	vehicle *vh = &raw->vh;
	const float h = vh->terrain_info.height;
	const float cog = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	if (get_terrain_class_at(&vh->terrain_info) != TERRAIN_CLASS_WATER && vh->mob.position.y <= h + cog + wreck_ground_tolerance)
	{
		vec3d *m = &vh->mob.motion_vector;
		float s = sqrtf(m->x * m->x + m->y * m->y + m->z * m->z);
		if (s == 0.0f)
		{
			set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
			return;
		}
		vec3d position = {vh->mob.position.x + m->x * delta_time, 0.0f, vh->mob.position.z + m->z * delta_time};
		// Refreshes the stored terrain for the new spot, which the height here and the test at the
		// top of the next call both use.
		get_terrain_elevation(position.x, position.z, &vh->terrain_info);
		position.y = vh->terrain_info.height + cog;
		// Friction takes 4 units of speed per second, so a wreck at 10 halts after 2.5 seconds.
		// The clamp yields an exact zero, which the next call needs to mark the wreck dead.
		const float slower = std::fmax(0.0f, s - wreck_friction * delta_time);
		*m = {m->x / s * slower, m->y / s * slower, m->z / s * slower};
		vh->mob.velocity = slower;
		float heading, pitch, roll;
		get_attitude_matrix_angles(vh->mob.attitude, &heading, &pitch, &roll);
		get_3d_transformation_matrix(vh->mob.attitude, heading - wreck_spin * delta_time, pitch, roll);
		bound_position_to_map_volume(&position);
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		return;
	}
	routed_vehicle_fall_movement(en);
}

void routed_vehicle_fall_movement(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	vehicle *vh = &raw->vh;
	const vec3d old = vh->mob.position;
	// Must be read before the elevation call below overwrites the terrain record.
	const float old_ground = vh->terrain_info.height;
	const float cog = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	vec3d *m = &vh->mob.motion_vector;
	vec3d position = {old.x + m->x * delta_time, old.y + m->y * delta_time, old.z + m->z * delta_time};
	get_terrain_elevation(position.x, position.z, &vh->terrain_info);
	// Gravity is applied after the position is worked out, so it first shows in the next frame's
	// fall.
	m->y -= gravity * delta_time;
	// Gap between the underside and the surface; zero or less means contact.
	const float g = position.y - (cog + vh->terrain_info.height);
	if (g <= 0.0f)
	{
		position.x = old.x;
		position.z = old.z;
		const int water = get_terrain_class_at(&vh->terrain_info) == TERRAIN_CLASS_WATER;
		if (!water)
		{
			position.y = cog + vh->terrain_info.height;
			if (is_server())
			{
				// The position is set first so that the vehicle is already at the point of contact
				// when the explosion is made.
				set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
				create_crash_explosion(en, vh->terrain_info.terrain_type);
			}
			// Only the downward speed ends; horizontal speed is kept for the slide in
			// routed_vehicle_death_movement.
			m->y = 0.0f;
		}
		else
		{
			// In water the height is not clamped, so the wreck keeps sinking. The explosion is
			// made only if its origin was above the surface before this step.
			if (old.y > old_ground && is_server())
			{
				set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
				create_crash_explosion(en, vh->terrain_info.terrain_type);
			}
			clear_entity_smoke_list_generator_state(en, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE);
		}
		// Sinking ends once the wreck is deeper than its own diagonal: with a diagonal of 8, a gap
		// of -8.5 stops it and marks it dead.
		if (g < -get_vehicle_shape_diagonal(vh->object_3d_shape))
		{
			*m = {0.0f, 0.0f, 0.0f};
			set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
		}
	}
	vh->mob.velocity = sqrtf(m->x * m->x + m->y * m->y + m->z * m->z);
	bound_position_to_map_volume(&position);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
}
