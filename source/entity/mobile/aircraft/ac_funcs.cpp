// The aircraft's float, int, pointer, string, vec3d and list operations.

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/system/fatal.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/group/group.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/global/avionics_access.h"

namespace {

// Serves an aircraft's attributes by number and prepares new aircraft records.
// overload_aircraft_functions fills the per type function tables, after which generic get and set
// calls on an aircraft land in the functions here. A getter looks first at values stored in the
// aircraft, then at its constant database row, then at values worked out on the spot, and reports
// a type it does not know. Plain setters may carry side effects such as sounds or avionics resets,
// while the raw int setters go straight to the shared armed mobile code. The path strings below
// name the source of such a report.
constexpr const char *ac_float_file = "entity\\mobile\\aircraft\\ac_float";
constexpr const char *ac_int_file = "entity\\mobile\\aircraft\\ac_int";
constexpr const char *ac_ptr_file = "entity\\mobile\\aircraft\\ac_ptr";
constexpr const char *ac_str_file = "entity\\mobile\\aircraft\\ac_str";
constexpr const char *ac_vec3d_file = "entity\\mobile\\aircraft\\ac_vec3d";

// The gunship is reached through a hook that may not be installed. The result is then null, which
// equals no real aircraft, so the comparisons in set_aircraft_int simply fail.
entity *get_player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

// Each entry ties an int type to its bits in the aircraft's flags: the mask, then the shift that
// brings the field down to bit 0. Single bit flags give the shift as a plain number, which has to
// agree with the bit their mask names.
constexpr armed_mobile_flag_field aircraft_flag_fields[] = {
	{INT_TYPE_TRANSMITTING_DATA, AIRCRAFT_FLAG_TRANSMITTING_DATA, 0},
	{INT_TYPE_FORMATION_POSITION, AIRCRAFT_FLAG_FORMATION_POSITION_MASK, AIRCRAFT_FLAG_FORMATION_POSITION_SHIFT},
	{INT_TYPE_OPERATIONAL_STATE, AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK, AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT},
	{INT_TYPE_SELECTED_WEAPON_SYSTEM_READY, AIRCRAFT_FLAG_SELECTED_WEAPON_SYSTEM_READY, 13},
	{INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID, AIRCRAFT_FLAG_WEAPON_AND_TARGET_VECTORS_VALID, 14},
	{INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, AIRCRAFT_FLAG_GUNSHIP_RADAR_LOS_CLEAR, 15},
	{INT_TYPE_LIGHTS_ON, AIRCRAFT_FLAG_LIGHTS_ON, 16},
	{INT_TYPE_CPG_IDENTIFIED, AIRCRAFT_FLAG_CPG_IDENTIFIED, 17},
	{INT_TYPE_GROUP_MEMBER_NUMBER, AIRCRAFT_FLAG_GROUP_MEMBER_NUMBER_MASK, AIRCRAFT_FLAG_GROUP_MEMBER_NUMBER_SHIFT},
};

// Tells the shared armed mobile templates how to reach an aircraft's record, row, flag fields and
// report paths. The members are all static, so no object of this type is needed.
struct aircraft_traits
{
	static aircraft *data(entity *en) { return get_aircraft_data(en); }
	static const aircraft_data *row(entity *en) { return get_aircraft_database_row(en); }
	static constexpr const auto &flag_fields = aircraft_flag_fields;
	static constexpr const char *int_file = ac_int_file;
	static constexpr const char *ptr_file = ac_ptr_file;
	static constexpr const char *str_file = ac_str_file;
	static constexpr const char *vec3d_file = ac_vec3d_file;
};

using aircraft_accessors = armed_mobile_accessors<aircraft_traits>;

// ---- float ----

float *get_stored_float(aircraft *raw, int float_type)
{
	// Returns the address of a value the aircraft owns, or what the shared lookup gives for other
	// types. The getter and the setter both go through here, so a type is writable exactly when it
	// is stored.
	switch (float_type)
	{
		case FLOAT_TYPE_SLEEP:
			return &raw->sleep;
		case FLOAT_TYPE_UNDERCARRIAGE_STATE:
			return &raw->undercarriage_state;
		default:
			return aircraft_accessors::get_stored_float(raw, float_type);
	}
}

float get_aircraft_float(entity *en, int float_type)
{
	aircraft *raw = get_aircraft_data(en);
	// A null address means the value is not stored, and the search goes on to the database row and
	// the computed cases.
	if (float *stored = get_stored_float(raw, float_type))
		return *stored;
	const aircraft_data *row = get_aircraft_database_row(en);
	switch (float_type)
	{
		case FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE:
			// A wreck rests at a different height from a whole aircraft, so the answer changes as
			// soon as the alive flag is cleared.
			return (raw->mob.flags & MOBILE_FLAG_ALIVE) ? row->centre_of_gravity_to_ground_distance : row->centre_of_gravity_to_ground_distance_destroyed;
		case FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE:
			return row->chase_view_min_distance;
		case FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE:
			return row->chase_view_max_distance;
		case FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE_TEST:
			return row->chase_view_min_distance_test;
		case FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE_TEST:
			return row->chase_view_max_distance_test;
		case FLOAT_TYPE_CRUISE_VELOCITY:
			return row->cruise_velocity;
		case FLOAT_TYPE_CRUISE_ALTITUDE:
			return row->cruise_altitude;
		case FLOAT_TYPE_FUSELAGE_ANGLE:
			return row->fuselage_angle;
		case FLOAT_TYPE_MAIN_ROTOR_SHAFT_ANGLE:
			return row->main_rotor_shaft_angle;
		case FLOAT_TYPE_MAIN_ROTOR_DIRECTION:
			return row->main_rotor_direction;
		case FLOAT_TYPE_MAIN_ROTOR_BLADE_DROOP_ANGLE:
			return row->main_rotor_blade_droop_angle;
		case FLOAT_TYPE_MAX_TURN_RATE:
			return row->max_turn_rate;
		case FLOAT_TYPE_TAIL_ROTOR_DIRECTION:
			return row->tail_rotor_direction;
		case FLOAT_TYPE_RECON_RADIUS:
			return row->recon_radius;
		case FLOAT_TYPE_TARGET_SCAN_DELAY:
			return row->target_scan_delay;
		case FLOAT_TYPE_AIR_SCAN_RANGE:
			return row->air_scan_range;
		case FLOAT_TYPE_SURFACE_SCAN_RANGE:
			return row->surface_scan_range;
		case FLOAT_TYPE_POTENTIAL_AIR_TO_AIR_THREAT:
			return row->potential_air_to_air_threat;
		case FLOAT_TYPE_POTENTIAL_AIR_TO_SURFACE_THREAT:
			return row->potential_air_to_surface_threat;
		case FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE:
			// Shape 0 and shapes outside the name table have no visual range; the test also keeps
			// the table index in bounds.
			return raw->object_3d_shape > 0 && raw->object_3d_shape < OBJECT_3D_LAST ? object_3d_name_table[raw->object_3d_shape].maximum_visual_range : 0.0f;
		case FLOAT_TYPE_TERRAIN_ELEVATION:
			return raw->terrain_info.height;
		case FLOAT_TYPE_RADAR_ALTITUDE:
			// Height above the ground, held at zero or more: at y 150 over terrain at 100 it is
			// 50, and at y 95 it is 0, not -5.
			return std::fmax(raw->mob.position.y - raw->terrain_info.height, 0.0f);
		default:
			report_invalid_float_type(en, float_type, ac_float_file, __LINE__);
			return 0.0f;
	}
}

// Writes stored values only. A type that comes from the database or is computed has no address, so
// setting it changes nothing and is reported.
void set_aircraft_float(entity *en, int float_type, float value)
{
	if (float *stored = get_stored_float(get_aircraft_data(en), float_type))
		*stored = value;
	else
		report_invalid_float_type(en, float_type, ac_float_file, __LINE__);
}

// ---- int ----

int get_aircraft_int(entity *en, int int_type)
{
	// The shared lookup returns an optional because 0 is a proper answer; only an empty one leads
	// on to the aircraft's own cases.
	if (const std::optional<int> shared = aircraft_accessors::get_shared_int(en, int_type))
		return *shared;
	aircraft *raw = get_aircraft_data(en);
	const aircraft_data *row = get_aircraft_database_row(en);
	const int state = (int)((raw->flags & AIRCRAFT_FLAG_OPERATIONAL_STATE_MASK) >> AIRCRAFT_FLAG_OPERATIONAL_STATE_SHIFT);
	switch (int_type)
	{
		case INT_TYPE_AIR_TO_AIR_WEAPON_CONFIG_TYPE:
			return row->air_to_air_weapon_config_type;
		case INT_TYPE_AIR_TO_SURFACE_WEAPON_CONFIG_TYPE:
			return row->air_to_surface_weapon_config_type;
		case INT_TYPE_POTENTIAL_AIR_TO_AIR_THREAT:
			// The threat fraction becomes a whole number on a scale of five, cut off and not
			// rounded: 1.0 gives 5, 0.8 gives 4 and 0.0 gives 0.
			return (int)(row->potential_air_to_air_threat * 5.0f);
		case INT_TYPE_POTENTIAL_AIR_TO_SURFACE_THREAT:
			return (int)(row->potential_air_to_surface_threat * 5.0f);
		case INT_TYPE_DESTROYED_3D_SHAPE:
			return get_destroyed_object_3d_index(raw->object_3d_shape);
		case INT_TYPE_AIRBORNE_AIRCRAFT:
			return get_operational_state_airborne(state);
		case INT_TYPE_LANDED:
			return get_operational_state_landed(state);
		case INT_TYPE_MOBILE_MOVING:
			return get_operational_state_moving(state);
		case INT_TYPE_IDENTIFY_AIRCRAFT:
			return 1;
		case INT_TYPE_MOVEMENT_TYPE:
			return MOVEMENT_TYPE_AIR;
		case INT_TYPE_TARGET_TYPE:
			return 2;
		case INT_TYPE_TASK_TARGET_TYPE:
			return AIRCRAFT_TASK_TARGET_TYPE_MASK;
		default:
			report_invalid_int_type(en, int_type, ac_int_file, __LINE__);
			return 0;
	}
}

// A peer's configuration that is not one of the aircraft's own: refused, the current
// one kept.
void set_aircraft_client_server_weapon_config(entity *en, int int_type, int value)
{
	// The range is tested only while comms data is flowing. A change made locally goes straight on
	// to the server or client setter.
	if (get_comms_data_flow() && !check_aircraft_weapon_config_type(get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE), value))
	{
		report_entity_data_error("%s %d: weapon configuration %d is not one of its own", get_local_entity_type_name(en), get_local_entity_index(en),
			value);
		return;
	}
	if (get_comms_model() == COMMS_MODEL_SERVER)
		set_server_entity_int_value(en, int_type, value);
	else
		set_client_entity_int_value(en, int_type, value);
}

// Sets an int together with its side effects. The raw setter installed beside it skips them, so
// code that needs the smoke, sound or avionics changes must come through here.
void set_aircraft_int(entity *en, int int_type, int value)
{
	aircraft *raw = get_aircraft_data(en);
	switch (int_type)
	{
		case INT_TYPE_DAMAGE_LEVEL:
			// The smoke change needs both the old and the new level, so it runs before the new one
			// is stored.
			if (get_local_entity_type(en) == ENTITY_TYPE_FIXED_WING)
				set_fixed_wing_damage_smoke(en, raw->damage_level, value);
			raw->damage_level = value;
			break;
		case INT_TYPE_SELECTED_WEAPON:
			if (value != raw->selected_weapon)
			{
				// This must come before the store below, while selected_weapon still names the
				// weapon whose sound is to be paused.
				pause_local_weapon_sound_type(en, raw->selected_weapon);
				if (get_comms_model() == COMMS_MODEL_SERVER && get_local_entity_int_value(en, INT_TYPE_PLAYER))
					play_weapon_selected_speech(en, value);
			}
			// The burst timer is cleared even when the same weapon is selected again; only the
			// sound and speech depend on a real change.
			raw->weapon_burst_timer = 0.0f;
			raw->selected_weapon = value;
			// Only the player's own gunship drives the avionics. Weapon 0 passes false and every
			// other weapon true.
			if (en == get_player_gunship())
				get_avionics_access_functions().reset_player_weapon_avionics(value != 0);
			break;
		case INT_TYPE_WEAPON_CONFIG_TYPE:
			raw->weapon_config_type = value;
			// This call gets only the entity, so the new configuration has to be stored before it.
			initialise_weapon_package_status(en);
			if (get_comms_model() == COMMS_MODEL_CLIENT && en == get_player_gunship())
				refresh_weapon_loading_screen();
			break;
		default:
			aircraft_accessors::set_raw_int(en, int_type, value);
			break;
	}
}

// ---- vec3d ----

void set_aircraft_position(entity *en, const vec3d *position)
{
	aircraft *raw = get_aircraft_data(en);
	double heading = 0.0;
	const double velocity = raw->mob.velocity;
	if (get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER)
	{
		// The heading comes from the x and z parts of the third attitude row: (0, 1) gives 0 and
		// (1, 0) gives about 1.5708 radians. Other aircraft keep 0 in the notices below.
		heading = atan2f(raw->mob.attitude[2][0], raw->mob.attitude[2][2]);
		// Movement dependents hear of the new position before the aircraft itself is moved; the
		// notices further down go out afterwards and carry the stored position.
		notify_children_of_position(en, LIST_TYPE_MOVEMENT_DEPENDENT, position, heading, velocity);
	}

	entity *old_sector = nullptr, *new_sector = nullptr;
	// The call comes first because it does the move and fills in both sectors. The announcement is
	// made by the server alone, and only when the two sectors belong to different sides.
	if (set_mobile_position_resectoring(en, position, &old_sector, &new_sector) && get_comms_model() == COMMS_MODEL_SERVER && old_sector && new_sector &&
		get_local_entity_int_value(old_sector, INT_TYPE_SIDE) != get_local_entity_int_value(new_sector, INT_TYPE_SIDE))
		announce_aircraft_sector_side_change(en, old_sector, new_sector);

	// Having no predecessor in the member list marks the first member, so a group is told of one
	// aircraft's position and not of each member's.
	if (raw->member_link.parent && !raw->member_link.child_pred)
		notify_local_entity(SET_ENTITY_POSITION, raw->member_link.parent, en, &raw->mob.position, heading, velocity);

	notify_children_of_position(en, LIST_TYPE_SPECIAL_EFFECT, &raw->mob.position, heading, velocity);
	notify_children_of_position(en, LIST_TYPE_AIRCREW, &raw->mob.position, heading, velocity);
}

void set_aircraft_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		set_aircraft_position(en, value);
	else
		aircraft_accessors::set_raw_vec3d(en, vec3d_type, value);
}

}  // namespace

// Aiming and dying count as airborne along with the en route states. A state outside the known
// range is a fatal error, not a plain 0.
int get_operational_state_airborne(int state)
{
	if (state < 0 || state >= NUM_OPERATIONAL_STATE_TYPES)
		report_fatal_error("AC_INT: unknown operational state");
	return state == OPERATIONAL_STATE_AIMING || state == OPERATIONAL_STATE_DYING || get_operational_state_en_route(state);
}

// An asleep aircraft is neither down on a site nor moving.
int get_operational_state_landed(int state)
{
	if (state < 0 || state >= NUM_OPERATIONAL_STATE_TYPES)
		report_fatal_error("AC_INT: unknown operational state");
	return state == OPERATIONAL_STATE_LANDED;
}

// Aiming and waiting aircraft hover or circle: only the ones at rest are not moving.
int get_operational_state_moving(int state)
{
	if (state < 0 || state >= NUM_OPERATIONAL_STATE_TYPES)
		report_fatal_error("AC_INT: unknown operational state");
	return state != OPERATIONAL_STATE_UNKNOWN && state != OPERATIONAL_STATE_ASLEEP && state != OPERATIONAL_STATE_DEAD &&
		   state != OPERATIONAL_STATE_LANDED && state != OPERATIONAL_STATE_STOPPED;
}

int get_aircraft_launch_request(entity *en)
{
	return (get_aircraft_data(en)->flags & AIRCRAFT_FLAG_LAUNCH_REQUEST) ? 1 : 0;
}

// Tells whether a sub type may carry a configuration. 0 is accepted before the sub type is looked
// at, so it passes even for an unknown one. Otherwise the sub type must be in the table and the
// configuration within its row's range, both ends included.
int check_aircraft_weapon_config_type(int sub_type, int config)
{
	if (config == 0)
		return 1;
	if (sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_AIRCRAFT)
		return 0;
	const aircraft_data &row = aircraft_database[sub_type];
	return config >= row.min_weapon_config_type && config <= row.max_weapon_config_type;
}

// Installs the aircraft functions for one entity type. The mobile set goes in first, so that the
// entries written afterwards replace it where aircraft differ.
void overload_aircraft_functions(int type)
{
	overload_mobile_functions(type);

	for (int t : {FLOAT_TYPE_SLEEP, FLOAT_TYPE_LOADING_DOOR_STATE, FLOAT_TYPE_UNDERCARRIAGE_STATE, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, FLOAT_TYPE_DEATH_TIMER})
	{
		fn_get_local_entity_float_value[type][t] = get_aircraft_float;
		fn_set_local_entity_float_value[type][t] = set_aircraft_float;
		fn_set_local_entity_raw_float_value[type][t] = set_aircraft_float;
		install_client_server_float_value(type, t);
	}
	// These two are readable and writable like the group above, but get no client server setter
	// here.
	for (int t : {FLOAT_TYPE_VIEW_INTEREST_LEVEL, FLOAT_TYPE_WEAPON_BURST_TIMER})
	{
		fn_get_local_entity_float_value[type][t] = get_aircraft_float;
		fn_set_local_entity_float_value[type][t] = set_aircraft_float;
		fn_set_local_entity_raw_float_value[type][t] = set_aircraft_float;
	}
	// Only a getter is installed here, as nearly all of these are constants or computed values.
	for (int t : {FLOAT_TYPE_TARGET_SCAN_TIMER, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE, FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE,
			 FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE, FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE_TEST, FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE_TEST,
			 FLOAT_TYPE_CRUISE_VELOCITY, FLOAT_TYPE_CRUISE_ALTITUDE, FLOAT_TYPE_FUSELAGE_ANGLE, FLOAT_TYPE_MAIN_ROTOR_SHAFT_ANGLE,
			 FLOAT_TYPE_MAIN_ROTOR_DIRECTION, FLOAT_TYPE_MAIN_ROTOR_BLADE_DROOP_ANGLE, FLOAT_TYPE_MAX_TURN_RATE, FLOAT_TYPE_TAIL_ROTOR_DIRECTION,
			 FLOAT_TYPE_RECON_RADIUS, FLOAT_TYPE_TARGET_SCAN_DELAY, FLOAT_TYPE_AIR_SCAN_RANGE, FLOAT_TYPE_SURFACE_SCAN_RANGE,
			 FLOAT_TYPE_POTENTIAL_AIR_TO_AIR_THREAT, FLOAT_TYPE_POTENTIAL_AIR_TO_SURFACE_THREAT, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE,
			 FLOAT_TYPE_TERRAIN_ELEVATION, FLOAT_TYPE_RADAR_ALTITUDE})
		fn_get_local_entity_float_value[type][t] = get_aircraft_float;

	for (int t : {INT_TYPE_DAMAGE_LEVEL, INT_TYPE_SELECTED_WEAPON, INT_TYPE_WEAPON_CONFIG_TYPE, INT_TYPE_TRANSMITTING_DATA, INT_TYPE_LIGHTS_ON,
			 INT_TYPE_FORMATION_POSITION, INT_TYPE_GROUP_MEMBER_NUMBER, INT_TYPE_OPERATIONAL_STATE})
	{
		fn_get_local_entity_int_value[type][t] = get_aircraft_int;
		fn_set_local_entity_int_value[type][t] = set_aircraft_int;
		fn_set_local_entity_raw_int_value[type][t] = aircraft_accessors::set_raw_int;
		install_client_server_int_value(type, t);
	}
	// This has to follow the loop above, whose install_client_server_int_value call covers the
	// same type; in the other order the check on a peer's configuration could be overwritten.
	for (int model : {COMMS_MODEL_SERVER, COMMS_MODEL_CLIENT})
		fn_set_client_server_entity_int_value[type][INT_TYPE_WEAPON_CONFIG_TYPE][model] = set_aircraft_client_server_weapon_config;
	for (int t : {INT_TYPE_OBJECT_3D_SHAPE, INT_TYPE_CPG_IDENTIFIED, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, INT_TYPE_SELECTED_WEAPON_SYSTEM_READY,
			 INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID})
	{
		fn_get_local_entity_int_value[type][t] = get_aircraft_int;
		fn_set_local_entity_int_value[type][t] = set_aircraft_int;
		fn_set_local_entity_raw_int_value[type][t] = aircraft_accessors::set_raw_int;
	}
	for (int t : {INT_TYPE_DEFAULT_3D_SHAPE, INT_TYPE_DEFAULT_GROUP, INT_TYPE_FORCE, INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE, INT_TYPE_MIN_WEAPON_CONFIG_TYPE,
			 INT_TYPE_MAX_WEAPON_CONFIG_TYPE, INT_TYPE_AIR_TO_AIR_WEAPON_CONFIG_TYPE, INT_TYPE_AIR_TO_SURFACE_WEAPON_CONFIG_TYPE,
			 INT_TYPE_DEFAULT_WEAPON_TYPE, INT_TYPE_TARGET_SYMBOL_TYPE, INT_TYPE_TARGET_PRIORITY_TYPE, INT_TYPE_FORCE_INFO_CATAGORY,
			 INT_TYPE_THREAT_TYPE, INT_TYPE_INITIAL_DAMAGE_LEVEL, INT_TYPE_EXPLOSIVE_QUALITY, INT_TYPE_EXPLOSIVE_POWER,
			 INT_TYPE_OFFENSIVE_CAPABILITY, INT_TYPE_POTENTIAL_AIR_TO_AIR_THREAT, INT_TYPE_POTENTIAL_AIR_TO_SURFACE_THREAT,
			 INT_TYPE_DESTROYED_3D_SHAPE, INT_TYPE_AIRBORNE_AIRCRAFT, INT_TYPE_LANDED, INT_TYPE_MOBILE_MOVING, INT_TYPE_WEAPON_SYSTEM_READY,
			 INT_TYPE_VIEWABLE, INT_TYPE_COLLISION_TEST_MOBILE, INT_TYPE_IDENTIFY_AIRCRAFT, INT_TYPE_MOVEMENT_TYPE, INT_TYPE_TARGET_TYPE,
			 INT_TYPE_TASK_TARGET_TYPE})
		fn_get_local_entity_int_value[type][t] = get_aircraft_int;

	install_armed_mobile_lists(type);
	install_list_root<aircraft, &aircraft::aircrew_root>(type, LIST_TYPE_AIRCREW);

	// Handing over set_aircraft_vec3d is what sends a position change through
	// set_aircraft_position, with its sector move and notices.
	install_armed_mobile_accessors<aircraft_traits>(type, set_aircraft_vec3d);

	set_received_sub_type_limit(type, NUM_ENTITY_SUB_TYPE_AIRCRAFT);
}

// Puts a new record into its starting state. Sub type -1 and a side field with all bits set both
// mean not yet given, and take_aircraft_side_and_type_from_group looks for exactly these marks.
void initialise_aircraft_record(aircraft *ac)
{
	ac->mob.sub_type = -1;
	ac->mob.position = {middle_map_x, 0.0f, middle_map_z};
	get_3d_transformation_matrix(ac->mob.attitude, 0.0f, 0.0f, 0.0f);
	ac->weapon_config_type = -1;
	ac->weapon_vector = {0.0f, 0.0f, 1.0f};
	// The two vectors start out pointing in opposite directions, so an aircraft does not begin
	// with its weapon lined up on a target.
	ac->weapon_to_target_vector = {0.0f, 0.0f, -1.0f};
	ac->loading_door_state = 2.0f;
	ac->undercarriage_state = 2.0f;
	ac->mob.flags = MOBILE_FLAG_ALIVE | MOBILE_FLAG_SIDE_MASK;
}

// Fills in a side or sub type that creation left open, and leaves given values alone. The group
// link must be set first. Without a group the side becomes 0 and the sub type stays -1.
void take_aircraft_side_and_type_from_group(aircraft *ac)
{
	entity *group = ac->member_link.parent;
	if ((ac->mob.flags & MOBILE_FLAG_SIDE_MASK) == MOBILE_FLAG_SIDE_MASK)
	{
		const int side = group ? get_local_entity_int_value(group, INT_TYPE_SIDE) : 0;
		// The old field is cleared before the new side goes in, and the mask keeps a side that is
		// too large from spilling into other flags.
		ac->mob.flags = (ac->mob.flags & ~(unsigned int)MOBILE_FLAG_SIDE_MASK) | (((unsigned int)side << MOBILE_FLAG_SIDE_SHIFT) & MOBILE_FLAG_SIDE_MASK);
	}
	// The side has to be settled by now, because the group's default member type depends on it.
	if (ac->mob.sub_type == -1 && group)
		ac->mob.sub_type = get_group_default_member_type(get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE),
			(int)((ac->mob.flags & MOBILE_FLAG_SIDE_MASK) >> MOBILE_FLAG_SIDE_SHIFT));
}

// Links the aircraft to the camera, its sector and the update entity, passing over whichever does
// not exist. The sector is found from the position, which must be set beforehand.
void link_aircraft_view_sector_update(entity *en, aircraft *ac)
{
	if (entity *camera = get_camera_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_VIEW, camera, nullptr);
	if (entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(ac->mob.position.x), get_mobile_sector_coordinate(ac->mob.position.z)))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
}

// Creates a campaign aircraft in a group, or returns null if the member cannot be made. The
// position is read directly for the waypoint, so it must not be null.
entity *create_local_campaign_aircraft(int type, int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_member(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	set_aircraft_group_member_number(en);
	// The aircraft gets a first waypoint at the spot where it is created. The arguments form
	// tagged groups and must end with ENTITY_ATTR_END.
	create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_POSITION_TYPE, 0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_PTR_VALUE,
		PTR_TYPE_POSITION_ENTITY, nullptr, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	return en;
}
