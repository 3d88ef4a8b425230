/*
 * Draws near objects by painting their faces farthest first, and draws shadows by flattening a
 * shape onto the ground plane. In the near pass, the instance and its visible sub-objects are lit,
 * transformed and put face by face into a depth-sorted store, which is then walked and drawn.
 * Stored faces hold pointers to per-object records and offsets into the shared point arrays, so
 * neither may be reused between insertion and drawing. In the shadow pass, one routine fixes the
 * light direction and ground plane, and both the visibility test and the drawing project points
 * through them. Terrain queries must be supplied before any shadow can appear, and the depth
 * constant is shared by both shadow paths.
 */
#include "engine/3d/3d_near_objects.h"
#include "engine/system/hook_registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_object_polygons.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"

// With less-than and depth writes on, a shadow pixel already drawn rejects a later shadow face at
// the same or greater depth, so overlapping faces do not darken it twice. It is read at each
// shadow draw, so a change takes effect with the next shadow.
int shadow_zbuffer_compare_function = D3DCMP_LESS;

namespace {

// ---- the deferred store ----

struct deferred_list
{
	// top is the face with the greatest key, and down leads to smaller keys. finger is the last
	// face inserted, where the next search starts: neighbouring faces of an object tend to have
	// similar depths, so the walk is short. Both are null when the list is empty.
	deferred_3d_polygon *top, *finger;
};

// The lists link these records in place, so a reset just has to clear the heads and the count.
// Nothing is freed.
deferred_3d_polygon deferred_store[MAX_DEFERRED_3D_POLYGONS];
int deferred_count;
// Faces of depth-bias surfaces are sorted apart and drawn after all the ordinary ones, so they
// cover them whatever their depth.
deferred_list ordinary_faces, biased_faces;
// Faces past the store, drawn unsorted after the sorted ones.
constexpr int MAX_UNSORTED_3D_POLYGONS = 3 * MAX_DEFERRED_3D_POLYGONS;
// Records here are not linked into a list; they are drawn in the order of insertion.
deferred_3d_polygon unsorted_store[MAX_UNSORTED_3D_POLYGONS];
int unsorted_count;
// Counts each face past the sorted store, including those dropped when the unsorted store is full
// too.
int overflow_count;

// The depth constant that shadows start from and go back to. It stays 1.0 until
// apply_3d_zbuffer_range is called.
float zbuffer_range = 1.0f;
object_3d_shadow_terrain shadow_terrain;
REGISTER_HOOK_TABLE(shadow_terrain, "object shadows: terrain");

// Near objects: one draw record per drawn object of the pass, which the stored faces
// point at until the pass is drawn.
constexpr int MAX_NEAR_OBJECT_RECORDS = 256;
// Stored faces keep pointers into this array, which is why it has a fixed size: a container that
// moved its elements would leave those pointers dangling.
object_3d_draw_record near_records[MAX_NEAR_OBJECT_RECORDS];
int near_record_count;
// The first free index in the shared point and normal arrays for the next object of the pass.
int near_first_point;

// The bits of non-negative IEEE floats, read as signed integers, sort in the same order as the
// values: 1.0 gives 0x3F800000 and 2.0 gives 0x40000000. Negative depths would sort backwards, so
// the caller must clamp them to zero first.
std::int32_t depth_key(float depth)
{
	std::int32_t key;
	std::memcpy(&key, &depth, sizeof key);
	return key;
}

// Keeps the list in falling order of key from top to bottom, searching from the finger instead of
// from an end. With keys 9, 5, 2 and the finger at 5, a new 3 walks down to 2 and is linked above
// it; a new 7 walks up to 9 and is linked below it. Faces with equal keys have no fixed order,
// since it depends on the direction of the search.
void insert_sorted(deferred_list &list, deferred_3d_polygon *r)
{
	r->up = r->down = nullptr;
	if (!list.top)
	{
		list.top = list.finger = r;
		return;
	}
	deferred_3d_polygon *m = list.finger;
	if (r->depth_key < m->depth_key)
	{
		// down from the finger to the first key <= the new one
		while (m && m->depth_key > r->depth_key)
		{
			// The new key is smaller than all the others, so the face becomes the bottom. There is
			// no bottom pointer to update.
			if (!m->down)
			{
				m->down = r;
				r->up = m;
				list.finger = r;
				return;
			}
			m = m->down;
		}
		r->up = m->up;
		r->down = m;
		if (m->up)
			m->up->down = r;
		else
			list.top = r;
		// Must come after the lines that read m->up, which still need the old neighbour.
		m->up = r;
	}
	else
	{
		// up from the finger to the first key >= the new one
		while (m && m->depth_key < r->depth_key)
		{
			// Ran off the top: the new face is the farthest and becomes the head, which is drawn
			// first.
			if (!m->up)
			{
				m->up = r;
				r->down = m;
				list.top = r;
				list.finger = r;
				return;
			}
			m = m->up;
		}
		r->down = m->down;
		r->up = m;
		if (m->down)
			m->down->up = r;
		// As in the other branch, the old neighbour below has to be relinked before m->down is
		// overwritten.
		m->down = r;
	}
	list.finger = r;
}

void draw_list(const deferred_list &list)
{
	for (const deferred_3d_polygon *r = list.top; r; r = r->down)
		draw_deferred_3d_polygon(r);
}

float dot(const vec3d &a, const vec3d &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A local point placed by a matrix (row vector times matrix).
vec3d times(const vec3d &p, const matrix3x3 m)
{
	vec3d r;
	return *multiply_matrix3x3_vec3d(&r, m, &p);
}

// Lights and transforms one object of a near object at the pass's next points and puts
// its faces into the store; false when the point arrays are full.
bool defer_near_object(int object, const viewpoint &world, const vec3d &view_position)
{
	const object_3d &o = objects_3d_data[object];
	// Points and lit normals are both written from the same first index, so an object takes the
	// larger of the two counts. With 40 points and 60 normals it uses 60 slots, and the next
	// object starts after them.
	const int span = std::max<int>(o.number_of_points, o.number_of_normals);
	if (near_record_count >= MAX_NEAR_OBJECT_RECORDS || near_first_point + span > MAX_OBJECT_3D_POINTS)
		return false;
	object_3d_draw_record &record = near_records[near_record_count++];
	const viewpoint &vp = *current_3d_viewpoint;
	record = {};
	record.object = object;
	record.first_point = near_first_point;
	// The eye relative to the object, turned into the object's own axes. The transpose undoes the
	// attitude because a rotation's transpose is its inverse.
	const vec3d from_object = {vp.position.x - world.position.x, vp.position.y - world.position.y, vp.position.z - world.position.z};
	multiply_transpose_matrix3x3_vec3d(&record.eye, world.attitude, &from_object);
	vec3d toward = {-record.eye.x, -record.eye.y, -record.eye.z};
	normalise_any_3d_vector(&toward);
	record.lights = make_object_3d_light_records(world.position, world.attitude, toward);

	// faces keyed by the view depth of their centres
	int point_offset = 0, normal_offset = 0, face_normal_offset = 0, texture_offset = 0, polygon = 0;
	for (int si = 0; si < o.number_of_surfaces; si++)
	{
		const object_3d_surface &s = o.surfaces[si];
		for (int p = 0; p < s.number_of_polygons; p++, polygon++)
		{
			const int n = o.polygon_point_counts[polygon];
			if (n >= 3)
			{
				float depth = 0.0f;
				for (int i = 0; i < n; i++)
				{
					const vec3d &v = o.points[o.point_indices[point_offset + i]];
					// Only the third column of the view matrix is needed for depth. The points are
					// averaged before the view position is added, which gives the same result as
					// transforming each point in full.
					depth += v.x * object_view_matrix[0][2] + v.y * object_view_matrix[1][2] + v.z * object_view_matrix[2][2];
				}
				depth = depth / (float)n + view_position.z;
				// Clamping to zero keeps the key valid for a face whose centre lies behind the
				// eye; it then sorts as nearest.
				insert_deferred_3d_polygon(&o.polygon_point_counts[polygon], std::max(depth, 0.0f), si, point_offset, normal_offset,
					face_normal_offset, texture_offset, &record);
			}
			point_offset += n;
			// A second texture has its own set of coordinates, so a four-point face moves this on
			// by 8 instead of 4.
			if (s.flags & SURFACE_FLAG_TEXTURED)
				texture_offset += (s.flags & SURFACE_FLAG_SECOND_TEXTURE) ? 2 * n : n;
			if (s.flags & SURFACE_FLAG_SMOOTH)
				normal_offset += n;
			// Lines and points have a face normal entry only on smooth surfaces. The shadow code
			// steps through its face normals by the same rule.
			if (n >= 3 || (s.flags & SURFACE_FLAG_SMOOTH))
				face_normal_offset++;
		}
	}
	if (o.number_of_points)
	{
		// This goes into the top byte of each lit colour, so it has to be set before the lighting
		// call.
		object_3d_light_alpha = 255;
		// The null vector skips the facing values, which this pass does not use.
		light_object_3d_normals(&o, record.lights, nullptr, record.first_point);
		transform_object_3d_points(&o, &view_position, record.first_point);
		near_first_point += span;
	}
	return true;
}

// Places a sub-object under its parent and then does the same for its visible children, from last
// to first. object_view_matrix must hold the parent's matrix on entry and holds it again on
// return, so siblings can be placed one after another. When the object finds no room, its children
// are skipped as well.
void defer_near_sub_object(const object_3d_sub_object_instance &sub_object, const object_3d_sub_object &definition, const viewpoint &parent,
	const vec3d &parent_view_position, const vec3d &parent_scale)
{
	matrix3x3 saved;
	std::memcpy(saved, object_view_matrix, sizeof saved);
	const vec3d offset = times(sub_object.position, object_view_matrix);
	const vec3d view_position = {offset.x + parent_view_position.x, offset.y + parent_view_position.y, offset.z + parent_view_position.z};
	// The parent's attitude carries no scale, so the offset is scaled by hand here before it is
	// rotated into the world.
	const vec3d moved = times({sub_object.position.x * parent_scale.x, sub_object.position.y * parent_scale.y, sub_object.position.z * parent_scale.z},
		parent.attitude);
	viewpoint world;
	world.position = {moved.x + parent.position.x, moved.y + parent.position.y, moved.z + parent.position.z};
	const vec3d scale = {parent_scale.x * sub_object.scale.x, parent_scale.y * sub_object.scale.y, parent_scale.z * sub_object.scale.z};
	matrix3x3 r;
	get_3d_transformation_matrix(r, sub_object.heading, -sub_object.pitch, -sub_object.roll);
	multiply_matrix3x3_matrix3x3(world.attitude, r, parent.attitude);
	set_object_3d_view_matrix(world.attitude, scale);
	bool room = true;
	if (sub_object.object)
		room = defer_near_object(sub_object.object, world, view_position);
	if (room)
		for (int i = definition.number_of_children - 1; i >= 0; i--)
			if (sub_object.children[i].flags & SUB_OBJECT_INSTANCE_VISIBLE)
				defer_near_sub_object(sub_object.children[i], definition.children[i], world, view_position, scale);
	std::memcpy(object_view_matrix, saved, sizeof saved);
}

// ---- shadows ----

struct shadow_place
{
	// The ground is treated as a flat plane through centre, so on uneven terrain the shadow
	// follows the slope at that one point.
	vec3d light;       // toward the light
	vec3d centre;      // the shadow's point on the ground
	vec3d normal;      // the ground's normal there
	double plane;      // normal . centre
	double reciprocal; // 1 / (normal . light)
	float normal_dot_light;
};

// Where the shadow of an instance falls; false when it casts none: the light is low,
// the ground is off the map, or the light grazes the ground.
bool find_shadow_place(const object_3d_instance *instance, shadow_place *place)
{
	if (!main_3d_light || !shadow_terrain.on_map || !shadow_terrain.elevation || !shadow_terrain.last_normal)
		return false;
	// The height test also keeps the division by l.y below away from zero.
	const vec3d l = main_3d_light->position;
	if (l.y < 0.1f)
		return false;
	const vec3d &p = instance->position;
	if (!shadow_terrain.on_map(p.x, p.z))
		return false;
	const float h0 = shadow_terrain.elevation(p.x, p.z);
	// The distance along the light from the object to the height of the ground beneath it,
	// negative for an object above the ground. At height 110 over ground at 10 with l.y of 0.5, t
	// is -200, so an l.x of 0.5 moves the centre 100 units away from the light.
	const float t = (h0 - p.y) / l.y;
	const float cx = p.x + t * l.x, cz = p.z + t * l.z;
	if (!shadow_terrain.on_map(cx, cz))
		return false;
	// The normal belongs to the last elevation query, so no other query may come between this one
	// and last_normal.
	const float h1 = shadow_terrain.elevation(cx, cz);
	place->normal = shadow_terrain.last_normal();
	place->centre = {cx, h1, cz};
	place->light = l;
	place->normal_dot_light = dot(place->normal, l);
	// steep ground the light only grazes: the projection would run off to infinity
	if (place->normal_dot_light <= 0.01f)
		return false;
	place->plane = dot(place->normal, place->centre);
	place->reciprocal = 1.0 / place->normal_dot_light;
	return true;
}

// Slides a world point along the light until it meets the ground plane. With normal (0, 1, 0),
// plane 10 and light.y 0.5, the reciprocal is 2; a point at height 110 gives k = (10 - 110) * 2 =
// -200 and lands at 110 - 100 = 10.
vec3d onto_ground(const vec3d &w, const shadow_place &s)
{
	const float k = (float)((s.plane - dot(s.normal, w)) * s.reciprocal);
	return {w.x + k * s.light.x, w.y + k * s.light.y, w.z + k * s.light.z};
}

int view_outcode(const vec3d &world)
{
	clip_vertex c = {};
	project_3d_clip_vertex(&c, get_3d_view_point(world));
	return c.outcode;
}

int shadow_test_shape(const object_3d_instance *instance)
{
	// Object number 0 stands for no object, so a scene without a shadow object falls back to the
	// level of detail for its distance.
	const int shadow = objects_3d_scene_database[instance->object_3d_index].shadow_object;
	if (shadow)
		return shadow;
	int level;
	return get_object_3d_approximation(instance->object_3d_index, instance->view_position.z, &level);
}

}  // namespace

// ---- the deferred store ----

void reset_deferred_3d_polygons(void)
{
	ordinary_faces = {};
	biased_faces = {};
	deferred_count = 0;
	unsorted_count = 0;
	overflow_count = 0;
}

// Fills the sorted store first, then the unsorted one, then drops faces. Of 5000 faces, 1024 are
// sorted, 3072 are kept unsorted and 904 are lost, and the overflow count is 3976. The face and
// instance pointers are kept as they are, so what they point at must outlive the drawing. Offsets
// are stored in 16 bits and must stay below 65536.
void insert_deferred_3d_polygon(const std::uint8_t *face, float depth, int surface, int point_offset, int normal_offset, int face_normal_offset,
	int texture_offset, const object_3d_draw_record *instance)
{
	deferred_3d_polygon *r;
	const bool sorted = deferred_count < MAX_DEFERRED_3D_POLYGONS;
	if (sorted)
		r = &deferred_store[deferred_count++];
	else if (unsorted_count < MAX_UNSORTED_3D_POLYGONS)
	{
		r = &unsorted_store[unsorted_count++];
		overflow_count++;
	}
	else
	{
		overflow_count++;
		return;
	}
	r->depth_key = depth_key(depth);
	r->surface = (std::uint16_t)surface;
	r->point_offset = (std::uint16_t)point_offset;
	r->normal_offset = (std::uint16_t)normal_offset;
	r->face_normal_offset = (std::uint16_t)face_normal_offset;
	r->texture_offset = (std::uint16_t)texture_offset;
	r->face = face;
	r->instance = instance;
	r->up = r->down = nullptr;
	if (sorted)
		insert_sorted((objects_3d_data[instance->object].surfaces[surface].flags & SURFACE_FLAG_DEPTH_BIAS) ? biased_faces : ordinary_faces, r);
}

void draw_deferred_3d_polygons(void)
{
	draw_list(ordinary_faces);
	draw_list(biased_faces);
	for (int i = 0; i < unsorted_count; i++)
		draw_deferred_3d_polygon(&unsorted_store[i]);
}

int get_deferred_3d_polygon_overflow(void)
{
	return overflow_count;
}

// Rebuilds the drawing context from the stored offsets, then picks a drawer by point count,
// texture, smoothness and whether the face needs clipping. The object's points must already be
// transformed at the record's first point.
void draw_deferred_3d_polygon(const deferred_3d_polygon *record)
{
	const object_3d &o = objects_3d_data[record->instance->object];
	const object_3d_surface &s = o.surfaces[record->surface];
	polygon_draw_context &c = polygon_context;
	const int first = record->instance->first_point;
	const int n = *record->face;
	c.surface = &s;
	c.points = o.point_indices + record->point_offset;
	c.normals = o.point_normal_indices ? o.point_normal_indices + record->normal_offset : nullptr;
	c.face_normal = o.face_normal_indices[record->face_normal_offset];
	c.texture_coordinates = o.texture_coordinates ? o.texture_coordinates + record->texture_offset : nullptr;
	// Lit normals were written from the same first index as the points, so one base serves both.
	c.lit_normal_base = first;
	c.object_alpha = 255;
	c.alpha_fraction = 1.0f;
	c.second_pass = 0;
	c.second_texture = nullptr;
	c.eye = record->instance->eye;
	c.lights = record->instance->lights;
	c.object_points = o.points;
	c.specular = s.specular ? 1 : 0;
	clear_queued_d3d_states();
	queue_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, (std::uint32_t)c.specular);
	queue_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	int outcode_or;
	if (get_3d_face_outcodes(n, c.points, first, &outcode_or))
		return;
	c.face_or = outcode_or;
	const bool textured = s.flags & SURFACE_FLAG_TEXTURED, smooth = s.flags & SURFACE_FLAG_SMOOTH;
	if (textured)
	{
		set_polygon_textures(s);
		// Near faces are drawn with one texture, so the second is cleared again after the textures
		// are set.
		c.second_texture = nullptr;
		queue_polygon_texture_stage();
	}
	else
		queue_polygon_no_texture();
	// A non-zero OR means at least one point lies outside the view, so the slower clipping drawer
	// is needed.
	const bool clipped = outcode_or != 0;
	if (n < 3)
		(textured ? (clipped ? draw_3d_clipped_textured_line : draw_3d_textured_line) : (clipped ? draw_3d_clipped_line : draw_3d_line))(n);
	else if (textured)
	{
		if (smooth)
			(clipped ? draw_3d_clipped_textured_gouraud_polygon : draw_3d_textured_gouraud_specular_polygon)(n);
		else
			(clipped ? draw_3d_clipped_textured_polygon : draw_3d_textured_polygon)(n);
	}
	else if (smooth)
		(clipped ? draw_3d_clipped_gouraud_polygon : draw_3d_gouraud_polygon)(n);
	else
		(clipped ? draw_3d_clipped_flat_polygon : draw_3d_flat_polygon)(n);
}

// ---- near objects ----

void draw_near_object_3d_instance(object_3d_instance *instance)
{
	apply_object_3d_instance_texture_animations(instance);
	set_d3d_constant_fog_value((int)get_d3d_fog_value(instance->view_position.z));
	set_object_3d_view_matrix(instance->attitude, instance->scale);
	int level;
	const int object = get_object_3d_approximation(instance->object_3d_index, instance->view_position.z, &level);
	viewpoint world;
	world.position = instance->position;
	std::memcpy(world.attitude, instance->attitude, sizeof world.attitude);

	// The store, the records and the point range restart together, since stored faces refer to the
	// other two.
	reset_deferred_3d_polygons();
	near_record_count = 0;
	near_first_point = 0;
	if (object)
		defer_near_object(object, world, instance->view_position);
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	for (int i = scene.number_of_sub_objects - 1; i >= 0; i--)
		if (instance->sub_objects[i].flags & SUB_OBJECT_INSTANCE_VISIBLE)
			defer_near_sub_object(instance->sub_objects[i], scene.sub_objects[i], world, instance->view_position, instance->scale);

	// Translucent faces gathered while the store is drawn come after it in a second pass. That
	// pass is skipped when there is no list or ending it yields nothing.
	translucent_polygon_list *list = begin_translucent_polygon_list();
	draw_deferred_3d_polygons();
	if (list && end_translucent_polygon_list(list))
	{
		set_d3d_translucent_render_states();
		draw_translucent_polygon_list(list);
		set_d3d_opaque_render_states();
	}
}

// ---- shadows ----

const object_3d_shadow_terrain *get_object_3d_shadow_terrain(void)
{
	// Points at the live table, so its contents change with the next set call.
	return &shadow_terrain;
}

void set_object_3d_shadow_terrain(const object_3d_shadow_terrain *terrain)
{
	// The table is copied, so the caller's may go away. Null clears it and turns shadows off.
	shadow_terrain = terrain ? *terrain : object_3d_shadow_terrain{};
}

// Returns 3 when there is no shadow to see and 2 when there may be one. At most the first eight
// points of the shape are projected and tested.
int get_object_3d_shadow_visibility(object_3d_instance *instance)
{
	shadow_place s;
	if (!find_shadow_place(instance, &s))
		return 3;
	const int shape = shadow_test_shape(instance);
	if (!shape || !objects_3d_data[shape].number_of_points)
		return 3;
	const object_3d &o = objects_3d_data[shape];
	// A bit survives the AND only if every tested point is outside that same side of the view.
	// Codes 1 and 3 leave 1, so the result is 3; codes 1 and 2 leave 0, so the result is 2.
	int code_and = 0xff;
	for (int i = 0; i < std::min<int>(8, o.number_of_points); i++)
	{
		const vec3d p = times(o.points[i], instance->attitude);
		code_and &= view_outcode(onto_ground({p.x + instance->position.x, p.y + instance->position.y, p.z + instance->position.z}, s));
	}
	return code_and ? 3 : 2;
}

// Writes the flattened points to clip_vertex_points from first on, replacing what was there. They
// must be drawn before the next shadow is projected to the same place.
void project_object_3d_shadow_points(int object, const vec3d &scale, const viewpoint &place, const vec3d &normal, const vec3d &light,
	double plane, double reciprocal, int first)
{
	const object_3d &o = objects_3d_data[object];
	matrix3x3 scaled;
	const float s[3] = {scale.x, scale.y, scale.z};
	// Points are row vectors, so scaling row i stretches the object along its own axis i before it
	// is rotated.
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			scaled[i][j] = place.attitude[i][j] * s[i];
	shadow_place ground = {};
	ground.light = light;
	ground.normal = normal;
	ground.plane = plane;
	ground.reciprocal = reciprocal;
	for (int i = 0; i < o.number_of_points; i++)
	{
		const vec3d p = times(o.points[i], scaled);
		const vec3d w = onto_ground({p.x + place.position.x, p.y + place.position.y, p.z + place.position.z}, ground);
		clip_vertex &c = clip_vertex_points[first + i];
		c = {};
		c.fog = 255;
		project_3d_clip_vertex(&c, get_3d_view_point(w));
	}
}

// Draws by one of two ways: a textured shadow object with an alpha for each face, or else the
// faces of the level-of-detail shape that face the light.
void draw_object_3d_instance_shadow(object_3d_instance *instance)
{
	shadow_place s;
	if (!find_shadow_place(instance, &s))
		return;
	const vec3d &eye = current_3d_viewpoint->position;
	const vec3d to_centre = {s.centre.x - eye.x, s.centre.y - eye.y, s.centre.z - eye.z};
	if (dot(to_centre, to_centre) > OBJECT_3D_SHADOW_RANGE * OBJECT_3D_SHADOW_RANGE)
		return;
	const light_colour &lc = main_3d_light->colour;
	const float luminance = 0.3f * lc.red + 0.59f * lc.green + 0.11f * lc.blue;
	const vec3d up = {instance->position.x - s.centre.x, instance->position.y - s.centre.y, instance->position.z - s.centre.z};
	// This is the slanted distance from the instance to the shadow's centre, not the vertical
	// height. The cap keeps the fade factor below from going negative.
	const float height = std::min(std::sqrt(dot(up, up)), OBJECT_3D_SHADOW_RANGE);
	const int instance_alpha = (int)((instance->flags & INSTANCE_FLAG_ALPHA_MASK) >> INSTANCE_FLAG_ALPHA_SHIFT);
	// With normal_dot_light 0.8, luminance 1, a distance of 325 out of 650, an opaque instance and
	// intensity 1, alpha is 0.8 * 255 * 0.5 = 102.
	const float alpha = s.normal_dot_light * luminance * 255.0f * (1.0f - height / OBJECT_3D_SHADOW_RANGE) * ((float)instance_alpha / 255.0f) *
		object_3d_shadow_intensity;
	set_d3d_polygon_colour(0.0f, 0.0f, 0.0f, alpha);
	if (alpha < 1.0f)
		return;
	set_d3d_constant_fog_value((int)get_d3d_fog_value(get_3d_view_point(s.centre).z));
	d3d_zbuffer_constant = zbuffer_range;
	vec3d light_in_object;
	// Face normals are in object space, so the light is brought there once instead of rotating
	// every normal.
	multiply_transpose_matrix3x3_vec3d(&light_in_object, instance->attitude, &s.light);
	viewpoint place;
	place.position = instance->position;
	std::memcpy(place.attitude, instance->attitude, sizeof place.attitude);
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];

	if (scene.shadow_object)
	{
		const object_3d &o = objects_3d_data[scene.shadow_object];
		const vec3d scale = {scene.shadow_scale.x * instance->scale.x, scene.shadow_scale.y * instance->scale.y,
			scene.shadow_scale.z * instance->scale.z};
		project_object_3d_shadow_points(scene.shadow_object, scale, place, s.normal, s.light, s.plane, s.reciprocal, 0);
		set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)shadow_zbuffer_compare_function);
		set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
		set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
		set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
		set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
		set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
		set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
		set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
		set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
		set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
		set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
		const float a = std::min(alpha, 255.0f);
		const std::uint8_t *counts = o.polygon_point_counts;
		const std::uint16_t *points = o.point_indices;
		const object_3d_texture_coordinate *uv = o.texture_coordinates;
		for (int si = 0; si < o.number_of_surfaces; si++)
		{
			const object_3d_surface &surface = o.surfaces[si];
			for (int p = 0; p < surface.number_of_polygons; p++)
			{
				const int n = *counts++;
				if (n >= 3 && (surface.flags & SURFACE_FLAG_TEXTURED))
				{
					const vec3d a0 = o.points[points[0]], a1 = o.points[points[1]], a2 = o.points[points[2]];
					const vec3d e1 = {a1.x - a0.x, a1.y - a0.y, a1.z - a0.z}, e2 = {a2.x - a0.x, a2.y - a0.y, a2.z - a0.z};
					// The cross product of two edges from the first corner gives the face's normal
					// from its unscaled points.
					vec3d normal = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
					normalise_any_3d_vector(&normal);
					// Faces nearly edge-on to the light fade out. With a = 100, a dot product of
					// 0.5 or less gives 0, 0.6 gives about 40 and 1.0 gives 200. The absolute
					// value makes the winding irrelevant, in keeping with culling being off.
					const float f = std::clamp(4.0f * a * (std::fabs(dot(normal, light_in_object)) - 0.5f), 0.0f, 255.0f);
					set_d3d_polygon_colour(0.0f, 0.0f, 0.0f, f);
					draw_3d_textured_shadow_polygon(n, &surface, points, uv);
				}
				// Both cursors move past skipped faces too, or later faces would be paired with
				// the wrong data.
				points += n;
				if (surface.flags & SURFACE_FLAG_TEXTURED)
					uv += (surface.flags & SURFACE_FLAG_SECOND_TEXTURE) ? 2 * n : n;
			}
		}
		set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
		return;
	}

	int level;
	const int shape = get_object_3d_shadow_approximation(instance->object_3d_index, instance->view_position.z, &level);
	if (!shape || !objects_3d_data[shape].number_of_points)
		return;
	const object_3d &o = objects_3d_data[shape];
	// The light is taken as a point 55 times the light vector from the object's origin, so facing
	// depends on where a face lies as well as on its direction.
	const vec3d light_point = {55.0f * light_in_object.x, 55.0f * light_in_object.y, 55.0f * light_in_object.z};
	get_object_3d_face_facing_values(o.normals, o.number_of_normals, &light_point, 0);
	// faces toward the light point
	int facing = 0;
	{
		const std::uint8_t *counts = o.polygon_point_counts;
		const float *planes = o.face_plane_distances;
		const std::uint16_t *face_normals = o.face_normal_indices;
		for (int si = 0; si < o.number_of_surfaces; si++)
			for (int p = 0; p < o.surfaces[si].number_of_polygons; p++)
			{
				const int n = *counts++;
				if (n >= 3 || (o.surfaces[si].flags & SURFACE_FLAG_SMOOTH))
				{
					// The light point is in front of a face when its distance along the normal
					// reaches the plane's distance. With a plane at 2, a reading of 55 gives -53
					// and the face counts; a reading of -55 gives 57 and it does not.
					if (n >= 3 && *planes - facing_values[*face_normals] <= 0.0f)
						facing++;
					planes++;
					face_normals++;
				}
			}
	}
	// nothing faces the light: nothing to draw, the depth constant left alone
	if (!facing)
		return;
	project_object_3d_shadow_points(shape, {1.0f, 1.0f, 1.0f}, place, s.normal, s.light, s.plane, s.reciprocal, 0);
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)shadow_zbuffer_compare_function);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
	const std::uint8_t *counts = o.polygon_point_counts;
	const std::uint16_t *points = o.point_indices;
	const float *planes = o.face_plane_distances;
	const std::uint16_t *face_normals = o.face_normal_indices;
	// facing cannot be zero here because of the return above.
	const double step = 3.0518044e-05 / facing;
	for (int si = 0; si < o.number_of_surfaces; si++)
	{
		const object_3d_surface &surface = o.surfaces[si];
		const bool smooth = surface.flags & SURFACE_FLAG_SMOOTH;
		for (int p = 0; p < surface.number_of_polygons; p++)
		{
			const int n = *counts++;
			if (n >= 3 && *planes - facing_values[*face_normals] <= 0.0f)
				draw_3d_shadow_polygon(n, &surface, points);
			if (n >= 3 || smooth)
			{
				planes++;
				face_normals++;
			}
			points += n;
			// The depth constant moves on after every polygon, drawn or not, so that no two shadow
			// faces share a value.
			d3d_zbuffer_constant += step;
		}
	}
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 0);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
	// Undoes the steps added in the loop, so later drawing starts from the plain range again.
	d3d_zbuffer_constant = zbuffer_range;
}

void apply_3d_zbuffer_range(void)
{
	// As a float these bits are 1 - 1/8192, about 0.99988. Copying the bits gives exactly this
	// value, without rounding from a decimal.
	std::uint32_t bits = 0x3F7FF800u;
	std::memcpy(&zbuffer_range, &bits, sizeof zbuffer_range);
	set_d3d_zbuffer_constant(zbuffer_range);
}

float get_3d_zbuffer_range(void)
{
	return zbuffer_range;
}
