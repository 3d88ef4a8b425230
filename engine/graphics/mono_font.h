#pragma once
// The six built-in fixed-cell fonts, drawn into the locked active screen at a
// floating-point text cursor and clipped to the 2D clip rectangle.

#include <cstdint>

#include "engine/graphics/colour.h"

enum mono_font_types
{
	MONO_FONT_TYPE_3X6,
	MONO_FONT_TYPE_5X7,
	MONO_FONT_TYPE_5X9,
	MONO_FONT_TYPE_6X7,
	MONO_FONT_TYPE_6X10,
	MONO_FONT_TYPE_7X12,
	NUM_MONO_FONT_TYPES
};

extern const char *mono_font_type_names[NUM_MONO_FONT_TYPES + 1];

enum
{
	MONO_FONT_GLYPHS = 128,
	MONO_FONT_GLYPH_HEADER_SIZE = 4,
	MONO_FONT_FIRST_SHAPE = 32,
	MONO_FONT_SHAPE_COUNT = 95,
};

// Glyph record: width, height (unsigned bytes), x and y offset (signed bytes), then
// width x height bytes row by row, 0 for background.
struct mono_font_state
{
	int font;
	colour font_colour;
	float x;
	float y;
	float char_width;
	float char_height;
	int glyph_size;
	const std::uint8_t *glyphs;
};

extern mono_font_state mono_font;

extern const std::uint8_t mono_font_small_shapes[MONO_FONT_SHAPE_COUNT][5];
extern const std::uint8_t mono_font_shapes[MONO_FONT_SHAPE_COUNT][7];

// The font, colour and cursor the program starts with.
void reset_mono_font(void);
void set_mono_font_type(int font);
int get_mono_font_type(void);
void set_mono_font_position(float x, float y);
void get_mono_font_position(float *x, float *y);
void move_mono_font_position(float dx, float dy);
void set_mono_font_colour(colour c);
colour get_mono_font_colour(void);
float get_mono_font_char_width(void);
float get_mono_font_char_height(void);
void print_mono_font_char(int character);
void print_mono_font_string(const char *text);
float get_mono_font_string_width(const char *text);
void draw_mono_font_glyph(const std::uint8_t *glyph, float x, float y, colour c);
// The glyph record of a character in a font; null for codes outside 0..127.
const std::uint8_t *get_mono_font_glyph(int font, int character);
