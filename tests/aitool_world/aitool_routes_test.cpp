// The editor's route tools on the networks' vectors: nearest node and point, links
// added and refused, splice, break, node destruction, river link types, point snap,
// dragging, and the clear radii of the road nodes.

#include <gtest/gtest.h>

#include "source/ai/route_search.h"
#include "tests/aitool_world/aitool_world.h"

namespace {

// Builds a route network straight in memory and drives the editor's tools on it as mouse clicks
// would. The tools take no network: editor.type tells them which one to work on, so a test sets it
// before its first click. Tools that need two nodes keep the first in editor.picks between calls,
// which is why they are clicked in pairs and the picks are checked afterwards.
struct AitoolRoutes : AitoolWorldTest
{
	// Loaded nodes at the positions, no links.
	void make_network(route_network *network, const std::vector<vec3d> &positions)
	{
		// The networks outlive a call, so all four lists are replaced. Additions are numbered
		// after the loaded nodes, and a leftover one would take a number the test expects for its
		// own.
		network->nodes.clear();
		network->positions = positions;
		network->link_points.clear();
		network->additions.clear();
		for (std::size_t i = 0; i < positions.size(); i++)
		{
			route_node node{};
			// A node's number is its index, and links name their ends by that number.
			set_route_node_fields(&node, (int)i, 0);
			network->nodes.push_back(node);
		}
		network->loaded = 1;
	}

	std::vector<int> links_of(route_network *network, int node)
	{
		// Numbers run through the loaded nodes and on into the additions: with three loaded nodes,
		// node 3 is additions[0]. The number must exist, as neither index is checked.
		const std::vector<route_link> &links =
			node < (int)network->nodes.size() ? network->nodes[(std::size_t)node].links : network->additions[(std::size_t)node - network->nodes.size()].links;
		std::vector<int> out;
		for (const route_link &l : links)
			out.push_back(get_route_link_node(&l));
		return out;
	}

	void click(void (*tool)(vec3d *), float x, float z)
	{
		// The tools take a pointer that isn't const, so each click gets a point of its own.
		vec3d p = {x, 0.0f, z};
		tool(&p);
	}
};

TEST_F(AitoolRoutes, ToolsInAnEmptyNetworkFindNothing)
{
	editor.type = AITOOL_TYPE_ROAD_LINK;
	vec3d p = {100.0f, 0.0f, 100.0f};
	EXPECT_EQ(find_editor_route_node(&road_network, &p), -1);
	EXPECT_EQ(find_editor_link_point(&road_network, &p), nullptr);
	EXPECT_EQ(find_editor_route_node(nullptr, &p), -1);
	// Two clicks, as a link needs two ends. With no node to find, neither may leave a first pick
	// behind for the next tool.
	click(insert_editor_route_link, 100.0f, 100.0f);
	click(insert_editor_route_link, 200.0f, 100.0f);
	click(splice_editor_route_link, 100.0f, 100.0f);
	click(break_editor_route_link, 100.0f, 100.0f);
	click(destroy_editor_route_node, 100.0f, 100.0f);
	click(edit_editor_route_node, 100.0f, 100.0f);
	EXPECT_EQ(editor.picks.link_first_node, -1);
	EXPECT_EQ(editor.picks.splice_first_node, -1);
	EXPECT_EQ(editor.picks.break_first_node, -1);
	EXPECT_EQ(editor.picks.dragged_node, -1);
	EXPECT_TRUE(road_network.nodes.empty());
}

TEST_F(AitoolRoutes, TheNearestNodeIsFoundAmongLoadedAndAddedNodes)
{
	make_network(&road_network, {{1000, 0, 1000}, {2000, 0, 1000}, {3000, 0, 1000}});
	editor.type = AITOOL_TYPE_ROAD_NODE;
	// Nodes 0 to 2 are loaded, so the inserted one goes into the additions as node 3.
	click(insert_editor_route_node, 2600.0f, 1000.0f);
	ASSERT_EQ(get_editor_last_added_node(), 3);
	EXPECT_EQ(road_network.additions[0].id, 3);
	EXPECT_EQ(editor.changed.road, 1);
	// The clicks lie on both sides of the added node: 2700 is 100 m from it and 300 m from node 2,
	// while 2100 is 100 m from node 1 and 500 m from the added one.
	const struct
	{
		float x, z;
		int node;
	} rows[] = {{1010, 1000, 0}, {2100, 1000, 1}, {2700, 1000, 3}, {3000, 1000, 2}, {2600, 1000, 3}};
	for (const auto &r : rows)
	{
		vec3d p = {r.x, 0.0f, r.z};
		EXPECT_EQ(find_editor_route_node(&road_network, &p), r.node) << r.x;
	}
}

TEST_F(AitoolRoutes, LinksAreRefusedWhereTheyCannotBeMade)
{
	// Nodes 1 and 2 share a place and node 3 lies at the origin, for the refusals below.
	make_network(&sea_network, {{1000, 0, 1000}, {2000, 0, 1000}, {2000, 0, 1000}, {0, 0, 0}});
	editor.cost = 2;
	add_editor_route_link(&sea_network, 0, 1);
	ASSERT_EQ(links_of(&sea_network, 0), (std::vector<int>{1}));
	// The cost is the length times the factor: 1000 m * 2 = 2000.
	EXPECT_EQ(sea_network.nodes[0].links[0].cost, 2000);
	EXPECT_EQ(get_route_link_status(&sea_network.nodes[0].links[0]), 1);
	EXPECT_EQ(get_route_node_link_count(&sea_network.nodes[0]), 1);
	const struct
	{
		const char *why;
		int a, b;
	} refused[] = {
		{"a negative node", -1, 1},
		{"a node past the network", 0, 4},
		{"a node to itself", 1, 1},
		{"two nodes at one place", 1, 2},
		{"from the map's origin", 3, 0},
		{"a link made already", 0, 1},
		{"a link made already, the other way", 1, 0},
	};
	for (const auto &r : refused)
	{
		// A link is held at both its ends, so every node's list is compared after each try; a link
		// made at one end only, or made twice, would show.
		add_editor_route_link(&sea_network, r.a, r.b);
		EXPECT_EQ(links_of(&sea_network, 0), (std::vector<int>{1})) << r.why;
		EXPECT_EQ(links_of(&sea_network, 1), (std::vector<int>{0})) << r.why;
		EXPECT_TRUE(links_of(&sea_network, 2).empty()) << r.why;
		EXPECT_TRUE(links_of(&sea_network, 3).empty()) << r.why;
	}
	// a link's cost is 0 while the factor is
	editor.cost = 0;
	add_editor_route_link(&sea_network, 2, 0);
	// Nodes 2 and 0 are 1000 m apart and not linked yet, so the link is made, at 1000 * 0.
	EXPECT_EQ(sea_network.nodes[2].links.at(0).cost, 0);
}

TEST_F(AitoolRoutes, A128thLinkAndNode16384AreRefused)
{
	std::vector<vec3d> positions;
	for (int i = 0; i <= MAX_ROUTE_NODE_LINKS + 1; i++)
		positions.push_back({1000.0f + (float)i * 10.0f, 0.0f, 1000.0f + (float)(i % 2) * 10.0f});
	// Node 0 is the hub and the others are its neighbours, one more than it can hold. All lie at
	// places of their own, so only the link limit can refuse one.
	positions[0] = {500.0f, 0.0f, 500.0f};
	make_network(&air_network, positions);
	for (int i = 1; i <= MAX_ROUTE_NODE_LINKS + 1; i++)
		add_editor_route_link(&air_network, 0, i);
	EXPECT_EQ((int)air_network.nodes[0].links.size(), MAX_ROUTE_NODE_LINKS);
	EXPECT_EQ(get_route_node_link_count(&air_network.nodes[0]), MAX_ROUTE_NODE_LINKS);
	// The refused link must be missing at the far end too, where there was still room for it.
	EXPECT_TRUE(links_of(&air_network, MAX_ROUTE_NODE_LINKS + 1).empty());

	// node numbers are 14 bits: the last insertion that fits is node 16383
	std::vector<vec3d> many((std::size_t)MAX_ROUTE_NODES - 1, vec3d{100.0f, 0.0f, 100.0f});
	// One node short of the limit: the loaded nodes end at 16382, which leaves 16383 for the first
	// insertion and nothing for the second.
	make_network(&road_network, many);
	editor.type = AITOOL_TYPE_ROAD_NODE;
	click(insert_editor_route_node, 300.0f, 300.0f);
	EXPECT_EQ(get_editor_last_added_node(), MAX_ROUTE_NODES - 1);
	click(insert_editor_route_node, 400.0f, 300.0f);
	// A refused insertion resets the last added node to -1 and doesn't keep the earlier number.
	EXPECT_EQ(get_editor_last_added_node(), -1);
	EXPECT_EQ(road_network.additions.size(), 1u);
	// nor does a splice make one
	editor.type = AITOOL_TYPE_ROAD_NODE;
	click(splice_editor_route_link, 100.0f, 100.0f);
	click(splice_editor_route_link, 300.0f, 300.0f);
	EXPECT_EQ(road_network.additions.size(), 1u);
	// The pick is cleared although no node was made, so the next click starts a new pair.
	EXPECT_EQ(editor.picks.splice_first_node, -1);
}

TEST_F(AitoolRoutes, SpliceMakesANodeHalfWayBetweenTheClicksAndBreakRemovesALink)
{
	make_network(&river_network, {{1000, 0, 1000}, {3000, 0, 1000}, {5000, 0, 5000}});
	add_editor_route_link(&river_network, 0, 1);
	ASSERT_EQ(river_network.link_points.size(), 1u);
	// Adding a river link also makes its link point record, with the river type to begin with.
	EXPECT_EQ(river_network.link_points[0].third, TERRAIN_TYPE_RIVER);
	editor.type = AITOOL_TYPE_RIVER_LINK;
	click(splice_editor_route_link, 1000.0f, 1000.0f);
	EXPECT_EQ(editor.picks.splice_first_node, 0);
	click(splice_editor_route_link, 3000.0f, 1000.0f);
	ASSERT_EQ(river_network.additions.size(), 1u);
	EXPECT_FLOAT_EQ(river_network.additions[0].x, 2000.0f);
	EXPECT_FLOAT_EQ(river_network.additions[0].z, 1000.0f);
	// The direct link between 0 and 1 is replaced by one from each end to the new node 3.
	EXPECT_EQ(links_of(&river_network, 0), (std::vector<int>{3}));
	EXPECT_EQ(links_of(&river_network, 1), (std::vector<int>{3}));
	EXPECT_EQ(links_of(&river_network, 3), (std::vector<int>({0, 1})));
	// the spliced pair's record went; the two new links have theirs
	ASSERT_EQ(river_network.link_points.size(), 2u);
	EXPECT_EQ(river_network.link_points[0].from, 0);
	EXPECT_EQ(river_network.link_points[0].to, 3);
	EXPECT_EQ(river_network.link_points[1].from, 1);
	EXPECT_EQ(river_network.link_points[1].to, 3);
	EXPECT_EQ(editor.picks.splice_first_node, -1);

	// breaking a pair without a link changes nothing; breaking a link removes it and its
	// record, the records closing up
	click(break_editor_route_link, 1000.0f, 1000.0f);
	// Nodes 0 and 2 were never linked. The pair must still be used up here, or the next click
	// would count as a second one.
	click(break_editor_route_link, 5000.0f, 5000.0f);
	EXPECT_EQ(river_network.link_points.size(), 2u);
	click(break_editor_route_link, 2000.0f, 1000.0f);
	// The link was made from 0 to 3 and is broken from 3 to 0: the order of the clicks doesn't
	// matter.
	click(break_editor_route_link, 1000.0f, 1000.0f);
	EXPECT_TRUE(links_of(&river_network, 0).empty());
	EXPECT_EQ(links_of(&river_network, 3), (std::vector<int>{1}));
	ASSERT_EQ(river_network.link_points.size(), 1u);
	// The record from 0 to 3 was the first, so the one from 1 to 3 moves down to index 0.
	EXPECT_EQ(river_network.link_points[0].from, 1);
	EXPECT_EQ(editor.picks.break_first_node, -1);
}

TEST_F(AitoolRoutes, ADestroyedNodeKeepsNoLinksAndNoNeighbourLinksToIt)
{
	make_network(&road_network, {{1000, 0, 1000}, {2000, 0, 1000}, {3000, 0, 1000}, {4000, 0, 1000}});
	add_editor_route_link(&road_network, 0, 1);
	add_editor_route_link(&road_network, 1, 2);
	add_editor_route_link(&road_network, 2, 3);
	// Its ends are 1 and 2, so it has to go along with node 1.
	road_network.link_points.push_back({1, 2, 0, 2, {{1500, 0, 1000}, {1700, 0, 1000}}});
	editor.type = AITOOL_TYPE_ROAD_NODE;
	click(destroy_editor_route_node, 2010.0f, 1000.0f);
	EXPECT_TRUE(links_of(&road_network, 1).empty());
	EXPECT_EQ(get_route_node_link_count(&road_network.nodes[1]), 0);
	EXPECT_TRUE(links_of(&road_network, 0).empty());
	EXPECT_EQ(links_of(&road_network, 2), (std::vector<int>{3}));
	EXPECT_TRUE(road_network.link_points.empty());
	// The destroyed node keeps its slot. Removing it would renumber the nodes after it, and the
	// link from 2 to 3 would point elsewhere.
	EXPECT_EQ(road_network.nodes.size(), 4u);
}

TEST_F(AitoolRoutes, ARiverLinksTypeCyclesAndAPointSnapsOntoAnother)
{
	make_network(&river_network, {{1000, 0, 1000}, {3000, 0, 1000}});
	add_editor_route_link(&river_network, 0, 1);
	river_network.link_points[0].points = {{1500, 5, 1200}, {2500, 7, 1300}};
	editor.type = AITOOL_TYPE_SELECT_ROUTE;
	editor.display.network = AITOOL_NETWORK_RIVER;
	click(select_editor_river_link, 1000.0f, 1000.0f);
	click(select_editor_river_link, 3000.0f, 1000.0f);
	// The pick is an index into link_points, found from the link's two end nodes.
	ASSERT_EQ(editor.picks.selected_river_link, 0);
	std::vector<int> types;
	// There are three types, so the fourth step shows the cycle starting over.
	for (int k = 0; k < 4; k++)
	{
		cycle_editor_river_type();
		types.push_back(river_network.link_points[0].third);
	}
	EXPECT_EQ(types, (std::vector<int>{TEMP_TERRAIN_TYPE_LAKE, TEMP_TERRAIN_TYPE_COASTAL_RIVER, TERRAIN_TYPE_RIVER, TEMP_TERRAIN_TYPE_LAKE}));
	reset_editor_route_picks();
	// With no link selected the type stays as the fourth step left it.
	cycle_editor_river_type();
	EXPECT_EQ(river_network.link_points[0].third, TEMP_TERRAIN_TYPE_LAKE);

	editor.type = AITOOL_TYPE_SET_POINT_SNAP;
	click(snap_editor_link_point, 1500.0f, 1200.0f);
	// The first click picks the point to snap to, the second the point that moves. It takes over
	// the height as well, 7 becoming 5.
	click(snap_editor_link_point, 2490.0f, 1300.0f);
	const vec3d p = river_network.link_points[0].points[1];
	EXPECT_FLOAT_EQ(p.x, 1500.0f);
	EXPECT_FLOAT_EQ(p.y, 5.0f);
	EXPECT_FLOAT_EQ(p.z, 1200.0f);
}

TEST_F(AitoolRoutes, DraggedNodesAndPointsFollowTheMotionAndStayOnTheMap)
{
	editor.world_units_per_pixel_x = editor.world_units_per_pixel_z = 8.0f;
	make_network(&sea_network, {{1000, 0, 1000}, {3000, 0, 1000}});
	editor.type = AITOOL_TYPE_SEA_NODE;
	click(edit_editor_route_node, 1001.0f, 1000.0f);
	ASSERT_EQ(editor.picks.dragged_node, 0);
	float wx, wz;
	// The expected motion is asked of the editor's own conversion, and serves for the link point
	// further down too, which is dragged by the same 5 and 3 pixels.
	get_editor_world_motion(5.0f, 3.0f, &wx, &wz);
	drag_editor_route_node(5.0f, 3.0f);
	EXPECT_FLOAT_EQ(sea_network.positions[0].x, 1000.0f + wx);
	EXPECT_FLOAT_EQ(sea_network.positions[0].z, 1000.0f + wz);
	// Far past the west edge, the node stops at the map's limit.
	drag_editor_route_node(-100000.0f, 0.0f);
	EXPECT_FLOAT_EQ(sea_network.positions[0].x, minimum_map_x);
	pop_event_sets_to_empty_set();

	make_network(&road_network, {{1000, 0, 1000}, {3000, 0, 1000}});
	add_editor_route_link(&road_network, 0, 1);
	// Adding a road link makes no record, unlike a river link, so this one is put in by hand and
	// is link_points[0].
	road_network.link_points.push_back({0, 1, 0, 2, {{1500, 0, 1000}, {2500, 0, 1000}}});
	editor.type = AITOOL_TYPE_ROAD_LINK;
	click(edit_editor_link_point, 2490.0f, 1000.0f);
	drag_editor_link_point(5, 3);
	EXPECT_FLOAT_EQ(road_network.link_points[0].points[1].x, 2500.0f + wx);
	EXPECT_FLOAT_EQ(road_network.link_points[0].points[1].z, 1000.0f + wz);

	// with the grid shown a point steps a pitch per ten pixels
	editor.display.grid = 1;
	editor.grid_pitch = 100.0f;
	road_network.link_points[0].points[1] = {2500.0f, 0.0f, 1000.0f};
	// Six pixels are short of a step. The 5 dragged before the grid was shown don't count, or 11
	// would have moved the point.
	drag_editor_link_point(6, 0);
	EXPECT_FLOAT_EQ(road_network.link_points[0].points[1].x, 2500.0f);
	// The pixels add up between calls: 6 + 6 = 12 gives one step of 100 in x. In z, -25 gives two
	// whole steps, and moving up the screen raises z, so 1000 becomes 1200.
	drag_editor_link_point(6, -25);
	EXPECT_FLOAT_EQ(road_network.link_points[0].points[1].x, 2600.0f);
	EXPECT_FLOAT_EQ(road_network.link_points[0].points[1].z, 1200.0f);
	pop_event_sets_to_empty_set();
}

TEST_F(AitoolRoutes, ClearRadiiAreMeasuredToUnclearGroundAndTheMapsEdge)
{
	// Each row of the table is a row of sectors along x, the first at z 0. Sectors are 2048 m
	// wide, so the river covers x 4096 to 6144, where node 0 stands.
	load_terrain({{TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, TERRAIN_TYPE_RIVER, TERRAIN_TYPE_LAND},
		{TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND}});
	make_network(&road_network, {{5000, 0, 1000}, {1000, 0, 1500}});
	recalculate_editor_road_clearance();
	// a node on the river
	EXPECT_EQ(get_route_node_clear_radius(&road_network.nodes[0]), 1);
	// the map's edge at x 0 lies 1000 m away, the river 3096 m
	EXPECT_NEAR(get_route_node_clear_radius(&road_network.nodes[1]), 1001, 1);
	// The radii are kept in the road nodes, so working them out marks the road network as changed.
	EXPECT_EQ(editor.changed.road, 1);
}

}  // namespace
