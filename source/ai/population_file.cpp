// The population file: parsing, its writer and the world it makes.

#include "source/ai/population_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_grid.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/campaign_file.h"
#include "source/ai/faction.h"
#include "source/ai/route_chain.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"

// ---- parsing ----

namespace {

// File headings are in degrees and headings in memory are in radians. The reader multiplies by
// this and the writer divides by it, so 90 in the file is about 1.5708 in memory and 90 again when
// written, up to float rounding.
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

// The file's reader keeps the first fault it meets for the message.
struct population_reader
{
	byte_reader in;
	const char *error;
};

// Returns false so that a read can end with "return fail(...)". A later fault does not replace the
// message already kept, so the message names the place where reading first went wrong.
bool fail(population_reader *r, const char *error)
{
	if (!r->error)
		r->error = error;
	return false;
}

bool read_int32(population_reader *r, int *value)
{
	// The :: picks the byte reader's own function of the same name. This wrapper adds the message,
	// so callers only have to pass the false on.
	return ::read_int32(&r->in, value) || fail(r, "the file ends inside a record");
}

bool read_float32(population_reader *r, float *value)
{
	if (!::read_float32(&r->in, value))
		return fail(r, "the file ends inside a record");
	// NaN and infinity are refused here because positions from the file are later converted to int
	// to find their sector, and a value that is not finite has no defined int.
	if (!std::isfinite(*value))
		return fail(r, "a number is not finite");
	return true;
}

// Looks a name up without regard to case and returns its index in the object table. Index 0 stands
// for no object: an empty name and a name the table does not have both give it, so an unknown name
// does not make the file unreadable. When two entries share a name the lower index is found.
int find_object(const char *name)
{
	if (!name[0])
		return 0;
	for (int i = 1; i < OBJECT_3D_LAST; i++)
		if (object_3d_name_table[i].name && strcasecmp(object_3d_name_table[i].name, name) == 0)
			return i;
	return 0;
}

// A name is stored as an int32 length and then that many characters, with no terminator in the
// file. The stored result is the object's index, not the text.
bool read_name(population_reader *r, int *object)
{
	int length;
	if (!read_int32(r, &length))
		return false;
	// The length has to be checked before the read below, because the buffer holds 256 characters
	// and the terminator. A length of 0 is valid and gives object 0.
	if (length < 0 || length > MAXIMUM_POPULATION_NAME_LENGTH)
		return fail(r, "a name's length is outside 0 to 256");
	char name[MAXIMUM_POPULATION_NAME_LENGTH + 1];
	if (!read_bytes(&r->in, name, (std::size_t)length))
		return fail(r, "the file ends inside a name");
	name[length] = 0;
	*object = find_object(name);
	return true;
}

// A count of records of at least the given size each, that the rest of the file can hold.
bool read_count(population_reader *r, int *count, std::size_t smallest_record)
{
	if (!read_int32(r, count))
		return false;
	// Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
	// 40 bytes left and records of at least 16, counts up to 2 pass and 3 is refused. The callers
	// resize their vectors to this count, so the test also keeps a damaged count from asking for
	// far more memory than the file could fill.
	if (*count < 0 || (std::size_t)*count > bytes_left(&r->in) / smallest_record)
		return fail(r, "a count is negative or larger than the file");
	return true;
}

// The record is a building count, the kind, two optional names each led by a flag, and then the
// buildings. On failure the type may be half filled; parse_population_file throws the data away in
// that case.
bool read_block_type(population_reader *r, population_block_type *t)
{
	int building_count, flag;
	if (!read_int32(r, &building_count) || !read_int32(r, &t->kind))
		return false;
	// A nonzero flag says that a name follows. With a zero flag nothing more is read for it and
	// the field is left as it was.
	if (!read_int32(r, &flag) || (flag && !read_name(r, &t->approximation_object)))
		return false;
	if (!read_int32(r, &flag) || (flag && !read_name(r, &t->object)))
		return false;
	// The count came first in the record but is tested only here, after the names, so that the
	// bytes left are those the buildings can really use. A building takes at least 16: three
	// floats and the length of its name.
	if (building_count < 0 || (std::size_t)building_count > bytes_left(&r->in) / 16)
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
	// Writes the low byte first, whatever the byte order of the machine: 258 becomes 2, 1, 0, 0.
	// The unsigned cast makes the shift of a negative value bring in zeros, and -1 becomes four
	// bytes of 255.
	for (int i = 0; i < 4; i++)
		bytes->push_back((std::uint8_t)((std::uint32_t)value >> (8 * i)));
}

void write_float32(std::vector<std::uint8_t> *bytes, float value)
{
	int bits;
	// Copies the bit pattern, not the number, so the float is written exactly. Converting with a
	// cast would drop the fraction.
	std::memcpy(&bits, &value, 4);
	write_int32(bytes, bits);
}

void write_name(std::vector<std::uint8_t> *bytes, int object)
{
	// An index of 0, one outside the table or one without a name is written as length 0, which
	// read_name turns back into object 0.
	const char *name = object > 0 && object < OBJECT_3D_LAST && object_3d_name_table[object].name ? object_3d_name_table[object].name : "";
	write_int32(bytes, (int)std::strlen(name));
	bytes->insert(bytes->end(), name, name + std::strlen(name));
}

}  // namespace

// Reads four sections in a fixed order: block types, placements, keysite objects, air defence
// sites. The ok flag carries through, so the first fault skips the remaining sections. Returns 1
// with the data filled, or 0 with the error set and the data emptied; on success the error is left
// untouched.
int parse_population_file(const std::uint8_t *bytes, std::size_t size, population_file_data *data, const char **error)
{
	population_reader r = {{bytes, size, 0}, nullptr};
	*data = {};
	int count;
	// The smallest block type is 16 bytes: building count, kind and two zero flags.
	bool ok = read_count(&r, &count, 16);
	if (ok)
	{
		data->block_types.resize((std::size_t)count);
		for (population_block_type &t : data->block_types)
			if (!(ok = read_block_type(&r, &t)))
				break;
	}
	// A placement is exactly 12 bytes: the type index, x and z.
	if (ok && (ok = read_count(&r, &count, 12)))
	{
		data->placements.resize((std::size_t)count);
		for (population_placement &p : data->placements)
		{
			if (!(ok = read_int32(&r, &p.block_type) && read_float32(&r, &p.x) && read_float32(&r, &p.z)))
				break;
			// make_city_block indexes the block types without a test of its own and depends on
			// this one. With three types in the file, 0 to 2 are accepted.
			if (p.block_type < 0 || p.block_type >= (int)data->block_types.size())
			{
				ok = fail(&r, "a city block's type is not in the file");
				break;
			}
		}
	}
	// The smallest keysite object is 12 bytes: x, z and the length of an empty name.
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
	// The file has to end exactly after the air defence sites. Bytes left over mean that the
	// counts and the contents do not agree.
	if (ok && bytes_left(&r.in) != 0)
		ok = fail(&r, "bytes follow the last section");
	if (!ok)
	{
		*error = r.error;
		*data = {};
		return 0;
	}
	return 1;
}

// Writes the sections and fields in the order parse_population_file reads them, so a change to one
// needs the same change in the other. A name the object table did not have was read as 0; it is
// written back as no object and its text is not kept.
std::vector<std::uint8_t> make_population_file_bytes(const population_file_data &data)
{
	std::vector<std::uint8_t> bytes;
	write_int32(&bytes, (int)data.block_types.size());
	for (const population_block_type &t : data.block_types)
	{
		write_int32(&bytes, (int)t.buildings.size());
		write_int32(&bytes, t.kind);
		// The flag and the name go together: the name is written only when the flag is 1, which is
		// what the reader expects.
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

// Names for side 2, handed out in order by get_next_carrier_name.
const char *const kiev_names[] = {"BODRY", "ZHARKY", "LADNY", "SVIREPY", "LEGKY", "SILNY", "ZADORNY", "DOBLESTNY", "CIS CARRIER 1",
	"CIS CARRIER 2", "CIS CARRIER 3", "CIS CARRIER 4", "CIS CARRIER 5", "CIS CARRIER 6"};
// Names for side 1, handed out in the same way.
const char *const tarawa_names[] = {"USS TARAWA", "USS SAIPAN", "USS PELELIU", "USS NASSAU", "USS BELLEAU WOOD", "USS ENTERPRISE",
	"USS CARRIER 2", "USS CARRIER 3", "USS CARRIER 4", "USS CARRIER 5", "USS CARRIER 6", "USS CARRIER 7", "USS CARRIER 8", "USS CARRIER 9"};
// Has to equal the length of both tables above, since it is the limit for indexing either of them.
constexpr int CARRIER_NAMES = 14;

// Running state of one read of a population file. It is reset at the start of each load, so
// reading the same file again hands out the same names and numbers.
struct population_counters
{
	// Number in the next factory's name; it moves on only when a factory is made.
	int factory_number;
	// Industrial blocks still to pass before the next factory; 0 means the next one brings a
	// factory.
	int factory_spacing;
	int airfield_number;
	int farp_number;
	// How many names each side has used, indexed by side. Only entries 1 and 2 are counted.
	int carrier_name[3];
	// Chooses between the two infantry formations and flips with each building that has parts.
	int infantry_toggle;
};

// Factories are numbered from 0 and airfields and FARPs from 1, so the first names are KEYSITE
// FACTORY 000, Airfield 1 and FARP 1.
population_counters counters = {0, 0, 1, 1, {0, 0, 0}, 0};

}  // namespace

void reset_population_counters(void)
{
	counters = {0, 0, 1, 1, {0, 0, 0}, 0};
}

// Goes by the object's index alone: 74 to 86 and 229 to 241, ends included, are FARPs and every
// other index is an airbase. An anchorage is not found here; make_keysite_object decides that from
// the water.
int get_population_keysite_type(int object)
{
	return (object >= 74 && object <= 86) || (object >= 229 && object <= 241) ? KEYSITE_FARP : KEYSITE_AIRBASE;
}

// Each call for side 1 or 2 uses up a name. Other sides get an empty string and no counter moves.
std::string get_next_carrier_name(int side)
{
	if (side != 1 && side != 2)
		return "";
	const int n = counters.carrier_name[side]++;
	if (n < CARRIER_NAMES)
		return side == 2 ? kiev_names[n] : tarawa_names[n];
	// the tables go on numbered where they end: CIS CARRIER 7, USS CARRIER 10, ...
	char name[64];
	// Eight names stand before CIS CARRIER 1, so the first index past the table gives 14 - 8 + 1 =
	// 7. Six stand before USS CARRIER 2, which gives 14 - 6 + 2 = 10 for the other side.
	if (side == 2)
		std::snprintf(name, sizeof name, "CIS CARRIER %d", n - 8 + 1);
	else
		std::snprintf(name, sizeof name, "USS CARRIER %d", n - 6 + 2);
	return name;
}

// Returns the nearest city's name, or null when none is closer than 5000. The side is set from the
// sector map in both cases, and make_keysite_object depends on that when it makes up a name
// itself. The text belongs to the city list, not to the caller.
const char *get_closest_city_name(float x, float z, int *side)
{
	vec3d p = {x, 0.0f, z};
	bound_position_to_map_area(&p);
	*side = get_sector_map_side((int)p.x / world_sector_side, (int)p.z / world_sector_side);
	const char *best = nullptr;
	// Starting from the limit makes one comparison do both jobs. A city exactly 5000 away does not
	// count, and of two equally near the earlier in the list stays.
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

// The file's z runs the opposite way to the world's: on a map whose maximum z is 200000, a file z
// of 5000 is 195000 in the world. Every position from the file has to pass through here once,
// before terrain or sectors are looked up.
float world_z(float file_z)
{
	return (terrain_3d_map.loaded ? terrain_3d_map.maximum_z : maximum_map_z) - file_z;
}

// Without a loaded terrain the ground is flat at 0, so the entities can still be made.
float terrain_height(float x, float z)
{
	return terrain_3d_map.loaded ? get_terrain_elevation(x, z, nullptr) : 0.0f;
}

float terrain_minimum_height(void)
{
	return terrain_3d_map.loaded ? terrain_3d_map.minimum_elevation : 0.0f;
}

// Works on a bounded copy, so the sector indices come from a position inside the map while the
// caller's own x and z stay as they were.
int map_side_at(float x, float z)
{
	vec3d p = {x, 0.0f, z};
	bound_position_to_map_area(&p);
	return get_sector_map_side((int)p.x / world_sector_side, (int)p.z / world_sector_side);
}

// Without terrain nothing counts as water, so no keysite object then becomes an anchorage.
bool on_water(float x, float z)
{
	if (!terrain_3d_map.loaded)
		return false;
	terrain_point_data data{};
	get_terrain_elevation(x, z, &data);
	return get_terrain_type_class(data.terrain_type) == TERRAIN_CLASS_WATER;
}

// The factory belongs to the force of the side whose sector it stands on. Without such a force it
// is passed over before the counter moves, so the numbers of the factories have no gaps.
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
	// The attributes are a tagged list: each tag is followed by what kind of value it sets and
	// then the value, a vec3d taking three numbers, and ENTITY_ATTR_END closes it. A value left
	// out would shift the reading of everything after it.
	create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		KEYSITE_FACTORY, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, 1, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		x, terrain_height(x, z), z, ENTITY_ATTR_STRING, STRING_TYPE_KEYSITE_NAME, name, ENTITY_ATTR_END);
}

// The caller gives the height, because the buildings of most kinds of block share one height
// instead of each standing on its own ground. The heading is in radians.
entity *make_city_building(entity *city, int object, float x, float y, float z, float heading)
{
	return create_local_entity(ENTITY_TYPE_CITY_BUILDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_CITY_BUILDING, city, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, FIXED_CITY_BUILDING, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, object, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		x, y, z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, heading, ENTITY_ATTR_END);
}

// Each part of a building's object becomes an infantry group of one, in INFANTRY_GROUP2
// and INFANTRY_GROUP1 alternately, building by building.
void make_building_infantry(int object, const vec3d &position, float heading)
{
	const int count = get_object_3d_part_count(object);
	if (count == 0)
		return;
	const int side = map_side_at(position.x, position.z);
	entity *force = get_local_force_entity(side);
	const int formation = counters.infantry_toggle ? FORMATION_COMPONENT_INFANTRY_GROUP1 : FORMATION_COMPONENT_INFANTRY_GROUP2;
	// Flipped before the test for a force, so a building on a sector of no force still takes its
	// turn. Buildings without parts have returned above and do not.
	counters.infantry_toggle = !counters.infantry_toggle;
	if (!force)
		return;
	matrix3x3 m;
	// Part offsets are relative to the unturned building, so they are turned by its heading before
	// they are added to its position.
	get_3d_transformation_matrix(m, heading, 0.0f, 0.0f);
	for (int n = 0; n < count; n++)
	{
		object_3d_part part;
		if (!get_object_3d_part(object, n, &part))
			continue;
		vec3d offset;
		multiply_matrix3x3_vec3d(&offset, m, &part.offset);
		vec3d p = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
		if (bound_position_to_map_area(&p))
			continue;
		entity *group = create_mobile_formation_group(force, GROUP_INFANTRY, formation, 1, side, &p, 0, 0);
		// The loop also covers a group that could not be made: the member then starts as null and
		// nothing is done. The part's heading is relative to the building, so the two are added.
		for (entity *member = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr; member;
			 member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			set_local_entity_float_value(member, FLOAT_TYPE_HEADING, part.heading + heading);
	}
}

// Makes one city entity with its buildings, and now and then a factory and infantry. The number is
// the placement's index in the file and decides which blocks get infantry, so reordering the
// placements moves the infantry.
void make_city_block(const population_file_data &data, const population_placement &placement, int number)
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
	// Blocks of these two kinds stand at the map's lowest elevation instead of on the ground at
	// their centre.
	const bool lowest = t.kind == 10 || t.kind == 11;
	if (industrial)
	{
		// The first industrial block brings a factory and sets the count to 20; the next 20 count
		// it down to 0 and the 22nd brings another. This comes before the test for buildings, so a
		// block type without any still counts. The count is also set when make_factory passes the
		// factory over.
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
	// A block at the lowest elevation gets a city without an object of its own. The object, if
	// there is one, is made as a building at the centre just below.
	entity *city = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_PARENT, LIST_TYPE_SECTOR, get_local_sector_entity(&p),
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_CITY, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, lowest ? 0 : t.object,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE, t.approximation_object, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, x, h, z,
		ENTITY_ATTR_END);
	if (lowest && t.object)
		make_city_building(city, t.object, x, h, z, 0.0f);
	for (const population_building &b : t.buildings)
	{
		// Object 0 is an empty name or one the object table does not have; there is nothing to
		// place for it.
		if (!b.object)
			continue;
		// The offset is subtracted in z for the same reason world_z flips the position: with the
		// block at world z 195000, a dz of 30 puts the building at 194970.
		vec3d q = {x + b.dx, 0.0f, z - b.dz};
		bound_position_to_map_area(&q);
		// Kind 13 sets each building on the ground under it; the other kinds use the block's one
		// height.
		const float y = t.kind == 13 ? terrain_height(q.x, q.z) : h;
		make_city_building(city, b.object, q.x, y, q.z, b.heading);
		// One block in four gets infantry: placements 1, 5, 9 and so on, counted from 0.
		if (number % 4 == 1)
			make_building_infantry(b.object, {q.x, y, q.z}, b.heading);
	}
}

}  // namespace

// ---- keysite objects: landings from their route graphs, site objects ----

namespace {

// The sub-object ids under which an object keeps its route graphs for one landing type. The table
// below is indexed by landing type, so its rows have to stay in the order of the LANDING_ values.
struct route_sub_objects
{
	int landing, takeoff, landing_holding, takeoff_holding;
};

// by landing type: fixed wing, helicopter, ground, sea
const route_sub_objects landing_route_sub_objects[NUM_ENTITY_SUB_TYPE_LANDINGS] = {
	{116, 117, 122, 123},
	{118, 119, 124, 125},
	{120, 121, 126, 127},
	{173, 175, 172, 174},
};

// The keysite object being made: its instance (none without the 3D objects) and object.
struct keysite_object_state
{
	// When null, find_route_graph goes by the object's graph alone. Otherwise it has to stay alive
	// until the landings are made.
	object_3d_instance *instance;
	int object;
	vec3d position;
};

// A route sub-object exists when the object has its graph and, with the 3D objects
// loaded, the instance has the sub-object.
const route_graph *find_route_graph(const keysite_object_state &k, int id)
{
	// Null means that there is no such route, whichever of the two is missing, so callers test
	// only the pointer.
	const route_graph *graph = get_object_3d_route_graph(k.object, id);
	if (!graph || !k.instance)
		return graph;
	object_3d_sub_object_search_data search{};
	search.search_source = k.instance;
	search.sub_object_id = id;
	return find_object_3d_sub_object(&search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND ? graph : nullptr;
}

// The formation whose member positions are the slots (found or added).
int find_slot_formation(const std::vector<vec3d> &slots)
{
	// Looking for an equal formation first keeps each waypoint from adding one of its own. Slots
	// are compared in order and to within 0.01 on each axis: 5.005 matches 5, 5.02 does not, and
	// the same slots in another order are a different formation.
	for (int type = 0; type <= get_formation_type_count(); type++)
	{
		const formation *f = get_formation(type);
		if (!f || f->count != (int)slots.size())
			continue;
		bool same = true;
		for (int i = 0; same && i < f->count; i++)
			same = std::fabs(f->positions[i][0] - slots[(std::size_t)i].x) < 0.01f &&
				std::fabs(f->positions[i][1] - slots[(std::size_t)i].y) < 0.01f &&
				std::fabs(f->positions[i][2] - slots[(std::size_t)i].z) < 0.01f;
		if (same)
			return type;
	}
	// The positions are packed as x, y, z one after another, so slot 2 is at 6, 7 and 8. That is
	// the layout the cast to rows of three needs.
	std::vector<float> positions(3 * slots.size());
	for (std::size_t i = 0; i < slots.size(); i++)
	{
		positions[3 * i] = slots[i].x;
		positions[3 * i + 1] = slots[i].y;
		positions[3 * i + 2] = slots[i].z;
	}
	const int type = add_user_formation((int)slots.size(), reinterpret_cast<const float(*)[3]>(positions.data()));
	// The index is rebuilt after a formation is added, before the new type is handed to a
	// waypoint.
	build_formation_index();
	return type;
}

// Bit i when slot i of the node lies, in x and z, inside one of the object's parts.
int get_in_hangar_mask(const keysite_object_state &k, const route_chain_node &node)
{
	// Slots and boxes are both in the object's own coordinates, so the keysite's position is not
	// needed. With slots 0 and 2 inside, the mask is 1 + 4 = 5.
	int mask = 0;
	for (int n = 0, count = get_object_3d_part_count(k.object); n < count; n++)
	{
		object_3d_part part;
		if (!get_object_3d_part(k.object, n, &part))
			continue;
		const object_3d_bounds *box = get_object_3d_bounding_box(part.object_3d_index);
		if (!box)
			continue;
		// The mask is an int, so slots from the 33rd on have no bit and are not tested.
		for (int i = 0; i < node.slot_count && i < 32; i++)
		{
			const float x = node.position.x + node.slots[(std::size_t)i].x, z = node.position.z + node.slots[(std::size_t)i].z;
			if (x >= part.offset.x + box->xmin && x <= part.offset.x + box->xmax && z >= part.offset.z + box->zmin &&
				z <= part.offset.z + box->zmax)
				mask |= 1 << i;
		}
	}
	return mask;
}

// One step of a route before it becomes an entity. The route functions below build lists of these
// from the number of nodes alone.
struct route_waypoint
{
	int type;
	// Index into the chain and into the positions made from it, which run in parallel.
	int node;
	int in_hangar;
};

// The waypoints of one route task in route order, made last to first at the route's head.
void make_route_waypoints(entity *landing, int task_type, const std::vector<route_waypoint> &route, const std::vector<vec3d> &positions,
	const std::vector<route_chain_node> &chain)
{
	entity *task = get_landing_route_task(landing, task_type);
	if (!task)
		return;
	const int landing_type = get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE);
	// The test comes before the decrement, so the body sees size - 1 down to 0 and an empty route
	// does nothing. An unsigned "i >= 0" would never end.
	for (std::size_t i = route.size(); i-- > 0;)
	{
		const route_waypoint &w = route[i];
		// Criteria, radius and velocity are the defaults for this waypoint type and kind of
		// landing; the route graph supplies only the position and the slots.
		const waypoint_mover_defaults &d = waypoint_database[w.type].movers[landing_type];
		const vec3d &p = positions[(std::size_t)w.node];
		create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			w.type, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, find_slot_formation(chain[(std::size_t)w.node].slots), ENTITY_ATTR_INT_VALUE,
			INT_TYPE_WAYPOINT_CRITERIA, d.criteria, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, d.radius, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY,
			d.velocity, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 0, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_INSIDE_HANGAR, w.in_hangar, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_PTR_VALUE,
			PTR_TYPE_POSITION_ENTITY, nullptr, ENTITY_ATTR_END);
	}
}

// World positions of the chain's nodes; a helicopter's landing and take-off nodes rise
// over the ground under their slots, its holding routes are spread out three times.
std::vector<vec3d> get_chain_positions(const keysite_object_state &k, const std::vector<route_chain_node> &chain, int landing_type,
	bool holding)
{
	// The result has one position for each node, in the chain's order, because
	// make_route_waypoints looks both up with the same index.
	std::vector<vec3d> positions;
	for (const route_chain_node &node : chain)
	{
		vec3d p = {k.position.x + node.position.x, k.position.y + node.position.y, k.position.z + node.position.z};
		if (landing_type == LANDING_HELICOPTER && !holding)
		{
			// Starting at 0 means the node is raised but never lowered. With the keysite at height
			// 100 and the ground under two slots at 98 and 103, the rise is 3.
			float rise = 0.0f;
			for (const vec3d &slot : node.slots)
			{
				vec3d q = {p.x + slot.x, 0.0f, p.z + slot.z};
				bound_position_to_map_area(&q);
				rise = std::max(rise, terrain_height(q.x, q.z) - k.position.y);
			}
			p.y += rise;
		}
		positions.push_back(p);
	}
	if (landing_type == LANDING_HELICOPTER && holding && !positions.empty())
	{
		// The centre is the mean of the nodes. Each node moves out by three times its distance
		// from it on each axis, so one that was 10 away ends up 40 away.
		vec3d c = {0.0f, 0.0f, 0.0f};
		for (const vec3d &p : positions)
			c = {c.x + p.x, c.y + p.y, c.z + p.z};
		const float n = (float)positions.size();
		c = {c.x / n, c.y / n, c.z / n};
		for (vec3d &p : positions)
			p = {p.x + 3.0f * (p.x - c.x), p.y + 3.0f * (p.y - c.y), p.z + 3.0f * (p.z - c.z)};
	}
	// Bounding comes last because the spreading above can push nodes over the map's edge.
	for (vec3d &p : positions)
		bound_position_to_map_area(&p);
	return positions;
}

// Turns a chain of n nodes into waypoints, using the chain from its front to the landing place at
// n - 1. The caller has to have checked n against minimum_chain_nodes, since the first nodes are
// used without a test.
std::vector<route_waypoint> get_landing_route(int landing_type, int n, int in_hangar)
{
	std::vector<route_waypoint> r;
	if (landing_type == LANDING_FIXED_WING)
	{
		// Node 1 gets two approach waypoints and node 0 none. With n = 7 the taxi nodes are 4 and
		// 5 and the aircraft lands at 6; with n = 5 there is no taxiing and it lands at 4.
		r = {{WAYPOINT_APPROACH, 1, 0}, {WAYPOINT_APPROACH, 1, 0}, {WAYPOINT_LOWER_UNDERCARRIAGE, 2, 0}, {WAYPOINT_TOUCH_DOWN, 3, 0}};
		for (int i = 4; i <= n - 2; i++)
			r.push_back({WAYPOINT_TAXI, i, 0});
	}
	else if (landing_type == LANDING_HELICOPTER)
	{
		r = {{WAYPOINT_NAVIGATION, 0, 0}, {WAYPOINT_LOWER_UNDERCARRIAGE, 1, 0}};
		for (int i = 2; i <= n - 2; i++)
			r.push_back({WAYPOINT_NAVIGATION, i, 0});
	}
	else
		for (int i = 1; i <= n - 2; i++)
			r.push_back({WAYPOINT_NAVIGATION, i, 0});
	// The last node is the only one that carries a hangar mask, and ground and sea landings get 0
	// there.
	r.push_back({WAYPOINT_LANDED, n - 1, landing_type == LANDING_GROUND || landing_type == LANDING_SEA ? 0 : in_hangar});
	return r;
}

// The take-off chain is walked from its last node down to 0, where the route ends as taken off.
// Fixed wing with n = 6: taxi at 5 and 4, start up at 3, lift off at 2, undercarriage up at 1.
// Helicopter with n = 5: navigation at 4, undercarriage up at 3, navigation at 2 and 1.
std::vector<route_waypoint> get_takeoff_route(int landing_type, int n)
{
	std::vector<route_waypoint> r;
	if (landing_type == LANDING_FIXED_WING)
	{
		for (int i = n - 1; i >= 4; i--)
			r.push_back({WAYPOINT_TAXI, i, 0});
		r.push_back({WAYPOINT_START_UP, 3, 0});
		r.push_back({WAYPOINT_LIFT_OFF, 2, 0});
		r.push_back({WAYPOINT_RAISE_UNDERCARRIAGE, 1, 0});
	}
	else if (landing_type == LANDING_HELICOPTER)
	{
		r = {{WAYPOINT_NAVIGATION, n - 1, 0}, {WAYPOINT_RAISE_UNDERCARRIAGE, n - 2, 0}};
		for (int i = n - 3; i >= 1; i--)
			r.push_back({WAYPOINT_NAVIGATION, i, 0});
	}
	else
		for (int i = n - 1; i >= 1; i--)
			r.push_back({WAYPOINT_NAVIGATION, i, 0});
	r.push_back({WAYPOINT_TAKEN_OFF, 0, 0});
	return r;
}

// With n = 4 the waypoints are at nodes 3, 2 and 1, and the loop waypoint is at node 0.
std::vector<route_waypoint> get_holding_route(int n)
{
	std::vector<route_waypoint> r;
	for (int i = n - 1; i >= 1; i--)
		r.push_back({WAYPOINT_NAVIGATION, i, 0});
	r.push_back({WAYPOINT_LOOP, 0, 0});
	return r;
}

// The smallest chains the routes above can be made of.
const int minimum_chain_nodes[NUM_ENTITY_SUB_TYPE_LANDINGS] = {5, 4, 3, 3};

void make_holding_route(const keysite_object_state &k, entity *landing, int task_type, const route_graph *graph)
{
	const int landing_type = get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE);
	build_route_chain(graph, 0, nullptr);
	// The chain is taken into a vector of its own before free_route_chain, so it can still be used
	// after the release and after the next build.
	const std::vector<route_chain_node> chain = get_route_chain();
	free_route_chain();
	if (chain.size() < 2)
	{
		report_ai_warning("a holding route of object %d has fewer than two nodes: left empty", k.object);
		return;
	}
	make_route_waypoints(landing, task_type, get_holding_route((int)chain.size()), get_chain_positions(k, chain, landing_type, true), chain);
}

// Tries each landing type in turn. A landing is made only when the object has both the landing and
// the take-off graph of that type and the landing chain is long enough. The holding routes are
// optional.
void make_keysite_landings(const keysite_object_state &k, entity *keysite)
{
	for (int landing_type = LANDING_FIXED_WING; landing_type < NUM_ENTITY_SUB_TYPE_LANDINGS; landing_type++)
	{
		const route_sub_objects &ids = landing_route_sub_objects[landing_type];
		const route_graph *landing_graph = find_route_graph(k, ids.landing);
		const route_graph *takeoff_graph = find_route_graph(k, ids.takeoff);
		if (!landing_graph || !takeoff_graph)
			continue;
		build_route_chain(landing_graph, 0, nullptr);
		const std::vector<route_chain_node> landing_chain = get_route_chain();
		free_route_chain();
		const int n = (int)landing_chain.size();
		// The minimum is 5 nodes for fixed wing, 4 for helicopters and 3 for ground and sea.
		// Shorter chains would not give each step of the route a node of its own.
		if (n < minimum_chain_nodes[landing_type])
		{
			report_ai_warning("the landing route of object %d has %d nodes, too few for its landing: no landing made", k.object, n);
			continue;
		}
		// The last node of the landing chain is where units stand: its slot count becomes the
		// landing's total sites and its slots start the take-off chain.
		const route_chain_node &last = landing_chain.back();
		entity *landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, keysite, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, k.position.x, k.position.y, k.position.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, landing_type,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, last.slot_count, ENTITY_ATTR_END);
		// One bit for each landing type, added to those already set. The shift binds tighter than
		// the or.
		set_local_entity_int_value(keysite, INT_TYPE_LANDING_TYPES, get_local_entity_int_value(keysite, INT_TYPE_LANDING_TYPES) | 1 << landing_type);
		make_route_waypoints(landing, TASK_LANDING, get_landing_route(landing_type, n, get_in_hangar_mask(k, last)),
			get_chain_positions(k, landing_chain, landing_type, false), landing_chain);

		// the take-off starts where the landing ends
		std::vector<vec3d> slots;
		// Slots are relative to their node, so the node's position is added: a node at (100, 0,
		// 50) with a slot at (5, 0, -5) gives (105, 0, 45).
		for (const vec3d &s : last.slots)
			slots.push_back({last.position.x + s.x, last.position.y + s.y, last.position.z + s.z});
		build_route_chain(takeoff_graph, (int)slots.size(), slots.data());
		const std::vector<route_chain_node> takeoff_chain = get_route_chain();
		free_route_chain();
		if ((int)takeoff_chain.size() < minimum_chain_nodes[landing_type])
			report_ai_warning("the take-off route of object %d has %d nodes, too few: left empty", k.object, (int)takeoff_chain.size());
		else
			make_route_waypoints(landing, TASK_TAKEOFF, get_takeoff_route(landing_type, (int)takeoff_chain.size()),
				get_chain_positions(k, takeoff_chain, landing_type, false), takeoff_chain);

		const route_graph *landing_holding = find_route_graph(k, ids.landing_holding);
		const route_graph *takeoff_holding = find_route_graph(k, ids.takeoff_holding);
		// Holding routes are made as a pair; an object with only one of the two graphs gets
		// neither.
		if (landing_holding && takeoff_holding)
		{
			make_holding_route(k, landing, TASK_LANDING_HOLDING, landing_holding);
			make_holding_route(k, landing, TASK_TAKEOFF_HOLDING, takeoff_holding);
		}
	}
}

// Compares squared distances in x and z, which order the same as the real ones without a square
// root. Returns null when the landing has no landing task or the task has no waypoints.
entity *find_nearest_landing_waypoint(entity *landing, const vec3d &position)
{
	entity *task = get_landing_route_task(landing, TASK_LANDING);
	entity *nearest = nullptr;
	float best = 0.0f;
	for (entity *wp = task ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT) : nullptr; wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		vec3d p;
		get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
		const float range = (p.x - position.x) * (p.x - position.x) + (p.z - position.z) * (p.z - position.z);
		// The test for a first waypoint is needed because best starts at 0, and no range is below
		// that.
		if (!nearest || range < best)
		{
			best = range;
			nearest = wp;
		}
	}
	return nearest;
}

}  // namespace

// Turns each part of the object into an entity. The keysite's landings and their waypoints have to
// exist by now, because regeneration points attach to the nearest landing waypoint.
void create_keysite_site_objects(int side, entity *keysite, int object, const vec3d *position)
{
	entity *force = get_local_force_entity(side);
	const int align = get_local_entity_int_value(keysite, INT_TYPE_ALIGN_WITH_TERRAIN);
	for (int n = 0, count = get_object_3d_part_count(object); n < count; n++)
	{
		object_3d_part part;
		if (!get_object_3d_part(object, n, &part))
			continue;
		vec3d p = {position->x + part.offset.x, position->y + part.offset.y, position->z + part.offset.z};
		if (bound_position_to_map_area(&p))
			continue;
		// With alignment on, the part's own height is dropped and it stands on the ground beneath
		// it.
		if (align)
			p.y = terrain_height(p.x, p.z);
		int landing_type;
		const int regen_type = get_object_regen_type(part.object_3d_index, &landing_type);
		// The keysite's first group is the parent unless the part is a regeneration point, in
		// which case the regen entity made below takes its place.
		entity *parent = get_local_entity_first_child(keysite, LIST_TYPE_GROUP);
		int type;
		if (regen_type != REGEN_NONE)
		{
			entity *landing = get_keysite_landing_entity(keysite, landing_type);
			entity *waypoint = landing ? find_nearest_landing_waypoint(landing, p) : nullptr;
			// Without a landing of the right type, a waypoint on it or a force, the whole part is
			// left out, its building included.
			if (!waypoint || !force)
				continue;
			// A higher frequency gives a shorter interval: 2 gives 300 and 0.5 gives 1200. Zero or
			// less falls back to 600, which also avoids the division by zero.
			const float frequency = get_campaign_regen_frequency(side);
			parent = create_regen_entity(force, waypoint, regen_type, side, &p, frequency > 0.0f ? 600.0f / frequency : 600.0f);
			if (!parent)
				continue;
			type = ENTITY_TYPE_SITE_UPDATABLE;
		}
		else if (get_object_regen_marker(part.object_3d_index))
			type = ENTITY_TYPE_SITE_UPDATABLE;
		else
			type = get_structure_damage_entry(part.object_3d_index) == 0 ? ENTITY_TYPE_SCENIC : ENTITY_TYPE_SITE;
		create_local_entity(type, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, parent, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			FIXED_MILITARY_BUILDING, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, part.object_3d_index, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
			side, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, part.heading, ENTITY_ATTR_END);
	}
}

namespace {

// Decides side, type, object and name first, then makes the instance, the keysite, its landings
// and its site objects. Each later step uses what the earlier ones made.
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
	// A block of trees is scenery drawn with the terrain and not an entity, so without terrain
	// there is nothing to make.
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
	// A first choice from the object's index; the water test below can override it.
	int type = get_population_keysite_type(k.object);
	int object = k.object;
	int side;
	std::string name;
	// Each of the three ways to a name also settles the side. The last has no call of its own for
	// it, as get_closest_city_name has set the side even when it returned null.
	if (on_water(x, z))
	{
		side = map_side_at(x, z);
		if (side == 0)
			report_fatal_error("Placing a sea keysite - but sector belongs to neither side");
		type = KEYSITE_ANCHORAGE;
		// On water the file's object is replaced by the carrier of the sector's side, and landings
		// and routes then come from the carrier.
		object = side == 2 ? POPULATION_KIEV_CLASS_OBJECT : POPULATION_TARAWA_OBJECT;
		name = get_next_carrier_name(side);
	}
	else if (const char *city = get_closest_city_name(x, z, &side))
		name = city;
	else
	{
		// The number is taken before the force is looked up, so a keysite passed over below still
		// uses one up.
		char text[32];
		if (type == KEYSITE_FARP)
			std::snprintf(text, sizeof text, "FARP %d", counters.farp_number++);
		else
			std::snprintf(text, sizeof text, "Airfield %d", counters.airfield_number++);
		name = text;
	}
	entity *force = get_local_force_entity(side);
	if (!force)
	{
		report_ai_warning("keysite %s stands on a sector of no force: passed over", name.c_str());
		return;
	}
	const bool anchorage = type == KEYSITE_ANCHORAGE;
	keysite_object_state state = {nullptr, object, {x, y, z}};
	if (get_3d_objects_initialised())
		state.instance = create_object_3d_instance(object);
	if (state.instance)
	{
		state.instance->position = state.position;
		state.instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
		object_3d_sub_object_search_data search{};
		search.search_source = state.instance;
		// This sub-object is present in the object but must not be drawn, so its visible flag is
		// cleared before the instance goes to the terrain.
		search.sub_object_id = KEYSITE_OBJECT_HIDDEN_SUB_OBJECT;
		if (find_object_3d_sub_object(&search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
			search.result_sub_object->flags &= ~(std::uint16_t)SUB_OBJECT_INSTANCE_VISIBLE;
		// An anchorage's instance serves only to look up route sub-objects and is not put into the
		// terrain.
		if (!anchorage)
		{
			state.instance->flags |= INSTANCE_FLAG_SECOND_TEXTURE_PASS;
			if (terrain_3d_map.loaded)
				insert_object_3d_instance_into_terrain_3d_sector(state.instance);
		}
	}
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_INDEX, object, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, 0,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, 100.0, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, x, y, z, ENTITY_ATTR_STRING, STRING_TYPE_KEYSITE_NAME, name.c_str(), ENTITY_ATTR_END);
	// The landings come first: they need the instance for their routes, and the site objects need
	// the landings' waypoints. The instance may be destroyed only after this call.
	make_keysite_landings(state, keysite);
	if (!anchorage)
		create_keysite_site_objects(side, keysite, object, &state.position);
	else if (state.instance)
		destroy_object_3d_instance(state.instance);
	// a static instance stays with the terrain; one that is not there is not needed
	if (!anchorage && state.instance && !terrain_3d_map.loaded)
		destroy_object_3d_instance(state.instance);
}

// Unlike a keysite, a site on a sector of no force is passed over without a warning.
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

// Reads the whole file, parses it and only then makes the world, so a fault in the file is found
// before the first entity exists. A null path means that there is no population file and does
// nothing; a file that cannot be opened or parsed is fatal.
void load_population_file(const char *path)
{
	if (!path)
		return;
	FILE *file = open_file(path, "rb");
	if (!file)
		report_fatal_error("POPREAD: cannot open population file %s", path);
	std::vector<std::uint8_t> bytes;
	std::uint8_t buffer[65536];
	// Reads in pieces of up to 65536 bytes until fread returns 0, so the size need not be known
	// beforehand.
	for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
		bytes.insert(bytes.end(), buffer, buffer + n);
	std::fclose(file);
	population_file_data data;
	const char *error = "";
	if (!parse_population_file(bytes.data(), bytes.size(), &data, &error))
		report_fatal_error("POPREAD: population file %s refused: %s", path, error);

	reset_population_counters();
	for (std::size_t i = 0; i < data.placements.size(); i++)
		make_city_block(data, data.placements[i], (int)i);
	// the keysite objects and tree blocks are drawn with the terrain; those of an earlier
	// read (a restored session reads the file again) go first
	if (terrain_3d_map.loaded)
	{
		destroy_terrain_3d_sector_objects();
		// Each keysite object puts at most one instance into the terrain, so their number is
		// enough nodes. At least 1 is asked for even when the file has none.
		allocate_terrain_3d_sector_object_nodes(std::max(1, (int)data.keysite_objects.size()));
	}
	for (const population_keysite_object &k : data.keysite_objects)
		make_keysite_object(k);
	// Runs after the loop above, when all the file's FARPs exist; the keysites it makes start as
	// not in use.
	for (int side : {1, 2})
		if (entity *force = get_local_force_entity(side))
			activate_frontline_farps(force);
	for (const population_site &s : data.air_defence_sites)
		make_air_defence_site(s);
	build_formation_index();
}
