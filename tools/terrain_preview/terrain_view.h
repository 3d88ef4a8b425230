#pragma once
// The loaded terrain seen from a viewpoint through the real 3D device, into a memory
// target: the preview tool's pictures, the terrain's frame benchmark and its picture
// test share it. The game's main environment lights it (its keys for a dry morning at ten), with
// its fog, far clip 10000 and the terrain's scan radius of 5 sectors.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"

struct terrain_view
{
	int width = 0, height = 0;
	std::vector<std::uint16_t> colour, depth;
	environment_3d *environment = nullptr;
	viewpoint eye{};
	int sectors_drawn = 0;
};

// The device, the texture bank (from the installation's usual path) and the
// environment; the terrain is loaded by the caller. false when anything is missing.
bool open_terrain_view(terrain_view &view, int width, int height);
void close_terrain_view(terrain_view &view);
void set_terrain_view_eye(terrain_view &view, float x, float y, float z, float heading_degrees, float pitch_degrees);

// One frame of the game's 3D frame in its three parts: the terrain's sectors inserted
// into the scene (which show, and the frame's lit normals), the scene drawn (the points
// transformed and the polygons handed to the device), and the frame's end (the device
// drawing what it was handed).
void begin_terrain_view_frame(terrain_view &view);
void insert_terrain_view(terrain_view &view);
void draw_terrain_view_scene(terrain_view &view);
void end_terrain_view_frame(terrain_view &view);
void draw_terrain_view(terrain_view &view);

// 565 pixels as red, green, blue bytes (each channel widened to 8 bits).
std::vector<std::uint8_t> get_rgb_of_565_pixels(const std::vector<std::uint16_t> &pixels);

// A picture of red, green, blue bytes as a PNG file (stored, not compressed).
bool write_rgb_png(const std::string &path, int width, int height, const std::vector<std::uint8_t> &rgb);

// The frame as red, green, blue bytes, and as a PNG file.
std::vector<std::uint8_t> get_terrain_view_rgb(const terrain_view &view);
bool write_terrain_view_png(const terrain_view &view, const std::string &path);
