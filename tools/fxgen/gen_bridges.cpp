// The demo map's bridges over its rivers, found where the road network crosses the
// river network as the editor's Brdg finds them, over the land the terrain is made from.

#include "tools/fxgen/gen_bridges.h"

#include "source/ai/river_bridges.h"
#include "tools/fxgen/gen_terrain_world.h"

namespace {

int world_ground(float x, float z, float *height, void *context)
{
	if (x < 0.0f || z < 0.0f || x > (float)DEMO_MAP_SIZE - 1.0f || z > (float)DEMO_MAP_SIZE - 1.0f)
		return BRIDGE_GROUND_OFF_MAP;
	world_sample s;
	sample_terrain_world(*static_cast<const terrain_world *>(context), x, z, s);
	*height = s.height;
	switch (classify_world_cover(s.contour))
	{
		case WORLD_COVER_RIVER:
			return BRIDGE_GROUND_RIVER;
		case WORLD_COVER_LAKE:
		case WORLD_COVER_BANK:
			return BRIDGE_GROUND_WATER;
		default:
			return BRIDGE_GROUND_DRY;
	}
}

float world_height(float x, float z, void *context)
{
	world_sample s;
	sample_terrain_world(*static_cast<const terrain_world *>(context), x, z, s);
	return s.height;
}

float world_clearance(const vec3d *start, const vec3d *end, int bridge_type, void *context)
{
	return get_bridge_max_ground_clearance(start, end, bridge_type, world_height, context);
}

}  // namespace

std::vector<bridge_file_record> build_bridge_records(const terrain_world &world, const route_network &road, const route_network &river)
{
	initialise_bridge_type_database();
	return find_river_bridges(road, river, {world_ground, world_clearance, const_cast<terrain_world *>(&world)});
}
