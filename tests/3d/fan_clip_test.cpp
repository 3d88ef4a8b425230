// The shared-edge fan clipper: the same picture as clipping the fan triangle by
// triangle, each pixel drawn once; shared edges cut once; fans too large for its arrays
// handed back to the per-triangle path.

#include "tests/3d/device_fixture.h"

#include <cmath>
#include <vector>

#include "engine/3d/3d_fan_clip.h"

namespace {

using fan_clip = device_fixture<96, 72>;

constexpr std::uint32_t red_32 = 0xFF200000;   // 4 in five bits

struct view_point
{
	float x, y, z;
};

// n points round a circle in a tilted plane, in view space.
std::vector<view_point> fan_points(int n, float cx, float cy, float cz, float radius, float tilt)
{
	std::vector<view_point> p;
	for (int i = 0; i < n; i++)
	{
		const float a = 6.2831853f * (float)i / (float)n;
		const float x = cx + radius * std::cos(a), y = cy + radius * std::sin(a) * std::cos(tilt);
		p.push_back({x, y, cz + radius * std::sin(a) * std::sin(tilt)});
	}
	return p;
}

clip_vertex scaled_vertex(const view_point &p)
{
	return make_view_vertex(p.x, p.y, p.z, 0.0f, 0.0f, red_32);
}

// The fan's input: plain view x and y.
int load_fan(const std::vector<view_point> &points)
{
	int code_or = 0;
	for (std::size_t i = 0; i < points.size(); i++)
	{
		clip_vertex v = scaled_vertex(points[i]);
		v.x = points[i].x;
		v.y = points[i].y;
		fan_clip_vertices[i] = v;
		code_or |= v.outcode;
	}
	return code_or;
}

// The polygon clipper's road: each fan triangle on its own.
void draw_per_triangle(const std::vector<view_point> &points)
{
	for (std::size_t k = 0; k + 2 < points.size(); k++)
		draw_clipped_flat_triangle(scaled_vertex(points[0]), scaled_vertex(points[k + 1]), scaled_vertex(points[k + 2]));
}

// The fan clipper's result, each polygon linked from its indices.
void draw_fan_result(void)
{
	const int *index = fan_clip_polygon_indices;
	for (int p = 0; p < fan_clip_polygon_count; p++)
	{
		const int n = fan_clip_polygon_vertex_counts[p];
		std::vector<clip_vertex> v((std::size_t)n);
		for (int i = 0; i < n; i++)
		{
			v[(std::size_t)i] = fan_clip_vertices[index[i]];
			v[(std::size_t)i].next = i + 1 < n ? &v[(std::size_t)i + 1] : nullptr;
		}
		draw_d3d_flat_polygon(v.data(), red_32, 0xFF000000);
		index += n;
	}
}

template <typename F>
std::vector<std::uint16_t> picture(F draw)
{
	std::fill(fan_clip::colour.begin(), fan_clip::colour.end(), 0);
	EXPECT_EQ(begin_d3d_scene(), 1);
	set_additive_untextured_states();
	draw();
	end_d3d_scene();
	return fan_clip::colour;
}

}  // namespace

TEST_F(fan_clip, TheSamePictureAsClippingEachTriangle)
{
	struct
	{
		const char *what;
		int n;
		float cx, cy, cz, radius, tilt;
	} cases[] = {
		{"inside the view", 7, 0.0f, 0.0f, 20.0f, 4.0f, 0.3f},
		{"over every screen edge", 9, 1.0f, -0.5f, 12.0f, 14.0f, 0.2f},
		{"through the near plane", 8, -1.0f, -2.0f, 2.0f, 6.0f, 1.3f},
		{"through the near plane and off the screen", 12, 3.0f, -1.0f, 4.0f, 25.0f, 1.1f},
		{"a floor from behind the eye", 6, 0.0f, -1.0f, 10.0f, 30.0f, 1.5707963f},
	};
	for (const auto &c : cases)
	{
		const std::vector<view_point> points = fan_points(c.n, c.cx, c.cy, c.cz, c.radius, c.tilt);
		const std::vector<std::uint16_t> expected = picture([&] { draw_per_triangle(points); });
		const std::vector<std::uint16_t> drawn = picture([&] {
			const int code_or = load_fan(points);
			ASSERT_EQ(clip_3d_triangle_fan(c.n, code_or), 1) << c.what;
			draw_fan_result();
		});
		int covered = 0;
		for (std::size_t i = 0; i < drawn.size(); i++)
		{
			ASSERT_LE(drawn[i] >> 11, 4) << c.what << ": a pixel drawn twice at " << i;
			covered += drawn[i] != 0;
		}
		EXPECT_GT(covered, 50) << c.what;
		EXPECT_EQ(drawn, expected) << c.what;
	}
}

TEST_F(fan_clip, ASharedSpokeIsCutOnceForBothTriangles)
{
	// four points, only point 2 behind the near plane: the spoke 0-2 is cut once
	const std::vector<view_point> points = {{0.0f, -1.0f, 6.0f}, {3.0f, -1.0f, 8.0f}, {0.0f, -1.0f, 0.5f}, {-3.0f, -1.0f, 8.0f}};
	const int code_or = load_fan(points);
	ASSERT_TRUE(code_or & CLIP_NEAR);
	ASSERT_EQ(clip_3d_triangle_fan(4, code_or), 1);
	ASSERT_EQ(fan_clip_polygon_count, 2);
	EXPECT_EQ(fan_clip_polygon_vertex_counts[0], 4);
	EXPECT_EQ(fan_clip_polygon_vertex_counts[1], 4);
	std::vector<int> first(fan_clip_polygon_indices, fan_clip_polygon_indices + 4), second(fan_clip_polygon_indices + 4, fan_clip_polygon_indices + 8);
	int shared_new = 0;
	for (int a : first)
		for (int b : second)
			shared_new += a == b && a >= 4;
	EXPECT_EQ(shared_new, 1) << "one new vertex on the spoke, used by both";
}

TEST_F(fan_clip, WholeAndHiddenFans)
{
	std::vector<view_point> inside = fan_points(6, 0.0f, 0.0f, 20.0f, 3.0f, 0.0f);
	ASSERT_EQ(clip_3d_triangle_fan(6, load_fan(inside)), 1);
	ASSERT_EQ(fan_clip_polygon_count, 4);
	for (int k = 0; k < 4; k++)
	{
		EXPECT_EQ(fan_clip_polygon_vertex_counts[k], 3);
		EXPECT_EQ(fan_clip_polygon_indices[3 * k], 0);
		EXPECT_EQ(fan_clip_polygon_indices[3 * k + 1], k + 1);
		EXPECT_EQ(fan_clip_polygon_indices[3 * k + 2], k + 2);
	}
	// all beyond the left edge
	std::vector<view_point> left = fan_points(6, -40.0f, 0.0f, 20.0f, 3.0f, 0.0f);
	ASSERT_EQ(clip_3d_triangle_fan(6, load_fan(left)), 1);
	EXPECT_EQ(fan_clip_polygon_count, 0);
	// all behind the eye
	std::vector<view_point> behind = fan_points(5, 0.0f, 0.0f, -10.0f, 3.0f, 0.0f);
	ASSERT_EQ(clip_3d_triangle_fan(5, load_fan(behind)), 1);
	EXPECT_EQ(fan_clip_polygon_count, 0);
}

TEST_F(fan_clip, FansTooLargeForTheArraysFallBackToThePerTrianglePath)
{
	// 65 triangles: more than the polygon list holds
	std::vector<view_point> many = fan_points(FAN_CLIP_MAX_POLYGONS + 3, 0.0f, 0.0f, 20.0f, 3.0f, 0.0f);
	EXPECT_EQ(clip_3d_triangle_fan((int)many.size(), load_fan(many)), 0);
	EXPECT_EQ(fan_clip_polygon_count, 0);

	// 64 triangles, all inside: 192 indices fit
	std::vector<view_point> most = fan_points(FAN_CLIP_MAX_POLYGONS + 2, 0.0f, 0.0f, 20.0f, 3.0f, 0.0f);
	EXPECT_EQ(clip_3d_triangle_fan((int)most.size(), load_fan(most)), 1);
	EXPECT_EQ(fan_clip_polygon_count, FAN_CLIP_MAX_POLYGONS);

	// 64 slices of a floor from behind the eye out past the screen's edges: each cut by
	// the near plane and the bottom edge, each cut adding a closing edge, more edges
	// than the table holds; the fallback draws the same picture as the per-triangle road
	std::vector<view_point> wide = {{0.0f, -1.0f, -5.0f}};
	for (int i = 0; i <= FAN_CLIP_MAX_POLYGONS; i++)
	{
		const float a = -0.35f + 0.7f * (float)i / (float)FAN_CLIP_MAX_POLYGONS;
		wide.push_back({60.0f * std::sin(a), -1.0f, -5.0f + 60.0f * std::cos(a)});
	}
	const std::vector<std::uint16_t> expected = picture([&] { draw_per_triangle(wide); });
	const std::vector<std::uint16_t> drawn = picture([&] {
		if (clip_3d_triangle_fan((int)wide.size(), load_fan(wide)))
			draw_fan_result();
		else
			draw_per_triangle(wide);
	});
	EXPECT_EQ(clip_3d_triangle_fan((int)wide.size(), load_fan(wide)), 0);
	EXPECT_EQ(fan_clip_polygon_count, 0);
	EXPECT_EQ(drawn, expected);

	// fewer than three points: nothing to draw
	EXPECT_EQ(clip_3d_triangle_fan(2, 0), 1);
	EXPECT_EQ(fan_clip_polygon_count, 0);
}
