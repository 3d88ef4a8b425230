// Colour-mapped TGA files for the paletted images and the application palette.

#include "engine/graphics/paletted_tga.h"

#include <cstdio>
#include <cstring>

#include "engine/system/byte_reader.h"
#include "engine/system/files.h"

bool parse_paletted_tga(const std::uint8_t *data, std::size_t size, paletted_tga_layout *layout)
{
	enum { HEADER_SIZE = 18 };
	if (!data || size < HEADER_SIZE)
		return false;
	int id_length = data[0];
	int colour_map_type = data[1];
	int image_type = data[2];
	int first_entry = load_le_uint16(data + 3);
	int map_length = load_le_uint16(data + 5);
	int entry_bits = data[7];
	layout->width = load_le_uint16(data + 12);
	layout->height = load_le_uint16(data + 14);
	int bits_per_pixel = data[16];
	layout->descriptor = data[17];
	if (colour_map_type != 1 || image_type != 1 || bits_per_pixel != 8)
		return false;
	if (entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32)
		return false;
	int entry_bytes = (entry_bits + 7) / 8;
	std::size_t map_offset = HEADER_SIZE + (std::size_t)id_length;
	std::size_t map_bytes = (std::size_t)map_length * entry_bytes;
	layout->pixel_offset = map_offset + map_bytes;
	std::size_t pixel_bytes = (std::size_t)layout->width * layout->height;
	if (layout->width == 0 || layout->height == 0 || layout->pixel_offset > size || size - layout->pixel_offset < pixel_bytes)
		return false;
	std::memset(layout->colour_map, 0, sizeof(layout->colour_map));
	for (int i = 0; i < map_length; i++)
	{
		int index = first_entry + i;
		if (index >= 256)
			break;
		const std::uint8_t *e = data + map_offset + (std::size_t)i * entry_bytes;
		if (entry_bytes == 2)
		{
			int v = load_le_uint16(e);
			layout->colour_map[index][0] = (std::uint8_t)(((v >> 10) & 31) * 255 / 31);
			layout->colour_map[index][1] = (std::uint8_t)(((v >> 5) & 31) * 255 / 31);
			layout->colour_map[index][2] = (std::uint8_t)((v & 31) * 255 / 31);
		}
		else
		{
			layout->colour_map[index][0] = e[2];
			layout->colour_map[index][1] = e[1];
			layout->colour_map[index][2] = e[0];
		}
	}
	return true;
}

bool read_whole_file(const char *path, std::vector<std::uint8_t> *bytes)
{
	FILE *f = open_file(path, "rb");
	if (!f)
		return false;
	bytes->clear();
	std::uint8_t buffer[65536];
	std::size_t n;
	while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
		bytes->insert(bytes->end(), buffer, buffer + n);
	bool ok = !std::ferror(f);
	std::fclose(f);
	return ok;
}

bool read_tga_colour_map(const char *path, std::uint8_t map[256][3])
{
	std::vector<std::uint8_t> bytes;
	paletted_tga_layout layout;
	if (!read_whole_file(path, &bytes) || !parse_paletted_tga(bytes.data(), bytes.size(), &layout))
		return false;
	std::memcpy(map, layout.colour_map, sizeof(layout.colour_map));
	return true;
}
