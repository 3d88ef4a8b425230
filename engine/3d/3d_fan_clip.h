#pragma once
// The shared-edge fan clipper: a convex polygon of n points, triangulated as a fan from
// its first point, clipped by its edges rather than face by face. Every edge shared by
// two fan triangles is cut once per plane, so both triangles get the same new vertex,
// and the triangles are rebuilt from their edges. The result is a set of polygons given
// as index lists into one vertex array, ready for indexed drawing.
//
// The caller writes the n points into fan_clip_vertices[0 .. n - 1] with x and y in
// plain view space (not times the projection scales), z, q, the screen position and
// outcodes as the projection sets them, and the colours, fog and texture coordinates.
// New vertices are appended after them.
//
// Vertices, edges and references are addressed by bytes, so the arrays are small and
// fixed. A fan that does not fit them (more than FAN_CLIP_MAX_POLYGONS triangles, or a
// clip that would need more vertices, edges or output indices than there are) is not
// clipped here: clip_3d_triangle_fan returns 0 and the caller clips it triangle by
// triangle with the polygon clipper.

#include <cstdint>

#include "engine/d3d/d3d_clip_vertex.h"

enum
{
	FAN_CLIP_MAX_VERTICES = 256,
	FAN_CLIP_MAX_EDGES = 256,
	FAN_CLIP_MAX_POLYGONS = 64,
	FAN_CLIP_MAX_OUTPUT_INDICES = 256,
};

extern clip_vertex fan_clip_vertices[FAN_CLIP_MAX_VERTICES];
extern int fan_clip_vertex_count;

// The result: polygons, each with its vertex count and its indices, one after another.
extern int fan_clip_polygon_count;
extern int fan_clip_polygon_vertex_counts[FAN_CLIP_MAX_POLYGONS];
extern int fan_clip_polygon_indices[FAN_CLIP_MAX_OUTPUT_INDICES];

// 1: the result holds the clipped fan (perhaps no polygon); 0: the fan does not fit the
// arrays, no result: clip it triangle by triangle instead.
int clip_3d_triangle_fan(int point_count, int outcode_or);
// The plane passes and the output, on the fan built by clip_3d_triangle_fan.
int clip_3d_triangle_fan_edges(int outcode_bits);
// The polygons rebuilt from their edges after one plane; 0 when one did not fit.
int rebuild_3d_fan_polygons(void);
