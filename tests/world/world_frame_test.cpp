// The 3D start-up with the generated data and frames of the world from the fixed
// viewpoints over the demo map: sky above ground, the cloud layer from above, night in
// rain, the green sensor view; the viewpoint forms of the frame and the shut-down; a
// frame recorded as a trace replays as it was drawn; the tiles of a large screenshot
// make the frame of a larger screen; the terrain's trees have crowns.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/d3d/d3d_trace.h"
#include "engine/graphics/display.h"
#include "engine/platform/raster/raster.h"
#include "engine/platform/paths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/system/en_debug.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tools/terrain_preview/terrain_view.h"
#include "tools/worldview/world_view.h"

namespace
{
// The world's data, copied from the demo installation once for this program.
std::string world_root(void)
{
	std::string error;
	const std::string root = get_demo_world_copy(&error);
	EXPECT_FALSE(root.empty()) << error;
	return root;
}

struct pixel_sum
{
	double red = 0, green = 0, blue = 0;
	int n = 0;
	double brightness() const { return n ? (red + green + blue) / (3.0 * n) : 0.0; }
};

struct world_frame : ::testing::Test
{
	static constexpr int width = 320, height = 240;
	current_folder_guard keep_folder;
	world_view view;

	void SetUp() override
	{
		const std::string root = world_root();
		ASSERT_EQ(chdir((root + "/fxdrask").c_str()), 0);
		platform_set_installation_root(root.c_str());
		ASSERT_TRUE(open_world_view(view, width, height));
	}

	void TearDown() override
	{
		close_world_view(view);
		platform_set_installation_root(nullptr);
	}

	// Mean of the 8-bit channels over rows y1 .. y2 - 1.
	pixel_sum rows(int y1, int y2) const
	{
		pixel_sum s;
		for (int y = y1; y < y2; y++)
			for (int x = 0; x < width; x++)
			{
				std::uint16_t p = view.colour[(size_t)y * width + x];
				s.red += (p >> 11) << 3;
				s.green += ((p >> 5) & 63) << 2;
				s.blue += (p & 31) << 3;
				s.n++;
			}
		return s;
	}

	void save(const char *name)
	{
		const char *folder = std::getenv("FX_TEST_DATA");
		write_rgb_png(std::string(folder ? folder : ".") + "/" + name, width, height, get_world_view_rgb(view));
	}
};
}

TEST_F(world_frame, the_start_up_makes_both_environments_and_the_cloud_layer)
{
	ASSERT_NE(main_3d_env, nullptr);
	ASSERT_NE(main_3d_single_light_env, nullptr);
	EXPECT_EQ(get_3d_cloud_height(), 6000.0f);
	EXPECT_EQ(get_3d_cloud_scan_radius(), 7);
	for (int mode = WEATHERMODE_DRY; mode <= WEATHERMODE_SNOW; mode++)
		EXPECT_TRUE(clouds_3d.textures[mode].set) << mode;
	EXPECT_EQ(clouds_3d.textures[WEATHERMODE_HEAVY_RAIN].texture_index, 985);
	EXPECT_EQ(get_3d_environment_viewpoint(main_3d_env), &main_vp);
	EXPECT_EQ(get_3d_environment_viewpoint(main_3d_single_light_env), &main_vp);
	EXPECT_EQ(get_3d_light_mode(main_3d_single_light_env), LIGHTMODE_FIXED_DIRECTIONAL);
	EXPECT_EQ(get_3d_fogmode(main_3d_single_light_env), FOGMODE_FIXED);
	colour white = get_3d_fog_colour(main_3d_single_light_env);
	EXPECT_EQ(white.red + white.green + white.blue, 3 * 255);
	EXPECT_EQ(get_3d_weather_mode(main_3d_env), WEATHERMODE_DRY);
	EXPECT_EQ(get_3d_time_of_day(main_3d_env), 43200.0f);
	EXPECT_EQ(get_3d_light_mode(main_3d_env), LIGHTMODE_KEYFRAMED);
	EXPECT_EQ(precipitation.fall_speed, 64.0f);
	EXPECT_EQ(precipitation.snow_texture, 785);
}

TEST_F(world_frame, fixed_viewpoints_look_like_a_landscape)
{
	// low over the hills by day: a bright blue sky above, darker green-dominated ground
	set_world_view_eye(world_eyes[0]);
	draw_world_view(view);
	save("world_hills.png");
	pixel_sum sky = rows(0, 20), ground = rows(height - 40, height);
	EXPECT_GT(sky.blue, sky.red);
	EXPECT_GT(sky.brightness(), ground.brightness());
	EXPECT_GT(ground.green, ground.blue);

	// above the cloud: white cloud below the horizon, brighter than the sky's blue alone
	set_world_view_eye(world_eyes[2]);
	draw_world_view(view);
	save("world_above_cloud.png");
	pixel_sum below = rows(height / 2, height);
	EXPECT_GT(below.brightness(), 150.0);

	// night in heavy rain: dark everywhere but for the streaks of rain falling by
	set_world_view_eye(world_eyes[3]);
	draw_world_view(view);
	advance_world_view_time(1.0f / 30.0f);
	draw_world_view(view);
	save("world_rain_night.png");
	EXPECT_LT(rows(0, height).brightness(), 60.0);
	EXPECT_EQ(precipitation.raindrops, 512);
	const std::vector<std::uint16_t> rainy = view.colour;
	clear_3d_precipitation();
	draw_world_view(view);
	int streaks = 0;
	for (size_t i = 0; i < rainy.size(); i++)
		streaks += (rainy[i] & 0x07e0) > (view.colour[i] & 0x07e0);   // green is the finest channel
	EXPECT_GT(streaks, 2500);   // a still drop leaves about one pixel each
}

TEST_F(world_frame, the_green_sensor_view_has_no_sky_colours)
{
	set_world_view_eye(world_eyes[2]);
	set_main_3d_environment_kind(MAIN_3D_ENVIRONMENT_KIND_GREEN, 2, 9);   // noise 9: none
	draw_world_view(view);
	save("world_green.png");
	pixel_sum all = rows(0, height);
	EXPECT_EQ(all.red, 0.0);
	EXPECT_EQ(all.blue, 0.0);
	EXPECT_GT(all.green, 0.0);
	// levels above 2 take the brightest tint
	set_main_3d_environment_kind(MAIN_3D_ENVIRONMENT_KIND_AMBER, 7, 0);
	EXPECT_EQ(main_3d_view.tint_level, 7u);
	EXPECT_FLOAT_EQ(main_3d_env->ambient_light.red, 1.0f);
	set_main_3d_environment_kind(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
	EXPECT_EQ(get_3d_visual_mode(main_3d_env), VISUAL_MODE_NORMAL);
}

TEST_F(world_frame, a_tree_of_the_terrain_shows_its_crown)
{
	// a tall tree with open ground before it: the eye 3 tree heights south of it, at
	// 0.6 of its height, looking north
	set_world_view_eye(world_eyes[0]);
	ASSERT_NE(terrain_3d_map.tree_sectors, nullptr);
	vec3d foot{};
	float tree_height = 0.0f;
	for (int row = 0; row < terrain_3d_map.rows && tree_height == 0.0f; row++)
		for (int column = 0; column < terrain_3d_map.columns && tree_height == 0.0f; column++)
		{
			const terrain_3d_tree_data *tree;
			const int count = get_terrain_3d_sector_trees(column, row, &tree);
			for (int i = 0; i < count; i++, tree++)
			{
				const float h = get_terrain_tree_height(tree);
				const vec3d p = {(float)column * 2048.0f + 1024.0f + (float)get_terrain_tree_x(tree) / 32.0f, get_terrain_tree_foot_height(tree),
					(float)row * 2048.0f + 1024.0f + (float)get_terrain_tree_z(tree) / 32.0f};
				if (h < 15.0f || p.z - 3.0f * h < 0.0f)
					continue;
				bool open = true;
				for (float f = 0.0f; f <= 3.0f; f += 0.25f)
					open = open && get_terrain_elevation(p.x, p.z - f * h, nullptr) < p.y + 0.45f * h;
				if (open)
				{
					foot = p;
					tree_height = h;
					break;
				}
			}
		}
	ASSERT_GT(tree_height, 0.0f) << "no tall tree in the open";
	main_vp.position = {foot.x, foot.y + 0.6f * tree_height, foot.z - 3.0f * tree_height};
	get_3d_transformation_matrix(main_vp.attitude, 0.0f, 0.0f, 0.0f);

	draw_world_view(view);
	save("world_tree.png");
	const std::vector<std::uint16_t> with_trees = view.colour;
	object_3d_instance *tree_object = terrain_3d_map.tree_object;
	terrain_3d_map.tree_object = nullptr;   // the terrain draws no trees without it
	draw_world_view(view);
	terrain_3d_map.tree_object = tree_object;

	// the middle of the picture looks at the crown, from 0.5 to 0.7 of the tree's height,
	// well above the trunk: the tree must cover it there, in colours of its own
	float cx, cy;
	get_3d_screen_centre(main_3d_env, &cx, &cy);
	int covered = 0, pixels = 0;
	for (int y = (int)cy - 8; y <= (int)cy + 8; y++)
		for (int x = (int)cx - 8; x <= (int)cx + 8; x++)
		{
			const size_t i = (size_t)y * width + (size_t)x;
			const std::uint16_t a = with_trees[i], b = view.colour[i];
			// an invisible face may still round the colour below it by a step
			covered += std::abs((a >> 11) - (b >> 11)) * 8 + std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) * 4 + std::abs((a & 31) - (b & 31)) * 8 > 24;
			pixels++;
		}
	EXPECT_GT(covered, pixels * 9 / 10) << covered << " of " << pixels << " pixels of the crown drawn";
}

TEST_F(world_frame, another_viewpoint_leaves_the_main_one)
{
	set_world_view_eye(world_eyes[0]);
	const viewpoint before = main_vp;
	viewpoint other = main_vp;
	other.position.y += 1000.0f;
	draw_main_3d_scene_from_viewpoint(&other);
	EXPECT_EQ(main_vp.position.y, before.position.y);
	EXPECT_EQ(main_vp.position.x, before.position.x);
}

TEST_F(world_frame, a_recorded_frame_replays_as_it_was_drawn)
{
	temporary_folder folder;
	EXPECT_FALSE(record_world_view_trace(view, folder.file("no/such/folder/coast.trace").c_str()));
	EXPECT_EQ(get_d3d_trace_running(), 0);

	set_world_view_eye(world_eyes[1]);
	draw_world_view(view);
	const std::string file = folder.file("coast.trace");
	ASSERT_TRUE(record_world_view_trace(view, file.c_str()));
	d3d_trace trace;
	std::string error;
	ASSERT_TRUE(load_d3d_trace(file.c_str(), &trace, &error)) << error;
	ASSERT_EQ(trace.frames.size(), 1u);
	EXPECT_EQ(trace.frames[0].width, width);
	EXPECT_EQ(trace.frames[0].height, height);
	EXPECT_GT(trace.textures.size(), 3u);   // terrain, sky and clouds at least

	// last: the replay takes the rasterizer's target from the device
	std::vector<std::uint16_t> colour((size_t)width * height), depth((size_t)width * height);
	raster_target target{colour.data(), width * 2, depth.data(), width * 2, width, height};
	raster_set_target(&target);
	{
		d3d_trace_player player(trace);
		player.draw_frame(0);
	}
	raster_set_target(nullptr);
	int differing = 0;
	for (size_t i = 0; i < colour.size(); i++)
		differing += colour[i] != view.colour[i];
	EXPECT_EQ(differing, 0);
}

TEST_F(world_frame, the_tiles_of_a_larger_picture_make_its_frame)
{
	const int saved_width = ddraw.width, saved_height = ddraw.height;
	set_world_view_eye(world_eyes[0]);

	// tile 0 of 8 columns on a 640-pixel screen: the centre lies 4 screens to the right
	ddraw.width = 640;
	ddraw.height = 480;
	draw_main_3d_scene_tile(0, 0, 8, 8);
	float x, y;
	get_3d_screen_centre(main_3d_env, &x, &y);
	EXPECT_EQ(x, 2560.0f);
	EXPECT_EQ(y, 1920.0f);

	// 2 x 2 tiles of this screen against one frame of a screen twice as wide and high
	ddraw.width = width;
	ddraw.height = height;
	std::vector<std::uint16_t> tiled((size_t)width * height * 4);
	for (int row = 0; row < 2; row++)
		for (int column = 0; column < 2; column++)
		{
			std::fill(view.depth.begin(), view.depth.end(), (std::uint16_t)0xffff);
			draw_main_3d_scene_tile(column, row, 2, 2);
			for (int line = 0; line < height; line++)
				std::copy_n(view.colour.begin() + (std::ptrdiff_t)line * width, width,
					tiled.begin() + ((std::ptrdiff_t)(row * height + line) * width * 2 + column * width));
		}
	ddraw.width = saved_width;
	ddraw.height = saved_height;
	set_world_view_size(view, width * 2, height * 2);
	draw_world_view(view);
	int far_off = 0;
	for (size_t i = 0; i < tiled.size(); i++)
	{
		const std::uint16_t a = tiled[i], b = view.colour[i];
		const int d = std::abs((a >> 11) - (b >> 11)) + std::abs(((a >> 5) & 63) / 2 - ((b >> 5) & 63) / 2) + std::abs((a & 31) - (b & 31));
		far_off += d > 6;
	}
	EXPECT_LT(far_off, (int)tiled.size() / 1000) << "pixels far off of " << tiled.size();
	set_world_view_size(view, width, height);
}

namespace
{
// The screen point of a world point in the main view, z being its distance ahead.
vec3d project_in_main_view(const vec3d &p)
{
	const vec3d d = {p.x - main_vp.position.x, p.y - main_vp.position.y, p.z - main_vp.position.z};
	const matrix3x3 &m = main_vp.attitude;
	const float x = d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2];
	const float y = d.x * m[1][0] + d.y * m[1][1] + d.z * m[1][2];
	const float z = d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2];
	return {main_3d_env->screen_centre_x + x * main_3d_env->x_projection_scale / z,
		main_3d_env->screen_centre_y - y * main_3d_env->y_projection_scale / z, z};
}
}

// The start-up's own hooks at work in the program's frame: a bolt ahead at night runs
// down to the terrain under it and steps through its animation's textures; a debug
// marker and a debug line left by the simulation show in the next frame and then go.
TEST_F(world_frame, a_bolt_reaches_the_ground_and_debug_markers_show)
{
	// High over the hills at night, looking down on the ground where the bolt strikes.
	const world_eye storm = {"storm", 0.574f, 1200.0f, 0.4635f, 35.0f, -14.0f, 23.0f, 1};
	set_world_view_eye(storm);
	initialise_3d_lightning(20, 762);
	draw_world_view(view);
	std::vector<std::uint16_t> before = view.colour;
	auto brighter = [&](int px, int py) {
		const std::uint16_t a = before[(size_t)py * width + px], b = view.colour[(size_t)py * width + px];
		return ((b >> 5) & 63) > ((a >> 5) & 63) + 4;
	};

	const vec3d ahead = {main_vp.attitude[2][0], 0.0f, main_vp.attitude[2][2]};
	const float x = main_vp.position.x + ahead.x * 4000.0f, z = main_vp.position.z + ahead.z * 4000.0f;
	const float ground = get_terrain_elevation(x, z, nullptr);
	start_3d_lightning_strike(LIGHTNING_TYPE_BOLT_1, 1.0f, x, z);
	ASSERT_TRUE(lightning_strikes[0].active);
	EXPECT_FLOAT_EQ(lightning_strikes[0].ground_y, ground);
	EXPECT_GT(ground, 1.0f) << "the bolt's foot stands on the hills, not at sea level";
	draw_world_view(view);
	save("world_lightning.png");

	// The bolt's lowest lit pixel is its foot on the ground.
	const vec3d foot = project_in_main_view({x, ground, z});
	ASSERT_GT(foot.z, 0.0f);
	const int foot_y = (int)foot.y;
	ASSERT_TRUE(foot_y > 0 && foot_y < height);
	int lowest_lit = -1, lit = 0;
	for (int py = 0; py < height; py++)
		for (int px = 0; px < width; px++)
			if (brighter(px, py))
				lowest_lit = py, lit++;
	EXPECT_GT(lit, 200) << "no bolt";
	EXPECT_GE(lowest_lit, foot_y - 4) << "the bolt stops short of the ground";
	EXPECT_LE(lowest_lit, foot_y + 2);

	// Half-way through its second the bolt shows the second of its three textures.
	advance_world_view_time(0.5f);
	update_3d_lightning(main_3d_env);
	EXPECT_EQ(lightning_strikes[0].frame, 1);
	ASSERT_NE(get_3d_lightning_frame_texture_function(), nullptr);
	EXPECT_EQ(get_3d_lightning_frame_texture_function()(20, lightning_strikes[0].frame), 760);
	EXPECT_EQ(get_3d_lightning_frame_count_function()(20), 3);
	initialise_3d_lightning(20, 762);

	// A marker arrow 80 m ahead and a red line across the view above it, each for one frame.
	set_world_view_eye(world_eyes[0]);
	draw_world_view(view);
	before = view.colour;
	const vec3d forward = {main_vp.attitude[2][0], 0.0f, main_vp.attitude[2][2]};
	const vec3d marker = {main_vp.position.x + forward.x * 80.0f, main_vp.position.y - 6.0f, main_vp.position.z + forward.z * 80.0f};
	const vec3d across = {forward.z, 0.0f, -forward.x};
	create_debug_3d_object_along_vector(&marker, &across, OBJECT_3D_DEBUG_ARROW_FORCE, 0.0f, 8.0f);
	const vec3d line_start = {marker.x - across.x * 30.0f, marker.y + 10.0f, marker.z - across.z * 30.0f};
	const vec3d line_end = {marker.x + across.x * 30.0f, marker.y + 10.0f, marker.z + across.z * 30.0f};
	create_debug_3d_line(&line_start, &line_end, {255, 0, 0, 255}, 0.0f);
	draw_world_view(view);
	save("world_debug_markers.png");

	const vec3d arrow = project_in_main_view(marker), line_mid = project_in_main_view({marker.x, marker.y + 10.0f, marker.z});
	int changed = 0;
	for (int py = (int)arrow.y - 6; py <= (int)arrow.y + 6; py++)
		for (int px = (int)arrow.x - 20; px <= (int)arrow.x + 20; px++)
			if (px >= 0 && px < width && py >= 0 && py < height)
				changed += before[(size_t)py * width + px] != view.colour[(size_t)py * width + px];
	EXPECT_GT(changed, 10) << "no marker";
	int red_line = 0;
	const int line_y = (int)line_mid.y;
	ASSERT_TRUE(line_y >= 1 && line_y < height - 1);
	for (int px = 0; px < width; px++)
		for (int py = line_y - 1; py <= line_y + 1; py++)
		{
			const std::uint16_t c = view.colour[(size_t)py * width + px];
			red_line += (c >> 11) > 8 && ((c >> 5) & 63) < 8 && (c & 31) < 4;
		}
	EXPECT_GT(red_line, 40) << "no line";
	EXPECT_EQ(get_debug_3d_object_list(), nullptr);
	EXPECT_EQ(get_debug_3d_line_list(), nullptr);
}
