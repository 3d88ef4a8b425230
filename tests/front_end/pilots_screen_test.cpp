// The pilots screen driven by the mouse and the keys: choosing, adding, renaming and
// deleting pilots, the sixteen-pilot limit, and the career shown per gunship type.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/platform/scan_codes.h"
#include "source/global_options.h"
#include "source/misc/file_tag.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/player_log.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Drives the pilots screen through simulated clicks and queued key events, then compares the
// player log list, the list box and the shown texts with what is expected. Each test starts in a
// temporary current folder, so the pilots are loaded there and players.bin can be read back by its
// bare name. The screen and the logs are two separate states: the screen's own buttons keep both
// in step, while a test that changes the logs directly has to call refresh_pilots_screen before
// the list or the career values follow.
struct pilots_screen_fixture : ui_fixture
{
	fake_front_end_pictures pictures;
	temporary_folder folder;
	current_folder_guard keep_folder;

	void SetUp() override
	{
		ui_fixture::SetUp();
		// This has to come before load_player_logs, because the pilots file is found relative to
		// the current folder. Each test then begins with the single pilot Tallowmere.
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAYER"}});
		// The command line options are global, so the starting rank is set here before any log is
		// made; the career test relies on it for "Lieutenant".
		command_line.command_line_player_start_rank = 0;
		set_global_options_defaults();
		clear_file_tag_variables();
		load_player_logs();
		create_pilots_screen();
		push_ui_screen(pilots_screen);
	}

	void TearDown() override
	{
		free_player_logs();
		clear_file_tag_variables();
		pictures.take_away();
		ui_fixture::TearDown();
	}

	void click_at(int x, int y)
	{
		press(x, y);
		release(x, y);
	}

	// The three buttons share one row, 96 pixels apart (104, 200, 296). The positions are fixed
	// numbers, so a change to the screen's layout has to be repeated here.
	void click_add() { click_at(104, 426); }
	void click_rename() { click_at(200, 426); }
	void click_delete() { click_at(296, 426); }

	// Keys as the keyboard gives them, through the event sets.
	void type(const std::vector<int> &keys)
	{
		for (int key : keys)
		{
			queue_key_event(key, KEY_STATE_DOWN);
			queue_key_event(key, KEY_STATE_UP);
		}
		// The keys are only queued in the loop; this one call handles them all, in order. Nothing
		// typed has an effect before it.
		process_events();
	}

	std::vector<std::string> listed_names()
	{
		std::vector<std::string> names;
		// A line without text gives a null pointer, from which a std::string must not be built, so
		// it is listed as an empty string.
		for (ui_object *item = get_ui_object_child(get_pilots_screen_list_box()); item; item = get_ui_object_next(item))
			names.push_back(get_ui_object_text(item) ? get_ui_object_text(item) : "");
		return names;
	}

	// Counts from 0 and returns null when the list has no more than n lines.
	ui_object *item(int n)
	{
		ui_object *it = get_ui_object_child(get_pilots_screen_list_box());
		for (int i = 0; i < n && it; i++)
			it = get_ui_object_next(it);
		return it;
	}

	void click_item(int n)
	{
		ui_object *it = item(n);
		// A failed ASSERT leaves only this helper, so the calling test runs on without the click.
		ASSERT_NE(it, nullptr);
		click_at((int)get_ui_object_x(it) + 20, (int)get_ui_object_y(it) + 3);
	}

	std::string current_name()
	{
		return get_current_player_log() ? get_current_player_log()->name : "(none)";
	}
};

TEST_F(pilots_screen_fixture, AddTypesANewPilotWhoBecomesCurrent)
{
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"Tallowmere"}));
	click_add();
	EXPECT_EQ(get_ui_input_object(), get_pilots_screen_name_input());
	EXPECT_STREQ(get_top_event_set_name(), "input events");
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"Tallowmere", ""})) << "an empty line for the new pilot";
	// No shift key is sent, so the letters arrive in lower case.
	type({KEY_V, KEY_I, KEY_P, KEY_E, KEY_R, KEY_ENTER});
	EXPECT_EQ(current_name(), "viper");
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"Tallowmere", "viper"}));
	EXPECT_STRNE(get_top_event_set_name(), "input events");
	EXPECT_STREQ(get_direct_play_player_name(), "viper") << "the multiplayer name follows the pilot";

	// Escape takes the empty line away again; so does an entry left empty
	for (int end : {KEY_ESCAPE, KEY_ENTER})
	{
		// Escape is pressed with "x" still typed and must discard it. For Enter the backspace
		// first empties the entry, since Enter on "x" would make a third pilot.
		click_add();
		type({KEY_X});
		if (end == KEY_ENTER)
			type({KEY_BACKSPACE});
		type({end});
		EXPECT_EQ(listed_names(), (std::vector<std::string>{"Tallowmere", "viper"})) << end;
		EXPECT_EQ(count_player_logs(), 2);
	}

	// a long name is cut to its field
	click_add();
	type({KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
		KEY_S, KEY_T, KEY_ENTER});
	// Twenty letters are typed, a to t, and the first fifteen, a to o, are kept.
	EXPECT_EQ(current_name(), "abcdefghijklmno");
}

TEST_F(pilots_screen_fixture, RenameChangesTheCurrentPilotsNameOrKeepsItOnEscape)
{
	click_rename();
	EXPECT_EQ(get_ui_input_object(), get_pilots_screen_name_input());
	type({KEY_C, KEY_O, KEY_B, KEY_R, KEY_A, KEY_ENTER});
	// The typed text replaces the whole old name; nothing of "Tallowmere" is left in front of it.
	EXPECT_EQ(current_name(), "cobra");
	EXPECT_EQ(get_current_player_log()->id, 1) << "the same pilot";
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"cobra"}));

	click_rename();
	type({KEY_Z, KEY_ESCAPE});
	EXPECT_EQ(current_name(), "cobra");
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"cobra"}));
}

TEST_F(pilots_screen_fixture, ClickingAPilotChoosesHimAndDeleteKeepsOneAtLeast)
{
	click_delete();
	EXPECT_EQ(count_player_logs(), 1) << "the last pilot stays";

	set_current_player_log(create_named_player_log("Bravo"));
	create_named_player_log("Charlie");
	refresh_pilots_screen();
	ASSERT_EQ(listed_names(), (std::vector<std::string>{"Tallowmere", "Bravo", "Charlie"}));
	click_item(0);
	EXPECT_EQ(current_name(), "Tallowmere");

	// deleting the first makes the second current and the head; the file has two left
	click_delete();
	EXPECT_EQ(current_name(), "Bravo");
	EXPECT_EQ(get_player_log_list(), get_current_player_log());
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"Bravo", "Charlie"}));
	std::ifstream file("players.bin", std::ios::binary);
	std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// Stops the test if the file is missing or short, since bytes 0 and 4 are read next.
	ASSERT_GE(bytes.size(), 8u);
	EXPECT_EQ(bytes[0], 2);
	EXPECT_EQ(bytes[4], 0);

	// deleting a later one makes the one before it current
	click_item(1);
	EXPECT_EQ(current_name(), "Charlie");
	click_delete();
	EXPECT_EQ(current_name(), "Bravo");
}

TEST_F(pilots_screen_fixture, SixteenPilotsAreTheMostAddCanMake)
{
	// With a limit of sixteen this makes P1 to P14, which together with Tallowmere gives fifteen:
	// one below the limit, so that Add is tried on both sides of it.
	for (int i = 1; i < MAX_PLAYER_LOGS - 1; i++)
		create_named_player_log(("P" + std::to_string(i)).c_str());
	refresh_pilots_screen();
	ASSERT_EQ(count_player_logs(), 15);
	click_add();
	EXPECT_EQ(get_ui_input_object(), get_pilots_screen_name_input()) << "15: the input opens";
	type({KEY_Z, KEY_ENTER});
	ASSERT_EQ(count_player_logs(), 16);
	click_add();
	EXPECT_NE(get_ui_object_state(get_pilots_screen_name_input()), 1) << "16: nothing";
	EXPECT_EQ(count_player_logs(), 16);
}

TEST_F(pilots_screen_fixture, CareerOfTheChosenGunshipTypeIsShown)
{
	player_log *log = get_current_player_log();
	// The date is packed into 16 bits: the day in the low five, the month in the next four, the
	// year from bit 9 up. 5, 11 and 26 give 5 + 352 + 13312 = 13669, shown as 05/11/26.
	log->date_commissioned = (std::uint16_t)(5 | 11 << 5 | 26 << 9);
	player_log_gunship &drask = log->gunship[1];
	drask.rank = PILOT_RANK_MAJOR;
	drask.air_kills = 3;
	drask.losses = 2;
	drask.flight_time = 5400999;   // whole seconds count: 5400 s
	drask.missions_flown = 9;
	// The percentage is cut, not rounded: 0.756 is shown as 75%, not 76%.
	drask.mean_success_rate = 0.756f;
	drask.experience = 51234;
	// A different count for type 0 shows that the values belong to the chosen type: 8 before the
	// click on "Drask", 3 after it.
	log->gunship[0].air_kills = 8;
	refresh_pilots_screen();
	EXPECT_EQ(get_pilots_screen_gunship_type(), 0);
	EXPECT_STREQ(get_pilots_screen_value_text(PILOTS_SCREEN_AIR), "8");
	EXPECT_STREQ(get_pilots_screen_value_text(PILOTS_SCREEN_RANK), "Lieutenant");

	click_at(495 + 72 + 10, 116 + 5);   // "Drask"
	EXPECT_EQ(get_pilots_screen_gunship_type(), 1);
	struct { int value; const char *text; } cases[] = {
		{PILOTS_SCREEN_AIR, "3"}, {PILOTS_SCREEN_GROUND, "0"}, {PILOTS_SCREEN_KIA, "2"}, {PILOTS_SCREEN_HOURS_FLOWN, "1.5"},
		{PILOTS_SCREEN_MISSIONS_FLOWN, "9"}, {PILOTS_SCREEN_SUCCESS_RATE, "75%"}, {PILOTS_SCREEN_TOTAL_POINTS, "51234"},
		{PILOTS_SCREEN_RANK, "Major"}, {PILOTS_SCREEN_DATE, "Date Commissioned : 05/11/26"},
	};
	for (const auto &c : cases)
		EXPECT_STREQ(get_pilots_screen_value_text(c.value), c.text) << pilots_screen_value_names[c.value];

	// entering the screen again keeps the gunship type chosen
	pop_ui_screen();
	push_ui_screen(pilots_screen);
	EXPECT_EQ(get_pilots_screen_gunship_type(), 1);
}

TEST_F(pilots_screen_fixture, AListLineOfNoPilotIsFatalAndTheListsEmptySpaceChoosesNoOne)
{
	ui_object *line = item(0);
	ASSERT_NE(line, nullptr);
	// a click on the list's empty space is no choice
	click_at(200, 390);
	EXPECT_EQ(current_name(), "Tallowmere");

	// the line names a pilot the list no longer has
	std::strcpy(get_current_player_log()->name, "Renamed");
	// The list was not refreshed after the rename, so its line still reads "Tallowmere" while no
	// log has that name. The click looks the pilot up by the line's text, which is also the name
	// in the message.
	EXPECT_FATAL(click_item(0), "PLAY_SC: Can't locate player log Tallowmere");
}

}  // namespace
