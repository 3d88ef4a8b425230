#pragma once
// The aircraft base shared by helicopters and fixed-wing aircraft: the aircraft
// database, the aircraft data block that follows the mobile block, the attributes,
// lists, messages and packing common to both, target scanning, the operational state
// queries, decoy release and the combat reactions.

#include "engine/3d/3d_instances.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/system/en_values.h"

struct aircraft_data : armed_mobile_data
{
	int air_to_air_weapon_config_type;
	int air_to_surface_weapon_config_type;
	int default_weapon_type;
	int target_symbol_type;
	int target_priority_type;
	int force_info_catagory;
	int threat_type;
	float centre_of_gravity_to_ground_distance;
	float centre_of_gravity_to_ground_distance_destroyed;
	float chase_view_min_distance;
	float chase_view_max_distance;
	float chase_view_min_distance_test;
	float chase_view_max_distance_test;
	float cruise_velocity;
	float cruise_altitude;
	float destroyed_bank_offset;
	float destroyed_pitch_offset;
	float fuselage_angle;
	float liftoff_velocity;
	float main_rotor_shaft_angle;
	float main_rotor_direction;
	float main_rotor_blade_droop_angle;
	float max_turn_rate;
	float turn_acceleration;
	float acceleration_limit;
	float tail_rotor_direction;
	float recon_radius;
	float target_scan_delay;
	float air_scan_range;
	float surface_scan_range;
	float potential_air_to_air_threat;
	float potential_air_to_surface_threat;
	int initial_damage_level;
	int explosive_bits;   // bits 0-3 quality, 4-7 power, bit 8 offensive capability
	int engine_sounds[3];
};

extern const aircraft_data aircraft_database[NUM_ENTITY_SUB_TYPE_AIRCRAFT];

// Weapon sub types the aircraft name themselves.
enum
{
	AIRCRAFT_WEAPON_CHAFF = 67,
	AIRCRAFT_WEAPON_FLARE = 68,
	AIRCRAFT_UNDERCARRIAGE_SOUND_SAMPLE = 62,
};

// Its flags hold the AIRCRAFT_FLAG_ bits and fields.
struct aircraft : armed_mobile
{
	list_root aircrew_root;
	float sleep;
	float undercarriage_state;
};

enum aircraft_flag_bits
{
	AIRCRAFT_FLAG_TRANSMITTING_DATA = 1u << 0,
	AIRCRAFT_FLAG_FORMATION_POSITION_SHIFT = 1,
	AIRCRAFT_FLAG_FORMATION_POSITION_MASK = 31u << 1,
	AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT = 6,
	AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK = 31u << 6,
	AIRCRAFT_FLAG_LAUNCH_REQUEST = 1u << 12,
	AIRCRAFT_FLAG_SELECTED_WEAPON_SYSTEM_READY = 1u << 13,
	AIRCRAFT_FLAG_WEAPON_AND_TARGET_VECTORS_VALID = 1u << 14,
	AIRCRAFT_FLAG_GUNSHIP_RADAR_LOS_CLEAR = 1u << 15,
	AIRCRAFT_FLAG_LIGHTS_ON = 1u << 16,
	AIRCRAFT_FLAG_CPG_IDENTIFIED = 1u << 17,
	AIRCRAFT_FLAG_GROUP_MEMBER_NUMBER_SHIFT = 18,
	AIRCRAFT_FLAG_GROUP_MEMBER_NUMBER_MASK = 15u << 18,
};

inline aircraft *get_aircraft_data(entity *en)
{
	return static_cast<aircraft *>(en->raw);
}

// The database row of an aircraft; a sub type outside the table reads row 0.
const aircraft_data *get_aircraft_database_row(entity *en);

// ---- installers ----

void overload_aircraft_functions(int type);
// 1 when the weapon configuration is one of the aircraft type's own, or 0 (none): only
// those put on its stations weapons the stations can take.
int check_aircraft_weapon_config_type(int sub_type, int config);
void overload_aircraft_message_responses(int type);

// ---- packing (saved games and joins) ----

void pack_aircraft_data(entity *en, aircraft *raw, int pack_mode);
void unpack_aircraft_data(entity *en, aircraft *raw, int pack_mode);

// ---- support ----

void draw_aircraft_loading_doors(entity *en);
void draw_aircraft_undercarriage(entity *en);
void draw_aircraft_weapon_system(entity *en);
void update_aircraft_loading_doors(entity *en);
void update_aircraft_undercarriage(entity *en);
void update_aircraft_weapon_system(entity *en);
void set_aircraft_shadow_flag(entity *en);
// 0 while above a quarter of its initial damage level, 1 down to 15 percent, then 2.
int get_aircraft_damage_band(entity *en);
int get_aircraft_damage_band_for_levels(int damage_level, int initial_damage_level);
void set_aircraft_group_member_number(entity *en);
void get_aircraft_position_beside_entity(entity *en, entity *other, vec3d *position);
void update_aircraft_pulse_timer(void);
int get_aircraft_pulse_flag(void);
// The launch request flag the target scan leaves for the update that made it.
int get_aircraft_launch_request(entity *en);

// ---- operational states ----

// Whether an aircraft in the state is in the air, is down, is moving; a state outside
// the table is fatal "AC_INT: unknown operational state".
int get_operational_state_airborne(int state);
int get_operational_state_landed(int state);
int get_operational_state_moving(int state);

// ---- target scanning ----

void update_aircraft_target_scan(entity *en);
entity *scan_aircraft_targets(entity *en);
entity *scan_aircraft_ground_targets(entity *en, int *count);
entity *scan_aircraft_air_targets(entity *en, int *count);
int check_aircraft_terrain_line_of_sight(entity *en, entity *target);
float get_target_scan_timer_modifier(entity *target);
float get_difficulty_scan_timer_modifier(int difficulty_level);
int check_aircraft_target_in_launch_cone(entity *en, float extra_angle);
int check_mobile_target_line_of_sight(entity *source, entity *target);

// A killed aircraft takes its type's destroyed shape where it has one: 1 when it did.
int take_aircraft_destroyed_shape(entity *en, aircraft *ac);
// The last of an aircraft's drawing: its lights as one steady set on or off, the muzzle
// flashes, the mark that it was drawn and its instance into the scene.
void finish_aircraft_drawing(entity *en, aircraft *ac, int lights);
// The server's fire of the selected weapon: none under a hold; a burst goes on while its
// timer runs and the weapon still bears on the target, and the launch request the
// target scan left launches anew (unless the session holds the computer's fire).
void update_aircraft_weapon_fire(entity *en, aircraft *ac, int weapons_hold);
// Where a wreck slides to in dt: along its motion, on the map, on the ground under it
// (a forest holds it where it was).
vec3d get_aircraft_wreck_position(entity *en, aircraft *ac, float dt);
// The diagonal of the aircraft shape's bounding box (0 for none).
float get_aircraft_shape_diagonal(entity *en);

// ---- decoys and combat reactions ----

void update_aircraft_decoy_release(entity *en);
// A new aircraft record before its creation attributes: mid-map, level, no weapon
// configuration, doors and wheels down, alive, its side still to come from its group.
void initialise_aircraft_record(aircraft *ac);
// After the attributes: a side not given is the group's, a sub type not given the group
// type's default member.
void take_aircraft_side_and_type_from_group(aircraft *ac);
// On the camera's view list, its sector's list and the update list.
void link_aircraft_view_sector_update(entity *en, aircraft *ac);
// A campaign's aircraft made locally in its group with its own first waypoint where it
// stands; none when the index cannot be had.
entity *create_local_campaign_aircraft(int type, int index, int sub_type, entity *group, const vec3d *position);
// A radio call drawn from the shared combat variant tables by the side's last choice:
// 1 a hit on the enemy, 2 the player's kill, 3 an enemy destroyed by another.
void play_member_radio_speech_variant(entity *speaker, int side, int originator, int category, float category_silence, int use_callsign,
	int variant_table);
// Every table's last choice of each side back to the first, as a session starts with.
void reset_aircraft_speech_variants(void);
// 1 when the weapon would strike within 10 s at its speed (at least 1 m/s).
int get_decoy_release_due(entity *en, entity *weapon);
void react_to_aircraft_hit(entity *victim, entity *attacker);
void react_to_aircraft_destroyed(entity *victim, entity *attacker);
void warn_player_of_targeting_aircraft(entity *target, entity *en);
void announce_aircraft_sector_side_change(entity *en, entity *old_sector, entity *new_sector);
