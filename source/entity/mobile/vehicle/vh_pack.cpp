// The vehicle's share of saved games and join transfers.

#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"

namespace {

// Packing and unpacking both walk this one table, so the order of its rows is part of the stream
// layout. Moving, adding or removing a row changes what older data would be read as.
const packed_field<vehicle> vehicle_list_rows[] = {
	packed_list_root<vehicle>(LIST_TYPE_TASK_DEPENDENT, &vehicle::task_dependent_root, 1, ARMED_STREAM_SAVED),
	packed_list_root<vehicle>(LIST_TYPE_LAUNCHED_WEAPON, &vehicle::launched_weapon_root, 1),
	packed_list_root<vehicle>(LIST_TYPE_MOVEMENT_DEPENDENT, &vehicle::movement_dependent_root, 1),
	packed_list_root<vehicle>(LIST_TYPE_WAYPOINT, &vehicle::waypoint_root),
	packed_list_link<vehicle>(LIST_TYPE_KEYSITE_MEMBER, &vehicle::keysite_member_link, 1),
	packed_list_link<vehicle>(LIST_TYPE_CURRENT_WAYPOINT, &vehicle::current_waypoint_link, 1, ARMED_STREAM_SAVED),
	packed_list_link<vehicle>(LIST_TYPE_MEMBER, &vehicle::member_link),
	packed_list_link<vehicle>(LIST_TYPE_MOVEMENT_DEPENDENT, &vehicle::movement_dependent_link, 1),
};

}  // namespace

// The order here is mobile data, shape, list rows, state, weapons, and unpack_vehicle_data reads
// in the same order. A step added on one side needs its partner at the same place on the other.
// Other pack modes write nothing.
void pack_vehicle_data(entity *en, vehicle *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	const int saved_game = pack_mode == PACK_MODE_SAVED_GAME;
	pack_mobile_data(en, &raw->mob, pack_mode);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->object_3d_shape);
	pack_fields(en, raw, vehicle_list_rows, armed_mobile_stream(pack_mode));

	pack_armed_mobile_state(en, raw, get_vehicle_operational_state(raw), saved_game);
	pack_armed_mobile_weapons(en, raw, saved_game, 1);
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
		// The stream is marked bad, and row 0 is then used so that the steps after this one still
		// index inside the database.
		set_unpack_buffer_overflow();
		raw->mob.sub_type = 0;
	}

	unpack_armed_mobile_shape(en, raw);
	unpack_fields(en, raw, vehicle_list_rows, armed_mobile_stream(pack_mode));

	// The state was packed as a plain number, so the mask and shift are given here to put it back
	// into its bits of the vehicle's flags.
	unpack_armed_mobile_state(en, raw, VEHICLE_FLAG_OPERATIONAL_STATE_MASK, VEHICLE_FLAG_OPERATIONAL_STATE_SHIFT, saved_game);
	unpack_armed_mobile_weapons(en, raw, saved_game, 1, nullptr);
}

// The attached smoke lists' indices travel with a join so that every machine gives the
// same lists the same records; a saved game makes them again.
void pack_vehicle_smoke_list_attachments(entity *en, const vehicle_smoke_attachment *rows, int row_count, int pack_mode)
{
	vehicle *raw = get_vehicle_data(en);
	// The reader repeats the alive and instance tests, so both ends must agree on them or one
	// would handle indices that the other does not expect.
	if (pack_mode != PACK_MODE_JOIN_TRANSFER || !(raw->mob.flags & MOBILE_FLAG_ALIVE) || !raw->inst3d)
		return;
	entity *smoke = raw->mob.special_effect_root.first_child;
	// packed newest first and handed out oldest first: the receiver's list runs the
	// other way
	begin_pack_unordered_run();
	for (int r = 0; r < row_count; r++)
		for (int id : rows[r].sub_object_types)
		{
			if (id < 0)
				break;
			// One index is sent for every smoke entity on every matching sub object: 2 sub objects
			// with 3 entities per list make 6 indices. The reader works out the same product for
			// itself, as the count is not sent.
			const int count = count_sub_object_type(raw->inst3d, id) * get_meta_smoke_list_entity_count(rows[r].meta_smoke_list_type);
			for (int i = 0; i < count; i++)
			{
				// The special effect list can hold other effects too, and those are stepped over.
				while (smoke && get_local_entity_type(smoke) != ENTITY_TYPE_SMOKE_LIST)
					smoke = get_local_entity_child_succ(smoke, LIST_TYPE_SPECIAL_EFFECT);
				begin_pack_unordered_member();
				// When the list runs out early, -1 is sent in place of an index, so the number of
				// entries still equals the count the reader expects.
				pack_entity_index(smoke ? get_local_entity_index(smoke) : -1);
				if (smoke)
					smoke = get_local_entity_child_succ(smoke, LIST_TYPE_SPECIAL_EFFECT);
			}
		}
	end_pack_unordered_run();
}

// Walks the rows in the same order as the packer. Outside a join nothing is read from the stream,
// and the lists are queued with -1 for every index.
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
				// -1 is a legal "no index". Anything else that fails the check marks the stream
				// bad and is turned into -1, so a wrong index is not passed on.
				if (index != -1 && !check_entity_index(index))
				{
					set_unpack_buffer_overflow();
					index = -1;
				}
				// Every index is read, but only the first 64 are stored. With a count of 70, all
				// 70 leave the stream, which keeps the next field aligned, and 64 are queued.
				if (i < most_indices)
					indices[i] = index;
			}
			queue_meta_smoke_list_attachment(en, rows[r].meta_smoke_list_type, id, indices, count < most_indices ? count : most_indices);
		}
}
