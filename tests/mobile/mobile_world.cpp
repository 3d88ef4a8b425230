// The mobile tests' world (mobile_world.h).

#include "tests/mobile/mobile_world.h"

#include <cstring>

#include "engine/system/memory.h"
#include "source/entity/system/en_draw.h"

// Shared log of the world. A bag sent a message appends one entry here through log_bag_message and
// answers with bag_message_result, and count_bag_messages reads the log back. Entities come to
// life through function tables: install_mobile_world_types fills them, create_local_entity then
// reaches the create functions below, and those link the new entity into its parents' lists.
// Nothing in this file clears the log, so counts run on until a test empties it.
std::vector<bag_message> bag_messages;
int bag_message_result = 1;

namespace {

// Owns the pointer array that local_sector_grid refers to, so it must not be resized while that
// grid is in use.
std::vector<entity *> sector_grid;

// Destroys the sectors still in the grid, then resets both views of it. An entry that is null or
// whose entity no longer has the sector type is passed over.
void destroy_test_sector_grid(void)
{
	for (entity *sector : sector_grid)
		if (sector && sector->type == BAG_SECTOR)
			destroy_local_entity(sector);
	sector_grid.clear();
	// Empty bounds and a null array, so local_sector_grid keeps no pointer into the cleared
	// vector.
	local_sector_grid = {nullptr, -1, -1, -1, -1, 0};
}

// ---- bags ----

int get_bag_int(entity *en, int t)
{
	// The updated flag always reads as 0, even after set_bag_int has stored something else in its
	// slot; every other type returns its slot.
	return t == INT_TYPE_UPDATED ? 0 : get_bag(en)->ints[t];
}

void set_bag_int(entity *en, int t, int value)
{
	get_bag(en)->ints[t] = value;
}

float get_bag_float(entity *en, int t)
{
	return get_bag(en)->floats[t];
}

void set_bag_float(entity *en, int t, float value)
{
	get_bag(en)->floats[t] = value;
}

void get_bag_vec3d(entity *en, int t, vec3d *value)
{
	*value = get_bag(en)->vecs[t];
}

// Points into the bag itself: a write through it changes the stored vector, and it is good only as
// long as the entity's data.
vec3d *get_bag_vec3d_ptr(entity *en, int t)
{
	return &get_bag(en)->vecs[t];
}

void set_bag_vec3d(entity *en, int t, const vec3d *value)
{
	get_bag(en)->vecs[t] = *value;
}

void *get_bag_ptr(entity *en, int t)
{
	return get_bag(en)->ptrs[t];
}

// Only the pointer is kept. The bag doesn't own what it points to, and destroy_bag_entity frees
// none of it.
void set_bag_ptr(entity *en, int t, void *value)
{
	get_bag(en)->ptrs[t] = value;
}

// A bag has two slots for each list type: roots[lt] for the list it heads as a parent, and
// links[lt] for its place in another entity's list. So one bag can be parent and child on the same
// list type.
entity *get_bag_first_child(entity *en, int lt)
{
	return get_bag(en)->roots[lt].first_child;
}

void set_bag_first_child(entity *en, int lt, entity *value)
{
	get_bag(en)->roots[lt].first_child = value;
}

entity *get_bag_parent(entity *en, int lt)
{
	return get_bag(en)->links[lt].parent;
}

void set_bag_parent(entity *en, int lt, entity *value)
{
	get_bag(en)->links[lt].parent = value;
}

entity *get_bag_succ(entity *en, int lt)
{
	return get_bag(en)->links[lt].child_succ;
}

void set_bag_succ(entity *en, int lt, entity *value)
{
	get_bag(en)->links[lt].child_succ = value;
}

entity *get_bag_pred(entity *en, int lt)
{
	return get_bag(en)->links[lt].child_pred;
}

void set_bag_pred(entity *en, int lt, entity *value)
{
	get_bag(en)->links[lt].child_pred = value;
}

int log_bag_message(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// The value stays -1 when no arguments remain or when the next one isn't an int. The argument
	// is read without moving the reader's position.
	int value = -1;
	if (args->position < args->count && args->values[args->position].kind == ENTITY_ARGUMENT_INT)
		value = args->values[args->position].i;
	bag_messages.push_back({message, receiver, sender, value});
	return bag_message_result;
}

// Links made by creation attribute lists are only stored: link them now.
void link_stored_parents(entity *en, list_link *link, int list_type)
{
	// The parent is copied out and the link cleared before the insert, so the entity enters the
	// list from a blank link and not one that already names a parent. A null parent leaves the
	// link as it is.
	entity *parent = link->parent;
	if (!parent)
		return;
	*link = {};
	insert_local_entity_into_parents_child_list(en, list_type, parent, nullptr);
}

entity *create_bag_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	// The attributes come first because they are what leaves parents in the links; the loop below
	// then turns each stored parent into a real list entry.
	set_local_entity_attributes(en, attributes);
	test_bag *raw = get_bag(en);
	for (int lt = 0; lt < NUM_LIST_TYPES; lt++)
		link_stored_parents(en, &raw->links[lt], lt);
	return en;
}

// Takes the bag out of every list, both as parent and as child, before its memory goes, so no
// neighbour keeps a pointer to it. Children are unlinked, not destroyed.
void destroy_bag_entity(entity *en)
{
	test_bag *raw = get_bag(en);
	for (int lt = 0; lt < NUM_LIST_TYPES; lt++)
	{
		if (raw->roots[lt].first_child)
			unlink_local_entity_children(en, lt);
		if (raw->links[lt].parent)
			delete_local_entity_from_parents_child_list(en, lt);
	}
	free_local_entity(en);
}

// Points the table entries of one entity type at the bag functions. The plain and raw setters are
// the same function, so both simply store the value.
void install_bag(int type)
{
	set_entity_type_data_size(type, sizeof(test_bag));
	fn_create_local_entity[type] = create_bag_entity;
	fn_destroy_local_entity[type] = destroy_bag_entity;
	// Destroying the family of a bag destroys the bag alone; its children live on without that
	// parent.
	fn_destroy_local_entity_family[type] = destroy_local_entity;
	for (int t = 0; t < NUM_INT_TYPES; t++)
	{
		fn_get_local_entity_int_value[type][t] = get_bag_int;
		fn_set_local_entity_int_value[type][t] = set_bag_int;
		fn_set_local_entity_raw_int_value[type][t] = set_bag_int;
		install_client_server_int_value(type, t);
	}
	for (int t = 0; t < NUM_FLOAT_TYPES; t++)
	{
		fn_get_local_entity_float_value[type][t] = get_bag_float;
		fn_set_local_entity_float_value[type][t] = set_bag_float;
		fn_set_local_entity_raw_float_value[type][t] = set_bag_float;
		install_client_server_float_value(type, t);
	}
	for (int t = 0; t < NUM_VEC3D_TYPES; t++)
	{
		fn_get_local_entity_vec3d[type][t] = get_bag_vec3d;
		fn_get_local_entity_vec3d_ptr[type][t] = get_bag_vec3d_ptr;
		fn_set_local_entity_vec3d[type][t] = set_bag_vec3d;
		fn_set_local_entity_raw_vec3d[type][t] = set_bag_vec3d;
		install_client_server_vec3d(type, t);
	}
	for (int t = 0; t < NUM_PTR_TYPES; t++)
	{
		fn_get_local_entity_ptr_value[type][t] = get_bag_ptr;
		fn_set_local_entity_ptr_value[type][t] = set_bag_ptr;
	}
	// Starts at 1, so list type 0 gets no accessors here.
	for (int lt = 1; lt < NUM_LIST_TYPES; lt++)
	{
		fn_get_local_entity_first_child[type][lt] = get_bag_first_child;
		fn_set_local_entity_first_child[type][lt] = set_bag_first_child;
		fn_get_local_entity_parent[type][lt] = get_bag_parent;
		fn_set_local_entity_parent[type][lt] = set_bag_parent;
		fn_get_local_entity_child_succ[type][lt] = get_bag_succ;
		fn_set_local_entity_child_succ[type][lt] = set_bag_succ;
		fn_get_local_entity_child_pred[type][lt] = get_bag_pred;
		fn_set_local_entity_child_pred[type][lt] = set_bag_pred;
	}
	for (int m = 0; m < NUM_ENTITY_MESSAGES; m++)
		fn_notify_local_entity[type][m] = log_bag_message;
}

// ---- aircraft ----

int get_test_aircraft_int(entity *en, int t)
{
	test_aircraft *raw = get_test_aircraft(en);
	switch (t)
	{
		case INT_TYPE_PLAYER:
			return raw->player;
		case INT_TYPE_RADAR_ON:
			return raw->radar_on;
		case INT_TYPE_RADAR_JAMMER_ON:
			return raw->radar_jammer_on;
		default:
			return raw->infra_red_jammer_on;
	}
}

void set_test_aircraft_int(entity *en, int t, int value)
{
	test_aircraft *raw = get_test_aircraft(en);
	switch (t)
	{
		case INT_TYPE_PLAYER:
			raw->player = value;
			break;
		case INT_TYPE_RADAR_ON:
			raw->radar_on = value;
			break;
		case INT_TYPE_RADAR_JAMMER_ON:
			raw->radar_jammer_on = value;
			break;
		default:
			raw->infra_red_jammer_on = value;
			break;
	}
}

entity *create_test_aircraft_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	test_aircraft *raw = get_test_aircraft(en);
	// Defaults go in before the attributes are applied, so a position in the attribute list
	// replaces the middle of the map.
	raw->ac.mob.flags = MOBILE_FLAG_ALIVE;
	raw->ac.mob.position = {middle_map_x, 0.0f, middle_map_z};
	get_3d_transformation_matrix(raw->ac.mob.attitude, 0.0f, 0.0f, 0.0f);
	raw->ac.weapon_vector = {0.0f, 0.0f, 1.0f};
	// Directly opposite to the weapon vector (their dot product is -1), so a new aircraft starts
	// with its weapon pointing away from the target direction.
	raw->ac.weapon_to_target_vector = {0.0f, 0.0f, -1.0f};
	raw->radar_on = raw->radar_jammer_on = raw->infra_red_jammer_on = 1;
	set_local_entity_attributes(en, attributes);
	// The database row is looked up for this entity, so this waits until the attributes have set
	// its sub type.
	raw->ac.object_3d_shape = get_aircraft_database_row(en)->default_3d_shape;
	raw->ac.damage_level = get_aircraft_database_row(en)->initial_damage_level;
	const int bytes = NUM_WEAPON_PACKAGES * (int)sizeof(weapon_package_status);
	raw->ac.weapon_package_status_array = static_cast<weapon_package_status *>(allocate_memory(bytes));
	// Every package status starts zeroed, whatever the allocated memory held. The aircraft owns
	// this array, and destroy_test_aircraft_entity frees it.
	std::memset(raw->ac.weapon_package_status_array, 0, (size_t)bytes);

	link_stored_parents(en, &raw->ac.member_link, LIST_TYPE_MEMBER);
	// Uses the position left by the attributes, so the aircraft joins the sector it really stands
	// in. With no sector there, for instance before create_mobile_world_sectors has run, it joins
	// none.
	if (entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(raw->ac.mob.position.x), get_mobile_sector_coordinate(raw->ac.mob.position.z)))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	// The internal waypoint is a bag whose stored parent is this aircraft; create_bag_entity links
	// it into the aircraft's waypoint list.
	create_local_entity(BAG_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_END);
	return en;
}

void destroy_test_aircraft_entity(entity *en)
{
	test_aircraft *raw = get_test_aircraft(en);
	// The waypoint made at creation belongs to the aircraft and is destroyed with it. It must go
	// while the aircraft still exists, since destroy_bag_entity removes it from the aircraft's
	// list.
	if (raw->ac.waypoint_root.first_child)
		destroy_local_entity(raw->ac.waypoint_root.first_child);
	// Entities on these lists are only let go: targets, crew and the like outlive the aircraft.
	for (int lt : {LIST_TYPE_TARGET, LIST_TYPE_SPECIAL_EFFECT, LIST_TYPE_AIRCREW, LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON, LIST_TYPE_MOVEMENT_DEPENDENT})
		unlink_local_entity_children(en, lt);
	for (int lt : {LIST_TYPE_SECTOR, LIST_TYPE_TARGET, LIST_TYPE_UPDATE, LIST_TYPE_KEYSITE_MEMBER, LIST_TYPE_CURRENT_WAYPOINT, LIST_TYPE_GUNSHIP_TARGET,
			 LIST_TYPE_MEMBER, LIST_TYPE_VIEW})
		delete_local_entity_from_parents_child_list(en, lt);
	free_memory(raw->ac.weapon_package_status_array);
	if (raw->ac.inst3d)
		destroy_object_3d_instance(raw->ac.inst3d);
	free_local_entity(en);
}

void install_test_aircraft(void)
{
	const int type = TEST_AIRCRAFT_TYPE;
	set_entity_type_data_size(type, sizeof(test_aircraft));
	// The aircraft base fills the tables first, so that the entries assigned below take the place
	// of its own for this type.
	overload_aircraft_functions(type);
	overload_aircraft_message_responses(type);
	fn_create_local_entity[type] = create_test_aircraft_entity;
	fn_destroy_local_entity[type] = destroy_test_aircraft_entity;
	fn_destroy_local_entity_family[type] = destroy_local_entity;
	for (int t : {INT_TYPE_PLAYER, INT_TYPE_RADAR_ON, INT_TYPE_RADAR_JAMMER_ON, INT_TYPE_INFRA_RED_JAMMER_ON})
	{
		fn_get_local_entity_int_value[type][t] = get_test_aircraft_int;
		fn_set_local_entity_int_value[type][t] = set_test_aircraft_int;
		fn_set_local_entity_raw_int_value[type][t] = set_test_aircraft_int;
	}
	install_list_root<test_aircraft, &test_aircraft::movement_dependent_root>(type, LIST_TYPE_MOVEMENT_DEPENDENT);
}

// ---- vehicles ----

int get_test_vehicle_int(entity *en, int t)
{
	switch (t)
	{
		case INT_TYPE_PLAYER:
			return static_cast<test_vehicle *>(en->raw)->player;
		default:
			// Covers the other two int types that install_test_vehicle hooks up.
			return 1;   // identified as a vehicle, and a target
	}
}

// The same order as for the aircraft: defaults, attributes, group, then the sector found from the
// final position. A vehicle gets no waypoint and no weapon array.
entity *create_test_vehicle_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	test_vehicle *raw = static_cast<test_vehicle *>(en->raw);
	raw->mob.flags = MOBILE_FLAG_ALIVE;
	get_3d_transformation_matrix(raw->mob.attitude, 0.0f, 0.0f, 0.0f);
	set_local_entity_attributes(en, attributes);
	link_stored_parents(en, &raw->member_link, LIST_TYPE_MEMBER);
	if (entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(raw->mob.position.x), get_mobile_sector_coordinate(raw->mob.position.z)))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	return en;
}

// Nothing besides the entity itself is allocated for a vehicle, so unlinking it from its lists is
// all that comes before the free.
void destroy_test_vehicle_entity(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_TARGET);
	for (int lt : {LIST_TYPE_SECTOR, LIST_TYPE_TARGET, LIST_TYPE_UPDATE, LIST_TYPE_MEMBER})
		delete_local_entity_from_parents_child_list(en, lt);
	free_local_entity(en);
}

void install_test_vehicle(void)
{
	const int type = TEST_VEHICLE_TYPE;
	set_entity_type_data_size(type, sizeof(test_vehicle));
	overload_mobile_functions(type);
	overload_mobile_message_responses(type);
	fn_create_local_entity[type] = create_test_vehicle_entity;
	fn_destroy_local_entity[type] = destroy_test_vehicle_entity;
	fn_destroy_local_entity_family[type] = destroy_local_entity;
	for (int t : {INT_TYPE_PLAYER, INT_TYPE_IDENTIFY_VEHICLE, INT_TYPE_TARGET_TYPE})
		fn_get_local_entity_int_value[type][t] = get_test_vehicle_int;
	install_list_link<test_vehicle, &test_vehicle::member_link>(type, LIST_TYPE_MEMBER);
}

}  // namespace

void install_mobile_world_types(void)
{
	for (int type : {BAG_SECTOR, BAG_GROUP, BAG_TASK, BAG_WAYPOINT, BAG_LANDING, BAG_KEYSITE, BAG_FORCE, BAG_PILOT, BAG_SESSION})
		install_bag(type);
	install_test_aircraft();
	install_test_vehicle();
	// the tests make their own grid of stand-in sectors (create_mobile_world_sectors)
	set_create_sector_grid_function(nullptr);
	// The grid's sectors are made by create_mobile_world_sectors but torn down through this hook.
	set_destroy_sector_grid_function(destroy_test_sector_grid);
}

void create_mobile_world_sectors(int side)
{
	// Replaces the old pointers without destroying their sectors, so an earlier grid has to be
	// destroyed first.
	sector_grid.assign((size_t)num_map_sectors, nullptr);
	for (int z = 0; z < num_map_z_sectors; z++)
		for (int x = 0; x < num_map_x_sectors; x++)
		{
			entity *sector = create_bag(BAG_SECTOR);
			set_local_entity_int_value(sector, INT_TYPE_SIDE, side);
			// Row by row along x: with 4 sectors across, x = 1 and z = 2 land at 2 * 4 + 1 = 9.
			// The last field of local_sector_grid below is that row length.
			sector_grid[(size_t)(z * num_map_x_sectors + x)] = sector;
		}
	// The bounds are inclusive, hence the - 1: 4 sectors across give x from 0 to 3.
	local_sector_grid = {sector_grid.data(), 0, 0, num_map_x_sectors - 1, num_map_z_sectors - 1, num_map_x_sectors};
}

entity *create_bag(int type)
{
	return create_local_entity(type, -1, ENTITY_ATTR_END);
}

// The parent goes in as a creation attribute, so it is stored first and linked by the create
// function of the type.
entity *create_bag_child(int type, int list_type, entity *parent)
{
	return create_local_entity(type, -1, ENTITY_ATTR_PARENT, list_type, parent, ENTITY_ATTR_END);
}

// Each attribute is a tag, its type and its value or values, and ENTITY_ATTR_END closes the list.
// The group is stored in member_link and linked by create_test_aircraft_entity.
entity *create_test_aircraft(int sub_type, const vec3d &position, int side, entity *group)
{
	return create_local_entity(TEST_AIRCRAFT_TYPE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, (int)OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x, position.y,
		position.z, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
}

entity *create_test_vehicle(const vec3d &position, int side, entity *group)
{
	return create_local_entity(TEST_VEHICLE_TYPE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x,
		position.y, position.z, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
}

entity *create_test_task(int sub_type, const std::vector<vec3d> &route)
{
	entity *task = create_bag(BAG_TASK);
	set_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE, sub_type);
	entity *last = nullptr;
	for (const vec3d &p : route)
	{
		entity *wp = create_bag(BAG_WAYPOINT);
		set_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
		// Inserting after the previous waypoint keeps the route's order. For A, B, C: A goes in
		// with no predecessor, B after A, C after B. Passing null each time would put each new one
		// at the head and reverse the route. An empty route gives a task without waypoints.
		insert_local_entity_into_parents_child_list(wp, LIST_TYPE_WAYPOINT, task, last);
		last = wp;
	}
	return task;
}

// Counts over all bags, whoever received or sent the message.
int count_bag_messages(int message)
{
	int n = 0;
	for (const bag_message &m : bag_messages)
		n += m.message == message;
	return n;
}
