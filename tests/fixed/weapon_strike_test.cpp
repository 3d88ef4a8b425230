// A weapon striking the fixed entities, in a world whose types came from the program's
// own registration: the weapons' damage model is theirs to install, so the fixed types
// take a strike through it only because the weapon type registered.

#include <algorithm>

#include "engine/3d/3d_object_names.h"
#include "source/entity/entity_types.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/bridge/bridge_segments.h"
#include "tests/fixed/fixed_world.h"

namespace {

struct WeaponStrikeTest : FixedTest
{
	void SetUp() override
	{
		// nothing left over from another world: only the registration below may fill it
		set_fixed_weapon_damage_function(nullptr);
		install_entity_type_masters();
		FixedTest::SetUp();
	}

	void TearDown() override
	{
		FixedTest::TearDown();
		set_fixed_weapon_damage_function(nullptr);
	}
};

entity *make_target(int type, int shape_or_sub_type)
{
	const double x = 1500.0, y = 20.0, z = 1500.0;
	switch (type)
	{
		case ENTITY_TYPE_PYLON:
			return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, shape_or_sub_type, ENTITY_ATTR_VEC3D,
				VEC3D_TYPE_POSITION, x, y, z, ENTITY_ATTR_END);
		case ENTITY_TYPE_SEGMENT:
		{
			const segment_type_data &row = get_segment_type_data(shape_or_sub_type);
			return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, row.sub_type, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_BRIDGE_SEGMENT_TYPE, shape_or_sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, row.shapes[SEGMENT_SHAPE_INTACT],
				ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, x, y, z, ENTITY_ATTR_END);
		}
		default:
			return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, shape_or_sub_type, ENTITY_ATTR_VEC3D,
				VEC3D_TYPE_POSITION, x, y, z, ENTITY_ATTR_END);
	}
}

}  // namespace

TEST_F(WeaponStrikeTest, AStrikeLowersTheDamageLevelByTheWeaponsDamageModelAndTheNextDestroys)
{
	struct
	{
		int type;
		int shape_or_sub_type;   // the sub type of a pylon, the segment type of a segment
		int weapon_type;
		float factor;   // 1 a hit, less a share of a blast
	} cases[] = {
		{ENTITY_TYPE_SITE, OBJECT_3D_AMERICAN_BARRACKS01, WEAPON_AGM114K_HELLFIRE_II, 1.0f},
		{ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_HANGAR01, WEAPON_AGM114K_HELLFIRE_II, 0.5f},   // an anti-tank blast: an eighth
		{ENTITY_TYPE_SCENIC, OBJECT_3D_CRATES_UNDER_CAMO01, WEAPON_S8, 1.0f},
		{ENTITY_TYPE_CITY_BUILDING, OBJECT_3D_GRG_HOUSING1_2X2, WEAPON_GAU8A_30MM_ROUND, 1.0f},
		{ENTITY_TYPE_PYLON, FIXED_ELECTRICITY_PYLON_STANDARD, WEAPON_S8, 0.25f},
		{ENTITY_TYPE_SEGMENT, 18, WEAPON_AGM114K_HELLFIRE_II, 1.0f},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(get_entity_type_name(c.type));
		entity *target = make_target(c.type, c.shape_or_sub_type);
		ASSERT_NE(target, nullptr);
		entity *weapon = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, c.weapon_type,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1500.0, 25.0, 1500.0, ENTITY_ATTR_END);
		ASSERT_NE(weapon, nullptr);
		const float strike = (float)get_weapon_damage_capability(c.weapon_type, target, c.factor == 1.0f) * c.factor;
		ASSERT_GE(strike, 10.0f) << "a strike that shows";

		// well above one strike: the level falls by the strike, spread by a tenth either way
		const int before = 3 * (int)strike + 100;
		set_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL, before);
		notify_local_entity(COLLISION, target, weapon, (double)c.factor);
		const int drop = before - get_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL);
		EXPECT_GE(drop, (int)(0.9f * strike) - 1);
		EXPECT_LE(drop, (int)(1.1f * strike) + 1);
		EXPECT_EQ(get_local_entity_int_value(target, INT_TYPE_ALIVE), 1);

		// below one strike: the next one destroys it
		set_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL, std::max(1, (int)(0.8f * strike)));
		notify_local_entity(COLLISION, target, weapon, (double)c.factor);
		EXPECT_EQ(get_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL), 0);
		EXPECT_EQ(get_local_entity_int_value(target, INT_TYPE_ALIVE), 0);
		destroy_local_entity(weapon);
	}
}

TEST_F(WeaponStrikeTest, ACollisionWithoutAWeaponDoesNoDamage)
{
	entity *site = make_target(ENTITY_TYPE_SITE, OBJECT_3D_AMERICAN_BARRACKS01);
	const int before = get_local_entity_int_value(site, INT_TYPE_DAMAGE_LEVEL);
	ASSERT_GT(before, 0);
	notify_local_entity(COLLISION, site, static_cast<entity *>(nullptr), 1.0);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_DAMAGE_LEVEL), before);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_ALIVE), 1);
}
