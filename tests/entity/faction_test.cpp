// Factions: forces, mobile formation groups squeezed to the clear ground of their road
// node, frontline placement by level along the line of contact, and what the creating
// operations refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "source/ai/faction.h"
#include "source/ai/route_network.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/ai/route_test_graphs.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/system/entity.h"
#include "tests/terrain/terrain_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Wraps the string in a memory stream so that the readers, which take a FILE, can parse text kept
// in this source. The text is taken by value because fmemopen needs a writable buffer, and that
// copy outlives the stream. A failed ASSERT leaves just this function, not the test that called
// it.
void read_text(void (*reader)(FILE *), std::string text)
{
	FILE *file = fmemopen(text.data(), text.size(), "r");
	ASSERT_NE(file, nullptr);
	reader(file);
	std::fclose(file);
}

// Four in a row 40 m out; three for the artillery.
const char *const forms = ":FORMATION\n:TYPE 4_ROW_LEFT\n:NAME Row\n:SIZE :COUNT 4\n"
						  ":POSITION 0 0 0\n:POSITION -40 0 0\n:POSITION -20 0 0\n:POSITION -30 0 0\n:TEXT_END\n"
						  ":FORMATION\n:TYPE 3_COLUMN\n:NAME Column\n:SIZE :COUNT 3\n"
						  ":POSITION 0 0 0\n:POSITION 0 0 -20\n:POSITION 0 0 -40\n:TEXT_END\n:END\n";

// Each row of a component names two vehicles, and a blue group gets the first. The row number is
// the member's formation position: rows 0 and 1 of the primary group are Abrams, rows 2 and 3
// Bradleys, which the squeezing test relies on. Keep each :COUNT equal to the rows below it.
const char *const components =
	":FORMATION_COMPONENT\n:TYPE PRIMARY_FRONTLINE_GROUP\n:FORMATION 4_ROW_LEFT\n:COUNT 4 GROUP_PRIMARY_FRONTLINE\n"
	"VEHICLE_M1A2_ABRAMS VEHICLE_T80U\nVEHICLE_M1A2_ABRAMS VEHICLE_T80U\nVEHICLE_M2A2_BRADLEY VEHICLE_BMP2\nVEHICLE_M2A2_BRADLEY VEHICLE_BMP2\n:TEXT_END\n"
	":FORMATION_COMPONENT\n:TYPE SECONDARY_FRONTLINE_GROUP\n:FORMATION 4_ROW_LEFT\n:COUNT 4 GROUP_SECONDARY_FRONTLINE\n"
	"VEHICLE_M2A2_BRADLEY VEHICLE_BMP2\nVEHICLE_M2A2_BRADLEY VEHICLE_BMP2\nVEHICLE_M113A2 VEHICLE_BTR80\nVEHICLE_M113A2 VEHICLE_BTR80\n:TEXT_END\n"
	":FORMATION_COMPONENT\n:TYPE ARTILLERY_GROUP\n:FORMATION 3_COLUMN\n:COUNT 3 GROUP_SELF_PROPELLED_ARTILLERY\n"
	"VEHICLE_M109A2 VEHICLE_2S19\nVEHICLE_M109A2 VEHICLE_2S19\nVEHICLE_M109A2 VEHICLE_2S19\n:TEXT_END\n:END\n";

// A flat map of land at height 0, 4 x 4 sectors of 2048, with the real campaign types.
struct FactionTest : terrain_fixture
{
	// Parent of the forces and also the root of the registry lists that registry() walks. Both
	// pointers are set anew by SetUp and dangle once TearDown has destroyed the entities.
	entity *session = nullptr;
	entity *blue = nullptr;

	// The order matters: terrain first, then the comms model and entity types, then the map
	// dimensions and the entity system, and last the entities that need all of these.
	void SetUp() override
	{
		terrain_fixture::SetUp();
		test_terrain_map map;
		map.columns = 4;
		map.rows = 4;
		// Sixteen sectors fill the 4 x 4 grid; the count has to agree with the dimensions given to
		// set_map_dimensions below.
		for (int i = 0; i < 16; i++)
			map.sectors.push_back(make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0));
		load(map);
		initialise_terrain_type_classes();
		// Creating a force asserts the server model, so this must come before
		// create_faction_force.
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		install_vehicle_types();
		install_waypoint_type();
		install_task_type();
		// Set before the local only entities are created, since the sector entities made there
		// cover this grid.
		set_map_dimensions(4, 4, 2048);
		initialise_entity_system(8192);
		create_local_only_entities(0);   // the sectors among them
		// The formation tables outlive a test, so they are emptied before the texts above are read
		// in.
		unload_formations();
		unload_formation_components();
		read_text(read_formations, forms);
		read_text(read_formation_components, components);
		// Made before the force, which joins it on LIST_TYPE_FORCE as it is created.
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = create_faction_force(SIDE_BLUE_FORCE, 3);
		// A fixed seed makes values drawn from this generator the same on each run.
		set_random_seed(1);
	}

	// Undoes SetUp roughly in reverse: entities go while their system and types still exist, and
	// the terrain goes last.
	void TearDown() override
	{
		// The network is a global that some tests fill by hand; emptying it keeps their nodes from
		// the next test.
		road_network = {};
		unload_formations();
		unload_formation_components();
		// One test switches to the client model for a while, so the server model is put back
		// before entities are destroyed.
		set_comms_model(COMMS_MODEL_SERVER);
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
		unregister_entity_type_masters();
		terrain_fixture::TearDown();
	}

	// Copies the list into a vector in list order, so that a test can count and index the members.
	// An empty group gives an empty vector.
	std::vector<entity *> members_of(entity *group)
	{
		std::vector<entity *> out;
		for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			out.push_back(m);
		return out;
	}

	// A blue military base with a ground landing of two sites whose landing route's first
	// waypoint has four slots, and a waypoint for the new groups to start from.
	void make_ground_keysite(entity **keysite, entity **landing, entity **point)
	{
		// The keysite, its landing and the route's waypoint share this spot; the separate starting
		// waypoint lies 100 m further along x.
		const vec3d at = {6000, 0, 6000};
		*keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, blue, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_MILITARY_BASE, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE,
			0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_END);
		*landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, *keysite, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, LANDING_GROUND, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_TOTAL_LANDING_SITES, 2, ENTITY_ATTR_END);
		// The task is made without a parent and then hung on the landing's LIST_TYPE_GENERIC_TASK.
		// That link, with the TASK_LANDING sub type, ties the route to its landing.
		entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, TASK_LANDING, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_GENERIC_TASK, *landing, nullptr);
		// The formation has four slots but the landing has two sites, so it is the sites that run
		// out first.
		create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION,
			(int)FORMATION_4_ROW_LEFT, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_END);
		*point = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, (int)FORMATION_4_ROW_LEFT,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 6100.0, 0.0, 6000.0, ENTITY_ATTR_END);
	}

	// Collects the groups on one of the session's registry lists, checking each entry's type on
	// the way, so that a destroyed group still linked there can show up as a failure.
	std::vector<entity *> registry(int list_type)
	{
		std::vector<entity *> out;
		for (entity *g = get_local_entity_first_child(session, list_type); g; g = get_local_entity_child_succ(g, list_type))
		{
			// EXPECT is used because ASSERT cannot return from a function with a result. The break
			// below then stops the walk, as the links of a record that is no group cannot be
			// trusted to lead on.
			EXPECT_EQ(get_local_entity_type(g), ENTITY_TYPE_GROUP);
			if (get_local_entity_type(g) != ENTITY_TYPE_GROUP)
				break;
			out.push_back(g);
		}
		return out;
	}

	// Lists the groups joined to a force, in list order; used to count what a placing or
	// regenerating call has added.
	std::vector<entity *> groups_of(entity *force)
	{
		std::vector<entity *> out;
		for (entity *g = get_local_entity_first_child(force, LIST_TYPE_GROUP); g; g = get_local_entity_child_succ(g, LIST_TYPE_GROUP))
			out.push_back(g);
		return out;
	}
};

vec3d position_of(entity *en)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return p;
}

}  // namespace

TEST_F(FactionTest, AForceJoinsTheSessionWithItsSideAndColour)
{
	EXPECT_EQ(get_local_entity_parent(blue, LIST_TYPE_FORCE), session);
	EXPECT_EQ(get_local_entity_int_value(blue, INT_TYPE_SIDE), SIDE_BLUE_FORCE);
	EXPECT_EQ(get_local_entity_int_value(blue, INT_TYPE_COLOUR), 3);
	// A position well inside the map, so that the entity type is what gets the call refused.
	const vec3d here = {1000, 0, 1000};
	EXPECT_FATAL(create_faction_member(ENTITY_TYPE_SECTOR, 0, nullptr, &here, 0, 0, 0, 0.0f),
		"FACTION : Invalid mobile created ( type ENTITY_TYPE_SECTOR )");
	// Creating a force is for the server alone. The model is put back straight after, since the
	// rest of the fixture counts on it.
	set_comms_model(COMMS_MODEL_CLIENT);
	EXPECT_FATAL(create_faction_force(SIDE_RED_FORCE, 1), "ASSERT get_comms_model () == COMMS_MODEL_SERVER");
	set_comms_model(COMMS_MODEL_SERVER);
}

TEST_F(FactionTest, AMobileGroupIsSqueezedToTheClearGroundOfItsRoadNode)
{
	// The height of 10 differs from the flat land's 0, so the check on y below tells the given
	// height from the terrain's.
	const vec3d p = {5000, 10, 5000};
	make_test_network(&road_network, {p});
	// The 25 is the node's clear radius, the figure the expected squeeze below is worked from.
	set_route_node_fields(&road_network.nodes[0], 0, 25);
	add_test_link(&road_network, 0, 0, 1);
	// A count of zero yields no group, even with a valid component and node.
	EXPECT_EQ(create_mobile_formation_group(blue, GROUP_PRIMARY_FRONTLINE, FORMATION_COMPONENT_PRIMARY_FRONTLINE_GROUP, 0, SIDE_BLUE_FORCE, &p, 0, 0),
		nullptr);
	// asked for more than the component holds: cut to its four
	entity *group = create_mobile_formation_group(blue, GROUP_PRIMARY_FRONTLINE, FORMATION_COMPONENT_PRIMARY_FRONTLINE_GROUP, 9, SIDE_BLUE_FORCE, &p,
		0, 0);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(get_local_entity_parent(group, LIST_TYPE_GROUP), blue);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_SIDE), SIDE_BLUE_FORCE);
	const std::vector<entity *> members = members_of(group);
	ASSERT_EQ(members.size(), 4u);
	// Distances from the node, indexed by formation position. The farthest vehicle stands 40 out;
	// scaled by (25 - 5) / 40 = 0.5 it comes to 20, which leaves 5 of the 25 as margin.
	const float offsets[] = {0, 40, 20, 30};   // the formation's, halved: (25 - 5) / 40
	for (entity *m : members)
	{
		const int i = get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION);
		// These two are ASSERTs because i indexes offsets below.
		ASSERT_GE(i, 0);
		ASSERT_LT(i, 4);
		EXPECT_EQ(m->type, ENTITY_TYPE_ROUTED_VEHICLE);
		EXPECT_EQ(get_local_entity_int_value(m, INT_TYPE_OPERATIONAL_STATE), FACTION_MEMBER_STOPPED);
		EXPECT_EQ(get_local_entity_int_value(m, INT_TYPE_ENTITY_SUB_TYPE), i < 2 ? VEHICLE_M1A2_ABRAMS : VEHICLE_M2A2_BRADLEY);
		const vec3d q = position_of(m);
		// Compares the distance from the node and not the coordinates, so the check holds
		// whichever way the formation is turned.
		EXPECT_NEAR(std::sqrt((q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z)), offsets[i] * 0.5f, 1e-2f) << i;
		EXPECT_FLOAT_EQ(q.y, 10.0f);
		// Each member has a waypoint of its own, standing where the member stands and carrying the
		// group's formation.
		entity *own = get_local_entity_first_child(m, LIST_TYPE_WAYPOINT);
		ASSERT_NE(own, nullptr);
		EXPECT_EQ(get_local_entity_int_value(own, INT_TYPE_WAYPOINT_FORMATION), FORMATION_4_ROW_LEFT);
		EXPECT_FLOAT_EQ(position_of(own).x, q.x);
		// the heading is the index's square in degrees
		const int index = get_local_entity_index(m);
		float heading, pitch, roll;
		get_local_entity_attitude_angles(m, &heading, &pitch, &roll);
		// For index 1000 the square is 1000000, and modulo 360 that leaves 280 degrees, about
		// 4.887 radians. In a table of 8192 entities the largest square, 8191 * 8191 = 67092481,
		// still fits an int.
		const float expected = (float)((int)((unsigned)index * (unsigned)index) % 360) * 0.0174532925f;
		// The remainder brings the difference into the range from -pi to pi, so angles a full turn
		// apart count as equal.
		EXPECT_NEAR(std::remainder(heading - expected, 6.2831853f), 0.0f, 1e-4f);
	}
}

TEST_F(FactionTest, FrontlineForcesStandOnTheRoadNodesBehindTheLineOfContactByLevel)
{
	// four blue nodes in a chain from the red side, and the red node they face
	make_test_network(&road_network, {{5500, 0, 5000}, {4500, 0, 5000}, {3500, 0, 5000}, {2500, 0, 5000}, {7000, 0, 5000}});
	// Each node gets its own number as index, which lets INT_TYPE_ROUTE_NODE be used below as a
	// subscript into the network.
	for (int i = 0; i < 5; i++)
		set_route_node_fields(&road_network.nodes[(std::size_t)i], i, 90);
	// The chain runs 0-1-2-3 away from the front, and node 0 also links to the red node 4, which
	// is what puts node 0 on the line of contact.
	add_test_link(&road_network, 0, 1, 10);
	add_test_link(&road_network, 1, 2, 10);
	add_test_link(&road_network, 2, 3, 10);
	add_test_link(&road_network, 0, 4, 10);
	// Placement does nothing while this flag is clear, as the end of the test shows.
	road_network.loaded = 1;
	for (int i = 0; i < 4; i++)
		set_route_node_side(&road_network.nodes[(std::size_t)i], SIDE_BLUE_FORCE);
	set_route_node_side(&road_network.nodes[4], SIDE_RED_FORCE);
	// The sides meet at x = 3 * 2048 = 6144, so node 0 at 5500 lies in blue ground and node 4 at
	// 7000 in red.
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, x < 3 ? SIDE_BLUE_FORCE : SIDE_RED_FORCE);

	// The counter is global and may already have moved, so the test checks its increase and not
	// its value.
	const int counter = frontline_placement_counter;
	place_frontline_forces(blue, 1);
	EXPECT_EQ(frontline_placement_counter, counter + 1);   // one node on the line of contact
	const std::vector<entity *> groups = groups_of(blue);
	ASSERT_EQ(groups.size(), 3u);   // none at the third line's far node: only three levels
	// A -1 means that no group was found at the node.
	int by_node[5] = {-1, -1, -1, -1, -1};
	for (entity *g : groups)
	{
		const int node = get_local_entity_int_value(g, INT_TYPE_ROUTE_NODE);
		// ASSERTs guard the subscripts into by_node and the network.
		ASSERT_GE(node, 0);
		ASSERT_LT(node, 5);
		by_node[node] = get_local_entity_int_value(g, INT_TYPE_ENTITY_SUB_TYPE);
		EXPECT_EQ(members_of(g).size(), 1u);   // groups of at most the maximum size
		EXPECT_LT(get_local_entity_float_value(g, FLOAT_TYPE_SLEEP), 30.0f);
		EXPECT_NEAR(position_of(g).x, road_network.positions[(std::size_t)node].x, 1e-3f);
		// Placing a group also marks its node as occupied by the side.
		EXPECT_EQ(get_route_node_occupying_side(&road_network.nodes[(std::size_t)node]), SIDE_BLUE_FORCE);
	}
	EXPECT_EQ(by_node[0], GROUP_PRIMARY_FRONTLINE);
	EXPECT_EQ(by_node[1], GROUP_SECONDARY_FRONTLINE);
	EXPECT_EQ(by_node[2], GROUP_SELF_PROPELLED_ARTILLERY);
	// Node 3 is blue too but three links behind node 0, beyond the levels that get groups:
	// frontline at 0, secondary at 1, artillery at 2.
	EXPECT_EQ(by_node[3], -1);
	EXPECT_EQ(by_node[4], -1);   // the red side's node

	// without the road network nothing happens
	road_network.loaded = 0;
	// The larger maximum size makes no difference here: the three groups from the first call are
	// all there is.
	place_frontline_forces(blue, 4);
	EXPECT_EQ(groups_of(blue).size(), 3u);
}

TEST_F(FactionTest, KeysiteMembersTakeTheLowestFreeSitesAndLockThem)
{
	const vec3d at = {4000, 0, 4000};
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, blue, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_MILITARY_BASE, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, 0,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_END);
	// without a ground landing nothing is made
	EXPECT_EQ(create_keysite_group_members(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 3, 0), nullptr);
	entity *landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, keysite, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, LANDING_GROUND, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_TOTAL_LANDING_SITES, 8, ENTITY_ATTR_END);
	entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, TASK_LANDING, ENTITY_ATTR_END);
	ASSERT_NE(task, nullptr);
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_GENERIC_TASK, landing, nullptr);
	entity *first = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		3800.0, 0.0, 4000.0, ENTITY_ATTR_END);
	// CHILD_PRED places this waypoint after the first, making it the end of the route. It carries
	// the four-slot formation, and the members are expected to stand here.
	entity *last = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_CHILD_PRED,
		LIST_TYPE_WAYPOINT, first, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, (int)FORMATION_4_ROW_LEFT, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_END);
	// Confirms that the landing, task and waypoints are linked as the creating call needs them,
	// before anything is built on that.
	ASSERT_EQ(get_landing_route_first_waypoint(landing, TASK_LANDING), first);
	// One bit per site: 0x5 is binary 101.
	set_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK, 0x5);   // sites 0 and 2 taken
	// There are free sites now, so the null result comes from asking for zero members.
	EXPECT_EQ(create_keysite_group_members(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 0, 0), nullptr);

	entity *group = create_keysite_group_members(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 3, 0);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_VERBOSE_OPERATIONAL_STATE), FACTION_GROUP_WAITING);
	EXPECT_EQ(get_local_entity_int_value(keysite, INT_TYPE_IN_USE), 1);
	// The locks already held stay: 0x05 with bits 1, 3 and 4 (0x02, 0x08 and 0x10) added gives
	// 0x1f.
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK), 0x1f);   // 1, 3 and 4 locked as each was placed
	std::vector<int> sites;
	for (entity *m : members_of(group))
	{
		sites.push_back(get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION));
		EXPECT_EQ(get_local_entity_int_value(m, INT_TYPE_OPERATIONAL_STATE), FACTION_MEMBER_LANDED);
		EXPECT_EQ(get_local_entity_parent(m, LIST_TYPE_CURRENT_WAYPOINT), last);
		// only aircraft join the keysite's members
		EXPECT_EQ(get_local_entity_parent(m, LIST_TYPE_KEYSITE_MEMBER), nullptr);
		vec3d slot;
		// The site number doubles as the formation position, so the expected place is worked out
		// from the last waypoint with that same number.
		get_waypoint_formation_position(get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION), last, &slot);
		EXPECT_NEAR(position_of(m).x, slot.x, 1e-3f);
		EXPECT_NEAR(position_of(m).z, slot.z, 1e-3f);
	}
	// Sorted because the order of the member list is not what is being tested.
	std::sort(sites.begin(), sites.end());
	EXPECT_EQ(sites, (std::vector<int>{1, 3, 4}));
}

TEST_F(FactionTest, ARegeneratedGroupSkipsSitesWhoseLandingRouteSlotIsBusy)
{
	entity *keysite = nullptr, *landing = nullptr, *point = nullptr;
	make_ground_keysite(&keysite, &landing, &point);
	const vec3d q0 = {6100, 0, 6000};
	// This is the landing lock, not the landed lock of the previous test: site 0 has nobody
	// standing on it, yet its slot on the route is reserved.
	set_local_entity_int_value(landing, INT_TYPE_LANDING_LOCK, 0x1);   // a member on the route for slot 0
	entity *group = regenerate_group(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 1, point, &q0, 0);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	const std::vector<entity *> members = members_of(group);
	ASSERT_EQ(members.size(), 1u);
	// Site 0 is passed over for its busy slot, so the member gets site 1.
	EXPECT_EQ(get_local_entity_int_value(members[0], INT_TYPE_FORMATION_POSITION), 1);
	// Unlike a keysite member placed straight on its site as landed, a regenerated one begins at
	// the given waypoint and still has to taxi in.
	EXPECT_EQ(get_local_entity_int_value(members[0], INT_TYPE_OPERATIONAL_STATE), FACTION_MEMBER_TAXIING);
	EXPECT_EQ(get_local_entity_parent(members[0], LIST_TYPE_CURRENT_WAYPOINT), point);
	EXPECT_EQ(get_local_entity_int_value(keysite, INT_TYPE_IN_USE), 1);
	// both sites now taken: nothing more is made
	EXPECT_EQ(regenerate_group(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 1, point, &q0, 0), nullptr);
	// The refused call must leave no empty group behind on the force.
	EXPECT_EQ(groups_of(blue).size(), 1u);
}

TEST_F(FactionTest, ADeadGroupTakenAgainLeavesTheRightRegistryWhenItGoes)
{
	entity *keysite = nullptr, *landing = nullptr, *point = nullptr;
	make_ground_keysite(&keysite, &landing, &point);
	const vec3d q0 = {6100, 0, 6000};
	// The keysite has two sites, so the second regeneration further down can find one even if this
	// member's site is still held.
	entity *first = regenerate_group(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 1, point, &q0, 0);
	ASSERT_NE(first, nullptr);
	// the last member killed kills its group: dead groups wait on the free registry to be
	// taken again
	kill_client_server_entity(get_local_entity_first_child(first, LIST_TYPE_MEMBER));
	// The dead group is still a valid record of its type, merely not alive; the pointer has to
	// stay usable for the checks that follow.
	ASSERT_EQ(get_local_entity_type(first), ENTITY_TYPE_GROUP);
	ASSERT_EQ(get_local_entity_int_value(first, INT_TYPE_ALIVE), 0);
	ASSERT_EQ(registry(LIST_TYPE_FREE_REGISTRY), std::vector<entity *>{first});
	entity *again = regenerate_group(blue, keysite, VEHICLE_M1A2_ABRAMS, GROUP_MAIN_BATTLE_TANK, 1, point, &q0, 0);
	// The same record is handed out again, so the pointers match and no second group is made.
	ASSERT_EQ(again, first);
	EXPECT_TRUE(registry(LIST_TYPE_FREE_REGISTRY).empty());
	// Being taken again moves the group from the free registry to the ground one; it must not be
	// on both.
	EXPECT_EQ(registry(LIST_TYPE_GROUND_REGISTRY), std::vector<entity *>{again});
	// gone, it is on neither list: no freed record is left behind on one
	destroy_local_entity_family(again);
	// Both lists are walked, as a group that left the wrong one on destruction would still be
	// linked on the other.
	EXPECT_TRUE(registry(LIST_TYPE_FREE_REGISTRY).empty());
	EXPECT_TRUE(registry(LIST_TYPE_GROUND_REGISTRY).empty());
}

