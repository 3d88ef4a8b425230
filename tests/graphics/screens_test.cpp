// The screen pool, locks, colour conversion, fills and blits.

#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using ScreensTest = graphics_fixture;

TEST(ColourConversion, ToPixelAndBackKeepsTheTopBits)
{
	struct conversion_case { std::uint32_t colour; std::uint16_t pixel; std::uint32_t back; };
	// Colours hold red in the low byte, and alpha is lost in a 565 pixel. For 0x80123456, red 0x56
	// gives 10 << 11, green 0x34 gives 13 << 5 and blue 0x12 gives 2, together 0x51A2. Converting
	// back gives the kept bits with zeros below them, not the original value.
	const conversion_case cases[] = {
		{0xFFFFFFFF, 0xFFFF, 0x00F8FCF8},
		{0x00000000, 0x0000, 0x00000000},
		{0x000000FF, 0xF800, 0x000000F8},   // red
		{0x0000FF00, 0x07E0, 0x0000FC00},   // green
		{0x00FF0000, 0x001F, 0x00F80000},   // blue
		{0x80123456, 0x51A2, 0x00103450},
		{0xFF070307, 0x0000, 0x00000000},   // below the kept bits
	};
	load_colour_mask_set(&active_screen_masks, DISPLAY_RED_MASK, DISPLAY_GREEN_MASK, DISPLAY_BLUE_MASK, 0);
	for (const conversion_case &c : cases)
	{
		std::uint16_t p = convert_colour_to_pixel(make_colour_from_value(c.colour));
		EXPECT_EQ(p, c.pixel) << std::hex << c.colour;
		EXPECT_EQ(get_colour_value(convert_pixel_to_colour(p)), c.back) << std::hex << c.colour;
	}
}

TEST(ColourConversion, MaskNormalisation)
{
	colour_channel c;
	// The mask is shifted up until its highest bit is bit 31: 0xF800 needs 16 steps. A zero mask
	// has no bit to bring up and must give shift 0.
	normalise_colour_mask(0xF800, &c);
	EXPECT_EQ(c.mask, 0xF8000000u);
	EXPECT_EQ(c.shift, 16);
	normalise_colour_mask(0, &c);
	EXPECT_EQ(c.mask, 0u);
	EXPECT_EQ(c.shift, 0);
	normalise_colour_mask(0x80000000u, &c);
	EXPECT_EQ(c.shift, 0);
}

TEST(ColourConversion, ConversionSetIsSeparateFromTheActiveSet)
{
	load_colour_mask_set(&active_screen_masks, DISPLAY_RED_MASK, DISPLAY_GREEN_MASK, DISPLAY_BLUE_MASK, 0);
	// a 1555 conversion set
	load_colour_mask_set(&conversion_screen_masks, 0x7C00, 0x03E0, 0x001F, 0x8000);
	// Red 255 fills 0x7C00 and alpha 255 sets 0x8000, giving 0xFC00.
	EXPECT_EQ(convert_colour_to_conversion_pixel(make_colour(255, 0, 0, 255)), 0xFC00);
	EXPECT_EQ(get_colour_value(convert_conversion_pixel_to_colour(0x83E0)), 0x8000F800u);
	EXPECT_EQ(convert_colour_to_pixel(make_colour(255, 0, 0, 255)), 0xF800);
}

TEST(ApplicationPalette, NearestColourPrefersTheFirstOfEqualEntries)
{
	reset_application_palette();
	// The palette is a global, so it is saved here and put back at the end.
	palette_entry saved[APPLICATION_PALETTE_SIZE];
	std::copy(application_palette, application_palette + APPLICATION_PALETTE_SIZE, saved);
	for (palette_entry &e : application_palette)
		e = {200, 200, 200, 0};
	application_palette[7] = {10, 20, 30, 0};
	application_palette[9] = {10, 20, 30, 0};
	EXPECT_EQ(find_nearest_palette_colour(12, 20, 29), 7);
	// All the 200 entries are equally far from white, so the lowest index, 0, wins.
	EXPECT_EQ(find_nearest_palette_colour(255, 255, 255), 0);
	std::copy(saved, saved + APPLICATION_PALETTE_SIZE, application_palette);
}

TEST_F(ScreensTest, PoolHandsOutFirstFreeAndRunsOut)
{
	std::vector<screen *> made;
	for (int i = 0; i < MAX_SCREENS; i++)
		made.push_back(create_screen(4, 4, 0));
	EXPECT_FATAL(create_screen(4, 4, 0), "Run out of available screens");
	screen *third = made[2];
	destroy_screen(made[2]);
	destroy_screen(made[5]);
	// Slots 2 and 5 are free and the lower one is handed out. The address is the same as before,
	// so an old pointer to a destroyed screen now sees the new 8 x 8 one.
	EXPECT_EQ(create_screen(8, 8, 0), third);
	EXPECT_EQ(third->width, 8);
	ASSERT_NE(third->surface, nullptr);
	EXPECT_EQ(third->surface->width, 8);
}

TEST_F(ScreensTest, LockGivesPixelsAndUnlockClearsTheFlag)
{
	screen *s = create_screen(10, 6, 0);
	EXPECT_EQ(get_screen_locked(s), 0);
	EXPECT_EQ(lock_screen(s), 1);
	EXPECT_NE(get_screen_data(s), nullptr);
	// Ten 16-bit pixels need 20 bytes. The pitch may be larger, so code that steps from row to row
	// must use it and not the width.
	EXPECT_GE(get_screen_pitch(s), 20);
	EXPECT_EQ(unlock_screen(s), 1);
	EXPECT_EQ(get_screen_locked(s), 0);
	EXPECT_EQ(unlock_screen(s), 0);
	EXPECT_EQ(get_screen_bytes_per_pixel(s), 2);
	EXPECT_EQ(get_screen_stored_bytes_per_pixel(s), 2);
}

TEST_F(ScreensTest, ExitUnlocksAndReleasesLiveScreens)
{
	screen *a = create_screen(4, 4, 0);
	lock_screen(a);
	deinitialise_screens();
	// The pointer is still readable here: releasing a screen clears its fields in the pool slot.
	EXPECT_EQ(a->in_use, 0);
	EXPECT_EQ(a->locked, 0);
	EXPECT_EQ(a->surface, nullptr);
}

TEST_F(ScreensTest, MainAndVideoScreensWrapTheFlipChain)
{
	EXPECT_EQ(main_screen->width, 64);
	EXPECT_EQ(main_screen->height, 48);
	EXPECT_EQ(main_screen->surface, platform_get_back_buffer_surface());
	EXPECT_EQ(video_screen->surface, platform_get_primary_surface());
	EXPECT_EQ(main_screen->video_memory, 1);
	std::uint32_t r, g, b, a;
	get_active_screen_colour_masks(&r, &g, &b, &a);
	EXPECT_EQ(r, 0xF800u);
	EXPECT_EQ(g, 0x07E0u);
	EXPECT_EQ(b, 0x001Fu);
	EXPECT_EQ(a, 0u);
}

TEST_F(ScreensTest, FillIsInclusiveAndInvertedWritesNothing)
{
	fill_screen_rectangle(2, 1, 4, 2, white);
	EXPECT_EQ(picture(0, 0, 6, 3),
		".......\n"
		"..###..\n"
		"..###..\n"
		".......\n");
	clear();
	fill_screen_rectangle(4, 1, 2, 2, white);
	// The first call is inverted in x, this one in y; either alone must stop the fill.
	fill_screen_rectangle(2, 2, 4, 1, white);
	EXPECT_EQ(count_set(), 0);
	// unlocked: the same
	unlock_screen(main_screen);
	// With inclusive corners, equal corners still cover one pixel.
	fill_screen_rectangle(0, 0, 0, 0, white);
	lock_screen(main_screen);
	EXPECT_EQ(pixel(0, 0), 0xFFFF);
}

TEST_F(ScreensTest, FillOutsideTheScreenIsCutAtItsEdges)
{
	// The first two rectangles overlap a corner of the 64 x 48 screen by 2 x 2 pixels, hence 4.
	// The rest lie wholly beyond one edge, such as y from 48, the first row past the bottom.
	const int rects[][4] = {{-5, -5, 1, 1}, {62, 46, 70, 60}, {-10, 20, -1, 30}, {64, 0, 80, 10}, {10, -9, 12, -1}, {10, 48, 12, 90}};
	const int expected[] = {4, 4, 0, 0, 0, 0};
	for (int i = 0; i < 6; i++)
	{
		clear();
		fill_screen_rectangle(rects[i][0], rects[i][1], rects[i][2], rects[i][3], white);
		EXPECT_EQ(count_set(), expected[i]) << i;
	}
}

TEST_F(ScreensTest, ClearScreenZeroesTheActiveScreen)
{
	fill_screen_rectangle(0, 0, 63, 47, white);
	clear_screen();
	EXPECT_EQ(count_set(), 0);
}

TEST_F(ScreensTest, BlitCopiesAndStretches)
{
	screen *s = create_screen(2, 2, 0);
	lock_screen(s);
	s->data[0] = 1;
	s->data[1] = 2;
	// The pitch is in bytes, so the pointer is stepped as bytes before it is used as pixels again.
	std::uint16_t *row1 = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(s->data) + s->pitch);
	row1[0] = 3;
	row1[1] = 4;
	unlock_screen(s);

	// Unlike a fill, a blit excludes its far corner: 10 to 12 covers two pixels.
	blit_screen_rectangle(s, main_screen, 0, 0, 2, 2, 10, 10, 12, 12);
	EXPECT_EQ(pixel(10, 10), 1);
	EXPECT_EQ(pixel(11, 11), 4);
	EXPECT_EQ(count_set(), 4);

	clear();
	blit_screen_rectangle(s, main_screen, 0, 0, 2, 2, 0, 0, 4, 4);
	const std::uint16_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(pixel(x, y), expected[y][x]) << x << "," << y;

	// off the edge: only what lands on the screen
	clear();
	blit_screen_rectangle(s, main_screen, 0, 0, 2, 2, 63, 47, 65, 49);
	EXPECT_EQ(pixel(63, 47), 1);
	EXPECT_EQ(count_set(), 1);
	clear();
	// Column and row 0 are the second of the destination, so they show source pixel (1, 1), value
	// 4.
	blit_screen_rectangle(s, main_screen, 0, 0, 2, 2, -1, -1, 1, 1);
	EXPECT_EQ(pixel(0, 0), 4);
	EXPECT_EQ(count_set(), 1);

	// stretched past every edge: what lands on the screen, nothing beside it
	clear();
	// The destination is 72 x 56 from (-2, -2). Screen x = 63 is column 65, and 65 * 2 / 72 gives
	// source column 1; y = 47 gives row 1 likewise, hence value 4.
	blit_screen_rectangle(s, main_screen, 0, 0, 2, 2, -2, -2, 70, 54);
	EXPECT_EQ(pixel(0, 0), 1);
	EXPECT_EQ(pixel(63, 47), 4);
	EXPECT_EQ(count_set(), 64 * 48);
	EXPECT_TRUE(padding_clean());
	// a source rectangle beyond its screen reads nothing outside it
	clear();
	// The scale is 2, so the four source pixels that exist cover 4 x 4 = 16 pixels. The rest of
	// the destination stays unwritten.
	blit_screen_rectangle(s, main_screen, 0, 0, 4, 4, 0, 0, 8, 8);
	EXPECT_EQ(count_set(), 16);
	EXPECT_EQ(pixel(3, 3), 4);
}

}  // namespace
