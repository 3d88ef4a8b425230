/*
 * Routes cockpit work to the Falxon or Drask code by the type stored in the shared cockpit state,
 * and owns the 3D environments both draw with. Initialisation records the type and builds the
 * environments, panels, virtual cockpit and rain; deinitialisation takes them down by that stored
 * type. The viewport functions switch both environments between a centred 640 x 480 area and the
 * whole window.
 */
#include "source/cockpits/cockpits.h"

#include "source/cockpits/canopy_rain.h"
#include "source/cockpits/falxon_cockpit_panels.h"
#include "source/cockpits/falxon_virtual_cockpit.h"

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_lights.h"
#include "engine/graphics/colour.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/cockpits/drask_virtual_cockpit.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/global_options.h"
#include "source/view3d/view3d_window.h"

cockpit_state cockpit;

namespace
{
// Clear air, no fog and a light the passes set: the cockpit is an arm's length away.
void set_up_cockpit_environment(environment_3d *e)
{
	set_3d_clip_distances(e, 100.0f, 0.001f);
	set_3d_light_mode(e, LIGHTMODE_FIXED_DIRECTIONAL);
	const light_colour ambient = {0.5f, 0.5f, 0.5f, 0.0f}, white = {1.0f, 1.0f, 1.0f, 0.0f};
	set_3d_ambient_light_colour(e, &ambient);
	const vec3d ahead = {0.0f, 0.0f, 1.0f};
	set_3d_directional_light(e, &white, &ahead, 0);
	set_3d_weather_mode(e, WEATHERMODE_DRY);
	set_3d_target_weather_mode(e, WEATHERMODE_DRY);
	set_3d_fogmode(e, FOGMODE_FIXED);
	set_3d_fog_distances(e, 0.0f, 10000.0f);
	set_3d_fog_colour(e, make_colour(255, 255, 255, 0));
	set_3d_visual_mode(e, VISUAL_MODE_NORMAL);
}

// Fills only empty slots, so environments that already exist are kept, then fits them all to the
// window.
void create_cockpit_environments(void)
{
	for (environment_3d *&e : cockpit.environments)
		if (!e)
		{
			e = create_3d_environment();
			set_up_cockpit_environment(e);
		}
	restore_cockpit_viewports();
}

void destroy_cockpit_environments(void)
{
	for (environment_3d *&e : cockpit.environments)
		if (e)
		{
			destroy_3d_environment(e);
			e = nullptr;
		}
}

// The far edges stop 0.001 short of the next pixel: a left edge of 80 and a width of 640 end at
// 719.999. The screen centre stays the window's, while the fixed cockpit angles are spread over
// the given width and height.
void set_cockpit_environment_view(float x0, float y0, float width, float height)
{
	const window_3d &w = full_screen_3d_window;
	for (environment_3d *e : cockpit.environments)
		if (e)
		{
			set_3d_viewport(e, x0, y0, x0 + width - 0.001f, y0 + height - 0.001f);
			set_3d_screen_centre(e, w.centre_x, w.centre_y);
			set_3d_field_of_view(e, width, height, COCKPIT_HORIZONTAL_FIELD_OF_VIEW, COCKPIT_VERTICAL_FIELD_OF_VIEW);
		}
}
}

void initialise_cockpits(void)
{
	if (!get_gunship_entity())
		return;
	// Copied so that later calls keep to the cockpit that was built, even if the option changes
	// meanwhile.
	cockpit.type = global_options.gunship_type;
	cockpit.initialised = 1;
	switch (cockpit.type)
	{
		case COCKPIT_TYPE_FALXON:
			create_cockpit_environments();
			initialise_falxon_cockpit_panels();
			initialise_falxon_virtual_cockpit();
			// Rain comes after the virtual cockpit, whose set-up registers the glass areas that
			// the first painting needs.
			initialise_canopy_rain();
			break;
		case COCKPIT_TYPE_DRASK:
			create_cockpit_environments();
			initialise_drask_cockpit();
			initialise_drask_virtual_cockpit();
			initialise_canopy_rain();
			break;
		default:
			break;
	}
}

// The flag makes a repeated call harmless. The environments go last, after the cockpit code that
// draws with them has shut down.
void deinitialise_cockpits(void)
{
	if (!cockpit.initialised)
		return;
	cockpit.initialised = 0;
	switch (cockpit.type)
	{
		case COCKPIT_TYPE_FALXON:
			deinitialise_canopy_rain();
			deinitialise_falxon_virtual_cockpit();
			break;
		case COCKPIT_TYPE_DRASK:
			deinitialise_canopy_rain();
			deinitialise_drask_virtual_cockpit();
			deinitialise_drask_cockpit();
			break;
		default:
			break;
	}
	destroy_cockpit_environments();
}

void update_cockpits(void)
{
	if (cockpit.initialised && (cockpit.type == COCKPIT_TYPE_FALXON || cockpit.type == COCKPIT_TYPE_DRASK))
		update_canopy_rain();
	if (cockpit.initialised && cockpit.type == COCKPIT_TYPE_DRASK)
		update_drask_cockpit();
}

void draw_cockpit_panel(int panel)
{
	switch (cockpit.type)
	{
		case COCKPIT_TYPE_FALXON:
			draw_falxon_cockpit_panel(panel);
			break;
		case COCKPIT_TYPE_DRASK:
			draw_drask_cockpit_panel(panel);
			break;
		default:
			break;
	}
}

// Does nothing without a gunship or a built cockpit, as the wiper position belongs to the
// cockpit's rain state.
void animate_helicopter_exterior_parts(entity *gunship)
{
	if (!gunship || !cockpit.initialised)
		return;
	if (cockpit.type == COCKPIT_TYPE_FALXON)
		animate_falxon_wiper(get_aircraft_data(gunship)->inst3d);
	else if (cockpit.type == COCKPIT_TYPE_DRASK)
		animate_drask_wiper(get_aircraft_data(gunship)->inst3d);
}

// A 1024 x 768 window puts the area's corner at (192, 144). The setting stays until
// restore_cockpit_viewports is called.
void set_cockpit_viewports(void)
{
	const window_3d &w = full_screen_3d_window;
	set_cockpit_environment_view((w.width - 640.0f) * 0.5f, (w.height - 480.0f) * 0.5f, 640.0f, 480.0f);
}

void restore_cockpit_viewports(void)
{
	const window_3d &w = full_screen_3d_window;
	set_cockpit_environment_view(w.x_min, w.y_min, w.width, w.height);
}
