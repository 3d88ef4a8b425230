// The view modes, the pilot's head, the view keys and the cockpit dispatch, with a test
// aircraft of the mobile world as the player's gunship.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/3d/3d_environment.h"
#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/hud_state.h"
#include "source/cockpits/cockpits.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"
#include "source/views/views.h"
#include "tests/dynamics/dynamics_world.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/test_support.h"

namespace
{
constexpr float PI = 3.14159265f;

// This fixture keeps copies of the two globals it alters, `global_options` and `terrain_3d_map`,
// and writes them back in TearDown. `view` and the event table are cleared before each test
// instead, so a test may leave them as it likes.
struct ViewsTest : MobileTest
{
	entity *gunship = nullptr;
	entity *camera = nullptr;
	global_options_data kept_options;
	terrain_3d_map_information kept_map;

	void SetUp() override
	{
		MobileTest::SetUp();
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = COCKPIT_TYPE_FALXON;
		overload_camera_functions();
		overload_camera_message_responses();
		camera = create_camera_entity();
		// The table is static because its address is handed over and must stay valid after SetUp
		// returns, until TearDown passes null. Through its first three entries the camera can read
		// and change the view mode and read the view keys; the null entries are calls these tests
		// give no function for.
		static const camera_game_functions camera_functions = {get_view_mode, set_view_mode, get_view_control_key_states, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
		set_camera_game_functions(&camera_functions);
		install_views();
		// The whole structure is copied before two of its fields are overwritten with the map
		// limits, so that TearDown can restore it in one assignment.
		kept_map = terrain_3d_map;
		terrain_3d_map.maximum_x = maximum_map_x;
		terrain_3d_map.maximum_z = maximum_map_z;
		clear_event_table();
		view = {};
		// Zeroed state would not be neutral: mode 0 is a cockpit panel, up and to the left, and a
		// zero `hat_centred` would mean that the hat is not at rest. Both are therefore set by
		// hand after the clearing.
		view.mode = VIEW_MODE_FIXED;
		view.keys.hat_centred = 1;
		set_fatal_errors_throw(true);
	}

	void TearDown() override
	{
		// Tests that call `target_at` hang the gunship under a target, and that link is cut while
		// both entities still exist. The pointer is null in tests that fly no gunship.
		if (gunship)
			set_local_entity_parent(gunship, LIST_TYPE_TARGET, nullptr);
		set_raw_gunship_entity(nullptr);
		set_camera_game_functions(nullptr);
		terrain_3d_map = kept_map;
		set_player_view_functions(nullptr);
		set_main_3d_view_functions(nullptr);
		set_flight_view_functions_for_tests();
		clear_event_table();
		global_options = kept_options;
		MobileTest::TearDown();
	}

	static void set_flight_view_functions_for_tests(void);

	// The aircraft starts at (5000, 500, 5000), which the eye and target expectations count from.
	// Call this before `target_at`, which links this gunship to the target.
	entity *fly_gunship(void)
	{
		gunship = create_test_aircraft(0, {5000.0f, 500.0f, 5000.0f}, 1, nullptr);
		set_raw_gunship_entity(gunship);
		return gunship;
	}

	// The gunship's target is its parent on the target list, so a second call moves the gunship
	// over to the new target.
	entity *target_at(const vec3d &position)
	{
		entity *target = create_test_aircraft(0, position, 0, nullptr);
		set_local_entity_parent(gunship, LIST_TYPE_TARGET, target);
		return target;
	}

	// Something on the camera's view list, alive.
	entity *viewable(void)
	{
		entity *en = create_bag_child(BAG_PILOT, LIST_TYPE_VIEW, camera);
		set_local_entity_int_value(en, INT_TYPE_FORCE, 0);
		set_local_entity_int_value(en, INT_TYPE_SIDE, 1);
		set_local_entity_int_value(en, INT_TYPE_ALIVE, 1);
		// The limits give a real range, the minimum below the maximum, for the test that puts the
		// camera into chase mode on this entity.
		set_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE, 10.0f);
		set_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE, 100.0f);
		const vec3d position = {3000.0f, 400.0f, 3000.0f};
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		return en;
	}

	// The handler the view keys bound to the key and modifier, run with the state.
	void key(int row, int modifier, int state = KEY_STATE_DOWN)
	{
		// The handler is taken straight from the table and run at once, without the event queue,
		// so the set under test must have been bound before. A failed ASSERT here returns from
		// this helper only; the calling test carries on.
		event_handler handler = event_table[row][modifier].handler;
		ASSERT_NE(handler, nullptr) << "key " << row << " modifier " << modifier;
		input_event event{};
		event.key = (std::uint8_t)row;
		event.modifier = (std::uint8_t)modifier;
		event.state = (std::int16_t)state;
		handler(&event);
	}
};
}

#include "source/flight/flight.h"

// The definition stands down here so that it comes after the include of flight.h just above; the
// class only declares it.
void ViewsTest::set_flight_view_functions_for_tests(void)
{
	set_flight_view_functions(nullptr);
}

// A grid mode is its row times 7 plus its column. Mode 17 is row 2, column 3: straight ahead and
// level. Mode 0 is row 0, column 0: 90 degrees left and 40 degrees up, since a positive heading is
// to the left. Entries 34 and 35 are the ones outside the cockpit.
TEST_F(ViewsTest, ModeTableIsTheGridOfLookDirections)
{
	for (int mode = 0; mode < NUM_COCKPIT_GRID_VIEW_MODES; mode++)
	{
		EXPECT_EQ(view_mode_table[mode].row * 7 + view_mode_table[mode].column, mode);
		EXPECT_EQ(view_mode_table[mode].cockpit_view, 1);
	}
	EXPECT_FLOAT_EQ(view_mode_table[17].heading, 0.0f);
	EXPECT_FLOAT_EQ(view_mode_table[17].pitch, 0.0f);
	EXPECT_FLOAT_EQ(view_mode_table[0].heading, PI / 2.0f);
	EXPECT_FLOAT_EQ(view_mode_table[0].pitch, 0.6981317f);
	EXPECT_FLOAT_EQ(view_mode_table[24].pitch, -0.34906584f);
	EXPECT_EQ(view_mode_table[34].cockpit_view, 0);
	EXPECT_EQ(view_mode_table[35].cockpit_view, 0);
	EXPECT_EQ(view_mode_table[33].cockpit_view, 1);
}

// The nearest column and the nearest row are found separately. For (0.3, 0.2) the heading is
// closer to 30 degrees (0.524) than to 0, and the pitch closer to 20 degrees (0.349) than to 0,
// which gives row 1, column 2: mode 9. Angles a little outside the grid land on its edge, as -2
// and 2 do in the corner mode 6, but a heading of a million falls back to 17.
TEST_F(ViewsTest, ClosestCockpitModeOfHeadAngles)
{
	struct
	{
		float heading, pitch;
		int mode;
	} cases[] = {{0.6f, 0.05f, 16}, {0.3f, 0.2f, 9}, {PI / 2.0f, -1.0f, 21}, {0.0f, 0.0f, 17}, {-2.0f, 2.0f, 6}, {1.0e6f, 0.0f, 17}};
	for (const auto &c : cases)
		EXPECT_EQ(get_closest_cockpit_view_mode(c.heading, c.pitch), c.mode) << c.heading << ", " << c.pitch;
}

TEST_F(ViewsTest, ModesAreTakenOnlyWhenThereIsSomethingToView)
{
	// no gunship: no cockpit mode; the camera has nothing to look at; the fixed view always
	EXPECT_EQ(set_view_mode(17), 0);
	EXPECT_EQ(set_view_mode(VIEW_MODE_EXTERNAL), 0);
	// A refused mode returns 0 and leaves the current mode in place; the later refusals in this
	// test check the same.
	EXPECT_EQ(get_view_mode(), VIEW_MODE_FIXED);
	EXPECT_EQ(set_view_mode(VIEW_MODE_FIXED), 1);

	fly_gunship();
	EXPECT_EQ(set_view_mode(17), 1);
	EXPECT_EQ(get_view_inside_cockpit(), 1);
	EXPECT_EQ(get_player_view_functions().get_view_mode(), 17);
	// the padlock needs a target
	EXPECT_EQ(set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK), 0);
	EXPECT_EQ(get_view_mode(), 17);
	target_at({5000.0f, 500.0f, 6000.0f});
	EXPECT_EQ(set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK), 1);

	// the external view once the camera has something on its view list
	viewable();
	EXPECT_EQ(set_view_mode(VIEW_MODE_EXTERNAL), 1);
	EXPECT_EQ(get_view_inside_cockpit(), 0);

	// a dead gunship has no cockpit
	set_local_entity_int_value(gunship, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(set_view_mode(24), 0);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_EXTERNAL);

	// Modes run from 0 to 35. A number beyond them is a fatal error and not a refusal with 0, and
	// `enter_view_mode` makes the same check as `set_view_mode`.
	EXPECT_FATAL(set_view_mode(36), "Invalid view mode = 36");
	EXPECT_FATAL(enter_view_mode(40), "Invalid view mode = 40");
}

TEST_F(ViewsTest, EachGunshipHasOnlyItsOwnCloseUpPanels)
{
	fly_gunship();
	const struct
	{
		int gunship_type, mode, available;
	} cases[] = {
		{COCKPIT_TYPE_FALXON, 28, 1}, {COCKPIT_TYPE_FALXON, 29, 1}, {COCKPIT_TYPE_FALXON, 30, 0}, {COCKPIT_TYPE_FALXON, 31, 0},
		{COCKPIT_TYPE_DRASK, 28, 0}, {COCKPIT_TYPE_DRASK, 29, 0}, {COCKPIT_TYPE_DRASK, 30, 1}, {COCKPIT_TYPE_DRASK, 31, 1},
	};
	for (const auto &c : cases)
	{
		// Only the option changes between rows while the same aircraft stays the gunship, so the
		// panels on offer follow `global_options.gunship_type` and not the entity.
		global_options.gunship_type = c.gunship_type;
		EXPECT_EQ(check_view_mode_available(c.mode), c.available) << c.gunship_type << " " << c.mode;
	}
}

TEST_F(ViewsTest, PanelsSetTheHeadAndTheVirtualCockpitKeepsIt)
{
	fly_gunship();
	ASSERT_EQ(set_view_mode(3), 1);
	EXPECT_FLOAT_EQ(view.head_heading, 0.0f);
	EXPECT_FLOAT_EQ(view.head_pitch, 0.6981317f);
	ASSERT_EQ(set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT), 1);
	EXPECT_FLOAT_EQ(view.head_heading, 0.0f);
	EXPECT_FLOAT_EQ(view.head_pitch, 0.6981317f);
	// The virtual cockpit keeps the head's angles but puts the grid position at row 2, column 3,
	// so a later arrow step starts from the middle: Ctrl+Right from here gives 2 * 7 + 4 = 18, as
	// the key test expects.
	EXPECT_EQ(view.row, 2);
	EXPECT_EQ(view.column, 3);
	ASSERT_EQ(set_view_mode(28), 1);
	EXPECT_FLOAT_EQ(view.head_pitch, -0.34906584f);
}

TEST_F(ViewsTest, HeadViewpointLooksFromTheEyeInTheHeadsDirection)
{
	fly_gunship();
	set_view_mode(17);
	update_view();
	// Falxon eye: 1.2705 below and 1.2325 ahead of the gunship's origin
	EXPECT_NEAR(main_vp.position.x, 5000.0f, 1e-3f);
	EXPECT_NEAR(main_vp.position.y, 500.0f - 1.2705f, 1e-3f);
	EXPECT_NEAR(main_vp.position.z, 5000.0f + 1.2325f, 1e-3f);
	// Row 2 of the attitude matrix is the forward axis, with x to the right, y up and z ahead. The
	// gunship is level and faces +z, so looking ahead gives (0, 0, 1).
	EXPECT_NEAR(main_vp.attitude[2][2], 1.0f, 1e-5f);

	// 90 degrees left: the eye's forward axis is the gunship's left (-x)
	set_view_mode(14);
	update_view();
	EXPECT_NEAR(main_vp.attitude[2][0], -1.0f, 1e-5f);
	EXPECT_NEAR(main_vp.attitude[2][1], 0.0f, 1e-5f);
	// 40 degrees up and ahead: forward climbs
	set_view_mode(3);
	update_view();
	EXPECT_NEAR(main_vp.attitude[2][1], std::sin(0.6981317f), 1e-5f);
	EXPECT_NEAR(main_vp.attitude[2][2], std::cos(0.6981317f), 1e-5f);

	// the head points at a target to the right and above
	entity *target = target_at({5000.0f + 100.0f, 600.0f, 5000.0f + 100.0f});
	point_pilot_head_at_target(target);
	EXPECT_LT(view.head_heading, -0.5f) << "right is negative";
	EXPECT_GT(view.head_pitch, 0.3f);
	// one far behind and below is held at the limits
	const vec3d behind = {4000.0f, -5000.0f, 1000.0f};
	set_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &behind);
	point_pilot_head_at_target(target);
	// From the gunship this target lies 1000 left, 4000 behind and 5500 below: more than 90
	// degrees round and about 53 degrees down. The head stops at 90 degrees to the side and 20
	// degrees down.
	EXPECT_NEAR(std::fabs(view.head_heading), 1.570796326795f, 1e-6f);
	EXPECT_NEAR(view.head_pitch, -0.3490658503988889f, 1e-6f);

	// without a gunship the eye is at the map's centre
	set_raw_gunship_entity(nullptr);
	// This is called directly and fills `view.head_viewpoint`, so the checks below read that and
	// not `main_vp`.
	get_pilot_head_viewpoint();
	EXPECT_FLOAT_EQ(view.head_viewpoint.position.x, middle_map_x);
	EXPECT_FLOAT_EQ(view.head_viewpoint.position.z, middle_map_z);
}

TEST_F(ViewsTest, VirtualCockpitHeadTurnsAndPadlockReturnsAhead)
{
	fly_gunship();
	set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT);
	view.head_heading = view.head_pitch = 0.0f;
	set_delta_time(0.1f);
	view.keys.head_left = 1;
	view.keys.head_up = 1;
	// Twenty updates of 0.1 s make two seconds of turning, long enough to run into both limits, so
	// what is checked is the stop and not the rate.
	for (int i = 0; i < 20; i++)
		update_view();
	EXPECT_FLOAT_EQ(view.head_heading, PI / 2.0f) << "held at 90 degrees";
	EXPECT_FLOAT_EQ(view.head_pitch, 0.6981317f) << "held at 40 degrees up";
	view.keys = {};
	// Clearing the keys also clears `hat_centred`, which has to be set again for the hat to count
	// as at rest.
	view.keys.hat_centred = 1;

	// padlock without a target: back to straight ahead at pi/4 a second, then mode 17
	view.mode = VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK;
	view.head_heading = view.head_pitch = 0.5f;
	set_delta_time(0.01f);
	int updates = 0;
	// The count of 1000 ends the loop if the padlock is not left, so that a failure shows in the
	// checks below and not as a hang.
	while (get_view_mode() == VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK && updates < 1000)
	{
		update_view();
		updates++;
	}
	EXPECT_EQ(get_view_mode(), 17);
	// Turning back the full 0.5 at pi/4 a second would take 0.64 s. The expected 0.61 s is a
	// little shorter, because the change to mode 17 comes while a small angle is still left.
	EXPECT_NEAR(updates * 0.01f, 0.61f, 0.02f);
}

TEST_F(ViewsTest, HatPressEntersTheVirtualCockpitAndReleaseGoesToTheNearestPanel)
{
	fly_gunship();
	set_view_mode(17);
	// hundredths of degrees: 90 degrees is right
	set_view_hat_value(9000);
	EXPECT_TRUE(view.keys.hat_right && view.keys.hat_just_pressed);
	set_view_hat_value(27000);
	// Going from right to left without passing the centre is not a new press, so
	// `hat_just_pressed` is off again.
	EXPECT_TRUE(view.keys.hat_left && !view.keys.hat_just_pressed);
	set_view_hat_value(18000);
	EXPECT_TRUE(view.keys.hat_down);
	set_view_hat_value(32000);
	// The hat's circle is split into quarters around the four directions: 320 degrees is 40 from
	// up and 50 from left, so it counts as up.
	EXPECT_TRUE(view.keys.hat_up);
	set_view_hat_value(0xFFFF);
	// The value 0xFFFF means that the hat is centred; it is not an angle.
	EXPECT_TRUE(view.keys.hat_centred && view.keys.hat_just_released);

	// the joystick hat of "game.cfg"'s joystick is read by the update
	global_options.cyclic_input = 2;
	global_options.joystick_device_index = 0;
	number_of_joystick_devices = 1;
	joystick_devices[0].flags = JOYSTICK_HAS_POV;
	joystick_devices[0].current_state.pov[0] = 27000;
	// With half-second steps the two updates must carry the head past 75 degrees, midway between
	// the panels at 60 and 90 degrees left, or the release would land on mode 15 and not on 14.
	set_delta_time(0.5f);
	update_view();
	EXPECT_EQ(get_view_mode(), VIEW_MODE_VIRTUAL_COCKPIT);
	update_view();
	EXPECT_GT(view.head_heading, 0.9f) << "turned left";
	joystick_devices[0].current_state.pov[0] = 0xFFFF;
	update_view();
	EXPECT_EQ(get_view_mode(), 14) << "the nearest panel: 90 degrees left, level";
	// The joystick globals are not among those TearDown restores, so they are reset here;
	// otherwise a later test's update would still read this device.
	number_of_joystick_devices = 0;
	joystick_devices[0] = {};
}

TEST_F(ViewsTest, TimeAccelerationOverlayText)
{
	char text[32];
	// The first argument is the time acceleration: 1 is normal speed and gives an empty text, 0 is
	// the pause, and 3 gives its number after an x.
	EXPECT_STREQ(get_time_acceleration_overlay_text(1, text, sizeof text), "");
	EXPECT_STREQ(get_time_acceleration_overlay_text(0, text, sizeof text), "Paused");
	EXPECT_STREQ(get_time_acceleration_overlay_text(3, text, sizeof text), "x3");
}

TEST_F(ViewsTest, ViewKeysStepAndJumpOverTheGrid)
{
	fly_gunship();
	// This fills the table that `key` reads, so it has to come before the first key. The gunship
	// is flown first because the cockpit modes in the cases are refused without one.
	set_view_mode_events();
	struct
	{
		// Ctrl with an arrow moves one cell and stops at the edge, so 0 stays 0 and 27 stays 27.
		// Shift jumps to the end of the row or column: 19 is row 2, column 5, and Shift+Up takes
		// it to row 0, column 5, which is mode 5.
		int from, key, modifier, to;
	} cases[] = {
		{0, KEY_LEFT_ARROW, MODIFIER_LEFT_CONTROL, 0},
		{27, KEY_DOWN_ARROW, MODIFIER_LEFT_CONTROL, 27},
		{VIEW_MODE_VIRTUAL_COCKPIT, KEY_RIGHT_ARROW, MODIFIER_LEFT_CONTROL, 18},
		{17, KEY_UP_ARROW, MODIFIER_LEFT_CONTROL, 10},
		{19, KEY_UP_ARROW, MODIFIER_LEFT_SHIFT, 5},
		{17, KEY_LEFT_ARROW, MODIFIER_LEFT_SHIFT, 14},
		{17, KEY_DOWN_ARROW, MODIFIER_LEFT_SHIFT, 24},
		{5, KEY_F1, MODIFIER_NONE, 17},
		{5, KEY_F2, MODIFIER_NONE, 24},
		{24, KEY_F3, MODIFIER_NONE, 28},
		{28, KEY_F3, MODIFIER_NONE, 24},
		{17, KEY_F4, MODIFIER_NONE, 29},
		{29, KEY_F4, MODIFIER_NONE, 24},
	};
	for (const auto &c : cases)
	{
		ASSERT_EQ(set_view_mode(c.from), 1);
		key(c.key, c.modifier);
		EXPECT_EQ(get_view_mode(), c.to) << "from " << c.from << " key " << c.key << " modifier " << c.modifier;
	}
	global_options.gunship_type = COCKPIT_TYPE_DRASK;
	set_view_mode(17);
	key(KEY_F3, MODIFIER_NONE);
	EXPECT_EQ(get_view_mode(), 30);
	set_view_mode(31);
	key(KEY_F4, MODIFIER_NONE);
	// Leaving a close-up panel depends on the type: here the way back leads to 17, level ahead,
	// while the Falxon cases above return to 24, looking down.
	EXPECT_EQ(get_view_mode(), 17);
	global_options.gunship_type = 2;
	key(KEY_F3, MODIFIER_NONE);
	EXPECT_EQ(get_view_mode(), 17) << "no panels for other types";

	// a dead gunship: the keys change nothing in the cockpit
	set_local_entity_int_value(gunship, INT_TYPE_ALIVE, 0);
	key(KEY_F2, MODIFIER_NONE);
	EXPECT_EQ(get_view_mode(), 17);
}

TEST_F(ViewsTest, AltArrowsHoldTheHeadAndLeftAltLeavesTheVirtualCockpit)
{
	fly_gunship();
	set_view_mode_events();
	set_view_mode(17);
	key(KEY_LEFT_ARROW, MODIFIER_LEFT_ALT, KEY_STATE_DOWN);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_VIRTUAL_COCKPIT);
	EXPECT_EQ(view.keys.head_left, 1);
	EXPECT_EQ(get_view_control_key_states()[0], 1) << "the chase camera's heading key";
	key(KEY_LEFT_ARROW, MODIFIER_LEFT_ALT, KEY_STATE_UP);
	EXPECT_EQ(view.keys.head_left, 0);

	// released Left Alt: the nearest panel, or the padlock with a target
	view.head_heading = -1.0f;
	view.head_pitch = 0.3f;
	key(KEY_LEFT_ALT, MODIFIER_LEFT_ALT, KEY_STATE_UP);
	// Heading -1.0 is nearest to 60 degrees right, column 5, and pitch 0.3 is nearest to 20
	// degrees up, row 1, so the panel is 1 * 7 + 5 = 12.
	EXPECT_EQ(get_view_mode(), 12);
	set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT);
	target_at({5000.0f, 500.0f, 6000.0f});
	key(KEY_LEFT_ALT, MODIFIER_LEFT_ALT, KEY_STATE_UP);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK);

	// in the external view the head flag is set but the view stays
	viewable();
	ASSERT_EQ(set_view_mode(VIEW_MODE_EXTERNAL), 1);
	// One flag serves two readers: it turns the pilot's head, and it reaches the camera through
	// `get_view_control_key_states`. It is therefore set in the external view too, but only a
	// cockpit view changes to the virtual cockpit.
	key(KEY_RIGHT_ARROW, MODIFIER_LEFT_ALT, KEY_STATE_DOWN);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_EXTERNAL);
	EXPECT_EQ(view.keys.head_right, 1);
	key(KEY_COMMA, MODIFIER_LEFT_ALT, KEY_STATE_DOWN);
	EXPECT_EQ(get_view_control_key_states()[8], 1);
}

TEST_F(ViewsTest, OptionKeysFlipTheirOption)
{
	set_view_mode_events();
	struct
	{
		int row, modifier;
		int *option;
	} cases[] = {
		{KEY_F1, MODIFIER_LEFT_CONTROL, &global_options.cockpit_panels},
		{KEY_F2, MODIFIER_LEFT_CONTROL, &global_options.mfds_without_panels},
		{KEY_F5, MODIFIER_LEFT_ALT, &global_options.external_view_hud},
		{KEY_F7, MODIFIER_LEFT_ALT, &global_options.view_information_text},
	};
	// Each option is set to 1 first, so the result does not depend on the defaults, and pressed
	// twice to show that the key flips it and does not just clear it. No gunship is flown, so
	// these keys work without one.
	for (const auto &c : cases)
	{
		*c.option = 1;
		key(c.row, c.modifier);
		EXPECT_EQ(*c.option, 0);
		key(c.row, c.modifier);
		EXPECT_EQ(*c.option, 1);
	}
}

TEST_F(ViewsTest, CameraKeysSendTheirActionAndTheDemoHasItsSubset)
{
	set_view_mode_events();
	// The camera needs something to look at before it can take an action. The key only sends the
	// action; the camera then asks for the external view itself, through the functions given to it
	// in SetUp.
	set_external_view_entity(viewable());
	key(KEY_F11, MODIFIER_LEFT_SHIFT);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CINEMATIC);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_EXTERNAL) << "the camera asked for the external view";
	key(KEY_F9, MODIFIER_NONE);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
	key(KEY_F10, MODIFIER_LEFT_SHIFT);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_DROP);

	// The full set's handlers must go first, or they would still stand in the table and the checks
	// for unbound keys would fail.
	clear_event_table();
	set_demo_view_mode_events();
	const int bound[][2] = {{KEY_F5, MODIFIER_LEFT_SHIFT}, {KEY_F6, MODIFIER_LEFT_CONTROL}, {KEY_F7, MODIFIER_LEFT_ALT}, {KEY_F9, MODIFIER_LEFT_ALT},
		{KEY_F11, MODIFIER_LEFT_SHIFT}, {KEY_F3, MODIFIER_LEFT_CONTROL}, {KEY_UP_ARROW, MODIFIER_LEFT_ALT}, {KEY_FULL_STOP, MODIFIER_LEFT_ALT}};
	for (const auto &b : bound)
		EXPECT_NE(event_table[b[0]][b[1]].handler, nullptr) << b[0] << " " << b[1];
	const int unbound[][2] = {{KEY_F5, MODIFIER_NONE}, {KEY_F5, MODIFIER_LEFT_ALT}, {KEY_F1, MODIFIER_NONE}, {KEY_LEFT_ARROW, MODIFIER_LEFT_CONTROL},
		{KEY_LEFT_ALT, MODIFIER_LEFT_ALT}};
	for (const auto &b : unbound)
		EXPECT_EQ(event_table[b[0]][b[1]].handler, nullptr) << b[0] << " " << b[1];
}

TEST_F(ViewsTest, PrecipitationViewerIsTheGunshipInsideAndTheCameraOutside)
{
	fly_gunship();
	const vec3d forward = {0.0f, 0.0f, 40.0f};
	set_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &forward);
	set_view_mode(17);
	// This is the table that `install_views` gave to the 3D view, so the queries are tested by the
	// same road the drawing takes.
	const main_3d_view_functions *functions = get_main_3d_view_functions();
	ASSERT_NE(functions, nullptr);
	vec3d motion = {};
	ASSERT_EQ(functions->get_precipitation_viewer_motion(&motion), 1);
	EXPECT_FLOAT_EQ(motion.z, 40.0f);
	EXPECT_EQ(functions->get_gunship_type(), COCKPIT_TYPE_FALXON);
	set_view_mode(VIEW_MODE_FIXED);
	EXPECT_EQ(functions->get_precipitation_viewer_motion(&motion), 0);
	set_raw_gunship_entity(nullptr);
	// The type is -1 without a gunship entity although the option still names the Falxon: the
	// entity decides whether there is a type, the option which one it is.
	EXPECT_EQ(functions->get_gunship_type(), -1);
}

// The cockpit views are tinted while the gunship's night vision is on, and only then.
TEST_F(ViewsTest, TheMonochromeQueryIsTheNightVisionOfAFlownGunship)
{
	const main_3d_view_functions *functions = get_main_3d_view_functions();
	ASSERT_NE(functions, nullptr);
	// The flag alone is not enough: the query wants a gunship as well. `night_vision` is a global
	// that TearDown does not restore, and the last step leaves it at 0.
	night_vision = 1;
	EXPECT_EQ(functions->get_monochrome_view(), 0) << "no gunship";
	fly_gunship();
	EXPECT_EQ(functions->get_monochrome_view(), 1);
	night_vision = 0;
	EXPECT_EQ(functions->get_monochrome_view(), 0);
}

TEST_F(ViewsTest, CockpitsByGunshipTypeAndTheirViewports)
{
	initialise_cockpits();
	EXPECT_EQ(cockpit.initialised, 0) << "no gunship";
	// Taking the cockpits down is also accepted when nothing was set up.
	deinitialise_cockpits();

	fly_gunship();
	global_options.gunship_type = 2;
	initialise_cockpits();
	// An unknown type still counts as initialised, only without environments, so `initialised`
	// does not tell whether there is anything to draw.
	EXPECT_EQ(cockpit.initialised, 1);
	EXPECT_EQ(cockpit.environments[0], nullptr) << "nothing made for other types";
	deinitialise_cockpits();
	EXPECT_EQ(cockpit.initialised, 0);

	const window_3d kept = full_screen_3d_window;
	// `w` refers to the global window itself, so the writes below change it at once; the copy
	// above is put back at the end of the test.
	window_3d &w = full_screen_3d_window;
	w.width = 1024.0f, w.height = 768.0f, w.x_min = w.y_min = 0.0f, w.centre_x = 512.0f, w.centre_y = 384.0f;
	global_options.gunship_type = COCKPIT_TYPE_FALXON;
	initialise_cockpits();
	ASSERT_NE(cockpit.environments[COCKPIT_ENVIRONMENT_B], nullptr);
	set_cockpit_viewports();
	float x1, y1, x2, y2;
	get_3d_viewport(cockpit.environments[COCKPIT_ENVIRONMENT_B], &x1, &y1, &x2, &y2);
	// The view is 640 x 480 in the middle of the 1024 x 768 window: x starts at (1024 - 640) / 2 =
	// 192 and y at (768 - 480) / 2 = 144. The far edges stop 0.001 short, at 192 + 640 - 0.001 =
	// 831.999 and 144 + 480 - 0.001 = 623.999.
	EXPECT_FLOAT_EQ(x1, 192.0f);
	EXPECT_FLOAT_EQ(y1, 144.0f);
	EXPECT_FLOAT_EQ(x2, 831.999f);
	EXPECT_FLOAT_EQ(y2, 623.999f);
	restore_cockpit_viewports();
	get_3d_viewport(cockpit.environments[COCKPIT_ENVIRONMENT_A], &x1, &y1, &x2, &y2);
	EXPECT_FLOAT_EQ(x2, 1023.999f);
	deinitialise_cockpits();
	EXPECT_EQ(cockpit.environments[COCKPIT_ENVIRONMENT_A], nullptr);
	full_screen_3d_window = kept;
}

namespace
{
// The flat 6 x 6 map of the flight model's tests, with its stand-in gunship.
struct ViewsOnFlatMap : DynamicsTest
{
	entity *camera = nullptr;

	void SetUp() override
	{
		DynamicsTest::SetUp();
		overload_camera_functions();
		overload_camera_message_responses();
		camera = create_camera_entity();
		static const camera_game_functions camera_functions = {get_view_mode, set_view_mode, get_view_control_key_states, nullptr, nullptr, nullptr,
			nullptr, nullptr, nullptr, nullptr, nullptr};
		set_camera_game_functions(&camera_functions);
		// `hat_centred` is left at 0 here, so the check at the end of the flight start test shows
		// that `initialise_views` sets it.
		view = {};
		view.mode = VIEW_MODE_FIXED;
		set_fatal_errors_throw(true);
	}

	void TearDown() override
	{
		set_raw_gunship_entity(nullptr);
		set_camera_game_functions(nullptr);
		DynamicsTest::TearDown();
	}
};
}

TEST_F(ViewsOnFlatMap, FixedViewDriftsOverTheMapAndTurnsAtItsEdges)
{
	initialise_fixed_view();
	EXPECT_FLOAT_EQ(view.fixed_direction_x, 1.0f);
	EXPECT_FLOAT_EQ(view.fixed_direction_z, -1.0f);
	EXPECT_GE(view.fixed_position.x, minimum_map_x);
	EXPECT_LE(view.fixed_position.x, maximum_map_x);
	// The point is put 1 inside the edges it is heading for, +x and -z, so one step of a second
	// crosses both and turns both directions round. The second step must bring it back inside. The
	// height starts at 0 to show that the update works it out from the terrain.
	view.fixed_position = {maximum_map_x - 1.0f, 0.0f, minimum_map_z + 1.0f};
	set_delta_time(1.0f);
	update_fixed_view();
	EXPECT_FLOAT_EQ(view.fixed_direction_x, -1.0f);
	EXPECT_FLOAT_EQ(view.fixed_direction_z, 1.0f);
	update_fixed_view();
	EXPECT_LE(view.fixed_position.x, maximum_map_x);
	EXPECT_GE(view.fixed_position.z, minimum_map_z);
	EXPECT_FLOAT_EQ(view.fixed_position.y, get_terrain_elevation(view.fixed_position.x, view.fixed_position.z, nullptr) + 50.0f);
}

TEST_F(ViewsOnFlatMap, FlightStartPicksTheViewByWhatThereIs)
{
	initialise_views();
	EXPECT_EQ(get_view_mode(), VIEW_MODE_FIXED) << "nothing to view";
	deinitialise_views();

	entity *viewed = create_bag_child(BAG_PILOT, LIST_TYPE_VIEW, camera);
	set_local_entity_int_value(viewed, INT_TYPE_ALIVE, 1);
	initialise_views();
	EXPECT_EQ(get_view_mode(), VIEW_MODE_EXTERNAL);
	EXPECT_EQ(get_camera_auto_edit(camera), 1) << "the camera edits by itself";
	deinitialise_views();

	// The viewed entity is still on the camera's list, so this shows that a gunship comes before
	// it: first the cockpit, then the external view, and the fixed view when there is neither.
	fly(vec3d{6000.0f, 300.0f, 6000.0f}, 0);
	set_raw_gunship_entity(gunship);
	initialise_views();
	EXPECT_EQ(get_view_mode(), 17);
	EXPECT_EQ(view.keys.hat_centred, 1);
	deinitialise_views();
}


namespace
{
// This binds no keys; its address is what the event sets are told apart by.
void question_keys(void) {}
}

// The helmet sight's numpad keys go when it is deselected, even under the exit question's
// keys, which stay on top.
TEST(ViewKeySets, TheNumpadKeysGoFromUnderAnotherSet)
{
	// There is no fixture here, so the test sets up the event sets itself and takes them down at
	// the end.
	initialise_event_sets();
	push_empty_event_set();
	push_numpad_cockpit_view_events();
	push_event_set(question_keys, "question");
	const int sets = get_number_of_event_sets();
	// The numpad set lies under the question's at this point, so it has to be found by its
	// function and lifted out from below; popping the top would remove the question's keys
	// instead.
	pop_numpad_cockpit_view_events();
	EXPECT_EQ(get_number_of_event_sets(), sets - 1);
	EXPECT_EQ(get_top_event_set_function(), question_keys);
	push_numpad_cockpit_view_events();
	EXPECT_EQ(get_top_event_set_function(), set_numpad_cockpit_view_events) << "pushed again without popping the question";
	EXPECT_EQ(get_number_of_event_sets(), sets);
	deinitialise_event_sets();
}
