// Kill credit, the death delay and the aircraft light phases.

#include <cfloat>
#include <cmath>

#include "engine/system/timing.h"
#include "source/entity/mobile/mobile.h"
#include "source/global/game_state.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/pending_modules.h"

namespace {

entity *get_parent_if_served(entity *en, int list_type)
{
	return get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

entity *get_first_child_if_served(entity *en, int list_type)
{
	return get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

}  // namespace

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

float step_light_phase(float phase, float frame_time)
{
	phase += frame_time * 0.5f;
	if (phase >= 1.0f)
		phase -= floorf(phase);
	return phase;
}

void update_aircraft_strobe_timers(void)
{
	pending::update_fixed_wing_strobe_timer();
	update_helicopter_strobe_timer();
}
