// Edges are stepped down the rows from values worked out once per triangle; over long,
// nearly horizontal or nearly vertical edges that cross many tiles the stepping must not
// drift: every pixel is checked against coverage worked out directly for its centre.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "tests/raster/raster_fixture.h"

namespace
{
struct snapped
{
	std::int64_t x, y;   // 1/16 pixel
};

snapped snap_vertex(float x, float y)
{
	return snapped{(std::int64_t)std::floor(x * 16.0f + 0.5f), (std::int64_t)std::floor(y * 16.0f + 0.5f)};
}

// Whether the centre of pixel (px, py) is inside: the rows whose centres lie in [top, bottom)
// of the triangle, and on such a row the columns in [left edge, right edge), compared as
// exact fractions.
bool covers(const snapped v[3], int px, int py)
{
	const std::int64_t cx = 16 * (std::int64_t)px, cy = 16 * (std::int64_t)py;
	// The crossings of the two edges whose half-open y range holds the row, as n / d.
	std::int64_t n[2], d[2];
	int found = 0;
	for (int i = 0; i < 3; i++)
	{
		snapped a = v[i], b = v[(i + 1) % 3];
		if (a.y > b.y)
			std::swap(a, b);
		if (!(a.y <= cy && cy < b.y))
			continue;
		if (found == 2)
			return false;
		d[found] = b.y - a.y;
		n[found] = a.x * d[found] + (cy - a.y) * (b.x - a.x);
		found++;
	}
	if (found != 2)
		return false;
	// cx >= n / d  <=>  cx d >= n with d > 0.
	auto at_or_right = [&](int e) { return cx * d[e] >= n[e]; };
	// Which crossing is on the left: n0 / d0 <= n1 / d1.
	const bool first_left = (__int128)n[0] * d[1] <= (__int128)n[1] * d[0];
	const int left = first_left ? 0 : 1, right = 1 - left;
	return at_or_right(left) && !at_or_right(right);
}
}

TEST(raster_edges, long_thin_triangles_cover_what_their_edges_enclose)
{
	const int width = 300, height = 200;   // several tiles both ways
	test_target t(width, height);
	raster_state s = plain_state();
	raster_set_state(&s);
	std::mt19937 random(23);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	auto pick = [&](float lo, float hi) { return lo + (hi - lo) * unit(random); };
	int triangles_drawn = 0;
	for (int k = 0; k < 150; k++)
	{
		raster_vertex v[3];
		const int kind = k % 5;
		if (kind == 0)
		{
			// Nearly horizontal, across the whole target and beyond, a pixel or two tall.
			const float y = pick(0.0f, (float)height);
			v[0] = make_vertex(pick(-400.0f, -1.0f), y + pick(-1.0f, 1.0f));
			v[1] = make_vertex(pick((float)width, 700.0f), y + pick(-1.0f, 1.0f));
			v[2] = make_vertex(pick(-50.0f, 350.0f), y + pick(-2.0f, 2.0f));
		}
		else if (kind == 1)
		{
			// Nearly vertical, from above the target to below it: later tile rows start mid-edge.
			const float x = pick(0.0f, (float)width);
			v[0] = make_vertex(x + pick(-1.0f, 1.0f), pick(-300.0f, -1.0f));
			v[1] = make_vertex(x + pick(-1.0f, 1.0f), pick((float)height, 500.0f));
			v[2] = make_vertex(x + pick(-2.0f, 2.0f), pick(-50.0f, 250.0f));
		}
		else if (kind == 2)
		{
			// Slivers with corners far outside, near the coordinate limit: large remainders.
			const float x = pick(0.0f, (float)width), y = pick(0.0f, (float)height);
			const float dx = pick(-1.0f, 1.0f), dy = pick(-1.0f, 1.0f);
			v[0] = make_vertex(x - 16000.0f * dx, y - 16000.0f * dy);
			v[1] = make_vertex(x + 16000.0f * dx, y + 16000.0f * dy);
			v[2] = make_vertex(x + pick(-3.0f, 3.0f), y + pick(-3.0f, 3.0f));
		}
		else if (kind == 3)
		{
			// Whole-pixel corners and whole steps across so many rows down: the long edge
			// runs through pixel centres, tile boundaries included, from above the target.
			const int step_down = 1 << (int)(unit(random) * 4.0f), step_across = (int)pick(-3.0f, 4.0f), length = 400 / step_down;
			const float x = std::floor(pick(0.0f, (float)width)), y = std::floor(pick(-64.0f, 0.0f));
			v[0] = make_vertex(x, y);
			v[1] = make_vertex(x + (float)(step_across * length), y + (float)(step_down * length));
			v[2] = make_vertex(x + std::floor(pick(1.0f, 4.0f)) * (k % 2 ? 1.0f : -1.0f), y);
		}
		else
		{
			// Long diagonals with a short side, corners on the subpixel grid.
			const float x = pick(0.0f, (float)width), y = pick(0.0f, (float)height);
			v[0] = make_vertex(std::round(pick(-100.0f, 400.0f) * 16.0f) / 16.0f, std::round(pick(-100.0f, 300.0f) * 16.0f) / 16.0f);
			v[1] = make_vertex(x, y);
			v[2] = make_vertex(x + std::round(pick(-32.0f, 32.0f)) / 16.0f, y + std::round(pick(-32.0f, 32.0f)) / 16.0f);
		}
		std::fill(t.colour.begin(), t.colour.end(), 0);
		raster_draw_triangle_fan(v, 3);
		raster_finish();
		const snapped corners[3] = {snap_vertex(v[0].x, v[0].y), snap_vertex(v[1].x, v[1].y), snap_vertex(v[2].x, v[2].y)};
		int mismatches = 0, drawn = 0;
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++)
			{
				const bool expected = covers(corners, x, y), got = t.pixel(x, y) != 0;
				drawn += got;
				if (expected != got && mismatches++ < 3)
					ADD_FAILURE() << "triangle " << k << " pixel " << x << "," << y << (got ? " drawn" : " missed");
			}
		EXPECT_EQ(mismatches, 0) << "triangle " << k;
		triangles_drawn += drawn > 0;
	}
	// The fixture is only worth its time if most triangles draw something.
	EXPECT_GT(triangles_drawn, 100);
}
