#pragma once
// The map's utility network files, "route\\utildata.nde" and "route\\utildata.wp":
//
// "utildata.nde": int32 node count, then each node's x, y, z (float32).
// "utildata.wp": int32 line count, then per line int32 start node, int32 end node, an
// int32 the pylons do not use, int32 pylon count and each pylon's x, y, z. All little-
// endian.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/maths/maths.h"

struct utility_line
{
	int start_node, end_node;
	int unused;
	std::vector<vec3d> pylons;
};

struct utility_network
{
	std::vector<vec3d> nodes;
	std::vector<utility_line> lines;
};

// Reads both files' bytes: 1 when sound; 0 with the fault in error (counts against the
// file's size, node indices against the node count, bytes left over).
int read_utility_network_nodes(const unsigned char *bytes, std::size_t size, utility_network *network, std::string *error);
int read_utility_network_lines(const unsigned char *bytes, std::size_t size, utility_network *network, std::string *error);

