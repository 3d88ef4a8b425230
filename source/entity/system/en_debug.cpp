// Debug markers: two lists, newest first, of records from the memory-block pools.

#include "source/entity/system/en_debug.h"
#include "engine/system/hook_registry.h"

#include "engine/system/memory.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/system/entity.h"

namespace {

// Keeps timed debug objects and lines for drawing in the 3D view, and writes the force hierarchy
// to the debug log. The create functions fill a record and push it on the front of its doubly
// linked list; the draw functions hand the markers in range to the installed drawing functions
// and, in the same pass, age the whole list and free what has expired. Both lists share the push
// and remove templates. The hierarchy log is separate and only reads the entity lists below a
// session.
debug_3d_object *first_debug_3d_object;
debug_3d_line *first_debug_3d_line;
debug_3d_marker_drawing_functions drawing;
REGISTER_HOOK_TABLE(drawing, "debug markers");

template <typename T>
void push_marker(T **head, T *marker)
{
	// A null previous marks the head, which remove_marker relies on, so the old head, when there
	// is one, must be pointed back at the new one.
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
	// Read before the block is freed, as the draw loops carry on from this marker.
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
	// Null installs an empty set, after which the draw functions draw nothing but go on ageing the
	// markers.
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
	// Too short a vector gives no direction to normalise. Leaving before the allocation means
	// there is no block to free.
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
		// Ageing does not depend on range or on an installed function. The marker is drawn before
		// the test, so a lifetime of 0.05 with a delta_time of 0.02 goes 0.03, 0.01, -0.01: three
		// passes, and it is freed in the third.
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
		// One end in range is enough for the whole line to be drawn.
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
	// Each removal moves the head on to the next marker, so the loop ends with an empty list.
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
	// Gives the live list, so a record reached through it may be freed by the next draw or destroy
	// call.
	return first_debug_3d_object;
}

debug_3d_line *get_debug_3d_line_list(void)
{
	return first_debug_3d_line;
}

// ---- the force hierarchy ----

namespace {

const char *entity_name(entity *en)
{
	return get_local_entity_type_name(en);
}

void log_waypoints(entity *mover)
{
	if (!get_entity_type_list_link_served(get_local_entity_type(mover), LIST_TYPE_CURRENT_WAYPOINT))
		return;
	entity *current = get_local_entity_parent(mover, LIST_TYPE_CURRENT_WAYPOINT);
	if (!current)
		return;
	entity *route = get_local_entity_parent(current, LIST_TYPE_WAYPOINT);
	// With a route, the waypoints on it are listed from the first; without one the loop runs once,
	// for the current waypoint alone, because the step then gives null.
	for (entity *wp = route ? get_local_entity_first_child(route, LIST_TYPE_WAYPOINT) : current; wp;
		 wp = route ? get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT) : nullptr)
	{
		vec3d p;
		get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
		report_debug_log_message("        waypoint %d%s (%.0f, %.0f, %.0f)", get_local_entity_index(wp), wp == current ? " (current)" : "", p.x, p.y, p.z);
	}
}

}  // namespace

void debug_log_entity_force_hierarchy(entity *session, const char *title)
{
	if (!session)
		return;
	// The title goes through %s, so a percent sign in it is logged as text.
	report_debug_log_message("%s", title ? title : "");
	for (entity *force = get_local_entity_first_child(session, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
	{
		report_debug_log_message("force %d: side %d", get_local_entity_index(force), get_local_entity_int_value(force, INT_TYPE_SIDE));
		for (entity *group = get_local_entity_first_child(force, LIST_TYPE_GROUP); group; group = get_local_entity_child_succ(group, LIST_TYPE_GROUP))
		{
			report_debug_log_message("    group %d: %s", get_local_entity_index(group), entity_name(group));
			// An entry of another type is logged by name, but its members are not walked.
			if (get_local_entity_type(group) != ENTITY_TYPE_GROUP)
				continue;
			for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			{
				report_debug_log_message("      member %d: %s", get_local_entity_index(member), entity_name(member));
				log_waypoints(member);
			}
		}
	}
}
