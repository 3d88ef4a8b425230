// Two faces sharing an edge, each clipped on its own and drawn with additive blending
// through the device: every pixel of their union is drawn exactly once.

#include "tests/3d/device_fixture.h"
#include "engine/3d/3d_vertex_lists.h"

namespace
{
using shared_edges = device_fixture<64, 48>;

constexpr std::uint32_t red_32 = 0xFF200000;   // 4 in five bits; twice is 8

clip_vertex view_vertex(float x, float y, float z)
{
	return make_view_vertex(x, y, z, 0.0f, 0.0f, red_32);
}

clip_vertex screen_view_vertex(float sx, float sy, float z)
{
	return make_screen_vertex(sx, sy, z, 0.0f, 0.0f, red_32);
}

}

TEST_F(shared_edges, a_quad_past_every_screen_edge_covers_each_pixel_once)
{
	// A quad in perspective that overhangs all four edges, split along a diagonal that
	// crosses the screen's edges; both faces list the diagonal, in opposite directions.
	struct { float x1, y1, x2, y2; float depths[4]; } cases[] =
	{
		{-20.0f, -15.0f, 90.0f, 70.0f, {20.0f, 60.0f, 35.0f, 9.0f}},
		{-5.0f, -40.0f, 70.0f, 90.0f, {3.0f, 90.0f, 20.0f, 7.0f}},
		{-1.0f, -1.0f, 65.0f, 49.0f, {5.0f, 5.0f, 5.0f, 5.0f}},
	};
	for (const auto &c : cases)
	{
		std::fill(colour.begin(), colour.end(), 0);
		ASSERT_EQ(begin_d3d_scene(), 1);
		set_additive_untextured_states();
		clip_vertex p = screen_view_vertex(c.x1, c.y1, c.depths[0]), q = screen_view_vertex(c.x2, c.y2, c.depths[1]);
		clip_vertex r = screen_view_vertex(c.x2, c.y1, c.depths[2]), s = screen_view_vertex(c.x1, c.y2, c.depths[3]);
		draw_clipped_flat_triangle(p, r, q);
		draw_clipped_flat_triangle(s, q, p);
		end_d3d_scene();
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++)
				ASSERT_EQ(red(x, y), 4) << x << ", " << y << " of case " << c.x1;
	}
}

TEST_F(shared_edges, a_floor_reaching_behind_the_eye_has_no_crack_along_its_diagonal)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	set_additive_untextured_states();
	// A floor under the eye from behind it to 50 ahead, wider than the view; the diagonal
	// crosses the near plane and the screen edges.
	clip_vertex a = view_vertex(-50.0f, -1.0f, -5.0f), b = view_vertex(50.0f, -1.0f, -5.0f), c = view_vertex(50.0f, -1.0f, 50.0f),
		d = view_vertex(-50.0f, -1.0f, 50.0f);
	draw_clipped_flat_triangle(a, b, c);
	draw_clipped_flat_triangle(c, d, a);
	end_d3d_scene();
	int covered = 0;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			ASSERT_LE(red(x, y), 4) << x << ", " << y;
			covered += red(x, y) == 4;
			// Below the floor's far edge every pixel is the floor's.
			if (y >= 27)
			{
				ASSERT_EQ(red(x, y), 4) << x << ", " << y;
			}
			if (y < 24)
			{
				ASSERT_EQ(red(x, y), 0) << x << ", " << y;
			}
		}
	EXPECT_GT(covered, 20 * width);
}
