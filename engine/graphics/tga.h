#pragma once
// Truevision TGA files: uncompressed true-colour, colour-mapped and greyscale images.

#include <cstdint>

struct tga_palette_entry
{
	std::uint8_t red, green, blue, flags;
};

// The colour map of the last TGA read or mapped.
extern tga_palette_entry tga_palette[256];

// 1 when the last TGA read or mapped has its origin at the bottom left.
extern int tga_bottom_up;

enum { TGA_HEADER_SIZE = 18 };

// A buffer from allocate_memory of width x height x bits / 8 bytes as stored.
unsigned char *load_tga_file(const char *path, int *width, int *height, int *bits_per_pixel);

// The pixels inside a read-only mapping of the file (unmapped by the caller with
// unmap_file(*mapping)), or null when the file cannot be mapped.
const unsigned char *map_tga_file(const char *path, void **mapping, int *width, int *height, int *bits_per_pixel);

// Every writer writes its file whole or not at all (replace_file): a full disk leaves
// the old file, never half a picture.
// data: width x height x 3 bytes (blue, green, red), bottom row first. 1 written.
int save_tga_rgb_file(const char *path, int width, int height, const unsigned char *data);
// data: width x height grey bytes, top row first. 1 written.
int save_tga_greyscale_file(const char *path, int width, int height, const unsigned char *data);

// The active screen (locked) as a 24-bit TGA, bottom row first; a file that cannot be
// made or written is fatal.
void save_active_screen_as_tga(const char *path);

// The main screen as a 24-bit TGA stored top row first and, when the screen is
// 640 x 480, a 160 x 120 thumbnail of every 4th pixel of every 4th row. 1 when both
// were written; a file that cannot be written is left out.
int save_main_screen_as_tga(const char *path, const char *thumbnail_path);

// Writes the 18-byte header field by field.
void write_tga_header(unsigned char out[TGA_HEADER_SIZE], int colour_map_type, int image_type, int colour_map_length, int width, int height, int depth, int descriptor);
