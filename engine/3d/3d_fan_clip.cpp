/*
 * Clips a triangle fan against the near and far planes and the four screen edges, one plane at a
 * time, in static tables, so only one fan can be in work at once. The entry call builds the edges
 * and the triangles that refer to them by index and direction. Each plane pass then cuts the edges
 * in place and rebuilds the polygons, reading one of two lists and writing the other. Near and far
 * come first because their cuts make the screen positions that the screen passes work on. A 0 from
 * any step goes straight up to the caller.
 */
#include "engine/3d/3d_fan_clip.h"

#include <initializer_list>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/graphics/2d_draw.h"

clip_vertex fan_clip_vertices[FAN_CLIP_MAX_VERTICES];
int fan_clip_vertex_count;
int fan_clip_polygon_count;
int fan_clip_polygon_vertex_counts[FAN_CLIP_MAX_POLYGONS];
int fan_clip_polygon_indices[FAN_CLIP_MAX_OUTPUT_INDICES];

namespace {

// The cut states last for one plane only: the rebuild sets every edge back to whole or removed
// before the next plane is run.
enum edge_state
{
	EDGE_REMOVED,
	EDGE_WHOLE,
	EDGE_START_CUT,   // the start vertex was replaced by the cut
	EDGE_END_CUT,
};

struct fan_edge
{
	int state;
	// A bit in code_or means at least one end lies beyond that plane, a bit in code_and that both
	// do. They go stale when an end is replaced, so set_edge_codes must follow.
	std::uint8_t code_or, code_and;
	std::uint8_t start, end;
};

// One step of a polygon's walk round its outline. Neighbouring triangles walk their shared edge in
// opposite directions, so one of them holds it reversed.
struct fan_reference
{
	std::uint8_t reversed;
	std::uint8_t edge;
};

struct fan_polygon
{
	int count;
	// Points into the reference buffer of the same list, which is overwritten two rebuilds later.
	fan_reference *references;
};

// A convex polygon gains at most one edge a plane: three to start with, six planes.
constexpr int MAX_REFERENCES_PER_POLYGON = 3 + 6;
constexpr int MAX_REFERENCES = FAN_CLIP_MAX_POLYGONS * MAX_REFERENCES_PER_POLYGON;

fan_edge edges[FAN_CLIP_MAX_EDGES];
int edge_count;
fan_polygon polygon_lists[2][FAN_CLIP_MAX_POLYGONS];
fan_reference reference_buffers[2][MAX_REFERENCES];
int polygon_counts[2];
int current;   // the list being read

int walk_start(const fan_reference &r)
{
	return r.reversed ? edges[r.edge].end : edges[r.edge].start;
}

int walk_end(const fan_reference &r)
{
	return r.reversed ? edges[r.edge].start : edges[r.edge].end;
}

void set_edge_codes(fan_edge &e)
{
	const std::uint8_t a = fan_clip_vertices[e.start].outcode, b = fan_clip_vertices[e.end].outcode;
	e.code_or = a | b;
	e.code_and = a & b;
}

// -1 when the table is full.
int add_edge(int start, int end)
{
	if (edge_count >= FAN_CLIP_MAX_EDGES)
		return -1;
	fan_edge &e = edges[edge_count];
	e.state = EDGE_WHOLE;
	e.start = (std::uint8_t)start;
	e.end = (std::uint8_t)end;
	set_edge_codes(e);
	return edge_count++;
}

// Note the order, base first: t = 0 gives b and t = -1 gives a, so a cut between the two has t
// from -1 to 0.
float lerp(float b, float a, float t)
{
	return b + t * (b - a);
}

// -1 when the array is full.
int take_vertex(void)
{
	if (fan_clip_vertex_count >= FAN_CLIP_MAX_VERTICES)
		return -1;
	fan_clip_vertices[fan_clip_vertex_count] = {};
	return fan_clip_vertex_count++;
}

// The cut with the plane z = distance, from the inside end point b.
int plane_cut(int outside, int inside, float distance, float reciprocal)
{
	const int index = take_vertex();
	if (index < 0)
		return -1;
	const clip_vertex &a = fan_clip_vertices[outside], &b = fan_clip_vertices[inside];
	clip_vertex &n = fan_clip_vertices[index];
	// With b.z = 10, a.z = 2 and the plane at 4, t = -6 / 8 = -0.75, and 10 - 0.75 * 8 = 4 lands
	// on the plane.
	const float t = (distance - b.z) / (b.z - a.z);
	n.z = distance;
	n.q = reciprocal;
	n.x = lerp(b.x, a.x, t);
	n.y = lerp(b.y, a.y, t);
	interpolate_3d_clip_vertex_attributes(&n, &a, &b, t);
	const environment_3d &e = *active_3d_environment;
	// The new point is projected here, as an outside end nearer than the near distance has no
	// screen position to interpolate from. Its fresh outcode tells the later screen passes whether
	// it needs cutting again.
	n.screen_x = e.screen_centre_x + e.x_projection_scale * n.x * n.q;
	n.screen_y = e.screen_centre_y - e.y_projection_scale * n.y * n.q;
	n.outcode = (std::uint8_t)get_3d_screen_outcode(n.screen_x, n.screen_y);
	return index;
}

int screen_cut(int i, int j, bool vertical_edge, float edge)
{
	const int index = take_vertex();
	if (index < 0)
		return -1;
	const clip_vertex *a = &fan_clip_vertices[i], *b = &fan_clip_vertices[j];
	// The helper, not the inside or outside role, picks the end to interpolate from. Either order
	// gives a t that fits lerp, since t is worked out after the swap.
	if (is_3d_clip_edge_base(a, b, vertical_edge))
	{
		const clip_vertex *swap = a;
		a = b;
		b = swap;
	}
	clip_vertex &n = fan_clip_vertices[index];
	// Copied, not moved to the cut: the screen passes use screen position and q, and the plane
	// passes that read x and y are over by now.
	n.x = b->x;
	n.y = b->y;
	if (vertical_edge)
	{
		const float t = (edge - b->screen_x) / (b->screen_x - a->screen_x);
		n.screen_x = edge;
		n.screen_y = lerp(b->screen_y, a->screen_y, t);
		n.q = lerp(b->q, a->q, t);
		interpolate_3d_clip_vertex_attributes(&n, a, b, t);
		// The point sits on the left or right edge, so only top and bottom can still reject it.
		n.outcode = (std::uint8_t)get_3d_screen_y_outcode(n.screen_y);
	}
	else
	{
		const float t = (edge - b->screen_y) / (b->screen_y - a->screen_y);
		n.screen_y = edge;
		n.screen_x = lerp(b->screen_x, a->screen_x, t);
		n.q = lerp(b->q, a->q, t);
		interpolate_3d_clip_vertex_attributes(&n, a, b, t);
		// Left and right have been cut before top and bottom, so a point on a horizontal edge lies
		// within the rectangle.
		n.outcode = 0;
	}
	// It is q, not z, that changes linearly across the screen, so z is recovered from the
	// interpolated q.
	n.z = 1.0f / n.q;
	return index;
}

// Cuts every edge in use that crosses the plane of the bit; false when a vertex did not fit.
bool cut_edges(int bit)
{
	const clip_rectangle_record &r = clip_rectangle;
	for (int i = 0; i < edge_count; i++)
	{
		fan_edge &e = edges[i];
		if (e.state == EDGE_REMOVED || !(e.code_or & bit))
			continue;
		const bool start_out = fan_clip_vertices[e.start].outcode & bit, end_out = fan_clip_vertices[e.end].outcode & bit;
		if (start_out && end_out)
		{
			e.state = EDGE_REMOVED;
			continue;
		}
		// Exactly one end is outside here: edges with none were skipped and those with both
		// removed.
		const int outside = start_out ? e.start : e.end, inside = start_out ? e.end : e.start;
		int cut;
		switch (bit)
		{
			case CLIP_NEAR: cut = plane_cut(outside, inside, clip_3d.near_distance, clip_3d.near_reciprocal); break;
			case CLIP_FAR: cut = plane_cut(outside, inside, clip_3d.far_distance, clip_3d.far_reciprocal); break;
			case CLIP_LEFT: cut = screen_cut(outside, inside, true, r.x_min); break;
			case CLIP_RIGHT: cut = screen_cut(outside, inside, true, r.x_max); break;
			case CLIP_TOP: cut = screen_cut(outside, inside, false, r.y_min); break;
			default: cut = screen_cut(outside, inside, false, r.y_max); break;
		}
		if (cut < 0)
			return false;
		if (start_out)
		{
			e.start = (std::uint8_t)cut;
			e.state = EDGE_START_CUT;
		}
		else
		{
			e.end = (std::uint8_t)cut;
			e.state = EDGE_END_CUT;
		}
		// Without this the next plane would test the codes of the end just cut away.
		set_edge_codes(e);
	}
	return true;
}

// Runs one plane: the cuts, then the polygons rebuilt. False when something did not fit.
bool clip_plane(int bit)
{
	return cut_edges(bit) && rebuild_3d_fan_polygons();
}

// Texture coordinates are linear on the screen only when divided by depth. They are multiplied by
// q before the screen passes and by z after them, and vertices cut in between are already in the
// divided form.
void multiply_texture_coordinates(bool by_q)
{
	// only the vertices of edges in use: the others may lie behind the eye
	static bool marked[FAN_CLIP_MAX_VERTICES];
	for (int i = 0; i < fan_clip_vertex_count; i++)
		marked[i] = false;
	for (int i = 0; i < edge_count; i++)
		if (edges[i].state != EDGE_REMOVED)
			marked[edges[i].start] = marked[edges[i].end] = true;
	for (int i = 0; i < fan_clip_vertex_count; i++)
		if (marked[i])
		{
			clip_vertex &v = fan_clip_vertices[i];
			const float k = by_q ? v.q : v.z;
			v.u *= k;
			v.v *= k;
			v.u2 *= k;
			v.v2 *= k;
		}
}

int empty_result(void)
{
	fan_clip_polygon_count = 0;
	return 1;
}

}  // namespace

// Walks each polygon's old references, drops removed edges and bridges the gap where the outline
// left the plane and came back with a new edge along it. Each polygon yields at most one, so the
// next list cannot outgrow the current one.
int rebuild_3d_fan_polygons(void)
{
	const int next = 1 - current;
	int used_references = 0;
	polygon_counts[next] = 0;
	for (int p = 0; p < polygon_counts[current]; p++)
	{
		const fan_polygon &in = polygon_lists[current][p];
		fan_reference *out = &reference_buffers[next][used_references];
		int count = 0;
		auto copy = [&](fan_reference r) {
			if (count >= MAX_REFERENCES_PER_POLYGON || used_references + count >= MAX_REFERENCES)
				return false;
			out[count++] = r;
			return true;
		};
		int i = 0;
		while (i < in.count && edges[in.references[i].edge].state == EDGE_REMOVED)
			i++;
		if (i == in.count)
			continue;
		// Kept for the case where the walk begins outside: the exit is then met last and has to be
		// closed back to this vertex.
		const int first_vertex = walk_start(in.references[i]);
		bool exit_open = false;
		int exit_vertex = 0;
		int code_and = 0xff;
		for (; i < in.count; i++)
		{
			const fan_reference r = in.references[i];
			const fan_edge &e = edges[r.edge];
			if (e.state == EDGE_REMOVED)
				continue;
			code_and &= e.code_and;
			if (e.state != EDGE_WHOLE)
			{
				// True when the walk leaves through the cut: an end cut walked forward, or a start
				// cut walked in reverse.
				const bool cut_end_last = (e.state == EDGE_START_CUT) == (r.reversed != 0);
				if (cut_end_last)
				{
					exit_vertex = walk_end(r);
					exit_open = true;
				}
				else if (exit_open)
				{
					const int joined = add_edge(exit_vertex, walk_start(r));
					if (joined < 0 || !copy({0, (std::uint8_t)joined}))
						return 0;
					exit_open = false;
				}
			}
			if (!copy(r))
				return 0;
		}
		if (exit_open)
		{
			const int joined = add_edge(exit_vertex, first_vertex);
			if (joined < 0 || !copy({0, (std::uint8_t)joined}))
				return 0;
		}
		// The references of a dropped polygon are not counted in used_references, so the next
		// polygon writes over them.
		if (code_and)
			continue;   // all of it beyond one plane
		polygon_lists[next][polygon_counts[next]++] = {count, out};
		used_references += count;
	}
	current = next;
	// Everything is marked removed and then only edges some polygon still uses are revived, so
	// later planes spend no vertices on the rest.
	for (int i = 0; i < edge_count; i++)
		edges[i].state = EDGE_REMOVED;
	for (int p = 0; p < polygon_counts[current]; p++)
	{
		const fan_polygon &polygon = polygon_lists[current][p];
		for (int i = 0; i < polygon.count; i++)
			edges[polygon.references[i].edge].state = EDGE_WHOLE;
	}
	return 1;
}

// Builds the shared edges, then one three-edge polygon per triangle. Fewer than three points is a
// valid empty result, not a failure.
int clip_3d_triangle_fan(int point_count, int outcode_or)
{
	fan_clip_polygon_count = 0;
	if (point_count < 3)
		return 1;
	if (point_count - 2 > FAN_CLIP_MAX_POLYGONS || 2 * point_count - 3 > FAN_CLIP_MAX_EDGES)
		return 0;
	const int n = point_count;
	fan_clip_vertex_count = n;
	edge_count = 2 * n - 3;
	// Spokes from point 0 take entries 0 to n - 2, the rim edges follow from n - 1. With n = 5,
	// triangle 1 is spoke 1 (0 to 2), rim 5 (2 to 3) and spoke 2 reversed (3 to 0).
	for (int i = 0; i <= n - 2; i++)
		edges[i] = {EDGE_REMOVED, 0, 0, 0, (std::uint8_t)(i + 1)};
	for (int j = 1; j <= n - 2; j++)
		edges[n - 2 + j] = {EDGE_REMOVED, 0, 0, (std::uint8_t)j, (std::uint8_t)(j + 1)};
	for (int i = 0; i < edge_count; i++)
		set_edge_codes(edges[i]);

	current = 0;
	polygon_counts[0] = 0;
	for (int k = 0; k <= n - 3; k++)
	{
		// A triangle wholly beyond one plane is left out, and its edges stay removed unless a
		// neighbour uses them.
		if (fan_clip_vertices[0].outcode & fan_clip_vertices[k + 1].outcode & fan_clip_vertices[k + 2].outcode)
			continue;
		fan_reference *r = &reference_buffers[0][polygon_counts[0] * 3];
		r[0] = {0, (std::uint8_t)k};
		r[1] = {0, (std::uint8_t)(n - 1 + k)};
		r[2] = {1, (std::uint8_t)(k + 1)};
		edges[k].state = edges[n - 1 + k].state = edges[k + 1].state = EDGE_WHOLE;
		polygon_lists[0][polygon_counts[0]++] = {3, r};
	}
	return clip_3d_triangle_fan_edges(outcode_or);
}

int clip_3d_triangle_fan_edges(int outcode_bits)
{
	bool planes_ran = false;
	for (int bit : {CLIP_NEAR, CLIP_FAR})
		if (outcode_bits & bit)
		{
			if (!clip_plane(bit))
				return 0;
			planes_ran = true;
			if (!polygon_counts[current])
				return empty_result();
		}
	int screen_bits = outcode_bits;
	if (planes_ran)
	{
		// After a near or far cut the caller's bits are out of date: new vertices have outcodes of
		// their own and some old ones are gone.
		screen_bits = 0;
		for (int i = 0; i < edge_count; i++)
			if (edges[i].state != EDGE_REMOVED)
				screen_bits |= edges[i].code_or;
	}
	screen_bits &= CLIP_LEFT | CLIP_TOP | CLIP_RIGHT | CLIP_BOTTOM;
	if (screen_bits)
	{
		multiply_texture_coordinates(true);
		for (int bit : {CLIP_LEFT, CLIP_RIGHT, CLIP_TOP, CLIP_BOTTOM})
			if (screen_bits & bit)
			{
				if (!clip_plane(bit))
					return 0;
				if (!polygon_counts[current])
					return empty_result();
			}
		multiply_texture_coordinates(false);
	}

	int used = 0;
	for (int p = 0; p < polygon_counts[current]; p++)
	{
		const fan_polygon &polygon = polygon_lists[current][p];
		if (used + polygon.count > FAN_CLIP_MAX_OUTPUT_INDICES)
		{
			fan_clip_polygon_count = 0;
			return 0;
		}
		fan_clip_polygon_vertex_counts[p] = polygon.count;
		// The walk is closed, so the start of each step lists every corner once.
		for (int i = 0; i < polygon.count; i++)
			fan_clip_polygon_indices[used++] = walk_start(polygon.references[i]);
	}
	fan_clip_polygon_count = polygon_counts[current];
	return 1;
}
