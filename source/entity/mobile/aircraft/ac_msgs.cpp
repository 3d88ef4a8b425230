// The aircraft's message responses, installed over the mobile ones.

#include "engine/system/fatal.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/special/force/force.h"
#include "source/global/planner_access.h"

namespace {

// Answers the messages sent to an aircraft about its links, its task and its undercarriage.
// overload_aircraft_message_responses puts the handlers into the type's row of the response table,
// and notify_local_entity then reaches them by message number. Link messages keep the gunship
// target list and radar flag in step, while the end of a task releases landing resources and takes
// the aircraft off its route. Handlers return 1, except that a task ending for an aircraft without
// a group returns 0.
enum { SUB_OBJECT_TYPE_UNDERCARRIAGE = 56 };

entity *get_player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

int respond_articulate_undercarriage(int, entity *en, entity *, entity_argument_reader *)
{
	object_3d_instance *instance = get_aircraft_data(en)->inst3d;
	object_3d_sub_object_search_data search;
	// The sound is made only if the model is present and has an undercarriage part.
	if (instance && find_sub_object_type(instance, SUB_OBJECT_TYPE_UNDERCARRIAGE, 0, &search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
	{
		const int sample = AIRCRAFT_UNDERCARRIAGE_SOUND_SAMPLE;
		create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, en, 0, nullptr, 1.0f, 1, 0, 1, &sample);
	}
	return 1;
}

// The list type is the first argument and decides the work; lists other than the two named here
// need nothing.
int respond_link_parent(int, entity *en, entity *parent, entity_argument_reader *args)
{
	const int list_type = read_entity_argument_int(args);
	if (list_type == LIST_TYPE_GUNSHIP_TARGET)
	{
		set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 1);
		get_planner_functions().mark_planner_map_object(en, 0);
	}
	else if (list_type == LIST_TYPE_TARGET && parent)
	{
		// A player who targets a mobile has that mobile's group reported to the force of the
		// player's side, provided both exist.
		if (get_local_entity_int_value(en, INT_TYPE_PLAYER) && get_local_entity_int_value(parent, INT_TYPE_IDENTIFY_MOBILE))
		{
			entity *group = get_served_parent(parent, LIST_TYPE_MEMBER);
			entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE));
			if (group && force)
				notify_local_entity(FORCE_TARGET_GROUP, force, en, group, 1);
		}
		aircraft *raw = get_aircraft_data(en);
		// Being already linked to this gunship skips the relinking. The aircraft must also have a
		// target type and a threat type, and the parent's type must serve the list.
		if (parent == get_player_gunship() && raw->gunship_target_link.parent != parent && get_local_entity_int_value(en, INT_TYPE_TARGET_TYPE) &&
			get_local_entity_int_value(en, INT_TYPE_THREAT_TYPE) &&
			get_entity_type_list_root_served(get_local_entity_type(parent), LIST_TYPE_GUNSHIP_TARGET))
		{
			// One link can sit in only one parent's list, so the old entry is taken out before the
			// new one goes in.
			delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET, parent, nullptr);
		}
		if (get_comms_model() == COMMS_MODEL_SERVER)
			warn_player_of_targeting_aircraft(parent, en);
	}
	return 1;
}

int respond_unlink_parent(int, entity *en, entity *, entity_argument_reader *args)
{
	const int list_type = read_entity_argument_int(args);
	// Mirrors the link handler, which sets this flag when the aircraft joins the list.
	if (list_type == LIST_TYPE_GUNSHIP_TARGET)
		set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 0);
	else if (list_type == LIST_TYPE_UPDATE)
		set_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 0.0f);
	return 1;
}

int respond_task_terminated(int, entity *en, entity *, entity_argument_reader *)
{
	aircraft *raw = get_aircraft_data(en);
	// an aircraft that has left its group has no task to end
	if (!raw->member_link.parent)
		return 0;
	entity *current = raw->current_waypoint_link.parent;
	if (current)
	{
		entity *route_task = get_served_parent(current, LIST_TYPE_WAYPOINT);
		entity *landing = get_served_parent(route_task, LIST_TYPE_GENERIC_TASK);
		// Without a route task the value is -1, which falls to the default, and no landing
		// resources are released.
		switch (route_task ? get_local_entity_int_value(route_task, INT_TYPE_ENTITY_SUB_TYPE) : -1)
		{
			case TASK_LANDING:
				if (landing)
				{
					// Only an aircraft not flown by a player gives back the landing route; the
					// site is given back in both cases.
					if (!get_local_entity_int_value(en, INT_TYPE_PLAYER))
						notify_local_entity(UNLOCK_LANDING_ROUTE, landing, en);
					notify_local_entity(UNLOCK_LANDING_SITE, landing, en);
				}
				set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING);
				break;
			case TASK_LANDING_HOLDING:
				if (landing)
					notify_local_entity(UNLOCK_LANDING_SITE, landing, en);
				set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING_HOLDING);
				break;
			case TASK_TAKEOFF:
				if (landing)
					notify_local_entity(UNLOCK_TAKEOFF_ROUTE, landing, en);
				break;
			case TASK_TAKEOFF_HOLDING:
				set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF_HOLDING);
				break;
			default:
				break;
		}
	}
	// The route is left after the switch, which still needs the current waypoint to find the task
	// and its landing entity.
	leave_mobile_route(en, current, raw->waypoint_root.first_child, &raw->mob.position);
	if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_NAVIGATING)
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	return 1;
}

int respond_lower_undercarriage_reached(int, entity *en, entity *, entity_argument_reader *)
{
	// The undercarriage is moved by the server alone; elsewhere the message just counts as
	// answered.
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return 1;
	lower_entity_undercarriage(en);
	aircraft *raw = get_aircraft_data(en);
	// The radio call is made once for a group, by its first member, and not for a player's
	// aircraft.
	if (!get_local_entity_int_value(en, INT_TYPE_PLAYER) && raw->member_link.parent && !raw->member_link.child_pred)
		play_member_radio_speech(en, get_local_entity_int_value(en, INT_TYPE_SIDE), 2, -1.0f, 10, -1.0f, 1, 5, 34, 0, nullptr);
	return 1;
}

int respond_raise_undercarriage_reached(int, entity *en, entity *, entity_argument_reader *)
{
	if (get_comms_model() == COMMS_MODEL_SERVER)
		raise_entity_undercarriage(en);
	return 1;
}

}  // namespace

void overload_aircraft_message_responses(int type)
{
	// The mobile responses must be installed first, or they could replace the aircraft's own set
	// below.
	overload_mobile_message_responses(type);
	entity_message_response *row = fn_notify_local_entity[type];
	// each aircraft type answers for its own undercarriage
	row[ARTICULATE_UNDERCARRIAGE] = respond_articulate_undercarriage;
	row[LINK_PARENT] = respond_link_parent;
	row[UNLINK_PARENT] = respond_unlink_parent;
	row[TASK_TERMINATED] = respond_task_terminated;
	row[WAYPOINT_LOWER_UNDERCARRIAGE_REACHED] = respond_lower_undercarriage_reached;
	row[WAYPOINT_RAISE_UNDERCARRIAGE_REACHED] = respond_raise_undercarriage_reached;
}
