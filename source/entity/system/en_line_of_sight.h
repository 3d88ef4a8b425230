#pragma once
// Whether a straight segment is blocked, and by what: the world's entities (each by its
// shape's collision triangles, or its collision box when it has none; a moving entity
// swept over its last step), the terrain's trees, and the ground itself (the crossing of
// a segment that goes into it). Also the point of an entity that weapons and sensors
// aim at, and the radio call of an aircraft that destroyed a structure.
//
// Every query answers at the map's edge and beyond it: the entity test looks only at the
// sectors of the world that the segment's box (grown by 150) reaches, the tree test at
// the terrain sectors of its box clamped to the map, and the ground crossing reads the
// ground beyond the edge as the height at the nearest point of the edge. A zero-length
// segment is blocked by nothing but what it lies in. Application thread.

#include "engine/3d/3d_objects.h"
#include "engine/maths/maths.h"

struct entity;

// The first entity other than the source and the target (either may be none) that the
// segment strikes, with the point and the surface normal there; none when nothing does.
// Members of each sector are tried from the last to the first; a city's buildings are
// reached through their city. Fixed entities in a sector whose tallest structure lies
// below the segment are not looked at.
entity *get_line_of_sight_collision_entity(entity *source, entity *target, const vec3d *from, const vec3d *to, vec3d *point, vec3d *normal);

// 1 when a tree blocks the segment, with the nearest such tree's point and normal. Only
// trees with their flag bit (bit 7 of the size byte) set when flagged_trees_only; the
// crown square is not tried when no_crown. A segment whose lower end is more than 35
// above the ground, or that is shorter than 0.1 across the ground, meets no trees.
int get_terrain_line_of_sight_collision(const vec3d *from, const vec3d *to, vec3d *point, vec3d *normal, int flagged_trees_only, int no_crown);

// Halves the segment from a point above the ground to one below it until its ends are 1
// apart (at least once); the lower end, put on the ground, is written out. Returns the
// terrain type class there (TERRAIN_CLASS_NONE without terrain).
int get_line_terrain_intersection(const vec3d *above, const vec3d *below, vec3d *point);

// The world point to aim at: the sub-object of type 13 of the entity's instance (the
// instance placed at the entity first), else its position; a fixed entity without an
// instance adds its shape's target offset turned by its heading.
void get_entity_target_point(entity *en, vec3d *point);

// The segment against the entity's shape at its pose: with INT_TYPE_COLLISION_TEST_MOBILE
// its position and attitude; with INT_TYPE_COLLISION_TEST_FIXED its position and heading
// (on the ground's slope with INT_TYPE_ALIGN_WITH_TERRAIN); with neither, fatal "Invalid
// target (type = %s)". The collision triangles in order, or without them the six faces
// of box. 1 with the point and the outward normal of the first face hit.
int check_line_entity_shape_collision(entity *en, const vec3d *from, const vec3d *to, int shape, const object_3d_bounds *box, vec3d *point, vec3d *normal);

// The same with the entity's attitude at up to three places of its step from start to
// end, chosen by its speed against the box's length: start, end and midpoint above one
// length a step, start and end above a quarter, else the midpoint.
int check_line_moving_entity_shape_collision(entity *en, const vec3d *from, const vec3d *to, const vec3d *start, const vec3d *end, int shape,
	const object_3d_bounds *box, vec3d *point, vec3d *normal);


// Per shape, the point weapons and sensors aim at in the shape's own axes; filled by
// the weapon database's start-up, zero until then.
extern vec3d object_3d_target_point_offset[OBJECT_3D_LAST];

// The sub-object type that marks an instance's target point.
enum { OBJECT_3D_SUB_OBJECT_TARGET_POINT = 13 };
