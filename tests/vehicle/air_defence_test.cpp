// Air defences: the alive flags that travel in place of the vehicles, the kill of the
// last member, and a site that turns its turret and fires real rounds at an enemy
// aircraft (over the demo installation's 3D objects, which carry the turrets).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/group/group.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"
#include "tests/support/demo_objects.h"
#include "tests/support/test_support.h"
#include "tests/vehicle/vehicle_world.h"

namespace {

// Builds small groups of anti-aircraft vehicles in a test world and checks them through entity
// values, list parents and recorded messages. The alive flags are packed into a byte buffer once
// and read twice: read_pairs shows the runs as they were written, and the real unpacker applies
// them to a fresh set of vehicles. The last test steps the world one frame_time at a time and
// takes a drop in the round count as a shot. The tests that need a session entity make it
// themselves.
constexpr float frame_time = 1.0f / 15.0f;
// the task takes its target from its objective
constexpr int task_target_source_task_objective = 4;

// make_sites puts its vehicles in the current group, so a test that wants a new group has to set
// it before it makes sites again.
struct AirDefenceTest : vehicle_world_fixture
{
	entity *group = nullptr;

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		group = create_test_group(1, GROUP_ANTI_AIRCRAFT);
	}

	std::vector<entity *> make_sites(int count)
	{
		// Vehicle i stands 100 m further along x, so three sites are at x = 1000, 1100 and 1200.
		// The result is in order of creation, the reverse of the used chain in which the flags are
		// packed.
		std::vector<entity *> sites;
		for (int i = 0; i < count; i++)
			sites.push_back(create_test_vehicle_of_type(ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_SA13_GOPHER, group, {1000.0f + 100.0f * (float)i, 0.0f, 1000.0f}));
		return sites;
	}
};

std::vector<unsigned char> pack_alive_states(void)
{
	std::vector<unsigned char> buffer(256);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_anti_aircraft_alive_states(PACK_MODE_SAVED_GAME);
	// The buffer is cut to the number of bytes written, so that a reader overflows at the end of
	// the data and does not take the zeros behind it for more pairs.
	buffer.resize((size_t)close_pack_buffer());
	return buffer;
}

// Decodes the raw stream without touching a vehicle. The stream holds pairs and no count of them,
// so the overflow flag is what ends the loop.
std::vector<std::pair<int, int>> read_pairs(const std::vector<unsigned char> &bytes)
{
	std::vector<std::pair<int, int>> pairs;
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	for (;;)
	{
		const int length = unpack_int_value(nullptr, INT_TYPE_LENGTH);
		const int alive = unpack_int_value(nullptr, INT_TYPE_ALIVE);
		// Tested after both reads and before the push, so a pair cut short by the end of the data
		// is dropped.
		if (get_unpack_buffer_overflow())
			break;
		pairs.push_back({length, alive});
	}
	close_unpack_buffer();
	return pairs;
}

}  // namespace

TEST_F(AirDefenceTest, AliveFlagsTravelAsRunsAndMarkTheDeadWithoutEffects)
{
	std::vector<entity *> sites = make_sites(5);
	// the first dead, then two alive, then two dead
	for (int i : {0, 3, 4})
		kill_local_entity(sites[(size_t)i]);
	const std::vector<unsigned char> bytes = pack_alive_states();
	const std::vector<std::pair<int, int>> pairs = read_pairs(bytes);
	// in the order of the used chain (the newest first): dead, dead, alive, alive, dead
	const std::vector<std::pair<int, int>> expected = {{0, 1}, {2, 0}, {2, 1}, {1, 0}};
	// Runs alternate and begin with the alive one, which has length 0 here because the newest
	// vehicle is dead. The chain goes 4, 3, 2, 1, 0: none alive, 4 and 3 dead, 2 and 1 alive, 0
	// dead. The lengths 0 + 2 + 2 + 1 add up to the five vehicles.
	EXPECT_EQ(pairs, expected);

	// the same population made again on a joining machine takes the flags
	for (entity *en : sites)
		destroy_local_entity_family(en);
	// The flags carry no vehicle index and are matched by place in the chain, so the same number
	// of vehicles has to be made in the same order before unpacking.
	group = create_test_group(1, GROUP_ANTI_AIRCRAFT);
	sites = make_sites(5);
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	unpack_anti_aircraft_alive_states(PACK_MODE_JOIN_TRANSFER);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	const int alive[] = {0, 1, 1, 0, 0};
	for (size_t i = 0; i < sites.size(); i++)
	{
		EXPECT_EQ(get_local_entity_int_value(sites[i], INT_TYPE_ALIVE), alive[i]) << i;
		// An unpacked death goes straight to DEAD with no update in between; there is no dying
		// phase to wait for.
		EXPECT_EQ(get_local_entity_int_value(sites[i], INT_TYPE_OPERATIONAL_STATE), alive[i] ? OPERATIONAL_STATE_UNKNOWN : OPERATIONAL_STATE_DEAD) << i;
		EXPECT_EQ(get_local_entity_int_value(sites[i], INT_TYPE_2D_SYMBOL_ICON), alive[i] ? 386 : 0) << i;
	}
}

TEST_F(AirDefenceTest, ADamagedRunOfAliveFlagsIsRefusedAndDoesNotSpin)
{
	std::vector<entity *> sites = make_sites(3);
	// (0, 1) then an empty run: no packer of ours writes it
	std::vector<unsigned char> bytes(64);
	open_pack_buffer(bytes.data(), (int)bytes.size());
	for (int i = 0; i < 3; i++)
	{
		// All three runs have length 0, with the flags 0, 1 and 0. They cover no vehicle, so a
		// reader that loops until each site has its flag would get nowhere on them.
		pack_int_value(nullptr, INT_TYPE_LENGTH, 0);
		pack_int_value(nullptr, INT_TYPE_ALIVE, i & 1);
	}
	bytes.resize((size_t)close_pack_buffer());
	// Taken before the call because the counter may already hold earlier errors; the check is for
	// a rise, not for a fixed number.
	const int errors = get_entity_data_error_count();
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	unpack_anti_aircraft_alive_states(PACK_MODE_JOIN_TRANSFER);
	close_unpack_buffer();
	EXPECT_GT(get_entity_data_error_count(), errors) << "the block is reported";

	// a stream that ends before every site has its flag
	open_unpack_buffer(bytes.data(), 1);
	// One byte of the same block is offered. What counts is that the call returns: the sites still
	// lack flags when the data runs out, so the overflow has to end the loop.
	unpack_anti_aircraft_alive_states(PACK_MODE_JOIN_TRANSFER);
	close_unpack_buffer();
	EXPECT_EQ(sites.size(), 3u);
}

TEST_F(AirDefenceTest, KillingTheLastMemberKillsTheGroupAndAHitWithoutALauncherCreditsNoOne)
{
	std::vector<entity *> sites = make_sites(2);
	session_entity = create_bag(BAG_SESSION);
	entity *own = create_bag_child(BAG_FORCE, LIST_TYPE_FORCE, session_entity);
	set_local_entity_int_value(own, INT_TYPE_SIDE, 1);
	entity *enemy = create_bag_child(BAG_FORCE, LIST_TYPE_FORCE, session_entity);
	set_local_entity_int_value(enemy, INT_TYPE_SIDE, 2);
	// Drops whatever was recorded while the bags were built, so that the count below covers the
	// hits alone.
	bag_messages.clear();

	// a shell whose launcher is gone
	entity *shell = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, WEAPON_AGM114K_HELLFIRE_II,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 0.0, 1000.0, ENTITY_ATTR_END);
	ASSERT_NE(shell, nullptr);
	// The hit is repeated until the vehicle dies. The bound of 40 makes a shell that does no
	// damage fail the assertion below, where an open loop would hang.
	for (int i = 0; i < 40 && get_local_entity_int_value(sites[0], INT_TYPE_ALIVE); i++)
		notify_local_entity(COLLISION, sites[0], shell, 1.0);
	ASSERT_EQ(get_local_entity_int_value(sites[0], INT_TYPE_ALIVE), 0);
	EXPECT_EQ(count_bag_messages(FORCE_DESTROYED), 2) << "both forces are told";
	EXPECT_FALSE(check_test_bag_killed(group)) << "a group of two loses only the vehicle";
	EXPECT_EQ(get_local_entity_parent(sites[0], LIST_TYPE_MEMBER), nullptr);
	EXPECT_EQ(get_local_entity_parent(sites[0], LIST_TYPE_UPDATE), nullptr);
	EXPECT_NE(get_local_entity_parent(sites[0], LIST_TYPE_SECTOR), nullptr) << "the wreck stays on its sector";

	// The count is set by hand to the one member left, so the next kill is that of the last member
	// and has to take the group with it.
	set_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT, 1);
	kill_client_server_entity(sites[1]);
	EXPECT_TRUE(check_test_bag_killed(group));
}

namespace {

// Made once before the first test of the suite and released after the last, so its tests share one
// loaded set.
std::unique_ptr<demo_objects> objects;

struct AirDefenceOverDemoObjects : vehicle_world_fixture
{
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }
	void SetUp() override
	{
		// A fatal failure in SetUp makes gtest skip the test body, so nothing runs without the
		// objects. The pointer is tested first because ready is read through it.
		ASSERT_TRUE(objects && objects->ready);
		vehicle_world_fixture::SetUp();
		initialise_object_3d_target_point_offsets();
	}
};

}  // namespace

TEST_F(AirDefenceOverDemoObjects, AnAirDefenceSiteTurnsOnAndFiresAtAnAircraftInRange)
{
	entity *group = create_test_group(1, GROUP_SELF_PROPELLED_AAA);
	entity *site = create_test_vehicle_of_type(ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_M163_VULCAN, group, {2000.0f, 0.0f, 2000.0f});
	entity *enemies = create_test_group(2, 0);
	// an enemy helicopter 800 m to the east, 150 m up, hovering; a helicopter's class of
	// target for the weapons
	fn_get_local_entity_int_value[TEST_AIRCRAFT_TYPE][INT_TYPE_WARHEAD_EFFECTIVE_CLASS] = [](entity *, int) { return 1; };
	// 800 m across and 150 m up give a straight range of about 814 m.
	entity *aircraft = create_test_aircraft(AIRCRAFT_MI24D_HIND, {2800.0f, 150.0f, 2000.0f}, 2, enemies);
	ASSERT_NE(aircraft, nullptr);

	// the site's task: engage the helicopter
	entity *task = create_test_route(0, {{2000.0f, 0.0f, 2000.0f}}, {}, 0.0f);
	set_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE, task_target_source_task_objective);
	// The links lead from the site to its target: the site hangs on the waypoint, the waypoint on
	// the task, and the task on the aircraft as its objective.
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_DEPENDENT, aircraft, nullptr);
	insert_local_entity_into_parents_child_list(site, LIST_TYPE_CURRENT_WAYPOINT, get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), nullptr);

	const int rounds_before = get_weapon_rounds_available(site, WEAPON_M61A1_20MM_ROUND);
	ASSERT_GT(rounds_before, 0);
	int launched = 0;
	// 600 frames of 1/15 s allow 40 seconds for turning and aiming. The loop ends on the first
	// frame with fewer rounds, so the values below are read just after the first shot.
	for (int i = 0; i < 15 * 40 && !launched; i++)
	{
		update_vehicle_world(frame_time);
		launched = get_weapon_rounds_available(site, WEAPON_M61A1_20MM_ROUND) < rounds_before;
	}
	EXPECT_EQ(get_local_entity_parent(site, LIST_TYPE_TARGET), aircraft) << "the task's objective is the target";
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_SELECTED_WEAPON), WEAPON_M61A1_20MM_ROUND);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_AIMING);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_RADAR_ON), 1) << "a threat with a target has its radar on";
	EXPECT_TRUE(launched) << "the gun fired";
	// the turret turned to the east
	const weapon_package_status *status = static_cast<weapon_package_status *>(get_local_entity_ptr_value(site, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY));
	// The aircraft is 800 m along x and level in z, so the heading is atan2(800, 0), or pi / 2.
	// The margin of 0.2 rad is about 11 degrees.
	EXPECT_NEAR(status[0].weapon_system_heading, 1.5708f, 0.2f);

	// with the session's AI fire suppressed it aims but holds its fire
	session_entity = create_bag(BAG_SESSION);
	set_local_entity_int_value(session_entity, INT_TYPE_SUPPRESS_AI_FIRE, 1);
	// Read again because the gun has already fired. The same 40 seconds that were allowed for a
	// first shot must now leave this number unchanged.
	const int rounds = get_weapon_rounds_available(site, WEAPON_M61A1_20MM_ROUND);
	for (int i = 0; i < 15 * 40; i++)
		update_vehicle_world(frame_time);
	EXPECT_EQ(get_weapon_rounds_available(site, WEAPON_M61A1_20MM_ROUND), rounds);
}
