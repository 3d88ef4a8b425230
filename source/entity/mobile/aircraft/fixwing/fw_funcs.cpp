// The fixed wing's attributes, creation, destruction, kill, damage smoke points and packing.

#include <cstring>
#include <vector>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/global/front_end_records.h"
#include "source/global/planner_access.h"


namespace {

// Given as the index where any record will do, as for the aircraft's own waypoint in
// create_campaign_fixed_wing.
constexpr int any_entity_index = -1;

// Reported with __LINE__ when a value type reaches a fixed wing function that has no case for it.
constexpr const char *fw_float_file = "entity\\mobile\\aircraft\\fixwing\\fw_float";
constexpr const char *fw_int_file = "entity\\mobile\\aircraft\\fixwing\\fw_int";

// ---- the damage smoke points: rows of a meta smoke list type and the sub-objects it
// is attached at, each row ended by -1, the table by a row starting with -1 ----

const int fixed_wing_meta_smoke_list_attachments[] = {
	META_SMOKE_LIST_TYPE_LIGHT_DAMAGE, FIXED_WING_SUB_OBJECT_DAMAGE_SMOKE, -1,
	META_SMOKE_LIST_TYPE_MEDIUM_DAMAGE, FIXED_WING_SUB_OBJECT_DAMAGE_SMOKE, -1,
	META_SMOKE_LIST_TYPE_HEAVY_DAMAGE, FIXED_WING_SUB_OBJECT_DAMAGE_SMOKE, -1,
	-1,
};

// The size of a row's points array; read_attachment_rows checks against it before each write, so a
// table row with a third sub-object needs this raised.
enum { MAX_ATTACHMENT_POINTS = 2 };

// One table row unpacked. Only the first point_count points count; the rest stay -1.
struct attachment_row
{
	int meta_smoke_list_type;
	int points[MAX_ATTACHMENT_POINTS];
	int point_count;
};

// The table's rows; a row of more points than a row holds is fatal with the message.
std::vector<attachment_row> read_attachment_rows(const char *too_many)
{
	std::vector<attachment_row> rows;
	const int *p = fixed_wing_meta_smoke_list_attachments;
	// A -1 ends the table only where a row's type would stand; the -1 after the points is consumed
	// by the inner loop's end and the step past it. The first row thus reads as the light damage
	// type, points {96, -1} and point_count 1, and leaves p on the medium damage type.
	while (*p != -1)
	{
		attachment_row row = {*p++, {-1, -1}, 0};
		for (; *p != -1; p++)
		{
			// Checked before the write, so the row's array is full but not overrun when the
			// message goes out.
			if (row.point_count == MAX_ATTACHMENT_POINTS)
				report_fatal_error("%s", too_many);
			row.points[row.point_count++] = *p;
		}
		p++;
		rows.push_back(row);
	}
	return rows;
}

// The smoke list sub type a damage meta smoke list makes: a packed index list names
// only the smoke lists of its own row.
int get_row_smoke_list_sub_type(int meta_smoke_list_type)
{
	switch (meta_smoke_list_type)
	{
		case META_SMOKE_LIST_TYPE_LIGHT_DAMAGE:
			return ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE;
		case META_SMOKE_LIST_TYPE_MEDIUM_DAMAGE:
			return ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE;
		// Heavy damage has no case of its own, so a new kind of row added to the table would be
		// taken for heavy damage until it gets one here.
		default:
			return ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE;
	}
}

// ---- float ----

float get_fixed_wing_float(entity *en, int float_type)
{
	// The installer puts this function only in the afterburner slot, so another type arriving here
	// means a wrong installation; it is reported and reads as 0.
	if (float_type == FLOAT_TYPE_AFTERBURNER_STATE)
		return get_fixed_wing_data(en)->afterburner_state;
	report_invalid_float_type(en, float_type, fw_float_file, __LINE__);
	return 0.0f;
}

void set_fixed_wing_float(entity *en, int float_type, float value)
{
	if (float_type == FLOAT_TYPE_AFTERBURNER_STATE)
		get_fixed_wing_data(en)->afterburner_state = value;
	else
		report_invalid_float_type(en, float_type, fw_float_file, __LINE__);
}

// ---- int ----

int get_side(fixed_wing *raw)
{
	return (int)((raw->ac.mob.flags & MOBILE_FLAG_SIDE_MASK) >> MOBILE_FLAG_SIDE_SHIFT);
}

// Read straight from the record's flags: the field is bits 6 to 10, so flags of 0x140 give (0x140
// & 0x7C0) >> 6 = 5.
int get_operational_state(fixed_wing *raw)
{
	return (int)((raw->ac.flags & AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK) >> AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT);
}

// 0 stands for no icon: a dead or landed aircraft, or one whose side is neither 1 nor 2. The
// cruise velocity from the database picks between the two icons of a side, and a value of exactly
// 300 still takes the slower one.
int get_fixed_wing_map_icon(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	if (!(raw->ac.mob.flags & MOBILE_FLAG_ALIVE) || get_local_entity_int_value(en, INT_TYPE_LANDED))
		return 0;
	const int fast = get_aircraft_database_row(en)->cruise_velocity > 300.0f;
	switch (get_side(raw))
	{
		case 1:
			return fast ? 394 : 392;
		case 2:
			return fast ? 425 : 423;
		default:
			return 0;
	}
}

int get_fixed_wing_int(entity *en, int int_type)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	switch (int_type)
	{
		case INT_TYPE_KILLS:
			return raw->kills;
		case INT_TYPE_2D_SYMBOL_ICON:
			return get_fixed_wing_map_icon(en);
		case INT_TYPE_IDENTIFY_FIXED_WING:
			return 1;
		case INT_TYPE_RADAR_ON:
			// Both conditions must hold: the database row has threat type 3 and the aircraft is
			// linked to a target. Without a target the radar reads as off.
			return get_aircraft_database_row(en)->threat_type == 3 && raw->ac.mob.target_link.parent ? 1 : 0;
		case INT_TYPE_TASK_TARGET_TYPE:
			return 1285;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS:
			return 2;
		default:
			report_invalid_int_type(en, int_type, fw_int_file, __LINE__);
			return 0;
	}
}

// Writes the record alone and leaves the sounds as they are; set_fixed_wing_int is the way in when
// the sounds must follow the state.
void set_fixed_wing_raw_int(entity *en, int int_type, int value)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	switch (int_type)
	{
		case INT_TYPE_KILLS:
			raw->kills = value;
			break;
		case INT_TYPE_OPERATIONAL_STATE:
			// The field is cleared before the new state is put in, so no old bits mix with it and
			// the other flags survive. The last mask keeps a large value out of the neighbouring
			// bits, at the price of cutting it to five: 33 would be stored as 1.
			raw->ac.flags = (raw->ac.flags & ~(unsigned int)AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK) |
							(((unsigned int)value << AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT) & AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK);
			break;
		default:
			report_invalid_int_type(en, int_type, fw_int_file, __LINE__);
			break;
	}
}

// The engines are heard only while the aircraft moves.
void set_fixed_wing_int(entity *en, int int_type, int value)
{
	if (int_type != INT_TYPE_OPERATIONAL_STATE)
	{
		set_fixed_wing_raw_int(en, int_type, value);
		return;
	}
	// The old state must be read before the write below replaces it. Sounds change only on a
	// crossing between moving and not moving, so a step from one moving state to another leaves
	// them alone. A state outside the operational state table is fatal in these lookups.
	const int was_moving = get_operational_state_moving(get_operational_state(get_fixed_wing_data(en)));
	set_fixed_wing_raw_int(en, int_type, value);
	const int moving = get_operational_state_moving(value);
	if (moving && !was_moving)
		resume_fixed_wing_sound(en, FIXED_WING_SOUND_ENGINE, 0);
	else if (!moving && was_moving)
	{
		// The 0 keeps both pauses to this machine; the sounds are paused, not killed, so the
		// engine can be resumed at the next moving state.
		pause_fixed_wing_sound(en, FIXED_WING_SOUND_ENGINE, 0);
		pause_fixed_wing_sound(en, FIXED_WING_SOUND_AFTERBURNER, 0);
	}
}

// ---- creation ----

entity *create_local_fixed_wing_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	fixed_wing *raw = get_fixed_wing_data(en);
	// The defaults go in before the attributes, so that whatever the caller names overrides them.
	initialise_aircraft_record(&raw->ac);

	set_local_entity_attributes(en, attributes);

	// Side and sub type must be settled here, because the database row, the shape, the digits and
	// the force chosen below all depend on them.
	take_aircraft_side_and_type_from_group(&raw->ac);
	// an aircraft must have a row of the database to fly by
	if (raw->ac.mob.sub_type < AIRCRAFT_A10A_THUNDERBOLT || raw->ac.mob.sub_type >= NUM_ENTITY_SUB_TYPE_AIRCRAFT)
		raw->ac.mob.sub_type = AIRCRAFT_A10A_THUNDERBOLT;
	take_armed_mobile_defaults(&raw->ac, get_aircraft_database_row(en));

	// The shape comes from the record, so the instance can be made only after the attributes and
	// defaults are in; the digits in turn are set on this instance.
	raw->ac.inst3d = create_object_3d_instance(raw->ac.object_3d_shape);
	set_fixed_wing_identification_digits(en);

	allocate_armed_mobile_weapon_packages(en, &raw->ac);
	if (entity *force = get_local_force_entity(get_side(raw)))
		add_entity_to_force_info(force, en);

	link_mobile_stored_parent(en, &raw->ac.member_link, LIST_TYPE_MEMBER);
	link_mobile_stored_parent(en, &raw->ac.keysite_member_link, LIST_TYPE_KEYSITE_MEMBER);
	link_mobile_stored_parent(en, &raw->ac.current_waypoint_link, LIST_TYPE_CURRENT_WAYPOINT);
	// The view, sector and update lists come last, when the record they will be used with is
	// complete.
	link_aircraft_view_sector_update(en, &raw->ac);
	return en;
}

void destroy_local_fixed_wing_entity(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	// The children on the lists below are unlinked and not destroyed, so launched weapons and
	// dependent tasks outlive the aircraft.
	release_armed_mobile_instance_and_packages(en, &raw->ac);
	// the internal waypoint goes with its family; a lone destroy leaves it free-standing
	for (int lt : {LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON, LIST_TYPE_WAYPOINT})
		unlink_mobile_children(en, lt);
	finish_armed_mobile_destroy(en);
}

void destroy_local_fixed_wing_family(entity *en)
{
	// The children go first, while the aircraft still holds the lists they are found by. The
	// damage smoke lists hang on the special effect list, so they go here too.
	for (int lt : {LIST_TYPE_WAYPOINT, LIST_TYPE_SPECIAL_EFFECT})
		destroy_mobile_children_families(en, lt, 0);
	destroy_local_entity(en);
}

// The same order as the local family destroy, but with the client-server flag set for the children
// and the client-server destroy for the aircraft itself.
void destroy_server_fixed_wing_family(entity *en)
{
	for (int lt : {LIST_TYPE_WAYPOINT, LIST_TYPE_SPECIAL_EFFECT})
		destroy_mobile_children_families(en, lt, 1);
	destroy_client_server_entity(en);
}

// A client destroys nothing here itself; it only sends the message.
void destroy_client_fixed_wing_family(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

void set_fixed_wing_destroyed_3d_object(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	// With no destroyed shape for the type the old instance stays, digits included. A new shape
	// needs its digits set again.
	if (!take_aircraft_destroyed_shape(en, &raw->ac))
		return;
	set_fixed_wing_identification_digits(en);
}

void kill_local_fixed_wing_entity(entity *en)
{
	fixed_wing *raw = get_fixed_wing_data(en);
	// A second kill of the same aircraft stops here, so the sector counts, the force info and the
	// group's losses are each changed once per aircraft.
	if (!(raw->ac.mob.flags & MOBILE_FLAG_ALIVE))
		return;
	set_fixed_wing_destroyed_3d_object(en);
	if (entity *sector = get_local_entity_parent(en, LIST_TYPE_SECTOR))
		remove_entity_from_sector_counts(sector, en);
	raw->ac.mob.flags &= ~(unsigned int)MOBILE_FLAG_ALIVE;
	if (entity *force = get_local_force_entity(get_side(raw)))
		remove_entity_from_force_info(force, en);
	// The group is reached through the member link, so its loss must be counted before the
	// aircraft leaves the member list further down.
	if (entity *group = raw->ac.member_link.parent)
		set_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES, get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES) + 1);
	// The tasks, the landings and the group's own end are the server's to decide. This too comes
	// before the lists are left, while the aircraft is still a member of its group.
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	if (server)
	{
		notify_killed_mobile_tasks_and_landings(en, nullptr);
		kill_group_left_by_killed_mobile(en);
	}

	for (int lt : {LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON})
		unlink_mobile_children(en, lt);
	for (int lt : {LIST_TYPE_MEMBER, LIST_TYPE_KEYSITE_MEMBER, LIST_TYPE_CURRENT_WAYPOINT})
		leave_mobile_parent(en, lt);
	// Gun sounds as well as engine sounds are killed, on this machine only, since the last
	// argument is 0.
	for (int sub_type : {(int)ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, (int)ENTITY_SUB_TYPE_EFFECT_SOUND_LIGHT_MACHINE_GUN,
			 (int)ENTITY_SUB_TYPE_EFFECT_SOUND_HEAVY_MACHINE_GUN, (int)FIXED_WING_SOUND_ENGINE, (int)FIXED_WING_SOUND_AFTERBURNER})
		kill_fixed_wing_sound(en, sub_type, 0);
	// Both ends of targeting are cut: those that have this aircraft as target lose it, and it
	// gives up its own.
	unlink_mobile_children(en, LIST_TYPE_TARGET);
	leave_mobile_parent(en, LIST_TYPE_TARGET);

	// This goes through the installed setter, so the engine sound rules of set_fixed_wing_int
	// apply to the change to dying as well.
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DYING);
	raw->ac.death_timer = get_mobile_death_delay(en);
	set_local_fixed_wing_afterburner(en, 0);
	add_fixed_wing_death_push(en);
	if (server)
	{
		create_entity_destruction_effects(en);
		// The shot down sample uses the engine's sound sub type, so it must start after the engine
		// sound was killed above; started earlier, it would be killed with it.
		play_fixed_wing_sound(en, FIXED_WING_SOUND_ENGINE, FIXED_WING_SAMPLE_SHOT_DOWN, 1, 1);
	}
	get_planner_functions().forget_planner_view_entity(en);
}

// ---- packing ----

// The damage smoke lists a row packs: the first of the aircraft's smoke lists of the
// row's kind, as many as the row makes.
std::vector<int> get_row_smoke_list_indices(entity *en, const attachment_row &row, int count)
{
	// With a count of 3 and one matching smoke list left, at index 120, the result is {120, -1,
	// -1}. The length is always the count asked for, which lets the reader take a fixed number of
	// indices.
	std::vector<int> indices;
	const int sub_type = get_row_smoke_list_sub_type(row.meta_smoke_list_type);
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child && (int)indices.size() < count;
		 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
		if (get_local_entity_type(child) == ENTITY_TYPE_SMOKE_LIST && get_local_entity_int_value(child, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
			indices.push_back(get_local_entity_index(child));
	// a list that lost some packs free records in their place: the reader takes any
	indices.resize((size_t)count, -1);
	return indices;
}

void pack_fixed_wing_data(entity *en, int pack_mode)
{
	// Any other mode writes nothing at all. From here on the order of the writes is the format:
	// unpack_fixed_wing_data must read the same fields in the same order.
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	fixed_wing *raw = get_fixed_wing_data(en);
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_aircraft_data(en, &raw->ac, pack_mode);
	// A still aircraft costs one flag, and the reader sets both velocity and afterburner to 0. An
	// afterburner state held at zero velocity is therefore not carried over.
	const int still = raw->ac.mob.velocity == 0.0f;
	pack_int_value(en, INT_TYPE_VALID, still);
	if (!still)
	{
		pack_float_value(en, FLOAT_TYPE_HIGH_VELOCITY, raw->ac.mob.velocity);
		pack_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE, raw->afterburner_state);
	}
	// Indices matter only to a joining machine, which must give the smoke lists the same records
	// as here; a saved game leaves them out and its reader asks for any free record. The alive and
	// instance tests must agree with those in the reader, or the two would lose step in the
	// buffer.
	if (pack_mode == PACK_MODE_JOIN_TRANSFER && (raw->ac.mob.flags & MOBILE_FLAG_ALIVE) && raw->ac.inst3d)
	{
		// packed newest first and handed out oldest first: the receiver's list runs the
		// other way
		begin_pack_unordered_run();
		for (const attachment_row &row : read_attachment_rows("FIXWING: Pack meta smoke lists - too many attachment points"))
			for (int i = 0; i < row.point_count; i++)
			{
				// The count itself is not packed. The reader works it out again from the shape and
				// the table, so both sides need the same shape and the same rows.
				const int count = get_sub_object_meta_smoke_list_count(en, row.meta_smoke_list_type, row.points[i]);
				for (int index : get_row_smoke_list_indices(en, row, count))
				{
					begin_pack_unordered_member();
					pack_entity_index(index);
				}
			}
		end_pack_unordered_run();
	}
	pack_mobile_sound_effects(en, pack_mode);
}

void unpack_fixed_wing_data(entity *en, int type, int pack_mode)
{
	(void)en;
	// The entity passed in is not used; the record to fill is the one allocated here.
	en = allocate_unpacked_mobile(type, pack_mode);
	if (!en)
		return;
	fixed_wing *raw = get_fixed_wing_data(en);
	unpack_aircraft_data(en, &raw->ac, pack_mode);
	// The flag means still, not moving: when it is set, no velocity or afterburner value follows
	// in the buffer.
	if (unpack_int_value(en, INT_TYPE_VALID))
	{
		raw->ac.mob.velocity = 0.0f;
		raw->afterburner_state = 0.0f;
	}
	else
	{
		raw->ac.mob.velocity = unpack_float_value(en, FLOAT_TYPE_HIGH_VELOCITY);
		raw->afterburner_state = unpack_float_value(en, FLOAT_TYPE_AFTERBURNER_STATE);
	}
	set_fixed_wing_identification_digits(en);
	// a position off the map would take every sector lookup off it
	bound_position_to_map_volume(&raw->ac.mob.position);
	link_aircraft_view_sector_update(en, &raw->ac);
	const int alive = (raw->ac.mob.flags & MOBILE_FLAG_ALIVE) != 0;
	// A wreck in a join has no indices in the buffer, so it must read none. A wreck in a saved
	// game still gets its lists queued, since nothing is read for them.
	if (raw->ac.inst3d && (pack_mode == PACK_MODE_SAVED_GAME || alive))
		for (const attachment_row &row : read_attachment_rows("FIXWING: Unpack meta smoke lists - too many attachment points"))
			for (int i = 0; i < row.point_count; i++)
			{
				const int count = get_sub_object_meta_smoke_list_count(en, row.meta_smoke_list_type, row.points[i]);
				// In a saved game these stay -1, which leaves the choice of record open when the
				// lists are made.
				std::vector<int> indices((size_t)count, -1);
				if (pack_mode == PACK_MODE_JOIN_TRANSFER)
					for (int &index : indices)
						index = unpack_entity_index();
				// Indices read past the end of the buffer must not be used, so the unpacking stops
				// before they are queued.
				if (get_unpack_buffer_overflow())
					return;
				queue_meta_smoke_list_attachment(en, row.meta_smoke_list_type, row.points[i], indices.data(), count);
			}
	unpack_mobile_sound_effects(en, pack_mode);
}

}  // namespace

// ---- the installers' share here ----

void install_fixed_wing_attribute_functions(int type)
{
	// The plain and the raw setter are the same function, as storing the state has no side effect
	// here; the sounds are handled by the afterburner functions.
	fn_get_local_entity_float_value[type][FLOAT_TYPE_AFTERBURNER_STATE] = get_fixed_wing_float;
	fn_set_local_entity_float_value[type][FLOAT_TYPE_AFTERBURNER_STATE] = set_fixed_wing_float;
	fn_set_local_entity_raw_float_value[type][FLOAT_TYPE_AFTERBURNER_STATE] = set_fixed_wing_float;
	install_client_server_float_value(type, FLOAT_TYPE_AFTERBURNER_STATE);

	fn_get_local_entity_int_value[type][INT_TYPE_KILLS] = get_fixed_wing_int;
	// Both can be changed over the network. The plain setter keeps the engine sounds in step with
	// the state and the raw one only stores.
	for (int t : {INT_TYPE_KILLS, INT_TYPE_OPERATIONAL_STATE})
	{
		fn_set_local_entity_int_value[type][t] = set_fixed_wing_int;
		fn_set_local_entity_raw_int_value[type][t] = set_fixed_wing_raw_int;
		install_client_server_int_value(type, t);
	}
	// Worked out from the record and the database or constant, so only a getter is installed for
	// them.
	for (int t : {INT_TYPE_2D_SYMBOL_ICON, INT_TYPE_IDENTIFY_FIXED_WING, INT_TYPE_RADAR_ON, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_WARHEAD_EFFECTIVE_CLASS})
		fn_get_local_entity_int_value[type][t] = get_fixed_wing_int;
}

void install_fixed_wing_lifecycle_functions(int type)
{
	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);
	fn_create_local_entity[type] = create_local_fixed_wing_entity;
	fn_destroy_local_entity[type] = destroy_local_fixed_wing_entity;
	fn_destroy_local_entity_family[type] = destroy_local_fixed_wing_family;
	// The family destroy depends on the machine's role: the server does the work, while a client
	// passes the message on.
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_fixed_wing_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_fixed_wing_family;
	fn_kill_local_entity[type] = kill_local_fixed_wing_entity;
}

void install_fixed_wing_pack_functions(int type)
{
	// One function serves both pack modes and sorts them out itself.
	fn_pack_local_entity_data[type] = pack_fixed_wing_data;
	fn_unpack_local_entity_data[type] = unpack_fixed_wing_data;
}

// ---- identification and smoke points ----

void set_fixed_wing_identification_digits(entity *en)
{
	// The side must already be known, which is why creation calls this after taking the side from
	// the group. Any side but 1 gets the second set.
	if (get_local_entity_int_value(en, INT_TYPE_SIDE) == 1)
		set_entity_sub_object_number_digits(en, 38, 38, 38, 9, 8);
	else
		set_entity_sub_object_number_digits(en, 38, 38, 38, 11, 10);
}

int get_sub_object_meta_smoke_list_count(entity *en, int meta_smoke_list_type, int sub_object_type)
{
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
	if (!instance || meta_smoke_list_type <= META_SMOKE_LIST_TYPE_NONE || meta_smoke_list_type >= NUM_META_SMOKE_LIST_TYPES)
		return 0;
	// Two matching sub-objects and a meta smoke list of three entities give 6. Packing, unpacking
	// and attaching all size their index lists by this product.
	return count_sub_object_type(instance, sub_object_type) * get_meta_smoke_list_entity_count(meta_smoke_list_type);
}

int create_local_sub_object_meta_smoke_lists(entity *en, int meta_smoke_list_type, int sub_object_type, const int *indices)
{
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
	// The same test as in the count above, so that a case counted as 0 also makes nothing.
	if (!instance || meta_smoke_list_type <= META_SMOKE_LIST_TYPE_NONE || meta_smoke_list_type >= NUM_META_SMOKE_LIST_TYPES)
		return 0;
	// the sub-objects' places in the aircraft's own axes, however it lies now
	matrix3x3 m;
	// The offsets are looked up on the instance, so it is first brought to the entity's present
	// position and attitude; the same matrix then serves to turn the offsets back below.
	get_local_entity_attitude_matrix(en, m);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &instance->position);
	std::memcpy(instance->attitude, m, sizeof instance->attitude);
	const int per_list = get_meta_smoke_list_entity_count(meta_smoke_list_type);
	std::vector<int> slot((size_t)per_list, -1);
	int created = 0;
	vec3d offset;
	object_3d_sub_object_search_data exhaust;
	for (int i = 0; get_sub_object_type_offset(instance, sub_object_type, i, &offset, &exhaust); i++)
	{
		// Each component is the offset's dot product with one row of the attitude matrix, which
		// undoes the aircraft's rotation. With a first row of {0, 0, -1}, an offset of {0, 0, -2}
		// gives a local x of 2. Without this, smoke attached to a banked or turned aircraft would
		// sit beside its smoke point.
		const vec3d local = {offset.x * m[0][0] + offset.y * m[0][1] + offset.z * m[0][2], offset.x * m[1][0] + offset.y * m[1][1] + offset.z * m[1][2],
			offset.x * m[2][0] + offset.y * m[2][1] + offset.z * m[2][2]};
		// The indices run sub-object by sub-object: with three entities per list, the second
		// sub-object takes entries 3 to 5. The caller's array must hold the full count from
		// get_sub_object_meta_smoke_list_count.
		for (int k = 0; k < per_list; k++)
			slot[(size_t)k] = indices ? indices[i * per_list + k] : -1;
		created += create_local_meta_smoke_list_of_width(meta_smoke_list_type, en, &local, get_sub_object_exhaust_width(&exhaust),
			slot.empty() ? nullptr : slot.data());
	}
	return created;
}

void attach_fixed_wing_meta_smoke_lists(entity *en)
{
	for (const attachment_row &row : read_attachment_rows("FIXWING: Attach meta smoke lists - too many attachment points"))
		for (int i = 0; i < row.point_count; i++)
		{
			const int count = get_sub_object_meta_smoke_list_count(en, row.meta_smoke_list_type, row.points[i]);
			// With no such sub-object on the shape there is nothing to make, and no message is
			// sent.
			if (count == 0)
				continue;
			// Made locally first with any free records; the message below then carries the indices
			// actually taken, so the clients can use the same ones.
			create_local_sub_object_meta_smoke_lists(en, row.meta_smoke_list_type, row.points[i], nullptr);
			// the indices taken, in the order the reader makes them
			std::vector<int> indices = get_row_smoke_list_indices(en, row, count);
			transmit_entity_comms_message(ENTITY_COMMS_CREATE_META_SMOKE_LIST_SUB_OBJECT_OFFSET, nullptr, row.meta_smoke_list_type, en, row.points[i], 0, count,
				indices.data());
		}
}

// ---- creation for the campaign world ----

entity *create_campaign_fixed_wing(int index, int sub_type, entity *group, const vec3d *position)
{
	// The attributes are a variable argument list read as type, key and values up to
	// ENTITY_ATTR_END, so their order and number must be kept.
	entity *en = create_client_server_entity(ENTITY_TYPE_FIXED_WING, index, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_END);
	if (!en)
		return nullptr;
	set_aircraft_group_member_number(en);
	// The aircraft's own waypoint, placed where it stands. The velocity is written as a double,
	// which is also what a float becomes in a variable argument list.
	create_client_server_entity(ENTITY_TYPE_WAYPOINT, any_entity_index, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_POSITION_TYPE, 0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	attach_fixed_wing_meta_smoke_lists(en);
	// Both sounds are set up looping but not valid, so they exist without being heard;
	// set_fixed_wing_int resumes the engine when the aircraft first moves.
	play_fixed_wing_sound(en, FIXED_WING_SOUND_ENGINE, get_aircraft_database_row(en)->engine_sounds[0], 0, 1);
	play_fixed_wing_sound(en, FIXED_WING_SOUND_AFTERBURNER, FIXED_WING_SAMPLE_AFTERBURNER, 0, 1);
	fixed_wing *raw = get_fixed_wing_data(en);
	// The terrain information is filled from the position now in the record, so that it is there
	// before the first update.
	get_terrain_elevation(raw->ac.mob.position.x, raw->ac.mob.position.z, &raw->ac.terrain_info);
	return en;
}

entity *create_local_campaign_fixed_wing(int index, int sub_type, entity *group, const vec3d *position)
{
	return create_local_campaign_aircraft(ENTITY_TYPE_FIXED_WING, index, sub_type, group, position);
}
