// The 3D start-up and shut-down.

#include "source/view3d/view3d_system.h"

#include <cstdio>
#include <cstring>

#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_displacement.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lines.h"
#include "engine/3d/3d_horizon.h"
#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_near_objects.h"
#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_sun.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/graphics/textures.h"
#include "engine/system/fatal.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_grid.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_world.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"

// Builds the 3D side of the program in one pass and takes it down again. The start-up fixes the
// window size first, because both environments take their viewport and field of view from
// full_screen_3d_window, then loads the data files and sets up the terrain before it makes the
// environments. The small functions at the top are handed to the engine as callbacks for shadows,
// lightning and debug markers; the shut-down withdraws them before it unloads the terrain they
// read. load_warzone_terrain stands apart and swaps in the terrain and elevation grid of one map.
light_3d *weapon_loading_light;

namespace
{
// FAR_CLIP is also given as the far fog distance of both environments, so a change here moves the
// fog as well as the clipping.
constexpr float FAR_CLIP = 10000.0f, NEAR_CLIP = 0.001f;
// Given to the main environment and to the precipitation alike, so that both start from the same
// time.
constexpr float START_TIME_OF_DAY = 43200.0f;

// The bolt is a texture animation whose frames are looked up through the two callbacks below; the
// flash, sun, moon, snow and clouds are single textures.
enum
{
	LIGHTNING_BOLT_ANIMATION = 20,
	LIGHTNING_FLASH_TEXTURE = 762,
	SUN_TEXTURE = 791,
	SUN_GLARE_TEXTURE = 792,
	MOON_TEXTURE = 769,
	SNOW_TEXTURE = 785,
	CLOUD_TEXTURE_DRY = 984,
	CLOUD_TEXTURE_HEAVY_RAIN = 985,
	CLOUD_TEXTURE_LIGHT_RAIN = 986,
	CLOUD_TEXTURE_SNOW = 987,
	CLOUD_SCAN_RADIUS = 7,
	TERRAIN_SECTOR_SCAN_RADIUS = 5,
};
constexpr float CLOUD_HEIGHT = 6000.0f;
// Rain falls through the box around the eye at this speed; without it a drop has no
// length to draw.
constexpr float PRECIPITATION_FALL_SPEED = 64.0f;
constexpr float TERRAIN_DETAIL_FADE_SCALE = 0.7f;
// Used only when a grid has to be built; one read from terrain.sel is loaded without it.
constexpr float TERRAIN_ELEVATION_GRID_CELL_SIZE = 512.0f;

// Object shadows fall on the loaded terrain; off the map, or with none loaded, there is no shadow.
int shadow_ground_on_map(float x, float z)
{
	// The loaded test stands first, so the position is not checked against a map that is not
	// there.
	return terrain_3d_map.loaded && check_terrain_position_on_map(x, z);
}

float shadow_ground_elevation(float x, float z)
{
	return get_terrain_elevation(x, z, nullptr);
}

// No position comes in, so the point whose normal this is depends on what the terrain code holds
// at the time, not on an argument of the caller.
vec3d shadow_ground_normal(void)
{
	return *get_terrain_point_data_normal(nullptr);
}

// A bolt runs down to the loaded terrain; off the map, or with none loaded, to sea level.
float lightning_ground_elevation(float x, float z)
{
	// The elevation is asked for only after the same test the shadows use, so the two agree on
	// where the terrain ends.
	return shadow_ground_on_map(x, z) ? get_terrain_elevation(x, z, nullptr) : 0.0f;
}

int lightning_bolt_frame_count(int animation)
{
	// An index outside the table gives a count of 0 instead of a read past texture_animations.
	if (animation < 0 || animation >= NUM_TEXTURE_ANIMATIONS)
		return 0;
	return texture_animations[animation].number_of_frames;
}

int lightning_bolt_frame_texture(int animation, int frame)
{
	// The frame is checked against the size of the array, not against the animation's own
	// number_of_frames, so keeping it below lightning_bolt_frame_count is up to the caller.
	// Texture 0 stands for a bad index of either kind.
	if (animation < 0 || animation >= NUM_TEXTURE_ANIMATIONS || frame < 0 || frame >= MAX_TEXTURE_ANIMATION_FRAMES)
		return 0;
	return texture_animations[animation].textures[frame];
}

const object_3d_shadow_terrain shadow_ground = {shadow_ground_on_map, shadow_ground_elevation, shadow_ground_normal};

// Debug markers go into this frame's scene: a shape as a temporary instance (gone at the
// next frame) that casts no shadow, a line as a scene line.
void insert_debug_marker_object(int shape, const viewpoint *vp, const vec3d *scale)
{
	// Shape 0 is refused along with negative numbers and those from OBJECT_3D_LAST up; such a
	// marker is silently left out.
	if (shape <= 0 || shape >= OBJECT_3D_LAST)
		return;
	object_3d_instance *instance = create_temporary_object_3d_instance(shape);
	// Position, attitude and scale are copied into the instance, so the caller's viewpoint and
	// scale may be temporaries.
	instance->position = vp->position;
	std::memcpy(instance->attitude, vp->attitude, sizeof(matrix3x3));
	instance->scale = *scale;
	// Clears the shadow bit alone; the other flags stay as the creation set them.
	instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, instance, 0.0f);
}

void insert_debug_marker_line(const vec3d *start, const vec3d *end, colour line_colour)
{
	insert_3d_line_into_scene(line_colour, start, end);
}

const debug_3d_marker_drawing_functions debug_marker_drawing = {insert_debug_marker_object, insert_debug_marker_line};

// Viewport, centre and projection over the whole 3D window, with the game's clip distances.
void set_window_view(environment_3d *env)
{
	// Reads the window as it is at this moment. A later change of size does not reach the
	// environment until its view is set again.
	const window_3d &w = full_screen_3d_window;
	set_3d_viewport(env, w.x_min, w.y_min, w.x_max, w.y_max);
	// The centre is an offset from the window's corner: 640 x 480 at 0, 0 gives 320, 240.
	set_3d_screen_centre(env, w.x_min + 0.5f * w.width, w.y_min + 0.5f * w.height);
	set_3d_field_of_view(env, w.width, w.height, w.horizontal_field_of_view, w.vertical_field_of_view);
	set_3d_clip_distances(env, FAR_CLIP, NEAR_CLIP);
}

// The sky data, view, lights, weather and rain are set in turn, and the viewpoint comes last, once
// main_vp holds usable values.
void create_main_environment(void)
{
	main_3d_env = create_3d_environment();
	set_3d_game_horizon(main_3d_env, "..\\common\\3ddata\\horizon\\");

	set_3d_sun_textures(SUN_TEXTURE, SUN_GLARE_TEXTURE);
	set_3d_moon_texture(MOON_TEXTURE);
	load_3d_stars("..\\common\\3ddata\\stars.bin");

	// The reset goes before the cloud settings, so it cannot undo any of them.
	reset_3d_clouds();
	set_3d_cloud_texture(CLOUD_TEXTURE_DRY, WEATHERMODE_DRY);
	set_3d_cloud_texture(CLOUD_TEXTURE_LIGHT_RAIN, WEATHERMODE_LIGHT_RAIN);
	set_3d_cloud_texture(CLOUD_TEXTURE_HEAVY_RAIN, WEATHERMODE_HEAVY_RAIN);
	set_3d_cloud_texture(CLOUD_TEXTURE_SNOW, WEATHERMODE_SNOW);
	set_3d_cloud_height(CLOUD_HEIGHT);
	set_3d_cloud_scan_radius(CLOUD_SCAN_RADIUS);

	set_window_view(main_3d_env);
	// The keys are added before the keyframed light mode is chosen, so the mode has something to
	// work from as soon as it is on.
	add_main_3d_environment_keys(main_3d_env);
	set_3d_light_mode(main_3d_env, LIGHTMODE_KEYFRAMED);

	set_3d_time_of_day(main_3d_env, START_TIME_OF_DAY);
	// Current and target weather are both dry and the transition is zero, so the game starts with
	// no change of weather under way.
	set_3d_weather_mode(main_3d_env, WEATHERMODE_DRY);
	set_3d_target_weather_mode(main_3d_env, WEATHERMODE_DRY);
	set_3d_weather_transition(main_3d_env, 0.0f);
	set_3d_fogmode(main_3d_env, FOGMODE_KEYFRAMED);
	set_3d_fog_distances(main_3d_env, 0.0f, FAR_CLIP);
	set_3d_visual_mode(main_3d_env, VISUAL_MODE_NORMAL);

	initialise_3d_precipitation(START_TIME_OF_DAY);
	set_3d_precipitation_fall_speed(PRECIPITATION_FALL_SPEED);
	// The wind vector points straight down and the value passed with it is zero, so there is no
	// sideways drift at the start.
	const vec3d down = {0.0f, -1.0f, 0.0f};
	set_3d_wind(&down, 0.0f);
	set_3d_snow_texture(SNOW_TEXTURE);

	// main_vp starts level at the middle of the map dimensions in force now, which is before
	// load_warzone_terrain sets those of a map.
	get_identity_matrix3x3(main_vp.attitude);
	main_vp.position = {middle_map_x, middle_map_y, middle_map_z};
	set_3d_environment_viewpoint(main_3d_env, &main_vp);
}

// Must run after create_main_environment, because it passes on the main_vp filled there. Light and
// fog are of the fixed kinds, so unlike the main environment it needs no keys.
void create_object_view_environment(void)
{
	environment_3d *env = main_3d_single_light_env = create_3d_environment();
	set_window_view(env);
	set_3d_light_mode(env, LIGHTMODE_FIXED_DIRECTIONAL);
	const light_colour ambient = {0.5f, 0.5f, 0.5f, 0.0f}, white = {1.0f, 1.0f, 1.0f, 0.0f};
	set_3d_ambient_light_colour(env, &ambient);
	const vec3d ahead = {0.0f, 0.0f, 1.0f};
	set_3d_directional_light(env, &white, &ahead, 0);
	set_3d_weather_mode(env, WEATHERMODE_DRY);
	set_3d_target_weather_mode(env, WEATHERMODE_DRY);
	set_3d_weather_transition(env, 0.0f);
	set_3d_fogmode(env, FOGMODE_FIXED);
	set_3d_fog_distances(env, 0.0f, FAR_CLIP);
	set_3d_fog_colour(env, make_colour(255, 255, 255, 0));
	set_3d_visual_mode(env, VISUAL_MODE_NORMAL);

	const vec3d origin = {0.0f, 0.0f, 0.0f};
	// Created once here and owned by this file; deinitialise_3d_system destroys it.
	weapon_loading_light = create_light(LIGHT_3D_TYPE_POINT, &origin, 40000.0f, 1.0f, 1.0f, 1.0f);
	set_3d_environment_viewpoint(env, &main_vp);
}
}

void initialise_3d_system(void)
{
	// The size may come back changed: one that is not a listed display mode is replaced, in the
	// options as well.
	set_3d_resolution(global_options.window_3d_width, global_options.window_3d_height);
	load_system_textures("..\\common\\3ddata\\textures.bin");
	initialise_3d_scene();
	initialise_3d_object_drawing();
	load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
		"..\\common\\3ddata\\3dobjdb.bin");
	load_object_3d_route_graphs("..\\common\\3ddata\\3droute.bin");
	load_displacement_maps("..\\common\\3ddata\\displace.bin");

	initialise_terrain_3d();
	// No map is loaded yet; until one is, shadow_ground_on_map answers no and the elevation is not
	// asked for.
	set_object_3d_shadow_terrain(&shadow_ground);
	set_terrain_3d_detail_fade_scale(TERRAIN_DETAIL_FADE_SCALE);
	set_terrain_3d_sector_scan_radius(TERRAIN_SECTOR_SCAN_RADIUS);

	initialise_3d_lightning(LIGHTNING_BOLT_ANIMATION, LIGHTNING_FLASH_TEXTURE);
	set_3d_lightning_elevation_function(lightning_ground_elevation);
	set_3d_lightning_texture_animation_functions(lightning_bolt_frame_count, lightning_bolt_frame_texture);
	set_debug_3d_marker_drawing_functions(&debug_marker_drawing);
	create_main_environment();
	create_object_view_environment();
	// Comes last because it scales loaded objects and the main environment's fog; with main_3d_env
	// still null the fog part would be skipped.
	set_3d_detail_levels();
}

// May be called again for another map: the old terrain and grid are dropped before the new ones
// are made.
void load_warzone_terrain(const char *map_folder)
{
	unload_3d_terrain();
	char path[512];
	std::snprintf(path, sizeof(path), "%s\\terrain", map_folder);
	if (!load_3d_terrain(path))
		report_fatal_error("ZONE_FN: unable to load terrain");
	// The dimensions come from the terrain just read, so this has to follow the load.
	set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);

	free_terrain_elevation_grid();
	initialise_terrain_elevation_grid();
	std::snprintf(path, sizeof(path), "%s\\terrain\\terrain.sel", map_folder);
	if (!load_terrain_elevation_grid(path))
	{
		create_terrain_elevation_grid(TERRAIN_ELEVATION_GRID_CELL_SIZE);
		// A grid that cannot be kept (a read-only installation) is built again next time.
		save_terrain_elevation_grid(path);
	}
}

// Each pointer is tested and then set to null, so a part that was never made is passed over and
// nothing keeps a dead pointer.
void deinitialise_3d_system(void)
{
	if (main_3d_env)
	{
		destroy_3d_environment(main_3d_env);
		main_3d_env = nullptr;
	}
	if (main_3d_single_light_env)
	{
		destroy_3d_environment(main_3d_single_light_env);
		main_3d_single_light_env = nullptr;
	}
	if (weapon_loading_light)
	{
		destroy_light(weapon_loading_light);
		weapon_loading_light = nullptr;
	}
	free_3d_stars();
	free_3d_cloud_layer_object();
	// From here the engine holds no callback into the terrain, which is unloaded a few lines down.
	set_object_3d_shadow_terrain(nullptr);
	set_3d_lightning_elevation_function(nullptr);
	set_3d_lightning_texture_animation_functions(nullptr, nullptr);
	set_debug_3d_marker_drawing_functions(nullptr);
	unload_3d_terrain();
	free_terrain_elevation_grid();
	// Instances left from a last frame go before the objects they refer to.
	destroy_temporary_object_3d_instances();
	free_displacement_maps();
	deinitialise_3d_objects();
	unload_object_3d_route_graphs();
	unload_system_textures();
}
