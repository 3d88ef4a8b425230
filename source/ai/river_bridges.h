#pragma once
// Where the road network crosses the river network over a river: a bridge for each
// crossing of a road link's line (its first node, its points, its second node) with a
// river link's, from the first ground behind it that is not water to the first ahead
// along the road, in 10 m steps. The editor's Brdg asks the terrain, the generator the
// land it makes the terrain from.

#include <vector>

#include "source/ai/route_network.h"
#include "source/entity/special/bridge/bridge.h"

enum bridge_ground_kind
{
	BRIDGE_GROUND_OFF_MAP,
	BRIDGE_GROUND_DRY,
	BRIDGE_GROUND_WATER,   // a lake or a river's bank
	BRIDGE_GROUND_RIVER,
};

struct bridge_ground
{
	// The kind of ground at (x, z) and, on the map, its height.
	int (*kind)(float x, float z, float *height, void *context);
	float (*clearance)(const vec3d *start, const vec3d *end, int bridge_type, void *context);
	void *context;
};

std::vector<bridge_file_record> find_river_bridges(const route_network &road, const route_network &river, const bridge_ground &ground);
