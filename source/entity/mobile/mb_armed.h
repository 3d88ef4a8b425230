#pragma once
// What the armed mobile types (aircraft and vehicles) share beyond the mobile base: the
// weapon packages and their packing, the pointer, string and vec3d accessors over fields
// their records and database rows name alike, and the notice to the children that the
// entity moved. A type gives a traits
// record (its record and row, the file names its errors give) and installs the
// accessors with install_armed_mobile_accessors.

#include <optional>

#include "engine/3d/3d_instances.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/system/en_funcs.h"

// The weapon package state of an armed entity, one of 16 per entity; the weapons fill
// and read it.
struct weapon_package_status
{
	short number;   // rounds left
	short damaged;
	float weapon_system_heading;
	float weapon_system_pitch;
	float muzzle_flash_timer;
};

enum { NUM_WEAPON_PACKAGES = 16 };

// What the aircraft's and the vehicles' database rows begin with alike. Their rows are
// filled by position: this part is the first brace of each.
struct armed_mobile_data
{
	const char *full_name;
	const char *long_display_name;
	const char *short_display_name;
	const char *easy_display_name;
	int default_3d_shape;
	int default_group;
	int force;
	int default_weapon_config_type;
	int min_weapon_config_type;
	int max_weapon_config_type;
};

// What the aircraft's and the vehicles' records hold alike, the mobile base first (a
// mobile's record begins with it).
struct armed_mobile
{
	mobile mob;
	int object_3d_shape;
	object_3d_instance *inst3d;
	list_root task_dependent_root;
	list_root launched_weapon_root;
	list_root waypoint_root;
	list_link keysite_member_link;
	list_link current_waypoint_link;
	list_link gunship_target_link;
	list_link member_link;
	list_link view_link;
	float loading_door_state;
	float target_scan_timer;
	float view_interest_level;
	float weapon_burst_timer;
	float weapon_system_ready_state;
	float decoy_release_timer;
	float death_timer;
	int weapon_config_type;
	weapon_package_status *weapon_package_status_array;
	int selected_weapon;
	void *sound_effect_data;
	unsigned int flags;   // the type's own flag bits and fields
	int damage_level;
	vec3d weapon_vector;
	vec3d weapon_to_target_vector;
	terrain_point_data terrain_info;
};

// The packages of a weapon configuration, as saved and sent: each package's rounds and
// damage, and a turning package's heading and pitch. The unpack replaces the array
// (null or from allocate_memory) with a new one of NUM_WEAPON_PACKAGES.
void pack_weapon_packages(entity *en, int weapon_config_type, const weapon_package_status *packages);
weapon_package_status *unpack_weapon_packages(entity *en, int weapon_config_type, weapon_package_status *packages);

// The list slots of the lists both records keep.
void install_armed_mobile_lists(int type);

// The last steps of an armed mobile's destroy: its group, site, waypoint, gunship
// target and view parents left, the mobile lists released, the planner and the
// debriefing told, the record freed.
void finish_armed_mobile_destroy(entity *en);

// A target's detection factor: 1.0 for each sensor or jammer it keeps on, the factor for
// each one off.
float get_sensors_off_factor(entity *en, float factor);

// Tells every child on en's list that en is now at position; a list the type does not
// serve has no children.
void notify_children_of_position(entity *en, int list_type, const vec3d *position, double heading, double velocity);

// An int attribute kept as a field of an armed record's flags.
struct armed_mobile_flag_field
{
	int int_type;
	unsigned int mask;
	int shift;
};

// Traits: static Record *data(entity *), static const Row *row(entity *), the record's
// flag fields flag_fields (an array of armed_mobile_flag_field) and the constexpr file
// names int_file, ptr_file, str_file and vec3d_file.
template <typename Traits>
struct armed_mobile_accessors
{
	// The float fields both records keep; null for any other attribute.
	template <typename Record>
	static float *get_stored_float(Record *raw, int float_type)
	{
		switch (float_type)
		{
			case FLOAT_TYPE_LOADING_DOOR_STATE:
				return &raw->loading_door_state;
			case FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE:
				return &raw->weapon_system_ready_state;
			case FLOAT_TYPE_DEATH_TIMER:
				return &raw->death_timer;
			case FLOAT_TYPE_VIEW_INTEREST_LEVEL:
				return &raw->view_interest_level;
			case FLOAT_TYPE_WEAPON_BURST_TIMER:
				return &raw->weapon_burst_timer;
			case FLOAT_TYPE_TARGET_SCAN_TIMER:
				return &raw->target_scan_timer;
			default:
				return nullptr;
		}
	}

	static const armed_mobile_flag_field *find_flag_field(int int_type)
	{
		for (const armed_mobile_flag_field &field : Traits::flag_fields)
			if (field.int_type == int_type)
				return &field;
		return nullptr;
	}

	// The int attributes both types answer alike from their flags, records and rows;
	// nothing for the others, which the type answers itself.
	static std::optional<int> get_shared_int(entity *en, int int_type)
	{
		const auto *raw = Traits::data(en);
		if (const armed_mobile_flag_field *field = find_flag_field(int_type))
			return (int)((raw->flags & field->mask) >> field->shift);
		const auto *row = Traits::row(en);
		switch (int_type)
		{
			case INT_TYPE_OBJECT_3D_SHAPE:
				return raw->object_3d_shape;
			case INT_TYPE_DAMAGE_LEVEL:
				return raw->damage_level;
			case INT_TYPE_SELECTED_WEAPON:
				return raw->selected_weapon;
			case INT_TYPE_WEAPON_CONFIG_TYPE:
				return raw->weapon_config_type;
			case INT_TYPE_DEFAULT_3D_SHAPE:
				return row->default_3d_shape;
			case INT_TYPE_DEFAULT_GROUP:
				return row->default_group;
			case INT_TYPE_FORCE:
				return row->force;
			case INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE:
				return row->default_weapon_config_type;
			case INT_TYPE_MIN_WEAPON_CONFIG_TYPE:
				return row->min_weapon_config_type;
			case INT_TYPE_MAX_WEAPON_CONFIG_TYPE:
				return row->max_weapon_config_type;
			case INT_TYPE_DEFAULT_WEAPON_TYPE:
				return row->default_weapon_type;
			case INT_TYPE_TARGET_SYMBOL_TYPE:
				return row->target_symbol_type;
			case INT_TYPE_TARGET_PRIORITY_TYPE:
				return row->target_priority_type;
			case INT_TYPE_FORCE_INFO_CATAGORY:
				return row->force_info_catagory;
			case INT_TYPE_THREAT_TYPE:
				return row->threat_type;
			case INT_TYPE_INITIAL_DAMAGE_LEVEL:
				return row->initial_damage_level;
			case INT_TYPE_EXPLOSIVE_QUALITY:
				return row->explosive_bits & 15;
			case INT_TYPE_EXPLOSIVE_POWER:
				return (row->explosive_bits >> 4) & 15;
			case INT_TYPE_OFFENSIVE_CAPABILITY:
				return (row->explosive_bits >> 8) & 1;
			case INT_TYPE_VIEWABLE:
				return raw->view_link.parent != nullptr;
			case INT_TYPE_WEAPON_SYSTEM_READY:
				return raw->weapon_system_ready_state == 2.0f;
			case INT_TYPE_COLLISION_TEST_MOBILE:
				return 1;
			default:
				return std::nullopt;
		}
	}

	// The raw store of the flag fields and of the record's shape, damage and weapon ints.
	static void set_raw_int(entity *en, int int_type, int value)
	{
		auto *raw = Traits::data(en);
		if (const armed_mobile_flag_field *field = find_flag_field(int_type))
		{
			raw->flags = (raw->flags & ~field->mask) | (((unsigned int)value << field->shift) & field->mask);
			return;
		}
		switch (int_type)
		{
			case INT_TYPE_OBJECT_3D_SHAPE:
				raw->object_3d_shape = value;
				break;
			case INT_TYPE_DAMAGE_LEVEL:
				raw->damage_level = value;
				break;
			case INT_TYPE_SELECTED_WEAPON:
				raw->selected_weapon = value;
				break;
			case INT_TYPE_WEAPON_CONFIG_TYPE:
				raw->weapon_config_type = value;
				break;
			default:
				report_invalid_int_type(en, int_type, Traits::int_file, __LINE__);
				break;
		}
	}

	static void *get_ptr(entity *en, int ptr_type)
	{
		auto *raw = Traits::data(en);
		switch (ptr_type)
		{
			case PTR_TYPE_INSTANCE_3D_OBJECT:
				return raw->inst3d;
			case PTR_TYPE_SOUND_EFFECT_DATA:
				return raw->sound_effect_data;
			case PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY:
				return raw->weapon_package_status_array;
			case PTR_TYPE_TERRAIN_FACE_NORMAL:
				return &raw->terrain_info.normal;
			default:
				report_invalid_ptr_type(en, ptr_type, Traits::ptr_file, __LINE__);
				return nullptr;
		}
	}

	static void set_ptr(entity *en, int ptr_type, void *value)
	{
		if (ptr_type == PTR_TYPE_SOUND_EFFECT_DATA)
			Traits::data(en)->sound_effect_data = value;
		else
			report_invalid_ptr_type(en, ptr_type, Traits::ptr_file, __LINE__);
	}

	static const char *get_string(entity *en, int string_type)
	{
		const auto *row = Traits::row(en);
		switch (string_type)
		{
			case STRING_TYPE_FULL_NAME:
				return row->full_name;
			case STRING_TYPE_LONG_DISPLAY_NAME:
				return row->long_display_name;
			case STRING_TYPE_SHORT_DISPLAY_NAME:
				return row->short_display_name;
			case STRING_TYPE_EASY_DISPLAY_NAME:
				return row->easy_display_name;
			default:
				report_invalid_string_type(en, string_type, Traits::str_file, __LINE__);
				return "";
		}
	}

	static vec3d *get_vec3d_field(entity *en, int vec3d_type)
	{
		auto *raw = Traits::data(en);
		switch (vec3d_type)
		{
			case VEC3D_TYPE_POSITION:
				return &raw->mob.position;
			case VEC3D_TYPE_MOTION_VECTOR:
				return &raw->mob.motion_vector;
			case VEC3D_TYPE_WEAPON_VECTOR:
				return &raw->weapon_vector;
			case VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR:
				return &raw->weapon_to_target_vector;
			default:
				report_invalid_vec3d_type(en, vec3d_type, Traits::vec3d_file, __LINE__);
				return nullptr;
		}
	}

	static void get_vec3d(entity *en, int vec3d_type, vec3d *value)
	{
		const vec3d *field = get_vec3d_field(en, vec3d_type);
		*value = field ? *field : vec3d{0.0f, 0.0f, 0.0f};
	}

	static vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
	{
		return get_vec3d_field(en, vec3d_type);
	}

	static void set_raw_vec3d(entity *en, int vec3d_type, const vec3d *value)
	{
		if (vec3d *field = get_vec3d_field(en, vec3d_type))
			*field = *value;
	}
};

// The type's own set_vec3d handles the position (it moves the children along).
template <typename Traits>
void install_armed_mobile_accessors(int type, set_local_entity_vec3d_function set_vec3d)
{
	using accessors = armed_mobile_accessors<Traits>;
	for (int t : {PTR_TYPE_INSTANCE_3D_OBJECT, PTR_TYPE_SOUND_EFFECT_DATA, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY, PTR_TYPE_TERRAIN_FACE_NORMAL})
		fn_get_local_entity_ptr_value[type][t] = accessors::get_ptr;
	fn_set_local_entity_ptr_value[type][PTR_TYPE_SOUND_EFFECT_DATA] = accessors::set_ptr;

	for (int t : {STRING_TYPE_FULL_NAME, STRING_TYPE_LONG_DISPLAY_NAME, STRING_TYPE_SHORT_DISPLAY_NAME, STRING_TYPE_EASY_DISPLAY_NAME})
		fn_get_local_entity_string[type][t] = accessors::get_string;

	for (int t : {VEC3D_TYPE_POSITION, VEC3D_TYPE_MOTION_VECTOR, VEC3D_TYPE_WEAPON_VECTOR, VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR})
	{
		fn_get_local_entity_vec3d[type][t] = accessors::get_vec3d;
		fn_get_local_entity_vec3d_ptr[type][t] = accessors::get_vec3d_ptr;
		fn_set_local_entity_raw_vec3d[type][t] = accessors::set_raw_vec3d;
		fn_set_local_entity_vec3d[type][t] = set_vec3d;
	}
	install_client_server_vec3d(type, VEC3D_TYPE_POSITION);
	install_client_server_vec3d(type, VEC3D_TYPE_MOTION_VECTOR);
}
