// The AI's weapon choice: whether an armed entity can hurt a target, and with what.

#include "source/entity/mobile/weapon/weapon.h"

namespace {

// One usable package of the launcher: its index there, its weapon and a score that stays 0 unless
// it becomes the best so far.
struct candidate
{
	int package;
	int sub_type;
	int score;
};

// An aircraft on the ground counts as a surface target, because the test is for being airborne and
// not for being an aircraft.
int get_target_kind_mask(entity *target)
{
	return get_local_entity_int_value(target, INT_TYPE_AIRBORNE_AIRCRAFT) ? (WEAPON_CLASS_AIR_TO_AIR | WEAPON_CLASS_SURFACE_TO_AIR)
																		   : (WEAPON_CLASS_AIR_TO_SURFACE | WEAPON_CLASS_SURFACE_TO_SURFACE);
}

// The weapon class against the target's kind, and a vehicle's scan window for air targets.
int check_weapon_suits_target(entity *launcher, entity *target, int sub_type)
{
	// One shared class bit is enough, so a weapon with several classes can pass for both kinds of
	// target.
	if (!(weapon_database[sub_type].weapon_class & get_target_kind_mask(target)))
		return 0;
	if (get_local_entity_int_value(target, INT_TYPE_AIRBORNE_AIRCRAFT) && get_local_entity_int_value(launcher, INT_TYPE_IDENTIFY_VEHICLE))
	{
		const float altitude = get_local_entity_float_value(target, FLOAT_TYPE_RADAR_ALTITUDE);
		if (altitude > get_local_entity_float_value(launcher, FLOAT_TYPE_AIR_SCAN_CEILING) ||
			altitude < get_local_entity_float_value(launcher, FLOAT_TYPE_AIR_SCAN_FLOOR))
			return 0;
	}
	return 1;
}

// Keeps package order and needs room in out for NUM_WEAPON_PACKAGES entries; a missing status
// array or configuration gives 0 candidates.
int get_candidates(entity *launcher, candidate *out)
{
	auto *status = static_cast<weapon_package_status *>(get_local_entity_ptr_value(launcher, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY));
	const weapon_package *packages = get_weapon_configuration(get_local_entity_int_value(launcher, INT_TYPE_WEAPON_CONFIG_TYPE));
	if (!status || !packages)
		return 0;
	int n = 0;
	// A zero sub_type ends the list, and status[i] describes packages[i], so both are read with
	// the same index.
	for (int i = 0; i < NUM_WEAPON_PACKAGES && packages[i].sub_type; i++)
		if (!status[i].damaged && status[i].number > 0 && get_weapon_effective_class_mask(packages[i].sub_type))
			out[n++] = {i, packages[i].sub_type, 0};
	return n;
}

}  // namespace

// Range, line of sight and guided weapons already in flight are not tested here, so this can
// return 1 when get_best_weapon_for_target returns 0.
int check_entity_has_weapon_for_target(entity *launcher, entity *target)
{
	candidate candidates[NUM_WEAPON_PACKAGES];
	const int n = get_candidates(launcher, candidates);
	for (int i = 0; i < n; i++)
		if (get_weapon_damage_capability_for_class(candidates[i].sub_type, target, 1) && check_weapon_suits_target(launcher, target, candidates[i].sub_type))
			return 1;
	return 0;
}

int get_best_weapon_for_target(entity *launcher, entity *target)
{
	candidate candidates[NUM_WEAPON_PACKAGES];
	const int n = get_candidates(launcher, candidates);
	// A vehicle that can't see its target is limited to weapons with ballistic aiming.
	const int ballistic_only =
		get_local_entity_int_value(launcher, INT_TYPE_IDENTIFY_VEHICLE) && !get_local_entity_int_value(launcher, INT_TYPE_LOS_TO_TARGET);
	vec3d from, to;
	get_local_entity_vec3d(launcher, VEC3D_TYPE_POSITION, &from);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &to);
	const float distance = get_3d_range(&from, &to);
	const int damage_left = get_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL);

	int best = -1;
	for (int i = 0; i < n; i++)
	{
		const weapon_data &w = weapon_database[candidates[i].sub_type];
		if (!check_weapon_suits_target(launcher, target, candidates[i].sub_type))
			continue;
		if (ballistic_only && w.aiming_type != WEAPON_AIMING_TYPE_BALLISTIC)
			continue;
		if (distance < w.min_range || distance > w.max_range)
			continue;
		int score = get_weapon_damage_capability_for_class(candidates[i].sub_type, target, 1);
		// Turns damage per round into damage per burst: 10 a round at rate 600 for a burst of 2
		// gives 10 * 600 * 2 / 60 = 200.
		if (w.rate_of_fire != 0.0f)
			score = (int)((float)score * w.rate_of_fire * w.burst_duration / 60.0f);
		// Capping stops overkill from winning: with 100 damage left, scores of 200 and 150 both
		// become 100 and the earlier package is kept.
		if (score > damage_left)
			score = damage_left;
		if (score <= 0)
			continue;
		// Doubling after the cap lets a guided weapon that can finish the target, at 200, beat an
		// unguided one at 100.
		if (w.guidance_type != WEAPON_GUIDANCE_TYPE_NONE)
			score = check_guided_weapon_not_saturated(launcher, target, candidates[i].sub_type) ? score * 2 : 0;
		if (score > 0 && (best < 0 || score > candidates[best].score))
		{
			candidates[i].score = score;
			best = i;
		}
	}
	return best < 0 ? 0 : candidates[best].sub_type;
}

int check_guided_weapon_not_saturated(entity *launcher, entity *target, int weapon_type)
{
	(void)launcher;
	if (!check_weapon_sub_type(weapon_type) || weapon_type == WEAPON_NO_WEAPON)
		return 0;
	if (weapon_database[weapon_type].guidance_type == WEAPON_GUIDANCE_TYPE_NONE)
		return 1;
	if (!get_entity_type_list_root_served(target->type, LIST_TYPE_TARGET))
		return 1;
	int count = 0;
	for (entity *en = get_local_entity_first_child(target, LIST_TYPE_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_TARGET))
		if (get_local_entity_type(en) == ENTITY_TYPE_WEAPON && get_local_entity_int_value(en, INT_TYPE_WEAPON_GUIDANCE_TYPE) != 0)
			count++;
	// One guided weapon already on the target still allows a second; two refuse a third.
	return count <= 1;
}
