// The vehicles' world (vehicle_world.h).

#include "tests/vehicle/vehicle_world.h"

#include <algorithm>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_update.h"
#include "source/entity/special/waypoint/route_network_access.h"

namespace {

// Gives the real vehicle code a small world that a test controls by hand: roads, waypoints and
// groups answer from plain data kept here. install_vehicle_world_types overwrites entries in the
// engine's global function tables, so its order matters, and the fixture runs it and resets this
// state before each test. A test then makes a group, puts vehicles in it, builds a route, starts a
// vehicle on it and steps time with update_vehicle_world.
test_road_network road_network;
float reach_radius = 1.0f;

int get_node_count(int movement_type)
{
	// Only movement type 2 has roads; for the others the network looks empty whatever the test
	// installed.
	return movement_type == 2 ? road_network.node_count : 0;
}

float get_node_radius(int, int)
{
	return 0.0f;
}

void ignore_node_side(int, int, int) {}

int get_closest_node(int, const vec3d *, float)
{
	// No search is made: a road node reaches a waypoint only through the list given to
	// create_test_route.
	return -1;
}

const test_road_link *find_link(int node_a, int node_b)
{
	// A link stored as 3 to 7 is also found when asked for as 7 to 3, but its points keep their
	// stored order. The pointer leads into road_network and is good only until the next
	// set_test_road_network.
	for (const test_road_link &link : road_network.links)
		if ((link.node_a == node_a && link.node_b == node_b) || (link.node_a == node_b && link.node_b == node_a))
			return &link;
	return nullptr;
}

int find_test_road_link(int node_a, int node_b, int *point_count)
{
	// The count is written even when there is no link, and a link without points still counts as
	// found.
	const test_road_link *link = find_link(node_a, node_b);
	*point_count = link ? (int)link->points.size() : 0;
	return link != nullptr;
}

int get_test_road_link_point(int node_a, int node_b, int point, vec3d *position)
{
	const test_road_link *link = find_link(node_a, node_b);
	if (!link || point < 0 || point >= (int)link->points.size())
		return 0;
	*position = link->points[(size_t)point];
	return 1;
}

std::vector<entity *> killed_bags;

void kill_bag(entity *en)
{
	killed_bags.push_back(en);
}

int answer_waypoint_reached(int, entity *, entity *, entity_argument_reader *args)
{
	// The argument is already squared, so the radius is squared too: with radius 5, anything up to
	// 25 is reached, the limit included.
	const double squared_distance = read_entity_argument_float(args);
	return squared_distance <= (double)(reach_radius * reach_radius) ? VEHICLE_WAYPOINT_REACHED : 4;
}

}  // namespace

void set_test_road_network(const test_road_network &network)
{
	road_network = network;
	// Static, because the access layer is handed its address and uses it after this call returns.
	static const route_network_access_functions functions = {get_node_count, get_node_radius, ignore_node_side, ignore_node_side,
		find_test_road_link, get_closest_node, get_test_road_link_point, nullptr, nullptr};
	install_route_network_access(&functions);
}

int check_test_bag_killed(entity *en)
{
	for (entity *killed : killed_bags)
		if (killed == en)
			return 1;
	return 0;
}

void set_test_waypoint_reach_radius(float radius)
{
	reach_radius = radius;
}

void install_vehicle_world_types(void)
{
	// The weapon world fills the tables first, since whatever is installed later replaces its
	// entries.
	install_weapon_world_types();
	// the stand-ins' operations go before the real types take their place
	for (int type : {ENTITY_TYPE_ANTI_AIRCRAFT, ENTITY_TYPE_ROUTED_VEHICLE, ENTITY_TYPE_SHIP_VEHICLE})
	{
		install_default_entity_functions(type);
		install_default_entity_message_responses(type);
	}
	overload_anti_aircraft_functions();
	overload_anti_aircraft_message_responses();
	overload_routed_vehicle_functions();
	overload_routed_vehicle_message_responses();
	overload_ship_vehicle_functions();
	overload_ship_vehicle_message_responses();
	fn_notify_local_entity[BAG_WAYPOINT][WAYPOINT_REACHED] = answer_waypoint_reached;
	// a wreck's family goes through the client/server tables, its waypoint with it
	install_client_server_destroy_functions(BAG_WAYPOINT);
	// a group that loses its last member is killed: the bags only remember it
	fn_kill_local_entity[BAG_GROUP] = kill_bag;
	// Both communication models are covered, so a kill through either path is recorded like a
	// local one.
	fn_kill_client_server_entity[BAG_GROUP][COMMS_MODEL_SERVER] = kill_bag;
	fn_kill_client_server_entity[BAG_GROUP][COMMS_MODEL_CLIENT] = kill_bag;
}

entity *create_test_group(int side, int group_sub_type)
{
	entity *group = create_bag(BAG_GROUP);
	set_local_entity_int_value(group, INT_TYPE_SIDE, side);
	set_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE, group_sub_type);
	set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 1);
	return group;
}

entity *create_test_vehicle_of_type(int type, int sub_type, entity *group, const vec3d &position)
{
	entity *en = nullptr;
	switch (type)
	{
		case ENTITY_TYPE_ANTI_AIRCRAFT:
			en = create_local_campaign_anti_aircraft(-1, sub_type, group, &position);
			break;
		case ENTITY_TYPE_ROUTED_VEHICLE:
			en = create_local_campaign_routed_vehicle(-1, sub_type, group, &position);
			break;
		default:
			en = create_local_campaign_ship_vehicle(-1, sub_type, group, &position);
			break;
	}
	// The group's count is taken afresh from its member list after each vehicle, so it stays right
	// however many are added.
	if (en && group)
		set_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT, get_local_entity_child_count(group, LIST_TYPE_MEMBER));
	return en;
}

entity *create_test_route(int task_sub_type, const std::vector<vec3d> &positions, const std::vector<int> &nodes, float velocity)
{
	entity *task = create_test_task(task_sub_type, positions);
	size_t i = 0;
	for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT), i++)
	{
		// Waypoints and nodes pair up by position: three waypoints with nodes {4} get 4, -1 and
		// -1.
		set_local_entity_int_value(wp, INT_TYPE_ROUTE_NODE, i < nodes.size() ? nodes[i] : -1);
		set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, velocity);
	}
	return task;
}

void start_test_route(entity *en, entity *task)
{
	entity *first = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	// The vehicle may already hang under another waypoint, and must leave that list before it
	// joins the new one.
	if (get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT))
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, first, nullptr);
	set_entity_internal_waypoint(en, first);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
}

void update_vehicle_world(float frame_time)
{
	// The frame time is global and has to be set before the entities update by it.
	set_delta_time(frame_time);
	update_local_entities();
}

void vehicle_world_fixture::SetUp()
{
	weapon_world_fixture::SetUp();
	// a fatal error fails the test instead of ending the run
	set_fatal_errors_throw(true);
	install_vehicle_world_types();
	set_test_road_network({});
	set_test_waypoint_reach_radius(1.0f);
	killed_bags.clear();
}

void vehicle_world_fixture::TearDown()
{
	install_route_network_access(nullptr);
	session_entity = nullptr;
	weapon_world_fixture::TearDown();
	// Switched back last, so a fatal error during the base teardown still throws.
	set_fatal_errors_throw(false);
}
