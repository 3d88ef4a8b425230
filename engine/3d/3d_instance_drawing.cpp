/*
 * Draws placed objects with their trees of sub-objects, tests whether they are in view, and gives
 * the scene lists a table of functions to reach all this. An instance's view position is worked
 * out first, since visibility, level of detail, fog and drawing read it. Each object then goes
 * through the same steps: view matrix and draw record, box test, lighting, point transform, and a
 * walk over its surfaces that hands each face to a drawer through polygon_context. The drawing
 * state, draw record, light records and view matrix are shared globals, so one object must be
 * finished before the next is set up.
 */
#include "engine/3d/3d_instance_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_animated_objects.h"
#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_near_objects.h"
#include "engine/3d/3d_object_polygons.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_smoke_trails.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"

// When 0, draw_object_3d_instance asks for the approximation at distance 0 whatever the real
// depth.
int object_3d_level_of_detail_enabled = 1;
object_3d_draw_record object_3d_draw;
// Refilled from the start by each make_object_3d_light_records call, so a list built here lasts
// only until the next object or sub-object is set up.
light_3d object_3d_light_records[MAX_OBJECT_3D_LIGHT_RECORDS];
object_3d_drawing_state object_3d_drawing;

namespace {

object_3d_drawing_state &state = object_3d_drawing;

float dot(const vec3d &a, const vec3d &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Row i of an attitude is the object's own axis i in world terms; row 2 of the viewpoint's is the
// direction of view.
vec3d row(const matrix3x3 m, int i)
{
	return {m[i][0], m[i][1], m[i][2]};
}

// A local point placed by a matrix (row vector times matrix).
vec3d times(const vec3d &p, const matrix3x3 m)
{
	vec3d r;
	return *multiply_matrix3x3_vec3d(&r, m, &p);
}

// A world vector in the axes whose rows are given.
vec3d into_axes(const vec3d &v, const matrix3x3 m)
{
	vec3d r;
	return *multiply_transpose_matrix3x3_vec3d(&r, m, &v);
}

// The matrices are plain arrays, which cannot be assigned, so the nine floats are copied as one
// run.
void copy_matrix(matrix3x3 out, const matrix3x3 in)
{
	std::copy(&in[0][0], &in[0][0] + 9, &out[0][0]);
}

// ---- surface set-up for the loops ----

struct surface_cursor
{
	// Packed lists that run through the whole object, not per surface. Nothing stores where a
	// face's entries begin; that is known only by stepping past every face before it.
	const std::uint8_t *counts;
	const std::uint16_t *points;
	const object_3d_texture_coordinate *texture_coordinates;
	const std::uint16_t *point_normals;
	const std::uint16_t *face_normals;
	const float *plane_distances;

	explicit surface_cursor(const object_3d &o)
		: counts(o.polygon_point_counts), points(o.point_indices), texture_coordinates(o.texture_coordinates),
		  point_normals(o.point_normal_indices), face_normals(o.face_normal_indices), plane_distances(o.face_plane_distances)
	{
	}

	// Moves past one face of n points. A smooth, textured quad with a second texture uses 1 count,
	// 4 points, 1 face normal, 1 plane distance, 4 point normals and 8 texture coordinates; a
	// plain untextured line uses only 1 count and 2 points.
	void advance(int n, std::uint32_t flags)
	{
		const bool smooth = flags & SURFACE_FLAG_SMOOTH;
		counts++;
		points += n;
		// A smooth surface stores a normal and plane distance even for a two-point face, so the
		// test must match the loops' own "face" condition.
		if (n > 2 || smooth)
		{
			face_normals++;
			plane_distances++;
		}
		if (smooth)
			point_normals += n;
		if (flags & SURFACE_FLAG_TEXTURED)
			texture_coordinates += (flags & SURFACE_FLAG_SECOND_TEXTURE) ? 2 * n : n;
	}
};

// Copies what stays the same for all faces of the object. state.alpha, state.alpha_fraction and
// state.second_pass must already be those of this object, as they are taken here once and not read
// again by the loops.
void set_context_object(const object_3d &o, const object_3d_draw_record *record)
{
	polygon_draw_context &c = polygon_context;
	c.lit_normal_base = record->first_point;
	c.object_alpha = state.alpha;
	c.alpha_fraction = state.alpha_fraction;
	c.second_pass = state.second_pass;
	c.eye = record->eye;
	c.lights = record->lights;
	c.object_points = o.points;
}

// Points the context at the cursor's current entries without copying them, so it must be called
// again for each face before its drawer.
void set_context_face(const surface_cursor &f)
{
	polygon_draw_context &c = polygon_context;
	c.points = f.points;
	c.texture_coordinates = f.texture_coordinates;
	c.normals = f.point_normals;
	// A line has no face normal: its cursor already stands at the next face's, or past the
	// end of the list (an object of lines alone has none).
	c.face_normal = *f.counts > 2 ? *f.face_normals : 0;
}

// The face the loops are at, for get_object_3d_face_facing.
const surface_cursor *current_face;
// Where the object's entries begin in facing_values; the face normal index is added to it.
int current_first_point;

// Leaves the cursor and first point in the two variables above, because get_object_3d_face_facing
// takes no arguments and reads them from there.
float face_facing(const surface_cursor &f, int first)
{
	current_face = &f;
	current_first_point = first;
	return get_object_3d_face_facing();
}

// Two drawers for the same kind of face: unclipped for one wholly inside the view, clipped for one
// that crosses an edge of it.
struct surface_drawers
{
	object_3d_polygon_drawer clipped, unclipped;
};

// The textured set's drawers for a polygon of n points on a surface.
surface_drawers textured_drawers(std::uint32_t flags, int n, int specular)
{
	const bool smooth = flags & SURFACE_FLAG_SMOOTH, textured = flags & SURFACE_FLAG_TEXTURED;
	// Only a line on a surface that is not smooth is drawn as a line; a two-point face on a smooth
	// surface goes on to the polygon drawers below.
	if (n == 2 && !smooth)
		return textured ? surface_drawers{draw_3d_clipped_textured_line, draw_3d_textured_line} : surface_drawers{draw_3d_clipped_line, draw_3d_line};
	// Tested before the plain textured case, since a surface with a second texture has the
	// textured flag as well and would otherwise lose its second texture.
	if (textured && (flags & SURFACE_FLAG_SECOND_TEXTURE))
		return smooth ? surface_drawers{draw_3d_clipped_multitexture_gouraud_polygon, draw_3d_multitexture_gouraud_polygon}
					  : surface_drawers{draw_3d_clipped_multitexture_polygon, draw_3d_multitexture_polygon};
	// Specular changes only the unclipped smooth drawer here; the clipped one is the same either
	// way and the context carries the specular flag.
	if (textured)
		return smooth ? surface_drawers{draw_3d_clipped_textured_gouraud_polygon,
							specular ? draw_3d_textured_gouraud_specular_polygon : draw_3d_textured_gouraud_polygon}
					  : surface_drawers{draw_3d_clipped_textured_polygon, draw_3d_textured_polygon};
	return smooth ? surface_drawers{draw_3d_clipped_gouraud_polygon, draw_3d_gouraud_polygon}
				  : surface_drawers{draw_3d_clipped_flat_polygon, draw_3d_flat_polygon};
}

surface_drawers white_drawers(std::uint32_t flags, int n)
{
	if (n == 2 && !(flags & SURFACE_FLAG_SMOOTH))
		return {draw_3d_clipped_white_line, draw_3d_white_line};
	return (flags & SURFACE_FLAG_SMOOTH) ? surface_drawers{draw_3d_clipped_white_gouraud_polygon, draw_3d_white_gouraud_polygon}
										 : surface_drawers{draw_3d_clipped_white_flat_polygon, draw_3d_white_flat_polygon};
}

// The animated objects' form draws every face whatever its facing (displaced points leave
// the stored face planes), shades flat surfaces flat and draws textured lines always.
void textured_surface_loop(int object, object_3d_draw_record *record, bool clipped, bool animated = false)
{
	const object_3d &o = objects_3d_data[object];
	surface_cursor f(o);
	const int first = record->first_point;
	set_context_object(o, record);
	for (int si = 0; si < o.number_of_surfaces; si++)
	{
		const object_3d_surface &s = o.surfaces[si];
		polygon_context.surface = &s;
		// Set for each surface, so that a surface with a depth bias does not pass it on to the
		// next one in the loop.
		d3d_zbuffer_constant = (s.flags & SURFACE_FLAG_DEPTH_BIAS) ? OBJECT_3D_DEPTH_BIAS_CONSTANT : 1.0;
		const int specular = s.specular ? 1 : 0;
		polygon_context.specular = specular;
		clear_queued_d3d_states();
		queue_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, (std::uint32_t)specular);
		const bool smooth = s.flags & SURFACE_FLAG_SMOOTH;
		queue_d3d_render_state(D3DRENDERSTATE_SHADEMODE, (animated && !smooth) ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
		if (s.flags & SURFACE_FLAG_TEXTURED)
		{
			set_polygon_textures(s);
			queue_polygon_texture_stage();
		}
		else
			queue_polygon_no_texture();
		for (int p = 0; p < s.number_of_polygons; p++)
		{
			const int n = *f.counts;
			// Whether the face has a plane to test. A plain line has none, and its cursor may
			// stand past the end of the plane list, so face_facing must not be called for it.
			const bool face = n > 2 || smooth;
			bool draw = true;
			if (!animated && n == 2 && !smooth && (s.flags & SURFACE_FLAG_TEXTURED) && !d3d_state.textured_lines)
				draw = false;
			// Above zero the face is turned away and is skipped; exactly zero is still drawn.
			if (draw && !animated && face && face_facing(f, first) > 0.0f)
				draw = false;
			if (draw)
			{
				set_context_face(f);
				const surface_drawers d = textured_drawers(s.flags, n, specular);
				if (clipped)
				{
					int outcode_or;
					// A result other than 0 means that all the points lie beyond one same edge, so
					// the face cannot show. Otherwise outcode_or gathers every edge that some
					// point is beyond: 0 means wholly inside, and the cheaper unclipped drawer
					// will do.
					if (!get_3d_face_outcodes(n, f.points, first, &outcode_or))
					{
						polygon_context.face_or = outcode_or;
						(outcode_or ? d.clipped : d.unclipped)(n);
					}
				}
				else
				{
					polygon_context.face_or = 0;
					d.unclipped(n);
				}
			}
			// Must run for skipped faces too, or every later face of the object would read the
			// wrong points, normals and texture coordinates.
			f.advance(n, s.flags);
		}
	}
}

// The form for when textures are switched off: additive textured surfaces keep their texture, and
// the rest are drawn white. It walks the cursor and tests facing as the textured loop does, but
// leaves out specular.
void untextured_surface_loop(int object, object_3d_draw_record *record, bool clipped)
{
	const object_3d &o = objects_3d_data[object];
	surface_cursor f(o);
	const int first = record->first_point;
	set_context_object(o, record);
	for (int si = 0; si < o.number_of_surfaces; si++)
	{
		const object_3d_surface &s = o.surfaces[si];
		polygon_context.surface = &s;
		polygon_context.specular = 0;
		clear_queued_d3d_states();
		queue_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
		const bool smooth = s.flags & SURFACE_FLAG_SMOOTH;
		const bool textured = s.flags & SURFACE_FLAG_TEXTURED;
		// The additive flag counts only on a textured surface; without a texture the surface is
		// treated as plain white.
		const bool additive = textured && (s.flags & SURFACE_FLAG_ADDITIVE);
		bool drawn = true;
		if (textured)
			set_polygon_textures(s);
		if (additive)
			queue_polygon_texture_stage();
		else
		{
			queue_polygon_no_texture();
			// only opaque textures show, in white
			drawn = !textured || (polygon_context.texture && polygon_context.texture->type == TEXTURE_TYPE_COLOUR);
		}
		// The polygons are walked even when drawn is false, because the cursor has to pass this
		// surface's entries to reach the next surface's.
		for (int p = 0; p < s.number_of_polygons; p++)
		{
			const int n = *f.counts;
			const bool face = n > 2 || smooth;
			if (drawn && !(face && face_facing(f, first) > 0.0f))
			{
				set_context_face(f);
				// Additive faces take the flat textured drawers even on a smooth surface, so no
				// point normals are used for them.
				surface_drawers d = additive ? (n == 2 && !smooth ? surface_drawers{draw_3d_clipped_textured_line, draw_3d_textured_line}
																  : surface_drawers{draw_3d_clipped_textured_polygon, draw_3d_textured_polygon})
											 : white_drawers(s.flags, n);
				int outcode_or = 0;
				// Without clipping the outcodes are never asked for: the test stops at !clipped,
				// outcode_or stays 0 and the unclipped drawer is picked.
				if (!clipped || !get_3d_face_outcodes(n, f.points, first, &outcode_or))
				{
					polygon_context.face_or = outcode_or;
					(outcode_or ? d.clipped : d.unclipped)(n);
				}
			}
			f.advance(n, s.flags);
		}
	}
}

// Every surface in white; an additive surface only when its texture is opaque. The
// texture stage is set at once rather than queued.
void white_surface_loop(int object, object_3d_draw_record *record, bool clipped)
{
	const object_3d &o = objects_3d_data[object];
	surface_cursor f(o);
	const int first = record->first_point;
	set_context_object(o, record);
	for (int si = 0; si < o.number_of_surfaces; si++)
	{
		const object_3d_surface &s = o.surfaces[si];
		polygon_context.surface = &s;
		polygon_context.specular = 0;
		clear_queued_d3d_states();
		queue_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
		set_d3d_texture(0, nullptr);
		set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
		bool drawn = true;
		if ((s.flags & SURFACE_FLAG_TEXTURED) && (s.flags & SURFACE_FLAG_ADDITIVE))
		{
			// Called for the texture record it leaves in polygon_context, which the next line
			// tests; the faces themselves are still drawn by the white drawers.
			set_polygon_textures(s);
			drawn = polygon_context.texture && polygon_context.texture->type == TEXTURE_TYPE_COLOUR;
		}
		const bool smooth = s.flags & SURFACE_FLAG_SMOOTH;
		for (int p = 0; p < s.number_of_polygons; p++)
		{
			const int n = *f.counts;
			const bool face = n > 2 || smooth;
			if (drawn && !(face && face_facing(f, first) > 0.0f))
			{
				set_context_face(f);
				const surface_drawers d = white_drawers(s.flags, n);
				int outcode_or = 0;
				if (!clipped || !get_3d_face_outcodes(n, f.points, first, &outcode_or))
				{
					polygon_context.face_or = outcode_or;
					(outcode_or ? d.clipped : d.unclipped)(n);
				}
			}
			f.advance(n, s.flags);
		}
	}
}

// One edge of a box in the object's axes, clipped and drawn flat in a colour 0xRRGGBB.
void draw_box_edge(const object_3d_instance &instance, const vec3d &a, const vec3d &b, std::uint32_t colour)
{
	clip_vertex pair[2];
	const vec3d ends[2] = {a, b};
	for (int i = 0; i < 2; i++)
	{
		// The same order as for drawn objects: scale along the object's own axes, then turn by the
		// attitude, then move to the position. Scaling after the turn would stretch the box along
		// the world's axes instead.
		const vec3d scaled = {ends[i].x * instance.scale.x, ends[i].y * instance.scale.y, ends[i].z * instance.scale.z};
		vec3d world = times(scaled, instance.attitude);
		world = {world.x + instance.position.x, world.y + instance.position.y, world.z + instance.position.z};
		pair[i] = {};
		project_3d_clip_vertex(&pair[i], get_3d_view_point(world));
	}
	// Linked only after the loop, since clearing each vertex there would wipe the links.
	pair[0].next = &pair[1];
	pair[1].next = nullptr;
	int outcode = pair[0].outcode | pair[1].outcode;
	// Both ends beyond the same edge, so no part of the line can be seen.
	if (pair[0].outcode & pair[1].outcode)
		return;
	reset_3d_clip_vertex_pool();
	clip_vertex *list = pair;
	// The near plane comes first because a point in front of the eye is needed before its screen
	// position means anything. The call also updates outcode, so the screen edges are clipped only
	// if the shortened line still crosses one.
	if (outcode & CLIP_NEAR)
	{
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
	draw_d3d_flat_line(list, colour);
}

// Bits 0, 1 and 2 of a corner's number choose the max of x, y and z, so corner 5 is (xmax, ymin,
// zmax). Each edge is drawn once, from the end whose bit is clear: corner 0 gives 0-1, 0-2 and
// 0-4, and the whole box gives 12 edges.
void draw_box_edges(const object_3d_instance &instance, const object_3d_bounds &box, std::uint32_t colour)
{
	vec3d corner[8];
	for (int i = 0; i < 8; i++)
		corner[i] = {(i & 1) ? box.xmax : box.xmin, (i & 2) ? box.ymax : box.ymin, (i & 4) ? box.zmax : box.zmin};
	// Corners that differ in one bit share an edge.
	for (int i = 0; i < 8; i++)
		for (int bit = 1; bit < 8; bit <<= 1)
			if (!(i & bit))
				draw_box_edge(instance, corner[i], corner[i | bit], colour);
}

// Lights, transform and the surface loop of one object at a view position.
void draw_transformed_object(int object, const vec3d &view_position, bool flat_points, int textured_faces)
{
	const object_3d &o = objects_3d_data[object];
	int clip_bits;
	// The box test comes before lighting and transforming, so a hidden object costs only eight
	// corners. It reads object_view_matrix, which must already be this object's.
	if (!o.number_of_points || get_object_3d_visibility(object, &view_position, &clip_bits))
		return;
	object_3d_light_alpha = (std::uint8_t)state.alpha;
	// The surface loops read the results of both the lighting and the transform, so these have to
	// come before them and use the same first_point.
	light_object_3d_normals(&o, object_3d_draw.lights, &object_3d_draw.eye, object_3d_draw.first_point);
	// textured_faces keeps the textures for this object even when they are switched off for all.
	const bool textures = object_3d_textures_enabled || textured_faces;
	// clip_bits is 0 when all eight corners are inside the view; no face can then cross an edge,
	// so both the transform and the loop use their unclipped forms.
	if (clip_bits)
	{
		(flat_points ? transform_flat_object_3d_points : transform_object_3d_points)(&o, &view_position, object_3d_draw.first_point);
		(textures ? draw_object_3d_polygons : draw_object_3d_polygons_untextured)(object, &view_position, object_3d_draw.lights, &object_3d_draw);
	}
	else
	{
		(flat_points ? transform_flat_object_3d_points_unclipped : transform_object_3d_points_unclipped)(&o, &view_position,
			object_3d_draw.first_point);
		(textures ? draw_object_3d_polygons_unclipped : draw_object_3d_polygons_untextured_unclipped)(object, &view_position,
			object_3d_draw.lights, &object_3d_draw);
	}
}

}  // namespace

// Describes the object from its own side: the eye's position, the view direction and the lights
// are turned into its axes, so stored normals and planes can be used without turning them.
void set_object_3d_draw_record(int object, const viewpoint &world)
{
	const viewpoint &vp = *current_3d_viewpoint;
	// Every object starts at the beginning of the shared point arrays, so each one overwrites the
	// last.
	object_3d_draw.first_point = 0;
	object_3d_draw.object = object;
	object_3d_draw.eye = into_axes({vp.position.x - world.position.x, vp.position.y - world.position.y, vp.position.z - world.position.z},
		world.attitude);
	object_3d_draw.forward = into_axes(row(vp.attitude, 2), world.attitude);
	// The eye is held relative to the object, so its negative points from the eye to the object.
	// The light records use the one direction for the whole object.
	vec3d toward = {-object_3d_draw.eye.x, -object_3d_draw.eye.y, -object_3d_draw.eye.z};
	normalise_any_3d_vector(&toward);
	object_3d_draw.lights = make_object_3d_light_records(world.position, world.attitude, toward);
	// The record points at the copy in state, because the caller's viewpoint is a local variable
	// that ends before the record does.
	state.world = world;
	object_3d_draw.world = &state.world;
}

namespace {

// Both ends count: a sub-object with limits 1 and 2 shows at levels 1 and 2, but not at 0 or 3.
bool level_holds(const object_3d_sub_object &d, int level)
{
	return d.minimum_approximation <= level && level <= d.maximum_approximation;
}

bool sub_object_visible(const object_3d_sub_object_instance &s)
{
	return s.flags & SUB_OBJECT_INSTANCE_VISIBLE;
}

// The returned texture is not used; the call is made for its effect of getting the texture ready
// before drawing.
void make_texture_resident(int texture, bool animated)
{
	get_d3d_hardware_texture(get_object_3d_surface_texture(texture, animated));
}

void make_object_textures_resident(int object)
{
	const object_3d &o = objects_3d_data[object];
	if (!o.number_of_points)
		return;
	for (int i = 0; i < o.number_of_surfaces; i++)
	{
		const object_3d_surface &s = o.surfaces[i];
		if (!(s.flags & SURFACE_FLAG_TEXTURED))
			continue;
		make_texture_resident(s.texture, s.flags & SURFACE_FLAG_TEXTURE_ANIMATION);
		if (s.flags & SURFACE_FLAG_SECOND_TEXTURE)
			make_texture_resident(s.second_texture, s.flags & SURFACE_FLAG_SECOND_TEXTURE_ANIMATION);
	}
}

// Applies the same visible and level tests as drawing does. A sub-object that fails takes its
// children with it, while one without an object of its own still passes the level on to them.
void make_sub_objects_resident(const object_3d_sub_object_instance *instances, const object_3d_sub_object *definitions, int n, int level)
{
	for (int i = n - 1; i >= 0; i--)
		if (sub_object_visible(instances[i]) && level_holds(definitions[i], level))
		{
			if (instances[i].object)
				make_object_textures_resident(instances[i].object);
			make_sub_objects_resident(instances[i].children, definitions[i].children, definitions[i].number_of_children, level);
		}
}

}  // namespace

// Switches to the translucent states only if they are not already set, and then switches back, so
// a caller that is in the middle of translucent drawing keeps its states.
void draw_object_3d_translucent_polygon_list_now(translucent_polygon_list *list)
{
	const bool set = d3d_state.translucent_mode;
	if (!set)
		set_d3d_translucent_render_states();
	draw_translucent_polygon_list(list);
	if (!set)
		set_d3d_opaque_render_states();
}

void draw_object_3d_second_texture_passes(void)
{
	if (!get_unsorted_translucent_polygon_count())
		return;
	// The last surface drawn may have left specular on, and these passes are to be drawn without
	// it.
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	const bool set = d3d_state.translucent_mode;
	if (!set)
		set_d3d_translucent_render_states();
	draw_unsorted_translucent_polygons();
	if (!set)
		set_d3d_opaque_render_states();
}

// ---- views and visibility ----

float get_object_3d_instance_view_position(object_3d_instance *instance)
{
	// Kept in the instance as well as returned in part: the visibility tests, fog, level of detail
	// and drawing read it later, so this must run again after the instance or the eye has moved.
	instance->view_position = get_3d_view_point(instance->position);
	return instance->view_position.z;
}

void get_3d_point_view_position(const vec3d *point, vec3d *view)
{
	*view = get_3d_view_point(*point);
}

int get_3d_point_screen_position(const vec3d *point, float *x, float *y)
{
	const vec3d v = get_3d_view_point(*point);
	// Returns 3 with x and y untouched, which also keeps the division below away from zero and
	// negative depths.
	if (v.z < clip_3d.near_distance)
		return 3;
	const environment_3d &e = *active_3d_environment;
	*x = e.screen_centre_x + e.x_projection_scale * v.x / v.z;
	*y = e.screen_centre_y - e.y_projection_scale * v.y / v.z;
	// Says only that the point is beyond the near plane; its position may still lie off the
	// screen.
	return 1;
}

// Returns 3 for out of view, 2 for crossing an edge and 1 for wholly inside, from the bounding
// sphere alone. The radius grows with the largest scale but never shrinks below the unscaled one.
int get_object_3d_instance_visibility(object_3d_instance *instance)
{
	const vec3d &v = instance->view_position;
	const float r = get_object_3d_radius(instance->object_3d_index) *
		std::max({1.0f, instance->scale.x, instance->scale.y, instance->scale.z});
	if (v.z + r < clip_3d.near_distance)
		return 3;
	// The depth of the sphere's nearest point. A sphere of radius 10 at depth 110 is measured at
	// depth 100; with a projection scale of 500 its half width there is 50 pixels.
	const float d = v.z - r;
	// The sphere reaches the near plane, so it is reported as needing clipping before d could be
	// used as a divisor.
	if (d <= clip_3d.near_distance)
		return 2;
	const environment_3d &e = *active_3d_environment;
	const float cx = e.screen_centre_x + e.x_projection_scale * v.x / d, cy = e.screen_centre_y - e.y_projection_scale * v.y / d;
	const float hx = e.x_projection_scale * r / d, hy = e.y_projection_scale * r / d;
	int code_and = 0xff, code_or = 0;
	for (int i = 0; i < 4; i++)
	{
		const int c = get_3d_screen_outcode(cx + ((i & 1) ? hx : -hx), cy + ((i & 2) ? hy : -hy));
		code_and &= c;
		code_or |= c;
	}
	// A bit common to all four corners puts the square wholly beyond one edge; a bit in only some
	// of them means it crosses one.
	return code_and ? 3 : (code_or ? 2 : 1);
}

// Gives the centre's screen position and the same 1, 2 or 3, judged from the centre and the four
// ends of a cross as wide as the radius. On 3, x and y are left as they were.
int get_object_3d_instance_screen_position(object_3d_instance *instance, float *x, float *y)
{
	const vec3d &v = instance->view_position;
	if (v.z < clip_3d.near_distance)
		return 3;
	const float r = get_object_3d_radius(instance->object_3d_index);
	const environment_3d &e = *active_3d_environment;
	const float cx = e.screen_centre_x + e.x_projection_scale * v.x / v.z, cy = e.screen_centre_y - e.y_projection_scale * v.y / v.z;
	const float hx = e.x_projection_scale * r / v.z, hy = e.y_projection_scale * r / v.z;
	const float points[5][2] = {{cx, cy}, {cx - hx, cy}, {cx + hx, cy}, {cx, cy - hy}, {cx, cy + hy}};
	int code_and = 0xff, code_or = 0;
	for (const auto &p : points)
	{
		const int c = get_3d_screen_outcode(p[0], p[1]);
		code_and &= c;
		code_or |= c;
	}
	const int result = code_and ? 3 : (code_or ? 2 : 1);
	if (result != 3)
	{
		*x = cx;
		*y = cy;
	}
	return result;
}

int get_object_3d_visibility(int object, const vec3d *view_position, int *clip_bits)
{
	return get_object_3d_box_visibility(objects_3d_data[object].bounding_box, view_position, clip_bits);
}

// Returns the bits that all eight corners share, so anything but 0 means out of view, and puts the
// bits of any corner in clip_bits. With one corner before the near plane and seven on screen it
// returns 0 with clip_bits CLIP_NEAR: visible, but to be clipped.
int get_object_3d_box_visibility(const object_3d_bounds &b, const vec3d *view_position, int *clip_bits)
{
	const environment_3d &e = *active_3d_environment;
	int code_and = 0xff, code_or = 0;
	for (int i = 0; i < 8; i++)
	{
		const vec3d corner = {(i & 1) ? b.xmax : b.xmin, (i & 2) ? b.ymax : b.ymin, (i & 4) ? b.zmax : b.zmin};
		vec3d v = times(corner, object_view_matrix);
		v = {v.x + view_position->x, v.y + view_position->y, v.z + view_position->z};
		int c;
		// Such a corner gets only the near bit, as dividing by its depth would give a false screen
		// position.
		if (v.z < clip_3d.near_distance)
			c = CLIP_NEAR;
		else
			c = get_3d_screen_outcode(e.screen_centre_x + e.x_projection_scale * v.x / v.z, e.screen_centre_y - e.y_projection_scale * v.y / v.z);
		code_and &= c;
		code_or |= c;
	}
	*clip_bits = code_or;
	return code_and;
}

void make_object_3d_instance_textures_resident(object_3d_instance *instance)
{
	// Comes first, so that the textures fetched below are those the animations now select.
	apply_object_3d_instance_texture_animations(instance);
	int level;
	const int object = get_object_3d_approximation(instance->object_3d_index, instance->view_position.z, &level);
	if (object)
		make_object_textures_resident(object);
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	make_sub_objects_resident(instance->sub_objects, scene.sub_objects, scene.number_of_sub_objects, level);
}

// ---- lights ----

light_3d *make_object_3d_light_records(const vec3d &position, const matrix3x3 attitude, const vec3d &toward_object)
{
	light_3d *first = nullptr, *previous = nullptr;
	int count = 0;
	// Lights are taken in list order until the records are full. A point light out of reach is
	// skipped without using up a record.
	for (const light_3d *l = current_3d_lights; l && count < MAX_OBJECT_3D_LIGHT_RECORDS; l = l->next)
	{
		light_3d r = {};
		r.type = l->type;
		if (l->type == LIGHT_3D_TYPE_POINT)
		{
			vec3d v = {l->position.x - position.x, l->position.y - position.y, l->position.z - position.z};
			// The squared distance is compared with radius, and the strength falls evenly with it:
			// with radius 100 a light at distance 5 gives 25, so k is 0.75, and from distance 10
			// on it adds nothing. One strength serves the whole object.
			const float d2 = dot(v, v);
			if (d2 >= l->radius)
				continue;
			const float k = 1.0f - d2 / l->radius;
			r.colour = {l->colour.red * k, l->colour.green * k, l->colour.blue * k, l->colour.alpha};
			normalise_any_3d_vector(&v);
			r.position = into_axes(v, attitude);
		}
		else
		{
			r.colour = l->colour;
			// For the other lights position is used as a direction, so it is only turned, with no
			// distance or fading.
			r.position = into_axes(l->position, attitude);
		}
		// point lights get the half vector too: the lighting reads one for every light
		vec3d h = {r.position.x - toward_object.x, r.position.y - toward_object.y, r.position.z - toward_object.z};
		normalise_any_3d_vector(&h);
		r.highlight_direction = h;
		// The brightness of the colour by the usual weights for red, green and blue, after any
		// fading: red 1, green 0.5 and blue 0 give 0.595.
		r.specular_intensity = 0.3f * r.colour.red + 0.59f * r.colour.green + 0.11f * r.colour.blue;
		light_3d &record = object_3d_light_records[count++];
		record = r;
		record.previous = previous;
		record.next = nullptr;
		if (previous)
			previous->next = &record;
		else
			first = &record;
		previous = &record;
	}
	return first;
}

// Builds the matrix that takes the object's points straight to view axes. Element i, j is how far
// object axis i runs along view axis j, times the scale of axis i, so times() scales and turns in
// one step; the position is added separately.
void set_object_3d_view_matrix(const matrix3x3 attitude, const vec3d &scale)
{
	const matrix3x3 &v = current_3d_viewpoint->attitude;
	const float s[3] = {scale.x, scale.y, scale.z};
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			object_view_matrix[i][j] = dot(row(attitude, i), row(v, j)) * s[i];
}

// ---- drawing ----

void draw_object_3d_instance(object_3d_instance *instance, int flat_points, int textured_faces)
{
	apply_object_3d_instance_texture_animations(instance);
	state.second_pass = (instance->flags & INSTANCE_FLAG_SECOND_TEXTURE_PASS) ? 1 : 0;
	// One fog value, from the depth of the instance's centre, serves the object and all its
	// sub-objects.
	set_d3d_constant_fog_value((int)get_d3d_fog_value(instance->view_position.z));
	state.scale = instance->scale;
	state.alpha = (int)((instance->flags & INSTANCE_FLAG_ALPHA_MASK) >> INSTANCE_FLAG_ALPHA_SHIFT);
	state.alpha_fraction = (float)state.alpha * (1.0f / 255.0f);
	set_object_3d_view_matrix(instance->attitude, instance->scale);

	const float distance = object_3d_level_of_detail_enabled ? instance->view_position.z : 0.0f;
	int level;
	const int object = get_object_3d_approximation(instance->object_3d_index, distance, &level);
	// Chosen once for the whole instance: sub-objects at any depth of the tree are tested against
	// this level, not one of their own.
	state.level = level;
	viewpoint world;
	world.position = instance->position;
	copy_matrix(world.attitude, instance->attitude);
	set_object_3d_draw_record(object, world);

	// Opened before anything is drawn, so that the translucent polygons of the object and its
	// sub-objects gather in one list.
	translucent_polygon_list *list = begin_translucent_polygon_list();
	reset_unsorted_translucent_polygons();
	if (object)
		draw_transformed_object(object, instance->view_position, flat_points != 0, textured_faces);

	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	for (int i = scene.number_of_sub_objects - 1; i >= 0; i--)
		if (sub_object_visible(instance->sub_objects[i]) && level_holds(scene.sub_objects[i], level))
			draw_object_3d_sub_object(&instance->sub_objects[i], &scene.sub_objects[i], &world, &instance->view_position, textured_faces);

	// Done once, after the main object and all its sub-objects, so it covers the second passes
	// gathered from all of them.
	draw_object_3d_second_texture_passes();
	// A list that was opened and holds something is either drawn and discarded here, or handed to
	// a scene node with the instance's depth, to be drawn later among the other translucent
	// things.
	if (list && end_translucent_polygon_list(list))
	{
		if (instance->flags & INSTANCE_FLAG_DRAW_TRANSLUCENT_AT_ONCE)
		{
			draw_object_3d_translucent_polygon_list_now(list);
			discard_translucent_polygon_list(list);
		}
		else if (scene_node *node = allocate_3d_scene_node())
		{
			node->type = SCENE_NODE_TYPE_TRANSLUCENT_POLYGONS;
			node->depth = instance->view_position.z;
			node->payload.translucent_polygons = list;
			insert_deferred_translucent_3d_scene_node(node);
		}
	}

	if (instance->flags & INSTANCE_FLAG_LIGHT_SPRITES)
		for (int i = 0; i < scene.number_of_sprite_lights; i++)
		{
			const object_3d_sprite_light &l = scene.sprite_lights[i];
			const vec3d p = times(l.position, instance->attitude);
			sprite_3d sprite;
			sprite.position = {p.x + instance->position.x, p.y + instance->position.y, p.z + instance->position.z};
			// Packed as opaque 0xAARRGGBB: red 255, green 128, blue 0 gives 0xffff8000.
			sprite.colour = 0xff000000u | (std::uint32_t)l.red << 16 | (std::uint32_t)l.green << 8 | l.blue;
			sprite.size = l.size * 4.0f;
			sprite.roll = 0.0f;
			sprite.additive = 1;
			sprite.texture = get_system_texture(OBJECT_3D_LIGHT_SPRITE_TEXTURE);
			insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &sprite, 0.0f);
		}
}

// Places the sub-object relative to its parent, draws it, then calls itself for the children with
// its own placing as their parent's. State and view matrix are saved on entry and put back at the
// end, so the next sibling starts from the parent's values.
void draw_object_3d_sub_object(const object_3d_sub_object_instance *sub_object, const object_3d_sub_object *definition, const viewpoint *parent,
	const vec3d *parent_view_position, int textured_faces)
{
	const object_3d_drawing_state saved = state;
	matrix3x3 saved_matrix;
	copy_matrix(saved_matrix, object_view_matrix);

	const int alpha = (sub_object->flags & SUB_OBJECT_INSTANCE_ALPHA_MASK) >> SUB_OBJECT_INSTANCE_ALPHA_SHIFT;
	// Alpha multiplies down the tree: 128 under a parent of 128 gives about 0.252, which is 64 of
	// 255.
	state.alpha_fraction = (float)alpha * (1.0f / 255.0f) * saved.alpha_fraction;
	state.alpha = (int)(state.alpha_fraction * 255.0f);

	// Needs the parent's view matrix, which already holds the parent's scale, so it must be worked
	// out before set_object_3d_view_matrix replaces it below.
	const vec3d offset = times(sub_object->position, object_view_matrix);
	const vec3d view_position = {offset.x + parent_view_position->x, offset.y + parent_view_position->y, offset.z + parent_view_position->z};
	// state.scale is still the parent's here; it takes in the sub-object's own scale only after
	// the position is done. With a parent scale of 2, x = 3 lies 6 units along the parent's axis,
	// and a sub-object scale of 0.5 then brings the total scale to 1.
	const vec3d scaled = {sub_object->position.x * state.scale.x, sub_object->position.y * state.scale.y, sub_object->position.z * state.scale.z};
	const vec3d moved = times(scaled, parent->attitude);
	viewpoint world;
	world.position = {moved.x + parent->position.x, moved.y + parent->position.y, moved.z + parent->position.z};
	state.scale = {state.scale.x * sub_object->scale.x, state.scale.y * sub_object->scale.y, state.scale.z * sub_object->scale.z};
	matrix3x3 r;
	get_3d_transformation_matrix(r, sub_object->heading, -sub_object->pitch, -sub_object->roll);
	// The sub-object's own turn comes first and the parent's after it, so its angles are measured
	// in the parent's axes.
	multiply_matrix3x3_matrix3x3(world.attitude, r, parent->attitude);
	set_object_3d_view_matrix(world.attitude, state.scale);

	// A sub-object may have no object of its own and serve only to place its children.
	if (sub_object->object)
	{
		set_object_3d_draw_record(sub_object->object, world);
		draw_transformed_object(sub_object->object, view_position, false, textured_faces);
	}
	for (int i = definition->number_of_children - 1; i >= 0; i--)
		if (sub_object_visible(sub_object->children[i]) && level_holds(definition->children[i], saved.level))
			draw_object_3d_sub_object(&sub_object->children[i], &definition->children[i], &world, &view_position, textured_faces);

	state = saved;
	copy_matrix(object_view_matrix, saved_matrix);
}

// This and the next seven differ only in the loop and whether faces are clipped. The view position
// and lights are not used: the points must already be transformed, and the lights come from the
// record.
void draw_object_3d_polygons(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	textured_surface_loop(object, record, true);
}

void draw_object_3d_polygons_unclipped(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	textured_surface_loop(object, record, false);
}

void draw_animated_object_3d_polygons(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	textured_surface_loop(object, record, true, true);
}

void draw_animated_object_3d_polygons_unclipped(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	textured_surface_loop(object, record, false, true);
}

void draw_object_3d_polygons_untextured(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	untextured_surface_loop(object, record, true);
}

void draw_object_3d_polygons_untextured_unclipped(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	untextured_surface_loop(object, record, false);
}

void draw_object_3d_polygons_white(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	white_surface_loop(object, record, true);
}

void draw_object_3d_polygons_white_unclipped(int object, const vec3d *, light_3d *, object_3d_draw_record *record)
{
	white_surface_loop(object, record, false);
}

// The stored plane distance minus the face's facing value: 5 against 3 gives 2, turned away; 5
// against 7 gives -2, facing the eye. Valid only while a surface loop is at a face that has a
// plane.
float get_object_3d_face_facing(void)
{
	return *current_face->plane_distances - facing_values[current_first_point + *current_face->face_normals];
}

void draw_object_3d_bounding_box(object_3d_instance *instance)
{
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	// Set once for both boxes, since draw_box_edge sets no states of its own. The collision box is
	// white and the bounding box red.
	set_d3d_texture(0, nullptr);
	set_d3d_untextured_flat_shading();
	draw_box_edges(*instance, scene.collision_bounding_box, 0xFFFFFF);
	draw_box_edges(*instance, scene.bounding_box, 0xFF0000);
}

// ---- hand-over to the scene lists ----

namespace {

float instance_height(const object_3d_instance *instance)
{
	return instance->position.y;
}

int instance_shadow_flag(const object_3d_instance *instance)
{
	return (instance->flags & INSTANCE_FLAG_SHADOW) ? 1 : 0;
}

// Filled by position, so the order must follow the members of object_3d_scene_functions. It lasts
// as long as the program, so its address may be kept.
const object_3d_scene_functions instance_scene_functions = {
	get_object_3d_instance_view_position,
	instance_height,
	instance_shadow_flag,
	get_object_3d_instance_visibility,
	get_object_3d_shadow_visibility,
	make_object_3d_instance_textures_resident,
	draw_object_3d_instance,
	draw_object_3d_instance_shadow,
	draw_near_object_3d_instance,
};

}  // namespace

// Registers the table through which the scene lists reach these functions, so it has to run before
// any instance is drawn through them.
void initialise_3d_object_drawing(void)
{
	set_object_3d_scene_functions(&instance_scene_functions);
	initialise_3d_smoke_trails();
	initialise_animated_3d_scene_objects();
}
