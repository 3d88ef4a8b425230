#pragma once
// The demo map's bridges, "route\bridge.dat": one where a road link crosses a river link
// over the river's water, from the first dry ground behind the crossing to the first
// ahead along the road, as the editor's Brdg finds them.

#include <vector>

#include "source/ai/route_network.h"
#include "source/entity/special/bridge/bridge.h"

struct terrain_world;

std::vector<bridge_file_record> build_bridge_records(const terrain_world &world, const route_network &road, const route_network &river);
