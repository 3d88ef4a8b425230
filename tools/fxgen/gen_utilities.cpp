// The demo map's power lines, laid over the terrain world.

#include "tools/fxgen/gen_utilities.h"

#include <cmath>

#include "tools/fxgen/gen_terrain_world.h"

namespace {

// Finds a place where a straight power line can cross a river and lays pylons along it.
// build_utility_network tries lines square to the river at every third river point, scoring each
// through lay_line without storing anything, then calls lay_line again on the cheapest to collect
// its pylons. A second line leaves the far end at an angle and is kept only if its ground allows
// it. Nodes and pylons are flat x, y, z floats, and lines name their nodes by index.
constexpr float PYLON_SPACING = 280.0f;
constexpr float HALF_SPAN = 3600.0f;
constexpr float MARGIN = 4096.0f;

struct ground
{
	float height;
	int cover;
};

ground sample(const terrain_world &world, float x, float z)
{
	world_sample s;
	sample_terrain_world(world, x, z, s);
	return {s.height, classify_world_cover(s.contour)};
}

bool on_map(float x, float z)
{
	return x > MARGIN && z > MARGIN && x < DEMO_MAP_SIZE - MARGIN && z < DEMO_MAP_SIZE - MARGIN;
}

bool wet(int cover)
{
	return cover == WORLD_COVER_SEA || cover == WORLD_COVER_LAKE || cover == WORLD_COVER_RIVER || cover == WORLD_COVER_BANK ||
		cover == WORLD_COVER_BEACH;
}

// Pylons from a to b, every spacing or so; none stands in water (its span grows). The
// cost counts pylons in forest and lost to water; negative when the line cannot be.
float lay_line(const terrain_world &world, float ax, float az, float bx, float bz, std::vector<float> *pylons)
{
	const float dx = bx - ax, dz = bz - az;
	const float length = std::sqrt(dx * dx + dz * dz);
	// A line of 7200 gives 25.7, rounded to 26 spans of about 277, so 27 places are tried. The
	// minimum of one span keeps the division by spans valid.
	const int spans = std::max(1, (int)std::lround(length / PYLON_SPACING));
	float cost = 0.0f;
	for (int i = 0; i <= spans; i++)
	{
		const float t = (float)i / (float)spans;
		const float x = ax + dx * t, z = az + dz * t;
		if (!on_map(x, z))
			return -1.0f;
		const ground g = sample(world, x, z);
		if (g.cover == WORLD_COVER_SEA || g.cover == WORLD_COVER_LAKE)
			return -1.0f;
		if (wet(g.cover) || g.cover == WORLD_COVER_SNOW)
		{
			// Both ends need a pylon, as the nodes stand there. Elsewhere the pylon is left out
			// and its neighbours span the gap.
			if (i == 0 || i == spans)
				return -1.0f;
			cost += 1.0f;
			continue;
		}
		if (g.cover == WORLD_COVER_FOREST)
			cost += 0.5f;
		if (pylons)
		{
			pylons->push_back(x);
			pylons->push_back(g.height);
			pylons->push_back(z);
		}
	}
	return cost;
}

}  // namespace

generated_utility_network build_utility_network(const terrain_world &world)
{
	// across a river where its valley runs through open country, then on over the plain
	float best = 1.0e9f, bx = 0, bz = 0, px = 0, pz = 0;
	for (const world_river &river : world.rivers)
		for (std::size_t i = 2; i + 2 < river.points.size(); i += 3)
		{
			const world_river_point &a = river.points[i - 1], &b = river.points[i + 1], &c = river.points[i];
			float fx = b.x - a.x, fz = b.z - a.z;
			const float f = std::sqrt(fx * fx + fz * fz);
			if (f < 1.0f)
				continue;
			// A quarter turn of the unit flow direction: flow (1, 0) gives (0, 1).
			const float nx = -fz / f, nz = fx / f;
			const float cost = lay_line(world, c.x - nx * HALF_SPAN, c.z - nz * HALF_SPAN, c.x + nx * HALF_SPAN, c.z + nz * HALF_SPAN, nullptr);
			if (cost >= 0.0f && cost < best)
			{
				best = cost;
				bx = c.x, bz = c.z, px = nx, pz = nz;
			}
		}

	generated_utility_network network;
	// Still at its starting value, so no place passed and the network stays empty.
	if (best > 1.0e8f)
		return network;
	const float ax = bx - px * HALF_SPAN, az = bz - pz * HALF_SPAN;
	const float cx = bx + px * HALF_SPAN, cz = bz + pz * HALF_SPAN;
	// the second line turns by 40 degrees
	const float turn = 0.698f, dx = px * std::cos(turn) - pz * std::sin(turn), dz = px * std::sin(turn) + pz * std::cos(turn);
	const float ex = cx + dx * HALF_SPAN, ez = cz + dz * HALF_SPAN;
	const float points[3][2] = {{ax, az}, {cx, cz}, {ex, ez}};
	for (const auto &p : points)
	{
		network.nodes.push_back(p[0]);
		network.nodes.push_back(sample(world, p[0], p[1]).height);
		network.nodes.push_back(p[1]);
	}
	generated_utility_network::line first = {0, 1, {}};
	// These ends already passed in the search, so the result needs no check.
	lay_line(world, ax, az, cx, cz, &first.pylons);
	network.lines.push_back(first);
	// If this line fails, its end node goes too, leaving six floats for two nodes.
	generated_utility_network::line second = {1, 2, {}};
	if (lay_line(world, cx, cz, ex, ez, &second.pylons) >= 0.0f)
		network.lines.push_back(second);
	else
		network.nodes.resize(6);
	return network;
}
