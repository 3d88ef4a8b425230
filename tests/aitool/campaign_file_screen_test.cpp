// The campaign file screen: combat zones from the terrain files, the campaign files
// under the map folders, the read-only check, and what "New" writes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "source/entity/system/en_world.h"
#include "source/flight/game_exit.h"
#include "source/misc/graphics_files.h"
#include "source/aitool/aitool.h"
#include "source/ui_menu/session_list.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Each test runs the editor's campaign file code on a temporary installation that holds only what
// the test puts there. SetUp makes the folders program and common/maps side by side and enters
// program, so that the code's relative paths lead into the temporary folder. The tests then write
// terrain, campaign or header files, call the list, open, create or exit functions, and check the
// results against list items, session entries, files on disk and the quit flag. The editor state,
// current session, event queue and quit flag are global, so the fixture and the tests set them
// back for whatever runs next.
struct campaign_file_screen_fixture : ui_fixture
{
	fake_front_end_pictures pictures;
	temporary_folder folder;
	current_folder_guard keep_folder;
	std::string maps;

	void SetUp() override
	{
		ui_fixture::SetUp();
		std::filesystem::create_directories(folder.path + "/program");
		maps = folder.path + "/common/maps";
		std::filesystem::create_directories(maps);
		// The listed paths begin with ..\common\maps, which leads to the maps folder only from a
		// folder beside common.
		ASSERT_EQ(chdir((folder.path + "/program").c_str()), 0);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "AITOOL"}});
		initialise_editor_state();
		create_campaign_file_screen();
	}

	void TearDown() override
	{
		// Opening a campaign leaves the current session pointing at an entry of the editor's
		// session list; it is cleared so that no later test starts with that pointer.
		set_current_session(nullptr);
		destroy_editor_screens();
		pictures.take_away();
		ui_fixture::TearDown();
	}

	void put(const std::string &relative, const std::string &text = "")
	{
		const std::string path = maps + "/" + relative;
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		write_text_file(path, text);
	}

	// Writes a 12-byte header with a at offset 4 and b at offset 6, each as 16 bits, low byte
	// first: 9000 becomes the bytes 40 and 35. Higher bits are dropped, so values must stay below
	// 65536.
	void put_sector_header(const std::string &zone, int a, int b)
	{
		const std::string path = maps + "/" + zone + "/terrain/default.sec";
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		const std::uint8_t bytes[12] = {3, 0, 0, 0, (std::uint8_t)a, (std::uint8_t)(a >> 8), (std::uint8_t)b, (std::uint8_t)(b >> 8), 0, 0, 0, 0};
		// The stream is a temporary, closed at the end of the statement, so the file is complete
		// before the code under test reads it.
		std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes), sizeof bytes);
	}

	struct item
	{
		std::string text;
		int value;
		bool operator==(const item &o) const { return text == o.text && value == o.value; }
	};

	static std::vector<item> items(ui_object *list)
	{
		std::vector<item> found;
		// A child without text is given as an empty string, since a std::string cannot be built
		// from a null pointer.
		for (ui_object *i = get_ui_object_child(list); i; i = get_ui_object_next(i))
			found.push_back({get_ui_object_text(i) ? get_ui_object_text(i) : "", get_ui_object_item_number(i)});
		return found;
	}

	// A message waits up to 3 s for a key: one is there already. True when a message
	// took it.
	template <typename F>
	bool with_message_answered(F f)
	{
		// The queue is emptied first so that the one key is all it holds: none left after f means
		// a message took it, one left means nothing asked. f must not queue events itself.
		initialise_events();
		queue_key_event(KEY_SPACE, KEY_STATE_DOWN);
		f();
		const bool shown = get_number_of_pending_events() == 0;
		// A key that no message took is dropped here, or it would answer a later one.
		initialise_events();
		return shown;
	}
};

// GoogleTest prints items with this when a comparison fails; it finds it because it stands in the
// fixture's own namespace.
std::ostream &operator<<(std::ostream &out, const campaign_file_screen_fixture::item &i)
{
	return out << "\"" << i.text << "\" " << i.value;
}

TEST_F(campaign_file_screen_fixture, each_terrain_file_lists_its_zone_by_the_folder_above_its_own)
{
	put("alpha/terrain/terrain.ffp");
	put("beta/deep/terrain/x.ffp");
	// A terrain file directly in the zone's folder still gives that folder, delta, and not the
	// maps folder above it.
	put("delta/top.ffp");
	put("gamma/readme.txt");
	fill_editor_combat_zone_list();
	EXPECT_EQ(items(get_editor_combat_zone_list()), (std::vector<item>{{"alpha", 1}, {"beta\\deep", 2}, {"delta", 3}}));
	fill_editor_combat_zone_list();
	EXPECT_EQ(items(get_editor_combat_zone_list()).size(), 3u) << "filled again, not added to";
}

TEST_F(campaign_file_screen_fixture, campaign_files_are_listed_once_by_their_path_with_the_zone_as_their_folder)
{
	put("alpha/campaign/one.cmp");
	put("alpha/campaign/Two.CMP");
	put("alpha/campaign/notes.txt");
	put("beta/deep/campaign/x.cmp");
	fill_editor_campaign_list();
	fill_editor_campaign_list();
	// The extension matches in either case, and capitals sort before small letters, so Two.CMP
	// comes ahead of one.cmp.
	EXPECT_EQ(items(get_editor_campaign_list()),
		(std::vector<item>{{"..\\common\\maps\\alpha\\campaign\\Two.CMP", 1}, {"..\\common\\maps\\alpha\\campaign\\one.cmp", 2},
			{"..\\common\\maps\\beta\\deep\\campaign\\x.cmp", 3}}));
	const session_list_entry *first = get_editor_session_list();
	ASSERT_NE(first, nullptr);
	EXPECT_STREQ(first->path, "..\\common\\maps\\alpha");
	EXPECT_STREQ(first->file_name, "campaign\\Two.CMP") << "by title, as the session list sorts";
	EXPECT_EQ(first->map_folder, "alpha");
	EXPECT_EQ(first->type, SESSION_LIST_TYPE_HOST);
	const session_list_entry *last = first->next->next;
	EXPECT_STREQ(last->path, "..\\common\\maps\\beta\\deep");
	EXPECT_EQ(last->map_folder, "beta\\deep");
}

TEST_F(campaign_file_screen_fixture, opening_a_campaign_checks_its_permission_without_making_a_missing_file)
{
	put("alpha/campaign/one.cmp");
	fill_editor_campaign_list();
	session_list_entry *entry = get_editor_session_list();
	ASSERT_NE(entry, nullptr);
	// Neither 0 nor 1, so the check below also shows that the call gave a result.
	int writable = -1;
	EXPECT_FALSE(with_message_answered([&] { writable = open_editor_campaign(entry); }));
	EXPECT_EQ(writable, 1);
	EXPECT_EQ(get_current_session(), entry);

	// The entry outlives its file, so the permission has to be checked at opening; a check that
	// opened the file for writing could create it again.
	std::filesystem::remove(maps + "/alpha/campaign/one.cmp");
	EXPECT_TRUE(with_message_answered([&] { writable = open_editor_campaign(entry); })) << "Warning: data read only";
	EXPECT_EQ(writable, 0);
	EXPECT_EQ(get_current_session(), entry) << "opened all the same";
	EXPECT_FALSE(std::filesystem::exists(maps + "/alpha/campaign/one.cmp"));
}

TEST_F(campaign_file_screen_fixture, a_new_campaign_is_a_listed_campaign_file_with_both_forces_and_an_empty_keysite_file)
{
	// The map gets half of each header value: 64 by 48 becomes 32 by 24 sectors.
	put_sector_header("alpha", 64, 48);
	session_list_entry *entry = create_editor_campaign("alpha", "Hills");
	ASSERT_NE(entry, nullptr);
	EXPECT_STREQ(entry->path, "..\\common\\maps\\alpha");
	EXPECT_STREQ(entry->file_name, "campaign\\Hills.cmp");
	const std::string text = read_text_file(maps + "/alpha/campaign/Hills.cmp");
	for (const char *line : {":WARZONE_NAME alpha\n", ":CAMPAIGN_DATA\n:FILENAME campaign\\sector.dat\n", ":MAP_X_SIZE 32\n", ":MAP_Z_SIZE 24\n", ":MAP_SECTOR_SIZE 4096\n", ":FILENAME campaign\\Hills.pop\n",
			 ":FACTION :SIDE SIDE_BLUE_FORCE :COLOUR COL_BLUE_FORCE\n", ":FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE\n", ":END\n"})
		EXPECT_NE(text.find(line), std::string::npos) << line;
	EXPECT_EQ(read_text_file(maps + "/alpha/campaign/Hills.pop"), ":START\n:END\n");
	EXPECT_EQ(num_map_x_sectors, 32);
	EXPECT_EQ(num_map_z_sectors, 24);

	fill_editor_campaign_list();
	EXPECT_EQ(items(get_editor_campaign_list()), (std::vector<item>{{"..\\common\\maps\\alpha\\campaign\\Hills.cmp", 1}}));
	// a second with the same name is refused and the first kept
	write_text_file(maps + "/alpha/campaign/Hills.pop", "kept");
	// The marker text differs from what a new campaign writes, so an overwritten file would show.
	EXPECT_TRUE(with_message_answered([&] { EXPECT_EQ(create_editor_campaign("alpha", "Hills"), nullptr); }));
	EXPECT_EQ(read_text_file(maps + "/alpha/campaign/Hills.pop"), "kept");

	// the zone's sector side file of another grid is not named: the new one has none
	write_text_file(maps + "/alpha/campaign/sector.dat", std::string(8, '\0'));
	// The test wrote sector.dat directly, so a remembered lookup could still have it as missing.
	platform_clear_path_cache();
	ASSERT_NE(create_editor_campaign("alpha", "Dales"), nullptr);
	EXPECT_NE(read_text_file(maps + "/alpha/campaign/Dales.cmp").find(":CAMPAIGN_DATA\n:FILENAME campaign\\none\n"), std::string::npos);
}

TEST_F(campaign_file_screen_fixture, no_campaign_is_made_from_a_bad_name_or_a_terrain_header_without_a_map)
{
	// The first four rows pair a usable header with a bad name, the last of them 60 characters
	// long; the other four pair a good name with a bad header.
	const struct
	{
		int a, b;
		const char *name;
	} cases[] = {
		{64, 64, "a\\b"},
		{64, 64, ".."},
		{64, 64, ""},
		{64, 64, "123456789012345678901234567890123456789012345678901234567890"},
		{0, 0, "Empty"},
		{1, 1, "One"},
		{64, 1, "Thin"},
		{9000, 64, "Huge"},
	};
	for (const auto &c : cases)
	{
		put_sector_header("alpha", c.a, c.b);
		EXPECT_TRUE(with_message_answered([&] { EXPECT_EQ(create_editor_campaign("alpha", c.name), nullptr) << c.name; })) << c.name;
	}
	// The header helper makes only the terrain folder, so a campaign folder could come only from a
	// refused creation.
	EXPECT_FALSE(std::filesystem::exists(maps + "/alpha/campaign")) << "nothing written";
	EXPECT_FATAL(create_editor_campaign("nowhere", "Lost"), "Error opening file for reading");
}

// Leaving with Esc: at once when nothing changed; with unsaved changes only after a
// second Esc answers the question.
TEST_F(campaign_file_screen_fixture, esc_asks_before_leaving_unsaved_changes)
{
	create_editor_screen();
	ui_object *exit_screen_stand_in = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 640, 480, UI_ATTR_END);
	set_game_exit_exit_screen(exit_screen_stand_in, nullptr, 0);
	push_empty_event_set();
	push_ui_screen(editor_screen);

	// One changed mark is enough for the question to be asked.
	editor.changed.sectors = 1;
	int left = -1;
	initialise_events();
	queue_key_event(KEY_N, KEY_STATE_DOWN);
	left = request_editor_exit();
	EXPECT_EQ(left, 0) << "another key keeps the editor";
	EXPECT_EQ(get_ui_quit_flag(), 0);
	EXPECT_EQ(get_ui_top_screen(), editor_screen);

	initialise_events();
	queue_key_event(KEY_ESCAPE, KEY_STATE_DOWN);
	EXPECT_EQ(request_editor_exit(), 0) << "the answering Esc is taken";
	EXPECT_EQ(get_ui_quit_flag(), 0);
	// No key is queued for this call: the Esc taken by the call before has already settled the
	// answer.
	EXPECT_EQ(request_editor_exit(), 1) << "its release leaves";
	EXPECT_EQ(get_ui_quit_flag(), 1);

	// Leaving set the flag, so it is cleared and the editor screen pushed again to start the
	// unchanged case afresh.
	set_ui_quit_flag(0);
	editor.changed = {};
	push_ui_screen(editor_screen);
	// With the queue empty, no key can have answered a question, so the 1 means that none was
	// needed.
	initialise_events();
	EXPECT_EQ(request_editor_exit(), 1) << "nothing changed: at once";
	EXPECT_EQ(get_ui_quit_flag(), 1);
	set_ui_quit_flag(0);
	set_game_exit_exit_screen(nullptr, nullptr, 0);
}

}  // namespace
