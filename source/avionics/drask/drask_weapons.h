#pragma once
// The Drask's weapon firing (the launch rules per weapon and lock, rocket salvos, the
// Igla's lock-on tone), its reaction to a new threat (warning tones and co-pilot calls),
// the threat tones and automatic jammers of each update, the jammer switches, and the
// Ataka's time to impact.

// The tones' time left after the last new threat, in seconds.
extern float drask_missile_tone_timer;
extern float drask_radar_lock_tone_timer;

constexpr float drask_threat_tone_time = 1.5f;

struct entity;

void initialise_drask_weapon_tones(void);
void deinitialise_drask_weapon_tones(void);
// Whether the lock lets the weapon launch (no weapon never does).
int check_drask_launch_allowed(int weapon, int lock_type);
void update_drask_weapon_firing(void);
void update_drask_threat_tones(void);
void react_to_drask_threat(entity *threat);
void toggle_drask_radar_jammer(void);
void toggle_drask_ir_jammer(void);
void set_drask_auto_radar_jammer(int on);
void set_drask_auto_ir_jammer(int on);
void set_drask_radar_jammer(int on);
void set_drask_ir_jammer(int on);
// Seconds until the first Ataka in flight reaches its target; 0 for none.
float get_drask_ataka_time_to_impact(void);
