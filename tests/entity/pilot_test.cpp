// Pilots: creation on the force's and the aircraft's lists, names kept to their buffers
// from setters and streams, the player's pilot switch keeping the kills, the player flag
// across a join, and the top-10 kills table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/global/game_state.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The defaults must go in first, because the pilot's own functions and responses then replace some
// of them; in the other order the defaults would overwrite the pilot's. Call it again after
// reinitialise and before a pilot is created or unpacked.
void install_pilot_rows(void)
{
	install_default_entity_functions(ENTITY_TYPE_PILOT);
	install_default_entity_message_responses(ENTITY_TYPE_PILOT);
	overload_pilot_functions();
	overload_pilot_message_responses();
}

// Fixture with a small world: a session, a blue and a red force under it, and the sector grid. The
// three pointers belong to the current world and are stale after reinitialise, so a test that
// rebuilds the world has to set them again.
struct PilotTest : EntityTest
{
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;
	int saved_gametype = 0;

	void SetUp() override
	{
		EntityTest::SetUp();
		saved_gametype = gametype;
		// A free flight keeps no kills table, so setting kills in a test doesn't fill it behind
		// the test's back. The old game type is a global and is put back in TearDown.
		gametype = GAME_TYPE_FREE_FLIGHT;
		create_sector_grid();
		install_pilot_rows();
		make_root();
	}

	void TearDown() override
	{
		// This must come before the base class clears the entities, because letting go of the
		// player's pilot writes to that pilot: its kills and unique id are reset.
		set_player_pilot_entity(nullptr);
		gametype = saved_gametype;
		EntityTest::TearDown();
	}

	// Also called in the middle of a test, when a saved game is to be unpacked into a new world
	// that must already have its session and forces.
	void make_root(void)
	{
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
	}

	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	// Makes a pilot on the force's list, with its side read from the force so that the two agree.
	// For player, 0 is a pilot of no player, 1 this machine's own and 2 another machine's. With an
	// aircraft the pilot also joins its aircrew list; that needs a second parent in the attribute
	// list, hence the two calls. Each list must finish with ENTITY_ATTR_END.
	entity *make_pilot(entity *force, int player, int kills, const char *name, entity *aircraft = nullptr)
	{
		const int side = get_local_entity_int_value(force, INT_TYPE_SIDE);
		if (aircraft)
			return create_local_entity(ENTITY_TYPE_PILOT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_PILOT, force, ENTITY_ATTR_PARENT, LIST_TYPE_AIRCREW,
				aircraft, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_PLAYER, player, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_KILLS, kills, ENTITY_ATTR_STRING, STRING_TYPE_PILOTS_NAME, name, ENTITY_ATTR_END);
		return create_local_entity(ENTITY_TYPE_PILOT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_PILOT, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_PLAYER, player, ENTITY_ATTR_INT_VALUE, INT_TYPE_KILLS, kills, ENTITY_ATTR_STRING, STRING_TYPE_PILOTS_NAME,
			name, ENTITY_ATTR_END);
	}
};

std::string name_of(entity *pilot)
{
	return get_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME);
}

}  // namespace

TEST_F(PilotTest, APilotJoinsItsForceAndTakesItsAircraftsPosition)
{
	entity *aircraft = create_test_thing();
	get_test_thing(aircraft)->position = {1200.0f, 300.0f, 4500.0f};
	entity *pilot = make_pilot(blue, 0, 0, "Smith", aircraft);
	EXPECT_EQ(get_local_entity_parent(pilot, LIST_TYPE_PILOT), blue);
	EXPECT_EQ(get_local_entity_parent(pilot, LIST_TYPE_AIRCREW), aircraft);
	vec3d position;
	get_local_entity_vec3d(pilot, VEC3D_TYPE_POSITION, &position);
	EXPECT_FLOAT_EQ(position.x, 1200.0f);
	EXPECT_FLOAT_EQ(position.z, 4500.0f);
	// A pilot may be created with no force, no aircraft and no name. It is then called UNKNOWN,
	// and with no aircraft to take a position from it reports the middle of the map.
	entity *plain = create_local_entity(ENTITY_TYPE_PILOT, -1, ENTITY_ATTR_END);
	EXPECT_EQ(name_of(plain), "UNKNOWN");
	get_local_entity_vec3d(plain, VEC3D_TYPE_POSITION, &position);
	EXPECT_FLOAT_EQ(position.x, middle_map_x);
}

TEST_F(PilotTest, NamesAreCutToTheirBufferAndAlwaysEnded)
{
	const std::string long_name(400, 'x');
	struct name_case
	{
		const char *label;
		std::string given;
		std::string kept;
	};
	// The setter and copy_pilot_name both keep up to 256 characters, one more than a packed text
	// carries. A 400-character name is cut to 256 without an error, and exactly 256 pass whole.
	const name_case cases[] = {
		{"short", "Jones", "Jones"},
		{"exactly the limit", std::string(256, 'a'), std::string(256, 'a')},
		{"past the limit", long_name, std::string(256, 'x')},
		{"empty", "", ""},
	};
	for (const name_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		entity *pilot = make_pilot(blue, 0, 0, "UNKNOWN");
		set_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME, c.given.c_str());
		EXPECT_EQ(name_of(pilot), c.kept);
		char buffer[PILOT_NAME_SIZE];
		// Filling the buffer with 'z' makes a missing end visible: without one, the string built
		// from the buffer would run on into the filling.
		std::fill(buffer, buffer + sizeof buffer, 'z');
		copy_pilot_name(buffer, c.given.c_str());
		EXPECT_EQ(std::string(buffer), c.kept);
	}
	char buffer[PILOT_NAME_SIZE];
	// A null name is allowed and gives an empty text.
	copy_pilot_name(buffer, nullptr);
	EXPECT_STREQ(buffer, "");
}

TEST_F(PilotTest, SwitchingThePlayersPilotEmptiesTheOldAndCarriesTheKills)
{
	entity *aircraft = create_test_thing();
	entity *first = make_pilot(blue, 0, 0, "UNKNOWN", aircraft);
	entity *second = make_pilot(blue, 0, 0, "UNKNOWN");
	set_player_pilot_entity(first);
	EXPECT_EQ(get_player_pilot_entity(), first);
	// the setter is given 2, and this machine's own pilot keeps 1
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_PLAYER), 1);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_UNIQUE_ID), (int)get_direct_play_player_id());
	set_local_entity_int_value(first, INT_TYPE_KILLS, 6);
	set_local_entity_int_value(first, INT_TYPE_DIFFICULTY_LEVEL, 2);

	// The switch works on both pilots. The old one drops to player 0 with its kills and difficulty
	// cleared, and its unique id falls back to the index of its aircraft. The new one takes over
	// the 6 kills and becomes player 1.
	set_player_pilot_entity(second);
	EXPECT_EQ(get_player_pilot_entity(), second);
	EXPECT_EQ(name_of(first), "UNKNOWN");
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_PLAYER), 0);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_KILLS), 0);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_DIFFICULTY_LEVEL), 0);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_UNIQUE_ID), get_local_entity_index(aircraft));
	EXPECT_EQ(get_local_entity_int_value(second, INT_TYPE_KILLS), 6);
	EXPECT_EQ(get_local_entity_int_value(second, INT_TYPE_PLAYER), 1);

	// a 2 given to any other pilot stays 2; leaving the gunship keeps no kills
	set_local_entity_int_value(first, INT_TYPE_PLAYER, 2);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_PLAYER), 2);
	// With no new pilot to receive them, the kills are dropped. The second pilot has no aircraft,
	// so its unique id becomes -1 rather than an index.
	set_player_pilot_entity(nullptr);
	EXPECT_EQ(get_player_pilot_entity(), nullptr);
	EXPECT_EQ(get_local_entity_int_value(second, INT_TYPE_KILLS), 0);
	EXPECT_EQ(get_local_entity_int_value(second, INT_TYPE_UNIQUE_ID), -1);
}

TEST_F(PilotTest, DestroyingThePlayersPilotForgetsIt)
{
	entity *pilot = make_pilot(red, 0, 3, "UNKNOWN");
	set_player_pilot_entity(pilot);
	// Destroying the entity must also clear the global player pilot. Otherwise it would go on
	// pointing at a freed record, and the next switch would write into it. The pilot has to leave
	// its force's list as well.
	destroy_local_entity(pilot);
	EXPECT_EQ(get_player_pilot_entity(), nullptr);
	EXPECT_EQ(get_local_entity_first_child(red, LIST_TYPE_PILOT), nullptr);
}

// Packs the world, tears it down, builds a bare one and unpacks into it, first as a join and then
// as a saved game. The second round packs what the first one unpacked, so the order of the modes
// matters.
TEST_F(PilotTest, AJoinTransferShowsTheOwnersPlayerAsAnotherMachines)
{
	entity *own = make_pilot(blue, 0, 4, "UNKNOWN");
	set_player_pilot_entity(own);
	set_local_entity_string(own, STRING_TYPE_PILOTS_NAME, std::string(300, 'n').c_str());
	set_local_entity_int_value(own, INT_TYPE_KILLS, 4);
	set_local_entity_int_value(own, INT_TYPE_DIFFICULTY_LEVEL, 3);
	entity *other = make_pilot(red, 2, -5, "Ivanov");
	// The indices are kept because the entity pointers die with the old world; an unpacked entity
	// comes back at the index it was packed from.
	const int own_index = get_local_entity_index(own), other_index = get_local_entity_index(other);

	for (int mode : {PACK_MODE_JOIN_TRANSFER, PACK_MODE_SAVED_GAME})
	{
		SCOPED_TRACE(mode);
		std::vector<unsigned char> buffer(1 << 20);
		// The size goes in as the room in the buffer and is used afterwards as the length of the
		// stream to unpack.
		int size = (int)buffer.size();
		ASSERT_EQ(pack_session(buffer.data(), &size, mode), 0);
		// This must wait until the world is packed. Letting go of the pilot resets its kills, so
		// an earlier call would put 0 in the stream instead of 4.
		set_player_pilot_entity(nullptr);
		reinitialise();
		install_pilot_rows();
		create_local_only_entities(mode == PACK_MODE_JOIN_TRANSFER ? 1 : 0);
		// The new world needs the pilot's functions and the sector grid before anything is
		// unpacked. For a saved game it also needs the session and forces; a join brings those in
		// its stream.
		create_sector_grid();
		if (mode == PACK_MODE_SAVED_GAME)
			make_root();
		ASSERT_EQ(unpack_session(buffer.data(), size, mode), 0) << get_last_entity_data_error();
		entity *joined = get_local_entity_from_index(own_index);
		ASSERT_EQ(get_local_entity_type(joined), ENTITY_TYPE_PILOT);
		// the stream carries 255 characters of the name
		EXPECT_EQ(name_of(joined), std::string(255, 'n'));
		EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_KILLS), 4);
		EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_SIDE), SIDE_BLUE_FORCE);
		entity *ivanov = get_local_entity_from_index(other_index);
		EXPECT_EQ(get_local_entity_int_value(ivanov, INT_TYPE_KILLS), -5);
		EXPECT_EQ(get_local_entity_type(get_local_entity_parent(ivanov, LIST_TYPE_PILOT)), ENTITY_TYPE_FORCE);
		if (mode == PACK_MODE_JOIN_TRANSFER)
		{
			// The owner's machine holds 1 for its own pilot, but on the joining machine that
			// player is someone else's, so it must arrive as 2. A pilot that was already 2 stays
			// 2.
			EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_PLAYER), 2);
			EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_DIFFICULTY_LEVEL), 3);
			EXPECT_EQ(get_local_entity_int_value(ivanov, INT_TYPE_PLAYER), 2);
			// the joining machine packs the world again for the saved-game round
			session = session_entity;
			blue = get_local_force_entity(SIDE_BLUE_FORCE);
			red = get_local_force_entity(SIDE_RED_FORCE);
		}
		else
		{
			// a saved game brings the pilots back as no one's
			EXPECT_EQ(get_local_entity_int_value(joined, INT_TYPE_PLAYER), 0);
			EXPECT_EQ(get_local_entity_int_value(ivanov, INT_TYPE_PLAYER), 0);
		}
	}
}

TEST_F(PilotTest, AnUnendedNameInAStreamSpoilsTheStreamAndEndsTheName)
{
	entity *pilot = make_pilot(blue, 0, 1, "Brown");
	const int index = get_local_entity_index(pilot);
	std::vector<unsigned char> buffer(4096);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(pilot, PACK_MODE_JOIN_TRANSFER);
	// The bit count has to be read before the close, as it is 0 once no buffer is open. Below it
	// is rounded up to whole bytes.
	const int bits = get_pack_buffer_bit_size();
	close_pack_buffer();
	// The pilot goes so that its index is free and the stream can create it there again.
	destroy_local_entity(pilot);

	open_unpack_buffer(buffer.data(), (bits + 7) / 8);
	// pack_local_entity_data writes the entity type first, but unpack_local_entity_data expects it
	// to have been read already and passed in. A caller that skips this read leaves the stream out
	// of step.
	EXPECT_EQ(unpack_entity_type(), ENTITY_TYPE_PILOT);
	unpack_local_entity_data(nullptr, ENTITY_TYPE_PILOT, PACK_MODE_JOIN_TRANSFER);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	entity *good = get_local_entity_from_index(index);
	ASSERT_EQ(get_local_entity_type(good), ENTITY_TYPE_PILOT);
	EXPECT_EQ(name_of(good), "Brown");
	destroy_local_entity(good);

	// a stream of 'q's where the name is: cut, ended, and the stream refused
	std::vector<unsigned char> noise(4096, 0);
	// The fields in front of the name are packed properly, in the order the pilot's unpacker reads
	// them, so that the run of 'q's starts exactly where the name does.
	open_pack_buffer(noise.data(), (int)noise.size());
	pack_entity_type(ENTITY_TYPE_PILOT);
	pack_entity_index(index);
	pack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE, 0);
	for (int i = 0; i < 400; i++)
		pack_unsigned_data('q', CHAR_VALUE_PACK_SIZE);
	close_pack_buffer();
	// The whole 4096 bytes are offered, far more than the 400 characters fill, so the overflow
	// expected below doesn't come from reaching the end of the buffer.
	open_unpack_buffer(noise.data(), (int)noise.size());
	EXPECT_EQ(unpack_entity_type(), ENTITY_TYPE_PILOT);
	unpack_local_entity_data(nullptr, ENTITY_TYPE_PILOT, PACK_MODE_JOIN_TRANSFER);
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	// The pilot is still created when its stream is spoilt. It keeps the first 255 characters, and
	// the parents, which are read after the name, come out as null, so it is on no force's and no
	// aircraft's list.
	entity *spoilt = get_local_entity_from_index(index);
	ASSERT_EQ(get_local_entity_type(spoilt), ENTITY_TYPE_PILOT);
	EXPECT_EQ(name_of(spoilt), std::string(255, 'q'));
	EXPECT_EQ(get_local_entity_parent(spoilt, LIST_TYPE_PILOT), nullptr);
	EXPECT_EQ(get_local_entity_parent(spoilt, LIST_TYPE_AIRCREW), nullptr);
}

TEST_F(PilotTest, TheKillsTableKeepsTheTenBestPlayers)
{
	// The rebuild returns the number of rows it filled. With none filled there is no leader and
	// the name is null, which a caller must check before using it.
	EXPECT_EQ(rebuild_pilot_kills_table(), 0);
	EXPECT_EQ(get_pilot_kills_table_leader(), nullptr);
	// pilots of no player never count
	make_pilot(blue, 0, 99, "Nobody");
	EXPECT_EQ(rebuild_pilot_kills_table(), 0);

	// Twelve players compete for ten rows, so the two lowest, with 1 and 0 kills, fall out. i % 3
	// mixes this machine's player with those of others, and both kinds count. i % 2 puts odd
	// numbers in the red force: the 30 kills of pilot 9 are red, the 25 of pilot 4 blue.
	const int kills[12] = {3, 17, 0, 8, 25, 1, 12, 5, 9, 30, 2, 14};
	for (int i = 0; i < 12; i++)
		make_pilot(i % 2 ? red : blue, i % 3 ? 2 : 1, kills[i], ("Pilot " + std::to_string(i)).c_str());
	EXPECT_EQ(rebuild_pilot_kills_table(), 10);
	const int best[10] = {30, 25, 17, 14, 12, 9, 8, 5, 3, 2};
	for (int i = 0; i < 10; i++)
	{
		EXPECT_EQ(pilot_kills_table[i].valid, 1) << i;
		EXPECT_EQ(pilot_kills_table[i].kills, best[i]) << i;
	}
	EXPECT_STREQ(get_pilot_kills_table_leader(), "Pilot 9");
	EXPECT_EQ(pilot_kills_table[0].side, SIDE_RED_FORCE);
	EXPECT_EQ(pilot_kills_table[1].side, SIDE_BLUE_FORCE);
	clear_pilot_kills_table();
	EXPECT_EQ(get_pilot_kills_table_leader(), nullptr);
}

TEST_F(PilotTest, APlayersKillInADeathmatchRebuildsTheTable)
{
	entity *a = make_pilot(blue, 2, 1, "Able");
	entity *b = make_pilot(red, 2, 2, "Baker");
	// a free flight keeps no table
	set_local_entity_int_value(a, INT_TYPE_KILLS, 5);
	EXPECT_EQ(get_pilot_kills_table_leader(), nullptr);
	// In these two game types the kills setter rebuilds the table itself; the test never calls
	// rebuild_pilot_kills_table.
	for (int type : {GAME_TYPE_NO_MENU_ENTRY, GAME_TYPE_SPECIAL})
	{
		SCOPED_TRACE(type);
		gametype = type;
		// Able goes back to 1 first, or its score from the round before would still beat Baker's.
		// Adding the type gives Baker a different score in each round, so the setter has a real
		// change to act on.
		set_local_entity_int_value(a, INT_TYPE_KILLS, 1);
		set_local_entity_int_value(b, INT_TYPE_KILLS, 7 + type);
		EXPECT_STREQ(get_pilot_kills_table_leader(), "Baker");
		set_local_entity_int_value(a, INT_TYPE_KILLS, 20 + type);
		EXPECT_STREQ(get_pilot_kills_table_leader(), "Able");
		// The table is global and outlives the pilots, so it is emptied before the next round and
		// the next test.
		clear_pilot_kills_table();
	}
}

TEST_F(PilotTest, TheBlinkTimerKeepsItsFraction)
{
	// Only the part after the point is kept: 2.75 becomes 0.75, while a value already below 1 is
	// unchanged.
	set_pilot_blink_timer(2.75f);
	EXPECT_FLOAT_EQ(get_pilot_blink_timer(), 0.75f);
	set_pilot_blink_timer(0.25f);
	EXPECT_FLOAT_EQ(get_pilot_blink_timer(), 0.25f);
}

// Saved games and peers rely on every bit: the bytes were made by the packer before its
// fields became a table of rows.
TEST_F(PilotTest, APilotPacksTheBytesSavedGamesAndPeersRelyOn)
{
	// The values differ from field to field, so that two fields swapped, or one packed at another
	// width, would change the bytes.
	entity *pilot = make_pilot(blue, 2, 37, "Hawkins");
	const std::pair<int, int> ints[] = {{INT_TYPE_ENTITY_SUB_TYPE, 1}, {INT_TYPE_PILOT_RANK, 3}, {INT_TYPE_GUNSHIP_TYPE, 2}, {INT_TYPE_UNIQUE_ID, 4321},
		{INT_TYPE_DIFFICULTY_LEVEL, 2}};
	for (auto [type, value] : ints)
		set_local_entity_int_value(pilot, type, value);
	// One expected stream for each pack mode. The saved-game and join forms differ only in their
	// last byte, and the browse form is shorter. A mismatch means that existing saves and peers of
	// another build would misread the stream, so the texts must not simply be updated to match.
	const struct
	{
		int mode;
		const char *hex;
	} pins[] = {
		{PACK_MODE_SAVED_GAME, "888020200987df5cb779c06a40061c200003ffffffffffffffd00203fffffffffe00"},
		{PACK_MODE_JOIN_TRANSFER, "888020200987df5cb779c06a40061c200003ffffffffffffffd00203fffffffffe50"},
		{PACK_MODE_BROWSE_TRANSFER, "888020200987df5cb779c06a40061c20000100203fffffffffe4"},
	};
	for (const auto &pin : pins)
	{
		// The buffer isn't cleared, so the comparison also relies on the packer writing the unused
		// bits of the last byte as 0.
		unsigned char buffer[256];
		open_pack_buffer(buffer, sizeof buffer);
		pack_local_entity_data(pilot, pin.mode);
		const int size = close_pack_buffer();
		EXPECT_EQ(hex_of_bytes(buffer, (std::size_t)size), pin.hex) << pin.mode;
	}
}
