// The helicopter's updates, drawing, messages, the player's gunship and the type master.

#include <cmath>
#include "engine/system/hook_registry.h"
#include <cstring>

#include "engine/3d/3d_scene.h"
#include "engine/dplay/dplay.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/task/task.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_session.h"
#include "source/global/player_view.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/entity/mobile/aircraft/helicop/hc_dynamics.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_main.h"
#include "source/global/avionics_access.h"
#include "source/global/front_end_records.h"
#include "source/global/planner_access.h"

// Runs a helicopter's frame on server and client, draws it, answers its messages and keeps track
// of the one the local player flies. Both updates begin with a shared head that ages timers and
// yields a damage band, then branch on the PLAYER value: 0 is flown by the AI, 1 by the flight
// dynamics, and 2 by the AI only while its auto pilot is on. The gunship pointer is the main
// shared state: drawing, target messages, gunship requests and saved games read it. Changing it
// properly takes an ordered teardown and setup. The type master at the end puts these functions
// into the engine's tables.
void install_helicopter_attribute_functions(int type);
void install_helicopter_lifecycle_functions(int type);

namespace {

// The helicopter the local player holds, or null. set_gunship_entity changes it with full teardown
// and setup, set_raw_gunship_entity changes the pointer alone.
entity *gunship_entity = nullptr;
// One phase serves all helicopters; each adds an offset from its own index when it is read.
float strobe_phase = 0.0f;
// May stay null. It is called on a client only, once the new gunship has been set up locally.
void (*gunship_request_function)(int gunship_type, entity *gunship) = nullptr;
REGISTER_HOOK_TABLE(gunship_request_function, "helicopter: gunship request");

// Checks that the entity's type serves this link before reading it. A null entity gives null, so
// calls can be chained and the result tested once at the end.
entity *served_parent(entity *en, int list_type)
{
	return en && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

// The same guard for the list's root end: null, or a type that does not serve the list, gives null
// and a loop over the children simply does not run.
entity *served_first_child(entity *en, int list_type)
{
	return en && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

// ---- the parts of both updates ----

void terrain_query(helicopter *raw)
{
	get_terrain_elevation(raw->ac.mob.position.x, raw->ac.mob.position.z, &raw->ac.terrain_info);
}

// Makes no test for a living helicopter, so callers check MOBILE_FLAG_ALIVE first.
void articulation(entity *en)
{
	update_aircraft_loading_doors(en);
	update_aircraft_undercarriage(en);
	update_aircraft_weapon_system(en);
}

// The vectors are worked out after the weapon system has its new heading and pitch for this frame.
void weapon_aiming(entity *en)
{
	update_weapon_system_heading_and_pitch(en);
	update_weapon_and_target_vectors(en);
}

// The player's gunship after its flight, on either machine: its state goes out, then a
// living one runs its systems.
void update_gunship_systems(entity *en, helicopter *raw)
{
	transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
	// The caller tested this flag before the flight step, so it is read afresh here.
	if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
	{
		articulation(en);
		weapon_aiming(en);
		get_avionics_access_functions().update_avionics();
		get_player_view_functions().update_cockpits();
		update_aircraft_decoy_release(en);
	}
}

void ai_flight(entity *en, helicopter *raw)
{
	// On the ground the query is skipped and terrain_info keeps its last values; movement runs in
	// either case.
	if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
		terrain_query(raw);
	helicopter_movement(en);
}

// Runs before the updates test for a living helicopter, so sleep and rotor sound carry on after
// death. The band returned is the one at the start of the frame, before any movement.
int common_head(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	// Stops at zero: with 0.02 left and a step of 0.05 the result is 0, not -0.03.
	raw->ac.sleep = std::fmax(raw->ac.sleep - delta_time, 0.0f);
	update_view_interest_level(en);
	update_helicopter_rotor_sound_levels(en);
	return get_aircraft_damage_band(en);
}

// Only the server update calls this. It may destroy the entity, so the caller must not touch it
// afterwards.
void update_dead_helicopter_timer(entity *en, helicopter *raw)
{
	raw->ac.death_timer -= delta_time;
	if (raw->ac.death_timer > 0.0f)
		return;
	// A player's wreck is kept, with its timer held at zero, while an AI helicopter is removed
	// together with its family.
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER))
		raw->ac.death_timer = 0.0f;
	else
		destroy_client_server_entity_family(en);
}

// The hold goes to the whole group, or to the helicopter alone when it has none. Taking a gunship
// passes 1 and leaving it passes 0, so the wingmen's weapons follow the player's arrival and
// departure.
void send_members_weapons_hold(entity *en, int hold)
{
	entity *group = served_parent(en, LIST_TYPE_MEMBER);
	if (!group)
	{
		set_client_server_entity_int_value(en, INT_TYPE_WEAPONS_HOLD, hold);
		return;
	}
	for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
		set_client_server_entity_int_value(member, INT_TYPE_WEAPONS_HOLD, hold);
}

// ---- drawing ----

void draw_local_helicopter_3d_object(entity *en, float)
{
	helicopter *raw = get_helicopter_data(en);
	object_3d_instance *inst = raw->ac.inst3d;
	if (!inst)
		return;
	const int player = en == gunship_entity;
	// From inside the cockpit the player's own exterior is not drawn, and its instance keeps its
	// old position and attitude.
	if (player && get_player_view_functions().get_view_inside_cockpit())
		return;
	// The instance takes the entity's place and attitude before any rotor, door or weapon is posed
	// on it.
	inst->position = raw->ac.mob.position;
	std::memcpy(inst->attitude, raw->ac.mob.attitude, sizeof inst->attitude);
	// A dead helicopter shows damaged rotors even when the rotor flag itself was not set.
	const int broken = (raw->flags & HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED) || !(raw->ac.mob.flags & MOBILE_FLAG_ALIVE);
	if (player)
	{
		if (broken)
			animate_damaged_helicopter_main_rotors(en, 1);
		else
			animate_helicopter_main_rotors(en, 1);
		animate_helicopter_tail_rotors(en);
		// The turret and exterior parts follow the local player's avionics and view, so other
		// helicopters skip both calls.
		get_avionics_access_functions().animate_gunship_eo_turret(inst);
		get_player_view_functions().animate_helicopter_exterior_parts(en);
	}
	else
	{
		if (broken)
			animate_damaged_helicopter_main_rotors(en, 0);
		else
			animate_helicopter_main_rotors(en, 0);
		animate_helicopter_tail_rotors(en);
	}
	draw_aircraft_loading_doors(en);
	draw_aircraft_undercarriage(en);
	draw_aircraft_weapon_system(en);
	finish_aircraft_drawing(en, &raw->ac, get_helicopter_lights_on(en));
}

// Installed in the map table with an empty body, so this entry draws nothing.
void draw_helicopter_on_map(entity *)
{
}

// ---- messages ----

int other_side(int side)
{
	// Side 1 gives 2; anything else, including 0, gives 1.
	return side == 1 ? 2 : 1;
}

// Applies the hit between two readings of the damage band. The level left decides between death
// and a plain hit, and the change of band decides separately whether a kill is credited.
int respond_collision(int, entity *en, entity *sender, entity_argument_reader *args)
{
	const float factor = (float)read_entity_argument_float(args);
	helicopter *raw = get_helicopter_data(en);
	entity *attacker = sender;
	// A weapon's hit is charged to whoever launched it. If the weapon has no launcher link,
	// attacker becomes null, which is why the later uses that need one test it.
	if (sender && get_local_entity_type(sender) == ENTITY_TYPE_WEAPON)
		attacker = served_parent(sender, LIST_TYPE_LAUNCHED_WEAPON);
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	entity *own_force = get_local_force_entity(side);
	entity *other_force = get_local_force_entity(other_side(side));
	const int initial = get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	// Both bands use the same initial level, so a difference between them comes from this hit
	// alone.
	const int band_before = get_aircraft_damage_band_for_levels(raw->ac.damage_level, initial);
	const int damage = damage_entity_with_weapon(en, sender, factor);
	const int band_after = get_aircraft_damage_band_for_levels(raw->ac.damage_level, initial);
	const int player = get_local_entity_int_value(en, INT_TYPE_PLAYER);

	if (raw->ac.damage_level <= 0)
	{
		// A helicopter with value 1 is brought down through the crash dynamics; the others are
		// killed as entities, with a player kill message first when the value is 2.
		if (player == 1)
		{
			if (entity_comms_game.add_player_log_kill)
				entity_comms_game.add_player_log_kill(en);
			gunship_dynamics::crash_dynamics(0, attacker);
		}
		else
		{
			if (player == 2)
				transmit_entity_comms_message(ENTITY_COMMS_PLAYER_KILL, attacker, en);
			kill_client_server_entity(en);
		}
		// Both the loser's force and the opposing one are told; a side without a force is skipped.
		for (entity *force : {own_force, other_force})
			if (force)
				notify_local_entity(FORCE_DESTROYED, force, en, attacker);
		if (attacker)
			react_to_aircraft_destroyed(en, attacker);
	}
	else if (damage > 0 && player)
	{
		gunship_dynamics::damage_dynamics_from_hit_points(en, attacker);
		// Avionics damage comes in three grades by hit points: 99 gives 0, 100 and 299 give 1, and
		// 300 gives 2.
		get_avionics_access_functions().damage_gunship_avionics(en, damage < 100 ? 0 : damage < 300 ? 1 : 2);
		if (attacker)
			react_to_aircraft_hit(en, attacker);
	}

	// Only the hit that crosses into band 2 earns the kill, so further hits on a helicopter
	// already there credit nobody again. The test looks at the band, not at whether damage_level
	// reached zero.
	if (attacker && band_before < 2 && band_after == 2)
	{
		credit_mobile_kill(en, attacker);
		// The extra credit is for one player's helicopter downing another's; hitting oneself does
		// not count.
		if (attacker != en && get_local_entity_type(attacker) == ENTITY_TYPE_HELICOPTER && player && get_local_entity_int_value(attacker, INT_TYPE_PLAYER))
		{
			int count = 0;
			for (entity *crew = get_local_entity_first_child(attacker, LIST_TYPE_AIRCREW); crew; crew = get_local_entity_child_succ(crew, LIST_TYPE_AIRCREW))
			{
				// Each crew member's own total goes up by one. count keeps the last member's new
				// total, or 0 without a crew, and that figure goes out with FORCE_SPECIAL_KILL.
				count = get_local_entity_int_value(crew, INT_TYPE_KILLS) + 1;
				set_client_server_entity_int_value(crew, INT_TYPE_KILLS, count);
			}
			if (other_force)
				notify_local_entity(FORCE_SPECIAL_KILL, other_force, en, count);
		}
	}
	return 1;
}

int respond_articulate_loading_doors(int, entity *en, entity *, entity_argument_reader *)
{
	object_3d_instance *instance = get_helicopter_data(en)->ac.inst3d;
	// The sound plays only when the model really has a loading door part.
	if (instance && find_sub_object_type(instance, HELICOPTER_SUB_OBJECT_LOADING_DOOR, 0, nullptr) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
		play_helicopter_sound(en, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, 0, HELICOPTER_SAMPLE_DOORS, 1.0f, 1, 0);
	return 1;
}

int respond_link_child(int, entity *en, entity *child, entity_argument_reader *args)
{
	const int list_type = read_entity_argument_int(args);
	// Of all the links reported here, only a target with a non-zero threat type, linked to the
	// local gunship, reaches the avionics.
	if (list_type == LIST_TYPE_TARGET && child && en == gunship_entity && get_local_entity_int_value(child, INT_TYPE_THREAT_TYPE))
		get_avionics_access_functions().notify_gunship_new_threat(child);
	return 1;
}

// Carries the helicopter along with the sender as if the two were rigidly joined: its offset from
// the sender is turned by the change of heading and then added to the new position p.
int respond_set_entity_position(int, entity *en, entity *sender, entity_argument_reader *args)
{
	// The arguments come off the reader in a fixed order: position pointer, heading, velocity. The
	// sender of the message must keep to it.
	const vec3d *p = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	const float heading = (float)read_entity_argument_float(args);
	const float velocity = (float)read_entity_argument_float(args);
	if (!p || !sender)
		return 1;
	helicopter *raw = get_helicopter_data(en);
	float h, pitch, roll;
	get_attitude_matrix_angles(raw->ac.mob.attitude, &h, &pitch, &roll);
	// The turn is the new heading less the helicopter's present one, so the present angles must be
	// read before the attitude is rebuilt below.
	const float a = heading - h;
	vec3d from;
	get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &from);
	const float dx = raw->ac.mob.position.x - from.x, dy = raw->ac.mob.position.y - from.y, dz = raw->ac.mob.position.z - from.z;
	// With the helicopter 10 ahead in z (dx 0, dz 10) and a quarter turn, sin is 1 and cos 0, so
	// it ends at p.x + 10 and p.z. Height takes no part in the turn; dy is simply added.
	const vec3d moved = {dz * std::sin(a) + dx * std::cos(a) + p->x, dy + p->y, dz * std::cos(a) - dx * std::sin(a) + p->z};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &moved);
	// Only the heading is replaced; the pitch and roll read above go back in unchanged.
	get_3d_transformation_matrix(raw->ac.mob.attitude, heading, pitch, roll);
	set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, velocity);
	return 1;
}

// ---- the server's answer to a client's gunship request ----

entity *find_free_gunship(int gunship_type)
{
	// Takes the first living match in entity list order that no player holds. The local gunship is
	// excluded by pointer as well as by its PLAYER value.
	const int sub_type = get_gunship_type_sub_type(gunship_type);
	const int side = gunship_type == 0 || gunship_type == 2 ? 1 : 2;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == sub_type &&
			get_local_entity_int_value(en, INT_TYPE_ALIVE) && get_local_entity_int_value(en, INT_TYPE_PLAYER) == 0 &&
			get_local_entity_int_value(en, INT_TYPE_SIDE) == side && en != gunship_entity)
			return en;
	return nullptr;
}

// ---- the helicopters' share of a saved game, after every entity ----

void pack_helicopter_bulk_state(int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME)
		return;
	// A flag goes before each reference so that the reader knows whether one follows. The order,
	// gunship and then planner base, must match unpack_helicopter_bulk_state.
	pack_int_value(nullptr, INT_TYPE_VALID, gunship_entity ? 1 : 0);
	if (gunship_entity)
		pack_entity_safe_ptr(gunship_entity);
	entity *base = get_planner_functions().get_planner_base();
	pack_int_value(nullptr, INT_TYPE_VALID, base ? 1 : 0);
	if (base)
		pack_entity_safe_ptr(base);
}

void unpack_helicopter_bulk_state(int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME)
		return;
	// Reads back exactly what the pack function wrote; a zero flag means no reference follows and
	// the current gunship is left alone.
	if (unpack_int_value(nullptr, INT_TYPE_VALID))
	{
		entity *gunship = unpack_entity_safe_ptr();
		// a file's reference that is no helicopter is no gunship
		if (gunship && get_local_entity_type(gunship) == ENTITY_TYPE_HELICOPTER)
			set_raw_gunship_entity(gunship);
		else if (gunship)
			set_unpack_buffer_overflow();
	}
	if (unpack_int_value(nullptr, INT_TYPE_VALID))
	{
		// The reference is read before it is judged, so the stream stays in step even when it is
		// dropped. A base that is not a keysite of the player's side is ignored without an error.
		entity *base = unpack_entity_safe_ptr();
		if (base && get_local_entity_type(base) == ENTITY_TYPE_KEYSITE && get_local_entity_int_value(base, INT_TYPE_SIDE) == global_options.player_side)
			get_planner_functions().set_planner_base(base);
	}
}

}  // namespace

// ---- updates ----

float get_helicopter_rotor_sound_level(float r)
{
	// Silent up to 36, full from 45, and a straight ramp between: 40.5 gives 4.5 / 9 = 0.5.
	if (r >= 45.0f)
		return 1.0f;
	if (r > 36.0f)
		return (r - 36.0f) / 9.0f;
	return 0.0f;
}

void update_helicopter_rotor_sound_levels(entity *en)
{
	const float level = get_helicopter_rotor_sound_level(get_helicopter_data(en)->main_rotor_rpm);
	for (entity *sound = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); sound; sound = get_local_entity_child_succ(sound, LIST_TYPE_SPECIAL_EFFECT))
	{
		// The list holds other special effects too, and only sound effects have the sub types and
		// amplification used below.
		if (get_local_entity_type(sound) != ENTITY_TYPE_SOUND_EFFECT)
			continue;
		switch (get_local_entity_int_value(sound, INT_TYPE_ENTITY_SUB_TYPE))
		{
			// The loop follows the rotor speed, while the wind up and wind down sounds are held at
			// full level whatever the speed.
			case ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING:
				set_local_entity_float_value(sound, FLOAT_TYPE_AMPLIFICATION, level);
				break;
			case ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP:
			case ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN:
				set_local_entity_float_value(sound, FLOAT_TYPE_AMPLIFICATION, 1.0f);
				break;
			default:
				break;
		}
	}
}

// Winds the rotors down on the ground by 5 per unit of delta_time, so 100 takes 20 units to reach
// zero. In the air it changes nothing.
void update_landed_helicopter_rotor_rpm(entity *en)
{
	if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
		return;
	helicopter *raw = get_helicopter_data(en);
	float rpm = raw->main_rotor_rpm - 5.0f * delta_time;
	rpm = rpm < 0.0f ? 0.0f : rpm > 100.0f ? 100.0f : rpm;
	raw->main_rotor_rpm = rpm;
	// The tail rotor is set from the clamped main rotor value, so the two stay equal on the
	// ground.
	raw->tail_rotor_rpm = rpm;
}

void update_helicopter_weapon_fire(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	update_aircraft_weapon_fire(en, &raw->ac, (raw->flags & HELICOPTER_FLAG_WEAPONS_HOLD) != 0);
}

void set_gunship_transmitting_data(entity *en)
{
	entity *current = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
	// Only a current waypoint whose criteria carry this bit matters; without one the state is left
	// as it was.
	if (!current || !(get_local_entity_int_value(current, INT_TYPE_WAYPOINT_CRITERIA) & 0x100))
		return;
	vec3d p;
	get_local_entity_vec3d(current, VEC3D_TYPE_POSITION, &p);
	// The range is measured in plan view, so height does not count. The value is only ever set to
	// 1 here and must be cleared elsewhere.
	if (get_2d_range(&p, &get_helicopter_data(en)->ac.mob.position) < 500.0f)
		set_client_server_entity_int_value(en, INT_TYPE_TRANSMITTING_DATA, 1);
}

void update_server_helicopter(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	const int band = common_head(en);
	if (!(raw->ac.mob.flags & MOBILE_FLAG_ALIVE))
	{
		// Once in the dead state the helicopter just waits out its timer; until then it is still
		// coming down and needs its death movement.
		if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_DEAD)
			update_dead_helicopter_timer(en, raw);
		else
			helicopter_death_movement(en);
		// Besides ending the dead case, this keeps the code below away from an entity the timer
		// may just have destroyed.
		return;
	}
	// A copy from the start of the frame. It picks the branch below even if the auto pilot is
	// switched off on the way, so code that needs the present state reads the flag again.
	const int auto_pilot = (raw->flags & HELICOPTER_FLAG_AUTO_PILOT) != 0;
	switch (get_local_entity_int_value(en, INT_TYPE_PLAYER))
	{
		case 0:
		{
			// Band 2 is beyond flying: the helicopter falls even though its alive flag is still
			// set.
			if (band == 2)
				helicopter_death_movement(en);
			else
				ai_flight(en, raw);
			entity *group = served_parent(en, LIST_TYPE_MEMBER);
			// Server updates go out only for airborne members of a multiplayer group, and not in
			// the two game types named here.
			if (group && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED &&
				get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP) && gametype != GAME_TYPE_NO_MENU_ENTRY && gametype != GAME_TYPE_SPECIAL)
				transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
			if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
			{
				update_landed_helicopter_rotor_rpm(en);
				update_aircraft_loading_doors(en);
				update_aircraft_undercarriage(en);
				// Arms are worked only by an armed helicopter in the air. The order matters: a
				// target is scanned for, the weapon system moved and aimed, and only then fired.
				if (get_local_entity_int_value(en, INT_TYPE_OFFENSIVE_CAPABILITY) && get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT))
				{
					update_aircraft_target_scan(en);
					update_aircraft_weapon_system(en);
					weapon_aiming(en);
					update_helicopter_weapon_fire(en);
				}
				update_aircraft_decoy_release(en);
			}
			break;
		}
		case 1:
			// Fuel is burnt before the choice of pilot, so auto pilot flight costs fuel too.
			gunship_dynamics::update_dynamics_fuel_consumption();
			if (!auto_pilot)
				gunship_dynamics::update_flight_dynamics();
			else
			{
				// Landing ends the auto pilot, but unless the band is 2 this frame still finishes
				// with the AI flight below.
				if (get_local_entity_int_value(en, INT_TYPE_LANDED))
					gunship_dynamics::set_dynamics_auto_pilot(0);
				if (band == 2)
					gunship_dynamics::set_dynamics_auto_pilot(0);
				else
				{
					ai_flight(en, raw);
					gunship_dynamics::update_player_waypoint_reached();
					// Read again because the landing test above may have switched the auto pilot
					// off. The dynamics take over the entity's state only while the AI is still
					// the pilot.
					if (raw->flags & HELICOPTER_FLAG_AUTO_PILOT)
						gunship_dynamics::set_dynamics_from_entity(en);
				}
			}
			update_gunship_systems(en, raw);
			break;
		case 2:
			if (auto_pilot)
			{
				if (band == 2)
					helicopter_death_movement(en);
				else
					ai_flight(en, raw);
			}
			else if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED)
			{
				// Without auto pilot the server does not move this helicopter; it only watches for
				// its arrival at the waypoint.
				entity *internal = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
				entity *current = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
				if (internal && current)
				{
					vec3d p;
					get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &p);
					// 900 is 30 squared, so the waypoint counts as reached within 30 units in plan
					// view, without a square root.
					if (get_2d_range_squared(&p, &raw->ac.mob.position) < 900.0f)
						notify_local_entity(WAYPOINT_REACHED, current, en, 0.0);
				}
			}
			if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
			{
				articulation(en);
				weapon_aiming(en);
			}
			break;
		default:
			break;
	}
}

void update_client_helicopter(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	const int band = common_head(en);
	if (!(raw->ac.mob.flags & MOBILE_FLAG_ALIVE))
	{
		// A client does nothing more for a dead helicopter: its removal is left to the server,
		// which alone runs the death timer.
		if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD)
			helicopter_death_movement(en);
		return;
	}
	const int auto_pilot = (raw->flags & HELICOPTER_FLAG_AUTO_PILOT) != 0;
	switch (get_local_entity_int_value(en, INT_TYPE_PLAYER))
	{
		case 0:
			ai_flight(en, raw);
			if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
			{
				update_landed_helicopter_rotor_rpm(en);
				update_aircraft_loading_doors(en);
				update_aircraft_undercarriage(en);
				// The client moves and aims the weapons but neither scans for targets nor fires
				// nor releases decoys for an AI helicopter; those steps are in the server update.
				if (get_local_entity_int_value(en, INT_TYPE_OFFENSIVE_CAPABILITY) && get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT))
				{
					update_aircraft_weapon_system(en);
					weapon_aiming(en);
				}
			}
			break;
		case 1:
			// The dynamics calls below take no entity, so they must run only for the helicopter
			// they were set up with.
			if (en != gunship_entity)
				break;
			gunship_dynamics::update_dynamics_fuel_consumption();
			// A sustained launch sound has no end of its own here, so it is paused once fire is no
			// longer held.
			if (!get_avionics_access_functions().get_fire_held() && get_weapon_launch_sound_sustained(en, raw->ac.selected_weapon))
				pause_client_server_weapon_sound_type(en, raw->ac.selected_weapon);
			if (!auto_pilot)
				gunship_dynamics::update_flight_dynamics();
			else
			{
				// On a client, landing under auto pilot shuts the engines down as well as handing
				// back control.
				if (get_local_entity_int_value(en, INT_TYPE_LANDED))
				{
					gunship_dynamics::set_dynamics_engine_shutdown(1);
					gunship_dynamics::set_dynamics_auto_pilot(0);
				}
				if (band == 2)
					gunship_dynamics::set_dynamics_auto_pilot(0);
				else
				{
					ai_flight(en, raw);
					get_front_end_record_functions().update_debriefing_flight_time();
					if (raw->flags & HELICOPTER_FLAG_AUTO_PILOT)
						gunship_dynamics::set_dynamics_from_entity(en);
				}
			}
			update_gunship_systems(en, raw);
			break;
		case 2:
			if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
			{
				articulation(en);
				weapon_aiming(en);
			}
			if (auto_pilot)
				ai_flight(en, raw);
			break;
		default:
			break;
	}
}

// ---- strobes and lights ----

void update_helicopter_strobe_timer(void)
{
	// Advances the shared phase, so it belongs once in a frame; a call for each helicopter would
	// make all of them flash faster.
	strobe_phase = step_light_phase(strobe_phase, delta_time);
}

int get_helicopter_strobe_light_on(entity *en)
{
	// The index spreads helicopters over 16 steps of the cycle, and the light is on for its first
	// tenth. Index 4 adds 0.25; at phase 0.80 that makes 1.05, whose fraction 0.05 is below 0.1,
	// so it is lit.
	const float x = (float)(get_local_entity_index(en) % 16) * 0.0625f + strobe_phase;
	return x - std::floor(x) < 0.1f;
}

int get_helicopter_lights_on(entity *en)
{
	// A player's helicopter follows its own light switch. The others go by the session's day
	// segment, lit in segments 2 and 3; with no session the segment is 0 and they stay dark.
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER))
		return get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON);
	const int segment = (session_entity ? get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE) : 0);
	return segment == 2 || segment == 3;
}

// ---- the player's gunship ----

entity *get_gunship_entity(void)
{
	return gunship_entity;
}

void set_raw_gunship_entity(entity *en)
{
	// Neither the old nor the new helicopter is touched: no cockpit, avionics, dynamics or PLAYER
	// value changes.
	gunship_entity = en;
}

void set_helicopter_gunship_request_function(void (*request)(int gunship_type, entity *gunship))
{
	gunship_request_function = request;
}

// The helicopter must match the gunship type and side chosen in the options and have PLAYER at 0,
// so one already held by a player is refused, the current gunship included.
int check_suitable_gunship_entity(entity *en)
{
	return en && get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER &&
		   get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == get_gunship_type_sub_type(global_options.gunship_type) &&
		   get_local_entity_int_value(en, INT_TYPE_PLAYER) == 0 && get_local_entity_int_value(en, INT_TYPE_ALIVE) &&
		   get_local_entity_int_value(en, INT_TYPE_SIDE) == global_options.player_side;
}

// Hands the local player from one helicopter to another, or to none when en is null. The old one
// is fully released before the new one is set up, because both use the same dynamics, cockpits and
// avionics.
void set_gunship_entity(entity *en)
{
	if (!en)
	{
		if (entity *camera = get_camera_entity())
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_CINEMATIC);
		set_player_pilot_entity(nullptr);
	}
	else
	{
		// Refused before anything has changed, so the player keeps the present gunship.
		if (!check_suitable_gunship_entity(en))
			return;
		if (!get_helicopter_paused())
			reset_mobile_time_acceleration();
	}
	// The setting is saved and switched to 0 for the handover. Each return from here on must put
	// it back, as the three below do.
	const int data_flow = get_comms_data_flow();
	set_comms_data_flow(0);
	entity *old = gunship_entity;
	if (old && gunship_dynamics::get_flight_dynamics_current())
	{
		// The damage lives in the dynamics during flight, so it has to be copied to the entity
		// before they are shut down.
		gunship_dynamics::set_entity_damage_from_dynamics(old);
		gunship_dynamics::deinitialise_flight_dynamics();
	}
	if (old)
	{
		set_client_server_entity_int_value(old, INT_TYPE_PLAYER, 0);
		// A landed helicopter that still has a task goes back to navigating when the player leaves
		// it.
		if (get_local_entity_int_value(old, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_LANDED && get_local_entity_primary_task(old))
			set_client_server_entity_int_value(old, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
		get_player_view_functions().deinitialise_cockpits();
		get_avionics_access_functions().deinitialise_avionics();
		send_members_weapons_hold(old, 0);
	}
	// Moved between teardown and setup, so the steps below already see the new gunship as the
	// current one.
	gunship_entity = en;
	if (!en)
	{
		set_comms_data_flow(data_flow);
		return;
	}
	set_player_gunship_current_waypoint(en);
	set_client_server_entity_int_value(en, INT_TYPE_PLAYER, 2);
	get_avionics_access_functions().initialise_avionics();
	get_player_view_functions().initialise_cockpits();
	gunship_dynamics::initialise_flight_dynamics(en);
	restore_helicopter_rotors(en);
	get_player_view_functions().set_view_mode(17);
	set_external_view_entity(en);
	send_members_weapons_hold(en, 1);
	// A client stops here after asking through the hook. The id, pilot and debriefing steps below
	// are for the server; gunship_assigned records the pilot and debriefing for an assigned
	// gunship.
	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		if (gunship_request_function)
			gunship_request_function(global_options.gunship_type, en);
		set_comms_data_flow(data_flow);
		return;
	}
	const int id = (int)get_direct_play_player_id();
	set_local_entity_int_value(en, INT_TYPE_UNIQUE_ID, id);
	// a gunship without a pilot among its crew still flies; it simply has no pilot record
	entity *pilot = nullptr;
	// The first crew member of sub type 0 is taken as the pilot.
	for (entity *crew = served_first_child(en, LIST_TYPE_AIRCREW); crew; crew = get_local_entity_child_succ(crew, LIST_TYPE_AIRCREW))
		if (get_local_entity_int_value(crew, INT_TYPE_ENTITY_SUB_TYPE) == 0)
		{
			pilot = crew;
			break;
		}
	if (pilot)
	{
		set_client_server_entity_int_value(pilot, INT_TYPE_UNIQUE_ID, id);
		// The pilot's kills start again from zero when a player takes the seat.
		set_client_server_entity_int_value(pilot, INT_TYPE_KILLS, 0);
		set_player_pilot_entity(pilot);
	}
	entity *group = served_parent(en, LIST_TYPE_MEMBER);
	if (entity *task = group ? get_local_group_primary_task(group) : nullptr)
		get_front_end_record_functions().start_mission_debriefing(task);
	set_comms_data_flow(data_flow);
}

void set_player_gunship_current_waypoint(entity *en)
{
	entity *cw = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
	// cw may still be null here; served_parent accepts that, and both are tested together below.
	entity *route = served_parent(cw, LIST_TYPE_WAYPOINT);
	if (!cw || !route)
		return;
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	auto make_current = [&](entity *waypoint) {
		// The helicopter must leave its old waypoint's list before it joins the new one, as it
		// uses the same link for both.
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
	};
	// The route's task type decides where the player starts; for types not listed the current
	// waypoint stays.
	switch (get_local_entity_int_value(route, INT_TYPE_ENTITY_SUB_TYPE))
	{
		case TASK_ENGAGE:
		{
			if (!server)
				break;
			entity *primary = get_local_entity_primary_task(en);
			if (!primary)
				break;
			// Each formation position has its own bit: position 3 gives 8. The first waypoint with
			// that bit in MEMBERS_PURSUING is this helicopter's. If none has it, the waypoint
			// stays but the state still becomes navigating.
			const int bit = 1 << get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION);
			for (entity *wp = served_first_child(primary, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
				if (get_local_entity_int_value(wp, INT_TYPE_MEMBERS_PURSUING) & bit)
				{
					make_current(wp);
					transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, en, wp);
					set_entity_internal_waypoint(en, wp);
					break;
				}
			set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
			break;
		}
		case TASK_LANDING:
		{
			// Follows the landing route to its end, so the player skips the waypoints between. If
			// cw is already the last, it is simply linked again.
			entity *last = cw;
			while (entity *next = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
				last = next;
			make_current(last);
			transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, en, last);
			vec3d p = get_helicopter_data(en)->ac.mob.position;
			// Works on a copy and sets it through the entity call, so the helicopter ends 0.05
			// above where it stood.
			p.y += 0.05f;
			set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
			break;
		}
		case TASK_TAKEOFF:
		case TASK_TAKEOFF_HOLDING:
		{
			// The player leaves the takeoff route early, so the server releases the route this
			// helicopter had locked.
			if (server)
				if (entity *landing = served_parent(route, LIST_TYPE_GENERIC_TASK))
					notify_local_entity(UNLOCK_TAKEOFF_ROUTE, landing, en);
			entity *group = served_parent(en, LIST_TYPE_MEMBER);
			entity *primary = group ? get_local_group_primary_task(group) : nullptr;
			// A missing group or task gives null here too, and then the old waypoint is kept and
			// sent out instead.
			entity *first = served_first_child(primary, LIST_TYPE_WAYPOINT);
			if (first)
			{
				make_current(first);
				transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, en, first);
			}
			else
				transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, en, cw);
			set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
			break;
		}
		default:
			break;
	}
}

entity *find_requested_gunship(int gunship_type, int index)
{
	// Index 0 asks for any free gunship. Any other index names one helicopter, and if that one
	// fails a test the answer is null, not a substitute.
	if (index == 0)
		return find_free_gunship(gunship_type);
	entity *en = get_local_entity_safe_ptr(index);
	if (!en || get_local_entity_type(en) != ENTITY_TYPE_HELICOPTER)
		return nullptr;
	const int sub_type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	// The sub type must lie in the gunship range as well as match the type asked for.
	if (sub_type < AIRCRAFT_AH64D_FALXON_LONGBOW || sub_type > AIRCRAFT_KA52_QUESSA_B || sub_type != get_gunship_type_sub_type(gunship_type))
		return nullptr;
	// the gunship type chooses the side: the western gunships fly for side 1
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	if (side != (gunship_type == 0 || gunship_type == 2 ? 1 : 2))
		return nullptr;
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE) || get_local_entity_int_value(en, INT_TYPE_PLAYER) != 0 || en == gunship_entity)
		return nullptr;
	return en;
}

void gunship_assigned(entity *gunship, entity *pilot)
{
	if (!gunship || get_local_entity_type(gunship) != ENTITY_TYPE_HELICOPTER)
		return;
	// The type follows from the side alone: 0 for side 1 and 1 for any other.
	set_global_gunship_type(get_local_entity_int_value(gunship, INT_TYPE_SIDE) == 1 ? 0 : 1);
	set_raw_gunship_entity(gunship);
	set_player_pilot_entity(pilot);
	entity *group = served_parent(gunship, LIST_TYPE_MEMBER);
	if (entity *task = group ? get_local_group_primary_task(group) : nullptr)
		get_front_end_record_functions().start_mission_debriefing(task);
}

// ---- the type master ----

void overload_helicopter_functions(void)
{
	const int type = ENTITY_TYPE_HELICOPTER;
	set_entity_type_data_size(type, sizeof(helicopter));
	// The aircraft functions go in first so that the helicopter's own entries, set after them, win
	// wherever both fill the same slot.
	overload_aircraft_functions(type);
	install_helicopter_lifecycle_functions(type);
	fn_draw_local_entity_3d_object[type] = draw_local_helicopter_3d_object;
	fn_draw_local_entity_on_map[type] = draw_helicopter_on_map;
	install_helicopter_attribute_functions(type);
	// The table is indexed by comms model, so the same helicopter runs one update on the server
	// and the other on a client.
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_helicopter;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_helicopter;
	set_session_block_functions(SESSION_BLOCK_HELICOPTERS, pack_helicopter_bulk_state, unpack_helicopter_bulk_state);
}

void overload_helicopter_message_responses(void)
{
	const int type = ENTITY_TYPE_HELICOPTER;
	// As above, the aircraft responses come first and the four helicopter ones replace or add to
	// them.
	overload_aircraft_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = respond_collision;
	fn_notify_local_entity[type][ARTICULATE_LOADING_DOORS] = respond_articulate_loading_doors;
	fn_notify_local_entity[type][LINK_CHILD] = respond_link_child;
	fn_notify_local_entity[type][SET_ENTITY_POSITION] = respond_set_entity_position;
}

void install_helicopter_type(void)
{
	// The two overload functions are only handed over for registration here, while the comms hooks
	// below take effect at once.
	register_entity_type_master(overload_helicopter_functions, overload_helicopter_message_responses);
	entity_comms_game.get_gunship_entity = get_gunship_entity;
	entity_comms_game.set_gunship_entity = set_gunship_entity;
	entity_comms_game.restore_helicopter_rotors = restore_helicopter_rotors;
}
