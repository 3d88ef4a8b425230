#pragma once
// What the armed records (aircraft and vehicles) do alike with the weapons at hand: the
// creation defaults from the database row, the weapon packages' allocation, the release
// of the instance and packages, and the saved and joined state they keep alike, in the
// order both write it (each type packs its own fields around these pieces).

#include <cstring>

#include "engine/3d/3d_object_names.h"
#include "engine/system/memory.h"
#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_pack_rows.h"

// The streams an armed record travels in, for its rows' stream bits.
enum
{
	ARMED_STREAM_SAVED = 1,
	ARMED_STREAM_JOIN = 2,
};

inline unsigned armed_mobile_stream(int pack_mode)
{
	return pack_mode == PACK_MODE_SAVED_GAME ? ARMED_STREAM_SAVED : ARMED_STREAM_JOIN;
}

// What the creation list left unnamed comes from the row: the shape and the weapon
// configuration; the damage level always does.
template <typename Record, typename Row>
void take_armed_mobile_defaults(Record *raw, const Row *row)
{
	if (raw->object_3d_shape == 0)
		raw->object_3d_shape = row->default_3d_shape;
	if (raw->weapon_config_type == -1)
		raw->weapon_config_type = row->default_weapon_config_type;
	raw->damage_level = row->initial_damage_level;
}

// A fresh array of packages, filled for the current configuration.
template <typename Record>
void allocate_armed_mobile_weapon_packages(entity *en, Record *raw)
{
	const int bytes = NUM_WEAPON_PACKAGES * (int)sizeof(weapon_package_status);
	free_memory(raw->weapon_package_status_array);
	raw->weapon_package_status_array = static_cast<weapon_package_status *>(allocate_memory(bytes));
	std::memset(raw->weapon_package_status_array, 0, (std::size_t)bytes);
	initialise_weapon_package_status(en);
}

// The first step of a destroy: the instance, the packages and the sound channel go.
template <typename Record>
void release_armed_mobile_instance_and_packages(entity *en, Record *raw)
{
	if (raw->inst3d)
		destroy_object_3d_instance(raw->inst3d);
	raw->inst3d = nullptr;
	free_memory(raw->weapon_package_status_array);
	raw->weapon_package_status_array = nullptr;
	release_entity_sound_channel(en);
}

// The operational state, the loading door a landed one has open or shut, and the timers
// only a saved game keeps.
template <typename Record>
void pack_armed_mobile_state(entity *en, const Record *raw, int state, int saved_game)
{
	pack_int_value(en, INT_TYPE_OPERATIONAL_STATE, state);
	if (state == OPERATIONAL_STATE_LANDED)
		pack_float_value(en, FLOAT_TYPE_LOADING_DOOR_STATE, raw->loading_door_state);
	if (saved_game)
	{
		pack_float_value(en, FLOAT_TYPE_DEATH_TIMER, raw->death_timer);
		pack_float_value(en, FLOAT_TYPE_TARGET_SCAN_TIMER, raw->target_scan_timer);
	}
}

// A state no packer writes would end the program at its first query: the stream is
// unusable and the state unknown.
template <typename Record>
void unpack_armed_mobile_state(entity *en, Record *raw, unsigned int state_mask, int state_shift, int saved_game)
{
	int state = unpack_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	if (state >= NUM_OPERATIONAL_STATE_TYPES)
	{
		set_unpack_buffer_overflow();
		state = OPERATIONAL_STATE_UNKNOWN;
	}
	raw->flags = (raw->flags & ~state_mask) | (((unsigned int)state << state_shift) & state_mask);
	if (state == OPERATIONAL_STATE_LANDED)
		raw->loading_door_state = unpack_float_value(en, FLOAT_TYPE_LOADING_DOOR_STATE);
	if (saved_game)
	{
		raw->death_timer = unpack_float_value(en, FLOAT_TYPE_DEATH_TIMER);
		raw->target_scan_timer = unpack_float_value(en, FLOAT_TYPE_TARGET_SCAN_TIMER);
	}
}

// The weapons and the group's order: readiness, decoy timer (saved games), the
// configuration with its packages, the selection, the formation place, the lights
// (where they travel), the member number and the damage.
template <typename Record>
void pack_armed_mobile_weapons(entity *en, const Record *raw, int saved_game, int with_lights)
{
	pack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, raw->weapon_system_ready_state);
	if (saved_game)
		pack_float_value(en, FLOAT_TYPE_DECOY_RELEASE_TIMER, raw->decoy_release_timer);

	pack_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, raw->weapon_config_type);
	pack_weapon_packages(en, raw->weapon_config_type, raw->weapon_package_status_array);

	pack_int_value(en, INT_TYPE_SELECTED_WEAPON, raw->selected_weapon);
	pack_int_value(en, INT_TYPE_FORMATION_POSITION, get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION));
	if (with_lights)
		pack_int_value(en, INT_TYPE_LIGHTS_ON, get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON));
	pack_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, get_local_entity_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER));
	pack_int_value(en, INT_TYPE_DAMAGE_LEVEL, raw->damage_level);
}

// A configuration own_config (when given) refuses is a data error: its packages cannot
// be read, nor its stations loaded.
template <typename Record>
void unpack_armed_mobile_weapons(entity *en, Record *raw, int saved_game, int with_lights, int (*own_config)(int sub_type, int config))
{
	raw->weapon_system_ready_state = unpack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE);
	if (saved_game)
		raw->decoy_release_timer = unpack_float_value(en, FLOAT_TYPE_DECOY_RELEASE_TIMER);

	raw->weapon_config_type = unpack_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
	if (own_config && !own_config(raw->mob.sub_type, raw->weapon_config_type))
	{
		report_entity_data_error("%s %d: weapon configuration %d is not one of its own", get_local_entity_type_name(en), get_local_entity_index(en),
			raw->weapon_config_type);
		set_unpack_buffer_overflow();
		raw->weapon_config_type = 0;
	}
	raw->weapon_package_status_array = unpack_weapon_packages(en, raw->weapon_config_type, raw->weapon_package_status_array);
	set_weapon_package_3d_object_state(en);

	raw->selected_weapon = unpack_int_value(en, INT_TYPE_SELECTED_WEAPON);
	set_local_entity_raw_int_value(en, INT_TYPE_FORMATION_POSITION, unpack_int_value(en, INT_TYPE_FORMATION_POSITION));
	if (with_lights)
		set_local_entity_raw_int_value(en, INT_TYPE_LIGHTS_ON, unpack_int_value(en, INT_TYPE_LIGHTS_ON));
	set_local_entity_raw_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, unpack_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER));
	raw->damage_level = unpack_int_value(en, INT_TYPE_DAMAGE_LEVEL);
	raw->weapon_vector = {0.0f, 0.0f, 1.0f};
	raw->weapon_to_target_vector = {0.0f, 0.0f, -1.0f};
}

// A shape the object database does not hold makes the stream unusable; the record gets
// a new instance of the shape read.
template <typename Record>
void unpack_armed_mobile_shape(entity *en, Record *raw)
{
	const int shape = unpack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	if (shape >= OBJECT_3D_LAST)
	{
		set_unpack_buffer_overflow();
		raw->object_3d_shape = 0;
	}
	else
		raw->object_3d_shape = shape;
	if (raw->inst3d)
		destroy_object_3d_instance(raw->inst3d);
	raw->inst3d = create_object_3d_instance(raw->object_3d_shape);
}
