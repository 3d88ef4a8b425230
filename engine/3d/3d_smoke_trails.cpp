/*
 * Turns runs of world-space points into translucent ribbons and draws them, together with sprites,
 * as nodes of the 3D scene. Inserting a trail takes its records from two fixed pools, fills them
 * in view space and adds a node for each segment that reaches past the near plane. When the scene
 * draws a node, the drawer projects the segment, splits it into triangles, clips them and submits
 * them. The nodes point into the pools, so the pools must not be reset while nodes of the frame
 * are still to be drawn.
 */
#include "engine/3d/3d_smoke_trails.h"

#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"

namespace {

// Both pools fill from the front, and each count is the index of the next free entry. Putting a
// count back to 0 frees its pool without clearing the records, so a new owner must write every
// field it reads.
smoke_trail_3d trails[MAX_3D_SMOKE_TRAILS];
smoke_trail_point_3d trail_points[MAX_3D_SMOKE_TRAIL_POINTS];
int trail_count;
int trail_point_count;

bool sensor_view(void)
{
	return active_3d_environment && active_3d_environment->visual_mode == VISUAL_MODE_SENSOR;
}

std::uint32_t channel(std::uint32_t colour, int shift)
{
	return (colour >> shift) & 255;
}

// Grey from the colour, shaded by the ambient; the alpha kept.
std::uint32_t grey_by_ambient(std::uint32_t colour)
{
	// The three weights add up to 1, so a white input gives g = 255 and the result is then the
	// ambient colour itself.
	const float g = 0.3f * (float)channel(colour, 16) + 0.59f * (float)channel(colour, 8) + 0.11f * (float)channel(colour, 0);
	const light_colour &a = ambient_3d_light.colour;
	return (colour & 0xff000000u) | (std::uint32_t)make_d3d_colour_byte(g * a.red) << 16 |
		(std::uint32_t)make_d3d_colour_byte(g * a.green) << 8 | (std::uint32_t)make_d3d_colour_byte(g * a.blue);
}

void set_blend(int additive)
{
	// Additive drawing ignores alpha: source and screen are summed as they are. Otherwise the
	// source alpha sets how much of the background is covered.
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, additive ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

void fill_trail_vertex(clip_vertex &c, const vec3d &view, float u, float v, std::uint32_t colour)
{
	// Cleared before projecting, because the projection writes into the same vertex; the fields
	// not set here stay zero.
	c = {};
	project_3d_clip_vertex(&c, view);
	c.u = u;
	c.v = v;
	c.colour = colour;
	c.fog = 255;
	c.next = nullptr;
}

void link3(clip_vertex *a, clip_vertex *b, clip_vertex *c)
{
	// The clipper and the drawer walk the list until a null link, so the last one must be set.
	a->next = b;
	b->next = c;
	c->next = nullptr;
}

}  // namespace

void reset_3d_smoke_trails(void)
{
	trail_count = 0;
	trail_point_count = 0;
}

smoke_trail_3d *allocate_3d_smoke_trail(void)
{
	if (trail_count + 1 >= MAX_3D_SMOKE_TRAILS)
		return nullptr;
	return &trails[trail_count++];
}

smoke_trail_point_3d *allocate_3d_smoke_trail_points(int n)
{
	// A request for 0 points succeeds and takes nothing. With 1000 points in use, 23 more fit
	// (1023) and 24 are refused (1024).
	if (n < 0 || trail_point_count + n >= MAX_3D_SMOKE_TRAIL_POINTS)
		return nullptr;
	smoke_trail_point_3d *p = &trail_points[trail_point_count];
	trail_point_count += n;
	return p;
}

void release_3d_smoke_trail_points(int n)
{
	// Only undoes the latest allocation: n must be the count just requested, with nothing
	// allocated since, or points still in use would be handed out again.
	trail_point_count -= n;
}

int get_3d_smoke_trail_count(void)
{
	return trail_count;
}

int get_3d_smoke_trail_point_count(void)
{
	return trail_point_count;
}

std::uint32_t get_3d_smoke_trail_point_colour(std::uint32_t colour, int additive, int)
{
	if (additive)
		return sensor_view() ? grey_by_ambient(colour) : colour;
	// Smoke is lit by the sky: an ambient of about 0.54 leaves the colour as given.
	const light_colour &a = ambient_3d_light.colour;
	// The factor is about 1 / 0.536. A byte of 100 under an ambient of 0.75 becomes about 140, so
	// a bright sky lightens the smoke beyond its given colour.
	auto shade = [](std::uint32_t byte, float ambient) {
		return (std::uint32_t)make_d3d_colour_byte((float)byte * ambient * 1.866666f);
	};
	return (colour & 0xff000000u) | shade(channel(colour, 16), a.red) << 16 | shade(channel(colour, 8), a.green) << 8 |
		shade(channel(colour, 0), a.blue);
}

void insert_smoke_trail_into_3d_scene(int point_count, float depth_bias, int additive, system_texture *texture, float u_start,
	float repeat_length, const smoke_trail_source_point *points)
{
	smoke_trail_point_3d *records = allocate_3d_smoke_trail_points(point_count);
	if (!records)
		return;
	// The points are converted before a trail record is taken, so a trail wholly at or behind the
	// near plane can give its points back and use up nothing.
	const float near_distance = clip_3d.near_distance;
	bool visible = false;
	for (int i = 0; i < point_count; i++)
	{
		smoke_trail_point_3d &p = records[i];
		p.left = get_3d_view_point(points[i].left);
		p.right = get_3d_view_point(points[i].right);
		p.centre = {(p.left.x + p.right.x) * 0.5f, (p.left.y + p.right.y) * 0.5f, (p.left.z + p.right.z) * 0.5f};
		visible |= p.left.z > near_distance || p.right.z > near_distance;
	}
	if (!visible)
	{
		release_3d_smoke_trail_points(point_count);
		return;
	}
	smoke_trail_3d *trail = allocate_3d_smoke_trail();
	if (!trail)
		return;
	*trail = {texture, 0, repeat_length, point_count, additive, records};

	// Texture u is world distance divided by repeat_length, which must not be zero. With a
	// repeat_length of 10 and a u_start of 5 the first point gets 0.5, and a second point 20 units
	// further on gets 2.5.
	const float reciprocal = 1.0f / repeat_length;
	vec3d previous = {};
	for (int i = 0; i < point_count; i++)
	{
		const smoke_trail_source_point &s = points[i];
		// Measured between world-space midpoints, so the texture does not slide along the ribbon
		// when the view moves.
		const vec3d middle = {(s.left.x + s.right.x) * 0.5f, (s.left.y + s.right.y) * 0.5f, (s.left.z + s.right.z) * 0.5f};
		if (i == 0)
			records[i].u = u_start * reciprocal;
		else
		{
			const float dx = middle.x - previous.x, dy = middle.y - previous.y, dz = middle.z - previous.z;
			records[i].u = records[i - 1].u + std::sqrt(dx * dx + dy * dy + dz * dz) * reciprocal;
		}
		previous = middle;
		records[i].colour = get_3d_smoke_trail_point_colour(s.colour, additive, i);
	}

	// n points make n - 1 segments; a single point inserts no node.
	for (int i = 0; i + 1 < point_count; i++)
	{
		const smoke_trail_point_3d &a = records[i], &b = records[i + 1];
		// One edge point beyond the near plane keeps the segment, as the triangle drawer cuts off
		// the rest.
		if (!(a.left.z > near_distance || a.right.z > near_distance || b.left.z > near_distance || b.right.z > near_distance))
			continue;
		scene_node *node = allocate_3d_scene_node();
		if (!node)
			continue;
		node->type = SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT;
		// Sorted by the mean view depth of the four edge points, shifted by the caller's bias.
		node->depth = depth_bias + (a.left.z + a.right.z + b.left.z + b.right.z) * 0.25f;
		node->payload.smoke_trail = {trail, i};
		// The world height of the first point's left edge decides for the whole segment, even one
		// that crosses the cloud height.
		if (points[i].left.y > scene_lists.cloud_height)
			insert_translucent_3d_scene_node_above_clouds(node);
		else
			insert_translucent_3d_scene_node_below_clouds(node);
	}
}

void draw_3d_smoke_trail_segment(scene_node *node)
{
	const smoke_trail_3d &trail = *node->payload.smoke_trail.trail;
	const int i = node->payload.smoke_trail.segment;
	const smoke_trail_point_3d &a = trail.points[i], &b = trail.points[i + 1];
	set_d3d_constant_fog_value(255);

	// left, centre, right of point i, then of point i + 1
	clip_vertex v[6];
	fill_trail_vertex(v[0], a.left, a.u, 0.0f, a.colour);
	fill_trail_vertex(v[1], a.centre, a.u, 0.5f, a.colour);
	fill_trail_vertex(v[2], a.right, a.u, 1.0f, a.colour);
	fill_trail_vertex(v[3], b.left, b.u, 0.0f, b.colour);
	fill_trail_vertex(v[4], b.centre, b.u, 0.5f, b.colour);
	fill_trail_vertex(v[5], b.right, b.u, 1.0f, b.colour);
	int outcode_and = 0xff;
	// A bit that survives the AND means all six vertices lie outside the same boundary, so nothing
	// of the segment can show.
	for (const clip_vertex &c : v)
		outcode_and &= c.outcode;
	if (outcode_and)
		return;

	// Each triangle is clipped in place, so each gets its own copies.
	const int triangles[4][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 2}, {2, 4, 5}};
	for (const auto &t : triangles)
	{
		clip_vertex c[3] = {v[t[0]], v[t[1]], v[t[2]]};
		link3(&c[0], &c[1], &c[2]);
		draw_3d_smoke_trail_triangle(c, trail.texture, trail.additive);
	}
}

void draw_3d_smoke_trail_triangle(clip_vertex *first, system_texture *texture, int additive)
{
	int outcode_or = 0;
	for (clip_vertex *c = first; c; c = c->next)
		outcode_or |= c->outcode;
	if (outcode_or)
	{
		reset_3d_clip_vertex_pool();
		// The near plane goes first, since the screen position of a point behind it is not usable.
		// The clip updates outcode_or, so the edge test below sees the vertices that are left.
		if (outcode_or & CLIP_NEAR)
		{
			first = clip_3d_polygon_to_near_plane(first, &outcode_or);
			if (!first)
				return;
		}
		if (outcode_or)
		{
			// Only values divided by depth change linearly across the screen, so u and v are
			// multiplied by q for the edge clip and by z afterwards to get them back.
			multiply_texture_coordinates_by_q(first);
			first = clip_3d_polygon_to_screen_edges(first, outcode_or);
			if (!first)
				return;
			multiply_texture_coordinates_by_z(first);
		}
	}
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	// u keeps growing along the ribbon and passes 1, so the texture has to repeat.
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
	set_blend(additive);
	set_d3d_textured_gouraud_shading(texture);
	draw_d3d_textured_lit_polygon(first);
}

void draw_3d_sprite(scene_node *node)
{
	auto &sprite = node->payload.sprite;
	const environment_3d &e = *active_3d_environment;
	// Needs a view z other than zero. The same q serves all four corners, which makes u and v
	// linear on the screen, so the edge clip below needs no multiplying by q.
	const float q = 1.0f / sprite.view_position.z;
	const float cx = e.screen_centre_x + e.x_projection_scale * sprite.view_position.x * q;
	const float cy = e.screen_centre_y - e.y_projection_scale * sprite.view_position.y * q;
	// Size in pixels: a size of 2 at z = 10 with a projection scale of 400 gives 80, and the
	// corners at roll 0 lie 40 either side of the centre.
	const float sx = e.x_projection_scale * sprite.size * q, sy = e.y_projection_scale * sprite.size * q;
	const float c = std::cos(sprite.roll), s = std::sin(sprite.roll);

	// lower left, upper left, upper right, lower right at roll 0 (screen y grows down)
	const float corners[4][4] = {
		{-0.5f * c + 0.5f * s, 0.5f * c + 0.5f * s, 0.0f, 0.0f},
		{-0.5f * c - 0.5f * s, -0.5f * c + 0.5f * s, 1.0f, 0.0f},
		{0.5f * c - 0.5f * s, -0.5f * c - 0.5f * s, 1.0f, 1.0f},
		{0.5f * c + 0.5f * s, 0.5f * c - 0.5f * s, 0.0f, 1.0f},
	};
	clip_vertex v[4];
	int outcode_or = 0;
	for (int i = 0; i < 4; i++)
	{
		v[i] = {};
		v[i].screen_x = cx + corners[i][0] * sx;
		v[i].screen_y = cy + corners[i][1] * sy;
		v[i].u = corners[i][2];
		v[i].v = corners[i][3];
		v[i].q = q;
		v[i].z = sprite.view_position.z;
		v[i].fog = 255;
		v[i].outcode = (std::uint8_t)get_3d_screen_outcode(v[i].screen_x, v[i].screen_y);
		v[i].next = i < 3 ? &v[i + 1] : nullptr;
		outcode_or |= v[i].outcode;
	}
	clip_vertex *first = v;
	if (outcode_or)
	{
		reset_3d_clip_vertex_pool();
		first = clip_3d_polygon_to_screen_edges(first, outcode_or);
		if (!first)
			return;
	}
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
	if (sensor_view())
		sprite.colour = grey_by_ambient(sprite.colour);
	set_blend(sprite.additive);
	set_d3d_textured_flat_shading(sprite.texture);
	draw_d3d_textured_polygon(first, sprite.colour, 0xff000000u);
}

void initialise_3d_smoke_trails(void)
{
	// Must run before the scene draws any sprite or trail node, as it ties the node types to their
	// drawers.
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_SPRITE, draw_3d_sprite, draw_3d_sprite);
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT, draw_3d_smoke_trail_segment, draw_3d_smoke_trail_segment);
	register_3d_frame_reset_function(reset_3d_smoke_trails);
}
