// The aircraft base: the database, the operational state queries, the attributes with
// side effects, packing, target scanning, the launch cone and decoy timing.

#include <cmath>
#include <cstring>

#include "source/entity/special/task/task_names.h"
#include "source/global/game_state.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Radians in one degree, for writing headings in degrees in the case tables.
constexpr float degrees = 0.017453292f;

vec3d at(float x, float y, float z)
{
	return {x, y, z};
}

// Values written to a task's INT_TYPE_TASK_TARGET_SOURCE to choose what its aircraft scan for.
// They must stay equal to the numbers the scanning code tests.
enum
{
	SCAN_AIR = 0,
	SCAN_GROUND = 2,
	SCAN_TASK_OBJECTIVE = 4,
};

}  // namespace

TEST_F(MobileTest, TheDatabaseAnswersTheAircraftsFixedValues)
{
	// The table holds only what differs between types; the values checked against literals in the
	// loop are the same for all five. Floats are compared exactly because they are stored
	// constants, not results of arithmetic.
	const struct
	{
		int sub_type;
		const char *full_name, *short_name, *easy_name;
		int initial_damage, air_to_air_threat, offensive, power;
		float cruise_velocity, fuselage_angle, recon_radius;
	} cases[] = {
		{AIRCRAFT_AH64D_FALXON_LONGBOW, "AH-64D Falxon Longbow", "AH-64D", "HELICOPTER", 600, 5, 1, 2, 56.6907f, 0.0587129f, 5000.0f},
		{AIRCRAFT_UH60_BLACK_HAWK, "UH-60 Black Hawk", "UH-60", "HELICOPTER", 650, 4, 1, 2, 43.8064f, 0.0296706f, 5000.0f},
		{AIRCRAFT_CH47D_CHINOOK, "CH-47D Chinook", "CH-47D", "HELICOPTER", 800, 0, 0, 3, 36.0759f, 0.0523599f, 3000.0f},
		{AIRCRAFT_FA18_HORNET, "F/A-18 Hornet", "F/A-18", "AIRCRAFT", 700, 5, 1, 2, 231.916f, 0.010472f, 10000.0f},
		{AIRCRAFT_SU33_FLANKER, "Su-33 Flanker", "Su-33", "AIRCRAFT", 700, 5, 1, 2, 231.916f, -0.0645772f, 10000.0f},
	};
	for (const auto &c : cases)
	{
		entity *en = create_test_aircraft(c.sub_type, at(1000, 100, 1000), 1, nullptr);
		EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_FULL_NAME), c.full_name);
		EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_SHORT_DISPLAY_NAME), c.short_name);
		EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_EASY_DISPLAY_NAME), c.easy_name);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL), c.initial_damage);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_POTENTIAL_AIR_TO_AIR_THREAT), c.air_to_air_threat);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OFFENSIVE_CAPABILITY), c.offensive);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_EXPLOSIVE_POWER), c.power);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_EXPLOSIVE_QUALITY), 2);
		EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_VELOCITY), c.cruise_velocity);
		EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_FUSELAGE_ANGLE), c.fuselage_angle);
		EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_RECON_RADIUS), c.recon_radius);
		EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_TARGET_SCAN_DELAY), 10.0f);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_TASK_TARGET_TYPE), 1029);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_MOVEMENT_TYPE), 1);
	}
	entity *en = create_test_aircraft(AIRCRAFT_MI6_HOOK, at(1000, 100, 1000), 1, nullptr);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE), 6.81f);
	// The height of the centre of gravity above the ground depends on whether the aircraft is
	// alive: the same entity answers 6.81 before this line and 6.0 after it.
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE), 6.0f);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE), 125.0f);
}

TEST(OperationalStates, WhatEachStateMeansForAnAircraft)
{
	// The three answers are separate questions, not opposites. Each airborne state also moves, but
	// TAXIING and WAITING move without being airborne, and STOPPED or ASLEEP answers 0 to all
	// three. LANDED is the one state that counts as landed.
	const struct
	{
		int state, airborne, landed, moving;
	} cases[] = {
		{OPERATIONAL_STATE_UNKNOWN, 0, 0, 0},
		{OPERATIONAL_STATE_AIMING, 1, 0, 1},
		{OPERATIONAL_STATE_ASLEEP, 0, 0, 0},
		{OPERATIONAL_STATE_DEAD, 0, 0, 0},
		{OPERATIONAL_STATE_DYING, 1, 0, 1},
		{OPERATIONAL_STATE_LANDED, 0, 1, 0},
		{OPERATIONAL_STATE_LANDING, 1, 0, 1},
		{OPERATIONAL_STATE_LANDING_HOLDING, 1, 0, 1},
		{OPERATIONAL_STATE_NAVIGATING, 1, 0, 1},
		{OPERATIONAL_STATE_STOPPED, 0, 0, 0},
		{OPERATIONAL_STATE_TAKEOFF, 1, 0, 1},
		{OPERATIONAL_STATE_TAKEOFF_HOLDING, 1, 0, 1},
		{OPERATIONAL_STATE_TAXIING, 0, 0, 1},
		{OPERATIONAL_STATE_WAITING, 0, 0, 1},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(get_operational_state_airborne(c.state), c.airborne) << operational_state_names[c.state];
		EXPECT_EQ(get_operational_state_landed(c.state), c.landed) << operational_state_names[c.state];
		EXPECT_EQ(get_operational_state_moving(c.state), c.moving) << operational_state_names[c.state];
	}
	// A number outside the known states, below or above, must end in a fatal error rather than an
	// answer of 0 that callers would take for a real state.
	for (int state : {-1, (int)NUM_OPERATIONAL_STATE_TYPES, 31})
	{
		EXPECT_THROW(get_operational_state_airborne(state), fatal_error_exception);
		EXPECT_THROW(get_operational_state_landed(state), fatal_error_exception);
		EXPECT_THROW(get_operational_state_moving(state), fatal_error_exception);
	}
	EXPECT_STREQ(operational_state_display_names[OPERATIONAL_STATE_LANDING_HOLDING], "Landing-holding");
	EXPECT_STREQ(verbose_operational_state_names[18], "Returing to base");
}

TEST(DamageBands, ByThePercentOfTheInitialDamageLevel)
{
	// The band follows from level x 100 / initial: 0 from 25% up, 1 from 15% up, 2 below that.
	// With 600 as the initial level the limits are 150 and 90, so 149 (24.8%) falls into band 1
	// and 89 (14.8%) into band 2.
	const struct
	{
		int level, initial, band;
	} cases[] = {{180, 600, 0}, {150, 600, 0}, {149, 600, 1}, {120, 600, 1}, {90, 600, 1}, {89, 600, 2}, {84, 600, 2}, {0, 600, 2}, {600, 600, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(get_aircraft_damage_band_for_levels(c.level, c.initial), c.band) << c.level;
}

TEST_F(MobileTest, TheMemberNumberCountsTheGroupInTens)
{
	entity *group = create_bag(BAG_GROUP);
	entity *last = nullptr;
	// Eleven members take the group just past its first ten. Only the last one is numbered, once
	// all of them are in the group.
	for (int i = 0; i < 11; i++)
		last = create_test_aircraft(AIRCRAFT_UH60_BLACK_HAWK, at(1000, 100, 1000), 1, group);
	set_aircraft_group_member_number(last);
	EXPECT_EQ(get_local_entity_int_value(last, INT_TYPE_GROUP_MEMBER_NUMBER), 1);
	// Without a group there is nothing to count, and the number must be 0 instead of the call
	// failing on the missing parent.
	entity *loner = create_test_aircraft(AIRCRAFT_UH60_BLACK_HAWK, at(1000, 100, 1000), 1, nullptr);
	set_aircraft_group_member_number(loner);
	EXPECT_EQ(get_local_entity_int_value(loner, INT_TYPE_GROUP_MEMBER_NUMBER), 0);
}

TEST_F(MobileTest, SelectingAWeaponAgainStillResetsTheBurstTimer)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(1000, 100, 1000), 1, nullptr);
	set_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, 7);
	set_local_entity_float_value(en, FLOAT_TYPE_WEAPON_BURST_TIMER, 3.0f);
	// Storing the value already held must not be skipped as a change of nothing, because the store
	// also resets the burst timer. The timer was set to 3 after the first selection, so the zero
	// below can only come from this one.
	set_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, 7);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_WEAPON_BURST_TIMER), 0.0f);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON), 7);
}

TEST_F(MobileTest, AnAircraftWithoutAGroupAnswersATerminatedTaskWithNothing)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(1000, 100, 1000), 1, nullptr);
	// The message is normally a matter for the aircraft's group. Here there is none, and the
	// response must return 0 without needing one.
	EXPECT_EQ(notify_local_entity(TASK_TERMINATED, en, static_cast<entity *>(nullptr), (int)TASK_TERMINATED_TASK_CANCELLED), 0);
}

TEST_F(MobileTest, EachAircraftTypeAnswersForItsOwnUndercarriage)
{
	// Both types start from the defaults, and only the fixed wing is then overloaded. The
	// helicopter's entry must still be the default, which shows that the overload writes only the
	// row of the type it is given.
	install_default_entity_message_responses(ENTITY_TYPE_FIXED_WING);
	install_default_entity_message_responses(ENTITY_TYPE_HELICOPTER);
	overload_aircraft_message_responses(ENTITY_TYPE_FIXED_WING);
	EXPECT_NE(fn_notify_local_entity[ENTITY_TYPE_FIXED_WING][ARTICULATE_UNDERCARRIAGE], default_entity_message_response);
	EXPECT_EQ(fn_notify_local_entity[ENTITY_TYPE_HELICOPTER][ARTICULATE_UNDERCARRIAGE], default_entity_message_response);
	// The response table is shared by all tests in the program, so the types are installed again;
	// otherwise later tests would run with the defaults set above.
	install_mobile_world_types();
}

TEST_F(MobileTest, AnAircraftInTheAirHasNoTargetsShadowOrLaunchWhenAsleep)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(1000, 100, 1000), 1, nullptr);
	// The aircraft has no target in any row, so the answer comes from its state alone. AIMING
	// without a target has no angle to measure and counts as inside the cone, while the moving
	// states such as NAVIGATING and TAXIING refuse the launch.
	const struct
	{
		int state, in_cone;
	} cases[] = {
		{OPERATIONAL_STATE_UNKNOWN, 1},
		{OPERATIONAL_STATE_LANDED, 1},
		{OPERATIONAL_STATE_AIMING, 1},   // without a target
		{OPERATIONAL_STATE_STOPPED, 1},
		{OPERATIONAL_STATE_WAITING, 1},
		{OPERATIONAL_STATE_NAVIGATING, 0},
		{OPERATIONAL_STATE_TAXIING, 0},
		{OPERATIONAL_STATE_LANDING_HOLDING, 0},
		{OPERATIONAL_STATE_ASLEEP, 0},
		{OPERATIONAL_STATE_DEAD, 0},
		{OPERATIONAL_STATE_DYING, 0},
	};
	for (const auto &c : cases)
	{
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, c.state);
		EXPECT_EQ(check_aircraft_target_in_launch_cone(en, 0.1f), c.in_cone) << operational_state_names[c.state];
	}
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_STOPPED);
	// STOPPED passed in the table above and fails here because of the speed alone. The speed is
	// negative, so the test must go by its size and not its sign.
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, -6.0f);
	EXPECT_EQ(check_aircraft_target_in_launch_cone(en, 0.1f), 0);
	// The setter accepts this number without complaint; it is the launch check that must treat it
	// as a fatal error.
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, 14);
	EXPECT_THROW(check_aircraft_target_in_launch_cone(en, 0.1f), fatal_error_exception);
}

// The cone is the weapon's angle plus the fuselage angle taken once more through the
// degree factor (as the movers' radians times 0.0174532925): for the AH-64D's 0.0587
// that adds about 0.001 rad, so the weapon's angle decides.
TEST_F(MobileTest, TheLaunchConeIsTheWeaponsAngleAroundTheNose)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(8000, 100, 8000), 1, nullptr);
	// The target lies 1000 m along +z at the aircraft's own height, which is straight ahead at
	// heading 0. No pitch is involved, so the heading in each row is exactly the angle off the
	// nose.
	entity *target = create_test_vehicle(at(8000, 100, 9000), 2, nullptr);
	// AIMING with a target is the case where the angle is really measured, so both this state and
	// the link below are needed.
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_AIMING);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, target, nullptr);
	// With an extra angle of 0.1 the limit is 0.1 + 0.0587129 x 0.0174533 = 0.10102 rad, so 0.09
	// is inside and 0.13 outside. With no extra angle only 0.00102 rad is left, which lets 0.0005
	// pass and stops 0.01. The negative heading shows that the cone is the same on both sides.
	const struct
	{
		float heading, extra_angle;
		int in_cone;
	} cases[] = {
		{0.0f, 0.0f, 1},
		{0.09f, 0.1f, 1},
		{0.13f, 0.1f, 0},    // inside 0.1 + 0.0587 rad, outside 0.1 + 0.0587 x 0.01745
		{-0.13f, 0.1f, 0},
		{0.0005f, 0.0f, 1},  // within the fuselage's 0.001 rad
		{0.01f, 0.0f, 0},
		{0.4f, 0.5f, 1},
		{90 * degrees, 0.5f, 0},
	};
	for (const auto &c : cases)
	{
		set_local_entity_attitude_angles(en, c.heading, 0.0f, 0.0f);
		EXPECT_EQ(check_aircraft_target_in_launch_cone(en, c.extra_angle), c.in_cone) << c.heading;
	}
}

TEST(ScanTimerModifiers, ByDifficultyLevel)
{
	// Only levels 1 to 3 have a modifier of their own. Any other level, negative ones included,
	// quietly gives 1.0 and is not an error.
	const struct
	{
		int level;
		float modifier;
	} cases[] = {{1, 0.66f}, {2, 1.0f}, {3, 1.33f}, {0, 1.0f}, {-1, 1.0f}, {4, 1.0f}};
	for (const auto &c : cases)
		EXPECT_EQ(get_difficulty_scan_timer_modifier(c.level), c.modifier) << c.level;
}

TEST_F(MobileTest, TheScanTimerModifierIsThePlayerPilotsDifficulty)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(1000, 100, 1000), 1, nullptr);
	EXPECT_EQ(get_target_scan_timer_modifier(en), 1.0f);
	// This crew member is not a player, so the difficulty of 1 must be ignored: if it counted, the
	// answer would be 0.66. The player added next decides the value although the gunner is still
	// in the crew.
	entity *gunner = create_bag_child(BAG_PILOT, LIST_TYPE_AIRCREW, en);
	set_local_entity_int_value(gunner, INT_TYPE_DIFFICULTY_LEVEL, 1);
	EXPECT_EQ(get_target_scan_timer_modifier(en), 1.0f);
	entity *pilot = create_bag_child(BAG_PILOT, LIST_TYPE_AIRCREW, en);
	set_local_entity_int_value(pilot, INT_TYPE_PLAYER, 1);
	set_local_entity_int_value(pilot, INT_TYPE_DIFFICULTY_LEVEL, 3);
	EXPECT_EQ(get_target_scan_timer_modifier(en), 1.33f);
	set_local_entity_int_value(pilot, INT_TYPE_DIFFICULTY_LEVEL, 0);
	EXPECT_EQ(get_target_scan_timer_modifier(en), 1.0f);
}

// ---- area scans ----

struct ScanTest : MobileTest
{
	// Both are made afresh for each test. The aircraft is the only member of its group.
	entity *group = nullptr;
	entity *en = nullptr;

	void SetUp() override
	{
		// The override replaces the base fixture's SetUp, so that has to be called explicitly,
		// before any entity is created.
		MobileTest::SetUp();
		group = create_bag(BAG_GROUP);
		// An aircraft whose group does not engage the enemy never starts a scan from its update,
		// so the flag is set here for all the scan tests.
		set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 1);
		en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(8000, 100, 8000), 1, group);   // facing +z
	}

	entity *enemy_vehicle(const vec3d &p)
	{
		// Each vehicle gets a group of its own because the scans return and count groups, not
		// vehicles.
		return create_test_vehicle(p, 2, create_bag(BAG_GROUP));
	}
};

TEST_F(ScanTest, TheGroundScanPrefersWhatLiesAhead)
{
	// The lower score wins. The vehicle ahead is four times as far away, 4000 m against 1000 m, so
	// a choice by plain distance would pick this one instead.
	entity *abeam = enemy_vehicle(at(9000, 100, 8000));   // score 1000
	entity *ahead = enemy_vehicle(at(8000, 100, 12000));  // score 0
	enemy_vehicle(at(8000, 100, 13500));                  // beyond 5000
	// The friend, the dead vehicle and the parked one all stand straight ahead and nearer than the
	// expected winner. If one of these filters failed, the count would rise above 2.
	create_test_vehicle(at(8000, 100, 8500), 1, create_bag(BAG_GROUP));   // a friend
	entity *dead = enemy_vehicle(at(8000, 100, 8200));
	set_local_entity_int_value(dead, INT_TYPE_ALIVE, 0);
	entity *parked = enemy_vehicle(at(8000, 100, 8300));
	// Putting the vehicle's group under a keysite is what marks it as parked, so its group is left
	// out of the scan.
	insert_local_entity_into_parents_child_list(get_local_entity_parent(parked, LIST_TYPE_MEMBER), LIST_TYPE_GROUP, create_bag(BAG_KEYSITE), nullptr);

	int count = 0;
	EXPECT_EQ(scan_aircraft_ground_targets(en, &count), get_local_entity_parent(ahead, LIST_TYPE_MEMBER));
	EXPECT_EQ(count, 2);
	(void)abeam;
	// The same surroundings hold nothing that flies. The scan must also write 0 to the count,
	// which still holds 2 from the ground scan.
	EXPECT_EQ(scan_aircraft_air_targets(en, &count), nullptr);
	EXPECT_EQ(count, 0);
}

TEST_F(ScanTest, EquallyScoredGroupsGoToTheFirstMetInRowAndColumnOrder)
{
	// both abeam at 1000 m: the one in the lower sector row wins, whichever came first
	entity *later_row = enemy_vehicle(at(9000, 100, 8000));
	// This vehicle is created second but must win, so the result cannot depend on the order of
	// creation. Both stand 1000 m to the side, at x = 9000 and x = 7000, and so score the same.
	vec3d p = at(7000, 100, 8000);
	entity *same_row = enemy_vehicle(p);
	// The count is left unset because the scan writes it in every case.
	int count;
	// This local hides the fixture's member of the same name for the rest of the body.
	entity *group = scan_aircraft_ground_targets(en, &count);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(group, get_local_entity_parent(same_row, LIST_TYPE_MEMBER));
	(void)later_row;
}

TEST_F(ScanTest, APlayerIsFoundByTheAirScanOnlyWithEverySensorOn)
{
	// The aircraft is 4600 m straight ahead, so position cannot be the reason for a miss in the
	// rows below.
	entity *player = create_test_aircraft(AIRCRAFT_MI28N_DRASK_B, at(8000, 100, 12600), 2, create_bag(BAG_GROUP));
	set_local_entity_int_value(player, INT_TYPE_PLAYER, 1);
	// Rows two to four each switch off one of the three, showing that any single one is enough to
	// hide a player from the scan.
	const struct
	{
		int radar, radar_jammer, infra_red_jammer, found;
	} cases[] = {{1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}};
	for (const auto &c : cases)
	{
		set_local_entity_int_value(player, INT_TYPE_RADAR_ON, c.radar);
		set_local_entity_int_value(player, INT_TYPE_RADAR_JAMMER_ON, c.radar_jammer);
		set_local_entity_int_value(player, INT_TYPE_INFRA_RED_JAMMER_ON, c.infra_red_jammer);
		int count;
		EXPECT_EQ(scan_aircraft_air_targets(en, &count) != nullptr, c.found == 1);
		EXPECT_EQ(count, c.found);
	}
	// All three are still off from the last row. The aircraft is found now only because the rule
	// applies to players and no longer to it.
	set_local_entity_int_value(player, INT_TYPE_PLAYER, 0);
	int count;
	EXPECT_NE(scan_aircraft_air_targets(en, &count), nullptr);
}

TEST_F(ScanTest, TheScanWaitsForItsTimerAndOnlyTheLeaderScansAnArea)
{
	entity *task = create_test_task(TASK_COMBAT_AIR_PATROL, {at(9000, 100, 9000)});
	set_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE, SCAN_GROUND);
	// The scan reaches its task through the aircraft's current waypoint, so without this link the
	// target source set above would have no effect.
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), nullptr);
	entity *target = enemy_vehicle(at(8000, 100, 9000));
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, target, nullptr);

	// Each call takes one second off the timer. Until it runs out the scan returns the target the
	// aircraft already has; the call that reaches zero scans the area and returns null, even
	// though an enemy is in range.
	get_aircraft_data(en)->target_scan_timer = 3.0f;
	EXPECT_EQ(scan_aircraft_targets(en), target);   // 2 s left
	EXPECT_EQ(scan_aircraft_targets(en), target);   // 1 s
	EXPECT_EQ(scan_aircraft_targets(en), nullptr);  // scanned: the group goes to the force
	// The new delay has a random part, so only its range can be checked: from half to the whole of
	// this type's scan delay of 10 s.
	const float timer = get_aircraft_data(en)->target_scan_timer;
	EXPECT_GE(timer, 5.0f);
	EXPECT_LE(timer, 10.0f);
}

TEST_F(ScanTest, ATaskObjectiveIsAimedAtAndCancelledWithoutAWeaponForIt)
{
	entity *task = create_test_task(TASK_ENGAGE, {at(9000, 100, 9000)});
	set_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE, SCAN_TASK_OBJECTIVE);
	entity *objective = create_test_aircraft(AIRCRAFT_MI24D_HIND, at(8000, 100, 9000), 2, create_bag(BAG_GROUP));
	// The objective is found as the task's dependent, not by searching the area.
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_DEPENDENT, objective, nullptr);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), nullptr);
	// Flat ground at height 0 keeps the terrain from blocking the view to the objective at height
	// 100.
	set_elevation_grid(0.0f);

	// Messages sent while the test was being set up must not be counted.
	bag_messages.clear();
	update_aircraft_target_scan(en);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_TARGET), objective);
	// aimed; with no target yet the cone is open, so it launches and flies on
	EXPECT_EQ(get_aircraft_launch_request(en), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_NAVIGATING);
	ASSERT_EQ(count_bag_messages(TASK_TERMINATED), 1);
	// The condition reads as "if the task was terminated, then as cancelled"; other messages in
	// the list pass without being judged.
	for (const auto &m : bag_messages)
		EXPECT_TRUE(m.message != TASK_TERMINATED || m.value == TASK_TERMINATED_TASK_CANCELLED);

	// the next update before the timer runs out keeps the target and clears the request
	update_aircraft_target_scan(en);
	// A launch request lasts for a single update, so whoever acts on it must read it before the
	// next one.
	EXPECT_EQ(get_aircraft_launch_request(en), 0);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_TARGET), objective);
}

TEST_F(ScanTest, AnAircraftOnTheGroundOrWithoutAnEngagingGroupDoesNotScan)
{
	// The timer serves as the witness. A scan gives it a new positive delay, so with 0 as the
	// start a value still at 0 proves that no scan took place. The two conditions are broken one
	// at a time, and the last update, with both met, must scan.
	get_aircraft_data(en)->target_scan_timer = 0.0f;
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	update_aircraft_target_scan(en);
	EXPECT_EQ(get_aircraft_data(en)->target_scan_timer, 0.0f);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 0);
	update_aircraft_target_scan(en);
	EXPECT_EQ(get_aircraft_data(en)->target_scan_timer, 0.0f);
	set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 1);
	update_aircraft_target_scan(en);
	EXPECT_GT(get_aircraft_data(en)->target_scan_timer, 0.0f);
}

TEST_F(ScanTest, TheCoarseTerrainTestStopsAtARidge)
{
	// The ground is flat except for a ridge 400 high between x = 9900 and x = 10300. The line of
	// sight runs along x at height 100, so it meets the ridge on the way to x = 11000 but not on
	// the way to x = 9500.
	set_elevation_grid(0.0f, 9900.0f, 10300.0f, 400.0f);
	entity *beyond = enemy_vehicle(at(11000, 100, 8000));
	entity *before = enemy_vehicle(at(9500, 100, 8000));
	EXPECT_EQ(check_aircraft_terrain_line_of_sight(en, beyond), 0);
	EXPECT_EQ(check_aircraft_terrain_line_of_sight(en, before), 1);
	// an AI target is not looked at by the shared test
	EXPECT_EQ(check_mobile_target_line_of_sight(en, beyond), 1);
}

// ---- decoys ----

TEST_F(MobileTest, ADecoyIsDueWhenTheWeaponStrikesWithinTenSeconds)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(8000, 100, 8000), 1, nullptr);
	entity *missile = create_bag(BAG_PILOT);   // any entity with a position and a speed
	// The time to impact is distance / speed and must be under 10 s: 3999 / 400 = 9.9975 is due,
	// while exactly 10 is not. In the last two rows the speed is raised to 1 first. With the real
	// 0.5, a distance of 9 would take 18 s and not be due.
	const struct
	{
		float distance, velocity;
		int due;
	} cases[] = {{800, 400, 1}, {5000, 400, 0}, {3999, 400, 1}, {4000, 400, 0}, {9, 0.5f, 1}, {11, 0.5f, 0}};
	for (const auto &c : cases)
	{
		// The missile is moved along x only, so its distance from the aircraft is the value in the
		// row.
		vec3d p = at(8000 + c.distance, 100, 8000);
		set_local_entity_vec3d(missile, VEC3D_TYPE_POSITION, &p);
		set_local_entity_float_value(missile, FLOAT_TYPE_VELOCITY, c.velocity);
		EXPECT_EQ(get_decoy_release_due(en, missile), c.due) << c.distance << " " << c.velocity;
	}
}

TEST_F(MobileTest, TheDecoyCheckComesEveryTwoToThreeSeconds)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(8000, 100, 8000), 1, nullptr);
	set_delta_time(0.5f);
	update_aircraft_decoy_release(en);
	// The first update finds the timer run out and draws a random delay between 2 and 3 s. The
	// second only takes off the frame time, so its result can be compared exactly.
	const float timer = get_aircraft_data(en)->decoy_release_timer;
	EXPECT_GE(timer, 2.0f);
	EXPECT_LE(timer, 3.0f);
	update_aircraft_decoy_release(en);
	EXPECT_EQ(get_aircraft_data(en)->decoy_release_timer, timer - 0.5f);
}

// ---- packing ----

struct PackTest : MobileTest
{
	// Both directions share this buffer, and unpacking reads whatever was packed last. Each pack
	// call overwrites the record before it, so a record has to be read before the next one is
	// made.
	std::vector<unsigned char> buffer = std::vector<unsigned char>(4096);

	int pack(entity *en, int mode)
	{
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_aircraft_data(en, &get_test_aircraft(en)->ac, mode);
		// The size is in bits, and it has to be read while the buffer is still open.
		const int bits = get_pack_buffer_bit_size();
		close_pack_buffer();
		return bits;
	}

	void unpack(entity *en, int mode)
	{
		open_unpack_buffer(buffer.data(), (int)buffer.size());
		// The entity's fields are overwritten in place. The unpacker does not insert the entity
		// into any parent's list.
		unpack_aircraft_data(en, &get_test_aircraft(en)->ac, mode);
		EXPECT_EQ(get_unpack_buffer_overflow(), 0);
		close_unpack_buffer();
	}

	// The packed join record read into a fresh copy, which must find it unusable.
	entity *refused_copy(void)
	{
		entity *copy = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(100, 0, 100), 1, nullptr);
		// Unpacking overwrites this pointer to the copy's own waypoint, so it is kept here for
		// clear_copy to put back.
		copy_waypoint = get_test_aircraft(copy)->ac.waypoint_root.first_child;
		// The sector's list must let go of the copy before its links are overwritten; otherwise
		// the list would run through an entity whose links no longer lead back into it.
		delete_local_entity_from_parents_child_list(copy, LIST_TYPE_SECTOR);
		open_unpack_buffer(buffer.data(), (int)buffer.size());
		unpack_aircraft_data(copy, &get_test_aircraft(copy)->ac, PACK_MODE_JOIN_TRANSFER);
		// Nonzero does not only mean reading past the end: the unpacker also raises it for a value
		// that it refuses.
		EXPECT_NE(get_unpack_buffer_overflow(), 0);
		close_unpack_buffer();
		return copy;
	}

	// What a half-read copy holds is cleared, but for what its own destruction frees.
	void clear_copy(entity *copy)
	{
		aircraft *c = &get_test_aircraft(copy)->ac;
		// Saved before the whole structure is reset, since the reset would lose the only pointer
		// to the array.
		weapon_package_status *status = c->weapon_package_status_array;
		*c = {};
		c->waypoint_root.first_child = copy_waypoint;
		c->weapon_package_status_array = status;
	}

	// Set by refused_copy and used by clear_copy, so the two belong together and only one refused
	// copy can be handled at a time.
	entity *copy_waypoint = nullptr;
	entity *group = nullptr, *target = nullptr, *keysite = nullptr;

	// An aircraft with a value in every field that travels.
	entity *make_full_aircraft(void)
	{
		group = create_bag(BAG_GROUP);
		target = create_test_vehicle(at(5000, 0, 5000), 2, nullptr);
		keysite = create_bag(BAG_KEYSITE);
		// The type, side and position all differ from those of the copies it is unpacked into. The
		// fractions are quarters and halves, which have an exact binary form, so the round trip
		// can be checked without a tolerance.
		entity *en = create_test_aircraft(AIRCRAFT_MI24D_HIND, at(4100.5f, 250.25f, 3900.75f), 2, group);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, target, nullptr);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
		set_local_entity_attitude_angles(en, 1.0f, 0.2f, -0.3f);
		vec3d motion = at(10, -2, 30);
		set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
		set_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE, 2);
		// LANDED is chosen because the loading door state travels only on the ground; in
		// NAVIGATING it would be left out and not be tested.
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
		// These fields are written directly to avoid the side effects of the setters, such as the
		// burst timer reset that comes with selecting a weapon.
		aircraft *raw = &get_test_aircraft(en)->ac;
		raw->loading_door_state = 2.0f;
		raw->death_timer = 120.5f;
		raw->target_scan_timer = 3.25f;
		raw->undercarriage_state = 1.5f;
		raw->weapon_system_ready_state = 3.25f;
		raw->decoy_release_timer = 2.5f;
		raw->weapon_config_type = 86;
		raw->selected_weapon = 13;
		raw->damage_level = 321;
		set_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION, 5);
		set_local_entity_int_value(en, INT_TYPE_LIGHTS_ON, 1);
		set_local_entity_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, 7);
		return en;
	}
};

TEST_F(PackTest, AnAircraftRoundTripsFieldForField)
{
	entity *en = make_full_aircraft();
	aircraft *raw = &get_test_aircraft(en)->ac;

	// The two modes share most of the record. The timers go only into a saved game and the lights
	// only into a join transfer.
	for (int mode : {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER})
	{
		pack(en, mode);
		// The copy begins as another type at another place, so a field that was not unpacked
		// cannot match by chance.
		entity *copy = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(100, 0, 100), 1, nullptr);
		aircraft *c = &get_test_aircraft(copy)->ac;
		delete_local_entity_from_parents_child_list(copy, LIST_TYPE_SECTOR);
		// The copy's own waypoint has to survive the unpacking, or its destruction could not find
		// it. It is put back once the record has been read.
		entity *internal = c->waypoint_root.first_child;
		unpack(copy, mode);
		c->waypoint_root.first_child = internal;

		EXPECT_EQ(c->mob.sub_type, AIRCRAFT_MI24D_HIND);
		EXPECT_EQ(c->mob.position.x, 4100.5f);
		EXPECT_EQ(c->mob.position.y, 250.25f);
		EXPECT_EQ(c->mob.position.z, 3900.75f);
		// The attitude is packed with reduced precision, so its elements are compared with a
		// tolerance, as are the motion vector and the two door-like states, which must be within 1
		// / 64.
		for (int i = 0; i < 3; i++)
			for (int j = 0; j < 3; j++)
				EXPECT_NEAR(c->mob.attitude[i][j], raw->mob.attitude[i][j], 0.01f);
		EXPECT_NEAR(c->mob.motion_vector.x, 10.0f, 1.0f / 64);
		EXPECT_NEAR(c->mob.motion_vector.y, -2.0f, 1.0f / 64);
		EXPECT_NEAR(c->mob.motion_vector.z, 30.0f, 1.0f / 64);
		EXPECT_EQ(c->mob.target_link.parent, target);
		EXPECT_EQ(c->mob.flags, raw->mob.flags);
		EXPECT_EQ(c->object_3d_shape, raw->object_3d_shape);
		EXPECT_NE(c->inst3d, nullptr);
		EXPECT_EQ(c->keysite_member_link.parent, keysite);
		EXPECT_EQ(c->member_link.parent, group);
		EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDED);
		EXPECT_EQ(c->loading_door_state, 2.0f);
		// A player who joins starts with this timer and the next two at 0, while a saved game must
		// carry on with the values it had.
		EXPECT_EQ(c->death_timer, mode == PACK_MODE_SAVED_GAME ? 120.5f : 0.0f);
		EXPECT_EQ(c->target_scan_timer, mode == PACK_MODE_SAVED_GAME ? 3.25f : 0.0f);
		EXPECT_EQ(c->decoy_release_timer, mode == PACK_MODE_SAVED_GAME ? 2.5f : 0.0f);
		EXPECT_NEAR(c->undercarriage_state, 1.5f, 1.0f / 64);
		EXPECT_NEAR(c->weapon_system_ready_state, 3.25f, 1.0f / 64);
		EXPECT_EQ(c->weapon_config_type, 86);
		EXPECT_NE(c->weapon_package_status_array, nullptr);
		EXPECT_EQ(c->selected_weapon, 13);
		EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_FORMATION_POSITION), 5);
		EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_LIGHTS_ON), mode == PACK_MODE_JOIN_TRANSFER ? 1 : 0);
		EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_GROUP_MEMBER_NUMBER), 7);
		EXPECT_EQ(c->damage_level, 321);
		EXPECT_EQ(c->weapon_vector.z, 1.0f);
		EXPECT_EQ(c->weapon_to_target_vector.z, -1.0f);
		// the links were only read: the real ones are made by the session's fix-ups
		*c = {};
		// The reset above also wiped this pointer, so it is restored a second time.
		c->waypoint_root.first_child = internal;
		c->weapon_package_status_array = nullptr;
	}
}

// Saved games and peers rely on every bit: the bytes were made by the packer before its
// lists became a table of rows.
TEST_F(PackTest, AnAircraftPacksTheBytesSavedGamesAndPeersRelyOn)
{
	entity *en = make_full_aircraft();
	// and the lists that may be empty, full
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, create_bag(BAG_WAYPOINT), nullptr);
	create_bag_child(BAG_TASK, LIST_TYPE_TASK_DEPENDENT, en);
	create_bag_child(BAG_PILOT, LIST_TYPE_AIRCREW, en);
	const struct
	{
		int mode;
		const char *hex;
	} pins[] = {
		{PACK_MODE_SAVED_GAME,
			"a024010097c00679e00023300b7e028000ffe03c0142000ffffffffffa880890007880014400184001ffffffffff62000fffffff"
			"fff82000ffffffffffa0088f000000050103058a35000000000000000000000000000000000000000000b140000001d05000"},
		{PACK_MODE_JOIN_TRANSFER,
			"a024010097c00679e00023300b7e028000ffe03c0142000ffffffffffa8808900028800308003fffffffffe08003fffffffffe80"
			"20c16d4000000000000000000000000000000000000000002c500000007a0a00"},
	};
	for (const auto &pin : pins)
	{
		const int bits = pack(en, pin.mode);
		// The size is rounded up to whole bytes, so 9 bits would compare 2 bytes, and the unused
		// bits of the last byte are pinned along with the rest.
		EXPECT_EQ(hex_of_bytes(buffer.data(), (std::size_t)(bits + 7) / 8), pin.hex) << pin.mode;
	}
}

TEST_F(PackTest, OnlyWhatTheStateNeedsIsPacked)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(4000, 100, 4000), 1, nullptr);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	// The sizes are compared with each other rather than with fixed totals, so each check isolates
	// the cost of one optional field.
	const int airborne = pack(en, PACK_MODE_SAVED_GAME);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	const int landed = pack(en, PACK_MODE_SAVED_GAME);
	EXPECT_EQ(landed - airborne, 8);   // the loading door state

	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(pack(en, PACK_MODE_SAVED_GAME), landed - 2);   // no kill bits

	// Negative zero equals zero by value but not bit for bit. The vector must still count as zero
	// and be left out; a comparison of raw bits would pack it and add 54 bits.
	vec3d negative_zero = at(-0.0f, 0.0f, 0.0f);
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &negative_zero);
	EXPECT_EQ(pack(en, PACK_MODE_SAVED_GAME), landed - 2);
	vec3d moving = at(0.0f, 0.0f, 1.0f);
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &moving);
	// The aircraft is still landed and dead at this point, so the base remains landed - 2, and one
	// component that is not zero brings in the whole vector.
	EXPECT_EQ(pack(en, PACK_MODE_SAVED_GAME), landed - 2 + 54);

	// These modes do not carry the aircraft's data, so not even a leading flag is written.
	EXPECT_EQ(pack(en, PACK_MODE_BROWSE_TRANSFER), 0);
	EXPECT_EQ(pack(en, PACK_MODE_UPDATE_ENTITY), 0);
}

TEST_F(PackTest, AShapeOutsideTheObjectDatabaseMakesTheStreamUnusable)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(4000, 100, 4000), 1, nullptr);
	// Written straight to the field so that the packer sends a shape number the database does not
	// have. The reader must refuse it and leave the shape at 0, not keep an index that would reach
	// outside the database.
	get_test_aircraft(en)->ac.object_3d_shape = 2047;
	pack(en, PACK_MODE_JOIN_TRANSFER);
	entity *copy = refused_copy();
	EXPECT_EQ(get_test_aircraft(copy)->ac.object_3d_shape, 0);
	clear_copy(copy);
}

TEST_F(PackTest, AStateNoPackerWritesMakesTheStreamUnusableAndTheStateUnknown)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, at(4000, 100, 4000), 1, nullptr);
	aircraft *raw = &get_test_aircraft(en)->ac;
	const unsigned int flags = raw->flags;
	// Only the bits of the state are replaced, by 20, and the other flags stay as they were, so
	// the state is the one thing wrong with the record.
	raw->flags = (flags & ~(unsigned int)AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK) | (20u << AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT);
	pack(en, PACK_MODE_JOIN_TRANSFER);
	// The flags are restored as soon as the record is made, because asking this aircraft about the
	// state 20 would be a fatal error.
	raw->flags = flags;
	entity *copy = refused_copy();
	// the copy answers for its state instead of ending the program
	EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_UNKNOWN);
	// These queries are fatal for a number that is not a state. They can answer 0 here because the
	// reader stored UNKNOWN in place of the 20.
	EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_AIRBORNE_AIRCRAFT), 0);
	EXPECT_EQ(get_local_entity_int_value(copy, INT_TYPE_MOBILE_MOVING), 0);
	clear_copy(copy);
}
