#pragma once
// The program's converted graphics, made once from TGA or PSD artwork in the display's
// 16-bit pixel format so that drawing them is a plain copy:
//   rgb:        uint16 width, uint16 height, width x height pixels, top row first;
//   rgb_alpha:  the same, then width x height alpha bytes (0 opaque, 255 clear);
//   alpha_mask: uint16 width, uint16 height, width x height bytes;
//   rle:        rows of spans over the pixels whose alpha byte is 0 (see below).
// rle, in uint16 words: for each row with spans, the first span's x, the row's y, then
// for each span its length in bytes and its pixels followed by the gap in bytes to the
// next span or 0xFFFF ending the row; 0xFFFF where the next row's x would be ends it.

#include <cstdint>
#include <vector>

#include "engine/graphics/colour.h"

enum
{
	RLE_END = 0xffff,
};

struct graphic_region
{
	int destination_x, destination_y;
	int source_x, source_y;
	int width, height;
	unsigned char value;
};

// Building the formats from top-row-first sources: pixels already in the screen's
// format, alpha bytes with the given stride (the fourth byte of each source pixel).
std::vector<std::uint8_t> make_rgb_graphic(int width, int height, const std::uint16_t *pixels);
std::vector<std::uint8_t> make_rgb_alpha_graphic(int width, int height, const std::uint16_t *pixels, const std::uint8_t *alpha, int alpha_stride);
std::vector<std::uint8_t> make_alpha_mask_graphic(int width, int height, const std::uint8_t *alpha, int alpha_stride);
std::vector<std::uint8_t> make_rle_graphic(int width, int height, const std::uint16_t *pixels, const std::uint8_t *alpha, int alpha_stride);

// Words an rle image of this size can take at most: every other pixel opaque is the
// worst case (two words per span besides its pixel, two per row, one to end).
inline std::size_t get_rle_graphic_word_limit(int width, int height)
{
	return (std::size_t)height * (3 + 3 * (std::size_t)width) + 1;
}

enum converted_graphic_format
{
	CONVERTED_ALPHA_MASK,
	CONVERTED_RGB,
	CONVERTED_RGB_ALPHA,
	CONVERTED_RLE,
	NUM_CONVERTED_GRAPHIC_FORMATS
};

extern const char *const converted_graphic_format_names[NUM_CONVERTED_GRAPHIC_FORMATS + 1];

// 1 when a converted file of this format is whole: exactly as long as its header says,
// or for rle, every span inside the file and its end marker the file's last word.
// A file cut short or damaged would otherwise be drawn from beyond its end.
int check_converted_graphic_size(const void *graphic, std::int64_t size, converted_graphic_format format);

int get_converted_graphic_width(const void *graphic);
int get_converted_graphic_height(const void *graphic);
const std::uint16_t *get_rgb_graphic_pixels(const void *graphic);
const std::uint8_t *get_rgb_alpha_graphic_alpha(const void *graphic);
const std::uint8_t *get_alpha_mask_graphic_bytes(const void *graphic);

// The convert tools (source file, destination file). A source of the wrong kind or a
// destination that does not open is fatal.
void convert_tga_to_alpha_mask(const char *source, const char *destination);
void convert_tga_to_rgb(const char *source, const char *destination);
void convert_tga_to_rgb_alpha(const char *source, const char *destination);
void convert_tga_to_rle(const char *source, const char *destination);
void convert_psd_to_alpha_mask(const char *source, const char *destination);
void convert_psd_to_rgb(const char *source, const char *destination);
void convert_psd_to_rgb_alpha(const char *source, const char *destination);
void convert_psd_to_rle(const char *source, const char *destination);
void convert_and_dither_psd_to_rgb(const char *source, const char *destination);
void convert_and_dither_psd_to_rgb_alpha(const char *source, const char *destination);
void convert_and_dither_psd_to_rle(const char *source, const char *destination);

enum graphics_converter_type
{
	CONVERT_TGA_TO_ALPHA_MASK,
	CONVERT_TGA_TO_RGB,
	CONVERT_TGA_TO_RGB_ALPHA,
	CONVERT_TGA_TO_RLE,
	CONVERT_PSD_TO_ALPHA_MASK,
	CONVERT_PSD_TO_RGB,
	CONVERT_PSD_TO_RGB_ALPHA,
	CONVERT_PSD_TO_RLE,
	CONVERT_AND_DITHER_PSD_TO_RGB,
	CONVERT_AND_DITHER_PSD_TO_RGB_ALPHA,
	CONVERT_AND_DITHER_PSD_TO_RLE,
	NUM_GRAPHICS_CONVERTER_TYPES
};

extern const char *const graphics_converter_type_names[NUM_GRAPHICS_CONVERTER_TYPES + 1];

using graphics_converter_function = void (*)(const char *source, const char *destination);
extern const graphics_converter_function graphics_converter_functions[NUM_GRAPHICS_CONVERTER_TYPES];

// A convert tool's run in three steps, so that the pixel work can go to another thread
// while the files are read and written in order on the caller's: prepare reads and
// checks the source and the destination as the tool does (fatal as it is) and keeps the
// active screen's pixel format; make builds the file's bytes from those alone and
// touches nothing else; write puts them in place (fatal when it cannot).
struct converted_graphic_source
{
	int width = 0, height = 0, channels = 0;
	std::vector<std::uint8_t> bytes;   // top row first: red, green, blue(, alpha)
};

struct prepared_graphic_conversion
{
	int converter = 0;
	converted_graphic_source source;
	colour_mask_set masks{};
};

prepared_graphic_conversion prepare_graphic_conversion(int converter, const char *source, const char *destination);
std::vector<std::uint8_t> make_prepared_graphic(const prepared_graphic_conversion &conversion);
void write_converted_graphic(const char *destination, const std::vector<std::uint8_t> &bytes);

// Where the drawers write: 16-bit pixels, pitch in bytes.
struct graphic_destination
{
	std::uint16_t *pixels;
	int pitch;
	int width, height;
};

// Into the locked active screen, as the game draws them.
struct screen;
void draw_rle_graphic(const void *graphic, int x, int y);
void draw_rgb_graphic(const void *graphic, int x, int y);
void draw_rgb_graphic_clipped(const void *graphic, int x, int y);
void draw_rgb_graphic_centred(const void *graphic, int x, int y);
void draw_rgb_graphic_centred_masked(const void *graphic, const std::uint8_t *mask, int skip_value, int x, int y);
void draw_rgb_graphic_region_by_mask_value(const void *graphic, const void *alpha_mask, const graphic_region &region);
void draw_rgb_graphic_region_by_alpha_mask(const void *graphic, const void *alpha_mask, const graphic_region &region);
// Each copied pixel goes from the source screen's pixel format to the active one's.
void draw_converted_rgb_graphic_region_by_alpha_mask(const void *graphic, const void *alpha_mask, const graphic_region &region, screen *source_screen);

// The same into any 16-bit destination.
void draw_rle_graphic_into(const graphic_destination &screen, const void *graphic, int x, int y);
void draw_rgb_graphic_into(const graphic_destination &screen, const void *graphic, int x, int y);
void draw_rgb_graphic_clipped_into(const graphic_destination &screen, const void *graphic, int x, int y);
void draw_rgb_graphic_centred_into(const graphic_destination &screen, const void *graphic, int x, int y);
void draw_rgb_graphic_centred_masked_into(const graphic_destination &screen, const void *graphic, const std::uint8_t *mask, int skip_value, int x, int y);
void draw_rgb_graphic_region_by_mask_value_into(const graphic_destination &screen, const void *graphic, const void *alpha_mask, const graphic_region &region);
void draw_rgb_graphic_region_by_alpha_mask_into(const graphic_destination &screen, const void *graphic, const void *alpha_mask, const graphic_region &region);
