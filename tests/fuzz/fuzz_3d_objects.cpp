// Feeds arbitrary object files to the 3D object loader; what it accepts is then read as
// the renderer and the game read it: every polygon's points, normals and texture
// coordinates, every scene's instances, sub-object searches, viewpoints, camera paths
// and collision triangles.
//
// Input: three uint32 lengths (objects, points, texture coordinates), those files in
// that order, and the scene file as the rest.
//
// "--write-seeds DIR" writes small databases made with the generator's writers.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/graphics/colour.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "tools/fxgen/gen_object_files.h"
#include "tests/fuzz/fuzz_seeds.h"

// ---- what the loader needs of the rest of the program ----

palette_entry application_palette[APPLICATION_PALETTE_SIZE];
float sine_table[SINE_TABLE_SIZE];
float field_of_view_ratio = 1.0f;

namespace {

// Thrown by the report_fatal_error below and caught in LLVMFuzzerTestOneInput, so that refusing an
// input ends only that input and not the whole fuzzing run.
struct refused : std::exception
{
};

}  // namespace

void report_fatal_error(const char *, ...)
{
	// Throwing keeps control from returning to the code that reported the error, which would
	// otherwise carry on with data it has just rejected.
	throw refused();
}

void *allocate_memory(int size)
{
	// A negative size or one above 256 MiB ends the process, which the fuzzer records as a crash,
	// unlike a refusal.
	if (size < 0 || size > (1 << 28))
		std::abort();   // the loader must bound what it asks for
	// The extra byte means a request for 0 bytes never becomes malloc(0), which may return null.
	return std::malloc((std::size_t)size + 1);
}

void free_memory(void *block)
{
	std::free(block);
}

void *allocate_memory_block(int size)
{
	return allocate_memory(size);
}

void free_memory_block(void *block)
{
	std::free(block);
}

void *load_mapped_file(const char *)
{
	// No file is ever found here; the fuzzer passes its bytes through load_3d_objects_from_memory
	// instead.
	return nullptr;
}

int unload_mapped_file(void *)
{
	return 0;
}

std::int64_t get_mapped_file_size(const void *)
{
	return 0;
}

namespace {

// Volatile, so the compiler must keep the writes and with them the reads that produce the values.
volatile float sink;

// Walks the parallel arrays of each object with running cursors. A count or index that the loader
// wrongly let through shows up as a read out of bounds.
void read_objects(void)
{
	// The bound is inclusive: with a total of 3, entries 0 to 3 are read.
	for (int i = 0; i <= total_number_of_objects; i++)
	{
		const object_3d &o = objects_3d_data[i];
		// These run on across surfaces and restart only with the next object, because a surface
		// holds only a polygon count and no offsets of its own.
		int point = 0, face = 0, point_normal = 0, texture = 0, polygon = 0;
		float sum = 0.0f;
		for (int s = 0; s < o.number_of_surfaces; s++)
		{
			const object_3d_surface &surface = o.surfaces[s];
			for (int p = 0; p < surface.number_of_polygons; p++, polygon++)
			{
				const int n = o.polygon_point_counts[polygon];
				for (int k = 0; k < n; k++)
					sum += o.points[o.point_indices[point + k]].x;
				// Polygons of fewer than three points take no face normal or plane distance. Point
				// counts of 4, 2 and 4 use face entry 0, none, and entry 1.
				if (n >= 3)
				{
					sum += o.normals[o.face_normal_indices[face]].x + o.face_plane_distances[face];
					face++;
					if (surface.flags & SURFACE_FLAG_SMOOTH)
						for (int k = 0; k < n; k++)
							sum += o.normals[o.point_normal_indices[point_normal++]].y;
				}
				if (surface.flags & SURFACE_FLAG_TEXTURED)
				{
					// A second texture doubles the pairs, so a four-point polygon moves the cursor
					// by 8 instead of 4. Two-point polygons take pairs as well.
					const int pairs = (surface.flags & SURFACE_FLAG_SECOND_TEXTURE) ? 2 * n : n;
					for (int k = 0; k < pairs; k++)
						sum += o.texture_coordinates[texture++].u;
				}
				point += n;
			}
		}
		sink = sum;
	}
}

// Goes through every scene index from 1, whether or not the input described it, so scenes left at
// their defaults are exercised too.
void read_scenes(void)
{
	for (int index = 1; index < OBJECT_3D_LAST; index++)
	{
		const object_3d_scene &scene = objects_3d_scene_database[index];
		int level;
		sink = (float)get_object_3d_approximation(index, 1000.0f, &level);
		sink = (float)get_object_3d_shadow_approximation(index, 0.0f, &level);
		float triangle[9];
		// The limit of 10000 keeps one input from holding up the run.
		for (int t = 0; get_object_3d_collision_triangle(index, triangle, t) && t < 10000; t++)
			sink = triangle[8];
		keyframe_3d key;
		interpolate_3d_keyframes(scene.number_of_keyframes, scene.keyframes, &key, 0.5f);
		value_keyframe_3d value;
		interpolate_3d_value_keyframes(scene.number_of_dissolve_keys, scene.dissolve_keys, &value, 0.3f);

		object_3d_instance *instance = create_object_3d_instance(index);
		for (int e = 0; e < scene.number_of_sub_object_ids; e++)
			for (int n = 0; n < scene.sub_object_index[e].number_of_sub_objects + 1; n++)
			{
				object_3d_sub_object_search_data search = {};
				search.search_source = instance;
				search.sub_object_id = scene.sub_object_index[e].sub_object_id;
				search.sub_object_number = n;
				if (find_object_3d_sub_object(&search) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
					continue;
				viewpoint vp;
				get_3d_sub_object_world_viewpoint(search.result_sub_object, &vp);
				// Searches again for the same id, this time starting from the sub-object just
				// found.
				object_3d_sub_object_search_data below = {};
				below.sub_object_id = search.sub_object_id;
				find_object_3d_sub_object_from_sub_object(&search, &below);
				const object_3d_sub_object *d = search.result_sub_object_definition;
				interpolate_3d_keyframes(d->number_of_keyframes, d->keyframes, &key, 0.7f);
				sink = objects_3d_data[search.result_sub_object->object].bounding_box.xmax;
			}
		for (int c = 0; c < scene.number_of_cameras; c++)
		{
			viewpoint vp;
			const int type = scene.camera_references[c].type;
			get_object_3d_camera_viewpoint(instance, type, 0, 0.4f, &vp);
			sink = get_object_3d_camera_duration(instance, type, 0);
		}
		destroy_object_3d_instance(instance);
	}
}

// Puts the value together byte by byte, lowest first, so the pointer needs no alignment: 04 01 00
// 00 gives 260.
std::uint32_t read_uint32(const std::uint8_t *p)
{
	return (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8 | (std::uint32_t)p[2] << 16 | (std::uint32_t)p[3] << 24;
}

void put_uint32(std::vector<std::uint8_t> &out, std::size_t v)
{
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)(v >> (8 * i)));
}

// Writes the layout that LLVMFuzzerTestOneInput takes apart. The scene part gets no length, since
// it is whatever remains.
void write_seed(const std::string &path, const object_file_bytes &objects, const std::vector<std::uint8_t> &scenes)
{
	std::vector<std::uint8_t> seed;
	put_uint32(seed, objects.objects.size());
	put_uint32(seed, objects.points.size());
	put_uint32(seed, objects.texture_coordinates.size());
	for (const std::vector<std::uint8_t> *part : {&objects.objects, &objects.points, &objects.texture_coordinates, &scenes})
		seed.insert(seed.end(), part->begin(), part->end());
	write_seed_file(path, seed);
}

// Builds a prism without a bottom. Corner i owns point 2i at height 0 and point 2i + 1 at height
// 1, and normal i points outwards through it.
file_object make_seed_object(int sides, bool textured, bool smooth)
{
	file_object o = {};
	for (int i = 0; i < sides; i++)
	{
		const float a = 6.2831853f * (float)i / (float)sides;
		o.points.push_back({std::sin(a), 0.0f, std::cos(a)});
		o.points.push_back({std::sin(a), 1.0f, std::cos(a)});
		o.normals.push_back({(int)(std::sin(a) * 32767), 0, (int)(std::cos(a) * 32767)});
	}
	// Pushed after the ring, so its index equals sides, which the cap uses as its face normal.
	o.normals.push_back({0, 32767, 0});
	o.number_of_lit_normals = (int)o.normals.size();
	o.first_facing_normal = 0;
	// Entry 2 stays 0 from the zeroed struct, so the pairs read -1 to 1, 0 to 1 and -1 to 1, which
	// enclose the points in x, y and z.
	o.bounding_box[0] = o.bounding_box[4] = -1.0f;
	o.bounding_box[1] = o.bounding_box[3] = o.bounding_box[5] = 1.0f;
	file_surface side = {};
	side.flags = (textured ? 4u : 0u) | (smooth ? 2u : 0u);
	side.texture = 12;
	for (int i = 0; i < sides; i++)
	{
		// Wraps round to close the ring: with four sides, side 3 gets j = 0 and the points 6, 0,
		// 1, 7.
		const int j = (i + 1) % sides;
		file_polygon p = {};
		p.points = {2 * i, 2 * j, 2 * j + 1, 2 * i + 1};
		p.face_normal = i;
		p.plane_distance = 1.0f;
		if (smooth)
			p.point_normals = {i, j, j, i};
		if (textured)
			p.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
		side.polygons.push_back(p);
	}
	file_surface top = {};
	file_polygon cap = {};
	for (int i = 0; i < sides; i++)
		cap.points.push_back(2 * i + 1);
	cap.face_normal = sides;
	cap.plane_distance = 1.0f;
	top.polygons.push_back(cap);
	// A two-point polygon, for the case that has no face normal.
	top.polygons.push_back(file_polygon{{0, 1}, {}, 0, 0.0f, {}});
	o.surfaces = {side, top};
	return o;
}

void write_seeds(const char *folder)
{
	std::vector<file_object> objects = {make_seed_object(4, false, false), make_seed_object(6, true, true), make_seed_object(3, true, false)};
	const object_file_bytes object_bytes = write_object_files(objects, nullptr);

	file_sub_object blade = {};
	blade.object = 2;
	blade.keys = {make_rest_key(0, 0, 0, 2)};
	blade.dissolve_keys = {{0, 0, 0.0f, 0, 0, 0}};
	// Copied before blade gets its children and names, so segment has the keys but neither of
	// those.
	file_sub_object segment = blade;
	segment.object = 3;
	blade.children = {segment};
	blade.names = {{27, 0}};
	file_sub_object hub = {};
	hub.keys = {make_rest_key(0, 0, 1, 0), make_rest_key(30, 0, 1, 0)};
	// Takes two copies of blade, which therefore has to be complete by now.
	hub.children = {blade, blade};
	hub.names = {{26, 0}, {26, 1}};
	file_scene rotor = {};
	rotor.index = 1;
	rotor.main_object = 1;
	rotor.collision_object = 1;
	rotor.sub_objects = {hub};
	rotor.names = {{2, 0}};
	rotor.approximations = {{2, 100.0f}, {3, 400.0f}};
	rotor.minimum_shadow_approximation = 2;
	rotor.cameras = {{1, 0}, {3, 1}};
	rotor.texture_animations = {14};
	rotor.keys = {make_rest_key(0, 0, 0, 0), make_rest_key(10, 0, 0, 0)};
	file_scene plain = {};
	plain.index = 1468;
	plain.main_object = 3;
	plain.collision_object = -1;
	plain.placements = {{5, 1, 2, 3, {0, 0, 0}}};
	plain.sprite_lights = {{0, 1, 0, 0.5f, {0, 0}, 255, 255, 255}};
	std::vector<file_camera> cameras = {{-1, 1, 0, 0, {make_rest_key(0, 0, 2, -10), make_rest_key(60, 0, 2, 10)}}, {2, 0, 0, 0, {make_rest_key(0, 3, 3, 3)}}};
	write_seed(std::string(folder) + "/seed_rotor", object_bytes, write_scene_file({rotor, plain}, cameras));
	write_seed(std::string(folder) + "/seed_objects_only", object_bytes, write_scene_file({}, {}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// Too short to hold the three lengths.
	if (size < 12)
		return 0;
	std::size_t lengths[3];
	std::size_t at = 12;
	for (int i = 0; i < 3; i++)
	{
		// Cuts a length to the bytes left instead of rejecting the input, so at never passes size.
		// With 100 bytes and lengths 50, 60 and 10, the parts become 50, 38 and 0, and the scene
		// file is empty.
		lengths[i] = std::min<std::size_t>(read_uint32(data + 4 * i), size - at);
		at += lengths[i];
	}
	// Each file in an allocation of its own size, so that a read past its end is caught.
	std::vector<std::uint8_t> files[4];
	at = 12;
	for (int i = 0; i < 4; i++)
	{
		const std::size_t n = i < 3 ? lengths[i] : size - at;
		files[i].assign(data + at, data + at + n);
		at += n;
	}
	try
	{
		load_3d_objects_from_memory(files[0].data(), files[0].size(), files[1].data(), files[1].size(), files[2].data(), files[2].size(), files[3].data(), files[3].size());
		read_objects();
		read_scenes();
	}
	catch (const refused &)
	{
	}
	// Runs after a refusal as well, because the loader may have stopped halfway and the next input
	// is loaded in the same process.
	deinitialise_3d_objects();
	return 0;
}
