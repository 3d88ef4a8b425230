#pragma once
// The vehicle base shared by the air defences, the road vehicles and the ships: the
// vehicle database, the vehicle data block that follows the mobile block, the
// attributes, lists, messages and packing common to the three, the target scanning and
// weapon fire, lights, member numbers, articulations, collision speech and smoke
// grenades.

#include "engine/3d/3d_instances.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/system/en_values.h"

struct vehicle_data : armed_mobile_data
{
	int default_weapon_type;
	int target_type;
	int target_symbol_type;
	int target_priority_type;
	int force_info_catagory;
	int threat_type;
	int smoke_grenades;
	float chase_view_min_distance;
	float chase_view_max_distance;
	float chase_view_min_distance_test;
	float chase_view_max_distance_test;
	float cruise_velocity;
	float axle_length;
	float max_acceleration;
	float max_turn_rate;
	float max_lateral_acceleration;
	float power_output;
	float recon_radius;
	float target_scan_delay;
	float air_scan_floor;
	float air_scan_ceiling;
	float air_scan_range;
	float surface_scan_range;
	float potential_surface_to_air_threat;
	float potential_surface_to_surface_threat;
	int initial_damage_level;
	int warhead_effective_class;
	int explosive_bits;   // bits 0-3 quality, 4-7 power, bit 8 offensive capability
	int engine_idle_sample;
	int engine_moving_sample;
};

extern const vehicle_data vehicle_database[NUM_ENTITY_SUB_TYPE_VEHICLES];

// Its flags hold the VEHICLE_FLAG_ bits and fields.
struct vehicle : armed_mobile
{
	list_root movement_dependent_root;
	list_link movement_dependent_link;
	float radar_rotation_state;
};

enum vehicle_flag_bits
{
	VEHICLE_FLAG_FORMATION_POSITION_SHIFT = 0,
	VEHICLE_FLAG_FORMATION_POSITION_MASK = 31u << 0,
	VEHICLE_FLAG_OPERATIONAL_STATE_SHIFT = 5,
	VEHICLE_FLAG_OPERATIONAL_STATE_MASK = 31u << 5,
	VEHICLE_FLAG_TARGET_LOS = 1u << 10,
	VEHICLE_FLAG_SELECTED_WEAPON_SYSTEM_READY = 1u << 11,
	VEHICLE_FLAG_WEAPON_AND_TARGET_VECTORS_VALID = 1u << 12,
	VEHICLE_FLAG_GUNSHIP_RADAR_LOS_CLEAR = 1u << 13,
	VEHICLE_FLAG_LOS_TO_TARGET = 1u << 14,
	VEHICLE_FLAG_LIGHTS_ON = 1u << 15,
	VEHICLE_FLAG_CPG_IDENTIFIED = 1u << 16,
	VEHICLE_FLAG_GROUP_MEMBER_NUMBER_SHIFT = 17,
	VEHICLE_FLAG_GROUP_MEMBER_NUMBER_MASK = 15u << 17,
};

// The sub-object types and samples the vehicles name.
enum vehicle_names
{
	VEHICLE_SUB_OBJECT_LOADING_DOORS = 54,
	VEHICLE_SUB_OBJECT_WEAPON_SYSTEM = 90,
	VEHICLE_SUB_OBJECT_HIDDEN_ON_SHIPS = 115,
	VEHICLE_SUB_OBJECT_RADAR = 132,
	VEHICLE_SUB_OBJECT_LIGHTS = 185,
	VEHICLE_SAMPLE_LOADING_DOORS = 66,
};

// What WAYPOINT_REACHED answers a vehicle.
enum vehicle_waypoint_results
{
	VEHICLE_WAYPOINT_NONE = 0,
	VEHICLE_WAYPOINT_WAIT = 6,
	VEHICLE_WAYPOINT_REACHED = 7,
	VEHICLE_WAYPOINT_STOP = 8,
};

inline vehicle *get_vehicle_data(entity *en)
{
	return static_cast<vehicle *>(en->raw);
}

// The database row of a vehicle; a sub type outside the table reads row 0.
const vehicle_data *get_vehicle_database_row(entity *en);
const vehicle_data *get_vehicle_database_row_for_sub_type(int sub_type);

// ---- installers ----

void overload_vehicle_functions(int type);
void overload_vehicle_message_responses(int type);

// The vehicle types' masters; the program's start-up registers them.
void overload_anti_aircraft_functions(void);
void overload_anti_aircraft_message_responses(void);
void overload_routed_vehicle_functions(void);
void overload_routed_vehicle_message_responses(void);
void overload_ship_vehicle_functions(void);
void overload_ship_vehicle_message_responses(void);
// Registers the three masters with the entity system.
void install_vehicle_types(void);

// ---- packing ----

void pack_vehicle_data(entity *en, vehicle *raw, int pack_mode);
void unpack_vehicle_data(entity *en, vehicle *raw, int pack_mode);
// A row of a type's smoke list attachments: the meta smoke list made at each sub-object
// of the types (-1 ends the row).
struct vehicle_smoke_attachment
{
	int meta_smoke_list_type;
	int sub_object_types[2];
};
void pack_vehicle_smoke_list_attachments(entity *en, const vehicle_smoke_attachment *rows, int row_count, int pack_mode);
void unpack_vehicle_smoke_list_attachments(entity *en, const vehicle_smoke_attachment *rows, int row_count, int pack_mode);
// The meta smoke lists of the rows made at the sub-objects of a new vehicle.
void attach_vehicle_meta_smoke_lists(entity *en, const vehicle_smoke_attachment *rows, int row_count);

// ---- support ----

int get_vehicle_operational_state(const vehicle *raw);
// Whether a vehicle in the state is moving; a state outside the table is fatal
// "VH_INT: unknown operational state".
int get_vehicle_operational_state_moving(int state);
void set_vehicle_lights(entity *en, int on);
void set_vehicle_group_member_number(entity *en);
void animate_vehicle_loading_door_sub_objects(entity *en);
void animate_vehicle_weapon_system_sub_objects(entity *en);
void animate_vehicle_radar_sub_objects(entity *en);
void update_vehicle_loading_doors(entity *en);
void update_vehicle_weapon_system(entity *en);
void update_vehicle_radar_rotation(entity *en);
void play_vehicle_hit_speech(entity *victim, entity *aggressor);
void play_vehicle_destroyed_speech(entity *victim, entity *aggressor);
void update_vehicle_decoy_release(entity *en);
// 1 when the weapon would strike within 10 s at its speed (at least 1 m/s).
int get_vehicle_decoy_release_due(entity *en, entity *weapon);
// A new vehicle record before its creation attributes: mid-map, level, no weapon
// configuration, alive, its side still to come from its group.
void initialise_vehicle_record(vehicle *raw);
// The creation steps every vehicle type shares after its attribute list: side, sub type,
// shape, weapon configuration and damage level.
void complete_vehicle_creation_defaults(entity *en, vehicle *raw);
// A vehicle record allocated and filled: its creation attributes, the row's defaults and
// its shape's instance; none when the index cannot be had.
entity *create_local_vehicle_record(int type, int index, const entity_argument_list *attributes);
// The links a creation list named made real (the movement dependent one for the types
// that ride on another), then the view, sector and update lists.
void link_created_vehicle(entity *en, vehicle *raw, int movement_dependent);
// The vehicle set on the ground under it, its heading kept.
void settle_vehicle_on_terrain(vehicle *raw);
// The side's number plates: blue and red vehicles carry their own digit sub objects.
void set_vehicle_side_number_digits(entity *en);
// The instance put where the vehicle is, ready for its sub objects; none without one.
object_3d_instance *place_vehicle_instance(vehicle *raw);
// A campaign's vehicle made in its group, through the client/server tables or locally,
// with its member number; none when the index cannot be had.
entity *create_campaign_vehicle(int type, int index, int sub_type, entity *group, const vec3d *position);
entity *create_local_campaign_vehicle(int type, int index, int sub_type, entity *group, const vec3d *position);
// A road vehicle's first waypoint, made locally where it stands on no position entity.
void create_local_vehicle_road_waypoint(entity *en, const vec3d *position);
// The engine's idle and moving loops of the vehicle's row, the idle one playing.
void start_vehicle_engine_sounds(entity *en);
// The map icon of a live vehicle of side 1 or 2 (0 for a dead one or another side).
int get_vehicle_side_map_icon(entity *en, int blue_icon, int red_icon);
// The weapons of a live vehicle each update: the server scans for targets first and fires
// with fire last.
void update_vehicle_weapons(entity *en, int server, void (*fire)(entity *en));
// A killed road vehicle or ship counted out of its force and its group's strength;
// returns the group.
entity *count_killed_vehicle_loss(entity *en, vehicle *raw);
// What a killed road vehicle or ship lets go of: dependent tasks and launched weapons, its
// group, carrier, site and waypoint, its weapon and engine sounds and its targets.
void release_killed_vehicle_links(entity *en);
// COLLISION and SET_ENTITY_POSITION as most vehicle types answer them.
int respond_vehicle_collision_message(int message, entity *en, entity *sender, entity_argument_reader *args);
int respond_vehicle_set_position_message(int message, entity *en, entity *sender, entity_argument_reader *args);
// Links on the view, sector and update lists (the group link comes first).
void link_vehicle_view_sector_update(entity *en, vehicle *raw);
// The kill's server-side landing and take-off unlocks of the current waypoint's task.
void unlock_vehicle_task_routes(entity *en, vehicle *raw);
// Tasks depending on the vehicle told the objective is gone.
void terminate_vehicle_dependent_tasks(entity *en);
void destroy_local_vehicle_entity(entity *en, int leave_movement_dependent);
// The COLLISION response the three types share; returns 1.
int respond_vehicle_collision(entity *en, entity *sender, float factor);
// What follows the damage of a hit: speech, kill credit, the forces told, the kill.
void finish_vehicle_collision(entity *en, entity *sender);
// The sector entity under a position (none off the grid).
entity *get_vehicle_sector_entity(const vec3d *position);
// The length of the diagonal of the shape's bounding box (0 for no shape).
float get_vehicle_shape_diagonal(int shape);
// The fixed part of the destroy family: its movement dependents, waypoints and sound
// effects, then the vehicle, locally or through the client/server tables.
void destroy_vehicle_family(entity *en, int client_server);

// ---- target scanning and weapon fire ----

void update_vehicle_target_scan(entity *en);
entity *scan_vehicle_targets(entity *en);
entity *scan_vehicle_air_targets(entity *en, int *count);
entity *scan_vehicle_ground_targets(entity *en, int *count);
int check_coarse_terrain_line_of_sight(entity *scanner, entity *target);
float get_vehicle_scan_timer_modifier(entity *target);
// The weapon fire of the three types.
void update_vehicle_weapon_fire(entity *en);
void update_anti_aircraft_weapon_fire(entity *en);
void update_ship_vehicle_weapon_fire(entity *en);
void update_routed_vehicle_weapon_fire(entity *en);

// ---- air defences ----

entity *create_local_campaign_anti_aircraft(int index, int sub_type, entity *group, const vec3d *position);
entity *create_local_campaign_anti_aircraft_free_waypoint(int index, int sub_type, entity *group, const vec3d *position);
void pack_anti_aircraft_alive_states(int pack_mode);
void unpack_anti_aircraft_alive_states(int pack_mode);
void set_anti_aircraft_dead_on_unpack(entity *en);
void update_server_anti_aircraft(entity *en);
void update_client_anti_aircraft(entity *en);

// ---- ships ----

entity *create_campaign_ship_vehicle(int index, int sub_type, entity *group, const vec3d *position);
entity *create_local_campaign_ship_vehicle(int index, int sub_type, entity *group, const vec3d *position);
void attach_ship_vehicle_meta_smoke_lists(entity *en);
void ship_vehicle_movement(entity *en);
void ship_vehicle_death_movement(entity *en);
void update_server_ship_vehicle(entity *en);
void update_client_ship_vehicle(entity *en);
