/*
 * Draws one object, or one animated effect, with the engine's 3D frame code into the colour and
 * depth arrays of an object_view. open_object_view makes the view the target that give_target
 * hands out and then starts the device, textures and 3D system. draw_object_view places the
 * object, the eye, the time and the weather and draws a frame, after which the picture functions
 * read the colour array. The target, instance and effect are shared by the whole file, so one view
 * can be open at a time, and it must stay where it is in memory until it is closed.
 */
#include "tools/objview/object_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/3d/3d_animated_objects.h"
#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/system/en_world.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_system.h"
#include "source/view3d/view3d_window.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
object_view *target_view;
// Owned here: replaced by the next shot and destroyed on closing. Null while an effect is shown.
object_3d_instance *instance;
animated_3d_scene_object effect;
bool effect_shot;

bool give_target(raster_target *t)
{
	if (!target_view)
		return false;
	// A row of 16-bit values takes width * 2 bytes, 1280 for 640 pixels, for colour and depth
	// alike.
	object_view &v = *target_view;
	*t = {v.colour.data(), v.width * 2, v.depth.data(), v.width * 2, v.width, v.height};
	return true;
}

void release_instance(void)
{
	if (instance)
		destroy_object_3d_instance(instance);
	// Cleared so that a second release does nothing and draw_frame cannot insert a destroyed
	// instance.
	instance = nullptr;
}

// The frame of the main view with the one object in place of the world's entities.
void draw_frame(object_view &view)
{
	set_3d_active_environment(main_3d_env);
	update_3d_environment(main_3d_env);
	if (!begin_3d_frame())
		return;
	clear_d3d_depth_buffer();
	if (view.ground)
		insert_terrain_3d_into_scene();
	insert_3d_clouds_into_scene();
	if (effect_shot)
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_ANIMATED_OBJECT, &effect, 0.0f);
	else if (instance)
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, instance, 0.0f);
	draw_3d_sky_scene_and_weather(true);
	end_3d_frame();
}
}

bool open_object_view(object_view &view, int width, int height, bool ground)
{
	// Set, and the arrays sized, before the device is created: give_target refuses while there is
	// no target view.
	target_view = &view;
	view.width = width;
	view.height = height;
	view.ground = ground;
	view.colour.assign((std::size_t)width * height, 0);
	view.depth.assign((std::size_t)width * height, 0xffff);
	initialise_maths();
	set_global_options_defaults();
	set_d3d_render_target_function(give_target);
	if (!create_d3d_device())
		return false;
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	if (!initialise_hardware_textures())
		return false;
	initialise_3d_system();
	if (ground)
	{
		if (!load_3d_terrain("..\\common\\maps\\map1\\terrain"))
			return false;
		// The size comes from the terrain just loaded, so this has to follow the load.
		set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
	}
	const window_3d &w = full_screen_3d_window;
	set_main_3d_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0, 0.0f, 0.0f, (float)width, (float)height, w.horizontal_field_of_view,
		w.vertical_field_of_view);
	return true;
}

void close_object_view(object_view &)
{
	// The instance goes first, while the 3D system that made it is still up; the target is dropped
	// after the device that draws into it.
	release_instance();
	deinitialise_3d_system();
	free_system_textures();
	deinitialise_d3d_device();
	target_view = nullptr;
}

int find_object_view_object(const std::string &name_or_number)
{
	// Digits alone are taken as a number, checked against the table's range; anything else, such
	// as "12A", is looked up as a name.
	if (!name_or_number.empty() && std::all_of(name_or_number.begin(), name_or_number.end(), [](char c) { return std::isdigit((unsigned char)c); }))
	{
		const int n = std::atoi(name_or_number.c_str());
		return n > 0 && n < OBJECT_3D_LAST ? n : 0;
	}
	auto upper = [](std::string s) {
		for (char &c : s)
			c = (char)std::toupper((unsigned char)c);
		return s;
	};
	std::string wanted = upper(name_or_number);
	// The prefix is 10 characters long and is taken off both the wanted and the table's name, so
	// either form matches the other.
	if (wanted.rfind("OBJECT_3D_", 0) == 0)
		wanted = wanted.substr(10);
	for (int i = 1; i < OBJECT_3D_LAST; i++)
	{
		const char *name = object_3d_name_table[i].name;
		if (!name)
			continue;
		std::string n = upper(name);
		if (n.rfind("OBJECT_3D_", 0) == 0)
			n = n.substr(10);
		// The lowest index wins when two entries share a name.
		if (n == wanted)
			return i;
	}
	return 0;
}

void draw_object_view(object_view &view, const object_view_shot &shot)
{
	release_instance();
	const float to_radians = 3.14159265f / 180.0f;
	const object_3d_scene &scene = objects_3d_scene_database[shot.object];
	const object_3d_bounds &box = scene.bounding_box;

	// Without ground the object hangs 500 up in the middle of the map.
	vec3d place = {middle_map_x, 500.0f, middle_map_z};
	if (view.ground)
	{
		place.x = shot.place_x * terrain_3d_map.maximum_x;
		place.z = shot.place_z * terrain_3d_map.maximum_z;
		// on land its lowest point on the ground; at sea its origin (the waterline) at 0
		const float ground = get_terrain_elevation(place.x, place.z, nullptr);
		// With ground at 12 and a box reaching down to -1.5, the origin goes to 13.5 and the
		// lowest point to 12. A box that starts above its origin counts as 0, so the origin itself
		// rests on the ground.
		place.y = ground > 0.0f ? ground - std::min(box.ymin, 0.0f) : 0.0f;
	}
	const vec3d centre = {place.x + 0.5f * (box.xmin + box.xmax), place.y + 0.5f * (box.ymin + box.ymax), place.z + 0.5f * (box.zmin + box.zmax)};

	// A negative fraction, the default, means a plain object; one above 1 is held at 1.
	effect_shot = shot.fraction >= 0.0f;
	if (effect_shot)
		effect = {place, {}, shot.scale, std::min(shot.fraction, 1.0f), shot.object};
	else
	{
		instance = create_object_3d_instance(shot.object);
		instance->position = place;
		get_identity_matrix3x3(instance->attitude);
		// lights shine at night
		if (shot.hours < 6.0f || shot.hours > 19.0f)
			instance->flags |= INSTANCE_FLAG_LIGHT_SPRITES;
	}

	// By default twice the radius, with the radius taken as at least 1: a radius of 4 gives 8, one
	// of 0.2 gives 2. An effect's radius grows with its scale.
	float distance = shot.distance;
	if (distance <= 0.0f)
		distance = 2.0f * std::max(get_object_3d_radius(shot.object) * (effect_shot ? shot.scale : 1.0f), 1.0f);
	get_3d_transformation_matrix(main_vp.attitude, shot.heading * to_radians, shot.pitch * to_radians, 0.0f);
	// Row 2 of the attitude is the forward axis, so stepping back along it from the centre puts
	// the centre straight ahead.
	main_vp.position = {centre.x - distance * main_vp.attitude[2][0], centre.y - distance * main_vp.attitude[2][1],
		centre.z - distance * main_vp.attitude[2][2]};
	if (view.ground)
		main_vp.position.y = std::max(main_vp.position.y, std::max(get_terrain_elevation(main_vp.position.x, main_vp.position.z, nullptr), 0.0f) + 1.0f);

	set_3d_time_of_day(main_3d_env, shot.hours * 3600.0f);
	// The present and the target weather are set alike and the transition to 0, so the shot shows
	// the weather asked for and not a mixture.
	set_3d_weather_mode(main_3d_env, shot.weather);
	set_3d_target_weather_mode(main_3d_env, shot.weather);
	set_3d_weather_transition(main_3d_env, 0.0f);
	// the rain and snow round the eye, settled
	set_3d_active_environment(main_3d_env);
	update_3d_environment(main_3d_env);
	for (int i = 0; i < 30; i++)
		update_3d_precipitation(main_3d_env, shot.hours * 3600.0f, main_vp.attitude);
	draw_frame(view);
}

// Keeps the viewpoint, environment and instance or effect of the last shot; changes made to the
// instance in between show in the new frame.
void draw_object_view_again(object_view &view)
{
	draw_frame(view);
}

// Null before the first shot, after an effect shot and after closing. The pointer ends with the
// next draw_object_view.
object_3d_instance *get_object_view_instance(void)
{
	return instance;
}

std::vector<std::uint8_t> get_object_view_rgb(const object_view &view)
{
	return get_rgb_of_565_pixels(view.colour);
}

bool write_object_view_picture(const object_view &view, const std::string &path)
{
	const std::vector<std::uint8_t> rgb = get_object_view_rgb(view);
	if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".ppm") == 0)
	{
		std::FILE *f = std::fopen(path.c_str(), "wb");
		if (!f)
			return false;
		std::fprintf(f, "P6\n%d %d\n255\n", view.width, view.height);
		const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
		// fclose stands first so that the file is closed even after a short write, and a failure
		// to flush counts as a failure.
		return std::fclose(f) == 0 && ok;
	}
	return write_rgb_png(path, view.width, view.height, rgb);
}
