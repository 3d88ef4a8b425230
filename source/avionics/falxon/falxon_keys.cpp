/*
 * Binds the Falxon's keys and two joystick buttons to avionics actions through one table of key,
 * modifier, key state and handler. The numeric pad rows for slewing and similar counted presses
 * point into a handler table shared with other avionics code, while the small handlers here act as
 * soon as they are called, either by calling the target acquisition, lamp, MFD or weapon code or
 * by changing a shared setting in place. set_falxon_avionics_events hands the whole table over,
 * and the handlers keep no state of their own.
 */
#include "source/avionics/falxon/falxon_keys.h"

#include <iterator>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_target_acquisition.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/entity.h"

namespace
{
// A bit of falxon_avionics_damage; while it is set, night_vision_key does nothing.
constexpr std::uint32_t failed_pnvs = 0x40000;

// ---- counted presses ----

const pending_avionics_key_handler (&presses)[NUM_PENDING_AVIONICS_KEYS][NUM_PENDING_AVIONICS_MODIFIERS] = pending_avionics_key_handlers;
// Short names for the two indexes into presses, key first and modifier second, so that a table row
// stays on one line: presses[K4][PS] is the handler for numeric pad 4 with shift.
constexpr int K4 = PENDING_AVIONICS_KEY_NUMPAD_4, K6 = PENDING_AVIONICS_KEY_NUMPAD_6, K8 = PENDING_AVIONICS_KEY_NUMPAD_8,
			  K2 = PENDING_AVIONICS_KEY_NUMPAD_2, KPLUS = PENDING_AVIONICS_KEY_NUMPAD_PLUS, KMINUS = PENDING_AVIONICS_KEY_NUMPAD_MINUS,
			  K9 = PENDING_AVIONICS_KEY_NUMPAD_9, K3 = PENDING_AVIONICS_KEY_NUMPAD_3, K0 = PENDING_AVIONICS_KEY_NUMPAD_0;
constexpr int PN = PENDING_AVIONICS_MODIFIER_NONE, PS = PENDING_AVIONICS_MODIFIER_SHIFT, PA = PENDING_AVIONICS_MODIFIER_ALT;

// ---- systems ----

void system_off_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_OFF); }
// The event argument goes unused in these handlers because the table row has already fixed the
// key, modifier and state.
void ground_radar_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_GROUND_RADAR); }
void air_radar_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_AIR_RADAR); }
void flir_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_FLIR); }
void dtv_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_DTV); }
void dvo_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_DVO); }
void ihadss_key(input_event *) { select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_IHADSS); }

void centre_scan_key(input_event *) { centre_falxon_scan(); }
void allied_targets_key(input_event *) { toggle_falxon_air_radar_allied_targets(); }
void auto_target_key(input_event *) { toggle_falxon_radar_auto_target(); }
void lock_key(input_event *) { toggle_falxon_target_acquisition_lock(); }
void single_sweep_key(input_event *) { toggle_falxon_radar_single_sweep(); }
void restart_sweep_key(input_event *) { restart_falxon_radar_single_sweep(); }

void master_caution_key(input_event *) { stop_falxon_master_caution(); }

// ---- the MFDs' shared settings ----

void auto_ase_page_key(input_event *) { falxon_auto_ase_page = !falxon_auto_ase_page; }

void declutter_forward_key(input_event *)
{
	// Steps 0, 1, 2 and back to 0. Testing with >= also brings a level above 2 back into the
	// range.
	falxon_tsd_declutter_level = falxon_tsd_declutter_level >= 2 ? 0 : falxon_tsd_declutter_level + 1;
}

void declutter_back_key(input_event *)
{
	// The same ring backwards: 2, 1, 0 and back to 2, with a negative level also going to 2.
	falxon_tsd_declutter_level = falxon_tsd_declutter_level <= 0 ? 2 : falxon_tsd_declutter_level - 1;
}

// The ranges the two range keys step through, in ascending order. The start value set by
// initialise_falxon_mfds, 5000, has to be one of them, or the first press can't step from it.
const float tsd_ranges[] = {2000.0f, 5000.0f, 10000.0f, 25000.0f};
// Must equal the length of tsd_ranges: a larger number reads past the array, a smaller one leaves
// the last ranges out of reach.
constexpr int number_of_tsd_ranges = 4;

// Finds the index of the current range, or -1 if it is not in the table. Comparing floats for
// equality works here because the keys copy the value straight from this table and never calculate
// it.
int find_tsd_range(void)
{
	for (int i = 0; i < number_of_tsd_ranges; i++)
		if (tsd_ranges[i] == falxon_tsd_ase_range)
			return i;
	return -1;
}

void tsd_range_up_key(input_event *)
{
	const int i = find_tsd_range();
	// Moves to the next larger range. The largest wraps to the first, and so does a range that was
	// not found: 5000 is index 1 and gives 10000, while 25000 is index 3 and gives 2000.
	falxon_tsd_ase_range = tsd_ranges[i < 0 || i == number_of_tsd_ranges - 1 ? 0 : i + 1];
}

void tsd_range_down_key(input_event *)
{
	const int i = find_tsd_range();
	// Testing i <= 0 covers both the smallest range and a range that was not found (-1), so either
	// goes to 25000; 10000 is index 2 and gives 5000.
	falxon_tsd_ase_range = tsd_ranges[i <= 0 ? number_of_tsd_ranges - 1 : i - 1];
}

// ---- the gunship's switches ----

void lock_on_after_launch_key(input_event *) { flip_gunship_int_value(INT_TYPE_LOCK_ON_AFTER_LAUNCH); }
// The light switch is a value of the gunship entity, not an avionics variable, so it is flipped
// there.
void lights_key(input_event *) { flip_gunship_int_value(INT_TYPE_LIGHTS_ON); }

void night_vision_key(input_event *)
{
	// With the damage bit set the key leaves night_vision as it is, whether on or off.
	if (!(falxon_avionics_damage & failed_pnvs))
		night_vision = !night_vision;
}

void store_reference_key(input_event *) { store_hud_reference(); }
void clear_reference_key(input_event *) { clear_hud_reference(); }

void padlock_key(input_event *)
{
	// The padlock code is shared, so it is given the Falxon's own function for setting the lock.
	padlock_gunship_target(set_falxon_target_acquisition_lock);
}

void gun_key(input_event *)
{
	// There may be no gunship entity, and the gun may be unavailable; in both cases the selected
	// weapon stays as it was.
	entity *gunship = get_gunship_entity();
	if (gunship && check_weapon_available(gunship, WEAPON_M230_30MM_ROUND))
		select_gunship_weapon(WEAPON_M230_30MM_ROUND);
}

void ir_jammer_key(input_event *) { toggle_falxon_ir_jammer(); }
void radar_jammer_key(input_event *) { toggle_falxon_radar_jammer(); }

// ---- MFD pages ----

void next_left_mfd_key(input_event *) { select_next_left_falxon_mfd_mode(); }
void previous_left_mfd_key(input_event *) { select_previous_left_falxon_mfd_mode(); }
// Switches a lit display off, and an unlit one to the page that follows off, TSD. The page shown
// before is not remembered.
void toggle_left_mfd_key(input_event *) { toggle_left_falxon_mfd(); }
void next_right_mfd_key(input_event *) { select_next_right_falxon_mfd_mode(); }
void previous_right_mfd_key(input_event *) { select_previous_right_falxon_mfd_mode(); }
void toggle_right_mfd_key(input_event *) { toggle_right_falxon_mfd(); }

// Makes a left and a right handler for each page. MODE is pasted into the function bodies, so an
// expression such as get_falxon_eo_mfd_mode() is evaluated at each key press and gives the page of
// the sensor in use at that moment.
#define MFD_PAGE_KEYS(NAME, MODE) \
	void left_##NAME##_key(input_event *) { select_falxon_mfd_mode(MODE, FALXON_LEFT_MFD); } \
	void right_##NAME##_key(input_event *) { select_falxon_mfd_mode(MODE, FALXON_RIGHT_MFD); }

MFD_PAGE_KEYS(ground_radar_page, MFD_MODE_GROUND_RADAR)
MFD_PAGE_KEYS(air_radar_page, MFD_MODE_AIR_RADAR)
MFD_PAGE_KEYS(eo_page, get_falxon_eo_mfd_mode())
MFD_PAGE_KEYS(tsd_page, MFD_MODE_TSD)
MFD_PAGE_KEYS(ase_page, MFD_MODE_ASE)
MFD_PAGE_KEYS(weapon_page, MFD_MODE_WEAPON)
MFD_PAGE_KEYS(system_page, MFD_MODE_SYSTEM)
MFD_PAGE_KEYS(engine_page, MFD_MODE_ENGINE)
#undef MFD_PAGE_KEYS

constexpr int N = MODIFIER_NONE, S = MODIFIER_LEFT_SHIFT, C = MODIFIER_LEFT_CONTROL, A = MODIFIER_LEFT_ALT;
// Rows marked BOTH also receive the key's release, which the slew keys need to end their hold
// flags; the other rows react to the press alone.
constexpr int DOWN = KEY_STATE_DOWN, BOTH = KEY_STATE_EITHER;

// A key that acts under several modifiers has a row for each: numeric pad enter locks when pressed
// plain, with alt or with shift, while with control it padlocks. In the number row, control picks
// the left display and alt the right. The joystick rows reuse keyboard handlers, button row + 2
// counting as a press of numeric pad 0. The table has static lifetime, so it stays valid after it
// is handed over.
const avionics_key_binding falxon_key_bindings[] = {
	{KEY_NUMPAD_FULL_STOP, C, DOWN, system_off_key},
	{KEY_INSERT, N, DOWN, ground_radar_key},
	{KEY_HOME, N, DOWN, air_radar_key},
	{KEY_DELETE, N, DOWN, flir_key},
	{KEY_END, N, DOWN, dtv_key},
	{KEY_PAGE_DOWN, N, DOWN, dvo_key},
	{KEY_PAGE_UP, N, DOWN, ihadss_key},
	{KEY_NUMPAD_4, N, BOTH, presses[K4][PN]},
	{KEY_NUMPAD_4, S, BOTH, presses[K4][PS]},
	{KEY_NUMPAD_4, A, BOTH, presses[K4][PA]},
	{KEY_NUMPAD_6, N, BOTH, presses[K6][PN]},
	{KEY_NUMPAD_6, S, BOTH, presses[K6][PS]},
	{KEY_NUMPAD_6, A, BOTH, presses[K6][PA]},
	{KEY_NUMPAD_8, N, BOTH, presses[K8][PN]},
	{KEY_NUMPAD_8, S, BOTH, presses[K8][PS]},
	{KEY_NUMPAD_8, A, BOTH, presses[K8][PA]},
	{KEY_NUMPAD_2, N, BOTH, presses[K2][PN]},
	{KEY_NUMPAD_2, S, BOTH, presses[K2][PS]},
	{KEY_NUMPAD_2, A, BOTH, presses[K2][PA]},
	{KEY_NUMPAD_PLUS, N, DOWN, presses[KPLUS][PN]},
	{KEY_NUMPAD_PLUS, S, DOWN, presses[KPLUS][PS]},
	{KEY_NUMPAD_MINUS, N, DOWN, presses[KMINUS][PN]},
	{KEY_NUMPAD_MINUS, S, DOWN, presses[KMINUS][PS]},
	{KEY_NUMPAD_5, N, DOWN, centre_scan_key},
	{KEY_NUMPAD_5, S, DOWN, centre_scan_key},
	{KEY_NUMPAD_7, N, DOWN, allied_targets_key},
	{KEY_NUMPAD_9, N, DOWN, presses[K9][PN]},
	{KEY_NUMPAD_9, S, DOWN, presses[K9][PS]},
	{KEY_NUMPAD_3, N, DOWN, presses[K3][PN]},
	{KEY_NUMPAD_3, S, DOWN, presses[K3][PS]},
	{KEY_NUMPAD_0, N, DOWN, presses[K0][PN]},
	{KEY_NUMPAD_0, S, DOWN, presses[K0][PS]},
	{KEY_NUMPAD_1, N, DOWN, auto_target_key},
	{KEY_NUMPAD_ENTER, N, DOWN, lock_key},
	{KEY_NUMPAD_ENTER, A, DOWN, lock_key},
	{KEY_NUMPAD_ENTER, S, DOWN, lock_key},
	{KEY_NUMPAD_MULTIPLY, N, DOWN, single_sweep_key},
	{KEY_NUMPAD_DIVIDE, N, DOWN, restart_sweep_key},
	{KEY_M, N, DOWN, master_caution_key},
	{KEY_A, C, DOWN, auto_ase_page_key},
	{KEY_D, N, DOWN, declutter_forward_key},
	{KEY_D, S, DOWN, declutter_back_key},
	{KEY_E, N, DOWN, tsd_range_up_key},
	{KEY_E, S, DOWN, tsd_range_down_key},
	{KEY_L, N, DOWN, lock_on_after_launch_key},
	{KEY_N, N, DOWN, night_vision_key},
	{KEY_O, N, DOWN, store_reference_key},
	{KEY_O, C, DOWN, clear_reference_key},
	{KEY_V, N, DOWN, lights_key},
	{KEY_NUMPAD_ENTER, C, DOWN, padlock_key},
	{KEY_BACKSPACE, A, DOWN, gun_key},
	{KEY_LEFT_BRACKET, N, DOWN, next_left_mfd_key},
	{KEY_LEFT_BRACKET, S, DOWN, previous_left_mfd_key},
	{KEY_LEFT_BRACKET, C, DOWN, toggle_left_mfd_key},
	{KEY_RIGHT_BRACKET, N, DOWN, next_right_mfd_key},
	{KEY_RIGHT_BRACKET, S, DOWN, previous_right_mfd_key},
	{KEY_RIGHT_BRACKET, C, DOWN, toggle_right_mfd_key},
	{KEY_1, C, DOWN, left_ground_radar_page_key},
	{KEY_1, A, DOWN, right_ground_radar_page_key},
	{KEY_2, C, DOWN, left_air_radar_page_key},
	{KEY_2, A, DOWN, right_air_radar_page_key},
	{KEY_3, C, DOWN, left_eo_page_key},
	{KEY_3, A, DOWN, right_eo_page_key},
	{KEY_4, C, DOWN, left_tsd_page_key},
	{KEY_4, A, DOWN, right_tsd_page_key},
	{KEY_5, C, DOWN, left_ase_page_key},
	{KEY_5, A, DOWN, right_ase_page_key},
	{KEY_6, C, DOWN, left_weapon_page_key},
	{KEY_6, A, DOWN, right_weapon_page_key},
	{KEY_7, C, DOWN, left_system_page_key},
	{KEY_7, A, DOWN, right_system_page_key},
	{KEY_8, C, DOWN, left_engine_page_key},
	{KEY_8, A, DOWN, right_engine_page_key},
	{KEY_I, N, DOWN, ir_jammer_key},
	{KEY_J, N, DOWN, radar_jammer_key},
	{JOYSTICK_BUTTON_ROW + 2, N, DOWN, presses[K0][PN]},
	{JOYSTICK_BUTTON_ROW + 3, N, DOWN, padlock_key},
};
}

void set_falxon_avionics_events(void)
{
	// The count is taken from the array itself, so adding or removing a row needs no other change.
	set_avionics_key_bindings(falxon_key_bindings, static_cast<int>(std::size(falxon_key_bindings)));
}
