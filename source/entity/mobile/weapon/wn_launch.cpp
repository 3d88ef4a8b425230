// Weapon launch: every shot of the world, its rounds, sounds, smoke trail, the creation
// message and the co-pilot's ammunition phrases.

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_main.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/effect/effect.h"

namespace {

// Turns a request to fire into a weapon entity, with the sounds, smoke trail, network message and
// speech that go with it. launch_weapon checks the launcher and hands over to
// launch_weapon_worker, which on a client either asks for the shot or builds one it was told
// about, and otherwise decides how many rounds leave in this update. The launcher's burst timer
// and its stored round fraction carry a gun's burst from one update to the next, so the fraction
// is worked out before the timer is set. get_weapon_launch_viewpoint finds where a shot leaves the
// model and takes its rounds off the package.
enum
{
	// These parts nest in the model: a pitch part is looked up below a heading part, and rounds
	// and muzzles below a pitch part.
	SUB_OBJECT_WEAPON_HEADING = 3,
	SUB_OBJECT_WEAPON_PITCH = 30,
	SUB_OBJECT_WEAPON_ROUND = 31,
	SUB_OBJECT_WEAPON_MUZZLE = 33,
	SOUND_LOCALITY_ALL = 0,
	SOUND_LOCALITY_INTERIOR = 1,
	SOUND_LOCALITY_EXTERIOR = 2,
	PHRASE_RADIO_WEAPON_LAUNCHED = 23,
};

// Rounds of each launcher's gun not yet fired: the part of a round the last updates of
// a burst owed, so that a gun keeps its rate whatever the frame rate.
std::vector<float> gun_round_fraction;

// Indexed by the launcher's entity index. Growing the table clears the fraction of every launcher
// and may move the storage, so the returned reference must not be held across a call that could
// grow it.
float &get_gun_round_fraction(entity *launcher)
{
	if ((int)gun_round_fraction.size() < number_of_entities)
		gun_round_fraction.assign((size_t)number_of_entities, 0.0f);
	return gun_round_fraction[(size_t)get_local_entity_index(launcher)];
}

// Decoys get no target, nor does a weapon with the hellfire flight profile while its launcher is
// set to lock on after launch. Other weapons take the launcher's current target.
entity *get_launch_target(entity *launcher, int weapon_type)
{
	const weapon_data &w = weapon_database[weapon_type];
	if (w.decoy_type != WEAPON_DECOY_TYPE_NONE)
		return nullptr;
	if (w.hellfire_flight_profile && get_local_entity_int_value(launcher, INT_TYPE_LOCK_ON_AFTER_LAUNCH))
		return nullptr;
	return get_local_entity_parent(launcher, LIST_TYPE_TARGET);
}

// An index of -1 is passed where this machine decides the shot itself. A client passes the index
// it was sent, so that both sides know the weapon by the same number.
entity *create_weapon(entity *launcher, int weapon_type, int index, int burst_size, entity *target)
{
	return create_local_entity(ENTITY_TYPE_WEAPON, index, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, weapon_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_WEAPON_BURST_SIZE, burst_size, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, launcher, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET,
		target, ENTITY_ATTR_END);
}

// Places the trail at the lowest z of the weapon's bounding box. A shape without a box leaves the
// offset at zero, the weapon's own origin.
vec3d get_smoke_trail_offset(int weapon_type)
{
	vec3d offset = {0.0f, 0.0f, 0.0f};
	if (const object_3d_bounds *box = get_object_3d_bounding_box(weapon_database[weapon_type].default_3d_shape))
		offset.z = box->zmin;
	return offset;
}

void create_launch_sound(entity *launcher, int sub_type, int locality, int looping, int sample)
{
	create_client_server_sound_effect(sub_type, launcher, locality, nullptr, 1.0f, 1, looping, 1, &sample);
}

// A player's launcher gets separate interior and exterior sounds, another launcher just the
// exterior sample with no split by locality. A sample of 0 means that there is no such sound.
void create_launch_sounds(entity *launcher, int weapon_type)
{
	const weapon_data &w = weapon_database[weapon_type];
	// Misc sounds are made afresh for each launch. Other sub types loop, and the worker tries to
	// resume a paused one before it creates another.
	const int looping = w.launch_sound_effect_sub_type != ENTITY_SUB_TYPE_EFFECT_SOUND_MISC;
	if (get_local_entity_int_value(launcher, INT_TYPE_PLAYER))
	{
		if (w.interior_launch_sound_effect)
			create_launch_sound(launcher, w.launch_sound_effect_sub_type, SOUND_LOCALITY_INTERIOR, looping, w.interior_launch_sound_effect);
		if (w.exterior_launch_sound_effect)
			create_launch_sound(launcher, w.launch_sound_effect_sub_type, SOUND_LOCALITY_EXTERIOR, looping, w.exterior_launch_sound_effect);
	}
	else if (w.exterior_launch_sound_effect)
		create_launch_sound(launcher, w.launch_sound_effect_sub_type, SOUND_LOCALITY_ALL, looping, w.exterior_launch_sound_effect);
}

int check_position_in_map_volume(const vec3d *p)
{
	return p->x >= minimum_map_x && p->x <= maximum_map_x && p->y >= minimum_map_y && p->y <= maximum_map_y && p->z >= minimum_map_z &&
		   p->z <= maximum_map_z;
}

void copy_viewpoint(weapon_launch_viewpoint *out, const viewpoint *vp)
{
	out->position = vp->position;
	std::memcpy(out->attitude, vp->attitude, sizeof(matrix3x3));
}

}  // namespace

// Adds the rounds due in this update (rate per minute times seconds over 60) to the fraction owed
// and fires the whole part. At 600 a minute and 0.03 seconds, 0.3 is due each update: the first
// fires 1 and leaves -0.7, the next five reach 0.8 and fire none, and the sixth reaches 1.1, fires
// 1 and leaves 0.1.
int get_weapon_burst_size(entity *launcher, int weapon_type, float frame_time)
{
	const weapon_data &w = weapon_database[weapon_type];
	// A weapon with no rate of fire sends one round per call and leaves the stored fraction alone.
	if (w.rate_of_fire == 0.0f)
		return 1;
	float &owed = get_gun_round_fraction(launcher);
	const int burst_starts = get_local_entity_float_value(launcher, FLOAT_TYPE_WEAPON_BURST_TIMER) == 0.0f;
	// What the previous burst left over must not speed up or delay this one.
	if (burst_starts)
		owed = 0.0f;
	const float rounds = owed + w.rate_of_fire * frame_time / 60.0f;
	int n = (int)rounds;
	// the trigger pulled fires at once; the rounds it fired early are owed back
	if (burst_starts && n < 1)
		n = 1;
	// This goes below zero after an early first round. The cast above truncates toward zero, so a
	// sum of -0.4 gives no rounds, not a negative count.
	owed = rounds - (float)n;
	return n;
}

// The low phrase is chosen just once, on the shot that crosses the limit. With a limit of 4, going
// from 6 to 3 rounds gives low, and going from 3 to 2 gives launched. Running out is tested first,
// so a shot from 6 to 0 gives out.
int get_weapon_launch_phrase(int weapon_type, int rounds_before, int rounds_after)
{
	if (rounds_after < 1)
		return WEAPON_LAUNCH_PHRASE_OUT;
	const int low = weapon_database[weapon_type].weapon_low_rounds;
	if (low < rounds_before && rounds_after <= low)
		return WEAPON_LAUNCH_PHRASE_LOW;
	return WEAPON_LAUNCH_PHRASE_LAUNCHED;
}

// A result of 1 means that the request was passed on, not that a round left: the worker may still
// find the weapon empty or no round due yet.
int launch_weapon(entity *launcher, int weapon_type)
{
	if (!launcher || !get_local_entity_int_value(launcher, INT_TYPE_ALIVE))
		return 0;
	if (!check_weapon_sub_type(weapon_type) || weapon_type == WEAPON_NO_WEAPON)
		return 0;
	launch_weapon_worker(launcher, weapon_type, -1, 0, nullptr);
	if (!(weapon_database[weapon_type].weapon_class & WEAPON_CLASS_DECOY))
	{
		// The force told of the shot is the one opposite the launcher: side 1 gives 2, and other
		// values give 1. Decoys raise no such notice.
		const int side = get_local_entity_int_value(launcher, INT_TYPE_SIDE) == 1 ? 2 : 1;
		if (entity *force = get_local_force_entity(side))
			notify_local_entity(FORCE_FIRE, force, launcher, get_local_entity_parent(launcher, LIST_TYPE_TARGET));
	}
	return 1;
}

// The index, burst size and smoke indices matter to a client building a shot it was told about.
// When this machine decides the shot, it works out its own values and ignores them.
void launch_weapon_worker(entity *launcher, int weapon_type, int weapon_index, int burst_size, const int *smoke_indices)
{
	if (!launcher || !check_weapon_sub_type(weapon_type) || weapon_type == WEAPON_NO_WEAPON)
		return;
	const weapon_data &w = weapon_database[weapon_type];
	entity *target = get_launch_target(launcher, weapon_type);

	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		// With data flow on, the call carries a shot already decided elsewhere, so it is built
		// without checking or counting rounds here. With it off, the client creates nothing and
		// sends a request with index -1.
		if (get_comms_data_flow())
		{
			entity *en = create_weapon(launcher, weapon_type, weapon_index, burst_size, target);
			if (en && w.smoke_trail_type && smoke_indices)
			{
				const vec3d offset = get_smoke_trail_offset(weapon_type);
				// The length comes from the local smoke table, so smoke_indices must hold at least
				// that many entries.
				std::vector<int> indices(smoke_indices, smoke_indices + get_meta_smoke_list_entity_count(w.smoke_trail_type));
				create_local_meta_smoke_list(w.smoke_trail_type, en, &offset, indices.empty() ? nullptr : indices.data());
			}
		}
		else if (check_weapon_available(launcher, weapon_type))
			transmit_entity_comms_message(ENTITY_COMMS_CREATE_WEAPON, nullptr, launcher, weapon_type, -1, burst_size, 0, (const int *)nullptr);
		return;
	}

	// Read before the weapon is created, because the phrase at the end depends on the count on
	// both sides of the shot.
	const int rounds_before = get_weapon_rounds_available(launcher, weapon_type);
	if (rounds_before < 1)
	{
		pause_client_server_weapon_sound_type(launcher, weapon_type);
		return;
	}

	// Both this call and burst_starts need the timer as it was before the shot. Were the timer set
	// first, the burst would not look new, and the immediate first round and the launch sound
	// would be lost.
	const int n = get_weapon_burst_size(launcher, weapon_type, delta_time);
	const int burst_starts = get_local_entity_float_value(launcher, FLOAT_TYPE_WEAPON_BURST_TIMER) == 0.0f;
	if (burst_starts)
		set_local_entity_float_value(launcher, FLOAT_TYPE_WEAPON_BURST_TIMER, w.burst_duration);
	// In mid-burst a short update may owe less than a whole round. Nothing is created or sent
	// then, but the fraction has been kept for the next update.
	if (n < 1)
		return;

	entity *en = create_weapon(launcher, weapon_type, -1, n, target);
	if (!en)
		return;

	// Resuming fails for misc sounds, so those are created on each new burst. A looping sound is
	// created just when there is none to resume.
	if (burst_starts && !resume_client_server_weapon_sound_type(launcher, weapon_type))
		create_launch_sounds(launcher, weapon_type);

	std::vector<int> indices;
	if (w.smoke_trail_type)
	{
		indices.assign((size_t)get_meta_smoke_list_entity_count(w.smoke_trail_type), -1);
		const vec3d offset = get_smoke_trail_offset(weapon_type);
		create_local_meta_smoke_list(w.smoke_trail_type, en, &offset, indices.empty() ? nullptr : indices.data());
	}
	// Sent after the smoke list has been made, so that the message carries the new weapon's index
	// and the smoke indices as they stand after that call.
	transmit_entity_comms_message(ENTITY_COMMS_CREATE_WEAPON, nullptr, launcher, weapon_type, get_local_entity_index(en), n, (int)indices.size(),
		indices.empty() ? nullptr : indices.data());

	const int rounds_after = get_weapon_rounds_available(launcher, weapon_type);
	const int phrase = get_weapon_launch_phrase(weapon_type, rounds_before, rounds_after);
	if (phrase == WEAPON_LAUNCH_PHRASE_OUT)
	{
		// With infinite weapons the configuration type is written back with its own value, and
		// neither the out phrase nor the change of weapon happens.
		if ((session_entity && get_local_entity_int_value(session_entity, INT_TYPE_INFINITE_WEAPONS)))
			set_client_server_entity_int_value(launcher, INT_TYPE_WEAPON_CONFIG_TYPE, get_local_entity_int_value(launcher, INT_TYPE_WEAPON_CONFIG_TYPE));
		else
		{
			play_weapon_out_speech(launcher, weapon_type);
			// Decoys are not in the selection cycle, so running out of them leaves the selected
			// weapon as it is.
			if (w.decoy_type == WEAPON_DECOY_TYPE_NONE)
				set_client_server_entity_int_value(launcher, INT_TYPE_SELECTED_WEAPON, get_next_available_weapon(launcher));
		}
	}
	else if (phrase == WEAPON_LAUNCH_PHRASE_LOW)
		play_weapon_low_speech(launcher, weapon_type);
	else if (entity_comms_game.get_gunship_entity && launcher == entity_comms_game.get_gunship_entity() && is_special_pilot_name())
	{
		int last = -1;
		// Uses the same category and silence, 23 and 8.0, as play_weapon_launched_speech, which
		// this call replaces for the special pilot's gunship.
		play_member_radio_speech(launcher, get_local_entity_int_value(launcher, INT_TYPE_SIDE), 1, -1.0f, 23, 8.0f, 0,
			WEAPON_SPEECH_GROUP, PHRASE_RADIO_WEAPON_LAUNCHED, 0, &last);
	}
	else
		play_weapon_launched_speech(launcher, weapon_type);
}

// Starts from the launcher's own position and attitude, which stand if no usable package or model
// part is found. It also changes state: it hides a round, may start a muzzle flash and reduces the
// package's count, so it must run once per shot.
void get_weapon_launch_viewpoint(entity *launcher, int weapon_type, int burst_size, weapon_launch_viewpoint *vp)
{
	get_local_entity_vec3d(launcher, VEC3D_TYPE_POSITION, &vp->position);
	get_local_entity_attitude_matrix(launcher, vp->attitude);
	auto *status = static_cast<weapon_package_status *>(get_local_entity_ptr_value(launcher, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY));
	const weapon_package *packages = get_weapon_configuration(get_local_entity_int_value(launcher, INT_TYPE_WEAPON_CONFIG_TYPE));
	if (!status || !packages)
		return;
	const int best = get_best_weapon_package(launcher, weapon_type);
	if (best < 0 || status[best].number < 1)
		return;
	const weapon_package &package = packages[best];

	int found = 0;
	if (auto *inst3d = static_cast<object_3d_instance *>(get_local_entity_ptr_value(launcher, PTR_TYPE_INSTANCE_3D_OBJECT)))
	{
		// The instance has to be moved to the launcher first, since the world viewpoints below are
		// worked out from it.
		inst3d->position = vp->position;
		std::memcpy(inst3d->attitude, vp->attitude, sizeof(matrix3x3));
		object_3d_sub_object_search_data heading_part, pitch_part, part;
		if (find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, package.heading_depth, &heading_part) &&
			find_sub_object_type_below(&heading_part, SUB_OBJECT_WEAPON_PITCH, package.pitch_depth, &pitch_part))
		{
			viewpoint world;
			found = 1;
			// Rounds are used from index 0 upwards, so the next one is the number already fired: a
			// package of 8 with 6 left uses index 2. This relies on the count not having been
			// reduced yet.
			if (find_sub_object_type_below(&pitch_part, SUB_OBJECT_WEAPON_ROUND, package.number - status[best].number, &part))
			{
				part.result_sub_object->flags &= (std::uint16_t)~SUB_OBJECT_INSTANCE_VISIBLE;
				get_3d_sub_object_world_viewpoint(part.result_sub_object, &world);
			}
			else if (find_sub_object_type_below(&pitch_part, SUB_OBJECT_WEAPON_MUZZLE, package.muzzle_depth, &part))
			{
				get_3d_sub_object_world_viewpoint(part.result_sub_object, &world);
				// A flash starts just from a timer of zero, so a fast gun does not restart one
				// that is still running.
				if (package.muzzle_flash_type > 0 && package.muzzle_flash_type < NUM_MUZZLE_FLASH_TYPES && status[best].muzzle_flash_timer == 0.0f)
					status[best].muzzle_flash_timer = -muzzle_flash_database[package.muzzle_flash_type].duration;
			}
			else
				get_3d_sub_object_world_viewpoint(pitch_part.result_sub_object, &world);
			copy_viewpoint(vp, &world);
		}
	}
	// A burst may be larger than what is left: 5 rounds from a package holding 3 leaves 0, not -2.
	status[best].number = (short)(status[best].number > burst_size ? status[best].number - burst_size : 0);

	if (found && !check_position_in_map_volume(&vp->position))
	{
		get_local_entity_vec3d(launcher, VEC3D_TYPE_POSITION, &vp->position);
		get_local_entity_attitude_matrix(launcher, vp->attitude);
	}
	// The height limit is left out here, because the terrain lookup needs just x and z within the
	// map. A point below ground is lifted to 1.0 above it.
	if (vp->position.x >= minimum_map_x && vp->position.x <= maximum_map_x && vp->position.z >= minimum_map_z && vp->position.z <= maximum_map_z)
	{
		const float ground = get_terrain_elevation(vp->position.x, vp->position.z, nullptr);
		if (vp->position.y < ground)
			vp->position.y = ground + 1.0f;
	}
}

// Follows the same path through the model as a real launch but fires nothing and stops at the
// pitch part. On a result of 0 the point is left unwritten.
int get_selected_weapon_launch_point(entity *launcher, vec3d *point)
{
	const int weapon_type = get_local_entity_int_value(launcher, INT_TYPE_SELECTED_WEAPON);
	auto *status = static_cast<weapon_package_status *>(get_local_entity_ptr_value(launcher, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY));
	const weapon_package *packages = get_weapon_configuration(get_local_entity_int_value(launcher, INT_TYPE_WEAPON_CONFIG_TYPE));
	auto *inst3d = static_cast<object_3d_instance *>(get_local_entity_ptr_value(launcher, PTR_TYPE_INSTANCE_3D_OBJECT));
	if (!weapon_type || !status || !packages || !inst3d)
		return 0;
	const int best = get_best_weapon_package(launcher, weapon_type);
	if (best < 0 || status[best].number < 1)
		return 0;
	// Written straight into the instance, so the call moves the launcher's 3D object to its
	// present position.
	get_local_entity_vec3d(launcher, VEC3D_TYPE_POSITION, &inst3d->position);
	get_local_entity_attitude_matrix(launcher, inst3d->attitude);
	object_3d_sub_object_search_data heading_part, pitch_part;
	if (!find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, packages[best].heading_depth, &heading_part) ||
		!find_sub_object_type_below(&heading_part, SUB_OBJECT_WEAPON_PITCH, packages[best].pitch_depth, &pitch_part))
		return 0;
	viewpoint world;
	get_3d_sub_object_world_viewpoint(pitch_part.result_sub_object, &world);
	*point = world.position;
	return 1;
}
