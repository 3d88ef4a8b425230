// The game exit: each mode's road from the question to its answer, the keys that start it
// in the menus, in flight and in the demo, its fatal errors, and the box over the 3D view.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/comms/comms.h"
#include "source/entity/system/en_comms.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/misc/graphics_files.h"
#include "source/flight/ui_events.h"
#include "source/ui_menu/front_end.h"
#include "source/view3d/view3d_window.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace
{
// Pure green, pure blue and white in 5-6-5 colour, so one pixel read tells box, view and text
// apart.
constexpr std::uint16_t BOX_COLOUR = 0x07e0, VIEW_COLOUR = 0x001f, TEXT_COLOUR = 0xffff;

// These live outside the fixture because the capture-free lambdas that SetUp puts into
// entity_comms_game read and write them. gunship_log keeps the order and number of the calls.
entity *player_gunship;
entity *free_gunship;
std::vector<std::string> gunship_log;

// An opaque rgb_alpha graphic of the exit box's size in one colour.
std::vector<std::uint8_t> make_box_graphic(int width, int height, std::uint16_t colour)
{
	// Four header bytes, then two colour bytes a pixel, then one further byte a pixel left at
	// zero. For 240 x 160 that is 4 + 38400 * 3 = 115204 bytes, with the colours ending 76800
	// bytes after the header.
	std::vector<std::uint8_t> g(4 + (std::size_t)width * height * 3, 0);
	// Width and height are stored low byte first, so sizes over 255 work too.
	g[0] = (std::uint8_t)width;
	g[1] = (std::uint8_t)(width >> 8);
	g[2] = (std::uint8_t)height;
	g[3] = (std::uint8_t)(height >> 8);
	for (int i = 0; i < width * height; i++)
	{
		// Low byte first again: 0x07e0 is written as 0xe0, 0x07.
		g[4 + (std::size_t)i * 2] = (std::uint8_t)colour;
		g[5 + (std::size_t)i * 2] = (std::uint8_t)(colour >> 8);
	}
	return g;
}

// Sets up a flight without flying one: fake pictures and gunship calls, the event sets and screens
// stacked as in flight, and helpers that send keys. Exits change globals that outlive a test, so
// TearDown has to put them back.
struct game_exit_fixture : ui_fixture
{
	fake_front_end_pictures pictures;
	// graphics_files only borrows a pointer to these bytes, so they must live until TearDown
	// clears the entry.
	std::vector<std::uint8_t> box = make_box_graphic(240, 160, BOX_COLOUR);
	int box_index = -1;
	window_3d saved_window;
	ui_object *flying = nullptr;   // the flight screen's place on the stack

	void SetUp() override
	{
		ui_fixture::SetUp();
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"},
			{GRAPHICS_FOLDER_UI_FALXON, "PLAN_FU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_FS"},
			{GRAPHICS_FOLDER_UI_FALXON, "LOADING"}, {GRAPHICS_FOLDER_UI_FALXON, "EXIT"},
			{GRAPHICS_FOLDER_UI_FALXON, "DEMO"}, {GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}});
		box_index = get_graphics_file_index(GRAPHICS_FOLDER_UI_COMMON, "UA_V", nullptr);
		ASSERT_GE(box_index, 0);
		graphics_files[box_index].data = box.data();
		// The box's text comes in two fonts, 29 for the new gunship's text and 34 for the others.
		// Their sheets differ in ink, which the box test checks.
		create_ui_font(font_sheet.data(), 34);
		create_ui_font(highlighted_font_sheet.data(), 29);
		initialise_comms();
		// A server hands out a new gunship at once; the client's wait has its own test, which
		// changes the model.
		set_comms_model(COMMS_MODEL_SERVER);
		create_game_type_screen();
		create_exit_screen();
		flying = make_screen();
		// The box test moves and resizes the full-screen window, so a copy is kept for TearDown.
		saved_window = full_screen_3d_window;

		player_gunship = free_gunship = nullptr;
		gunship_log.clear();
		entity_comms_game.get_gunship_entity = [] { return player_gunship; };
		entity_comms_game.set_gunship_entity = [](entity *e) {
			gunship_log.push_back(e ? "set" : "released");
			player_gunship = e;
		};
		entity_comms_game.find_free_gunship_of_type = [](int) { return free_gunship; };
		entity_comms_game.switch_player_to_gunship = [](entity *e) {
			gunship_log.push_back("switched");
			player_gunship = e;
		};

		// as in flight: the menus' set, the flight's empty set and the flight keys, on a
		// screen over the game type screen
		push_event_set(set_ui_events, "ui events");
		// The empty set marks where the flight's sets begin: pop_event_sets_to_empty_set later
		// removes everything down to and including it, leaving the menus' set on top.
		push_empty_event_set();
		push_event_set(set_flight_events, "flight_events");
		back_in_flight();
		initialise_time_acceleration(1);
	}

	// Restores the flight's screens and flags after an exit, for use between cases. Set gametype
	// after calling this, not before: entering the game type screen resets it to
	// GAME_TYPE_INVALID. It does not touch the event sets or game_exit_mode.
	void back_in_flight(void)
	{
		// Screens are pushed only if the flight screen is not on top. Those left by an earlier
		// exit stay underneath, so the stack grows with each such case.
		if (get_ui_top_screen() != flying)
		{
			push_ui_screen(game_type_screen);
			push_ui_screen(flying);
		}
		flight_exit_flag = 0;
		flight_display_mode = FLIGHT_DISPLAY_MODE_3D_VIEW;
		set_ui_quit_flag(0);
		// Leaving the program hides the exit screen's objects, so they are made drawable again for
		// the next case.
		for (ui_object *object : exit_screen_objects)
			set_ui_object_drawable(object, 1);
	}

	void TearDown() override
	{
		game_exit_mode = GAME_EXIT_INVALID;
		set_game_exit_display(0);
		// Empties the whole table, so no later test calls these lambdas.
		entity_comms_game = {};
		full_screen_3d_window = saved_window;
		// The bytes die with the fixture, so the global table must let go of them here.
		graphics_files[box_index].data = nullptr;
		pictures.take_away();
		deinitialise_comms();
		gametype = GAME_TYPE_INVALID;
		flight_exit_flag = 0;
		set_ui_quit_flag(0);
		ui_fixture::TearDown();
	}

	// The event is processed before this returns, so each key has had its full effect, such as
	// opening or closing a question, before the next one is sent.
	static void key(int scan_code, int state)
	{
		queue_key_event(scan_code, state);
		process_events();
	}

	static void tap(int scan_code)
	{
		key(scan_code, KEY_STATE_DOWN);
		key(scan_code, KEY_STATE_UP);
	}

	// Control is held around both the press and the release, so it counts whichever of the two an
	// action listens to.
	static void control_tap(int scan_code)
	{
		key(KEY_LEFT_CONTROL, KEY_STATE_DOWN);
		tap(scan_code);
		key(KEY_LEFT_CONTROL, KEY_STATE_UP);
	}

	// Both halves are needed: the question's keys on top of the event sets and its box switched
	// on. One without the other is not a question the player can see and answer.
	static bool asking(void)
	{
		return get_top_event_set_function() == set_game_exit_events && get_game_exit_display();
	}
};
}

// Each mode from its start to its answer, in the game types where the program has all
// that it needs.
TEST_F(game_exit_fixture, every_mode_from_the_question_to_the_answer)
{
	enum outcome
	{
		FLIGHT_GOES_ON,      // the question is gone, the flight and its screen stay
		FLIGHT_ENDS,         // back on the game type screen
		PROGRAM_ENDS,        // the exit screen, its objects hidden, the UI loop told to end
		FLIGHT_ENDS_SILENTLY,// no question, the flight ends (the result screen is pushed)
		// Either the key is not one this question takes, as Y at "Press Space", or no free gunship
		// is there to be had.
		QUESTION_STAYS,
		// The flight goes on in another gunship, with one "switched" in the log and nothing else.
		NEW_GUNSHIP,
	};
	struct row
	{
		int game_type;
		bool gunship, free_gunship;
		int mode;
		const char *question;   // nullptr: none asked
		int answer;             // 0: none
		outcome result;
		int display_mode;       // after the answer
	} rows[] = {
		{GAME_TYPE_FREE_FLIGHT, false, false, 2, "Exit Campaign? (Y/N)", KEY_Y, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_FREE_FLIGHT, false, false, 2, "Exit Campaign? (Y/N)", KEY_N, FLIGHT_GOES_ON, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_DEMO, false, false, 7, "Exit Demo? (Y/N)", KEY_Y, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_DEMO, false, false, 7, "Exit Demo? (Y/N)", KEY_N, FLIGHT_GOES_ON, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_FREE_FLIGHT, true, false, 1, "Quit Mission? (Y/N)", KEY_Y, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_PLANNER},
		{GAME_TYPE_SPECIAL, true, false, 1, "Quit Mission? (Y/N)", KEY_Y, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_PLANNER},
		{GAME_TYPE_FREE_FLIGHT, false, false, 9, "Quit Mission? (Y/N)", KEY_Y, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_PLANNER},
		{GAME_TYPE_DEMO, false, false, 9, "Quit Mission? (Y/N)", KEY_Y, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_PLANNER},
		{GAME_TYPE_FREE_FLIGHT, false, false, 5, "Press Space", KEY_SPACE, FLIGHT_ENDS, FLIGHT_DISPLAY_MODE_PLANNER},
		{GAME_TYPE_FREE_FLIGHT, false, false, 5, "Press Space", KEY_Y, QUESTION_STAYS, FLIGHT_DISPLAY_MODE_3D_VIEW},
		// in the planner's game types the flight goes on in the planner
		{GAME_TYPE_DYNAMIC_MISSIONS, true, false, 1, "Quit Mission? (Y/N)", KEY_Y, FLIGHT_GOES_ON, FLIGHT_DISPLAY_MODE_PLANNER},
		{GAME_TYPE_DYNAMIC_CAMPAIGN, true, false, 9, "Quit Mission? (Y/N)", KEY_Y, FLIGHT_GOES_ON, FLIGHT_DISPLAY_MODE_PLANNER},
		// a lost helicopter in game types 4 and 6 asks for a new one
		{GAME_TYPE_SPECIAL, false, false, 9, "SIERRA HOTEL", KEY_SPACE, QUESTION_STAYS, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_NO_MENU_ENTRY, false, true, 9, "SIERRA HOTEL", KEY_SPACE, NEW_GUNSHIP, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_SPECIAL, false, true, 8, "SIERRA HOTEL", KEY_SPACE, NEW_GUNSHIP, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_FREE_FLIGHT, false, false, 4, nullptr, 0, PROGRAM_ENDS, FLIGHT_DISPLAY_MODE_3D_VIEW},
		{GAME_TYPE_FREE_FLIGHT, false, false, 6, nullptr, 0, FLIGHT_ENDS_SILENTLY, FLIGHT_DISPLAY_MODE_3D_VIEW},
	};
	entity *const some_gunship = reinterpret_cast<entity *>(&box);
	for (const row &r : rows)
	{
		SCOPED_TRACE(std::string(game_type_names[r.game_type]) + " mode " + std::to_string(r.mode) + " key " + std::to_string(r.answer));
		back_in_flight();
		gametype = r.game_type;
		player_gunship = r.gunship ? some_gunship : nullptr;
		free_gunship = r.free_gunship ? some_gunship : nullptr;
		gunship_log.clear();
		// Counted before the question adds its own set, so it is the level to return to once the
		// question is answered.
		const int sets = get_number_of_event_sets();
		// Starts from a speed other than 1, so the check below passes only if start_game_exit
		// itself resets it.
		set_time_acceleration(3);

		start_game_exit(r.mode);
		EXPECT_EQ(get_time_acceleration(), 1) << "an exit runs at normal time";
		if (r.question)
		{
			EXPECT_TRUE(asking());
			EXPECT_EQ(get_number_of_event_sets(), sets + 1);
			// The text is looked up by the mode in force after the start. Mode 9 shows why this
			// matters: it asks "Quit Mission? (Y/N)" in free flight but "SIERRA HOTEL" in
			// GAME_TYPE_SPECIAL.
			EXPECT_STREQ(get_game_exit_text(game_exit_mode), r.question);
			// Asking alone must not end the flight; only the answer may.
			EXPECT_EQ(flight_exit_flag, 0);
			tap(r.answer);
		}
		else
			EXPECT_FALSE(get_game_exit_display());

		// Also true for the rows that ask nothing, so these too must end with no question up and
		// no event set left over.
		const bool question_gone = r.result != QUESTION_STAYS;
		EXPECT_EQ(asking(), !question_gone);
		if (question_gone)
		{
			EXPECT_EQ(get_number_of_event_sets(), sets) << "the exit's keys are gone";
		}
		EXPECT_EQ(flight_display_mode, r.display_mode);
		switch (r.result)
		{
			case FLIGHT_GOES_ON:
			case QUESTION_STAYS:
				EXPECT_EQ(flight_exit_flag, 0);
				EXPECT_EQ(get_ui_top_screen(), flying);
				break;
			case FLIGHT_ENDS:
				EXPECT_EQ(flight_exit_flag, 1);
				EXPECT_EQ(get_ui_top_screen(), game_type_screen);
				// The screen was left on the stack under the flight, so its being on top does not
				// prove it was entered; the reset game type does.
				EXPECT_EQ(gametype, GAME_TYPE_INVALID) << "the game type screen was entered again";
				break;
			case PROGRAM_ENDS:
				EXPECT_EQ(flight_exit_flag, 1);
				EXPECT_EQ(get_ui_quit_flag(), 1);
				EXPECT_EQ(get_ui_top_screen(), exit_screen);
				for (ui_object *object : exit_screen_objects)
					EXPECT_EQ(get_ui_object_drawable(object), 0);
				break;
			case FLIGHT_ENDS_SILENTLY:
				EXPECT_EQ(flight_exit_flag, 1);
				break;
			case NEW_GUNSHIP:
				EXPECT_EQ(flight_exit_flag, 0);
				EXPECT_EQ(gunship_log, std::vector<std::string>{"switched"});
				break;
		}
		// Each row that starts with a gunship answers Y, and the log must then hold a single
		// release, even where the flight goes on in the planner.
		if (r.gunship && r.result != QUESTION_STAYS)
		{
			EXPECT_EQ(gunship_log, std::vector<std::string>{"released"}) << "the mission's gunship is given up";
		}

		// Rows that end with the question still up would otherwise take its keys and box into the
		// next row and spoil its count.
		pop_event_set(set_game_exit_events);
		set_game_exit_display(0);
	}
}

TEST_F(game_exit_fixture, control_q_asks_in_flight_and_control_x_leaves_from_the_menus_and_from_flight)
{
	gametype = GAME_TYPE_FREE_FLIGHT;
	control_tap(KEY_Q);
	EXPECT_TRUE(asking());
	EXPECT_EQ(game_exit_mode, GAME_EXIT_EXIT_CAMPAIGN) << "no gunship";
	tap(KEY_N);
	EXPECT_FALSE(asking());
	EXPECT_EQ(get_top_event_set_function(), set_flight_events);

	// The same keys now lead to another mode: with a gunship Ctrl+Q quits the mission, without one
	// it exits the campaign.
	player_gunship = reinterpret_cast<entity *>(&box);
	control_tap(KEY_Q);
	EXPECT_EQ(game_exit_mode, GAME_EXIT_QUIT_MISSION);
	tap(KEY_Y);
	EXPECT_EQ(flight_exit_flag, 1);
	EXPECT_EQ(get_ui_top_screen(), game_type_screen);

	// the flight over, its sets go; in the menus Ctrl+Q is nothing and Ctrl+X leaves
	pop_event_sets_to_empty_set();
	ASSERT_EQ(get_top_event_set_function(), set_ui_events);
	// Cleared so that what follows is the work of the menus' keys and not left over from the
	// flight.
	flight_exit_flag = 0;
	control_tap(KEY_Q);
	EXPECT_FALSE(get_game_exit_display());
	control_tap(KEY_X);
	EXPECT_EQ(get_ui_top_screen(), exit_screen);
	EXPECT_EQ(get_ui_quit_flag(), 1);

	// in flight too, without a question
	push_empty_event_set();
	push_event_set(set_flight_events, "flight_events");
	// This also clears the quit and flight flags that the last Ctrl+X set, so the checks below can
	// only see the new one.
	back_in_flight();
	control_tap(KEY_X);
	EXPECT_FALSE(asking());
	EXPECT_EQ(get_ui_quit_flag(), 1);
	EXPECT_EQ(flight_exit_flag, 1);
}

// The question holds the keys, yet Ctrl+X leaves the program under every question.
TEST_F(game_exit_fixture, control_x_leaves_the_program_under_every_question)
{
	struct { int game_type, mode; } cases[] = {{GAME_TYPE_FREE_FLIGHT, GAME_EXIT_QUIT_MISSION}, {GAME_TYPE_FREE_FLIGHT, GAME_EXIT_EXIT_CAMPAIGN},
		{GAME_TYPE_DEMO, GAME_EXIT_EXIT_DEMO}, {GAME_TYPE_FREE_FLIGHT, GAME_EXIT_PLAYER_LOST}, {GAME_TYPE_FREE_FLIGHT, GAME_EXIT_ENGINES_SHUT_DOWN},
		{GAME_TYPE_SPECIAL, GAME_EXIT_NEW_GUNSHIP}};
	// Taken once for all cases: Ctrl+X must bring the count back to this level each time, or the
	// next case fails as well.
	const int sets = get_number_of_event_sets();
	for (const auto &c : cases)
	{
		gametype = c.game_type;
		start_game_exit(c.mode);
		ASSERT_TRUE(asking()) << c.mode;
		control_tap(KEY_X);
		EXPECT_FALSE(get_game_exit_display()) << c.mode;
		EXPECT_EQ(get_ui_quit_flag(), 1) << c.mode;
		EXPECT_EQ(flight_exit_flag, 1) << c.mode;
		EXPECT_EQ(get_ui_top_screen(), exit_screen) << c.mode;
		EXPECT_EQ(get_number_of_event_sets(), sets) << "the question's keys are gone: " << c.mode;
		back_in_flight();
	}
}

TEST_F(game_exit_fixture, the_demo_asks_when_escape_is_released)
{
	gametype = GAME_TYPE_DEMO;
	// Lies over the flight's set, so a refused question must uncover the demo's keys and not the
	// flight's.
	push_event_set(set_demo_events, "Demo events");
	key(KEY_ESCAPE, KEY_STATE_DOWN);
	EXPECT_FALSE(get_game_exit_display()) << "not on the press";
	key(KEY_ESCAPE, KEY_STATE_UP);
	EXPECT_TRUE(asking());
	EXPECT_STREQ(get_game_exit_text(game_exit_mode), "Exit Demo? (Y/N)");
	tap(KEY_N);
	EXPECT_EQ(get_top_event_set_function(), set_demo_events);
	control_tap(KEY_Q);
	EXPECT_TRUE(asking());
}

TEST_F(game_exit_fixture, a_second_exit_replaces_the_first_ones_keys)
{
	gametype = GAME_TYPE_FREE_FLIGHT;
	const int sets = get_number_of_event_sets();
	start_game_exit(GAME_EXIT_EXIT_CAMPAIGN);
	start_game_exit(GAME_EXIT_ENGINES_SHUT_DOWN);
	// One set more, not two: the second start takes the first one's keys away before adding its
	// own.
	EXPECT_EQ(get_number_of_event_sets(), sets + 1);
	// Y would have ended the flight under the first question, but the newer one takes only Space.
	tap(KEY_Y);
	EXPECT_TRUE(asking()) << "the keys are those of the newer mode";
	tap(KEY_SPACE);
	EXPECT_EQ(flight_exit_flag, 1);
	EXPECT_EQ(get_number_of_event_sets(), sets);
}

TEST_F(game_exit_fixture, the_server_gives_a_client_its_new_gunship)
{
	gametype = GAME_TYPE_SPECIAL;
	set_comms_model(COMMS_MODEL_CLIENT);
	start_game_exit(GAME_EXIT_PLAYER_LOST);
	tap(KEY_SPACE);
	EXPECT_TRUE(asking()) << "a client asks the server and waits";
	// No gunship may be switched or released on the client's side while it waits; reset_game_exit
	// is what ends the wait.
	EXPECT_TRUE(gunship_log.empty());
	reset_game_exit();   // the answer arrived
	EXPECT_FALSE(asking());
	EXPECT_EQ(get_top_event_set_function(), set_flight_events);
}

TEST_F(game_exit_fixture, illegal_modes_are_fatal)
{
	gametype = GAME_TYPE_FREE_FLIGHT;
	struct row
	{
		int mode;
		const char *message;
	} rows[] = {
		{0, "GAMEEXIT: Illegal exit mode for Exit INVALID"},
		{3, "GAMEEXIT: Illegal exit mode for Quit Dynamic Missions? (Y/N)"},
		{11, "GAMEEXIT: Illegal exit mode for NUM_GAME_EXIT_TYPES"},
		{12, "GAMEEXIT: Illegal exit mode for Exit INVALID"},
		{-1, "GAMEEXIT: Illegal exit mode for Exit INVALID"},
	};
	for (const row &r : rows)
	{
		// The mode is stored before the fatal error is raised: the calls below take no mode, yet
		// must name the same one. Modes outside the table, 12 and -1, are reported with the text
		// of mode 0, while 11 still has an entry of its own.
		EXPECT_FATAL(start_game_exit(r.mode), r.message);
		EXPECT_FATAL(set_game_exit_events(), r.message);
		if (r.mode != 0)
			EXPECT_FATAL(confirm_game_exit(nullptr), r.message);
		EXPECT_FATAL(cancel_game_exit(nullptr), r.message);
		if (r.mode != 0)
		{
			EXPECT_FATAL(set_game_exit_display(1), r.message);
		}
		else
			set_game_exit_display(1);   // mode 0 shows nothing on the planner screens
		EXPECT_FATAL(draw_game_exit_box(), r.message);
		game_exit_mode = GAME_EXIT_INVALID;
	}
	// the yes and no actions of modes that ask nothing, or nothing more
	game_exit_mode = GAME_EXIT_EXIT_PROGRAM;
	// Leaving the program asks nothing, so there is no question to say no to.
	EXPECT_FATAL(cancel_game_exit(nullptr), "GAMEEXIT: Illegal exit mode for Exit Falxon Drask? (Y/N)");
	game_exit_mode = GAME_EXIT_KICK_OUT;
	// Confirming is allowed in this mode but does nothing further, so the flight flag stays clear.
	confirm_game_exit(nullptr);
	EXPECT_EQ(flight_exit_flag, 0);
	game_exit_mode = GAME_EXIT_INVALID;
}

namespace
{
// One expected placing of the box. text_x is the column the text is centred on, 102 pixels in from
// the box's left edge in each drawn case; text_y is measured from the top of the area as well.
struct box_case
{
	int game_type, mode;
	int box_x, box_y, text_x, text_y;   // in the 640 x 480 area; box_x -1: nothing drawn
};

}

TEST_F(game_exit_fixture, the_box_is_drawn_over_the_3d_view_where_the_game_type_puts_it)
{
	const box_case cases[] = {
		{GAME_TYPE_FREE_FLIGHT, 2, 220, 180, 322, 243},
		{GAME_TYPE_FREE_FLIGHT, 5, 220, 180, 322, 243},
		{GAME_TYPE_SPECIAL, 1, 220, 20, 322, 83},
		{GAME_TYPE_NO_MENU_ENTRY, 8, 220, 20, 322, 96},
		{GAME_TYPE_DEMO, 7, 218, 178, 320, 246},
		{GAME_TYPE_DEMO, 9, 340, 170, 442, 238},
		{GAME_TYPE_DYNAMIC_MISSIONS, 8, -1, 0, 0, 0},
	};
	// The 640 x 480 area sits in the middle of the window, so the larger window shows whether the
	// box moves with it: its x0 is 400 - 320 = 80 and its y0 is 300 - 240 = 60.
	struct window
	{
		float width, height;
	} windows[] = {{640.0f, 480.0f}, {800.0f, 600.0f}};
	for (const window &w : windows)
		for (const box_case &c : cases)
		{
			SCOPED_TRACE(std::string(game_type_names[c.game_type]) + " mode " + std::to_string(c.mode) + " window " + std::to_string((int)w.width));
			full_screen_3d_window.centre_x = w.width * 0.5f;
			full_screen_3d_window.centre_y = w.height * 0.5f;
			full_screen_3d_window.x_max = w.width - 0.001f;
			full_screen_3d_window.y_max = w.height - 0.001f;
			const int x0 = (int)(w.width * 0.5f) - 320, y0 = (int)(w.height * 0.5f) - 240;
			if (w.width > 640.0f)
			{
				ASSERT_EQ(set_display_resolution((int)w.width, (int)w.height, 16, WINDOW_STATUS_WINDOWED), 1);
			}
			set_active_screen(main_screen);
			platform_fill_surface(main_screen->surface, 0, 0, main_screen->width, main_screen->height, VIEW_COLOUR);
			gametype = c.game_type;
			// The mode is set directly instead of through start_game_exit, so only the drawing is
			// at work: no keys are added and no screen changes.
			game_exit_mode = c.mode;
			set_game_exit_display(1);
			draw_game_exit_box();

			if (c.box_x < 0)
			{
				// Every seventh pixel each way is enough, as a 240 x 160 box cannot fall between
				// the samples.
				for (int y = 0; y < main_screen->height; y += 7)
					for (int x = 0; x < main_screen->width; x += 7)
						ASSERT_EQ(pixel(x, y), VIEW_COLOUR) << x << ", " << y;
				continue;
			}
			// In the 800 x 600 window the demo's mode 9 box starts at 80 + 340 = 420 across and 60
			// + 170 = 230 down.
			const int bx = x0 + c.box_x, by = y0 + c.box_y;
			// the box's corners and the view just outside them
			EXPECT_EQ(pixel(bx, by), BOX_COLOUR);
			EXPECT_EQ(pixel(bx + 239, by + 159), BOX_COLOUR);
			EXPECT_EQ(pixel(bx - 1, by), VIEW_COLOUR);
			EXPECT_EQ(pixel(bx + 240, by + 159), VIEW_COLOUR);
			EXPECT_EQ(pixel(bx, by + 160), VIEW_COLOUR);
			// the question, centred on its column: its ink begins at the column less half
			// the text's width in its font (29 for the new gunship's text, else 34)
			const char *text = get_game_exit_text(c.mode);
			const std::uint16_t ink = c.mode == 8 ? 0xf800 : TEXT_COLOUR;
			// The width below is measured in the current font, so the font the text is drawn in
			// has to be chosen first.
			set_ui_font(c.mode == 8 ? 29 : 34);
			// The width is cut to a whole number before it is halved, and the half is rounded
			// down: a text 101 wide starts 50 left of its column.
			const int expected_left = x0 + c.text_x - (int)get_ui_font_string_width(text) / 2;
			const int ty = y0 + c.text_y + 5;
			// Walks right from the box's left edge to the first pixel that is not box colour. With
			// no ink on this row it stops just past the box, and the checks below fail.
			int left = bx;
			while (left < bx + 240 && pixel(left, ty) == BOX_COLOUR)
				left++;
			EXPECT_EQ(left, expected_left);
			EXPECT_EQ(pixel(left, ty), ink);
			// Another font is chosen before drawing again, so the 34 found afterwards can only
			// come from the box. That holds for mode 8 too, though its text is drawn in 29.
			set_ui_font(0);
			draw_game_exit_box();
			EXPECT_EQ(get_ui_font(), 34) << "the box leaves its own font";
			if (w.width > 640.0f)
			{
				ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED), 1);
			}
		}
	game_exit_mode = GAME_EXIT_INVALID;
}
