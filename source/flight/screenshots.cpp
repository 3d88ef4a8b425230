/*
 * Writes numbered pictures of the flight view to disk, either the current screen with a text of
 * the viewpoint or a large picture assembled from tiles. Both kinds of picture share one counter,
 * which the search for a free name moves forward and a finished save steps past. Removing the
 * pictures sets the counter back to 0. Frame capture is a flag that is switched together with the
 * fixed frame rate.
 */
#include "source/flight/screenshots.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/graphics/psd.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/tga.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "source/entity/system/en_world.h"
#include "source/view3d/view3d_main.h"

screenshot_state screenshots;

namespace
{
constexpr float SCREENSHOT_DEGREES = 57.29578f;
constexpr float FRAME_CAPTURE_RATE = 30.0f;

void make_name(char *name, int size, const char *folder, int number, const char *extension)
{
	// Pads the number to three digits: number 7 with "TGA" in the large folder ends in
	// IMAGE007.TGA.
	std::snprintf(name, size, "%sIMAGE%03d.%s", folder, number, extension);
}

// The first number from the current one whose picture is not there; above 999 none is
// left.
int find_free_screenshot_number(const char *extension)
{
	// The search looks only in the large folder and only at the given extension. The counter stays
	// on the number found, so the caller must step it after saving. Once it has passed 999 each
	// search fails at once, until delete_all_screenshots resets it.
	char name[64];
	for (; screenshots.number <= MAX_SCREENSHOT_NUMBER; screenshots.number++)
	{
		make_name(name, sizeof name, SCREENSHOT_LARGE_FOLDER, screenshots.number, extension);
		if (!check_file_exists(name))
			return 1;
	}
	return 0;
}

void write_viewpoint_text(const char *path)
{
	FILE *file = safe_fopen(path, "w");
	const viewpoint &vp = main_vp;
	const float *m = &vp.attitude[0][0];
	// A side of 0 or less becomes 1, so that the integer divisions below can't divide by zero.
	const int side = world_sector_side > 0 ? world_sector_side : 1;
	std::fprintf(file, "Image viewpoint data:\n\n");
	std::fprintf(file, "Map           : unknown\n");
	std::fprintf(file, "X             : %.2f\n", vp.position.x);
	std::fprintf(file, "Y             : %.2f\n", vp.position.y);
	std::fprintf(file, "Z             : %.2f\n", vp.position.z);
	std::fprintf(file, "X sector (3D) : %d\n", (int)(vp.position.x / TERRAIN_3D_SECTOR_SIDE_LENGTH));
	std::fprintf(file, "Z sector (3D) : %d\n", (int)(vp.position.z / TERRAIN_3D_SECTOR_SIDE_LENGTH));
	// Here the position is cut to a whole number before an integer division: x 5000.7 with a side
	// of 2048 gives sector 2.
	std::fprintf(file, "X sector (AI) : %d\n", (int)vp.position.x / side);
	std::fprintf(file, "Z sector (AI) : %d\n", (int)vp.position.z / side);
	// Heading and pitch come from the third row of the attitude matrix: a row of (1, 0, 0) gives
	// heading 90 and pitch 0.
	std::fprintf(file, "Heading (degs): %.2f\n", std::atan2(m[6], m[8]) * SCREENSHOT_DEGREES);
	// Rounding can leave the element slightly outside -1..1, where asin gives NaN, hence the
	// clamp.
	std::fprintf(file, "Pitch (degs)  : %.2f\n", std::asin(std::fmax(-1.0f, std::fmin(1.0f, m[7]))) * SCREENSHOT_DEGREES);
	std::fprintf(file, "Roll (degs)   : %.2f\n", std::atan2(-m[1], m[4]) * SCREENSHOT_DEGREES);
	safe_fclose(file);
}
}

void save_screenshot(void)
{
	if (!find_free_screenshot_number("TGA"))
		return;
	char large[64], small[64], text[64];
	make_name(large, sizeof large, SCREENSHOT_LARGE_FOLDER, screenshots.number, "TGA");
	make_name(small, sizeof small, SCREENSHOT_SMALL_FOLDER, screenshots.number, "TGA");
	make_name(text, sizeof text, SCREENSHOT_TEXT_FOLDER, screenshots.number, "TXT");
	if (main_screen && lock_screen(main_screen))
	{
		save_main_screen_as_tga(large, small);
		unlock_screen(main_screen);
	}
	write_viewpoint_text(text);
	screenshots.number++;
}

void save_large_screenshot(void)
{
	if (!main_screen)
		return;
	const int w = main_screen->width, h = main_screen->height;
	const int n = LARGE_SCREENSHOT_TILES;
	// The vector starts zeroed, so a tile whose lock fails stays 0 in the picture.
	std::vector<std::uint16_t> picture((std::size_t)w * n * h * n);
	for (int row = 0; row < n; row++)
		for (int column = 0; column < n; column++)
		{
			draw_main_3d_scene_tile(column, row, n, n);
			if (!lock_screen(main_screen))
				continue;
			for (int y = 0; y < h; y++)
			{
				// The pitch is in bytes, so the row offset is added before the cast to 16-bit
				// pixels.
				const auto *line = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(main_screen->data) + (std::ptrdiff_t)y * main_screen->pitch);
				// One picture row spans all tiles. At 640 x 480 with 8 tiles, row 1, column 2, y 0
				// starts at 480 * 5120 + 1280 = 2458880.
				std::uint16_t *out = &picture[((std::size_t)row * h + y) * w * n + (std::size_t)column * w];
				for (int x = 0; x < w; x++)
					out[x] = line[x];
			}
			unlock_screen(main_screen);
		}
	if (!find_free_screenshot_number("PSD"))
		return;
	char name[64];
	make_name(name, sizeof name, SCREENSHOT_LARGE_FOLDER, screenshots.number, "PSD");
	save_psd_rgb_file(name, w * n, h * n, w * n * 2, picture.data());
	screenshots.number++;
}

void delete_all_screenshots(void)
{
	char name[64];
	for (int number = 0; number <= MAX_SCREENSHOT_NUMBER; number++)
	{
		make_name(name, sizeof name, SCREENSHOT_LARGE_FOLDER, number, "TGA");
		delete_file(name);
		make_name(name, sizeof name, SCREENSHOT_SMALL_FOLDER, number, "TGA");
		delete_file(name);
		make_name(name, sizeof name, SCREENSHOT_TEXT_FOLDER, number, "TXT");
		delete_file(name);
	}
	screenshots.number = 0;
}

int count_set_bits(unsigned value)
{
	int count = 0;
	// Each pass clears the lowest set bit: 12 becomes 8, then 0, which counts 2.
	for (; value; value &= value - 1)
		count++;
	return count;
}

void toggle_frame_capture(void)
{
	screenshots.frame_capture = !screenshots.frame_capture;
	if (screenshots.frame_capture)
		set_fixed_frame_rate(FRAME_CAPTURE_RATE);
	else
		clear_fixed_frame_rate();
}
