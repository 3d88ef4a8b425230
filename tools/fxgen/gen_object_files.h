#pragma once
// Writers of the 3D object files: "3dobjs.bin" with "3dobjs.pts" and "3dobjs.tex" from
// a list of objects, "3dobjdb.bin" from a list of scenes and cameras. The records hold
// what the files hold, written as they stand (the tests also write broken files with
// them); counts are taken from the lists.

#include <cstdint>
#include <vector>

#include "engine/3d/3d_keyframes.h"
#include "engine/maths/maths.h"

struct file_polygon
{
	std::vector<int> points;
	std::vector<int> point_normals;    // one per point on smooth surfaces (faces only)
	int face_normal;                   // faces only
	float plane_distance;              // faces only
	std::vector<float> uvs;            // u, v per point (twice as many with a second texture) on textured surfaces
};

struct file_surface
{
	std::uint32_t flags;
	int texture;
	int second_texture;
	int red, green, blue, alpha;
	int reserved;
	int specular;
	std::vector<file_polygon> polygons;
};

struct file_normal
{
	int x, y, z;   // unit vector times 32767
};

struct file_object
{
	std::vector<vec3d> points;
	std::vector<file_normal> normals;
	int number_of_lit_normals;
	int first_facing_normal;
	float spare;
	float bounding_box[6];
	float collision_bounding_box[6];
	std::vector<file_surface> surfaces;
	int count_adjust[4];   // added to the written counts of point indices, point normals, faces, texture pairs
};

struct file_sub_object
{
	int object;
	int collision_member;
	int minimum_approximation;
	int maximum_approximation;
	float heading_range[2];   // at fraction 0, at fraction 1
	float pitch_range[2];
	float roll_range[2];
	std::vector<keyframe_3d> keys;
	float spare;
	std::vector<value_keyframe_3d> dissolve_keys;
	std::vector<std::pair<int, int>> names;   // (id, child number): naming its children
	std::vector<file_sub_object> children;
};

struct file_camera_reference
{
	int type;
	int camera;
};

struct file_placement
{
	int kind;
	float x, y, z;
	std::uint32_t values[3];
};

struct file_sprite_light
{
	float x, y, z, size, kept[2];
	int red, green, blue;
};

struct file_scene
{
	int index;
	std::vector<file_camera_reference> cameras;
	std::vector<file_placement> placements;
	std::vector<file_sprite_light> sprite_lights;
	std::vector<int> texture_animations;
	int main_object;
	std::vector<std::pair<int, float>> approximations;
	int minimum_shadow_approximation;
	int shadow_object;
	float shadow_scale[3];
	int collision_object;
	std::vector<keyframe_3d> keys;
	int spare_2;
	std::vector<value_keyframe_3d> dissolve_keys;
	int spare_1;
	std::vector<value_keyframe_3d> displacement_keys;
	std::vector<std::pair<int, int>> names;   // (id, top-level sub-object number)
	std::vector<file_sub_object> sub_objects;
	int total_adjust[2];   // added to the written totals of sub-objects and name pairs
};

struct file_camera
{
	int target_sub_object_id;
	int level_heading, level_pitch, level_roll;
	std::vector<keyframe_3d> keys;
};

struct object_file_bytes
{
	std::vector<std::uint8_t> objects, points, texture_coordinates;
};

// palette: 256 entries of red, green, blue, flags (may be null: all zero).
object_file_bytes write_object_files(const std::vector<file_object> &objects, const std::uint8_t *palette, const int totals_adjust[8] = nullptr);
std::vector<std::uint8_t> write_scene_file(const std::vector<file_scene> &scenes, const std::vector<file_camera> &cameras, const int totals_adjust[9] = nullptr);

// A key at rest: position, angles 0, scale 1, TCB 0.
keyframe_3d make_rest_key(int frame, float x, float y, float z);
