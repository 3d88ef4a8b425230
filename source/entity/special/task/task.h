#pragma once
// The task entity: a job one side wants done somewhere on the map. A task owns its route
// (up to 31 points given at creation), heads the waypoints its group follows, sits on
// one of its side's twelve task lists and, once assigned, on a group's task stack. On the
// server it counts down its timers, fails by time, assesses its own success when it ends
// and tells its group, its dependants and its force. Application thread only.

#include "engine/maths/maths.h"
#include "source/entity/special/task/task_names.h"

struct entity;

struct task_data
{
	const char *full_name;
	const char *short_name;     // the task threads' names; none for tasks without
	float priority;             // what the generators pass to create_task
	int base_risk;              // 0 to 4
	int default_target_class;
	int default_target_source;
	int default_target_type;    // a mask of target types
	int default_updateable;
	int start_waypoint;
	int start_formation;
	int start_position_type;
	int stop_waypoint;
	int route_formation;
	int route_position_type;
	int unused;                 // 7, and 4 for TASK_ENGAGE
	int assess_landing;
	int route_search;
	int pass_percentage;
	int perform_debrief;
	int assignment_flags;       // bit 0 delay assignment, bit 5 wait for end task
	int transport_capacity;     // what a group must carry to qualify
	int profile[7];
};

extern const task_data task_database[NUM_ENTITY_SUB_TYPE_TASKS];

// Registers the type's master with the entity system (the program's start-up).
void install_task_type(void);
void overload_task_functions(void);
void overload_task_message_responses(void);

// The list of a movement type (1 air, 2 ground, 3 sea) and kind (0 unassigned, 1
// assigned, 2 completed); another movement type is fatal "TASK: no list type for task".
int get_movement_type_task_list_type(int movement_type, int list_kind);
int get_local_task_list_type(entity *task, int list_kind);

// Before the first member whose urgency is not greater than the task's (a list type of
// 0 inserts nothing); tasks read urgency 0, so the newest is first.
void insert_task_by_urgency(entity *task, int list_type, entity *parent);

int get_dependent_task_count(entity *en, int task_type, int side);

// The risk of the task's route: its base risk, the cells of the sector grid the route
// crosses where the other sides have air threats (at most 4), and half the cells held by
// another side (at most 2). threat_cells is required, enemy_cells optional.
int assess_task_route_risk(entity *task, int *threat_cells, int *enemy_cells);

// One of a landing's four route tasks: a local task of the sub type with list type 0 at the
// position, on no list yet; none while the task type is not installed.
entity *create_local_landing_route_task(int task_type, const vec3d *position);

// The first task of the group's stack that is not an engagement, landing or takeoff.
entity *get_local_group_primary_task(entity *group);
entity *get_local_entity_primary_task(entity *member);

// Milliseconds from the entity to the waypoint and along the rest of the route.
int get_estimated_route_time(entity *en, entity *waypoint);

// 0 to 1 as a rule: how well the task went, by its sub type and how it ended.
float assess_task_success(entity *task, int termination);
