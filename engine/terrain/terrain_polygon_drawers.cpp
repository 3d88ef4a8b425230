// The terrain's polygon drawers. A polygon whose outcodes OR to zero goes straight into
// the triangle batch as one fan or strip; any other is cut into its triangles, and only
// the triangles that cross an edge or a plane are clipped. The families differ in shape
// (fan or strip), texture mapping (on the ground, or up a wall along x or along z), colour
// (the points' lit colours or the type's own colour lit by the points' normals) and in a
// second, blended detail texture laid over the first near the eye.

#include <algorithm>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/terrain/terrain_3d_draw.h"

namespace {

// Inlined into each family's drawer, where the family's variant is a constant: its
// mapping, colours and shape are then decided once, not at every vertex.
#define ALWAYS_INLINE inline __attribute__((always_inline))

// The detail layer lies one unit of the 16-bit depth in front of its ground, so that the
// depth test (less or equal) passes it on every pixel of the ground. At the ground's own
// depth it lost pixels along shared triangle edges: the layer and the ground are separate
// primitives with other textures, which the rasterizer may draw by its other path, and the
// depth each rounds there can come out a unit apart.
constexpr double detail_layer_depth_step = 1.0 / 65536.0;

enum texture_mappings
{
	MAPPING_PLANAR,
	MAPPING_SIDE_X,   // walls along z: u runs with z
	MAPPING_SIDE_Z,   // walls along x: u runs with x
};

// What sets one family apart from another: strip or fan order, one of texture_mappings, the type's
// colour instead of the points' own, and whether a detail layer follows.
struct drawer_variant
{
	bool strip;
	int mapping;
	bool type_colour;
	bool layered;
};

// Indexed by the drawer family, so the rows must keep the order of the TERRAIN_DRAWER_ constants.
// Being constexpr, a row is known when the drawer is compiled and its branches can be dropped.
constexpr drawer_variant variants[NUM_TERRAIN_DRAWER_FAMILIES] = {
	{false, MAPPING_PLANAR, false, false},   // none
	{false, MAPPING_PLANAR, false, false},   // plain fan
	{true, MAPPING_PLANAR, false, false},    // plain strip
	{true, MAPPING_SIDE_X, false, false},
	{true, MAPPING_SIDE_Z, false, false},
	{false, MAPPING_PLANAR, true, false},    // coloured fan
	{true, MAPPING_PLANAR, true, false},
	{true, MAPPING_SIDE_X, true, false},
	{true, MAPPING_SIDE_Z, true, false},
	{false, MAPPING_PLANAR, false, true},    // layered fan
	{true, MAPPING_PLANAR, false, true},
	{true, MAPPING_SIDE_X, false, true},
	{true, MAPPING_SIDE_Z, false, true},
	{false, MAPPING_PLANAR, true, true},     // layered coloured fan
	{true, MAPPING_PLANAR, true, true},
	{true, MAPPING_SIDE_X, true, true},
	{true, MAPPING_SIDE_Z, true, true},
};

// Point indices are two bytes wide in some sectors and one in others: with word set, k = 3 reads
// bytes 6 and 7, otherwise byte 3.
ALWAYS_INLINE int polygon_point(const std::uint8_t *points, int k, bool word)
{
	return word ? (int)read_terrain_uint16(points + k * 2) : points[k];
}

float point_height(int p)
{
	return decode_terrain_3d_height(get_terrain_3d_point_height_word(current_terrain_3d_sector, p));
}

// x and z are the sector's stored position units while point_height is decoded, so a wall's v
// needs a scale of its own. On flat ground height_scale is not used.
ALWAYS_INLINE void get_texture_coordinates(int p, int mapping, float scale, float height_scale, float *u, float *v)
{
	const float x = (float)get_terrain_3d_point_x(current_terrain_3d_sector, p);
	const float z = (float)get_terrain_3d_point_z(current_terrain_3d_sector, p);
	switch (mapping)
	{
		case MAPPING_SIDE_X:
			*u = z * scale;
			*v = point_height(p) * height_scale;
			break;
		case MAPPING_SIDE_Z:
			*u = x * scale;
			*v = point_height(p) * height_scale;
			break;
		default:
			*u = x * scale;
			*v = z * scale;
			break;
	}
}

// Packed as alpha, red, green, blue from the top byte down, the layout of a Direct3D diffuse
// colour.
std::uint32_t point_colour(int p)
{
	const terrain_point_record &r = terrain_point_records[p];
	return (std::uint32_t)r.alpha << 24 | (std::uint32_t)r.red << 16 | (std::uint32_t)r.green << 8 | r.blue;
}

// The type's colour lit by the point's normal; a factor above 1.0 is held at a byte.
std::uint32_t type_colour(int p)
{
	const terrain_light &l = terrain_light_table[terrain_point_records[p].normal_index];
	const terrain_type_3d &t = *current_terrain_type;
	return (std::uint32_t)make_d3d_colour_byte(t.red * l.red) << 16 | (std::uint32_t)make_d3d_colour_byte(t.green * l.green) << 8
		| (std::uint32_t)make_d3d_colour_byte(t.blue * l.blue);
}

// The alpha says how strongly the detail shows at this point. The light colour is joined with OR,
// so its own top byte has to be zero or it would alter that alpha.
std::uint32_t second_layer_colour(int p)
{
	const terrain_point_record &r = terrain_point_records[p];
	return (std::uint32_t)r.alpha << 24 | terrain_light_table[r.normal_index].colour;
}

// ---- clipped polygons, triangle by triangle ----

// The three clip vertices of a triangle, linked in the polygon vertex buffer.
clip_vertex *build_terrain_3d_triangle(const int corners[3], const drawer_variant &variant)
{
	// Reads the per-point arrays already filled for the current sector, and overwrites the first
	// three entries of the shared polygon buffer.
	const terrain_type_3d &t = *current_terrain_type;
	for (int i = 0; i < 3; i++)
	{
		const int p = corners[i];
		clip_vertex &c = polygon_vertex_buffer[i];
		c.x = view_points[p].x;
		c.y = view_points[p].y;
		c.z = projected_points[p].z;
		c.q = projected_points[p].q;
		c.screen_x = projected_points[p].screen_x;
		c.screen_y = projected_points[p].screen_y;
		c.outcode = point_outcodes[p];
		c.specular = 0;
		c.fog = terrain_point_records[p].fog;
		c.terrain = terrain_point_records[p].normal_index;
		// Families with type colours replace this value afterwards through
		// colour_terrain_3d_triangle.
		c.colour = point_colour(p);
		get_texture_coordinates(p, variant.mapping, t.texture_scale, t.height_texture_scale, &c.u, &c.v);
		// The second texture set is written only for layered variants; in the others these fields
		// keep older values and must not be read.
		if (variant.layered)
		{
			get_texture_coordinates(p, MAPPING_PLANAR, t.texture2_scale, t.height_texture2_scale, &c.u2, &c.v2);
			c.colour2 = second_layer_colour(p);
		}
		// The clippers work on a linked list, and the null ends it.
		c.next = i < 2 ? &polygon_vertex_buffer[i + 1] : nullptr;
	}
	return polygon_vertex_buffer;
}

// The type's own colours on a built triangle.
void colour_terrain_3d_triangle(clip_vertex *list, const int corners[3])
{
	for (int i = 0; i < 3; i++, list = list->next)
		list->colour = type_colour(corners[i]);
}

// The clipped triangle's detail layer, when any of its corners shows it.
void store_terrain_3d_triangle_second_layer(const clip_vertex *list)
{
	// Clipping can add corners, so they are counted anew. If the alpha is zero at every corner the
	// layer would be invisible, and nothing is stored.
	int n = 0;
	bool shown = false;
	for (const clip_vertex *c = list; c; c = c->next)
	{
		n++;
		shown = shown || (c->colour2 >> 24) != 0;
	}
	if (!shown || n < 3)
		return;
	// Room for all n vertices is made before the write pointer is fetched, so that the whole fan
	// goes into one batch.
	make_room_in_terrain_3d_vertex_batches(n);
	tl_vertex *v = get_terrain_3d_vertex_batch_vertices();
	for (const clip_vertex *c = list; c; c = c->next, v++)
	{
		v->x = c->screen_x;
		v->y = c->screen_y;
		// Depth falls as q grows, that is towards the eye; taking off one more step puts the layer
		// just in front of the ground.
		v->z = (float)(d3d_zbuffer_constant - c->q - detail_layer_depth_step);
		v->rhw = c->q;
		v->diffuse = c->colour2;
		v->specular = 0;
		v->u = c->u2;
		v->v = c->v2;
	}
	add_terrain_3d_vertex_fan_batch(n, current_terrain_type->texture2);
}

// Cuts a polygon of n points into n - 2 triangles and clips each by itself. With five points a fan
// gives (0,1,2), (0,2,3), (0,3,4) and a strip (0,1,2), (3,2,1), (2,3,4).
void draw_terrain_3d_clipped_polygon(int n, bool word, const drawer_variant &variant)
{
	const std::uint8_t *points = current_terrain_3d_polygon_points;
	for (int k = 0; k <= n - 3; k++)
	{
		int corners[3];
		if (!variant.strip)
		{
			corners[0] = polygon_point(points, 0, word);
			corners[1] = polygon_point(points, k + 1, word);
			corners[2] = polygon_point(points, k + 2, word);
		}
		else
		{
			corners[0] = polygon_point(points, k, word);
			corners[1] = polygon_point(points, k + 1, word);
			corners[2] = polygon_point(points, k + 2, word);
			// Every second triangle of a strip runs the other way round; swapping two corners
			// gives all of them the same winding.
			if (k & 1)
				std::swap(corners[0], corners[2]);
		}
		int outcode = 0;
		// Skips a triangle whose corners all lie outside the same edge or plane; otherwise outcode
		// receives every edge and plane that some corner crosses.
		if (!get_terrain_3d_triangle_outcodes(corners[0], corners[1], corners[2], &outcode))
			continue;
		clip_vertex *list = build_terrain_3d_triangle(corners, variant);
		// Done before clipping, so that the corners made by the cuts get their colour from the
		// type's colours.
		if (variant.type_colour)
			colour_terrain_3d_triangle(list, corners);
		if (outcode)
		{
			// Corners made by clipping come from a shared pool. It can be emptied for each
			// triangle because the previous one has already been passed on for drawing.
			reset_3d_clip_vertex_pool();
			// The far and near planes come before the screen edges. Each cut gets the outcode by
			// address, so the later tests see the value it leaves, and a null list means that
			// nothing of the triangle remains.
			if (outcode & CLIP_FAR)
			{
				list = variant.layered ? clip_3d_multitexture_polygon_to_far_plane(list, &outcode) : clip_3d_polygon_to_far_plane(list, &outcode);
				if (!list)
					continue;
			}
			if (outcode & CLIP_NEAR)
			{
				list = variant.layered ? clip_3d_multitexture_polygon_to_near_plane(list, &outcode) : clip_3d_polygon_to_near_plane(list, &outcode);
				if (!list)
					continue;
			}
			if (outcode)
			{
				if (variant.layered)
				{
					// Screen edges are cut in screen space, where u x q runs linearly but u does
					// not. With u = 0 at depth 1 and u = 1 at depth 2, the middle has u x q = 0.25
					// and q = 0.75, so u = 1/3 and not 1/2. The coordinates are multiplied back
					// afterwards.
					multiply_multitexture_coordinates_by_q(list);
					list = clip_3d_multitexture_polygon_to_screen_edges(list, outcode);
					if (!list)
						continue;
					multiply_multitexture_coordinates_by_z(list);
				}
				else
				{
					multiply_texture_coordinates_by_q(list);
					list = clip_3d_polygon_to_screen_edges(list, outcode);
					if (!list)
						continue;
					multiply_texture_coordinates_by_z(list);
				}
			}
		}
		// The ground is drawn from the same clipped list as its detail layer, so both cover the
		// same outline.
		draw_d3d_textured_lit_fogged_polygon(list, 0);
		if (variant.layered)
			store_terrain_3d_triangle_second_layer(list);
	}
}

// ---- whole polygons ----

// A point's screen place and depth.
void set_projected_vertex(tl_vertex &v, int p, double depth_step = 0.0)
{
	const object_3d_projected_point &pp = projected_points[p];
	v.x = pp.screen_x;
	v.y = pp.screen_y;
	v.z = (float)(d3d_zbuffer_constant - pp.q - depth_step);
	v.rhw = pp.q;
}

// For polygons that need no clipping: the points go out in their stored order, with their
// projected places unchanged, and n points make n - 2 triangles.
ALWAYS_INLINE void draw_terrain_3d_polygon(int n, bool word, const drawer_variant &variant)
{
	if (n < 3)
		return;
	const std::uint8_t *points = current_terrain_3d_polygon_points;
	const terrain_type_3d &t = *current_terrain_type;
	tl_vertex *v = get_d3d_triangle_vertices();
	for (int i = 0; i < n; i++)
	{
		const int p = polygon_point(points, i, word);
		set_projected_vertex(v[i], p);
		v[i].diffuse = variant.type_colour ? type_colour(p) : point_colour(p);
		// Direct3D takes the vertex fog factor from the alpha of the specular colour.
		v[i].specular = (std::uint32_t)terrain_point_records[p].fog << 24;
		get_texture_coordinates(p, variant.mapping, t.texture_scale, t.height_texture_scale, &v[i].u, &v[i].v);
	}
	if (variant.strip)
		commit_d3d_triangle_strip(n);
	else
		commit_d3d_triangle_fan(n);
}

// The alphas joined by OR: zero only if all of them are zero. It answers whether the layer shows
// at all and is no maximum, as 0x10 and 0x20 give 0x30.
ALWAYS_INLINE int polygon_second_layer_alpha(int n, const std::uint8_t *points, bool word)
{
	int alpha = 0;
	for (int i = 0; i < n; i++)
		alpha |= terrain_point_records[polygon_point(points, i, word)].alpha;
	return alpha;
}

// Repeats the polygon's points with the detail colours and a slightly nearer depth. The shape
// stays a strip or a fan like the ground's, so that both are split along the same diagonals.
ALWAYS_INLINE void store_terrain_3d_polygon_second_layer(int n, bool word, const drawer_variant &variant)
{
	const std::uint8_t *points = current_terrain_3d_polygon_points;
	const terrain_type_3d &t = *current_terrain_type;
	make_room_in_terrain_3d_vertex_batches(n);
	tl_vertex *v = get_terrain_3d_vertex_batch_vertices();
	for (int i = 0; i < n; i++)
	{
		const int p = polygon_point(points, i, word);
		set_projected_vertex(v[i], p, detail_layer_depth_step);
		v[i].diffuse = second_layer_colour(p);
		v[i].specular = 0;
		// the wall forms lay the detail with the base texture's scales, up the wall
		if (variant.mapping == MAPPING_PLANAR)
			get_texture_coordinates(p, MAPPING_PLANAR, t.texture2_scale, t.height_texture2_scale, &v[i].u, &v[i].v);
		else
			get_texture_coordinates(p, variant.mapping, t.texture_scale, t.height_texture_scale, &v[i].u, &v[i].v);
	}
	if (variant.strip)
		add_terrain_3d_vertex_strip_batch(n, t.texture2);
	else
		add_terrain_3d_vertex_fan_batch(n, t.texture2);
}

// The detail pass costs as many vertices again, so it is left out where no point has any alpha.
ALWAYS_INLINE void draw_terrain_3d_layered_polygon(int n, bool word, const drawer_variant &variant)
{
	if (n < 3)
		return;
	draw_terrain_3d_polygon(n, word, variant);
	if (polygon_second_layer_alpha(n, current_terrain_3d_polygon_points, word))
		store_terrain_3d_polygon_second_layer(n, word, variant);
}

// The families' entries: one drawer for each family and index width.
template <int FAMILY, bool WORD>
void clipped_drawer(int n)
{
	draw_terrain_3d_clipped_polygon(n, WORD, variants[FAMILY]);
}

template <int FAMILY, bool WORD>
void unclipped_drawer(int n)
{
	// FAMILY is a template argument, so this choice is fixed for each instance.
	if (variants[FAMILY].layered)
		draw_terrain_3d_layered_polygon(n, WORD, variants[FAMILY]);
	else
		draw_terrain_3d_polygon(n, WORD, variants[FAMILY]);
}

template <int FAMILY>
terrain_drawer_family make_family(void)
{
	// Four instances in the order clipped word, clipped byte, unclipped word, unclipped byte. It
	// must agree with the field order of terrain_drawer_family, since the list is positional.
	return {clipped_drawer<FAMILY, true>, clipped_drawer<FAMILY, false>, unclipped_drawer<FAMILY, true>, unclipped_drawer<FAMILY, false>};
}

// Returns 0 when one bit is set at every point, that is when all of them lie beyond the same edge
// or plane. Codes 1 and 3 share bit 1 and are rejected; codes 1 and 2 share none and give the OR
// 3, so clipping is needed. With no points, "all" keeps 0xff and the answer is 0.
int polygon_outcodes(int n, const std::uint8_t *points, bool word, int *outcode_or)
{
	int all = 0xff, any = 0;
	for (int i = 0; i < n; i++)
	{
		const int code = point_outcodes[polygon_point(points, i, word)];
		all &= code;
		any |= code;
	}
	if (all)
		return 0;
	*outcode_or = any;
	return 1;
}

}  // namespace

// The result 0 means nothing to draw, and *outcode_or is then left as it was. On 1 it is zero for
// a polygon that needs no clipping.
int get_terrain_3d_polygon_outcodes_word(int point_count, const std::uint8_t *points, int *outcode_or)
{
	return polygon_outcodes(point_count, points, true, outcode_or);
}

int get_terrain_3d_polygon_outcodes_byte(int point_count, const std::uint8_t *points, int *outcode_or)
{
	return polygon_outcodes(point_count, points, false, outcode_or);
}

// The same rule as for whole polygons, for three point numbers; *outcode_or is written only when 1
// is returned.
int get_terrain_3d_triangle_outcodes(int a, int b, int c, int *outcode_or)
{
	if (point_outcodes[a] & point_outcodes[b] & point_outcodes[c])
		return 0;
	*outcode_or = point_outcodes[a] | point_outcodes[b] | point_outcodes[c];
	return 1;
}

// Nonzero when at least one point shows the detail layer; use it only as a yes or no.
int get_terrain_3d_polygon_second_layer_alpha_word(int point_count, const std::uint8_t *points)
{
	return polygon_second_layer_alpha(point_count, points, true);
}

int get_terrain_3d_polygon_second_layer_alpha_byte(int point_count, const std::uint8_t *points)
{
	return polygon_second_layer_alpha(point_count, points, false);
}

// ---- whole polygons through the polygon buffer, and the inspection lines ----

namespace {

// Fills the shared polygon buffer with a whole polygon, mapped flat on the ground. Any later
// build, of a triangle too, overwrites it, so draw it first. Fewer than 3 points or more than the
// buffer holds give null and leave the buffer untouched.
clip_vertex *build_polygon(int n, bool word)
{
	if (n < 3 || n > POLYGON_VERTEX_BUFFER_SIZE)
		return nullptr;
	const std::uint8_t *points = current_terrain_3d_polygon_points;
	const terrain_type_3d &t = *current_terrain_type;
	for (int i = 0; i < n; i++)
	{
		const int p = polygon_point(points, i, word);
		clip_vertex &c = polygon_vertex_buffer[i];
		// Clears what is not set below, such as the specular colour and the second texture set,
		// which may remain from an earlier triangle.
		c = {};
		c.x = view_points[p].x;
		c.y = view_points[p].y;
		c.z = projected_points[p].z;
		c.q = projected_points[p].q;
		c.screen_x = projected_points[p].screen_x;
		c.screen_y = projected_points[p].screen_y;
		c.outcode = point_outcodes[p];
		c.fog = terrain_point_records[p].fog;
		c.terrain = terrain_point_records[p].normal_index;
		c.colour = point_colour(p);
		get_texture_coordinates(p, MAPPING_PLANAR, t.texture_scale, t.height_texture_scale, &c.u, &c.v);
		c.next = i + 1 < n ? &polygon_vertex_buffer[i + 1] : nullptr;
	}
	return polygon_vertex_buffer;
}

}  // namespace

clip_vertex *build_terrain_3d_polygon_word(int point_count)
{
	return build_polygon(point_count, true);
}

clip_vertex *build_terrain_3d_polygon_byte(int point_count)
{
	return build_polygon(point_count, false);
}

// Draws what build_terrain_3d_polygon_word or _byte has just put into the buffer, and point_count
// must be the same as there. The points are taken in fan order.
void draw_terrain_3d_polygon_buffer(int point_count)
{
	if (point_count < 3 || point_count > POLYGON_VERTEX_BUFFER_SIZE)
		return;
	int outcode_and = 0xff, outcode = 0;
	for (int i = 0; i < point_count; i++)
	{
		outcode_and &= polygon_vertex_buffer[i].outcode;
		outcode |= polygon_vertex_buffer[i].outcode;
	}
	// All points lie beyond one common edge or plane.
	if (outcode_and)
		return;
	clip_vertex *list = polygon_vertex_buffer;
	if (outcode)
	{
		reset_3d_clip_vertex_pool();
		// The assignment inside the condition replaces the list with the clipped one, and null
		// ends the drawing because nothing is left. The same pattern serves the near plane and the
		// screen edges.
		if (outcode & CLIP_FAR && !(list = clip_3d_polygon_to_far_plane(list, &outcode)))
			return;
		if (outcode & CLIP_NEAR && !(list = clip_3d_polygon_to_near_plane(list, &outcode)))
			return;
		if (outcode)
		{
			// The coordinates are brought to a form that is linear on the screen for this cut and
			// restored after it, as in the clipped triangles above.
			multiply_texture_coordinates_by_q(list);
			if (!(list = clip_3d_polygon_to_screen_edges(list, outcode)))
				return;
			multiply_texture_coordinates_by_z(list);
		}
	}
	draw_terrain_3d_clip_vertices_as_fan(list);
}

// Walks the list twice, first to count and then to write, since the fan is committed with its
// exact length. Lists of fewer than three vertices draw nothing.
void draw_terrain_3d_clip_vertices_as_fan(const clip_vertex *list)
{
	int n = 0;
	for (const clip_vertex *c = list; c; c = c->next)
		n++;
	if (n < 3)
		return;
	tl_vertex *v = get_d3d_triangle_vertices();
	for (const clip_vertex *c = list; c; c = c->next, v++)
	{
		v->x = c->screen_x;
		v->y = c->screen_y;
		v->z = (float)(d3d_zbuffer_constant - c->q);
		v->rhw = c->q;
		v->diffuse = c->colour;
		v->specular = (std::uint32_t)c->fog << 24;
		v->u = c->u;
		v->v = c->v;
	}
	commit_d3d_triangle_fan(n);
}

// Sends a single line through the polygon clippers as a list of two vertices. The pair is zeroed,
// so its second vertex already ends the list.
void draw_terrain_3d_edge(int a, int b)
{
	clip_vertex pair[2] = {};
	const int points[2] = {a, b};
	for (int i = 0; i < 2; i++)
	{
		clip_vertex &c = pair[i];
		const int p = points[i];
		c.x = view_points[p].x;
		c.y = view_points[p].y;
		c.z = projected_points[p].z;
		c.q = projected_points[p].q;
		c.screen_x = projected_points[p].screen_x;
		c.screen_y = projected_points[p].screen_y;
		c.outcode = point_outcodes[p];
	}
	// Both ends lie beyond the same edge or plane, so no part of the line can be seen.
	if (pair[0].outcode & pair[1].outcode)
		return;
	pair[0].next = &pair[1];
	int outcode = pair[0].outcode | pair[1].outcode;
	clip_vertex *list = pair;
	if (outcode)
	{
		reset_3d_clip_vertex_pool();
		if (outcode & CLIP_FAR && !(list = clip_3d_polygon_to_far_plane(list, &outcode)))
			return;
		if (outcode & CLIP_NEAR && !(list = clip_3d_polygon_to_near_plane(list, &outcode)))
			return;
		// No scaling by q is needed around this cut, because the line has no texture.
		if (outcode && !(list = clip_3d_polygon_to_screen_edges(list, outcode)))
			return;
	}
	// Changes the drawing state and does not put it back; whatever is drawn next has to set its
	// own.
	set_d3d_untextured_flat_shading();
	draw_d3d_flat_line(list, 0x000000);
}

// Draws all three sides of each triangle, so inner edges come twice: a strip of four points gives
// 2 triangles and 6 lines for its 5 edges.
void draw_terrain_3d_strip_outline(int point_count, int word)
{
	const std::uint8_t *points = current_terrain_3d_polygon_points;
	for (int k = 0; k + 2 < point_count; k++)
	{
		const int a = polygon_point(points, k, word), b = polygon_point(points, k + 1, word), c = polygon_point(points, k + 2, word);
		draw_terrain_3d_edge(a, b);
		draw_terrain_3d_edge(b, c);
		draw_terrain_3d_edge(c, a);
	}
}

// Fills the table through which the families' drawers are reached, so it has to run before any
// terrain is drawn. The entry for no drawer keeps null pointers and must not be called. A new
// family needs a line here and a row at the same index in variants.
void initialise_terrain_3d_polygon_drawers(void)
{
	terrain_drawer_families[TERRAIN_DRAWER_NONE] = {};
	terrain_drawer_families[TERRAIN_DRAWER_PLAIN_FAN] = make_family<TERRAIN_DRAWER_PLAIN_FAN>();
	terrain_drawer_families[TERRAIN_DRAWER_PLAIN_STRIP] = make_family<TERRAIN_DRAWER_PLAIN_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_SIDE_X_STRIP] = make_family<TERRAIN_DRAWER_SIDE_X_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_SIDE_Z_STRIP] = make_family<TERRAIN_DRAWER_SIDE_Z_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_COLOURED_FAN] = make_family<TERRAIN_DRAWER_COLOURED_FAN>();
	terrain_drawer_families[TERRAIN_DRAWER_COLOURED_STRIP] = make_family<TERRAIN_DRAWER_COLOURED_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_COLOURED_SIDE_X_STRIP] = make_family<TERRAIN_DRAWER_COLOURED_SIDE_X_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_COLOURED_SIDE_Z_STRIP] = make_family<TERRAIN_DRAWER_COLOURED_SIDE_Z_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_FAN] = make_family<TERRAIN_DRAWER_LAYERED_FAN>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_STRIP] = make_family<TERRAIN_DRAWER_LAYERED_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_SIDE_X_STRIP] = make_family<TERRAIN_DRAWER_LAYERED_SIDE_X_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_SIDE_Z_STRIP] = make_family<TERRAIN_DRAWER_LAYERED_SIDE_Z_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_COLOURED_FAN] = make_family<TERRAIN_DRAWER_LAYERED_COLOURED_FAN>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_COLOURED_STRIP] = make_family<TERRAIN_DRAWER_LAYERED_COLOURED_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_X_STRIP] = make_family<TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_X_STRIP>();
	terrain_drawer_families[TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_Z_STRIP] = make_family<TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_Z_STRIP>();
}
