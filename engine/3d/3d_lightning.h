#pragma once
// Lightning: short strikes at ground positions, either a flash that lights the cloud
// base from below or an animated bolt from the clouds to the ground. Up to
// MAX_3D_LIGHTNING_STRIKES at once; they run on the active environment's time of day
// and are drawn, when near the eye, over the scene.

enum
{
	MAX_3D_LIGHTNING_STRIKES = 32,
};

enum lightning_types
{
	LIGHTNING_TYPE_INVALID,
	LIGHTNING_TYPE_FLASH,
	LIGHTNING_TYPE_BOLT_1,
	LIGHTNING_TYPE_BOLT_2,
	LIGHTNING_TYPE_BOLT_3,
	LIGHTNING_TYPE_BOLT_4,
	NUM_LIGHTNING_TYPES
};

extern const char *lightning_type_names[NUM_LIGHTNING_TYPES + 1];

struct environment_3d;

struct lightning_3d
{
	float x;
	float top_y;               // the cloud base
	float z;
	float start_time;          // time of day, seconds
	float duration;
	float ground_y;
	int type;
	int active;
	int frame;                 // flash: its step; bolt: its animation frame
};

extern lightning_3d lightning_strikes[MAX_3D_LIGHTNING_STRIKES];

void initialise_3d_lightning(int bolt_animation, int flash_texture);
void start_3d_lightning_strike(int type, float duration, float x, float z);
void update_3d_lightning(environment_3d *environment);
void draw_3d_lightning(void);

// What lightning needs from modules above or beside it: the terrain's height at a point
// (0 without terrain), and the frames of a texture animation (count, and the system
// texture of a frame).
using lightning_elevation_function = float (*)(float x, float z);
using texture_animation_frame_count_function = int (*)(int animation);
using texture_animation_frame_texture_function = int (*)(int animation, int frame);
void set_3d_lightning_elevation_function(lightning_elevation_function function);
void set_3d_lightning_texture_animation_functions(texture_animation_frame_count_function count,
	texture_animation_frame_texture_function texture);
lightning_elevation_function get_3d_lightning_elevation_function(void);
texture_animation_frame_count_function get_3d_lightning_frame_count_function(void);
texture_animation_frame_texture_function get_3d_lightning_frame_texture_function(void);
