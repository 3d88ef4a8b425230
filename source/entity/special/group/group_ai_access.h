#pragma once
// What the groups and regeneration points ask of the campaign AI, which stands above
// them: the landing-site searches, the making of a new group at a keysite, the road
// network's side fields and links, the route cost limit of the route builders and the
// campaign's regeneration frequencies. The
// AI's start-up installs the functions here; until then nothing is found, nothing is
// made and the road network has no nodes.

#include "engine/maths/maths.h"

struct entity;

struct group_ai_functions
{
	entity *(*get_closest_free_landing_site)(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance,
		int sites_needed);
	entity *(*get_closest_landing_site)(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance);
	entity *(*regenerate_group)(entity *force, entity *keysite, int member_sub_type, int group_type, int member_count, entity *waypoint,
		const vec3d *position, int client_server);
	// road nodes: -1 / 0 answers for a node outside the network
	int (*get_road_node_link_count)(int node);
	int (*get_road_node_link)(int node, int link);
	int (*get_road_node_occupying_side)(int node);
	void (*set_road_node_occupying_side)(int node, int side);
	int (*get_road_node_side_mask)(int node);
	int (*get_road_node_reserved_side)(int node);
	void (*set_road_node_reserved_side)(int node, int side);
	// any network (1 air, 2 road, 3 sea): 1 with the node's position
	int (*get_route_node_position)(int movement_type, int node, vec3d *position);
	void (*set_route_cost_limit)(int limit);
	// the campaign's regeneration frequency of the side (REGEN_FREQUENCY, 1.0 by default)
	float (*get_regen_frequency)(int side);
};

void install_group_ai_functions(const group_ai_functions *functions);
const group_ai_functions *get_group_ai_functions(void);
