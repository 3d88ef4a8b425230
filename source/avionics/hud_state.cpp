/*
 * Holds the HUD state that both gunship types read: mode, colour, hover reference and night
 * vision. The colour is an index in the global options, and the current colour value is copied
 * from the table whenever that index changes. The rest prepares drawing: choosing the overlay of
 * the running avionics, clipping points, wrapping angles and setting up the full 3D view.
 */
#include "source/avionics/hud_state.h"

#include "engine/3d/3d_environment.h"
#include "engine/graphics/screens.h"
#include "source/avionics/avionics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"

const char *hud_mode_names[NUM_HUD_MODES + 1] = {"HUD_MODE_NAVIGATION", "HUD_MODE_WEAPON", "NUM_HUD_MODES"};

const hud_colour_value hud_colour_table[NUM_HUD_COLOURS] = {
	{0, 255, 127, 255},     // green
	{0, 0, 0, 255},         // black
	{255, 255, 255, 255},   // white
	{200, 200, 0, 255},     // yellow
	{0, 255, 255, 255},     // cyan
};

int hud_mode;
hud_colour_value hud_colour;
int hud_reference_valid;
float hud_reference_heading;
vec3d hud_reference_position;
int night_vision;

namespace
{
// An index out of the table (a hand-edited "game.cfg") starts from green.
int get_hud_colour_index(void)
{
	const int index = global_options.hud_colour_index;
	return index >= 0 && index < NUM_HUD_COLOURS ? index : 0;
}

// The index is not checked here, so callers pass one already inside the table.
void set_hud_colour_index(int index)
{
	set_global_hud_colour_index(index);
	hud_colour = hud_colour_table[index];
}
}

// Night vision is not reset here; clear_night_vision does that on its own.
void initialise_hud_state(void)
{
	hud_mode = HUD_MODE_NAVIGATION;
	hud_reference_valid = 0;
	hud_reference_heading = 0.0f;
	hud_reference_position = {0.0f, 0.0f, 0.0f};
	hud_colour = hud_colour_table[get_hud_colour_index()];
}

void clear_night_vision(void)
{
	night_vision = 0;
}

void select_next_hud_colour(void)
{
	const int index = get_hud_colour_index();
	set_hud_colour_index(index == NUM_HUD_COLOURS - 1 ? 0 : index + 1);
}

void select_previous_hud_colour(void)
{
	const int index = get_hud_colour_index();
	set_hud_colour_index(index == 0 ? NUM_HUD_COLOURS - 1 : index - 1);
}

void store_hud_reference(void)
{
	// Without a gunship an earlier reference stays as it was, valid or not.
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	hud_reference_valid = 1;
	hud_reference_heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &hud_reference_position);
}

void clear_hud_reference(void)
{
	hud_reference_valid = 0;
}

void draw_gunship_hud_overlay(void)
{
	// by the type the avionics were started for: the options may name another
	if (!get_gunship_entity() || !avionics_initialised)
		return;
	if (const gunship_avionics_layer *layer = get_gunship_avionics_layer(avionics_gunship_type))
		layer->draw_hud_overlay();
}

// Clips x first, then y, scaling the other coordinate each time so the point stays on its line to
// the centre. From (2, 3) the first step gives (0.999, 1.4985) and the second (0.666, 0.999). A
// divisor is beyond the edge and so not zero.
void clip_hud_point(float *x, float *y)
{
	if (*x > 0.999f)
	{
		*y = 0.999f * *y / *x;
		*x = 0.999f;
	}
	else if (*x < -1.0f)
	{
		*y = -*y / *x;
		*x = -1.0f;
	}
	if (*y > 0.999f)
	{
		*x = 0.999f * *x / *y;
		*y = 0.999f;
	}
	else if (*y < -1.0f)
	{
		*x = -*x / *y;
		*y = -1.0f;
	}
}

// Loops, so angles several turns out also come back: 7.0 becomes about 0.717. Both pi and -pi stay
// as they are.
float wrap_hud_angle(float a)
{
	constexpr float pi = 3.14159265f;
	while (a > pi)
		a -= 2.0f * pi;
	while (a < -pi)
		a += 2.0f * pi;
	return a;
}

void set_hud_display_view(float *centre_x, float *centre_y, int *projection)
{
	environment_3d *env = main_3d_env;
	const window_3d &w = full_screen_3d_window;
	// Done before the viewport and centre are read, so that they belong to the full view. A window
	// without size is left alone.
	if (env && w.width > 0.0f && w.height > 0.0f)
		set_main_3d_full_view(main_3d_view.kind, main_3d_view.tint_level, main_3d_view.noise_level);
	if (env && env->viewport_x2 > env->viewport_x1 && env->viewport_y2 > env->viewport_y1)
	{
		set_3d_active_environment(env);
		*centre_x = env->screen_centre_x;
		*centre_y = env->screen_centre_y;
		*projection = env->vp != nullptr;
		return;
	}
	// no 3D view: the middle of the screen, nothing projected
	*centre_x = (float)get_screen_width(active_screen) / 2.0f;
	*centre_y = (float)get_screen_height(active_screen) / 2.0f;
	*projection = 0;
}

