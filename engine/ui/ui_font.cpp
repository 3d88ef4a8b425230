// UI fonts: glyphs cut from rgb_alpha sheets, drawn anti-aliased over the screen.

#include "engine/ui/ui_font.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"

// Cuts fonts from sheets of equal cells and draws strings with them. The order of this array is
// the order of the cells, and initialise_ui_fonts inverts it into a byte-to-glyph map used for
// both measuring and drawing. create_ui_font measures the glyphs, enters the font in an index
// table and makes it current; the string calls work with the current font and give 0 when there is
// none. Initialise first, then create or select a font, then draw.
const unsigned char ui_font_character_set[NUM_UI_FONT_CHARACTERS] = {
	'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
	'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',
	'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', ',', ':', ';', '\\', '/', '_', '-', '+', '*', '%', '!', '(', ')', '\'', '?',
	0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC, '>', '<', ' ',
	0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC7, 0xC8, 0xC9, 0xCA, 0xCC, 0xCD, 0xCE, 0xD1, 0xD2, 0xD3, 0xD4,
	0xD5, 0xD9, 0xDA, 0xDB, 0xDD, 0xE0, 0xE1, 0xE2, 0xE3, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
	0xEE, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF9, 0xFA, 0xFB, 0xFD,
};

unsigned char ui_font_character_map[256];

namespace {

// The list owns the font records and is what deinitialise_ui_fonts frees; the table only finds
// them by index. A font replaced at its index stays on the list, so earlier pointers to it remain
// valid until then.
ui_font *font_list;
ui_font **font_table;
int font_table_size;
ui_font *current_font;

// Alpha 255 lets the screen show through fully. Anything less counts as ink, even 248 to 254,
// which draw_glyph leaves unpainted.
bool glyph_column_has_ink(const ui_font_glyph &glyph, int column, int height, int pitch)
{
	for (int row = 0; row < height; row++)
		if (glyph.alpha[(std::size_t)row * pitch + column] != 255)
			return true;
	return false;
}

void draw_glyph(const ui_font &font, const ui_font_glyph &glyph, int x, int y, int x1, int y1, int x2, int y2)
{
	// x1..x2, y1..y2: the visible part in screen pixels, inclusive
	x2 = std::min(x2, x + font.cell_width - 1);
	y2 = std::min(y2, y + font.height - 1);
	for (int sy = y1; sy <= y2; sy++)
	{
		std::size_t row = (std::size_t)(sy - y) * font.sheet_width;
		const std::uint16_t *pixels = glyph.pixels + row;
		const std::uint8_t *alpha = glyph.alpha + row;
		std::uint16_t *screen_pixels = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(active_screen->data) + (std::size_t)sy * active_screen->pitch);
		for (int sx = x1; sx <= x2; sx++)
		{
			int a = alpha[sx - x];
			if (a < 248)
				screen_pixels[sx] = blend_ui_pixel(pixels[sx - x], screen_pixels[sx], a);
		}
	}
}

}  // namespace

void initialise_ui_fonts(void)
{
	font_list = nullptr;
	current_font = nullptr;
	font_table_size = UI_FONT_INITIAL_TABLE_SIZE;
	font_table = static_cast<ui_font **>(allocate_memory((int)sizeof(ui_font *) * font_table_size));
	std::fill(font_table, font_table + font_table_size, nullptr);
	// Bytes without a glyph need a marker of their own, since 0 is the valid index of 'A'.
	std::fill(std::begin(ui_font_character_map), std::end(ui_font_character_map), (unsigned char)UI_FONT_UNKNOWN_CHARACTER);
	for (int i = 0; i < NUM_UI_FONT_CHARACTERS; i++)
		ui_font_character_map[ui_font_character_set[i]] = (unsigned char)i;
}

void deinitialise_ui_fonts(void)
{
	while (font_list)
	{
		ui_font *next = font_list->next;
		free_memory(font_list);
		font_list = next;
	}
	free_memory(font_table);
	font_table = nullptr;
	font_table_size = 0;
	current_font = nullptr;
}

// Glyphs point into the sheet instead of copying it, so the sheet must stay in memory as long as
// the font is used. The checks rely on report_fatal_error not returning.
ui_font *create_ui_font(const void *sheet, int font_index)
{
	if (!font_table)
		report_fatal_error("UI fonts not initialised for font %d", font_index);
	if (!sheet)
		report_fatal_error("UI font %d has no sheet", font_index);
	if (font_index < 0)
		report_fatal_error("Invalid UI font index %d", font_index);

	int sheet_width = get_ui_graphic_width(sheet);
	int sheet_height = get_ui_graphic_height(sheet);
	int cell_width = sheet_width / UI_FONT_SHEET_COLUMNS;
	int cell_height = sheet_height / UI_FONT_SHEET_ROWS;
	if (cell_width == 0 || cell_height == 0)
		report_fatal_error("UI font %d: sheet of %d x %d is too small for %d x %d characters", font_index, sheet_width,
			sheet_height, UI_FONT_SHEET_COLUMNS, UI_FONT_SHEET_ROWS);
	// the font keeps the sheet's width as its 16-bit row pitch
	if (sheet_width > INT16_MAX)
		report_fatal_error("UI font %d: sheet of %d x %d is wider than %d pixels", font_index, sheet_width, sheet_height, INT16_MAX);

	ui_font *font = static_cast<ui_font *>(allocate_memory((int)sizeof(ui_font)));
	*font = ui_font{};
	font->font_index = font_index;
	font->height = (std::int16_t)cell_height;
	font->cell_width = (std::int16_t)cell_width;
	font->sheet_width = (std::int16_t)sheet_width;

	const std::uint8_t *bytes = static_cast<const std::uint8_t *>(sheet);
	const std::uint16_t *pixels = reinterpret_cast<const std::uint16_t *>(bytes + 4);
	const std::uint8_t *alpha = bytes + 4 + (std::size_t)sheet_width * sheet_height * 2;
	for (int i = 0; i < NUM_UI_FONT_CHARACTERS; i++)
	{
		ui_font_glyph &glyph = font->glyphs[i];
		// One offset serves both planes, as each has one entry per pixel. With, say, 16 columns of
		// 8 x 10 cells, glyph 18 would start at 1 * 10 * 128 + 2 * 8 = 1296.
		std::size_t offset = (std::size_t)(i / UI_FONT_SHEET_COLUMNS) * cell_height * sheet_width + (std::size_t)(i % UI_FONT_SHEET_COLUMNS) * cell_width;
		glyph.pixels = pixels + offset;
		glyph.alpha = alpha + offset;
		int rightmost = -1;
		for (int column = cell_width - 1; column >= 0; column--)
			if (glyph_column_has_ink(glyph, column, cell_height, sheet_width))
			{
				rightmost = column;
				break;
			}
		// The number of columns up to the last ink, plus one as a gap: ink up to column 6 gives 8.
		// An empty cell gives 1. Ink in the last column gives one more than the cell, which is why
		// draw_glyph limits x2 to the cell.
		glyph.width = (std::int16_t)(rightmost + 2);
	}
	// Must follow the loop, which gives a cell without ink a width of only 1.
	font->glyphs[UI_FONT_BLANK_CHARACTER].width = (std::int16_t)(cell_width / 3);

	if (font_index >= font_table_size)
	{
		// Index 40 in a smaller table gives 80 slots. Only the table moves, so ui_font pointers
		// stay valid.
		int size = font_index * 2;
		ui_font **table = static_cast<ui_font **>(allocate_memory((int)sizeof(ui_font *) * size));
		std::fill(table, table + size, nullptr);
		std::copy(font_table, font_table + font_table_size, table);
		free_memory(font_table);
		font_table = table;
		font_table_size = size;
	}
	font_table[font_index] = font;
	font->next = font_list;
	font_list = font;
	current_font = font;
	return font;
}

ui_font *create_ui_font_from_file_data(const void *data, std::int64_t size, int font_index)
{
	if (!data || size < 4)
		report_fatal_error("UI font %d: its sheet has no header", font_index);
	// Two colour bytes and one alpha byte per pixel after the 4-byte header: 256 x 128 needs
	// 98308. create_ui_font is not given the size, so a short file has to be caught here.
	std::int64_t needed = 4 + (std::int64_t)get_ui_graphic_width(data) * get_ui_graphic_height(data) * 3;
	if (size < needed)
		report_fatal_error("UI font %d: its sheet has %lld bytes of the %lld its header needs", font_index, (long long)size, (long long)needed);
	return create_ui_font(data, font_index);
}

void set_ui_font(int font_index)
{
	// An index that is out of range or has no font clears the current font rather than keeping the
	// old one.
	current_font = (font_table && font_index >= 0 && font_index < font_table_size) ? font_table[font_index] : nullptr;
}

int get_ui_font(void)
{
	return current_font ? current_font->font_index : -1;
}

ui_font *get_ui_font_record(int font_index)
{
	return (font_table && font_index >= 0 && font_index < font_table_size) ? font_table[font_index] : nullptr;
}

ui_font *get_current_ui_font(void)
{
	return current_font;
}

int get_ui_font_table_size(void)
{
	return font_table_size;
}

float get_ui_font_height(void)
{
	return current_font ? (float)current_font->height : 0.0f;
}

// Returns the advance of the last line only, since a newline resets x, while
// get_ui_font_string_width adds up the whole text. Widths 8 and 6, a newline, then 5 give 5 here
// and 19 there. x advances even for glyphs that are not drawn.
float draw_ui_font_string(const char *text, float x, float y)
{
	if (!text || !current_font)
		return 0.0f;
	const ui_font &font = *current_font;
	float start_x = x + ui_draw_origin_x;
	x = start_x;
	y += ui_draw_origin_y;
	bool can_draw = active_screen && active_screen->data;
	// Read as unsigned char so that codes above 127 do not become negative map indices.
	for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
	{
		int index = ui_font_character_map[*p];
		if (index == UI_FONT_UNKNOWN_CHARACTER)
		{
			if (*p == '\n')
			{
				x = start_x;
				y += font.height;
			}
			continue;
		}
		const ui_font_glyph &glyph = font.glyphs[index];
		float x2 = x + glyph.width, y2 = y + font.height;
		bool outside = x2 < clip_rectangle.x_min || x > clip_rectangle.x_max || y2 < clip_rectangle.y_min || y > clip_rectangle.y_max;
		if (can_draw && !outside)
		{
			float cx1 = x - ui_draw_origin_x, cy1 = y - ui_draw_origin_y;
			float cx2 = x2 - ui_draw_origin_x, cy2 = y2 - ui_draw_origin_y;
			clip_ui_rectangle(&cx1, &cy1, &cx2, &cy2);
			int ix = (int)x, iy = (int)y;
			// Limiting to the glyph's own pixels keeps draw_glyph's indices from going negative
			// and drops glyphs collapsed onto the border: at x 650 on a 640-pixel screen, vx1 is
			// 650 and vx2 at most 639.
			int vx1 = std::max(ix, (int)(cx1 + ui_draw_origin_x)), vy1 = std::max(iy, (int)(cy1 + ui_draw_origin_y));
			int vx2 = std::min(ix + glyph.width - 1, (int)(cx2 + ui_draw_origin_x));
			int vy2 = std::min(iy + font.height - 1, (int)(cy2 + ui_draw_origin_y));
			if (vx1 <= vx2 && vy1 <= vy2)
				draw_glyph(font, glyph, ix, iy, vx1, vy1, vx2, vy2);
		}
		x += glyph.width;
	}
	return x - start_x;
}

float get_ui_font_string_width(const char *text)
{
	if (!text || !current_font)
		return 0.0f;
	int width = 0;
	for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
	{
		int index = ui_font_character_map[*p];
		if (index != UI_FONT_UNKNOWN_CHARACTER)
			width += current_font->glyphs[index].width;
	}
	return (float)width;
}

void draw_ui_font_string_centred(const char *text, const ui_font_box &box)
{
	// Rounding down keeps the margin whole: text of 33 pixels in a box of 100 starts at 33. Text
	// wider than the box gets a negative margin and sticks out on both sides.
	float x = box.x1 + std::floor((box.x2 - box.x1 - get_ui_font_string_width(text)) / 2.0f);
	float y = box.y1 + std::floor((box.y2 - box.y1 - get_ui_font_height()) / 2.0f);
	draw_ui_font_string(text, x, y);
}
