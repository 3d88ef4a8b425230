// The mobile base's attitude, float, int, list and vec3d operations.

#include <cmath>

#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_update.h"
#include "source/entity/special/task/task_names.h"

namespace {

// Gives the mobile types their shared property accessors: getters and setters that work on the
// entity's mobile record, and the dispatch table entries through which the rest of the program
// reaches them. Velocity, position, motion vector, attitude matrix and flag word are stored;
// heading, pitch and roll are worked out from the matrix when asked for. A plain position write
// goes through set_mobile_position_resectoring, which keeps the sector child list in step with the
// coordinates, while raw writes and pointers bypass it. A type number that an accessor does not
// handle is reported under one of these names. overload_mobile_functions ties the accessors to an
// entity type.
constexpr const char *mb_att_file = "entity\\mobile\\mb_att";
constexpr const char *mb_float_file = "entity\\mobile\\mb_float";
constexpr const char *mb_int_file = "entity\\mobile\\mb_int";
constexpr const char *mb_vec3d_file = "entity\\mobile\\mb_vec3d";

// ---- attitude ----

void get_attitude_matrix(entity *en, matrix3x3 attitude)
{
	const mobile *raw = get_mobile_data(en);
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			attitude[i][j] = raw->attitude[i][j];
}

// Hands out the record's own matrix, not a copy: a write through this pointer changes the attitude
// at once and runs no setter from the dispatch table.
matrix3x3_pointer get_attitude_matrix_ptr(entity *en)
{
	return get_mobile_data(en)->attitude;
}

// Fills both the plain and the raw matrix slots. The elements are stored as given, with no
// renormalising, so the caller must pass a proper rotation or the angles read back later will be
// wrong.
void set_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	mobile *raw = get_mobile_data(en);
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			raw->attitude[i][j] = attitude[i][j];
}

// Rebuilds the whole matrix in place, so an angle the caller wants to keep must be read first and
// passed in again, as set_mobile_float does for pitch and roll.
void set_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	get_3d_transformation_matrix(get_mobile_data(en)->attitude, heading, pitch, roll);
}

void get_attitude_angles(entity *en, float *heading, float *pitch, float *roll)
{
	get_attitude_matrix_angles(get_mobile_data(en)->attitude, heading, pitch, roll);
}

// ---- float ----

float get_mobile_float(entity *en, int float_type)
{
	const mobile *raw = get_mobile_data(en);
	float heading, pitch, roll;
	switch (float_type)
	{
		// Height is the y axis; x and z span the ground.
		case FLOAT_TYPE_ALTITUDE:
			return raw->position.y;
		// The record holds no angles, so all three are derived from the matrix even though one is
		// returned.
		case FLOAT_TYPE_HEADING:
			get_attitude_matrix_angles(raw->attitude, &heading, &pitch, &roll);
			return heading;
		case FLOAT_TYPE_PITCH:
			get_attitude_matrix_angles(raw->attitude, &heading, &pitch, &roll);
			return pitch;
		case FLOAT_TYPE_ROLL:
			get_attitude_matrix_angles(raw->attitude, &heading, &pitch, &roll);
			return roll;
		// The five velocity types share one field: setting one of them changes what the other four
		// read.
		case FLOAT_TYPE_VELOCITY:
		case FLOAT_TYPE_LOW_VELOCITY:
		case FLOAT_TYPE_MEDIUM_VELOCITY:
		case FLOAT_TYPE_HIGH_VELOCITY:
		case FLOAT_TYPE_VERY_HIGH_VELOCITY:
			return raw->velocity;
		default:
			report_invalid_float_type(en, float_type, float_type == FLOAT_TYPE_PITCH || float_type == FLOAT_TYPE_ROLL ? mb_att_file : mb_float_file,
				__LINE__);
			return 0.0f;
	}
}

// Heading and the velocities can be written here. Altitude, pitch and roll can be read but not set
// this way: they fall to the default and are reported.
void set_mobile_float(entity *en, int float_type, float value)
{
	mobile *raw = get_mobile_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_HEADING:
		{
			// only the heading changes: pitch and roll are kept and the type's own
			// matrix store runs
			float heading, pitch, roll;
			get_attitude_matrix_angles(raw->attitude, &heading, &pitch, &roll);
			matrix3x3 m;
			get_3d_transformation_matrix(m, value, pitch, roll);
			set_local_entity_attitude_matrix(en, m);
			break;
		}
		case FLOAT_TYPE_VELOCITY:
		case FLOAT_TYPE_LOW_VELOCITY:
		case FLOAT_TYPE_MEDIUM_VELOCITY:
		case FLOAT_TYPE_HIGH_VELOCITY:
		case FLOAT_TYPE_VERY_HIGH_VELOCITY:
			raw->velocity = value;
			break;
		default:
			report_invalid_float_type(en, float_type, mb_float_file, __LINE__);
			break;
	}
}

// ---- int ----

int get_mobile_int(entity *en, int int_type)
{
	const mobile *raw = get_mobile_data(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE:
			return (raw->flags & MOBILE_FLAG_ALIVE) ? 1 : 0;
		case INT_TYPE_ENTITY_SUB_TYPE:
			return raw->sub_type;
		// A field wider than a flag is masked out and then shifted down to bit 0, which undoes the
		// packing of set_flag_field.
		case INT_TYPE_KILL_NEXT_UPDATE:
			return (int)((raw->flags & MOBILE_FLAG_KILL_NEXT_UPDATE_MASK) >> MOBILE_FLAG_KILL_NEXT_UPDATE_SHIFT);
		case INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME:
			return (raw->flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME) ? 1 : 0;
		case INT_TYPE_SIDE:
			return (int)((raw->flags & MOBILE_FLAG_SIDE_MASK) >> MOBILE_FLAG_SIDE_SHIFT);
		case INT_TYPE_UPDATED:
			return get_local_entity_updated_flag(en);
		case INT_TYPE_IDENTIFY_MOBILE:
		case INT_TYPE_SOUND_LIST_VALID:
			return 1;
		case INT_TYPE_TASK_TARGET_TYPE:
			return MOBILE_TASK_TARGET_TYPE_MASK;
		// The waypoint keeps one bit per formation position. The answer is the bit itself and not
		// 1: position 3 gives 8 when set, so callers must test for non-zero. The & 31 keeps the
		// shift within an int, so position 32 would share the bit of position 0.
		case INT_TYPE_INSIDE_HANGAR:
		{
			entity *wp = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
			if (!wp)
				return 0;
			const int bit = 1 << (get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION) & 31);
			return bit & get_local_entity_int_value(wp, INT_TYPE_INSIDE_HANGAR);
		}
		// Climbs from the current waypoint to the task that owns it and judges by that task's sub
		// type. A mobile with no waypoint, or a waypoint with no task, is on no landing route.
		// Holding after takeoff counts here, unlike in get_task_is_landing_route in mb_msgs.cpp.
		case INT_TYPE_ON_LANDING_ROUTE:
		{
			entity *wp = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
			entity *task = wp ? get_local_entity_parent(wp, LIST_TYPE_WAYPOINT) : nullptr;
			if (!task)
				return 0;
			switch (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE))
			{
				case TASK_LANDING:
				case TASK_LANDING_HOLDING:
				case TASK_TAKEOFF:
				case TASK_TAKEOFF_HOLDING:
					return 1;
				default:
					return 0;
			}
		}
		default:
			report_invalid_int_type(en, int_type, mb_int_file, __LINE__);
			return 0;
	}
}

// Clears the field and then puts the shifted value in, leaving the other flags alone. Bits that do
// not fit the mask are dropped: with mask 0xC and shift 2, value 5 becomes 20, of which 4
// survives, so the field reads back as 1.
void set_flag_field(unsigned int *flags, unsigned int mask, int shift, int value)
{
	*flags = (*flags & ~mask) | (((unsigned int)value << shift) & mask);
}

// Covers the values the record stores. Those that get_mobile_int derives or answers with a
// constant, such as INT_TYPE_INSIDE_HANGAR, have no case and are reported.
void set_mobile_int(entity *en, int int_type, int value)
{
	mobile *raw = get_mobile_data(en);
	switch (int_type)
	{
		// Shift 0 works as long as MOBILE_FLAG_ALIVE is the lowest bit. Callers should pass 0 or
		// 1, since an even value such as 2 would clear the flag.
		case INT_TYPE_ALIVE:
			set_flag_field(&raw->flags, MOBILE_FLAG_ALIVE, 0, value);
			break;
		case INT_TYPE_ENTITY_SUB_TYPE:
			raw->sub_type = value;
			break;
		case INT_TYPE_KILL_NEXT_UPDATE:
			set_flag_field(&raw->flags, MOBILE_FLAG_KILL_NEXT_UPDATE_MASK, MOBILE_FLAG_KILL_NEXT_UPDATE_SHIFT, value);
			break;
		// The shift of 6 is written out here and must match the bit of
		// MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME; if that flag moves, this number has to move with it.
		case INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME:
			set_flag_field(&raw->flags, MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME, 6, value);
			break;
		case INT_TYPE_SIDE:
			set_flag_field(&raw->flags, MOBILE_FLAG_SIDE_MASK, MOBILE_FLAG_SIDE_SHIFT, value);
			break;
		case INT_TYPE_UPDATED:
			// whatever the value: the update pass only ever marks
			set_local_entity_updated_flag(en, 1);
			break;
		default:
			report_invalid_int_type(en, int_type, mb_int_file, __LINE__);
			break;
	}
}

// ---- vec3d ----

vec3d *get_mobile_vec3d_field(entity *en, int vec3d_type)
{
	mobile *raw = get_mobile_data(en);
	switch (vec3d_type)
	{
		case VEC3D_TYPE_POSITION:
			return &raw->position;
		case VEC3D_TYPE_MOTION_VECTOR:
			return &raw->motion_vector;
		// Null tells the callers that the type is unknown, after the report: the getter then gives
		// a zero vector, the raw setter drops the write, and the pointer getter passes the null
		// on.
		default:
			report_invalid_vec3d_type(en, vec3d_type, mb_vec3d_file, __LINE__);
			return nullptr;
	}
}

// The output is written even for an unknown type, so a caller does not go on with an uninitialised
// vector.
void get_mobile_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	const vec3d *field = get_mobile_vec3d_field(en, vec3d_type);
	*value = field ? *field : vec3d{0.0f, 0.0f, 0.0f};
}

// Writing a position through this pointer leaves the sector link as it was.
vec3d *get_mobile_vec3d_ptr(entity *en, int vec3d_type)
{
	return get_mobile_vec3d_field(en, vec3d_type);
}

// Stores the vector and nothing else. A raw position that crosses a sector border leaves the
// entity in its old sector's list, and later moves inside the new sector will not correct it,
// because the resectoring compares stored coordinates and not the link.
void set_mobile_raw_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	vec3d *field = get_mobile_vec3d_field(en, vec3d_type);
	if (field)
		*field = *value;
}

// Position is the one vector with a side effect. The two nulls say that nobody here needs to know
// which sectors were left and entered.
void set_mobile_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		set_mobile_position_resectoring(en, value, nullptr, nullptr);
	else
		set_mobile_raw_vec3d(en, vec3d_type, value);
}

}  // namespace

// True for the moving and route-holding states. OPERATIONAL_STATE_TAXIING is not among them, so a
// fixed wing on its way to takeoff does not count yet.
int get_operational_state_en_route(int state)
{
	return state == OPERATIONAL_STATE_LANDING || state == OPERATIONAL_STATE_LANDING_HOLDING || state == OPERATIONAL_STATE_NAVIGATING ||
		   state == OPERATIONAL_STATE_TAKEOFF || state == OPERATIONAL_STATE_TAKEOFF_HOLDING;
}

// Row 2 is the direction the nose points: (0, 0, 1) gives heading 0 and (1, 0, 0) a quarter turn,
// about 1.57 radians. The clamp keeps a rounded value such as 1.0000001 from making asinf return
// NaN. With the nose straight up or down, the arguments of both atan2f calls shrink to zero, so
// heading and roll no longer mean much.
void get_attitude_matrix_angles(const matrix3x3 m, float *heading, float *pitch, float *roll)
{
	*heading = atan2f(m[2][0], m[2][2]);
	*pitch = asinf(std::fmax(-1.0f, std::fmin(1.0f, m[2][1])));
	*roll = atan2f(-m[0][1], m[1][1]);
}

// With a side of 2048, 5000.7 is cut to 5000 and gives sector 2. Both steps round toward zero, so
// -100 also gives sector 0. A side of zero, which would divide by zero, puts everything in sector
// 0.
int get_mobile_sector_coordinate(float value)
{
	return world_sector_side > 0 ? (int)value / world_sector_side : 0;
}

// Returns 1 when the sector changed and 0 when it did not. The two outputs are written just on a
// change and may be null, so a caller must check the result before using them.
int set_mobile_position_resectoring(entity *en, const vec3d *position, entity **old_sector, entity **new_sector)
{
	mobile *raw = get_mobile_data(en);
	// The old sector comes from the stored position, not from the link. An entity not yet in a
	// list is therefore not linked here if its new position falls in the same sector as the stored
	// one.
	const int old_x = get_mobile_sector_coordinate(raw->position.x);
	const int old_z = get_mobile_sector_coordinate(raw->position.z);
	const int new_x = get_mobile_sector_coordinate(position->x);
	const int new_z = get_mobile_sector_coordinate(position->z);
	if (old_x == new_x && old_z == new_z)
	{
		raw->position = *position;
		return 0;
	}
	// Read before the removal below, which takes the entity off this parent.
	entity *old = raw->sector_link.parent;
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
	raw->position = *position;
	// When no sector entity is found for the coordinates, the mobile is left in no sector list and
	// *new_sector becomes null.
	entity *sector = get_local_raw_sector_entity(new_x, new_z);
	if (sector)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	if (old_sector)
		*old_sector = old;
	if (new_sector)
		*new_sector = sector;
	return 1;
}

void notify_children_of_position(entity *en, int list_type, const vec3d *position, double heading, double velocity)
{
	if (!get_entity_type_list_root_served(get_local_entity_type(en), list_type))
		return;
	entity *next;
	for (entity *child = get_local_entity_first_child(en, list_type); child; child = next)
	{
		// The successor is fetched first, because a child may leave the list while it answers the
		// message.
		next = get_local_entity_child_succ(child, list_type);
		notify_local_entity(SET_ENTITY_POSITION, child, en, position, heading, velocity);
	}
}

// Fills the table entries for one entity type. These are plain assignments, so a type with its own
// version of an accessor must install it after this call or it will be overwritten.
void overload_mobile_functions(int type)
{
	fn_get_local_entity_attitude_matrix[type] = get_attitude_matrix;
	fn_get_local_entity_attitude_matrix_ptr[type] = get_attitude_matrix_ptr;
	fn_set_local_entity_attitude_matrix[type] = set_attitude_matrix;
	fn_set_local_entity_raw_attitude_matrix[type] = set_attitude_matrix;
	fn_get_local_entity_attitude_angles[type] = get_attitude_angles;
	fn_set_local_entity_attitude_angles[type] = set_attitude_angles;
	fn_set_local_entity_raw_attitude_angles[type] = set_attitude_angles;
	install_client_server_attitude_functions(type);

	fn_get_local_entity_float_value[type][FLOAT_TYPE_ALTITUDE] = get_mobile_float;
	fn_get_local_entity_float_value[type][FLOAT_TYPE_HEADING] = get_mobile_float;
	fn_set_local_entity_float_value[type][FLOAT_TYPE_HEADING] = set_mobile_float;
	install_client_server_float_value(type, FLOAT_TYPE_HEADING);
	fn_get_local_entity_float_value[type][FLOAT_TYPE_PITCH] = get_mobile_float;
	fn_get_local_entity_float_value[type][FLOAT_TYPE_ROLL] = get_mobile_float;
	for (int t : {FLOAT_TYPE_VELOCITY, FLOAT_TYPE_LOW_VELOCITY, FLOAT_TYPE_MEDIUM_VELOCITY, FLOAT_TYPE_HIGH_VELOCITY, FLOAT_TYPE_VERY_HIGH_VELOCITY})
	{
		fn_get_local_entity_float_value[type][t] = get_mobile_float;
		fn_set_local_entity_float_value[type][t] = set_mobile_float;
		fn_set_local_entity_raw_float_value[type][t] = set_mobile_float;
		install_client_server_float_value(type, t);
	}

	for (int t : {INT_TYPE_ALIVE, INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_KILL_NEXT_UPDATE, INT_TYPE_SIDE})
	{
		fn_get_local_entity_int_value[type][t] = get_mobile_int;
		fn_set_local_entity_int_value[type][t] = set_mobile_int;
		fn_set_local_entity_raw_int_value[type][t] = set_mobile_int;
		install_client_server_int_value(type, t);
	}
	// These two get no client-server setter here, unlike the group above.
	for (int t : {INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME, INT_TYPE_UPDATED})
	{
		fn_get_local_entity_int_value[type][t] = get_mobile_int;
		fn_set_local_entity_int_value[type][t] = set_mobile_int;
		fn_set_local_entity_raw_int_value[type][t] = set_mobile_int;
	}
	// Getters alone, since set_mobile_int has no case for these and would report them.
	for (int t : {INT_TYPE_IDENTIFY_MOBILE, INT_TYPE_SOUND_LIST_VALID, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_INSIDE_HANGAR, INT_TYPE_ON_LANDING_ROUTE})
		fn_get_local_entity_int_value[type][t] = get_mobile_int;

	install_list_root<mobile, &mobile::special_effect_root>(type, LIST_TYPE_SPECIAL_EFFECT);
	// A mobile has both ends of the target list: others hang from target_root, while target_link
	// places it under a target of its own.
	install_list_root<mobile, &mobile::target_root>(type, LIST_TYPE_TARGET);
	install_list_link<mobile, &mobile::sector_link>(type, LIST_TYPE_SECTOR);
	install_list_link<mobile, &mobile::target_link>(type, LIST_TYPE_TARGET);
	install_list_link<mobile, &mobile::update_link>(type, LIST_TYPE_UPDATE);

	for (int t : {VEC3D_TYPE_POSITION, VEC3D_TYPE_MOTION_VECTOR})
	{
		fn_get_local_entity_vec3d[type][t] = get_mobile_vec3d;
		fn_get_local_entity_vec3d_ptr[type][t] = get_mobile_vec3d_ptr;
		fn_set_local_entity_raw_vec3d[type][t] = set_mobile_raw_vec3d;
		fn_set_local_entity_vec3d[type][t] = set_mobile_vec3d;
		install_client_server_vec3d(type, t);
	}

	// where mobiles are, the messages and the landing routes can move their waypoints
	install_mobile_comms_functions();
}
