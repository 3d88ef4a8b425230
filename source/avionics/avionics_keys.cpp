// The key set "common avionics events": what both gunships bind alike. The handlers
// keep no state of their own.

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/entity.h"
#include "source/global/front_end_records.h"
#include "source/global/player_view.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"

namespace
{
// Chaff and flares differ only in the weapon type passed on. Without a gunship the key does
// nothing.
void launch_decoy(int weapon_type)
{
	if (entity *gunship = get_gunship_entity())
		launch_weapon(gunship, weapon_type);
}

void chaff_key(input_event *)
{
	launch_decoy(WEAPON_CHAFF);
}

void flare_key(input_event *)
{
	launch_decoy(WEAPON_FLARE);
}

// Flips the option in place: zero becomes 1 and a nonzero value becomes 0.
void toggle_option(int *flag)
{
	*flag = !*flag;
}

// The options record keeps the co-pilot countermeasures option as its automatic mode.
void cpg_countermeasures_key(input_event *)
{
	toggle_option(&global_options.automatic_mode);
}

void large_hud_key(input_event *)
{
	toggle_option(&global_options.large_hud);
}

void cockpit_rotors_key(input_event *)
{
	toggle_option(&global_options.cockpit_rotors);
}

void fire_extinguisher_key(input_event *)
{
	use_fire_extinguisher();
}

void next_hud_colour_key(input_event *)
{
	select_next_hud_colour();
}

void previous_hud_colour_key(input_event *)
{
	select_previous_hud_colour();
}

void next_salvo_key(input_event *)
{
	select_next_rocket_salvo_size();
}

void previous_salvo_key(input_event *)
{
	select_previous_rocket_salvo_size();
}

void next_waypoint_key(input_event *)
{
	select_next_avionics_waypoint();
}

void previous_waypoint_key(input_event *)
{
	select_previous_avionics_waypoint();
}

void wiper_key(input_event *)
{
	get_player_view_functions().toggle_wiper();
}

void intermittent_wiper_key(input_event *)
{
	get_player_view_functions().toggle_wiper_intermittent();
}

void next_weapon_key(input_event *)
{
	// The search starts from the gunship and its result goes straight into the selection, so the
	// key needs no list of its own.
	if (entity *gunship = get_gunship_entity())
		select_gunship_weapon(get_next_available_weapon(gunship));
}

void previous_weapon_key(input_event *)
{
	if (entity *gunship = get_gunship_entity())
		select_gunship_weapon(get_previous_available_weapon(gunship));
}

void no_weapon_key(input_event *)
{
	if (get_gunship_entity())
		select_gunship_weapon(WEAPON_NO_WEAPON);
}

// Steps from the gunship's current waypoint, to the next one when forward is nonzero and to the
// previous one when it is zero, then moves the group members on the same task with it.
void step_waypoint(int forward)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	entity *current = get_local_entity_parent(gunship, LIST_TYPE_CURRENT_WAYPOINT);
	// Without a current waypoint there is no place on a route to step from.
	if (!current)
		return;
	entity *group = get_local_entity_parent(gunship, LIST_TYPE_MEMBER);
	// Stays null without a group. The comparison with it further down is then never reached, as
	// the loop has no members to visit.
	entity *task = group ? get_local_group_primary_task(group) : nullptr;
	// both directions wrap at the ends of the route
	entity *waypoint = forward ? get_local_entity_next_waypoint(gunship) : get_local_entity_previous_waypoint(gunship);
	if (!waypoint)
		return;
	// Worked out before the loop, while the gunship is still linked to the waypoint it is leaving.
	get_front_end_record_functions().set_debriefing_estimated_time(get_estimated_route_time(gunship, waypoint));
	// The walk follows the member list while the body relinks a different one, the current
	// waypoint list, so the step to the next member stays valid.
	for (entity *member = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr; member;
		 member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
	{
		entity *member_waypoint = get_local_entity_parent(member, LIST_TYPE_CURRENT_WAYPOINT);
		// Members without a waypoint, or whose waypoint belongs to another task, keep their own
		// route. The gunship itself is moved here too, as one of the members.
		if (!member_waypoint || get_local_entity_parent(member_waypoint, LIST_TYPE_WAYPOINT) != task)
			continue;
		// The server changes the waypoint itself and then announces it. Any other machine sends a
		// request for each member and leaves its own lists alone.
		if (get_comms_model() == COMMS_MODEL_SERVER)
		{
			// The member has to leave the old waypoint's child list before it joins the new one,
			// as both use the same list type.
			delete_local_entity_from_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT);
			insert_local_entity_into_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
			set_entity_internal_waypoint(member, waypoint);
			transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, member, waypoint);
		}
		else
			transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT_REQUEST, member, waypoint);
	}
}
}

// Bound to both press and release. A weapon with a rate of fire shoots for as long as fire_held is
// set, while another weapon gets one pending request for each press.
void fire_avionics_weapon_key(input_event *event)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	// The selection is used as an index into weapon_database, so the range is tested first. An out
	// of range selection takes the pending request branch.
	const int valid = weapon >= 0 && weapon < NUM_ENTITY_SUB_TYPE_WEAPONS;
	if (event->state == KEY_STATE_DOWN)
	{
		if (valid && weapon_database[weapon].rate_of_fire != 0.0f)
			fire_held = 1;
		else
			pending_fire_requests++;
	}
	else
	{
		// Only held fire has a weapon sound to pause. After a single shot weapon's press fire_held
		// is still 0 and the release does nothing more.
		if (fire_held && valid)
			pause_client_server_weapon_sound_type(gunship, weapon);
		// Cleared even when the selection is no longer valid, or the gunship would go on firing
		// with the key up.
		fire_held = 0;
	}
}

// Works once, until the flag is cleared by a new start, a repair or clear_fire_extinguisher_used.
// Without flight dynamics the charge is not spent.
void use_fire_extinguisher(void)
{
	if (fire_extinguisher_used || !current_flight_dynamics)
		return;
	// Puts out both engines' fires together. Other damage bits, the engines' own damage included,
	// stay set.
	current_flight_dynamics->damage &= ~(DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE | DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE);
	fire_extinguisher_used = 1;
	apply_dynamics_damage(DYNAMICS_DAMAGE_FIRE_EXTINGUISHER, 0);
}

void select_next_avionics_waypoint(void)
{
	step_waypoint(1);
}

void select_previous_avionics_waypoint(void)
{
	step_waypoint(0);
}

// Binds the shared keys, and needs the gunship to exist already, as without one nothing is bound.
// For the HUD colour, salvo, waypoint and weapon keys the plain key steps forward and left shift
// steps back.
void set_common_avionics_events(void)
{
	if (!get_gunship_entity())
		return;
	set_event(KEY_C, MODIFIER_NONE, KEY_STATE_DOWN, chaff_key);
	set_event(KEY_C, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, cpg_countermeasures_key);
	set_event(KEY_F, MODIFIER_NONE, KEY_STATE_DOWN, flare_key);
	set_event(KEY_F, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, fire_extinguisher_key);
	set_event(KEY_K, MODIFIER_NONE, KEY_STATE_DOWN, next_hud_colour_key);
	set_event(KEY_K, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, previous_hud_colour_key);
	set_event(KEY_K, MODIFIER_LEFT_ALT, KEY_STATE_DOWN, large_hud_key);
	set_event(KEY_R, MODIFIER_LEFT_ALT, KEY_STATE_DOWN, cockpit_rotors_key);
	set_event(KEY_S, MODIFIER_NONE, KEY_STATE_DOWN, next_salvo_key);
	set_event(KEY_S, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, previous_salvo_key);
	set_event(KEY_W, MODIFIER_NONE, KEY_STATE_DOWN, next_waypoint_key);
	set_event(KEY_W, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, previous_waypoint_key);
	set_event(KEY_Y, MODIFIER_NONE, KEY_STATE_DOWN, wiper_key);
	set_event(KEY_Y, MODIFIER_LEFT_ALT, KEY_STATE_DOWN, intermittent_wiper_key);
	// Both key states are needed, because the release is what ends held fire. The first joystick
	// button below is bound in the same way for the same reason.
	set_event(KEY_SPACE, MODIFIER_NONE, KEY_STATE_EITHER, fire_avionics_weapon_key);
	set_event(KEY_BACKSPACE, MODIFIER_NONE, KEY_STATE_DOWN, next_weapon_key);
	set_event(KEY_BACKSPACE, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, previous_weapon_key);
	set_event(KEY_BACKSPACE, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, no_weapon_key);
	set_event(JOYSTICK_BUTTON_ROW, MODIFIER_NONE, KEY_STATE_EITHER, fire_avionics_weapon_key);
	set_event(JOYSTICK_BUTTON_ROW + 1, MODIFIER_NONE, KEY_STATE_DOWN, next_weapon_key);
}
