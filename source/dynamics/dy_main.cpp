// The flight model's record, set-up and shut-down, the copies between record and
// entity, and the frame with its sub-steps.

#include <cmath>
#include <cstring>

#include "engine/input/events.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/options.h"
#include "source/global/front_end_records.h"

// Points at one of the two records below, or is null when no flight model is running. Most of the
// code works through it without a check, so it must be set first.
dynamics_record *current_flight_dynamics;
// Non-zero freezes controls and motion in update_flight_dynamics, while refuelling and damage go
// on.
int dynamics_hold;
// Non-zero replaces the player's options. Its bits are in the order of the dynamics options, not
// in that of global_options.option_flags, and zero means no override, so it cannot ask for all
// options off.
int override_flight_dynamics_options;

namespace
{
dynamics_record falxon_dynamics;
dynamics_record drask_dynamics;
// The entity being flown, not owned here. It may be null; the record then runs without one.
entity *dynamics_gunship;

// Leaves the other members of the variable alone, such as delta and damaged, so these rely on the
// record having been zeroed.
void set_variable(dynamics_variable &v, float value, float min, float max)
{
	v.value = value;
	v.min = min;
	v.max = max;
}

// Everything the two models share, then their own values.
}  // namespace

// Translates an option number into its bit in global_options.option_flags: option 0 is bit 9,
// option 12 is bit 3. The table follows the order of the option types and must change along with
// it. An invalid number is a fatal error.
int get_dynamics_option_flag_bit(int option)
{
	static const int option_bits[NUM_DYNAMICS_OPTIONS_TYPES] = {9, 13, 15, 12, 10, 8, 11, 14, 6, 7, 4, 5, 3};
	if (option < 0 || option >= NUM_DYNAMICS_OPTIONS_TYPES)
		report_fatal_error("Invalid dynamics option %d", option);
	return option_bits[option];
}

namespace {

// Sets the current record to its starting state for either model. Zeroing it also wipes the force
// list pointer and the gunship type, so the list must be released before and both set up again
// after, as initialise_flight_dynamics does.
void reset_dynamics_record(int eastern)
{
	dynamics_record *d = current_flight_dynamics;
	std::memset(d, 0, sizeof(*d));

	if (override_flight_dynamics_options)
		d->options = override_flight_dynamics_options & ((1 << NUM_DYNAMICS_OPTIONS_TYPES) - 1);
	else
	{
		for (int option = 0; option < NUM_DYNAMICS_OPTIONS_TYPES; option++)
			if (global_options.option_flags & (1u << get_dynamics_option_flag_bit(option)))
				d->options |= 1 << option;
	}

	// Requires dynamics_gunship to be assigned before the reset; otherwise the position stays at
	// the map origin.
	if (entity *gunship = dynamics_gunship)
	{
		vec3d position;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
		d->position[0] = position.x, d->position[1] = position.y, d->position[2] = position.z;
	}
	d->damage = DYNAMICS_DAMAGE_NONE;
	d->repair_damage = DYNAMICS_DAMAGE_NONE;
	d->cyclic_horizontal_trim.value = 0.0f;
	d->cyclic_vertical_trim.value = 6.0f;
	d->flags |= DYNAMICS_FLAG_REFUELLING | DYNAMICS_FLAG_REPAIRING;
	get_identity_matrix3x3(d->attitude);

	set_variable(d->cyclic_horizontal, 0.0f, -100.0f, 100.0f);
	set_variable(d->cyclic_vertical, 0.0f, -100.0f, 100.0f);
	set_variable(d->cyclic_horizontal_rate, 0.0f, -100.0f, 100.0f);
	set_variable(d->cyclic_vertical_rate, 0.0f, -100.0f, 100.0f);
	set_variable(d->collective, 0.0f, 0.0f, 120.0f);
	set_variable(d->collective_rate, 0.0f, -5.0f, 5.0f);
	set_variable(d->pedal, 0.0f, -100.0f, 100.0f);
	set_variable(d->pedal_rate, 0.0f, -10.0f, 10.0f);
	// Slightly below and behind the body origin; gravity is applied at this point.
	d->centre_of_gravity = {0.0f, -0.2f, eastern ? -0.022f : -0.012f};

	set_variable(d->left_engine_torque, 0.0f, -5.0f, 100.0f);
	set_variable(d->right_engine_torque, 0.0f, -5.0f, 100.0f);
	set_variable(d->left_engine_rpm, 50.0f, 0.0f, 100.0f);
	set_variable(d->right_engine_rpm, 50.0f, 0.0f, 100.0f);
	set_variable(d->left_engine_temperature, 800.0f, 0.0f, 1000.0f);
	set_variable(d->right_engine_temperature, 800.0f, 0.0f, 1000.0f);

	set_variable(d->main_rotor_thrust, 0.0f, 0.0f, 26.0f);
	d->main_rotor_diameter.value = 14.63f;
	// Disc area from the radius, about 168 for a diameter of 14.63.
	d->main_rotor_area.value = (float)M_PI * (d->main_rotor_diameter.value * 0.5f) * (d->main_rotor_diameter.value * 0.5f);
	set_variable(d->main_rotor_induced_power, 0.0f, 0.0f, 100.0f);
	// The two tilt ranges are symmetric, so a full deflection is half the range.
	// add_dynamics_forces divides by that range, which must not become zero.
	set_variable(d->main_rotor_roll, 0.0f, -0.095993109f, 0.095993109f);
	set_variable(d->main_rotor_pitch, 0.0f, -0.095993109f, 0.095993109f);
	set_variable(d->main_rotor_rpm, 0.0f, 0.0f, 100.0f);
	set_variable(d->main_rotor_revolutions, 0.0f, 0.0f, 4.5f);
	set_variable(d->main_rotor_coning_angle, 0.0f, -0.052359879f, 0.17453292f);
	set_variable(d->main_rotor_angle, 0.0f, 0.0f, 2.0f * (float)M_PI);
	set_variable(d->main_rotor_blade_pitch, 2.0f, 0.0174532924f, 0.130899698f);
	set_variable(d->tail_rotor_thrust, 0.0f, -1.0f, 1.0f);
	set_variable(d->tail_rotor_rpm, 0.0f, 0.0f, 100.0f);
	set_variable(d->tail_rotor_blade_pitch, 0.0f, -0.0349065848f, 0.0349065848f);
	d->tail_rotor_arm.value = 10.59f;
	// Gives 0 here because the rotor rpm has just been set to 0; set_dynamics_from_entity repeats
	// the calculation with the real rpm.
	d->main_rotor_torque.value = d->main_rotor_rpm.value * 628.318530718f * d->main_rotor_diameter.value / (d->tail_rotor_arm.value * 1649.0f);

	set_variable(d->power_required, 0.0f, 0.0f, 2530.0f);
	set_variable(d->lateral_velocity, 0.0f, -11.1f, 11.1f);
	set_variable(d->vertical_velocity, 0.0f, -1000.0f, 15.7f);
	// The maximum also serves as the reference speed for stall, ground effect and realignment in
	// add_dynamics_forces, so changing it changes more than a top speed.
	set_variable(d->forward_velocity, 0.0f, -8.33f, 101.527863f);
	set_variable(d->air_density, 1.0f, 0.0f, 1.0f);
	set_variable(d->pitch, 0.0f, -2.0f * (float)M_PI, 2.0f * (float)M_PI);
	set_variable(d->roll, 0.0f, -2.0f * (float)M_PI, 2.0f * (float)M_PI);
	set_variable(d->lift_deficit, 0.0f, -10.0f, 20.0f);
	set_variable(d->altitude, 0.0f, 0.0f, 20000.0f);
	d->yaw_moment_arm.value = 5.0f;
	d->pitch_damping.value = 40.0f;
	d->roll_damping.value = 30.0f;
	// Negative because downward speed is negative; the eastern model has limits 1 further down for
	// both kinds of landing.
	d->hard_landing_speed = eastern ? -7.0f : -6.0f;
	d->crash_landing_speed = eastern ? -10.0f : -9.0f;
	// The maximum is the airframe without fuel; add_dynamics_forces adds fuel and weapons to it.
	set_variable(d->mass, 7480.0f, 0.0f, 7480.0f);
	d->instrument_scale.value = 1.0f;
	set_variable(d->fuel, 1136.36f, 0.0f, 1136.36f);
	d->fuel.delta = eastern ? 0.1136f : 0.145f;

	// Used as the y part of the stall force directions, so -1 makes the advancing side's force
	// point down.
	d->stall_direction = -1;
	d->flags &= ~(DYNAMICS_FLAG_ENGINES_SHUT_DOWN | DYNAMICS_FLAG_WHEEL_BRAKE | DYNAMICS_FLAG_HOVER_HOLD);
	// The filters are kept outside the record and are not reached by the memset.
	reset_dynamics_force_filters(eastern);
}

// One step of the model, in a fixed order: engines and rotors first, then thrust, motion, forces
// and their integration. The thrust must be current before the forces are built from it, and the
// forces must be listed before they are integrated. Power is worked out both before and after the
// rotor updates.
void update_dynamics_sub_step(void)
{
	dynamics_record *d = current_flight_dynamics;
	update_dynamics_power();
	update_left_engine();
	update_right_engine();
	update_main_rotor_controls();
	update_tail_rotor_pitch();
	update_main_rotor_rpm();
	update_tail_rotor_rpm();
	update_main_rotor_coning();
	update_main_rotor_thrust();
	update_tail_rotor_thrust();
	update_dynamics_power();
	update_air_density();
	update_dynamics_motion();
	add_dynamics_forces();
	integrate_dynamics_forces();
	// Also closes the loop for the attitude, since the next integration starts from the entity's
	// matrix.
	set_entity_from_dynamics();
	// Forces expire after each sub-step. When they are to be drawn, those of the last one are kept
	// until update_dynamics_sub_steps has drawn them.
	if (!get_dynamics_option(DYNAMICS_OPTIONS_DRAW_FLIGHT_PATH) || d->sub_steps_left > 0)
		update_dynamics_force_list();

	const float ratio = d->main_rotor_rpm.max != 0.0f ? d->main_rotor_rpm.value / d->main_rotor_rpm.max : 0.0f;
	for (dynamics_variable *rpm : {&d->left_engine_rpm, &d->right_engine_rpm})
	{
		// A healthy engine closes the gap to collective times rotor share at a rate of 4 per
		// second, so a sub-step of 0.02 covers 8 percent of it. A damaged one runs down by 2
		// percent in the same time.
		if (!rpm->damaged)
			rpm->value += (d->collective.value * ratio - rpm->value) * d->sub_step_time * 4.0f;
		else
			rpm->value -= rpm->value * d->sub_step_time;
	}
}

// Gives null without a gunship, which callers check before using the terrain data.
aircraft *get_gunship_aircraft(void)
{
	return dynamics_gunship ? get_aircraft_data(dynamics_gunship) : nullptr;
}
}

entity *get_dynamics_gunship(void)
{
	return dynamics_gunship;
}

// Types 1 and 3 are eastern. Any other number, even an invalid one, gives 0, so range checks must
// be made elsewhere.
int get_dynamics_eastern_model(int gunship_type)
{
	return gunship_type == 1 || gunship_type == 3;
}

// Splits a frame so that a sub-step stays below 1/50 second: a frame of 0.1 gives 0.1 * 50 + 1 = 6
// steps of about 0.017. The added 1 yields a step even for a frame time of zero, so the caller can
// divide by the result.
int get_dynamics_sub_step_count(float frame_time)
{
	int n;
	convert_float_to_int(frame_time * 50.0f + 1.0f, &n);
	return n;
}

void initialise_falxon_dynamics(void)
{
	// Must come before the reset, which writes through this pointer.
	current_flight_dynamics = &falxon_dynamics;
	reset_falxon_dynamics();
}

void initialise_drask_dynamics(void)
{
	current_flight_dynamics = &drask_dynamics;
	reset_drask_dynamics();
}

void reset_falxon_dynamics(void)
{
	reset_dynamics_record(0);
}

void reset_drask_dynamics(void)
{
	reset_dynamics_record(1);
}

void update_falxon_dynamics_sub_step(void)
{
	update_dynamics_sub_step();
}

void update_drask_dynamics_sub_step(void)
{
	update_dynamics_sub_step();
}

// Starts the flight model for a gunship: any running model is shut down, a record is chosen and
// reset, then filled from the entity and given its force list and collision points. If no record
// can be chosen, the model stays off and the current record is null.
void initialise_flight_dynamics(entity *gunship)
{
	// Done before the new gunship is stored, because shutting down clears that pointer.
	if (current_flight_dynamics)
		deinitialise_flight_dynamics();
	dynamics_hold = 0;
	// The reset of the record reads the position from this entity, so it has to be known before a
	// model is initialised.
	dynamics_gunship = gunship;
	// A marker of 0 becomes 4, and only 4 goes on to choose a model; other values end in the early
	// return below.
	if (global_options.dynamics_options_marker == 0)
		global_options.dynamics_options_marker = 4;
	if (global_options.dynamics_options_marker == 4)
	{
		const int type = global_options.gunship_type;
		if (type == 0 || type == 2)
			initialise_falxon_dynamics();
		else if (type == 1 || type == 3)
			initialise_drask_dynamics();
	}
	if (!current_flight_dynamics)
	{
		dynamics_gunship = nullptr;
		return;
	}
	set_dynamics_from_entity(gunship);
	// A start in the air gets the auto pilot and a fresh trim, after the state has been copied
	// from the entity.
	if (gunship && !get_local_entity_int_value(gunship, INT_TYPE_LANDED))
	{
		set_dynamics_auto_pilot(1);
		reset_dynamics_cyclic_trim();
	}
	// The reset left the type at 0. The sub-steps, the filters and the aircraft database lookup
	// all depend on it.
	current_flight_dynamics->gunship_type = global_options.gunship_type;
	push_event_overlay(set_flight_dynamics_events, "flight_dynamics");
	// Comes after the reset, which would otherwise zero the pointer to the new list.
	initialise_dynamics_force_list();
	initialise_dynamics_collision_points();
	current_flight_dynamics->cyclic_joystick = global_options.joystick_device_index;
}

// Safe to call when no model runs. Both lists are released while the record is still current,
// because the force list is found through it.
void deinitialise_flight_dynamics(void)
{
	if (!current_flight_dynamics)
		return;
	deinitialise_dynamics_force_list();
	deinitialise_dynamics_collision_points();
	current_flight_dynamics = nullptr;
	dynamics_gunship = nullptr;
	set_dynamics_landed_keysite(nullptr);
	pop_event_set(set_flight_dynamics_events);
}

// Copies the entity's state into the record, including attitude, motion, rotor speed and damage.
// Without an entity or a record it changes nothing.
void set_dynamics_from_entity(entity *gunship)
{
	dynamics_record *d = current_flight_dynamics;
	if (!gunship || !d)
		return;
	// Flags left from before are undone through their setters; the landed case below then sets
	// both bits directly.
	if (d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN)
		set_dynamics_engine_shutdown(0);
	if (d->flags & DYNAMICS_FLAG_WHEEL_BRAKE)
		set_dynamics_wheel_brake(0);
	if (get_local_entity_int_value(gunship, INT_TYPE_LANDED))
	{
		d->flags |= DYNAMICS_FLAG_ENGINES_SHUT_DOWN | DYNAMICS_FLAG_WHEEL_BRAKE;
		set_dynamics_landed_keysite(get_local_entity_parent(gunship, LIST_TYPE_KEYSITE_MEMBER));
	}
	d->heading.value = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	d->pitch.value = get_local_entity_float_value(gunship, FLOAT_TYPE_PITCH);
	d->roll.value = get_local_entity_float_value(gunship, FLOAT_TYPE_ROLL);

	d->left_engine_torque.value = d->right_engine_torque.value = 100.0f;
	const float rotor_rpm = get_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM);
	// A turning rotor is given at least 60: rpm 30 becomes 60, 80 stays 80, and a stopped rotor
	// stays at 0. The main rotor takes this value too, while the engines keep the entity's own
	// rpm.
	d->collective.value = rotor_rpm != 0.0f ? std::fmax(rotor_rpm, 60.0f) : 0.0f;
	d->tail_rotor_rpm.value = 100.0f;
	d->main_rotor_rpm.value = d->collective.value;
	d->engine_rpm_indicator.value = d->left_engine_rpm.value = d->right_engine_rpm.value = rotor_rpm;

	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &d->world_velocity);
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	d->position[0] = position.x, d->position[1] = position.y, d->position[2] = position.z;
	d->vertical_speed.value = d->world_velocity.y;
	d->forward_velocity.value = get_local_entity_float_value(gunship, FLOAT_TYPE_VELOCITY);
	d->indicated_airspeed.value = d->forward_velocity.value * get_airspeed_density_factor(d->altitude.value);
	d->barometric_altitude.value = position.y;
	d->radar_altitude.value = get_local_entity_float_value(gunship, FLOAT_TYPE_RADAR_ALTITUDE);
	get_local_entity_attitude_matrix(gunship, d->attitude);

	// Damage from before the flight is turned into one failure by band, not a sum of failures. A
	// ratio of 0.75 damages the left engine, 0.5 the right one. The bounds are exclusive, so
	// exactly 0.8 already counts as damaged.
	const float r = get_dynamics_damage_ratio(get_local_entity_int_value(gunship, INT_TYPE_DAMAGE_LEVEL),
		get_local_entity_int_value(gunship, INT_TYPE_INITIAL_DAMAGE_LEVEL));
	if (r > 0.8f)
		;
	else if (r > 0.7f)
		apply_dynamics_damage(DYNAMICS_DAMAGE_LEFT_ENGINE, 0);
	else if (r > 0.4f)
		apply_dynamics_damage(DYNAMICS_DAMAGE_RIGHT_ENGINE, 0);
	else if (r > 0.3f)
		apply_dynamics_damage(DYNAMICS_DAMAGE_LOW_HYDRAULICS, 0);
	else if (r > 0.2f)
		apply_dynamics_damage(DYNAMICS_DAMAGE_STABILISER, 0);
	else
		apply_dynamics_damage(DYNAMICS_DAMAGE_STABILISER, 1);
	// Independent of the bands above, so it can add a second failure.
	if (get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS))
		apply_dynamics_damage(DYNAMICS_DAMAGE_AVIONICS, 0);

	// At 100 rpm this gives about 52.6. A landed gunship keeps the zero torque from the reset.
	if (get_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED)
		d->main_rotor_torque.value = d->main_rotor_rpm.value * 628.318530718f * d->main_rotor_diameter.value / (d->tail_rotor_arm.value * 1649.0f);
}

// Runs the model for one frame. The control inputs are updated ahead of the motion so that the
// sub-steps work with this frame's stick, collective and pedals.
void update_flight_dynamics(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	if (!dynamics_hold)
	{
		update_dynamics_waypoint_check();
		update_cyclic();
		update_collective();
		update_pedal();
		// The vector model takes the place of the sub-steps, so no forces are built in that case.
		if (command_line.command_line_vector_flight_model)
			update_vector_flight();
		else
			update_dynamics_sub_steps();
	}
	// Outside the hold test, so repairs, fuel and lasting damage proceed while the gunship is
	// held.
	update_dynamics_refuelling();
	update_dynamics_damage_over_time();
	// Applies to either way of moving, and also while held.
	d->forward_velocity.value = std::fmin(std::fmax(d->forward_velocity.value, -194.0354016648213f), 388.0708033296426f);
}

void update_dynamics_sub_steps(void)
{
	dynamics_record *d = current_flight_dynamics;
	const int n = get_dynamics_sub_step_count(delta_time);
	d->sub_steps_left = n;
	d->sub_step_time = delta_time / (float)n;
	// Leaves before set_entity_from_dynamics, which treats an unknown type as a fatal error.
	if (d->gunship_type < 0 || d->gunship_type > 3)
		return;
	aircraft *raw = get_gunship_aircraft();
	// Inside the loop the counter holds the steps still to come: three steps see 2, 1 and 0. The 0
	// marks the last one for update_dynamics_sub_step; after the loop the counter is -1.
	while (d->sub_steps_left--)
	{
		// Looked up again for each sub-step because the position has moved;
		// set_entity_from_dynamics takes ground height and terrain type from it.
		if (raw)
			get_terrain_elevation((float)d->position[0], (float)d->position[2], &raw->terrain_info);
		if (get_dynamics_eastern_model(d->gunship_type))
			update_drask_dynamics_sub_step();
		else
			update_falxon_dynamics_sub_step();
	}
	// Collisions are handled once per frame, after the motion. The entity is then written again so
	// that it shows any change they made to the record.
	update_dynamics_collisions();
	set_entity_from_dynamics();
	if (get_dynamics_option(DYNAMICS_OPTIONS_DRAW_FLIGHT_PATH))
	{
		draw_dynamics_forces();
		// Catches up on the expiry that the last sub-step left out for the drawing.
		update_dynamics_force_list();
	}
}

// Derives the instrument readings from the record and writes the state to the entity, bounding
// velocity and position on the way. Called after each sub-step and once more after the collisions.
void set_entity_from_dynamics(void)
{
	dynamics_record *d = current_flight_dynamics;
	entity *gunship = dynamics_gunship;
	// The type indexes the aircraft database just below, so a bad value must not get that far.
	if (d->gunship_type < 0 || d->gunship_type > 3)
		report_fatal_error("DYNAMICS: unknown gunship type");
	const float cg_to_ground = aircraft_database[d->gunship_type].centre_of_gravity_to_ground_distance;
	aircraft *raw = get_gunship_aircraft();
	const float terrain = raw ? raw->terrain_info.height : 0.0f;

	const float f = get_airspeed_density_factor(d->altitude.value);
	d->indicated_airspeed.value = d->forward_velocity.value * f;
	d->indicated_lateral_airspeed.value = d->lateral_velocity.value * f;
	// Heights are shown from the ground contact point instead of the centre of gravity. With
	// altitude 120, terrain at 100 and a distance of 2, the barometric reading is 118 and the
	// radar reading 18.
	d->barometric_altitude.value = std::fmax(0.0f, d->altitude.value - cg_to_ground);
	d->radar_altitude.value = std::fmax(0.0f, d->altitude.value - terrain - cg_to_ground);
	d->instrument_scale.value = 1.0f;
	// Two engines share one indicator, which shows the stronger of them.
	d->engine_torque_indicator.value = std::fmax(0.0f, std::fmax(d->left_engine_torque.value, d->right_engine_torque.value));
	d->engine_rpm_indicator.value = std::fmax(0.0f, std::fmax(d->left_engine_rpm.value, d->right_engine_rpm.value));
	// The readings above are kept up to date even without an entity.
	if (!gunship)
		return;

	set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_PITCH, d->main_rotor_pitch.value);
	set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_ROLL, d->main_rotor_roll.value);
	set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, d->main_rotor_rpm.value);
	set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE, d->main_rotor_coning_angle.value);
	set_local_entity_float_value(gunship, FLOAT_TYPE_TAIL_ROTOR_RPM, d->tail_rotor_rpm.value);

	// Limits each body axis before the forward part is stored as the entity's velocity.
	d->body_velocity.x = std::fmin(std::fmax(d->body_velocity.x, -100.0f), 300.0f);
	d->body_velocity.y = std::fmin(std::fmax(d->body_velocity.y, -100.0f), 300.0f);
	d->body_velocity.z = std::fmin(std::fmax(d->body_velocity.z, -100.0f), 300.0f);
	set_local_entity_float_value(gunship, FLOAT_TYPE_VELOCITY, d->body_velocity.z);
	set_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &d->world_velocity);

	bound_double_position_to_adjusted_map_volume(&d->position[0], &d->position[1], &d->position[2]);
	// Without an aircraft or its terrain data this is false and the rule for other terrain
	// applies.
	const int land = raw && get_terrain_type_class(get_terrain_point_data_type(&raw->terrain_info)) == TERRAIN_CLASS_LAND;
	if (land)
		d->position[1] = bound_double(d->position[1], 0.0, maximum_map_y);
	else
	{
		// Off land the gunship may sink to -2, so that it can pass the crash depth of -1.5. A
		// lower bound of 0, as on land, would stop it from ever getting there.
		d->position[1] = bound_double(d->position[1], -2.0, maximum_map_y);
		if (d->position[1] <= -1.5)
			crash_dynamics(0, nullptr);
	}
	// The record keeps the position in double precision; it is narrowed to float after all bounds
	// have been applied.
	const vec3d position = {(float)d->position[0], (float)d->position[1], (float)d->position[2]};
	set_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	// Repeated matrix products let the length of the axes drift. Scaling each row back to 1 keeps
	// the error from building up over the sub-steps.
	for (int row = 0; row < 3; row++)
	{
		vec3d axis = {d->attitude[row][0], d->attitude[row][1], d->attitude[row][2]};
		normalise_any_3d_vector(&axis);
		d->attitude[row][0] = axis.x, d->attitude[row][1] = axis.y, d->attitude[row][2] = axis.z;
	}
	set_local_entity_attitude_matrix(gunship, d->attitude);
}

// Counts flight time and checks whether the current waypoint has been reached. Nothing happens
// without a gunship or waypoint, or while landed.
void update_dynamics_waypoint_check(void)
{
	entity *gunship = dynamics_gunship;
	if (!gunship)
		return;
	entity *waypoint = get_local_entity_parent(gunship, LIST_TYPE_CURRENT_WAYPOINT);
	if (!waypoint || get_local_entity_int_value(gunship, INT_TYPE_LANDED))
		return;
	get_front_end_record_functions().update_debriefing_flight_time();
	entity *internal = get_local_entity_first_child(gunship, LIST_TYPE_WAYPOINT);
	// The flight time above is counted on any machine, but reaching a waypoint is decided on the
	// server alone.
	if (!internal || get_comms_model() != COMMS_MODEL_SERVER)
		return;
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &b);
	// The factor of 1/16 on a squared distance equals a quarter of the distance: 400 away gives
	// 10000, the square of 100.
	const double range = 0.0625 * (double)get_2d_range_squared(&a, &b);
	if (notify_local_entity(WAYPOINT_REACHED, waypoint, gunship, range) == 7)
	{
		// Logged before moving on, while the reached waypoint is still the current one.
		get_front_end_record_functions().add_player_log_waypoint_time(get_local_entity_int_value(gunship, INT_TYPE_GUNSHIP_TYPE),
			get_local_entity_int_value(waypoint, INT_TYPE_TIME));
		take_player_next_waypoint(gunship, waypoint);
	}
}

// Share of the tank that is left, for example 0.5 at 568.18 of 1136.36. A capacity of zero gives 0
// and avoids the division. Needs a current record.
float get_dynamics_fuel_fraction(void)
{
	const dynamics_record *d = current_flight_dynamics;
	return d->fuel.max != 0.0f ? d->fuel.value / d->fuel.max : 0.0f;
}
