// Regeneration: the rhythm of a regen's attempts, what stops an attempt (the building,
// the keysite's efficiency, a landed player, the force's limits, the landing's sites),
// the group types each class makes, the free-gunship search over the special keysites,
// and the object tables.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "engine/system/timing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_ai_access.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/global/game_state.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// ---- stand-ins for the aircraft and the buildings ----

struct stand_in
{
	list_link member_link;
	list_link keysite_link;
	int alive;
	// Zero means computer-flown. The tests set 1 or 2 for a player's, and either value counts as a
	// player.
	int player;
	int landed;
	int sub_type;
	int side;
	float door_state;
	float door_timer;
};

// The cast is unchecked, so this may only be given entities of a type that went through
// install_stand_in, which sets their data size to match.
stand_in *data_of(entity *en)
{
	return static_cast<stand_in *>(en->raw);
}

// Finds the field behind an int type for both the getter and the setters below. They dereference
// the result without a check, so a new int type needs a case here as well as an entry in
// install_stand_in's loop.
int *int_field(entity *en, int int_type)
{
	stand_in *s = data_of(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE: return &s->alive;
		case INT_TYPE_PLAYER: return &s->player;
		case INT_TYPE_LANDED: return &s->landed;
		case INT_TYPE_ENTITY_SUB_TYPE: return &s->sub_type;
		case INT_TYPE_SIDE: return &s->side;
		default: return nullptr;
	}
}

// Every type but the door state falls through to the timer, so a third float type would need its
// own branch or it would share the timer's field.
float *float_field(entity *en, int float_type)
{
	return float_type == FLOAT_TYPE_LOADING_DOOR_STATE ? &data_of(en)->door_state : &data_of(en)->door_timer;
}

// Fills the entity tables for one type with the smallest set of functions that regeneration needs:
// creation, destruction, five ints, two door floats and two list links. The lambdas capture
// nothing, which is what lets them be stored as plain function pointers.
void install_stand_in(int type)
{
	set_entity_type_data_size(type, sizeof(stand_in));
	fn_create_local_entity[type] = [](int t, int index, const entity_argument_list *attributes) -> entity * {
		entity *en = allocate_local_entity(t, index);
		// Set before the attributes are applied, so that an alive value in the attribute list
		// would win over this default.
		data_of(en)->alive = 1;
		set_local_entity_attributes(en, attributes);
		return en;
	};
	auto destroy = [](entity *en) {
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_KEYSITE_MEMBER);
		free_local_entity(en);
	};
	fn_destroy_local_entity[type] = destroy;
	fn_destroy_local_entity_family[type] = destroy;
	for (int i : {INT_TYPE_ALIVE, INT_TYPE_PLAYER, INT_TYPE_LANDED, INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_SIDE})
	{
		fn_get_local_entity_int_value[type][i] = [](entity *en, int int_type) { return *int_field(en, int_type); };
		auto set = [](entity *en, int int_type, int value) { *int_field(en, int_type) = value; };
		fn_set_local_entity_int_value[type][i] = set;
		fn_set_local_entity_raw_int_value[type][i] = set;
	}
	for (int f : {FLOAT_TYPE_LOADING_DOOR_STATE, FLOAT_TYPE_LOADING_DOOR_TIMER})
	{
		fn_get_local_entity_float_value[type][f] = [](entity *en, int float_type) { return *float_field(en, float_type); };
		auto set = [](entity *en, int float_type, float value) { *float_field(en, float_type) = value; };
		fn_set_local_entity_float_value[type][f] = set;
		// Every comms model gets the same plain setter, so a door change made through the
		// client-server call lands directly in the field whichever model is in force.
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_set_client_server_entity_float_value[type][f][model] = set;
	}
	install_list_link<stand_in, &stand_in::member_link>(type, LIST_TYPE_MEMBER);
	install_list_link<stand_in, &stand_in::keysite_link>(type, LIST_TYPE_KEYSITE_MEMBER);
}

entity *make_stand_in(int type, int sub_type = 0)
{
	return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_END);
}

// ---- what the AI is asked ----

struct regeneration_call
{
	entity *keysite;
	int member_type;
	int group_type;
	int member_count;
	entity *waypoint;
};

// One entry for each attempt that passed all of regenerate's checks and reached the AI. Tests read
// its size as the count of attempts, and SetUp empties it.
std::vector<regeneration_call> calls;
float side_frequency = 1.0f;
entity *new_member;   // what the next regeneration makes, or none

// The entries are matched by position, so this list has to follow the order of the members of
// group_ai_functions. Only the group's making and the side's regeneration frequency are served;
// regeneration must call no other entry, since the rest are null.
const group_ai_functions fake_ai = {
	nullptr,
	nullptr,
	[](entity *, entity *keysite, int member_type, int group_type, int member_count, entity *waypoint, const vec3d *, int) -> entity * {
		// Recorded before new_member is looked at, so an attempt that makes nothing is counted
		// too.
		calls.push_back({keysite, member_type, group_type, member_count, waypoint});
		if (!new_member)
			return nullptr;
		// The group is a real entity with the member on its list, which is how the caller can get
		// from the returned group to the member. new_member stays set afterwards, so a test that
		// sets it regenerates once.
		entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(new_member, LIST_TYPE_MEMBER, group, nullptr);
		return group;
	},
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	[](int) { return side_frequency; },
};

// The defaults go in first and the type's own functions then replace the entries they serve. In
// the other order the defaults would cover them.
void install_real(int type, void (*functions)(void), void (*responses)(void))
{
	install_default_entity_functions(type);
	install_default_entity_message_responses(type);
	functions();
	responses();
}

// Builds the chain a regen depends on: it sits on a waypoint, the waypoint belongs to a landing
// task, the task to a landing and the landing to a keysite of the blue force. As built, nothing in
// this world stops an attempt, so each test breaks only what it is about.
struct RegenTest : EntityTest
{
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;
	entity *keysite = nullptr;
	entity *landing = nullptr;
	entity *waypoint = nullptr;
	entity *building = nullptr;
	// gametype is a global that outlives the test, so TearDown puts this value back.
	int saved_gametype = 0;

	void SetUp() override
	{
		EntityTest::SetUp();
		saved_gametype = gametype;
		gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
		create_sector_grid();
		install_real(ENTITY_TYPE_GROUP, overload_group_functions, overload_group_message_responses);
		install_real(ENTITY_TYPE_TASK, overload_task_functions, overload_task_message_responses);
		install_real(ENTITY_TYPE_WAYPOINT, overload_waypoint_functions, overload_waypoint_message_responses);
		install_real(ENTITY_TYPE_REGEN, overload_regen_functions, overload_regen_message_responses);
		install_stand_in(ENTITY_TYPE_HELICOPTER);
		install_stand_in(ENTITY_TYPE_SITE);
		initialise_regen_tables();
		install_group_ai_functions(&fake_ai);
		calls.clear();
		side_frequency = 1.0f;
		new_member = nullptr;
		// A fixed seed makes the random choice of group types the same on each run.
		set_random_seed(1);

		// Parents are made before their children, because each creation below names its parent in
		// the attributes.
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
		keysite = make_keysite(blue, KEYSITE_MILITARY_BASE, 6000.0f);
		// Four sites in all, so a test that reserves 4 leaves none free.
		landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, keysite, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, LANDING_GROUND, ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, 4, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			6000.0, 0.0, 6000.0, ENTITY_ATTR_END);
		entity *route = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, TASK_LANDING, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(route, LIST_TYPE_GENERIC_TASK, landing, nullptr);
		waypoint = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, route, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, 6000.0, 0.0, 6000.0, ENTITY_ATTR_END);
		// The categories behind the ground and helicopter regens both get reserve and landing
		// capacity, so the force's limits block neither class unless a test spends them.
		for (int category : {ARMED_ROUTED_VEHICLE, ARMED_HELICOPTER})
		{
			set_force_hardware_reserve(blue, category, 10);
			add_force_landing_capacity(blue, category, 10);
		}
		// Left on no list here; make_regen puts it at the head of the regen.
		building = make_stand_in(ENTITY_TYPE_SITE);
	}

	void TearDown() override
	{
		install_group_ai_functions(nullptr);
		gametype = saved_gametype;
		EntityTest::TearDown();
	}

	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	// The side is read from the force, so a keysite cannot disagree with its owner.
	entity *make_keysite(entity *force, int sub_type, float x)
	{
		return create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, get_local_entity_int_value(force, INT_TYPE_SIDE),
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)x, 0.0, 6000.0, ENTITY_ATTR_END);
	}

	// a regen of the class on the landing route, heading the building
	entity *make_regen(int regen_class, float frequency = 600.0f)
	{
		const vec3d at = {6000.0f, 0.0f, 6000.0f};
		entity *regen = create_regen_entity(blue, waypoint, regen_class, SIDE_BLUE_FORCE, &at, frequency);
		// There is one building per world, so a test that makes a second regen with this helper
		// must first take the building off the old one or make a new one.
		insert_local_entity_into_parents_child_list(building, LIST_TYPE_MEMBER, regen, nullptr);
		return regen;
	}

	// Stopping half a step early keeps rounding in the summed time from adding or losing an
	// update: 1000 s in steps of 1 s runs t from 0 to 999, exactly 1000 updates.
	void run(entity *regen, float seconds, float step)
	{
		set_delta_time(step);
		for (float t = 0.0f; t < seconds - step * 0.5f; t += step)
			update_client_server_entity(regen);
	}
};

}  // namespace

TEST_F(RegenTest, ARegenSitsOnItsWaypointForceAndTheUpdateList)
{
	entity *regen = make_regen(REGEN_GROUND);
	EXPECT_EQ(get_local_entity_parent(regen, LIST_TYPE_CURRENT_WAYPOINT), waypoint);
	EXPECT_EQ(get_local_entity_parent(regen, LIST_TYPE_REGEN), blue);
	EXPECT_EQ(get_local_entity_parent(regen, LIST_TYPE_UPDATE), get_update_entity());
	EXPECT_EQ(get_local_entity_first_child(regen, LIST_TYPE_MEMBER), building);
	EXPECT_EQ(get_local_entity_int_value(regen, INT_TYPE_ALIVE), 1);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(regen, FLOAT_TYPE_FREQUENCY), 600.0f);
	// Nine bits go in and only the low seven come back: 0x1ff is read as 0x7f.
	set_local_entity_int_value(regen, INT_TYPE_REGEN_CREATION_SUB_TYPE, 0x1ff);
	EXPECT_EQ(get_local_entity_int_value(regen, INT_TYPE_REGEN_CREATION_SUB_TYPE), 0x7f);
	// its family takes the building with it
	destroy_local_entity_family(regen);
	// The slot of a destroyed entity can still be asked for its type and answers
	// ENTITY_TYPE_UNKNOWN, which shows the building is gone.
	EXPECT_EQ(get_local_entity_type(building), ENTITY_TYPE_UNKNOWN);
	EXPECT_EQ(get_local_entity_first_child(blue, LIST_TYPE_REGEN), nullptr);
}

// The world's count of live regens comes back down when a regen goes, however it goes.
TEST_F(RegenTest, DestroyingOrKillingARegenGivesBackItsCountAndTakesItsBuilding)
{
	for (void (*end)(entity *) : {destroy_local_entity_family, kill_local_entity})
	{
		// Each pass destroys its building along with the regen, so the next pass needs another.
		building = make_stand_in(ENTITY_TYPE_SITE);
		entity *regen = make_regen(REGEN_GROUND);
		// Both counts are taken after the regen exists, so the drop measured below is due to its
		// end alone.
		const int regens = entity_creation_counts[ENTITY_TYPE_REGEN].current;
		const int total = total_entities_current;
		end(regen);
		EXPECT_EQ(entity_creation_counts[ENTITY_TYPE_REGEN].current, regens - 1);
		EXPECT_LT(total_entities_current, total);
		EXPECT_EQ(get_local_entity_type(building), ENTITY_TYPE_UNKNOWN);
	}
}

TEST_F(RegenTest, AttemptsComeAtTheFrequencyOverTheSidesRegenerationFrequency)
{
	struct rhythm_case
	{
		const char *label;
		float frequency, side_frequency, seconds;
		// The immediate first attempt is included. At 600 / 2.0 = 300 s they fall at about 0, 300,
		// 600 and 900 s, which makes 4; at 150 s apart the seventh comes at about 900 s.
		int attempts;
	};
	const rhythm_case cases[] = {
		// the first attempt at once, then every 300 s
		{"600 s at 2.0", 600.0f, 2.0f, 1000.0f, 4},
		// the population reader's 300 s divided again: every 150 s
		{"300 s at 2.0", 300.0f, 2.0f, 1000.0f, 7},
		{"600 s at 1.0", 600.0f, 1.0f, 1000.0f, 2},
		// a campaign's frequency of 0 or less counts as none given
		{"600 s at 0", 600.0f, 0.0f, 1000.0f, 2},
		{"600 s at -1", 600.0f, -1.0f, 1000.0f, 2},
	};
	for (const rhythm_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		calls.clear();
		side_frequency = c.side_frequency;
		entity *regen = make_regen(REGEN_GROUND, c.frequency);
		run(regen, c.seconds, 1.0f);
		// every attempt gets as far as the group's making, and none makes one
		EXPECT_EQ((int)calls.size(), c.attempts);
		// The building is taken off first so that it outlives this regen and can head the next
		// case's.
		delete_local_entity_from_parents_child_list(building, LIST_TYPE_MEMBER);
		destroy_local_entity(regen);
	}
}

TEST_F(RegenTest, WhatStopsAnAttempt)
{
	struct stop_case
	{
		const char *label;
		// Takes the fixture as an argument because a lambda without captures cannot reach it, and
		// only such a lambda converts to this function pointer.
		void (*spoil)(RegenTest *t);
	};
	const stop_case cases[] = {
		{"a destroyed building", [](RegenTest *t) { data_of(t->building)->alive = 0; }},
		{"the keysite below its minimum efficiency",
			[](RegenTest *t) {
				// Strength 2 of a maximum 10 puts the keysite at a fifth of its full strength,
				// under the minimum regeneration asks for.
				set_local_entity_float_value(t->keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH, 10.0f);
				set_local_entity_float_value(t->keysite, FLOAT_TYPE_KEYSITE_STRENGTH, 2.0f);
			}},
		{"a player landed at the keysite",
			[](RegenTest *t) {
				entity *h = make_stand_in(ENTITY_TYPE_HELICOPTER);
				// Both flags are needed: a player in the air blocks nothing, as the deathmatch
				// test shows.
				data_of(h)->player = 1;
				data_of(h)->landed = 1;
				insert_local_entity_into_parents_child_list(h, LIST_TYPE_KEYSITE_MEMBER, t->keysite, nullptr);
			}},
		{"the force's reserve spent", [](RegenTest *t) { set_force_hardware_reserve(t->blue, ARMED_ROUTED_VEHICLE, 0); }},
		{"no free landing site",
			[](RegenTest *t) { set_local_entity_int_value(t->landing, INT_TYPE_RESERVED_LANDING_SITES, 4); }},
		{"every route slot locked", [](RegenTest *t) { set_local_entity_int_value(t->landing, INT_TYPE_LANDING_LOCK, 0x1); }},
	};
	for (const stop_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		// Each case gets a world of its own, so one spoiled condition cannot hide the next. The
		// framework has already run SetUp once, so the pair starts with TearDown, and the last
		// SetUp is matched by the framework's own TearDown.
		TearDown();
		SetUp();
		entity *regen = make_regen(REGEN_GROUND);
		c.spoil(this);
		// new_member is null here, so this would hold even for an attempt that went through. The
		// empty call list below is what proves the attempt stopped before the AI was asked.
		EXPECT_EQ(regenerate(regen), nullptr);
		EXPECT_TRUE(calls.empty());
	}
}

TEST_F(RegenTest, DeathmatchesIgnoreTheBuildingAndTheEfficiencyButNotALandedPlayer)
{
	entity *regen = make_regen(REGEN_HELICOPTER);
	data_of(building)->alive = 0;
	set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH, 10.0f);
	set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH, 0.0f);
	// In the campaign the dead building and the strength of 0 stop the attempt. The same spoiled
	// world is then tried again with only the game type changed.
	EXPECT_EQ(regenerate(regen), nullptr);
	EXPECT_TRUE(calls.empty());
	gametype = GAME_TYPE_SPECIAL;
	regenerate(regen);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].group_type, GROUP_ATTACK_HELICOPTER);
	entity *h = make_stand_in(ENTITY_TYPE_HELICOPTER);
	data_of(h)->player = 2;
	data_of(h)->landed = 1;
	insert_local_entity_into_parents_child_list(h, LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
	regenerate(regen);
	// Still the one call from before the player landed.
	EXPECT_EQ(calls.size(), 1u);
	// in the air the player blocks nothing
	data_of(h)->landed = 0;
	regenerate(regen);
	EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RegenTest, EachClassMakesItsOwnGroupTypesOneMemberAtATime)
{
	const std::map<int, std::set<int>> allowed = {
		{REGEN_GROUND,
			{GROUP_ARMOURED_PERSONNEL_CARRIER, GROUP_FUEL_TANKER, GROUP_INFANTRY_FIGHTING_VEHICLE, GROUP_LIGHT_4X4_VEHICLE, GROUP_MAIN_BATTLE_TANK,
				GROUP_SCOUT_CAR, GROUP_UTILITY_TRUCK}},
		{REGEN_HELICOPTER,
			{GROUP_ATTACK_ASSAULT_HELICOPTER, GROUP_ATTACK_HELICOPTER, GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER, GROUP_MARINE_ASSAULT_HELICOPTER,
				GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, GROUP_RECON_ATTACK_HELICOPTER}},
	};
	// one armed helicopter present lets the helicopter regens choose freely
	fn_get_local_entity_int_value[ENTITY_TYPE_HELICOPTER][INT_TYPE_FORCE_INFO_CATAGORY] = [](entity *, int) { return (int)ARMED_HELICOPTER; };
	add_entity_to_force_info(blue, make_stand_in(ENTITY_TYPE_HELICOPTER));
	for (const auto &[regen_class, types] : allowed)
	{
		SCOPED_TRACE(regen_class);
		calls.clear();
		entity *regen = make_regen(regen_class);
		// Sixty attempts pass although the reserve is 10, because the fake AI makes no member and
		// so nothing is spent. That many draws also gives the random choice room to show its
		// variety.
		for (int i = 0; i < 60; i++)
			regenerate(regen);
		ASSERT_EQ(calls.size(), 60u);
		std::set<int> seen;
		for (const regeneration_call &call : calls)
		{
			EXPECT_TRUE(types.count(call.group_type)) << call.group_type;
			EXPECT_EQ(call.member_count, 1);
			EXPECT_EQ(call.waypoint, waypoint);
			EXPECT_EQ(call.keysite, keysite);
			// The member type has to follow from the group type chosen in the same call, for the
			// regen's side.
			EXPECT_EQ(call.member_type, get_group_default_member_type(call.group_type, SIDE_BLUE_FORCE));
			seen.insert(call.group_type);
		}
		// At least three different types out of the seven or six allowed, so a choice stuck on one
		// or two would fail.
		EXPECT_GT(seen.size(), 2u);
		delete_local_entity_from_parents_child_list(building, LIST_TYPE_MEMBER);
		destroy_local_entity(regen);
	}
}

// No helicopter is added to the force's info here, unlike in the test above, and that alone
// narrows the choice to one type.
TEST_F(RegenTest, WithoutArmedHelicoptersOnlyAttackHelicoptersAreMade)
{
	entity *regen = make_regen(REGEN_HELICOPTER);
	for (int i = 0; i < 20; i++)
		regenerate(regen);
	ASSERT_EQ(calls.size(), 20u);
	for (const regeneration_call &call : calls)
		EXPECT_EQ(call.group_type, GROUP_ATTACK_HELICOPTER);
}

TEST_F(RegenTest, ANewGroupLeavesItsBuildingWithTheDoorsOpen)
{
	entity *regen = make_regen(REGEN_GROUND);
	new_member = make_stand_in(ENTITY_TYPE_HELICOPTER);
	// the member's doors stand open, the building's shut
	data_of(new_member)->door_state = 2.0f;
	EXPECT_EQ(regenerate(regen), new_member);
	EXPECT_FLOAT_EQ(data_of(building)->door_timer, 30.0f);
	// Only a change from the starting state is asked for, here and for the member: the building
	// must leave 0 and the member must leave 2, with no exact value fixed.
	EXPECT_NE(data_of(building)->door_state, 0.0f);
	EXPECT_NE(data_of(new_member)->door_state, 2.0f);
}

TEST_F(RegenTest, AChainWithoutItsLandingCannotRegenerate)
{
	const vec3d at = {6000.0f, 0.0f, 6000.0f};
	// This waypoint belongs to no task, so the way up to a landing and its keysite breaks at the
	// first step. The building is alive and in place, so it is not what stops the attempt.
	entity *loose = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 6000.0, 0.0, 6000.0, ENTITY_ATTR_END);
	entity *regen = create_regen_entity(blue, loose, REGEN_GROUND, SIDE_BLUE_FORCE, &at, 600.0f);
	insert_local_entity_into_parents_child_list(building, LIST_TYPE_MEMBER, regen, nullptr);
	EXPECT_EQ(regenerate(regen), nullptr);
	// Sits on the fixture's waypoint with the full chain above it, but its class is REGEN_NONE.
	entity *none = create_regen_entity(blue, waypoint, REGEN_NONE, SIDE_BLUE_FORCE, &at, 600.0f);
	EXPECT_EQ(regenerate(none), nullptr);
	EXPECT_TRUE(calls.empty());
}

TEST_F(RegenTest, ARegenInAStreamIsNoneOfOurs)
{
	entity *regen = make_regen(REGEN_GROUND);
	std::vector<unsigned char> buffer(64, 0);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(regen, PACK_MODE_SAVED_GAME);
	// Packing a regen writes not a single bit, so a saved game carries no trace of it.
	EXPECT_EQ(get_pack_buffer_bit_size(), 0);
	close_pack_buffer();
	open_unpack_buffer(buffer.data(), (int)buffer.size());
	// Unpacking one sets the overflow flag, so a stream that claims to hold a regen is marked bad
	// through the buffer instead of making an entity.
	unpack_local_entity_data(nullptr, ENTITY_TYPE_REGEN, PACK_MODE_JOIN_TRANSFER);
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

TEST_F(RegenTest, TheFreeGunshipIsALandedComputerGunshipAtASpecialKeysite)
{
	EXPECT_EQ(find_free_gunship_of_type(0), nullptr);
	const int falxon = get_gunship_type_sub_type(0);
	// an ordinary keysite's gunships are never offered
	entity *base = make_keysite(blue, KEYSITE_AIRBASE, 2000.0f);
	// Alive, landed, computer-flown and of the right type: only the kind of keysite rules it out.
	entity *parked = make_stand_in(ENTITY_TYPE_HELICOPTER, falxon);
	data_of(parked)->landed = 1;
	insert_local_entity_into_parents_child_list(parked, LIST_TYPE_KEYSITE_MEMBER, base, nullptr);
	EXPECT_EQ(find_free_gunship_of_type(0), nullptr);

	std::vector<entity *> specials, gunships;
	for (int i = 0; i < 3; i++)
	{
		specials.push_back(make_keysite(blue, KEYSITE_SPECIAL, 10000.0f + 3000.0f * (float)i));
		entity *g = make_stand_in(ENTITY_TYPE_HELICOPTER, falxon);
		data_of(g)->landed = 1;
		insert_local_entity_into_parents_child_list(g, LIST_TYPE_KEYSITE_MEMBER, specials.back(), nullptr);
		gunships.push_back(g);
	}
	std::set<entity *> found;
	// The start of the search depends on the random seed, so 39 seeds are tried and the gunships
	// found are gathered in a set. With one candidate at each of three keysites, all three must
	// turn up.
	for (int seed = 1; seed < 40; seed++)
	{
		set_random_seed(seed);
		entity *g = find_free_gunship_of_type(0);
		ASSERT_NE(g, nullptr);
		found.insert(g);
	}
	// repeated searches start at different keysites
	EXPECT_EQ(found.size(), 3u);

	// flying, a player's, dead, or of the other type: passed over, the search wraps round
	data_of(gunships[0])->landed = 0;
	data_of(gunships[1])->player = 2;
	data_of(gunships[2])->alive = 0;
	// Each of the three now fails for a different reason, so a search that ignored any one of them
	// would return a gunship here.
	EXPECT_EQ(find_free_gunship_of_type(0), nullptr);
	entity *other = make_stand_in(ENTITY_TYPE_HELICOPTER, get_gunship_type_sub_type(2));
	data_of(other)->landed = 1;
	insert_local_entity_into_parents_child_list(other, LIST_TYPE_KEYSITE_MEMBER, specials[1], nullptr);
	EXPECT_EQ(find_free_gunship_of_type(0), nullptr);
	// Only the middle keysite holds a match, so whichever keysite a seed starts from, the search
	// must go on through the others and past the end of the list to reach it.
	for (int seed = 1; seed < 10; seed++)
	{
		set_random_seed(seed);
		EXPECT_EQ(find_free_gunship_of_type(2), other);
	}
	// the eastern gunships belong to the other side
	EXPECT_EQ(find_free_gunship_of_type(1), nullptr);
	EXPECT_EQ(find_free_gunship_of_type(7), nullptr);
}

// A plain TEST without the fixture: the tables are filled by initialise_regen_tables alone and
// need no world.
TEST(RegenTables, TheTablesStartAsNewAndAnObjectOutsideTheTableIsNoBuilding)
{
	// Spoiled on purpose, so the checks below pass only if the initialisation really writes these
	// values again.
	regen_landing_type[REGEN_SEA] = 0;
	regen_default_frequency = 1.0f;
	initialise_regen_tables();
	EXPECT_EQ(regen_landing_type[REGEN_NONE], LANDING_FIXED_WING);
	EXPECT_EQ(regen_landing_type[REGEN_HELICOPTER], LANDING_HELICOPTER);
	EXPECT_EQ(regen_landing_type[REGEN_SEA], LANDING_SEA);
	EXPECT_FLOAT_EQ(regen_default_frequency, 600.0f);
	EXPECT_STREQ(entity_sub_type_regen_names[REGEN_SEA], "REGEN_SEA");
	// The name table runs one entry past the last real type, so the count itself can be used as an
	// index.
	EXPECT_STREQ(entity_sub_type_regen_names[NUM_ENTITY_SUB_TYPE_REGENS], "NUM_ENTITY_SUB_TYPE_REGENS");
	for (int index : {-1, 0, 1469, 100000})
	{
		// Preset to a value the function does not give, so the 4 below shows that the landing type
		// is written even when the object is no building.
		int landing = -1;
		EXPECT_EQ(get_object_regen_type(index, &landing), REGEN_NONE) << index;
		EXPECT_EQ(landing, 4);
		EXPECT_EQ(get_object_regen_marker(index), 0);
	}
}
