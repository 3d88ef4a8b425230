// Pictures of the Drask's cockpit through the views over the demo map: every panel at
// 640 x 480 with every lamp lit and the CRT on its FLIR page, and the virtual cockpit
// looking at the main panel, dry and in rain with the wiper (build/tests/drask_cockpit/
// drask_cockpit_pictures).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/display.h"
#include "engine/graphics/textures.h"
#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/avionics/avionics.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/cockpits/cockpits.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/flight/flight.h"
#include "source/view3d/view3d_system.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_main.h"
#include "source/views/views.h"
#include "tests/support/demo_installation.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

#ifndef FX_DRASK_COCKPIT_PICTURES_DIR
#define FX_DRASK_COCKPIT_PICTURES_DIR "drask_cockpit_pictures"
#endif

namespace
{
// Distinct colours in a rectangle of a 640 x 480 picture.
int count_shades(const std::vector<std::uint8_t> &rgb, int x1, int y1, int x2, int y2)
{
	std::set<std::uint32_t> colours;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
		{
			const std::uint8_t *c = &rgb[((std::size_t)y * 640 + x) * 3];
			colours.insert((std::uint32_t)c[0] << 16 | (std::uint32_t)c[1] << 8 | c[2]);
		}
	return (int)colours.size();
}

// The share of a rectangle's pixels that are dark.
float dark_share(const std::vector<std::uint8_t> &rgb, int x1, int y1, int x2, int y2)
{
	int dark = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
		{
			const std::uint8_t *c = &rgb[((std::size_t)y * 640 + x) * 3];
			dark += std::max({c[0], c[1], c[2]}) < 60;
		}
	return (float)dark / (float)((x2 - x1) * (y2 - y1));
}

struct DraskCockpitPictures : ui_fixture
{
	temporary_folder root;
	current_folder_guard keep_folder;
	global_options_data kept_options;
	entity *gunship = nullptr;

	void SetUp() override
	{
		ui_fixture::SetUp();
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_DRASK;
		set_fatal_errors_throw(true);
		install_views();
	}

	void TearDown() override
	{
		set_player_view_functions(nullptr);
		set_main_3d_view_functions(nullptr);
		set_flight_view_functions(nullptr);
		global_options = kept_options;
		ui_fixture::TearDown();
	}

	bool start_world(void)
	{
		std::string error;
		if (!copy_demo_installation(root.path, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain", "graphics", "formations", "campaign files"}, &error))
		{
			ADD_FAILURE() << error;
			return false;
		}
		if (chdir((root.path + "/fxdrask").c_str()) != 0)
			return false;
		platform_set_installation_root(root.path.c_str());
		if (!start_flight_3d_device())
			return false;
		install_campaign_modules();
		initialise_entity_system(102400);
		// Free Flight's first campaign, the world the session screen's start makes
		return choose_first_new_campaign(GAME_TYPE_FREE_FLIGHT) && start_chosen_campaign();
	}

	void load_cockpit_graphics(void)
	{
		for (int i = FIRST_DRASK_COCKPIT_GRAPHICS_FILE; i < FIRST_DRASK_COCKPIT_GRAPHICS_FILE + DRASK_COCKPIT_GRAPHICS_SET_SIZE; i++)
		{
			char path[512], source[512];
			get_converted_graphics_file_path(i, path, sizeof path);
			if (find_graphics_source_file(i, source, sizeof source))
				graphics_converter_functions[graphics_files[i].converter](source, path);
			graphics_files[i].data = load_mapped_file(path);
		}
	}

	void unload_cockpit_graphics(void)
	{
		for (int i = FIRST_DRASK_COCKPIT_GRAPHICS_FILE; i < FIRST_DRASK_COCKPIT_GRAPHICS_FILE + DRASK_COCKPIT_GRAPHICS_SET_SIZE; i++)
			if (graphics_files[i].data)
			{
				unload_mapped_file(graphics_files[i].data);
				graphics_files[i].data = nullptr;
			}
	}

	void place_gunship(void)
	{
		const float x = terrain_3d_map.maximum_x * 0.5f, z = terrain_3d_map.maximum_z * 0.5f;
		const float y = std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f) + 60.0f;
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_MI28N_DRASK_B,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)x, (double)y, (double)z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.3, 0.05, 0.1, ENTITY_ATTR_END);
		set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, 100.0f);
		set_raw_gunship_entity(gunship);
		avionics_gunship_type = GUNSHIP_TYPE_DRASK;
		avionics_initialised = 1;
		initialise_drask_hud();
		initialise_drask_mfd();
		initialise_drask_ekran();
		set_drask_ekran_lines("SPO", "FLIR", "AUTO", "000");
		set_drask_mfd_mode(MFD_MODE_FLIR);
		initialise_cockpits();
		// clear air at arm's length, as the cockpit's environments are to be set up
		for (environment_3d *e : cockpit.environments)
			if (e)
			{
				set_3d_clip_distances(e, 100.0f, 0.001f);
				set_3d_weather_mode(e, WEATHERMODE_DRY);
				set_3d_target_weather_mode(e, WEATHERMODE_DRY);
				set_3d_fogmode(e, FOGMODE_FIXED);
				set_3d_fog_distances(e, 0.0f, 10000.0f);
				set_3d_fog_colour(e, make_colour(255, 255, 255, 0));
				set_3d_visual_mode(e, VISUAL_MODE_NORMAL);
			}
	}

	void stop_world(void)
	{
		deinitialise_cockpits();
		deinitialise_drask_ekran();
		deinitialise_drask_mfd();
		deinitialise_drask_hud();
		avionics_initialised = 0;
		stop_campaign_world();
		forget_chosen_campaign();
		stop_flight_3d_device();
		platform_set_installation_root(nullptr);
	}

	// Frames of the view, the last read back and kept.
	std::vector<std::uint8_t> draw(int mode, const std::string &name, float head_pitch = 0.0f, float head_heading = 0.0f)
	{
		set_view_mode(mode);
		if (mode == VIEW_MODE_VIRTUAL_COCKPIT)
			view.head_heading = head_heading, view.head_pitch = head_pitch;
		set_delta_time(1.0f / 30.0f);
		for (int i = 0; i < 3; i++)
		{
			std::memset(drask_lamp_state.bytes, 0xff, 13);
			update_view();
			clear_local_entities_drawn_flags();
			draw_view();
		}
		const display_surface *s = ddraw.render_surface;
		std::vector<std::uint16_t> pixels((size_t)s->width * s->height);
		for (int y = 0; y < s->height; y++)
			std::memcpy(&pixels[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
		std::vector<std::uint8_t> rgb = get_rgb_of_565_pixels(pixels);
		std::filesystem::create_directories(FX_DRASK_COCKPIT_PICTURES_DIR);
		write_rgb_png(std::string(FX_DRASK_COCKPIT_PICTURES_DIR) + "/" + name + ".png", s->width, s->height, rgb);
		return rgb;
	}
};
}

TEST_F(DraskCockpitPictures, EveryPanelAndTheVirtualCockpit)
{
	ASSERT_TRUE(start_world());
	load_cockpit_graphics();
	place_gunship();
	for (int panel = 0; panel < 32; panel++)
		if (panel != 28 && panel != 29)
		{
			const std::vector<std::uint8_t> rgb = draw(panel, "panel_" + std::to_string(panel));
			EXPECT_EQ(rgb.size(), (size_t)640 * 480 * 3);
		}
	draw(VIEW_MODE_VIRTUAL_COCKPIT, "virtual_cockpit_ahead");
	// looking down at the main panel as panel 24 does: its face painted metal with seams
	// and screws, not one flat colour (left of the ADI, between it and the HSI)
	const std::vector<std::uint8_t> main_panel = draw(VIEW_MODE_VIRTUAL_COCKPIT, "virtual_cockpit_main_panel", -20.0f * 3.14159265f / 180.0f);
	EXPECT_GT(count_shades(main_panel, 10, 150, 170, 350), 8);
	// up: the magnetic compass under the arch reads as a light card, not a dark disc
	// (where it hangs, 12.6 degrees under the middle of the view)
	const std::vector<std::uint8_t> up = draw(VIEW_MODE_VIRTUAL_COCKPIT, "virtual_cockpit_up_28", 0.5f);
	EXPECT_LT(dark_share(up, 305, 358, 335, 372), 0.3f);
	draw(VIEW_MODE_VIRTUAL_COCKPIT, "virtual_cockpit_up", 40.0f * 3.14159265f / 180.0f);
	// down to the left: the sill and the wall below it
	const std::vector<std::uint8_t> down_left = draw(VIEW_MODE_VIRTUAL_COCKPIT, "virtual_cockpit_down_left", -20.0f * 3.14159265f / 180.0f, 60.0f * 3.14159265f / 180.0f);
	EXPECT_GT(count_shades(down_left, 20, 300, 300, 470), 8);
	// after start-up: the rotor's slow blades over the canopy
	set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, 20.0f);
	draw(VIEW_MODE_VIRTUAL_COCKPIT, "virtual_cockpit_rotor_20_up", 0.5f);
	unload_cockpit_graphics();
	stop_world();
}
