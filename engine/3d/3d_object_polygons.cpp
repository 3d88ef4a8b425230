/*
 * Draws one face or line of a 3D object at a time, by direct Direct3D calls or by adding it to a
 * translucent store. Apart from the shadow calls, which take their surface and points as
 * arguments, the drawing works from the shared polygon_context, so surface, points, base offset,
 * alpha and textures must be set before a draw call. An unclipped face mostly goes out whole; a
 * clipped one is split into fan triangles, each built, clipped by clip_list and output on its own.
 * Queued texture states reach the device when a direct draw commits them.
 */
#include "engine/3d/3d_object_polygons.h"

#include <cmath>
#include <iterator>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"

polygon_draw_context polygon_context;

namespace {

// A reference, not a copy: what set_polygon_textures or a caller writes to polygon_context is what
// the helpers below read.
polygon_draw_context &ctx = polygon_context;

// Shift 16 gives red, 8 green and 0 blue, matching the layout that pack writes.
std::uint32_t byte_of(std::uint32_t colour, int shift)
{
	return (colour >> shift) & 255;
}

// Each part is masked to its low byte, so it can't spill into its neighbour, but it wraps instead
// of saturating: 256 becomes 0. Callers limit their values first where they may exceed 255.
std::uint32_t pack(int alpha, int red, int green, int blue)
{
	return (std::uint32_t)(alpha & 255) << 24 | (std::uint32_t)(red & 255) << 16 | (std::uint32_t)(green & 255) << 8 | (std::uint32_t)(blue & 255);
}

int truncate_byte(float value)
{
	return make_d3d_colour_byte(value);
}

// With no active environment the view counts as an ordinary one.
bool sensor_view(void)
{
	return active_3d_environment && active_3d_environment->visual_mode == VISUAL_MODE_SENSOR;
}

bool flag(std::uint32_t bit)
{
	return (ctx.surface->flags & bit) != 0;
}

// A null texture counts as not opaque, so such a face takes the translucent route.
bool opaque_texture(const system_texture *texture)
{
	return texture && texture->type == TEXTURE_TYPE_COLOUR;
}

// The specular word: the fog value in the top byte, a grey highlight below it.
std::uint32_t specular_word(int highlight)
{
	const std::uint32_t h = (std::uint32_t)(highlight & 255);
	// With a fog word of 0x80000000 and a highlight of 0x40 the result is 0x80404040.
	return (d3d_state.constant_fog_value & 0xff000000u) | h << 16 | h << 8 | h;
}

std::uint32_t specular_without_highlight(void)
{
	return d3d_state.constant_fog_value & 0xff000000u;
}

// The same base offset also indexes projected_points and point_outcodes, so an object's points and
// its lit normals must start at the same index in their arrays.
const object_3d_lit_normal &face_lit(void)
{
	return lit_normals[ctx.lit_normal_base + ctx.face_normal];
}

int face_highlight(void)
{
	return (int)((float)ctx.surface->specular * face_lit().specular);
}

// The fraction is cut off, not rounded: a surface alpha of 255 at an alpha_fraction of 0.5 gives
// 127.
int translucent_alpha(void)
{
	return (int)((float)ctx.surface->colour.alpha * ctx.alpha_fraction);
}

// ---- colours of untextured faces ----

std::uint32_t flat_face_colour(bool white, std::uint32_t *specular)
{
	const object_3d_colour &s = ctx.surface->colour;
	std::uint32_t colour;
	// White wins over self-lit: a white face still takes the light of its normal.
	if (flag(SURFACE_FLAG_SELF_LIT) && !white)
	{
		// The preset top byte can be 0 because the return below replaces the alpha in each case.
		colour = get_self_lit_surface_colour(0);
		*specular = specular_without_highlight();
	}
	else
	{
		const std::uint32_t lit = face_lit().colour;
		if (white)
		{
			colour = lit & 0x00ffffffu;
			*specular = specular_without_highlight();
		}
		else
		{
			// The light byte is scaled to 0..1 and multiplied by the surface colour: light 128 on
			// a red of 200 gives about 100.
			colour = pack(0, truncate_byte((float)byte_of(lit, 16) * (1.0f / 255.0f) * s.red),
				truncate_byte((float)byte_of(lit, 8) * (1.0f / 255.0f) * s.green), truncate_byte((float)byte_of(lit, 0) * (1.0f / 255.0f) * s.blue));
			*specular = specular_word(face_highlight());
		}
	}
	// Whatever alpha the branches left is dropped here for the surface's own alpha faded by the
	// object's.
	return (colour & 0x00ffffffu) | (std::uint32_t)(translucent_alpha() & 255) << 24;
}

// ---- clipping one list ----

clip_vertex *clip_list(clip_vertex *list, int outcode_or, bool textured, bool two_textures)
{
	// An outcode of zero means no point lies beyond a clip plane, so the list comes back untouched
	// and the pool is left alone.
	if (!outcode_or)
		return list;
	// The pool starts afresh with each clipped list, so a returned list has to be drawn or copied
	// before the next call.
	reset_3d_clip_vertex_pool();
	if (outcode_or & CLIP_NEAR)
	{
		// The near plane comes first, since points on its wrong side have no usable screen
		// position. The clipper gets the address of outcode_or, so the test below sees the
		// outcodes left after the cut, and the edge step is skipped when they are zero.
		list = two_textures ? clip_3d_multitexture_polygon_to_near_plane(list, &outcode_or) : clip_3d_polygon_to_near_plane(list, &outcode_or);
		if (!list)
			return nullptr;
	}
	if (outcode_or)
	{
		// Texture coordinates don't run evenly across the screen under perspective, but their
		// products with q do. Halfway on screen between u 0 at q 1 and u 1 at q 0.25, u*q is 0.125
		// and q is 0.625, so u is 0.2 and not 0.5.
		if (two_textures)
			multiply_multitexture_coordinates_by_q(list);
		else if (textured)
			multiply_texture_coordinates_by_q(list);
		list = two_textures ? clip_3d_multitexture_polygon_to_screen_edges(list, outcode_or) : clip_3d_polygon_to_screen_edges(list, outcode_or);
		if (!list)
			return nullptr;
		// Undoes the scaling by q, so that the drawing code gets plain texture coordinates again.
		if (two_textures)
			multiply_multitexture_coordinates_by_z(list);
		else if (textured)
			multiply_texture_coordinates_by_z(list);
	}
	return list;
}

// The second set follows the first in one array: for 4 points, entries 0 to 3 are the first set
// and 4 to 7 the second. The count must be that of the whole face, even when one triangle is being
// built.
const object_3d_texture_coordinate *second_coordinates(int point_count)
{
	return ctx.texture_coordinates + point_count;
}

// ---- whole faces ----

// An unclipped face whole, from its fan triangles as the builder makes them: points 0
// and 1 of the first triangle, then the last point of each. Null when a triangle is not built.
clip_vertex unclipped_face[256];

// A face of 5 points takes 3 triangles: the first gives points 0, 1 and 2, the next two add 3 and
// 4. The result lives in the shared unclipped_face array, so the next whole face overwrites it.
clip_vertex *whole_unclipped_face(int point_count, clip_vertex *(*build)(int triangle))
{
	int n = 0;
	for (int t = 0; t < point_count - 2; t++)
	{
		const clip_vertex *list = build(t);
		if (!list || !list->next || !list->next->next)
			return nullptr;
		if (t == 0)
		{
			// Vertices are copied by value, so the builder is free to reuse its own for the next
			// triangle.
			unclipped_face[n++] = *list;
			unclipped_face[n++] = *list->next;
		}
		unclipped_face[n++] = *list->next->next;
	}
	// The copied next pointers still lead into the builder's vertices, so the chain is relinked
	// within the array.
	for (int i = 0; i < n; i++)
		unclipped_face[i].next = i + 1 < n ? &unclipped_face[i + 1] : nullptr;
	// With fewer than 3 points the loop never runs, and the caller gets null instead of an empty
	// face.
	return n ? unclipped_face : nullptr;
}

// The builder callback receives just a triangle number, so this value travels beside it and must
// be set before whole_unclipped_face is called.
float whole_face_specular_factor;

clip_vertex *build_unclipped_gouraud_fan_triangle(int t)
{
	return build_3d_unclipped_gouraud_triangle(t, ctx.points, ctx.lit_normal_base, ctx.normals, whole_face_specular_factor);
}

// Set before the multitexture builders run; second_coordinates needs it to find the second set.
int whole_face_point_count;

clip_vertex *build_multitexture_fan_triangle(int t)
{
	// The builder demands somewhere to put the outcodes; they are ignored because the face is
	// known to need no clip.
	int outcode_or = 0;
	return build_3d_multitexture_triangle(t, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates,
		second_coordinates(whole_face_point_count), &outcode_or);
}

clip_vertex *build_multitexture_gouraud_fan_triangle(int t)
{
	int outcode_or = 0;
	return build_3d_multitexture_gouraud_triangle(t, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates,
		second_coordinates(whole_face_point_count), ctx.normals, whole_face_specular_factor, ctx.object_alpha, &outcode_or);
}

// ---- untextured ----

void flat_face(int point_count, bool clipped, bool white)
{
	std::uint32_t specular;
	const std::uint32_t colour = flat_face_colour(white, &specular);
	const bool translucent = flag(SURFACE_FLAG_TRANSLUCENT);
	const int additive = flag(SURFACE_FLAG_ADDITIVE) ? 1 : 0;
	// A translucent polygon goes to the store with its colours and additive flag, and the queued
	// states are left uncommitted for it.
	auto output = [&](const clip_vertex *list) {
		if (translucent)
			add_translucent_flat_polygon(list, colour, specular, additive);
		else
		{
			commit_queued_d3d_states();
			draw_d3d_flat_polygon(list, colour, specular);
		}
	};
	// Three routes follow: an opaque unclipped face is written directly, a translucent unclipped
	// one is stored as a single polygon, and a clipped one goes triangle by triangle.
	if (!clipped && !translucent)
	{
		// the fan straight from the point arrays, as draw_d3d_flat_polygon writes it
		commit_queued_d3d_states();
		tl_vertex *v = get_d3d_fan_vertices(point_count);
		const double z_constant = d3d_zbuffer_constant;
		for (int i = 0; i < point_count; i++)
		{
			const object_3d_projected_point &p = projected_points[ctx.lit_normal_base + ctx.points[i]];
			v[i].x = p.screen_x;
			v[i].y = p.screen_y;
			v[i].rhw = p.q;
			// A nearer point has a larger q and so gets a smaller depth value.
			v[i].z = (float)(z_constant - p.q);
			v[i].u = 0.0f;
			v[i].v = 0.0f;
			v[i].diffuse = colour;
			v[i].specular = specular;
		}
		commit_d3d_triangle_fan(point_count);
		return;
	}
	if (!clipped)
	{
		output(build_3d_flat_polygon(point_count, ctx.points, ctx.lit_normal_base));
		return;
	}
	for (int t = 0; t < point_count - 2; t++)
	{
		int outcode_or;
		// Each triangle has its own outcodes, so those lying wholly on screen pass through
		// clip_list at no cost even when the face as a whole needs clipping.
		clip_vertex *list = build_3d_flat_triangle(t, ctx.points, ctx.lit_normal_base, &outcode_or);
		if (list && (list = clip_list(list, outcode_or, false, false)))
			output(list);
	}
}

void gouraud_face(int point_count, bool clipped, bool white)
{
	const object_3d_colour &s = ctx.surface->colour;
	// These are factors from 0 to 1 for the vertex light colours; 1 leaves the light as it is,
	// which makes the face white.
	const float red = white ? 1.0f : s.red * (1.0f / 255.0f), green = white ? 1.0f : s.green * (1.0f / 255.0f),
		blue = white ? 1.0f : s.blue * (1.0f / 255.0f);
	const float specular_factor = !white && ctx.specular ? (float)ctx.surface->specular : 0.0f;
	const bool translucent = flag(SURFACE_FLAG_TRANSLUCENT);
	const int alpha = translucent_alpha();
	if (!clipped && !translucent)
	{
		// Must come before the call below, whose builder reads it.
		whole_face_specular_factor = specular_factor;
		if (clip_vertex *face = whole_unclipped_face(point_count, build_unclipped_gouraud_fan_triangle))
		{
			commit_queued_d3d_states();
			draw_d3d_gouraud_polygon(face, red, green, blue);
		}
		return;
	}
	for (int t = 0; t < point_count - 2; t++)
	{
		int outcode_or = 0;
		clip_vertex *list;
		if (clipped)
		{
			list = build_3d_gouraud_triangle(t, ctx.points, ctx.lit_normal_base, ctx.normals, specular_factor, &outcode_or);
			if (!list || !(list = clip_list(list, outcode_or, false, false)))
				continue;
		}
		else
			list = build_3d_unclipped_gouraud_triangle(t, ctx.points, ctx.lit_normal_base, ctx.normals, specular_factor);
		// A translucent face is stored one triangle at a time, even when it needs no clip.
		if (translucent)
			add_translucent_gouraud_polygon(list, red, green, blue, alpha, specular_factor, clipped ? 0 : (flag(SURFACE_FLAG_ADDITIVE) ? 1 : 0));
		else
		{
			commit_queued_d3d_states();
			draw_d3d_gouraud_polygon(list, red, green, blue);
		}
	}
}

// ---- textured ----

void textured_flat_face(int point_count, bool clipped)
{
	std::uint32_t colour, specular;
	if (flag(SURFACE_FLAG_SELF_LIT))
	{
		// The preset alpha matters just for additive surfaces; for others the called function puts
		// in the object's alpha itself.
		colour = get_self_lit_surface_colour((std::uint32_t)ctx.object_alpha << 24);
		specular = specular_without_highlight();
	}
	else
	{
		colour = (face_lit().colour & 0x00ffffffu) | (std::uint32_t)ctx.object_alpha << 24;
		const bool no_highlight = clipped ? flag(SURFACE_FLAG_ADDITIVE) : ctx.specular == 0;
		specular = no_highlight ? specular_without_highlight() : specular_word(face_highlight());
	}
	const bool additive = flag(SURFACE_FLAG_ADDITIVE);
	// Direct drawing needs a plain colour texture and no additive blending; anything else goes to
	// the translucent store with its texture and filters.
	const bool opaque = !additive && opaque_texture(ctx.texture);
	auto output = [&](const clip_vertex *list) {
		if (opaque)
		{
			commit_queued_d3d_states();
			draw_d3d_textured_polygon(list, colour, specular);
		}
		else
			add_translucent_textured_polygon(list, ctx.texture, ctx.filter, ctx.mip_filter, ctx.address_u, ctx.address_v, colour, specular,
				additive ? 1 : 0);
	};
	if (!clipped)
	{
		output(build_3d_textured_polygon(point_count, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates));
		return;
	}
	for (int t = 0; t < point_count - 2; t++)
	{
		int outcode_or;
		clip_vertex *list = build_3d_textured_triangle(t, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates, &outcode_or);
		if (list && (list = clip_list(list, outcode_or, true, false)))
			output(list);
	}
}

// A lit textured face into the sorted translucent store with each vertex's colour as it
// is, its alpha the object's: a fading object keeps fading where its faces are clipped.
void add_lit_textured_face(const clip_vertex *list)
{
	int n = 0;
	for (const clip_vertex *c = list; c; c = c->next)
		n++;
	// The count is checked before any vertex is written, so a list too long for the store is
	// dropped whole, not cut short.
	if (n < 3 || n > TRANSLUCENT_VERTEX_SLACK)
		return;
	tl_vertex *v = get_translucent_polygon_vertices();
	float sum = 0.0f;
	int i = 0;
	for (const clip_vertex *c = list; c; c = c->next, i++)
	{
		v[i].x = c->screen_x;
		v[i].y = c->screen_y;
		v[i].rhw = c->q;
		v[i].z = (float)(d3d_zbuffer_constant - c->q);
		v[i].u = c->u;
		v[i].v = c->v;
		v[i].diffuse = c->colour;
		// The top byte is fixed at 255 here, whereas specular_word takes it from the fog value.
		v[i].specular = 0xFF000000u | (std::uint32_t)c->specular << 16 | (std::uint32_t)c->specular << 8 | c->specular;
		sum += c->q;
	}
	// The face is filed under the mean q of its vertices: 0.1, 0.2 and 0.3 give 0.2. The vertices
	// must already be written when this is called.
	add_translucent_polygon(n, sum * (1.0f / (float)n), TRANSLUCENT_POLYGON_VERTEX_COLOURS, ctx.texture, ctx.filter, ctx.mip_filter,
		ctx.address_u, ctx.address_v, ctx.specular, 0);
}

// A whole unclipped lit textured face straight from the point arrays into the sorted
// store: the vertices build_3d_textured_gouraud_face and add_lit_textured_face make,
// without the clip vertices between.
void add_unclipped_lit_textured_face(int n, float specular_factor, std::uint32_t alpha)
{
	// Both limits apply, so this route accepts no face that the unclipped_face array couldn't
	// hold.
	if (n < 3 || n > (int)std::size(unclipped_face) || n > TRANSLUCENT_VERTEX_SLACK)
		return;
	const int first = ctx.lit_normal_base;
	const std::uint16_t *points = ctx.points, *normals = ctx.normals;
	// A bit shared by all three points puts a fan triangle wholly beyond one plane. A single such
	// triangle drops the entire face, as a null triangle does in whole_unclipped_face.
	const int outcode0 = point_outcodes[first + points[0]];
	for (int t = 1; t + 1 < n; t++)
		if (outcode0 & point_outcodes[first + points[t]] & point_outcodes[first + points[t + 1]])
			return;
	tl_vertex *v = get_translucent_polygon_vertices();
	const object_3d_texture_coordinate *uv = ctx.texture_coordinates;
	const double z_constant = d3d_zbuffer_constant;
	float sum = 0.0f;
	for (int i = 0; i < n; i++)
	{
		const object_3d_projected_point &p = projected_points[first + points[i]];
		const object_3d_lit_normal &lit = lit_normals[first + normals[i]];
		// The cast keeps the low byte, so that shifting it into three places below can't disturb
		// the neighbouring colours.
		const std::uint32_t specular = (std::uint8_t)(int)(specular_factor * lit.specular);
		v[i].x = p.screen_x;
		v[i].y = p.screen_y;
		v[i].rhw = p.q;
		v[i].z = (float)(z_constant - p.q);
		// Texture coordinates are stored per corner of the face and so are indexed by i, while
		// positions and normals go through their index lists.
		v[i].u = uv[i].u;
		v[i].v = uv[i].v;
		v[i].diffuse = (lit.colour & 0x00ffffffu) | alpha;
		v[i].specular = 0xFF000000u | specular << 16 | specular << 8 | specular;
		sum += p.q;
	}
	add_translucent_polygon(n, sum * (1.0f / (float)n), TRANSLUCENT_POLYGON_VERTEX_COLOURS, ctx.texture, ctx.filter, ctx.mip_filter,
		ctx.address_u, ctx.address_v, ctx.specular, 0);
}

void textured_gouraud_face(int point_count, bool clipped, bool with_highlight)
{
	const float specular_factor = with_highlight ? (float)ctx.surface->specular : 0.0f;
	const bool opaque = opaque_texture(ctx.texture);
	const std::uint32_t alpha = (std::uint32_t)ctx.object_alpha << 24;
	// A face needing no clip goes out whole: one fan, or one face for the sorting.
	if (!clipped && !opaque)
	{
		add_unclipped_lit_textured_face(point_count, specular_factor, alpha);
		return;
	}
	if (!clipped)
	{
		// The builder writes into the fixed unclipped_face array, so a face with more points than
		// it holds is not drawn.
		if (point_count > (int)std::size(unclipped_face))
			return;
		if (clip_vertex *face = build_3d_textured_gouraud_face(unclipped_face, point_count, ctx.points, ctx.lit_normal_base,
				ctx.texture_coordinates, ctx.normals, specular_factor))
		{
			for (clip_vertex *v = face; v; v = v->next)
				v->colour = (v->colour & 0x00ffffffu) | alpha;
			if (opaque)
			{
				commit_queued_d3d_states();
				draw_d3d_textured_lit_polygon(face);
			}
			else
				add_lit_textured_face(face);
		}
		return;
	}
	for (int t = 0; t < point_count - 2; t++)
	{
		int outcode_or = 0;
		clip_vertex *list = build_3d_textured_gouraud_triangle(t, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates, ctx.normals,
			specular_factor, &outcode_or);
		if (!list)
			continue;
		// The alpha goes in before clipping, so the clipper works on vertices that already carry
		// the object's alpha.
		for (clip_vertex *v = list; v; v = v->next)
			v->colour = (v->colour & 0x00ffffffu) | alpha;
		if (clipped && !(list = clip_list(list, outcode_or, true, false)))
			continue;
		if (opaque)
		{
			commit_queued_d3d_states();
			draw_d3d_textured_lit_polygon(list);
		}
		else
			add_lit_textured_face(list);
	}
}

// The second texture over an opaque first: a copy with the second coordinates, in the
// colour of the second pass, into the unsorted translucent store.
void second_pass(const clip_vertex *list)
{
	// Needs both the flag in the context and a second texture; set_polygon_textures clears the
	// texture for surfaces without one.
	if (!ctx.second_pass || !ctx.second_texture)
		return;
	static clip_vertex copy[256];
	int n = 0;
	for (const clip_vertex *v = list; v && n < 256; v = v->next, n++)
	{
		// The store reads u and v, so the second coordinates are moved there. Working on a copy
		// leaves the caller's list unchanged.
		copy[n] = *v;
		copy[n].u = v->u2;
		copy[n].v = v->v2;
		copy[n].next = nullptr;
		if (n)
			copy[n - 1].next = &copy[n];
	}
	const object_3d_colour &s = ctx.surface->colour;
	// Alpha stays at 255 and the fade darkens the colour instead: a red of 200 at an
	// alpha_fraction of 0.5 becomes 100.
	const std::uint32_t colour = get_second_texture_colour(pack(255, s.red, s.green, s.blue));
	add_unsorted_translucent_coloured_polygon(copy, ctx.second_texture, ctx.second_filter, ctx.second_mip_filter, ctx.second_address_u,
		ctx.second_address_v, colour, 1);
}

void multitexture_face(int point_count, bool clipped, bool smooth)
{
	const bool opaque = opaque_texture(ctx.texture);
	// A smooth face carries its colours in its vertices, so these two serve the flat form alone.
	std::uint32_t colour = 0, specular = specular_without_highlight();
	if (!smooth)
	{
		if (flag(SURFACE_FLAG_SELF_LIT))
		{
			const object_3d_colour &s = ctx.surface->colour;
			colour = pack(ctx.object_alpha, s.red, s.green, s.blue);
		}
		else
		{
			colour = (face_lit().colour & 0x00ffffffu) | (std::uint32_t)ctx.object_alpha << 24;
			specular = specular_word(face_highlight());
		}
	}
	const float specular_factor = (float)ctx.surface->specular;
	// The translucent flat form passes its second texture only over a whole face.
	auto output = [&](clip_vertex *list, bool whole) {
		if (opaque)
		{
			commit_queued_d3d_states();
			if (smooth)
				draw_d3d_textured_lit_polygon(list);
			else
				draw_d3d_textured_polygon(list, colour, specular);
			// Follows the first texture's draw, since the second is laid over it.
			second_pass(list);
		}
		else if (smooth)
			add_lit_textured_face(list);
		else
		{
			add_translucent_textured_polygon(list, ctx.texture, ctx.filter, ctx.mip_filter, ctx.address_u, ctx.address_v, colour, specular, 0);
			if (whole)
				second_pass(list);
		}
	};
	// A face needing no clip goes out whole: one fan with its second pass, or one face
	// for the sorting.
	if (!clipped)
	{
		// Both values must be in place before whole_unclipped_face, whose builders take them from
		// here.
		whole_face_specular_factor = specular_factor;
		whole_face_point_count = point_count;
		if (clip_vertex *face = whole_unclipped_face(point_count, smooth ? build_multitexture_gouraud_fan_triangle : build_multitexture_fan_triangle))
			output(face, true);
		return;
	}
	for (int t = 0; t < point_count - 2; t++)
	{
		int outcode_or = 0;
		clip_vertex *list = smooth
			? build_3d_multitexture_gouraud_triangle(t, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates, second_coordinates(point_count),
				  ctx.normals, specular_factor, ctx.object_alpha, &outcode_or)
			: build_3d_multitexture_triangle(t, ctx.points, ctx.lit_normal_base, ctx.texture_coordinates, second_coordinates(point_count),
				  &outcode_or);
		if (list && (list = clip_list(list, outcode_or, true, true)))
			output(list, false);
	}
}

// ---- lines: lit across their own direction, toward the eye ----

float line_light(float ambient, float sum)
{
	// Held to 0..1 so that the later product with a colour of up to 255 still fits a byte: ambient
	// 0.4 plus lights of 0.9 gives 1.
	const float v = ambient + sum;
	return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// A line has no normal, so one is made: the direction to the eye less its part along the line. For
// a line from (0,0,0) to (2,0,0) with the eye at (4,3,0), the midpoint gives d (1,0,0) and e
// (3,3,0), so along is 3 and n becomes (0,1,0). The eye, points and lights must share one
// coordinate space.
void line_intensity(bool midpoint, float *red, float *green, float *blue)
{
	const vec3d a = ctx.object_points[ctx.points[0]], b = ctx.object_points[ctx.points[1]];
	const vec3d p = midpoint ? vec3d{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f} : a;
	const vec3d d = {b.x - p.x, b.y - p.y, b.z - p.z};
	const vec3d e = {ctx.eye.x - p.x, ctx.eye.y - p.y, ctx.eye.z - p.z};
	const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
	// A line of zero length would divide by zero; along is then 0 and the normal points straight
	// at the eye.
	const float along = dd > 0.0f ? (e.x * d.x + e.y * d.y + e.z * d.z) / dd : 0.0f;
	vec3d n = {e.x - d.x * along, e.y - d.y * along, e.z - d.z * along};
	normalise_any_3d_vector(&n);
	float r = 0.0f, g = 0.0f, bl = 0.0f;
	int count = 0;
	for (const light_3d *l = ctx.lights; l && count < MAX_3D_FRAME_LIGHTS; l = l->next, count++)
	{
		// The light's position is used as a direction, with no falloff by distance. Lights behind
		// the normal add nothing, as a negative product would darken the line.
		const float f = n.x * l->position.x + n.y * l->position.y + n.z * l->position.z;
		if (f > 0.0f)
		{
			r += f * l->colour.red;
			g += f * l->colour.green;
			bl += f * l->colour.blue;
		}
	}
	const light_colour &ambient = ambient_3d_light.colour;
	*red = line_light(ambient.red, r);
	*green = line_light(ambient.green, g);
	*blue = line_light(ambient.blue, bl);
}

clip_vertex *line_pair(bool clipped, bool textured)
{
	if (!clipped)
		return textured ? build_3d_unclipped_textured_line(ctx.points, ctx.lit_normal_base, ctx.texture_coordinates)
						: build_3d_unclipped_line(ctx.points, ctx.lit_normal_base);
	int outcode_or = 0;
	clip_vertex *pair = textured ? build_3d_textured_line(ctx.points, ctx.lit_normal_base, ctx.texture_coordinates, &outcode_or)
								 : build_3d_flat_line(ctx.points, ctx.lit_normal_base, &outcode_or);
	// A line passes through the same clipper as a face, as a list of two vertices.
	return pair ? clip_list(pair, outcode_or, textured, false) : nullptr;
}

void flat_line(bool clipped, bool white)
{
	clip_vertex *pair = line_pair(clipped, false);
	if (!pair || !pair->next)
		return;
	float r, g, b;
	// An untextured line is lit at its midpoint, a textured one at its first point.
	line_intensity(true, &r, &g, &b);
	const object_3d_colour &s = ctx.surface->colour;
	const std::uint32_t colour = white ? pack(0, truncate_byte(255.0f * r), truncate_byte(255.0f * g), truncate_byte(255.0f * b))
									   : pack(0, truncate_byte(s.red * r), truncate_byte(s.green * g), truncate_byte(s.blue * b));
	commit_queued_d3d_states();
	draw_d3d_flat_line(pair, colour);
}

void textured_line(bool clipped)
{
	clip_vertex *pair = line_pair(clipped, true);
	if (!pair || !pair->next)
		return;
	std::uint32_t colour;
	if (flag(SURFACE_FLAG_SELF_LIT))
		colour = get_self_lit_surface_colour(0xff000000u);
	else
	{
		float r, g, b;
		line_intensity(false, &r, &g, &b);
		colour = pack(0, truncate_byte(255.0f * r), truncate_byte(255.0f * g), truncate_byte(255.0f * b));
	}
	// a line takes the surface's own texture, never an animation's frame
	system_texture *texture = get_system_texture(ctx.surface->texture);
	// Only additive lines go to the translucent store; others are drawn at once. Filters and
	// address modes still come from the context, so set_polygon_textures must have run for this
	// surface.
	if (flag(SURFACE_FLAG_ADDITIVE))
		add_translucent_textured_line(pair, texture, ctx.filter, ctx.mip_filter, ctx.address_u, ctx.address_v, colour, 1);
	else
	{
		commit_queued_d3d_states();
		draw_d3d_textured_line(pair, texture, colour);
	}
}

int address_mode(bool wrap)
{
	return wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
}

}  // namespace

// Fills the texture part of the context and touches no device state; queue_polygon_texture_stage
// passes the first texture's settings on. The second_pass flag is not set here and remains the
// caller's task.
void set_polygon_textures(const object_3d_surface &s)
{
	polygon_draw_context &c = polygon_context;
	c.texture = get_object_3d_surface_texture(s.texture, (s.flags & SURFACE_FLAG_TEXTURE_ANIMATION) != 0);
	c.address_u = address_mode(s.flags & SURFACE_FLAG_WRAP_U);
	c.address_v = address_mode(s.flags & SURFACE_FLAG_WRAP_V);
	c.filter = (s.flags & SURFACE_FLAG_LINEAR_FILTER) ? 2 : 1;
	c.mip_filter = (s.flags & SURFACE_FLAG_MIP_FILTER) ? 2 : 1;
	// Cleared first so that a texture left from the previous surface can't be drawn by
	// second_pass. The other second fields may keep old values, which go unread while this is
	// null.
	c.second_texture = nullptr;
	if (s.flags & SURFACE_FLAG_SECOND_TEXTURE)
	{
		c.second_texture = get_object_3d_surface_texture(s.second_texture, (s.flags & SURFACE_FLAG_SECOND_TEXTURE_ANIMATION) != 0);
		c.second_address_u = address_mode(s.flags & SURFACE_FLAG_SECOND_WRAP_U);
		c.second_address_v = address_mode(s.flags & SURFACE_FLAG_SECOND_WRAP_V);
		c.second_filter = (s.flags & SURFACE_FLAG_SECOND_LINEAR_FILTER) ? 2 : 1;
		c.second_mip_filter = (s.flags & SURFACE_FLAG_SECOND_MIP_FILTER) ? 2 : 1;
	}
}

// Reads the context, so it belongs after set_polygon_textures. The states are just queued, and
// take effect when a draw function commits them.
void queue_polygon_texture_stage(void)
{
	queue_d3d_texture(0, get_d3d_hardware_texture(ctx.texture));
	queue_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	queue_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, (std::uint32_t)ctx.address_u);
	queue_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, (std::uint32_t)ctx.address_v);
	queue_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, (std::uint32_t)ctx.filter);
	queue_d3d_texture_stage_state(0, D3DTSS_MINFILTER, (std::uint32_t)ctx.filter);
	queue_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, (std::uint32_t)ctx.mip_filter);
}

void queue_polygon_no_texture(void)
{
	queue_d3d_texture(0, nullptr);
	// Disabling the colour operation of stage 0 turns texture blending off, leaving the vertex
	// colours.
	queue_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// A nonzero return means all points lie beyond one same plane and the face can be skipped; a zero
// outcode_or means it needs no clip. Codes 1, 3, 1 return 1, so the face is out of view; codes 1,
// 2, 0 return 0 with an outcode_or of 3, so it must be clipped. With no points the return is 0xff.
int get_3d_face_outcodes(int point_count, const std::uint16_t *points, int first, int *outcode_or)
{
	int code_and = 0xff, code_or = 0;
	for (int i = 0; i < point_count; i++)
	{
		const int c = point_outcodes[first + points[i]];
		code_and &= c;
		code_or |= c;
	}
	*outcode_or = code_or;
	return code_and;
}

// The preset supplies the top byte for additive surfaces alone; others get the object's alpha.
std::uint32_t get_self_lit_surface_colour(std::uint32_t preset)
{
	const object_3d_colour &s = ctx.surface->colour;
	const bool additive = flag(SURFACE_FLAG_ADDITIVE);
	if (!sensor_view())
	{
		if (!additive)
			return pack(ctx.object_alpha, s.red, s.green, s.blue);
		// An additive surface fades by darkening, since its colour is added to what lies behind: a
		// red of 200 at a fraction of 0.25 adds 50.
		return (preset & 0xff000000u) | pack(0, truncate_byte(s.red * ctx.alpha_fraction), truncate_byte(s.green * ctx.alpha_fraction),
			truncate_byte(s.blue * ctx.alpha_fraction));
	}
	// In the sensor view even self-lit surfaces follow the ambient light.
	const light_colour &a = ambient_3d_light.colour;
	if (!additive)
		return pack(ctx.object_alpha, truncate_byte(s.red * a.red), truncate_byte(s.green * a.green), truncate_byte(s.blue * a.blue));
	// The weights add up to 1, so a grey keeps its level. Red 200, green 100, blue 0 gives 60 + 59
	// = 119 before the fade, which the ambient colour then tints.
	const float g = (0.3f * s.red + 0.59f * s.green + 0.11f * s.blue) * ctx.alpha_fraction;
	return (preset & 0xff000000u) | pack(0, truncate_byte(g * a.red), truncate_byte(g * a.green), truncate_byte(g * a.blue));
}

// The incoming alpha is kept and the fade goes into the colour, as for additive self-lit surfaces.
// The sensor view first reduces the colour to a grey tinted by the ambient light.
std::uint32_t get_second_texture_colour(std::uint32_t colour)
{
	const float f = ctx.alpha_fraction;
	if (!sensor_view())
		return (colour & 0xff000000u) | pack(0, truncate_byte((float)byte_of(colour, 16) * f), truncate_byte((float)byte_of(colour, 8) * f),
			truncate_byte((float)byte_of(colour, 0) * f));
	const light_colour &a = ambient_3d_light.colour;
	const float g = (0.3f * (float)byte_of(colour, 16) + 0.59f * (float)byte_of(colour, 8) + 0.11f * (float)byte_of(colour, 0)) * f;
	return (colour & 0xff000000u) | pack(0, truncate_byte(g * a.red), truncate_byte(g * a.green), truncate_byte(g * a.blue));
}

// For an animated surface the number names an animation, not a texture, and is first turned into
// that animation's current texture.
system_texture *get_object_3d_surface_texture(int texture, int animated)
{
	return get_system_texture(animated ? get_texture_animation_current_texture(texture) : texture);
}

// These entries just fix the flags of the shared routines. The unclipped forms do no clipping at
// all, so they suit faces whose combined outcode is zero.
void draw_3d_flat_polygon(int n) { flat_face(n, false, false); }
void draw_3d_clipped_flat_polygon(int n) { flat_face(n, true, false); }
void draw_3d_gouraud_polygon(int n) { gouraud_face(n, false, false); }
void draw_3d_clipped_gouraud_polygon(int n) { gouraud_face(n, true, false); }
void draw_3d_white_flat_polygon(int n) { flat_face(n, false, true); }
void draw_3d_clipped_white_flat_polygon(int n) { flat_face(n, true, true); }
void draw_3d_white_gouraud_polygon(int n) { gouraud_face(n, false, true); }
void draw_3d_clipped_white_gouraud_polygon(int n) { gouraud_face(n, true, true); }
void draw_3d_textured_polygon(int n) { textured_flat_face(n, false); }
void draw_3d_clipped_textured_polygon(int n) { textured_flat_face(n, true); }
void draw_3d_textured_gouraud_polygon(int n) { textured_gouraud_face(n, false, false); }
void draw_3d_textured_gouraud_specular_polygon(int n) { textured_gouraud_face(n, false, true); }
void draw_3d_clipped_textured_gouraud_polygon(int n) { textured_gouraud_face(n, true, true); }
void draw_3d_multitexture_polygon(int n) { multitexture_face(n, false, false); }
void draw_3d_clipped_multitexture_polygon(int n) { multitexture_face(n, true, false); }
void draw_3d_multitexture_gouraud_polygon(int n) { multitexture_face(n, false, true); }
void draw_3d_clipped_multitexture_gouraud_polygon(int n) { multitexture_face(n, true, true); }
// The count is ignored for lines, which take their two ends from the first two entries of the
// context's points.
void draw_3d_line(int) { flat_line(false, false); }
void draw_3d_clipped_line(int) { flat_line(true, false); }
void draw_3d_white_line(int) { flat_line(false, true); }
void draw_3d_clipped_white_line(int) { flat_line(true, true); }
void draw_3d_textured_line(int) { textured_line(false); }
void draw_3d_clipped_textured_line(int) { textured_line(true); }

// ---- shadows ----

void draw_3d_shadow_polygon(int point_count, const object_3d_surface *surface, const std::uint16_t *points)
{
	// Surfaces drawn with a depth bias cast no shadow here.
	if (surface->flags & SURFACE_FLAG_DEPTH_BIAS)
		return;
	int outcode_or;
	// A nonzero result means the polygon lies wholly beyond one plane. The combined outcode isn't
	// used further, as each triangle below brings its own.
	if (get_3d_polygon_point_outcodes(point_count, points, 0, &outcode_or))
		return;
	// The shading is set once for all the triangles, and the draw call uses the current colour, so
	// the caller has to set that beforehand.
	set_d3d_untextured_flat_shading();
	for (int t = 0; t < point_count - 2; t++)
	{
		int triangle_or;
		// Shadow points are indexed from 0, not from the context's base offset, so they must sit
		// at the start of the projected arrays.
		clip_vertex *list = link_3d_triangle_points(t, points, 0, &triangle_or);
		if (list && (list = clip_list(list, triangle_or, false, false)))
			draw_d3d_flat_polygon_current_colour(list);
	}
}

// Follows the same steps as the untextured shadow, but carries texture coordinates through the
// clipper, which therefore scales them by q and back.
void draw_3d_textured_shadow_polygon(int point_count, const object_3d_surface *surface, const std::uint16_t *points,
	const object_3d_texture_coordinate *texture_coordinates)
{
	if (surface->flags & SURFACE_FLAG_DEPTH_BIAS)
		return;
	int outcode_or;
	if (get_3d_polygon_point_outcodes(point_count, points, 0, &outcode_or))
		return;
	// The texture comes from the surface passed in, so the context's textures are neither read nor
	// changed.
	system_texture *texture = get_object_3d_surface_texture(surface->texture, (surface->flags & SURFACE_FLAG_TEXTURE_ANIMATION) != 0);
	set_d3d_textured_flat_shading(texture);
	for (int t = 0; t < point_count - 2; t++)
	{
		int triangle_or;
		clip_vertex *list = link_3d_textured_triangle_points(t, points, 0, texture_coordinates, &triangle_or);
		if (list && (list = clip_list(list, triangle_or, true, false)))
			draw_d3d_textured_polygon_current_colour(list, texture);
	}
}
