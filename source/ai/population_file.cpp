// The population file: parsing, its writer and the world it makes.

#include "source/ai/population_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_grid.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/faction.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"
#include "source/pending_modules.h"

// ---- parsing ----

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

struct byte_reader
{
	const std::uint8_t *bytes;
	std::size_t size, at;
	const char *error;
};

bool fail(byte_reader *r, const char *error)
{
	if (!r->error)
		r->error = error;
	return false;
}

bool read_int32(byte_reader *r, int *value)
{
	if (r->size - r->at < 4)
		return fail(r, "the file ends inside a record");
	const std::uint8_t *b = r->bytes + r->at;
	*value = (int)((std::uint32_t)b[0] | (std::uint32_t)b[1] << 8 | (std::uint32_t)b[2] << 16 | (std::uint32_t)b[3] << 24);
	r->at += 4;
	return true;
}

bool read_float32(byte_reader *r, float *value)
{
	int bits;
	if (!read_int32(r, &bits))
		return false;
	std::memcpy(value, &bits, 4);
	if (!std::isfinite(*value))
		return fail(r, "a number is not finite");
	return true;
}

int find_object(const char *name)
{
	if (!name[0])
		return 0;
	for (int i = 1; i < OBJECT_3D_LAST; i++)
		if (object_3d_name_table[i].name && strcasecmp(object_3d_name_table[i].name, name) == 0)
			return i;
	return 0;
}

bool read_name(byte_reader *r, int *object)
{
	int length;
	if (!read_int32(r, &length))
		return false;
	if (length < 0 || length > MAXIMUM_POPULATION_NAME_LENGTH)
		return fail(r, "a name's length is outside 0 to 256");
	if (r->size - r->at < (std::size_t)length)
		return fail(r, "the file ends inside a name");
	char name[MAXIMUM_POPULATION_NAME_LENGTH + 1];
	std::memcpy(name, r->bytes + r->at, (std::size_t)length);
	name[length] = 0;
	r->at += (std::size_t)length;
	*object = find_object(name);
	return true;
}

// A count of records of at least the given size each, that the rest of the file can hold.
bool read_count(byte_reader *r, int *count, std::size_t smallest_record)
{
	if (!read_int32(r, count))
		return false;
	if (*count < 0 || (std::size_t)*count > (r->size - r->at) / smallest_record)
		return fail(r, "a count is negative or larger than the file");
	return true;
}

bool read_block_type(byte_reader *r, population_block_type *t)
{
	int building_count, flag;
	if (!read_int32(r, &building_count) || !read_int32(r, &t->kind))
		return false;
	if (!read_int32(r, &flag) || (flag && !read_name(r, &t->approximation_object)))
		return false;
	if (!read_int32(r, &flag) || (flag && !read_name(r, &t->object)))
		return false;
	if (building_count < 0 || (std::size_t)building_count > (r->size - r->at) / 16)
		return fail(r, "a building count is negative or larger than the file");
	t->buildings.resize((std::size_t)building_count);
	for (population_building &b : t->buildings)
	{
		if (!read_float32(r, &b.dx) || !read_float32(r, &b.dz) || !read_float32(r, &b.heading) || !read_name(r, &b.object))
			return false;
		b.heading *= DEGREES_TO_RADIANS;
	}
	return true;
}

// ---- writing ----

void write_int32(std::vector<std::uint8_t> *bytes, int value)
{
	for (int i = 0; i < 4; i++)
		bytes->push_back((std::uint8_t)((std::uint32_t)value >> (8 * i)));
}

void write_float32(std::vector<std::uint8_t> *bytes, float value)
{
	int bits;
	std::memcpy(&bits, &value, 4);
	write_int32(bytes, bits);
}

void write_name(std::vector<std::uint8_t> *bytes, int object)
{
	const char *name = object > 0 && object < OBJECT_3D_LAST && object_3d_name_table[object].name ? object_3d_name_table[object].name : "";
	write_int32(bytes, (int)std::strlen(name));
	bytes->insert(bytes->end(), name, name + std::strlen(name));
}

}  // namespace

int parse_population_file(const std::uint8_t *bytes, std::size_t size, population_file_data *data, const char **error)
{
	byte_reader r = {bytes, size, 0, nullptr};
	*data = {};
	int count;
	bool ok = read_count(&r, &count, 16);
	if (ok)
	{
		data->block_types.resize((std::size_t)count);
		for (population_block_type &t : data->block_types)
			if (!(ok = read_block_type(&r, &t)))
				break;
	}
	if (ok && (ok = read_count(&r, &count, 12)))
	{
		data->placements.resize((std::size_t)count);
		for (population_placement &p : data->placements)
		{
			if (!(ok = read_int32(&r, &p.block_type) && read_float32(&r, &p.x) && read_float32(&r, &p.z)))
				break;
			if (p.block_type < 0 || p.block_type >= (int)data->block_types.size())
			{
				ok = fail(&r, "a city block's type is not in the file");
				break;
			}
		}
	}
	if (ok && (ok = read_count(&r, &count, 12)))
	{
		data->keysite_objects.resize((std::size_t)count);
		for (population_keysite_object &k : data->keysite_objects)
			if (!(ok = read_float32(&r, &k.x) && read_float32(&r, &k.z) && read_name(&r, &k.object)))
				break;
	}
	if (ok && (ok = read_count(&r, &count, 8)))
	{
		data->air_defence_sites.resize((std::size_t)count);
		for (population_site &s : data->air_defence_sites)
			if (!(ok = read_float32(&r, &s.x) && read_float32(&r, &s.z)))
				break;
	}
	if (ok && r.at != r.size)
		ok = fail(&r, "bytes follow the last section");
	if (!ok)
	{
		*error = r.error;
		*data = {};
		return 0;
	}
	return 1;
}

std::vector<std::uint8_t> make_population_file_bytes(const population_file_data &data)
{
	std::vector<std::uint8_t> bytes;
	write_int32(&bytes, (int)data.block_types.size());
	for (const population_block_type &t : data.block_types)
	{
		write_int32(&bytes, (int)t.buildings.size());
		write_int32(&bytes, t.kind);
		write_int32(&bytes, t.approximation_object != 0);
		if (t.approximation_object)
			write_name(&bytes, t.approximation_object);
		write_int32(&bytes, t.object != 0);
		if (t.object)
			write_name(&bytes, t.object);
		for (const population_building &b : t.buildings)
		{
			write_float32(&bytes, b.dx);
			write_float32(&bytes, b.dz);
			write_float32(&bytes, b.heading / DEGREES_TO_RADIANS);
			write_name(&bytes, b.object);
		}
	}
	write_int32(&bytes, (int)data.placements.size());
	for (const population_placement &p : data.placements)
	{
		write_int32(&bytes, p.block_type);
		write_float32(&bytes, p.x);
		write_float32(&bytes, p.z);
	}
	write_int32(&bytes, (int)data.keysite_objects.size());
	for (const population_keysite_object &k : data.keysite_objects)
	{
		write_float32(&bytes, k.x);
		write_float32(&bytes, k.z);
		write_name(&bytes, k.object);
	}
	write_int32(&bytes, (int)data.air_defence_sites.size());
	for (const population_site &s : data.air_defence_sites)
	{
		write_float32(&bytes, s.x);
		write_float32(&bytes, s.z);
	}
	return bytes;
}

// ---- names and counters ----

namespace {

const char *const kiev_names[] = {"BODRY", "ZHARKY", "LADNY", "SVIREPY", "LEGKY", "SILNY", "ZADORNY", "DOBLESTNY", "CIS CARRIER 1",
	"CIS CARRIER 2", "CIS CARRIER 3", "CIS CARRIER 4", "CIS CARRIER 5", "CIS CARRIER 6"};
const char *const tarawa_names[] = {"USS TARAWA", "USS SAIPAN", "USS PELELIU", "USS NASSAU", "USS BELLEAU WOOD", "USS ENTERPRISE",
	"USS CARRIER 2", "USS CARRIER 3", "USS CARRIER 4", "USS CARRIER 5", "USS CARRIER 6", "USS CARRIER 7", "USS CARRIER 8", "USS CARRIER 9"};
constexpr int CARRIER_NAMES = 14;

struct population_counters
{
	int factory_number;
	int factory_spacing;
	int airfield_number;
	int farp_number;
	int carrier_name[3];
};

population_counters counters = {0, 0, 1, 1, {0, 0, 0}};

}  // namespace

void reset_population_counters(void)
{
	counters = {0, 0, 1, 1, {0, 0, 0}};
}

int get_population_keysite_type(int object)
{
	return (object >= 74 && object <= 86) || (object >= 229 && object <= 241) ? KEYSITE_FARP : KEYSITE_AIRBASE;
}

std::string get_next_carrier_name(int side)
{
	if (side != 1 && side != 2)
		return "";
	const int n = counters.carrier_name[side]++;
	if (n < CARRIER_NAMES)
		return side == 2 ? kiev_names[n] : tarawa_names[n];
	// the tables go on numbered where they end: CIS CARRIER 7, USS CARRIER 10, ...
	char name[64];
	if (side == 2)
		std::snprintf(name, sizeof name, "CIS CARRIER %d", n - 8 + 1);
	else
		std::snprintf(name, sizeof name, "USS CARRIER %d", n - 6 + 2);
	return name;
}

const char *get_closest_city_name(float x, float z, int *side)
{
	vec3d p = {x, 0.0f, z};
	bound_position_to_map_area(&p);
	*side = get_sector_map_side((int)p.x / world_sector_side, (int)p.z / world_sector_side);
	const char *best = nullptr;
	float best_range = 5000.0f;
	for (const city_name *c = city_names; c; c = c->next)
	{
		const float range = std::sqrt((c->x - x) * (c->x - x) + (c->z - z) * (c->z - z));
		if (range < best_range)
		{
			best_range = range;
			best = c->name;
		}
	}
	return best;
}

// ---- the world ----

namespace {

float world_z(float file_z)
{
	return (terrain_3d_map.loaded ? terrain_3d_map.maximum_z : maximum_map_z) - file_z;
}

float terrain_height(float x, float z)
{
	return terrain_3d_map.loaded ? get_terrain_elevation(x, z, nullptr) : 0.0f;
}

float terrain_minimum_height(void)
{
	return terrain_3d_map.loaded ? terrain_3d_map.minimum_elevation : 0.0f;
}

int map_side_at(float x, float z)
{
	vec3d p = {x, 0.0f, z};
	bound_position_to_map_area(&p);
	return get_sector_map_side((int)p.x / world_sector_side, (int)p.z / world_sector_side);
}

bool on_water(float x, float z)
{
	if (!terrain_3d_map.loaded)
		return false;
	terrain_point_data data{};
	get_terrain_elevation(x, z, &data);
	return get_terrain_type_class(data.terrain_type) == TERRAIN_CLASS_WATER;
}

void make_factory(float x, float z)
{
	const int side = map_side_at(x, z);
	entity *force = get_local_force_entity(side);
	if (!force)
	{
		report_ai_warning("a factory at (%.0f, %.0f) stands on a sector of no force: passed over", x, z);
		return;
	}
	char name[64];
	std::snprintf(name, sizeof name, "KEYSITE FACTORY %03d", counters.factory_number++);
	create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		KEYSITE_FACTORY, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, 1, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		x, terrain_height(x, z), z, ENTITY_ATTR_STRING, STRING_TYPE_KEYSITE_NAME, name, ENTITY_ATTR_END);
}

entity *make_city_building(entity *city, int object, float x, float y, float z, float heading)
{
	return create_local_entity(ENTITY_TYPE_CITY_BUILDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_CITY_BUILDING, city, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, FIXED_CITY_BUILDING, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, object, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		x, y, z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, heading, ENTITY_ATTR_END);
}

void make_city_block(const population_file_data &data, const population_placement &placement)
{
	const population_block_type &t = data.block_types[(std::size_t)placement.block_type];
	const float x = placement.x, z = world_z(placement.z);
	vec3d p = {x, 0.0f, z};
	if (bound_position_to_map_area(&p))
	{
		report_ai_warning("a city block at (%.0f, %.0f) lies off the map: passed over", x, z);
		return;
	}
	const bool industrial = t.kind == 4 || t.kind == 10 || t.kind == 11;
	const bool lowest = t.kind == 10 || t.kind == 11;
	if (industrial)
	{
		if (counters.factory_spacing == 0)
		{
			counters.factory_spacing = 20;
			make_factory(x, z);
		}
		else
			counters.factory_spacing--;
	}
	if (t.buildings.empty())
		return;
	const float h = lowest ? terrain_minimum_height() : terrain_height(x, z);
	entity *city = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_PARENT, LIST_TYPE_SECTOR, get_local_sector_entity(&p),
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_CITY, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, lowest ? 0 : t.object,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE, t.approximation_object, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, x, h, z,
		ENTITY_ATTR_END);
	if (lowest && t.object)
		make_city_building(city, t.object, x, h, z, 0.0f);
	for (const population_building &b : t.buildings)
	{
		if (!b.object)
			continue;
		vec3d q = {x + b.dx, 0.0f, z - b.dz};
		bound_position_to_map_area(&q);
		make_city_building(city, b.object, q.x, t.kind == 13 ? terrain_height(q.x, q.z) : h, q.z, b.heading);
	}
}

void make_keysite_object(const population_keysite_object &k)
{
	const float x = k.x, z = world_z(k.z);
	vec3d p = {x, 0.0f, z};
	if (bound_position_to_map_area(&p))
	{
		report_ai_warning("a keysite object at (%.0f, %.0f) lies off the map: passed over", x, z);
		return;
	}
	const float y = terrain_height(x, z);
	if (k.object == POPULATION_TREE_BLOCK_OBJECT)
	{
		if (!terrain_3d_map.loaded)
			return;
		if (object_3d_instance *trees = create_object_3d_instance(k.object))
		{
			trees->position = {x, y, z};
			trees->flags &= ~(std::uint32_t)(INSTANCE_FLAG_SHADOW | INSTANCE_FLAG_SECOND_TEXTURE_PASS);
			insert_object_3d_instance_into_terrain_3d_sector(trees);
		}
		return;
	}
	int type = get_population_keysite_type(k.object);
	int object = k.object;
	int side;
	std::string name;
	if (on_water(x, z))
	{
		side = map_side_at(x, z);
		if (side == 0)
			report_fatal_error("Placing a sea keysite - but sector belongs to neither side");
		type = KEYSITE_ANCHORAGE;
		object = side == 2 ? POPULATION_KIEV_CLASS_OBJECT : POPULATION_TARAWA_OBJECT;
		name = get_next_carrier_name(side);
	}
	else if (const char *city = get_closest_city_name(x, z, &side))
		name = city;
	else
	{
		char text[32];
		if (type == KEYSITE_FARP)
			std::snprintf(text, sizeof text, "FARP %d", counters.farp_number++);
		else
			std::snprintf(text, sizeof text, "Airfield %d", counters.airfield_number++);
		name = text;
	}
	// The 3D object files carry no route graphs yet, so an object's keysite gets no
	// landings, routes or site buildings here: a zone's bases with landings come from
	// its keysite route file.
	entity *force = get_local_force_entity(side);
	if (!force)
	{
		report_ai_warning("keysite %s stands on a sector of no force: passed over", name.c_str());
		return;
	}
	create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_INDEX, object, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, 0,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, x, y, z, ENTITY_ATTR_STRING, STRING_TYPE_KEYSITE_NAME, name.c_str(), ENTITY_ATTR_END);
}

void make_air_defence_site(const population_site &s)
{
	const float x = s.x, z = world_z(s.z);
	vec3d p = {x, terrain_height(x, z), z};
	if (bound_position_to_map_area(&p))
	{
		report_ai_warning("an air defence site at (%.0f, %.0f) lies off the map: passed over", x, z);
		return;
	}
	const int side = map_side_at(x, z);
	entity *force = get_local_force_entity(side);
	if (!force)
		return;
	create_mobile_formation_group(force, GROUP_ANTI_AIRCRAFT, FORMATION_COMPONENT_HEAVY_SAM_AAA_GROUP, 2, side, &p, 0, 1);
}

}  // namespace

void load_population_file(const char *path)
{
	if (!path)
		return;
	FILE *file = open_file(path, "rb");
	if (!file)
		report_fatal_error("POPREAD: cannot open population file %s", path);
	std::vector<std::uint8_t> bytes;
	std::uint8_t buffer[65536];
	for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
		bytes.insert(bytes.end(), buffer, buffer + n);
	std::fclose(file);
	population_file_data data;
	const char *error = "";
	if (!parse_population_file(bytes.data(), bytes.size(), &data, &error))
		report_fatal_error("POPREAD: population file %s refused: %s", path, error);

	reset_population_counters();
	for (const population_placement &p : data.placements)
		make_city_block(data, p);
	for (const population_keysite_object &k : data.keysite_objects)
		make_keysite_object(k);
	for (int side : {1, 2})
		if (entity *force = get_local_force_entity(side))
			activate_frontline_farps(force);
	for (const population_site &s : data.air_defence_sites)
		make_air_defence_site(s);
	build_formation_index();
}
