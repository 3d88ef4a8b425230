/*
 * Draws animated scene objects in one walk down from the scene node: the scene sets scale, alpha,
 * fog and view matrix, its displaced main object is transformed and drawn, and the sub-objects
 * follow recursively with plain transforms. The steps share globals: object_3d_drawing,
 * object_3d_draw and object_view_matrix hold the current state, which a sub-object saves and puts
 * back. The transform leaves its points in view_points, projected_points and point_outcodes for
 * the polygon drawers. Map offsets are kept in a linked list and filled on demand.
 */
#include "engine/3d/3d_animated_objects.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"

const int displacement_sequence[DISPLACEMENT_SEQUENCE_LENGTH] = {
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
};

namespace {

// Offsets are kept per object together with what they were worked out for, so an
// object database loaded again, or maps of another size, never read stale offsets.
struct kept_offsets
{
	// Has to stay the first member: the list links entries, and a pointer to an entry is cast back
	// to its kept_offsets.
	displacement_map_offsets entry;
	int number_of_points;
	int width, height;
	const vec3d *points;
};

kept_offsets *first_kept;

// Turns a map value of 0 to 255 into 0 to 2. At amplitude 0.5 a value of 255 gives the factor 1 +
// 255 * 0.5 * 2 / 255 = 2, twice the distance from the origin.
constexpr float DISPLACEMENT_FACTOR = 2.0f / 255.0f;

const displacement_map *sequence_map(float fraction)
{
	if (number_of_displacement_maps < DISPLACEMENT_SEQUENCE_LENGTH)
		return nullptr;   // no maps loaded: nothing is displaced
	// Truncation keeps each map until the next step is reached: with 30 steps, 0.5 gives (int)14.5
	// = 14, and step 29 comes only at fraction 1.
	int t = (int)((float)(DISPLACEMENT_SEQUENCE_LENGTH - 1) * fraction);
	t = std::clamp(t, 0, DISPLACEMENT_SEQUENCE_LENGTH - 1);
	return &displacement_maps[displacement_sequence[t]];
}

void fill_offsets(kept_offsets &k, const object_3d &o, const displacement_map *map)
{
	free_memory(k.entry.offsets);
	k.entry.offsets = (int *)allocate_memory((int)sizeof(int) * std::max(1, (int)o.number_of_points));
	for (int i = 0; i < o.number_of_points; i++)
		get_displacement_map_offset(&o.points[i], map, &k.entry.offsets[i]);
	// get_displacement_map_offsets compares these, so they must be set whenever the offsets are.
	k.number_of_points = o.number_of_points;
	k.width = map->width;
	k.height = map->height;
	k.points = o.points;
}

// Interpolated dissolve: the alpha fraction that is left.
float dissolve_fraction(int number_of_keys, const value_keyframe_3d *keys, float fraction)
{
	if (number_of_keys <= 0)
		return 1.0f;
	value_keyframe_3d v;
	interpolate_3d_value_keyframes(number_of_keys, keys, &v, fraction);
	// The track holds how much is gone: a value of 0.25 leaves 0.75.
	return 1.0f - v.value;
}

void set_alpha(float fraction)
{
	object_3d_drawing.alpha_fraction = fraction;
	object_3d_drawing.alpha = (int)(fraction * 255.0f);
}

void draw_node(scene_node *node)
{
	draw_animated_3d_scene_object(&node->payload.animated_object);
}

}  // namespace

// ---- displacement ----

void get_displacement_map_offset(const vec3d *point, const displacement_map *map, int *offset)
{
	// Only the direction counts, so points on one ray from the origin share a map value. Rounding
	// may leave y just past 1, so it is clamped before the pitch is taken.
	vec3d d = *point;
	normalise_any_3d_vector(&d);
	d.y = std::clamp(d.y, -1.0f, 1.0f);
	float heading, pitch;
	get_heading_and_pitch_from_3d_unit_vector(&d, &heading, &pitch);
	// Heading -pi to pi and pitch -pi/2 to pi/2 become 0 to 1. On a 256 x 128 map heading 0 and
	// pitch 0 give column (int)127.5 = 127 and row (int)63.5 = 63, offset 63 * 256 + 127 = 16255.
	const double u = ((double)heading + 3.14159265359) * 0.15915494309188485;
	const double v = ((double)pitch + 1.570796326795) * 0.3183098861837697;
	const int column = std::clamp((int)((double)(map->width - 1) * u), 0, map->width - 1);
	const int row = std::clamp((int)((double)(map->height - 1) * v), 0, map->height - 1);
	*offset = row * map->width + column;
}

displacement_map_offsets *get_displacement_map_offsets(int object, const displacement_map *map)
{
	const object_3d &o = objects_3d_data[object];
	for (kept_offsets *k = first_kept; k; k = (kept_offsets *)k->entry.next)
		if (k->entry.object == object)
		{
			// The points are compared by address, so a database loaded elsewhere or with another
			// point count fills the offsets again, as does a map of another size.
			if (k->number_of_points != o.number_of_points || k->points != o.points || k->width != map->width || k->height != map->height)
				fill_offsets(*k, o, map);
			return &k->entry;
		}
	// Cleared first, because fill_offsets hands the old offsets pointer to free_memory before it
	// allocates.
	kept_offsets *k = (kept_offsets *)allocate_memory((int)sizeof(kept_offsets));
	*k = {};
	k->entry.object = object;
	k->entry.next = first_kept ? &first_kept->entry : nullptr;
	fill_offsets(*k, o, map);
	first_kept = k;
	return &k->entry;
}

void free_displacement_map_offsets(void)
{
	while (first_kept)
	{
		kept_offsets *next = (kept_offsets *)first_kept->entry.next;
		free_memory(first_kept->entry.offsets);
		free_memory(first_kept);
		first_kept = next;
	}
}

// Moves one point along its own direction, in proportion to its distance from the origin. For (0,
// 3, 4) with map value 255 and amplitude 0.5 the move is 0.5 * 2 * 1 * 5 = 5, which gives (0, 6,
// 8).
void displace_3d_point(vec3d *point, const displacement_map *map, float amplitude)
{
	int offset;
	get_displacement_map_offset(point, map, &offset);
	vec3d d = *point;
	const float length = normalise_any_3d_vector(&d);
	const float move = amplitude * 2.0f * (float)map->data[offset] * (1.0f / 255.0f) * length;
	point->x += move * d.x;
	point->y += move * d.y;
	point->z += move * d.z;
}

void transform_displaced_object_3d_points(const object_3d *shape, const vec3d *view_position, const displacement_map *map,
	const displacement_map_offsets *offsets, float amplitude, const vec3d *eye)
{
	light_object_3d_normals(shape, current_3d_lights, eye, 0);
	// Single precision holds for the loop only and is put back at the end, so there must be no
	// return in between.
	set_fpu_precision_single();
	const float near_distance = clip_3d.near_distance;
	const environment_3d &e = *active_3d_environment;
	const float xs = e.x_projection_scale, ys = e.y_projection_scale, cx = e.screen_centre_x, cy = e.screen_centre_y;
	const matrix3x3 &m = object_view_matrix;
	const float k = amplitude * DISPLACEMENT_FACTOR;
	for (int i = 0; i < shape->number_of_points; i++)
	{
		vec3d p = shape->points[i];
		if (map)
		{
			const float f = 1.0f + (float)map->data[offsets->offsets[i]] * k;
			p = {p.x * f, p.y * f, p.z * f};
		}
		const float x = (p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + view_position->x) * xs;
		const float y = (p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + view_position->y) * ys;
		const float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + view_position->z;
		view_points[i] = {x, y};
		object_3d_projected_point &projected = projected_points[i];
		projected.z = z;
		if (z < near_distance)
		{
			// A point before the near plane gets no q or screen position, and their old contents
			// stay; its depth could be zero. The polygon drawers have to go by the outcode.
			point_outcodes[i] = CLIP_NEAR;
			continue;
		}
		const float q = 1.0f / z;
		projected.q = q;
		projected.screen_x = cx + x * q;
		projected.screen_y = cy - y * q;
		point_outcodes[i] = (std::uint8_t)get_3d_screen_outcode(projected.screen_x, projected.screen_y);
	}
	set_fpu_precision_double();
}

int get_animated_object_3d_visibility(int object, const vec3d *view_position, const float amplitude[3], int *clip_bits)
{
	// a point moves to f times itself, f between 1 and 1 + 2a (a may be negative)
	const object_3d_bounds &b = objects_3d_data[object].bounding_box;
	const float lo[3] = {b.xmin, b.ymin, b.zmin}, hi[3] = {b.xmax, b.ymax, b.zmax};
	float grown_lo[3], grown_hi[3];
	for (int axis = 0; axis < 3; axis++)
	{
		const float f0 = std::min(1.0f, 1.0f + 2.0f * amplitude[axis]), f1 = std::max(1.0f, 1.0f + 2.0f * amplitude[axis]);
		// Either factor may give the extreme, depending on the sign of the bound. With -10 to 4
		// and amplitude 0.5 the products are -10, -20, 4 and 8, so the axis grows to -20 to 8.
		const float c[4] = {lo[axis] * f0, lo[axis] * f1, hi[axis] * f0, hi[axis] * f1};
		grown_lo[axis] = *std::min_element(c, c + 4);
		grown_hi[axis] = *std::max_element(c, c + 4);
	}
	const object_3d_bounds grown = {grown_lo[0], grown_hi[0], grown_lo[1], grown_hi[1], grown_lo[2], grown_hi[2]};
	return get_object_3d_box_visibility(grown, view_position, clip_bits);
}

// ---- drawing ----

void draw_animated_3d_scene_object(const animated_3d_scene_object *record)
{
	const int index = record->object_3d_index;
	if (index <= 0 || index >= OBJECT_3D_LAST)
		return;
	const object_3d_scene &scene = objects_3d_scene_database[index];
	const float f = std::clamp(record->animation_fraction, 0.0f, 1.0f);

	set_object_3d_scene_texture_animations(index, f);
	object_3d_drawing.scale = {record->scale, record->scale, record->scale};
	float amplitude = ANIMATED_OBJECT_3D_DEFAULT_AMPLITUDE;
	if (scene.number_of_displacement_keys > 0)
	{
		value_keyframe_3d v;
		interpolate_3d_value_keyframes(scene.number_of_displacement_keys, scene.displacement_keys, &v, f);
		amplitude = v.value;
	}
	if (scene.number_of_keyframes > 0)
	{
		keyframe_3d k;
		interpolate_3d_keyframes(scene.number_of_keyframes, scene.keyframes, &k, f);
		// Only the scale of the keyframe is used at this level; its position and angles do not
		// move the main object.
		object_3d_drawing.scale = {object_3d_drawing.scale.x * k.scale_x, object_3d_drawing.scale.y * k.scale_y,
			object_3d_drawing.scale.z * k.scale_z};
	}
	const displacement_map *map = sequence_map(f);
	set_alpha(dissolve_fraction(scene.number_of_dissolve_keys, scene.dissolve_keys, f));
	set_d3d_constant_fog_value((int)get_d3d_fog_value(record->view_position.z));

	matrix3x3 identity;
	get_identity_matrix3x3(identity);
	set_object_3d_view_matrix(identity, object_3d_drawing.scale);

	const viewpoint &vp = *current_3d_viewpoint;
	const vec3d eye = {vp.position.x - record->position.x, vp.position.y - record->position.y, vp.position.z - record->position.z};
	int level;
	const int object = get_object_3d_approximation(index, record->view_position.z, &level);
	object_3d_drawing.level = level;
	// Offsets belong to the approximation chosen above, not to the scene index, since the points
	// are those of the object drawn.
	const displacement_map_offsets *offsets = (object && map && objects_3d_data[object].number_of_points) ? get_displacement_map_offsets(object, map)
																									   : nullptr;

	object_3d_draw.lights = current_3d_lights;
	object_3d_draw.eye = eye;
	object_3d_draw.forward = {vp.attitude[2][0], vp.attitude[2][1], vp.attitude[2][2]};
	object_3d_draw.object = object;
	object_3d_draw.first_point = 0;
	object_3d_draw.world = nullptr;

	translucent_polygon_list *list = begin_translucent_polygon_list();
	reset_unsorted_translucent_polygons();
	object_3d_drawing.second_pass = 1;

	if (object && objects_3d_data[object].number_of_points)
	{
		// The view matrix has already taken the keyframe scale. The drawing scale goes back to the
		// record's so that sub-objects multiply their own track onto that and not onto the main
		// object's.
		object_3d_drawing.scale = {record->scale, record->scale, record->scale};
		const float a[3] = {amplitude, amplitude, amplitude};
		int clip_bits;
		if (!get_animated_object_3d_visibility(object, &record->view_position, a, &clip_bits))
		{
			object_3d_light_alpha = (std::uint8_t)object_3d_drawing.alpha;
			// Without offsets the map is passed as null, and the points are transformed
			// undisplaced.
			transform_displaced_object_3d_points(&objects_3d_data[object], &record->view_position, offsets ? map : nullptr, offsets, amplitude, &eye);
			(clip_bits ? draw_animated_object_3d_polygons : draw_animated_object_3d_polygons_unclipped)(object, &record->view_position,
				current_3d_lights, &object_3d_draw);
		}
	}
	else
		object_3d_drawing.scale = {record->scale, record->scale, record->scale};

	// The sub-objects hang from a parent with the record's position and no rotation. They are
	// visited even when the main object is out of view, as each tests its own visibility.
	viewpoint origin;
	origin.position = record->position;
	get_identity_matrix3x3(origin.attitude);
	for (int i = scene.number_of_sub_objects - 1; i >= 0; i--)
		draw_animated_object_3d_sub_object(&scene.sub_objects[i], &origin, &record->view_position, record);

	if (list && end_translucent_polygon_list(list))
	{
		draw_object_3d_translucent_polygon_list_now(list);
		discard_translucent_polygon_list(list);
	}
	draw_object_3d_second_texture_passes();
}

void draw_animated_object_3d_sub_object(const object_3d_sub_object *definition, const viewpoint *parent, const vec3d *parent_view_position,
	const animated_3d_scene_object *record)
{
	const object_3d_drawing_state saved = object_3d_drawing;
	const object_3d_draw_record saved_draw = object_3d_draw;
	matrix3x3 saved_matrix;
	std::copy(&object_view_matrix[0][0], &object_view_matrix[0][0] + 9, &saved_matrix[0][0]);
	const float f = std::clamp(record->animation_fraction, 0.0f, 1.0f);

	keyframe_3d key0 = {}, k = {};
	key0.scale_x = key0.scale_y = key0.scale_z = 1.0f;
	k = key0;
	if (definition->number_of_keyframes > 0)
	{
		// Place and angles come from the first keyframe at every fraction; only the scale is
		// animated.
		key0 = definition->keyframes[0];
		interpolate_3d_keyframes(definition->number_of_keyframes, definition->keyframes, &k, f);
	}

	vec3d offset;
	const vec3d position = {key0.x, key0.y, key0.z};
	// object_view_matrix is still the parent's here, so the offset has to be taken before
	// set_object_3d_view_matrix replaces it.
	multiply_matrix3x3_vec3d(&offset, object_view_matrix, &position);
	const vec3d view_position = {offset.x + parent_view_position->x, offset.y + parent_view_position->y, offset.z + parent_view_position->z};
	vec3d &s = object_3d_drawing.scale;
	s = {s.x * k.scale_x, s.y * k.scale_y, s.z * k.scale_z};
	const vec3d scaled = {position.x * s.x, position.y * s.y, position.z * s.z};
	vec3d moved;
	multiply_matrix3x3_vec3d(&moved, parent->attitude, &scaled);
	viewpoint world;
	world.position = {moved.x + parent->position.x, moved.y + parent->position.y, moved.z + parent->position.z};
	matrix3x3 r;
	get_3d_transformation_matrix(r, key0.heading, -key0.pitch, -key0.roll);
	// Points are multiplied as row vectors, so r on the left applies the sub-object's own turn
	// first and the parent's attitude after it.
	multiply_matrix3x3_matrix3x3(world.attitude, r, parent->attitude);
	set_object_3d_view_matrix(world.attitude, s);

	// A track fades on top of the parent's alpha: 0.4 dissolved under a parent at 0.5 leaves 0.6 *
	// 0.5 = 0.3. Without a track the alpha is 1, whatever the parent's.
	if (definition->number_of_dissolve_keys > 0)
		set_alpha(dissolve_fraction(definition->number_of_dissolve_keys, definition->dissolve_keys, f) * saved.alpha_fraction);
	else
		set_alpha(1.0f);

	const int object = definition->object;
	if (object && objects_3d_data[object].number_of_points)
	{
		set_object_3d_draw_record(object, world);
		int clip_bits;
		if (!get_object_3d_visibility(object, &view_position, &clip_bits))
		{
			const object_3d &o = objects_3d_data[object];
			object_3d_light_alpha = (std::uint8_t)object_3d_drawing.alpha;
			light_object_3d_normals(&o, object_3d_draw.lights, &object_3d_draw.eye, 0);
			if (clip_bits)
			{
				transform_object_3d_points(&o, &view_position, 0);
				draw_animated_object_3d_polygons(object, &view_position, object_3d_draw.lights, &object_3d_draw);
			}
			else
			{
				transform_object_3d_points_unclipped(&o, &view_position, 0);
				draw_animated_object_3d_polygons_unclipped(object, &view_position, object_3d_draw.lights, &object_3d_draw);
			}
		}
	}
	// Children build on this sub-object's matrix, scale and alpha, so they are drawn before the
	// state is restored.
	for (int i = definition->number_of_children - 1; i >= 0; i--)
		draw_animated_object_3d_sub_object(&definition->children[i], &world, &view_position, record);

	object_3d_drawing = saved;
	object_3d_draw = saved_draw;
	std::copy(&saved_matrix[0][0], &saved_matrix[0][0] + 9, &object_view_matrix[0][0]);
}

void initialise_animated_3d_scene_objects(void)
{
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_ANIMATED_OBJECT, draw_node, nullptr);
}
