// The aircraft's share of saved games and join transfers.

#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/mb_armed_record.h"

namespace {

// Both directions hand this one table to the field walkers, so a row added, removed or moved
// changes the written and the read layout together.
const packed_field<aircraft> aircraft_list_rows[] = {
	packed_list_root<aircraft>(LIST_TYPE_AIRCREW, &aircraft::aircrew_root, 1),
	packed_list_root<aircraft>(LIST_TYPE_TASK_DEPENDENT, &aircraft::task_dependent_root, 1, ARMED_STREAM_SAVED),
	packed_list_root<aircraft>(LIST_TYPE_LAUNCHED_WEAPON, &aircraft::launched_weapon_root, 1),
	packed_list_root<aircraft>(LIST_TYPE_WAYPOINT, &aircraft::waypoint_root),
	packed_list_link<aircraft>(LIST_TYPE_KEYSITE_MEMBER, &aircraft::keysite_member_link),
	packed_list_link<aircraft>(LIST_TYPE_CURRENT_WAYPOINT, &aircraft::current_waypoint_link, 1, ARMED_STREAM_SAVED),
	packed_list_link<aircraft>(LIST_TYPE_MEMBER, &aircraft::member_link),
};

}  // namespace

// The order of the calls is the record's layout: mobile data, shape, list rows, state,
// undercarriage, weapons. The unpacking function must take the values in the same order.
void pack_aircraft_data(entity *en, aircraft *raw, int pack_mode)
{
	// Any other mode writes nothing. The reading side makes the same test, so both skip the record
	// together.
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	pack_mobile_data(en, &raw->mob, pack_mode);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->object_3d_shape);
	pack_fields(en, raw, aircraft_list_rows, armed_mobile_stream(pack_mode));

	// The operational state is a bit field inside flags. It is cut out and shifted down to a plain
	// number here, and the reader gets the same mask and shift to put it back.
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

	// The shape is read before the list rows because it was written there.
	unpack_armed_mobile_shape(en, raw);
	unpack_fields(en, raw, aircraft_list_rows, armed_mobile_stream(pack_mode));

	unpack_armed_mobile_state(en, raw, AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK, AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT, saved_game);
	raw->undercarriage_state = unpack_float_value(en, FLOAT_TYPE_UNDERCARRIAGE_STATE);
	unpack_armed_mobile_weapons(en, raw, saved_game, pack_mode == PACK_MODE_JOIN_TRANSFER, check_aircraft_weapon_config_type);
}
