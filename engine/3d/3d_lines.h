#pragma once
// 3D line lists: lines and polylines in world space for the current frame (debug lines,
// lines of entity draw hooks). Their points are projected at once and each segment that
// reaches in front of the near plane becomes a scene node, so that lines are drawn in
// depth order among the objects. Emptied at every begin_3d_frame.

#include <cstdint>

#include "engine/d3d/d3d_clip_vertex.h"
#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

struct scene_node;

enum
{
	MAX_3D_LINE_POINTS = 2048,
	MAX_3D_LINES = 1024,
};

struct line_3d_point
{
	vec3d position;           // world
	clip_vertex point;        // projected
};

struct line_3d
{
	std::int16_t point_count;
	std::int16_t lit;         // non-zero: lit by the scene's lights
	std::uint32_t colour;     // 0x00RRGGBB
	line_3d_point *points;
};

// 0 when the frame's stores cannot take it; 1 otherwise, also when no point lies in
// front of the near distance (then nothing is stored).
int insert_3d_polyline_into_scene(int point_count, float depth_bias, int lit, colour c, const vec3d *points);
int insert_3d_line_into_scene(colour c, const vec3d *from, const vec3d *to);
int insert_3d_unlit_polyline_into_scene(int point_count, colour c, const vec3d *points);
void reset_3d_line_lists(void);
// 1 when any point has a depth of at least the near distance.
int transform_3d_line_points(int point_count, const vec3d *points, line_3d_point *records);
void draw_3d_line_segment(scene_node *node);

int get_number_of_3d_lines(void);
int get_number_of_3d_line_points(void);
