// Entity comms messages between a server's world and a client's world in one process:
// the wire form of a few messages bit by bit, changes made on the server arriving on the
// client, a client's requests carried out by the server and sent back, and batches a
// hostile or broken peer could send, none of which may end the program or break the
// world.

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Filled by the game hooks the tests install and cleared in SetUp, so a test can compare the whole
// log with the exact calls, in order, that it expects.
std::vector<std::string> hook_log;
// Kept outside the tests because the hook lambdas capture nothing and so can only name variables
// of static storage.
entity *client_gunship;

// An entity of the world selected, by the index both worlds name it by.
entity *at(int index)
{
	// The answer depends on the world selected at the moment of the call. Inside a lambda it is
	// worked out when the lambda runs, so the same at(thing) gives the server's entity under
	// as_server and the client's under as_client. A pointer kept from one world must not be used
	// in the other; carry the index across instead.
	return get_local_entity_from_index(index);
}

// Plays both machines in turn. A test picks one with as_server or as_client, turns its changes
// into bytes with batch, or writes the bytes itself with raw_batch, then picks the other machine
// and hands it the bytes with deliver. Nothing but those byte vectors passes between the worlds,
// so whatever shows up on the receiving side went through the wire form.
struct EntityCommsMessages : EntityTest
{
	// The second world. The server's world is the one selected by a null context, which the base
	// fixture sets up and takes down.
	entity_context *client = nullptr;
	// Shared by batch and raw_batch. Both copy the packed bytes out before returning, so an
	// earlier result stays valid when the next batch overwrites this.
	unsigned char memory[1 << 16];

	void SetUp() override
	{
		EntityTest::SetUp();
		// Buffers, game hooks and the sender check are state outside both worlds, so they are
		// cleared by hand; a hook left by another test would otherwise be called in this one.
		pack_buffers = {};
		entity_comms_game = {};
		set_entity_comms_sender_check(nullptr);
		hook_log.clear();
		client_gunship = nullptr;
		client = create_entity_context();
		select_entity_context(client);
		// The client's world gets its own entity array, made while that world is selected and with
		// a size fixed by the same constant the tests use, so one index can name an entity in each
		// world.
		initialise_entity_system(TEST_ENTITY_COUNT);
		install_test_entity_types();
		create_local_only_entities(1);
		select_entity_context(nullptr);
		install_test_entity_types();
	}

	void TearDown() override
	{
		// The hooks and the check go first, so that destroying the entities below cannot call into
		// pointers the test has left behind.
		entity_comms_game = {};
		set_entity_comms_sender_check(nullptr);
		select_entity_context(client);
		// A failed ASSERT returns from the test at once and may leave a buffer open or the data
		// flow set. Both are reset here, before the client's entities are destroyed.
		pack_buffers = {};
		set_comms_data_flow(0);
		destroy_all_local_entities();
		// The client's entities and their array go while its world is still selected; the context
		// that holds them is destroyed only after that.
		deinitialise_entity_system();
		destroy_entity_context(client);
		pack_buffers = {};
		EntityTest::TearDown();
	}

	void as_server(void)
	{
		// The world and the comms model are switched together. The setters choose between applying
		// a change and asking for it by the model, so one switched without the other would run the
		// wrong machine's rules on this world.
		select_entity_context(nullptr);
		set_comms_model(COMMS_MODEL_SERVER);
	}

	void as_client(void)
	{
		select_entity_context(client);
		set_comms_model(COMMS_MODEL_CLIENT);
	}

	// The same entity at the same index in both worlds, which name it by that index.
	template <typename F>
	int in_both(F make)
	{
		// The function runs once in each world, so it must give the same index both times; the
		// tests make sure of that by naming the index outright. No packer is installed here, so
		// neither creation ends up in a batch.
		as_client();
		int client_index = get_local_entity_index(make());
		// The server comes second on purpose: its world stays selected on return, and tests go on
		// to use at() and batch() as the server without selecting it again.
		as_server();
		int index = get_local_entity_index(make());
		EXPECT_EQ(client_index, index);
		return index;
	}

	// What the machine packs while the function runs, ended as a batch is.
	std::vector<unsigned char> batch(const std::function<void()> &send)
	{
		// The packer is in place only while this runs. Changes a test makes outside batch and
		// deliver are therefore not packed, which lets it prepare a world without writing
		// messages.
		set_entity_comms_packer(pack_entity_comms_message_data);
		open_pack_buffer(memory, sizeof(memory));
		send();
		transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
		// The length is in whole bytes, so the last byte may hold padding bits after the END
		// message; the reader stops at END and does not need the bit count.
		int length = close_pack_buffer();
		set_entity_comms_packer(nullptr);
		return std::vector<unsigned char>(memory, memory + length);
	}

	// A batch written field by field, as a peer of any kind could send it.
	std::vector<unsigned char> raw_batch(const std::function<void()> &fields)
	{
		// Neither a packer nor an END is supplied here. The caller writes its own END, or leaves
		// it out to make a batch that stops in the middle of a message.
		open_pack_buffer(memory, sizeof(memory));
		fields();
		int length = close_pack_buffer();
		return std::vector<unsigned char>(memory, memory + length);
	}

	// Applies a received batch on the machine selected; what it sends back in reply
	// is returned as a batch.
	std::vector<unsigned char> deliver(const std::vector<unsigned char> &bytes)
	{
		// The unpack buffer takes a pointer to bytes it may write, while the argument is const and
		// may be delivered or read again, so it works on a copy.
		std::vector<unsigned char> copy = bytes;
		unsigned char reply[1 << 14];
		// With a packer and an open buffer during the receive, whatever the machine transmits
		// while applying the batch is caught in the reply. It has a buffer of its own and leaves
		// the fixture's memory alone.
		set_entity_comms_packer(pack_entity_comms_message_data);
		open_pack_buffer(reply, sizeof(reply));
		open_unpack_buffer(copy.data(), (int)copy.size());
		receive_entity_comms_messages();
		close_unpack_buffer();
		// END is added only when something was packed. A receiver that stays silent thus gives an
		// empty vector, which is what the tests check with empty().
		if (get_pack_buffer_bit_size() > 0)
			transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
		int length = close_pack_buffer();
		set_entity_comms_packer(nullptr);
		// Receiving marks the changes it makes as received data. The mark must be gone afterwards,
		// even when the batch was dropped, or the next local change would be taken for one that
		// came from the peer.
		EXPECT_FALSE(get_comms_data_flow());
		return std::vector<unsigned char>(reply, reply + length);
	}
};

TEST_F(EntityCommsMessages, AnIntValueTravelsAsTypeEntityIntTypeAndTheRowsBits)
{
	// Made before the batch is opened, so the batch holds the change of side and not the creation.
	entity *thing = create_test_thing(1234);
	std::vector<unsigned char> bytes = batch([&] { set_client_server_entity_int_value(thing, INT_TYPE_SIDE, 2); });
	// 6 + 20 + 8 + 2 bits, then END (6 bits)
	EXPECT_EQ(bytes.size(), (std::size_t)((6 + 20 + 8 + 2 + 6 + 7) / 8));
	// The 42 bits take (42 + 7) / 8 = 6 whole bytes. No field carries its own width, so the reads
	// below must follow the packing order and widths exactly; one wrong width would shift every
	// later field.
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_INT_VALUE);
	// The index field is signed so that -1 can stand for no entity. Twenty bits then reach from
	// -524288 to 524287.
	EXPECT_EQ(unpack_signed_data(20), 1234);
	EXPECT_EQ(unpack_unsigned_data(8), INT_TYPE_SIDE);
	EXPECT_EQ(unpack_unsigned_data(2), 2);
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_END);
	close_unpack_buffer();

	// a creation: no entity first; the type, the index and the attribute list
	bytes = batch([&] {
		create_client_server_entity(TEST_THING, 77, ENTITY_ATTR_INT_VALUE, INT_TYPE_ALIVE, 1, ENTITY_ATTR_STRING, STRING_TYPE_FULL_NAME, "ab",
			ENTITY_ATTR_END);
	});
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_CREATE);
	EXPECT_EQ(unpack_unsigned_data(6), TEST_THING);
	EXPECT_EQ(unpack_signed_data(20), 77);
	EXPECT_EQ(unpack_unsigned_data(4), ENTITY_ATTR_INT_VALUE);
	EXPECT_EQ(unpack_unsigned_data(8), INT_TYPE_ALIVE);
	// One bit here against two for the side above: the width comes from the row of the int type,
	// so a reader must know the type before it can read the value.
	EXPECT_EQ(unpack_unsigned_data(1), 1);
	EXPECT_EQ(unpack_unsigned_data(4), ENTITY_ATTR_STRING);
	EXPECT_EQ(unpack_unsigned_data(4), STRING_TYPE_FULL_NAME);
	EXPECT_EQ(unpack_unsigned_data(7), 'a');
	EXPECT_EQ(unpack_unsigned_data(7), 'b');
	// Text goes as seven bits a character with a zero after the last, and no length in front.
	EXPECT_EQ(unpack_unsigned_data(7), 0);
	EXPECT_EQ(unpack_unsigned_data(4), ENTITY_ATTR_END);
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_END);
	// The fields add up to 84 bits, which fill 11 bytes. Reading them all without running past the
	// end shows the batch was not cut short.
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();

	// the gunship answer always names no entity first
	bytes = batch([] { transmit_entity_comms_message(ENTITY_COMMS_SET_GUNSHIP_ENTITY, nullptr, 4242, (entity *)nullptr); });
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_SET_GUNSHIP_ENTITY);
	EXPECT_EQ(unpack_signed_data(20), -1);
	// The player id has a full 32 bits. The index after it is the answer proper, and -1 there says
	// that no gunship was found.
	EXPECT_EQ(unpack_signed_data(32), 4242);
	EXPECT_EQ(unpack_signed_data(20), -1);
	close_unpack_buffer();
}

TEST_F(EntityCommsMessages, TheServersChangesArriveOnTheClient)
{
	int owner = in_both([] { return create_test_owner(10); });
	int thing = in_both([] { return create_test_thing(11); });
	matrix3x3 attitude;
	get_3d_transformation_matrix(attitude, 0.5f, 0.25f, -0.125f);
	// The numbers sent in this test are sums of powers of two, such as 1000.5 and -20.25, so they
	// are exact as floats and can be compared with EXPECT_EQ on the client.
	vec3d position = {1000.5f, -20.25f, 3000.0f};
	std::vector<unsigned char> bytes = batch([&] {
		set_client_server_entity_int_value(at(thing), INT_TYPE_SIDE, 2);
		set_client_server_entity_float_value(at(thing), FLOAT_TYPE_RADIUS, 4.75f);
		set_client_server_entity_char_value(at(thing), CHAR_TYPE_TAG, 'K');
		set_client_server_entity_string(at(thing), STRING_TYPE_FULL_NAME, "Kilo");
		set_client_server_entity_vec3d(at(thing), VEC3D_TYPE_POSITION, &position);
		set_client_server_entity_attitude_angles(at(thing), 1.0f, 0.5f, -0.25f);
		set_client_server_entity_parent(at(thing), LIST_TYPE_MEMBER, at(owner));
		// Attributes apply in the order given. The heading is set to 0.75 and then overwritten by
		// the attitude angles, whose heading is 0, so the client must end with 0 and not 0.75.
		create_client_server_entity(TEST_THING, 500, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, at(owner), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, 0.75, ENTITY_ATTR_CHAR_VALUE, CHAR_TYPE_TAG, 'z', ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, 16.0, 32.0, 48.0, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.5, 0.0, ENTITY_ATTR_STRING, STRING_TYPE_FULL_NAME, "Zulu",
			ENTITY_ATTR_END);
	});
	as_client();
	// Applying the server's changes makes the client send nothing. If it did, every change would
	// come back to the server as a request.
	EXPECT_TRUE(deliver(bytes).empty());
	EXPECT_EQ(get_entity_data_error_count(), 0) << get_last_entity_data_error();
	test_thing_data *c = get_test_thing(at(thing));
	EXPECT_EQ(c->side, 2);
	EXPECT_EQ(c->radius, 4.75f);
	EXPECT_EQ(c->tag, 'K');
	EXPECT_STREQ(c->name, "Kilo");
	EXPECT_EQ(c->position.x, 1000.5f);
	EXPECT_EQ(c->position.y, -20.25f);
	EXPECT_EQ(c->heading, 1.0f);
	EXPECT_EQ(c->pitch, 0.5f);
	EXPECT_EQ(c->roll, -0.25f);
	// The parent is the client's own owner record, since the message carried an index and not the
	// server's pointer.
	EXPECT_EQ(c->member_link.parent, at(owner));
	entity *made = get_local_entity_from_index(500);
	ASSERT_EQ(get_local_entity_type(made), TEST_THING);
	EXPECT_EQ(get_test_thing(made)->side, 1);
	EXPECT_EQ(get_test_thing(made)->tag, 'z');
	EXPECT_EQ(get_test_thing(made)->position.z, 48.0f);
	EXPECT_EQ(get_test_thing(made)->heading, 0.0f);
	EXPECT_EQ(get_test_thing(made)->pitch, 0.5f);
	EXPECT_STREQ(get_test_thing(made)->name, "Zulu");
	// The creation names no pred, so the new entity goes to the head of the list, in front of the
	// thing that was given its parent earlier in the same batch.
	EXPECT_EQ(get_local_entity_first_child(at(owner), LIST_TYPE_MEMBER), made);
	EXPECT_EQ(get_local_entity_child_succ(made, LIST_TYPE_MEMBER), at(thing));
	// a client counts only what it makes from the server's data
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 1);

	// and they go again
	as_server();
	bytes = batch([&] {
		// Killing and destroying differ: the killed thing keeps its record and its place in the
		// owner's list with alive at 0, while the destroyed one frees its record and is taken out
		// of the list.
		kill_client_server_entity(at(thing));
		destroy_client_server_entity(get_local_entity_from_index(500));
	});
	as_client();
	deliver(bytes);
	EXPECT_EQ(get_test_thing(at(thing))->alive, 0);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(500)), ENTITY_TYPE_UNKNOWN);
	EXPECT_EQ(get_local_entity_first_child(at(owner), LIST_TYPE_MEMBER), at(thing));
}

TEST_F(EntityCommsMessages, AClientsRequestIsCarriedOutByTheServerAndSentBackToEveryone)
{
	int thing = in_both([] { return create_test_thing(20); });
	as_client();
	entity *client_thing = at(thing);
	std::vector<unsigned char> request = batch([&] { set_client_server_entity_int_value(client_thing, INT_TYPE_SIDE, 3); });
	// On a client the setter only sends. Its own copy keeps the old side until the server's answer
	// arrives.
	EXPECT_EQ(get_test_thing(client_thing)->side, 0);

	as_server();
	// The server runs the request through the same kind of setter, and as a packer is installed
	// during the delivery, the change goes straight into the answer.
	std::vector<unsigned char> answer = deliver(request);
	EXPECT_EQ(get_test_thing(at(thing))->side, 3);
	ASSERT_FALSE(answer.empty());

	as_client();
	// The answer is applied as received data and raises no new request, so the exchange ends here.
	EXPECT_TRUE(deliver(answer).empty());
	EXPECT_EQ(get_test_thing(client_thing)->side, 3);

	// a client's creation asks with index -1; the server's answer names the index it took
	request = batch([] { create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_END); });
	as_server();
	answer = deliver(request);
	// The server chose the index itself, so the test looks for it: the one TEST_THING in the list
	// that is not the thing made at 20.
	int made = -1;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == TEST_THING && en != at(thing))
			made = get_local_entity_index(en);
	ASSERT_NE(made, -1);
	as_client();
	deliver(answer);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(made)), TEST_THING);
	EXPECT_EQ(get_test_thing(get_local_entity_from_index(made))->side, 1);
}

TEST_F(EntityCommsMessages, AnUpdateIsAppliedAndRelayedOnlyForWhatTheSenderOwns)
{
	int own = in_both([] { return create_test_thing(30); });
	int other = in_both([] { return create_test_thing(31); });
	as_client();
	// Written straight into the data so that nothing is sent; the batches below are then the only
	// way these positions can reach the server.
	get_test_thing(at(own))->position = {160.0f, 16.0f, 1600.0f};
	get_test_thing(at(other))->position = {320.0f, 32.0f, 3200.0f};
	std::vector<unsigned char> mine = batch([&] { transmit_entity_comms_message(ENTITY_COMMS_UPDATE, at(own)); });
	// The entity the sender does not own comes first. That way the update after it, which would be
	// accepted alone, shows what a refusal does to the rest of the batch.
	std::vector<unsigned char> theirs = batch([&] {
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, at(other));
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, at(own));
	});

	as_server();
	// Static because the check is a lambda without captures, and set after as_server because the
	// check compares pointers of the server's world.
	static entity *owned;
	owned = at(own);
	set_entity_comms_sender_check([](entity *en) { return en == owned ? 1 : 0; });
	std::vector<unsigned char> relayed = deliver(mine);
	EXPECT_EQ(get_test_thing(at(own))->position.z, 1600.0f);
	EXPECT_FALSE(relayed.empty());

	int dropped = get_entity_comms_dropped_batch_count();
	// Cleared so that the second update would be seen if it were applied: it carries 1600 for this
	// entity.
	get_test_thing(at(own))->position.z = 0.0f;
	EXPECT_TRUE(deliver(theirs).empty());
	// refused; and since an update's length is its type's, the rest of the batch is lost
	EXPECT_EQ(get_test_thing(at(other))->position.z, middle_map_z);
	EXPECT_EQ(get_test_thing(at(own))->position.z, 0.0f);
	EXPECT_EQ(get_entity_comms_dropped_batch_count(), dropped + 1);
	EXPECT_NE(std::string(get_last_entity_data_error()).find("does not own"), std::string::npos) << get_last_entity_data_error();

	// the relay reaches a client
	as_client();
	// The client's copy already holds 1600 from the start of the test, so it is cleared first;
	// only the relayed update can bring the value back.
	get_test_thing(at(own))->position.z = 0.0f;
	deliver(relayed);
	EXPECT_EQ(get_test_thing(at(own))->position.z, 1600.0f);
}

// A message the receiver can read past is skipped; the messages after it still apply.
TEST_F(EntityCommsMessages, MessagesAboutFreeRecordsOrWhatAnEntityLacksAreSkippedAndCounted)
{
	int thing = in_both([] { return create_test_thing(40); });
	int owner = in_both([] { return create_test_owner(41); });
	// The error field holds a piece of text that the last recorded error must contain, which ties
	// each case to its own reason for being skipped.
	struct skip_case
	{
		const char *name;
		std::function<void()> message;
		const char *error;
	};
	// The lambdas capture nothing, so they write the indexes out: 40 is the thing, 41 is the
	// owner, and 997 to 999 hold no entity. Every message has all its fields at their proper
	// widths, which is what lets the receiver step over it.
	const skip_case cases[] = {
		{"a setter of a free record", [] { pack_entity_comms_message(ENTITY_COMMS_INT_VALUE); pack_entity_index(999); pack_int_type(INT_TYPE_SIDE); pack_unsigned_data(1, 2); },
			"free record"},
		{"a setter the type lacks", [] { pack_entity_comms_message(ENTITY_COMMS_INT_VALUE); pack_entity_index(41); pack_int_type(INT_TYPE_SIDE); pack_unsigned_data(1, 2); },
			"has no INT_TYPE_SIDE"},
		{"a destroy of a free record", [] { pack_entity_comms_message(ENTITY_COMMS_DESTROY); pack_entity_index(998); }, "free record"},
		{"a kill of a type without one", [] { pack_entity_comms_message(ENTITY_COMMS_KILL); pack_entity_index(41); }, "default_kill_entity"},
		{"a family of a free record", [] { pack_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY); pack_entity_index(997); }, "free record"},
		{"a creation at an index in use", [] { pack_entity_comms_message(ENTITY_COMMS_CREATE); pack_entity_type(TEST_THING); pack_entity_index(40); pack_entity_attribute(ENTITY_ATTR_END); },
			"already in use"},
		{"a link after a member of another list", [] {
				// The pred named here, the thing at 40, exists but is not in the owner's member
				// list, so it cannot give a position in that list.
				pack_entity_comms_message(ENTITY_COMMS_CREATE); pack_entity_type(TEST_THING); pack_entity_index(600);
				pack_entity_attribute(ENTITY_ATTR_PARENT); pack_list_type(LIST_TYPE_MEMBER); pack_entity_index(41);
				pack_entity_attribute(ENTITY_ATTR_CHILD_PRED); pack_list_type(LIST_TYPE_MEMBER); pack_entity_index(40);
				pack_entity_attribute(ENTITY_ATTR_END); },
			"not a member of the list"},
		{"a link to a parent without that list", [] {
				pack_entity_comms_message(ENTITY_COMMS_CREATE); pack_entity_type(TEST_THING); pack_entity_index(601);
				pack_entity_attribute(ENTITY_ATTR_PARENT); pack_list_type(LIST_TYPE_AIRCREW); pack_entity_index(41);
				pack_entity_attribute(ENTITY_ATTR_END); },
			"Invalid list type"},
		{"a radio value that names no entity", [] { pack_entity_comms_message(ENTITY_COMMS_RADIO_MESSAGE); pack_entity_index(40); pack_unsigned_data(3, 5); pack_unsigned_data(5000000, 32); },
			"RADIO_MESSAGE"},
	};
	(void)owner;
	for (const skip_case &c : cases)
	{
		as_client();
		// Each pass starts from side 0 and no errors, so neither the 3 nor the error text left by
		// the case before can make this one succeed.
		get_test_thing(at(thing))->side = 0;
		reset_entity_data_errors();
		std::vector<unsigned char> bytes = raw_batch([&] {
			c.message();
			// A good setter follows the bad message. It decodes only if the receiver consumed
			// exactly the bits of the message it skipped, so side 3 proves the reading stayed in
			// step.
			pack_entity_comms_message(ENTITY_COMMS_INT_VALUE);
			pack_entity_index(40);
			pack_int_type(INT_TYPE_SIDE);
			pack_unsigned_data(3, 2);
			pack_entity_comms_message(ENTITY_COMMS_END);
		});
		int dropped = get_entity_comms_dropped_batch_count();
		deliver(bytes);
		EXPECT_EQ(get_entity_comms_dropped_batch_count(), dropped) << c.name;
		EXPECT_GE(get_entity_data_error_count(), 1) << c.name;
		EXPECT_NE(std::string(get_last_entity_data_error()).find(c.error), std::string::npos) << c.name << ": " << get_last_entity_data_error();
		EXPECT_EQ(get_test_thing(at(thing))->side, 3) << c.name;
		EXPECT_EQ(get_local_entity_type(at(thing)), TEST_THING) << c.name;
		// A refused creation must leave no trace in the owner's list, not even when its parent was
		// valid and only the pred was wrong.
		EXPECT_EQ(get_local_entity_first_child(at(owner), LIST_TYPE_MEMBER), nullptr) << c.name;
	}
}

// A received creation is linked into every list it names, after the pred it names, and
// leaves them when it is destroyed.
TEST_F(EntityCommsMessages, AReceivedCreationIsLinkedIntoTheListsItNames)
{
	int gunship = in_both([] { return create_test_thing(40); });
	int crew = in_both([] { return create_test_thing(41); });
	as_client();
	// Linked on the client alone, so that the received creation has a member to be placed after.
	insert_local_entity_into_parents_child_list(at(crew), LIST_TYPE_AIRCREW, at(gunship), nullptr);
	reset_entity_data_errors();
	deliver(raw_batch([] {
		pack_entity_comms_message(ENTITY_COMMS_CREATE); pack_entity_type(TEST_THING); pack_entity_index(42);
		pack_entity_attribute(ENTITY_ATTR_PARENT); pack_list_type(LIST_TYPE_AIRCREW); pack_entity_index(40);
		// Naming 41 puts the new entity behind the crew member. Without a pred it would have gone
		// in at the head, in front of it. The target link below gives none, as that list is empty.
		pack_entity_attribute(ENTITY_ATTR_CHILD_PRED); pack_list_type(LIST_TYPE_AIRCREW); pack_entity_index(41);
		pack_entity_attribute(ENTITY_ATTR_PARENT); pack_list_type(LIST_TYPE_TARGET); pack_entity_index(40);
		pack_entity_attribute(ENTITY_ATTR_END);
		pack_entity_comms_message(ENTITY_COMMS_END);
	}));
	EXPECT_EQ(get_entity_data_error_count(), 0) << get_last_entity_data_error();
	ASSERT_NE(at(42), nullptr);
	EXPECT_EQ(get_local_entity_child_succ(at(crew), LIST_TYPE_AIRCREW), at(42));
	EXPECT_EQ(get_local_entity_child_pred(at(42), LIST_TYPE_AIRCREW), at(crew));
	EXPECT_EQ(get_local_entity_first_child(at(gunship), LIST_TYPE_TARGET), at(42));

	deliver(raw_batch([] {
		pack_entity_comms_message(ENTITY_COMMS_DESTROY); pack_entity_index(42);
		pack_entity_comms_message(ENTITY_COMMS_END);
	}));
	// Destroying has to close the gap in both lists: the crew member is again the only one in the
	// first, and the second is empty.
	EXPECT_EQ(get_local_entity_child_succ(at(crew), LIST_TYPE_AIRCREW), nullptr);
	EXPECT_EQ(get_local_entity_first_child(at(gunship), LIST_TYPE_AIRCREW), at(crew));
	EXPECT_EQ(get_local_entity_first_child(at(gunship), LIST_TYPE_TARGET), nullptr);
}

// What leaves the rest of a batch unreadable drops it, counted, and nothing after it applies.
TEST_F(EntityCommsMessages, BatchesThatCannotBeReadOnAreDropped)
{
	int thing = in_both([] { return create_test_thing(50); });
	struct drop_case
	{
		const char *name;
		std::function<void()> message;
	};
	// Each bad value still fits its field, so it reaches the receiver unchanged: 250 in eight
	// bits, 20 in five, 60 in six, and 500000 in the signed twenty of an index, which reach
	// 524287. Only the receiver's own range check can turn it away.
	const drop_case cases[] = {
		{"a batch cut short", [] { pack_entity_comms_message(ENTITY_COMMS_INT_VALUE); pack_entity_index(50); }},
		{"message 0", [] { pack_entity_comms_message(ENTITY_COMMS_ZERO); }},
		{"message 48", [] { pack_entity_comms_message(ENTITY_COMMS_SPEECH_MESSAGE); }},
		{"message 60", [] { pack_unsigned_data(60, 6); }},
		{"message 63", [] { pack_unsigned_data(63, 6); }},
		{"an int type outside its table", [] { pack_entity_comms_message(ENTITY_COMMS_INT_VALUE); pack_entity_index(50); pack_unsigned_data(250, 8); }},
		{"an operational state outside its table",
			[] { pack_entity_comms_message(ENTITY_COMMS_INT_VALUE); pack_entity_index(50); pack_int_type(INT_TYPE_OPERATIONAL_STATE); pack_unsigned_data(20, 5); }},
		{"a list type outside its table", [] { pack_entity_comms_message(ENTITY_COMMS_SWITCH_PARENT); pack_entity_index(50); pack_unsigned_data(60, 6); }},
		{"an entity index outside the array", [] { pack_entity_comms_message(ENTITY_COMMS_DESTROY); pack_entity_index(500000); }},
		{"a text without its end", [] {
				pack_entity_comms_message(ENTITY_COMMS_STRING); pack_entity_index(50); pack_string_type(STRING_TYPE_FULL_NAME);
				// Three hundred characters and no zero among them, so the text has no end where
				// the receiver could pick up the next message.
				for (int i = 0; i < 300; i++) pack_unsigned_data('x', 7); }},
		{"a pointer in an attribute list", [] { pack_entity_comms_message(ENTITY_COMMS_CREATE); pack_entity_type(TEST_THING); pack_entity_index(-1); pack_entity_attribute(ENTITY_ATTR_PTR_VALUE); }},
		{"an attribute tag outside its table", [] {
				pack_entity_comms_message(ENTITY_COMMS_CREATE); pack_entity_type(TEST_THING); pack_entity_index(-1);
				pack_unsigned_data(NUM_ENTITY_ATTRIBUTES, ENTITY_ATTRIBUTE_PACK_SIZE); }},
		{"a route longer than the batch", [] {
				pack_entity_comms_message(ENTITY_COMMS_CREATE_WAYPOINT_ROUTE); pack_entity_index(50); pack_entity_index(50);
				// The 32-bit field says 2147483647, far more than a batch of a few bytes can hold.
				// It has to be refused before anything is sized or looped by it.
				pack_unsigned_data(3, 16); pack_unsigned_data(0x7fffffff, 32); }},
		{"a route for a group this machine lacks", [] {
				pack_entity_comms_message(ENTITY_COMMS_CREATE_WAYPOINT_ROUTE); pack_entity_index(50); pack_entity_index(51);
				pack_unsigned_data(0, 16); pack_unsigned_data(0, 32); }},
		{"an update of a free record", [] { pack_entity_comms_message(ENTITY_COMMS_UPDATE); pack_entity_index(52); }},
	};
	for (const drop_case &c : cases)
	{
		as_client();
		get_test_thing(at(thing))->side = 0;
		std::vector<unsigned char> bytes = raw_batch([&] {
			c.message();
			// The batch cut short gets nothing behind it, because the bits of a further message
			// would be read as the fields it lacks.
			if (std::string(c.name) != "a batch cut short")
			{
				pack_entity_comms_message(ENTITY_COMMS_INT_VALUE);
				pack_entity_index(50);
				pack_int_type(INT_TYPE_SIDE);
				pack_unsigned_data(3, 2);
				pack_entity_comms_message(ENTITY_COMMS_END);
			}
		});
		int dropped = get_entity_comms_dropped_batch_count();
		deliver(bytes);
		EXPECT_EQ(get_entity_comms_dropped_batch_count(), dropped + 1) << c.name;
		// The setter behind the bad message is a good one, so a side still at 0 shows that reading
		// stopped.
		EXPECT_EQ(get_test_thing(at(thing))->side, 0) << c.name;
		EXPECT_EQ(get_local_entity_type(at(thing)), TEST_THING) << c.name;
	}
	// a batch of only its end does nothing
	int errors = get_entity_data_error_count();
	deliver(raw_batch([] { pack_entity_comms_message(ENTITY_COMMS_END); }));
	EXPECT_EQ(get_entity_data_error_count(), errors);
}

TEST_F(EntityCommsMessages, MessagesForThePlayerReachTheGameAndTheServerRelaysThem)
{
	int pilot = in_both([] { return create_test_thing(60); });
	int sender = in_both([] { return create_test_thing(61); });
	int gunship = in_both([] { return create_test_thing(62); });
	static entity *my_pilot;
	static entity *found;
	// Taken while the server is selected, because the server is the one that looks for a free
	// gunship. The two pointers set after as_client belong to the client's world.
	found = at(gunship);
	as_client();
	my_pilot = at(pilot);
	client_gunship = at(gunship);
	entity_comms_game.get_pilot_entity = [] { return my_pilot; };
	entity_comms_game.get_gunship_entity = [] { return client_gunship; };
	entity_comms_game.show_received_pilot_message = [](entity *from, const char *text) {
		hook_log.push_back("message from " + std::to_string(get_local_entity_index(from)) + ": " + text);
	};
	entity_comms_game.apply_dynamics_damage = [](int flags, int pick) { hook_log.push_back("damage " + std::to_string(flags) + " " + std::to_string(pick)); };
	entity_comms_game.find_free_gunship_of_type = [](int type) { return type == 1 ? found : nullptr; };

	as_server();
	// Of these five the client should act on two. The text to 12345 is for someone else, the one
	// from 60 is its own pilot's, and the damage to 61 is not to its gunship, so only the first
	// text and the last damage reach the hooks.
	std::vector<unsigned char> bytes = batch([&] {
		transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, at(sender), -1, "to all");
		transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, at(sender), 12345, "to another");
		transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, at(pilot), -1, "from myself");
		transmit_entity_comms_message(ENTITY_COMMS_DAMAGE_PLAYER, at(sender), 7, 1);
		transmit_entity_comms_message(ENTITY_COMMS_DAMAGE_PLAYER, at(gunship), 9, 0);
	});
	as_client();
	deliver(bytes);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"message from 61: to all", "damage 9 0"}));

	// a client's text goes to the server, which shows it where addressed and sends it on
	hook_log.clear();
	bytes = batch([&] { transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, at(sender), -1, "hello"); });
	as_server();
	// Both worlds share the hooks, so the pilot they report has to be the server's record while
	// the server receives.
	my_pilot = at(pilot);
	std::vector<unsigned char> relayed = deliver(bytes);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"message from 61: hello"}));
	open_unpack_buffer(relayed.data(), (int)relayed.size());
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_PILOT_COMMUNICATION);
	close_unpack_buffer();

	// a gunship asked for: the server answers with what it found for the player id
	bytes = raw_batch([] {
		pack_entity_comms_message(ENTITY_COMMS_PLAYER_REQUEST_GUNSHIP);
		pack_unsigned_data(1, 2);
		pack_signed_data(31337, 32);
		pack_entity_comms_message(ENTITY_COMMS_END);
	});
	// Type 1 is the one the hook has a gunship for. The answer repeats the id 31337, so that the
	// asking player can know it, and gives the gunship's index, 62.
	std::vector<unsigned char> answer = deliver(bytes);
	open_unpack_buffer(answer.data(), (int)answer.size());
	EXPECT_EQ(unpack_unsigned_data(6), ENTITY_COMMS_SET_GUNSHIP_ENTITY);
	EXPECT_EQ(unpack_signed_data(20), -1);
	EXPECT_EQ(unpack_signed_data(32), 31337);
	EXPECT_EQ(unpack_signed_data(20), 62);
	close_unpack_buffer();
}

TEST_F(EntityCommsMessages, AnAvionicsDamageLevelOutsideZeroToTwoIsDropped)
{
	int gunship = in_both([] { return create_test_thing(62); });
	as_client();
	client_gunship = at(gunship);
	entity_comms_game.get_gunship_entity = [] { return client_gunship; };
	entity_comms_game.damage_gunship_avionics = [](int level) { hook_log.push_back("avionics " + std::to_string(level)); };
	as_server();
	// the field carries 0 to 3
	std::vector<unsigned char> bytes = batch([&] {
		// Level 3 is sent as well because it fits the field. The sender lets it through, so the
		// range has to be checked on the receiving side, and the log must lack that one call only.
		for (int level = 0; level < 4; level++)
			transmit_entity_comms_message(ENTITY_COMMS_DAMAGE_PLAYER_AVIONICS, at(gunship), level);
	});
	as_client();
	deliver(bytes);
	EXPECT_EQ(hook_log, (std::vector<std::string>{"avionics 0", "avionics 1", "avionics 2"}));
}

TEST_F(EntityCommsMessages, TransmittingAMessageThatHasNoFormIsFatal)
{
	// Set up by hand instead of through batch, since each call ends in a fatal error. The buffer
	// and the packer are put back at the end.
	set_entity_comms_packer(pack_entity_comms_message_data);
	open_pack_buffer(memory, sizeof(memory));
	EXPECT_FATAL(transmit_entity_comms_message(ENTITY_COMMS_ZERO, nullptr), "ENTITY_COMMS_ZERO encountered during transmit");
	EXPECT_FATAL(transmit_entity_comms_message(ENTITY_COMMS_SPEECH_MESSAGE, nullptr), "Transmit invalid entity comms message = 48");
	EXPECT_FATAL(transmit_entity_comms_message(NUM_ENTITY_COMMS_MESSAGES, nullptr), "Transmit invalid entity comms message = 60");
	// A pointer has meaning only inside one process, so a list that holds one can be applied
	// locally but not packed.
	static const entity_argument values[] = {entity_argument((int)ENTITY_ATTR_PTR_VALUE), entity_argument((int)PTR_TYPE_POSITION_ENTITY),
		entity_argument(nullptr), entity_argument((int)ENTITY_ATTR_END)};
	static const entity_argument_list list = {values, 4};
	EXPECT_FATAL(transmit_entity_comms_message(ENTITY_COMMS_CREATE, nullptr, TEST_THING, -1, &list), "Cannot pack entity attribute = ENTITY_ATTR_PTR_VALUE");
	close_pack_buffer();
	set_entity_comms_packer(nullptr);
}

}  // namespace

// The planner's moves come from clients too: the server moves only a waypoint the
// planner may move, of the client's own route.
TEST_F(EntityCommsMessages, AClientsPlannerMoveOfSomethingOtherThanAMoveableWaypointIsRefused)
{
	int thing = in_both([] { return create_test_thing(40); });
	as_client();
	const vec3d position = {5000.0f, 50.0f, 6000.0f};
	std::vector<unsigned char> move = batch([&] { transmit_entity_comms_message(ENTITY_COMMS_MOVE_PLANNER_WAYPOINT, at(thing), &position); });

	as_server();
	// The check says yes for every entity, so a refusal can't come from ownership of the entity;
	// it must come from the test of what may be moved.
	set_entity_comms_sender_check([](entity *) { return 1; });
	const vec3d before = get_test_thing(at(thing))->position;
	deliver(move);
	EXPECT_EQ(get_test_thing(at(thing))->position.x, before.x);
	EXPECT_NE(std::string(get_last_entity_data_error()).find("may not move"), std::string::npos) << get_last_entity_data_error();
}

TEST_F(EntityCommsMessages, AClientsNewWaypointOnARouteNotItsOwnIsRefused)
{
	int thing = in_both([] { return create_test_thing(41); });
	as_client();
	// what a client's planner sends for a waypoint it inserts
	const std::array<entity_argument, 4> values = {entity_argument(ENTITY_ATTR_PARENT), entity_argument(LIST_TYPE_WAYPOINT),
		entity_argument(at(thing)), entity_argument(ENTITY_ATTR_END)};
	const entity_argument_list attributes = {values.data(), (int)values.size()};
	std::vector<unsigned char> insert = batch([&] {
		transmit_entity_comms_message(ENTITY_COMMS_CREATE, nullptr, (int)ENTITY_TYPE_WAYPOINT, -1, &attributes);
	});
	ASSERT_FALSE(insert.empty());

	as_server();
	// Ownership is granted for everything here too, so the error looked for below has to come from
	// the check on the route.
	set_entity_comms_sender_check([](entity *) { return 1; });
	deliver(insert);
	EXPECT_NE(std::string(get_last_entity_data_error()).find("a route not its own"), std::string::npos) << get_last_entity_data_error();
}
