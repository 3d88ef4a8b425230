#pragma once
// What both gunships' HUDs share: the mode, the colour, the hover reference and the
// night-vision flag; and the HUD over the external view.

#include "engine/maths/maths.h"

enum hud_modes
{
	HUD_MODE_NAVIGATION,
	HUD_MODE_WEAPON,
	NUM_HUD_MODES
};

extern const char *hud_mode_names[NUM_HUD_MODES + 1];

enum
{
	NUM_HUD_COLOURS = 5,
};

struct hud_colour_value
{
	int red, green, blue, alpha;
};

extern const hud_colour_value hud_colour_table[NUM_HUD_COLOURS];

extern int hud_mode;
extern hud_colour_value hud_colour;
extern int hud_reference_valid;
extern float hud_reference_heading;
extern vec3d hud_reference_position;
extern int night_vision;

void initialise_hud_state(void);
void clear_night_vision(void);
void select_next_hud_colour(void);
void select_previous_hud_colour(void);
void store_hud_reference(void);
void clear_hud_reference(void);
void draw_gunship_hud_overlay(void);
// A point beyond the HUD square pulled back onto its edge along the line to the centre.
void clip_hud_point(float *x, float *y);
// An angle brought into -pi..pi.
float wrap_hud_angle(float a);
// The main 3D view over the whole 3D window as the HUDs draw over it (a sensor page may
// have narrowed it to its own picture), its environment active; the screen centre, and
// whether points can be projected into it.
void set_hud_display_view(float *centre_x, float *centre_y, int *projection);
