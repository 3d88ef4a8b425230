// The vehicle base: database answers, operational states and their side effects, the
// group member number, the terminated task, sector capture, smoke grenades and the
// packing of vehicles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/system/fatal.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_main.h"
#include "source/global/game_state.h"
#include "tests/support/test_support.h"
#include "tests/vehicle/vehicle_world.h"

namespace {

struct VehicleTest : vehicle_world_fixture
{
	entity *group = nullptr;

	// The base fixture must build the world before the group can be created in it. The group is on
	// side 1, and the tests that need an enemy use side 2.
	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		group = create_test_group(1, GROUP_MAIN_BATTLE_TANK);
	}
};

// Shared by the logging function and the counter below. It outlives a single test, so a test has
// to clear it before it starts to record.
std::vector<std::pair<int, entity *>> transmissions;

// Has the signature of a comms packer, so it can be installed in place of a real one. It records
// the message and the entity and never reads the arguments.
void log_transmission(int message, entity *en, entity_argument_reader *)
{
	transmissions.push_back({message, en});
}

int count_transmissions(int message, entity *en)
{
	// Each comparison adds 1 or 0, so only entries that match both the message and the entity
	// count.
	int n = 0;
	for (const auto &t : transmissions)
		n += t.first == message && t.second == en;
	return n;
}

// A session's unpack makes the lists consistent once every entity exists; a vehicle
// unpacked alone names its waypoint, which must name it again.
void relink_own_waypoint(entity *en)
{
	// Only the waypoint's parent link is written, since the vehicle's side of the list is what the
	// lookup went by. A vehicle with no waypoint is left alone.
	if (entity *own = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT))
		get_bag(own)->links[LIST_TYPE_WAYPOINT].parent = en;
}

}  // namespace

// Creates one vehicle for each row and asks it for its attributes, so that a shifted or misread
// database row shows up as a wrong answer under the vehicle's short name.
TEST_F(VehicleTest, AttributesAreAnsweredFromTheDatabaseRowOfTheSubType)
{
	struct row_case
	{
		int type;
		int sub_type;
		int shape;
		int force;
		int threat;
		int initial_damage;
		int surface_to_air;
		float cruise;
		float lateral_scan_range;
		const char *short_name;
	};
	// The surface-to-air column is the database fraction times five, cut to a whole number: 0.333
	// gives 1.665 and so 1, 0.666 gives 3.33 and so 3, and 1 gives 5.
	const row_case cases[] = {
		{ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, 1383, 2, 0, 1500, 1, 10.3074f, 2000.0f, "M1A2"},
		{ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_SA19_GRISON, 1379, 2, 4, 600, 5, 10.3074f, 8000.0f, "SA-19"},
		{ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_M163_VULCAN, 1381, 2, 5, 600, 3, 10.3074f, 2000.0f, "M163"},
		{ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_KIEV_CLASS, 1350, 3, 4, 15000, 5, 16.49184f, 10000.0f, "KIEV"},
		{ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_LCU, 1329, 3, 0, 1000, 0, 3.865274f, 0.0f, "LCU"},
	};
	for (const row_case &c : cases)
	{
		entity *en = create_test_vehicle_of_type(c.type, c.sub_type, group, {1000.0f, 0.0f, 1000.0f});
		ASSERT_NE(en, nullptr);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), c.shape) << c.short_name;
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_FORCE), c.force) << c.short_name;
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_THREAT_TYPE), c.threat) << c.short_name;
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL), c.initial_damage) << c.short_name;
		// 0.333, 0.666 and 1 times five, truncated
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT), c.surface_to_air) << c.short_name;
		EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_VELOCITY), c.cruise) << c.short_name;
		EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_AIR_SCAN_RANGE), c.lateral_scan_range) << c.short_name;
		EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_SHORT_DISPLAY_NAME), c.short_name);
		// The vehicles all join the same group, so the side is 1 in every row although the force
		// column differs. The side follows the group and not the vehicle type.
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 1) << "the group's side";
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_IDENTIFY_VEHICLE), 1);
	}
}

TEST_F(VehicleTest, MovingStatesAndTheWeaponSystemReadyState)
{
	entity *en = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, group, {1000.0f, 0.0f, 1000.0f});
	// Lists each state with the answer expected for it. Dying counts as moving, while aiming,
	// waiting and landed do not.
	const struct
	{
		int state;
		int moving;
	} states[] = {{OPERATIONAL_STATE_DYING, 1}, {OPERATIONAL_STATE_NAVIGATING, 1}, {OPERATIONAL_STATE_TAXIING, 1}, {OPERATIONAL_STATE_STOPPED, 0},
		{OPERATIONAL_STATE_WAITING, 0}, {OPERATIONAL_STATE_LANDED, 0}, {OPERATIONAL_STATE_AIMING, 0}};
	for (const auto &s : states)
	{
		set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, s.state);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING), s.moving) << s.state;
	}
	// The store stands outside the throw check, so it is the query that must reject a state it
	// does not know, instead of answering 0 or 1.
	set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, 20);
	EXPECT_THROW(get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING), fatal_error_exception);

	// The threshold is inclusive: 1.999 is not ready, 2.0 is.
	set_local_entity_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, 1.999f);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_WEAPON_SYSTEM_READY), 0);
	set_local_entity_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, 2.0f);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_WEAPON_SYSTEM_READY), 1);
}

TEST_F(VehicleTest, StartingToMoveDropsTheWeaponAndLightsUpOnlyAtDuskAndNight)
{
	entity *session = create_bag(BAG_SESSION);
	// The time of day is kept on the session, which the vehicle code reaches through this global.
	// It is cleared at the end so that no later test sees a session from this one.
	session_entity = session;
	const struct
	{
		float hours;
		int lights;
	} times[] = {{6.98f, 0}, {8.0f, 0}, {18.5f, 1}, {23.0f, 1}};
	// Each time gets a new vehicle, so the lights and weapon of one case cannot carry over into
	// the next.
	for (const auto &t : times)
	{
		entity *en = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, group, {1000.0f, 0.0f, 1000.0f});
		// The session's time is in seconds, so 18.5 h becomes 66600. It must be set before the
		// state change below, because it is the start of movement that decides about the lights.
		set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, t.hours * 3600.0f);
		// A weapon is selected first, so that the 0 found after the vehicle starts to move shows
		// that it was dropped.
		set_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, WEAPON_2A42_30MM_HE_ROUND);
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON), t.lights) << t.hours;
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON), 0) << "a moving vehicle carries no selected weapon";
		// between two moving states nothing changes; stopping puts the lights out
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAXIING);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON), t.lights) << t.hours;
		// Stopping must put the lights out at every hour. At 18.5 h and 23 h this is a real change
		// from 1 to 0.
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_STOPPED);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON), 0) << t.hours;
	}
	session_entity = nullptr;
}

// The number comes from how many members the group has when it is worked out, not from the
// vehicle's place in the list.
TEST_F(VehicleTest, TheGroupMemberNumberCountsTheMembersModuloTen)
{
	for (int i = 0; i < 11; i++)
		create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, group, {1000.0f + (float)i, 0.0f, 1000.0f});
	// The new vehicle counts itself: with eleven members before it the count is 12, and 12 modulo
	// 10 is 2.
	entity *twelfth = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, group, {1000.0f, 0.0f, 1000.0f});
	EXPECT_EQ(get_local_entity_int_value(twelfth, INT_TYPE_GROUP_MEMBER_NUMBER), 2);
	entity *other = create_test_group(1, GROUP_MAIN_BATTLE_TANK);
	entity *alone = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, other, {1000.0f, 0.0f, 1000.0f});
	EXPECT_EQ(get_local_entity_int_value(alone, INT_TYPE_GROUP_MEMBER_NUMBER), 1);
	for (int i = 0; i < 9; i++)
		create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, other, {1000.0f, 0.0f, 1000.0f});
	// The number is worked out again for the first member of a group that has grown to ten: 10
	// modulo 10 is 0, although the vehicle had number 1 when it was alone.
	set_vehicle_group_member_number(alone);
	EXPECT_EQ(get_local_entity_int_value(alone, INT_TYPE_GROUP_MEMBER_NUMBER), 0);
}

TEST_F(VehicleTest, ATerminatedTaskReleasesTheRouteAndAVehicleWithoutAGroupAnswersZero)
{
	entity *en = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_OLIVER_HAZARD_PERRY_CLASS, group, {1000.0f, 0.0f, 1000.0f});
	entity *task = create_test_route(0, {{1000.0f, 0.0f, 1500.0f}, {1000.0f, 0.0f, 2500.0f}}, {}, 10.0f);
	start_test_route(en, task);
	// The state is moved away from navigating first, so that finding it navigating afterwards is
	// the work of the notification.
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_AIMING);
	// The answer 1 means that the vehicle handled the message. It must have a group for this, as
	// the last check of the test shows.
	EXPECT_EQ(notify_local_entity(TASK_TERMINATED, en, nullptr, (int)TASK_TERMINATED_TASK_CANCELLED), 1);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT), nullptr);
	// No update has run, so the ship is still at z = 1000, while the route starts at z = 1500. A
	// waypoint at 1000 has therefore left the route and returned to the ship.
	entity *own = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
	const vec3d *p = get_local_entity_vec3d_ptr(own, VEC3D_TYPE_POSITION);
	EXPECT_FLOAT_EQ(p->z, 1000.0f) << "the vehicle's own waypoint comes back to it";
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_NAVIGATING);

	// Taking the ship off the member list leaves it without a group, and the same notification
	// must then answer 0. This comes last because the checks above need the group.
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	EXPECT_EQ(notify_local_entity(TASK_TERMINATED, en, nullptr, (int)TASK_TERMINATED_TASK_CANCELLED), 0);
}

TEST_F(VehicleTest, CrossingIntoAnEnemySectorCapturesItOnTheServerOutsideInitialisation)
{
	// Both sectors the vehicle will enter belong to side 2, the enemy of its own side 1. The
	// second crossing then differs from the first only in the game status.
	for (int z = 0; z < 2; z++)
		set_local_entity_int_value(get_local_raw_sector_entity(1, z), INT_TYPE_SIDE, 2);
	session_entity = create_bag(BAG_SESSION);
	// The session gets a force for side 1, the side of the vehicle that captures.
	entity *force = create_bag_child(BAG_FORCE, LIST_TYPE_FORCE, session_entity);
	set_local_entity_int_value(force, INT_TYPE_SIDE, 1);
	entity *en = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_BMP2, group, {2000.0f, 0.0f, 1000.0f});
	transmissions.clear();
	// Installed after the vehicle exists and the log is empty, so that only what the position
	// changes transmit is recorded.
	set_entity_comms_packer(log_transmission);

	entity *first_sector = get_local_entity_parent(en, LIST_TYPE_SECTOR);
	// The border along x lies between 2040 and 2060. The first move stays short of it and must
	// leave the vehicle in its sector; the second crosses it.
	vec3d p = {2040.0f, 0.0f, 1000.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), first_sector) << "still the first sector";
	p = {2060.0f, 0.0f, 1000.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	entity *second_sector = get_local_raw_sector_entity(1, 0);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), second_sector);
	EXPECT_EQ(get_local_entity_first_child(second_sector, LIST_TYPE_SECTOR), en) << "at the head of the new sector's list";
	// Counted before the second crossing and checked at the end, so it covers the first crossing
	// alone. Exactly one capture is expected.
	const int captures = count_transmissions(ENTITY_COMMS_CAPTURE_SECTOR, second_sector);

	// The status is global, so it is raised only around this one move into sector (1, 1). The
	// vehicle still changes position, but no capture may be sent.
	set_game_status(GAME_STATUS_INITIALISING);
	p = {2060.0f, 0.0f, 3000.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	set_game_status(GAME_STATUS_UNINITIALISED);
	EXPECT_EQ(count_transmissions(ENTITY_COMMS_CAPTURE_SECTOR, get_local_raw_sector_entity(1, 1)), 0) << "no capture while initialising";
	// The packer is global as well, so the logging function is taken out before the test ends.
	set_entity_comms_packer(nullptr);
	EXPECT_EQ(captures, 1);
}

// Places a weapon at a given distance and speed and asks whether a decoy is due, with pairs of
// cases on either side of the ten-second limit.
TEST_F(VehicleTest, ASmokeGrenadeGoesUpAgainstAGuidedWeaponDueWithinTenSeconds)
{
	entity *en = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, group, {3000.0f, 0.0f, 1000.0f});
	// At 5 m/s, 45 m takes 9 s and is due, while 55 m takes 11 s and is not. At 0.5 m/s, 9 m would
	// take 18 s and is still due, while 11 m is not: the expectations fit a slow weapon counted as
	// flying at about 1 m/s.
	const struct
	{
		float distance;
		float speed;
		int due;
	} cases[] = {{45.0f, 5.0f, 1}, {55.0f, 5.0f, 0}, {9.0f, 0.5f, 1}, {11.0f, 0.5f, 0}};
	for (const auto &c : cases)
	{
		// The attributes are a variable argument list, so the end marker is required and the
		// coordinates must be passed as doubles. The weapon stands straight along z from the
		// vehicle, which makes the offset its distance.
		entity *weapon = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, WEAPON_AGM114K_HELLFIRE_II,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 0.0, 1000.0 + c.distance, ENTITY_ATTR_END);
		ASSERT_NE(weapon, nullptr);
		set_local_entity_float_value(weapon, FLOAT_TYPE_VELOCITY, c.speed);
		EXPECT_EQ(get_vehicle_decoy_release_due(en, weapon), c.due) << c.distance << " m at " << c.speed << " m/s";
		// Destroyed in each pass, so that only the weapon of the current case exists.
		destroy_local_entity(weapon);
	}
}

// Packs a tank and a ship into one buffer, destroys them, unpacks them at their old indices and
// compares, once for each pack mode.
TEST_F(VehicleTest, ARoutedVehicleAndAShipTravelWholeInASavedGameAndAJoin)
{
	test_road_network network;
	network.node_count = 4;
	// The link runs from node 1 to node 3 with points at x = 1100, 1200 and 1300. The tank below
	// travels from 3 to 1, against that order.
	network.links.push_back({1, 3, {{1100.0f, 0.0f, 1000.0f}, {1200.0f, 0.0f, 1000.0f}, {1300.0f, 0.0f, 1000.0f}}});
	set_test_road_network(network);
	for (int pack_mode : {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER})
	{
		entity *tank = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_T80U, group, {1500.0f, 0.0f, 1200.0f});
		set_local_entity_int_value(tank, INT_TYPE_WAYPOINT_THIS_INDEX, 3);
		set_local_entity_int_value(tank, INT_TYPE_WAYPOINT_NEXT_INDEX, 1);
		set_local_entity_int_value(tank, INT_TYPE_SUB_WAYPOINT_COUNT, 2);
		// The damage, sleep time and velocity set here are chosen by the test, so finding them
		// again shows that they came through the buffer and were not filled in by creation.
		set_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL, 777);
		set_local_entity_float_value(tank, FLOAT_TYPE_SLEEP, 3.5f);
		entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_KRIVAK_II_CLASS, group, {5000.0f, 0.0f, 3000.0f});
		get_vehicle_data(ship)->mob.velocity = 12.5f;
		// The indices are kept because the pointers are useless once the entities are destroyed.
		// The unpacked vehicles are looked up by them.
		const int tank_index = get_local_entity_index(tank), ship_index = get_local_entity_index(ship);

		std::vector<unsigned char> buffer(4096);
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_local_entity_data(tank, pack_mode);
		pack_local_entity_data(ship, pack_mode);
		// An overflow would make the packed data incomplete, so the test stops here and does not
		// go on to unpack it.
		ASSERT_FALSE(get_pack_buffer_overflow());
		const int size = close_pack_buffer();
		// the vehicles' own waypoints stay for the unpacked vehicles to name (a ship takes
		// its own with it: it leaves first)
		delete_local_entity_from_parents_child_list(get_local_entity_first_child(ship, LIST_TYPE_WAYPOINT), LIST_TYPE_WAYPOINT);
		destroy_local_entity(tank);
		destroy_local_entity(ship);

		open_unpack_buffer(buffer.data(), size);
		// The stream holds the tank and then the ship. The entity type comes first for each, and
		// as an argument it is read before the unpack call takes the rest.
		for (int i = 0; i < 2; i++)
			unpack_local_entity_data(nullptr, unpack_entity_type(), pack_mode);
		EXPECT_FALSE(get_unpack_buffer_overflow());
		close_unpack_buffer();
		tank = get_local_entity_safe_ptr(tank_index);
		ship = get_local_entity_safe_ptr(ship_index);
		ASSERT_NE(tank, nullptr);
		ASSERT_NE(ship, nullptr);
		// Both vehicles need their waypoint links whole before the family destruction at the end
		// of the pass.
		relink_own_waypoint(tank);
		relink_own_waypoint(ship);
		EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_ENTITY_SUB_TYPE), VEHICLE_T80U);
		EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_WAYPOINT_THIS_INDEX), 3);
		EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_WAYPOINT_NEXT_INDEX), 1);
		EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_SUB_WAYPOINT_COUNT), 2);
		EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL), 777);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(tank, FLOAT_TYPE_SLEEP), 3.5f);
		// from node 3 to node 1 with two points left: the point before the last, backwards
		vec3d point;
		// From node 3 the points come in the order 1300, 1200, 1100. With two left, 1300 has been
		// passed and 1200 is next.
		ASSERT_TRUE(get_routed_vehicle_road_point_position(tank, &point));
		EXPECT_FLOAT_EQ(point.x, 1200.0f);
		EXPECT_EQ(get_local_entity_int_value(ship, INT_TYPE_ENTITY_SUB_TYPE), VEHICLE_KRIVAK_II_CLASS);
		// The velocity need not come back bit for bit; a difference of up to 1/64 m/s is allowed.
		EXPECT_NEAR(get_local_entity_float_value(ship, FLOAT_TYPE_VELOCITY), 12.5f, 1.0f / 64.0f);
		// The test never sets the ship's damage level, so 8000 is the value the ship got when it
		// was created.
		EXPECT_EQ(get_local_entity_int_value(ship, INT_TYPE_DAMAGE_LEVEL), 8000);
		// Destroys the own waypoints along with the vehicles, so that the second pack mode starts
		// without leftovers from the first.
		destroy_local_entity_family(tank);
		destroy_local_entity_family(ship);
	}
}

// Saved games and peers rely on every bit: the bytes were made by the packer before its
// lists became a table of rows.
TEST_F(VehicleTest, ARoutedVehicleAndAShipPackTheBytesSavedGamesAndPeersRelyOn)
{
	entity *tank = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_T80U, group, {1500.0f, 0.0f, 1200.0f});
	// These values, and the lists filled below, are part of the expected bytes. Changing one means
	// that the hex text of the tank no longer matches.
	set_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL, 777);
	set_local_entity_float_value(tank, FLOAT_TYPE_SLEEP, 3.5f);
	// the lists that may be empty, full
	insert_local_entity_into_parents_child_list(tank, LIST_TYPE_KEYSITE_MEMBER, create_bag(BAG_KEYSITE), nullptr);
	insert_local_entity_into_parents_child_list(tank, LIST_TYPE_CURRENT_WAYPOINT, create_bag(BAG_WAYPOINT), nullptr);
	// The tank is on both ends of the movement dependent list: here it is the child of a task, and
	// further down the parent of another.
	insert_local_entity_into_parents_child_list(tank, LIST_TYPE_MOVEMENT_DEPENDENT, create_bag(BAG_TASK), nullptr);
	create_bag_child(BAG_TASK, LIST_TYPE_TASK_DEPENDENT, tank);
	create_bag_child(BAG_TASK, LIST_TYPE_MOVEMENT_DEPENDENT, tank);
	entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_KRIVAK_II_CLASS, group, {5000.0f, 0.0f, 3000.0f});
	get_vehicle_data(ship)->mob.velocity = 12.5f;
	// Each hex text is two string literals that the compiler joins, so no comma may come between
	// them. The two modes give different bytes for the same entity and need an entry each.
	const struct
	{
		entity *en;
		int mode;
		const char *hex;
	} pins[] = {
		{tank, PACK_MODE_SAVED_GAME,
			"2940002001dd00000000069000000000000c5b5f8000210001a000130000ffffffffffd80007fffffffffc80007ffffc40005c00"
			"03fffffffffc000000000000000000ac4800000006000000001a400000004006000000001121810000060200"},
		{tank, PACK_MODE_JOIN_TRANSFER,
			"2940002001dd00000000069000000000000c5b54200034000260001ffffffffff20001fffff1000170000ffffffffff0002b1200"
			"0000018000000006900000001001800000000448604000018080"},
		{ship, PACK_MODE_SAVED_GAME,
			"9a20000e008e400000000ee800000000000c71509000048000280007ffff80000000000000000017c28000000014000000020000"
			"00001000000000f800000000805f004c00"},
		{ship, PACK_MODE_JOIN_TRANSFER,
			"9a20000e008e400000000ee800000000000c71512000120000a0001ffffe0005f0a000000005000000008000000004000000003e"
			"000000002017c01300"},
	};
	// Each entity is packed twice, once per mode, without being rebuilt, so packing must leave it
	// unchanged.
	for (const auto &pin : pins)
	{
		// A new vector is filled with zeros, so no bytes of an earlier pack can show up in the
		// comparison.
		std::vector<unsigned char> buffer(4096);
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_local_entity_data(pin.en, pin.mode);
		const int size = close_pack_buffer();
		// Only the bytes counted on closing are compared, so a stream of a different length fails
		// as well.
		EXPECT_EQ(hex_of_bytes(buffer.data(), (std::size_t)size), pin.hex) << get_local_entity_type_name(pin.en) << " " << pin.mode;
	}
}

TEST_F(VehicleTest, RoadNodesFromAStreamOrATaskOutsideTheNetworkNameNone)
{
	test_road_network network;
	// Three nodes make 0, 1 and 2 the valid numbers. The single link has two points, which sets
	// the largest count that can name a point.
	network.node_count = 3;
	network.links.push_back({0, 2, {{1100.0f, 0.0f, 1000.0f}, {1200.0f, 0.0f, 1000.0f}}});
	set_test_road_network(network);
	entity *tank = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_T80U, group, {1500.0f, 0.0f, 1200.0f});
	EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_WAYPOINT_THIS_INDEX), -1) << "a new vehicle is on no link";
	// Node 0 must stay distinct from none, which is -1. The number just past the end and the
	// negative one both turn into -1.
	EXPECT_EQ(check_road_node(0), 0) << "node 0 is a node";
	EXPECT_EQ(check_road_node(3), -1);
	EXPECT_EQ(check_road_node(-1), -1);

	// node 0 to node 2: the first point is the first of the link; a count past the link is none
	set_local_entity_int_value(tank, INT_TYPE_WAYPOINT_THIS_INDEX, 0);
	set_local_entity_int_value(tank, INT_TYPE_WAYPOINT_NEXT_INDEX, 2);
	// The point follows from the link's two points minus the count left: 2 left gives the first at
	// 1100, 1 left the second at 1200. With 0 left there is nothing ahead, and 3 is more than the
	// link has.
	const struct
	{
		int remaining;
		int found;
		float x;
	} cases[] = {{2, 1, 1100.0f}, {1, 1, 1200.0f}, {0, 0, 0.0f}, {3, 0, 0.0f}};
	for (const auto &c : cases)
	{
		set_local_entity_int_value(tank, INT_TYPE_SUB_WAYPOINT_COUNT, c.remaining);
		// The stored point is cleared so that the re-aiming has to find it again. Otherwise the
		// point of the previous case could answer for this one.
		get_routed_vehicle_data(tank)->road_point = -1;
		reaim_routed_vehicle_road_point(tank);
		vec3d p = {};
		EXPECT_EQ(get_routed_vehicle_road_point_position(tank, &p), c.found) << c.remaining;
		// The position is compared only where a point is expected; the other rows carry 0 as a
		// filler.
		if (c.found)
		{
			EXPECT_FLOAT_EQ(p.x, c.x) << c.remaining;
		}
	}

	// a join stream naming node 700 of a network of 3
	set_local_entity_int_value(tank, INT_TYPE_SUB_WAYPOINT_COUNT, 1);
	// Written straight into the field, past the setter, so that a node number outside the network
	// gets into the packed stream.
	get_routed_vehicle_data(tank)->this_node_word = 700;
	const int index = get_local_entity_index(tank);
	std::vector<unsigned char> buffer(2048);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(tank, PACK_MODE_JOIN_TRANSFER);
	const int size = close_pack_buffer();
	// The tank has to go before it is unpacked, since it comes back at the same index.
	destroy_local_entity(tank);
	open_unpack_buffer(buffer.data(), size);
	unpack_local_entity_data(nullptr, unpack_entity_type(), PACK_MODE_JOIN_TRANSFER);
	close_unpack_buffer();
	tank = get_local_entity_safe_ptr(index);
	ASSERT_NE(tank, nullptr);
	relink_own_waypoint(tank);
	// The unpacked tank is valid but on no link: the foreign number became -1 instead of being
	// kept as 700, and so no road point is found for it either.
	EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_WAYPOINT_THIS_INDEX), -1);
	vec3d p;
	EXPECT_FALSE(get_routed_vehicle_road_point_position(tank, &p));
}

// The level is set on the pilot while the modifier is asked of the aircraft, so the value must be
// found through the aircrew.
TEST_F(VehicleTest, APlayersDifficultyOutsideTheTableScansAsTheMiddleLevel)
{
	entity *enemies = create_test_group(2, 0);
	entity *gunship = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, {2000.0f, 100.0f, 2000.0f}, 2, enemies);
	entity *pilot = create_bag_child(BAG_PILOT, LIST_TYPE_AIRCREW, gunship);
	// The pilot is marked as a player, since it is a player's difficulty that is being tested.
	set_local_entity_int_value(pilot, INT_TYPE_PLAYER, 1);
	const struct
	{
		int level;
		float modifier;
	} levels[] = {{1, 0.66f}, {2, 1.0f}, {3, 1.33f}, {0, 1.0f}, {7, 1.0f}, {-1, 1.0f}};
	// Levels 1 to 3 have values of their own. 0, 7 and -1 lie outside the table on both sides and
	// must give 1.0, the value of level 2.
	for (const auto &l : levels)
	{
		set_local_entity_int_value(pilot, INT_TYPE_DIFFICULTY_LEVEL, l.level);
		EXPECT_FLOAT_EQ(get_vehicle_scan_timer_modifier(gunship), l.modifier) << l.level;
	}
}

TEST_F(VehicleTest, MapSymbolsByTypeGroupAndSideAndNoneForTheDead)
{
	// The first two rows differ in vehicle and side but share the group type, 407 for side 1
	// against 438 for side 2. Other rows change the group type as well.
	const struct
	{
		int type;
		int sub_type;
		int group_sub_type;
		int side;
		int icon;
	} cases[] = {
		{ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 1, 407},
		{ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_T80U, GROUP_MAIN_BATTLE_TANK, 2, 438},
		{ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_2S19, GROUP_SELF_PROPELLED_ARTILLERY, 2, 419},
		{ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M163_VULCAN, GROUP_SELF_PROPELLED_AAA, 1, 386},
		{ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_SA13_GOPHER, GROUP_ANTI_AIRCRAFT, 2, 417},
		{ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_TARAWA_CLASS, GROUP_ASSAULT_SHIP, 1, 402},
		{ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_KRIVAK_II_CLASS, GROUP_FRIGATE, 2, 433},
	};
	for (const auto &c : cases)
	{
		// Each case gets its own group, because the group's side and type are part of what selects
		// the symbol.
		entity *g = create_test_group(c.side, c.group_sub_type);
		entity *en = create_test_vehicle_of_type(c.type, c.sub_type, g, {1000.0f, 0.0f, 1000.0f});
		// A second member keeps the group from being left empty when the first is killed, so the
		// symbol is asked of a dead vehicle whose group still stands.
		create_test_vehicle_of_type(c.type, c.sub_type, g, {1100.0f, 0.0f, 1000.0f});
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_2D_SYMBOL_ICON), c.icon) << c.sub_type;
		// The killed vehicle can still be asked for its symbol, and the answer must change from
		// the icon checked just before to 0.
		kill_local_entity(en);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_2D_SYMBOL_ICON), 0) << c.sub_type;
	}
}
