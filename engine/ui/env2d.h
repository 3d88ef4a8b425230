#pragma once
// 2D environments: a rectangle of world coordinates mapped onto a window of the
// screen, with a view rotation and an object transform for markers, drawing through
// the software 2D routines onto the active screen.

#include <cstdint>

#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

struct environment_2d
{
	float window_x1, window_y1, window_x2, window_y2;
	float extent_x1, extent_y1, extent_x2, extent_y2;

	matrix3x3 object_scale;
	matrix3x3 object_rotation;
	matrix3x3 object_position;
	matrix3x3 object_transform;          // cached
	matrix3x3 extent_centring;
	matrix3x3 window_scale;
	matrix3x3 view_rotation;
	matrix3x3 window_centre;
	matrix3x3 world_to_screen;           // cached
	matrix3x3 inverse_window_centre;
	matrix3x3 inverse_view_rotation;
	matrix3x3 inverse_window_scale;
	matrix3x3 inverse_extent_centring;
	matrix3x3 screen_to_world;           // cached

	int object_transform_valid;
	int world_to_screen_valid;
	int screen_to_world_valid;
};

environment_2d *create_2d_environment(void);
void destroy_2d_environment(environment_2d *env);
void set_2d_active_environment(environment_2d *env);
environment_2d *get_2d_active_environment(void);

void set_2d_window(environment_2d *env, float x1, float y1, float x2, float y2);
void set_2d_window_centre(environment_2d *env, float x, float y);
void set_2d_extent(environment_2d *env, float x1, float y1, float x2, float y2);
void set_2d_view_rotation(environment_2d *env, float heading);
void set_2d_object_scale(environment_2d *env, float x_scale, float y_scale);
void set_2d_object_rotation(environment_2d *env, float angle);
void set_2d_object_position(environment_2d *env, float x, float y);
void reset_2d_object_transform(environment_2d *env);

void get_2d_screen_position(float x, float y, float *sx, float *sy);
void get_2d_screen_position_int(float x, float y, int *sx, int *sy);
void get_2d_screen_x(float x, float *sx);
void get_2d_screen_y(float y, float *sy);
void get_2d_world_position(float sx, float sy, float *x, float *y);

void draw_2d_point(float x, float y, colour c);
void draw_2d_line(float x1, float y1, float x2, float y2, colour c);
void draw_2d_line_2_pixels(float x1, float y1, float x2, float y2, colour c);
void draw_2d_line_3_pixels(float x1, float y1, float x2, float y2, colour c);
void draw_2d_filled_triangle(float x1, float y1, float x2, float y2, float x3, float y3, colour c);
void draw_2d_filled_rectangle(float x1, float y1, float x2, float y2, colour c);
void draw_2d_circle(float x, float y, float radius, colour c);
void draw_2d_filled_circle(float x, float y, float radius, colour c);
// Clip and UI origin to the rectangle, a UI panel box drawn round it, then both moved
// inside its edges.
void set_2d_boxed_viewport(float x1, float y1, float x2, float y2);
void set_2d_text_position(float x, float y);
void draw_2d_text(const char *text, float x, float y, colour c);
// A glyph bitmap (a mono-font glyph record) anchored at a world point moved by whole
// pixels; the record's own offsets apply on top.
void draw_2d_glyph(const std::uint8_t *glyph, float x, float y, int dx, int dy, colour c);
void draw_2d_unit_square(colour c);
void draw_2d_unit_diamond(colour c);
void draw_2d_unit_triangle(colour c);
void draw_2d_unit_cross(colour c);
