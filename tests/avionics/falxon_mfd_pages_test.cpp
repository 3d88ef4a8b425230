// The Falxon's MFD pages in a headless flight over the vehicles' flat world: the radar
// pages' labels, symbols and arcs, the EO pictures' settings, the threat page's missile
// times, the weapon page from a sheet whose every pixel says where it came from, the
// engine gauges; and every page, small and large, written out as pictures for a look.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/display.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_mfd_pages.h"
#include "source/avionics/falxon/falxon_weapon_sheet.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "tests/avionics/overlay_pictures.h"
#include "tests/mobile/mobile_world.h"
#include "tests/support/test_support.h"
#include "tests/vehicle/vehicle_world.h"

namespace
{
constexpr float pi = 3.1415927f;
constexpr float deg = pi / 180.0f;

// The view mode behind the two functions below, which the fixture hands to the avionics through
// its view table. A set is stored and reported as done, so a mode written through the table reads
// back unchanged.
int test_view_mode = 34;
int get_test_view_mode(void) { return test_view_mode; }
int set_test_view_mode(int mode)
{
	test_view_mode = mode;
	return 1;
}

// A sheet pixel's value from where it lies on the sheet: never 0, so every pixel shows.
std::uint16_t sheet_code(int x, int y)
{
	return (std::uint16_t)(((x * 37 + y * 101) & 0x7fff) | 0x8000);
}

// The texture bank as far as the MFD textures need it: a surface per system texture.
std::map<int, display_surface *> texture_surfaces;

// Puts surfaces of the requested size behind the texture calls and records them by index, which
// lets a test read back what was drawn. A test that installs this has to release the textures
// while the functions are still in place, because the destroy function is what empties the map.
void install_test_texture_bank(void)
{
	screen_texture_functions f = {};
	f.create_system_texture = [](int width, int height, int index, int) {
		display_surface *surface = platform_create_surface(width, height, DISPLAY_SURFACE_TEXTURE);
		texture_surfaces[index] = surface;
		return surface;
	};
	f.destroy_system_texture = [](int index) {
		platform_release_surface(texture_surfaces[index]);
		texture_surfaces.erase(index);
	};
	set_screen_texture_functions(f);
}

// The pitch is in bytes, so the row offset is added to a byte pointer before the row is read as
// 16-bit pixels. Adding it to a 16-bit pointer would step twice too far.
std::uint16_t texture_pixel(const display_surface *surface, int x, int y)
{
	return reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(surface->pixels) + y * surface->pitch)[x];
}

// Builds a live Falxon gunship over the vehicle world, with its avionics installed and a flight
// model record owned by the test. Each global it replaces is kept in a kept_ field and put back by
// TearDown. The screen is made only by the tests that draw, so mfd_screen stays null in the
// others.
struct FalxonMfdPagesTest : vehicle_world_fixture
{
	global_options_data kept_options;
	entity *group = nullptr;
	entity *gunship = nullptr;
	screen *mfd_screen = nullptr;
	// Zeroed for each test, so the gauges read nothing and no damage bit is set until the test
	// writes here. The avionics see it through current_flight_dynamics.
	dynamics_record flight{};
	dynamics_record *kept_dynamics = nullptr;
	// The bytes behind the installed weapon sheet and its mask. The graphics table holds bare
	// pointers into them, so they have to outlive every draw that uses the sheet.
	std::vector<std::uint8_t> sheet, sheet_mask;
	void *kept_sheet = nullptr, *kept_mask = nullptr;
	// The gunship stands here heading north, and tests place things by offsets from it: plus z is
	// ahead and plus x is to the right.
	const vec3d home = {4000.0f, 30.0f, 1500.0f};
	// The table row of the weapon sheet's colours; its mask is in the row after it. Both are
	// swapped and restored together.
	static constexpr int sheet_row = FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 45;

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		// the 2D views turn through the sine table, as in the program
		initialise_sine_table();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// The options are copied before the defaults overwrite them, and the gunship type and side
		// are set before the avionics are installed.
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_FALXON;
		global_options.player_side = 1;
		install_avionics();
		// Static, so the table handed over by address is still there after SetUp returns.
		static const player_view_functions views = {get_test_view_mode, set_test_view_mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
		set_player_view_functions(&views);
		falxon_avionics_damage = 0;
		// The gunship is created as a member of this group, so the group has to exist first.
		group = create_bag(BAG_GROUP);
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT,
			LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
		set_gunship_entity(gunship);
		ASSERT_EQ(avionics_initialised, 1);
		// The previous record is kept before the test's own goes in. The sheet and mask pointers
		// below are kept likewise, which leaves a test free to overwrite them.
		kept_dynamics = current_flight_dynamics;
		current_flight_dynamics = &flight;
		kept_sheet = graphics_files[sheet_row].data;
		kept_mask = graphics_files[sheet_row + 1].data;
	}

	void TearDown() override
	{
		// The table must stop pointing at the fixture's vectors before they are destroyed with the
		// fixture object.
		graphics_files[sheet_row].data = kept_sheet;
		graphics_files[sheet_row + 1].data = kept_mask;
		current_flight_dynamics = kept_dynamics;
		// The avionics let go of the gunship before the base fixture takes down the world it
		// belongs to.
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		// Tests without a picture never made a screen and skip this. A screen still locked is
		// unlocked before the display is shut down.
		if (mfd_screen)
		{
			if (mfd_screen->locked)
				unlock_screen(mfd_screen);
			deinitialise_screens();
			deinitialise_direct_draw();
		}
		set_avionics_access_functions(nullptr);
		set_player_view_functions(nullptr);
		falxon_avionics_damage = 0;
		global_options = kept_options;
		vehicle_world_fixture::TearDown();
	}

	// Opens a square 16-bit window, makes its screen the active one and clears it. The depth
	// matters, since the reading helpers below take one 16-bit value per pixel. Tests that compute
	// places on a 400 pixel screen depend on the size given here.
	void make_screen(int size = 400)
	{
		reset_mono_font();
		ASSERT_EQ(initialise_graphics_system(nullptr), 1);
		ASSERT_EQ(set_display_resolution(size, size, 16, WINDOW_STATUS_WINDOWED), 1);
		mfd_screen = main_screen;
		set_active_screen(mfd_screen);
		clear();
	}

	void clear(void)
	{
		ASSERT_TRUE(lock_screen(mfd_screen));
		clear_screen();
		unlock_screen(mfd_screen);
	}

	// Locks the screen for the one read, so it must not be called while the test itself holds the
	// lock.
	std::uint16_t pixel(int x, int y)
	{
		lock_screen(mfd_screen);
		const std::uint16_t p = get_raw_pixel(x, y);
		unlock_screen(mfd_screen);
		return p;
	}

	// The whole screen row by row: pixel (x, y) is at y * width + x. Comparing two of these finds
	// any change between two draws, wherever it falls.
	std::vector<std::uint16_t> pixels(void)
	{
		std::vector<std::uint16_t> all;
		const int w = get_screen_width(mfd_screen), h = get_screen_height(mfd_screen);
		lock_screen(mfd_screen);
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				all.push_back(get_raw_pixel(x, y));
		unlock_screen(mfd_screen);
		return all;
	}

	// Counts the pixels that are not zero in a rectangle whose four edges are all included, so (x
	// - 1, y - 1) to (x + 1, y + 1) covers nine pixels. A cleared screen counts as 0.
	int lit_in(int x1, int y1, int x2, int y2)
	{
		int count = 0;
		lock_screen(mfd_screen);
		for (int y = y1; y <= y2; y++)
			for (int x = x1; x <= x2; x++)
				count += get_raw_pixel(x, y) != 0;
		unlock_screen(mfd_screen);
		return count;
	}

	// The sheet in the screen's format: each pixel its own code, every mask byte set.
	void install_coded_sheet(void)
	{
		const int w = falxon_weapon_sheet_width, h = falxon_weapon_sheet_height;
		std::vector<std::uint16_t> codes((std::size_t)(w * h));
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				codes[(std::size_t)(y * w + x)] = sheet_code(x, y);
		std::vector<std::uint8_t> alpha((std::size_t)(w * h), 255);
		// The results go into the fixture's members, not locals, because the table rows set below
		// only point at them.
		sheet = make_rgb_graphic(w, h, codes.data());
		sheet_mask = make_alpha_mask_graphic(w, h, alpha.data(), 1);
		graphics_files[sheet_row].data = sheet.data();
		graphics_files[sheet_row + 1].data = sheet_mask.data();
	}

	void show(int mode, int mfd = FALXON_LEFT_MFD)
	{
		select_falxon_mfd_mode(mode, mfd);
		// Checks that the mode asked for was really selected on that display. Otherwise a test
		// would go on to measure some other page.
		ASSERT_EQ(mfd == FALXON_LEFT_MFD ? left_falxon_mfd_mode : right_falxon_mfd_mode, mode);
	}

	// Each tank gets a group of its own, on the side opposing the gunship by default. It is put
	// into the gunship's target list directly, so no radar sweep has to find it first.
	entity *add_tank(const vec3d &position, int side = 2)
	{
		entity *enemy = create_test_group(side, 15);
		entity *tank = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, enemy, position);
		add_to_gunship_target_list(tank);
		return tank;
	}

	// The first weapon type of the threat type.
	int weapon_of_threat_type(int threat_type)
	{
		// The search starts at 1, which leaves 0 free to mean that no weapon has this threat type;
		// add_missile checks for that.
		for (int w = 1; w < NUM_ENTITY_SUB_TYPE_WEAPONS; w++)
			if (weapon_database[w].threat_type == threat_type)
				return w;
		return 0;
	}

	// A missile with the gunship as its target, which is the link that makes it an incoming one.
	// The distance from the gunship and the velocity together set its time to arrive: 400 m at 100
	// m/s is 4 seconds.
	entity *add_missile(int threat_type, const vec3d &position, float velocity)
	{
		const int weapon = weapon_of_threat_type(threat_type);
		EXPECT_NE(weapon, 0);
		entity *missile = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, weapon, ENTITY_ATTR_PARENT,
			LIST_TYPE_TARGET, gunship, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)position.x, (double)position.y, (double)position.z, ENTITY_ATTR_END);
		// a new weapon takes its launch speed: the test's own after
		set_local_entity_float_value(missile, FLOAT_TYPE_VELOCITY, velocity);
		return missile;
	}
};

// ---- radar pages ----

TEST_F(FalxonMfdPagesTest, RangeLabelsPriorityWordsAndTargetRanges)
{
	const struct
	{
		// The labels go with exact ranges: 7000 is between two valid settings and still gives
		// "XXX", not the nearest label.
		float range;
		const char *label;
	} ranges[] = {{500.0f, "500m"}, {1000.0f, "1Km"}, {2000.0f, "2Km"}, {4000.0f, "4Km"}, {8000.0f, "8Km"}, {7000.0f, "XXX"}, {0.0f, "XXX"}};
	for (const auto &r : ranges)
		EXPECT_STREQ(get_falxon_radar_range_label(r.range), r.label) << r.range;

	EXPECT_STREQ(get_falxon_radar_priority_text(2, 0), "MED");
	EXPECT_STREQ(get_falxon_radar_priority_text(2, 1), "MEDIUM");
	EXPECT_STREQ(get_falxon_radar_priority_text(0, 0), "ALL");
	EXPECT_STREQ(get_falxon_radar_priority_text(3, 1), "HIGH");
	EXPECT_EQ(get_falxon_radar_priority_text(4, 1), nullptr);

	const struct
	{
		float range;
		int laser;
		// Metres appear only below 1000 and only with the laser. Without it 999 m is given in
		// tenths of a kilometre, so 0.999 reads "1.0Km". 4250 m is halfway between two tenths and
		// takes the lower one, "4.2Km".
		const char *text;
	} targets[] = {{999.0f, 1, "999m"}, {1000.0f, 1, "1.0Km"}, {999.0f, 0, "1.0Km"}, {4250.0f, 1, "4.2Km"}};
	for (const auto &t : targets)
	{
		char s[32];
		format_falxon_mfd_target_range(t.range, t.laser, s, sizeof s);
		EXPECT_STREQ(s, t.text) << t.range;
	}
}

TEST_F(FalxonMfdPagesTest, ArcsTakeTheNearestNumberOfChordsAndReachBothEnds)
{
	const struct
	{
		float degrees;
		int chords;
	} arcs[] = {{90.0f, 18}, {360.0f, 72}, {5.0f, 1}, {4.0f, 1}, {2.0f, 0}, {0.0f, 0}, {47.0f, 9}};
	// A chord spans 5 degrees and the count is rounded to the nearest: 47 / 5 = 9.4 gives 9, 4 / 5
	// = 0.8 gives 1, and 2 / 5 = 0.4 gives 0, an arc with nothing to draw.
	for (const auto &a : arcs)
		EXPECT_EQ(get_falxon_mfd_arc_chords(a.degrees * deg), a.chords) << a.degrees;

	make_screen(256);
	environment_2d *env = falxon_mfd_env;
	ASSERT_NE(env, nullptr);
	set_2d_active_environment(env);
	// The extent of 1.999 units over 256 pixels makes a unit about 128 pixels, so the arc's radius
	// of 0.8 is about 102 pixels.
	set_2d_extent(env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(env, 0.0f, 0.0f, 255.999f, 255.999f);
	lock_screen(mfd_screen);
	draw_falxon_mfd_arc(90.0f * deg, 0.8f, make_colour(0, 255, 0, 255));
	unlock_screen(mfd_screen);
	// both ends, 45 degrees either side of up
	for (float side : {-1.0f, 1.0f})
	{
		float sx, sy;
		get_2d_screen_position(side * 0.8f * std::sin(45.0f * deg), 0.8f * std::cos(45.0f * deg), &sx, &sy);
		// A box of nine pixels allows for a pixel of rounding between the computed end and the
		// drawn one.
		EXPECT_GT(lit_in((int)sx - 1, (int)sy - 1, (int)sx + 1, (int)sy + 1), 0) << side;
	}
	// and nothing past them
	float sx, sy;
	// 52 degrees is 7 past the arc's end, about 12 pixels along the circle, so this box cannot
	// touch the end itself.
	get_2d_screen_position(0.8f * std::sin(52.0f * deg), 0.8f * std::cos(52.0f * deg), &sx, &sy);
	EXPECT_EQ(lit_in((int)sx - 1, (int)sy - 1, (int)sx + 1, (int)sy + 1), 0);
}

TEST_F(FalxonMfdPagesTest, AGroundTargetAKilometreAheadAtTwoKilometresStandsAtItsPlace)
{
	make_screen(400);
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
	ground_radar.scan_range = 2000.0f;
	ground_radar.scan_datum = 0.0f;
	ground_radar.scan_arc_size = 90.0f * deg;
	ground_radar.target_priority = 0;
	show(MFD_MODE_GROUND_RADAR);
	// a small display at (200, 200): left and top 136
	draw_falxon_mfd(200.0f, 200.0f, 0, 0, FALXON_LEFT_MFD);
	// The page is drawn without the tank once for each heading, before the tank exists. A later
	// difference from the matching picture is then the target's symbol and nothing that turns with
	// the aircraft.
	const std::vector<std::uint16_t> north_without = pixels();
	matrix3x3 east;
	get_3d_transformation_matrix(east, 90.0f * deg, 0.0f, 0.0f);
	set_local_entity_attitude_matrix(gunship, east);
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 0, 0, FALXON_LEFT_MFD);
	const std::vector<std::uint16_t> east_without = pixels();
	matrix3x3 north;
	get_3d_transformation_matrix(north, 0.0f, 0.0f, 0.0f);
	set_local_entity_attitude_matrix(gunship, north);
	add_tank({home.x, home.y, home.z + 1000.0f});

	// where the symbol's pixels differ from the page without it
	auto symbol_pixels = [&](const std::vector<std::uint16_t> &without, int expected_x, int expected_y) {
		clear();
		draw_falxon_mfd(200.0f, 200.0f, 0, 0, FALXON_LEFT_MFD);
		const std::vector<std::uint16_t> with = pixels();
		int changed = 0;
		for (int py = 0; py < 400; py++)
			for (int px = 0; px < 400; px++)
				if (with[(std::size_t)(py * 400 + px)] != without[(std::size_t)(py * 400 + px)])
				{
					changed++;
					EXPECT_LE(std::abs(px - expected_x), 3) << px << "," << py;
					EXPECT_LE(std::abs(py - expected_y), 3) << px << "," << py;
				}
		return changed;
	};
	// From MFD units to pixels on the small display, 128 pixels wide from 136. The y axis is
	// turned over, as MFD units run upward and pixels run down.
	auto screen_x = [](float x) { return 136 + (int)std::floor((x + 1.0f) / 1.999f * 128.0f); };
	auto screen_y = [](float y) { return 136 + (int)std::floor((0.999f - y) / 1.999f * 128.0f); };
	// y = -0.7 + 1000 x 1.3642136 / 2000 in MFD units, straight ahead
	EXPECT_GT(symbol_pixels(north_without, screen_x(0.0f), screen_y(-0.7f + 0.6821068f)), 0);
	// heading east, the tank to the north is off to the left
	set_local_entity_attitude_matrix(gunship, east);
	// The same 0.6821 units now run to the left of the own ship at y = -0.7, which lands on pixel
	// (156, 244).
	EXPECT_GT(symbol_pixels(east_without, screen_x(-0.6821068f), screen_y(-0.7f)), 0);
}

TEST_F(FalxonMfdPagesTest, AFailedRadarDrawsTheCrossAndNoTargets)
{
	make_screen(400);
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
	ground_radar.scan_range = 2000.0f;
	add_tank({home.x, home.y, home.z + 1000.0f});
	show(MFD_MODE_GROUND_RADAR);
	falxon_avionics_damage = FALXON_DAMAGE_RADAR;
	draw_falxon_mfd(200.0f, 200.0f, 0, 0, FALXON_LEFT_MFD);
	// the cross's arms through a quarter of the display from the centre
	EXPECT_GT(lit_in(200 + 16 - 1, 200 - 16 - 1, 200 + 16 + 1, 200 - 16 + 1), 0);
	EXPECT_GT(lit_in(200 - 16 - 1, 200 + 16 - 1, 200 - 16 + 1, 200 + 16 + 1), 0);
}

// ---- tactical situation display ----

TEST_F(FalxonMfdPagesTest, TheTsdDeclutterLevelsHideTheRouteOrTheTargets)
{
	make_screen(400);
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
	falxon_tsd_ase_range = 2000.0f;
	show(MFD_MODE_TSD);
	// the route's leg runs off to the right; the tank stands ahead of it
	entity *task = create_test_task(0, {{home.x + 600.0f, home.y, home.z + 300.0f}, {home.x + 900.0f, home.y, home.z + 300.0f}});
	entity *waypoint = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	// This makes the task's first waypoint the gunship's current one, which ties the gunship to
	// the route.
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
	// large at (200, 200): the own ship at (0, -0.65), 1.3642136 / 2000 a metre
	const float scale = 1.3642136f / 2000.0f;
	auto screen_x = [](float x) { return (int)(34.5f + (x + 1.0f) / 1.999f * 331.0f); };
	auto screen_y = [](float y) { return (int)(34.5f + (0.999f - y) / 1.999f * 331.0f); };
	// The route is sampled at 750 m to the right, halfway along the leg from 600 to 900 m. That is
	// about 17 pixels from either waypoint, so the small box sees the line and not a waypoint's
	// mark. The sample falls on pixel (284, 273) and the tank's on (200, 228), well apart.
	const int route_x = screen_x(750.0f * scale), route_y = screen_y(-0.65f + 300.0f * scale);
	const int tank_x = screen_x(0.0f), tank_y = screen_y(-0.65f + 700.0f * scale);
	add_tank({home.x, home.y, home.z + 700.0f});
	auto route_lit = [&] { return lit_in(route_x - 2, route_y - 3, route_x + 2, route_y + 3); };
	auto tank_lit = [&] { return lit_in(tank_x - 4, tank_y - 4, tank_x + 4, tank_y + 4); };
	for (int level : {0, 1, 2})
	{
		falxon_tsd_declutter_level = level;
		clear();
		draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
		// Level 0 shows both, level 1 hides only the route and level 2 hides only the targets.
		// Testing for equality checks presence and absence at each level.
		EXPECT_EQ(route_lit() > 0, level != 1) << level;
		EXPECT_EQ(tank_lit() > 0, level != 2) << level;
	}
}

// ---- EO pictures ----

TEST_F(FalxonMfdPagesTest, EoFieldsOfViewAndPictureLevels)
{
	// 60 degrees as the sensors give it (1.047023 rad), an eighth and a 128th of it
	EXPECT_NEAR(get_falxon_mfd_eo_field_of_view(0), 60.0f / 128.0f * deg, 2e-6f);
	EXPECT_NEAR(get_falxon_mfd_eo_field_of_view(1), 7.5f * deg, 3e-5f);
	EXPECT_NEAR(get_falxon_mfd_eo_field_of_view(2), 60.0f * deg, 2e-4f);
	EXPECT_FATAL(get_falxon_mfd_eo_field_of_view(3), "Invalid field of view = 3");

	const struct
	{
		int system, weather, day_segment, tint, noise;
	} cases[] = {
		{TARGET_ACQUISITION_SYSTEM_DTV, 1, 3, 0, 3},    // night, dry
		{TARGET_ACQUISITION_SYSTEM_DTV, 1, 1, 2, 1},
		{TARGET_ACQUISITION_SYSTEM_FLIR, 3, 0, 0, 3},   // heavy rain
		{TARGET_ACQUISITION_SYSTEM_FLIR, 0, 2, 2, 1},
		{TARGET_ACQUISITION_SYSTEM_DVO, 1, 0, 0, 2},
		{TARGET_ACQUISITION_SYSTEM_DVO, 4, 1, 1, 1},
		// beyond the tables: the nearest row and column
		{TARGET_ACQUISITION_SYSTEM_DTV, 9, 7, 0, 3},
		{TARGET_ACQUISITION_SYSTEM_DTV, -2, -1, 2, 1},
	};
	for (const auto &c : cases)
	{
		// Both start at -1, a level no case expects, so an output left unwritten fails the
		// comparison.
		int tint = -1, noise = -1;
		get_falxon_eo_picture_levels(c.system, c.weather, c.day_segment, &tint, &noise);
		EXPECT_EQ(tint, c.tint) << c.system << " " << c.weather << " " << c.day_segment;
		EXPECT_EQ(noise, c.noise) << c.system << " " << c.weather << " " << c.day_segment;
	}
	int tint, noise;
	// Weather and time of day out of range are brought to the nearest entry, but a system that is
	// not an EO sensor is a fatal error.
	EXPECT_FATAL(get_falxon_eo_picture_levels(TARGET_ACQUISITION_SYSTEM_GROUND_RADAR, 1, 0, &tint, &noise),
		"Invalid target acquisition system = 1");
}

// ---- threat page ----

TEST_F(FalxonMfdPagesTest, TheMostUrgentMissileOfItsType)
{
	float time = -1.0f;
	EXPECT_EQ(find_falxon_incoming_missile(THREAT_TYPE_INFRARED_MISSILE, &home, &time), nullptr);
	entity *far = add_missile(THREAT_TYPE_INFRARED_MISSILE, {home.x, home.y, home.z + 1000.0f}, 100.0f);
	entity *near = add_missile(THREAT_TYPE_INFRARED_MISSILE, {home.x, home.y, home.z + 400.0f}, 100.0f);
	// This one is only 1 second away, sooner than both infrared missiles, and must still not be
	// chosen when infrared is asked for. Between the infrared ones, 400 / 100 = 4 seconds beats
	// 1000 / 100 = 10.
	add_missile(THREAT_TYPE_RADAR_MISSILE, {home.x, home.y, home.z + 100.0f}, 100.0f);
	ASSERT_NE(far, nullptr);
	EXPECT_EQ(find_falxon_incoming_missile(THREAT_TYPE_INFRARED_MISSILE, &home, &time), near);
	char s[32];
	std::snprintf(s, sizeof s, "%.1f", (double)time);
	EXPECT_STREQ(s, "4.0");
	EXPECT_NE(find_falxon_incoming_missile(THREAT_TYPE_RADAR_MISSILE, &home, &time), nullptr);
	EXPECT_NEAR(time, 1.0f, 1e-4f);

	// under a second to go it counts only while it still points at the gunship
	entity *close = add_missile(THREAT_TYPE_INFRARED_MISSILE, {home.x, home.y, home.z + 50.0f}, 100.0f);
	matrix3x3 away;
	get_3d_transformation_matrix(away, 0.0f, 0.0f, 0.0f);   // heading north, away from the gunship to its south
	set_local_entity_attitude_matrix(close, away);
	// At 50 / 100 = 0.5 seconds the close missile would win on time alone. Getting the 4 second
	// one back shows that its heading ruled it out.
	EXPECT_EQ(find_falxon_incoming_missile(THREAT_TYPE_INFRARED_MISSILE, &home, &time), near);
	matrix3x3 toward;
	get_3d_transformation_matrix(toward, pi, 0.0f, 0.0f);
	set_local_entity_attitude_matrix(close, toward);
	EXPECT_EQ(find_falxon_incoming_missile(THREAT_TYPE_INFRARED_MISSILE, &home, &time), close);
	EXPECT_NEAR(time, 0.5f, 1e-4f);
}

TEST_F(FalxonMfdPagesTest, TheThreatPageLabelsMissilesByWhatGuidesThem)
{
	make_screen(400);
	show(MFD_MODE_ASE);
	// large at (200, 200): the first text row from (-0.8, 1.0) 5 pixels down, the second
	// from (-0.8, 0.9) 2 pixels down, in the 7 x 12 font
	const int x1 = 68, x2 = 160;
	auto first_row = [&] { return lit_in(x1, 39, x2, 50); };
	auto second_row = [&] { return lit_in(x1, 53, x2, 64); };
	// Without a missile both rows are dark, so whatever is lit in them later comes from a label.
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_EQ(first_row(), 0);
	EXPECT_EQ(second_row(), 0);
	// a radar-guided missile (threat type 1) is "RF MSL", on the second row
	entity *radar_missile = add_missile(THREAT_TYPE_RADAR_MISSILE, {home.x, home.y, home.z + 2000.0f}, 400.0f);
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_EQ(first_row(), 0);
	EXPECT_GT(second_row(), 0);
	// an infrared one (threat type 2) is "IR MSL", on the first
	destroy_local_entity(radar_missile);
	add_missile(THREAT_TYPE_INFRARED_MISSILE, {home.x, home.y, home.z + 2000.0f}, 400.0f);
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_GT(first_row(), 0);
	EXPECT_EQ(second_row(), 0);
}

TEST_F(FalxonMfdPagesTest, AnEmittersLineFlashesWhileItsGuidedMissileFlies)
{
	make_screen(400);
	show(MFD_MODE_ASE);
	falxon_tsd_ase_range = 5000.0f;
	int sub_type = -1;
	// Takes the first vehicle type with either of the two radar threat types. The search stops
	// once one is found, and the check after it fails the test if the database has none.
	for (int v = 0; v < NUM_ENTITY_SUB_TYPE_VEHICLES && sub_type < 0; v++)
		if (vehicle_database[v].threat_type == THREAT_TYPE_RADAR_2 || vehicle_database[v].threat_type == THREAT_TYPE_RADAR_3)
			sub_type = v;
	ASSERT_GE(sub_type, 0);
	entity *site = create_test_vehicle_of_type(ENTITY_TYPE_ANTI_AIRCRAFT, sub_type, create_test_group(2, 15), {home.x, home.y, home.z + 2000.0f});
	ASSERT_NE(site, nullptr);
	add_to_gunship_target_list(site);
	// The site now has the gunship as its target. Its radar must be on as well, which the next
	// line checks before any drawing is measured.
	insert_local_entity_into_parents_child_list(site, LIST_TYPE_TARGET, gunship, nullptr);
	ASSERT_TRUE(get_local_entity_int_value(site, INT_TYPE_RADAR_ON));
	// on the line from the own ship at the centre to the site 0.32 up, clear of the own ship
	auto line_lit = [&](int phase) {
		falxon_ase_symbol_timer = 1.0f;
		falxon_ase_symbol_phase = phase;
		clear();
		draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
		return lit_in(198, 165, 202, 170);
	};
	EXPECT_GT(line_lit(0), 0);
	EXPECT_GT(line_lit(1), 0);
	// its guided missile in flight toward the gunship, off to the side: the line flashes
	entity *missile = add_missile(THREAT_TYPE_RADAR_MISSILE, {home.x + 1500.0f, home.y, home.z + 1000.0f}, 400.0f);
	insert_local_entity_into_parents_child_list(missile, LIST_TYPE_LAUNCHED_WEAPON, site, nullptr);
	ASSERT_NE(get_local_entity_int_value(missile, INT_TYPE_WEAPON_GUIDANCE_TYPE), 0);
	// In phase 0 the line is now dark where it was lit before the launch; in phase 1 it still
	// shows.
	EXPECT_EQ(line_lit(0), 0);
	EXPECT_GT(line_lit(1), 0);
}

// ---- weapon, system and engine pages ----

// The generator paints every cell of the table: each must lie on the sheet and none on
// another (a digit cell stands for its whole strip of ten).
TEST(FalxonWeaponSheet, CellsLieOnTheSheetAndApart)
{
	struct area
	{
		int picture, size, x1, y1, x2, y2;
	};
	std::vector<area> areas;
	for (int picture = 0; picture < NUM_FALXON_WEAPON_SHEET_PICTURES; picture++)
		for (int size = 0; size < 2; size++)
		{
			const falxon_weapon_sheet_cell &c = falxon_weapon_sheet_cells[picture][size];
			// Relies on the digit pictures standing together in the enumeration, from the first to
			// the last named here. A picture inserted between them would be measured as a strip of
			// ten.
			const bool strip = picture >= FALXON_SHEET_DIGITS && picture <= FALXON_SHEET_POD_DIGITS_OTHER;
			// The tenth digit starts nine pitches after the first, so the strip ends one cell
			// width beyond that.
			const int width = strip ? falxon_sheet_digit_pitch[size] * 9 + c.width : c.width;
			areas.push_back({picture, size, c.source_x, c.source_y, c.source_x + width, c.source_y + c.height});
			EXPECT_GE(c.source_x, 0) << falxon_weapon_sheet_picture_names[picture];
			EXPECT_GE(c.source_y, 0) << falxon_weapon_sheet_picture_names[picture];
			EXPECT_LE(c.source_x + width, falxon_weapon_sheet_width) << falxon_weapon_sheet_picture_names[picture];
			EXPECT_LE(c.source_y + c.height, falxon_weapon_sheet_height) << falxon_weapon_sheet_picture_names[picture];
			EXPECT_GT(c.width, 0);
			EXPECT_GT(c.height, 0);
		}
	for (std::size_t i = 0; i < areas.size(); i++)
		for (std::size_t j = i + 1; j < areas.size(); j++)
		{
			const area &a = areas[i], &b = areas[j];
			// The right and bottom edges are not part of a cell, so two cells may touch. Each pair
			// is compared once, including the two sizes of the same picture.
			const bool apart = a.x2 <= b.x1 || b.x2 <= a.x1 || a.y2 <= b.y1 || b.y2 <= a.y1;
			EXPECT_TRUE(apart) << falxon_weapon_sheet_picture_names[a.picture] << "/" << a.size << " and "
							   << falxon_weapon_sheet_picture_names[b.picture] << "/" << b.size;
		}
	// the Part's own rectangles
	EXPECT_EQ(falxon_weapon_sheet_cells[FALXON_SHEET_BACKGROUND][0].source_x, 4);
	EXPECT_EQ(falxon_weapon_sheet_cells[FALXON_SHEET_BACKGROUND][1].source_y, 262);
	EXPECT_EQ(falxon_weapon_sheet_cells[FALXON_SHEET_DIGITS][0].source_x, 354 + 10);
	EXPECT_EQ(falxon_weapon_sheet_cells[FALXON_SHEET_DIGITS_OTHER][1].source_y, 283);
}

TEST_F(FalxonMfdPagesTest, TheSalvoShowsAllOrItsTwoDigitsFromTheSheet)
{
	make_screen(400);
	install_coded_sheet();
	show(MFD_MODE_WEAPON);
	const int rockets = check_weapon_available(gunship, WEAPON_HYDRA70_M255) || check_weapon_available(gunship, WEAPON_HYDRA70_M261);
	ASSERT_TRUE(rockets) << "the Falxon's default load has rocket pods";
	// large at (200, 200): left and top 34.5, the page origin 34 and 28 further on
	const int ox = (int)(200.0f - 165.5f) + 34, oy = (int)(200.0f - 165.5f) + 28;
	// A salvo of 1000 stands for all the rockets and takes a picture of its own instead of digits.
	// It is checked at two points 33 across and 15 down from each other, which also shows that it
	// is copied without scaling.
	rocket_salvo_size = 1000;
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_EQ(pixel(ox + 167, oy + 268), sheet_code(365, 165));
	EXPECT_EQ(pixel(ox + 167 + 33, oy + 268 + 15), sheet_code(365 + 33, 165 + 15));
	rocket_salvo_size = 8;
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	// "0" then "8", from the strip that runs 1 to 9 and then 0
	EXPECT_EQ(pixel(ox + 167, oy + 270), sheet_code(454, 32));
	EXPECT_EQ(pixel(ox + 175, oy + 270), sheet_code(434, 32));
	// and the small set on a small display at (68, 332): left 4, top 268
	clear();
	draw_falxon_mfd(68.0f, 332.0f, 0, 0, FALXON_LEFT_MFD);
	// The small page's origin is 4 left of the display and 265 above it, here (0, 3), so the salvo
	// starts at (86, 389). Small digits are 5 pixels apart: n starts at 179 + 5n, giving 229 for 0
	// and 219 for 8.
	EXPECT_EQ(pixel(4 - 4 + 86, 268 - 265 + 386), sheet_code(229, 276));
	EXPECT_EQ(pixel(4 - 4 + 90, 268 - 265 + 386), sheet_code(179 + 5 * 8, 276));
	rocket_salvo_size = 1000;
	clear();
	draw_falxon_mfd(68.0f, 332.0f, 0, 0, FALXON_LEFT_MFD);
	EXPECT_EQ(pixel(4 - 4 + 84, 268 - 265 + 385), sheet_code(183, 342));
}

TEST_F(FalxonMfdPagesTest, TheVirtualCockpitsTextureTakesTheSmallSetAtItsFixedOrigin)
{
	make_screen(400);
	install_coded_sheet();
	install_test_texture_bank();
	show(MFD_MODE_WEAPON, FALXON_RIGHT_MFD);
	rocket_salvo_size = 8;
	draw_falxon_mfd_texture(FALXON_RIGHT_MFD);
	ASSERT_EQ(texture_surfaces.count(FALXON_RIGHT_MFD_TEXTURE), 1u);
	const display_surface *surface = texture_surfaces[FALXON_RIGHT_MFD_TEXTURE];
	// the salvo's "0" at (86, 386) from the origin (-4, -265)
	EXPECT_EQ(texture_pixel(surface, 82, 121), sheet_code(229, 276));
	// Drawing to the texture has to give the active screen back, or later drawing would go to the
	// texture.
	EXPECT_EQ(get_active_screen(), mfd_screen);
	// the other pages draw into it too
	for (int mode : {MFD_MODE_ENGINE, MFD_MODE_TSD, MFD_MODE_GROUND_RADAR, MFD_MODE_FLIR})
	{
		show(mode, FALXON_RIGHT_MFD);
		draw_falxon_mfd_texture(FALXON_RIGHT_MFD);
		int lit = 0;
		for (int y = 0; y < 128; y++)
			for (int x = 0; x < 128; x++)
				lit += texture_pixel(surface, x, y) != 0;
		EXPECT_GT(lit, 0) << mfd_mode_names[mode];
	}
	// The textures are released while the test's functions are still installed, and the empty map
	// shows that each one was destroyed. Only then are the functions taken away.
	deinitialise_falxon_mfds();
	EXPECT_TRUE(texture_surfaces.empty());
	set_screen_texture_functions({});
}

TEST_F(FalxonMfdPagesTest, AHardpointWithoutAPackageDrawsNothing)
{
	make_screen(400);
	install_coded_sheet();
	show(MFD_MODE_WEAPON);
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	int sub_type, rounds, damaged;
	// The test depends on this load: hardpoint 6 has a first package and hardpoint 12 has none.
	ASSERT_TRUE(get_weapon_package_status(gunship, 6, 0, &sub_type, &rounds, &damaged));
	ASSERT_FALSE(get_weapon_package_status(gunship, 12, 0, &sub_type, &rounds, &damaged));
	clear();
	lock_screen(mfd_screen);
	draw_falxon_weapon_hardpoint(12, 0, WEAPON_NO_WEAPON);
	unlock_screen(mfd_screen);
	EXPECT_EQ(lit_in(0, 0, 399, 399), 0);
	lock_screen(mfd_screen);
	// The same call for a hardpoint with a package does light pixels, so the dark screen above was
	// not due to drawing that cannot work here.
	draw_falxon_weapon_hardpoint(6, 0, WEAPON_NO_WEAPON);
	unlock_screen(mfd_screen);
	EXPECT_GT(lit_in(0, 0, 399, 399), 0);
	// a display partly off the screen is cut at its edge
	clear();
	// This display runs from -205.5 to 125.5 across and from 214.5 to 545.5 down, so its left and
	// lower parts are off the screen. The box checks the part that remains.
	draw_falxon_mfd(-40.0f, 380.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_GT(lit_in(0, 250, 120, 399), 0);
	// a sheet smaller than its cells: only the cells it holds are drawn
	{
		const int w = 200, h = 100;
		// No pixel of this sheet is 0, so a cell drawn from it would show.
		std::vector<std::uint16_t> codes((std::size_t)(w * h), 0x8001);
		std::vector<std::uint8_t> alpha((std::size_t)(w * h), 255);
		std::vector<std::uint8_t> small_sheet = make_rgb_graphic(w, h, codes.data());
		std::vector<std::uint8_t> small_mask = make_alpha_mask_graphic(w, h, alpha.data(), 1);
		graphics_files[sheet_row].data = small_sheet.data();
		graphics_files[sheet_row + 1].data = small_mask.data();
		clear();
		draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
		EXPECT_EQ(lit_in(0, 0, 399, 399), 0);
		// The table goes back to the full sheet before the small vectors end with this block.
		graphics_files[sheet_row].data = sheet.data();
		graphics_files[sheet_row + 1].data = sheet_mask.data();
	}
	// with no sheet loaded the page draws nothing rather than reading nothing
	graphics_files[sheet_row].data = nullptr;
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_EQ(lit_in(0, 0, 399, 399), 0);
}

TEST_F(FalxonMfdPagesTest, EngineGaugesClampTheirValues)
{
	// The text drops the fraction, so 87.6 reads "087", while the clamped value keeps it. Gauge 7
	// is written with four digits and the others here with three.
	const struct
	{
		int gauge;
		float value;
		const char *text;
		float shown;
	} cases[] = {
		{0, 130.0f, "120", 120.0f},
		{0, -5.0f, "000", 0.0f},
		{0, 87.6f, "087", 87.6f},
		{2, 130.0f, "125", 125.0f},
		// 1200 kg is 2646 lbs, past the gauge's end: the page and the upfront display stop at 2500
		{7, 1200.0f * 2.205f, "2500", 2500.0f},
		{7, 10.0f, "0010", 10.0f},
	};
	for (const auto &c : cases)
	{
		char s[16];
		format_falxon_engine_gauge_value(c.gauge, c.value, s, sizeof s);
		EXPECT_STREQ(s, c.text) << c.gauge << " " << c.value;
		EXPECT_FLOAT_EQ(clamp_falxon_engine_gauge_value(c.gauge, c.value), c.shown);
	}

	make_screen(400);
	show(MFD_MODE_ENGINE);
	// engine 1's torque gauge on a large display at (200, 200): x -0.8, the bar from y -0.6 up
	const float left = 200.0f - 165.5f;
	// The bar's column comes to x = 67, with its ends at rows 100 and 299. The one offset, left,
	// serves both directions because the display is square and its centre has equal coordinates.
	const int x = (int)(left + (1.0f - 0.8f) / 1.999f * 331.0f);
	const int bottom = (int)(left + (0.999f + 0.6f) / 1.999f * 331.0f), top = (int)(left + (0.999f - 0.6f) / 1.999f * 331.0f);
	// 130 is held at the gauge's end of 120, so the bar is full: it is lit both just below its top
	// and halfway up.
	flight.left_engine_torque.value = 130.0f;
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	EXPECT_GE(lit_in(x - 1, top + 2, x + 1, top + 2), 1);
	EXPECT_GE(lit_in(x - 1, (top + bottom) / 2, x + 1, (top + bottom) / 2), 1);
	flight.left_engine_torque.value = -5.0f;
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	// A value below zero is held at 0 and leaves the whole length dark. The check stops 2 pixels
	// short of either end.
	EXPECT_EQ(lit_in(x - 1, top + 2, x + 1, bottom - 2), 0);
}

TEST_F(FalxonMfdPagesTest, TheSystemPageReadsTheFlightModelsOwnDamageBits)
{
	make_screen(400);
	show(MFD_MODE_SYSTEM);
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	const std::vector<std::uint16_t> sound = pixels();
	for (int bit : {DYNAMICS_DAMAGE_STABILISER, DYNAMICS_DAMAGE_MAIN_ROTOR, DYNAMICS_DAMAGE_LOW_HYDRAULICS, DYNAMICS_DAMAGE_LOW_OIL_PRESSURE,
			 DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE})
	{
		// Assigned, not added, so each picture shows one fault alone and is compared with the
		// undamaged page.
		flight.damage = (std::int16_t)bit;
		clear();
		draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
		EXPECT_NE(pixels(), sound) << bit;
	}
	// a bit no line shows changes nothing
	flight.damage = (std::int16_t)DYNAMICS_DAMAGE_FUEL_LEAK;
	clear();
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
	// This also shows that the page returns to its undamaged picture once the earlier bits are
	// gone.
	EXPECT_EQ(pixels(), sound);
}

// ---- pictures ----

// Every page, small and large, for a look.
TEST_F(FalxonMfdPagesTest, PagePictures)
{
	make_screen(400);
	install_coded_sheet();
	entity *tank = add_tank({home.x + 300.0f, home.y, home.z + 1200.0f});
	add_tank({home.x - 500.0f, home.y, home.z + 900.0f});
	set_gunship_target(tank);
	add_missile(THREAT_TYPE_INFRARED_MISSILE, {home.x + 800.0f, home.y, home.z + 1500.0f}, 300.0f);
	flight.left_engine_torque.value = 78.0f;
	flight.right_engine_torque.value = 80.0f;
	flight.left_engine_temperature.value = 640.0f;
	flight.right_engine_temperature.value = 655.0f;
	flight.left_engine_rpm.value = 100.0f;
	flight.right_engine_rpm.value = 99.0f;
	flight.main_rotor_rpm.value = 101.0f;
	flight.fuel.value = 700.0f;
	flight.damage = (std::int16_t)DYNAMICS_DAMAGE_LOW_OIL_PRESSURE;
	// The DVO is failed on purpose, so its page is pictured in its failed state.
	falxon_avionics_damage = FALXON_DAMAGE_DVO;
	ground_radar.scan_range = 2000.0f;
	air_radar.scan_range = 4000.0f;
	const struct
	{
		const char *name;
		int mode, system;
	} pages[] = {
		{"ground_radar", MFD_MODE_GROUND_RADAR, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR},
		{"air_radar", MFD_MODE_AIR_RADAR, TARGET_ACQUISITION_SYSTEM_AIR_RADAR},
		{"flir", MFD_MODE_FLIR, TARGET_ACQUISITION_SYSTEM_FLIR},
		{"dvo_failed", MFD_MODE_DVO, TARGET_ACQUISITION_SYSTEM_DVO},
		{"tsd", MFD_MODE_TSD, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR},
		{"ase", MFD_MODE_ASE, TARGET_ACQUISITION_SYSTEM_OFF},
		{"weapon", MFD_MODE_WEAPON, TARGET_ACQUISITION_SYSTEM_OFF},
		{"system", MFD_MODE_SYSTEM, TARGET_ACQUISITION_SYSTEM_OFF},
		{"engine", MFD_MODE_ENGINE, TARGET_ACQUISITION_SYSTEM_OFF},
	};
	for (const auto &p : pages)
	{
		target_acquisition_system = p.system;
		// The sensor follows the page only for the two EO systems; the other pages leave it as it
		// was.
		if (p.system == TARGET_ACQUISITION_SYSTEM_FLIR || p.system == TARGET_ACQUISITION_SYSTEM_DVO)
			eo.eo_sensor = p.system;
		show(p.mode);
		clear();
		draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_LEFT_MFD);
		// The small display covers 4 to 132 across and 268 to 396 down, so it lies over the large
		// one's lower left corner and has to be drawn second.
		draw_falxon_mfd(68.0f, 332.0f, 0, 1, FALXON_LEFT_MFD);
		EXPECT_GT(lit_in(35, 35, 365, 365), 0) << p.name;
		// The pictures are not compared with anything; the test fails only if a page is dark or
		// its file cannot be written.
		EXPECT_TRUE(write_overlay_png(mfd_screen, std::string("mfd_page_") + p.name)) << p.name;
	}
}
}  // namespace
