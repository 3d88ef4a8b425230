#pragma once
// Instance drawing: turns an object instance into polygons of the current 3D frame. The
// scene lists call it at insertion (the view position and the visibility test) and
// when they draw. Drawing chooses the level of detail, copies the frame's lights into
// the object's axes, has the points transformed and the normals lit, tests each face
// against the eye and hands it to the drawer of its surface, recurses through the
// visible sub-objects, and finally draws or defers the translucent polygons and inserts
// the light sprites.

#include <cstdint>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lights.h"

enum
{
	MAX_OBJECT_3D_LIGHT_RECORDS = 128,
	OBJECT_3D_LIGHT_SPRITE_TEXTURE = 720,
};

constexpr double OBJECT_3D_DEPTH_BIAS_CONSTANT = 0.9998779278248264;

struct object_3d_draw_record
{
	int unused;
	light_3d *lights;            // null: no light reaches the object
	vec3d eye;                   // the eye in the object's axes (scale not divided out)
	vec3d forward;               // the view's forward axis in the object's axes
	int object;
	int first_point;
	const viewpoint *world;      // the object's world position and attitude
};

// What instance drawing keeps for the object being drawn; a sub-object saves and
// restores what it changes.
struct object_3d_drawing_state
{
	vec3d scale;               // accumulated
	int alpha;                 // 0..255
	float alpha_fraction;
	int level;                 // the instance's level of detail
	int second_pass;           // the second-texture pass is allowed
	viewpoint world;           // the object's world position and attitude
};
extern object_3d_drawing_state object_3d_drawing;

// The object level-of-detail switch (on by default): off, every instance draws its main object.
extern int object_3d_level_of_detail_enabled;
extern object_3d_draw_record object_3d_draw;
extern light_3d object_3d_light_records[MAX_OBJECT_3D_LIGHT_RECORDS];

float get_object_3d_instance_view_position(object_3d_instance *instance);
void get_3d_point_view_position(const vec3d *point, vec3d *view);
int get_3d_point_screen_position(const vec3d *point, float *x, float *y);
int get_object_3d_instance_visibility(object_3d_instance *instance);
int get_object_3d_instance_screen_position(object_3d_instance *instance, float *x, float *y);
int get_object_3d_visibility(int object, const vec3d *view_position, int *clip_bits);
// The same for any box in the object's axes.
int get_object_3d_box_visibility(const object_3d_bounds &box, const vec3d *view_position, int *clip_bits);
void make_object_3d_instance_textures_resident(object_3d_instance *instance);

void draw_object_3d_instance(object_3d_instance *instance, int flat_points, int textured_faces);
void draw_object_3d_sub_object(const object_3d_sub_object_instance *sub_object, const object_3d_sub_object *definition, const viewpoint *parent,
	const vec3d *parent_view_position, int textured_faces);

// Surface loops of one transformed object.
void draw_object_3d_polygons(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
void draw_object_3d_polygons_unclipped(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
void draw_object_3d_polygons_untextured(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
void draw_object_3d_polygons_untextured_unclipped(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
// The all-white forms: every surface with the white drawers, an additive one only when
// its texture is opaque; the texture stage is set at once, not queued.
void draw_object_3d_polygons_white(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
void draw_object_3d_polygons_white_unclipped(int object, const vec3d *view_position, light_3d *lights, object_3d_draw_record *record);
// The face the surface loop is at: its plane distance minus the facing value of its face
// normal; the face looks at the eye when this is <= 0.
float get_object_3d_face_facing(void);
// A debugging aid: the scene's collision box in white and its bounding box in red.
void draw_object_3d_bounding_box(object_3d_instance *instance);

// Light records of the frame's lights in the axes of an object at a position; returns the first.
light_3d *make_object_3d_light_records(const vec3d &position, const matrix3x3 attitude, const vec3d &toward_object);
// A translucent polygon list drawn at once, in the translucent states; the unsorted
// second-texture passes of the object just drawn, likewise.
struct translucent_polygon_list;
void draw_object_3d_translucent_polygon_list_now(translucent_polygon_list *list);
void draw_object_3d_second_texture_passes(void);

// The draw record of an object at a world place: eye, forward axis and light records.
void set_object_3d_draw_record(int object, const viewpoint &world);
// object_view_matrix from a world attitude and per-axis scale.
void set_object_3d_view_matrix(const matrix3x3 attitude, const vec3d &scale);

// Hands the scene lists the instance operations and every drawer of the object modules.
void initialise_3d_object_drawing(void);
