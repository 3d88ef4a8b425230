// The vehicle's float, int, pointer, string, vec3d and list operations.

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/system/fatal.h"
#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/session/session_calendar.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/special/effect/soundeff/soundeff.h"

namespace {

// Answers and changes a vehicle's typed values, and installs the functions that do so in the
// per-type dispatch tables. A read tries the state stored in the vehicle first and then the
// constant database row or a computed value. A write goes to stored state only, and some writes
// have effects of their own: starting or stopping switches wake, lights and engine sounds, and a
// move informs linked entities. The raw int slots skip those effects. overload_vehicle_functions
// has to run for a type before its values go through these functions.
constexpr const char *vh_float_file = "entity\\mobile\\vehicle\\vh_float";
constexpr const char *vh_int_file = "entity\\mobile\\vehicle\\vh_int";
constexpr const char *vh_ptr_file = "entity\\mobile\\vehicle\\vh_ptr";
constexpr const char *vh_str_file = "entity\\mobile\\vehicle\\vh_str";
constexpr const char *vh_vec3d_file = "entity\\mobile\\vehicle\\vh_vec3d";

// The task target type bits of a vehicle: any, mobile, vehicle.
constexpr int vehicle_task_target_type = (1 << 2) | (1 << 10) | (1 << 15);

// Each row ties an int type to its mask and shift in the vehicle's flags word. The single-bit rows
// give the shift as a plain number, 11 to 16, which must match the bit set in the flag constant;
// if a flag moves, change both.
constexpr armed_mobile_flag_field vehicle_flag_fields[] = {
	{INT_TYPE_FORMATION_POSITION, VEHICLE_FLAG_FORMATION_POSITION_MASK, VEHICLE_FLAG_FORMATION_POSITION_SHIFT},
	{INT_TYPE_OPERATIONAL_STATE, VEHICLE_FLAG_OPERATIONAL_STATE_MASK, VEHICLE_FLAG_OPERATIONAL_STATE_SHIFT},
	{INT_TYPE_SELECTED_WEAPON_SYSTEM_READY, VEHICLE_FLAG_SELECTED_WEAPON_SYSTEM_READY, 11},
	{INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID, VEHICLE_FLAG_WEAPON_AND_TARGET_VECTORS_VALID, 12},
	{INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, VEHICLE_FLAG_GUNSHIP_RADAR_LOS_CLEAR, 13},
	{INT_TYPE_LOS_TO_TARGET, VEHICLE_FLAG_LOS_TO_TARGET, 14},
	{INT_TYPE_LIGHTS_ON, VEHICLE_FLAG_LIGHTS_ON, 15},
	{INT_TYPE_CPG_IDENTIFIED, VEHICLE_FLAG_CPG_IDENTIFIED, 16},
	{INT_TYPE_GROUP_MEMBER_NUMBER, VEHICLE_FLAG_GROUP_MEMBER_NUMBER_MASK, VEHICLE_FLAG_GROUP_MEMBER_NUMBER_SHIFT},
};

// Compile-time hooks that fit the shared armed_mobile_accessors template to vehicles: where the
// live data is, where the constant row is, which flag fields exist and which file name to report.
// flag_fields is a reference to the array, so its length stays known to the template.
struct vehicle_traits
{
	static vehicle *data(entity *en) { return get_vehicle_data(en); }
	static const vehicle_data *row(entity *en) { return get_vehicle_database_row(en); }
	static constexpr const auto &flag_fields = vehicle_flag_fields;
	static constexpr const char *int_file = vh_int_file;
	static constexpr const char *ptr_file = vh_ptr_file;
	static constexpr const char *str_file = vh_str_file;
	static constexpr const char *vec3d_file = vh_vec3d_file;
};

using vehicle_accessors = armed_mobile_accessors<vehicle_traits>;

// ---- float ----

float *get_stored_float(vehicle *raw, int float_type)
{
	// The radar rotation is handled here, ahead of the shared lookup. A null result means the
	// float has no storage in the vehicle, and both callers depend on that.
	if (float_type == FLOAT_TYPE_RADAR_ROTATION_STATE)
		return &raw->radar_rotation_state;
	return vehicle_accessors::get_stored_float(raw, float_type);
}

float get_vehicle_float(entity *en, int float_type)
{
	vehicle *raw = get_vehicle_data(en);
	// Stored values win over the switch below, so a case added there for a type that has storage
	// would never be reached.
	if (float *stored = get_stored_float(raw, float_type))
		return *stored;
	const vehicle_data *row = get_vehicle_database_row(en);
	switch (float_type)
	{
		case FLOAT_TYPE_AIR_SCAN_CEILING:
			return row->air_scan_ceiling;
		case FLOAT_TYPE_AIR_SCAN_FLOOR:
			return row->air_scan_floor;
		case FLOAT_TYPE_AIR_SCAN_RANGE:
			return row->air_scan_range;
		case FLOAT_TYPE_AXLE_LENGTH:
			return row->axle_length;
		case FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE:
			return row->chase_view_max_distance;
		case FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE_TEST:
			return row->chase_view_max_distance_test;
		case FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE:
			return row->chase_view_min_distance;
		case FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE_TEST:
			return row->chase_view_min_distance_test;
		case FLOAT_TYPE_CRUISE_VELOCITY:
			return row->cruise_velocity;
		case FLOAT_TYPE_MAX_ACCELERATION:
			return row->max_acceleration;
		case FLOAT_TYPE_MAX_TURN_RATE:
			return row->max_turn_rate;
		case FLOAT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT:
			return row->potential_surface_to_air_threat;
		case FLOAT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT:
			return row->potential_surface_to_surface_threat;
		case FLOAT_TYPE_POWER_OUTPUT:
			return row->power_output;
		case FLOAT_TYPE_RECON_RADIUS:
			return row->recon_radius;
		case FLOAT_TYPE_SURFACE_SCAN_RANGE:
			return row->surface_scan_range;
		case FLOAT_TYPE_TARGET_SCAN_DELAY:
			return row->target_scan_delay;
		case FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE:
			// Shape 0 and anything from OBJECT_3D_LAST up give a range of 0 and do not index the
			// name table.
			return raw->object_3d_shape > 0 && raw->object_3d_shape < OBJECT_3D_LAST ? object_3d_name_table[raw->object_3d_shape].maximum_visual_range : 0.0f;
		case FLOAT_TYPE_TERRAIN_ELEVATION:
			return raw->terrain_info.height;
		default:
			report_invalid_float_type(en, float_type, vh_float_file, __LINE__);
			return 0.0f;
	}
}

// Only floats with storage in the vehicle can be written. Any other type is reported as invalid
// and nothing changes, since the database rows are constant and shared by all vehicles of a sub
// type.
void set_vehicle_float(entity *en, int float_type, float value)
{
	if (float *stored = get_stored_float(get_vehicle_data(en), float_type))
		*stored = value;
	else
		report_invalid_float_type(en, float_type, vh_float_file, __LINE__);
}

// ---- int ----

int get_vehicle_int(entity *en, int int_type)
{
	// The optional separates "not a shared type" from a real value, so a shared value of 0 is
	// returned here and does not fall through to the switch.
	if (const std::optional<int> shared = vehicle_accessors::get_shared_int(en, int_type))
		return *shared;
	vehicle *raw = get_vehicle_data(en);
	const vehicle_data *row = get_vehicle_database_row(en);
	switch (int_type)
	{
		case INT_TYPE_TARGET_TYPE:
			return row->target_type;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS:
			return row->warhead_effective_class;
		case INT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT:
			// The fraction is scaled to whole steps from 0 to 5 and truncated, not rounded: 0.333
			// gives 1.665 and so 1, 0.666 gives 3.33 and so 3, and 1.0 gives 5.
			return (int)(row->potential_surface_to_air_threat * 5.0f);
		case INT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT:
			return (int)(row->potential_surface_to_surface_threat * 5.0f);
		case INT_TYPE_DESTROYED_3D_SHAPE:
			return get_destroyed_object_3d_index(raw->object_3d_shape);
		case INT_TYPE_IDENTIFY_VEHICLE:
			return 1;
		case INT_TYPE_TASK_TARGET_TYPE:
			return vehicle_task_target_type;
		case INT_TYPE_LANDED:
		{
			// The range is checked here because this case compares the state directly and does not
			// go through get_vehicle_operational_state_moving, which has its own check.
			const int state = get_vehicle_operational_state(raw);
			if (state < 0 || state >= NUM_OPERATIONAL_STATE_TYPES)
				report_fatal_error("VH_INT: unknown operational state");
			return state == OPERATIONAL_STATE_LANDED;
		}
		case INT_TYPE_MOBILE_MOVING:
			return get_vehicle_operational_state_moving(get_vehicle_operational_state(raw));
		case INT_TYPE_RADAR_ON:
			// The radar counts as on only while a vehicle with a non-zero threat type has a target
			// linked; losing the target turns it off without any stored flag.
			return row->threat_type != 0 && raw->mob.target_link.parent != nullptr;
		default:
			report_invalid_int_type(en, int_type, vh_int_file, __LINE__);
			return 0;
	}
}

int get_session_day_segment(void)
{
	// Without a session there is no time of day, so daytime is assumed and a vehicle that starts
	// moving leaves its lights alone.
	if (!session_entity)
		return DAY_SEGMENT_TYPE_DAY;
	return get_day_segment_type(get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY));
}

// Acts on the change between standing and moving, not on the state itself. Moving is worked out
// before and after the write, so a switch between two moving states, such as taxiing to dying,
// changes the state but leaves wake, lights and sounds as they were.
void set_vehicle_operational_state(entity *en, vehicle *raw, int state)
{
	const int before = get_vehicle_operational_state_moving(get_vehicle_operational_state(raw));
	vehicle_accessors::set_raw_int(en, INT_TYPE_OPERATIONAL_STATE, state);
	const int after = get_vehicle_operational_state_moving(get_vehicle_operational_state(raw));
	if (!before && after)
	{
		set_entity_smoke_list_generator_state(en, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_VEHICLE_WAKE, 1.0f);
		const int segment = get_session_day_segment();
		// Lights come on only if the vehicle sets off at dusk or night. One already moving when
		// dusk falls is not touched here, because this runs only on the change to moving.
		if (segment == DAY_SEGMENT_TYPE_DUSK || segment == DAY_SEGMENT_TYPE_NIGHT)
			set_vehicle_lights(en, 1);
		// Only the server resets the weapon to 0 on setting off; the other side leaves the
		// selection alone here.
		if (get_comms_model() == COMMS_MODEL_SERVER)
			set_client_server_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, 0);
		pause_local_entity_sound_type(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1, 0.5f);
		resume_local_entity_sound_type(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING2);
	}
	else if (before && !after)
	{
		set_entity_smoke_list_generator_state(en, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_VEHICLE_WAKE, 0.0f);
		// Stopping puts the lights out at any hour, so no day segment is needed.
		set_vehicle_lights(en, 0);
		pause_local_entity_sound_type(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING2, 0.5f);
		resume_local_entity_sound_type(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1);
	}
}

void set_vehicle_int(entity *en, int int_type, int value)
{
	vehicle *raw = get_vehicle_data(en);
	switch (int_type)
	{
		case INT_TYPE_OPERATIONAL_STATE:
			set_vehicle_operational_state(en, raw, value);
			break;
		case INT_TYPE_SELECTED_WEAPON:
			// The old weapon's sound has to be paused before selected_weapon is overwritten, as
			// its index is lost after that. Selecting the same weapon again keeps the sound but
			// still clears the burst timer.
			if (value != raw->selected_weapon)
				pause_local_weapon_sound_type(en, raw->selected_weapon);
			raw->weapon_burst_timer = 0.0f;
			raw->selected_weapon = value;
			break;
		case INT_TYPE_WEAPON_CONFIG_TYPE:
			// Store the new type first: the call below receives only the entity, so it can learn
			// the type only from the vehicle's data.
			raw->weapon_config_type = value;
			initialise_weapon_package_status(en);
			break;
		default:
			vehicle_accessors::set_raw_int(en, int_type, value);
			break;
	}
}

// ---- vec3d ----

void set_vehicle_position(entity *en, const vec3d *position)
{
	vehicle *raw = get_vehicle_data(en);
	// Heading is taken from the x and z parts of the third attitude row: (0, 0, 1) gives 0 and (1,
	// 0, 0) gives a quarter turn, pi / 2.
	const double heading = atan2f(raw->mob.attitude[2][0], raw->mob.attitude[2][2]);
	const double velocity = raw->mob.velocity;
	// A copy is taken because the caller may pass a pointer to the vehicle's own position, which
	// changes during the move.
	const vec3d moved = *position;
	// Movement dependents are told the new position before the vehicle is moved. The special
	// effects are told last, from the position the vehicle then holds.
	notify_children_of_position(en, LIST_TYPE_MOVEMENT_DEPENDENT, &moved, heading, velocity);
	set_mobile_position_resectoring(en, &moved, nullptr, nullptr);
	// Only the first member in the parent's list, the one with no predecessor, passes its position
	// up, so the parent follows one vehicle and is not notified by each member.
	if (raw->member_link.parent && !raw->member_link.child_pred)
		notify_local_entity(SET_ENTITY_POSITION, raw->member_link.parent, en, &raw->mob.position, heading, velocity);
	notify_children_of_position(en, LIST_TYPE_SPECIAL_EFFECT, &raw->mob.position, heading, velocity);
}

// Position is split off because it must go through sector handling and notification; other vectors
// are plain writes.
void set_vehicle_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		set_vehicle_position(en, value);
	else
		vehicle_accessors::set_raw_vec3d(en, vec3d_type, value);
}

}  // namespace

// Returns the bare field with no range check; the callers that interpret the state do that
// themselves.
int get_vehicle_operational_state(const vehicle *raw)
{
	return (int)((raw->flags & VEHICLE_FLAG_OPERATIONAL_STATE_MASK) >> VEHICLE_FLAG_OPERATIONAL_STATE_SHIFT);
}

// Dying counts as moving, along with taxiing and the en route states. A number outside the known
// states is a fatal error.
int get_vehicle_operational_state_moving(int state)
{
	if (state < 0 || state >= NUM_OPERATIONAL_STATE_TYPES)
		report_fatal_error("VH_INT: unknown operational state");
	return state == OPERATIONAL_STATE_DYING || state == OPERATIONAL_STATE_TAXIING || get_operational_state_en_route(state);
}

void overload_vehicle_functions(int type)
{
	// The general mobile functions go in first so that the vehicle's own entries below replace
	// them; the other order would undo the overrides.
	overload_mobile_functions(type);

	// These floats can be read and written and are also installed as client-server values. The
	// next group is the same without that step, and the one after it gets only a getter.
	for (int t : {FLOAT_TYPE_DEATH_TIMER, FLOAT_TYPE_LOADING_DOOR_STATE, FLOAT_TYPE_RADAR_ROTATION_STATE, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE})
	{
		fn_get_local_entity_float_value[type][t] = get_vehicle_float;
		fn_set_local_entity_float_value[type][t] = set_vehicle_float;
		// Float writes have no side effects, so the raw slot can share the normal setter, unlike
		// the ints below.
		fn_set_local_entity_raw_float_value[type][t] = set_vehicle_float;
		install_client_server_float_value(type, t);
	}
	for (int t : {FLOAT_TYPE_VIEW_INTEREST_LEVEL, FLOAT_TYPE_WEAPON_BURST_TIMER})
	{
		fn_get_local_entity_float_value[type][t] = get_vehicle_float;
		fn_set_local_entity_float_value[type][t] = set_vehicle_float;
		fn_set_local_entity_raw_float_value[type][t] = set_vehicle_float;
	}
	for (int t : {FLOAT_TYPE_AIR_SCAN_CEILING, FLOAT_TYPE_AIR_SCAN_FLOOR, FLOAT_TYPE_AIR_SCAN_RANGE, FLOAT_TYPE_AXLE_LENGTH,
			 FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE, FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE_TEST, FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE,
			 FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE_TEST, FLOAT_TYPE_CRUISE_VELOCITY, FLOAT_TYPE_MAX_ACCELERATION, FLOAT_TYPE_MAX_TURN_RATE,
			 FLOAT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT, FLOAT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT, FLOAT_TYPE_POWER_OUTPUT,
			 FLOAT_TYPE_RECON_RADIUS, FLOAT_TYPE_SURFACE_SCAN_RANGE, FLOAT_TYPE_TARGET_SCAN_DELAY, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE,
			 FLOAT_TYPE_TERRAIN_ELEVATION, FLOAT_TYPE_TARGET_SCAN_TIMER})
		fn_get_local_entity_float_value[type][t] = get_vehicle_float;

	for (int t : {INT_TYPE_DAMAGE_LEVEL, INT_TYPE_FORMATION_POSITION, INT_TYPE_LIGHTS_ON, INT_TYPE_LOS_TO_TARGET, INT_TYPE_OPERATIONAL_STATE,
			 INT_TYPE_SELECTED_WEAPON, INT_TYPE_WEAPON_CONFIG_TYPE})
	{
		fn_get_local_entity_int_value[type][t] = get_vehicle_int;
		fn_set_local_entity_int_value[type][t] = set_vehicle_int;
		// The raw slot bypasses set_vehicle_int: a raw write of the operational state changes the
		// flags but not the wake, lights or sounds, and a raw weapon change does not pause the old
		// sound.
		fn_set_local_entity_raw_int_value[type][t] = vehicle_accessors::set_raw_int;
		install_client_server_int_value(type, t);
	}
	for (int t : {INT_TYPE_OBJECT_3D_SHAPE, INT_TYPE_CPG_IDENTIFIED, INT_TYPE_GROUP_MEMBER_NUMBER, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR,
			 INT_TYPE_SELECTED_WEAPON_SYSTEM_READY, INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID})
	{
		fn_get_local_entity_int_value[type][t] = get_vehicle_int;
		fn_set_local_entity_int_value[type][t] = set_vehicle_int;
		fn_set_local_entity_raw_int_value[type][t] = vehicle_accessors::set_raw_int;
	}
	// Only getters are installed for these, so their setter slots keep whatever
	// overload_mobile_functions left there.
	for (int t : {INT_TYPE_DEFAULT_3D_SHAPE, INT_TYPE_DEFAULT_GROUP, INT_TYPE_FORCE, INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE, INT_TYPE_MIN_WEAPON_CONFIG_TYPE,
			 INT_TYPE_MAX_WEAPON_CONFIG_TYPE, INT_TYPE_DEFAULT_WEAPON_TYPE, INT_TYPE_TARGET_TYPE, INT_TYPE_TARGET_SYMBOL_TYPE,
			 INT_TYPE_TARGET_PRIORITY_TYPE, INT_TYPE_FORCE_INFO_CATAGORY, INT_TYPE_THREAT_TYPE, INT_TYPE_INITIAL_DAMAGE_LEVEL,
			 INT_TYPE_WARHEAD_EFFECTIVE_CLASS, INT_TYPE_EXPLOSIVE_QUALITY, INT_TYPE_EXPLOSIVE_POWER, INT_TYPE_OFFENSIVE_CAPABILITY,
			 INT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT, INT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT, INT_TYPE_DESTROYED_3D_SHAPE,
			 INT_TYPE_COLLISION_TEST_MOBILE, INT_TYPE_IDENTIFY_VEHICLE, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_LANDED, INT_TYPE_MOBILE_MOVING,
			 INT_TYPE_RADAR_ON, INT_TYPE_VIEWABLE, INT_TYPE_WEAPON_SYSTEM_READY})
		fn_get_local_entity_int_value[type][t] = get_vehicle_int;

	install_armed_mobile_lists(type);
	// Root and link are both installed, so a vehicle can have movement dependents and also be one
	// itself.
	install_list_root<vehicle, &vehicle::movement_dependent_root>(type, LIST_TYPE_MOVEMENT_DEPENDENT);
	install_list_link<vehicle, &vehicle::movement_dependent_link>(type, LIST_TYPE_MOVEMENT_DEPENDENT);

	install_armed_mobile_accessors<vehicle_traits>(type, set_vehicle_vec3d);

	// Uses the same bound as the database lookup, so the limit follows the table size when sub
	// types are added.
	set_received_sub_type_limit(type, NUM_ENTITY_SUB_TYPE_VEHICLES);
}
