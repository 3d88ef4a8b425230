#pragma once
// The 3D object database: the 3D objects (pure geometry, numbered 1..N) and the scenes
// (numbered 1..1468) that entities instantiate, each naming its objects by level of
// detail, a shadow and a collision object, a tree of sub-objects placed by keyframes,
// camera paths, light sprites and placement records. Loaded once from "3dobjs.bin",
// "3dobjs.pts", "3dobjs.tex" and "3dobjdb.bin"; read-only afterwards but for the
// approximation scales.

#include <cstddef>
#include <cstdint>

#include "engine/3d/3d_keyframes.h"
#include "engine/maths/maths.h"

enum
{
	OBJECT_3D_LAST = 1469,                  // scene slots; 0 is never filled
	OBJECT_3D_MAXIMUM_SUB_OBJECT_ID = 190,
	OBJECT_3D_MAXIMUM_NAME_PAIRS = 63,      // per sub-object: bits 0-5 of its bits
	OBJECT_3D_MAXIMUM_POINTS = 5120,        // the point arrays of one drawn object with its sub-objects
	OBJECT_3D_MAXIMUM_TREE_DEPTH = 256,
	NUM_TEXTURE_ANIMATIONS = 38,
};

enum object_3d_surface_flags
{
	SURFACE_FLAG_DEPTH_BIAS = 1 << 0,
	SURFACE_FLAG_SMOOTH = 1 << 1,
	SURFACE_FLAG_TEXTURED = 1 << 2,
	SURFACE_FLAG_SECOND_TEXTURE = 1 << 3,
	SURFACE_FLAG_ADDITIVE = 1 << 4,
	SURFACE_FLAG_TRANSLUCENT = 1 << 5,
	SURFACE_FLAG_SELF_LIT = 1 << 6,
	SURFACE_FLAG_TEXTURE_ANIMATION = 1 << 8,
	SURFACE_FLAG_LINEAR_FILTER = 1 << 9,
	SURFACE_FLAG_MIP_FILTER = 1 << 10,
	SURFACE_FLAG_WRAP_U = 1 << 11,
	SURFACE_FLAG_WRAP_V = 1 << 12,
	SURFACE_FLAG_SECOND_TEXTURE_ANIMATION = 1 << 13,
	SURFACE_FLAG_SECOND_LINEAR_FILTER = 1 << 14,
	SURFACE_FLAG_SECOND_MIP_FILTER = 1 << 15,
	SURFACE_FLAG_SECOND_WRAP_U = 1 << 16,
	SURFACE_FLAG_SECOND_WRAP_V = 1 << 17,
};

enum object_3d_sub_object_bits
{
	SUB_OBJECT_NAME_PAIR_COUNT_MASK = 0x3f,
	SUB_OBJECT_HAS_GEOMETRY = 0x40,
	SUB_OBJECT_COLLISION_MEMBER = 0x80,
};

struct object_3d_colour
{
	std::uint8_t blue, green, red, alpha;   // alpha: the translucency of translucent faces
};

struct object_3d_surface
{
	std::uint32_t flags;
	std::uint16_t texture;          // bank index, or texture animation with SURFACE_FLAG_TEXTURE_ANIMATION
	std::uint16_t second_texture;
	std::uint16_t number_of_polygons;
	std::uint8_t reserved;
	std::uint8_t specular;
	object_3d_colour colour;
};

struct object_3d_normal
{
	std::int16_t x, y, z;   // unit vector times 32767
};

struct object_3d_texture_coordinate
{
	float u, v;
};

// Axis-aligned box: x min, x max, y min, y max, z min, z max.
struct object_3d_bounds
{
	float xmin, xmax, ymin, ymax, zmin, zmax;
};

struct object_3d
{
	std::uint16_t number_of_points;
	std::uint16_t number_of_polygons;
	std::uint16_t number_of_normals;
	std::uint16_t number_of_surfaces;
	std::uint16_t number_of_lit_normals;
	std::uint16_t first_facing_normal;
	float spare;
	object_3d_bounds bounding_box;
	object_3d_bounds collision_bounding_box;   // all zero: none
	const vec3d *points;                       // into the mapped points file
	const std::uint8_t *polygon_point_counts;
	const float *face_plane_distances;
	const object_3d_normal *normals;
	const std::uint16_t *point_indices;
	const object_3d_texture_coordinate *texture_coordinates;   // into the mapped texture file
	const object_3d_surface *surfaces;
	const std::uint16_t *point_normal_indices;
	const std::uint16_t *face_normal_indices;
};

struct object_3d_approximation
{
	int object;
	float distance;
};

struct object_3d_camera_reference
{
	int type;
	int camera;
};

struct object_3d_camera
{
	int target_sub_object_id;    // -1: none, the keys give the attitude
	int level_heading;
	int level_pitch;
	int level_roll;
	int number_of_keys;
	keyframe_3d *keys;
};

struct object_3d_sprite_light
{
	vec3d position;
	float size;
	float kept[2];
	std::uint8_t blue, green, red, spare;
};

struct object_3d_placement
{
	int kind;
	vec3d offset;
	std::uint32_t values[3];   // stored as read
};

struct object_3d_sub_object_name
{
	std::uint8_t id;
	std::uint8_t child;   // index into the holder's top-level or children array
};

struct object_3d_sub_object;

struct object_3d_sub_object_index
{
	int sub_object_id;
	int number_of_sub_objects;
	object_3d_sub_object **sub_objects;
};

struct object_3d_sub_object
{
	std::uint16_t object;
	std::uint8_t number_of_children;
	std::uint8_t number_of_keyframes;
	std::uint8_t number_of_dissolve_keys;
	std::uint8_t minimum_approximation;
	std::uint8_t maximum_approximation;
	std::uint8_t bits;
	object_3d_sub_object_name *names;
	keyframe_3d *keyframes;
	value_keyframe_3d *dissolve_keys;
	float spare;
	float heading_range[2];   // angle at fraction 0, angle at fraction 1
	float pitch_range[2];
	float roll_range[2];
	object_3d_sub_object *parent;
	object_3d_sub_object *children;
};

struct object_3d_scene
{
	int main_object;
	int shadow_object;
	int collision_object;    // -1: none
	int spare_1;
	int number_of_texture_animations;
	int number_of_approximations;
	int number_of_cameras;
	int number_of_keyframes;
	int number_of_dissolve_keys;
	int number_of_displacement_keys;
	int number_of_placements;
	int number_of_sprite_lights;
	vec3d shadow_scale;      // scales the shadow object along the instance's axes
	int *texture_animations;
	object_3d_approximation *approximations;
	object_3d_camera_reference *camera_references;
	object_3d_placement *placements;
	object_3d_sprite_light *sprite_lights;
	object_3d_sub_object_index *sub_object_index;
	keyframe_3d *keyframes;
	value_keyframe_3d *dissolve_keys;
	value_keyframe_3d *displacement_keys;
	float radius;
	object_3d_bounds bounding_box;
	object_3d_bounds collision_bounding_box;
	int minimum_shadow_approximation;
	int number_of_sub_objects;
	int number_of_sub_object_names;
	int number_of_sub_object_ids;
	int total_sub_objects;
	int total_sub_object_names;
	int spare_2;
	float approximation_scale;
	object_3d_sub_object_name *all_sub_object_names;
	object_3d_sub_object *all_sub_objects;
	object_3d_sub_object_name *sub_object_names;
	object_3d_sub_object *sub_objects;
};

extern object_3d_scene objects_3d_scene_database[OBJECT_3D_LAST];
extern object_3d *objects_3d_data;        // entries 0..total_number_of_objects
extern int total_number_of_objects;
extern object_3d_camera *objects_3d_camera_database;
extern int total_number_of_object_cameras;

// ---- loading ----

// Failures are fatal, naming the file and what is wrong.
void load_3d_objects(const char *objects_path, const char *points_path, const char *texture_path, const char *database_path);
// The same from bytes in memory; the points and texture coordinate bytes must outlive the database.
void load_3d_objects_from_memory(const std::uint8_t *objects, std::size_t objects_size, const std::uint8_t *points, std::size_t points_size,
	const std::uint8_t *texture_coordinates, std::size_t texture_coordinates_size, const std::uint8_t *database, std::size_t database_size);
void deinitialise_3d_objects(void);
int get_3d_objects_initialised(void);

// ---- reading ----

int get_object_3d_approximation(int object_3d_index, float distance, int *level);
int get_object_3d_shadow_approximation(int object_3d_index, float distance, int *level);
void set_object_3d_approximation_scale(int object_3d_index, float factor);
int get_object_3d_shadow_object_index(int object_3d_index);
// 1 and the nine floats of the triangle's points; 0 when there is none.
int get_object_3d_collision_triangle(int object_3d_index, float *points, int triangle);
object_3d_bounds *get_object_3d_bounding_box(int object_3d_index);
object_3d_bounds *get_object_3d_collision_bounding_box(int object_3d_index);
float get_object_3d_radius(int object_3d_index);
