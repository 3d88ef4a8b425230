#pragma once
// The waypoint entity: one point of a route that mobiles fly or drive, a child of its
// task (or, as a mobile's internal waypoint, of the mobile) on LIST_TYPE_WAYPOINT. It
// knows where it is, the formation a group passes it in, the criteria by which a member
// has reached it, and which members head for it, wait at it or have reached it; on the
// server it decides whether an asking member has reached it and sends the member the
// message of its sub type. Application thread only.

#include "engine/maths/maths.h"
#include "source/entity/special/waypoint/waypoint_database.h"

struct entity;

// The results of WAYPOINT_REACHED.
enum waypoint_reached_results
{
	WAYPOINT_REACHED_VELOCITY_OR_HOLD,   // velocity mismatch, hold, or escort resync
	WAYPOINT_REACHED_HEADING,
	WAYPOINT_REACHED_TOO_HIGH,
	WAYPOINT_REACHED_TOO_LOW,
	WAYPOINT_REACHED_OUTSIDE_RADIUS,
	WAYPOINT_REACHED_NOT_TRANSMITTING,
	WAYPOINT_REACHED_WAITING,
	WAYPOINT_REACHED_YES,
	WAYPOINT_REACHED_ROUTE_END,
	WAYPOINT_REACHED_LOOP,
	WAYPOINT_REACHED_CHECKS_NOT_FINISHED,
};

// Registers the type's master with the entity system (the program's start-up).
void install_waypoint_type(void);
void overload_waypoint_functions(void);
void overload_waypoint_message_responses(void);

// The map letters of a task's waypoints: route points A, B, C ..., other kinds X, Y, Z.
void tag_task_waypoints(entity *task);

// A member's place at the waypoint: its formation offset turned to the route's direction
// at the waypoint (unless the waypoint moves with its task). 0 when waypoints are not
// this type's (the caller then takes the waypoint's own position).
int get_waypoint_formation_position(int formation_position, entity *waypoint, vec3d *position);
// The turn of the formation at the waypoint, (1, 0) unturned: from the sum of the legs
// in and out (each normalised unless it runs along an axis) and the waypoint's heading.
void get_waypoint_formation_direction(entity *waypoint, float *cosine, float *sine);

entity *get_local_entity_current_waypoint(entity *mover);
// The route of a mover is its group's primary task, else the task of its current
// waypoint. Next and previous step from the current waypoint and wrap at the route's
// ends; none without a current waypoint.
entity *get_local_entity_first_waypoint(entity *mover);
entity *get_local_entity_last_waypoint(entity *mover);
entity *get_local_entity_next_waypoint(entity *mover);
entity *get_local_entity_previous_waypoint(entity *mover);

// A mobile's bit off every waypoint of the route (pursuing, waiting, reached).
void clear_waypoint_route_member_flags(entity *waypoint, entity *mobile);
// The player's gunship moves on from the waypoint it reached: the next one becomes its
// current waypoint and its internal waypoint goes there.
void take_player_next_waypoint(entity *gunship, entity *waypoint);
