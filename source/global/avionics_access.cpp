/*
 * Keeps one table of functions through which other modules reach the player's avionics without
 * depending on them. Installing starts from the defaults and overlays the members given, so a
 * caller can call an entry without testing it for null. The getter returns a reference to the
 * table itself, so a kept reference sees later installations too.
 */
#include "source/global/avionics_access.h"
#include "engine/system/hook_registry.h"

namespace
{
void no_avionics(void) {}
void no_damage(entity *, int) {}
void no_weapon_reset(int) {}
void no_dynamics_damage(int) {}
void no_repair(entity *) {}
int not_held(void)
{
	return 0;
}
int radio_works(void)
{
	return 1;
}
void no_threat_warning(entity *) {}
void no_turret(object_3d_instance *) {}

// Filled by position, so the order must follow the struct. Several entries share a type, and the
// compiler would not notice two of them being swapped.
const avionics_access_functions defaults = {no_avionics, no_avionics, no_avionics, no_damage, no_weapon_reset, no_dynamics_damage, no_repair, no_repair,
	no_avionics, no_repair, not_held, radio_works, no_threat_warning, no_turret};
avionics_access_functions installed = defaults;
REGISTER_HOOK_TABLE_WITH_DEFAULTS(installed, defaults, "avionics access");

template <typename F>
void take(F &slot, F given)
{
	if (given)
		slot = given;
}
}

void set_avionics_access_functions(const avionics_access_functions *functions)
{
	// Resetting first keeps functions of an earlier installation from lingering in members that
	// the new table leaves null.
	installed = defaults;
	if (!functions)
		return;
	take(installed.initialise_avionics, functions->initialise_avionics);
	take(installed.deinitialise_avionics, functions->deinitialise_avionics);
	take(installed.update_avionics, functions->update_avionics);
	take(installed.damage_gunship_avionics, functions->damage_gunship_avionics);
	take(installed.reset_player_weapon_avionics, functions->reset_player_weapon_avionics);
	take(installed.show_gunship_dynamics_damage, functions->show_gunship_dynamics_damage);
	take(installed.repair_gunship_avionics, functions->repair_gunship_avionics);
	take(installed.partially_repair_gunship_avionics, functions->partially_repair_gunship_avionics);
	take(installed.clear_fire_extinguisher_used, functions->clear_fire_extinguisher_used);
	take(installed.notify_gunship_weapons_reloaded, functions->notify_gunship_weapons_reloaded);
	take(installed.get_fire_held, functions->get_fire_held);
	take(installed.check_gunship_comms_working, functions->check_gunship_comms_working);
	take(installed.notify_gunship_new_threat, functions->notify_gunship_new_threat);
	take(installed.animate_gunship_eo_turret, functions->animate_gunship_eo_turret);
}

const avionics_access_functions &get_avionics_access_functions(void)
{
	return installed;
}
