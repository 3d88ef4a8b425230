// The path search on small graphs and the planners built on it.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "source/ai/route_search.h"
#include "source/entity/system/en_world.h"
#include "tests/ai/route_test_graphs.h"
#include "tests/support/test_support.h"

namespace {

struct route_search_test : ::testing::Test
{
	void SetUp() override
	{
		set_map_dimensions(64, 64, 2048);
		initialise_route_networks();
		route_cost_limit = 1000000;
	}
	void TearDown() override { deinitialise_route_networks(); }

	// The best path from a to b on the road network, as node ids.
	std::vector<int> search(int a, int b, int side_mask = 3, int cost_limit = 1000000)
	{
		reset_road_route_search();
		int out[MAX_ROUTE_SEARCH_PATH + 1];
		const int length = search_route_network(road_network.positions.data(), road_network.nodes.data(), out, a, b, 1, 0, 0, cost_limit, side_mask);
		EXPECT_EQ(length, route_search.best_length);
		std::vector<int> path(out, out + length);
		if (length)
		{
			EXPECT_EQ(out[length], -1);
		}
		// the planners' search finds the same, marks and all
		const int best_cost = route_search.best_cost;
		int quick[MAX_ROUTE_SEARCH_PATH + 1];
		const int quick_length = find_route_network_path(&road_network, a, b, cost_limit, side_mask, quick);
		EXPECT_EQ(std::vector<int>(quick, quick + quick_length), path);
		EXPECT_EQ(route_search.best_cost, best_cost);
		EXPECT_EQ(route_search.best_length, length);
		return path;
	}
};

std::vector<vec3d> points_of(const vec3d *points)
{
	std::vector<vec3d> out;
	for (; check_route_position_valid(points); points++)
		out.push_back(*points);
	return out;
}

// A square 0-1-3-2 with the diagonal 0-3 dear, and a spur 3-4.
void make_square(route_network *network)
{
	make_test_network(network, {{0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}, {2000, 0, 1000}});
	add_test_link(network, 0, 1, 1000, true);
	add_test_link(network, 0, 2, 1000, true);
	add_test_link(network, 1, 3, 1000, true);
	add_test_link(network, 2, 3, 1000, true);
	add_test_link(network, 0, 3, 5000, true);
	add_test_link(network, 3, 4, 1000, true);
}

}  // namespace

TEST_F(route_search_test, TheCheapestPathIsFoundAndItsLastLinkIsNotCounted)
{
	make_square(&road_network);
	EXPECT_EQ(search(0, 4), (std::vector<int>{0, 1, 3, 4}));
	EXPECT_EQ(route_search.best_cost, 2000);
	// a direct neighbour: start, goal, cost 0, nothing else tried
	EXPECT_EQ(search(0, 1), (std::vector<int>{0, 1}));
	EXPECT_EQ(route_search.best_cost, 0);
	EXPECT_EQ(get_route_node_search_mark(&road_network.nodes[2]), ROUTE_SEARCH_MARK_NOT_REACHED);
}

TEST_F(route_search_test, UnreachablePrunedNeutralAndClosedWaysAreNotTaken)
{
	make_square(&road_network);
	road_network.nodes.push_back(road_network.nodes[0]);
	road_network.nodes.back().links.clear();
	road_network.nodes.back().word1 &= ~0x7fu;
	road_network.positions.push_back({5000, 0, 5000});
	EXPECT_TRUE(search(0, 5).empty());   // an island
	EXPECT_EQ(route_search.best_length, 0);

	// the cost limit: a node reached at or past it is not expanded, so the cheap way
	// round is pruned and the dear diagonal (whose goal needs no expansion) stays
	EXPECT_EQ(search(0, 4, 3, 1000), (std::vector<int>{0, 3, 4}));
	EXPECT_EQ(route_search.best_cost, 5000);
	EXPECT_EQ(search(0, 4, 3, 1001), (std::vector<int>{0, 1, 3, 4}));

	// a neutral node is never entered, a node of the other side only with its bit
	set_route_node_side(&road_network.nodes[1], 0);
	EXPECT_EQ(search(0, 4), (std::vector<int>{0, 2, 3, 4}));
	set_route_node_side(&road_network.nodes[2], 2);
	EXPECT_EQ(search(0, 4, 1), (std::vector<int>{0, 3, 4}));
	EXPECT_EQ(route_search.best_cost, 5000);

	// a closed link is never used, to the goal neither
	EXPECT_EQ(set_road_link_status(3, 0, 0), 1);
	EXPECT_TRUE(search(0, 4, 1).empty());
	EXPECT_EQ(get_road_link_status(0, 3), 0);
	EXPECT_EQ(set_road_link_status(4, 3, 0), 1);
	set_route_node_side(&road_network.nodes[1], 3);
	EXPECT_TRUE(search(0, 4).empty());
	EXPECT_EQ(set_road_link_status(3, 4, 5), 1);   // status & 3
	EXPECT_EQ(get_road_link_status(4, 3), 1);
	EXPECT_EQ(search(0, 4), (std::vector<int>{0, 1, 3, 4}));
}

TEST_F(route_search_test, OfNeighboursEquallyNearTheGoalTheEarlierLinkGoesFirst)
{
	// 0 links to 1 and 2, both 1000 from the goal 3; either way costs the same, so the
	// first one tried is kept
	make_test_network(&road_network, {{0, 0, 0}, {-1000, 0, 1000}, {1000, 0, 1000}, {0, 0, 2000}});
	add_test_link(&road_network, 0, 2, 100);
	add_test_link(&road_network, 0, 1, 100);
	add_test_link(&road_network, 1, 3, 100);
	add_test_link(&road_network, 2, 3, 100);
	EXPECT_EQ(search(0, 3), (std::vector<int>{0, 2, 3}));
}

TEST_F(route_search_test, ALongChainIsBoundedByThePathBuffer)
{
	// a chain longer than a path can be: found up to the buffer's length, beyond it not,
	// and nothing is written past the buffers
	make_test_network(&road_network, {});
	for (int i = 0; i < 160; i++)
	{
		route_node node = {0, 0, {}};
		set_route_node_fields(&node, i, 0);
		set_route_node_side(&node, 3);
		road_network.nodes.push_back(node);
		road_network.positions.push_back({(float)i * 100.0f, 0, 0});
	}
	for (int i = 0; i + 1 < 160; i++)
		add_test_link(&road_network, i, i + 1, 100);
	EXPECT_EQ(search(0, MAX_ROUTE_SEARCH_PATH - 1).size(), (std::size_t)MAX_ROUTE_SEARCH_PATH);
	EXPECT_TRUE(search(0, MAX_ROUTE_SEARCH_PATH).empty());
	EXPECT_TRUE(search(0, 159).empty());
}

TEST_F(route_search_test, ANodeWithMoreThanSixteenLinksOrdersThemAll)
{
	// the hub's neighbours lie further from the goal the earlier their link; only the
	// last reaches the goal
	make_test_network(&road_network, {{0, 0, 0}});
	for (int i = 1; i <= 40; i++)
	{
		route_node node = {0, 0, {}};
		set_route_node_fields(&node, i, 0);
		set_route_node_side(&node, 3);
		road_network.nodes.push_back(node);
		road_network.positions.push_back({(float)(50 - i) * 100.0f, 0, 500});
		add_test_link(&road_network, 0, i, 10);
	}
	route_node goal = {0, 0, {}};
	set_route_node_fields(&goal, 41, 0);
	set_route_node_side(&goal, 3);
	road_network.nodes.push_back(goal);
	road_network.positions.push_back({0, 0, 600});
	add_test_link(&road_network, 40, 41, 10);
	EXPECT_EQ(search(0, 41), (std::vector<int>{0, 40, 41}));
}

TEST_F(route_search_test, TheAirPlannerFliesThroughTheNodesOrStraightOn)
{
	make_square(&air_network);
	int count = 0;
	vec3d *points = nullptr;

	// one position: itself, unless it lies on its node
	const vec3d one[] = {{5, 0, 5}, invalid_route_position};
	EXPECT_EQ(plan_air_route(one, &count, &points, 3), 1);
	EXPECT_EQ(count, 3);
	ASSERT_EQ(points_of(points).size(), 1u);
	EXPECT_EQ(points[0].x, 5.0f);
	const vec3d on_node[] = {{1000, 0, 0}, invalid_route_position};
	plan_air_route(on_node, &count, &points, 3);
	EXPECT_TRUE(points_of(points).empty());

	// two positions nearest one node: no search, the two positions
	const vec3d near[] = {{5, 0, 5}, {30, 0, 40}, invalid_route_position};
	plan_air_route(near, &count, &points, 3);
	EXPECT_EQ(points_of(points).size(), 2u);
	EXPECT_EQ(count, 3);

	// across the network: the start, the nodes, the end
	const vec3d across[] = {{5, 0, 5}, {2010, 0, 1020}, invalid_route_position};
	EXPECT_EQ(plan_air_route(across, &count, &points, 3), 1);
	const std::vector<vec3d> route = points_of(points);
	ASSERT_EQ(route.size(), 6u);
	EXPECT_EQ(route[1].x, 0.0f);
	EXPECT_EQ(route[2].x, 1000.0f);
	EXPECT_EQ(route[4].x, 2000.0f);
	EXPECT_EQ(route[5].z, 1020.0f);
	EXPECT_EQ(count, 3 + 4);

	// an unreachable leg goes straight to its position and ends the route there
	air_network.nodes.resize(7);
	air_network.positions.resize(7);
	for (int i : {5, 6})
	{
		air_network.nodes[(std::size_t)i] = {0, 0, {}};
		set_route_node_fields(&air_network.nodes[(std::size_t)i], i, 0);
		set_route_node_side(&air_network.nodes[(std::size_t)i], 3);
		air_network.positions[(std::size_t)i] = {5000.0f + (float)(i - 5) * 100.0f, 0, 5000};
	}
	add_test_link(&air_network, 5, 6, 100);
	const vec3d three[] = {{5, 0, 5}, {5100, 0, 5000}, {0, 0, 990}, invalid_route_position};
	EXPECT_EQ(plan_air_route(three, &count, &points, 3), 1);
	const std::vector<vec3d> straight = points_of(points);
	ASSERT_EQ(straight.size(), 2u);
	EXPECT_EQ(straight[1].x, 5100.0f);
	EXPECT_EQ(count, 3);
}

TEST_F(route_search_test, TheRoadPlannerPassesEachLegsStartNodeAndFailsAMissingLeg)
{
	make_square(&road_network);
	int count = 0;
	vec3d *points = nullptr;
	const vec3d legs[] = {{5, 0, 5}, {1000, 0, 990}, invalid_route_position};
	EXPECT_EQ(plan_road_route(legs, &count, &points, 3), 1);
	const std::vector<vec3d> route = points_of(points);
	// the start, node 0, then the path 0 3 (0 again: the goal next to the start is
	// taken at once, over the dear diagonal), the end
	ASSERT_EQ(route.size(), 5u);
	EXPECT_EQ(route[0].x, 5.0f);
	EXPECT_EQ(route[1].x, 0.0f);
	EXPECT_EQ(route[2].x, 0.0f);
	EXPECT_EQ(route[3].x, 1000.0f);
	EXPECT_EQ(route[3].z, 1000.0f);
	EXPECT_EQ(route[4].z, 990.0f);
	EXPECT_EQ(count, 3 + 2);

	set_road_link_status(3, 4, 0);
	const vec3d cut[] = {{5, 0, 5}, {2000, 0, 1000}, invalid_route_position};
	EXPECT_EQ(plan_road_route(cut, &count, &points, 3), 0);
	EXPECT_EQ(count, 3);
	EXPECT_EQ(points_of(points).size(), 2u);   // the start and node 0
	EXPECT_FATAL(plan_sea_route(cut, &count, &points, 3), "AI_ROUTE: data not loaded");
}

TEST_F(route_search_test, LegsThatWouldOverflowThePointBufferEndTheRoute)
{
	// a chain of 60 nodes walked there and back again: each leg fits, both do not
	make_test_network(&road_network, {});
	for (int i = 0; i < 60; i++)
	{
		route_node node = {0, 0, {}};
		set_route_node_fields(&node, i, 0);
		set_route_node_side(&node, 3);
		road_network.nodes.push_back(node);
		road_network.positions.push_back({(float)i * 100.0f, 0, 0});
	}
	for (int i = 0; i + 1 < 60; i++)
		add_test_link(&road_network, i, i + 1, 100);
	road_network.loaded = 1;
	air_network = road_network;
	int count = 0;
	vec3d *points = nullptr;
	const vec3d there[] = {{0, 0, 0}, {5900, 0, 0}, invalid_route_position};
	EXPECT_EQ(plan_road_route(there, &count, &points, 3), 1);
	EXPECT_EQ(points_of(points).size(), 61u);
	const vec3d back_again[] = {{0, 0, 0}, {5900, 0, 0}, {0, 0, 0}, invalid_route_position};
	EXPECT_EQ(plan_road_route(back_again, &count, &points, 3), 0);
	EXPECT_LE(points_of(points).size(), (std::size_t)MAX_ROUTE_POINTS - 1);
	EXPECT_EQ(plan_air_route(back_again, &count, &points, 3), 1);
	const std::vector<vec3d> air = points_of(points);
	ASSERT_LE(air.size(), (std::size_t)MAX_ROUTE_POINTS - 1);
	EXPECT_EQ(air.back().x, 0.0f);   // straight back to the last position
}

TEST_F(route_search_test, RoadLinksAreFoundEitherWayRoundAndAgain)
{
	make_test_network(&road_network, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
	add_test_link(&road_network, 3, 7, 10, true);
	add_test_link(&road_network, 1, 2, 10, true);
	int count = -1;
	route_link_points *found = find_road_link(7, 3, &count, nullptr);
	ASSERT_NE(found, nullptr);
	EXPECT_EQ(found->from, 3);
	EXPECT_EQ(count, 2);
	// a single match is found again after itself
	EXPECT_EQ(find_road_link(3, 7, &count, found), found);
	EXPECT_EQ(find_road_link(3, 3, &count, nullptr), nullptr);
	EXPECT_EQ(find_road_link(4, 5, &count, nullptr), nullptr);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(get_road_link_status(1, 2), 1);
	EXPECT_EQ(get_road_link_status(1, 3), -1);
	EXPECT_EQ(set_road_link_status(1, 3, 0), 0);
	add_one_way_link(&road_network, 5, 6, 10);
	EXPECT_EQ(get_road_link_status(5, 6), -1);
	EXPECT_FATAL(set_road_link_status(5, 6, 0), "AI_ROUTE: found 1 way link between 5 and 6");
	free_road_network();
	EXPECT_FATAL(find_road_link(1, 2, &count, nullptr), "AI_ROUTE: data not loaded");
	EXPECT_FATAL(find_river_link(1, 2, &count, nullptr), "AI_ROUTE: data not loaded");
}

TEST_F(route_search_test, TheNearestNodeIsTheFirstInRangeOrElseTheNearest)
{
	make_square(&road_network);
	const vec3d p = {990, 0, 990};
	EXPECT_EQ(get_closest_road_node(&p, 5.0f), 3);
	EXPECT_EQ(get_closest_road_node(&p, 5000.0f), 0);   // the first within range at once
	set_route_node_side(&road_network.nodes[3], 2);
	EXPECT_EQ(get_closest_road_node_of_sides(1, &p, 5.0f), 1);
	EXPECT_EQ(get_closest_route_node(2, &p, 5.0f), 3);
	EXPECT_EQ(get_closest_route_node(4, &p, 5.0f), -1);
	EXPECT_EQ(get_closest_road_node_of_sides(0, &p, 5.0f), -1);
}

TEST_F(route_search_test, NoQualifyingNodeIsMinusOneNotNodeZero)
{
	const vec3d p = {0, 0, 0};
	EXPECT_EQ(get_closest_road_node(&p, 5000.0f), -1);   // an empty network
	make_square(&road_network);
	EXPECT_EQ(get_closest_road_node(&p, 5.0f), 0);       // node 0 is a real answer
	for (route_node &node : road_network.nodes)
		set_route_node_side(&node, 2);
	EXPECT_EQ(get_closest_road_node_of_sides(1, &p, 5000.0f), -1);
}

// Random small networks on a coarse grid (so that distances to the goal tie), with costs
// that tie, one-way and closed links and nodes of either side or none: the planners'
// search, bounded from its first expansion, finds the depth-first search's path for every
// pair, side mask and limit, both where its bounds hold and where it has to give them up.
TEST_F(route_search_test, TheBoundedSearchFindsTheDepthFirstSearchsPathsOnRandomNetworks)
{
	struct bounds_from_the_start
	{
		int before = route_search_bounds_after;
		bounds_from_the_start() { route_search_bounds_after = 0; }
		~bounds_from_the_start() { route_search_bounds_after = before; }
	} bounds;
	unsigned random = 2024;
	const auto next = [&](unsigned n) {
		random = random * 1103515245u + 12345u;
		return (int)((random >> 8) % n);
	};
	const unsigned long long give_ups = route_search_give_ups;
	for (int network = 0; network < 60; network++)
	{
		const int count = 8 + next(17);
		make_test_network(&road_network, {});
		for (int i = 0; i < count; i++)
		{
			route_node node = {0, 0, {}};
			set_route_node_fields(&node, i, 0);
			set_route_node_side(&node, next(8) == 0 ? 0 : 1 + next(3));
			road_network.nodes.push_back(node);
			road_network.positions.push_back({(float)next(6) * 1000.0f, 0, (float)next(6) * 1000.0f});
		}
		for (int k = count * (1 + next(3)); k > 0; k--)
		{
			const int a = next((unsigned)count), b = next((unsigned)count);
			if (a == b)
				continue;
			const int cost = 100 * (1 + next(8));
			if (next(5) == 0)
				add_one_way_link(&road_network, a, b, cost);
			else
				add_test_link(&road_network, a, b, cost);
			if (next(10) == 0)
				set_route_link_status(&road_network.nodes[(std::size_t)a].links.back(), 0);
		}
		for (int a = 0; a < count; a++)
			for (int b = 0; b < count; b++)
				for (int mask : {1, 2, 3})
					for (int limit : {300, 1200, 1000000})
					{
						if (a == b)
							continue;
						SCOPED_TRACE(testing::Message() << "network " << network << ", " << a << " to " << b << ", sides " << mask << ", limit " << limit);
						search(a, b, mask, limit);
						if (HasFailure())
							return;
					}
	}
	// the networks hold searches that give their bounds up, so that both ways are compared
	EXPECT_GT(route_search_give_ups, give_ups);
}
