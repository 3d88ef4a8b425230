/*
 * Passes questions about the route networks on to a table of functions installed at run time. Each
 * call tests the table pointer first and, while it is null, gives a neutral answer: no nodes, a
 * zero radius, no link, or -1 where a node or a status is asked for. Callers therefore need no
 * test of their own before the networks are installed.
 */
#include "source/entity/special/waypoint/route_network_access.h"
#include "engine/system/hook_registry.h"

namespace {

const route_network_access_functions *access_functions;
REGISTER_HOOK_TABLE_POINTER(access_functions, nullptr, "waypoints: route networks");

}  // namespace

// Keeps the pointer and copies nothing, so the table must outlive its use; null brings the neutral
// answers back.
void install_route_network_access(const route_network_access_functions *functions)
{
	access_functions = functions;
}

int get_route_node_count(int movement_type)
{
	return access_functions ? access_functions->get_node_count(movement_type) : 0;
}

float get_route_node_radius(int movement_type, int node)
{
	return access_functions ? access_functions->get_node_radius(movement_type, node) : 0.0f;
}

void add_route_node_side(int movement_type, int node, int side)
{
	if (access_functions)
		access_functions->add_node_side(movement_type, node, side);
}

void clear_route_node_recon_side(int movement_type, int node, int side)
{
	if (access_functions)
		access_functions->clear_node_recon_side(movement_type, node, side);
}

int find_road_link(int node_a, int node_b, int *point_count)
{
	*point_count = 0;
	return access_functions ? access_functions->find_road_link(node_a, node_b, point_count) : 0;
}

int find_closest_route_node(int movement_type, const vec3d *position, float range)
{
	return access_functions ? access_functions->get_closest_node(movement_type, position, range) : -1;
}

int get_road_link_point(int node_a, int node_b, int point, vec3d *position)
{
	return access_functions ? access_functions->get_road_link_point(node_a, node_b, point, position) : 0;
}

int get_road_link_status_of_nodes(int node_a, int node_b)
{
	// The two status entries are also tested themselves, so a table may leave them null, unlike
	// the others.
	return access_functions && access_functions->get_road_link_status ? access_functions->get_road_link_status(node_a, node_b) : -1;
}

int set_road_link_status_of_nodes(int node_a, int node_b, int status)
{
	return access_functions && access_functions->set_road_link_status ? access_functions->set_road_link_status(node_a, node_b, status) : 0;
}
