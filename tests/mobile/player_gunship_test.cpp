// The gunship a player asks for among the session's helicopters: by its index, or with
// index 0 the first of the type that nobody flies; its group is then the player's.

#include <gtest/gtest.h>

#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/group/group_modes.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/global_options.h"
#include "source/ui_menu/gunship_screen.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/mobile/mobile_world.h"

namespace {

// Builds four helicopters, each in an idle group of its own, and checks which one a lookup by
// type, entity index or position returns. SetUp installs the helicopter functions and message
// responses before it creates any helicopter, and the two arrays stay paired, so one number names
// a helicopter and its group. A successful find_player_gunship also leaves a mark: the group of
// the helicopter it returns turns busy while the other groups stay as they were.
struct PlayerGunshipTest : MobileTest
{
	entity *groups[4] = {};
	entity *helicopters[4] = {};

	void SetUp() override
	{
		MobileTest::SetUp();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// a Drask, a Falxon flown by a player, a free Falxon, a free transport
		const struct
		{
			int sub_type, side, player;
		} made[4] = {{AIRCRAFT_MI28N_DRASK_B, 2, 0}, {AIRCRAFT_AH64D_FALXON_LONGBOW, 1, 2}, {AIRCRAFT_AH64D_FALXON_LONGBOW, 1, 0},
			{AIRCRAFT_UH60_BLACK_HAWK, 1, 0}};
		for (int i = 0; i < 4; i++)
		{
			groups[i] = create_bag(BAG_GROUP);
			set_local_entity_int_value(groups[i], INT_TYPE_GROUP_MODE, GROUP_MODE_IDLE);
			helicopters[i] = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, made[i].sub_type,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, made[i].side, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0 + 100.0 * i, 100.0, 1000.0,
				ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, groups[i], ENTITY_ATTR_END);
			set_local_entity_int_value(helicopters[i], INT_TYPE_PLAYER, made[i].player);
		}
	}
};

}  // namespace

TEST_F(PlayerGunshipTest, TheRequestedGunshipIsFoundByIndexOrAsTheFirstFreeOne)
{
	const struct
	{
		const char *what;
		int sub_type;
		int index_of;   // helicopter whose index is asked for; -1 asks with index 0
		int found;      // helicopter found; -1 none
	} cases[] = {
		{"any free Falxon skips the one a player flies", AIRCRAFT_AH64D_FALXON_LONGBOW, -1, 2},
		{"a Falxon by its index, though a player flies it", AIRCRAFT_AH64D_FALXON_LONGBOW, 1, 1},
		{"any free Drask", AIRCRAFT_MI28N_DRASK_B, -1, 0},
		{"a Drask's index asked for as a Falxon", AIRCRAFT_AH64D_FALXON_LONGBOW, 0, -1},
		{"a transport is no Drask", AIRCRAFT_MI28N_DRASK_B, 3, -1},
	};
	for (const auto &c : cases)
	{
		// The case before may have left a group busy, so the groups go back to idle and the mode
		// checks below see this case alone.
		for (entity *group : groups)
			set_local_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_IDLE);
		const int index = c.index_of < 0 ? 0 : get_local_entity_index(helicopters[c.index_of]);
		entity *found = find_player_gunship(c.sub_type, index);
		EXPECT_EQ(found, c.found < 0 ? nullptr : helicopters[c.found]) << c.what;
		// With found 2 only groups[2] may be busy. With found -1 no i matches, so a search that
		// returns none must have changed no group.
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(get_local_entity_int_value(groups[i], INT_TYPE_GROUP_MODE), i == c.found ? GROUP_MODE_BUSY : GROUP_MODE_IDLE)
				<< c.what << ": group " << i;
	}
}

TEST_F(PlayerGunshipTest, NoFreeGunshipOfTheTypeIsNone)
{
	// Player 2 now flies the last free Falxon, so index 0 has nobody left to pick although two
	// Falxons still exist.
	set_local_entity_int_value(helicopters[2], INT_TYPE_PLAYER, 2);
	EXPECT_EQ(find_player_gunship(AIRCRAFT_AH64D_FALXON_LONGBOW, 0), nullptr);
	destroy_local_entity(helicopters[0]);
	EXPECT_EQ(find_player_gunship(AIRCRAFT_MI28N_DRASK_B, 0), nullptr);
}

TEST_F(PlayerGunshipTest, TheNthGunshipCountsOnlyItsType)
{
	// The count starts at 0 and includes the Falxon a player flies, unlike the search with index
	// 0.
	entity *first = get_nth_gunship(AIRCRAFT_AH64D_FALXON_LONGBOW, 0);
	entity *second = get_nth_gunship(AIRCRAFT_AH64D_FALXON_LONGBOW, 1);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first, second);
	// Either order of the two is accepted; only their type and that they differ matter.
	for (entity *en : {first, second})
		EXPECT_TRUE(en == helicopters[1] || en == helicopters[2]);
	EXPECT_EQ(get_nth_gunship(AIRCRAFT_AH64D_FALXON_LONGBOW, 2), nullptr);
	EXPECT_EQ(get_nth_gunship(AIRCRAFT_MI28N_DRASK_B, 0), helicopters[0]);
	EXPECT_EQ(get_nth_gunship(AIRCRAFT_MI28N_DRASK_B, 1), nullptr);
}
