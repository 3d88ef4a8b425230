#pragma once
// The entity function tables. Every operation on an entity goes through a global table
// indexed by the entity's type (and, for attributes, by the attribute; for the
// client/server forms, by the comms model at the moment of the call). Every slot is
// filled with its default first; then each type's master stores its own functions over
// the defaults. Callers never test a type to reach its behaviour.
//
// The defaults: an attribute a type lacks reads as its family's default and writing it
// does nothing; the list slots are fatal (en_list.h); create, destroy, destroy family,
// kill, pack and unpack are fatal; the draw, sound and update hooks do nothing.
//
// Setters come in three forms: the raw setter, a plain store used only while a creation
// attribute list is applied; the local setter, the store with the type's side effects;
// and the client/server setter, whose server form sets locally and transmits, and whose
// client form sets locally only while the client applies the server's data and
// otherwise transmits the change as a request.

#include "engine/maths/maths.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"

// ---- attitude ----

using get_local_entity_attitude_matrix_function = void (*)(entity *en, matrix3x3 attitude);
using get_local_entity_attitude_matrix_ptr_function = matrix3x3_pointer (*)(entity *en);
using set_local_entity_attitude_matrix_function = void (*)(entity *en, const matrix3x3 attitude);
using get_local_entity_attitude_angles_function = void (*)(entity *en, float *heading, float *pitch, float *roll);
using set_local_entity_attitude_angles_function = void (*)(entity *en, float heading, float pitch, float roll);

extern get_local_entity_attitude_matrix_function fn_get_local_entity_attitude_matrix[NUM_ENTITY_TYPES];
extern get_local_entity_attitude_matrix_ptr_function fn_get_local_entity_attitude_matrix_ptr[NUM_ENTITY_TYPES];
extern set_local_entity_attitude_matrix_function fn_set_local_entity_attitude_matrix[NUM_ENTITY_TYPES];
extern set_local_entity_attitude_matrix_function fn_set_local_entity_raw_attitude_matrix[NUM_ENTITY_TYPES];
extern set_local_entity_attitude_matrix_function fn_set_client_server_entity_attitude_matrix[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];
extern get_local_entity_attitude_angles_function fn_get_local_entity_attitude_angles[NUM_ENTITY_TYPES];
extern set_local_entity_attitude_angles_function fn_set_local_entity_attitude_angles[NUM_ENTITY_TYPES];
extern set_local_entity_attitude_angles_function fn_set_local_entity_raw_attitude_angles[NUM_ENTITY_TYPES];
extern set_local_entity_attitude_angles_function fn_set_client_server_entity_attitude_angles[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];

inline void get_local_entity_attitude_matrix(entity *en, matrix3x3 attitude)
{
	fn_get_local_entity_attitude_matrix[en->type](en, attitude);
}

inline matrix3x3_pointer get_local_entity_attitude_matrix_ptr(entity *en)
{
	return fn_get_local_entity_attitude_matrix_ptr[en->type](en);
}

inline void set_local_entity_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	fn_set_local_entity_attitude_matrix[en->type](en, attitude);
}

inline void set_local_entity_raw_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	fn_set_local_entity_raw_attitude_matrix[en->type](en, attitude);
}

inline void set_client_server_entity_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	fn_set_client_server_entity_attitude_matrix[en->type][get_comms_model()](en, attitude);
}

inline void get_local_entity_attitude_angles(entity *en, float *heading, float *pitch, float *roll)
{
	fn_get_local_entity_attitude_angles[en->type](en, heading, pitch, roll);
}

inline void set_local_entity_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	fn_set_local_entity_attitude_angles[en->type](en, heading, pitch, roll);
}

inline void set_local_entity_raw_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	fn_set_local_entity_raw_attitude_angles[en->type](en, heading, pitch, roll);
}

inline void set_client_server_entity_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	fn_set_client_server_entity_attitude_angles[en->type][get_comms_model()](en, heading, pitch, roll);
}

// ---- char ----

using get_local_entity_char_value_function = char (*)(entity *en, int char_type);
using set_local_entity_char_value_function = void (*)(entity *en, int char_type, char value);

extern get_local_entity_char_value_function fn_get_local_entity_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES];
extern set_local_entity_char_value_function fn_set_local_entity_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES];
extern set_local_entity_char_value_function fn_set_local_entity_raw_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES];
extern set_local_entity_char_value_function fn_set_client_server_entity_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES][NUM_COMMS_MODEL_TYPES];

inline char get_local_entity_char_value(entity *en, int char_type)
{
	return fn_get_local_entity_char_value[en->type][char_type](en, char_type);
}

inline void set_local_entity_char_value(entity *en, int char_type, char value)
{
	fn_set_local_entity_char_value[en->type][char_type](en, char_type, value);
}

inline void set_local_entity_raw_char_value(entity *en, int char_type, char value)
{
	fn_set_local_entity_raw_char_value[en->type][char_type](en, char_type, value);
}

inline void set_client_server_entity_char_value(entity *en, int char_type, char value)
{
	fn_set_client_server_entity_char_value[en->type][char_type][get_comms_model()](en, char_type, value);
}

// ---- float ----

using get_local_entity_float_value_function = float (*)(entity *en, int float_type);
using set_local_entity_float_value_function = void (*)(entity *en, int float_type, float value);

extern get_local_entity_float_value_function fn_get_local_entity_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES];
extern set_local_entity_float_value_function fn_set_local_entity_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES];
extern set_local_entity_float_value_function fn_set_local_entity_raw_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES];
extern set_local_entity_float_value_function fn_set_client_server_entity_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES][NUM_COMMS_MODEL_TYPES];

inline float get_local_entity_float_value(entity *en, int float_type)
{
	return fn_get_local_entity_float_value[en->type][float_type](en, float_type);
}

inline void set_local_entity_float_value(entity *en, int float_type, float value)
{
	fn_set_local_entity_float_value[en->type][float_type](en, float_type, value);
}

inline void set_local_entity_raw_float_value(entity *en, int float_type, float value)
{
	fn_set_local_entity_raw_float_value[en->type][float_type](en, float_type, value);
}

inline void set_client_server_entity_float_value(entity *en, int float_type, float value)
{
	fn_set_client_server_entity_float_value[en->type][float_type][get_comms_model()](en, float_type, value);
}

// ---- int ----

using get_local_entity_int_value_function = int (*)(entity *en, int int_type);
using set_local_entity_int_value_function = void (*)(entity *en, int int_type, int value);

extern get_local_entity_int_value_function fn_get_local_entity_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES];
extern set_local_entity_int_value_function fn_set_local_entity_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES];
extern set_local_entity_int_value_function fn_set_local_entity_raw_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES];
extern set_local_entity_int_value_function fn_set_client_server_entity_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES][NUM_COMMS_MODEL_TYPES];

inline int get_local_entity_int_value(entity *en, int int_type)
{
	return fn_get_local_entity_int_value[en->type][int_type](en, int_type);
}

inline void set_local_entity_int_value(entity *en, int int_type, int value)
{
	fn_set_local_entity_int_value[en->type][int_type](en, int_type, value);
}

inline void set_local_entity_raw_int_value(entity *en, int int_type, int value)
{
	fn_set_local_entity_raw_int_value[en->type][int_type](en, int_type, value);
}

inline void set_client_server_entity_int_value(entity *en, int int_type, int value)
{
	fn_set_client_server_entity_int_value[en->type][int_type][get_comms_model()](en, int_type, value);
}

// ---- ptr (local only: pointers never cross the wire) ----

using get_local_entity_ptr_value_function = void *(*)(entity *en, int ptr_type);
using set_local_entity_ptr_value_function = void (*)(entity *en, int ptr_type, void *value);

extern get_local_entity_ptr_value_function fn_get_local_entity_ptr_value[NUM_ENTITY_TYPES][NUM_PTR_TYPES];
extern set_local_entity_ptr_value_function fn_set_local_entity_ptr_value[NUM_ENTITY_TYPES][NUM_PTR_TYPES];

inline void *get_local_entity_ptr_value(entity *en, int ptr_type)
{
	return fn_get_local_entity_ptr_value[en->type][ptr_type](en, ptr_type);
}

inline void set_local_entity_ptr_value(entity *en, int ptr_type, void *value)
{
	fn_set_local_entity_ptr_value[en->type][ptr_type](en, ptr_type, value);
}

// ---- string ----

using get_local_entity_string_function = const char *(*)(entity *en, int string_type);
using set_local_entity_string_function = void (*)(entity *en, int string_type, const char *text);

extern get_local_entity_string_function fn_get_local_entity_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES];
extern set_local_entity_string_function fn_set_local_entity_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES];
extern set_local_entity_string_function fn_set_local_entity_raw_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES];
extern set_local_entity_string_function fn_set_client_server_entity_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES][NUM_COMMS_MODEL_TYPES];

// Never null: a type without the string gives the row's default text ("" for the names
// that have none).
inline const char *get_local_entity_string(entity *en, int string_type)
{
	return fn_get_local_entity_string[en->type][string_type](en, string_type);
}

inline void set_local_entity_string(entity *en, int string_type, const char *text)
{
	fn_set_local_entity_string[en->type][string_type](en, string_type, text);
}

inline void set_local_entity_raw_string(entity *en, int string_type, const char *text)
{
	fn_set_local_entity_raw_string[en->type][string_type](en, string_type, text);
}

inline void set_client_server_entity_string(entity *en, int string_type, const char *text)
{
	fn_set_client_server_entity_string[en->type][string_type][get_comms_model()](en, string_type, text);
}

// ---- vec3d ----

using get_local_entity_vec3d_function = void (*)(entity *en, int vec3d_type, vec3d *value);
using get_local_entity_vec3d_ptr_function = vec3d *(*)(entity *en, int vec3d_type);
using set_local_entity_vec3d_function = void (*)(entity *en, int vec3d_type, const vec3d *value);

extern get_local_entity_vec3d_function fn_get_local_entity_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];
extern get_local_entity_vec3d_ptr_function fn_get_local_entity_vec3d_ptr[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];
extern set_local_entity_vec3d_function fn_set_local_entity_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];
extern set_local_entity_vec3d_function fn_set_local_entity_raw_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];
extern set_local_entity_vec3d_function fn_set_client_server_entity_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES][NUM_COMMS_MODEL_TYPES];

inline void get_local_entity_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	fn_get_local_entity_vec3d[en->type][vec3d_type](en, vec3d_type, value);
}

inline vec3d *get_local_entity_vec3d_ptr(entity *en, int vec3d_type)
{
	return fn_get_local_entity_vec3d_ptr[en->type][vec3d_type](en, vec3d_type);
}

inline void set_local_entity_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	fn_set_local_entity_vec3d[en->type][vec3d_type](en, vec3d_type, value);
}

inline void set_local_entity_raw_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	fn_set_local_entity_raw_vec3d[en->type][vec3d_type](en, vec3d_type, value);
}

inline void set_client_server_entity_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	fn_set_client_server_entity_vec3d[en->type][vec3d_type][get_comms_model()](en, vec3d_type, value);
}

// The length of the vector get_local_entity_vec3d_ptr gives; 0.0 when it gives none.
float get_local_entity_vec3d_magnitude(entity *en, int vec3d_type);

// ---- create, destroy and kill ----

using create_local_entity_function = entity *(*)(int type, int index, const entity_argument_list *attributes);
using destroy_local_entity_function = void (*)(entity *en);

extern create_local_entity_function fn_create_local_entity[NUM_ENTITY_TYPES];
extern create_local_entity_function fn_create_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];
extern destroy_local_entity_function fn_destroy_local_entity[NUM_ENTITY_TYPES];
extern destroy_local_entity_function fn_destroy_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];
extern destroy_local_entity_function fn_destroy_local_entity_family[NUM_ENTITY_TYPES];
extern destroy_local_entity_function fn_destroy_client_server_entity_family[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];
extern destroy_local_entity_function fn_kill_local_entity[NUM_ENTITY_TYPES];
extern destroy_local_entity_function fn_kill_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];

// The creation entry points are in en_create.h. Destruction: the local destroy counts
// the entity out, then runs the type's destroy.
void destroy_local_entity(entity *en);

inline void destroy_client_server_entity(entity *en)
{
	fn_destroy_client_server_entity[en->type][get_comms_model()](en);
}

inline void destroy_local_entity_family(entity *en)
{
	fn_destroy_local_entity_family[en->type](en);
}

inline void destroy_client_server_entity_family(entity *en)
{
	fn_destroy_client_server_entity_family[en->type][get_comms_model()](en);
}

inline void kill_local_entity(entity *en)
{
	fn_kill_local_entity[en->type](en);
}

inline void kill_client_server_entity(entity *en)
{
	fn_kill_client_server_entity[en->type][get_comms_model()](en);
}

// While the parent has a first child on the list, that child's family is destroyed
// (locally, or through the client/server form: only inside server forms).
void destroy_local_entity_children(entity *parent, int list_type);
void destroy_client_server_entity_children(entity *parent, int list_type);

// ---- draw and sound hooks ----

using draw_local_entity_3d_object_function = void (*)(entity *en, float range);
using draw_local_entity_on_map_function = void (*)(entity *en);
using update_local_entity_sound_effect_function = void (*)(entity *en, const vec3d *listener, float range);

extern draw_local_entity_3d_object_function fn_draw_local_entity_3d_object[NUM_ENTITY_TYPES];
extern draw_local_entity_on_map_function fn_draw_local_entity_on_map[NUM_ENTITY_TYPES];
extern update_local_entity_sound_effect_function fn_update_local_entity_sound_effect[NUM_ENTITY_TYPES];

inline void draw_local_entity_3d_object(entity *en, float range)
{
	fn_draw_local_entity_3d_object[en->type](en, range);
}

inline void draw_local_entity_on_map(entity *en)
{
	fn_draw_local_entity_on_map[en->type](en);
}

inline void update_local_entity_sound_effect(entity *en, const vec3d *listener, float range)
{
	fn_update_local_entity_sound_effect[en->type](en, listener, range);
}

// 1 when the type draws itself (its hook differs from the default).
int get_local_entity_3d_draw_overloaded(entity *en);
int get_local_entity_map_draw_overloaded(entity *en);

// While set, the 3D scene insertion uses a range of 6000 for every entity (cleared when
// the tables are filled). The sound range is set when they are filled.
extern int entity_fixed_draw_range_flag;
extern float entity_sound_range;

// The range of a shape whose own maximum visual range is 0, and of an entity whose type
// serves none; filling the tables gives it to every such row of object_3d_name_table.
constexpr float DEFAULT_3D_OBJECT_VISUAL_RANGE = 5000.0f;
void set_default_3d_object_visual_ranges(void);

// ---- pack ----

using pack_local_entity_data_function = void (*)(entity *en, int pack_mode);
using unpack_local_entity_data_function = void (*)(entity *en, int type, int pack_mode);

extern pack_local_entity_data_function fn_pack_local_entity_data[NUM_ENTITY_TYPES];
extern unpack_local_entity_data_function fn_unpack_local_entity_data[NUM_ENTITY_TYPES];

inline void pack_local_entity_data(entity *en, int pack_mode)
{
	fn_pack_local_entity_data[en->type](en, pack_mode);
}

// en is none when the unpacking makes the entity.
inline void unpack_local_entity_data(entity *en, int type, int pack_mode)
{
	fn_unpack_local_entity_data[type](en, type, pack_mode);
}

// ---- update ----

using update_client_server_entity_function = void (*)(entity *en);

extern update_client_server_entity_function fn_update_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];

inline void update_client_server_entity(entity *en)
{
	fn_update_client_server_entity[en->type][get_comms_model()](en);
}

// ---- filling the tables ----

// The defaults of every family, then the registered masters.
void initialise_entity_function_tables(void);

// The registration table, the one way an entity type joins the tables: a row's functions
// master runs at every fill of the function tables, its responses master at every fill of
// the message responses, in the order of the table (either may be null). A type appends
// its row; the world's standing types put theirs ahead of every other, once, so that a
// type registered later (a test's stand-in, say) may build on them.
using entity_type_master = void (*)(void);
struct entity_type_registration
{
	entity_type_master functions;
	entity_type_master message_responses;
};
void register_entity_type_master(entity_type_master functions, entity_type_master message_responses);
void register_entity_type_masters_ahead(const entity_type_registration *rows, int count);
void unregister_entity_type_masters(void);
void run_registered_entity_message_response_masters(void);
// Every slot of one type's row back to its default, and its data size to 0.
void install_default_entity_functions(int type);

// The usual client/server forms of each settable family. The server form runs the
// local setter and transmits the family's message; the client form runs the local
// setter while the client applies the server's data, and otherwise only transmits.
void set_server_entity_attitude_matrix(entity *en, const matrix3x3 attitude);
void set_client_entity_attitude_matrix(entity *en, const matrix3x3 attitude);
void set_server_entity_attitude_angles(entity *en, float heading, float pitch, float roll);
void set_client_entity_attitude_angles(entity *en, float heading, float pitch, float roll);
void set_server_entity_char_value(entity *en, int char_type, char value);
void set_client_entity_char_value(entity *en, int char_type, char value);
void set_server_entity_float_value(entity *en, int float_type, float value);
void set_client_entity_float_value(entity *en, int float_type, float value);
void set_server_entity_int_value(entity *en, int int_type, int value);
void set_client_entity_int_value(entity *en, int int_type, int value);
void set_server_entity_string(entity *en, int string_type, const char *text);
void set_client_entity_string(entity *en, int string_type, const char *text);
void set_server_entity_vec3d(entity *en, int vec3d_type, const vec3d *value);
void set_client_entity_vec3d(entity *en, int vec3d_type, const vec3d *value);

// Store the two forms above into a type's client/server slots.
void install_client_server_attitude_functions(int type);
void install_client_server_char_value(int type, int char_type);
void install_client_server_float_value(int type, int float_type);
void install_client_server_int_value(int type, int int_type);
void install_client_server_string(int type, int string_type);
void install_client_server_vec3d(int type, int vec3d_type);

// The usual client/server forms of create, destroy, destroy family and kill. The
// server creates locally and transmits the creation with the index taken; it transmits
// a destruction first, while the index still names the entity, and a kill after the
// local work. A client acts locally while it applies the server's data and otherwise
// transmits a request (a create then gives none).
entity *create_server_entity(int type, int index, const entity_argument_list *attributes);
entity *create_client_entity(int type, int index, const entity_argument_list *attributes);
void destroy_server_entity(entity *en);
void destroy_client_entity(entity *en);
void destroy_server_entity_family(entity *en);
void destroy_client_entity_family(entity *en);
void kill_server_entity(entity *en);
void kill_client_entity(entity *en);
void install_client_server_create_functions(int type);
void install_client_server_destroy_functions(int type);

// 1 when the type's client/server setter of the value is its own, not the default that
// ignores it (received changes an entity cannot take are counted).
int get_entity_type_attitude_angles_settable(int type);
int get_entity_type_attitude_matrix_settable(int type);
int get_entity_type_char_value_settable(int type, int char_type);
int get_entity_type_float_value_settable(int type, int float_type);
int get_entity_type_int_value_settable(int type, int int_type);
int get_entity_type_string_settable(int type, int string_type);
int get_entity_type_vec3d_settable(int type, int vec3d_type);

// ---- attributes a type does not know ----

// For a type's own attribute functions, at an attribute their switch does not know:
// fatal "Invalid int type (entity type = %s, index = %d, int type = %s, file = %s,
// line = %d)" and its siblings for a local call (a programming error); while received
// or loaded data is applied, a data error that is reported and otherwise ignored.
void report_invalid_char_type(entity *en, int char_type, const char *file, int line);
void report_invalid_float_type(entity *en, int float_type, const char *file, int line);
void report_invalid_int_type(entity *en, int int_type, const char *file, int line);
void report_invalid_list_type(entity *en, int list_type, const char *file, int line);
void report_invalid_ptr_type(entity *en, int ptr_type, const char *file, int line);
void report_invalid_string_type(entity *en, int string_type, const char *file, int line);
void report_invalid_vec3d_type(entity *en, int vec3d_type, const char *file, int line);
