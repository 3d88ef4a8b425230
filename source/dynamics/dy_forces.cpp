// The force terms of a sub-step, the force list and its integration into linear and
// angular motion, and the debug drawing of the forces.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_world.h"
#include "source/global_options.h"
#include "source/options.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/session/session.h"

namespace
{
// Per-model filters: both models share the code, each keeps its own values.
struct force_filters
{
	float ground_effect[4];   // front, back, left, right
	// Smoothed strength of the yaw realignment force; add_dynamics_forces keeps it within -100 to
	// 100.
	float realignment;
	// Current gust strength, which drifts towards gust_target and is redrawn against a new target
	// once it gets there.
	float gust;
	float gust_target;
};

// Index 0 serves gunship types 0 and 2, index 1 types 1 and 3. The values live outside the
// dynamics record, so clearing the record does not clear them; reset_dynamics_force_filters does
// that.
force_filters filters[2];

// Picks the filter set from the current record, so the record must exist and hold its gunship type
// before this is called.
force_filters &model_filters(void)
{
	return filters[get_dynamics_eastern_model(current_flight_dynamics->gunship_type) ? 1 : 0];
}

// Distance from the body origin to each of the four outer rotor points. It is the lever arm that
// turns differences in their lift into pitch and roll.
const float rotor_point_distance = 7.299f;
// Lift of each outer rotor point with centred controls and zero collective.
const float rotor_base_lift = 0.401681f;
const float stall_factor = 0.0125f;

float clamp(float x, float low, float high)
{
	// Assumes low is not above high. Used ahead of asin as well, where a rounding error just
	// beyond 1 would give NaN.
	return x < low ? low : (x > high ? high : x);
}

// Queues a force with zero lifetime, so the first update_dynamics_force_list after it removes it.
// The terms of add_dynamics_forces therefore have to be added again in every sub-step. With
// keep_name at 0 the name is not copied into the list.
void add_force(const char *name, float magnitude, const vec3d &point, const vec3d &direction)
{
	add_dynamics_force(name, magnitude, 0.0f, &point, &direction, 0);
}

float sign(float x)
{
	// Zero gives 0, so a drag force built with it vanishes at standstill and add_dynamics_force
	// drops or neutralises it.
	return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// Stops and kills the gunship after runaway motion. A missing or already dead gunship is left
// alone, so repeated calls do not repeat the kill or the exit request.
void break_up_gunship(entity *gunship)
{
	dynamics_record *d = current_flight_dynamics;
	if (!gunship || !get_local_entity_int_value(gunship, INT_TYPE_ALIVE))
		return;
	// Both frames are zeroed together, because the record keeps the velocity and the acceleration
	// in body and in world axes.
	d->body_velocity = d->world_velocity = d->body_acceleration = d->world_acceleration = {0.0f, 0.0f, 0.0f};
	const vec3d zero = {0.0f, 0.0f, 0.0f};
	set_client_server_entity_float_value(gunship, FLOAT_TYPE_VELOCITY, 0.0f);
	set_client_server_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &zero);
	kill_client_server_entity(gunship);
	if (entity_comms_game.start_game_exit)
		entity_comms_game.start_game_exit(9);
}
}

// Clears the smoothed values of one model so that a new flight does not start with the realignment
// or gust of the last one.
void reset_dynamics_force_filters(int eastern)
{
	filters[eastern ? 1 : 0] = force_filters{};
}

// Fills the force list for one sub-step from the controls, rotor state and velocities in the
// record. Points and directions are in body axes, x sideways, y up and z forward.
// integrate_dynamics_forces sums the magnitudes straight into acceleration without dividing by
// mass, so each magnitude acts as an acceleration. A negative magnitude reverses the force.
void add_dynamics_forces(void)
{
	dynamics_record *d = current_flight_dynamics;
	entity *gunship = get_dynamics_gunship();
	const float t = d->sub_step_time;
	const int landed = gunship ? get_local_entity_int_value(gunship, INT_TYPE_LANDED) : 0;
	// Speed over the ground, not through the air. The stall, forward drag and realignment terms
	// use it, while the lateral and vertical drag use the wind-corrected velocity.
	const float s = get_3d_vector_magnitude(&d->body_velocity);
	// At such a speed the terms below, some of them squared or cubed, would run away, so the
	// sub-step gets no new forces at all.
	if (s > 1000.0f)
	{
		break_up_gunship(gunship);
		return;
	}
	force_filters &f = model_filters();
	const float r = rotor_point_distance;
	const vec3d up = {0.0f, 1.0f, 0.0f}, down = {0.0f, -1.0f, 0.0f}, origin = {0.0f, 0.0f, 0.0f};
	// The tail point lies behind the origin, hence the negative z; a sideways force here yields
	// mostly yaw.
	const vec3d tail = {0.0f, -0.08022f, -d->tail_rotor_arm.value};
	// The left point is at positive x in these axes, the right one at negative x. The signs in
	// get_dynamics_force_moments and integrate_dynamics_forces depend on this.
	const vec3d front = {0.0f, 0.0f, r}, back = {0.0f, 0.0f, -r}, left = {r, 0.0f, 0.0f}, right = {-r, 0.0f, 0.0f};

	// Without wind these stay equal to the ground velocities, so the later terms need no separate
	// case.
	vec3d air_world = d->world_velocity, air_body = d->body_velocity, wind = {0.0f, 0.0f, 0.0f}, wind_body = {0.0f, 0.0f, 0.0f};
	const int wind_on = get_dynamics_option(DYNAMICS_OPTIONS_WIND);
	if (wind_on)
	{
		const vec3d position = {(float)d->position[0], (float)d->position[1], (float)d->position[2]};
		get_session_wind_velocity(&position, &wind);
		// The transposed attitude turns world vectors into body axes; the plain attitude goes the
		// other way, as in the ground effect below.
		multiply_transpose_matrix3x3_vec3d(&wind_body, d->attitude, &wind);
		air_world.x -= wind.x, air_world.y -= wind.y, air_world.z -= wind.z;
		air_body.x -= wind_body.x, air_body.y -= wind_body.y, air_body.z -= wind_body.z;
	}

	// Lift scale of the rotor. It is 1 while the engines run; after a shut-down it follows the
	// rotor as it slows, so 50 of 100 rpm leaves half the lift.
	float e = 1.0f;
	if ((d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) && d->main_rotor_rpm.max != 0.0f)
		e = d->main_rotor_rpm.value / d->main_rotor_rpm.max;
	const int rotor_ok = !(d->damage & DYNAMICS_DAMAGE_MAIN_ROTOR);
	const int keyboard_cyclic = global_options.cyclic_input == 1;
	const int assistance = get_dynamics_option(DYNAMICS_OPTIONS_KEYBOARD_ASSISTANCE);
	const float pitch_range = d->main_rotor_pitch.max - d->main_rotor_pitch.min;
	const float roll_range = d->main_rotor_roll.max - d->main_rotor_roll.min;
	// At collective 60 of a 0 to 120 range this is 0.1, at full collective 0.2, added to each of
	// the four outer points.
	const float collective_share = 0.2f * d->collective.value / (d->collective.max - d->collective.min);

	// 1 - 5: the rotor
	add_force("Middle rotor force", 0.9f * d->main_rotor_thrust.value * e, origin, up);
	// Front and back get opposite shares of the pitch control, so their sum is unchanged and only
	// the moment grows. Full deflection is half the range: 0.6 * 0.5 = 0.3, giving about 0.70 in
	// front and 0.10 behind at zero collective. When landed all points collapse to the origin,
	// which keeps the lift but removes the tilting moment.
	add_force("Front rotor force", (rotor_base_lift + 0.6f * d->main_rotor_pitch.value / pitch_range + collective_share) * e, landed ? origin : front, up);
	add_force("Back rotor force", (rotor_base_lift - 0.6f * d->main_rotor_pitch.value / pitch_range + collective_share) * e, landed ? origin : back, up);
	// A positive roll control weakens the left point and strengthens the right one. That makes the
	// roll moment negative, and integrate_dynamics_forces subtracts it, so the roll velocity
	// rises.
	add_force("Left rotor force", (rotor_base_lift - 0.6f * d->main_rotor_roll.value / roll_range + collective_share) * e, landed ? origin : left, up);
	add_force("Right rotor force", (rotor_base_lift + 0.6f * d->main_rotor_roll.value / roll_range + collective_share) * e, landed ? origin : right, up);

	// 6
	const float tail_term = d->tail_rotor_thrust.value * d->tail_rotor_arm.value * d->yaw_moment_arm.value;
	if (!landed)
		add_force("Angular tail rotor force", tail_term, tail, {-1.0f, 0.0f, 0.0f});

	// 7
	d->mass.value = d->mass.max + d->fuel.value + 2.0f * (gunship ? get_weapon_load_weight(gunship) : 0.0f);
	{
		const vec3d world_down = {0.0f, -1.0f, 0.0f};
		vec3d direction;
		multiply_transpose_matrix3x3_vec3d(&direction, d->attitude, &world_down);
		// Relative to the airframe with full tanks: that load without weapons gives exactly 9.81,
		// and empty tanks give 9.81 * 7480 / 8616.36, about 8.52. The force acts at the centre of
		// gravity, below the origin, so a tilted airframe also gets a moment from it.
		add_force("Gravity", 9.81f * d->mass.value / (d->mass.max + d->fuel.max), d->centre_of_gravity, direction);
	}

	// 8
	if (get_dynamics_option(DYNAMICS_OPTIONS_TRANSITIONAL_LIFT) && !landed && rotor_ok)
	{
		const float h = std::sqrt(d->body_velocity.x * d->body_velocity.x + d->body_velocity.z * d->body_velocity.z);
		vec3d u = air_world;
		// Only the direction of the air velocity matters here; the y part of the unit vector is
		// the sine of the climb angle.
		normalise_any_3d_vector(&u);
		const float gamma = std::asin(clamp(u.y, -1.0f, 1.0f));
		// The nose attitude counts with the opposite sign in backward flight, since the airflow
		// then meets the disc from the other side.
		const float theta = d->body_velocity.z < 0.0f ? -d->pitch.value : d->pitch.value;
		const float magnitude = (theta + d->main_rotor_pitch.value - (gamma - 0.11344639956951141f)) * h;
		// The lift point shifts with the cyclic by at most 0.4 from the origin, so this lift also
		// pitches and rolls the airframe.
		const vec3d point = {-0.4f * std::sin(d->main_rotor_cyclic_pitch_horizontal.value), 0.0f, 0.4f * std::sin(d->main_rotor_cyclic_pitch_vertical.value)};
		add_force("Transitional lift", magnitude, point, up);
	}

	// 9 - 11: blade stall
	if (get_dynamics_option(DYNAMICS_OPTIONS_RETREATING_BLADE_STALL) && rotor_ok)
	{
		const float a = stall_factor * d->main_rotor_thrust.value;
		// The roll control shifts up to half of the base strength between the sides when it stays
		// within its range, as the ratio then runs from -0.5 to 0.5.
		const float b = a * d->main_rotor_roll.value / roll_range;
		const float vmax = d->forward_velocity.max;
		// Cubic growth keeps the effect small until high speed: half the maximum forward speed
		// gives 0.125, the maximum gives 1.
		const float cube = s * s * s / (vmax * vmax * vmax);
		const vec3d stall_down = {0.0f, (float)d->stall_direction, 0.0f};
		const vec3d stall_up = {0.0f, (float)-d->stall_direction, 0.0f};
		// With assistance on and a keyboard cyclic neither stall force is added. The advancing
		// side is added as well only for a keyboard cyclic without assistance.
		if (!assistance || !keyboard_cyclic)
			add_force("Retreating blade stall", 0.25f * (a - b) * cube, left, stall_up);
		if (!assistance && keyboard_cyclic)
		{
			add_force("Advancing blade stall", 0.25f * (a + b) * cube, right, stall_down);
			if (command_line.command_line_dynamics_sonic_buildup)
			{
				// The scale is 1/16384: a random value of 0 gives -1, and 16384 gives 0.
				const float random = (float)(get_random_value() - 16384) * 6.103515625e-05f;
				// The exponential fades quickly below the maximum forward speed and explodes above
				// it. With a random term of 0.5 the limit of 2 is passed about 1.39 above the
				// maximum.
				float m = random * std::exp(d->forward_velocity.value - d->forward_velocity.max);
				// Tested before the clamp, because afterwards the value could no longer exceed 2
				// and the rotor would never be damaged.
				if (std::fabs(m) > 2.0f)
				{
					apply_dynamics_damage(DYNAMICS_DAMAGE_MAIN_ROTOR, 0);
					m = clamp(m, -2.0f, 2.0f);
				}
				add_force("Sonic buildup", m, right, stall_down);
			}
		}
	}

	// 12
	const float rotor_torque = d->main_rotor_rpm.value * 2.0f * (float)M_PI * (d->main_rotor_diameter.value * 0.5f) * d->yaw_moment_arm.value * 0.0006064281383f;
	if (!landed)
		add_force("Main rotor angular torque", rotor_torque, tail, {1.0f, 0.0f, 0.0f});

	// 13, 14
	add_force("Pitch resistance", d->pitch.delta * d->pitch_damping.value, front, down);
	// The force points up on the left because the roll moment is subtracted during integration;
	// this way it opposes the roll.
	add_force("Roll resistance", d->roll.delta * d->roll_damping.value, left, up);

	// 15
	if (!landed)
	{
		// Grows with forward speed from 0 at rest to about 0.63 at 45, and is capped at 1, which
		// matters in fast backward flight.
		const float k = std::fmin(std::fabs(1.0f - std::exp(-d->forward_velocity.value * 0.022222222222222223f)), 1.0f);
		// The first part cancels a share k of the imbalance between tail rotor and torque: at
		// speed 45 only about 37 percent is left to turn the airframe. The second part brakes the
		// present yaw rotation.
		float m = (tail_term - rotor_torque) * k - 40.0f * d->heading.delta * d->tail_rotor_arm.value;
		if (d->tail_rotor_rpm.damaged)
			m *= 0.25f + 0.65f * d->forward_velocity.value / d->forward_velocity.max;
		add_force("Yaw resistance", m, tail, {1.0f, 0.0f, 0.0f});
	}

	// 16, 17: realignment
	if (!landed && rotor_ok)
	{
		// A zero vector has no direction and must not reach normalise_3d_vector.
		if (air_body.x != 0.0f || air_body.y != 0.0f || air_body.z != 0.0f)
		{
			// First-order lag with a time constant of one second. The target grows with the square
			// of speed: at 50 with an arm of 10.59 it is about 67, and near 61 it reaches the
			// limit of 100.
			f.realignment += (s * s / (3.5f * d->tail_rotor_arm.value) - f.realignment) * t;
			f.realignment = clamp(f.realignment, -100.0f, 100.0f);
			vec3d opposite = {-air_body.x, -air_body.y, -air_body.z};
			normalise_3d_vector(&opposite);
			// The direction is deliberately not unit length: it keeps just the sideways part of
			// the unit vector, so straight flight gives no force and half sideways flow gives
			// half.
			add_force("Realign force (Y axis)", f.realignment, {0.0f, 0.0f, -d->tail_rotor_arm.value}, {opposite.x, 0.0f, 0.0f});
		}
		// Pitch damping that rises with speed, on top of the constant pitch resistance above.
		const float m = d->forward_velocity.max != 0.0f ? d->pitch.delta * 90.0f * s / d->forward_velocity.max : 0.0f;
		add_force("Realign force (X axis)", m, front, down);
	}

	// 18 - 21: drag
	add_force("Forward motion Yaw input drag", s * s * std::fabs(d->tail_rotor_blade_pitch.value) * command_line.command_line_dynamics_tail_rotor_drag * 0.0823f, front,
		{0.0f, 0.0f, -1.0f});
	if (!landed)
	{
		// Level flight at 50 gives 0.00034 * 2500 = 0.85. A raised nose adds to this, a lowered
		// one does not.
		add_force("Forward motion drag", (command_line.command_line_dynamics_rotor_drag * 0.034f * std::fmax(0.0f, d->pitch.value) + 0.00034f) * s * s, front,
			{0.0f, 0.0f, -sign(d->forward_velocity.value)});
		const float lateral_max = d->lateral_velocity.max;
		// v * |v| is a square that keeps its sign, so drag opposes motion to either side; at the
		// maximum lateral speed it is 10.
		const float m = lateral_max != 0.0f ? air_body.x * std::fabs(air_body.x) * 10.0f / (lateral_max * lateral_max) : 0.0f;
		add_force("Lateral motion drag", m, left, {-1.0f, 0.0f, 0.0f});
	}
	{
		const float w = air_world.y;
		// While descending the base coefficient shrinks with the sink rate, to about 0.2 at 15,
		// and stays just above zero.
		const float c0 = w >= 0.0f ? 0.4f : clamp(0.4f - (-w) * 0.01333f, 0.0001f, 0.4f);
		const float c = d->main_rotor_rpm.max != 0.0f ? 4.5f * d->main_rotor_rpm.value / d->main_rotor_rpm.max + c0 : 0.0f;
		const float vmax = d->vertical_velocity.max;
		const float v = air_body.y;
		// At full rotor rpm and the maximum climb speed in level attitude this comes to 4.9. Only
		// motion up along the body axis gives a positive value and hence a force.
		const float m = vmax != 0.0f ? v * std::fabs(v) * c / (vmax * vmax) : 0.0f;
		if (m > 0.0f)
			add_force("Vertical motion drag", m, up, down);
	}

	// 22 - 26: ground effect
	if (get_dynamics_option(DYNAMICS_OPTIONS_GROUND_EFFECT) && rotor_ok)
	{
		const float vmax = d->forward_velocity.max;
		// Full ground effect in the hover, fading to none at the maximum forward speed; backward
		// speed counts alike.
		const float speed_share = vmax != 0.0f ? (vmax - std::fabs(d->forward_velocity.value)) / vmax : 1.0f;
		const float diameter = d->main_rotor_diameter.value;
		terrain_point_data data;
		clear_terrain_point_data(&data);
		const float h = (float)d->position[1] - get_terrain_elevation((float)d->position[0], (float)d->position[2], &data);
		// Falls with the square of height: half a rotor diameter leaves 0.75, one diameter or more
		// leaves nothing.
		const float g = clamp(1.0f - h * h / (diameter * diameter), 0.0f, 1.0f);
		add_force("Middle rotor Ground effect", d->main_rotor_thrust.value * 0.1f * g * speed_share, origin, up);

		static const char *const names[4] = {"Front rotor Ground effect", "Back rotor Ground effect", "Left rotor Ground effect", "Right rotor Ground effect"};
		const vec3d points[4] = {front, back, left, right};
		// The outer points are handled singly because each may stand over different ground or, in
		// a banked attitude, at a different height. Uneven values tilt the airframe.
		for (int i = 0; i < 4; i++)
		{
			vec3d world;
			multiply_matrix3x3_vec3d(&world, d->attitude, &points[i]);
			world.x += (float)d->position[0], world.y += (float)d->position[1], world.z += (float)d->position[2];
			// A rotor point can reach past the map edge even when the gunship itself is inside, so
			// it is bounded before the terrain lookup.
			bound_position_to_adjusted_map_volume(&world);
			const float height = std::fmax(0.0f, world.y - get_terrain_elevation(world.x, world.z, &data));
			float &filter = f.ground_effect[i];
			// The target is 0.05 on the ground and reaches 0 at one rotor diameter, as 1/20 equals
			// 0.05.
			filter = clamp(filter + ((0.05f - height * height / (diameter * diameter * 20.0f)) - filter) * t, 0.0f, 0.05f);
			if (filter > 0.0f)
			{
				filter = 0.1f * d->main_rotor_thrust.value * filter * speed_share;
				add_force(names[i], filter, points[i], up);
			}
		}
	}

	// 27
	if (wind_on && !landed && rotor_ok)
	{
		f.gust += (f.gust_target - f.gust) * t;
		// A new target is drawn once the gust has settled. After a reset both values are 0, so the
		// first pass draws one straight away.
		if (std::fabs(f.gust - f.gust_target) < 0.001f)
			f.gust_target = ((float)get_random_value() * 3.051850947599719e-05f) * t;
		// wind_body is not normalised, so the force scales with wind speed as well as with the
		// gust.
		add_force("Wind", f.gust, origin, wind_body);
	}

	// 28
	if (fixed_collision_count)
	{
		// Velocity expected at the end of the sub-step, using the acceleration left by the last
		// integration.
		vec3d v = {d->body_velocity.x + d->body_acceleration.x * t, d->body_velocity.y + d->body_acceleration.y * t,
			d->body_velocity.z + d->body_acceleration.z * t};
		const float m = get_3d_vector_magnitude(&v);
		// Guards the division below. The friction is as strong as the predicted speed, so it dies
		// away as the gunship comes to rest.
		if (m != 0.0f)
			add_force("Ground Friction force", m, origin, {-v.x / m, -v.y / m, -v.z / m});
	}
}

// ---- the list ----

void initialise_dynamics_force_list(void)
{
	dynamics_record *d = current_flight_dynamics;
	// Releases an earlier list first, so calling this twice does not leak it.
	deinitialise_dynamics_force_list();
	d->force_capacity = 32;
	d->number_of_forces = 0;
	d->forces = static_cast<dynamics_force *>(allocate_memory_block(sizeof(dynamics_force) * 32));
	// Zeroed slots count as inactive and without a name; both the search for a free slot and the
	// release rely on it.
	std::memset(d->forces, 0, sizeof(dynamics_force) * 32);
}

// Harmless to call twice, since the pointer is cleared, but a current record is needed. Names are
// freed for inactive slots too, because expiry leaves them in place.
void deinitialise_dynamics_force_list(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d->forces)
		return;
	for (int i = 0; i < d->force_capacity; i++)
		if (d->forces[i].name)
			free_memory_block(d->forces[i].name);
	free_memory_block(d->forces);
	d->forces = nullptr;
	d->force_capacity = d->number_of_forces = 0;
}

// Puts a force into the first free slot, copying point and direction. The list owns any stored
// name. Slots are not kept compact, so users must walk the whole capacity and test active rather
// than stop at number_of_forces.
void add_dynamics_force(const char *name, float magnitude, float lifetime, const vec3d *point, const vec3d *direction, int keep_name)
{
	dynamics_record *d = current_flight_dynamics;
	if (magnitude == 0.0f)
		return;
	// Doubles when full, so 32 becomes 64. Names move along as plain pointers, which is why only
	// the old array is freed and not its names.
	if (d->number_of_forces >= d->force_capacity)
	{
		const int capacity = d->force_capacity ? d->force_capacity * 2 : 32;
		auto *forces = static_cast<dynamics_force *>(allocate_memory_block(sizeof(dynamics_force) * (size_t)capacity));
		std::memset(forces, 0, sizeof(dynamics_force) * (size_t)capacity);
		if (d->forces)
		{
			std::memcpy(forces, d->forces, sizeof(dynamics_force) * (size_t)d->force_capacity);
			free_memory_block(d->forces);
		}
		d->forces = forces;
		d->force_capacity = capacity;
	}
	for (int i = 0; i < d->force_capacity; i++)
	{
		dynamics_force &force = d->forces[i];
		if (force.active)
			continue;
		force.active = 1;
		force.point = *point;
		force.direction = *direction;
		force.magnitude = magnitude;
		force.lifetime = lifetime;
		d->number_of_forces++;
		// The slot may still hold the name of an expired force.
		if (force.name)
			free_memory_block(force.name);
		force.name = nullptr;
		if (get_dynamics_option(DYNAMICS_OPTIONS_DRAW_FLIGHT_PATH) && keep_name && name)
		{
			const size_t size = std::strlen(name) + 1;
			force.name = static_cast<char *>(allocate_memory_block(size));
			std::snprintf(force.name, size, "%s", name);
		}
		return;
	}
}

// Ages the list by one sub-step. It has to run after integration, or forces with zero lifetime
// would be gone before they count.
void update_dynamics_force_list(void)
{
	dynamics_record *d = current_flight_dynamics;
	for (int i = 0; i < d->force_capacity; i++)
	{
		dynamics_force &force = d->forces[i];
		if (!force.active)
			continue;
		force.lifetime -= d->sub_step_time;
		if (force.lifetime <= 0.0f)
		{
			force.active = 0;
			d->number_of_forces--;
		}
	}
}

// Sums the moments of all active forces: a for pitch, b for yaw and c for roll. The offset x, y, z
// is added to each point first. A force of 0.4 up at the front point gives a = 0.4 * 7.299, about
// 2.92, and an equal one at the back cancels it.
void get_dynamics_force_moments(float x, float y, float z, float *a, float *b, float *c)
{
	const dynamics_record *d = current_flight_dynamics;
	float sa = 0.0f, sb = 0.0f, sc = 0.0f;
	for (int i = 0; i < d->force_capacity; i++)
	{
		const dynamics_force &force = d->forces[i];
		if (!force.active)
			continue;
		const float m = force.magnitude;
		const vec3d &dir = force.direction;
		const vec3d r = {force.point.x + x, force.point.y + y, force.point.z + z};
		sa += m * (r.z * dir.y - r.y * dir.z);
		sb += m * (r.z * dir.x - r.x * dir.z);
		sc += m * (r.x * dir.y - r.y * dir.x);
	}
	*a = sa, *b = sb, *c = sc;
}

// Turns the force list into new angular velocities, the attitude and the body acceleration. It
// does not advance the body velocity or the position.
void integrate_dynamics_forces(void)
{
	dynamics_record *d = current_flight_dynamics;
	entity *gunship = get_dynamics_gunship();
	const float t = d->sub_step_time;
	matrix3x3 m;
	// The entity's matrix is the starting point, so set_entity_from_dynamics must have stored the
	// previous result. Without a gunship a copy is used, which keeps the source apart from the
	// matrix written below.
	if (gunship)
		get_local_entity_attitude_matrix(gunship, m);
	else
		std::memcpy(m, d->attitude, sizeof(matrix3x3));
	// Row 2 of the matrix is the forward axis and row 1 the up axis; the angles are read from
	// them, not accumulated.
	d->heading.value = std::atan2(m[2][0], m[2][2]);
	d->pitch.value = std::asin(clamp(m[2][1], -1.0f, 1.0f));
	d->roll.value = std::atan2(-m[0][1], m[1][1]);
	d->heading.delta = d->pitch.delta = d->roll.delta = 0.0f;

	float a, b, c;
	get_dynamics_force_moments(0.0f, 0.0f, 0.0f, &a, &b, &c);
	d->pitch_acceleration.value = a;
	d->pitch_velocity.value += a * t;
	d->pitch.delta = d->pitch_velocity.value * t;
	d->roll_acceleration.value = c;
	d->roll_velocity.value -= c * t;
	d->roll.delta = d->roll_velocity.value * t;
	// Yaw is integrated only in the air. Otherwise the heading delta stays at the 0 set above and
	// the forces cannot turn the gunship.
	if (gunship && get_local_entity_int_value(gunship, INT_TYPE_AIRBORNE_AIRCRAFT))
	{
		d->yaw_acceleration.value = b;
		d->yaw_velocity.value -= b * t;
		d->heading.delta = d->yaw_velocity.value * t;
	}

	matrix3x3 rotation;
	get_3d_transformation_matrix(rotation, -d->heading.delta, d->pitch.delta, d->roll.delta);
	multiply_matrix3x3_matrix3x3(d->attitude, rotation, m);

	vec3d sum = {0.0f, 0.0f, 0.0f};
	for (int i = 0; i < d->force_capacity; i++)
	{
		const dynamics_force &force = d->forces[i];
		if (!force.active)
			continue;
		sum.x += force.magnitude * force.direction.x;
		sum.y += force.magnitude * force.direction.y;
		sum.z += force.magnitude * force.direction.z;
	}
	// Hover hold replaces the horizontal forces by plain damping of the body velocity, while
	// vertical forces still count. The collective is nudged against a sink or climb, unless the
	// vertical acceleration is already correcting it by 1 or more.
	if (d->flags & DYNAMICS_FLAG_HOVER_HOLD)
	{
		// damping and nudges as tuned per reference sub-step, whatever this one lasts
		const float damping = 10.0f * dynamics_reference_sub_step_time;
		const float nudge = 0.1f * t / dynamics_reference_sub_step_time;
		d->body_acceleration.x = -damping * d->body_velocity.x;
		d->body_acceleration.z = -damping * d->body_velocity.z;
		d->body_acceleration.y = sum.y;
		if (d->vertical_velocity.value < 0.0f && sum.y < 1.0f)
			d->collective.value += nudge;
		else if (d->vertical_velocity.value > 0.0f && sum.y > -1.0f)
			d->collective.value -= nudge;
	}
	else
		d->body_acceleration = sum;
	// The ground carries the weight, so a downward sum is dropped and only surplus lift
	// accelerates the gunship.
	if (gunship && get_local_entity_int_value(gunship, INT_TYPE_LANDED))
		d->body_acceleration.y = std::fmax(0.0f, sum.y);
}

// Draws each active force as an object along its direction. It scales the stored magnitudes, so it
// has to run after the last integration of the frame.
void draw_dynamics_forces(void)
{
	dynamics_record *d = current_flight_dynamics;
	const vec3d position = {(float)d->position[0], (float)d->position[1], (float)d->position[2]};
	for (int i = 0; i < d->force_capacity; i++)
	{
		dynamics_force &force = d->forces[i];
		if (!force.active)
			continue;
		vec3d world;
		multiply_matrix3x3_vec3d(&world, d->attitude, &force.point);
		world.x += position.x, world.y += position.y + 0.25f + 2.0f, world.z += position.z;
		vec3d direction;
		multiply_matrix3x3_vec3d(&direction, d->attitude, &force.direction);
		force.magnitude *= 10.0f;
		// With the factor of 10, any force of 0.2 or more is drawn at the full length of 2.
		create_debug_3d_object_along_vector(&world, &direction, 1370, 0.0f, clamp(force.magnitude, -2.0f, 2.0f));
	}
	vec3d raised = position;
	raised.y += 2.0f;
	vec3d acceleration;
	multiply_matrix3x3_vec3d(&acceleration, d->attitude, &d->body_acceleration);
	const float acceleration_size = get_3d_vector_magnitude(&d->body_acceleration);
	if (acceleration_size != 0.0f)
		create_debug_3d_object_along_vector(&raised, &acceleration, 1370, 0.0f, clamp(acceleration_size, -4.0f, 4.0f));
	else if (get_3d_vector_magnitude(&d->world_velocity) != 0.0f)
		create_debug_3d_object_along_vector(&raised, &d->world_velocity, 1357, 0.0f, clamp(get_3d_vector_magnitude(&d->world_velocity), -4.0f, 4.0f));
	// Start of the path line: where the gunship was a frame ago, judged from its present world
	// velocity.
	const vec3d previous = {raised.x - d->world_velocity.x * delta_time, raised.y - d->world_velocity.y * delta_time, raised.z - d->world_velocity.z * delta_time};
	create_debug_3d_line(&previous, &raised, {255, 255, 255, 255}, 0.0f);
}

void add_dynamics_external_force(const vec3d *world_point, const vec3d *world_vector, float strength, float duration)
{
	// Weapon recoil is accepted and has no effect on the model.
	(void)world_point, (void)world_vector, (void)strength, (void)duration;
}
