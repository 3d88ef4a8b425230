// Entity messages: delivery to the receiver type's response, its result, the further
// arguments, nesting, and the default that answers 0.

#include "tests/entity/entity_fixture.h"

#include "tests/support/test_support.h"

namespace {

using EntityMessages = EntityTest;

// Sends a collision to a thing and checks both ways out of its response: the 7 it returns must
// come back through notify_local_entity, and message_log must hold the receiver, the sender and
// the damage it read from the further arguments.
TEST_F(EntityMessages, AMessageReachesTheReceiversResponseWithItsArguments)
{
	entity *thing = create_test_thing(5);
	entity *weapon = create_test_thing(6);
	EXPECT_EQ(notify_local_entity(COLLISION, thing, weapon, 0.75), 7);
	ASSERT_EQ(message_log.size(), 1u);
	EXPECT_EQ(message_log[0].message, COLLISION);
	EXPECT_EQ(message_log[0].receiver, 5);
	EXPECT_EQ(message_log[0].sender, 6);
	EXPECT_EQ(message_log[0].damage, 0.75);

	// a float passed on is read as the double it travels as; no sender is fine
	EXPECT_EQ(notify_local_entity(COLLISION, thing, nullptr, 1.0f), 7);
	// A null sender is logged as -1, as it has no index to record.
	EXPECT_EQ(message_log[1].sender, -1);
	EXPECT_EQ(message_log[1].damage, 1.0);
}

// Sample messages are sent first, then the response table itself is checked for the types that
// have no responses of their own.
TEST_F(EntityMessages, MessagesATypeDoesNotAnswerReturnZero)
{
	entity *owner = create_test_owner();
	entity *thing = create_test_thing();
	struct unanswered_case { entity *receiver; int message; } cases[] = {
		{owner, COLLISION}, {owner, ADJUST_LAND_URGENCY}, {owner, WAYPOINT_TROOP_INSERT_REACHED},
		{thing, ASSIGN_TASK}, {thing, TASK_OBJECTIVE_FAILED}, {thing, PROTOTYPE_4}, {get_update_entity(), LINK_CHILD},
	};
	// The extra arguments are of mixed kinds on purpose: a response that reads none of them must
	// still return 0 whatever was passed.
	for (const unanswered_case &c : cases)
		EXPECT_EQ(notify_local_entity(c.message, c.receiver, thing, 1, 2.0, "three"), 0) << entity_message_names[c.message];
	EXPECT_TRUE(message_log.empty());
	for (int type = 0; type < NUM_ENTITY_TYPES; type++)
	{
		// the types built so far answer their own messages
		if (type == TEST_THING || type == TEST_OWNER || type == ENTITY_TYPE_UPDATE || type == ENTITY_TYPE_CITY || type == ENTITY_TYPE_CITY_BUILDING ||
			type == ENTITY_TYPE_CRATER || type == ENTITY_TYPE_PYLON || type == ENTITY_TYPE_SCENIC || type == ENTITY_TYPE_SEGMENT ||
			type == ENTITY_TYPE_SITE || type == ENTITY_TYPE_SITE_UPDATABLE || type == ENTITY_TYPE_SECTOR ||
			type == ENTITY_TYPE_SESSION || type == ENTITY_TYPE_EXPLOSION || type == ENTITY_TYPE_PARTICLE || type == ENTITY_TYPE_SMOKE_LIST ||
			type == ENTITY_TYPE_SOUND_EFFECT || type == ENTITY_TYPE_SPRITE || type == ENTITY_TYPE_KEYSITE || type == ENTITY_TYPE_LANDING ||
			type == ENTITY_TYPE_FORCE)
			continue;
		// A type given its own response to even one message fails here until it is added to the
		// skipped types above.
		for (int message = 0; message < NUM_ENTITY_MESSAGES; message++)
			ASSERT_EQ(fn_notify_local_entity[type][message], default_entity_message_response) << type << " " << message;
	}
}

TEST_F(EntityMessages, ResponsesMayNotifyFurtherEntities)
{
	// the owner answers a collision by passing it on to its first member, halved
	fn_notify_local_entity[TEST_OWNER][COLLISION] = [](int message, entity *receiver, entity *sender, entity_argument_reader *args) {
		// The damage is read out here because the nested call takes its own argument list; the
		// reader itself is not handed on.
		double damage = read_entity_argument_float(args);
		entity *member = get_local_entity_first_child(receiver, LIST_TYPE_MEMBER);
		return member ? notify_local_entity(message, member, sender, damage / 2) + 1 : 0;
	};
	entity *owner = create_test_owner();
	entity *member = create_test_thing(-1, owner);
	// Making the member under the owner logged link messages, which would upset the count of one
	// below.
	message_log.clear();
	// The owner's handler halves 1.0 to 0.5 and passes it on, the member answers 7, and the owner
	// adds 1 to give 8. The handler logs nothing itself, so only the member's entry appears.
	EXPECT_EQ(notify_local_entity(COLLISION, owner, member, 1.0), 8);
	ASSERT_EQ(message_log.size(), 1u);
	EXPECT_EQ(message_log[0].receiver, get_local_entity_index(member));
	EXPECT_EQ(message_log[0].damage, 0.5);
}

// Arguments carry their kind with them, so a mismatch is caught when the response reads, not when
// the message is sent. The three cases are a float where the list type is read, no argument at
// all, and text in place of the damage; positions count from 0.
TEST_F(EntityMessages, AResponseReadingAnotherWidthThanSentStops)
{
	entity *thing = create_test_thing();
	EXPECT_FATAL(notify_local_entity(LINK_CHILD, thing, thing, 2.5), "Entity argument 0 is ENTITY_ARGUMENT_FLOAT where an integer was wanted");
	EXPECT_FATAL(notify_local_entity(COLLISION, thing, thing), "Entity argument list ended where a number was wanted (argument 0)");
	EXPECT_FATAL(notify_local_entity(COLLISION, thing, thing, "full"), "is ENTITY_ARGUMENT_TEXT where a number was wanted");
}

}  // namespace
