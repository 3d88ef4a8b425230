#pragma once
// What a group does: its messages (frontline advance and retreat along the road network,
// the return to base, the end of a task), its server update (the repair, refuel and
// rearm cycle of a landed group), the merging of two small groups, the numbering of its
// members and the routines other modules call on a whole group. Decisions are taken on
// the server only. Application thread only.

struct entity;

// The verbose operational states of the landed group's cycle.
enum group_verbose_states
{
	GROUP_VERBOSE_REARMING = 15,
	GROUP_VERBOSE_REFUELING = 16,
	GROUP_VERBOSE_REPAIRING = 17,
	GROUP_VERBOSE_WAITING = 22,
};

enum
{
	GROUP_REPAIR_STEP_TIME = 30,          // seconds for each step of the cycle
	GROUP_FRONTLINE_ROUTE_LIMIT = 10,
	GROUP_MERGED_MEMBER_LIMIT = 4,
};

int count_group_members(entity *group);
int get_group_maximum_formation_position(entity *group);
int get_group_members_on_task_route(entity *member, entity *waypoint);
void set_group_formation_positions(entity *group);
void set_client_server_group_formation_positions(entity *group);
int check_group_type_valid_for_task(int group_sub_type, entity *task);
// distance may be none
int check_group_can_reach_task_in_time(entity *group, entity *task, float *distance);
entity *get_frontline_group_at_road_node(int node);
int merge_groups(entity *group, entity *other);
void set_group_verbose_operational_state(entity *group, int state);
void disband_group_members(entity *group);
// The route cost limit of a return to a landing site this far away.
int get_group_return_route_limit(float distance);

// Installed by the group type's master.
void overload_group_behaviour_functions(void);
void overload_group_behaviour_message_responses(void);
