// The fixed-wing type on the mobile world: creation, the afterburner, the ground speeds,
// the taxi and air steering limits, the kill's messages, the hit that destroys, packing;
// and over the demo map with its objects: a jet that taxis, takes off, flies its route,
// lands and, killed, crashes into a wreck, with its damage smoke at its smoke points.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/waypoint/waypoint_database.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/global/game_state.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// Tests the fixed-wing type in two settings: on the bare mobile world, where single functions,
// steps and messages are checked, and over the demo map, where whole flights are run update by
// update. A moving jet takes the same path in both: create_jet makes it, put_on_route ties it to a
// task's first waypoint, and each step asks that waypoint for an answer that lets the jet go on or
// holds it. On the bare world the answer is the preset bag_message_result; over the map
// answer_route_waypoint works it out from the shared route. The map and objects are loaded once
// for the whole suite, whereas entities and the route are rebuilt for each test.
constexpr float PI = 3.14159265358979f;

// Both fixtures call this after their basic types are in place, so that the fixed-wing entries are
// laid over the earlier ones.
void install_fixed_wings(void)
{
	overload_fixed_wing_functions();
	overload_fixed_wing_message_responses();
}

// The heading is in radians: 0 faces along +z and PI / 2 along +x. The group may be null, and the
// position is taken as given, with no lift to the wheels' height. With internal_waypoint false the
// jet has no guide of its own and cannot be put through the movement tests.
entity *create_jet(int sub_type, const vec3d &p, int side, entity *group, int state, float heading = 0.0f, bool internal_waypoint = true)
{
	entity *en = create_local_entity(ENTITY_TYPE_FIXED_WING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, state, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, 0.0,
		0.0, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
	// The guide is a waypoint bag hung on the aircraft's own waypoint list, apart from the
	// waypoints of a task. It is the point the aircraft steers for.
	if (internal_waypoint)
		create_bag_child(BAG_WAYPOINT, LIST_TYPE_WAYPOINT, en);
	return en;
}

// The aircraft follows a route of stand-in waypoints; its guide sits on the first.
void put_on_route(entity *en, entity *task)
{
	entity *first = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	// The list link says which route waypoint is current; the guide is a separate entity and has
	// to be placed by its own call.
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, first, nullptr);
	set_entity_internal_waypoint(en, first);
}

// Counts the kills asked for on groups; set back to zero in SetUp because it outlives each test.
int group_kills = 0;

// Takes the place of a group's kill. The group bag itself is left standing, so a test can still
// read its losses afterwards.
void count_group_kill(entity *)
{
	group_kills++;
}

// Lets a waypoint bag be destroyed through the client/server table by removing just that entity.
// It is needed when an aircraft takes its guide with it.
void destroy_bag_family(entity *en)
{
	destroy_local_entity(en);
}

struct FixedWingTest : MobileTest
{
	void SetUp() override
	{
		MobileTest::SetUp();
		install_fixed_wings();
		// The table is filled for every comms model, so a kill asked for as server or as client
		// arrives at the same counter.
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_kill_client_server_entity[BAG_GROUP][model] = count_group_kill;
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_destroy_client_server_entity_family[BAG_WAYPOINT][model] = destroy_bag_family;
		group_kills = 0;
	}
};

}  // namespace

TEST_F(FixedWingTest, ASideComesFromTheGroupOnlyWhenNotGivenAndTheTypeAnswersItsOwnAttributes)
{
	entity *group = create_bag(BAG_GROUP);
	set_local_entity_int_value(group, INT_TYPE_SIDE, 2);
	// No side is given here, and the parent is named ahead of the sub type. The jet must take side
	// 2 from its group.
	entity *from_group = create_local_entity(ENTITY_TYPE_FIXED_WING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_MIG29_FULCRUM, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(from_group, INT_TYPE_SIDE), 2);
	EXPECT_EQ(get_local_entity_parent(from_group, LIST_TYPE_MEMBER), group);
	EXPECT_EQ(get_local_entity_parent(from_group, LIST_TYPE_UPDATE), get_update_entity());
	entity *given = create_jet(AIRCRAFT_A10A_THUNDERBOLT, {1000.0f, 100.0f, 1000.0f}, 1, group, OPERATIONAL_STATE_NAVIGATING);
	// The group is on side 2, but the side named at creation wins.
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_SIDE), 1);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_OBJECT_3D_SHAPE), aircraft_database[AIRCRAFT_A10A_THUNDERBOLT].default_3d_shape);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_DAMAGE_LEVEL), aircraft_database[AIRCRAFT_A10A_THUNDERBOLT].initial_damage_level);
	EXPECT_EQ(get_local_entity_float_value(given, FLOAT_TYPE_UNDERCARRIAGE_STATE), 2.0f);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_IDENTIFY_FIXED_WING), 1);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_TASK_TARGET_TYPE), 1285);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_WARHEAD_EFFECTIVE_CLASS), 2);
	// the map symbol: fast types have their own, a landed aircraft none
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_2D_SYMBOL_ICON), 392);
	EXPECT_EQ(get_local_entity_int_value(from_group, INT_TYPE_2D_SYMBOL_ICON), 423);
	// The symbol depends on the state at the time of asking: the same aircraft that answered 392
	// while navigating answers 0 once landed.
	set_local_entity_int_value(given, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_2D_SYMBOL_ICON), 0);
}

TEST_F(FixedWingTest, TheAfterburnerIgnitesBurnsAndShutsDownMirroringWhenSwitchedMidway)
{
	// The state is one number: 0 is out, 1 to 2 is igniting, 3 to 4 is burning and 5 to 6 is
	// shutting down. Switching to the setting already in force changes nothing. A switch midway
	// through ignition or shut-down crosses to the mirrored point of the other phase, and the
	// sounds change just when it starts from out or from burning.
	const struct
	{
		float state;
		int on;
		float after;
		int sounds_change;
	} switches[] = {
		{0.0f, 1, 1.0f, 1},
		{3.4f, 1, 3.4f, 0},
		{5.5f, 1, 1.5f, 0},
		{1.5f, 0, 5.5f, 0},
		{3.4f, 0, 5.0f, 1},
		{0.0f, 0, 0.0f, 0},
		{5.5f, 0, 5.5f, 0},
	};
	for (const auto &s : switches)
	{
		// Starts at -1, a value no case expects, so that a result left unwritten would show.
		int change = -1;
		EXPECT_FLOAT_EQ(get_fixed_wing_afterburner_switched_state(s.state, s.on, &change), s.after) << s.state << " " << s.on;
		EXPECT_EQ(change, s.sounds_change) << s.state << " " << s.on;
	}
	// All phases advance by half a unit a second. So 1.0 reaches 1.5 after one second and jumps to
	// 3.0 after two; 3.8 would come to 4.3 and wraps to 3.3; and 5.0 reaches 6.0 after two
	// seconds, which becomes 0.
	const struct
	{
		float state, seconds, after;
	} steps[] = {
		{1.0f, 1.0f, 1.5f},
		{1.0f, 2.0f, 3.0f},    // ignition lasts 2 s
		{3.8f, 1.0f, 3.3f},    // burning loops
		{5.0f, 1.9f, 5.95f},
		{5.0f, 2.0f, 0.0f},    // shut-down lasts 2 s
		{0.0f, 5.0f, 0.0f},
	};
	for (const auto &s : steps)
		EXPECT_NEAR(step_fixed_wing_afterburner_state(s.state, s.seconds), s.after, 1e-5f) << s.state << " " << s.seconds;

	// the switches reach the aircraft's own state, and the client/server form tells the others
	entity *en = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, {2000.0f, 0.0f, 2000.0f}, 1, nullptr, OPERATIONAL_STATE_TAXIING);
	connect();
	// The start-up response lights the afterburner and gets by without a waypoint.
	notify_local_entity(WAYPOINT_START_UP_REACHED, en, static_cast<entity *>(nullptr));
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE), 1.0f);
	// One change of state must give one message; more would mean the switch is sent repeatedly.
	EXPECT_EQ(std::count_if(mobile_transmissions.begin(), mobile_transmissions.end(),
				  [&](const logged_mobile_transmission &t) { return t.message == ENTITY_COMMS_FLOAT_VALUE && t.en == en; }),
		1);
	set_delta_time(0.5f);
	update_fixed_wing_afterburner(en);
	set_local_fixed_wing_afterburner(en, 0);
	// Half a second of ignition takes 1.0 to 1.25, a quarter of the way. Switched off there, three
	// quarters of the shut-down are already behind it, so the state is 5 + 0.75 = 5.75.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE), 5.75f);
}

TEST_F(FixedWingTest, AGroundedAircraftMakesForTheSpeedOfItsGuidesKindAndAnUnknownKindIsFatal)
{
	entity *en = create_jet(AIRCRAFT_A10A_THUNDERBOLT, {2000.0f, 0.0f, 2000.0f}, 1, nullptr, OPERATIONAL_STATE_TAXIING);
	// The guide is given a speed of its own so that a result taken from it by mistake would stand
	// out; the expected speeds come from the aircraft and waypoint databases.
	set_local_entity_float_value(get_local_entity_first_child(en, LIST_TYPE_WAYPOINT), FLOAT_TYPE_VELOCITY, 12.0f);
	const struct
	{
		int sub_type;
		float speed;
	} cases[] = {
		{WAYPOINT_LIFT_OFF, aircraft_database[AIRCRAFT_A10A_THUNDERBOLT].liftoff_velocity},
		{WAYPOINT_NAVIGATION, aircraft_database[AIRCRAFT_A10A_THUNDERBOLT].cruise_velocity},
		// the kinds of a start-up and the end of a landing route: the waypoint database's
		// speed, not the guide's
		{WAYPOINT_START_UP, get_waypoint_database_velocity(WAYPOINT_START_UP, ENTITY_TYPE_FIXED_WING)},
		{WAYPOINT_TAXI, get_waypoint_database_velocity(WAYPOINT_TAXI, ENTITY_TYPE_FIXED_WING)},
		{WAYPOINT_LANDED, get_waypoint_database_velocity(WAYPOINT_LANDED, ENTITY_TYPE_FIXED_WING)},
		{WAYPOINT_TOUCH_DOWN, get_waypoint_database_velocity(WAYPOINT_TOUCH_DOWN, ENTITY_TYPE_FIXED_WING)},
	};
	for (const auto &c : cases)
		EXPECT_FLOAT_EQ(get_fixed_wing_ground_speed(en, c.sub_type), c.speed) << c.sub_type;
	// The first number past the last kind and a negative number are both refused, and the message
	// names the offending value.
	EXPECT_FATAL(get_fixed_wing_ground_speed(en, NUM_ENTITY_SUB_TYPE_WAYPOINTS), "FW_MOVE : Invalid waypoint sub type encountered (31)");
	EXPECT_FATAL(get_fixed_wing_ground_speed(en, -1), "FW_MOVE : Invalid waypoint sub type encountered (-1)");
}

TEST_F(FixedWingTest, ATaxiingAircraftTurningRoundKeepsWithinItsGroundLimitsAndItsFuselageAngle)
{
	entity *en = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, {8000.0f, 0.0f, 8000.0f}, 1, nullptr, OPERATIONAL_STATE_TAXIING);
	// The height of the aircraft's reference point when its wheels stand on the ground. The ground
	// here lies at 0, so this is also the y expected in every step.
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	// the taxi point lies behind the aircraft
	entity *task = create_test_task(TASK_TAKEOFF, {{8000.0f, 0.0f, 7000.0f}});
	// The point is 1000 m straight behind a jet facing +z, which forces a turn of half a circle.
	// Its speed of 20 is not the one the jet ends up at.
	entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	set_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_TAXI);
	set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, 20.0f);
	put_on_route(en, task);
	bag_message_result = 0;   // never reached
	set_delta_time(0.1f);
	float speed = 0.0f, heading = 0.0f;
	for (int i = 0; i < 100; i++)
	{
		fixed_wing_movement(en);
		const float v = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
		float h, p, r;
		matrix3x3 m;
		get_local_entity_attitude_matrix(en, m);
		get_attitude_matrix_angles(m, &h, &p, &r);
		// Speed may rise by 3 m/s in a second, so by 0.3 in a step of 0.1 s; the small extra
		// allows for rounding.
		ASSERT_LE(v - speed, 3.0f * 0.1f + 1e-4f);
		float turn = std::fabs(h - heading);
		// Headings wrap at PI. A change from 3.12 to -3.12 looks like 6.24 but is a turn of about
		// 0.04, and without this the step across the seam would fail.
		if (turn > PI)
			turn = 2.0f * PI - turn;
		// The limit is 30 degrees a second, so PI / 60 or about 0.052 radians in one step.
		ASSERT_LE(turn, PI / 6.0f * 0.1f + 1e-4f);
		// On the ground the nose stays at the type's fuselage angle and the wings stay level,
		// however hard it turns.
		EXPECT_NEAR(p, aircraft_database[AIRCRAFT_F16_FIGHTING_FALCON].fuselage_angle, 1e-5f);
		EXPECT_NEAR(r, 0.0f, 1e-5f);
		vec3d at;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
		EXPECT_FLOAT_EQ(at.y, cg);
		speed = v;
		heading = h;
	}
	// ten seconds at 30 degrees a second turned it round; its speed is the taxi speed
	EXPECT_NEAR(std::fabs(heading), PI, 0.01f);
	// The taxi speed comes from the waypoint database, as in the ground speed test, and not from
	// the waypoint.
	EXPECT_NEAR(speed, get_waypoint_database_velocity(WAYPOINT_TAXI, ENTITY_TYPE_FIXED_WING), 0.1f);
}

// Two limits on steering in the air: a target inside the turning circle must not pull the jet
// round at once, and the height floor wins over a dive.
TEST_F(FixedWingTest, ATargetJustBehindIsFlownAwayFromFirstAndLowTerrainNeverBringsANavigatorBelowItsFloor)
{
	set_delta_time(0.1f);
	// at 150 m/s the turn radius is about 382 m: a target 100 m behind is not turned to yet
	entity *en = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, {8000.0f, 500.0f, 8000.0f}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 150.0f);
	entity *task = create_test_task(TASK_TAKEOFF, {{8000.0f, 500.0f, 7900.0f}});
	set_local_entity_float_value(get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), FLOAT_TYPE_VELOCITY, 150.0f);
	put_on_route(en, task);
	bag_message_result = 0;
	fixed_wing_movement(en);
	matrix3x3 m;
	get_local_entity_attitude_matrix(en, m);
	float h, p, r;
	get_attitude_matrix_angles(m, &h, &p, &r);
	// Compared exactly: in this step there must be no turn at all, not even a small one.
	EXPECT_EQ(h, 0.0f);
	vec3d at;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	// One step of 0.1 s at 150 m/s carries it 15 m straight on, from 8000 to 8015.
	EXPECT_NEAR(at.z, 8015.0f, 0.01f);

	// diving at a point under the ground, a navigator holds 100 m over its terrain point
	entity *low = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, {4000.0f, 150.0f, 4000.0f}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING);
	// The terrain height is written straight into the aircraft's data, which gives a known floor
	// of 60 + 100 = 160 m.
	get_fixed_wing_data(low)->ac.terrain_info.height = 60.0f;
	set_local_entity_float_value(low, FLOAT_TYPE_VELOCITY, 150.0f);
	entity *dive = create_test_task(TASK_TAKEOFF, {{4000.0f, -500.0f, 6000.0f}});
	set_local_entity_float_value(get_local_entity_first_child(dive, LIST_TYPE_WAYPOINT), FLOAT_TYPE_VELOCITY, 150.0f);
	put_on_route(low, dive);
	float lowest = 1e9f;
	for (int i = 0; i < 50; i++)
	{
		fixed_wing_movement(low);
		get_local_entity_vec3d(low, VEC3D_TYPE_POSITION, &at);
		// The jet starts at 150 m, already under the floor, so the first step has to lift it to
		// 160 and the dive must never take it lower again. The lowest height over five seconds
		// shows both.
		lowest = std::min(lowest, at.y);
	}
	EXPECT_FLOAT_EQ(lowest, 160.0f);
}

// A route answer that holds the aircraft where it is (the end of the route or a target
// point, a reached last point, on the ground waiting for its group) stops a jet on the
// ground; in the air it cannot stop, so it flies on at its speed towards its guide.
TEST_F(FixedWingTest, HeldByItsRouteAJetStopsOnTheGroundButFliesOnInTheAir)
{
	// The steps of 0.1 s are what the 15 m expected between positions rests on.
	set_delta_time(0.1f);
	// The result is the number the waypoint answers with. The same answer 8 appears both in the
	// air and on the ground, so it is the aircraft's state that decides whether it moves on.
	const struct
	{
		const char *answer;
		int result;
		int state;
		bool moves;
	} cases[] = {
		{"stop here, in the air", 8, OPERATIONAL_STATE_NAVIGATING, true},
		{"stop here, aiming", 8, OPERATIONAL_STATE_AIMING, true},
		{"reached the last point, in the air", 7, OPERATIONAL_STATE_NAVIGATING, true},
		{"waiting for the group, taxiing", 6, OPERATIONAL_STATE_TAXIING, false},
		{"stop here, taxiing", 8, OPERATIONAL_STATE_TAXIING, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.answer);
		const vec3d start = {8000.0f, 500.0f, 8000.0f};
		entity *en = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, start, 1, nullptr, c.state);
		set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 150.0f);
		// the guide ahead and off to the right: the jet turns as it flies on
		entity *task = create_test_task(TASK_TAKEOFF, {{9000.0f, 500.0f, 10000.0f}});
		// The waypoint has the same speed as the jet, which leaves it no reason to slow down while
		// it is held.
		set_local_entity_float_value(get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), FLOAT_TYPE_VELOCITY, 150.0f);
		put_on_route(en, task);
		bag_message_result = c.result;
		vec3d before = start, after;
		float first_heading = 0.0f, heading = 0.0f;
		for (int i = 0; i < 20; i++)
		{
			fixed_wing_movement(en);
			get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &after);
			if (c.moves)
			{
				// Each step must cover the full 15 m. A jet that hung still for one step and
				// caught up in the next would not pass.
				ASSERT_NEAR(get_3d_range(&before, &after), 150.0f * 0.1f, 0.01f) << i;
				ASSERT_GE(get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY), 150.0f) << i;
			}
			else
			{
				// The jet was given 150 m/s before the first step, and yet it must not move even
				// once.
				ASSERT_EQ(get_3d_range(&before, &after), 0.0f) << i;
			}
			before = after;
			matrix3x3 m;
			get_local_entity_attitude_matrix(en, m);
			// The heading is read from the x and z parts of the matrix's third row, the nose
			// direction, so 0 is +z and positive values turn towards +x.
			heading = std::atan2(m[2][0], m[2][2]);
			if (i == 0)
				first_heading = heading;
		}
		if (c.moves)
		{
			// The point lies 1000 m to the right and 2000 m ahead, a bearing of about 0.46
			// radians. Two seconds must bring the nose more than 0.1 radians closer than after the
			// first step.
			EXPECT_GT(heading, first_heading + 0.1f) << "it turns towards its guide";
		}
		// Being held must not push the aircraft on to another waypoint or take it off its route.
		EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT), get_local_entity_first_child(task, LIST_TYPE_WAYPOINT));
	}
}

// Follows the effects of a server's kill through the group, the objective's tasks and the landing,
// then repeats it on a dead jet, a landed jet and a client to show which effects fall away.
TEST_F(FixedWingTest, AServerKillEndsItsTasksGivesBackItsLandingAndKillsALoneGroup)
{
	connect();
	entity *group = create_bag(BAG_GROUP);
	set_local_entity_int_value(group, INT_TYPE_SIDE, 1);
	// The member count is set by hand to 1, so that the group counts as having this aircraft as
	// its last member and has to be killed along with it.
	set_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT, 1);
	entity *en = create_jet(AIRCRAFT_SU25_FROGFOOT, {3000.0f, 200.0f, 3000.0f}, 2, group, OPERATIONAL_STATE_LANDING);
	set_local_fixed_wing_afterburner(en, 1);
	// a task that has the aircraft as its objective, and the landing route it flies
	entity *objective = create_bag(BAG_TASK);
	// Here the aircraft is what the task aims at; the route further down is the task it flies. The
	// kill treats the two differently.
	insert_local_entity_into_parents_child_list(objective, LIST_TYPE_TASK_DEPENDENT, en, nullptr);
	entity *landing = create_bag(BAG_LANDING);
	entity *route = create_test_task(TASK_LANDING, {{3000.0f, 0.0f, 3500.0f}});
	// Hanging the route under the landing gives the kill a way from the aircraft's current
	// waypoint through its task to the landing that must be told.
	insert_local_entity_into_parents_child_list(route, LIST_TYPE_GENERIC_TASK, landing, nullptr);
	put_on_route(en, route);
	bag_messages.clear();
	kill_local_entity(en);

	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DYING);
	EXPECT_GT(get_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER), 0.0f);
	// The afterburner was lit and not stepped, so it stands at 1.0 with no ignition done. Mirrored
	// into the shut-down that is 5 + 1 = 6.0.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE), 6.0f);   // shutting down from the start
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES), 1);
	ASSERT_EQ(count_bag_messages(TASK_TERMINATED), 1);
	EXPECT_EQ(std::find_if(bag_messages.begin(), bag_messages.end(), [](const bag_message &m) { return m.message == TASK_TERMINATED; })->value,
		TASK_TERMINATED_OBJECTIVE_MESSAGE);
	// An aircraft killed while still landing holds both the route and its site, so both are
	// released, once each.
	EXPECT_EQ(count_bag_messages(UNLOCK_LANDING_ROUTE), 1);
	EXPECT_EQ(count_bag_messages(UNLOCK_LANDING_SITE), 1);
	EXPECT_EQ(group_kills, 1);
	// it has left its group, its route and its objective's list
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_MEMBER), nullptr);
	// The links are cut at the kill and not at the later removal, so nothing goes on guiding or
	// counting the falling wreck.
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT), nullptr);
	EXPECT_EQ(get_local_entity_first_child(en, LIST_TYPE_TASK_DEPENDENT), nullptr);
	// killed again, nothing more happens
	bag_messages.clear();
	kill_local_entity(en);
	// The second kill must find the aircraft dead and do nothing; otherwise locks would be
	// released and losses counted twice.
	EXPECT_TRUE(bag_messages.empty());

	// a landed aircraft keeps the route locked; a client's kill sends nothing
	entity *landed = create_jet(AIRCRAFT_SU25_FROGFOOT, {3000.0f, 0.0f, 3600.0f}, 2, nullptr, OPERATIONAL_STATE_LANDED);
	put_on_route(landed, route);
	bag_messages.clear();
	kill_local_entity(landed);
	// With the same route but a landed aircraft, the site is released and no route message is
	// sent, so the state decides which locks are given back.
	EXPECT_EQ(count_bag_messages(UNLOCK_LANDING_ROUTE), 0);
	EXPECT_EQ(count_bag_messages(UNLOCK_LANDING_SITE), 1);
	entity *on_client = create_jet(AIRCRAFT_SU25_FROGFOOT, {3000.0f, 0.0f, 3700.0f}, 2, nullptr, OPERATIONAL_STATE_LANDING);
	put_on_route(on_client, route);
	set_comms_model(COMMS_MODEL_CLIENT);
	set_comms_data_flow(1);
	bag_messages.clear();
	kill_local_entity(on_client);
	set_comms_data_flow(0);
	set_comms_model(COMMS_MODEL_SERVER);
	// The messages are the server's business, but the aircraft must still die locally on the
	// client, as the next check shows.
	EXPECT_EQ(count_bag_messages(UNLOCK_LANDING_ROUTE) + count_bag_messages(UNLOCK_LANDING_SITE), 0);
	EXPECT_EQ(get_local_entity_int_value(on_client, INT_TYPE_ALIVE), 0);
}

TEST_F(FixedWingTest, AHitKillsOnlyAtNoDamageLeftAndCreditsTheLaunchersGroupWhenItFirstCripples)
{
	entity *attacker_group = create_bag(BAG_GROUP);
	entity *attacker = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, {5000.0f, 400.0f, 5000.0f}, 1, attacker_group, OPERATIONAL_STATE_NAVIGATING);
	entity *en = create_jet(AIRCRAFT_MIG29_FULCRUM, {5000.0f, 400.0f, 6000.0f}, 2, nullptr, OPERATIONAL_STATE_NAVIGATING);
	const int initial = get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	// a stand-in weapon of the attacker whose full hit takes the aircraft apart at once,
	// and one that takes off less than a tenth
	int strong = -1, weak = -1;
	// The weapon types are searched by their effect on this target, not named, so the test holds
	// when the weapon table changes. The strong one does at least twice the initial level and so
	// kills in one hit; the weak one takes off something, but under a tenth.
	for (int w = 1; w < NUM_ENTITY_SUB_TYPE_WEAPONS; w++)
	{
		const int e = get_weapon_damage_capability(w, en, 1);
		if (strong < 0 && e >= initial * 2)
			strong = w;
		if (weak < 0 && e > 0 && e < initial / 10)
			weak = w;
	}
	// If no weapon of a kind was found, its number is still -1 and would be nonsense as a sub
	// type, so the test stops here.
	ASSERT_GE(strong, 0);
	ASSERT_GE(weak, 0);
	// The hit reads the weapon type from its sender, so a pilot bag carrying that sub type can act
	// as the weapon.
	auto weapon = [&](int sub_type) {
		entity *bag = create_bag(BAG_PILOT);
		set_local_entity_int_value(bag, INT_TYPE_ENTITY_SUB_TYPE, sub_type);
		return bag;
	};
	notify_local_entity(COLLISION, en, weapon(weak), 1.0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	EXPECT_LT(get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL), initial);
	// A hit with strength 0.0 does no harm, and so earns the attacker's group nothing.
	notify_local_entity(COLLISION, en, attacker, 0.0);
	EXPECT_EQ(get_local_entity_int_value(attacker_group, INT_TYPE_GROUP_KILLS), 0);
	// the attacker itself as the sender: its kill is credited to its group
	set_local_entity_int_value(attacker, INT_TYPE_ENTITY_SUB_TYPE, strong);
	// The jet's sub type was overwritten with the strong weapon's number, so it is weapon and
	// launcher in one, and the kill can be traced to its group.
	notify_local_entity(COLLISION, en, attacker, 1.0);
	// The damage done is far more than what was left, yet the level stops at 0 and does not go
	// negative.
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL), 0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DYING);
	EXPECT_EQ(get_local_entity_int_value(attacker_group, INT_TYPE_GROUP_KILLS), 1);
	// a wreck hit again is credited no more
	notify_local_entity(COLLISION, en, attacker, 1.0);
	// The count stays at 1 because the target had no damage level left to lose when it was hit the
	// second time.
	EXPECT_EQ(get_local_entity_int_value(attacker_group, INT_TYPE_GROUP_KILLS), 1);
}

// Runs two pack modes against two speeds, four passes in all, because what is restored depends on
// whether the aircraft moves.
TEST_F(FixedWingTest, PackedInEitherModeItComesBackMovingOrStillWithItsAfterburner)
{
	for (int mode : {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER})
		for (float velocity : {0.0f, 180.0f})
		{
			// Made without a guide, so that the record can be packed, destroyed and rebuilt
			// without a waypoint of its own to account for.
			entity *en = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, {3000.0f, 400.0f, 4000.0f}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING, 0.0f, false);
			set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, velocity);
			// 3.25 lies within the burning phase, a state that the unpacking must not round or
			// restart.
			set_local_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE, 3.25f);
			set_local_entity_int_value(en, INT_TYPE_KILLS, 2);
			const int index = get_local_entity_index(en);
			unsigned char buffer[4096];
			open_pack_buffer(buffer, sizeof buffer);
			pack_local_entity_data(en, mode);
			const int size = close_pack_buffer();
			// The original goes before unpacking, because the stream rebuilds the aircraft under
			// the same index.
			destroy_local_entity_family(en);

			open_unpack_buffer(buffer, size);
			const int type = unpack_entity_type();
			ASSERT_EQ(type, ENTITY_TYPE_FIXED_WING);
			unpack_local_entity_data(nullptr, type, mode);
			EXPECT_FALSE(get_unpack_buffer_overflow());
			close_unpack_buffer();
			entity *back = get_local_entity_from_index(index);
			ASSERT_EQ(get_local_entity_type(back), ENTITY_TYPE_FIXED_WING);
			// The speed is allowed a small difference after its trip through the buffer, whereas
			// the afterburner state is compared exactly.
			EXPECT_NEAR(get_local_entity_float_value(back, FLOAT_TYPE_VELOCITY), velocity, 0.02f) << mode;
			// An aircraft standing still comes back with its afterburner out, even though 3.25 was
			// set before packing.
			EXPECT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_AFTERBURNER_STATE), velocity == 0.0f ? 0.0f : 3.25f) << mode;
			EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_NAVIGATING);
			EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_UPDATE), get_update_entity());
			destroy_local_entity(back);
		}
}

// ---- over the demo map, with the generated objects ----

namespace {

// Owns the demo installation's copy and the loaded map and objects. The two guards are declared
// first, so they are destroyed after the destructor's body, in reverse order: the folder guard
// goes before the temporary folder itself.
struct demo_map_data
{
	temporary_folder root;
	current_folder_guard keep_folder;
	// Set by a successful terrain load and left false when the copy fails; the fixture refuses to
	// run a test without it.
	bool ready = false;

	demo_map_data()
	{
		std::string error;
		if (!copy_demo_installation(root.path, {"objects", "terrain"}, &error))
		{
			ADD_FAILURE() << error;
			return;
		}
		// The paths below are relative and begin with the parent folder, so the working folder has
		// to be fxdrask, beside common, before anything is loaded.
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		ready = load_3d_terrain("..\\common\\maps\\map1\\terrain") != 0;
		initialise_terrain_type_classes();
	}
	~demo_map_data()
	{
		// Undone in the reverse order of loading, and before the members take the files away.
		unload_3d_terrain();
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
	}
};

// Created by the suite's set-up and reset at its end, so the costly load is shared by its tests.
std::unique_ptr<demo_map_data> demo_map;

// The route's waypoints answer as the waypoint entity will: reached within their radius
// (on the ground the aircraft drives onto them; the touch-down only on the ground), each
// then sends the aircraft its own reached message, the last one stops it.
struct route_point
{
	entity *waypoint;
	int sub_type;
	float radius;
};

// The points stand in route order, and "reached" collects their indices as they are met. A point
// skipped, repeated or met out of turn therefore shows up as a different list.
struct route_state
{
	std::vector<route_point> points;
	std::vector<int> reached;
	bool afterburner_on_take_off = false;
	// Negative until the lift-off point is reached, so a height that was not recorded cannot be
	// taken for a real one.
	float height_at_lift_off = -1.0f;
};

// Global because the message table holds a plain function, which has no other way to the route; it
// is emptied before and after each test.
route_state route;

// Waypoint kinds without a case of their own, such as the one for lowering the undercarriage, are
// reported as navigation points. The taken-off kind is dealt with by the caller and does not come
// here.
int reached_message(int sub_type)
{
	switch (sub_type)
	{
		case WAYPOINT_START_UP:
			return WAYPOINT_START_UP_REACHED;
		case WAYPOINT_LIFT_OFF:
			return WAYPOINT_LIFT_OFF_REACHED;
		case WAYPOINT_TOUCH_DOWN:
			return WAYPOINT_TOUCH_DOWN_REACHED;
		case WAYPOINT_LANDED:
			return WAYPOINT_LANDED_REACHED;
		case WAYPOINT_TAXI:
			return WAYPOINT_TAXI_REACHED;
		default:
			return WAYPOINT_NAVIGATION_REACHED;
	}
}

// Answers 0 while the aircraft has still to reach the point, 7 when it has been reached and the
// route goes on, and 8 when it should stop.
int answer_route_waypoint(int, entity *waypoint, entity *en, entity_argument_reader *)
{
	size_t i = 0;
	while (i < route.points.size() && route.points[i].waypoint != waypoint)
		i++;
	// A waypoint that is not on the route counts as not reached; once the route has been emptied,
	// this holds for all of them.
	if (i == route.points.size())
		return 0;
	const route_point &point = route.points[i];
	vec3d at, p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &p);
	// Measured over the ground without height, so a jet passing high above a navigation point
	// still reaches it.
	if (get_2d_range(&at, &p) > point.radius)
		return 0;
	// The touch-down radius used is 400 m, which an approaching jet enters while still flying.
	// Without the height test it would be declared landed in the air.
	if (point.sub_type == WAYPOINT_TOUCH_DOWN && get_local_entity_float_value(en, FLOAT_TYPE_RADAR_ALTITUDE) > 5.0f)
		return 0;
	route.reached.push_back((int)i);
	if (point.sub_type == WAYPOINT_LIFT_OFF)
	{
		// Taken before the lift-off message goes out, since that response may change the aircraft;
		// these show how it arrived at the point.
		route.afterburner_on_take_off = get_local_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE) >= 1.0f;
		route.height_at_lift_off = get_local_entity_float_value(en, FLOAT_TYPE_RADAR_ALTITUDE);
	}
	if (point.sub_type == WAYPOINT_TAKEN_OFF)
		// what the mobile base's taken-off response ends with
		set_client_server_fixed_wing_afterburner(en, 0);
	else
		notify_local_entity(reached_message(point.sub_type), en, waypoint);
	if (point.sub_type == WAYPOINT_LANDED)
	{
		// The last point has no successor, so the aircraft is taken off the route here and told to
		// stop.
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
		return 8;
	}
	return 7;
}

// Runs the real update functions on a world as large as the loaded map. Each test gets a new
// entity system, while the map stays loaded.
struct FixedWingOverDemoMap : ::testing::Test
{
	static void SetUpTestSuite() { demo_map = std::make_unique<demo_map_data>(); }
	static void TearDownTestSuite() { demo_map.reset(); }

	void SetUp() override
	{
		// A failed load stops the test here, before the map's dimensions are used.
		ASSERT_TRUE(demo_map && demo_map->ready);
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		// The dimensions have to be known before the entity system and the sectors are set up, as
		// the sectors are laid out over them.
		set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
		initialise_entity_system(8192);
		install_mobile_world_types();
		install_fixed_wings();
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_destroy_client_server_entity_family[BAG_WAYPOINT][model] = destroy_bag_family;
		// Replaces the bags' preset answer with the route's own, and so must come after the
		// world's types are installed.
		fn_notify_local_entity[BAG_WAYPOINT][WAYPOINT_REACHED] = answer_route_waypoint;
		create_local_only_entities(0);
		create_mobile_world_sectors(1);
		gametype = GAME_TYPE_FREE_FLIGHT;
		// A fixed seed makes any random choices in the updates come out the same in every run.
		set_random_seed(1);
		// Fifteen updates make a second. The limits in the tests are written to match, such as 15
		// * 900 for fifteen minutes.
		set_delta_time(1.0f / 15.0f);
		route = {};
	}
	void TearDown() override
	{
		// The entities go while their system still exists; the system itself is taken down last.
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
		gametype = 0;
		route = {};
	}

	// Terrain below 0 counts as 0, so heights over water are measured from the surface.
	float ground(float x, float z) { return std::max(get_terrain_elevation(x, z, nullptr), 0.0f); }

	// The flattest straight stretch of land of the length along x, searched over the map.
	bool find_runway(float length, vec3d *start)
	{
		// The smallest difference in height found so far. Its large starting value also marks that
		// nothing suitable has turned up.
		float best = 1e9f;
		for (float fz = 0.1f; fz < 0.9f; fz += 0.02f)
			for (float fx = 0.05f; fx < 0.95f; fx += 0.02f)
			{
				const float x0 = fx * terrain_3d_map.maximum_x, z = fz * terrain_3d_map.maximum_z;
				// Stretches that would end within 100 m of the eastern edge are passed over, so
				// that no sample is taken off the map.
				if (x0 + length > terrain_3d_map.maximum_x - 100.0f)
					continue;
				float low = 1e9f, high = -1e9f;
				bool land = true;
				// Samples every 50 m, ends included, and gives up at the first that is not land or
				// is no higher than 1 m. A 3000 m stretch takes 61 samples.
				for (float d = 0.0f; d <= length && land; d += 50.0f)
				{
					terrain_point_data data = {};
					get_terrain_elevation(x0 + d, z, &data);
					land = get_terrain_type_class(data.terrain_type) == TERRAIN_CLASS_LAND && data.height > 1.0f;
					low = std::min(low, data.height);
					high = std::max(high, data.height);
				}
				if (land && high - low < best)
				{
					best = high - low;
					*start = {x0, ground(x0, z), z};
				}
			}
		// False when no stretch qualified, in which case *start has not been written.
		return best < 1e9f;
	}

	// Hangs the waypoint behind "last", or starts the list when that is null, and adds it to
	// route.points. Callers pass the previous result as "last", which keeps the list's order and
	// the indices in step.
	entity *add_point(entity *task, entity *last, int sub_type, const vec3d &p, float velocity, float radius)
	{
		entity *wp = create_bag(BAG_WAYPOINT);
		set_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
		set_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE, sub_type);
		set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, velocity);
		insert_local_entity_into_parents_child_list(wp, LIST_TYPE_WAYPOINT, task, last);
		route.points.push_back({wp, sub_type, radius});
		return wp;
	}
};

}  // namespace

TEST_F(FixedWingOverDemoMap, AJetTaxisTakesOffFliesItsRouteLandsAndKilledCrashesIntoAWreck)
{
	vec3d start = {};
	ASSERT_TRUE(find_runway(3000.0f, &start));
	const float x = start.x, z = start.z;
	entity *en = create_jet(AIRCRAFT_F16_FIGHTING_FALCON, start, 1, nullptr, OPERATIONAL_STATE_TAXIING, PI / 2.0f);
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	// The jet was made with its reference point at ground level; raising it by that distance puts
	// its wheels on the ground.
	vec3d p = {start.x, start.y + cg, start.z};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);

	// along the stretch east, out and round over the country, back onto it from the west
	entity *task = create_bag(BAG_TASK);
	set_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE, TASK_TAKEOFF);
	// Eleven points follow, with indices 0 to 10. Points on the ground have a radius of 5 m except
	// the touch-down, and those in the air 200 m or more, as a fast jet cannot hit them exactly.
	entity *w = add_point(task, nullptr, WAYPOINT_START_UP, start, 10.0f, 5.0f);
	w = add_point(task, w, WAYPOINT_TAXI, {x + 150.0f, ground(x + 150.0f, z), z}, 15.0f, 5.0f);
	w = add_point(task, w, WAYPOINT_LIFT_OFF, {x + 1300.0f, ground(x + 1300.0f, z), z}, 80.0f, 5.0f);
	// Held at least 3000 m from the eastern edge to leave room for the turn; the western points
	// are held 1500 m inside in the same way.
	const float east = std::min(x + 4500.0f, terrain_3d_map.maximum_x - 3000.0f);
	w = add_point(task, w, WAYPOINT_TAKEN_OFF, {east, ground(east, z) + 250.0f, z}, 120.0f, 250.0f);
	// The circuit turns to the side with more map, so a runway in the lower half is flown round
	// towards higher z and one in the upper half towards lower z.
	const float side = z + (z < terrain_3d_map.maximum_z * 0.5f ? 3000.0f : -3000.0f);
	w = add_point(task, w, WAYPOINT_NAVIGATION, {east, ground(east, side) + 400.0f, side}, 150.0f, 300.0f);
	const float west = std::max(x - 5000.0f, 1500.0f);
	w = add_point(task, w, WAYPOINT_NAVIGATION, {west, ground(west, side) + 400.0f, side}, 150.0f, 300.0f);
	w = add_point(task, w, WAYPOINT_NAVIGATION, {west, ground(west, z) + 300.0f, z}, 120.0f, 300.0f);
	w = add_point(task, w, WAYPOINT_LOWER_UNDERCARRIAGE, {x - 2000.0f, start.y + 120.0f, z}, 80.0f, 200.0f);
	w = add_point(task, w, WAYPOINT_TOUCH_DOWN, {x + 300.0f, ground(x + 300.0f, z), z}, 70.0f, 400.0f);
	w = add_point(task, w, WAYPOINT_TAXI, {x + 1800.0f, ground(x + 1800.0f, z), z}, 15.0f, 5.0f);
	add_point(task, w, WAYPOINT_LANDED, {x + 1900.0f, ground(x + 1900.0f, z), z}, 5.0f, 5.0f);
	put_on_route(en, task);

	float highest = 0.0f, fastest = 0.0f;
	int updates = 0;
	int landing_state_seen = 0;
	// Ends at the landing or after fifteen simulated minutes, so a jet that circles for ever fails
	// the check below and does not hang the test.
	for (; updates < 15 * 900 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED; updates++)
	{
		// Seven points reached means indices 0 to 6 are done and the lowering of the undercarriage
		// is next. The flag makes the change happen once, so a later state is not overwritten.
		if (route.reached.size() == 7 && !landing_state_seen)
		{
			// the route turns to its landing
			set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING);
			landing_state_seen = 1;
		}
		// With the taken-off point behind it the aircraft is in flight. The route answer does not
		// change the state there, so the test does it, and just if the state is still take-off.
		if (route.reached.size() == 4 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_TAKEOFF)
			set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
		update_server_fixed_wing(en);
		vec3d at;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
		highest = std::max(highest, at.y - ground(at.x, at.z));
		fastest = std::max(fastest, get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY));
		ASSERT_TRUE(at.x >= 0.0f && at.x <= terrain_3d_map.maximum_x && at.z >= 0.0f && at.z <= terrain_3d_map.maximum_z);
	}
	ASSERT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDED) << updates << " updates, reached " << route.reached.size();
	// The full list is compared: each point once and in order, with the last one counted too.
	EXPECT_EQ(route.reached, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
	// it ran up to the lift-off point on its wheels with its afterburner lit, which went
	// out once it was up
	EXPECT_TRUE(route.afterburner_on_take_off);
	// Still at the height of its wheels when it came to the point, so it did not leave the ground
	// early.
	EXPECT_NEAR(route.height_at_lift_off, cg, 0.5f);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE), 0.0f);
	EXPECT_GT(highest, 300.0f);
	EXPECT_GT(fastest, 140.0f);
	vec3d at;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	vec3d end;
	get_local_entity_vec3d(route.points.back().waypoint, VEC3D_TYPE_POSITION, &end);
	// The landing point has a radius of 5 m, and the remaining metre allows for the last step.
	EXPECT_LT(get_2d_range(&at, &end), 6.0f);
	EXPECT_NEAR(at.y, ground(at.x, at.z) + cg, 1.0f);
	// landed, it stays
	for (int i = 0; i < 30; i++)
		update_server_fixed_wing(en);
	vec3d still;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &still);
	// Compared exactly: thirty updates, two seconds, must not shift a landed jet at all.
	EXPECT_EQ(get_2d_range(&at, &still), 0.0f);

	// up again in level flight and killed: it falls, strikes the ground and slides to rest
	route = {};
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	const vec3d high = {at.x, at.y + 400.0f, at.z};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &high);
	const vec3d moving = {120.0f, 0.0f, 0.0f};
	// The motion vector gives the wreck 120 m/s along +x to carry into its fall.
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &moving);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	const int index = get_local_entity_index(en);
	kill_local_entity(en);
	const int wreck_shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	// The shape is exchanged at the moment of the kill, while the jet is still in the air, and not
	// when it strikes the ground.
	EXPECT_EQ(wreck_shape, get_destroyed_object_3d_index(aircraft_database[AIRCRAFT_F16_FIGHTING_FALCON].default_3d_shape));
	for (updates = 0; updates < 15 * 300 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD; updates++)
		update_server_fixed_wing(en);
	ASSERT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DEAD) << updates;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_LT(at.y, ground(at.x, at.z) + 5.0f);
	// A free fall of 400 m takes about nine seconds, in which 120 m/s covers roughly 1000 m. Well
	// over 100 m shows that it kept its motion and did not drop straight down.
	EXPECT_GT(get_2d_range(&at, &high), 100.0f);
	vec3d motion;
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	EXPECT_EQ(get_3d_vector_magnitude(&motion), 0.0f);
	// the wreck lies until its death timer runs out, then goes with its guide
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_FIXED_WING);
	// Shorter than one update of 1/15 s, so the very next update runs the timer out and removes
	// the wreck.
	set_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER, 0.01f);
	update_server_fixed_wing(en);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
}

TEST_F(FixedWingOverDemoMap, DamageSmokeComesFromTheSmokePointsByTheLastBoundAHitCrosses)
{
	vec3d start = {};
	ASSERT_TRUE(find_runway(500.0f, &start));
	entity *en = create_jet(AIRCRAFT_A10A_THUNDERBOLT, {start.x, start.y + 300.0f, start.z}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING);
	attach_fixed_wing_meta_smoke_lists(en);
	// Walks the aircraft's special effects and returns how many smoke lists of the kind there are,
	// with the generator lifetime of the last one found; 0 there means the smoke is off.
	auto generators = [&](int sub_type) {
		int lists = 0;
		float on = 0.0f;
		for (entity *c = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); c; c = get_local_entity_child_succ(c, LIST_TYPE_SPECIAL_EFFECT))
			if (get_local_entity_type(c) == ENTITY_TYPE_SMOKE_LIST && get_local_entity_int_value(c, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
			{
				lists++;
				on = get_local_entity_float_value(c, FLOAT_TYPE_GENERATOR_LIFETIME);
			}
		return std::make_pair(lists, on);
	};
	const int light = ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, medium = ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE,
			  heavy = ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE;
	const int points = count_sub_object_type(static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT)),
		FIXED_WING_SUB_OBJECT_DAMAGE_SMOKE);
	// Without smoke points the products below would be 0 = 0 and prove nothing.
	ASSERT_GT(points, 0);
	// Every smoke point gets a complete set of lists, so the number is points times lists in a
	// set, whether or not the smoke is on.
	EXPECT_EQ(generators(light).first, points * get_meta_smoke_list_entity_count(META_SMOKE_LIST_TYPE_LIGHT_DAMAGE));
	EXPECT_EQ(generators(heavy).first, points * get_meta_smoke_list_entity_count(META_SMOKE_LIST_TYPE_HEAVY_DAMAGE));

	const int initial = get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	// too slow for smoke: nothing changes
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, initial * 40 / 100);
	EXPECT_EQ(generators(light).second, 0.0f);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 150.0f);
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, initial * 60 / 100);
	// One drop from 60 % to 10 % passes more than one bound. The light smoke is what comes on and
	// the heavy stays off, so the bound that decides is not simply the worst one passed.
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, initial * 10 / 100);
	EXPECT_EQ(generators(light).second, 1.0f);
	EXPECT_EQ(generators(medium).second, 0.0f);
	EXPECT_EQ(generators(heavy).second, 0.0f);
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, initial * 30 / 100);
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, initial * 18 / 100);
	EXPECT_EQ(generators(light).second, 0.0f);
	// This drop, from 30 % to 18 %, ends at a higher level than the last, and yet brings the heavy
	// smoke: the bound crossed counts, not the level reached.
	EXPECT_EQ(generators(heavy).second, 1.0f);
	// touching down puts the smoke out
	notify_local_entity(WAYPOINT_TOUCH_DOWN_REACHED, en, static_cast<entity *>(nullptr));
	EXPECT_EQ(generators(heavy).second, 0.0f);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_TAXIING);

}

TEST_F(FixedWingOverDemoMap, ABadlyDamagedAircraftLosesTwentyPointsEveryTenSecondsUntilItFallsAndIsKilledAtTheGround)
{
	vec3d start = {};
	ASSERT_TRUE(find_runway(500.0f, &start));
	entity *en = create_jet(AIRCRAFT_A10A_THUNDERBOLT, {start.x, start.y + 200.0f, start.z}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING);
	const int initial = get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	// Starts at a fifth of the initial level, low enough for the damage to grow by itself without
	// another hit.
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, initial * 20 / 100);
	std::vector<int> levels;
	int seconds = 0;
	for (int update = 0; update < 15 * 60 && get_local_entity_int_value(en, INT_TYPE_ALIVE); update++)
	{
		// The ten-second rhythm hangs on this shared timer, which the aircraft's own update does
		// not advance; it has to be stepped first in each round.
		update_aircraft_pulse_timer();
		update_server_fixed_wing(en);
		const int level = get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL);
		// Notes a level just when it changes, together with the second of the change, so the list
		// shows the steps and "seconds" ends as the time of the last one.
		if (levels.empty() || levels.back() != level)
		{
			levels.push_back(level);
			seconds = update / 15;
		}
	}
	// down to below 15 % it flies on, then it falls and the ground kills it
	const int first = initial * 20 / 100;
	// Three losses of twenty and no other value. The kill at the ground ends the loop without
	// adding a further level.
	EXPECT_EQ(levels, (std::vector<int>{first, first - 20, first - 40, first - 60}));
	// The first loss may fall anywhere in the first ten seconds, but two more intervals follow it.
	// Losses at 3, 13 and 23 s, for example, leave 23 here.
	EXPECT_GE(seconds, 20);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
	vec3d at;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_LT(at.y, ground(at.x, at.z) + 5.0f);
}

TEST_F(FixedWingOverDemoMap, AClientFliesACrippledJetOnUntilTheServersKillThenCrashesItAndKeepsTheWreck)
{
	vec3d start = {};
	ASSERT_TRUE(find_runway(500.0f, &start));
	entity *en = create_jet(AIRCRAFT_SU25_FROGFOOT, {start.x, start.y + 150.0f, start.z}, 2, nullptr, OPERATIONAL_STATE_NAVIGATING, PI / 2.0f);
	// A tenth of the initial level is under the 15 % at which the server's jet falls in the test
	// before, so a client that decided for itself would drop this one.
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL) / 10);
	entity *internal = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
	const vec3d ahead = {start.x + 3000.0f, start.y + 150.0f, start.z};
	// With no route, the client steers by the aircraft's own guide, which is placed by hand at the
	// same height and dead ahead to keep the flight straight and level.
	set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &ahead);
	set_local_entity_float_value(internal, FLOAT_TYPE_VELOCITY, 100.0f);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 100.0f);
	set_comms_model(COMMS_MODEL_CLIENT);
	for (int i = 0; i < 15; i++)
		update_client_fixed_wing(en);
	vec3d at;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	// Fifteen updates are one second, which at 100 m/s must bring it 100 m along x.
	EXPECT_NEAR(at.x - start.x, 100.0f, 1.0f);
	// Data flow is on around the kill alone, as in the other client kills of these tests, and the
	// crash after it runs as ordinary client updates.
	set_comms_data_flow(1);
	kill_local_entity(en);
	set_comms_data_flow(0);
	int updates = 0;
	// Allows two simulated minutes for a fall from 150 m; a wreck that did not come to rest would
	// fail the check after the loop.
	for (; updates < 15 * 120 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD; updates++)
		update_client_fixed_wing(en);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DEAD) << updates;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_LT(at.y, ground(at.x, at.z) + 5.0f);
	// the wreck's end is the server's to decide
	const int index = get_local_entity_index(en);
	set_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER, 0.0f);
	update_client_fixed_wing(en);
	// The timer is at 0, at which point the server's update would remove the wreck, but the
	// client's update leaves the record in place.
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_FIXED_WING);
	// Put back before the fixture's tear-down, so that the entities are destroyed under the model
	// they were created with.
	set_comms_model(COMMS_MODEL_SERVER);
}
