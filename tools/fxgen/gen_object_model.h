#pragma once
// Modelling for the generated 3D objects: meshes built from simple solids (boxes,
// lofted sections, cylinders, wings, spheres), placed by frames, and scenes built from
// a mesh per level of detail and a tree of sub-object nodes. The object set turns them
// into the records of the object files.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_objects.h"
#include "engine/maths/maths.h"
#include "tools/fxgen/gen_object_files.h"

// How a face is drawn: one surface of the object file per distinct style.
struct model_style
{
	int red, green, blue;
	int alpha;
	std::uint32_t flags;   // SURFACE_FLAG_...
	int texture;           // bank index, or texture animation with SURFACE_FLAG_TEXTURE_ANIMATION
	int specular;
	float texture_size;    // metres per repeat of automatic texture coordinates
};

model_style make_style(int red, int green, int blue, std::uint32_t flags = 0, int specular = 0);
model_style make_textured_style(int texture, float texture_size, int red = 255, int green = 255, int blue = 255, std::uint32_t flags = 0);
model_style with_alpha(model_style style, int alpha);

// Local axes and origin: a point p of a part lies at origin + p x axes.
struct model_frame
{
	vec3d origin;
	matrix3x3 axes;
};

model_frame make_frame(float x = 0.0f, float y = 0.0f, float z = 0.0f, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f);
model_frame make_frame(vec3d origin, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f);
// Inner placed in outer: a point of the inner frame in the outer frame's space.
model_frame combine_frames(const model_frame &outer, const model_frame &inner);
vec3d frame_point(const model_frame &f, vec3d p);

struct model_face
{
	std::vector<int> points;
	int style;
	std::vector<float> uvs;   // empty: made from the face's plane
};

struct model_mesh
{
	std::vector<vec3d> points;
	std::vector<model_face> faces;
	std::vector<model_style> styles;

	int add_style(const model_style &style);
	int add_point(vec3d p);
	// Points in clockwise order seen from the front.
	void add_face(std::vector<int> points, int style, std::vector<float> uvs = {});
	void add_line(int a, int b, int style);
	void append(const model_mesh &other);
	bool empty(void) const { return faces.empty(); }
};

// ---- solids; every one takes a frame and a style ----

// A box from its two corners.
void add_box(model_mesh &m, const model_frame &f, vec3d low, vec3d high, const model_style &style);
// The same with a separate style for the top face.
void add_box_with_top(model_mesh &m, const model_frame &f, vec3d low, vec3d high, const model_style &sides, const model_style &top);
// A cylinder or cone frustum along the frame's z axis from z0 to z1.
void add_cylinder(model_mesh &m, const model_frame &f, float z0, float r0, float z1, float r1, int sides, const model_style &style, bool caps = true);
// A tube along a path of points with one radius.
void add_tube(model_mesh &m, const model_frame &f, vec3d a, vec3d b, float radius, int sides, const model_style &style);
// An ellipsoid with radii along the frame's axes.
void add_ellipsoid(model_mesh &m, const model_frame &f, vec3d radii, int slices, int stacks, const model_style &style);
// An open or closed dome (upper half of an ellipsoid) standing on the frame's origin.
void add_dome(model_mesh &m, const model_frame &f, vec3d radii, int slices, int stacks, const model_style &style);

// A body lofted along z through sections: each an ellipse-like ring (centre y, half
// width, half height, squareness 0 round .. 1 box) at a z. Ends are capped; a section of
// zero size closes the body to a point.
struct model_section
{
	float z, y, half_width, half_height, squareness;
};
void add_loft(model_mesh &m, const model_frame &f, const std::vector<model_section> &sections, int sides, const model_style &style);

// A thin slab: a trapezoid wing from a root at x = 0 out to the tip at x = span (mirror
// for the other side), with leading edge sweep, dihedral and thickness.
struct model_wing
{
	float root_chord, tip_chord, span, sweep, thickness, dihedral;
};
void add_wing(model_mesh &m, const model_frame &f, const model_wing &wing, const model_style &style);
// An upright fin: root along z at y = 0, rising to the tip at y = height.
void add_fin(model_mesh &m, const model_frame &f, float root_chord, float tip_chord, float height, float sweep, float thickness, const model_style &style);
// A flat polygon in the frame's x-z plane facing up (y), and one facing both ways.
void add_flat_polygon(model_mesh &m, const model_frame &f, const std::vector<vec2d> &outline, const model_style &style, bool both_sides = false);
// A disc in the x-z plane, both sides.
void add_disc(model_mesh &m, const model_frame &f, float radius, int sides, const model_style &style);
// A prism: an outline in the frame's x-y plane extruded from z0 to z1.
void add_prism(model_mesh &m, const model_frame &f, const std::vector<vec2d> &outline, float z0, float z1, const model_style &style);
// A pitched roof over a box footprint: ridge along z.
void add_gable_roof(model_mesh &m, const model_frame &f, float x0, float x1, float z0, float z1, float eave, float ridge, const model_style &roof, const model_style &ends);

// The mesh mirrored in x = 0 (faces turned round), added to itself.
void mirror_mesh_x(model_mesh &m);
// Only the mirror image.
model_mesh mirrored_copy_x(const model_mesh &m);
// A copy of the mesh in another frame.
void add_mesh(model_mesh &m, const model_frame &f, const model_mesh &part);

// ---- objects and scenes ----

struct model_node
{
	int object;
	std::vector<int> ids;
	vec3d position;
	float heading, pitch, roll;
	vec3d scale;
	std::vector<keyframe_3d> keys;   // empty: one key at rest from the fields above
	float heading_range[2], pitch_range[2], roll_range[2];
	int collision;
	int minimum_approximation, maximum_approximation;
	std::vector<value_keyframe_3d> dissolve_keys;
	std::vector<model_node> children;
};

model_node make_node(int object, std::vector<int> ids, vec3d position, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f);

struct model_camera
{
	int type;
	int target_sub_object_id;
	int level_heading, level_pitch, level_roll;
	std::vector<keyframe_3d> keys;
};

struct model_scene
{
	int index;
	int main_object;
	std::vector<std::pair<int, float>> approximations;
	int minimum_shadow_approximation;
	int shadow_object;
	vec3d shadow_scale;
	int collision_object;
	std::vector<int> texture_animations;
	std::vector<model_node> nodes;
	std::vector<model_camera> cameras;
	std::vector<file_placement> placements;
	std::vector<file_sprite_light> sprite_lights;
	std::vector<keyframe_3d> keys;
	std::vector<value_keyframe_3d> dissolve_keys;
	std::vector<value_keyframe_3d> displacement_keys;
};

model_scene make_scene(int index, int main_object);

// An aircraft's navigation lights, shown at dusk and night: red at its leftmost point,
// green at its rightmost (x) and white at its tail (least z), just outside the body.
void add_navigation_lights(model_scene &scene, const model_mesh &body);

struct object_options
{
	bool collision;          // the bounding box is also the collision box
	bool smooth_lines;       // (lines are only allowed on flat surfaces)
};

// Everything written into the object files.
struct object_set
{
	std::vector<file_object> objects;
	std::vector<file_scene> scenes;
	std::vector<file_camera> cameras;
	std::vector<std::string> object_names;   // what each object is, for the preview
	std::vector<object_3d_route_graph_entry> route_graphs;   // of the route sub-objects, written beside the objects

	// The object number of a mesh.
	int add_object(const model_mesh &mesh, const char *what, bool collision = true);
	void add_scene(const model_scene &scene);
	bool has_scene(int index) const;
};

file_object make_file_object(const model_mesh &mesh, bool collision);
