#pragma once
// The main 3D view: the environment every main-view frame is drawn in and the one eye it
// is seen from, the frame itself (from that eye or any other, or as one tile of a larger
// picture), the view rectangle with its colour kind (normal colour or one of two
// monochrome sensor tints), and the sound listener of each frame. The view code writes
// the viewpoint before each frame; the environment's reference position follows it for
// the whole game, so the sky stays with the eye. Application thread.

#include "engine/3d/3d_environment.h"
#include "engine/maths/maths.h"

// Made by the 3D start-up, gone at its shut-down.
extern environment_3d *main_3d_env;
extern environment_3d *main_3d_single_light_env;   // the object view: one fixed white light
extern viewpoint main_vp;

enum main_3d_environment_kinds
{
	MAIN_3D_ENVIRONMENT_KIND_NORMAL,
	MAIN_3D_ENVIRONMENT_KIND_AMBER,
	MAIN_3D_ENVIRONMENT_KIND_GREEN,
	NUM_MAIN_3D_ENVIRONMENT_KINDS
};

extern const char *main_3d_environment_kind_names[NUM_MAIN_3D_ENVIRONMENT_KINDS + 1];

struct main_3d_view_state
{
	unsigned kind;
	unsigned tint_level;     // 0 dark .. 2 bright
	unsigned noise_level;    // 0 .. 3
};

extern main_3d_view_state main_3d_view;

void draw_main_3d_scene(void);
// The same frame from vp; the main viewpoint is as it was afterwards.
void draw_main_3d_scene_from_viewpoint(const viewpoint *vp);
// The frame as tile (column, row) of a picture columns x rows screens large.
void draw_main_3d_scene_tile(int column, int row, int columns, int rows);

// After the scene's insertions: the horizon, then with a natural sky (not a sensor view)
// the stars, sun and moon, the scene itself, then with a natural sky rain and lightning.
void draw_3d_sky_scene_and_weather(bool natural);

void set_main_3d_view(unsigned kind, unsigned tint_level, unsigned noise_level, float x, float y, float width, float height,
	float horizontal_field_of_view, float vertical_field_of_view);
void set_main_3d_full_view(unsigned kind, unsigned tint_level, unsigned noise_level);
void set_main_3d_view_for_gunship(void);
// Kinds 1 and 2 light the view with fixed tinted light along the eye's axis; tint
// levels above 2 take the brightest tint.
void set_main_3d_environment_kind(unsigned kind, unsigned tint_level, unsigned noise_level);
void draw_3d_sensor_noise(int alpha);

// Where sounds are heard from: the main viewpoint, which the views set to the eye of the
// frame (the cockpit eye, the camera or the fixed view).
void get_sound_listener_viewpoint(viewpoint *listener);
// The sound pass from the listener, with its orientation for the pan.
void update_main_3d_viewpoint_sound_effects(void);
void update_planner_view_sound_effects(void);

// The texture of the sensor noise in the texture bank.
enum { SENSOR_NOISE_TEXTURE = 770 };

// What the view gets from modules not below it: the gunship's type and the avionics'
// monochrome flag (null: none), and the viewer whose motion drives the rain (null: none).
struct main_3d_view_functions
{
	int (*get_gunship_type)(void);                 // -1: no gunship
	int (*get_monochrome_view)(void);
	int (*get_precipitation_viewer_motion)(vec3d *relative_motion);   // 0: no viewer
};
void set_main_3d_view_functions(const main_3d_view_functions *functions);
// What was set; null when nothing is.
const main_3d_view_functions *get_main_3d_view_functions(void);
