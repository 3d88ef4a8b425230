// The demo map's bridges over its rivers.

#include "tools/fxgen/gen_bridges.h"

#include <algorithm>
#include <cmath>

#include "tools/fxgen/gen_terrain_world.h"

namespace {

constexpr float STEP = 10.0f;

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
	return cover == WORLD_COVER_RIVER || cover == WORLD_COVER_BANK;
}

float world_height(float x, float z, void *context)
{
	return sample_at(*static_cast<const terrain_world *>(context), x, z).height;
}

}  // namespace

std::vector<bridge_file_record> build_bridge_records(const terrain_world &world, const route_network &road)
{
	initialise_bridge_type_database();
	std::vector<bridge_file_record> records;
	for (const route_link_points &link : road.link_points)
	{
		if (link.points.size() < 2)
			continue;
		// the road sampled every 10 m from its lower node to its higher
		std::vector<vec3d> path;
		std::vector<probe> probes;
		for (std::size_t i = 0; i + 1 < link.points.size(); i++)
		{
			const vec3d &a = link.points[i], &b = link.points[i + 1];
			const float dx = b.x - a.x, dz = b.z - a.z;
			const int steps = std::max(1, (int)(std::sqrt(dx * dx + dz * dz) / STEP));
			for (int s = 0; s < steps; s++)
			{
				const float t = (float)s / (float)steps;
				const float x = a.x + dx * t, z = a.z + dz * t;
				const probe p = sample_at(world, x, z);
				path.push_back({x, p.height, z});
				probes.push_back(p);
			}
		}
		for (std::size_t i = 0; i < probes.size(); i++)
		{
			if (probes[i].cover != WORLD_COVER_RIVER)
				continue;
			std::size_t first = i, last = i;
			while (first > 0 && wet(probes[first - 1].cover))
				first--;
			while (last + 1 < probes.size() && wet(probes[last + 1].cover))
				last++;
			// a crossing needs dry ground on both sides
			if (first == 0 || last + 1 >= probes.size())
			{
				i = last;
				continue;
			}
			const vec3d start = path[first - 1], end = path[last + 1];
			float low = std::min(start.y, end.y), high = std::max(start.y, end.y);
			for (std::size_t k = first; k <= last; k++)
			{
				low = std::min(low, probes[k].height);
				high = std::max(high, probes[k].height);
			}
			bridge_file_record r;
			r.start = start;
			r.end = end;
			r.start_node = link.from;
			r.end_node = link.to;
			r.bridge_type = get_bridge_type(&start, &end, high - low);
			r.terrain_clearance = get_bridge_max_ground_clearance(&start, &end, r.bridge_type, world_height,
				const_cast<terrain_world *>(&world));
			records.push_back(r);
			i = last;
		}
	}
	return records;
}
