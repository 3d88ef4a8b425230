// 3D line lists: the frame's stores, segments in the scene and their drawing.

#include <vector>

#include "tests/3d/device_fixture.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_lines.h"
#include "engine/3d/3d_scene.h"

namespace
{
using line_lists = device_fixture<64, 48>;

// Counts the line segment nodes in the two opaque lists, below and above the clouds, walking each
// from its far end towards the eye. Nodes of other types are passed over.
int segments_in_scene(void)
{
	int n = 0;
	for (scene_node *node = scene_lists.opaque_below_clouds.far_end; node; node = node->nearer)
		n += node->type == SCENE_NODE_TYPE_LINE_SEGMENT;
	for (scene_node *node = scene_lists.opaque_above_clouds.far_end; node; node = node->nearer)
		n += node->type == SCENE_NODE_TYPE_LINE_SEGMENT;
	return n;
}

const colour red_line = make_colour(255, 0, 0, 255);
}

TEST_F(line_lists, the_stores_refuse_what_they_cannot_hold)
{
	reset_3d_line_lists();
	reset_3d_scene_lists();
	vec3d a = {0.0f, 0.0f, 10.0f}, b = {1.0f, 0.0f, 10.0f};
	for (int i = 0; i < MAX_3D_LINES; i++)
		ASSERT_EQ(insert_3d_line_into_scene(red_line, &a, &b), 1) << i;
	// A full store answers 0 and its count stays at the maximum, so a refused line leaves no
	// trace.
	EXPECT_EQ(insert_3d_line_into_scene(red_line, &a, &b), 0);
	EXPECT_EQ(get_number_of_3d_lines(), MAX_3D_LINES);

	reset_3d_line_lists();
	std::vector<vec3d> many(MAX_3D_LINE_POINTS + 1, a);
	// One point too many refuses the whole polyline: no part of it is stored and the point count
	// stays 0. Exactly the maximum still fits.
	EXPECT_EQ(insert_3d_unlit_polyline_into_scene(MAX_3D_LINE_POINTS + 1, red_line, many.data()), 0);
	EXPECT_EQ(get_number_of_3d_line_points(), 0);
	EXPECT_EQ(insert_3d_unlit_polyline_into_scene(MAX_3D_LINE_POINTS, red_line, many.data()), 1);
	EXPECT_EQ(get_number_of_3d_line_points(), MAX_3D_LINE_POINTS);
}

TEST_F(line_lists, segments_behind_the_eye_are_stored_only_when_something_is_in_front)
{
	reset_3d_line_lists();
	reset_3d_scene_lists();
	// Wholly behind: accepted, nothing kept.
	vec3d behind[2] = {{0.0f, 0.0f, -5.0f}, {1.0f, 0.0f, -8.0f}};
	// The result is 1 although nothing is stored, so 1 does not promise a stored line; only the
	// counts show that.
	EXPECT_EQ(insert_3d_polyline_into_scene(2, 0.0f, 0, red_line, behind), 1);
	EXPECT_EQ(get_number_of_3d_lines(), 0);
	// Both ends exactly at the near distance: stored, no segment.
	vec3d at_near[2] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
	// The near distance is 1. A point lying on it is enough for the line to be stored, but a
	// segment needs an end beyond it.
	EXPECT_EQ(insert_3d_polyline_into_scene(2, 0.0f, 0, red_line, at_near), 1);
	EXPECT_EQ(get_number_of_3d_lines(), 1);
	EXPECT_EQ(segments_in_scene(), 0);
	// Three points: two segments, depth their mean plus the bias, filed by the first end.
	vec3d path[3] = {{0.0f, 0.0f, 10.0f}, {0.0f, 7000.0f, 30.0f}, {0.0f, 0.0f, -10.0f}};
	// The middle point, at 7000, is above this height. Segment 0 starts at height 0 and is filed
	// below: (10 + 30) / 2 + 100 = 120. Segment 1 starts at 7000 and is filed above: (30 - 10) / 2
	// + 100 = 110, its end behind the eye counting with its negative depth.
	set_3d_scene_cloud_height(6000.0f);
	EXPECT_EQ(insert_3d_polyline_into_scene(3, 100.0f, 0, red_line, path), 1);
	ASSERT_NE(scene_lists.opaque_below_clouds.far_end, nullptr);
	ASSERT_NE(scene_lists.opaque_above_clouds.far_end, nullptr);
	EXPECT_FLOAT_EQ(scene_lists.opaque_below_clouds.far_end->depth, 120.0f);
	EXPECT_FLOAT_EQ(scene_lists.opaque_above_clouds.far_end->depth, 110.0f);
	EXPECT_EQ(scene_lists.opaque_above_clouds.far_end->payload.line.segment, 1);
}

TEST_F(line_lists, a_line_through_the_near_plane_is_drawn_clipped_in_its_colour)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	reset_3d_line_lists();
	reset_3d_scene_lists();
	// With the depth test and dithering off, each pixel of the line holds its exact colour, so it
	// can be compared with 0x07E0, full green in 5-6-5.
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
	// Along the floor from behind the eye to far ahead: from the bottom edge up the middle.
	vec3d path[2] = {{0.0f, -1.0f, -5.0f}, {0.0f, -1.0f, 100.0f}};
	ASSERT_EQ(insert_3d_polyline_into_scene(2, 0.0f, 0, make_colour(0, 255, 0, 0), path), 1);
	ASSERT_EQ(segments_in_scene(), 1);
	// Lights do not touch an unlit line.
	light_colour bright = {5.0f, 5.0f, 5.0f, 0.0f};
	vec3d up = {0.0f, 1.0f, 0.0f};
	set_3d_directional_light(environment, &bright, &up, 0);
	set_3d_active_environment(environment);
	draw_3d_scene();
	end_d3d_scene();
	int lit = 0;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			if (pixel(x, y))
			{
				EXPECT_EQ(pixel(x, y), 0x07E0) << x << ", " << y;
				EXPECT_NEAR(x, width / 2, 1) << y;
				// The floor lies below the eye, so the line stays under the middle row and only
				// nears it with distance.
				EXPECT_GT(y, height / 2) << x;
				lit++;
			}
	EXPECT_GT(lit, 15);
	// The bottom row is lit because the segment is cut at the near plane; dropping it for its end
	// behind the eye would leave the picture empty.
	EXPECT_EQ(green(width / 2, height - 1), 63);
}

TEST_F(line_lists, a_lit_line_takes_the_light_across_it)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	reset_3d_line_lists();
	reset_3d_scene_lists();
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
	// A horizontal line ahead; a light from the eye's side lights it fully, one from
	// behind it not at all.
	vec3d path[2] = {{-5.0f, 0.0f, 10.0f}, {5.0f, 0.0f, 10.0f}};
	// The direction points towards the light. With z at -1 the light is on the eye's side and red
	// reaches 31, the most that five bits hold; with z at 1 it is behind the line and adds
	// nothing.
	struct { float toward_z; int expected_red; } cases[] = {{-1.0f, 31}, {1.0f, 0}};
	for (const auto &c : cases)
	{
		// Without ambient light the red that is read back comes from the directional light alone.
		environment->ambient_light = {0.0f, 0.0f, 0.0f, 0.0f};
		light_colour white = {1.0f, 1.0f, 1.0f, 0.0f};
		vec3d direction = {0.0f, 0.0f, c.toward_z};
		set_3d_directional_light(environment, &white, &direction, 0);
		set_3d_active_environment(environment);
		// Both the line store and the scene lists are emptied, or the second pass would draw the
		// first pass's line as well.
		reset_3d_line_lists();
		reset_3d_scene_lists();
		std::fill(colour.begin(), colour.end(), 0);
		ASSERT_EQ(insert_3d_polyline_into_scene(2, 0.0f, 1, make_colour(255, 0, 0, 0), path), 1);
		draw_3d_scene();
		flush_d3d_line_buffer();
		end_d3d_scene();
		// The scene had to end before the pixel is read. A new one is opened and its states set
		// again so that the next pass, like the first, starts inside a scene; the end after the
		// loop closes the last one.
		ASSERT_EQ(begin_d3d_scene(), 1);
		set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
		set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
		EXPECT_EQ(red(width / 2, height / 2), c.expected_red) << c.toward_z;
	}
	end_d3d_scene();
}
