// The vehicle's share of saved games and join transfers.

#include "engine/3d/3d_object_names.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"

void pack_vehicle_data(entity *en, vehicle *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	pack_mobile_data(en, &raw->mob, pack_mode);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->object_3d_shape);
	if (saved_game)
		pack_optional_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	pack_optional_list_root(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_root);
	pack_optional_list_root(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_root);
	pack_list_root(en, LIST_TYPE_WAYPOINT, &raw->waypoint_root);
	pack_optional_list_link(en, LIST_TYPE_KEYSITE_MEMBER, &raw->keysite_member_link);
	if (saved_game)
		pack_optional_list_link(en, LIST_TYPE_CURRENT_WAYPOINT, &raw->current_waypoint_link);
	pack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	pack_optional_list_link(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_link);

	const int state = get_vehicle_operational_state(raw);
	pack_int_value(en, INT_TYPE_OPERATIONAL_STATE, state);
	if (state == OPERATIONAL_STATE_LANDED)
		pack_float_value(en, FLOAT_TYPE_LOADING_DOOR_STATE, raw->loading_door_state);
	if (saved_game)
	{
		pack_float_value(en, FLOAT_TYPE_DEATH_TIMER, raw->death_timer);
		pack_float_value(en, FLOAT_TYPE_TARGET_SCAN_TIMER, raw->target_scan_timer);
	}
	pack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, raw->weapon_system_ready_state);
	if (saved_game)
		pack_float_value(en, FLOAT_TYPE_DECOY_RELEASE_TIMER, raw->decoy_release_timer);

	pack_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, raw->weapon_config_type);
	pack_weapon_packages(en, raw->weapon_config_type, raw->weapon_package_status_array);

	pack_int_value(en, INT_TYPE_SELECTED_WEAPON, raw->selected_weapon);
	pack_int_value(en, INT_TYPE_FORMATION_POSITION, get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION));
	pack_int_value(en, INT_TYPE_LIGHTS_ON, get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON));
	pack_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, get_local_entity_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER));
	pack_int_value(en, INT_TYPE_DAMAGE_LEVEL, raw->damage_level);
}

void unpack_vehicle_data(entity *en, vehicle *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	unpack_mobile_data(en, &raw->mob, pack_mode);
	// a sub type outside the database would be answered from row 0 without this
	if (raw->mob.sub_type < 0 || raw->mob.sub_type >= NUM_ENTITY_SUB_TYPE_VEHICLES)
	{
		set_unpack_buffer_overflow();
		raw->mob.sub_type = 0;
	}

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

	if (saved_game)
		unpack_optional_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	unpack_optional_list_root(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_root);
	unpack_optional_list_root(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_root);
	unpack_list_root(en, LIST_TYPE_WAYPOINT, &raw->waypoint_root);
	unpack_optional_list_link(en, LIST_TYPE_KEYSITE_MEMBER, &raw->keysite_member_link);
	if (saved_game)
		unpack_optional_list_link(en, LIST_TYPE_CURRENT_WAYPOINT, &raw->current_waypoint_link);
	unpack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	unpack_optional_list_link(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_link);

	int state = unpack_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	// a state no packer writes would end the program at its first query
	if (state >= NUM_OPERATIONAL_STATE_TYPES)
	{
		set_unpack_buffer_overflow();
		state = OPERATIONAL_STATE_UNKNOWN;
	}
	raw->flags = (raw->flags & ~(unsigned int)VEHICLE_FLAG_OPERATIONAL_STATE_MASK) |
				 (((unsigned int)state << VEHICLE_FLAG_OPERATIONAL_STATE_SHIFT) & VEHICLE_FLAG_OPERATIONAL_STATE_MASK);
	if (state == OPERATIONAL_STATE_LANDED)
		raw->loading_door_state = unpack_float_value(en, FLOAT_TYPE_LOADING_DOOR_STATE);
	if (saved_game)
	{
		raw->death_timer = unpack_float_value(en, FLOAT_TYPE_DEATH_TIMER);
		raw->target_scan_timer = unpack_float_value(en, FLOAT_TYPE_TARGET_SCAN_TIMER);
	}
	raw->weapon_system_ready_state = unpack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE);
	if (saved_game)
		raw->decoy_release_timer = unpack_float_value(en, FLOAT_TYPE_DECOY_RELEASE_TIMER);

	raw->weapon_config_type = unpack_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
	raw->weapon_package_status_array = unpack_weapon_packages(en, raw->weapon_config_type, raw->weapon_package_status_array);
	set_weapon_package_3d_object_state(en);

	raw->selected_weapon = unpack_int_value(en, INT_TYPE_SELECTED_WEAPON);
	set_local_entity_raw_int_value(en, INT_TYPE_FORMATION_POSITION, unpack_int_value(en, INT_TYPE_FORMATION_POSITION));
	set_local_entity_raw_int_value(en, INT_TYPE_LIGHTS_ON, unpack_int_value(en, INT_TYPE_LIGHTS_ON));
	set_local_entity_raw_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, unpack_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER));
	raw->damage_level = unpack_int_value(en, INT_TYPE_DAMAGE_LEVEL);
	raw->weapon_vector = {0.0f, 0.0f, 1.0f};
	raw->weapon_to_target_vector = {0.0f, 0.0f, -1.0f};
}

// The attached smoke lists' indices travel with a join so that every machine gives the
// same lists the same records; a saved game makes them again.
void pack_vehicle_smoke_list_attachments(entity *en, const vehicle_smoke_attachment *rows, int row_count, int pack_mode)
{
	vehicle *raw = get_vehicle_data(en);
	if (pack_mode != PACK_MODE_JOIN_TRANSFER || !(raw->mob.flags & MOBILE_FLAG_ALIVE) || !raw->inst3d)
		return;
	entity *smoke = raw->mob.special_effect_root.first_child;
	for (int r = 0; r < row_count; r++)
		for (int id : rows[r].sub_object_types)
		{
			if (id < 0)
				break;
			const int count = count_sub_object_type(raw->inst3d, id) * get_meta_smoke_list_entity_count(rows[r].meta_smoke_list_type);
			for (int i = 0; i < count; i++)
			{
				while (smoke && get_local_entity_type(smoke) != ENTITY_TYPE_SMOKE_LIST)
					smoke = get_local_entity_child_succ(smoke, LIST_TYPE_SPECIAL_EFFECT);
				pack_entity_index(smoke ? get_local_entity_index(smoke) : -1);
				if (smoke)
					smoke = get_local_entity_child_succ(smoke, LIST_TYPE_SPECIAL_EFFECT);
			}
		}
}

void unpack_vehicle_smoke_list_attachments(entity *en, const vehicle_smoke_attachment *rows, int row_count, int pack_mode)
{
	vehicle *raw = get_vehicle_data(en);
	if (!(raw->mob.flags & MOBILE_FLAG_ALIVE) || !raw->inst3d)
		return;
	enum { most_indices = 64 };
	for (int r = 0; r < row_count; r++)
		for (int id : rows[r].sub_object_types)
		{
			if (id < 0)
				break;
			int count = count_sub_object_type(raw->inst3d, id) * get_meta_smoke_list_entity_count(rows[r].meta_smoke_list_type);
			if (count <= 0)
				continue;
			int indices[most_indices];
			for (int i = 0; i < count; i++)
			{
				int index = pack_mode == PACK_MODE_JOIN_TRANSFER ? unpack_entity_index() : -1;
				if (index != -1 && !check_entity_index(index))
				{
					set_unpack_buffer_overflow();
					index = -1;
				}
				if (i < most_indices)
					indices[i] = index;
			}
			queue_meta_smoke_list_attachment(en, rows[r].meta_smoke_list_type, id, indices, count < most_indices ? count : most_indices);
		}
}
