#pragma once
// The cloud layer: one flat layer at a fixed height made of square sectors of
// CLOUD_3D_SECTOR_SIDE units laid on a grid over the world. Each frame the sectors
// around the eye go into the scene's cloud list (type 13 nodes, sorted by depth) and each
// is drawn as one textured translucent quad: its colour follows the environment's cloud
// light, its opacity falls with horizontal distance from the eye, and the texture is the
// weather mode's (two blended during a weather change). Flying within 100 units of the
// layer fades it out.
//
// The layer height also splits the scene (the scene keeps a copy) and tells others
// whether a point is above or below the clouds. Application thread only.

#include "engine/maths/maths.h"

struct scene_node;

constexpr float CLOUD_3D_SECTOR_SIDE = 16384.0f;

enum
{
	MIN_CLOUD_3D_SCAN_RADIUS = 1,
	MAX_CLOUD_3D_SCAN_RADIUS = 32,
};

struct cloud_3d_texture_setting
{
	int set;
	int texture_index;
};

struct cloud_3d_state
{
	float height;
	cloud_3d_texture_setting textures[5];    // by weather mode 1..4
	int scan_radius;
	double fade_scale;                       // 1 / (1.125 x 2^31)
	double fade_radius_squared;              // 2^31
	double current_fade_scale;               // this frame's, with the near-layer factor
	vec3d light_direction;                   // horizontal unit vector of this frame
	int first_texture, second_texture;       // texture-bank indices; second -1: none
	float first_weight, second_weight;
};

extern cloud_3d_state clouds_3d;

void reset_3d_clouds(void);
void set_3d_cloud_texture(int texture_index, int weather_mode);
void set_3d_cloud_height(float height);
float get_3d_cloud_height(void);
// 2 above the layer, 1 exactly at it, 0 below.
int get_altitude_relative_to_3d_clouds(float altitude);
// Fatal outside 1..32.
void set_3d_cloud_scan_radius(int radius);
int get_3d_cloud_scan_radius(void);

// Once a frame, after the terrain and before the entities, with the active environment
// and the current viewpoint. A weather or target weather mode without a texture is fatal.
void insert_3d_clouds_into_scene(void);
// The scene's drawer of type 13 nodes (registered by insert's first use and by reset).
void draw_3d_cloud_sector(scene_node *node);

// What one corner of a sector gets: its colour (0xAARRGGBB without alpha) and opacity
// 0..1, from the corner's horizontal offset from the eye. Exposed for the tests.
void get_3d_cloud_corner_shade(float dx, float dz, unsigned *colour, float *opacity);

// A second way to show the layer, which the main frame does not use: one object instance
// at the eye's x and z at the cloud height, turned to the viewer's heading, faded out
// within 300 units of the layer, lit by the environment and drawn without fog. Not drawn
// while the viewer looks steeply up (forward axis y above 0.9).
void set_3d_cloud_layer_object(int object_3d_index);
void draw_3d_cloud_layer_object(void);
void free_3d_cloud_layer_object(void);
struct object_3d_instance;
object_3d_instance *get_3d_cloud_layer_object(void);
