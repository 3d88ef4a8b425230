// The mobile base's share of saved games and join transfers.

#include <cstring>

#include "engine/system/memory.h"
#include "source/entity/mobile/mb_armed.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/effect.h"

namespace {

// Both pack_mobile_data and unpack_mobile_data ask this first, so in any other mode neither of
// them touches the stream, and a mode added here takes effect on both sides at once.
int get_pack_mode_carries_mobile(int pack_mode)
{
	return pack_mode == PACK_MODE_SAVED_GAME || pack_mode == PACK_MODE_JOIN_TRANSFER;
}

// A negative zero counts as zero.
int get_motion_vector_set(const vec3d *v)
{
	return v->x != 0.0f || v->y != 0.0f || v->z != 0.0f;
}

// The effects a mobile rebuilds itself, or packs with itself, stay out of its list root.
entity *get_first_restored_effect(entity *en)
{
	// Gives the first child whose sub type is not a rebuilt one, or null when there is none. Only
	// the start of the list is moved forward; rebuilt effects further along are not filtered here.
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child;
		 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
		if (!get_effect_sub_type_rebuilt(get_local_entity_int_value(child, INT_TYPE_ENTITY_SUB_TYPE)))
			return child;
	return nullptr;
}

// The counting pass and the writing pass of pack_mobile_sound_effects share this test, so the
// count matches what follows it.
int get_sound_effect_packed_with_owner(entity *child)
{
	return get_local_entity_type(child) == ENTITY_TYPE_SOUND_EFFECT &&
		   get_effect_sub_type_rebuilt(get_local_entity_int_value(child, INT_TYPE_ENTITY_SUB_TYPE));
}

}  // namespace

// The order of the calls is the stream layout: unpack_mobile_data reads the same values in the
// same order, so a change here needs its twin there. Each optional part follows an INT_TYPE_VALID
// flag that tells the reader whether to expect it.
void pack_mobile_data(entity *en, mobile *raw, int pack_mode)
{
	if (!get_pack_mode_carries_mobile(pack_mode))
		return;
	pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, raw->sub_type);
	pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	// Cargo sends no attitude; the reader makes the same type test and builds a matrix from three
	// zero angles instead.
	if (get_local_entity_type(en) != ENTITY_TYPE_CARGO)
		pack_attitude_matrix(en, raw->attitude);

	if (get_motion_vector_set(&raw->motion_vector))
	{
		pack_int_value(en, INT_TYPE_VALID, 1);
		pack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->motion_vector);
	}
	else
		pack_int_value(en, INT_TYPE_VALID, 0);

	// The flag follows the real root, not the filtered one. A mobile with nothing but rebuilt
	// effects thus sends 1 and then a root with a null first child.
	if (raw->special_effect_root.first_child)
	{
		pack_int_value(en, INT_TYPE_VALID, 1);
		const list_root restored = {get_first_restored_effect(en)};
		pack_list_root(en, LIST_TYPE_SPECIAL_EFFECT, &restored);
	}
	else
		pack_int_value(en, INT_TYPE_VALID, 0);

	if (raw->target_root.first_child)
	{
		pack_int_value(en, INT_TYPE_VALID, 1);
		pack_list_root(en, LIST_TYPE_TARGET, &raw->target_root);
	}
	else
		pack_int_value(en, INT_TYPE_VALID, 0);

	if (raw->target_link.parent)
	{
		pack_int_value(en, INT_TYPE_VALID, 1);
		pack_list_link(en, LIST_TYPE_TARGET, &raw->target_link);
	}
	else
		pack_int_value(en, INT_TYPE_VALID, 0);

	// Reduced to 0 or 1 because the reader uses this value to decide whether a kill-next-update
	// field follows; a dead mobile sends none.
	const int alive = (raw->flags & MOBILE_FLAG_ALIVE) ? 1 : 0;
	pack_int_value(en, INT_TYPE_ALIVE, alive);
	pack_int_value(en, INT_TYPE_SIDE, (int)((raw->flags & MOBILE_FLAG_SIDE_MASK) >> MOBILE_FLAG_SIDE_SHIFT));
	if (alive)
		pack_int_value(en, INT_TYPE_KILL_NEXT_UPDATE, (int)((raw->flags & MOBILE_FLAG_KILL_NEXT_UPDATE_MASK) >> MOBILE_FLAG_KILL_NEXT_UPDATE_SHIFT));
}

// A zero flag resets the motion vector but leaves the two list roots and the target link as they
// were, so raw must arrive with those already empty.
void unpack_mobile_data(entity *en, mobile *raw, int pack_mode)
{
	if (!get_pack_mode_carries_mobile(pack_mode))
		return;
	raw->sub_type = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	if (get_local_entity_type(en) != ENTITY_TYPE_CARGO)
		unpack_attitude_matrix(en, raw->attitude);
	else
		get_3d_transformation_matrix(raw->attitude, 0.0f, 0.0f, 0.0f);

	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->motion_vector);
	else
		raw->motion_vector = {0.0f, 0.0f, 0.0f};

	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_root(en, LIST_TYPE_SPECIAL_EFFECT, &raw->special_effect_root);
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_root(en, LIST_TYPE_TARGET, &raw->target_root);
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_TARGET, &raw->target_link);

	// Starting from zero drops every other flag bit: after unpacking only alive, side and
	// kill-next-update can be set.
	raw->flags = 0;
	const int alive = unpack_int_value(en, INT_TYPE_ALIVE);
	raw->flags |= alive ? (unsigned int)MOBILE_FLAG_ALIVE : 0u;
	// Masking after the shift keeps an oversized value from spilling into neighbouring flag bits.
	raw->flags |= ((unsigned int)unpack_int_value(en, INT_TYPE_SIDE) << MOBILE_FLAG_SIDE_SHIFT) & MOBILE_FLAG_SIDE_MASK;
	if (alive)
		raw->flags |= ((unsigned int)unpack_int_value(en, INT_TYPE_KILL_NEXT_UPDATE) << MOBILE_FLAG_KILL_NEXT_UPDATE_SHIFT) &
					  MOBILE_FLAG_KILL_NEXT_UPDATE_MASK;
}

// The count goes first so that the reader knows how many sounds to take, which is why the children
// are walked twice. With 18 matching effects the count is 15 and the first 15 in list order are
// written.
void pack_mobile_sound_effects(entity *en, int pack_mode)
{
	int count = 0;
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child;
		 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
		count += get_sound_effect_packed_with_owner(child);
	// the count's field holds 15 at most: any more stay behind rather than break the stream
	if (count > 15)
		count = 15;
	pack_int_value(en, INT_TYPE_LOCAL_EFFECT_COUNT, count);
	int packed = 0;
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child && packed < count;
		 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
		if (get_sound_effect_packed_with_owner(child))
		{
			pack_local_effect_sound(child, pack_mode);
			packed++;
		}
}

void unpack_mobile_sound_effects(entity *en, int pack_mode)
{
	const int count = unpack_int_value(en, INT_TYPE_LOCAL_EFFECT_COUNT);
	// The overflow test before each round ends the loop early when the buffer has run out,
	// whatever the count says.
	for (int i = 0; i < count && !get_unpack_buffer_overflow(); i++)
		unpack_local_effect_sound(en, pack_mode);
}

// No package count is written. Reader and writer both walk the weapon config and stop at the same
// package, so both must be given the same weapon_config_type.
void pack_weapon_packages(entity *en, int weapon_config_type, const weapon_package_status *packages)
{
	for (int package = 0; package < NUM_WEAPON_PACKAGES; package++)
	{
		int weapon_type, rotates;
		if (!get_weapon_config_package(weapon_config_type, package, &weapon_type, &rotates) || !weapon_type)
			break;
		const weapon_package_status empty = {};
		// Without a package array zeros are written, which keeps the layout the same for the
		// reader.
		const weapon_package_status &status = packages ? packages[package] : empty;
		pack_int_value(en, INT_TYPE_WEAPON_PACKAGE_NUMBER, status.number);
		pack_int_value(en, INT_TYPE_WEAPON_PACKAGE_DAMAGED, status.damaged);
		if (rotates)
		{
			pack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_HEADING, status.weapon_system_heading);
			pack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_PITCH, status.weapon_system_pitch);
		}
	}
}

// Frees the array passed in and returns a new one, so the caller must store the result and drop
// its old pointer.
weapon_package_status *unpack_weapon_packages(entity *en, int weapon_config_type, weapon_package_status *packages)
{
	free_memory(packages);
	const int bytes = NUM_WEAPON_PACKAGES * (int)sizeof(weapon_package_status);
	packages = static_cast<weapon_package_status *>(allocate_memory(bytes));
	// Packages past the end of the config, and the heading and pitch of those that do not rotate,
	// are never read from the stream and keep these zeros.
	std::memset(packages, 0, (std::size_t)bytes);
	for (int package = 0; package < NUM_WEAPON_PACKAGES; package++)
	{
		int weapon_type, rotates;
		if (!get_weapon_config_package(weapon_config_type, package, &weapon_type, &rotates) || !weapon_type)
			break;
		weapon_package_status &status = packages[package];
		status.number = (short)unpack_int_value(en, INT_TYPE_WEAPON_PACKAGE_NUMBER);
		status.damaged = (short)unpack_int_value(en, INT_TYPE_WEAPON_PACKAGE_DAMAGED);
		if (rotates)
		{
			status.weapon_system_heading = unpack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_HEADING);
			status.weapon_system_pitch = unpack_float_value(en, FLOAT_TYPE_WEAPON_SYSTEM_PITCH);
		}
	}
	return packages;
}
