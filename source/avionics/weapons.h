#pragma once
// Weapon selection, the fire state that the fire keys feed and the gunships' weapon
// firing consumes, the rocket salvo size and the weapon lock type; and what both
// gunships' threat warnings share: the threat types, the warning tones' countdown, the
// co-pilot's calls and the jammer switch.

#include "source/entity/mobile/weapon/weapon.h"

struct entity;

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

// The threat types of weapons and emitters: two missile seekers, then four radars of
// which the first is told apart in the co-pilot's calls.
enum threat_types
{
	THREAT_TYPE_NONE,
	THREAT_TYPE_RADAR_MISSILE,
	THREAT_TYPE_INFRARED_MISSILE,
	THREAT_TYPE_RADAR_1,
	THREAT_TYPE_RADAR_2,
	THREAT_TYPE_RADAR_3,
	THREAT_TYPE_RADAR_4,
};

static_assert(THREAT_TYPE_RADAR_4 + 1 == NUM_THREAT_TYPES, "a threat type without its name");

extern const char *threat_type_names[NUM_THREAT_TYPES + 1];

// The threat type an entity poses: a value outside the table poses none.
int get_entity_threat_type(entity *en);
// The co-pilot handles the jammers and the decoy calls (the global option).
int check_cpg_countermeasures_on(void);
// One of the co-pilot's calls for an incoming missile of the type (radar or infrared).
void play_cpg_missile_call(entity *gunship, int threat_type);
// The co-pilot's call for a radar lock of the type: by a fixed-wing aircraft only for the
// first radar type, at an even chance.
void play_cpg_radar_lock_call(entity *gunship, entity *threat, int threat_type);
void play_cpg_many_threats_call(entity *gunship);
// The threats on the gunship's target list: whether any is radar-guided or infrared; more
// than eight bring the co-pilot's call.
void survey_gunship_threats(entity *gunship, int *radar_threat, int *infrared_threat);
// A warning tone's time counts down; at its end the tone fades out.
void count_down_warning_tone(float *timer, entity *gunship, int sound);
// The gunship's jammer attribute set, sent only when it changes.
void set_gunship_jammer(int int_type, int state);
