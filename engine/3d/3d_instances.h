#pragma once
// Object instances: placed copies of a scene of the object database, each with a tree
// of sub-object instances shaped like the scene's sub-object tree, so that one copy can
// turn a rotor or hide a missile. Also the search for sub-objects by id, their world
// viewpoints, and the camera paths stored with a scene.

#include <cstdint>

#include "engine/3d/3d_objects.h"
#include "engine/maths/maths.h"

// The first field of both instance records: a walk up the parents ends at the
// instance, whose own link is null.
struct object_3d_instance_link
{
	object_3d_instance_link *parent;
};

enum object_3d_instance_flags
{
	INSTANCE_FLAG_DRAW_TRANSLUCENT_AT_ONCE = 1 << 1,
	INSTANCE_FLAG_SHADOW = 1 << 2,
	INSTANCE_FLAG_SECOND_TEXTURE_PASS = 1 << 3,
	INSTANCE_FLAG_ALPHA_SHIFT = 4,
	INSTANCE_FLAG_ALPHA_MASK = 0xff << 4,
	INSTANCE_FLAG_LIGHT_SPRITES = 1 << 12,
};

enum object_3d_sub_object_instance_flags
{
	SUB_OBJECT_INSTANCE_VISIBLE = 1 << 0,
	SUB_OBJECT_INSTANCE_ALPHA_SHIFT = 4,
	SUB_OBJECT_INSTANCE_ALPHA_MASK = 0xff << 4,
};

struct object_3d_sub_object_instance
{
	object_3d_instance_link link;     // the parent sub-object instance, or the instance
	std::uint16_t object;             // the definition's object; the game may change it
	std::uint16_t flags;
	vec3d position;                   // relative to the parent, in the parent's axes
	float heading, pitch, roll;       // attitude = get_3d_transformation_matrix (heading, -pitch, -roll)
	vec3d scale;                      // of its own object and its children's positions
	object_3d_sub_object_instance *children;
};

struct object_3d_instance
{
	object_3d_instance_link link;     // always null
	int object_3d_index;
	vec3d position;
	matrix3x3 attitude;
	vec3d view_position;
	vec3d scale;
	std::uint32_t flags;
	int *texture_animation_frames;    // one per texture animation of the scene
	object_3d_sub_object_instance *sub_objects;
};

struct object_3d_sub_object_search_data
{
	object_3d_instance *search_source;
	object_3d_sub_object_instance *result_sub_object;
	int sub_object_number;     // which match: 0 for the first
	int sub_object_id;
	object_3d_sub_object *result_sub_object_definition;
	float heading;
	float heading_range[2];
	float pitch;
	float pitch_range[2];
	float roll;
	float roll_range[2];
};

enum object_3d_sub_object_search_results
{
	SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND = 1,
	SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND = 2,
};

object_3d_instance *create_object_3d_instance(int object_3d_index);
void destroy_object_3d_instance(object_3d_instance *instance);

int find_object_3d_sub_object(object_3d_sub_object_search_data *search);
int find_object_3d_sub_object_from_sub_object(const object_3d_sub_object_search_data *found, object_3d_sub_object_search_data *search);
// The instance a sub-object instance belongs to.
object_3d_instance *get_object_3d_sub_object_instance_owner(const object_3d_sub_object_instance *sub_object);
// The instance of a definition of the instance's scene.
object_3d_sub_object_instance *get_object_3d_sub_object_instance(object_3d_instance *instance, const object_3d_sub_object *definition);
void get_3d_sub_object_world_viewpoint(const object_3d_sub_object_instance *sub_object, viewpoint *vp);

int get_object_3d_instance_approximation(const object_3d_instance *instance);

int get_object_3d_scene_camera_count(int object_3d_index, int camera_type);
int get_object_3d_camera_count(const object_3d_instance *instance, int camera_type);
object_3d_camera *get_object_3d_scene_camera(int object_3d_index, int camera_type, int n);
object_3d_camera *get_object_3d_camera(const object_3d_instance *instance, int camera_type, int n);
float get_object_3d_camera_duration(const object_3d_instance *instance, int camera_type, int n);
int get_object_3d_camera_viewpoint(object_3d_instance *instance, int camera_type, int n, float fraction, viewpoint *vp);
