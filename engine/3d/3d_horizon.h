#pragma once
// The sky: a dome object around the eye whose points are coloured from one 24-bit TGA
// image per weather mode and time of day, wrapped round the dome by heading (columns,
// heading 0 along +z at column 0) and height (rows: row 0 of the pixel data as the TGA
// reader returns it is the horizon and everything below it, the last row the top of
// the dome). Each update blends the images before and after the time of day and,
// during a weather change, those of the target weather; the same blend gives the
// environment's fog colour (the image's pixel number height - 1). The dome is drawn
// first, turned with the view but never moved, Gouraud-shaded, without texture, fog or
// depth test.
//
// Mapping an image onto the points is slow, so each image's point colours are kept in
// "<image>.bin" beside it, little-endian: uint32 point count, uint32 size and uint32
// checksum (FNV-1a) of the ".tga" it was made from, four bytes per point (the image's
// blue, green, red, then 0), four fog bytes (red, green, blue, spare), and uint32
// checksum (FNV-1a) of all the bytes before it. A cache that does not match the dome or
// the picture, fails its own check or is not exactly that long is made again; one that
// cannot be written is not. The cache is the program's own and is remade at will.

#include <cstddef>
#include <cstdint>

#include "engine/3d/3d_environment.h"

struct horizon_image_3d
{
	horizon_image_3d *next;
	float time_of_day;            // seconds
	std::uint8_t fog_colour[4];   // red, green, blue, spare
	std::uint8_t *point_colours;  // 4 bytes per dome point
};

// Stores the dome (the scene's main object), frees the environment's images and makes
// the point colour buffer. Also hands the environment its update and free functions.
void set_3d_horizon_object(environment_3d *environment, int object_3d_index);
// image: the path without ".tga"; weather mode 1 to 4.
void add_3d_horizon_image(environment_3d *environment, const char *image, float time_of_day, int weather_mode);
void free_3d_horizon_images(environment_3d *environment);
// The images and the point colour buffer.
void free_3d_horizon(environment_3d *environment);
void update_3d_horizon(environment_3d *environment);
void draw_3d_horizon(void);

// The cache's bytes. Its length for a dome of point_count points.
std::size_t get_3d_horizon_cache_size(int point_count);
// FNV-1a over the bytes, going on from hash.
std::uint32_t checksum_3d_horizon_bytes(const std::uint8_t *bytes, std::size_t size, std::uint32_t hash = 2166136261u);
// Fills bytes (get_3d_horizon_cache_size(point_count) of them) with the image's cache.
void write_3d_horizon_cache(std::uint8_t *bytes, const horizon_image_3d *image, int point_count, std::uint32_t picture_size,
	std::uint32_t picture_checksum);
// Fills the image's fog colour and point colours (room for point_count * 4 bytes) from
// a cache made for this dome and this picture, whole; false, the image untouched, otherwise.
bool read_3d_horizon_cache(const std::uint8_t *bytes, std::size_t size, int point_count, std::uint32_t picture_size,
	std::uint32_t picture_checksum, horizon_image_3d *image);

// The game's sky: the object HORIZON with the 32 images under folder ("...\horizon\"):
// dry, lr, hr and snow at 6am to 12am, 12am also at midnight's start.
void set_3d_game_horizon(environment_3d *environment, const char *folder);
