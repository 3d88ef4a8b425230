// The function tables, their defaults and the order in which they are filled.

#include "source/entity/system/en_funcs.h"

#include <vector>

#include "engine/3d/3d_object_names.h"
#include "engine/system/fatal.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "source/global/planner_access.h"

// The tables are indexed first by entity type. They hold null until
// initialise_entity_function_tables gives each entry a default; after that a type replaces just
// the entries it supports, and a dispatch needs no null test.
get_local_entity_attitude_matrix_function fn_get_local_entity_attitude_matrix[NUM_ENTITY_TYPES];   // not a hook: dispatch
get_local_entity_attitude_matrix_ptr_function fn_get_local_entity_attitude_matrix_ptr[NUM_ENTITY_TYPES];   // not a hook: dispatch
set_local_entity_attitude_matrix_function fn_set_local_entity_attitude_matrix[NUM_ENTITY_TYPES];   // not a hook: dispatch
set_local_entity_attitude_matrix_function fn_set_local_entity_raw_attitude_matrix[NUM_ENTITY_TYPES];   // not a hook: dispatch
// Tables with a comms model as last index hold one function for each model, so the same request
// can act differently on the server and on a client. The getters have no such index.
set_local_entity_attitude_matrix_function fn_set_client_server_entity_attitude_matrix[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch
get_local_entity_attitude_angles_function fn_get_local_entity_attitude_angles[NUM_ENTITY_TYPES];   // not a hook: dispatch
set_local_entity_attitude_angles_function fn_set_local_entity_attitude_angles[NUM_ENTITY_TYPES];   // not a hook: dispatch
set_local_entity_attitude_angles_function fn_set_local_entity_raw_attitude_angles[NUM_ENTITY_TYPES];   // not a hook: dispatch
set_local_entity_attitude_angles_function fn_set_client_server_entity_attitude_angles[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

// The value tables add the value type as second index. The functions also receive that type as an
// argument, so one function can fill a whole row and choose by it.
get_local_entity_char_value_function fn_get_local_entity_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES];   // not a hook: dispatch
set_local_entity_char_value_function fn_set_local_entity_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES];   // not a hook: dispatch
set_local_entity_char_value_function fn_set_local_entity_raw_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES];   // not a hook: dispatch
set_local_entity_char_value_function fn_set_client_server_entity_char_value[NUM_ENTITY_TYPES][NUM_CHAR_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

get_local_entity_float_value_function fn_get_local_entity_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES];   // not a hook: dispatch
set_local_entity_float_value_function fn_set_local_entity_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES];   // not a hook: dispatch
set_local_entity_float_value_function fn_set_local_entity_raw_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES];   // not a hook: dispatch
set_local_entity_float_value_function fn_set_client_server_entity_float_value[NUM_ENTITY_TYPES][NUM_FLOAT_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

get_local_entity_int_value_function fn_get_local_entity_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES];   // not a hook: dispatch
set_local_entity_int_value_function fn_set_local_entity_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES];   // not a hook: dispatch
set_local_entity_int_value_function fn_set_local_entity_raw_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES];   // not a hook: dispatch
set_local_entity_int_value_function fn_set_client_server_entity_int_value[NUM_ENTITY_TYPES][NUM_INT_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

// Pointer values have neither a raw setter nor setters by comms model.
get_local_entity_ptr_value_function fn_get_local_entity_ptr_value[NUM_ENTITY_TYPES][NUM_PTR_TYPES];   // not a hook: dispatch
set_local_entity_ptr_value_function fn_set_local_entity_ptr_value[NUM_ENTITY_TYPES][NUM_PTR_TYPES];   // not a hook: dispatch

get_local_entity_string_function fn_get_local_entity_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES];   // not a hook: dispatch
set_local_entity_string_function fn_set_local_entity_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES];   // not a hook: dispatch
set_local_entity_string_function fn_set_local_entity_raw_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES];   // not a hook: dispatch
set_local_entity_string_function fn_set_client_server_entity_string[NUM_ENTITY_TYPES][NUM_STRING_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

get_local_entity_vec3d_function fn_get_local_entity_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];   // not a hook: dispatch
get_local_entity_vec3d_ptr_function fn_get_local_entity_vec3d_ptr[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];   // not a hook: dispatch
set_local_entity_vec3d_function fn_set_local_entity_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];   // not a hook: dispatch
set_local_entity_vec3d_function fn_set_local_entity_raw_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES];   // not a hook: dispatch
set_local_entity_vec3d_function fn_set_client_server_entity_vec3d[NUM_ENTITY_TYPES][NUM_VEC3D_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

// The defaults behind create, destroy and kill report an error, unlike the value setters, whose
// defaults do nothing. A type must install its own before entities of it can be made or removed.
create_local_entity_function fn_create_local_entity[NUM_ENTITY_TYPES];   // not a hook: dispatch
create_local_entity_function fn_create_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch
destroy_local_entity_function fn_destroy_local_entity[NUM_ENTITY_TYPES];   // not a hook: dispatch
destroy_local_entity_function fn_destroy_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch
destroy_local_entity_function fn_destroy_local_entity_family[NUM_ENTITY_TYPES];   // not a hook: dispatch
destroy_local_entity_function fn_destroy_client_server_entity_family[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch
destroy_local_entity_function fn_kill_local_entity[NUM_ENTITY_TYPES];   // not a hook: dispatch
destroy_local_entity_function fn_kill_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

draw_local_entity_3d_object_function fn_draw_local_entity_3d_object[NUM_ENTITY_TYPES];   // not a hook: dispatch
draw_local_entity_on_map_function fn_draw_local_entity_on_map[NUM_ENTITY_TYPES];   // not a hook: dispatch
update_local_entity_sound_effect_function fn_update_local_entity_sound_effect[NUM_ENTITY_TYPES];   // not a hook: dispatch

pack_local_entity_data_function fn_pack_local_entity_data[NUM_ENTITY_TYPES];   // not a hook: dispatch
unpack_local_entity_data_function fn_unpack_local_entity_data[NUM_ENTITY_TYPES];   // not a hook: dispatch

// Updating exists only by comms model; there is no local table for it.
update_client_server_entity_function fn_update_client_server_entity[NUM_ENTITY_TYPES][NUM_COMMS_MODEL_TYPES];   // not a hook: dispatch

// Nonzero makes the drawing pass use ENTITY_FIXED_DRAW_RANGE in place of each entity's own limit.
// Initialising the tables resets it to 0.
int entity_fixed_draw_range_flag;
// Radius around the listener for the sound pass, used both to pick the sounds to update and to
// stop channels.
float entity_sound_range;

namespace {

// Kept in the order in which the masters run. Initialising the tables does not empty it, so the
// same registrations serve again when the tables are refilled.
std::vector<entity_type_registration> registered_masters;

// An operation no type may lack: fatal for a local call; while received or loaded data
// is applied (which may name a free record or an entity of another type), a data error.
#define REPORT_DEFAULT_OPERATION(FORMAT, TYPE_NAME, INDEX) \
	do { \
		if (get_entity_data_from_outside()) \
			report_entity_data_error(FORMAT, TYPE_NAME, INDEX); \
		else \
			report_fatal_error(FORMAT, TYPE_NAME, INDEX); \
	} while (0)

// ---- attitude ----

void default_get_attitude_matrix(entity *, matrix3x3 attitude)
{
	// The identity matches the zero heading, pitch and roll given by the default angle getter.
	get_identity_matrix3x3(attitude);
}

// Null tells the caller that the type offers no matrix to point at.
matrix3x3_pointer default_get_attitude_matrix_ptr(entity *)
{
	return nullptr;
}

// Besides ignoring the value, this function's address marks an attitude as not settable:
// get_entity_type_attitude_matrix_settable compares the table entry with it. The other default
// setters serve their settable queries in the same way, so a type that should count as settable
// must install a different function.
void default_set_attitude_matrix(entity *, const matrix3x3)
{
}

void default_get_attitude_angles(entity *, float *heading, float *pitch, float *roll)
{
	*heading = 0.0f;
	*pitch = 0.0f;
	*roll = 0.0f;
}

void default_set_attitude_angles(entity *, float, float, float)
{
}

// Fills one type's attitude entries, the raw and comms model setters included, so that none is
// left null. The caller has checked the type.
void install_default_attitude_functions(int type)
{
	fn_get_local_entity_attitude_matrix[type] = default_get_attitude_matrix;
	fn_get_local_entity_attitude_matrix_ptr[type] = default_get_attitude_matrix_ptr;
	fn_set_local_entity_attitude_matrix[type] = default_set_attitude_matrix;
	fn_set_local_entity_raw_attitude_matrix[type] = default_set_attitude_matrix;
	fn_get_local_entity_attitude_angles[type] = default_get_attitude_angles;
	fn_set_local_entity_attitude_angles[type] = default_set_attitude_angles;
	fn_set_local_entity_raw_attitude_angles[type] = default_set_attitude_angles;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
	{
		fn_set_client_server_entity_attitude_matrix[type][model] = default_set_attitude_matrix;
		fn_set_client_server_entity_attitude_angles[type][model] = default_set_attitude_angles;
	}
}

// ---- char ----

char default_get_char_value(entity *, int char_type)
{
	// A missing tag reads as a visible question mark, other characters as a space.
	return char_type == CHAR_TYPE_TAG ? '?' : ' ';
}

void default_set_char_value(entity *, int, char)
{
}

// The same do-nothing setter goes into the local, raw and comms model tables, so a type that wants
// a settable char has to replace each route it uses.
void install_default_char_functions(int type)
{
	for (int char_type = 0; char_type < NUM_CHAR_TYPES; char_type++)
	{
		fn_get_local_entity_char_value[type][char_type] = default_get_char_value;
		fn_set_local_entity_char_value[type][char_type] = default_set_char_value;
		fn_set_local_entity_raw_char_value[type][char_type] = default_set_char_value;
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_char_value[type][char_type][model] = default_set_char_value;
	}
}

// ---- create, destroy and kill ----

entity *default_create_entity(int type, int index, const entity_argument_list *)
{
	// When the request came from outside data, the error is reported as a data error and the
	// caller receives null, so code that applies such data must be ready for no entity.
	REPORT_DEFAULT_OPERATION("default_create_entity invoked: %s (index = %d)", get_entity_type_name(type), index);
	return nullptr;
}

// Reached when a type has no destroy function of its own. In the data error case nothing is
// destroyed and the entity stays as it was.
void default_destroy_entity(entity *en)
{
	REPORT_DEFAULT_OPERATION("default_destroy_entity invoked: %s (index = %d)", get_local_entity_type_name(en), get_local_entity_index(en));
}

void default_destroy_entity_family(entity *en)
{
	REPORT_DEFAULT_OPERATION("default_destroy_entity_family invoked: %s (index = %d)", get_local_entity_type_name(en), get_local_entity_index(en));
}

void default_kill_entity(entity *en)
{
	REPORT_DEFAULT_OPERATION("default_kill_entity invoked: %s (index = %d)", get_local_entity_type_name(en), get_local_entity_index(en));
}

// The local entry and each comms model entry share one default, since creating an entity of an
// unsupported type is an error by whichever route.
void install_default_create_functions(int type)
{
	fn_create_local_entity[type] = default_create_entity;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_create_client_server_entity[type][model] = default_create_entity;
}

// Destroy, destroy family and kill have separate defaults so that the message tells which
// operation was missing.
void install_default_destroy_functions(int type)
{
	fn_destroy_local_entity[type] = default_destroy_entity;
	fn_destroy_local_entity_family[type] = default_destroy_entity_family;
	fn_kill_local_entity[type] = default_kill_entity;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
	{
		fn_destroy_client_server_entity[type][model] = default_destroy_entity;
		fn_destroy_client_server_entity_family[type][model] = default_destroy_entity_family;
		fn_kill_client_server_entity[type][model] = default_kill_entity;
	}
}

// ---- draw and sound ----

void default_draw_3d_object(entity *, float)
{
}

void default_draw_on_map(entity *)
{
}

void default_update_sound_effect(entity *, const vec3d *, float)
{
}

// Entities of a type left with these defaults are neither inserted into the scene nor shown on the
// map; the drawing pass recognises the 3D default by its address.
void install_default_draw_functions(int type)
{
	fn_draw_local_entity_3d_object[type] = default_draw_3d_object;
	fn_draw_local_entity_on_map[type] = default_draw_on_map;
	// a shape the table gives no visual range is seen out to 5000 m, not never
	for (int shape = 1; shape < OBJECT_3D_LAST; shape++)
		if (object_3d_name_table[shape].maximum_visual_range == 0.0f)
			object_3d_name_table[shape].maximum_visual_range = 5000.0f;
}

void install_default_sound_functions(int type)
{
	fn_update_local_entity_sound_effect[type] = default_update_sound_effect;
}

// ---- float ----

float default_get_float_value(entity *, int float_type)
{
	// The visual range is the one float whose default is not 0. The drawing pass needs a distance
	// below this limit, so with 0 a type that installs only a drawing hook would never be seen.
	return float_type == FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE ? DEFAULT_3D_OBJECT_VISUAL_RANGE : 0.0f;
}

void default_set_float_value(entity *, int, float)
{
}

void install_default_float_functions(int type)
{
	for (int float_type = 0; float_type < NUM_FLOAT_TYPES; float_type++)
	{
		fn_get_local_entity_float_value[type][float_type] = default_get_float_value;
		fn_set_local_entity_float_value[type][float_type] = default_set_float_value;
		fn_set_local_entity_raw_float_value[type][float_type] = default_set_float_value;
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_float_value[type][float_type][model] = default_set_float_value;
	}
}

// ---- int ----

int default_get_int_value(entity *, int int_type)
{
	// These are the values that read as unset for types without the attribute. The sector cases
	// are looked up at each call, so they follow the current map limits and name a sector on the
	// map even where the limits do not start at 0.
	switch (int_type)
	{
		case INT_TYPE_DAY_SEGMENT_TYPE:
			return 1;
		case INT_TYPE_STRATEGY:
			return 3;
		case INT_TYPE_WEAPON_SMOKE_TRAIL_TYPE:
			return -1;
		case INT_TYPE_X_SECTOR:
			return minimum_map_x_sector;
		case INT_TYPE_Z_SECTOR:
			return minimum_map_z_sector;
		default:
			return 0;
	}
}

void default_set_int_value(entity *, int, int)
{
}

// Covers each int type for reading, setting, raw setting and setting by comms model; a type's
// master then replaces single entries.
void install_default_int_functions(int type)
{
	for (int int_type = 0; int_type < NUM_INT_TYPES; int_type++)
	{
		fn_get_local_entity_int_value[type][int_type] = default_get_int_value;
		fn_set_local_entity_int_value[type][int_type] = default_set_int_value;
		fn_set_local_entity_raw_int_value[type][int_type] = default_set_int_value;
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_int_value[type][int_type][model] = default_set_int_value;
	}
}

// ---- pack ----

void default_pack_entity_data(entity *en, int)
{
	// A type must supply its own packing, because silently writing nothing would leave the reader
	// out of step with the data.
	REPORT_DEFAULT_OPERATION("default_pack_entity_data invoked: %s (index = %d)", get_local_entity_type_name(en), get_local_entity_index(en));
}

void default_unpack_entity_data(entity *en, int type, int pack_mode)
{
	// The index can be reported only when an existing entity is being updated. In the other modes,
	// or with a null entity, the message gives the type name alone, which avoids reading through a
	// null pointer.
	if (pack_mode == PACK_MODE_UPDATE_ENTITY && en)
		REPORT_DEFAULT_OPERATION("default_unpack_entity_data invoked: %s (index = %d)", get_entity_type_name(type), get_local_entity_index(en));
	else if (get_entity_data_from_outside())
		report_entity_data_error("default_unpack_entity_data invoked: %s", get_entity_type_name(type));
	else
		report_fatal_error("default_unpack_entity_data invoked: %s", get_entity_type_name(type));
}

// One pair of functions per type handles the pack modes, the mode being passed as an argument.
void install_default_pack_functions(int type)
{
	fn_pack_local_entity_data[type] = default_pack_entity_data;
	fn_unpack_local_entity_data[type] = default_unpack_entity_data;
}

// ---- ptr ----

void *default_get_ptr_value(entity *, int)
{
	// Null stands for a pointer the type does not have, so callers must test before using the
	// result.
	return nullptr;
}

void default_set_ptr_value(entity *, int, void *)
{
}

void install_default_ptr_functions(int type)
{
	for (int ptr_type = 0; ptr_type < NUM_PTR_TYPES; ptr_type++)
	{
		fn_get_local_entity_ptr_value[type][ptr_type] = default_get_ptr_value;
		fn_set_local_entity_ptr_value[type][ptr_type] = default_set_ptr_value;
	}
}

// ---- string ----

const char *default_get_string(entity *, int string_type)
{
	// The text belongs to the string type database, so the caller must not free it. It depends on
	// the string type alone, not on the entity.
	return string_type_database[string_type].default_text;
}

void default_set_string(entity *, int, const char *)
{
}

// Reads fall back to the database text, while writes by the local, raw and comms model routes are
// ignored.
void install_default_string_functions(int type)
{
	for (int string_type = 0; string_type < NUM_STRING_TYPES; string_type++)
	{
		fn_get_local_entity_string[type][string_type] = default_get_string;
		fn_set_local_entity_string[type][string_type] = default_set_string;
		fn_set_local_entity_raw_string[type][string_type] = default_set_string;
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_string[type][string_type][model] = default_set_string;
	}
}

// ---- update ----

void default_update_entity(entity *)
{
}

// A type without an update of its own may still be updated; the default then does nothing instead
// of reporting an error.
void install_default_update_functions(int type)
{
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_update_client_server_entity[type][model] = default_update_entity;
}

// ---- vec3d ----

void default_get_vec3d(entity *, int vec3d_type, vec3d *value)
{
	// The directions default to unit vectors, so code that measures or normalises them does not
	// meet a length of 0. The vector to the target points along -z, opposite to the weapon's +z.
	// Start and stop positions fall in the middle of the map at height 0, read at the time of the
	// call.
	switch (vec3d_type)
	{
		case VEC3D_TYPE_MOTION_VECTOR:
		case VEC3D_TYPE_WEAPON_VECTOR:
			*value = {0.0f, 0.0f, 1.0f};
			break;
		case VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR:
			*value = {0.0f, 0.0f, -1.0f};
			break;
		case VEC3D_TYPE_START_POSITION:
		case VEC3D_TYPE_STOP_POSITION:
			*value = {middle_map_x, 0.0f, middle_map_z};
			break;
		default:
			*value = {0.0f, 0.0f, 0.0f};
			break;
	}
}

// Null makes get_local_entity_vec3d_magnitude answer 0 instead of measuring a default direction.
vec3d *default_get_vec3d_ptr(entity *, int)
{
	return nullptr;
}

void default_set_vec3d(entity *, int, const vec3d *)
{
}

// The value getter and the pointer getter are separate entries: a type that installs only the
// first still gives null for the pointer.
void install_default_vec3d_functions(int type)
{
	for (int vec3d_type = 0; vec3d_type < NUM_VEC3D_TYPES; vec3d_type++)
	{
		fn_get_local_entity_vec3d[type][vec3d_type] = default_get_vec3d;
		fn_get_local_entity_vec3d_ptr[type][vec3d_type] = default_get_vec3d_ptr;
		fn_set_local_entity_vec3d[type][vec3d_type] = default_set_vec3d;
		fn_set_local_entity_raw_vec3d[type][vec3d_type] = default_set_vec3d;
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_vec3d[type][vec3d_type][model] = default_set_vec3d;
	}
}

}  // namespace

// Returns one type to its blank state, discarding hooks its master had installed, so it must run
// before that master and not after. The groups write different entries, but the type indexes each
// table directly and must be in range.
void install_default_entity_functions(int type)
{
	ASSERT(type >= 0 && type < NUM_ENTITY_TYPES);
	install_default_attitude_functions(type);
	install_default_char_functions(type);
	install_default_create_functions(type);
	install_default_draw_functions(type);
	install_default_destroy_functions(type);
	install_default_float_functions(type);
	install_default_int_functions(type);
	install_default_pack_functions(type);
	install_default_ptr_functions(type);
	install_default_entity_list_functions(type);
	install_default_sound_functions(type);
	install_default_string_functions(type);
	install_default_update_functions(type);
	install_default_vec3d_functions(type);
	// A type whose master does not set a size is left with 0.
	entity_type_database[type].data_size = 0;
}

// A shape without a visual range of its own is drawn out to the default range.
void set_default_3d_object_visual_ranges(void)
{
	for (int shape = 1; shape < OBJECT_3D_LAST; shape++)
		if (object_3d_name_table[shape].maximum_visual_range == 0.0f)
			object_3d_name_table[shape].maximum_visual_range = DEFAULT_3D_OBJECT_VISUAL_RANGE;
}

// The order matters: defaults go in for all types first and the masters run last. The other way
// round, the defaults would overwrite the hooks that the types had just installed.
void initialise_entity_function_tables(void)
{
	for (int type = 0; type < NUM_ENTITY_TYPES; type++)
		install_default_entity_functions(type);
	// These resets reach hooks and limits kept outside the tables. They come before the masters so
	// that settings from an earlier run are dropped and a master can set its own again.
	reset_session_block_functions();
	reset_received_int_value_limits();
	set_destroy_sector_grid_function(nullptr);
	set_create_sector_grid_function(nullptr);
	entity_fixed_draw_range_flag = 0;
	set_default_3d_object_visual_ranges();
	// The sound pass treats this as an exclusive limit for updates: a sound at 4999 is updated,
	// one at 5000 is not. A master may still change it, as the masters run afterwards.
	entity_sound_range = 5000.0f;

	// Masters run in list order, so where two write the same entry the later one wins. A
	// registration may have no function table master. The message response masters are not run
	// here; they have a separate call.
	for (const entity_type_registration &m : registered_masters)
	{
		if (m.functions)
			m.functions();
	}
}

// Only records the pair: the hooks take effect when initialise_entity_function_tables next runs.
// Either pointer may be null. Duplicates are not looked for, so registering a pair twice runs it
// twice.
void register_entity_type_master(entity_type_master functions, entity_type_master message_responses)
{
	registered_masters.push_back({functions, message_responses});
}

// Puts rows before those already registered, keeping their own order: with A and B registered,
// adding X and Y gives X, Y, A, B. As later masters overwrite earlier ones, A and B can still
// replace what X and Y install.
void register_entity_type_masters_ahead(const entity_type_registration *rows, int count)
{
	ASSERT(rows && count > 0);
	for (const entity_type_registration &m : registered_masters)
	{
		// The first row stands for the whole block. If that pair is registered anywhere in the
		// list, nothing is added, even if the other rows differ, so repeated calls do not pile up
		// copies.
		if (m.functions == rows[0].functions && m.message_responses == rows[0].message_responses)
			return;
	}
	registered_masters.insert(registered_masters.begin(), rows, rows + count);
}

// Empties the list only. Hooks already written into the tables stay until the tables are
// initialised again.
void unregister_entity_type_masters(void)
{
	registered_masters.clear();
}

// Uses the same list and order as the function masters, so a later response can replace an earlier
// one in the same way.
void run_registered_entity_message_response_masters(void)
{
	for (const entity_type_registration &m : registered_masters)
	{
		if (m.message_responses)
			m.message_responses();
	}
}

// Does the bookkeeping common to all types before it hands over to the type's own destroy
// function.
void destroy_local_entity(entity *en)
{
	// Outside data can name a record of unknown type. It is turned away before the destruction is
	// counted or the planner is told, so a bad message leaves both unchanged. A local call with
	// such a record carries on to the table.
	if (en->type == ENTITY_TYPE_UNKNOWN && get_entity_data_from_outside())
	{
		report_entity_data_error("default_destroy_entity invoked: %s (index = %d)", get_local_entity_type_name(en), get_local_entity_index(en));
		return;
	}
	// The count and the planner come first, while the entity can still be read; after the type's
	// destroy function it must not be used.
	count_entity_destruction(en);
	get_planner_functions().forget_planner_entity(en);
	fn_destroy_local_entity[en->type](en);
}

void destroy_local_entity_children(entity *parent, int list_type)
{
	// Asks for the first child afresh each time instead of stepping to the next, because
	// destroying a family can remove more than one entity. The loop ends only if each destruction
	// takes the child off this list.
	while (entity *child = get_local_entity_first_child(parent, list_type))
		destroy_local_entity_family(child);
}

// Works like destroy_local_entity_children but goes through the comms model dispatch. It too
// relies on the first child having left the list when the call returns.
void destroy_client_server_entity_children(entity *parent, int list_type)
{
	while (entity *child = get_local_entity_first_child(parent, list_type))
		destroy_client_server_entity_family(child);
}

// Answers from the server entry alone, so a type that installs a setter only for another comms
// model counts as not settable. The tables must be initialised first: a null entry differs from
// the default and would give 1.
int get_entity_type_attitude_angles_settable(int type)
{
	return fn_set_client_server_entity_attitude_angles[type][COMMS_MODEL_SERVER] != default_set_attitude_angles;
}

int get_entity_type_attitude_matrix_settable(int type)
{
	return fn_set_client_server_entity_attitude_matrix[type][COMMS_MODEL_SERVER] != default_set_attitude_matrix;
}

// Settability is decided for each char type separately, so one type can accept some chars and
// ignore the rest. Neither index is checked here.
int get_entity_type_char_value_settable(int type, int char_type)
{
	return fn_set_client_server_entity_char_value[type][char_type][COMMS_MODEL_SERVER] != default_set_char_value;
}

int get_entity_type_float_value_settable(int type, int float_type)
{
	return fn_set_client_server_entity_float_value[type][float_type][COMMS_MODEL_SERVER] != default_set_float_value;
}

// Tells only whether a setter is installed, not which values it accepts.
int get_entity_type_int_value_settable(int type, int int_type)
{
	return fn_set_client_server_entity_int_value[type][int_type][COMMS_MODEL_SERVER] != default_set_int_value;
}

int get_entity_type_string_settable(int type, int string_type)
{
	return fn_set_client_server_entity_string[type][string_type][COMMS_MODEL_SERVER] != default_set_string;
}

int get_entity_type_vec3d_settable(int type, int vec3d_type)
{
	return fn_set_client_server_entity_vec3d[type][vec3d_type][COMMS_MODEL_SERVER] != default_set_vec3d;
}

// Goes through the pointer getter, so a type that offers no pointer for this vector gives 0.
float get_local_entity_vec3d_magnitude(entity *en, int vec3d_type)
{
	const vec3d *value = get_local_entity_vec3d_ptr(en, vec3d_type);
	return value ? get_3d_vector_magnitude(value) : 0.0f;
}

// Lets the drawing pass skip entities that have nothing to draw before it measures their distance.
int get_local_entity_3d_draw_overloaded(entity *en)
{
	return fn_draw_local_entity_3d_object[en->type] != default_draw_3d_object;
}

// The map pass calls the hook without asking this first, since the default hook draws nothing.
int get_local_entity_map_draw_overloaded(entity *en)
{
	return fn_draw_local_entity_on_map[en->type] != default_draw_on_map;
}
