// The aircraft's share of saved games and join transfers.

#include "engine/3d/3d_object_names.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/weapon/weapon.h"

void pack_aircraft_data(entity *en, aircraft *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	pack_mobile_data(en, &raw->mob, pack_mode);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->object_3d_shape);
	pack_optional_list_root(en, LIST_TYPE_AIRCREW, &raw->aircrew_root);
	if (saved_game)
		pack_optional_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	pack_optional_list_root(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_root);
	pack_list_root(en, LIST_TYPE_WAYPOINT, &raw->waypoint_root);
	pack_list_link(en, LIST_TYPE_KEYSITE_MEMBER, &raw->keysite_member_link);
	if (saved_game)
	{
		pack_int_value(en, INT_TYPE_VALID, raw->current_waypoint_link.parent ? 1 : 0);
		if (raw->current_waypoint_link.parent)
			pack_list_link(en, LIST_TYPE_CURRENT_WAYPOINT, &raw->current_waypoint_link);
	}
	pack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);

	const int state = (int)((raw->flags & AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK) >> AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT);
	pack_int_value(en, INT_TYPE_OPERATIONAL_STATE, state);
	if (state == OPERATIONAL_STATE_LANDED)
		pack_float_value(en, FLOAT_TYPE_LOADING_DOOR_STATE, raw->loading_door_state);
	if (saved_game)
	{
		pack_float_value(en, FLOAT_TYPE_DEATH_TIMER, raw->death_timer);
		pack_float_value(en, FLOAT_TYPE_TARGET_SCAN_TIMER, raw->target_scan_timer);
	}
	pack_float_value(en, FLOAT_TYPE_UNDERCARRIAGE_STATE, raw->undercarriage_state);
	pack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, raw->weapon_system_ready_state);
	if (saved_game)
		pack_float_value(en, FLOAT_TYPE_DECOY_RELEASE_TIMER, raw->decoy_release_timer);

	pack_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, raw->weapon_config_type);
	pack_weapon_packages(en, raw->weapon_config_type, raw->weapon_package_status_array);

	pack_int_value(en, INT_TYPE_SELECTED_WEAPON, raw->selected_weapon);
	pack_int_value(en, INT_TYPE_FORMATION_POSITION, get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION));
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
		pack_int_value(en, INT_TYPE_LIGHTS_ON, get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON));
	pack_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, get_local_entity_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER));
	pack_int_value(en, INT_TYPE_DAMAGE_LEVEL, raw->damage_level);
}

void unpack_aircraft_data(entity *en, aircraft *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	unpack_mobile_data(en, &raw->mob, pack_mode);

	// a shape the object database does not hold makes the stream unusable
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

	unpack_optional_list_root(en, LIST_TYPE_AIRCREW, &raw->aircrew_root);
	if (saved_game)
		unpack_optional_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	unpack_optional_list_root(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_root);
	unpack_list_root(en, LIST_TYPE_WAYPOINT, &raw->waypoint_root);
	unpack_list_link(en, LIST_TYPE_KEYSITE_MEMBER, &raw->keysite_member_link);
	if (saved_game && unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_CURRENT_WAYPOINT, &raw->current_waypoint_link);
	unpack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);

	const int state = unpack_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	raw->flags = (raw->flags & ~(unsigned int)AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK) |
				 (((unsigned int)state << AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT) & AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK);
	if (state == OPERATIONAL_STATE_LANDED)
		raw->loading_door_state = unpack_float_value(en, FLOAT_TYPE_LOADING_DOOR_STATE);
	if (saved_game)
	{
		raw->death_timer = unpack_float_value(en, FLOAT_TYPE_DEATH_TIMER);
		raw->target_scan_timer = unpack_float_value(en, FLOAT_TYPE_TARGET_SCAN_TIMER);
	}
	raw->undercarriage_state = unpack_float_value(en, FLOAT_TYPE_UNDERCARRIAGE_STATE);
	raw->weapon_system_ready_state = unpack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE);
	if (saved_game)
		raw->decoy_release_timer = unpack_float_value(en, FLOAT_TYPE_DECOY_RELEASE_TIMER);

	raw->weapon_config_type = unpack_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
	if (!check_aircraft_weapon_config_type(raw->mob.sub_type, raw->weapon_config_type))
	{
		// its packages cannot be read, nor its stations loaded
		report_entity_data_error("%s %d: weapon configuration %d is not one of its own", get_local_entity_type_name(en), get_local_entity_index(en),
			raw->weapon_config_type);
		set_unpack_buffer_overflow();
		raw->weapon_config_type = 0;
	}
	raw->weapon_package_status_array = unpack_weapon_packages(en, raw->weapon_config_type, raw->weapon_package_status_array);
	set_weapon_package_3d_object_state(en);

	raw->selected_weapon = unpack_int_value(en, INT_TYPE_SELECTED_WEAPON);
	set_local_entity_raw_int_value(en, INT_TYPE_FORMATION_POSITION, unpack_int_value(en, INT_TYPE_FORMATION_POSITION));
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
		set_local_entity_raw_int_value(en, INT_TYPE_LIGHTS_ON, unpack_int_value(en, INT_TYPE_LIGHTS_ON));
	set_local_entity_raw_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, unpack_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER));
	raw->damage_level = unpack_int_value(en, INT_TYPE_DAMAGE_LEVEL);
	raw->weapon_vector = {0.0f, 0.0f, 1.0f};
	raw->weapon_to_target_vector = {0.0f, 0.0f, -1.0f};
}
