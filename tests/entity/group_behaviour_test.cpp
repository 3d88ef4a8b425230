// Group behaviour: the frontline advance and retreat on a toy road graph, the merge rules,
// the repair cycle of a landed group, the return to base when there is nowhere to land,
// the return route limits and the whole-group routines.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/system/timing.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_ai_access.h"
#include "source/entity/special/group/group_behaviour.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// ---- members: a thin type of the tests' own on the mobile rows ----

struct test_member
{
	// One link for each list a member can be in: its group, its keysite and its current waypoint.
	// Membership in one list is independent of the others.
	list_link member_link;
	list_link keysite_link;
	list_link waypoint_link;
	int alive;
	int player;
	int formation;
	int number;
	int weapon_config;
	int default_config;
	int side;
	vec3d position;
};

// The cast is right only for entities of a type set up by install_member_type, as other types keep
// differently laid out data in raw.
test_member *member_data(entity *en)
{
	return static_cast<test_member *>(en->raw);
}

// Maps an attribute to its field, so one getter and one setter serve all the int attributes of a
// member. Both dereference the result without a check, so a type added to the list in
// install_member_type needs a case here as well.
int *member_field(entity *en, int int_type)
{
	test_member *m = member_data(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE: return &m->alive;
		case INT_TYPE_PLAYER: return &m->player;
		case INT_TYPE_FORMATION_POSITION: return &m->formation;
		case INT_TYPE_GROUP_MEMBER_NUMBER: return &m->number;
		case INT_TYPE_WEAPON_CONFIG_TYPE: return &m->weapon_config;
		case INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE: return &m->default_config;
		case INT_TYPE_SIDE: return &m->side;
		default: return nullptr;
	}
}

// weapon configurations set through the client/server setter, in order
std::vector<std::pair<entity *, int>> reloads;

// Fills a mobile type's rows with functions that work on test_member. The client/server forms act
// locally for each comms model and send nothing, so the group code can be watched through the
// members' fields.
void install_member_type(int type)
{
	set_entity_type_data_size(type, sizeof(test_member));
	fn_create_local_entity[type] = [](int t, int index, const entity_argument_list *attributes) -> entity * {
		entity *en = allocate_local_entity(t, index);
		// Set before the attributes are applied, so a caller may still create a dead member by
		// passing the attribute.
		member_data(en)->alive = 1;
		set_local_entity_attributes(en, attributes);
		// The parent attribute leaves only the group's pointer in the link. It is taken out, the
		// link is cleared, and the member is then inserted properly, which sets the neighbours and
		// the group's first child as well.
		entity *group = member_data(en)->member_link.parent;
		member_data(en)->member_link = {};
		if (group)
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_MEMBER, group, nullptr);
		return en;
	};
	for (int i : {INT_TYPE_ALIVE, INT_TYPE_PLAYER, INT_TYPE_FORMATION_POSITION, INT_TYPE_GROUP_MEMBER_NUMBER, INT_TYPE_WEAPON_CONFIG_TYPE,
			 INT_TYPE_DEFAULT_WEAPON_CONFIG_TYPE, INT_TYPE_SIDE})
	{
		fn_get_local_entity_int_value[type][i] = [](entity *en, int int_type) { return *member_field(en, int_type); };
		auto set = [](entity *en, int int_type, int value) { *member_field(en, int_type) = value; };
		fn_set_local_entity_int_value[type][i] = set;
		fn_set_local_entity_raw_int_value[type][i] = set;
		// One setter for each comms model, so the result is the same on a server and on a client.
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_int_value[type][i][model] = set;
	}
	// Replaces the plain setter the loop above has just stored for this attribute, so it has to
	// come after that loop. The version here also records the call, which is how a test sees the
	// reloads and their order.
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_set_client_server_entity_int_value[type][INT_TYPE_WEAPON_CONFIG_TYPE][model] = [](entity *en, int, int value) {
			member_data(en)->weapon_config = value;
			reloads.push_back({en, value});
		};
	// The member leaves its three lists before the record is freed; otherwise its neighbours and
	// parents would still point to it.
	auto destroy = [](entity *en) {
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_KEYSITE_MEMBER);
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
		free_local_entity(en);
	};
	fn_destroy_local_entity[type] = destroy;
	fn_destroy_local_entity_family[type] = destroy;
	// Only marks the member dead and leaves it linked and allocated, so a test can read its data
	// after its group was disbanded.
	auto kill = [](entity *en) { member_data(en)->alive = 0; };
	fn_kill_local_entity[type] = kill;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_kill_client_server_entity[type][model] = kill;
	fn_get_local_entity_vec3d_ptr[type][VEC3D_TYPE_POSITION] = [](entity *en, int) { return &member_data(en)->position; };
	fn_set_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = [](entity *en, int, const vec3d *v) { member_data(en)->position = *v; };
	install_list_link<test_member, &test_member::member_link>(type, LIST_TYPE_MEMBER);
	install_list_link<test_member, &test_member::keysite_link>(type, LIST_TYPE_KEYSITE_MEMBER);
	install_list_link<test_member, &test_member::waypoint_link>(type, LIST_TYPE_CURRENT_WAYPOINT);
}

// ---- a toy road graph: a chain 0 - 1 - 2 - 3 - 4 with a spur 2 - 5 ----

struct toy_node
{
	// Neighbours by node number, in the order the links were added. The retreat test depends on
	// that order.
	std::vector<int> links;
	// The side standing on the node, or 0 when it is empty.
	int occupying;
	// The sides that may hold the node, as bits: 3 admits both, SIDE_RED_FORCE alone keeps blue
	// out, and 0 closes the node.
	int mask;
	int reserved;
	vec3d position;
};

std::vector<toy_node> road;

// Gives null for a number outside the graph, which the callbacks turn into a neutral answer. The
// pointer leads into the vector and lasts only until road is resized.
toy_node *toy(int node)
{
	return node >= 0 && node < (int)road.size() ? &road[(size_t)node] : nullptr;
}

// The entries are matched by position, so their order has to follow the declaration of
// group_ai_functions. Null entries are functions the toy graph doesn't provide; one test fills in
// the landing searches on a copy.
const group_ai_functions toy_functions = {
	nullptr,
	nullptr,
	nullptr,
	[](int n) { return toy(n) ? (int)toy(n)->links.size() : 0; },
	[](int n, int l) { return toy(n) && l < (int)toy(n)->links.size() ? toy(n)->links[(size_t)l] : -1; },
	[](int n) { return toy(n) ? toy(n)->occupying : 0; },
	[](int n, int side) {
		if (toy(n))
			toy(n)->occupying = side;
	},
	[](int n) { return toy(n) ? toy(n)->mask : 0; },
	[](int n) { return toy(n) ? toy(n)->reserved : 0; },
	[](int n, int side) {
		if (toy(n))
			toy(n)->reserved = side;
	},
	[](int type, int n, vec3d *p) {
		// Only type 2 with a known node gets a position. For anything else the answer is 0 and the
		// caller's vector is left untouched.
		if (type != 2 || !toy(n))
			return 0;
		*p = toy(n)->position;
		return 1;
	},
	nullptr,
	nullptr,
};

struct force_note
{
	int message;
	entity *sender;
	entity *argument;
};

std::vector<force_note> force_notes;

// Stands in for the force's own handlers and records the message, its sender and the entity sent
// with it. The argument is read only if the next one is an entity, so a message without one is
// noted with null.
int note_force_message(int message, entity *, entity *sender, entity_argument_reader *args)
{
	entity *argument = nullptr;
	if (args->position < args->count && args->values[args->position].kind == ENTITY_ARGUMENT_ENTITY)
		argument = read_entity_argument_entity(args);
	force_notes.push_back({message, sender, argument});
	return 1;
}

// Puts the real group code on top of thin members, recording forces and the toy road, so that a
// test can set up a position by hand and read the outcome from the road, the members and
// force_notes.
struct GroupBehaviourTest : EntityTest
{
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;

	void SetUp() override
	{
		// The base set-up comes first, because the steps below replace rows and use the world it
		// made.
		EntityTest::SetUp();
		create_sector_grid();
		// The group row also serves the base fixture's test owner. Defaults are laid down first
		// and the group's own functions over them; the other way round the defaults would wipe
		// those out.
		install_default_entity_functions(ENTITY_TYPE_GROUP);
		install_default_entity_message_responses(ENTITY_TYPE_GROUP);
		overload_group_functions();
		overload_group_message_responses();
		for (int type : {ENTITY_TYPE_HELICOPTER, ENTITY_TYPE_FIXED_WING, ENTITY_TYPE_ROUTED_VEHICLE})
			install_member_type(type);
		// Only these four messages are redirected. The rest of the force type's handlers stay as
		// they were.
		for (int message : {FORCE_ARMOUR_ADVANCING, FORCE_ARMOUR_RESISTING, FORCE_ARMOUR_RETREATING, FORCE_ARMOUR_STUCK})
			fn_notify_local_entity[ENTITY_TYPE_FORCE][message] = note_force_message;
		// The notes and reloads live at namespace scope, so what an earlier test left has to be
		// dropped.
		force_notes.clear();
		reloads.clear();
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);

		// Assigning blank nodes clears links, occupants and reservations from the previous test.
		road.assign(6, toy_node{});
		const int chain[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}};
		for (const auto &link : chain)
		{
			// Each link is entered at both ends, so the road can be walked either way. Node 2 ends
			// up with the neighbours 1, 3 and 5, in that order.
			road[(size_t)link[0]].links.push_back(link[1]);
			road[(size_t)link[1]].links.push_back(link[0]);
		}
		// blue's rear is node 0, red's node 4; every node may hold either side
		for (size_t i = 0; i < road.size(); i++)
		{
			road[i].mask = 3;
			// Nodes are 2048 apart along x, so node 3 lies at 1000 + 3 * 2048 = 7144. The sector
			// found from this position carries the node's warmth.
			road[i].position = {1000.0f + 2048.0f * (float)i, 0.0f, 5000.0f};
			entity *sector = get_local_sector_entity(&road[i].position);
			// Blue's warmth equals the node number and red's is 10 less that number: node 0 has 0
			// and 10, node 4 has 4 and 6. The two sides thus find their rear at opposite ends.
			set_sector_warmth(sector, SIDE_BLUE_FORCE, (int)i, 0);
			set_sector_warmth(sector, SIDE_RED_FORCE, 10 - (int)i, 0);
		}
		install_group_ai_functions(&toy_functions);
	}

	void TearDown() override
	{
		// Removes the toy functions so that nothing after this test reaches the toy road.
		install_group_ai_functions(nullptr);
		EntityTest::TearDown();
	}

	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	// The registry list is looked up by sub type in the group database, so a group made here is
	// filed as that sub type requires, and the group code can tell air from frontline groups.
	entity *make_group(int sub_type, entity *force)
	{
		return create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, group_database[sub_type].registry_list_type, ENTITY_ATTR_END);
	}

	// a frontline group of the side standing on the node
	entity *make_frontline(entity *force, int node)
	{
		entity *g = make_group(GROUP_PRIMARY_FRONTLINE, force);
		set_local_entity_int_value(g, INT_TYPE_ROUTE_NODE, node);
		// The group's node and the road's occupying side are stored separately, so both are set to
		// make a consistent start.
		road[(size_t)node].occupying = get_local_entity_int_value(force, INT_TYPE_SIDE);
		return g;
	}

	// A new member goes to the head of the group's list, so a later one comes before an earlier
	// one. A player value of 0 makes a computer's member.
	entity *add_member(entity *group, int type, int player = 0)
	{
		entity *m = create_local_entity(type, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE, INT_TYPE_PLAYER, player,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 100.0, 3000.0, ENTITY_ATTR_END);
		return m;
	}
};

int node_of(entity *group)
{
	return get_local_entity_int_value(group, INT_TYPE_ROUTE_NODE);
}

}  // namespace

TEST_F(GroupBehaviourTest, AdvanceOntoAFreeNodeMovesTheGroup)
{
	entity *front = make_frontline(blue, 2);
	entity *behind = make_frontline(blue, 1);
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_ADVANCE, front, nullptr, 3), 1);
	EXPECT_EQ(node_of(front), 3);
	EXPECT_EQ(road[3].occupying, SIDE_BLUE_FORCE);
	// with no movement task made nobody is routed, and the group behind takes no step
	EXPECT_EQ(node_of(behind), 1);
	// The node left behind is released, while node 3 above is now held by blue.
	EXPECT_EQ(road[2].occupying, 0);
	EXPECT_EQ(get_frontline_group_at_road_node(3), front);
	// The search by node has to agree with the move: it finds the group at its new place and
	// nobody at the old one.
	EXPECT_EQ(get_frontline_group_at_road_node(2), nullptr);
}

// Tries the two reasons for ignoring an order separately: first busy and awake, then idle but
// asleep.
TEST_F(GroupBehaviourTest, BusyOrSleepingGroupsIgnoreFrontlineOrders)
{
	entity *g = make_frontline(blue, 2);
	set_local_entity_int_value(g, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_ADVANCE, g, nullptr, 3), 0);
	// No node has the number -1, so this retreat names no node to avoid.
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_RETREAT, g, nullptr, -1), 0);
	// Back to idle, so that only the sleep time can explain the refusals that follow.
	set_local_entity_int_value(g, INT_TYPE_GROUP_MODE, GROUP_MODE_IDLE);
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 5.0f);
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_ADVANCE, g, nullptr, 3), 0);
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_RETREAT, g, nullptr, -1), 0);
	EXPECT_EQ(node_of(g), 2);
	EXPECT_EQ(road[2].occupying, SIDE_BLUE_FORCE);
	EXPECT_EQ(road[3].occupying, 0);
	// An ignored order isn't a failed one, so the force hears nothing about it.
	EXPECT_TRUE(force_notes.empty());
}

TEST_F(GroupBehaviourTest, AdvanceOntoAFriendIsRefusedAndTheForceHearsWhoResists)
{
	entity *g = make_frontline(blue, 2);
	entity *friendly = make_frontline(blue, 3);
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_ADVANCE, g, nullptr, 3), 0);
	EXPECT_EQ(node_of(g), 2);
	EXPECT_EQ(node_of(friendly), 3);
	EXPECT_EQ(road[2].occupying, SIDE_BLUE_FORCE);
	// the refused node's occupying side is cleared even though the friend stands on it
	EXPECT_EQ(road[3].occupying, 0);
	ASSERT_EQ(force_notes.size(), 1u);
	EXPECT_EQ(force_notes[0].message, FORCE_ARMOUR_RESISTING);
	EXPECT_EQ(force_notes[0].sender, g);
	// The note carries both parties: the sender is the group that was ordered forward, the
	// argument the one found in its way.
	EXPECT_EQ(force_notes[0].argument, friendly);
}

// The enemy on node 3 has the neighbours 2 and 4. The attacker stands on 2 and blue holds 4, so
// there is nowhere to go and the advance fails with both groups in place.
TEST_F(GroupBehaviourTest, AnEnemyThatCannotRetreatStopsTheAdvance)
{
	entity *g = make_frontline(blue, 2);
	entity *enemy = make_frontline(red, 3);
	// red's only way back (node 4) is blocked by blue
	road[4].occupying = SIDE_BLUE_FORCE;
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_ADVANCE, g, nullptr, 3), 0);
	EXPECT_EQ(node_of(g), 2);
	EXPECT_EQ(node_of(enemy), 3);
	EXPECT_EQ(road[2].occupying, SIDE_BLUE_FORCE);
	ASSERT_EQ(force_notes.size(), 1u);
	EXPECT_EQ(force_notes[0].message, FORCE_ARMOUR_RESISTING);
	EXPECT_EQ(force_notes[0].argument, enemy);
}

// Leaves one possible way out and spoils it by a single condition in each case, so a refusal can
// only come from that condition.
TEST_F(GroupBehaviourTest, RetreatOnlyTakesNodesItsSideMayHold)
{
	struct retreat_case
	{
		const char *label;
		int node;   // the neighbour changed
		int mask, occupying, reserved;
		int avoid;
	};
	// the group stands on 3; its neighbours are 2 and 4
	const retreat_case cases[] = {
		{"side mask without blue", 4, SIDE_RED_FORCE, 0, 0, 2},
		{"held by the enemy", 4, 3, SIDE_RED_FORCE, 0, 2},
		{"already reserved by blue", 4, 3, 0, SIDE_BLUE_FORCE, 2},
		{"the node to avoid", 4, 3, 0, 0, 4},
	};
	// The same group is used throughout, so the loop has to restore its node and the whole road
	// before each case.
	entity *g = make_frontline(blue, 3);
	for (const retreat_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		for (toy_node &n : road)
			n.occupying = n.reserved = 0, n.mask = 3;
		road[3].occupying = SIDE_BLUE_FORCE;
		set_local_entity_int_value(g, INT_TYPE_ROUTE_NODE, 3);
		// With node 2 closed the outcome rests on node 4 alone. Most cases also name 2 as the node
		// to avoid; the last one names 4 itself.
		road[2].mask = 0;   // the other way is closed in every case
		road[(size_t)c.node].mask = c.mask;
		road[(size_t)c.node].occupying = c.occupying;
		road[(size_t)c.node].reserved = c.reserved;
		EXPECT_EQ(notify_local_entity(GROUND_FORCE_RETREAT, g, nullptr, c.avoid), 0);
		EXPECT_EQ(node_of(g), 3);
		EXPECT_EQ(road[3].occupying, SIDE_BLUE_FORCE);
		// A node that is turned down must not be reserved in passing: its reservation is still
		// what the case put there.
		EXPECT_EQ(road[(size_t)c.node].reserved, c.reserved);
	}
}

TEST_F(GroupBehaviourTest, ARetreatWithoutATaskLeavesTheReservationsItTried)
{
	entity *g = make_frontline(blue, 2);
	// neighbours of 2 in link order: 1, 3, 5; each is tried, none gives a task
	EXPECT_EQ(notify_local_entity(GROUND_FORCE_RETREAT, g, nullptr, 3), 0);
	// Node 1 was acceptable and got reserved before it turned out that no task came of it. The
	// reservation isn't withdrawn.
	EXPECT_EQ(road[1].reserved, SIDE_BLUE_FORCE);
	// Node 3 was named as the one to avoid, so it was passed over without being reserved.
	EXPECT_EQ(road[3].reserved, 0);
	EXPECT_EQ(road[5].reserved, SIDE_BLUE_FORCE);
	// the group is left on the last node tried, as the steps leave it
	EXPECT_EQ(node_of(g), 5);
}

// Checks which pairs may merge: by number of members, by kind of group and by attack power. Powers
// 4 and 7 are close enough to merge, 8 and 0 are not.
TEST_F(GroupBehaviourTest, MergeRules)
{
	struct merge_case
	{
		const char *label;
		int side;
		int a_type, a_count;
		int b_type, b_count;
		int merged;
	};
	const merge_case cases[] = {
		{"two attack helicopters of 2", SIDE_RED_FORCE, GROUP_ATTACK_HELICOPTER, 2, GROUP_ATTACK_HELICOPTER, 2, 1},
		{"3 and 2 make more than 4", SIDE_RED_FORCE, GROUP_ATTACK_HELICOPTER, 3, GROUP_ATTACK_HELICOPTER, 2, 0},
		{"air and ground", SIDE_RED_FORCE, GROUP_ATTACK_HELICOPTER, 1, GROUP_MAIN_BATTLE_TANK, 1, 0},
		{"helicopter and fixed wing land apart", SIDE_RED_FORCE, GROUP_ATTACK_HELICOPTER, 1, GROUP_MULTI_ROLE_FIGHTER, 1, 0},
		{"attack power 8 and 0", SIDE_RED_FORCE, GROUP_ATTACK_HELICOPTER, 1, GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER, 1, 0},
		{"attack power 4 and 7", SIDE_RED_FORCE, GROUP_RECON_ATTACK_HELICOPTER, 1, GROUP_ATTACK_ASSAULT_HELICOPTER, 1, 1},
		// blue marine assault counts 0: it joins a group of power 3 at most
		{"blue marines and transport", SIDE_BLUE_FORCE, GROUP_MARINE_ASSAULT_HELICOPTER, 1, GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, 1, 1},
		{"red marines and transport", SIDE_RED_FORCE, GROUP_MARINE_ASSAULT_HELICOPTER, 1, GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, 1, 0},
		{"blue marines and attack", SIDE_BLUE_FORCE, GROUP_MARINE_ASSAULT_HELICOPTER, 1, GROUP_ATTACK_HELICOPTER, 1, 0},
	};
	for (const merge_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		// New groups are made for each case, so a merge in one row has no effect on the next.
		entity *force = c.side == SIDE_BLUE_FORCE ? blue : red;
		entity *a = make_group(c.a_type, force);
		entity *b = make_group(c.b_type, force);
		// The members are helicopters even in tank and fighter groups, so the differing results
		// come from the group's sub type, its side and the number of members.
		for (int i = 0; i < c.a_count; i++)
			add_member(a, ENTITY_TYPE_HELICOPTER);
		for (int i = 0; i < c.b_count; i++)
			add_member(b, ENTITY_TYPE_HELICOPTER);
		EXPECT_EQ(merge_groups(a, b), c.merged);
		// Merging moves members into the first group: 2 and 2 give 4. A refusal must leave its
		// count alone, as with 3 and 2, which would make 5.
		EXPECT_EQ(get_local_entity_int_value(a, INT_TYPE_MEMBER_COUNT), c.merged ? c.a_count + c.b_count : c.a_count);
		EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_ALIVE), c.merged ? 0 : 1);
	}
}

TEST_F(GroupBehaviourTest, AMergedGroupTakesTheMembersAtItsHeadSumsTheScoreAndRenumbers)
{
	entity *a = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *b = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *a1 = add_member(a, ENTITY_TYPE_HELICOPTER);
	entity *b1 = add_member(b, ENTITY_TYPE_HELICOPTER);
	entity *b2 = add_member(b, ENTITY_TYPE_HELICOPTER);
	set_local_entity_int_value(a, INT_TYPE_GROUP_KILLS, 3);
	set_local_entity_int_value(b, INT_TYPE_GROUP_KILLS, 4);
	set_local_entity_int_value(b, INT_TYPE_GROUP_LOSSES, 1);
	ASSERT_EQ(merge_groups(a, b), 1);
	// Walks the list from its head, because the order after the merge is part of what is tested.
	std::vector<entity *> order;
	for (entity *m = get_local_entity_first_child(a, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		order.push_back(m);
	// b's list was b2, b1; each moved member went to the head in turn
	const std::vector<entity *> expected = {b1, b2, a1};
	EXPECT_EQ(order, expected);
	// Numbers rise from the tail to the head, so the member that was already there has 1 and the
	// last one moved has 3.
	EXPECT_EQ(member_data(b1)->number, 3);
	EXPECT_EQ(member_data(b2)->number, 2);
	EXPECT_EQ(member_data(a1)->number, 1);
	// The scores are added and not replaced: 3 and 4 kills make 7, and the 1 loss comes from the
	// absorbed group alone.
	EXPECT_EQ(get_local_entity_int_value(a, INT_TYPE_GROUP_KILLS), 7);
	EXPECT_EQ(get_local_entity_int_value(a, INT_TYPE_GROUP_LOSSES), 1);
	EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_MEMBER_COUNT), 0);
	// The emptied group isn't left in its old registry but goes to the free one.
	EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_LIST_TYPE), LIST_TYPE_FREE_REGISTRY);
}

// Follows one group through its sleep. Each time the sleep runs out the next state begins with a
// sleep of its own, and the weapons are loaded only when the last one ends.
TEST_F(GroupBehaviourTest, ALandedGroupRepairsRefuelsAndRearmsThirtySecondsEach)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *computer = add_member(g, ENTITY_TYPE_HELICOPTER);
	entity *configured = add_member(g, ENTITY_TYPE_HELICOPTER);
	entity *player = add_member(g, ENTITY_TYPE_HELICOPTER, 1);
	// This member has no configuration of its own, so 7 is what it should be given. The next one
	// has 12 besides the same default, and its own should win.
	member_data(computer)->default_config = 7;
	member_data(configured)->weapon_config = 12;
	member_data(configured)->default_config = 7;
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 1.0f);
	// Setting a sleep time is what puts the group on the update list; without that nothing would
	// count the time down.
	ASSERT_NE(get_local_entity_parent(g, LIST_TYPE_UPDATE), nullptr);

	struct step
	{
		float seconds;
		int state;
		float sleep;
	};
	// The seconds of a step are taken off the sleep left by the one before. The first two use up
	// the initial second, so repairs start at 1, refuelling at 31, rearming at 61 and waiting at
	// 91 seconds. The 29 second step shows that nothing changes one second early.
	const step steps[] = {
		{0.5f, 0, 0.5f},
		{0.5f, GROUP_VERBOSE_REPAIRING, 30.0f},
		{30.0f, GROUP_VERBOSE_REFUELING, 30.0f},
		{29.0f, GROUP_VERBOSE_REFUELING, 1.0f},
		{1.0f, GROUP_VERBOSE_REARMING, 30.0f},
		{30.0f, GROUP_VERBOSE_WAITING, 0.0f},
	};
	for (const step &s : steps)
	{
		set_delta_time(s.seconds);
		update_client_server_entity(g);
		EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_VERBOSE_OPERATIONAL_STATE), s.state) << s.seconds;
		EXPECT_FLOAT_EQ(get_local_entity_float_value(g, FLOAT_TYPE_SLEEP), s.sleep);
		// Until the last step no member may have been given weapons.
		if (s.state != GROUP_VERBOSE_WAITING)
		{
			EXPECT_TRUE(reloads.empty());
		}
	}
	// With no sleep left the group leaves the update list by itself.
	EXPECT_EQ(get_local_entity_parent(g, LIST_TYPE_UPDATE), nullptr);
	// the computer's members (in list order) reload their own or their default
	// configuration; the player's is left
	const std::vector<std::pair<entity *, int>> expected = {{configured, 12}, {computer, 7}};
	EXPECT_EQ(reloads, expected);
	EXPECT_EQ(member_data(player)->weapon_config, 0);
}

TEST_F(GroupBehaviourTest, AFrontlineGroupWakesIdle)
{
	entity *g = make_frontline(blue, 2);
	set_local_entity_int_value(g, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	set_local_entity_float_value(g, FLOAT_TYPE_SLEEP, 2.0f);
	// Stays in force for both updates below, which take the sleep from 2 to 1 and then to 0. Only
	// the second wakes the group and makes it idle.
	set_delta_time(1.0f);
	update_client_server_entity(g);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	update_client_server_entity(g);
	EXPECT_EQ(get_local_entity_int_value(g, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
}

// The results fit one and a half times the distance, with the distance counted as at least 10000:
// both 0 and 4000 give 15000, and 20000 gives 30000.
TEST_F(GroupBehaviourTest, ReturnRouteLimitHasAFloorOfTenKilometres)
{
	EXPECT_EQ(get_group_return_route_limit(4000.0f), 15000);
	EXPECT_EQ(get_group_return_route_limit(20000.0f), 30000);
	EXPECT_EQ(get_group_return_route_limit(0.0f), 15000);
}

// The toy functions provide no landing search, so neither group can find a site. What happens then
// depends on whether a player is among the members.
TEST_F(GroupBehaviourTest, WithNowhereToLandAComputerGroupIsDisbandedAndAPlayersGroupHolds)
{
	entity *computer = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *c1 = add_member(computer, ENTITY_TYPE_HELICOPTER);
	entity *c2 = add_member(computer, ENTITY_TYPE_HELICOPTER);
	EXPECT_EQ(notify_local_entity(GROUP_RETURN_TO_BASE, computer, nullptr, 2.0), 0);
	EXPECT_EQ(member_data(c1)->alive, 0);
	EXPECT_EQ(member_data(c2)->alive, 0);

	entity *players = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *p1 = add_member(players, ENTITY_TYPE_HELICOPTER);
	entity *p2 = add_member(players, ENTITY_TYPE_HELICOPTER, 2);
	// A single player is enough to make it a multiplayer group, so the computer's member in it is
	// spared as well.
	ASSERT_EQ(get_local_entity_int_value(players, INT_TYPE_MULTIPLAYER_GROUP), 1);
	EXPECT_EQ(notify_local_entity(GROUP_RETURN_TO_BASE, players, nullptr, 10.0), 0);
	EXPECT_EQ(member_data(p1)->alive, 1);
	EXPECT_EQ(member_data(p2)->alive, 1);
	// The group is marked busy while it holds.
	EXPECT_EQ(get_local_entity_int_value(players, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
}

TEST_F(GroupBehaviourTest, ReturnToBaseOfGroupsThatCannotFly)
{
	// a frontline group stays; a group of no registry or of odd members is a fault
	entity *front = make_frontline(blue, 2);
	entity *tank = add_member(front, ENTITY_TYPE_ROUTED_VEHICLE);
	EXPECT_EQ(notify_local_entity(GROUP_RETURN_TO_BASE, front, nullptr, 2.0), 1);
	// The call answers 1, yet the frontline group's member isn't disbanded, unlike the aircraft
	// with nowhere to land.
	EXPECT_EQ(member_data(tank)->alive, 1);

	entity *odd = make_group(GROUP_ATTACK_HELICOPTER, blue);
	add_member(odd, ENTITY_TYPE_ROUTED_VEHICLE);
	// The texts have to be given just as the program writes them, with the same spacing and
	// spelling.
	EXPECT_FATAL(notify_local_entity(GROUP_RETURN_TO_BASE, odd, nullptr, 2.0), "GROUP MSGS:     non fixed_wing / helicopter on air registy");

	entity *buildings = make_group(GROUP_BUILDINGS, blue);
	add_member(buildings, ENTITY_TYPE_ROUTED_VEHICLE);
	EXPECT_FATAL(notify_local_entity(GROUP_RETURN_TO_BASE, buildings, nullptr, 2.0), "GROUP MSGS: illegal group");
	EXPECT_FATAL(notify_local_entity(ASSIGN_TASK, buildings, nullptr), "GP_MSGS: shouldn't use");
}

TEST_F(GroupBehaviourTest, FormationPositionsAndCounts)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	// An empty group answers 0, the same as a group with only position 0 filled, so this value
	// doesn't tell whether there are members.
	EXPECT_EQ(get_group_maximum_formation_position(g), 0);
	std::vector<entity *> members;
	for (int i = 0; i < 4; i++)
		members.push_back(add_member(g, ENTITY_TYPE_HELICOPTER));
	set_group_formation_positions(g);
	int expected = 0;
	// Positions are given from the head of the list, starting at 0, so four members get 0 to 3 and
	// the highest is 3.
	for (entity *m = get_local_entity_first_child(g, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		EXPECT_EQ(member_data(m)->formation, expected++);
	EXPECT_EQ(count_group_members(g), 4);
	EXPECT_EQ(get_group_maximum_formation_position(g), 3);
}

TEST_F(GroupBehaviourTest, DisbandingCountsTheMembersBackIntoTheForce)
{
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	// The thin members have no such attribute, so the row is filled here: disbanding needs it to
	// know under which heading to return them.
	fn_get_local_entity_int_value[ENTITY_TYPE_HELICOPTER][INT_TYPE_FORCE_INFO_CATAGORY] = [](entity *, int) { return (int)ARMED_HELICOPTER; };
	add_member(g, ENTITY_TYPE_HELICOPTER);
	add_member(g, ENTITY_TYPE_HELICOPTER);
	// The counts are compared before and after, so the test doesn't depend on how many the force
	// starts with.
	force_hardware_counts before{}, after{};
	get_force_hardware_counts(blue, ARMED_HELICOPTER, &before);
	disband_group_members(g);
	get_force_hardware_counts(blue, ARMED_HELICOPTER, &after);
	EXPECT_EQ(after.reserve, before.reserve + 2);
}

namespace {

// Sets up the real task and waypoint types, needed before stack_task can create either. For each
// type the defaults go in first and its own functions over them.
void install_tasks_and_waypoints(void)
{
	install_default_entity_functions(ENTITY_TYPE_TASK);
	install_default_entity_message_responses(ENTITY_TYPE_TASK);
	overload_task_functions();
	overload_task_message_responses();
	install_default_entity_functions(ENTITY_TYPE_WAYPOINT);
	install_default_entity_message_responses(ENTITY_TYPE_WAYPOINT);
	overload_waypoint_functions();
	overload_waypoint_message_responses();
}

// a task of the type on the group's stack (at its head), with one waypoint
entity *stack_task(entity *group, int task_type, entity **waypoint = nullptr)
{
	// The task takes the side of its group. It is created outside any stack and inserted only
	// after it has its waypoint.
	entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, task_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_SIDE, get_local_entity_int_value(group, INT_TYPE_SIDE), ENTITY_ATTR_END);
	entity *wp = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, 3000.0, 100.0, 3000.0, ENTITY_ATTR_END);
	// Inserted at the head, so the task stacked last comes first in the list.
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_STACK, group, nullptr);
	if (waypoint)
		*waypoint = wp;
	return task;
}

// Copies the stack from head to tail, so a test can compare the whole order at once.
std::vector<entity *> stack_of(entity *group)
{
	std::vector<entity *> out;
	for (entity *t = get_local_entity_first_child(group, LIST_TYPE_TASK_STACK); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_STACK))
		out.push_back(t);
	return out;
}

}  // namespace

// Ends the same task twice, the only difference being whether the group's member was on the task's
// route.
TEST_F(GroupBehaviourTest, ATaskEndingWithNobodyOnItsRouteLeavesTheGroupAlone)
{
	install_tasks_and_waypoints();
	for (int on_route : {0, 1})
	{
		SCOPED_TRACE(on_route);
		entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
		// Busy to begin with, so the end of the task finds a group that would have to go home if
		// nothing else is left to do.
		set_local_entity_int_value(g, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
		entity *m = add_member(g, ENTITY_TYPE_HELICOPTER);
		entity *wp = nullptr;
		entity *task = stack_task(g, TASK_RECON, &wp);
		if (on_route)
			insert_local_entity_into_parents_child_list(m, LIST_TYPE_CURRENT_WAYPOINT, wp, nullptr);
		notify_local_entity(TASK_TERMINATED, task, nullptr, (int)TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
		// The task leaves the stack in both cases; only what follows for the group differs.
		EXPECT_TRUE(stack_of(g).empty());
		// with its member on the route a busy group with nothing left goes home, and
		// with nowhere to land its members are disbanded
		EXPECT_EQ(member_data(m)->alive, on_route ? 0 : 1);
	}
}

// Two engagements lie on top of a reconnaissance task. Ending one engagement must leave the other
// two tasks, while ending the task underneath takes the remaining engagement with it.
TEST_F(GroupBehaviourTest, AnEngagementEndsAloneAndAnyOtherTaskEndsTheEngagements)
{
	install_tasks_and_waypoints();
	entity *g = make_group(GROUP_ATTACK_HELICOPTER, blue);
	add_member(g, ENTITY_TYPE_HELICOPTER);
	entity *recon = stack_task(g, TASK_RECON);
	entity *second = stack_task(g, TASK_ENGAGE);
	entity *first = stack_task(g, TASK_ENGAGE);
	// The engagement stacked last stands at the head, with the reconnaissance at the bottom.
	ASSERT_EQ(stack_of(g), (std::vector<entity *>{first, second, recon}));
	notify_local_entity(TASK_TERMINATED, first, nullptr, (int)TASK_TERMINATED_OBJECTIVE_MESSAGE);
	EXPECT_EQ(stack_of(g), (std::vector<entity *>{second, recon}));
	notify_local_entity(TASK_TERMINATED, recon, nullptr, (int)TASK_TERMINATED_TASK_CANCELLED);
	EXPECT_TRUE(stack_of(g).empty());
}

namespace {

entity *offered_landing;      // what the landing searches answer
// Set by the test and read by a captureless lambda, which cannot use the test's own local
// variables.
int landing_index;

// Answers each search with offered_landing, whatever is asked, and 4000 as its distance. The
// distance is optional for the caller, hence the check.
entity *offer_free_site(int, entity *, const vec3d *, float, float *distance, int)
{
	if (distance)
		*distance = 4000.0f;
	return offered_landing;
}

entity *offer_any_site(int, entity *, const vec3d *, float, float *distance)
{
	if (distance)
		*distance = 4000.0f;
	return offered_landing;
}

}  // namespace

TEST_F(GroupBehaviourTest, AReturnWithoutATaskKeepsAHelicopterGroupAndDisbandsAnyOther)
{
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, blue, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_AIRBASE, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		8000.0, 0.0, 8000.0, ENTITY_ATTR_END);
	entity *landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, keysite, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, LANDING_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, 4, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		8000.0, 0.0, 8000.0, ENTITY_ATTR_END);
	// A copy, so the shared toy table stays as it is. Two entries are exchanged again further down
	// without a second installation, which works because the installed table is read through its
	// pointer; the copy must live as long as it is in use.
	group_ai_functions functions = toy_functions;
	functions.get_closest_free_landing_site = offer_free_site;
	functions.get_closest_landing_site = offer_any_site;
	install_group_ai_functions(&functions);
	offered_landing = landing;

	// no return task can be made yet: the helicopters wait where they are, busy
	entity *flight = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *h = add_member(flight, ENTITY_TYPE_HELICOPTER);
	// The call answers 1 here although no task comes of it, whereas with nowhere to land the
	// earlier test got 0.
	EXPECT_EQ(notify_local_entity(GROUP_RETURN_TO_BASE, flight, nullptr, 2.0), 1);
	EXPECT_EQ(member_data(h)->alive, 1);
	EXPECT_EQ(get_local_entity_int_value(flight, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	// With no task to fly there, none of the landing's 4 places may stay reserved.
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES), 0);

	// a jet group is disbanded
	entity *jets = make_group(GROUP_MULTI_ROLE_FIGHTER, blue);
	entity *jet = add_member(jets, ENTITY_TYPE_FIXED_WING);
	EXPECT_EQ(notify_local_entity(GROUP_RETURN_TO_BASE, jets, nullptr, 2.0), 1);
	// A site was found for the jets as well, yet without a task they are removed and not kept
	// waiting like the helicopters.
	EXPECT_EQ(member_data(jet)->alive, 0);

	// a players' group with no free site makes room at the nearest helicopter keysite by
	// disbanding a computer group big enough, never another players' group
	entity *players = make_group(GROUP_ATTACK_HELICOPTER, blue);
	// This group needs two places. Of the groups at the keysite, one contains a player, one has a
	// single member, and only the third is a computer group with two.
	add_member(players, ENTITY_TYPE_HELICOPTER, 1);
	add_member(players, ENTITY_TYPE_HELICOPTER, 0);
	entity *others = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *other_player = add_member(others, ENTITY_TYPE_HELICOPTER, 2);
	add_member(others, ENTITY_TYPE_HELICOPTER);
	entity *small = make_group(GROUP_ATTACK_HELICOPTER, blue);
	entity *lone = add_member(small, ENTITY_TYPE_HELICOPTER);
	entity *parked = make_group(GROUP_RECON_ATTACK_HELICOPTER, blue);
	entity *p1 = add_member(parked, ENTITY_TYPE_HELICOPTER);
	entity *p2 = add_member(parked, ENTITY_TYPE_HELICOPTER);
	// each at the head: the keysite lists the players' one first, then the lone one
	for (entity *m : {p1, p2, lone, other_player})
		insert_local_entity_into_parents_child_list(m, LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
	// The searches are replaced as well: the one for a free site now finds nothing, while the one
	// for any site still finds the landing, which leads to the clearing of a place.
	offered_landing = nullptr;
	functions.get_closest_free_landing_site = [](int, entity *, const vec3d *, float, float *, int) -> entity * { return nullptr; };
	functions.get_closest_landing_site = [](int, entity *, const vec3d *, float, float *distance) -> entity * {
		*distance = 4000.0f;
		// The landing is looked up by its index, which is set below before the order is given.
		return get_local_entity_from_index(landing_index);
	};
	landing_index = get_local_entity_index(landing);
	EXPECT_EQ(notify_local_entity(GROUP_RETURN_TO_BASE, players, nullptr, 2.0), 1);
	EXPECT_EQ(member_data(other_player)->alive, 1);
	// Spared because one aircraft gives up too few places for a group of two.
	EXPECT_EQ(member_data(lone)->alive, 1);
	// The keysite's list reads other_player, lone, p2, p1, so the search had to pass over two
	// unsuitable groups before this one. The whole group goes, not just the first member found.
	EXPECT_EQ(member_data(p1)->alive, 0);
	EXPECT_EQ(member_data(p2)->alive, 0);
	// Making room doesn't yet produce a return task, so the players' group waits, marked as busy.
	EXPECT_EQ(get_local_entity_int_value(players, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
}
