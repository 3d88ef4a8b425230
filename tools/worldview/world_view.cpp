/*
 * Runs the 3D engine against a picture in memory, held in the caller's world_view. open_world_view
 * points target_view at that object, and give_target hands its colour and depth buffers to the
 * device, so the view must stay alive and in place until close_world_view. After opening,
 * set_world_view_eye places the camera and sets time and weather, draw_world_view renders, and
 * get_world_view_rgb reads the pixels back.
 */
#include "tools/worldview/world_view.h"

#include <algorithm>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_trace.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/3d/3d_environment.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_world.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_system.h"
#include "source/view3d/view3d_window.h"
#include "tools/terrain_preview/terrain_view.h"

// x and z are fractions of the map's size, y is height above the ground, then heading and pitch in
// degrees, the hour and the weather mode. An hour of 19.4 becomes 69840 seconds.
const world_eye world_eyes[4] = {
	{"hills", 0.574f, 40.0f, 0.4635f, 35.0f, -10.0f, 10.0f, 1},
	{"coast", 0.2f, 400.0f, 0.3f, 235.0f, -8.0f, 19.4f, 1},
	{"above_cloud", 0.5f, 7500.0f, 0.5f, 120.0f, -10.0f, 13.0f, 1},
	{"rain_night", 0.3f, 120.0f, 0.3f, 250.0f, -5.0f, 23.0f, 3},
};

namespace
{
world_view *target_view;

// Colour starts black and depth at the largest 16-bit value. Assigning may move the storage, which
// makes pointers given out earlier by give_target stale.
void set_world_view_target(world_view &view, int width, int height)
{
	view.width = width;
	view.height = height;
	view.colour.assign((std::size_t)width * height, 0);
	view.depth.assign((std::size_t)width * height, 0xffff);
}

bool give_target(raster_target *t)
{
	if (!target_view)
		return false;
	world_view &v = *target_view;
	*t = {v.colour.data(), v.width * 2, v.depth.data(), v.width * 2, v.width, v.height};
	return true;
}
}

// The device is made anew after the buffers change, and its vertex buffers with it.
void set_world_view_size(world_view &view, int width, int height)
{
	set_world_view_target(view, width, height);
	deinitialise_d3d_device();
	create_d3d_device();
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	const window_3d &w = full_screen_3d_window;
	set_main_3d_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0, 0.0f, 0.0f, (float)width, (float)height, w.horizontal_field_of_view,
		w.vertical_field_of_view);
}

// The order matters: the buffers exist before the device is created, and the map dimensions come
// from the loaded terrain. A false return leaves the earlier steps in place.
bool open_world_view(world_view &view, int width, int height)
{
	target_view = &view;
	initialise_maths();
	set_global_options_defaults();
	set_d3d_render_target_function(give_target);
	set_world_view_target(view, width, height);
	if (!create_d3d_device())
		return false;
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	if (!initialise_hardware_textures())
		return false;
	initialise_3d_system();
	if (!load_3d_terrain("..\\common\\maps\\map1\\terrain"))
		return false;
	set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
	set_world_view_size(view, width, height);
	return true;
}

void close_world_view(world_view &)
{
	deinitialise_3d_system();
	free_system_textures();
	deinitialise_d3d_device();
	// Cleared last; from here give_target refuses.
	target_view = nullptr;
}

void set_world_view_eye(const world_eye &eye)
{
	const float to_radians = 3.14159265f / 180.0f;
	float x = eye.x * terrain_3d_map.maximum_x, z = eye.z * terrain_3d_map.maximum_z;
	float ground = std::max(get_terrain_elevation(x, z, nullptr), 0.0f);
	main_vp.position = {x, ground + eye.y, z};
	get_3d_transformation_matrix(main_vp.attitude, eye.heading * to_radians, eye.pitch * to_radians, 0.0f);
	set_3d_time_of_day(main_3d_env, eye.hours * 3600.0f);
	set_3d_weather_mode(main_3d_env, eye.weather);
	// With the target mode equal to the current one and the transition at 0, no change of weather
	// is under way.
	set_3d_target_weather_mode(main_3d_env, eye.weather);
	set_3d_weather_transition(main_3d_env, 0.0f);
}

void draw_world_view(world_view &)
{
	clear_local_entities_drawn_flags();   // as the flight loop does each frame
	draw_main_3d_scene();
}

void advance_world_view_time(float seconds)
{
	set_3d_time_of_day(main_3d_env, get_3d_time_of_day(main_3d_env) + seconds);
}

std::vector<std::uint8_t> get_world_view_rgb(const world_view &view)
{
	return get_rgb_of_565_pixels(view.colour);
}

bool record_world_view_trace(world_view &view, const char *file_name)
{
	// a replay starts from a black target: start the same so both give the same picture
	std::fill(view.colour.begin(), view.colour.end(), (std::uint16_t)0);
	if (!start_d3d_trace(file_name, 1))
		return false;
	draw_world_view(view);
	// Read before the stop below, since it asks whether the trace ended by itself within the one
	// scene drawn.
	const bool recorded = !get_d3d_trace_running();
	stop_d3d_trace();
	return recorded;
}

// The entity system must be up with the session type registered. The time of day is copied once,
// so set the eye first if the session is to start at its hour.
entity *create_world_view_session(void)
{
	entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	set_session_entity(session);
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, get_3d_time_of_day(main_3d_env));
	return session;
}
