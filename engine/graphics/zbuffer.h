#pragma once
// The display's z-buffer clear, the software depth buffer and a fixed-point multiply.

#include <cstdint>

enum
{
	ZBUFFER_FAR_VALUE = 0xFFFF,
	SOFTWARE_ZBUFFER_DEPTH_LIMIT = 0x7FFF,
};

struct software_zbuffer
{
	std::uint16_t *depths;      // width x height
	std::int32_t *runs;         // width + 1
	std::uint8_t *bitmask;      // width + 1
	int width;
	int height;
	int depth_limit;
};

extern software_zbuffer software_depth_buffer;

// Fills the display's z-buffer with the far value.
void clear_zbuffer(void);
void allocate_software_zbuffer(int width, int height);
void free_software_zbuffer(void);
int multiply_fixed_28_4(int a, int b);
