#pragma once
// The demo map's bridges, "route\bridge.dat": one where a road crosses a river, from the
// last dry ground before the water to the first after it.

#include <vector>

#include "source/ai/route_network.h"
#include "source/entity/special/bridge/bridge.h"

struct terrain_world;

std::vector<bridge_file_record> build_bridge_records(const terrain_world &world, const route_network &road);
