#pragma once
// The polygon clipper. Every face and line the 3D renderer draws is a singly linked
// list of clip vertices whose outcodes were set when the points were projected. A face
// whose outcodes AND to non-zero is not drawn; one whose outcodes OR to zero is drawn
// unclipped. Otherwise the drawer:
//   1. resets the pool (reset_3d_clip_vertex_pool) for the face;
//   2. terrain only: clips to the far plane when the OR has CLIP_FAR;
//   3. clips to the near plane when the OR has CLIP_NEAR (each clip replaces the OR
//      with its own; null: nothing to draw);
//   4. when the OR is still non-zero, multiplies the texture coordinates by q, clips to
//      the screen edges named by the OR and multiplies the coordinates by z again:
//      u q, v q and q are linear on the screen, so the cut is perspective-correct.
//
// Lists are changed in place: the input list is not usable afterwards. New vertices
// come from a pool of CLIP_VERTEX_POOL_SIZE records valid until the next reset; a convex
// face adds at most two a plane, and a face that would need more is a fatal error.
//
// Near and far cuts interpolate from the inside end point, screen-edge cuts from the
// end point lower on the screen (then farther right), so two faces that share an edge
// cut it into bit-identical vertices whichever way each lists it: no crack and no pixel
// drawn twice along the edge.
//
// A coordinate on an edge or a plane is inside. Byte attributes (specular, fog, the
// colours) are interpolated in float and truncated.

#include <cmath>

#include "engine/d3d/d3d_clip_vertex.h"
#include "engine/graphics/clip_rectangle.h"
#include "engine/maths/maths.h"

enum { CLIP_VERTEX_POOL_SIZE = 64 };

struct clip_state_3d
{
	float near_distance, far_distance;
	float near_reciprocal, far_reciprocal;
};

extern clip_state_3d clip_3d;
extern clip_vertex clip_vertex_pool[CLIP_VERTEX_POOL_SIZE];
extern int clip_vertex_pool_count;

inline void reset_3d_clip_vertex_pool(void)
{
	clip_vertex_pool_count = 0;
}

// Called by the environment's activation. The rectangle becomes the 2D clip rectangle
// (set_viewport), which the screen-edge clip and the outcodes read: 3D drawing after 2D
// drawing that moved it needs an activation first.
void set_3d_clip_planes(float far_distance, float near_distance, float x_min, float y_min, float x_max, float y_max);

clip_vertex *clip_3d_polygon_to_near_plane(clip_vertex *first, int *outcode_or);
clip_vertex *clip_3d_polygon_to_far_plane(clip_vertex *first, int *outcode_or);
clip_vertex *clip_3d_polygon_to_screen_edges(clip_vertex *first, int outcode);
// The same, also carrying the second texture coordinates and the second colour.
clip_vertex *clip_3d_multitexture_polygon_to_near_plane(clip_vertex *first, int *outcode_or);
clip_vertex *clip_3d_multitexture_polygon_to_far_plane(clip_vertex *first, int *outcode_or);
clip_vertex *clip_3d_multitexture_polygon_to_screen_edges(clip_vertex *first, int outcode);
// Keeps y >= 0 of the vertices' own y (eye-relative positions of the sun and moon
// squares): x, z, u, v and the red, green and blue bytes of new vertices are set.
clip_vertex *clip_3d_polygon_to_horizon(clip_vertex *first);

// A view-space point into a clip vertex, as every point source projects: x and y times
// the projection scales, the depth, and at or beyond the near distance q, the screen
// position and the screen outcode; nearer, CLIP_NEAR alone.
void project_3d_clip_vertex(clip_vertex *c, const vec3d &view);

// What every cut carries besides its position, from b toward a by t (b + t (b - a)):
// both texture coordinates, highlight, fog and both colours.
void interpolate_3d_clip_vertex_attributes(clip_vertex *n, const clip_vertex *a, const clip_vertex *b, float t);
// Whether p is the end point a screen-edge cut of the edge p-other is interpolated from.
int is_3d_clip_edge_base(const clip_vertex *p, const clip_vertex *other, int vertical_edge);

// Every projected point asks this: inline.
inline int get_3d_screen_outcode(float x, float y)
{
	const clip_rectangle_record &r = clip_rectangle;
	float left = x - r.x_min, right = r.x_max - x, top = y - r.y_min, bottom = r.y_max - y;
	return (std::signbit(left) ? CLIP_LEFT : 0) | (std::signbit(right) ? CLIP_RIGHT : 0) | (std::signbit(top) ? CLIP_TOP : 0) |
		(std::signbit(bottom) ? CLIP_BOTTOM : 0);
}
int get_3d_screen_y_outcode(float y);
// A world point through the current viewpoint: CLIP_NEAR, else CLIP_FAR, else the
// screen bits of its projection.
int get_3d_point_outcode(float x, float y, float z);
