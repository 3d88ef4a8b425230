// The mobile base: attitude, the shared attributes, re-sectoring, kill credit, the death
// delay, and the responses to tasks and reached waypoints on a hand-built route.

#include <cmath>

#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_update.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/global/game_state.h"
#include "tests/mobile/mobile_fixture.h"

namespace {

// Checks the behaviour mobiles share by storing attributes or sending messages to real vehicles
// and aircraft, then reading back attributes, list links and the logs of messages and
// transmissions. The route tests build a three-waypoint task and drive it with
// notify_local_entity, so nothing has to fly: a waypoint counts as reached because the test says
// so. Both logs pile up within a test, which is why they are cleared just before the step whose
// messages are counted. Tables of cases carry the numeric rules, such as the death delay and the
// convoy wait.
constexpr float degrees = 0.017453292f;

vec3d at(float x, float y, float z)
{
	return {x, y, z};
}

entity *get_current_waypoint(entity *en)
{
	return get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
}

// A mobile holds a waypoint of its own as a child in the same list type that a task uses for its
// route. It carries the position and velocity the mobile is heading for.
entity *get_internal_waypoint(entity *en)
{
	return get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
}

// Counts from 0 and gives null when the route has n waypoints or fewer.
entity *get_route_waypoint(entity *task, int n)
{
	entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	while (wp && n-- > 0)
		wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT);
	return wp;
}

}  // namespace

// A new heading has to be worked into the attitude without disturbing the other two angles. The
// cases mix signs and stay away from vertical pitch, where heading and roll can no longer be told
// apart.
TEST_F(MobileTest, SettingTheHeadingKeepsPitchAndRoll)
{
	entity *en = create_test_vehicle(at(1000, 0, 1000), 1, nullptr);
	const struct
	{
		float heading, pitch, roll, new_heading;
	} cases[] = {
		{0.0f, 30 * degrees, 10 * degrees, 90 * degrees},
		{45 * degrees, -20 * degrees, -35 * degrees, -120 * degrees},
		{170 * degrees, 5 * degrees, 60 * degrees, 10 * degrees},
	};
	for (const auto &c : cases)
	{
		set_local_entity_attitude_angles(en, c.heading, c.pitch, c.roll);
		set_local_entity_float_value(en, FLOAT_TYPE_HEADING, c.new_heading);
		EXPECT_NEAR(get_local_entity_float_value(en, FLOAT_TYPE_HEADING), c.new_heading, 1e-4);
		EXPECT_NEAR(get_local_entity_float_value(en, FLOAT_TYPE_PITCH), c.pitch, 1e-4);
		EXPECT_NEAR(get_local_entity_float_value(en, FLOAT_TYPE_ROLL), c.roll, 1e-4);
		float h, p, r;
		get_local_entity_attitude_angles(en, &h, &p, &r);
		EXPECT_NEAR(h, c.new_heading, 1e-4);
	}
}

// A store through one velocity type has to show through the other four, so a caller can't give a
// mobile separate low and high speeds.
TEST_F(MobileTest, TheFiveVelocitiesAreOneValue)
{
	entity *en = create_test_vehicle(at(1000, 0, 1000), 1, nullptr);
	set_local_entity_float_value(en, FLOAT_TYPE_LOW_VELOCITY, 12.5f);
	for (int t : {FLOAT_TYPE_VELOCITY, FLOAT_TYPE_MEDIUM_VELOCITY, FLOAT_TYPE_HIGH_VELOCITY, FLOAT_TYPE_VERY_HIGH_VELOCITY})
		EXPECT_EQ(get_local_entity_float_value(en, t), 12.5f) << get_float_type_name(t);
}

TEST_F(MobileTest, FlagFieldsKeepToTheirBits)
{
	entity *en = create_test_vehicle(at(1000, 0, 1000), 2, nullptr);
	// 7 is binary 111 and the field keeps two bits, so 3 comes back. Side and alive are read next
	// to show that the extra bit did not spill into them.
	set_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE, 7);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE), 3);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 2);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	// 5 is binary 101; its low two bits give side 1, and the kill field keeps its 3.
	set_local_entity_int_value(en, INT_TYPE_SIDE, 5);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE), 3);
	// Alive is a single bit, so the even value 2 stores as 0. Callers have to pass 0 or 1, not
	// just something non-zero.
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 2);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_TASK_TARGET_TYPE), 1028);
}

TEST_F(MobileTest, APositionStoreMovesTheMobileToTheSectorUnderIt)
{
	entity *en = create_test_vehicle(at(100, 0, 100), 1, nullptr);
	entity *first = get_local_raw_sector_entity(0, 0);
	ASSERT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), first);

	bag_messages.clear();
	// Sectors are 2048 units wide, so 2047 is still in sector 0 on both axes. Staying inside a
	// sector must not unlink and relink the mobile, hence the empty log.
	vec3d p = at(2047, 0, 2047);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), first);
	EXPECT_TRUE(bag_messages.empty());

	const struct
	{
		// The sector index is the coordinate divided by 2048, rounded down: x 2048 gives 1, z 2047
		// gives 0 and z 4096 gives 2. The moves cross in x alone, then in z alone, then back in x.
		vec3d p;
		int x, z;
	} moves[] = {{at(2048, 0, 2047), 1, 0}, {at(2048, 0, 4096), 1, 2}, {at(10, 0, 4100), 0, 2}};
	for (const auto &m : moves)
	{
		entity *other = create_test_vehicle(m.p, 1, nullptr);   // already there: the mover goes before it
		// Creating the other vehicle links it into its sector too, so the log is cleared after
		// that and holds only the mover's one unlink and one link.
		bag_messages.clear();
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &m.p);
		entity *sector = get_local_raw_sector_entity(m.x, m.z);
		EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), sector);
		EXPECT_EQ(get_local_entity_first_child(sector, LIST_TYPE_SECTOR), en);
		EXPECT_EQ(get_local_entity_child_succ(en, LIST_TYPE_SECTOR), other);
		EXPECT_EQ(count_bag_messages(UNLINK_CHILD), 1);
		EXPECT_EQ(count_bag_messages(LINK_CHILD), 1);
	}
}

// Up to 1000 units the delay stays at 300 seconds. Beyond that it is (d * d - 1000000) *
// 0.00000001 * 10500 + 300, so 5000 gives 0.24 * 10500 + 300 = 2820. From 10000 on it is a flat
// 10800, a step up from the roughly 10693 at 9999. The special and no-menu game types get a tenth
// of it, 282 instead of 2820.
TEST_F(MobileTest, TheDeathDelayGrowsWithTheDistanceToTheNearestKeysite)
{
	session_entity = create_bag(BAG_SESSION);
	entity *force = create_bag_child(BAG_FORCE, LIST_TYPE_FORCE, session_entity);
	entity *far_keysite = create_bag_child(BAG_KEYSITE, LIST_TYPE_KEYSITE_FORCE, force);
	vec3d k = at(15000, 0, 15000);
	set_local_entity_vec3d(far_keysite, VEC3D_TYPE_POSITION, &k);
	entity *keysite = create_bag_child(BAG_KEYSITE, LIST_TYPE_KEYSITE_FORCE, force);
	// The keysite stands 500 above the vehicles to show that only the ground distance counts. With
	// height included, the 5000 case would come to about 2846 and miss its tolerance. The other
	// keysite is further away than this one in each case, so picking it would give a wrong delay.
	k = at(1000, 500, 1000);
	set_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &k);

	const struct
	{
		float distance;
		int game_type;
		float delay;
	} cases[] = {
		{0.0f, GAME_TYPE_FREE_FLIGHT, 300.0f},
		{1000.0f, GAME_TYPE_FREE_FLIGHT, 300.0f},
		{5000.0f, GAME_TYPE_FREE_FLIGHT, 2820.0f},
		{5000.0f, GAME_TYPE_SPECIAL, 282.0f},
		{5000.0f, GAME_TYPE_NO_MENU_ENTRY, 282.0f},
		{9999.0f, GAME_TYPE_FREE_FLIGHT, (9999.0f * 9999.0f - 1000000.0f) * 0.00000001f * 10500.0f + 300.0f},
		{10000.0f, GAME_TYPE_FREE_FLIGHT, 10800.0f},
	};
	for (const auto &c : cases)
	{
		gametype = c.game_type;
		entity *en = create_test_vehicle(at(1000 + c.distance, 0, 1000), 1, nullptr);
		EXPECT_NEAR(get_mobile_death_delay(en), c.delay, c.delay * 1e-4) << c.distance;
		destroy_local_entity(en);
	}
	gametype = GAME_TYPE_FREE_FLIGHT;
	// With no keysite left to measure from, the delay is the same 10800 as for a distant one, even
	// in a spot that gave 300 before.
	destroy_local_entity(keysite);
	destroy_local_entity(far_keysite);
	entity *en = create_test_vehicle(at(1000, 0, 1000), 1, nullptr);
	EXPECT_EQ(get_mobile_death_delay(en), 10800.0f);
}

// The group's count rises for any attacker in it, here from 4 to 5 to 6. The player kill message
// goes out only once the attacker is marked as a player, and it names the attacker, not the
// victim.
TEST_F(MobileTest, AKillIsCreditedToTheGroupAndToARemotePlayersMachine)
{
	connect();
	entity *group = create_bag(BAG_GROUP);
	set_local_entity_int_value(group, INT_TYPE_GROUP_KILLS, 4);
	entity *attacker = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(1000, 100, 1000), 1, group);
	entity *victim = create_test_vehicle(at(2000, 0, 1000), 2, nullptr);

	credit_mobile_kill(victim, attacker);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS), 5);
	int kills = 0;
	for (const auto &t : mobile_transmissions)
		kills += t.message == ENTITY_COMMS_PLAYER_KILL;
	EXPECT_EQ(kills, 0);

	// Until now the attacker was not a player, so no kill message was logged. The value 2 makes
	// the second credit send one.
	set_local_entity_int_value(attacker, INT_TYPE_PLAYER, 2);
	credit_mobile_kill(victim, attacker);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS), 6);
	ASSERT_FALSE(mobile_transmissions.empty());
	EXPECT_EQ(mobile_transmissions.back().message, ENTITY_COMMS_PLAYER_KILL);
	EXPECT_EQ(mobile_transmissions.back().en, attacker);
}

TEST_F(MobileTest, TheLightPhaseWrapsAtOne)
{
	const struct
	{
		float phase, frame_time, expected;
	} cases[] = {{0.0f, 0.5f, 0.25f}, {0.9f, 0.4f, 0.1f}, {0.5f, 1.0f, 0.0f}, {0.75f, 3.0f, 0.25f}};
	for (const auto &c : cases)
		EXPECT_NEAR(step_light_phase(c.phase, c.frame_time), c.expected, 1e-6);
}

// ---- tasks and waypoints ----

struct RouteTest : MobileTest
{
	entity *group = nullptr;
	entity *en = nullptr;
	entity *task = nullptr;

	void SetUp() override
	{
		MobileTest::SetUp();
		group = create_bag(BAG_GROUP);
		en = create_test_aircraft(AIRCRAFT_UH60_BLACK_HAWK, at(1000, 100, 1000), 1, group);
		task = create_test_task(TASK_TRANSFER, {at(3000, 100, 3000), at(5000, 120, 3000), at(7000, 140, 6000)});
		int sub_types[] = {WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_END};
		for (int i = 0; i < 3; i++)
		{
			entity *wp = get_route_waypoint(task, i);
			set_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE, sub_types[i]);
			// Velocities of 30, 31 and 32 tell the waypoints apart, so a test can see from the
			// internal waypoint which one was copied.
			set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, 30.0f + (float)i);
			set_local_entity_float_value(wp, FLOAT_TYPE_RADIUS, 100.0f);
		}
	}
};

// Taking a task links the member under the first waypoint and copies that waypoint's position and
// velocity into the member's internal one. It also raises the view interest level to 5 and
// transmits the internal waypoint exactly once.
TEST_F(RouteTest, AnAssignedTaskSendsTheMemberToItsFirstWaypoint)
{
	connect();
	ASSERT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 1);
	entity *first = get_route_waypoint(task, 0);
	EXPECT_EQ(get_current_waypoint(en), first);
	EXPECT_EQ(get_local_entity_first_child(first, LIST_TYPE_CURRENT_WAYPOINT), en);

	entity *internal = get_internal_waypoint(en);
	vec3d p;
	get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(p.x, 3000.0f);
	EXPECT_EQ(p.z, 3000.0f);
	EXPECT_EQ(get_local_entity_float_value(internal, FLOAT_TYPE_VELOCITY), 30.0f);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL), 5.0f);
	int told = 0;
	for (const auto &t : mobile_transmissions)
		told += t.message == ENTITY_COMMS_SET_INTERNAL_WAYPOINT && t.en == en;
	EXPECT_EQ(told, 1);
}

TEST_F(RouteTest, AMemberWaitingAtItsWaypointMovesOnToTheNext)
{
	entity *first = get_route_waypoint(task, 0);
	// Members are marked on a waypoint by one bit each, shifted by their formation position:
	// position 2 is bit value 4. Pursuing starts as 5, this member and the one at position 0,
	// while only this member is waiting.
	const int bit = 1 << 2;
	set_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION, 2);
	set_local_entity_int_value(first, INT_TYPE_MEMBERS_PURSUING, bit | 1);
	set_local_entity_int_value(first, INT_TYPE_MEMBERS_WAITING, bit);

	ASSERT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 1);
	entity *second = get_route_waypoint(task, 1);
	// As its waiting bit was already set, the member skips the first waypoint. Its own pursuing
	// bit is taken out, 5 to 1, and the other member's stays.
	EXPECT_EQ(get_current_waypoint(en), second);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_MEMBERS_PURSUING), 1);
	EXPECT_EQ(get_local_entity_float_value(get_internal_waypoint(en), FLOAT_TYPE_VELOCITY), 31.0f);
}

TEST_F(RouteTest, TheRouteEndsTheTaskAndTheAircraftLetsItGo)
{
	ASSERT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 1);
	entity *last = get_route_waypoint(task, 2);

	// One termination is expected over both notifications, so reaching the navigation waypoint
	// must not end the task; only the end waypoint does.
	bag_messages.clear();
	EXPECT_EQ(notify_local_entity(WAYPOINT_NAVIGATION_REACHED, en, get_route_waypoint(task, 0)), 1);
	EXPECT_EQ(notify_local_entity(WAYPOINT_END_REACHED, en, last), 1);
	ASSERT_EQ(count_bag_messages(TASK_TERMINATED), 1);
	EXPECT_EQ(bag_messages.back().receiver, task);
	EXPECT_EQ(bag_messages.back().sender, en);
	EXPECT_EQ(bag_messages.back().value, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);

	// the task's own end tells its members
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_AIMING);
	// The message above was sent to the task and merely logged, so the test delivers the task's
	// answer to the member itself.
	EXPECT_EQ(notify_local_entity(TASK_TERMINATED, en, task, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE), 1);
	EXPECT_EQ(get_current_waypoint(en), nullptr);
	// Without a task the internal waypoint is set to the aircraft's own position, x 1000, so it no
	// longer points along the old route.
	entity *internal = get_internal_waypoint(en);
	EXPECT_EQ(get_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE), 0);
	vec3d p;
	get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(p.x, 1000.0f);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_NAVIGATING);
}

TEST_F(RouteTest, ALoopWaypointSendsTheMemberBackToTheStart)
{
	ASSERT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 1);
	entity *third = get_route_waypoint(task, 2);
	// The member is put under the third waypoint by hand. It has to leave the first one before it
	// is inserted, since its link holds a single parent.
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, third, nullptr);
	EXPECT_EQ(notify_local_entity(WAYPOINT_LOOP_REACHED, en, third), 1);
	EXPECT_EQ(get_current_waypoint(en), get_route_waypoint(task, 0));
}

// Refusal has to leave no trace: there is no current waypoint, and the interest level stays at 0
// where an accepted task would make it 5.
TEST_F(RouteTest, ATaskWithoutWaypointsIsRefused)
{
	entity *empty = create_test_task(TASK_TRANSFER, {});
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	EXPECT_EQ(notify_local_entity(ASSIGN_TASK, en, empty), 0);
	EXPECT_EQ(get_current_waypoint(en), nullptr);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL), 0.0f);
}

// Aiming, stopped and waiting members take a transfer and go over to navigating. A waiting member
// also accepts an engage task but keeps waiting, and an unknown state accepts without changing.
// Holding, taxiing, landed and taking off refuse here, as this aircraft is on no landing route.
TEST_F(RouteTest, TheOperationalStateDecidesHowATaskIsTaken)
{
	const struct
	{
		int state;
		int task_type;
		int result;
		int state_after;
	} cases[] = {
		{OPERATIONAL_STATE_AIMING, TASK_TRANSFER, 1, OPERATIONAL_STATE_NAVIGATING},
		{OPERATIONAL_STATE_STOPPED, TASK_TRANSFER, 1, OPERATIONAL_STATE_NAVIGATING},
		{OPERATIONAL_STATE_WAITING, TASK_TRANSFER, 1, OPERATIONAL_STATE_NAVIGATING},
		{OPERATIONAL_STATE_WAITING, TASK_ENGAGE, 1, OPERATIONAL_STATE_WAITING},
		{OPERATIONAL_STATE_NAVIGATING, TASK_TRANSFER, 1, OPERATIONAL_STATE_NAVIGATING},
		{OPERATIONAL_STATE_UNKNOWN, TASK_TRANSFER, 1, OPERATIONAL_STATE_UNKNOWN},
		{OPERATIONAL_STATE_TAKEOFF_HOLDING, TASK_TRANSFER, 0, OPERATIONAL_STATE_TAKEOFF_HOLDING},
		{OPERATIONAL_STATE_TAXIING, TASK_TRANSFER, 0, OPERATIONAL_STATE_TAXIING},
		// down on a site without a landing route to leave by
		{OPERATIONAL_STATE_LANDED, TASK_TRANSFER, 0, OPERATIONAL_STATE_LANDED},
		{OPERATIONAL_STATE_TAKEOFF, TASK_TRANSFER, 0, OPERATIONAL_STATE_TAKEOFF},
	};
	for (const auto &c : cases)
	{
		// An earlier case may have left the aircraft linked to a waypoint, so each case starts
		// without one.
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
		set_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE, c.task_type);
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, c.state);
		EXPECT_EQ(notify_local_entity(ASSIGN_TASK, en, task), c.result) << operational_state_names[c.state];
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), c.state_after) << operational_state_names[c.state];
	}
}

TEST_F(RouteTest, ATakingOffHelicopterTellsItsLandingItIsUp)
{
	entity *landing = create_bag(BAG_LANDING);
	entity *takeoff = create_test_task(TASK_TAKEOFF, {at(1000, 0, 1000), at(1200, 50, 1000)});
	insert_local_entity_into_parents_child_list(takeoff, LIST_TYPE_GENERIC_TASK, landing, nullptr);
	// This link is what puts the helicopter on a landing route: its waypoint belongs to the
	// takeoff task, and that task hangs under the landing. Without it a takeoff state refuses the
	// transfer, as the table of states shows.
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, get_route_waypoint(takeoff, 0), nullptr);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ON_LANDING_ROUTE), 1);

	bag_messages.clear();
	EXPECT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 1);
	// Accepting the task in mid-takeoff first reports the takeoff as done, once, and then switches
	// the state to navigating.
	EXPECT_EQ(count_bag_messages(WAYPOINT_TAKEN_OFF_REACHED), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_NAVIGATING);

	// Only the task type and the state are changed here; the helicopter is not linked to the
	// takeoff route again, and the engage task is refused.
	set_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE, TASK_ENGAGE);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF);
	EXPECT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 0);
}

// Leaving a landing needs the takeoff route's lock first. When that fails, the task is refused,
// the landing route stays locked and the helicopter keeps its waypoint, so it can carry on
// landing. The route's updateable flag is cleared all the same.
TEST_F(RouteTest, AnAiHelicopterStillLandingTakesATaskOnlyWhenItCanLeave)
{
	entity *landing = create_bag(BAG_LANDING);
	entity *route = create_test_task(TASK_LANDING, {at(1000, 0, 1000)});
	insert_local_entity_into_parents_child_list(route, LIST_TYPE_GENERIC_TASK, landing, nullptr);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, get_route_waypoint(route, 0), nullptr);
	set_local_entity_int_value(route, INT_TYPE_UPDATEABLE, 1);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING);

	bag_message_result = 0;   // the takeoff route is locked by another
	bag_messages.clear();
	EXPECT_EQ(notify_local_entity(ASSIGN_TASK, en, task), 0);
	EXPECT_EQ(count_bag_messages(LOCK_TAKEOFF_ROUTE), 1);
	EXPECT_EQ(count_bag_messages(UNLOCK_LANDING_ROUTE), 0);
	EXPECT_EQ(get_local_entity_int_value(route, INT_TYPE_UPDATEABLE), 0);
	EXPECT_EQ(get_current_waypoint(en), get_route_waypoint(route, 0));

	entity *vehicle = create_test_vehicle(at(1000, 0, 1000), 1, nullptr);
	EXPECT_EQ(get_local_entity_int_value(vehicle, INT_TYPE_OPERATIONAL_STATE), 0);
}

// A vehicle raises the fatal error on a recon waypoint, while an aircraft handles the same message
// and has its task terminated once.
TEST_F(RouteTest, ReconOfAMobileWithoutAMovementTypeIsFatal)
{
	entity *vehicle = create_test_vehicle(at(1000, 0, 1000), 1, nullptr);
	EXPECT_THROW(notify_local_entity(WAYPOINT_RECON_REACHED, vehicle, get_route_waypoint(task, 0)), fatal_error_exception);

	// an aircraft flies the air network; a node the network does not hold changes nothing
	set_local_entity_int_value(get_route_waypoint(task, 0), INT_TYPE_ROUTE_NODE, -1);
	bag_messages.clear();
	EXPECT_EQ(notify_local_entity(WAYPOINT_RECON_REACHED, en, get_route_waypoint(task, 0)), 1);
	EXPECT_EQ(count_bag_messages(TASK_TERMINATED), 1);
}

TEST_F(RouteTest, DefendingMembersStopAndTheirGroupRests)
{
	entity *wp = get_route_waypoint(task, 1);
	// Only the default is set; the group's engage flag is then expected to take the same value
	// when the member reaches the defend waypoint.
	set_local_entity_int_value(group, INT_TYPE_DEFAULT_ENGAGE_ENEMY, 1);
	set_local_entity_int_value(wp, INT_TYPE_ROUTE_NODE, 1 << 20);
	EXPECT_EQ(notify_local_entity(WAYPOINT_DEFEND_REACHED, en, wp), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_STOPPED);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY), 1);
	// The rest is put on the group, 60 seconds, while the member itself only changes to stopped.
	EXPECT_EQ(get_local_entity_float_value(group, FLOAT_TYPE_SLEEP), 60.0f);
	EXPECT_EQ(count_bag_messages(TASK_TERMINATED), 1);
}

// The wait is 10 seconds plus 5 for each formation position, so position 3 waits 10 + 15 = 25 and
// position 7 waits 45. This lets a convoy set off one after another.
TEST_F(RouteTest, AConvoyMemberWaitsByItsFormationPosition)
{
	const struct
	{
		int position;
		float sleep;
	} cases[] = {{0, 10.0f}, {3, 25.0f}, {7, 45.0f}};
	for (const auto &c : cases)
	{
		set_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION, c.position);
		EXPECT_EQ(notify_local_entity(WAYPOINT_CONVOY_REACHED, en, get_route_waypoint(task, 0)), 1);
		EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_SLEEP), c.sleep);
	}
	// A client still answers 1 but leaves the sleep time alone; the 1.0 stored here would become
	// 45 if it applied the rule for position 7.
	set_comms_model(COMMS_MODEL_CLIENT);
	set_local_entity_float_value(en, FLOAT_TYPE_SLEEP, 1.0f);
	EXPECT_EQ(notify_local_entity(WAYPOINT_CONVOY_REACHED, en, get_route_waypoint(task, 0)), 1);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_SLEEP), 1.0f);
}

// On a client both messages return 0, unlike the convoy message, which is answered with 1 there.
TEST_F(RouteTest, TheLandedAndTakenOffResponsesAreTheServers)
{
	set_comms_model(COMMS_MODEL_CLIENT);
	EXPECT_EQ(notify_local_entity(WAYPOINT_LANDED_REACHED, en, get_route_waypoint(task, 0)), 0);
	EXPECT_EQ(notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, en, get_route_waypoint(task, 0)), 0);
}

// Links are walked in either direction. When a is below b the point is count - index, so 5 - 2 =
// 3; when a is above b it is index - 1, so 3 - 1 = 2. A result below 0 or not below the count
// becomes -1, which callers have to check before using it as an index.
TEST(SubRoutePoint, ThePointIsOneOfTheLinksOrNone)
{
	const struct
	{
		int a, b, index, count, point;
	} cases[] = {
		{3, 9, 2, 5, 3},
		{3, 9, 1, 5, 4},
		{3, 9, 0, 5, -1},    // n - 0 is past the last point
		{9, 3, 3, 5, 2},
		{9, 3, 0, 5, -1},    // 0 minus one
		{9, 3, 6, 5, -1},
		{9, 3, 1, 0, -1},    // a link without points
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_sub_route_point_index(c.a, c.b, c.index, c.count), c.point) << c.a << " " << c.b << " " << c.index;
}

// ---- the terrain look-ahead ----

TEST_F(MobileTest, TheTerrainLookAheadCarriesTheSlopeToTheTarget)
{
	set_elevation_grid(0.0f, 1500.0f, 1800.0f, 60.0f);
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(1000, 100, 1000), 1, nullptr);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 40.0f);
	set_local_entity_attitude_angles(en, 90 * degrees, 0.0f, 0.0f);   // along +x

	vec3d target = at(3000, 500, 1000);
	float distance = -1.0f;
	// With a negative clearance the call only returns the ground height. The target and the
	// distance keep their values, here 500 and the -1 set beforehand.
	EXPECT_NEAR(get_mobile_terrain_following_height(en, &target, &distance, -1.0f), 0.0f, 1e-3);
	EXPECT_EQ(target.y, 500.0f);
	EXPECT_EQ(distance, -1.0f);

	// near: the target sits at the clearance above the ground ahead
	target = at(1030, 500, 1000);
	get_mobile_terrain_following_height(en, &target, &distance, 25.0f);
	EXPECT_NEAR(target.y, 25.0f, 1e-3);
	// The distance is measured over the ground: 30 units in x, although the target was 400 higher
	// than the aircraft.
	EXPECT_NEAR(distance, 30.0f, 1e-3);

	// far and gentle: the slope down to 80 m above the ground 50 m ahead goes on to the target
	target = at(2000, 500, 1000);
	get_mobile_terrain_following_height(en, &target, &distance, 80.0f);
	EXPECT_NEAR(distance, 1000.0f, 1e-3);
	// The aircraft is at 100 and has to be at 80 after 50 m, a slope of -0.4. Carried on for 1000
	// m from its own height, that gives -300, so the target may end up below the ground.
	EXPECT_NEAR(target.y, 1000.0f * -20.0f / 50.0f + 100.0f, 1e-2);

	// a ridge ahead, steeper than 45 degrees: the helicopter's target climbs by the slope
	vec3d p = at(1486, 30, 1000);
	// 50 m ahead of 1486 is 1536, the first raised column of the ridge.
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	target = at(3000, 100, 1000);
	const float h = get_mobile_terrain_following_height(en, &target, &distance, 25.0f);
	EXPECT_NEAR(h, 60.0f, 1e-3);
	// The wanted height is 60 + 25 = 85, which is 55 above the aircraft at 30 and so more than the
	// 50 m run. The climb uses dy over the slope's length, about 0.74, times the distance of 1514.
	// It is added to the target's own height of 100, not the aircraft's 30, giving about 1220.
	const float dy = 55.0f, length = sqrtf(dy * dy + 50.0f * 50.0f);
	EXPECT_NEAR(target.y, 100.0f + dy / length * 1514.0f, 1e-1);
}

TEST_F(MobileTest, AVehicleRoundTripsItsMobileFields)
{
	entity *target = create_test_vehicle(at(5000, 0, 5000), 1, nullptr);
	entity *en = create_test_vehicle(at(3000.25f, -12.5f, 7000.5f), 2, nullptr);
	set_local_entity_attitude_angles(en, -2.0f, 0.1f, 0.05f);
	vec3d motion = at(-4, 0.5f, 12);
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 12.0f);
	set_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, 17);
	set_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE, 1);
	// The two vehicles target each other, so both sides of the list are packed: the first target
	// this mobile holds and the parent it is linked under.
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, target, nullptr);
	insert_local_entity_into_parents_child_list(target, LIST_TYPE_TARGET, en, nullptr);

	std::vector<unsigned char> buffer(256);
	for (int mode : {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER})
	{
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_mobile_data(en, get_mobile_data(en), mode);
		close_pack_buffer();
		// Unpacking goes into an empty copy, not back into the vehicle, so a field that was never
		// packed shows up as zero instead of its old value.
		mobile copy = {};
		open_unpack_buffer(buffer.data(), (int)buffer.size());
		unpack_mobile_data(en, &copy, mode);
		EXPECT_EQ(get_unpack_buffer_overflow(), 0);
		close_unpack_buffer();

		const mobile *raw = get_mobile_data(en);
		EXPECT_EQ(copy.sub_type, 17);
		EXPECT_EQ(copy.position.x, raw->position.x);
		EXPECT_EQ(copy.position.y, raw->position.y);
		EXPECT_EQ(copy.position.z, raw->position.z);
		// The attitude and the motion vector lose a little precision in packing, so they are
		// compared with a tolerance, while the position has to come back exactly.
		for (int i = 0; i < 3; i++)
			for (int j = 0; j < 3; j++)
				EXPECT_NEAR(copy.attitude[i][j], raw->attitude[i][j], 0.01f);
		EXPECT_NEAR(copy.motion_vector.x, -4.0f, 1.0f / 64);
		EXPECT_NEAR(copy.motion_vector.y, 0.5f, 1.0f / 64);
		EXPECT_NEAR(copy.motion_vector.z, 12.0f, 1.0f / 64);
		EXPECT_EQ(copy.target_root.first_child, target);
		EXPECT_EQ(copy.target_link.parent, target);
		EXPECT_EQ(copy.special_effect_root.first_child, nullptr);
		EXPECT_EQ(copy.sector_link.parent, nullptr);   // made again when the mobile is placed
		EXPECT_EQ(copy.flags, raw->flags);
	}
}

TEST_F(MobileTest, AnAircraftTellsItsGroupAndCrewWhereItIs)
{
	entity *group = create_bag(BAG_GROUP);
	entity *wingman = create_test_aircraft(AIRCRAFT_UH60_BLACK_HAWK, at(1000, 100, 1000), 1, group);
	entity *leader = create_test_aircraft(AIRCRAFT_UH60_BLACK_HAWK, at(1000, 100, 1000), 1, group);
	entity *pilot = create_bag_child(BAG_PILOT, LIST_TYPE_AIRCREW, leader);

	// Creating the aircraft and the pilot may log messages of its own, so only those from the move
	// are counted. At x 5000 the leader lands in sector 2.
	bag_messages.clear();
	vec3d p = at(5000, 300, 1000);   // into another sector
	set_local_entity_vec3d(leader, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(get_local_entity_parent(leader, LIST_TYPE_SECTOR), get_local_raw_sector_entity(2, 0));
	int to_group = 0, to_pilot = 0;
	for (const auto &m : bag_messages)
		if (m.message == SET_ENTITY_POSITION)
		{
			to_group += m.receiver == group && m.sender == leader;
			to_pilot += m.receiver == pilot && m.sender == leader;
		}
	EXPECT_EQ(to_group, 1);
	EXPECT_EQ(to_pilot, 1);

	bag_messages.clear();
	// The wingman makes the same move but sends no position message, so the group hears only from
	// its leader and not once per member.
	set_local_entity_vec3d(wingman, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(count_bag_messages(SET_ENTITY_POSITION), 0);
}

// Both flags follow list membership and are not set directly. Joining a gunship target list sets
// the radar line-of-sight flag and leaving clears it, while leaving the update list drops the
// interest level from 5 to 0.
TEST_F(MobileTest, TheGunshipsThreatListAndTheUpdateListSetTheirFlags)
{
	entity *en = create_test_aircraft(AIRCRAFT_MI24D_HIND, at(1000, 100, 1000), 2, nullptr);
	entity *holder = create_bag(BAG_PILOT);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET, holder, nullptr);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR), 1);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR), 0);

	set_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 5.0f);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL), 0.0f);
}
