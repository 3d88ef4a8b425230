/*
 * Owns 16-bit colour and depth buffers and makes them the rasterizer's current target for the
 * object's lifetime. Tests set a state, draw, call raster_finish, then read the pixels back.
 */
#pragma once
// A small render target and vertex helpers for the rasterizer tests.

#include <cstdint>
#include <vector>

#include "engine/platform/raster/raster.h"

struct test_target
{
	int width, height;
	std::vector<std::uint16_t> colour, depth;
	raster_target target;

	test_target(int w, int h, std::uint16_t colour_value = 0, std::uint16_t depth_value = 0xFFFF)
		: width(w), height(h), colour((size_t)w * h, colour_value), depth((size_t)w * h, depth_value)
	{
		// Pitches count bytes, two a pixel: a width of 157 gives 314.
		target = {colour.data(), w * 2, depth.data(), w * 2, w, h};
		raster_set_target(&target);
	}
	// Detaches the target first, as the vectors it points into are freed after this body.
	~test_target() { raster_set_target(nullptr); }
	std::uint16_t pixel(int x, int y) const { return colour[(size_t)y * width + x]; }
	std::uint16_t z(int x, int y) const { return depth[(size_t)y * width + x]; }
	// Channels keep their 565 range: 0x1234 reads as red 2, green 17, blue 20.
	int red(int x, int y) const { return pixel(x, y) >> 11; }
	int green(int x, int y) const { return (pixel(x, y) >> 5) & 63; }
	int blue(int x, int y) const { return pixel(x, y) & 31; }
};

inline raster_vertex make_vertex(float x, float y, std::uint32_t diffuse = 0xFFFFFFFF, float u = 0.0f, float v = 0.0f, float z = 0.5f, float rhw = 1.0f, std::uint32_t specular = 0xFF000000)
{
	return raster_vertex{x, y, z, rhw, diffuse, specular, u, v};
}

// Flat, untextured, no depth, no dither: what is drawn is the diffuse colour.
inline raster_state plain_state(void)
{
	raster_state s;
	s.shade = RASTER_SHADE_GOURAUD;
	return s;
}
