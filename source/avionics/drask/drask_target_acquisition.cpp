/*
 * Switches between the gunship's sensors and runs the selected one on each update. Selecting shuts
 * down the system held in target_acquisition_system, then activates the new one and sets the
 * display page to match, provided its damage bit is clear. The update applies key presses, runs
 * the sensor, refreshes the weapon lock type and ends by passing the acquisition flags to the
 * gunship. Initialisation has to come first, as it fills the radar settings and sets up the EO
 * sensor and helmet sight.
 */
#include "source/avionics/drask/drask_target_acquisition.h"

#include "engine/system/fatal.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_eo.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/mfd_modes.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

namespace
{
constexpr float pi = 3.1415927f;

const float drask_radar_ranges[] = {1000.0f, 2000.0f, 4000.0f, 6000.0f};
// Counted from the array, so a range can be added without touching the key handlers.
constexpr int number_of_drask_radar_ranges = (int)(sizeof(drask_radar_ranges) / sizeof(drask_radar_ranges[0]));

int damaged(std::uint32_t bits)
{
	// True when at least one of the given bits is set.
	return (drask_avionics_damage & bits) != 0;
}

void select_radar(int system, void (*activate)(void), int mfd_mode)
{
	// Tested before anything is set, so a damaged radar is neither activated nor given the
	// display.
	if (damaged(DRASK_DAMAGE_RADAR))
		return;
	target_acquisition_system = system;
	activate();
	set_drask_mfd_mode(mfd_mode);
	hud_mode = HUD_MODE_WEAPON;
}

void select_eo(int system, std::uint32_t damage_bit, int mfd_mode)
{
	if (damaged(damage_bit))
		return;
	target_acquisition_system = system;
	// FLIR and LLLTV share this activation; only the system value, damage bit and display page
	// tell them apart.
	activate_eo();
	set_drask_mfd_mode(mfd_mode);
	hud_mode = HUD_MODE_WEAPON;
}
}

void initialise_drask_radar(void)
{
	// Filled by position, so the order must follow radar_params. The first value, 6000, is also
	// the longest entry in drask_radar_ranges. The air radar copies all of it and changes only the
	// scan arc, to a full circle.
	const radar_params ground = {6000.0f, 0.0f, pi / 2.0f, 0.0f, pi / 3.0f, 1.0f, 8000.0f, 1, 0, 1, RADAR_SWEEP_MODE_CONTINUOUS, 0};
	radar_params air = ground;
	air.scan_arc_size = radar_full_circle;
	ground_radar = ground;
	air_radar = air;
}

void initialise_drask_target_acquisition(void)
{
	initialise_drask_radar();
	initialise_drask_eo();
	initialise_drask_hms();
}

void deinitialise_drask_target_acquisition(void)
{
	// The radars need no counterpart here, since their initialisation only assigns two settings
	// records.
	deinitialise_drask_eo();
	deinitialise_drask_hms();
}

// Only stops the sensor: target_acquisition_system, the target and the display are left for the
// caller to change.
void deselect_drask_target_acquisition_system(int system)
{
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF: break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: deactivate_ground_radar(); break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: deactivate_air_radar(); break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_LLLTV: deactivate_eo(); break;
		case TARGET_ACQUISITION_SYSTEM_HMS: deactivate_helmet_sight(); break;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

void select_drask_target_acquisition_system(int system)
{
	// Clears waiting key presses before the switch, so that those meant for the old system don't
	// act on the new one.
	reset_pending_avionics_key_presses();
	deselect_drask_target_acquisition_system(target_acquisition_system);
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF:
			target_acquisition_system = system;
			// Of all the choices, only this one drops the target here. The HUD mode is left as it
			// was.
			set_gunship_target(nullptr);
			set_drask_mfd_mode(MFD_MODE_OFF);
			break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: select_radar(system, activate_ground_radar, MFD_MODE_GROUND_RADAR); break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: select_radar(system, activate_air_radar, MFD_MODE_AIR_RADAR); break;
		case TARGET_ACQUISITION_SYSTEM_FLIR: select_eo(system, DRASK_DAMAGE_FLIR, MFD_MODE_FLIR); break;
		case TARGET_ACQUISITION_SYSTEM_LLLTV: select_eo(system, DRASK_DAMAGE_LLLTV, MFD_MODE_LLLTV); break;
		case TARGET_ACQUISITION_SYSTEM_HMS:
			if (damaged(DRASK_DAMAGE_HMS))
				return;
			target_acquisition_system = system;
			activate_helmet_sight();
			// The helmet sight has no page of its own, so the display goes off while the HUD turns
			// to weapon mode.
			set_drask_mfd_mode(MFD_MODE_OFF);
			hud_mode = HUD_MODE_WEAPON;
			break;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

void update_drask_ground_radar_keys(void)
{
	update_ground_radar_keys(drask_radar_ranges, number_of_drask_radar_ranges);
}

void update_drask_air_radar_keys(void)
{
	update_air_radar_keys(drask_radar_ranges, number_of_drask_radar_ranges);
}

void update_drask_target_acquisition(void)
{
	// Runs on every update whichever system is selected, so with the helmet sight damaged, a
	// weapon mode set by choosing a radar lasts only until the next update.
	if (damaged(DRASK_DAMAGE_HMS) && hud_mode == HUD_MODE_WEAPON)
		hud_mode = HUD_MODE_NAVIGATION;

	// One copy serves both the switch and the flags below, so they agree even if a call in between
	// changes the selection.
	const int system = target_acquisition_system;
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF:
			gunship_target_locked = 0;
			update_weapon_lock_type(system);
			// The EO sensor follows the target while another system is in use. The FLIR and LLLTV
			// case leaves this out, because there the sensor finds the target itself.
			slave_eo_to_target();
			break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR:
			// Keys come before the radar update, so a new setting counts in the same update; the
			// lock type follows once the radar has run.
			update_drask_ground_radar_keys();
			update_ground_radar();
			update_weapon_lock_type(system);
			slave_eo_to_target();
			break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR:
			update_drask_air_radar_keys();
			update_air_radar();
			update_weapon_lock_type(system);
			slave_eo_to_target();
			break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_LLLTV:
			update_drask_eo_keys(get_drask_eo_field_of_view(system));
			update_eo_target();
			update_weapon_lock_type(system);
			break;
		case TARGET_ACQUISITION_SYSTEM_HMS:
			update_drask_hms_keys();
			update_helmet_sight();
			update_weapon_lock_type(system);
			slave_eo_to_target();
			break;
		default: break;
	}

	// The last argument is true for FLIR, LLLTV and the helmet sight, and false for off and both
	// radars.
	set_gunship_acquisition_flags(system, !damaged(DRASK_DAMAGE_LASER),
		system == TARGET_ACQUISITION_SYSTEM_FLIR || system == TARGET_ACQUISITION_SYSTEM_LLLTV || system == TARGET_ACQUISITION_SYSTEM_HMS);
}

void set_drask_target_acquisition_lock(int flag)
{
	// A null pointer means there is no lock to set, and the request is ignored.
	if (int *lock = get_target_acquisition_lock())
		*lock = flag;
}
