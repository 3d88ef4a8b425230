// The helicopter's AI flight (a point mass steered at its guide point), its crash and
// the wreck sliding to rest.

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"
#include "source/entity/mobile/aircraft/helicop/hc_dynamics.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_main.h"

namespace {

// Moves a helicopter by one time step while it flies under AI control, falls, or slides as a
// wreck. In flight, the offset to the internal waypoint becomes a wanted acceleration, which sets
// rotor speed, thrust and a target attitude; the position then follows from thrust, gravity and
// drag. On the server the current waypoint is told the squared distance first, and its answer can
// change the state, route or heading. The fall hands over to the wreck movement on land. All of
// them share the attitude, motion vector, rotor speed and terrain record in the helicopter's data.
constexpr float pitch_scale = 3.5f;
constexpr float creeping_speed = 0.25f;
// The arrival time stays between these bounds so that the gain 2/t² neither explodes near the
// guide point nor vanishes far away: 0.08 at 5 s, about 0.00006 at 180 s.
constexpr float min_arrival_time = 5.0f;
constexpr float max_arrival_time = 180.0f;
constexpr float near_distance = 200.0f;
constexpr float speed_gain = 0.2f;
constexpr float drag_compensation = 0.1f;
constexpr float gravity = 9.81f;
constexpr float low_flight_floor = 10.0f;
constexpr float least_lift = 5.0f;
constexpr float takeoff_rotor_speed = 50.0f;
constexpr float flight_floor = 25.0f;
constexpr float waypoint_change_clearance = 30.0f;
// Radians per second, about 72 degrees, so a falling helicopter turns once in roughly five
// seconds.
constexpr float crash_spin = 1.25664f;
constexpr float crash_levelling = 0.25f;
constexpr float rotor_stop = 2.0f;
constexpr float water_sink = 3.0f;
// Radians between the ground's normal and the vertical, about 50 degrees; a wreck is pushed
// downhill only on steeper ground.
constexpr float wreck_slope = 0.872665f;
constexpr float wreck_rest_speed = 1.0f;

entity *get_internal_waypoint(entity *en)
{
	return get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
}

// The helicopter sits in the current waypoint's child list, so this one is its parent, while the
// internal waypoint is its own child.
entity *get_current_waypoint(entity *en)
{
	return get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
}

float clampf(float v, float lo, float hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

// |value| cut to the limit, keeping its sign (0 counts as positive).
float limit_keeping_sign(float value, float limit)
{
	return value < 0.0f ? -std::fmin(-value, limit) : std::fmin(value, limit);
}

void set_position_to_itself(entity *en)
{
	vec3d p = get_helicopter_data(en)->ac.mob.position;
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
}

float get_sector_tallest_structure(entity *en)
{
	const vec3d &p = get_helicopter_data(en)->ac.mob.position;
	entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(p.x), get_mobile_sector_coordinate(p.z));
	return sector ? get_local_entity_float_value(sector, FLOAT_TYPE_TALLEST_STRUCTURE_HEIGHT) : 0.0f;
}

// The guide point's offset from the helicopter and the distance to it (step 5).
void get_guide(entity *en, entity *wp, float e, vec3d *d, float *s, float *D)
{
	helicopter *raw = get_helicopter_data(en);
	const vec3d &pos = raw->ac.mob.position;
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	vec3d target;
	get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &target);
	if (get_local_entity_int_value(wp, INT_TYPE_TERRAIN_CHECK))
	{
		// The clearance is the largest of three heights. With a structure top at 140, ground at
		// 100, cruise altitude 30 and waypoint altitude 50, the structure asks for 40 and c
		// becomes 50.
		const float c = std::fmax(std::fmax(get_sector_tallest_structure(en) - e, get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_ALTITUDE)),
			get_local_entity_float_value(wp, FLOAT_TYPE_ALTITUDE));
		// The call is given both the target and D to write, so the offset is taken after it and s
		// is squared back from D.
		get_mobile_terrain_following_height(en, &target, D, c);
		*d = {target.x - pos.x, target.y - (pos.y - cg), target.z - pos.z};
		*s = *D * *D;
	}
	else
	{
		*d = {target.x - pos.x, target.y - (pos.y - cg), target.z - pos.z};
		*s = d->x * d->x + d->z * d->z;
		// Height counts towards the distance only when the criteria carry this bit; without it a
		// guide point straight below is at distance 0.
		if (get_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA) & 32)
			*s += d->y * d->y;
		*D = std::sqrt(*s);
	}
}

// Result 7: the next waypoint of the route; 0 when nothing more happens this update.
int take_next_waypoint(entity *en, float e, vec3d *d, float *D)
{
	entity *current = get_current_waypoint(en);
	if (!current)
		return 0;
	// With a nonzero player value the route is not advanced; only the timer and the offset to the
	// guide point are refreshed.
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER) == 0)
	{
		entity *next = get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT);
		// At the end of the route the 0 makes helicopter_movement return without moving the
		// helicopter.
		if (!next)
			return 0;
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, next, nullptr);
		// The internal waypoint is set from the new route waypoint before the update message goes
		// out, and it must be fetched again below because the old pointer may no longer hold.
		set_entity_internal_waypoint(en, next);
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
		current = next;
	}
	helicopter *raw = get_helicopter_data(en);
	raw->timer = (int)get_system_milliseconds();
	entity *wp = get_internal_waypoint(en);
	vec3d target;
	get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &target);
	const vec3d &pos = raw->ac.mob.position;
	*d = {target.x - pos.x, target.y - pos.y, target.z - pos.z};
	if (get_local_entity_int_value(wp, INT_TYPE_TERRAIN_CHECK))
	{
		const float c = std::fmax(std::fmax(get_sector_tallest_structure(en) - e, waypoint_change_clearance), get_local_entity_float_value(current, FLOAT_TYPE_ALTITUDE));
		get_mobile_terrain_following_height(en, &target, D, c);
	}
	else
		*D = get_3d_vector_magnitude(d);
	return 1;
}

}  // namespace

// Clears the motion vector and the separate velocity value together, so that the two agree once a
// wreck has come to rest.
void stop_helicopter_motion(entity *en)
{
	const vec3d zero = {0.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &zero);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 0.0f);
}

// Flies one update under AI control. Several early returns leave the position as it was: no
// waypoint, a landed or unknown state, the end of the route, or a rotor still too slow for
// takeoff.
void helicopter_movement(entity *en)
{
	if (!get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING))
		return;
	helicopter *raw = get_helicopter_data(en);
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	if (server && !get_current_waypoint(en))
	{
		if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED)
			set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
		set_position_to_itself(en);
		return;
	}
	entity *wp = get_internal_waypoint(en);
	if (!wp)
		return;
	float v = get_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY);
	const int state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	if (state == OPERATIONAL_STATE_UNKNOWN || state == OPERATIONAL_STATE_LANDED)
	{
		set_position_to_itself(en);
		return;
	}
	// A nearly zero speed instead of 0 keeps u above 0, so the arrival time below is still a real
	// division, cut to its upper bound when D is large.
	if (state == OPERATIONAL_STATE_STOPPED || state == OPERATIONAL_STATE_WAITING)
		v = creeping_speed;

	const float dt = delta_time;
	float H, P, R;
	get_attitude_matrix_angles(raw->ac.mob.attitude, &H, &P, &R);
	// The stored pitch is 1/3.5 of the pitch used for the flight sums, so it is scaled up here and
	// down again when the attitude is written: a stored 0.1 is worked on as 0.35.
	P *= pitch_scale;
	const float e = raw->ac.terrain_info.height;

	vec3d d;
	float s, D;
	get_guide(en, wp, e, &d, &s, &D);

	int hold_heading = 0;
	if (server)
	{
		entity *current = get_current_waypoint(en);
		// The waypoint gets the squared distance, not the distance, as s comes from get_guide.
		const int result = current ? notify_local_entity(WAYPOINT_REACHED, current, en, (double)s) : WAYPOINT_RESULT_NONE;
		switch (result)
		{
			case WAYPOINT_RESULT_HOLD_HEADING:
				hold_heading = 1;
				break;
			case WAYPOINT_RESULT_DESCEND:
				d.y -= 1.0f;
				break;
			case WAYPOINT_RESULT_CLIMB:
				d.y += 1.0f;
				break;
			case WAYPOINT_RESULT_TRANSMIT_DATA:
				set_client_server_entity_int_value(en, INT_TYPE_TRANSMITTING_DATA, 1);
				break;
			case WAYPOINT_RESULT_WAIT:
				if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_WAITING)
					set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_WAITING);
				break;
			case WAYPOINT_RESULT_REACHED:
				if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_WAITING)
					set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
				// The new guide point replaces d and D, so the rest of this update already steers
				// for the next waypoint.
				if (!take_next_waypoint(en, e, &d, &D))
					return;
				wp = get_internal_waypoint(en);
				break;
			case WAYPOINT_RESULT_STOP:
				return;
			default:
				break;
		}
		// the waypoint's answer may have ended the flight or the helicopter
		if (!wp || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
			return;
	}

	const float u = std::fmin(v, get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_VELOCITY));
	// The time to reach the guide point at speed u: 1000 away at 50 gives 20 s, while 100 away at
	// 50 would give 2 s and is raised to 5 s.
	const float t = u > 0.0f ? clampf(D / u, min_arrival_time, max_arrival_time) : max_arrival_time;
	const float k = 1.0f / (t * t);

	vec3d l;
	multiply_transpose_matrix3x3_vec3d(&l, raw->ac.mob.attitude, &raw->ac.mob.motion_vector);
	const float b = std::atan2(d.x, d.z) - H;
	const float f = D * std::cos(b);
	const float q = D * std::sin(b);

	// Far out, the speed error is closed and the forward drag applied later is made up for. Near
	// the point, distance = v·t + a·t²/2 is solved for a: 100 ahead at speed 5 with t = 10 and
	// level pitch gives 2·(100 − 50)/100 = 1.
	float az = D > near_distance ? speed_gain * (v - l.z) + drag_compensation * l.z : 2.0f * k * (f - std::cos(P) * l.z * t);
	float ay = 2.0f * k * (d.y - raw->ac.mob.motion_vector.y * t) + gravity + drag_compensation * l.y * dt;
	const float height = raw->ac.mob.position.y - e;
	// Below 10 above the ground on a long leg, any sinking is stopped at once and the missing
	// height is added as upward acceleration: at height 4, ay gains 6.
	if (D > near_distance && height < low_flight_floor)
	{
		if (raw->ac.mob.motion_vector.y < 0.0f)
			raw->ac.mob.motion_vector.y = 0.0f;
		ay += low_flight_floor - height;
	}
	// Keeps some lift even when a fast descent is wanted, so ay stays positive for the angle sums
	// below.
	ay = std::fmax(ay, least_lift);
	float ax = -2.0f * k * (q - std::cos(R) * l.x * t);

	const float L = get_aircraft_database_row(en)->acceleration_limit;
	float A = std::sqrt(ax * ax + ay * ay + az * az);
	// The limit is shared out by priority: lift first, then forward, then sideways. With L = 20
	// and ay = 16, 12 is left; if az takes all 12, ax becomes 0.
	if (A > L)
	{
		A = L;
		ay = limit_keeping_sign(ay, L);
		const float r = std::sqrt(std::fmax(L * L - ay * ay, 0.0f));
		if (r <= 0.0f)
			az = ax = 0.0f;
		else
		{
			az = limit_keeping_sign(az, r);
			const float r2 = std::sqrt(std::fmax(r * r - az * az, 0.0f));
			ax = r2 <= 0.0f ? 0.0f : limit_keeping_sign(ax, r2);
		}
	}

	const float target_rpm = L > 0.0f ? A / L * 100.0f : 0.0f;
	// The rotor responds more slowly at low speed: F is 0.25 at 30 and reaches 1 at 60. The lower
	// bound of 0.01 lets a stopped rotor start at all.
	const float F = clampf(raw->main_rotor_rpm * raw->main_rotor_rpm / 3600.0f, 0.01f, 1.0f);
	raw->main_rotor_rpm = clampf(raw->main_rotor_rpm + (target_rpm - raw->main_rotor_rpm) * F * dt, 0.0f, 100.0f);
	raw->tail_rotor_rpm = raw->main_rotor_rpm;
	if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_TAKEOFF && raw->main_rotor_rpm < takeoff_rotor_speed)
		return;

	const float shaft = get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_SHAFT_ANGLE);
	// The shaft angle is added because the thrust below leans forward by that angle; the two
	// cancel, so the thrust points along the wanted acceleration.
	const float Pt = (az != 0.0f || ay != 0.0f ? -std::atan2(az, std::fabs(ay)) : 0.0f) + shaft;
	const float Rt = ax != 0.0f || ay != 0.0f ? -std::atan2(ax, ay) : 0.0f;

	// In degrees this is 1 + 0.06 times the rotor speed, so 1 at rest and 7 at 100, then turned
	// into radians.
	raw->main_rotor_blade_coning_angle = ((5.0f - (-1.0f)) * 0.01f * raw->main_rotor_rpm - (-1.0f)) * HC_PI / 180.0f;
	raw->main_rotor_pitch = 0.0f;
	raw->main_rotor_roll = 0.0f;

	float Ht;
	const float dl = get_3d_vector_magnitude(&d);
	if (hold_heading)
		Ht = get_local_entity_float_value(wp, FLOAT_TYPE_HEADING);
	else if (dl > 0.1f)
		Ht = std::atan2(d.x / dl, d.z / dl);
	else
		Ht = get_local_entity_float_value(wp, FLOAT_TYPE_HEADING);
	// Takes the short way round: from −3.0 to 3.0 the raw error of 6.0 becomes about −0.28.
	float error = Ht - H;
	if (error < -HC_PI)
		error += 2.0f * HC_PI;
	else if (error > HC_PI)
		error -= 2.0f * HC_PI;
	const float max_turn = get_local_entity_float_value(en, FLOAT_TYPE_MAX_TURN_RATE);
	error = clampf(error, -max_turn, max_turn);

	const float H2 = H + error * dt;
	const float P2 = P + (Pt - P) * dt;
	const float R2 = R + (Rt - R) * dt;
	matrix3x3 attitude;
	// The thrust is turned by the full working pitch, not by the reduced pitch that is stored for
	// the model.
	get_3d_transformation_matrix(attitude, H2, P2, R2);

	const vec3d body_thrust = {0.0f, A * std::cos(shaft), A * std::sin(shaft)};
	vec3d w;
	multiply_matrix3x3_vec3d(&w, attitude, &body_thrust);
	w.y -= gravity;

	vec3d m = {raw->ac.mob.motion_vector.x + w.x * dt, raw->ac.mob.motion_vector.y + w.y * dt, raw->ac.mob.motion_vector.z + w.z * dt};
	vec3d mb;
	multiply_transpose_matrix3x3_vec3d(&mb, attitude, &m);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, mb.z);
	// Drag works along the body's axes, twice as strong sideways, so it is applied between the
	// turn into body axes and the turn back.
	mb.x -= 0.2f * mb.x * dt;
	mb.y -= 0.1f * mb.y * dt;
	mb.z -= 0.1f * mb.z * dt;
	vec3d m2;
	multiply_matrix3x3_vec3d(&m2, attitude, &mb);

	vec3d p = {raw->ac.mob.position.x + m2.x * dt + 0.5f * w.x * dt * dt, raw->ac.mob.position.y + m2.y * dt + 0.5f * w.y * dt * dt,
		raw->ac.mob.position.z + m2.z * dt + 0.5f * w.z * dt * dt};
	bound_position_to_map_volume(&p);

	get_3d_transformation_matrix(raw->ac.mob.attitude, H2, P2 * 2.0f / 7.0f, R2);

	// The state is read again because the waypoint's answer above may have changed it. Aiming and
	// navigating are held 25 above the ground, while other states may come down to it.
	const int now_state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	if (now_state == OPERATIONAL_STATE_AIMING || now_state == OPERATIONAL_STATE_NAVIGATING)
		p.y = std::fmax(p.y, e + flight_floor);
	else
		p.y = std::fmax(p.y, e);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	raw->ac.mob.motion_vector = m2;
}

// One update of the crash. A helicopter already down on land goes to the wreck movement; otherwise
// it falls freely and the terrain at its new place decides what the impact does.
void helicopter_death_movement(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	const float dt = delta_time;
	const int server = get_comms_model() == COMMS_MODEL_SERVER;

	const float F = clampf(raw->main_rotor_rpm * raw->main_rotor_rpm / 3600.0f, 0.3f, 1.0f);
	raw->main_rotor_rpm -= F * raw->main_rotor_rpm * dt;
	// The decay alone would only approach 0, and the test for the dead state below needs exactly
	// 0.
	if (raw->main_rotor_rpm < rotor_stop)
		raw->main_rotor_rpm = 0.0f;
	raw->tail_rotor_rpm = raw->main_rotor_rpm;

	const float e0 = raw->ac.terrain_info.height;
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	if (get_terrain_type_class(raw->ac.terrain_info.terrain_type) == TERRAIN_CLASS_LAND && raw->ac.mob.position.y - (e0 + cg) <= 0.0f)
	{
		if (server)
			kill_helicopter_rotor_sounds(en);
		// The dead state waits for three things: the wreck at rest, the rotor stopped and the
		// alive flag gone.
		if (helicopter_wreck_movement(en) && raw->main_rotor_rpm == 0.0f && !(raw->ac.mob.flags & MOBILE_FLAG_ALIVE))
			set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
		return;
	}

	const vec3d old = raw->ac.mob.position;
	vec3d p = {old.x + raw->ac.mob.motion_vector.x * dt, old.y + raw->ac.mob.motion_vector.y * dt, old.z + raw->ac.mob.motion_vector.z * dt};
	bound_position_to_map_volume(&p);
	get_terrain_elevation(p.x, p.z, &raw->ac.terrain_info);
	raw->ac.mob.motion_vector.y -= gravity * dt;
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, get_3d_vector_magnitude(&raw->ac.mob.motion_vector));
	const float e1 = raw->ac.terrain_info.height;
	const int terrain_type = raw->ac.terrain_info.terrain_type;
	const int C = get_terrain_type_class(terrain_type);
	// Height above the resting height at the new place; negative once the helicopter is below it,
	// as when it sinks.
	const float g = p.y - (e1 + cg);

	if (g <= 0.0f)
	{
		if (server)
		{
			if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
				kill_client_server_entity(en);
			// A helicopter already at or below the surface height, for instance while sinking,
			// makes no new explosion. The position set here is overwritten with p at the end.
			if (old.y > e0)
			{
				const vec3d ground = {p.x, e1, p.z};
				set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &ground);
				create_crash_explosion(en, terrain_type);
				kill_helicopter_rotor_sounds(en);
			}
		}
		int rest = 0;
		if (C == TERRAIN_CLASS_WATER)
		{
			clear_entity_smoke_list_generator_state(en, 3);
			clear_entity_smoke_list_generator_state(en, 2);
			// In water it sinks straight down. In the sea it rests once deeper than half its
			// shape's diagonal, in other water at 3 below the resting height.
			p.x = old.x;
			p.z = old.z;
			if (terrain_type == TERRAIN_TYPE_SEA)
				rest = g < -0.5f * get_aircraft_shape_diagonal(en);
			else if (g < -water_sink)
			{
				p.y = e1 + cg - water_sink;
				rest = 1;
			}
		}
		else if (C == TERRAIN_CLASS_FOREST)
			rest = g < -0.5f * get_aircraft_shape_diagonal(en);
		else
		{
			// Set exactly at the resting height, so the next update finds it on the ground and
			// lets it slide.
			p.y = e1 + cg;
			if (server)
				play_helicopter_sound(en, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, 0, HELICOPTER_SAMPLE_CRASH, 1.0f, 1, 0);
		}
		if (rest)
		{
			raw->main_rotor_rpm = 0.0f;
			raw->tail_rotor_rpm = 0.0f;
			stop_helicopter_motion(en);
			set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
		}
	}

	float H, P, R;
	get_attitude_matrix_angles(raw->ac.mob.attitude, &H, &P, &R);
	H += crash_spin * dt;
	P -= crash_levelling * P * dt;
	R -= crash_levelling * R * dt;
	get_3d_transformation_matrix(raw->ac.mob.attitude, H, P, R);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
}

// Lays the wreck on the slope, slides it and returns 1 once it is at rest, with the motion
// cleared.
int helicopter_wreck_movement(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	const float dt = delta_time;
	const aircraft_data *row = get_aircraft_database_row(en);
	float H, P, R;
	get_attitude_matrix_angles(raw->ac.mob.attitude, &H, &P, &R);
	matrix3x3 G;
	get_matrix3x3_from_normal_and_heading(G, &raw->ac.terrain_info.normal, H);
	const float pitch_goal = std::asin(clampf(G[2][1], -1.0f, 1.0f)) + row->destroyed_pitch_offset;
	const float roll_goal = std::atan2(-G[0][1], G[1][1]) + row->destroyed_bank_offset;
	// The wreck turns towards the slope at a limited rate, half a turn per second in pitch and an
	// eighth in roll, instead of snapping to it on impact.
	P += clampf(pitch_goal - P, -HC_PI * dt, HC_PI * dt);
	R += clampf(roll_goal - R, -HC_PI / 4.0f * dt, HC_PI / 4.0f * dt);
	get_3d_transformation_matrix(raw->ac.mob.attitude, H, P, R);

	vec3d &motion = raw->ac.mob.motion_vector;
	vec3d p = get_aircraft_wreck_position(en, &raw->ac, dt);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);

	float h = std::sqrt(motion.x * motion.x + motion.z * motion.z);
	vec3d n = motion;
	if (get_3d_vector_magnitude(&n) > 0.0f)
		normalise_any_3d_vector(&n);
	h -= h * dt;
	// The direction still includes the fall, so a hard landing costs ground speed too: (3, −4, 0)
	// has h = 3 and a unit x of 0.6, leaving about 1.8. The vertical part is then dropped.
	motion = {n.x * h, 0.0f, n.z * h};

	const vec3d &normal = raw->ac.terrain_info.normal;
	if (std::acos(clampf(normal.y, -1.0f, 1.0f)) > wreck_slope)
	{
		// The horizontal part of the normal points downhill and grows with the slope.
		motion.x += gravity * normal.x * dt;
		motion.z += gravity * normal.z * dt;
		motion.y += gravity * dt;
	}
	const float S = get_3d_vector_magnitude(&motion);
	// Damping never brings the speed to exactly 0, so anything under 1 counts as rest.
	if (S < wreck_rest_speed)
	{
		stop_helicopter_motion(en);
		return 1;
	}
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, S);
	return 0;
}
