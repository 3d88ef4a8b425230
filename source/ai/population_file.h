#pragma once
// The population file: a zone's fixed population in one binary file (little-endian,
// 32-bit fields): block types, the city blocks placed from them (cities, their
// buildings and factories), keysite objects (airports, FARPs, anchorages, tree blocks)
// and air defence sites. z in the file runs the other way from the world's.
//
// Reading is in two steps: the bytes are parsed into the records below, every count,
// index and length checked against the file, then the records make the world.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/maths/maths.h"

struct entity;

struct population_building
{
	float dx, dz;       // from the block's position, file z
	float heading;      // radians
	int object;
};

struct population_block_type
{
	int kind;                   // 4, 10, 11 industrial; 10, 11 at the terrain's lowest height; 13 each on the terrain
	int approximation_object;   // 0 for none
	int object;                 // 0 for none
	std::vector<population_building> buildings;
};

struct population_placement
{
	int block_type;
	float x, z;   // file z
};

struct population_keysite_object
{
	float x, z;   // file z
	int object;
};

struct population_site
{
	float x, z;   // file z
};

struct population_file_data
{
	std::vector<population_block_type> block_types;
	std::vector<population_placement> placements;
	std::vector<population_keysite_object> keysite_objects;
	std::vector<population_site> air_defence_sites;
};

enum
{
	MAXIMUM_POPULATION_NAME_LENGTH = 256,
	POPULATION_TREE_BLOCK_OBJECT = 420,
	// carrier objects of the anchorages
	POPULATION_KIEV_CLASS_OBJECT = 1350,
	POPULATION_TARAWA_OBJECT = 1353,
	// a keysite object's sub-object that is hidden when the object is placed
	KEYSITE_OBJECT_HIDDEN_SUB_OBJECT = 115,
};

// 0 with the reason for bytes that are not a whole population file.
int parse_population_file(const std::uint8_t *bytes, std::size_t size, population_file_data *data, const char **error);
// The file's bytes; object numbers are written as their names.
std::vector<std::uint8_t> make_population_file_bytes(const population_file_data &data);

// None returns at once. A file that cannot be opened or parsed is fatal, naming it.
void load_population_file(const char *path);

// The kind of keysite an object stands for: a FARP for objects 74 to 86 and 229 to
// 241, an airbase for the others.
int get_population_keysite_type(int object);
// The name of the next carrier of a side (1 the TARAWA table, 2 the KIEV_CLASS table);
// past a table's end the names go on numbered.
std::string get_next_carrier_name(int side);
// The name of the closest city name within 5000 metres, or none; the side painted there.
const char *get_closest_city_name(float x, float z, int *side);
// The site buildings and regeneration points of a keysite from its object's parts, the
// object standing at the position.
void create_keysite_site_objects(int side, entity *keysite, int object, const vec3d *position);
// Resets the counters of one file (factory, airfield and FARP numbers, carrier names).
void reset_population_counters(void);
