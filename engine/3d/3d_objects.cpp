// The 3D object database: loading the four files, the per-scene sub-object index and
// bounds, levels of detail and collision triangles.
//
// The files are trusted for nothing: every count is checked against the totals, every
// total against the file's size, every index against what it indexes, so that a broken
// file stops with a message naming the object or scene and never makes the loader or a
// later reader go outside the file or the pools.

#include "engine/3d/3d_objects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/textures.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"

static_assert(std::endian::native == std::endian::little, "points and texture coordinates are used as the files hold them");
// The loader casts file bytes straight to these types, so any added member or padding has to stop
// the build.
static_assert(sizeof(vec3d) == 12 && sizeof(object_3d_texture_coordinate) == 8);

// Indexed by object 3D index, with slot 0 unused. The object numbers inside a scene are a separate
// numbering, into objects_3d_data, so the two must not be mixed.
object_3d_scene objects_3d_scene_database[OBJECT_3D_LAST];
// Entries 1 to total_number_of_objects come from the file. Entry 0 stays zeroed as an empty
// object, so number 0 can be looked up without a test.
object_3d *objects_3d_data;
int total_number_of_objects;
object_3d_camera *objects_3d_camera_database;
int total_number_of_object_cameras;

namespace {

enum
{
	OBJECTS_FILE_HEADER_SIZE = 1060,
	// Six counts, a float, two boxes of six floats and four list counts: 92 bytes for an object
	// with every list empty.
	OBJECT_ENTRY_MINIMUM_SIZE = 6 * 4 + 4 + 24 + 24 + 4 * 4,
	// The flags (4), two texture numbers (4), the polygon count (4), the colour (4) and two single
	// bytes.
	SURFACE_FILE_SIZE = 18,
	NORMAL_FILE_SIZE = 6,
	// The smallest entries of the scene file, for bounding its totals by its size.
	CAMERA_REFERENCE_FILE_SIZE = 8,
	PLACEMENT_FILE_SIZE = 28,
	SPRITE_LIGHT_FILE_SIZE = 36,
	SUB_OBJECT_FILE_SIZE = 4 * 10 + KEYFRAME_3D_FILE_SIZE + 4 * 4,
	NAME_PAIR_FILE_SIZE = 8,
	APPROXIMATION_FILE_SIZE = 8,
	// Five int32 fields and the one key that a camera must have at least.
	CAMERA_FILE_SIZE = 5 * 4 + KEYFRAME_3D_FILE_SIZE,
};

struct loaded_state
{
	int initialised;
	void *objects_view;
	void *points_view;
	void *texture_view;
	void *database_view;
	std::vector<void *> blocks;   // every allocation of the database
};

loaded_state state;

// Hands out zeroed memory and records it for release_database, so nothing else may free it. Fields
// the loader leaves unset, such as the points of an object without any, therefore read as zero or
// null. A size of zero gives null.
void *allocate_database_block(std::int64_t bytes)
{
	if (bytes <= 0)
		return nullptr;
	void *block = allocate_memory((int)bytes);
	std::memset(block, 0, (std::size_t)bytes);
	state.blocks.push_back(block);
	return block;
}

// ---- reading bytes ----

struct file_reader
{
	const char *file;
	const char *unit;     // "object" or "scene"
	byte_reader in;
	int current;          // object number or scene index, 0 before the first

	// Does not return, so callers go on to use the value they tested without another branch. While
	// current is 0 the message leaves the number out. The format attribute counts the hidden this
	// as argument 1, so the format string is 2.
	[[noreturn]] void fail(const char *format, ...) const __attribute__((format(printf, 2, 3)))
	{
		char what[512];
		va_list arguments;
		va_start(arguments, format);
		std::vsnprintf(what, sizeof what, format, arguments);
		va_end(arguments);
		if (current > 0)
			report_fatal_error("Corrupt 3d objects file %s: %s %d: %s", file, unit, current, what);
		report_fatal_error("Corrupt 3d objects file %s: %s", file, what);
	}

	std::size_t remaining(void) const { return bytes_left(&in); }

	// Returns the bytes where they lie, without copying, and steps past them. The result lives
	// only as long as the file's memory, so whatever must outlast that has to be copied.
	const std::uint8_t *take(std::int64_t bytes)
	{
		const std::uint8_t *p = in.bytes + in.at;
		if (bytes < 0 || !skip_bytes(&in, (std::size_t)bytes))
			fail("the file ends early");
		return p;
	}

	std::uint32_t uint32(void)
	{
		std::uint32_t v;
		if (!read_uint32(&in, &v))
			fail("the file ends early");
		return v;
	}
	std::int32_t int32(void) { return (std::int32_t)uint32(); }
	float float32(void) { return std::bit_cast<float>(uint32()); }
	std::uint16_t uint16(void)
	{
		std::uint16_t v;
		if (!read_uint16(&in, &v))
			fail("the file ends early");
		return v;
	}

	// A count that must lie in 0..maximum.
	int count(const char *what, std::int64_t maximum)
	{
		// The maximum is 64 bits wide so that bounds worked out from file sizes need no cast; once
		// the test passes, the count is known to fit an int.
		std::int32_t n = int32();
		if (n < 0 || n > maximum)
			fail("%s %d is outside 0 to %lld", what, n, (long long)maximum);
		return n;
	}

	// A file total: no larger than the file could hold at element_size bytes each.
	int total(const char *what, int element_size)
	{
		// Measured against the whole file, not the part still unread, so this is a loose bound. It
		// keeps a damaged total from asking for far more memory than the file could fill: 1800
		// bytes at 18 for a surface allow at most 100.
		return count(what, (std::int64_t)(in.size / (std::size_t)element_size));
	}
};

// A list of one kind of element for the whole database, sized exactly from a total.
template <typename T>
struct database_pool
{
	const char *what;
	T *base;
	int total;
	int used;

	// The block is made once at its full size and never grows, so pointers into it stay good until
	// the database is released. A total of 0 leaves the base null.
	void create(const char *name, int n)
	{
		what = name;
		total = n;
		used = 0;
		base = static_cast<T *>(allocate_database_block((std::int64_t)n * (std::int64_t)sizeof(T)));
	}

	// Gives the next n elements as one run. With a total of 10 and 8 used, 2 gives elements 8 and
	// 9 and 3 is refused. Comparing with what is left avoids a sum that could overflow. The count
	// must not be negative; a count of 0 gives null.
	T *take(const file_reader &r, int n)
	{
		if (n > total - used)
			r.fail("more %s than the file's total of %d", what, total);
		T *p = n > 0 ? base + used : nullptr;
		used += n;
		return p;
	}
};

// ---- 3dobjs.bin ----

struct object_pools
{
	database_pool<object_3d_surface> surfaces;
	database_pool<object_3d_normal> normals;
	database_pool<std::uint16_t> point_indices;
	database_pool<std::uint16_t> point_normal_indices;
	// These two lists run side by side, with one entry in each for every polygon of three or more
	// points.
	database_pool<std::uint16_t> face_normal_indices;
	database_pool<float> plane_distances;
	database_pool<std::uint8_t> polygon_point_counts;
};

object_3d_bounds read_bounds(file_reader &r)
{
	object_3d_bounds b;
	b.xmin = r.float32();
	b.xmax = r.float32();
	b.ymin = r.float32();
	b.ymax = r.float32();
	b.zmin = r.float32();
	b.zmax = r.float32();
	return b;
}

bool valid_texture(std::uint32_t flags, std::uint32_t animation_flag, int texture)
{
	// The flag decides which table the number indexes. The number comes from an unsigned field, so
	// only the upper end needs a test.
	return (flags & animation_flag) ? texture < NUM_TEXTURE_ANIMATIONS : texture < MAX_SYSTEM_TEXTURES;
}

// Reads one object in file order: counts and boxes, surfaces, normals, list sizes, then the lists
// themselves. The list sizes are worked out again from the polygons before any list is read.
// Points and texture coordinates come from two other files with no positions of their own: each
// object takes the next run, so objects must be read in order and each must take exactly its
// share.
void read_object(file_reader &r, object_pools &pools, file_reader &points, file_reader &texture_coordinates, object_3d &o)
{
	const int number_of_points = r.count("the point count", OBJECT_3D_MAXIMUM_POINTS);
	// 65535 is the most the uint16 fields below can hold.
	const int number_of_surfaces = r.count("the surface count", 65535);
	const int number_of_polygons = r.count("the polygon count", 65535);
	const int number_of_normals = r.count("the normal count", OBJECT_3D_MAXIMUM_POINTS);
	const int number_of_lit_normals = r.count("the lit normal count", number_of_normals);
	const int first_facing_normal = r.count("the first facing normal", number_of_normals);
	o.number_of_points = (std::uint16_t)number_of_points;
	o.number_of_surfaces = (std::uint16_t)number_of_surfaces;
	o.number_of_polygons = (std::uint16_t)number_of_polygons;
	o.number_of_normals = (std::uint16_t)number_of_normals;
	o.number_of_lit_normals = (std::uint16_t)number_of_lit_normals;
	o.first_facing_normal = (std::uint16_t)first_facing_normal;
	o.spare = r.float32();
	o.bounding_box = read_bounds(r);
	o.collision_bounding_box = read_bounds(r);

	object_3d_surface *surfaces = pools.surfaces.take(r, number_of_surfaces);
	int surface_polygons = 0;
	for (int s = 0; s < number_of_surfaces; s++)
	{
		object_3d_surface &surface = surfaces[s];
		surface.flags = r.uint32();
		surface.texture = r.uint16();
		surface.second_texture = r.uint16();
		// Only the low 16 bits of the file's value are kept, and those are what the sum below adds
		// up.
		surface.number_of_polygons = (std::uint16_t)r.uint32();
		// The file holds the colour as blue, green, red, alpha, so the order of these reads
		// matters.
		surface.colour.blue = *r.take(1);
		surface.colour.green = *r.take(1);
		surface.colour.red = *r.take(1);
		surface.colour.alpha = *r.take(1);
		surface.reserved = *r.take(1);
		surface.specular = *r.take(1);
		// The texture number is checked only where the flags put it to use; an untextured surface
		// may hold any number. The second texture likewise counts only on a textured surface.
		if ((surface.flags & SURFACE_FLAG_TEXTURED) && !valid_texture(surface.flags, SURFACE_FLAG_TEXTURE_ANIMATION, surface.texture))
			r.fail("surface %d names texture %d", s, surface.texture);
		if ((surface.flags & SURFACE_FLAG_TEXTURED) && (surface.flags & SURFACE_FLAG_SECOND_TEXTURE)
			&& !valid_texture(surface.flags, SURFACE_FLAG_SECOND_TEXTURE_ANIMATION, surface.second_texture))
			r.fail("surface %d names second texture %d", s, surface.second_texture);
		surface_polygons += surface.number_of_polygons;
	}
	// The polygons have no surface number of their own: each surface owns the next run of them, so
	// the runs have to cover the list exactly.
	if (surface_polygons != number_of_polygons)
		r.fail("its surfaces hold %d polygons, not %d", surface_polygons, number_of_polygons);
	o.surfaces = surfaces;

	object_3d_normal *normals = pools.normals.take(r, number_of_normals);
	for (int n = 0; n < number_of_normals; n++)
	{
		normals[n].x = (std::int16_t)r.uint16();
		normals[n].y = (std::int16_t)r.uint16();
		normals[n].z = (std::int16_t)r.uint16();
	}
	o.normals = normals;

	// The most polygons times the most points a count byte can give, 16711425. Even doubled for
	// two sets of texture coordinates it fits an int, and so do the sums built below.
	const int number_of_point_indices = r.count("the point index count", 65535 * 255);
	const int number_of_point_normal_indices = r.count("the point normal index count", 65535 * 255);
	const int number_of_faces = r.count("the face count", number_of_polygons);
	const int number_of_texture_pairs = r.count("the texture coordinate count", 65535 * 255 * 2);

	std::uint8_t *counts = pools.polygon_point_counts.take(r, number_of_polygons);
	// Copied, because the objects file is unmapped once loading is done. The copy is skipped for
	// no polygons, when the pool has given null.
	const std::uint8_t *count_bytes = r.take(number_of_polygons);
	if (number_of_polygons > 0)
		std::memcpy(counts, count_bytes, (std::size_t)number_of_polygons);
	o.polygon_point_counts = counts;

	// What the surfaces' polygons need of each list.
	int needed_point_indices = 0, needed_point_normals = 0, needed_faces = 0, needed_texture_pairs = 0;
	{
		// Runs on across the surfaces, matching the way the surfaces share out the polygon list.
		int polygon = 0;
		for (int s = 0; s < number_of_surfaces; s++)
		{
			const std::uint32_t flags = surfaces[s].flags;
			for (int p = 0; p < surfaces[s].number_of_polygons; p++, polygon++)
			{
				const int n = counts[polygon];
				if (n < 2)
					r.fail("polygon %d has %d points", polygon, n);
				// A line has no point normals, but drawing a smooth surface steps through
				// one per point of every polygon: such an object would be read past its lists.
				if (n == 2 && (flags & SURFACE_FLAG_SMOOTH))
					r.fail("polygon %d is a line on the smooth surface %d", polygon, s);
				// A four-sided face on a smooth surface with two textures needs 4 point indices, 1
				// face, 4 point normals and 8 texture coordinates. A line on a flat surface with
				// one texture needs 2 point indices and 2 texture coordinates, and no face or
				// normals.
				needed_point_indices += n;
				if (n >= 3)
				{
					needed_faces++;
					if (flags & SURFACE_FLAG_SMOOTH)
						needed_point_normals += n;
				}
				if (flags & SURFACE_FLAG_TEXTURED)
					needed_texture_pairs += (flags & SURFACE_FLAG_SECOND_TEXTURE) ? 2 * n : n;
			}
		}
	}
	// The sizes must match exactly, because the lists hold no offsets: a reader steps through them
	// by the polygons' point counts alone. One entry too many or too few would shift everything
	// behind it.
	if (needed_point_indices != number_of_point_indices)
		r.fail("its polygons have %d points, not %d", needed_point_indices, number_of_point_indices);
	if (needed_point_normals != number_of_point_normal_indices)
		r.fail("its smooth faces have %d point normals, not %d", needed_point_normals, number_of_point_normal_indices);
	if (needed_faces != number_of_faces)
		r.fail("it has %d faces, not %d", needed_faces, number_of_faces);
	if (needed_texture_pairs != number_of_texture_pairs)
		r.fail("its textured polygons have %d texture coordinates, not %d", needed_texture_pairs, number_of_texture_pairs);

	std::uint16_t *point_indices = pools.point_indices.take(r, number_of_point_indices);
	for (int i = 0; i < number_of_point_indices; i++)
	{
		point_indices[i] = r.uint16();
		// Tested once here, so later code can index the object's points without a check.
		if (point_indices[i] >= number_of_points)
			r.fail("point index %d is %d of %d points", i, point_indices[i], number_of_points);
	}
	o.point_indices = point_indices;

	std::uint16_t *point_normal_indices = pools.point_normal_indices.take(r, number_of_point_normal_indices);
	for (int i = 0; i < number_of_point_normal_indices; i++)
	{
		point_normal_indices[i] = r.uint16();
		if (point_normal_indices[i] >= number_of_normals)
			r.fail("point normal index %d is %d of %d normals", i, point_normal_indices[i], number_of_normals);
	}
	o.point_normal_indices = point_normal_indices;

	// In polygon order with the lines left out, so the n-th entry belongs to the n-th polygon of
	// three or more points and not to polygon n.
	std::uint16_t *face_normal_indices = pools.face_normal_indices.take(r, number_of_faces);
	for (int i = 0; i < number_of_faces; i++)
	{
		face_normal_indices[i] = r.uint16();
		if (face_normal_indices[i] >= number_of_normals)
			r.fail("face normal index %d is %d of %d normals", i, face_normal_indices[i], number_of_normals);
	}
	o.face_normal_indices = face_normal_indices;

	float *plane_distances = pools.plane_distances.take(r, number_of_faces);
	for (int i = 0; i < number_of_faces; i++)
		plane_distances[i] = r.float32();
	o.face_plane_distances = plane_distances;

	if (number_of_points > 0)
	{
		// Tested here although take would also stop, because the points reader has no object
		// number and its message could not name this object.
		if ((std::uint64_t)number_of_points * sizeof(vec3d) > points.remaining())
			r.fail("the points file %s ends early", points.file);
		if (!points.in.bytes)
			report_fatal_error("Unable to allocate memory for 3d object points");
		// The points are not copied: this points into the file's memory, which must stay in place
		// as long as the database does.
		o.points = reinterpret_cast<const vec3d *>(points.take((std::int64_t)number_of_points * (std::int64_t)sizeof(vec3d)));
	}
	if (number_of_texture_pairs > 0)
	{
		// A missing texture coordinate file is accepted as long as no object asks for any.
		if (!texture_coordinates.in.bytes || (std::uint64_t)number_of_texture_pairs * 8 > texture_coordinates.remaining())
			r.fail("the texture coordinate file %s ends early", texture_coordinates.file);
		o.texture_coordinates = reinterpret_cast<const object_3d_texture_coordinate *>(texture_coordinates.take((std::int64_t)number_of_texture_pairs * 8));
	}
}

// Reads the palette, then the totals that size the pools, then the objects. The pools must exist
// before the first object, since each object takes its lists from them.
void read_objects_file(file_reader &r, file_reader &points, file_reader &texture_coordinates)
{
	const std::uint8_t *palette = r.take(APPLICATION_PALETTE_SIZE * 4);
	for (int i = 0; i < APPLICATION_PALETTE_SIZE; i++)
		application_palette[i] = {palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2], palette[i * 4 + 3]};

	const int number_of_objects = r.count("the object count", (std::int64_t)(r.remaining() / OBJECT_ENTRY_MINIMUM_SIZE));
	object_pools pools;
	pools.surfaces.create("surfaces", r.total("the surface total", SURFACE_FILE_SIZE));
	// Read only to step over it.
	r.int32();
	pools.normals.create("normals", r.total("the normal total", NORMAL_FILE_SIZE));
	pools.point_indices.create("point indices", r.total("the point index total", 2));
	pools.point_normal_indices.create("point normal indices", r.total("the point normal index total", 2));
	// Six bytes a face: a uint16 normal index and a float32 plane distance. One total sizes both
	// pools.
	const int faces = r.total("the face total", 6);
	pools.face_normal_indices.create("faces", faces);
	pools.plane_distances.create("faces", faces);
	r.int32();
	pools.polygon_point_counts.create("polygons", r.total("the polygon total", 1));

	// Set before the scenes are read, because read_object_number checks every object number
	// against it.
	total_number_of_objects = number_of_objects;
	// One more than the count, so that numbers run from 1 and entry 0 stays the zeroed empty
	// object. The bounds and point checks of a scene look up object 0 without testing for it.
	objects_3d_data = static_cast<object_3d *>(allocate_database_block((std::int64_t)(number_of_objects + 1) * (std::int64_t)sizeof(object_3d)));
	for (int i = 1; i <= number_of_objects; i++)
	{
		// Lets any message from here on name the object being read.
		r.current = i;
		read_object(r, pools, points, texture_coordinates, objects_3d_data[i]);
	}
}

// ---- 3dobjdb.bin ----

struct scene_pools
{
	database_pool<object_3d_camera_reference> camera_references;
	database_pool<object_3d_placement> placements;
	database_pool<object_3d_sprite_light> sprite_lights;
	database_pool<object_3d_sub_object> sub_objects;
	database_pool<object_3d_sub_object_name> names;
	database_pool<int> texture_animations;
	database_pool<object_3d_approximation> approximations;
	// Serves the scenes' own keys and their sub-objects' keys alike; the cameras have a pool of
	// their own.
	database_pool<keyframe_3d> keyframes;
	database_pool<value_keyframe_3d> value_keys;
};

void read_keys(file_reader &r, keyframe_3d *keys, int n)
{
	for (int k = 0; k < n; k++)
	{
		keyframe_3d &key = keys[k];
		key.frame = r.int32();
		key.linear = r.int32();
		// Fills twelve floats in a row starting at x, so these members must stay adjacent and in
		// the file's order.
		float *values = &key.x;
		for (int v = 0; v < 12; v++)
			values[v] = r.float32();
	}
}

void read_value_keys(file_reader &r, value_keyframe_3d *keys, int n)
{
	for (int k = 0; k < n; k++)
	{
		value_keyframe_3d &key = keys[k];
		key.frame = r.int32();
		key.linear = r.int32();
		key.value = r.float32();
		key.tension = r.float32();
		key.continuity = r.float32();
		key.bias = r.float32();
	}
}

// The lowest allowed number tells what a field may leave out: 0 admits the empty object, -1 also
// admits none at all. Whatever passes can index objects_3d_data, except a -1, which the user must
// test for.
int read_object_number(file_reader &r, const char *what, int lowest)
{
	std::int32_t n = r.int32();
	if (n < lowest || n > total_number_of_objects)
		r.fail("%s %d is not an object of 1 to %d", what, n, total_number_of_objects);
	return n;
}

void read_name_pairs(file_reader &r, object_3d_sub_object_name *names, int n)
{
	for (int i = 0; i < n; i++)
	{
		std::int32_t id = r.int32();
		std::int32_t child = r.int32();
		// The sub-object index uses the id as a position in fixed arrays, so an id past the limit
		// would write outside them.
		if (id < 0 || id > OBJECT_3D_MAXIMUM_SUB_OBJECT_ID)
			r.fail("sub-object id %d is outside 0 to %d", id, OBJECT_3D_MAXIMUM_SUB_OBJECT_ID);
		if (child < 0 || child > 255)
			r.fail("child number %d is outside 0 to 255", child);
		names[i].id = (std::uint8_t)id;
		names[i].child = (std::uint8_t)child;
	}
}

// Separate from reading the pairs because the file gives the child count only after them.
void check_child_numbers(const file_reader &r, const object_3d_sub_object_name *names, int n, int children)
{
	for (int i = 0; i < n; i++)
		if (names[i].child >= children)
			r.fail("sub-object id %d names child %d of %d", names[i].id, names[i].child, children);
}

// Reads a sub-object and everything below it. The children are taken as one block before any of
// them is read, so siblings lie side by side and deeper levels follow: a root whose children are A
// and B, with C under A, is stored as root, A, B, C. The pool never moves, so the parent pointers
// stay good.
void read_sub_object(file_reader &r, scene_pools &pools, object_3d_sub_object &s, object_3d_sub_object *parent, int depth)
{
	// Top-level sub-objects have depth 1. The limit also bounds the later walks, which recurse
	// down the same tree.
	if (depth > OBJECT_3D_MAXIMUM_TREE_DEPTH)
		r.fail("its sub-object tree is deeper than %d", OBJECT_3D_MAXIMUM_TREE_DEPTH);
	s.parent = parent;
	s.object = (std::uint16_t)read_object_number(r, "sub-object object", 0);
	// Only the lowest bit of the file's value counts.
	const bool collision_member = (r.int32() & 1) != 0;
	s.minimum_approximation = (std::uint8_t)r.count("the minimum approximation", 255);
	s.maximum_approximation = (std::uint8_t)r.count("the maximum approximation", 255);
	// The file gives entry 1 of each range before entry 0.
	s.heading_range[1] = r.float32();
	s.heading_range[0] = r.float32();
	s.pitch_range[1] = r.float32();
	s.pitch_range[0] = r.float32();
	s.roll_range[1] = r.float32();
	s.roll_range[0] = r.float32();
	const int keys = r.count("the sub-object key count", 255);
	// The bounds code reads the first key without asking whether there is one.
	if (keys < 1)
		r.fail("a sub-object has no keys");
	s.number_of_keyframes = (std::uint8_t)keys;
	s.keyframes = pools.keyframes.take(r, keys);
	read_keys(r, s.keyframes, keys);
	s.spare = r.float32();
	const int dissolve_keys = r.count("the sub-object dissolve key count", 255);
	s.number_of_dissolve_keys = (std::uint8_t)dissolve_keys;
	s.dissolve_keys = pools.value_keys.take(r, dissolve_keys);
	read_value_keys(r, s.dissolve_keys, dissolve_keys);
	const int pairs = r.count("the sub-object name pair count", OBJECT_3D_MAXIMUM_NAME_PAIRS);
	s.names = pools.names.take(r, pairs);
	read_name_pairs(r, s.names, pairs);
	// The pair count and the flags share one byte, so the count has to be read through its mask.
	// The geometry flag is added later by set_geometry_flags.
	s.bits = (std::uint8_t)(pairs | (collision_member ? SUB_OBJECT_COLLISION_MEMBER : 0));
	const int children = r.count("the sub-object child count", 255);
	check_child_numbers(r, s.names, pairs, children);
	s.number_of_children = (std::uint8_t)children;
	s.children = pools.sub_objects.take(r, children);
	for (int c = 0; c < children; c++)
		read_sub_object(r, pools, s.children[c], &s, depth + 1);
}

// ---- per-scene derived data ----

template <typename VISIT>
void walk_sub_objects(object_3d_sub_object *array, int n, VISIT &visit)
{
	// Visits a sub-object before its children and siblings in array order. Passes that must agree
	// with each other rely on this order being the same each time.
	for (int i = 0; i < n; i++)
	{
		visit(array[i]);
		walk_sub_objects(array[i].children, array[i].number_of_children, visit);
	}
}

// Lists, for each id in use, the sub-objects that carry it. A first pass counts the uses, so the
// entries and their pointer lists can be allocated at exact size; a second pass over the same
// names fills them. The child numbers must have been checked by then, since they are followed here
// without a test.
void build_sub_object_index(const file_reader &r, object_3d_scene &scene)
{
	int counts[OBJECT_3D_MAXIMUM_SUB_OBJECT_ID + 1] = {};
	for (int i = 0; i < scene.number_of_sub_object_names; i++)
		counts[scene.sub_object_names[i].id]++;
	auto count = [&](object_3d_sub_object &s) {
		for (int i = 0; i < (s.bits & SUB_OBJECT_NAME_PAIR_COUNT_MASK); i++)
			counts[s.names[i].id]++;
	};
	walk_sub_objects(scene.sub_objects, scene.number_of_sub_objects, count);

	int ids = 0, pointers = 0;
	for (int id = 0; id <= OBJECT_3D_MAXIMUM_SUB_OBJECT_ID; id++)
	{
		// If id 5 is named twice and id 9 once, there are 2 entries and 3 pointers: entry 0 gets
		// slots 0 and 1, entry 1 gets slot 2.
		if (counts[id])
			ids++;
		pointers += counts[id];
	}
	scene.number_of_sub_object_ids = ids;
	// Without names the index pointer stays null, as the scene's reset left it.
	if (ids == 0)
		return;

	object_3d_sub_object_index *index = static_cast<object_3d_sub_object_index *>(allocate_database_block((std::int64_t)ids * (std::int64_t)sizeof(object_3d_sub_object_index)));
	object_3d_sub_object **slots = static_cast<object_3d_sub_object **>(allocate_database_block((std::int64_t)pointers * (std::int64_t)sizeof(object_3d_sub_object *)));
	int entry_of_id[OBJECT_3D_MAXIMUM_SUB_OBJECT_ID + 1];
	// The entries come out in rising order of id. Their counts start at 0 because append uses them
	// as the next free place.
	for (int id = 0, e = 0; id <= OBJECT_3D_MAXIMUM_SUB_OBJECT_ID; id++)
	{
		entry_of_id[id] = -1;
		if (!counts[id])
			continue;
		index[e].sub_object_id = id;
		index[e].number_of_sub_objects = 0;
		index[e].sub_objects = slots;
		slots += counts[id];
		entry_of_id[id] = e++;
	}
	auto append = [&](int id, object_3d_sub_object *s) {
		if (entry_of_id[id] < 0)
			r.fail("Unable to find sub object index in table");
		// No room test is needed: each list was sized from the same names that are now added.
		object_3d_sub_object_index &e = index[entry_of_id[id]];
		e.sub_objects[e.number_of_sub_objects++] = s;
	};
	// The scene's own names go in first, so within an entry top-level sub-objects named by the
	// scene come before deeper ones.
	for (int i = 0; i < scene.number_of_sub_object_names; i++)
		append(scene.sub_object_names[i].id, &scene.sub_objects[scene.sub_object_names[i].child]);
	auto fill = [&](object_3d_sub_object &s) {
		// A pair belongs to the parent: it gives an id to one of this sub-object's children, not
		// to the sub-object itself.
		for (int i = 0; i < (s.bits & SUB_OBJECT_NAME_PAIR_COUNT_MASK); i++)
			append(s.names[i].id, &s.children[s.names[i].child]);
	};
	walk_sub_objects(scene.sub_objects, scene.number_of_sub_objects, fill);
	scene.sub_object_index = index;
}

// Marks each sub-object that has an object itself or anywhere below it. The loop does not stop at
// the first hit, because every child has to have its own flag set.
bool set_geometry_flags(object_3d_sub_object &s)
{
	bool geometry = s.object != 0;
	for (int c = 0; c < s.number_of_children; c++)
		if (set_geometry_flags(s.children[c]))
			geometry = true;
	if (geometry)
		s.bits |= SUB_OBJECT_HAS_GEOMETRY;
	else
		s.bits &= (std::uint8_t)~SUB_OBJECT_HAS_GEOMETRY;
	return geometry;
}

// fmin and fmax pass over a NaN operand, so a NaN coordinate leaves the box as it was.
void grow_bounds(object_3d_bounds &b, const vec3d &p)
{
	b.xmin = std::fmin(b.xmin, p.x);
	b.xmax = std::fmax(b.xmax, p.x);
	b.ymin = std::fmin(b.ymin, p.y);
	b.ymax = std::fmax(b.ymax, p.y);
	b.zmin = std::fmin(b.zmin, p.z);
	b.zmax = std::fmax(b.zmax, p.z);
}

// Two opposite corners are enough, since both boxes lie along the same axes.
void grow_bounds(object_3d_bounds &b, const object_3d_bounds &other)
{
	grow_bounds(b, vec3d{other.xmin, other.ymin, other.zmin});
	grow_bounds(b, vec3d{other.xmax, other.ymax, other.zmax});
}

bool zero_bounds(const object_3d_bounds &b)
{
	return b.xmin == 0.0f && b.xmax == 0.0f && b.ymin == 0.0f && b.ymax == 0.0f && b.zmin == 0.0f && b.zmax == 0.0f;
}

// The axis-aligned extent of a box placed by position and (scaled) axes.
object_3d_bounds transform_bounds(const object_3d_bounds &b, const vec3d &position, const matrix3x3 m)
{
	object_3d_bounds out{};
	for (int corner = 0; corner < 8; corner++)
	{
		// The three bits of the corner number pick the ends: corner 5, binary 101, takes xmax,
		// ymin and zmax.
		vec3d p = {(corner & 1) ? b.xmax : b.xmin, (corner & 2) ? b.ymax : b.ymin, (corner & 4) ? b.zmax : b.zmin};
		vec3d w;
		multiply_matrix3x3_vec3d(&w, m, &p);
		w.x += position.x;
		w.y += position.y;
		w.z += position.z;
		// The first corner starts the box; growing from zeros would draw the origin in even for a
		// box far from it.
		if (corner == 0)
			out = {w.x, w.x, w.y, w.y, w.z, w.z};
		else
			grow_bounds(out, w);
	}
	return out;
}

// Adds a sub-object and its descendants to the scene's boxes, placed by each one's first key.
// Position and axes are passed down, so each level works in the scene's space. Later keys are not
// looked at, so the boxes describe that first pose and not the reach of an animation.
void grow_scene_bounds(object_3d_scene &scene, const object_3d_sub_object &s, const vec3d &position, const matrix3x3 transform, bool collision)
{
	const keyframe_3d &key = s.keyframes[0];
	vec3d offset = {key.x, key.y, key.z}, moved;
	multiply_matrix3x3_vec3d(&moved, transform, &offset);
	const vec3d p = {position.x + moved.x, position.y + moved.y, position.z + moved.z};
	matrix3x3 rotation, t;
	get_3d_transformation_matrix(rotation, key.heading, -key.pitch, -key.roll);
	multiply_matrix3x3_matrix3x3(t, rotation, transform);
	const float scales[3] = {key.scale_x, key.scale_y, key.scale_z};
	// The scaled axes are also what the children receive, so a parent's scale reaches their
	// offsets and boxes too.
	for (int row = 0; row < 3; row++)
		for (int column = 0; column < 3; column++)
			t[row][column] *= scales[row];

	const object_3d &o = objects_3d_data[s.object];
	// A sub-object without a box still counts by its position.
	if (zero_bounds(o.bounding_box))
		grow_bounds(scene.bounding_box, p);
	else
		grow_bounds(scene.bounding_box, transform_bounds(o.bounding_box, p, t));

	// Narrowed on the way down: a collision member below a sub-object that is not one does not
	// count.
	collision = collision && (s.bits & SUB_OBJECT_COLLISION_MEMBER);
	if (collision)
	{
		const object_3d_bounds c = transform_bounds(o.collision_bounding_box, p, t);
		// A box without extent on any axis is passed over; otherwise its bare position would
		// stretch the collision box.
		if (c.xmax > c.xmin || c.ymax > c.ymin || c.zmax > c.zmin)
			grow_bounds(scene.collision_bounding_box, c);
	}
	for (int i = 0; i < s.number_of_children; i++)
		grow_scene_bounds(scene, s.children[i], p, t, collision);
}

void compute_scene_bounds(object_3d_scene &scene)
{
	// Both boxes start as a point at the origin, so the origin lies inside them even when all the
	// geometry is elsewhere.
	scene.bounding_box = {};
	scene.collision_bounding_box = {};
	if (scene.main_object)
	{
		grow_bounds(scene.bounding_box, objects_3d_data[scene.main_object].bounding_box);
		grow_bounds(scene.collision_bounding_box, objects_3d_data[scene.main_object].collision_bounding_box);
	}
	// Top-level sub-objects are placed straight in the scene's space, and each starts out as a
	// possible collision member.
	matrix3x3 identity;
	get_identity_matrix3x3(identity);
	for (int i = 0; i < scene.number_of_sub_objects; i++)
		grow_scene_bounds(scene, scene.sub_objects[i], vec3d{0.0f, 0.0f, 0.0f}, identity, true);

	const object_3d_bounds &b = scene.bounding_box;
	// The radius is measured from the origin, not from the middle of the box. With x from -1 to 3,
	// y from 0 to 4 and z flat at 0, the farthest corner is (3, 4, 0) and the radius is 5.
	float largest = 0.0f;
	for (int corner = 0; corner < 8; corner++)
	{
		float x = (corner & 1) ? b.xmax : b.xmin, y = (corner & 2) ? b.ymax : b.ymin, z = (corner & 4) ? b.zmax : b.zmin;
		largest = std::fmax(largest, x * x + y * y + z * z);
	}
	scene.radius = std::sqrt(largest);
}

// The point arrays hold one drawn object with all its sub-objects.
void check_scene_points(const file_reader &r, const object_3d_scene &scene)
{
	int sub_object_points = 0;
	auto add = [&](object_3d_sub_object &s) { sub_object_points += objects_3d_data[s.object].number_of_points; };
	walk_sub_objects(scene.sub_objects, scene.number_of_sub_objects, add);
	// The main object and its approximations stand in for each other, so only the largest counts,
	// while the sub-objects all add up. A main object of 300 points, an approximation of 120 and
	// sub-objects of 50 and 70 make 420.
	int largest = objects_3d_data[scene.main_object].number_of_points;
	for (int a = 0; a < scene.number_of_approximations; a++)
		largest = std::max(largest, (int)objects_3d_data[scene.approximations[a].object].number_of_points);
	if (largest + sub_object_points > OBJECT_3D_MAXIMUM_POINTS)
		r.fail("it draws %d points with its sub-objects, more than %d", largest + sub_object_points, OBJECT_3D_MAXIMUM_POINTS);
}

// Reads one scene record, then builds what is derived from it. Counts go straight into the scene
// and arrays come from the shared pools. The objects file must have been read already, because
// object numbers are checked against it and the bounds use its boxes.
void read_scene(file_reader &r, scene_pools &pools)
{
	// Each scene opens with four words of -1, so a reader that has lost its step in the scene
	// before is stopped here.
	for (int m = 0; m < 4; m++)
		if (r.int32() != -1)
			report_fatal_error("3d objects scene definitions file is corrupted");
	const std::int32_t index = r.int32();
	if (index < 1 || index >= OBJECT_3D_LAST)
		report_fatal_error("Scene index is out of range: %d ( %d to %d allowed )", index, 0, OBJECT_3D_LAST);
	r.current = index;
	object_3d_scene &scene = objects_3d_scene_database[index];
	// Clears the slot first; if an index comes twice, the later record takes the place of the
	// earlier.
	scene = {};
	scene.approximation_scale = 1.0f;

	// INT32_MAX leaves the real limit to the pool: take refuses more than the file's total for
	// that kind.
	scene.number_of_cameras = r.count("the camera reference count", INT32_MAX);
	scene.camera_references = pools.camera_references.take(r, scene.number_of_cameras);
	for (int i = 0; i < scene.number_of_cameras; i++)
	{
		scene.camera_references[i].type = r.int32();
		// Kept unchecked for now, because the cameras follow all the scenes; read_database_file
		// checks these numbers at its end.
		scene.camera_references[i].camera = r.int32();
	}

	scene.number_of_placements = r.count("the placement count", INT32_MAX);
	scene.placements = pools.placements.take(r, scene.number_of_placements);
	for (int i = 0; i < scene.number_of_placements; i++)
	{
		object_3d_placement &p = scene.placements[i];
		// Any kind is accepted here; the part lookups pick out those that name an object.
		p.kind = r.int32();
		p.offset.x = r.float32();
		p.offset.y = r.float32();
		p.offset.z = r.float32();
		// Kept as raw bits, because a value may be a float: the part lookup reads the first one as
		// a heading.
		for (std::uint32_t &v : p.values)
			v = r.uint32();
	}

	scene.number_of_sprite_lights = r.count("the light sprite count", INT32_MAX);
	scene.sprite_lights = pools.sprite_lights.take(r, scene.number_of_sprite_lights);
	for (int i = 0; i < scene.number_of_sprite_lights; i++)
	{
		object_3d_sprite_light &l = scene.sprite_lights[i];
		l.position.x = r.float32();
		l.position.y = r.float32();
		l.position.z = r.float32();
		l.size = r.float32();
		l.kept[0] = r.float32();
		l.kept[1] = r.float32();
		l.red = (std::uint8_t)r.int32();
		l.green = (std::uint8_t)r.int32();
		l.blue = (std::uint8_t)r.int32();
	}

	// Held only as claims until the tree has been read and can be counted.
	scene.total_sub_objects = r.count("the sub-object total", INT32_MAX);
	scene.total_sub_object_names = r.count("the name pair total", INT32_MAX);

	scene.number_of_texture_animations = r.count("the texture animation count", INT32_MAX);
	scene.texture_animations = pools.texture_animations.take(r, scene.number_of_texture_animations);
	for (int i = 0; i < scene.number_of_texture_animations; i++)
	{
		scene.texture_animations[i] = r.int32();
		if (scene.texture_animations[i] < 0 || scene.texture_animations[i] >= NUM_TEXTURE_ANIMATIONS)
			r.fail("texture animation %d is outside 0 to %d", scene.texture_animations[i], NUM_TEXTURE_ANIMATIONS - 1);
	}

	scene.number_of_approximations = r.count("the approximation count", INT32_MAX);
	scene.main_object = read_object_number(r, "the main object", 0);
	scene.approximations = pools.approximations.take(r, scene.number_of_approximations);
	for (int i = 0; i < scene.number_of_approximations; i++)
	{
		scene.approximations[i].object = read_object_number(r, "an approximation", 0);
		scene.approximations[i].distance = r.float32();
	}

	scene.minimum_shadow_approximation = r.int32();
	// Levels count from 1 for the main object, so the last is one more than the number of
	// approximations: with 3 of them, 4 is accepted and 5 refused. A value of 1 or less passes and
	// raises no level.
	if (scene.minimum_shadow_approximation > scene.number_of_approximations + 1)
		r.fail("the minimum shadow approximation %d is past its %d approximations", scene.minimum_shadow_approximation, scene.number_of_approximations);
	scene.shadow_object = read_object_number(r, "the shadow object", 0);
	scene.shadow_scale.x = r.float32();
	scene.shadow_scale.y = r.float32();
	scene.shadow_scale.z = r.float32();
	// Here -1 is allowed and means no collision object, which the triangle lookup tests for.
	scene.collision_object = read_object_number(r, "the collision object", -1);

	scene.number_of_keyframes = r.count("the key count", INT32_MAX);
	scene.keyframes = pools.keyframes.take(r, scene.number_of_keyframes);
	read_keys(r, scene.keyframes, scene.number_of_keyframes);
	scene.spare_2 = r.int32();
	scene.number_of_dissolve_keys = r.count("the dissolve key count", INT32_MAX);
	scene.dissolve_keys = pools.value_keys.take(r, scene.number_of_dissolve_keys);
	read_value_keys(r, scene.dissolve_keys, scene.number_of_dissolve_keys);
	scene.spare_1 = r.int32();
	scene.number_of_displacement_keys = r.count("the displacement key count", INT32_MAX);
	scene.displacement_keys = pools.value_keys.take(r, scene.number_of_displacement_keys);
	read_value_keys(r, scene.displacement_keys, scene.number_of_displacement_keys);

	// Remembers where this scene's share of the two pools begins. All its names and sub-objects
	// follow without a gap, since nothing else takes from these pools until the scene is done.
	const int names_before = pools.names.used;
	const int sub_objects_before = pools.sub_objects.used;
	scene.all_sub_object_names = pools.names.base + names_before;
	scene.all_sub_objects = pools.sub_objects.base + sub_objects_before;
	scene.number_of_sub_object_names = r.count("the scene name pair count", INT32_MAX);
	scene.sub_object_names = pools.names.take(r, scene.number_of_sub_object_names);
	read_name_pairs(r, scene.sub_object_names, scene.number_of_sub_object_names);
	scene.number_of_sub_objects = r.count("the top-level sub-object count", INT32_MAX);
	check_child_numbers(r, scene.sub_object_names, scene.number_of_sub_object_names, scene.number_of_sub_objects);
	scene.sub_objects = pools.sub_objects.take(r, scene.number_of_sub_objects);
	for (int i = 0; i < scene.number_of_sub_objects; i++)
		read_sub_object(r, pools, scene.sub_objects[i], nullptr, 1);
	// An exact match makes the flat list and its total cover this tree and nothing of the next
	// scene's.
	if (pools.sub_objects.used - sub_objects_before != scene.total_sub_objects)
		r.fail("its tree holds %d sub-objects, not %d", pools.sub_objects.used - sub_objects_before, scene.total_sub_objects);
	if (pools.names.used - names_before != scene.total_sub_object_names)
		r.fail("its tree holds %d name pairs, not %d", pools.names.used - names_before, scene.total_sub_object_names);
	// With nothing taken, the pointer set above would show where a later scene's elements begin,
	// so it becomes null.
	if (scene.total_sub_objects == 0)
		scene.all_sub_objects = nullptr;
	if (scene.total_sub_object_names == 0)
		scene.all_sub_object_names = nullptr;

	// All of this needs the finished tree, with every child number checked and every first key in
	// place.
	build_sub_object_index(r, scene);
	for (int i = 0; i < scene.number_of_sub_objects; i++)
		set_geometry_flags(scene.sub_objects[i]);
	compute_scene_bounds(scene);
	check_scene_points(r, scene);
}

void read_database_file(file_reader &r)
{
	const int number_of_scenes = r.count("the scene count", (std::int64_t)(r.remaining() / 36));
	scene_pools pools;
	pools.camera_references.create("camera references", r.total("the camera reference total", CAMERA_REFERENCE_FILE_SIZE));
	pools.placements.create("placements", r.total("the placement total", PLACEMENT_FILE_SIZE));
	pools.sprite_lights.create("light sprites", r.total("the light sprite total", SPRITE_LIGHT_FILE_SIZE));
	// Allocated in full before the first scene, so the pointers between sub-objects never have to
	// be moved.
	pools.sub_objects.create("sub-objects", r.total("the sub-object total", SUB_OBJECT_FILE_SIZE));
	pools.names.create("name pairs", r.total("the name pair total", NAME_PAIR_FILE_SIZE));
	pools.texture_animations.create("texture animations", r.total("the texture animation total", 4));
	pools.approximations.create("approximations", r.total("the approximation total", APPROXIMATION_FILE_SIZE));
	pools.keyframes.create("keyframes", r.total("the keyframe total", KEYFRAME_3D_FILE_SIZE));
	pools.value_keys.create("value keys", r.total("the value key total", VALUE_KEYFRAME_3D_FILE_SIZE));

	for (int i = 0; i < number_of_scenes; i++)
		read_scene(r, pools);
	// The cameras belong to no scene, so their messages must not name the last one read.
	r.current = 0;

	const int number_of_cameras = r.total("the camera count", CAMERA_FILE_SIZE);
	const int number_of_camera_keys = r.total("the camera key total", KEYFRAME_3D_FILE_SIZE);
	total_number_of_object_cameras = number_of_cameras;
	objects_3d_camera_database = static_cast<object_3d_camera *>(allocate_database_block((std::int64_t)number_of_cameras * (std::int64_t)sizeof(object_3d_camera)));
	// Only the bookkeeping is local; the block itself is on the database's list and lives until
	// release.
	database_pool<keyframe_3d> camera_keys;
	camera_keys.create("camera keys", number_of_camera_keys);
	for (int c = 0; c < number_of_cameras; c++)
	{
		object_3d_camera &camera = objects_3d_camera_database[c];
		const int keys = r.count("the camera key count", INT32_MAX);
		if (keys < 1)
			r.fail("camera %d has no keys", c);
		camera.number_of_keys = keys;
		camera.target_sub_object_id = r.int32();
		// -1 is let through alongside the real ids, so code that uses the target has to test for
		// it.
		if (camera.target_sub_object_id < -1 || camera.target_sub_object_id > OBJECT_3D_MAXIMUM_SUB_OBJECT_ID)
			r.fail("camera %d targets sub-object id %d", c, camera.target_sub_object_id);
		camera.level_heading = r.int32();
		camera.level_pitch = r.int32();
		camera.level_roll = r.int32();
		camera.keys = camera_keys.take(r, keys);
		read_keys(r, camera.keys, keys);
	}

	// Only now is the camera count known, so the references are checked in a second pass. Slots
	// the file did not fill have no references and are passed over.
	for (int index = 1; index < OBJECT_3D_LAST; index++)
	{
		const object_3d_scene &scene = objects_3d_scene_database[index];
		for (int i = 0; i < scene.number_of_cameras; i++)
			if (scene.camera_references[i].camera < 0 || scene.camera_references[i].camera >= number_of_cameras)
			{
				// Put back so that the message names the scene holding the bad reference.
				r.current = index;
				r.fail("camera reference %d names camera %d of %d", i, scene.camera_references[i].camera, number_of_cameras);
			}
	}

	// Of the scene pools only this one must be used up exactly; the others may end with elements
	// to spare.
	if (pools.keyframes.used != pools.keyframes.total)
		report_fatal_error("Read in %d keyframes, but allocated %d keyframes", pools.keyframes.used, pools.keyframes.total);
}

// Puts everything back to the unloaded state and may be called when nothing is loaded. Both
// loaders start with it, so pointers taken from an earlier database end there. The list and the
// views are emptied so that a second call frees nothing twice.
void release_database(void)
{
	for (void *block : state.blocks)
		free_memory(block);
	state.blocks.clear();
	for (void **view : {&state.objects_view, &state.points_view, &state.texture_view, &state.database_view})
	{
		if (*view)
			unload_mapped_file(*view);
		*view = nullptr;
	}
	// Zeroed scenes have no placements, cameras or sub-objects, so counts read from an unloaded
	// slot are 0.
	std::memset(objects_3d_scene_database, 0, sizeof objects_3d_scene_database);
	objects_3d_data = nullptr;
	total_number_of_objects = 0;
	objects_3d_camera_database = nullptr;
	total_number_of_object_cameras = 0;
	state.initialised = 0;
}

file_reader make_reader(const char *file, const char *unit, const void *data, std::size_t size)
{
	return file_reader{file, unit, {static_cast<const std::uint8_t *>(data), size, 0}, 0};
}

// Every byte of a file is what its counts say: bytes after them are a damaged file.
void check_nothing_after(file_reader &r, const char *last)
{
	// The object or scene number is cleared, since the extra bytes belong to none of them.
	r.current = 0;
	if (r.remaining() != 0)
		r.fail("%zu bytes after the last %s", r.remaining(), last);
}

// The objects go first, because the scenes check their object numbers and work out their bounds
// from them. Points and texture coordinates are used up alongside the objects and can be tested
// for leftovers once those are done. The readers are passed by value, so the caller's copies keep
// their starting position.
void load_database(file_reader objects, file_reader points, file_reader texture_coordinates, file_reader database)
{
	read_objects_file(objects, points, texture_coordinates);
	check_nothing_after(objects, "object");
	check_nothing_after(points, "object's points");
	if (texture_coordinates.in.bytes)
		check_nothing_after(texture_coordinates, "object's texture coordinates");
	read_database_file(database);
	check_nothing_after(database, "camera");
	// Set last, so it is 1 only when all the files have passed their checks.
	state.initialised = 1;
}

}  // namespace

void load_3d_objects(const char *objects_path, const char *points_path, const char *texture_path, const char *database_path)
{
	release_database();
	state.objects_view = load_mapped_file(objects_path);
	state.points_view = load_mapped_file(points_path);
	state.texture_view = load_mapped_file(texture_path);
	state.database_view = load_mapped_file(database_path);
	load_database(make_reader(objects_path, "object", state.objects_view, (std::size_t)get_mapped_file_size(state.objects_view)),
		make_reader(points_path, "object", state.points_view, (std::size_t)get_mapped_file_size(state.points_view)),
		make_reader(texture_path, "object", state.texture_view, (std::size_t)get_mapped_file_size(state.texture_view)),
		make_reader(database_path, "scene", state.database_view, (std::size_t)get_mapped_file_size(state.database_view)));
	// The definitions are all copied out; the points and texture coordinates stay mapped.
	unload_mapped_file(state.objects_view);
	unload_mapped_file(state.database_view);
	// Cleared so that a later release does not unmap them again.
	state.objects_view = nullptr;
	state.database_view = nullptr;
}

// The points and texture coordinates are used where they lie, so the caller must keep those two
// buffers unchanged until the database is released or loaded anew. The other two are copied out
// and may go once this returns. No views are recorded, so releasing leaves the caller's memory
// alone.
void load_3d_objects_from_memory(const std::uint8_t *objects, std::size_t objects_size, const std::uint8_t *points, std::size_t points_size,
	const std::uint8_t *texture_coordinates, std::size_t texture_coordinates_size, const std::uint8_t *database, std::size_t database_size)
{
	release_database();
	load_database(make_reader("3dobjs.bin", "object", objects, objects_size), make_reader("3dobjs.pts", "object", points, points_size),
		make_reader("3dobjs.tex", "object", texture_coordinates, texture_coordinates_size), make_reader("3dobjdb.bin", "scene", database, database_size));
}

void deinitialise_3d_objects(void)
{
	release_database();
}

int get_3d_objects_initialised(void)
{
	return state.initialised;
}

// ---- reading ----

int get_object_3d_approximation(int object_3d_index, float distance, int *level)
{
	// The index is not checked here or in the other scene lookups below, so callers must pass one
	// inside the table.
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	const float d = distance * field_of_view_ratio * scene.approximation_scale;
	int object = scene.main_object;
	int l = 1;
	// Stops at the first distance not yet reached, so the approximations are expected nearest
	// first. With distances 100 and 300, 150 gives level 2 and the first approximation, and
	// exactly 300 already gives level 3.
	for (int i = 0; i < scene.number_of_approximations && d >= scene.approximations[i].distance; i++)
	{
		object = scene.approximations[i].object;
		l++;
	}
	*level = l;
	return object;
}

int get_object_3d_shadow_approximation(int object_3d_index, float distance, int *level)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	int object = scene.main_object;
	int l = 1;
	// Works on the plain distance: neither the field of view nor the scene's scale plays a part
	// for shadows.
	for (int i = 0; i < scene.number_of_approximations && distance >= scene.approximations[i].distance; i++)
	{
		object = scene.approximations[i].object;
		l++;
	}
	const int m = scene.minimum_shadow_approximation;
	// Shadows may start at a coarser level than the object itself. With a minimum of 3, a near
	// object at level 1 is moved to level 3, which is approximation 1 in the list, hence m - 2.
	if (l < m)
	{
		l = m;
		object = m == 1 ? scene.main_object : scene.approximations[m - 2].object;
	}
	*level = l;
	return object;
}

void set_object_3d_approximation_scale(int object_3d_index, float factor)
{
	// Stored as the reciprocal because the lookup multiplies: a factor of 2 halves the distance
	// compared, so detail is kept twice as far out. The factor must not be 0, and loading sets the
	// scale back to 1.
	objects_3d_scene_database[object_3d_index].approximation_scale = 1.0f / factor;
}

int get_object_3d_shadow_object_index(int object_3d_index)
{
	return objects_3d_scene_database[object_3d_index].shadow_object;
}

// Treats the collision object's polygons as fans and numbers the triangles through all of them,
// writing nine floats for the one asked for. It returns 0 past the last one, so a caller can count
// up from 0 until that happens.
int get_object_3d_collision_triangle(int object_3d_index, float *points, int triangle)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	if (scene.collision_object < 0 || triangle < 0)
		return 0;
	const object_3d &o = objects_3d_data[scene.collision_object];
	const std::uint16_t *indices = o.point_indices;
	for (int p = 0; p < o.number_of_polygons; p++)
	{
		const int c = o.polygon_point_counts[p];
		if (c >= 3)
		{
			// A polygon of c points gives c - 2 triangles. For a four-sided polygon followed by a
			// triangle, number 2 is not within 0 to 1, drops by 2 to 0 and is found in the second
			// polygon.
			if (triangle <= c - 3)
			{
				// Each triangle of the fan shares the polygon's first point, so number 1 of a
				// four-sided polygon uses its points 0, 2 and 3.
				const int corners[3] = {indices[0], indices[triangle + 1], indices[triangle + 2]};
				for (int k = 0; k < 3; k++)
				{
					points[k * 3 + 0] = o.points[corners[k]].x;
					points[k * 3 + 1] = o.points[corners[k]].y;
					points[k * 3 + 2] = o.points[corners[k]].z;
				}
				return 1;
			}
			triangle -= c - 2;
		}
		// Lines hold no triangle but still own point indices, so this step must be taken for them
		// too.
		indices += c;
	}
	return 0;
}

object_3d_bounds *get_object_3d_bounding_box(int object_3d_index)
{
	// Points into the database itself: a write through it changes the scene's box for everyone,
	// and the next load or release overwrites it.
	return &objects_3d_scene_database[object_3d_index].bounding_box;
}

object_3d_bounds *get_object_3d_collision_bounding_box(int object_3d_index)
{
	return &objects_3d_scene_database[object_3d_index].collision_bounding_box;
}

float get_object_3d_radius(int object_3d_index)
{
	return objects_3d_scene_database[object_3d_index].radius;
}
