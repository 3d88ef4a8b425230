// Object drawing through the device: instances with sub-objects, level of detail,
// translucent parts, a near object, a shadow on sloped ground, a smoke trail and a
// sprite, in one recorded frame and in small frames of their own.

#include "tests/objects/drawing_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_near_objects.h"
#include "engine/3d/3d_object_polygons.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_smoke_trails.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"

namespace {

// The ground of the shadow test: a plane rising toward +x, y = slope x.
float slope = 0.25f;
int on_map(float, float) { return 1; }
float elevation(float x, float) { return slope * x; }
vec3d ground_normal(void)
{
	vec3d n = {-slope, 1.0f, 0.0f};
	normalise_any_3d_vector(&n);
	return n;
}
const object_3d_shadow_terrain sloped_terrain = {on_map, elevation, ground_normal};

}  // namespace

TEST_F(object_drawing, ABoxIsLitOnItsFacesTowardTheLight)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0)};
	scenes = {make_scene(1, 1)};
	load();
	object_3d_instance *box = place(1, 0.0f, 0.0f, 8.0f);
	get_3d_transformation_matrix(box->attitude, 0.6f, 0.4f, 0.0f);
	frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, box, 0.0f); });
	write_picture(picture_path("object_box.ppm"));
	EXPECT_GT(red(80, 60), 4);
	EXPECT_EQ(green(80, 60), 0);
	EXPECT_TRUE(black(2, 2));
	EXPECT_TRUE(black(157, 117));
	// the top, toward the light, is brighter than the sides turned from it
	int brightest = 0, dimmest = 31;
	for (int y = 0; y < 120; y++)
		for (int x = 0; x < 160; x++)
			if (red(x, y))
				brightest = std::max(brightest, red(x, y)), dimmest = std::min(dimmest, red(x, y));
	EXPECT_GT(brightest, 20);
	EXPECT_GT(brightest, dimmest + 8);
}

TEST_F(object_drawing, SubObjectsFollowTheirInstancesAndLevelsOfDetail)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0), coloured_box(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0, 0, 255),
		coloured_box(-1, 1, -1, 1, -1, 1, 0, 255, 0)};
	file_scene s = make_scene(1, 1);
	file_sub_object arm = make_sub_object(2, 3.0f, 0.0f, 0.0f);
	arm.maximum_approximation = 1;
	s.sub_objects = {arm};
	s.names = {{5, 0}};
	s.approximations = {{3, 100.0f}};
	scenes = {s};
	load();
	object_3d_instance *box = place(1, 0.0f, 0.0f, 10.0f);
	frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, box, 0.0f); });
	// the blue arm three units to the right
	auto blue_right = [&] {
		int n = 0;
		for (int x = 100; x < 160; x++)
			n += blue(x, 60) > 4;
		return n;
	};
	EXPECT_GT(blue_right(), 3);
	// turning the sub-object round the instance's vertical axis
	object_3d_sub_object_search_data search = {};
	search.search_source = box;
	search.sub_object_id = 5;
	ASSERT_EQ(find_object_3d_sub_object(&search), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	search.result_sub_object->position = {-3.0f, 0.0f, 0.0f};
	frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, box, 0.0f); });
	EXPECT_EQ(blue_right(), 0);
	// far away: the coarser green level without the arm
	box->position.z = 150.0f;
	frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, box, 0.0f); });
	EXPECT_GT(green(80, 60), 4);
	EXPECT_EQ(red(80, 60), 0);
	object_3d_level_of_detail_enabled = 0;
	frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, box, 0.0f); });
	object_3d_level_of_detail_enabled = 1;
	EXPECT_GT(red(80, 60), 0);
}

TEST_F(object_drawing, ARecordedFrameOfEveryKindOfThing)
{
	objects = {
		coloured_box(-1, 1, -1, 1, -1, 1, 255, 60, 60),                                                           // 1 flat
		coloured_box(-1, 1, -1, 1, -1, 1, 60, 60, 255, SURFACE_FLAG_TEXTURED),                                    // 2 textured
		coloured_box(-1, 1, -1, 1, -0.05f, 0.05f, 0, 255, 0, SURFACE_FLAG_TRANSLUCENT, 128),                      // 3 translucent pane
		coloured_box(-0.6f, 0.6f, -0.6f, 0.6f, -0.6f, 0.6f, 255, 255, 0),                                           // 4 near object
		ground(40.0f, 200),                                                                                       // 5 ground
		coloured_box(-1, 1, 0, 2, -1, 1, 255, 255, 255),                                                          // 6 shadow caster
	};
	for (int i = 1; i <= 6; i++)
		scenes.push_back(make_scene(i, i));
	load();
	slope = 0.25f;
	set_object_3d_shadow_terrain(&sloped_terrain);
	environment->shadow_flag = 1;
	environment->shadow_intensity = 1.0f;
	environment->fixed_light.position = {0.0f, 0.8f, 0.6f};   // high, ahead: shadows fall toward the eye
	set_3d_active_environment(environment);

	eye.position = {0.0f, 6.0f, -4.0f};
	get_3d_transformation_matrix(eye.attitude, 0.0f, -0.45f, 0.0f);
	object_3d_instance *flat = place(1, -4.0f, 2.0f, 12.0f);
	object_3d_instance *textured = place(2, 4.0f, 3.0f, 12.0f);
	object_3d_instance *pane = place(3, -4.0f, 2.0f, 9.0f);
	object_3d_instance *near_box = place(4, -3.0f, 2.5f, 14.0f);   // behind the red box, yet drawn over it
	object_3d_instance *floor = place(5, 0.0f, 0.0f, 15.0f);
	get_3d_transformation_matrix(floor->attitude, 0.0f, std::atan(slope), 0.0f);
	// the floor tilted to match the sloped ground: x rises
	floor->attitude[0][0] = std::cos(std::atan(slope)), floor->attitude[0][1] = std::sin(std::atan(slope)), floor->attitude[0][2] = 0.0f;
	floor->attitude[1][0] = -std::sin(std::atan(slope)), floor->attitude[1][1] = std::cos(std::atan(slope)), floor->attitude[1][2] = 0.0f;
	floor->attitude[2][0] = 0.0f, floor->attitude[2][1] = 0.0f, floor->attitude[2][2] = 1.0f;
	object_3d_instance *caster = place(6, 2.0f, 4.0f, 18.0f);
	caster->flags |= INSTANCE_FLAG_SHADOW;

	std::vector<smoke_trail_source_point> trail(3);
	for (int i = 0; i < 3; i++)
	{
		trail[(std::size_t)i].left = {-1.0f + 2.0f * (float)i, 1.5f + 0.8f * (float)i, 8.0f};
		trail[(std::size_t)i].right = {-1.0f + 2.0f * (float)i, 2.0f + 0.8f * (float)i, 8.0f};
		trail[(std::size_t)i].colour = 0xffffffffu;
	}
	sprite_3d sprite = {{5.5f, 2.5f, 9.0f}, 0xffff8000u, 2.0f, 0.3f, 1, &system_textures[WHITE_TEXTURE]};

	frame([&] {
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, floor, 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, flat, 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, textured, 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, pane, 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, caster, 0.0f);
		insert_object_3d_instance_into_near_objects_list(SCENE_NODE_TYPE_OBJECT, near_box);
		insert_smoke_trail_into_3d_scene(3, 0.0f, 1, &system_textures[WHITE_TEXTURE], 0.0f, 2.0f, trail.data());
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &sprite, 0.0f);
	});
	write_picture(picture_path("object_frame.ppm"));

	auto at = [&](float x, float y, float z) {
		const vec3d p = {x, y, z};
		float sx = -1.0f, sy = -1.0f;
		EXPECT_EQ(get_3d_point_screen_position(&p, &sx, &sy), 1);
		return std::pair<int, int>((int)sx, (int)sy);
	};
	auto [nx, ny] = at(-3.0f, 2.5f, 14.0f);
	EXPECT_GT(red(nx, ny), 10) << "the near object, over the red box";
	EXPECT_GT(green(nx, ny), 20);
	EXPECT_LT(blue(nx, ny), 4);
	auto [px, py] = at(-4.6f, 1.6f, 9.0f);
	EXPECT_GT(red(px, py), 6) << "the red box through the green pane";
	EXPECT_GT(green(px, py), 20);
	auto [tx, ty] = at(0.0f, 2.15f, 8.0f);
	EXPECT_GT(red(tx, ty), 25) << "the smoke trail";
	EXPECT_GT(blue(tx, ty), 25);
	auto [sx, sy] = at(5.5f, 2.5f, 9.0f);
	EXPECT_GT(red(sx, sy), red(sx, sy + 25)) << "the additive sprite brightens the ground";
	// the shadow falls toward the eye onto the slope, darker than the ground beside it
	auto [cx, cy] = at(2.0f, 0.5f, 13.8f);
	auto [gx, gy] = at(-1.0f, -0.25f, 13.8f);
	EXPECT_LT(green(cx, cy) + 8, green(gx, gy)) << "the shadow";
}

TEST_F(object_drawing, AFadedObjectWithAnAlphaTextureFadesWhereItsFacesAreClipped)
{
	// white, opaque texels of the multiple-alpha kind: drawn through the translucent store
	constexpr int ALPHA_TEXTURE = 721;
	system_texture &t = system_textures[ALPHA_TEXTURE];
	t.type = TEXTURE_TYPE_MULTIPLE_ALPHA;
	t.in_use = 1;
	t.width = t.height = 8;
	t.texture = raster_create_texture(RASTER_TEXEL_4444, 8, 8, 1);
	std::uint16_t *texels = raster_get_texture_texels(t.texture, 0, nullptr);
	for (int i = 0; i < 64; i++)
		texels[i] = 0xFFFF;
	raster_texture_changed(t.texture);
	made.push_back(ALPHA_TEXTURE);

	const float box[6] = {-1, 1, -1, 1, 0, 0};
	file_object square = square_face({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 0, -32767}, box, 255, 255, 255,
		SURFACE_FLAG_TEXTURED | SURFACE_FLAG_SMOOTH | SURFACE_FLAG_SELF_LIT);
	square.surfaces[0].texture = ALPHA_TEXTURE;
	square.surfaces[0].polygons[0].point_normals = {0, 0, 0, 0};
	square.surfaces[0].polygons[0].uvs = {0, 0, 0, 1, 1, 1, 1, 0};
	objects = {square};
	scenes = {make_scene(1, 1)};
	load();
	environment->ambient_light = {1.0f, 1.0f, 1.0f, 0.0f};
	set_3d_active_environment(environment);
	// one inside the view, one across its left edge; both at half alpha
	object_3d_instance *inside = place(1, 1.5f, 0.0f, 8.0f), *across = place(1, -1.6f, 0.0f, 4.0f);
	for (object_3d_instance *i : {inside, across})
		i->flags = (i->flags & ~(std::uint32_t)INSTANCE_FLAG_ALPHA_MASK) | 128u << INSTANCE_FLAG_ALPHA_SHIFT;
	frame([&] {
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inside, 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, across, 0.0f);
	});
	const vec3d inside_centre = {1.5f, 0.0f, 8.0f}, across_inner = {-1.0f, 0.0f, 4.0f};
	float x, y;
	ASSERT_EQ(get_3d_point_screen_position(&inside_centre, &x, &y), 1);
	EXPECT_NEAR(green((int)x, (int)y), 32, 3) << "half of white over black";
	ASSERT_EQ(get_3d_point_screen_position(&across_inner, &x, &y), 1);
	EXPECT_NEAR(green((int)x, (int)y), 32, 3) << "the clipped one fades the same";
	EXPECT_EQ(pixel(0, (int)y) != 0, true) << "it reaches the left edge";
}

TEST_F(object_drawing, AnObjectInsideTheViewDrawsEveryFaceAfterOneCutByTheEdge)
{
	// smooth textured faces, one normal per corner of each face
	file_object box = coloured_box(-1, 1, -1, 1, -1, 1, 255, 255, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_SMOOTH | SURFACE_FLAG_SELF_LIT);
	for (std::size_t f = 0; f < 6; f++)
		box.surfaces[0].polygons[f].point_normals = {(int)f, (int)f, (int)f, (int)f};
	objects = {box};
	scenes = {make_scene(1, 1)};
	load();
	object_3d_instance *inside = place(1, 0.0f, 0.0f, 7.0f);
	get_3d_transformation_matrix(inside->attitude, 0.6f, 0.5f, 0.0f);
	auto drawn = [&] {
		int n = 0;
		for (int y = 0; y < 120; y++)
			for (int x = 80; x < 160; x++)
				n += pixel(x, y) != 0;
		return n;
	};
	frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inside, 0.0f); });
	const int alone = drawn();
	ASSERT_GT(alone, 200);
	// the same after a box across the left edge, drawn first, left its points' codes
	object_3d_instance *across = place(1, -5.5f, 0.0f, 9.0f);
	std::copy(&inside->attitude[0][0], &inside->attitude[0][0] + 9, &across->attitude[0][0]);
	frame([&] {
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inside, 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, across, 0.0f);
	});
	EXPECT_EQ(drawn(), alone);
}

namespace {

// The drawing steps of one instance up to its surface loop, as the instance drawer takes them.
void prepare_instance_surfaces(object_3d_instance *instance)
{
	const object_3d &o = objects_3d_data[instance->object_3d_index];
	get_object_3d_instance_view_position(instance);
	object_3d_drawing.scale = instance->scale;
	object_3d_drawing.alpha = 255;
	object_3d_drawing.alpha_fraction = 1.0f;
	object_3d_drawing.second_pass = 0;
	set_object_3d_view_matrix(instance->attitude, instance->scale);
	viewpoint world;
	world.position = instance->position;
	std::memcpy(world.attitude, instance->attitude, sizeof(matrix3x3));
	set_object_3d_draw_record(instance->object_3d_index, world);
	light_object_3d_normals(&o, object_3d_draw.lights, &object_3d_draw.eye, 0);
	transform_object_3d_points(&o, &instance->view_position, 0);
}

}  // namespace

// The all-white loops: a red box and an additive box with an opaque texture come out
// grey-white; an additive box whose texture is not opaque is not drawn. The clipped and
// unclipped forms draw the same.
TEST_F(object_drawing, TheWhiteLoopsDrawEverySurfaceWhiteButAdditiveOnesWithoutAnOpaqueTexture)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0), coloured_box(-1, 1, -1, 1, -1, 1, 0, 0, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_ADDITIVE)};
	scenes = {make_scene(1, 1), make_scene(2, 2)};
	load();
	object_3d_instance *box = place(1, 0.0f, 0.0f, 8.0f);
	get_3d_transformation_matrix(box->attitude, 0.6f, 0.4f, 0.0f);
	using white_loop = void (*)(int, const vec3d *, light_3d *, object_3d_draw_record *);
	for (white_loop loop : {draw_object_3d_polygons_white, draw_object_3d_polygons_white_unclipped})
	{
		for (int index : {1, 2})
		{
			box->object_3d_index = index;
			frame([&] {
				prepare_instance_surfaces(box);
				loop(index, &box->view_position, object_3d_draw.lights, &object_3d_draw);
			});
			SCOPED_TRACE(index);
			EXPECT_GT(green(80, 60), 4);
			EXPECT_NEAR(red(80, 60), blue(80, 60), 2);
			EXPECT_TRUE(black(2, 2));
		}
	}
	// the same additive box with a texture that is not opaque
	system_textures[WHITE_TEXTURE].type = TEXTURE_TYPE_SINGLE_ALPHA;
	frame([&] {
		prepare_instance_surfaces(box);
		draw_object_3d_polygons_white(2, &box->view_position, object_3d_draw.lights, &object_3d_draw);
	});
	system_textures[WHITE_TEXTURE].type = TEXTURE_TYPE_COLOUR;
	EXPECT_TRUE(black(80, 60));
}

// The debugging box: the collision box's edges in white and the bounding box's in red.
TEST_F(object_drawing, TheBoundingBoxAidDrawsBothBoxesEdges)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0)};
	file_scene s = make_scene(1, 1);
	scenes = {s};
	load();
	objects_3d_scene_database[1].bounding_box = {-2, 2, -2, 2, -2, 2};
	objects_3d_scene_database[1].collision_bounding_box = {-1, 1, -1, 1, -1, 1};
	object_3d_instance *box = place(1, 0.0f, 0.0f, 10.0f);
	frame([&] { draw_object_3d_bounding_box(box); });
	write_picture(picture_path("object_bounding_box.ppm"));
	// edges only: the middle stays black; the inner box's front edges are white, the
	// outer box's red (x = +-2 at z = 8 lies about 0.25 of the half width out)
	EXPECT_TRUE(black(80, 60));
	int white_pixels = 0, red_pixels = 0;
	for (int y = 0; y < 120; y++)
		for (int x = 0; x < 160; x++)
		{
			white_pixels += red(x, y) > 20 && green(x, y) > 40 && blue(x, y) > 20;
			red_pixels += red(x, y) > 20 && green(x, y) == 0 && blue(x, y) == 0;
		}
	EXPECT_GT(white_pixels, 60);
	EXPECT_GT(red_pixels, 100);
	// a box wholly behind the eye draws nothing
	box->position.z = -20.0f;
	frame([&] { draw_object_3d_bounding_box(box); });
	for (int y = 0; y < 120; y += 4)
		for (int x = 0; x < 160; x += 4)
			ASSERT_TRUE(black(x, y)) << x << ", " << y;
}

namespace {

// A white texture of the multiple-alpha kind: faces with it go to the translucent stores.
void make_alpha_texture(std::vector<int> &made, int index)
{
	system_texture &t = system_textures[index];
	t.type = TEXTURE_TYPE_MULTIPLE_ALPHA;
	t.in_use = 1;
	t.width = t.height = 8;
	t.texture = raster_create_texture(RASTER_TEXEL_4444, 8, 8, 1);
	std::uint16_t *texels = raster_get_texture_texels(t.texture, 0, nullptr);
	for (int i = 0; i < 64; i++)
		texels[i] = 0xFFFF;
	raster_texture_changed(t.texture);
	made.push_back(index);
}

// A pentagon facing the eye (toward -z), of one surface with the flags given, each point
// with the one normal, two texture coordinate pairs per point when it has a second texture.
file_object pentagon(std::uint32_t flags, int texture, int second_texture)
{
	const float box[6] = {-1, 1, -1, 1, 0, 0};
	file_object o = square_face({{0, 1, 0}, {0.95f, 0.3f, 0}, {0.6f, -0.8f, 0}, {-0.6f, -0.8f, 0}, {-0.95f, 0.3f, 0}}, {0, 0, -32767}, box,
		255, 255, 255, flags);
	file_surface &s = o.surfaces[0];
	s.texture = texture;
	s.second_texture = second_texture;
	file_polygon &p = s.polygons[0];
	p.points = {0, 4, 3, 2, 1};   // clockwise seen from the eye
	if (flags & SURFACE_FLAG_SMOOTH)
		p.point_normals = {0, 0, 0, 0, 0};
	p.uvs = {0.5f, 0, 0, 0.4f, 0.2f, 1, 0.8f, 1, 1, 0.4f};
	if (flags & SURFACE_FLAG_SECOND_TEXTURE)
		p.uvs.insert(p.uvs.end(), {0.5f, 0, 0, 0.4f, 0.2f, 1, 0.8f, 1, 1, 0.4f});
	return o;
}

// A regular polygon of n points facing the eye, as the pentagon.
file_object regular_face(int n, std::uint32_t flags, int texture, int second_texture)
{
	const float box[6] = {-1, 1, -1, 1, 0, 0};
	std::vector<vec3d> corners;
	for (int k = 0; k < n; k++)
	{
		const float a = 6.2831853f * (float)k / (float)n;
		corners.push_back({std::sin(a), std::cos(a), 0.0f});
	}
	file_object o = square_face(corners, {0, 0, -32767}, box, 255, 255, 255, flags);
	file_surface &s = o.surfaces[0];
	s.texture = texture;
	s.second_texture = second_texture;
	file_polygon &p = s.polygons[0];
	p.points = {0};
	for (int k = n - 1; k > 0; k--)
		p.points.push_back(k);
	p.uvs.clear();
	if (flags & SURFACE_FLAG_TEXTURED)
		for (int point : p.points)
			p.uvs.insert(p.uvs.end(), {0.5f + 0.5f * corners[(std::size_t)point].x, 0.5f - 0.5f * corners[(std::size_t)point].y});
	if (flags & SURFACE_FLAG_SMOOTH)
		p.point_normals.assign((std::size_t)n, 0);
	if (flags & SURFACE_FLAG_SECOND_TEXTURE)
	{
		const std::vector<float> first = p.uvs;
		p.uvs.insert(p.uvs.end(), first.begin(), first.end());
	}
	return o;
}

}  // namespace

// An opaque face that needs no clipping goes to the triangle batch as one fan of its own
// points, whatever its surface, and a second texture over it passes as one face too,
// however many points it has.
TEST_F(object_drawing, AnOpaqueFaceInsideTheViewIsOneFanAndItsSecondPassOneFace)
{
	const std::uint32_t TEXTURED = SURFACE_FLAG_TEXTURED, SMOOTH = SURFACE_FLAG_SMOOTH, SECOND = SURFACE_FLAG_SECOND_TEXTURE;
	struct face_case
	{
		const char *what;
		std::uint32_t flags;
		int second_passes;
	};
	const face_case cases[] = {
		{"flat", 0, 0},
		{"smooth", SMOOTH, 0},
		{"textured flat", TEXTURED, 0},
		{"textured smooth", TEXTURED | SMOOTH, 0},
		{"two textures flat", TEXTURED | SECOND, 1},
		{"two textures smooth", TEXTURED | SMOOTH | SECOND, 1},
	};
	for (const face_case &c : cases)
		for (int n : {5, 80})
		{
			SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(n) + " points");
			for (object_3d_instance *i : instances)
				destroy_object_3d_instance(i);
			instances.clear();
			deinitialise_3d_objects();
			objects = {regular_face(n, c.flags, WHITE_TEXTURE, WHITE_TEXTURE)};
			scenes = {make_scene(1, 1)};
			load();
			object_3d_instance *face = place(1, 0.0f, 0.0f, 6.0f);
			face->flags |= INSTANCE_FLAG_SECOND_TEXTURE_PASS;
			int fans = 0, triangles = 0, unsorted = 0;
			long unsorted_vertices = 0;
			frame([&] {
				prepare_instance_surfaces(face);
				object_3d_drawing.second_pass = 1;
				reset_unsorted_translucent_polygons();
				const tl_vertex *unsorted_start = get_unsorted_translucent_polygon_vertices();
				const d3d_batch_statistics before = d3d_batch_statistics_frame;
				draw_object_3d_polygons_unclipped(1, &face->view_position, object_3d_draw.lights, &object_3d_draw);
				fans = d3d_batch_statistics_frame.fans - before.fans;
				triangles = d3d_batch_statistics_frame.triangles - before.triangles;
				unsorted = get_unsorted_translucent_polygon_count();
				unsorted_vertices = get_unsorted_translucent_polygon_vertices() - unsorted_start;
				draw_object_3d_second_texture_passes();
			});
			EXPECT_EQ(fans, 1);
			EXPECT_EQ(triangles, n - 2);
			EXPECT_EQ(unsorted, c.second_passes);
			EXPECT_EQ(unsorted_vertices, c.second_passes * n) << "the second pass takes every point";
			EXPECT_GT(green(80, 60), 0) << "the face shows";
		}
}

// Translucent textured faces that need no clipping are sorted as whole faces: a pentagon
// is one polygon of five points in the translucent list, not three triangles. The
// two-texture forms draw the second texture as a pass of its own over an opaque first
// texture, and only while the instance allows it.
TEST_F(object_drawing, TranslucentFacesAreSortedWholeAndSecondTexturesPassOverOpaqueOnes)
{
	constexpr int ALPHA_TEXTURE = 721;
	make_alpha_texture(made, ALPHA_TEXTURE);
	const std::uint32_t TEXTURED = SURFACE_FLAG_TEXTURED, SMOOTH = SURFACE_FLAG_SMOOTH, SECOND = SURFACE_FLAG_SECOND_TEXTURE;
	struct face_case
	{
		const char *what;
		std::uint32_t flags;
		int texture;
		bool second_pass_allowed;
		int sorted_polygons, sorted_vertices, second_passes;
	};
	const face_case cases[] = {
		{"textured smooth, alpha texture", TEXTURED | SMOOTH, ALPHA_TEXTURE, false, 1, 5, 0},
		{"two textures smooth, alpha first", TEXTURED | SMOOTH | SECOND, ALPHA_TEXTURE, true, 1, 5, 0},
		{"two textures flat, alpha first", TEXTURED | SECOND, ALPHA_TEXTURE, true, 1, 5, 1},
		// over an opaque first texture the pass goes with the face drawn, whole
		{"two textures flat, opaque first", TEXTURED | SECOND, WHITE_TEXTURE, true, 0, 0, 1},
		{"two textures smooth, opaque first", TEXTURED | SMOOTH | SECOND, WHITE_TEXTURE, true, 0, 0, 1},
		{"two textures, opaque first, no second pass", TEXTURED | SECOND, WHITE_TEXTURE, false, 0, 0, 0},
	};
	for (const face_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		for (object_3d_instance *i : instances)
			destroy_object_3d_instance(i);
		instances.clear();
		deinitialise_3d_objects();
		objects = {pentagon(c.flags, c.texture, WHITE_TEXTURE)};
		scenes = {make_scene(1, 1)};
		load();
		object_3d_instance *face = place(1, 0.0f, 0.0f, 6.0f);
		face->flags &= ~(std::uint32_t)INSTANCE_FLAG_SECOND_TEXTURE_PASS;
		if (c.second_pass_allowed)
			face->flags |= INSTANCE_FLAG_SECOND_TEXTURE_PASS;
		int unsorted = 0;
		frame([&] {
			prepare_instance_surfaces(face);
			object_3d_drawing.second_pass = c.second_pass_allowed;
			reset_unsorted_translucent_polygons();
			translucent_polygon_list *list = begin_translucent_polygon_list();
			draw_object_3d_polygons_unclipped(1, &face->view_position, object_3d_draw.lights, &object_3d_draw);
			unsorted = get_unsorted_translucent_polygon_count();
			EXPECT_EQ(get_translucent_list_polygons_added(), c.sorted_polygons);
			EXPECT_EQ(get_translucent_list_vertices_added(), c.sorted_vertices);
			end_translucent_polygon_list(list);
			draw_object_3d_second_texture_passes();
			if (list && c.sorted_polygons)
				draw_object_3d_translucent_polygon_list_now(list);
		});
		EXPECT_EQ(unsorted, c.second_passes);
		EXPECT_GT(green(80, 60), 0) << "the face shows";
	}
}

// The sensor view's white twins: a red box drawn through the untextured set is grey, its
// lit colour without the surface's; a line of a flat surface is lit across its own
// direction toward the eye, black with no light and no ambient.
TEST_F(object_drawing, WhiteTwinsAndLineLighting)
{
	file_object lines = coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0);
	for (file_polygon &p : lines.surfaces[0].polygons)
		p.points.resize(2);   // each face's first edge as a line
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0), lines};
	scenes = {make_scene(1, 1), make_scene(2, 2)};
	load();
	object_3d_instance *box = place(1, 0.0f, 0.0f, 8.0f);
	get_3d_transformation_matrix(box->attitude, 0.6f, 0.4f, 0.0f);
	frame([&] {
		prepare_instance_surfaces(box);
		draw_object_3d_polygons_untextured(1, &box->view_position, object_3d_draw.lights, &object_3d_draw);
	});
	EXPECT_GT(green(80, 60), 4);
	EXPECT_NEAR(red(80, 60) * 2, green(80, 60), 2) << "grey, not red";

	// the lines: the surface's red, scaled by the ambient alone when no light reaches them
	get_identity_matrix3x3(box->attitude);
	box->object_3d_index = 2;
	struct line_case
	{
		float ambient;
		bool any;
	};
	for (const line_case c : {line_case{0.0f, false}, line_case{1.0f, true}})
	{
		environment->ambient_light = {c.ambient, c.ambient, c.ambient, 0.0f};
		environment->fixed_light.colour = {0.0f, 0.0f, 0.0f, 0.0f};
		set_3d_active_environment(environment);
		int lit = 0, green_seen = 0;
		frame([&] {
			prepare_instance_surfaces(box);
			draw_object_3d_polygons(2, &box->view_position, object_3d_draw.lights, &object_3d_draw);
		});
		for (int y = 0; y < 120; y++)
			for (int x = 0; x < 160; x++)
				lit += red(x, y) > 0, green_seen += green(x, y) > 0;
		EXPECT_EQ(lit > 0, c.any) << c.ambient;
		EXPECT_EQ(green_seen, 0);
	}
}

// In the sensor view a self-lit red surface (255, 0, 0) is drawn in the ambient's share of
// its colour: (127, 0, 0) under an ambient of 0.5.
TEST_F(object_drawing, ASelfLitSurfaceInTheSensorViewTakesTheAmbient)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0, SURFACE_FLAG_SELF_LIT)};
	scenes = {make_scene(1, 1)};
	load();
	object_3d_instance *box = place(1, 0.0f, 0.0f, 8.0f);
	environment->ambient_light = {0.5f, 0.5f, 0.5f, 0.0f};
	environment->visual_mode = VISUAL_MODE_SENSOR;
	set_3d_active_environment(environment);
	frame([&] {
		prepare_instance_surfaces(box);
		draw_object_3d_polygons(1, &box->view_position, object_3d_draw.lights, &object_3d_draw);
	});
	environment->visual_mode = VISUAL_MODE_NORMAL;
	EXPECT_EQ(red(80, 60), 127 >> 3);
	EXPECT_EQ(green(80, 60), 0);
	EXPECT_EQ(blue(80, 60), 0);
}

// The cloud-layer object: at the eye's x and z on the layer, turned to the viewer's
// heading, faded out within 300 units of the layer, not drawn while looking steeply up.
TEST_F(object_drawing, TheCloudLayerObjectFadesNearTheLayer)
{
	// a wide white translucent slab below the layer's height, seen from beneath
	objects = {coloured_box(-2000, 2000, -2, 0, -2000, 2000, 255, 255, 255, SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_TRANSLUCENT)};
	scenes = {make_scene(1, 1)};
	load();
	set_3d_cloud_height(6000.0f);
	const bool throwing = get_fatal_errors_throw();
	set_fatal_errors_throw(true);
	EXPECT_FATAL(set_3d_cloud_layer_object(0), "Trying to set the cloud layer object to 0");
	set_fatal_errors_throw(throwing);
	set_3d_cloud_layer_object(1);
	ASSERT_NE(get_3d_cloud_layer_object(), nullptr);
	struct layer_case
	{
		float below;     // the eye's distance under the layer
		float pitch;     // looking up
		int expected;    // the slab's brightness (green, 0..63) at the centre
	};
	const layer_case cases[] = {
		{30.0f, 0.9f, 56},     // nearly whole
		{150.0f, 0.9f, 31},    // half faded
		{300.0f, 0.9f, 0},     // faded out
		{30.0f, 1.3f, 0},      // looking up steeply: not drawn
	};
	for (const layer_case &c : cases)
	{
		SCOPED_TRACE(c.below);
		eye.position = {1000.0f, 6000.0f - c.below, -500.0f};
		get_3d_transformation_matrix(eye.attitude, 0.7f, c.pitch, 0.0f);
		frame([&] { draw_3d_cloud_layer_object(); });
		EXPECT_NEAR(green(80, 60), c.expected, 3) << c.pitch;
		if (c.expected)
		{
			const object_3d_instance &o = *get_3d_cloud_layer_object();
			EXPECT_FLOAT_EQ(o.position.x, 1000.0f);
			EXPECT_FLOAT_EQ(o.position.y, 6000.0f);
			EXPECT_NEAR(std::atan2(o.attitude[2][0], o.attitude[2][2]), 0.7f, 1e-4f);
		}
	}
	free_3d_cloud_layer_object();
	EXPECT_EQ(get_3d_cloud_layer_object(), nullptr);
}
