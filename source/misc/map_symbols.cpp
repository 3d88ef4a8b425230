// The 2D map symbols.

#include "source/misc/map_symbols.h"

#include <cmath>
#include <cstring>

#include "engine/system/fatal.h"
#include "engine/ui/ui_draw.h"
#include "source/misc/graphics_files.h"

namespace {

enum
{
	SYMBOL_FORMAT_MASKED = 6,
	SYMBOL_FORMAT_RGB = 8,
};

// The comparison is exact, case included. A kind other than "RGB" or "RGA" gives 0, which matches
// neither case in the draw function and ends in its fatal error.
int get_symbol_format(int symbol)
{
	const char *kind = graphics_files[symbol].destination_extension;
	if (std::strcmp(kind, "RGB") == 0)
		return SYMBOL_FORMAT_RGB;
	if (std::strcmp(kind, "RGA") == 0)
		return SYMBOL_FORMAT_MASKED;
	return 0;
}

}  // namespace

const void *get_map_symbol_graphic(int symbol)
{
	// symbols come from entity data: one outside the table is skipped
	if (symbol <= 0 || symbol >= NUM_GRAPHICS_FILES)
		return nullptr;
	return get_graphics_file_data(symbol);
}

void draw_map_symbol_at_screen(int symbol, float sx, float sy)
{
	const void *graphic = get_map_symbol_graphic(symbol);
	if (!graphic)
		return;
	const int w = get_ui_graphic_width(graphic), h = get_ui_graphic_height(graphic);
	// The half size is an integer division and floor then puts the corner on a whole pixel: a
	// symbol 15 wide at sx 100.5 starts at floor(100.5 - 7) = 93.
	const float x1 = std::floor(sx - (float)(w / 2)), y1 = std::floor(sy - (float)(h / 2));
	switch (get_symbol_format(symbol))
	{
		case SYMBOL_FORMAT_RGB:
			// This call is given the last pixel, x1 + w - 1, the masked one below the edge behind
			// it, x1 + w.
			draw_ui_rgb_graphic(x1, y1, x1 + (float)w - 1.0f, y1 + (float)h - 1.0f, graphic);
			break;
		case SYMBOL_FORMAT_MASKED:
			draw_rgb_alpha_graphic(x1, y1, x1 + (float)w, y1 + (float)h, graphic);
			break;
		default:
			report_fatal_error("PLAN_FN: unsupported icon graphic type");
	}
}
