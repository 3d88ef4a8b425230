/*
 * Draws small generated objects into a 160 x 120 picture whose pixels a test can read. A test
 * fills objects and scenes, calls load to write them as file bytes and read those through the
 * engine's loader, then places instances or inserts its own records inside frame. SetUp prepares
 * the texture, drawing and light before this, and TearDown undoes it. What is added to the vectors
 * after load is not seen until load is called again.
 */
#pragma once
// A device of 160 x 120 with a white texture, the instance drawing and a fixed light
// from above behind the eye; objects written with the generator's writers and placed
// as instances; a frame drawn through the scene lists.

#include "tests/3d/sky_fixture.h"
#include "tests/objects/object_fixture.h"

#include <algorithm>

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_near_objects.h"
#include "engine/3d/3d_scene.h"

inline constexpr int WHITE_TEXTURE = 720;

inline file_object coloured_box(float x0, float x1, float y0, float y1, float z0, float z1, int red, int green, int blue, std::uint32_t flags = 0,
	int alpha = 255)
{
	file_object o = make_box_object(x0, x1, y0, y1, z0, z1);
	file_surface &s = o.surfaces[0];
	s.red = red;
	s.green = green;
	s.blue = blue;
	s.alpha = alpha;
	s.flags = flags;
	if (flags & SURFACE_FLAG_TEXTURED)
	{
		s.texture = WHITE_TEXTURE;
		// Four u, v pairs, one for each corner, lay the whole texture once across each face.
		for (file_polygon &p : s.polygons)
			p.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
	}
	return o;
}

// One square face through the origin, in the plane its normal names, one surface.
inline file_object square_face(std::vector<vec3d> corners, file_normal normal, const float (&box)[6], int red, int green, int blue,
	std::uint32_t flags = 0)
{
	file_object o = {};
	o.points = std::move(corners);
	// The corners must run so that the cross product of the first two edges points along the
	// normal. In ground they go along +z and then +x, which gives +y. Normals are scaled so that
	// 32767 stands for 1.
	o.normals = {normal};
	o.number_of_lit_normals = 1;
	std::copy(box, box + 6, o.bounding_box);
	file_surface s = {};
	s.red = red;
	s.green = green;
	s.blue = blue;
	s.alpha = 255;
	s.flags = flags;
	file_polygon p = {};
	p.points = {0, 1, 2, 3};
	p.face_normal = 0;
	// Zero holds only because the plane passes through the origin; a square set off from it would
	// need its own distance.
	p.plane_distance = 0.0f;
	s.polygons.push_back(p);
	o.surfaces.push_back(s);
	return o;
}

// A flat square of ground, y = 0, facing up.
inline file_object ground(float half, int grey)
{
	const float box[6] = {-half, half, 0, 0, -half, half};
	return square_face({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}}, {0, 32767, 0}, box, grey, grey, grey);
}

struct object_drawing : sky_fixture<160, 120>
{
	std::vector<file_object> objects;
	std::vector<file_scene> scenes;
	object_file_bytes object_bytes;
	std::vector<std::uint8_t> scene_bytes;
	std::vector<object_3d_instance *> instances;

	void SetUp() override
	{
		sky_fixture::SetUp();
		set_fatal_errors_throw(true);
		make_white_texture(WHITE_TEXTURE);
		initialise_3d_object_drawing();
		apply_3d_zbuffer_range();
		environment->ambient_light = {0.3f, 0.3f, 0.3f, 0.0f};
		environment->fixed_light.type = LIGHT_3D_TYPE_DIRECTIONAL;
		environment->fixed_light.position = {0.0f, 0.8f, -0.6f};   // above, behind the eye
		// Ambient 0.3 and this 0.7 add up to 1.0, so a face turned straight at the light can reach
		// its full colour without exceeding it.
		environment->fixed_light.colour = {0.7f, 0.7f, 0.7f, 0.0f};
		environment->shadow_flag = 0;
		environment->shadow_intensity = 0.0f;
		set_3d_active_environment(environment);
		set_3d_scene_cloud_height(6000.0f);
	}

	void TearDown() override
	{
		// Instances go before the objects they were created from are released below.
		for (object_3d_instance *i : instances)
			destroy_object_3d_instance(i);
		set_object_3d_scene_functions(nullptr);
		set_object_3d_shadow_terrain(nullptr);
		deinitialise_3d_objects();
		set_fatal_errors_throw(false);
		sky_fixture::TearDown();
	}

	void load(void)
	{
		object_bytes = write_object_files(objects, nullptr);
		scene_bytes = write_scene_file(scenes, {});
		load_3d_objects_from_memory(object_bytes.objects.data(), object_bytes.objects.size(), object_bytes.points.data(), object_bytes.points.size(),
			object_bytes.texture_coordinates.data(), object_bytes.texture_coordinates.size(), scene_bytes.data(), scene_bytes.size());
	}

	object_3d_instance *place(int index, float x, float y, float z)
	{
		object_3d_instance *i = create_object_3d_instance(index);
		i->position = {x, y, z};
		// Clears the shadow bit alone and keeps the other flags. The fixture destroys the instance
		// in TearDown, so a test must not do so itself.
		i->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
		instances.push_back(i);
		return i;
	}

	template <typename F>
	void frame(F insert)
	{
		colour.assign(colour.size(), 0);
		// 0xFFFF is the farthest 16-bit depth; without this reset the last frame's nearer depths
		// could hide the new one.
		depth.assign(depth.size(), 0xFFFF);
		ASSERT_EQ(begin_3d_frame(), 1);
		// Dithering would vary the colour from pixel to pixel, and tests compare single pixels
		// with exact values.
		set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
		insert();
		draw_3d_scene();
		end_3d_frame();
	}

	static bool black(int x, int y) { return pixel(x, y) == 0; }
};

