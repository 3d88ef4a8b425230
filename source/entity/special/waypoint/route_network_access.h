#pragma once
// What the entities ask of the route networks, which stand above them: the AI's start-up
// installs the networks' functions here. Until then there are no nodes and no links.

#include "engine/maths/maths.h"

struct route_network_access_functions
{
	int (*get_node_count)(int movement_type);
	float (*get_node_radius)(int movement_type, int node);
	void (*add_node_side)(int movement_type, int node, int side);
	void (*clear_node_recon_side)(int movement_type, int node, int side);
	// 1 when the road network links the two nodes, with the link's number of points
	int (*find_road_link)(int node_a, int node_b, int *point_count);
	// the first node within the range of the position, else the nearest
	int (*get_closest_node)(int movement_type, const vec3d *position, float range);
	// a point of a road link, 0 .. count - 1, from the lower node: 1 when there is one
	int (*get_road_link_point)(int node_a, int node_b, int point, vec3d *position);
	// a road link's status (0 closed, above 0 open; -1 without the link), and its change
	// in both directions (1 done)
	int (*get_road_link_status)(int node_a, int node_b);
	int (*set_road_link_status)(int node_a, int node_b, int status);
};

void install_route_network_access(const route_network_access_functions *functions);

// The route networks by movement type (1 air, 2 road, 3 sea): the number of nodes, a
// node's clear radius, and its side and recon masks.
int get_route_node_count(int movement_type);
float get_route_node_radius(int movement_type, int node);
void add_route_node_side(int movement_type, int node, int side);
void clear_route_node_recon_side(int movement_type, int node, int side);
int find_road_link(int node_a, int node_b, int *point_count);
int get_road_link_point(int node_a, int node_b, int point, vec3d *position);
// -1 without the link or the networks
int get_road_link_status_of_nodes(int node_a, int node_b);
int set_road_link_status_of_nodes(int node_a, int node_b, int status);
// the network's node for the position (see get_closest_node); -1 without networks
int find_closest_route_node(int movement_type, const vec3d *position, float range);
