// The structure damage table, the fixed base every fixed type stands on, and craters.

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/system/timing.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/global/comms_model.h"
#include "tests/fixed/fixed_world.h"
#include "tests/support/test_support.h"

namespace {

// Makes one scenic entity from a tagged attribute list. The list is variadic, so every tag must be
// followed by the number of values it calls for and ENTITY_ATTR_END must close it. No damage level
// is passed, which lets a test see the one the entity picks for itself.
entity *make_scenic(int shape, vec3d position, float heading = 0.0f)
{
	return create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_SCENIC_OBJECT,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, shape, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x, position.y, position.z,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, heading, ENTITY_ATTR_END);
}

// Walks the whole local entity list and adds each comparison as 0 or 1.
int count_type(int type)
{
	int n = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		n += en->type == type;
	return n;
}

}  // namespace

// Each row is read back through the getters of its shape, so a value that does not fit the storage
// of its field shows up here as a difference.
TEST(StructureDamageTable, ProfilesReadBackAsStored)
{
	initialise_destroyed_object_3d_indices();
	initialise_structure_damage_table();
	struct
	{
		int shape, quality, power, warhead_class, damage, target_type, symbol;
		// Importance is stored in 127ths. For the radar 0.5 * 127 = 63.5 is cut to 63, which reads
		// back as about 0.496.
		float importance;
	} cases[] = {
		{OBJECT_3D_AMERICAN_HANGAR01, 1, 2, 8192, 2000, 1, 7, 1.0f},          // G
		{OBJECT_3D_AMERICAN_RADAR01, 1, 2, 256, 750, 1, 7, 63.0f / 127.0f},   // D: 0.5 is kept as 63
		{OBJECT_3D_AMERICAN_MOBILE_RADAR01, 2, 1, 128, 200, 1, 1, 25.0f / 127.0f},   // K
		{OBJECT_3D_CRATES_UNDER_CAMO01, 2, 1, 128, 10, 0, 0, 0.0f},           // Q
		{OBJECT_3D_BLAST_SHIELD01, 0, 0, 8192, 1000, 0, 0, 0.0f},             // T
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(object_3d_name_table[c.shape].name);
		EXPECT_EQ(get_structure_damage_valid(c.shape), 1);
		EXPECT_EQ(get_structure_explosive_quality(c.shape), c.quality);
		EXPECT_EQ(get_structure_explosive_power(c.shape), c.power);
		EXPECT_EQ(get_structure_warhead_effective_class(c.shape), c.warhead_class);
		EXPECT_EQ(get_structure_initial_damage_level(c.shape), c.damage);
		EXPECT_EQ(get_structure_target_type(c.shape), c.target_type);
		EXPECT_EQ(get_structure_target_symbol_type(c.shape), c.symbol);
		EXPECT_FLOAT_EQ(get_structure_importance(c.shape), c.importance);
	}
	// Pins the direction of the rounding: 64 / 127 is about 0.504 and would fail here.
	EXPECT_LT(get_structure_importance(OBJECT_3D_AMERICAN_RADAR01), 0.5f);
}

// Covers the two kinds of shape without a plain entry: the ruin of a listed shape, and shapes the
// table does not know.
TEST(StructureDamageTable, DestroyedFormsAndUnlistedShapes)
{
	initialise_destroyed_object_3d_indices();
	initialise_structure_damage_table();
	const int hangar = OBJECT_3D_AMERICAN_HANGAR01, ruin = get_destroyed_object_3d_index(hangar);
	// Stops the test if the lookup hands the intact shape back, since the checks below would then
	// look at the hangar and not at its ruin.
	ASSERT_NE(ruin, hangar);
	EXPECT_STREQ(object_3d_name_table[ruin].name, "AMERICAN_HANGAR01_DESTROYED");
	EXPECT_EQ(get_structure_damage_valid(ruin), 1);
	EXPECT_EQ(get_structure_target_type(ruin), 1);
	EXPECT_EQ(get_structure_target_symbol_type(ruin), 7);
	// The ruin keeps the hangar's target type 1 and symbol 7, but its damage level is 0 where the
	// intact hangar has 2000.
	EXPECT_EQ(get_structure_initial_damage_level(ruin), 0);
	EXPECT_EQ(get_structure_starting_damage_level(ruin), 0);

	// Asking about an unlisted shape is allowed and gives defaults: class 128, a starting level of
	// 500 and the shape itself as its own destroyed form. The value -1 can be no index, so the
	// getters have to test the range before they read.
	for (int shape : {0, (int)OBJECT_3D_PYLON, 5000, -1})
	{
		EXPECT_EQ(get_structure_damage_valid(shape), 0);
		EXPECT_EQ(get_structure_warhead_effective_class(shape), 128);
		EXPECT_EQ(get_structure_starting_damage_level(shape), 500);
		EXPECT_EQ(get_destroyed_object_3d_index(shape), shape);
	}
}

TEST_F(FixedTest, BaseAnswersAndStateWordFields)
{
	entity *en = make_scenic(OBJECT_3D_AMERICAN_HANGAR01, {1000, 5, 1000});
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_IDENTIFY_FIXED), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_TARGET_PRIORITY_TYPE), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_MOVEMENT_TYPE), 4);
	EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_FULL_NAME), "Structure");
	EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_SHORT_DISPLAY_NAME), "STRUCTURE");
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_WARHEAD_EFFECTIVE_CLASS), 8192);
	// This level was not given at creation; it comes from the damage table by way of the shape, as
	// the warhead class 8192 does.
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL), 2000);

	// each field keeps to its own bits, masked to its width
	set_local_entity_int_value(en, INT_TYPE_SIDE, 7);
	// Both values are one bit too wide on purpose. Side 7 (binary 111) keeps two bits and reads 3,
	// and sub type 0x1ff keeps eight and reads 0xff. The lost bits must not spill into a
	// neighbour, which the shape and alive checks below confirm.
	set_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, 0x1ff);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 3);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE), 0xff);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_AMERICAN_HANGAR01);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 3);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
}

// A fixed entity hangs in the list of the sector under it, and setting its position has to move it
// between lists when the sector changes.
TEST_F(FixedTest, PositionMovesBetweenSectorLists)
{
	entity *a = make_scenic(OBJECT_3D_CRATE, {100, 0, 100});
	entity *b = make_scenic(OBJECT_3D_CRATE, {200, 0, 200});
	entity *s00 = get_test_sector(0, 0), *s10 = get_test_sector(1, 0);
	// The later entity stands first, because new children are linked at the head. The next step
	// relies on this order.
	ASSERT_EQ(get_local_entity_first_child(s00, LIST_TYPE_SECTOR), b);

	// 2000 is still below the sector width of 2048, so the sector stays (0, 0). Had the entity
	// been unlinked and linked again it would now be at the head; b before a shows that the list
	// was left alone.
	const vec3d same_cell = {2000, 0, 10};
	set_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &same_cell);
	EXPECT_EQ(get_local_entity_first_child(s00, LIST_TYPE_SECTOR), b);
	EXPECT_EQ(get_local_entity_child_succ(b, LIST_TYPE_SECTOR), a);

	// 2100 / 2048 gives column 1, so this move does change the parent.
	const vec3d next_cell = {2100, 0, 10};
	set_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &next_cell);
	EXPECT_EQ(get_local_entity_parent(a, LIST_TYPE_SECTOR), s10);
	EXPECT_EQ(get_local_entity_first_child(s10, LIST_TYPE_SECTOR), a);

	// a position off the map indexes the edge sector, never past the grid
	const vec3d off = {1.0e7f, 0, -5000};
	// Each axis is clamped by itself: x = 1.0e7 ends in column 3, the last of four, and z = -5000
	// in row 0.
	set_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &off);
	EXPECT_EQ(get_local_entity_parent(a, LIST_TYPE_SECTOR), get_test_sector(3, 0));
	// The same clamp has to work at creation, where there is no earlier sector to fall back on.
	entity *far = make_scenic(OBJECT_3D_CRATE, {-1.0e6f, 0, 1.0e9f});
	EXPECT_EQ(get_local_entity_parent(far, LIST_TYPE_SECTOR), get_test_sector(0, 3));
}

TEST_F(FixedTest, GunshipTargetListSetsTheRadarLineOfSight)
{
	entity *en = make_scenic(OBJECT_3D_CRATE, {100, 0, 100});
	// The flag follows one list type. Linking to the ordinary target list must leave it at 0,
	// linking to the gunship list sets it, and unlinking from that list clears it again.
	notify_local_entity(LINK_PARENT, en, nullptr, (int)LIST_TYPE_TARGET);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR), 0);
	notify_local_entity(LINK_PARENT, en, nullptr, (int)LIST_TYPE_GUNSHIP_TARGET);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR), 1);
	notify_local_entity(UNLINK_PARENT, en, nullptr, (int)LIST_TYPE_GUNSHIP_TARGET);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR), 0);
}

TEST_F(FixedTest, CraterFromItsTypeLivesOutItsLifetime)
{
	const vec3d p = {3000, 12, 3000};
	entity *crater = create_crater(CRATER_TYPE_STRUCTURE, &p);
	ASSERT_TRUE(crater);
	EXPECT_EQ(get_local_entity_int_value(crater, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_CRATER_ROUND);
	// A crater is never alive, even when new, so its life is measured by the lifetime and not by
	// this flag.
	EXPECT_EQ(get_local_entity_int_value(crater, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(crater, INT_TYPE_ENTITY_SUB_TYPE), FIXED_CRATER);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(crater, FLOAT_TYPE_CRATER_LIFETIME), 600.0f);
	const float scale = get_local_entity_float_value(crater, FLOAT_TYPE_SCALE);
	// Just the range of the scale is checked here, not an exact value.
	EXPECT_GE(scale, 16.0f);
	EXPECT_LE(scale, 24.0f);
	// 3000 / 2048 gives 1 on both axes. Being on the update list as well is what lets the lifetime
	// run down.
	EXPECT_EQ(get_local_entity_parent(crater, LIST_TYPE_SECTOR), get_test_sector(1, 1));
	EXPECT_EQ(get_local_entity_parent(crater, LIST_TYPE_UPDATE), get_update_entity());

	// the heading depends on the index alone
	const int index = get_local_entity_index(crater);
	// One step of a linear congruential generator, in unsigned arithmetic so that overflow wraps.
	// It yields 0 to 32767, which is mapped to -pi up to just below pi. Index 1 gives 16838, and
	// (16838 - 16384) / 16384 * pi is about 0.087.
	const unsigned r = (((unsigned)index * 1103515245u + 12345u) >> 16) & 0x7fffu;
	EXPECT_FLOAT_EQ(get_local_entity_float_value(crater, FLOAT_TYPE_HEADING), ((float)r - 16384.0f) / 16384.0f * 3.14159265359f);

	// After 599 of its 600 seconds the crater must still be there. The last second brings the
	// lifetime to exactly 0, and that is already enough to destroy it.
	set_delta_time(599.0f);
	update_client_server_entity(crater);
	EXPECT_EQ(count_type(ENTITY_TYPE_CRATER), 1);
	set_delta_time(1.0f);
	update_client_server_entity(crater);
	EXPECT_EQ(count_type(ENTITY_TYPE_CRATER), 0);
	ASSERT_FALSE(transmissions.empty());
	// The index was saved beforehand because the crater pointer may no longer be used once the
	// entity is gone.
	EXPECT_EQ(transmissions.back().message, ENTITY_COMMS_DESTROY);
	EXPECT_EQ(transmissions.back().entity_index, index);
}

// A client gets a null pointer back, so callers of create_crater have to allow for one. The create
// message is the sole effect.
TEST_F(FixedTest, ClientAsksForCratersAndMakesNone)
{
	set_comms_model(COMMS_MODEL_CLIENT);
	const vec3d p = {3000, 0, 3000};
	EXPECT_EQ(create_crater(CRATER_TYPE_PYLON, &p), nullptr);
	EXPECT_EQ(count_type(ENTITY_TYPE_CRATER), 0);
	ASSERT_EQ(transmissions.size(), 1u);
	EXPECT_EQ(transmissions[0].message, ENTITY_COMMS_CREATE);
}

TEST(Crater, WeaponCraterTypes)
{
	struct
	{
		// Warheads 2 and 4 go by the soft damage: 99 is large, 100 to 999 pylon, 1000 structure.
		// Warhead 3 goes by the hard damage, 99 small and 100 round, so its row with 500 soft and
		// 0 hard makes none. Warhead 1 needs some soft damage, and 5 leaves no crater even at 1000
		// of both.
		int warhead, soft, hard, crater;
	} cases[] = {
		{1, 1, 0, CRATER_TYPE_SMALL}, {1, 0, 0, CRATER_TYPE_NONE}, {2, 0, 0, CRATER_TYPE_NONE}, {2, 99, 0, CRATER_TYPE_LARGE},
		{2, 100, 0, CRATER_TYPE_PYLON}, {4, 999, 0, CRATER_TYPE_PYLON}, {2, 1000, 0, CRATER_TYPE_STRUCTURE}, {3, 0, 99, CRATER_TYPE_SMALL},
		{3, 0, 100, CRATER_TYPE_ROUND}, {3, 500, 0, CRATER_TYPE_NONE}, {5, 1000, 1000, CRATER_TYPE_NONE},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_weapon_crater_type(c.warhead, c.soft, c.hard), c.crater) << c.warhead << " " << c.soft << " " << c.hard;
}
