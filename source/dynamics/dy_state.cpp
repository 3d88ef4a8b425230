// The engines, rotors, power, air and motion of one sub-step, and the airspeed density
// factor the instruments use.

#include <cmath>

#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"

namespace
{
// The square root of the standard atmosphere's density ratio every 1000 feet.
const float density_factor_table[71] = {
	1.0f, 0.985f, 0.971f, 0.957f, 0.942f, 0.928f, 0.914f, 0.9f, 0.887f, 0.873f, 0.859f, 0.846f, 0.833f, 0.819f, 0.806f,
	0.793f, 0.78f, 0.768f, 0.755f, 0.742f, 0.73f, 0.718f, 0.705f, 0.693f, 0.681f, 0.669f, 0.653f, 0.646f, 0.635f, 0.623f,
	0.612f, 0.601f, 0.589f, 0.578f, 0.568f, 0.557f, 0.546f, 0.533f, 0.521f, 0.508f, 0.496f, 0.485f, 0.473f, 0.462f, 0.451f,
	0.44f, 0.43f, 0.419f, 0.409f, 0.4f, 0.39f, 0.381f, 0.372f, 0.363f, 0.354f, 0.346f, 0.337f, 0.329f, 0.322f, 0.314f,
	0.307f, 0.299f, 0.292f, 0.285f, 0.278f, 0.272f, 0.265f, 0.259f, 0.252f, 0.246f, 0.241f};

// Half of gravity: wheels on the ground hold against a slope of up to about 26 degrees.
const float ground_grip_deceleration = 0.5f * 9.81f;

float clamp(float x, float low, float high)
{
	return x < low ? low : (x > high ? high : x);
}

void clamp_variable(dynamics_variable &v)
{
	v.value = clamp(v.value, v.min, v.max);
}

entity *gunship(void)
{
	return get_dynamics_gunship();
}

// With no gunship this gives 0, so callers treat that case as airborne.
int gunship_landed(void)
{
	return gunship() && get_local_entity_int_value(gunship(), INT_TYPE_LANDED);
}

// Runs one engine for one sub-step. The left and right wrappers pass in that engine's own
// variables, flag, heating rates and fire damage, so both engines share these rules.
void update_engine(dynamics_variable &torque, dynamics_variable &rpm, dynamics_variable &temperature, int over_torque_flag,
	float western_heating, float eastern_heating, int fire_damage)
{
	dynamics_record *d = current_flight_dynamics;
	const float t = d->sub_step_time;
	// The factor stays at 1 until the collective passes 120, since 120 * 0.00833 = 1; only beyond
	// that does it raise the torque ceiling.
	const float f = std::fmax(1.0f, d->collective.value * 0.008333333333333333f);
	torque.max = (100.0f - d->collective.delta) * f;
	// Torque closes on its ceiling at a rate equal to the gap, limited to 5 a second. From 60
	// towards 100 it climbs 5 a second until it reaches 95, then ever more slowly.
	const float r = clamp(torque.max - torque.value, -5.0f, 5.0f);
	torque.delta = r;
	// A damaged engine, or one whose fuel has gone below zero, loses torque in proportion to what
	// is left, so it runs down smoothly instead of stopping at once.
	if (torque.damaged || d->fuel.value < 0.0f)
		torque.value -= torque.value * t;
	else
		torque.value += r * t;
	if (get_dynamics_option(DYNAMICS_OPTIONS_OVER_TORQUE))
	{
		// Above 101 the excess heats the engine: at 111 with a factor of 0.43 the temperature
		// gains 4.3 a second. At 101 or below it drifts back towards 800, closing the gap by its
		// own size per second.
		if (rpm.value > 101.0f)
		{
			const float k = get_dynamics_eastern_model(d->gunship_type) ? eastern_heating : western_heating;
			d->flags |= over_torque_flag;
			temperature.value += (rpm.value - 101.0f) * k * t;
		}
		else
		{
			d->flags &= ~over_torque_flag;
			temperature.value -= (temperature.value - 800.0f) * t;
		}
	}
	// Tested whether or not the over-torque option is on, and repeated in each sub-step for as
	// long as the temperature stays at or above its maximum.
	if (temperature.value >= temperature.max)
		apply_dynamics_damage(fire_damage, 0);
}

// Gives the speed that both rotor rpm updates chase. The sum is divided by the number of undamaged
// engines, so once a damaged engine's torque has run down to 0, a survivor at 100 still gives 100,
// not 50. With both damaged the divisor is 0 and the result is 0.
float get_engine_average(void)
{
	const dynamics_record *d = current_flight_dynamics;
	const int divisor = 2 - (d->left_engine_torque.damaged ? 1 : 0) - (d->right_engine_torque.damaged ? 1 : 0);
	return divisor ? (d->left_engine_torque.value + d->right_engine_torque.value) / (float)divisor : 0.0f;
}
}

// Takes an altitude in metres and interpolates linearly between the two table entries around it.
// Altitudes below zero use the first entry.
float get_airspeed_density_factor(float altitude)
{
	float feet = altitude * 3.280839895013124f;
	// Stopping one foot short of 70000 keeps the index at 69 or less, so the read of entry i + 1
	// ends at 70, the last in the table.
	feet = clamp(feet, 0.0f, 69999.0f);
	int i;
	convert_float_to_int(feet * 0.001f, &i);
	if (i < 0)
		i = 0;
	if (i > 69)
		i = 69;
	return density_factor_table[i] + (std::fmod(feet, 1000.0f) / 1000.0f) * (density_factor_table[i + 1] - density_factor_table[i]);
}

float get_indicated_airspeed(float true_airspeed, float altitude)
{
	return true_airspeed * get_airspeed_density_factor(altitude);
}

// The exact inverse of get_indicated_airspeed at the same altitude. The smallest table entry is
// 0.241, so the division never meets a zero.
float get_true_airspeed(float indicated_airspeed, float altitude)
{
	return indicated_airspeed / get_airspeed_density_factor(altitude);
}

// Weighs the power the rotor needs against what is available and leaves the shortfall in
// power_deficit, which update_dynamics_motion turns into lift_deficit. It reads the thrust and
// induced power that update_main_rotor_thrust stores, so a call before that one works with older
// values.
void update_dynamics_power(void)
{
	dynamics_record *d = current_flight_dynamics;
	d->power_required.value = (d->main_rotor_thrust.value - d->vertical_velocity.value * 0.1f) * d->main_rotor_induced_power.value;
	const float s = d->lateral_velocity.max + d->forward_velocity.max;
	const float v = std::fabs(d->lateral_velocity.value) + std::fabs(d->forward_velocity.value);
	// The speed term runs from 20 at rest to 40 at v = s, and the drag term grows with the square
	// of the speed. At half of s they are 30 and 2.5% of the power required. The other branch
	// gives the values for v = 0 without dividing by s.
	if (v != 0.0f)
	{
		d->power_speed_term.value = v * (20.0f / s) + 20.0f;
		d->power_drag_term.value = d->power_required.value * v * v / (s * s) * 0.1f;
	}
	else
	{
		d->power_speed_term.value = 20.0f;
		d->power_drag_term.value = 0.0f;
	}
	// Blade pitch lowers this share from 50 at zero pitch to 30 at full pitch.
	float p = 50.0f - 20.0f * d->main_rotor_blade_pitch.value / d->main_rotor_blade_pitch.max;
	const float w = d->forward_velocity.value;
	// The share falls in a straight line to half of p at a forward speed of 30.92, then climbs
	// again as speed rises. Both formulas give half of p at the changeover, so there is no jump.
	if (w < 30.92219228305802f)
		p = p - 0.5f * p * w * 0.03233923361080355f;
	else
		p = p - 0.5f * p * (d->forward_velocity.max - w + 30.92219228305802f) / d->forward_velocity.max;
	d->power_pitch_term.value = p;
	// The three terms add up as percentages of power_required.max. At rest with zero blade pitch
	// they are 50 + 20 + 0, so 70% is available.
	d->power_available.value = (p + d->power_speed_term.value + d->power_drag_term.value) * 0.01f * d->power_required.max;
	d->power_deficit.value = std::fmax(0.0f, d->power_required.value - d->power_available.value);
}

// The western and eastern heating differ by engine (0.43 / 0.5, 0.3 / 0.37).
void update_left_engine(void)
{
	dynamics_record *d = current_flight_dynamics;
	update_engine(d->left_engine_torque, d->left_engine_rpm, d->left_engine_temperature, DYNAMICS_FLAG_LEFT_ENGINE_OVER_TORQUE, 0.43f, 0.3f,
		DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE);
}

void update_right_engine(void)
{
	dynamics_record *d = current_flight_dynamics;
	update_engine(d->right_engine_torque, d->right_engine_rpm, d->right_engine_temperature, DYNAMICS_FLAG_RIGHT_ENGINE_OVER_TORQUE, 0.5f, 0.37f,
		DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE);
}

// Turns the stick and collective positions into rotor angles and advances the drawn rotation.
// update_main_rotor_thrust later reads the revolutions and blade pitch set here.
void update_main_rotor_controls(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float t = d->sub_step_time;
	const float two_pi = 2.0f * (float)M_PI;
	if (d->main_rotor_rpm.max != 0.0f)
	{
		// Full rpm means 4.5 turns a second.
		d->main_rotor_revolutions.value = d->main_rotor_rpm.value / d->main_rotor_rpm.max * 4.5f;
		d->main_rotor_angle.value += d->main_rotor_revolutions.value * two_pi * t;
		// A single correction is enough while a sub-step turns the rotor by less than one full
		// circle, which at 4.5 turns a second means less than about 0.22 seconds.
		if (d->main_rotor_angle.value > two_pi)
			d->main_rotor_angle.value -= two_pi;
		else if (d->main_rotor_angle.value < 0.0f)
			d->main_rotor_angle.value += two_pi;
	}
	const float r = d->main_rotor_blade_pitch.max - d->main_rotor_blade_pitch.min;
	d->main_rotor_cyclic_pitch_horizontal.value = d->main_rotor_blade_pitch.min + r * d->cyclic_horizontal.value * 0.01f;
	d->main_rotor_cyclic_pitch_vertical.value = d->main_rotor_blade_pitch.min + r * d->cyclic_vertical.value * 0.01f;

	const float c = d->collective.value * 0.01f;
	// Squaring makes the low end of the lever gentle: a collective of 50 gives 25% of the blade
	// pitch range, 100 gives all of it, and anything above 100 is held at 100%.
	const float p = clamp(100.0f * c * c, 0.0f, 100.0f);
	// The damaged value of 0 still goes through the clamp below, so it ends at the minimum pitch
	// if that is above zero.
	d->main_rotor_blade_pitch.value = d->main_rotor_blade_pitch.damaged ? 0.0f : d->main_rotor_blade_pitch.min + r * p * 0.01f;
	clamp_variable(d->main_rotor_blade_pitch);

	// A centred stick gives no tilt. With a stick range of -100 to 100, full stick gives 100 /
	// 200, half of the roll span, on either side. The pitch below works the same way with its sign
	// reversed.
	d->main_rotor_roll.value = d->main_rotor_roll.damaged ? 0.0f
		: d->cyclic_horizontal.value / (d->cyclic_horizontal.max - d->cyclic_horizontal.min) * (d->main_rotor_roll.max - d->main_rotor_roll.min);
	clamp_variable(d->main_rotor_roll);
	d->main_rotor_pitch.value = d->main_rotor_pitch.damaged ? 0.0f
		: -d->cyclic_vertical.value / (d->cyclic_vertical.max - d->cyclic_vertical.min) * (d->main_rotor_pitch.max - d->main_rotor_pitch.min);
	clamp_variable(d->main_rotor_pitch);
}

void update_tail_rotor_pitch(void)
{
	dynamics_record *d = current_flight_dynamics;
	dynamics_variable &pitch = d->tail_rotor_blade_pitch;
	// The degree and radian factors cancel, which leaves pedal / pedal.max * pitch.max: half pedal
	// asks for half of the maximum pitch.
	const float target = d->pedal.value / (d->pedal.max / (pitch.max * 57.29577951f)) * 0.01745329252f;
	// The blades close the gap at twice its size per second, so they lag the pedal instead of
	// jumping to it.
	pitch.delta = (target - pitch.value) * 2.0f;
	if (pitch.damaged)
		pitch.value = 0.0f;
	else
		pitch.value += pitch.delta * d->sub_step_time;
	clamp_variable(pitch);
}

// Under power the rotor follows the engine average. With the engines shut down or the rotor
// damaged, the air flow and the collective decide whether it slows or gains speed.
void update_main_rotor_rpm(void)
{
	dynamics_record *d = current_flight_dynamics;
	float rate;
	if ((d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) || d->main_rotor_rpm.damaged)
	{
		// On the ground the -10 is cut to -5 by the clamp below, so a rotor at 100 stops in 20
		// seconds.
		if (gunship_landed())
			rate = -10.0f;
		else
			rate = 2.0f - 12.0f * (d->collective.value / d->collective.max) * (1.0f - d->forward_velocity.value / d->forward_velocity.max);
	}
	else
		rate = get_engine_average() - d->main_rotor_rpm.value;
	rate = clamp(rate, -5.0f, 5.0f);
	d->main_rotor_rpm.delta = rate;
	d->main_rotor_rpm.value = clamp(d->main_rotor_rpm.value + rate * d->sub_step_time, 0.0f, d->main_rotor_rpm.max);
}

// Follows the engine average up to 10 a second, twice the main rotor's limit. When shut down or
// damaged it runs down to zero, with no gain from the air flow.
void update_tail_rotor_rpm(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float target = ((d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) || d->tail_rotor_rpm.damaged) ? 0.0f : get_engine_average();
	const float rate = clamp(target - d->tail_rotor_rpm.value, -10.0f, 10.0f);
	d->tail_rotor_rpm.delta = rate;
	d->tail_rotor_rpm.value = clamp(d->tail_rotor_rpm.value + rate * d->sub_step_time, 0.0f, 100.0f);
}

void update_main_rotor_coning(void)
{
	dynamics_record *d = current_flight_dynamics;
	dynamics_variable &coning = d->main_rotor_coning_angle;
	// The target goes from the minimum angle with no lift deficit to the maximum at a full one.
	// The angle then closes on it by the size of the gap per second, within about -3 to 10
	// degrees.
	const float target = coning.min + (coning.max - coning.min) / d->lift_deficit.max * d->lift_deficit.value;
	coning.value = clamp(coning.value + (target - coning.value) * d->sub_step_time, -0.052359879f, 0.17453292f);
}

void update_main_rotor_thrust(void)
{
	dynamics_record *d = current_flight_dynamics;
	dynamics_variable &thrust = d->main_rotor_thrust;
	if (!(d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN))
	{
		float f = d->main_rotor_rpm.max != 0.0f ? d->main_rotor_rpm.value / d->main_rotor_rpm.max : 0.0f;
		const float revolutions = d->main_rotor_revolutions.value;
		// Takes off a share for the yaw rate measured against the rotor's own turning rate. Slow
		// rotors skip it, as the divisor shrinks towards zero with the revolutions.
		if (std::fabs(revolutions) > 1.0f)
			f = f - d->heading.delta / (revolutions * 2.0f * (float)M_PI * d->sub_step_time) * 5.0f;
		const dynamics_variable &pitch = d->main_rotor_blade_pitch;
		thrust.value = (thrust.min + (thrust.max - thrust.min) * (pitch.value - pitch.min) / (pitch.max - pitch.min)) * f;
	}
	else
	{
		// Without engines the thrust comes from the descent: the faster the gunship sinks, the
		// more it gets, up to thrust.max, and it is then scaled by the rotor speed that is left.
		thrust.value = clamp(-d->world_velocity.y, thrust.min, thrust.max);
		if (d->main_rotor_rpm.max != 0.0f)
			thrust.value *= d->main_rotor_rpm.value / d->main_rotor_rpm.max;
	}
	// Thin air weakens the thrust in both cases, and the induced power below uses the weakened
	// value.
	thrust.value *= d->air_density.value / d->air_density.max;
	d->main_rotor_induced_power.value =
		thrust.value * (thrust.value - d->vertical_velocity.value * 0.1f) * (d->air_density.value * 2.0f * d->main_rotor_area.value) * 0.0625f;
}

void update_tail_rotor_thrust(void)
{
	dynamics_record *d = current_flight_dynamics;
	float torque = 0.0f;
	const float max_pitch = d->tail_rotor_blade_pitch.max;
	// The maximum pitch cancels out here. With the torque damaged or cross coupling off the target
	// stays 0, and main_rotor_torque fades towards it instead of dropping at once.
	if (!d->main_rotor_torque.damaged && get_dynamics_option(DYNAMICS_OPTIONS_CROSS_COUPLING))
		torque = d->main_rotor_rpm.value * 628.3185307f * d->main_rotor_diameter.value * max_pitch / (d->tail_rotor_arm.value * 1649.0f) / max_pitch;
	d->main_rotor_torque.value += (torque - d->main_rotor_torque.value) * d->sub_step_time;
	// Neutral pitch gives the main rotor's torque as a fraction and full pitch gives 1. With a
	// torque of 40 and half pitch, 40 + 60 / 2 = 70, so k is 0.7 and the thrust at full rpm is
	// 0.35.
	const float k = (d->main_rotor_torque.value + (100.0f - d->main_rotor_torque.value) / max_pitch * d->tail_rotor_blade_pitch.value) * 0.01f;
	d->tail_rotor_thrust.value = 0.0f;
	if (d->tail_rotor_rpm.max != 0.0f)
		d->tail_rotor_thrust.value = d->tail_rotor_rpm.value / d->tail_rotor_rpm.max * k * 0.5f;
}

void update_air_density(void)
{
	dynamics_record *d = current_flight_dynamics;
	// Density falls linearly with height, from its maximum at 0 to its minimum at 10000; halfway
	// up it is midway between the two.
	d->air_density.value = d->air_density.max - (d->air_density.max - d->air_density.min) * 0.0001f * (float)d->position[1];
}

// Integrates acceleration into velocity and then velocity into position, so each move uses the new
// velocity. Velocity is kept in world axes, and the body axis speeds the other updates read are
// derived from it here.
void update_dynamics_motion(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float t = d->sub_step_time;
	d->lift_deficit.value = d->power_deficit.value * 50.0f / d->mass.value;

	multiply_matrix3x3_vec3d(&d->world_acceleration, d->attitude, &d->body_acceleration);
	d->world_velocity.x += d->world_acceleration.x * t;
	d->world_velocity.y += d->world_acceleration.y * t;
	d->world_velocity.z += d->world_acceleration.z * t;
	if (gunship_landed())
	{
		// The ground's grip on the wheels: it takes up to its own deceleration off the
		// rolling speed each sub-step, so the pull of a tilt or a slope never starts a
		// gunship at rest rolling, whatever the sub-step; the ground carries it, so only
		// a lift moves it up and nothing sinks it.
		const float grip = ground_grip_deceleration * t;
		// With a sub-step of 0.02 seconds the grip is about 0.098: a roll of 1 keeps about 90% of
		// its speed, and one of 0.05 stops dead.
		const float rolling = std::sqrt(d->world_velocity.x * d->world_velocity.x + d->world_velocity.z * d->world_velocity.z);
		const float kept = rolling > grip ? (rolling - grip) / rolling : 0.0f;
		d->world_velocity.x *= kept;
		d->world_velocity.z *= kept;
		d->world_velocity.y = std::fmax(0.0f, d->world_velocity.y);
	}
	d->vertical_speed.value = d->world_velocity.y;

	// The attitude is a rotation, so its transpose undoes it and brings world axes back to body
	// axes. This must follow the ground grip, or the body speeds would miss it.
	multiply_transpose_matrix3x3_vec3d(&d->body_velocity, d->attitude, &d->world_velocity);
	d->lateral_velocity.value = d->body_velocity.x;
	d->vertical_velocity.value = d->body_velocity.y;
	d->forward_velocity.value = d->body_velocity.z;
	d->lateral_velocity.delta = d->world_acceleration.x * t;
	d->vertical_velocity.delta = d->world_acceleration.y * t;
	d->forward_velocity.delta = d->world_acceleration.z * t;

	d->position[0] += (double)(d->world_velocity.x * t);
	d->position[1] += (double)(d->world_velocity.y * t);
	d->position[2] += (double)(d->world_velocity.z * t);
	bound_double_position_to_adjusted_map_volume(&d->position[0], &d->position[1], &d->position[2]);

	entity *en = gunship();
	aircraft *raw = en ? get_aircraft_data(en) : nullptr;
	const int land = raw && get_terrain_type_class(get_terrain_point_data_type(&raw->terrain_info)) == TERRAIN_CLASS_LAND;
	// Over land the floor is 0. Over any other terrain class, or with no gunship, the position may
	// go down to -1.
	d->position[1] = bound_double(d->position[1], land ? 0.0 : -1.0, maximum_map_y);

	if (gunship_landed())
	{
		// Only the displayed speed is cleared. world_velocity.y is left alone, so a lift that has
		// begun carries on into the next sub-step.
		d->vertical_speed.value = 0.0f;
		if (d->flags & DYNAMICS_FLAG_WHEEL_BRAKE)
		{
			// At a sub-step of 0.02 seconds this takes off 80% of the speed. The position has
			// already been moved, so the brake shows in the next sub-step.
			d->world_velocity.x -= d->world_velocity.x * 40.0f * t;
			d->world_velocity.z -= d->world_velocity.z * 40.0f * t;
		}
	}
	d->altitude.value = (float)d->position[1];
	d->altitude.min = en ? get_local_entity_float_value(en, FLOAT_TYPE_TERRAIN_ELEVATION) : 0.0f;
}
