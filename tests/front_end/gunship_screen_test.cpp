// The gunship screen by the mouse: the stored gunship type's side on entry, a choice
// while the campaign is busy that starts nothing, the back button, an unknown session
// refused; and the progress text's dots.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "source/global/front_end_sessions.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/session_list.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

struct gunship_screen_fixture : ui_fixture
{
	fake_front_end_pictures pictures;
	global_options_data kept_options;
	ui_object *before = nullptr;
	session_list_entry *sessions = nullptr;

	void SetUp() override
	{
		ui_fixture::SetUp();
		kept_options = global_options;
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHIP"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHPAU"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_A"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHPHU"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_H"}});
		create_gunship_screen();
		before = make_screen();
		push_ui_screen(before);
		// a new campaign current, as the session screen's list leaves it
		install_front_end_sessions();
		set_current_session(add_session_list_item("Free Flight", SESSION_LIST_TYPE_HOST, 1, nullptr, "..\\common\\maps\\map1\\campaign",
			"freeflt.FRE", "map1", &sessions));
	}

	void TearDown() override
	{
		set_current_session(nullptr);
		free_session_list(&sessions);
		set_front_end_session_functions(nullptr);
		set_gunship_screen_busy(0);
		global_options = kept_options;
		pictures.take_away();
		ui_fixture::TearDown();
	}

	void click_at(int x, int y)
	{
		press(x, y);
		release(x, y);
	}

	// the middle of a gunship's button
	void click_gunship(int type) { click_at(type == 0 ? 90 + 94 : 360 + 94, 215 + 24); }
};

}  // namespace

TEST_F(gunship_screen_fixture, EnteringSetsTheSideOfTheStoredGunshipAndShowsBothGunships)
{
	for (int type : {1, 0})
	{
		global_options.gunship_type = type;
		global_options.player_side = 0;
		push_gunship_screen();
		EXPECT_EQ(get_ui_top_screen(), gunship_screen);
		EXPECT_EQ(global_options.player_side, type == 0 ? 1 : 2) << type;
		for (int g : {0, 1})
		{
			EXPECT_TRUE(get_ui_object_drawable(get_gunship_screen_button(g)));
			EXPECT_TRUE(get_ui_object_drawable(get_ui_object_parent(get_gunship_screen_button(g)))) << "its frame";
		}
		// a new campaign is made only once a gunship is chosen
		EXPECT_EQ(get_gunship_screen_busy(), 0);
		EXPECT_FALSE(get_ui_object_drawable(get_gunship_screen_progress_text()));
		EXPECT_STREQ(get_ui_object_text(get_gunship_screen_progress_text()), "Connecting");
		pop_ui_screen();
	}
}

TEST_F(gunship_screen_fixture, AChoiceWhileBusyTakesTheGunshipAndSideButStartsNothing)
{
	global_options.gunship_type = 0;
	push_gunship_screen();
	set_gunship_screen_busy(1);
	EXPECT_TRUE(get_ui_object_drawable(get_gunship_screen_progress_text()));
	click_gunship(1);
	EXPECT_EQ(global_options.gunship_type, 1);
	EXPECT_EQ(global_options.player_side, 2);
	EXPECT_EQ(get_ui_top_screen(), gunship_screen) << "still choosing";
	click_gunship(0);
	EXPECT_EQ(global_options.gunship_type, 0);
	EXPECT_EQ(global_options.player_side, 1);
	// a press dragged off is no choice
	press(90 + 10, 215 + 10);
	release(20, 20);
	EXPECT_EQ(global_options.gunship_type, 0);
}

TEST_F(gunship_screen_fixture, TheBackButtonLeadsBack)
{
	push_gunship_screen();
	click_at(10 + 60, 450 + 14);
	EXPECT_EQ(get_ui_top_screen(), before);
}

TEST_F(gunship_screen_fixture, WithoutASessionTheScreenIsRefused)
{
	set_current_session(nullptr);
	EXPECT_FATAL(push_gunship_screen(), "GUNS_SC: unknown game type");
}

TEST_F(gunship_screen_fixture, TheProgressDotsAdvanceAtMostOnceASecond)
{
	push_gunship_screen();
	set_session_progress_text(SESSION_PROGRESS_GENERATING_CAMPAIGN);
	ui_object *text = get_gunship_screen_progress_text();
	EXPECT_STREQ(get_ui_object_text(text), "Generating Campaign");
	EXPECT_EQ(get_ui_object_x(text), 210.0f);
	EXPECT_EQ(get_ui_object_y(text), 380.0f);
	// the first call may fall on a new second; the next ones, at once, add nothing
	update_session_progress_text();
	const std::string after_first = get_ui_object_text(text);
	update_session_progress_text();
	update_session_progress_text();
	EXPECT_EQ(after_first, get_ui_object_text(text));
	std::this_thread::sleep_for(std::chrono::milliseconds(1050));
	update_session_progress_text();
	EXPECT_EQ(after_first + " .", get_ui_object_text(text));

	set_session_progress_text(SESSION_PROGRESS_CONNECTING);
	EXPECT_STREQ(get_ui_object_text(text), "Connecting");
	EXPECT_EQ(get_ui_object_x(text), 262.0f);
	EXPECT_FATAL(set_session_progress_text(2), "Invalid session progress kind = 2");
}
