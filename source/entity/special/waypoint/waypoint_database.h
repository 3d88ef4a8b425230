#pragma once
// The waypoint database: per waypoint sub type its verbose operational state, whether
// the planner may move it, and for each mover class (fixed wing, helicopter, ground
// vehicle, ship) the defaults a route gives its waypoints.

#include "source/entity/special/waypoint/waypoint_names.h"

enum waypoint_mover_class
{
	WAYPOINT_MOVER_FIXED_WING,
	WAYPOINT_MOVER_HELICOPTER,
	WAYPOINT_MOVER_GROUND_VEHICLE,
	WAYPOINT_MOVER_SHIP,
	NUM_WAYPOINT_MOVER_CLASSES
};

struct waypoint_mover_defaults
{
	float radius;      // m
	float velocity;    // m/s
	float unused;
	int delta_time;    // ms
	int criteria;
	int position_word; // bits 0-1 the position type
};

struct waypoint_data
{
	const char *name;
	int word;          // bits 0-5 the verbose operational state (signed), bit 6 planner moveable
	waypoint_mover_defaults movers[NUM_WAYPOINT_MOVER_CLASSES];
};

extern const waypoint_data waypoint_database[NUM_ENTITY_SUB_TYPE_WAYPOINTS];

int get_waypoint_database_verbose_operational_state(int waypoint_type);
int get_waypoint_database_planner_moveable(int waypoint_type);

// The column of the mover's entity type; any other type is fatal
// "WP_DBASE : Invalid entity type (%s)".
float get_waypoint_database_radius(int waypoint_type, int entity_type);
float get_waypoint_database_velocity(int waypoint_type, int entity_type);
int get_waypoint_database_delta_time(int waypoint_type, int entity_type);
int get_waypoint_database_criteria(int waypoint_type, int entity_type);
int get_waypoint_database_position_type(int waypoint_type, int entity_type);
