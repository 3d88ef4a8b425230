// The Drask's 2D cockpit panels over the world viewer's view (world_view.h): the player's
// Drask at the eye with its CRT on the FLIR page, the panel's bitmap, needles, gauges,
// lamps (all lit when asked) and screens over the centred 640 x 480 area of the picture.

#include <cstring>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/system/files.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/targets.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/cockpits/drask_lamps_panel.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"
#include "tools/worldview/world_view.h"

bool place_world_view_drask_cockpit(int weather)
{
	if (!place_world_view_drask_mfd(TARGET_ACQUISITION_SYSTEM_FLIR, weather))
		return false;
	initialise_drask_ekran();
	set_drask_ekran_lines("SPO", "FLIR", "AUTO", "000");
	initialise_drask_cockpit();
	// the Drask's set alone, converted where it is not yet
	for (int i = FIRST_DRASK_COCKPIT_GRAPHICS_FILE; i < FIRST_DRASK_COCKPIT_GRAPHICS_FILE + DRASK_COCKPIT_GRAPHICS_SET_SIZE; i++)
	{
		char path[512], source[512];
		get_converted_graphics_file_path(i, path, sizeof path);
		if (find_graphics_source_file(i, source, sizeof source))
			graphics_converter_functions[graphics_files[i].converter](source, path);
		graphics_files[i].data = load_mapped_file(path);
	}
	return true;
}

void draw_world_view_drask_cockpit(world_view &view, int panel, int lamps_lit, int graphics)
{
	screen picture = {};
	picture.width = view.width;
	picture.height = view.height;
	picture.locked = 1;   // already "locked": the panel draw's locks pass through
	picture.bytes_per_pixel = 2;
	picture.pitch = view.width * 2;
	picture.data = view.colour.data();
	screen *was = active_screen;
	active_screen = &picture;
	const window_3d kept = full_screen_3d_window;
	window_3d &w = full_screen_3d_window;
	w.width = (float)view.width, w.height = (float)view.height;
	w.integer_width = view.width, w.integer_height = view.height;
	w.ix_640_480 = (view.width - 640) / 2, w.iy_640_480 = (view.height - 480) / 2;
	w.x_640_480 = (float)w.ix_640_480, w.y_640_480 = (float)w.iy_640_480;
	w.centre_x = (float)view.width * 0.5f, w.centre_y = (float)view.height * 0.5f;
	w.wide = view.width > 640;
	global_options.cockpit_panels = graphics;
	global_options.mfds_without_panels = 1;
	if (lamps_lit)
		std::memset(drask_lamp_state.bytes, 0xff, 13);
	draw_drask_cockpit_panel(panel);
	full_screen_3d_window = kept;
	active_screen = was;
}

void remove_world_view_drask_cockpit(void)
{
	deinitialise_drask_ekran();
	for (int i = FIRST_DRASK_COCKPIT_GRAPHICS_FILE; i < FIRST_DRASK_COCKPIT_GRAPHICS_FILE + DRASK_COCKPIT_GRAPHICS_SET_SIZE; i++)
		if (graphics_files[i].data)
		{
			unload_mapped_file(graphics_files[i].data);
			graphics_files[i].data = nullptr;
		}
	remove_world_view_drask_mfd();
}
