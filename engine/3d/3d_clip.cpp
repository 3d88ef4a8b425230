// The polygon clipper: near and far planes in view space, the screen edges in screen
// space, and the eye's horizon for the sky squares.

#include "engine/3d/3d_clip.h"

#include <cmath>

#include <emmintrin.h>

#include "engine/3d/3d_environment.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/2d_draw.h"
#include "engine/system/fatal.h"

clip_state_3d clip_3d;
// Cuts take vertices from this pool, and the clipper only counts up. The count has to be set back
// before the pool fills, and from then on the vertices of earlier clipped lists are overwritten.
clip_vertex clip_vertex_pool[CLIP_VERTEX_POOL_SIZE];
int clip_vertex_pool_count;

namespace
{
// The output list of a pass.
struct clip_list
{
	clip_vertex *first = nullptr;
	clip_vertex *last = nullptr;

	// Relinks vertices in place, so a pass uses up its input list. The loops therefore read next
	// before they append.
	void append(clip_vertex *v)
	{
		if (last)
			last->next = v;
		else
			first = v;
		last = v;
	}

	clip_vertex *finish(void)
	{
		if (last)
			last->next = nullptr;
		return first;
	}
};

clip_vertex *take_pool_vertex(void)
{
	// Convex faces cannot reach the end; anything that does is a drawer's fault.
	if (clip_vertex_pool_count >= CLIP_VERTEX_POOL_SIZE)
		report_fatal_error("Clip vertex pool exhausted (%d vertices): a face is not convex or the pool was not reset", CLIP_VERTEX_POOL_SIZE);
	return &clip_vertex_pool[clip_vertex_pool_count++];
}

float lerp(float b, float a, float t)
{
	return b + t * (b - a);
}

std::uint8_t lerp_byte(int b, int a, float t)
{
	return (std::uint8_t)make_d3d_colour_byte((float)b + t * (float)(b - a));
}

// lerp_byte of the four bytes in four lanes, the same operations in the same order;
// make_d3d_colour_byte's limits as max(v, 0), which gives 0 for NaN, then min(v, 255).
std::uint32_t lerp_colour(std::uint32_t b, std::uint32_t a, float t)
{
	const __m128i zero = _mm_setzero_si128();
	const __m128i bi = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)b), zero), zero);
	const __m128i ai = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)a), zero), zero);
	const __m128 v = _mm_add_ps(_mm_cvtepi32_ps(bi), _mm_mul_ps(_mm_set1_ps(t), _mm_cvtepi32_ps(_mm_sub_epi32(bi, ai))));
	const __m128i bytes = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
	return (std::uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, bytes), zero));
}

// The attributes every cut carries besides the position: texture coordinates (u q and
// v q during a screen-edge clip), highlight, fog and colour, and with two textures the
// second coordinates and colour.
template <bool multitexture>
void interpolate_attributes(clip_vertex *n, const clip_vertex *a, const clip_vertex *b, float t)
{
	n->u = lerp(b->u, a->u, t);
	n->v = lerp(b->v, a->v, t);
	n->specular = lerp_byte(b->specular, a->specular, t);
	n->fog = lerp_byte(b->fog, a->fog, t);
	n->colour = lerp_colour(b->colour, a->colour, t);
	if (multitexture)
	{
		n->u2 = lerp(b->u2, a->u2, t);
		n->v2 = lerp(b->v2, a->v2, t);
		n->colour2 = lerp_colour(b->colour2, a->colour2, t);
	}
}

// The cut of the edge from a (outside) to b (inside) with the plane z = distance,
// interpolated from the inside end point.
template <bool multitexture>
clip_vertex *plane_intersection(const clip_vertex *a, const clip_vertex *b, float distance, float reciprocal)
{
	clip_vertex *n = take_pool_vertex();
	// The ends lie on different sides of the plane, so the divisor is not zero. With the plane at
	// 1, b at 3 and a at -1, t = (1 - 3) / 4 = -0.5, the middle of the edge.
	float t = (distance - b->z) / (b->z - a->z);
	// Depth and q are set exactly, not interpolated, so rounding cannot put the cut off the plane.
	n->z = distance;
	n->q = reciprocal;
	n->x = lerp(b->x, a->x, t);
	n->y = lerp(b->y, a->y, t);
	interpolate_attributes<multitexture>(n, a, b, t);
	const environment_3d *environment = active_3d_environment;
	// x and y already hold the projection scale, so only q is missing. The fresh outcode tells the
	// later screen pass about the cut.
	n->screen_x = environment->screen_centre_x + n->x * n->q;
	n->screen_y = environment->screen_centre_y - n->y * n->q;
	n->outcode = (std::uint8_t)get_3d_screen_outcode(n->screen_x, n->screen_y);
	return n;
}

// One pass against the near or far plane. The first vertex is tested on its depth, the
// others on the outcode bit their projection set.
template <bool multitexture, bool far_plane>
clip_vertex *clip_to_plane(clip_vertex *first, int *outcode_or)
{
	const float distance = far_plane ? clip_3d.far_distance : clip_3d.near_distance;
	const float reciprocal = far_plane ? clip_3d.far_reciprocal : clip_3d.near_reciprocal;
	const int bit = far_plane ? CLIP_FAR : CLIP_NEAR;
	clip_list out;
	// 63 has all six outcode bits set. A bit left in code_and at the end means that every vertex
	// kept is beyond the same edge, and the polygon is dropped.
	int code_and = 63, code_or = 0;
	auto append = [&](clip_vertex *v) {
		out.append(v);
		code_and &= v->outcode;
		code_or |= v->outcode;
	};

	bool first_inside = far_plane ? first->z <= distance : first->z >= distance;
	clip_vertex *previous = first;
	bool previous_inside = first_inside;
	clip_vertex *v = first->next;
	if (first_inside)
		append(first);
	while (v)
	{
		clip_vertex *next = v->next;
		// project_3d_clip_vertex sets CLIP_NEAR but not CLIP_FAR, so the outcodes need CLIP_FAR
		// added before a far pass.
		bool inside = !(v->outcode & bit);
		if (inside != previous_inside)
			append(inside ? plane_intersection<multitexture>(previous, v, distance, reciprocal)
				: plane_intersection<multitexture>(v, previous, distance, reciprocal));
		if (inside)
			append(v);
		previous = v;
		previous_inside = inside;
		v = next;
	}
	if (previous != first && previous_inside != first_inside)
		append(first_inside ? plane_intersection<multitexture>(previous, first, distance, reciprocal)
			: plane_intersection<multitexture>(first, previous, distance, reciprocal));

	// Null means nothing is left to draw, and outcode_or is then not written.
	clip_vertex *result = out.finish();
	if (!result || code_and)
		return nullptr;
	*outcode_or = code_or;
	return result;
}

// The end point an edge cut is interpolated from: lower on the screen along the
// coordinate the edge runs in, then farther across, so either direction of an edge
// gives the same cut.
bool is_base(const clip_vertex *p, const clip_vertex *other, bool vertical_edge)
{
	float p_along = vertical_edge ? p->screen_y : p->screen_x, o_along = vertical_edge ? other->screen_y : other->screen_x;
	if (p_along != o_along)
		return p_along > o_along;
	float p_across = vertical_edge ? p->screen_x : p->screen_y, o_across = vertical_edge ? other->screen_x : other->screen_y;
	return p_across > o_across;
}

template <bool multitexture>
clip_vertex *edge_intersection(const clip_vertex *p, const clip_vertex *r, bool vertical_edge, float edge)
{
	// Faces sharing an edge may walk it in opposite directions. Starting from the same end gives
	// both the same rounding, so no gap opens between them.
	const clip_vertex *b = r, *a = p;
	if (is_base(p, r, vertical_edge))
	{
		b = p;
		a = r;
	}
	clip_vertex *n = take_pool_vertex();
	if (vertical_edge)
	{
		float t = (edge - b->screen_x) / (b->screen_x - a->screen_x);
		n->screen_x = edge;
		n->screen_y = lerp(b->screen_y, a->screen_y, t);
		// q is linear across the screen where z is not, so z is got back as 1 / q below. The
		// texture coordinates come out right only if they came in multiplied by q.
		n->q = lerp(b->q, a->q, t);
		interpolate_attributes<multitexture>(n, a, b, t);
	}
	else
	{
		float t = (edge - b->screen_y) / (b->screen_y - a->screen_y);
		n->screen_y = edge;
		n->screen_x = lerp(b->screen_x, a->screen_x, t);
		n->q = lerp(b->q, a->q, t);
		interpolate_attributes<multitexture>(n, a, b, t);
	}
	// x, y and outcode are not set here, so a cut vertex cannot go through a plane pass
	// afterwards.
	n->z = 1.0f / n->q;
	return n;
}

enum screen_edge { EDGE_LEFT, EDGE_RIGHT, EDGE_TOP, EDGE_BOTTOM };

// A vertex on the edge counts as inside. The screen position is tested and not the outcode, which
// cuts made by an earlier edge do not have.
bool inside_edge(const clip_vertex *v, screen_edge edge)
{
	const clip_rectangle_record &r = clip_rectangle;
	switch (edge)
	{
		case EDGE_LEFT: return v->screen_x >= r.x_min;
		case EDGE_RIGHT: return v->screen_x <= r.x_max;
		case EDGE_TOP: return v->screen_y >= r.y_min;
		default: return v->screen_y <= r.y_max;
	}
}

template <bool multitexture>
clip_vertex *clip_to_edge(clip_vertex *first, screen_edge edge)
{
	const clip_rectangle_record &r = clip_rectangle;
	const bool vertical = edge == EDGE_LEFT || edge == EDGE_RIGHT;
	const float value = edge == EDGE_LEFT ? r.x_min : edge == EDGE_RIGHT ? r.x_max : edge == EDGE_TOP ? r.y_min : r.y_max;
	clip_list out;
	bool first_inside = inside_edge(first, edge);
	if (first_inside)
		out.append(first);
	clip_vertex *previous = first;
	bool previous_inside = first_inside;
	for (clip_vertex *v = first->next; v;)
	{
		clip_vertex *next = v->next;
		bool inside = inside_edge(v, edge);
		if (inside != previous_inside)
			out.append(edge_intersection<multitexture>(previous, v, vertical, value));
		if (inside)
			out.append(v);
		previous = v;
		previous_inside = inside;
		v = next;
	}
	if (out.first && previous != first && previous_inside != first_inside)
		out.append(edge_intersection<multitexture>(previous, first, vertical, value));
	return out.finish();
}

template <bool multitexture>
clip_vertex *clip_to_screen_edges(clip_vertex *list, int outcode)
{
	static const struct { int bit; screen_edge edge; } edges[] =
	{
		{CLIP_LEFT, EDGE_LEFT}, {CLIP_RIGHT, EDGE_RIGHT}, {CLIP_TOP, EDGE_TOP}, {CLIP_BOTTOM, EDGE_BOTTOM},
	};
	// Each pass takes the list of the one before. For CLIP_LEFT | CLIP_TOP the result of the left
	// pass goes on to the top pass, and the other two edges are skipped.
	for (const auto &e : edges)
		if (outcode & e.bit)
		{
			list = clip_to_edge<multitexture>(list, e.edge);
			if (!list)
				return nullptr;
		}
	return list;
}

// The cut of an edge with the eye's horizontal plane, from b.
clip_vertex *horizon_intersection(const clip_vertex *a, const clip_vertex *b)
{
	clip_vertex *n = take_pool_vertex();
	// For b at y = 2 and a at y = -2, t = -2 / 4 = -0.5, the middle of the edge.
	float t = -b->y / (b->y - a->y);
	n->x = lerp(b->x, a->x, t);
	n->y = 0.0f;
	n->z = lerp(b->z, a->z, t);
	n->u = lerp(b->u, a->u, t);
	n->v = lerp(b->v, a->v, t);
	std::uint32_t c = n->colour & 0xFF000000;
	for (int shift = 0; shift < 24; shift += 8)
	{
		float value = lerp((float)((b->colour >> shift) & 255), (float)((a->colour >> shift) & 255), t);
		c |= (std::uint32_t)((int)value & 255) << shift;
	}
	n->colour = c;
	// q, screen position and outcode are not set, so the list has to be projected after this clip.
	return n;
}
}

void interpolate_3d_clip_vertex_attributes(clip_vertex *n, const clip_vertex *a, const clip_vertex *b, float t)
{
	interpolate_attributes<true>(n, a, b, t);
}

int is_3d_clip_edge_base(const clip_vertex *p, const clip_vertex *other, int vertical_edge)
{
	return is_base(p, other, vertical_edge != 0);
}

void set_3d_clip_planes(float far_distance, float near_distance, float x_min, float y_min, float x_max, float y_max)
{
	clip_3d.far_distance = far_distance;
	clip_3d.near_distance = near_distance;
	// Neither distance may be zero. plane_intersection uses these as the q of its cuts, so they
	// have to change together with the distances.
	clip_3d.far_reciprocal = 1.0f / far_distance;
	clip_3d.near_reciprocal = 1.0f / near_distance;
	set_viewport(x_min, y_min, x_max, y_max);
}

// The near pass comes before the screen edges, because vertices before the near plane have no
// screen position. Its outcode_or is the outcode to hand to the screen-edge pass, as the cuts may
// bring new bits.
clip_vertex *clip_3d_polygon_to_near_plane(clip_vertex *first, int *outcode_or)
{
	return clip_to_plane<false, false>(first, outcode_or);
}

clip_vertex *clip_3d_polygon_to_far_plane(clip_vertex *first, int *outcode_or)
{
	return clip_to_plane<false, true>(first, outcode_or);
}

// Needs q, a valid screen position and texture coordinates times q in every vertex; the outcode
// picks the edges to cut.
clip_vertex *clip_3d_polygon_to_screen_edges(clip_vertex *first, int outcode)
{
	return clip_to_screen_edges<false>(first, outcode);
}

clip_vertex *clip_3d_multitexture_polygon_to_near_plane(clip_vertex *first, int *outcode_or)
{
	return clip_to_plane<true, false>(first, outcode_or);
}

clip_vertex *clip_3d_multitexture_polygon_to_far_plane(clip_vertex *first, int *outcode_or)
{
	return clip_to_plane<true, true>(first, outcode_or);
}

clip_vertex *clip_3d_multitexture_polygon_to_screen_edges(clip_vertex *first, int outcode)
{
	return clip_to_screen_edges<true>(first, outcode);
}

clip_vertex *clip_3d_polygon_to_horizon(clip_vertex *first)
{
	clip_list out;
	bool first_inside = first->y >= 0.0f;
	if (first_inside)
		out.append(first);
	clip_vertex *previous = first;
	bool previous_inside = first_inside;
	for (clip_vertex *v = first->next; v;)
	{
		clip_vertex *next = v->next;
		bool inside = v->y >= 0.0f;
		if (inside != previous_inside)
			out.append(inside ? horizon_intersection(previous, v) : horizon_intersection(v, previous));
		if (inside)
			out.append(v);
		previous = v;
		previous_inside = inside;
		v = next;
	}
	// The closing edge is cut from its outside end point.
	if (out.first && previous != first && previous_inside != first_inside)
		out.append(first_inside ? horizon_intersection(first, previous) : horizon_intersection(previous, first));
	return out.finish();
}

void project_3d_clip_vertex(clip_vertex *c, const vec3d &view)
{
	const environment_3d *environment = active_3d_environment;
	// x and y stay as view coordinates with the projection scale, since a near cut interpolates
	// them before the division.
	c->x = view.x * environment->x_projection_scale;
	c->y = view.y * environment->y_projection_scale;
	c->z = view.z;
	if (view.z < clip_3d.near_distance)
	{
		// q and the screen position keep their old contents here and must not be read. A depth
		// equal to the near distance still goes on to be projected, as clip_to_plane counts it
		// inside.
		c->outcode = CLIP_NEAR;
		return;
	}
	c->q = 1.0f / view.z;
	c->screen_x = environment->screen_centre_x + c->x * c->q;
	c->screen_y = environment->screen_centre_y - c->y * c->q;
	c->outcode = (std::uint8_t)get_3d_screen_outcode(c->screen_x, c->screen_y);
}

int get_3d_screen_y_outcode(float y)
{
	const clip_rectangle_record &r = clip_rectangle;
	float top = y - r.y_min, bottom = r.y_max - y;
	// A y on the edge gives +0 and no bit, in step with inside_edge. With y_min = 0 and y = -3,
	// top is -3 and CLIP_TOP is set.
	return (std::signbit(top) ? CLIP_TOP : 0) | (std::signbit(bottom) ? CLIP_BOTTOM : 0);
}

int get_3d_point_outcode(float x, float y, float z)
{
	vec3d view = get_3d_view_point({x, y, z});
	// The projection does not test the far plane, so it is tested here, and CLIP_FAR comes back
	// alone without screen bits.
	if (view.z > clip_3d.far_distance)
		return CLIP_FAR;
	clip_vertex c;
	project_3d_clip_vertex(&c, view);
	return c.outcode;
}
