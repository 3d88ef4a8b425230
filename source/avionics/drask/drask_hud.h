#pragma once
// The Drask's head-up display: line and text symbols in the HUD colour over a square of
// 128 or 256 pixels at the centre of the 3D view, or into the 128 x 128 texture that the
// virtual cockpit maps onto its glass; navigation or weapon mode. The helmet sight and the
// MFD share its 2D environment, glyphs, circle table and heading scale.

#include <cstdint>

#include "engine/graphics/colour.h"

struct environment_2d;
struct screen;

enum
{
	DRASK_HUD_TEXTURE_INDEX = 848,
	DRASK_HUD_CIRCLE_POINTS = 130,
};

// The square being drawn, in screen pixels.
struct drask_hud_frame
{
	int large;
	float size;
	float centre_x, centre_y;
	float x_min, y_min, x_max, y_max;
};

extern drask_hud_frame drask_hud_drawing;
extern environment_2d *drask_hud_env;
extern screen *drask_hud_screen;
// Points on a circle of radius 0.15 from the top, clockwise.
extern float drask_hud_circle[DRASK_HUD_CIRCLE_POINTS][2];

// Glyph records: width, height, x and y offset of the anchor, then the rows.
extern const std::uint8_t drask_hud_heading_caret_large[4 + 5 * 6];
extern const std::uint8_t drask_hud_heading_caret_small[4 + 5 * 3];
extern const std::uint8_t drask_hud_stored_heading_marker_large[4 + 5 * 11];
extern const std::uint8_t drask_hud_stored_heading_marker_small[4 + 5 * 5];
extern const std::uint8_t drask_hud_vertical_speed_pointer_large[4 + 15 * 9];
extern const std::uint8_t drask_hud_vertical_speed_pointer_small[4 + 8 * 5];

void initialise_drask_hud(void);
void deinitialise_drask_hud(void);
void draw_drask_hud(int large);
void draw_drask_hud_texture(void);

// The heading scale's five long ticks for a heading in degrees (-180..180): their x in
// HUD units and their labels (0..350, a 0 printed as 360).
void get_drask_heading_scale_ticks(float heading_degrees, float x[5], int label[5]);
// The heading scale at height y in the active 2D environment over the frame's window,
// narrowed to its middle half while it is drawn.
void draw_drask_heading_scale(environment_2d *env, const drask_hud_frame &frame, float y, int large_glyphs, colour c);
// The altitude text: the radar altitude below 500 m ("R%d"), else the height ("%d").
void format_drask_hud_altitude(float radar_altitude, float height, char *buffer, int size);
// The range texts of the Drask's displays: "%dm" below 1000 m with a working laser,
// else "%.1fKm".
void format_drask_range(float range, int laser_working, char *buffer, int size);

// Text in the HUD colour at a 2D point moved by pixels; right-aligned and centred forms.
void draw_drask_text(int font, float x, float y, float dx, float dy, const char *s, colour c);
void draw_drask_right_text(int font, float x, float y, float dx, float dy, const char *s, colour c);
void draw_drask_centred_text(int font, float x, float y, float dx, float dy, const char *s, colour c);
float get_drask_text_width(int font, const char *s);
