// A cockpit frame at 1024 x 768 over the hills by day, with and without one EO page open:
// the page draws the scene a second time, through the sensor's narrow field of view into
// the small display's 128 x 128 square at the lower left, tinted and noisy. On 1 and 8
// rasterizer threads; the counters give the frame rate and the milliseconds a frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/world/world_bench_data.h"
#include "engine/platform/raster/raster.h"
#include "source/avionics/eo_picture.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"

namespace {

world_view view;
constexpr int width = 1024, height = 768;

void BM_cockpit_frame(benchmark::State &state, int eo_page, int threads)
{
	if (!open_world_bench_data(view))
	{
		state.SkipWithError("no world installation");
		return;
	}
	set_world_view_size(view, width, height);
	raster_set_worker_count(threads);
	set_world_view_eye(world_eyes[0]);
	// the sensor along the eye's line, as the turret looks ahead; the FLIR's medium field
	// by day in dry weather
	eo_picture picture{};
	picture.kind = MAIN_3D_ENVIRONMENT_KIND_GREEN;
	picture.tint_level = 2;
	picture.noise_level = 1;
	picture.x = 4.0f;
	picture.y = (float)height - 132.0f;
	picture.width = 128.0f;
	picture.height = 128.0f;
	picture.field_of_view = 1.047023f / 8.0f;
	auto frame = [&] {
		advance_world_view_time(1.0f / 60.0f);
		draw_world_view(view);
		if (eo_page)
		{
			const viewpoint sensor = main_vp;
			draw_eo_picture(&picture, &sensor);
		}
	};
	for (int i = 0; i < 3; i++)   // warm-up: textures and caches
		frame();
	double total = 0.0;
	int frames = 0;
	for (auto _ : state)
	{
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
	state.counters["frame_ms"] = total / frames;
}

void register_frames(void)
{
	for (int eo_page : {0, 1})
		for (int threads : {1, 8})
		{
			const std::string name = std::string("BM_cockpit_frame/") + (eo_page ? "eo_page" : "no_eo_page") + "/threads:" + std::to_string(threads);
			benchmark::RegisterBenchmark(name.c_str(), BM_cockpit_frame, eo_page, threads)->Unit(benchmark::kMillisecond)->UseRealTime();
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
