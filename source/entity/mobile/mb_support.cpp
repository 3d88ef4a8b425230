// Kill credit, the messages of a killed mobile, the death delay and the aircraft light
// phases.

#include <cfloat>
#include <cmath>

#include "engine/system/timing.h"
#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/mobile.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global/planner_access.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/special/task/task_names.h"

namespace {

// Asks whether the type has such a link before reading it, so callers can try any entity. Null
// means either that the type lacks the link or that no parent is set.
entity *get_parent_if_served(entity *en, int list_type)
{
	return get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

entity *get_first_child_if_served(entity *en, int list_type)
{
	return get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

}  // namespace

// Does nothing unless both entities are given. The attacker's group, if it has one, gains a kill
// whatever the player value is; that value then picks between the local log and a comms message.
void credit_mobile_kill(entity *victim, entity *attacker)
{
	if (!victim || !attacker)
		return;
	entity *group = get_parent_if_served(attacker, LIST_TYPE_MEMBER);
	if (group)
		set_client_server_entity_int_value(group, INT_TYPE_GROUP_KILLS, get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS) + 1);
	switch (get_local_entity_int_value(attacker, INT_TYPE_PLAYER))
	{
		case 1:
			if (entity_comms_game.add_player_log_kill)
				entity_comms_game.add_player_log_kill(victim);
			break;
		case 2:
			transmit_entity_comms_message(ENTITY_COMMS_PLAYER_KILL, attacker, victim);
			break;
		default:
			break;
	}
}

// Tells the tasks that depend on the mobile that they have ended, then gives up the landing or
// takeoff claims of the task it was flying. Without checks a site counts as not free, so the route
// messages are sent.
void notify_killed_mobile_tasks_and_landings(entity *en, const mobile_site_checks *checks)
{
	entity *next;
	for (entity *task = get_first_child_if_served(en, LIST_TYPE_TASK_DEPENDENT); task; task = next)
	{
		// Taken before the message, since handling it may remove the task from this list.
		next = get_local_entity_child_succ(task, LIST_TYPE_TASK_DEPENDENT);
		if (get_local_entity_type(task) == ENTITY_TYPE_TASK)
			notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_OBJECTIVE_MESSAGE);
	}
	// The current task is found through the waypoint: mobile to current waypoint, waypoint to its
	// task. A missing step leaves task null and skips the rest.
	entity *current = get_parent_if_served(en, LIST_TYPE_CURRENT_WAYPOINT);
	entity *task = current ? get_parent_if_served(current, LIST_TYPE_WAYPOINT) : nullptr;
	if (task && get_local_entity_type(task) == ENTITY_TYPE_TASK)
	{
		entity *landing = get_parent_if_served(task, LIST_TYPE_GENERIC_TASK);
		switch (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE))
		{
			case TASK_LANDING:
				if (landing)
				{
					// The route is released only for a mobile that has not landed and whose site
					// is not reported free; the site message below goes out either way.
					if (!get_local_entity_int_value(en, INT_TYPE_LANDED) && !(checks && checks->landing_site_free(landing, en)))
						notify_local_entity(UNLOCK_LANDING_ROUTE, landing, en);
					notify_local_entity(UNLOCK_LANDING_SITE, landing, en);
				}
				break;
			case TASK_RETURN:
				if (entity *keysite_task = get_parent_if_served(task, LIST_TYPE_TASK_DEPENDENT))
					notify_local_entity(UNRESERVE_LANDING_SITE, keysite_task, en, 1);
				break;
			case TASK_TAKEOFF:
				if (landing)
				{
					if (!(checks && checks->takeoff_site_free(landing, en)))
						notify_local_entity(UNLOCK_TAKEOFF_ROUTE, landing, en);
					// A mobile still in the landing-holding state gives up its landing site as
					// well.
					if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_LANDING_HOLDING)
						notify_local_entity(UNLOCK_LANDING_SITE, landing, en);
				}
				break;
			default:
				break;
		}
	}
}

// Must run while the mobile is still a member: it is then included in the count, so 1 means that
// nobody else is left. Once it has left the group, no parent is found and nothing happens.
void kill_group_left_by_killed_mobile(entity *en)
{
	entity *group = get_parent_if_served(en, LIST_TYPE_MEMBER);
	if (group && get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) <= 1)
		kill_client_server_entity(group);
}

// Takes a squared distance: up to 1000 units gives 300, from 10000 units 10800, and between them
// the delay grows with the square. At 5000 units, 25000000 gives 0.24 * 10500 + 300 = 2820. Two
// game types cut the result to a tenth.
float get_mobile_death_delay_for_distance(float squared_distance)
{
	float delay;
	if (squared_distance <= 1000000.0f)
		delay = 300.0f;
	else if (squared_distance >= 100000000.0f)
		delay = 10800.0f;
	else
		delay = (squared_distance - 1000000.0f) * 0.00000001f * 10500.0f + 300.0f;
	if (gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
		delay *= 0.1f;
	return delay;
}

// Finds the nearest keysite of any force, measured on x and z only, so height does not count. With
// no session or no keysite, best stays at FLT_MAX and the longest delay results.
float get_mobile_death_delay(entity *en)
{
	const vec3d *position = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
	float best = FLT_MAX;
	if (session_entity)
		for (entity *force = get_first_child_if_served(session_entity, LIST_TYPE_FORCE); force;
			 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
			for (entity *keysite = get_first_child_if_served(force, LIST_TYPE_KEYSITE_FORCE); keysite;
				 keysite = get_local_entity_child_succ(keysite, LIST_TYPE_KEYSITE_FORCE))
			{
				const vec3d *k = get_local_entity_vec3d_ptr(keysite, VEC3D_TYPE_POSITION);
				if (!k)
					continue;
				const float dx = k->x - position->x, dz = k->z - position->z;
				best = std::fmin(best, dx * dx + dz * dz);
			}
	return get_mobile_death_delay_for_distance(best);
}

// The phase advances by half the frame time, so a full cycle takes 2 units of it. Subtracting the
// floor rather than 1 copes with long frames: 0.9 with a frame time of 5 gives 3.4, which wraps to
// 0.4.
float step_light_phase(float phase, float frame_time)
{
	phase += frame_time * 0.5f;
	if (phase >= 1.0f)
		phase -= floorf(phase);
	return phase;
}

void update_aircraft_strobe_timers(void)
{
	update_fixed_wing_strobe_timer();
	update_helicopter_strobe_timer();
}

// Multiplies by factor once for each of the three systems that is off: with 0.5 and two of them
// off the result is 0.25, and with all on it is 1.
float get_sensors_off_factor(entity *en, float factor)
{
	float f = 1.0f;
	for (int t : {INT_TYPE_RADAR_ON, INT_TYPE_RADAR_JAMMER_ON, INT_TYPE_INFRA_RED_JAMMER_ON})
		if (!get_local_entity_int_value(en, t))
			f *= factor;
	return f;
}

// Turns the pointers stored in a link into real list membership. They are copied out and the link
// cleared before the insertion, so link must be en's own link for list_type; without a parent it
// simply ends up empty.
void link_mobile_stored_parent(entity *en, list_link *link, int list_type)
{
	entity *parent = link->parent;
	entity *pred = link->child_pred;
	*link = {};
	if (parent)
		insert_local_entity_into_parents_child_list(en, list_type, parent, pred);
}

void unlink_mobile_children(entity *en, int list_type)
{
	if (get_local_entity_first_child(en, list_type))
		unlink_local_entity_children(en, list_type);
}

// The parent test makes this harmless for a mobile that is not in the list, so it can be called
// twice.
void leave_mobile_parent(entity *en, int list_type)
{
	if (get_local_entity_parent(en, list_type))
		delete_local_entity_from_parents_child_list(en, list_type);
}

// LIST_TYPE_TARGET appears twice because a mobile has both a root for it and a link in it: first
// its children are let go, then it leaves its own parent.
void release_mobile_lists(entity *en)
{
	unlink_mobile_children(en, LIST_TYPE_SPECIAL_EFFECT);
	unlink_mobile_children(en, LIST_TYPE_TARGET);
	for (int list_type : {LIST_TYPE_SECTOR, LIST_TYPE_TARGET, LIST_TYPE_UPDATE})
		leave_mobile_parent(en, list_type);
}

void destroy_mobile_children_families(entity *en, int list_type, int client_server)
{
	entity *next;
	for (entity *child = get_local_entity_first_child(en, list_type); child; child = next)
	{
		// Fetched first because the child is gone after the destroy call.
		next = get_local_entity_child_succ(child, list_type);
		// In the special effect list only sound effects are destroyed; the others stay linked for
		// the caller to deal with.
		if (list_type == LIST_TYPE_SPECIAL_EFFECT && get_local_entity_type(child) != ENTITY_TYPE_SOUND_EFFECT)
			continue;
		if (client_server)
			destroy_client_server_entity_family(child);
		else
			destroy_local_entity_family(child);
	}
}

entity *create_local_campaign_member(int type, int index, int sub_type, entity *group, const vec3d *position)
{
	return create_local_entity(type, index, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_END);
}

// In other modes it returns null without reading an index from the stream.
entity *allocate_unpacked_mobile(int type, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return nullptr;
	entity *en = allocate_local_entity(type, unpack_entity_index());
	// Marks the stream as failed, which also stops loops that test for overflow, such as the one
	// in unpack_mobile_sound_effects.
	if (!en)
		set_unpack_buffer_overflow();
	return en;
}

// Ties each list type to the armed_mobile member that holds it, so type must be one whose data is
// an armed_mobile.
void install_armed_mobile_lists(int type)
{
	install_list_root<armed_mobile, &armed_mobile::launched_weapon_root>(type, LIST_TYPE_LAUNCHED_WEAPON);
	install_list_root<armed_mobile, &armed_mobile::task_dependent_root>(type, LIST_TYPE_TASK_DEPENDENT);
	install_list_root<armed_mobile, &armed_mobile::waypoint_root>(type, LIST_TYPE_WAYPOINT);
	install_list_link<armed_mobile, &armed_mobile::current_waypoint_link>(type, LIST_TYPE_CURRENT_WAYPOINT);
	install_list_link<armed_mobile, &armed_mobile::gunship_target_link>(type, LIST_TYPE_GUNSHIP_TARGET);
	install_list_link<armed_mobile, &armed_mobile::keysite_member_link>(type, LIST_TYPE_KEYSITE_MEMBER);
	install_list_link<armed_mobile, &armed_mobile::member_link>(type, LIST_TYPE_MEMBER);
	install_list_link<armed_mobile, &armed_mobile::view_link>(type, LIST_TYPE_VIEW);
}

// The mobile leaves its lists and the planner and front end drop it before the memory is freed, so
// en must not be used afterwards. The launched weapon, task dependent and waypoint children are
// not touched here.
void finish_armed_mobile_destroy(entity *en)
{
	// These are the five links set up by install_armed_mobile_lists; a link added there belongs
	// here too, or its parent would keep a pointer to freed memory.
	for (int list_type : {LIST_TYPE_KEYSITE_MEMBER, LIST_TYPE_CURRENT_WAYPOINT, LIST_TYPE_GUNSHIP_TARGET, LIST_TYPE_MEMBER, LIST_TYPE_VIEW})
		leave_mobile_parent(en, list_type);
	release_mobile_lists(en);
	get_planner_functions().forget_planner_view_entity(en);
	get_front_end_record_functions().forget_debriefing_entity(en);
	free_local_entity(en);
}
