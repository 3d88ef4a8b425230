#pragma once
// The helicopter type: every helicopter of both sides, the gunships among them. The
// aircraft base carries its common data; this type adds the rotors, the player and
// avionics flags, the AI flight and crash, the updates and the player's gunship.

#include "source/entity/mobile/aircraft/aircraft.h"

constexpr float HC_PI = 3.14159265358979f;

struct helicopter
{
	aircraft ac;
	int timer;
	int kills;
	float main_rotor_rpm;
	float main_rotor_pitch;
	float main_rotor_roll;
	float main_rotor_blade_coning_angle;
	float tail_rotor_rpm;
	int helicopter_damage_flags;
	unsigned int flags;   // HELICOPTER_FLAG_ bits
	list_root movement_dependent_root;
	list_root gunship_target_root;
	list_link movement_dependent_link;
};

enum helicopter_flag_bits
{
	HELICOPTER_FLAG_AUTO_PILOT = 1u << 0,
	HELICOPTER_FLAG_PLAYER_SHIFT = 1,
	HELICOPTER_FLAG_PLAYER_MASK = 3u << 1,
	HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED = 1u << 3,
	HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED = 1u << 4,
	HELICOPTER_FLAG_LOS_TO_TARGET = 1u << 5,
	HELICOPTER_FLAG_RADAR_ON = 1u << 6,
	HELICOPTER_FLAG_LASER_ON = 1u << 7,
	HELICOPTER_FLAG_INFRA_RED_JAMMER_ON = 1u << 8,
	HELICOPTER_FLAG_RADAR_JAMMER_ON = 1u << 9,
	HELICOPTER_FLAG_WEAPONS_HOLD = 1u << 10,
	HELICOPTER_FLAG_LOCK_ON_AFTER_LAUNCH = 1u << 11,
};

// The samples the helicopter names.
enum helicopter_sounds
{
	HELICOPTER_SAMPLE_DOORS = 63,
	HELICOPTER_SAMPLE_SHOT_DOWN = 76,
	HELICOPTER_SAMPLE_CRASH = 82,
};

// The rotor sub-object types of the helicopter shapes.
enum helicopter_rotor_sub_objects
{
	ROTOR_SUB_OBJECT_MAIN_ROTOR = 2,
	ROTOR_SUB_OBJECT_TAIL_BLADES = 19,
	ROTOR_SUB_OBJECT_TAIL_DISC = 20,
	ROTOR_SUB_OBJECT_SLOW_PART = 21,
	ROTOR_SUB_OBJECT_FAST_PART = 22,
	ROTOR_SUB_OBJECT_HEAD = 23,
	ROTOR_SUB_OBJECT_HUB = 24,
	ROTOR_SUB_OBJECT_DISC = 25,
	ROTOR_SUB_OBJECT_BLADE = 26,
	ROTOR_SUB_OBJECT_SEGMENT = 27,
	HELICOPTER_SUB_OBJECT_LOADING_DOOR = 54,
};

// What WAYPOINT_REACHED answers a helicopter on its way.
enum helicopter_waypoint_results
{
	WAYPOINT_RESULT_NONE,
	WAYPOINT_RESULT_HOLD_HEADING,
	WAYPOINT_RESULT_DESCEND,
	WAYPOINT_RESULT_CLIMB,
	WAYPOINT_RESULT_ON_ROUTE,
	WAYPOINT_RESULT_TRANSMIT_DATA,
	WAYPOINT_RESULT_WAIT,
	WAYPOINT_RESULT_REACHED,
	WAYPOINT_RESULT_STOP,
};

inline helicopter *get_helicopter_data(entity *en)
{
	return static_cast<helicopter *>(en->raw);
}

// ---- the type master ----

void overload_helicopter_functions(void);
void overload_helicopter_message_responses(void);
// Registers the masters with the entity system and fills the comms functions the
// received messages and the data exchange ask of helicopters (program start-up).
void install_helicopter_type(void);

// ---- creation for the campaign world ----

entity *create_campaign_helicopter(int index, int sub_type, entity *group, const vec3d *position);
entity *create_local_campaign_helicopter(int index, int sub_type, entity *group, const vec3d *position);
void set_helicopter_identification_digits(entity *en);

// ---- rotors ----

void animate_helicopter_main_rotors(entity *en, int force);
void animate_damaged_helicopter_main_rotors(entity *en, int force);
void animate_helicopter_virtual_cockpit_main_rotors(entity *en, object_3d_instance *instance);
void animate_helicopter_tail_rotors(entity *en);
int get_helicopter_main_rotors_spinning(entity *en);
void set_helicopter_main_rotor_shaft_angle(object_3d_instance *instance, float angle);
void turn_helicopter_tail_rotor_shafts(object_3d_instance *instance, float angle);
int damage_helicopter_main_rotors(entity *en);
int damage_helicopter_tail_rotor(entity *en);
void create_main_rotor_debris(entity *en, int count);
void create_tail_rotor_debris(entity *en, int count);
void restore_helicopter_rotors(entity *en);
void set_helicopter_destroyed_3d_object(entity *en);
void create_helicopter_rotor_sounds(entity *en);
void switch_helicopter_rotor_wind_sound(entity *en, int up);
void kill_helicopter_rotor_sounds(entity *en);
// one sample of the helicopter's sound sub type at the locality (0 everywhere, 1 in the
// cockpit, 2 outside)
void play_helicopter_sound(entity *en, int sub_type, int locality, int sample, float amplification, int valid, int looping);
// The two virtual-cockpit rotor instances of the player's gunship (none while the
// cockpits are not built); the cockpits set them.
void set_helicopter_virtual_cockpit_rotor_instances(object_3d_instance *first, object_3d_instance *second);
// Whether the game is paused: the flight module installs it; none means running.
void set_helicopter_paused_query(int (*paused)(void));
int get_helicopter_paused(void);

// ---- AI flight and crash ----

void helicopter_movement(entity *en);
void helicopter_death_movement(entity *en);
int helicopter_wreck_movement(entity *en);
void stop_helicopter_motion(entity *en);

// ---- updates and the player's gunship ----

void update_server_helicopter(entity *en);
void update_client_helicopter(entity *en);
void update_helicopter_rotor_sound_levels(entity *en);
float get_helicopter_rotor_sound_level(float main_rotor_rpm);
void update_landed_helicopter_rotor_rpm(entity *en);
void update_helicopter_weapon_fire(entity *en);
void set_gunship_transmitting_data(entity *en);
void update_helicopter_strobe_timer(void);
int get_helicopter_strobe_light_on(entity *en);
int get_helicopter_lights_on(entity *en);

entity *get_gunship_entity(void);
void set_raw_gunship_entity(entity *en);
int check_suitable_gunship_entity(entity *en);
void set_gunship_entity(entity *en);
void set_player_gunship_current_waypoint(entity *en);
// The server's check of a client's gunship request: the helicopter it may have, or none.
entity *find_requested_gunship(int gunship_type, int index);
// On a client the switch asks the server for the gunship through the comms layer,
// which the program's start-up hands in.
void set_helicopter_gunship_request_function(void (*request)(int gunship_type, entity *gunship));
// The client's gunship assigned by the server.
void gunship_assigned(entity *gunship, entity *pilot);
