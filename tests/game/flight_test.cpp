// The flight loop from the flight screen, time acceleration, the frame limiter, the clock
// conversions, the game type screen and the debug pages; a flight over the first map
// with the real 3D start-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/display.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/platform/paths.h"
#include "engine/platform/platform.h"
#include "engine/platform/raster/raster.h"
#include "engine/platform/scan_codes.h"
#include "engine/input/events.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_grid.h"
#include "source/comms/comms.h"
#include "source/entity/system/entity.h"
#include "source/flight/debug_display.h"
#include "source/flight/flight.h"
#include "source/ai/high_level.h"
#include "source/game.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/session_screen.h"
#include "source/update/update.h"
#include "source/entity/entity_types.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_system.h"
#include "tests/support/demo_installation.h"
#include "source/global_options.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"
#include "tests/game/front_end_pictures.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
// Shared by the view functions below and the tests. SetUp zeroes frames_drawn and starts before
// each test, but a test that runs several flights must zero frames_drawn itself before each one.
int frames_drawn;
int frames_to_fly;
int starts;

// The drawing function of the fixture's view, which also ends the flight. With frames_to_fly at 3
// the third call raises flight_exit_flag. The test is >= and not ==, so a count left above the
// limit by an earlier flight ends the next one after a single frame instead of letting it run on.
void count_frame(void)
{
	if (++frames_drawn >= frames_to_fly)
		flight_exit_flag = 1;
}

void count_start(void)
{
	starts++;
}

// Whether the high-level AI's scouting was in the update registry during the flight.
int scouting_registered;
// The registry is questioned by taking the function out: a non-zero return means it was there. It
// is put straight back, so the rest of the flight keeps its scouting and the flight's end still
// has an entry to remove, which the test checks afterwards.
void count_frame_and_look_for_scouting(void)
{
	count_frame();
	if (unregister_update_function(generate_scout_tasks))
	{
		scouting_registered = 1;
		register_update_function(generate_scout_tasks, 180.0f, 180.0f);
	}
}

// Each test gets a server with its screens made and a view that draws nothing but counts. The
// settings here are globals that outlive the fixture, so what SetUp or a test changes has to be
// undone in TearDown or by the test itself.
struct flight_fixture : ui_fixture
{
	fake_front_end_pictures pictures;

	void SetUp() override
	{
		ui_fixture::SetUp();
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"},
			{GRAPHICS_FOLDER_UI_FALXON, "PLAN_FU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_FS"},
			{GRAPHICS_FOLDER_UI_FALXON, "LOADING"}, {GRAPHICS_FOLDER_UI_DRASK, "LOADING"},
			{GRAPHICS_FOLDER_UI_FALXON, "DEMO"}, {GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}, {GRAPHICS_FOLDER_UI_COMMON, "UA_V"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHIP"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHPAU"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_A"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHPHU"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_H"}});
		initialise_comms();
		set_comms_model(COMMS_MODEL_SERVER);
		frames_drawn = starts = 0;
		frames_to_fly = 3;
		// At 1000 frames a second a pass is allotted 1 ms, so the limiter adds next to nothing to
		// the tests' running time. TearDown puts back 30.
		command_line.command_line_max_frame_rate = 1000;
		create_flight_screen();
		create_gunship_screen();
		create_game_type_screen();
		create_session_screen();
		// The table is static because the flight that uses it runs from the test body, after SetUp
		// has returned. The fourth entry is the one called to draw each frame.
		static const flight_view_functions functions = {nullptr, nullptr, nullptr, count_frame, nullptr};
		set_flight_view_functions(&functions);
		set_flight_start_function(count_start);
	}

	void TearDown() override
	{
		// The callbacks are taken out before the base fixture is torn down, so no later flight or
		// screen reaches this fixture's functions.
		set_ui_update_function(nullptr);
		set_flight_view_functions(nullptr);
		set_flight_start_function(nullptr);
		forget_chosen_campaign();
		pictures.take_away();
		deinitialise_comms();
		command_line.command_line_max_frame_rate = 30;
		gametype = GAME_TYPE_INVALID;
		ui_fixture::TearDown();
	}
};
}

// The whole flight runs inside push_ui_screen, so the expectations after it see the state the
// flight left behind. The empty event set pushed first is the one that remains, hence a count of 1
// and not 0.
TEST_F(flight_fixture, a_flight_from_the_flight_screen_draws_and_ends)
{
	push_empty_event_set();
	gametype = GAME_TYPE_FREE_FLIGHT;
	push_ui_screen(flight_screen);
	EXPECT_EQ(starts, 1);
	EXPECT_EQ(frames_drawn, 3);
	EXPECT_EQ(flight_display_mode, FLIGHT_DISPLAY_MODE_3D_VIEW);
	EXPECT_EQ(game_status, GAME_STATUS_UNINITIALISED);
	EXPECT_EQ(get_number_of_event_sets(), 1) << "the flight's key sets are gone";
	EXPECT_EQ(ddraw.width, 640);
	EXPECT_EQ(get_time_acceleration(), 1);
}

namespace
{
// The limiter's sleep of each pass, as the next pass's drawing finds it.
std::vector<unsigned> slept_before_pass;
// Drawing comes before the limiter within a pass, so the value read here belongs to the pass
// before. Entry 1 is the sleep of frame 0, entry 2 that of frame 1, and entry 0 is left from
// before this flight.
void count_frame_and_note_sleep(void)
{
	slept_before_pass.push_back(get_flight_limiter_last_sleep());
	count_frame();
}
}

TEST_F(flight_fixture, the_frame_record_holds_each_pass_of_the_flight)
{
	static const flight_view_functions functions = {nullptr, nullptr, nullptr, count_frame_and_note_sleep, nullptr};
	set_flight_view_functions(&functions);
	gametype = GAME_TYPE_FREE_FLIGHT;
	// a short flight held to 100 passes a second, and one longer than the record, unheld
	const struct
	{
		// A rate of 0 leaves the flight unheld, so the long flight does not wait. The third flight
		// is short again, to show that the count and the record start afresh after one that
		// overwrote its oldest entries.
		int frames, rate;
	} flights[] = {{4, 100}, {FLIGHT_FRAME_RECORD_SIZE + 7, 0}, {2, 100}};
	for (const auto &f : flights)
	{
		frames_to_fly = f.frames;
		frames_drawn = 0;
		slept_before_pass.clear();
		command_line.command_line_max_frame_rate = f.rate;
		push_empty_event_set();
		run_flight_loop();
		pop_event_sets_to_empty_set();

		ASSERT_EQ(get_flight_frame_count(), f.frames) << "one entry a pass, counted from this flight's start";
		// The record keeps the last FLIGHT_FRAME_RECORD_SIZE passes. The long flight runs 7 more
		// than that, so frames 0 to 6 are gone and 7 is the oldest kept. For a flight of 4 the
		// difference is negative and max makes it 0.
		const long long first_kept = std::max(0, f.frames - (int)FLIGHT_FRAME_RECORD_SIZE);
		flight_frame_time t;
		EXPECT_FALSE(get_flight_frame_time(f.frames, &t)) << "not yet run";
		EXPECT_FALSE(get_flight_frame_time(-1, &t));
		if (first_kept > 0)
		{
			EXPECT_FALSE(get_flight_frame_time(first_kept - 1, &t)) << "overwritten";
		}
		for (long long frame = first_kept; frame < f.frames; frame++)
		{
			// ASSERT and not EXPECT, since t would hold no times of this frame if the call failed.
			ASSERT_TRUE(get_flight_frame_time(frame, &t)) << frame;
			EXPECT_GE(t.update_ms, 0.0f);
			EXPECT_GE(t.draw_ms, 0.0f);
			EXPECT_GE(t.wait_ms, 0.0f);
			// the parts lie inside the pass
			EXPECT_LE(t.update_ms + t.draw_ms + t.wait_ms, t.frame_ms * 1.0001f + 0.001f) << frame;
			// the wait holds at least what the limiter slept
			if (frame + 1 < f.frames)
				EXPECT_GE(t.wait_ms, (float)slept_before_pass[(size_t)frame + 1]) << frame;
			else
				EXPECT_GE(t.wait_ms, (float)get_flight_limiter_last_sleep()) << frame;
		}
	}
}

namespace
{
constexpr double view_work_ms = 2.0;

// A view that works view_work_ms of its thread's processor time and has the rasterizer
// draw a triangle into a buffer of its own.
void work_and_rasterize(void)
{
	// The wait is measured in the thread's processor time, not the wall's. Time in which the
	// thread is not running does not count, so each frame really costs view_work_ms of processor
	// time and the test can demand at least that in cpu_ms.
	const double start = platform_get_thread_cpu_milliseconds();
	while (platform_get_thread_cpu_milliseconds() - start < view_work_ms)
	{
	}
	const raster_target *previous = raster_get_target();
	// The old target is copied by value before the new one is set, because the pointer may lead to
	// a record that raster_set_target changes. With no earlier target the copy is an empty one
	// that is not used, and null is set again at the end.
	const raster_target kept = previous ? *previous : raster_target{};
	static std::uint16_t colour[64 * 64];
	// The buffer has 64 by 64 pixels of 16 bits, so a row is 64 * 2 = 128 bytes. The triangle's
	// corners lie between 1 and 60, inside the buffer.
	const raster_target target = {colour, 64 * 2, nullptr, 0, 64, 64};
	raster_set_target(&target);
	raster_state state;
	raster_set_state(&state);
	const raster_vertex triangle[3] = {{1, 1, 0.5f, 1, 0xffffffff, 0xff000000, 0, 0}, {60, 1, 0.5f, 1, 0xffffffff, 0xff000000, 0, 0},
		{1, 60, 0.5f, 1, 0xffffffff, 0xff000000, 0, 0}};
	raster_draw_triangle_fan(triangle, 3);
	// This wait is what the test looks for in finish_ms. It comes before the old target is put
	// back, so the triangle is finished while its own target is still set.
	raster_finish();
	raster_set_target(previous ? &kept : nullptr);
	count_frame();
}
}

TEST_F(flight_fixture, the_frame_record_splits_the_drawing_into_its_parts)
{
	static const flight_view_functions functions = {nullptr, nullptr, nullptr, work_and_rasterize, nullptr};
	set_flight_view_functions(&functions);
	gametype = GAME_TYPE_FREE_FLIGHT;
	frames_to_fly = 3;
	frames_drawn = 0;
	command_line.command_line_max_frame_rate = 0;
	push_empty_event_set();
	run_flight_loop();
	pop_event_sets_to_empty_set();

	ASSERT_EQ(get_flight_frame_count(), 3);
	for (long long frame = 0; frame < 3; frame++)
	{
		flight_frame_time t;
		ASSERT_TRUE(get_flight_frame_time(frame, &t));
		// the view's drawing holds its work and the rasterizer's finish, inside the draw
		EXPECT_GE(t.scene_ms, (float)view_work_ms) << frame;
		EXPECT_GT(t.finish_ms, 0.0f) << frame;
		// Sums of rounded floats can come out a hair above the whole they belong to, so the limit
		// is widened by one part in ten thousand and a thousandth of a millisecond.
		EXPECT_LE(t.finish_ms, t.scene_ms * 1.0001f + 0.001f) << frame;
		EXPECT_GE(t.flip_ms, 0.0f) << frame;
		EXPECT_LE(t.scene_ms + t.flip_ms, t.draw_ms * 1.0001f + 0.001f) << frame;
		// the work is the loop's own thread's processor time, which cannot pass the wall's
		EXPECT_GE(t.cpu_ms, (float)view_work_ms) << frame;
		// Processor time and wall time come from different clocks, so half a millisecond is
		// allowed between them.
		EXPECT_LE(t.cpu_ms, t.frame_ms + 0.5f) << frame;
	}
}

// The same flight is flown once as server and once as client, and only the server's may have
// scouting registered. The check after each flight relies on unregister_update_function returning
// 0 when the function is not in the registry.
TEST_F(flight_fixture, the_servers_flight_has_the_ai_timed_functions_until_it_ends)
{
	static const flight_view_functions functions = {nullptr, nullptr, nullptr, count_frame_and_look_for_scouting, nullptr};
	set_flight_view_functions(&functions);
	gametype = GAME_TYPE_FREE_FLIGHT;
	for (int model : {COMMS_MODEL_SERVER, COMMS_MODEL_CLIENT})
	{
		set_comms_model(model);
		scouting_registered = 0;
		frames_drawn = 0;
		push_empty_event_set();
		run_flight_loop();
		pop_event_sets_to_empty_set();
		EXPECT_EQ(scouting_registered, model == COMMS_MODEL_SERVER) << get_comms_model_name();
		EXPECT_EQ(unregister_update_function(generate_scout_tasks), 0) << "taken out at the flight's end";
	}
	// The loop ends as a client, so the fixture's model is put back before TearDown.
	set_comms_model(COMMS_MODEL_SERVER);
}

TEST_F(flight_fixture, the_demo_ends_when_its_exit_is_confirmed)
{
	// The frame count is set out of reach, so the queued keys have to end the flight and not
	// count_frame. Escape asks for the exit and Y confirms it. They are queued before the flight
	// starts, which is why fewer than five frames are enough.
	frames_to_fly = 1000000;
	push_empty_event_set();
	gametype = GAME_TYPE_DEMO;
	queue_key_event(KEY_ESCAPE, KEY_STATE_DOWN);
	queue_key_event(KEY_ESCAPE, KEY_STATE_UP);
	queue_key_event(KEY_Y, KEY_STATE_DOWN);
	push_ui_screen(flight_screen);
	EXPECT_GE(frames_drawn, 1);
	EXPECT_LT(frames_drawn, 5);
	EXPECT_EQ(get_ui_top_screen(), game_type_screen);
	EXPECT_EQ(get_number_of_event_sets(), 1) << "the flight's and the exit's key sets are gone";
}

// The top key set in each frame of the flight.
std::vector<std::string> top_event_sets;
// The name is noted during drawing because the flight's key sets are gone once the loop returns.
void count_frame_and_note_the_keys(void)
{
	count_frame();
	top_event_sets.push_back(get_top_event_set_name());
}

TEST_F(flight_fixture, the_developers_keys_are_pushed_only_under_their_option)
{
	static const flight_view_functions functions = {nullptr, nullptr, nullptr, count_frame_and_note_the_keys, nullptr};
	set_flight_view_functions(&functions);
	gametype = GAME_TYPE_FREE_FLIGHT;
	for (int option : {0, 1})
	{
		command_line.command_line_developer_keys = option;
		top_event_sets.clear();
		frames_drawn = 0;
		push_empty_event_set();
		run_flight_loop();
		pop_event_sets_to_empty_set();
		ASSERT_FALSE(top_event_sets.empty());
		// The set on top is the one pushed last, so with the option on the developer's set covers
		// the flight's own, and with it off the flight's own is on top from the first frame.
		EXPECT_EQ(top_event_sets.front(), option ? "debug flight events" : "flight_events") << option;
	}
	command_line.command_line_developer_keys = 0;
}

TEST_F(flight_fixture, an_unknown_game_type_is_fatal)
{
	gametype = 7;
	EXPECT_FATAL(run_flight_loop(), "FLIGHT: unknown gametype 7");
	// The fatal error breaks off the loop before its normal end, so any key sets it had pushed are
	// cleared here.
	pop_event_sets_to_empty_set();
}

TEST_F(flight_fixture, the_game_type_screen_chooses_and_opens_the_session_screen)
{
	push_empty_event_set();
	push_ui_screen(game_type_screen);
	EXPECT_EQ(gametype, 0);
	// Every place chooses its game type: Free Flight, Dynamic Missions and Dynamic
	// Campaign open the session screen, whose start leads on to the gunship screen and
	// the flight.
	ui_object *screen = game_type_screen;
	std::vector<ui_object *> radios;
	// The screen's children form a linked list. The radio buttons are picked out by type and then
	// told apart by item number, so the test does not depend on the order in which the screen made
	// them.
	for (ui_object *o = get_ui_object_child(screen); o; o = get_ui_object_next(o))
		if (o->type == UI_TYPE_RADIO)
			radios.push_back(o);
	ASSERT_EQ(radios.size(), 5u);
	ui_object *free_flight = nullptr, *missions = nullptr, *campaign = nullptr;
	for (ui_object *o : radios)
	{
		if (get_ui_object_item_number(o) == GAME_TYPE_FREE_FLIGHT)
			free_flight = o;
		if (get_ui_object_item_number(o) == GAME_TYPE_DYNAMIC_MISSIONS)
			missions = o;
		if (get_ui_object_item_number(o) == GAME_TYPE_DYNAMIC_CAMPAIGN)
			campaign = o;
	}
	ASSERT_TRUE(free_flight && missions && campaign);
	for (auto [radio, type, text] : {std::tuple{missions, (int)GAME_TYPE_DYNAMIC_MISSIONS, "Dynamic Missions"},
			 std::tuple{campaign, (int)GAME_TYPE_DYNAMIC_CAMPAIGN, "Dynamic Campaign"}})
	{
		ASSERT_NE(get_ui_object_function(radio), nullptr) << text;
		EXPECT_STREQ(get_ui_object_text(radio), text);
		// Calling the button's function with a release stands for a click. The session screen is
		// then on top, so the game type screen is pushed again for the next button.
		get_ui_object_function(radio)(radio, UI_NOTIFY_RELEASE);
		EXPECT_EQ(gametype, type);
		EXPECT_EQ(get_ui_top_screen(), session_screen) << text;
		push_ui_screen(game_type_screen);
	}

	ui_function f = get_ui_object_function(free_flight);
	f(free_flight, UI_NOTIFY_CANCEL);   // pressed and dragged off: chosen, nothing opened
	EXPECT_EQ(gametype, GAME_TYPE_FREE_FLIGHT);
	// Font 7 is the highlight of the chosen button. Entering the screen again puts the font back
	// to 0, as the end of this test checks.
	EXPECT_EQ(get_ui_object_font(free_flight), 7);
	EXPECT_EQ(starts, 0);
	f(free_flight, UI_NOTIFY_RELEASE);
	EXPECT_EQ(get_ui_top_screen(), session_screen);
	EXPECT_EQ(starts, 0);
	EXPECT_EQ(frames_drawn, 0);

	push_ui_screen(game_type_screen);   // entered again: no choice, no highlight
	EXPECT_EQ(gametype, 0);
	EXPECT_EQ(get_ui_object_font(free_flight), 0);
}

// The rows show the limits: 9 is cut to 4, while -3 gives normal time, 1, and not the pause, 0.
// Zero itself is kept as the pause. The steps that follow build on each other's result, so their
// order matters.
TEST_F(flight_fixture, time_acceleration)
{
	initialise_time_acceleration(1);
	struct row
	{
		int value, stored;
	} rows[] = {{9, 4}, {-3, 1}, {0, 0}, {2, 2}, {4, 4}};
	for (const row &r : rows)
	{
		set_time_acceleration(r.value);
		EXPECT_EQ(get_time_acceleration(), r.stored) << r.value;
	}
	set_time_acceleration(0);
	// From a pause of 0 the toggle goes back to 1. Maximise then gives 4, and one decrease gives
	// 3, the value the client below is unable to change.
	toggle_time_acceleration_pause();
	EXPECT_EQ(get_time_acceleration(), 1);
	maximise_time_acceleration();
	EXPECT_EQ(get_time_acceleration(), 4);
	decrease_time_acceleration();
	EXPECT_EQ(get_time_acceleration(), 3);

	set_comms_model(COMMS_MODEL_CLIENT);
	set_time_acceleration(1);
	EXPECT_EQ(get_time_acceleration(), 3) << "a client changes nothing";
	set_comms_model(COMMS_MODEL_SERVER);
	// a server with a client connected; the client's connection put it back to normal
	install_flight_comms_functions();
	maximise_time_acceleration();
	// Registering a connection brings the acceleration down from 4 to 1. While it stays
	// registered, neither a new value nor the pause is accepted, although the model is still the
	// server.
	register_connection(7);
	EXPECT_EQ(get_time_acceleration(), 1) << "a new connection sets normal time";
	set_time_acceleration(3);
	EXPECT_EQ(get_time_acceleration(), 1) << "nor does a multiplayer server";
	toggle_time_acceleration_pause();
	EXPECT_EQ(get_time_acceleration(), 1) << "nor pause";
	unregister_connection(7);
	// The callback is cleared so that a connection made in a later test does not change the time
	// acceleration.
	comms_game.reset_time_acceleration = nullptr;

	// Unlike set_time_acceleration, the initial value is limited to the range 0 to 4 at both ends:
	// -2 gives 0, where the setter turns -3 into 1.
	initialise_time_acceleration(-2);
	EXPECT_EQ(get_time_acceleration(), 0);
	initialise_time_acceleration(7);
	EXPECT_EQ(get_time_acceleration(), 4);
	initialise_time_acceleration(1);
}

TEST(flight_clock, conversions)
{
	struct row
	{
		// 90000 seconds is more than the 86400 of a day and stops at 23:59:59 instead of wrapping
		// round to 1:00. A negative time stops at 0. 3725.9 is 3600 + 2 * 60 + 5.9, and the
		// fraction of a second is dropped, giving 1:02:05.
		float t;
		int h, m, s;
	} rows[] = {{90000.0f, 23, 59, 59}, {-5.0f, 0, 0, 0}, {3725.9f, 1, 2, 5}, {43200.0f, 12, 0, 0}};
	for (const row &r : rows)
	{
		int h, m, s;
		convert_seconds_to_int_clock_time(r.t, &h, &m, &s);
		EXPECT_EQ(h, r.h) << r.t;
		EXPECT_EQ(m, r.m) << r.t;
		EXPECT_EQ(s, r.s) << r.t;
		float fh, fm, fs;
		convert_seconds_to_clock_time(r.t, &fh, &fm, &fs);
		EXPECT_EQ(fh, (float)r.h);
	}
	float h, m, s;
	// The values are positions of a clock's hands on a twelve-hour dial. 46890 seconds is 13.025
	// hours, which shows as 1.025; the minute hand stands halfway between 1 and 2, at 1.5, and the
	// second hand at 30.
	convert_seconds_to_analogue_clock(46800.0f + 90.0f, &h, &m, &s);   // 13:01:30
	EXPECT_NEAR(h, 1.025f, 1e-4f);
	EXPECT_NEAR(m, 1.5f, 1e-4f);
	EXPECT_NEAR(s, 30.0f, 1e-4f);
	EXPECT_EQ(convert_clock_time_to_seconds(1.0f, 2.0f, 5.0f), 3725.0f);
}

// At 30 frames a second a pass has 33.3 ms. A frame of 10 ms leaves 23.3, slept as 23 whole
// milliseconds. The calls are a sequence, since each takes the sleep before it off the frame time:
// 33 - 23 is again 10 ms of work, while 80 - 23 = 57 ms is over the limit and gives no sleep.
TEST(flight_limiter, sleeps_what_the_frame_leaves)
{
	command_line.command_line_max_frame_rate = 30;
	set_delta_time(0.080f);   // a long frame: no sleep, never a negative one
	limit_flight_frame_rate();
	EXPECT_EQ(get_flight_limiter_last_sleep(), 0u);
	set_delta_time(0.010f);
	std::uint32_t before = get_system_milliseconds();
	limit_flight_frame_rate();
	std::uint32_t slept = get_system_milliseconds() - before;
	EXPECT_EQ(get_flight_limiter_last_sleep(), 23u);
	EXPECT_GE(slept, 23u);
	// the next pass worked 10 ms again: its frame time holds the 23 ms slept, which is
	// not work, so it sleeps as long again and the rate stays at the maximum
	set_delta_time(0.033f);
	limit_flight_frame_rate();
	EXPECT_EQ(get_flight_limiter_last_sleep(), 23u);
	set_delta_time(0.080f);
	limit_flight_frame_rate();
	EXPECT_EQ(get_flight_limiter_last_sleep(), 0u);
}

TEST_F(flight_fixture, debug_pages)
{
	std::vector<std::string> lines;
	// A lambda without captures is needed for a plain function pointer, and it can reach a static
	// but not the local vector. The pointer is of use only while lines exists, so the line
	// function is removed before the test ends.
	static std::vector<std::string> *seen;
	seen = &lines;
	set_debug_display_line_function([](const char *line) { seen->push_back(line); });
	set_active_screen(main_screen);
	draw_debug_display();
	// With no page flag set, no line is written and the display's y stays at 0.
	EXPECT_TRUE(lines.empty());
	EXPECT_EQ(get_debug_display_y(), 0.0f);
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL] = 1;
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS] = 1;   // no gunship: nothing
	draw_debug_display();
	// Two pages are switched on but one line comes out, because the targets page writes nothing
	// without a gunship. The 22 characters compared are the label up to the value, which changes
	// from run to run.
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].substr(0, 22), "Frame rate          : ");
	EXPECT_GT(get_debug_display_y(), 0.0f);
	for (int &flag : debug_display_page_flags)
		flag = 0;
	set_debug_display_line_function(nullptr);
}

namespace
{
// The flight over the first map with the real 3D start-up, drawn into the display by
// the 3D device: the start function loads the chosen session's map and puts the eye over
// its middle, then the view here draws the main scene, keeps its fifth frame and ends the
// flight.
std::vector<std::uint16_t> kept_frame;
int kept_width, kept_height, world_frames;

// The present and the target weather are both set dry, so there is no other weather to move
// towards while the frames are drawn. The time is 10 hours in seconds, which gives the daylight
// that the colour checks need.
void initialise_world_view(void)
{
	set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
	set_3d_time_of_day(main_3d_env, 10.0f * 3600.0f);
	set_3d_weather_mode(main_3d_env, WEATHERMODE_DRY);
	set_3d_target_weather_mode(main_3d_env, WEATHERMODE_DRY);
}

// The fifth frame is copied during drawing, while the flight's picture is still in the render
// surface. The size is kept with it, because the test reads it after the flight.
void draw_and_keep(void)
{
	draw_main_3d_scene();
	if (++world_frames == 5)
	{
		const display_surface *s = ddraw.render_surface;
		kept_width = s->width;
		kept_height = s->height;
		kept_frame.resize((size_t)s->width * s->height);
		// Rows are copied one at a time because pitch counts bytes and may be more than width * 2.
		// The source steps by pitch and the copy by width, so the kept frame has no gaps between
		// its rows.
		for (int y = 0; y < s->height; y++)
			std::memcpy(&kept_frame[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
		flight_exit_flag = 1;
	}
}

// The map has to be loaded first, since its limits and elevations place the eye. Setting the view
// here replaces the fixture's counting one, so draw_and_keep ends the flight and frames_drawn does
// not move.
void start_over_first_map_and_keep(void)
{
	load_warzone_terrain();
	const float x = terrain_3d_map.maximum_x * 0.5f, z = terrain_3d_map.maximum_z * 0.5f;
	// The eye is 300 above the ground, or above 0 where the ground lies lower: ground at 150 puts
	// it at 450, ground at -20 puts it at 300.
	main_vp.position = {x, std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f) + 300.0f, z};
	get_3d_transformation_matrix(main_vp.attitude, 0.6f, -0.12f, 0.0f);
	static const flight_view_functions keep = {initialise_world_view, nullptr, nullptr, draw_and_keep, nullptr};
	set_flight_view_functions(&keep);
}
}

TEST_F(flight_fixture, a_flight_over_the_first_map_shows_the_world_and_ends)
{
	temporary_folder root;
	std::string error;
	ASSERT_TRUE(copy_demo_installation(root.path, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain", "formations", "campaign files"}, &error)) << error;
	// Declared after root, so it is destroyed before the temporary folder is. The paths starting
	// with ..\common are taken from the fxdrask folder entered below.
	current_folder_guard keep_folder;
	ASSERT_EQ(chdir((root.path + "/fxdrask").c_str()), 0);
	platform_set_installation_root(root.path.c_str());
	initialise_maths();
	bind_d3d_device_to_display();
	ASSERT_EQ(create_d3d_device(), 1);
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	ASSERT_EQ(initialise_hardware_textures(), 1);
	initialise_3d_system();

	world_frames = 0;
	// A campaign is chosen before the flight because the start function loads the chosen session's
	// map. TearDown forgets the choice.
	ASSERT_NE(choose_first_new_campaign(GAME_TYPE_FREE_FLIGHT), nullptr);
	set_flight_start_function(start_over_first_map_and_keep);
	push_empty_event_set();
	push_ui_screen(flight_screen);

	// the flight drew five frames and ended: its key sets gone, the game uninitialised
	EXPECT_EQ(world_frames, 5);
	EXPECT_EQ(game_status, GAME_STATUS_UNINITIALISED);
	EXPECT_EQ(get_number_of_event_sets(), 1);
	ASSERT_EQ(kept_width, 640);
	ASSERT_EQ(kept_height, 480);
	std::vector<std::uint8_t> rgb = get_rgb_of_565_pixels(kept_frame);
	// FX_TEST_DATA names the folder for the picture. Without it the picture goes into the working
	// folder, which here is inside the temporary installation.
	const char *folder = std::getenv("FX_TEST_DATA");
	write_rgb_png(std::string(folder ? folder : ".") + "/flight_over_first_map.png", kept_width, kept_height, rgb);

	// a blue sky with white cloud in it above a green-brown ground
	auto mean = [&](int y1, int y2, int channel) {
		double sum = 0;
		for (int y = y1; y < y2; y++)
			for (int x = 0; x < kept_width; x++)
				sum += rgb[((size_t)y * kept_width + x) * 3 + channel];
		return sum / ((y2 - y1) * kept_width);
	};
	EXPECT_GT(mean(0, 40, 2), mean(0, 40, 0) + 20.0) << "sky";
	EXPECT_GT(mean(440, 480, 1), mean(440, 480, 2)) << "ground";
	int cloud = 0;
	// A pixel counts as cloud when all three channels are above 200, which blue sky does not reach
	// in red. The top 120 rows hold 76800 pixels, so more than 500 asks for less than one per
	// cent.
	for (int i = 0; i < kept_width * 120; i++)
		cloud += rgb[(size_t)i * 3] > 200 && rgb[(size_t)i * 3 + 1] > 200 && rgb[(size_t)i * 3 + 2] > 200;
	EXPECT_GT(cloud, 500) << "clouds";

	// The flight's terrain start-up built the elevation grid and kept it beside the terrain;
	// the next start reads it, and one that no longer fits is built and kept again.
	const std::string sel = root.path + "/common/maps/map1/terrain/terrain.sel";
	const auto grid_bytes = [&] { return (long long)std::filesystem::file_size(sel); };
	ASSERT_TRUE(std::filesystem::exists(sel));
	const int grid_width = terrain_3d_elevation_grid.width, grid_height = terrain_3d_elevation_grid.height;
	ASSERT_GT(grid_width, 0);
	// The file is 12 bytes followed by 4 for each grid value, so a grid of 100 by 50 would take
	// 20012 bytes.
	EXPECT_EQ(grid_bytes(), 12 + 4LL * grid_width * grid_height);
	EXPECT_EQ(terrain_3d_elevation_grid.cell_size, 512.0f);
	load_warzone_terrain("..\\common\\maps\\map1");
	EXPECT_NE(terrain_3d_elevation_grid.mapping, nullptr) << "read from the file";
	// Cut to 100 bytes, the file no longer has the size its grid needs. The load then builds the
	// grid in memory, which leaves mapping null, and writes the file again at its full size.
	std::filesystem::resize_file(sel, 100);
	load_warzone_terrain("..\\common\\maps\\map1");
	EXPECT_EQ(terrain_3d_elevation_grid.mapping, nullptr) << "built again";
	EXPECT_EQ(terrain_3d_elevation_grid.width, grid_width);
	EXPECT_EQ(grid_bytes(), 12 + 4LL * grid_width * grid_height);
	// The setting is kept and put back, because map9 has to raise a fatal error that can be caught
	// and later tests must find the setting as it was.
	const bool throwing = get_fatal_errors_throw();
	set_fatal_errors_throw(true);
	EXPECT_FATAL(load_warzone_terrain("..\\common\\maps\\map9"), "Unable to load file ..\\common\\maps\\map9\\terrain\\terrain.ffp");
	set_fatal_errors_throw(throwing);

	deinitialise_3d_system();
	free_system_textures();
	deinitialise_d3d_device();
	// Done while root still exists, since the pointer given to the platform belongs to root.path.
	platform_set_installation_root(nullptr);
}

namespace
{
// The same flight with the entity system running: the flight starts on Free Flight's
// first campaign, and the fifth frame carries the session's debug page over the scene.
std::vector<std::string> session_page;
// (leaving the session at the flight's end takes the world away)
struct session_page_world
{
	bool session, sector;
	float elapsed;
} world_at_the_page;

// Draws the scene on every pass and does the rest on the fifth alone. The page's flag and line
// function are set just for that one draw, so the lines caught are one complete page and no later
// drawing adds to them.
void draw_scene_and_session_page(void)
{
	draw_main_3d_scene();
	if (++world_frames < 5)
		return;
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_SESSION] = 1;
	session_page.clear();
	set_debug_display_line_function([](const char *line) { session_page.push_back(line); });
	draw_debug_display();
	set_debug_display_line_function(nullptr);
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_SESSION] = 0;
	world_at_the_page.session = session_entity != nullptr;
	world_at_the_page.sector = get_local_raw_sector_entity(0, 0) != nullptr;
	// With no session the time is set to 0, so the test's check for a time above 0 fails instead
	// of reading from a missing entity.
	world_at_the_page.elapsed = session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY) : 0.0f;
	const display_surface *s = ddraw.render_surface;
	kept_width = s->width;
	kept_height = s->height;
	kept_frame.resize((size_t)s->width * s->height);
	for (int y = 0; y < s->height; y++)
		std::memcpy(&kept_frame[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
	flight_exit_flag = 1;
}

void start_over_first_map_with_session_page(void)
{
	start_chosen_campaign();
	static const flight_view_functions view = {initialise_world_view, nullptr, nullptr, draw_scene_and_session_page, nullptr};
	set_flight_view_functions(&view);
}
}

TEST_F(flight_fixture, a_flight_over_the_first_map_has_a_session_and_forces_on_the_debug_page)
{
	temporary_folder root;
	std::string error;
	ASSERT_TRUE(copy_demo_installation(root.path, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain", "formations", "campaign files"}, &error)) << error;
	current_folder_guard keep_folder;
	ASSERT_EQ(chdir((root.path + "/fxdrask").c_str()), 0);
	platform_set_installation_root(root.path.c_str());
	initialise_maths();
	bind_d3d_device_to_display();
	ASSERT_EQ(create_d3d_device(), 1);
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	ASSERT_EQ(initialise_hardware_textures(), 1);
	initialise_3d_system();
	install_campaign_modules();
	initialise_entity_system(102400);

	world_frames = 0;
	world_at_the_page = {};
	// the session parameters a new game applies are the stored ones: the defaults here
	const global_options_data kept_options = global_options;
	set_global_options_defaults();
	ASSERT_NE(choose_first_new_campaign(GAME_TYPE_FREE_FLIGHT), nullptr);
	set_flight_start_function(start_over_first_map_with_session_page);
	push_empty_event_set();
	push_ui_screen(flight_screen);

	global_options = kept_options;
	ASSERT_TRUE(world_at_the_page.session);
	EXPECT_TRUE(world_at_the_page.sector);
	// The page has a date line and then nine lines for each of the two forces, a heading and eight
	// below it: 1 + 2 * 9 = 19. That puts the headings at 1 and 10.
	ASSERT_GE(session_page.size(), 19u);
	// the campaign's June day (a free flight's time of day is random unless the player
	// sets it), a second into the flight, and its two forces in the campaign's attitudes
	EXPECT_EQ(session_page[0].substr(0, 7), "Date : ");
	EXPECT_NE(session_page[0].find(" 14 JUNE 2001. Elapsed 0 days 0 Hrs 0 Mins"), std::string::npos) << session_page[0];
	EXPECT_EQ(session_page[1], "side SIDE_RED_FORCE, attitude FORCE_ATTITUDE_AGGRESSIVE");
	EXPECT_EQ(session_page[2].substr(0, 23), "     ARMED_FIXED_WING =");
	EXPECT_EQ(session_page[10], "side SIDE_BLUE_FORCE, attitude FORCE_ATTITUDE_NORMAL");
	EXPECT_GT(world_at_the_page.elapsed, 0.0f);
	std::vector<std::uint8_t> rgb = get_rgb_of_565_pixels(kept_frame);
	const char *folder = std::getenv("FX_TEST_DATA");
	write_rgb_png(std::string(folder ? folder : ".") + "/flight_session_page.png", kept_width, kept_height, rgb);

	// The entities are destroyed while the entity system still exists, and the 3D system and
	// textures are released before the device.
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	uninstall_campaign_modules();
	deinitialise_3d_system();
	free_system_textures();
	deinitialise_d3d_device();
	platform_set_installation_root(nullptr);
}
