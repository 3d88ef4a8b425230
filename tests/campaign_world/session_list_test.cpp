// The session list read from the generated installation: the campaign files of each game
// type, titles in byte order with equal titles chained; a game saved from a session
// appears in the list, only whole, and "Delete Game" takes it away.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/ui_menu/session_list.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// Runs the session list against a real folder tree: a copy of the demo installation, made once for
// the suite and entered anew by each test. A test scans for a game type, which fills the fixture's
// list from the campaign files found, and then looks entries up by title and type. Because the
// copy is shared, a test that adds, renames or saves files must put the folder back before it
// ends. The last test goes the whole way round: start a session, save it, load the save and delete
// it.
std::string installation;

struct SessionList : ::testing::Test
{
	current_folder_guard keep_folder;
	session_list_entry *list = nullptr;

	static void SetUpTestSuite()
	{
		// Static, so that the folder outlives this function and stays on the disk for each test of
		// the suite.
		static temporary_folder root;
		std::string error;
		if (!copy_demo_installation(root.path, {"terrain", "formations", "campaign files"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	void SetUp() override
	{
		ASSERT_FALSE(installation.empty());
		ASSERT_TRUE(enter_installation_copy(installation));
		set_comms_model(COMMS_MODEL_SERVER);
		install_front_end_sessions();
		// a session started here takes the stored session parameters
		set_global_options_defaults();
	}

	void TearDown() override
	{
		// The current session can point at an entry of the list, so it is let go before the
		// entries are freed.
		set_current_session(nullptr);
		free_session_list(&list);
		set_front_end_session_functions(nullptr);
		gametype = GAME_TYPE_INVALID;
		platform_set_installation_root(nullptr);
		set_fatal_errors_throw(false);
	}

	// Replaces the list with a fresh one for the game type. Entries found before the call are
	// freed by it, so a caller must copy what it needs or call find again.
	void scan(int game_type)
	{
		free_session_list(&list);
		gametype = game_type;
		add_local_session_entries(&list);
	}

	// Walks the entries shown in the list and returns the first match, or null. Further entries of
	// the same title and type hang on next_alternative and are not visited.
	session_list_entry *find(const std::string &title, int type)
	{
		for (session_list_entry *e = list; e; e = e->next)
			if (e->title == title && e->type == type)
				return e;
		return nullptr;
	}
};

TEST_F(SessionList, EachGameTypeListsItsOwnCampaignFilesUnderTheMapFolder)
{
	struct game_type_case
	{
		int game_type;
		const char *extension;
		bool listed;
	} cases[] = {
		{GAME_TYPE_FREE_FLIGHT, ".FRE", true},
		{GAME_TYPE_DYNAMIC_CAMPAIGN, ".CMP", true},
		{GAME_TYPE_DEMO, ".DEM", true},
		{GAME_TYPE_SPECIAL, ".DMO", true},
		{GAME_TYPE_DYNAMIC_MISSIONS, ".SGL", true},
	};
	for (const game_type_case &c : cases)
	{
		SCOPED_TRACE(c.extension);
		scan(c.game_type);
		ASSERT_EQ(list != nullptr, c.listed);
		for (session_list_entry *e = list; e; e = e->next)
		{
			EXPECT_EQ(e->type, SESSION_LIST_TYPE_HOST);
			// An entry's place is kept in two parts: the path ends at the map folder, and the file
			// name carries the campaign folder with it.
			EXPECT_STREQ(e->path, "..\\common\\maps\\map1");
			// rfind with position 0 can match at the start alone, so this tests for a prefix.
			EXPECT_EQ(std::string(e->file_name).rfind("campaign\\", 0), 0u) << e->file_name;
			EXPECT_NE(std::string(e->file_name).find(c.extension), std::string::npos) << e->file_name;
			EXPECT_EQ(e->map_folder, "map1");
			EXPECT_FALSE(e->title.empty());
			if (e->next)
			{
				// std::string compares by byte value, the same order the list promises.
				EXPECT_LE(e->title, e->next->title);
			}
		}
	}
}

TEST_F(SessionList, TitlesSortByByteValueAndEqualTitlesOfOneTypeChain)
{
	// Capitals come before small letters in byte order: M is 77, Z is 90 and a is 97, so apple
	// goes last although it was added first.
	const char *titles[] = {"apple", "Zebra", "Mango", "Zebra"};
	for (const char *title : titles)
		add_session_list_item(title, SESSION_LIST_TYPE_HOST, 1, nullptr, "..\\common\\maps\\map2", "campaign\\x.FRE", nullptr, &list);
	// The same title with another type is not an alternative of the hosted ones; it gets an entry
	// of its own right after them.
	add_session_list_item("Zebra", SESSION_LIST_TYPE_RESTORE, 1, nullptr, "..\\common\\maps\\map2", "campaign\\xA00.FRE", nullptr, &list);
	std::vector<std::string> shown;
	// Five items were added but four are shown, as the second hosted Zebra hangs on the first. The
	// star marks the saved game.
	for (session_list_entry *e = list; e; e = e->next)
		shown.push_back(e->title + (e->type == SESSION_LIST_TYPE_RESTORE ? "*" : ""));
	EXPECT_EQ(shown, (std::vector<std::string>{"Mango", "Zebra", "Zebra*", "apple"}));
	session_list_entry *zebra = find("Zebra", SESSION_LIST_TYPE_HOST);
	ASSERT_NE(zebra, nullptr);
	ASSERT_NE(zebra->next_alternative, nullptr);
	EXPECT_EQ(zebra->next_alternative->position, 4);
	EXPECT_EQ(zebra->map_folder, "map2");
	// Entries are counted from 1 and alternatives are left out: Mango is 1 and Zebra is 2, and
	// there is no fifth entry although five items were added.
	EXPECT_EQ(get_nth_session_list_entry(list, 2), zebra);
	EXPECT_EQ(get_nth_session_list_entry(list, 5), nullptr);

	// the current session goes with the list that held it
	set_current_session(zebra->next_alternative);
	// An alternative can be the current session too, and its own map path is what the session
	// functions then hand out.
	EXPECT_STREQ(get_front_end_session_functions().get_session_map_directory(), "..\\common\\maps\\map2");
	free_session_list(&list);
	// Freeing the list clears a current session that hung on an alternative, so no pointer to a
	// freed entry is left behind.
	EXPECT_EQ(get_current_session(), nullptr);
	EXPECT_EQ(get_front_end_session_functions().get_session_map_directory(), nullptr);
}

// Every helicopter and ground vehicle of the world: type, sub type and place.
struct placed_mobile
{
	int type, sub_type;
	vec3d position;
};

// Takes a snapshot that can be compared index by index with one from another world. The entity
// list's own order need not survive a save and a load, hence the sorting.
std::vector<placed_mobile> mobiles_where_they_are(void)
{
	std::vector<placed_mobile> mobiles;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		const int type = get_local_entity_type(en);
		if (type != ENTITY_TYPE_HELICOPTER && type != ENTITY_TYPE_ROUTED_VEHICLE)
			continue;
		placed_mobile m = {type, get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE), {}};
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &m.position);
		mobiles.push_back(m);
	}
	std::sort(mobiles.begin(), mobiles.end(), [](const placed_mobile &a, const placed_mobile &b) {
		// Orders by type, then sub type, then x, then z. Height is left out, so two of a kind that
		// share x and z may come in either order.
		return std::tie(a.type, a.sub_type, a.position.x, a.position.z) < std::tie(b.type, b.sub_type, b.position.x, b.position.z);
	});
	return mobiles;
}

// A save keeps the number 0, replacing the save before it, unless a campaign of its own
// bears the name: a campaign named like a save is never overwritten by one.
TEST_F(SessionList, ASavedGameTakesAnotherNumberOnlyWhereACampaignBearsItsName)
{
	const std::string folder = "../common/maps/map1/campaign/";
	const char *const path = "..\\common\\maps\\map1";
	// The stream is a temporary closed at the end of the statement, so the text is on the disk
	// before the next call reads the folder.
	auto write = [&folder](const char *name, const char *text) { std::ofstream(folder + name) << text; };
	const char *const campaign = ":START\n:TITLE Hills\n:END\n";
	// The SAVED_CAMPAIGN line is what makes a description a save and not a campaign of its own.
	const char *const saved = ":START\n:TITLE Saved Hills\n:SAVED_CAMPAIGN\n:END\n";

	EXPECT_EQ(get_saved_game_number(path, "campaign\\hills.CMP"), 0) << "nothing there";
	write("hillA00.CMP", saved);
	EXPECT_EQ(get_saved_game_number(path, "campaign\\hills.CMP"), 0) << "a save replaces the save before it";
	write("hillA00.CMP", campaign);
	// Number 0 would give hillA00.CMP, which is now a campaign, so the save moves on to
	// hillA01.CMP.
	EXPECT_EQ(get_saved_game_number(path, "campaign\\hills.CMP"), 1) << "a campaign bears the name";
	// Saves of hillA00.CMP are named from the same stem, so number 0 would overwrite the very
	// campaign being played.
	EXPECT_EQ(get_saved_game_number(path, "campaign\\hillA00.CMP"), 1) << "the campaign's own name";
	write("hillA01.CMP", saved);
	EXPECT_EQ(get_saved_game_number(path, "campaign\\hillA00.CMP"), 1) << "its save before";
	write("hillA01.CMP", campaign);
	// With 0 and 1 both borne by campaigns the first number left is 2.
	EXPECT_EQ(get_saved_game_number(path, "campaign\\hillA00.CMP"), 2);
	// the names are formed as ever: only the number moves
	EXPECT_EQ(get_saved_game_description_name("campaign\\hills.CMP", 2), "campaign\\hillA02.CMP");
	// Later tests scan the same folder and would list these files.
	for (const char *name : {"hillA00.CMP", "hillA01.CMP"})
		std::remove((folder + name).c_str());
}

// A file the scan leaves out is named with why, so that an entry never vanishes unsaid.
TEST_F(SessionList, AFileLeftOutOfTheListIsNamedWithWhy)
{
	const std::string folder = "../common/maps/map1/campaign/";
	std::ofstream(folder + "untitled.FRE") << ":START\n:END\n";
	// Of the two saves, lostA00 has no stream beside it at all and cutA00 has one of two bytes;
	// both are given the same reason.
	std::ofstream(folder + "lostA00.FRE") << ":START\n:TITLE Saved Lost\n:SAVED_CAMPAIGN\n:END\n";
	std::ofstream(folder + "cutA00.FRE") << ":START\n:TITLE Saved Cut\n:SAVED_CAMPAIGN\n:END\n";
	std::ofstream(folder + "cutA00.SAV", std::ios::binary) << "ab";
	// This one is complete but lies in the map folder itself, not in its campaign folder.
	std::ofstream("../common/maps/map1/loose.FRE") << ":START\n:TITLE Loose\n:END\n";
	scan(GAME_TYPE_FREE_FLIGHT);
	const std::vector<std::string> &unlisted = get_unlisted_session_files();
	const struct { const char *file, *why; } expected[] = {
		{"campaign\\untitled.FRE", "no TITLE"},
		{"campaign\\lostA00.FRE", "missing or cut short"},
		{"campaign\\cutA00.FRE", "missing or cut short"},
		{"map1\\loose.FRE", "no campaign folder"},
	};
	for (const auto &e : expected)
	{
		bool found = false;
		// The file and its reason must stand in the same line; found in two different lines they
		// do not count.
		for (const std::string &line : unlisted)
			found |= line.find(e.file) != std::string::npos && line.find(e.why) != std::string::npos;
		EXPECT_TRUE(found) << e.file;
	}
	EXPECT_EQ(find("Saved Lost", SESSION_LIST_TYPE_RESTORE), nullptr);
	EXPECT_NE(list, nullptr) << "the whole files are listed";
	for (const char *name : {"untitled.FRE", "lostA00.FRE", "cutA00.FRE", "cutA00.SAV"})
		std::remove((folder + name).c_str());
	std::remove("../common/maps/map1/loose.FRE");

	// the demo starts its first file by itself: none at all is said too
	scan(GAME_TYPE_DEMO);
	// The names are copied out first, because the scan after the renaming frees the entries.
	std::vector<std::string> demos;
	for (session_list_entry *e = list; e; e = e->next)
		demos.push_back(std::string(e->path) + "\\" + e->file_name);
	// With .kept added, a file no longer ends in .DEM and the scan does not pick it up.
	for (const std::string &demo : demos)
		ASSERT_EQ(rename_file(demo.c_str(), (demo + ".kept").c_str()), 1);
	scan(GAME_TYPE_DEMO);
	EXPECT_EQ(list, nullptr);
	// With no file to blame, the single line names the pattern that matched nothing.
	ASSERT_EQ(get_unlisted_session_files().size(), 1u);
	EXPECT_NE(get_unlisted_session_files()[0].find("*.DEM"), std::string::npos) << get_unlisted_session_files()[0];
	for (const std::string &demo : demos)
		ASSERT_EQ(rename_file((demo + ".kept").c_str(), demo.c_str()), 1);
	// Shows that the files made above are gone and that the lines of an earlier scan do not
	// linger.
	scan(GAME_TYPE_FREE_FLIGHT);
	EXPECT_TRUE(get_unlisted_session_files().empty());
}

TEST_F(SessionList, AGameSavedFromASessionIsListedAndDeletedWithItsFiles)
{
	// A session is really started below, so the terrain, the entity types and system, the route
	// networks and the frontline functions are set up first, with nothing remembered of an earlier
	// campaign file.
	ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
	initialise_terrain_type_classes();
	install_entity_type_masters();
	initialise_entity_system(102400);
	initialise_route_networks();
	install_frontline_functions();
	reset_campaign_file_state();

	struct save_case
	{
		int game_type;
		bool stream_deleted;   // only a campaign's description takes its stream along
	} cases[] = {{GAME_TYPE_FREE_FLIGHT, false}, {GAME_TYPE_DYNAMIC_CAMPAIGN, true}};
	for (const save_case &c : cases)
	{
		SCOPED_TRACE(c.game_type);
		scan(c.game_type);
		ASSERT_NE(list, nullptr);
		session_list_entry *campaign = list;
		const std::string title = campaign->title;
		const std::string file_name = campaign->file_name;   // the scan below frees the entry
		set_current_session(campaign);
		ASSERT_EQ(start_current_session(), 1);
		ASSERT_NE(session_entity, nullptr);
		set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, global_options.version_number);
		// one helicopter moved where no new campaign puts one: the loaded world is the saved
		entity *moved = nullptr;
		for (entity *en = get_local_entity_list(); en && !moved; en = get_local_entity_succ(en))
			if (get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER)
				moved = en;
		ASSERT_NE(moved, nullptr);
		vec3d marked;
		get_local_entity_vec3d(moved, VEC3D_TYPE_POSITION, &marked);
		// The shift is far beyond the 1.0 allowed in the comparison below, so a load that merely
		// started the campaign afresh would fail.
		marked.x += 777.0f;
		marked.z -= 333.0f;
		set_local_entity_vec3d(moved, VEC3D_TYPE_POSITION, &marked);
		// Taken after the move, so the snapshot holds the world as it is saved.
		const std::vector<placed_mobile> before = mobiles_where_they_are();
		ASSERT_EQ(save_current_game(campaign), 1);

		const std::string description = std::string("..\\common\\maps\\map1\\") + get_saved_game_description_name(campaign->file_name, 0);
		const std::string stream = std::string("..\\common\\maps\\map1\\") + get_saved_game_stream_name(campaign->file_name, 0);
		EXPECT_FALSE(check_file_exists((description + ".tmp").c_str()));
		// Frees the entry behind campaign; from here on the copied title and file name are used.
		scan(c.game_type);
		session_list_entry *saved = find("Saved " + title, SESSION_LIST_TYPE_RESTORE);
		ASSERT_NE(saved, nullptr);
		EXPECT_EQ(saved->file_name, get_saved_game_description_name(file_name.c_str(), 0));

		// the saved game loads into a world again
		destroy_all_local_entities();
		// The old world has to be gone before the load, or its helicopters and vehicles would be
		// counted with the loaded ones.
		destroy_local_only_entities();
		reinitialise_entity_system();
		set_current_session(saved);
		ASSERT_EQ(start_current_session(), 1) << get_campaign_load_error();
		EXPECT_NE(session_entity, nullptr);
		// the same helicopters and vehicles where they stood, the moved one too
		const std::vector<placed_mobile> after = mobiles_where_they_are();
		// Stops the test if the counts differ, as the loop indexes both lists by the same i.
		ASSERT_EQ(after.size(), before.size());
		for (std::size_t i = 0; i < after.size(); i++)
		{
			EXPECT_EQ(after[i].type, before[i].type) << i;
			EXPECT_EQ(after[i].sub_type, before[i].sub_type) << i;
			EXPECT_NEAR(after[i].position.x, before[i].position.x, 1.0f) << i;
			EXPECT_NEAR(after[i].position.y, before[i].position.y, 1.0f) << i;
			EXPECT_NEAR(after[i].position.z, before[i].position.z, 1.0f) << i;
		}

		// a description whose stream is gone is not a whole saved game
		const std::string kept = stream + ".kept";
		// The stream is moved aside, not deleted, because the save is needed whole again for the
		// deletion below.
		ASSERT_EQ(rename_file(stream.c_str(), kept.c_str()), 1);
		scan(c.game_type);
		EXPECT_EQ(find("Saved " + title, SESSION_LIST_TYPE_RESTORE), nullptr);
		ASSERT_EQ(rename_file(kept.c_str(), stream.c_str()), 1);

		scan(c.game_type);
		// The scans have freed the old entry, so it has to be looked up again before it is
		// deleted.
		saved = find("Saved " + title, SESSION_LIST_TYPE_RESTORE);
		ASSERT_NE(saved, nullptr);
		EXPECT_EQ(delete_saved_game(saved), 1);
		EXPECT_FALSE(check_file_exists(description.c_str()));
		// For free flight the stream must still be there after the deletion, and for the dynamic
		// campaign it must be gone. The one left over is removed by hand, to keep the shared
		// folder as it was.
		EXPECT_EQ(check_file_exists(stream.c_str()) == 0, c.stream_deleted);
		if (!c.stream_deleted)
			delete_file(stream.c_str());
		scan(c.game_type);
		EXPECT_EQ(find("Saved " + title, SESSION_LIST_TYPE_RESTORE), nullptr);
		// Deleting the save leaves the campaign it came from in the list.
		EXPECT_NE(find(title, SESSION_LIST_TYPE_HOST), nullptr);

		// The next case starts its session in an empty world.
		destroy_all_local_entities();
		destroy_local_only_entities();
		reinitialise_entity_system();
		reset_campaign_file_state();
	}

	set_current_session(nullptr);
	// The entity system goes down before the type masters and the terrain last, the reverse of the
	// setup. City names, the sector side map and the formations are freed as well, though no call
	// of this test loads them directly.
	deinitialise_entity_system();
	unregister_entity_type_masters();
	free_route_networks();
	free_city_names();
	free_sector_side_map();
	reset_campaign_file_state();
	unload_formations();
	unload_formation_components();
	unload_3d_terrain();
}

}  // namespace
