/*
 * Copies a screen's pixels into a packed RGB buffer and writes that as a PNG, making the screen
 * active and locked for the read and restoring the caller's active screen and lock state before
 * the file is written.
 */
#include "tests/avionics/overlay_pictures.h"

#include <cstdint>
#include <vector>

#include <sys/stat.h>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "tools/terrain_preview/terrain_view.h"

bool write_overlay_png(screen *s, const std::string &name)
{
	mkdir(FX_OVERLAY_DIR, 0755);
	const int w = get_screen_width(s), h = get_screen_height(s);
	std::vector<std::uint8_t> rgb((std::size_t)(w * h * 3));
	const int was_locked = get_screen_locked(s);
	screen *active = get_active_screen();
	set_active_screen(s);
	// A screen the caller had already locked is neither locked again here nor unlocked below.
	if (!was_locked && !lock_screen(s))
	{
		set_active_screen(active);
		return false;
	}
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
		{
			std::uint8_t r, g, b, a;
			get_pixel_colour(x, y, &r, &g, &b, &a);
			// Rows run top to bottom with three bytes a pixel and the alpha dropped: on a screen 4
			// wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
			std::uint8_t *p = &rgb[(std::size_t)((y * w + x) * 3)];
			p[0] = r, p[1] = g, p[2] = b;
		}
	if (!was_locked)
		unlock_screen(s);
	set_active_screen(active);
	return write_rgb_png(std::string(FX_OVERLAY_DIR) + "/" + name + ".png", w, h, rgb);
}
