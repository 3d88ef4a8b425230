#pragma once
// The Falxon's threat warning (tones, the threat page, co-pilot calls and the automatic
// jammers), its weapon firing under the lock rules with rocket salvos and the Stinger's
// lock tone, and the jammer switches. A new threat to the player's gunship is dispatched
// here for both gunship types.

#include "engine/maths/maths.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/weapon/weapon.h"

struct entity;

extern float missile_warning_timer;
extern float radar_lock_warning_timer;
extern float seeker_phase_a;
extern float seeker_phase_b;
extern vec2d seeker_position;

constexpr float falxon_threat_warning_time = 1.5f;

void notify_gunship_new_threat(entity *threat);
void warn_falxon_new_threat(entity *threat);
void initialise_falxon_threat_warning(void);
void deinitialise_falxon_threat_warning(void);
void update_falxon_threat_warning(void);

void initialise_falxon_weapon_firing(void);
void update_falxon_weapon_firing(void);
// Where the air-to-air seeker's search pattern stands on the HUD, in HUD units.
void get_falxon_seeker_position(float *x, float *y);
// Seconds until the first guided Hellfire in flight reaches its target; 0 for none.
float get_falxon_missile_time_of_flight(void);

void toggle_falxon_radar_jammer(void);
void toggle_falxon_ir_jammer(void);
void set_falxon_radar_jammer_automatic(int state);
void set_falxon_ir_jammer_automatic(int state);
