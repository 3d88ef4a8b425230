// The main 3D view: a frame of the world from any eye.

#include "source/view3d/view3d_main.h"
#include "engine/system/hook_registry.h"

#include <cmath>

#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_horizon.h"
#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_sun.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/options.h"
#include "source/view3d/view3d_window.h"

// Draws the world as seen from the main viewpoint into the main 3D environment, with the session's
// weather and time of day copied in before each frame. A view is set up first: its rectangle,
// field of view and kind go into the environment, and the drawing later reads them from there,
// choosing a natural sky or a tinted sensor picture with noise. The eye is shared state, read by
// the drawing, the sensor light and the sound listener alike, so it has to be in place before any
// of them. What depends on the game comes through a table of optional hooks.
environment_3d *main_3d_env;
environment_3d *main_3d_single_light_env;
viewpoint main_vp;

const char *main_3d_environment_kind_names[NUM_MAIN_3D_ENVIRONMENT_KINDS + 1] = {"MAIN_3D_ENVIRONMENT_KIND_NORMAL",
	"MAIN_3D_ENVIRONMENT_KIND_AMBER", "MAIN_3D_ENVIRONMENT_KIND_GREEN", "NUM_MAIN_3D_ENVIRONMENT_KINDS"};

main_3d_view_state main_3d_view;

namespace
{
main_3d_view_functions view_functions;
REGISTER_HOOK_TABLE(view_functions, "main 3D view");
// Kept apart from the table because a table whose hooks are all null still counts as set.
bool view_functions_set;

constexpr int MAX_TINT_LEVEL = 2;

// Ambient and directional light by kind (amber, green) and tint level.
const light_colour tint_ambient[2][3] = {
	{{0.6f, 0.468f, 0.0f, 0.0f}, {0.8f, 0.624f, 0.0f, 0.0f}, {1.0f, 0.78f, 0.0f, 0.0f}},
	{{0.0f, 0.48f, 0.0f, 0.0f}, {0.0f, 0.64f, 0.0f, 0.0f}, {0.0f, 0.8f, 0.0f, 0.0f}},
};
const light_colour tint_directional[2][3] = {
	{{0.15f, 0.12f, 0.0f, 0.0f}, {0.2f, 0.16f, 0.0f, 0.0f}, {0.25f, 0.2f, 0.0f, 0.0f}},
	{{0.0f, 0.12f, 0.0f, 0.0f}, {0.0f, 0.16f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f, 0.0f}},
};

const int noise_alpha[4] = {64, 96, 168, 240};

// Without a session entity the environment keeps the weather and time it had.
void copy_session_weather(void)
{
	if (!session_entity)
		return;
	set_3d_weather_mode(main_3d_env, get_local_entity_int_value(session_entity, INT_TYPE_WEATHER_MODE));
	set_3d_target_weather_mode(main_3d_env, get_local_entity_int_value(session_entity, INT_TYPE_TARGET_WEATHER_MODE));
	set_3d_weather_transition(main_3d_env, get_local_entity_float_value(session_entity, FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS));
	set_3d_time_of_day(main_3d_env, get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY));
}

// The viewer's own motion is passed on as the wind. A missing hook, a hook that returns 0 or a
// length under 0.01 gives no wind, which also keeps the division away from zero. A motion of (3,
// 0, 4) gives speed 5 and direction (0.6, 0, 0.8).
void update_precipitation_motion(void)
{
	vec3d motion = {0.0f, 0.0f, 0.0f}, direction = {0.0f, 0.0f, 0.0f};
	float speed = 0.0f;
	if (view_functions.get_precipitation_viewer_motion && view_functions.get_precipitation_viewer_motion(&motion))
	{
		float length = get_3d_vector_magnitude(&motion);
		if (length >= 0.01f)
		{
			speed = length;
			direction = {motion.x / length, motion.y / length, motion.z / length};
		}
	}
	set_3d_wind(&direction, speed);
}

// With "3dce", a black line down the right and along the bottom of a full-window view.
void draw_clear_edges(void)
{
	const window_3d &w = full_screen_3d_window;
	float x1, y1, x2, y2;
	get_3d_viewport(main_3d_env, &x1, &y1, &x2, &y2);
	if (x2 != w.x_max || y2 != w.y_max)
		return;
	screen *s = get_active_screen();
	if (!lock_screen(s))
		return;
	const colour black = {0, 0, 0, 255};
	draw_line(x2, y1, x2, y2, black);
	draw_line(x1, y2, x2, y2, black);
	unlock_screen(s);
}

// The objects are first collected into the scene and only drawn by the last call, so everything
// has to be inserted before it.
void insert_world_and_draw(void)
{
	clear_d3d_depth_buffer();
	insert_terrain_3d_into_scene();
	if (main_3d_env->visual_mode == VISUAL_MODE_NORMAL)
		insert_3d_clouds_into_scene();
	insert_local_entities_into_3d_scene(&main_vp);
	draw_3d_sky_scene_and_weather(main_3d_env->visual_mode == VISUAL_MODE_NORMAL);
}
}

// The order is the layering: horizon and sky bodies first, the world over them, rain and lightning
// last. A sensor picture passes false and gets only the horizon and the scene.
void draw_3d_sky_scene_and_weather(bool natural)
{
	draw_3d_horizon();
	if (natural)
	{
		draw_3d_stars();
		draw_3d_sun();
		draw_3d_moon();
	}
	draw_3d_scene();
	if (natural)
	{
		draw_3d_precipitation();
		draw_3d_lightning();
	}
}

// The table is copied, so the caller need not keep its own; null clears every hook, and the users
// here then fall back to their defaults.
void set_main_3d_view_functions(const main_3d_view_functions *functions)
{
	view_functions = functions ? *functions : main_3d_view_functions{};
	view_functions_set = functions != nullptr;
}

const main_3d_view_functions *get_main_3d_view_functions(void)
{
	return view_functions_set ? &view_functions : nullptr;
}

void draw_main_3d_scene(void)
{
	set_3d_active_environment(main_3d_env);
	copy_session_weather();
	update_precipitation_motion();
	update_3d_environment(main_3d_env);
	if (command_line.command_line_3d_clear_edges)
		draw_clear_edges();

	// When no frame can be begun the drawing is skipped, but the updates at the end still run, so
	// weather and sea keep moving.
	if (begin_3d_frame())
	{
		insert_world_and_draw();
		end_3d_frame();
	}
	// Level 0 is the faintest noise, not none: it draws with alpha 64. A level of 4 or more turns
	// the noise off, and the test also keeps the index inside the table.
	if (main_3d_env->visual_mode == VISUAL_MODE_SENSOR && main_3d_view.noise_level < 4)
		draw_3d_sensor_noise(noise_alpha[main_3d_view.noise_level]);

	update_3d_precipitation(main_3d_env, get_3d_time_of_day(main_3d_env), main_vp.attitude);
	update_terrain_3d_sea_textures(delta_time);
	update_3d_lightning(main_3d_env);
}

// The drawing reads main_vp directly, so another eye is swapped in for the call and the old one
// put back; after it the sound listener is again at the old eye.
void draw_main_3d_scene_from_viewpoint(const viewpoint *vp)
{
	if (vp == &main_vp)
	{
		draw_main_3d_scene();
		return;
	}
	viewpoint saved = main_vp;
	main_vp = *vp;
	draw_main_3d_scene();
	main_vp = saved;
}

// Draws one tile of a picture columns by rows screens large. It is always drawn with clouds and
// the natural sky, whatever the visual mode. The screen centre and field of view stay set for the
// tile afterwards, so an ordinary view has to be set up again.
void draw_main_3d_scene_tile(int column, int row, int columns, int rows)
{
	flip_screen();
	const int w = ddraw.width, h = ddraw.height;
	// The centre of the whole picture, in this tile's own coordinates. With 2 columns and a width
	// of 640 it lies at x = 640 for column 0 and at x = 0 for column 1.
	set_3d_screen_centre(main_3d_env, (float)((columns * w) / 2 - column * w), (float)((rows * h) / 2 - row * h));
	const window_3d &window = full_screen_3d_window;
	set_3d_field_of_view(main_3d_env, (float)(columns * w), (float)(rows * h), window.horizontal_field_of_view, window.vertical_field_of_view);

	set_3d_active_environment(main_3d_env);
	copy_session_weather();
	update_precipitation_motion();
	update_3d_precipitation(main_3d_env, get_3d_time_of_day(main_3d_env), main_vp.attitude);
	update_3d_environment(main_3d_env);

	if (!begin_3d_frame())
		return;
	set_d3d_render_state(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
	clear_d3d_depth_buffer();
	insert_terrain_3d_into_scene();
	insert_3d_clouds_into_scene();
	insert_local_entities_into_3d_scene(&main_vp);
	draw_3d_sky_scene_and_weather(true);
	end_3d_frame();
}

void set_main_3d_view(unsigned kind, unsigned tint_level, unsigned noise_level, float x, float y, float width, float height,
	float horizontal_field_of_view, float vertical_field_of_view)
{
	// The far edges stop just short of the next pixel: x 0 and width 640 end at 639.999, so a
	// neighbouring view can start at 640.
	set_3d_viewport(main_3d_env, x, y, x + width - 0.001f, y + height - 0.001f);
	set_3d_screen_centre(main_3d_env, x + 0.5f * width, y + 0.5f * height);
	set_3d_field_of_view(main_3d_env, width, height, horizontal_field_of_view, vertical_field_of_view);
	set_main_3d_environment_kind(kind, tint_level, noise_level);
}

void set_main_3d_full_view(unsigned kind, unsigned tint_level, unsigned noise_level)
{
	const window_3d &w = full_screen_3d_window;
	set_main_3d_view(kind, tint_level, noise_level, 0.0f, 0.0f, w.width, w.height, w.horizontal_field_of_view, w.vertical_field_of_view);
}

// Without a monochrome view, or without the hook for it, the normal kind is set. A type other than
// 0 or 1, such as the -1 of a missing hook, leaves the current view as it is.
void set_main_3d_view_for_gunship(void)
{
	if (!(view_functions.get_monochrome_view && view_functions.get_monochrome_view()))
	{
		set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
		return;
	}
	int type = view_functions.get_gunship_type ? view_functions.get_gunship_type() : -1;
	if (type == 0)
		set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_GREEN, 0, 0);
	else if (type == 1)
		set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_AMBER, 0, 0);
}

// The request is stored as given, before the tint level is limited. A kind past green changes
// nothing else, so the environment keeps its former light, mode and fog.
void set_main_3d_environment_kind(unsigned kind, unsigned tint_level, unsigned noise_level)
{
	main_3d_view = {kind, tint_level, noise_level};
	if (kind == MAIN_3D_ENVIRONMENT_KIND_NORMAL)
	{
		set_3d_light_mode(main_3d_env, LIGHTMODE_KEYFRAMED);
		set_3d_visual_mode(main_3d_env, VISUAL_MODE_NORMAL);
		set_3d_fogmode(main_3d_env, FOGMODE_KEYFRAMED);
		return;
	}
	if (kind > MAIN_3D_ENVIRONMENT_KIND_GREEN)
		return;
	// Tint levels run 0 to 2; the tables have no row beyond.
	unsigned level = tint_level > MAX_TINT_LEVEL ? MAX_TINT_LEVEL : tint_level;
	const light_colour &ambient = tint_ambient[kind - 1][level];
	const light_colour &directional = tint_directional[kind - 1][level];
	set_3d_light_mode(main_3d_env, LIGHTMODE_FIXED_DIRECTIONAL);
	set_3d_visual_mode(main_3d_env, VISUAL_MODE_SENSOR);
	set_3d_fogmode(main_3d_env, FOGMODE_FIXED);
	set_3d_ambient_light_colour(main_3d_env, &ambient);
	const float *z = main_vp.attitude[2];
	// Taken from the eye's attitude at the moment of the call: the viewpoint must be set first,
	// and a later turn does not move the light until the kind is set again.
	vec3d direction = {-z[0], -z[1], -z[2]};
	set_3d_directional_light(main_3d_env, &directional, &direction, 0);
	// The fog is half the ambient light on a 0 to 255 scale: amber at level 2, with 1.0 and 0.78,
	// gives red 128 and green 99.
	set_3d_fog_colour(main_3d_env, make_colour((int)(ambient.red * 128.0f), (int)(ambient.green * 128.0f), (int)(ambient.blue * 128.0f), 0));
}

void draw_3d_sensor_noise(int alpha)
{
	environment_3d *env = active_3d_environment;
	float x1, y1, x2, y2;
	get_3d_viewport(env, &x1, &y1, &x2, &y2);
	colour fog = get_3d_fog_colour(env);
	// A new random offset on every call shifts the texture, so the noise flickers; a value of
	// 24576 gives 0.5.
	float r = (float)(get_random_value() - 16384) / 16384.0f;

	if (!begin_3d_frame())
		return;
	set_d3d_translucent_render_states();
	// The quad lies at a fixed depth of 0.5, so the depth test must always pass for it to cover
	// the whole view.
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
	set_d3d_texture(0, get_d3d_hardware_texture(get_system_texture(SENSOR_NOISE_TEXTURE)));

	// The noise takes the fog's tint: alpha 96 with fog 128, 99, 0 packs to 0x60806300.
	std::uint32_t diffuse = (std::uint32_t)(alpha & 255) << 24 | (std::uint32_t)fog.red << 16 | (std::uint32_t)fog.green << 8 | fog.blue;
	// The coordinates span two repeats of the texture each way and may start below 0, hence the
	// wrap addressing above.
	const float corners[4][4] = {{x1, y1, r, r}, {x2, y1, r + 2.0f, r}, {x2, y2, r + 2.0f, r + 2.0f}, {x1, y2, r, r + 2.0f}};
	tl_vertex fan[4];
	for (int i = 0; i < 4; i++)
		fan[i] = {corners[i][0], corners[i][1], 0.5f, 0.5f, diffuse, 0xFF000000u, corners[i][2], corners[i][3]};
	apply_d3d_states_to_rasterizer();
	d3d_draw_triangle_fan(fan, 4);

	set_d3d_opaque_render_states();
	// Depth comparison and culling were changed for the quad and are put back before the next
	// frame draws with them.
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
	end_3d_frame();
}

void get_sound_listener_viewpoint(viewpoint *listener)
{
	// the views set the main viewpoint to the frame's eye before the sound pass
	*listener = main_vp;
}

// The listener and the entity sounds are given the same copy of the eye, listener first, so both
// work from one position.
void update_main_3d_viewpoint_sound_effects(void)
{
	viewpoint listener;
	get_sound_listener_viewpoint(&listener);
	set_sound_effect_listener(&listener);
	update_local_entity_sound_effects(&listener.position);
}

void update_planner_view_sound_effects(void)
{
	update_main_3d_viewpoint_sound_effects();
}
