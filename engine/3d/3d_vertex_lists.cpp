// Vertex-list builders and the texture-coordinate passes around screen-edge clips.

#include "engine/3d/3d_vertex_lists.h"
#include "engine/3d/3d_clip.h"

#include "engine/d3d/d3d_vertex.h"

// Turns indexed face and line points into linked clip_vertex lists and carries texture coordinates
// through clipping. The link functions thread next pointers through clip_vertex_points in place,
// while most build functions overwrite the start of polygon_vertex_buffer, so a list built there
// lasts only until the next such call. The clipped variants end in an outcode test that either
// refuses the primitive or tells the caller which planes it crosses. A textured list can then go
// to clip_3d_textured_face, which cuts it at the near plane first and at the screen edges second.
clip_vertex clip_vertex_points[MAX_OBJECT_3D_POINTS];
clip_vertex polygon_vertex_buffer[POLYGON_VERTEX_BUFFER_SIZE];

namespace
{
clip_vertex *const buffer = polygon_vertex_buffer;

// Position of an object point: view x and y, depth, q, screen position, outcode.
inline void copy_position(clip_vertex *c, int point)
{
	const object_3d_projected_point &p = projected_points[point];
	c->x = view_points[point].x;
	c->y = view_points[point].y;
	c->z = p.z;
	c->q = p.q;
	c->screen_x = p.screen_x;
	c->screen_y = p.screen_y;
	c->outcode = point_outcodes[point];
}

// Leaves x, y, z and outcode as an earlier build left them, so a list made from this must not be
// given to the clipper or to an outcode test.
inline void copy_screen(clip_vertex *c, int point)
{
	const object_3d_projected_point &p = projected_points[point];
	c->screen_x = p.screen_x;
	c->screen_y = p.screen_y;
	c->q = p.q;
}

inline void copy_uv(clip_vertex *c, const object_3d_texture_coordinate &t)
{
	c->u = t.u;
	c->v = t.v;
}

inline void copy_uv2(clip_vertex *c, const object_3d_texture_coordinate &t)
{
	c->u2 = t.u;
	c->v2 = t.v;
}

inline void copy_lit(clip_vertex *c, int normal, float specular_factor)
{
	const object_3d_lit_normal &l = lit_normals[normal];
	c->colour = l.colour;
	// The product is truncated and then cut to its low eight bits: factor 0.5 with intensity 255
	// gives 127, but a product of 300 would wrap to 44, so the factor has to keep it below 256.
	c->specular = (std::uint8_t)(int)(specular_factor * l.specular);
}

inline void link_three(void)
{
	buffer[0].next = &buffer[1];
	buffer[1].next = &buffer[2];
	// The end must be written each time because the buffer is reused: a four-point face built
	// earlier leaves buffer[2] pointing at buffer[3].
	buffer[2].next = nullptr;
}

inline void link_two(void)
{
	buffer[0].next = &buffer[1];
	buffer[1].next = nullptr;
}

// Null when the vertices share an outcode bit; otherwise the OR is stored.
inline clip_vertex *test_three(clip_vertex *a, clip_vertex *b, clip_vertex *c, int *outcode_or)
{
	// A bit common to all three means they lie beyond the same plane, so nothing can be visible.
	// Outcodes 1, 3 and 5 share bit 1 and are refused; 1, 2 and 4 share none, pass, and store 7.
	// On refusal outcode_or is not written, so callers must check for null before reading it.
	if (a->outcode & b->outcode & c->outcode)
		return nullptr;
	*outcode_or = a->outcode | b->outcode | c->outcode;
	return a;
}

inline clip_vertex *test_two(clip_vertex *a, clip_vertex *b, int *outcode_or)
{
	if (a->outcode & b->outcode)
		return nullptr;
	*outcode_or = a->outcode | b->outcode;
	return a;
}

// Points of fan triangle i: the face's points 0, i + 1, i + 2.
struct fan_points
{
	int p0, p1, p2;
	// With points {4, 7, 9, 2}, first 100 and triangle 1, this gives 104, 109 and 102. The points
	// array must hold at least triangle + 3 entries.
	fan_points(int triangle, const std::uint16_t *points, int first)
		: p0(first + points[0]), p1(first + points[triangle + 1]), p2(first + points[triangle + 2])
	{
	}
};

inline void copy_fan_positions(const fan_points &f)
{
	copy_position(&buffer[0], f.p0);
	copy_position(&buffer[1], f.p1);
	copy_position(&buffer[2], f.p2);
	link_three();
}

inline void copy_fan_screens(const fan_points &f)
{
	copy_screen(&buffer[0], f.p0);
	copy_screen(&buffer[1], f.p1);
	copy_screen(&buffer[2], f.p2);
	link_three();
}

// Coordinates are indexed by position in the face, not by point number, so first is not added. The
// vertices are passed in so that the in-place linking code can use this as well as the buffer
// builders.
inline void copy_fan_uvs(clip_vertex *v0, clip_vertex *v1, clip_vertex *v2, int triangle, const object_3d_texture_coordinate *t)
{
	copy_uv(v0, t[0]);
	copy_uv(v1, t[triangle + 1]);
	copy_uv(v2, t[triangle + 2]);
}

inline void copy_fan_lits(int triangle, int first, const std::uint16_t *normals, float specular_factor)
{
	copy_lit(&buffer[0], first + normals[0], specular_factor);
	copy_lit(&buffer[1], first + normals[triangle + 1], specular_factor);
	copy_lit(&buffer[2], first + normals[triangle + 2], specular_factor);
}

// Needs a point_count from 1 to POLYGON_VERTEX_BUFFER_SIZE. With null texture_coordinates, u and v
// keep whatever the buffer held before.
clip_vertex *build_whole_face(int point_count, const std::uint16_t *points, int first, const object_3d_texture_coordinate *texture_coordinates)
{
	for (int i = 0; i < point_count; i++)
	{
		copy_position(&buffer[i], first + points[i]);
		if (texture_coordinates)
			copy_uv(&buffer[i], texture_coordinates[i]);
		buffer[i].next = &buffer[i + 1];
	}
	// The loop also linked the last vertex to the slot after it; this cuts the list there.
	buffer[point_count - 1].next = nullptr;
	return buffer;
}
}

// ---- clip vertex points ----

clip_vertex *link_3d_line_points(const std::uint16_t *points, int first, int *outcode_or)
{
	clip_vertex *a = &clip_vertex_points[first + points[0]], *b = &clip_vertex_points[first + points[1]];
	a->next = b;
	b->next = nullptr;
	return test_two(a, b, outcode_or);
}

// The records are shared by the faces that use the same points, and linking rewrites their next
// pointers. A list must therefore be consumed before another one is linked through any of its
// points. Outcodes must already be in the records.
clip_vertex *link_3d_triangle_points(int triangle, const std::uint16_t *points, int first, int *outcode_or)
{
	fan_points f(triangle, points, first);
	clip_vertex *a = &clip_vertex_points[f.p0], *b = &clip_vertex_points[f.p1], *c = &clip_vertex_points[f.p2];
	a->next = b;
	b->next = c;
	c->next = nullptr;
	return test_three(a, b, c, outcode_or);
}

clip_vertex *link_3d_textured_triangle_points(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, int *outcode_or)
{
	fan_points f(triangle, points, first);
	clip_vertex *a = &clip_vertex_points[f.p0], *b = &clip_vertex_points[f.p1], *c = &clip_vertex_points[f.p2];
	a->next = b;
	b->next = c;
	c->next = nullptr;
	// Written again for each triangle, since neighbouring faces can give a shared point different
	// coordinates and the multiply passes change u and v in place.
	copy_fan_uvs(a, b, c, triangle, texture_coordinates);
	return test_three(a, b, c, outcode_or);
}

int get_3d_polygon_point_outcodes(int point_count, const std::uint16_t *points, int first, int *outcode_or)
{
	// 0xFF is the neutral start for ANDing eight-bit outcodes. A face without points returns 0xFF
	// with an OR of 0, which reads as wholly outside. Unlike the triangle tests, the OR is stored
	// even when the AND is not zero.
	int code_and = 0xFF, code_or = 0;
	for (int i = 0; i < point_count; i++)
	{
		int c = clip_vertex_points[first + points[i]].outcode;
		code_and &= c;
		code_or |= c;
	}
	*outcode_or = code_or;
	return code_and;
}

// ---- object points ----

clip_vertex *build_3d_flat_polygon(int point_count, const std::uint16_t *points, int first)
{
	return build_whole_face(point_count, points, first, nullptr);
}

clip_vertex *build_3d_textured_polygon(int point_count, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates)
{
	return build_whole_face(point_count, points, first, texture_coordinates);
}

clip_vertex *build_3d_flat_triangle(int triangle, const std::uint16_t *points, int first, int *outcode_or)
{
	copy_fan_positions(fan_points(triangle, points, first));
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

clip_vertex *build_3d_textured_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, int *outcode_or)
{
	copy_fan_positions(fan_points(triangle, points, first));
	copy_fan_uvs(&buffer[0], &buffer[1], &buffer[2], triangle, texture_coordinates);
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

clip_vertex *build_3d_gouraud_triangle(int triangle, const std::uint16_t *points, int first, const std::uint16_t *normals,
	float specular_factor, int *outcode_or)
{
	copy_fan_positions(fan_points(triangle, points, first));
	copy_fan_lits(triangle, first, normals, specular_factor);
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

clip_vertex *build_3d_textured_gouraud_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals, float specular_factor, int *outcode_or)
{
	copy_fan_positions(fan_points(triangle, points, first));
	copy_fan_uvs(&buffer[0], &buffer[1], &buffer[2], triangle, texture_coordinates);
	copy_fan_lits(triangle, first, normals, specular_factor);
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

// Writes to the caller's array instead of the shared buffer, so the result survives later builder
// calls.
clip_vertex *build_3d_textured_gouraud_face(clip_vertex *face, int point_count, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals, float specular_factor)
{
	if (point_count < 3)
		return nullptr;
	for (int i = 0; i < point_count; i++)
	{
		copy_position(&face[i], first + points[i]);
		copy_uv(&face[i], texture_coordinates[i]);
		copy_lit(&face[i], first + normals[i], specular_factor);
		face[i].next = i + 1 < point_count ? &face[i + 1] : nullptr;
	}
	// Tests each fan triangle rather than the face as a whole. Four corners with outcodes 1, 1, 1,
	// 0 have a common AND of 0, yet corners 0, 1 and 2 share bit 1, so the whole face is refused.
	for (int t = 1; t + 1 < point_count; t++)
		if (face[0].outcode & face[t].outcode & face[t + 1].outcode)
			return nullptr;
	return face;
}

clip_vertex *build_3d_multitexture_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const object_3d_texture_coordinate *second_texture_coordinates,
	int *outcode_or)
{
	copy_fan_positions(fan_points(triangle, points, first));
	copy_fan_uvs(&buffer[0], &buffer[1], &buffer[2], triangle, texture_coordinates);
	copy_uv2(&buffer[0], second_texture_coordinates[0]);
	copy_uv2(&buffer[1], second_texture_coordinates[triangle + 1]);
	copy_uv2(&buffer[2], second_texture_coordinates[triangle + 2]);
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

clip_vertex *build_3d_multitexture_gouraud_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const object_3d_texture_coordinate *second_texture_coordinates,
	const std::uint16_t *normals, float specular_factor, int object_alpha, int *outcode_or)
{
	// The result can be ignored here because the buffer is filled even on refusal and the same
	// test is repeated at the end.
	build_3d_multitexture_triangle(triangle, points, first, texture_coordinates, second_texture_coordinates, outcode_or);
	copy_fan_lits(triangle, first, normals, specular_factor);
	std::uint32_t alpha = (std::uint32_t)(object_alpha & 255) << 24;
	// Has to follow copy_fan_lits, which writes the whole colour including its alpha byte. Only
	// the low eight bits of object_alpha count, so 256 acts as 0.
	for (int i = 0; i < 3; i++)
		buffer[i].colour = (buffer[i].colour & 0x00FFFFFF) | alpha;
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

clip_vertex *build_3d_tinted_textured_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals, float red, float green, float blue,
	int alpha, int *outcode_or)
{
	fan_points f(triangle, points, first);
	copy_fan_positions(f);
	copy_fan_uvs(&buffer[0], &buffer[1], &buffer[2], triangle, texture_coordinates);
	const int normal[3] = {first + normals[0], first + normals[triangle + 1], first + normals[triangle + 2]};
	for (int i = 0; i < 3; i++)
	{
		// Red, green and blue are taken from bits 16, 8 and 0, and the lit colour's own alpha is
		// dropped. A red byte of 200 with red 0.5 passes 100.0 to the byte conversion. Specular is
		// not set here and keeps its earlier buffer value.
		std::uint32_t c = lit_normals[normal[i]].colour;
		std::uint32_t r = (std::uint32_t)make_d3d_colour_byte((float)((c >> 16) & 255) * red);
		std::uint32_t g = (std::uint32_t)make_d3d_colour_byte((float)((c >> 8) & 255) * green);
		std::uint32_t b = (std::uint32_t)make_d3d_colour_byte((float)(c & 255) * blue);
		buffer[i].colour = (std::uint32_t)(alpha & 255) << 24 | r << 16 | g << 8 | b;
	}
	return test_three(&buffer[0], &buffer[1], &buffer[2], outcode_or);
}

clip_vertex *build_3d_flat_line(const std::uint16_t *points, int first, int *outcode_or)
{
	copy_position(&buffer[0], first + points[0]);
	copy_position(&buffer[1], first + points[1]);
	link_two();
	return test_two(&buffer[0], &buffer[1], outcode_or);
}

clip_vertex *build_3d_textured_line(const std::uint16_t *points, int first, const object_3d_texture_coordinate *texture_coordinates,
	int *outcode_or)
{
	// Both vertices are filled even when the line is refused, so the coordinates can be added
	// before the test is made again for the return value.
	build_3d_flat_line(points, first, outcode_or);
	copy_uv(&buffer[0], texture_coordinates[0]);
	copy_uv(&buffer[1], texture_coordinates[1]);
	return test_two(&buffer[0], &buffer[1], outcode_or);
}

clip_vertex *build_3d_unclipped_line(const std::uint16_t *points, int first)
{
	copy_screen(&buffer[0], first + points[0]);
	copy_screen(&buffer[1], first + points[1]);
	link_two();
	return buffer;
}

clip_vertex *build_3d_unclipped_textured_line(const std::uint16_t *points, int first, const object_3d_texture_coordinate *texture_coordinates)
{
	build_3d_unclipped_line(points, first);
	copy_uv(&buffer[0], texture_coordinates[0]);
	copy_uv(&buffer[1], texture_coordinates[1]);
	return buffer;
}

// There is no outcode test and the result is never null; the caller must already know that the
// face lies inside every plane.
clip_vertex *build_3d_unclipped_triangle(int triangle, const std::uint16_t *points, int first)
{
	copy_fan_screens(fan_points(triangle, points, first));
	return buffer;
}

clip_vertex *build_3d_unclipped_textured_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates)
{
	copy_fan_screens(fan_points(triangle, points, first));
	copy_fan_uvs(&buffer[0], &buffer[1], &buffer[2], triangle, texture_coordinates);
	return buffer;
}

clip_vertex *build_3d_unclipped_gouraud_triangle(int triangle, const std::uint16_t *points, int first, const std::uint16_t *normals,
	float specular_factor)
{
	copy_fan_screens(fan_points(triangle, points, first));
	copy_fan_lits(triangle, first, normals, specular_factor);
	return buffer;
}

clip_vertex *build_3d_unclipped_textured_gouraud_triangle(int triangle, const std::uint16_t *points, int first,
	const object_3d_texture_coordinate *texture_coordinates, const std::uint16_t *normals)
{
	copy_fan_screens(fan_points(triangle, points, first));
	copy_fan_uvs(&buffer[0], &buffer[1], &buffer[2], triangle, texture_coordinates);
	// Only the colour is copied, so specular stays as the buffer had it; that is why no specular
	// factor is taken, unlike in the untextured Gouraud builder.
	buffer[0].colour = lit_normals[first + normals[0]].colour;
	buffer[1].colour = lit_normals[first + normals[triangle + 1]].colour;
	buffer[2].colour = lit_normals[first + normals[triangle + 2]].colour;
	return buffer;
}

// ---- texture coordinates ----

void multiply_texture_coordinates_by_q(clip_vertex *list)
{
	// Across the screen u is not linear in perspective, but u * q is, so an edge cut may
	// interpolate it directly. With z 4 and q 0.25, a u of 0.8 becomes 0.2. The change is made in
	// place, so running it twice on a list spoils the coordinates.
	for (clip_vertex *c = list; c; c = c->next)
	{
		c->u *= c->q;
		c->v *= c->q;
	}
}

void multiply_texture_coordinates_by_z(clip_vertex *list)
{
	// Undoes the multiplication by q: at z 4, 0.2 returns to 0.8. Vertices created by the cut are
	// restored with their own z.
	for (clip_vertex *c = list; c; c = c->next)
	{
		c->u *= c->z;
		c->v *= c->z;
	}
}

// Changes the vertices of the given list in place. An empty list leaves code_and at 0xFF and so
// returns null.
clip_vertex *clip_3d_textured_face(clip_vertex *list)
{
	int code_and = 0xFF, code_or = 0;
	for (clip_vertex *c = list; c; c = c->next)
	{
		code_and &= c->outcode;
		code_or |= c->outcode;
	}
	if (code_and)
		return nullptr;
	reset_3d_clip_vertex_pool();
	if (code_or & CLIP_NEAR)
	{
		// Comes before the screen edges because points at or behind the eye have no usable screen
		// position. The call gets code_or by address, so the test below sees the outcodes of what
		// remains.
		list = clip_3d_polygon_to_near_plane(list, &code_or);
		if (!list)
			return nullptr;
	}
	// With no bits left the face is inside, and u and v are left unscaled.
	if (code_or)
	{
		multiply_texture_coordinates_by_q(list);
		list = clip_3d_polygon_to_screen_edges(list, code_or);
		if (!list)
			return nullptr;
		multiply_texture_coordinates_by_z(list);
	}
	return list;
}

// clip_3d_textured_face scales only u and v, so a list with second coordinates needs this pass
// before its edge clip and the matching z pass after it.
void multiply_multitexture_coordinates_by_q(clip_vertex *list)
{
	for (clip_vertex *c = list; c; c = c->next)
	{
		c->u *= c->q;
		c->v *= c->q;
		c->u2 *= c->q;
		c->v2 *= c->q;
	}
}

void multiply_multitexture_coordinates_by_z(clip_vertex *list)
{
	for (clip_vertex *c = list; c; c = c->next)
	{
		c->u *= c->z;
		c->v *= c->z;
		c->u2 *= c->z;
		c->v2 *= c->z;
	}
}
