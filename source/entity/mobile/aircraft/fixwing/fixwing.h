#pragma once
// The fixed-wing type: the computer-flown jets of both sides. The aircraft base carries
// their common data; this type adds the kill count and the afterburner, the damage
// smoke points, the kinematic flight on the ground and in the air, the crash and the
// sliding wreck.

#include "source/entity/mobile/aircraft/aircraft.h"

struct fixed_wing
{
	aircraft ac;
	int kills;
	float afterburner_state;   // 0 off; phase n (1 igniting, 3 burning, 5 shutting down) + progress
};

inline fixed_wing *get_fixed_wing_data(entity *en)
{
	return static_cast<fixed_wing *>(en->raw);
}

// The sound effect sub types and samples, and the sub-objects, the fixed wing names.
enum fixed_wing_constants
{
	FIXED_WING_SOUND_ENGINE = 17,
	FIXED_WING_SOUND_AFTERBURNER = 18,
	FIXED_WING_SOUND_MISC = 24,
	FIXED_WING_SAMPLE_AFTERBURNER = 48,
	FIXED_WING_SAMPLE_TOUCH_DOWN = 52,
	FIXED_WING_SAMPLE_SHOT_DOWN = 75,
	FIXED_WING_SAMPLE_CRASH = 81,
	FIXED_WING_SUB_OBJECT_AFTERBURNER = 104,
	FIXED_WING_SUB_OBJECT_DAMAGE_SMOKE = 96,
};

// ---- the type master ----

void overload_fixed_wing_functions(void);
void overload_fixed_wing_message_responses(void);
// Registers the masters with the entity system and fills the hooks the comms and the
// session unpack ask of the smoke points (program start-up).
void install_fixed_wing_type(void);

// ---- creation for the campaign world ----

entity *create_campaign_fixed_wing(int index, int sub_type, entity *group, const vec3d *position);
entity *create_local_campaign_fixed_wing(int index, int sub_type, entity *group, const vec3d *position);
void set_fixed_wing_identification_digits(entity *en);
// The damage smoke lists at the aircraft's smoke points, made and sent to the clients.
void attach_fixed_wing_meta_smoke_lists(entity *en);
// Smoke list entities the meta smoke list type makes at every sub-object of the type.
int get_sub_object_meta_smoke_list_count(entity *en, int meta_smoke_list_type, int sub_object_type);
// The meta smoke list at every sub-object of the type, at the indices given (-1: any free
// record); the smoke list entities made.
int create_local_sub_object_meta_smoke_lists(entity *en, int meta_smoke_list_type, int sub_object_type, const int *indices);

// ---- afterburner ----

// The state after a switch on (1) or off (0), and whether the sounds change over.
float get_fixed_wing_afterburner_switched_state(float state, int on, int *sounds_change);
// One update's step of the state.
float step_fixed_wing_afterburner_state(float state, float frame_time);
void set_local_fixed_wing_afterburner(entity *en, int on);
void set_client_server_fixed_wing_afterburner(entity *en, int on);
void update_fixed_wing_afterburner(entity *en);

// ---- damage, lights, updates ----

// The damage smoke lists follow a change of the damage level.
void set_fixed_wing_damage_smoke(entity *en, int old_level, int new_level);
void add_fixed_wing_death_push(entity *en);
void update_fixed_wing_strobe_timer(void);
int get_fixed_wing_strobe_light_on(entity *en);
void update_server_fixed_wing(entity *en);
void update_client_fixed_wing(entity *en);
void update_fixed_wing_weapon_fire(entity *en);
// The engine and afterburner sounds killed on every machine; the crash heard.
void kill_fixed_wing_engine_sounds(entity *en);
void play_fixed_wing_crash_sound(entity *en);

// ---- the sound effects of a fixed wing, on this machine or (client_server) on all ----

void play_fixed_wing_sound(entity *en, int sound_sub_type, int sample, int valid, int looping);
void pause_fixed_wing_sound(entity *en, int sound_sub_type, int client_server);
void resume_fixed_wing_sound(entity *en, int sound_sub_type, int client_server);
void kill_fixed_wing_sound(entity *en, int sound_sub_type, int client_server);

// ---- movement (fw_move) ----

// The speed a grounded aircraft makes for at a guide of the waypoint sub type.
float get_fixed_wing_ground_speed(entity *en, int waypoint_sub_type);
void fixed_wing_movement(entity *en);
void fixed_wing_death_movement(entity *en);
void fixed_wing_wreck_movement(entity *en);
void stop_fixed_wing_motion(entity *en);
// Debug aids, not called by the game: the aircraft's turning circles either side.
void draw_fixed_wing_turning_circles(entity *en);
void draw_debug_circle(const vec3d *centre, float radius);
