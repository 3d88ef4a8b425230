// The bridges where the road network crosses the river network.

#include "source/ai/river_bridges.h"

#include <cmath>

namespace {

constexpr float PROBE_STEP = 10.0f;
// How far each end walks from the crossing at most: a river that seems to run along
// the road for longer is no place for a bridge.
constexpr float MAXIMUM_HALF_LENGTH = 2500.0f;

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

// From the crossing along the road while the ground is water, stopping at the map's
// edge and the longest walk; the lowest and highest heights met are kept.
vec3d walk(const bridge_ground &ground, vec2d from, float dx, float dz, float *lowest, float *highest)
{
	float h = 0.0f;
	vec3d at = {from.x, 0.0f, from.y};
	for (float walked = 0.0f; walked < MAXIMUM_HALF_LENGTH; walked += PROBE_STEP)
	{
		const int kind = ground.kind(at.x, at.z, &h, ground.context);
		*lowest = std::fmin(*lowest, h);
		*highest = std::fmax(*highest, h);
		if (kind != BRIDGE_GROUND_WATER && kind != BRIDGE_GROUND_RIVER)
			break;
		const float x = at.x + dx * PROBE_STEP, z = at.z + dz * PROBE_STEP;
		float ignored;
		if (ground.kind(x, z, &ignored, ground.context) == BRIDGE_GROUND_OFF_MAP)
			break;
		at.x = x;
		at.z = z;
	}
	ground.kind(at.x, at.z, &at.y, ground.context);
	*lowest = std::fmin(*lowest, at.y);
	*highest = std::fmax(*highest, at.y);
	return at;
}

}  // namespace

std::vector<bridge_file_record> find_river_bridges(const route_network &road, const route_network &river, const bridge_ground &ground)
{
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
				// a segment of no length has no direction to build along
				if (length <= 0.0f)
					continue;
				dx /= length;
				dz /= length;
				for (std::size_t j = 0; j + 1 < river_line.size(); j++)
				{
					const vec2d b1 = {river_line[j].x, river_line[j].z}, b2 = {river_line[j + 1].x, river_line[j + 1].z};
					vec2d crossing;
					float h = 0.0f;
					if (!get_2d_line_intersection(&a1, &a2, &b1, &b2, &crossing) ||
						ground.kind(crossing.x, crossing.y, &h, ground.context) != BRIDGE_GROUND_RIVER)
						continue;
					float lowest = h, highest = h;
					bridge_file_record r{};
					r.start = walk(ground, crossing, -dx, -dz, &lowest, &highest);
					r.end = walk(ground, crossing, dx, dz, &lowest, &highest);
					r.start_node = road_link.from;
					r.end_node = road_link.to;
					r.bridge_type = get_bridge_type(&r.start, &r.end, highest - lowest);
					r.terrain_clearance = ground.clearance(&r.start, &r.end, r.bridge_type, ground.context);
					records.push_back(r);
				}
			}
		}
	}
	return records;
}
