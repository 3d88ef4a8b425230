#pragma once
// Task generation: the one way a task is made (create_task), the generators that decide
// each kind of job's route, timers and objective, the task threads (the chain of tasks a
// task grew out of), a task's estimated flight time and the start of a campaign. Server
// only: each entry point is a fatal assertion on a client. Application thread only.

#include <cstdint>

#include "engine/maths/maths.h"

struct entity;

// One level of a task's thread: the task it grew out of. The array of them hangs on the
// task's PTR_TYPE_TASK_THREAD_DATA and is freed with the task.
struct task_thread_record
{
	char name[16];                 // "%s%03d": the originating task's short name and index mod 1000
	std::uint8_t task_type;
	std::uint8_t unused;
	std::uint8_t group_kills;
	std::uint8_t group_losses;
	std::int32_t side;
	std::int32_t x_sector, z_sector;   // of the originating task's stop position
	entity *group;
	entity *objective;
};

enum
{
	MAXIMUM_TASK_ROUTE_POINTS = 31,
	// the formation every generated air route point flies in
	TASK_ROUTE_FORMATION = 15,
};

// A task of the sub type for the side, none when the side's force has the type disabled.
// Timers are the values given plus 120 s. The route is route_count points (positions,
// dependents, waypoint types and formations; the dependents may be none); at most 31.
// An air task goes under the keysite given, else under the side's keysite nearest the
// first point that holds the fewest air tasks; none when the side has no keysite in use.
entity *create_task(int sub_type, int side, int movement_type, entity *originator, float start_time, float stop_time, float expire_time,
	entity *objective, float priority, const vec3d *route_positions, entity *const *route_dependents, const int *route_waypoint_types,
	const int *route_formations, int route_count, entity *keysite);

// The thread level of the new task: its records copied from the originator's task.
int create_task_thread(entity *task, entity *originator);

// Seconds at 60 knots along the task's waypoints, or (without waypoints) from the
// planner's base along the air network through the route points; 0 with neither.
float get_task_estimated_flight_time(entity *task);

// The generators; each answers the new task or none.
entity *create_recon_task(int side, const vec3d *first_position, const vec3d *recon_position, entity *originator);
entity *create_scout_task(int side, entity *sector, entity *originator);
entity *create_sead_task(int side, entity *sector, entity *originator);
entity *create_ground_strike_task(int side, entity *sector, entity *originator);
entity *create_troop_insertion_task(int side, entity *pick_up_keysite, entity *target_keysite, entity *originator);
entity *create_combat_air_patrol_task(int side, entity *keysite);
entity *create_transfer_task(int side, entity *destination_keysite, entity *keysite);
entity *create_deep_strike_task(int side, entity *target_keysite, entity *originator);
entity *create_intercept_task(int side, entity *target, entity *originator);
entity *create_pick_up_and_drop_off_task(entity *keysite, entity *supplier, int movement_type, entity *cargo);
entity *create_escort_task(entity *escorted_task);
entity *create_ground_movement_task(int task_type, entity *group, int from_node, int to_node);
entity *create_farp_recon_task(int side, entity *keysite);
entity *create_coastal_patrol_task(int side, int movement_type, const vec3d *from, const vec3d *to);
entity *create_rescue_task(int side, const vec3d *position, entity *originator);
entity *create_repair_task(int side, const vec3d *position, entity *originator);
// None when the group has no members or its route cannot be built.
entity *create_engage_task(entity *group, entity *target, entity *originator);
// At most this many engage tasks come of one call.
enum { MAXIMUM_ENGAGE_TASKS = 20 };
void engage_targets_in_area(entity *group, const vec3d *position, float radius, int target_type_mask);
void engage_group_members(entity *group, entity *enemy_group);
entity *create_player_task(entity *aircraft, int task_type, const vec3d *target_position);

// The route point of a player's task: the target moved 10 km towards the map centre on
// each axis (on the centre line, towards +x or +z).
void get_player_task_route_point(const vec3d *target, vec3d *point);
// The four corners of a combat air patrol around the keysite position, from nine draws
// of the shared random generator.
void get_combat_air_patrol_points(const vec3d *keysite_position, vec3d points[4]);

// A campaign started from the folder's campaign file: the loader's state and file names
// reset, the file read, entity transmission off meanwhile. 1 when read.
int load_campaign(const char *folder, const char *campaign_file_name);
// The campaign loader's state with its file names, and the route networks' default names.
void clear_campaign_file_names(void);

// The start-up: the entities' access to task generation, and the server's assignment of
// a received player task.
void install_task_generation_functions(void);
