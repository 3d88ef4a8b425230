// Creation from attribute lists for each comms model, and the local-only entities.

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"

#include "tests/support/test_support.h"

namespace {

using EntityCreation = EntityTest;

TEST_F(EntityCreation, AnEmptyListGivesTheTypesDefaults)
{
	// An index of -1 leaves the choice of a free record to the entity system.
	entity *en = create_local_entity(TEST_THING, -1, ENTITY_ATTR_END);
	ASSERT_NE(en, nullptr);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 0);
	vec3d position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	// The default position is the middle of the map, not the zero a cleared data block would give.
	EXPECT_EQ(position.x, middle_map_x);
	EXPECT_EQ(position.z, middle_map_z);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_MEMBER), nullptr);
}

TEST_F(EntityCreation, EveryTagReachesItsSetterAndTheLastValueWins)
{
	entity *owner = create_test_owner();
	// Already a member of the owner's list, so that the pred given below has a place to point to.
	entity *first = create_test_thing(-1, owner);
	int marker = 0;
	// Two values are given twice to show the order of storing. The side is 1 and then 2. The
	// heading is 0.5 from the angles and then 3, written as an int to show that a float attribute
	// takes one.
	entity *en = create_local_entity(TEST_THING, 300,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1,
		ENTITY_ATTR_ATTITUDE_ANGLES, 0.5, -0.25, 0.125,
		ENTITY_ATTR_CHAR_VALUE, CHAR_TYPE_TAG, 'K',
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, 2.5,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, 3,
		ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, &marker,
		ENTITY_ATTR_STRING, STRING_TYPE_FULL_NAME, "Kilo",
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 100.0, 200.5, 300.25,
		ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owner,
		ENTITY_ATTR_CHILD_PRED, LIST_TYPE_MEMBER, first,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2,
		ENTITY_ATTR_END);
	ASSERT_NE(en, nullptr);
	EXPECT_EQ(get_local_entity_index(en), 300);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), 2);
	// the heading given as an int after the angles: the later store holds
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_HEADING), 3.0f);
	EXPECT_EQ(get_test_thing(en)->pitch, -0.25f);
	EXPECT_EQ(get_test_thing(en)->roll, 0.125f);
	EXPECT_EQ(get_local_entity_char_value(en, CHAR_TYPE_TAG), 'K');
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_RADIUS), 2.5f);
	// Only the address counts; the pointer is handed back as it was given.
	EXPECT_EQ(get_local_entity_ptr_value(en, PTR_TYPE_POSITION_ENTITY), &marker);
	EXPECT_STREQ(get_local_entity_string(en, STRING_TYPE_FULL_NAME), "Kilo");
	vec3d *position = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
	EXPECT_EQ(position->y, 200.5f);
	EXPECT_EQ(position->z, 300.25f);
	// linked by the type's create after the member named as its pred
	EXPECT_EQ(get_local_entity_child_succ(first, LIST_TYPE_MEMBER), en);
	// Without the pred the new entity would stand at the head of the list, in front of the first.
	EXPECT_EQ(get_local_entity_child_pred(en, LIST_TYPE_MEMBER), first);
	EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_MEMBER), owner);
}

TEST_F(EntityCreation, DoublesAreStoredAsFloats)
{
	// 0.1 has no exact binary form, and its double and float differ, so the stored value must
	// equal the double rounded to float.
	entity *en = create_local_entity(TEST_THING, -1, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, 0.1, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_RADIUS), (float)0.1);
}

// Creation and transmission read a list the same way, so a list that is wrong is wrong
// alike for both.
TEST_F(EntityCreation, AMalformedListIsFatalAlikeWhenAppliedAndWhenPacked)
{
	entity *thing = create_test_thing();
	struct malformed_case { const char *label; std::vector<entity_argument> values; const char *text; };
	// Argument numbers count from 0. Three values without an end fail at argument 3, where the
	// next tag should be. In the short vector the end tag at 4 is an integer and is taken for the
	// missing component, so the list runs out one later, at 5.
	const malformed_case cases[] = {
		{"a tag outside the enumeration", {12}, "Invalid entity attribute = 12"},
		{"a tag below the enumeration", {-1, ENTITY_ATTR_END}, "Invalid entity attribute = -1"},
		{"no end", {ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1}, "Entity argument list ended where an integer was wanted (argument 3)"},
		{"a text for an int", {ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, "one", ENTITY_ATTR_END},
			"Entity argument 2 is ENTITY_ARGUMENT_TEXT where an integer was wanted"},
		{"a vector short of a component", {ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1.0, 2.0, ENTITY_ATTR_END},
			"Entity argument list ended where an integer was wanted (argument 5)"},
		{"a number for an entity", {ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, 7, ENTITY_ATTR_END},
			"Entity argument 2 is ENTITY_ARGUMENT_INT where an entity was wanted"},
	};
	unsigned char memory[256];
	for (const malformed_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		const entity_argument_list list = {c.values.data(), (int)c.values.size()};
		// The same list goes to the setter and to the packer, and both must stop with the same
		// text.
		EXPECT_FATAL(set_local_entity_attributes(thing, &list), c.text);
		open_pack_buffer(memory, sizeof(memory));
		EXPECT_FATAL(pack_entity_attribute_list(&list), c.text);
		// The fatal error leaves the buffer open, so it is closed here before the next case opens
		// it again.
		close_pack_buffer();
	}
}

TEST_F(EntityCreation, TheServerTransmitsTheIndexItTook)
{
	connect();
	// Takes a record first, so that the index chosen next is 2, and the log is then cleared of
	// anything this creation sent.
	create_test_thing();
	transmission_log.clear();
	entity *en = create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2, ENTITY_ATTR_END);
	ASSERT_NE(en, nullptr);
	ASSERT_EQ(transmission_log.size(), 1u);
	const logged_transmission &t = transmission_log[0];
	EXPECT_EQ(t.message, ENTITY_COMMS_CREATE);
	// A creation concerns no existing entity, so the message names none; the new index travels as
	// a field.
	EXPECT_EQ(t.entity_index, -1);
	ASSERT_EQ(t.fields.size(), 3u);
	EXPECT_EQ(t.fields[0].i, TEST_THING);
	// The call asked for -1, but the message carries the index actually taken. Sending the -1 on
	// would let each client choose its own, and the worlds would no longer agree.
	EXPECT_EQ(t.fields[1].i, 2);
	EXPECT_EQ(t.fields[1].i, get_local_entity_index(en));
	// the list as given, to be sent on
	ASSERT_EQ(t.fields[2].kind, ENTITY_ARGUMENT_LIST);
	// The four are the tag, the int type, the value and the end tag, which is part of the list.
	ASSERT_EQ(t.list_values.size(), 4u);
	EXPECT_EQ(t.list_values[1].i, INT_TYPE_SIDE);
	EXPECT_EQ(t.list_values[2].i, 2);
}

TEST_F(EntityCreation, AClientOutsideReceivedDataOnlyAsks)
{
	connect();
	set_comms_model(COMMS_MODEL_CLIENT);
	int used = get_local_entity_count();
	// The caller gets null, as nothing exists yet; the entity comes only with the server's answer.
	EXPECT_EQ(create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_END), nullptr);
	EXPECT_EQ(get_local_entity_count(), used);
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_CREATE);
	EXPECT_EQ(transmission_log[0].fields[1].i, -1);

	// the server's answer names the index it chose
	set_comms_data_flow(1);
	entity *en = create_client_server_entity(TEST_THING, 500, ENTITY_ATTR_END);
	set_comms_data_flow(0);
	ASSERT_NE(en, nullptr);
	EXPECT_EQ(get_local_entity_index(en), 500);
	EXPECT_EQ(transmission_log.size(), 1u);
}

TEST_F(EntityCreation, APointerAttributeIsAppliedLocally)
{
	// Never given a value, which does no harm because only its address is used.
	int marker;
	entity *en = create_local_entity(TEST_THING, -1, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, &marker, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_ptr_value(en, PTR_TYPE_POSITION_ENTITY), &marker);
	// An entity pointer is accepted for a pointer attribute too.
	entity *other = create_local_entity(TEST_THING, -1, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, en, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_ptr_value(other, PTR_TYPE_POSITION_ENTITY), en);
}

TEST_F(EntityCreation, LocalOnlyEntitiesAreMadeAsTheServerAndNeverSent)
{
	// Clears away whatever the fixture made, so that the update entity found below must come from
	// the call under test.
	destroy_all_local_entities();
	connect();
	set_comms_model(COMMS_MODEL_CLIENT);
	// The model, data flow and transmission are set to differ from what the creation needs, so the
	// checks below show that it puts each one back.
	set_comms_data_flow(1);
	reset_entity_creation_counts();
	create_local_only_entities(1);
	EXPECT_EQ(get_comms_model(), COMMS_MODEL_CLIENT);
	EXPECT_EQ(get_comms_data_flow(), 1);
	EXPECT_EQ(get_entity_transmission(), 1);
	ASSERT_NE(get_update_entity(), nullptr);
	EXPECT_EQ(get_local_entity_type(get_update_entity()), ENTITY_TYPE_UPDATE);
	EXPECT_EQ(entity_creation_counts[ENTITY_TYPE_UPDATE].created, 1);
	EXPECT_TRUE(transmission_log.empty());
	set_comms_data_flow(0);
}

TEST_F(EntityCreation, RecordsAndDataBlocksComeAndGoTogether)
{
	entity *en = allocate_local_entity(TEST_THING, 9);
	ASSERT_NE(en, nullptr);
	EXPECT_EQ(get_local_entity_type(en), TEST_THING);
	const unsigned char *bytes = static_cast<const unsigned char *>(en->raw);
	// The block must come zeroed, because allocation alone runs none of the type's own defaults.
	for (std::size_t i = 0; i < sizeof(test_thing_data); i++)
		ASSERT_EQ(bytes[i], 0) << i;
	free_local_entity(en);
	// The record can still be read after it is freed, since it belongs to the world's array; only
	// its data block goes.
	EXPECT_EQ(en->type, ENTITY_TYPE_UNKNOWN);
	EXPECT_EQ(en->raw, nullptr);
	// The record freed last is handed out first, so asking for any free one gives 9 again.
	EXPECT_EQ(get_local_entity_index(get_free_entity(-1)), 9);
	// Asking took the record off the free list, so it is put back before the fixture tears the
	// world down.
	set_free_entity(get_local_entity_from_index(9));
}

}  // namespace
