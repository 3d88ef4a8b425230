#pragma once
// Routes over the route networks: a depth-first search that expands the neighbours
// nearest the goal first and prunes by cost, the air, road and sea planners that turn a
// list of positions into route points, the nearest-node queries they use, and the road
// and river link queries. No memory is allocated during a search: the buffers below are
// fixed, and the search depth is bounded by them. Application thread only.

#include "engine/maths/maths.h"
#include "source/ai/route_network.h"

enum
{
	MAX_ROUTE_SEARCH_PATH = 100,    // nodes of a found path, start and goal included
	MAX_ROUTE_POINTS = 100,         // route points a planner returns, the end marker included
};

// The state of the last search, shared by all networks.
struct route_search_state
{
	int best_cost;
	int best_length;
	int path_stack[MAX_ROUTE_SEARCH_PATH + 1];   // by depth, from 1
	int node_buffer[MAX_ROUTE_SEARCH_PATH + 1];  // the best path, ended by -1
	vec3d point_buffer[MAX_ROUTE_POINTS];        // ended by the invalid position
};

extern route_search_state route_search;

// (-1, -1, -1) ends every list of positions; any coordinate of -1 makes one invalid.
extern const vec3d invalid_route_position;
int check_route_position_valid(const vec3d *position);

int search_route_network(const vec3d *positions, route_node *nodes, int *out, int current, int goal, int depth, int link_cost,
	int accumulated_cost, int cost_limit, int side_mask);

// The planners' search: the same search as search_route_network from a to b (its marks,
// order, pruning and result alike), over a copy of the network that orders each node's
// neighbours for the goal once per search. A long search leaves out the branches that the
// cheapest way on (to the goal, or to below the limit) shows cannot find a better route,
// and tracks the marks those branches could have set; should it have to enter a node whose
// mark it cannot be sure of, it searches again in full. Its results are kept per pair and
// side mask while the network's nodes, positions, links and sides stay as they are, each for
// the range of cost limits that prunes alike. Sets the best cost and length, writes the path
// ended by -1 to out and returns the best length; the nodes' own marks are not touched.
int find_route_network_path(route_network *network, int a, int b, int cost_limit, int side_mask, int *out);
// On (the default) the planners search with find_route_network_path; off, every leg with
// search_route_network itself, to measure one against the other.
extern int route_path_cache_enabled;
// Drops the planners' copies of the networks and their kept results (the networks are
// freed, or a measurement starts cold).
void forget_kept_route_paths(void);
// The nodes the planners' search has expanded so far, so that a caller can bound its
// searches per update.
extern unsigned long long route_search_expansions;
// The searches whose bounds could not be kept to the depth-first search's steps, so that it
// ran in full.
extern unsigned long long route_search_give_ups;
// The expansions before the planners' search bounds its branches: one that ends sooner is
// not worth the bounds.
extern int route_search_bounds_after;

void reset_road_route_search(void);
void reset_air_route_search(void);
void reset_sea_route_search(void);
void reset_river_route_search(void);

// Each plans through the positions (ended by the invalid position) and hands back the
// point buffer. The air planner goes straight to a position it cannot reach and returns
// 1; the road and sea planners return 0 when a leg cannot be found (or the route would
// not fit the point buffer).
int plan_air_route(const vec3d *positions, int *count, vec3d **points, int side_mask);
int plan_road_route(const vec3d *positions, int *count, vec3d **points, int side_mask);
int plan_sea_route(const vec3d *positions, int *count, vec3d **points, int side_mask);

// The nearest node with links: the first within range at once, else the nearest (by the
// approximate 2D range); -1 when none qualifies. Type 1 air, 2 road, 3 sea; others -1.
int get_closest_route_node(int network_type, const vec3d *position, float range);
int get_closest_air_node(const vec3d *position, float range);
int get_closest_road_node(const vec3d *position, float range);
int get_closest_sea_node(const vec3d *position, float range);
int get_closest_river_node(const vec3d *position, float range);
// Only nodes whose side shares a bit with the mask.
int get_closest_air_node_of_sides(int side_mask, const vec3d *position, float range);
int get_closest_road_node_of_sides(int side_mask, const vec3d *position, float range);
int get_closest_sea_node_of_sides(int side_mask, const vec3d *position, float range);

// The link-point record between two nodes, or none; previous continues a search.
route_link_points *find_road_link(int node_a, int node_b, int *point_count, route_link_points *previous);
route_link_points *find_river_link(int node_a, int node_b, int *point_count, route_link_points *previous);

int set_road_link_status(int node_a, int node_b, int status);
int get_road_link_status(int node_a, int node_b);

// Every air node's height: the terrain under it plus 75 metres.
void set_air_node_heights_above_terrain(void);
