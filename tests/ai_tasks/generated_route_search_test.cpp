// The planners' search against the depth-first search it replaces, on the generator's
// road, sea and air networks of the demo map: over a sample of node pairs, with each
// side mask and the cost limits the route builders use, both find the same path at the
// same cost (the planners' search bounded from its first expansion); a kept result is
// given again, and none survives a closed link or a changed side.

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/entity/system/en_world.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

struct found_path
{
	int length, cost;
	std::vector<int> nodes;
	bool operator==(const found_path &o) const { return length == o.length && cost == o.cost && nodes == o.nodes; }
};

std::ostream &operator<<(std::ostream &out, const found_path &p)
{
	out << "length " << p.length << " cost " << p.cost << ":";
	for (int n : p.nodes)
		out << " " << n;
	return out;
}

found_path depth_first(route_network *network, int a, int b, int limit, int mask)
{
	for (route_node &node : network->nodes)
		set_route_node_search_mark(&node, ROUTE_SEARCH_MARK_NOT_REACHED);
	route_search.best_cost = INT_MAX;
	route_search.best_length = 0;
	int out[MAX_ROUTE_SEARCH_PATH + 1];
	const int length = search_route_network(network->positions.data(), network->nodes.data(), out, a, b, 1, 0, 0, limit, mask);
	return {length, route_search.best_cost, std::vector<int>(out, out + length)};
}

found_path planners_search(route_network *network, int a, int b, int limit, int mask)
{
	int out[MAX_ROUTE_SEARCH_PATH + 1];
	const int length = find_route_network_path(network, a, b, limit, mask, out);
	EXPECT_EQ(length, route_search.best_length);
	if (length)
	{
		EXPECT_EQ(out[length], -1);
	}
	return {length, route_search.best_cost, std::vector<int>(out, out + length)};
}

struct GeneratedRouteSearch : ::testing::Test
{
	current_folder_guard keep_folder;

	static void SetUpTestSuite()
	{
		static temporary_folder root;
		std::string error;
		if (!copy_demo_installation(root.path, {"terrain"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	void SetUp() override
	{
		ASSERT_FALSE(installation.empty());
		ASSERT_TRUE(enter_installation_copy(installation));
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
		initialise_route_networks();
		load_route_networks_in_folder("..\\common\\maps\\map1");
	}

	void TearDown() override
	{
		deinitialise_route_networks();
		unload_3d_terrain();
		platform_set_installation_root(nullptr);
	}

	static std::string installation;
};

std::string GeneratedRouteSearch::installation;

// Sides as a campaign gives them, in large fields: the west held by one side, the east by
// the other, and a neutral strip across part of the middle.
void give_sides(route_network *network)
{
	for (std::size_t i = 0; i < network->nodes.size(); i++)
	{
		const vec3d &p = network->positions[i];
		int side = p.x < middle_map_x ? 1 : 2;
		if (p.x > middle_map_x * 0.8f && p.x < middle_map_x * 1.1f && p.z < middle_map_z)
			side = 0;
		set_route_node_side(&network->nodes[i], side);
	}
}

}  // namespace

TEST_F(GeneratedRouteSearch, ThePlannersSearchFindsTheDepthFirstSearchsPaths)
{
	// every search bounded from its first expansion, not only the long ones
	struct bounds_from_the_start
	{
		int before = route_search_bounds_after;
		bounds_from_the_start() { route_search_bounds_after = 0; }
		~bounds_from_the_start() { route_search_bounds_after = before; }
	} bounds;
	const struct
	{
		const char *name;
		route_network *network;
	} networks[] = {{"air", &air_network}, {"road", &road_network}, {"sea", &sea_network}};
	for (const auto &n : networks)
	{
		SCOPED_TRACE(n.name);
		route_network *network = n.network;
		ASSERT_EQ(network->loaded, 1);
		give_sides(network);
		std::vector<int> linked;
		for (std::size_t i = 0; i < network->nodes.size(); i++)
			if (!network->nodes[i].links.empty())
				linked.push_back((int)i);
		ASSERT_GT(linked.size(), 10u);

		unsigned random = 12345;
		const auto pick = [&] {
			random = random * 1103515245u + 12345u;
			return linked[(random >> 8) % linked.size()];
		};
		int found = 0, compared = 0;
		for (int sample = 0; sample < 16; sample++)
		{
			const int a = pick(), b = pick();
			const float straight = get_approx_2d_range(&network->positions[(std::size_t)a], &network->positions[(std::size_t)b]);
			for (int mask : {1, 2, 3})
				for (int limit : {(int)(straight * 1.5f), (int)(straight * 3.0f), 50 * world_sector_side})
				{
					SCOPED_TRACE(testing::Message() << a << " to " << b << ", sides " << mask << ", limit " << limit);
					const found_path expected = depth_first(network, a, b, limit, mask);
					EXPECT_EQ(planners_search(network, a, b, limit, mask), expected);
					EXPECT_EQ(planners_search(network, a, b, limit, mask), expected);   // as kept
					compared++;
					found += expected.length > 0;
					if (expected.length < 3)
						continue;

					// the path's second link closed, then its second node neutral
					route_link *second = nullptr;
					for (route_link &link : network->nodes[(std::size_t)expected.nodes[1]].links)
						if (get_route_link_node(&link) == expected.nodes[2])
							second = &link;
					ASSERT_TRUE(second);
					set_route_link_status(second, 0);
					EXPECT_EQ(planners_search(network, a, b, limit, mask), depth_first(network, a, b, limit, mask));
					set_route_link_status(second, 1);
					route_node &middle = network->nodes[(std::size_t)expected.nodes[1]];
					const int side = get_route_node_side(&middle);
					set_route_node_side(&middle, 0);
					EXPECT_EQ(planners_search(network, a, b, limit, mask), depth_first(network, a, b, limit, mask));
					set_route_node_side(&middle, side);
					EXPECT_EQ(planners_search(network, a, b, limit, mask), expected);
				}
		}
		// enough of the sample is found for the paths to be compared, not only their absence
		EXPECT_GT(found, compared / 4);
	}
}
