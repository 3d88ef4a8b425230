// Sector drawing and the polygon drawers through the real 3D device into a memory
// target, untextured, so that what is drawn is the vertex colours.

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_scene.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/platform/raster/raster.h"
#include "engine/terrain/terrain.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

constexpr int width = 160, height = 120;

std::vector<std::uint16_t> target_colour, target_depth;

bool give_target(raster_target *t)
{
	*t = {target_colour.data(), width * 2, target_depth.data(), width * 2, width, height};
	return true;
}

d3d_texture *no_texture(system_texture *)
{
	return nullptr;
}

struct terrain_draw_test : terrain_fixture
{
	environment_3d *environment = nullptr;
	viewpoint eye{};

	void SetUp() override
	{
		terrain_fixture::SetUp();
		target_colour.assign((std::size_t)width * height, 0);
		target_depth.assign((std::size_t)width * height, 0xffff);
		reset_d3d_device();
		set_d3d_render_target_function(give_target);
		ASSERT_EQ(create_d3d_device(), 1);
		create_d3d_vertex_buffers();
		reset_translucent_polygon_buffers();
		set_d3d_hardware_texture_function(no_texture);
		initialise_terrain_3d();

		environment = create_3d_environment();
		get_identity_matrix3x3(eye.attitude);
		set_3d_environment_viewpoint(environment, &eye);
		set_3d_field_of_view(environment, (float)width, (float)height, MAIN_3D_HORIZONTAL_FIELD_OF_VIEW, MAIN_3D_VERTICAL_FIELD_OF_VIEW);
		set_3d_viewport(environment, 0.0f, 0.0f, (float)width - 0.001f, (float)height - 0.001f);
		set_3d_screen_centre(environment, (float)width * 0.5f, (float)height * 0.5f);
		set_3d_fogmode(environment, FOGMODE_OFF);
		set_3d_fog_distances(environment, 0.0f, 10000.0f);
		set_3d_clip_distances(environment, 10000.0f, 1.0f);
		environment->light_mode = LIGHTMODE_FIXED;
		environment->visual_mode = VISUAL_MODE_NORMAL;
		set_3d_active_environment(environment);
		set_d3d_fog_parameters(0, 0, 0.0f, 10000.0f);
		// full white ambient: colours come through as they are
		set_lighting_ambient(1.0f, 1.0f, 1.0f);
		clear_light_list();
	}

	void TearDown() override
	{
		destroy_3d_environment(environment);
		reset_d3d_device();
		terrain_fixture::TearDown();
	}

	// Looks straight down at the centre of sector (0, 0) from a height.
	void look_down(float height_above)
	{
		eye.position = {1024.0f, height_above, 1024.0f};
		get_3d_transformation_matrix(eye.attitude, 0.0f, -1.5707963f, 0.0f);
	}

	void draw(int column, int row, int clipping)
	{
		begin_d3d_scene();
		set_d3d_default_render_states();
		set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
		set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
		set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
		prepare_terrain_3d_frame();
		draw_terrain_3d_sector(column, row, clipping, 0);
		end_d3d_scene();
	}

	static std::uint16_t pixel(int x, int y) { return target_colour[(std::size_t)y * width + x]; }
	static int red(int x, int y) { return pixel(x, y) >> 11; }
	static int green(int x, int y) { return (pixel(x, y) >> 5) & 63; }
	static int blue(int x, int y) { return pixel(x, y) & 31; }
};

// A square sector of one type and colour, as four triangles around its centre.
test_terrain_sector make_coloured_sector(int type, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
	test_terrain_sector s = make_flat_terrain_sector(type, 100);
	s.colours = {r, g, b};
	return s;
}

TEST_F(terrain_draw_test, a_sector_seen_from_above_is_drawn_in_its_lit_colours)
{
	test_terrain_map map;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_FIELD6, 255, 0, 0)};
	load(map);
	look_down(2000.0f);
	for (int clipping : {TERRAIN_3D_SECTOR_CLIPPED, TERRAIN_3D_SECTOR_EDGE_CLIPPED, TERRAIN_3D_SECTOR_UNCLIPPED})
	{
		SCOPED_TRACE(terrain_3d_sector_clipping_names[clipping]);
		std::fill(target_colour.begin(), target_colour.end(), 0);
		std::fill(target_depth.begin(), target_depth.end(), 0xffff);
		draw(0, 0, clipping);
		EXPECT_EQ(red(width / 2, height / 2), 31);
		EXPECT_EQ(green(width / 2, height / 2), 0);
	}
	// half the light: half the colour
	set_lighting_ambient(0.5f, 0.5f, 0.5f);
	draw(0, 0, TERRAIN_3D_SECTOR_CLIPPED);
	EXPECT_NEAR(red(width / 2, height / 2), 16, 1);
}

// A sector's points are written four at a time and the last few one at a time: the same
// point must come out alike either way, behind the near plane, beyond the far plane, off
// the screen's edge and in view.
TEST_F(terrain_draw_test, a_point_is_written_alike_in_a_group_of_four_and_in_the_last_few)
{
	const test_terrain_point near_point = {0, -16000, 100, 10, 0}, far_point = {0, 16000, 300, 20, 1}, off_screen = {-16000, 0, 200, 30, 2},
							 in_view = {300, 0, 120, 40, 3};
	// the last three of each repeat the first three
	const std::vector<std::vector<test_terrain_point>> orders = {
		{near_point, far_point, off_screen, in_view, near_point, far_point, off_screen},
		{in_view, near_point, off_screen, far_point, in_view, near_point, off_screen},
	};
	for (const auto &points : orders)
	{
		test_terrain_map map;
		map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 0, 0, 0)};
		map.sectors[0].points = points;
		map.sectors[0].polygons = {{TERRAIN_TYPE_LAND, {0, 1, 2, 3}}};
		map.sectors[0].colours = {200, 10, 30, 20, 150, 40, 90, 90, 250, 255, 128, 0};
		load(map);
		// low over the sector's middle looking along z, the far plane short of its far side
		eye.position = {1024.0f, 50.0f, 500.0f};
		get_identity_matrix3x3(eye.attitude);
		set_3d_fog_distances(environment, 0.0f, 1200.0f);   // the far plane follows the fog's end
		set_3d_active_environment(environment);
		draw(0, 0, TERRAIN_3D_SECTOR_CLIPPED);
		for (int k = 0; k < 3; k++)
		{
			const int lane = k, last = 4 + k;
			SCOPED_TRACE(k);
			EXPECT_EQ(point_outcodes[lane], point_outcodes[last]);
			EXPECT_EQ(std::memcmp(&terrain_point_records[lane], &terrain_point_records[last], 6), 0);
			EXPECT_EQ(std::memcmp(&view_points[lane], &view_points[last], sizeof view_points[0]), 0);
			EXPECT_EQ(projected_points[lane].z, projected_points[last].z);
			EXPECT_EQ(projected_points[lane].q, projected_points[last].q);
			if (point_outcodes[lane] != CLIP_NEAR)
			{
				EXPECT_EQ(projected_points[lane].screen_x, projected_points[last].screen_x);
				EXPECT_EQ(projected_points[lane].screen_y, projected_points[last].screen_y);
			}
		}
		// each case was met
		int codes[4];
		for (int i = 0; i < 4; i++)
			codes[i] = point_outcodes[i];
		const auto &first = points;
		for (int i = 0; i < 4; i++)
		{
			if (first[(std::size_t)i].z == near_point.z)
				EXPECT_EQ(codes[i], CLIP_NEAR);
			else if (first[(std::size_t)i].z == far_point.z)
				EXPECT_TRUE(codes[i] & CLIP_FAR);
			else if (first[(std::size_t)i].x == off_screen.x)
				EXPECT_TRUE(codes[i] & CLIP_LEFT);
			else
				EXPECT_EQ(codes[i], 0);
		}
	}
}

TEST_F(terrain_draw_test, a_sector_crossing_the_near_plane_is_clipped_to_what_lies_in_front)
{
	test_terrain_map map;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 0, 255, 0)};
	load(map);
	// low over the ground, looking along it: the near part of the sector lies behind
	eye.position = {1024.0f, 150.0f, 1024.0f};
	get_3d_transformation_matrix(eye.attitude, 0.0f, -0.3f, 0.0f);
	draw(0, 0, TERRAIN_3D_SECTOR_CLIPPED);
	// the ground fills the bottom of the view, the top (above the horizon's far edge) not
	EXPECT_GT(green(width / 2, height - 2), 40);
	int drawn = 0;
	for (std::uint16_t p : target_colour)
		drawn += p != 0;
	EXPECT_GT(drawn, width * height / 4);
	EXPECT_LT(drawn, width * height);
}

TEST_F(terrain_draw_test, polygons_wholly_beyond_an_edge_or_of_types_without_drawers_are_not_drawn)
{
	test_terrain_map map;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_ALTERED_LAND3, 0, 0, 255)};
	load(map);
	look_down(2000.0f);
	// nothing drawn of a type that has no drawers on the map's kind
	terrain_3d_map.map_kind = 1;
	draw(0, 0, TERRAIN_3D_SECTOR_CLIPPED);
	for (std::uint16_t p : target_colour)
		ASSERT_EQ(p, 0);
	terrain_3d_map.map_kind = 3;
	// looking away from the sector: every polygon's outcodes share a bit
	get_3d_transformation_matrix(eye.attitude, 0.0f, 1.5707963f, 0.0f);
	draw(0, 0, TERRAIN_3D_SECTOR_CLIPPED);
	for (std::uint16_t p : target_colour)
		ASSERT_EQ(p, 0);
}

TEST_F(terrain_draw_test, strips_and_fans_take_their_triangles_in_the_shared_facing)
{
	// one strip of 5 points: (0, 1, 2), (3, 2, 1), (2, 3, 4) all face up, so none is culled
	test_terrain_map map;
	test_terrain_sector s;
	for (int i = 0; i < 5; i++)
		s.points.push_back({-16000 + i * 8000, (i & 1) ? 16000 : -16000, 100, 240, 0});
	s.colours = {255, 255, 255};
	s.polygons = {{TERRAIN_TYPE_BEACH, {0, 1, 2, 3, 4}}};
	map.sectors = {s};
	load(map);
	look_down(2500.0f);
	draw(0, 0, TERRAIN_3D_SECTOR_UNCLIPPED);
	// the strip covers the middle of the sector; its three triangles all drawn
	for (int x = width / 2 - 30; x <= width / 2 + 30; x += 10)
		EXPECT_NE(pixel(x, height / 2), 0) << x;
}

TEST_F(terrain_draw_test, the_detail_layer_is_stored_only_where_some_point_shows_it)
{
	test_terrain_map map;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 200, 200, 200)};
	load(map);
	look_down(2000.0f);
	const int kept = d3d_state.modulate_alpha_blending;
	d3d_state.modulate_alpha_blending = 1;
	set_terrain_type_drawing_mode(0);
	set_terrain_type_drawing_mode(1);
	// a frame to project the sector's points, then its polygon by hand
	draw(0, 0, TERRAIN_3D_SECTOR_UNCLIPPED);
	begin_d3d_scene();
	current_terrain_3d_sector = get_terrain_3d_sector_record(0, 0);
	current_terrain_type = &terrain_type_information[TERRAIN_TYPE_LAND];
	current_terrain_3d_polygon_points = current_terrain_3d_sector->point_references;
	for (int i = 0; i < 4; i++)
		terrain_point_records[i].alpha = 0;
	reset_terrain_3d_vertex_batches();
	int outcode;
	ASSERT_EQ(get_terrain_3d_polygon_outcodes_byte(4, current_terrain_3d_polygon_points, &outcode), 1);
	EXPECT_EQ(outcode, 0);
	current_terrain_type->unclipped_byte(4);
	EXPECT_EQ(get_terrain_3d_vertex_batch_count(), 0);
	terrain_point_records[2].alpha = 1;
	current_terrain_type->unclipped_byte(4);
	EXPECT_EQ(get_terrain_3d_vertex_batch_count(), 1);
	EXPECT_EQ(get_terrain_3d_polygon_second_layer_alpha_byte(4, current_terrain_3d_polygon_points), 1);
	reset_terrain_3d_vertex_batches();
	// the plain set lays no detail anywhere
	set_terrain_type_drawing_mode(0);
	current_terrain_type->unclipped_byte(4);
	EXPECT_EQ(get_terrain_3d_vertex_batch_count(), 0);
	end_d3d_scene();
	d3d_state.modulate_alpha_blending = kept;
	set_terrain_type_drawing_mode(1);
}

// The second way of emitting whole polygons: the polygon built into the buffer and drawn
// whole, clipped where it crosses the near plane; and the strip outline as black lines.
TEST_F(terrain_draw_test, polygons_drawn_through_the_buffer_and_strip_outlines)
{
	test_terrain_map map;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 200, 40, 40)};
	load(map);
	look_down(2000.0f);
	draw(0, 0, TERRAIN_3D_SECTOR_CLIPPED);   // projects the sector's points
	const std::vector<std::uint16_t> whole = target_colour;
	current_terrain_3d_sector = get_terrain_3d_sector_record(0, 0);
	current_terrain_type = &terrain_type_information[TERRAIN_TYPE_LAND];
	current_terrain_3d_polygon_points = current_terrain_3d_sector->point_references;
	const int n = current_terrain_3d_sector->polygons[0] & 0x7f;
	ASSERT_GE(n, 3);

	// a few points: nothing is built
	EXPECT_EQ(build_terrain_3d_polygon_byte(2), nullptr);
	clip_vertex *list = build_terrain_3d_polygon_byte(n);
	ASSERT_NE(list, nullptr);
	int built = 0;
	for (const clip_vertex *c = list; c; c = c->next)
		built++;
	EXPECT_EQ(built, n);
	EXPECT_EQ(list->colour & 0x00ffffffu, 0x00c82828u);

	// drawn through the buffer over a cleared target: the first polygon in the points' colour
	target_colour.assign(target_colour.size(), 0);
	target_depth.assign(target_depth.size(), 0xffff);
	begin_d3d_scene();
	set_d3d_default_render_states();
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
	draw_terrain_3d_polygon_buffer(n);
	end_d3d_scene();
	int drawn = 0, in_colour = 0, also_before = 0;
	for (std::size_t i = 0; i < target_colour.size(); i++)
		if (target_colour[i])
		{
			drawn++;
			in_colour += target_colour[i] == 0xc945;   // (200, 40, 40) in 565
			also_before += whole[i] != 0;
		}
	EXPECT_GT(drawn, 100);
	EXPECT_EQ(in_colour, drawn);
	EXPECT_EQ(also_before, drawn) << "within the sector as the sector drawing drew it";

	// the outline: black lines over white where the triangles' edges lie
	target_colour.assign(target_colour.size(), 0xffff);
	target_depth.assign(target_depth.size(), 0xffff);
	begin_d3d_scene();
	set_d3d_default_render_states();
	draw_terrain_3d_strip_outline(n, 0);
	end_d3d_scene();
	int black = 0;
	for (std::uint16_t c : target_colour)
		black += c == 0;
	EXPECT_GT(black, 50);
	EXPECT_LT(black, (int)target_colour.size() / 4) << "lines, not areas";
}

// The point-lit sector drawers the frame does not use: a point light above one corner
// lights that corner and leaves the far ones dark; the form for a sector wholly inside the
// view draws the same picture without clipping.
TEST_F(terrain_draw_test, point_lit_sectors_take_their_light_from_the_point_lights)
{
	test_terrain_map map;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_FIELD1, 255, 255, 255)};
	load(map);
	look_down(3000.0f);
	const float ground = get_terrain_3d_sector_centre_elevation(1024.0f, 1024.0f);
	const vec3d above_corner = {0.0f, ground + 200.0f, 0.0f};
	light_3d *lamp = create_light(LIGHT_3D_TYPE_POINT, &above_corner, 1500.0f * 1500.0f, 1.0f, 1.0f, 1.0f);
	std::vector<std::vector<std::uint16_t>> pictures;
	for (void (*drawer)(int, int) : {draw_terrain_3d_sector_point_lit, draw_terrain_3d_sector_point_lit_unclipped})
	{
		target_colour.assign(target_colour.size(), 0);
		target_depth.assign(target_depth.size(), 0xffff);
		clear_light_list();
		append_light_to_list(lamp);
		begin_d3d_scene();
		set_d3d_default_render_states();
		set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
		prepare_terrain_3d_frame();
		drawer(0, 0);
		end_d3d_scene();
		pictures.push_back(target_colour);
	}
	clear_light_list();
	destroy_light(lamp);
	int brightest = 0, lit = 0, dark = 0;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			if (pixel(x, y))
			{
				lit++;
				brightest = std::max(brightest, green(x, y));
				dark += green(x, y) < 4;
			}
	EXPECT_GT(lit, 5000) << "the sector covers the middle of the view";
	EXPECT_GT(brightest, 40) << "near the corner under the light";
	EXPECT_GT(dark, 100) << "far from it";
	EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(terrain_draw_test, the_detail_batches_make_room_by_drawing_what_is_queued)
{
	reset_terrain_3d_vertex_batches();
	begin_d3d_scene();
	for (int i = 0; i < TERRAIN_3D_BATCHES + 3; i++)
	{
		make_room_in_terrain_3d_vertex_batches(3);
		tl_vertex *v = get_terrain_3d_vertex_batch_vertices();
		for (int k = 0; k < 3; k++)
			v[k] = {10.0f + (float)k, 10.0f + (float)(k & 1) * 5.0f, 0.5f, 1.0f, 0xffffffff, 0, 0.0f, 0.0f};
		add_terrain_3d_vertex_fan_batch(3, nullptr);
		EXPECT_LE(get_terrain_3d_vertex_batch_count(), TERRAIN_3D_BATCHES);
	}
	draw_terrain_3d_vertex_batches();
	EXPECT_EQ(get_terrain_3d_vertex_batch_count(), 0);
	end_d3d_scene();
}

TEST_F(terrain_draw_test, sectors_are_seen_by_their_sphere_and_box)
{
	test_terrain_map map;
	map.columns = 3;
	map.rows = 3;
	for (int i = 0; i < 9; i++)
		map.sectors.push_back(make_coloured_sector(TERRAIN_TYPE_LAND, 10, 10, 10));
	load(map);
	// from above the middle sector, looking down from high: it is wholly inside
	eye.position = {3072.0f, 5000.0f, 3072.0f};
	get_3d_transformation_matrix(eye.attitude, 0.0f, -1.5707963f, 0.0f);
	set_3d_active_environment(environment);
	float depth;
	EXPECT_EQ(get_terrain_3d_sector_visibility(1, 1, &depth), TERRAIN_3D_SECTOR_UNCLIPPED);
	EXPECT_NEAR(depth, 5000.0f - 100.0f, 1.0f);
	// a corner sector crosses the view's edges and lies deep: only edges to clip
	EXPECT_EQ(get_terrain_3d_sector_visibility(0, 0, &depth), TERRAIN_3D_SECTOR_EDGE_CLIPPED);
	// low over the middle: the near plane cuts it
	eye.position.y = 150.0f;
	EXPECT_EQ(get_terrain_3d_sector_visibility(1, 1, &depth), TERRAIN_3D_SECTOR_CLIPPED);
	// looking up: the sector's box lies wholly behind
	get_3d_transformation_matrix(eye.attitude, 0.0f, 1.5707963f, 0.0f);
	eye.position.y = 5000.0f;
	EXPECT_EQ(get_terrain_3d_sector_visibility(1, 1, &depth), TERRAIN_3D_SECTOR_HIDDEN);

	// the scan range is held to the map
	set_terrain_3d_sector_scan_radius(0);
	int c1, r1, c2, r2;
	get_terrain_3d_sector_range(&c1, &r1, &c2, &r2);
	EXPECT_EQ(c1, 1);
	EXPECT_EQ(c2, 1);
	eye.position = {10.0f, 100.0f, 6000.0f};
	set_terrain_3d_sector_scan_radius(5);
	get_terrain_3d_sector_range(&c1, &r1, &c2, &r2);
	EXPECT_EQ(c1, 0);
	EXPECT_EQ(c2, 2);
	EXPECT_EQ(r1, 0);
	EXPECT_EQ(r2, 2);
}

TEST_F(terrain_draw_test, the_scan_radius_is_held_between_0_and_20_and_says_so)
{
	set_terrain_3d_sector_scan_radius(0);
	set_terrain_3d_sector_scan_radius(20);
	EXPECT_EQ(get_terrain_3d_sector_scan_radius(), 20);
	EXPECT_FATAL(set_terrain_3d_sector_scan_radius(21), "Unable to set sector scan radius above 20. Tried to set to 21");
	EXPECT_FATAL(set_terrain_3d_sector_scan_radius(-1), "Unable to set sector scan radius below 0. Tried to set to -1");
	set_terrain_3d_sector_scan_radius(5);
}

TEST_F(terrain_draw_test, normals_are_lit_by_the_ambient_and_the_directional_lights)
{
	EXPECT_NEAR(terrain_3d_normals[0].z, 1.0f, 1e-6f);
	EXPECT_NEAR(terrain_3d_normals[6].x, 1.0f, 1e-6f);    // heading 90 degrees
	EXPECT_NEAR(terrain_3d_normals[240].y, 1.0f, 1e-6f);  // straight up
	EXPECT_NEAR(terrain_3d_normals[241].y, -0.70710678f, 1e-6f);
	EXPECT_NEAR(terrain_3d_normals[253].y, -1.0f, 1e-6f);
	for (const vec3d &n : terrain_3d_normals)
		EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);

	set_lighting_ambient(0.25f, 0.5f, 0.75f);
	const vec3d up = {0.0f, 1.0f, 0.0f};
	light_3d *sun = create_light(LIGHT_3D_TYPE_DIRECTIONAL, &up, 0.0f, 1.0f, 0.2f, 0.1f);
	append_light_to_list(sun);
	light_terrain_3d_normals();
	// facing the light: clamped above only
	EXPECT_EQ(terrain_light_table[240].red, 1.0f);
	EXPECT_NEAR(terrain_light_table[240].green, 0.7f, 1e-6f);
	EXPECT_NEAR(terrain_light_table[240].blue, 0.85f, 1e-6f);
	EXPECT_EQ(terrain_light_table[240].colour, 0xffb2d8u);
	// facing away keeps the ambient
	EXPECT_NEAR(terrain_light_table[253].red, 0.25f, 1e-6f);
	EXPECT_NEAR(terrain_light_table[253].green, 0.5f, 1e-6f);
	clear_light_list();
	destroy_light(sun);
}

TEST_F(terrain_draw_test, the_2d_map_draws_every_sector_the_rectangle_touches_once)
{
	test_terrain_map map;
	map.columns = 2;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 255, 0, 0), make_coloured_sector(TERRAIN_TYPE_LAND, 0, 0, 255)};
	// a mountain in the second sector: heights play no part
	map.sectors[1].points[2].height = 5000;
	load(map);
	set_2d_terrain_map_texture_flag(0);
	// x2 < x1: the columns are walked downward
	set_2d_terrain_map_dimensions(4095.0f, 0.0f, 0.0f, 2047.0f, 0.0f, 0.0f, (float)width - 1.0f, (float)height - 1.0f);
	begin_d3d_scene();
	draw_2d_terrain_map();
	end_d3d_scene();
	// world x runs right to left here: the first sector on the right, red; the second blue
	EXPECT_EQ(red(width - 10, height / 2), 31);
	EXPECT_EQ(blue(width - 10, height / 2), 0);
	EXPECT_EQ(blue(10, height / 2), 31);
	EXPECT_EQ(red(10, height / 2), 0);

	// a rectangle reaching beyond the map draws only what is on it
	std::fill(target_colour.begin(), target_colour.end(), 0);
	set_2d_terrain_map_dimensions(-4096.0f, 0.0f, 4095.0f, 2047.0f, 0.0f, 0.0f, (float)width - 1.0f, (float)height - 1.0f);
	begin_d3d_scene();
	draw_2d_terrain_map();
	end_d3d_scene();
	EXPECT_EQ(pixel(10, height / 2), 0);
	EXPECT_EQ(red(width / 2 + 10, height / 2), 31);
	set_2d_terrain_map_texture_flag(1);
}

}  // namespace

// ---- trees and static objects in the scene ----

namespace {

struct drawn_tree
{
	std::string what;
	vec3d position, scale;
	int translucency;
};

std::map<const object_3d_instance *, int> instance_visibility;
std::vector<drawn_tree> instance_draws;

int translucency_of(const object_3d_instance *i)
{
	return (int)((i->flags & INSTANCE_FLAG_ALPHA_MASK) >> INSTANCE_FLAG_ALPHA_SHIFT);
}

void record_draw(const char *what, const object_3d_instance *i)
{
	instance_draws.push_back({what, i->position, i->scale, translucency_of(i)});
}

const object_3d_scene_functions scene_instance_functions =
{
	[](object_3d_instance *) { return 0.0f; },
	[](const object_3d_instance *i) { return i->position.y; },
	[](const object_3d_instance *) { return 1; },
	[](object_3d_instance *i) { return instance_visibility[i]; },
	[](object_3d_instance *) { return 0; },
	[](object_3d_instance *) {},
	[](object_3d_instance *i, int, int) { record_draw("draw", i); },
	[](object_3d_instance *i) { record_draw("shadow", i); },
	[](object_3d_instance *) {},
};

struct terrain_scene_test : terrain_draw_test
{
	void SetUp() override
	{
		terrain_draw_test::SetUp();
		set_object_3d_scene_functions(&scene_instance_functions);
		instance_visibility.clear();
		instance_draws.clear();
		reset_3d_scene_lists();
	}
	void TearDown() override
	{
		set_object_3d_scene_functions(nullptr);
		reset_3d_scene_lists();
		set_terrain_3d_sector_scan_radius(5);
		terrain_draw_test::TearDown();
	}

	// Level with the ground at height 100, looking along x.
	void look_along_x(float x, float z)
	{
		eye.position = {x, 100.0f, z};
		get_3d_transformation_matrix(eye.attitude, 1.5707963f, 0.0f, 0.0f);
		set_3d_active_environment(environment);
	}

	static std::vector<const scene_node *> nodes_of_type(int type)
	{
		std::vector<const scene_node *> found;
		for (int i = 0; i < scene_lists.nodes_used; i++)
			if (scene_nodes[i].type == type)
				found.push_back(&scene_nodes[i]);
		return found;
	}
};

// A tree at a distance along x from an eye at the centre of sector (0, 0), its foot
// level with the eye; x in thirty-seconds from the centre of its sector.
test_terrain_tree tree_at(float distance, int size_bits)
{
	const float x = 1024.0f + distance;
	const float centre = std::floor(x / 2048.0f) * 2048.0f + 1024.0f;
	return {(int)std::lround((x - centre) * 32.0f), 0, 200, 0, size_bits};
}

}  // namespace

TEST_F(terrain_scene_test, trees_fade_to_1000_units_and_far_trees_show_to_4000)
{
	test_terrain_map map;
	map.columns = 3;
	map.trees = true;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 40, 50, 60), make_coloured_sector(TERRAIN_TYPE_LAND, 40, 50, 60), {}};
	// the last sector has no mesh, only trees
	map.sectors[2].colours = {1, 2, 3};
	map.sectors[0].trees = {tree_at(999.0f, 10), tree_at(1000.0f, 10)};
	map.sectors[2].trees = {tree_at(3999.0f, 0x80 | 20), tree_at(4000.0f, 0x80 | 20)};
	load(map);
	look_along_x(1024.0f, 1024.0f);
	insert_terrain_3d_into_scene();

	const auto trees = nodes_of_type(SCENE_NODE_TYPE_TREE);
	ASSERT_EQ(trees.size(), 2u);
	EXPECT_NEAR(trees[0]->payload.values[0], 2023.0f, 0.01f);
	EXPECT_NEAR(trees[0]->payload.values[1], 100.0f, 0.01f);
	EXPECT_NEAR(trees[0]->payload.values[4], 0.255f, 0.01f);
	EXPECT_NEAR(trees[0]->depth, 999.0f, 0.01f);
	EXPECT_EQ(get_terrain_3d_tree_node_colour(trees[0]), 0x28323c);
	EXPECT_NEAR(trees[1]->payload.values[0], 5023.0f, 0.01f);
	EXPECT_EQ(trees[1]->payload.values[4], 255.0f);
	EXPECT_EQ(get_terrain_3d_tree_node_colour(trees[1]), 0x010203);
	EXPECT_NEAR(trees[1]->payload.values[3], get_terrain_tree_height(&terrain_3d_map.tree_sectors[0][2].data[0]), 1e-4f);
	// the mesh-less sector makes no sector node
	EXPECT_EQ(nodes_of_type(SCENE_NODE_TYPE_TERRAIN_SECTOR).size() + nodes_of_type(SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED).size()
			+ nodes_of_type(SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED).size(),
		2u);

	// looking away, the sectors ahead are culled and their trees with them
	reset_3d_scene_lists();
	get_3d_transformation_matrix(eye.attitude, -1.5707963f, 0.0f, 0.0f);
	set_terrain_3d_sector_scan_radius(2);
	eye.position.x = 500.0f;
	insert_terrain_3d_into_scene();
	EXPECT_TRUE(nodes_of_type(SCENE_NODE_TYPE_TREE).empty());
}

TEST_F(terrain_scene_test, a_tree_is_drawn_placed_scaled_and_faded_with_its_shadow)
{
	test_terrain_map map;
	map.trees = true;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 40, 50, 60)};
	map.sectors[0].trees = {tree_at(500.0f, 10)};
	load(map);
	ASSERT_NE(terrain_3d_map.tree_object, nullptr);
	scene_node node{};
	node.type = SCENE_NODE_TYPE_TREE;
	node.payload.values[0] = 10.0f;
	node.payload.values[1] = 20.0f;
	node.payload.values[2] = 30.0f;
	node.payload.values[3] = 7.5f;
	node.payload.values[4] = 200.9f;
	node.payload.values[5] = (float)0x102030;
	object_3d_shadow_flag = 1;
	draw_terrain_3d_tree(&node);
	ASSERT_EQ(instance_draws.size(), 2u);
	EXPECT_EQ(instance_draws[0].what, "shadow");
	EXPECT_EQ(instance_draws[0].translucency, 130);   // 200 x 0.65
	EXPECT_EQ(instance_draws[1].what, "draw");
	EXPECT_EQ(instance_draws[1].translucency, 200);
	EXPECT_EQ(instance_draws[1].position.z, 30.0f);
	EXPECT_EQ(instance_draws[1].scale.y, 7.5f);

	// without shadows only the tree; a rejected tree not at all
	instance_draws.clear();
	object_3d_shadow_flag = 0;
	draw_terrain_3d_tree(&node);
	EXPECT_EQ(instance_draws.size(), 1u);
	instance_draws.clear();
	instance_visibility[terrain_3d_map.tree_object] = 3;
	draw_terrain_3d_tree(&node);
	EXPECT_TRUE(instance_draws.empty());
}

TEST_F(terrain_scene_test, static_objects_are_filed_by_sector_and_inserted_even_where_the_ground_is_culled)
{
	test_terrain_map map;
	map.columns = 2;
	map.sectors = {make_coloured_sector(TERRAIN_TYPE_LAND, 1, 1, 1), make_coloured_sector(TERRAIN_TYPE_LAND, 1, 1, 1)};
	load(map);
	allocate_terrain_3d_sector_object_nodes(3);
	object_3d_instance *a = create_object_3d_instance(1), *b = create_object_3d_instance(1), *c = create_object_3d_instance(1);
	a->position = {100.0f, 0.0f, 100.0f};
	b->position = {200.0f, 0.0f, 200.0f};
	c->position = {3000.0f, 0.0f, 100.0f};
	insert_object_3d_instance_into_terrain_3d_sector(a);
	insert_object_3d_instance_into_terrain_3d_sector(b);
	insert_object_3d_instance_into_terrain_3d_sector(c);
	// the later one first
	const terrain_3d_sector *first = get_terrain_3d_sector_record(0, 0);
	ASSERT_NE(first->objects, nullptr);
	EXPECT_EQ(first->objects->object, b);
	EXPECT_EQ(first->objects->next->object, a);
	EXPECT_EQ(get_terrain_3d_sector_record(1, 0)->objects->object, c);
	// a full pool and a place off the map are refused
	object_3d_instance *d = create_object_3d_instance(1);
	EXPECT_FATAL(insert_object_3d_instance_into_terrain_3d_sector(d), "More static objects than the 3 sector object nodes allocated");
	d->position = {-5.0f, 0.0f, 100.0f};
	allocate_terrain_3d_sector_object_nodes(1);
	EXPECT_FATAL(insert_object_3d_instance_into_terrain_3d_sector(d), "Static object off the terrain (x = -5.00, z = 100.00)");
	destroy_object_3d_instance(d);
	// the population's loading again: the lists emptied, then the nodes it needs
	reset_terrain_3d_sector_object_lists();
	allocate_terrain_3d_sector_object_nodes(3);
	insert_object_3d_instance_into_terrain_3d_sector(a);
	insert_object_3d_instance_into_terrain_3d_sector(b);
	insert_object_3d_instance_into_terrain_3d_sector(c);

	// looking up into the sky: no ground, but the objects the instance drawing keeps
	eye.position = {1024.0f, 500.0f, 1024.0f};
	get_3d_transformation_matrix(eye.attitude, 0.0f, 1.5707963f, 0.0f);
	set_3d_active_environment(environment);
	instance_visibility[a] = 3;
	insert_terrain_3d_into_scene();
	EXPECT_TRUE(nodes_of_type(SCENE_NODE_TYPE_TERRAIN_SECTOR).empty());
	const auto objects = nodes_of_type(SCENE_NODE_TYPE_TERRAIN_SECTOR_OBJECT);
	ASSERT_EQ(objects.size(), 2u);
	EXPECT_EQ(objects[0]->payload.object.instance, b);
	EXPECT_NEAR(objects[0]->depth, get_terrain_3d_sector_centre_depth(0, 0) + 4096.0f, 0.01f);
	EXPECT_EQ(objects[1]->payload.object.instance, c);
	// unloading destroys the instances the lists hold
	unload_3d_terrain();
	EXPECT_EQ(terrain_3d_map.sectors, nullptr);
}

// A flat sector of 8 x 8 squares of land with its detail layer, seen low along the ground where
// the layer fades: the layer covers every pixel of the ground it lies on, as it does with
// no depth test at all, shared triangle edges included.
TEST_F(terrain_draw_test, the_detail_layer_covers_its_ground_along_every_shared_edge)
{
	test_terrain_map map;
	test_terrain_sector s;
	for (int i = 0; i <= 8; i++)
		for (int k = 0; k <= 8; k++)
			s.points.push_back({-16384 + k * 4096, -16384 + i * 4096, 100, 240, 0});
	for (int i = 0; i < 8; i++)
		for (int k = 0; k < 8; k++)
		{
			const int a = i * 9 + k;
			s.polygons.push_back({TERRAIN_TYPE_LAND, {a, a + 9, a + 10, a + 1}});
		}
	s.colours = {200, 40, 40};
	s.minimum_height = s.maximum_height = s.centre_height = 100;
	map.sectors = {s};
	load(map);
	// the land's textures: a ground of one colour and a white detail, each of one level
	auto make_texture = [](int index, int size, std::uint16_t texel) {
		system_texture &t = system_textures[index];
		t.type = TEXTURE_TYPE_COLOUR;
		t.in_use = 1;
		t.width = t.height = size;
		t.texture = raster_create_texture(RASTER_TEXEL_565, size, size, 1);
		std::uint16_t *texels = raster_get_texture_texels(t.texture, 0, nullptr);
		for (int i = 0; i < size * size; i++)
			texels[i] = (i + i / size) & 1 ? texel : (std::uint16_t)(texel & 0xE79C);
		raster_texture_changed(t.texture);
	};
	make_texture(797, 256, 0xF800);
	make_texture(988, 64, 0xFFFF);
	set_d3d_hardware_texture_function(nullptr);
	const int kept = d3d_state.modulate_alpha_blending;
	d3d_state.modulate_alpha_blending = 1;
	set_terrain_type_drawing_mode(0);
	set_terrain_type_drawing_mode(1);
	eye.position = {1024.0f, 40.0f, 20.0f};
	get_3d_transformation_matrix(eye.attitude, 0.3f, -0.25f, 0.0f);
	auto picture = [&](bool depth_test) {
		std::fill(target_colour.begin(), target_colour.end(), 0);
		std::fill(target_depth.begin(), target_depth.end(), 0xffff);
		begin_d3d_scene();
		set_d3d_default_render_states();
		set_d3d_render_state(D3DRENDERSTATE_ZENABLE, depth_test ? 1 : 0);
		set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
		set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
		prepare_terrain_3d_frame();
		draw_terrain_3d_sector(0, 0, TERRAIN_3D_SECTOR_UNCLIPPED, 0);
		end_d3d_scene();
		return target_colour;
	};
	const std::vector<std::uint16_t> tested = picture(true), open = picture(false);
	int ground = 0, lost = 0;
	for (std::size_t i = 0; i < tested.size(); i++)
	{
		ground += open[i] != 0;
		lost += tested[i] != open[i];
	}
	EXPECT_GT(ground, width * height / 3);
	EXPECT_EQ(lost, 0);
	for (int index : {797, 988})
	{
		raster_destroy_texture(system_textures[index].texture);
		system_textures[index] = {};
	}
	d3d_state.modulate_alpha_blending = kept;
	set_terrain_type_drawing_mode(1);
}
