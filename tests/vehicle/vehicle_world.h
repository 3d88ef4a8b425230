#pragma once
// The vehicles' world: the weapons' flat map and stand-ins (bags) for the campaign
// entities, with the real air defence, routed vehicle and ship types installed over the
// stand-ins of those types, bag waypoints that answer WAYPOINT_REACHED by distance, and
// a small hand-built road network. Server model.

#include <vector>

#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "tests/weapon/weapon_world.h"

// A road network of nodes joined by links, each link a list of points from its lower
// node to its higher one.
struct test_road_link
{
	int node_a, node_b;
	std::vector<vec3d> points;
};

struct test_road_network
{
	int node_count = 0;
	std::vector<test_road_link> links;
};

// Installs the network for the road vehicles (an empty one: none).
void set_test_road_network(const test_road_network &network);
// A bag waypoint counts as reached within this distance (metres) of what is sent to it.
void set_test_waypoint_reach_radius(float radius);

// Whether a bag (a group) was killed.
int check_test_bag_killed(entity *en);

// Fills the function tables with the vehicle world's types (after every fill).
void install_vehicle_world_types(void);

// A group bag of the side and sub type that engages the enemy.
entity *create_test_group(int side, int group_sub_type);
// A vehicle of the type and sub type in the group at the position, with its own waypoint.
entity *create_test_vehicle_of_type(int type, int sub_type, entity *group, const vec3d &position);
// A task bag of the sub type whose route waypoints stand at the positions with the road
// nodes given (-1 none), each with the velocity.
entity *create_test_route(int task_sub_type, const std::vector<vec3d> &positions, const std::vector<int> &nodes, float velocity);
// Puts the vehicle on the route's first waypoint, moving.
void start_test_route(entity *en, entity *task);
// One server update of every entity on the update list.
void update_vehicle_world(float frame_time);

struct vehicle_world_fixture : weapon_world_fixture
{
	void SetUp() override;
	void TearDown() override;
};
