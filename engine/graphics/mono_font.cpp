// The mono fonts: glyph tables built from the shapes, the text cursor and drawing.

#include "engine/graphics/mono_font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"

const char *mono_font_type_names[NUM_MONO_FONT_TYPES + 1] = {
	"MONO_FONT_TYPE_3X6", "MONO_FONT_TYPE_5X7", "MONO_FONT_TYPE_5X9", "MONO_FONT_TYPE_6X7",
	"MONO_FONT_TYPE_6X10", "MONO_FONT_TYPE_7X12", "NUM_MONO_FONT_TYPES",
};

namespace {

struct font_cell
{
	int width, height;
	int shape_x, shape_y;      // where the shape sits in the cell
	bool small;                // the 3 x 5 shapes, else the 5 x 7
};

const font_cell font_cells[NUM_MONO_FONT_TYPES] = {
	{3, 6, 0, 0, true},
	{5, 7, 0, 0, false},
	{5, 9, 0, 1, false},
	{6, 7, 0, 0, false},
	{6, 10, 0, 1, false},
	{7, 12, 1, 2, false},
};

std::vector<std::uint8_t> font_tables[NUM_MONO_FONT_TYPES];

void build_font_table(int font)
{
	const font_cell &cell = font_cells[font];
	int size = MONO_FONT_GLYPH_HEADER_SIZE + cell.width * cell.height;
	std::vector<std::uint8_t> &table = font_tables[font];
	table.assign((std::size_t)size * MONO_FONT_GLYPHS, 0);
	int shape_width = cell.small ? 3 : 5, shape_height = cell.small ? 5 : 7;
	for (int code = 0; code < MONO_FONT_GLYPHS; code++)
	{
		std::uint8_t *glyph = &table[(std::size_t)code * size];
		glyph[0] = (std::uint8_t)cell.width;
		glyph[1] = (std::uint8_t)cell.height;
		if (code < MONO_FONT_FIRST_SHAPE || code >= MONO_FONT_FIRST_SHAPE + MONO_FONT_SHAPE_COUNT)
			continue;
		int shape = code - MONO_FONT_FIRST_SHAPE;
		for (int row = 0; row < shape_height; row++)
		{
			int bits = cell.small ? mono_font_small_shapes[shape][row] : mono_font_shapes[shape][row];
			for (int column = 0; column < shape_width; column++)
				if (bits & (1 << (shape_width - 1 - column)))
					glyph[MONO_FONT_GLYPH_HEADER_SIZE + (row + cell.shape_y) * cell.width + column + cell.shape_x] = 1;
		}
	}
}

const std::uint8_t *get_font_table(int font)
{
	if (font_tables[font].empty())
		build_font_table(font);
	return font_tables[font].data();
}

const mono_font_state start_mono_font = {MONO_FONT_TYPE_5X9, {255, 255, 255, 255}, 0, 0, 5, 9, 0, nullptr};

}  // namespace

mono_font_state mono_font = start_mono_font;

void reset_mono_font(void)
{
	mono_font = start_mono_font;
}

void set_mono_font_type(int font)
{
	if (font < 0 || font >= NUM_MONO_FONT_TYPES)
		report_fatal_error("Invalid mono font type %d", font);
	mono_font.font = font;
	mono_font.char_width = (float)font_cells[font].width;
	mono_font.char_height = (float)font_cells[font].height;
	mono_font.glyph_size = MONO_FONT_GLYPH_HEADER_SIZE + font_cells[font].width * font_cells[font].height;
	mono_font.glyphs = get_font_table(font);
}

int get_mono_font_type(void)
{
	return mono_font.font;
}

void set_mono_font_position(float x, float y)
{
	mono_font.x = x;
	mono_font.y = y;
}

void get_mono_font_position(float *x, float *y)
{
	*x = mono_font.x;
	*y = mono_font.y;
}

void move_mono_font_position(float dx, float dy)
{
	mono_font.x += dx;
	mono_font.y += dy;
}

void set_mono_font_colour(colour c)
{
	mono_font.font_colour = c;
}

colour get_mono_font_colour(void)
{
	return mono_font.font_colour;
}

float get_mono_font_char_width(void)
{
	return mono_font.char_width;
}

float get_mono_font_char_height(void)
{
	return mono_font.char_height;
}

const std::uint8_t *get_mono_font_glyph(int font, int character)
{
	if (font < 0 || font >= NUM_MONO_FONT_TYPES || character < 0 || character >= MONO_FONT_GLYPHS)
		return nullptr;
	int size = MONO_FONT_GLYPH_HEADER_SIZE + font_cells[font].width * font_cells[font].height;
	return get_font_table(font) + (std::size_t)character * size;
}

void print_mono_font_char(int character)
{
	if (!mono_font.glyphs)
		set_mono_font_type(mono_font.font);
	// codes above 127 have no glyph: nothing drawn, the cursor still moves
	if (character >= 0 && character < MONO_FONT_GLYPHS)
		draw_mono_font_glyph(mono_font.glyphs + (std::size_t)character * mono_font.glyph_size, mono_font.x, mono_font.y, mono_font.font_colour);
	mono_font.x += mono_font.char_width + 1;
}

void print_mono_font_string(const char *text)
{
	for (; *text; text++)
		print_mono_font_char((unsigned char)*text);
}

float get_mono_font_string_width(const char *text)
{
	if (!mono_font.glyphs)
		set_mono_font_type(mono_font.font);
	int length = 0;
	while (text[length])
		length++;
	return (mono_font.char_width + 1) * length - 1;
}

void draw_mono_font_glyph(const std::uint8_t *glyph, float fx, float fy, colour c)
{
	if (!glyph || !active_screen || !active_screen->data)
		return;
	int width = glyph[0], height = glyph[1];
	int x = (int)std::floor(fx) + (std::int8_t)glyph[2];
	int y = (int)std::floor(fy) + (std::int8_t)glyph[3];
	const std::uint8_t *bits = glyph + MONO_FONT_GLYPH_HEADER_SIZE;
	// the clip rectangle, and never past the screen's own edges
	int x_min = std::max(clip_rectangle.ix_min, 0), y_min = std::max(clip_rectangle.iy_min, 0);
	int x_max = std::min(clip_rectangle.ix_max, active_screen->width - 1);
	int y_max = std::min(clip_rectangle.iy_max, active_screen->height - 1);
	if (x > x_max || y > y_max || x + width - 1 < x_min || y + height - 1 < y_min)
		return;
	int first_column = std::max(0, x_min - x), last_column = std::min(width - 1, x_max - x);
	int first_row = std::max(0, y_min - y), last_row = std::min(height - 1, y_max - y);
	std::uint16_t pixel = convert_colour_to_pixel(c);
	for (int row = first_row; row <= last_row; row++)
	{
		std::uint16_t *to = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(active_screen->data) + (std::size_t)(y + row) * active_screen->pitch) + x;
		const std::uint8_t *from = bits + row * width;
		for (int column = first_column; column <= last_column; column++)
			if (from[column])
				to[column] = pixel;
	}
}
