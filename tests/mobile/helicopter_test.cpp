// The helicopter type on the mobile world: creation, packing, the rotor sounds and
// run-down, the player's gunship switch and the server's check of a gunship request;
// and over the demo map with its objects: a route flown from take-off to landing, a
// crash that leaves a wreck, and rotors that turn, break and stay broken.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/platform/audio.h"
#include "engine/platform/paths.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// Both fixtures call this after the other world types are in place, so that the helicopter's
// functions and message responses are the ones left in the entity system's tables.
void install_helicopters(void)
{
	overload_helicopter_functions();
	overload_helicopter_message_responses();
}

// Makes a helicopter from a tagged attribute list, which must close with ENTITY_ATTR_END. The
// index -1 leaves the choice of index to the entity system; the rotor test further down passes a
// real one instead. The group may be null for a helicopter without one.
entity *create_helicopter(int sub_type, const vec3d &p, int side, entity *group, int state = OPERATIONAL_STATE_NAVIGATING, bool internal_waypoint = true)
{
	entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
		side, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, state, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_PARENT,
		LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
	// Tests that pack a helicopter pass false here, so that no bag waypoint hangs under it when it
	// is packed and destroyed.
	if (internal_waypoint)
		create_bag_child(BAG_WAYPOINT, LIST_TYPE_WAYPOINT, en);
	return en;
}

// Destroys just the entity it is given and does not walk its children, unlike what the name may
// suggest.
void destroy_bag_family(entity *en)
{
	destroy_local_entity(en);
}

// The stand-ins go with their helicopter as the real types will.
void install_bag_family_destroy(void)
{
	// Every comms model gets the entry, because tests here switch between server and client in the
	// middle of a run.
	for (int type : {BAG_WAYPOINT, BAG_PILOT, BAG_GROUP})
		for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
			fn_destroy_client_server_entity_family[type][model] = destroy_bag_family;
}

// Fixture for the tests that need no demo map. Gunship type 0 and side 1 are what the gunship
// switch compares a helicopter with, so a side 2 helicopter or a transport is unsuitable in these
// tests.
struct HelicopterTest : MobileTest
{
	void SetUp() override
	{
		MobileTest::SetUp();
		install_helicopters();
		install_bag_family_destroy();
		global_options.gunship_type = 0;
		global_options.player_side = 1;
	}
	void TearDown() override
	{
		// The gunship is a global that outlives the test. It is cleared before the base class
		// takes the world down, so that no pointer to a destroyed entity is left for the next
		// test.
		set_raw_gunship_entity(nullptr);
		MobileTest::TearDown();
	}
};

}  // namespace

TEST_F(HelicopterTest, ASideAndSubTypeComeFromTheGroupOnlyWhenNotGiven)
{
	entity *group = create_bag(BAG_GROUP);
	set_local_entity_int_value(group, INT_TYPE_SIDE, 2);
	// Neither side nor sub type is given here, so the side 2 must come from the group.
	entity *from_group = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(from_group, INT_TYPE_SIDE), 2);
	EXPECT_EQ(get_local_entity_parent(from_group, LIST_TYPE_MEMBER), group);
	// The same group of side 2 as above, but a side of 1 in the attributes wins over it.
	entity *given = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, {1000.0f, 100.0f, 1000.0f}, 1, group);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_SIDE), 1);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_ENTITY_SUB_TYPE), AIRCRAFT_UH60_BLACK_HAWK);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_DAMAGE_LEVEL), aircraft_database[AIRCRAFT_UH60_BLACK_HAWK].initial_damage_level);
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_OBJECT_3D_SHAPE), aircraft_database[AIRCRAFT_UH60_BLACK_HAWK].default_3d_shape);
	EXPECT_EQ(get_local_entity_parent(given, LIST_TYPE_UPDATE), get_update_entity());
	EXPECT_EQ(get_local_entity_int_value(given, INT_TYPE_TASK_TARGET_TYPE), 1541);
	// a shape without a visual range of its own is drawn out to 5000 m
	EXPECT_EQ(get_local_entity_float_value(given, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE), 5000.0f);
}

TEST_F(HelicopterTest, TheRotorSoundFollowsTheRotorSpeed)
{
	// The cases describe a ramp: silent up to 36, full from 45 and linear between. For 40.5 that
	// is (40.5 - 36) / 9 = 0.5, and for 44.1 it is 8.1 / 9 = 0.9. Above 45 the level stays at 1.
	const struct
	{
		float rpm, level;
	} cases[] = {{0.0f, 0.0f}, {36.0f, 0.0f}, {40.5f, 0.5f}, {44.1f, 0.9f}, {45.0f, 1.0f}, {100.0f, 1.0f}};
	for (const auto &c : cases)
		EXPECT_NEAR(get_helicopter_rotor_sound_level(c.rpm), c.level, 1e-5f) << c.rpm;
}

TEST_F(HelicopterTest, ALandedRotorRunsDownFromFullToRestInTwentySeconds)
{
	entity *en = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, {1000.0f, 0.0f, 1000.0f}, 1, nullptr, OPERATIONAL_STATE_LANDED);
	set_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, 100.0f);
	// With updates of one second, a run-down of 100 in twenty seconds takes 5 off at each call, so
	// ten calls leave 50.
	set_delta_time(1.0f);
	for (int s = 0; s < 10; s++)
		update_landed_helicopter_rotor_rpm(en);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM), 50.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_TAIL_ROTOR_RPM), 50.0f);
	// Ten more calls would reach zero exactly. The eleventh checks that the speed stops there and
	// does not go on to -5.
	for (int s = 0; s < 11; s++)
		update_landed_helicopter_rotor_rpm(en);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM), 0.0f);
	// in the air the rotor keeps its speed
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	set_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, 80.0f);
	update_landed_helicopter_rotor_rpm(en);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM), 80.0f);
}

TEST_F(HelicopterTest, AJoinTransferCarriesTheRotorInStepsOfSevenAndTheGunshipAsAnotherPlayers)
{
	const struct
	{
		// The packed speed is a whole number of sevens, rounded down: 100 becomes 14 * 7 = 98, 50
		// becomes 7 * 7 = 49, and 6 is less than one step and arrives as 0.
		float rpm, arrives;
	} cases[] = {{100.0f, 98.0f}, {6.0f, 0.0f}, {50.0f, 49.0f}};
	for (const auto &c : cases)
	{
		entity *en = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3000.0f, 150.0f, 4000.0f}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING, false);
		// The raw setter only names the gunship; the player value is set by hand on the next line,
		// without the rest of what the gunship switch does.
		set_raw_gunship_entity(en);
		set_local_entity_int_value(en, INT_TYPE_PLAYER, 1);
		set_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, c.rpm);
		set_local_entity_int_value(en, INT_TYPE_KILLS, 3);
		const int index = get_local_entity_index(en);
		unsigned char buffer[4096];
		open_pack_buffer(buffer, sizeof buffer);
		pack_local_entity_data(en, PACK_MODE_JOIN_TRANSFER);
		const int size = close_pack_buffer();
		// The gunship pointer is cleared before its entity goes. The helicopter must be destroyed
		// before unpacking, because the unpacked one is created again at the same index.
		set_raw_gunship_entity(nullptr);
		destroy_local_entity_family(en);

		// The buffer is opened with the packed size and not the array's, so reading more than was
		// written would show as an overflow.
		open_unpack_buffer(buffer, size);
		const int type = unpack_entity_type();
		ASSERT_EQ(type, ENTITY_TYPE_HELICOPTER);
		unpack_local_entity_data(nullptr, type, PACK_MODE_JOIN_TRANSFER);
		EXPECT_FALSE(get_unpack_buffer_overflow());
		close_unpack_buffer();
		entity *back = get_local_entity_from_index(index);
		ASSERT_EQ(get_local_entity_type(back), ENTITY_TYPE_HELICOPTER);
		EXPECT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_MAIN_ROTOR_RPM), c.arrives) << c.rpm;
		EXPECT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_TAIL_ROTOR_RPM), c.arrives);
		// Packed as 1, the local player, it arrives as 2: to the machine that joins, this gunship
		// is flown by somebody else.
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_PLAYER), 2);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_KILLS), 3);
		EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_UPDATE), get_update_entity());
		destroy_local_entity(back);
	}
}

TEST_F(HelicopterTest, AWeaponConfigurationNotOfTheGunshipsOwnIsRefusedFromAPeerOrASavedGame)
{
	entity *en = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3000.0f, 150.0f, 4000.0f}, 1, nullptr, OPERATIONAL_STATE_NAVIGATING, false);
	// The configuration the helicopter was created with. It must not be 0, or a refused value
	// could not be told from the case of no weapons.
	const int own = get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
	ASSERT_NE(own, 0);
	// from a peer: a server's to a client, a client's to the server
	struct peer_case
	{
		// The comms model of the receiving side. Both directions are tried, since a client and the
		// server each have to check what the other sends.
		int model;
		int config;
		bool taken;
	} cases[] = {
		{COMMS_MODEL_CLIENT, 81, false},   // the Talvenor's
		{COMMS_MODEL_CLIENT, 51, false},   // the eastern gunship's first
		{COMMS_MODEL_SERVER, 81, false},
		{COMMS_MODEL_CLIENT, 42, true},
		{COMMS_MODEL_SERVER, 47, true},
		{COMMS_MODEL_CLIENT, 0, true},     // no weapons at all
	};
	for (const peer_case &c : cases)
	{
		// The cases share one helicopter and build on each other. The first three are refused and
		// leave the configuration it was created with; after that 42, 47 and 0 are taken in turn.
		// A refusal must keep whatever was there before.
		const int before = get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
		set_comms_model(c.model);
		// The data flow is switched on only around the one call, to make the value count as
		// received from the other side, and is switched off again before the result is read.
		set_comms_data_flow(1);
		// Reset for each case, so that a refusal counts as exactly one error and an accepted value
		// as none.
		reset_entity_data_errors();
		set_client_server_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, c.config);
		set_comms_data_flow(0);
		set_comms_model(COMMS_MODEL_SERVER);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE), c.taken ? c.config : before) << c.config;
		EXPECT_EQ(get_entity_data_error_count(), c.taken ? 0 : 1) << c.config;
	}
	// every configuration the game gives its aircraft passes
	for (int sub_type = 0; sub_type < NUM_ENTITY_SUB_TYPE_AIRCRAFT; sub_type++)
	{
		// This guards against a check that is too strict: the default, air-to-air and
		// air-to-surface configurations of each aircraft in the database must be accepted for that
		// aircraft.
		const aircraft_data &row = aircraft_database[sub_type];
		for (int config : {row.default_weapon_config_type, row.air_to_air_weapon_config_type, row.air_to_surface_weapon_config_type})
			EXPECT_TRUE(check_aircraft_weapon_config_type(sub_type, config)) << sub_type << " " << config;
	}

	// a saved game carrying one refuses the stream
	set_local_entity_raw_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, 81);
	unsigned char buffer[4096];
	open_pack_buffer(buffer, sizeof buffer);
	pack_local_entity_data(en, PACK_MODE_SAVED_GAME);
	const int size = close_pack_buffer();
	// The helicopter goes before its own data is read back, so that its index is free for the
	// unpacked one.
	destroy_local_entity_family(en);
	reset_entity_data_errors();
	open_unpack_buffer(buffer, size);
	const int type = unpack_entity_type();
	ASSERT_EQ(type, ENTITY_TYPE_HELICOPTER);
	unpack_local_entity_data(nullptr, type, PACK_MODE_SAVED_GAME);
	// A refused value in a stream is reported through the overflow flag, the same one that running
	// out of data sets. A peer's bad value is just ignored, but a bad saved game is given up.
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	EXPECT_NE(std::string(get_last_entity_data_error()).find("weapon configuration 81"), std::string::npos) << get_last_entity_data_error();
}

TEST_F(HelicopterTest, TheGunshipSwitchTakesOnlyAFreeLiveGunshipOfThePlayersTypeAndSide)
{
	// Gunship and wingman share this group, so that the test can see which effects of the switch
	// reach the whole group.
	entity *group = create_bag(BAG_GROUP);
	entity *gunship = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3000.0f, 150.0f, 4000.0f}, 1, group);
	entity *wingman = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3100.0f, 150.0f, 4000.0f}, 1, group);
	entity *red = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3200.0f, 150.0f, 4000.0f}, 2, nullptr);
	entity *transport = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, {3300.0f, 150.0f, 4000.0f}, 1, nullptr);
	entity *pilot = create_bag_child(BAG_PILOT, LIST_TYPE_AIRCREW, gunship);
	// Gives the pilot a score of kills, so that the reset to 0 by the switch can be seen.
	set_local_entity_int_value(pilot, INT_TYPE_KILLS, 7);

	// One is of the wrong side and the other of the wrong type. A refused helicopter must neither
	// become the gunship nor be marked as a player's.
	for (entity *unsuitable : {red, transport})
	{
		set_gunship_entity(unsuitable);
		EXPECT_EQ(get_gunship_entity(), nullptr);
		EXPECT_EQ(get_local_entity_int_value(unsuitable, INT_TYPE_PLAYER), 0);
	}
	set_gunship_entity(gunship);
	ASSERT_EQ(get_gunship_entity(), gunship);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_PLAYER), 1);   // given 2, stored 1 here
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_WEAPONS_HOLD), 1);
	// Only the gunship was chosen, yet the wingman's weapons are held too: the switch acts on all
	// of the group.
	EXPECT_EQ(get_local_entity_int_value(wingman, INT_TYPE_WEAPONS_HOLD), 1);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP), 1);
	EXPECT_EQ(get_local_entity_int_value(pilot, INT_TYPE_KILLS), 0);
	// the same gunship again changes nothing
	set_gunship_entity(gunship);
	EXPECT_EQ(get_gunship_entity(), gunship);

	set_gunship_entity(wingman);   // a gunship without a pilot among its crew
	EXPECT_EQ(get_gunship_entity(), wingman);
	// Going straight from one gunship to another releases the first. No call with null is needed
	// in between.
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_PLAYER), 0);
	// Null gives the gunship up, and the weapons hold and the group's multiplayer mark are undone
	// with it.
	set_gunship_entity(nullptr);
	EXPECT_EQ(get_gunship_entity(), nullptr);
	EXPECT_EQ(get_local_entity_int_value(wingman, INT_TYPE_PLAYER), 0);
	EXPECT_EQ(get_local_entity_int_value(wingman, INT_TYPE_WEAPONS_HOLD), 0);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP), 0);
}

TEST_F(HelicopterTest, AClientsGunshipRequestIsMetOnlyForAFreeLiveGunshipOfItsTypeAndSide)
{
	entity *falxon = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3000.0f, 150.0f, 4000.0f}, 1, nullptr);
	entity *taken = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3100.0f, 150.0f, 4000.0f}, 1, nullptr);
	// The value 2 marks another player's helicopter, while 1 is the local player's.
	set_local_entity_int_value(taken, INT_TYPE_PLAYER, 2);
	entity *dead = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3200.0f, 150.0f, 4000.0f}, 1, nullptr);
	// Killed but not destroyed, so its index still leads to a helicopter and the request has to
	// look at whether it is alive.
	kill_local_entity(dead);
	entity *drask = create_helicopter(AIRCRAFT_MI28N_DRASK_B, {3300.0f, 150.0f, 4000.0f}, 2, nullptr);
	entity *drask_blue = create_helicopter(AIRCRAFT_MI28N_DRASK_B, {3300.0f, 150.0f, 4000.0f}, 1, nullptr);
	entity *transport = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, {3400.0f, 150.0f, 4000.0f}, 1, nullptr);
	// A live entity with a valid index but of another type, for the request that names something
	// other than a helicopter.
	entity *sector = get_local_entity_parent(falxon, LIST_TYPE_SECTOR);
	// Each row gives the gunship type of the client, the helicopter it asks for by index, and the
	// answer. Type 0 goes with side 1 and type 1 with side 2, which is why the side 1 helicopter
	// of type 1 is refused.
	const struct
	{
		int gunship_type;
		entity *asked;
		entity *given;
	} cases[] = {
		{0, falxon, falxon},
		{1, drask, drask},
		{1, falxon, nullptr},       // another type
		{0, taken, nullptr},        // another player's
		{0, dead, nullptr},
		{1, drask_blue, nullptr},   // the other side's gunship type
		{0, transport, nullptr},
		{0, sector, nullptr},       // not a helicopter
	};
	for (const auto &c : cases)
		EXPECT_EQ(find_requested_gunship(c.gunship_type, get_local_entity_index(c.asked)), c.given) << get_local_entity_index(c.asked);
	// An index far beyond the entities made here is answered with null.
	EXPECT_EQ(find_requested_gunship(0, 100000), nullptr);
	// Index 0 names no helicopter in particular. Of those of type 0 and side 1 one has a player
	// and one is dead, so falxon is the only one left to give.
	EXPECT_EQ(find_requested_gunship(0, 0), falxon);   // any free one
	set_gunship_entity(falxon);                          // the server's own player
	EXPECT_EQ(find_requested_gunship(0, get_local_entity_index(falxon)), nullptr);
	// With falxon taken too, a request for any gunship finds none.
	EXPECT_EQ(find_requested_gunship(0, 0), nullptr);
}

TEST_F(HelicopterTest, AKilledAiHelicopterIsDestroyedWhenItsDeathTimerRunsOutAndAGunshipStays)
{
	set_elevation_grid(0.0f);
	// The same death is played for an AI helicopter and for a player's, and only the end differs.
	for (int player : {0, 1})
	{
		entity *en = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, {3000.0f, 0.0f, 4000.0f}, 1, nullptr);
		set_local_entity_int_value(en, INT_TYPE_PLAYER, player);
		const int index = get_local_entity_index(en);
		kill_local_entity(en);
		// A kill only starts the dying; the state becomes dead later, when the crash is over.
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DYING);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_MAIN_ROTOR_DAMAGED), 1);
		// Sets the end state directly to skip the fall. Two updates of 1.5 s make 3 s against a
		// timer of 2 s: the first leaves 0.5 s and the second runs it out.
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DEAD);
		set_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER, 2.0f);
		set_delta_time(1.5f);
		update_server_helicopter(en);
		update_server_helicopter(en);
		if (player)
		{
			// For a player the timer stops at 0 and the entity stays, so en can still be read. The
			// AI helicopter is gone by now and en must not be used, so it is looked up by its
			// index.
			EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_HELICOPTER);
			EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER), 0.0f);
		}
		else
			EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
	}
}

// ---- over the demo map, with the generated objects ----

namespace {

// The demo files and what is loaded from them, made once for the whole suite. The folder guard is
// a member so that it exists before the constructor changes the working folder, and it is
// destroyed before the temporary folder, in reverse order of declaration.
struct demo_map_data
{
	temporary_folder root;
	current_folder_guard keep_folder;
	bool ready = false;

	demo_map_data()
	{
		std::string error;
		// On failure the object still exists with ready false, and each test then stops at the
		// assertion in SetUp instead of running on an empty map.
		if (!copy_demo_installation(root.path, {"objects", "terrain", "sounds"}, &error))
		{
			ADD_FAILURE() << error;
			return;
		}
		// The folder has to be changed before anything is loaded, because the paths below are
		// relative to it.
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		ready = load_3d_terrain("..\\common\\maps\\map1\\terrain") != 0;
		initialise_terrain_type_classes();
	}
	// This also runs after a constructor that returned early, so the unload calls must bear being
	// made with nothing loaded.
	~demo_map_data()
	{
		unload_3d_terrain();
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
	}
};

// Null except between the suite's set-up and tear-down.
std::unique_ptr<demo_map_data> demo_map;

// The route's waypoints answer as the waypoint entity will: reached within 40 m (the
// landing point within 3 m, touching down), then the next one; the take-off point turns
// the flight to navigating, the last but one to landing.
struct route_state
{
	// In flying order; a waypoint's place in this list decides how it answers, the first being the
	// take-off point and the last the landing point.
	std::vector<entity *> waypoints;
	std::vector<int> reached;
};

route_state route;

// Answers WAYPOINT_REACHED for the test's route and keeps the record of it. NONE lets the
// helicopter fly on towards the same point, REACHED sends it to the next and STOP ends the route.
int answer_route_waypoint(int, entity *waypoint, entity *helicopter, entity_argument_reader *args)
{
	// This is a squared distance, as its limits show: 9 is 3 m squared and 1600 is 40 m squared.
	const double s = read_entity_argument_float(args);
	size_t i = 0;
	while (i < route.waypoints.size() && route.waypoints[i] != waypoint)
		i++;
	// Waypoints outside the route come here too, such as the internal one that create_helicopter
	// makes of the same bag type, and get 0.
	if (i == route.waypoints.size())
		return 0;
	const bool last = i + 1 == route.waypoints.size();
	const float height = get_local_entity_float_value(helicopter, FLOAT_TYPE_RADAR_ALTITUDE);
	if (last)
	{
		// The altitude is that of the centre of gravity, so a helicopter on its wheels reads about
		// its height above ground and not 0. One metre is allowed on top.
		if (s < 9.0 && height < get_local_entity_float_value(helicopter, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE) + 1.0f)
		{
			route.reached.push_back((int)i);
			set_local_entity_int_value(helicopter, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
			// The landed helicopter leaves the waypoint's list, so that no further update steers
			// it to the landing point.
			delete_local_entity_from_parents_child_list(helicopter, LIST_TYPE_CURRENT_WAYPOINT);
			return WAYPOINT_RESULT_STOP;
		}
		return WAYPOINT_RESULT_NONE;
	}
	// The take-off point lies above the start, so being near it says little. The 40 m of height
	// keep the helicopter from turning to navigating just off the ground.
	if (s >= 1600.0 || (i == 0 && height < 40.0f))
		return WAYPOINT_RESULT_NONE;
	// The same point can be reported on several updates. It is noted once, so that the record can
	// be compared with the exact list of points.
	if (route.reached.empty() || route.reached.back() != (int)i)
		route.reached.push_back((int)i);
	if (i == 0)
		set_local_entity_int_value(helicopter, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	// With a route of four points this is point 2. With only two points it is point 0 again, and
	// the landing state then replaces the navigating one set just above.
	if (i + 2 == route.waypoints.size())
		set_local_entity_int_value(helicopter, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING);
	return WAYPOINT_RESULT_REACHED;
}

// Fixture over the loaded map. Terrain and objects are shared by the suite, while the entity world
// is built and taken down around each test.
struct HelicopterOverDemoMap : ::testing::Test
{
	static void SetUpTestSuite() { demo_map = std::make_unique<demo_map_data>(); }
	static void TearDownTestSuite() { demo_map.reset(); }

	void SetUp() override
	{
		ASSERT_TRUE(demo_map && demo_map->ready);
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		// The entity world takes its size from the loaded terrain, before any sectors are made.
		set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
		initialise_entity_system(8192);
		install_mobile_world_types();
		install_helicopters();
		install_bag_family_destroy();
		// Comes after the world types are installed, so that this answer replaces whatever they
		// put in the table for the bag waypoint.
		fn_notify_local_entity[BAG_WAYPOINT][WAYPOINT_REACHED] = answer_route_waypoint;
		create_local_only_entities(0);
		create_mobile_world_sectors(1);
		gametype = GAME_TYPE_FREE_FLIGHT;
		// A fixed seed and a fixed step of 1/15 s make each flight run the same way every time.
		// The loops below count time in these steps, 15 to the second.
		set_random_seed(1);
		set_delta_time(1.0f / 15.0f);
		route = {};
	}
	void TearDown() override
	{
		// Entities go before the system that holds them. The route is cleared as well, since its
		// waypoint pointers are dead after this.
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
		gametype = 0;
		route = {};
	}

	// Terrain below zero counts as zero, so heights over it are measured from the water's level.
	float ground(float x, float z) { return std::max(get_terrain_elevation(x, z, nullptr), 0.0f); }

	// A land point of the map near the fractions given.
	vec3d land_point(float fx, float fz)
	{
		// Moves east in steps of one hundredth of the map's width, up to about 0.3 of it, and
		// takes the first place higher than 1 m. From 0.3 it tries 0.3, 0.31, 0.32 and so on,
		// always at the same z.
		for (float step = 0.0f; step < 0.3f; step += 0.01f)
		{
			const float x = (fx + step) * terrain_3d_map.maximum_x, z = fz * terrain_3d_map.maximum_z;
			terrain_point_data data = {};
			get_terrain_elevation(x, z, &data);
			if (get_terrain_point_data_elevation(&data) > 1.0f)
				return {x, get_terrain_point_data_elevation(&data), z};
		}
		// No land was found, so the place first asked for is given back, at the water's level if
		// it is lower than that.
		return {fx * terrain_3d_map.maximum_x, ground(fx * terrain_3d_map.maximum_x, fz * terrain_3d_map.maximum_z), fz * terrain_3d_map.maximum_z};
	}
};

}  // namespace

TEST_F(HelicopterOverDemoMap, AnAiHelicopterTakesOffFliesItsRouteAndLandsThenCrashesWhenKilled)
{
	const vec3d start = land_point(0.3f, 0.4f);
	const vec3d finish = land_point(0.32f, 0.42f);
	entity *en = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, start, 1, nullptr, OPERATIONAL_STATE_TAKEOFF);
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	// The position is that of the centre of gravity, so it is raised by cg to put the wheels on
	// the ground and not into it.
	vec3d p = {start.x, start.y + cg, start.z};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);

	// up over the start, two legs above the ground, down over the landing point
	const float mid_x = (start.x + finish.x) * 0.5f + 400.0f, mid_z = (start.z + finish.z) * 0.5f;
	// The order matters to answer_route_waypoint: point 0 ends the take-off, point 2, which is 80
	// m over the landing place, starts the landing, and point 3 is on the ground itself.
	std::vector<vec3d> points = {{start.x, start.y + 60.0f, start.z}, {mid_x, ground(mid_x, mid_z) + 150.0f, mid_z},
		{finish.x, ground(finish.x, finish.z) + 80.0f, finish.z}, {finish.x, finish.y, finish.z}};
	entity *task = create_test_task(0, points);
	for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, 40.0f);
		route.waypoints.push_back(wp);
	}
	// The flight starts at the take-off point; after this the answers above move it along the
	// route.
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, route.waypoints[0], nullptr);
	set_entity_internal_waypoint(en, route.waypoints[0]);

	// the rotor spins up first; the helicopter stands until it turns at half speed
	update_server_helicopter(en);
	vec3d at;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_FLOAT_EQ(at.y, p.y);

	float highest = 0.0f;
	int updates = 0;
	// At most 600 s of flight, or 9000 updates, so that a helicopter that never lands fails the
	// test instead of hanging it.
	for (; updates < 15 * 600 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED; updates++)
	{
		update_server_helicopter(en);
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
		// Measured from the ground under the helicopter at that moment, so hills on the way do not
		// count as height flown.
		highest = std::max(highest, at.y - ground(at.x, at.z));
		ASSERT_TRUE(at.x >= 0.0f && at.x <= terrain_3d_map.maximum_x && at.z >= 0.0f && at.z <= terrain_3d_map.maximum_z);
	}
	ASSERT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDED) << updates << " updates";
	// Each point once and in order. A point skipped or reached out of turn would show here.
	EXPECT_EQ(route.reached, (std::vector<int>{0, 1, 2, 3}));
	EXPECT_GT(highest, 100.0f);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_LT(get_2d_range(&at, &finish), 3.0f);
	EXPECT_LT(at.y - finish.y, cg + 3.0f);
	// landed, its rotor runs down
	const float rpm = get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM);
	for (int i = 0; i < 15; i++)
		update_server_helicopter(en);
	EXPECT_NEAR(get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM), std::max(rpm - 5.0f, 0.0f), 0.01f);

	// off again and killed in the air: it falls, hits the ground and comes to rest
	route = {};
	const vec3d high = {finish.x, finish.y + 300.0f, finish.z};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &high);
	const vec3d moving = {20.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &moving);
	set_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, 90.0f);
	// It is still in the landed state from the flight, so it has to be put back to navigating for
	// the kill to happen in the air.
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	kill_local_entity(en);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
	const int index = get_local_entity_index(en);
	for (updates = 0; updates < 15 * 120 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD; updates++)
		update_server_helicopter(en);
	ASSERT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DEAD);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM), 0.0f);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	EXPECT_LT(at.y, ground(at.x, at.z) + 10.0f);
	vec3d motion;
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	EXPECT_EQ(get_3d_vector_magnitude(&motion), 0.0f);
	// the wreck lies until its death timer runs out, then goes
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_HELICOPTER);
	// Less than one step of 1/15 s, so the very next update runs the timer out. After it en is
	// gone and only the index may be used.
	set_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER, 0.01f);
	update_server_helicopter(en);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
}

// The rotor as the listener hears it, through the mixer: a chase listener 200 m east of
// the helicopter, facing north, so the helicopter is on its left.
namespace {

// The root mean square of each stereo channel, in sample units.
struct mixed_level
{
	double left, right;
};

// Places the listener east of the helicopter, or west for a negative distance, updates the sound
// effects for that place, mixes a piece of sound and measures it. The default length is 1/15 s, so
// one call for each update keeps the sound in step with the flight.
mixed_level hear_helicopter(entity *en, float east, int frames = PLATFORM_AUDIO_OUTPUT_RATE / 15)
{
	vec3d at;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &at);
	viewpoint listener = {};
	listener.position = {at.x + east, at.y, at.z};
	// The unit matrix is the level attitude facing north, with x to the right.
	listener.attitude[0][0] = listener.attitude[1][1] = listener.attitude[2][2] = 1.0f;
	set_sound_effect_listener(&listener);
	update_local_entity_sound_effects(&listener.position);
	// Two samples a frame, left and right in turn, so left is at the even places.
	std::vector<std::int16_t> mix((std::size_t)frames * 2);
	platform_mix_audio(mix.data(), frames);
	mixed_level level = {0.0, 0.0};
	for (int i = 0; i < frames; i++)
	{
		level.left += (double)mix[(std::size_t)(2 * i)] * mix[(std::size_t)(2 * i)];
		level.right += (double)mix[(std::size_t)(2 * i + 1)] * mix[(std::size_t)(2 * i + 1)];
	}
	level.left = std::sqrt(level.left / frames);
	level.right = std::sqrt(level.right / frames);
	return level;
}

}  // namespace

TEST_F(HelicopterOverDemoMap, TheMixedSoundOfAFlightHoldsTheRotorFromWhereTheListenerIs)
{
	// Must come before the sound is initialised. Without a device the test itself draws the sound
	// by calling the mixer.
	platform_set_audio_without_device(true);
	initialise_game_sound();
	ASSERT_TRUE(get_game_sound_enabled());
	// The options are global to the program, so the test puts them back when it is done.
	const std::uint32_t saved_options = global_options.option_flags;
	global_options.option_flags |= GLOBAL_OPTION_SOUND_EFFECTS;

	const vec3d start = land_point(0.3f, 0.4f);
	entity *en = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, start, 1, nullptr, OPERATIONAL_STATE_TAKEOFF);
	const float cg = get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	vec3d p = {start.x, start.y + cg, start.z};
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	// as the campaign makes it
	create_helicopter_rotor_sounds(en);
	const float away_x = start.x + 1200.0f;
	std::vector<vec3d> points = {{start.x, start.y + 60.0f, start.z}, {away_x, ground(away_x, start.z) + 150.0f, start.z}};
	entity *task = create_test_task(0, points);
	for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, 40.0f);
		route.waypoints.push_back(wp);
	}
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, route.waypoints[0], nullptr);
	set_entity_internal_waypoint(en, route.waypoints[0]);

	// standing with the rotor at rest: nothing to hear
	update_server_helicopter(en);
	mixed_level level = hear_helicopter(en, 200.0f);
	EXPECT_EQ(level.left, 0.0);
	EXPECT_EQ(level.right, 0.0);

	// the rotor spins up and the flight goes on: heard on the left all the way
	double loudest = 0.0;
	int heard = 0, frames = 0;
	// Ends after 60 s at the latest, or sooner if both points are reached; where the flight gets
	// to is not checked.
	for (; frames < 15 * 60 && route.reached.size() < 2; frames++)
	{
		update_server_helicopter(en);
		level = hear_helicopter(en, 200.0f);
		// Only from 45 on is the rotor sound at its full level, so the slower spin-up is left out
		// of the checks.
		if (get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM) >= 45.0f)
		{
			EXPECT_GT(level.left, 100.0) << frames;
			EXPECT_LT(level.right, level.left * 0.05) << frames;
			heard++;
		}
		loudest = std::max(loudest, level.left);
	}
	// The checks in the loop run only above that speed. This makes sure they ran for more than ten
	// seconds of flight and did not pass by never being reached.
	EXPECT_GT(heard, 15 * 10);
	EXPECT_GT(loudest, 100.0);

	// fainter farther off
	const double near_level = hear_helicopter(en, 200.0f).left;
	const double far_level = hear_helicopter(en, 600.0f).left;
	EXPECT_GT(far_level, 0.0);
	EXPECT_LT(far_level, near_level * 0.8);

	// on its right from the other side, and out of its range too far away
	level = hear_helicopter(en, -200.0f);
	EXPECT_GT(level.right, 100.0);
	EXPECT_LT(level.left, level.right * 0.05);
	level = hear_helicopter(en, 4000.0f);
	EXPECT_EQ(level.left, 0.0);
	EXPECT_EQ(level.right, 0.0);

	// with the effects switched off (the options screen stops what plays) nothing starts again
	global_options.option_flags &= ~(std::uint32_t)GLOBAL_OPTION_SOUND_EFFECTS;
	// Stops what is already playing. The next call updates the effects again, and the cleared flag
	// must keep them from restarting.
	stop_local_entity_sound_channels();
	level = hear_helicopter(en, 200.0f);
	EXPECT_EQ(level.left, 0.0);
	global_options.option_flags = saved_options;

	route = {};
	// The channels go before the samples are freed, since they play from them.
	destroy_all_sound_channels();
	deinitialise_game_sound();
	free_sound_samples();
	reset_game_sound();
	deinitialise_sound_system();
	platform_set_audio_without_device(false);
}

TEST_F(HelicopterOverDemoMap, RotorsTurnWithTheirSpeedBreakTheSameWayAndABrokenTailRotorStaysHidden)
{
	const vec3d p = {3000.0f, 500.0f, 3000.0f};
	entity *a = create_helicopter(AIRCRAFT_AH64D_FALXON_LONGBOW, p, 1, nullptr);
	// The lambda below holds this variable by reference, so when it is later pointed at the second
	// helicopter's object, visible() looks at that one.
	object_3d_instance *inst = static_cast<object_3d_instance *>(get_local_entity_ptr_value(a, PTR_TYPE_INSTANCE_3D_OBJECT));
	ASSERT_NE(inst, nullptr);
	// Makes sure the object has these parts at all, or the checks for hidden ones would pass with
	// nothing to hide.
	ASSERT_GT(count_sub_object_type(inst, ROTOR_SUB_OBJECT_BLADE), 0);
	ASSERT_GT(count_sub_object_type(inst, ROTOR_SUB_OBJECT_TAIL_BLADES) + count_sub_object_type(inst, ROTOR_SUB_OBJECT_TAIL_DISC), 0);
	auto visible = [&](int type) {
		object_3d_sub_object_search_data found;
		int n = 0;
		// Adds up the flag bits themselves, so the sum is a number of parts only while the flag's
		// value is 1. The last check of this test relies on that.
		for (int i = 0; find_sub_object_type(inst, type, i, &found) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
			n += found.result_sub_object->flags & SUB_OBJECT_INSTANCE_VISIBLE;
		return n;
	};
	set_delta_time(0.1f);
	// in flight at 30 % an AI rotor is a blurred disc; landed the blades show
	set_local_entity_float_value(a, FLOAT_TYPE_MAIN_ROTOR_RPM, 30.0f);
	animate_helicopter_main_rotors(a, 1);
	EXPECT_GT(visible(ROTOR_SUB_OBJECT_DISC), 0);
	EXPECT_EQ(visible(ROTOR_SUB_OBJECT_BLADE), 0);
	set_local_entity_int_value(a, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	animate_helicopter_main_rotors(a, 1);
	EXPECT_EQ(visible(ROTOR_SUB_OBJECT_DISC), 0);
	EXPECT_GT(visible(ROTOR_SUB_OBJECT_BLADE), 0);

	// the same entity index breaks the same way: a second helicopter made at that index
	const int index = get_local_entity_index(a);
	// Setting the flag is enough to break the rotor: the segments are read right after it, with no
	// call to the damage function.
	set_local_entity_int_value(a, INT_TYPE_MAIN_ROTOR_DAMAGED, 1);
	std::vector<int> pattern;
	object_3d_sub_object_search_data found;
	// Segments are noted in search order, 0 for a hidden one, so the two patterns can be compared
	// place by place.
	for (int i = 0; find_sub_object_type(inst, ROTOR_SUB_OBJECT_SEGMENT, i, &found) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
		pattern.push_back(found.result_sub_object->flags & SUB_OBJECT_INSTANCE_VISIBLE);
	EXPECT_NE(std::count(pattern.begin(), pattern.end(), 0), 0);
	// Frees the index for the second helicopter. From here until it is set again, inst points to
	// an object that is gone.
	destroy_local_entity_family(a);
	entity *b = create_local_entity(ENTITY_TYPE_HELICOPTER, index, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, 0, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
		1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_END);
	inst = static_cast<object_3d_instance *>(get_local_entity_ptr_value(b, PTR_TYPE_INSTANCE_3D_OBJECT));
	// The function returns how many segments it hid, which must equal the zeros in the first
	// pattern.
	EXPECT_EQ(damage_helicopter_main_rotors(b), (int)std::count(pattern.begin(), pattern.end(), 0));
	std::vector<int> again;
	for (int i = 0; find_sub_object_type(inst, ROTOR_SUB_OBJECT_SEGMENT, i, &found) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
		again.push_back(found.result_sub_object->flags & SUB_OBJECT_INSTANCE_VISIBLE);
	EXPECT_EQ(again, pattern);

	// a broken tail rotor is not shown again by the next frames
	set_local_entity_float_value(b, FLOAT_TYPE_TAIL_ROTOR_RPM, 100.0f);
	animate_helicopter_tail_rotors(b);
	EXPECT_GT(visible(ROTOR_SUB_OBJECT_TAIL_DISC) + visible(ROTOR_SUB_OBJECT_TAIL_BLADES), 0);
	set_local_entity_int_value(b, INT_TYPE_TAIL_ROTOR_DAMAGED, 1);
	// Animating is what showed the tail rotor above at this same speed, so several frames are run
	// to see that the damage flag holds it back.
	for (int frame = 0; frame < 3; frame++)
		animate_helicopter_tail_rotors(b);
	EXPECT_EQ(visible(ROTOR_SUB_OBJECT_TAIL_DISC) + visible(ROTOR_SUB_OBJECT_TAIL_BLADES), 0);
	// restored, the tail rotor turns again
	restore_helicopter_rotors(b);
	EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_MAIN_ROTOR_DAMAGED), 0);
	animate_helicopter_tail_rotors(b);
	EXPECT_GT(visible(ROTOR_SUB_OBJECT_TAIL_DISC) + visible(ROTOR_SUB_OBJECT_TAIL_BLADES), 0);
	// All segments are back, including those hidden by the damage to the main rotor.
	EXPECT_EQ(visible(ROTOR_SUB_OBJECT_SEGMENT), count_sub_object_type(inst, ROTOR_SUB_OBJECT_SEGMENT));
}

TEST_F(HelicopterOverDemoMap, ACrippledHelicopterFallsAndIsKilledAtTheGroundAndAClientCrashesOnlyWhatTheServerKilled)
{
	const vec3d ground_point = land_point(0.3f, 0.4f);
	set_delta_time(1.0f / 15.0f);
	// the server: below 15 % of its hit points it falls while still alive, and dies on impact
	entity *crippled = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, {ground_point.x, ground_point.y + 40.0f, ground_point.z}, 1, nullptr);
	// A tenth of the full hit points, and so under the 15 % limit, but not 0: the helicopter is
	// still alive at the start.
	set_local_entity_int_value(crippled, INT_TYPE_DAMAGE_LEVEL, get_local_entity_int_value(crippled, INT_TYPE_INITIAL_DAMAGE_LEVEL) / 10);
	set_local_entity_float_value(crippled, FLOAT_TYPE_MAIN_ROTOR_RPM, 90.0f);
	vec3d at = {};
	// Runs until impact kills it, for ten seconds at most. No kill call is made here, so the death
	// can only come from the update.
	for (int i = 0; i < 15 * 10 && get_local_entity_int_value(crippled, INT_TYPE_ALIVE); i++)
		update_server_helicopter(crippled);
	get_local_entity_vec3d(crippled, VEC3D_TYPE_POSITION, &at);
	EXPECT_EQ(get_local_entity_int_value(crippled, INT_TYPE_ALIVE), 0);
	EXPECT_LT(at.y, ground_point.y + 5.0f);
	EXPECT_LT(get_local_entity_float_value(crippled, FLOAT_TYPE_MAIN_ROTOR_RPM), 90.0f);

	// a client: a crippled helicopter flies on until the server's kill comes; killed, it
	// crashes and comes to rest, and its death timer never destroys it there
	entity *en = create_helicopter(AIRCRAFT_UH60_BLACK_HAWK, {ground_point.x + 200.0f, ground_point.y + 40.0f, ground_point.z}, 1, nullptr);
	set_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL, get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL) / 10);
	// The helicopter is made while still the server and only then handed to the client's update.
	set_comms_model(COMMS_MODEL_CLIENT);
	// One second with the same damage that brings the other one down on the server. The client
	// must not decide the death for itself.
	for (int i = 0; i < 15; i++)
		update_client_helicopter(en);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	// Does what the server's kill would do; only after it may the client's helicopter crash.
	kill_local_entity(en);
	const int index = get_local_entity_index(en);
	for (int i = 0; i < 15 * 60 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD; i++)
		update_client_helicopter(en);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DEAD);
	// A timer at 0 would end an AI wreck on the server. On a client the entity has to stay until
	// the server removes it.
	set_local_entity_float_value(en, FLOAT_TYPE_DEATH_TIMER, 0.0f);
	update_client_helicopter(en);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_HELICOPTER);
	// Back to the server's model before TearDown destroys the entities.
	set_comms_model(COMMS_MODEL_SERVER);
}
