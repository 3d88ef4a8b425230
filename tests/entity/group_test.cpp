// Groups: the callsigns handed out round robin, creation from an attribute list, the
// registries, sleep and the update list, kill, member bookkeeping, the widths of the
// state words and the join transfer.

#include <gtest/gtest.h>

#include <vector>

#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The entity tests' owner row is the group's: these tests put the group type back.
void install_real_group_type(void)
{
	// The defaults go in first and the group's own functions over them. The other way round the
	// defaults would overwrite the overloads, and the tests would no longer run the group's code.
	install_default_entity_functions(ENTITY_TYPE_GROUP);
	install_default_entity_message_responses(ENTITY_TYPE_GROUP);
	overload_group_functions();
	overload_group_message_responses();
}

// Each test starts with a sector grid, the real group type, a session and one force for each side.
// The groups a test makes hang from those forces and, through a registry, from the session.
struct GroupTest : EntityTest
{
	// These three point into the current world. Making a new world does not refresh them, so a
	// test that does so must assign them again before it uses them.
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;

	// The order matters: the base class sets up the entity system, the group type has to be in
	// place before any group is made, and the session must exist before the forces that are linked
	// to it.
	void SetUp() override
	{
		EntityTest::SetUp();
		create_sector_grid();
		install_real_group_type();
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
	}

	// Reads the session member at the time of the call, so after a new world is made the session
	// has to be assigned before this is called.
	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	// Makes a group under the given force. No side is passed, so the group takes its force's. A
	// negative list type asks for the registry that the group database names for the sub type.
	entity *make_group(int sub_type, entity *force, int list_type = -1)
	{
		// Only a negative value is replaced. Zero goes through as given, and that is how a test
		// asks for a group on no registry.
		if (list_type < 0)
			list_type = group_database[sub_type].registry_list_type;
		// The attributes are a variable argument list: each tag must be followed by exactly the
		// values it expects, and ENTITY_ATTR_END must close it. The position is written as
		// doubles, which is how floating point values travel through such a list.
		return create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, list_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 0.0, 2000.0,
			ENTITY_ATTR_END);
	}

	// An empty world, made as a joining machine makes it.
	void reinstall(void)
	{
		// No session or forces are made here. A test either unpacks them from a stream or creates
		// them itself.
		reinitialise();
		create_local_only_entities(1);
		create_sector_grid();
		install_real_group_type();
	}
};

// Walks the parent's children from the first to the last and compares pointers only. The child is
// never read, so the question can also be asked about an entity that has just been destroyed; the
// parent must still exist.
int on_list(entity *parent, int list_type, entity *child)
{
	for (entity *e = get_local_entity_first_child(parent, list_type); e; e = get_local_entity_child_succ(e, list_type))
		if (e == child)
			return 1;
	return 0;
}

}  // namespace

// Reads tables and one lookup function only, so it needs no world and does not use the fixture.
TEST(GroupDatabase, RowsFollowTheirTypes)
{
	EXPECT_STREQ(entity_sub_type_group_names[GROUP_BUILDINGS], "GROUP_BUILDINGS");
	// The name table has one entry more than there are sub types, so indexing it with the count
	// itself is valid.
	EXPECT_STREQ(entity_sub_type_group_names[NUM_ENTITY_SUB_TYPE_GROUPS], "NUM_ENTITY_SUB_TYPE_GROUPS");
	EXPECT_STREQ(group_database[GROUP_PRIMARY_FRONTLINE].short_name, "1st");
	EXPECT_EQ(group_database[GROUP_BUILDINGS].registry_list_type, 0);
	EXPECT_EQ(group_database[GROUP_ANTI_AIRCRAFT].flags, 12);
	EXPECT_EQ(group_database[GROUP_LANDING_CRAFT].transport_capacity, 9);
	EXPECT_EQ(group_database[GROUP_FRIGATE].suitability[MOVEMENT_RANGE], 9);
	EXPECT_STREQ(group_callsign_names[0], "Vampire");
	EXPECT_STREQ(group_callsign_names[NUM_GROUP_CALLSIGNS - 1], "Condor");
	EXPECT_EQ(get_group_default_member_type(GROUP_ATTACK_HELICOPTER, SIDE_BLUE_FORCE), AIRCRAFT_AH64D_FALXON_LONGBOW);
	EXPECT_EQ(get_group_default_member_type(GROUP_ATTACK_HELICOPTER, SIDE_RED_FORCE), AIRCRAFT_MI28N_DRASK_B);
	// One past the last sub type and one below the first: both ends of the range are answered with
	// -1 instead of a member type.
	EXPECT_EQ(get_group_default_member_type(NUM_ENTITY_SUB_TYPE_GROUPS, SIDE_RED_FORCE), -1);
	EXPECT_EQ(get_group_default_member_type(-1, SIDE_RED_FORCE), -1);
}

// Makes one group more than there are callsigns, switching side and sub type each time, which
// shows that one counter serves both forces and all the types used here.
TEST_F(GroupTest, CallsignsGoRoundRobinOverEveryGroupOfBothSides)
{
	// The counter outlives a world, so earlier tests may have moved it. Everything below is worked
	// out relative to its value now, before the first group is made.
	const int first = get_group_callsign_counter();
	std::vector<entity *> groups;
	for (int i = 0; i < NUM_GROUP_CALLSIGNS + 1; i++)
		groups.push_back(make_group(i % 2 ? GROUP_ATTACK_HELICOPTER : GROUP_MAIN_BATTLE_TANK, i % 2 ? blue : red));
	for (int i = 0; i < NUM_GROUP_CALLSIGNS + 1; i++)
	{
		// With 50 callsigns and a counter at 48, the groups get 48, 49, 0, 1 and so on, and the
		// one at i = 50 gets 48 again.
		const int expected = (first + i) % NUM_GROUP_CALLSIGNS;
		EXPECT_EQ(get_local_entity_int_value(groups[(size_t)i], INT_TYPE_GROUP_CALLSIGN), expected) << i;
		EXPECT_STREQ(get_local_entity_string(groups[(size_t)i], STRING_TYPE_GROUP_CALLSIGN), group_callsign_names[expected]);
	}
	// the 51st has the first one's callsign again: callsigns are not unique
	EXPECT_EQ(get_local_entity_int_value(groups.back(), INT_TYPE_GROUP_CALLSIGN), get_local_entity_int_value(groups.front(), INT_TYPE_GROUP_CALLSIGN));
	// a new world does not start the count again
	reinstall();
	// The old session went with the old world, and make_force links to this member, so it is
	// replaced first.
	session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	entity *later = make_group(GROUP_FRIGATE, make_force(SIDE_BLUE_FORCE));
	// One callsign more than a full round has been used, so the next is one past the first: from
	// 48, (48 + 51) % 50 = 49.
	EXPECT_EQ(get_local_entity_int_value(later, INT_TYPE_GROUP_CALLSIGN), (first + NUM_GROUP_CALLSIGNS + 1) % NUM_GROUP_CALLSIGNS);
}

TEST_F(GroupTest, CreationTakesTheListThenTheDatabasesFlagsAndTheOwnersSide)
{
	// no side given: the owner's; engage enemy is the type's whatever the list said
	entity *tankers = create_local_entity(ENTITY_TYPE_GROUP, 90077, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, red, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, GROUP_FUEL_TANKER, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENGAGE_ENEMY, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_UNIQUE_ID, 5,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, LIST_TYPE_GROUND_REGISTRY, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(tankers, INT_TYPE_SIDE), SIDE_RED_FORCE);
	// The list asked for 1, but the flag is taken from the sub type after the list has been read.
	EXPECT_EQ(get_local_entity_int_value(tankers, INT_TYPE_ENGAGE_ENEMY), 0);
	// The 5 in the list is replaced by a letter worked out from the entity's index, which is why
	// the index is fixed here: 90077 % 26 is 13, giving 'N'.
	EXPECT_EQ(get_local_entity_int_value(tankers, INT_TYPE_UNIQUE_ID), 'A' + 90077 % 26);
	EXPECT_EQ(get_local_entity_int_value(tankers, INT_TYPE_ALIVE), 1);
	EXPECT_EQ(get_local_entity_int_value(tankers, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	EXPECT_TRUE(on_list(red, LIST_TYPE_GROUP, tankers));
	EXPECT_TRUE(on_list(session, LIST_TYPE_GROUND_REGISTRY, tankers));
	EXPECT_STREQ(get_local_entity_string(tankers, STRING_TYPE_FULL_NAME), "Fuel Tankers");
	EXPECT_FLOAT_EQ(get_local_entity_float_value(tankers, FLOAT_TYPE_REARMING_TIME), 0.0f);

	// The opposite case: a side that differs from the owner's is kept when the list gives it,
	// while engage enemy is again overruled, this time from 0 to 1.
	entity *gunships = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, red, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, GROUP_ATTACK_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENGAGE_ENEMY, 0, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(gunships, INT_TYPE_SIDE), SIDE_BLUE_FORCE);
	EXPECT_EQ(get_local_entity_int_value(gunships, INT_TYPE_ENGAGE_ENEMY), 1);
	EXPECT_EQ(get_local_entity_int_value(gunships, INT_TYPE_MOVEMENT_TYPE), MOVEMENT_TYPE_AIR);
	// Without a list type in the attributes the group goes on no registry. It is make_group that
	// looks up the database's registry, not the creation itself.
	EXPECT_EQ(get_local_entity_int_value(gunships, INT_TYPE_LIST_TYPE), 0);
	EXPECT_FALSE(on_list(session, LIST_TYPE_AIR_REGISTRY, gunships));
	// the list's predecessor places it after that group
	entity *after = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, red, ENTITY_ATTR_CHILD_PRED, LIST_TYPE_GROUP,
		tankers, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, GROUP_SCOUT_CAR, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_child_succ(tankers, LIST_TYPE_GROUP), after);

	// the frontline flag and the local-only flag come from the type
	entity *front = make_group(GROUP_SELF_PROPELLED_ARTILLERY, blue);
	EXPECT_EQ(get_local_entity_int_value(front, INT_TYPE_FRONTLINE_FLAG), 1);
	entity *aa = make_group(GROUP_ANTI_AIRCRAFT, blue, 0);
	EXPECT_EQ(get_local_entity_int_value(aa, INT_TYPE_LOCAL_ONLY_GROUP), 1);
	// Creation was asked for LIST_TYPE_GROUP, yet a local-only group is linked to its force
	// through the separate local list. Code that walks the force's ordinary groups therefore does
	// not meet it.
	EXPECT_TRUE(on_list(blue, LIST_TYPE_LOCAL_GROUP, aa));
	EXPECT_FALSE(on_list(blue, LIST_TYPE_GROUP, aa));
	destroy_local_entity(aa);
	EXPECT_FALSE(on_list(blue, LIST_TYPE_LOCAL_GROUP, aa));
}

TEST_F(GroupTest, StateWordFieldsAreMaskedToTheirWidths)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	// Each row holds the field, the value written and the value read back. Too large a value loses
	// its high bits and is not clamped: 1024 + 3 comes back as 3 while 1023 still fits, and a mode
	// of 6, binary 110, keeps its low two bits and becomes 2.
	struct width_case { int type, value, stored; } cases[] = {
		{INT_TYPE_GROUP_CALLSIGN, 256 + 7, 7}, {INT_TYPE_GROUP_KILLS, 1024 + 3, 3}, {INT_TYPE_GROUP_LOSSES, 1023, 1023},
		{INT_TYPE_MEMBER_COUNT, 64 + 2, 2}, {INT_TYPE_ROUTE_NODE, 1024 + 9, 9}, {INT_TYPE_GROUP_MODE, 6, 2}, {INT_TYPE_SIDE, 5, 1},
		{INT_TYPE_VERBOSE_OPERATIONAL_STATE, 64 + 22, 22}, {INT_TYPE_LIST_TYPE, 64 + LIST_TYPE_SEA_REGISTRY, LIST_TYPE_SEA_REGISTRY},
	};
	for (const width_case &c : cases)
	{
		// All the rows write to the same group, so the last one leaves its list type naming the
		// sea registry while the group is still linked to the air registry. The checks after the
		// loop rely on that.
		set_local_entity_int_value(g, c.type, c.value);
		EXPECT_EQ(get_local_entity_int_value(g, c.type), c.stored) << int_type_names[c.type];
	}
	// the setter does not move the group between registries; gone, it leaves the one it
	// is on, and the others stay whole
	entity *sea = make_group(GROUP_FRIGATE, blue);
	ASSERT_EQ(get_local_entity_int_value(g, INT_TYPE_LIST_TYPE), LIST_TYPE_SEA_REGISTRY);
	EXPECT_TRUE(on_list(session, LIST_TYPE_AIR_REGISTRY, g));
	// The field now names a list the group is not on, so destruction has to follow the actual link
	// and not the field.
	set_local_entity_int_value(g, INT_TYPE_LIST_TYPE, LIST_TYPE_TARGET);
	destroy_local_entity(g);
	EXPECT_FALSE(on_list(session, LIST_TYPE_AIR_REGISTRY, g));
	// The frigate is still first and alone on its registry, so removing the other group did not
	// disturb the list its field had named.
	EXPECT_EQ(get_local_entity_first_child(session, LIST_TYPE_SEA_REGISTRY), sea);
	EXPECT_EQ(get_local_entity_child_count(session, LIST_TYPE_SEA_REGISTRY), 1);
}

TEST_F(GroupTest, SleepPutsTheGroupOnTheUpdateListOnce)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *update = get_update_entity();
	EXPECT_EQ(get_local_entity_parent(g, LIST_TYPE_UPDATE), nullptr);
	// Writing zero to a group that is not asleep does not put it on the update list; only a sleep
	// above zero does.
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 0.0f);
	EXPECT_EQ(get_local_entity_parent(g, LIST_TYPE_UPDATE), nullptr);
	const int before = get_local_entity_child_count(update, LIST_TYPE_UPDATE);
	// Two writes in a row: the first links the group, the second only changes the time. A second
	// insertion would show in the child count.
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 300.0f);
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 20.0f);
	EXPECT_EQ(get_local_entity_child_count(update, LIST_TYPE_UPDATE), before + 1);
	// The group is linked at the head of the update list.
	EXPECT_EQ(get_local_entity_first_child(update, LIST_TYPE_UPDATE), g);
	// running out does not take it off
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 0.0f);
	EXPECT_EQ(get_local_entity_parent(g, LIST_TYPE_UPDATE), update);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(g, FLOAT_TYPE_SLEEP), 0.0f);
}

TEST_F(GroupTest, AKilledGroupKeepsItsPlaceOnTheFreeRegistryUnlessLocalOnly)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	// Both counts are made non-zero so that their reset by the kill can be seen.
	set_local_entity_int_value(g, INT_TYPE_GROUP_KILLS, 12);
	set_local_entity_int_value(g, INT_TYPE_GROUP_LOSSES, 4);
	ASSERT_TRUE(on_list(session, LIST_TYPE_AIR_REGISTRY, g));
	// Killing is not destroying: the entity stays allocated, can still be read and remains on its
	// force's list. Only its registry changes, and its list type field changes with it.
	kill_local_entity(g);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_GROUP_KILLS), 0);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_GROUP_LOSSES), 0);
	EXPECT_FALSE(on_list(session, LIST_TYPE_AIR_REGISTRY, g));
	EXPECT_TRUE(on_list(session, LIST_TYPE_FREE_REGISTRY, g));
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_LIST_TYPE), LIST_TYPE_FREE_REGISTRY);
	EXPECT_TRUE(on_list(blue, LIST_TYPE_GROUP, g));

	// The ground registry is named outright so that there is a registry to leave. Once killed,
	// this local-only type gets list type 0 and does not go to the free registry.
	entity *infantry = make_group(GROUP_INFANTRY, red, LIST_TYPE_GROUND_REGISTRY);
	ASSERT_TRUE(on_list(session, LIST_TYPE_GROUND_REGISTRY, infantry));
	kill_local_entity(infantry);
	EXPECT_EQ(get_local_entity_int_value(infantry, INT_TYPE_LIST_TYPE), 0);
	EXPECT_FALSE(on_list(session, LIST_TYPE_GROUND_REGISTRY, infantry));
	EXPECT_FALSE(on_list(session, LIST_TYPE_FREE_REGISTRY, infantry));

	// destroyed, it leaves every list
	destroy_local_entity(g);
	EXPECT_FALSE(on_list(session, LIST_TYPE_FREE_REGISTRY, g));
	EXPECT_FALSE(on_list(blue, LIST_TYPE_GROUP, g));
}

TEST_F(GroupTest, MembersAreCountedAndAKeysitesBuildingsGiveItStrength)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	std::vector<entity *> members;
	for (int i = 0; i < 3; i++)
		members.push_back(create_test_thing(-1, g));
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_MEMBER_COUNT), 3);
	// Unlinking a member lowers the count without destroying the member itself.
	delete_local_entity_from_parents_child_list(members[1], LIST_TYPE_MEMBER);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_MEMBER_COUNT), 2);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_MULTIPLAYER_GROUP), 0);

	// things that count as fixed objects of importance 2 (their radius)
	fn_get_local_entity_int_value[TEST_THING][INT_TYPE_IDENTIFY_FIXED] = [](entity *, int) { return 1; };
	fn_get_local_entity_float_value[TEST_THING][FLOAT_TYPE_FIXED_OBJECT_IMPORTANCE] = [](entity *en, int) { return get_test_thing(en)->radius; };
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, blue, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_FACTORY, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 5000.0, 0.0, 5000.0, ENTITY_ATTR_END);
	// The test did not make this group: creating the keysite also creates its buildings group, on
	// no registry.
	entity *buildings = get_local_entity_first_child(keysite, LIST_TYPE_GROUP);
	ASSERT_NE(buildings, nullptr);
	EXPECT_EQ(get_local_entity_int_value(buildings, INT_TYPE_ENTITY_SUB_TYPE), GROUP_BUILDINGS);
	EXPECT_EQ(get_local_entity_int_value(buildings, INT_TYPE_LIST_TYPE), 0);
	std::vector<entity *> sites;
	for (float importance : {2.0f, 3.0f, 0.0f})
	{
		entity *site = create_test_thing();
		// Importance and alive are set before the insertion, which is the moment the keysite takes
		// the site into account. The three sites add 2 + 3 + 0 = 5 to both the strength and the
		// maximum.
		get_test_thing(site)->radius = importance;
		get_test_thing(site)->alive = 1;
		insert_local_entity_into_parents_child_list(site, LIST_TYPE_MEMBER, buildings, nullptr);
		sites.push_back(site);
	}
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH), 5.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH), 5.0f);
	// a site about to die takes its share; one leaving the group too, the maximum stays
	reduce_keysite_strength_for_object(sites[0]);
	// The site of importance 2 has been taken off: 5 - 2 = 3. It is still a member and is marked
	// dead only afterwards.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH), 3.0f);
	get_test_thing(sites[0])->alive = 0;
	// The site of importance 3 is alive when it is unlinked, so its share goes with it: 3 - 3 = 0.
	delete_local_entity_from_parents_child_list(sites[1], LIST_TYPE_MEMBER);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH), 0.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH), 5.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_EFFICIENCY), 0.0f);
}

TEST_F(GroupTest, AJoinTransferCarriesTheGroupsButNotTheLocalOnes)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	// 700 is above 511 and needs all ten bits of the field, so a narrower field in the stream
	// would show.
	set_local_entity_int_value(g, INT_TYPE_GROUP_KILLS, 700);
	set_local_entity_int_value(g, INT_TYPE_GROUP_LOSSES, 3);
	set_local_entity_int_value(g, INT_TYPE_VERBOSE_OPERATIONAL_STATE, 9);
	create_test_thing(-1, g);
	entity *aa = make_group(GROUP_ANTI_AIRCRAFT, red, 0);
	// Pointers do not survive the change of world. The indices do, and they are how the same
	// entities are found again after unpacking.
	const int g_index = get_local_entity_index(g), aa_index = get_local_entity_index(aa);
	const int callsign = get_local_entity_int_value(g, INT_TYPE_GROUP_CALLSIGN);

	std::vector<unsigned char> buffer(1 << 20);
	// Passed in as the room in the buffer; after packing it holds the length that unpacking is
	// given.
	int size = (int)buffer.size();
	ASSERT_EQ(pack_session(buffer.data(), &size, PACK_MODE_JOIN_TRANSFER), 0);

	// No session or forces are created before unpacking, because in a join transfer they come out
	// of the stream.
	reinstall();
	ASSERT_EQ(unpack_session(buffer.data(), size, PACK_MODE_JOIN_TRANSFER), 0) << get_last_entity_data_error();
	entity *joined = get_local_entity_from_index(g_index);
	ASSERT_EQ(get_local_entity_type(joined), ENTITY_TYPE_GROUP);
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_GROUP_CALLSIGN), callsign);
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_GROUP_KILLS), 700);
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_GROUP_LOSSES), 3);
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_VERBOSE_OPERATIONAL_STATE), 9);
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_SIDE), SIDE_BLUE_FORCE);
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_LIST_TYPE), LIST_TYPE_AIR_REGISTRY);
	EXPECT_EQ(get_local_entity_child_count(joined, LIST_TYPE_MEMBER), 1);
	// One, not two: the member is not counted a second time when it is linked to a group that came
	// with its count.
	EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_MEMBER_COUNT), 1);
	EXPECT_EQ(get_local_entity_type(get_local_entity_parent(joined, LIST_TYPE_GROUP)), ENTITY_TYPE_FORCE);
	// The local-only group was not sent, so nothing has been created at its index.
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(aa_index)), ENTITY_TYPE_UNKNOWN);
}

TEST_F(GroupTest, ASavedGameBringsBackGroupsRegistriesSleepersAndKeysiteStates)
{
	// a world as the loader makes it: the keysite from the campaign's files, then the root
	auto make_keysite = [](entity *force) {
		// The index is fixed so that the keysite has the same one in both worlds and the saved
		// state can find it.
		return create_local_entity(ENTITY_TYPE_KEYSITE, 60000, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_AIRBASE, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, 1,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 20000.0, 0.0, 20000.0, ENTITY_ATTR_END);
	};
	entity *keysite = make_keysite(blue);
	// A value set after creation, so reading 42 at the end shows that it came from the saved game
	// and not from making the keysite again.
	set_local_entity_float_value(keysite, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 42.0f);
	entity *flight = make_group(GROUP_ATTACK_HELICOPTER, blue);
	set_local_entity_int_value(flight, INT_TYPE_GROUP_KILLS, 9);
	set_local_entity_int_value(flight, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	set_local_entity_int_value(flight, INT_TYPE_ROUTE_NODE, 321);
	// Sleeping puts the flight on the update list, a link the load has to restore along with the
	// time.
	set_local_entity_float_value(flight, FLOAT_TYPE_SLEEP, 120.0f);
	create_test_thing(-1, flight);
	entity *lost = make_group(GROUP_MAIN_BATTLE_TANK, red);
	kill_local_entity(lost);
	entity *aa = make_group(GROUP_ANTI_AIRCRAFT, red, 0);
	const int flight_index = get_local_entity_index(flight), lost_index = get_local_entity_index(lost), aa_index = get_local_entity_index(aa);
	const int buildings_index = get_local_entity_index(get_local_entity_first_child(keysite, LIST_TYPE_GROUP));

	std::vector<unsigned char> buffer(1 << 20);
	int size = (int)buffer.size();
	ASSERT_EQ(pack_session(buffer.data(), &size, PACK_MODE_SAVED_GAME), 0);

	// Unlike reinstall, this passes 0 for the local-only entities, and the session, forces and
	// keysite are made before unpacking, since a saved game is loaded into a world that already
	// has them.
	reinitialise();
	create_local_only_entities(0);
	create_sector_grid();
	install_real_group_type();
	// Made in the same order as in SetUp, and the fixture's pointers are set to the new world for
	// the checks below.
	session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	blue = make_force(SIDE_BLUE_FORCE);
	red = make_force(SIDE_RED_FORCE);
	keysite = make_keysite(blue);
	ASSERT_EQ(unpack_session(buffer.data(), size, PACK_MODE_SAVED_GAME), 0) << get_last_entity_data_error();

	entity *loaded = get_local_entity_from_index(flight_index);
	ASSERT_EQ(get_local_entity_type(loaded), ENTITY_TYPE_GROUP);
	EXPECT_EQ(get_local_entity_int_value(loaded, INT_TYPE_GROUP_KILLS), 9);
	EXPECT_EQ(get_local_entity_int_value(loaded, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	EXPECT_EQ(get_local_entity_int_value(loaded, INT_TYPE_ROUTE_NODE), 321);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(loaded, FLOAT_TYPE_SLEEP), 120.0f);
	EXPECT_EQ(get_local_entity_parent(loaded, LIST_TYPE_UPDATE), get_update_entity());
	EXPECT_TRUE(on_list(session, LIST_TYPE_AIR_REGISTRY, loaded));
	EXPECT_TRUE(on_list(blue, LIST_TYPE_GROUP, loaded));
	EXPECT_EQ(get_local_entity_child_count(loaded, LIST_TYPE_MEMBER), 1);
	EXPECT_EQ(get_local_entity_int_value(loaded, INT_TYPE_MEMBER_COUNT), 1);
	// The killed group comes back too, still dead and on the free registry.
	EXPECT_TRUE(on_list(session, LIST_TYPE_FREE_REGISTRY, get_local_entity_from_index(lost_index)));
	EXPECT_EQ(get_local_entity_int_value(get_local_entity_from_index(lost_index), INT_TYPE_ALIVE), 0);
	// neither the local-only group nor the keysite's buildings came from the stream: the
	// buildings are the new keysite's own
	EXPECT_NE(get_local_entity_type(get_local_entity_from_index(aa_index)), ENTITY_TYPE_GROUP);
	// A buildings group taken from the stream as well would make this two.
	EXPECT_EQ(get_local_entity_child_count(keysite, LIST_TYPE_GROUP), 1);
	EXPECT_EQ(get_local_entity_index(get_local_entity_first_child(keysite, LIST_TYPE_GROUP)), buildings_index);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 42.0f);
}
