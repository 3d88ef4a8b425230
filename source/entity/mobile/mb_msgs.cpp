// What every mobile does when given a task and when it reaches a waypoint.

#include <cmath>
#include "engine/system/hook_registry.h"

#include "engine/system/fatal.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/special/session/session_calendar.h"
#include "source/entity/special/force/force.h"
#include "source/entity/system/en_main.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group_behaviour.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"

namespace {

// The flight model's calls (installed by it at start-up).
mobile_dynamics_functions dynamics_functions;
// The landing response tests get_dynamics_auto_pilot alone before it calls the other entries, so a
// table that supplies that one must supply set_dynamics_landed_keysite and
// set_dynamics_engine_shutdown as well.
REGISTER_HOOK_TABLE(dynamics_functions, "mobiles: flight model");

// ---- relations ----

entity *get_served_first_child(entity *en, int list_type)
{
	// Gives null for a null entity or a type without the list, so lookups can be chained and
	// tested once at the end.
	return en && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

entity *get_member_group(entity *en)
{
	return get_served_parent(en, LIST_TYPE_MEMBER);
}

entity *get_current_waypoint(entity *en)
{
	return get_served_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
}

entity *get_waypoint_task(entity *wp)
{
	return get_served_parent(wp, LIST_TYPE_WAYPOINT);
}

// a landing route's landing
entity *get_task_landing(entity *task)
{
	return get_served_parent(task, LIST_TYPE_GENERIC_TASK);
}

// a waypoint's, or an engage task's, target
entity *get_dependent_target(entity *en)
{
	return get_served_parent(en, LIST_TYPE_TASK_DEPENDENT);
}

// The member's bit in the waypoint masks: position 3 gives 8. Positions 32 apart share a bit
// because of the & 31. The bit follows the formation position, so it changes when the member is
// given another place.
int get_member_bit(entity *en)
{
	return 1 << (get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION) & 31);
}

// Moves the member on the route but leaves its internal waypoint alone. A caller that wants it to
// steer at wp at once must also call set_entity_internal_waypoint.
void move_member_to_waypoint(entity *en, entity *wp)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, wp, nullptr);
}

void raise_view_interest(entity *en)
{
	set_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 5.0f);
}

int get_operational_state(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
}

// Skips the client-server write when the state already matches.
void set_operational_state_if_changed(entity *en, int state)
{
	if (get_operational_state(en) != state)
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, state);
}

int get_task_sub_type(entity *task)
{
	return get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
}

// A node index from a task or a stream names a node of the network or nothing.
int check_route_node(int movement_type, int node)
{
	return node >= 0 && node < get_route_node_count(movement_type);
}

// ---- ASSIGN_TASK ----

int finish_assign_task(entity *en)
{
	// The shared ending of the assign steps. Its 1 tells the sender that the task was taken; a 0
	// from the steps means refused.
	close_entity_loading_doors(en);
	raise_view_interest(en);
	return 1;
}

// Puts the member on the task's route, resuming where it left off if the route remembers it. The
// place is found through the pursuing masks of the waypoints, and the waiting mask then decides
// whether the member goes to that waypoint or to the one after it.
int assign_task_route_step(entity *en, entity *task)
{
	entity *route_task = task;
	const int engage = get_task_sub_type(task) == TASK_ENGAGE;
	if (engage)
	{
		entity *target = get_dependent_target(task);
		// A member with no weapon for a mobile target does not follow the engage route but goes
		// along its primary task's route. With no primary task either, the assignment is refused.
		if (target && get_local_entity_int_value(target, INT_TYPE_IDENTIFY_MOBILE) && !check_entity_has_weapon_for_target(en, target))
		{
			route_task = get_local_entity_primary_task(en);
			if (!route_task)
				return 0;
		}
	}
	// a task without a route cannot be followed
	entity *first = get_served_first_child(route_task, LIST_TYPE_WAYPOINT);
	if (!first)
		return 0;

	// The first waypoint with this member's pursuing bit is where it was heading on this route;
	// none means it has not started.
	const int bit = get_member_bit(en);
	entity *wp = first;
	for (; wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		if (get_local_entity_int_value(wp, INT_TYPE_MEMBERS_PURSUING) & bit)
			break;
	const int routed = get_local_entity_type(en) == ENTITY_TYPE_ROUTED_VEHICLE;
	// Applies when a routed vehicle resumes a route, so it has to come before wp falls back to the
	// first waypoint, after which the two cases look the same. An engaging vehicle starts to aim,
	// another one puts its weapon selection back to 0.
	if (wp && routed)
	{
		if (engage)
			set_operational_state_if_changed(en, OPERATIONAL_STATE_AIMING);
		else if (get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON))
			set_client_server_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, 0);
		reaim_routed_vehicle_road_point(en);
	}
	if (!wp)
		wp = first;

	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	// The member has already arrived here and is waiting, so its pursuing bit is cleared and it
	// goes on to the next waypoint. At the end of the route there is no next one: it is left
	// without a current waypoint, and the task still counts as taken.
	if (get_local_entity_int_value(wp, INT_TYPE_MEMBERS_WAITING) & bit)
	{
		set_local_entity_int_value(wp, INT_TYPE_MEMBERS_PURSUING, get_local_entity_int_value(wp, INT_TYPE_MEMBERS_PURSUING) & ~bit);
		entity *next = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT);
		if (next)
		{
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, next, nullptr);
			set_entity_internal_waypoint(en, next);
		}
	}
	else
	{
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, wp, nullptr);
		set_entity_internal_waypoint(en, wp);
		vec3d point;
		// A routed vehicle part way along a road steers at its road point, not at the waypoint.
		// This must follow set_entity_internal_waypoint, which would write the waypoint's position
		// over it.
		if (routed && get_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT) && get_routed_vehicle_road_point_position(en, &point))
		{
			entity *internal = get_served_first_child(en, LIST_TYPE_WAYPOINT);
			if (internal)
				set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &point);
		}
	}
	return finish_assign_task(en);
}

void leave_carrier(entity *en)
{
	if (get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_MOVEMENT_DEPENDENT))
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_MOVEMENT_DEPENDENT);
}

// Sends a landed or landing member off on a task. A player goes straight to the first waypoint of
// the group's primary task; others must win the landing's takeoff route and fly it first. A
// refusal returns 0, and the sender may try again later.
int assign_task_departure_step(entity *en, entity *task, int state)
{
	entity *current = get_current_waypoint(en);
	entity *route_task = get_waypoint_task(current);
	entity *landing = get_task_landing(route_task);
	// The landing is found through the route the member stands on: current waypoint, its task,
	// that task's landing. A break in this chain means there is nothing to depart from.
	if (!current || !route_task || !landing)
		return 0;
	set_local_entity_int_value(route_task, INT_TYPE_UPDATEABLE, 0);

	entity *wp;
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER))
	{
		entity *primary = get_local_group_primary_task(get_member_group(en));
		wp = get_served_first_child(primary, LIST_TYPE_WAYPOINT);
		if (!wp)
			return 0;
		move_member_to_waypoint(en, wp);
		play_landing_tower_speech(en);
		notify_local_entity(UNLOCK_LANDING_SITE, landing, en);
	}
	else
	{
		// Breaking off a landing is left to helicopters. The takeoff route is locked before the
		// landing route is released, so a member that is refused still holds its landing route and
		// can carry on landing.
		if (state == OPERATIONAL_STATE_LANDING)
		{
			if (get_local_entity_type(en) != ENTITY_TYPE_HELICOPTER)
				return 0;
			if (!notify_local_entity(LOCK_TAKEOFF_ROUTE, landing, en))
				return 0;
			notify_local_entity(UNLOCK_LANDING_ROUTE, landing, en);
		}
		else if (!notify_local_entity(LOCK_TAKEOFF_ROUTE, landing, en))
			return 0;

		wp = get_landing_route_first_waypoint(landing, TASK_TAKEOFF);
		if (!wp)
			return 0;
		move_member_to_waypoint(en, wp);
		// The landing site is given up after the takeoff route and its first waypoint are secured;
		// the returns above leave the member holding it.
		notify_local_entity(UNLOCK_LANDING_SITE, landing, en);
		// An aircraft still on the ground is armed for the coming task: target class 1 takes the
		// air-to-air configuration, 2 the air-to-surface one, and other classes the default.
		if (get_local_entity_int_value(en, INT_TYPE_LANDED) && get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT))
		{
			int config;
			switch (get_local_entity_int_value(task, INT_TYPE_TASK_DEFAULT_TARGET_CLASS))
			{
				case 1:
					config = get_local_entity_int_value(en, INT_TYPE_AIR_TO_AIR_WEAPON_CONFIG_TYPE);
					break;
				case 2:
					config = get_local_entity_int_value(en, INT_TYPE_AIR_TO_SURFACE_WEAPON_CONFIG_TYPE);
					break;
				default:
					config = get_local_entity_int_value(en, INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE);
					break;
			}
			set_client_server_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, config);
		}
		// A fixed wing taxis first, while the others lift off from where they stand. In the
		// taxiing state mobile_assign_task_response refuses further tasks.
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE,
			get_local_entity_type(en) == ENTITY_TYPE_FIXED_WING ? OPERATIONAL_STATE_TAXIING : OPERATIONAL_STATE_TAKEOFF);
	}

	set_entity_internal_waypoint(en, wp);
	// A fixed wing keeps its movement parent at this point, since it still has to taxi; the others
	// part from theirs now.
	if (get_local_entity_type(en) != ENTITY_TYPE_FIXED_WING)
		leave_carrier(en);
	return finish_assign_task(en);
}

// Releases a member that is taking off to navigate. The task is looked at just to refuse an
// engagement; no route is assigned here, so the member keeps its current waypoint. The landing is
// told first that the member is off.
int assign_task_takeoff_step(entity *en, entity *task)
{
	entity *current = get_current_waypoint(en);
	entity *route_task = get_waypoint_task(current);
	entity *landing = get_task_landing(route_task);
	if (!current || !route_task || !landing)
		return 0;
	if (get_task_sub_type(task) == TASK_ENGAGE)
		return 0;
	notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, landing, en);
	set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	return finish_assign_task(en);
}

// The operational state picks the step: on a route the member changes to the new one, on the
// ground or landing it departs, and while taxiing or holding after takeoff it refuses. The result
// matters to senders: respond_taken_off_reached goes through the landed members until one answers
// 1.
int mobile_assign_task_response(int, entity *en, entity *task, entity_argument_reader *)
{
	if (!task)
		return 0;
	const int state = get_operational_state(en);
	switch (state)
	{
		case OPERATIONAL_STATE_AIMING:
		case OPERATIONAL_STATE_STOPPED:
		case OPERATIONAL_STATE_WAITING:
			// An engage task leaves the state as it is here, so that assign_task_route_step can
			// turn a routed vehicle to aiming; other tasks set a halted member moving again.
			if (get_task_sub_type(task) != TASK_ENGAGE)
				set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
			return assign_task_route_step(en, task);
		case OPERATIONAL_STATE_LANDED:
		case OPERATIONAL_STATE_LANDING:
		case OPERATIONAL_STATE_LANDING_HOLDING:
			return assign_task_departure_step(en, task, state);
		case OPERATIONAL_STATE_TAKEOFF:
			return assign_task_takeoff_step(en, task);
		case OPERATIONAL_STATE_TAKEOFF_HOLDING:
		case OPERATIONAL_STATE_TAXIING:
			return 0;
		default:
			return assign_task_route_step(en, task);
	}
}

// ---- waypoints ----

int respond_reached_quietly(int, entity *, entity *, entity_argument_reader *)
{
	return 1;
}

int respond_reached_with_interest(int, entity *en, entity *, entity_argument_reader *)
{
	raise_view_interest(en);
	return 1;
}

// Has the whole group engage what lies within 3000 of the task's target, or of the group itself
// when the task has none. The task's own target type limits what is picked. A waypoint without a
// group or task to act for answers 0.
int respond_attack_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp)
	{
		entity *group = get_member_group(en);
		entity *task = get_waypoint_task(wp);
		if (!group || !task)
			return 0;
		entity *target = get_dependent_target(task);
		vec3d centre;
		get_local_entity_vec3d(target ? target : group, VEC3D_TYPE_POSITION, &centre);
		request_engage_targets_in_area(group, &centre, 3000.0f, get_local_entity_int_value(task, INT_TYPE_TASK_TARGET_TYPE));
	}
	raise_view_interest(en);
	return 1;
}

// Staggers the departure of a convoy by putting members to sleep for longer the further back they
// are. The server decides the wait; elsewhere the response ends after raising the view interest.
int respond_convoy_reached(int, entity *en, entity *, entity_argument_reader *)
{
	raise_view_interest(en);
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return 1;
	entity *internal = get_served_first_child(en, LIST_TYPE_WAYPOINT);
	const int position = get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION);
	vec3d offset;
	get_formation_position(internal ? get_local_entity_int_value(internal, INT_TYPE_WAYPOINT_FORMATION) : 0, position, &offset);
	const float d = sqrtf(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
	const float cruise = get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_VELOCITY);
	// without a cruise speed the distance does not shorten the wait
	const float catch_up = cruise > 0.0f ? 2.0f * d / cruise : 0.0f;
	// Each place adds 5 to a base of 10, less the time for twice the member's formation offset at
	// cruise speed. Position 3 with an offset of 60 and a cruise speed of 10 waits 25 - 12 = 13. A
	// far-off member could come out negative, so the wait stops at 0.
	set_client_server_entity_float_value(en, FLOAT_TYPE_SLEEP, std::fmax(0.0f, 5.0f * (float)position + 10.0f - catch_up));
	return 1;
}

void stop_vehicle_lights(entity *en)
{
	if (get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON))
		set_vehicle_lights(en, 0);
}

// Ends the route at a defended node: the node is credited to the member's side, the task is
// terminated as complete, and the group gets its default engage setting back. The vehicle itself
// stops, with wake and lights off, even when no waypoint was given.
int respond_defend_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp)
	{
		entity *group = get_member_group(en);
		const int node = get_local_entity_int_value(wp, INT_TYPE_ROUTE_NODE);
		// A waypoint may carry no valid node, and the index must be checked before the node is
		// touched.
		if (check_route_node(MOVEMENT_TYPE_GROUND, node))
			add_route_node_side(MOVEMENT_TYPE_GROUND, node, get_local_entity_int_value(en, INT_TYPE_SIDE));
		entity *task = get_waypoint_task(wp);
		if (task)
			notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
		if (group)
		{
			// Written after the termination message, so these settings hold whatever the task's
			// end did to the group.
			set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, get_local_entity_int_value(group, INT_TYPE_DEFAULT_ENGAGE_ENEMY));
			set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, 60.0f);
		}
	}
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_STOPPED);
	raise_view_interest(en);
	stop_entity_vehicle_wake(en);
	stop_vehicle_lights(en);
	return 1;
}

int respond_drop_off_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	entity *destination = get_dependent_target(wp);
	if (get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_MOVEMENT_DEPENDENT))
	{
		entity *next;
		for (entity *cargo = get_local_entity_first_child(en, LIST_TYPE_MOVEMENT_DEPENDENT); cargo; cargo = next)
		{
			// The successor is read before the cargo changes lists, since relinking would break
			// the walk.
			next = get_local_entity_child_succ(cargo, LIST_TYPE_MOVEMENT_DEPENDENT);
			// With no destination the cargo stays aboard, and so does whatever else rides in this
			// list without being cargo.
			if (!destination || !get_local_entity_int_value(cargo, INT_TYPE_IDENTIFY_CARGO))
				continue;
			delete_local_entity_from_parents_child_list(cargo, LIST_TYPE_MOVEMENT_DEPENDENT);
			insert_local_entity_into_parents_child_list(cargo, LIST_TYPE_CARGO, destination, nullptr);
			// The cargo is already in the destination's list when the message arrives. The
			// transmitted list switch that follows names both lists, so that the same move can be
			// repeated elsewhere.
			notify_local_entity(WAYPOINT_DROP_OFF_REACHED, destination, en, cargo);
			transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, cargo, (int)LIST_TYPE_MOVEMENT_DEPENDENT, destination, (int)LIST_TYPE_CARGO);
		}
	}
	set_operational_state_if_changed(en, OPERATIONAL_STATE_NAVIGATING);
	raise_view_interest(en);
	return 1;
}

// Terminating the task is the server's job; on other machines the arrival does no more than raise
// the view interest.
int respond_end_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp && get_comms_model() == COMMS_MODEL_SERVER)
	{
		entity *task = get_waypoint_task(wp);
		if (task)
			notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	}
	raise_view_interest(en);
	return 1;
}

// An escort waypoint depends on one of the escorted group's tasks, not on the group, so the group
// is found as the owner of the stack holding that task.
entity *get_escorted_group(entity *wp)
{
	entity *escorted = get_dependent_target(wp);
	return escorted ? get_served_parent(escorted, LIST_TYPE_TASK_STACK) : nullptr;
}

// Ties the internal waypoint to the escorted group in place of a fixed point. The group's present
// position is copied in too, so the waypoint does not start from an old place.
int respond_escort_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp)
	{
		entity *group = get_escorted_group(wp);
		entity *internal = get_served_first_child(en, LIST_TYPE_WAYPOINT);
		if (group && internal)
		{
			set_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE, 2);
			set_local_entity_ptr_value(internal, PTR_TYPE_POSITION_ENTITY, group);
			vec3d position;
			get_local_entity_vec3d(group, VEC3D_TYPE_POSITION, &position);
			set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &position);
		}
	}
	raise_view_interest(en);
	return 1;
}

int respond_escort_resync_reached(int, entity *, entity *wp, entity_argument_reader *)
{
	entity *group = wp ? get_escorted_group(wp) : nullptr;
	// A sleep of 0 ends whatever wait the escorted group still had.
	if (group)
		set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, 0.0f);
	return 1;
}

int respond_farp_recon_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (!wp)
		return 1;
	raise_view_interest(en);
	entity *keysite = get_dependent_target(wp);
	// A keysite is claimed just while its side is 0; one that already has another side is left as
	// it is.
	if (keysite && get_local_entity_int_value(keysite, INT_TYPE_SIDE) == 0)
	{
		const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
		set_local_entity_int_value(keysite, INT_TYPE_SIDE, side);
		set_local_entity_int_value(keysite, INT_TYPE_KEYSITE_USABLE_STATE, 2);
		const vec3d *p = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
		// Called after the side is written, so a check that looks at keysites finds this one
		// already claimed. The sector is that of the member, not of the keysite.
		check_frontline_farps_near_sector(get_local_force_entity(side), get_mobile_sector_coordinate(p->x), get_mobile_sector_coordinate(p->z));
	}
	return 1;
}

// Engages when the group is within 5000 of its target on the ground plane. Further away no request
// is made, and the response still answers 1.
int respond_intercept_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp)
	{
		entity *group = get_member_group(en);
		entity *task = get_waypoint_task(wp);
		entity *target = get_dependent_target(task);
		if (group && target)
		{
			vec3d a, b;
			get_local_entity_vec3d(group, VEC3D_TYPE_POSITION, &a);
			get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
			if (get_approx_2d_range(&a, &b) < 5000.0f)
				request_engage_group_members(group, target);
		}
	}
	raise_view_interest(en);
	return 1;
}

// Decides at the end of the approach whether the group may land. The keysite is found through the
// task's target, which is a landing, and the site that owns the landing; if a link is missing,
// nothing is decided.
int respond_land_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp)
	{
		entity *group = get_member_group(en);
		entity *task = get_waypoint_task(wp);
		entity *landing = get_dependent_target(task);
		entity *keysite = get_served_parent(landing, LIST_TYPE_LANDING_SITE);
		if (task && landing && keysite)
		{
			// The keysite is no longer in use: the task ends, the reservation of each group member
			// is given back, and the group is sent to base. The 1 passed along belongs to the
			// unreserve message.
			if (get_local_entity_int_value(keysite, INT_TYPE_IN_USE) == 0)
			{
				notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_OBJECTIVE_MESSAGE);
				for (entity *member = get_served_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
					notify_local_entity(UNRESERVE_LANDING_SITE, landing, member, 1);
				notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_OBJECTIVE_MESSAGE);
				if (group)
					notify_local_entity(GROUP_RETURN_TO_BASE, group, static_cast<entity *>(nullptr), 2.0);
			}
			else
			{
				notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
				notify_local_entity(LANDING_SITE_REQUEST, landing, en);
			}
		}
	}
	raise_view_interest(en);
	return 1;
}

// Completes a landing on the server: supplies are drawn, the member is rearmed and marked as
// landed, and then players and others part ways. Others are repaired, attached to a moving keysite
// and perhaps merged with another group. Elsewhere the answer is 0 and nothing changes.
int respond_landed_reached(int, entity *en, entity *, entity_argument_reader *)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return 0;
	entity *current = get_current_waypoint(en);
	entity *route_task = get_waypoint_task(current);
	entity *landing = get_task_landing(route_task);
	entity *keysite = get_served_parent(landing, LIST_TYPE_LANDING_SITE);
	const int player = get_local_entity_int_value(en, INT_TYPE_PLAYER);
	if (keysite)
	{
		// A landing costs 1 of fuel, and the level written does not go below 10: 50 becomes 49,
		// and 10.5 becomes 10. The ammunition further down follows the same rule.
		set_client_server_entity_float_value(keysite, FLOAT_TYPE_FUEL_SUPPLY_LEVEL,
			std::fmax(get_local_entity_float_value(keysite, FLOAT_TYPE_FUEL_SUPPLY_LEVEL) - 1.0f, 10.0f));
		const float ammunition = get_local_entity_float_value(keysite, FLOAT_TYPE_AMMO_SUPPLY_LEVEL);
		if (ammunition > 0.0f && !player)
		{
			// A configuration of 0 means none is fitted, so the default is taken. The value is
			// written even if unchanged. Players are left out and keep what they carry.
			int config = get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
			if (!config)
				config = get_local_entity_int_value(en, INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE);
			set_client_server_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, config);
		}
		set_client_server_entity_float_value(keysite, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, std::fmax(ammunition - 1.0f, 10.0f));
	}
	if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);

	if (!player)
	{
		if (landing)
			notify_local_entity(TASK_TERMINATED, landing, en, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
		set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL));
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		// The position is written back unchanged through the client-server setter, which hands the
		// exact resting place to the network layer.
		set_client_server_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		// A keysite can itself ride on something. The landed member is then hung under the same
		// carrier so that it moves along; the test against en keeps it from becoming its own
		// child.
		entity *carrier = get_served_parent(keysite, LIST_TYPE_MOVEMENT_DEPENDENT);
		if (carrier && carrier != en && get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_MOVEMENT_DEPENDENT))
		{
			delete_local_entity_from_parents_child_list(en, LIST_TYPE_MOVEMENT_DEPENDENT);
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_MOVEMENT_DEPENDENT, carrier, nullptr);
		}
		entity *group = get_member_group(en);
		entity *tried = nullptr;
		// Read again, because the termination message above may have put the member on another
		// waypoint.
		current = get_current_waypoint(en);
		for (entity *other = get_served_first_child(current, LIST_TYPE_CURRENT_WAYPOINT); other && group;
			 other = get_local_entity_child_succ(other, LIST_TYPE_CURRENT_WAYPOINT))
		{
			if (other == en || !get_local_entity_int_value(other, INT_TYPE_IDENTIFY_MOBILE))
				continue;
			entity *other_group = get_member_group(other);
			if (!other_group || other_group == group || other_group == tried)
				continue;
			// Remembers the last group that was turned down, so its next member in the list does
			// not cause the same attempt again. Groups that alternate in the list can still be
			// tried more than once.
			tried = other_group;
			// A merge changes the member's group, so the search ends with the first one that
			// succeeds.
			if (merge_groups(group, other_group))
				break;
		}
	}
	else if (player == 1 && entity_comms_game.get_gunship_entity && entity_comms_game.get_gunship_entity() == en)
	{
		if (dynamics_functions.get_dynamics_auto_pilot && dynamics_functions.get_dynamics_auto_pilot())
		{
			dynamics_functions.set_dynamics_landed_keysite(get_served_parent(en, LIST_TYPE_KEYSITE_MEMBER));
			dynamics_functions.set_dynamics_engine_shutdown(1);
			reset_mobile_time_acceleration();
		}
	}
	else if (landing)
		notify_local_entity(TASK_TERMINATED, landing, en, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);

	stop_entity_vehicle_wake(en);
	if (get_local_entity_int_value(en, INT_TYPE_IDENTIFY_VEHICLE))
		stop_vehicle_lights(en);
	open_entity_loading_doors(en);
	raise_view_interest(en);
	return 1;
}

// Sends the member back to the start of the route it is on. Linking and steering are both updated,
// as move_member_to_waypoint does the first alone.
int respond_loop_reached(int, entity *en, entity *, entity_argument_reader *)
{
	entity *task = get_waypoint_task(get_current_waypoint(en));
	entity *first = get_served_first_child(task, LIST_TYPE_WAYPOINT);
	if (!first)
		return 0;
	move_member_to_waypoint(en, first);
	set_entity_internal_waypoint(en, first);
	return 1;
}

int respond_sub_route_navigation_reached(int, entity *en, entity *, entity_argument_reader *)
{
	const int on = get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON);
	// Lights follow the day segment and are switched just when they differ from what is wanted.
	// With no session entity it counts as not night, so lights that are on go off.
	if (session_entity && get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE) == DAY_SEGMENT_TYPE_NIGHT)
	{
		if (!on)
			set_vehicle_lights(en, 1);
	}
	else if (on)
		set_vehicle_lights(en, 0);
	return 1;
}

int respond_pick_up_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	entity *source = get_dependent_target(wp);
	entity *cargo = get_served_first_child(source, LIST_TYPE_CARGO);
	// The list can hold other types ahead of the cargo, so it is searched for the first real one.
	while (cargo && get_local_entity_type(cargo) != ENTITY_TYPE_CARGO)
		cargo = get_local_entity_child_succ(cargo, LIST_TYPE_CARGO);
	if (cargo && get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_MOVEMENT_DEPENDENT))
	{
		// The source is told while the cargo is still in its list, the reverse of the drop-off,
		// where the destination is told once it has the cargo.
		notify_local_entity(WAYPOINT_PICK_UP_REACHED, source, en, cargo);
		delete_local_entity_from_parents_child_list(cargo, LIST_TYPE_CARGO);
		insert_local_entity_into_parents_child_list(cargo, LIST_TYPE_MOVEMENT_DEPENDENT, en, nullptr);
		transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, cargo, (int)LIST_TYPE_CARGO, en, (int)LIST_TYPE_MOVEMENT_DEPENDENT);
		set_operational_state_if_changed(en, OPERATIONAL_STATE_NAVIGATING);
		raise_view_interest(en);
	}
	return 1;
}

// Reports a node as seen: the member's side is added to it, its mark for reconnaissance by that
// side is cleared, and the task ends as complete.
int respond_recon_reached(int, entity *en, entity *wp, entity_argument_reader *)
{
	if (wp)
	{
		const int movement_type = get_local_entity_int_value(en, INT_TYPE_MOVEMENT_TYPE);
		// The movement type selects a route network below, so a value outside the known range
		// stops the program before it can be used as an index.
		if (movement_type < MOVEMENT_TYPE_AIR || movement_type > MOVEMENT_TYPE_ALL)
			report_fatal_error("MB_MSGS: unknown movement type");
		const int node = get_local_entity_int_value(wp, INT_TYPE_ROUTE_NODE);
		// MOVEMENT_TYPE_ALL is a valid value but names no single network, so there is no node to
		// mark for it.
		if (movement_type != MOVEMENT_TYPE_ALL && check_route_node(movement_type, node))
		{
			const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
			add_route_node_side(movement_type, node, side);
			clear_route_node_recon_side(movement_type, node, side);
		}
		entity *task = get_waypoint_task(wp);
		if (task)
			notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	}
	raise_view_interest(en);
	// Having no predecessor in the member list marks the group's first member, so one voice speaks
	// and not the whole group.
	if (get_member_group(en) && !get_local_entity_child_pred(en, LIST_TYPE_MEMBER))
		play_member_radio_speech(en, get_local_entity_int_value(en, INT_TYPE_SIDE), 2, -1.0f, 12, -1.0f, 1, 5, 51, 0, nullptr);
	return 1;
}

// Tells whether a member is still busy landing or leaving the ground. Holding after takeoff is not
// included: such a member is up and waiting, and counting it would keep the group from ever being
// complete. A missing task gives 0.
int get_task_is_landing_route(entity *task)
{
	switch (task ? get_task_sub_type(task) : -1)
	{
		case TASK_LANDING:
		case TASK_LANDING_HOLDING:
		case TASK_TAKEOFF:
			return 1;
		default:
			return 0;
	}
}

// Gathers a group in the air before its mission starts. While others are still on the ground or a
// landing route, this member goes to the holding route and the next landed one is sent off. The
// last one up releases the group to its primary task, or sends it home if there is none.
int respond_taken_off_reached(int, entity *en, entity *, entity_argument_reader *)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return 0;
	entity *current = get_current_waypoint(en);
	entity *route_task = get_waypoint_task(current);
	entity *landing = get_task_landing(route_task);
	entity *group = get_member_group(en);
	entity *primary = get_local_group_primary_task(group);
	entity *holding = landing ? get_landing_route_first_waypoint(landing, TASK_TAKEOFF_HOLDING) : nullptr;

	if (landing)
		notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, landing, en);
	set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF_HOLDING);
	clear_waypoint_route_member_flags(current, en);

	// The reporting member is up by definition, and players are not waited for, so neither can
	// hold the group back.
	int all_up = 1;
	for (entity *member = get_served_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
		if (member != en && !get_local_entity_int_value(member, INT_TYPE_PLAYER) &&
			get_task_is_landing_route(get_waypoint_task(get_current_waypoint(member))))
			all_up = 0;

	if (!all_up)
	{
		if (holding)
		{
			move_member_to_waypoint(en, holding);
			if (get_local_entity_int_value(en, INT_TYPE_PLAYER))
				transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, en, holding);
		}
		// Landed members are offered the takeoff in list order and the loop stops when one
		// accepts, so departures follow each other and each arrival here triggers the next.
		for (entity *member = get_served_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			if (get_local_entity_int_value(member, INT_TYPE_LANDED))
			{
				if (notify_local_entity(ASSIGN_TASK, member, route_task))
					break;
				if (get_local_entity_int_value(member, INT_TYPE_PLAYER) && notify_local_entity(ASSIGN_TASK, member, route_task))
					break;
			}
	}
	else if (!primary)
	{
		// All are up but there is no mission to fly. The members leave the takeoff and holding
		// routes before the group is told to return.
		for (entity *member = get_served_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			delete_local_entity_from_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT);
		if (group)
			notify_local_entity(GROUP_RETURN_TO_BASE, group, static_cast<entity *>(nullptr), 2.0);
		return 1;
	}
	else
	{
		// Restores the task's default update setting, as the whole group is now ready to fly it.
		set_local_entity_int_value(primary, INT_TYPE_UPDATEABLE, get_local_entity_int_value(primary, INT_TYPE_DEFAULT_UPDATEABLE));
		entity *first = get_served_first_child(primary, LIST_TYPE_WAYPOINT);
		if (first)
			for (entity *member = get_served_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			{
				// Players keep their own waypoint and state; the others are moved to the start of
				// the mission together.
				if (get_local_entity_int_value(member, INT_TYPE_PLAYER))
					continue;
				move_member_to_waypoint(member, first);
				set_entity_internal_waypoint(member, first);
				clear_waypoint_route_member_flags(holding, member);
				set_client_server_entity_int_value(member, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
			}
		// Left until after the loop: member bits come from formation positions, so the holding
		// flags must be cleared under the old places before new ones are given.
		set_client_server_group_formation_positions(group);
	}
	raise_view_interest(en);
	if (get_local_entity_type(en) == ENTITY_TYPE_FIXED_WING)
		set_client_server_fixed_wing_afterburner(en, 0);
	return 1;
}

// Null until a function is set, which reset_mobile_time_acceleration allows for.
void (*time_acceleration_reset)(void);
REGISTER_HOOK_TABLE(time_acceleration_reset, "mobiles: time acceleration reset");

}  // namespace

void reset_mobile_time_acceleration(void)
{
	if (time_acceleration_reset)
		time_acceleration_reset();
}

void set_mobile_time_acceleration_reset_function(void (*reset)(void))
{
	time_acceleration_reset = reset;
}

// The table is copied, so the caller's own need not outlive the call. Null empties every entry,
// which turns off the auto pilot part of the landing response.
void set_mobile_dynamics_functions(const mobile_dynamics_functions *functions)
{
	dynamics_functions = functions ? *functions : mobile_dynamics_functions{};
}

// Refers to the live table: a later set or clear shows through a reference that was kept, so
// entries should be tested at the time of use.
const mobile_dynamics_functions &get_mobile_dynamics_functions(void)
{
	return dynamics_functions;
}

// Fills one type's row of message responses. Messages not named here keep the entry they had, and
// a type that answers one differently must install its own response after this call.
void overload_mobile_message_responses(int type)
{
	entity_message_response *row = fn_notify_local_entity[type];
	row[ASSIGN_TASK] = mobile_assign_task_response;
	row[WAYPOINT_APPROACH_REACHED] = respond_reached_quietly;
	row[WAYPOINT_ATTACK_REACHED] = respond_attack_reached;
	row[WAYPOINT_CONVOY_REACHED] = respond_convoy_reached;
	row[WAYPOINT_DEFEND_REACHED] = respond_defend_reached;
	row[WAYPOINT_DROP_OFF_REACHED] = respond_drop_off_reached;
	row[WAYPOINT_END_REACHED] = respond_end_reached;
	row[WAYPOINT_ESCORT_REACHED] = respond_escort_reached;
	row[WAYPOINT_ESCORT_RESYNC_REACHED] = respond_escort_resync_reached;
	row[WAYPOINT_FARP_RECON_REACHED] = respond_farp_recon_reached;
	row[WAYPOINT_INTERCEPT_REACHED] = respond_intercept_reached;
	row[WAYPOINT_LAND_REACHED] = respond_land_reached;
	row[WAYPOINT_LANDED_REACHED] = respond_landed_reached;
	row[WAYPOINT_LOOP_REACHED] = respond_loop_reached;
	row[WAYPOINT_NAVIGATION_REACHED] = respond_reached_with_interest;
	row[WAYPOINT_TARGET_REACHED] = respond_reached_with_interest;
	row[WAYPOINT_TAXI_REACHED] = respond_reached_with_interest;
	row[WAYPOINT_SUB_ROUTE_NAVIGATION_REACHED] = respond_sub_route_navigation_reached;
	row[WAYPOINT_PICK_UP_REACHED] = respond_pick_up_reached;
	row[WAYPOINT_RECON_REACHED] = respond_recon_reached;
	row[WAYPOINT_TAKEN_OFF_REACHED] = respond_taken_off_reached;
	row[WAYPOINT_TROOP_EXTRACT_REACHED] = respond_reached_quietly;
	row[WAYPOINT_TROOP_INSERT_REACHED] = respond_reached_quietly;
}
