// Line-of-sight queries over the generator's demo map.
//
// Terrain alone: segments of an AI's scan (up to 3000 units, from 5 to 100 above the
// ground to a point 2 above it) against the trees, and the ground crossing of a weapon
// falling from 500 above to 50 below.
//
// A full sector: the sector of the map with the most trees holds 400 test entities (cubes
// with collision triangles or a box, and moving aircraft), and segments of 300 to 1500
// units run across it low over the ground: the entity test, the tree test, and both as
// the AI asks them. Segments above the sector's tallest structure show the early reject.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/geometry/geometry_world.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

constexpr int BATCH = 1024;
constexpr int SECTOR_ENTITIES = 400;

struct segment
{
	vec3d from, to;
};

std::uint32_t seed = 12345;

float next_random(void)
{
	seed = seed * 1103515245u + 12345u;
	return (float)((seed >> 8) & 0xffffff) / 16777216.0f;
}

temporary_folder *root;
int full_column, full_row;   // the sector with the most trees

bool load_world(void)
{
	static int loaded = -1;
	if (loaded >= 0)
		return loaded == 1;
	loaded = 0;
	root = new temporary_folder;
	std::string error;
	if (!copy_demo_installation(root->path, {"terrain"}, &error) || chdir(root->file("fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root->path.c_str());
	if (load_3d_terrain("..\\common\\maps\\map1\\terrain") != 1)
		return false;
	initialise_terrain_type_classes();
	load_geometry_shapes();
	start_geometry_world(terrain_3d_map.columns, terrain_3d_map.rows, 102400);
	set_delta_time(1.0f / 30.0f);

	int most = -1;
	for (int row = 0; row < terrain_3d_map.rows; row++)
		for (int column = 0; column < terrain_3d_map.columns; column++)
		{
			const terrain_3d_tree_data *trees;
			const int count = get_terrain_3d_sector_trees(column, row, &trees);
			if (count > most)
			{
				most = count;
				full_column = column;
				full_row = row;
			}
		}

	// the full sector: a grid of 20 x 20 entities 90 apart, every fifth an aircraft flying
	const int shapes[] = {SHAPE_TRIANGLES, SHAPE_BOX, SHAPE_TRIANGLES, SHAPE_BOX};
	for (int i = 0; i < SECTOR_ENTITIES; i++)
	{
		const float x = (float)(full_column * 2048 + 124 + (i % 20) * 90);
		const float z = (float)(full_row * 2048 + 124 + (i / 20) * 90);
		const float ground = get_terrain_elevation(x, z, nullptr);
		if (i % 5 == 4)
		{
			entity *aircraft = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_AIRCRAFT, {x, ground + 30.0f, z});
			get_geometry_data(aircraft)->motion = {0.0f, 0.0f, 40.0f};
		}
		else
			create_geometry_entity(ENTITY_TYPE_OBJECT, shapes[i % 4], {x, ground, z});
	}
	get_geometry_data(get_geometry_sector(full_column, full_row))->tallest_structure = 0.0f;
	float tallest = 0.0f;
	for (entity *en = get_local_entity_first_child(get_geometry_sector(full_column, full_row), LIST_TYPE_SECTOR); en;
		 en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
		tallest = std::fmax(tallest, get_geometry_data(en)->position.y + 10.0f);
	get_geometry_data(get_geometry_sector(full_column, full_row))->tallest_structure = tallest;
	loaded = 1;
	return true;
}

float ground_at(float x, float z)
{
	return get_terrain_elevation(x, z, nullptr);
}

// Scan segments anywhere on the map.
std::vector<segment> map_segments(void)
{
	seed = 12345;
	std::vector<segment> segments(BATCH);
	for (segment &s : segments)
	{
		const float x = 3000.0f + next_random() * (terrain_3d_map.maximum_x - 6000.0f);
		const float z = 3000.0f + next_random() * (terrain_3d_map.maximum_z - 6000.0f);
		const float length = 200.0f + next_random() * 2800.0f, angle = next_random() * 6.2831853f;
		const float tx = x + length * std::sin(angle), tz = z + length * std::cos(angle);
		s.from = {x, ground_at(x, z) + 5.0f + next_random() * 95.0f, z};
		s.to = {tx, ground_at(tx, tz) + 2.0f, tz};
	}
	return segments;
}

// Segments low over the full sector, or above its tallest structure.
std::vector<segment> sector_segments(bool high)
{
	seed = 54321;
	std::vector<segment> segments(BATCH);
	const float x0 = (float)(full_column * 2048), z0 = (float)(full_row * 2048);
	const float tallest = get_geometry_data(get_geometry_sector(full_column, full_row))->tallest_structure;
	for (segment &s : segments)
	{
		const float x = x0 + 100.0f + next_random() * 1848.0f, z = z0 + 100.0f + next_random() * 1848.0f;
		const float length = 300.0f + next_random() * 1200.0f, angle = next_random() * 6.2831853f;
		const float tx = x + length * std::sin(angle), tz = z + length * std::cos(angle);
		if (high)
		{
			s.from = {x, tallest + 50.0f, z};
			s.to = {tx, tallest + 20.0f, tz};
		}
		else
		{
			s.from = {x, ground_at(x, z) + 3.0f + next_random() * 30.0f, z};
			s.to = {tx, ground_at(tx, tz) + 3.0f, tz};
		}
	}
	return segments;
}

enum query_kind
{
	QUERY_TREES,
	QUERY_ENTITIES,
	QUERY_BOTH,
	QUERY_GROUND,
};

void run(benchmark::State &state, const std::vector<segment> &segments, query_kind kind)
{
	int blocked = 0;
	for (auto _ : state)
	{
		blocked = 0;
		for (const segment &s : segments)
		{
			vec3d point, normal;
			switch (kind)
			{
				case QUERY_TREES:
					blocked += get_terrain_line_of_sight_collision(&s.from, &s.to, &point, &normal, 0, 1);
					break;
				case QUERY_ENTITIES:
					blocked += get_line_of_sight_collision_entity(nullptr, nullptr, &s.from, &s.to, &point, &normal) != nullptr;
					break;
				case QUERY_BOTH:
					blocked += get_line_of_sight_collision_entity(nullptr, nullptr, &s.from, &s.to, &point, &normal) != nullptr
						|| get_terrain_line_of_sight_collision(&s.from, &s.to, &point, &normal, 0, 1);
					break;
				case QUERY_GROUND:
				{
					const vec3d above = {s.from.x, s.from.y + 500.0f, s.from.z}, below = {s.to.x, s.to.y - 52.0f, s.to.z};
					blocked += get_line_terrain_intersection(&above, &below, &point) != TERRAIN_CLASS_NONE;
					break;
				}
			}
		}
		benchmark::DoNotOptimize(blocked);
	}
	state.SetItemsProcessed(state.iterations() * (std::int64_t)segments.size());
	state.counters["blocked_share"] = (double)blocked / (double)segments.size();
}

void BM_map(benchmark::State &state, query_kind kind)
{
	if (!load_world())
	{
		state.SkipWithError("no demo map");
		return;
	}
	run(state, map_segments(), kind);
}
BENCHMARK_CAPTURE(BM_map, trees, QUERY_TREES);
BENCHMARK_CAPTURE(BM_map, ground_crossing, QUERY_GROUND);

void BM_full_sector(benchmark::State &state, query_kind kind, bool high)
{
	if (!load_world())
	{
		state.SkipWithError("no demo map");
		return;
	}
	run(state, sector_segments(high), kind);
	const terrain_3d_tree_data *trees;
	state.counters["trees_in_sector"] = get_terrain_3d_sector_trees(full_column, full_row, &trees);
}
BENCHMARK_CAPTURE(BM_full_sector, entities, QUERY_ENTITIES, false);
BENCHMARK_CAPTURE(BM_full_sector, trees, QUERY_TREES, false);
BENCHMARK_CAPTURE(BM_full_sector, entities_and_trees, QUERY_BOTH, false);
BENCHMARK_CAPTURE(BM_full_sector, entities_above_tallest, QUERY_ENTITIES, true);

}  // namespace

BENCHMARK_MAIN();
