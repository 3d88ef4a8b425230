// The weapon database, configurations, selection, aiming, turrets, damage and the AI's
// weapon choice, from their own numbers.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/3d_object_names.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "tests/support/test_support.h"
#include "tests/weapon/weapon_world.h"

namespace {

using WeaponTest = weapon_world_fixture;

std::string fatal_of_database(const weapon_data *table)
{
	set_fatal_errors_throw(true);
	std::string message;
	try
	{
		check_weapon_database_records(table);
	}
	catch (const fatal_error_exception &e)
	{
		message = e.what();
	}
	set_fatal_errors_throw(false);
	return message;
}

std::vector<weapon_data> copy_database(void)
{
	return std::vector<weapon_data>(weapon_database, weapon_database + NUM_ENTITY_SUB_TYPE_WEAPONS);
}

}  // namespace

TEST(WeaponDatabase, TheTablePassesAndEachRuleCatchesItsFault)
{
	EXPECT_EQ(fatal_of_database(weapon_database), "");
	EXPECT_STREQ(entity_sub_type_weapon_names[WEAPON_SMOKE_GRENADE], "WEAPON_SMOKE_GRENADE");
	EXPECT_STREQ(entity_sub_type_weapon_names[NUM_ENTITY_SUB_TYPE_WEAPONS], "NUM_ENTITY_SUB_TYPE_WEAPONS");
	EXPECT_EQ(weapon_database[WEAPON_M230_30MM_ROUND].rate_of_fire, 625.0f);
	EXPECT_EQ(weapon_database[WEAPON_AGM114K_HELLFIRE_II].hard_damage_capability, 2000);
	EXPECT_EQ(weapon_database[WEAPON_FLARE].default_3d_shape, 0);
	EXPECT_EQ(weapon_database[WEAPON_CHAFF].default_3d_shape, 1285);

	struct fault
	{
		void (*spoil)(weapon_data &);
		const char *expression;
	};
	const fault faults[] = {
		{[](weapon_data &w) { w.burst_duration = 1.0f; },
			"ASSERT weapon_database[sub_type].burst_duration == 0.0 (entity\\mobile\\weapon\\wn_dbase:"},
		{[](weapon_data &w) { w.launch_sound_effect_sub_type = 15; },
			"ASSERT weapon_database[sub_type].launch_sound_effect_sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_MISC"},
		{[](weapon_data &w) { w.muzzle_velocity = 5000.0f; },
			"ASSERT (weapon_database[sub_type].muzzle_velocity + weapon_database[sub_type].muzzle_velocity_max_error) <= "
			"weapon_database[sub_type].cruise_velocity"},
		{[](weapon_data &w) { w.viewable = 2; },
			"ASSERT (weapon_database[sub_type].viewable == FALSE) || (weapon_database[sub_type].viewable == TRUE)"},
		{[](weapon_data &w) { w.weapon_class = 0; }, "ASSERT weapon_database[sub_type].weapon_class != 0"},
		{[](weapon_data &w) { w.guidance_type = 9; }, "ASSERT weapon_database[sub_type].guidance_type < NUM_WEAPON_GUIDANCE_TYPES"},
	};
	for (const fault &f : faults)
	{
		std::vector<weapon_data> table = copy_database();
		f.spoil(table[WEAPON_M256_120MM_ROUND]);   // a single shot weapon
		EXPECT_EQ(fatal_of_database(table.data()).rfind(f.expression, 0), 0u) << f.expression;
	}
	// the empty record is never checked
	std::vector<weapon_data> table = copy_database();
	table[0].weapon_class = 0;
	table[0].guidance_type = 99;
	EXPECT_EQ(fatal_of_database(table.data()), "");
}

TEST(WeaponConfigurations, TheGunshipFormulasAndTheCarriersTable)
{
	struct expected
	{
		int config;
		std::vector<int> weapons;
	};
	const expected table[] = {
		{1, {WEAPON_CHAFF, WEAPON_FLARE, WEAPON_M230_30MM_ROUND}},
		// Stingers, inner Hellfire II, outer M261 pods: 1 + 25 + 5 x 4 + 2
		{48, {WEAPON_CHAFF, WEAPON_FLARE, WEAPON_M230_30MM_ROUND, WEAPON_AIM92_STINGER, WEAPON_AIM92_STINGER, WEAPON_AGM114K_HELLFIRE_II,
				 WEAPON_AGM114K_HELLFIRE_II, WEAPON_HYDRA70_M261, WEAPON_HYDRA70_M261}},
		// eastern: outer Ataka, inner S-13: 51 + 5 x 1 + 3
		{59, {WEAPON_CHAFF, WEAPON_FLARE, WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND, WEAPON_S13, WEAPON_S13, WEAPON_ATAKA, WEAPON_ATAKA}},
		{115, {WEAPON_M270_227MM_ROCKET}},
		{131, {}},
	};
	for (const expected &e : table)
	{
		const weapon_package *p = get_weapon_configuration(e.config);
		ASSERT_NE(p, nullptr);
		std::vector<int> got;
		for (int i = 0; i < NUM_WEAPON_PACKAGES && p[i].sub_type; i++)
			got.push_back(p[i].sub_type);
		EXPECT_EQ(got, e.weapons) << e.config;
	}
	const weapon_package *western = get_weapon_configuration(48);
	EXPECT_EQ(western[7].heading_depth, 2);
	EXPECT_EQ(western[7].pitch_depth, 1);
	EXPECT_FLOAT_EQ(western[7].max_aiming_speed, 51.537f);
	EXPECT_FLOAT_EQ(western[7].max_pitch_limit, 0.0855f);
	const weapon_package *eastern = get_weapon_configuration(59);
	EXPECT_EQ(eastern[2].heading_share_mask, 12);
	EXPECT_EQ(eastern[4].pitch_depth, 3);
	const weapon_package *ship = get_weapon_configuration(123);
	EXPECT_EQ(ship[15].sub_type, WEAPON_ADMG_630_30MM_ROUND);
	EXPECT_EQ(ship[4].heading_share_mask, 48);
	EXPECT_EQ(ship[7].pitch_share_mask, 192);
	// numbers from the wire outside the table name nothing
	int type, rotates;
	EXPECT_EQ(get_weapon_configuration(133), nullptr);
	EXPECT_EQ(get_weapon_configuration(-1), nullptr);
	EXPECT_EQ(get_weapon_config_package(1000, 0, &type, &rotates), 0);
	EXPECT_EQ(get_weapon_config_package(1, 16, &type, &rotates), 0);
}

TEST_F(WeaponTest, RoundsWeightDamageAndTheSelectionCycles)
{
	entity *gunship = create_test_armed({1000.0f, 50.0f, 1000.0f}, 0.0f, 48);
	get_test_armed(gunship)->helicopter = 1;   // the western gunship: sub type 0
	EXPECT_EQ(get_weapon_rounds_available(gunship, WEAPON_AGM114K_HELLFIRE_II), 8);
	const float weight = get_weapon_load_weight(gunship);
	damage_local_weapon_package(gunship, 0, WEAPON_AGM114K_HELLFIRE_II, 1);
	EXPECT_EQ(get_weapon_rounds_available(gunship, WEAPON_AGM114K_HELLFIRE_II), 4);
	EXPECT_FLOAT_EQ(get_weapon_load_weight(gunship), weight);   // damaged rails still weigh

	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_M230_30MM_ROUND);
	EXPECT_EQ(get_next_available_weapon(gunship), WEAPON_AIM92_STINGER);
	EXPECT_EQ(get_previous_available_weapon(gunship), WEAPON_HYDRA70_M261);
	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_AIM92_STINGER);
	// no Longbow Hellfires loaded: on to the Hellfire II
	EXPECT_EQ(get_next_available_weapon(gunship), WEAPON_AGM114K_HELLFIRE_II);
	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_S8);   // not in the cycle
	EXPECT_EQ(get_next_available_weapon(gunship), WEAPON_M230_30MM_ROUND);

	// reloading clears damage and refills
	set_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, 48);
	EXPECT_EQ(get_weapon_rounds_available(gunship, WEAPON_AGM114K_HELLFIRE_II), 8);

	// a carrier with only countermeasures has nothing to select
	entity *decoys = create_test_armed({1200.0f, 50.0f, 1000.0f}, 0.0f, 87);
	EXPECT_EQ(get_next_available_weapon(decoys), 0);
	EXPECT_EQ(get_first_available_weapon(decoys), 0);
	EXPECT_EQ(get_local_entity_int_value(decoys, INT_TYPE_SELECTED_WEAPON), 0);
	EXPECT_TRUE(check_weapon_available(decoys, WEAPON_FLARE));
}

TEST(WeaponLaunch, TheLowPhraseIsSaidOnceOnCrossingTheMark)
{
	struct row
	{
		int before, after, phrase;
	};
	const row rows[] = {
		{51, 48, WEAPON_LAUNCH_PHRASE_LOW},
		{48, 45, WEAPON_LAUNCH_PHRASE_LAUNCHED},
		{50, 49, WEAPON_LAUNCH_PHRASE_LAUNCHED},   // already at the mark before
		{3, 0, WEAPON_LAUNCH_PHRASE_OUT},
		{1200, 1199, WEAPON_LAUNCH_PHRASE_LAUNCHED},
	};
	for (const row &r : rows)
		EXPECT_EQ(get_weapon_launch_phrase(WEAPON_M230_30MM_ROUND, r.before, r.after), r.phrase) << r.before;
}

TEST(WeaponAiming, LeadPointTurretStepsAndLinkMasks)
{
	// a turret of full circle told from 3.0 to -3.0 turns through pi, about 0.28 rad
	const float h = step_weapon_system_heading(3.0f, -3.0f, 1.5708f, 1.0f, 1);
	EXPECT_NEAR(h, 3.0f + 0.2832f - 2.0f * WEAPON_PI, 1e-3f);
	EXPECT_NEAR(step_weapon_system_heading(3.0f, -3.0f, 1.5708f, 0.1f, 1), 3.0f + 0.15708f - 2.0f * WEAPON_PI, 1e-3f);
	// a limited turret goes back the long way, at its rate
	EXPECT_NEAR(step_weapon_system_heading(1.0f, -1.0f, 1.5708f, 0.1f, 0), 1.0f - 0.15708f, 1e-5f);
	EXPECT_NEAR(step_weapon_system_pitch(0.0f, 0.5f, 0.3491f, 0.1f), 0.03491f, 1e-6f);

	EXPECT_EQ(get_linked_package(12, 1 << 3), 3);   // the AP rounds selected compute for both
	EXPECT_EQ(get_linked_package(12, 0), 2);
	EXPECT_EQ(get_linked_package(63, (1 << 4) | (1 << 5)), 4);
}

TEST_F(WeaponTest, LeadAndBallisticInterceptPoints)
{
	entity *target = create_test_armed({3000.0f, 0.0f, 2000.0f}, 0.0f, 0);
	const vec3d motion = {10.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(target, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const vec3d from = {3000.0f, 0.0f, 1000.0f};
	vec3d point;
	get_lead_intercept_point(&from, 792.0f, target, &point);
	EXPECT_NEAR(point.x - 3000.0f, 12.6f, 0.1f);
	EXPECT_NEAR(point.z, 2000.0f, 1e-3f);

	// a shell at 247.1 m/s reaches 1 km, not 10 km
	float pitch;
	EXPECT_EQ(get_ballistic_intercept_point(&from, 247.1f, target, &point, &pitch), 1);
	EXPECT_GT(pitch, 0.0f);
	entity *far = create_test_armed({7000.0f, 0.0f, 3000.0f}, 0.0f, 0);
	const vec3d near_edge = {500.0f, 0.0f, 500.0f};
	EXPECT_EQ(get_ballistic_intercept_point(&near_edge, 247.1f, far, &point, &pitch), 0);
}

TEST(WeaponDamage, SpreadAntiTankFactorAndDifficulty)
{
	// up to 10 percent either way of the strike's damage
	EXPECT_EQ(get_spread_damage(2000.0f, 16384), 2000);
	EXPECT_EQ(get_spread_damage(2000.0f, 0), 1800);
	EXPECT_EQ(get_spread_damage(2000.0f, 32767), 2199);
	EXPECT_EQ(get_spread_damage(4.0f, 0), 3);
	EXPECT_EQ(get_warhead_effective_class_mask(WEAPON_WARHEAD_TYPE_ANTI_TANK), 0x3fff);
	EXPECT_EQ(get_weapon_effective_class_mask(WEAPON_M2_12P7MM_ROUND), 0x8f);
	EXPECT_FLOAT_EQ(get_difficulty_damage_factor(3), 0.5f);
	EXPECT_FLOAT_EQ(get_difficulty_damage_factor(2), 0.75f);
	EXPECT_FLOAT_EQ(get_difficulty_damage_factor(1), 1.0f);
	// a level from outside the table hurts at full strength rather than ending the game
	EXPECT_FLOAT_EQ(get_difficulty_damage_factor(0), 1.0f);
	EXPECT_FLOAT_EQ(get_difficulty_damage_factor(7), 1.0f);
}

TEST_F(WeaponTest, DamageOfAStrikeByTargetClassAndFactor)
{
	entity *tank = create_test_armed({3000.0f, 0.0f, 2000.0f}, 0.0f, 0);
	entity *launcher = create_test_armed({3000.0f, 50.0f, 1000.0f}, 0.0f, 3);
	EXPECT_EQ(get_weapon_damage_capability(WEAPON_AGM114K_HELLFIRE_II, tank, 1), 2000);
	EXPECT_EQ(get_weapon_damage_capability(WEAPON_AGM114K_HELLFIRE_II, tank, 0), 250);   // a blast: an eighth
	EXPECT_EQ(get_weapon_damage_capability(WEAPON_M2_12P7MM_ROUND, tank, 1), 0);
	EXPECT_EQ(get_weapon_damage_capability_for_class(WEAPON_M2_12P7MM_ROUND, tank, 1), 0);

	set_local_entity_int_value(launcher, INT_TYPE_SELECTED_WEAPON, WEAPON_AGM114K_HELLFIRE_II);
	set_local_entity_parent(launcher, LIST_TYPE_TARGET, nullptr);
	entity *missile = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)WEAPON_AGM114K_HELLFIRE_II,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, launcher, ENTITY_ATTR_END);
	ASSERT_NE(missile, nullptr);
	const int blast = damage_entity_with_weapon(tank, missile, 0.5f);
	EXPECT_GE(blast, 112);
	EXPECT_LE(blast, 137);
	EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL), 3000 - blast);
	set_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL, 5);
	damage_entity_with_weapon(tank, missile, 1.0f);
	EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL), 0);   // not below 0
	EXPECT_EQ(damage_entity_with_weapon(tank, nullptr, 1.0f), 0);
}

TEST_F(WeaponTest, TheAiChoosesByRangeClassSaturationAndDamageLeft)
{
	// an air defence carrier of Sea Sparrows and 25 mm guns (122) against a helicopter 4 km
	// off, beyond the guns' 3.5 km
	entity *ship = create_test_armed({500.0f, 0.0f, 2000.0f}, 0.0f, 122);
	entity *helicopter = create_test_armed({4500.0f, 300.0f, 2000.0f}, 0.0f, 0);
	get_test_armed(helicopter)->airborne = 1;
	get_test_armed(helicopter)->warhead_class = 1;
	EXPECT_EQ(check_entity_has_weapon_for_target(ship, helicopter), 1);
	EXPECT_EQ(get_best_weapon_for_target(ship, helicopter), WEAPON_SEA_SPARROW);
	// two guided weapons already after it: the guns are out of range, nothing fits
	for (int i = 0; i < 2; i++)
		create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)WEAPON_SEA_SPARROW, ENTITY_ATTR_PARENT,
			LIST_TYPE_LAUNCHED_WEAPON, ship, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, helicopter, ENTITY_ATTR_END);
	EXPECT_EQ(check_guided_weapon_not_saturated(ship, helicopter, WEAPON_SEA_SPARROW), 0);
	EXPECT_EQ(get_best_weapon_for_target(ship, helicopter), 0);

	// a tank has nothing for a helicopter above its scan ceiling, its machine gun below it
	entity *tank = create_test_armed({4000.0f, 0.0f, 2000.0f}, 0.0f, 106);
	get_test_armed(tank)->vehicle = 1;
	EXPECT_EQ(check_entity_has_weapon_for_target(tank, helicopter), 0);
	const vec3d low = {4500.0f, 100.0f, 2000.0f};
	set_local_entity_vec3d(helicopter, VEC3D_TYPE_POSITION, &low);
	EXPECT_EQ(check_entity_has_weapon_for_target(tank, helicopter), 1);
	EXPECT_EQ(get_best_weapon_for_target(tank, helicopter), WEAPON_NSV_12P7MM_ROUND);

	// a howitzer without line of sight fires its ballistic gun, not its machine gun
	entity *howitzer = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 113);
	get_test_armed(howitzer)->vehicle = 1;
	get_test_armed(howitzer)->los = 0;
	entity *bunker = create_test_armed({1000.0f, 0.0f, 1500.0f}, 0.0f, 0);
	get_test_armed(bunker)->warhead_class = 1;
	EXPECT_EQ(get_best_weapon_for_target(howitzer, bunker), WEAPON_M284_155MM_ROUND);
	get_test_armed(howitzer)->los = 1;
	get_test_armed(bunker)->damage_level = 50;
	// both weapons do at least 50: the first package of the highest score wins
	EXPECT_EQ(get_best_weapon_for_target(howitzer, bunker), WEAPON_M284_155MM_ROUND);
}

TEST(WeaponDamage, EveryShapeKnowsItsDestroyedTwin)
{
	initialise_destroyed_object_3d_indices();
	EXPECT_STREQ(object_3d_name_table[get_destroyed_object_3d_index(OBJECT_3D_UH60_BLACKHAWK)].name, "UH60_BLACKHAWK_DESTROYED");
	// a shape without a twin, and numbers outside the table, stay as they are
	EXPECT_EQ(get_destroyed_object_3d_index(OBJECT_3D_TRACER), (int)OBJECT_3D_TRACER);
	EXPECT_EQ(get_destroyed_object_3d_index(-5), -5);
	EXPECT_EQ(get_destroyed_object_3d_index(OBJECT_3D_LAST), (int)OBJECT_3D_LAST);
	deinitialise_destroyed_object_3d_indices();
}
