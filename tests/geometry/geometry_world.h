#pragma once
// A small world for the line-of-sight tests and benchmark: a grid of sector entities
// and one entity type of the tests' own, installed in the rows of the types the tests
// play (sector, object, city, city building, helicopter, ship), whose data block holds
// every attribute the geometry reads; and a few box shapes written with the generator's
// writers and loaded from memory.

#include <vector>

#include "engine/3d/3d_instances.h"
#include "source/entity/system/entity.h"

// The shapes (scene numbers).
enum
{
	SHAPE_TRIANGLES = 1,     // a 10-unit cube standing on its base (x, z -5..5; y 0..10) with collision triangles
	SHAPE_BOX = 2,           // the same cube with only a collision box
	SHAPE_NO_COLLISION = 3,  // the same cube without collision data
	SHAPE_AIRCRAFT = 4,      // 4 wide, 2 high, 12 long (x -2..2, y -1..1, z -6..6), collision triangles
	SHAPE_PARTS = 5,         // the cube with a target point, a door, a rotor and digit animations
	SHAPE_AIRCRAFT_BOX = 6,  // the aircraft's size with only a collision box
};

// Sub-object types of SHAPE_PARTS.
enum
{
	PART_TARGET = 13,        // at (1, 8, 2)
	PART_DOOR = 40,          // two of them; keys move them from x 0 to 4 with a level from 0 to 1
	PART_ROTOR = 41,         // one; heading limits -1 .. 1, pitch 0 .. 0.5
	PART_DOOR_HANDLE = 42,   // below the first door only
};

// The digit animations of SHAPE_PARTS: animations 0 and 4 (ten frames each).
constexpr int PART_DIGIT_A = 0;
constexpr int PART_DIGIT_B = 4;

struct geometry_entity_data
{
	vec3d position;
	matrix3x3 attitude;
	vec3d motion;
	float heading;
	int shape;
	int collision_fixed;
	int collision_mobile;
	int align_with_terrain;
	int identify_fixed;
	int identify_aircraft;
	int player;
	int side;
	void *instance;
	vec3d box_min;          // a city's
	vec3d box_max;
	float tallest_structure;   // a sector's
	float loading_doors;
	float undercarriage;
	float weapon_system;
	int articulate_messages[2];   // loading doors, undercarriage
	list_root sector_root;
	list_link sector_link;
	list_root building_root;
	list_link building_link;
};

inline geometry_entity_data *get_geometry_data(entity *en)
{
	return static_cast<geometry_entity_data *>(en->raw);
}

// Writes and loads the shapes.
void load_geometry_shapes(void);

// The entity system with the geometry types, over a world of x by z sectors of 2048
// units with a sector entity each (tallest structure 10000).
void start_geometry_world(int x_sectors, int z_sectors, int entity_count);
void end_geometry_world(void);
entity *get_geometry_sector(int x, int z);

// Entities standing still: heading 0, identity attitude, collision test fixed (or mobile
// for helicopters and ships), put at the head of their sector's list.
entity *create_geometry_entity(int type, int shape, vec3d position);
// A city at the position with its box, holding no buildings yet.
entity *create_geometry_city(vec3d position, vec3d box_min, vec3d box_max);
// A building of the city, last on its list, in no sector.
entity *create_geometry_city_building(entity *city, int shape, vec3d position);
