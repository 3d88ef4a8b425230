#pragma once
// The layout of an 8-bit colour-mapped TGA file, read and checked field by field.

#include <cstddef>
#include <cstdint>
#include <vector>

struct paletted_tga_layout
{
	int width;
	int height;
	int descriptor;
	std::size_t pixel_offset;          // width x height bytes from here
	std::uint8_t colour_map[256][3];   // red, green, blue; entries the file lacks are black
};

// false when the bytes are not a whole uncompressed 8-bit colour-mapped image.
bool parse_paletted_tga(const std::uint8_t *data, std::size_t size, paletted_tga_layout *layout);

// The whole file; false when it cannot be read.
bool read_whole_file(const char *path, std::vector<std::uint8_t> *bytes);

bool read_tga_colour_map(const char *path, std::uint8_t map[256][3]);
