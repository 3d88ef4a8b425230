// The cargo's attributes, lists, creation, destruction, kill, packing, messages and updates.

#include "source/entity/mobile/cargo/cargo.h"
#include "engine/3d/3d_object_names.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/entity/special/camera/camera.h"

// Handles cargo for the entity system, which reaches these handlers through per-type function
// tables filled by the two overload functions at the end. A cargo comes either from an attribute
// list or from a packed stream; both ways build its 3D instance and put it in the sector under its
// position. The record keeps two memberships, one with a holder and one with a carrier, and a root
// for dependent tasks. A kill marks the cargo dead and drops those links, while the destroy also
// releases the instance and frees the record. The updates refresh terrain data only while the
// alive flag is set.
const char *entity_sub_type_cargo_names[NUM_ENTITY_SUB_TYPE_CARGOS + 1] = {"CARGO_AMMO", "CARGO_FUEL", "CARGO_SUPPLIES", "NUM_ENTITY_SUB_TYPE_CARGOS"};

namespace {

constexpr const char *cg_int_file = "entity\\mobile\\cargo\\cg_int";
constexpr const char *cg_ptr_file = "entity\\mobile\\cargo\\cg_ptr";

// ---- int ----

int get_cargo_int(entity *en, int int_type)
{
	switch (int_type)
	{
		// Only the shape is read from the record; the other two answers are the same for every
		// cargo.
		case INT_TYPE_OBJECT_3D_SHAPE:
			return get_cargo_data(en)->object_3d_shape;
		case INT_TYPE_IDENTIFY_CARGO:
			return 1;
		case INT_TYPE_TASK_TARGET_TYPE:
			return 1060;
		default:
			report_invalid_int_type(en, int_type, cg_int_file, __LINE__);
			return 0;
	}
}

void set_cargo_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_OBJECT_3D_SHAPE)
		get_cargo_data(en)->object_3d_shape = value;
	else
		report_invalid_int_type(en, int_type, cg_int_file, __LINE__);
}

// ---- ptr ----

void *get_cargo_ptr(entity *en, int ptr_type)
{
	cargo *raw = get_cargo_data(en);
	switch (ptr_type)
	{
		case PTR_TYPE_INSTANCE_3D_OBJECT:
			return raw->inst3d;
		case PTR_TYPE_TERRAIN_FACE_NORMAL:
			return &raw->terrain_info.normal;
		default:
			report_invalid_ptr_type(en, ptr_type, cg_ptr_file, __LINE__);
			return nullptr;
	}
}

// The record owns its 3D instance, made by the create or the unpack and released by the destroy,
// so a set from outside is reported and stores nothing.
void set_cargo_ptr(entity *en, int ptr_type, void *)
{
	report_invalid_ptr_type(en, ptr_type, cg_ptr_file, __LINE__);
}

// ---- lists: the two memberships share one operation each ----

list_link *get_cargo_link(entity *en, int list_type)
{
	// Returns the address of the link inside the record, so the six accessors below can read or
	// write through it. Null means a list that is not kept here, and each accessor then reports
	// the error under its own name.
	cargo *raw = get_cargo_data(en);
	switch (list_type)
	{
		case LIST_TYPE_CARGO:
			return &raw->cargo_link;
		case LIST_TYPE_MOVEMENT_DEPENDENT:
			return &raw->movement_dependent_link;
		default:
			return nullptr;
	}
}

entity *get_cargo_parent(entity *en, int list_type)
{
	if (list_link *link = get_cargo_link(en, list_type))
		return link->parent;
	report_invalid_list_type(en, list_type, "get_prnt", __LINE__);
	return nullptr;
}

void set_cargo_parent(entity *en, int list_type, entity *value)
{
	if (list_link *link = get_cargo_link(en, list_type))
		link->parent = value;
	else
		report_invalid_list_type(en, list_type, "set_prnt", __LINE__);
}

entity *get_cargo_succ(entity *en, int list_type)
{
	if (list_link *link = get_cargo_link(en, list_type))
		return link->child_succ;
	report_invalid_list_type(en, list_type, "get_succ", __LINE__);
	return nullptr;
}

void set_cargo_succ(entity *en, int list_type, entity *value)
{
	if (list_link *link = get_cargo_link(en, list_type))
		link->child_succ = value;
	else
		report_invalid_list_type(en, list_type, "set_succ", __LINE__);
}

entity *get_cargo_pred(entity *en, int list_type)
{
	if (list_link *link = get_cargo_link(en, list_type))
		return link->child_pred;
	report_invalid_list_type(en, list_type, "get_pred", __LINE__);
	return nullptr;
}

void set_cargo_pred(entity *en, int list_type, entity *value)
{
	if (list_link *link = get_cargo_link(en, list_type))
		link->child_pred = value;
	else
		report_invalid_list_type(en, list_type, "set_pred", __LINE__);
}

// ---- creation, destruction, kill ----

void link_to_sector(entity *en, cargo *raw)
{
	// Only x and z choose the sector; the height plays no part. Where no sector entity is found
	// the cargo stays unlinked.
	if (entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(raw->mob.position.x), get_mobile_sector_coordinate(raw->mob.position.z)))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
}

entity *create_local_cargo_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	cargo *raw = get_cargo_data(en);
	// These are defaults that the attribute list may replace. The sub types start at 0, so -1
	// marks a cargo that has not been given one.
	raw->mob.sub_type = -1;
	raw->mob.position = {middle_map_x, 0.0f, middle_map_z};
	get_3d_transformation_matrix(raw->mob.attitude, 0.0f, 0.0f, 0.0f);
	raw->mob.flags = MOBILE_FLAG_ALIVE | MOBILE_FLAG_SIDE_MASK;
	raw->object_3d_shape = CARGO_DEFAULT_3D_SHAPE;

	// The attributes must be applied before the steps below, which read the shape, the holder and
	// the position they may have set.
	set_local_entity_attributes(en, attributes);

	raw->inst3d = create_object_3d_instance(raw->object_3d_shape);
	// a holder named by the list is only stored: link it for real, at the head
	entity *holder = raw->cargo_link.parent;
	// The link is emptied before the insert, which then starts from a cargo that is in no holder's
	// list; the holder is saved first because this clears it too.
	raw->cargo_link = {};
	if (holder)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CARGO, holder, nullptr);
	link_to_sector(en, raw);
	return en;
}

// Shared by the kill and the destroy. The target list is handled in two directions: here the cargo
// lets go of its own children on it, and both callers afterwards take the cargo out of its
// parent's list.
void leave_carriers_and_targets(entity *en)
{
	unlink_mobile_children(en, LIST_TYPE_TASK_DEPENDENT);
	leave_mobile_parent(en, LIST_TYPE_CARGO);
	leave_mobile_parent(en, LIST_TYPE_MOVEMENT_DEPENDENT);
	unlink_mobile_children(en, LIST_TYPE_SPECIAL_EFFECT);
	unlink_mobile_children(en, LIST_TYPE_TARGET);
}

void destroy_local_cargo_entity(entity *en)
{
	cargo *raw = get_cargo_data(en);
	if (raw->inst3d)
		destroy_object_3d_instance(raw->inst3d);
	// Cleared at once, so that nothing reached by the unlinking below can get the destroyed
	// instance through get_cargo_ptr.
	raw->inst3d = nullptr;
	leave_carriers_and_targets(en);
	leave_mobile_parent(en, LIST_TYPE_SECTOR);
	leave_mobile_parent(en, LIST_TYPE_TARGET);
	leave_mobile_parent(en, LIST_TYPE_UPDATE);
	// The record goes last, since every step above still works on its links.
	free_local_entity(en);
}

void destroy_sound_effects(entity *en, int client_server)
{
	entity *next;
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child; child = next)
	{
		// The successor is read before the child is destroyed, because its link cannot be read
		// afterwards. Special effects other than sounds are skipped here and stay on the list.
		next = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT);
		if (get_local_entity_type(child) != ENTITY_TYPE_SOUND_EFFECT)
			continue;
		if (client_server)
			destroy_client_server_entity_family(child);
		else
			destroy_local_entity_family(child);
	}
}

void destroy_local_cargo_family(entity *en)
{
	// The sounds go first: the cargo's own destroy unlinks the whole special effect list, and this
	// loop would then find none of them.
	destroy_sound_effects(en, 0);
	destroy_local_entity(en);
}

void destroy_server_cargo_family(entity *en)
{
	destroy_sound_effects(en, 1);
	destroy_client_server_entity(en);
}

void destroy_client_cargo_family(entity *en)
{
	// A client destroys nothing here itself; it only sends the request.
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

void kill_local_cargo_entity(entity *en)
{
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	// Only the server ends the tasks, and it does so before leave_carriers_and_targets empties the
	// list this loop walks. The successor is read ahead because the notice may take the task off
	// the list.
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		entity *next;
		for (entity *task = get_local_entity_first_child(en, LIST_TYPE_TASK_DEPENDENT); task; task = next)
		{
			next = get_local_entity_child_succ(task, LIST_TYPE_TASK_DEPENDENT);
			if (get_local_entity_type(task) == ENTITY_TYPE_TASK)
				notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_OBJECTIVE_MESSAGE);
		}
	}
	leave_carriers_and_targets(en);
	// The sector and update memberships are kept: a killed cargo still exists until it is
	// destroyed.
	leave_mobile_parent(en, LIST_TYPE_TARGET);
}

// ---- packing ----

void pack_cargo_data(entity *en, int pack_mode)
{
	// Any other pack mode writes nothing. The order of the values below is the stream format, so a
	// change here needs the same change in unpack_cargo_data.
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	cargo *raw = get_cargo_data(en);
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_mobile_data(en, &raw->mob, pack_mode);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->object_3d_shape);
	// The task list goes only into a saved game. The unpack tests the same mode, otherwise the
	// values after it would be read out of step.
	if (pack_mode == PACK_MODE_SAVED_GAME)
		pack_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	pack_optional_list_link(en, LIST_TYPE_CARGO, &raw->cargo_link);
	pack_optional_list_link(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_link);
}

void unpack_cargo_data(entity *, int type, int pack_mode)
{
	entity *en = allocate_unpacked_mobile(type, pack_mode);
	if (!en)
		return;
	cargo *raw = get_cargo_data(en);
	unpack_mobile_data(en, &raw->mob, pack_mode);
	// a shape the object database does not hold makes the stream unusable
	const int shape = unpack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	// OBJECT_3D_LAST itself is already refused. The shape then becomes 0 and the reading goes on,
	// so the instance below is not asked for the refused number.
	if (shape >= OBJECT_3D_LAST)
		set_unpack_buffer_overflow();
	raw->object_3d_shape = shape < OBJECT_3D_LAST ? shape : 0;
	if (pack_mode == PACK_MODE_SAVED_GAME)
		unpack_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	// A valid flag stands before each of the two links; when it is 0 no link follows in the
	// stream, and the link is left as allocated.
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_CARGO, &raw->cargo_link);
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_link);
	raw->inst3d = create_object_3d_instance(raw->object_3d_shape);
	// a position off the map would take every sector lookup off it
	bound_position_to_map_volume(&raw->mob.position);
	// Sector membership is not read from the stream by this function but worked out from the
	// position, so it has to follow the bounding.
	link_to_sector(en, raw);
}

// ---- messages ----

int respond_collision(int, entity *, entity *, entity_argument_reader *)
{
	// Answers the message and changes nothing.
	return 1;
}

int respond_set_entity_position(int, entity *en, entity *, entity_argument_reader *args)
{
	// A null pointer leaves the position alone, yet the message still counts as answered. The move
	// goes through the entity system's setter instead of writing the field, so the type's
	// installed position handling runs.
	const vec3d *p = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	if (p)
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, p);
	return 1;
}

}  // namespace

// ---- updates ----

void update_server_cargo(entity *en)
{
	cargo *raw = get_cargo_data(en);
	// A dead cargo keeps the terrain data of its last update, and get_cargo_ptr goes on handing
	// out that normal.
	if (raw->mob.flags & MOBILE_FLAG_ALIVE)
		get_terrain_elevation(raw->mob.position.x, raw->mob.position.z, &raw->terrain_info);
}

void update_client_cargo(entity *en)
{
	cargo *raw = get_cargo_data(en);
	if (!(raw->mob.flags & MOBILE_FLAG_ALIVE))
		return;
	update_view_interest_level(en);
	get_terrain_elevation(raw->mob.position.x, raw->mob.position.z, &raw->terrain_info);
}

// ---- the campaign's cargo ----

entity *create_local_cargo(int index, int sub_type, entity *holder, const vec3d *position)
{
	// The position must not be null, as its three parts are read here. Each tag is followed by
	// exactly the values it takes, and ENTITY_ATTR_END must close the list, since the arguments
	// carry no count.
	return create_local_entity(ENTITY_TYPE_CARGO, index, ENTITY_ATTR_PARENT, LIST_TYPE_CARGO, holder, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		sub_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_END);
}

// ---- the type master ----

void overload_cargo_functions(void)
{
	const int type = ENTITY_TYPE_CARGO;
	set_entity_type_data_size(type, sizeof(cargo));
	// The mobile base fills the tables first, so that the cargo's own entries below replace the
	// shared ones where both set the same slot.
	overload_mobile_functions(type);

	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);
	fn_create_local_entity[type] = create_local_cargo_entity;
	fn_destroy_local_entity[type] = destroy_local_cargo_entity;
	fn_destroy_local_entity_family[type] = destroy_local_cargo_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_cargo_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_cargo_family;
	fn_kill_local_entity[type] = kill_local_cargo_entity;

	fn_get_local_entity_int_value[type][INT_TYPE_OBJECT_3D_SHAPE] = get_cargo_int;
	fn_set_local_entity_int_value[type][INT_TYPE_OBJECT_3D_SHAPE] = set_cargo_int;
	fn_set_local_entity_raw_int_value[type][INT_TYPE_OBJECT_3D_SHAPE] = set_cargo_int;
	install_client_server_int_value(type, INT_TYPE_OBJECT_3D_SHAPE);
	// These two are answers, never stored: the local forms refuse them as a programming
	// error, and no client/server form is installed, so that a client's request for
	// either is turned away by the receiver instead of ending the server.
	for (int t : {INT_TYPE_IDENTIFY_CARGO, INT_TYPE_TASK_TARGET_TYPE})
	{
		fn_get_local_entity_int_value[type][t] = get_cargo_int;
		fn_set_local_entity_int_value[type][t] = set_cargo_int;
		fn_set_local_entity_raw_int_value[type][t] = set_cargo_int;
	}

	install_list_root<cargo, &cargo::task_dependent_root>(type, LIST_TYPE_TASK_DEPENDENT);
	// One set of accessors serves both lists, because get_cargo_link picks the link by list type.
	for (int lt : {LIST_TYPE_CARGO, LIST_TYPE_MOVEMENT_DEPENDENT})
	{
		fn_get_local_entity_parent[type][lt] = get_cargo_parent;
		fn_set_local_entity_parent[type][lt] = set_cargo_parent;
		fn_get_local_entity_child_succ[type][lt] = get_cargo_succ;
		fn_set_local_entity_child_succ[type][lt] = set_cargo_succ;
		fn_get_local_entity_child_pred[type][lt] = get_cargo_pred;
		fn_set_local_entity_child_pred[type][lt] = set_cargo_pred;
	}

	fn_pack_local_entity_data[type] = pack_cargo_data;
	fn_unpack_local_entity_data[type] = unpack_cargo_data;

	for (int t : {PTR_TYPE_INSTANCE_3D_OBJECT, PTR_TYPE_TERRAIN_FACE_NORMAL})
		fn_get_local_entity_ptr_value[type][t] = get_cargo_ptr;
	fn_set_local_entity_ptr_value[type][PTR_TYPE_INSTANCE_3D_OBJECT] = set_cargo_ptr;

	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_cargo;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_cargo;
	// The limit is 3, the count of the sub types 0 to 2; a new sub type placed before the count
	// raises it.
	set_received_sub_type_limit(type, NUM_ENTITY_SUB_TYPE_CARGOS);
}

void overload_cargo_message_responses(void)
{
	const int type = ENTITY_TYPE_CARGO;
	// The aircraft responses go in first and the two cargo responses after them, so that the
	// cargo's own answers stand for these messages.
	overload_aircraft_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = respond_collision;
	fn_notify_local_entity[type][SET_ENTITY_POSITION] = respond_set_entity_position;
}

void install_cargo_type(void)
{
	register_entity_type_master(overload_cargo_functions, overload_cargo_message_responses);
}
