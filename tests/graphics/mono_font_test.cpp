// The mono fonts, the z-buffer clear and the software depth buffer.

#include "engine/graphics/mono_font.h"
#include "engine/graphics/zbuffer.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using MonoFontTest = graphics_fixture;

// Checks the fonts' glyph records, cursor movement and clipping, then the clearing of depth
// buffers and fixed-point multiplication. Tests that draw use the 64 by 48 display of
// graphics_fixture and compare pixels; the others work on tables and globals without one. The
// selected font, its colour and the cursor are shared state, which a drawing test sets before
// printing.
TEST(MonoFont, CellsAndGlyphRecords)
{
	const int cells[NUM_MONO_FONT_TYPES][3] = {{3, 6, 22}, {5, 7, 39}, {5, 9, 49}, {6, 7, 46}, {6, 10, 64}, {7, 12, 88}};
	for (int font = 0; font < NUM_MONO_FONT_TYPES; font++)
	{
		set_mono_font_type(font);
		EXPECT_EQ(get_mono_font_char_width(), cells[font][0]);
		EXPECT_EQ(get_mono_font_char_height(), cells[font][1]);
		EXPECT_EQ(mono_font.glyph_size, cells[font][2]);
		const std::uint8_t *a = get_mono_font_glyph(font, 'A');
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a[0], cells[font][0]);
		EXPECT_EQ(a[1], cells[font][1]);
		EXPECT_EQ(a[2], 0);
		EXPECT_EQ(a[3], 0);
		int set = 0;
		for (int i = 0; i < cells[font][0] * cells[font][1]; i++)
			set += a[4 + i] != 0;
		EXPECT_GT(set, 0) << font;
		const std::uint8_t *space = get_mono_font_glyph(font, ' ');
		for (int i = 0; i < cells[font][0] * cells[font][1]; i++)
			EXPECT_EQ(space[4 + i], 0);
	}
	EXPECT_EQ(get_mono_font_glyph(0, 128), nullptr);
	EXPECT_FATAL(set_mono_font_type(6), "mono font");
}

TEST_F(MonoFontTest, CursorAdvancesAndWidths)
{
	set_mono_font_type(MONO_FONT_TYPE_5X9);
	set_mono_font_position(10, 5);
	print_mono_font_string("AB");
	float x, y;
	get_mono_font_position(&x, &y);
	// A character advances the cursor by its width plus one: 10 + 2 * (5 + 1) = 22.
	EXPECT_EQ(x, 22);
	EXPECT_EQ(y, 5);
	move_mono_font_position(-2, 3);
	get_mono_font_position(&x, &y);
	EXPECT_EQ(x, 20);
	EXPECT_EQ(y, 8);
	// The width leaves out the gap after the last character, n * 6 - 1, so an empty string gives
	// -1.
	EXPECT_EQ(get_mono_font_string_width(""), -1);
	EXPECT_EQ(get_mono_font_string_width("abc"), 17);
}

TEST_F(MonoFontTest, GlyphLandsAtTheTruncatedCursorInItsColour)
{
	set_mono_font_type(MONO_FONT_TYPE_5X7);
	set_mono_font_colour(make_colour(0, 255, 0, 255));
	set_mono_font_position(10.7f, 3.9f);
	print_mono_font_char('|');
	// the bar is the glyph's middle column, all seven rows
	EXPECT_EQ(picture(10, 3, 14, 9), std::string("..#..\n") + "..#..\n" + "..#..\n" + "..#..\n" + "..#..\n" + "..#..\n" + "..#..\n");
	EXPECT_EQ(pixel(12, 3), 0x07E0);
	EXPECT_EQ(count_set(), 7);
}

TEST_F(MonoFontTest, GlyphsAreClippedToTheRectangle)
{
	set_mono_font_type(MONO_FONT_TYPE_5X7);
	set_mono_font_colour(white);
	const std::uint8_t *glyph = get_mono_font_glyph(MONO_FONT_TYPE_5X7, '#');
	// the whole glyph for reference
	draw_mono_font_glyph(glyph, 20, 20, white);
	std::string whole = picture(20, 20, 24, 26);
	clear();
	// The rectangle starts two pixels into the glyph both ways, so its first two columns and rows
	// must vanish.
	set_viewport(22, 22, 63.999f, 47.999f);
	draw_mono_font_glyph(glyph, 20, 20, white);
	std::string cut = picture(20, 20, 24, 26);
	for (int y = 0; y < 7; y++)
		for (int x = 0; x < 5; x++)
		{
			// A picture row is five characters and a newline, hence the step of 6.
			char expected = (x >= 2 && y >= 2) ? whole[y * 6 + x] : '.';
			EXPECT_EQ(cut[y * 6 + x], expected) << x << "," << y;
		}
	// past the right and bottom of the screen, with a rectangle larger than it
	clear();
	set_viewport(-10, -10, 200, 200);
	// Two columns and three rows of the glyph remain on the screen here, and as many at the
	// opposite corner below.
	draw_mono_font_glyph(glyph, 62, 45, white);
	draw_mono_font_glyph(glyph, -3, -4, white);
	EXPECT_TRUE(padding_clean());
	EXPECT_GT(count_set(), 0);
	// wholly outside
	clear();
	set_viewport(30, 30, 40, 40);
	draw_mono_font_glyph(glyph, 10, 10, white);
	// Column 41 is the first one past the rectangle's right edge.
	draw_mono_font_glyph(glyph, 41, 35, white);
	EXPECT_EQ(count_set(), 0);
}

TEST_F(MonoFontTest, CodesAbove127DrawNothing)
{
	set_mono_font_position(5, 5);
	print_mono_font_string("\xC8\xFF");
	EXPECT_EQ(count_set(), 0);
	float x, y;
	get_mono_font_position(&x, &y);
	// Codes without a glyph still move the cursor by a full cell.
	EXPECT_EQ(x, 5 + 2 * (get_mono_font_char_width() + 1));
}

TEST_F(MonoFontTest, ClearZbufferFillsTheFarValue)
{
	display_surface *z = ddraw.zbuffer_surface;
	ASSERT_NE(z, nullptr);
	// Filling with another value first shows that the clear really writes the whole surface.
	platform_fill_surface(z, 0, 0, z->width, z->height, 0x1234);
	clear_zbuffer();
	for (int y = 0; y < z->height; y++)
		for (int x = 0; x < z->width; x++)
			ASSERT_EQ(z->pixels[y * z->pitch / 2 + x], ZBUFFER_FAR_VALUE);
}

TEST(SoftwareZbuffer, AllocatesFarDepths)
{
	allocate_software_zbuffer(7, 3);
	EXPECT_EQ(software_depth_buffer.width, 7);
	EXPECT_EQ(software_depth_buffer.depth_limit, 0x7FFF);
	for (int i = 0; i < 21; i++)
		EXPECT_EQ(software_depth_buffer.depths[i], 0xFFFF);
	// A second allocation replaces the first without a free in between.
	allocate_software_zbuffer(2, 2);
	EXPECT_EQ(software_depth_buffer.height, 2);
	free_software_zbuffer();
	EXPECT_EQ(software_depth_buffer.depths, nullptr);
}

TEST(FixedPoint, MultiplyRoundsTowardZero)
{
	EXPECT_EQ(multiply_fixed_28_4(32, 24), 48);
	// Values carry four fraction bits: 32 is 2.0 and 24 is 1.5, so the product 3.0 is 48.
	EXPECT_EQ(multiply_fixed_28_4(3, 5), 0);
	// -21 / 16 is cut to -1; an arithmetic shift would give -2.
	EXPECT_EQ(multiply_fixed_28_4(-3, 7), -1);
	EXPECT_EQ(multiply_fixed_28_4(1 << 20, 1 << 10), 1 << 26);
}

}  // namespace
