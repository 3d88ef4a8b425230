// The air defences: stationary guns, missile vehicles and infantry teams that turn their
// turrets, scan, fire, release smoke grenades and stay as wrecks. Every machine makes
// them from the population; only their alive flags travel.

#include <cmath>
#include <cstring>

#include "engine/3d/3d_scene.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/soundeff/soundeff.h"

namespace {

// Fills the entity function tables for one entity type, starting from the shared vehicle functions
// and replacing those that differ. The alive bit in the mobile flags steers most of it: kills and
// updates stop early without it. A live kill and a death read from a session block share mark_dead
// and clean_up_dead_anti_aircraft, with the group looked at before the links are cut. The server
// alone ends tasks, fires and makes destruction effects.
constexpr int type = ENTITY_TYPE_ANTI_AIRCRAFT;
constexpr const char *aa_int_file = "entity\\mobile\\vehicle\\anti_air\\aa_int";
constexpr float pi = 3.14159265358979f;
// any, mobile and vehicle, and aircraft
constexpr int anti_aircraft_task_target_type = (1 << 1) | (1 << 2) | (1 << 10) | (1 << 15);

// Gives each matching sub-object its own random heading. The low 15 random bits run from 0 to
// 32767, so the result runs from -pi to just under pi: 0 gives -pi, 16384 gives 0 and 24576 gives
// pi / 2. The search index climbs until the search finds no further part of that type.
void randomise_anti_aircraft_turret_headings(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	if (!raw->inst3d)
		return;
	for (int sub_object_type : {181, 180})
	{
		object_3d_sub_object_search_data search;
		for (int i = 0; find_sub_object_type(raw->inst3d, sub_object_type, i, &search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
			search.result_sub_object->heading = (float)((get_random_value() & 0x7fff) - 16384) / 16384.0f * pi;
	}
}

entity *create_local_anti_aircraft_entity(int entity_type, int index, const entity_argument_list *attributes)
{
	entity *en = create_local_vehicle_record(entity_type, index, attributes);
	if (!en)
		return nullptr;
	vehicle *raw = get_vehicle_data(en);
	set_vehicle_side_number_digits(en);
	randomise_anti_aircraft_turret_headings(en);
	settle_vehicle_on_terrain(raw);
	allocate_armed_mobile_weapon_packages(en, raw);

	link_created_vehicle(en, raw, 0);
	return en;
}

// Swaps the model for the destroyed one. The old instance is destroyed before its pointer is
// overwritten, or it would be lost, and the side number digits are set again because the new
// instance has not had them applied.
void set_anti_aircraft_destroyed_shape(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	const int destroyed = get_local_entity_int_value(en, INT_TYPE_DESTROYED_3D_SHAPE);
	if (raw->inst3d)
		destroy_object_3d_instance(raw->inst3d);
	raw->object_3d_shape = destroyed;
	raw->inst3d = create_object_3d_instance(destroyed);
	set_vehicle_side_number_digits(en);
}

// Cuts a dead vehicle's working links: dependent tasks, launched weapons, group, keysite,
// waypoint, both sides of targeting, and the update list. The sector link is not touched here.
// Since member_link is cleared, a caller that needs the group has to read it first.
void clean_up_dead_anti_aircraft(entity *en)
{
	for (int lt : {LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON})
		unlink_mobile_children(en, lt);
	for (int lt : {LIST_TYPE_MEMBER, LIST_TYPE_KEYSITE_MEMBER, LIST_TYPE_CURRENT_WAYPOINT})
		leave_mobile_parent(en, lt);
	for (int sound : {ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, ENTITY_SUB_TYPE_EFFECT_SOUND_LIGHT_MACHINE_GUN, ENTITY_SUB_TYPE_EFFECT_SOUND_HEAVY_MACHINE_GUN})
		kill_local_entity_sound_type(en, sound);
	unlink_mobile_children(en, LIST_TYPE_TARGET);
	leave_mobile_parent(en, LIST_TYPE_TARGET);
	leave_mobile_parent(en, LIST_TYPE_UPDATE);
}

// The part of dying that a live kill and an unpacked death share. It takes the entity out of its
// sector's counts, so running it twice for one death would count the loss twice; a vehicle in no
// sector skips that step.
void mark_dead(entity *en, vehicle *raw)
{
	if (entity *sector = get_local_entity_parent(en, LIST_TYPE_SECTOR))
		remove_entity_from_sector_counts(sector, en);
	raw->mob.flags &= ~(unsigned int)MOBILE_FLAG_ALIVE;
	set_anti_aircraft_destroyed_shape(en);
}

void kill_local_anti_aircraft_entity(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	// A second kill of the same vehicle ends here, which keeps the sector counts and the server's
	// task and group work from being done again.
	if (!(raw->mob.flags & MOBILE_FLAG_ALIVE))
		return;
	mark_dead(en, raw);
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	if (server)
	{
		terminate_vehicle_dependent_tasks(en);
		entity *group = raw->member_link.parent;
		// The vehicle is still linked to its group here, so a count of 1 is the vehicle itself and
		// the group goes with it.
		if (group && get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) <= 1)
			kill_client_server_entity(group);
		unlock_vehicle_task_routes(en, raw);
	}
	// Follows the server's block because that block still needs the group and task links this call
	// cuts.
	clean_up_dead_anti_aircraft(en);
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
	if (server)
		create_entity_destruction_effects(en);
}

void destroy_local_anti_aircraft_entity(entity *en)
{
	destroy_local_vehicle_entity(en, 0);
}

void destroy_local_anti_aircraft_family(entity *en)
{
	destroy_vehicle_family(en, 0);
}

void destroy_server_anti_aircraft_family(entity *en)
{
	destroy_vehicle_family(en, 1);
}

// A client does not destroy the family itself here; it sends the request as a message.
void destroy_client_anti_aircraft_family(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

void draw_local_anti_aircraft_3d_object(entity *en, float)
{
	vehicle *raw = get_vehicle_data(en);
	object_3d_instance *inst = place_vehicle_instance(raw);
	if (!inst)
		return;
	animate_vehicle_loading_door_sub_objects(en);
	animate_vehicle_radar_sub_objects(en);
	animate_vehicle_weapon_system_sub_objects(en);
	draw_weapon_muzzle_flashes(en);
	raw->mob.flags |= MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inst, 0.0f);
}

void draw_anti_aircraft_on_map(entity *)
{
}

int get_anti_aircraft_int(entity *en, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_2D_SYMBOL_ICON:
			return get_vehicle_side_map_icon(en, 386, 417);
		case INT_TYPE_IDENTIFY_ANTI_AIRCRAFT:
			return 1;
		case INT_TYPE_MOVEMENT_TYPE:
			return MOVEMENT_TYPE_GROUND;
		case INT_TYPE_TASK_TARGET_TYPE:
			return anti_aircraft_task_target_type;
		default:
			report_invalid_int_type(en, int_type, aa_int_file, __LINE__);
			return 0;
	}
}

// Empty in both directions: nothing is written per entity, and the alive flags go through the
// session block functions further down.
void pack_anti_aircraft_data(entity *, int)
{
}

void unpack_anti_aircraft_data(entity *, int, int)
{
}

// When the group has no other task, the vehicle's own waypoint is brought back to where it stands.
// A group type that does not serve the task stack is treated as having no task, and is not asked
// for its first child.
int respond_task_terminated(int, entity *en, entity *, entity_argument_reader *)
{
	vehicle *raw = get_vehicle_data(en);
	entity *group = raw->member_link.parent;
	const int tasks = group && get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_TASK_STACK) &&
					  get_local_entity_first_child(group, LIST_TYPE_TASK_STACK);
	if (!tasks && raw->waypoint_root.first_child)
		set_local_entity_vec3d(raw->waypoint_root.first_child, VEC3D_TYPE_POSITION, &raw->mob.position);
	return 1;
}

// Sets the alive bit first, so a dead entry goes through the same alive-to-dead change as any
// other and a live one needs nothing more.
void apply_unpacked_alive_state(entity *en, int alive)
{
	vehicle *raw = get_vehicle_data(en);
	raw->mob.flags |= MOBILE_FLAG_ALIVE;
	if (!alive)
		set_anti_aircraft_dead_on_unpack(en);
}

}  // namespace

void update_server_anti_aircraft(entity *en)
{
	update_view_interest_level(en);
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return;
	update_vehicle_loading_doors(en);
	update_vehicle_radar_rotation(en);
	update_vehicle_weapons(en, 1, update_anti_aircraft_weapon_fire);
	update_vehicle_decoy_release(en);
}

// The same upkeep as on the server, but with no fire function handed to the weapons and no decoy
// release.
void update_client_anti_aircraft(entity *en)
{
	update_view_interest_level(en);
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return;
	update_vehicle_loading_doors(en);
	update_vehicle_radar_rotation(en);
	update_vehicle_weapons(en, 0, nullptr);
}

// Death without a show: no destruction effects, a raw store of the state, and a group emptied by
// it killed with the local call instead of the client/server one. The group is judged before the
// clean-up, while this vehicle still counts as a member.
void set_anti_aircraft_dead_on_unpack(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	mark_dead(en, raw);
	set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
	entity *group = raw->member_link.parent;
	if (get_comms_model() == COMMS_MODEL_SERVER && group && get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) <= 1)
		kill_local_entity(group);
	clean_up_dead_anti_aircraft(en);
}

void pack_anti_aircraft_alive_states(int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	alive_run_writer writer;
	start_alive_runs(&writer);
	// The flags carry no entity index, so their order in the list is the only thing that ties a
	// flag to its vehicle. Two live vehicles and then a dead one add 1, 1, 0; the reading machine
	// has to hold the same vehicles in the same order.
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == type)
			add_alive_run_flag(&writer, (get_vehicle_data(en)->mob.flags & MOBILE_FLAG_ALIVE) ? 1 : 0);
	finish_alive_runs(&writer);
}

// The shared run reader refuses a damaged block (an empty run after the first, a stream
// that runs out) instead of reading on for ever.
void unpack_anti_aircraft_alive_states(int pack_mode)
{
	if (pack_mode == PACK_MODE_SAVED_GAME || pack_mode == PACK_MODE_JOIN_TRANSFER)
		read_type_alive_states(type, "anti-aircraft alive states", apply_unpacked_alive_state);
}

entity *create_local_campaign_anti_aircraft(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_vehicle(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 0,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, 24, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	set_vehicle_lights(en, 0);
	return en;
}

// Differs from the function above only in its waypoint, which comes from the shared road waypoint
// helper.
entity *create_local_campaign_anti_aircraft_free_waypoint(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_vehicle(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	create_local_vehicle_road_waypoint(en, position);
	set_vehicle_lights(en, 0);
	return en;
}

void overload_anti_aircraft_functions(void)
{
	set_entity_type_data_size(type, sizeof(vehicle));
	// The shared vehicle functions go in first; run after the lines below, they could overwrite
	// this type's own entries.
	overload_vehicle_functions(type);
	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);
	fn_create_local_entity[type] = create_local_anti_aircraft_entity;
	fn_destroy_local_entity[type] = destroy_local_anti_aircraft_entity;
	fn_destroy_local_entity_family[type] = destroy_local_anti_aircraft_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_anti_aircraft_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_anti_aircraft_family;
	fn_kill_local_entity[type] = kill_local_anti_aircraft_entity;
	fn_draw_local_entity_3d_object[type] = draw_local_anti_aircraft_3d_object;
	fn_draw_local_entity_on_map[type] = draw_anti_aircraft_on_map;
	for (int t : {INT_TYPE_2D_SYMBOL_ICON, INT_TYPE_IDENTIFY_ANTI_AIRCRAFT, INT_TYPE_MOVEMENT_TYPE, INT_TYPE_TASK_TARGET_TYPE})
		fn_get_local_entity_int_value[type][t] = get_anti_aircraft_int;
	fn_pack_local_entity_data[type] = pack_anti_aircraft_data;
	fn_unpack_local_entity_data[type] = unpack_anti_aircraft_data;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_anti_aircraft;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_anti_aircraft;
	set_session_block_functions(SESSION_BLOCK_ANTI_AIRCRAFT, pack_anti_aircraft_alive_states, unpack_anti_aircraft_alive_states);
}

void overload_anti_aircraft_message_responses(void)
{
	overload_vehicle_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = respond_vehicle_collision_message;
	fn_notify_local_entity[type][SET_ENTITY_POSITION] = respond_vehicle_set_position_message;
	fn_notify_local_entity[type][TASK_TERMINATED] = respond_task_terminated;
}
