// Formations and formation components: the two files' readers, user formations and the
// index, lookups of types never loaded, and the generator's files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/platform/paths.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/global/front_end_sessions.h"
#include "tests/support/test_support.h"
#include "tools/fxgen/gen_formations.h"

namespace {

// Loaded formations and components outlive a test, so both are dropped before it as well as after
// it, and a test starts with nothing loaded whatever ran earlier.
struct Formations : ::testing::Test
{
	void SetUp() override
	{
		unload_formations();
		unload_formation_components();
	}
	void TearDown() override
	{
		unload_formations();
		unload_formation_components();
	}
};

// Runs a reader over the text as its file.
void read_text(void (*reader)(FILE *), std::string text)
{
	// The stream reads straight from the string's own buffer. The text is taken by value, so that
	// buffer lasts until the function returns, after the stream is closed.
	FILE *file = fmemopen(text.data(), text.size(), "r");
	ASSERT_NE(file, nullptr);
	// Closes the stream on leaving the function, also when a reader that refuses its text leaves
	// by an exception.
	struct closer
	{
		FILE *file;
		~closer() { std::fclose(file); }
	} close_it{file};
	reader(file);
}

// Holds the cases the first test needs: one type listed twice, an unknown record between two known
// ones, and a record behind END that must not be read.
const char *const two_formations =
	"// a comment\n"
	":FORMATION\n:TYPE 5_VEE\n:NAME Five in a vee\n:SIZE :COUNT 5\n"
	":POSITION 0 0 0\n:POSITION -20 0 -20\n:POSITION 20 0 -20\n:POSITION -40 0 -40\n:POSITION 40 10 -45\n:TEXT_END\n"
	":WEATHER 3\n"   // a record the reader does not know is passed over
	":FORMATION\n:TYPE 1\n:NAME Single\n:SIZE :COUNT 1\n:POSITION 0 0 0\n:TEXT_END\n"
	":FORMATION\n:TYPE 5_VEE\n:NAME Second vee\n:SIZE :COUNT 2\n:POSITION 0 0 0\n:POSITION 3 4 0\n:TEXT_END\n"
	":END\n"
	":FORMATION\n:TYPE 2_COLUMN\n:NAME After the end\n:SIZE :COUNT 0\n:TEXT_END\n";

}  // namespace

TEST_F(Formations, TheFileIsReadRecordByRecordUpToItsEnd)
{
	read_text(read_formations, two_formations);
	EXPECT_EQ(get_formation_size(FORMATION_1), 1);
	EXPECT_STREQ(get_formation_name(FORMATION_1), "Single");
	EXPECT_EQ(get_formation(FORMATION_2_COLUMN), nullptr);
	// listed twice: before the index the record read last, after it the one read first
	EXPECT_STREQ(get_formation_name(FORMATION_5_VEE), "Second vee");
	// Building the index changes the answer for a type listed twice, so lookups made before and
	// after it may differ.
	build_formation_index();
	EXPECT_STREQ(get_formation_name(FORMATION_5_VEE), "Five in a vee");
	EXPECT_EQ(get_formation_size(FORMATION_5_VEE), 5);
	vec3d p;
	// Positions count from 0, so 4 is the fifth and last of the vee.
	ASSERT_TRUE(get_formation_position(FORMATION_5_VEE, 4, &p));
	EXPECT_FLOAT_EQ(p.x, 40.0f);
	EXPECT_FLOAT_EQ(p.y, 10.0f);
	EXPECT_FLOAT_EQ(p.z, -45.0f);
	// the radius of the first three looks only at them; the furthest out in x and z
	// counts with its height
	EXPECT_FLOAT_EQ(get_formation_radius(FORMATION_5_VEE, 3), std::sqrt(800.0f));
	// The fourth position, (-40, 0, -40), gives 1600 + 1600 = 3200 under the root; the first three
	// reach no further than 400 + 400 = 800.
	EXPECT_FLOAT_EQ(get_formation_radius(FORMATION_5_VEE, 4), std::sqrt(3200.0f));
	// The fifth position is the furthest in x and z, 1600 + 2025 = 3625 against 3200. Its height
	// of 10 then adds 100, which makes 3725.
	EXPECT_FLOAT_EQ(get_formation_radius(FORMATION_5_VEE, 5), std::sqrt(3725.0f));
	EXPECT_FLOAT_EQ(get_formation_radius(FORMATION_5_VEE, 0), 0.0f);
	// A count above the formation's size is cut to it, so 50 gives the same radius as 5.
	EXPECT_FLOAT_EQ(get_formation_radius(FORMATION_5_VEE, 50), std::sqrt(3725.0f));
}

TEST_F(Formations, TypesNeverLoadedAndMembersPastTheEndHaveDefinedAnswers)
{
	// The first pass asks without an index, the second with an index built over nothing, since the
	// two look types up in different ways.
	for (int indexed = 0; indexed < 2; indexed++)
	{
		if (indexed)
			build_formation_index();
		// A real type that was not loaded, one below the range, the first past it and one far
		// beyond: none may read outside the index.
		for (int type : {(int)FORMATION_3_VEE, -1, (int)NUM_FORMATION_TYPES, 100000})
		{
			EXPECT_EQ(get_formation(type), nullptr) << type;
			EXPECT_EQ(get_formation_size(type), 0);
			EXPECT_EQ(get_formation_name(type), nullptr);
			// Filled beforehand, so that the 0 found afterwards shows the failed call clears the
			// position and does not leave the caller's old one.
			vec3d p = {1.0f, 2.0f, 3.0f};
			EXPECT_FALSE(get_formation_position(type, 0, &p));
			EXPECT_EQ(p.x, 0.0f);
			EXPECT_EQ(get_formation_radius(type, 4), 0.0f);
		}
	}
	// Tags may share a line, and a count of 0 is accepted. The formation then exists but has no
	// position to give, not even number 0.
	read_text(read_formations, ":FORMATION :TYPE 2_ROW_LEFT :NAME x\n:SIZE :COUNT 0\n:TEXT_END\n");
	build_formation_index();
	vec3d p;
	EXPECT_FALSE(get_formation_position(FORMATION_2_ROW_LEFT, 0, &p));
	EXPECT_FALSE(get_formation_position(FORMATION_2_ROW_LEFT, -3, &p));
	EXPECT_EQ(get_formation_radius(FORMATION_2_ROW_LEFT, 2), 0.0f);
}

TEST_F(Formations, UserFormationsNumberFrom33AndJoinTheIndex)
{
	// One table serves all three calls, and the count says how much of it is used: the second call
	// takes just the first position.
	const float positions[3][3] = {{0, 0, 0}, {5, 0, -5}, {-5, 0, -5}};
	EXPECT_EQ(get_formation_type_count(), NUM_FORMATION_TYPES);
	EXPECT_EQ(add_user_formation(3, positions), 33);
	EXPECT_EQ(add_user_formation(1, positions), 34);
	// A negative count is taken as 0, and the formation still gets its number.
	EXPECT_EQ(add_user_formation(-4, positions), 35);
	// The count equals the highest number given out. Number 35 is itself valid, so a walk over the
	// types has to include it.
	EXPECT_EQ(get_formation_type_count(), 35);
	build_formation_index();
	EXPECT_STREQ(get_formation_name(33), "USER FORMATION 33");
	EXPECT_EQ(get_formation_size(33), 3);
	EXPECT_EQ(get_formation_size(35), 0);
	EXPECT_EQ(get_formation(32), nullptr);
	vec3d p;
	ASSERT_TRUE(get_formation_position(33, 2, &p));
	EXPECT_FLOAT_EQ(p.x, -5.0f);
	// a reload starts the numbering again
	unload_formations();
	EXPECT_EQ(get_formation(33), nullptr);
	EXPECT_EQ(add_user_formation(1, positions), 33);
}

TEST_F(Formations, ABrokenFormationsFileIsRefused)
{
	// Both bad counts are refused before any position is read: those texts end right after the
	// count, yet the message is about the count and not about the end of the file.
	struct refused_case { const char *text, *message; } cases[] = {
		{":FORMATION\n:TYPE 3_VEE\n:NAME Cut\n:SIZE :COUNT 3\n:POSITION 0 0 0\n", "FORMS: file ends inside a record"},
		{":FORMATION\n:TYPE 3_VEE\n:NAME", "FORMS: file ends inside a record"},
		{":FORMATION\n:TYPE 3_VEE\n:NAME Many\n:SIZE :COUNT 40000\n", "FORMS: formation 3_VEE has 40000 positions"},
		{":FORMATION\n:TYPE 3_VEE\n:NAME Less\n:SIZE :COUNT -2\n", "FORMS: formation 3_VEE has -2 positions"},
		{":FORMATION\n:TYPE 33_VEE\n", "FILE_TAG: unrecognised tag 33_VEE"},
		{":FORMATION\n:TYPE NUM_FORMATION_TYPES\n", "FILE_TAG: unrecognised tag NUM_FORMATION_TYPES"},
	};
	for (const refused_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_FATAL(read_text(read_formations, c.text), c.message);
		// Drops whatever the refused read had already stored, so that it cannot affect the next
		// case.
		unload_formations();
	}
	// a file without END ends at its end; one of unknown tags only reads nothing
	read_text(read_formations, ":FORMATION\n:TYPE 1\n:NAME One\n:SIZE :COUNT 1\n:POSITION 1 2 3\n:TEXT_END\n");
	EXPECT_EQ(get_formation_size(FORMATION_1), 1);
	// The text ends without END in the middle of unknown tags. That is no error, as no formation
	// record is open.
	read_text(read_formations, ":WEATHER :WIND 3 :HOURS");
	read_text(read_formations, "");
}

TEST_F(Formations, ComponentsNameTheirMembersForBothSides)
{
	// The members come in pairs, blue then red, so a count of 2 is followed by four types and
	// member i has its types at 2 * i and 2 * i + 1.
	read_text(read_formation_components,
		":FORMATION_COMPONENT\n:TYPE HELICOPTER_STRIKE_GROUP\n:FORMATION 2_ROW_LEFT\n:COUNT 2 GROUP_ATTACK_HELICOPTER\n"
		"AIRCRAFT_AH64D_FALXON_LONGBOW AIRCRAFT_MI28N_DRASK_B\nAIRCRAFT_RAH66_TALVENOR AIRCRAFT_KA52_QUESSA_B\n:TEXT_END\n"
		":FORMATION_COMPONENT\n:TYPE FRIGATE_GROUP\n:FORMATION 1\n:COUNT 1 GROUP_FRIGATE\n"
		"VEHICLE_OLIVER_HAZARD_PERRY_CLASS VEHICLE_KRIVAK_II_CLASS\n:TEXT_END\n"
		":FORMATION_COMPONENT\n:TYPE HELICOPTER_STRIKE_GROUP\n:FORMATION 4_ROW_LEFT\n:COUNT 0 GROUP_ATTACK_HELICOPTER\n:TEXT_END\n"
		":END\n");
	// New components go to the head and the lookup takes the first match from there, so the strike
	// group listed last is found, with its count of 0.
	const formation_component *strike = get_formation_component(FORMATION_COMPONENT_HELICOPTER_STRIKE_GROUP);
	ASSERT_NE(strike, nullptr);
	// the list runs in reverse file order
	EXPECT_EQ(strike->formation_type, FORMATION_4_ROW_LEFT);
	EXPECT_EQ(strike->count, 0);
	ASSERT_NE(strike->next, nullptr);
	const formation_component *frigates = get_formation_component(FORMATION_COMPONENT_FRIGATE_GROUP);
	ASSERT_NE(frigates, nullptr);
	EXPECT_EQ(frigates->group_type, GROUP_FRIGATE);
	// Pins the values of the two ship classes. The member names of a frigate group are looked up
	// among the vehicles, those of a helicopter group among the aircraft.
	EXPECT_EQ(frigates->member_types[0], 27);
	EXPECT_EQ(frigates->member_types[1], 28);
	// The list is shared by all types: behind the frigates comes the first strike group of the
	// file, which the lookup by type no longer reaches.
	const formation_component *first = frigates->next;
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->count, 2);
	EXPECT_EQ(first->member_types[2], AIRCRAFT_RAH66_TALVENOR);
	EXPECT_EQ(first->member_types[3], AIRCRAFT_KA52_QUESSA_B);
	EXPECT_EQ(get_formation_component(FORMATION_COMPONENT_LANDING_GROUP), nullptr);

	// The component with 64 members ends right after its count, so the count must be checked
	// before the members are read.
	struct refused_case { const char *text, *message; } cases[] = {
		{":FORMATION_COMPONENT\n:TYPE MLRS_GROUP\n:FORMATION 1\n:COUNT 2 GROUP_SELF_PROPELLED_MLRS\nVEHICLE_M270_MLRS VEHICLE_BM21_GRAD\n",
			"FORMCOMP: file ends inside a record"},
		{":FORMATION_COMPONENT\n:TYPE MLRS_GROUP\n:FORMATION 1\n:COUNT 64 GROUP_SELF_PROPELLED_MLRS\n",
			"FORMCOMP: component MLRS_GROUP has 64 members"},
		// a ground group's members are vehicles
		{":FORMATION_COMPONENT\n:TYPE MLRS_GROUP\n:FORMATION 1\n:COUNT 1 GROUP_SELF_PROPELLED_MLRS\nAIRCRAFT_MI6_HOOK VEHICLE_BM21_GRAD\n",
			"FILE_TAG: unrecognised tag AIRCRAFT_MI6_HOOK"},
	};
	for (const refused_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_FATAL(read_text(read_formation_components, c.text), c.message);
	}
}

// The campaign's two files, read from the session's map folder: a broken one is refused
// naming the file, whichever reader's message it is.
TEST_F(Formations, ABrokenFileOfTheCampaignIsNamed)
{
	temporary_folder root;
	current_folder_guard keep_folder;
	std::filesystem::create_directories(root.file("fxdrask"));
	std::filesystem::create_directories(root.file("common/maps/map1/campaign"));
	// The session's map folder begins with "..", so it leads to the common folder only from a
	// sibling of it such as this one.
	ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
	platform_set_installation_root(root.path.c_str());
	front_end_session_functions session{};
	session.get_session_map_directory = [] { return "..\\common\\maps\\map1"; };
	// The table is a local handed over by address, which is why it is taken out again at the end
	// of the test.
	set_front_end_session_functions(&session);
	struct named_case { const char *file; void (*load)(void); const char *text, *message; } cases[] = {
		{"forms.dat", load_formations, ":FORMATION\n:TYPE 3_VEE\n:NAME Cut\n:SIZE :COUNT 3\n:POSITION 0 0 0\n", "FORMS: file ends inside a record"},
		{"forms.dat", load_formations, ":FORMATION\n:TYPE 3_VEE\n:NAME Many\n:SIZE :COUNT 40000\n", "has 40000 positions"},
		{"forms.dat", load_formations, ":FORMATION\n:TYPE 33_VEE\n", "FILE_TAG: unrecognised tag 33_VEE"},
		{"formcomp.dat", load_formation_components, ":FORMATION_COMPONENT\n:TYPE MLRS_GROUP\n:FORMATION 1\n:COUNT 64 GROUP_SELF_PROPELLED_MLRS\n",
			"has 64 members"},
		{"formcomp.dat", load_formation_components, ":FORMATION_COMPONENT\n:TYPE NO_SUCH_GROUP\n", "FILE_TAG: unrecognised tag NO_SUCH_GROUP"},
		{"formcomp.dat", load_formation_components, ":FORMATION_COMPONENT\n:TYPE MLRS_GROUP\n:FORMATION 1\n:COUNT 1 GROUP_SELF_PROPELLED_MLRS\n",
			"FORMCOMP: file ends inside a record"},
	};
	for (const named_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		write_text_file(root.file(std::string("common/maps/map1/campaign/") + c.file), c.text);
		// The file has just been created or rewritten, so path lookups remembered from an earlier
		// case are dropped before loading.
		platform_clear_path_cache();
		// The message names the file as the session spells its folder, with backslashes, and not
		// by the path it was opened under.
		const std::string name = std::string("..\\common\\maps\\map1\\campaign\\") + c.file;
		EXPECT_FATAL(c.load(), c.message);
		// Loads the same broken file again to check the other half of the message, so a refused
		// load must also leave the loader able to run a second time.
		EXPECT_FATAL(c.load(), "(" + name + ")");
	}
	set_front_end_session_functions(nullptr);
	platform_set_installation_root(nullptr);
	platform_clear_path_cache();
}

TEST_F(Formations, TheGeneratorsFilesReadBackWhole)
{
	read_text(read_formations, build_formations_text());
	read_text(read_formation_components, build_formation_components_text());
	build_formation_index();
	// Each type from FORMATION_NONE up to, but not including, FORMATION_INVALID must have at least
	// one position in the generated file.
	for (int type = FORMATION_NONE; type < FORMATION_INVALID; type++)
		EXPECT_GT(get_formation_size(type), 0) << formation_names[type];
	EXPECT_EQ(get_formation(FORMATION_INVALID), nullptr);
	EXPECT_EQ(get_formation_size(FORMATION_9_VEE), 9);
	EXPECT_EQ(get_formation_size(FORMATION_TARAWA_HELICOPTER_LANDING_SITES), 6);
	for (int type = 0; type < NUM_FORMATION_COMPONENT_TYPES; type++)
	{
		const formation_component *c = get_formation_component(type);
		ASSERT_NE(c, nullptr) << formation_component_names[type];
		// A component may not have more members than its formation has positions, or some of them
		// would have no place.
		EXPECT_GE(get_formation_size(c->formation_type), c->count) << formation_component_names[type];
		// The first pair has to agree with the group database: the blue member type at 0 and the
		// red one at 1.
		EXPECT_EQ(c->member_types[0], group_database[c->group_type].blue_member_sub_type);
		EXPECT_EQ(c->member_types[1], group_database[c->group_type].red_member_sub_type);
	}
}
