/*
 * Gives tests a 16-bit display in memory and ways to read its pixels back. open_display starts the
 * graphics system, sets the resolution, then makes the main screen active, locks it and clears it
 * to zero; the reading helpers go straight to that screen's surface. close_display undoes this in
 * reverse order. Derived fixtures call the pair themselves when they need another size.
 */
#pragma once
// A display of a given size without a window, its main screen active and locked.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/display.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"

struct graphics_fixture : ::testing::Test
{
	void SetUp() override { open_display(64, 48); }
	void TearDown() override { close_display(); }

	void open_display(int width, int height)
	{
		// Font settings outlive a test, so they start afresh here.
		reset_mono_font();
		use_zbuffer = 1;
		ASSERT_EQ(initialise_graphics_system(nullptr), 1);
		ASSERT_EQ(set_display_resolution(width, height, 16, WINDOW_STATUS_WINDOWED), 1);
		set_active_screen(main_screen);
		ASSERT_EQ(lock_screen(main_screen), 1);
		clear();
	}

	void close_display()
	{
		// A test may have unlocked the screen itself, or setup may have stopped before there was
		// one.
		if (main_screen && main_screen->locked)
			unlock_screen(main_screen);
		deinitialise_screens();
		deinitialise_direct_draw();
	}

	void clear()
	{
		platform_fill_surface(main_screen->surface, 0, 0, main_screen->width, main_screen->height, 0);
	}

	std::uint16_t pixel(int x, int y) const
	{
		const screen *s = main_screen;
		// The pitch is in bytes and may exceed two bytes per pixel, hence the byte arithmetic
		// before the cast. Coordinates are not range-checked.
		return *reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->surface->pixels) + y * s->surface->pitch + x * 2);
	}

	// The screen as rows of '.' (0) and '#' (anything else) for a region.
	std::string picture(int x1, int y1, int x2, int y2) const
	{
		std::string out;
		for (int y = y1; y <= y2; y++)
		{
			for (int x = x1; x <= x2; x++)
				out += pixel(x, y) ? '#' : '.';
			out += '\n';
		}
		return out;
	}

	// Nothing was written in the row padding right of the screen.
	bool padding_clean(void) const
	{
		const screen *s = main_screen;
		for (int y = 0; y < s->height; y++)
		{
			const std::uint16_t *row = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->surface->pixels) + y * s->surface->pitch);
			// Half the pitch is the row's length in pixels, padding included.
			for (int x = s->width; x < s->surface->pitch / 2; x++)
				if (row[x])
					return false;
		}
		return true;
	}

	int count_set(void) const
	{
		int n = 0;
		for (int y = 0; y < main_screen->height; y++)
			for (int x = 0; x < main_screen->width; x++)
				n += pixel(x, y) != 0;
		return n;
	}
};

inline const colour white = {255, 255, 255, 255};
