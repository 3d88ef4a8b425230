// Object drawing through the game's 3D device at 640 x 480: frames of 64 instances of
// one object (a gunship, a tank, a ship, a building) spread over the view, the same
// gunship as a near object, animated effects, and smoke trails with sprites. Counters:
// instances (or trails, sprites) drawn per second of the game's side of the frame
// (insertion, level of detail, lighting, transform, clipping and batching), and per
// second of the whole frame with the rasterizer's finish.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/generated_bench_data.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_smoke_trails.h"
#include "engine/graphics/textures.h"
#include "engine/graphics/zbuffer.h"
#include "engine/platform/paths.h"
#include "engine/platform/raster/raster.h"
#include "source/view3d/view3d_main.h"
#include "tools/objview/object_view.h"

namespace {

object_view view;

bool open_view(void)
{
	static bool opened = false;
	if (opened)
		return true;
	if (!enter_generated_bench_data("objects", "textures objects horizon stars 'displacement maps'"))
		return false;
	opened = open_object_view(view, 640, 480, false);
	if (opened)
	{
		// the eye over the middle of the map at noon, looking north and a little down
		object_view_shot shot;
		shot.object = OBJECT_3D_AH64D_FALXON_LONGBOW;
		shot.heading = 0.0f;
		shot.pitch = -10.0f;
		shot.distance = 60.0f;
		draw_object_view(view, shot);
	}
	return opened;
}

// The view open, one rasterizer thread, the main environment active.
bool ready(benchmark::State &state)
{
	if (!open_view())
	{
		state.SkipWithError("no installation");
		return false;
	}
	raster_set_worker_count(1);
	set_3d_active_environment(main_3d_env);
	return true;
}

// Places in front of the eye: an 8 x 8 grid from near to far, spread across the view.
std::vector<vec3d> grid_places(float spacing, float nearest)
{
	std::vector<vec3d> places;
	const viewpoint &eye = main_vp;
	for (int row = 0; row < 8; row++)
		for (int column = 0; column < 8; column++)
		{
			const float ahead = nearest + spacing * (float)row, across = spacing * ((float)column - 3.5f) * (0.4f + 0.1f * (float)row);
			vec3d p = eye.position;
			for (int k = 0; k < 3; k++)
				(&p.x)[k] += ahead * eye.attitude[2][k] + across * eye.attitude[0][k] - 0.15f * ahead * eye.attitude[1][k];
			places.push_back(p);
		}
	return places;
}

struct frame_time
{
	double game_ms = 0.0, total_ms = 0.0;
	int frames = 0;
};

// One frame with what insert() puts into the scene; the game's side is the frame less
// the rasterizer's finish.
template <typename F>
void time_frame(frame_time &t, F insert)
{
	const std::uint64_t raster_before = raster_get_statistics()->finish_nanoseconds;
	const auto t0 = std::chrono::steady_clock::now();
	if (begin_3d_frame())
	{
		clear_zbuffer();
		insert();
		draw_3d_scene();
		end_3d_frame();
	}
	const auto t1 = std::chrono::steady_clock::now();
	const double total = std::chrono::duration<double, std::milli>(t1 - t0).count();
	t.total_ms += total;
	t.game_ms += total - (double)(raster_get_statistics()->finish_nanoseconds - raster_before) * 1e-6;
	t.frames++;
}

void report(benchmark::State &state, const frame_time &t, int things, const char *name);

// Three frames to warm the textures and caches, then the timed ones; things a frame.
template <typename F>
void run_frames(benchmark::State &state, int things, const char *name, F insert)
{
	frame_time warm, t;
	for (int i = 0; i < 3; i++)
		time_frame(warm, insert);
	for (auto _ : state)
		time_frame(t, insert);
	report(state, t, things, name);
}

void report(benchmark::State &state, const frame_time &t, int things, const char *name)
{
	state.counters[std::string(name) + "_per_s_game"] = t.game_ms > 0.0 ? things * t.frames / (t.game_ms * 1e-3) : 0.0;
	state.counters[std::string(name) + "_per_s_frame"] = t.total_ms > 0.0 ? things * t.frames / (t.total_ms * 1e-3) : 0.0;
	state.counters["frame_ms"] = t.total_ms / t.frames;
}

void BM_instances(benchmark::State &state, int object, float spacing, bool near_objects)
{
	if (!ready(state))
		return;
	const std::vector<vec3d> places = grid_places(spacing, near_objects ? 8.0f : 2.0f * spacing);
	const int count = near_objects ? 4 : (int)places.size();
	std::vector<object_3d_instance *> instances;
	for (int i = 0; i < count; i++)
	{
		object_3d_instance *instance = create_object_3d_instance(object);
		instance->position = places[(std::size_t)i];
		get_3d_transformation_matrix(instance->attitude, 0.7f * (float)i, 0.0f, 0.0f);
		instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
		instances.push_back(instance);
	}
	auto insert = [&] {
		for (object_3d_instance *instance : instances)
			if (near_objects)
				insert_object_3d_instance_into_near_objects_list(SCENE_NODE_TYPE_OBJECT, instance);
			else
				insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, instance, 0.0f);
	};
	run_frames(state, count, "instances", insert);
	int visible = 0;
	for (object_3d_instance *instance : instances)
	{
		get_object_3d_instance_view_position(instance);
		visible += get_object_3d_instance_visibility(instance) != 3;
	}
	state.counters["visible"] = visible;
	for (object_3d_instance *instance : instances)
		destroy_object_3d_instance(instance);
}

void BM_effects(benchmark::State &state)
{
	if (!ready(state))
		return;
	const std::vector<vec3d> places = grid_places(25.0f, 60.0f);
	std::vector<animated_3d_scene_object> effects;
	for (std::size_t i = 0; i < 16; i++)
		effects.push_back({places[i * 4], {}, 6.0f, (float)i / 15.0f, i % 2 ? OBJECT_3D_EXPLOSION_FIREBALL : OBJECT_3D_EXPLOSION_BLAST_WAVE});
	auto insert = [&] {
		for (animated_3d_scene_object &e : effects)
			insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_ANIMATED_OBJECT, &e, 0.0f);
	};
	run_frames(state, (int)effects.size(), "effects", insert);
}

void BM_trails_and_sprites(benchmark::State &state)
{
	if (!ready(state))
		return;
	// 32 trails of 24 points rising in curls in front of the eye, 64 sprites among them
	const std::vector<vec3d> places = grid_places(12.0f, 30.0f);
	std::vector<std::vector<smoke_trail_source_point>> trails;
	for (int t = 0; t < 32; t++)
	{
		std::vector<smoke_trail_source_point> points(24);
		for (int i = 0; i < 24; i++)
		{
			const vec3d base = places[(std::size_t)t * 2];
			const float a = 0.4f * (float)i, r = 0.5f + 0.1f * (float)i;
			const vec3d centre = {base.x + r * std::sin(a), base.y + 0.6f * (float)i, base.z + r * std::cos(a)};
			const float half = 0.3f + 0.05f * (float)i;
			points[(std::size_t)i].left = {centre.x - half, centre.y, centre.z};
			points[(std::size_t)i].right = {centre.x + half, centre.y, centre.z};
			points[(std::size_t)i].colour = 0xc0a0a0a0u;
		}
		trails.push_back(points);
	}
	system_texture *smoke = get_system_texture(OBJECT_3D_LIGHT_SPRITE_TEXTURE);
	std::vector<sprite_3d> sprites;
	for (std::size_t i = 0; i < 64; i++)
		sprites.push_back({places[i], 0xffffc060u, 1.5f, 0.1f * (float)i, 1, smoke});
	auto insert = [&] {
		for (const auto &points : trails)
			insert_smoke_trail_into_3d_scene((int)points.size(), 0.0f, 0, smoke, 0.0f, 4.0f, points.data());
		for (sprite_3d &s : sprites)
			insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &s, 0.0f);
	};
	run_frames(state, (int)(trails.size() + sprites.size()), "trails_and_sprites", insert);
}

}  // namespace

BENCHMARK_CAPTURE(BM_instances, falxon, OBJECT_3D_AH64D_FALXON_LONGBOW, 14.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_instances, drask, OBJECT_3D_MI28N_DRASK, 14.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_instances, m1a2_tank, OBJECT_3D_M1A2_ABRAMS, 10.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_instances, perry_ship, OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS, 90.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_instances, building, OBJECT_3D_AMERICAN_BUILDING01, 30.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_instances, falxon_near_objects, OBJECT_3D_AH64D_FALXON_LONGBOW, 14.0f, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_effects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trails_and_sprites)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
