// The weapons' world (weapon_world.h).

#include "tests/weapon/weapon_world.h"


#include <cstring>

#include "engine/3d/3d_instances.h"
#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_update.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"

namespace {

// Gives the entity system an armed test entity and builds the world it lives in. The accessors map
// the engine's typed values onto fields of one test_armed record, and installing them in the
// function tables lets the weapon code reach that record through the ordinary entity calls.
// Creation fills in defaults, applies the caller's attributes and links the entity into its
// sector; a collision message leads into the damage model. The fixture loads terrain first, then
// starts the entity system, then installs types and only then creates entities, and teardown runs
// the other way.
int get_armed_int(entity *en, int t)
{
	test_armed *raw = get_test_armed(en);
	switch (t)
	{
		case INT_TYPE_WEAPON_CONFIG_TYPE:
			return raw->config;
		case INT_TYPE_SELECTED_WEAPON:
			return raw->selected;
		case INT_TYPE_DAMAGE_LEVEL:
			return raw->damage_level;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS:
			return raw->warhead_class;
		case INT_TYPE_PLAYER:
			return raw->player;
		case INT_TYPE_IDENTIFY_VEHICLE:
			return raw->vehicle;
		case INT_TYPE_AIRBORNE_AIRCRAFT:
			return raw->airborne;
		case INT_TYPE_LOS_TO_TARGET:
			return raw->los;
		case INT_TYPE_WEAPON_SYSTEM_READY:
			return raw->ready;
		case INT_TYPE_SELECTED_WEAPON_SYSTEM_READY:
			return raw->selected_ready;
		case INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID:
			return raw->vectors_valid;
		case INT_TYPE_COLLISION_TEST_MOBILE:
			return 1;
		case INT_TYPE_IDENTIFY_HELICOPTER:
			return raw->helicopter;
		default:
			return 0;
	}
}

// Two writes do more than store: the configuration and the selected weapon. A type without a case
// is dropped, so INT_TYPE_COLLISION_TEST_MOBILE still reads 1 after a write.
void set_armed_int(entity *en, int t, int value)
{
	test_armed *raw = get_test_armed(en);
	switch (t)
	{
		case INT_TYPE_WEAPON_CONFIG_TYPE:
			raw->config = value;
			// The call is given only the entity, so the new configuration has to be stored first.
			// Writing the same number again also reloads, which clears damage and refills the
			// rounds.
			initialise_weapon_package_status(en);
			break;
		case INT_TYPE_SELECTED_WEAPON:
			raw->selected = value;
			// Selecting a weapon, even the one already selected, starts it with no burst time left
			// over.
			raw->burst_timer = 0.0f;
			break;
		case INT_TYPE_DAMAGE_LEVEL:
			raw->damage_level = value;
			break;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS:
			raw->warhead_class = value;
			break;
		case INT_TYPE_PLAYER:
			raw->player = value;
			break;
		case INT_TYPE_IDENTIFY_VEHICLE:
			raw->vehicle = value;
			break;
		case INT_TYPE_AIRBORNE_AIRCRAFT:
			raw->airborne = value;
			break;
		case INT_TYPE_LOS_TO_TARGET:
			raw->los = value;
			break;
		case INT_TYPE_WEAPON_SYSTEM_READY:
			raw->ready = value;
			break;
		case INT_TYPE_SELECTED_WEAPON_SYSTEM_READY:
			raw->selected_ready = value;
			break;
		case INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID:
			raw->vectors_valid = value;
			break;
		case INT_TYPE_IDENTIFY_HELICOPTER:
			raw->helicopter = value;
			break;
		default:
			break;
	}
}

// Any type not tested for here reads as the velocity, so a new float type needs its own branch
// before it is installed.
float get_armed_float(entity *en, int t)
{
	test_armed *raw = get_test_armed(en);
	if (t == FLOAT_TYPE_WEAPON_BURST_TIMER)
		return raw->burst_timer;
	if (t == FLOAT_TYPE_VIEW_INTEREST_LEVEL)
		return raw->view_interest;
	// The land lies at height 0, so the y coordinate is also the height above ground.
	if (t == FLOAT_TYPE_RADAR_ALTITUDE)
		return raw->mob.position.y;
	// With a window of 0 to 200, a helicopter at 300 is out of a vehicle's reach and one at 100 is
	// within it.
	if (t == FLOAT_TYPE_AIR_SCAN_CEILING)
		return 200.0f;
	if (t == FLOAT_TYPE_AIR_SCAN_FLOOR)
		return 0.0f;
	return raw->mob.velocity;
}

void set_armed_float(entity *en, int t, float value)
{
	test_armed *raw = get_test_armed(en);
	if (t == FLOAT_TYPE_WEAPON_BURST_TIMER)
		raw->burst_timer = value;
	else if (t == FLOAT_TYPE_VIEW_INTEREST_LEVEL)
		raw->view_interest = value;
	else
		raw->mob.velocity = value;
}

void *get_armed_ptr(entity *en, int t)
{
	test_armed *raw = get_test_armed(en);
	if (t == PTR_TYPE_INSTANCE_3D_OBJECT)
		return raw->instance;
	// Configuration 0 gives a null status array, which marks the entity as carrying no packages.
	return t == PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY && raw->config ? raw->status : nullptr;
}

void get_armed_vec3d(entity *en, int t, vec3d *v)
{
	test_armed *raw = get_test_armed(en);
	if (t == VEC3D_TYPE_WEAPON_VECTOR)
		*v = raw->weapon_vector;
	else if (t == VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR)
		*v = raw->weapon_to_target_vector;
	else if (t == VEC3D_TYPE_POSITION)
		*v = raw->mob.position;
	else
		*v = raw->mob.motion_vector;
}

// A position goes through the resectoring call so that the sector link follows the move; the other
// vectors are plain stores.
void set_armed_vec3d(entity *en, int t, const vec3d *v)
{
	test_armed *raw = get_test_armed(en);
	if (t == VEC3D_TYPE_WEAPON_VECTOR)
		raw->weapon_vector = *v;
	else if (t == VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR)
		raw->weapon_to_target_vector = *v;
	else if (t == VEC3D_TYPE_POSITION)
		set_mobile_position_resectoring(en, v, nullptr, nullptr);
	else
		raw->mob.motion_vector = *v;
}

// Stores a position without touching the sector links; the remaining vectors take the same path as
// the normal setter.
void set_armed_raw_vec3d(entity *en, int t, const vec3d *v)
{
	test_armed *raw = get_test_armed(en);
	if (t == VEC3D_TYPE_POSITION)
		raw->mob.position = *v;
	else
		set_armed_vec3d(en, t, v);
}

// The strike's strength is the next unread argument if that is a float; with none left, or another
// kind, it counts as 1.0. The sender is taken as the weapon.
int response_to_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const double factor = args->position < args->count && args->values[args->position].kind == ENTITY_ARGUMENT_FLOAT ? args->values[args->position].f : 1.0;
	damage_entity_with_weapon(receiver, sender, (float)factor);
	return 1;
}

entity *create_armed(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	test_armed *raw = get_test_armed(en);
	// These defaults come before the attributes, so that an attribute passed by the caller wins.
	raw->mob.flags = MOBILE_FLAG_ALIVE | (1u << MOBILE_FLAG_SIDE_SHIFT);
	get_3d_transformation_matrix(raw->mob.attitude, 0.0f, 0.0f, 0.0f);
	raw->damage_level = 3000;
	// Class 1024 is one bit. The anti-tank mask 0x3fff contains it, while the mask 0x8f of the
	// 12.7 mm round does not, so that round does no damage here.
	raw->warhead_class = 1024;
	raw->los = 1;
	raw->ready = 1;
	set_local_entity_attributes(en, attributes);
	// The sector can be looked up only now, because the position arrives with the attributes.
	// Without a sector there the entity stays unlinked.
	if (entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(raw->mob.position.x), get_mobile_sector_coordinate(raw->mob.position.z)))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	return en;
}

// Children are unlinked, not destroyed, so weapons in flight outlive their launcher. All links
// must go before the entity is freed, or the lists would still point at it.
void destroy_armed(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_TARGET);
	unlink_local_entity_children(en, LIST_TYPE_LAUNCHED_WEAPON);
	unlink_local_entity_children(en, LIST_TYPE_SPECIAL_EFFECT);
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	for (int lt : {LIST_TYPE_SECTOR, LIST_TYPE_TARGET, LIST_TYPE_UPDATE})
		delete_local_entity_from_parents_child_list(en, lt);
	// The entity owns its shape instance, so a test that assigns one must not destroy it as well.
	if (get_test_armed(en)->instance)
		destroy_object_3d_instance(get_test_armed(en)->instance);
	free_local_entity(en);
}

}  // namespace

void install_weapon_world_types(void)
{
	install_mobile_world_types();
	const int type = TEST_ARMED_TYPE;
	set_entity_type_data_size(type, sizeof(test_armed));
	// The mobile functions go in first and the entries below replace some of them; in the other
	// order they would overwrite these. They can work on this record because its first member is
	// the mobile.
	overload_mobile_functions(type);
	overload_mobile_message_responses(type);
	fn_create_local_entity[type] = create_armed;
	fn_destroy_local_entity[type] = destroy_armed;
	fn_destroy_local_entity_family[type] = destroy_local_entity;
	for (int t : {INT_TYPE_WEAPON_CONFIG_TYPE, INT_TYPE_SELECTED_WEAPON, INT_TYPE_DAMAGE_LEVEL, INT_TYPE_WARHEAD_EFFECTIVE_CLASS, INT_TYPE_PLAYER,
			 INT_TYPE_IDENTIFY_VEHICLE, INT_TYPE_AIRBORNE_AIRCRAFT, INT_TYPE_LOS_TO_TARGET, INT_TYPE_WEAPON_SYSTEM_READY,
			 INT_TYPE_SELECTED_WEAPON_SYSTEM_READY, INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID, INT_TYPE_COLLISION_TEST_MOBILE, INT_TYPE_IDENTIFY_HELICOPTER})
	{
		fn_get_local_entity_int_value[type][t] = get_armed_int;
		fn_set_local_entity_int_value[type][t] = set_armed_int;
		// Raw writes share the normal setter, so a raw configuration write reloads the packages
		// too.
		fn_set_local_entity_raw_int_value[type][t] = set_armed_int;
		install_client_server_int_value(type, t);
	}
	// Only getters are installed for these, since set_armed_float would store an unknown type as
	// the velocity.
	for (int t : {FLOAT_TYPE_RADAR_ALTITUDE, FLOAT_TYPE_AIR_SCAN_CEILING, FLOAT_TYPE_AIR_SCAN_FLOOR})
		fn_get_local_entity_float_value[type][t] = get_armed_float;
	for (int t : {FLOAT_TYPE_WEAPON_BURST_TIMER, FLOAT_TYPE_VIEW_INTEREST_LEVEL, FLOAT_TYPE_VELOCITY})
	{
		fn_get_local_entity_float_value[type][t] = get_armed_float;
		fn_set_local_entity_float_value[type][t] = set_armed_float;
		fn_set_local_entity_raw_float_value[type][t] = set_armed_float;
	}
	fn_get_local_entity_ptr_value[type][PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY] = get_armed_ptr;
	fn_get_local_entity_ptr_value[type][PTR_TYPE_INSTANCE_3D_OBJECT] = get_armed_ptr;
	for (int t : {VEC3D_TYPE_WEAPON_VECTOR, VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR, VEC3D_TYPE_POSITION, VEC3D_TYPE_MOTION_VECTOR})
	{
		fn_get_local_entity_vec3d[type][t] = get_armed_vec3d;
		fn_set_local_entity_vec3d[type][t] = set_armed_vec3d;
		fn_set_local_entity_raw_vec3d[type][t] = set_armed_raw_vec3d;
	}
	install_list_root<test_armed, &test_armed::launched_weapon_root>(type, LIST_TYPE_LAUNCHED_WEAPON);
	install_list_root<test_armed, &test_armed::task_dependent_root>(type, LIST_TYPE_TASK_DEPENDENT);
	fn_notify_local_entity[type][COLLISION] = response_to_collision;
}

entity *create_test_armed(const vec3d &position, float heading, int config)
{
	entity *en = create_local_entity(TEST_ARMED_TYPE, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x, position.y, position.z, ENTITY_ATTR_END);
	// Creation leaves the attitude at heading 0, so the wanted heading is written afterwards.
	get_3d_transformation_matrix(get_test_armed(en)->mob.attitude, heading, 0.0f, 0.0f);
	if (config)
		set_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, config);
	return en;
}

// The frame time is set before the update that uses it and stays in force after the call.
void update_weapon_world(float frame_time)
{
	set_delta_time(frame_time);
	update_local_entities();
}

void weapon_world_fixture::SetUp()
{
	terrain_fixture::SetUp();
	test_terrain_map map;
	map.columns = 4;
	map.rows = 2;
	// One sector for each cell: 4 columns x 2 rows = 8.
	for (int i = 0; i < 8; i++)
		map.sectors.push_back(make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0));
	load(map);
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	// Sectors of 2048 make the map 8192 by 4096, so a target at x 7000, z 3000 is still on it.
	set_map_dimensions(4, 2, 2048);
	initialise_entity_system(8192);
	install_weapon_world_types();
	overload_weapon_functions();
	overload_weapon_message_responses();
	create_local_only_entities(0);
	create_mobile_world_sectors(1);
	gametype = GAME_TYPE_FREE_FLIGHT;
	set_delta_time(1.0f / 30.0f);
	// A fixed seed makes the damage spread repeat from run to run. A blast of 250 at factor 0.5 is
	// 125, and 10 percent either way gives the 112 to 137 that the strike test accepts.
	set_random_seed(1);
}

// Terrain, map dimensions, game type and random seed are not set again here. Types and weapon
// functions are installed anew after the entity system is remade and before any entity is created.
void remake_weapon_world(int local_only_pass)
{
	destroy_all_local_entities();
	destroy_local_only_entities();
	reinitialise_entity_system();
	install_weapon_world_types();
	overload_weapon_functions();
	overload_weapon_message_responses();
	create_local_only_entities(local_only_pass);
	create_mobile_world_sectors(1);
}

void weapon_world_fixture::TearDown()
{
	// A test may have changed the model or data flow, so both are put back before the entities are
	// destroyed.
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
	gametype = 0;
	terrain_fixture::TearDown();
}
