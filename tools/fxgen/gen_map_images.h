#pragma once
// The planner's pictures of a map: the small and large map images, the overview frame
// and the height picture, drawn from above in the ground's colours and shaded.

#include <cstdint>
#include <string>
#include <vector>

struct terrain_world;

enum
{
	// level 1 shows the small image 1:1 and fills the planner's 639 x 479 map area
	PLANNER_SMALL_IMAGE_SIZE = 640,
	PLANNER_LARGE_IMAGE_SIZE = 1280,
	PLANNER_FRAME_SIZE = 156,
};

// An uncompressed 8-bit colour-mapped TGA, top row first.
std::vector<std::uint8_t> encode_paletted_tga(int width, int height, const std::vector<std::uint8_t> &indices,
	const std::uint8_t palette[256][3]);

// Red, green, blue bytes to the 6 x 7 x 6 colour cube's indices, and the cube.
void make_colour_cube_palette(std::uint8_t palette[256][3]);
std::vector<std::uint8_t> quantise_to_colour_cube(const std::vector<std::uint8_t> &rgb);

// "graphics/size_2.tga", "size_3.tga", "size_1.psd" and "height.tga" into the map folder.
void write_planner_map_images(const terrain_world &world, const std::string &map_folder, int threads);
