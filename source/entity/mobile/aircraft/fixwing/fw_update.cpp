// The fixed wing's afterburner, damage smoke, lights, drawing, messages, updates and the
// type master.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/3d/3d_scene.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/session/session_calendar.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/camera/camera.h"

// Runs the fixed wing's per-frame update and hooks its behaviour into the entity system. Each
// update ages the sleep timer, then either moves and arms a live aircraft or passes a destroyed
// one to the fall, and the server alone counts a dead wreck down and removes it. The afterburner
// is one float whose whole part is a phase and whose fraction is the progress within it;
// switching, stepping and drawing share that coding. Messages from weapons and waypoints change
// damage, state, smoke and sound. The install function at the end registers the rest, general
// aircraft handlers first and the fixed wing's own over them.
void install_fixed_wing_attribute_functions(int type);
void install_fixed_wing_lifecycle_functions(int type);
void install_fixed_wing_pack_functions(int type);

namespace {

// One phase shared by all fixed wings and stepped in a single place; each aircraft adds its own
// offset when its light is asked for.
float strobe_phase = 0.0f;

entity *served_parent(entity *en, int list_type)
{
	return en && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

int has_afterburner(entity *en)
{
	// An entity may have no 3D instance, in which case it counts as having no afterburner.
	object_3d_instance *instance = get_fixed_wing_data(en)->ac.inst3d;
	return instance && count_sub_object_type(instance, FIXED_WING_SUB_OBJECT_AFTERBURNER) > 0;
}

void switch_afterburner(entity *en, int on, int client_server)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	int sounds_change = 0;
	const float state = get_fixed_wing_afterburner_switched_state(raw->afterburner_state, on, &sounds_change);
	// The shared setter is used when the other machines must learn of the switch; otherwise the
	// field is written directly.
	if (client_server)
		set_client_server_entity_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE, state);
	else
		raw->afterburner_state = state;
	// The state changes even for a shape without an afterburner, but the sounds are swapped just
	// for one that has the part.
	if (!sounds_change || !has_afterburner(en))
		return;
	// The sound that ends is paused and the other resumed, so engine and afterburner take turns.
	pause_fixed_wing_sound(en, on ? FIXED_WING_SOUND_ENGINE : FIXED_WING_SOUND_AFTERBURNER, client_server);
	resume_fixed_wing_sound(en, on ? FIXED_WING_SOUND_AFTERBURNER : FIXED_WING_SOUND_ENGINE, client_server);
}

// ---- drawing ----

void draw_local_fixed_wing_3d_object(entity *en, float)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	object_3d_instance *inst = raw->ac.inst3d;
	if (!inst)
		return;
	// The instance gets the entity's position and attitude before the doors, undercarriage and
	// weapons are posed on it.
	inst->position = raw->ac.mob.position;
	std::memcpy(inst->attitude, raw->ac.mob.attitude, sizeof inst->attitude);
	const float state = raw->afterburner_state;
	const float phase = std::floor(state);
	// Phases 1, 3 and 5 each take a third of the animation. State 3.5 gives (1 + 0.5) / 3, exactly
	// halfway, and state 0 gives the first frame.
	animate_sub_object_type_checked(inst, FIXED_WING_SUB_OBJECT_AFTERBURNER, (std::floor(phase / 2.0f) + (state - phase)) / 3.0f);
	draw_aircraft_loading_doors(en);
	draw_aircraft_undercarriage(en);
	draw_aircraft_weapon_system(en);
	set_aircraft_shadow_flag(en);
	// Without a session the segment counts as day, which leaves the lights off.
	const int segment = session_entity ? get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE) : DAY_SEGMENT_TYPE_DAY;
	const int lights = segment == DAY_SEGMENT_TYPE_DUSK || segment == DAY_SEGMENT_TYPE_NIGHT;
	finish_aircraft_drawing(en, &raw->ac, lights);
}

void draw_fixed_wing_on_map(entity *)
{
}

// ---- messages ----

int other_side(int side)
{
	return side == 1 ? 2 : 1;
}

int respond_collision(int, entity *en, entity *sender, entity_argument_reader *args)
{
	const float factor = (float)read_entity_argument_float(args);
	fixed_wing *raw = get_fixed_wing_data(en);
	entity *attacker = sender;
	// A weapon is traced to the entity that launched it, so reactions and credit go to the
	// shooter. This can come out null, hence the tests on the attacker below.
	if (sender && get_local_entity_type(sender) == ENTITY_TYPE_WEAPON)
		attacker = served_parent(sender, LIST_TYPE_LAUNCHED_WEAPON);
	const int initial = get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	// Both bands are measured around the damage and before any kill, so the credit at the end
	// compares the effect of this hit alone.
	const int band_before = get_aircraft_damage_band_for_levels(raw->ac.damage_level, initial);
	damage_entity_with_weapon(en, sender, factor);
	const int band_after = get_aircraft_damage_band_for_levels(raw->ac.damage_level, initial);
	if (raw->ac.damage_level > 0)
	{
		if (attacker)
			react_to_aircraft_hit(en, attacker);
	}
	else
	{
		const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
		// Both forces hear of the loss before the aircraft is killed, while it is still in its
		// live state. A side without a force is skipped.
		for (entity *force : {get_local_force_entity(side), get_local_force_entity(other_side(side))})
			if (force)
				notify_local_entity(FORCE_DESTROYED, force, en, attacker);
		kill_client_server_entity(en);
		if (attacker)
			react_to_aircraft_destroyed(en, attacker);
	}
	// Credit is given when the aircraft leaves the undamaged band, not at zero damage level, so
	// later hits on an already damaged aircraft earn no second one.
	if (attacker && band_before == 0 && band_after > 0)
		credit_mobile_kill(en, attacker);
	return 1;
}

int respond_lift_off_reached(int, entity *en, entity *, entity_argument_reader *)
{
	// The client does not set the state itself, because the server's setter passes it on.
	if (get_comms_model() == COMMS_MODEL_SERVER)
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF);
	return 1;
}

int respond_start_up_reached(int, entity *en, entity *, entity_argument_reader *)
{
	set_client_server_fixed_wing_afterburner(en, 1);
	return 1;
}

int respond_touch_down_reached(int, entity *en, entity *, entity_argument_reader *)
{
	// Damage smoke is cleared on whichever machine handles the message, while the state and the
	// touch-down sound below come from the server.
	for (int smoke : {ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE})
		clear_entity_smoke_list_generator_state(en, smoke);
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAXIING);
		play_fixed_wing_sound(en, FIXED_WING_SOUND_MISC, FIXED_WING_SAMPLE_TOUCH_DOWN, 1, 0);
	}
	return 1;
}

// ---- the comms' and the session unpack's smoke points ----

int count_sub_object_smoke_lists_from_comms(entity *en, int meta_smoke_list_type, int sub_object_type, int)
{
	// This and the two functions below adapt the shared smoke list calls to the signatures of the
	// hooks; arguments the calls do not need are dropped.
	return get_sub_object_meta_smoke_list_count(en, meta_smoke_list_type, sub_object_type);
}

void create_sub_object_smoke_lists_from_comms(entity *en, int meta_smoke_list_type, int sub_object_type, int, const int *indices)
{
	create_local_sub_object_meta_smoke_lists(en, meta_smoke_list_type, sub_object_type, indices);
}

int create_sub_object_smoke_lists_after_unpack(entity *en, int meta_smoke_list_type, int sub_object_type, const int *indices)
{
	return create_local_sub_object_meta_smoke_lists(en, meta_smoke_list_type, sub_object_type, indices);
}

// ---- updates ----

void update_dead_fixed_wing_timer(entity *en, fixed_wing *raw)
{
	// Removal takes the whole family with it, so the entity must not be used after this call; the
	// server update ends with it.
	raw->ac.death_timer -= delta_time;
	if (raw->ac.death_timer <= 0.0f)
		destroy_client_server_entity_family(en);
}

void common_head(entity *en, fixed_wing *raw)
{
	raw->ac.sleep = std::fmax(raw->ac.sleep - delta_time, 0.0f);
	update_view_interest_level(en);
}

void terrain_query(fixed_wing *raw)
{
	// Movement reads the height stored here instead of looking it up, so this has to run before
	// it.
	get_terrain_elevation(raw->ac.mob.position.x, raw->ac.mob.position.z, &raw->ac.terrain_info);
}

}  // namespace

// ---- afterburner ----

float get_fixed_wing_afterburner_switched_state(float state, int on, int *sounds_change)
{
	*sounds_change = 0;
	// States below 1 are out, 1 to 2 is lighting, 3 to 4 burning and 5 to 6 going out.
	if (on)
	{
		if (state < 1.0f)
		{
			*sounds_change = 1;
			return 1.0f;
		}
		// Relighting while it goes out mirrors the state, so the flame grows again from its
		// present size: 5.25 becomes 1.75.
		return state >= 5.0f ? 7.0f - state : state;
	}
	// Already out or going out, so there is nothing to switch off.
	if (state < 1.0f || state >= 5.0f)
		return state;
	// A burning afterburner starts to go out from the beginning of that phase, and the sounds
	// change over.
	if (state > 2.0f)
	{
		*sounds_change = 1;
		return 5.0f;
	}
	// Switched off while still lighting, it is mirrored the other way: 1.25 becomes 5.75, nearly
	// out, because the flame had hardly grown.
	return 7.0f - state;
}

float step_fixed_wing_afterburner_state(float state, float frame_time)
{
	if (state <= 0.0f)
		return 0.0f;
	float phase = std::floor(state);
	// Progress grows by half the frame time, so a phase lasts two seconds.
	float progress = state - phase + 0.5f * frame_time;
	// A loop, because one long frame can complete more than one phase. Phase 3 repeats itself
	// until it is switched off, 1 leads to 3, and 5 leads to out. From 1.9 a frame of 0.4 gives
	// progress 1.1 and so state 3.1; from 5.9 the same frame gives 0.
	while (progress >= 1.0f)
	{
		progress -= 1.0f;
		if (phase != 3.0f)
			phase += 2.0f;
		if (phase >= 6.0f)
			return 0.0f;
	}
	return phase + progress;
}

void set_local_fixed_wing_afterburner(entity *en, int on)
{
	switch_afterburner(en, on, 0);
}

void set_client_server_fixed_wing_afterburner(entity *en, int on)
{
	switch_afterburner(en, on, 1);
}

void update_fixed_wing_afterburner(entity *en)
{
	// Each machine steps its own copy from the same switched state, without sending the progress.
	fixed_wing *raw = get_fixed_wing_data(en);
	raw->afterburner_state = step_fixed_wing_afterburner_state(raw->afterburner_state, delta_time);
}

// ---- damage, lights ----

void set_fixed_wing_damage_smoke(entity *en, int old_level, int new_level)
{
	// A slow or parked aircraft keeps the smoke it has, as does one whose level did not change.
	if (old_level == new_level || get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY) <= 40.0f)
		return;
	const int initial = get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL);
	// Guards the divisions below.
	if (initial <= 0)
		return;
	const int old_percent = old_level * 100 / initial, new_percent = new_level * 100 / initial;
	struct smoke_step
	{
		int bound;
		int light, medium, heavy;
	};
	// Each row names a percentage of the initial level and the one smoke list that belongs to it.
	static const smoke_step steps[] = {{20, 0, 0, 1}, {35, 0, 1, 0}, {50, 1, 0, 0}};
	const smoke_step *last = nullptr;
	for (const smoke_step &step : steps)
		if (new_percent <= step.bound && old_percent > step.bound)
			last = &step;
	if (!last)
		return;
	const int types[3] = {ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE};
	const int on[3] = {last->light, last->medium, last->heavy};
	// The lists not selected are cleared, so the new smoke replaces the old one.
	for (int i = 0; i < 3; i++)
		if (on[i])
			set_entity_smoke_list_generator_state(en, types[i], 1.0f);
		else
			clear_entity_smoke_list_generator_state(en, types[i]);
}

void add_fixed_wing_death_push(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	// The push is derived from the entity index alone, so a given aircraft gets the same one
	// wherever it is worked out, with nothing to send.
	const unsigned seed = (unsigned)get_local_entity_index(en) * 1103515245u + 12345u;
	const int r = (int)((seed >> 16) & 0x7fff);
	// The size lies between 4 and 7, and the lowest bit picks the side. Index 0 gives seed 12345,
	// whose upper bits are zero, so the size is 4; the seed is odd, so the push is -4.
	float v = (float)r * 3.0f / 32767.0f + 4.0f;
	if (seed & 1)
		v = -v;
	// The first matrix row is the aircraft's sideways axis. Its vertical part is left out, so a
	// banked aircraft is pushed across the ground but not up or down. The push adds to the motion
	// that the fall then carries on.
	raw->ac.mob.motion_vector.x += v * raw->ac.mob.attitude[0][0];
	raw->ac.mob.motion_vector.z += v * raw->ac.mob.attitude[0][2];
}

void update_fixed_wing_strobe_timer(void)
{
	strobe_phase = step_light_phase(strobe_phase, delta_time);
}

int get_fixed_wing_strobe_light_on(entity *en)
{
	// Sixteen offsets spread the flashes over the cycle, and the light is on for a tenth of it.
	// Index 4 at phase 0.8 gives 1.05, whose fraction 0.05 is lit; index 20 flashes together with
	// it.
	const float x = (float)(get_local_entity_index(en) % 16) * 0.0625f + strobe_phase;
	return x - std::floor(x) < 0.1f;
}

// ---- updates ----

void update_fixed_wing_weapon_fire(entity *en)
{
	update_aircraft_weapon_fire(en, &get_fixed_wing_data(en)->ac, 0);
}

// Both machines move a live fixed wing and turn its parts; only the server scans for
// targets and fires.
void update_live_fixed_wing(entity *en, fixed_wing *raw, int server)
{
	// A landed aircraft keeps the terrain data it has; otherwise the lookup comes first, because
	// the movement takes its ground height from it.
	if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
		terrain_query(raw);
	fixed_wing_movement(en);
	update_fixed_wing_afterburner(en);
	update_aircraft_loading_doors(en);
	update_aircraft_undercarriage(en);
	// Weapons are worked on in the air alone, and after the movement, so their angles and vectors
	// start from this frame's position. Firing comes last, once they are up to date.
	if (get_local_entity_int_value(en, INT_TYPE_OFFENSIVE_CAPABILITY) && get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT))
	{
		if (server)
			update_aircraft_target_scan(en);
		update_aircraft_weapon_system(en);
		update_weapon_system_heading_and_pitch(en);
		update_weapon_and_target_vectors(en);
		if (server)
			update_fixed_wing_weapon_fire(en);
	}
}

void update_server_fixed_wing(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	common_head(en, raw);
	const int band = get_aircraft_damage_band(en);
	// Band 2 is handled like a dead aircraft even while the alive flag is set; the fall then kills
	// it when it reaches the ground.
	if ((raw->ac.mob.flags & MOBILE_FLAG_ALIVE) && band != 2)
	{
		update_live_fixed_wing(en, raw, 1);
		update_aircraft_decoy_release(en);
		// In band 1 the aircraft keeps losing 20 at each pulse, never below zero. A level of 15
		// goes to 0 and not to -5.
		if (band == 1 && get_aircraft_pulse_flag())
			set_client_server_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, std::max(raw->ac.damage_level - 20, 0));
		return;
	}
	// The afterburner goes on stepping in a falling aircraft or a wreck, so a flame that is going
	// out can finish.
	update_fixed_wing_afterburner(en);
	if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_DEAD)
		update_dead_fixed_wing_timer(en, raw);
	else
		fixed_wing_death_movement(en);
}

void update_client_fixed_wing(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	common_head(en, raw);
	// The client goes by the alive flag and not by the damage band, and it leaves a dead wreck
	// alone until the server removes it.
	if (raw->ac.mob.flags & MOBILE_FLAG_ALIVE)
	{
		update_live_fixed_wing(en, raw, 0);
	}
	else if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD)
		fixed_wing_death_movement(en);
}

// The crash's sounds go on every machine.
void kill_fixed_wing_engine_sounds(entity *en)
{
	// Both are stopped, since either could be the one playing when the aircraft comes down.
	kill_fixed_wing_sound(en, FIXED_WING_SOUND_AFTERBURNER, 1);
	kill_fixed_wing_sound(en, FIXED_WING_SOUND_ENGINE, 1);
}

void play_fixed_wing_crash_sound(entity *en)
{
	play_fixed_wing_sound(en, FIXED_WING_SOUND_MISC, FIXED_WING_SAMPLE_CRASH, 1, 0);
}

// ---- the sound effects ----

void play_fixed_wing_sound(entity *en, int sound_sub_type, int sample, int valid, int looping)
{
	create_client_server_sound_effect(sound_sub_type, en, 0, nullptr, 1.0f, valid, looping, 1, &sample);
}

// Faded out over half a second.
void pause_fixed_wing_sound(entity *en, int sound_sub_type, int client_server)
{
	if (client_server)
		pause_client_server_entity_sound_type(en, sound_sub_type, 0.5f);
	else
		pause_local_entity_sound_type(en, sound_sub_type, 0.5f);
}

void resume_fixed_wing_sound(entity *en, int sound_sub_type, int client_server)
{
	if (client_server)
		resume_client_server_entity_sound_type(en, sound_sub_type);
	else
		resume_local_entity_sound_type(en, sound_sub_type);
}

void kill_fixed_wing_sound(entity *en, int sound_sub_type, int client_server)
{
	if (client_server)
		kill_client_server_entity_sound_type(en, sound_sub_type);
	else
		kill_local_entity_sound_type(en, sound_sub_type);
}

// ---- the type master ----

void overload_fixed_wing_functions(void)
{
	const int type = ENTITY_TYPE_FIXED_WING;
	set_entity_type_data_size(type, sizeof(fixed_wing));
	// The general aircraft functions go in first, so the fixed wing's own entries below replace
	// them where both exist.
	overload_aircraft_functions(type);
	install_fixed_wing_lifecycle_functions(type);
	fn_draw_local_entity_3d_object[type] = draw_local_fixed_wing_3d_object;
	fn_draw_local_entity_on_map[type] = draw_fixed_wing_on_map;
	install_fixed_wing_attribute_functions(type);
	install_fixed_wing_pack_functions(type);
	// The update table is indexed by the machine's role, which is how server and client come to
	// run different updates.
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_fixed_wing;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_fixed_wing;
}

void overload_fixed_wing_message_responses(void)
{
	const int type = ENTITY_TYPE_FIXED_WING;
	// The general responses come first here too, so the four below take precedence.
	overload_aircraft_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = respond_collision;
	fn_notify_local_entity[type][WAYPOINT_LIFT_OFF_REACHED] = respond_lift_off_reached;
	fn_notify_local_entity[type][WAYPOINT_START_UP_REACHED] = respond_start_up_reached;
	fn_notify_local_entity[type][WAYPOINT_TOUCH_DOWN_REACHED] = respond_touch_down_reached;
}

void install_fixed_wing_type(void)
{
	register_entity_type_master(overload_fixed_wing_functions, overload_fixed_wing_message_responses);
	// smoke lists at sub-objects: the fixed wing's damage smoke points are their first user
	if (!entity_comms_game.get_sub_object_meta_smoke_list_entity_count)
		entity_comms_game.get_sub_object_meta_smoke_list_entity_count = count_sub_object_smoke_lists_from_comms;
	if (!entity_comms_game.create_sub_object_meta_smoke_lists)
		entity_comms_game.create_sub_object_meta_smoke_lists = create_sub_object_smoke_lists_from_comms;
	if (!session_unpack_game.create_sub_object_meta_smoke_lists)
		session_unpack_game.create_sub_object_meta_smoke_lists = create_sub_object_smoke_lists_after_unpack;
}
