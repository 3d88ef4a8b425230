#pragma once
// The route chain of a keysite object's route graph: the graph's points ordered into
// levels, one route node per level, whose slots are the graph's parallel lines, so that
// a group moving along the route keeps the lines as its formation.

#include <vector>

#include "engine/3d/3d_object_routes.h"
#include "engine/maths/maths.h"

// The graph of a route sub-object, as the object database keeps it.
typedef object_3d_route_group route_graph_group;
typedef object_3d_route_graph route_graph;

struct route_chain_node
{
	int slot_count;
	vec3d position;                 // offset from the object
	std::vector<vec3d> slots;       // relative to the position; the first (0, 0, 0)
};

enum
{
	MAXIMUM_ROUTE_GRAPH_POINTS = 768,
	MAXIMUM_ROUTE_GRAPH_LINKS = 24,
	MAXIMUM_ROUTE_GRAPH_STARTS = 24,
};

// Builds the current chain; slot positions (or none) are the places, relative to the
// object, where the chain's last level must put its slots in order. A graph that cannot
// be ordered is fatal.
void build_route_chain(const route_graph *graph, int slot_count, const vec3d *slot_positions);
void free_route_chain(void);
const std::vector<route_chain_node> &get_route_chain(void);
