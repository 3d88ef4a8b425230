// A flight of the generated campaign through the flight loop itself, with its frame
// limiter off: the campaign's world as the session screen's start makes it, the views as
// the start-up installs them (no gunship: the fixed view drifting over the map), drawn at
// 1920 x 1080 on 8 rasterizer threads. Arguments: game minutes, width, height, threads.
// The flight loop's own frame record gives each pass's update, draw and wait; the
// counters are the median, the 99th percentile and the worst frame (after the first
// second as well), and for the worst 1% of frames the share spent in each part.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/d3d/d3d.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/input/events.h"
#include "engine/platform/paths.h"
#include "engine/platform/raster/raster.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/options.h"
#include "source/update/update.h"
#include "source/view3d/view3d_system.h"
#include "source/view3d/view3d_window.h"
#include "source/views/views.h"
#include "tests/support/demo_installation.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
// Passes longer than two frames at 60 a second are logged one by one (stderr).
constexpr float long_pass_ms = 33.0f;

struct flight_run
{
	float game_seconds, flown;
	long long harvested;
	std::vector<flight_frame_time> frames;
	std::vector<float> game_time_at_frame;
	bool picture_kept;
	long long picture_frame;   // the pass that wrote the picture: left out of the figures
} run;

// Takes the passes the loop has finished since the last look (the record keeps the
// last ones only, so it is read every update).
void harvest_frames(void)
{
	const long long count = get_flight_frame_count();
	flight_frame_time t;
	for (; run.harvested < count; run.harvested++)
		if (run.harvested != run.picture_frame && get_flight_frame_time(run.harvested, &t))
		{
			run.frames.push_back(t);
			run.game_time_at_frame.push_back(run.flown);
			if (t.frame_ms > long_pass_ms && run.flown >= 1.0f)
				std::fprintf(stderr,
					"bench_flight: long pass %lld at game second %.1f: %.1f ms (update %.1f, draw %.1f: scene %.1f of which finish %.1f, "
					"flip %.1f; wait %.1f; thread cpu %.1f)\n",
					run.harvested, run.flown, t.frame_ms, t.update_ms, t.draw_ms, t.scene_ms, t.finish_ms, t.flip_ms, t.wait_ms, t.cpu_ms);
		}
}

// The frame drawn last, kept as a picture to look at (FX_BENCH_PICTURES names the folder).
void keep_picture(const char *folder)
{
	const display_surface *s = ddraw.render_surface;
	std::vector<std::uint16_t> pixels((size_t)s->width * s->height);
	for (int y = 0; y < s->height; y++)
		std::memcpy(&pixels[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
	write_rgb_png(std::string(folder) + "/bench_flight.png", s->width, s->height, get_rgb_of_565_pixels(pixels));
}

// Once a simulation update: the 3D view up (a campaign without a gunship opens on the
// planner), the frames harvested, and the flight ended after its game time.
void fly(void)
{
	if (flight_display_mode != FLIGHT_DISPLAY_MODE_3D_VIEW)
		set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
	harvest_frames();
	const char *picture_folder = std::getenv("FX_BENCH_PICTURES");
	const char *picture_at = std::getenv("FX_BENCH_PICTURE_AT");
	if (picture_folder && !run.picture_kept && run.flown >= (picture_at ? std::strtof(picture_at, nullptr) : 30.0f))
	{
		keep_picture(picture_folder);
		run.picture_kept = true;
		run.picture_frame = get_flight_frame_count();
	}
	run.flown += delta_time;
	if (run.flown >= run.game_seconds)
		flight_exit_flag = 1;
}

std::vector<std::uint8_t> font_sheet;

bool start_display(void)
{
	initialise_memory_blocks();
	if (initialise_graphics_system(nullptr) != 1 || set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED) != 1)
		return false;
	set_active_screen(main_screen);
	initialise_events();
	initialise_event_sets();
	initialise_ui_fonts();
	font_sheet = make_test_font_sheet(10, 20, 0xffff);
	for (int font : {0, 1, 7, 24, 25, 29, 30, 31, 32, 34})
		create_ui_font(font_sheet.data(), font);
	initialise_ui_manager(UI_DEFAULT_OBJECT_COUNT);
	set_global_options_defaults();
	set_fatal_errors_throw(true);
	install_views();
	static const camera_game_functions camera_functions = {get_view_mode, set_view_mode, get_view_control_key_states, nullptr, nullptr, nullptr,
		nullptr, nullptr, nullptr, nullptr, nullptr};
	set_camera_game_functions(&camera_functions);
	return true;
}

bool start_campaign(const std::string &root)
{
	std::string error;
	if (!copy_demo_installation(root, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain", "formations", "campaign files"}, &error))
	{
		std::fprintf(stderr, "bench_flight: %s\n", error.c_str());
		return false;
	}
	if (chdir((root + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root.c_str());
	if (!start_flight_3d_device())
		return false;
	install_campaign_modules();
	initialise_entity_system(102400);
	return choose_first_new_campaign(GAME_TYPE_DYNAMIC_CAMPAIGN) && start_chosen_campaign();
}

double percentile(std::vector<float> v, double p)
{
	if (v.empty())
		return 0.0;
	std::sort(v.begin(), v.end());
	return v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

void BM_campaign_flight(benchmark::State &state)
{
	static bool display = start_display();
	temporary_folder root;
	if (!display || !start_campaign(root.path))
	{
		state.SkipWithError("the campaign flight did not start");
		return;
	}
	// the size among the display's modes, as the start-up's probe of a large screen lists it
	const int width = (int)state.range(1), height = (int)state.range(2);
	if (get_display_mode_index(width, height) < 0 && number_of_display_modes < MAX_DISPLAY_MODES)
		display_mode_list[number_of_display_modes++] = {width, height, 0};
	set_3d_resolution((float)width, (float)height);
	if (full_screen_3d_window.integer_width != width || full_screen_3d_window.integer_height != height)
	{
		state.SkipWithError("the 3D view cannot be that size");
		return;
	}
	raster_set_worker_count((int)state.range(3));
	initialise_comms();
	set_comms_model(COMMS_MODEL_SERVER);
	command_line.command_line_max_frame_rate = 0;   // the limiter off: only a yield
	set_local_entity_int_value(session_entity, INT_TYPE_AUTO_ASSIGN_GUNSHIP, 0);
	run = {};
	run.picture_frame = -1;
	run.game_seconds = (float)state.range(0) * 60.0f;
	for (auto _ : state)
	{
		register_update_function(fly, 0.0f, 0.0f);
		push_empty_event_set();
		run_flight_loop();
		pop_event_sets_to_empty_set();
		unregister_update_function(fly);
		harvest_frames();
	}

	std::vector<float> all, settled;
	for (size_t i = 0; i < run.frames.size(); i++)
	{
		all.push_back(run.frames[i].frame_ms);
		if (run.game_time_at_frame[i] >= 1.0f)
			settled.push_back(run.frames[i].frame_ms);
	}
	const double p99 = percentile(all, 0.99);
	double update = 0.0, draw = 0.0, finish = 0.0, wait = 0.0, worst_total = 0.0;
	int long_passes = 0;
	size_t worst_frame = 0;
	for (size_t i = 0; i < run.frames.size(); i++)
	{
		const flight_frame_time &t = run.frames[i];
		if (t.frame_ms > run.frames[worst_frame].frame_ms)
			worst_frame = i;
		if (t.frame_ms > long_pass_ms && run.game_time_at_frame[i] >= 1.0f)
			long_passes++;
		if (t.frame_ms >= p99)
		{
			update += t.update_ms;
			draw += t.draw_ms;
			finish += t.finish_ms;
			wait += t.wait_ms;
			worst_total += t.frame_ms;
		}
	}
	const flight_frame_time worst = run.frames.empty() ? flight_frame_time{} : run.frames[worst_frame];
	state.counters["frames"] = (double)all.size();
	double total_ms = 0.0;
	for (float ms : all)
		total_ms += ms;
	state.counters["fps"] = total_ms > 0.0 ? 1000.0 * (double)all.size() / total_ms : 0.0;
	state.counters["median_ms"] = percentile(all, 0.5);
	state.counters["p99_ms"] = p99;
	state.counters["worst_ms"] = worst.frame_ms;
	state.counters["worst_after_1s_ms"] = settled.empty() ? 0.0 : *std::max_element(settled.begin(), settled.end());
	state.counters["worst_at_game_s"] = run.frames.empty() ? 0.0 : run.game_time_at_frame[worst_frame];
	state.counters["worst_update_ms"] = worst.update_ms;
	state.counters["worst_draw_ms"] = worst.draw_ms;
	state.counters["worst_scene_ms"] = worst.scene_ms;
	state.counters["worst_finish_ms"] = worst.finish_ms;
	state.counters["worst_flip_ms"] = worst.flip_ms;
	state.counters["worst_wait_ms"] = worst.wait_ms;
	state.counters["worst_cpu_ms"] = worst.cpu_ms;
	state.counters["long_passes"] = long_passes;
	state.counters["p99_update_share"] = worst_total > 0.0 ? update / worst_total : 0.0;
	state.counters["p99_draw_share"] = worst_total > 0.0 ? draw / worst_total : 0.0;
	state.counters["p99_finish_share"] = worst_total > 0.0 ? finish / worst_total : 0.0;
	state.counters["p99_wait_share"] = worst_total > 0.0 ? wait / worst_total : 0.0;

	deinitialise_comms();
	command_line.command_line_max_frame_rate = 30;
	stop_campaign_world();
	forget_chosen_campaign();
	stop_flight_3d_device();
	platform_set_installation_root(nullptr);
	gametype = GAME_TYPE_INVALID;
}

}  // namespace

// game minutes, width, height, rasterizer threads
BENCHMARK(BM_campaign_flight)->Args({10, 1920, 1080, 8})->Args({1, 1920, 1080, 8})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
