// Converted graphics drawn into the active screen, and screens saved as images.

#include "tests/graphics/graphics_fixture.h"

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/psd.h"
#include "engine/graphics/tga.h"
#include "engine/system/memory.h"
#include "tests/images/image_fixtures.h"
#include "tests/support/file_size_limit.h"

namespace
{
struct screen_images : graphics_fixture
{
	image_test_folder folder;

	// A pattern of distinct pixels over the whole main screen.
	void paint(void)
	{
		// The formula must match pattern(), from which the tests work out what a saved pixel
		// should be. A sum over 65535 wraps to 16 bits: (0, 100) gives 102100, stored as 36564.
		for (int y = 0; y < main_screen->height; y++)
			for (int x = 0; x < main_screen->width; x++)
				set_raw_pixel(x, y, (std::uint16_t)((x * 37 + y * 1021) & 0xffff));
	}
};

// Recomputes the raw value paint() leaves at x, y, so a saved file is checked against the formula
// and not against another read of the screen. (5, 3) gives 185 + 3063 = 3248.
std::uint16_t pattern(int x, int y)
{
	return (std::uint16_t)((x * 37 + y * 1021) & 0xffff);
}
}

TEST_F(screen_images, converted_graphics_draw_into_the_locked_active_screen)
{
	std::vector<std::uint16_t> pixels = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
	// A non-zero entry keeps its pixel off the screen here: index 1 is column 1 of row 0 and index
	// 5 is column 2 of row 1, so (21, 5) and (22, 6) stay 0 below.
	std::uint8_t alpha[6] = {0, 255, 0, 0, 0, 9};
	bytes rgb = make_rgb_graphic(3, 2, pixels.data());
	bytes rle = make_rle_graphic(3, 2, pixels.data(), alpha, 1);

	draw_rgb_graphic(rgb.data(), 10, 5);
	EXPECT_EQ(pixel(10, 5), 0x1111);
	EXPECT_EQ(pixel(12, 6), 0x6666);

	draw_rle_graphic(rle.data(), 20, 5);
	EXPECT_EQ(pixel(20, 5), 0x1111);
	EXPECT_EQ(pixel(21, 5), 0);
	EXPECT_EQ(pixel(22, 5), 0x3333);
	EXPECT_EQ(pixel(21, 6), 0x5555);
	EXPECT_EQ(pixel(22, 6), 0);

	// Half of 3 x 2, rounded down, is 1, 1, so the graphic starts at (-1, -1) and the screen's
	// corner shows index 1 * 3 + 1 = 4, which is 0x5555.
	draw_rgb_graphic_centred(rgb.data(), 0, 0);   // 1, 1 off the corner
	EXPECT_EQ(pixel(0, 0), 0x5555);
	draw_rgb_graphic_clipped(rgb.data(), main_screen->width - 1, main_screen->height - 1);
	EXPECT_EQ(pixel(main_screen->width - 1, main_screen->height - 1), 0x1111);

	std::uint8_t mask_bytes[6] = {0, 3, 0, 0, 0, 3};
	bytes mask = make_alpha_mask_graphic(3, 2, mask_bytes, 1);
	// The last field picks the mask value to draw, 3, found at indices 1 and 5. From 30, 30 those
	// land on (31, 30) and (32, 31).
	graphic_region region{30, 30, 0, 0, 3, 2, 3};
	draw_rgb_graphic_region_by_mask_value(rgb.data(), mask.data(), region);
	EXPECT_EQ(pixel(31, 30), 0x2222);
	EXPECT_EQ(pixel(30, 30), 0);
	EXPECT_EQ(pixel(32, 31), 0x6666);
}

TEST_F(screen_images, converted_region_goes_through_the_source_screens_format)
{
	screen *source = create_screen(4, 4, 0);
	ASSERT_TRUE(source);
	std::vector<std::uint16_t> pixels(4, 0);
	pixels[0] = convert_colour_to_pixel(make_colour(200, 100, 50, 0));
	// This pixel has a colour of its own but a 0 in the mask, so the 0 expected at (6, 6) shows
	// that the mask held it back.
	pixels[1] = convert_colour_to_pixel(make_colour(10, 20, 30, 0));
	bytes rgb = make_rgb_graphic(2, 2, pixels.data());
	std::uint8_t mask_bytes[4] = {1, 0, 0, 0};
	bytes mask = make_alpha_mask_graphic(2, 2, mask_bytes, 1);
	graphic_region region{5, 6, 0, 0, 2, 1, 0};
	draw_converted_rgb_graphic_region_by_alpha_mask(rgb.data(), mask.data(), region, source);
	EXPECT_EQ(pixel(5, 6), pixels[0]);   // the same 565 format both sides
	EXPECT_EQ(pixel(6, 6), 0);
	destroy_screen(source);
}

TEST_F(screen_images, the_main_screen_saved_as_psd_reads_back_as_its_colours)
{
	paint();
	// The save runs with the main screen unlocked; the lock is taken again so the test leaves the
	// screen as it found it.
	unlock_screen(main_screen);
	save_main_screen_as_psd("shot.psd");
	ASSERT_TRUE(lock_screen(main_screen));
	int w, h, c;
	unsigned char *rgb = load_psd_file("shot.psd", &w, &h, &c);
	ASSERT_EQ(w, main_screen->width);
	ASSERT_EQ(h, main_screen->height);
	ASSERT_EQ(c, 3);
	for (int y = 0; y < h; y += 7)
		for (int x = 0; x < w; x += 5)
		{
			colour expected = convert_pixel_to_colour(pattern(x, y));
			const unsigned char *p = rgb + ((std::size_t)y * w + x) * 3;
			EXPECT_EQ(p[0], expected.red);
			EXPECT_EQ(p[1], expected.green);
			EXPECT_EQ(p[2], expected.blue);
		}
	free_memory(rgb);
}

TEST_F(screen_images, the_active_screen_saved_as_tga_is_stored_bottom_up)
{
	paint();
	save_active_screen_as_tga("active.tga");
	int w, h, bits;
	unsigned char *bgr = load_tga_file("active.tga", &w, &h, &bits);
	EXPECT_EQ(bits, 24);
	EXPECT_EQ(tga_bottom_up, 1);
	colour top_left = convert_pixel_to_colour(pattern(0, 0));
	const unsigned char *stored = bgr + (std::size_t)(h - 1) * w * 3;   // the last stored row is the top
	EXPECT_EQ(stored[0], top_left.blue);
	EXPECT_EQ(stored[2], top_left.red);
	free_memory(bgr);
}

TEST_F(screen_images, a_screenshot_on_a_full_disk_is_reported_and_leaves_the_old_files)
{
	close_display();
	open_display(640, 480);
	paint();
	write_text_file("IMAGE000.TGA", "old");
	write_text_file("active.tga", "old");
	{
		// At 3 bytes a pixel 640 x 480 needs 921600 bytes, so both saves fail while the limit
		// lasts: one returns 0, the other ends in a fatal error. The closing brace lifts the limit
		// before the save is tried again.
		file_size_limit full_disk(10000);
		EXPECT_EQ(save_main_screen_as_tga("IMAGE000.TGA", "THUMB000.TGA"), 0);
		EXPECT_FATAL(save_active_screen_as_tga("active.tga"), "Error writing file active.tga");
	}
	EXPECT_EQ(read_text_file("IMAGE000.TGA"), "old");
	EXPECT_EQ(read_text_file("active.tga"), "old");
	EXPECT_FALSE(file_exists_on_disk("IMAGE000.TGA.new"));
	EXPECT_EQ(save_main_screen_as_tga("IMAGE000.TGA", "THUMB000.TGA"), 1);
}

TEST_F(screen_images, screenshots_have_a_thumbnail_only_at_640_by_480)
{
	close_display();
	open_display(640, 480);
	paint();
	save_main_screen_as_tga("IMAGE000.TGA", "THUMB000.TGA");
	int w, h, bits;
	unsigned char *large = load_tga_file("IMAGE000.TGA", &w, &h, &bits);
	EXPECT_EQ(tga_bottom_up, 0);
	EXPECT_EQ(w, 640);
	colour c = convert_pixel_to_colour(pattern(5, 3));
	EXPECT_EQ(large[(3 * 640 + 5) * 3], c.blue);
	free_memory(large);
	unsigned char *thumb = load_tga_file("THUMB000.TGA", &w, &h, &bits);
	EXPECT_EQ(w, 160);
	EXPECT_EQ(h, 120);
	// The thumbnail is a quarter of the size each way and takes single pixels unblended: its (7,
	// 9) is the screen's (28, 36). Offset 1 within a stored pixel is green.
	colour t = convert_pixel_to_colour(pattern(4 * 7, 4 * 9));
	EXPECT_EQ(thumb[(9 * 160 + 7) * 3 + 1], t.green);
	free_memory(thumb);

	close_display();
	open_display(800, 600);
	save_main_screen_as_tga("IMAGE001.TGA", "THUMB001.TGA");
	EXPECT_TRUE(file_exists_on_disk("IMAGE001.TGA"));
	EXPECT_FALSE(file_exists_on_disk("THUMB001.TGA"));
}
