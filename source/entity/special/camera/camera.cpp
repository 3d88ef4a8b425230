// The camera entity type: creation, attributes, lists and messages.

#include "source/entity/special/camera/camera.h"
#include "engine/system/hook_registry.h"

#include <cmath>

#include "engine/system/timing.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_types.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"

namespace {

// Keeps the pointer to the current camera and plugs the camera type into the entity system's
// per-type function tables. Once the two overload functions have run, generic entity calls on a
// camera reach the handlers here, which read and write its camera_data directly. Creation fills in
// defaults, applies the caller's attributes, joins the update list and publishes the pointer;
// destruction undoes this. The update slot leads to update_camera and the action message to
// set_camera_action, so the behaviour itself lives with the modes and actions.
entity *camera_entity;
// Zero-initialised as a static, so each hook is null until set_camera_game_functions runs; callers
// test a hook before calling it.
camera_game_functions game_functions;
REGISTER_HOOK_TABLE(game_functions, "camera: game");

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	camera_data *d = get_camera_data(en);
	d->position = {middle_map_x, middle_map_y, middle_map_z};
	get_identity_matrix3x3(d->attitude);
	d->camera_mode = CAMERA_MODE_CHASE;
	d->chase_lock_rotate = 1;
	// Needs chase_lock_rotate set first: with the lock on, the heading becomes 0, relative to the
	// viewed entity, and no entity has to be read yet.
	reset_chase_camera_position(en);
	d->chase_rotate_direction = get_random_value() >= 16384 ? 1.0f : -1.0f;
	// No path has index -1, so the first cinematic choice of either kind excludes nothing.
	d->last_moving_camera_index = -1;
	d->last_fixed_camera_index = -1;
	clear_terrain_point_data(&d->terrain_info);
	// Applied after the defaults, so that an attribute in the caller's list overrides them.
	set_local_entity_attributes(en, attributes);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	set_camera_entity(en);
	return en;
}

// Serves destroy, destroy family and kill alike. The lists are undone while the camera's data
// still exists, and the memory is freed last.
void destroy_local(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_VIEW);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	// Cleared before the free, so get_camera_entity cannot hand out a freed camera; destroying
	// some other camera leaves the current one in place.
	if (camera_entity == en)
		set_camera_entity(nullptr);
	free_local_entity(en);
}

void pack_local_data(entity *, int)
{
}

void unpack_local_data(entity *, int, int)
{
}

int get_int(entity *en, int)
{
	return get_camera_data(en)->camera_mode;
}

// The angles are not stored but worked out from the attitude matrix: heading and pitch from row 2,
// roll from column 1. A row 2 of {1, 0, 0} gives heading atan2(1, 0), a quarter turn, and pitch 0.
float get_float(entity *en, int float_type)
{
	camera_data *d = get_camera_data(en);
	const matrix3x3_pointer m = d->attitude;
	switch (float_type)
	{
		case FLOAT_TYPE_HEADING:
			return std::atan2(m[2][0], m[2][2]);
		case FLOAT_TYPE_PITCH:
			// Rounding can leave the element just outside [-1, 1], where asin would return NaN.
			return std::asin(std::fmax(-1.0f, std::fmin(1.0f, m[2][1])));
		case FLOAT_TYPE_ROLL:
			return std::atan2(-m[0][1], m[1][1]);
		default:   // FLOAT_TYPE_RADAR_ALTITUDE
			// The ground height is the one clamp_to_ground last asked for, not one looked up here,
			// and a camera below it reads 0.
			return std::fmax(0.0f, d->position.y - d->terrain_info.height);
	}
}

void get_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	camera_data *d = get_camera_data(en);
	*value = vec3d_type == VEC3D_TYPE_POSITION ? d->position : d->motion_vector;
}

vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
{
	camera_data *d = get_camera_data(en);
	return vec3d_type == VEC3D_TYPE_POSITION ? &d->position : &d->motion_vector;
}

// Only the position changes: terrain_info stays, so the radar altitude is measured from the old
// ground until a mode clamps the camera again.
void set_position(entity *en, int, const vec3d *value)
{
	get_camera_data(en)->position = *value;
}

void *get_ptr(entity *en, int)
{
	return get_camera_data(en)->external_view_entity;
}

// A bare store: the view selection, the remembered entities and the mode's set-up are untouched.
// set_camera_view_entity is the call that keeps them in step.
void set_ptr(entity *en, int, void *value)
{
	get_camera_data(en)->external_view_entity = static_cast<entity *>(value);
}

void get_attitude_matrix(entity *en, matrix3x3 attitude)
{
	camera_data *d = get_camera_data(en);
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			attitude[i][j] = d->attitude[i][j];
}

matrix3x3_pointer get_attitude_matrix_ptr(entity *en)
{
	return get_camera_data(en)->attitude;
}

void set_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	camera_data *d = get_camera_data(en);
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			d->attitude[i][j] = attitude[i][j];
}

void get_attitude_angles(entity *en, float *heading, float *pitch, float *roll)
{
	*heading = get_float(en, FLOAT_TYPE_HEADING);
	*pitch = get_float(en, FLOAT_TYPE_PITCH);
	*roll = get_float(en, FLOAT_TYPE_ROLL);
}

// The angles survive only as the matrix, and an active chase update builds its own attitude over
// it.
void set_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	get_3d_transformation_matrix(get_camera_data(en)->attitude, heading, pitch, roll);
}

int response_to_set_camera_action(int, entity *receiver, entity *, entity_argument_reader *args)
{
	set_camera_action(receiver, read_entity_argument_int(args));
	return 1;
}

// The viewed entity leaving the view list is no longer viewed, nor remembered for its
// force; the next update or action chooses another.
int response_to_unlink_child(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) != LIST_TYPE_VIEW)
		return 1;
	// view_selection is kept, so the search for a replacement still looks for the same force and
	// side.
	camera_data *d = get_camera_data(receiver);
	if (d->external_view_entity == sender)
		d->external_view_entity = nullptr;
	// All slots are searched without stopping at a match, since an entity whose force changed can
	// be remembered under more than one.
	for (entity *&remembered : d->force_view_entity)
		if (remembered == sender)
			remembered = nullptr;
	return 1;
}

}  // namespace

// Copies the table, so the caller's need not outlive the call; null puts every hook back to null.
void set_camera_game_functions(const camera_game_functions *functions)
{
	game_functions = functions ? *functions : camera_game_functions{};
}

const camera_game_functions &get_camera_game_functions(void)
{
	return game_functions;
}

entity *get_camera_entity(void)
{
	return camera_entity;
}

void set_camera_entity(entity *camera)
{
	camera_entity = camera;
}

// A world whose program installs no camera type (the tests' and tools' own worlds) has
// no external view.
entity *create_camera_entity(void)
{
	if (entity_type_database[ENTITY_TYPE_CAMERA].data_size == 0)
		return nullptr;
	return create_local_entity(ENTITY_TYPE_CAMERA, -1, ENTITY_ATTR_END);
}

void install_camera_type(void)
{
	register_entity_type_master(overload_camera_functions, overload_camera_message_responses);
}

int get_camera_auto_edit(entity *camera)
{
	return get_camera_data(camera)->auto_edit;
}

void hide_gunship_weapon_loading_sub_objects(entity *en)
{
	if (game_functions.hide_weapon_loading_sub_objects)
		game_functions.hide_weapon_loading_sub_objects(en);
}

void refresh_weapon_loading_screen(void)
{
	if (game_functions.refresh_weapon_loading_choices)
		game_functions.refresh_weapon_loading_choices();
}

// With level 0.02 and a frame of 0.05 the result is 0, not -0.03. A level already at 0 is not
// written again.
void update_view_interest_level(entity *en)
{
	const float level = get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL);
	if (level > 0.0f)
		set_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL, std::fmax(0.0f, level - delta_time));
}

// Without a camera nothing happens, and a null entity is ignored by set_camera_view_entity, so
// this cannot clear the view.
void set_external_view_entity(entity *en)
{
	if (camera_entity)
		set_camera_view_entity(camera_entity, en);
}

entity *get_external_view_entity(void)
{
	return camera_entity ? get_camera_data(camera_entity)->external_view_entity : nullptr;
}

// The handlers that ignore their type argument rely on being installed only for the types listed
// here; adding a type to a table means checking its handler first.
void overload_camera_functions(void)
{
	const int t = ENTITY_TYPE_CAMERA;
	set_entity_type_data_size(t, sizeof(camera_data));
	fn_create_local_entity[t] = create_local;
	fn_destroy_local_entity[t] = destroy_local;
	fn_destroy_local_entity_family[t] = destroy_local;
	fn_kill_local_entity[t] = destroy_local;
	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	fn_get_local_entity_int_value[t][INT_TYPE_CAMERA_MODE] = get_int;
	for (int float_type : {FLOAT_TYPE_HEADING, FLOAT_TYPE_PITCH, FLOAT_TYPE_ROLL, FLOAT_TYPE_RADAR_ALTITUDE})
		fn_get_local_entity_float_value[t][float_type] = get_float;
	for (int vec3d_type : {VEC3D_TYPE_POSITION, VEC3D_TYPE_MOTION_VECTOR})
	{
		fn_get_local_entity_vec3d[t][vec3d_type] = get_vec3d;
		fn_get_local_entity_vec3d_ptr[t][vec3d_type] = get_vec3d_ptr;
	}
	fn_set_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = set_position;
	fn_set_local_entity_raw_vec3d[t][VEC3D_TYPE_POSITION] = set_position;
	fn_get_local_entity_ptr_value[t][PTR_TYPE_EXTERNAL_VIEW_ENTITY] = get_ptr;
	fn_set_local_entity_ptr_value[t][PTR_TYPE_EXTERNAL_VIEW_ENTITY] = set_ptr;
	fn_get_local_entity_attitude_matrix[t] = get_attitude_matrix;
	fn_get_local_entity_attitude_matrix_ptr[t] = get_attitude_matrix_ptr;
	fn_set_local_entity_attitude_matrix[t] = set_attitude_matrix;
	fn_set_local_entity_raw_attitude_matrix[t] = set_attitude_matrix;
	fn_get_local_entity_attitude_angles[t] = get_attitude_angles;
	fn_set_local_entity_attitude_angles[t] = set_attitude_angles;
	fn_set_local_entity_raw_attitude_angles[t] = set_attitude_angles;
	// The camera is a child in the update list but the parent of the view list, hence a link for
	// one and a root for the other.
	install_list_link<camera_data, &camera_data::update_link>(t, LIST_TYPE_UPDATE);
	install_list_root<camera_data, &camera_data::view_root>(t, LIST_TYPE_VIEW);
	for (int comms_model = 0; comms_model < NUM_COMMS_MODEL_TYPES; comms_model++)
		fn_update_client_server_entity[t][comms_model] = update_camera;
}

void overload_camera_message_responses(void)
{
	const int t = ENTITY_TYPE_CAMERA;
	fn_notify_local_entity[t][SET_CAMERA_ACTION] = response_to_set_camera_action;
	fn_notify_local_entity[t][UNLINK_CHILD] = response_to_unlink_child;
}
