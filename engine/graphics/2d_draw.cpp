// The clip rectangle, pixels and the stipple pattern.

#include "engine/graphics/2d_draw.h"

#include <cstring>

#include "engine/graphics/screens.h"

clip_rectangle_record clip_rectangle = {0, 0, 639.999f, 479.999f, 0, 0, 639, 479};

std::uint32_t stipple_pattern[32] = {
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
};

void set_viewport(float x_min, float y_min, float x_max, float y_max)
{
	clip_rectangle.x_min = x_min;
	clip_rectangle.y_min = y_min;
	clip_rectangle.x_max = x_max;
	clip_rectangle.y_max = y_max;
	clip_rectangle.ix_min = (int)x_min;
	clip_rectangle.iy_min = (int)y_min;
	clip_rectangle.ix_max = (int)x_max;
	clip_rectangle.iy_max = (int)y_max;
}

void set_stipple_pattern(const std::uint8_t pattern[128])
{
	// rows as the file stores them: 32-bit little-endian words
	for (int i = 0; i < 32; i++)
		stipple_pattern[i] = (std::uint32_t)pattern[i * 4] | ((std::uint32_t)pattern[i * 4 + 1] << 8)
			| ((std::uint32_t)pattern[i * 4 + 2] << 16) | ((std::uint32_t)pattern[i * 4 + 3] << 24);
}
