#pragma once
// Debug markers: short-lived 3D objects and coloured lines that any code can leave in
// the world to show what the simulation computes. The drawing pass inserts those near
// the viewpoint into the 3D scene and ages them all by the frame time; a marker whose
// lifetime falls below 0 is removed (so one made with 0 is drawn once).
//
// The scene insertion is the 3D view's: it installs the two functions below. Without
// them the markers only age.

#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

struct debug_3d_object
{
	viewpoint vp;
	int shape;          // a 3D object shape
	float lifetime;     // seconds left
	float scale_x, scale_y, scale_z;
	debug_3d_object *next;
	debug_3d_object *previous;
};

struct debug_3d_line
{
	vec3d start;
	vec3d end;
	colour line_colour;
	float lifetime;     // seconds left
	debug_3d_line *next;
	debug_3d_line *previous;
};

struct debug_3d_marker_drawing_functions
{
	// A temporary instance of the shape (gone at the next frame), scaled, at the
	// viewpoint, casting no shadow, inserted as an object with depth bias 0.
	void (*insert_object)(int shape, const viewpoint *vp, const vec3d *scale);
	void (*insert_line)(const vec3d *start, const vec3d *end, colour line_colour);
};

// Null removes them.
void set_debug_3d_marker_drawing_functions(const debug_3d_marker_drawing_functions *functions);
const debug_3d_marker_drawing_functions *get_debug_3d_marker_drawing_functions(void);

void create_debug_3d_object(const vec3d *position, float heading, float pitch, float roll, int shape, float lifetime, float scale);
// Nothing when the direction's length is 0.001 or less; else the object points along it.
void create_debug_3d_object_along_vector(const vec3d *position, const vec3d *direction, int shape, float lifetime, float scale);
void create_debug_3d_line(const vec3d *start, const vec3d *end, colour line_colour, float lifetime);

void draw_debug_3d_objects(const viewpoint *vp, float range);
void draw_debug_3d_lines(const viewpoint *vp, float range);

void destroy_debug_3d_objects(void);
void destroy_debug_3d_lines(void);

// Newest first.
debug_3d_object *get_debug_3d_object_list(void);
debug_3d_line *get_debug_3d_line_list(void);

struct entity;

// The session's forces, their groups, each group's members and each member's route
// (its current waypoint marked) into the debug log, under the title.
void debug_log_entity_force_hierarchy(entity *session, const char *title);
