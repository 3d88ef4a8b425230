// The vehicle's message responses, installed over the mobile ones, and the COLLISION
// response the three vehicle types share.

#include "engine/system/fatal.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_ai_access.h"
#include "source/entity/special/task/task_names.h"
#include "source/global/game_state.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/global/planner_access.h"

namespace {

// Gives null when the comms hook is not installed, so a caller has to allow for there being no
// player gunship.
entity *get_player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

// Ownership is decided on the server alone, and not while the game is initialising, when vehicles
// are being put on sectors as part of the setup. A vehicle on a sector of its own side changes
// nothing.
void capture_sector_if_enemy(entity *en)
{
	if (get_comms_model() != COMMS_MODEL_SERVER || game_status == GAME_STATUS_INITIALISING)
		return;
	entity *sector = get_served_parent(en, LIST_TYPE_SECTOR);
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	if (!sector || get_local_entity_int_value(sector, INT_TYPE_SIDE) == side)
		return;
	entity *force = get_local_force_entity(side);
	if (!force)
		return;
	// The frontlines are rebuilt before the capture message goes out, so both steps belong
	// together and in this order.
	rebuild_all_force_frontlines();
	transmit_entity_comms_message(ENTITY_COMMS_CAPTURE_SECTOR, sector, get_local_entity_int_value(force, INT_TYPE_SIDE));
}

// The first argument names the list that was joined, and each case handles the side effects of
// that one list. Lists without a case are accepted silently, as the result is 1 either way.
int respond_link_parent(int, entity *en, entity *parent, entity_argument_reader *args)
{
	vehicle *raw = get_vehicle_data(en);
	switch (read_entity_argument_int(args))
	{
		case LIST_TYPE_GUNSHIP_TARGET:
			set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 1);
			get_planner_functions().mark_planner_map_object(en, 0);
			break;
		case LIST_TYPE_SECTOR:
			capture_sector_if_enemy(en);
			break;
		case LIST_TYPE_TARGET:
			// Being targeted by the player's gunship also puts the vehicle on that gunship's own
			// target list. It must not be there already, must have both a target type and a threat
			// type, and the gunship's entity type must serve as a root for that list.
			if (parent && parent == get_player_gunship() && raw->gunship_target_link.parent != parent &&
				get_local_entity_int_value(en, INT_TYPE_TARGET_TYPE) && get_local_entity_int_value(en, INT_TYPE_THREAT_TYPE) &&
				get_entity_type_list_root_served(get_local_entity_type(parent), LIST_TYPE_GUNSHIP_TARGET))
			{
				// The vehicle has a single link for this list, so it has to leave the old parent
				// before it can be inserted under the new one.
				if (raw->gunship_target_link.parent)
					delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
				insert_local_entity_into_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET, parent, nullptr);
			}
			if (parent && get_comms_model() == COMMS_MODEL_SERVER)
				warn_player_of_targeting_aircraft(parent, en);
			break;
		case LIST_TYPE_UPDATE:
			raw->view_interest_level = 0.0f;
			break;
		default:
			break;
	}
	return 1;
}

int respond_unlink_parent(int, entity *en, entity *, entity_argument_reader *args)
{
	switch (read_entity_argument_int(args))
	{
		case LIST_TYPE_GUNSHIP_TARGET:
			// Undoes the 1 set by respond_link_parent, so the value does not outlast membership of
			// the list.
			set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 0);
			break;
		case LIST_TYPE_UPDATE:
			get_vehicle_data(en)->view_interest_level = 0.0f;
			break;
		default:
			break;
	}
	return 1;
}

// The locks are released first, then the route is left, then the state goes back to navigating.
// The task is found through the current waypoint, so leaving the route any earlier would lose the
// way to the locks.
int respond_task_terminated(int, entity *en, entity *, entity_argument_reader *)
{
	vehicle *raw = get_vehicle_data(en);
	// a vehicle that has left its group (a wreck) has no task to end
	if (!raw->member_link.parent)
		return 0;
	if (entity *current = raw->current_waypoint_link.parent)
	{
		entity *task = get_served_parent(current, LIST_TYPE_WAYPOINT);
		entity *owner = get_served_parent(task, LIST_TYPE_GENERIC_TASK);
		if (task && owner)
			switch (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE))
			{
				// A landing gives back both the route and the site, while a holding vehicle gives
				// back the site alone.
				case TASK_LANDING:
					notify_local_entity(UNLOCK_LANDING_ROUTE, owner, en);
					notify_local_entity(UNLOCK_LANDING_SITE, owner, en);
					break;
				case TASK_LANDING_HOLDING:
					notify_local_entity(UNLOCK_LANDING_SITE, owner, en);
					break;
				case TASK_TAKEOFF:
					notify_local_entity(UNLOCK_TAKEOFF_ROUTE, owner, en);
					break;
				default:
					break;
			}
	}
	leave_mobile_route(en, raw->current_waypoint_link.parent, raw->waypoint_root.first_child, &raw->mob.position);
	// The state is written only when it differs, which avoids setting the same value again.
	if (get_vehicle_operational_state(raw) != OPERATIONAL_STATE_NAVIGATING)
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	return 1;
}

}  // namespace

// The damage has to be applied first, because finish_vehicle_collision reads the resulting
// damage_level to tell a hit from a kill.
int respond_vehicle_collision(entity *en, entity *sender, float factor)
{
	damage_entity_with_weapon(en, sender, factor);
	finish_vehicle_collision(en, sender);
	return 1;
}

void finish_vehicle_collision(entity *en, entity *sender)
{
	entity *aggressor = sender;
	// A weapon is replaced by whatever launched it, so speech and kill credit go to the launcher.
	// The launcher can be null, and the steps below that need an aggressor test for that.
	if (sender && get_local_entity_type(sender) == ENTITY_TYPE_WEAPON)
		aggressor = get_served_parent(sender, LIST_TYPE_LAUNCHED_WEAPON);
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	entity *own_force = get_local_force_entity(side);
	// Side 1 faces side 2, and any other value is given side 1 as its enemy.
	entity *enemy_force = get_local_force_entity(side == 1 ? 2 : 1);
	// Anything above zero is a survivor: it gets the hit speech at most and none of the kill steps
	// below.
	if (get_vehicle_data(en)->damage_level > 0)
	{
		if (aggressor)
			play_vehicle_hit_speech(en, aggressor);
		return;
	}
	if (aggressor)
	{
		play_vehicle_destroyed_speech(en, aggressor);
		credit_mobile_kill(en, aggressor);
	}
	for (entity *force : {own_force, enemy_force})
		if (force)
			notify_local_entity(FORCE_DESTROYED, force, en, aggressor);
	// The kill comes last so that the speech, the credit and both force notifications still work
	// on the vehicle as it was when it was hit.
	kill_client_server_entity(en);
}

// The mobile responses go in first and three entries are then replaced. In the opposite order the
// mobile set could overwrite the vehicle's own.
void overload_vehicle_message_responses(int type)
{
	overload_mobile_message_responses(type);
	fn_notify_local_entity[type][LINK_PARENT] = respond_link_parent;
	fn_notify_local_entity[type][UNLINK_PARENT] = respond_unlink_parent;
	fn_notify_local_entity[type][TASK_TERMINATED] = respond_task_terminated;
}

int respond_vehicle_collision_message(int, entity *en, entity *sender, entity_argument_reader *args)
{
	return respond_vehicle_collision(en, sender, (float)read_entity_argument_float(args));
}

int respond_vehicle_set_position_message(int, entity *en, entity *, entity_argument_reader *args)
{
	// A null pointer leaves the position alone, and the message still counts as handled.
	if (const vec3d *p = static_cast<const vec3d *>(read_entity_argument_pointer(args)))
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, p);
	return 1;
}
