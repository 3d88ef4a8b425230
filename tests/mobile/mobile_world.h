#pragma once
// A small world for the mobile and aircraft tests and the scan benchmark: aircraft of
// the tests' own helicopter type (the aircraft base under a thin type of their own),
// ground vehicles of the mobile base, and "bags" for the campaign entities that are not
// built yet (sectors, groups, tasks, waypoints, landings, keysites, forces, pilots):
// a bag keeps any int, float, vec3d and pointer attribute and every list, and logs the
// messages it is sent.

#include <vector>

#include "source/entity/mobile/aircraft/aircraft.h"

struct test_aircraft
{
	aircraft ac;
	int player;
	int radar_on;
	int radar_jammer_on;
	int infra_red_jammer_on;
	list_root movement_dependent_root;
};

struct test_vehicle
{
	mobile mob;
	list_link member_link;
	int player;
};

struct test_bag
{
	int ints[NUM_INT_TYPES];
	float floats[NUM_FLOAT_TYPES];
	vec3d vecs[NUM_VEC3D_TYPES];
	void *ptrs[NUM_PTR_TYPES];
	list_root roots[NUM_LIST_TYPES];
	list_link links[NUM_LIST_TYPES];
};

// Bags are these entity types.
enum
{
	BAG_SECTOR = ENTITY_TYPE_SECTOR,
	BAG_GROUP = ENTITY_TYPE_GROUP,
	BAG_TASK = ENTITY_TYPE_TASK,
	BAG_WAYPOINT = ENTITY_TYPE_WAYPOINT,
	BAG_LANDING = ENTITY_TYPE_LANDING,
	BAG_KEYSITE = ENTITY_TYPE_KEYSITE,
	BAG_FORCE = ENTITY_TYPE_FORCE,
	BAG_PILOT = ENTITY_TYPE_PILOT,
	BAG_SESSION = ENTITY_TYPE_SESSION,
	TEST_AIRCRAFT_TYPE = ENTITY_TYPE_HELICOPTER,
	TEST_VEHICLE_TYPE = ENTITY_TYPE_ROUTED_VEHICLE,
};

struct bag_message
{
	int message;
	entity *receiver;
	entity *sender;
	int value;   // the first int argument, or -1
};

extern std::vector<bag_message> bag_messages;
// What every bag answers to a message (1 unless a test says otherwise).
extern int bag_message_result;

// Fills the function tables with the world's types (run after every fill of the tables).
void install_mobile_world_types(void);
// A grid of sectors over the map, each a bag with the side given.
void create_mobile_world_sectors(int side);

inline test_bag *get_bag(entity *en)
{
	return static_cast<test_bag *>(en->raw);
}

inline test_aircraft *get_test_aircraft(entity *en)
{
	return static_cast<test_aircraft *>(en->raw);
}

entity *create_bag(int type);
// With a parent on the list (at the head).
entity *create_bag_child(int type, int list_type, entity *parent);
// An aircraft of the sub type at the position, member of the group (none: no group),
// alive, with its internal waypoint.
entity *create_test_aircraft(int sub_type, const vec3d &position, int side, entity *group);
entity *create_test_vehicle(const vec3d &position, int side, entity *group);
// A task of the sub type with a route of waypoints at the positions (in order).
entity *create_test_task(int sub_type, const std::vector<vec3d> &route);

// Messages the bags logged, of one kind.
int count_bag_messages(int message);
