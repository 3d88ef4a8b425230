// Destruction: families, the children of a list, the counts, and leaving a session.

#include <algorithm>
#include <vector>

#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/global/planner_access.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

using EntityDestruction = EntityTest;

TEST_F(EntityDestruction, AFamilyGoesWithItsMembersAndTheCountsFallByOneEach)
{
	entity *owner = create_test_owner();
	for (int i = 0; i < 4; i++)
		create_test_thing(-1, owner, 1);
	entity *other = create_test_thing();
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 5);
	destroy_local_entity_children(other, LIST_TYPE_TARGET);   // an empty list: nothing
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 5);

	connect();
	install_client_server_destroy_functions(TEST_OWNER);
	destroy_client_server_entity_family(owner);
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 1);
	EXPECT_EQ(entity_creation_counts[TEST_OWNER].current, 0);
	EXPECT_EQ(get_local_entity_first_child(get_update_entity(), LIST_TYPE_UPDATE), nullptr);
	// the server names the family once, before it goes
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_DESTROY_FAMILY);

	destroy_all_local_entities();
	EXPECT_EQ(get_local_entity_list(), nullptr);
	EXPECT_EQ(total_entities_current, 0);
}

std::vector<entity *> forgotten_by_planner;

// A waypoint goes with its task's family, or is killed, the way every entity goes: the
// planner lets go of it (a selected waypoint never outlives its record) and the counts fall.
TEST_F(EntityDestruction, AWaypointGoingWithItsTaskOrKilledIsForgottenAndCountedOut)
{
	const struct
	{
		int type;
		void (*functions)(void);
		void (*responses)(void);
	} real_types[] = {{ENTITY_TYPE_TASK, overload_task_functions, overload_task_message_responses},
		{ENTITY_TYPE_WAYPOINT, overload_waypoint_functions, overload_waypoint_message_responses}};
	for (const auto &real : real_types)
	{
		install_default_entity_functions(real.type);
		install_default_entity_message_responses(real.type);
		real.functions();
		real.responses();
	}
	planner_functions planner = {};
	planner.forget_planner_entity = [](entity *en) { forgotten_by_planner.push_back(en); };
	set_planner_functions(&planner);
	for (int kill : {0, 1})
	{
		forgotten_by_planner.clear();
		entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, TASK_LANDING, ENTITY_ATTR_END);
		entity *waypoint = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_END);
		const int waypoints = entity_creation_counts[ENTITY_TYPE_WAYPOINT].current;
		if (kill)
			kill_local_entity(waypoint);
		else
			destroy_local_entity_family(task);
		EXPECT_NE(std::find(forgotten_by_planner.begin(), forgotten_by_planner.end(), waypoint), forgotten_by_planner.end()) << kill;
		EXPECT_EQ(entity_creation_counts[ENTITY_TYPE_WAYPOINT].current, waypoints - 1) << kill;
		if (kill)
			destroy_local_entity_family(task);
	}
	set_planner_functions(nullptr);
}

TEST_F(EntityDestruction, LeavingASessionDestroysTheSectorGridItsTypeInstalled)
{
	static entity *grid_owner;
	grid_owner = create_test_owner();
	destroy_local_only_entities();   // no grid: nothing
	EXPECT_EQ(get_local_entity_type(grid_owner), TEST_OWNER);
	set_destroy_sector_grid_function([] { destroy_local_entity(grid_owner); });
	destroy_local_only_entities();
	EXPECT_EQ(get_local_entity_type(grid_owner), ENTITY_TYPE_UNKNOWN);
	// a refill of the tables forgets it until the sector type installs it again
	reinitialise();
	grid_owner = create_test_owner();
	destroy_local_only_entities();
	EXPECT_EQ(get_local_entity_type(grid_owner), TEST_OWNER);
}

}  // namespace
