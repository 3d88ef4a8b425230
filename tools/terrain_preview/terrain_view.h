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

// One frame in its three parts: which sectors show, their points and polygons handed to
// the device, and the device's drawing of what it was handed.
struct terrain_view_sector
{
	int column, row, clipping;
};
void begin_terrain_view_frame(terrain_view &view);
std::vector<terrain_view_sector> find_terrain_view_sectors(terrain_view &view);
void draw_terrain_view_sectors(terrain_view &view, const std::vector<terrain_view_sector> &sectors);
void end_terrain_view_frame(terrain_view &view);
void draw_terrain_view(terrain_view &view);

// A picture of red, green, blue bytes as a PNG file (stored, not compressed).
bool write_rgb_png(const std::string &path, int width, int height, const std::vector<std::uint8_t> &rgb);

// The frame as red, green, blue bytes, and as a PNG file.
std::vector<std::uint8_t> get_terrain_view_rgb(const terrain_view &view);
bool write_terrain_view_png(const terrain_view &view, const std::string &path);
