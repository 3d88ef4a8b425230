#pragma once
// Software 2D drawing into the locked active screen: the clip rectangle, pixels,
// lines, line clipping, filled triangles, circles, stippled fills, paletted images
// and dithering. Nothing here locks: callers lock the active screen first.

#include <cstdint>

#include "engine/graphics/clip_rectangle.h"
#include "engine/graphics/colour.h"

extern std::uint32_t stipple_pattern[32];

void set_viewport(float x_min, float y_min, float x_max, float y_max);
void set_stipple_pattern(const std::uint8_t pattern[128]);

// Outside the screen's surface these write nothing.
void set_pixel(int x, int y, colour c);
void set_clipped_pixel(int x, int y, colour c);
void set_raw_pixel(int x, int y, std::uint16_t pixel);
std::uint16_t get_raw_pixel(int x, int y);
void get_pixel_colour(int x, int y, std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue, std::uint8_t *alpha);
void fill_viewport(colour c);

enum outcode_bits
{
	OUTCODE_LEFT = 1,
	OUTCODE_TOP = 2,
	OUTCODE_RIGHT = 4,
	OUTCODE_BOTTOM = 8,
};

void draw_line(float x1, float y1, float x2, float y2, colour c);
void draw_double_line(float x1, float y1, float x2, float y2, colour c);
void draw_thick_line(float x1, float y1, float x2, float y2, colour c);
// Without its last point.
void draw_2d_half_open_line(float x1, float y1, float x2, float y2, colour c);
int clip_2d_line(float *x1, float *y1, float *x2, float *y2);
int get_2d_outcode(float x, float y);

void fill_stippled_rectangle(int x1, int y1, int x2, int y2, colour c);
void draw_circle(float x, float y, float radius, colour c);
void fill_stippled_circle(float x, float y, float radius, colour c);
void draw_2d_triangle(float x1, float y1, float x2, float y2, float x3, float y3, colour c);
void draw_screen_crosshair(int x, int y, int width, int height);
void read_screen_crosshair(int x, int y, int width, int height, std::uint16_t *row_pixels, std::uint16_t *column_pixels);

// A polygon point for the triangle fills: screen x and y and the next point.
struct polygon_point
{
	float x, y;
	polygon_point *next;
};

// Fan (0, i, i + 1) of a polygon lying in 0..127, each triangle into the byte mask.
enum { MASK_BUFFER_SIZE = 128 };
extern std::uint8_t mask_buffer[MASK_BUFFER_SIZE * MASK_BUFFER_SIZE];
void draw_mask_triangle(const polygon_point *polygon, std::uint8_t value);
void rasterise_mask_triangle(float x1, float y1, float x2, float y2, float x3, float y3, std::uint8_t value);

// A polygon clipped to the clip rectangle and filled as a fan.
void draw_2d_polygon(const polygon_point *polygon, colour c);

void floor_divide(int numerator, int denominator, int *quotient, int *remainder);
int ceil_fixed_28_4(int value);

// ---- paletted images ----

struct paletted_image
{
	int width;
	int height;
	int bottom_up;
	int page_touch_sum;
	void *file_mapping;                // the mapped file
	const std::uint8_t *pixels;        // first pixel row as stored
	std::uint32_t *palette;            // 256 words: the screen pixel in both halves
};

paletted_image *load_paletted_tga_image(const char *path);
int get_paletted_image_width(const paletted_image *image);
int get_paletted_image_height(const paletted_image *image);
void blit_paletted_image_scaled(const paletted_image *image, int source_x, int source_y, int x1, int y1, int x2, int y2, int zoom);
void destroy_paletted_image(paletted_image *image);

// ---- IFF ILBM / PBM ----

struct ilbm_image
{
	std::uint8_t *pixels;              // one byte per pixel, width x height
	int width;
	int height;
	int x;
	int y;
	int planes;
	int masking;
	int compression;
	int pad;
	int transparent_colour;
	int x_aspect;
	int y_aspect;
	int page_width;
	int page_height;
	std::uint8_t palette[256][4];      // red, green, blue, 0
	int palette_size;
};

int load_ilbm_image(const char *path, ilbm_image *image);
// Reads an ILBM from memory; 0 when it is malformed.
int read_ilbm_image(const std::uint8_t *data, std::size_t size, ilbm_image *image);
void free_ilbm_image(ilbm_image *image);

// ---- dithering ----

void dither_rgb_to_screen_pixels(int width, int height, const std::uint8_t *pixels, std::uint16_t *output);
void dither_rgba_to_screen_pixels(int width, int height, const std::uint8_t *pixels, std::uint16_t *output);
// The same into the pixel format of the given masks (3 or 4 bytes a source pixel);
// reads no global state, so any thread may run it.
void dither_to_pixels_with_masks(const colour_mask_set &masks, int width, int height, const std::uint8_t *pixels, int bytes_per_pixel, std::uint16_t *output);
