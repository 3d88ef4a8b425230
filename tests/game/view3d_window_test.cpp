// The 3D window: its size and what follows from it, the steps through the tested display
// modes, and the detail levels.

#include <vector>

#include <gtest/gtest.h>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_objects.h"
#include "engine/graphics/display.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"

namespace
{
// The mode list is filled by hand, so the tests do not depend on what a real display offers. A
// size counts as tested when it is in this list.
struct window_3d_test : ::testing::Test
{
	void SetUp() override
	{
		const int modes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
		number_of_display_modes = 4;
		for (int i = 0; i < 4; i++)
			display_mode_list[i] = {modes[i][0], modes[i][1], 0};
		set_global_options_defaults();
	}

	void TearDown() override
	{
		// The size goes back to 640 x 480 while the list still holds that mode, and only then is
		// the list emptied.
		set_3d_resolution(640.0f, 480.0f);
		number_of_display_modes = 0;
	}
};
}

// The offsets are half of what exceeds 640 x 480: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
// The right edge stays 0.001 below the width, so that cutting it to an integer gives the last
// column, 799.
TEST_F(window_3d_test, a_tested_size_and_what_follows_from_it)
{
	set_3d_resolution(800.0f, 600.0f);
	const window_3d &w = full_screen_3d_window;
	EXPECT_EQ(get_3d_window_width(), 800);
	EXPECT_FLOAT_EQ(w.x_max, 799.999f);
	EXPECT_EQ(get_3d_window_x_max(), 799);
	EXPECT_FLOAT_EQ(w.centre_x, 400.0f);
	EXPECT_EQ(w.ix_640_480, 80);
	EXPECT_EQ(w.iy_640_480, 60);
	EXPECT_EQ(w.wide, 1);
	EXPECT_EQ(global_options.window_3d_width, 800.0f);
	EXPECT_EQ(global_options.window_3d_height, 600.0f);
}

TEST_F(window_3d_test, an_untested_size_becomes_640_by_480)
{
	set_3d_resolution(1000.0f, 700.0f);
	EXPECT_EQ(get_3d_window_width(), 640);
	EXPECT_EQ(get_3d_window_height(), 480);
	EXPECT_EQ(full_screen_3d_window.ix_640_480, 0);
	EXPECT_EQ(full_screen_3d_window.wide, 0);
	// The options receive the size actually used, not the one asked for.
	EXPECT_EQ(global_options.window_3d_width, 640.0f);
	EXPECT_EQ(global_options.window_3d_height, 480.0f);
}

TEST_F(window_3d_test, odd_widths_keep_the_half_pixel_in_the_float_offset)
{
	// Without this entry 641 would be an untested size and fall back to 640. The spare pixel
	// halves to 0.5, which the integer offset drops to 0.
	display_mode_list[1] = {641, 480, 0};
	set_3d_resolution(641.0f, 480.0f);
	EXPECT_EQ(full_screen_3d_window.ix_640_480, 0);
	EXPECT_FLOAT_EQ(full_screen_3d_window.x_640_480, 0.5f);
}

TEST_F(window_3d_test, steps_through_the_tested_modes)
{
	set_3d_resolution(640.0f, 480.0f);
	// Cleared so that the 3.0 below can only come from the step.
	full_screen_3d_window.size_display_timer = 0.0f;
	step_3d_resolution_up();
	EXPECT_EQ(get_3d_window_width(), 800);
	EXPECT_FLOAT_EQ(full_screen_3d_window.size_display_timer, 3.0f);
	step_3d_resolution_up();
	step_3d_resolution_up();
	step_3d_resolution_up();   // past the last: stays, still shown
	EXPECT_EQ(get_3d_window_width(), 1280);
	step_3d_resolution_down();
	EXPECT_EQ(get_3d_window_width(), 1024);
	set_3d_resolution(640.0f, 480.0f);
	full_screen_3d_window.size_display_timer = 0.0f;
	// Already at the first mode: the width stays, but the timer starts all the same.
	step_3d_resolution_down();
	EXPECT_EQ(get_3d_window_width(), 640);
	EXPECT_FLOAT_EQ(full_screen_3d_window.size_display_timer, 3.0f);
}

TEST_F(window_3d_test, colour_depth_toggles_between_16_and_32)
{
	full_screen_3d_window.colour_depth = 16;
	toggle_3d_colour_depth();
	EXPECT_EQ(full_screen_3d_window.colour_depth, 32);
	toggle_3d_colour_depth();
	EXPECT_EQ(full_screen_3d_window.colour_depth, 16);
	// A depth that is neither of the two settles on 16.
	full_screen_3d_window.colour_depth = 24;
	toggle_3d_colour_depth();
	EXPECT_EQ(full_screen_3d_window.colour_depth, 16);
}

TEST_F(window_3d_test, detail_levels_scale_vehicles_buildings_and_fog)
{
	global_options.object_detail_level = 2;
	global_options.terrain_detail_level = 1;
	viewpoint eye{};
	main_3d_env = create_3d_environment();
	set_3d_environment_viewpoint(main_3d_env, &eye);
	add_3d_fog_key(main_3d_env, WEATHERMODE_DRY, 1.0f, 0.0f, 10000.0f, 43200.0f);
	set_3d_detail_levels();
	// A lower scale switches to simpler shapes nearer: the distances are divided by it.
	struct row
	{
		int index;
		float scale;
	} rows[] = {{1, 0.7f}, {1434, 0.7f}, {43, 0.49f}, {286, 0.49f}};
	for (const row &r : rows)
		EXPECT_FLOAT_EQ(objects_3d_scene_database[r.index].approximation_scale, 1.0f / r.scale) << r.index;
	global_options.object_detail_level = 3;
	set_3d_detail_levels();
	set_3d_fogmode(main_3d_env, FOGMODE_KEYFRAMED);
	set_3d_weather_mode(main_3d_env, WEATHERMODE_DRY);
	// Current and target weather are the same, and the time equals the fog key's 43200, so the
	// key's own distances apply without blending.
	set_3d_target_weather_mode(main_3d_env, WEATHERMODE_DRY);
	set_3d_time_of_day(main_3d_env, 43200.0f);
	update_3d_environment(main_3d_env);
	float start, end;
	get_3d_fog_distances(main_3d_env, &start, &end);
	// This is 0.7 of the key's 10000 after two calls. A factor of 0.7 applied on top of itself
	// would have given 4900.
	EXPECT_FLOAT_EQ(end, 7000.0f);
	destroy_3d_environment(main_3d_env);
	main_3d_env = nullptr;
}

TEST(object_level_of_detail, the_view_toggles_it)
{
	// The switch is global and must start on. Toggling it twice leaves it as it was found.
	ASSERT_EQ(object_3d_level_of_detail_enabled, 1);
	toggle_3d_object_level_of_detail();
	EXPECT_EQ(object_3d_level_of_detail_enabled, 0);
	toggle_3d_object_level_of_detail();
	EXPECT_EQ(object_3d_level_of_detail_enabled, 1);
}
