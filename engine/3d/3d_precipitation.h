#pragma once
// Rain, snow and stars.
//
// Rain and snow are a pool of particles kept in a box around the eye: raindrops drawn as
// short translucent lines along their motion, snowflakes as small textured squares. How
// many of each there are follows the weather and the weather transition; particles drift
// with the wind, fall, and are replaced ahead of the eye when they leave the box. Above
// the cloud height none are made.
//
// Stars are fixed directions from "stars.bin", drawn as points that fade toward the
// horizon and shine with the moon's disc colour (no moon, no stars).
//
// "stars.bin", little-endian:
//   int32 star count M, int32 colour count N;
//   N colours: float32 red, green, blue, brightness (0..1);
//   float32 x, y, z offsets, float32 x, y, z scales;
//   M stars: uint16 x, y, z, colour index.
// A star's direction is (x16 x scale x + offset x, ...); y16 above half of 65535 is
// above the horizon. The counts must match the file's size exactly and every colour index
// must name a colour; anything else stops the program naming the file.

#include <cstddef>
#include <cstdint>

#include "engine/maths/maths.h"

struct environment_3d;

enum
{
	MAX_PRECIPITATION_PARTICLES = 512,
	MAX_VISIBLE_STARS = 255,
};

enum precipitation_particle_kinds
{
	PRECIPITATION_PARTICLE_FREE,
	PRECIPITATION_PARTICLE_RAINDROP,
	PRECIPITATION_PARTICLE_SNOWFLAKE,
};

struct precipitation_particle_3d
{
	vec3d position;          // offset from the eye in world axes
	float tail_x;            // raindrop: its tail; snowflake: tail_x is its fall factor 0.5..1
	float tail_y, tail_z;
	int kind;
};

struct precipitation_state_3d
{
	int rain_targets[5], snow_targets[5];   // by weather mode
	int raindrops, snowflakes;
	int snow_texture;
	float snowflake_size;
	vec3d wind_direction;
	float wind_speed;
	float fall_speed;
	float last_time_of_day;
	float step_time;
	int terrain_check;
	precipitation_particle_3d particles[MAX_PRECIPITATION_PARTICLES];
};

extern precipitation_state_3d precipitation;

void initialise_3d_precipitation(float time_of_day);
void clear_3d_precipitation(void);
void set_3d_snow_texture(int texture);
void set_3d_precipitation_fall_speed(float speed);
void set_3d_precipitation_terrain_check(int flag);
void set_3d_wind(const vec3d *direction, float speed);
void update_3d_precipitation(environment_3d *environment, float time_of_day, const matrix3x3 attitude);
void draw_3d_precipitation(void);

// The terrain, above this module, says whether the terrain sector at a position (held
// within the map) holds the altered land that turns rain into snow.
using precipitation_terrain_function = int (*)(float x, float z);
void set_3d_precipitation_terrain_function(precipitation_terrain_function function);
precipitation_terrain_function get_3d_precipitation_terrain_function(void);

struct star_colour_3d
{
	float red, green, blue, brightness;
	std::uint32_t frame_colour;   // 0xAARRGGBB of this frame
};

struct star_3d
{
	std::uint16_t x, y, z;
	std::uint16_t colour;
};

struct star_field_3d
{
	int star_count, colour_count;
	star_colour_3d *colours;
	star_3d *stars;
	float offset[3];
	float scale[3];
};

extern star_field_3d star_field;

void load_3d_stars(const char *file_name);
// The reader behind it, from the file's bytes; the name is for the messages.
void read_3d_stars(const std::uint8_t *bytes, std::size_t size, const char *file_name);
void free_3d_stars(void);
void draw_3d_stars(void);
