#pragma once
// What the armed mobile types (aircraft and vehicles) share beyond the mobile base: the
// weapon packages and their packing, the pointer, string and vec3d accessors over fields
// their records and database rows name alike, and the notice to the children that the
// entity moved. A type gives a traits
// record (its record and row, the file names its errors give) and installs the
// accessors with install_armed_mobile_accessors.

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

// The packages of a weapon configuration, as saved and sent: each package's rounds and
// damage, and a turning package's heading and pitch. The unpack replaces the array
// (null or from allocate_memory) with a new one of NUM_WEAPON_PACKAGES.
void pack_weapon_packages(entity *en, int weapon_config_type, const weapon_package_status *packages);
weapon_package_status *unpack_weapon_packages(entity *en, int weapon_config_type, weapon_package_status *packages);

// A target's detection factor: 1.0 for each sensor or jammer it keeps on, the factor for
// each one off.
float get_sensors_off_factor(entity *en, float factor);

// Tells every child on en's list that en is now at position; a list the type does not
// serve has no children.
void notify_children_of_position(entity *en, int list_type, const vec3d *position, double heading, double velocity);

// Traits: static Record *data(entity *), static const Row *row(entity *), and the
// constexpr file names ptr_file, str_file and vec3d_file.
template <typename Traits>
struct armed_mobile_accessors
{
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
