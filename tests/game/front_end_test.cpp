// The road from the title to the main menu and out: the title's wait, the arrow
// buttons, the main menu's picture by side, its combat button and the exit screen's two
// ways.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/system/timing.h"
#include "engine/platform/scan_codes.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "tests/game/front_end_pictures.h"
#include "tests/ui/ui_fixture.h"

namespace {

struct front_end_fixture : ui_fixture
{
	fake_front_end_pictures pictures;

	void SetUp() override
	{
		ui_fixture::SetUp();
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"},
			{GRAPHICS_FOLDER_UI_FALXON, "PLAN_FU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_FS"},
			{GRAPHICS_FOLDER_UI_FALXON, "MAIN"}, {GRAPHICS_FOLDER_UI_DRASK, "MAIN"}});
		set_ui_quit_flag(0);
	}

	void TearDown() override
	{
		pictures.take_away();
		set_ui_quit_flag(0);
		set_timing_clock_override(nullptr);
		ui_fixture::TearDown();
	}

	void *picture(int folder, const char *name)
	{
		return get_graphics_file_data(get_graphics_file_index(folder, name, nullptr));
	}
};

// ---- the title ----

int clock_reads;
std::uint32_t stepping_clock(void)
{
	// 100 ms a read: the wait runs out after some 40 reads, at once in real time
	return (std::uint32_t)(clock_reads++ * 100);
}

TEST_F(front_end_fixture, TitleWaitsForAKeyOrAMouseReleaseOrFourSeconds)
{
	struct event_case
	{
		int type, state;
		bool ends_wait;
	} cases[] =
	{
		{INPUT_EVENT_KEY, KEY_STATE_DOWN, true},
		{INPUT_EVENT_KEY, KEY_STATE_UP, true},
		{INPUT_EVENT_MOUSE_BUTTON, KEY_STATE_UP, true},
		{INPUT_EVENT_MOUSE_BUTTON, KEY_STATE_DOWN, false},
		{INPUT_EVENT_MOUSE_MOVE, 0, false},
		{INPUT_EVENT_NONE, 0, false},   // nothing happens
	};
	create_title_screen();
	EXPECT_EQ(get_ui_initial_screen(), title_screen);
	loading_screen = make_screen();
	set_timing_clock_override(stepping_clock);
	for (const event_case &c : cases)
	{
		initialise_events();
		if (c.type == INPUT_EVENT_KEY)
			queue_key_event(KEY_SPACE, c.state);
		else if (c.type == INPUT_EVENT_MOUSE_BUTTON)
			queue_mouse_button_event(MOUSE_LEFT_BUTTON, c.state);
		else if (c.type == INPUT_EVENT_MOUSE_MOVE)
			queue_mouse_move_event(5, 5);
		// what comes after the event that ends the wait stays for the menus
		queue_key_event(KEY_A, KEY_STATE_DOWN);

		clock_reads = 0;
		push_ui_screen(title_screen);
		EXPECT_EQ(get_ui_top_screen(), loading_screen) << c.type << " " << c.state;
		EXPECT_EQ(get_mouse_pointer_on(), 0);
		if (c.ends_wait)
		{
			EXPECT_LT(clock_reads, 5) << c.type << " " << c.state;
			EXPECT_EQ(get_number_of_pending_events(), 1);
		}
		else
		{
			// the key queued behind ends it instead; a wait with no key at all runs out
			EXPECT_LT(clock_reads, 5) << c.type << " " << c.state;
			EXPECT_EQ(get_number_of_pending_events(), 0);
		}
		pop_ui_screen();
		pop_ui_screen();
	}

	initialise_events();
	clock_reads = 0;
	push_ui_screen(title_screen);
	EXPECT_EQ(get_ui_top_screen(), loading_screen);
	EXPECT_GE((clock_reads - 1) * 100, TITLE_SCREEN_WAIT_MILLISECONDS);
}

// ---- the arrow buttons ----

int actions_run;
void count_action(ui_object *) { actions_run++; }
void back_button_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, count_action);
}

TEST_F(front_end_fixture, ArrowButtonShowsPressedPictureAndActsOnAClickOnly)
{
	ui_object *owner = make_screen();
	ui_object *button = create_front_end_button(owner, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, back_button_function);
	EXPECT_EQ(get_ui_object_graphic(button), picture(GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"));

	struct { int event; const char *picture; int actions; } cases[] =
	{
		{UI_NOTIFY_PRESS, "PLAN_BS", 0},
		{UI_NOTIFY_RELEASE, "PLAN_BU", 1},
		{UI_NOTIFY_PRESS, "PLAN_BS", 0},
		{UI_NOTIFY_CANCEL, "PLAN_BU", 0},
	};
	actions_run = 0;
	for (const auto &c : cases)
	{
		set_ui_object_redraw(owner, 0);
		set_ui_object_graphic_type(button, UI_GRAPHIC_NONE);
		const int actions_before = actions_run;
		back_button_function(button, c.event);
		EXPECT_EQ(get_ui_object_graphic(button), picture(GRAPHICS_FOLDER_UI_FALXON, c.picture)) << c.event;
		EXPECT_EQ(actions_run - actions_before, c.actions) << c.event;
		EXPECT_NE(get_ui_object_redraw(owner), 0) << c.event;
		EXPECT_EQ(get_ui_object_graphic_type(button), UI_GRAPHIC_RGB_ALPHA) << c.event;
	}

	// through the mouse: pressed and dragged off acts not, a click acts once
	actions_run = 0;
	push_ui_screen(owner);
	press(60, 460);
	release(300, 200);
	EXPECT_EQ(actions_run, 0);
	press(60, 460);
	release(60, 460);
	EXPECT_EQ(actions_run, 1);
}

// ---- the main menu and the exit screen ----

TEST_F(front_end_fixture, MainMenuPictureFollowsThePlayersSideEachTimeItIsEntered)
{
	create_main_menu_screen();
	create_exit_screen();
	struct { int side; int folder; } cases[] = {{2, GRAPHICS_FOLDER_UI_DRASK}, {1, GRAPHICS_FOLDER_UI_FALXON}, {2, GRAPHICS_FOLDER_UI_DRASK}};
	for (const auto &c : cases)
	{
		global_options.player_side = c.side;
		push_ui_screen(main_menu_screen);
		EXPECT_EQ(get_ui_object_graphic(main_menu_screen), picture(c.folder, "MAIN")) << c.side;
		push_ui_screen(exit_screen);
	}
	set_global_options_defaults();
}

TEST_F(front_end_fixture, BackButtonLeadsToTheExitScreenWhichQuitsOrReturns)
{
	create_main_menu_screen();
	create_exit_screen();
	push_ui_screen(main_menu_screen);

	// the back button and the exit screen's left button share a place
	press(60, 460);
	release(60, 460);
	ASSERT_EQ(get_ui_top_screen(), exit_screen);
	EXPECT_EQ(get_ui_quit_flag(), 0);

	// its right button goes back to the main menu without quitting
	press(560, 460);
	release(560, 460);
	EXPECT_EQ(get_ui_top_screen(), main_menu_screen);
	EXPECT_EQ(get_ui_quit_flag(), 0);

	// and its left button, label included, ends the UI loop
	press(60, 460);
	release(60, 460);
	ASSERT_EQ(get_ui_top_screen(), exit_screen);
	press(80, 460);
	release(80, 460);
	EXPECT_EQ(get_ui_quit_flag(), 1);
	EXPECT_EQ(get_ui_top_screen(), exit_screen);
}

TEST_F(front_end_fixture, ExitCaptionIsDrawnOverTheLeftButtonInFont10)
{
	// an opaque grey back-button picture the size of the exit screen's left button
	const std::uint16_t grey = 0x8410, green = 0x07e0;
	std::vector<std::uint8_t> button_picture(4 + 120 * 30 * 3, 0);
	button_picture[0] = 120;
	button_picture[2] = 30;
	for (int i = 0; i < 120 * 30; i++)
	{
		button_picture[4 + i * 2] = (std::uint8_t)grey;
		button_picture[4 + i * 2 + 1] = (std::uint8_t)(grey >> 8);
	}
	graphics_files[get_graphics_file_index(GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU", nullptr)].data = button_picture.data();
	std::vector<std::uint8_t> caption_font = make_test_font_sheet(10, 20, green);
	create_ui_font(caption_font.data(), 10);

	create_exit_screen();
	push_ui_screen(exit_screen);
	clear_back_buffer();
	draw_ui_screen_tree();
	EXPECT_EQ(pixel(20, 470), grey);
	int caption_pixels = 0;
	for (int y = 450; y < 480; y++)
		for (int x = 60; x < 130; x++)
			caption_pixels += pixel(x, y) == green;
	EXPECT_GT(caption_pixels, 20);
}

}  // namespace

namespace {

// What the start-up refused is told on the main menu, beside the back button, until the
// player goes on from it: the loading screen passes too quickly to read.
TEST_F(front_end_fixture, AStartUpNoticeStaysOnTheMainMenuUntilThePlayerGoesOn)
{
	fake_front_end_pictures more;
	more.put({{GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}});
	create_ui_font(font_sheet.data(), 15);   // the notices' font
	create_main_menu_screen();
	add_main_menu_notice("Pilot file players.bin is damaged (too short): kept as players.bad");
	create_exit_screen();
	create_game_type_screen();
	push_ui_screen(main_menu_screen);
	auto area = [this] {
		clear_back_buffer();
		set_ui_object_redraw(main_menu_screen, 1);
		update_ui_display();
		std::vector<std::uint16_t> drawn;
		for (int y = 430; y < 478; y++)
			for (int x = 140; x < 635; x++)
				drawn.push_back(pixel(x, y));
		return drawn;
	};
	EXPECT_EQ(get_main_menu_notice_count(), 1);
	const std::vector<std::uint16_t> with_notice = area();
	press(164, 384);
	release(164, 384);
	ASSERT_EQ(get_ui_top_screen(), game_type_screen);
	EXPECT_EQ(get_main_menu_notice_count(), 0);
	pop_ui_screen();
	EXPECT_NE(area(), with_notice) << "drawn, then gone once read";
	more.take_away();
}

TEST_F(front_end_fixture, CombatButtonLeadsToTheGameTypeScreen)
{
	fake_front_end_pictures more;
	more.put({{GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}});
	create_main_menu_screen();
	create_exit_screen();
	create_game_type_screen();
	push_ui_screen(main_menu_screen);
	press(164, 384);
	release(164, 384);
	EXPECT_EQ(get_ui_top_screen(), game_type_screen);
	more.take_away();
}

}  // namespace
