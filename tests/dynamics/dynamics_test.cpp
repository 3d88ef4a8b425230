// The flight model from its own numbers: sub-steps, the density table, the controls,
// the rotor state, the force terms and their integration, the force list, damage and
// repair, collisions and landings, and short flights over flat land.

#include <cmath>

#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_main.h"
#include "source/global_options.h"
#include "source/options.h"
#include "tests/dynamics/dynamics_world.h"

namespace
{

struct DynamicsCore : DynamicsTest
{
	// An airborne gunship at 100 m over the flat ground, engines running, auto pilot off.
	void fly_airborne(void)
	{
		fly({6000.0f, 100.0f, 6000.0f}, 0);
		set_dynamics_auto_pilot(0);
	}
};

TEST(DynamicsSubSteps, FiftyAFrameSecondWithChopRounding)
{
	struct { float frame_time; int steps; } cases[] = {{0.02f, 2}, {0.0199f, 1}, {1.0f, 51}, {0.1f, 6}, {1.0f / 30.0f, 2}, {0.0f, 1}};
	for (const auto &c : cases)
		EXPECT_EQ(get_dynamics_sub_step_count(c.frame_time), c.steps) << c.frame_time;
}

TEST(DynamicsDensity, TableInterpolatesAndClamps)
{
	EXPECT_FLOAT_EQ(get_airspeed_density_factor(0.0f), 1.0f);
	EXPECT_FLOAT_EQ(get_airspeed_density_factor(-50.0f), 1.0f);
	EXPECT_NEAR(get_airspeed_density_factor(10000.0f / 3.280839895013124f), 0.859f, 1e-4f);
	EXPECT_NEAR(get_airspeed_density_factor(500.0f / 3.280839895013124f), 0.9925f, 1e-4f);
	const float top = 0.246f + 0.999f * (0.241f - 0.246f);
	EXPECT_NEAR(get_airspeed_density_factor(30000.0f), top, 1e-4f);
	EXPECT_NEAR(get_indicated_airspeed(100.0f, 30000.0f), 100.0f * top, 1e-3f);
	EXPECT_NEAR(get_true_airspeed(100.0f * top, 30000.0f), 100.0f, 1e-3f);
}

TEST_F(DynamicsCore, SetUpInTheAirStartsTheAutoPilotAndOnTheGroundShutsDown)
{
	fly({6000.0f, 100.0f, 6000.0f}, 0);
	EXPECT_EQ(get_dynamics_auto_pilot(), 1);
	EXPECT_FLOAT_EQ(current_flight_dynamics->cyclic_vertical_trim.value, 6.0f);
	EXPECT_EQ(current_flight_dynamics->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN, 0);
	EXPECT_STREQ(get_top_event_set_name(), "flight_dynamics");
	deinitialise_flight_dynamics();
	EXPECT_EQ(current_flight_dynamics, nullptr);
	EXPECT_STRNE(get_top_event_set_name(), "flight_dynamics");

	fly({6000.0f, 1.5f, 6000.0f}, 1);
	const int flags = current_flight_dynamics->flags;
	EXPECT_NE(flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN, 0);
	EXPECT_NE(flags & DYNAMICS_FLAG_WHEEL_BRAKE, 0);
	EXPECT_EQ(get_dynamics_auto_pilot(), 0);
}

TEST_F(DynamicsCore, HitPointsBecomeDamageAtSetUp)
{
	struct { int level; int damage; } cases[] = {{100, 0x1}, {80, 0x1 | DYNAMICS_DAMAGE_LEFT_ENGINE}, {50, 0x1 | DYNAMICS_DAMAGE_RIGHT_ENGINE},
		{35, 0x1 | DYNAMICS_DAMAGE_LOW_HYDRAULICS}, {25, 0x1 | DYNAMICS_DAMAGE_STABILISER}};
	for (const auto &c : cases)
	{
		gunship = create_stand_in_gunship({6000.0f, 100.0f, 6000.0f}, 0);
		const int initial = get_local_entity_int_value(gunship, INT_TYPE_INITIAL_DAMAGE_LEVEL);
		set_local_entity_int_value(gunship, INT_TYPE_DAMAGE_LEVEL, initial * c.level / 100);
		initialise_flight_dynamics(gunship);
		EXPECT_EQ(current_flight_dynamics->damage, c.damage) << c.level;
		deinitialise_flight_dynamics();
	}
	EXPECT_FLOAT_EQ(get_dynamics_damage_ratio(5, 0), 1.0f);
	EXPECT_FLOAT_EQ(get_dynamics_damage_ratio(1, 3), 1.0f / 3.0f);
}

TEST_F(DynamicsCore, KeyboardCyclicCentresOnTheTrim)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	set_delta_time(1.0f / 30.0f);
	d->cyclic_horizontal_trim.value = 0.0f;
	// a frame at 30 frames a second: 50 x 1/60 x 0.75 (0.0625 assisted) of the way back
	for (int assistance : {0, 1})
	{
		set_dynamics_option(DYNAMICS_OPTIONS_KEYBOARD_ASSISTANCE, assistance);
		d->cyclic_horizontal.value = 50.0f;
		d->cyclic_horizontal_rate.value = 0.0f;
		update_cyclic();
		EXPECT_FLOAT_EQ(d->cyclic_horizontal.value, assistance ? 50.0f * (1.0f - 50.0f / 60.0f * 0.0625f) : 50.0f * (1.0f - 50.0f / 60.0f * 0.75f));
	}

	// left against a right cyclic halves it and drops the rightward rate
	d->cyclic_horizontal.value = 40.0f;
	d->cyclic_horizontal_rate.value = 3.0f;
	d->cyclic_keys = 1;
	update_cyclic();
	EXPECT_FLOAT_EQ(d->cyclic_horizontal_rate.value, -50.0f / 60.0f);
	EXPECT_NEAR(d->cyclic_horizontal.value, 20.0f - 25.0f * (50.0f / 60.0f) * 0.5f / 30.0f, 1e-4f);
}

// The cyclic keys move the cyclic alike at any frame rate, as they move it at 30 frames
// a second: half a second of key, and a key's short push with its coasting and
// centring after it.
TEST_F(DynamicsCore, CyclicKeysAnswerAlikeAtAnyFrameRate)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	set_dynamics_option(DYNAMICS_OPTIONS_KEYBOARD_ASSISTANCE, 1);
	struct { float frame_rate, held, released; } rows[] = {{20.0f, 0, 0}, {30.0f, 0, 0}, {60.0f, 0, 0}, {144.0f, 0, 0}};
	auto run = [&](float seconds, float frame_rate) {
		const int frames = (int)std::lround(seconds * frame_rate);
		for (int i = 0; i < frames; i++)
			update_cyclic();
	};
	for (auto &row : rows)
	{
		set_delta_time(1.0f / row.frame_rate);
		d->cyclic_horizontal.value = d->cyclic_horizontal_trim.value = d->cyclic_horizontal_rate.value = 0.0f;
		d->cyclic_keys = 2;   // right
		run(0.5f, row.frame_rate);
		row.held = d->cyclic_horizontal.value;
		d->cyclic_horizontal.value = d->cyclic_horizontal_rate.value = 0.0f;
		run(0.3f, row.frame_rate);
		d->cyclic_keys = 0;
		run(0.5f, row.frame_rate);
		row.released = d->cyclic_horizontal.value;
	}
	// at 30 frames a second the key's half second gave 73 to 83 percent, by the frame
	// the key went down in
	EXPECT_GT(rows[1].held, 73.0f);
	EXPECT_LT(rows[1].held, 83.0f);
	EXPECT_GT(rows[1].released, 10.0f);
	for (const auto &row : rows)
	{
		EXPECT_NEAR(row.held, rows[1].held, 0.05f * rows[1].held) << row.frame_rate;
		EXPECT_NEAR(row.released, rows[1].released, 0.05f * rows[1].released) << row.frame_rate;
	}
}

// A damaged stabiliser shifts the centre of gravity with the roll and pitch by the same
// amount a second at any frame rate: half the angle a second, as at 30 frames a second.
TEST_F(DynamicsCore, StabiliserDriftIsPerSecond)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	apply_dynamics_damage(DYNAMICS_DAMAGE_STABILISER, 0);
	for (float frame_rate : {20.0f, 30.0f, 60.0f, 144.0f})
	{
		d->centre_of_gravity.x = d->centre_of_gravity.z = 0.0f;
		d->roll.value = 0.08f;
		d->pitch.value = 0.04f;
		set_delta_time(1.0f / frame_rate);
		for (int i = 0; i < (int)frame_rate; i++)
			update_dynamics_damage_over_time();
		EXPECT_NEAR(d->centre_of_gravity.x, 0.04f, 1e-4f) << frame_rate;
		EXPECT_NEAR(d->centre_of_gravity.z, -0.02f, 1e-4f) << frame_rate;
	}
}

// Hover hold's damping and nudges are per second: at any frame rate it keeps its height
// within 2 m for 20 s, also with a joystick throttle as the collective, which sets the
// collective only when it moves.
TEST_F(DynamicsCore, HoverHoldHoldsHeightAtAnyFrameRateWithKeysOrThrottle)
{
	struct { int collective_input; float frame_rate; } cases[] = {{5, 20.0f}, {5, 30.0f}, {5, 60.0f}, {5, 144.0f}, {1, 30.0f}, {1, 144.0f}};
	float x = 5200.0f;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "collective input " << c.collective_input << ", " << c.frame_rate << " fps");
		global_options.collective_input = c.collective_input;
		joystick_devices[0].current_state.axes[PLATFORM_JOYSTICK_Z] = 0;   // collective 60
		fly({x, 100.0f, 6000.0f}, 0);
		set_dynamics_auto_pilot(0);
		current_flight_dynamics->collective.value = 60.0f;
		toggle_dynamics_hover_hold();
		ASSERT_NE(current_flight_dynamics->flags & DYNAMICS_FLAG_HOVER_HOLD, 0);
		run_frames((int)(20.0f * c.frame_rate), 1.0f / c.frame_rate);
		vec3d p;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
		EXPECT_NEAR(p.y, 100.0f, 2.0f);
		EXPECT_NEAR(p.x, x, 5.0f);
		EXPECT_NEAR(p.z, 6000.0f, 5.0f);
		EXPECT_NE(current_flight_dynamics->flags & DYNAMICS_FLAG_HOVER_HOLD, 0);
		if (c.collective_input == 5)
		{
			// a moved throttle sets the collective (hover hold then nudges it on)
			joystick_devices[0].current_state.axes[PLATFORM_JOYSTICK_Z] = 5000;
			run_frames(1, 1.0f / c.frame_rate);
			EXPECT_NEAR(current_flight_dynamics->collective.value, 90.0f, 1.0f);
		}
		deinitialise_flight_dynamics();
		x += 350.0f;
	}
	joystick_devices[0].current_state = {};
}

TEST_F(DynamicsCore, JoystickCyclicDeadZoneAndThrottle)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	global_options.cyclic_input = 2;
	global_options.collective_input = 5;
	d->cyclic_joystick = 0;
	const float dead_zone = command_line.command_line_dynamics_cyclic_dead_zone;
	command_line.command_line_dynamics_cyclic_dead_zone = 10.0f;
	joystick_devices[0].current_state.axes[PLATFORM_JOYSTICK_X] = 900;    // 9 percent
	joystick_devices[0].current_state.axes[PLATFORM_JOYSTICK_Y] = -2000;  // 20 percent forward
	update_cyclic();
	EXPECT_FLOAT_EQ(d->cyclic_horizontal.value, d->cyclic_horizontal_trim.value);
	EXPECT_FLOAT_EQ(d->cyclic_vertical.value, d->cyclic_vertical_trim.value + 20.0f);

	struct { int axis; int reverse; float collective; } cases[] = {{10000, 0, 120.0f}, {10000, 1, 0.0f}, {0, 0, 60.0f}, {-5000, 0, 30.0f}};
	for (const auto &c : cases)
	{
		joystick_devices[0].current_state.axes[PLATFORM_JOYSTICK_Z] = c.axis;
		set_dynamics_option(DYNAMICS_OPTIONS_REVERSE_THROTTLE_INPUT, c.reverse);
		update_collective();
		EXPECT_FLOAT_EQ(d->collective.value, c.collective) << c.axis << " " << c.reverse;
	}
	command_line.command_line_dynamics_cyclic_dead_zone = dead_zone;
	joystick_devices[0].current_state = {};
}

TEST_F(DynamicsCore, CollectiveKeysMoveItAndItsDeltaIsTheFramesChange)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	set_delta_time(0.1f);
	d->collective.value = 60.0f;
	d->collective_keys = 1;
	update_collective();
	EXPECT_NEAR(d->collective_rate.value, 0.5f, 1e-6f);
	EXPECT_NEAR(d->collective.value, 60.5f, 1e-4f);
	EXPECT_NEAR(d->collective.delta, 0.5f, 1e-4f);
	d->collective_keys = 0;
	update_collective();
	EXPECT_FLOAT_EQ(d->collective_rate.value, 0.0f);
	EXPECT_FLOAT_EQ(d->collective.delta, 0.0f);
}

// A release whose press never reached the key set still lets the control go.
TEST_F(DynamicsCore, ReleaseWithoutPressClearsTheKey)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	queue_key_event(KEY_Q, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(d->collective_keys, 1);
	queue_key_event(KEY_Q, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(d->collective_keys, 0);

	// held while a menu's set holds the table, released there, back to the flight
	queue_key_event(KEY_Z, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(d->pedal_keys, 1);
	push_empty_event_set();
	queue_key_event(KEY_Z, KEY_STATE_UP);
	process_events();
	pop_event_set(nullptr);
	EXPECT_EQ(d->pedal_keys, 0);
	queue_key_event(KEY_Z, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(d->pedal_keys, 1);
}

TEST_F(DynamicsCore, RotorBladePitchAndRpm)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->sub_step_time = 0.1f;
	d->collective.value = 60.0f;
	update_main_rotor_controls();
	EXPECT_NEAR(d->main_rotor_blade_pitch.value, 0.0174532924f + 0.1134464f * 0.36f, 1e-6f);
	d->collective.value = 120.0f;
	update_main_rotor_controls();
	EXPECT_FLOAT_EQ(d->main_rotor_blade_pitch.value, d->main_rotor_blade_pitch.max);

	// both engines damaged: the average is 0 and the rotor spins down at 5 a second
	d->left_engine_torque.damaged = d->right_engine_torque.damaged = 1;
	d->main_rotor_rpm.value = 100.0f;
	update_main_rotor_rpm();
	EXPECT_FLOAT_EQ(d->main_rotor_rpm.delta, -5.0f);
	EXPECT_FLOAT_EQ(d->main_rotor_rpm.value, 99.5f);
	d->left_engine_torque.damaged = d->right_engine_torque.damaged = 0;

	// autorotation at full forward speed gains 2 a second whatever the collective
	d->flags |= DYNAMICS_FLAG_ENGINES_SHUT_DOWN;
	d->forward_velocity.value = d->forward_velocity.max;
	d->main_rotor_rpm.value = 50.0f;
	update_main_rotor_rpm();
	EXPECT_NEAR(d->main_rotor_rpm.delta, 2.0f, 1e-5f);

	// landed with the engines off: -10 held at -5
	set_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	update_main_rotor_rpm();
	EXPECT_FLOAT_EQ(d->main_rotor_rpm.delta, -5.0f);

	// no air above 10000 m: no thrust
	d->flags &= ~DYNAMICS_FLAG_ENGINES_SHUT_DOWN;
	d->position[1] = 10000.0;
	update_air_density();
	update_main_rotor_thrust();
	EXPECT_NEAR(d->main_rotor_thrust.value, 0.0f, 1e-4f);
}

TEST_F(DynamicsCore, ForceListGrowsAndSkipsZero)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->sub_step_time = 0.01f;
	const vec3d up = {0.0f, 1.0f, 0.0f};
	add_dynamics_force("zero", -0.0f, 0.0f, &up, &up, 0);
	EXPECT_EQ(d->number_of_forces, 0);
	for (int i = 0; i < 33; i++)
	{
		const vec3d point = {(float)i, 0.0f, 0.0f};
		add_dynamics_force("", 1.0f, 0.0f, &point, &up, 0);
	}
	EXPECT_EQ(d->force_capacity, 64);
	EXPECT_EQ(d->number_of_forces, 33);
	for (int i = 0; i < 33; i++)
		EXPECT_FLOAT_EQ(d->forces[i].point.x, (float)i);
	update_dynamics_force_list();
	EXPECT_EQ(d->number_of_forces, 0);
}

TEST_F(DynamicsCore, MomentsAndHoverHoldNudge)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->sub_step_time = 0.01f;
	const vec3d point = {0.0f, 0.0f, 2.0f}, up = {0.0f, 1.0f, 0.0f};
	add_dynamics_force("", 3.0f, 0.0f, &point, &up, 0);
	float a, b, c;
	get_dynamics_force_moments(0.0f, 0.0f, 0.0f, &a, &b, &c);
	EXPECT_FLOAT_EQ(a, 6.0f);
	EXPECT_FLOAT_EQ(b, 0.0f);
	EXPECT_FLOAT_EQ(c, 0.0f);
	get_dynamics_force_moments(1.0f, 0.0f, 0.0f, &a, &b, &c);
	EXPECT_FLOAT_EQ(c, 3.0f);
	update_dynamics_force_list();

	// hover hold: a descending gunship with little lift gains 0.1 collective a sub-step of
	// 1/60 s (six a second, whatever the sub-step); the damping is per second too
	d->flags |= DYNAMICS_FLAG_HOVER_HOLD;
	for (float t : {1.0f / 60.0f, 1.0f / 144.0f})
	{
		d->sub_step_time = t;
		d->vertical_velocity.value = -1.0f;
		d->body_velocity = {2.0f, -1.0f, 3.0f};
		d->collective.value = 50.0f;
		const vec3d weak = {0.0f, 0.5f, 0.0f};
		add_dynamics_force("", 1.0f, 0.0f, &up, &weak, 0);
		integrate_dynamics_forces();
		update_dynamics_force_list();
		EXPECT_FLOAT_EQ(d->collective.value, 50.0f + 6.0f * t);
		EXPECT_FLOAT_EQ(d->body_acceleration.x, -(10.0f / 60.0f) * 2.0f);
		EXPECT_FLOAT_EQ(d->body_acceleration.z, -(10.0f / 60.0f) * 3.0f);
		EXPECT_FLOAT_EQ(d->body_acceleration.y, 0.5f);
	}
}

TEST_F(DynamicsCore, LandedTermsLiftWithoutMoment)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->sub_step_time = 0.01f;
	d->main_rotor_rpm.value = 100.0f;
	d->tail_rotor_thrust.value = 0.3f;
	d->body_velocity = d->world_velocity = {1.0f, 0.0f, 10.0f};
	d->forward_velocity.value = 10.0f;
	d->roll.delta = 0.01f;
	const vec3d tail = {0.0f, -0.08022f, -d->tail_rotor_arm.value};
	auto count_at = [&](const vec3d &p) {
		int n = 0;
		for (int i = 0; i < d->force_capacity; i++)
			if (d->forces[i].active && d->forces[i].point.x == p.x && d->forces[i].point.y == p.y && d->forces[i].point.z == p.z)
				n++;
		return n;
	};
	add_dynamics_forces();
	EXPECT_EQ(count_at(tail), 3);   // tail rotor, rotor torque, yaw resistance
	EXPECT_EQ(count_at({0.0f, 0.0f, 7.299f}) > 0, true);
	update_dynamics_force_list();

	set_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	add_dynamics_forces();
	EXPECT_EQ(count_at(tail), 0);
	EXPECT_EQ(count_at({7.299f, 0.0f, 0.0f}), 1);    // only roll resistance
	EXPECT_EQ(count_at({-7.299f, 0.0f, 0.0f}), 0);
	float a, b, c;
	// the rotor terms stand at the origin: only the damping and drag terms turn it
	d->pitch.delta = d->roll.delta = 0.0f;
	update_dynamics_force_list();
	d->body_velocity = d->world_velocity = {0.0f, 0.0f, 0.0f};
	add_dynamics_forces();
	get_dynamics_force_moments(0.0f, 0.0f, 0.0f, &a, &b, &c);
	// gravity at the centre of gravity is all that turns a still, level, landed gunship
	EXPECT_NEAR(a, -0.012f * -9.81f * d->mass.value / (d->mass.max + d->fuel.max), 1e-3f);
	EXPECT_NEAR(c, 0.0f, 1e-4f);
}

TEST_F(DynamicsCore, DamageAppliesPicksAndRepairsAtAKeysite)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	apply_dynamics_damage(DYNAMICS_DAMAGE_LEFT_ENGINE | DYNAMICS_DAMAGE_FUEL_LEAK, 0);
	EXPECT_EQ(d->damage, 0x1 | 0x8 | 0x200);
	EXPECT_TRUE(d->left_engine_rpm.damaged && d->left_engine_torque.damaged);
	EXPECT_EQ(get_dynamics_damage_severe(), 0);
	apply_dynamics_damage(DYNAMICS_DAMAGE_MAIN_ROTOR, 0);
	EXPECT_EQ(get_dynamics_damage_severe(), 1);
	EXPECT_EQ(get_stand_in_state(gunship).main_rotor_damaged, 1);
	repair_dynamics_damage(DYNAMICS_DAMAGE_MAIN_ROTOR);

	// a pick of one bit is that bit or nothing, about half each
	int hits = 0;
	for (int i = 0; i < 400; i++)
	{
		d->damage = 1;
		apply_dynamics_damage(DYNAMICS_DAMAGE_TAIL_ROTOR, 1);
		hits += d->damage == (0x1 | 0x4);
		EXPECT_TRUE(d->damage == 1 || d->damage == (0x1 | 0x4));
	}
	EXPECT_GT(hits, 140);
	EXPECT_LT(hits, 260);
	repair_dynamics_damage(DYNAMICS_DAMAGE_TAIL_ROTOR);
	d->damage = 0x1 | 0x8 | 0x200;

	// at a keysite: the engine takes 30 s, the leak 10 s, then the hit points come back
	entity *keysite = create_bag(BAG_KEYSITE);
	set_dynamics_landed_keysite(keysite);
	set_local_entity_int_value(gunship, INT_TYPE_DAMAGE_LEVEL, 1);
	d->flags |= DYNAMICS_FLAG_REPAIRING;
	d->repair_time = 0.0f;
	set_delta_time(1.0f);
	update_dynamics_repair();
	EXPECT_EQ(d->repair_damage, DYNAMICS_DAMAGE_LEFT_ENGINE);
	EXPECT_EQ(get_dynamics_repair_damage_type(), 3);
	for (int i = 0; i < 30; i++)
		update_dynamics_repair();
	EXPECT_EQ(d->damage & DYNAMICS_DAMAGE_LEFT_ENGINE, 0);
	EXPECT_FALSE(d->left_engine_rpm.damaged);
	EXPECT_EQ(d->repair_damage, DYNAMICS_DAMAGE_FUEL_LEAK);
	for (int i = 0; i < 10; i++)
		update_dynamics_repair();
	EXPECT_EQ(d->damage, 1);
	EXPECT_EQ(d->repair_damage, 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_DAMAGE_LEVEL), get_local_entity_int_value(gunship, INT_TYPE_INITIAL_DAMAGE_LEVEL));
}

TEST_F(DynamicsCore, ReleaseFoldsDamageIntoHitPointsAndInvulnerabilityBlocksIt)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->damage = 0x1 | 0x2 | 0x4;
	set_entity_damage_from_dynamics(gunship);
	const int initial = get_local_entity_int_value(gunship, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_DAMAGE_LEVEL), (int)((float)initial * 0.1f));

	d->damage = 1;
	session_entity = create_bag(BAG_SESSION);
	set_local_entity_int_value(session_entity, INT_TYPE_INVULNERABLE, 1);
	apply_dynamics_damage(0x3ffe, 0);
	EXPECT_EQ(d->damage, 0x1 | DYNAMICS_DAMAGE_FIRE_EXTINGUISHER);
	set_fatal_errors_throw(true);
	EXPECT_THROW(apply_dynamics_damage(0x4000, 0), fatal_error_exception);
	EXPECT_THROW(set_dynamics_option(13, 1), fatal_error_exception);
	set_fatal_errors_throw(false);
}

TEST_F(DynamicsCore, HoverHoldAndAutoPilotRefuse)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->forward_velocity.value = 10.31f;
	toggle_dynamics_hover_hold();
	EXPECT_EQ(d->flags & DYNAMICS_FLAG_HOVER_HOLD, 0);
	d->forward_velocity.value = 5.0f;
	toggle_dynamics_hover_hold();
	EXPECT_NE(d->flags & DYNAMICS_FLAG_HOVER_HOLD, 0);
	toggle_dynamics_hover_hold();
	d->damage |= DYNAMICS_DAMAGE_AVIONICS;
	toggle_dynamics_hover_hold();
	EXPECT_EQ(d->flags & DYNAMICS_FLAG_HOVER_HOLD, 0);

	d->radar_altitude.value = 24.0f;
	set_dynamics_auto_pilot(1);
	EXPECT_EQ(get_dynamics_auto_pilot(), 0);
	d->radar_altitude.value = 25.0f;
	set_dynamics_auto_pilot(1);
	EXPECT_EQ(get_dynamics_auto_pilot(), 1);
	d->fuel.value = 0.001f;
	set_delta_time(1.0f);
	update_dynamics_fuel_consumption();
	EXPECT_EQ(get_dynamics_auto_pilot(), 0);
}

TEST_F(DynamicsCore, EmptyFuelSupplyNeverTakesFuelAway)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	entity *keysite = create_bag(BAG_KEYSITE);
	set_dynamics_landed_keysite(keysite);
	d->flags |= DYNAMICS_FLAG_REFUELLING;
	set_delta_time(1.0f);
	struct { float supply; float fuel; float after; } cases[] = {
		{0.0f, 900.0f, 900.0f}, {0.0f, 100.0f, 118.9f}, {0.0f, 280.0f, 1136.36f * 0.25f}, {1.0f, 900.0f, 918.9f}};
	for (const auto &c : cases)
	{
		set_local_entity_float_value(keysite, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, c.supply);
		d->flags |= DYNAMICS_FLAG_REFUELLING;
		d->fuel.value = c.fuel;
		update_dynamics_refuelling();
		EXPECT_NEAR(d->fuel.value, c.after, 1e-3f) << c.supply << " " << c.fuel;
	}
}

TEST_F(DynamicsCore, KeysiteLandingAreaOfAFarp)
{
	fly_airborne();
	entity *keysite = create_bag(BAG_KEYSITE);
	set_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE, 4);
	const vec3d centre = {6000.0f, 0.0f, 6000.0f};
	set_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &centre);
	const vec3d near = {6399.0f, 0.0f, 6000.0f}, far = {6401.0f, 0.0f, 6000.0f};
	EXPECT_EQ(check_dynamics_keysite_landing_area(keysite, &near), 1);
	EXPECT_EQ(check_dynamics_keysite_landing_area(keysite, &far), 0);
}

// ---- collisions and landings ----

struct DynamicsLanding : DynamicsCore
{
	// The wheels (1.5 below the origin) 0.3 into flat ground at height 0, sinking at v.
	void touch(float v)
	{
		fly_airborne();
		dynamics_record *d = current_flight_dynamics;
		d->position[1] = 1.2;
		d->world_velocity = {0.0f, v, 0.0f};
		update_dynamics_collisions();
	}
};

TEST_F(DynamicsLanding, WheelsBelowGroundPushUpAndSoftTouchdownLands)
{
	touch(-3.0f);
	EXPECT_NEAR(current_flight_dynamics->position[1], 1.5, 1e-4);
	EXPECT_EQ(fixed_collision_count, 4);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LANDED), 1);
	EXPECT_EQ(current_flight_dynamics->damage, 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_ALIVE), 1);

	// no wheel in contact and rising: take-off
	current_flight_dynamics->position[1] = 5.0;
	current_flight_dynamics->world_velocity = {0.0f, 1.0f, 0.0f};
	update_dynamics_collisions();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_NAVIGATING);
}

TEST_F(DynamicsLanding, HardLandingTakesOneRowOrNothing)
{
	touch(-7.0f);
	const int damage = current_flight_dynamics->damage & ~1;
	EXPECT_TRUE(damage == 0 || (damage & (damage - 1)) == 0) << damage;
	EXPECT_EQ(damage & ~0xffe, 0);
	if (!get_dynamics_damage_severe())
	{
		EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LANDED), 1);
	}
}

TEST_F(DynamicsLanding, CrashLandingDestroysTheGunship)
{
	touch(-9.5f);
	EXPECT_EQ(current_flight_dynamics->damage, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x200 | 0x100 | 0x800);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_stand_in_state(gunship).kills, 1);
}

TEST_F(DynamicsLanding, EqualPushesDoNotAdd)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	d->position[1] = 1.1;
	d->world_velocity = {0.0f, 0.0f, 0.0f};
	place_fixed_collision_points();
	fixed_collision_count = 0;
	update_dynamics_fixed_point_terrain_collisions();
	respond_to_fixed_point_collisions();
	EXPECT_NEAR(d->position[1], 1.5, 1e-4);
}

TEST_F(DynamicsLanding, RotorStrikesDoDamageButNotTheTailWhenLanded)
{
	fly_airborne();
	dynamics_record *d = current_flight_dynamics;
	set_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	for (int i = 0; i < 50; i++)
	{
		d->position[1] = -0.6;   // the tail rotor point 0.1 under the ground
		d->attitude[0][0] = 1.0f;
		update_dynamics_collisions();
	}
	EXPECT_EQ(d->damage & (DYNAMICS_DAMAGE_TAIL_ROTOR | DYNAMICS_DAMAGE_STABILISER), 0);
}

// ---- short flights over flat land at 30 frames a second ----

// A parked gunship stays where it stands, on flat ground and on a slope (a pad on a
// hillside, the gunship set level with it, its rotor turning down or its engines
// started with the collective down), at any frame rate, for minutes.
TEST_F(DynamicsCore, ParkedStaysWhereItStands)
{
	struct { int rise, engines; float rotor_rpm, frame_rate, seconds; } cases[] = {{0, 0, 0.0f, 20.0f, 180.0f}, {0, 0, 0.0f, 30.0f, 180.0f},
		{0, 0, 0.0f, 60.0f, 180.0f}, {0, 0, 0.0f, 144.0f, 180.0f}, {0, 1, 0.0f, 30.0f, 180.0f}, {0, 1, 0.0f, 144.0f, 180.0f},
		{100, 0, 0.0f, 20.0f, 180.0f}, {100, 0, 60.0f, 30.0f, 420.0f}, {100, 0, 0.0f, 60.0f, 180.0f}, {100, 0, 60.0f, 144.0f, 180.0f},
		{100, 1, 0.0f, 20.0f, 180.0f}, {100, 1, 0.0f, 30.0f, 420.0f}, {100, 1, 0.0f, 60.0f, 180.0f}};
	float x = 5100.0f;   // each its own place, apart from the ones before
	for (const auto &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "rise " << c.rise << ", engines " << c.engines << ", rotor " << c.rotor_rpm << ", " << c.frame_rate
						<< " fps");
		load_sloped_map(0, c.rise);
		terrain_point_data data = {};
		const vec3d start = {x, get_terrain_elevation(x, 6000.0f, &data) + 1.5f, 6000.0f};
		x += 170.0f;
		gunship = create_stand_in_gunship(start, 1);
		set_local_entity_attitude_angles(gunship, 0.0f, std::atan((float)c.rise / 2048.0f), 0.0f);
		set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, c.rotor_rpm);
		initialise_flight_dynamics(gunship);
		set_stand_in_collision_points();
		if (c.engines)
			set_dynamics_engine_shutdown(0);
		// it settles onto its wheels at its balance angle in the first seconds, a little
		// off level (its centre of gravity is off the wheels' middle), then stays
		run_frames((int)(c.frame_rate * 10.0f), 1.0f / c.frame_rate);
		vec3d settled, p;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &settled);
		EXPECT_NEAR(settled.y, start.y, 0.15f);
		EXPECT_LT(std::fabs(current_flight_dynamics->pitch.value), 0.1f);
		run_frames((int)(c.frame_rate * (c.seconds - 10.0f)), 1.0f / c.frame_rate);
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
		EXPECT_NEAR(p.x, start.x, 0.01f);
		EXPECT_NEAR(p.z, start.z, 0.01f);
		EXPECT_NEAR(p.y, settled.y, 0.01f);
		EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LANDED), 1);
		EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_ALIVE), 1);
		EXPECT_EQ(current_flight_dynamics->damage, 1);
		if (!c.engines)
		{
			EXPECT_FLOAT_EQ(current_flight_dynamics->main_rotor_rpm.value, 0.0f);
		}
		deinitialise_flight_dynamics();
	}
}

// A gunship that touches down rolling is slowed by the ground and stops.
TEST_F(DynamicsCore, ARollingTouchdownStops)
{
	fly({6000.0f, 1.5f, 6000.0f}, 1);
	current_flight_dynamics->world_velocity = {0.0f, 0.0f, 8.0f};
	set_dynamics_wheel_brake(0);
	run_frames(15, 1.0f / 30.0f);
	EXPECT_GT(current_flight_dynamics->world_velocity.z, 1.0f) << "still rolling after half a second";
	run_frames(165, 1.0f / 30.0f);
	EXPECT_FLOAT_EQ(current_flight_dynamics->world_velocity.z, 0.0f);
	const float rolled = (float)current_flight_dynamics->position[2] - 6000.0f;
	EXPECT_GT(rolled, 2.0f);
	run_frames(300, 1.0f / 30.0f);
	EXPECT_NEAR((float)current_flight_dynamics->position[2] - 6000.0f, rolled, 0.03f) << "at rest it stays";
}

TEST_F(DynamicsCore, HardDescentOntoFlatGroundDestroys)
{
	fly_airborne();
	current_flight_dynamics->position[1] = 30.0;
	current_flight_dynamics->world_velocity = {0.0f, -15.0f, 0.0f};
	current_flight_dynamics->collective.value = 0.0f;
	run_frames(90, 1.0f / 30.0f);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_ALIVE), 0);
}

}  // namespace

namespace
{

// With the flight path drawn, the last sub-step's forces become markers along their
// directions, the acceleration one more, and the path a line.
TEST_F(DynamicsCore, FlightPathDrawingLeavesMarkers)
{
	fly_airborne();
	destroy_debug_3d_objects();
	destroy_debug_3d_lines();
	set_dynamics_option(DYNAMICS_OPTIONS_DRAW_FLIGHT_PATH, 1);
	current_flight_dynamics->world_velocity = {0.0f, 0.0f, 20.0f};
	run_frames(1, 1.0f / 30.0f);
	int markers = 0, acceleration_markers = 0;
	for (debug_3d_object *o = get_debug_3d_object_list(); o; o = o->next)
	{
		markers++;
		EXPECT_TRUE(o->shape == 1370 || o->shape == 1357);
		EXPECT_LE(o->scale_z, 4.0f);
		acceleration_markers += o->vp.position.y > 101.9f && o->vp.position.y < 102.1f;
	}
	EXPECT_GE(markers, 5);
	EXPECT_GE(acceleration_markers, 1);
	ASSERT_NE(get_debug_3d_line_list(), nullptr);
	EXPECT_EQ(current_flight_dynamics->number_of_forces, 0) << "retired after the drawing";
	destroy_debug_3d_objects();
	destroy_debug_3d_lines();
}

}  // namespace

namespace
{

// Types 0 and 2 fly the western model, 1 and 3 the eastern one, which differs in its
// centre of gravity, landing limits and fuel use; any other type has no model.
TEST_F(DynamicsCore, GunshipTypesChooseTheirModel)
{
	struct { int type; float cg_z; float hard; float crash; float consumption; } cases[] = {
		{0, -0.012f, -6.0f, -9.0f, 0.145f}, {2, -0.012f, -6.0f, -9.0f, 0.145f}, {1, -0.022f, -7.0f, -10.0f, 0.1136f}, {3, -0.022f, -7.0f, -10.0f, 0.1136f}};
	for (const auto &c : cases)
	{
		global_options.gunship_type = c.type;
		fly({6000.0f, 100.0f, 6000.0f}, 0);
		const dynamics_record *d = current_flight_dynamics;
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->gunship_type, c.type);
		EXPECT_FLOAT_EQ(d->centre_of_gravity.z, c.cg_z);
		EXPECT_FLOAT_EQ(d->hard_landing_speed, c.hard);
		EXPECT_FLOAT_EQ(d->crash_landing_speed, c.crash);
		EXPECT_FLOAT_EQ(d->fuel.delta, c.consumption);
		deinitialise_flight_dynamics();
	}
	global_options.gunship_type = 4;
	fly({6000.0f, 100.0f, 6000.0f}, 0);
	EXPECT_EQ(current_flight_dynamics, nullptr);
}

}  // namespace
