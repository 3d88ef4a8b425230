#pragma once
// Animated scene objects: a scene of the object database played as a short effect at a
// fraction 0..1 of its animation (explosion balls, flashes, shock waves). At that
// fraction the scene's keyframe track scales it, its dissolve track fades it, its
// texture animations step through their frames, and its main object's points are
// pushed out from the origin by the displacement map of that point of the sequence,
// as strongly as its displacement track says. The object keeps the world's axes.
// Drawn from the translucent scene lists as node type 17.
//
// Each point's place on the maps depends only on its direction, so it is worked out
// once per object, the first time the object is drawn, and kept.

#include "engine/3d/3d_displacement.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_scene.h"

// A displacement strength for scenes without a track of their own.
constexpr float ANIMATED_OBJECT_3D_DEFAULT_AMPLITUDE = 0.5f;

struct displacement_map_offsets
{
	int object;
	displacement_map_offsets *next;
	int *offsets;              // one per point of the object
};

void draw_animated_3d_scene_object(const animated_3d_scene_object *record);

// The map number of each step of the sequence.
extern const int displacement_sequence[DISPLACEMENT_SEQUENCE_LENGTH];

displacement_map_offsets *get_displacement_map_offsets(int object, const displacement_map *map);
void get_displacement_map_offset(const vec3d *point, const displacement_map *map, int *offset);
void displace_3d_point(vec3d *point, const displacement_map *map, float amplitude);
void transform_displaced_object_3d_points(const object_3d *shape, const vec3d *view_position, const displacement_map *map,
	const displacement_map_offsets *offsets, float amplitude, const vec3d *eye);

void draw_animated_object_3d_sub_object(const object_3d_sub_object *definition, const viewpoint *parent, const vec3d *parent_view_position,
	const animated_3d_scene_object *record);
void draw_animated_object_3d_polygons(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
void draw_animated_object_3d_polygons_unclipped(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
// The bounding-box test of get_object_3d_visibility on the box grown to hold every point
// the displacement can move.
int get_animated_object_3d_visibility(int object, const vec3d *view_position, const float amplitude[3], int *clip_bits);

// Registers the scene node drawer.
void initialise_animated_3d_scene_objects(void);
// Forgets the kept map offsets. Offsets are checked against their object and map at
// every use, so this only gives the memory back.
void free_displacement_map_offsets(void);
