#pragma once
// The vertex record of all 3D drawing: what the clipper hands to the primitive emitters
// and the translucent store.

#include <cstdint>

struct clip_vertex
{
	float x, y;             // view x, y times the projection scales
	float z;                // view depth
	float q;                // 1 / z
	float screen_x, screen_y;   // pixels
	float u, v;
	float u2, v2;
	clip_vertex *next;      // null ends the face; the last joins the first
	std::uint8_t outcode;
	std::uint8_t specular;  // grey highlight added by the device
	std::uint8_t fog;       // 255 = no fog
	std::uint8_t terrain;
	std::uint32_t colour;   // 0xAARRGGBB
	std::uint32_t colour2;
};

enum
{
	CLIP_LEFT = 1,
	CLIP_TOP = 2,
	CLIP_RIGHT = 4,
	CLIP_BOTTOM = 8,
	CLIP_FAR = 16,
	CLIP_NEAR = 32,
};
