// Pictures of the Falxon's cockpit over the demo map at 640 x 480, 1024 x 768 and 1920 x 1080: every
// panel with all its lamps lit, and the virtual cockpit looking left, ahead and right,
// in heavy rain with the wiper half way through its sweep. Written for a look into
// build/tests/cockpits/cockpit_pictures; the checks are what a look would see first.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/display.h"
#include "engine/graphics/textures.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/avionics/avionics.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/avionics/falxon/falxon_upfront.h"
#include "source/cockpits/canopy_rain.h"
#include "source/cockpits/cockpits.h"
#include "source/cockpits/falxon_cockpit_layout.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/global/avionics_access.h"
#include "source/global/game_state.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_main.h"
#include "tests/support/session_road.h"
#include "source/view3d/view3d_system.h"
#include "source/view3d/view3d_window.h"
#include "source/views/views.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
struct picture
{
	int width = 0, height = 0;
	std::vector<std::uint8_t> rgb;
	const std::uint8_t *at(int x, int y) const { return &rgb[((std::size_t)y * width + x) * 3]; }
};

struct CockpitPictures : ui_fixture
{
	temporary_folder root;
	current_folder_guard keep_folder;
	global_options_data kept_options;
	std::vector<int> kept_enabled;
	int kept_modes = 0;
	display_mode kept_mode = {};
	entity *gunship = nullptr;

	void SetUp() override
	{
		ui_fixture::SetUp();
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = 0;
		global_options.cockpit_panels = 1;
		global_options.option_flags |= GLOBAL_OPTION_RAIN_TEXTURES;
		set_fatal_errors_throw(true);
		install_views();
		install_avionics();
		static const camera_game_functions camera_functions = {get_view_mode, set_view_mode, get_view_control_key_states, nullptr, nullptr, nullptr,
			nullptr, nullptr, nullptr, nullptr, nullptr};
		set_camera_game_functions(&camera_functions);
	}

	void TearDown() override
	{
		set_camera_game_functions(nullptr);
		set_player_view_functions(nullptr);
		set_main_3d_view_functions(nullptr);
		set_flight_view_functions(nullptr);
		set_avionics_access_functions(nullptr);
		global_options = kept_options;
		ui_fixture::TearDown();
	}

	bool start_world(int width, int height)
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
		if (width != 640 && set_display_resolution(width, height, 16, WINDOW_STATUS_WINDOWED) != 1)
			return false;
		// the one mode the 3D window takes
		kept_modes = number_of_display_modes;
		kept_mode = display_mode_list[0];
		number_of_display_modes = 1;
		display_mode_list[0] = {width, height, 0};
		global_options.window_3d_width = (float)width;
		global_options.window_3d_height = (float)height;
		if (!start_flight_3d_device())
			return false;
		// only the Falxon's cockpit pictures: converting the rest would take long
		kept_enabled.clear();
		for (graphics_file &row : graphics_files)
			kept_enabled.push_back(row.enabled);
		for (int i = 0; i < NUM_GRAPHICS_FILES; i++)
			if (graphics_files[i].group == 1 && (i < FIRST_FALXON_COCKPIT_GRAPHICS_FILE || i >= FIRST_FALXON_COCKPIT_GRAPHICS_FILE + FALXON_COCKPIT_GRAPHICS_SET_SIZE))
				graphics_files[i].enabled = 0;
		while (!convert_next_graphics_file(1))
			;
		load_graphics_group(1);
		install_campaign_modules();
		initialise_entity_system(102400);
		// Free Flight's first campaign, the world the session screen's start makes
		if (!choose_first_new_campaign(GAME_TYPE_FREE_FLIGHT) || !start_chosen_campaign())
			return false;
		return get_camera_entity() != nullptr;
	}

	void stop_world(void)
	{
		deinitialise_cockpits();
		deinitialise_avionics();
		stop_campaign_world();
		forget_chosen_campaign();
		unload_graphics();
		for (int i = 0; i < NUM_GRAPHICS_FILES && i < (int)kept_enabled.size(); i++)
			graphics_files[i].enabled = kept_enabled[(std::size_t)i];
		deinitialise_3d_system();
		number_of_display_modes = kept_modes;
		display_mode_list[0] = kept_mode;
		free_system_textures();
		deinitialise_d3d_device();
		platform_set_installation_root(nullptr);
	}

	// The Falxon hovering 60 m over the map's middle in heavy rain, its cockpit made.
	void place_gunship(void)
	{
		const float x = terrain_3d_map.maximum_x * 0.5f, z = terrain_3d_map.maximum_z * 0.5f;
		const float y = std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f) + 60.0f;
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)x, (double)y, (double)z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_END);
		set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, 100.0f);
		set_local_entity_float_value(gunship, FLOAT_TYPE_TAIL_ROTOR_RPM, 100.0f);
		set_local_entity_int_value(session_entity, INT_TYPE_WEATHER_MODE, 3);
		set_local_entity_int_value(session_entity, INT_TYPE_TARGET_WEATHER_MODE, 3);
		set_raw_gunship_entity(gunship);
		initialise_avionics();
		initialise_cockpits();
		ASSERT_EQ(cockpit.initialised, 1);
		set_falxon_upfront_lines("ENGINE 1 FIRE", "CHECK ENGINE", nullptr, nullptr);
		// a few seconds of rain on the glass, then the wiper half way out
		set_delta_time(0.1f);
		for (int i = 0; i < 30; i++)
			update_canopy_rain();
		canopy_rain.wiper_mode = WIPER_MODE_SWEEPING_OUT;
		canopy_rain.wiper_position = 64.0f;
		canopy_rain.previous_whole_position = canopy_rain.whole_position = 64;
		falxon_lamps = 0xFFFF;
	}

	// The roll of the wiper arm of the gunship's own model.
	float exterior_wiper_roll(void)
	{
		object_3d_sub_object_search_data search = {};
		search.search_source = get_aircraft_data(gunship)->inst3d;
		search.sub_object_id = 46;
		EXPECT_EQ(find_object_3d_sub_object(&search), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
		return search.result_sub_object ? search.result_sub_object->roll : 0.0f;
	}

	picture draw(int mode, float head_heading = 0.0f, float head_pitch = 0.0f)
	{
		set_view_mode(mode);
		set_delta_time(1.0f / 30.0f);
		for (int i = 0; i < 2; i++)
		{
			update_view();
			if (mode == VIEW_MODE_VIRTUAL_COCKPIT)
			{
				view.head_heading = head_heading;
				view.head_pitch = head_pitch;
			}
			clear_local_entities_drawn_flags();
			draw_view();
		}
		const display_surface *s = ddraw.render_surface;
		std::vector<std::uint16_t> pixels((size_t)s->width * s->height);
		for (int y = 0; y < s->height; y++)
			std::memcpy(&pixels[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
		picture p;
		p.width = s->width;
		p.height = s->height;
		p.rgb = get_rgb_of_565_pixels(pixels);
		return p;
	}

	// The share of the pixels of the picture (or a rectangle of it) whose brightest channel
	// is below the limit.
	static float share_darker_than(int limit, const picture &p, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1)
	{
		x2 = x2 < 0 ? p.width : x2, y2 = y2 < 0 ? p.height : y2;
		std::size_t dark = 0;
		for (int y = y1; y < y2; y++)
			for (int x = x1; x < x2; x++)
			{
				const std::uint8_t *c = p.at(x, y);
				dark += std::max({c[0], c[1], c[2]}) < limit;
			}
		return (float)dark / (float)((x2 - x1) * (y2 - y1));
	}

	// Near black.
	static float black_share(const picture &p, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1)
	{
		return share_darker_than(32, p, x1, y1, x2, y2);
	}

	// Distinct colours in a rectangle.
	static int count_colours(const picture &p, int x1, int y1, int x2, int y2)
	{
		std::set<std::uint32_t> colours;
		for (int y = y1; y < y2; y++)
			for (int x = x1; x < x2; x++)
			{
				const std::uint8_t *c = p.at(x, y);
				colours.insert((std::uint32_t)c[0] << 16 | (std::uint32_t)c[1] << 8 | c[2]);
			}
		return (int)colours.size();
	}

	void keep(const picture &p, const std::string &name)
	{
		std::filesystem::create_directories(FX_COCKPIT_PICTURES_DIR);
		write_rgb_png(std::string(FX_COCKPIT_PICTURES_DIR) + "/" + name + ".png", p.width, p.height, p.rgb);
	}

	// Every lamp's rectangle of the sheet's mask holds its own value alone: a lamp drawn
	// by value copies nothing of its neighbours, bit 0 (value 0) included.
	void check_lamp_sheet_mask(void)
	{
		const void *mask = get_graphics_file_data(FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 44);
		ASSERT_NE(mask, nullptr);
		const int width = get_converted_graphic_width(mask);
		const std::uint8_t *bytes = get_alpha_mask_graphic_bytes(mask);
		for (const falxon_lamp_record &r : falxon_cockpit_layout.lamps)
		{
			int others = 0;
			for (int y = r.source_y; y < r.source_y + r.height; y++)
				for (int x = r.source_x; x < r.source_x + r.width; x++)
					others += bytes[(std::size_t)y * width + x] != r.mask_value;
			EXPECT_EQ(others, 0) << "panel " << r.panel << " bit " << r.bit;
		}
	}

	void take_every_picture(int width, int height)
	{
		ASSERT_TRUE(start_world(width, height));
		check_lamp_sheet_mask();
		push_empty_event_set();
		place_gunship();
		initialise_views();
		// the gunship's own wiper sweeps with the cockpit's
		const float kept_position = canopy_rain.wiper_position;
		canopy_rain.wiper_position = 0.0f;
		get_player_view_functions().animate_helicopter_exterior_parts(gunship);
		const float parked = exterior_wiper_roll();
		canopy_rain.wiper_position = kept_position;
		get_player_view_functions().animate_helicopter_exterior_parts(gunship);
		EXPECT_GT(std::fabs(exterior_wiper_roll() - parked), 0.5f);
		const std::string size = std::to_string(width) + "x" + std::to_string(height);
		const int ix = (width - 640) / 2, iy = (height - 480) / 2;
		for (int panel = 0; panel < 30; panel++)
		{
			const picture p = draw(panel);
			char name[64];
			std::snprintf(name, sizeof name, "panel_%02d_%s", panel, size.c_str());
			keep(p, name);
			// every lit lamp of the panel shows its sprite's colour at its middle
			for (const falxon_lamp_record &r : falxon_cockpit_layout.lamps)
				if (r.panel == panel)
				{
					const std::uint8_t *c = p.at(ix + r.x + r.width / 2, iy + r.y + 2);
					EXPECT_GT(std::max({c[0], c[1], c[2]}), 150) << name << " lamp " << r.bit;
				}
		}
		for (const auto &look : {std::make_pair(-1.5707964f, "right"), std::make_pair(0.0f, "ahead"), std::make_pair(1.5707964f, "left")})
		{
			const picture p = draw(VIEW_MODE_VIRTUAL_COCKPIT, look.first, -0.25f);
			keep(p, "virtual_cockpit_" + std::string(look.second) + "_" + size);
			// ahead, the rain on the windscreen over the grey sky (left of the wiper arm, the
			// hills rise on the right): drops that catch the light, not blots darker than it
			if (look.first == 0.0f)
			{
				EXPECT_LT(share_darker_than(110, p, width / 32, height / 96, width * 15 / 32, height / 8), 0.002f);
			}
			// to the side, the console under the sill: painted metal in its paint's tone,
			// neither one flat colour nor black where the cockpit's light does not reach
			else
			{
				const int x1 = width / 6, y1 = height * 4 / 5, x2 = width / 2, y2 = height - 4;
				EXPECT_GT(count_colours(p, x1, y1, x2, y2), 8) << look.second;
				EXPECT_LT(black_share(p, x1, y1, x2, y2), 0.2f) << look.second;
			}
		}
		// After start-up the rotor turns slowly: its blades, not the disc, over the canopy,
		// slim grey blades rather than black wedges across the view, through a quarter turn
		// (a blade passes every point of the view above).
		set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, 20.0f);
		float darkest = 0.0f;
		for (int k = 0; k < 20; k++)
		{
			const picture p = draw(0);
			darkest = std::max(darkest, black_share(p));
			if (k % 5 == 0)
				keep(p, "rotor_20_panel_00_" + std::to_string(k / 5) + "_" + size);
		}
		EXPECT_LT(darkest, 0.05f);
		keep(draw(VIEW_MODE_VIRTUAL_COCKPIT, 0.0f, 0.0f), "rotor_20_virtual_cockpit_ahead_" + size);
		keep(draw(VIEW_MODE_VIRTUAL_COCKPIT, 0.0f, 0.5f), "rotor_20_virtual_cockpit_up_" + size);
		deinitialise_views();
		stop_world();
	}
};
}

TEST_F(CockpitPictures, EveryPanelAndTheVirtualCockpitAt640x480)
{
	take_every_picture(640, 480);
}

TEST_F(CockpitPictures, EveryPanelAndTheVirtualCockpitAt1024x768)
{
	take_every_picture(1024, 768);
}

TEST_F(CockpitPictures, EveryPanelAndTheVirtualCockpitAt1920x1080)
{
	take_every_picture(1920, 1080);
}
