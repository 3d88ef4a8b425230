// Entity lists: insertion and deletion at every place, walks in both directions and
// around, the notifications at both ends, and switching parents as server and client.

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"

#include "tests/support/test_support.h"

namespace {

// Exercises the parent and child lists through a fixture holding one owner, whose LIST_TYPE_MEMBER
// list the helpers read from either end. Tests make things, link or unlink them, then compare the
// order, the parent pointers and the counts with what they expect. What cannot be seen in the list
// itself is read from the logs: message_log for notifications, transmission_log for switches sent
// out. Both keep growing during a test, so a test that counts entries clears the log after its own
// set-up.
struct EntityLists : EntityTest
{
	entity *owner = nullptr;

	// The log is cleared last, so that nothing recorded while the owner was made counts in a
	// test's totals.
	void SetUp() override
	{
		EntityTest::SetUp();
		owner = create_test_owner();
		message_log.clear();
	}

	// Follows the succ links from the first child until there is none; an empty list gives an
	// empty vector.
	std::vector<int> walk_forwards(void)
	{
		std::vector<int> order;
		for (entity *en = get_local_entity_first_child(owner, LIST_TYPE_MEMBER); en; en = get_local_entity_child_succ(en, LIST_TYPE_MEMBER))
			order.push_back(get_local_entity_index(en));
		return order;
	}

	// The tail is found by stepping along succ, then the pred links are followed back to the head.
	// A list reading 12, 10, 11 comes back as 11, 10, 12. With no first child both loops are
	// skipped and the result is empty.
	std::vector<int> walk_backwards(void)
	{
		std::vector<int> order;
		entity *last = get_local_entity_first_child(owner, LIST_TYPE_MEMBER);
		while (last && get_local_entity_child_succ(last, LIST_TYPE_MEMBER))
			last = get_local_entity_child_succ(last, LIST_TYPE_MEMBER);
		for (entity *en = last; en; en = get_local_entity_child_pred(en, LIST_TYPE_MEMBER))
			order.push_back(get_local_entity_index(en));
		return order;
	}

	// Turning the backward walk round must give the forward one, so a pred link left stale by an
	// insertion or deletion shows up even when the succ links are right. Each member must also
	// name the owner as its parent, and the separate child count must agree with the walk.
	void expect_consistent(void)
	{
		std::vector<int> forwards = walk_forwards();
		std::vector<int> reversed = walk_backwards();
		std::vector<int> backwards(reversed.rbegin(), reversed.rend());
		EXPECT_EQ(forwards, backwards);
		for (int index : forwards)
			EXPECT_EQ(get_local_entity_parent(get_local_entity_from_index(index), LIST_TYPE_MEMBER), owner);
		EXPECT_EQ(get_local_entity_child_count(owner, LIST_TYPE_MEMBER), (int)forwards.size());
	}
};

entity *at(int index)
{
	return get_local_entity_from_index(index);
}

// Each step inserts the entity at index a after the one at b (-1: at the head), or
// deletes a; the list then reads `expected` from its head.
struct list_step
{
	char op;
	int a;
	// Read for insertions only; deletions put 0 here.
	int b;
	std::vector<int> expected;
};

// The rows work on one list and are not independent: each starts from the order the row before it
// left, so moving or removing a row changes what the later ones must expect.
TEST_F(EntityLists, InsertionAndDeletionAtEveryPlaceKeepBothDirections)
{
	// Made with chosen indexes so that the rows can name them, and without a parent so that they
	// start off the list.
	for (int i = 10; i < 15; i++)
		ASSERT_NE(create_test_thing(i), nullptr);

	const list_step steps[] = {
		{'i', 10, -1, {10}},                  // into an empty list: first child, no succ, no pred
		{'i', 11, 10, {10, 11}},              // after the last: appended
		{'i', 12, -1, {12, 10, 11}},          // at the head
		{'i', 13, 10, {12, 10, 13, 11}},      // in the middle
		{'d', 12, 0, {10, 13, 11}},           // the first: its succ becomes the first
		{'d', 13, 0, {10, 11}},               // the middle
		{'d', 11, 0, {10}},                   // the last
		{'d', 11, 0, {10}},                   // not on the list: nothing
		{'d', 10, 0, {}},                     // the only one: empty
		{'i', 14, -1, {14}},
	};
	for (const list_step &step : steps)
	{
		if (step.op == 'i')
			insert_local_entity_into_parents_child_list(at(step.a), LIST_TYPE_MEMBER, owner, step.b < 0 ? nullptr : at(step.b));
		else
			delete_local_entity_from_parents_child_list(at(step.a), LIST_TYPE_MEMBER);
		EXPECT_EQ(walk_forwards(), step.expected) << step.op << step.a;
		expect_consistent();
	}
	// Entity 14 went into a list that had been emptied, so it must have no neighbour left over
	// from earlier members.
	EXPECT_EQ(get_local_entity_child_pred(at(14), LIST_TYPE_MEMBER), nullptr);
	EXPECT_EQ(get_local_entity_child_succ(at(14), LIST_TYPE_MEMBER), nullptr);
	// A deleted entity must have its own link cleared too, not merely be bypassed by its old
	// neighbours.
	for (int i : {10, 11, 12, 13})
	{
		EXPECT_EQ(get_local_entity_parent(at(i), LIST_TYPE_MEMBER), nullptr);
		EXPECT_EQ(get_local_entity_child_succ(at(i), LIST_TYPE_MEMBER), nullptr);
		EXPECT_EQ(get_local_entity_child_pred(at(i), LIST_TYPE_MEMBER), nullptr);
	}
}

TEST_F(EntityLists, CircularWalksWrapAtBothEnds)
{
	// With one member the expected neighbour is the member itself, as (0 + 1) % 1 is 0; with two,
	// succ and pred are the same entity.
	struct circular_case { int members; } cases[] = {{1}, {2}, {5}};
	for (const circular_case &c : cases)
	{
		SCOPED_TRACE(c.members);
		std::vector<entity *> members;
		for (int i = 0; i < c.members; i++)
			members.push_back(create_test_thing(-1, owner));
		// a thing made with a parent is linked at the head: the list runs newest first
		std::vector<entity *> order(members.rbegin(), members.rend());
		for (int i = 0; i < c.members; i++)
		{
			EXPECT_EQ(get_local_entity_child_succ_circular(order[i], LIST_TYPE_MEMBER), order[(i + 1) % c.members]);
			// The count is added before 1 is taken off so that the remainder is never negative:
			// for the head of five, (0 + 5 - 1) % 5 is 4, the tail.
			EXPECT_EQ(get_local_entity_child_pred_circular(order[i], LIST_TYPE_MEMBER), order[(i + c.members - 1) % c.members]);
		}
		// going round once in each direction visits each member once
		entity *en = order[0];
		for (int i = 0; i < c.members; i++)
			en = get_local_entity_child_succ_circular(en, LIST_TYPE_MEMBER);
		EXPECT_EQ(en, order[0]);
		for (int i = 0; i < c.members; i++)
			en = get_local_entity_child_pred_circular(en, LIST_TYPE_MEMBER);
		EXPECT_EQ(en, order[0]);
		// The owner serves all the cases, so members left linked here would join the next case's
		// ring and break its expected order.
		unlink_local_entity_children(owner, LIST_TYPE_MEMBER);
		EXPECT_EQ(get_local_entity_child_count(owner, LIST_TYPE_MEMBER), 0);
	}
}

// Each change that takes effect sends two messages, first to the parent with the child as sender,
// then to the child with the parent as sender. Five such changes give the ten expected entries.
TEST_F(EntityLists, EveryChangeNotifiesBothEndsWithTheListType)
{
	entity *a = create_test_thing(20);
	entity *b = create_test_thing(21);
	entity *c = create_test_thing(22);
	int o = get_local_entity_index(owner);
	insert_local_entity_into_parents_child_list(a, LIST_TYPE_MEMBER, owner, nullptr);
	insert_local_entity_into_parents_child_list(b, LIST_TYPE_MEMBER, owner, a);
	// This makes a a parent on one list while it is a child on another. Taking it off the member
	// list must leave c linked, which the last two messages prove.
	insert_local_entity_into_parents_child_list(c, LIST_TYPE_TARGET, a, nullptr);
	delete_local_entity_from_parents_child_list(a, LIST_TYPE_MEMBER);
	delete_local_entity_from_parents_child_list(a, LIST_TYPE_MEMBER);   // not on it: no message
	unlink_local_entity_children(a, LIST_TYPE_TARGET);

	struct expected_message { int message, receiver, sender, list_type; } expected[] = {
		{LINK_CHILD, o, 20, LIST_TYPE_MEMBER}, {LINK_PARENT, 20, o, LIST_TYPE_MEMBER},
		{LINK_CHILD, o, 21, LIST_TYPE_MEMBER}, {LINK_PARENT, 21, o, LIST_TYPE_MEMBER},
		{LINK_CHILD, 20, 22, LIST_TYPE_TARGET}, {LINK_PARENT, 22, 20, LIST_TYPE_TARGET},
		{UNLINK_CHILD, o, 20, LIST_TYPE_MEMBER}, {UNLINK_PARENT, 20, o, LIST_TYPE_MEMBER},
		{UNLINK_CHILD, 20, 22, LIST_TYPE_TARGET}, {UNLINK_PARENT, 22, 20, LIST_TYPE_TARGET},
	};
	// Stops the test on a wrong count, so that the loop below cannot index past the end of the
	// log.
	ASSERT_EQ(message_log.size(), std::size(expected));
	for (std::size_t i = 0; i < std::size(expected); i++)
	{
		EXPECT_EQ(message_log[i].message, expected[i].message) << i;
		EXPECT_EQ(message_log[i].receiver, expected[i].receiver) << i;
		EXPECT_EQ(message_log[i].sender, expected[i].sender) << i;
		EXPECT_EQ(message_log[i].list_type, expected[i].list_type) << i;
	}
}

TEST_F(EntityLists, NotificationsComeWhenTheLinksAreAlreadyConsistent)
{
	// The handlers below capture nothing, so what they share with the test is held in statics, and
	// the owner is set afresh on each run.
	static entity *watched_owner;
	static int count_seen;
	watched_owner = owner;
	fn_notify_local_entity[TEST_OWNER][LINK_CHILD] = [](int, entity *receiver, entity *sender, entity_argument_reader *) {
		// Counted inside the handler, so the value shows the list as it stood when the message
		// arrived, not after the whole call had finished.
		count_seen = get_local_entity_child_count(receiver, LIST_TYPE_MEMBER);
		EXPECT_EQ(get_local_entity_parent(sender, LIST_TYPE_MEMBER), watched_owner);
		return 0;
	};
	fn_notify_local_entity[TEST_OWNER][UNLINK_CHILD] = [](int, entity *receiver, entity *sender, entity_argument_reader *) {
		count_seen = get_local_entity_child_count(receiver, LIST_TYPE_MEMBER);
		// By now the child has already lost its parent, and the count no longer includes it.
		EXPECT_EQ(get_local_entity_parent(sender, LIST_TYPE_MEMBER), nullptr);
		return 0;
	};
	// Making a thing with a parent links it, which runs the handler: the count goes to 1, then 2,
	// and back to 1 after the deletion.
	entity *a = create_test_thing(-1, owner);
	EXPECT_EQ(count_seen, 1);
	create_test_thing(-1, owner);
	EXPECT_EQ(count_seen, 2);
	delete_local_entity_from_parents_child_list(a, LIST_TYPE_MEMBER);
	EXPECT_EQ(count_seen, 1);
}

TEST_F(EntityLists, SwitchingParentOnTheServerAndOnAClient)
{
	connect();
	entity *other = create_test_owner();
	entity *a = create_test_thing(-1, owner);
	entity *b = create_test_thing(-1, other);
	// Cleared after the entities are made, so that the sizes checked below count switches alone.
	transmission_log.clear();

	// server: moved to the head of the new parent's list and the switch transmitted
	set_client_server_entity_parent(a, LIST_TYPE_MEMBER, other);
	EXPECT_EQ(get_local_entity_first_child(other, LIST_TYPE_MEMBER), a);
	EXPECT_EQ(get_local_entity_child_succ(a, LIST_TYPE_MEMBER), b);
	EXPECT_EQ(get_local_entity_first_child(owner, LIST_TYPE_MEMBER), nullptr);
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_SWITCH_PARENT);
	EXPECT_EQ(transmission_log[0].fields[0].i, LIST_TYPE_MEMBER);
	EXPECT_EQ(transmission_log[0].fields[1].en, other);

	// no new parent: only removed, and the switch to none transmitted
	set_client_server_entity_parent(b, LIST_TYPE_MEMBER, nullptr);
	EXPECT_EQ(get_local_entity_parent(b, LIST_TYPE_MEMBER), nullptr);
	// The one left is a, moved here by the first switch.
	EXPECT_EQ(get_local_entity_child_count(other, LIST_TYPE_MEMBER), 1);
	ASSERT_EQ(transmission_log.size(), 2u);
	EXPECT_EQ(transmission_log[1].fields[1].en, nullptr);

	// a client asks; the list changes when the server's answer is applied
	set_comms_model(COMMS_MODEL_CLIENT);
	set_client_server_entity_parent(a, LIST_TYPE_MEMBER, owner);
	// The request has been logged as the third transmission, yet a still hangs under its old
	// parent.
	EXPECT_EQ(get_local_entity_parent(a, LIST_TYPE_MEMBER), other);
	EXPECT_EQ(transmission_log.size(), 3u);
	// With the data flow set to 1 the same call counts as received: it changes the list and sends
	// nothing, so the log stays at 3.
	set_comms_data_flow(1);
	set_client_server_entity_parent(a, LIST_TYPE_MEMBER, owner);
	set_comms_data_flow(0);
	EXPECT_EQ(get_local_entity_parent(a, LIST_TYPE_MEMBER), owner);
	EXPECT_EQ(transmission_log.size(), 3u);
}

// The same misuse is tried twice: as a local call it must stop with a message naming the entity
// and list, while under received data it must only be counted and leave everything as it was.
TEST_F(EntityLists, AListAnEntityLacksIsFatalLocallyAndRefusedFromReceivedData)
{
	entity *a = create_test_thing(40);
	entity *other_owner = create_test_owner(41);
	// the owner serves no LIST_TYPE_TARGET root, the thing no LIST_TYPE_SECTOR link
	EXPECT_FATAL(insert_local_entity_into_parents_child_list(a, LIST_TYPE_TARGET, other_owner, nullptr),
		"Invalid list type (entity type = ENTITY_TYPE_GROUP, index = 41, list type = LIST_TYPE_TARGET");

	reinitialise();
	create_local_only_entities(0);
	// Made again under the same indexes, since the pointers from before the reinitialisation no
	// longer apply.
	a = create_test_thing(40);
	other_owner = create_test_owner(41);
	message_log.clear();
	set_comms_data_flow(1);
	insert_local_entity_into_parents_child_list(a, LIST_TYPE_TARGET, other_owner, nullptr);
	insert_local_entity_into_parents_child_list(a, LIST_TYPE_SECTOR, other_owner, nullptr);
	insert_local_entity_into_parents_child_list(a, 99, other_owner, nullptr);
	delete_local_entity_from_parents_child_list(other_owner, LIST_TYPE_MEMBER);
	insert_local_entity_into_parents_child_list(a, LIST_TYPE_MEMBER, nullptr, nullptr);
	set_comms_data_flow(0);
	// One error for each of the five calls: a root the owner lacks, a link the thing lacks, list
	// type 99, an owner passed as the child, and a null parent.
	EXPECT_EQ(get_entity_data_error_count(), 5);
	// nothing half made: the thing's link is untouched and nobody was told anything
	EXPECT_EQ(get_local_entity_parent(a, LIST_TYPE_TARGET), nullptr);
	EXPECT_TRUE(message_log.empty());
}

TEST_F(EntityLists, DestroyingChildrenTakesTheirFamiliesAndEmptyListsAreFine)
{
	// The list is still empty here, so this call must simply do nothing.
	destroy_local_entity_children(owner, LIST_TYPE_MEMBER);
	for (int i = 0; i < 4; i++)
		create_test_thing(-1, owner);
	int before = get_local_entity_count();
	destroy_local_entity_children(owner, LIST_TYPE_MEMBER);
	EXPECT_EQ(get_local_entity_count(), before - 4);
	EXPECT_EQ(get_local_entity_first_child(owner, LIST_TYPE_MEMBER), nullptr);

	for (int i = 0; i < 3; i++)
		create_test_thing(-1, owner);
	destroy_local_entity_family(owner);
	// The count taken earlier included the owner and four things. Those four went, three more
	// came, and then the owner went with its three: before - 4 + 3 - 4 is before - 5.
	EXPECT_EQ(get_local_entity_count(), before - 5);
}

}  // namespace
