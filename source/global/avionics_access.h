#pragma once
// The player's avionics as the modules below them see them: the helicopter's gunship
// switch and update, its collision damage, the weapon selection, the flight model's
// damage and repairs, the weapon packages and the radio. The start-up installs the
// avionics' functions; until then there are no avionics: nothing happens, the fire key
// is not held and the radio works.

struct entity;
struct object_3d_instance;

struct avionics_access_functions
{
	void (*initialise_avionics)(void);
	void (*deinitialise_avionics)(void);
	void (*update_avionics)(void);
	// a helicopter with a player took damage (level 0, 1 or 2)
	void (*damage_gunship_avionics)(entity *helicopter, int damage_level);
	// the player's gunship's selected weapon was set (1: a weapon, 0: none)
	void (*reset_player_weapon_avionics)(int weapon_selected);
	// new flight model damage bits of the player's gunship
	void (*show_gunship_dynamics_damage)(int damage);
	// the flight model repaired the avionics, fully or by chance
	void (*repair_gunship_avionics)(entity *gunship);
	void (*partially_repair_gunship_avionics)(entity *gunship);
	// the flight model repaired the fire extinguisher: it may be used again
	void (*clear_fire_extinguisher_used)(void);
	// the player's gunship's weapon packages were (re)filled
	void (*notify_gunship_weapons_reloaded)(entity *gunship);
	int (*get_fire_held)(void);
	// 1 while the gunship's radio works
	int (*check_gunship_comms_working)(void);
	// a weapon or emitter with a threat type took the player's gunship as its target
	void (*notify_gunship_new_threat)(entity *threat);
	// the player's gunship's sensor turret posed on its model before the draw
	void (*animate_gunship_eo_turret)(object_3d_instance *instance);
};

// Null restores the defaults; a null member keeps its default.
void set_avionics_access_functions(const avionics_access_functions *functions);
const avionics_access_functions &get_avionics_access_functions(void);
