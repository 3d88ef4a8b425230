// The object database: what a good file loads into, the derived index, flags and
// bounds, levels of detail and collision triangles, and the broken files it refuses.

#include "tests/objects/object_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/3d/3d_environment.h"
#include "engine/graphics/colour.h"
#include "engine/platform/paths.h"
#include "engine/system/files.h"

namespace {

// Each pair is an id and the number of a child among this sub-object's own children, counted from
// 0. The argument is a copy, so the caller's sub-object keeps its own names.
file_sub_object named(file_sub_object s, std::vector<std::pair<int, int>> names)
{
	s.names = std::move(names);
	return s;
}

}  // namespace

TEST_F(object_fixture, ObjectsLoadAsWritten)
{
	objects.push_back(make_box_object(-1, 1, -2, 2, -3, 3));
	file_object textured = make_box_object(0, 1, 0, 1, 0, 1);
	textured.surfaces[0].flags = SURFACE_FLAG_TEXTURED | SURFACE_FLAG_SMOOTH;
	textured.surfaces[0].texture = 700;
	textured.surfaces[0].specular = 40;
	for (file_polygon &p : textured.surfaces[0].polygons)
	{
		// A smooth surface needs a normal index for each corner, and a textured one a u and a v
		// for each, so a quad takes 4 indices and 8 floats.
		p.point_normals = {0, 1, 2, 3};
		p.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
	}
	objects.push_back(textured);
	scenes.push_back(make_scene(5, 1));
	load();

	ASSERT_EQ(get_3d_objects_initialised(), 1);
	ASSERT_EQ(total_number_of_objects, 2);
	// Slot 0 is kept empty, so object number 1 is objects[0] of the written list, and a scene can
	// use 0 for no object.
	EXPECT_EQ(objects_3d_data[0].number_of_points, 0);
	EXPECT_EQ(objects_3d_data[0].number_of_polygons, 0);
	const object_3d &box = objects_3d_data[1];
	EXPECT_EQ(box.number_of_points, 8);
	EXPECT_EQ(box.number_of_polygons, 6);
	EXPECT_EQ(box.number_of_surfaces, 1);
	EXPECT_EQ(box.number_of_normals, 6);
	EXPECT_EQ(box.bounding_box.zmax, 3.0f);
	EXPECT_EQ(box.points[6].x, 1.0f);
	EXPECT_EQ(box.points[6].z, 3.0f);
	EXPECT_EQ(box.surfaces[0].colour.red, 200);
	EXPECT_EQ(box.surfaces[0].colour.blue, 50);
	EXPECT_EQ(box.polygon_point_counts[5], 4);
	// Polygon corners lie in one run: after the first quad's four, index 4 is the first corner of
	// the second face {1, 5, 6, 2}.
	EXPECT_EQ(box.point_indices[4], 1);
	EXPECT_EQ(box.face_normal_indices[3], 3);
	EXPECT_EQ(box.face_plane_distances[1], 1.0f);
	EXPECT_EQ(box.normals[5].z, 32767);
	EXPECT_EQ(box.texture_coordinates, nullptr);

	const object_3d &t = objects_3d_data[2];
	EXPECT_EQ(t.surfaces[0].texture, 700);
	EXPECT_EQ(t.surfaces[0].specular, 40);
	EXPECT_EQ(t.point_normal_indices[5], 1);
	ASSERT_NE(t.texture_coordinates, nullptr);
	EXPECT_EQ(t.texture_coordinates[2].u, 1.0f);
	EXPECT_EQ(t.texture_coordinates[2].v, 1.0f);
	// The second object must find its points behind the first object's eight; the first box would
	// give -1 here.
	EXPECT_EQ(t.points[0].x, 0.0f);

	const object_3d_scene &scene = objects_3d_scene_database[5];
	EXPECT_EQ(scene.main_object, 1);
	EXPECT_EQ(scene.collision_object, -1);
	EXPECT_EQ(scene.approximation_scale, 1.0f);
	// The radius reaches the box corner farthest from the origin, (1, 2, 3), which is about 3.74
	// away.
	EXPECT_FLOAT_EQ(scene.radius, std::sqrt(1.0f + 4.0f + 9.0f));
	// slots the file leaves out stay empty
	EXPECT_EQ(objects_3d_scene_database[4].main_object, 0);
	EXPECT_EQ(objects_3d_scene_database[4].radius, 0.0f);
	EXPECT_EQ(objects_3d_scene_database[4].sub_objects, nullptr);
}

TEST_F(object_fixture, ThePaletteGoesToTheApplication)
{
	objects.push_back(make_box_object(0, 1, 0, 1, 0, 1));
	std::uint8_t palette[1024];
	for (int i = 0; i < 1024; i++)
		palette[i] = (std::uint8_t)(i * 7);
	// Calls the writers directly because write() passes no palette. An entry takes four bytes, red
	// first and flags last, so entry 3 covers bytes 12 to 15 and its red is 12 * 7 = 84.
	object_bytes = write_object_files(objects, palette);
	scene_bytes = write_scene_file(scenes, cameras);
	load_written();
	EXPECT_EQ(application_palette[3].red, (std::uint8_t)(12 * 7));
	EXPECT_EQ(application_palette[3].flags, (std::uint8_t)(15 * 7));
}

TEST_F(object_fixture, SubObjectIndexFollowsTheTreeWalk)
{
	objects.push_back(make_box_object(0, 1, 0, 1, 0, 1));
	file_scene s = make_scene(1, 1);
	// top: A (id 7), B (id 3); A's children: C (id 7), D (id 9); C's child: E (id 3)
	file_sub_object e = make_sub_object(1, 0, 0, 1);
	file_sub_object c = named(make_sub_object(0, 0, 1, 0), {{3, 0}});
	// Children are held by value: E must be in C, and C complete, before C is copied into A, or
	// later changes would not reach the tree.
	c.children.push_back(e);
	file_sub_object d = make_sub_object(1, 1, 0, 0);
	file_sub_object a = named(make_sub_object(0, 0, 0, 0), {{7, 0}, {9, 1}});
	a.children = {c, d};
	file_sub_object b = make_sub_object(1, 5, 0, 0);
	s.sub_objects = {a, b};
	s.names = {{7, 0}, {3, 1}};
	scenes.push_back(s);
	load();

	const object_3d_scene &scene = objects_3d_scene_database[1];
	// Ids are sorted and listed once each: the five name pairs hold 7, 3, 7, 9 and 3, which leaves
	// 3, 7 and 9.
	ASSERT_EQ(scene.number_of_sub_object_ids, 3);
	EXPECT_EQ(scene.total_sub_objects, 5);
	EXPECT_EQ(scene.total_sub_object_names, 5);
	const object_3d_sub_object_index *index = scene.sub_object_index;
	EXPECT_EQ(index[0].sub_object_id, 3);
	EXPECT_EQ(index[1].sub_object_id, 7);
	EXPECT_EQ(index[2].sub_object_id, 9);
	const object_3d_sub_object *top = scene.sub_objects;
	// Sub-objects under one id follow the walk, which takes the scene's own pairs before those
	// deeper down, so B comes ahead of E. E first would mean that the walk had gone into A before
	// finishing the top level.
	ASSERT_EQ(index[0].number_of_sub_objects, 2);
	EXPECT_EQ(index[0].sub_objects[0], &top[1]);                            // B, named at the scene level
	EXPECT_EQ(index[0].sub_objects[1], &top[0].children[0].children[0]);    // E, deep in the tree
	ASSERT_EQ(index[1].number_of_sub_objects, 2);
	EXPECT_EQ(index[1].sub_objects[0], &top[0]);
	EXPECT_EQ(index[1].sub_objects[1], &top[0].children[0]);
	EXPECT_EQ(index[2].sub_objects[0], &top[0].children[1]);
	EXPECT_EQ(top[0].children[0].parent, &top[0]);
	EXPECT_EQ(top[0].parent, nullptr);

	// geometry: A draws nothing but its children do; C draws nothing but E does
	EXPECT_TRUE(top[0].bits & SUB_OBJECT_HAS_GEOMETRY);
	EXPECT_TRUE(top[0].children[0].bits & SUB_OBJECT_HAS_GEOMETRY);
	EXPECT_EQ(top[0].bits & SUB_OBJECT_NAME_PAIR_COUNT_MASK, 2);
	// the records lie in one region, top level first
	EXPECT_EQ(scene.all_sub_objects, scene.sub_objects);
	EXPECT_EQ(scene.all_sub_object_names, scene.sub_object_names);
}

TEST_F(object_fixture, ASubTreeWithoutObjectsHasNoGeometry)
{
	objects.push_back(make_box_object(0, 1, 0, 1, 0, 1));
	file_scene s = make_scene(1, 1);
	file_sub_object empty = make_sub_object(0, 0, 0, 0);
	// Both levels name object 0, so the flag, which a drawing descendant would pass up to its
	// parent, must stay clear at both.
	empty.children.push_back(make_sub_object(0, 1, 0, 0));
	s.sub_objects = {empty};
	scenes.push_back(s);
	load();
	const object_3d_sub_object &top = objects_3d_scene_database[1].sub_objects[0];
	EXPECT_FALSE(top.bits & SUB_OBJECT_HAS_GEOMETRY);
	EXPECT_FALSE(top.children[0].bits & SUB_OBJECT_HAS_GEOMETRY);
}

TEST_F(object_fixture, BoundsCoverTheTreeAtRestAndTheOrigin)
{
	objects.push_back(make_box_object(10, 20, 1, 2, 1, 2));   // 1: away from the origin
	objects.push_back(make_box_object(-1, 1, -1, 1, -1, 1));   // 2
	// objects[1] becomes object 2. Its collision box is half the size of its drawn one, so the two
	// kinds of bounds give different numbers below.
	objects[1].collision_bounding_box[0] = -0.5f;
	objects[1].collision_bounding_box[1] = 0.5f;
	objects[1].collision_bounding_box[2] = -0.5f;
	objects[1].collision_bounding_box[3] = 0.5f;
	objects[1].collision_bounding_box[4] = -0.5f;
	objects[1].collision_bounding_box[5] = 0.5f;

	scenes.push_back(make_scene(1, 1));

	// a sub-object turned a quarter (heading) and scaled by 2 along its own z, under a moved parent
	file_scene s = make_scene(2, 0);
	file_sub_object parent = make_sub_object(0, 0, 10, 0);
	file_sub_object child = make_sub_object(2, 5, 0, 0);
	child.keys[0].heading = (float)(M_PI / 2.0);
	child.keys[0].scale_z = 2.0f;
	parent.children.push_back(child);
	file_sub_object outsider = make_sub_object(2, -30, 0, 0);
	outsider.collision_member = 0;
	s.sub_objects = {parent, outsider};
	scenes.push_back(s);
	load();

	const object_3d_bounds &b1 = objects_3d_scene_database[1].bounding_box;
	// The box starts at x = 10, but the origin is taken in too, so the minimum is 0. The radius
	// runs to the corner (20, 2, 2).
	EXPECT_EQ(b1.xmin, 0.0f);
	EXPECT_EQ(b1.xmax, 20.0f);
	EXPECT_EQ(b1.ymin, 0.0f);
	EXPECT_FLOAT_EQ(objects_3d_scene_database[1].radius, std::sqrt(400.0f + 4.0f + 4.0f));

	const object_3d_bounds &b2 = objects_3d_scene_database[2].bounding_box;
	// the child's z axis (scaled 2) lies along world x: x from 5 - 2 to 5 + 2
	EXPECT_NEAR(b2.xmax, 7.0f, 1e-5f);
	// The parent lifts the child by 10 and the child's box adds 1, giving 11. The outsider at x =
	// -30 gives -31, since the drawn bounds take it in. Along world z lies the child's unscaled x
	// axis, so the scale of 2 does not reach zmin.
	EXPECT_NEAR(b2.ymax, 11.0f, 1e-5f);
	EXPECT_NEAR(b2.xmin, -31.0f, 1e-5f);
	EXPECT_NEAR(b2.zmin, -1.0f, 1e-5f);
	// the collision box takes only collision members: the child, not the outsider
	const object_3d_bounds &c2 = objects_3d_scene_database[2].collision_bounding_box;
	EXPECT_NEAR(c2.xmin, 0.0f, 1e-5f);   // the origin
	// The child's half box of 0.5, doubled along world x, reaches from 4 to 6; y ends at 10 + 0.5.
	EXPECT_NEAR(c2.xmax, 6.0f, 1e-5f);
	EXPECT_NEAR(c2.ymax, 10.5f, 1e-5f);
	EXPECT_NEAR(c2.ymin, 0.0f, 1e-5f);
}

TEST_F(object_fixture, LevelsOfDetail)
{
	// the distances as they stand: an environment made active before leaves its own ratio
	field_of_view_ratio = 1.0f;
	for (int i = 0; i < 3; i++)
		objects.push_back(make_box_object(0, 1, 0, 1, 0, 1));
	file_scene s = make_scene(1, 1);
	// Each entry is an object and the distance from which it replaces the one before. Levels count
	// from 1 for the main object, so this scene has three.
	s.approximations = {{2, 500.0f}, {3, 2000.0f}};
	scenes.push_back(s);
	file_scene plain = make_scene(2, 2);
	scenes.push_back(plain);
	file_scene shadow = s;
	shadow.index = 3;
	shadow.minimum_shadow_approximation = 3;
	scenes.push_back(shadow);
	load();

	struct lod_case
	{
		int scene;
		float distance;
		int object, level;
	};
	// A limit belongs to the farther level: 499.9 still gives object 1 and 500 gives object 2.
	// Beyond the last limit the last object stays, and a scene without approximations stays at
	// level 1.
	const lod_case cases[] = {
		{1, 0.0f, 1, 1}, {1, 499.9f, 1, 1}, {1, 500.0f, 2, 2}, {1, 1999.0f, 2, 2}, {1, 2000.0f, 3, 3}, {1, 1e6f, 3, 3},
		{2, 1e6f, 2, 1},
	};
	for (const lod_case &c : cases)
	{
		int level = 0;
		EXPECT_EQ(get_object_3d_approximation(c.scene, c.distance, &level), c.object) << c.distance;
		EXPECT_EQ(level, c.level) << c.distance;
	}

	// the detail setting 0.5 doubles the distance
	set_object_3d_approximation_scale(1, 0.5f);
	int level = 0;
	// 250 / 0.5 = 500 meets the first limit and 1000 / 0.5 = 2000 the second, so both distances
	// sit exactly on a change of level.
	EXPECT_EQ(get_object_3d_approximation(1, 250.0f, &level), 2);
	EXPECT_EQ(get_object_3d_approximation(1, 1000.0f, &level), 3);
	// and so does a narrower field of view
	set_object_3d_approximation_scale(1, 1.0f);
	// This ratio is a global, so it goes back to 1 after the check; left at 2 it would carry over
	// into later tests.
	field_of_view_ratio = 2.0f;
	EXPECT_EQ(get_object_3d_approximation(1, 250.0f, &level), 2);
	field_of_view_ratio = 1.0f;

	// shadows take no scale and start at their minimum level
	EXPECT_EQ(get_object_3d_shadow_approximation(3, 0.0f, &level), 3);
	EXPECT_EQ(level, 3);
	EXPECT_EQ(get_object_3d_shadow_approximation(1, 0.0f, &level), 1);
	EXPECT_EQ(level, 1);
	set_object_3d_approximation_scale(1, 0.5f);
	// With the scale of 0.5 applied, 499 would count as 998 and choose level 2; object 1 shows
	// that the shadow distance is left alone.
	EXPECT_EQ(get_object_3d_shadow_approximation(1, 499.0f, &level), 1);
}

TEST_F(object_fixture, CollisionTriangles)
{
	file_object quad = make_box_object(0, 1, 0, 1, 0, 1);
	quad.surfaces[0].polygons.resize(1);   // one quad: points 0, 3, 7, 4
	quad.surfaces[0].polygons.insert(quad.surfaces[0].polygons.begin(), file_polygon{{1, 2}, {}, 0, 0.0f, {}});   // a line first: no triangles
	objects.push_back(quad);
	file_scene s = make_scene(1, 0);
	s.collision_object = 1;
	scenes.push_back(s);
	scenes.push_back(make_scene(2, 1));
	load();

	float t[9];
	// A quad is cut as a fan from its first corner: points 0, 3, 7, 4 give 0, 3, 7 and then 0, 7,
	// 4. The two-point line comes first in the list but takes up no triangle number, so number 0
	// is in the quad.
	ASSERT_EQ(get_object_3d_collision_triangle(1, t, 0), 1);
	const float first[9] = {0, 0, 0, 0, 1, 0, 0, 1, 1};
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(t[i], first[i]) << i;
	ASSERT_EQ(get_object_3d_collision_triangle(1, t, 1), 1);
	const float second[9] = {0, 0, 0, 0, 1, 1, 0, 0, 1};
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(t[i], second[i]) << i;
	// Past the last triangle the call returns 0. Scene 2 has collision object -1 and so gives
	// none, even though it has a main object.
	EXPECT_EQ(get_object_3d_collision_triangle(1, t, 2), 0);
	EXPECT_EQ(get_object_3d_collision_triangle(2, t, 0), 0);
}

TEST_F(object_fixture, ScenePartsAreKept)
{
	objects.push_back(make_box_object(0, 1, 0, 1, 0, 1));
	file_scene s = make_scene(9, 1);
	s.shadow_object = 1;
	s.shadow_scale[0] = 1.5f;
	s.shadow_scale[2] = 0.5f;
	s.placements.push_back({42, 1.0f, 2.0f, 3.0f, {7, 8, 9}});
	s.sprite_lights.push_back({1, 2, 3, 0.5f, {6, 7}, 255, 128, 0});
	s.texture_animations = {3, 37};
	s.cameras = {{4, 0}, {1, 0}};
	s.keys = {make_rest_key(0, 0, 0, 0), make_rest_key(10, 1, 1, 1)};
	s.dissolve_keys = {{0, 0, 0.0f, 0, 0, 0}, {10, 0, 1.0f, 0, 0, 0}};
	s.displacement_keys = {{0, 0, 0.5f, 0, 0, 0}};
	s.spare_1 = 11;
	s.spare_2 = 22;
	scenes.push_back(s);
	cameras.push_back({-1, 1, 0, 1, {make_rest_key(0, 0, 0, -10), make_rest_key(90, 0, 0, -20)}});
	load();

	const object_3d_scene &scene = objects_3d_scene_database[9];
	EXPECT_EQ(get_object_3d_shadow_object_index(9), 1);
	EXPECT_EQ(scene.shadow_scale.x, 1.5f);
	EXPECT_EQ(scene.shadow_scale.z, 0.5f);
	ASSERT_EQ(scene.number_of_placements, 1);
	EXPECT_EQ(scene.placements[0].kind, 42);
	EXPECT_EQ(scene.placements[0].offset.y, 2.0f);
	EXPECT_EQ(scene.placements[0].values[2], 9u);
	ASSERT_EQ(scene.number_of_sprite_lights, 1);
	EXPECT_EQ(scene.sprite_lights[0].size, 0.5f);
	EXPECT_EQ(scene.sprite_lights[0].red, 255);
	EXPECT_EQ(scene.sprite_lights[0].green, 128);
	EXPECT_EQ(scene.number_of_texture_animations, 2);
	EXPECT_EQ(scene.texture_animations[1], 37);
	EXPECT_EQ(scene.number_of_keyframes, 2);
	EXPECT_EQ(scene.keyframes[1].frame, 10);
	EXPECT_EQ(scene.number_of_dissolve_keys, 2);
	EXPECT_EQ(scene.dissolve_keys[1].value, 1.0f);
	EXPECT_EQ(scene.number_of_displacement_keys, 1);
	EXPECT_EQ(scene.spare_1, 11);
	EXPECT_EQ(scene.spare_2, 22);
	ASSERT_EQ(total_number_of_object_cameras, 1);
	EXPECT_EQ(objects_3d_camera_database[0].target_sub_object_id, -1);
	EXPECT_EQ(objects_3d_camera_database[0].level_heading, 1);
	EXPECT_EQ(objects_3d_camera_database[0].level_roll, 1);
	EXPECT_EQ(objects_3d_camera_database[0].keys[1].frame, 90);
}

// ---- broken files ----

struct broken_case
{
	const char *name;
	// A plain function pointer, so the lambdas in the table can capture nothing and work on the
	// three lists they are given.
	void (*damage)(std::vector<file_object> &, std::vector<file_scene> &, std::vector<file_camera> &);
	// May be just a piece of the error text: some entries leave off the object or scene it is
	// about.
	const char *message;
};

TEST_F(object_fixture, BrokenFilesAreRefusedNamingWhatIsWrong)
{
	// Positions in the messages run over the whole object: point index 9 is corner 1 of polygon 2,
	// as 2 * 4 + 1 = 9. Many limits are missed by exactly one, such as index 8 of 8 points, or id
	// 191 where 190 is the last.
	const broken_case cases[] = {
		{"point index past the points", [](auto &o, auto &, auto &) { o[0].surfaces[0].polygons[2].points[1] = 8; }, "object 1: point index 9 is 8 of 8 points"},
		{"face normal past the normals", [](auto &o, auto &, auto &) { o[1].surfaces[0].polygons[0].face_normal = 6; }, "object 2: face normal index 0 is 6 of 6 normals"},
		{"point normal past the normals",
			[](auto &o, auto &, auto &) {
				o[0].surfaces[0].flags |= SURFACE_FLAG_SMOOTH;
				// Each quad gets the four indices a smooth surface needs, so that the value 9 is
				// the one thing wrong; it first appears at index 3.
				for (file_polygon &p : o[0].surfaces[0].polygons)
					p.point_normals = {0, 1, 2, 9};
			},
			"point normal index 3 is 9 of 6 normals"},
		{"lit normals past the normals", [](auto &o, auto &, auto &) { o[0].number_of_lit_normals = 7; }, "the lit normal count 7 is outside 0 to 6"},
		{"a polygon of one point", [](auto &o, auto &, auto &) { o[0].surfaces[0].polygons[1].points = {3}; }, "polygon 1 has 1 points"},
		{"a line on a smooth surface",
			[](auto &o, auto &, auto &) {
				o[0].surfaces[0].flags |= SURFACE_FLAG_SMOOTH;
				for (file_polygon &p : o[0].surfaces[0].polygons)
					p.point_normals = {0, 1, 2, 3};
				o[0].surfaces[0].polygons[1].points = {3, 4};
				o[0].surfaces[0].polygons[1].point_normals.clear();
			},
			"object 1: polygon 1 is a line on the smooth surface 0"},
		{"a texture past the bank",
			[](auto &o, auto &, auto &) {
				o[0].surfaces[0].flags |= SURFACE_FLAG_TEXTURED;
				o[0].surfaces[0].texture = 2048;
				for (file_polygon &p : o[0].surfaces[0].polygons)
					p.uvs.assign(8, 0.0f);
			},
			"surface 0 names texture 2048"},
		{"a texture animation past the table",
			[](auto &o, auto &, auto &) {
				o[0].surfaces[0].flags |= SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TEXTURE_ANIMATION;
				// With the animation flag the number selects a texture animation, and those end at
				// 37. Without the flag 38 would be an ordinary texture number, well inside the
				// bank.
				o[0].surfaces[0].texture = 38;
				for (file_polygon &p : o[0].surfaces[0].polygons)
					p.uvs.assign(8, 0.0f);
			},
			"surface 0 names texture 38"},
		{"more points than the arrays hold", [](auto &o, auto &, auto &) { o[0].points.resize(5121); }, "object 1: the point count 5121 is outside 0 to 5120"},
		{"a scene drawing too many points",
			[](auto &o, auto &s, auto &) {
				// 3000 points pass the limit for one object. With the two sub-objects added here
				// the scene draws object 2 three times, 9000 points, and it is that sum that goes
				// over 5120.
				o[1].points.resize(3000);
				s[0].sub_objects.push_back(make_sub_object(2, 0, 0, 0));
				s[0].sub_objects.push_back(make_sub_object(2, 0, 0, 0));
			},
			"with its sub-objects, more than 5120"},
		{"main object past the objects", [](auto &, auto &s, auto &) { s[0].main_object = 3; }, "scene 3: the main object 3 is not an object of 1 to 2"},
		{"approximation past the objects", [](auto &, auto &s, auto &) { s[0].approximations = {{-2, 10.0f}}; }, "an approximation -2 is not an object"},
		{"sub-object past the objects", [](auto &, auto &s, auto &) { s[0].sub_objects[0].object = 99; }, "sub-object object 99 is not an object"},
		{"sub-object id above 190", [](auto &, auto &s, auto &) { s[0].sub_objects[0].names = {{191, 0}}; }, "sub-object id 191 is outside 0 to 190"},
		{"a negative sub-object id", [](auto &, auto &s, auto &) { s[0].names = {{-1, 0}}; }, "sub-object id -1 is outside 0 to 190"},
		{"64 name pairs",
			[](auto &, auto &s, auto &) { s[0].sub_objects[0].names.assign(64, {1, 0}); },
			"the sub-object name pair count 64 is outside 0 to 63"},
		{"a child number past the children", [](auto &, auto &s, auto &) { s[0].sub_objects[0].names = {{4, 1}}; }, "sub-object id 4 names child 1 of 1"},
		{"a scene pair past the top level", [](auto &, auto &s, auto &) { s[0].names = {{4, 2}}; }, "sub-object id 4 names child 2 of 2"},
		{"a sub-object without keys", [](auto &, auto &s, auto &) { s[0].sub_objects[1].keys.clear(); }, "a sub-object has no keys"},
		{"a scene texture animation past the table", [](auto &, auto &s, auto &) { s[0].texture_animations = {38}; }, "texture animation 38 is outside 0 to 37"},
		{"a camera reference past the cameras", [](auto &, auto &s, auto &) { s[0].cameras = {{1, 1}}; }, "scene 3: camera reference 0 names camera 1 of 1"},
		{"a camera without keys", [](auto &, auto &, auto &c) { c[0].keys.clear(); }, "camera 0 has no keys"},
		{"a camera aimed at no id", [](auto &, auto &, auto &c) { c[0].target_sub_object_id = 191; }, "camera 0 targets sub-object id 191"},
		{"the sub-object total of a scene", [](auto &, auto &s, auto &) { s[0].total_adjust[0] = 1; }, "its tree holds 3 sub-objects, not 4"},
		{"the name total of a scene", [](auto &, auto &s, auto &) { s[0].total_adjust[1] = -1; }, "its tree holds 2 name pairs, not 1"},
		{"a shadow level past the approximations", [](auto &, auto &s, auto &) { s[0].minimum_shadow_approximation = 2; }, "the minimum shadow approximation 2 is past its 0 approximations"},
		{"a tree too deep",
			[](auto &, auto &s, auto &) {
				file_sub_object deep = make_sub_object(1, 0, 0, 0);
				// Built from the inside out: each round wraps the tree so far in a new holder,
				// giving 301 levels against the limit of 256.
				for (int i = 0; i < 300; i++)
				{
					file_sub_object holder = make_sub_object(0, 0, 0, 0);
					holder.children.push_back(deep);
					deep = holder;
				}
				s[0].sub_objects.push_back(deep);
			},
			"its sub-object tree is deeper than 256"},
	};
	for (const broken_case &c : cases)
	{
		// The lists are rebuilt for each case because damage() changes the fixture's own. The tree
		// built here holds 3 sub-objects and 2 name pairs, the figures quoted in the messages
		// about totals.
		objects = {make_box_object(0, 1, 0, 1, 0, 1), make_box_object(-1, 0, -1, 0, -1, 0)};
		file_scene s = make_scene(3, 1);
		file_sub_object child = make_sub_object(2, 0, 1, 0);
		file_sub_object top = make_sub_object(0, 0, 0, 0);
		top.children.push_back(child);
		top.names = {{4, 0}};
		s.sub_objects = {top, make_sub_object(1, 2, 0, 0)};
		s.names = {{5, 1}};
		s.cameras = {{1, 0}};
		scenes = {s};
		cameras = {{-1, 0, 0, 0, {make_rest_key(0, 0, 0, 0)}}};
		c.damage(objects, scenes, cameras);
		write();
		{
			SCOPED_TRACE(c.name);
			EXPECT_FATAL(load_written(), c.message);
		}
		// A refused load must leave the database marked as not initialised, or callers could use
		// half-filled tables.
		EXPECT_EQ(get_3d_objects_initialised(), 0) << c.name;
	}
}

TEST_F(object_fixture, TotalsThatDoNotHoldTheListsAreRefused)
{
	struct total_case
	{
		int object_total;   // -1: a scene total
		int scene_total;
		const char *message;
	};
	// Each total is written one below the true figure. Two boxes have 2 surfaces, 12 normals and
	// 48 point indices, hence 1, 11 and 47. The tree has 3 sub-objects with one key each, hence 2
	// keyframes; the camera's key is not part of that total.
	const total_case cases[] = {
		{0, -1, "more surfaces than the file's total of 1"},
		{2, -1, "more normals than the file's total of 11"},
		{3, -1, "more point indices than the file's total of 47"},
		{5, -1, "more faces than the file's total of 11"},
		{7, -1, "more polygons than the file's total of 11"},
		{-1, 3, "more sub-objects than the file's total of 2"},
		{-1, 4, "more name pairs than the file's total of 1"},
		{-1, 7, "more keyframes than the file's total of 2"},
		{-1, 0, "more camera references than the file's total of 0"},
	};
	for (const total_case &c : cases)
	{
		objects = {make_box_object(0, 1, 0, 1, 0, 1), make_box_object(-1, 0, -1, 0, -1, 0)};
		file_scene s = make_scene(3, 1);
		file_sub_object top = make_sub_object(0, 0, 0, 0);
		top.children.push_back(make_sub_object(2, 0, 1, 0));
		top.names = {{4, 0}, {6, 0}};
		s.sub_objects = {top, make_sub_object(1, 2, 0, 0)};
		s.cameras = {{1, 0}};
		scenes = {s};
		cameras = {{-1, 0, 0, 0, {make_rest_key(0, 0, 0, 0)}}};
		int object_adjust[8] = {}, scene_adjust[9] = {};
		if (c.object_total >= 0)
			object_adjust[c.object_total] = -1;
		else
			scene_adjust[c.scene_total] = -1;
		write(object_adjust, scene_adjust);
		{
			SCOPED_TRACE(c.message);
			EXPECT_FATAL(load_written(), c.message);
		}
	}
}

TEST_F(object_fixture, CountsThatDisagreeWithThePolygonsAreRefused)
{
	const char *messages[4] = {"its polygons have 24 points, not 25", "its smooth faces have 0 point normals, not 1", "it has 6 faces, not 5",
		"its textured polygons have 0 texture coordinates, not 2"};
	for (int i = 0; i < 4; i++)
	{
		objects = {make_box_object(0, 1, 0, 1, 0, 1)};
		// One stated count is put off in each round: 24 points become 25, 0 point normals become
		// 1, 6 faces become 5, and 0 texture coordinates become 2. The polygons themselves stay as
		// they were.
		objects[0].count_adjust[i] = i == 2 ? -1 : i == 3 ? 2 : 1;
		scenes.clear();
		cameras.clear();
		write();
		{
			SCOPED_TRACE(i);
			EXPECT_FATAL(load_written(), messages[i]);
		}
	}
}

TEST_F(object_fixture, AFileThatEndsEarlyIsRefusedAtEveryLength)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	// An untextured box gives an empty texture file, and the loop that cuts that file would not
	// run once; the flag and the coordinates give it something to cut.
	objects[0].surfaces[0].flags = SURFACE_FLAG_TEXTURED;
	for (file_polygon &p : objects[0].surfaces[0].polygons)
		p.uvs.assign(8, 0.5f);
	file_scene s = make_scene(3, 1);
	file_sub_object top = make_sub_object(1, 0, 0, 0);
	top.names = {{4, 0}};
	top.children.push_back(make_sub_object(1, 0, 1, 0));
	top.dissolve_keys = {{0, 0, 0.0f, 0, 0, 0}};
	s.sub_objects = {top};
	s.approximations = {{1, 100.0f}};
	s.cameras = {{2, 0}};
	s.placements.push_back({1, 0, 0, 0, {0, 0, 0}});
	s.sprite_lights.push_back({0, 0, 0, 1, {0, 0}, 1, 2, 3});
	scenes = {s};
	cameras = {{4, 0, 0, 0, {make_rest_key(0, 0, 0, 0), make_rest_key(30, 1, 0, 0)}}};
	write();
	// load_written() reads the fixture's own vectors, so the whole files are kept aside to cut
	// from and to put back.
	const object_file_bytes whole = object_bytes;
	const std::vector<std::uint8_t> whole_scenes = scene_bytes;

	// Each file cut at every length; the pieces are copied so that a read past the end
	// would leave the allocation.
	for (std::size_t length = 0; length < whole.objects.size(); length += 1 + length / 64)
	{
		// The step grows with the length: 1 below 64, 2 from 64 to 127, then 3 and so on.
		std::vector<std::uint8_t> cut(whole.objects.begin(), whole.objects.begin() + (long)length);
		object_bytes.objects = cut;
		{
			SCOPED_TRACE(length);
			EXPECT_FATAL(load_written(), "Corrupt 3d objects file 3dobjs.bin");
		}
	}
	object_bytes.objects = whole.objects;
	for (std::size_t length = 0; length < whole.points.size(); length++)
	{
		object_bytes.points.assign(whole.points.begin(), whole.points.begin() + (long)length);
		{
			SCOPED_TRACE(length);
			EXPECT_FATAL(load_written(), "the points file 3dobjs.pts ends early");
		}
	}
	object_bytes.points = whole.points;
	for (std::size_t length = 0; length < whole.texture_coordinates.size(); length++)
	{
		object_bytes.texture_coordinates.assign(whole.texture_coordinates.begin(), whole.texture_coordinates.begin() + (long)length);
		{
			SCOPED_TRACE(length);
			EXPECT_FATAL(load_written(), "the texture coordinate file 3dobjs.tex ends early");
		}
	}
	object_bytes.texture_coordinates = whole.texture_coordinates;
	for (std::size_t length = 0; length < whole_scenes.size(); length++)
	{
		scene_bytes.assign(whole_scenes.begin(), whole_scenes.begin() + (long)length);
		{
			SCOPED_TRACE(length);
			EXPECT_FATAL(load_written(), "Corrupt 3d objects file 3dobjdb.bin");
		}
	}
	scene_bytes = whole_scenes;
	load_written();
	EXPECT_EQ(get_3d_objects_initialised(), 1);

	// and each file with a byte more than its counts say
	struct longer_case
	{
		std::vector<std::uint8_t> *bytes;
		const char *message;
	};
	const longer_case longer[] = {
		{&object_bytes.objects, "3dobjs.bin: 1 bytes after the last object"},
		{&object_bytes.points, "3dobjs.pts: 1 bytes after the last object's points"},
		{&object_bytes.texture_coordinates, "3dobjs.tex: 1 bytes after the last object's texture coordinates"},
		{&scene_bytes, "3dobjdb.bin: 1 bytes after the last camera"},
	};
	for (const longer_case &c : longer)
	{
		SCOPED_TRACE(c.message);
		// The extra byte goes into the fixture's vector through the pointer and is taken off
		// again, or the next case would meet two files that are too long.
		c.bytes->push_back(0);
		EXPECT_FATAL(load_written(), c.message);
		c.bytes->pop_back();
	}
	load_written();
	EXPECT_EQ(get_3d_objects_initialised(), 1);
}

TEST_F(object_fixture, SceneEntriesAreCheckedForTheirMarkersAndIndex)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	scenes = {make_scene(1469, 1)};
	write();
	EXPECT_FATAL(load_written(), "Scene index is out of range: 1469 ( 0 to 1469 allowed )");
	scenes = {make_scene(0, 1)};
	write();
	EXPECT_FATAL(load_written(), "Scene index is out of range: 0 ( 0 to 1469 allowed )");

	scenes = {make_scene(1, 1)};
	write();
	// the fourth marker is 0
	std::int32_t zero = 0;
	// The offset of 52 passes 40 bytes at the head of the file and three markers of 4 bytes each.
	// The other markers stay as written, so one wrong marker is enough for a refusal.
	std::memcpy(&scene_bytes[4 + 36 + 12], &zero, 4);
	EXPECT_FATAL(load_written(), "3d objects scene definitions file is corrupted");
}

TEST_F(object_fixture, TheKeyframeTotalMustBeUsedUp)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	scenes = {make_scene(1, 1)};
	scenes[0].sub_objects = {make_sub_object(1, 0, 0, 0)};
	int adjust[9] = {};
	// The one key written plus 2 makes a stated total of 3. A total that is too high is refused as
	// well as one too low, since the keys read must come out equal to it.
	adjust[7] = 2;
	write(nullptr, adjust);
	EXPECT_FATAL(load_written(), "Read in 1 keyframes, but allocated 3 keyframes");
}

TEST_F(object_fixture, ALoadAfterAFailedOneStartsClean)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	// There is one object, so main object 7 is refused in scene 2. The next load names scene 1
	// alone, and slot 2 must then be empty, with nothing kept from the failed load.
	scenes = {make_scene(2, 7)};
	write();
	EXPECT_FATAL(load_written(), "the main object 7");
	scenes = {make_scene(1, 1)};
	load();
	EXPECT_EQ(objects_3d_scene_database[2].main_object, 0);
	EXPECT_EQ(objects_3d_scene_database[1].main_object, 1);
}

// ---- from the installation's files ----

struct object_files_fixture : object_fixture
{
	temporary_folder root;
	current_folder_guard keep_folder;

	void SetUp() override
	{
		// The base SetUp has to be called by hand, as this override replaces it; without it a
		// fatal error would not throw.
		object_fixture::SetUp();
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/3ddata"));
		// The loader is given paths that begin with .., so the working folder must be one that
		// lies beside common.
		ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
	}
	void TearDown() override
	{
		// The base TearDown unloads once more, so unloading has to work on a database already
		// gone. The installation root is cleared before root and its path are destroyed.
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
		object_fixture::TearDown();
	}
	void put(const char *name, const std::vector<std::uint8_t> &bytes)
	{
		// Opened with trunc so that a second put replaces the file. The stream closes at the end
		// of the function, which writes out its buffer before a load reads the file.
		std::ofstream f(root.file(std::string("common/3ddata/") + name), std::ios::binary | std::ios::trunc);
		f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	}
	void put_written(void)
	{
		put("3dobjs.bin", object_bytes.objects);
		put("3dobjs.pts", object_bytes.points);
		put("3dobjs.tex", object_bytes.texture_coordinates);
		put("3dobjdb.bin", scene_bytes);
	}
	void load_files(void)
	{
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex", "..\\common\\3ddata\\3dobjdb.bin");
	}
};

TEST_F(object_files_fixture, UntexturedObjectsLoadWithAnEmptyTextureFile)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	scenes = {make_scene(1, 1)};
	write();
	// The texture file is still created, with a length of 0, and the loader has to take that as no
	// coordinates and not as a missing file.
	ASSERT_TRUE(object_bytes.texture_coordinates.empty());
	put_written();
	load_files();
	EXPECT_EQ(get_3d_objects_initialised(), 1);
	EXPECT_EQ(objects_3d_data[1].points[7].y, 1.0f);
	deinitialise_3d_objects();
	EXPECT_EQ(get_3d_objects_initialised(), 0);
	EXPECT_EQ(objects_3d_data, nullptr);

	std::filesystem::remove(root.file("common/3ddata/3dobjdb.bin"));
	EXPECT_FATAL(load_files(), "3dobjdb.bin");
}

TEST_F(object_files_fixture, AnEmptyDatabaseLoads)
{
	// Nothing was added to the lists, so this writes a database without objects, scenes or
	// cameras. The scene table must still be there with empty slots, for code that looks up a
	// scene.
	write();
	put_written();
	load_files();
	EXPECT_EQ(get_3d_objects_initialised(), 1);
	EXPECT_EQ(total_number_of_objects, 0);
	EXPECT_EQ(objects_3d_scene_database[1].main_object, 0);
}
