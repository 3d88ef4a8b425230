// The damage model: what one strike of a weapon does to a target and the difficulty
// factor of the player's gunship.

#include <cstdio>
#include <cstring>

#include "engine/system/fatal.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_main.h"

namespace {

// Indexed by warhead type, in the order of weapon_warhead_type_names. Each bit admits one target
// class: 0x1ff stops at class 256, while 0x3ff and 0x3fff also admit class 512.
const int warhead_effective_class_mask[NUM_WEAPON_WARHEAD_TYPES] = {0, 0x8f, 0x1ff, 0x3ff, 0x3fff, 0};

struct difficulty_factor
{
	int level;
	float factor;
};

// Searched from the top; the negative level ends the search, so new rows must go above it.
const difficulty_factor difficulty_factors[] = {{3, 0.5f}, {2, 0.75f}, {1, 1.0f}, {-1, 0.0f}};

enum { HARD_TARGET_CLASS = 512 };

// Hit sounds of the player's gunship by warhead: cockpit and outside samples, odd and
// even weapon indices.
void play_player_hit_sounds(entity *target, entity *weapon, int warhead, float factor)
{
	// The low bit of the weapon's index picks one sample out of each pair.
	const int odd = get_local_entity_index(weapon) & 1;
	int inside = 0, outside = 0;
	if (warhead == WEAPON_WARHEAD_TYPE_BALL || warhead == WEAPON_WARHEAD_TYPE_ARMOUR_PIERCING)
		inside = odd ? 29 : 28, outside = odd ? 18 : 17;
	else if (warhead == WEAPON_WARHEAD_TYPE_HIGH_EXPLOSIVE || warhead == WEAPON_WARHEAD_TYPE_ANTI_TANK)
		inside = odd ? 31 : 30, outside = odd ? 20 : 19;
	else
		return;
	create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, target, 1, nullptr, factor, 1, 0, 1, &inside);
	create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, target, 2, nullptr, factor, 1, 0, 1, &outside);
}

}  // namespace

int get_warhead_effective_class_mask(int warhead_type)
{
	return warhead_type >= 0 && warhead_type < NUM_WEAPON_WARHEAD_TYPES ? warhead_effective_class_mask[warhead_type] : 0;
}

int get_weapon_effective_class_mask(int weapon_type)
{
	return check_weapon_sub_type(weapon_type) ? get_warhead_effective_class_mask(weapon_database[weapon_type].warhead_type) : 0;
}

float get_difficulty_damage_factor(int difficulty_level)
{
	// The end test comes before the comparison, so the last row never supplies its 0.0 factor,
	// even for a level of -1.
	for (const difficulty_factor *d = difficulty_factors; d->level >= 0; d++)
		if (d->level == difficulty_level)
			return d->factor;
	// a level from a pilot file or a peer outside the table hurts at full strength
	return 1.0f;
}

// The first crew member flagged as a player decides the factor; without one the damage stays
// unscaled.
float get_player_damage_modifier(entity *en)
{
	// Entity types that hold no aircrew list leave here, before the list is walked.
	if (!get_entity_type_list_root_served(en->type, LIST_TYPE_AIRCREW))
		return 1.0f;
	for (entity *crew = get_local_entity_first_child(en, LIST_TYPE_AIRCREW); crew; crew = get_local_entity_child_succ(crew, LIST_TYPE_AIRCREW))
		if (get_local_entity_int_value(crew, INT_TYPE_PLAYER))
			return get_difficulty_damage_factor(get_local_entity_int_value(crew, INT_TYPE_DIFFICULTY_LEVEL));
	return 1.0f;
}

int get_weapon_damage_capability(int weapon_type, entity *target, int full_damage)
{
	if (!check_weapon_sub_type(weapon_type))
		return 0;
	const weapon_data &w = weapon_database[weapon_type];
	int damage;
	if (get_local_entity_int_value(target, INT_TYPE_WARHEAD_EFFECTIVE_CLASS) >= HARD_TARGET_CLASS)
	{
		damage = w.hard_damage_capability;
		// Against a hard target, an anti-tank strike below full damage keeps an eighth: 2000
		// becomes 250.
		if (w.warhead_type == WEAPON_WARHEAD_TYPE_ANTI_TANK && !full_damage)
			damage >>= 3;
	}
	else
		damage = w.soft_damage_capability;
	// The scaled value is cut toward zero: 30 at difficulty level 2 gives 22.5, kept as 22.
	if (get_local_entity_int_value(target, INT_TYPE_PLAYER))
		damage = (int)(get_player_damage_modifier(target) * (float)damage);
	return damage;
}

// Unlike get_weapon_damage_capability, this gives 0 for a class the warhead's mask leaves out, and
// it applies neither the eighth nor the difficulty factor.
int get_weapon_damage_capability_for_class(int weapon_type, entity *target, int full_damage)
{
	if (!check_weapon_sub_type(weapon_type))
		return 0;
	const weapon_data &w = weapon_database[weapon_type];
	int mask = get_warhead_effective_class_mask(w.warhead_type);
	// The high explosive mask has no bit for class 512, so such a target then takes 0.
	if (w.warhead_type == WEAPON_WARHEAD_TYPE_ANTI_TANK && !full_damage)
		mask = get_warhead_effective_class_mask(WEAPON_WARHEAD_TYPE_HIGH_EXPLOSIVE);
	const int target_class = get_local_entity_int_value(target, INT_TYPE_WARHEAD_EFFECTIVE_CLASS);
	if (!(mask & target_class))
		return 0;
	return target_class >= HARD_TARGET_CLASS ? w.hard_damage_capability : w.soft_damage_capability;
}

// With r from 0 to 32767 the result stays within a tenth of the damage: for 2000, r = 0 gives 1800
// and r = 16384 gives exactly 2000.
int get_spread_damage(float damage, int r)
{
	return (int)(damage + (float)(r - 16384) / 16384.0f * 0.1f * damage);
}

int damage_entity_with_weapon(entity *target, entity *weapon, float damage_factor)
{
	if (!weapon || !target)
		return 0;
	const int warhead = get_local_entity_int_value(weapon, INT_TYPE_WEAPON_WARHEAD_TYPE);
	if (get_local_entity_type(target) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(target, INT_TYPE_PLAYER))
	{
		// The sounds come before the invulnerability test, so a hit is heard even when it does no
		// damage.
		play_player_hit_sounds(target, weapon, warhead, damage_factor);
		if ((session_entity && get_local_entity_int_value(session_entity, INT_TYPE_INVULNERABLE)))
			return 0;
	}
	const int level = get_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL);
	// Only a factor of exactly 1.0 counts as full damage. An anti-tank strike of 2000 on a hard
	// target at factor 0.5 is cut to 250 here and to 125 below, before the spread.
	const int e = get_weapon_damage_capability(get_local_entity_int_value(weapon, INT_TYPE_ENTITY_SUB_TYPE), target, damage_factor == 1.0f);
	if (e <= 0)
		return e;
	const int d = get_spread_damage((float)e * damage_factor, get_random_value());
	// The stored level stops at 0 but the return value is not clamped: level 100 with d = 300
	// stores 0 and returns 300.
	const int new_level = level - d > 0 ? level - d : 0;
	set_client_server_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL, new_level);
	return d;
}
