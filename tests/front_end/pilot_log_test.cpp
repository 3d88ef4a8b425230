// The pilot logs: ranks by points, the career counters, the names the player types, and
// the pilot file, written whole and read back, with a damaged file kept aside.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "source/entity/system/entity.h"
#include "source/global/front_end_records.h"
#include "source/global_options.h"
#include "source/misc/file_tag.h"
#include "source/options.h"
#include "source/ui_menu/debriefing.h"
#include "source/ui_menu/player_log.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Checks the rules of the pilot records and their file. Pilots are created in a global list, saved
// to players.bin with a text summary in players.log, freed and loaded again, so what a test reads
// back has come from disk. The loader returns null when all is well and a message when the file
// was damaged; it then moves that file aside and goes on with one default pilot. The byte helpers
// let tests read the layout and damage single fields. The last tests follow a kill into the
// pilot's counters and the open debriefing.
std::vector<unsigned char> read_bytes(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held, and an empty vector leaves an empty file. The stream closes on
// return, so the loader called next sees all the bytes.
void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
	std::ofstream file(path, std::ios::binary);
	file.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// Joins four bytes with the lowest first, so 03 00 00 00 gives 3. The offset is not checked: a
// caller has to make sure of the size beforehand. The top byte goes through an unsigned type
// because its shift can reach the sign bit.
std::int32_t read_int32(const std::vector<unsigned char> &bytes, std::size_t offset)
{
	return (std::int32_t)(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | (std::uint32_t)bytes[offset + 3] << 24);
}

// A working folder of its own, with no pilots and start rank 0.
struct pilot_files : ::testing::Test
{
	temporary_folder folder;
	// Destroyed before the folder above it, as members go in reverse order.
	current_folder_guard keep_folder;

	void SetUp() override
	{
		// The pilot files are opened by bare names, so the current folder decides where they are
		// read and written.
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		// Some tests raise this global start rank, and it affects the level words of new and
		// loaded pilots alike; TearDown sets it to 0 again.
		command_line.command_line_player_start_rank = 0;
		set_global_options_defaults();
		clear_file_tag_variables();
	}

	void TearDown() override
	{
		free_player_logs();
		command_line.command_line_player_start_rank = 0;
		clear_file_tag_variables();
	}
};

TEST(PilotRanks, RankStartsAtItsPointsAndNamesComeFromTheTable)
{
	// Each limit belongs to the higher rank: 4999 points are still rank 0 and 5000 are rank 1. The
	// last rank has no upper end, and points below 0 count as rank 0.
	struct { int points, rank; } cases[] = {{0, 0}, {4999, 0}, {5000, 1}, {49999, 1}, {50000, 2}, {199999, 2}, {200000, 3}, {999999, 3},
		{1000000, 4}, {2000000000, 4}, {-5, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(get_rank_from_points(c.points), c.rank) << c.points;

	struct { int rank, points; const char *name, *short_name; } ranks[] = {{0, 0, "Lieutenant", "Lt."}, {1, 5000, "Captain", "Capt."},
		{2, 50000, "Major", "Maj."}, {3, 200000, "Lt. Colonel", "Lt. Col."}, {4, 1000000, "Colonel", "Col."}};
	for (const auto &r : ranks)
	{
		EXPECT_EQ(get_rank_points(r.rank), r.points);
		EXPECT_EQ(get_rank_from_points(get_rank_points(r.rank)), r.rank);
		EXPECT_STREQ(get_rank_name(r.rank), r.name);
		EXPECT_STREQ(get_rank_short_name(r.rank), r.short_name);
	}
	// A rank outside 0 to 4 gives 0 points and null names, so a caller has to check a name before
	// printing it.
	for (int rank : {-1, 5, 99})
	{
		EXPECT_EQ(get_rank_points(rank), 0);
		EXPECT_EQ(get_rank_name(rank), nullptr);
		EXPECT_EQ(get_rank_short_name(rank), nullptr);
	}
}

TEST_F(pilot_files, CountersOfAGunshipTypeKeepTheirRules)
{
	player_log *log = create_named_player_log("Ace");
	// The mean is kept over the missions flown: (0.5 + 0.5 + 1.0) / 3 = 0.6666667. The count and
	// the mean belong together, as the next mean is built from both.
	add_player_log_mission_result(log, 1, 0.5f);
	add_player_log_mission_result(log, 1, 0.5f);
	add_player_log_mission_result(log, 1, 1.0f);
	EXPECT_EQ(get_player_log_missions_flown(log, 1), 3);
	EXPECT_FLOAT_EQ(log->gunship[1].mean_success_rate, 0.6666667f);
	EXPECT_EQ(get_player_log_missions_flown(log, 0), 0) << "another gunship's block";

	// Experience stops at 0 whether it is set or added to: 700 - 1000 would be -300 and is kept as
	// 0.
	set_player_log_experience(log, 0, -10);
	EXPECT_EQ(get_player_log_experience(log, 0), 0);
	add_player_log_experience(log, 0, 700);
	add_player_log_experience(log, 0, -1000);
	EXPECT_EQ(get_player_log_experience(log, 0), 0);

	// Time is added in milliseconds and read in hours: 5400000 / 3600000 = 1.5.
	add_player_log_flight_time(log, 0, 5400000);
	EXPECT_FLOAT_EQ(get_player_log_flight_time(log, 0), 1.5f);
	set_player_log_rank(log, 0, 3);
	// The insignia index is not the rank itself: rank 3 gives 9 for this gunship. Rank 7 lies past
	// the last rank and gives 0.
	EXPECT_EQ(get_rank_insignia_index(log, 0), 9);
	set_player_log_rank(log, 0, 7);
	EXPECT_EQ(get_rank_insignia_index(log, 0), 0);

	// A gunship type outside the blocks ends in a fatal error and is not clamped, unlike a rank or
	// the experience.
	EXPECT_FATAL(get_player_log_experience(log, 5), "Invalid gunship type = 5");
	EXPECT_FATAL(add_player_log_flight_time(log, -1, 1), "Invalid gunship type = -1");
}

TEST_F(pilot_files, NamesAreCutToTheirFieldAndIdsAreTheSmallestFree)
{
	// A name ends at its first line break or after 15 characters, whichever comes first; a null
	// name becomes an empty one.
	struct { const char *typed, *kept; } cases[] = {
		{"Viper", "Viper"},
		{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},   // 20 characters: the first 15
		{"Two\nlines", "Two"},
		{"..\\..\\players", "..\\..\\players"},           // a name, never a path
		{"", ""},
		{nullptr, ""},
	};
	for (const auto &c : cases)
	{
		char name[PLAYER_LOG_NAME_LENGTH + 1];
		// Filled with a letter first, so that a missing zero at the end would show up in the
		// comparison.
		std::memset(name, 'x', sizeof name);
		cut_player_log_name(c.typed, name);
		EXPECT_STREQ(name, c.kept) << (c.typed ? c.typed : "(none)");
	}

	player_log *a = create_named_player_log("A");
	player_log *b = create_named_player_log("B");
	player_log *c = create_named_player_log("C");
	EXPECT_EQ(a->id, 1);
	EXPECT_EQ(b->id, 2);
	EXPECT_EQ(c->id, 3);
	// Frees id 2, and the next pilot takes it instead of 4. An id may therefore come back for
	// another pilot after a removal.
	remove_player_log(b);
	EXPECT_EQ(create_named_player_log("D")->id, 2);
	// Finds the pilot by id and cuts the new name by the same rule as a typed one.
	rename_player_log(3, "A much longer new name");
	EXPECT_STREQ(c->name, "A much longer n");
	// With start rank 0 the level words of a gunship's block begin at 1, not 0.
	EXPECT_EQ(a->gunship[0].level[9], 1);
	EXPECT_EQ(a->gunship[4].level[0], 0) << "block 4 belongs to no gunship";
}

TEST_F(pilot_files, NoPilotFileGivesTallowmere)
{
	command_line.command_line_player_start_rank = 2;
	// A missing file is no damage, so no message comes back and the default pilot is simply made.
	EXPECT_EQ(load_player_logs(), nullptr);
	ASSERT_EQ(count_player_logs(), 1);
	player_log *log = get_current_player_log();
	ASSERT_NE(log, nullptr);
	EXPECT_STREQ(log->name, "Tallowmere");
	EXPECT_EQ(log->id, 1);
	for (int g = 0; g < 4; g++)
		EXPECT_EQ(log->gunship[g].level[5], 2) << g;
	// Loading also copies the current pilot's levels into the file tag variables.
	EXPECT_EQ(*get_file_tag_variable("TRAINING3_LEVEL"), 2);
}

TEST_F(pilot_files, PilotsWrittenAreReadBackWithTheCurrentOne)
{
	player_log *a = create_named_player_log("Alpha");
	player_log *b = create_named_player_log("Bravo");
	create_named_player_log("Charlie");
	// The day takes the low 5 bits, the month the next 4 and the year the bits from 9 up: 31 + 384
	// + 50688 = 51103, which still fits 16 bits.
	a->date_commissioned = (std::uint16_t)(31 | 12 << 5 | 99 << 9);
	// The fields get different values, so two of them swapped in writing or reading would be
	// noticed.
	player_log_gunship &block = b->gunship[1];
	block.experience = 123456;
	block.rank = 2;
	block.flight_time = 7200000;
	block.missions_flown = 12;
	block.failed_tours = 1;
	block.successful_tours = 2;
	block.mean_success_rate = 0.75f;
	block.air_kills = 3;
	block.ground_kills = 4;
	block.sea_kills = 5;
	block.structure_kills = 6;
	block.losses = 7;
	// Block 4 belongs to no gunship but is part of the file, and its words have to survive as
	// well.
	b->gunship[4].level[9] = 42;
	set_current_player_log(b);
	// The summary marks its current pilot by this name, while players.bin stores the index of the
	// current one. Both have to name Bravo for the checks below.
	set_direct_play_player_name("Bravo");
	save_player_logs();

	const std::vector<unsigned char> bytes = read_bytes("players.bin");
	// Two counts of 4 bytes each, then for each pilot a fixed part and the name with its zero: 6
	// for Alpha, 6 for Bravo and 8 for Charlie.
	ASSERT_EQ(bytes.size(), 8u + 3u * (PLAYER_LOG_ENTRY_FIXED_BYTES) + 6 + 6 + 8);
	// The number of pilots, then the current one's place counted from 0: Bravo is second, so 1.
	EXPECT_EQ(read_int32(bytes, 0), 3);
	EXPECT_EQ(read_int32(bytes, 4), 1);
	EXPECT_EQ(read_int32(bytes, 8), 6) << "the name's length with its zero";
	EXPECT_FALSE(file_exists_on_disk("players.bin.new")) << "no temporary file left";

	// the summary: the current pilot is the one the multiplayer name names
	const std::string summary = read_text_file("players.log");
	EXPECT_NE(summary.find(":START"), std::string::npos);
	const std::size_t bravo = summary.find(":NAME Bravo");
	ASSERT_NE(bravo, std::string::npos);
	// The first marker in the whole text is also the first one after Bravo's name, so Alpha's
	// block has none; the next check puts it before Charlie's name.
	EXPECT_EQ(summary.find(":CURRENT_PLAYER"), summary.find(":CURRENT_PLAYER", bravo)) << "Bravo's block alone says so";
	EXPECT_LT(summary.find(":CURRENT_PLAYER", bravo), summary.find(":NAME Charlie"));
	EXPECT_NE(summary.find(":END"), std::string::npos);

	// The list is emptied first, so the values compared below can only come from the file.
	free_player_logs();
	EXPECT_EQ(load_player_logs(), nullptr);
	ASSERT_EQ(count_player_logs(), 3);
	player_log *current = get_current_player_log();
	ASSERT_NE(current, nullptr);
	EXPECT_STREQ(current->name, "Bravo");
	EXPECT_EQ(current->id, 2);
	const player_log_gunship &read = current->gunship[1];
	EXPECT_EQ(read.experience, 123456);
	EXPECT_EQ(read.rank, 2);
	EXPECT_EQ(read.flight_time, 7200000);
	EXPECT_EQ(read.missions_flown, 12);
	EXPECT_EQ(read.failed_tours, 1);
	EXPECT_EQ(read.successful_tours, 2);
	EXPECT_FLOAT_EQ(read.mean_success_rate, 0.75f);
	EXPECT_EQ(read.air_kills, 3);
	EXPECT_EQ(read.ground_kills, 4);
	EXPECT_EQ(read.sea_kills, 5);
	EXPECT_EQ(read.structure_kills, 6);
	EXPECT_EQ(read.losses, 7);
	EXPECT_EQ(current->gunship[4].level[9], 42);
	// The head of the list is Alpha again, so the pilots keep their order through the file.
	EXPECT_EQ(get_player_log_list()->date_commissioned, (std::uint16_t)(31 | 12 << 5 | 99 << 9));
	EXPECT_EQ(*get_file_tag_variable("TRAINING1_LEVEL"), 1) << "the current pilot's block 0";

	// a higher start rank raises every level word below it, in all five blocks
	free_player_logs();
	// Words at 1, and the zeros of block 4, go up to 2. The 42 stays, because a start rank only
	// raises and never lowers.
	command_line.command_line_player_start_rank = 2;
	EXPECT_EQ(load_player_logs(), nullptr);
	for (player_log *log = get_player_log_list(); log; log = log->next)
		for (const player_log_gunship &g : log->gunship)
			for (int level : g.level)
				EXPECT_GE(level, 2);
	EXPECT_EQ(get_current_player_log()->gunship[4].level[9], 42);
}

TEST_F(pilot_files, DamagedPilotFileIsKeptAsideAndNotOverwritten)
{
	create_named_player_log("Alpha");
	create_named_player_log("Bravo");
	save_player_logs();
	free_player_logs();
	const std::vector<unsigned char> good = read_bytes("players.bin");

	// Each copy differs from the good file in one thing, so a refusal can be traced to that check.
	std::vector<unsigned char> too_many = good;
	too_many[0] = 17;
	std::vector<unsigned char> long_name = good;
	// Makes the low half of Alpha's name length 65535, far more than the bytes that follow.
	long_name[8] = 0xff;
	long_name[9] = 0xff;
	std::vector<unsigned char> no_zero = good;
	// The 8 bytes of counts, 4 of length and 5 letters lead to the zero that ends Alpha's name.
	no_zero[8 + 4 + 5] = 'x';
	std::vector<unsigned char> trailing = good;
	trailing.push_back(0);
	// Bravo's id made Alpha's: each id follows its name's zero
	std::vector<unsigned char> one_id = good;
	const std::string text(good.begin(), good.end());
	// The length 6 is given so that the zero is part of what is searched for; without it the
	// string would stop at the last letter.
	const std::size_t alpha = text.find(std::string("Alpha\0", 6)), bravo = text.find(std::string("Bravo\0", 6));
	ASSERT_NE(alpha, std::string::npos);
	ASSERT_NE(bravo, std::string::npos);
	// The 4 bytes of an id start right after the name's 5 letters and zero, hence the 6.
	for (int i = 0; i < 4; i++)
		one_id[bravo + 6 + i] = good[alpha + 6 + i];
	struct { const char *what; std::vector<unsigned char> bytes; } cases[] = {
		{"empty", {}},
		{"counts cut", std::vector<unsigned char>(good.begin(), good.begin() + 6)},
		{"last entry cut", std::vector<unsigned char>(good.begin(), good.end() - 1)},
		{"17 pilots", too_many},
		{"name past the end", long_name},
		{"name without its zero", no_zero},
		{"bytes after the last entry", trailing},
		{"two pilots with one id", one_id},
	};
	for (const auto &c : cases)
	{
		// The old copy has to go, or the next damaged file would be kept under another name and
		// the comparison below would read the wrong one.
		std::remove("players.bad");
		write_bytes("players.bin", c.bytes);
		const char *message = load_player_logs();
		ASSERT_NE(message, nullptr) << c.what;
		EXPECT_NE(std::string(message).find("players.bad"), std::string::npos) << message;
		EXPECT_EQ(read_bytes("players.bad"), c.bytes) << c.what << ": kept aside as it was";
		// The damaged file is moved, not copied, so a later save cannot write over it.
		EXPECT_FALSE(file_exists_on_disk("players.bin")) << c.what;
		ASSERT_EQ(count_player_logs(), 1) << c.what;
		EXPECT_STREQ(get_current_player_log()->name, "Tallowmere");
		free_player_logs();
	}

	// the game goes on with its one pilot; the damaged file stays as it was
	std::remove("players.bad");
	// The game saves after a damaged load: the new players.bin holds only the default pilot and
	// loads without a message, while players.bad keeps its bytes.
	write_bytes("players.bin", trailing);
	load_player_logs();
	save_player_logs();
	EXPECT_EQ(read_bytes("players.bad"), trailing);
	free_player_logs();
	EXPECT_EQ(load_player_logs(), nullptr);
	EXPECT_EQ(count_player_logs(), 1);
	free_player_logs();

	// a second damaged file is kept beside the first, which stays as it was
	write_bytes("players.bin", one_id);
	// players.bad is still there from the step above, so this file goes to players1.bad, and the
	// message names both that file and the reason.
	const char *message = load_player_logs();
	ASSERT_NE(message, nullptr);
	EXPECT_NE(std::string(message).find("players1.bad"), std::string::npos) << message;
	EXPECT_NE(std::string(message).find("two pilots with one id"), std::string::npos) << message;
	EXPECT_EQ(read_bytes("players.bad"), trailing);
	EXPECT_EQ(read_bytes("players1.bad"), one_id);
	std::remove("players.bad");
	std::remove("players1.bad");
}

TEST_F(pilot_files, AFileWithoutACurrentIndexMakesTheFirstPilotCurrent)
{
	create_named_player_log("Alpha");
	create_named_player_log("Bravo");
	save_player_logs();
	free_player_logs();
	std::vector<unsigned char> bytes = read_bytes("players.bin");
	// Neither -1 nor 7 names one of the two pilots. A bad index alone is not treated as damage:
	// both pilots are kept and the first becomes current.
	for (int index : {-1, 7})
	{
		// Writes the index into bytes 4 to 7 with the lowest first. Through the unsigned type -1
		// becomes four bytes of 0xff.
		for (int i = 0; i < 4; i++)
			bytes[4 + i] = (unsigned char)((std::uint32_t)index >> (8 * i));
		write_bytes("players.bin", bytes);
		EXPECT_EQ(load_player_logs(), nullptr) << index;
		EXPECT_STREQ(get_current_player_log()->name, "Alpha") << index;
		free_player_logs();
	}
}

TEST(PilotKills, EachVictimTypeCountsWhereItBelongs)
{
	// Cargo and pylons may be destroyed but add to no counter, while groups and waypoints are no
	// victims at all. The two results have to stay apart, because an invalid type is fatal in
	// add_player_log_kill.
	struct { int type, kind; } cases[] = {
		{ENTITY_TYPE_FIXED_WING, PLAYER_LOG_KILL_AIR}, {ENTITY_TYPE_HELICOPTER, PLAYER_LOG_KILL_AIR},
		{ENTITY_TYPE_ANTI_AIRCRAFT, PLAYER_LOG_KILL_GROUND}, {ENTITY_TYPE_ROUTED_VEHICLE, PLAYER_LOG_KILL_GROUND},
		{ENTITY_TYPE_SHIP_VEHICLE, PLAYER_LOG_KILL_SEA}, {ENTITY_TYPE_BRIDGE, PLAYER_LOG_KILL_STRUCTURE},
		{ENTITY_TYPE_CITY_BUILDING, PLAYER_LOG_KILL_STRUCTURE}, {ENTITY_TYPE_SCENIC, PLAYER_LOG_KILL_STRUCTURE},
		{ENTITY_TYPE_SITE, PLAYER_LOG_KILL_STRUCTURE}, {ENTITY_TYPE_SITE_UPDATABLE, PLAYER_LOG_KILL_STRUCTURE},
		{ENTITY_TYPE_CARGO, PLAYER_LOG_KILL_NONE}, {ENTITY_TYPE_PYLON, PLAYER_LOG_KILL_NONE},
		{ENTITY_TYPE_GROUP, PLAYER_LOG_KILL_INVALID}, {ENTITY_TYPE_WAYPOINT, PLAYER_LOG_KILL_INVALID},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_player_log_kill_kind(c.type), c.kind) << get_entity_type_name(c.type);
}

struct pilot_kills : EntityTest
{
	void TearDown() override
	{
		// Applying may destroy the debriefing's task, so the pointer is cleared first; the call
		// then only closes the debriefing that the test opened by hand.
		debriefing.task = nullptr;
		apply_mission_debriefing();
		free_player_logs();
		set_global_options_defaults();
		EntityTest::TearDown();
	}
};

TEST_F(pilot_kills, SameSideVictimIsListedButNotCountedAndAStrangerIsFatal)
{
	global_options.player_side = 1;
	player_log *log = create_named_player_log("Ace");
	// a debriefing open on the thing: the kills are listed whatever their side
	debriefing.active = 1;
	entity *own = create_test_thing();
	get_test_thing(own)->side = 1;
	// The pilot's counters are for enemies only, so a victim of the player's own side leaves them
	// at 0 but still reaches the debriefing as friendly fire.
	add_player_log_kill(log, 0, own);
	const player_log_gunship &block = log->gunship[0];
	EXPECT_EQ(block.air_kills + block.ground_kills + block.sea_kills + block.structure_kills + block.losses, 0);
	EXPECT_EQ(debriefing.friendly_kills, 1);
	ASSERT_NE(debriefing.destroyed, nullptr);
	EXPECT_EQ(debriefing.destroyed->friendly_count, 1);

	// an enemy of a type that is no victim
	entity *enemy = create_test_thing();
	get_test_thing(enemy)->side = 2;
	// The side is checked as well as the type: the same kind of thing passed above as a friendly
	// and is fatal as an enemy.
	EXPECT_FATAL(add_player_log_kill(log, 0, enemy), "PLAYER : Invalid victim type : ");

	// through the entity comms, where a peer names the victim, it is only left out
	set_current_player_log(log);
	install_front_end_records();
	// Taken after the fatal call, so that only what the next call adds is measured.
	const int listed = debriefing.enemy_kills;
	// The same enemy that was fatal above is skipped here before it is listed, since a message
	// from a peer must not end the game.
	entity_comms_game.add_player_log_kill(enemy);
	EXPECT_EQ(debriefing.enemy_kills, listed);
	set_front_end_record_functions(nullptr);
}

}  // namespace
