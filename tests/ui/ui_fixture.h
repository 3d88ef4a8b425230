/*
 * Builds the layers under the UI in order for each test and takes them down again afterwards, with
 * the memory blocks first in and last out. The sheet builder and test_glyph_width follow the same
 * width formula, so a test can predict text widths without reading pixels. The click helpers hand
 * an event straight to the manager's button handlers, and objects whose function is
 * record_notification append to the shared list, which a test must clear before the gesture it
 * checks. Drawing is checked by reading the main screen's surface.
 */
#pragma once
// A 640 x 480 display without a window, the event tables, a made-up UI font and the UI
// manager with its pool: everything a screen of objects needs on the test's thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"

// An rgb_alpha font sheet of 26 x 5 cells of cell_width x cell_height: glyph i has ink
// (alpha 0) in its columns 0 .. i % 7 + 1 of every row, so it is i % 7 + 3 wide; the
// blank cell has none.
inline std::vector<std::uint8_t> make_test_font_sheet(int cell_width, int cell_height, std::uint16_t colour)
{
	int width = cell_width * UI_FONT_SHEET_COLUMNS, height = cell_height * UI_FONT_SHEET_ROWS;
	std::vector<std::uint8_t> sheet(4 + (std::size_t)width * height * 3);
	sheet[0] = (std::uint8_t)width;
	sheet[1] = (std::uint8_t)(width >> 8);
	sheet[2] = (std::uint8_t)height;
	sheet[3] = (std::uint8_t)(height >> 8);
	std::uint8_t *pixels = sheet.data() + 4;
	// The alpha plane starts after all the colours, which take two bytes per pixel.
	std::uint8_t *alpha = pixels + (std::size_t)width * height * 2;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			int glyph = (y / cell_height) * UI_FONT_SHEET_COLUMNS + x / cell_width;
			int column = x % cell_width;
			// Ink reaches column 7 at most, for i % 7 = 6, so cells need at least 9 columns for
			// the widest glyph and its gap to fit.
			bool ink = glyph != UI_FONT_BLANK_CHARACTER && column <= glyph % 7 + 1;
			std::size_t i = (std::size_t)y * width + x;
			// Clear pixels carry the colour as well; alpha alone decides what is visible.
			pixels[i * 2] = (std::uint8_t)colour;
			pixels[i * 2 + 1] = (std::uint8_t)(colour >> 8);
			alpha[i] = ink ? 0 : 255;
		}
	return sheet;
}

inline int test_glyph_width(char c)
{
	// The cast keeps characters above 127 from becoming negative indices.
	return ui_font_character_map[(unsigned char)c] % 7 + 3;
}

struct ui_fixture : ::testing::Test
{
	std::vector<std::uint8_t> font_sheet;
	std::vector<std::uint8_t> highlighted_font_sheet;
	// Read by SetUp, so a derived fixture that wants another size must set it before calling the
	// base SetUp.
	int pool_size = UI_DEFAULT_OBJECT_COUNT;

	void SetUp() override
	{
		// Comes before the UI manager, which stops with a fatal error when the memory blocks are
		// not installed.
		initialise_memory_blocks();
		ASSERT_EQ(initialise_graphics_system(nullptr), 1);
		ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED), 1);
		set_active_screen(main_screen);
		set_viewport(0, 0, 639, 479);
		set_ui_draw_origin(0, 0);
		initialise_events();
		initialise_event_sets();
		set_mouse_x(0);
		set_mouse_y(0);
		set_mouse_pointer_on();
		initialise_ui_fonts();
		font_sheet = make_test_font_sheet(10, 20, 0xffff);
		highlighted_font_sheet = make_test_font_sheet(10, 20, 0xf800);
		create_ui_font(highlighted_font_sheet.data(), 1);
		// Font 0 is created last because creating a font also selects it, and tests expect the
		// white one to be current.
		create_ui_font(font_sheet.data(), 0);
		initialise_ui_manager(pool_size);
	}

	void TearDown() override
	{
		deinitialise_ui_manager();
		deinitialise_ui_fonts();
		deinitialise_event_sets();
		// A failed ASSERT leaves a test before its own unlock_screen, so the lock may still be
		// held when the screens are about to go.
		if (main_screen && main_screen->locked)
			unlock_screen(main_screen);
		deinitialise_screens();
		deinitialise_direct_draw();
		deinitialise_memory_blocks();
	}

	// The back buffer as drawn: the main screen's surface.
	std::uint16_t pixel(int x, int y) const
	{
		const screen *s = main_screen;
		// The pitch is in bytes, hence x * 2 for 16-bit pixels. The coordinates are not checked
		// and must lie on the surface.
		return *reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->surface->pixels) + y * s->surface->pitch + x * 2);
	}

	void clear_back_buffer()
	{
		platform_fill_surface(main_screen->surface, 0, 0, main_screen->width, main_screen->height, 0);
	}

	ui_object *make_screen()
	{
		return create_ui_object(UI_TYPE_SCREEN, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 640, 480, UI_ATTR_END);
	}

	void click(int button, int x, int y, int state)
	{
		// The pointer and the event get the same position, so the result does not depend on which
		// of them a handler reads.
		set_mouse_x(x);
		set_mouse_y(y);
		input_event event = {};
		event.type = INPUT_EVENT_MOUSE_BUTTON;
		// Button 0 is the left and 1 the right, whose code is one above the left's.
		event.button = (std::int16_t)(MOUSE_LEFT_BUTTON + button);
		event.state = (std::int16_t)state;
		event.x = (std::int16_t)x;
		event.y = (std::int16_t)y;
		if (button == 0)
			handle_ui_left_mouse_button(&event);
		else
			handle_ui_right_mouse_button(&event);
	}

	void press(int x, int y) { click(0, x, y, KEY_STATE_DOWN); }
	void release(int x, int y) { click(0, x, y, KEY_STATE_UP); }
};

// What the button functions of a test saw.
struct notification_record
{
	ui_object *object;
	int argument;
	// Lets whole lists of records be compared with EXPECT_EQ; the stream operator below prints
	// them when they differ.
	bool operator==(const notification_record &o) const { return object == o.object && argument == o.argument; }
};

// Inline makes this one list for the whole test program, and it keeps its records from one test to
// the next.
inline std::vector<notification_record> notifications;

inline void record_notification(ui_object *object, int argument)
{
	notifications.push_back({object, argument});
}

inline std::ostream &operator<<(std::ostream &s, const notification_record &r)
{
	return s << "{" << (const void *)r.object << ", " << r.argument << "}";
}
