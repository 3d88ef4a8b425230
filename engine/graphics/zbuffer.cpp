// The z-buffer clear and the software depth buffer.

#include "engine/graphics/zbuffer.h"

#include <cstdlib>
#include <new>

#include "engine/graphics/display.h"
#include "engine/system/fatal.h"

// Fills the display's z-buffer with the far value, and owns the one software depth buffer with its
// two arrays of width + 1 entries. Allocation first frees what an earlier call left, so it can be
// repeated for a new size.
software_zbuffer software_depth_buffer = {};

void clear_zbuffer(void)
{
	display_surface *z = ddraw.zbuffer_surface;
	if (z)
		platform_fill_surface(z, 0, 0, z->width, z->height, ZBUFFER_FAR_VALUE);
}

void free_software_zbuffer(void)
{
	std::free(software_depth_buffer.depths);
	std::free(software_depth_buffer.runs);
	std::free(software_depth_buffer.bitmask);
	software_depth_buffer = {};
}

void allocate_software_zbuffer(int width, int height)
{
	free_software_zbuffer();
	if (width < 1 || height < 1)
		report_fatal_error("Unable to allocate memory for software zbuffer");
	// Widened before the multiply, so the product is formed in size_t and not in int.
	std::size_t count = (std::size_t)width * height;
	software_depth_buffer.depths = static_cast<std::uint16_t *>(std::malloc(count * sizeof(std::uint16_t)));
	if (!software_depth_buffer.depths)
		report_fatal_error("Unable to allocate memory for software zbuffer");
	software_depth_buffer.runs = static_cast<std::int32_t *>(std::malloc((std::size_t)(width + 1) * sizeof(std::int32_t)));
	if (!software_depth_buffer.runs)
		report_fatal_error("Unable to allocate memory for software zbuffer rle instructions");
	software_depth_buffer.bitmask = static_cast<std::uint8_t *>(std::malloc((std::size_t)(width + 1)));
	if (!software_depth_buffer.bitmask)
		report_fatal_error("Unable to allocate memory for software zbuffer bitmask instructions");
	for (std::size_t i = 0; i < count; i++)
		software_depth_buffer.depths[i] = 0xFFFF;
	software_depth_buffer.width = width;
	software_depth_buffer.height = height;
	software_depth_buffer.depth_limit = SOFTWARE_ZBUFFER_DEPTH_LIMIT;
}

// A product of two numbers with 4 fraction bits has 8, and dividing by 16 takes the extra four
// off: 24 (1.5) times 32 (2.0) is 768, which gives 48 (3.0). The product is 64-bit, but the result
// must still fit an int. Division rounds toward zero, so -1 times 1 gives 0.
int multiply_fixed_28_4(int a, int b)
{
	return (int)(((std::int64_t)a * b) / 16);
}
