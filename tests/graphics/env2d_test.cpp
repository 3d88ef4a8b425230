// 2D environments: the mapping both ways, rotations, markers and drawing through
// the window.

#include <cmath>

#include "engine/ui/env2d.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/2d_draw.h"
#include "engine/ui/ui_draw.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Checks how an environment maps world coordinates to screen pixels and back, and that drawing
// through it stays inside its window. SetUp builds the sine table, opens a 640 by 480 display,
// then creates an environment and makes it active. The mapping and drawing calls take no
// environment, so they work through the active one, while the setters take env explicitly. A test
// typically sets a window in pixels and an extent in world units, then compares mapped points or
// reads pixels back. TearDown destroys env before the display closes.
struct Env2dTest : graphics_fixture
{
	void SetUp() override
	{
		initialise_sine_table();
		open_display(640, 480);
		env = create_2d_environment();
		set_2d_active_environment(env);
	}
	void TearDown() override
	{
		destroy_2d_environment(env);
		close_display();
	}
	environment_2d *env = nullptr;
};

TEST_F(Env2dTest, FreshEnvironmentMapsWorldToScreenUnchanged)
{
	float x, y;
	// Until a window and extent are set, world y runs down like screen y; with an extent set, as
	// in the tests below, it runs up.
	get_2d_screen_position(10, 20, &x, &y);
	EXPECT_FLOAT_EQ(x, 10);
	EXPECT_FLOAT_EQ(y, 20);
	EXPECT_EQ(clip_rectangle.ix_max, 639);
}

TEST_F(Env2dTest, WindowAndExtentMapTheCorners)
{
	// The extent is 2 units wide, so x maps to (wx + 1) / 2 * 639.999 and y to (1 - wy) / 2 *
	// 479.999. For (0.5, -0.5) that is 0.75 of both sizes, close to (480, 360).
	set_2d_window(env, 0, 0, 639.999f, 479.999f);
	set_2d_extent(env, -1, -1, 1, 1);
	struct mapping { float wx, wy, sx, sy; };
	const mapping cases[] = {{0, 0, 320, 240}, {1, 1, 640, 0}, {-1, -1, 0, 480}, {0.5f, -0.5f, 480, 360}};
	for (const mapping &m : cases)
	{
		float x, y;
		get_2d_screen_position(m.wx, m.wy, &x, &y);
		EXPECT_NEAR(x, m.sx, 0.01) << m.wx << "," << m.wy;
		EXPECT_NEAR(y, m.sy, 0.01) << m.wx << "," << m.wy;
		float wx, wy;
		get_2d_world_position(x, y, &wx, &wy);
		EXPECT_NEAR(wx, m.wx, 1e-4);
		EXPECT_NEAR(wy, m.wy, 1e-4);
	}
	int ix, iy;
	get_2d_screen_position_int(0.5f, 0.5f, &ix, &iy);
	// 479.9996, 119.9998: truncated
	EXPECT_EQ(ix, 479);
	EXPECT_EQ(iy, 119);
	float sx, sy;
	get_2d_screen_x(0.5f, &sx);
	get_2d_screen_y(0.5f, &sy);
	EXPECT_NEAR(sx, 480, 0.01);
	EXPECT_NEAR(sy, 120, 0.01);
}

TEST_F(Env2dTest, OffCentreExtentAndWindowCentre)
{
	// The window is 200 pixels across and the extent 100 units, so one unit is two pixels and the
	// extent's centre (1050, 2050) lands on the window's centre (200, 150).
	set_2d_window(env, 100, 50, 300, 250);
	set_2d_extent(env, 1000, 2000, 1100, 2100);
	float x, y;
	get_2d_screen_position(1050, 2050, &x, &y);
	EXPECT_NEAR(x, 200, 0.01);
	EXPECT_NEAR(y, 150, 0.01);
	// The centre is given in pixels from the window's top left corner, so (0, 0) puts the extent's
	// centre at screen (100, 50). The window itself does not move, as the clip rectangle below
	// shows.
	set_2d_window_centre(env, 0, 0);
	get_2d_screen_position(1050, 2050, &x, &y);
	EXPECT_NEAR(x, 100, 0.01);
	EXPECT_NEAR(y, 50, 0.01);
	// the window is the clip rectangle of the active environment
	EXPECT_EQ(clip_rectangle.ix_min, 100);
	EXPECT_EQ(clip_rectangle.iy_max, 250);
}

TEST_F(Env2dTest, ViewRotationOfAQuarterTurnTurnsWorldXUp)
{
	set_2d_window(env, 0, 0, 639.999f, 479.999f);
	set_2d_extent(env, -1, -1, 1, 1);
	set_2d_view_rotation(env, (float)(M_PI / 2));
	float x0, y0, x1, y1;
	get_2d_screen_position(0, 0, &x0, &y0);
	get_2d_screen_position(0.5f, 0, &x1, &y1);
	EXPECT_NEAR(x1, x0, 0.5);
	// Half a world unit is 160 pixels across but 120 up, so a limit of 100 holds whichever scale
	// the rotated axis takes.
	EXPECT_LT(y1, y0 - 100);
	float wx, wy;
	// The inverse mapping has to undo the view rotation as well as the scale.
	get_2d_world_position(x1, y1, &wx, &wy);
	EXPECT_NEAR(wx, 0.5f, 0.01);
	EXPECT_NEAR(wy, 0, 0.01);
}

TEST_F(Env2dTest, MarkersUseTheObjectTransform)
{
	set_2d_window(env, 0, 0, 640, 480);
	set_2d_extent(env, 0, 0, 640, 480);
	// Scale, position and later rotation are kept in the environment and combine, so the cross
	// drawn further down still has the size and place set here.
	set_2d_object_scale(env, 10, 10);
	set_2d_object_position(env, 100, 100);
	draw_2d_unit_square(white);
	// a 10-unit square round world (100, 100): screen rows 375 to 385
	EXPECT_EQ(pixel(95, 375), 0xFFFF);
	EXPECT_EQ(pixel(105, 385), 0xFFFF);
	EXPECT_EQ(pixel(100, 380), 0);
	// The outline of an 11 by 11 pixel square has 40 pixels; the range leaves room for small
	// differences at the corners.
	int square = count_set();
	EXPECT_GE(square, 36);
	EXPECT_LE(square, 44);
	clear();
	set_2d_object_rotation(env, (float)(M_PI / 4));
	draw_2d_unit_cross(white);
	// turned by 45 degrees the cross is upright: along row 380 and column 100
	EXPECT_EQ(pixel(100, 376), 0xFFFF);
	EXPECT_EQ(pixel(97, 380), 0xFFFF);
	reset_2d_object_transform(env);
	float x, y;
	get_2d_screen_position(100, 100, &x, &y);
	EXPECT_NEAR(x, 100, 0.01);
	EXPECT_NEAR(y, 380, 0.01);
	// the screen-to-world mapping ignores the object transform
	set_2d_object_position(env, 5, 5);
	float wx, wy;
	// Screen (100, 380) gives world (100, 100) although the object now sits at (5, 5).
	get_2d_world_position(100, 380, &wx, &wy);
	EXPECT_NEAR(wx, 100, 0.01);
	EXPECT_NEAR(wy, 100, 0.01);
}

TEST_F(Env2dTest, LinesAreCutAtTheWindow)
{
	set_2d_window(env, 10, 10, 30, 30);
	set_2d_extent(env, 10, 10, 30, 30);
	// a horizontal line at world y 20 is screen row 20
	draw_2d_line(0, 20, 50, 20, white);
	// Both window edges belong to the window: columns 10 to 30 are 21 pixels.
	EXPECT_EQ(count_set(), 21);
	EXPECT_EQ(pixel(10, 20), 0xFFFF);
	EXPECT_EQ(pixel(30, 20), 0xFFFF);
	clear();
	// This line stays at x 5 or less and the next at x 40 or more, so both miss the window
	// entirely, even with the extra thickness.
	draw_2d_line(0, 0, 5, 40, white);
	draw_2d_line_3_pixels(40, 0, 45, 45, white);
	EXPECT_EQ(count_set(), 0);
	draw_2d_line_2_pixels(0, 20, 50, 20, white);
	// Two rows of 21 pixels.
	EXPECT_EQ(count_set(), 42);
}

TEST_F(Env2dTest, FilledShapesStayInTheWindow)
{
	set_2d_window(env, 10, 10, 30, 30);
	set_2d_extent(env, 10, 10, 30, 30);
	// The corners lie far outside the window, so the fill is cut on all four sides and includes
	// both edges, unlike the triangle below.
	draw_2d_filled_rectangle(-100, -100, 100, 100, white);
	EXPECT_EQ(count_set(), 21 * 21);
	EXPECT_EQ(pixel(10, 10), 0xFFFF);
	EXPECT_EQ(pixel(30, 30), 0xFFFF);
	clear();
	// pixel centres inside the window's edges: the last row and column lie on them
	draw_2d_filled_triangle(-100, -100, 300, -100, -100, 300, white);
	EXPECT_EQ(count_set(), 20 * 20);
	clear();
	draw_2d_point(20, 20, white);
	EXPECT_EQ(pixel(20, 20), 0xFFFF);
	clear();
	draw_2d_circle(20, 20, 3, white);
	EXPECT_EQ(pixel(20, 17), 0xFFFF);
	EXPECT_EQ(pixel(23, 20), 0xFFFF);
	clear();
	// The window's corners are about 14 pixels from the centre, so radius 50 covers all 441
	// pixels; a stipple of alternate pixels sets 221 of them.
	draw_2d_filled_circle(20, 20, 50, white);
	EXPECT_EQ(count_set(), 221);   // the stipple's half of the window
}

TEST_F(Env2dTest, BoxedViewportDrawsThePanelAndClipsInsideIt)
{
	set_2d_boxed_viewport(100, 50, 200, 120);
	const std::uint16_t light = 0x632c, dark = 0x4a49;   // (100, 100, 100), (75, 75, 75)
	EXPECT_EQ(pixel(100, 50), light);
	EXPECT_EQ(pixel(150, 50), light);
	EXPECT_EQ(pixel(100, 80), light);
	EXPECT_EQ(pixel(150, 120), dark);
	EXPECT_EQ(pixel(200, 80), dark);
	EXPECT_EQ(pixel(150, 80), 0x0004);                 // the panel's fill (0, 0, 35)
	EXPECT_EQ(pixel(99, 80), 0);
	// Drawing starts one pixel inside the panel's light top and left edges.
	EXPECT_FLOAT_EQ(ui_draw_origin_x, 101.0f);
	EXPECT_FLOAT_EQ(ui_draw_origin_y, 51.0f);

	// drawing afterwards stays off the edges
	draw_2d_filled_rectangle(-1000, 1000, 1000, -1000, white);   // top corner second: world y runs up
	EXPECT_EQ(pixel(100, 50), light);
	EXPECT_EQ(pixel(200, 120), dark);
	EXPECT_EQ(pixel(101, 51), 0xFFFF);
	EXPECT_EQ(pixel(199, 119), 0xFFFF);
}

TEST_F(Env2dTest, TextAtAWorldPoint)
{
	set_2d_window(env, 0, 0, 640, 480);
	set_2d_extent(env, 0, 0, 640, 480);
	draw_2d_text("I", 100, 100, make_colour(255, 0, 0, 255));
	float x, y;
	get_mono_font_position(&x, &y);
	// One character moves the cursor by its width plus a one-pixel gap.
	EXPECT_FLOAT_EQ(x, 100 + get_mono_font_char_width() + 1);
	EXPECT_FLOAT_EQ(y, 380);
	int red = 0;
	// The scan covers 8 by 12 pixels, enough for the largest mono font cell of 7 by 12. The count
	// must equal that of the whole screen, so nothing was drawn elsewhere.
	for (int yy = 380; yy < 392; yy++)
		for (int xx = 100; xx < 108; xx++)
			red += pixel(xx, yy) == 0xF800;
	EXPECT_GT(red, 0);
	EXPECT_EQ(red, count_set());
}

// A 3 x 2 glyph anchored one pixel right of its own offset (-1, 0) from the world point.
TEST_F(Env2dTest, GlyphAtAWorldPointMovedByWholePixels)
{
	set_2d_window(env, 0, 0, 640, 480);
	set_2d_extent(env, 0, 0, 640, 480);
	// Width, height, x offset and y offset come first, then one byte per pixel by rows: 1 0 1
	// above 0 1 0.
	const std::uint8_t glyph[4 + 6] = {3, 2, (std::uint8_t)-1, 0, 1, 0, 1, 0, 1, 0};
	const struct
	{
		// The shift is in screen pixels with y down, so dy = -2 raises the glyph from row 380 to
		// row 378.
		int dx, dy;
		int x, y;   // the glyph's top left on the screen
	} cases[] = {{0, 0, 99, 380}, {1, 0, 100, 380}, {0, -2, 99, 378}};
	for (const auto &c : cases)
	{
		clear();
		draw_2d_glyph(glyph, 100, 100, c.dx, c.dy, make_colour(255, 0, 0, 255));
		EXPECT_EQ(pixel(c.x, c.y), 0xF800) << c.dx << "," << c.dy;
		EXPECT_EQ(pixel(c.x + 1, c.y), 0) << c.dx << "," << c.dy;
		EXPECT_EQ(pixel(c.x + 2, c.y), 0xF800) << c.dx << "," << c.dy;
		EXPECT_EQ(pixel(c.x + 1, c.y + 1), 0xF800) << c.dx << "," << c.dy;
		EXPECT_EQ(count_set(), 3) << c.dx << "," << c.dy;
	}
}

TEST_F(Env2dTest, DestroyingTheActiveEnvironmentClearsIt)
{
	// A second environment is used because TearDown still destroys env.
	environment_2d *other = create_2d_environment();
	set_2d_active_environment(other);
	destroy_2d_environment(other);
	EXPECT_EQ(get_2d_active_environment(), nullptr);
}

}  // namespace
