// The entity array: which index each creation takes after creates and destroys, taking
// a given record, the limit, and what received data may and may not do to the array.

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"

#include <set>

#include "tests/support/test_support.h"

namespace {

using EntityArray = EntityTest;

// A step creates at an index (-1: the first free one) and expects the index taken, or
// destroys the entity at an index.
struct array_step
{
	char op;       // 'c' create, 'd' destroy
	int index;
	int expected;  // for creations
};

struct free_index_case
{
	const char *label;
	std::vector<array_step> steps;
};

TEST_F(EntityArray, FreeIndicesAreTakenInOrderAndTheLastFreedFirst)
{
	// the fixture made the update entity, at index 0
	ASSERT_EQ(get_local_entity_index(get_update_entity()), 0);

	const free_index_case cases[] = {
		{"fresh array", {{'c', -1, 1}, {'c', -1, 2}, {'c', -1, 3}}},
		{"freed 7 then 3", {{'c', -1, 1}, {'c', -1, 2}, {'c', -1, 3}, {'c', -1, 4}, {'c', -1, 5}, {'c', -1, 6},
			{'c', -1, 7}, {'c', -1, 8}, {'d', 7, 0}, {'d', 3, 0}, {'c', -1, 3}, {'c', -1, 7}, {'c', -1, 9}}},
		{"a given index is taken out of the middle", {{'c', 5, 5}, {'c', -1, 1}, {'c', -1, 2}, {'c', -1, 3}, {'c', -1, 4},
			{'c', -1, 6}}},
		{"a given index at the free head", {{'c', 1, 1}, {'c', -1, 2}}},
		{"a given index far away, then freed", {{'c', 90000, 90000}, {'d', 90000, 0}, {'c', -1, 90000}, {'c', -1, 1}}},
		{"the last record", {{'c', TEST_ENTITY_COUNT - 1, TEST_ENTITY_COUNT - 1}, {'c', -1, 1}}},
		{"freed given index goes first", {{'c', -1, 1}, {'c', 40, 40}, {'c', -1, 2}, {'d', 1, 0}, {'d', 40, 0}, {'c', -1, 40},
			{'c', -1, 1}, {'c', -1, 3}}},
	};
	for (const free_index_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		reinitialise();
		create_local_only_entities(0);
		for (const array_step &step : c.steps)
		{
			if (step.op == 'c')
			{
				entity *en = create_test_thing(step.index);
				ASSERT_NE(en, nullptr);
				EXPECT_EQ(get_local_entity_index(en), step.expected);
			}
			else
				destroy_local_entity(get_local_entity_from_index(step.index));
		}
	}
}

TEST_F(EntityArray, TheUsedChainRunsNewestFirstAndTheFreeChainStaysWhole)
{
	entity *a = create_test_thing();
	entity *b = create_test_thing(5000);
	entity *c = create_test_thing();
	EXPECT_EQ(get_local_entity_list(), c);
	EXPECT_EQ(get_local_entity_succ(c), b);
	EXPECT_EQ(get_local_entity_succ(b), a);
	EXPECT_EQ(get_local_entity_succ(a), get_update_entity());
	EXPECT_EQ(get_local_entity_pred(c), nullptr);
	EXPECT_EQ(get_local_entity_pred(a), b);

	// every remaining record can still be had, each once
	std::set<int> taken = {0, get_local_entity_index(a), get_local_entity_index(b), get_local_entity_index(c)};
	for (int i = 4; i < TEST_ENTITY_COUNT; i++)
	{
		entity *en = get_free_entity(-1);
		ASSERT_NE(en, nullptr) << i;
		en->type = TEST_OWNER;
		EXPECT_TRUE(taken.insert(get_local_entity_index(en)).second);
	}
	EXPECT_EQ(get_free_entity(-1), nullptr);
	EXPECT_EQ(get_local_entity_count(), TEST_ENTITY_COUNT);
	// give the records without data blocks back before the fixture destroys the world
	for (int i = 0; i < TEST_ENTITY_COUNT; i++)
		if (entities[i].type == TEST_OWNER)
			set_free_entity(&entities[i]);
}

TEST_F(EntityArray, TakingARecordInUseIsFatal)
{
	entity *en = get_free_entity(12);
	en->type = ENTITY_TYPE_HELICOPTER;
	EXPECT_FATAL(get_free_entity(12), "Entity already in use: ENTITY_TYPE_HELICOPTER (index = 12)");
	set_free_entity(en);
	EXPECT_NE(get_free_entity(12), nullptr);
	set_free_entity(get_local_entity_from_index(12));
}

TEST_F(EntityArray, AnIndexOutsideTheArrayIsFatalForALocalCall)
{
	for (int index : {-2, (int)TEST_ENTITY_COUNT, (int)TEST_ENTITY_COUNT + 7, -1000000})
		EXPECT_FATAL(get_free_entity(index), "Invalid entity index = " + std::to_string(index));
	EXPECT_EQ(get_local_entity_safe_ptr(-1), nullptr);
	EXPECT_EQ(get_local_entity_safe_ptr(TEST_ENTITY_COUNT), nullptr);
	EXPECT_EQ(get_local_entity_safe_ptr(3), &entities[3]);
}

TEST_F(EntityArray, ReceivedDataThatClashesIsReportedNotFatal)
{
	entity *held = create_test_thing(20);
	int used_before = get_local_entity_count();
	set_comms_data_flow(1);

	struct clash_case { int index; const char *text; } cases[] = {
		{20, "Entity already in use: ENTITY_TYPE_OBJECT (index = 20)"},
		{TEST_ENTITY_COUNT, "Invalid entity index = 102400"},
		{-5, "Invalid entity index = -5"},
	};
	for (const clash_case &c : cases)
	{
		int errors = get_entity_data_error_count();
		EXPECT_EQ(get_free_entity(c.index), nullptr);
		EXPECT_EQ(get_entity_data_error_count(), errors + 1);
		EXPECT_STREQ(get_last_entity_data_error(), c.text);
		// the creation through the type reports the clash and makes nothing
		EXPECT_EQ(create_test_thing(c.index), nullptr);
	}
	set_comms_data_flow(0);
	EXPECT_EQ(get_local_entity_count(), used_before);
	// what was refused was not counted as made
	EXPECT_EQ(entity_creation_counts[TEST_THING].created, 1);
	EXPECT_EQ(total_entities_current, used_before);
	EXPECT_EQ(get_local_entity_type(held), TEST_THING);
	// the array is intact: the next free record is still the lowest one
	EXPECT_EQ(get_local_entity_index(create_test_thing()), 1);
}

TEST_F(EntityArray, WithEveryRecordInUseACreationReportsTheLimit)
{
	for (int i = 1; i < TEST_ENTITY_COUNT; i++)
		ASSERT_NE(create_test_thing(), nullptr);
	EXPECT_FATAL(create_test_thing(), "EN_CREATE: CREATE_LOCAL_ENTITY : unable to create entity ENTITY_TYPE_OBJECT. Limit of 102400 reached");
	EXPECT_FATAL(create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_END),
		"EN_CREATE: CREATE_CLIENT_SERVER_ENTITY : unable to create entity ENTITY_TYPE_OBJECT. Limit of 102400 reached");
	destroy_all_local_entities();
	EXPECT_EQ(get_local_entity_list(), nullptr);
	EXPECT_EQ(get_local_entity_index(create_test_thing()), 0);
}

TEST_F(EntityArray, CreationCountsFollowWhereEntitiesAreReallyMade)
{
	reset_entity_creation_counts();
	entity *a = create_test_thing();
	entity *b = create_test_thing();
	create_test_owner();
	EXPECT_EQ(entity_creation_counts[TEST_THING].created, 2);
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 2);
	EXPECT_EQ(entity_creation_counts[TEST_OWNER].created, 1);
	EXPECT_EQ(total_entities_current, 3);
	destroy_local_entity(a);
	destroy_local_entity(b);
	EXPECT_EQ(entity_creation_counts[TEST_THING].created, 2);
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 0);
	EXPECT_EQ(entity_creation_counts[TEST_THING].peak, 2);
	EXPECT_EQ(total_entities_current, 1);
	EXPECT_EQ(total_entities_peak, 3);

	// a client outside received data only asks: nothing is made, nothing counted
	connect();
	set_comms_model(COMMS_MODEL_CLIENT);
	EXPECT_EQ(create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_END), nullptr);
	EXPECT_EQ(entity_creation_counts[TEST_THING].created, 2);
	EXPECT_EQ(total_entities_current, 1);
	// the same client applying the server's data makes and counts
	set_comms_data_flow(1);
	EXPECT_NE(create_client_server_entity(TEST_THING, 77, ENTITY_ATTR_END), nullptr);
	EXPECT_EQ(entity_creation_counts[TEST_THING].created, 3);
	set_comms_data_flow(0);
}

TEST_F(EntityArray, DestroyingTheWorldFreesEveryRecord)
{
	entity *owner = create_test_owner();
	for (int i = 0; i < 10; i++)
		create_test_thing(-1, owner, i & 1);
	create_test_thing(600);
	destroy_all_local_entities();
	EXPECT_EQ(get_local_entity_list(), nullptr);
	EXPECT_EQ(get_update_entity(), nullptr);
	for (int i = 0; i < TEST_ENTITY_COUNT; i++)
	{
		ASSERT_EQ(entities[i].type, ENTITY_TYPE_UNKNOWN) << i;
		ASSERT_EQ(entities[i].raw, nullptr) << i;
	}
	// the world goes newest first: the oldest, the update entity at 0, was freed last
	EXPECT_EQ(get_local_entity_index(create_test_thing()), 0);
}

TEST_F(EntityArray, TypeNamesAreBuiltAtStartUpAndFreedAtShutDown)
{
	ASSERT_NE(entity_type_names, nullptr);
	EXPECT_STREQ(entity_type_names[ENTITY_TYPE_UNKNOWN], "ENTITY_TYPE_UNKNOWN");
	EXPECT_STREQ(entity_type_names[ENTITY_TYPE_WEAPON], "ENTITY_TYPE_WEAPON");
	destroy_all_local_entities();
	deinitialise_entity_system();
	EXPECT_EQ(entity_type_names, nullptr);
	EXPECT_EQ(entities, nullptr);
	initialise_entity_system(TEST_ENTITY_COUNT);
	install_test_entity_types();
}

}  // namespace
