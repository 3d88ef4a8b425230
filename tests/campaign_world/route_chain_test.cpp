// The route chain: a keysite object's route graph ordered into levels whose slots are
// the graph's parallel lines.

#include <gtest/gtest.h>

#include "source/ai/route_chain.h"
#include "tests/support/test_support.h"

namespace {

constexpr route_graph_group black = {0, 0, 0, 0};
constexpr route_graph_group green = {0, 0, 255, 0};
constexpr route_graph_group grey = {0, 128, 128, 128};

route_graph_group group(route_graph_group colour, int count)
{
	colour.segment_count = count;
	return colour;
}

struct RouteChainTest : ::testing::Test
{
	void SetUp() override { set_fatal_errors_throw(true); }
	void TearDown() override { free_route_chain(); }
};

TEST_F(RouteChainTest, OneLineMakesOneSlotALevel)
{
	// 0 - 1 - 2 - 3, the first segment black (the start), the rest green
	route_graph g;
	g.points = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};
	g.segments = {0, 1, 1, 2, 2, 3};
	g.groups = {group(black, 1), group(green, 2)};
	build_route_chain(&g, 0, nullptr);
	const std::vector<route_chain_node> &chain = get_route_chain();
	ASSERT_EQ(chain.size(), 4u);
	for (std::size_t i = 0; i < chain.size(); i++)
	{
		EXPECT_EQ(chain[i].slot_count, 1);
		EXPECT_FLOAT_EQ(chain[i].position.z, 10.0f * (float)i);
	}
}

TEST_F(RouteChainTest, ABranchDoublesTheSlotsAndTheMainLineKeepsTheFirst)
{
	// a start 0, then 1; at 1 the line splits: the green 2 - 4 and the grey 3 - 5
	route_graph g;
	g.points = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {5, 0, 20}, {0, 0, 30}, {5, 0, 30}};
	g.segments = {0, 1, 1, 3, 3, 5, 1, 2, 2, 4};
	g.groups = {group(black, 1), group(grey, 2), group(green, 2)};
	build_route_chain(&g, 0, nullptr);
	const std::vector<route_chain_node> &chain = get_route_chain();
	ASSERT_EQ(chain.size(), 4u);
	EXPECT_EQ(chain[1].slot_count, 1);
	ASSERT_EQ(chain[3].slot_count, 2);
	// the green line grows first, so it is the parent's first child: column 0
	EXPECT_FLOAT_EQ(chain[3].position.x, 0.0f);
	EXPECT_FLOAT_EQ(chain[3].slots[0].x, 0.0f);
	EXPECT_FLOAT_EQ(chain[3].slots[1].x, 5.0f);

	// the landing's places given the other way round: the last level's slots exchange
	const vec3d places[2] = {{5, 0, 30}, {0, 0, 30}};
	build_route_chain(&g, 2, places);
	ASSERT_EQ(get_route_chain().size(), 4u);
	EXPECT_FLOAT_EQ(get_route_chain()[3].position.x, 5.0f);
	EXPECT_FLOAT_EQ(get_route_chain()[3].slots[1].x, -5.0f);
}

TEST_F(RouteChainTest, GraphsThatCannotBeOrderedAreFatal)
{
	route_graph no_start;
	no_start.points = {{0, 0, 0}, {0, 0, 10}};
	no_start.segments = {0, 1};
	no_start.groups = {group(green, 1)};
	EXPECT_FATAL(build_route_chain(&no_start, 0, nullptr), "no start point");

	route_graph loose = no_start;
	loose.points.push_back({0, 0, 50});
	loose.groups = {group(black, 1)};
	EXPECT_FATAL(build_route_chain(&loose, 0, nullptr), "no segment reaches");

	route_graph bad = no_start;
	bad.segments = {0, 7};
	EXPECT_FATAL(build_route_chain(&bad, 0, nullptr), "a point it does not have");

	route_graph none;
	build_route_chain(&none, 0, nullptr);
	EXPECT_TRUE(get_route_chain().empty());
}

}  // namespace
