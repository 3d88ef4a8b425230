// Frames of the game's world (terrain, sky, clouds, sun and moon, rain) from the fixed
// viewpoints over the demo map, drawn by the game's own main view through the 3D device,
// at 640 x 480, 1280 x 1024 and 1920 x 1080 on 1 and 8 rasterizer threads. The counters
// give the frame rate and the share of the frame spent outside the rasterizer (the game's
// culling, transform, lighting and clipping, and the device's batching).

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/paths.h"
#include "engine/platform/raster/raster.h"
#include "engine/system/fatal.h"
#include "bench/world/world_bench_data.h"
#include "tools/worldview/world_view.h"

namespace {

world_view view;

bool open_world(void)
{
	return open_world_bench_data(view);
}

void BM_world_frame(benchmark::State &state, int eye, int width, int height, int threads)
{
	if (!open_world())
	{
		state.SkipWithError("no world installation");
		return;
	}
	set_world_view_size(view, width, height);
	raster_set_worker_count(threads);
	set_world_view_eye(world_eyes[eye]);
	for (int i = 0; i < 3; i++)   // warm-up: textures and caches, and the rain falling
	{
		advance_world_view_time(1.0f / 60.0f);
		draw_world_view(view);
	}
	double total = 0.0, raster = 0.0;
	int frames = 0;
	for (auto _ : state)
	{
		advance_world_view_time(1.0f / 60.0f);
		const std::uint64_t raster_before = raster_get_statistics()->finish_nanoseconds;
		const auto t0 = std::chrono::steady_clock::now();
		draw_world_view(view);
		const auto t1 = std::chrono::steady_clock::now();
		total += std::chrono::duration<double, std::milli>(t1 - t0).count();
		raster += (double)(raster_get_statistics()->finish_nanoseconds - raster_before) * 1e-6;
		frames++;
	}
	state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
	state.counters["outside_raster_share"] = total > 0.0 ? (total - raster) / total : 0.0;
	state.counters["raster_ms"] = raster / frames;
	state.counters["frame_ms"] = total / frames;
}

void register_frames(void)
{
	const int sizes[3][2] = {{640, 480}, {1280, 1024}, {1920, 1080}};
	for (int eye = 0; eye < 4; eye++)
		for (const auto &size : sizes)
			for (int threads : {1, 8})
			{
				const std::string name = std::string("BM_world_frame/") + world_eyes[eye].name + "/" + std::to_string(size[0]) + "x" +
					std::to_string(size[1]) + "/threads:" + std::to_string(threads);
				benchmark::RegisterBenchmark(name.c_str(), BM_world_frame, eye, size[0], size[1], threads)
					->Unit(benchmark::kMillisecond)
					->UseRealTime();
			}
}

}  // namespace

int main(int argc, char **argv)
{
	register_frames();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	close_world_view(view);
	benchmark::Shutdown();
	return 0;
}
