// Debug markers: two lists, newest first, of records from the memory-block pools.

#include "source/entity/system/en_debug.h"

#include "engine/system/memory.h"
#include "engine/system/timing.h"

namespace {

debug_3d_object *first_debug_3d_object;
debug_3d_line *first_debug_3d_line;
debug_3d_marker_drawing_functions drawing;

template <typename T>
void push_marker(T **head, T *marker)
{
	marker->previous = nullptr;
	marker->next = *head;
	if (*head)
		(*head)->previous = marker;
	*head = marker;
}

// Unlinks and frees the marker; gives the one after it.
template <typename T>
T *remove_marker(T **head, T *marker)
{
	T *next = marker->next;
	if (marker->previous)
		marker->previous->next = next;
	else
		*head = next;
	if (next)
		next->previous = marker->previous;
	free_memory_block(marker);
	return next;
}

}  // namespace

void set_debug_3d_marker_drawing_functions(const debug_3d_marker_drawing_functions *functions)
{
	drawing = functions ? *functions : debug_3d_marker_drawing_functions{};
}

const debug_3d_marker_drawing_functions *get_debug_3d_marker_drawing_functions(void)
{
	return &drawing;
}

void create_debug_3d_object(const vec3d *position, float heading, float pitch, float roll, int shape, float lifetime, float scale)
{
	debug_3d_object *marker = static_cast<debug_3d_object *>(allocate_memory_block(sizeof(debug_3d_object)));
	marker->vp.position = *position;
	get_3d_transformation_matrix(marker->vp.attitude, heading, pitch, roll);
	marker->shape = shape;
	marker->lifetime = lifetime;
	marker->scale_x = marker->scale_y = marker->scale_z = scale;
	push_marker(&first_debug_3d_object, marker);
}

void create_debug_3d_object_along_vector(const vec3d *position, const vec3d *direction, int shape, float lifetime, float scale)
{
	vec3d unit = *direction;
	if (get_3d_vector_magnitude(&unit) <= 0.001f)
		return;
	normalise_3d_vector(&unit);
	debug_3d_object *marker = static_cast<debug_3d_object *>(allocate_memory_block(sizeof(debug_3d_object)));
	marker->vp.position = *position;
	get_matrix3x3_from_unit_vec3d(marker->vp.attitude, &unit);
	marker->shape = shape;
	marker->lifetime = lifetime;
	marker->scale_x = marker->scale_y = marker->scale_z = scale;
	push_marker(&first_debug_3d_object, marker);
}

void create_debug_3d_line(const vec3d *start, const vec3d *end, colour line_colour, float lifetime)
{
	debug_3d_line *marker = static_cast<debug_3d_line *>(allocate_memory_block(sizeof(debug_3d_line)));
	marker->start = *start;
	marker->end = *end;
	marker->line_colour = line_colour;
	marker->lifetime = lifetime;
	push_marker(&first_debug_3d_line, marker);
}

void draw_debug_3d_objects(const viewpoint *vp, float range)
{
	debug_3d_object *marker = first_debug_3d_object;
	while (marker)
	{
		if (drawing.insert_object && get_approx_3d_range(&vp->position, &marker->vp.position) < range)
		{
			vec3d scale = {marker->scale_x, marker->scale_y, marker->scale_z};
			drawing.insert_object(marker->shape, &marker->vp, &scale);
		}
		marker->lifetime -= delta_time;
		if (marker->lifetime < 0.0f)
			marker = remove_marker(&first_debug_3d_object, marker);
		else
			marker = marker->next;
	}
}

void draw_debug_3d_lines(const viewpoint *vp, float range)
{
	debug_3d_line *marker = first_debug_3d_line;
	while (marker)
	{
		if (drawing.insert_line
			&& (get_approx_3d_range(&vp->position, &marker->start) < range || get_approx_3d_range(&vp->position, &marker->end) < range))
			drawing.insert_line(&marker->start, &marker->end, marker->line_colour);
		marker->lifetime -= delta_time;
		if (marker->lifetime < 0.0f)
			marker = remove_marker(&first_debug_3d_line, marker);
		else
			marker = marker->next;
	}
}

void destroy_debug_3d_objects(void)
{
	while (first_debug_3d_object)
		remove_marker(&first_debug_3d_object, first_debug_3d_object);
}

void destroy_debug_3d_lines(void)
{
	while (first_debug_3d_line)
		remove_marker(&first_debug_3d_line, first_debug_3d_line);
}

debug_3d_object *get_debug_3d_object_list(void)
{
	return first_debug_3d_object;
}

debug_3d_line *get_debug_3d_line_list(void)
{
	return first_debug_3d_line;
}
