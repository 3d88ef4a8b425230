// What entity types share when they fill their rows of the function tables.

#include "source/entity/system/en_type_parts.h"

// ---- storing a type's accessors ----

void install_int_value_functions(int type, std::initializer_list<int> int_types, get_local_entity_int_value_function get,
	set_local_entity_int_value_function set, set_local_entity_int_value_function set_raw)
{
	for (int i : int_types)
	{
		fn_get_local_entity_int_value[type][i] = get;
		fn_set_local_entity_int_value[type][i] = set;
		// Without a raw setter of its own the attribute takes the ordinary one, so the raw slot is
		// null only when set is null too.
		fn_set_local_entity_raw_int_value[type][i] = set_raw ? set_raw : set;
		install_client_server_int_value(type, i);
	}
}

void install_float_value_functions(int type, std::initializer_list<int> float_types, get_local_entity_float_value_function get,
	set_local_entity_float_value_function set, set_local_entity_float_value_function set_raw)
{
	for (int i : float_types)
	{
		fn_get_local_entity_float_value[type][i] = get;
		fn_set_local_entity_float_value[type][i] = set;
		fn_set_local_entity_raw_float_value[type][i] = set_raw ? set_raw : set;
		install_client_server_float_value(type, i);
	}
}

void install_vec3d_functions(int type, std::initializer_list<int> vec3d_types, get_local_entity_vec3d_function get,
	get_local_entity_vec3d_ptr_function get_ptr, set_local_entity_vec3d_function set, set_local_entity_vec3d_function set_raw)
{
	for (int i : vec3d_types)
	{
		fn_get_local_entity_vec3d[type][i] = get;
		// A get_ptr of null is stored as it is: unlike the raw setter, it has no fallback here.
		fn_get_local_entity_vec3d_ptr[type][i] = get_ptr;
		fn_set_local_entity_vec3d[type][i] = set;
		fn_set_local_entity_raw_vec3d[type][i] = set_raw ? set_raw : set;
		install_client_server_vec3d(type, i);
	}
}

// ---- families ----

void install_lone_destroy_functions(int type, destroy_local_entity_function destroy)
{
	fn_destroy_local_entity[type] = destroy;
	// Only the plain destroy slot holds the type's own function. Family and kill go through
	// destroy_local_entity, so a caller of any of the three table entries needs no knowledge of
	// whether the type has children.
	fn_destroy_local_entity_family[type] = destroy_local_entity;
	fn_kill_local_entity[type] = destroy_local_entity;
	install_client_server_destroy_functions(type);
}

void destroy_entity_children(entity *en, int list_type, destroy_local_entity_function destroy)
{
	entity *child = get_local_entity_first_child(en, list_type);
	while (child)
	{
		// The successor is read first because destroy may unlink or free the child, after which
		// its links can't be followed. For the same reason destroy must leave that next sibling
		// alive and on the list.
		entity *next = get_local_entity_child_succ(child, list_type);
		destroy(child);
		child = next;
	}
}

void install_family_functions(int type, destroy_local_entity_function local_family, destroy_local_entity_function server_family)
{
	fn_destroy_local_entity_family[type] = local_family;
	// Killing and destroying the family are one operation for these types, so both slots take the
	// same function.
	fn_kill_local_entity[type] = local_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = server_family;
	fn_kill_client_server_entity[type][COMMS_MODEL_SERVER] = server_family;
	fn_kill_client_server_entity[type][COMMS_MODEL_CLIENT] = destroy_client_entity_family;
}

// ---- moving ----

int move_entity_with_children(entity *receiver, int list_type, entity_argument_reader *args)
{
	// The reader hands out arguments in the order they were sent, the position pointer and then
	// two numbers, so these reads must keep that order.
	const vec3d *position = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	const double a = read_entity_argument_float(args);
	const double b = read_entity_argument_float(args);
	// Without a position nothing moves, neither the children nor the receiver, yet the message
	// still counts as answered with 1.
	if (!position)
		return 1;
	// A copy is kept because the pointer may lead into entity data that a child's response
	// changes. The children and the receiver then all get the same point.
	const vec3d p = *position;
	entity *child = get_local_entity_first_child(receiver, list_type);
	while (child)
	{
		// Taken before the message goes out, since the child's response may move it to another
		// list.
		entity *next = get_local_entity_child_succ(child, list_type);
		// The receiver passes itself as the sender. Both numbers are narrowed to float and widened
		// again, so a sent 0.1 reaches the children as about 0.10000000149.
		notify_local_entity(SET_ENTITY_POSITION, child, receiver, &p, (double)(float)a, (double)(float)b);
		child = next;
	}
	// The receiver moves last, so a child that looks at its parent while responding still finds
	// the old position and can work out the distance moved.
	set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, &p);
	return 1;
}

// ---- gunship targets ----

namespace {

int response_to_link_parent(int, entity *receiver, entity *, entity_argument_reader *args)
{
	// The first argument is the type of the list being joined. Links on other lists leave the flag
	// alone.
	if (read_entity_argument_int(args) == LIST_TYPE_GUNSHIP_TARGET)
		set_local_entity_int_value(receiver, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 1);
	return 1;
}

int response_to_unlink_parent(int, entity *receiver, entity *, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) == LIST_TYPE_GUNSHIP_TARGET)
		set_local_entity_int_value(receiver, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 0);
	return 1;
}

}  // namespace

void overload_fixed_message_responses(int type)
{
	// These replace whatever responses the type's row held for the two messages, so a type that
	// wants its own must store them after this call.
	fn_notify_local_entity[type][LINK_PARENT] = response_to_link_parent;
	fn_notify_local_entity[type][UNLINK_PARENT] = response_to_unlink_parent;
}
