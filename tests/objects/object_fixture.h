/*
 * Builds small valid objects and scenes in the generator's structures, so that a test changes just
 * the fields it is about. object_fixture keeps them as editable lists: write() turns the lists
 * into file bytes and load_written() hands those bytes to the loader, so a test can damage or cut
 * them in between. The loaded data lives in the engine's globals, which TearDown releases after
 * each test.
 */
#pragma once
// Small object databases written with the generator's writers and loaded from memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"
#include "tests/support/test_support.h"
#include "tools/fxgen/gen_object_files.h"

// An axis-aligned box, six flat quads facing out, one surface.
inline file_object make_box_object(float x0, float x1, float y0, float y1, float z0, float z1)
{
	file_object o = {};
	o.points = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
	o.normals = {{-32767, 0, 0}, {32767, 0, 0}, {0, -32767, 0}, {0, 32767, 0}, {0, 0, -32767}, {0, 0, 32767}};
	o.number_of_lit_normals = 6;
	o.first_facing_normal = 0;
	const float box[6] = {x0, x1, y0, y1, z0, z1};
	for (int i = 0; i < 6; i++)
		o.bounding_box[i] = box[i];
	file_surface s = {};
	s.red = 200;
	s.green = 100;
	s.blue = 50;
	s.alpha = 255;
	const int faces[6][4] = {{0, 3, 7, 4}, {1, 5, 6, 2}, {0, 4, 5, 1}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 7, 6, 5}};
	// With the normals facing out, a face's distance is its normal times a corner: a box with x0 =
	// -1 has its first face at distance 1. Entry f belongs to faces[f] and normals[f].
	const float distances[6] = {-x0, x1, -y0, y1, -z0, z1};
	for (int f = 0; f < 6; f++)
	{
		file_polygon p = {};
		p.points.assign(faces[f], faces[f] + 4);
		p.face_normal = f;
		p.plane_distance = distances[f];
		s.polygons.push_back(p);
	}
	o.surfaces.push_back(s);
	return o;
}

inline file_sub_object make_sub_object(int object, float x, float y, float z)
{
	file_sub_object s = {};
	s.object = object;
	s.collision_member = 1;
	s.maximum_approximation = 255;
	// A sub-object needs at least one key, or the loader refuses the scene.
	s.keys.push_back(make_rest_key(0, x, y, z));
	return s;
}

inline file_scene make_scene(int index, int main_object)
{
	file_scene s = {};
	s.index = index;
	s.main_object = main_object;
	s.collision_object = -1;
	s.shadow_scale[0] = s.shadow_scale[1] = s.shadow_scale[2] = 1.0f;
	return s;
}

struct object_fixture : ::testing::Test
{
	std::vector<file_object> objects;
	std::vector<file_scene> scenes;
	std::vector<file_camera> cameras;
	object_file_bytes object_bytes;
	std::vector<std::uint8_t> scene_bytes;

	void SetUp() override { set_fatal_errors_throw(true); }
	void TearDown() override
	{
		deinitialise_3d_objects();
		set_fatal_errors_throw(false);
	}

	// Edits to the lists do not reach the bytes until write() runs again. The adjustments let a
	// file state totals that its lists do not have.
	void write(const int *object_totals_adjust = nullptr, const int *scene_totals_adjust = nullptr)
	{
		object_bytes = write_object_files(objects, nullptr, object_totals_adjust);
		scene_bytes = write_scene_file(scenes, cameras, scene_totals_adjust);
	}

	void load_written(void)
	{
		load_3d_objects_from_memory(object_bytes.objects.data(), object_bytes.objects.size(), object_bytes.points.data(), object_bytes.points.size(),
			object_bytes.texture_coordinates.data(), object_bytes.texture_coordinates.size(), scene_bytes.data(), scene_bytes.size());
	}

	void load(void)
	{
		write();
		load_written();
	}
};
