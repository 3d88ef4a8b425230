// The usual client/server forms: the server changes its world and tells the clients;
// a client changes its copy only while it applies the server's data, and otherwise
// asks the server, whose answer makes the change everywhere.

#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"

namespace {

// Pairs a server form with a client form for each shared operation and installs the pairs in
// function tables, indexed by entity type, then by value type where there is one, then by comms
// model. The client forms all branch on this one test, which is nonzero while incoming data is
// being applied. The branch decides between the local function and a message, never both, whereas
// the server forms do both, and for creating, destroying and killing the order of the two matters.
inline int client_applies_server_data(void)
{
	return get_comms_data_flow();
}

}  // namespace

// ---- setters ----

void set_server_entity_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	set_local_entity_attitude_matrix(en, attitude);
	transmit_entity_comms_message(ENTITY_COMMS_ATTITUDE_MATRIX, en, attitude);
}

void set_client_entity_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	// Nothing is sent while server data is applied; a message here would return the server's own
	// change to it as a new request.
	if (client_applies_server_data())
		set_local_entity_attitude_matrix(en, attitude);
	else
		transmit_entity_comms_message(ENTITY_COMMS_ATTITUDE_MATRIX, en, attitude);
}

void set_server_entity_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	set_local_entity_attitude_angles(en, heading, pitch, roll);
	transmit_entity_comms_message(ENTITY_COMMS_ATTITUDE_ANGLES, en, heading, pitch, roll);
}

void set_client_entity_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	if (client_applies_server_data())
		set_local_entity_attitude_angles(en, heading, pitch, roll);
	else
		transmit_entity_comms_message(ENTITY_COMMS_ATTITUDE_ANGLES, en, heading, pitch, roll);
}

void set_server_entity_char_value(entity *en, int char_type, char value)
{
	set_local_entity_char_value(en, char_type, value);
	// The server and client forms send the same message, so both must keep this argument order:
	// the type, then the value.
	transmit_entity_comms_message(ENTITY_COMMS_CHAR_VALUE, en, char_type, value);
}

void set_client_entity_char_value(entity *en, int char_type, char value)
{
	if (client_applies_server_data())
		set_local_entity_char_value(en, char_type, value);
	else
		transmit_entity_comms_message(ENTITY_COMMS_CHAR_VALUE, en, char_type, value);
}

void set_server_entity_float_value(entity *en, int float_type, float value)
{
	set_local_entity_float_value(en, float_type, value);
	transmit_entity_comms_message(ENTITY_COMMS_FLOAT_VALUE, en, float_type, value);
}

void set_client_entity_float_value(entity *en, int float_type, float value)
{
	// A client that asks for 3.0 where its copy holds 2.0 still reads 2.0 after this call, and
	// gets 3.0 only when the server's data is applied.
	if (client_applies_server_data())
		set_local_entity_float_value(en, float_type, value);
	else
		transmit_entity_comms_message(ENTITY_COMMS_FLOAT_VALUE, en, float_type, value);
}

void set_server_entity_int_value(entity *en, int int_type, int value)
{
	set_local_entity_int_value(en, int_type, value);
	transmit_entity_comms_message(ENTITY_COMMS_INT_VALUE, en, int_type, value);
}

void set_client_entity_int_value(entity *en, int int_type, int value)
{
	if (client_applies_server_data())
		set_local_entity_int_value(en, int_type, value);
	else
		transmit_entity_comms_message(ENTITY_COMMS_INT_VALUE, en, int_type, value);
}

void set_server_entity_string(entity *en, int string_type, const char *text)
{
	set_local_entity_string(en, string_type, text);
	transmit_entity_comms_message(ENTITY_COMMS_STRING, en, string_type, text);
}

void set_client_entity_string(entity *en, int string_type, const char *text)
{
	if (client_applies_server_data())
		set_local_entity_string(en, string_type, text);
	else
		transmit_entity_comms_message(ENTITY_COMMS_STRING, en, string_type, text);
}

void set_server_entity_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	set_local_entity_vec3d(en, vec3d_type, value);
	// The pointer is handed on as it is, so the vector must stay valid at least until the call
	// returns.
	transmit_entity_comms_message(ENTITY_COMMS_VEC3D, en, vec3d_type, value);
}

void set_client_entity_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (client_applies_server_data())
		set_local_entity_vec3d(en, vec3d_type, value);
	else
		transmit_entity_comms_message(ENTITY_COMMS_VEC3D, en, vec3d_type, value);
}

// Both models are filled together, so the choice between them is left to the table index at the
// time of a call. Attitude has no value type, hence no middle index.
void install_client_server_attitude_functions(int type)
{
	fn_set_client_server_entity_attitude_matrix[type][COMMS_MODEL_SERVER] = set_server_entity_attitude_matrix;
	fn_set_client_server_entity_attitude_matrix[type][COMMS_MODEL_CLIENT] = set_client_entity_attitude_matrix;
	fn_set_client_server_entity_attitude_angles[type][COMMS_MODEL_SERVER] = set_server_entity_attitude_angles;
	fn_set_client_server_entity_attitude_angles[type][COMMS_MODEL_CLIENT] = set_client_entity_attitude_angles;
}

// Covers one char type of one entity type, so it is called once for each pair that needs these
// forms; other slots keep what they held.
void install_client_server_char_value(int type, int char_type)
{
	fn_set_client_server_entity_char_value[type][char_type][COMMS_MODEL_SERVER] = set_server_entity_char_value;
	fn_set_client_server_entity_char_value[type][char_type][COMMS_MODEL_CLIENT] = set_client_entity_char_value;
}

void install_client_server_float_value(int type, int float_type)
{
	fn_set_client_server_entity_float_value[type][float_type][COMMS_MODEL_SERVER] = set_server_entity_float_value;
	fn_set_client_server_entity_float_value[type][float_type][COMMS_MODEL_CLIENT] = set_client_entity_float_value;
}

void install_client_server_int_value(int type, int int_type)
{
	fn_set_client_server_entity_int_value[type][int_type][COMMS_MODEL_SERVER] = set_server_entity_int_value;
	fn_set_client_server_entity_int_value[type][int_type][COMMS_MODEL_CLIENT] = set_client_entity_int_value;
}

void install_client_server_string(int type, int string_type)
{
	fn_set_client_server_entity_string[type][string_type][COMMS_MODEL_SERVER] = set_server_entity_string;
	fn_set_client_server_entity_string[type][string_type][COMMS_MODEL_CLIENT] = set_client_entity_string;
}

void install_client_server_vec3d(int type, int vec3d_type)
{
	fn_set_client_server_entity_vec3d[type][vec3d_type][COMMS_MODEL_SERVER] = set_server_entity_vec3d;
	fn_set_client_server_entity_vec3d[type][vec3d_type][COMMS_MODEL_CLIENT] = set_client_entity_vec3d;
}

// ---- create, destroy and kill ----

entity *create_server_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = fn_create_local_entity[type](type, index, attributes);
	// Nothing is sent when creation gave null, so clients are not told of an entity the server
	// lacks. The index sent is read back from the new entity and not taken from the caller, so
	// that clients hear of the place it really has here.
	if (en)
		transmit_entity_comms_message(ENTITY_COMMS_CREATE, nullptr, type, get_local_entity_index(en), attributes);
	return en;
}

entity *create_client_entity(int type, int index, const entity_argument_list *attributes)
{
	if (client_applies_server_data())
		return fn_create_local_entity[type](type, index, attributes);
	// The null returned after this means asked for, not failed, so client callers must cope with
	// having no entity yet. The index goes out as given, as there is no local entity to read one
	// from.
	transmit_entity_comms_message(ENTITY_COMMS_CREATE, nullptr, type, index, attributes);
	return nullptr;
}

void destroy_server_entity(entity *en)
{
	// The message names the entity, so it has to go out while the entity still exists; after the
	// local destroy, en must not be used.
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY, en);
	destroy_local_entity(en);
}

void destroy_client_entity(entity *en)
{
	if (client_applies_server_data())
		destroy_local_entity(en);
	else
		transmit_entity_comms_message(ENTITY_COMMS_DESTROY, en);
}

void destroy_server_entity_family(entity *en)
{
	// One message stands for the whole family, named by en, and it too must go before the local
	// destroy.
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
	destroy_local_entity_family(en);
}

void destroy_client_entity_family(entity *en)
{
	if (client_applies_server_data())
		destroy_local_entity_family(en);
	else
		transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

void kill_server_entity(entity *en)
{
	// Unlike destroying, killing comes first and en is used again for the message, so this relies
	// on the entity still existing after kill_local_entity.
	kill_local_entity(en);
	transmit_entity_comms_message(ENTITY_COMMS_KILL, en);
}

void kill_client_entity(entity *en)
{
	if (client_applies_server_data())
		kill_local_entity(en);
	else
		transmit_entity_comms_message(ENTITY_COMMS_KILL, en);
}

void install_client_server_create_functions(int type)
{
	fn_create_client_server_entity[type][COMMS_MODEL_SERVER] = create_server_entity;
	fn_create_client_server_entity[type][COMMS_MODEL_CLIENT] = create_client_entity;
}

// Fills six slots: destroy, destroy family and kill, each for both models. A type that needs its
// own form of one of them has to write that slot after this call, since the last write stays.
void install_client_server_destroy_functions(int type)
{
	fn_destroy_client_server_entity[type][COMMS_MODEL_SERVER] = destroy_server_entity;
	fn_destroy_client_server_entity[type][COMMS_MODEL_CLIENT] = destroy_client_entity;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_entity_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_entity_family;
	fn_kill_client_server_entity[type][COMMS_MODEL_SERVER] = kill_server_entity;
	fn_kill_client_server_entity[type][COMMS_MODEL_CLIENT] = kill_client_entity;
}
