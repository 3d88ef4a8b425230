// A busy battle: 50 explosions, 200 smoke lists (fires, dust, smoke columns and moving
// trails) and 500 debris fragments updated and drawn each frame by the game's main view
// at 1920 x 1080 on 8 rasterizer threads, over the hills of the demo map. The counters
// give the frame rate, the share of the frame spent outside the rasterizer, and the
// update pass alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "bench/world/world_bench_data.h"
#include "engine/platform/raster/raster.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"
#include "tools/worldview/world_weapons.h"

namespace {

// One view serves every benchmark run: each run opens it through open_world_bench_data, and main
// closes it once after the last. The picture writer closes it itself.
world_view view;

// BURSTS times FRAGMENTS gives the 500 debris fragments. FRAME is a fixed step, so the simulated
// battle does not depend on how long a frame really takes.
constexpr int EXPLOSIONS = 50, SMOKE_LISTS = 200, BURSTS = 10, FRAGMENTS = 50;
constexpr float FRAME = 1.0f / 30.0f;

// Turns an offset from the viewer into a world position. It reads main_vp at the time of the call,
// so the eye has to be set before place_battle runs.
vec3d in_front(float right, float ahead, float up)
{
	const viewpoint &eye = main_vp;
	vec3d p = eye.position;
	// Indexing from &p.x relies on x, y and z lying one after the other in vec3d. Rows 0 and 2 of
	// the attitude serve as the right and ahead axes.
	for (int i = 0; i < 3; i++)
		(&p.x)[i] += eye.attitude[0][i] * right + eye.attitude[2][i] * ahead;
	// The y gathered in the loop is replaced here, so up is measured from the ground and not from
	// the eye.
	p.y = get_fixed_ground_height(p.x, p.z, p.y) + up;
	return p;
}

// trails and trail_centres run in parallel: the same i names a generator and the centre of its
// circle. Bursts are kept as entity indices because their entities go away and are replaced during
// the run.
struct battle
{
	std::vector<entity *> trails;
	std::vector<vec3d> trail_centres;
	std::vector<int> bursts;
	float time = 0.0f;
};

// Burst k has a fixed place in a staggered row: k = 4 stands 40 to the left and 370 ahead. A
// replacement therefore appears where the spent one was thrown.
entity *make_burst(int k)
{
	const vec3d p = in_front(-200.0f + 40.0f * (float)k, 350.0f + 20.0f * (float)(k % 3), 5.0f);
	return create_local_entity(ENTITY_TYPE_PARTICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_PARTICLE_COUNT, FRAGMENTS, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_INITIAL_SPEED, 25.0f, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, 13, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z,
		ENTITY_ATTR_END);
}

void place_battle(battle &b)
{
	open_world_view_entities();
	// The fixed seed comes before any entity is created, so each battle starts from the same
	// random sequence.
	set_random_seed(3);
	for (int i = 0; i < EXPLOSIONS; i++)
	{
		// The starting states run from 0.1 to 0.835 (i = 49), which spreads the explosions over
		// different stages of their animation.
		const vec3d p = in_front(-250.0f + 10.0f * (float)i, 300.0f + 8.0f * (float)(i % 7), 2.0f);
		// playing for as long as the benchmark runs
		create_local_entity(ENTITY_TYPE_EXPLOSION, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, i % 2 ? 1292 : 1293, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_SCALE, 4.0f + (float)(i % 5), ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_EXPLOSION_STATE, 0.1f + 0.015f * (float)i,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, 1.0e5f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_END);
	}
	const int sprite_types[] = {4, 5, 7, 8, 9, 10, 12};
	for (int i = 0; i < SMOKE_LISTS; i++)
	{
		// Every fourth list is a moving trail, 50 of the 200. The other 150 stay near the ground
		// and go through all seven sprite types, since 4 and 7 share no factor.
		const bool trail = i % 4 == 0;
		const int type = trail ? 0 : sprite_types[i % 7];
		const vec3d p = in_front(-300.0f + 3.0f * (float)i, 250.0f + 2.0f * (float)(i % 50), trail ? 40.0f : 1.0f);
		entity *en = create_local_entity(ENTITY_TYPE_SMOKE_LIST, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			(int)ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_PARTICLE, ENTITY_ATTR_INT_VALUE, INT_TYPE_SMOKE_TYPE, type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_INFINITE_GENERATOR, 1, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_GENERATOR_LIFETIME, 1.0f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY,
			trail ? 0.05f : 0.5f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SMOKE_LIFETIME, trail ? 4.0f : 8.0f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x,
			p.y, p.z, ENTITY_ATTR_END);
		if (trail)
		{
			b.trails.push_back(en);
			b.trail_centres.push_back(p);
		}
	}
	for (int k = 0; k < BURSTS; k++)
		b.bursts.push_back(get_local_entity_index(make_burst(k)));
}

// One simulation update: the trails' generators circle, spent bursts are thrown again.
void update_battle(battle &b)
{
	b.time += FRAME;
	for (size_t i = 0; i < b.trails.size(); i++)
	{
		// The angle grows by 1.5 radians a second, so a circle of radius 30 takes about 4.2
		// seconds. Adding i keeps the trails out of step with each other.
		const float a = b.time * 1.5f + (float)i;
		const vec3d p = {b.trail_centres[i].x + 30.0f * std::cos(a), b.trail_centres[i].y, b.trail_centres[i].z + 30.0f * std::sin(a)};
		set_local_entity_vec3d(b.trails[i], VEC3D_TYPE_POSITION, &p);
	}
	set_delta_time(FRAME);
	update_local_entities();
	// A slot that no longer holds a particle entity means the burst is spent. The new burst may
	// get another slot, so its index is stored again.
	for (int k = 0; k < BURSTS; k++)
		if (get_local_entity_type(get_local_entity_from_index(b.bursts[(size_t)k])) != ENTITY_TYPE_PARTICLE)
			b.bursts[(size_t)k] = get_local_entity_index(make_burst(k));
}

void BM_busy_battle_frame(benchmark::State &state, int width, int height, int threads)
{
	if (!open_world_bench_data(view))
	{
		state.SkipWithError("no world installation");
		return;
	}
	set_world_view_size(view, width, height);
	raster_set_worker_count(threads);
	set_world_view_eye(world_eyes[0]);
	battle b;
	place_battle(b);
	for (int i = 0; i < 90; i++)   // three seconds: the smoke rings fill
		update_battle(b);
	// One draw before the timed loop keeps the cost of the first frame out of the figures.
	draw_world_view(view);
	double total = 0.0, raster = 0.0, update = 0.0;
	int frames = 0;
	for (auto _ : state)
	{
		// finish_nanoseconds is treated as a running total: the difference across the frame, times
		// 1e-6, is that frame's share in milliseconds.
		const std::uint64_t raster_before = raster_get_statistics()->finish_nanoseconds;
		const auto t0 = std::chrono::steady_clock::now();
		update_battle(b);
		const auto t1 = std::chrono::steady_clock::now();
		draw_world_view(view);
		const auto t2 = std::chrono::steady_clock::now();
		update += std::chrono::duration<double, std::milli>(t1 - t0).count();
		total += std::chrono::duration<double, std::milli>(t2 - t0).count();
		raster += (double)(raster_get_statistics()->finish_nanoseconds - raster_before) * 1e-6;
		frames++;
	}
	int fragments = 0;
	for (int index : b.bursts)
		fragments += get_local_entity_int_value(get_local_entity_from_index(index), INT_TYPE_PARTICLE_COUNT);
	state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
	state.counters["frame_ms"] = total / frames;
	state.counters["update_ms"] = update / frames;
	state.counters["raster_ms"] = raster / frames;
	// With 20 ms in total and 15 ms in the rasterizer the share is 0.25.
	state.counters["outside_raster_share"] = total > 0.0 ? (total - raster) / total : 0.0;
	state.counters["fragments"] = fragments;
	clear_world_view_weapons();
}

// The battle's frame after `frames` updates, seen from one of the world's viewpoints, its
// colour and depth buffers written raw to file_name: two builds that should draw the same
// picture give the same bytes.
int write_battle_picture(const char *file_name, int frames, int eye)
{
	if (!open_world_bench_data(view) || eye < 0 || eye >= (int)std::size(world_eyes))
		return 1;
	set_world_view_size(view, 1920, 1080);
	raster_set_worker_count(8);
	set_world_view_eye(world_eyes[eye]);
	battle b;
	place_battle(b);
	for (int i = 0; i < frames; i++)
	{
		update_battle(b);
		// Draws begin after 90 updates. The default 95 frames give five draws here and a last one
		// after the loop; 90 or fewer give only the last.
		if (i >= 90)
			draw_world_view(view);
	}
	draw_world_view(view);
	FILE *f = std::fopen(file_name, "wb");
	if (!f)
		return 1;
	const bool written = std::fwrite(view.colour.data(), 2, view.colour.size(), f) == view.colour.size() &&
		std::fwrite(view.depth.data(), 2, view.depth.size(), f) == view.depth.size();
	clear_world_view_weapons();
	close_world_view(view);
	// fclose is evaluated first, so the file is closed even after a short write, and an error in
	// the final flush also returns 1.
	return std::fclose(f) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
	// --picture=FILE [FRAMES [EYE]]: one frame written for comparison instead of timing
	if (argc >= 2 && std::strncmp(argv[1], "--picture=", 10) == 0)
		return write_battle_picture(argv[1] + 10, argc >= 3 ? std::atoi(argv[2]) : 95, argc >= 4 ? std::atoi(argv[3]) : 0);
	// Real time is used because the rasterizer's work on other threads would not show in the main
	// thread's CPU time.
	benchmark::RegisterBenchmark("BM_busy_battle_frame/1920x1080/8_threads", BM_busy_battle_frame, 1920, 1080, 8)
		->Unit(benchmark::kMillisecond)
		->UseRealTime();
	benchmark::RegisterBenchmark("BM_busy_battle_frame/1920x1080/1_thread", BM_busy_battle_frame, 1920, 1080, 1)
		->Unit(benchmark::kMillisecond)
		->UseRealTime();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	close_world_view(view);
	benchmark::Shutdown();
	return 0;
}
