// What the three vehicle types share beyond their attributes: lights, member numbers,
// articulations, collision speech, smoke grenades, and the pieces of creation, kill and
// destruction that are the same for all.

#include <cmath>
#include <cstring>

#include "engine/3d/3d_objects.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/group/group.h"
#include "source/global/front_end_records.h"
#include "source/global/planner_access.h"

namespace {

// Shared by the door and weapon system animations. It does nothing without a 3D instance, or when
// the vehicle is already flagged as drawn this frame, so a second draw does not repeat the work.
void draw_articulation(entity *en, int sub_object_type, float state)
{
	vehicle *raw = get_vehicle_data(en);
	if (raw->inst3d && !(raw->mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME))
		animate_sub_object_type_articulation(raw->inst3d, sub_object_type, state);
}

// A pair "a or b" of the speech tables: a when bit 0 of the draw is 0.
int pick_phrase(int a, int b)
{
	return (get_random_value() & 1) ? b : a;
}

int is_player(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_PLAYER) != 0;
}

int is_aircraft(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT) != 0;
}

// Passed as the last argument of play_member_radio_speech_variant. A hit uses the same value for a
// player and for other aircraft, while a kill has one value for each.
enum vehicle_speech_tables
{
	VEHICLE_SPEECH_ENEMY_HIT = 1,
	VEHICLE_SPEECH_PLAYER_KILL = 2,
	VEHICLE_SPEECH_ENEMY_DESTROYED = 3,
};

// The victim speaks, on its own side's channel. Both the hit and the destroyed speech come here
// when the aggressor is an aircraft of the same side.
void play_friendly_fire_report(entity *victim)
{
	play_member_radio_speech(victim, get_local_entity_int_value(victim, INT_TYPE_SIDE), 5, -1.0f, 5, 11.0f, 0, 4, pick_phrase(10, 9), 0, nullptr);
}

}  // namespace

// The mobile waypoint responses call it for any mobile: only the entity tables are used.
void set_vehicle_lights(entity *en, int on)
{
	if (object_3d_instance *inst = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT)))
		set_sub_object_type_visible(inst, VEHICLE_SUB_OBJECT_LIGHTS, on);
	// Recorded even when there is no 3D instance to show it on, and reduced to 0 or 1 whatever
	// nonzero value came in.
	set_local_entity_int_value(en, INT_TYPE_LIGHTS_ON, on ? 1 : 0);
}

// The number is the group's member count at the moment of the call, so it depends on when the call
// is made: the two campaign creators call it straight after creation. A vehicle without a group
// gets 0.
void set_vehicle_group_member_number(entity *en)
{
	entity *group = get_vehicle_data(en)->member_link.parent;
	int n = group ? get_local_entity_child_count(group, LIST_TYPE_MEMBER) : 0;
	// Keeps the last decimal digit: 23 becomes 13 and then 3, and 10 becomes 0.
	while (n >= 10)
		n -= 10;
	set_local_entity_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, n);
}

void animate_vehicle_loading_door_sub_objects(entity *en)
{
	// The door state is drawn for ships alone; for other vehicle types the call has no effect.
	if (get_local_entity_type(en) == ENTITY_TYPE_SHIP_VEHICLE)
		draw_articulation(en, VEHICLE_SUB_OBJECT_LOADING_DOORS, get_vehicle_data(en)->loading_door_state);
}

void animate_vehicle_weapon_system_sub_objects(entity *en)
{
	draw_articulation(en, VEHICLE_SUB_OBJECT_WEAPON_SYSTEM, get_vehicle_data(en)->weapon_system_ready_state);
}

void animate_vehicle_radar_sub_objects(entity *en)
{
	// Uses the same two tests as draw_articulation, but a different animation call, as the radar
	// turns round and round instead of moving between two end positions.
	vehicle *raw = get_vehicle_data(en);
	if (raw->inst3d && !(raw->mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME))
		animate_sub_object_type_checked(raw->inst3d, VEHICLE_SUB_OBJECT_RADAR, raw->radar_rotation_state);
}

void update_vehicle_loading_doors(entity *en)
{
	animate_articulation_state(en, &get_vehicle_data(en)->loading_door_state, 0.5f);
}

void update_vehicle_weapon_system(entity *en)
{
	animate_articulation_state(en, &get_vehicle_data(en)->weapon_system_ready_state, 0.5f);
}

// The state is a fraction of a full turn and is kept from 0 up to, but not including, 1. A turn
// takes 6.0 of delta_time.
void update_vehicle_radar_rotation(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	raw->radar_rotation_state += delta_time / 6.0f;
	// A loop and not a single subtraction, because a long frame can cover more than one turn: 0.9
	// plus 9.0 / 6.0 gives 2.4, which ends at about 0.4.
	while (raw->radar_rotation_state >= 1.0f)
		raw->radar_rotation_state -= 1.0f;
}

// Between enemies the victim reports first and an aircraft aggressor then answers, with separate
// wording for the player. Within one side the two tests are independent, so a player in an
// aircraft causes both the friendly fire report and the message to the player. The aggressor must
// not be null.
void play_vehicle_hit_speech(entity *victim, entity *aggressor)
{
	const int victim_side = get_local_entity_int_value(victim, INT_TYPE_SIDE);
	const int aggressor_side = get_local_entity_int_value(aggressor, INT_TYPE_SIDE);
	if (victim_side != aggressor_side)
	{
		play_ground_unit_radio_speech(victim, victim_side, 4, 300.0f, pick_phrase(4, 2));
		if (is_aircraft(aggressor) && is_player(aggressor))
			play_member_radio_speech_variant(aggressor, aggressor_side, 1, 19, 12.0f, 0, VEHICLE_SPEECH_ENEMY_HIT);
		else if (is_aircraft(aggressor))
			play_member_radio_speech_variant(aggressor, aggressor_side, 2, 7, 12.0f, 1, VEHICLE_SPEECH_ENEMY_HIT);
		return;
	}
	if (is_aircraft(aggressor))
		play_friendly_fire_report(victim);
	if (is_player(aggressor))
		play_player_speech_message(aggressor, 1, -1.0f, 19, 12.0f, 7, pick_phrase(74, 73), 0, nullptr);
}

// Unlike the hit speech, the victim says nothing when an enemy destroys it, so a kill by an enemy
// that is not an aircraft is silent.
void play_vehicle_destroyed_speech(entity *victim, entity *aggressor)
{
	const int same_side = get_local_entity_int_value(victim, INT_TYPE_SIDE) == get_local_entity_int_value(aggressor, INT_TYPE_SIDE);
	const int aggressor_side = get_local_entity_int_value(aggressor, INT_TYPE_SIDE);
	if (same_side)
	{
		if (is_player(aggressor))
			play_player_speech_message(aggressor, 1, -1.0f, 19, 8.0f, 7, pick_phrase(74, 73), 0, nullptr);
		if (is_aircraft(aggressor))
			play_friendly_fire_report(victim);
		return;
	}
	if (!is_aircraft(aggressor))
		return;
	if (is_player(aggressor))
		play_member_radio_speech_variant(aggressor, aggressor_side, 1, 19, -1.0f, 0, VEHICLE_SPEECH_PLAYER_KILL);
	else
		play_member_radio_speech_variant(aggressor, aggressor_side, 2, 7, -1.0f, 1, VEHICLE_SPEECH_ENEMY_DESTROYED);
}

int get_vehicle_decoy_release_due(entity *en, entity *weapon)
{
	return get_decoy_release_due(en, weapon);
}

// Runs on a countdown and launches at most one grenade per expiry. The tests go from cheap to
// costly: the vehicle's own state, then its launched weapons, then everything targeting it.
void update_vehicle_decoy_release(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	raw->decoy_release_timer -= delta_time;
	if (raw->decoy_release_timer >= 0.0f)
		return;
	// The timer is set again before the tests, so a failed attempt also waits for the next expiry.
	// The masked draw is 0 to 32767, which gives a wait of 2 to 3; a draw of 16384 gives about
	// 2.5.
	raw->decoy_release_timer = 2.0f + (float)(get_random_value() & 0x7fff) / 32767.0f;
	// Smoke is for a vehicle that is practically standing still, has something targeting it and
	// has grenades in its database row.
	if (raw->mob.velocity > 0.1f || !raw->mob.target_root.first_child || !get_vehicle_database_row(en)->smoke_grenades)
		return;
	for (entity *w = raw->launched_weapon_root.first_child; w; w = get_local_entity_child_succ(w, LIST_TYPE_LAUNCHED_WEAPON))
		if (get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE) == WEAPON_SMOKE_GRENADE)
			return;
	for (entity *e = raw->mob.target_root.first_child; e; e = get_local_entity_child_succ(e, LIST_TYPE_TARGET))
	{
		// Other entities share the target list, so what counts is a guided weapon for which smoke
		// is the matching decoy.
		if (get_local_entity_type(e) != ENTITY_TYPE_WEAPON || !get_local_entity_int_value(e, INT_TYPE_WEAPON_GUIDANCE_TYPE) ||
			get_decoy_type_for_weapon(e) != WEAPON_SMOKE_GRENADE)
			continue;
		if (get_vehicle_decoy_release_due(en, e))
		{
			launch_weapon(en, WEAPON_SMOKE_GRENADE);
			return;
		}
	}
}

// Fills in whatever the creation attributes left at the markers set by initialise_vehicle_record.
// The side comes first, because the default sub type is looked up by side, and the sub type must
// be settled before the database row is read.
void complete_vehicle_creation_defaults(entity *en, vehicle *raw)
{
	entity *group = raw->member_link.parent;
	// All side bits set means that no side was given. The vehicle then takes its group's side, or
	// 0 without a group.
	if ((raw->mob.flags & MOBILE_FLAG_SIDE_MASK) == MOBILE_FLAG_SIDE_MASK)
	{
		const int side = group ? get_local_entity_int_value(group, INT_TYPE_SIDE) : 0;
		// The old bits are cleared before the new side is merged in, and the final mask keeps an
		// oversized side from spilling into neighbouring flags.
		raw->mob.flags = (raw->mob.flags & ~(unsigned int)MOBILE_FLAG_SIDE_MASK) | (((unsigned int)side << MOBILE_FLAG_SIDE_SHIFT) & MOBILE_FLAG_SIDE_MASK);
	}
	if (raw->mob.sub_type == -1 && group)
		raw->mob.sub_type = get_group_default_member_type(get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE),
			get_local_entity_int_value(en, INT_TYPE_SIDE));
	// every vehicle answers from a row of the database
	if (raw->mob.sub_type < 0 || raw->mob.sub_type >= NUM_ENTITY_SUB_TYPE_VEHICLES)
		raw->mob.sub_type = 0;
	take_armed_mobile_defaults(raw, get_vehicle_database_row(en));
	// Starts the radar at a random point of its turn, from 0 to 1 inclusive. An exact 1 is wrapped
	// by the next rotation update.
	raw->radar_rotation_state = (float)(get_random_value() & 0x7fff) / 32767.0f;
}

entity *get_vehicle_sector_entity(const vec3d *position)
{
	return get_local_raw_sector_entity(get_mobile_sector_coordinate(position->x), get_mobile_sector_coordinate(position->z));
}

// Each list is joined only if its parent exists, so a vehicle can be created without a camera or
// an update entity. The position has to be final by now, since it picks the sector.
void link_vehicle_view_sector_update(entity *en, vehicle *raw)
{
	if (entity *camera = get_camera_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_VIEW, camera, nullptr);
	if (entity *sector = get_vehicle_sector_entity(&raw->mob.position))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
}

void terminate_vehicle_dependent_tasks(entity *en)
{
	entity *next;
	for (entity *task = get_local_entity_first_child(en, LIST_TYPE_TASK_DEPENDENT); task; task = next)
	{
		// The successor is taken before the notification, because ending the task can remove it
		// from this list and its link could then no longer be followed.
		next = get_local_entity_child_succ(task, LIST_TYPE_TASK_DEPENDENT);
		if (get_local_entity_type(task) == ENTITY_TYPE_TASK)
			notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_OBJECTIVE_MESSAGE);
	}
}

// Needs the current waypoint still linked, as the task and its owner are both found through it.
// Without a task there is nothing to release.
void unlock_vehicle_task_routes(entity *en, vehicle *raw)
{
	entity *task = get_served_parent(raw->current_waypoint_link.parent, LIST_TYPE_WAYPOINT);
	if (!task)
		return;
	entity *owner = get_served_parent(task, LIST_TYPE_GENERIC_TASK);
	switch (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE))
	{
		case TASK_LANDING:
			if (owner)
			{
				// A vehicle that is already down skips the route unlock, but the landing site is
				// given back either way.
				if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
					notify_local_entity(UNLOCK_LANDING_ROUTE, owner, en);
				notify_local_entity(UNLOCK_LANDING_SITE, owner, en);
			}
			break;
		case TASK_RETURN:
			// A return task has no route of its own to unlock here; instead, a reservation for one
			// landing site is taken back from the entity the task depends on.
			if (entity *dependent = get_served_parent(task, LIST_TYPE_TASK_DEPENDENT))
				notify_local_entity(UNRESERVE_LANDING_SITE, dependent, en, 1);
			break;
		case TASK_TAKEOFF:
			if (owner)
				notify_local_entity(UNLOCK_TAKEOFF_ROUTE, owner, en);
			break;
		default:
			break;
	}
	// Tests the vehicle's own state and not the task type, so a site held while waiting to land is
	// released under other tasks as well.
	if (owner && get_vehicle_operational_state(raw) == OPERATIONAL_STATE_LANDING_HOLDING)
		notify_local_entity(UNLOCK_LANDING_SITE, owner, en);
}

// Detaches the children without destroying them; destroy_vehicle_family is the one that takes
// dependants along. finish_armed_mobile_destroy closes the sequence and has to stay last.
void destroy_local_vehicle_entity(entity *en, int leave_movement_dependent)
{
	vehicle *raw = get_vehicle_data(en);
	release_armed_mobile_instance_and_packages(en, raw);
	for (int lt : {LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON})
		unlink_mobile_children(en, lt);
	// Covers both directions of the relation: the entities that depend on this vehicle's movement,
	// and the parent it depends on itself.
	if (leave_movement_dependent)
	{
		unlink_mobile_children(en, LIST_TYPE_MOVEMENT_DEPENDENT);
		leave_mobile_parent(en, LIST_TYPE_MOVEMENT_DEPENDENT);
	}
	unlink_mobile_children(en, LIST_TYPE_WAYPOINT);
	finish_armed_mobile_destroy(en);
}

// The children go before the vehicle, since destroying the vehicle unlinks its lists and they
// could no longer be reached from it. The flag applies to the children and the vehicle alike, so a
// family is not destroyed half locally and half across machines.
void destroy_vehicle_family(entity *en, int client_server)
{
	for (int lt : {LIST_TYPE_MOVEMENT_DEPENDENT, LIST_TYPE_WAYPOINT, LIST_TYPE_SPECIAL_EFFECT})
		destroy_mobile_children_families(en, lt, client_server);
	if (client_server)
		destroy_client_server_entity(en);
	else
		destroy_local_entity(en);
}

void attach_vehicle_meta_smoke_lists(entity *en, const vehicle_smoke_attachment *rows, int row_count)
{
	vehicle *raw = get_vehicle_data(en);
	if (!raw->inst3d)
		return;
	for (int r = 0; r < row_count; r++)
		for (int id : rows[r].sub_object_types)
		{
			// A negative id ends a row's list of sub object types.
			if (id < 0)
				break;
			vec3d offset;
			object_3d_sub_object_search_data search;
			// The index i asks for the first, second and later sub objects of the same type until
			// the lookup fails. A type that the shape does not have therefore creates nothing.
			for (int i = 0; get_sub_object_type_offset(raw->inst3d, id, i, &offset, &search); i++)
				create_client_server_meta_smoke_list(rows[r].meta_smoke_list_type, en, &offset, get_sub_object_exhaust_width(&search));
		}
}

// The corner to corner length of the bounding box: sides of 3, 4 and 12 give 13. Shape 0 and
// shapes outside the table give 0, which callers have to expect.
float get_vehicle_shape_diagonal(int shape)
{
	if (shape <= 0 || shape >= OBJECT_3D_LAST)
		return 0.0f;
	const object_3d_bounds &b = objects_3d_scene_database[shape].bounding_box;
	const float dx = b.xmax - b.xmin, dy = b.ymax - b.ymin, dz = b.zmax - b.zmin;
	return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Sets values that mean "not given yet": a sub type of -1 and all side bits on. Attributes may
// replace them, and complete_vehicle_creation_defaults resolves the ones that remain. The position
// starts at the middle of the map, so it is on the map even if none is supplied.
void initialise_vehicle_record(vehicle *raw)
{
	raw->mob.sub_type = -1;
	raw->mob.position = {middle_map_x, middle_map_y, middle_map_z};
	get_3d_transformation_matrix(raw->mob.attitude, 0.0f, 0.0f, 0.0f);
	raw->weapon_config_type = -1;
	raw->weapon_vector = {0.0f, 0.0f, 1.0f};
	// Points directly away from weapon_vector, which makes the angle between the two the largest
	// possible until real aiming vectors are worked out.
	raw->weapon_to_target_vector = {0.0f, 0.0f, -1.0f};
	raw->mob.flags = MOBILE_FLAG_ALIVE | MOBILE_FLAG_SIDE_MASK;
}

// The links already hold their parents from the attributes or from unpacking; this puts the
// vehicle on those parents' lists. The caller says whether its type uses the movement dependent
// link.
void link_created_vehicle(entity *en, vehicle *raw, int movement_dependent)
{
	link_mobile_stored_parent(en, &raw->member_link, LIST_TYPE_MEMBER);
	link_mobile_stored_parent(en, &raw->keysite_member_link, LIST_TYPE_KEYSITE_MEMBER);
	link_mobile_stored_parent(en, &raw->current_waypoint_link, LIST_TYPE_CURRENT_WAYPOINT);
	if (movement_dependent)
		link_mobile_stored_parent(en, &raw->movement_dependent_link, LIST_TYPE_MOVEMENT_DEPENDENT);
	link_vehicle_view_sector_update(en, raw);
}

// Tilts the vehicle to the slope while keeping its heading; the position is not changed. The
// terrain lookup must come first because it supplies the normal.
void settle_vehicle_on_terrain(vehicle *raw)
{
	get_terrain_elevation(raw->mob.position.x, raw->mob.position.z, &raw->terrain_info);
	// The heading is recovered from the third row of the attitude: a row of (1, 0, 0) gives
	// atan2f(1, 0), a quarter turn.
	get_matrix3x3_from_normal_and_heading(raw->mob.attitude, &raw->terrain_info.normal, atan2f(raw->mob.attitude[2][0], raw->mob.attitude[2][2]));
}

void set_vehicle_side_number_digits(entity *en)
{
	switch (get_local_entity_int_value(en, INT_TYPE_SIDE))
	{
		case 1:
			set_entity_sub_object_number_digits(en, 31, 32, 37, 38, 38);
			break;
		case 2:
			set_entity_sub_object_number_digits(en, 34, 35, 36, 38, 38);
			break;
		default:
			break;
	}
}

// Brings the 3D instance up to date with the record just before use. The result is null for a
// vehicle without an instance, so the caller has to test it.
object_3d_instance *place_vehicle_instance(vehicle *raw)
{
	object_3d_instance *inst = raw->inst3d;
	if (!inst)
		return nullptr;
	inst->position = raw->mob.position;
	std::memcpy(inst->attitude, raw->mob.attitude, sizeof inst->attitude);
	return inst;
}

// 0 stands for no icon, and is the answer for a dead vehicle and for any side other than 1 and 2.
int get_vehicle_side_map_icon(entity *en, int blue_icon, int red_icon)
{
	if (!(get_vehicle_data(en)->mob.flags & MOBILE_FLAG_ALIVE))
		return 0;
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	return side == 1 ? blue_icon : side == 2 ? red_icon : 0;
}

// The order matters: the scan picks the target, the weapon system and its heading and pitch
// follow, the vectors are computed from those, and firing compares the vectors. Without the server
// flag the weapons still move, but nothing is scanned or fired.
void update_vehicle_weapons(entity *en, int server, void (*fire)(entity *en))
{
	if (server)
		update_vehicle_target_scan(en);
	update_vehicle_weapon_system(en);
	update_weapon_system_heading_and_pitch(en);
	update_weapon_and_target_vectors(en);
	if (server)
		fire(en);
}

// Has to run before release_killed_vehicle_links, which takes the vehicle out of its group. The
// group is returned so that the caller can go on using it, and is null for a vehicle that had
// none.
entity *count_killed_vehicle_loss(entity *en, vehicle *raw)
{
	if (entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE)))
		remove_entity_from_force_info(force, en);
	entity *group = raw->member_link.parent;
	if (group)
		set_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES, get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES) + 1);
	return group;
}

// Cuts a killed vehicle out of the game's relations while the entity itself remains.
// terminate_vehicle_dependent_tasks and unlock_vehicle_task_routes depend on links removed here,
// so they have to come first.
void release_killed_vehicle_links(entity *en)
{
	for (int lt : {LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON})
		unlink_mobile_children(en, lt);
	for (int lt : {LIST_TYPE_MEMBER, LIST_TYPE_MOVEMENT_DEPENDENT, LIST_TYPE_KEYSITE_MEMBER, LIST_TYPE_CURRENT_WAYPOINT})
		leave_mobile_parent(en, lt);
	for (int sound : {ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, ENTITY_SUB_TYPE_EFFECT_SOUND_LIGHT_MACHINE_GUN, ENTITY_SUB_TYPE_EFFECT_SOUND_HEAVY_MACHINE_GUN,
			 ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING2})
		kill_local_entity_sound_type(en, sound);
	// Both sides of targeting are ended: those aiming at this vehicle let go of it, and it lets go
	// of its own target.
	unlink_mobile_children(en, LIST_TYPE_TARGET);
	leave_mobile_parent(en, LIST_TYPE_TARGET);
}

// The attributes are a variable argument list, so each tag must be followed by exactly the values
// it takes, and ENTITY_ATTR_END must close it. The position is read directly and must not be null.
// Null comes back if creation fails.
entity *create_campaign_vehicle(int type, int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_client_server_entity(type, index, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		sub_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_END);
	if (!en)
		return nullptr;
	set_vehicle_group_member_number(en);
	return en;
}

// The counterpart of create_campaign_vehicle for an entity made on this machine alone.
entity *create_local_campaign_vehicle(int type, int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_member(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	set_vehicle_group_member_number(en);
	return en;
}

void create_local_vehicle_road_waypoint(entity *en, const vec3d *position)
{
	// The velocity is written as a double because a float passed through variable arguments is
	// promoted to double anyway.
	create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 0,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, 24, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z,
		ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, nullptr, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
}

// A sample of 0 in the database row means that this vehicle has no such sound, so none, one or
// both can be created.
void start_vehicle_engine_sounds(entity *en)
{
	const vehicle_data *row = get_vehicle_database_row(en);
	if (row->engine_idle_sample)
		create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1, en, 0, nullptr, 1.0f, 1, 1, 1, &row->engine_idle_sample);
	if (row->engine_moving_sample)
		create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING2, en, 0, nullptr, 1.0f, 0, 1, 1, &row->engine_moving_sample);
}

// Defaults are written first, the attributes go over them, and the gaps are then filled from the
// group and the database. The 3D instance is made last from the shape that results. The vehicle is
// not put on its parents' lists here; link_created_vehicle does that.
entity *create_local_vehicle_record(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	vehicle *raw = get_vehicle_data(en);
	initialise_vehicle_record(raw);

	set_local_entity_attributes(en, attributes);

	complete_vehicle_creation_defaults(en, raw);
	raw->inst3d = create_object_3d_instance(raw->object_3d_shape);
	return en;
}
