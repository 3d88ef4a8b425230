// Edges are stepped down the rows from values worked out once per triangle; over long,
// nearly horizontal or nearly vertical edges that cross many tiles the stepping must not
// drift: every pixel is checked against coverage worked out directly for its centre.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "engine/platform/raster/raster_internal.h"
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

namespace
{
// n / d rounded down, for d > 0.
std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n / d - (n % d < 0); }

// The edge from (xa, ya) to (xb, yb) (subpixels, ya < yb) from the given row on, as exact
// integers: the first pixel centre at or right of the crossing and how far short of it
// the crossing is, then the whole and the remainder of the step a row down.
raster_edge_step exact_edge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, int row)
{
	const std::int64_t dy = yb - ya, d = 16 * dy;
	const std::int64_t n = xa * dy + (16 * (std::int64_t)row - ya) * (xb - xa), step = 16 * (xb - xa);
	const std::int64_t q = -floor_div(-n, d), step_q = floor_div(step, d);
	return raster_edge_step{(std::int32_t)q, (std::int32_t)(n - q * d), (std::int32_t)step_q, (std::int32_t)(step - step_q * d), (std::int32_t)d};
}

std::int64_t ceil_row(std::int64_t y) { return -floor_div(-y, 16); }

struct generic_setup_guard
{
	~generic_setup_guard() { raster_use_generic_spans(false); }
};
}

// Set-up finds the edges' crossings with a product by a double reciprocal and corrects
// it by the remainder. The cases: ordinary slopes either way, whole-number slopes and
// crossings at whole pixels, where the product can miss the quotient by a hair on either
// side (a 45-degree edge 49 subpixels tall; a crossing at exactly -1 pixel), nearly flat
// edges and corners near the coordinate limit. Both set-up builds.
TEST(raster_edges, set_up_starts_every_edge_at_its_exact_crossing)
{
	generic_setup_guard guard;
	struct corners
	{
		std::int32_t x[3], y[3];   // subpixels
	};
	const corners cases[] = {
		{{0, 49, -100}, {0, 49, 200}},            // 45 degrees, 49 subpixels tall
		{{49, 0, 300}, {0, 49, 60}},              // the same leaning the other way
		{{-16, 33, 200}, {0, 49, 130}},           // a crossing at exactly -1 pixel
		{{-32, -16, 90}, {0, 98, 150}},
		{{-800, 800, 5}, {-161, 161, 40}},        // whole slopes, negative rows
		{{17, 3, 250}, {5, 211, 99}},             // ordinary slopes
		{{-5, -219, 77}, {-7, 113, 301}},
		{{0, 262000, -262000}, {0, 1, 17}},       // nearly flat, across the coordinate range
		{{-262000, 262000, 3}, {-262000, 262000, -261990}},
		{{262000, -262000, 1}, {262143, -262143, 5}},
	};
	raster_state state = plain_state();
	raster_state_block block{};
	block.state = state;
	const raster_vertex v[3] = {make_vertex(0, 0), make_vertex(0, 0), make_vertex(0, 0)};
	for (int generic = 0; generic < 2; generic++)
	{
		raster_use_generic_spans(generic);
		const raster_setup_function setup = raster_select_setup_function(block);
		for (const corners &c : cases)
		{
			raster_record_room room;
			raster_triangle_setup &s = room.setup();
			setup(c.x, c.y, v, block, s);
			// The corners from top to bottom, equal rows in their order.
			int order[3] = {0, 1, 2};
			std::stable_sort(order, order + 3, [&](int a, int b) { return c.y[a] < c.y[b]; });
			const std::int64_t x0 = c.x[order[0]], y0 = c.y[order[0]], x1 = c.x[order[1]], y1 = c.y[order[1]];
			const std::int64_t x2 = c.x[order[2]], y2 = c.y[order[2]];
			ASSERT_EQ(s.row_first, ceil_row(y0));
			ASSERT_EQ(s.row_split, ceil_row(y1));
			ASSERT_EQ(s.row_end, ceil_row(y2));
			auto check = [&](const raster_edge_step &got, const raster_edge_step &expected, const char *which) {
				EXPECT_EQ(got.q, expected.q) << which << " edge, case " << (&c - cases) << ", generic " << generic;
				EXPECT_EQ(got.r, expected.r) << which << " edge, case " << (&c - cases) << ", generic " << generic;
				EXPECT_EQ(got.step_q, expected.step_q) << which << " edge, case " << (&c - cases) << ", generic " << generic;
				EXPECT_EQ(got.step_r, expected.step_r) << which << " edge, case " << (&c - cases) << ", generic " << generic;
				EXPECT_EQ(got.d, expected.d) << which << " edge, case " << (&c - cases) << ", generic " << generic;
			};
			if (s.row_first < s.row_end)
				check(s.long_edge, exact_edge(x0, y0, x2, y2, s.row_first), "long");
			if (s.row_first < s.row_split)
				check(s.upper_edge, exact_edge(x0, y0, x1, y1, s.row_first), "upper");
			if (s.row_split < s.row_end)
				check(s.lower_edge, exact_edge(x1, y1, x2, y2, s.row_split), "lower");
		}
	}
}

namespace
{
struct stamps_guard
{
	~stamps_guard() { raster_use_stamps(true); }
};

// What the comparisons of set-up's rows share: both switches put back afterwards, a plain
// state's block, corners' vertices (only their snapped places are read) and random picks.
struct edge_cases
{
	generic_setup_guard generic_guard;
	stamps_guard guard;
	raster_state_block block{};
	const raster_vertex v[3] = {make_vertex(0, 0), make_vertex(0, 0), make_vertex(0, 0)};
	std::mt19937 random;

	explicit edge_cases(unsigned seed) : random(seed) { block.state = plain_state(); }
	int below(int n) { return (int)(random() % (unsigned)n); }
};
}

// The two set-up builds work differently (the AVX2 one sorts the corners, rounds rows and
// columns and stores the fixed-point planes in vector lanes) and must make the same
// records: every field a span reads, for every kind of state (textured or not, levels
// blended or one level, flat or Gouraud, highlights, fog), from triangles of every size
// and place: stamps, larger ones, slivers, flat tops and bottoms, corners across the
// coordinate range, 1/w the same at the corners or not (affine and perspective ones).
TEST(raster_edges, both_set_up_builds_make_the_same_records)
{
	generic_setup_guard guard;
	stamps_guard stamps;
	raster_texture *textures[] = {nullptr, raster_create_texture(RASTER_TEXEL_565, 64, 64, 7), raster_create_texture(RASTER_TEXEL_4444, 24, 40, 1),
		raster_create_texture(RASTER_TEXEL_565, 256, 128, 9)};
	std::mt19937 random(53);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	for (int i = 0; i < 40000; i++)
	{
		raster_state_block block{};
		raster_state &st = block.state;
		st.texture = textures[i % 4];
		block.texture_colour = st.texture && i % 3 != 1;
		block.texture_alpha = st.texture && i % 3 != 2;
		st.mag_filter = (std::uint8_t)(i / 4 % 2 ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
		st.min_filter = (std::uint8_t)(i / 8 % 3 == 0 ? (int)RASTER_FILTER_POINT : (int)st.mag_filter);
		st.mip_filter = (std::uint8_t)(i / 5 % NUM_RASTER_MIP_FILTERS);
		st.address_u = (std::uint8_t)(i / 7 % NUM_RASTER_ADDRESSES);
		st.address_v = (std::uint8_t)(i / 11 % NUM_RASTER_ADDRESSES);
		st.shade = (std::uint8_t)(i / 2 % 4 ? RASTER_SHADE_GOURAUD : RASTER_SHADE_FLAT);
		st.specular_enable = (std::uint8_t)(i / 3 % 2);
		st.fog_enable = (std::uint8_t)(i / 6 % 2);
		raster_use_stamps(i % 8 != 0);
		// Corners within a few pixels (stamps), up to some tens, or anywhere in the
		// coordinate range; a third corner near the line through the others (slivers); a
		// flat top or bottom.
		const int shape = i % 5;
		const float size = shape == 0 ? 1.0f + 4.0f * unit(random) : shape == 1 ? 4.0f + 60.0f * unit(random) : shape == 2 ? 32000.0f * unit(random) : 8.0f;
		const float x = -16000.0f + 32000.0f * unit(random), y = i % 3 ? -40.0f + 1100.0f * unit(random) : -16000.0f + 32000.0f * unit(random);
		const float density = std::exp2(-6.0f + 12.0f * unit(random)) / 32.0f, rhw = 0.01f + 2.0f * unit(random);
		const float spread = i % 3 ? 0.0f : 1.5f * unit(random);
		std::int32_t sx[3], sy[3];
		raster_vertex v[3];
		for (int k = 0; k < 3; k++)
		{
			float dx = size * (unit(random) - 0.5f), dy = size * (unit(random) - 0.5f);
			if (shape == 3 && k == 2)
			{
				const float along = unit(random);
				dx = v[0].x - x + (v[1].x - v[0].x) * along + 0.1f * unit(random);
				dy = v[0].y - y + (v[1].y - v[0].y) * along + 0.1f * unit(random);
			}
			if (shape == 4 && k == 1)
				dy = v[0].y - y;
			const float px = std::clamp(x + dx, -16383.0f, 16383.0f), py = std::clamp(y + dy, -16383.0f, 16383.0f);
			v[k] = make_vertex(px, py, (std::uint32_t)random(), 4.0f * unit(random) - 2.0f + dx * density, 4.0f * unit(random) - 2.0f + dy * density,
				-0.2f + 1.4f * unit(random), rhw * (1.0f + spread * unit(random)), (std::uint32_t)random());
			sx[k] = (std::int32_t)std::floor(px * 16.0f + 0.5f);
			sy[k] = (std::int32_t)std::floor(py * 16.0f + 0.5f);
		}
		raster_record_room rooms[2];
		int sizes[2];
		for (int generic = 0; generic < 2; generic++)
		{
			raster_use_generic_spans(generic);
			sizes[generic] = raster_select_setup_function(block)(sx, sy, v, block, rooms[generic].setup());
		}
		const raster_triangle_setup &a = rooms[0].setup(), &b = rooms[1].setup();
		const auto where = [&] {
			return ::testing::Message() << "triangle " << i << ", corners " << sx[0] << "," << sy[0] << " " << sx[1] << "," << sy[1] << " " << sx[2] << "," << sy[2];
		};
		ASSERT_EQ(a.long_edge_left, b.long_edge_left) << where();
		ASSERT_EQ(a.row_first, b.row_first) << where();
		ASSERT_EQ(a.row_split, b.row_split) << where();
		ASSERT_EQ(a.row_end, b.row_end) << where();
		ASSERT_EQ(a.stamp, b.stamp) << where();
		if (a.stamp)
		{
			ASSERT_EQ(a.stamp_mask, b.stamp_mask) << where();
			ASSERT_EQ(a.stamp_x, b.stamp_x) << where();
			if (a.stamp == RASTER_FOUR_STAMPS)
			{
				ASSERT_EQ(a.stamp_mask_below, b.stamp_mask_below) << where();
			}
		}
		const auto same_edge = [](const raster_edge_step &e, const raster_edge_step &f) {
			return e.q == f.q && e.r == f.r && e.step_q == f.step_q && e.step_r == f.step_r && e.d == f.d;
		};
		if (!a.stamp)
		{
			ASSERT_TRUE(a.row_first >= a.row_end || same_edge(a.long_edge, b.long_edge)) << where();
			ASSERT_TRUE(a.row_first >= a.row_split || same_edge(a.upper_edge, b.upper_edge)) << where();
			ASSERT_TRUE(a.row_split >= a.row_end || same_edge(a.lower_edge, b.lower_edge)) << where();
		}
		ASSERT_EQ(a.affine, b.affine) << where();
		ASSERT_EQ(sizes[0], sizes[1]) << where();
		// What the record holds for its kind: the colours' planes with Gouraud shading, the
		// flat colours without.
		const bool gouraud = st.shade == RASTER_SHADE_GOURAUD;
		if (a.affine)
		{
			const raster_affine_planes &pa = raster_affine(a), &pb = raster_affine(b);
			const bool textured = block.texture_colour || block.texture_alpha;
			// z; texels where there is a texture, the second level's where levels are blended.
			for (int c = 0; c < 4; c++)
				if (c == 0 || (textured && (c < 3 || pa.mip_blend)))
				{
					ASSERT_EQ(pa.zuv.base[c], pb.zuv.base[c]) << where() << ", channel " << c;
					ASSERT_EQ(pa.zuv.dx[c], pb.zuv.dx[c]) << where() << ", channel " << c;
					ASSERT_EQ(pa.zuv.dy[c], pb.zuv.dy[c]) << where() << ", channel " << c;
				}
			if (textured)
			{
				ASSERT_EQ(pa.level0, pb.level0) << where();
				ASSERT_EQ(pa.level1, pb.level1) << where();
				ASSERT_EQ(pa.filter, pb.filter) << where();
				ASSERT_EQ(pa.mip_blend, pb.mip_blend) << where();
				if (pa.mip_blend)
				{
					const raster_affine_plane &va = raster_affine_v1(pa, gouraud), &vb = raster_affine_v1(pb, gouraud);
					ASSERT_TRUE(va.base == vb.base && va.dx == vb.dx && va.dy == vb.dy) << where();
				}
			}
			if (gouraud)
				ASSERT_EQ(std::memcmp(pa.colours, pb.colours, sizeof pa.colours), 0) << where();
			else
			{
				ASSERT_EQ(pa.flat_diffuse, pb.flat_diffuse) << where();
				ASSERT_EQ(pa.flat_specular, pb.flat_specular) << where();
			}
		}
		else
		{
			const raster_perspective_planes &pa = raster_perspective(a), &pb = raster_perspective(b);
			ASSERT_EQ(std::memcmp(pa.z, pb.z, sizeof pa.z), 0) << where();
			const int channels = gouraud ? NUM_RASTER_CHANNELS : RASTER_CHANNEL_B;
			ASSERT_EQ(std::memcmp(pa.plane, pb.plane, sizeof pa.plane[0] * channels), 0) << where();
			ASSERT_EQ(pa.segment, pb.segment) << where();
			if (!gouraud)
			{
				ASSERT_EQ(pa.flat_diffuse, pb.flat_diffuse) << where();
				ASSERT_EQ(pa.flat_specular, pb.flat_specular) << where();
			}
		}
	}
	for (raster_texture *texture : textures)
		if (texture)
			raster_destroy_texture(texture);
}

namespace
{
// A triangle inside four (or eight) rows and four (or eight) columns from a multiple of
// four takes its pixels straight from its edges instead of from the walk; in every tile it
// must have the walk's rows. Tiny triangles of every orientation, corners up to largest
// pixels apart: corners on pixel centres, half pixels or anywhere, the two halves of quads
// (shared edges), flat tops and bottoms, slivers and collinear corners, above and left of
// the target; tiles cut them at any row and column, as tile rows and the target's last
// rows and columns do. Both set-up builds. Counts the triangles of each kind of stamp and
// the rows that cover pixels.
void expect_stamps_have_the_rows_of_the_edge_walk(unsigned seed, int largest, int (&stamps)[3], int &covered)
{
	edge_cases c(seed);
	auto below = [&](int n) { return c.below(n); };
	// A coordinate in subpixels near a pixel: on its centre, on a half pixel or anywhere.
	auto coordinate = [&](int pixel) {
		const int kind = below(3);
		return 16 * pixel + (kind == 0 ? 0 : kind == 1 ? 8 : below(16));
	};
	for (int k = 0; k < 20000; k++)
	{
		std::int32_t x[4], y[4];
		const int px = below(40) - 8, py = below(40) - 8, size = 1 + below(largest);
		for (int i = 0; i < 4; i++)
		{
			x[i] = coordinate(px + below(size + 1));
			y[i] = coordinate(py + below(size + 1));
		}
		const int kind = k % 4;
		if (kind == 1)
			y[1] = y[0];   // a flat top or bottom
		else if (kind == 2)
		{
			// A sliver: the third corner a subpixel off the line through the others, or on it.
			x[2] = x[0] + 2 * (x[1] - x[0]) + below(3) - 1;
			y[2] = y[0] + 2 * (y[1] - y[0]);
		}
		// A quad's two halves, corners 0 1 2 and 0 2 3, either winding.
		const std::int32_t quads[2][2][3] = {{{x[0], x[1], x[2]}, {y[0], y[1], y[2]}}, {{x[0], x[2], x[3]}, {y[0], y[2], y[3]}}};
		for (const auto &q : quads)
		{
			std::int32_t tx[3] = {q[0][0], q[0][1], q[0][2]}, ty[3] = {q[1][0], q[1][1], q[1][2]};
			if (below(2))
			{
				std::swap(tx[1], tx[2]);
				std::swap(ty[1], ty[2]);
			}
			for (int generic = 0; generic < 2; generic++)
			{
				raster_use_generic_spans(generic);
				const raster_setup_function setup = raster_select_setup_function(c.block);
				raster_record_room walked_room, stamped_room;
				raster_triangle_setup &walked = walked_room.setup(), &stamped = stamped_room.setup();
				raster_use_stamps(false);
				setup(tx, ty, c.v, c.block, walked);
				raster_use_stamps(true);
				setup(tx, ty, c.v, c.block, stamped);
				ASSERT_FALSE(walked.stamp);
				stamps[stamped.stamp]++;
				for (int cut = 0; cut < 24; cut++)
				{
					// A tile's columns from a multiple of 128 or cut near the triangle (the
					// target's last ones), its rows from any row near it to a few rows on.
					const int tx0 = cut % 2 ? px - 8 + below(6 + 2 * largest) : 128 * (below(3) - 1);
					const int tx1 = cut % 3 ? tx0 + 128 : px + below(2 * largest);
					const int ty0 = py - largest + below(2 + 2 * largest), ty1 = ty0 + (cut % 4 ? 16 : 1 + below(largest + 1));
					const raster_tile_context tile = {nullptr, tx0, ty0, tx1, ty1};
					raster_row_extent walked_rows[RASTER_TILE_HEIGHT], stamped_rows[RASTER_TILE_HEIGHT];
					int walked_first, walked_end, stamped_first, stamped_end;
					const int walked_widest = raster_triangle_rows(tile, walked, walked_rows, walked_first, walked_end);
					const int stamped_widest = raster_triangle_rows(tile, stamped, stamped_rows, stamped_first, stamped_end);
					const auto where = [&] {
						return ::testing::Message() << "corners " << tx[0] << "," << ty[0] << " " << tx[1] << "," << ty[1] << " " << tx[2] << ","
													<< ty[2] << " tile " << tx0 << "," << ty0 << " to " << tx1 << "," << ty1 << ", generic " << generic;
					};
					ASSERT_EQ(stamped_widest, walked_widest) << where();
					if (walked_widest < 0)
						continue;
					ASSERT_EQ(stamped_first, walked_first) << where();
					ASSERT_EQ(stamped_end, walked_end) << where();
					for (int r = 0; r < walked_end - walked_first; r++)
					{
						const raster_row_extent a = walked_rows[r], b = stamped_rows[r];
						// Empty rows may have any columns.
						ASSERT_EQ(b.x0 < b.x1, a.x0 < a.x1) << where() << " row " << walked_first + r;
						if (a.x0 < a.x1)
						{
							ASSERT_EQ(b.x0, a.x0) << where() << " row " << walked_first + r;
							ASSERT_EQ(b.x1, a.x1) << where() << " row " << walked_first + r;
							covered++;
						}
					}
				}
			}
		}
	}
}
}

TEST(raster_edges, stamps_have_the_rows_of_the_edge_walk)
{
	int stamps[3] = {}, covered = 0;
	expect_stamps_have_the_rows_of_the_edge_walk(41, 4, stamps, covered);
	// Most triangles must be stamps and draw something, or the comparison shows little.
	EXPECT_GT(stamps[RASTER_ONE_STAMP] + stamps[RASTER_FOUR_STAMPS], 40000);
	EXPECT_GT(covered, 300000);
}

TEST(raster_edges, four_stamps_have_the_rows_of_the_edge_walk)
{
	// Up to eight rows by eight columns: the edges' values at the centres reach further
	// than in one stamp, rows are dropped above a tile in eights of bits.
	int stamps[3] = {}, covered = 0;
	expect_stamps_have_the_rows_of_the_edge_walk(43, 8, stamps, covered);
	EXPECT_GT(stamps[RASTER_FOUR_STAMPS], 25000);
	EXPECT_GT(stamps[RASTER_ONE_STAMP], 20000);
	EXPECT_GT(covered, 600000);
}

namespace
{
// The columns [x0, x1) of row py a triangle covers, from its corners alone (as covers
// decides each pixel); false where no two edges hold the row's centre.
bool exact_row(const std::int32_t x[3], const std::int32_t y[3], int py, std::int64_t &x0, std::int64_t &x1)
{
	const std::int64_t cy = 16 * (std::int64_t)py;
	std::int64_t n[2], d[2];
	int found = 0;
	for (int i = 0; i < 3; i++)
	{
		std::int64_t ax = x[i], ay = y[i], bx = x[(i + 1) % 3], by = y[(i + 1) % 3];
		if (ay > by)
		{
			std::swap(ax, bx);
			std::swap(ay, by);
		}
		if (!(ay <= cy && cy < by))
			continue;
		if (found == 2)
			return false;
		d[found] = 16 * (by - ay);
		n[found] = ax * (by - ay) + (cy - ay) * (bx - ax);
		found++;
	}
	if (found != 2)
		return false;
	// A pixel is in from the first whose centre is at or right of the left crossing up to the
	// first at or right of the right one.
	const bool first_left = (__int128)n[0] * d[1] <= (__int128)n[1] * d[0];
	x0 = -floor_div(-n[first_left ? 0 : 1], d[first_left ? 0 : 1]);
	x1 = -floor_div(-n[first_left ? 1 : 0], d[first_left ? 1 : 0]);
	return true;
}
}

// A tile's rows of a triangle come from its edges stepped down two rows at a time: every
// row must be the one its corners give. Triangles of every size up to a tile and beyond,
// corners anywhere or on whole and half pixels (steps a row down of exactly half a pixel
// and whole ones), both windings, in tiles cut at any column and from any row: above the
// triangle, inside it (edges moved down first), at and past its middle corner, over odd
// and even counts of rows. Both set-up builds.
TEST(raster_edges, walked_rows_are_the_exact_rows_of_the_corners)
{
	edge_cases c(59);
	auto below = [&](int n) { return c.below(n); };
	int rows_compared = 0, tiles_with_rows = 0;
	for (int k = 0; k < 4000; k++)
	{
		const int size = 1 << below(9), px = below(400) - 100, py = below(400) - 100;
		std::int32_t x[3], y[3];
		for (int i = 0; i < 3; i++)
		{
			const bool halves = k % 3 == 0;
			x[i] = halves ? 8 * (2 * px + below(2 * size + 1)) : 16 * px + below(16 * size + 1);
			y[i] = halves ? 8 * (2 * py + below(2 * size + 1)) : 16 * py + below(16 * size + 1);
		}
		if ((std::int64_t)(x[1] - x[0]) * (y[2] - y[0]) == (std::int64_t)(x[2] - x[0]) * (y[1] - y[0]))
			continue;   // no area: never set up
		const std::int32_t top = std::min({y[0], y[1], y[2]}), bottom = std::max({y[0], y[1], y[2]});
		const int row_first = (int)ceil_row(top), row_end = (int)ceil_row(bottom);
		for (int generic = 0; generic < 2; generic++)
		{
			raster_use_generic_spans(generic);
			raster_use_stamps(false);
			raster_record_room room;
			raster_triangle_setup &s = room.setup();
			raster_select_setup_function(c.block)(x, y, c.v, c.block, s);
			for (int cut = 0; cut < 6; cut++)
			{
				const int tx0 = cut % 2 ? 128 * (below(5) - 1) : px - 4 + below(size + 8);
				const int tx1 = cut % 3 ? tx0 + 128 : tx0 + 1 + below(130);
				const int ty0 = row_first - 3 + below(row_end - row_first + 6);
				const int ty1 = ty0 + 1 + below(cut < 3 ? 128 : 9);
				const raster_tile_context tile = {nullptr, tx0, ty0, tx1, ty1};
				raster_row_extent rows[RASTER_TILE_HEIGHT];
				int y_first, y_end;
				const int widest = raster_triangle_rows(tile, s, rows, y_first, y_end);
				const auto where = [&] {
					return ::testing::Message() << "corners " << x[0] << "," << y[0] << " " << x[1] << "," << y[1] << " " << x[2] << "," << y[2]
												<< " tile " << tx0 << "," << ty0 << " to " << tx1 << "," << ty1 << ", generic " << generic;
				};
				const int first = std::max(row_first, ty0), end = std::min(row_end, ty1);
				if (first >= end)
				{
					ASSERT_EQ(widest, -1) << where();
					continue;
				}
				ASSERT_EQ(y_first, first) << where();
				ASSERT_EQ(y_end, end) << where();
				std::int64_t expected_widest = 0;
				for (int row = first; row < end; row++)
				{
					std::int64_t x0 = 0, x1 = 0;
					const bool held = exact_row(x, y, row, x0, x1);
					x0 = std::max<std::int64_t>(x0, tx0);
					x1 = std::min<std::int64_t>(x1, tx1);
					const raster_row_extent got = rows[row - first];
					// Empty rows may have any columns.
					ASSERT_EQ(got.x0 < got.x1, held && x0 < x1) << where() << " row " << row;
					if (held && x0 < x1)
					{
						ASSERT_EQ(got.x0, x0) << where() << " row " << row;
						ASSERT_EQ(got.x1, x1) << where() << " row " << row;
						expected_widest = std::max(expected_widest, x1 - x0);
						rows_compared++;
					}
				}
				ASSERT_EQ(widest, expected_widest) << where();
				tiles_with_rows += widest > 0;
			}
		}
	}
	// Most tiles must hold rows of their triangle, or the comparison shows little.
	EXPECT_GT(tiles_with_rows, 5000);
	EXPECT_GT(rows_compared, 50000);
}
