#pragma once
// Task assignment: every 10 s of game time the waiting tasks go to the idle group of
// their side that suits them best; other code gives a task to a chosen group through
// assign_task_to_group. Assigning builds the task's route (a chain of waypoints under
// the task, over the route networks while route search is enabled), links task and
// group, tells the chosen members and marks the group busy. The periodic walk, the
// best-group search and assign_task_to_group are fatal assertions on a client.
// Application thread only.

struct entity;

// While 0 routes are built without the route networks (a player's or received task).
extern int route_search_enabled;

// The timed function: period 10 s, phase 30 s.
void update_task_assignment(void);
// Run every update after the timed functions: takes the next walk's steps ahead of it for
// the tasks made since, without their effects, and plans the air routes it would plan for
// the groups it would choose (a share each update), so that the walk finds them kept by the planners instead
// of planning all its routes in one update (the first walk of a campaign finds dozens of
// tasks waiting). Never in the update of a walk, which starts it afresh. What the walk
// does is unchanged: a kept result is the search's own.
void plan_task_assignment_routes_ahead(void);
// At a flight's start and end: nothing planned ahead is remembered.
void reset_task_assignment_routes_ahead(void);
// 1 when one task of the session's list went to a group of the registry.
int assign_task_from_list(int task_list_type, int registry_list_type);
entity *get_best_group_for_task(int registry_list_type, entity *task);
// The sum of the seven differences between the group type's ratings and the task type's
// profile: 0 is a perfect match.
int get_group_task_suitability(int group_sub_type, int task_sub_type);
// The best-group score of a group type for a task at the distance; a group type that does
// not move (movement range 0) scores the largest float and is never chosen by it.
float get_group_task_score(int group_sub_type, int task_sub_type, float distance);

// Member mask: bit i for the member at formation position i; -1 every member.
int assign_task_to_group(entity *group, entity *task, int member_mask);
void link_task_to_group(entity *group, entity *task);
int assign_task_to_group_members(entity *group, entity *task, int member_mask);
// Shares the group's members among the count engage tasks first on its task stack.
void assign_engage_tasks_to_group_members(entity *group, int engage_task_count);

// The task's route, built once; the group may be none. 1 when the task has a route.
int create_group_task_route(entity *group, entity *task);
int create_air_task_route(entity *group, entity *task, float altitude);
// Plans the air route create_group_task_route would plan for the group's task, without
// making it, so that the planners keep its result for the assignment: 1 when one was
// found; 0 when none was or there is nothing to plan (no air group, or the task has its
// route).
int plan_group_task_air_route_ahead(entity *group, entity *task);
int create_ground_task_route(entity *group, entity *task);
int create_sea_task_route(entity *group, entity *task);
int create_engage_task_route(entity *group, entity *task);
void separate_coincident_route_waypoints(entity *task);
void destroy_task_route(entity *task);
