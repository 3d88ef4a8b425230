// The fixed wing's kinematic movement: taxiing, take-off, route flight and landing, the
// fall of a dying aircraft and the sliding wreck.

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"
#include "source/entity/special/waypoint/waypoint_database.h"

namespace {

// Moves a fixed wing by one frame while it lives, while it falls and while its wreck slides. A
// live aircraft steers towards its internal waypoint, the guide: on the server the current
// waypoint is asked first and may advance, hold or re-aim that guide, then a ground or an air step
// changes attitude, speed and position. The step leaves its motion vector behind, and the fall
// starts from that vector, adds gravity and hands over to the slide once the aircraft lies on
// land. Rates are per second and scaled by delta_time, and terrain heights come from the
// terrain_info stored with the aircraft, which has to be current beforehand.
constexpr float FW_PI = 3.14159265358979f;
constexpr float ground_acceleration_limit = 3.0f;
// 30 degrees a second, in radians. It caps the heading error that is fed back as a turn rate, so
// smaller errors turn more slowly.
constexpr float ground_turn_rate_limit = 0.5235987755983333f;
constexpr float air_acceleration_limit = 30.0f;
// Extra clearance for each group slot, so groups flying the same route are stacked in height.
constexpr float formation_height_step = 20.0f;
// Pitch limits in radians a second, wider for raising the nose than for lowering it.
constexpr float pitch_rate_down = -1.0f;
constexpr float pitch_rate_up = 3.0f;
// 70 degrees in radians, the bank aimed at when the aircraft turns at its full rate.
constexpr float bank_angle = 1.221730476396111f;
// Floor above the terrain while navigating or aiming; in other states the floor is the terrain
// itself, so that landing and take-off can pass below this height.
constexpr float minimum_height = 100.0f;
constexpr float gravity = 9.81f;
constexpr float crash_smoke_speed = 40.0f;
constexpr float water_sink_depth = 3.0f;
constexpr float wreck_sink_factor = 0.5f;
constexpr float fall_rate_limit = FW_PI / 4.0f;
constexpr float fall_roll_rate = FW_PI / 2.0f;
// Above this clearance the falling aircraft rolls and noses over; nearer the ground its pitch and
// roll are left alone.
constexpr float fall_roll_height = 12.0f;
// Compared with the vertical part of the ground normal, so a smaller value means a steeper slope.
constexpr float slide_slope_limit = 0.3f;
// Friction takes a share of the speed and would never bring it to zero, so anything slower than
// this is stopped outright.
constexpr float slide_rest_speed = 1.0f;
constexpr float wreck_pitch_rate = FW_PI;
constexpr float wreck_roll_rate = 2.3561944901925f;
// a wreck this close to its resting pose has settled
constexpr float settled_angle = 1.0e-5f;

float clampf(float value, float low, float high)
{
	return value < low ? low : value > high ? high : value;
}

float wrap_heading_error(float error)
{
	// One correction is enough because both angles come from atan2 or lie close to that range, so
	// their difference stays within about two pi. For example, a target of -3.0 and a heading of
	// 3.0 give -6.0, which becomes 0.283: a short turn across the seam instead of nearly a full
	// circle.
	if (error <= -FW_PI)
		error += 2.0f * FW_PI;
	if (error >= FW_PI)
		error -= 2.0f * FW_PI;
	return error;
}

entity *served_parent(entity *en, int list_type)
{
	// The link is tested before the parent is fetched, since not every entity type serves each
	// list. A null entity or an unserved link gives null.
	return en && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

void set_fixed_wing_dead(entity *en)
{
	// Motion is cleared before the state changes, so a dead wreck keeps no leftover speed.
	stop_fixed_wing_motion(en);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
}

void clear_damage_smoke(entity *en)
{
	for (int smoke : {ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE})
		clear_entity_smoke_list_generator_state(en, smoke);
}

// The server moves the aircraft on along its route as the waypoint answers; 0 when
// it stays where it is this update.
int follow_route(entity *en, entity *current, vec3d *target)
{
	// The answer can itself change the aircraft's state or waypoint, so the state is read after
	// the call and the current waypoint is fetched again below.
	const int result = notify_local_entity(WAYPOINT_REACHED, current, en, -1.0);
	const int state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	switch (result)
	{
		case 5:
			set_client_server_entity_int_value(en, INT_TYPE_TRANSMITTING_DATA, 1);
			return 1;
		case 6:
			// Set on the change alone, so an aircraft that goes on waiting does not send the same
			// state each update.
			if (state != OPERATIONAL_STATE_WAITING)
				set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_WAITING);
			return 0;
		case 7:
		{
			// A jet waiting at its start-up point begins to taxi as it is released to the next
			// waypoint.
			if (state == OPERATIONAL_STATE_WAITING && get_local_entity_int_value(current, INT_TYPE_ENTITY_SUB_TYPE) == WAYPOINT_START_UP)
				set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAXIING);
			entity *now = served_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
			// If the answer left the waypoint alone, the route advances to its successor. If the
			// answer already moved the aircraft to another waypoint, that one is taken, so no
			// waypoint is skipped. At the end of the route there is no successor and the aircraft
			// is held.
			entity *next = now == current ? get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT) : now;
			if (!next)
				return 0;
			// The old link has to go before the new one is made, as the aircraft sits in one
			// waypoint's child list at a time.
			if (now)
				delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, next, nullptr);
			set_entity_internal_waypoint(en, next);
			// The guide has just been moved, so the caller's target is refreshed and this update
			// already steers for the new waypoint.
			if (entity *internal = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT))
				get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, target);
			return 1;
		}
		case 8:
			return 0;
		default:
			return 1;
	}
}

void move_on_ground(entity *en, fixed_wing *raw, float desired, const vec3d &d, float h, vec3d *p)
{
	// Speed closes on the desired value in proportion to the gap. From 0 towards 10 with a frame
	// of 0.1 the gap is capped at 3, adding 0.3; from 20 down to 5 the full gap counts, removing
	// 1.5.
	const float dt = delta_time;
	float &speed = raw->ac.mob.velocity;
	// a slower desired speed brakes without limit
	speed += dt * std::min(desired - speed, ground_acceleration_limit);
	matrix3x3 &m = raw->ac.mob.attitude;
	// The third row of the attitude matrix is the aircraft's forward axis, so its x and z parts
	// give the heading.
	float heading = std::atan2(m[2][0], m[2][2]);
	const float error = wrap_heading_error(std::atan2(d.x, d.z) - heading);
	heading += dt * clampf(error, -ground_turn_rate_limit, ground_turn_rate_limit);
	// On the ground the pitch is the resting fuselage angle and the roll is zero, whatever they
	// were before.
	get_3d_transformation_matrix(m, heading, get_local_entity_float_value(en, FLOAT_TYPE_FUSELAGE_ANGLE), 0.0f);
	float sx = speed * m[2][0] * dt, sz = speed * m[2][2] * dt;
	// Each axis may cover at most the distance left on it, so a fast frame cannot carry the
	// aircraft past its guide.
	sx = clampf(sx, -std::fabs(d.x), std::fabs(d.x));
	sz = clampf(sz, -std::fabs(d.z), std::fabs(d.z));
	p->x += sx;
	p->z += sz;
	bound_position_to_map_volume(p);
	// The position is that of the centre of gravity, hence the distance to the ground is added to
	// the terrain height.
	p->y = h + get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
}

void move_in_air(entity *en, fixed_wing *raw, float desired, const vec3d &d, vec3d *p)
{
	// The offset must not be zero, because it is normalised here; the caller returns early in that
	// case.
	const float dt = delta_time;
	float &speed = raw->ac.mob.velocity;
	speed += dt * std::min(desired - speed, air_acceleration_limit);
	vec3d direction = d;
	normalise_any_3d_vector(&direction);
	float target_heading, target_pitch;
	get_heading_and_pitch_from_3d_unit_vector(&direction, &target_heading, &target_pitch);
	matrix3x3 &m = raw->ac.mob.attitude;
	float heading = std::atan2(m[2][0], m[2][2]);
	// Rounding can push the matrix element slightly beyond one, where asin would return NaN.
	float pitch = std::asin(clampf(m[2][1], -1.0f, 1.0f));
	float roll = std::atan2(-m[0][1], m[1][1]);

	const float a = get_aircraft_database_row(en)->turn_acceleration;
	// Turning at rate w and speed v needs a sideways acceleration of v times w, so the limit is a
	// / v and the tightest circle has radius v * v / a. With a = 50 and v = 200 that is 0.25
	// radians a second and a radius of 800. The test on speed avoids a division by zero.
	const float w_max = speed != 0.0f ? a / speed : a;
	float error = wrap_heading_error(target_heading - heading);
	const float r = speed * speed / a;
	// the target in the aircraft's own axes
	const float own_x = d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2];
	const float own_z = d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2];
	// A target behind the aircraft and inside this box is too close to be turned onto directly.
	// With a radius of 800 the box reaches about 2513 to each side and k is about 1257. A target
	// 1000 to the side gives no turn, one at 1885 gives half the error, and at the box's edge the
	// full error is back, so the steering does not jump there.
	const float box = FW_PI * r;
	if (own_z < 0.0f && std::fabs(own_z) < box && std::fabs(own_x) < box)
	{
		// a target just behind is first flown away from, then turned to
		const float k = box * 0.5f;
		error = std::fabs(own_x) >= k ? error * (std::fabs(own_x) - k) / k : 0.0f;
	}
	const float w = clampf(error, -w_max, w_max);
	// The step uses the forward axis from before this update's turn; the matrix is rebuilt at the
	// end.
	p->x += speed * dt * m[2][0];
	p->y += speed * dt * m[2][1];
	p->z += speed * dt * m[2][2];
	heading += w * dt;
	pitch += dt * clampf(target_pitch - pitch, pitch_rate_down, pitch_rate_up);
	// Bank follows the share of the full turn rate in use, so half the rate aims at 35 degrees,
	// and it eases back to level as the heading error closes.
	roll += dt * ((w / w_max) * bank_angle - roll);
	get_3d_transformation_matrix(m, heading, pitch, roll);
}

}  // namespace

float get_fixed_wing_ground_speed(entity *en, int waypoint_sub_type)
{
	switch (waypoint_sub_type)
	{
		case WAYPOINT_LIFT_OFF:
			return get_aircraft_database_row(en)->liftoff_velocity;
		case WAYPOINT_NAVIGATION:
			return get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_VELOCITY);
		default:
			break;
	}
	// The sub type goes on to the waypoint database, so a value outside its range is reported here
	// and answered with zero speed.
	if (waypoint_sub_type < 0 || waypoint_sub_type >= NUM_ENTITY_SUB_TYPE_WAYPOINTS)
	{
		report_fatal_error("FW_MOVE : Invalid waypoint sub type encountered (%d)", waypoint_sub_type);
		return 0.0f;
	}
	// Lowering the undercarriage, touching down and every other grounded guide (start-up,
	// taxi, landed: a landing route ends in those) take the waypoint database's speed.
	(void)en;
	return get_waypoint_database_velocity(waypoint_sub_type, ENTITY_TYPE_FIXED_WING);
}

void stop_fixed_wing_motion(entity *en)
{
	// The vector and the scalar speed are stored separately and have to be cleared together.
	const vec3d zero = {0.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &zero);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 0.0f);
}

void fixed_wing_movement(entity *en)
{
	if (!get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING))
		return;
	fixed_wing *raw = get_fixed_wing_data(en);
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	// A server aircraft needs a current waypoint to ask; without one it keeps its place. A client
	// does not ask the waypoint and can go on with the guide alone.
	entity *current = served_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
	if (server && !current)
	{
		const vec3d here = raw->ac.mob.position;
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &here);
		return;
	}
	entity *internal = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
	if (!internal)
		return;

	const int airborne = get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT);
	float desired;
	// In the air the guide carries the speed, on the ground it depends on the kind of waypoint. It
	// is settled before the route is followed, so when the waypoint advances this update still
	// uses the earlier speed with the new target.
	if (airborne)
		desired = get_local_entity_float_value(internal, FLOAT_TYPE_VELOCITY);
	else
	{
		// the guide is set from the current waypoint and carries its sub type
		const int sub_type = get_local_entity_int_value(current ? current : internal, INT_TYPE_ENTITY_SUB_TYPE);
		desired = get_fixed_wing_ground_speed(en, sub_type);
	}

	vec3d target;
	get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &target);
	const float h = raw->ac.terrain_info.height;

	if (server && !follow_route(en, current, &target))
	{
		// A jet cannot hover: held at its waypoint in the air (at the end of its route, at
		// a target point where it aims) it flies on round its guide instead of hanging there.
		// The answer may have moved the guide, ended the task or grounded the aircraft.
		if (!airborne || get_local_entity_type(en) != ENTITY_TYPE_FIXED_WING || !get_local_entity_int_value(en, INT_TYPE_ALIVE) ||
			!get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT))
			return;
		internal = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
		if (!internal)
			return;
		desired = get_local_entity_float_value(internal, FLOAT_TYPE_VELOCITY);
		get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &target);
	}

	if (get_local_entity_int_value(internal, INT_TYPE_TERRAIN_CHECK))
	{
		entity *group = served_parent(en, LIST_TYPE_MEMBER);
		// Slots run from 0 to 15 and repeat for every sixteenth group index. A group with index 18
		// gets slot 2 and flies 40 higher than slot 0.
		const float slot = group ? (float)(get_local_entity_index(group) % 16) : 0.0f;
		const float clearance = std::fmax(get_local_entity_float_value(internal, FLOAT_TYPE_ALTITUDE), get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_ALTITUDE)) +
								formation_height_step * slot;
		float distance;
		// The target is passed by address to be raised for the terrain; the distance the call also
		// returns is not used here.
		get_mobile_terrain_following_height(en, &target, &distance, clearance);
	}

	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	const vec3d old = raw->ac.mob.position;
	// Height is measured from the point the aircraft would stand on, not from its centre of
	// gravity. At y = 502 with a ground distance of 2, a target at 500 counts as level.
	const vec3d d = {target.x - old.x, target.y - (old.y - cg), target.z - old.z};
	// Without an offset there is no direction to steer by.
	if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
		return;

	vec3d p = old;
	if (airborne)
		move_in_air(en, raw, desired, d, &p);
	else
		move_on_ground(en, raw, desired, d, h, &p);

	// Motion is the distance covered divided by the frame time, or zero in a frame without time.
	// It is taken before the height floor below, so being lifted by that floor does not appear as
	// a climb.
	const float rate = delta_time > 0.0f ? 1.0f / delta_time : 0.0f;
	raw->ac.mob.motion_vector = {(p.x - old.x) * rate, (p.y - old.y) * rate, (p.z - old.z) * rate};
	bound_position_to_map_volume(&p);
	// Read again because following the route may have changed it.
	const int state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	if (state == OPERATIONAL_STATE_AIMING || state == OPERATIONAL_STATE_NAVIGATING)
		p.y = std::fmax(p.y, h + minimum_height);
	else
		p.y = std::fmax(p.y, h);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
}

void fixed_wing_death_movement(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	const float dt = delta_time;
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	vec3d &motion = raw->ac.mob.motion_vector;
	const float s = get_3d_vector_magnitude(&motion);
	// The ground test below needs a height, so the terrain is looked up here if none has been
	// stored yet.
	if (!raw->ac.terrain_info.sector)
		get_terrain_elevation(raw->ac.mob.position.x, raw->ac.mob.position.z, &raw->ac.terrain_info);

	const float h0 = raw->ac.terrain_info.height;
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	// Down on land, the rest of the movement belongs to the slide. Water and forest never take
	// this way, since a wreck sinks into them instead of resting on top.
	if (get_terrain_type_class(raw->ac.terrain_info.terrain_type) == TERRAIN_CLASS_LAND && raw->ac.mob.position.y <= h0 + cg)
	{
		if (s < crash_smoke_speed)
			clear_damage_smoke(en);
		if (server)
			kill_fixed_wing_engine_sounds(en);
		fixed_wing_wreck_movement(en);
		return;
	}

	const vec3d old = raw->ac.mob.position;
	// The position moves with the motion from before this frame's gravity. The terrain is then
	// looked up at the new place, while h0 keeps the height under the old one for the impact test.
	vec3d p = {old.x + motion.x * dt, old.y + motion.y * dt, old.z + motion.z * dt};
	bound_position_to_map_volume(&p);
	get_terrain_elevation(p.x, p.z, &raw->ac.terrain_info);
	motion.y -= gravity * dt;
	raw->ac.mob.velocity = get_3d_vector_magnitude(&motion);

	const float h1 = raw->ac.terrain_info.height;
	const int terrain_type = raw->ac.terrain_info.terrain_type;
	const int terrain_class = get_terrain_type_class(terrain_type);
	// the distance below is the wreck's once the kill has changed the shape
	float g = p.y - (cg + h1);
	if (g <= 0.0f)
	{
		if (server)
		{
			// The aircraft can arrive here with its alive flag still set, as the server lets a
			// destroyed aircraft fall before it is killed.
			if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
				kill_client_server_entity(en);
			// An aircraft whose centre was already at or below the surface is sinking, so it does
			// not explode again. The position is put on the surface before the explosion is
			// created; the final position is set at the end.
			if (old.y > h0)
			{
				const vec3d ground = {p.x, h1, p.z};
				set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &ground);
				create_crash_explosion(en, terrain_type);
				kill_fixed_wing_engine_sounds(en);
			}
		}
		// Read again because the wreck's shape can have a different ground distance from the live
		// one.
		const float wreck_cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
		g = p.y - (wreck_cg + h1);
		if (terrain_class == TERRAIN_CLASS_WATER)
		{
			clear_damage_smoke(en);
			clear_entity_smoke_list_generator_state(en, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE);
			clear_entity_smoke_list_generator_state(en, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_TRAIL);
			// Held at its old x and z, the wreck goes straight down.
			p.x = old.x;
			p.z = old.z;
			if (terrain_type == TERRAIN_TYPE_SEA)
			{
				// At sea it keeps sinking until it is deeper than half its own diagonal, then it
				// is dead.
				if (g < -wreck_sink_factor * get_aircraft_shape_diagonal(en))
					set_fixed_wing_dead(en);
			}
			else if (g < -water_sink_depth)
			{
				// In other water the wreck stops at a fixed depth. With the surface at 10 and a
				// ground distance of 2, it rests at y = 9.
				p.y = wreck_cg + h1 - water_sink_depth;
				set_fixed_wing_dead(en);
			}
		}
		else if (terrain_class == TERRAIN_CLASS_FOREST)
		{
			// Trees do not hold the wreck up: it keeps moving forward as it sinks, and is dead
			// once half its diagonal is below.
			if (g < -wreck_sink_factor * get_aircraft_shape_diagonal(en))
				set_fixed_wing_dead(en);
		}
		else
		{
			// Resting exactly on the ground distance makes the next update's land test succeed,
			// which starts the slide.
			p.y = wreck_cg + h1;
			if (server)
				play_fixed_wing_crash_sound(en);
		}
	}

	// Without horizontal motion there is no heading to turn to, so the attitude is left as it is.
	if (motion.x != 0.0f || motion.z != 0.0f)
	{
		matrix3x3 &m = raw->ac.mob.attitude;
		float heading = std::atan2(m[2][0], m[2][2]);
		float pitch = std::asin(clampf(m[2][1], -1.0f, 1.0f));
		float roll = std::atan2(-m[0][1], m[1][1]);
		const float motion_heading = std::atan2(motion.x, motion.z);
		heading += clampf(motion_heading - heading, -fall_rate_limit, fall_rate_limit) * dt;
		if (g > fall_roll_height)
		{
			roll += fall_roll_rate * dt;
			// The nose drops towards the line of the fall, which gets steeper as gravity builds up
			// the downward motion.
			const float motion_pitch = std::atan2(motion.y, std::sqrt(motion.x * motion.x + motion.z * motion.z));
			pitch += clampf(motion_pitch - pitch, -fall_rate_limit, fall_rate_limit) * dt;
		}
		get_3d_transformation_matrix(m, heading, pitch, roll);
	}
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
}

void fixed_wing_wreck_movement(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	const float dt = delta_time;
	vec3d &motion = raw->ac.mob.motion_vector;
	// The new position is worked out first, from the motion as the last update left it; friction
	// and slope below act on the next step.
	vec3d p = get_aircraft_wreck_position(en, &raw->ac, dt);

	matrix3x3 &m = raw->ac.mob.attitude;
	const float heading = std::atan2(m[2][0], m[2][2]);
	float pitch = std::asin(clampf(m[2][1], -1.0f, 1.0f));
	float roll = std::atan2(-m[0][1], m[1][1]);
	matrix3x3 ground;
	const vec3d normal = raw->ac.terrain_info.normal;
	// The ground's slope is expressed along the wreck's own heading, so its pitch and roll can be
	// compared directly with the wreck's.
	get_matrix3x3_from_normal_and_heading(ground, &normal, heading);

	// friction in proportion to the speed
	const float s = std::sqrt(motion.x * motion.x + motion.z * motion.z);
	// The direction is kept and the length shrinks: a speed of 30 in a frame of 0.02 becomes 29.4.
	// Vertical motion is dropped, and the test on s guards the division.
	const float hs = s - s * dt;
	if (s > 0.0f)
		motion = {motion.x / s * hs, 0.0f, motion.z / s * hs};
	else
		motion = {0.0f, 0.0f, 0.0f};
	if (normal.y < slide_slope_limit)
	{
		motion.x += gravity * normal.x * dt;
		motion.z += gravity * normal.z * dt;
	}
	float speed = get_3d_vector_magnitude(&motion);
	if (speed < slide_rest_speed)
	{
		stop_fixed_wing_motion(en);
		speed = 0.0f;
	}
	else
		raw->ac.mob.velocity = speed;

	const aircraft_data *row = get_aircraft_database_row(en);
	// The resting pose is the slope plus the offsets of this aircraft's type, since a destroyed
	// shape need not lie level.
	const float ground_pitch = std::asin(clampf(ground[2][1], -1.0f, 1.0f)) + row->destroyed_pitch_offset;
	const float ground_roll = std::atan2(-ground[0][1], ground[1][1]) + row->destroyed_bank_offset;
	// The wreck tips over at a limited rate: in a frame of 0.02 the pitch changes by at most 0.063
	// radians.
	float pitch_step = clampf(ground_pitch - pitch, -wreck_pitch_rate * dt, wreck_pitch_rate * dt);
	float roll_step = clampf(ground_roll - roll, -wreck_roll_rate * dt, wreck_roll_rate * dt);
	// Tiny leftovers from rounding are made exactly zero, because the rest test at the end
	// compares with zero.
	if (std::fabs(pitch_step) < settled_angle)
		pitch_step = 0.0f;
	if (std::fabs(roll_step) < settled_angle)
		roll_step = 0.0f;
	pitch += pitch_step;
	roll += roll_step;
	get_3d_transformation_matrix(m, heading, pitch, roll);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);

	// The wreck is dead when it neither slides nor tips any more and has been killed. On the
	// server that state starts the countdown to its removal.
	if (speed == 0.0f && pitch_step == 0.0f && roll_step == 0.0f && !get_local_entity_int_value(en, INT_TYPE_ALIVE))
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
}

void draw_debug_circle(const vec3d *centre, float radius)
{
	const colour line_colour = {255, 255, 0, 255};
	for (int step = 0; step < 36; step++)
	{
		// Each step covers 10 degrees, so the thirty-sixth ends where the first began. Both ends
		// have the same height, which keeps the circle level.
		const float a0 = (float)step * FW_PI / 18.0f, a1 = (float)(step + 1) * FW_PI / 18.0f;
		const vec3d start = {centre->x + radius * std::sin(a0), centre->y + radius, centre->z + radius * std::cos(a0)};
		const vec3d end = {centre->x + radius * std::sin(a1), centre->y + radius, centre->z + radius * std::cos(a1)};
		create_debug_3d_line(&start, &end, line_colour, 0.0f);
	}
}

void draw_fixed_wing_turning_circles(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	create_debug_3d_object_along_vector(&raw->ac.mob.position, &raw->ac.mob.motion_vector, OBJECT_3D_DEBUG_ARROW_VELOCITY, 0.0f, 1.0f);
	const float a = get_aircraft_database_row(en)->turn_acceleration;
	const float v = raw->ac.mob.velocity;
	// The same radius as the air steering uses; a type without turn acceleration gets a circle of
	// zero size.
	const float r = a > 0.0f ? v * v / a : 0.0f;
	const float height = std::fmax(raw->ac.mob.position.y - raw->ac.terrain_info.height, 0.0f);
	const matrix3x3 &m = raw->ac.mob.attitude;
	const float heading = std::atan2(m[2][0], m[2][2]);
	// the aircraft's right across its heading
	const float rx = std::cos(heading), rz = -std::sin(heading);
	for (float side : {-1.0f, 1.0f})
	{
		// The centre lies its radius plus the height above ground to the side, so the circle's
		// nearest edge is as far from the aircraft as the ground is below it.
		const vec3d centre = {raw->ac.mob.position.x + side * rx * (height + r), raw->ac.mob.position.y, raw->ac.mob.position.z + side * rz * (height + r)};
		draw_debug_circle(&centre, r);
	}
}
