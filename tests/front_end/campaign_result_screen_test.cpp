// The campaign result screen: the title by side and kind, the forces' figures, the day
// and hour plurals, the deathmatch scores, and a dropped client's reason.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "source/entity/special/force/force.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/campaign_result_screen.h"
#include "source/ui_menu/debriefing.h"
#include "source/ui_menu/front_end.h"
#include "tests/entity/entity_fixture.h"
#include "tests/game/front_end_pictures.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The base fixture declares TestBody as a virtual that a test normally supplies; the empty
// override makes the type concrete, so the entity set-up can be held as a plain member beside the
// UI fixture instead of being a second base class.
struct entity_world : EntityTest
{
	void TestBody() override {}
};

// Runs the result screen against a real session with two forces. GoogleTest drives SetUp and
// TearDown of this fixture alone, so those of the world member are called by hand, nested inside
// the UI's.
struct CampaignResult : ui_fixture
{
	fake_front_end_pictures pictures;
	entity_world world;
	entity *session = nullptr;
	// Indexed by side, 1 or 2, so a test can write forces[side]; slot 0 stays null.
	entity *forces[3] = {};

	// Order matters here: the option defaults come before player_side, which they could otherwise
	// overwrite, and the session comes before the forces, which name it as their parent. The
	// screens are made last, once the pictures and the world are in place.
	void SetUp() override
	{
		ui_fixture::SetUp();
		world.SetUp();
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "CAMPOVER"},
			{GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}});
		set_global_options_defaults();
		global_options.player_side = 1;
		clear_pilot_kills_table();
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		set_session_entity(session);
		for (int side : {1, 2})
			forces[side] = create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_SIDE, side, ENTITY_ATTR_END);
		create_game_type_screen();
		create_campaign_result_screen();
	}

	// Undoes SetUp roughly backwards. The reason, kills table, game type and session pointer are
	// globals that outlive the fixture, so they are reset here, and the session pointer is dropped
	// before the world that owns the entity goes.
	void TearDown() override
	{
		set_campaign_result_reason(nullptr);
		// the objects go with the UI manager: later tests that end a campaign find no screen
		campaign_result_screen = nullptr;
		clear_pilot_kills_table();
		gametype = GAME_TYPE_INVALID;
		set_session_entity(nullptr);
		set_global_options_defaults();
		pictures.take_away();
		world.TearDown();
		ui_fixture::TearDown();
	}

	// Turns a null text into an empty string, since std::string cannot be built from null. A test
	// that compares with "" therefore accepts both an unset text and an emptied one.
	std::string text(int which)
	{
		const char *t = get_ui_object_text(get_campaign_result_object(which));
		return t ? t : "";
	}

	int shown(int which)
	{
		return get_ui_object_drawable(get_campaign_result_object(which));
	}
};

// For kinds 2 and 4 the title depends on whether the force passed in is on the player's side. With
// kind 4 and force 1, player 1 reads that resources ran out, while player 2 reads "Enemy Victory".
// The rows share one screen and their order counts: the last expects the title left by the row
// before it.
TEST_F(CampaignResult, TitleBySideAndKind)
{
	struct row
	{
		int player_side, force_side, kind;
		const char *title;
	} rows[] = {
		{1, 1, 2, "Allied Victory"},
		{1, 1, 4, "Insufficient resources left for conflict"},
		{1, 2, 2, "Enemy Victory"},
		{2, 1, 4, "Enemy Victory"},
		{2, 2, 2, "Allied Victory"},
		{1, 1, 5, "Server rejected connection"},
		{1, 2, 3, "Server terminated connection"},
		{1, 1, 6, "Campaign abandoned"},
		{1, 1, 7, "Relieved from active duty"},
		{1, 1, 1, "Relieved from active duty"},   // kind 1 keeps the title it had
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "player " << r.player_side << " force " << r.force_side << " kind " << r.kind);
		global_options.player_side = r.player_side;
		show_campaign_result_screen(forces[r.force_side], r.kind);
		EXPECT_EQ(text(CAMPAIGN_RESULT_TITLE), r.title);
		// Kinds 2 and 4 are the endings with figures. The row for kind 5 follows one of kind 2, so
		// it also proves that lines already drawn are hidden again.
		const int campaign = r.kind == 2 || r.kind == 4;
		for (int line : {CAMPAIGN_RESULT_TOUR_LINE, CAMPAIGN_RESULT_TIME_LINE, CAMPAIGN_RESULT_ALLIED_LINE, CAMPAIGN_RESULT_ENEMY_LINE})
			EXPECT_EQ(shown(line), campaign) << campaign_result_object_names[line];
		EXPECT_EQ(shown(CAMPAIGN_RESULT_STRIP), 0);
	}
}

// The share belongs to the force passed in, and the other figure is what remains of a hundred. A
// share of 0.555 for side 1 gives 56 allied and 44 enemy; the same share for side 2 swaps them.
// Rounding 55.5 and 44.5 separately would give 56 and 45, which is 101.
TEST_F(CampaignResult, AlliedAndEnemyFiguresAddUpToAHundred)
{
	struct row
	{
		float share;
		int force_side, allied, enemy;
	} rows[] = {{0.5f, 1, 50, 50}, {0.555f, 1, 56, 44}, {0.555f, 2, 44, 56}, {0.0f, 1, 0, 100}, {1.0f, 2, 0, 100}, {0.334f, 2, 67, 33}};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << r.share << " side " << r.force_side);
		// Shares set by earlier rows stay on the forces, so a row also shows that the figures
		// follow the force passed in and not the other one.
		set_local_entity_float_value(forces[r.force_side], FLOAT_TYPE_FORCE_PERCENTAGE, r.share);
		show_campaign_result_screen(forces[r.force_side], 2);
		char allied[64], enemy[64];
		std::snprintf(allied, sizeof allied, "Allied forces %d%%", r.allied);
		std::snprintf(enemy, sizeof enemy, "Enemy forces %d%%", r.enemy);
		EXPECT_EQ(text(CAMPAIGN_RESULT_ALLIED_LINE), allied);
		EXPECT_EQ(text(CAMPAIGN_RESULT_ENEMY_LINE), enemy);
		// Checks the table itself, so that a mistyped row fails here too.
		EXPECT_EQ(r.allied + r.enemy, 100);
		// the allied figure ends at 300, the enemy's starts at 340
		EXPECT_FLOAT_EQ(get_ui_object_x(get_campaign_result_object(CAMPAIGN_RESULT_ENEMY_LINE)), 340.0f);
		// The start of this line moves with the width of its text, so an upper bound is checked
		// instead of an exact place.
		EXPECT_LE(get_ui_object_x(get_campaign_result_object(CAMPAIGN_RESULT_ALLIED_LINE)), 300.0f);
	}
}

// Days and hours choose their plural independently: 1 is singular, while 0 takes the plural like
// the larger numbers.
TEST_F(CampaignResult, DayAndHourPlurals)
{
	struct row
	{
		int days, hours;
		const char *text;
	} rows[] = {
		{1, 1, "Time in Campaign: 1 day 1 hour"},
		{1, 5, "Time in Campaign: 1 day 5 hours"},
		{2, 1, "Time in Campaign: 2 days 1 hour"},
		{0, 5, "Time in Campaign: 0 days 5 hours"},
		{0, 0, "Time in Campaign: 0 days 0 hours"},
	};
	for (const row &r : rows)
	{
		set_local_entity_int_value(session, INT_TYPE_ELAPSED_DAYS, r.days);
		// The time of day is in seconds. The extra 1800 puts it at half past, so the hours must be
		// cut and not rounded: 5 hours becomes 19800 seconds, or 5.5 hours, and still has to read
		// as 5.
		set_local_entity_float_value(session, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, (float)r.hours * 3600.0f + 1800.0f);
		show_campaign_result_screen(forces[1], 2);
		EXPECT_EQ(text(CAMPAIGN_RESULT_TIME_LINE), r.text);
	}
}

TEST_F(CampaignResult, ObjectivesShownOnlyForACampaignThatHasThem)
{
	// The 6 and the 4 come back on the screen as "4/6": the count needed is passed first and the
	// count reached second.
	campaign_criteria_type *captured = add_force_campaign_criteria(forces[1], 1, 6, 4, 0, 0, CAMPAIGN_CRITERIA_RESULT_SUCCESS, 0, 0, nullptr, nullptr);
	ASSERT_NE(captured, nullptr);
	show_campaign_result_screen(forces[1], 2);
	EXPECT_EQ(text(CAMPAIGN_RESULT_OBJECTIVE_LINE), "Objective Sectors Captured: 4/6");
	// the other side's win counts the player's side's objectives
	show_campaign_result_screen(forces[2], 2);
	EXPECT_EQ(text(CAMPAIGN_RESULT_OBJECTIVE_LINE), "Objective Sectors Captured: 4/6");

	// a later campaign without objectives shows none of the last one's
	global_options.player_side = 2;
	// The world is unchanged; moving the player to side 2, whose force was given no criteria, is
	// what makes this a campaign without objectives.
	show_campaign_result_screen(forces[2], 2);
	EXPECT_EQ(text(CAMPAIGN_RESULT_OBJECTIVE_LINE), "");
	EXPECT_EQ(shown(CAMPAIGN_RESULT_OBJECTIVE_LINE), 0);
}

TEST_F(CampaignResult, WithoutAForceOnlyTheEndingsThatNameNoSideAreShown)
{
	// Kinds 2 and 4 need a force to tell whose victory it is. Given null they leave the screen as
	// it was made, which is why the title below is still "VICTORY".
	show_campaign_result_screen(nullptr, 2);
	show_campaign_result_screen(nullptr, 4);
	// the lines made in one place are not drawn over each other unplaced
	for (int line : {CAMPAIGN_RESULT_TOUR_LINE, CAMPAIGN_RESULT_TIME_LINE, CAMPAIGN_RESULT_ALLIED_LINE, CAMPAIGN_RESULT_ENEMY_LINE,
			 CAMPAIGN_RESULT_OBJECTIVE_LINE})
		EXPECT_EQ(shown(line), 0) << campaign_result_object_names[line];
	EXPECT_EQ(text(CAMPAIGN_RESULT_TITLE), "VICTORY");
	EXPECT_EQ(text(CAMPAIGN_RESULT_TOUR_LINE), "");
	// a dropped client has lost its world before it is told why
	set_campaign_result_reason("Connection lost");
	// Kind 5 has a title that depends on no side, so it is shown even with a null force. The
	// reason has to be set before this call, which puts it in the subtitle.
	show_campaign_result_screen(nullptr, 5);
	EXPECT_EQ(text(CAMPAIGN_RESULT_TITLE), "Server rejected connection");
	EXPECT_EQ(text(CAMPAIGN_RESULT_SUBTITLE), "Connection lost");
}

TEST_F(CampaignResult, FreeFlightGoesStraightBackToTheGameTypeScreen)
{
	gametype = GAME_TYPE_FREE_FLIGHT;
	push_campaign_result_screen();
	EXPECT_EQ(get_ui_top_screen(), game_type_screen);
}

// The pilot with the most kills gives the title, here 7 against 3. The first push, with an empty
// table, expects an empty title; the second runs after two slots are filled.
TEST_F(CampaignResult, DeathmatchShowsTheWinnerWithinItsFieldAndTheScores)
{
	gametype = GAME_TYPE_SPECIAL;
	push_campaign_result_screen();
	EXPECT_EQ(text(CAMPAIGN_RESULT_TITLE), "") << "no winner";
	pop_ui_screen();

	// Far longer than the title can hold: the name has to be cut so that " Wins" still fits, which
	// the checks on the length, the ending and the first letters show together.
	std::string long_name(300, 'W');
	// Clearing the slot first leaves the fields not set below at zero; valid then marks it as in
	// use.
	pilot_kills_table[0] = {};
	pilot_kills_table[0].valid = 1;
	pilot_kills_table[0].kills = 7;
	pilot_kills_table[0].side = 1;
	copy_pilot_name(pilot_kills_table[0].name, long_name.c_str());
	pilot_kills_table[1] = {};
	pilot_kills_table[1].valid = 1;
	pilot_kills_table[1].kills = 3;
	pilot_kills_table[1].side = 2;
	copy_pilot_name(pilot_kills_table[1].name, "Raven");
	push_campaign_result_screen();
	const std::string title = text(CAMPAIGN_RESULT_TITLE);
	EXPECT_LT(title.size(), 80u);
	EXPECT_EQ(title.substr(title.size() - 5), " Wins");
	EXPECT_EQ(title.substr(0, 3), "WWW");
	EXPECT_EQ(shown(CAMPAIGN_RESULT_SUBTITLE), 0);
	ui_object *left = get_campaign_result_object(CAMPAIGN_RESULT_LEFT_SCORES), *right = get_campaign_result_object(CAMPAIGN_RESULT_RIGHT_SCORES);
	EXPECT_EQ(get_ui_object_drawable(left), 1);
	ASSERT_NE(get_ui_object_child(right), nullptr);
	// The side 2 pilot is listed on the right as name and kills; the left list must hold exactly
	// one entry, for side 1.
	EXPECT_STREQ(get_ui_object_text(get_ui_object_child(right)), "Raven: 3");
	ASSERT_NE(get_ui_object_child(left), nullptr);
	EXPECT_EQ(get_ui_object_next(get_ui_object_child(left)), nullptr) << "the lists are emptied before they are filled";
}

// Goes through the record functions instead of calling the screen directly. Until
// install_front_end_records runs, that route leaves the screen alone, so the title is still the
// one it was made with.
TEST_F(CampaignResult, DroppedClientSeesWhyInsteadOfAWinner)
{
	gametype = GAME_TYPE_SPECIAL;
	set_campaign_result_reason("Connection timed out");
	get_front_end_record_functions().show_campaign_result_screen(forces[1], CAMPAIGN_RESULT_SERVER_REJECTED);
	EXPECT_EQ(text(CAMPAIGN_RESULT_TITLE), "VICTORY") << "nothing before the front end installs the screen";
	install_front_end_records();
	// Set again so that the second half does not depend on what the earlier call did with the
	// reason.
	set_campaign_result_reason("Connection timed out");
	get_front_end_record_functions().show_campaign_result_screen(forces[1], CAMPAIGN_RESULT_SERVER_REJECTED);
	// In this game type a push would normally put up a winner and the scores. After a rejection it
	// has to keep the title and the reason, and leave the scores hidden.
	get_front_end_record_functions().push_campaign_result_screen();
	EXPECT_EQ(get_ui_top_screen(), campaign_result_screen);
	EXPECT_EQ(text(CAMPAIGN_RESULT_TITLE), "Server rejected connection");
	EXPECT_EQ(text(CAMPAIGN_RESULT_SUBTITLE), "Connection timed out");
	EXPECT_EQ(shown(CAMPAIGN_RESULT_SUBTITLE), 1);
	EXPECT_EQ(shown(CAMPAIGN_RESULT_LEFT_SCORES), 0);
	// The function table is global, so it is reset here; the last call below goes to the screen
	// directly.
	set_front_end_record_functions(nullptr);

	// the reason goes with the one result it came with
	show_campaign_result_screen(forces[1], CAMPAIGN_RESULT_SERVER_TERMINATED);
	EXPECT_EQ(text(CAMPAIGN_RESULT_SUBTITLE), "");
}

}  // namespace
