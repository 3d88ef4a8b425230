// The high-level AI: when its timed functions first run, that only the server has them,
// and the frontline advance over a toy road graph.

#include <gtest/gtest.h>

#include <vector>

#include "engine/system/timing.h"
#include "source/ai/high_level.h"
#include "source/ai/task_assignment.h"
#include "source/ai/route_network.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/high_level_access.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/sector/sector.h"
#include "source/update/update.h"
#include "tests/ai/route_test_graphs.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

int timed_calls;
void count_timed_call(void)
{
	timed_calls++;
}

std::vector<std::pair<int, int>> advances;   // group index, road node

int log_advance(int, entity *receiver, entity *, entity_argument_reader *args)
{
	advances.push_back({get_local_entity_index(receiver), read_entity_argument_int(args)});
	return 1;
}

struct HighLevelTest : EntityTest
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
		fn_notify_local_entity[ENTITY_TYPE_GROUP][GROUND_FORCE_ADVANCE] = log_advance;
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
		initialise_update_functions();
		install_high_level_ai();
		advances.clear();
		timed_calls = 0;
	}

	void TearDown() override
	{
		unregister_all_update_functions();
		uninstall_high_level_ai();
		road_network = {};
		EntityTest::TearDown();
	}

	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	entity *make_ground_group(entity *force, int sub_type, int node)
	{
		return create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, LIST_TYPE_GROUND_REGISTRY, ENTITY_ATTR_INT_VALUE, INT_TYPE_ROUTE_NODE, node,
			ENTITY_ATTR_END);
	}

	// The seconds of game time, in passes of 1 s, until the function ran; -1 past a limit.
	int seconds_until_called(float limit)
	{
		set_delta_time(1.0f);
		for (int seconds = 1; seconds <= (int)limit + 1; seconds++)
		{
			process_update_functions();
			if (timed_calls)
				return seconds;
		}
		return -1;
	}

	void set_time_of_day(float seconds)
	{
		set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, seconds);
	}

	// Sector (x, 0) for x = 0, 1, 2 ... with the ground warmth for blue given.
	void set_blue_warmth(std::initializer_list<int> warmth)
	{
		int x = 0;
		for (int w : warmth)
			set_sector_warmth(get_local_raw_sector_entity(x++, 0), SIDE_BLUE_FORCE, w, 0);
	}
};

}  // namespace

TEST_F(HighLevelTest, ATimedFunctionFirstRunsWhenTheTimeOfDayMeetsItsPhase)
{
	struct row
	{
		float time_of_day, period, phase;
		int first_run;   // seconds after registration
	} rows[] = {
		{100.0f, 60.0f, 8.0f, 28},      // fmod(-92, 60) = -32, plus 60: at 128 s
		{68.0f, 60.0f, 8.0f, 1},        // the phase is now: the next pass runs it
		{5.0f, 20.0f, 0.0f, 15},
		{0.0f, 1200.0f, 4.0f, 4},
		{86000.0f, 360.0f, 10.0f, 50},  // 86000 = 238 x 360 + 320
	};
	for (const row &r : rows)
	{
		unregister_all_update_functions();
		timed_calls = 0;
		set_time_of_day(r.time_of_day);
		register_ai_timed_function(count_timed_call, r.period, r.phase);
		EXPECT_EQ(seconds_until_called(r.period), r.first_run) << "at " << r.time_of_day << " with period " << r.period;
		// then once a period
		timed_calls = 0;
		EXPECT_EQ(seconds_until_called(r.period), (int)r.period);
	}
}

TEST_F(HighLevelTest, OnlyTheServerRegistersTheTimedFunctionsAndTheFlightEndTakesThemOut)
{
	set_comms_model(COMMS_MODEL_CLIENT);
	register_ai_update_functions();
	EXPECT_EQ(unregister_update_function(generate_recon_tasks), 0);

	set_comms_model(COMMS_MODEL_SERVER);
	register_ai_update_functions();
	set_comms_model(COMMS_MODEL_CLIENT);
	unregister_ai_update_functions();   // a client takes nothing out either
	set_comms_model(COMMS_MODEL_SERVER);
	for (void (*f)(void) : {plan_task_assignment_routes_ahead, generate_recon_tasks, generate_scout_tasks, update_frontline_advance,
			 generate_sead_tasks, generate_troop_insertion_tasks, generate_combat_air_patrol_tasks, generate_transfer_tasks,
			 generate_deep_strike_tasks, generate_coastal_patrol_tasks})
	{
		EXPECT_EQ(unregister_update_function(f), 1);
		register_update_function(f, 1.0f, 1.0f);
	}
	unregister_ai_update_functions();
	EXPECT_EQ(unregister_update_function(generate_transfer_tasks), 0);
	EXPECT_EQ(unregister_update_function(plan_task_assignment_routes_ahead), 0);
}

TEST_F(HighLevelTest, TheTimedFunctionsOfTheServerEndTheProgramOnAClient)
{
	set_comms_model(COMMS_MODEL_CLIENT);
	for (void (*f)(void) : {generate_recon_tasks, generate_scout_tasks, generate_sead_tasks, generate_troop_insertion_tasks,
			 generate_combat_air_patrol_tasks, generate_transfer_tasks, generate_deep_strike_tasks})
		EXPECT_FATAL(f(), "ASSERT get_comms_model () == COMMS_MODEL_SERVER (ai\\highlevl\\highlevl:");
	// these two ask nothing of the comms model
	update_frontline_advance();
	generate_coastal_patrol_tasks();
}

TEST_F(HighLevelTest, AFrontlineGroupAdvancesToTheWarmestNeighbourNotHeldByItsSide)
{
	// a star: node 0 in sector (0, 0), its neighbours 1, 2, 3 in sectors (1, 0), (2, 0), (3, 0)
	auto at = [](int x) { return vec3d{(float)x * 1024.0f + 512.0f, 0.0f, 512.0f}; };
	struct row
	{
		std::initializer_list<int> warmth;   // sectors 0 .. 3
		int occupiers[3];                    // of nodes 1 .. 3
		int expected;                        // -1: not moved
	} rows[] = {
		{{5, 6, 7, 2}, {0, 0, 0}, 2},
		{{5, 1, 2, 3}, {0, 0, 0}, -1},                                          // all colder
		{{5, 6, 7, 9}, {SIDE_BLUE_FORCE, SIDE_BLUE_FORCE, SIDE_BLUE_FORCE}, -1},  // all its own
		{{5, 9, 7, 2}, {SIDE_BLUE_FORCE, 0, 0}, 2},                             // its own is passed over
		{{5, 8, 5, 2}, {0, SIDE_RED_FORCE, 0}, 2},                              // the enemy's counts double
		{{5, 6, 6, 6}, {0, 0, 0}, 3},                                           // a later link wins a tie
		{{5, 5, 1, 1}, {0, 0, 0}, 1},                                           // as warm as its own node
	};
	for (const row &r : rows)
	{
		make_test_network(&road_network, {at(0), at(1), at(2), at(3)});
		for (int n = 1; n <= 3; n++)
		{
			add_test_link(&road_network, 0, n, 10);
			set_route_node_occupying_side(&road_network.nodes[(std::size_t)n], r.occupiers[n - 1]);
		}
		set_blue_warmth(r.warmth);
		entity *group = make_ground_group(blue, GROUP_PRIMARY_FRONTLINE, 0);
		advances.clear();
		forget_frontline_group_cursor(get_frontline_group_cursor());
		update_frontline_advance();
		if (r.expected < 0)
			EXPECT_TRUE(advances.empty());
		else
		{
			ASSERT_EQ(advances.size(), 1u);
			EXPECT_EQ(advances[0].first, get_local_entity_index(group));
			EXPECT_EQ(advances[0].second, r.expected);
		}
		destroy_local_entity_family(group);
	}
}

TEST_F(HighLevelTest, TheFrontlineAdvanceMovesOneGroupACallAndStartsAgainAfterTheLast)
{
	update_frontline_advance();   // an empty registry: nothing
	EXPECT_EQ(get_frontline_group_cursor(), nullptr);

	make_test_network(&road_network, {{512.0f, 0.0f, 512.0f}, {1536.0f, 0.0f, 512.0f}});
	add_test_link(&road_network, 0, 1, 10);
	set_blue_warmth({1, 5});
	// the registry takes new groups at its head: tanks, then the busy front, then the front
	entity *front = make_ground_group(blue, GROUP_PRIMARY_FRONTLINE, 0);
	entity *busy = make_ground_group(blue, GROUP_SECONDARY_FRONTLINE, 0);
	set_local_entity_int_value(busy, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	entity *tanks = make_ground_group(blue, GROUP_MAIN_BATTLE_TANK, 0);

	std::vector<int> moved;
	for (int call = 0; call < 6; call++)
	{
		advances.clear();
		update_frontline_advance();
		moved.push_back(advances.empty() ? -1 : advances[0].first);
	}
	// the tanks are no frontline group and the busy group waits
	const int f = get_local_entity_index(front);
	EXPECT_EQ(moved, (std::vector<int>{-1, -1, f, -1, -1, f}));
	(void)tanks;

	// a group that goes lets go of the cursor
	EXPECT_EQ(get_frontline_group_cursor(), nullptr);
	update_frontline_advance();
	EXPECT_EQ(get_frontline_group_cursor(), busy);
	destroy_local_entity_family(busy);
	EXPECT_EQ(get_frontline_group_cursor(), nullptr);
}

TEST_F(HighLevelTest, ASeaNetworkOfOneNodeMakesNoPatrolAndNeverLoops)
{
	make_test_network(&sea_network, {{512.0f, 0.0f, 512.0f}});
	create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, blue, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		GROUP_FRIGATE, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, LIST_TYPE_SEA_REGISTRY, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 512.0, 0.0,
		512.0, ENTITY_ATTR_END);
	// every draw of the generator in turn: one in five would try a patrol
	for (int call = 0; call < 20; call++)
		generate_coastal_patrol_tasks();
	sea_network = {};
}
