// Weapon guidance and flight: each update ages the weapon, finds where it flies, moves
// it, tests its path and sets its kill code when the flight ends; decoy pulses.

#include <algorithm>
#include <cmath>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/global/comms_model.h"
#include "source/misc/terrain_type_classes.h"
#include "source/entity/special/effect/effect.h"

namespace {

// Row 2 of the attitude is the nose. steer_weapon_to_point writes right, up and forward into rows
// 0, 1 and 2, so the two must keep the same order.
vec3d forward_of(const matrix3x3 m)
{
	return {m[2][0], m[2][1], m[2][2]};
}

int get_player_involved(entity *en)
{
	entity *target = get_local_entity_parent(en, LIST_TYPE_TARGET);
	entity *launcher = get_local_entity_parent(en, LIST_TYPE_LAUNCHED_WEAPON);
	return (target && get_local_entity_int_value(target, INT_TYPE_PLAYER)) || (launcher && get_local_entity_int_value(launcher, INT_TYPE_PLAYER));
}

// A point at or above its sector's highest elevation is cleared without the lookup at the exact
// spot.
int get_position_below_terrain(const vec3d *p)
{
	return get_terrain_3d_sector_maximum_elevation(p->x, p->z) > p->y && get_terrain_elevation(p->x, p->z, nullptr) > p->y;
}

int get_position_off_map(const vec3d *p)
{
	return p->x < minimum_map_x || p->x > maximum_map_x || p->z < minimum_map_z || p->z > maximum_map_z;
}

// The old link goes first, so a null target, or one whose type keeps no target list, leaves the
// weapon with no target at all.
void set_weapon_target(entity *en, entity *target)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TARGET);
	if (target && get_entity_type_list_root_served(target->type, LIST_TYPE_TARGET))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, target, nullptr);
}

// Aims up to 50 units from the decoy along x and z, on the ground. The draws hang on the weapon's
// index, so the offset is the same on each update. Draws of 24576 and 8192 give +25 and -25.
void get_smoke_aim_point(entity *en, entity *decoy, vec3d *point)
{
	get_local_entity_vec3d(decoy, VEC3D_TYPE_POSITION, point);
	vec3d p = *point;
	p.x += (float)(get_weapon_random_value(en, 1) - 16384) / 16384.0f * 50.0f;
	p.z += (float)(get_weapon_random_value(en, 2) - 16384) / 16384.0f * 50.0f;
	if (get_position_off_map(&p))
		return;
	p.y = get_terrain_elevation(p.x, p.z, nullptr);
	*point = p;
}

// The exact collision tests of the server (weapons that test their path in flight).
void check_flight_collisions(entity *en, const vec3d *old_position, vec3d *new_position)
{
	weapon *raw = get_weapon_data(en);
	entity *target = get_local_entity_parent(en, LIST_TYPE_TARGET);
	const int player = get_player_involved(en);
	// A weapon with a player at either end, or with no target, can strike any entity the line test
	// finds on its path. Others are tested against their own target alone, so nothing else stops
	// them here.
	if (player || !target)
	{
		if (entity *struck = get_weapon_collision_entity(en, old_position, new_position))
		{
			if (struck != target)
				set_weapon_target(en, struck);
			raw->kill_code = WEAPON_KILL_CODE_HIT_TARGET;
		}
		else if (player && check_weapon_terrain_collision(old_position, new_position))
			raw->kill_code = WEAPON_KILL_CODE_EXACT_TERRAIN_HIT;
	}
	else if (check_weapon_hit_target(en, target, old_position, new_position))
		raw->kill_code = WEAPON_KILL_CODE_HIT_TARGET;
}

void come_to_rest(entity *en, const vec3d *point)
{
	weapon *raw = get_weapon_data(en);
	vec3d normal;
	get_terrain_elevation_and_normal(point->x, point->z, &normal, nullptr);
	const float heading = std::atan2(raw->mob.attitude[2][0], raw->mob.attitude[2][2]);
	get_matrix3x3_from_normal_and_heading(raw->mob.attitude, &normal, heading);
	// On the server a smoke grenade goes off on landing but lives on as a decoy. The kill code is
	// set just for explode_weapon and then put back, or update_server_weapon would explode it
	// again and mark it for destruction.
	if (raw->mob.sub_type == WEAPON_SMOKE_GRENADE && get_comms_model() == COMMS_MODEL_SERVER)
	{
		raw->kill_code = WEAPON_KILL_CODE_HIT_LAND;
		explode_weapon(en);
		raw->kill_code = WEAPON_KILL_CODE_OK;
	}
	raw->on_ground = 1;
}

}  // namespace

// Flies the weapon, pulses it if it is a decoy, then acts on the kill code. A finished weapon
// explodes in this update but is destroyed at the start of the next, so its links outlast the
// explosion.
void update_server_weapon(entity *en)
{
	if (get_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE))
	{
		destroy_client_server_entity_family(en);
		return;
	}
	update_weapon_flight(en);
	weapon *raw = get_weapon_data(en);
	if (weapon_database[raw->mob.sub_type].decoy_type != WEAPON_DECOY_TYPE_NONE)
		update_decoy_pulse(en);
	if (raw->kill_code != WEAPON_KILL_CODE_OK)
	{
		explode_weapon(en);
		raw->mob.flags |= 1u << MOBILE_FLAG_KILL_NEXT_UPDATE_SHIFT;
	}
}

// Flies the weapon with the same code as the server but neither explodes nor destroys it. The end
// of the flight raises the kill flag, which stops later updates here and drawing.
void update_client_weapon(entity *en)
{
	if (get_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE))
		return;
	update_weapon_flight(en);
	if (get_weapon_data(en)->kill_code != WEAPON_KILL_CODE_OK)
		set_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE, 1);
}

// One flight step: age the weapon, find an aim point by guidance type, steer or fly free, then
// test the path for entities, map edge and ground in that order. The map and ground tests set
// their kill code only while it is still OK, so an entity hit found earlier in the step is not
// overwritten by them.
void update_weapon_flight(entity *en)
{
	weapon *raw = get_weapon_data(en);
	const weapon_data &w = weapon_database[raw->mob.sub_type];
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	const vec3d old_position = raw->mob.position;
	vec3d new_position = old_position;

	raw->mob.velocity = std::max(raw->mob.velocity, 0.0f);
	// Lifetime starts at burn_time and counts down through zero: the motor burns above zero and
	// the weapon coasts below. With a burn of 2 s and a cruise time of 5 s, it expires below -5,
	// some 7 s after launch.
	raw->weapon_lifetime -= delta_time;
	if (-get_weapon_total_cruise_time(en) > raw->weapon_lifetime)
	{
		raw->kill_code = WEAPON_KILL_CODE_EXPIRED;
		return;
	}
	// Ageing comes before this test, so a weapon at rest on the ground still expires.
	if (raw->on_ground)
	{
		raw->mob.motion_vector = {0.0f, 0.0f, 0.0f};
		raw->mob.velocity = 0.0f;
		return;
	}

	vec3d aim_point;
	int aim = 0;
	switch (w.guidance_type)
	{
		case WEAPON_GUIDANCE_TYPE_NONE:
			break;
		case WEAPON_GUIDANCE_TYPE_INFRA_RED:
		case WEAPON_GUIDANCE_TYPE_OPTICAL:
			aim = get_weapon_target_point(en, &aim_point);
			break;
		case WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_RADAR:
		case WEAPON_GUIDANCE_TYPE_LASER_BEAM_RIDER:
		case WEAPON_GUIDANCE_TYPE_RADIO_COMMAND:
		case WEAPON_GUIDANCE_TYPE_WIRE:
			update_weapon_target(en);
			aim = get_weapon_target_point(en, &aim_point);
			break;
		case WEAPON_GUIDANCE_TYPE_ACTIVE_RADAR:
			// A weapon that has a target keeps it. One without asks the launcher at once, except
			// that the hellfire profile waits until less than 1 s of burn is left and lofts until
			// then.
			if (server && !get_local_entity_parent(en, LIST_TYPE_TARGET) && (!w.hellfire_flight_profile || raw->weapon_lifetime < 1.0f))
				update_weapon_target(en);
			aim = get_weapon_target_point(en, &aim_point);
			break;
		case WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_LASER:
		{
			entity *launcher = get_local_entity_parent(en, LIST_TYPE_LAUNCHED_WEAPON);
			// A player's hellfire-profile weapon without a target gets one only once less than 1 s
			// of burn is left, and then only while the launcher's laser is on with line of sight.
			// Other cases ask on each update.
			if (server && !get_local_entity_parent(en, LIST_TYPE_TARGET) && w.hellfire_flight_profile && launcher &&
				get_local_entity_int_value(launcher, INT_TYPE_PLAYER))
			{
				if (raw->weapon_lifetime < 1.0f && get_local_entity_int_value(launcher, INT_TYPE_LASER_ON) &&
					get_local_entity_int_value(launcher, INT_TYPE_LOS_TO_TARGET))
					update_weapon_target(en);
			}
			else
				update_weapon_target(en);
			aim = get_weapon_target_point(en, &aim_point);
			break;
		}
		default:
			report_fatal_error("Invalid weapon guidance type = %d", w.guidance_type);
	}

	if (aim)
		steer_weapon_to_point(en, &new_position, &aim_point);
	else if (w.hellfire_flight_profile)
	{
		// With no aim point, this profile steers at a spot ahead of the nose: 400 units up while
		// more than 1 s of burn is left, then 100 down. From level flight the climb is at most
		// about 22 degrees, a slope of 400 / 1000.
		const vec3d f = forward_of(raw->mob.attitude);
		const vec3d loft = {old_position.x + 1000.0f * f.x, old_position.y + (raw->weapon_lifetime > 1.0f ? 400.0f : -100.0f),
			old_position.z + 1000.0f * f.z};
		steer_weapon_to_point(en, &new_position, &loft);
	}
	else
		move_unguided_weapon(en, &new_position);
	// Steering sets a kill code when it reaches or overshoots the aim point, and it does so before
	// moving, so the stored position is still right.
	if (raw->kill_code != WEAPON_KILL_CODE_OK)
		return;

	if (server && w.in_flight_collision_check)
		check_flight_collisions(en, &old_position, &new_position);

	if (get_position_off_map(&new_position) || new_position.y > maximum_map_y)
	{
		bound_position_to_map_volume(&new_position);
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &new_position);
		if (raw->kill_code == WEAPON_KILL_CODE_OK)
			raw->kill_code = WEAPON_KILL_CODE_OFF_MAP;
		return;
	}
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &new_position);

	int below = get_position_below_terrain(&new_position);
	if (!below)
	{
		// The end point is clear, but a fast weapon may have crossed a ridge within the step. With
		// a player involved, nine points between are tried: on a step of 100 units, one every 10.
		// The first below ground becomes the end of the path.
		if (!get_player_involved(en))
			return;
		for (int step = 1; step <= 9 && !below; step++)
		{
			const float t = 0.1f * (float)step;
			const vec3d p = {old_position.x + (new_position.x - old_position.x) * t, old_position.y + (new_position.y - old_position.y) * t,
				old_position.z + (new_position.z - old_position.z) * t};
			if (get_position_off_map(&p))
				continue;
			if (get_position_below_terrain(&p))
			{
				new_position = p;
				below = 1;
			}
		}
		if (!below)
			return;
	}

	vec3d surface;
	// The path now ends below ground, so it is cut where it meets the surface. Water ends the
	// flight of any weapon; land spares those with survive_ground_impact.
	const int terrain_class = get_line_terrain_intersection(&old_position, &new_position, &surface);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &surface);
	if (terrain_class == TERRAIN_CLASS_WATER)
	{
		if (raw->kill_code == WEAPON_KILL_CODE_OK)
			raw->kill_code = WEAPON_KILL_CODE_HIT_WATER;
		return;
	}
	if (!w.survive_ground_impact)
	{
		if (raw->kill_code == WEAPON_KILL_CODE_OK)
			raw->kill_code = WEAPON_KILL_CODE_HIT_LAND;
		return;
	}
	come_to_rest(en, &surface);
}

// Returns 0 and leaves point unset when there is no target, so callers must test the result.
int get_weapon_target_point(entity *en, vec3d *point)
{
	entity *target = get_local_entity_parent(en, LIST_TYPE_TARGET);
	if (!target)
		return 0;
	if (!get_local_entity_int_value(target, INT_TYPE_IDENTIFY_MOBILE))
	{
		get_entity_target_point(target, point);
		return 1;
	}
	if (get_local_entity_type(target) == ENTITY_TYPE_WEAPON)
	{
		const int decoy = get_local_entity_int_value(target, INT_TYPE_WEAPON_DECOY_TYPE);
		if (decoy == WEAPON_DECOY_TYPE_SMOKE)
			get_smoke_aim_point(en, target, point);
		else
			get_intercept_point(en, target, point);
		return 1;
	}
	get_intercept_point(en, target, point);
	const int counter = get_decoy_type_for_weapon(en);
	if ((get_local_entity_int_value(target, INT_TYPE_RADAR_JAMMER_ON) && counter == WEAPON_CHAFF) ||
		(get_local_entity_int_value(target, INT_TYPE_INFRA_RED_JAMMER_ON) && counter == WEAPON_FLARE))
	{
		// Draw 1 is fixed for the weapon, so a jammer throws off about half the weapons it suits,
		// and those keep the same offset, up to 35 units on each axis, while it stays on.
		if (get_weapon_random_fraction(en, 1) > 0.5f)
		{
			point->x += (float)(get_weapon_random_value(en, 2) - 16384) / 16384.0f * 35.0f;
			point->y += (float)(get_weapon_random_value(en, 3) - 16384) / 16384.0f * 35.0f;
			point->z += (float)(get_weapon_random_value(en, 4) - 16384) / 16384.0f * 35.0f;
		}
	}
	return 1;
}

// Leads the target by the distance it covers while the weapon flies to the last guess. With speeds
// of 100 and 200 and a target 1000 units off flying straight away, three rounds give leads of 500,
// 750 and 875, closing on the exact 1000.
void get_intercept_point(entity *en, entity *target, vec3d *point)
{
	vec3d target_point;
	get_entity_target_point(target, &target_point);
	*point = target_point;
	const float vw = get_weapon_data(en)->mob.velocity;
	vec3d motion;
	get_local_entity_vec3d(target, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float vt = get_3d_vector_magnitude(&motion);
	// The rounds settle only if the target is slower than the weapon. Otherwise, or when either is
	// almost still, the target's present point is the answer. The test also keeps both divisions
	// from zero.
	if (vw > 0.001f && vt > 0.001f && vt < vw)
	{
		const vec3d d = {motion.x / vt, motion.y / vt, motion.z / vt};
		const float k = vt / vw;
		const vec3d &from = get_weapon_data(en)->mob.position;
		for (int i = 0; i < 3; i++)
		{
			const float lead = k * get_3d_range(&from, point);
			*point = {target_point.x + d.x * lead, target_point.y + d.y * lead, target_point.z + d.z * lead};
		}
	}
}

void update_weapon_target(entity *en)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return;
	weapon *raw = get_weapon_data(en);
	entity *current = get_local_entity_parent(en, LIST_TYPE_TARGET);
	entity *launcher = get_local_entity_parent(en, LIST_TYPE_LAUNCHED_WEAPON);
	entity *target = current;
	if (!launcher)
		target = nullptr;
	else if (get_local_entity_int_value(launcher, INT_TYPE_PLAYER))
	{
		target = get_local_entity_parent(launcher, LIST_TYPE_TARGET);
		// A new target must lie within max_launch_angle_error of the nose. If it does not, the
		// weapon ends up with no target; it does not keep its old one.
		if (target && target != current)
		{
			vec3d p;
			get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &p);
			vec3d d = {p.x - raw->mob.position.x, p.y - raw->mob.position.y, p.z - raw->mob.position.z};
			if (get_3d_vector_magnitude(&d) > 1.0f)
			{
				normalise_3d_vector(&d);
				const vec3d f = forward_of(raw->mob.attitude);
				if (std::acos(get_3d_unit_vector_dot_product(&f, &d)) > weapon_database[raw->mob.sub_type].max_launch_angle_error)
					target = nullptr;
			}
		}
	}
	if (target != current)
		set_client_server_entity_parent(en, LIST_TYPE_TARGET, target);
}

// new_position must hold the weapon's current position on entry, as the motion is added to it.
// When a kill code is set here, the weapon has neither turned nor moved.
void steer_weapon_to_point(entity *en, vec3d *new_position, const vec3d *aim_point)
{
	weapon *raw = get_weapon_data(en);
	const weapon_data &w = weapon_database[raw->mob.sub_type];
	vec3d d = {aim_point->x - raw->mob.position.x, aim_point->y - raw->mob.position.y, aim_point->z - raw->mob.position.z};
	const float distance = get_3d_vector_magnitude(&d);
	if (distance < 1.0f)
	{
		raw->kill_code = WEAPON_KILL_CODE_HIT_TARGET;
		return;
	}
	const vec3d u = {d.x / distance, d.y / distance, d.z / distance};
	const vec3d forward = forward_of(raw->mob.attitude);
	const float c = std::clamp(forward.x * u.x + forward.y * u.y + forward.z * u.z, -1.0f, 1.0f);
	if (c < 0.0f)
	{
		raw->kill_code = WEAPON_KILL_CODE_OVERSHOT_TARGET;
		return;
	}

	const float a = std::acos(c);
	// A turn at rate r and speed v needs a sideways acceleration of r * v, so g_max / v is the
	// highest rate. With g_max 200 and speed 400 that is 0.5 radians a second, or 0.01 in an
	// update of 0.02 s.
	const float w_max = w.g_max / std::max(raw->mob.velocity, 1.0f);
	float a1 = std::clamp(a, -w_max, w_max);
	float a2 = std::clamp(a, -w_max * delta_time, w_max * delta_time);
	// Steering fades in after launch. With burn_time 4 and inhibit_time 1, a lifetime of 3.5 gives
	// k = 0.5 and so a quarter of the turn.
	if (w.inhibit_time > 0.0f && raw->weapon_lifetime > w.burn_time - w.inhibit_time)
	{
		const float k = (w.burn_time - raw->weapon_lifetime) / w.inhibit_time;
		a1 *= k * k;
		a2 *= k * k;
	}

	// Turn about the axis square to the weapon's line and the line to the aim point. A
	// weapon already on the line has no such axis and no turn to make.
	vec3d up;
	get_3d_vector_cross_product(&up, &forward, &u);
	const float up_length = get_3d_vector_magnitude(&up);
	if (up_length > 1.0e-6f && a2 != 0.0f)
	{
		up = {up.x / up_length, up.y / up_length, up.z / up_length};
		// the unit direction square to forward, toward the aim point
		vec3d side;
		get_3d_vector_cross_product(&side, &up, &forward);
		normalise_3d_vector(&side);
		const float ca = std::cos(a2), sa = std::sin(a2);
		vec3d f = {forward.x * ca + side.x * sa, forward.y * ca + side.y * sa, forward.z * ca + side.z * sa};
		normalise_3d_vector(&f);
		vec3d right;
		get_3d_vector_cross_product(&right, &up, &f);
		normalise_3d_vector(&right);
		raw->mob.attitude[0][0] = right.x, raw->mob.attitude[0][1] = right.y, raw->mob.attitude[0][2] = right.z;
		raw->mob.attitude[1][0] = up.x, raw->mob.attitude[1][1] = up.y, raw->mob.attitude[1][2] = up.z;
		raw->mob.attitude[2][0] = f.x, raw->mob.attitude[2][1] = f.y, raw->mob.attitude[2][2] = f.z;
	}

	// Turning costs speed. With g_max 200, speed 400 and an angle of 0.3, the cost is 120 a
	// second: a burning weapon still gains 80, a coasting one loses 120.
	const float acceleration = raw->weapon_lifetime > 0.0f ? w.g_max - std::fabs(a1) * raw->mob.velocity : -std::fabs(a1) * raw->mob.velocity;
	raw->mob.velocity = std::max(raw->mob.velocity + acceleration * delta_time, 0.0f);
	const vec3d f = forward_of(raw->mob.attitude);
	raw->mob.motion_vector = {f.x * raw->mob.velocity, f.y * raw->mob.velocity, f.z * raw->mob.velocity};
	new_position->x += raw->mob.motion_vector.x * delta_time;
	new_position->y += raw->mob.motion_vector.y * delta_time;
	new_position->z += raw->mob.motion_vector.z * delta_time;
}

void move_unguided_weapon(entity *en, vec3d *new_position)
{
	weapon *raw = get_weapon_data(en);
	const weapon_data &w = weapon_database[raw->mob.sub_type];
	const float t = delta_time;
	const vec3d f = forward_of(raw->mob.attitude);
	if (raw->weapon_lifetime > 0.0f)
		raw->mob.velocity = std::max(raw->mob.velocity + w.g_max * t, 0.0f);
	raw->mob.motion_vector = {f.x * raw->mob.velocity, f.y * raw->mob.velocity, f.z * raw->mob.velocity};
	if (raw->weapon_lifetime > 0.0f || w.ignore_gravity)
	{
		new_position->x += raw->mob.motion_vector.x * t;
		new_position->y += raw->mob.motion_vector.y * t;
		new_position->z += raw->mob.motion_vector.z * t;
		return;
	}
	new_position->x += raw->mob.motion_vector.x * t;
	new_position->y += raw->mob.motion_vector.y * t - 4.905f * t * t;
	new_position->z += raw->mob.motion_vector.z * t;
	const float pitch = std::asin(std::clamp(f.y, -1.0f, 1.0f));
	const float heading = std::atan2(f.x, f.z);
	// The fall is fed back into speed and attitude, so the nose follows the curve and the next
	// update goes on from it. From level flight at 100, 0.1 s gives a vertical speed of -0.981.
	const float vertical = std::sin(pitch) * raw->mob.velocity - 9.81f * t;
	const float horizontal = std::cos(pitch) * raw->mob.velocity;
	raw->mob.velocity = std::sqrt(vertical * vertical + horizontal * horizontal);
	get_3d_transformation_matrix(raw->mob.attitude, heading, std::atan2(vertical, horizontal), 0.0f);
	if (w.max_range_error_ratio > 0.0f)
	{
		// The two draws do not change during the flight, so the error adds up in one direction and
		// does not average out. A ratio of 0.02 over 1000 units of ground gives up to 20 units on
		// each axis.
		const float e = w.max_range_error_ratio * horizontal * t;
		new_position->x += e * (float)(get_weapon_random_value(en, 1) - 16384) / 16384.0f;
		new_position->z += e * (float)(get_weapon_random_value(en, 2) - 16384) / 16384.0f;
	}
}

// Returns -1 with foot unset when the nearest point of the line lies outside the segment; the
// caller takes that as a miss. A segment of no length gives the distance to its start.
float get_point_to_segment_distance(const vec3d *point, const vec3d *from, const vec3d *to, vec3d *foot)
{
	const vec3d d = {to->x - from->x, to->y - from->y, to->z - from->z};
	const float length_squared = d.x * d.x + d.y * d.y + d.z * d.z;
	float t = 0.0f;
	if (length_squared > 0.0f)
		t = ((point->x - from->x) * d.x + (point->y - from->y) * d.y + (point->z - from->z) * d.z) / length_squared;
	if (t < 0.0f || t > 1.0f)
		return -1.0f;
	*foot = {from->x + d.x * t, from->y + d.y * t, from->z + d.z * t};
	return get_3d_range(point, foot);
}

// A hit is a pass within 5 units of the target point. It moves the end of the path to the closest
// point; a miss leaves the path as it was.
int check_weapon_hit_target(entity *en, entity *target, const vec3d *from, vec3d *to)
{
	vec3d target_position;
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &target_position);
	const float speed = std::max(get_weapon_data(en)->mob.velocity, 1.0f);
	// Targets more than half a second away are ruled out before the costlier sums: at speed 300,
	// those beyond about 150 units.
	if (get_approx_3d_range(&target_position, to) / speed > 0.5f)
		return 0;

	vec3d target_point, hit;
	get_entity_target_point(target, &target_point);
	float miss = -1.0f;
	if (get_local_entity_int_value(target, INT_TYPE_COLLISION_TEST_MOBILE))
	{
		vec3d motion;
		get_local_entity_vec3d(target, VEC3D_TYPE_MOTION_VECTOR, &motion);
		if (motion.x * motion.x + motion.y * motion.y + motion.z * motion.z <= 1.0f)
			miss = get_point_to_segment_distance(&target_point, from, to, &hit);
		else
		{
			vec3d a = target_point, b = target_point;
			// The target's path must cover the same stretch of time as the weapon's. If the target
			// has already been updated, its step lies behind its present point; if not, it lies
			// ahead.
			if (get_local_entity_int_value(target, INT_TYPE_UPDATED))
				a = {target_point.x - motion.x * delta_time, target_point.y - motion.y * delta_time, target_point.z - motion.z * delta_time};
			else
				b = {target_point.x + motion.x * delta_time, target_point.y + motion.y * delta_time, target_point.z + motion.z * delta_time};
			// The boxes round both paths must overlap on all three axes once padded by the 5 unit
			// hit distance, or no hit is possible.
			const float pad = 5.0f;
			if (std::min(from->x, to->x) - pad > std::max(a.x, b.x) || std::max(from->x, to->x) + pad < std::min(a.x, b.x) ||
				std::min(from->y, to->y) - pad > std::max(a.y, b.y) || std::max(from->y, to->y) + pad < std::min(a.y, b.y) ||
				std::min(from->z, to->z) - pad > std::max(a.z, b.z) || std::max(from->z, to->z) + pad < std::min(a.z, b.z))
				return 0;
			// the closest points of the two lines
			const vec3d u = {to->x - from->x, to->y - from->y, to->z - from->z};
			const vec3d v = {b.x - a.x, b.y - a.y, b.z - a.z};
			const vec3d w0 = {from->x - a.x, from->y - a.y, from->z - a.z};
			const float aa = u.x * u.x + u.y * u.y + u.z * u.z, bb = u.x * v.x + u.y * v.y + u.z * v.z, cc = v.x * v.x + v.y * v.y + v.z * v.z;
			const float dd = u.x * w0.x + u.y * w0.y + u.z * w0.z, ee = v.x * w0.x + v.y * w0.y + v.z * w0.z;
			const float den = aa * cc - bb * bb;
			float s = 0.0f, t = 0.0f;
			// A determinant near zero means parallel paths. s then stays 0, and t picks the spot
			// on the target's path nearest the start of the weapon's.
			if (den > 1.0e-9f)
			{
				s = (bb * ee - cc * dd) / den;
				t = (aa * ee - bb * dd) / den;
			}
			else if (cc > 0.0f)
				t = ee / cc;
			hit = {from->x + u.x * s, from->y + u.y * s, from->z + u.z * s};
			const vec3d q = {a.x + v.x * t, a.y + v.y * t, a.z + v.z * t};
			miss = get_3d_range(&hit, &q);
		}
	}
	else if (get_local_entity_int_value(target, INT_TYPE_COLLISION_TEST_FIXED))
		miss = get_point_to_segment_distance(&target_point, from, to, &hit);
	else
		return 0;
	if (miss < 0.0f || miss >= 5.0f)
		return 0;
	*to = hit;
	return 1;
}

entity *get_weapon_collision_entity(entity *en, const vec3d *from, vec3d *to)
{
	vec3d point, normal;
	entity *launcher = get_local_entity_parent(en, LIST_TYPE_LAUNCHED_WEAPON);
	entity *struck = get_line_of_sight_collision_entity(launcher, nullptr, from, to, &point, &normal);
	if (struck)
		*to = point;
	return struck;
}

int check_weapon_terrain_collision(const vec3d *from, vec3d *to)
{
	vec3d point, normal;
	if (!get_terrain_line_of_sight_collision(from, to, &point, &normal, 0, 0))
		return 0;
	*to = point;
	return 1;
}

float get_decoy_release_delay(int decoy_type)
{
	switch (decoy_type)
	{
		case WEAPON_DECOY_TYPE_NONE:
			return 0.0f;
		case WEAPON_DECOY_TYPE_CHAFF:
		case WEAPON_DECOY_TYPE_FLARE:
			return 0.4f + 0.2f * (float)get_random_value() / 32767.0f;
		case WEAPON_DECOY_TYPE_SMOKE:
			return 1.0f + 0.5f * (float)get_random_value() / 32767.0f;
		default:
			report_fatal_error("Invalid weapon decoy type = %d", decoy_type);
	}
}

// Either test passes for about one draw in ten. response_to_decoy_active draws anew for each
// message, so a longer-lived decoy gets more chances.
int check_decoy_effective(int decoy_type)
{
	switch (decoy_type)
	{
		case WEAPON_DECOY_TYPE_NONE:
			return 0;
		case WEAPON_DECOY_TYPE_CHAFF:
		case WEAPON_DECOY_TYPE_FLARE:
			return (float)get_random_value() / 32767.0f > 0.9f;
		case WEAPON_DECOY_TYPE_SMOKE:
			return (float)get_random_value() / 32767.0f < 0.1f;
		default:
			report_fatal_error("Invalid weapon decoy type = %d", decoy_type);
	}
}

// Calls to the weapons chasing the launcher, not to those already on the decoy;
// response_to_decoy_active decides whether each one switches. The timer is set again before the
// launcher is looked up, so a decoy with no launcher just goes on counting.
void update_decoy_pulse(entity *en)
{
	weapon *raw = get_weapon_data(en);
	raw->decoy_timer -= delta_time;
	if (raw->decoy_timer >= 0.0f)
		return;
	raw->decoy_timer = get_decoy_release_delay(weapon_database[raw->mob.sub_type].decoy_type);
	entity *launcher = get_local_entity_parent(en, LIST_TYPE_LAUNCHED_WEAPON);
	if (!launcher || !get_entity_type_list_root_served(launcher->type, LIST_TYPE_TARGET))
		return;
	for (entity *chaser = get_local_entity_first_child(launcher, LIST_TYPE_TARGET); chaser;)
	{
		// a pulse that works moves the chaser off this list
		entity *next = get_local_entity_child_succ(chaser, LIST_TYPE_TARGET);
		if (get_local_entity_type(chaser) == ENTITY_TYPE_WEAPON)
			notify_local_entity(DECOY_ACTIVE, chaser, en);
		chaser = next;
	}
}
