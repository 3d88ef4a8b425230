// The session stream: a world packed and unpacked into a fresh one is the same world,
// field by field and list by list; local-only groups stay out of the stream and in the
// running world; what the unpack does once every entity exists (landing locks, smoke
// lists, sound effects); and streams that are cut, too big for their buffer, or name
// records that are never made.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A "node" (ENTITY_TYPE_WAYPOINT) of the tests' own takes any role of a route: a mobile
// that has a current waypoint, the waypoint, its task and the task's landing entity;
// or a local-only group in an owner's member list. It packs its values and every link.
enum { TEST_NODE = ENTITY_TYPE_WAYPOINT };

const int node_lists[] = {LIST_TYPE_CURRENT_WAYPOINT, LIST_TYPE_WAYPOINT, LIST_TYPE_GENERIC_TASK, LIST_TYPE_ASSIGNED_AIR_TASK,
	LIST_TYPE_TASK_STACK};
const int node_ints[] = {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_IDENTIFY_AIRCRAFT, INT_TYPE_LANDED, INT_TYPE_MOBILE_MOVING,
	INT_TYPE_LOCAL_ONLY_GROUP, INT_TYPE_LIST_TYPE, INT_TYPE_MULTIPLAYER_GROUP};
constexpr int node_list_count = sizeof(node_lists) / sizeof(node_lists[0]);
constexpr int node_int_count = sizeof(node_ints) / sizeof(node_ints[0]);

struct test_node_data
{
	int ints[node_int_count];
	int smoke;   // queues a smoke list and a sound effect when unpacked
	list_root roots[node_list_count];
	list_link links[node_list_count];
	list_link member_link;
};

int node_slot(const int *table, int count, int value)
{
	for (int i = 0; i < count; i++)
		if (table[i] == value)
			return i;
	return -1;
}

test_node_data *node(entity *en)
{
	return static_cast<test_node_data *>(en->raw);
}

int get_node_int(entity *en, int int_type)
{
	return node(en)->ints[node_slot(node_ints, node_int_count, int_type)];
}

void set_node_int(entity *en, int int_type, int value)
{
	node(en)->ints[node_slot(node_ints, node_int_count, int_type)] = value;
}

entity *get_node_first(entity *en, int list_type)
{
	return node(en)->roots[node_slot(node_lists, node_list_count, list_type)].first_child;
}

void set_node_first(entity *en, int list_type, entity *value)
{
	node(en)->roots[node_slot(node_lists, node_list_count, list_type)].first_child = value;
}

list_link &node_link(entity *en, int list_type)
{
	if (list_type == LIST_TYPE_MEMBER)
		return node(en)->member_link;
	return node(en)->links[node_slot(node_lists, node_list_count, list_type)];
}

entity *get_node_parent(entity *en, int list_type) { return node_link(en, list_type).parent; }
void set_node_parent(entity *en, int list_type, entity *value) { node_link(en, list_type).parent = value; }
entity *get_node_succ(entity *en, int list_type) { return node_link(en, list_type).child_succ; }
void set_node_succ(entity *en, int list_type, entity *value) { node_link(en, list_type).child_succ = value; }
entity *get_node_pred(entity *en, int list_type) { return node_link(en, list_type).child_pred; }
void set_node_pred(entity *en, int list_type, entity *value) { node_link(en, list_type).child_pred = value; }

entity *create_node(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (en)
		set_local_entity_attributes(en, attributes);
	return en;
}

void destroy_node(entity *en)
{
	for (int list_type : node_lists)
	{
		unlink_local_entity_children(en, list_type);
		delete_local_entity_from_parents_child_list(en, list_type);
	}
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

void destroy_node_family(entity *en)
{
	destroy_local_entity(en);
}

// Local-only groups never travel.
void pack_node(entity *en, int pack_mode)
{
	test_node_data *raw = node(en);
	if (raw->ints[node_slot(node_ints, node_int_count, INT_TYPE_LOCAL_ONLY_GROUP)] || pack_mode == PACK_MODE_UPDATE_ENTITY)
		return;
	pack_entity_type(TEST_NODE);
	pack_entity_safe_ptr(en);
	for (int i = 0; i < node_int_count; i++)
		pack_int_value(en, node_ints[i], raw->ints[i]);
	pack_unsigned_data(raw->smoke, 1);
	for (int i = 0; i < node_list_count; i++)
	{
		pack_list_root(en, node_lists[i], &raw->roots[i]);
		pack_list_link(en, node_lists[i], &raw->links[i]);
	}
	pack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
}

void unpack_node(entity *, int type, int)
{
	entity *en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		set_unpack_buffer_overflow();
		return;
	}
	test_node_data *raw = node(en);
	for (int i = 0; i < node_int_count; i++)
		raw->ints[i] = unpack_int_value(en, node_ints[i]);
	raw->smoke = unpack_unsigned_data(1);
	for (int i = 0; i < node_list_count; i++)
	{
		unpack_list_root(en, node_lists[i], &raw->roots[i]);
		unpack_list_link(en, node_lists[i], &raw->links[i]);
	}
	unpack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	if (raw->smoke)
	{
		int indices[2] = {get_local_entity_index(en) + 1000, get_local_entity_index(en) + 2000};
		queue_meta_smoke_list_attachment(en, 3, 17, indices, 2);
		queue_local_sound_effect(en, get_local_entity_index(en) + 3000, 5, 9, 42);
	}
}

std::vector<std::string> lock_log;

int log_lock(int message, entity *receiver, entity *sender, entity_argument_reader *)
{
	lock_log.push_back(std::string(entity_message_names[message]) + " " + std::to_string(get_local_entity_index(receiver)) + " from " +
		std::to_string(get_local_entity_index(sender)));
	return 1;
}

void install_node(void)
{
	int t = TEST_NODE;
	set_entity_type_data_size(t, sizeof(test_node_data));
	fn_create_local_entity[t] = create_node;
	fn_destroy_local_entity[t] = destroy_node;
	fn_destroy_local_entity_family[t] = destroy_node_family;
	fn_pack_local_entity_data[t] = pack_node;
	fn_unpack_local_entity_data[t] = unpack_node;
	for (int int_type : node_ints)
	{
		fn_get_local_entity_int_value[t][int_type] = get_node_int;
		fn_set_local_entity_int_value[t][int_type] = set_node_int;
		fn_set_local_entity_raw_int_value[t][int_type] = set_node_int;
	}
	for (int list_type : node_lists)
	{
		fn_get_local_entity_first_child[t][list_type] = get_node_first;
		fn_set_local_entity_first_child[t][list_type] = set_node_first;
	}
	for (int list_type : node_lists)
	{
		fn_get_local_entity_parent[t][list_type] = get_node_parent;
		fn_set_local_entity_parent[t][list_type] = set_node_parent;
		fn_get_local_entity_child_succ[t][list_type] = get_node_succ;
		fn_set_local_entity_child_succ[t][list_type] = set_node_succ;
		fn_get_local_entity_child_pred[t][list_type] = get_node_pred;
		fn_set_local_entity_child_pred[t][list_type] = set_node_pred;
	}
	fn_get_local_entity_parent[t][LIST_TYPE_MEMBER] = get_node_parent;
	fn_set_local_entity_parent[t][LIST_TYPE_MEMBER] = set_node_parent;
	fn_get_local_entity_child_succ[t][LIST_TYPE_MEMBER] = get_node_succ;
	fn_set_local_entity_child_succ[t][LIST_TYPE_MEMBER] = set_node_succ;
	fn_get_local_entity_child_pred[t][LIST_TYPE_MEMBER] = get_node_pred;
	fn_set_local_entity_child_pred[t][LIST_TYPE_MEMBER] = set_node_pred;
	for (int message : {LOCK_LANDING_ROUTE, LOCK_LANDING_SITE, LOCK_TAKEOFF_ROUTE})
		fn_notify_local_entity[t][message] = log_lock;
}

entity *create_test_node(std::initializer_list<std::pair<int, int>> ints = {})
{
	entity *en = create_local_entity(TEST_NODE, -1, ENTITY_ATTR_END);
	for (const auto &[int_type, value] : ints)
		set_local_entity_int_value(en, int_type, value);
	return en;
}

// Everything of one world that the stream must carry: each entity's values and, for
// each list it takes part in, its links and its list's first child.
std::map<int, std::string> snapshot_world(void)
{
	std::map<int, std::string> world;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		std::string s = get_local_entity_type_name(en);
		int type = get_local_entity_type(en);
		if (type == TEST_THING)
		{
			test_thing_data *raw = get_test_thing(en);
			char text[512];
			std::snprintf(text, sizeof(text), " alive %d side %d hpr %a %a %a radius %a tag %d name '%s' pos %a %a %a", raw->alive,
				raw->side, raw->heading, raw->pitch, raw->roll, raw->radius, raw->tag, raw->name, raw->position.x, raw->position.y,
				raw->position.z);
			s += text;
		}
		else if (type == TEST_OWNER)
			s += " side " + std::to_string(get_local_entity_int_value(en, INT_TYPE_SIDE));
		else if (type == TEST_NODE)
		{
			for (int int_type : node_ints)
				s += " " + std::to_string(get_local_entity_int_value(en, int_type));
		}
		for (int list_type = 1; list_type < NUM_LIST_TYPES; list_type++)
		{
			// each machine builds its own update list: the same members, in its own order
			if (get_entity_type_list_root_served(type, list_type))
			{
				s += " " + std::string(list_type_names[list_type]) + ":";
				std::vector<int> members;
				for (entity *child = get_local_entity_first_child(en, list_type); child; child = get_local_entity_child_succ(child, list_type))
					members.push_back(get_local_entity_index(child));
				if (list_type == LIST_TYPE_UPDATE)
					std::sort(members.begin(), members.end());
				for (int member : members)
					s += " " + std::to_string(member);
			}
			if (get_entity_type_list_link_served(type, list_type) && list_type == LIST_TYPE_UPDATE)
				s += " in " + std::string(list_type_names[list_type]) + " " +
					std::to_string(get_local_entity_safe_index(get_local_entity_parent(en, list_type)));
			else if (get_entity_type_list_link_served(type, list_type))
				s += " in " + std::string(list_type_names[list_type]) + " " +
					std::to_string(get_local_entity_safe_index(get_local_entity_parent(en, list_type))) + " " +
					std::to_string(get_local_entity_safe_index(get_local_entity_child_succ(en, list_type))) + " " +
					std::to_string(get_local_entity_safe_index(get_local_entity_child_pred(en, list_type)));
		}
		world[get_local_entity_index(en)] = s;
	}
	return world;
}

struct smoke_call
{
	int entity_index;
	int type;
	int sub_object_type;
	std::vector<int> indices;
};

std::vector<smoke_call> smoke_calls;
std::vector<std::vector<int>> sound_calls;
std::vector<std::string> block_log;

struct EntitySession : EntityTest
{
	std::vector<unsigned char> stream;

	void SetUp() override
	{
		EntityTest::SetUp();
		pack_buffers = {};
		install_node();
		install_test_owner_packing();
		lock_log.clear();
		smoke_calls.clear();
		sound_calls.clear();
		block_log.clear();
		session_unpack_game = {};
	}

	void TearDown() override
	{
		session_unpack_game = {};
		pack_buffers = {};
		EntityTest::TearDown();
	}

	// The stream of this world in the mode, in a buffer of the size (0: large enough).
	int pack(int pack_mode = PACK_MODE_SAVED_GAME, int size = 0)
	{
		stream.assign(size ? size : 1 << 20, 0);
		int used = (int)stream.size();
		int overflow = pack_session(stream.data(), &used, pack_mode);
		stream.resize(used);
		return overflow;
	}

	// A fresh world of local-only entities, as a joining client has.
	void fresh_world(void)
	{
		reinitialise();
		install_node();
		install_test_owner_packing();
		create_local_only_entities(1);
		message_log.clear();
		reset_entity_data_errors();
	}

	// Streams made by hand here hold no blocks of the fixed types' alive flags.
	void forget_fixed_type_blocks(void)
	{
		reset_session_block_functions();
	}

	int unpack(int pack_mode = PACK_MODE_SAVED_GAME)
	{
		return unpack_session(stream.data(), (int)stream.size(), pack_mode);
	}
};

// A world with several owners and lists whose order differs from the order in which
// the entities were made (and so from the order they are packed in).
void build_world(void)
{
	std::vector<entity *> owners;
	for (int i = 0; i < 5; i++)
	{
		owners.push_back(create_test_owner());
		set_local_entity_int_value(owners.back(), INT_TYPE_SIDE, i % 3);
	}
	std::vector<entity *> things;
	for (int i = 0; i < 60; i++)
	{
		entity *owner = owners[i % 5];
		entity *pred = nullptr;
		// some at the head, some at the end, some after a member in the middle
		if (i % 3 == 1)
		{
			for (entity *c = get_local_entity_first_child(owner, LIST_TYPE_MEMBER); c; c = get_local_entity_child_succ(c, LIST_TYPE_MEMBER))
				pred = c;
		}
		else if (i % 3 == 2)
			pred = get_local_entity_first_child(owner, LIST_TYPE_MEMBER);
		entity *en = create_local_entity(TEST_THING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owner, ENTITY_ATTR_CHILD_PRED,
			LIST_TYPE_MEMBER, pred, ENTITY_ATTR_PARENT, LIST_TYPE_UPDATE, i % 2 ? get_update_entity() : nullptr, ENTITY_ATTR_END);
		test_thing_data *raw = get_test_thing(en);
		raw->alive = i % 2;
		raw->side = i % 4;
		raw->heading = (float)(i - 30) / 16.0f;
		raw->pitch = 0.25f;
		raw->roll = (float)(i - 30) / 256.0f;
		raw->radius = 0.25f * (float)(i + 3);
		raw->tag = (char)('A' + i % 26);
		std::snprintf(raw->name, sizeof(raw->name), "thing %d", i);
		raw->position = {100.0f + 16.5f * (float)i, 7.0625f * (float)(i % 5) - 14.125f, 3000.0f - (float)i};
		things.push_back(en);
	}
	// targets: each thing of a few targets some others
	for (int i = 0; i < 60; i += 7)
	{
		for (int j = 1; j <= 4; j++)
		{
			entity *targeter = things[(i + j * 11) % 60];
			if (!get_local_entity_parent(targeter, LIST_TYPE_TARGET))
				insert_local_entity_into_parents_child_list(targeter, LIST_TYPE_TARGET, things[i], nullptr);
		}
	}
	// some destroyed, so that the indices have holes and the free chain is shuffled
	for (int i = 5; i < 60; i += 13)
		destroy_local_entity(things[i]);
}

TEST_F(EntitySession, APackedWorldUnpacksIntoTheSameWorld)
{
	build_world();
	std::map<int, std::string> before = snapshot_world();
	ASSERT_EQ(pack(), 0);
	fresh_world();
	ASSERT_EQ(unpack(), 0) << get_last_entity_data_error();
	EXPECT_EQ(get_entity_data_error_count(), 0);
	std::map<int, std::string> after = snapshot_world();
	EXPECT_EQ(after, before);
	EXPECT_FALSE(get_comms_data_flow());
	EXPECT_FALSE(get_unpack_buffer_open());
	// and it packs again to the same stream but for the order of the entities
	std::vector<unsigned char> first = stream;
	ASSERT_EQ(pack(), 0);
	EXPECT_EQ(stream.size(), first.size());
	// creations of a saved game are counted
	EXPECT_EQ(entity_creation_counts[TEST_THING].current, 60 - 5);
}

TEST_F(EntitySession, AWorldOfOnlyLocalEntitiesIsTheBlocksAndTheEndMark)
{
	for (int block = 0; block < NUM_SESSION_BLOCKS; block++)
		set_session_block_functions(block,
			[](int mode) { block_log.push_back("pack " + std::to_string(mode)); pack_unsigned_data((int)block_log.size(), 5); },
			nullptr);
	ASSERT_EQ(pack(PACK_MODE_JOIN_TRANSFER), 0);
	EXPECT_EQ(stream.size(), (std::size_t)((NUM_SESSION_BLOCKS * 5 + 6 + 7) / 8));
	// the end mark after the first three blocks
	open_unpack_buffer(stream.data(), (int)stream.size());
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(unpack_unsigned_data(5), i + 1);
	EXPECT_EQ(unpack_entity_type(), ENTITY_TYPE_UNKNOWN);
	EXPECT_EQ(unpack_unsigned_data(5), 4);
	close_unpack_buffer();
	fresh_world();
	for (int block = 0; block < NUM_SESSION_BLOCKS; block++)
		set_session_block_functions(block, nullptr, [](int mode) {
			block_log.push_back("unpack " + std::to_string(mode) + " " + std::to_string(unpack_unsigned_data(5)));
		});
	block_log.clear();
	ASSERT_EQ(unpack(PACK_MODE_JOIN_TRANSFER), 0);
	ASSERT_EQ((int)block_log.size(), NUM_SESSION_BLOCKS);
	for (int block = 0; block < NUM_SESSION_BLOCKS; block++)
		EXPECT_EQ(block_log[block], "unpack 1 " + std::to_string(block + 1));
	// a refill of the tables forgets the blocks: only the fixed types' own are set again,
	// each an empty run of alive flags (17 bits), before the end mark (6)
	reinitialise();
	block_log.clear();
	ASSERT_EQ(pack(), 0);
	EXPECT_TRUE(block_log.empty());
	EXPECT_EQ(stream.size(), (6u * 17u + 6u + 7u) / 8u);
	reset_session_block_functions();
	ASSERT_EQ(pack(), 0);
	EXPECT_EQ(stream.size(), 1u);
}

TEST_F(EntitySession, LocalOnlyGroupsStayOutOfTheStreamAndInTheWorld)
{
	entity *owner = create_test_owner();
	entity *a = create_test_thing(-1, owner);
	entity *b = create_test_thing(-1, owner, 0);
	entity *local_1 = create_test_node({{INT_TYPE_LOCAL_ONLY_GROUP, 1}, {INT_TYPE_LIST_TYPE, LIST_TYPE_MEMBER}});
	entity *local_2 = create_test_node({{INT_TYPE_LOCAL_ONLY_GROUP, 1}, {INT_TYPE_LIST_TYPE, LIST_TYPE_MEMBER}});
	insert_local_entity_into_parents_child_list(local_1, LIST_TYPE_MEMBER, owner, b);
	insert_local_entity_into_parents_child_list(local_2, LIST_TYPE_MEMBER, owner, local_1);
	// owner: b, local_1, local_2, a
	std::map<int, std::string> before = snapshot_world();
	ASSERT_EQ(pack(), 0);
	EXPECT_EQ(snapshot_world(), before);

	fresh_world();
	ASSERT_EQ(unpack(), 0) << get_last_entity_data_error();
	entity *first = get_local_entity_first_child(get_local_entity_from_index(get_local_entity_index(owner)), LIST_TYPE_MEMBER);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(get_local_entity_index(first), get_local_entity_index(b));
	EXPECT_EQ(get_local_entity_index(get_local_entity_child_succ(first, LIST_TYPE_MEMBER)), get_local_entity_index(a));
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(get_local_entity_index(local_1))), ENTITY_TYPE_UNKNOWN);
}

TEST_F(EntitySession, LandingLocksAreTakenAgainFromTheRoutes)
{
	struct lock_case
	{
		int task_type;
		int landed;
		std::vector<std::string> locks;   // sent to the landing entity by the mobile
	};
	const lock_case cases[] = {
		{11, 0, {"LOCK_LANDING_ROUTE", "LOCK_LANDING_SITE"}},
		{11, 1, {"LOCK_LANDING_SITE"}},
		{12, 0, {"LOCK_LANDING_SITE"}},
		{22, 1, {"LOCK_TAKEOFF_ROUTE"}},
		{3, 0, {}},
	};
	for (const lock_case &c : cases)
	{
		fresh_world();
		entity *landing = create_test_node();
		entity *task = create_test_node({{INT_TYPE_ENTITY_SUB_TYPE, c.task_type}});
		entity *waypoint = create_test_node();
		entity *mobile = create_test_node({{INT_TYPE_IDENTIFY_AIRCRAFT, 1}, {INT_TYPE_LANDED, c.landed}});
		entity *bystander = create_test_node({{INT_TYPE_LANDED, 0}});   // neither aircraft nor vehicle
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_GENERIC_TASK, landing, nullptr);
		insert_local_entity_into_parents_child_list(waypoint, LIST_TYPE_WAYPOINT, task, nullptr);
		insert_local_entity_into_parents_child_list(mobile, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
		insert_local_entity_into_parents_child_list(bystander, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
		std::string l = std::to_string(get_local_entity_index(landing));
		std::string m = std::to_string(get_local_entity_index(mobile));
		ASSERT_EQ(pack(), 0);
		fresh_world();
		lock_log.clear();
		ASSERT_EQ(unpack(), 0) << get_last_entity_data_error();
		std::vector<std::string> expected;
		for (const std::string &lock : c.locks)
			expected.push_back(lock + " " + l + " from " + m);
		EXPECT_EQ(lock_log, expected) << "task " << c.task_type << " landed " << c.landed;
	}
}

TEST_F(EntitySession, SmokeListsAndSoundEffectsAreAttachedOnceEveryEntityExists)
{
	entity *moving = create_test_node({{INT_TYPE_MOBILE_MOVING, 1}});
	entity *still = create_test_node();
	node(moving)->smoke = 1;
	node(still)->smoke = 1;
	ASSERT_EQ(pack(), 0);
	fresh_world();
	session_unpack_game.create_sub_object_meta_smoke_lists = [](entity *en, int type, int sub_object_type, const int *indices) {
		smoke_calls.push_back({get_local_entity_index(en), type, sub_object_type, {indices[0], indices[1]}});
		return 2;
	};
	session_unpack_game.set_entity_smoke_list_generator_state = [](entity *en, int type, float state) {
		sound_calls.push_back({-1, get_local_entity_index(en), type, (int)state});
	};
	session_unpack_game.create_local_sound_effect = [](int index, int sub_type, entity *parent, int value, int sample) {
		sound_calls.push_back({index, sub_type, get_local_entity_index(parent), value, sample});
	};
	ASSERT_EQ(unpack(), 0);
	int m = get_local_entity_index(moving), s = get_local_entity_index(still);
	// the stream holds the newer first (still, then moving); the queues run newest first
	ASSERT_EQ(smoke_calls.size(), 2u);
	EXPECT_EQ(smoke_calls[0].entity_index, m);
	EXPECT_EQ(smoke_calls[0].type, 3);
	EXPECT_EQ(smoke_calls[0].sub_object_type, 17);
	EXPECT_EQ(smoke_calls[0].indices, (std::vector<int>{m + 1000, m + 2000}));
	EXPECT_EQ(smoke_calls[1].entity_index, s);
	std::vector<std::vector<int>> expected = {
		{-1, m, 8, 1},
		{-1, s, 8, 0},
		{m + 3000, 5, m, 9, 42},
		{s + 3000, 5, s, 9, 42},
	};
	EXPECT_EQ(sound_calls, expected);
}

TEST_F(EntitySession, ABufferTooSmallGivesOverflowAndAShortStreamIsRefused)
{
	build_world();
	ASSERT_EQ(pack(), 0);
	int size = (int)stream.size();
	std::vector<unsigned char> whole = stream;
	EXPECT_EQ(pack(PACK_MODE_SAVED_GAME, size - 1), 1);
	EXPECT_EQ((int)stream.size(), size - 1);
	// the world is as it was
	EXPECT_FALSE(get_pack_buffer_open());
	ASSERT_EQ(pack(PACK_MODE_SAVED_GAME, size), 0);

	for (int cut : {1, size / 3, size - 1})
	{
		fresh_world();
		stream.assign(whole.begin(), whole.begin() + cut);
		EXPECT_EQ(unpack(), 1) << "cut at " << cut;
		EXPECT_FALSE(get_comms_data_flow());
		EXPECT_FALSE(get_unpack_buffer_open());
	}
}

TEST_F(EntitySession, LinksToRecordsNeverMadeAreRefused)
{
	// a member that names an owner the stream never makes
	entity *owner = create_test_owner();
	create_test_thing(-1, owner);
	fn_pack_local_entity_data[TEST_OWNER] = [](entity *, int) {};
	ASSERT_EQ(pack(), 0);
	fresh_world();
	EXPECT_EQ(unpack(), 1);
	EXPECT_NE(std::string(get_last_entity_data_error()).find("not made"), std::string::npos) << get_last_entity_data_error();
}

// A thing of no values in a hand-made stream: its member link as given, its crew list's
// first member and its own crew link as given, every other link none.
void pack_bare_thing(int index, const int member_links[3], int aircrew_first = -1, const int aircrew_links[3] = nullptr,
	const int target_links[3] = nullptr, int target_first = -1)
{
	const vec3d nowhere = {0.0f, 0.0f, 0.0f};
	pack_entity_type(TEST_THING);
	pack_entity_index(index);
	pack_int_value(nullptr, INT_TYPE_ALIVE, 0);
	pack_int_value(nullptr, INT_TYPE_SIDE, 0);
	pack_attitude_angles(nullptr, 0.0f, 0.0f, 0.0f);
	pack_float_value(nullptr, FLOAT_TYPE_RADIUS, 0.0f);
	pack_char_value(nullptr, CHAR_TYPE_TAG, 0);
	pack_string(nullptr, STRING_TYPE_FULL_NAME, "");
	pack_vec3d(nullptr, VEC3D_TYPE_POSITION, &nowhere);
	for (int i = 0; i < 3; i++)
		pack_entity_index(member_links[i]);
	for (int i = 0; i < 3; i++)
		pack_entity_index(target_links ? target_links[i] : -1);
	pack_int_value(nullptr, INT_TYPE_VALID, 0);   // off the update list
	pack_entity_index(target_first);
	for (int i = 0; i < 3; i++)
		pack_entity_index(aircrew_links ? aircrew_links[i] : -1);
	pack_entity_index(aircrew_first);
}

TEST_F(EntitySession, StreamsThatNoListCanBeAreRefused)
{
	struct stream_case
	{
		const char *name;
		// thing a and thing b on owner o's member list, as parent, succ, pred of each
		int a_links[3];
		int b_links[3];
		int first;
		int refused;
		int c_links[3] = {-1, -1, -1};   // thing c, on no list unless a case puts it there
	};
	// indices: owner 1, a 2, b 3, c 4
	const stream_case cases[] = {
		{"a loop of two", {1, 3, -1}, {1, 2, 2}, 2, 1},
		{"two chains on one owner", {1, -1, -1}, {1, -1, -1}, 2, 1},
		{"neighbours without an owner", {-1, 3, -1}, {-1, -1, 2}, -1, 1},
		{"a link to a thing of no list", {1, 2, -1}, {1, -1, -1}, 2, 1},
		{"a sound list, to show the stream is read as meant", {1, 3, -1}, {1, -1, 2}, 2, 0},
		// b names c before it, so c is given the owner; then a, the first, takes b as its
		// successor and c is left naming an owner whose list does not hold it
		{"a member only the fix-ups link, left off the list", {1, 3, -1}, {1, -1, 4}, 2, 1},
		{"c linked in full, to show the stream is read as meant", {1, 3, -1}, {1, -1, 2}, 4, 0, {1, 2, -1}},
	};
	for (const stream_case &c : cases)
	{
		fresh_world();
		forget_fixed_type_blocks();
		unsigned char bytes[512];
		open_pack_buffer(bytes, sizeof(bytes));
		pack_entity_type(TEST_OWNER);
		pack_entity_index(1);
		pack_int_value(nullptr, INT_TYPE_SIDE, 0);
		pack_entity_index(c.first);
		pack_bare_thing(2, c.a_links);
		pack_bare_thing(3, c.b_links);
		pack_bare_thing(4, c.c_links);
		pack_entity_type(ENTITY_TYPE_UNKNOWN);
		int length = close_pack_buffer();
		stream.assign(bytes, bytes + length);
		EXPECT_EQ(unpack(), c.refused) << c.name << ": " << get_last_entity_data_error();
		// emptying the world follows no stale link
		destroy_all_local_entities();
	}
}

// A member the stream gave no link, linked by its owner's list, is unlinked again when a
// later list refuses the stream: emptying the world then follows no stale link.
TEST_F(EntitySession, ARefusedStreamLeavesNoLinkTheFixUpsMade)
{
	fresh_world();
	forget_fixed_type_blocks();
	unsigned char bytes[256];
	open_pack_buffer(bytes, sizeof(bytes));
	pack_entity_type(TEST_OWNER);
	pack_entity_index(1);
	pack_int_value(nullptr, INT_TYPE_SIDE, 0);
	pack_entity_index(2);
	// two chains on the owner's member list; thing 2 heads a crew list of thing 3
	const int chain_of_one[3] = {1, -1, -1};
	pack_bare_thing(2, chain_of_one, 3);
	pack_bare_thing(3, chain_of_one);
	pack_entity_type(ENTITY_TYPE_UNKNOWN);
	int length = close_pack_buffer();
	stream.assign(bytes, bytes + length);
	EXPECT_EQ(unpack(), 1);
	entity *crew = get_local_entity_from_index(3);
	ASSERT_EQ(get_local_entity_type(crew), TEST_THING);
	EXPECT_EQ(get_local_entity_parent(crew, LIST_TYPE_AIRCREW), nullptr);
	EXPECT_EQ(get_local_entity_first_child(get_local_entity_from_index(2), LIST_TYPE_AIRCREW), nullptr);
	destroy_local_entity(get_local_entity_from_index(2));
	destroy_all_local_entities();
}

// A member whose link names one owner while another owner's root names it: the fix-ups
// make it first of both, and only one list can hold it. Taken, the owner that lost it
// (here a thing of this machine's own, whose root the stream does not give) would name
// it after it was destroyed.
TEST_F(EntitySession, AMemberThatTwoOwnersClaimAsFirstIsRefused)
{
	fresh_world();
	forget_fixed_type_blocks();
	entity *own = create_test_thing(10);
	unsigned char bytes[256];
	open_pack_buffer(bytes, sizeof(bytes));
	const int none[3] = {-1, -1, -1};
	const int targets_own[3] = {10, -1, -1};
	pack_bare_thing(2, none, -1, nullptr, targets_own);
	pack_bare_thing(3, none, -1, nullptr, nullptr, 2);   // its target list begins with thing 2
	pack_entity_type(ENTITY_TYPE_UNKNOWN);
	int length = close_pack_buffer();
	stream.assign(bytes, bytes + length);
	EXPECT_EQ(unpack(), 1);
	EXPECT_EQ(get_local_entity_first_child(own, LIST_TYPE_TARGET), nullptr);
	EXPECT_EQ(get_local_entity_first_child(get_local_entity_from_index(3), LIST_TYPE_TARGET), nullptr);
	EXPECT_EQ(get_local_entity_parent(get_local_entity_from_index(2), LIST_TYPE_TARGET), nullptr);
	// emptying the world follows no stale link
	destroy_all_local_entities();
}

// Records the stream did not make keep the lists they were on when a refused stream's
// links had named them: a thing of this machine's own, first on its owner's list, is
// named as the predecessor of one streamed thing while another claims the head.
TEST_F(EntitySession, ARefusedStreamLeavesTheListsOfRecordsItDidNotMakeAsTheyWere)
{
	fresh_world();
	forget_fixed_type_blocks();
	entity *owner = create_test_owner();
	entity *own = create_test_thing(-1, owner);
	const int o = get_local_entity_index(owner), own_index = get_local_entity_index(own);
	unsigned char bytes[256];
	open_pack_buffer(bytes, sizeof(bytes));
	const int after_own[3] = {o, -1, own_index};
	const int head[3] = {o, -1, -1};
	pack_bare_thing(own_index + 1, after_own);
	pack_bare_thing(own_index + 2, head);
	pack_entity_type(ENTITY_TYPE_UNKNOWN);
	int length = close_pack_buffer();
	stream.assign(bytes, bytes + length);
	EXPECT_EQ(unpack(), 1);
	EXPECT_EQ(get_local_entity_first_child(owner, LIST_TYPE_MEMBER), own);
	EXPECT_EQ(get_local_entity_parent(own, LIST_TYPE_MEMBER), owner);
	EXPECT_EQ(get_local_entity_child_succ(own, LIST_TYPE_MEMBER), nullptr);
	EXPECT_EQ(get_local_entity_child_pred(own, LIST_TYPE_MEMBER), nullptr);
	destroy_all_local_entities();
}

TEST_F(EntitySession, ATypeThatCannotUnpackOrAnIndexInUseIsADataErrorNotAFatalOne)
{
	create_test_thing();
	ASSERT_EQ(pack(), 0);
	fresh_world();
	fn_unpack_local_entity_data[TEST_THING] = fn_unpack_local_entity_data[ENTITY_TYPE_SESSION];
	EXPECT_EQ(unpack(), 1);
	EXPECT_NE(std::string(get_last_entity_data_error()).find("default_unpack_entity_data invoked"), std::string::npos);

	reinitialise();
	install_node();
	install_test_owner_packing();
	create_local_only_entities(1);
	create_test_thing(1);   // where the stream's thing goes
	EXPECT_EQ(unpack(), 1);
	EXPECT_NE(std::string(get_last_entity_data_error()).find("already in use"), std::string::npos);
}

TEST_F(EntitySession, MultiplayerGroupRoutesAreSentAfterTheStream)
{
	entity *session = create_test_node();
	entity *player_group = create_test_node({{INT_TYPE_MULTIPLAYER_GROUP, 1}});
	entity *ai_group = create_test_node();
	entity *player_task = create_test_node();
	entity *ai_task = create_test_node();
	insert_local_entity_into_parents_child_list(player_task, LIST_TYPE_ASSIGNED_AIR_TASK, session, nullptr);
	insert_local_entity_into_parents_child_list(ai_task, LIST_TYPE_ASSIGNED_AIR_TASK, session, nullptr);
	insert_local_entity_into_parents_child_list(player_task, LIST_TYPE_TASK_STACK, player_group, nullptr);
	insert_local_entity_into_parents_child_list(ai_task, LIST_TYPE_TASK_STACK, ai_group, nullptr);
	session_entity = session;
	connect();
	ASSERT_EQ(pack(PACK_MODE_JOIN_TRANSFER), 0);
	session_entity = nullptr;
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_CREATE_WAYPOINT_ROUTE);
	EXPECT_EQ(transmission_log[0].entity_index, get_local_entity_index(player_task));
	EXPECT_EQ(transmission_log[0].fields[0].en, player_group);
}

}  // namespace
