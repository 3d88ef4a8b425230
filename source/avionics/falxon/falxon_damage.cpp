/*
 * Keeps the set of failed avionics in falxon_avionics_damage and carries out what each failure
 * brings. falxon_failure_table drives it: for a bit that newly fails, its row gives the upfront
 * text, the spoken warning and the action. Weapon stations are handled apart, worked out again
 * from the whole set after each change. Repairs clear bits first, and only then reset the displays
 * and stations that depend on them.
 */
#include "source/avionics/falxon/falxon_damage.h"

#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_target_acquisition.h"
#include "source/avionics/falxon/falxon_upfront.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/entity.h"

// There is one more name than there are actions, because the count itself has a name at the end. A
// new action needs its name before that last one.
const char *falxon_failure_action_names[NUM_FALXON_FAILURE_ACTIONS + 1] = {"FALXON_FAILURE_ACTION_NONE", "FALXON_FAILURE_ACTION_ACQUISITION_OFF",
	"FALXON_FAILURE_ACTION_RADAR_JAMMER_OFF", "FALXON_FAILURE_ACTION_IR_JAMMER_OFF", "FALXON_FAILURE_ACTION_LEFT_MFD_DAMAGED",
	"FALXON_FAILURE_ACTION_RIGHT_MFD_DAMAGED", "FALXON_FAILURE_ACTION_NIGHT_VISION_OFF", "FALXON_FAILURE_ACTION_WEAPON_STATION",
	"NUM_FALXON_FAILURE_ACTIONS"};

// In each row -1 marks a system or station that does not apply. Chaff and flares share station 7
// and are told apart by the weapon type in the last column. Rows are handled from top to bottom,
// so when several parts fail at once their texts are sent in this order.
const falxon_failure_row falxon_failure_table[NUM_FALXON_FAILURE_ROWS] = {
	{FALXON_DAMAGE_RADAR, "RADAR FAILURE", "", 0, FALXON_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR,
		TARGET_ACQUISITION_SYSTEM_AIR_RADAR, -1, 0},
	{FALXON_DAMAGE_FLIR, "FLIR FAILURE", "", 1, FALXON_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_FLIR, -1, -1, 0},
	{FALXON_DAMAGE_DTV, "DTV FAILURE", "", 3, FALXON_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_DTV, -1, -1, 0},
	{FALXON_DAMAGE_DVO, "DVO FAILURE", "", 4, FALXON_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_DVO, -1, -1, 0},
	{FALXON_DAMAGE_LASER_DESIGNATOR, "LASER DESIG", "FAILURE", 6, FALXON_FAILURE_ACTION_NONE, -1, -1, -1, 0},
	{FALXON_DAMAGE_RADAR_JAMMER, "RADAR JAMMER", "FAILURE", 7, FALXON_FAILURE_ACTION_RADAR_JAMMER_OFF, -1, -1, -1, 0},
	{FALXON_DAMAGE_IR_JAMMER, "IR JAMMER", "FAILURE", 8, FALXON_FAILURE_ACTION_IR_JAMMER_OFF, -1, -1, -1, 0},
	{FALXON_DAMAGE_NAVIGATION_COMPUTER, "NAV COMPUTER", "FAILURE", 9, FALXON_FAILURE_ACTION_NONE, -1, -1, -1, 0},
	{FALXON_DAMAGE_COMMS, "COMMS FAILURE", "", 10, FALXON_FAILURE_ACTION_NONE, -1, -1, -1, 0},
	{FALXON_DAMAGE_RADAR_WARNING, "RADAR WARNING", "FAILURE", 11, FALXON_FAILURE_ACTION_NONE, -1, -1, -1, 0},
	{FALXON_DAMAGE_IHADSS, "IHADSS FAILURE", "", 14, FALXON_FAILURE_ACTION_ACQUISITION_OFF, TARGET_ACQUISITION_SYSTEM_IHADSS, -1, -1, 0},
	{FALXON_DAMAGE_LEFT_MFD, "MFD FAILURE", "", 16, FALXON_FAILURE_ACTION_LEFT_MFD_DAMAGED, -1, -1, -1, 0},
	{FALXON_DAMAGE_RIGHT_MFD, "MFD FAILURE", "", 16, FALXON_FAILURE_ACTION_RIGHT_MFD_DAMAGED, -1, -1, -1, 0},
	{FALXON_DAMAGE_PNVS, "PNVS FAILURE", "", 31, FALXON_FAILURE_ACTION_NIGHT_VISION_OFF, -1, -1, -1, 0},
	{FALXON_DAMAGE_GUN, "GUN JAMMED", "", 26, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 6, 0},
	{FALXON_DAMAGE_HARDPOINT_4, "HARDPOINT", "DAMAGED", 27, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 4, 0},
	{FALXON_DAMAGE_HARDPOINT_2, "HARDPOINT", "DAMAGED", 27, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 2, 0},
	{FALXON_DAMAGE_HARDPOINT_0, "HARDPOINT", "DAMAGED", 27, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 0, 0},
	{FALXON_DAMAGE_HARDPOINT_5, "HARDPOINT", "DAMAGED", 27, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 5, 0},
	{FALXON_DAMAGE_HARDPOINT_3, "HARDPOINT", "DAMAGED", 27, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 3, 0},
	{FALXON_DAMAGE_HARDPOINT_1, "HARDPOINT", "DAMAGED", 27, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 1, 0},
	{FALXON_DAMAGE_CHAFF_DISPENSER, "CHAFF DISPNSR", "DAMAGED", 28, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 7, WEAPON_CHAFF},
	{FALXON_DAMAGE_FLARE_DISPENSER, "FLARE DISPNSR", "DAMAGED", 29, FALXON_FAILURE_ACTION_WEAPON_STATION, -1, -1, 7, WEAPON_FLARE},
};

namespace
{
// This is 1 / 32767, so a draw from 0 to 32767 becomes a fraction from 0 to 1. In the partial
// repair 29490 gives just under 0.9 and mends the part, while 29491 gives just over and leaves it
// failed.
constexpr float random_fraction_scale = 3.0518509e-5f;

struct dynamics_damage_message
{
	int damage;
	const char *line_1;
	const char *line_2;
	int master_caution;
};

const dynamics_damage_message dynamics_damage_messages[] = {
	{DYNAMICS_DAMAGE_MAIN_ROTOR, "MAIN ROTOR", "DAMAGED", 1},
	{DYNAMICS_DAMAGE_TAIL_ROTOR, "TAIL ROTOR", "DAMAGED", 1},
	{DYNAMICS_DAMAGE_LEFT_ENGINE, "ENGINE 1", "DAMAGED", 1},
	{DYNAMICS_DAMAGE_RIGHT_ENGINE, "ENGINE 2", "DAMAGED", 1},
	{DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE, "ENGINE 1 FIRE", "", 1},
	{DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE, "ENGINE 2 FIRE", "", 1},
	{DYNAMICS_DAMAGE_LOW_HYDRAULICS, "HYDRAULICS", "PRESSURE LOW", 0},
	{DYNAMICS_DAMAGE_STABILISER, "STABILISER", "FAILURE", 0},
	{DYNAMICS_DAMAGE_FUEL_LEAK, "FUEL LEAK", "", 0},
	{DYNAMICS_DAMAGE_LOW_OIL_PRESSURE, "LOW OIL", "PRESSURE", 0},
	{DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE, "HIGH OIL", "PRESSURE", 0},
};

void apply_failure_action(const falxon_failure_row &row)
{
	switch (row.action)
	{
		case FALXON_FAILURE_ACTION_ACQUISITION_OFF:
			// The system is switched off only if it is the one in use; losing the radar, for
			// example, ends either the ground or the air mode but leaves a selected FLIR running.
			if (target_acquisition_system == row.system_1 || target_acquisition_system == row.system_2)
				select_falxon_target_acquisition_system(TARGET_ACQUISITION_SYSTEM_OFF);
			break;
		case FALXON_FAILURE_ACTION_RADAR_JAMMER_OFF: set_gunship_jammer(INT_TYPE_RADAR_JAMMER_ON, 0); break;
		case FALXON_FAILURE_ACTION_IR_JAMMER_OFF: set_gunship_jammer(INT_TYPE_INFRA_RED_JAMMER_ON, 0); break;
		case FALXON_FAILURE_ACTION_LEFT_MFD_DAMAGED: select_falxon_mfd_mode(MFD_MODE_DAMAGED, FALXON_LEFT_MFD); break;
		case FALXON_FAILURE_ACTION_RIGHT_MFD_DAMAGED: select_falxon_mfd_mode(MFD_MODE_DAMAGED, FALXON_RIGHT_MFD); break;
		case FALXON_FAILURE_ACTION_NIGHT_VISION_OFF: night_vision = 0; break;
		// Weapon station rows end up here on purpose along with those without an action:
		// update_falxon_weapon_station_damage deals with them.
		default: break;
	}
}

// A display that comes back from a failure starts off, not on its old page.
void restore_repaired_mfds(std::uint32_t before)
{
	// Compares the bits from before the repair with those now, so it has to be called after the
	// clearing. A display that is still damaged, or never was, keeps its mode.
	if ((before & FALXON_DAMAGE_LEFT_MFD) && !(falxon_avionics_damage & FALXON_DAMAGE_LEFT_MFD))
		select_falxon_mfd_mode(MFD_MODE_OFF, FALXON_LEFT_MFD);
	if ((before & FALXON_DAMAGE_RIGHT_MFD) && !(falxon_avionics_damage & FALXON_DAMAGE_RIGHT_MFD))
		select_falxon_mfd_mode(MFD_MODE_OFF, FALXON_RIGHT_MFD);
}
}

void damage_falxon_avionics(int damage_level)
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
	// The number of draws is an upper limit on new failures. The same bit can come up twice, and
	// one that has already failed or that no row holds changes nothing.
	for (int i = 0; i < failures; i++)
		bits |= 1u << (get_random_value() & 31);
	set_falxon_avionics_damage(bits);
}

// Adds failures and never clears any: bits missing from the argument stay as they are. Parts that
// have already failed are passed over, so their warnings and actions are not repeated.
void set_falxon_avionics_damage(std::uint32_t bits)
{
	entity *gunship = get_gunship_entity();
	for (const falxon_failure_row &row : falxon_failure_table)
	{
		if (!(bits & row.mask) || (falxon_avionics_damage & row.mask))
			continue;
		// The failure is recorded before its action runs, so whatever the action calls already
		// finds the bit set.
		falxon_avionics_damage |= row.mask;
		if (current_flight_dynamics)
			apply_dynamics_damage(DYNAMICS_DAMAGE_AVIONICS, 0);
		set_falxon_upfront_lines(row.line_1, row.line_2, nullptr, nullptr);
		if (gunship)
			play_client_server_warning_message(gunship, row.speech);
		apply_failure_action(row);
	}
	// Done once after the loop, when all the new bits are in, so that a replacement weapon is not
	// picked from a station about to fail.
	update_falxon_weapon_station_damage();
}

void update_falxon_weapon_station_damage(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// Every station row is sent with its present state, damaged or not, so the same call serves
	// for damage, repair and reload.
	for (const falxon_failure_row &row : falxon_failure_table)
		if (row.action == FALXON_FAILURE_ACTION_WEAPON_STATION)
			damage_client_server_weapon_package(gunship, row.station, row.weapon_type, (falxon_avionics_damage & row.mask) != 0);
	const int selected = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	// The selected weapon may have been on a station that has just failed, so the choice moves to
	// the next one available.
	if (selected != WEAPON_NO_WEAPON && !check_weapon_available(gunship, selected))
		select_gunship_weapon(get_next_available_weapon(gunship));
}

// Clears the failures but does not switch back on what they turned off: jammers, night vision and
// the acquisition system stay as they are.
void repair_falxon_avionics(void)
{
	set_falxon_upfront_lines("", "", nullptr, nullptr);
	fire_extinguisher_used = 0;
	// Taken before the bits are cleared, since it is the only record of which displays had failed.
	const std::uint32_t before = falxon_avionics_damage;
	falxon_avionics_damage &= ~FALXON_DAMAGE_USED_BITS;
	restore_repaired_mfds(before);
	update_falxon_weapon_station_damage();
}

void partially_repair_falxon_avionics(void)
{
	set_falxon_upfront_lines("", "", nullptr, nullptr);
	fire_extinguisher_used = 0;
	const std::uint32_t before = falxon_avionics_damage;
	for (int bit = 0; bit < 32; bit++)
	{
		const std::uint32_t mask = 1u << bit;
		// Random values are drawn only for parts that have failed, and each is decided on its own,
		// so a repair can mend all of them or none.
		if (!(falxon_avionics_damage & mask))
			continue;
		// about one failure in ten survives the repair
		if ((float)get_random_value() * random_fraction_scale <= 0.9f)
			falxon_avionics_damage &= ~mask;
	}
	restore_repaired_mfds(before);
	update_falxon_weapon_station_damage();
}

void reset_falxon_weapon_stations_after_reload(void)
{
	set_falxon_upfront_lines("", "", nullptr, nullptr);
	// Only the bits tied to reloading are cleared. Other failures remain, and the fire
	// extinguisher is not renewed as it is in the two repairs.
	falxon_avionics_damage &= ~FALXON_DAMAGE_RELOADED_BITS;
	update_falxon_weapon_station_damage();
}

void show_falxon_dynamics_damage(int damage)
{
	// damage may hold several bits. Each match sends its text in table order, so a later match
	// follows an earlier one on the same lines, and one serious match is enough to start the
	// master caution.
	for (const dynamics_damage_message &m : dynamics_damage_messages)
	{
		if (!(damage & m.damage))
			continue;
		set_falxon_upfront_lines(m.line_1, m.line_2, nullptr, nullptr);
		if (m.master_caution)
			start_falxon_master_caution();
	}
}
