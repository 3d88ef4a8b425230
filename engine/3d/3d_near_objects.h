#pragma once
// Near objects, object shadows and the z-buffer range.
//
// Near objects (the virtual cockpit round the eye) are drawn last with the z-buffer
// off; their faces, and their sub-objects', are sorted by the depth of their centres in
// the deferred face store and drawn farthest first. The store holds
// MAX_DEFERRED_3D_POLYGONS faces a pass: faces beyond that are drawn at once, unsorted,
// after the sorted ones.
//
// A shadow is the instance's shadow shape (its shadow object, else its level of detail)
// projected along the main light onto the plane of the ground under it, drawn black
// with an alpha that fades with the height above the ground and with the light. The
// terrain is above this module: it hands over its map and elevation queries; without
// them nothing casts a shadow.

#include <cstdint>

#include "engine/3d/3d_instances.h"

struct object_3d_draw_record;

enum { MAX_DEFERRED_3D_POLYGONS = 1024 };

constexpr float OBJECT_3D_SHADOW_RANGE = 650.0f;

// ---- the deferred face store ----
struct deferred_3d_polygon
{
	std::int32_t depth_key;          // the bits of a non-negative depth
	std::uint16_t surface;
	std::uint16_t point_offset;
	std::uint16_t normal_offset;
	std::uint16_t face_normal_offset;
	std::uint16_t texture_offset;
	const std::uint8_t *face;        // its point count
	const object_3d_draw_record *instance;
	deferred_3d_polygon *up, *down;
};

void reset_deferred_3d_polygons(void);
void insert_deferred_3d_polygon(const std::uint8_t *face, float depth, int surface, int point_offset, int normal_offset, int face_normal_offset,
	int texture_offset, const object_3d_draw_record *instance);
void draw_deferred_3d_polygons(void);
void draw_deferred_3d_polygon(const deferred_3d_polygon *record);
// Faces the store could not sort this pass (drawn unsorted).
int get_deferred_3d_polygon_overflow(void);

// ---- near objects ----
void draw_near_object_3d_instance(object_3d_instance *instance);

// ---- shadows ----
struct object_3d_shadow_terrain
{
	int (*on_map)(float x, float z);
	float (*elevation)(float x, float z);
	vec3d (*last_normal)(void);        // the normal where the last elevation was taken
};
void set_object_3d_shadow_terrain(const object_3d_shadow_terrain *terrain);
const object_3d_shadow_terrain *get_object_3d_shadow_terrain(void);

int get_object_3d_shadow_visibility(object_3d_instance *instance);
void draw_object_3d_instance_shadow(object_3d_instance *instance);
void project_object_3d_shadow_points(int object, const vec3d &scale, const viewpoint &place, const vec3d &normal, const vec3d &light,
	double plane, double reciprocal, int first);

extern int shadow_zbuffer_compare_function;
void apply_3d_zbuffer_range(void);
float get_3d_zbuffer_range(void);
