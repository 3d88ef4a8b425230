// The demo map's bridges over its rivers: wherever a road link crosses a river link over
// the river's water, from the first dry ground behind the crossing to the first ahead,
// found as the editor's Brdg finds them over the terrain the map is made from.

#include "tools/fxgen/gen_bridges.h"

#include <algorithm>
#include <cmath>

#include "engine/maths/maths.h"
#include "tools/fxgen/gen_terrain_world.h"

namespace {

constexpr float STEP = 10.0f;
// As the editor: a river that seems to run along the road for longer is no crossing.
constexpr float MAXIMUM_HALF_LENGTH = 2500.0f;

struct probe
{
	float height;
	int cover;
};

probe sample_at(const terrain_world &world, float x, float z)
{
	world_sample s;
	sample_terrain_world(world, x, z, s);
	return {s.height, classify_world_cover(s.contour)};
}

bool wet(int cover)
{
	return cover == WORLD_COVER_RIVER || cover == WORLD_COVER_LAKE || cover == WORLD_COVER_BANK;
}

bool on_map(float x, float z)
{
	return x >= 0.0f && z >= 0.0f && x <= (float)DEMO_MAP_SIZE - 1.0f && z <= (float)DEMO_MAP_SIZE - 1.0f;
}

float world_height(float x, float z, void *context)
{
	return sample_at(*static_cast<const terrain_world *>(context), x, z).height;
}

std::vector<vec3d> link_polyline(const route_network &network, const route_link_points &record)
{
	const auto position = [&](int node) {
		return node < (int)network.positions.size() ? network.positions[(std::size_t)node] : vec3d{0.0f, 0.0f, 0.0f};
	};
	std::vector<vec3d> line = {position(record.from)};
	line.insert(line.end(), record.points.begin(), record.points.end());
	line.push_back(position(record.to));
	return line;
}

vec3d walk(const terrain_world &world, vec2d from, float dx, float dz, float *lowest, float *highest)
{
	vec3d at = {from.x, 0.0f, from.y};
	for (float walked = 0.0f; walked < MAXIMUM_HALF_LENGTH; walked += STEP)
	{
		const probe p = sample_at(world, at.x, at.z);
		*lowest = std::min(*lowest, p.height);
		*highest = std::max(*highest, p.height);
		if (!wet(p.cover))
			break;
		const float x = at.x + dx * STEP, z = at.z + dz * STEP;
		if (!on_map(x, z))
			break;
		at.x = x;
		at.z = z;
	}
	at.y = sample_at(world, at.x, at.z).height;
	*lowest = std::min(*lowest, at.y);
	*highest = std::max(*highest, at.y);
	return at;
}

}  // namespace

std::vector<bridge_file_record> build_bridge_records(const terrain_world &world, const route_network &road, const route_network &river)
{
	initialise_bridge_type_database();
	std::vector<bridge_file_record> records;
	for (const route_link_points &road_link : road.link_points)
	{
		if (road_link.points.size() < 2)
			continue;
		const std::vector<vec3d> road_line = link_polyline(road, road_link);
		for (const route_link_points &river_link : river.link_points)
		{
			if (river_link.points.size() < 2)
				continue;
			const std::vector<vec3d> river_line = link_polyline(river, river_link);
			for (std::size_t i = 0; i + 1 < road_line.size(); i++)
			{
				const vec2d a1 = {road_line[i].x, road_line[i].z}, a2 = {road_line[i + 1].x, road_line[i + 1].z};
				float dx = a2.x - a1.x, dz = a2.y - a1.y;
				const float length = std::sqrt(dx * dx + dz * dz);
				if (length <= 0.0f)
					continue;
				dx /= length;
				dz /= length;
				for (std::size_t j = 0; j + 1 < river_line.size(); j++)
				{
					const vec2d b1 = {river_line[j].x, river_line[j].z}, b2 = {river_line[j + 1].x, river_line[j + 1].z};
					vec2d crossing;
					if (!get_2d_line_intersection(&a1, &a2, &b1, &b2, &crossing) || !on_map(crossing.x, crossing.y))
						continue;
					const probe at = sample_at(world, crossing.x, crossing.y);
					if (at.cover != WORLD_COVER_RIVER)
						continue;
					float lowest = at.height, highest = at.height;
					bridge_file_record r;
					r.start = walk(world, crossing, -dx, -dz, &lowest, &highest);
					r.end = walk(world, crossing, dx, dz, &lowest, &highest);
					r.start_node = road_link.from;
					r.end_node = road_link.to;
					r.bridge_type = get_bridge_type(&r.start, &r.end, highest - lowest);
					r.terrain_clearance = get_bridge_max_ground_clearance(&r.start, &r.end, r.bridge_type, world_height,
						const_cast<terrain_world *>(&world));
					records.push_back(r);
				}
			}
		}
	}
	return records;
}
