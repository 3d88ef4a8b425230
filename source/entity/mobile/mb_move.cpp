// The internal waypoint each aircraft and vehicle steers at, and the terrain look-ahead.

#include <cmath>

#include "engine/terrain/terrain_grid.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/waypoint/waypoint_names.h"

namespace {

// Copies a route waypoint into the internal waypoint that a mobile steers at, adjusted for the
// member's place in formation, and works out the height to fly or drive at from the terrain ahead.
// The internal waypoint is the first child in the entity's own waypoint list; null here means the
// type has no such list or the list is empty. set_local_entity_internal_waypoint does the copying,
// and set_entity_internal_waypoint does the same and then transmits it. Comms code reaches both
// through the two hooks put in place by install_mobile_comms_functions.
entity *get_internal_waypoint(entity *en)
{
	return get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_WAYPOINT) ? get_local_entity_first_child(en, LIST_TYPE_WAYPOINT) : nullptr;
}

// Uses the local setter, so nothing is transmitted from here.
void set_internal_waypoint_from_comms(entity *en, entity *waypoint)
{
	set_local_entity_internal_waypoint(en, waypoint);
}

// Copies the waypoint the entity is already following once more and transmits it. With no current
// waypoint the copy is skipped, yet the message still goes out.
void set_internal_waypoint_again(entity *en)
{
	set_entity_internal_waypoint(en, get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_CURRENT_WAYPOINT)
										? get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT)
										: nullptr);
}

}  // namespace

// Everything is read from the waypoint first, then target and velocity are adjusted, then the lot
// is written. Without a usable waypoint or an internal one, nothing changes.
void set_local_entity_internal_waypoint(entity *en, entity *waypoint)
{
	if (!waypoint || get_local_entity_type(waypoint) == ENTITY_TYPE_UNKNOWN)
		return;
	entity *internal = get_internal_waypoint(en);
	if (!internal)
		return;

	vec3d target;
	if (!get_waypoint_formation_position(get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION), waypoint, &target))
		get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &target);

	int position_type = get_local_entity_int_value(waypoint, INT_TYPE_POSITION_TYPE);
	// Type 2, which the escort response pairs with a position entity, is carried over; other types
	// become 0.
	if (position_type != 2)
		position_type = 0;
	void *position_entity = get_local_entity_ptr_value(waypoint, PTR_TYPE_POSITION_ENTITY);
	float velocity = get_local_entity_float_value(waypoint, FLOAT_TYPE_VELOCITY);
	const float radius = get_local_entity_float_value(waypoint, FLOAT_TYPE_RADIUS);
	const float heading = get_local_entity_float_value(waypoint, FLOAT_TYPE_HEADING);
	const int criteria = get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_CRITERIA);
	const int time = get_local_entity_int_value(waypoint, INT_TYPE_TIME);
	const int timer = get_local_entity_int_value(waypoint, INT_TYPE_TIMER);
	const int formation = get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_FORMATION);
	const int terrain_check = get_local_entity_int_value(waypoint, INT_TYPE_TERRAIN_CHECK);
	const int sub_type = get_local_entity_int_value(waypoint, INT_TYPE_ENTITY_SUB_TYPE);

	if (sub_type == WAYPOINT_DEFEND)
	{
		entity *group = get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_MEMBER) ? get_local_entity_parent(en, LIST_TYPE_MEMBER) : nullptr;
		const float r = get_formation_radius(formation, group ? get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) : 0);
		const int node = get_local_entity_int_value(waypoint, INT_TYPE_ROUTE_NODE);
		// a node outside the road network gives no room to pull the members into
		if (r > 0.0f && node >= 0 && node < get_route_node_count(MOVEMENT_TYPE_GROUND))
		{
			// Members are drawn in toward the waypoint so that the formation fits the node with 5
			// to spare. For a formation radius of 40 and a node radius of 25, a is 20 and k is
			// 0.5, so a member 30 from the centre ends up 15 from it. A node radius under 5 makes
			// k zero and puts them all on the centre.
			const float a = get_route_node_radius(MOVEMENT_TYPE_GROUND, node) - 5.0f;
			if (a < r)
			{
				vec3d centre;
				get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &centre);
				const float k = std::fmax(a, 0.0f) / r;
				target.x = centre.x + (target.x - centre.x) * k;
				target.y = centre.y + (target.y - centre.y) * k;
				target.z = centre.z + (target.z - centre.z) * k;
			}
		}
	}
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER) && sub_type == WAYPOINT_LANDED)
		velocity = 30.0f;

	// The sub type and route node guide the adjustments above and are not copied.
	set_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE, position_type);
	set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &target);
	set_local_entity_ptr_value(internal, PTR_TYPE_POSITION_ENTITY, position_entity);
	set_local_entity_float_value(internal, FLOAT_TYPE_VELOCITY, velocity);
	set_local_entity_float_value(internal, FLOAT_TYPE_RADIUS, radius);
	set_local_entity_float_value(internal, FLOAT_TYPE_HEADING, heading);
	set_local_entity_int_value(internal, INT_TYPE_WAYPOINT_CRITERIA, criteria);
	set_local_entity_int_value(internal, INT_TYPE_TIME, time);
	set_local_entity_int_value(internal, INT_TYPE_TIMER, timer);
	set_local_entity_int_value(internal, INT_TYPE_WAYPOINT_FORMATION, formation);
	set_local_entity_int_value(internal, INT_TYPE_TERRAIN_CHECK, terrain_check);
}

void set_entity_internal_waypoint(entity *en, entity *waypoint)
{
	set_local_entity_internal_waypoint(en, waypoint);
	transmit_entity_comms_message(ENTITY_COMMS_SET_INTERNAL_WAYPOINT, en);
}

// Returns the ground height at a point ahead of the nose. With a clearance of -1 that is all it
// does, and target and distance stay untouched; otherwise it also sets the horizontal distance and
// the target's height.
float get_mobile_terrain_following_height(entity *en, vec3d *target, float *distance, float clearance)
{
	const vec3d *position = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
	const matrix3x3_pointer m = get_local_entity_attitude_matrix_ptr(en);
	const float v = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
	// The extra 10 keeps the probe in front of a mobile that stands still; at velocity 50 it
	// reaches 60 ahead.
	const float ahead = v + 10.0f;
	const float x = position->x + m[2][0] * ahead;
	const float z = position->z + m[2][2] * ahead;
	const float h = get_terrain_grid_elevation(x, z);
	if (clearance == -1.0f)
		return h;

	const float dx = target->x - position->x, dz = target->z - position->z;
	*distance = sqrtf(dx * dx + dz * dz);
	// The probe is already beyond the target, so the target simply takes the cleared height.
	if (*distance < ahead)
	{
		target->y = h + clearance;
		return h;
	}
	vec3d u = {x - position->x, h + clearance - position->y, z - position->z};
	const float length = sqrtf(u.x * u.x + u.y * u.y + u.z * u.z);
	if (length <= 0.0f)
		return h;
	u.x /= length, u.y /= length, u.z /= length;
	const float s = sqrtf(u.x * u.x + u.z * u.z);
	// For slopes under 45 degrees the climb is extended to the target: a rise of 30 over 60 with
	// 600 to go sets it 300 above the mobile. The test also rules out a division by zero, since s
	// must exceed a value that is at least 0.
	if (s > fabsf(u.y))
		target->y = *distance * u.y / s + position->y;
	else if (get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER)
		target->y += u.y * *distance;
	else
		target->y = h + clearance;
	return h;
}

// The points between two nodes are numbered from either end. With 5 points, index 1 means point 4
// when node_a is lower and point 0 otherwise. Indices outside 1 to point_count give -1.
int get_sub_route_point_index(int node_a, int node_b, int sub_route_index, int point_count)
{
	const int point = node_a < node_b ? point_count - sub_route_index : sub_route_index - 1;
	return point >= 0 && point < point_count ? point : -1;
}

// These hooks are shared by all types, so a repeated call for another type just stores the same
// pointers.
void install_mobile_comms_functions(void)
{
	entity_comms_game.set_local_entity_internal_waypoint = set_internal_waypoint_from_comms;
	entity_comms_game.set_entity_internal_waypoint = set_internal_waypoint_again;
}

// The current waypoint's member flags are cleared while en is still linked to it. The internal
// waypoint then drops its target and is set to type 0 at the given position.
void leave_mobile_route(entity *en, entity *current, entity *internal, const vec3d *position)
{
	if (current)
	{
		clear_waypoint_route_member_flags(current, en);
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	}
	if (!internal)
		return;
	if (get_served_parent(internal, LIST_TYPE_TASK_DEPENDENT))
		delete_local_entity_from_parents_child_list(internal, LIST_TYPE_TASK_DEPENDENT);
	set_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE, 0);
	set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, position);
}
