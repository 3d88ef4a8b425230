#pragma once
// Weapon selection, the fire state that the fire keys feed and the gunships' weapon
// firing consumes, the rocket salvo size and the weapon lock type.

enum weapon_lock_types
{
	WEAPON_LOCK_NO_ACQUIRE,
	WEAPON_LOCK_NO_WEAPON,
	WEAPON_LOCK_NO_TARGET,
	WEAPON_LOCK_INVALID_TARGET,
	WEAPON_LOCK_SEEKER_LIMIT,
	WEAPON_LOCK_NO_LOS,
	WEAPON_LOCK_NO_BORESIGHT,
	WEAPON_LOCK_MIN_RANGE,
	WEAPON_LOCK_MAX_RANGE,
	WEAPON_LOCK_VALID,
	NUM_WEAPON_LOCK_TYPES
};

extern const char *weapon_lock_type_names[NUM_WEAPON_LOCK_TYPES + 1];
// The HUD's text of each lock type.
extern const char *weapon_lock_type_texts[NUM_WEAPON_LOCK_TYPES];

extern int fire_held;
extern int pending_fire_requests;
extern int salvo_rounds_remaining;
extern int rocket_salvo_size;
extern int weapon_lock_type;

void initialise_gunship_weapons(void);
void select_gunship_weapon(int weapon_type);
void select_next_rocket_salvo_size(void);
void select_previous_rocket_salvo_size(void);
void update_weapon_lock_type(int system);
// The selected weapon was set on the gunship: the salvo under way ends, the HUD shows
// the weapon mode with a weapon and the navigation mode without.
void reset_player_weapon_avionics(int weapon_selected);
