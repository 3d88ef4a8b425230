// The session parameters screen: what it shows per game type, the typed limits, the
// choices stored per game type, and the settings applied to a session that starts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/system/fatal.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_parameters_screen.h"
#include "tests/entity/entity_fixture.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The entity tests' world beside the screens' UI.
struct entity_world : EntityTest
{
	// The test class is abstract until TestBody is defined. The empty body lets the entity fixture
	// be held as a plain member instead of being run as a test.
	void TestBody() override {}
};

// Joins two fixtures: the UI one by inheritance, the entity one as a member. The screen tests need
// only the first, while the tests that apply settings to a session also need entities to write to.
struct SessionParameters : ui_fixture
{
	fake_front_end_pictures pictures;
	entity_world world;

	void SetUp() override
	{
		ui_fixture::SetUp();
		// The test framework calls SetUp and TearDown only on the fixture it runs, so the member's
		// have to be called by hand. The UI is set up first and taken down last.
		world.SetUp();
		set_fatal_errors_throw(true);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_COMMON, "AVAILS"}});
		set_global_options_defaults();
		create_session_parameters_screen();
	}

	void TearDown() override
	{
		// The game type, the options and the session entity are globals that outlive the test.
		// They are reset here, the session pointer before the world holding the entity is taken
		// down.
		gametype = GAME_TYPE_INVALID;
		set_global_options_defaults();
		set_session_entity(nullptr);
		pictures.take_away();
		set_fatal_errors_throw(false);
		world.TearDown();
		ui_fixture::TearDown();
	}

	void enter(int game_type)
	{
		// The game type has to be set before the push, because the screen takes no argument and
		// picks its rows and stored choices from this global.
		gametype = game_type;
		push_ui_screen(session_parameters_screen);
	}

	void click_object(ui_object *object)
	{
		ASSERT_NE(object, nullptr);
		const int x = (int)get_ui_object_x(object) + 2, y = (int)get_ui_object_y(object) + 4;
		press(x, y);
		release(x, y);
	}

	// Makes a session with one force for side 1 and one for side 2. The session comes first
	// because each force is attached to it as its parent. An attribute list has to end with
	// ENTITY_ATTR_END.
	entity *make_session_with_forces()
	{
		entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		set_session_entity(session);
		for (int side : {1, 2})
			create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
				ENTITY_ATTR_END);
		return session;
	}

	// Puts the text straight into the input and calls the row's handler, so no keys are involved.
	// Returns what the display beside it then shows, with a missing text as "". Any row other than
	// the time limit is handled as the kill limit.
	std::string type_limit(int row, const char *text)
	{
		ui_object *input = get_session_limit_input(row);
		set_ui_object_text(input, text);
		if (row == SESSION_ROW_TIME_LIMIT)
			time_limit_input_function(input, 0);
		else
			kill_limit_input_function(input, 0);
		return get_ui_object_text(get_session_limit_display(row)) ? get_ui_object_text(get_session_limit_display(row)) : "";
	}
};

TEST_F(SessionParameters, RowsShownByGameType)
{
	// Indexed by game type, then by row, so the columns have to stay in the order of the
	// SESSION_ROW values and the lines in the order of the game types.
	const int shown[7][NUM_SESSION_PARAMETER_ROWS] = {
		// tod wth real weap fuel invu supp tour mp time kill
		{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
		{1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
		{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
		{1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
		{1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1},
		{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
		{1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1},
	};
	for (int type = GAME_TYPE_FREE_FLIGHT; type <= GAME_TYPE_SPECIAL; type++)
	{
		enter(type);
		for (int row = 0; row < NUM_SESSION_PARAMETER_ROWS; row++)
		{
			SCOPED_TRACE(testing::Message() << "game type " << type << ", " << session_parameter_row_names[row]);
			EXPECT_EQ(get_session_parameter_row_shown(type, row), shown[type][row]);
			// The four rows from infinite weapons to suppressed AI fire are checked by their
			// choice object, whose value is the row's place in the group, 0 to 3. The other rows
			// are checked by their caption.
			ui_object *shown_object = row >= SESSION_ROW_INFINITE_WEAPONS && row <= SESSION_ROW_SUPPRESS_AI_FIRE
				? get_session_parameter_choice(row, row - SESSION_ROW_INFINITE_WEAPONS)
				: get_session_parameter_caption(row);
			EXPECT_EQ(get_ui_object_drawable(shown_object), shown[type][row]);
		}
		pop_ui_screen();
	}
}

TEST_F(SessionParameters, StoredChoicesAreShownForTheGameTypeAndClicksStoreThem)
{
	// Slot 0 of these arrays belongs to Free Flight and slot 3 to Special. The values differ so
	// that a mix-up of slots would show.
	global_options.session_time_of_day[0] = 3;
	global_options.session_weather[0] = 4;
	global_options.session_options = 0x0005;   // free flight: infinite weapons, invulnerable
	global_options.session_time_of_day[3] = 6;
	global_options.multiplayer_game_type = 2;
	enter(GAME_TYPE_FREE_FLIGHT);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_TIME_OF_DAY, 3)), 1);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_WEATHER, 4)), 1);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_INFINITE_WEAPONS, 0)), 1);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_INFINITE_FUEL, 1)), 0);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_INVULNERABLE, 2)), 1);

	click_object(get_session_parameter_choice(SESSION_ROW_TIME_OF_DAY, 5));
	click_object(get_session_parameter_choice(SESSION_ROW_INFINITE_FUEL, 1));
	// A click on a realism choice that is already on turns it off. From 0x0005, fuel adds bit 1 to
	// give 0x0007, then weapons takes bit 0 away, leaving 0x0006.
	click_object(get_session_parameter_choice(SESSION_ROW_INFINITE_WEAPONS, 0));
	EXPECT_EQ(global_options.session_time_of_day[0], 5);
	EXPECT_EQ(global_options.session_time_of_day[3], 6) << "the other game types keep theirs";
	EXPECT_EQ(global_options.session_options, 0x0006);
	// Time of day allows one choice at a time, so picking 5 has to clear 3.
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_TIME_OF_DAY, 3)), 0);
	pop_ui_screen();

	enter(GAME_TYPE_SPECIAL);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_TIME_OF_DAY, 6)), 1);
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_INFINITE_WEAPONS, 0)), 0) << "its own realism group";
	EXPECT_EQ(get_ui_object_state(get_session_parameter_choice(SESSION_ROW_MULTIPLAYER_TYPE, 2)), 1);
	click_object(get_session_parameter_choice(SESSION_ROW_INFINITE_WEAPONS, 0));
	click_object(get_session_parameter_choice(SESSION_ROW_MULTIPLAYER_TYPE, 1));
	// Each game type has its own group of four realism bits. Special's begins at bit 12, so
	// infinite weapons adds 0x1000 and Free Flight's 0x0006 stays untouched.
	EXPECT_EQ(global_options.session_options, 0x1006);
	EXPECT_EQ(global_options.multiplayer_game_type, 1);
}

TEST_F(SessionParameters, DemoHasNoStoredValuesAndShowsNothingSelected)
{
	for (int &value : global_options.session_time_of_day)
		value = 2;
	// Every realism bit and every time of day slot is filled, so a screen that read any of them
	// for the demo would show something selected.
	global_options.session_options = 0xffff;
	const global_options_data before = global_options;
	enter(GAME_TYPE_DEMO);
	// Rows differ in how many choices they have, so values 0 to 6 are tried on each and those that
	// give no object are passed over.
	for (int row = 0; row < NUM_SESSION_PARAMETER_ROWS; row++)
		for (int value = 0; value <= 6; value++)
			if (ui_object *choice = get_session_parameter_choice(row, value))
			{
				EXPECT_EQ(get_ui_object_state(choice), 0) << session_parameter_row_names[row] << " " << value;
			}
	click_object(get_session_parameter_choice(SESSION_ROW_TIME_OF_DAY, 4));
	click_object(get_session_parameter_choice(SESSION_ROW_WEATHER, 3));
	click_object(get_session_parameter_choice(SESSION_ROW_INFINITE_FUEL, 1));
	// All slots are compared, not just one, because a click stored under a wrong index would land
	// in another game type's settings.
	for (int i = 0; i < NUM_SESSION_GAME_TYPE_SETTINGS; i++)
	{
		EXPECT_EQ(global_options.session_time_of_day[i], before.session_time_of_day[i]);
		EXPECT_EQ(global_options.session_weather[i], before.session_weather[i]);
	}
	EXPECT_EQ(global_options.session_options, before.session_options);
}

TEST_F(SessionParameters, TypedLimitsSaturate)
{
	enter(GAME_TYPE_SPECIAL);
	// Covers a value inside the range, values beyond either end, and digits too long for a 64-bit
	// integer, which have to stop at the limit instead of wrapping round. An empty entry stores 0
	// but stays blank, while "x" stores 0 and shows "0".
	struct row
	{
		int row;
		const char *typed, *shown;
		int stored;
	} rows[] = {
		{SESSION_ROW_TIME_LIMIT, "75", "60", 60},
		{SESSION_ROW_TIME_LIMIT, "-5", "0", 0},
		{SESSION_ROW_TIME_LIMIT, "45", "45", 45},
		{SESSION_ROW_TIME_LIMIT, "", "", 0},
		{SESSION_ROW_TIME_LIMIT, "99999999999999999999", "60", 60},
		{SESSION_ROW_KILL_LIMIT, "40000", "32767", 32767},
		{SESSION_ROW_KILL_LIMIT, "-99999999999999999999", "0", 0},
		{SESSION_ROW_KILL_LIMIT, "12", "12", 12},
		{SESSION_ROW_KILL_LIMIT, "x", "0", 0},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.typed);
		EXPECT_EQ(type_limit(r.row, r.typed), r.shown);
		EXPECT_EQ(r.row == SESSION_ROW_TIME_LIMIT ? global_options.session_time_limit : global_options.session_kill_limit, r.stored);
	}
}

TEST_F(SessionParameters, StoredLimitsAndTypesOutsideTheirRangesAreClampedAtLoad)
{
	set_global_options_defaults();
	global_options_data o = global_options;
	// Each value lies outside its range: 90 minutes comes back as 60, -3 kills as 0, the tour
	// switch 7 as 1, and multiplayer type 0 as 1, since the types count from 1.
	o.session_time_limit = 90;
	o.session_kill_limit = -3;
	o.tour_of_duty_on = 7;
	o.multiplayer_game_type = 0;
	std::uint8_t image[GLOBAL_OPTIONS_FILE_SIZE];
	pack_global_options_data(o, image);
	temporary_folder folder;
	current_folder_guard keep;
	ASSERT_EQ(chdir(folder.path.c_str()), 0);
	// The stream is a temporary, destroyed at the end of this statement, so the file is flushed
	// and closed before the options are loaded from it.
	std::ofstream(folder.path + "/game.cfg", std::ios::binary).write(reinterpret_cast<const char *>(image), sizeof image);
	load_global_options_data();
	EXPECT_EQ(global_options.session_time_limit, 60);
	EXPECT_EQ(global_options.session_kill_limit, 0);
	EXPECT_EQ(global_options.tour_of_duty_on, 1);
	EXPECT_EQ(global_options.multiplayer_game_type, 1);
}

TEST_F(SessionParameters, NewDeathmatchGetsItsLimitsAndNeverInvulnerability)
{
	// The time limit is split into days, hours and minutes: 60 becomes 0, 1, 0 and 45 becomes 0,
	// 0, 45. A limit of 0 means no limit, so no criterion is made for it.
	struct row
	{
		int minutes, kills;
		int hours, rest;
	} rows[] = {{60, 0, 1, 0}, {45, 20, 0, 45}, {0, 5, 0, 0}};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.minutes);
		entity *session = make_session_with_forces();
		gametype = GAME_TYPE_SPECIAL;
		global_options.session_options = 0x4000;   // the group's invulnerable bit only
		global_options.session_weather[3] = 3;
		global_options.session_time_of_day[3] = 3;
		global_options.session_time_limit = r.minutes;
		global_options.session_kill_limit = r.kills;
		apply_new_session_parameters();
		// The stored invulnerable bit is overruled, and AI fire is suppressed although its own
		// bit, 0x8000, is clear.
		EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_INVULNERABLE), 0);
		EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_SUPPRESS_AI_FIRE), 1);
		// The stored weather counts from 1 and the session's mode from 0, so 3 becomes mode 2.
		EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_WEATHER_MODE), 2);
		// Time of day is kept in seconds: setting 3 is 42600, which is 11:50.
		EXPECT_FLOAT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 42600.0f);
		for (int side : {1, 2})
		{
			entity *force = get_local_force_entity(side);
			ASSERT_NE(force, nullptr);
			campaign_criteria_type *time = get_force_campaign_criteria(force, CAMPAIGN_CRITERIA_TIME_LIMIT, -1);
			// The kill limit is carried by the surrendered sides criterion, with the number of
			// kills in value1. Both forces have to hold their own copy of each limit.
			campaign_criteria_type *kills = get_force_campaign_criteria(force, CAMPAIGN_CRITERIA_SURRENDERED_SIDES, -1);
			ASSERT_EQ(time != nullptr, r.minutes > 0);
			ASSERT_EQ(kills != nullptr, r.kills > 0);
			if (time)
			{
				EXPECT_EQ(time->value1, 0) << "days";
				EXPECT_EQ(time->value2, r.hours);
				EXPECT_EQ(time->value3, r.rest);
			}
			if (kills)
			{
				EXPECT_EQ(kills->value1, r.kills);
			}
		}
		// The next pass makes its own session and forces, so the old ones are removed and the
		// local-only entities made again; otherwise criteria from this pass could be found in the
		// next.
		destroy_all_local_entities();
		create_local_only_entities(0);
	}
}

TEST_F(SessionParameters, FreeFlightTakesItsRealismWeatherAndTimeOfDay)
{
	entity *session = make_session_with_forces();
	gametype = GAME_TYPE_FREE_FLIGHT;
	// 0x000b is binary 1011: bits 0, 1 and 3 are set, while bit 2, invulnerable, is clear and has
	// to arrive as 0.
	global_options.session_options = 0x000b;   // weapons, fuel, suppress AI fire
	global_options.session_weather[0] = 4;
	global_options.session_time_of_day[0] = 6;
	apply_new_session_parameters();
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_INFINITE_WEAPONS), 1);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_INFINITE_FUEL), 1);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_INVULNERABLE), 0);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_SUPPRESS_AI_FIRE), 1);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_WEATHER_MODE), 3);
	// Setting 6 is 85500 seconds, which is 23:45.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 85500.0f);
	EXPECT_EQ(get_force_campaign_criteria(get_local_force_entity(1)), nullptr) << "no limits outside the multiplayer games";
}

TEST_F(SessionParameters, SettingsOutsideTheirRangesAreFatal)
{
	make_session_with_forces();
	// Weather 4 is accepted in the Free Flight test, so 5 is the first value past the end. For
	// time of day, 0 is an error and is not taken as a default.
	EXPECT_FATAL(apply_weather_setting(5), "SPARM_SC: Invalid weather setting 5");
	EXPECT_FATAL(apply_time_of_day_setting(0), "SPARM_SC: Invalid time of day setting 0");
}

}  // namespace
