#pragma once
// What the entities ask of the campaign AI's task generation, which stands above them:
// the program's start-up installs the AI's functions here. Until then no task is made.

#include "engine/maths/maths.h"

struct entity;

struct task_ai_functions
{
	entity *(*create_sead_task)(int side, entity *sector, entity *originator);
	entity *(*create_repair_task)(int side, const vec3d *position, entity *originator);
	void (*engage_targets_in_area)(entity *group, const vec3d *position, float radius, int target_type_mask);
	void (*engage_group_members)(entity *group, entity *enemy_group);
	// what the forces' reactions make and hand out
	int (*get_group_task_suitability)(int group_sub_type, int task_sub_type);
	entity *(*create_recon_task)(int side, const vec3d *first_position, const vec3d *recon_position, entity *originator);
	entity *(*create_scout_task)(int side, entity *sector, entity *originator);
	entity *(*create_ground_strike_task)(int side, entity *sector, entity *originator);
	entity *(*create_rescue_task)(int side, const vec3d *position, entity *originator);
	entity *(*create_intercept_task)(int side, entity *target, entity *originator);
	entity *(*create_pick_up_and_drop_off_task)(entity *keysite, entity *supplier, int movement_type, entity *cargo);
	entity *(*create_combat_air_patrol_task)(int side, entity *keysite);
	entity *(*create_farp_recon_task)(int side, entity *keysite);
	int (*assign_task_to_group)(entity *group, entity *task, int member_mask);
	// what the groups make for themselves: a task of any type with its route's points,
	// and a frontline group's move between neighbouring road nodes
	entity *(*create_task)(int sub_type, int side, int movement_type, entity *originator, float start_time, float stop_time,
		float expire_time, entity *objective, float priority, const vec3d *route_positions, entity *const *route_dependents,
		const int *route_waypoint_types, const int *route_formations, int route_count, entity *keysite);
	entity *(*create_ground_movement_task)(int task_type, entity *group, int from_node, int to_node);
};

void install_task_ai_functions(const task_ai_functions *functions);
// The installed functions; before the start-up installs them, functions that make and
// assign nothing (suitability 0).
const task_ai_functions &task_ai(void);

// A suppression task against the air defences the side has seen in the sector.
entity *request_sead_task(int side, entity *sector, entity *originator);
// A repair task for the side at the position.
entity *request_repair_task(int side, const vec3d *position, entity *originator);
// The group's members engage what they find of the target types around the position.
void request_engage_targets_in_area(entity *group, const vec3d *position, float radius, int target_type_mask);
// The group's members engage the enemy group's members near it.
void request_engage_group_members(entity *group, entity *enemy_group);
