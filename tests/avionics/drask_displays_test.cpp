// The Drask's displays in a headless flight over the vehicles' flat world: the HUD, the
// helmet sight symbols, the MFD with its radar and EO pages, and the EKRAN, drawn onto a
// screen and into their textures, with pictures written out for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/display.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/input/events.h"
#include "engine/maths/maths.h"
#include "engine/platform/display.h"
#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_hms.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/drask/drask_mfd_eo.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"
#include "tests/avionics/overlay_pictures.h"
#include "tests/support/test_support.h"
#include "tests/mobile/mobile_world.h"
#include "tests/vehicle/vehicle_world.h"

namespace
{
constexpr float pi = 3.1415927f;
constexpr float deg = pi / 180.0f;

// Bits of drask_avionics_damage, which the tests set one at a time and which the fixture clears
// before and after each test. The radar range test writes one further bit, 0x10, as a literal.
constexpr std::uint32_t drask_failed_nav_comp = 0x200;
constexpr std::uint32_t drask_failed_hud = 0x8000;
constexpr std::uint32_t drask_failed_hms = 0x20000;
constexpr std::uint32_t drask_failed_tv = 0x40000;
constexpr std::uint32_t drask_failed_flares = 0x80000000u;

// The eye's view lives in these two variables, read and written through the hooks that SetUp
// installs. The setter stores what it is given and reports success, so the avionics can change the
// mode behind a test's back; SetUp and make_screen put 34 back.
int drask_view_mode = 34;
int drask_inside_cockpit = 0;
int get_drask_view_mode(void) { return drask_view_mode; }
int set_drask_view_mode(int mode)
{
	drask_view_mode = mode;
	return 1;
}
int get_drask_inside_cockpit(void) { return drask_inside_cockpit; }

// The live surfaces by texture index. The create hook below adds to it and the destroy hook takes
// away, so whatever is left in TearDown is a texture that the avionics did not give back.
std::map<int, display_surface *> drask_texture_surfaces;

void install_drask_texture_bank(void)
{
	screen_texture_functions f = {};
	// Neither hook captures anything; they reach the surfaces through the map at namespace scope.
	// An index is expected to be created once before it is destroyed, as a second creation would
	// overwrite the pointer to the first surface.
	f.create_system_texture = [](int width, int height, int index, int) {
		display_surface *surface = platform_create_surface(width, height, DISPLAY_SURFACE_TEXTURE);
		drask_texture_surfaces[index] = surface;
		return surface;
	};
	f.destroy_system_texture = [](int index) {
		// The release comes before the erase because it reads the pointer out of the entry that
		// the erase removes.
		platform_release_surface(drask_texture_surfaces[index]);
		drask_texture_surfaces.erase(index);
	};
	set_screen_texture_functions(f);
}

// Flies one Drask over the flat world with every hook that the displays need. SetUp installs the
// options, texture bank, view functions and flight record before it hands over the gunship, since
// that starts the avionics. A test that draws calls make_screen itself, and one that needs
// projected points also pairs make_3d_view with drop_3d_view. The display settings are globals
// shared between tests, so a test sets those that it depends on.
struct DraskDisplaysTest : vehicle_world_fixture
{
	global_options_data kept_options;
	entity *group = nullptr;
	entity *gunship = nullptr;
	// Stays null until make_screen succeeds, which is how TearDown knows whether there is a
	// graphics system to shut down.
	screen *display = nullptr;
	// current_flight_dynamics points at this member during the test, so TearDown must clear that
	// pointer before the fixture is destroyed.
	dynamics_record record = {};
	// The height of 30 m agrees with both altimeters in SetUp and with create_tank, which takes
	// the same 30 m off to put its vehicles at height 0.
	const vec3d home = {4000.0f, 30.0f, 1500.0f};

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		// the 2D views turn through the sine table, which the program's start fills
		initialise_sine_table();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// The copy must be taken before the defaults overwrite the options; TearDown writes it
		// back whole.
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_DRASK;
		global_options.player_side = 2;
		global_options.hud_colour_index = 0;
		install_avionics();
		install_drask_texture_bank();
		static const player_view_functions views = {get_drask_view_mode, set_drask_view_mode, get_drask_inside_cockpit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
		set_player_view_functions(&views);
		drask_view_mode = 34;
		drask_inside_cockpit = 0;
		initialise_event_sets();
		push_empty_event_set();
		record = {};
		record.radar_altitude.value = 30.0f;
		record.barometric_altitude.value = 30.0f;
		current_flight_dynamics = &record;
		group = create_bag(BAG_GROUP);
		// The attributes are a tagged list that ends at ENTITY_ATTR_END. Side 2 matches
		// player_side above, and the three zero angles face the gunship along +z, so in the tests
		// that leave the attitude alone +z is ahead and +x is to the right.
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_MI28N_DRASK_B,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT,
			LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
		// Cleared before the gunship is set, so that the avionics start up undamaged whatever an
		// earlier test left behind.
		drask_avionics_damage = 0;
		set_gunship_entity(gunship);
		// A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so no
		// test draws with avionics that did not start or that belong to another gunship.
		ASSERT_EQ(avionics_initialised, 1);
		ASSERT_EQ(avionics_gunship_type, GUNSHIP_TYPE_DRASK);
	}

	void TearDown() override
	{
		// Goes first, while the texture hooks are still installed: the textures have to go back
		// through the destroy hook for the map to be empty at the check below.
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		current_flight_dynamics = nullptr;
		EXPECT_TRUE(drask_texture_surfaces.empty());
		if (display)
		{
			// A drawing function stopped by a fatal error may leave its screen locked, so the lock
			// is released before the screens are shut down.
			if (display->locked)
				unlock_screen(display);
			deinitialise_screens();
			deinitialise_direct_draw();
		}
		set_screen_texture_functions({});
		deinitialise_event_sets();
		set_avionics_access_functions(nullptr);
		set_player_view_functions(nullptr);
		drask_avionics_damage = 0;
		global_options = kept_options;
		// The base world goes last, after everything that was built on top of it in SetUp.
		vehicle_world_fixture::TearDown();
	}

	// The flight's start may have put the eye in the cockpit: outside again.
	void make_screen(int size = 256)
	{
		drask_view_mode = 34;
		reset_mono_font();
		// These ASSERTs return from this helper only, not from the test that called it. If one of
		// the first two fails, display stays null and the test body still goes on.
		ASSERT_EQ(initialise_graphics_system(nullptr), 1);
		ASSERT_EQ(set_display_resolution(size, size, 16, WINDOW_STATUS_WINDOWED), 1);
		display = main_screen;
		set_active_screen(display);
		clear();
	}

	void clear(void)
	{
		ASSERT_TRUE(lock_screen(display));
		clear_screen();
		unlock_screen(display);
	}

	// Counts the pixels that are not zero in a rectangle with both corners included, so 0, 0, 255,
	// 255 covers 65536 pixels. With no screen given it reads the display. The screen must be
	// unlocked on entry, and the coordinates must lie on it, as nothing here clips them.
	int lit_in(int x1, int y1, int x2, int y2, screen *s = nullptr)
	{
		screen *on = s ? s : display;
		// get_raw_pixel takes no screen and reads the active one, so the wanted screen is made
		// active for the count and the caller's is put back afterwards. Without that, checking a
		// texture would redirect whatever the test draws next.
		screen *previous = active_screen;
		set_active_screen(on);
		int count = 0;
		lock_screen(on);
		for (int y = y1; y <= y2; y++)
			for (int x = x1; x <= x2; x++)
				count += get_raw_pixel(x, y) != 0;
		unlock_screen(on);
		set_active_screen(previous);
		return count;
	}

	// Unlike lit_in this does not switch screens, so the display must already be the active one.
	// The alpha is read and dropped.
	void pixel_at(int x, int y, std::uint8_t *r, std::uint8_t *g, std::uint8_t *b)
	{
		std::uint8_t a;
		lock_screen(display);
		get_pixel_colour(x, y, r, g, b, &a);
		unlock_screen(display);
	}

	void write_picture(const std::string &name, screen *s = nullptr)
	{
		EXPECT_TRUE(write_overlay_png(s ? s : display, name)) << name;
	}

	// Takes radians, in the order heading, pitch, roll; the tables in the tests hold degrees and
	// multiply by deg at the call.
	void set_attitude(float heading, float pitch, float roll)
	{
		matrix3x3 m;
		get_3d_transformation_matrix(m, heading, pitch, roll);
		set_local_entity_attitude_matrix(gunship, m);
	}

	// The offsets are along the world's axes from home, not along the gunship's nose. For example
	// 300, 700 gives x 4300, y 0, z 2200. Each call makes a new group for its vehicle.
	entity *create_tank(float dx, float dz, int sub_type = VEHICLE_M1A2_ABRAMS)
	{
		entity *enemy = create_test_group(1, 15);
		return create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, sub_type, enemy, {home.x + dx, home.y - 30.0f, home.z + dz});
	}

	// The 3D view from the gunship's position looking north over the whole screen.
	void make_3d_view(int size)
	{
		// Static because the environment is handed its address, which has to stay valid after this
		// function returns.
		static viewpoint eye{};
		eye.position = home;
		get_3d_transformation_matrix(eye.attitude, 0.0f, 0.0f, 0.0f);
		main_3d_env = create_3d_environment();
		set_3d_environment_viewpoint(main_3d_env, &eye);
		// The small amount taken off keeps the far edge inside the last pixel: for 256 it is
		// 255.999, which truncates to 255, not to a column beyond the screen.
		set_3d_viewport(main_3d_env, 0.0f, 0.0f, (float)size - 0.001f, (float)size - 0.001f);
		set_3d_screen_centre(main_3d_env, (float)size / 2.0f, (float)size / 2.0f);
		// The angles are in radians, about 60 degrees across and 46.8 up. The same two figures go
		// into full_screen_3d_window below, and they must agree if symbols placed by the window
		// are to fall on points projected by this environment.
		set_3d_field_of_view(main_3d_env, (float)size, (float)size, 1.047023f, 0.81716317f);
		set_3d_clip_distances(main_3d_env, 10000.0f, 1.0f);
		// the 3D window the displays centre on
		kept_window = full_screen_3d_window;
		full_screen_3d_window.width = full_screen_3d_window.height = (float)size;
		full_screen_3d_window.horizontal_field_of_view = 1.047023f;
		full_screen_3d_window.vertical_field_of_view = 0.81716317f;
	}

	// Holds the window's settings between make_3d_view and drop_3d_view. The two must be called in
	// turn: a second make_3d_view without a drop would save the test's own settings over the real
	// ones.
	window_3d kept_window = {};

	void drop_3d_view(void)
	{
		full_screen_3d_window = kept_window;
		// Deactivated before it is destroyed, so that the active environment is not left pointing
		// at freed memory.
		set_3d_active_environment(nullptr);
		destroy_3d_environment(main_3d_env);
		main_3d_env = nullptr;
	}
};

// ---- HUD ----

TEST(DraskDisplays, TheHeadingScaleLabelsItsTicksAroundTheHeading)
{
	// Ticks stand 10 degrees and 0.5 units apart, so a tick's x is its angle less the heading,
	// times 0.05. At heading -5 the tick at -20 lies at -15 * 0.05 = -0.75 and is labelled 340.
	// The middle tick is the heading cut towards zero to a ten: -5 gives 0 and 175 gives 170. The
	// last row shows that -180 is labelled around 180.
	const struct
	{
		float heading;
		float x[5];
		int label[5];
	} cases[] = {
		{-5.0f, {-0.75f, -0.25f, 0.25f, 0.75f, 1.25f}, {340, 350, 0, 10, 20}},
		{175.0f, {-1.25f, -0.75f, -0.25f, 0.25f, 0.75f}, {150, 160, 170, 180, 190}},
		{0.0f, {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}, {340, 350, 0, 10, 20}},
		{-180.0f, {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}, {160, 170, 180, 190, 200}},
	};
	for (const auto &c : cases)
	{
		float x[5];
		int label[5];
		get_drask_heading_scale_ticks(c.heading, x, label);
		for (int i = 0; i < 5; i++)
		{
			EXPECT_NEAR(x[i], c.x[i], 1e-5f) << c.heading << " tick " << i;
			EXPECT_EQ(label[i], c.label[i]) << c.heading << " tick " << i;
		}
	}
}

TEST(DraskDisplays, TheAltitudeAndRangeTexts)
{
	// Below 500 m the radar altitude is shown with an R in front; from 500 up the other height
	// takes over without a letter. Fractions are cut, not rounded, so 0.5 reads R0.
	const struct
	{
		float radar_altitude, height;
		const char *text;
	} altitudes[] = {{499.0f, 620.0f, "R499"}, {500.0f, 620.0f, "620"}, {0.5f, 12.0f, "R0"}};
	for (const auto &a : altitudes)
	{
		char s[32];
		format_drask_hud_altitude(a.radar_altitude, a.height, s, sizeof s);
		EXPECT_STREQ(s, a.text) << a.radar_altitude;
	}
	// With the laser, ranges below 1000 m are in whole metres with the fraction cut, so 999.9
	// reads 999m and does not jump to 1000. From 1000 m up, or at any range without the laser, the
	// text is in kilometres to one decimal.
	const struct
	{
		float range;
		int laser;
		const char *text;
	} ranges[] = {{1000.0f, 1, "1.0Km"}, {999.9f, 1, "999m"}, {400.0f, 0, "0.4Km"}, {12345.0f, 1, "12.3Km"}, {0.0f, 1, "0m"}};
	for (const auto &r : ranges)
	{
		char s[32];
		format_drask_range(r.range, r.laser, s, sizeof s);
		EXPECT_STREQ(s, r.text) << r.range;
	}
}

TEST_F(DraskDisplaysTest, AFailedHudShowsNothingOnThePanelAndABlackTexture)
{
	make_screen();
	hud_mode = HUD_MODE_NAVIGATION;
	draw_drask_hud(0);
	EXPECT_GT(lit_in(0, 0, 255, 255), 0);
	// the small HUD keeps to its 128 pixels about the centre
	EXPECT_EQ(lit_in(0, 0, 63, 255) + lit_in(192, 0, 255, 255), 0);
	draw_drask_hud_texture();
	ASSERT_NE(drask_hud_screen, nullptr);
	EXPECT_GT(lit_in(0, 0, 127, 127, drask_hud_screen), 0);

	drask_avionics_damage = drask_failed_hud;
	// The display must be wiped by hand because the working HUD's pixels are still on it. The
	// texture is deliberately left as it is: the zero count below holds only if drawing the failed
	// HUD blackens the old picture itself.
	clear();
	draw_drask_hud(1);
	draw_gunship_hud_overlay();
	EXPECT_EQ(lit_in(0, 0, 255, 255), 0);
	draw_drask_hud_texture();
	EXPECT_EQ(lit_in(0, 0, 127, 127, drask_hud_screen), 0);
}

// The drift vector measures against the stored position: none without it, none once the
// gunship has gone 500 m from it; at rest it is a point at the centre.
TEST_F(DraskDisplaysTest, TheDriftVectorIsDrawnOnlyWhileThePositionIsHeld)
{
	make_screen();
	// The reference is moved to the left of the gunship by the given metres. The 501 m row differs
	// from the 100 m row only in distance, so it tests the limit and not the flag.
	const struct
	{
		const char *name;
		int reference;
		float metres;
		int drawn;
	} cases[] = {{"no reference", 0, 0.0f, 0}, {"held 100 m to the left", 1, 100.0f, 1}, {"held 501 m away", 1, 501.0f, 0}};
	for (int mode : {HUD_MODE_NAVIGATION, HUD_MODE_WEAPON})
		for (float speed : {0.0f, 4.0f})
			for (const auto &c : cases)
			{
				hud_mode = mode;
				// The gunship faces +z, so this motion is straight ahead and the vector should
				// rise from the centre without leaning to a side.
				const vec3d forward = {0.0f, 0.0f, speed};
				set_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &forward);
				clear();
				// Set again on each pass, because drawing the HUD clears the flag once the gunship
				// is too far from the reference, and a later case would otherwise inherit that.
				hud_reference_valid = c.reference;
				hud_reference_position = {home.x - c.metres, home.y, home.z};
				draw_drask_hud(1);
				const std::string what = std::string(c.name) + " mode " + std::to_string(mode) + " speed " + std::to_string((int)speed);
				// 4 m/s ahead: 0.36 units, 46 pixels up from the centre, past the cross
				if (speed > 0.0f)
					EXPECT_EQ(lit_in(126, 128 - 40, 130, 128 - 16) > 0, c.drawn == 1) << what;
				else
					EXPECT_EQ(lit_in(127, 127, 129, 129) > 0, c.drawn == 1) << what;
			}
	hud_mode = HUD_MODE_NAVIGATION;
}

TEST_F(DraskDisplaysTest, TheStoredPositionIsDroppedAt500Metres)
{
	make_screen();
	hud_mode = HUD_MODE_NAVIGATION;
	const struct
	{
		float metres;
		int kept;
	} cases[] = {{499.0f, 1}, {501.0f, 0}};
	for (const auto &c : cases)
	{
		// Storing makes the reference valid at the gunship's own position; the next line then
		// moves it away by the case's distance. It is the drawing of the HUD that measures the
		// distance and drops the flag, so the check has to follow the draw.
		store_hud_reference();
		hud_reference_position = {home.x, home.y, home.z - c.metres};
		draw_drask_hud(0);
		EXPECT_EQ(hud_reference_valid, c.kept) << c.metres;
	}
}

// The waypoint's circle at the HUD's side when the waypoint is behind; none without the
// navigation computer.
TEST_F(DraskDisplaysTest, TheWaypointBehindShowsItsCircleAtTheSide)
{
	make_screen();
	// The waypoint is 300 m to the right and 1000 m behind, so the circle belongs on the right
	// edge. A circle on the left would mean that the side was mirrored.
	entity *task = create_test_task(0, {{home.x + 300.0f, home.y, home.z - 1000.0f}});
	entity *waypoint = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
	hud_mode = HUD_MODE_NAVIGATION;
	const struct
	{
		std::uint32_t damage;
		int right, left;
	} cases[] = {{0, 1, 0}, {drask_failed_nav_comp, 0, 0}};
	// The same two rectangles are read with and without the navigation computer, so the failed
	// case shows that the lit pixels of the first came from the waypoint's circle and not from
	// some other symbol.
	for (const auto &c : cases)
	{
		drask_avionics_damage = c.damage;
		clear();
		draw_drask_hud(1);
		// the circle of radius 0.125 about (1, 0) and (-1, 0) of the 256-pixel HUD
		EXPECT_EQ(lit_in(242, 110, 255, 119) > 0, c.right == 1) << c.damage;
		EXPECT_EQ(lit_in(0, 110, 13, 119) > 0, c.left == 1) << c.damage;
		write_picture(std::string("drask_hud_waypoint_behind") + (c.damage ? "_failed" : ""));
	}
}

// ---- helmet sight ----

TEST(DraskDisplays, TheGunRangeArcGrowsWithTheRange)
{
	// The results fit one point plus the whole part of 130 * range / max_range, held to 1 to 130.
	// Half range gives 65 + 1 = 66 and 1999 of 2000 gives 129 + 1 = 130. Beyond the maximum the
	// arc stays full, and a negative range still gives one point.
	const struct
	{
		float range, max_range;
		int points;
	} cases[] = {{1000.0f, 2000.0f, 66}, {0.0f, 2000.0f, 1}, {1999.0f, 2000.0f, 130}, {2600.0f, 2000.0f, 130}, {-5.0f, 2000.0f, 1}};
	for (const auto &c : cases)
		EXPECT_EQ(get_drask_hms_gun_arc_points(c.range, c.max_range), c.points) << c.range;
}

TEST_F(DraskDisplaysTest, TheHelmetSightDrawsOnlyInWeaponModeAndRefusesUnknownStates)
{
	make_screen();
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_HMS;
	hud_mode = HUD_MODE_NAVIGATION;
	draw_drask_hms();
	EXPECT_EQ(lit_in(0, 0, 255, 255), 0);
	hud_mode = HUD_MODE_WEAPON;
	draw_drask_hms();
	EXPECT_GT(lit_in(0, 0, 255, 255), 0);
	// The weapon mode drawing just checked is still on the display, so it must be wiped before the
	// failed sight can be seen to draw nothing.
	clear();
	drask_avionics_damage = drask_failed_hms;
	draw_drask_hms();
	EXPECT_EQ(lit_in(0, 0, 255, 255), 0);
	drask_avionics_damage = 0;

	// The count of lock types is the first value past the valid ones. The lock type is put right
	// again before the next check, so that the second fatal error can only come from the
	// acquisition system.
	weapon_lock_type = NUM_WEAPON_LOCK_TYPES;
	EXPECT_FATAL(draw_drask_hms(), "Invalid weapon lock type = 10");
	weapon_lock_type = WEAPON_LOCK_NO_TARGET;
	// The fatal error interrupts the drawing part way, possibly with the screen locked. It is
	// unlocked here so that the next draw can start with a lock of its own.
	if (active_screen->locked)
		unlock_screen(active_screen);
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_DTV;
	EXPECT_FATAL(draw_drask_hms(), "Invalid target acquisition system = 4");
	if (active_screen->locked)
		unlock_screen(active_screen);
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
}

// ---- MFD ----

TEST(DraskDisplays, TheTvFailureRuleAndTheModes)
{
	// A failed TV turns a working mode into the damaged one but leaves a display that is off
	// alone. After a repair the damaged mode becomes off, not the page shown before the failure,
	// and other modes pass through unchanged.
	const struct
	{
		int mode, tv_failed, shown;
	} cases[] = {
		{MFD_MODE_GROUND_RADAR, 1, MFD_MODE_DAMAGED},
		{MFD_MODE_FLIR, 1, MFD_MODE_DAMAGED},
		{MFD_MODE_OFF, 1, MFD_MODE_OFF},
		{MFD_MODE_DAMAGED, 0, MFD_MODE_OFF},
		{MFD_MODE_AIR_RADAR, 0, MFD_MODE_AIR_RADAR},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_drask_mfd_damaged_mode(c.mode, c.tv_failed), c.shown) << mfd_mode_names[c.mode] << " " << c.tv_failed;
	// These six are the modes that the setter is shown to accept. DTV is a real mode in the shared
	// list and still has to be refused here, just like a number outside the list.
	for (int mode : {MFD_MODE_OFF, MFD_MODE_DAMAGED, MFD_MODE_GROUND_RADAR, MFD_MODE_AIR_RADAR, MFD_MODE_FLIR, MFD_MODE_LLLTV})
	{
		set_drask_mfd_mode(mode);
		EXPECT_EQ(drask_mfd_mode, mode);
	}
	EXPECT_FATAL(set_drask_mfd_mode(MFD_MODE_DTV), "Invalid mfd mode = 5");
	EXPECT_FATAL(set_drask_mfd_mode(-1), "Invalid mfd mode = -1");
}

TEST(DraskDisplays, TheTargetSymbolsKeepTheirSizesAndBackings)
{
	for (int large = 0; large < 2; large++)
	{
		for (int type = 0; type < NUM_DRASK_TARGET_SYMBOL_TYPES; type++)
		{
			// A symbol is a byte array: width, height, the signed x and y offsets of its top left
			// corner from the point, then one byte of 0 or 1 for each pixel, row by row. Pixel x,
			// y is therefore at 4 + y * width + x.
			const std::uint8_t *solid = get_drask_target_symbol(type, large, 1, 0);
			const std::uint8_t *hollow = get_drask_target_symbol(type, large, 0, 0);
			const std::uint8_t *backing = get_drask_target_symbol(type, large, 1, 1);
			ASSERT_NE(solid, nullptr);
			// Symbols are square, 7 or 11 pixels, but for type 6, whose large form is 11 by 9. The
			// sizes are odd, so there is a true centre pixel: 11 wide gives an offset of -5 and 7
			// wide gives -3.
			const int width = large ? 11 : 7, height = type == 6 && large ? 9 : width;
			EXPECT_EQ(solid[0], width) << type;
			EXPECT_EQ(solid[1], height) << type;
			EXPECT_EQ(backing[0], width + 2) << type;
			EXPECT_EQ(backing[1], height + 2) << type;
			// the centre pixel on the point
			EXPECT_EQ((std::int8_t)solid[2], -(width / 2)) << type;
			EXPECT_EQ((std::int8_t)solid[3], -(height / 2)) << type;
			int lit = 0, hollow_lit = 0;
			for (int y = 0; y < height; y++)
				for (int x = 0; x < width; x++)
				{
					const int s = solid[4 + y * width + x], h = hollow[4 + y * width + x];
					lit += s;
					hollow_lit += h;
					// The hollow form may only leave pixels out of the solid one. A pixel lit in
					// the hollow form alone would stick out of the shape.
					EXPECT_FALSE(h && !s) << type << " " << x << "," << y;
					// the backing rings the symbol and never covers it
					EXPECT_FALSE(s && backing[4 + (y + 1) * (width + 2) + x + 1]) << type;
				}
			EXPECT_GT(lit, 0) << type;
			EXPECT_LE(hollow_lit, lit) << type;
		}
		// Out of range types below and above the list give a null pointer, not a fatal error, so a
		// caller has to check the result before reading its size bytes.
		for (int type : {-1, (int)NUM_DRASK_TARGET_SYMBOL_TYPES, 1000})
			EXPECT_EQ(get_drask_target_symbol(type, large, 1, 0), nullptr) << type;
		const std::uint8_t *marker = get_drask_current_target_marker(large, 0);
		const std::uint8_t *ring = get_drask_current_target_marker(large, 1);
		EXPECT_EQ(marker[0], large ? 21 : 15);
		EXPECT_EQ(ring[0], large ? 23 : 17);
		// the top triangle's first row is 7 or 5 pixels wide, the left one's middle 4 or 3
		const int n = marker[0];
		int top = 0, left = 0;
		for (int x = 0; x < n; x++)
		{
			top += marker[4 + x];
			// The middle row crosses both the left and the right triangle, so only the columns
			// before the centre are counted. For a marker of 21 pixels that is row 10, columns 0
			// to 9.
			left += marker[4 + (n / 2) * n + x] && x < n / 2;
		}
		EXPECT_EQ(top, large ? 7 : 5);
		EXPECT_EQ(left, large ? 4 : 3);
	}
}

TEST_F(DraskDisplaysTest, AFailedTvShowsStreaksAndARepairLeavesTheDisplayOff)
{
	// The screen is larger than the page so that there is room around it to catch streaks that
	// stray. The small page is 114 pixels wide, so centred on 100 it covers 43 to 156.
	make_screen(400);
	set_drask_mfd_mode(MFD_MODE_GROUND_RADAR);
	drask_avionics_damage = drask_failed_tv;
	draw_drask_mfd(100.0f, 100.0f, 0, 0);
	EXPECT_EQ(drask_mfd_mode, MFD_MODE_DAMAGED);
	// the streaks stay in the 114-pixel window, in yellows
	EXPECT_GT(lit_in(43, 43, 156, 156), 0);
	EXPECT_EQ(lit_in(0, 0, 42, 399) + lit_in(157, 0, 399, 399), 0);
	write_picture("drask_mfd_streaks");
	drask_avionics_damage = 0;
	clear();
	// The repair takes effect in the drawing call: it first turns the damaged mode into off and
	// then has nothing to show, which is why the mode is checked after the draw.
	draw_drask_mfd(100.0f, 100.0f, 0, 0);
	EXPECT_EQ(drask_mfd_mode, MFD_MODE_OFF);
	EXPECT_EQ(lit_in(0, 0, 399, 399), 0);
	// a failure while off stays off
	drask_avionics_damage = drask_failed_tv;
	draw_drask_mfd_texture();
	EXPECT_EQ(drask_mfd_mode, MFD_MODE_OFF);
	ASSERT_NE(drask_mfd_screen, nullptr);
	EXPECT_EQ(lit_in(0, 0, 127, 127, drask_mfd_screen), 0);
}

// ---- EO page ----

TEST(DraskDisplays, TheSensorLookByWeatherAndTimeOfDay)
{
	const struct
	{
		int system, weather, day_segment, tint, noise;
	} cases[] = {
		{TARGET_ACQUISITION_SYSTEM_FLIR, 3, 3, 0, 3},
		{TARGET_ACQUISITION_SYSTEM_LLLTV, 0, 1, 2, 1},
		{TARGET_ACQUISITION_SYSTEM_LLLTV, 1, 3, 0, 3},
		{TARGET_ACQUISITION_SYSTEM_LLLTV, 2, 1, 1, 1},
		{TARGET_ACQUISITION_SYSTEM_FLIR, 4, 0, 1, 2},
		{TARGET_ACQUISITION_SYSTEM_LLLTV, 4, 2, 0, 2},
	};
	for (const auto &c : cases)
	{
		// Both start at -1, a value in no row of the table, so an output that the function failed
		// to write cannot pass by chance.
		int tint = -1, noise = -1;
		get_drask_eo_sensor_look(c.system, c.weather, c.day_segment, &tint, &noise);
		EXPECT_EQ(tint, c.tint) << c.system << " " << c.weather << " " << c.day_segment;
		EXPECT_EQ(noise, c.noise) << c.system << " " << c.weather << " " << c.day_segment;
	}
	int tint, noise;
	EXPECT_FATAL(get_drask_eo_sensor_look(TARGET_ACQUISITION_SYSTEM_FLIR, 5, 1, &tint, &noise), "Invalid weather mode = 5");
	EXPECT_FATAL(get_drask_eo_sensor_look(TARGET_ACQUISITION_SYSTEM_FLIR, -1, 1, &tint, &noise), "Invalid weather mode = -1");
	EXPECT_FATAL(get_drask_eo_sensor_look(TARGET_ACQUISITION_SYSTEM_LLLTV, 0, 4, &tint, &noise), "Invalid day segment type = 4");
	EXPECT_FATAL(get_drask_eo_sensor_look(TARGET_ACQUISITION_SYSTEM_DTV, 0, 1, &tint, &noise), "Invalid target acquisition system = 4");

	// Narrow is 1/128 of the wide factor, and medium is 0.125. These are single precision figures,
	// hence the float comparison.
	EXPECT_FLOAT_EQ(get_drask_eo_field_of_view_factor(DRASK_EO_FIELD_OF_VIEW_NARROW) * 128.0f, get_drask_eo_field_of_view_factor(DRASK_EO_FIELD_OF_VIEW_WIDE));
	EXPECT_FLOAT_EQ(get_drask_eo_field_of_view_factor(DRASK_EO_FIELD_OF_VIEW_MEDIUM), 0.125f);
	EXPECT_FATAL(get_drask_eo_field_of_view_factor(3), "Invalid field of view = 3");
	// No screen exists in this test, so the refusal has to come before the picture code touches
	// one.
	EXPECT_FATAL(draw_drask_eo_picture(DRASK_EO_FIELD_OF_VIEW_WIDE, TARGET_ACQUISITION_SYSTEM_OFF), "Invalid target acquisition system = 0");
}

// ---- EKRAN ----

TEST(DraskDisplays, TheEkranLinesAndTheirFormats)
{
	initialise_drask_ekran();
	// A line keeps nine characters, so the ten of HARDPOINTS lose the last. A null leaves a line
	// as it was while an empty string blanks it: in the second call below the first line survives
	// and the second is cleared.
	set_drask_ekran_lines("HARDPOINTS", "DAMAGED", nullptr, nullptr);
	EXPECT_STREQ(drask_ekran_lines[0], "HARDPOINT");
	EXPECT_STREQ(drask_ekran_lines[1], "DAMAGED");
	EXPECT_STREQ(drask_ekran_lines[2], "");
	set_drask_ekran_lines(nullptr, "", "C:01 F:02", nullptr);
	EXPECT_STREQ(drask_ekran_lines[0], "HARDPOINT");
	EXPECT_STREQ(drask_ekran_lines[1], "");
	EXPECT_STREQ(drask_ekran_lines[2], "C:01 F:02");

	// Counts are held to 0 to 99 so that they always fill two digits and the text keeps its width:
	// 150 reads 99 and -3 reads 00. A failed dispenser shows XX whatever its count, without
	// affecting the other one.
	const struct
	{
		int chaff, flares, chaff_failed, flares_failed;
		const char *text;
	} counts[] = {
		{5, 12, 0, 0, "C:05 F:12"},
		{5, 12, 0, 1, "C:05 F:XX"},
		{5, 12, 1, 0, "C:XX F:12"},
		{150, 150, 0, 0, "C:99 F:99"},
		{-3, 100, 0, 0, "C:00 F:99"},
	};
	for (const auto &c : counts)
	{
		char s[16];
		format_drask_ekran_countermeasures(c.chaff, c.flares, c.chaff_failed, c.flares_failed, s, sizeof s);
		EXPECT_STREQ(s, c.text) << c.chaff << " " << c.flares;
	}
	// The fuel is held to 0 to 9999, cut to a whole number and padded to four digits, so 812.7
	// reads 0812.
	const struct
	{
		float fuel;
		const char *text;
	} fuels[] = {{12000.0f, "FUEL 9999"}, {-5.0f, "FUEL 0000"}, {812.7f, "FUEL 0812"}};
	for (const auto &f : fuels)
	{
		char s[16];
		format_drask_ekran_fuel(f.fuel, s, sizeof s);
		EXPECT_STREQ(s, f.text) << f.fuel;
	}
}

TEST_F(DraskDisplaysTest, TheAvionicsUpdateRewritesTheCountsAndFuelAndTheTextureShowsThem)
{
	make_screen(128);
	record.fuel.value = 1234.9f;
	drask_avionics_damage = drask_failed_flares;
	// The update should replace only the last two lines. The word old there shows up if either is
	// missed, and the failure message in the first two must survive.
	set_drask_ekran_lines("TV", "FAILURE", "old", "old");
	update_avionics();
	EXPECT_STREQ(drask_ekran_lines[0], "TV");
	EXPECT_STREQ(drask_ekran_lines[1], "FAILURE");
	char expected[16];
	// The flares count can be passed as 0, because the failed flag replaces it with XX. The chaff
	// count is read from the gunship, so the test does not depend on its default load.
	format_drask_ekran_countermeasures(get_weapon_rounds_available(gunship, WEAPON_CHAFF), 0, 0, 1, expected, sizeof expected);
	EXPECT_STREQ(drask_ekran_lines[2], expected);
	EXPECT_STREQ(drask_ekran_lines[3], "FUEL 1234");

	draw_drask_ekran_texture();
	ASSERT_NE(drask_ekran_screen, nullptr);
	// four lines of 6 pixels inside the 36 x 36 corner, in amber
	EXPECT_GT(lit_in(0, 0, 35, 23, drask_ekran_screen), 0);
	EXPECT_EQ(lit_in(36, 0, 63, 63, drask_ekran_screen) + lit_in(0, 24, 63, 63, drask_ekran_screen), 0);
	write_picture("drask_ekran", drask_ekran_screen);

	// The same corner of the display copied to 10, 20: 36 columns reach 45, and the four text
	// lines of 6 pixels reach row 43. The dark check that follows covers the rows above and the
	// columns to the right.
	draw_drask_ekran_on_panel(10.0f, 20.0f);
	EXPECT_GT(lit_in(10, 20, 45, 43), 0);
	EXPECT_EQ(lit_in(0, 0, 127, 19) + lit_in(46, 0, 127, 127), 0);
	std::uint8_t r, g, b;
	for (int y = 20; y < 44; y++)
		for (int x = 10; x < 46; x++)
		{
			// Only lit pixels are judged, as the background within the rectangle is black. The
			// limits ask for strong red, medium green and almost no blue.
			pixel_at(x, y, &r, &g, &b);
			if (r || g || b)
			{
				EXPECT_GT(r, 200);
				EXPECT_GT(g, 100);
				EXPECT_LT(g, 200);
				EXPECT_LT(b, 40);
			}
		}
}
}  // namespace

namespace
{
// ---- pictures for a look ----

// The HUD small and large, outside and in the cockpit, in both modes, with a crosswind
// drift vector and the stored position.
TEST_F(DraskDisplaysTest, HudPictures)
{
	make_screen();
	entity *task = create_test_task(0, {{home.x + 400.0f, home.y, home.z + 2500.0f}});
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), nullptr);
	record.vertical_speed.value = 4.0f;
	record.radar_altitude.value = 45.0f;
	set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, 98.0f);
	set_local_entity_float_value(gunship, FLOAT_TYPE_VELOCITY, 12.0f);
	const struct
	{
		const char *name;
		int large, mode, inside;
		float heading, pitch, roll;
		vec3d motion;
	} views[] = {
		{"drask_hud_small_crosswind", 0, HUD_MODE_NAVIGATION, 1, -5.0f, 8.0f, 15.0f, {3.0f, 0.0f, 2.0f}},
		{"drask_hud_large_crosswind", 1, HUD_MODE_NAVIGATION, 1, -5.0f, 8.0f, 15.0f, {3.0f, 0.0f, 2.0f}},
		{"drask_hud_large_175_drift_left", 1, HUD_MODE_NAVIGATION, 1, 175.0f, -10.0f, -30.0f, {-1.5f, 0.0f, -12.0f}},
		{"drask_hud_large_outside", 1, HUD_MODE_NAVIGATION, 0, 30.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},
		{"drask_hud_small_weapon", 0, HUD_MODE_WEAPON, 1, 90.0f, 0.0f, 0.0f, {1.0f, 0.0f, 0.0f}},
	};
	for (const auto &v : views)
	{
		clear();
		hud_mode = v.mode;
		drask_inside_cockpit = v.inside;
		set_attitude(v.heading * deg, v.pitch * deg, v.roll * deg);
		set_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &v.motion);
		// Storing makes the reference valid for this view; its position is then replaced with a
		// point 60 m and 40 m off. That is about 72 m away, well inside the 500 m at which the HUD
		// would drop it and the drift vector with it.
		store_hud_reference();
		hud_reference_position = {home.x + 60.0f, home.y, home.z + 40.0f};
		hud_reference_heading += 6.0f * deg;
		draw_drask_hud(v.large);
		EXPECT_GT(lit_in(0, 0, 255, 255), 0) << v.name;
		write_picture(v.name);
	}
	drask_inside_cockpit = 0;
	draw_drask_hud_texture();
	write_picture("drask_hud_texture", drask_hud_screen);
}

// The helmet sight's markers over a 3D view with a tank ahead: each weapon with and
// without a valid lock.
TEST_F(DraskDisplaysTest, HelmetSightPictures)
{
	make_screen();
	make_3d_view(256);
	hud_mode = HUD_MODE_WEAPON;
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_HMS;
	// The tank is 60 m to the right at 1000 m. With half of 256 pixels spanning 30 degrees, that
	// is about 13 pixels right of the centre, well within the columns counted below.
	entity *tank = create_tank(60.0f, 1000.0f);
	add_to_gunship_target_list(tank);
	set_gunship_target(tank);
	gunship_target_locked = 1;
	rocket_salvo_size = 4;
	const int weapons[] = {WEAPON_2A42_30MM_HE_ROUND, WEAPON_S8, WEAPON_ATAKA, WEAPON_VIKHR};
	for (int weapon : weapons)
		for (int lock : {WEAPON_LOCK_NO_LOS, WEAPON_LOCK_VALID})
		{
			clear();
			set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, weapon);
			weapon_lock_type = lock;
			draw_drask_hms();
			// the marker about the tank, a little right of the centre
			EXPECT_GT(lit_in(128, 100, 175, 160), 0) << weapon << " " << lock;
			write_picture(std::string("drask_hms_") + weapon_database[weapon].hud_name + (lock == WEAPON_LOCK_VALID ? "_valid" : ""));
		}
	drop_3d_view();
}

// Both radar pages, small and large, with targets about the gunship; the EO overlay.
TEST_F(DraskDisplaysTest, MfdPictures)
{
	make_screen(400);
	set_attitude(20.0f * deg, 0.0f, 0.0f);
	entity *near_tank = create_tank(300.0f, 700.0f);
	entity *far_tank = create_tank(-500.0f, 1200.0f, VEHICLE_M2A2_BRADLEY);
	for (entity *en : {near_tank, far_tank})
	{
		add_to_gunship_target_list(en);
		// The near tank has a clear line of sight and the far one has not, so each page is drawn
		// with both kinds. At about 762 m and 1300 m both are within the 2000 m ground scan.
		set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, en == near_tank);
	}
	set_gunship_target(near_tank);
	ground_radar.scan_range = 2000.0f;
	ground_radar.scan_arc_size = 45.0f * deg;
	ground_radar.scan_datum = 10.0f * deg;
	ground_radar.sweep_offset = 12.0f * deg;
	ground_radar.target_locked = 1;
	ground_radar.auto_target = 1;
	air_radar.scan_range = 4000.0f;
	air_radar.scan_arc_size = 90.0f * deg;
	air_radar.scan_datum = -20.0f * deg;
	air_radar.sweep_offset = -30.0f * deg;
	eo.heading_offset = 0.4f;
	eo.pitch_offset = -0.2f;
	const struct
	{
		const char *name;
		int mode, large;
	} pages[] = {
		{"drask_mfd_ground_radar_small", MFD_MODE_GROUND_RADAR, 0},
		{"drask_mfd_ground_radar_large", MFD_MODE_GROUND_RADAR, 1},
		{"drask_mfd_air_radar_small", MFD_MODE_AIR_RADAR, 0},
		{"drask_mfd_air_radar_large", MFD_MODE_AIR_RADAR, 1},
	};
	for (const auto &p : pages)
	{
		clear();
		set_drask_mfd_mode(p.mode);
		draw_drask_mfd(200.0f, 200.0f, p.large, 0);
		// Half the page's width in pixels: the large page is 332 across and the small one 114.
		// Only the strip above the page is checked for stray pixels, up to row 33 for the large
		// page and row 142 for the small.
		const int half = p.large ? 166 : 57;
		EXPECT_GT(lit_in(200 - half, 200 - half, 199 + half, 199 + half), 0) << p.name;
		EXPECT_EQ(lit_in(0, 0, 399, 200 - half - 1), 0) << p.name;
		write_picture(p.name);
	}
	// the EO overlay as the virtual cockpit's texture shows it
	set_drask_mfd_mode(MFD_MODE_FLIR);
	eo.target_locked = 1;
	draw_drask_mfd_texture();
	ASSERT_NE(drask_mfd_screen, nullptr);
	EXPECT_GT(lit_in(7, 7, 120, 120, drask_mfd_screen), 0);
	write_picture("drask_mfd_eo_overlay_texture", drask_mfd_screen);
}

// Neighbouring entities, one odd and one even, in the two yellows.
TEST_F(DraskDisplaysTest, NeighbouringTargetsTakeTheTwoYellows)
{
	make_screen(400);
	entity *a = create_tank(0.0f, 500.0f);
	entity *b = create_tank(0.0f, 1000.0f);
	// The shade hangs on whether the entity's index is odd or even. If both were alike the test
	// could not tell the two yellows apart, so it stops here.
	ASSERT_NE(get_local_entity_index(a) % 2, get_local_entity_index(b) % 2);
	for (entity *en : {a, b})
	{
		add_to_gunship_target_list(en);
		set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 1);
	}
	ground_radar.scan_range = 2000.0f;
	ground_radar.target_priority = 0;
	set_drask_mfd_mode(MFD_MODE_GROUND_RADAR);
	draw_drask_mfd(200.0f, 200.0f, 1, 0);
	write_picture("drask_mfd_ground_radar_two_yellows");
	// the large page's scale: 1.414 units over 2000 m, one unit 166 pixels; the gunship
	// at y -0.65
	const float unit = 166.0f;
	const float gunship_y = 200.0f + 0.65f * unit;
	for (entity *en : {a, b})
	{
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		// Worked through, gunship_y is 307.9. The tank 500 m ahead is 0.354 units or 58.7 pixels
		// higher, on row 249, and the one at 1000 m is on row 190. Both share the gunship's x, so
		// they stand in the middle column, 200.
		const int y = (int)(gunship_y - (p.z - home.z) * 1.414213562f / 2000.0f * unit);
		std::uint8_t r, g, bl;
		pixel_at(200, y, &r, &g, &bl);
		const int expected = get_local_entity_index(en) % 2 ? 200 : 255;
		EXPECT_NEAR(r, expected, 8) << get_local_entity_index(en);
		EXPECT_NEAR(g, expected, 8) << get_local_entity_index(en);
		EXPECT_LT(bl, 40);
	}
}
}  // namespace

namespace
{
// The marker's forms about the tank's projected point: the gun's arc runs over the right
// half at half its range, the Vikhr's lock is the ticked circle, a target behind has none.
TEST_F(DraskDisplaysTest, TheHelmetSightMarkerShowsTheLockAndTheGunRange)
{
	make_screen();
	make_3d_view(256);
	hud_mode = HUD_MODE_WEAPON;
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_HMS;
	entity *ahead = create_tank(0.0f, 1000.0f);
	entity *behind = create_tank(0.0f, -600.0f);
	for (entity *en : {ahead, behind})
		add_to_gunship_target_list(en);
	set_gunship_target(ahead);
	vec3d point;
	get_entity_target_point(ahead, &point);
	// The projection uses the active environment, so it must be set first. The result is where the
	// marker's centre should be, worked out apart from the sight's own drawing.
	set_3d_active_environment(main_3d_env);
	float sx, sy;
	ASSERT_EQ(get_3d_point_screen_position(&point, &sx, &sy), 1);
	const int x = (int)sx, y = (int)sy;
	// Counts lit pixels in a 5 by 5 box about an offset from the projected point. The slack of two
	// pixels covers the rounding of both the point and the circle; the offsets are cut to whole
	// pixels, so 19.2 becomes 19.
	const auto near = [&](float dx, float dy) { return lit_in(x + (int)dx - 2, y + (int)dy - 2, x + (int)dx + 2, y + (int)dy + 2); };
	// The target is about 1000 m off, so the gun's arc covers at most a little over half its
	// circle. With a shorter maximum range it would run on round to the left side, where the table
	// expects nothing.
	ASSERT_GE(weapon_database[WEAPON_2A42_30MM_HE_ROUND].max_range, 1900.0f);

	const struct
	{
		int weapon, lock;
		int right_arc, left_arc, tick;
	} cases[] = {
		// the arc at radius 0.15 (19 pixels), the ticks from 0.2 to 0.25 (26 to 32)
		{WEAPON_2A42_30MM_HE_ROUND, WEAPON_LOCK_VALID, 1, 0, 0},
		{WEAPON_VIKHR, WEAPON_LOCK_VALID, 0, 0, 1},
		{WEAPON_VIKHR, WEAPON_LOCK_NO_LOS, 0, 0, 0},
	};
	for (const auto &c : cases)
	{
		clear();
		set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, c.weapon);
		weapon_lock_type = c.lock;
		draw_drask_hms();
		EXPECT_EQ(near(19.2f, 0.0f) > 0, c.right_arc == 1) << c.weapon << " " << c.lock;
		EXPECT_EQ(near(-19.2f, 0.0f) > 0, c.left_arc == 1) << c.weapon << " " << c.lock;
		EXPECT_EQ(near(-29.0f, 0.0f) > 0, c.tick == 1) << c.weapon << " " << c.lock;
		// every form but the arc has its circle of radius 0.2
		EXPECT_EQ(near(0.0f, -26.0f) > 0, c.right_arc == 0) << c.weapon << " " << c.lock;
	}
	// behind the gunship: no marker anywhere about the centre
	set_gunship_target(behind);
	clear();
	draw_drask_hms();
	EXPECT_EQ(lit_in(100, 150, 200, 200), 0);
	drop_3d_view();
}

// The radar page's range under the target: metres below 1000 m with a working laser,
// kilometres with a failed one; the text as printed alone at the same place.
TEST_F(DraskDisplaysTest, TheRadarPageShowsTheRangeInKilometresWithoutTheLaser)
{
	make_screen(400);
	entity *tank = create_tank(0.0f, 400.0f);
	add_to_gunship_target_list(tank);
	set_gunship_target(tank);
	set_local_entity_int_value(gunship, INT_TYPE_LOS_TO_TARGET, 1);
	ground_radar.scan_range = 2000.0f;
	set_drask_mfd_mode(MFD_MODE_GROUND_RADAR);
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(tank, VEC3D_TYPE_POSITION, &b);
	const float range = get_3d_range(&a, &b);
	// No damage means a working laser, and 0x10 is the bit that fails it. At 400 m along and 30 m
	// down the range is about 401 m, which reads 401m in the first pass and 0.4Km in the second.
	for (std::uint32_t damage : {0u, 0x10u})
	{
		drask_avionics_damage = damage;
		char expected[32];
		format_drask_range(range, damage == 0, expected, sizeof expected);
		// Checks the reference text itself: if both passes gave the same unit, the pixel
		// comparison below could agree without testing the laser at all.
		EXPECT_EQ(std::string(expected).find("Km") != std::string::npos, damage != 0) << expected;
		clear();
		draw_drask_mfd(200.0f, 200.0f, 0, 0);
		// the small page's bottom right corner, the text's last row 4 pixels above it
		float corner_x, corner_y;
		// The corner is asked for in the page's own coordinates, so its environment must be
		// active. This comes after the draw, which has placed the page at 200, 200.
		set_2d_active_environment(drask_mfd_env);
		get_2d_screen_position(1.0f, -1.0f, &corner_x, &corner_y);
		const int right = (int)corner_x, bottom = (int)corner_y - 4;
		std::vector<int> drawn;
		for (int y = bottom - 7; y <= bottom; y++)
			for (int x = right - 40; x <= right; x++)
				drawn.push_back(lit_in(x, y, x, y));
		clear();
		lock_screen(display);
		set_mono_font_type(1);
		set_mono_font_colour(make_colour(255, 255, 0, 255));
		// The string is right aligned by taking its width off the corner. Its 7 rows end 4 pixels
		// above the bottom, so the top is 4 + 7 up.
		set_mono_font_position(corner_x - get_mono_font_string_width(expected), corner_y - 4.0f - 7.0f);
		print_mono_font_string(expected);
		unlock_screen(display);
		std::vector<int> printed;
		for (int y = bottom - 7; y <= bottom; y++)
			for (int x = right - 40; x <= right; x++)
				printed.push_back(lit_in(x, y, x, y));
		// Guards the comparison that follows: two empty rectangles would also be equal. The
		// vectors hold only lit or unlit for each pixel, so the colour plays no part.
		EXPECT_GT(std::count(printed.begin(), printed.end(), 1), 0) << expected;
		EXPECT_EQ(drawn, printed) << expected;
	}
}
}  // namespace

namespace
{
// Ground clutter lights one pixel in four inside its disc; clutter of 2000 m or more
// across is left off the page.
TEST_F(DraskDisplaysTest, GroundClutterIsStippledAndTheLargestIsLeftOff)
{
	make_screen(400);
	const struct
	{
		float dz, half_size;
	} clutter[] = {{300.0f, 50.0f}, {900.0f, 1000.0f}};
	for (const auto &c : clutter)
	{
		// A bare bag stands in for a keysite, with just the values that the radar page reads set
		// by hand. Its box reaches half_size each way, so the second one is 2000 m across, exactly
		// at the limit where clutter is left off.
		entity *en = create_bag(BAG_KEYSITE);
		test_bag *bag = get_bag(en);
		bag->ints[INT_TYPE_GROUND_RADAR_CLUTTER] = 1;
		bag->ints[INT_TYPE_ALIVE] = 1;
		bag->vecs[VEC3D_TYPE_POSITION] = {home.x, home.y, home.z + c.dz};
		bag->vecs[VEC3D_TYPE_BOUNDING_BOX_MIN] = {-c.half_size, 0.0f, -c.half_size};
		bag->vecs[VEC3D_TYPE_BOUNDING_BOX_MAX] = {c.half_size, 10.0f, c.half_size};
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET, gunship, nullptr);
	}
	ground_radar.scan_range = 2000.0f;
	// The scan points 30 degrees to the side with a narrow arc, so its lines stay clear of the
	// column straight ahead, where both pieces of clutter lie and the pixels are counted.
	ground_radar.scan_datum = 30.0f * deg;
	ground_radar.scan_arc_size = 20.0f * deg;
	ground_radar.sweep_offset = 0.0f;
	set_drask_mfd_mode(MFD_MODE_GROUND_RADAR);
	// The stipple pattern is a global shared with other drawing, so the page must put back
	// whatever it found after filling its discs.
	const std::uint32_t kept_stipple = stipple_pattern[0];
	draw_drask_mfd(200.0f, 200.0f, 1, 0);
	write_picture("drask_mfd_ground_radar_clutter");
	EXPECT_EQ(stipple_pattern[0], kept_stipple);
	// the small disc: 125 m across its box's diagonal (15 pixels), 300 m ahead of the
	// gunship at y -0.65 (one unit 166 pixels)
	const int centre_y = (int)(200.0f + (0.65f - 300.0f * 1.414213562f / 2000.0f) * 166.0f);
	int lit = 0;
	for (int y = centre_y - 8; y <= centre_y + 8; y++)
		for (int x = 192; x <= 208; x++)
			if (lit_in(x, y, x, y))
			{
				lit++;
				// The stipple lights every fourth pixel of a row, shifted by two on odd rows. The
				// centre works out at row 272, so 200, 272 may be lit, and on the row below 202
				// but not 200.
				EXPECT_EQ(x % 4, y % 2 == 0 ? 0 : 2) << x << "," << y;
				std::uint8_t r, g, b;
				pixel_at(x, y, &r, &g, &b);
				EXPECT_NEAR(r, 140, 8);
				EXPECT_NEAR(g, 140, 8);
			}
	EXPECT_GT(lit, 40);
	// the large one would have covered the page about its centre 900 m ahead
	const int far_y = (int)(200.0f + (0.65f - 900.0f * 1.414213562f / 2000.0f) * 166.0f);
	EXPECT_EQ(lit_in(185, far_y - 10, 215, far_y + 10), 0);
}

// The panel's other instruments, the HUD and the game's exit box are drawn after the
// display: each way of drawing it gives the caller's viewport and screen back.
TEST_F(DraskDisplaysTest, DrawingTheDisplayLeavesTheCallersViewportAndScreen)
{
	make_screen(128);
	set_drask_ekran_lines("TV", "FAILURE", "C:01 F:02", "FUEL 1234");
	set_viewport(4.0f, 5.0f, 100.999f, 110.999f);
	// A copy, not a reference, since the drawing calls change the global clip rectangle that the
	// lambda compares it with.
	const clip_rectangle_record before = clip_rectangle;
	const auto same_viewport = [&before] {
		return clip_rectangle.ix_min == before.ix_min && clip_rectangle.iy_min == before.iy_min && clip_rectangle.ix_max == before.ix_max &&
			clip_rectangle.iy_max == before.iy_max;
	};

	draw_drask_ekran_on_panel(10.0f, 20.0f);
	EXPECT_TRUE(same_viewport()) << "on the panel";
	EXPECT_EQ(active_screen, display);
	EXPECT_FALSE(display->locked);
	// Shows that the call really drew. Without this, a function that returned at once would pass
	// the viewport and screen checks.
	EXPECT_GT(lit_in(10, 20, 45, 43), 0);

	// This path has to switch to the texture's screen and back, so both that screen's lock and the
	// caller's active screen are checked after it.
	draw_drask_ekran_texture();
	EXPECT_TRUE(same_viewport()) << "into the texture";
	EXPECT_EQ(active_screen, display);
	ASSERT_NE(drask_ekran_screen, nullptr);
	EXPECT_FALSE(drask_ekran_screen->locked);
}
}  // namespace
