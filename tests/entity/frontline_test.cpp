// Frontlines: the chain of a force's frontline sectors and the edge cases of its walk;
// and the nearest-entity queries over keysites, waypoints and air nodes, each taking the
// first candidate within range at once, else the nearest.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_ai_access.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_world.h"
#include "tests/ai/route_test_graphs.h"
#include "tests/entity/entity_fixture.h"

namespace {

struct FrontlineTest : EntityTest
{
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;

	void SetUp() override
	{
		EntityTest::SetUp();
		create_sector_grid();
		install_default_entity_functions(ENTITY_TYPE_GROUP);
		install_default_entity_message_responses(ENTITY_TYPE_GROUP);
		overload_group_functions();
		overload_group_message_responses();
		// test things stand in for keysite members and waypoints
		install_list_link<test_thing_data, &test_thing_data::target_link>(TEST_THING, LIST_TYPE_KEYSITE_MEMBER);
		install_list_link<test_thing_data, &test_thing_data::aircrew_link>(TEST_THING, LIST_TYPE_WAYPOINT);
		install_list_root<test_thing_data, &test_thing_data::aircrew_root>(TEST_THING, LIST_TYPE_WAYPOINT);
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
	}

	void TearDown() override
	{
		// the things' own destruction knows only their own lists
		for (entity *thing : members)
			delete_local_entity_from_parents_child_list(thing, LIST_TYPE_KEYSITE_MEMBER);
		air_network = {};
		install_force_ai_functions(nullptr);
		entity_comms_game.capture_sector = nullptr;
		EntityTest::TearDown();
	}

	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	entity *make_keysite(int sub_type, entity *force, float x, float z, int in_use = 1)
	{
		return create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, get_local_entity_int_value(force, INT_TYPE_SIDE),
			ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, in_use, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, x, 0.0, z, ENTITY_ATTR_END);
	}

	std::vector<entity *> members;

	void occupy(entity *keysite)
	{
		members.push_back(create_test_thing());
		insert_local_entity_into_parents_child_list(members.back(), LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
	}

	// Every sector red but the blue ones given.
	void paint(const std::vector<std::pair<int, int>> &blue_sectors)
	{
		for (int x = 0; x < num_map_x_sectors; x++)
			for (int z = 0; z < num_map_z_sectors; z++)
				set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, SIDE_RED_FORCE);
		for (const auto &s : blue_sectors)
			set_local_entity_int_value(get_local_raw_sector_entity(s.first, s.second), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	}

	std::vector<std::pair<int, int>> chain(entity *force)
	{
		std::vector<std::pair<int, int>> out;
		for (entity *s = get_local_entity_first_child(force, LIST_TYPE_SECTOR_FRONTLINE); s; s = get_local_entity_child_succ(s, LIST_TYPE_SECTOR_FRONTLINE))
			out.push_back({get_local_entity_int_value(s, INT_TYPE_X_SECTOR), get_local_entity_int_value(s, INT_TYPE_Z_SECTOR)});
		return out;
	}
};

using sectors = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(FrontlineTest, TheChainWalksFromAnEndAndLeavesUnreachedSectorsFlaggedButUnlinked)
{
	struct row
	{
		sectors blue_sectors;
		sectors expected;   // from the list's head
	} rows[] = {
		// the walk starts at the lone sector, which has no neighbour, and ends there
		{{{3, 5}, {4, 5}, {10, 2}}, {{10, 2}}},
		// both ends have one neighbour: the earlier entry starts, the last reached is the head
		{{{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}, {{5, 4}, {5, 3}, {5, 2}, {5, 1}, {5, 0}}},
		// an L: from its end in table order round the corner
		{{{2, 2}, {2, 3}, {3, 3}}, {{3, 3}, {2, 3}, {2, 2}}},
	};
	for (const row &r : rows)
	{
		paint(r.blue_sectors);
		build_force_frontline(blue);
		EXPECT_EQ(chain(blue), r.expected);
		for (const auto &s : r.blue_sectors)
		{
			EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(s.first, s.second), INT_TYPE_FRONTLINE_FLAG), 1);
			EXPECT_EQ(is_frontline_sector(SIDE_BLUE_FORCE, s.first, s.second), 1);
		}
	}
	// a rebuild starts afresh
	paint({{7, 7}});
	build_force_frontline(blue);
	EXPECT_EQ(chain(blue), (sectors{{7, 7}}));
}

TEST_F(FrontlineTest, AForceWithNoOtherSideBesideItHasNoFrontlineAndNeutralNeighboursCount)
{
	paint({});
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	build_force_frontline(blue);
	EXPECT_TRUE(chain(blue).empty());
	EXPECT_EQ(is_frontline_sector(SIDE_BLUE_FORCE, 0, 0), 0);                            // the map's corner
	EXPECT_EQ(is_frontline_sector(SIDE_RED_FORCE, 0, 0), 0);                             // not the side's
	set_local_entity_int_value(get_local_raw_sector_entity(1, 1), INT_TYPE_SIDE, 0);   // neutral
	EXPECT_EQ(is_frontline_sector(SIDE_BLUE_FORCE, 0, 0), 1);
	EXPECT_EQ(is_frontline_sector(SIDE_BLUE_FORCE, 2, 2), 1);
	EXPECT_EQ(is_frontline_sector(SIDE_BLUE_FORCE, 3, 3), 0);

	// every force in list order, and the entities reach the build through the installed hook
	install_frontline_functions();
	paint({{20, 20}});
	rebuild_all_force_frontlines();
	EXPECT_EQ(chain(blue), (sectors{{20, 20}}));
	EXPECT_EQ(chain(red).size(), 8u);
	entity *last = get_local_entity_first_child(session, LIST_TYPE_FORCE);
	while (get_local_entity_child_succ(last, LIST_TYPE_FORCE))
		last = get_local_entity_child_succ(last, LIST_TYPE_FORCE);
	EXPECT_EQ(frontline_work.force, last);   // built last
}

TEST_F(FrontlineTest, AClientsFrontlinesFollowWhenTheServerSaysASectorWasTaken)
{
	install_frontline_functions();
	ASSERT_NE(entity_comms_game.capture_sector, nullptr) << "the start-up's frontline functions answer the server's capture";
	paint({{5, 5}});
	build_all_force_frontlines();
	EXPECT_EQ(chain(blue), (sectors{{5, 5}}));
	// the sides the server changed arrive one by one and leave the frontlines as they were
	set_local_entity_int_value(get_local_raw_sector_entity(5, 6), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	EXPECT_EQ(chain(blue), (sectors{{5, 5}}));
	// until the capture itself comes in
	entity_comms_game.capture_sector(get_local_raw_sector_entity(5, 6), 5, 6);
	EXPECT_EQ(chain(blue), (sectors{{5, 6}, {5, 5}}));
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(5, 6), INT_TYPE_FRONTLINE_FLAG), 1);
	EXPECT_EQ(chain(red).size(), 10u);
}

TEST_F(FrontlineTest, KeysiteQueriesTakeTheFirstInRangeElseTheNearest)
{
	// the list runs from the keysite made last
	entity *near_later = make_keysite(KEYSITE_FARP, blue, 2000, 0);
	entity *far_first = make_keysite(KEYSITE_AIRBASE, blue, 9000, 0);
	make_keysite(KEYSITE_AIRBASE, red, 500, 0);
	make_keysite(KEYSITE_AIRBASE, blue, 100, 100, 0);   // not in use
	ASSERT_EQ(get_local_entity_first_child(blue, LIST_TYPE_KEYSITE_FORCE)->type, ENTITY_TYPE_KEYSITE);
	const vec3d origin = {0, 0, 0};
	float d = 0.0f;
	const int any = NUM_ENTITY_SUB_TYPE_KEYSITES;
	EXPECT_EQ(get_closest_keysite(any, SIDE_BLUE_FORCE, &origin, 10000.0f, &d), far_first);   // within range at once
	EXPECT_FLOAT_EQ(d, 9000.0f);
	EXPECT_EQ(get_closest_keysite(any, SIDE_BLUE_FORCE, &origin, 10.0f, &d), near_later);     // else the nearest
	EXPECT_FLOAT_EQ(d, 2000.0f);
	EXPECT_EQ(get_closest_keysite(KEYSITE_AIRBASE, SIDE_BLUE_FORCE, &origin, 10.0f, &d), far_first);
	EXPECT_EQ(get_closest_keysite(KEYSITE_PORT, SIDE_BLUE_FORCE, &origin, 10.0f, &d), nullptr);
	EXPECT_FLOAT_EQ(d, 1.0e8f);
	EXPECT_EQ(find_closest_keysite(any, SIDE_BLUE_FORCE, &origin, 10.0f, &d), nullptr);   // nothing installed
	install_frontline_functions();
	EXPECT_EQ(find_closest_keysite(any, SIDE_BLUE_FORCE, &origin, 10.0f, nullptr), near_later);

	// occupied keysites only, walked outwards
	EXPECT_EQ(get_closest_occupied_keysite(any, SIDE_BLUE_FORCE, &origin, 10.0f, &d), nullptr);
	occupy(near_later);
	occupy(far_first);
	entity *same_distance = make_keysite(KEYSITE_FARP, blue, 0, 2000);
	occupy(same_distance);
	EXPECT_EQ(get_closest_occupied_keysite(any, SIDE_BLUE_FORCE, &origin, 10.0f, &d), same_distance);   // the earlier on a tie
	entity *first = get_next_closest_keysite(any, nullptr, SIDE_BLUE_FORCE, &origin, 10.0f, &d);
	EXPECT_EQ(first, same_distance);
	// a keysite at exactly the previous one's distance is skipped
	EXPECT_EQ(get_next_closest_keysite(any, first, SIDE_BLUE_FORCE, &origin, 10.0f, &d), far_first);
	EXPECT_EQ(get_next_closest_keysite(any, far_first, SIDE_BLUE_FORCE, &origin, 10.0f, &d), nullptr);
	EXPECT_FLOAT_EQ(d, 1.0e8f);
}

TEST_F(FrontlineTest, WaypointAndLegQueries)
{
	entity *owner = create_test_thing();
	auto waypoint = [&](float x, float z) {
		entity *w = create_test_thing();
		const vec3d p = {x, 0, z};
		set_local_entity_vec3d(w, VEC3D_TYPE_POSITION, &p);
		entity *last = get_local_entity_first_child(owner, LIST_TYPE_WAYPOINT);
		while (last && get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
			last = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT);
		insert_local_entity_into_parents_child_list(w, LIST_TYPE_WAYPOINT, owner, last);
		return w;
	};
	const vec3d at = {1000, 0, 1000};
	float d = 0.0f;
	EXPECT_EQ(get_closest_waypoint_leg(owner, &at, 0.0f, &d), nullptr);
	entity *a = waypoint(0, 0);
	EXPECT_EQ(get_closest_waypoint_leg(owner, &at, 0.0f, &d), nullptr);   // one waypoint: no leg
	EXPECT_FLOAT_EQ(d, 1.0e8f);
	entity *b = waypoint(2000, 0);
	entity *c = waypoint(2000, 2000);
	waypoint(0, 2000);
	// legs' middles (1000, 0), (2000, 1000), (1000, 2000): the first of the ties
	EXPECT_EQ(get_closest_waypoint_leg(owner, &at, 0.0f, &d), a);
	EXPECT_FLOAT_EQ(d, 1000.0f);
	const vec3d east = {1900, 0, 1100};
	EXPECT_EQ(get_closest_waypoint_leg(owner, &east, 0.0f, &d), b);
	EXPECT_EQ(get_closest_waypoint(owner, &east, 5.0f, &d), c);
	EXPECT_NEAR(d, std::sqrt(100.0f * 100.0f + 900.0f * 900.0f), 1e-2f);   // the nearest: its exact distance
	EXPECT_EQ(get_closest_waypoint(owner, &east, 5000.0f, &d), a);           // the first in range
	EXPECT_FLOAT_EQ(d, 1900.0f + 1100.0f * 0.25f);                          // at its approximate distance
}

TEST_F(FrontlineTest, TheAirNodeInAQuadrantIsTheNearestAtLeastTheMinimumAway)
{
	make_test_network(&air_network, {{1000, 0, 1000}, {1100, 0, 1100}, {1500, 0, 1500}, {900, 0, 1200}, {1000, 0, 900}, {1300, 0, 1300}});
	add_test_link(&air_network, 0, 1, 10);
	add_test_link(&air_network, 2, 3, 10);
	add_test_link(&air_network, 4, 2, 10);
	const vec3d at = {1000, 0, 1000};
	EXPECT_EQ(get_closest_air_node_in_quadrant(&at, 0.0f, 1, 1), 0);       // a difference of 0 counts as +1
	EXPECT_EQ(get_closest_air_node_in_quadrant(&at, 50.0f, 1, 1), 1);
	EXPECT_EQ(get_closest_air_node_in_quadrant(&at, 200.0f, 1, 1), 2);     // node 5 has no links
	EXPECT_EQ(get_closest_air_node_in_quadrant(&at, 0.0f, -1, 1), 3);
	EXPECT_EQ(get_closest_air_node_in_quadrant(&at, 0.0f, 1, -1), 4);
	EXPECT_EQ(get_closest_air_node_in_quadrant(&at, 0.0f, -1, -1), -1);
}
