#pragma once
// Smoke trails and sprites: translucent geometry that faces the eye. A trail is a ribbon
// through a run of points, each given as a left and a right edge in world space; each
// frame it is copied into view space with its texture coordinate measured along the
// ribbon, and each segment between two points is sorted into the scene on its own. A
// sprite is a textured square facing the screen, turned by its roll.
//
// The frame pools hold MAX_3D_SMOKE_TRAILS - 1 trails and MAX_3D_SMOKE_TRAIL_POINTS - 1
// points: a request that would fill a pool is refused. begin_3d_frame empties them.

#include <cstdint>

#include "engine/maths/maths.h"

struct clip_vertex;
struct scene_node;
struct system_texture;

enum
{
	MAX_3D_SMOKE_TRAILS = 152,
	MAX_3D_SMOKE_TRAIL_POINTS = 1024,
};

struct smoke_trail_point_3d
{
	vec3d left, right, centre;    // view space
	float u;                      // along the trail
	std::uint32_t colour;         // 0xAARRGGBB
};

struct smoke_trail_3d
{
	system_texture *texture;
	std::uint32_t spare;
	float repeat_length;
	int point_count;
	int additive;                 // additive and self-coloured; else alpha-blended and shaded by the ambient
	smoke_trail_point_3d *points;
};

struct smoke_trail_source_point
{
	vec3d left, right;            // world
	std::uint32_t unused[4];
	std::uint32_t colour;         // 0xAARRGGBB
};

void reset_3d_smoke_trails(void);
smoke_trail_3d *allocate_3d_smoke_trail(void);
smoke_trail_point_3d *allocate_3d_smoke_trail_points(int n);
void release_3d_smoke_trail_points(int n);
int get_3d_smoke_trail_count(void);
int get_3d_smoke_trail_point_count(void);

void insert_smoke_trail_into_3d_scene(int point_count, float depth_bias, int additive, system_texture *texture, float u_start,
	float repeat_length, const smoke_trail_source_point *points);
std::uint32_t get_3d_smoke_trail_point_colour(std::uint32_t colour, int additive, int point_index);

// Drawers of the scene's smoke trail segment and sprite nodes.
void draw_3d_smoke_trail_segment(scene_node *node);
void draw_3d_smoke_trail_triangle(clip_vertex *first, system_texture *texture, int additive);
void draw_3d_sprite(scene_node *node);

// Hands the scene the drawers above and the frame the pools' reset.
void initialise_3d_smoke_trails(void);
