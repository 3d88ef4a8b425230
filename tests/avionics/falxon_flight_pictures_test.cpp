// Pictures of a Falxon flight over the demo map, drawn as the program draws a frame: the
// world through the main 3D view into the display, then the HUD and the two MFDs over it
// (the EO pages drawing the scene a second time through the sensor). The weapon page
// uses the generated "WPN_MFD" sheet. Written under build/ for a look.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/d3d/d3d.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/display.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/platform/paths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_eo.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"
#include "tests/avionics/overlay_pictures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/platform/platform_test_support.h"
#include "tests/support/test_support.h"
#include "tools/worldview/world_view.h"

namespace
{
constexpr float pi = 3.1415927f;
// Multiplying by deg turns degrees into radians and dividing turns them back. The matrix functions
// here are given radians, while the tables in the tests hold degrees.
constexpr float deg = pi / 180.0f;
// The overlay positions and the HUD checks are computed from these too, so a new size moves the
// panels and the expected centre with it.
constexpr int width = 640, height = 480;

// The stub view state behind the accessors below. It sits at namespace scope because the view
// function table takes plain function pointers, which can't reach fixture members. fly() sets 17
// with the inside flag on, chase() sets 0 with it off.
int flight_view_mode = 17;
int flight_inside_cockpit = 1;
int get_flight_view_mode(void) { return flight_view_mode; }
int get_flight_inside_cockpit(void) { return flight_inside_cockpit; }
int set_flight_view_mode(int mode)
{
	flight_view_mode = mode;
	return 1;
}

// A file that can't be opened yields an empty vector instead of an error, so callers must check
// the result before they use its bytes.
std::vector<std::uint8_t> read_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FalxonFlightPictures : ::testing::Test
{
	// SetUp moves the process into the world's folder and TearDown has no chdir of its own; the
	// way back is left to this guard. As the first member it is destroyed last.
	current_folder_guard keep_folder;
	world_view view;
	global_options_data kept_options;
	entity *gunship = nullptr;
	vec3d start{};
	// These own the bytes that two graphics_files rows point into. They must not be resized or
	// reassigned while the rows are set, or the pointers dangle.
	std::vector<std::uint8_t> sheet, sheet_mask;
	// The row of the colour sheet; its alpha mask goes in the row right after it.
	static constexpr int sheet_row = FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 45;

	// The order matters: folder and installation root, then graphics, then the world, then the
	// entity system, then the gunship. A failed ASSERT in this body returns at once and the test
	// body is skipped, though TearDown still runs.
	void SetUp() override
	{
		std::string error;
		const std::string root = get_demo_world_copy(&error);
		ASSERT_FALSE(root.empty()) << error;
		ASSERT_EQ(chdir((root + "/fxdrask").c_str()), 0);
		platform_set_installation_root(root.c_str());
		// Copied before the gunship type, side and HUD colour are changed below, so that TearDown
		// can put the earlier options back.
		kept_options = global_options;
		reset_mono_font();
		ASSERT_EQ(initialise_graphics_system(nullptr), 1);
		ASSERT_EQ(set_display_resolution(width, height, 16, WINDOW_STATUS_WINDOWED), 1);
		ASSERT_TRUE(open_world_view(view, width, height));
		// the frame goes into the display, where the 2D overlays draw, as in the program
		bind_d3d_device_to_display();
		set_world_view_size(view, width, height);
		set_active_screen(main_screen);
		load_weapon_sheet();

		register_entity_type_master(overload_helicopter_functions, overload_helicopter_message_responses);
		// num_map_sectors is read after the world has been opened, and 1024 is added to leave room
		// beyond one entity per sector.
		initialise_entity_system(num_map_sectors + 1024);
		create_local_only_entities(0);
		global_options.gunship_type = GUNSHIP_TYPE_FALXON;
		global_options.player_side = 1;
		global_options.hud_colour_index = 0;
		install_avionics();
		// Static, because its address is handed over and the tests draw after SetUp has returned.
		// Only the view mode and the inside-cockpit flag are served; the other six entries are
		// null.
		static const player_view_functions views = {get_flight_view_mode, set_flight_view_mode, get_flight_inside_cockpit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
		set_player_view_functions(&views);
		falxon_avionics_damage = 0;

		// over the hills by day, 40 m up, heading north
		const float x = 0.574f * terrain_3d_map.maximum_x, z = 0.4635f * terrain_3d_map.maximum_z;
		// Ground below zero counts as zero: over terrain at -5 the start is at 60, not 55. fly()
		// and chase() place their cameras from this point.
		start = {x, std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f) + 60.0f, z};
		// The attribute list is variadic, so nothing converts the values: each tag must be
		// followed by the types it is read with, hence the double casts and 0.0 instead of 0.
		// ENTITY_ATTR_END must close the list.
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)start.x, (double)start.y, (double)start.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_END);
		set_gunship_entity(gunship);
		ASSERT_EQ(avionics_initialised, 1);
	}

	// Undoes SetUp roughly backwards: the global pointers to the gunship are cleared before the
	// entities are destroyed, and the entities go before the system that holds them and before the
	// world and the display.
	void TearDown() override
	{
		// The rows point into the fixture's vectors, which are freed soon after this. Nulling them
		// keeps the global table from holding dead pointers when the next test starts.
		graphics_files[sheet_row].data = nullptr;
		graphics_files[sheet_row + 1].data = nullptr;
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		set_player_view_functions(nullptr);
		destroy_all_local_entities();
		deinitialise_entity_system();
		unregister_entity_type_masters();
		close_world_view(view);
		deinitialise_screens();
		deinitialise_direct_draw();
		falxon_avionics_damage = 0;
		global_options = kept_options;
		platform_set_installation_root(nullptr);
	}

	// The generated sheet, converted as the first start converts it.
	void load_weapon_sheet(void)
	{
		// The function returns void because the ASSERT macros leave it with a plain return.
		std::string error;
		const std::string installation = get_demo_installation(&error);
		ASSERT_FALSE(installation.empty()) << error;
		const std::string source = installation + "/fxdrask/GRAPHICS/COCKPITS/FALXON/LEVEL1/WPN_MFD.PSD";
		// the game's file functions take paths inside the installation: a copy beside the world
		const std::vector<std::uint8_t> psd = read_bytes(source);
		ASSERT_FALSE(psd.empty()) << source;
		// The stream is a temporary, closed at the end of this statement, so the copy is complete
		// on disk before the converters open it.
		std::ofstream("WPN_MFD.PSD", std::ios::binary).write(reinterpret_cast<const char *>(psd.data()), (std::streamsize)psd.size());
		const std::string rgb = "WPN_MFD.RGB", msk = "WPN_MFD.MSK";
		// Colours and mask both come from the same PSD, one conversion each, and are read back as
		// separate files.
		convert_and_dither_psd_to_rgb("WPN_MFD.PSD", rgb.c_str());
		convert_psd_to_alpha_mask("WPN_MFD.PSD", msk.c_str());
		sheet = read_bytes(rgb);
		sheet_mask = read_bytes(msk);
		// The drawing code gets bare pointers with no length, so the sizes are checked before the
		// rows are set. An empty read of a converted file is meant to stop here too.
		ASSERT_TRUE(check_converted_graphic_size(sheet.data(), (std::int64_t)sheet.size(), CONVERTED_RGB));
		ASSERT_TRUE(check_converted_graphic_size(sheet_mask.data(), (std::int64_t)sheet_mask.size(), CONVERTED_ALPHA_MASK));
		graphics_files[sheet_row].data = sheet.data();
		graphics_files[sheet_row + 1].data = sheet_mask.data();
	}

	// Angles are in radians, in the order heading, pitch, roll. The matrix replaces the entity's
	// whole attitude; nothing is added to the old one.
	void set_attitude(entity *en, float heading, float pitch, float roll)
	{
		matrix3x3 m;
		get_3d_transformation_matrix(m, heading, pitch, roll);
		set_local_entity_attitude_matrix(en, m);
	}

	// The eye in the cockpit, the gunship's attitude; the world at the hour and weather.
	void fly(float heading, float pitch, float roll, float hours = 10.0f, int weather = 1)
	{
		flight_view_mode = 17;
		flight_inside_cockpit = 1;
		set_attitude(gunship, heading, pitch, roll);
		// The world eye takes degrees, so the radians are divided back: 20 * deg / deg gives 20.
		// Its two map fractions are the ones SetUp used for start and must change together with
		// them.
		const world_eye eye = {"flight", 0.574f, 60.0f, 0.4635f, heading / deg, pitch / deg, hours, weather};
		set_world_view_eye(eye);
		// Written after set_world_view_eye so that these values stand. The eye passed above has no
		// roll; the roll reaches the picture through the attitude copied from the gunship.
		main_vp.position = start;
		main_vp.position.y += 1.0f;
		std::memcpy(main_vp.attitude, get_local_entity_attitude_matrix_ptr(gunship), sizeof(matrix3x3));
		// the sensor looks along the nose
		eo_viewpoint = main_vp;
	}

	// An enemy helicopter hovering at p with the heading, the gunship's target.
	entity *target_enemy_helicopter(const vec3d &p, double heading)
	{
		// Side 2 makes it an enemy of the gunship, which is created on side 1. The heading
		// parameter is a double because it goes straight into the variadic list.
		entity *enemy = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_MI24D_HIND,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)p.x, (double)p.y, (double)p.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, 0.0, 0.0,
			ENTITY_ATTR_END);
		// The helicopter joins the gunship's target list first and is then chosen from it. Callers
		// assert the resulting target link before they rely on it.
		add_to_gunship_target_list(enemy);
		set_gunship_target(enemy);
		return enemy;
	}

	// The chase camera 30 m behind and 8 m above the gunship, looking at it.
	void chase(float heading)
	{
		// Called first for the attitude, hour and weather. It also selects the cockpit view and
		// eye, so the external settings must follow it.
		fly(heading, 0.0f, 0.0f);
		flight_view_mode = 0;
		flight_inside_cockpit = 0;
		// Steps back along the heading: at 0 the camera is 30 m south of the gunship, at -5
		// degrees about 2.6 m east and 29.9 m south.
		main_vp.position = {start.x - 30.0f * std::sin(heading), start.y + 8.0f, start.z - 30.0f * std::cos(heading)};
		// Looking down 15 degrees aims at the gunship, since atan(8 / 30) is about 14.9 degrees.
		get_3d_transformation_matrix(main_vp.attitude, heading, -15.0f * deg, 0.0f);
	}

	void draw_frame(void)
	{
		// Sets the whole-window view before each frame, so a frame doesn't depend on the view that
		// earlier drawing left behind.
		set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
		// A fixed step of a thirtieth of a second, so world time in the pictures doesn't depend on
		// how fast the machine draws.
		advance_world_view_time(1.0f / 30.0f);
		draw_world_view(view);
	}

	void draw_cockpit_overlays(void)
	{
		// At 640 by 480 the displays go to (68, 412) and (572, 412). The HUD is drawn last,
		// through the main view that a sensor page may have used just before.
		draw_falxon_mfd(68.0f, height - 68.0f, 0, 1, FALXON_LEFT_MFD);
		draw_falxon_mfd(width - 68.0f, height - 68.0f, 0, 1, FALXON_RIGHT_MFD);
		draw_falxon_hud();
	}

	void write(const std::string &name)
	{
		// EXPECT, not ASSERT, so one picture that fails to write doesn't keep the rest from being
		// drawn.
		EXPECT_TRUE(write_overlay_png(main_screen, name)) << name;
	}
};

TEST_F(FalxonFlightPictures, CockpitViewsWithTheHudAndBothDisplays)
{
	// The modes are globals that outlive a test. Both are set to off so that the selections below
	// start from the same state whichever test ran before.
	left_falxon_mfd_mode = MFD_MODE_OFF;
	right_falxon_mfd_mode = MFD_MODE_OFF;
	select_falxon_mfd_mode(MFD_MODE_TSD, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_ENGINE, FALXON_RIGHT_MFD);
	const struct
	{
		const char *name;
		int mode;
		// In degrees; converted when passed to fly().
		float heading, pitch, roll;
	} views[] = {
		{"flight_navigation_0", HUD_MODE_NAVIGATION, 0.0f, 0.0f, 0.0f},
		{"flight_navigation_355", HUD_MODE_NAVIGATION, -5.0f, 0.0f, 0.0f},
		{"flight_navigation_climb_roll", HUD_MODE_NAVIGATION, 0.0f, 25.0f, 30.0f},
		{"flight_navigation_dive_roll", HUD_MODE_NAVIGATION, 0.0f, -25.0f, 30.0f},
		{"flight_weapon_0", HUD_MODE_WEAPON, 0.0f, 0.0f, 0.0f},
		{"flight_weapon_355", HUD_MODE_WEAPON, -5.0f, 0.0f, 0.0f},
		{"flight_weapon_climb_roll", HUD_MODE_WEAPON, 0.0f, 25.0f, 30.0f},
		{"flight_weapon_dive_roll", HUD_MODE_WEAPON, 0.0f, -25.0f, 30.0f},
	};
	for (const auto &v : views)
	{
		hud_mode = v.mode;
		fly(v.heading * deg, v.pitch * deg, v.roll * deg);
		draw_frame();
		draw_cockpit_overlays();
		write(v.name);
	}
	// the chase view with the HUD over it, as the external view HUD option draws it
	for (int mode : {HUD_MODE_NAVIGATION, HUD_MODE_WEAPON})
		for (float heading : {0.0f, -5.0f})
		{
			// Two modes by two headings give four pictures, such as flight_external_weapon_355 for
			// the heading of -5.
			hud_mode = mode;
			chase(heading * deg);
			draw_frame();
			draw_gunship_hud_overlay();
			write(std::string("flight_external_") + (mode == HUD_MODE_WEAPON ? "weapon_" : "navigation_") + (heading < 0.0f ? "355" : "0"));
		}
}

TEST_F(FalxonFlightPictures, EachWeaponsAimingSymbolWithAndWithoutALock)
{
	// an enemy helicopter hovering 600 m ahead, a little right and low, as the target
	const vec3d p = {start.x + 40.0f, start.y - 10.0f, start.z + 600.0f};
	// Seen from the eye, 1 m above start, the target lies about 3.8 degrees right (40 in 600) and
	// 1 degree down (11 in 600).
	entity *enemy = target_enemy_helicopter(p, 0.5);
	ASSERT_EQ(get_local_entity_parent(gunship, LIST_TYPE_TARGET), enemy);
	hud_mode = HUD_MODE_WEAPON;
	left_falxon_mfd_mode = MFD_MODE_OFF;
	right_falxon_mfd_mode = MFD_MODE_OFF;
	select_falxon_mfd_mode(MFD_MODE_WEAPON, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_ASE, FALXON_RIGHT_MFD);
	const int weapons[] = {WEAPON_M230_30MM_ROUND, WEAPON_HYDRA70_M255, WEAPON_AIM92_STINGER, WEAPON_AGM114L_LONGBOW_HELLFIRE};
	for (int weapon : weapons)
		for (int lock : {WEAPON_LOCK_NO_TARGET, WEAPON_LOCK_VALID})
			for (int loal : {0, 1})
			{
				// Only the Hellfire is drawn with lock-on after launch. That makes two pictures
				// for each of the other three weapons and four for the Hellfire, ten in all.
				if (loal && weapon != WEAPON_AGM114L_LONGBOW_HELLFIRE)
					continue;
				fly(0.0f, 0.0f, 0.0f);
				set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, weapon);
				set_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH, loal);
				// The lock is set by hand just before drawing, so both states can be pictured
				// without the avionics having to reach a real lock.
				weapon_lock_type = lock;
				draw_frame();
				draw_cockpit_overlays();
				write(std::string("flight_aim_") + weapon_database[weapon].hud_name + (lock == WEAPON_LOCK_VALID ? "_locked" : "") + (loal ? "_loal" : ""));
			}
}

TEST_F(FalxonFlightPictures, EoPagesByDayAtNightAndInHeavyRain)
{
	left_falxon_mfd_mode = MFD_MODE_OFF;
	right_falxon_mfd_mode = MFD_MODE_OFF;
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_FLIR;
	const struct
	{
		const char *name;
		float hours;
		int weather;
	} times[] = {{"day", 10.0f, 1}, {"night", 23.0f, 1}, {"heavy_rain", 14.0f, 3}};
	const struct
	{
		const char *name;
		int sensor, mode;
	} sensors[] = {{"flir", TARGET_ACQUISITION_SYSTEM_FLIR, MFD_MODE_FLIR}, {"dtv", TARGET_ACQUISITION_SYSTEM_DTV, MFD_MODE_DTV},
		{"dvo", TARGET_ACQUISITION_SYSTEM_DVO, MFD_MODE_DVO}};
	falxon_flir_field_of_view.current = 2;
	falxon_dtv_field_of_view.current = 1;
	falxon_dvo_field_of_view.current = 2;
	for (const auto &t : times)
		for (const auto &s : sensors)
		{
			// The sensor and the page mode change together, as paired in the table above, so the
			// page shows the sensor its file name gives.
			eo.eo_sensor = s.sensor;
			select_falxon_mfd_mode(s.mode, FALXON_LEFT_MFD);
			select_falxon_mfd_mode(MFD_MODE_TSD, FALXON_RIGHT_MFD);
			// The hour and weather go in through fly(), which also copies the eye to the sensor.
			// Sensor and main view therefore look the same way, 20 degrees right and 5 down.
			fly(20.0f * deg, -5.0f * deg, 0.0f, t.hours, t.weather);
			draw_frame();
			// both sizes: the large display as on the 2D panels, the small one over the view
			float before[4], after[4];
			// Taken after the world is drawn and before the pages, because the pages draw the
			// scene a second time through the same main environment.
			get_3d_viewport(main_3d_env, &before[0], &before[1], &before[2], &before[3]);
			const float field_of_view = main_3d_env->horizontal_field_of_view;
			draw_falxon_mfd(200.0f, 180.0f, 1, 0, FALXON_LEFT_MFD);
			draw_falxon_mfd(width - 68.0f, height - 68.0f, 0, 1, FALXON_LEFT_MFD);
			// the HUD drawn next projects through the main view as it was
			get_3d_viewport(main_3d_env, &after[0], &after[1], &after[2], &after[3]);
			// Compared exactly: the view must come back as the same values, not as nearly equal
			// ones worked out anew.
			for (int i = 0; i < 4; i++)
				EXPECT_EQ(after[i], before[i]) << i;
			EXPECT_EQ(main_3d_env->horizontal_field_of_view, field_of_view);
			EXPECT_EQ(main_3d_view.kind, (unsigned)MAIN_3D_ENVIRONMENT_KIND_NORMAL);
			write(std::string("flight_eo_") + s.name + "_" + t.name);
		}
}

// The HUD sets the main view over the whole window itself: a view a sensor page left
// narrowed moves it nowhere.
TEST_F(FalxonFlightPictures, TheHudStandsOnTheWholeWindowWhateverViewWasLeft)
{
	hud_mode = HUD_MODE_NAVIGATION;
	fly(0.0f, 0.0f, 0.0f);
	// Counts lit pixels in a box 6 wide and 5 high, starting 7 pixels right of the given centre,
	// where the cross has its right arm. For the window's centre that is x 327 to 332, y 238 to
	// 242.
	auto cross_at = [&](int cx, int cy) {
		lock_screen(main_screen);
		int lit = 0;
		for (int y = cy - 2; y <= cy + 2; y++)
			for (int x = cx + 7; x <= cx + 12; x++)
				lit += get_raw_pixel(x, y) != 0;
		unlock_screen(main_screen);
		return lit;
	};
	// The left-over view: 128 by 128 pixels at (10, 10), so its middle is (74, 74). A HUD that
	// used it would put its cross there, which is what the second check looks for.
	set_main_3d_view(MAIN_3D_ENVIRONMENT_KIND_GREEN, 0, 1, 10.0f, 10.0f, 128.0f, 128.0f, 0.1f, 0.1f);
	lock_screen(main_screen);
	// No world is drawn in this test and the screen is cleared, so lit pixels can come only from
	// the HUD.
	clear_screen();
	unlock_screen(main_screen);
	draw_falxon_hud();
	EXPECT_GT(cross_at(width / 2, height / 2), 0);
	EXPECT_EQ(cross_at(74, 74), 0);
	float x1, y1, x2, y2;
	get_3d_viewport(main_3d_env, &x1, &y1, &x2, &y2);
	EXPECT_EQ(x1, 0.0f);
	EXPECT_NEAR(x2, width, 0.01f);
	EXPECT_NEAR(main_3d_env->horizontal_field_of_view, full_screen_3d_window.horizontal_field_of_view, 1e-6f);
}

// The EO page's brackets stand on the target's aim point where the sensor's picture shows
// it: here the display's texture, the medium field of view (7.5 degrees), the target
// 100 m ahead a little to the right; a target behind the sensor gets none.
TEST_F(FalxonFlightPictures, TheEoPageBracketsTheTargetsAimPoint)
{
	fly(0.0f, 0.0f, 0.0f);
	// Read after fly(), which sets the sensor's viewpoint. The target is placed relative to the
	// sensor, not to the gunship's position.
	const vec3d eye = eo_viewpoint.position;
	const vec3d p = {eye.x + 3.0f, eye.y - 1.5f, eye.z + 100.0f};
	entity *enemy = target_enemy_helicopter(p, 0.0);
	ASSERT_EQ(get_local_entity_parent(gunship, LIST_TYPE_TARGET), enemy);
	vec3d aim;
	get_entity_target_point(enemy, &aim);
	// Without this gap the test couldn't tell brackets on the aim point from brackets on the
	// position. At 100 m, 0.5 m is about 4.9 pixels on the page, well beyond the 1.5 pixel
	// tolerance below.
	ASSERT_GT(std::fabs(aim.y - p.y), 0.5f) << "the aim point stands apart from the position";
	// where the sensor, looking north along the nose, shows the aim point on the 128-pixel page
	const float t = std::tan(60.0f / 8.0f * 0.5f * deg);
	// Perspective division scaled to half a page. A point at p itself would fall at x = 64 + 64 *
	// 0.03 / 0.0655, about 93.3, and y about 78.6; y is subtracted because rows count downwards.
	const float expected_x = 64.0f + 64.0f * (aim.x - eye.x) / (aim.z - eye.z) / t;
	const float expected_y = 64.0f - 64.0f * (aim.y - eye.y) / (aim.z - eye.z) / t;

	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_FLIR;
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_FLIR;
	falxon_flir_field_of_view.current = 1;
	left_falxon_mfd_mode = MFD_MODE_OFF;
	right_falxon_mfd_mode = MFD_MODE_OFF;
	select_falxon_mfd_mode(MFD_MODE_FLIR, FALXON_LEFT_MFD);
	// the lit pixels' box around where the brackets should be
	auto brackets = [&](int *x1, int *y1, int *x2, int *y2) {
		// Each call draws the page anew, so the second call below sees the turned sensor.
		draw_falxon_mfd_texture(FALXON_LEFT_MFD);
		screen *page = falxon_mfd_texture_screens[FALXON_LEFT_MFD];
		// The page is made active for the pixel reads, and the main screen is put back afterwards
		// for whatever draws next.
		set_active_screen(page);
		lock_screen(page);
		*x1 = *y1 = 1000, *x2 = *y2 = -1;
		// A margin of 16 pixels holds the 12.8 pixel half size with about 3 to spare, and pixels
		// off the page are skipped. If none is lit the box stays inverted, with x2 = -1 below x1 =
		// 1000.
		for (int y = (int)expected_y - 16; y <= (int)expected_y + 16; y++)
			for (int x = (int)expected_x - 16; x <= (int)expected_x + 16; x++)
				if (x >= 0 && y >= 0 && x < 128 && y < 128 && get_raw_pixel(x, y) != 0)
					*x1 = std::min(*x1, x), *y1 = std::min(*y1, y), *x2 = std::max(*x2, x), *y2 = std::max(*y2, y);
		unlock_screen(page);
		set_active_screen(main_screen);
	};
	int x1, y1, x2, y2;
	brackets(&x1, &y1, &x2, &y2);
	EXPECT_TRUE(write_overlay_png(falxon_mfd_texture_screens[FALXON_LEFT_MFD], "eo_page_target_brackets"));
	// An inverted box means nothing was lit. It must stop the test here, since the centre and size
	// checks below would work on the starting values.
	ASSERT_GE(x2, x1) << "no brackets near " << expected_x << ", " << expected_y;
	// half size 0.2 of the page: 12.8 pixels
	EXPECT_NEAR((x1 + x2) / 2.0f, expected_x, 1.5f);
	EXPECT_NEAR((y1 + y2) / 2.0f, expected_y, 1.5f);
	// The full width is twice the half size, 2 * 12.8 = 25.6 pixels. The tolerance leaves room for
	// whole-pixel rounding and line width.
	EXPECT_NEAR(x2 - x1, 25.6f, 2.0f);
	EXPECT_NEAR(y2 - y1, 25.6f, 2.0f);

	// the sensor turned round: the target is behind it
	get_3d_transformation_matrix(eo_viewpoint.attitude, pi, 0.0f, 0.0f);
	brackets(&x1, &y1, &x2, &y2);
	// Passes only if no pixel in the window is lit. Only the sensor was turned, so the helicopter
	// is still the gunship's target and its direction alone must remove the brackets.
	EXPECT_LT(x2, x1) << "brackets on a target behind the sensor";
}

TEST_F(FalxonFlightPictures, EveryPageSmallAndLargeOverTheWorld)
{
	left_falxon_mfd_mode = MFD_MODE_OFF;
	right_falxon_mfd_mode = MFD_MODE_OFF;
	const struct
	{
		const char *name;
		int mode;
	} pages[] = {{"ground_radar", MFD_MODE_GROUND_RADAR}, {"air_radar", MFD_MODE_AIR_RADAR}, {"tsd", MFD_MODE_TSD}, {"ase", MFD_MODE_ASE},
		{"weapon", MFD_MODE_WEAPON}, {"system", MFD_MODE_SYSTEM}, {"engine", MFD_MODE_ENGINE}};
	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_HYDRA70_M255);
	rocket_salvo_size = 8;
	for (const auto &p : pages)
	{
		// The page is selected before the frame, then drawn in both sizes into one picture, so
		// each of the seven pages gives one file.
		select_falxon_mfd_mode(p.mode, FALXON_LEFT_MFD);
		fly(0.0f, 0.0f, 0.0f);
		draw_frame();
		draw_falxon_mfd(200.0f, 180.0f, 1, 0, FALXON_LEFT_MFD);
		draw_falxon_mfd(width - 68.0f, height - 68.0f, 0, 1, FALXON_LEFT_MFD);
		write(std::string("flight_page_") + p.name);
	}
	// the weapon page with the gun selected and a damaged station
	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_M230_30MM_ROUND);
	// Done after the loop, so that the weapon page drawn there shows the stations before this
	// damage.
	damage_local_weapon_package(gunship, 0, 0, 1);
	rocket_salvo_size = 1000;
	// The loop ended on the engine page, so the weapon page has to be chosen again.
	select_falxon_mfd_mode(MFD_MODE_WEAPON, FALXON_LEFT_MFD);
	// Draws the world over the previous page's picture. The eye and attitude are still those of
	// the last fly() in the loop.
	draw_frame();
	draw_falxon_mfd(200.0f, 180.0f, 1, 0, FALXON_LEFT_MFD);
	draw_falxon_mfd(width - 68.0f, height - 68.0f, 0, 1, FALXON_LEFT_MFD);
	write("flight_page_weapon_gun_damaged");
}
}  // namespace
