#pragma once
// The UI's drawing primitives on the locked active screen: the draw origin, clipping
// to the viewport, boxes, converted-graphic copies, screen copies and sprite blits.

#include <cstdint>

#include "engine/graphics/colour.h"

struct screen;
struct ui_object;

extern float ui_draw_origin_x;
extern float ui_draw_origin_y;

void set_ui_draw_origin(float x, float y);

// Relative to the origin; 1 when anything changed.
int clip_ui_rectangle(float *x1, float *y1, float *x2, float *y2);

extern const colour ui_bevel_fill, ui_bevel_first_edge, ui_bevel_second_edge;
extern const colour ui_bevel_pressed_fill, ui_bevel_pressed_first_edge, ui_bevel_pressed_second_edge;
extern const colour ui_panel_fill, ui_panel_light_edge, ui_panel_dark_edge;
extern const colour ui_highlight_colour;

// Absolute screen coordinates.
void draw_ui_bevel_box(float x1, float y1, float x2, float y2, int pressed);
// Relative to the origin.
void draw_ui_panel_box(float x1, float y1, float x2, float y2);
// The object's rgb graphic where it has one, else the panel box.
void draw_ui_object_background(ui_object *object, float x1, float y1, float x2, float y2);
void draw_ui_highlight_frame(float x1, float y1, float x2, float y2);

// Converted graphics: uint16 width, uint16 height, pixels (then alpha bytes for
// rgb_alpha). Relative to the origin and clipped, except draw_rgb_alpha_graphic.
void draw_ui_rgb_graphic(float x1, float y1, float x2, float y2, const void *graphic);
void draw_rgb_graphic_area(float x1, float y1, float x2, float y2, float source_x, float source_y, const void *graphic);
void draw_rgb_alpha_graphic_area(float x1, float y1, float x2, float y2, float source_x, float source_y, const void *graphic);
// Absolute, top-left corner at (x1, y1); cut at the active screen's edges.
void draw_rgb_alpha_graphic(float x1, float y1, float x2, float y2, const void *graphic);

void draw_ui_memory_screen(ui_object *object, float x1, float y1, float x2, float y2, int width, int height, int pitch, int transparent);

// 16-bit sprite copies; pitches in bytes, corners inclusive.
void copy_sprite_scaled(int source_x1, int source_y1, int source_x2, int source_y2, int source_pitch,
	int destination_x1, int destination_y1, int destination_x2, int destination_y2, int destination_pitch,
	const std::uint16_t *source, std::uint16_t *destination);
void copy_sprite_scaled_transparent(int source_x1, int source_y1, int source_x2, int source_y2, int source_pitch,
	int destination_x1, int destination_y1, int destination_x2, int destination_y2, int destination_pitch,
	const std::uint16_t *source, std::uint16_t *destination);
// Copies (x2 - x1 + 1) x (y2 - y1 + 1) pixels from the start of source to the start
// of destination, skipping value 0.
void copy_sprite_transparent(int x1, int y1, int x2, int y2, int destination_pitch, int source_pitch,
	const std::uint16_t *source, std::uint16_t *destination);
void copy_screen_rectangle(int width, int height, int destination_pitch, int source_pitch,
	const std::uint16_t *source, std::uint16_t *destination);

// The blend of the fonts and alpha graphics: alpha 0 is the source pixel, 255 the screen.
std::uint16_t blend_ui_pixel(std::uint16_t source, std::uint16_t screen_pixel, int alpha);

// The object's target screen (the main screen when none) made active and locked for
// the length of a draw; a screen that was locked already stays locked afterwards.
struct ui_target_lock
{
	screen *saved_active;
	screen *target;
	int was_locked;
	int locked;
	explicit ui_target_lock(ui_object *object);
	~ui_target_lock();
	ui_target_lock(const ui_target_lock &) = delete;
	ui_target_lock &operator=(const ui_target_lock &) = delete;
};

// Width and height of a converted graphic, read from its header.
int get_ui_graphic_width(const void *graphic);
int get_ui_graphic_height(const void *graphic);
