// The terrain over the generator's demo map.
//
// Elevation queries: random points over the whole map through the shared record, and
// points along a flight path (a helicopter's ground checks, a few units apart) through
// a record of the caller's own, whose cached triangle answers most of them; the same
// path with the cache cleared each time shows what the cache saves; and the engine's
// profile of every sector.
//
// Terrain frames: the sectors around a viewpoint drawn through the 3D device, low over
// the hills and high over the coast, at 640 x 480 and 1920 x 1080; the counters split a
// frame's time between culling (the sectors that show inserted into the scene, with the
// frame's lit normals), transform and lighting (the scene drawn: the points and polygons
// handed to the device) and rasterizing (the device drawing them at the frame's end).

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/terrain/terrain.h"
#include "tools/terrain_preview/terrain_view.h"

namespace {

constexpr int BATCH = 4096;

bool load_demo_map(void)
{
	static bool loaded = false;
	if (loaded)
		return true;
	const std::string root = std::string(FX_BENCH_DATA) + "/demo_map";
	struct stat generator, made;
	if (stat(FXGEN_EXECUTABLE, &generator) != 0 || stat((root + "/made").c_str(), &made) != 0 || made.st_mtime < generator.st_mtime)
	{
		const std::string command = "rm -rf " + root + " && " + FXGEN_EXECUTABLE + " " + root + " terrain textures > /dev/null && touch " + root + "/made";
		if (std::system(command.c_str()) != 0)
			return false;
	}
	if (chdir((root + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root.c_str());
	loaded = load_3d_terrain("..\\common\\maps\\map1\\terrain") == 1;
	return loaded;
}

std::vector<vec3d> random_points(void)
{
	std::vector<vec3d> points(BATCH);
	std::uint32_t seed = 12345;
	auto next = [&]() {
		seed = seed * 1103515245u + 12345u;
		return (float)((seed >> 8) & 0xffffff) / 16777216.0f;
	};
	for (vec3d &p : points)
		p = {next() * terrain_3d_map.maximum_x, 0.0f, next() * terrain_3d_map.maximum_z};
	return points;
}

// A low flight over hills and along a valley: 4 units apart, turning slowly.
std::vector<vec3d> flight_path(void)
{
	std::vector<vec3d> points(BATCH);
	float x = 40000.0f, z = 70000.0f, heading = 0.6f;
	for (vec3d &p : points)
	{
		heading += 0.002f;
		x += 4.0f * std::sin(heading);
		z += 4.0f * std::cos(heading);
		p = {x, 0.0f, z};
	}
	return points;
}

// Runs query over the points as one batch an iteration.
void run_queries(benchmark::State &state, const std::vector<vec3d> &points, float (*query)(float x, float z, terrain_point_data *data), bool own_record)
{
	terrain_point_data data{};
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (const vec3d &p : points)
			sum += query(p.x, p.z, own_record ? &data : nullptr);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}

float query_elevation(float x, float z, terrain_point_data *data)
{
	return get_terrain_elevation(x, z, data);
}

float query_elevation_without_cache(float x, float z, terrain_point_data *data)
{
	clear_terrain_point_data(data);
	return get_terrain_elevation(x, z, data);
}

float query_grid_elevation(float x, float z, terrain_point_data *)
{
	return get_terrain_grid_elevation(x, z);
}

void BM_elevation(benchmark::State &state, bool flight, float (*query)(float x, float z, terrain_point_data *data), bool own_record)
{
	if (!load_demo_map())
	{
		state.SkipWithError("no demo map");
		return;
	}
	if (query == query_grid_elevation && !terrain_3d_elevation_grid.heights)
		create_terrain_elevation_grid(512.0f);
	run_queries(state, flight ? flight_path() : random_points(), query, own_record);
}
BENCHMARK_CAPTURE(BM_elevation, random_points, false, query_elevation, false);
BENCHMARK_CAPTURE(BM_elevation, flight_path_own_record, true, query_elevation, true);
BENCHMARK_CAPTURE(BM_elevation, flight_path_no_cache, true, query_elevation_without_cache, true);
BENCHMARK_CAPTURE(BM_elevation, grid_random_points, false, query_grid_elevation, false);

// The engine's own profile: 4 x 4 queries in every sector of the map, in map order,
// through the shared record.
void BM_elevation_every_sector(benchmark::State &state)
{
	if (!load_demo_map())
	{
		state.SkipWithError("no demo map");
		return;
	}
	for (auto _ : state)
		profile_terrain_elevation(4);
	state.SetItemsProcessed(state.iterations() * terrain_3d_map.rows * terrain_3d_map.columns * 16);
}
BENCHMARK(BM_elevation_every_sector)->Unit(benchmark::kMillisecond);

struct frame_viewpoint
{
	float x, z, above, heading, pitch;
};

const frame_viewpoint low_over_hills = {72000.0f, 66000.0f, 60.0f, 40.0f, -4.0f};
const frame_viewpoint high_over_coast = {52000.0f, 26000.0f, 2500.0f, 25.0f, -15.0f};

void BM_terrain_frame(benchmark::State &state, const frame_viewpoint &at, int width, int height)
{
	if (!load_demo_map())
	{
		state.SkipWithError("no demo map");
		return;
	}
	terrain_view view;
	if (!open_terrain_view(view, width, height))
	{
		state.SkipWithError("no 3D device or texture bank");
		return;
	}
	const float ground = get_terrain_elevation(at.x, at.z, nullptr);
	set_terrain_view_eye(view, at.x, ground + at.above, at.z, at.heading, at.pitch);
	draw_terrain_view(view);   // warm-up
	using clock = std::chrono::steady_clock;
	double culling = 0.0, transform = 0.0, rasterizing = 0.0;
	for (auto _ : state)
	{
		begin_terrain_view_frame(view);
		const auto t0 = clock::now();
		insert_terrain_view(view);
		const auto t1 = clock::now();
		draw_terrain_view_scene(view);
		const auto t2 = clock::now();
		end_terrain_view_frame(view);
		const auto t3 = clock::now();
		culling += std::chrono::duration<double, std::milli>(t1 - t0).count();
		transform += std::chrono::duration<double, std::milli>(t2 - t1).count();
		rasterizing += std::chrono::duration<double, std::milli>(t3 - t2).count();
	}
	const double frames = (double)state.iterations();
	state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
	state.counters["cull_ms"] = culling / frames;
	state.counters["transform_light_ms"] = transform / frames;
	state.counters["raster_ms"] = rasterizing / frames;
	state.counters["sectors"] = view.sectors_drawn;
	close_terrain_view(view);
}
BENCHMARK_CAPTURE(BM_terrain_frame, low_over_hills_640x480, low_over_hills, 640, 480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_terrain_frame, low_over_hills_1920x1080, low_over_hills, 1920, 1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_terrain_frame, high_over_coast_640x480, high_over_coast, 640, 480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_terrain_frame, high_over_coast_1920x1080, high_over_coast, 1920, 1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
