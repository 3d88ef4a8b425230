// The star file's reader: every count checked against the file's size and every colour
// index against the colours before anything is kept.

#include <cstring>

#include "engine/3d/3d_precipitation.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

star_field_3d star_field;

void free_3d_stars(void)
{
	free_memory(star_field.colours);
	free_memory(star_field.stars);
	star_field = {};
}

void read_3d_stars(const std::uint8_t *bytes, std::size_t size, const char *file_name)
{
	constexpr std::size_t header = 8, colour_size = 16, axes = 24, star_size = 8;
	byte_reader in{bytes, size, 0};
	int stars, colours;
	if (!read_int32(&in, &stars) || !read_int32(&in, &colours))
		report_fatal_error("Star file %s: %zu bytes, too short for its counts", file_name, size);
	// Colour indices are 16 bits; a million stars is far more than a sky needs.
	if (stars < 0 || colours < 0 || stars > 1000000 || colours > 65536)
		report_fatal_error("Star file %s: %d stars and %d colours are out of range", file_name, stars, colours);
	std::uint64_t expected = header + (std::uint64_t)colours * colour_size + axes + (std::uint64_t)stars * star_size;
	if (expected != size)
		report_fatal_error("Star file %s: %d stars and %d colours need %llu bytes, the file has %zu", file_name, stars, colours,
			(unsigned long long)expected, size);
	if (stars > 0 && colours == 0)
		report_fatal_error("Star file %s: %d stars and no colours", file_name, stars);

	// The file is exactly as long as its counts say: no read below passes the end.
	star_field_3d field{};
	field.star_count = stars;
	field.colour_count = colours;
	field.colours = (star_colour_3d *)allocate_memory((int)((std::size_t)colours * sizeof(star_colour_3d)));
	field.stars = (star_3d *)allocate_memory((int)((std::size_t)stars * sizeof(star_3d)));
	for (int i = 0; i < colours; i++)
	{
		star_colour_3d &c = field.colours[i];
		read_float32(&in, &c.red);
		read_float32(&in, &c.green);
		read_float32(&in, &c.blue);
		read_float32(&in, &c.brightness);
		c.frame_colour = 0;
	}
	for (float &o : field.offset)
		read_float32(&in, &o);
	for (float &s : field.scale)
		read_float32(&in, &s);
	for (int i = 0; i < stars; i++)
	{
		star_3d &s = field.stars[i];
		read_uint16(&in, &s.x);
		read_uint16(&in, &s.y);
		read_uint16(&in, &s.z);
		read_uint16(&in, &s.colour);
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
