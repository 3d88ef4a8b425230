/*
 * Turns damage bits into the Drask's visible failures and undoes them again. Random damage picks
 * bits and hands them to set_drask_avionics_damage, which walks the failure table and, for each
 * system newly failed, warns, records the bit and switches the system off where needed. Damage,
 * repairs and reloads all end in update_drask_weapon_station_damage, which makes the weapon
 * packages match the word. The flight model's own damage only produces a warning and EKRAN lines,
 * and leaves the word alone.
 */
#include "source/avionics/drask/drask_damage.h"

#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/drask/drask_target_acquisition.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/entity.h"

// Indexed by the action's value, with the name of the count itself in the extra last place.
const char *drask_failure_action_names[NUM_DRASK_FAILURE_ACTIONS + 1] = {"DRASK_FAILURE_ACTION_NONE", "DRASK_FAILURE_ACTION_ACQUISITION_OFF",
	"DRASK_FAILURE_ACTION_RADAR_JAMMER_OFF", "DRASK_FAILURE_ACTION_IR_JAMMER_OFF", "DRASK_FAILURE_ACTION_NIGHT_VISION_OFF",
	"NUM_DRASK_FAILURE_ACTIONS"};

// One row for each system bit. The order matters when several systems fail at once: rows are
// handled from the top, so the lines of the lowest failed row are the ones left on the EKRAN.
const drask_failure_row drask_failure_table[NUM_DRASK_FAILURE_ROWS] = {
	{DRASK_DAMAGE_RADAR, "RADAR", "FAILURE", 0, DRASK_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR,
		TARGET_ACQUISITION_SYSTEM_AIR_RADAR},
	{DRASK_DAMAGE_FLIR, "FLIR", "FAILURE", 1, DRASK_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_FLIR, -1},
	{DRASK_DAMAGE_LLLTV, "LLLTV", "FAILURE", 2, DRASK_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_LLLTV, -1},
	{DRASK_DAMAGE_LASER, "LASER", "FAILURE", 5, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_RADAR_JAMMER, "RD JAMMER", "FAILURE", 7, DRASK_FAILURE_ACTION_RADAR_JAMMER_OFF, -1, -1},
	{DRASK_DAMAGE_IR_JAMMER, "IR JAMMER", "FAILURE", 8, DRASK_FAILURE_ACTION_IR_JAMMER_OFF, -1, -1},
	{DRASK_DAMAGE_NAVIGATION_COMPUTER, "NAV COMP", "FAILURE", 9, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_COMMS, "COMMS", "FAILURE", 10, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_RWS, "RWS", "FAILURE", 11, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_HUD, "HUD", "FAILURE", 12, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_HMS, "HMS", "FAILURE", 13, DRASK_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_HMS, -1},
	{DRASK_DAMAGE_TV, "TV", "FAILURE", 15, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_TWD, "TWD", "FAILURE", 17, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_NVG, "NVG", "FAILURE", 30, DRASK_FAILURE_ACTION_NIGHT_VISION_OFF, -1, -1},
	{DRASK_DAMAGE_GUN, "GUN", "JAMMED", 26, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_HARDPOINT_2, "HARDPOINT", "DAMAGED", 27, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_HARDPOINT_0, "HARDPOINT", "DAMAGED", 27, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_HARDPOINT_3, "HARDPOINT", "DAMAGED", 27, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_HARDPOINT_1, "HARDPOINT", "DAMAGED", 27, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_CHAFF, "CHAFF", "DAMAGED", 28, DRASK_FAILURE_ACTION_NONE, -1, -1},
	{DRASK_DAMAGE_FLARES, "FLARES", "DAMAGED", 29, DRASK_FAILURE_ACTION_NONE, -1, -1},
};

namespace
{
// Scales a random value of 0 to 32767 to the range 0 to 1, both ends included.
constexpr float random_fraction_scale = 1.0f / 32767.0f;

// The weapon packages that follow the word: station, weapon sub type (0 the station's
// whole) and the bit.
struct weapon_station_damage
{
	int station;
	int weapon_type;
	std::uint32_t mask;
};

// The gun has a row for each of its two round types, so one bit disables both. Chaff and flares
// share station 5 but fail separately, each by its weapon type.
const weapon_station_damage weapon_station_damages[] = {
	{4, WEAPON_2A42_30MM_HE_ROUND, DRASK_DAMAGE_GUN},
	{4, WEAPON_2A42_30MM_AP_ROUND, DRASK_DAMAGE_GUN},
	{2, 0, DRASK_DAMAGE_HARDPOINT_2},
	{0, 0, DRASK_DAMAGE_HARDPOINT_0},
	{3, 0, DRASK_DAMAGE_HARDPOINT_3},
	{1, 0, DRASK_DAMAGE_HARDPOINT_1},
	{5, WEAPON_CHAFF, DRASK_DAMAGE_CHAFF},
	{5, WEAPON_FLARE, DRASK_DAMAGE_FLARES},
};

struct dynamics_damage_message
{
	int damage;
	const char *line_1;
	const char *line_2;
};

// Several bits may be set in one call, and the last matching row here is the one that stays on the
// EKRAN.
const dynamics_damage_message dynamics_damage_messages[] = {
	{DYNAMICS_DAMAGE_MAIN_ROTOR, "MAIN RTR", "DAMAGED"},
	{DYNAMICS_DAMAGE_TAIL_ROTOR, "TAIL RTR", "DAMAGED"},
	{DYNAMICS_DAMAGE_LEFT_ENGINE, "ENGINE 1", "DAMAGED"},
	{DYNAMICS_DAMAGE_RIGHT_ENGINE, "ENGINE 2", "DAMAGED"},
	{DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE, "ENGINE 1", "FIRE"},
	{DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE, "ENGINE 2", "FIRE"},
	{DYNAMICS_DAMAGE_LOW_HYDRAULICS, "LOW HYDRA", "PRESSURE"},
	{DYNAMICS_DAMAGE_STABILISER, "STABILISR", "FAILURE"},
	{DYNAMICS_DAMAGE_FUEL_LEAK, "FUEL LEAK", ""},
	{DYNAMICS_DAMAGE_LOW_OIL_PRESSURE, "LOW OIL", "PRESSURE"},
	{DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE, "HIGH OIL", "PRESSURE"},
};

void apply_failure_action(const drask_failure_row &row)
{
	switch (row.action)
	{
		case DRASK_FAILURE_ACTION_ACQUISITION_OFF:
			// Turns acquisition off only when the failed system is the one in use. A FLIR failure
			// while the ground radar is selected leaves the radar running.
			if (target_acquisition_system == row.system_1 || target_acquisition_system == row.system_2)
				select_drask_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_OFF);
			break;
		case DRASK_FAILURE_ACTION_RADAR_JAMMER_OFF: set_gunship_jammer(INT_TYPE_RADAR_JAMMER_ON, 0); break;
		case DRASK_FAILURE_ACTION_IR_JAMMER_OFF: set_gunship_jammer(INT_TYPE_INFRA_RED_JAMMER_ON, 0); break;
		case DRASK_FAILURE_ACTION_NIGHT_VISION_OFF: night_vision = 0; break;
		default: break;
	}
}

void clear_failure_lines(void)
{
	set_drask_ekran_lines("", "", nullptr, nullptr);
}
}

// Levels 0, 1 and 2 draw one, two and three bits; another level is reported as a fatal error. The
// draws may repeat or hit a bit no system uses, so fewer systems may fail. At level 2, draws of 3,
// 3 and 10 give 0x408, and only the LLLTV fails.
void damage_drask_avionics(int damage_level)
{
	int failures;
	switch (damage_level)
	{
		case 0: failures = 1; break;
		case 1: failures = 2; break;
		case 2: failures = 3; break;
		default: report_fatal_error("Invalid damage_level = %d", damage_level); return;
	}
	std::uint32_t bits = 0;
	for (int i = 0; i < failures; i++)
		bits |= 1u << (get_random_value() % 32);
	set_drask_avionics_damage(bits);
}

// Takes bits to add to the word, not a new word. With the word at 0x1, bits of 0x3 skip the radar,
// which has already failed, and add the FLIR, giving 0x3. Bits without a table row are dropped.
void set_drask_avionics_damage(std::uint32_t bits)
{
	entity *gunship = get_gunship_entity();
	for (const drask_failure_row &row : drask_failure_table)
	{
		// A system that has already failed must not warn, speak or replace the EKRAN lines a
		// second time.
		if (!(bits & row.mask) || (drask_avionics_damage & row.mask))
			continue;
		start_drask_master_warning();
		drask_avionics_damage |= row.mask;
		if (current_flight_dynamics)
			apply_dynamics_damage(DYNAMICS_DAMAGE_AVIONICS, 0);
		set_drask_ekran_lines(row.line_1, row.line_2, nullptr, nullptr);
		if (gunship)
			play_client_server_warning_message(gunship, row.speech);
		apply_failure_action(row);
	}
	// Once after the loop is enough, as the update reads the whole word.
	update_drask_weapon_station_damage();
}

void update_drask_weapon_station_damage(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// Every entry is sent, with 1 for failed and 0 for working, so the same call also brings back
	// stations that were repaired or reloaded.
	for (const weapon_station_damage &w : weapon_station_damages)
		damage_client_server_weapon_package(gunship, w.station, w.weapon_type, (drask_avionics_damage & w.mask) != 0);
	// Has to come after the packages are updated, since that can make the selected weapon
	// unavailable. The selection then moves on to the next available one.
	const int selected = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	if (selected != WEAPON_NO_WEAPON && !check_weapon_available(gunship, selected))
		select_gunship_weapon(get_next_available_weapon(gunship));
}

void repair_drask_avionics(void)
{
	clear_failure_lines();
	fire_extinguisher_used = 0;
	// Clears each system's bit and keeps the rest: 0x400408 becomes 0x400, with the gun and the
	// LLLTV working again.
	drask_avionics_damage &= DRASK_DAMAGE_UNUSED_BITS;
	update_drask_weapon_station_damage();
}

void partially_repair_drask_avionics(void)
{
	clear_failure_lines();
	fire_extinguisher_used = 0;
	for (const drask_failure_row &row : drask_failure_table)
	{
		if (!(drask_avionics_damage & row.mask))
			continue;
		// Cleared first and set again by the draw below, separately for each failure. A random
		// value of 29491 scales to just over 0.9 and keeps the failure, while 29490 falls just
		// under and repairs it.
		drask_avionics_damage &= ~row.mask;
		// about one failure in ten survives the repair
		if ((float)get_random_value() * random_fraction_scale > 0.9f)
			drask_avionics_damage |= row.mask;
	}
	update_drask_weapon_station_damage();
}

// Does not clear the station bits itself. They must be gone from the word before this call, or the
// update would mark the same stations as damaged again.
void reset_drask_weapon_stations_after_reload(void)
{
	clear_failure_lines();
	update_drask_weapon_station_damage();
}

// Each matching row overwrites the lines of the one before, so main rotor damage together with a
// fuel leak ends up showing the fuel leak.
void show_drask_dynamics_damage(int damage)
{
	for (const dynamics_damage_message &m : dynamics_damage_messages)
	{
		if (!(damage & m.damage))
			continue;
		start_drask_master_warning();
		set_drask_ekran_lines(m.line_1, m.line_2, nullptr, nullptr);
	}
}
