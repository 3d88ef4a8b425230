// 3D line lists.

#include "engine/3d/3d_lines.h"

#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_scene.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"

namespace
{
// Pools filled by the insert functions and emptied together by reset_3d_line_lists. Scene nodes
// point into them, so they must not be reset while such nodes are still to be drawn.
line_3d_point line_points[MAX_3D_LINE_POINTS];
line_3d lines[MAX_3D_LINES];
int line_point_count;
int line_count;

// A line has no normal: it is lit as if it faced the eye, across its own direction.
std::uint32_t light_line(const line_3d &line, const line_3d_point &a, const line_3d_point &b)
{
	vec3d m = {(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f, (a.position.z + b.position.z) * 0.5f};
	// Half the line, from its middle to b. Taking the part along d out of the vector to the eye
	// leaves a normal square to the line: for d = (1, 0, 0) and e = (3, 4, 0), along is 3 and n
	// becomes (0, 1, 0).
	vec3d d = {b.position.x - m.x, b.position.y - m.y, b.position.z - m.z};
	const vec3d &eye = current_3d_viewpoint->position;
	vec3d e = {eye.x - m.x, eye.y - m.y, eye.z - m.z};
	float dd = d.x * d.x + d.y * d.y + d.z * d.z;
	// A line of no length has no direction; its normal then points straight at the eye.
	float along = dd > 0.0f ? (e.x * d.x + e.y * d.y + e.z * d.z) / dd : 0.0f;
	vec3d n = {e.x - d.x * along, e.y - d.y * along, e.z - d.z * along};
	normalise_any_3d_vector(&n);

	float red = ambient_3d_light.colour.red, green = ambient_3d_light.colour.green, blue = ambient_3d_light.colour.blue;
	int count = 0;
	for (const light_3d *light = current_3d_lights; light && count < MAX_3D_FRAME_LIGHTS; light = light->next, count++)
	{
		// For a directional light this is already the unit vector toward it.
		vec3d l = light->position;
		if (light->type == LIGHT_3D_TYPE_POINT)
		{
			// Toward the light from the line.
			l = {l.x - m.x, l.y - m.y, l.z - m.z};
			normalise_any_3d_vector(&l);
		}
		float f = n.x * l.x + n.y * l.y + n.z * l.z;
		// A light on the far side of the normal adds nothing; without the test it would darken the
		// line.
		if (f > 0.0f)
		{
			red += f * light->colour.red;
			green += f * light->colour.green;
			blue += f * light->colour.blue;
		}
	}
	auto channel = [](std::uint32_t byte, float intensity) {
		// Held to 0..1, so light never lifts a channel above the line's own colour: a byte of 200
		// at intensity 1.4 counts as 200.
		intensity = std::fmin(std::fmax(intensity, 0.0f), 1.0f);
		return (std::uint32_t)make_d3d_colour_byte((float)byte * intensity);
	};
	return channel((line.colour >> 16) & 255, red) << 16 | channel((line.colour >> 8) & 255, green) << 8 | channel(line.colour & 255, blue);
}
}

int transform_3d_line_points(int point_count, const vec3d *points, line_3d_point *records)
{
	int in_front = 0;
	for (int i = 0; i < point_count; i++)
	{
		records[i].position = points[i];
		project_3d_clip_vertex(&records[i].point, get_3d_view_point(points[i]));
		// One point not cut off by the near plane is enough for the result to be 1.
		in_front |= !(records[i].point.outcode & CLIP_NEAR);
	}
	return in_front;
}

int insert_3d_polyline_into_scene(int point_count, float depth_bias, int lit, colour c, const vec3d *points)
{
	// Without room for all the points and one more line, the whole polyline is refused with 0 and
	// nothing is stored.
	if (point_count < 1 || point_count + line_point_count > MAX_3D_LINE_POINTS || line_count + 1 > MAX_3D_LINES)
		return 0;
	line_3d_point *records = &line_points[line_point_count];
	// Wholly behind the near plane counts as success with nothing to draw. The counters have not
	// moved yet, so the next polyline reuses these records.
	if (!transform_3d_line_points(point_count, points, records))
		return 1;
	line_3d &line = lines[line_count++];
	line_point_count += point_count;
	line.point_count = (std::int16_t)point_count;
	line.lit = (std::int16_t)lit;
	line.colour = (std::uint32_t)c.red << 16 | (std::uint32_t)c.green << 8 | c.blue;
	line.points = records;

	const float near_distance = clip_3d.near_distance;
	// Each segment gets its own node, so that a long polyline is sorted piece by piece: 4 points
	// give up to 3 nodes, a single point none.
	for (int i = 0; i + 1 < point_count; i++)
	{
		float z1 = records[i].point.z, z2 = records[i + 1].point.z;
		if (!(z1 > near_distance || z2 > near_distance))
			continue;
		scene_node *node = allocate_3d_scene_node();
		// When nodes run out the segment is left out, yet the call still returns 1.
		if (!node)
			continue;
		node->type = SCENE_NODE_TYPE_LINE_SEGMENT;
		// Sorted by its mean depth: ends at 100 and 300 with a bias of -10 give 190.
		node->depth = depth_bias + (z1 + z2) * 0.5f;
		node->payload.line = {&line, i};
		// The segment's first point alone decides the side of the clouds, even if the segment
		// crosses them.
		if (records[i].position.y > scene_lists.cloud_height)
			insert_3d_scene_node_above_clouds(node);
		else
			insert_3d_scene_node_below_clouds(node);
	}
	return 1;
}

int insert_3d_line_into_scene(colour c, const vec3d *from, const vec3d *to)
{
	// A local array is enough, since the points are copied into the pool.
	const vec3d points[2] = {*from, *to};
	return insert_3d_polyline_into_scene(2, 0.0f, 0, c, points);
}

int insert_3d_unlit_polyline_into_scene(int point_count, colour c, const vec3d *points)
{
	return insert_3d_polyline_into_scene(point_count, 0.0f, 0, c, points);
}

void reset_3d_line_lists(void)
{
	line_point_count = 0;
	line_count = 0;
}

int get_number_of_3d_lines(void)
{
	return line_count;
}

int get_number_of_3d_line_points(void)
{
	return line_point_count;
}

void draw_3d_line_segment(scene_node *node)
{
	const line_3d &line = *node->payload.line.line;
	const int i = node->payload.line.segment;
	const line_3d_point &a = line.points[i], &b = line.points[i + 1];
	// Copies: the clipper relinks and the records stay as projected.
	clip_vertex pair[2] = {a.point, b.point};
	pair[0].next = &pair[1];
	pair[1].next = nullptr;
	// Every plane that either end lies outside of; 0 means that no clipping is needed.
	int outcode = pair[0].outcode | pair[1].outcode;

	// Fogged as a whole, at its mean depth.
	set_d3d_constant_fog_value((int)get_d3d_fog_value((pair[0].z + pair[1].z) * 0.5f));
	// Lit from the unclipped ends, so the colour does not shift as the segment slides off the
	// screen.
	std::uint32_t colour = line.lit ? light_line(line, a, b) : line.colour;

	reset_3d_clip_vertex_pool();
	clip_vertex *list = pair;
	if (outcode & CLIP_NEAR)
	{
		// The near plane goes first, and outcode is passed by address so that the screen edge test
		// below works with the codes of the clipped list. A null list means nothing is left.
		list = clip_3d_polygon_to_near_plane(list, &outcode);
		if (!list)
			return;
	}
	if (outcode)
	{
		list = clip_3d_polygon_to_screen_edges(list, outcode);
		if (!list)
			return;
	}
	set_d3d_untextured_flat_shading();
	draw_d3d_flat_line(list, colour);
}
