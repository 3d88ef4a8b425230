#pragma once
// Vertex-list builders: one face, one fan triangle of a face or one line turned into a
// linked clip vertex list, with the AND and OR of its outcodes that decide whether it
// is skipped, drawn as it is or clipped.
//
// Two sources of points:
// - object points, in the point arrays of the 3D frame (projected_points, view_points,
//   point_outcodes, lit_normals): the builders copy what a face needs into the polygon
//   vertex buffer, one face at a time;
// - clip_vertex_points, filled by the sky, shadow, weather, terrain and cloud code: the
//   linking builders link those records in place and copy only texture coordinates.
//
// Fan triangle i of a face of n points (i = 0 .. n - 3) takes the face's points 0,
// i + 1 and i + 2, with the texture coordinates and normals of the same positions.
// Point and normal indices are relative to the drawn instance's first point, which the
// caller passes as `first`. The fan builders return null when the three vertices share
// an outcode bit and store the OR otherwise. "Position" below is the view x and y, z, q,
// the screen position and the outcode; the unclipped builders copy only the screen x, y
// and q that the unclipped emitters read.

#include <cstdint>

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_objects.h"
#include "engine/d3d/d3d_clip_vertex.h"

enum { POLYGON_VERTEX_BUFFER_SIZE = 256 };

extern clip_vertex clip_vertex_points[MAX_OBJECT_3D_POINTS];
extern clip_vertex polygon_vertex_buffer[POLYGON_VERTEX_BUFFER_SIZE];

// ---- clip vertex points, linked in place ----
clip_vertex *link_3d_line_points(const std::uint16_t *points, int first, int *outcode_or);
clip_vertex *link_3d_triangle_points(int triangle, const std::uint16_t *points, int first, int *outcode_or);
clip_vertex *link_3d_textured_triangle_points(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, int *outcode_or);
// The AND of a face's outcodes; the OR is stored.
int get_3d_polygon_point_outcodes(int point_count, const std::uint16_t *points, int first, int *outcode_or);

// ---- object points, copied into the polygon vertex buffer ----
// Whole faces (position; textured: u, v): no outcode test.
clip_vertex *build_3d_flat_polygon(int point_count, const std::uint16_t *points, int first);
clip_vertex *build_3d_textured_polygon(int point_count, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates);

// Fan triangles (position).
clip_vertex *build_3d_flat_triangle(int triangle, const std::uint16_t *points, int first, int *outcode_or);
clip_vertex *build_3d_textured_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, int *outcode_or);
// Colour from the lit normal, specular = trunc(specular factor x its specular intensity).
clip_vertex *build_3d_gouraud_triangle(int triangle, const std::uint16_t *points, int first, const std::uint16_t *normals,
	float specular_factor, int *outcode_or);
clip_vertex *build_3d_textured_gouraud_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals, float specular_factor, int *outcode_or);
// The whole face as its fan triangles give its corners, into face (point_count entries);
// null where it has fewer than three or where the corners of one of its fan triangles share
// an outcode bit, as a face built triangle by triangle is refused.
clip_vertex *build_3d_textured_gouraud_face(clip_vertex *face, int point_count, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals, float specular_factor);
clip_vertex *build_3d_multitexture_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const object_3d_texture_coordinate *second_texture_coordinates,
	int *outcode_or);
// As textured Gouraud with the second coordinates; the colour's alpha is the object's.
clip_vertex *build_3d_multitexture_gouraud_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const object_3d_texture_coordinate *second_texture_coordinates,
	const std::uint16_t *normals, float specular_factor, int object_alpha, int *outcode_or);
// The lit normal's colour scaled channel by channel, alpha given.
clip_vertex *build_3d_tinted_textured_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals, float red, float green, float blue,
	int alpha, int *outcode_or);

// Lines: the face's two points.
clip_vertex *build_3d_flat_line(const std::uint16_t *points, int first, int *outcode_or);
clip_vertex *build_3d_textured_line(const std::uint16_t *points, int first, const object_3d_texture_coordinate *texture_coordinates,
	int *outcode_or);
clip_vertex *build_3d_unclipped_line(const std::uint16_t *points, int first);
clip_vertex *build_3d_unclipped_textured_line(const std::uint16_t *points, int first, const object_3d_texture_coordinate *texture_coordinates);

// Fan triangles of faces that need no clipping.
clip_vertex *build_3d_unclipped_triangle(int triangle, const std::uint16_t *points, int first);
clip_vertex *build_3d_unclipped_textured_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates);
clip_vertex *build_3d_unclipped_gouraud_triangle(int triangle, const std::uint16_t *points, int first, const std::uint16_t *normals,
	float specular_factor);
clip_vertex *build_3d_unclipped_textured_gouraud_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals);

// ---- texture coordinates around a screen-edge clip ----
void multiply_texture_coordinates_by_q(clip_vertex *list);
void multiply_texture_coordinates_by_z(clip_vertex *list);
void multiply_multitexture_coordinates_by_q(clip_vertex *list);
void multiply_multitexture_coordinates_by_z(clip_vertex *list);
// A textured face whose vertices are projected and outcoded: resets the clip pool, clips
// it to the near plane and the screen edges its outcodes name (perspective-correct);
// null when nothing of it is left or all its vertices lie outside one edge.
clip_vertex *clip_3d_textured_face(clip_vertex *list);
