#pragma once
// The 3D frame: the bracket every 3D view is drawn in, the frame's light list built
// from the active environment, and the object point arrays that the software transform
// and lighting fill for each drawn instance or terrain sector and that the vertex-list
// builders and polygon drawers read.
//
// The point arrays are indexed by point number relative to the drawn instance's first
// point (its sub-objects follow on). They are not bounds-checked here: the object and
// terrain loaders keep every instance within MAX_OBJECT_3D_POINTS points, lit normals
// and face normals.

#include <cstdint>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_objects.h"
#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

enum { MAX_OBJECT_3D_POINTS = OBJECT_3D_MAXIMUM_POINTS };

struct object_3d_projected_point
{
	float screen_x, screen_y;
	float q;                   // 1 / z, for points at or beyond the near distance
	float z;                   // view depth
};

struct object_3d_view_point
{
	float x, y;                // view x and y times the projection scales
};

struct object_3d_lit_normal
{
	std::uint32_t colour;      // 0xAARRGGBB, alpha the object's
	float specular;            // 0..1
};

extern object_3d_projected_point projected_points[MAX_OBJECT_3D_POINTS];
extern object_3d_view_point view_points[MAX_OBJECT_3D_POINTS];
extern std::uint8_t point_outcodes[MAX_OBJECT_3D_POINTS];
extern object_3d_lit_normal lit_normals[MAX_OBJECT_3D_POINTS];
extern float facing_values[MAX_OBJECT_3D_POINTS];

// The frame's light list from an environment: in light mode 1 the sun with two weak
// fill lights from below and above, then the moon put first (it is the main light when
// both are on); in the other modes the fixed light; then the dynamic lights.
void set_3d_frame_lights(environment_3d *environment);

// Takes object-local points into view space: p x object_view_matrix + view position.
// Whoever draws an object sets it before the transform.
extern matrix3x3 object_view_matrix;

// The alpha byte every lit normal's colour gets: the drawn object's translucency.
extern std::uint8_t object_3d_light_alpha;

// ---- lighting, per normal ----
// The lights carry what instance drawing put in them in object space: the direction
// toward the light (position), the highlight direction, the colour and the specular
// intensity. A light adds its colour times the squared cosine, its highlight the
// cosine to the 32nd; each channel stops at 1. Without lights every entry is the
// ambient. Fills lit_normals[first .. first + count - 1]; only the first
// MAX_3D_FRAME_LIGHTS lights of the list count.
void light_object_3d_points(const object_3d_normal *normals, int count, const light_3d *lights, int first);
// facing_values[first + i] = (normal i . vector) / 32767.
void get_object_3d_face_facing_values(const object_3d_normal *normals, int count, const vec3d *vector, int first);
// The shape's lit normals (one per smooth vertex) at first; with a vector also the
// facing values of its face normals, at first + the shape's first facing normal.
void light_object_3d_normals(const object_3d *shape, const light_3d *lights, const vec3d *vector, int first);

// ---- the transform of a shape's points into the point arrays ----
// Clipped forms: view_points, projected_points and point_outcodes; a point nearer than
// the near distance gets CLIP_NEAR and its depth only. Unclipped forms, for shapes
// wholly inside the view and beyond the near distance: projected_points, and outcodes
// of 0. The flat
// forms take every point's y as 0. Entries first .. first + the shape's point count - 1.
void transform_object_3d_points(const object_3d *shape, const vec3d *view_position, int first);
void transform_flat_object_3d_points(const object_3d *shape, const vec3d *view_position, int first);
void transform_object_3d_points_unclipped(const object_3d *shape, const vec3d *view_position, int first);
void transform_flat_object_3d_points_unclipped(const object_3d *shape, const vec3d *view_position, int first);

// ---- temporary instances: made for one frame, gone at the next begin or end ----
struct object_3d_instance;
void initialise_temporary_object_3d_instances(void);
object_3d_instance *create_temporary_object_3d_instance(int object_3d_index);
// Newest first.
void destroy_temporary_object_3d_instances(void);
int get_number_of_temporary_object_3d_instances(void);

// The object textures switch of instance drawing: off in the sensor view.
extern int object_3d_textures_enabled;

// Starts a 3D frame: empties the frame's stores (scene lists, lines, translucent polygons
// and what modules registered), begins the device's scene and builds the light list from
// the active environment. 0 while the device cannot draw: then nothing more of the frame
// runs, end_3d_frame included.
int begin_3d_frame(void);
void end_3d_frame(void);

// Modules with per-frame stores of their own (the smoke trails) empty them at every
// begin_3d_frame through these.
using frame_3d_reset_function = void (*)(void);
void register_3d_frame_reset_function(frame_3d_reset_function function);

// Plots one pixel of a view-space point on the active screen, which the caller has
// locked; nothing when it lies nearer than the near distance or off the clip rectangle.
void draw_3d_view_point(float x, float y, float z, colour c);
