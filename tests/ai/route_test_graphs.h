#pragma once
// Small route networks for the tests, built in memory the way the readers fill them.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "source/ai/route_network.h"

// A network of nodes at the positions given, every node of side 3 (both sides), loaded.
inline void make_test_network(route_network *network, std::initializer_list<vec3d> positions)
{
	network->nodes.clear();
	network->positions.clear();
	network->link_points.clear();
	int id = 0;
	for (const vec3d &p : positions)
	{
		route_node node = {0, 0, {}};
		set_route_node_fields(&node, id++, 30);
		set_route_node_search_mark(&node, ROUTE_SEARCH_MARK_NOT_REACHED);
		set_route_node_side(&node, 3);
		network->nodes.push_back(node);
		network->positions.push_back(p);
	}
	network->loaded = 1;
}

inline void add_one_way_link(route_network *network, int a, int b, int cost)
{
	route_node &node = network->nodes[(std::size_t)a];
	route_link link = {cost, (std::uint16_t)b, 0};
	set_route_link_status(&link, 1);
	node.links.push_back(link);
	node.word1 = (node.word1 & ~0x7fu) | (std::uint32_t)node.links.size();
}

// Both ways, with the link's points from a to b (the lower id first in the record).
inline void add_test_link(route_network *network, int a, int b, int cost, bool with_points = false)
{
	add_one_way_link(network, a, b, cost);
	add_one_way_link(network, b, a, cost);
	if (with_points)
	{
		route_link_points record;
		record.from = (std::uint16_t)std::min(a, b);
		record.to = (std::uint16_t)std::max(a, b);
		record.third = (std::uint16_t)(a + b);
		record.points = {network->positions[(std::size_t)record.from], network->positions[(std::size_t)record.to]};
		record.count = 2;
		network->link_points.push_back(record);
	}
}
