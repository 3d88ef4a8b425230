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
#include "tools/worldview/world_view.h"

namespace {

world_view view;

bool open_world(void)
{
	static bool opened = false;
	if (opened)
		return true;
	const std::string root = std::string(FX_BENCH_DATA) + "/world";
	// made again when the generator is newer or wrote other parts
	const std::string parts = "textures objects horizon stars \"displacement maps\" terrain";
	struct stat generator, made;
	std::string made_parts;
	if (FILE *f = std::fopen((root + "/made").c_str(), "r"))
	{
		char line[256] = "";
		if (std::fgets(line, sizeof line, f))
			made_parts = line;
		std::fclose(f);
	}
	if (stat(FXGEN_EXECUTABLE, &generator) != 0 || stat((root + "/made").c_str(), &made) != 0 || made.st_mtime < generator.st_mtime ||
		made_parts != parts + "\n")
	{
		const std::string command = "rm -rf " + root + " && " + FXGEN_EXECUTABLE + " " + root + " " + parts + " > /dev/null && echo '" +
			parts + "' > " + root + "/made";
		if (std::system(command.c_str()) != 0)
			return false;
	}
	if (chdir((root + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root.c_str());
	// a missing file says so instead of parking the only thread
	set_fatal_errors_throw(true);
	try
	{
		opened = open_world_view(view, 640, 480);
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "bench_world: %s\n", e.what());
	}
	return opened;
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
