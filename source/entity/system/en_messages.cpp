// The message names and the response table.

#include "source/entity/system/en_messages.h"

#include "source/entity/fixed/fixed.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/update/update_entity.h"
#include "source/entity/system/en_funcs.h"

// Builds the table that picks a response by entity type and message. Every slot first gets a
// default that ignores the message, then the types' installers replace the slots they handle, and
// registered masters run last. Once this is done a slot can be called without a null test. The
// names are a parallel list, so their order has to match the message numbers, with the closing
// entry standing at NUM_ENTITY_MESSAGES.
const char *entity_message_names[NUM_ENTITY_MESSAGES + 1] =
{
	"ADJUST_LAND_URGENCY",
	"ARTICULATE_LOADING_DOORS",
	"ARTICULATE_UNDERCARRIAGE",
	"ASSIGN_TASK",
	"ASSESS_GROUP_ROUTE_RISK",
	"CHILD_KILLED",
	"CHILD_MOVE",
	"COLLISION",
	"DECOY_ACTIVE",
	"DECOY_EXPIRED",
	"DEPENDENT_CHILD_TASK_TERMINATED",
	"DEPENDENT_PARENT_TASK_TERMINATED",
	"ENEMY_ACTIVITY",
	"ESCORT_TASK_START",
	"ESCORT_TASK_STOP",
	"FORCE_ARMOUR_ADVANCING",
	"FORCE_ARMOUR_RESISTING",
	"FORCE_ARMOUR_RETREATING",
	"FORCE_ARMOUR_STUCK",
	"FORCE_DESTROYED",
	"FORCE_ENTERED_SECTOR",
	"FORCE_FIRE",
	"FORCE_INEFFICIENT_KEYSITE",
	"FORCE_LOW_ON_SUPPLIES",
	"FORCE_SIDE_SURRENDERED",
	"FORCE_SPECIAL_KILL",
	"FORCE_TARGET_GROUP",
	"FORCE_TASK_COMPLETED",
	"FORCE_TASK_CREATION",
	"FORCE_TASK_FAILED",
	"FORCE_VACANT_FARP",
	"FORCE_WAYPOINT_REACHED",
	"GROUND_FORCE_ADVANCE",
	"GROUND_FORCE_RETREAT",
	"GROUP_RETURN_TO_BASE",
	"GROUP_TAKEN_OFF",
	"LANDING_SITE_REQUEST",
	"LINK_CHILD",
	"LINK_PARENT",
	"LOCK_LANDING_ROUTE",
	"LOCK_LANDING_SITE",
	"LOCK_TAKEOFF_ROUTE",
	"PROTOTYPE_1",
	"PROTOTYPE_2",
	"PROTOTYPE_3",
	"PROTOTYPE_4",
	"RESERVE_LANDING_SITE",
	"SET_CAMERA_ACTION",
	"SET_ENTITY_POSITION",
	"TASK_OBJECTIVE_MET",
	"TASK_OBJECTIVE_FAILED",
	"TASK_TERMINATED",
	"UNLINK_CHILD",
	"UNLINK_PARENT",
	"UNLOCK_LANDING_ROUTE",
	"UNLOCK_LANDING_SITE",
	"UNLOCK_TAKEOFF_ROUTE",
	"UNRESERVE_LANDING_SITE",
	"WAYPOINT_APPROACH_REACHED",
	"WAYPOINT_ATTACK_REACHED",
	"WAYPOINT_CONVOY_REACHED",
	"WAYPOINT_DEFEND_REACHED",
	"WAYPOINT_DROP_OFF_REACHED",
	"WAYPOINT_END_REACHED",
	"WAYPOINT_ESCORT_REACHED",
	"WAYPOINT_ESCORT_RESYNC_REACHED",
	"WAYPOINT_FARP_RECON_REACHED",
	"WAYPOINT_INTERCEPT_REACHED",
	"WAYPOINT_LAND_REACHED",
	"WAYPOINT_LANDED_REACHED",
	"WAYPOINT_LIFT_OFF_REACHED",
	"WAYPOINT_LOOP_REACHED",
	"WAYPOINT_LOWER_UNDERCARRIAGE_REACHED",
	"WAYPOINT_NAVIGATION_REACHED",
	"WAYPOINT_PICK_UP_REACHED",
	"WAYPOINT_RAISE_UNDERCARRIAGE_REACHED",
	"WAYPOINT_REACHED",
	"WAYPOINT_RECON_REACHED",
	"WAYPOINT_REVERSE_CONVOY_REACHED",
	"WAYPOINT_START_UP_REACHED",
	"WAYPOINT_SUB_ROUTE_NAVIGATION_REACHED",
	"WAYPOINT_TARGET_REACHED",
	"WAYPOINT_TAKEN_OFF_REACHED",
	"WAYPOINT_TAXI_REACHED",
	"WAYPOINT_TOUCH_DOWN_REACHED",
	"WAYPOINT_TROOP_EXTRACT_REACHED",
	"WAYPOINT_TROOP_INSERT_REACHED",
	"NUM_ENTITY_MESSAGES",
};

// Static storage starts as null pointers, so nothing may be dispatched before
// initialise_entity_message_responses has run.
entity_message_response fn_notify_local_entity[NUM_ENTITY_TYPES][NUM_ENTITY_MESSAGES];   // not a hook: dispatch

// Leaves the argument reader untouched. A sender that gets 0 cannot tell an unhandled message from
// a response that itself returned 0.
int default_entity_message_response(int, entity *, entity *, entity_argument_reader *)
{
	return 0;
}

// Overwrites the type's whole row, so it has to run before that type's own installer; run later,
// it would wipe the responses already installed. The type is not checked against the table's
// range.
void install_default_entity_message_responses(int type)
{
	for (int message = 0; message < NUM_ENTITY_MESSAGES; message++)
		fn_notify_local_entity[type][message] = default_entity_message_response;
}

// The types' installers run in type order; a type with a base installs the base's
// responses first and its own over them.
void initialise_entity_message_responses(void)
{
	// All rows are filled before the first installer runs, so a default can never replace a
	// response installed below, whichever row an installer writes to.
	for (int type = 0; type < NUM_ENTITY_TYPES; type++)
		install_default_entity_message_responses(type);

	// Where two installers write the same slot the later one wins, so moving a line in this list
	// can change which response is called.
	overload_city_message_responses();
	overload_city_building_message_responses();
	overload_crater_message_responses();
	overload_object_message_responses();
	overload_pylon_message_responses();
	overload_segment_message_responses();
	overload_scenic_message_responses();
	overload_site_message_responses();
	overload_site_updatable_message_responses();
	overload_effect_type_message_responses();
	overload_force_message_responses();
	overload_group_message_responses();
	overload_keysite_message_responses();
	overload_landing_message_responses();
	overload_sector_message_responses();
	overload_session_message_responses();
	overload_update_message_responses();

	// Coming last lets registered masters replace any slot filled above. They must run on every
	// call, because the loop at the top has just wiped whatever they installed the time before,
	// for example when reinitialise_entity_core restarts the system.
	run_registered_entity_message_response_masters();
}
