#pragma once
// The player's gunship's avionics: the one entry to them (set-up when a helicopter
// becomes the player's gunship, tear-down when it stops being it, one update per update
// of the gunship), the common layer that both gunships share and the dispatch to the
// gunship type's own layer. The common layer always goes first. Application thread.

#include "engine/maths/maths.h"

struct entity;
struct input_event;

// The gunship types that have avionics (of the global options' gunship type).
enum avionics_gunship_types
{
	GUNSHIP_TYPE_FALXON,
	GUNSHIP_TYPE_DRASK,
	NUM_AVIONICS_GUNSHIP_TYPES
};

extern const char *avionics_gunship_type_names[NUM_AVIONICS_GUNSHIP_TYPES + 1];

// The gunship type copied from the global options at set-up: tear-down and update go by
// it, not by the options.
extern int avionics_gunship_type;
extern int avionics_initialised;

void initialise_avionics(void);
void deinitialise_avionics(void);
void update_avionics(void);

// What a gunship type's own avionics do at each point of the common layer's work.
struct gunship_avionics_layer
{
	void (*initialise)(void);
	void (*deinitialise)(void);
	void (*update)(void);
	void (*set_events)(void);   // its key set, pushed over the common one
	void (*damage)(int damage_level);
	void (*repair)(void);
	void (*partially_repair)(void);
	void (*show_dynamics_damage)(int damage);
	// after a reload has cleared the weapon stations' bits of the word
	void (*weapons_reloaded)(void);
	// the weapon stations' damage follows the damage word
	void (*update_weapon_station_damage)(void);
	// the sensor head's position over the gunship's (given in the viewpoint)
	void (*get_eo_viewpoint)(viewpoint *vp);
	void (*draw_hud_overlay)(void);
};

// Type 0 the Falxon, 1 the Drask; another type has none.
const gunship_avionics_layer *get_gunship_avionics_layer(int gunship_type);
// Null puts back the type's own layer.
void set_gunship_avionics_layer(int gunship_type, const gunship_avionics_layer *layer);

// The key set "common avionics events" (its set-up function) and its handlers that the
// gunships' sets share.
void set_common_avionics_events(void);
void fire_avionics_weapon_key(input_event *event);
void select_next_avionics_waypoint(void);
void select_previous_avionics_waypoint(void);
void use_fire_extinguisher(void);

// The avionics reached by the modules below them (the program's start-up).
void install_avionics(void);
