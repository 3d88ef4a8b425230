/*
 * Builds the demo map's land from seeded noise and answers questions about points of it: height,
 * cover contours, field and colour. Building runs in a fixed order, since later steps read what
 * earlier ones stored: the grid of slow fields, the rivers laid over it, their segment buckets,
 * the lakes, and last the flat sites. After that, sample_ground starts from the grid, flattens the
 * sites, carves river valleys and lake bowls, and derives the contours in the same pass, so that
 * height and covers agree. Field rectangles are not stored; repeated hashed cuts work them out
 * afresh from the position.
 */
#include "tools/fxgen/gen_terrain_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "engine/terrain/terrain_types.h"
#include "tools/fxgen/generator.h"

namespace {

constexpr float root_half = 0.70710678f;
constexpr float pi = 3.14159265f;
// Contours are negative inside a cover, so this large positive value reads as far outside. It also
// serves as the starting distance that means no river was found.
constexpr float no_contour = 1.0e6f;
// index_river_segments widens its boxes by this and sample_ground drops rivers beyond it; the two
// must agree, or a bucket would lack segments that a query still needs.
constexpr float river_reach = 2200.0f;   // rivers shape the land this far from their middle
constexpr int bucket_size = 512;
constexpr int base_grid_spacing = 128;
// One point more than there are cells, so the map's far edge has a point too: 131072 / 128 + 1 =
// 1025.
constexpr int base_grid_points = DEMO_MAP_SIZE / base_grid_spacing + 1;
constexpr int buckets_across = DEMO_MAP_SIZE / bucket_size;

// ---- noise ----

std::uint32_t hash_int(int x, int z, std::uint32_t seed)
{
	return hash_generator_cell(x, z, seed);
}

// Gradient noise, about -0.7 .. 0.7.
float gradient_noise(float x, float z, std::uint32_t seed)
{
	static const float gradients[8][2] = {
		{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f},
		{0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f},
	};
	// floor, not a plain cast, keeps cells even below zero: -0.3 lies in cell -1 at fraction 0.7,
	// where a cast would give cell 0 and a negative fraction.
	const float fx0 = std::floor(x), fz0 = std::floor(z);
	const int ix = (int)fx0, iz = (int)fz0;
	const float fx = x - fx0, fz = z - fz0;
	auto dot = [&](int i, int j, float dx, float dz) {
		const float *g = gradients[hash_int(ix + i, iz + j, seed) & 7];
		return g[0] * dx + g[1] * dz;
	};
	// The fade curve has zero slope and curvature at 0 and 1, so neighbouring cells join without a
	// crease. Halfway it gives 0.125 * (0.5 * (3 - 15) + 10) = 0.5.
	const float u = fx * fx * fx * (fx * (fx * 6.0f - 15.0f) + 10.0f);
	const float v = fz * fz * fz * (fz * (fz * 6.0f - 15.0f) + 10.0f);
	const float a = dot(0, 0, fx, fz), b = dot(1, 0, fx - 1.0f, fz);
	const float c = dot(0, 1, fx, fz - 1.0f), d = dot(1, 1, fx - 1.0f, fz - 1.0f);
	return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

// Fractal noise, about 0 .. 1 with its middle at 0.5.
float fbm(float x, float z, int octaves, std::uint32_t seed)
{
	float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
	for (int o = 0; o < octaves; o++)
	{
		sum += amplitude * gradient_noise(x, z, seed + (std::uint32_t)o * 1013u);
		total += amplitude;
		amplitude *= 0.5f;
		// Gradient noise is zero at every lattice point. The odd factor and the shift keep the
		// octaves' lattices from lining up, which would leave flat spots at common points: 1 moves
		// to 19.13 in the next octave.
		x = x * 2.03f + 17.1f;
		z = z * 2.03f - 5.3f;
	}
	// Dividing by the summed amplitudes keeps the range alike for every octave count. A sum at the
	// noise's extremes can pass the ends slightly, hence the clamp.
	return std::clamp(0.5f + 0.75f * sum / total, 0.0f, 1.0f);
}

// Sharp ridges, 0 .. 1.
float ridged(float x, float z, int octaves, std::uint32_t seed)
{
	float sum = 0.0f, amplitude = 1.0f, total = 0.0f, weight = 1.0f;
	for (int o = 0; o < octaves; o++)
	{
		// A ridge stands where the noise crosses zero: r is 1 there and falls off on both sides.
		// At a noise of 0.7 it would be just below 0, so it is cut off before squaring, which
		// would turn it positive again.
		float r = 1.0f - std::fabs(gradient_noise(x, z, seed + (std::uint32_t)o * 3301u)) * 1.45f;
		r = std::max(r, 0.0f);
		r *= r;
		sum += amplitude * r * weight;
		total += amplitude;
		// The next octave counts in proportion to this one's ridge, so fine detail gathers on the
		// crests and hollows stay smooth. From r = 0.625 upwards it has full weight; in hollows a
		// quarter remains.
		weight = std::clamp(r * 1.6f, 0.25f, 1.0f);
		amplitude *= 0.5f;
		x = x * 2.07f + 3.7f;
		z = z * 2.07f + 11.3f;
	}
	return std::clamp(sum / total, 0.0f, 1.0f);
}

float smoothstep(float a, float b, float v)
{
	// a and b must differ, as their difference divides. With a below b the result rises from 0 to
	// 1, and values outside the range stick to the ends.
	const float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
	return t * t * (3.0f - 2.0f * t);
}

float lerp(float a, float b, float t)
{
	return a + (b - a) * t;
}

// ---- the land before rivers and lakes ----

// Distance from the coast in kilometres (negative at sea), before noise.
float coast_distance(float x, float z, std::uint32_t seed)
{
	// Kilometres along the map's diagonal, from 0 at the origin's corner to about 185 at the
	// opposite one. Less the 50 below, the coast would be a straight line across the map; the warp
	// moves it by up to 18.5 km either way.
	const float u = (x + z) * root_half * 0.001f;
	// broad bays and headlands, smaller coves on them
	const float warp = 22.0f * (fbm(x / 42000.0f, z / 42000.0f, 2, seed + 1u) - 0.5f)
		+ 12.0f * (fbm(x / 14000.0f, z / 14000.0f, 3, seed + 2u) - 0.5f)
		+ 3.0f * (fbm(x / 3500.0f, z / 3500.0f, 2, seed + 6u) - 0.5f);
	return u + warp - 50.0f;
}

// Land height from position and the signed coast distance t. The sea branch and the land branch
// both give 0 at t = 0, so the ground is continuous across the coast; a term added to either must
// vanish there too.
float compute_raw_elevation(float x, float z, std::uint32_t seed, float t)
{
	if (t < 0.0f)
	{
		// The seabed drops quickly and then levels out towards -55: at 4 km out it is about -35.
		float e = -55.0f * (1.0f - std::exp(t / 4.0f));
		// islands off the coast
		const float island = std::max(0.0f, fbm(x / 5000.0f, z / 5000.0f, 3, seed + 9u) - 0.62f) / 0.38f;
		// Islands rise only between 18 and 0.5 km from the coast. The second fade ends before the
		// shore so that they leave the coastline itself alone.
		e += 150.0f * island * smoothstep(-18.0f, -4.0f, t) * (1.0f - smoothstep(-2.5f, -0.5f, t));
		return e;
	}
	// A short steep rise behind the waterline, then 5 units a kilometre: 0.15 km inland gives
	// about 2.2 + 0.75.
	float e = 3.5f * (1.0f - std::exp(-t / 0.15f)) + 5.0f * t;
	e += 20.0f * smoothstep(0.5f, 6.0f, t) * (fbm(x / 2500.0f, z / 2500.0f, 2, seed + 3u) - 0.5f) * 2.0f;
	e += 450.0f * smoothstep(8.0f, 40.0f, t) * fbm(x / 9000.0f, z / 9000.0f, 5, seed + 4u);
	// hills and valleys
	const float hill = fbm(x / 3200.0f, z / 3200.0f, 3, seed + 7u);
	// Squaring makes broad valleys and narrower hills, and the 0.2 lets the term go negative. Full
	// strength adds 21 units for a hill value of 0.5 and takes away about 46 for 0.3.
	e += 420.0f * smoothstep(5.0f, 30.0f, t) * (hill * hill - 0.2f);
	const float mountains = smoothstep(40.0f, 62.0f, t);
	if (mountains > 0.0f)
	{
		// ranges run along the coast: the noise is stretched that way
		const float along = (x - z) * root_half, across = (x + z) * root_half;
		const float r = ridged(along / 24000.0f, across / 9000.0f, 5, seed + 5u);
		e += mountains * (60.0f + 1900.0f * std::pow(r, 1.25f));
	}
	// the highest peaks round off below the files' ceiling
	if (e > 1850.0f)
		e = 1850.0f + 130.0f * std::tanh((e - 1850.0f) / 130.0f);
	// The rounding above leaves 1850 unchanged with the same slope, so no edge shows, and stays
	// under 1980: a raw height of 1980 comes out near 1949.
	return e;
}

// The slowly changing fields of the land, straight from the noise.
base_fields compute_base_fields(float x, float z, std::uint32_t seed)
{
	base_fields f;
	f.coast_km = coast_distance(x, z, seed);
	f.elevation = compute_raw_elevation(x, z, seed, f.coast_km);
	// The first two weights add up to 1 and the last term shifts the result by at most 0.06, so
	// the value stays at or below 1.06. The forest threshold in sample_ground counts on that
	// ceiling.
	f.forest = 0.62f * fbm(x / 7000.0f, z / 7000.0f, 3, seed + 41u) + 0.38f * fbm(x / 1400.0f, z / 1400.0f, 2, seed + 42u)
		- 0.12f * (fbm(x / 20000.0f, z / 20000.0f, 2, seed + 44u) - 0.5f);
	f.snow_line = 1620.0f + 140.0f * (fbm(x / 6000.0f, z / 6000.0f, 2, seed + 31u) - 0.5f) * 2.0f;
	f.canopy = 13.0f + 6.0f * fbm(x / 300.0f, z / 300.0f, 2, seed + 43u);
	return f;
}

// The same from the precomputed grid, blended between its points.
base_fields lookup_base_fields(const terrain_world &world, float x, float z)
{
	// Stops just short of the last grid point, so that the point to the right and the row below
	// exist for the blend. Positions off the map take the values of its edge.
	const float gx = std::clamp(x / (float)base_grid_spacing, 0.0f, (float)(base_grid_points - 1) - 0.001f);
	const float gz = std::clamp(z / (float)base_grid_spacing, 0.0f, (float)(base_grid_points - 1) - 0.001f);
	const int i = (int)gx, j = (int)gz;
	const float fx = gx - (float)i, fz = gz - (float)j;
	const base_fields *row0 = &world.base_grid[(std::size_t)j * base_grid_points + i], *row1 = row0 + base_grid_points;
	base_fields f;
	auto blend = [&](float base_fields::*field) {
		const float a = row0[0].*field + (row0[1].*field - row0[0].*field) * fx;
		const float b = row1[0].*field + (row1[1].*field - row1[0].*field) * fx;
		return a + (b - a) * fz;
	};
	f.elevation = blend(&base_fields::elevation);
	f.coast_km = blend(&base_fields::coast_km);
	f.forest = blend(&base_fields::forest);
	f.snow_line = blend(&base_fields::snow_line);
	f.canopy = blend(&base_fields::canopy);
	return f;
}

// Height of the land without sites, rivers or lakes, which is what the builders place things by.
// The base grid must be filled first; coast_km may be null.
float raw_elevation(const terrain_world &world, float x, float z, float *coast_km)
{
	const base_fields f = lookup_base_fields(world, x, z);
	if (coast_km)
		*coast_km = f.coast_km;
	return f.elevation;
}

// ---- sites ----

float site_weight(const world_site &s, float x, float z)
{
	// 1 on the site itself, fading to 0 over 700 units outside it, so 350 units out gives 0.5.
	// Towns use half_x as their radius; an airbase measures from its rectangle, which rounds the
	// corners of the fade.
	float outside;
	if (s.kind == WORLD_SITE_AIRBASE)
	{
		const float dx = std::max(0.0f, std::fabs(x - s.x) - s.half_x), dz = std::max(0.0f, std::fabs(z - s.z) - s.half_z);
		outside = std::sqrt(dx * dx + dz * dz);
	}
	else
		outside = std::max(0.0f, std::hypot(x - s.x, z - s.z) - s.half_x);
	return 1.0f - smoothstep(0.0f, 700.0f, outside);
}

// ---- rivers ----

struct river_distance
{
	float distance;   // from the river's middle
	float level;
	float width;
};

// Keeps the nearest point over several calls: best is replaced only by a closer one, so the caller
// must start it with a large distance. Point i needs a successor in the river.
void nearest_on_river(const world_river &r, int i, float x, float z, river_distance &best)
{
	const world_river_point &a = r.points[(std::size_t)i], &b = r.points[(std::size_t)i + 1];
	const float ex = b.x - a.x, ez = b.z - a.z;
	const float length2 = ex * ex + ez * ez;
	// Projects the place onto the segment; the clamp then holds it between the two ends. Two
	// points in the same spot would divide by zero and use the first end instead.
	float t = length2 > 0.0f ? ((x - a.x) * ex + (z - a.z) * ez) / length2 : 0.0f;
	t = std::clamp(t, 0.0f, 1.0f);
	const float dx = x - (a.x + ex * t), dz = z - (a.z + ez * t);
	const float d = std::sqrt(dx * dx + dz * dz);
	if (d < best.distance)
		best = {d, lerp(a.level, b.level, t), lerp(a.width, b.width, t)};
}

float bank_width(float width)
{
	return 6.0f + 0.08f * width;
}

// Banks get lower towards the sea: 0.3 at level 0, and the full 1.2 from level 1.8 upwards.
float bank_height(float level)
{
	return std::min(1.2f, 0.3f + level * 0.5f);
}

// ---- lakes ----

float lake_inside(const world_lake &l, float x, float z, std::uint32_t seed)
{
	// Positive in the water, 0 at the shore and 1 at the centre before the noise, measured in
	// radii. The noise adds up to 0.22 either way, which bends the ellipse into an irregular
	// shore.
	const float dx = (x - l.x) / l.radius_x, dz = (z - l.z) / l.radius_z;
	return 1.0f - std::sqrt(dx * dx + dz * dz) + 0.44f * (fbm(x / 1100.0f, z / 1100.0f, 3, seed + 21u) - 0.5f);
}

// The ground from the land, the rivers and the lakes; also fills the contours.
void sample_ground(const terrain_world &world, float x, float z, world_sample &s, bool with_lakes)
{
	// Order matters here: sites flatten the land first, rivers then cut into it, and lakes come
	// last and override both. build_lakes passes with_lakes as false to see the ground before any
	// lake shapes it.
	const base_fields base = lookup_base_fields(world, x, z);
	const float coast_km = base.coast_km;
	float e = base.elevation;
	for (const world_site &site : world.sites)
	{
		const float w = site_weight(site, x, z);
		if (w > 0.0f)
			e = lerp(e, site.level, w);
	}
	s.base = e;
	s.sea_depth = std::max(0.0f, -e);
	s.contour[CONTOUR_SEA] = e;
	// Also negative at sea; classify_world_cover tests the sea first, so the beach is left with
	// heights from 0 to 2.5.
	s.contour[CONTOUR_BEACH] = e - 2.5f;

	// rivers: each carves its valley; the nearest one holds its water and banks
	float carved = e;
	float river_edge = no_contour, bank_edge = no_contour;
	river_distance nearest = {no_contour, 0.0f, 0.0f};
	const int bx = std::clamp((int)(x / bucket_size), 0, buckets_across - 1);
	const int bz = std::clamp((int)(z / bucket_size), 0, buckets_across - 1);
	const std::vector<int> &bucket = world.segment_buckets[(std::size_t)bz * buckets_across + bx];
	std::size_t k = 0;
	// The bucket is sorted by segment and so grouped by river. The inner loop consumes one river's
	// whole run, which is why the continue below can skip a distant river without stalling the
	// loop.
	while (k < bucket.size())
	{
		const int river = world.segments[(std::size_t)bucket[k]].first;
		river_distance best = {no_contour, 0.0f, 0.0f};
		for (; k < bucket.size() && world.segments[(std::size_t)bucket[k]].first == river; k++)
			nearest_on_river(world.rivers[(std::size_t)river], world.segments[(std::size_t)bucket[k]].second, x, z, best);
		if (best.distance > river_reach)
			continue;
		const float half = best.width * 0.5f, bank = bank_width(best.width);
		// Valley sides are nearly flat in the lowlands and steep in the mountains: 0.03 up to
		// level 80, 0.48 from level 800.
		const float slope = 0.03f + 0.45f * smoothstep(80.0f, 800.0f, best.level);
		// Beyond the bank the valley climbs with the slope. For level 0 and width 160, a place 500
		// from the middle gets 0.3 + 0.03 * 401.2, about 12.3. From 1700 on a further 2 per unit,
		// 1000 by river_reach, brings the valley back up towards the land before the river drops
		// out.
		const float valley = best.level + bank_height(best.level) + slope * std::max(0.0f, best.distance - half - bank)
			+ std::max(0.0f, best.distance - 1700.0f) * 2.0f;
		// Taking the minimum means a valley can only lower the land, and where two valleys overlap
		// the deeper one wins.
		carved = std::min(carved, valley);
		// Compared by distance to the water's edge, not to the middle, so a wide river is not
		// beaten by a narrow one whose middle happens to be closer.
		if (best.distance - half < river_edge)
		{
			river_edge = best.distance - half;
			nearest = best;
		}
		bank_edge = std::min(bank_edge, best.distance - half - bank);
	}
	float h = carved;
	if (nearest.distance < no_contour)
	{
		// Water is flat at the river's level, and the bank ramps up from it to the bank's height.
		// Beyond that, dry land is held at least as high as the bank, so the river does not stand
		// above its surroundings; the sea, where e is negative, is not raised.
		const float half = nearest.width * 0.5f, bank = bank_width(nearest.width), bank_h = bank_height(nearest.level);
		if (nearest.distance < half)
			h = nearest.level;
		else if (nearest.distance < half + bank)
			h = nearest.level + bank_h * (nearest.distance - half) / bank;
		else if (e >= 0.0f)
			h = std::max(carved, nearest.level + bank_h);
	}
	s.contour[CONTOUR_RIVER] = river_edge;
	s.contour[CONTOUR_RIVER_BANK] = bank_edge;

	// lakes lie in bowls of their own
	s.contour[CONTOUR_LAKE] = no_contour;
	s.contour[CONTOUR_LAKE_SHORE] = no_contour;
	if (with_lakes)
	{
		for (const world_lake &l : world.lakes)
		{
			// Outside this box the lake touches neither height nor contours, which also saves the
			// noise for most places.
			const float reach = std::max(l.radius_x, l.radius_z) * 2.5f;
			if (std::fabs(x - l.x) > reach || std::fabs(z - l.z) > reach)
				continue;
			const float inside = lake_inside(l, x, z, world.seed);
			const float scale = std::min(l.radius_x, l.radius_z);
			// The smaller radius turns radii into rough map units. With inside at -0.1 and a scale
			// of 1000 the place is 100 units out, and the bowl there allows at most 12 above the
			// water. For the shore, max demands both conditions, ground under 1.2 above the water
			// and less than 40 units out, while min joins the shores of several lakes.
			s.contour[CONTOUR_LAKE] = std::min(s.contour[CONTOUR_LAKE], -inside * scale);
			if (inside > 0.0f)
				h = l.level;
			else
				h = std::min(h, l.level + 0.12f * (-inside * scale));
			// the shore: a low band just outside the water
			s.contour[CONTOUR_LAKE_SHORE] = std::min(s.contour[CONTOUR_LAKE_SHORE], std::max(h - (l.level + 1.2f), -inside * scale - 40.0f));
		}
	}
	// The lower bound puts the sea's surface at 0, since the land's own value is negative there.
	// The seabed survives only in base and sea_depth.
	h = std::clamp(h, 0.0f, 1990.0f);
	s.height = h;

	// snow above a wavering line; forests where the climate and the land allow
	s.contour[CONTOUR_SNOW] = base.snow_line - h;
	// Forest grows where its field exceeds this. Inland the bar sinks from 0.60 to 0.52; near the
	// shore and high up it rises. Above 1450 it is at least 1.22, more than the field's greatest
	// value of 1.06, so no trees grow there, and a site's extra 1 clears its ground the same way.
	float threshold = lerp(0.60f, 0.52f, smoothstep(6.0f, 22.0f, coast_km)) + 0.7f * smoothstep(1150.0f, 1450.0f, h)
		+ 0.4f * (1.0f - smoothstep(0.3f, 2.0f, coast_km));
	for (const world_site &site : world.sites)
		threshold += site_weight(site, x, z);
	// Scaling does not move the zero line: a threshold of 0.52 and a field of 0.6 give -80, inside
	// the forest.
	s.contour[CONTOUR_FOREST] = (threshold - base.forest) * 1000.0f;
	s.canopy = base.canopy;
}

// ---- building the world ----

world_river make_river_path(const terrain_world &world, float sx, float sz, float ex, float ez, float wander, std::uint32_t salt)
{
	// Bends a straight line from source to end into a winding path. The two must be apart, as the
	// length divides. Levels and widths stay 0 until set_river_levels fills them.
	world_river river;
	const float dx = ex - sx, dz = ez - sz;
	const float length = std::hypot(dx, dz);
	const float nx = -dz / length, nz = dx / length;
	// Steps of about 40 units and never fewer than one: a length of 1000 gives 26.
	const int steps = (int)(length / 40.0f) + 1;
	std::vector<world_river_point> raw;
	for (int i = 0; i <= steps; i++)
	{
		const float t = (float)i / (float)steps;
		// The sine takes the broad wander to nothing at both ends and lets it swing widest in the
		// middle.
		float offset = wander * (fbm(t * 2.2f, 0.5f + (float)salt, 3, world.seed + salt) - 0.5f) * 2.0f * std::sin(pi * t);
		// meanders grow towards the sea
		const float meander = (90.0f + 380.0f * t) * std::sin(2.0f * pi * t * length / 1700.0f + 4.0f * fbm(t * 5.0f, 2.0f, 2, world.seed + salt + 7u));
		// Fading the meanders in over the first 8% makes the path begin exactly at the source.
		offset += meander * smoothstep(0.0f, 0.08f, t);
		raw.push_back({sx + dx * t + nx * offset, sz + dz * t + nz * offset, 0.0f, 0.0f});
	}
	// even spacing along the path
	river.points.push_back(raw.front());
	float carried = 0.0f;
	for (std::size_t i = 1; i < raw.size(); i++)
	{
		const float segment = std::hypot(raw[i].x - raw[i - 1].x, raw[i].z - raw[i - 1].z);
		carried += segment;
		// Points are kept once 90 units of path have gathered. The last one is kept regardless, so
		// the path has at least two points and its final segment may be short.
		if (carried >= 90.0f || i + 1 == raw.size())
		{
			river.points.push_back(raw[i]);
			carried = 0.0f;
		}
	}
	return river;
}

bool on_map(float x, float z, float margin)
{
	return x >= margin && z >= margin && x <= DEMO_MAP_SIZE - margin && z <= DEMO_MAP_SIZE - margin;
}

// Levels fall along the river and never rise; the river ends where the sea begins.
void set_river_levels(const terrain_world &world, world_river &river, float end_level, bool ends_in_sea, float first_width, float last_width)
{
	// Needs at least two points, as the count less one divides below. Trimming comes first,
	// because depth and width depend on each point's share of the final length.
	std::vector<world_river_point> &p = river.points;
	if (ends_in_sea)
	{
		std::size_t end = p.size();
		// The search skips the first third of the path, so low ground near the source cannot end
		// the river early.
		for (std::size_t i = p.size() / 3; i < p.size(); i++)
		{
			if (raw_elevation(world, p[i].x, p[i].z, nullptr) < -1.5f)
			{
				// Keeps the first point below -1.5 and up to three more, so the mouth runs on into
				// the sea.
				end = std::min(p.size(), i + 4);
				break;
			}
		}
		p.resize(end);
	}
	float level = 1.0e9f;
	for (std::size_t i = 0; i < p.size(); i++)
	{
		const float t = (float)i / (float)(p.size() - 1);
		const float depth = 2.5f + 3.0f * t;
		// The running minimum carries the lowest level so far downstream. With a depth of 2.5,
		// ground of 100, 90 and 95 gives 97.5, 87.5 and 87.5: the river cuts through the rise
		// instead of climbing it.
		level = std::min(level, raw_elevation(world, p[i].x, p[i].z, nullptr) - depth);
		p[i].level = std::max(level, end_level);
		// The exponent holds back the widening near the source: from 40 to 160, halfway is about
		// 89 rather than 100.
		p[i].width = lerp(first_width, last_width, std::pow(t, 1.3f));
	}
	if (ends_in_sea)
		for (std::size_t i = 0; i < p.size(); i++)
			if (p[i].level < 0.0f)
				p[i].level = 0.0f;
}

void build_rivers(terrain_world &world)
{
	const float source_offsets[] = {-40.0f, -12.0f, 16.0f, 44.0f};
	std::uint32_t salt = 100;
	for (float v : source_offsets)
	{
		// u runs inland and v along the coast, both in kilometres; the next line turns them by 45
		// degrees into map axes. u = 116 and v = -12 land near x = 73500, z = 90500.
		const float u = 116.0f + 4.0f * (world_hash01((int)v, 1, world.seed) - 0.5f);
		float sx = (u + v) * root_half * 1000.0f, sz = (u - v) * root_half * 1000.0f;
		sx = std::clamp(sx, 6000.0f, DEMO_MAP_SIZE - 6000.0f);
		sz = std::clamp(sz, 6000.0f, DEMO_MAP_SIZE - 6000.0f);
		// the mouth: straight towards the sea until well out in it
		float ex = sx, ez = sz;
		// Walks down the diagonal in 500-unit steps until the seabed is below -4, or stops 2000
		// units from the map's edge.
		while (on_map(ex, ez, 2000.0f) && raw_elevation(world, ex, ez, nullptr) > -4.0f)
		{
			ex -= 500.0f * root_half;
			ez -= 500.0f * root_half;
		}
		world_river river = make_river_path(world, sx, sz, ex, ez, 6500.0f, salt);
		// A new salt for each river gives each its own wander; with a shared one they would all
		// bend alike.
		salt += 37;
		set_river_levels(world, river, 0.0f, true, 40.0f, 160.0f);
		river.tributary = false;
		world.rivers.push_back(river);
	}
	// tributaries from the hills between the main rivers
	const std::size_t mains = world.rivers.size();
	const float tributary_offsets[] = {-26.0f, 2.0f, 30.0f};
	for (float v : tributary_offsets)
	{
		const float u = 96.0f;
		const float sx = std::clamp((u + v) * root_half * 1000.0f, 6000.0f, DEMO_MAP_SIZE - 6000.0f);
		const float sz = std::clamp((u - v) * root_half * 1000.0f, 6000.0f, DEMO_MAP_SIZE - 6000.0f);
		// join the nearest main river about halfway down
		const world_river *target = nullptr;
		std::size_t join = 0;
		float best = 1.0e12f;
		for (std::size_t r = 0; r < mains; r++)
		{
			const world_river &main = world.rivers[r];
			// Only points between 40% and 75% of the way down can be joined, and every fourth is
			// enough for choosing one.
			for (std::size_t i = main.points.size() * 2 / 5; i < main.points.size() * 3 / 4; i += 4)
			{
				const float d = std::hypot(main.points[i].x - sx, main.points[i].z - sz);
				if (d < best)
				{
					best = d;
					target = &main;
					join = i;
				}
			}
		}
		if (!target)
			continue;
		// Copied, and target is not used after the push_back below, since that may move the rivers
		// and leave the pointer dangling. The next round searches again.
		const world_river_point end = target->points[join];
		world_river river = make_river_path(world, sx, sz, end.x, end.z, 2500.0f, salt);
		salt += 37;
		set_river_levels(world, river, end.level, false, 34.0f, 64.0f);
		river.tributary = true;
		world.rivers.push_back(river);
	}
}

void index_river_segments(terrain_world &world)
{
	world.segment_buckets.assign((std::size_t)buckets_across * buckets_across, {});
	world.segments.clear();
	for (std::size_t r = 0; r < world.rivers.size(); r++)
	{
		const world_river &river = world.rivers[r];
		for (std::size_t i = 0; i + 1 < river.points.size(); i++)
		{
			const int segment = (int)world.segments.size();
			// Segments are numbered river by river, so ascending numbers keep one river's segments
			// side by side; sample_ground's grouping rests on this.
			world.segments.push_back({(int)r, (int)i});
			const world_river_point &a = river.points[i], &b = river.points[i + 1];
			// The segment's box, widened by river_reach, goes into every bucket it touches, so a
			// query needs to look in one bucket only. For x from 10000 to 10090 that is 7800 to
			// 12290, buckets 15 to 24.
			const int x0 = std::max(0, (int)((std::min(a.x, b.x) - river_reach) / bucket_size));
			const int x1 = std::min(buckets_across - 1, (int)((std::max(a.x, b.x) + river_reach) / bucket_size));
			const int z0 = std::max(0, (int)((std::min(a.z, b.z) - river_reach) / bucket_size));
			const int z1 = std::min(buckets_across - 1, (int)((std::max(a.z, b.z) + river_reach) / bucket_size));
			for (int bz = z0; bz <= z1; bz++)
				for (int bx = x0; bx <= x1; bx++)
					world.segment_buckets[(std::size_t)bz * buckets_across + bx].push_back(segment);
		}
	}
	// segments of one river together, so a query finds each river's nearest point in one run
	for (std::vector<int> &bucket : world.segment_buckets)
		std::sort(bucket.begin(), bucket.end());
}

// A coarse distance for placing things: only every eighth point is measured, so it can be larger
// than the true distance to the river but not smaller.
float distance_to_rivers(const terrain_world &world, float x, float z)
{
	float best = 1.0e9f;
	for (const world_river &r : world.rivers)
		for (std::size_t i = 0; i < r.points.size(); i += 8)
			best = std::min(best, std::hypot(r.points[i].x - x, r.points[i].z - z));
	return best;
}

void build_lakes(terrain_world &world)
{
	// Tries hashed positions until three lakes are placed or 400 have failed, so there may be
	// fewer than three. The fixed second number in each hash call gives every property its own
	// independent value.
	for (int candidate = 0; candidate < 400 && world.lakes.size() < 3; candidate++)
	{
		const float x = 8000.0f + world_hash01(candidate, 7, world.seed) * (DEMO_MAP_SIZE - 16000.0f);
		const float z = 8000.0f + world_hash01(candidate, 8, world.seed) * (DEMO_MAP_SIZE - 16000.0f);
		float coast_km;
		const float e = raw_elevation(world, x, z, &coast_km);
		if (coast_km < 16.0f || coast_km > 52.0f || e < 40.0f || distance_to_rivers(world, x, z) < 6000.0f)
			continue;
		bool apart = true;
		for (const world_lake &l : world.lakes)
			apart = apart && std::hypot(l.x - x, l.z - z) > 18000.0f;
		if (!apart)
			continue;
		world_lake lake;
		lake.x = x;
		lake.z = z;
		lake.radius_x = 1000.0f + 1400.0f * world_hash01(candidate, 9, world.seed);
		lake.radius_z = 900.0f + 1200.0f * world_hash01(candidate, 10, world.seed);
		// the level: below the lowest ground around the shore, so no dam holds it
		float lowest = 1.0e9f;
		for (int a = 0; a < 64; a++)
		{
			const float angle = 2.0f * pi * (float)a / 64.0f;
			world_sample s;
			// Samples a ring 1.3 radii out with the river valleys included, so the river segments
			// must already be indexed.
			sample_ground(world, x + std::cos(angle) * lake.radius_x * 1.3f, z + std::sin(angle) * lake.radius_z * 1.3f, s, false);
			lowest = std::min(lowest, s.height);
		}
		// With the lowest ground at 57.3 the water stands at 55. Lakes that would come out below
		// 10 are given up.
		lake.level = std::floor(lowest - 2.0f);
		if (lake.level < 10.0f)
			continue;
		world.lakes.push_back(lake);
	}
}

// The lowest, highest and mean ground over a grid of (2 n + 1) x (2 m + 1) points
// reaching half_x and half_z from the centre.
void sample_site_ground(const terrain_world &world, float x, float z, float half_x, float half_z, int n, int m,
	float *low, float *high, float *mean)
{
	*low = 1.0e9f;
	*high = -1.0e9f;
	float sum = 0.0f;
	for (int j = -m; j <= m; j++)
		for (int i = -n; i <= n; i++)
		{
			// Takes the land before rivers and lakes, which the callers have kept at a distance. n
			// and m must be at least 1, as they divide.
			const float e = raw_elevation(world, x + half_x * (float)i / (float)n, z + half_z * (float)j / (float)m, nullptr);
			*low = std::min(*low, e);
			*high = std::max(*high, e);
			sum += e;
		}
	*mean = sum / (float)((2 * n + 1) * (2 * m + 1));
}

void build_sites(terrain_world &world)
{
	auto far_from_sites = [&](float x, float z, float distance) {
		for (const world_site &s : world.sites)
			if (std::hypot(s.x - x, s.z - z) < distance)
				return false;
		return true;
	};
	auto far_from_lakes = [&](float x, float z) {
		for (const world_lake &l : world.lakes)
			if (std::hypot(l.x - x, l.z - z) < std::max(l.radius_x, l.radius_z) * 2.0f + 2000.0f)
				return false;
		return true;
	};
	// airbases: long flat rectangles in the lowlands
	int airbases = 0;
	for (int candidate = 0; candidate < 3000 && airbases < 3; candidate++)
	{
		const float x = 6000.0f + world_hash01(candidate, 11, world.seed) * (DEMO_MAP_SIZE - 12000.0f);
		const float z = 6000.0f + world_hash01(candidate, 12, world.seed) * (DEMO_MAP_SIZE - 12000.0f);
		float coast_km;
		// Called for the coast distance alone. The cheap tests run first, and the sampling of the
		// ground only for candidates that pass them.
		raw_elevation(world, x, z, &coast_km);
		if (coast_km < 4.0f || coast_km > 30.0f || !far_from_sites(x, z, 16000.0f) || !far_from_lakes(x, z))
			continue;
		if (distance_to_rivers(world, x, z) < 3000.0f)
			continue;
		world_site site = {WORLD_SITE_AIRBASE, x, z, 1700.0f, 600.0f, 0.0f};
		// The second airbase lies along z instead of x. The swap must come before the sampling, so
		// that the ground tested is the ground used.
		if (airbases == 1)
			std::swap(site.half_x, site.half_z);
		float low, high, mean;
		sample_site_ground(world, x, z, site.half_x, site.half_z, 3, 2, &low, &high, &mean);
		if (high - low > 30.0f || low < 3.0f)
			continue;
		// The rounded mean balances cut and fill; the spread test above has limited how far the
		// land has to move.
		site.level = std::round(mean);
		world.sites.push_back(site);
		airbases++;
	}
	// towns: by the rivers and on the coast
	int towns = 0;
	for (int candidate = 0; candidate < 6000 && towns < 7; candidate++)
	{
		const float x = 6000.0f + world_hash01(candidate, 13, world.seed) * (DEMO_MAP_SIZE - 12000.0f);
		const float z = 6000.0f + world_hash01(candidate, 14, world.seed) * (DEMO_MAP_SIZE - 12000.0f);
		float coast_km;
		const float e = raw_elevation(world, x, z, &coast_km);
		const float river = distance_to_rivers(world, x, z);
		// The count decides the kind: the first two towns must be coastal, and riverside places
		// are considered only after both stand.
		const bool coastal = towns < 2 && coast_km > 1.2f && coast_km < 3.0f && river > 2500.0f;
		// A town's radius is 900, so the lower limit of 1300 leaves it clear of the river's middle
		// by about 400 units or more.
		const bool riverside = towns >= 2 && coast_km > 2.0f && coast_km < 40.0f && river > 1300.0f && river < 2600.0f;
		if ((!coastal && !riverside) || e < 3.0f || !far_from_sites(x, z, 9000.0f) || !far_from_lakes(x, z))
			continue;
		world_site site = {WORLD_SITE_TOWN, x, z, 900.0f, 900.0f, 0.0f};
		float low, high, mean;
		sample_site_ground(world, x, z, 900.0f, 900.0f, 2, 2, &low, &high, &mean);
		if (high - low > 40.0f || low < 2.0f)
			continue;
		site.level = std::round(mean);
		world.sites.push_back(site);
		towns++;
	}
}

// ---- fields ----

struct field_rectangle
{
	float x0, z0, x1, z1;
	std::uint32_t id;
};

// Finds the field around a place by starting from a 1024-unit square and cutting it again and
// again, following the side the place lies on. Choices depend only on the rectangle's id and size,
// so every place in one field arrives at the same rectangle and id. The seeds are constants, so
// the layout is the same for every world.
field_rectangle find_field_rectangle(float x, float z)
{
	const int row = (int)std::floor(z / 1024.0f);
	// Each row is shifted by 0 to 896 units in steps of 128, which breaks up the columns while all
	// edges stay on the lattice.
	const float offset = (float)(hash_int(row, 0, 77u) % 8) * 128.0f;
	const int column = (int)std::floor((x - offset) / 1024.0f);
	field_rectangle r = {(float)column * 1024.0f + offset, (float)row * 1024.0f, 0.0f, 0.0f, hash_int(column, row, 78u)};
	r.x1 = r.x0 + 1024.0f;
	r.z1 = r.z0 + 1024.0f;
	for (int depth = 0; depth < 6; depth++)
	{
		const float w = r.x1 - r.x0, h = r.z1 - r.z0;
		if (w <= 384.0f && h <= 384.0f)
			break;
		// About a quarter of the middle-sized rectangles stay whole, which mixes larger fields
		// among the small ones.
		if (w <= 768.0f && h <= 768.0f && (r.id & 3) == 0)
			break;
		// Cuts the longer side, so fields do not become thin strips; for a square a bit of the id
		// decides.
		const bool across_x = w > h || (w == h && (r.id & 4));
		const int cells = (int)((across_x ? w : h) / 128.0f);
		const int low = cells >= 4 ? 2 : 1, high = cells >= 4 ? cells - 2 : cells - 1;
		// A side of 1024 has 8 cells, so k runs from 2 to 6 and both parts keep at least 256
		// units.
		const int k = low + (int)((r.id >> 8) % (std::uint32_t)(high - low + 1));
		float &r0 = across_x ? r.x0 : r.z0, &r1 = across_x ? r.x1 : r.z1;
		const float at = across_x ? x : z;
		const int side = across_x ? 1 : 3;
		const float cut = r0 + 128.0f * (float)k;
		if (at < cut)
			r1 = cut;
		else
			r0 = cut;
		// The child's id comes from the parent's id, the axis and the side taken, so the two
		// halves go on to be cut differently.
		r.id = hash_int((int)r.id, at < cut ? side : side + 1, 79u);
	}
	return r;
}

}  // namespace

// The calling thread works as well, so a thread count of 1 or less still does every job, in order.
// With more, jobs overlap in time and must not write to the same data. It returns only when all
// are finished.
void run_terrain_jobs(int jobs, int threads, const std::function<void(int)> &job)
{
	std::atomic<int> next{0};
	auto work = [&]() {
		// The atomic increment hands each number to one thread only, and quick threads simply
		// fetch more, which evens out uneven jobs.
		for (int j; (j = next++) < jobs;)
			job(j);
	};
	std::vector<std::thread> pool;
	for (int t = 1; t < threads; t++)
		pool.emplace_back(work);
	work();
	for (std::thread &t : pool)
		t.join();
}

float world_hash01(int x, int z, std::uint32_t seed)
{
	// 24 bits fit a float exactly, so the largest value, 16777215 / 16777216, stays below 1. With
	// 32 bits it could round up to 1.
	return (float)(hash_int(x, z, seed) & 0xFFFFFF) / 16777216.0f;
}

void build_terrain_world(terrain_world &world, std::uint32_t seed, int threads)
{
	world = terrain_world{};
	world.seed = seed;
	world.base_grid.resize((std::size_t)base_grid_points * base_grid_points);
	// The grid has its full size before the threads start, and each job writes only its own row,
	// so no lock is needed.
	run_terrain_jobs(base_grid_points, threads, [&](int j) {
		for (int i = 0; i < base_grid_points; i++)
			world.base_grid[(std::size_t)j * base_grid_points + i] = compute_base_fields((float)(i * base_grid_spacing), (float)(j * base_grid_spacing), seed);
	});
	// Rivers need only the grid. Lakes need the indexed segments, as they sample carved ground,
	// and sites keep away from both. With the sites last, lake levels are taken from land that no
	// site has flattened.
	build_rivers(world);
	index_river_segments(world);
	build_lakes(world);
	build_sites(world);
}

void sample_terrain_world(const terrain_world &world, float x, float z, world_sample &sample)
{
	sample_ground(world, x, z, sample, true);
}

// The contours overlap, so the order of the tests settles the cover. Values of 1.5 for the sea, -1
// for the beach and -5 for the river give river, since it is asked before the beach.
int classify_world_cover(const float contour[NUM_WORLD_CONTOURS])
{
	if (contour[CONTOUR_SEA] < 0.0f)
		return WORLD_COVER_SEA;
	if (contour[CONTOUR_LAKE] < 0.0f)
		return WORLD_COVER_LAKE;
	if (contour[CONTOUR_RIVER] < 0.0f)
		return WORLD_COVER_RIVER;
	if (contour[CONTOUR_BEACH] < 0.0f)
		return WORLD_COVER_BEACH;
	if (contour[CONTOUR_RIVER_BANK] < 0.0f || contour[CONTOUR_LAKE_SHORE] < 0.0f)
		return WORLD_COVER_BANK;
	if (contour[CONTOUR_SNOW] < 0.0f)
		return WORLD_COVER_SNOW;
	if (contour[CONTOUR_FOREST] < 0.0f)
		return WORLD_COVER_FOREST;
	return WORLD_COVER_OPEN;
}

int get_world_open_ground_type(const terrain_world &world, float x, float z, float rectangle[4])
{
	const field_rectangle r = find_field_rectangle(x, z);
	rectangle[0] = r.x0;
	rectangle[1] = r.z0;
	rectangle[2] = r.x1;
	rectangle[3] = r.z1;
	// Everything below is judged at the rectangle's centre, not at the place asked for, so one
	// field has one type throughout.
	const float cx = (r.x0 + r.x1) * 0.5f, cz = (r.z0 + r.z1) * 0.5f;
	for (const world_site &site : world.sites)
		if (site_weight(site, cx, cz) > 0.2f)
			return TERRAIN_TYPE_LAND;
	float coast_km;
	const float centre = raw_elevation(world, cx, cz, &coast_km);
	// Farming stops somewhere between 260 and 350, differing by field, so the upper edge of the
	// farmland is ragged rather than a contour line.
	const float farm_limit = 260.0f + 90.0f * world_hash01((int)(r.id & 0xffff), 5, world.seed);
	if (coast_km < 0.6f || centre > farm_limit || world_hash01((int)r.id, 6, world.seed) < 0.12f)
		return TERRAIN_TYPE_LAND;
	// mostly grass and green crops, some ripe, some ploughed
	static const int field_types[] = {
		TERRAIN_TYPE_FIELD6, TERRAIN_TYPE_FIELD6, TERRAIN_TYPE_FIELD6, TERRAIN_TYPE_FIELD6, TERRAIN_TYPE_FIELD7,
		TERRAIN_TYPE_FIELD7, TERRAIN_TYPE_FIELD7, TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, TERRAIN_TYPE_FIELD4,
		TERRAIN_TYPE_FIELD11, TERRAIN_TYPE_FIELD1, TERRAIN_TYPE_FIELD2, TERRAIN_TYPE_FIELD9, TERRAIN_TYPE_FIELD5,
		TERRAIN_TYPE_FIELD3,
	};
	// Repeats in the table set the odds: of 16 entries FIELD6 has four, FIELD7 three and LAND two.
	return field_types[(r.id >> 4) % std::size(field_types)];
}

bool check_world_square_in_one_field(const terrain_world &world, float x0, float z0, float size)
{
	// The rectangle at the square's centre is the only one that could contain it all. Touching an
	// edge still counts as inside.
	const field_rectangle r = find_field_rectangle(x0 + size * 0.5f, z0 + size * 0.5f);
	if (x0 >= r.x0 && z0 >= r.z0 && x0 + size <= r.x1 && z0 + size <= r.z1)
		return true;
	// grassland all through needs no cutting either
	for (int j = 0; j < 2; j++)
		for (int i = 0; i < 2; i++)
		{
			float rectangle[4];
			if (get_world_open_ground_type(world, x0 + size * (0.25f + 0.5f * (float)i), z0 + size * (0.25f + 0.5f * (float)j), rectangle) != TERRAIN_TYPE_LAND)
				return false;
		}
	// Four samples stand for the whole square only while they are close together: at 512 they are
	// 256 units apart. Larger squares are refused even when all four are grassland.
	return size <= 512.0f;
}

// The cover only separates sea from land. On land the tints are laid over one another in order, so
// the rock, coming last, shows through the white on steep slopes.
void get_world_cover_colour(const terrain_world &world, int cover, float x, float z, const world_sample &s, float slope, std::uint8_t rgb[3])
{
	float r, g, b;
	if (cover == WORLD_COVER_SEA)
	{
		// shallows are light, the deep sea dark
		const float deep = smoothstep(0.0f, 45.0f, s.sea_depth);
		r = lerp(150.0f, 40.0f, deep);
		g = lerp(235.0f, 120.0f, deep);
		b = lerp(225.0f, 185.0f, deep);
	}
	else
	{
		// one tint for every cover of the land, so that neighbouring covers share their
		// points: lush low down, dry higher up, bare rock on steep mountain sides
		const float grain = fbm(x / 260.0f, z / 260.0f, 2, world.seed + 51u) - 0.5f;
		const float broad = fbm(x / 3000.0f, z / 3000.0f, 2, world.seed + 52u) - 0.5f;
		const float high = smoothstep(500.0f, 1200.0f, s.height);
		r = lerp(220.0f, 240.0f, high) + 30.0f * grain + 40.0f * broad;
		g = lerp(240.0f, 222.0f, high) + 25.0f * grain + 20.0f * broad;
		b = lerp(205.0f, 190.0f, high) + 10.0f * grain;
		// white towards the snow, which takes its colour from its texture
		const float snowy = smoothstep(1350.0f, 1600.0f, s.height);
		r = lerp(r, 250.0f, snowy);
		g = lerp(g, 250.0f, snowy);
		b = lerp(b, 252.0f, snowy);
		// A product, so rock needs both steepness and height: a steep bank below 350 keeps its
		// green.
		const float rock = smoothstep(0.45f, 0.9f, slope) * smoothstep(350.0f, 900.0f, s.height);
		r = lerp(r, 165.0f, rock);
		g = lerp(g, 150.0f, rock);
		b = lerp(b, 140.0f, rock);
	}
	// The grain can push a channel past its range, red to 240 + 15 + 20 = 275 for example, and
	// converting such a float to a byte is undefined, so the clamp comes first.
	rgb[0] = (std::uint8_t)std::clamp(r, 0.0f, 255.0f);
	rgb[1] = (std::uint8_t)std::clamp(g, 0.0f, 255.0f);
	rgb[2] = (std::uint8_t)std::clamp(b, 0.0f, 255.0f);
}
