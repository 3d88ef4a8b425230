#pragma once
// What entity types share when they fill their rows of the function tables: the usual
// store of a settable attribute's functions, destruction of a family that is the entity
// alone or its children on some lists, the move of an entity its children follow, the
// responses to joining a gunship's target list, and accessors of attributes kept as
// plain fields of a data block.

#include <initializer_list>

#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_messages.h"

// ---- storing a type's accessors ----

// For each attribute type listed: the getter, the setter, the raw setter (set_raw, or
// the setter where none is given) and the usual client/server forms.
void install_int_value_functions(int type, std::initializer_list<int> int_types, get_local_entity_int_value_function get,
	set_local_entity_int_value_function set, set_local_entity_int_value_function set_raw = nullptr);
void install_float_value_functions(int type, std::initializer_list<int> float_types, get_local_entity_float_value_function get,
	set_local_entity_float_value_function set, set_local_entity_float_value_function set_raw = nullptr);
void install_vec3d_functions(int type, std::initializer_list<int> vec3d_types, get_local_entity_vec3d_function get,
	get_local_entity_vec3d_ptr_function get_ptr, set_local_entity_vec3d_function set, set_local_entity_vec3d_function set_raw = nullptr);

// ---- families ----

// Destroy of a type whose family is the entity alone: destroying the family, or a kill,
// is destroying the entity as every destruction goes (counted, and forgotten by whoever
// held it), never the type's function alone; with the usual client/server forms.
void install_lone_destroy_functions(int type, destroy_local_entity_function destroy);

// Hands each child of en on the list to destroy, which may take it off the list.
void destroy_entity_children(entity *en, int list_type, destroy_local_entity_function destroy);

// Destroy family and kill, locally and on the server, as the two functions given; a
// client asks the server for either.
void install_family_functions(int type, destroy_local_entity_function local_family, destroy_local_entity_function server_family);

// The family of a type made of its children on the lists of family_lists (an array of
// list types): their families go first, in the order of the lists, then the entity.
template <const auto &family_lists>
void destroy_local_family_of_lists(entity *en)
{
	for (int list_type : family_lists)
		destroy_entity_children(en, list_type, destroy_local_entity_family);
	destroy_local_entity(en);
}

template <const auto &family_lists>
void destroy_server_family_of_lists(entity *en)
{
	for (int list_type : family_lists)
		destroy_entity_children(en, list_type, destroy_client_server_entity_family);
	destroy_client_server_entity(en);
}

template <const auto &family_lists>
void install_family_of_lists(int type)
{
	install_family_functions(type, destroy_local_family_of_lists<family_lists>, destroy_server_family_of_lists<family_lists>);
}

// ---- moving ----

// SET_ENTITY_POSITION to a type whose children on list_type move with it: each child is
// told the new position first, then the entity takes it.
int move_entity_with_children(entity *receiver, int list_type, entity_argument_reader *args);

template <int list_type>
int response_to_set_entity_position_with_children(int, entity *receiver, entity *, entity_argument_reader *args)
{
	return move_entity_with_children(receiver, list_type, args);
}

// ---- gunship targets ----

// LINK_PARENT and UNLINK_PARENT: joining or leaving a gunship's target list sets or
// clears the gunship radar's line of sight flag. The fixed types' base, keysites and
// regens take these.
void overload_fixed_message_responses(int type);

// ---- attributes kept as fields ----

// A type that keeps a family of attributes as fields of its data block T names them with
// a lookup, field (the field of an attribute type, null where T has none); an attribute
// it lacks is reported as unknown under file, the name of the type's source.
template <typename T, float *(*field)(T *, int), const char *file>
float get_float_field_value(entity *en, int float_type)
{
	if (float *f = field(static_cast<T *>(en->raw), float_type))
		return *f;
	report_invalid_float_type(en, float_type, file, __LINE__);
	return 0.0f;
}

template <typename T, float *(*field)(T *, int), const char *file>
void set_float_field_value(entity *en, int float_type, float value)
{
	if (float *f = field(static_cast<T *>(en->raw), float_type))
		*f = value;
	else
		report_invalid_float_type(en, float_type, file, __LINE__);
}

// Ints are stored through mask, which keeps a value to the width it travels in.
template <typename T, int *(*field)(T *, int), int (*mask)(int, int), const char *file>
void set_int_field_value(entity *en, int int_type, int value)
{
	if (int *f = field(static_cast<T *>(en->raw), int_type))
		*f = mask(int_type, value);
	else
		report_invalid_int_type(en, int_type, file, __LINE__);
}

// A type whose one vec3d attribute is its position, the member position of T.
template <typename T, vec3d T::*position, const char *file>
void get_position_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		*value = static_cast<T *>(en->raw)->*position;
	else
		report_invalid_vec3d_type(en, vec3d_type, file, __LINE__);
}

template <typename T, vec3d T::*position, const char *file>
vec3d *get_position_vec3d_ptr(entity *en, int vec3d_type)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		return &(static_cast<T *>(en->raw)->*position);
	report_invalid_vec3d_type(en, vec3d_type, file, __LINE__);
	return nullptr;
}

template <typename T, vec3d T::*position, const char *file>
void set_position_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		static_cast<T *>(en->raw)->*position = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, file, __LINE__);
}
