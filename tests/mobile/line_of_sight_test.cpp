// The line-of-sight test the scanners share, over a small loaded terrain: three sectors
// in a row, the middle one a 500 m high plateau.

#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/entity_types.h"
#include "source/global/game_state.h"
#include "tests/mobile/mobile_world.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

struct LineOfSightTest : terrain_fixture
{
	void SetUp() override
	{
		terrain_fixture::SetUp();
		test_terrain_map map;
		map.columns = 3;
		map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0), make_flat_terrain_sector(TERRAIN_TYPE_LAND, 500),
			make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0)};
		load(map);
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		set_map_dimensions(3, 1, 2048);
		initialise_entity_system(4096);
		install_mobile_world_types();
		create_local_only_entities(0);
		create_mobile_world_sectors(1);
	}

	void TearDown() override
	{
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
		terrain_fixture::TearDown();
	}
};

}  // namespace

TEST_F(LineOfSightTest, APlayerBehindARidgeIsHiddenAndAnAiTargetIsNotLookedAt)
{
	entity *scanner = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, {1000.0f, 100.0f, 1000.0f}, 1, nullptr);
	entity *beyond = create_test_aircraft(AIRCRAFT_MI28N_DRASK_B, {5000.0f, 100.0f, 1000.0f}, 2, nullptr);
	entity *above = create_test_aircraft(AIRCRAFT_MI28N_DRASK_B, {3000.0f, 900.0f, 1000.0f}, 2, nullptr);
	entity *near = create_test_aircraft(AIRCRAFT_MI28N_DRASK_B, {1900.0f, 100.0f, 1000.0f}, 2, nullptr);

	EXPECT_EQ(check_mobile_target_line_of_sight(scanner, beyond), 1);   // AI: not tested
	for (entity *en : {beyond, above, near})
		set_local_entity_int_value(en, INT_TYPE_PLAYER, 1);
	EXPECT_EQ(check_mobile_target_line_of_sight(scanner, beyond), 0);
	EXPECT_EQ(check_mobile_target_line_of_sight(scanner, near), 1);
	// climbing over the plateau's edge the line meets the ground, from high above it does not
	vec3d high = {1000.0f, 2000.0f, 1000.0f};
	set_local_entity_vec3d(scanner, VEC3D_TYPE_POSITION, &high);
	EXPECT_EQ(check_mobile_target_line_of_sight(scanner, above), 1);
	EXPECT_EQ(check_mobile_target_line_of_sight(scanner, near), 1);
}
