// The aircraft's share of saved games and join transfers.

#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/mb_armed_record.h"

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
	pack_armed_mobile_state(en, raw, state, saved_game);
	pack_float_value(en, FLOAT_TYPE_UNDERCARRIAGE_STATE, raw->undercarriage_state);
	pack_armed_mobile_weapons(en, raw, saved_game, pack_mode == PACK_MODE_JOIN_TRANSFER);
}

void unpack_aircraft_data(entity *en, aircraft *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	unpack_mobile_data(en, &raw->mob, pack_mode);

	unpack_armed_mobile_shape(en, raw);

	unpack_optional_list_root(en, LIST_TYPE_AIRCREW, &raw->aircrew_root);
	if (saved_game)
		unpack_optional_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	unpack_optional_list_root(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_root);
	unpack_list_root(en, LIST_TYPE_WAYPOINT, &raw->waypoint_root);
	unpack_list_link(en, LIST_TYPE_KEYSITE_MEMBER, &raw->keysite_member_link);
	if (saved_game && unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_CURRENT_WAYPOINT, &raw->current_waypoint_link);
	unpack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);

	unpack_armed_mobile_state(en, raw, AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK, AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT, saved_game);
	raw->undercarriage_state = unpack_float_value(en, FLOAT_TYPE_UNDERCARRIAGE_STATE);
	unpack_armed_mobile_weapons(en, raw, saved_game, pack_mode == PACK_MODE_JOIN_TRANSFER, check_aircraft_weapon_config_type);
}
