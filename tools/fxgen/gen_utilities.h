#pragma once
// The demo map's utility network: "..\common\maps\map1\route\utildata.nde" and
// "utildata.wp", power lines across open country and a river valley.

#include <cstdint>
#include <vector>


struct generated_utility_network
{
	std::vector<float> nodes;   // x, y, z per node
	struct line
	{
		int start_node, end_node;
		std::vector<float> pylons;   // x, y, z per pylon
	};
	std::vector<line> lines;
};

struct terrain_world;
generated_utility_network build_utility_network(const terrain_world &world);
// The two files' bytes.
std::vector<std::uint8_t> encode_utility_nodes(const generated_utility_network &network);
std::vector<std::uint8_t> encode_utility_lines(const generated_utility_network &network);
