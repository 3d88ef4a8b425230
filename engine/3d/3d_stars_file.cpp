// The star file's reader: every count checked against the file's size and every colour
// index against the colours before anything is kept.

#include <cstring>

#include "engine/3d/3d_precipitation.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

star_field_3d star_field;

namespace
{
struct byte_reader
{
	const std::uint8_t *bytes;
	std::size_t size, at;

	std::uint32_t u32(void)
	{
		std::uint32_t v = (std::uint32_t)bytes[at] | (std::uint32_t)bytes[at + 1] << 8 | (std::uint32_t)bytes[at + 2] << 16 |
			(std::uint32_t)bytes[at + 3] << 24;
		at += 4;
		return v;
	}
	std::uint16_t u16(void)
	{
		std::uint16_t v = (std::uint16_t)(bytes[at] | bytes[at + 1] << 8);
		at += 2;
		return v;
	}
	float f32(void)
	{
		std::uint32_t v = u32();
		float f;
		std::memcpy(&f, &v, sizeof f);
		return f;
	}
};
}

void free_3d_stars(void)
{
	free_memory(star_field.colours);
	free_memory(star_field.stars);
	star_field = {};
}

void read_3d_stars(const std::uint8_t *bytes, std::size_t size, const char *file_name)
{
	constexpr std::size_t header = 8, colour_size = 16, axes = 24, star_size = 8;
	if (size < header)
		report_fatal_error("Star file %s: %zu bytes, too short for its counts", file_name, size);
	byte_reader in{bytes, size, 0};
	std::int32_t stars = (std::int32_t)in.u32(), colours = (std::int32_t)in.u32();
	// Colour indices are 16 bits; a million stars is far more than a sky needs.
	if (stars < 0 || colours < 0 || stars > 1000000 || colours > 65536)
		report_fatal_error("Star file %s: %d stars and %d colours are out of range", file_name, stars, colours);
	std::uint64_t expected = header + (std::uint64_t)colours * colour_size + axes + (std::uint64_t)stars * star_size;
	if (expected != size)
		report_fatal_error("Star file %s: %d stars and %d colours need %llu bytes, the file has %zu", file_name, stars, colours,
			(unsigned long long)expected, size);
	if (stars > 0 && colours == 0)
		report_fatal_error("Star file %s: %d stars and no colours", file_name, stars);

	star_field_3d field{};
	field.star_count = stars;
	field.colour_count = colours;
	field.colours = (star_colour_3d *)allocate_memory((int)((std::size_t)colours * sizeof(star_colour_3d)));
	field.stars = (star_3d *)allocate_memory((int)((std::size_t)stars * sizeof(star_3d)));
	for (int i = 0; i < colours; i++)
	{
		star_colour_3d &c = field.colours[i];
		c.red = in.f32();
		c.green = in.f32();
		c.blue = in.f32();
		c.brightness = in.f32();
		c.frame_colour = 0;
	}
	for (float &o : field.offset)
		o = in.f32();
	for (float &s : field.scale)
		s = in.f32();
	for (int i = 0; i < stars; i++)
	{
		star_3d &s = field.stars[i];
		s.x = in.u16();
		s.y = in.u16();
		s.z = in.u16();
		s.colour = in.u16();
		if (s.colour >= colours)
		{
			int colour = s.colour;
			free_memory(field.colours);
			free_memory(field.stars);
			report_fatal_error("Star file %s: star %d has colour %d of %d", file_name, i, colour, colours);
		}
	}
	free_3d_stars();
	star_field = field;
}
