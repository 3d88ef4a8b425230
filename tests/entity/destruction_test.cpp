// Destruction: families, the children of a list, the counts, and leaving a session.

#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

using EntityDestruction = EntityTest;

TEST_F(EntityDestruction, AFamilyGoesWithItsMembersAndTheCountsFallByOneEach)
{
	entity *owner = create_test_owner();
	for (int i = 0; i < 4; i++)
		create_test_thing(-1, owner, 1);
	entity *other = create_test_thing();
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 5);
	destroy_local_entity_children(other, LIST_TYPE_TARGET);   // an empty list: nothing
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 5);

	connect();
	install_client_server_destroy_functions(TEST_OWNER);
	destroy_client_server_entity_family(owner);
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 1);
	EXPECT_EQ(entity_creation_counts[TEST_OWNER].current, 0);
	EXPECT_EQ(get_local_entity_first_child(get_update_entity(), LIST_TYPE_UPDATE), nullptr);
	// the server names the family once, before it goes
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_DESTROY_FAMILY);

	destroy_all_local_entities();
	EXPECT_EQ(get_local_entity_list(), nullptr);
	EXPECT_EQ(total_entities_current, 0);
}

TEST_F(EntityDestruction, LeavingASessionDestroysTheSectorGridItsTypeInstalled)
{
	static entity *grid_owner;
	grid_owner = create_test_owner();
	destroy_local_only_entities();   // no grid: nothing
	EXPECT_EQ(get_local_entity_type(grid_owner), TEST_OWNER);
	set_destroy_sector_grid_function([] { destroy_local_entity(grid_owner); });
	destroy_local_only_entities();
	EXPECT_EQ(get_local_entity_type(grid_owner), ENTITY_TYPE_UNKNOWN);
	// a refill of the tables forgets it until the sector type installs it again
	reinitialise();
	grid_owner = create_test_owner();
	destroy_local_only_entities();
	EXPECT_EQ(get_local_entity_type(grid_owner), TEST_OWNER);
}

}  // namespace
