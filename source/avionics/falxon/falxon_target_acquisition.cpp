/*
 * Switches the gunship between its target acquisition systems and runs the chosen one once per
 * update. Selecting a system first shuts down the one in target_acquisition_system, then checks
 * the new one's damage bit before activating it and bringing up its page and HUD mode. Each update
 * applies the key presses, runs the sensor, and derives the weapon lock type from the result. It
 * ends by publishing the acquisition flags. The lock and radar switches at the end hand over to
 * code shared with other avionics.
 */
#include "source/avionics/falxon/falxon_target_acquisition.h"

#include "engine/system/fatal.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_eo.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

namespace
{
// Masks for falxon_avionics_damage. One bit covers both radars, while the FLIR, DTV and DVO each
// have their own.
constexpr std::uint32_t failed_radar = 0x1;
constexpr std::uint32_t failed_flir = 0x4;
constexpr std::uint32_t failed_dtv = 0x8;
constexpr std::uint32_t failed_dvo = 0x10;
constexpr std::uint32_t failed_laser_designator = 0x40;
constexpr std::uint32_t failed_ihadss = 0x4000;

// The range steps offered to the key handling of both radars. The count below is taken from the
// array, so a step can be added here alone.
const float falxon_radar_ranges[] = {500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f};
constexpr int number_of_falxon_radar_ranges = (int)(sizeof(falxon_radar_ranges) / sizeof(falxon_radar_ranges[0]));
constexpr float pi = 3.1415927f;

int failed(std::uint32_t bits)
{
	return (falxon_avionics_damage & bits) != 0;
}

// Keeps the EO sensor on the target while another system, or none, is in use. The FLIR, DTV and
// DVO cases leave this out, since there the sensor is worked by its own keys.
void follow_with_eo(void)
{
	slave_eo_to_target();
	update_falxon_eo_auto_zoom();
}

}

void initialise_falxon_radar(void)
{
	// The values are matched to radar_params by position, so they depend on the order of its
	// members. The air radar copies them and differs only in its full-circle scan arc.
	const radar_params ground = {8000.0f, 0.0f, pi / 2.0f, 0.0f, pi / 3.0f, 1.0f, 10000.0f, 1, 0, 1, RADAR_SWEEP_MODE_CONTINUOUS, 0};
	radar_params air = ground;
	air.scan_arc_size = radar_full_circle;
	ground_radar = ground;
	air_radar = air;
}

void initialise_falxon_target_acquisition(void)
{
	initialise_falxon_radar();
	// the sensor in use starts as the FLIR; the sensor's own set-up gives the rest
	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_FLIR;
	initialise_falxon_eo();
	initialise_falxon_helmet_sight();
}

void deinitialise_falxon_target_acquisition(void)
{
	deinitialise_falxon_eo();
}

// Shuts the device down but leaves target_acquisition_system alone; the selecting function writes
// that. The three EO systems share one sensor and so one shutdown call.
void deselect_falxon_target_acquisition_system(int system)
{
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF: break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: deactivate_ground_radar(); break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: deactivate_air_radar(); break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO: deactivate_eo(); break;
		case TARGET_ACQUISITION_SYSTEM_IHADSS: deactivate_helmet_sight(); break;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

void select_falxon_target_acquisition_system(int system)
{
	reset_pending_avionics_key_presses();
	// Has to come before the switch, which overwrites the old system's number. It also has to
	// precede activation: going from FLIR to DTV, a later deactivate_eo would shut down the sensor
	// just started.
	deselect_falxon_target_acquisition_system(target_acquisition_system);
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF:
			target_acquisition_system = system;
			// Only switching off drops the target here; the other cases do not touch it directly.
			set_gunship_target(nullptr);
			break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR:
			if (failed(failed_radar))
				return;
			target_acquisition_system = system;
			activate_ground_radar();
			show_falxon_mfd_ground_radar_page();
			hud_mode = HUD_MODE_WEAPON;
			break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR:
			if (failed(failed_radar))
				return;
			target_acquisition_system = system;
			activate_air_radar();
			show_falxon_mfd_air_radar_page();
			hud_mode = HUD_MODE_WEAPON;
			break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
		{
			// The sensor is shared but the damage is not: a failed FLIR still lets the DTV or DVO
			// be chosen.
			const std::uint32_t bit = system == TARGET_ACQUISITION_SYSTEM_FLIR ? failed_flir : system == TARGET_ACQUISITION_SYSTEM_DTV ? failed_dtv : failed_dvo;
			if (failed(bit))
				return;
			target_acquisition_system = system;
			activate_eo();
			show_falxon_mfd_eo_page();
			hud_mode = HUD_MODE_WEAPON;
			break;
		}
		case TARGET_ACQUISITION_SYSTEM_IHADSS:
			if (failed(failed_ihadss))
				return;
			target_acquisition_system = system;
			// Unlike the radars and the EO sensors, the helmet sight brings up no MFD page.
			activate_helmet_sight();
			hud_mode = HUD_MODE_WEAPON;
			break;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

void update_falxon_ground_radar_keys(void)
{
	update_ground_radar_keys(falxon_radar_ranges, number_of_falxon_radar_ranges);
}

void update_falxon_air_radar_keys(void)
{
	update_air_radar_keys(falxon_radar_ranges, number_of_falxon_radar_ranges);
}

// The order within each case matters: keys first, so that a press acts in the same update, then
// the sensor, then the lock type that depends on it, and last the EO sensor that follows the
// target.
void update_falxon_target_acquisition(void)
{
	// Read once, so the flags at the end describe the system that was run even if a call in
	// between changes the selection.
	const int system = target_acquisition_system;
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF:
			gunship_target_locked = 0;
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR:
			update_falxon_ground_radar_keys();
			update_ground_radar();
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR:
			update_falxon_air_radar_keys();
			update_air_radar();
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
			update_falxon_eo_keys(system);
			update_eo_target();
			update_weapon_lock_type(system);
			break;
		case TARGET_ACQUISITION_SYSTEM_IHADSS:
			update_helmet_sight_target_keys();
			update_helmet_sight();
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		default: break;
	}

	// The last argument is 1 for the three EO systems and the helmet sight, and 0 for the radars
	// and for none.
	set_gunship_acquisition_flags(system, !failed(failed_laser_designator),
		system == TARGET_ACQUISITION_SYSTEM_FLIR || system == TARGET_ACQUISITION_SYSTEM_DTV || system == TARGET_ACQUISITION_SYSTEM_DVO ||
			system == TARGET_ACQUISITION_SYSTEM_IHADSS);
}

void set_falxon_target_acquisition_lock(int flag)
{
	// A null pointer means there is no lock to set, and the call then does nothing.
	if (int *lock = get_target_acquisition_lock())
		*lock = flag;
}

void toggle_falxon_target_acquisition_lock(void)
{
	if (int *lock = get_target_acquisition_lock())
		*lock = !*lock;
}

void toggle_falxon_radar_auto_target(void)
{
	toggle_radar_auto_target();
}

void toggle_falxon_radar_single_sweep(void)
{
	toggle_radar_single_sweep();
}

void restart_falxon_radar_single_sweep(void)
{
	restart_radar_single_sweep();
}

void toggle_falxon_air_radar_allied_targets(void)
{
	toggle_air_radar_allied_targets();
}

void centre_falxon_scan(void)
{
	centre_target_acquisition_scan();
}
