// Keysites: the supply cycle and its cargo boxes, the usable states, the importance the
// keysite spreads over the sectors, the frontline FARPs, the planner symbol, the name
// and position, and the keysite block of the session stream.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/timing.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/global/game_state.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// One message a force received, as log_force_message saw it. The sender tells which keysite sent
// it, and the argument stays -1 for every message other than FORCE_LOW_ON_SUPPLIES.
struct force_call
{
	int message;
	entity *force;
	entity *sender;
	int argument;
};

// Global because the logger is a plain function without access to the fixture. SetUp empties it,
// so no calls carry over from one test to the next.
std::vector<force_call> force_calls;

// Stands in for the forces' own responses to the three messages SetUp hooks, so a keysite's
// request is recorded and nothing acts on it. The argument is read for FORCE_LOW_ON_SUPPLIES
// alone, where it names the supply asked for.
int log_force_message(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	int argument = -1;
	if (message == FORCE_LOW_ON_SUPPLIES)
		argument = read_entity_argument_int(args);
	force_calls.push_back({message, receiver, sender, argument});
	return 1;
}

// A cargo box of the tests: a sub type on the keysite's LIST_TYPE_CARGO list.
struct test_cargo
{
	int sub_type;
	list_link cargo_link;
};

// Creates a box in two steps. Setting the attributes leaves the parent in the link without the box
// being on that parent's list; the parent is then taken out, the link cleared, and the box
// inserted properly. A box created without a parent stays on no list.
entity *create_test_cargo(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	set_local_entity_attributes(en, attributes);
	test_cargo *c = static_cast<test_cargo *>(en->raw);
	entity *parent = c->cargo_link.parent;
	// Emptied before the insertion, which would otherwise start from a link that already names a
	// parent whose list does not hold the box.
	c->cargo_link = {};
	if (parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CARGO, parent, nullptr);
	return en;
}

// The box comes off the list before its memory is released, so the keysite's list never leads to a
// freed entity.
void destroy_test_cargo(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CARGO);
	free_local_entity(en);
}

// Gives the cargo type just enough for the supply code to create, count, tell apart and destroy
// boxes. The data size has to cover test_cargo, because the functions here cast the entity's raw
// data to it.
void install_test_cargo(void)
{
	const int t = ENTITY_TYPE_CARGO;
	set_entity_type_data_size(t, sizeof(test_cargo));
	fn_create_local_entity[t] = create_test_cargo;
	install_client_server_create_functions(t);
	fn_destroy_local_entity[t] = destroy_test_cargo;
	fn_destroy_local_entity_family[t] = destroy_local_entity;
	// A box has no children, so destroying its family under any comms model comes down to the same
	// plain local destroy.
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_destroy_client_server_entity_family[t][model] = destroy_local_entity;
	auto get_sub_type = [](entity *en, int) { return static_cast<test_cargo *>(en->raw)->sub_type; };
	auto set_sub_type = [](entity *en, int, int value) { static_cast<test_cargo *>(en->raw)->sub_type = value; };
	fn_get_local_entity_int_value[t][INT_TYPE_ENTITY_SUB_TYPE] = get_sub_type;
	fn_set_local_entity_raw_int_value[t][INT_TYPE_ENTITY_SUB_TYPE] = set_sub_type;
	install_list_link<test_cargo, &test_cargo::cargo_link>(t, LIST_TYPE_CARGO);
}

// A session with a blue and a red force over a full sector grid. The keysites run their real code,
// while the messages they send to the forces end up in force_calls.
struct KeysiteTest : EntityTest
{
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;

	// The order matters: the forces need the session as their parent, and the keysites made later
	// need the grid and the cargo functions. The status ends as INITIALISED because a keysite asks
	// for no supplies while the world is still being made.
	void SetUp() override
	{
		EntityTest::SetUp();
		create_sector_grid();
		install_default_entity_functions(ENTITY_TYPE_GROUP);
		install_default_entity_message_responses(ENTITY_TYPE_GROUP);
		overload_group_functions();
		overload_group_message_responses();
		install_test_cargo();
		for (int m : {FORCE_LOW_ON_SUPPLIES, FORCE_VACANT_FARP, FORCE_INEFFICIENT_KEYSITE})
			fn_notify_local_entity[ENTITY_TYPE_FORCE][m] = log_force_message;
		force_calls.clear();
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
		set_game_status(GAME_STATUS_INITIALISED);
	}

	// The delta time and the game status are global and outlive the entities, so they are put back
	// for whichever test runs next.
	void TearDown() override
	{
		set_delta_time(0.0f);
		set_game_status(GAME_STATUS_UNINITIALISED);
		EntityTest::TearDown();
	}

	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	// Makes a keysite on the force's list with the side of that force, and gives ammunition and
	// fuel the same starting level. With in_use at 0 it spreads no importance over the sectors.
	entity *make_keysite(int sub_type, entity *force, float x, float z, int in_use = 1, float supplies = 100.0f)
	{
		return create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, get_local_entity_int_value(force, INT_TYPE_SIDE),
			ENTITY_ATTR_INT_VALUE, INT_TYPE_IN_USE, in_use, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, supplies,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, supplies, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, x, 0.0, z, ENTITY_ATTR_END);
	}

	// One 60 second cycle of the server's update.
	void cycle(entity *keysite)
	{
		// A step of a whole period uses up any sleep that is left, so a single update is enough to
		// run the cycle. The delta time keeps this value afterwards.
		set_delta_time(KEYSITE_SUPPLY_PERIOD);
		update_client_server_entity(keysite);
	}

	// Counts the calls that match both message and force; each comparison adds 1 or 0.
	int count_calls(int message, entity *force)
	{
		int n = 0;
		for (const force_call &c : force_calls)
			n += c.message == message && c.force == force;
		return n;
	}
};

// Walks the list from the parent's side, so a child counts only if it can really be reached there,
// whatever its own link says.
int on_list(entity *parent, int list_type, entity *child)
{
	for (entity *e = get_local_entity_first_child(parent, list_type); e; e = get_local_entity_child_succ(e, list_type))
		if (e == child)
			return 1;
	return 0;
}

float importance_at(int x, int z, int side)
{
	return get_sector_importance(x, z, side);
}

}  // namespace

// Follows a keysite from creation to destruction: its name, its place on the force, update and
// sector lists, and the buildings group it creates for itself.
TEST_F(KeysiteTest, CreationNamesItPlacesItAndMakesItsBuildingsGroup)
{
	// The index is fixed because the default name checked next is made from it. No side is passed.
	// With sectors 1024 wide, the position falls in sector (2, 4).
	entity *k = create_local_entity(ENTITY_TYPE_KEYSITE, 100142, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, blue, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_PORT, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 10.0, 5000.0, ENTITY_ATTR_END);
	EXPECT_STREQ(get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME), "KEYSITE 42");
	EXPECT_EQ(get_local_entity_int_value(k, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_COMPLETE);
	EXPECT_EQ(get_local_entity_int_value(k, INT_TYPE_ALIVE), 1);
	EXPECT_TRUE(on_list(blue, LIST_TYPE_KEYSITE_FORCE, k));
	EXPECT_TRUE(on_list(get_update_entity(), LIST_TYPE_UPDATE, k));
	vec3d p = {3000.0f, 10.0f, 5000.0f};
	entity *sector = get_local_sector_entity(&p);
	EXPECT_TRUE(on_list(sector, LIST_TYPE_SECTOR, k));
	EXPECT_EQ(get_local_entity_int_value(sector, INT_TYPE_KEYSITE_COUNT), 1);
	entity *buildings = get_local_entity_first_child(k, LIST_TYPE_GROUP);
	ASSERT_NE(buildings, nullptr);
	EXPECT_EQ(get_local_entity_int_value(buildings, INT_TYPE_SIDE), 0);
	EXPECT_EQ(get_local_entity_vec3d_ptr(buildings, VEC3D_TYPE_POSITION)->x, 3000.0f);
	// without fixed objects it is fully efficient
	EXPECT_FLOAT_EQ(get_local_entity_float_value(k, FLOAT_TYPE_EFFICIENCY), 1.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(k, FLOAT_TYPE_COMMS_RADIUS), 20000.0f);
	EXPECT_EQ(get_local_entity_int_value(make_keysite(KEYSITE_FARP, red, 100.0f, 100.0f), INT_TYPE_TEMPORARY_KEYSITE), 1);

	// a name from a file or the wire is cut to its 256 bytes
	const std::string long_name(400, 'n');
	set_local_entity_string(k, STRING_TYPE_KEYSITE_NAME, long_name.c_str());
	// 255 characters and the terminating zero fill the 256 bytes.
	EXPECT_EQ(std::strlen(get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME)), 255u);

	// moving it to another sector moves it between the sectors' lists
	vec3d q = {9000.0f, 0.0f, 5000.0f};
	// x = 9000 is in sector 8 where 3000 was in sector 2, so setting the position alone has to
	// take the keysite off one list and put it on the other.
	set_local_entity_vec3d(k, VEC3D_TYPE_POSITION, &q);
	EXPECT_FALSE(on_list(sector, LIST_TYPE_SECTOR, k));
	EXPECT_TRUE(on_list(get_local_sector_entity(&q), LIST_TYPE_SECTOR, k));

	destroy_local_entity_family(k);
	EXPECT_FALSE(on_list(blue, LIST_TYPE_KEYSITE_FORCE, k));
	// The buildings group goes with its keysite: the old pointer now shows an entity of unknown
	// type.
	EXPECT_EQ(get_local_entity_type(buildings), ENTITY_TYPE_UNKNOWN);
}

// Per cycle an airbase gains 0.9 of ammunition and 1.0 of fuel, while a FARP loses 0.05 of
// ammunition. The levels are held between 10 and 100 by the cycle.
TEST_F(KeysiteTest, TheSupplyCycleAddsTheRatesOnceAMinuteAndKeepsTheLevelsInBounds)
{
	entity *airbase = make_keysite(KEYSITE_AIRBASE, blue, 8000.0f, 8000.0f, 1, 50.0f);
	// Half a period per update. The first update finds no sleep left, runs and sets it to 60; the
	// second brings it down to 30 and adds nothing; the third reaches zero and runs the cycle
	// again.
	set_delta_time(30.0f);
	update_client_server_entity(airbase);   // the first cycle runs at once
	EXPECT_FLOAT_EQ(get_local_entity_float_value(airbase, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 50.9f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(airbase, FLOAT_TYPE_SLEEP), 60.0f);
	update_client_server_entity(airbase);   // half a minute: nothing
	EXPECT_FLOAT_EQ(get_local_entity_float_value(airbase, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 50.9f);
	update_client_server_entity(airbase);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(airbase, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 51.8f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(airbase, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), 52.0f);
	// 99.5 + 0.9 would be 100.4, so the cycle has to stop at 100.
	set_local_entity_float_value(airbase, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 99.5f);
	cycle(airbase);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(airbase, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 100.0f);

	// a consumer settles at 10
	entity *farp = make_keysite(KEYSITE_FARP, blue, 20000.0f, 8000.0f, 1, 10.02f);
	cycle(farp);
	// 10.02 - 0.05 would be 9.97, which the cycle lifts back to the floor of 10.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 10.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), 10.0f);
	cycle(farp);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 10.0f);

	// a delivery fills it at once and the next cycle takes the rate off again
	entity *ammo = create_local_entity(ENTITY_TYPE_CARGO, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_SUPPLY_AMMO, ENTITY_ATTR_END);
	// Both supplies are marked as awaited: bit 1 for ammunition and bit 2 for fuel. The delivery
	// clears the ammunition bit and leaves 2.
	set_local_entity_int_value(farp, INT_TYPE_AWAITING_SUPPLY, 3);
	notify_local_entity(WAYPOINT_DROP_OFF_REACHED, farp, farp, ammo);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 100.0f);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_AWAITING_SUPPLY), 2);
	cycle(farp);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 99.95f);
	// a collection takes a box's worth off
	notify_local_entity(WAYPOINT_PICK_UP_REACHED, farp, farp, ammo);
	// 99.95 less the 10 of one box. The message changes the level at once, without waiting for a
	// cycle.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 89.95f);

	// a keysite out of use or dead has no cycle of its own
	set_local_entity_int_value(farp, INT_TYPE_ALIVE, 0);
	cycle(farp);
	// A living FARP would have lost another 0.05 here and stood at 89.90.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 89.95f);
}

// Covers both results of a low level: surplus boxes are removed, and the force is asked for more.
// The awaiting bits keep a request from being repeated while it is still open.
TEST_F(KeysiteTest, BoxesBeyondTheLevelGoAndAConsumerAsksOnceForEachSupplyUntilItComes)
{
	entity *farp = make_keysite(KEYSITE_FARP, blue, 8000.0f, 8000.0f, 1, 30.0f);
	// the boxes its levels laid out at creation go: the test lays its own
	while (entity *box = get_local_entity_first_child(farp, LIST_TYPE_CARGO))
		destroy_local_entity(box);
	// Only requests made from here on are to be counted, not those sent while the keysite was
	// created.
	force_calls.clear();
	for (int i = 0; i < 3; i++)
		create_local_entity(ENTITY_TYPE_CARGO, -1, ENTITY_ATTR_PARENT, LIST_TYPE_CARGO, farp, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			KEYSITE_SUPPLY_AMMO, ENTITY_ATTR_END);
	create_local_entity(ENTITY_TYPE_CARGO, -1, ENTITY_ATTR_PARENT, LIST_TYPE_CARGO, farp, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		KEYSITE_SUPPLY_FUEL, ENTITY_ATTR_END);
	// 15 of ammunition keep one box of 10; the fuel box stays
	update_keysite_supply_cargo(farp, 15.0f, KEYSITE_SUPPLY_AMMO, KEYSITE_CARGO_UNIT);
	// Of three ammunition boxes, 15 / 10 leaves one whole box, so two go. That one and the fuel
	// box make 2, which also shows that the count is kept for each supply separately.
	EXPECT_EQ(get_local_entity_child_count(farp, LIST_TYPE_CARGO), 2);
	EXPECT_EQ(count_calls(FORCE_LOW_ON_SUPPLIES, blue), 1);
	// Stops the test here if nothing was logged, because back() on an empty vector is undefined.
	ASSERT_FALSE(force_calls.empty());
	EXPECT_EQ(force_calls.back().sender, farp);
	EXPECT_EQ(force_calls.back().argument, KEYSITE_SUPPLY_AMMO);

	// asked for and on its way: not again; the fuel, low now too, is asked for
	set_local_entity_float_value(farp, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 12.0f);
	set_local_entity_float_value(farp, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, 12.0f);
	// Only the ammunition bit is set, so although both levels are at 12, the single request has to
	// be for fuel.
	set_local_entity_int_value(farp, INT_TYPE_AWAITING_SUPPLY, 1);
	force_calls.clear();
	cycle(farp);
	EXPECT_EQ(count_calls(FORCE_LOW_ON_SUPPLIES, blue), 1);
	EXPECT_EQ(force_calls.back().argument, KEYSITE_SUPPLY_FUEL);
	set_local_entity_int_value(farp, INT_TYPE_AWAITING_SUPPLY, 3);
	force_calls.clear();
	cycle(farp);
	EXPECT_EQ(count_calls(FORCE_LOW_ON_SUPPLIES, blue), 0);

	// a producer never asks
	entity *factory = make_keysite(KEYSITE_FACTORY, blue, 30000.0f, 8000.0f, 1, 10.0f);
	force_calls.clear();
	cycle(factory);
	EXPECT_EQ(count_calls(FORCE_LOW_ON_SUPPLIES, blue), 0);
	// nor does anything while the world is being made
	set_game_status(GAME_STATUS_INITIALISING);
	// With nothing awaited and both levels still near 12, the game status is the only thing left
	// that can keep the FARP quiet.
	set_local_entity_int_value(farp, INT_TYPE_AWAITING_SUPPLY, 0);
	cycle(farp);
	EXPECT_EQ(count_calls(FORCE_LOW_ON_SUPPLIES, blue), 0);
}

// Takes one FARP through the whole round, one step a cycle: BUILDING, COMPLETE, DESTROYING,
// DESTROYED, and COMPLETE again but out of use.
TEST_F(KeysiteTest, UsableStatesRunFromBuildingToDestroyedAndBackAsAVacantSite)
{
	// a FARP the blue side is building in a sector the red side holds
	entity *farp = make_keysite(KEYSITE_FARP, blue, 10240.0f + 512.0f, 10240.0f + 512.0f, 0);
	// Blue's FARP stands in a red sector from the start. That decides who hears of the vacant site
	// at the end.
	set_local_entity_int_value(get_local_raw_sector_entity(10, 10), INT_TYPE_SIDE, SIDE_RED_FORCE);
	// Taken off the force's list by hand, so that finding it there after the cycle shows that
	// completing the building put it back.
	delete_local_entity_from_parents_child_list(farp, LIST_TYPE_KEYSITE_FORCE);
	set_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_BUILDING);
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_COMPLETE);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_IN_USE), 1);
	EXPECT_TRUE(on_list(blue, LIST_TYPE_KEYSITE_FORCE, farp));
	// A FARP has importance 0.4, spread when it comes into use and withdrawn again once it is
	// destroyed.
	EXPECT_FLOAT_EQ(importance_at(10, 10, SIDE_BLUE_FORCE), 0.4f);

	// complete and efficient: it stays
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_COMPLETE);
	// its buildings lost: both forces hear of it and it is dismantled
	set_local_entity_float_value(farp, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH, 10.0f);
	// 2 of 10 leaves a fifth of the strength, low enough for the next cycle to give the FARP up.
	set_local_entity_float_value(farp, FLOAT_TYPE_KEYSITE_STRENGTH, 2.0f);
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYING);
	EXPECT_EQ(count_calls(FORCE_INEFFICIENT_KEYSITE, blue), 1);
	EXPECT_EQ(count_calls(FORCE_INEFFICIENT_KEYSITE, red), 1);

	// a site still reserved holds the dismantling up
	entity *landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, farp, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, LANDING_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, 4, ENTITY_ATTR_END);
	set_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES, 1);
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYING);
	set_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES, 0);
	// The reservation is gone, so now the takeoff lock alone has to hold the dismantling up.
	// Either one is enough, and only with both at zero does the next cycle finish it.
	set_local_entity_int_value(landing, INT_TYPE_TAKEOFF_LOCK, 4);
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYING);
	set_local_entity_int_value(landing, INT_TYPE_TAKEOFF_LOCK, 0);
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYED);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_IN_USE), 0);
	// The site belongs to no side from here on, so the next message has to take its receiver from
	// the sector's side.
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_SIDE), SIDE_NEUTRAL);
	EXPECT_FALSE(on_list(blue, LIST_TYPE_KEYSITE_FORCE, farp));
	EXPECT_FLOAT_EQ(importance_at(10, 10, SIDE_BLUE_FORCE), 0.0f);

	// back as a vacant site: the side holding its sector is told
	force_calls.clear();
	cycle(farp);
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_COMPLETE);
	// COMPLETE does not mean in use: the site is ready to be taken over but serves nobody yet.
	EXPECT_EQ(get_local_entity_int_value(farp, INT_TYPE_IN_USE), 0);
	EXPECT_EQ(count_calls(FORCE_VACANT_FARP, red), 1);
	EXPECT_EQ(count_calls(FORCE_VACANT_FARP, blue), 0);
}

// A sector dx, dz away gets the keysite's importance times 1 - (dx * dx + dz * dz) / 36, and never
// less than 0. For (3, 3) that is 1 - 18 / 36 = 0.5; for (4, 5) the 41 is past 36 and gives 0.
TEST_F(KeysiteTest, ImportanceFallsFromTheKeysitesSectorToNothingSixSectorsOut)
{
	// an airbase (importance 1) in sector (20, 30)
	entity *airbase = make_keysite(KEYSITE_AIRBASE, blue, 20.5f * 1024.0f, 30.5f * 1024.0f);
	struct spread_case { int dx, dz; float expected; } cases[] = {
		{0, 0, 1.0f}, {1, 0, 1.0f - 1.0f / 36.0f}, {3, 3, 0.5f}, {0, -5, 1.0f - 25.0f / 36.0f}, {6, 0, 0.0f}, {4, 5, 0.0f}, {7, 7, 0.0f},
	};
	for (const spread_case &c : cases)
	{
		EXPECT_FLOAT_EQ(importance_at(20 + c.dx, 30 + c.dz, SIDE_BLUE_FORCE), c.expected) << c.dx << " " << c.dz;
		// Importance is kept for each side separately, so blue's airbase adds nothing for red.
		EXPECT_FLOAT_EQ(importance_at(20 + c.dx, 30 + c.dz, SIDE_RED_FORCE), 0.0f);
	}
	// An argument of 0 withdraws what creation had spread. Adding and subtracting floats can leave
	// a small remainder, hence the tolerance in the checks below.
	update_keysite_sector_importance(airbase, 0);
	EXPECT_NEAR(importance_at(20, 30, SIDE_BLUE_FORCE), 0.0f, 1e-6f);
	EXPECT_NEAR(importance_at(23, 33, SIDE_BLUE_FORCE), 0.0f, 1e-6f);

	// at the corner of the map only the sectors inside get any
	make_keysite(KEYSITE_MILITARY_BASE, red, 100.0f, 100.0f);
	EXPECT_FLOAT_EQ(importance_at(0, 0, SIDE_RED_FORCE), 1.0f);
	EXPECT_FLOAT_EQ(importance_at(2, 2, SIDE_RED_FORCE), 1.0f - 8.0f / 36.0f);
	// a keysite type of no importance spreads nothing, nor one out of use
	make_keysite(KEYSITE_ROAD_NODE, red, 40.5f * 1024.0f, 40.5f * 1024.0f);
	make_keysite(KEYSITE_AIRBASE, red, 50.5f * 1024.0f, 50.5f * 1024.0f, 0);
	EXPECT_FLOAT_EQ(importance_at(40, 40, SIDE_RED_FORCE), 0.0f);
	EXPECT_FLOAT_EQ(importance_at(50, 50, SIDE_RED_FORCE), 0.0f);
}

// Two ways the front acts on FARPs: activate_frontline_farps wakes a side's idle ones close to
// enemy ground, and check_frontline_farps_near_sector looks around a sector after the ground has
// changed hands.
TEST_F(KeysiteTest, FarpsNearTheFrontWakeAndThoseInACapturedSectorAreDismantled)
{
	// blue holds everything but sector (30, 30)
	for (int z = 0; z < 64; z++)
		for (int x = 0; x < 64; x++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	set_local_entity_int_value(get_local_raw_sector_entity(30, 30), INT_TYPE_SIDE, SIDE_RED_FORCE);
	// Sector (26, 30), four sectors from the red one. The other FARP, in (10, 10), is twenty away
	// on both axes and has to stay asleep.
	entity *near = make_keysite(KEYSITE_FARP, blue, 26.5f * 1024.0f, 30.5f * 1024.0f, 0);
	entity *far = make_keysite(KEYSITE_FARP, blue, 10.5f * 1024.0f, 10.5f * 1024.0f, 0);
	// Waking has to mend the state as well as the use flag, so this one starts out as DESTROYED.
	set_local_entity_int_value(near, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_DESTROYED);
	activate_frontline_farps(blue);
	EXPECT_EQ(get_local_entity_int_value(near, INT_TYPE_IN_USE), 1);
	EXPECT_EQ(get_local_entity_int_value(near, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_COMPLETE);
	EXPECT_FLOAT_EQ(importance_at(26, 30, SIDE_BLUE_FORCE), 0.4f);
	EXPECT_EQ(get_local_entity_int_value(far, INT_TYPE_IN_USE), 0);

	// red takes the FARP's sector: it is dismantled; a vacant one nearby is offered to red
	entity *vacant = make_keysite(KEYSITE_FARP, blue, 28.5f * 1024.0f, 30.5f * 1024.0f, 0);
	// Neutral and out of use, which makes it a vacant site, although it was created under the blue
	// force.
	set_local_entity_int_value(vacant, INT_TYPE_SIDE, SIDE_NEUTRAL);
	set_local_entity_int_value(get_local_raw_sector_entity(26, 30), INT_TYPE_SIDE, SIDE_RED_FORCE);
	set_local_entity_int_value(get_local_raw_sector_entity(28, 30), INT_TYPE_SIDE, SIDE_RED_FORCE);
	force_calls.clear();
	// Sector (30, 30) is the centre of the search; the FARPs to be found are four and two sectors
	// away from it.
	check_frontline_farps_near_sector(nullptr, 30, 30);
	EXPECT_EQ(get_local_entity_int_value(near, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYING);
	EXPECT_EQ(get_local_entity_int_value(far, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_COMPLETE);
	ASSERT_EQ(count_calls(FORCE_VACANT_FARP, red), 1);
	EXPECT_EQ(force_calls.back().sender, vacant);
	// at the edge of the map the search stays inside the grid
	check_frontline_farps_near_sector(nullptr, 0, 63);
}

// Supplies change the symbol: a blue airbase shows 400 when stocked and 414 when empty. A keysite
// that is out of use or dead has symbol 0.
TEST_F(KeysiteTest, ThePlannerSymbolFollowsSideTypeAndSupplies)
{
	struct symbol_case { int sub_type; entity *force; float supplies; int in_use; int symbol; } cases[] = {
		{KEYSITE_AIRBASE, blue, 100.0f, 1, 400}, {KEYSITE_AIRBASE, blue, 0.0f, 1, 414}, {KEYSITE_ANCHORAGE, red, 50.0f, 1, 433},
		{KEYSITE_FARP, red, 0.0f, 1, 444}, {KEYSITE_FACTORY, blue, 0.0f, 1, 389}, {KEYSITE_PORT, red, 100.0f, 1, 420},
		{KEYSITE_AIRBASE, blue, 100.0f, 0, 0},
	};
	float x = 1000.0f;
	for (const symbol_case &c : cases)
	{
		entity *k = make_keysite(c.sub_type, c.force, x, 1000.0f, c.in_use, c.supplies);
		// Two sectors further on each time, so no two of these keysites share a sector.
		x += 2048.0f;
		EXPECT_EQ(get_local_entity_int_value(k, INT_TYPE_2D_SYMBOL_ICON), c.symbol) << c.sub_type;
	}
	entity *lost = make_keysite(KEYSITE_FARP, blue, 40000.0f, 1000.0f);
	set_local_entity_int_value(lost, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(get_local_entity_int_value(lost, INT_TYPE_2D_SYMBOL_ICON), 0);
}

// Packs two keysites and a landing, changes them, and unpacks into the same entities. Each value
// is altered in between, so getting it back can only come from the stream.
TEST_F(KeysiteTest, TheKeysiteBlockCarriesSuppliesUseAndReservations)
{
	entity *a = make_keysite(KEYSITE_AIRBASE, blue, 20.5f * 1024.0f, 20.5f * 1024.0f, 1, 40.0f);
	entity *b = make_keysite(KEYSITE_FARP, red, 40.5f * 1024.0f, 40.5f * 1024.0f, 0, 70.0f);
	entity *landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, a, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, LANDING_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, 6, ENTITY_ATTR_END);
	set_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES, 2);
	// Differs from the total of 6 on purpose: after unpacking the value is 6, neither this 3 nor
	// the total less the 2 reserved.
	set_local_entity_int_value(landing, INT_TYPE_FREE_LANDING_SITES, 3);
	set_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK, 7);

	std::vector<unsigned char> buffer(4096);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_keysite_states(PACK_MODE_SAVED_GAME);
	close_pack_buffer();

	// the same keysites with other states take the stream's
	set_local_entity_float_value(a, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 99.0f);
	set_local_entity_int_value(a, INT_TYPE_IN_USE, 0);
	// Setting the use flag does not touch the sectors, so the importance is withdrawn by hand. The
	// 1.0 found later then shows that unpacking spread it again.
	update_keysite_sector_importance(a, 0);
	set_local_entity_int_value(b, INT_TYPE_ALIVE, 0);
	set_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES, 0);
	open_unpack_buffer(buffer.data(), (int)buffer.size());
	unpack_keysite_states(PACK_MODE_SAVED_GAME);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	EXPECT_FLOAT_EQ(get_local_entity_float_value(a, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 40.0f);
	EXPECT_EQ(get_local_entity_int_value(a, INT_TYPE_IN_USE), 1);
	EXPECT_FLOAT_EQ(importance_at(20, 20, SIDE_BLUE_FORCE), 1.0f);
	EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_ALIVE), 1);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(b, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), 70.0f);
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES), 2);
	// free sites start again from the total; the locks are taken again from the routes
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_FREE_LANDING_SITES), 6);
	// Still the value set before packing: unpacking left the lock alone.
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK), 7);

	// a stream of other keysites is refused
	destroy_local_entity_family(b);
	reset_entity_data_errors();
	open_unpack_buffer(buffer.data(), (int)buffer.size());
	// Takes the place of the destroyed FARP, so there are two keysites as before and only the
	// index in the stream fails to match.
	create_local_entity(ENTITY_TYPE_KEYSITE, 5000, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, red, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		KEYSITE_PORT, ENTITY_ATTR_END);
	unpack_keysite_states(PACK_MODE_SAVED_GAME);
	// A refused stream is reported through the overflow flag, the same one that marks a read past
	// the buffer's end.
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

// Writes the block by hand, because levels like these are easier to place in the stream directly
// than to reach through the keysite's own code.
TEST_F(KeysiteTest, ASavedSupplyLevelAboveFullOrNotANumberIsRefusedAndANegativeOneKept)
{
	entity *a = make_keysite(KEYSITE_AIRBASE, blue, 20.5f * 1024.0f, 20.5f * 1024.0f, 1, 40.0f);
	struct level_case
	{
		// Each refused row has one bad level, in either place. 100.5 sits just over the limit, and
		// NAN needs its own row because every ordered comparison with it is false, so a plain test
		// for more than 100 would let it pass.
		float ammo, fuel;
		bool refused;
	} cases[] = {
		{-10.0f, 100.0f, false},   // two pick-ups within one cycle
		{100.0f, -10.0f, false},
		{1e6f, 50.0f, true},
		{50.0f, 1e9f, true},
		{INFINITY, 50.0f, true},
		{50.0f, NAN, true},
		{100.5f, 50.0f, true},
	};
	for (const level_case &c : cases)
	{
		// The rows share one keysite and an accepted row overwrites its levels, so both go back to
		// 40, a value no row uses.
		set_local_entity_float_value(a, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 40.0f);
		set_local_entity_float_value(a, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, 40.0f);
		std::vector<unsigned char> buffer(4096);
		open_pack_buffer(buffer.data(), (int)buffer.size());
		// The order and widths have to match what unpack_keysite_states reads: the index, 32 bits
		// each for ammunition and fuel, then two flags of one bit.
		pack_entity_index(get_local_entity_index(a));
		for (float level : {c.ammo, c.fuel})
		{
			std::uint32_t bits;
			// Copies the float's bit pattern unchanged, so infinity and NAN reach the stream as
			// they are; converting the value to an integer would be undefined for them.
			std::memcpy(&bits, &level, sizeof bits);
			pack_unsigned_data((int)bits, 32);
		}
		pack_unsigned_data(1, 1);
		pack_unsigned_data(1, 1);
		close_pack_buffer();

		// Clears the errors of earlier rows, so the count of 1 below belongs to this row alone.
		reset_entity_data_errors();
		open_unpack_buffer(buffer.data(), (int)buffer.size());
		unpack_keysite_states(PACK_MODE_SAVED_GAME);
		EXPECT_EQ(get_unpack_buffer_overflow() != 0, c.refused) << c.ammo << " " << c.fuel;
		close_unpack_buffer();
		if (c.refused)
		{
			EXPECT_EQ(get_entity_data_error_count(), 1) << c.ammo << " " << c.fuel;
			EXPECT_NE(std::string(get_last_entity_data_error()).find("supply level"), std::string::npos);
			// Both levels are checked before either is stored. In the row with 50 and 1e9 the
			// ammunition is valid, yet it stays at 40 because the fuel is refused.
			EXPECT_FLOAT_EQ(get_local_entity_float_value(a, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 40.0f) << "left as it was";
			EXPECT_FLOAT_EQ(get_local_entity_float_value(a, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), 40.0f);
		}
		else
		{
			EXPECT_FLOAT_EQ(get_local_entity_float_value(a, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), c.ammo);
			EXPECT_FLOAT_EQ(get_local_entity_float_value(a, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), c.fuel);
		}
	}
}
