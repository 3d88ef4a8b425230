// The session screen driven by the mouse over the generated installation: the game type
// leads to it, the list shows the game type's campaigns and is drawn, a choice shows the
// start button and the campaign's description, a saved game of another version is
// refused and deleted with "Delete Game", and the back button returns; a network
// session whose map folder is not installed here is not started.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/entity/system/en_main.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_parameters_screen.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/session_screen.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

std::string installation;

struct SessionScreen : ui_fixture
{
	fake_front_end_pictures pictures;
	current_folder_guard keep_folder;

	static void SetUpTestSuite()
	{
		static temporary_folder root;
		std::string error;
		if (!copy_demo_installation(root.path, {"campaign files"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	void SetUp() override
	{
		ui_fixture::SetUp();
		ASSERT_FALSE(installation.empty());
		ASSERT_TRUE(enter_installation_copy(installation));
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_FU"},
			{GRAPHICS_FOLDER_UI_FALXON, "PLAN_FS"}, {GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}, {GRAPHICS_FOLDER_UI_COMMON, "AVAILS"},
			{GRAPHICS_FOLDER_UI_COMMON, "UA_BRIEF"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHIP"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHPAU"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_A"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHPHU"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_H"}});
		set_global_options_defaults();
		set_comms_model(COMMS_MODEL_SERVER);
		install_front_end_sessions();
		create_game_type_screen();
		create_session_screen();
		// a started session goes on to the gunship screen
		create_gunship_screen();
		push_ui_screen(game_type_screen);
	}

	void TearDown() override
	{
		set_ui_update_function(nullptr);
		set_current_session(nullptr);
		session_list_entry *list = get_session_list();
		free_session_list(&list);
		set_session_list(nullptr);
		set_front_end_session_functions(nullptr);
		gametype = GAME_TYPE_INVALID;
		pictures.take_away();
		platform_set_installation_root(nullptr);
		set_fatal_errors_throw(false);
		ui_fixture::TearDown();
		forget_session_screen();
	}

	void click_at(int x, int y)
	{
		press(x, y);
		release(x, y);
	}

	// The game type screen's buttons stand at x 40, 250 x 60.
	void choose_game_type(int y)
	{
		click_at(100, y + 20);
		ASSERT_EQ(get_ui_top_screen(), session_screen);
		update_session_screen();
	}

	std::vector<std::string> listed(void)
	{
		std::vector<std::string> texts;
		for (ui_object *item = get_ui_object_child(get_session_list_box()); item; item = get_ui_object_next(item))
			texts.push_back(get_ui_object_text(item) ? get_ui_object_text(item) : "");
		return texts;
	}

	ui_object *item_titled(const std::string &title)
	{
		for (ui_object *item = get_ui_object_child(get_session_list_box()); item; item = get_ui_object_next(item))
			if (get_ui_object_text(item) && title == get_ui_object_text(item))
				return item;
		return nullptr;
	}

	void click_item(ui_object *item)
	{
		ASSERT_NE(item, nullptr);
		click_at((int)get_ui_object_x(item) + 5, (int)get_ui_object_y(item) + 3);
	}

	std::vector<std::string> description(void)
	{
		std::vector<std::string> lines;
		for (ui_object *line = get_ui_object_child(get_session_description_area()); line; line = get_ui_object_next(line))
			lines.push_back(get_ui_object_text(line) ? get_ui_object_text(line) : "");
		return lines;
	}

	int ink_in(int x1, int y1, int x2, int y2)
	{
		int ink = 0;
		for (int y = y1; y <= y2; y++)
			for (int x = x1; x <= x2; x++)
				ink += pixel(x, y) != 0;
		return ink;
	}

	std::vector<std::string> scanned_titles(int game_type)
	{
		session_list_entry *list = nullptr;
		const int kept = gametype;
		gametype = game_type;
		add_local_session_entries(&list);
		gametype = kept;
		std::vector<std::string> titles;
		for (session_list_entry *e = list; e; e = e->next)
			titles.push_back(e->title);
		// the scan counted on from the screen's list: the screen's list is kept as it is
		session_list_entry *l = list;
		while (l)
		{
			session_list_entry *next = l->next;
			l->next = nullptr;
			session_list_entry *one = l;
			free_session_list(&one);
			l = next;
		}
		return titles;
	}
};

TEST_F(SessionScreen, FreeFlightListsItsCampaignsDrawsThemAndAChoiceShowsTheStart)
{
	const std::vector<std::string> titles = scanned_titles(GAME_TYPE_FREE_FLIGHT);
	ASSERT_FALSE(titles.empty());

	clear_back_buffer();
	update_ui_display();
	EXPECT_EQ(ink_in(4, 72, 320, 470), 0) << "the game type screen's list area is bare";

	choose_game_type(80);
	EXPECT_EQ(gametype, GAME_TYPE_FREE_FLIGHT);
	EXPECT_EQ(listed(), titles);
	EXPECT_FALSE(get_session_start_button_visible()) << "nothing chosen yet";

	clear_back_buffer();
	update_ui_display();
	EXPECT_GT(ink_in(4, 72, 320, 100), 0) << "the first title is drawn at the list's top";

	click_item(item_titled(titles[0]));
	ASSERT_NE(get_current_session(), nullptr);
	EXPECT_EQ(get_current_session()->title, titles[0]);
	EXPECT_TRUE(get_session_start_button_visible());
	EXPECT_STREQ(get_front_end_session_functions().get_session_map_directory(), "..\\common\\maps\\map1");
	EXPECT_TRUE(description().empty()) << "Free Flight shows no description";

	// the refresh keeps the choice and the highlight by its title
	update_session_screen();
	refresh_session_list();
	ASSERT_NE(get_current_session(), nullptr);
	EXPECT_EQ(get_current_session()->title, titles[0]);
	ui_object *item = item_titled(titles[0]);
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(get_ui_object_state(item), 1);

	// back: the game type screen without a choice, the screen's refresh stopped
	click_at(20, 460);
	EXPECT_EQ(get_ui_top_screen(), game_type_screen);
	EXPECT_EQ(gametype, GAME_TYPE_INVALID);
}

// Free Flight starts each visit from its defaults; what the player then sets in Setup is
// what the flight gets, and the other game types keep theirs.
TEST_F(SessionScreen, FreeFlightSettingsResetOnEntryAndSetupIsKeptOnTheWayBack)
{
	create_session_parameters_screen();
	global_options.session_time_of_day[0] = 6;
	global_options.session_weather[0] = 4;
	global_options.session_time_of_day[1] = 5;
	global_options.session_weather[1] = 3;
	global_options.session_options = 0x3737;
	choose_game_type(80);
	ASSERT_EQ(gametype, GAME_TYPE_FREE_FLIGHT);
	EXPECT_EQ(global_options.session_time_of_day[0], 1);
	EXPECT_EQ(global_options.session_weather[0], 1);
	EXPECT_EQ(global_options.session_options, 0x3730) << "only Free Flight's four realism bits are cleared";
	EXPECT_EQ(global_options.session_time_of_day[1], 5);
	EXPECT_EQ(global_options.session_weather[1], 3);

	// Setup, Midnight and invulnerable, back: the choices stay for the start
	click_at(300, 458);
	ASSERT_EQ(get_ui_top_screen(), session_parameters_screen);
	for (ui_object *choice : {get_session_parameter_choice(SESSION_ROW_TIME_OF_DAY, 6), get_session_parameter_choice(SESSION_ROW_INVULNERABLE, 2)})
	{
		ASSERT_NE(choice, nullptr);
		click_at((int)get_ui_object_x(choice) + 2, (int)get_ui_object_y(choice) + 4);
	}
	click_at(20, 460);
	ASSERT_EQ(get_ui_top_screen(), session_screen);
	EXPECT_EQ(global_options.session_time_of_day[0], 6);
	EXPECT_EQ(global_options.session_options, 0x3734);

	// a new visit starts from the defaults again
	click_at(20, 460);
	ASSERT_EQ(get_ui_top_screen(), game_type_screen);
	choose_game_type(80);
	EXPECT_EQ(global_options.session_time_of_day[0], 1);
	EXPECT_EQ(global_options.session_options, 0x3730);
}

// Special campaigns show their short text; a saved one of another version cannot start.
TEST_F(SessionScreen, SpecialShowsTheShortTextAndRefusesASavedGameOfAnotherVersion)
{
	const std::string folder = "../common/maps/map1/campaign/";
	{
		std::ofstream campaign(folder + "zulu.DMO");
		campaign << ":START\n:TITLE Zulu Front\n:SHORT_TEXT_START\nHold the river crossing\nuntil dawn\n:TEXT_END\n:END\n";
		std::ofstream description(folder + "zuluA00.DMO");
		description << ":START\n:TITLE Saved Zulu Front\n:SHORT_TEXT_START\nElapsed time 0 days\n:TEXT_END\n:SAVED_CAMPAIGN\n:VERSION_NUMBER "
					<< global_options.version_number + 1 << "\n:END\n";
		std::ofstream stream(folder + "zuluA00.SAV", std::ios::binary);
		stream << "vers";
	}
	choose_game_type(290);
	EXPECT_EQ(gametype, GAME_TYPE_SPECIAL);
	click_item(item_titled("Zulu Front"));
	ASSERT_NE(get_current_session(), nullptr);
	EXPECT_EQ(description(), (std::vector<std::string>{"Hold the river crossing", "until dawn"}));
	EXPECT_TRUE(get_session_start_button_visible());
	EXPECT_FALSE(get_ui_object_drawable(get_session_delete_button()));

	click_item(item_titled("Saved Zulu Front"));
	EXPECT_EQ(get_current_session(), nullptr) << "no start for another version";
	EXPECT_FALSE(get_session_start_button_visible());
	EXPECT_EQ(description(), (std::vector<std::string>{"Invalid saved game"}));
	EXPECT_TRUE(get_ui_object_drawable(get_session_delete_button()));

	// "Delete Game" deletes the current saved game: its description (a campaign's .CMP
	// alone takes its stream along)
	session_list_entry *entry = nullptr;
	for (session_list_entry *e = get_session_list(); e; e = e->next)
		if (e->title == "Saved Zulu Front")
			entry = e;
	ASSERT_NE(entry, nullptr);
	set_current_session(entry);
	click_at(380, 66);
	EXPECT_FALSE(check_file_exists((folder + "zuluA00.DMO").c_str()));
	EXPECT_TRUE(check_file_exists((folder + "zuluA00.SAV").c_str()));
	EXPECT_EQ(item_titled("Saved Zulu Front"), nullptr);
	EXPECT_NE(item_titled("Zulu Front"), nullptr);
	EXPECT_EQ(get_current_session(), nullptr);
	delete_file((folder + "zuluA00.SAV").c_str());
	delete_file((folder + "zulu.DMO").c_str());
}

// A saved game whose load is refused starts no flight: the gunship screen goes, the
// session screen names the file and why, and no session is left half begun.
TEST_F(SessionScreen, ARefusedSavedGameLeavesThePlayerOnTheSessionScreenWithWhy)
{
	const std::string folder = "../common/maps/map1/campaign/";
	const int version = global_options.version_number;
	auto version_bytes = [](int v) {
		std::string b(4, '\0');
		for (int i = 0; i < 4; i++)
			b[i] = (char)((std::uint32_t)v >> (8 * i));
		return b;
	};
	const struct
	{
		const char *what;
		const char *stream_name;     // as the description names it
		std::string stream;
		const char *file_named;      // what the message names
		const char *why;
	} cases[] = {
		// its counts run past its end
		{"cut", "badA00.SAV", version_bytes(version) + "\xff\xff\xff\xff\xff", "badA00.SAV", "short"},
		{"flipped", "badA00.SAW", version_bytes(version) + "\x01\x02", "badA00.SAW", "cannot be opened"},
		{"other version", "badA00.SAV", version_bytes(version + 1) + "\x01\x02", "badA00.SAV", "version"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		{
			std::ofstream description(folder + "badA00.FRE");
			description << ":START\n:TITLE Saved Broken Flight\n:SAVED_CAMPAIGN\n:PATH ..\\common\\maps\\map1\n:FILENAME campaign\\"
						<< c.stream_name << "\n:VERSION_NUMBER " << version << "\n:END\n";
			std::ofstream stream(folder + "badA00.SAV", std::ios::binary);
			stream << c.stream;
		}
		choose_game_type(80);
		click_item(item_titled("Saved Broken Flight"));
		ASSERT_NE(get_current_session(), nullptr);
		ASSERT_EQ(get_current_session()->type, SESSION_LIST_TYPE_RESTORE);
		// the start led on to the gunship screen; the Falxon loads the game
		push_gunship_screen();
		ASSERT_EQ(get_ui_top_screen(), gunship_screen);
		click_at(90 + 94, 215 + 24);

		EXPECT_EQ(get_ui_top_screen(), session_screen) << "no flight";
		std::string shown;
		for (const std::string &line : description())
			shown += line;
		EXPECT_NE(shown.find(c.file_named), std::string::npos) << shown;
		EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
		EXPECT_EQ(get_current_session(), nullptr);
		EXPECT_FALSE(get_session_start_button_visible());
		EXPECT_EQ(get_local_entity_list(), nullptr) << "nothing of the refused world stays";
		EXPECT_EQ(game_status, GAME_STATUS_UNINITIALISED);
		// the screen goes on refreshing its list
		EXPECT_NE(item_titled("Saved Broken Flight"), nullptr);
		click_at(20, 460);
		ASSERT_EQ(get_ui_top_screen(), game_type_screen);
	}
	delete_file((folder + "badA00.FRE").c_str());
	delete_file((folder + "badA00.SAV").c_str());
}

// A demo file left out of the list makes the Demo button start nothing: the game type
// screen says which file and why instead of doing nothing.
TEST_F(SessionScreen, ADemoThatCannotStartIsNamedOnTheGameTypeScreen)
{
	std::vector<std::string> demos;
	{
		session_list_entry *list = nullptr;
		const int kept = gametype;
		gametype = GAME_TYPE_DEMO;
		add_local_session_entries(&list);
		gametype = kept;
		for (session_list_entry *e = list; e; e = e->next)
			demos.push_back(std::string(e->path) + "\\" + e->file_name);
		free_session_list(&list);
	}
	for (const std::string &demo : demos)
		ASSERT_EQ(rename_file(demo.c_str(), (demo + ".kept").c_str()), 1);
	std::ofstream("../common/maps/map1/campaign/broken.DEM") << ":START\n:SHORT_TEXT_START\nno title\n:TEXT_END\n:END\n";

	click_at(100, 360 + 20);
	EXPECT_EQ(get_ui_top_screen(), game_type_screen) << "nothing started";
	std::string shown;
	for (const std::string &line : get_game_type_screen_notice())
		shown += line;
	EXPECT_NE(shown.find("broken.DEM"), std::string::npos) << shown;
	EXPECT_NE(shown.find("no TITLE"), std::string::npos) << shown;
	// the next choice clears it
	click_at(100, 80 + 20);
	EXPECT_TRUE(get_game_type_screen_notice().empty());
	click_at(20, 460);

	delete_file("..\\common\\maps\\map1\\campaign\\broken.DEM");
	for (const std::string &demo : demos)
		ASSERT_EQ(rename_file((demo + ".kept").c_str(), demo.c_str()), 1);
}

// A joined session names its map folder; Start asks the server for the campaign only
// when that folder is one of the maps installed here, else it says so and stays.
TEST_F(SessionScreen, AJoinedSessionsMapFolderMustBeInstalledBeforeItStarts)
{
	choose_game_type(290);
	comms_data_exchange_game_functions kept = comms_data_exchange_game;
	install_session_comms_functions();
	session_list_entry *joined = nullptr;
	session_list_entry *entry = add_session_list_item("Far Front", SESSION_LIST_TYPE_JOIN, 1, nullptr, nullptr, nullptr, "Multiplayer", &joined);
	struct
	{
		const char *directory;
		const char *why;
	} cases[] = {
		{"..\\common\\maps\\nowhere", "a map this machine lacks"},
		{"..\\common\\maps", "a folder without a map's terrain"},
		{"", "no folder named"},
	};
	for (const auto &c : cases)
	{
		set_comms_model(COMMS_MODEL_CLIENT);
		set_current_session(entry);
		set_comms_join_state(COMMS_JOIN_BROWSED);
		comms_campaign_description told = {};
		std::snprintf(told.directory, sizeof told.directory, "%s", c.directory);
		comms_data_exchange_game.set_campaign_description(&told);
		show_session_start_button(1);
		click_at(560, 460);
		EXPECT_EQ(get_ui_top_screen(), session_screen) << c.why;
		EXPECT_EQ(description(), (std::vector<std::string>{"Server using unrecognised warzone"})) << c.why;
		EXPECT_FALSE(get_session_start_button_visible()) << c.why;
		EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_BROWSED) << c.why << ": no campaign asked for";
	}

	// a map folder with its terrain is installed: Start asks the server for the campaign
	const std::string zulu = "../common/maps/zulu";
	ASSERT_EQ(run_command("mkdir -p " + zulu + "/terrain && touch " + zulu + "/terrain/terrain.ffp"), 0);
	initialise_comms();
	set_comms_model(COMMS_MODEL_CLIENT);
	set_current_session(entry);
	set_comms_join_state(COMMS_JOIN_BROWSED);
	comms_campaign_description told = {};
	std::snprintf(told.directory, sizeof told.directory, "..\\common\\maps\\zulu");
	comms_data_exchange_game.set_campaign_description(&told);
	show_session_start_button(1);
	click_at(560, 460);
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_REQUESTED);
	deinitialise_comms();
	run_command("rm -rf " + zulu);

	set_comms_join_state(COMMS_JOIN_NONE);
	set_current_session(nullptr);
	free_session_list(&joined);
	set_comms_model(COMMS_MODEL_SERVER);
	comms_data_exchange_game = kept;
}

}  // namespace
