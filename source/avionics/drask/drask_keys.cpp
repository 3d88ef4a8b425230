/*
 * Binds the keyboard and a few joystick buttons to the Drask's avionics actions. Small handlers
 * here pass each press on to the target acquisition, weapon, lamp and HUD code, while the sensor
 * movement keys use handlers from a shared table of pending presses. One binding table lists each
 * key with its modifier, the key state it reacts to and its handler, and a single call installs
 * the whole table.
 */
#include "source/avionics/drask/drask_keys.h"

#include <iterator>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/drask/drask_target_acquisition.h"
#include "source/avionics/drask/drask_weapons.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/entity.h"

namespace
{
// A short name for the shared handler table, indexed by key and then by modifier; it is a
// reference, not a copy.
const pending_avionics_key_handler (&presses)[NUM_PENDING_AVIONICS_KEYS][NUM_PENDING_AVIONICS_MODIFIERS] = pending_avionics_key_handlers;
// Row and column numbers into that table, shortened so that the binding rows below stay readable.
constexpr int K4 = PENDING_AVIONICS_KEY_NUMPAD_4, K6 = PENDING_AVIONICS_KEY_NUMPAD_6, K8 = PENDING_AVIONICS_KEY_NUMPAD_8,
			  K2 = PENDING_AVIONICS_KEY_NUMPAD_2, KPLUS = PENDING_AVIONICS_KEY_NUMPAD_PLUS, KMINUS = PENDING_AVIONICS_KEY_NUMPAD_MINUS,
			  K9 = PENDING_AVIONICS_KEY_NUMPAD_9, K3 = PENDING_AVIONICS_KEY_NUMPAD_3, K0 = PENDING_AVIONICS_KEY_NUMPAD_0;
constexpr int PN = PENDING_AVIONICS_MODIFIER_NONE, PS = PENDING_AVIONICS_MODIFIER_SHIFT, PA = PENDING_AVIONICS_MODIFIER_ALT;

// The handlers ignore the event itself but must take it to fit the type the binding table stores.
void system_off_key(input_event *) { select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_OFF); }
void ground_radar_key(input_event *) { select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_GROUND_RADAR); }
void air_radar_key(input_event *) { select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_AIR_RADAR); }
void flir_key(input_event *) { select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_FLIR); }
void llltv_key(input_event *) { select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_LLLTV); }
void hms_key(input_event *) { select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_HMS); }

void centre_key(input_event *) { centre_target_acquisition_scan(); }
void allied_targets_key(input_event *) { toggle_air_radar_allied_targets(); }
void auto_target_key(input_event *) { toggle_radar_auto_target(); }
void single_sweep_key(input_event *) { toggle_radar_single_sweep(); }
void restart_sweep_key(input_event *) { restart_radar_single_sweep(); }

// The pointer leads to the lock flag of the current acquisition system. It can be null, and then
// the key does nothing.
void lock_key(input_event *)
{
	if (int *lock = get_target_acquisition_lock())
		*lock = !*lock;
}

// Hands over the Drask's own lock setter, so the general padlock code can set the lock without
// knowing the aircraft.
void padlock_key(input_event *) { padlock_gunship_target(set_drask_target_acquisition_lock); }

void master_warning_key(input_event *) { acknowledge_drask_master_warning(); }

// With the night vision damaged the key is dead in both directions: it neither turns it on nor
// off.
void night_vision_key(input_event *)
{
	if (!(drask_avionics_damage & DRASK_DAMAGE_NVG))
		night_vision = !night_vision;
}

void store_reference_key(input_event *) { store_hud_reference(); }
void clear_reference_key(input_event *) { clear_hud_reference(); }
void lights_key(input_event *) { flip_gunship_int_value(INT_TYPE_LIGHTS_ON); }

// High explosive rounds are preferred and armour piercing ones taken only when those are
// unavailable. If neither is available the current weapon stays selected.
void gun_key(input_event *)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	if (check_weapon_available(gunship, WEAPON_2A42_30MM_HE_ROUND))
		select_gunship_weapon(WEAPON_2A42_30MM_HE_ROUND);
	else if (check_weapon_available(gunship, WEAPON_2A42_30MM_AP_ROUND))
		select_gunship_weapon(WEAPON_2A42_30MM_AP_ROUND);
}

void ir_jammer_key(input_event *) { toggle_drask_ir_jammer(); }
void radar_jammer_key(input_event *) { toggle_drask_radar_jammer(); }

// These are the modifiers of the input system, unlike PN, PS and PA above, which index the pending
// table; the two sets must not be mixed.
constexpr int N = MODIFIER_NONE, S = MODIFIER_LEFT_SHIFT, C = MODIFIER_LEFT_CONTROL, A = MODIFIER_LEFT_ALT;
// DOWN rows react to the press only. BOTH rows also pass on the release, which the four direction
// keys need so that their handlers learn when a key is let go.
constexpr int DOWN = KEY_STATE_DOWN, BOTH = KEY_STATE_EITHER;

// A key reacts only with the modifiers that have a row, so some handlers appear several times:
// centring works with and without shift, and the lock with none, alt or shift, while control and
// Enter padlocks. A shared handler's row and column must match the key and modifier of its own
// line, since nothing checks this.
const avionics_key_binding drask_key_bindings[] = {
	{KEY_NUMPAD_FULL_STOP, C, DOWN, system_off_key},
	{KEY_INSERT, N, DOWN, ground_radar_key},
	{KEY_HOME, N, DOWN, air_radar_key},
	{KEY_DELETE, N, DOWN, flir_key},
	{KEY_END, N, DOWN, llltv_key},
	{KEY_PAGE_UP, N, DOWN, hms_key},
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
	{KEY_NUMPAD_5, N, DOWN, centre_key},
	{KEY_NUMPAD_5, S, DOWN, centre_key},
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
	{KEY_NUMPAD_ENTER, C, DOWN, padlock_key},
	{KEY_NUMPAD_MULTIPLY, N, DOWN, single_sweep_key},
	{KEY_NUMPAD_DIVIDE, N, DOWN, restart_sweep_key},
	{KEY_M, N, DOWN, master_warning_key},
	{KEY_N, N, DOWN, night_vision_key},
	{KEY_O, N, DOWN, store_reference_key},
	{KEY_O, C, DOWN, clear_reference_key},
	{KEY_V, N, DOWN, lights_key},
	{KEY_BACKSPACE, A, DOWN, gun_key},
	{KEY_I, N, DOWN, ir_jammer_key},
	{KEY_J, N, DOWN, radar_jammer_key},
	{JOYSTICK_BUTTON_ROW + 2, N, DOWN, presses[K0][PN]},
	{JOYSTICK_BUTTON_ROW + 3, N, DOWN, padlock_key},
};
}

// The count comes from the array itself, so a new row needs no other change. The table has static
// storage and stays valid after the call.
void set_drask_avionics_events(void)
{
	set_avionics_key_bindings(drask_key_bindings, static_cast<int>(std::size(drask_key_bindings)));
}
