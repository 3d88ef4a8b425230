// Vertex batches, commits and the emitters.

#include "tests/d3d/d3d_fixture.h"
#include "tests/support/test_support.h"

namespace
{
// Reserves room in the triangle batch, then commits n vertices without writing them, so tests that
// use it check counts and indices, not pixels. The reserve call is where a batch over the limit
// gets flushed; the commit adds to whatever is pending.
void add_fan(int n)
{
	get_d3d_triangle_vertices();
	commit_d3d_triangle_fan(n);
}
}

// The limit is tested when vertices are asked for, not when they are committed. 64 fans of 4 make
// exactly 256, which stays; a further fan of 3 makes 259, and the next request sends them off and
// starts from 0.
TEST_F(device_test, batch_flushes_above_256_vertices)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	for (int i = 0; i < 64; i++)
		add_fan(4);
	EXPECT_EQ(triangle_batch.vertex_count, 256);
	get_d3d_triangle_vertices();   // 256 present: no flush
	EXPECT_EQ(triangle_batch.vertex_count, 256);
	EXPECT_EQ(d3d_state.statistics.flushes, 0);
	add_fan(1 + 0);                // fewer than 3: nothing committed
	add_fan(3);
	EXPECT_EQ(triangle_batch.vertex_count, 259);
	// Remembered because a flush that had something to draw moves on to another buffer.
	int buffer = triangle_batch.current_buffer;
	get_d3d_triangle_vertices();   // 259 present: flushed first
	EXPECT_EQ(triangle_batch.vertex_count, 0);
	EXPECT_EQ(triangle_batch.index_count, 0);
	EXPECT_EQ(d3d_state.statistics.flushes, 1);
	EXPECT_NE(triangle_batch.current_buffer, buffer);
	end_d3d_scene();
}

// Each primitive's indices are offset by the vertices already in the batch: the fan owns 0 to 2,
// so the strip starts at 3. The strip's second triangle is listed as 6, 5, 4 because alternate
// strip triangles wind the opposite way and have to be turned round.
TEST_F(device_test, fan_strip_and_line_indices)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	add_fan(3);
	get_d3d_triangle_vertices();
	commit_d3d_triangle_strip(4);
	const std::uint16_t expected[] = {0, 1, 2, 3, 4, 5, 6, 5, 4};
	ASSERT_EQ(triangle_batch.index_count, 9);
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(get_d3d_triangle_index_list()[i], expected[i]) << i;
	get_d3d_line_vertices();
	commit_d3d_line();
	get_d3d_line_vertices();
	commit_d3d_line();
	const std::uint16_t lines[] = {0, 1, 2, 3};
	ASSERT_EQ(line_batch.index_count, 4);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(line_batch.indices[i], lines[i]);
	// One from the fan and two from the strip; lines are not counted.
	EXPECT_EQ(d3d_state.statistics.triangles, 3);
	end_d3d_scene();
}

TEST_F(device_test, flushing_an_empty_batch_keeps_its_buffer)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	int buffer = triangle_batch.current_buffer;
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
	EXPECT_EQ(triangle_batch.current_buffer, buffer);
	EXPECT_EQ(d3d_state.statistics.flushes, 0);
	end_d3d_scene();
}

TEST_F(device_test, state_changes_draw_batches_with_their_own_states)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	set_d3d_untextured_flat_shading();
	clip_face left({{0, 0}, {32, 0}, {32, 48}, {0, 48}});
	draw_d3d_flat_polygon(left.list(), 0xFFFF0000, 0xFF000000);
	// Blending set after the first polygon must not reach it.
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
	clip_face right({{32, 0}, {64, 0}, {64, 48}, {32, 48}});
	draw_d3d_flat_polygon(right.list(), 0x00FF0000, 0xFF000000);
	// Blending goes off again before the scene ends. Had the right face been left waiting and
	// drawn with this state, pixel (50, 10) would come out red.
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	end_d3d_scene();
	EXPECT_EQ(pixel(10, 10), 0xF800);
	EXPECT_EQ(pixel(50, 10), 0x0000);   // alpha 0 over black
}

TEST_F(device_test, point_list_draws_after_pending_primitives)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	// With the depth test off, drawing order alone decides which colour the star's pixel ends
	// with.
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	clip_face face({{0, 0}, {64, 0}, {64, 48}, {0, 48}});
	draw_d3d_flat_polygon(face.list(), 0xFFFF0000, 0xFF000000);
	tl_vertex star{5.0f, 5.0f, 0.5f, 1.0f, 0xFF0000FF, 0xFF000000, 0, 0};
	draw_d3d_point_list(1, &star);
	end_d3d_scene();
	EXPECT_EQ(pixel(5, 5), 0x001F);
	EXPECT_EQ(pixel(6, 5), 0xF800);
}

TEST_F(device_test, emitted_vertices)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	set_d3d_zbuffer_constant(1.0f);
	// At z = 4 the face has q = 0.25, which is what rhw receives and what is taken from the
	// constant 1.0 to give 0.75.
	clip_face face({{1, 2}, {10, 2}, {10, 9}}, 4.0f, 0x80808080);
	face.v[1].fog = 0x40;
	face.v[1].specular = 0x22;
	face.v[1].u = 0.75f;
	draw_d3d_textured_lit_fogged_polygon(face.list(), 0);
	const tl_vertex &v = triangle_batch.locked_vertices[1];
	EXPECT_EQ(v.x, 10.0f);
	EXPECT_EQ(v.rhw, 0.25f);
	EXPECT_EQ(v.z, 0.75f);   // constant - q
	EXPECT_EQ(v.u, 0.75f);
	EXPECT_EQ(v.diffuse, 0x80808080u);
	// Fog 0x40 fills the top byte and the single specular value 0x22 is repeated in the other
	// three.
	EXPECT_EQ(v.specular, 0x40222222u);

	// Intensities past 1 are held at 255, never carried into the next channel.
	draw_d3d_gouraud_polygon(face.list(), 2.0f, 0.5f, -1.0f);
	// Vertices 0 to 2 belong to the first polygon. The vertex colour's 0x80 is scaled per channel:
	// 128 x 2.0 = 256 is held at 255, 128 x 0.5 = 64 is 0x40, and the negative one becomes 0.
	EXPECT_EQ(triangle_batch.locked_vertices[3].diffuse, 0x00FF4000u);
	set_d3d_polygon_colour(300.0f, 64.9f, -5.0f, 255.0f);
	EXPECT_EQ(d3d_polygon_colour, 0xFFFF4000u);

	// A line writes the second vertex of the pair first.
	clip_face pair({{3, 4}, {20, 30}});
	draw_d3d_flat_line(pair.list(), 0xFF123456);
	EXPECT_EQ(line_batch.locked_vertices[0].x, 20.0f);
	EXPECT_EQ(line_batch.locked_vertices[1].x, 3.0f);
	EXPECT_EQ(line_batch.locked_vertices[0].specular, d3d_state.constant_fog_value);
	end_d3d_scene();
}

TEST_F(device_test, oversized_polygon_is_refused)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	std::vector<clip_vertex> many(600);
	for (size_t i = 0; i < many.size(); i++)
	{
		many[i] = clip_vertex{};
		many[i].q = 1.0f;
		many[i].next = i + 1 < many.size() ? &many[i + 1] : nullptr;
	}
	EXPECT_FATAL(draw_d3d_flat_polygon(many.data(), 0, 0), "does not fit");
	end_d3d_scene();
}

// A state set to the value it holds leaves the primitives batched before it pending; what
// is drawn after it must still land over them.
TEST_F(device_test, a_state_set_again_keeps_the_drawing_order)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	set_d3d_untextured_flat_shading();
	const tl_vertex blue[4] = {{0, 0, 0.5f, 1.0f, 0xFF0000FF, 0xFF000000, 0, 0}, {64, 0, 0.5f, 1.0f, 0xFF0000FF, 0xFF000000, 0, 0},
		{64, 48, 0.5f, 1.0f, 0xFF0000FF, 0xFF000000, 0, 0}, {0, 48, 0.5f, 1.0f, 0xFF0000FF, 0xFF000000, 0, 0}};

	// a fan drawn straight to the device after a batched face
	clip_face left({{0, 0}, {32, 0}, {32, 48}, {0, 48}});
	draw_d3d_flat_polygon(left.list(), 0xFFFF0000, 0xFF000000);
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	d3d_draw_triangle_fan(blue, 4);

	// a face batched after a batched line
	clip_vertex line[2] = {};
	// The line runs along y = 10 from x = 40 to 60, so pixel (50, 10) shows white if the line is
	// drawn after the green face, while (50, 20) lies off it.
	line[0].screen_x = 40.0f, line[0].screen_y = 10.0f, line[0].q = 0.5f, line[0].z = 2.0f, line[0].fog = 255;
	line[1] = line[0];
	line[1].screen_x = 60.0f;
	line[0].next = &line[1];
	draw_d3d_flat_line(line, 0xFFFFFFFF);
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	clip_face right({{32, 0}, {64, 0}, {64, 48}, {32, 48}});
	draw_d3d_flat_polygon(right.list(), 0xFF00FF00, 0xFF000000);
	end_d3d_scene();
	EXPECT_EQ(pixel(10, 10), 0x001F);
	EXPECT_EQ(pixel(50, 10), 0x07E0);
	EXPECT_EQ(pixel(50, 20), 0x07E0);
}
