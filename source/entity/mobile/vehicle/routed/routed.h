#pragma once
// The road vehicles: ground vehicles that drive in groups along the task's route and the
// road links between its waypoints, reverse their convoy order, stop at a cut link, and
// slide, fall or sink when killed.

#include "source/entity/mobile/vehicle/vehicle.h"

struct routed_vehicle
{
	vehicle vh;
	float sleep;
	float desired_velocity;
	int timer;
	unsigned int route_counters;   // ROUTED_COUNTER_ fields
	unsigned int this_node_word;   // bits 0-9 the node driven from
	int road_point;                // the point of the road link driven to, -1 none
};

// A node field of 10 bits holds a node of the road network (node 0 is one) or this
// value for none.
enum routed_vehicle_fields
{
	ROUTED_NODE_NONE_FIELD = 0x3ff,
	ROUTED_COUNTER_SUB_WAYPOINT_SHIFT = 0,
	ROUTED_COUNTER_SUB_WAYPOINT_MASK = 0xffu,
	ROUTED_COUNTER_WAYPOINT_SHIFT = 8,
	ROUTED_COUNTER_WAYPOINT_MASK = 0xffu << 8,
	ROUTED_COUNTER_NEXT_NODE_SHIFT = 16,
	ROUTED_COUNTER_NEXT_NODE_MASK = 0x3ffu << 16,
	ROUTED_THIS_NODE_MASK = 0x3ffu,
};

inline routed_vehicle *get_routed_vehicle_data(entity *en)
{
	return static_cast<routed_vehicle *>(en->raw);
}

// The vehicles drive on the road network (movement type 2) the route network access
// gives (entity/special/waypoint/route_network_access.h).
// A node index from a task or a stream: the node, or -1 when it names none of the network.
int check_road_node(int node);
// The link between two checked nodes: 1 with its point count (above 0).
int find_routed_road_link(int node_a, int node_b, int *point_count);

// The routed vehicle's node indices (-1 none) and road point.
int get_routed_vehicle_this_node(entity *en);
int get_routed_vehicle_next_node(entity *en);
// After a new task the vehicle heads again for its road link's point (the sub waypoint
// count from the link's far end); nothing without a link.
void reaim_routed_vehicle_road_point(entity *en);
// The position of the vehicle's road point: 1 when it has one.
int get_routed_vehicle_road_point_position(entity *en, vec3d *position);

// ---- road movement and convoys ----

void routed_vehicle_movement(entity *en);
int advance_routed_vehicle_road_point(entity *en);
int start_routed_vehicle_road_link(entity *en);
int advance_routed_vehicle_route_waypoint(entity *en);
void routed_vehicle_death_movement(entity *en);
void routed_vehicle_fall_movement(entity *en);

void update_server_routed_vehicle(entity *en);
void update_client_routed_vehicle(entity *en);

entity *create_campaign_routed_vehicle(int index, int sub_type, entity *group, const vec3d *position);
entity *create_local_campaign_routed_vehicle(int index, int sub_type, entity *group, const vec3d *position);
