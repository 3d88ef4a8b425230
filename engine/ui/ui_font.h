#pragma once
// UI fonts: proportional anti-aliased fonts cut from rgb_alpha sheets of 26 x 5
// characters, drawn into the locked active screen.

#include <cstdint>

enum
{
	UI_FONT_SHEET_COLUMNS = 26,
	UI_FONT_SHEET_ROWS = 5,
	NUM_UI_FONT_CHARACTERS = UI_FONT_SHEET_COLUMNS * UI_FONT_SHEET_ROWS,
	UI_FONT_UNKNOWN_CHARACTER = 78,   // the map's value for bytes without a glyph
	UI_FONT_BLANK_CHARACTER = 87,
	UI_FONT_INITIAL_TABLE_SIZE = 10,
};

// The sheet's characters in order, as Windows-1252 bytes.
extern const unsigned char ui_font_character_set[NUM_UI_FONT_CHARACTERS];
extern unsigned char ui_font_character_map[256];

struct ui_font_glyph
{
	const std::uint16_t *pixels;
	const std::uint8_t *alpha;
	std::int16_t width;
};

struct ui_font
{
	int font_index;
	ui_font_glyph glyphs[NUM_UI_FONT_CHARACTERS];
	std::int16_t height;          // the cell height
	std::int16_t cell_width;
	std::int16_t sheet_width;     // row pitch of the glyph pixels
	ui_font *next;
};

void initialise_ui_fonts(void);
void deinitialise_ui_fonts(void);

// sheet: an rgb_alpha graphic (uint16 width, uint16 height, pixels, alpha bytes) that
// stays owned by its loader. The new font becomes the current one.
ui_font *create_ui_font(const void *sheet, int font_index);
// The same for a sheet read from a file of size bytes: fatal when the file is shorter
// than the sheet its header describes.
ui_font *create_ui_font_from_file_data(const void *data, std::int64_t size, int font_index);

void set_ui_font(int font_index);
int get_ui_font(void);
ui_font *get_ui_font_record(int font_index);
ui_font *get_current_ui_font(void);
int get_ui_font_table_size(void);
float get_ui_font_height(void);

float draw_ui_font_string(const char *text, float x, float y);
float get_ui_font_string_width(const char *text);

struct ui_font_box
{
	float x1, y1, x2, y2;
};
void draw_ui_font_string_centred(const char *text, const ui_font_box &box);
