// Pixels, lines, line clipping, triangles, circles and stippled fills.

#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Draw2dTest = graphics_fixture;

TEST(ClipRectangle, TruncatesToInclusiveIntegers)
{
	set_viewport(0, 0, 639.999f, 479.999f);
	EXPECT_EQ(clip_rectangle.ix_min, 0);
	EXPECT_EQ(clip_rectangle.iy_min, 0);
	EXPECT_EQ(clip_rectangle.ix_max, 639);
	EXPECT_EQ(clip_rectangle.iy_max, 479);
}

TEST(FixedPoint, FloorDivideAndCeiling)
{
	struct division { int n, d, q, r; };
	const division cases[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {-1, 16, -1, 15}};
	for (const division &c : cases)
	{
		int q, r;
		floor_divide(c.n, c.d, &q, &r);
		EXPECT_EQ(q, c.q) << c.n << "/" << c.d;
		EXPECT_EQ(r, c.r) << c.n << "/" << c.d;
	}
	EXPECT_EQ(ceil_fixed_28_4(16), 1);
	EXPECT_EQ(ceil_fixed_28_4(17), 2);
	EXPECT_EQ(ceil_fixed_28_4(0), 0);
	EXPECT_EQ(ceil_fixed_28_4(-1), 0);
	EXPECT_EQ(ceil_fixed_28_4(-16), -1);
	EXPECT_EQ(ceil_fixed_28_4(-17), -1);
}

TEST_F(Draw2dTest, PixelsConvertAndReadBack)
{
	set_pixel(3, 4, make_colour(255, 0, 0, 255));
	EXPECT_EQ(get_raw_pixel(3, 4), 0xF800);
	set_raw_pixel(5, 6, 0x07E0);
	std::uint8_t r, g, b, a;
	get_pixel_colour(5, 6, &r, &g, &b, &a);
	EXPECT_EQ(r, 0);
	EXPECT_EQ(g, 0xFC);
	EXPECT_EQ(b, 0);
	set_viewport(10, 10, 20.5f, 20.5f);
	set_clipped_pixel(9, 10, white);
	set_clipped_pixel(21, 20, white);
	set_clipped_pixel(20, 20, white);
	EXPECT_EQ(count_set(), 3);
}

TEST_F(Draw2dTest, PixelsOffTheScreenWriteNothing)
{
	const int points[][2] = {{-1, 0}, {0, -1}, {64, 0}, {0, 48}, {1000, 1000}, {-100000, 5}};
	for (const auto &p : points)
	{
		set_pixel(p[0], p[1], white);
		set_raw_pixel(p[0], p[1], 0xFFFF);
		EXPECT_EQ(get_raw_pixel(p[0], p[1]), 0);
	}
	// a clip rectangle larger than the screen does not let set_clipped_pixel out
	set_viewport(-50, -50, 500, 500);
	set_clipped_pixel(70, 3, white);
	EXPECT_EQ(count_set(), 0);
	EXPECT_TRUE(padding_clean());
}

TEST_F(Draw2dTest, LineEndPointsAndSteps)
{
	struct line_case { float x1, y1, x2, y2; const char *picture; };
	const line_case cases[] = {
		{0, 0, 4, 0, "#####\n.....\n.....\n"},
		{4.9f, 0, 0, 0, "#####\n.....\n.....\n"},
		{0, 0, 4, 2, "#....\n.##..\n...##\n"},
		{0, 0, 2, 2, "#....\n.#...\n..#..\n"},
		{2, 0, 2, 2, "..#..\n..#..\n..#..\n"},
		{3, 1, 3, 1, ".....\n...#.\n.....\n"},
	};
	for (const line_case &c : cases)
	{
		clear();
		draw_line(c.x1, c.y1, c.x2, c.y2, white);
		EXPECT_EQ(picture(0, 0, 4, 2), c.picture) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
	}
}

TEST_F(Draw2dTest, HalfOpenLineLeavesItsLastPoint)
{
	draw_2d_half_open_line(0, 0, 4, 0, white);
	EXPECT_EQ(picture(0, 0, 4, 0), "####.\n");
}

TEST_F(Draw2dTest, WideLinesAddPixelsAcrossTheLine)
{
	draw_double_line(1, 2, 4, 2, white);
	EXPECT_EQ(picture(0, 0, 5, 4), "......\n.####.\n.####.\n......\n......\n");
	clear();
	draw_thick_line(2, 1, 2, 3, white);
	EXPECT_EQ(picture(0, 0, 4, 4), ".....\n.###.\n.###.\n.###.\n.....\n");
	// the extra pixels stay inside the clip rectangle
	clear();
	set_viewport(0, 2, 63.999f, 47.999f);
	draw_double_line(1, 2, 4, 2, white);
	EXPECT_EQ(count_set(), 4);
}

TEST_F(Draw2dTest, UnclippedLinesStayOnTheScreen)
{
	draw_line(-10, -10, 100, 100, white);
	EXPECT_EQ(count_set(), 48);
	EXPECT_EQ(pixel(0, 0), 0xFFFF);
	EXPECT_EQ(pixel(47, 47), 0xFFFF);
	clear();
	draw_line(60, 5, 200, 5, white);
	draw_thick_line(-5, 47, 10, 47, white);
	EXPECT_EQ(count_set(), 4 + 11 + 11);
	EXPECT_TRUE(padding_clean());
}

TEST(LineClipping, OutcodesAndClipping)
{
	set_viewport(10, 10, 20, 20);
	EXPECT_EQ(get_2d_outcode(10, 10), 0);
	EXPECT_EQ(get_2d_outcode(20, 20), 0);
	EXPECT_EQ(get_2d_outcode(9.9f, 21), OUTCODE_LEFT | OUTCODE_BOTTOM);
	EXPECT_EQ(get_2d_outcode(21, 5), OUTCODE_RIGHT | OUTCODE_TOP);

	struct clip_case { float x1, y1, x2, y2; int kept; float cx1, cy1, cx2, cy2; };
	const clip_case cases[] = {
		{0, 12, 5, 18, 0, 0, 0, 0, 0},              // wholly left
		{12, 30, 18, 25, 0, 0, 0, 0, 0},            // wholly below
		{12, 12, 18, 18, 1, 12, 12, 18, 18},        // inside
		{10, 5, 10, 25, 1, 10, 10, 10, 20},         // on the left edge
		{0, 15, 30, 15, 1, 10, 15, 20, 15},         // across left and right
		{15, 0, 15, 30, 1, 15, 10, 15, 20},         // across top and bottom
		{5, 15, 15, 5, 1, 10, 10, 10, 10},          // touches a corner
		{0, 0, 30, 30, 1, 10, 10, 20, 20},          // corner to corner
		{0, 16, 6, 30, 0, 0, 0, 0, 0},              // misses the corner
	};
	for (const clip_case &c : cases)
	{
		float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
		ASSERT_EQ(clip_2d_line(&x1, &y1, &x2, &y2), c.kept) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
		if (!c.kept)
			continue;
		EXPECT_NEAR(x1, c.cx1, 1e-4);
		EXPECT_NEAR(y1, c.cy1, 1e-4);
		EXPECT_NEAR(x2, c.cx2, 1e-4);
		EXPECT_NEAR(y2, c.cy2, 1e-4);
	}
}

TEST_F(Draw2dTest, TriangleFillConvention)
{
	// top-left rule: a square of two triangles covers its 8 x 8 pixels exactly once
	draw_2d_triangle(2, 2, 10, 2, 10, 10, white);
	std::vector<std::uint16_t> first;
	for (int y = 0; y < 48; y++)
		for (int x = 0; x < 64; x++)
			first.push_back(pixel(x, y));
	clear();
	draw_2d_triangle(2, 2, 10, 10, 2, 10, white);
	int overlap = 0, covered = 0;
	for (int y = 0; y < 48; y++)
		for (int x = 0; x < 64; x++)
		{
			bool a = first[y * 64 + x] != 0, b = pixel(x, y) != 0;
			overlap += a && b;
			covered += a || b;
			if (a || b)
			{
				EXPECT_TRUE(x >= 2 && x < 10 && y >= 2 && y < 10) << x << "," << y;
			}
		}
	EXPECT_EQ(overlap, 0);
	EXPECT_EQ(covered, 64);
}

TEST_F(Draw2dTest, TriangleWithCollinearPointsDrawsNothing)
{
	draw_2d_triangle(1, 1, 5, 5, 9, 9, white);
	draw_2d_triangle(1, 3, 8, 3, 20, 3, white);
	EXPECT_EQ(count_set(), 0);
}

TEST_F(Draw2dTest, TrianglesAreClippedAtEveryEdge)
{
	set_viewport(4, 5, 20.999f, 30.999f);
	// far larger than the rectangle in every direction
	draw_2d_triangle(-1000, -1000, 3000, -1000, -1000, 3000, white);
	EXPECT_EQ(count_set(), 17 * 26);
	EXPECT_EQ(picture(3, 4, 5, 6), "...\n.##\n.##\n");
	EXPECT_EQ(picture(19, 29, 21, 31), "##.\n##.\n...\n");
	// wholly outside
	clear();
	draw_2d_triangle(30, 0, 40, 0, 35, 4, white);
	EXPECT_EQ(count_set(), 0);
}

TEST_F(Draw2dTest, TriangleWithAClipRectangleBeyondTheScreenStaysOnIt)
{
	set_viewport(-100, -100, 500, 500);
	draw_2d_triangle(-1000, -1000, 3000, -1000, -1000, 3000, white);
	EXPECT_EQ(count_set(), 64 * 48);
	EXPECT_TRUE(padding_clean());
}

TEST(MaskTriangle, FillsTheMaskAndStaysInsideIt)
{
	std::memset(mask_buffer, 0, sizeof(mask_buffer));
	polygon_point d = {0, 16, nullptr}, c = {16, 16, &d}, b = {16, 0, &c}, a = {0, 0, &b};
	draw_mask_triangle(&a, 7);
	int set = 0;
	for (int y = 0; y < MASK_BUFFER_SIZE; y++)
		for (int x = 0; x < MASK_BUFFER_SIZE; x++)
			if (mask_buffer[y * MASK_BUFFER_SIZE + x])
			{
				set++;
				EXPECT_EQ(mask_buffer[y * MASK_BUFFER_SIZE + x], 7);
				EXPECT_TRUE(x < 16 && y < 16);
			}
	EXPECT_EQ(set, 256);
	// a caller's polygon beyond the mask is cut at its edges
	rasterise_mask_triangle(-1000, -1000, 3000, -1000, -1000, 3000, 9);
	for (std::uint8_t v : mask_buffer)
		ASSERT_EQ(v, 9);
}

TEST_F(Draw2dTest, CirclesAndTheirClipping)
{
	draw_circle(10, 10, 0, white);
	EXPECT_EQ(count_set(), 1);
	EXPECT_EQ(pixel(10, 10), 0xFFFF);
	clear();
	draw_circle(10, 10, 2, white);
	EXPECT_EQ(picture(7, 7, 13, 13),
		".......\n"
		"..###..\n"
		".#...#.\n"
		".#...#.\n"
		".#...#.\n"
		"..###..\n"
		".......\n");
	// cut by the clip rectangle and the screen
	clear();
	set_viewport(10, 0, 63.999f, 47.999f);
	draw_circle(10, 10, 2, white);
	EXPECT_EQ(count_set(), 7);
	clear();
	set_viewport(-100, -100, 500, 500);
	draw_circle(62, 46, 5, white);
	draw_circle(1, 1, 5, white);
	EXPECT_TRUE(padding_clean());
}

TEST_F(Draw2dTest, StippledFillsFollowThePattern)
{
	fill_stippled_rectangle(0, 0, 4, 2, white);
	EXPECT_EQ(picture(0, 0, 4, 2), "#.#..\n.#.#.\n.....\n");
	clear();
	std::uint8_t pattern[128] = {};
	for (int i = 0; i < 32; i++)
		pattern[i * 4 + 3] = 0x80;   // only column 0 of every row
	set_stipple_pattern(pattern);
	fill_stippled_rectangle(-10, -10, 100, 100, white);
	EXPECT_EQ(count_set(), 2 * 48);   // columns 0 and 32
	EXPECT_TRUE(padding_clean());
	clear();
	fill_stippled_circle(40, 20, 30, white);
	EXPECT_EQ(count_set(), 48);
	std::uint8_t checker[128];
	for (int i = 0; i < 32; i++)
		for (int j = 0; j < 4; j++)
			checker[i * 4 + j] = (i & 1) ? 0x55 : 0xAA;
	set_stipple_pattern(checker);
}

TEST_F(Draw2dTest, CrosshairWritesARowAndAColumn)
{
	draw_screen_crosshair(5, 7, 64, 48);
	EXPECT_EQ(count_set(), 64 + 48 - 1);
	std::uint16_t row[64], column[48];
	read_screen_crosshair(5, 7, 64, 48, row, column);
	EXPECT_EQ(row[63], 0xFFFF);
	EXPECT_EQ(column[47], 0xFFFF);
}

}  // namespace
