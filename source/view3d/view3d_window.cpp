// The 3D window's size, its steps through the tested display modes, and the detail levels.

#include "source/view3d/view3d_window.h"

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_objects.h"
#include "engine/graphics/display.h"
#include "engine/graphics/2d_draw.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"

// Keeps one record of the 3D view's size and all that is derived from it. set_3d_resolution does
// the changing: the two step functions find the current mode in display_mode_list and go through
// it to the neighbour, and the getters return the float fields cut to whole numbers. The record
// describes 640 x 480 until the first call, and its two field of view angles are not altered here.
// Apart from the size, the detail functions turn option levels into factors for the objects and
// the main environment's fog.
window_3d full_screen_3d_window = {0, 0, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 320.0f, 240.0f, 639.999f, 479.999f,
	1.047023f, 0.81716317f, 640, 480, 0, 16, 0.0f};

namespace
{
constexpr float SIZE_DISPLAY_SECONDS = 3.0f;

// Vehicles and aircraft take the object factor, buildings 0.7 of it.
const int vehicle_objects[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 29, 31, 33, 35, 36, 37, 39, 41, 1375, 1377, 1378,
	1379, 1380, 1381, 1382, 1383, 1384, 1385, 1386, 1387, 1388, 1389, 1397, 1399, 1401, 1403, 1406, 1407, 1408, 1410, 1412,
	1413, 1414, 1415, 1416, 1430, 1431, 1432, 1433, 1434};
const int building_objects[] = {43, 45, 49, 58, 60, 62, 66, 68, 70, 72, 87, 89, 91, 93, 97, 99, 101, 103, 127, 129, 135,
	153, 155, 157, 197, 209, 211, 213, 215, 217, 223, 225, 227, 242, 244, 246, 250, 254, 260, 262, 280, 284, 286};

// The index must lie inside display_mode_list; both callers check that first.
void step_to(int index)
{
	set_3d_resolution((float)display_mode_list[index].width, (float)display_mode_list[index].height);
}
}

void set_3d_resolution(float width, float height)
{
	// Width and height are replaced together, since one of them kept from an unlisted size could
	// form another unlisted pair.
	if (get_display_mode_index((int)width, (int)height) < 0)
	{
		width = 640.0f;
		height = 480.0f;
	}
	global_options.window_3d_width = width;
	global_options.window_3d_height = height;

	window_3d &w = full_screen_3d_window;
	w.wide = width > 640.0f;
	w.width = width;
	w.height = height;
	w.integer_width = (int)width;
	w.integer_height = (int)height;
	// Half of what is left over on each axis: 1024 x 768 gives 192 and 144.
	w.ix_640_480 = (w.integer_width - 640) / 2;
	w.iy_640_480 = (w.integer_height - 480) / 2;
	w.x_640_480 = (width - 640.0f) * 0.5f;
	w.y_640_480 = (height - 480.0f) * 0.5f;
	w.x_min = 0.0f;
	w.y_min = 0.0f;
	w.centre_x = width * 0.5f;
	w.centre_y = height * 0.5f;
	// Just under the size, so that cutting to int gives the last pixel: 639.999 becomes 639, not
	// 640.
	w.x_max = width - 0.001f;
	w.y_max = height - 0.001f;
}

void step_3d_resolution_up(void)
{
	int i = get_display_mode_index(get_3d_window_width(), get_3d_window_height());
	// At the last mode the size stays as it is instead of wrapping round, but the timer below
	// still starts, so the key press shows the current size.
	if (i + 1 < number_of_display_modes)
		step_to(i + 1);
	full_screen_3d_window.size_display_timer = SIZE_DISPLAY_SECONDS;
}

void step_3d_resolution_down(void)
{
	int i = get_display_mode_index(get_3d_window_width(), get_3d_window_height());
	if (i - 1 >= 0)
		step_to(i - 1);
	full_screen_3d_window.size_display_timer = SIZE_DISPLAY_SECONDS;
}

void toggle_3d_colour_depth(void)
{
	// Only the record changes here. A depth other than 16 becomes 16.
	full_screen_3d_window.colour_depth = full_screen_3d_window.colour_depth == 16 ? 32 : 16;
}

int get_3d_window_width(void) { return (int)full_screen_3d_window.width; }
int get_3d_window_height(void) { return (int)full_screen_3d_window.height; }
int get_3d_window_x_min(void) { return (int)full_screen_3d_window.x_min; }
int get_3d_window_y_min(void) { return (int)full_screen_3d_window.y_min; }
int get_3d_window_centre_x(void) { return (int)full_screen_3d_window.centre_x; }
int get_3d_window_centre_y(void) { return (int)full_screen_3d_window.centre_y; }
int get_3d_window_x_max(void) { return (int)full_screen_3d_window.x_max; }
int get_3d_window_y_max(void) { return (int)full_screen_3d_window.y_max; }

void set_3d_window_viewport(void)
{
	const window_3d &w = full_screen_3d_window;
	set_viewport(w.x_min, w.y_min, w.x_max, w.y_max);
}

float get_3d_object_detail_factor(int level)
{
	// Levels other than 1 and 2 give the full factor.
	return level == 1 ? 0.5f : level == 2 ? 0.7f : 1.0f;
}

float get_3d_fog_detail_factor(int level)
{
	return level == 1 ? 0.7f : level == 2 ? 0.85f : 1.0f;
}

void set_object_3d_detail_scale(float factor)
{
	for (int index : vehicle_objects)
		set_object_3d_approximation_scale(index, factor);
	// The two reductions multiply: object level 2 gives vehicles 0.7 and buildings 0.49.
	for (int index : building_objects)
		set_object_3d_approximation_scale(index, factor * 0.7f);
}

void set_3d_detail_levels(void)
{
	set_object_3d_detail_scale(get_3d_object_detail_factor(global_options.object_detail_level));
	// The environment exists only between start-up and shut-down; outside that the objects are
	// still scaled and the fog is left alone. The fog follows the terrain option, not the object
	// one.
	if (main_3d_env)
		set_3d_fog_scale(main_3d_env, get_3d_fog_detail_factor(global_options.terrain_detail_level));
}

void toggle_3d_object_level_of_detail(void)
{
	object_3d_level_of_detail_enabled = !object_3d_level_of_detail_enabled;
}
