#pragma once
// Entity messages: one entity tells another of an event by a direct call to the
// response that the receiver's type installed for the message. Nothing is queued and
// nothing crosses the network. A message no type answers returns 0.
//
// The further arguments the system fixes: LINK_CHILD and UNLINK_CHILD carry the list
// type and are sent by the child; LINK_PARENT and UNLINK_PARENT carry the list type and
// are sent by the parent; UNLINK_CHILD also carries the entity that followed the child
// on the list (or none), which a list walker of the parent needs once the child's links
// are cleared. COLLISION carries the damage factor (a double, 1.0 for full damage),
// SET_CAMERA_ACTION a camera action, TASK_TERMINATED the termination value,
// FORCE_TASK_CREATION the task's objective, FORCE_TASK_COMPLETED and FORCE_TASK_FAILED
// the task's sub type.

#include <array>

#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_main.h"

// The numbering is not strictly alphabetical (ASSIGN_TASK before ASSESS_GROUP_ROUTE_RISK,
// TASK_OBJECTIVE_MET before TASK_OBJECTIVE_FAILED, WAYPOINT_TARGET_REACHED before
// WAYPOINT_TAKEN_OFF_REACHED).
enum entity_messages
{
	ADJUST_LAND_URGENCY,   // 0
	ARTICULATE_LOADING_DOORS,
	ARTICULATE_UNDERCARRIAGE,
	ASSIGN_TASK,
	ASSESS_GROUP_ROUTE_RISK,
	CHILD_KILLED,
	CHILD_MOVE,
	COLLISION,
	DECOY_ACTIVE,
	DECOY_EXPIRED,
	DEPENDENT_CHILD_TASK_TERMINATED,   // 10
	DEPENDENT_PARENT_TASK_TERMINATED,
	ENEMY_ACTIVITY,
	ESCORT_TASK_START,
	ESCORT_TASK_STOP,
	FORCE_ARMOUR_ADVANCING,
	FORCE_ARMOUR_RESISTING,
	FORCE_ARMOUR_RETREATING,
	FORCE_ARMOUR_STUCK,
	FORCE_DESTROYED,
	FORCE_ENTERED_SECTOR,   // 20
	FORCE_FIRE,
	FORCE_INEFFICIENT_KEYSITE,
	FORCE_LOW_ON_SUPPLIES,
	FORCE_SIDE_SURRENDERED,
	FORCE_SPECIAL_KILL,
	FORCE_TARGET_GROUP,
	FORCE_TASK_COMPLETED,
	FORCE_TASK_CREATION,
	FORCE_TASK_FAILED,
	FORCE_VACANT_FARP,   // 30
	FORCE_WAYPOINT_REACHED,
	GROUND_FORCE_ADVANCE,
	GROUND_FORCE_RETREAT,
	GROUP_RETURN_TO_BASE,
	GROUP_TAKEN_OFF,
	LANDING_SITE_REQUEST,
	LINK_CHILD,
	LINK_PARENT,
	LOCK_LANDING_ROUTE,
	LOCK_LANDING_SITE,   // 40
	LOCK_TAKEOFF_ROUTE,
	PROTOTYPE_1,
	PROTOTYPE_2,
	PROTOTYPE_3,
	PROTOTYPE_4,
	RESERVE_LANDING_SITE,
	SET_CAMERA_ACTION,
	SET_ENTITY_POSITION,
	TASK_OBJECTIVE_MET,
	TASK_OBJECTIVE_FAILED,   // 50
	TASK_TERMINATED,
	UNLINK_CHILD,
	UNLINK_PARENT,
	UNLOCK_LANDING_ROUTE,
	UNLOCK_LANDING_SITE,
	UNLOCK_TAKEOFF_ROUTE,
	UNRESERVE_LANDING_SITE,
	WAYPOINT_APPROACH_REACHED,
	WAYPOINT_ATTACK_REACHED,
	WAYPOINT_CONVOY_REACHED,   // 60
	WAYPOINT_DEFEND_REACHED,
	WAYPOINT_DROP_OFF_REACHED,
	WAYPOINT_END_REACHED,
	WAYPOINT_ESCORT_REACHED,
	WAYPOINT_ESCORT_RESYNC_REACHED,
	WAYPOINT_FARP_RECON_REACHED,
	WAYPOINT_INTERCEPT_REACHED,
	WAYPOINT_LAND_REACHED,
	WAYPOINT_LANDED_REACHED,
	WAYPOINT_LIFT_OFF_REACHED,   // 70
	WAYPOINT_LOOP_REACHED,
	WAYPOINT_LOWER_UNDERCARRIAGE_REACHED,
	WAYPOINT_NAVIGATION_REACHED,
	WAYPOINT_PICK_UP_REACHED,
	WAYPOINT_RAISE_UNDERCARRIAGE_REACHED,
	WAYPOINT_REACHED,
	WAYPOINT_RECON_REACHED,
	WAYPOINT_REVERSE_CONVOY_REACHED,
	WAYPOINT_START_UP_REACHED,
	WAYPOINT_SUB_ROUTE_NAVIGATION_REACHED,   // 80
	WAYPOINT_TARGET_REACHED,
	WAYPOINT_TAKEN_OFF_REACHED,
	WAYPOINT_TAXI_REACHED,
	WAYPOINT_TOUCH_DOWN_REACHED,
	WAYPOINT_TROOP_EXTRACT_REACHED,
	WAYPOINT_TROOP_INSERT_REACHED,
	NUM_ENTITY_MESSAGES
};

extern const char *entity_message_names[NUM_ENTITY_MESSAGES + 1];

// A response takes its further arguments off the reader in order.
using entity_message_response = int (*)(int message, entity *receiver, entity *sender, entity_argument_reader *args);

extern entity_message_response fn_notify_local_entity[NUM_ENTITY_TYPES][NUM_ENTITY_MESSAGES];

// Ignores everything and returns 0.
int default_entity_message_response(int message, entity *receiver, entity *sender, entity_argument_reader *args);

// Every slot the default, then the types' responses (each type writes its own row).
void initialise_entity_message_responses(void);
void install_default_entity_message_responses(int type);

inline int notify_local_entity_with_arguments(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	return fn_notify_local_entity[receiver->type][message](message, receiver, sender, args);
}

template <typename... Args>
int notify_local_entity(int message, entity *receiver, entity *sender, Args... args)
{
	const std::array<entity_argument, sizeof...(Args)> values = {entity_argument(args)...};
	entity_argument_reader reader = {values.data(), (int)values.size(), 0};
	return notify_local_entity_with_arguments(message, receiver, sender, &reader);
}
