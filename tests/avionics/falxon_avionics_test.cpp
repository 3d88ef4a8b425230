// The Falxon's own avionics in a headless flight over the vehicles' flat world: target
// acquisition and its radar keys, the MFD modes, the key set and the HUD drawn onto a
// 256 x 256 screen, with overlays written out as pictures for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/display.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_keys.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_target_acquisition.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "tests/avionics/overlay_pictures.h"
#include "tests/support/test_support.h"
#include "tests/vehicle/vehicle_world.h"

namespace
{
constexpr float pi = 3.1415927f;
// The radar fields and the attitude calls take radians, so tables written in degrees multiply by
// this; 20.0f * deg is about 0.349.
constexpr float deg = pi / 180.0f;

// The avionics reach this through the two functions below, which SetUp puts into the player view
// table. Tests also write it directly where the outcome depends on the view. It outlives a single
// test, so SetUp sets it back to 34.
int test_view_mode = 34;
int get_test_view_mode(void) { return test_view_mode; }
// Takes whatever mode is asked for and reports success, so a test can read the requested view
// straight out of test_view_mode.
int set_test_view_mode(int mode)
{
	test_view_mode = mode;
	return 1;
}

// The numpad view keys the helmet sight pushes, as a real set on the stack.
void numpad_view_events(void) {}
// The empty function serves as the set's identity: the push and the pop must name the same one.
// The text is what get_top_event_set_name returns while this set lies on top.
void push_numpad_views(void) { push_event_overlay(numpad_view_events, "numpad cockpit view events"); }
void pop_numpad_views(void) { pop_event_set(numpad_view_events); }

// Builds a world holding a Falxon that nobody flies yet. A test calls fly() to make it the
// player's gunship, which starts the avionics, and calls make_screen() first if it needs pixels.
// Most of what the tests inspect is global state of the avionics, so SetUp and TearDown must put
// back whatever a test may change.
struct FalxonTest : vehicle_world_fixture
{
	// The whole options block as it was before the test, so a test may overwrite any option, such
	// as the gunship type, without affecting the next one.
	global_options_data kept_options;
	entity *group = nullptr;
	entity *gunship = nullptr;
	// Null until make_screen() has run. TearDown reads it to know whether there is a display to
	// close.
	screen *hud_screen = nullptr;
	// Where the gunship stands. Waypoints, hover references and the tank are placed relative to
	// it, so the distances in the tests hold wherever this point lies.
	const vec3d home = {4000.0f, 30.0f, 1500.0f};

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// The copy has to be taken before the next line overwrites the options with their
		// defaults.
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_FALXON;
		global_options.player_side = 1;
		global_options.hud_colour_index = 0;
		install_avionics();
		// Static, so that the address handed over stays valid after SetUp returns. Only reading
		// and setting the view mode are provided; the other entries are null.
		static const player_view_functions views = {get_test_view_mode, set_test_view_mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
		set_player_view_functions(&views);
		helmet_sight_view_functions head = {};
		head.push_numpad_cockpit_view_events = push_numpad_views;
		head.pop_numpad_cockpit_view_events = pop_numpad_views;
		set_helmet_sight_view_functions(&head);
		test_view_mode = 34;
		initialise_event_sets();
		// An empty set lies at the bottom of the stack, and the key sets of a flown gunship go on
		// top of it. Tests that count sets compare against the number found before fly().
		push_empty_event_set();
		falxon_avionics_damage = 0;
		// The group comes first because create_gunship() names it as the parent in the member
		// list.
		group = create_bag(BAG_GROUP);
		gunship = create_gunship();
	}

	// Makes a level Falxon of side 1 at home, as a member of the group. It does not become the
	// player's gunship here, so a test can make a second one and switch to it. The attribute list
	// is read up to ENTITY_ATTR_END, so each type must be followed by values of the kind it
	// expects.
	entity *create_gunship(void)
	{
		return create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT,
			LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
	}

	void TearDown() override
	{
		// Letting go of the gunship takes its key sets off the stack, so this comes before the
		// event sets and the function tables are taken down.
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		if (hud_screen)
		{
			// A lock still held is released before the screens are destroyed.
			if (hud_screen->locked)
				unlock_screen(hud_screen);
			deinitialise_screens();
			deinitialise_direct_draw();
		}
		deinitialise_event_sets();
		set_avionics_access_functions(nullptr);
		set_helmet_sight_view_functions(nullptr);
		set_player_view_functions(nullptr);
		falxon_avionics_damage = 0;
		global_options = kept_options;
		vehicle_world_fixture::TearDown();
	}

	// Setting the gunship entity is what starts the avionics, so state that starting them
	// initialises must be changed after this call. A failed ASSERT in here leaves only this
	// helper; the calling test carries on.
	void fly(void)
	{
		set_gunship_entity(gunship);
		ASSERT_EQ(get_gunship_entity(), gunship);
		ASSERT_EQ(avionics_initialised, 1);
	}

	// Queues a complete keystroke and processes it at once. The modifier goes down before the key
	// and up after it, so both edges of the key are seen with the modifier held. The value -1
	// means no modifier, and 0 would count as a key.
	void press(int key, int modifier_key = -1)
	{
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_UP);
		process_events();
	}

	// Each stroke is processed on its own, but the radar keys only add to pending counts. Three
	// presses followed by one update therefore act as three steps.
	void presses(int key, int times, int modifier_key = -1)
	{
		for (int i = 0; i < times; i++)
			press(key, modifier_key);
	}

	// Angles are in radians. The roll is read back from the entity to confirm that the matrix was
	// taken over in the expected order of angles.
	void set_attitude(float heading, float pitch, float roll)
	{
		matrix3x3 m;
		get_3d_transformation_matrix(m, heading, pitch, roll);
		set_local_entity_attitude_matrix(gunship, m);
		ASSERT_NEAR(get_local_entity_float_value(gunship, FLOAT_TYPE_ROLL), roll, 1e-4f);
	}

	// ---- the HUD's screen ----

	// A display of the size, its main screen active.
	void make_screen(int size = 256)
	{
		reset_mono_font();
		ASSERT_EQ(initialise_graphics_system(nullptr), 1);
		ASSERT_EQ(set_display_resolution(size, size, 16, WINDOW_STATUS_WINDOWED), 1);
		// From here on TearDown knows that it has a display to shut down.
		hud_screen = main_screen;
		set_active_screen(hud_screen);
		clear();
	}

	// clear_screen takes no screen argument, so this relies on hud_screen being the active one, as
	// make_screen() leaves it. Tests call it between drawings so that the pixels they count come
	// from the latest one.
	void clear(void)
	{
		ASSERT_TRUE(lock_screen(hud_screen));
		clear_screen();
		unlock_screen(hud_screen);
	}

	// Gives 1 for any non-zero pixel and 0 for the cleared background, whatever the colour. It
	// takes the lock itself, so the caller must have released its own.
	int lit(int x, int y)
	{
		lock_screen(hud_screen);
		const int on = get_raw_pixel(x, y) != 0;
		unlock_screen(hud_screen);
		return on;
	}

	// Counts lit pixels with both corners included, so a full 256 pixel screen is 0 to 255. The
	// lock is held once for the whole area.
	int lit_in(int x1, int y1, int x2, int y2)
	{
		int count = 0;
		lock_screen(hud_screen);
		for (int y = y1; y <= y2; y++)
			for (int x = x1; x <= x2; x++)
				count += get_raw_pixel(x, y) != 0;
		unlock_screen(hud_screen);
		return count;
	}

	// A picture that cannot be written fails the test but does not end it, so the remaining
	// pictures are still attempted.
	void write_picture(const std::string &name)
	{
		EXPECT_TRUE(write_overlay_png(hud_screen, name)) << name;
	}
};

// ---- target acquisition ----

struct radar_case
{
	const char *name;
	// Picks the air radar when set and the ground radar otherwise, and with it the selection key
	// and the update function used for the case.
	int air;
	// The radar's state before the keys, in radians. The offset is the beam's angle from the
	// datum, and the direction is 1 for clockwise or -1.
	float arc, datum, offset, direction;
	std::vector<std::pair<int, int>> keys;   // key, modifier key (-1 none)
	float want_arc, want_datum, want_offset, want_direction;
};

TEST_F(FalxonTest, RadarKeysApplyTheirStepsInTheirOrderWithinTheLimits)
{
	// The ground radar's scan must stay within 45 degrees of the nose. A 30 degree arc can have
	// its datum no further left than -45 + 15 = -30 degrees, and a 90 degree arc fits only with
	// the datum at 0. After shift numpad 4 the beam at bearing 0 would lie 30 degrees right of the
	// new datum, but half the arc is 15, so the offset ends at pi / 12 and the sweep turns back.
	const radar_case cases[] = {
		{"five widenings from 15 degrees end at 90 with the datum at the centre", 0, pi / 12.0f, 0.0f, 0.0f, 1.0f,
			{{KEY_NUMPAD_8, -1}, {KEY_NUMPAD_8, -1}, {KEY_NUMPAD_8, -1}, {KEY_NUMPAD_8, -1}, {KEY_NUMPAD_8, -1}}, pi / 2.0f, 0.0f, 0.0f, 1.0f},
		{"at the left limit numpad 4 moves neither the datum nor the beam", 0, pi / 6.0f, -pi / 4.0f + pi / 12.0f, 0.05f, 1.0f, {{KEY_NUMPAD_4, -1}},
			pi / 6.0f, -pi / 4.0f + pi / 12.0f, 0.05f, 1.0f},
		{"left then right in one update comes back", 0, pi / 6.0f, 0.0f, 0.0f, 1.0f, {{KEY_NUMPAD_6, -1}, {KEY_NUMPAD_4, -1}}, pi / 6.0f, 0.0f, 0.0f, 1.0f},
		{"widening 60 to 90 with the datum at +20 degrees pulls it back to 0", 0, pi / 3.0f, 20.0f * deg, 0.0f, 1.0f, {{KEY_NUMPAD_8, -1}},
			pi / 2.0f, 0.0f, 0.0f, 1.0f},
		{"shift numpad 4 puts the arc against the left limit, the beam keeping its bearing", 0, pi / 6.0f, 0.0f, 0.0f, 1.0f,
			{{KEY_NUMPAD_4, KEY_LEFT_SHIFT}}, pi / 6.0f, -pi / 6.0f, pi / 12.0f, -1.0f},
		{"narrowing stops at 15 degrees and leaves the datum", 0, pi / 4.0f, 0.1f, 0.0f, 1.0f,
			{{KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}}, pi / 12.0f, 0.1f, 0.0f, 1.0f},
		{"air: narrowing from 360 goes to 180 and keeps the sweep direction", 1, radar_full_circle, 0.0f, 0.0f, -1.0f, {{KEY_NUMPAD_2, -1}}, pi, 0.0f,
			0.0f, -1.0f},
		{"air: five narrowings from 360 end at 30 and a sixth does nothing", 1, radar_full_circle, 0.0f, 0.0f, 1.0f,
			{{KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}, {KEY_NUMPAD_2, -1}}, pi / 6.0f, 0.0f,
			0.0f, 1.0f},
		{"air: widening 180 to 360 sweeps clockwise", 1, pi, 0.0f, 0.0f, -1.0f, {{KEY_NUMPAD_8, -1}}, radar_full_circle, 0.0f, 0.0f, 1.0f},
		{"air: 15 degrees is not on the widening list", 1, pi / 12.0f, 0.0f, 0.0f, 1.0f, {{KEY_NUMPAD_8, -1}}, pi / 12.0f, 0.0f, 0.0f, 1.0f},
		{"air: the datum wraps past the tail", 1, radar_full_circle, -pi + 0.1f, 0.0f, 1.0f, {{KEY_NUMPAD_4, KEY_LEFT_SHIFT}}, radar_full_circle,
			-pi + 0.1f - pi / 2.0f + 2.0f * pi, pi / 2.0f, 1.0f},
	};
	fly();
	for (const radar_case &c : cases)
	{
		// The radar is selected with its real key, which makes it the system in use when the
		// numpad keys arrive. The case's state is written only afterwards, so nothing the
		// selection does can disturb it.
		press(c.air ? KEY_HOME : KEY_INSERT);
		radar_params &r = c.air ? air_radar : ground_radar;
		ASSERT_EQ(target_acquisition_system, c.air ? TARGET_ACQUISITION_SYSTEM_AIR_RADAR : TARGET_ACQUISITION_SYSTEM_GROUND_RADAR) << c.name;
		r.scan_arc_size = c.arc, r.scan_datum = c.datum, r.sweep_offset = c.offset, r.sweep_direction = c.direction;
		r.sweep_mode = RADAR_SWEEP_MODE_CONTINUOUS;
		// All strokes of a case collect as counts before a single update runs. The counts do not
		// record which key came first, so the update applies them in its own order.
		for (const auto &key : c.keys)
			press(key.first, key.second);
		if (c.air)
			update_falxon_air_radar_keys();
		else
			update_falxon_ground_radar_keys();
		EXPECT_FLOAT_EQ(r.scan_arc_size, c.want_arc) << c.name;
		EXPECT_NEAR(r.scan_datum, c.want_datum, 1e-5f) << c.name;
		EXPECT_NEAR(r.sweep_offset, c.want_offset, 1e-5f) << c.name;
		EXPECT_EQ(r.sweep_direction, c.want_direction) << c.name;
		// An update must use up its presses even when a limit stopped them, as with the sixth
		// narrowing; otherwise they would act in a later update.
		for (int k : {PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_KEY_NUMPAD_2})
			EXPECT_EQ(pending_key_presses.count[k][PENDING_AVIONICS_MODIFIER_NONE] + pending_key_presses.count[k][PENDING_AVIONICS_MODIFIER_SHIFT], 0) << c.name;
	}
}

TEST_F(FalxonTest, RangeAndPriorityKeysStopAtTheirEnds)
{
	// The rows build on each other. From 8000 m, one step up changes nothing, three down reach
	// 1000, three more stop at 500, shift jumps to either end, and two up from 500 give 2000. The
	// priority runs from 0 to 3: five steps up stop at 3, one down gives 2, and shift jumps to 0
	// or 3.
	struct
	{
		int key, modifier_key, times;
		float want_range;
		int want_priority;
	} cases[] = {
		{KEY_NUMPAD_PLUS, -1, 1, 8000.0f, 0},
		{KEY_NUMPAD_MINUS, -1, 3, 1000.0f, 0},
		{KEY_NUMPAD_MINUS, -1, 3, 500.0f, 0},
		{KEY_NUMPAD_PLUS, KEY_LEFT_SHIFT, 1, 8000.0f, 0},
		{KEY_NUMPAD_MINUS, KEY_LEFT_SHIFT, 1, 500.0f, 0},
		{KEY_NUMPAD_PLUS, -1, 2, 2000.0f, 0},
		{KEY_NUMPAD_9, -1, 5, 2000.0f, 3},
		{KEY_NUMPAD_3, -1, 1, 2000.0f, 2},
		{KEY_NUMPAD_3, KEY_LEFT_SHIFT, 1, 2000.0f, 0},
		{KEY_NUMPAD_9, KEY_LEFT_SHIFT, 1, 2000.0f, 3},
	};
	fly();
	press(KEY_INSERT);
	EXPECT_EQ(ground_radar.scan_range, 8000.0f);
	for (const auto &c : cases)
	{
		presses(c.key, c.times, c.modifier_key);
		update_falxon_ground_radar_keys();
		EXPECT_EQ(ground_radar.scan_range, c.want_range) << c.key << " x" << c.times;
		EXPECT_EQ(ground_radar.target_priority, c.want_priority) << c.key << " x" << c.times;
	}
	// the air radar keeps no priority: its presses wait until the next selection drops them
	press(KEY_HOME);
	press(KEY_NUMPAD_9);
	update_falxon_air_radar_keys();
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_9][PENDING_AVIONICS_MODIFIER_NONE], 1);
	press(KEY_INSERT);
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_9][PENDING_AVIONICS_MODIFIER_NONE], 0);
}

TEST_F(FalxonTest, SelectionSetsTheHudModeTheAttributesAndRefusesFailedSystems)
{
	fly();
	EXPECT_EQ(ground_radar.scan_arc_size, pi / 2.0f);
	EXPECT_EQ(air_radar.scan_arc_size, radar_full_circle);
	// Set by hand so that both outcomes can be told apart: switching the system off must leave it
	// alone, and selecting a radar must change it to the weapon mode.
	hud_mode = HUD_MODE_NAVIGATION;
	press(KEY_NUMPAD_FULL_STOP, KEY_LEFT_CONTROL);
	EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);   // off keeps the mode
	// The key only changes the avionics' own state. The laser and radar attributes on the entity
	// follow when this update runs, so it is called before each look at them.
	update_falxon_target_acquisition();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LASER_ON), 0);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON), 0);

	press(KEY_HOME);
	EXPECT_EQ(hud_mode, HUD_MODE_WEAPON);
	update_falxon_target_acquisition();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON), 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LASER_ON), 1);
	// a finished single sweep does not transmit; numpad / starts it again
	air_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
	update_falxon_target_acquisition();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON), 0);
	press(KEY_NUMPAD_DIVIDE);
	EXPECT_EQ(air_radar.sweep_mode, RADAR_SWEEP_MODE_SINGLE_ACTIVE);

	// a failed DTV is refused, and the radar it would replace has lost its lock
	air_radar.target_locked = 1;
	// With these two bits set, End leaves the air radar selected, and the laser attribute, which
	// was 1 earlier, reads 0 after the next update.
	falxon_avionics_damage = 0x8 | 0x40;
	press(KEY_END);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_AIR_RADAR);
	EXPECT_EQ(air_radar.target_locked, 0);
	update_falxon_target_acquisition();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LASER_ON), 0);

	// numpad 7 only acts on the air radar
	const int allied = air_radar.show_allied_targets;
	press(KEY_NUMPAD_7);
	EXPECT_EQ(air_radar.show_allied_targets, !allied);
	press(KEY_INSERT);
	press(KEY_NUMPAD_7);
	EXPECT_EQ(air_radar.show_allied_targets, !allied);
	EXPECT_EQ(ground_radar.show_allied_targets, 1);

	// Unlike a failed system, which is quietly refused, a system outside the Falxon's set ends in
	// a fatal error.
	EXPECT_FATAL(select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_LLLTV), "Invalid target acquisition system = 6");
}

// ---- MFDs ----

TEST_F(FalxonTest, ThePageCycleGoesRoundTheTableAndSkipsTheOtherDisplaysPage)
{
	fly();
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_ENGINE);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_TSD);
	// The cycle has one place for an EO page, filled by the page of the current sensor. With the
	// DTV here, the air radar's next page and the TSD's previous page are both the DTV.
	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_DTV;
	struct
	{
		// The order is ground radar, air radar, EO, TSD, ASE, weapon, system, engine and round
		// again. FLIR, DTV and DVO share the EO place, so all three have the same neighbours. A
		// display that is off goes to the TSD either way, and a damaged one stays damaged.
		int mode, next, previous;
	} cycle[] = {
		{MFD_MODE_OFF, MFD_MODE_TSD, MFD_MODE_TSD},
		{MFD_MODE_DAMAGED, MFD_MODE_DAMAGED, MFD_MODE_DAMAGED},
		{MFD_MODE_GROUND_RADAR, MFD_MODE_AIR_RADAR, MFD_MODE_ENGINE},
		{MFD_MODE_AIR_RADAR, MFD_MODE_DTV, MFD_MODE_GROUND_RADAR},
		{MFD_MODE_FLIR, MFD_MODE_TSD, MFD_MODE_AIR_RADAR},
		{MFD_MODE_DTV, MFD_MODE_TSD, MFD_MODE_AIR_RADAR},
		{MFD_MODE_DVO, MFD_MODE_TSD, MFD_MODE_AIR_RADAR},
		{MFD_MODE_TSD, MFD_MODE_ASE, MFD_MODE_DTV},
		{MFD_MODE_ASE, MFD_MODE_WEAPON, MFD_MODE_TSD},
		{MFD_MODE_WEAPON, MFD_MODE_SYSTEM, MFD_MODE_ASE},
		{MFD_MODE_SYSTEM, MFD_MODE_ENGINE, MFD_MODE_WEAPON},
		{MFD_MODE_ENGINE, MFD_MODE_GROUND_RADAR, MFD_MODE_SYSTEM},
	};
	for (const auto &c : cycle)
	{
		// These two functions look only at the mode they are given. The right display shows the
		// TSD at this point, yet the TSD is still returned after the FLIR; skipping the other
		// display's page happens when the key is handled.
		EXPECT_EQ(get_next_falxon_mfd_mode(c.mode), c.next) << mfd_mode_names[c.mode];
		EXPECT_EQ(get_previous_falxon_mfd_mode(c.mode), c.previous) << mfd_mode_names[c.mode];
	}
	EXPECT_FATAL(get_next_falxon_mfd_mode(MFD_MODE_LLLTV), "Invalid mfd mode = 7");

	// next page on the left from the ground radar with the air radar on the right: the EO page
	select_falxon_mfd_mode(MFD_MODE_GROUND_RADAR, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_AIR_RADAR, FALXON_RIGHT_MFD);
	press(KEY_LEFT_BRACKET);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_DTV);
	// the TSD on the left while the right shows it switches the right off
	select_falxon_mfd_mode(MFD_MODE_TSD, FALXON_RIGHT_MFD);
	// A page is shown on one display at a time, and the display that asks for it wins.
	press(KEY_4, KEY_LEFT_CONTROL);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_TSD);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_OFF);
	// left control ] toggles the right display
	press(KEY_RIGHT_BRACKET, KEY_LEFT_CONTROL);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_TSD);   // taken from the left
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_OFF);
	press(KEY_RIGHT_BRACKET, KEY_LEFT_CONTROL);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_OFF);
	// left control 3 with the DTV as sensor puts its page up while the radar is in use
	press(KEY_INSERT);
	press(KEY_3, KEY_LEFT_CONTROL);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_DTV);
}

TEST_F(FalxonTest, FailedDisplaysAndThePagesThatComeUpOnTheirOwn)
{
	fly();
	// a failed display that was off stays off; one that showed a page shows the noise
	select_falxon_mfd_mode(MFD_MODE_OFF, FALXON_LEFT_MFD);
	falxon_avionics_damage = 0x8000;
	// An off display does not take the damaged page by itself. Once left control 1 asks it for a
	// page, the failure turns that request into the damaged one.
	select_falxon_mfd_mode(MFD_MODE_DAMAGED, FALXON_LEFT_MFD);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_OFF);
	press(KEY_1, KEY_LEFT_CONTROL);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_DAMAGED);
	falxon_avionics_damage = 0;

	// the air radar replaces the ground radar where it is shown, or goes where the view says
	select_falxon_mfd_mode(MFD_MODE_GROUND_RADAR, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_ENGINE, FALXON_RIGHT_MFD);
	press(KEY_HOME);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_AIR_RADAR);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_ENGINE);
	select_falxon_mfd_mode(MFD_MODE_GROUND_RADAR, FALXON_LEFT_MFD);
	// In view 34 the new page replaced the ground radar page on the left. In view 29 the same key
	// sends it to the right display, replacing the engine page, and the ground radar page stays
	// where it is.
	test_view_mode = 29;
	press(KEY_HOME);
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_GROUND_RADAR);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_AIR_RADAR);
	test_view_mode = 34;

	// a new EO sensor replaces the EO page shown
	select_falxon_mfd_mode(MFD_MODE_FLIR, FALXON_RIGHT_MFD);
	press(KEY_END);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_DTV);

	// the ASE page: not over the page of the system in use; never with the flag cleared
	select_falxon_mfd_mode(MFD_MODE_WEAPON, FALXON_LEFT_MFD);
	// The right display holds the page of the system in use, so the ASE page takes the left one.
	// The second call, after left control A has cleared the flag, must change nothing.
	show_falxon_mfd_ase_page();
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_ASE);
	EXPECT_EQ(right_falxon_mfd_mode, MFD_MODE_DTV);
	select_falxon_mfd_mode(MFD_MODE_WEAPON, FALXON_LEFT_MFD);
	press(KEY_A, KEY_LEFT_CONTROL);
	EXPECT_EQ(falxon_auto_ase_page, 0);
	show_falxon_mfd_ase_page();
	EXPECT_EQ(left_falxon_mfd_mode, MFD_MODE_WEAPON);
}

TEST_F(FalxonTest, TheFramesDrawTheNoisePageAndNothingForABlankDisplay)
{
	// The larger display is centred on 200, 200 and checked from 35 to 365, which would not fit on
	// the usual 256 pixel screen.
	make_screen(400);
	fly();
	select_falxon_mfd_mode(MFD_MODE_OFF, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_OFF, FALXON_RIGHT_MFD);
	draw_falxon_mfd(100.0f, 100.0f, 0, 1, FALXON_LEFT_MFD);
	EXPECT_EQ(lit_in(0, 0, 399, 399), 0);
	// Both displays need a page before the failure is set, because a display that is off would
	// stay off when the damaged mode is selected.
	select_falxon_mfd_mode(MFD_MODE_ENGINE, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_TSD, FALXON_RIGHT_MFD);
	falxon_avionics_damage = 0x8000 | 0x20000;
	select_falxon_mfd_mode(MFD_MODE_DAMAGED, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_DAMAGED, FALXON_RIGHT_MFD);
	ASSERT_EQ(left_falxon_mfd_mode, MFD_MODE_DAMAGED);
	draw_falxon_mfd(68.0f, 332.0f, 0, 1, FALXON_LEFT_MFD);
	draw_falxon_mfd(200.0f, 200.0f, 1, 0, FALXON_RIGHT_MFD);
	// the small display stays in its 128 pixels
	EXPECT_GT(lit_in(4, 268, 131, 395), 0);
	// The small display is centred on 68, 332 and reaches 64 pixels each way, so it covers columns
	// 4 to 131 and rows 268 to 395. The four columns to its left must stay dark.
	EXPECT_EQ(lit_in(0, 0, 3, 399), 0);
	EXPECT_GT(lit_in(35, 35, 365, 365), lit_in(4, 268, 131, 395));
	write_picture("mfd_frames_noise");
	// another gunship's type in the options changes nothing that is drawn
	global_options.gunship_type = GUNSHIP_TYPE_DRASK;
	clear();
	draw_falxon_mfd(68.0f, 332.0f, 0, 1, FALXON_LEFT_MFD);
	EXPECT_GT(lit_in(4, 268, 131, 395), 0);
}

// ---- keys ----

TEST_F(FalxonTest, TheKeySetBindsItsSeventySevenEntriesOverTheCommonKeys)
{
	fly();
	// Emptying the table first leaves only what the next call binds, so the count does not include
	// keys from sets already on the stack.
	clear_event_table();
	set_falxon_avionics_events();
	int bound = 0;
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
		for (int modifier = 0; modifier < NUM_MODIFIER_TYPES; modifier++)
			bound += event_table[row][modifier].active != 0;
	// Entries are counted per row and modifier, so one key with three modifiers counts three
	// times. Adding or removing a binding changes this number.
	EXPECT_EQ(bound, 77);
	EXPECT_TRUE(event_table[JOYSTICK_BUTTON_ROW + 2][MODIFIER_NONE].active);
	// A slew key has to see both edges, as it is held from the press until the release. Numpad 0
	// acts on the press alone.
	EXPECT_EQ(event_table[KEY_NUMPAD_4][MODIFIER_NONE].wanted_state, KEY_STATE_EITHER);
	EXPECT_EQ(event_table[KEY_NUMPAD_0][MODIFIER_NONE].wanted_state, KEY_STATE_DOWN);
	// without a gunship nothing is bound
	set_gunship_entity(nullptr);
	clear_event_table();
	set_falxon_avionics_events();
	bound = 0;
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
		bound += event_table[row][MODIFIER_NONE].active != 0;
	EXPECT_EQ(bound, 0);
}

TEST_F(FalxonTest, InjectedKeysReachTheirActions)
{
	fly();
	struct
	{
		const char *name;
		int key, modifier_key;
		// Points at the global the key should change, read after the stroke. The rows run in order
		// and depend on earlier ones: the declutter level goes 0, 1, 0 and then wraps to 2, and
		// the lock keys act on the helmet sight selected just before them.
		int *value;
		int want;
	} flags[] = {
		{"D steps the declutter", KEY_D, -1, &falxon_tsd_declutter_level, 1},
		{"shift D steps it back", KEY_D, KEY_LEFT_SHIFT, &falxon_tsd_declutter_level, 0},
		{"shift D wraps to 2", KEY_D, KEY_LEFT_SHIFT, &falxon_tsd_declutter_level, 2},
		{"N turns night vision on", KEY_N, -1, &night_vision, 1},
		{"O stores the hover reference", KEY_O, -1, &hud_reference_valid, 1},
		{"control O clears it", KEY_O, KEY_LEFT_CONTROL, &hud_reference_valid, 0},
		{"Page Up selects the helmet sight", KEY_PAGE_UP, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_IHADSS},
		{"enter locks it", KEY_NUMPAD_ENTER, -1, &helmet_sight.target_locked, 1},
		{"shift enter unlocks it", KEY_NUMPAD_ENTER, KEY_LEFT_SHIFT, &helmet_sight.target_locked, 0},
		{"Delete selects the FLIR", KEY_DELETE, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_FLIR},
		{"alt 6 puts the weapon page on the right", KEY_6, KEY_LEFT_ALT, &right_falxon_mfd_mode, MFD_MODE_WEAPON},
		{"control 7 puts the system page on the left", KEY_7, KEY_LEFT_CONTROL, &left_falxon_mfd_mode, MFD_MODE_SYSTEM},
		{"shift [ steps the left back", KEY_LEFT_BRACKET, KEY_LEFT_SHIFT, &left_falxon_mfd_mode, MFD_MODE_ASE},   // skips the weapon page on the right
		{"Insert selects the ground radar", KEY_INSERT, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR},
		{"numpad 1 toggles its auto target", KEY_NUMPAD_1, -1, &ground_radar.auto_target, 0},
		{"numpad * starts a single sweep", KEY_NUMPAD_MULTIPLY, -1, &ground_radar.sweep_mode, RADAR_SWEEP_MODE_SINGLE_ACTIVE},
		{"numpad * again makes it continuous", KEY_NUMPAD_MULTIPLY, -1, &ground_radar.sweep_mode, RADAR_SWEEP_MODE_CONTINUOUS},
	};
	for (const auto &f : flags)
	{
		press(f.key, f.modifier_key);
		EXPECT_EQ(*f.value, f.want) << f.name;
	}

	// E four times from 5000 m comes back to 5000 m
	presses(KEY_E, 4);
	// Four steps lead back to the start, so the ranges form a closed cycle; shift goes round it
	// backwards, from 2000 m to 25000 m.
	EXPECT_EQ(falxon_tsd_ase_range, 5000.0f);
	press(KEY_E, KEY_LEFT_SHIFT);
	EXPECT_EQ(falxon_tsd_ase_range, 2000.0f);
	press(KEY_E, KEY_LEFT_SHIFT);
	EXPECT_EQ(falxon_tsd_ase_range, 25000.0f);

	// V and L flip the gunship's switches
	const int lights = get_local_entity_int_value(gunship, INT_TYPE_LIGHTS_ON);
	press(KEY_V);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LIGHTS_ON), lights ^ 1);
	const int loal = get_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH);
	press(KEY_L);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH), loal ^ 1);

	// held slew keys: down counts and holds, up lets go without counting; alt only holds
	reset_pending_avionics_key_presses();
	queue_key_event(KEY_NUMPAD_4, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 1);
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 1);
	queue_key_event(KEY_NUMPAD_4, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 0);
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 1);
	press(KEY_NUMPAD_8, KEY_LEFT_ALT);
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_8][PENDING_AVIONICS_MODIFIER_ALT], 0);
	press(KEY_NUMPAD_0);
	// Joystick button 2 adds to the same count as numpad 0, so together with the key press just
	// before it the count is 2.
	queue_joystick_button_event(0, 2, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_0][PENDING_AVIONICS_MODIFIER_NONE], 2);

	// padlock: into view 33 with the system locked; from view 33 back to a cockpit view
	ground_radar.target_locked = 0;
	// The view request goes through set_test_view_mode, so the new mode can be read from
	// test_view_mode. The same stroke also locks the system in use, here the ground radar.
	press(KEY_NUMPAD_ENTER, KEY_LEFT_CONTROL);
	EXPECT_EQ(test_view_mode, 33);
	EXPECT_EQ(ground_radar.target_locked, 1);
	press(KEY_NUMPAD_ENTER, KEY_LEFT_CONTROL);
	EXPECT_NE(test_view_mode, 33);

	// left alt Backspace with no gun on board leaves the weapon alone
	const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	press(KEY_BACKSPACE, KEY_LEFT_ALT);
	// The expected value depends on the load: the gun if one is available, otherwise the weapon
	// selected before the stroke.
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON),
		check_weapon_available(gunship, WEAPON_M230_30MM_ROUND) ? (int)WEAPON_M230_30MM_ROUND : weapon);

	// the PNVS failure keeps night vision as it is
	falxon_avionics_damage = 0x40000;
	// Night vision has been on since the N row in the table, so a key that still worked would
	// switch it off here.
	press(KEY_N);
	EXPECT_EQ(night_vision, 1);
}

TEST_F(FalxonTest, AGunshipChangeWithTheHelmetSightSelectedLeavesNoKeySetBehind)
{
	// Taken before fly(), so it counts only the sets the fixture put on the stack.
	const int sets = get_number_of_event_sets();
	fly();
	press(KEY_PAGE_UP);
	ASSERT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_IHADSS);
	ASSERT_STREQ(get_top_event_set_name(), "numpad cockpit view events");
	entity *other = create_gunship();
	set_gunship_entity(other);
	ASSERT_EQ(avionics_initialised, 1);
	// the new gunship's sets, and nothing of the old ones
	EXPECT_EQ(get_number_of_event_sets(), sets + 2);
	EXPECT_STREQ(get_top_event_set_name(), "falxon avionics events");
	set_gunship_entity(nullptr);
	EXPECT_EQ(get_number_of_event_sets(), sets);
}

// ---- HUD ----

TEST_F(FalxonTest, TheHudDrawsTheCentreCrossAndTheHoverBoxUntil500Metres)
{
	make_screen();
	fly();
	hud_mode = HUD_MODE_NAVIGATION;
	// One HUD unit is 128 pixels on this screen, so each arm of the cross runs from about 6 to 13
	// pixels from the centre. The checks look at 8 to 11 on all four sides, clear of the ends.
	draw_falxon_hud();
	// the cross: 0.05 to 0.1 from the centre, the centre itself dark
	EXPECT_GT(lit_in(128 + 8, 126, 128 + 11, 129), 0);
	EXPECT_GT(lit_in(128 - 11, 126, 128 - 8, 129), 0);
	EXPECT_GT(lit_in(126, 128 - 11, 129, 128 - 8), 0);
	EXPECT_GT(lit_in(126, 128 + 8, 129, 128 + 11), 0);
	EXPECT_EQ(lit_in(125, 125, 130, 130), 0);

	// a reference 499 m to the left is pulled onto the left border; at 500 m it is dropped
	const struct
	{
		float metres;
		int drawn;
	} cases[] = {{499.0f, 1}, {500.0f, 0}};
	for (const auto &c : cases)
	{
		clear();
		// Set again for each case, because drawing with a reference that is too far away clears
		// the flag.
		hud_reference_valid = 1;
		hud_reference_position = {home.x - c.metres, home.y, home.z};
		draw_falxon_hud();
		// the box's right-hand corners at x -1 + 0.2, y +-0.083
		EXPECT_EQ(lit_in(18, 114, 27, 120) > 0, c.drawn == 1) << c.metres;
		// The box's corners lie 0.083 * 128, about 11 pixels, above and below row 128. That puts
		// them near rows 117 and 139, at a column near 0.2 * 128 = 26.
		EXPECT_EQ(lit_in(18, 136, 27, 142) > 0, c.drawn == 1) << c.metres;
		EXPECT_EQ(hud_reference_valid, c.drawn) << c.metres;
	}
}

// The velocity vector and its bar belong to the hover position: drawn only against a
// stored reference, and gone with it at 500 m.
TEST_F(FalxonTest, TheVelocityVectorIsDrawnOnlyWithTheHoverReference)
{
	make_screen();
	fly();
	hud_mode = HUD_MODE_NAVIGATION;
	// 4 m/s straight ahead: 0.39 HUD units up from the centre, about 50 pixels
	const vec3d forward = {0.0f, 0.0f, 4.0f};
	// The gunship does not move during the test; the HUD takes the speed from this attribute.
	set_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &forward);
	const struct
	{
		const char *name;
		int reference;
		float metres;
		int drawn;
	} cases[] = {{"no reference", 0, 0.0f, 0}, {"reference 100 m to the left", 1, 100.0f, 1}, {"reference 500 m away", 1, 500.0f, 0}};
	for (int mode : {HUD_MODE_NAVIGATION, HUD_MODE_WEAPON})
		for (const auto &c : cases)
		{
			hud_mode = mode;
			clear();
			hud_reference_valid = c.reference;
			hud_reference_position = {home.x - c.metres, home.y, home.z};
			draw_falxon_hud();
			// the vector's line between the cross (13 pixels) and its tip, and the bar at the tip
			EXPECT_EQ(lit_in(126, 128 - 45, 130, 128 - 16) > 0, c.drawn == 1) << c.name << " mode " << mode;
			// The tip lies about 50 pixels up, near row 78, and this window covers rows 76 to 80
			// around it. The window above covers rows 83 to 112, so neither the bar nor the cross
			// can make up for a missing line.
			EXPECT_EQ(lit_in(124, 128 - 52, 132, 128 - 48) > 0, c.drawn == 1) << c.name << " mode " << mode;
		}
	hud_mode = HUD_MODE_NAVIGATION;
}

// The waypoint's range text as the HUD draws it against the same text printed alone.
TEST_F(FalxonTest, TheNavigationHudShowsTheWaypointRange)
{
	make_screen();
	// At 999 m ahead the range is still shown in whole metres.
	entity *task = create_test_task(0, {{home.x, home.y, home.z + 999.0f}});
	entity *waypoint = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
	fly();
	hud_mode = HUD_MODE_NAVIGATION;
	draw_falxon_hud();
	const char tag = get_local_entity_char_value(waypoint, CHAR_TYPE_TAG);
	char expected[32];
	// The expected text comes from the formatting function itself, so this test checks where and
	// how the text is drawn. The wording has its own test below.
	format_falxon_hud_waypoint_range(tag, 999.0f, 1, expected, sizeof expected);
	// the text's rows: from (-1, -0.6) one pixel right, font 4
	std::vector<int> drawn;
	// The text starts at -0.6 HUD units, which is 128 + 77 = row 205. The pixels must be read out
	// before the screen is cleared for the second printing.
	for (int y = 205; y < 216; y++)
		for (int x = 0; x < 60; x++)
			drawn.push_back(lit(x, y));
	clear();
	lock_screen(hud_screen);
	set_mono_font_type(4);
	set_mono_font_colour(make_colour(0, 255, 127, 255));
	set_mono_font_position(0.0f, 0.0f);
	float sx, sy;
	// The HUD's own 2D environment must be active for -1, -0.6 to map to the same pixel as in the
	// HUD.
	set_2d_active_environment(falxon_hud_env);
	get_2d_screen_position(-1.0f, -0.6f, &sx, &sy);
	set_mono_font_position(sx + 1.0f, sy);
	print_mono_font_string(expected);
	// lit() takes the lock itself, so it has to be released before the pixels are read.
	unlock_screen(hud_screen);
	std::vector<int> printed;
	for (int y = 205; y < 216; y++)
		for (int x = 0; x < 60; x++)
			printed.push_back(lit(x, y));
	// Without this, two empty areas would compare as equal and the test would pass with no text at
	// all.
	EXPECT_GT(std::count(printed.begin(), printed.end(), 1), 0) << expected;
	EXPECT_EQ(drawn, printed) << expected;
}

TEST_F(FalxonTest, WaypointTextsAndLabelsWrapAndClamp)
{
	const struct
	{
		float range;
		int navigation;
		const char *text;
	} ranges[] = {{999.0f, 1, "A:999m"}, {1049.0f, 1, "A:1.0Km"}, {123456.0f, 1, "A:123Km"}, {99999.0f, 1, "A:99.9Km"}, {500.0f, 0, "-:--.-"}};
	for (const auto &r : ranges)
	{
		char s[32];
		// Ranges are cut off rather than rounded: 99999 m reads 99.9Km, not 100.0Km. From 100 km
		// the decimal is dropped, and outside navigation dashes replace the range.
		format_falxon_hud_waypoint_range('A', r.range, r.navigation, s, sizeof s);
		EXPECT_STREQ(s, r.text) << r.range;
	}
	// There are 36 labels round the circle, so values outside 0 to 35 wrap: -10 + 36 = 26 and 45 -
	// 36 = 9.
	const int labels[][2] = {{-10, 26}, {-1, 35}, {0, 0}, {35, 35}, {36, 0}, {45, 9}};
	for (const auto &l : labels)
		EXPECT_EQ(get_falxon_heading_scale_label(l[0]), l[1]) << l[0];
	// Beyond 9 the ladder folds back over the vertical: 11 becomes 18 - 11 = 7 and -13 becomes -18
	// + 13 = -5. The third number says whether that happened.
	const int rungs[][3] = {{2, 2, 0}, {9, 9, 0}, {10, 8, 1}, {11, 7, 1}, {-9, -9, 0}, {-10, -8, 1}, {-13, -5, 1}};
	for (const auto &r : rungs)
	{
		int folded;
		EXPECT_EQ(get_falxon_pitch_ladder_rung(r[0], &folded), r[1]) << r[0];
		EXPECT_EQ(folded, r[2]) << r[0];
	}
	float x = 4.99f, y = 0.5f;
	clip_hud_point(&x, &y);
	EXPECT_FLOAT_EQ(x, 0.999f);
	// The point moves along its line to the centre, so both coordinates shrink by the same factor:
	// 0.5 * 0.999 / 4.99 is about 0.1. The upper edge is 0.999 while the lower one is a full -1.
	EXPECT_NEAR(y, 0.999f * 0.5f / 4.99f, 1e-6f);
	x = 0.0f, y = -3.0f;
	clip_hud_point(&x, &y);
	EXPECT_FLOAT_EQ(y, -1.0f);
}

TEST_F(FalxonTest, TheHudFollowsTheAvionicsCopyOfTheTypeAndTheFailures)
{
	make_screen();
	// never started: nothing
	draw_falxon_hud();
	EXPECT_EQ(lit_in(0, 0, 255, 255), 0);
	fly();
	// The options now name another gunship, but the overlay must still draw because the avionics
	// go by the type they were started with.
	global_options.gunship_type = GUNSHIP_TYPE_DRASK;
	draw_gunship_hud_overlay();
	EXPECT_GT(lit_in(0, 0, 255, 255), 0);
	clear();
	falxon_avionics_damage = 0x4000;
	draw_falxon_hud();
	EXPECT_EQ(lit_in(0, 0, 255, 255), 0);
}

// The HUD's pictures for a look: both modes at headings 0 and 355, climbing and diving
// with roll, each weapon's aiming symbol with and without a lock.
TEST_F(FalxonTest, HudPictures)
{
	make_screen();
	fly();
	test_view_mode = 17;
	const struct
	{
		const char *name;
		int mode;
		float heading, pitch, roll;
	} views[] = {
		{"hud_navigation_0", HUD_MODE_NAVIGATION, 0.0f, 0.0f, 0.0f},
		{"hud_navigation_355", HUD_MODE_NAVIGATION, 355.0f, 0.0f, 0.0f},
		{"hud_navigation_climb_roll", HUD_MODE_NAVIGATION, 0.0f, 25.0f, 30.0f},
		{"hud_navigation_dive_roll", HUD_MODE_NAVIGATION, 0.0f, -25.0f, 30.0f},
		{"hud_weapon_0", HUD_MODE_WEAPON, 0.0f, 0.0f, 0.0f},
		{"hud_weapon_355", HUD_MODE_WEAPON, 355.0f, 0.0f, 0.0f},
		{"hud_weapon_climb_roll", HUD_MODE_WEAPON, 0.0f, 25.0f, 30.0f},
	};
	for (const auto &v : views)
	{
		clear();
		hud_mode = v.mode;
		// Headings above 180 are turned into their negative equivalent before the change to
		// radians, so 355 becomes -5 degrees.
		set_attitude((v.heading > 180.0f ? v.heading - 360.0f : v.heading) * deg, v.pitch * deg, v.roll * deg);
		draw_falxon_hud();
		EXPECT_GT(lit_in(0, 0, 255, 255), 0) << v.name;
		write_picture(v.name);
	}
	// The aiming pictures need a level gunship, so that it agrees with the level viewpoint set up
	// next.
	set_attitude(0.0f, 0.0f, 0.0f);
	hud_mode = HUD_MODE_WEAPON;

	// the 3D view from the gunship, looking north, with a tank ahead a little right
	viewpoint eye{};
	eye.position = home;
	get_3d_transformation_matrix(eye.attitude, 0.0f, 0.0f, 0.0f);
	main_3d_env = create_3d_environment();
	set_3d_environment_viewpoint(main_3d_env, &eye);
	// Ending just short of 256 keeps the last visible column and row at 255, inside the screen.
	set_3d_viewport(main_3d_env, 0.0f, 0.0f, 255.999f, 255.999f);
	set_3d_screen_centre(main_3d_env, 128.0f, 128.0f);
	set_3d_field_of_view(main_3d_env, 256.0f, 256.0f, 1.047023f, 0.81716317f);
	set_3d_clip_distances(main_3d_env, 10000.0f, 1.0f);
	entity *enemy = create_test_group(2, 15);
	// The tank is 1000 m ahead, 60 m to the right and 20 m lower, which is about 3.4 degrees right
	// of the nose and 1.1 degrees below it.
	entity *tank = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, enemy, {home.x + 60.0f, home.y - 20.0f, home.z + 1000.0f});
	add_to_gunship_target_list(tank);
	set_gunship_target(tank);
	ASSERT_EQ(get_local_entity_parent(gunship, LIST_TYPE_TARGET), tank);
	const int weapons[] = {WEAPON_M230_30MM_ROUND, WEAPON_HYDRA70_M255, WEAPON_AIM92_STINGER, WEAPON_AGM114L_LONGBOW_HELLFIRE};
	for (int weapon : weapons)
		for (int lock : {WEAPON_LOCK_NO_TARGET, WEAPON_LOCK_VALID})
			for (int loal : {0, 1})
			{
				// Lock-on after launch is drawn only for the Hellfire, so the other three weapons
				// give two pictures each and the Hellfire four, ten in all.
				if (loal && weapon != WEAPON_AGM114L_LONGBOW_HELLFIRE)
					continue;
				clear();
				set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, weapon);
				set_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH, loal);
				// The lock state is written directly, so no weapon update is needed to bring it
				// about and both states can be drawn with the same target.
				weapon_lock_type = lock;
				draw_falxon_hud();
				write_picture(std::string("hud_aim_") + weapon_database[weapon].hud_name + (lock == WEAPON_LOCK_VALID ? "_locked" : "") +
					(loal ? "_loal" : ""));
			}
	// The environment is deselected before it is destroyed, and the global pointer is cleared
	// afterwards so that nothing can use it once it is gone.
	set_3d_active_environment(nullptr);
	destroy_3d_environment(main_3d_env);
	main_3d_env = nullptr;
}
}  // namespace
