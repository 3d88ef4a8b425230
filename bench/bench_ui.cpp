// The UI's drawing cost: a line of anti-aliased text, and a whole menu screen of
// buttons and list items redrawn, at 640 x 480 without a window.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"

namespace {

// A 26 x 5 sheet of 12 x 24 cells whose glyphs are soft-edged blocks.
std::vector<std::uint8_t> make_sheet(void)
{
	// The sheet is 312 x 120 pixels: a 4-byte header, then two bytes a pixel left at 0xff, then
	// one alpha byte a pixel, 112,324 bytes in all.
	const int cw = 12, ch = 24, w = cw * 26, h = ch * 5;
	std::vector<std::uint8_t> sheet(4 + (std::size_t)w * h * 3, 0xff);
	// Width and height are stored low byte first: 312 becomes 56 and 1. The height of 120 fits its
	// low byte, so the high one is simply zero.
	sheet[0] = (std::uint8_t)w;
	sheet[1] = (std::uint8_t)(w >> 8);
	sheet[2] = (std::uint8_t)h;
	sheet[3] = 0;
	std::uint8_t *alpha = sheet.data() + 4 + (std::size_t)w * h * 2;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
		{
			int cx = x % cw, cy = y % ch;
			// The alpha is inverted: 0 is solid and 255 empty. Each block fills columns 0 to 7 and
			// rows 5 to 19 of its cell, with the two outer columns at 128 for the soft edge.
			alpha[(std::size_t)y * w + x] = (cx < 8 && cy > 4 && cy < 20) ? (std::uint8_t)(cx == 0 || cx == 7 ? 128 : 0) : 255;
		}
	return sheet;
}

struct ui_bench_setup
{
	// A member, so it is filled before the constructor's body passes its data to create_ui_font
	// and is freed only after the destructor's body has shut the fonts down.
	std::vector<std::uint8_t> sheet = make_sheet();

	ui_bench_setup()
	{
		initialise_memory_blocks();
		initialise_graphics_system(nullptr);
		set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED);
		set_active_screen(main_screen);
		set_viewport(0, 0, 639, 479);
		initialise_ui_fonts();
		create_ui_font(sheet.data(), 0);
		initialise_ui_manager(UI_DEFAULT_OBJECT_COUNT);
	}

	// Takes things down in roughly the reverse order of the constructor, with the memory blocks
	// last, as they were set up first.
	~ui_bench_setup()
	{
		deinitialise_ui_manager();
		deinitialise_ui_fonts();
		// The text benchmark locks the screen and leaves it locked, so it is unlocked here before
		// the screens go.
		if (main_screen && main_screen->locked)
			unlock_screen(main_screen);
		deinitialise_screens();
		deinitialise_direct_draw();
		deinitialise_memory_blocks();
	}
};

void BM_draw_ui_font_string(benchmark::State &state)
{
	ui_bench_setup setup;
	lock_screen(main_screen);
	const char *text = "The quick brown fox jumps over the lazy dog 0123456789";
	for (auto _ : state)
		benchmark::DoNotOptimize(draw_ui_font_string(text, 10, 100));
	// The text has 54 characters, so the rate is in characters; change the two together.
	state.SetItemsProcessed(state.iterations() * 54);
}
BENCHMARK(BM_draw_ui_font_string);

// A menu of 12 buttons and a list of 20 items, redrawn whole each pass.
void BM_draw_ui_menu_screen(benchmark::State &state)
{
	ui_bench_setup setup;
	ui_object *screen_object = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_SIZE, 640, 480, UI_ATTR_END);
	// The buttons are 36 apart and 30 high; the last spans 416 to 446, inside the 480 lines of the
	// screen and clear of the list, which starts at x = 260.
	for (int i = 0; i < 12; i++)
		create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 20, 20 + i * 36, UI_ATTR_SIZE, 200, 30,
			UI_ATTR_TEXT, "Menu button", UI_ATTR_END);
	ui_object *list = create_ui_object(UI_TYPE_LIST_BOX, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 260, 20,
		UI_ATTR_SIZE, 360, 440, UI_ATTR_FONT, 0, UI_ATTR_HIGHLIGHTED_FONT, 0, UI_ATTR_END);
	for (int i = 0; i < 20; i++)
		add_ui_list_box_item("A list item of moderate length", list, i, 0);
	push_ui_screen(screen_object);
	for (auto _ : state)
	{
		// Asked for again on every pass, so that each one draws the screen in full.
		set_ui_object_redraw(screen_object, 1);
		draw_ui_screen_tree();
	}
}
BENCHMARK(BM_draw_ui_menu_screen);

}  // namespace

BENCHMARK_MAIN();
