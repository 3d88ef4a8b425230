// The sums of the planner's pages: the status page's bar and marks, the mission page's
// entry texts, flight times, long lines and planned route.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/ui_object.h"
#include "source/entity/special/task/task_names.h"
#include "source/global/comms_model.h"
#include "source/planner/planner.h"
#include "source/planner/planner_pages.h"

namespace {

// Save is the server's alone; the forward button shows only with a helicopter chosen.
TEST(PlannerBasePage, SaveIsHiddenOnAClientAndForwardWaitsForAChosenHelicopter)
{
	// The object types are set up first, then the pool of 400 objects, and only then the page that
	// takes its objects from it.
	initialise_ui_object_types();
	initialise_ui_object_pool(400);
	// the page's pictures are not loaded here: its objects are all that is looked at
	create_base_page();
	clear_planner_selection();
	const int model = get_comms_model();
	// The buttons' visibility is worked out in the refresh, so each change of the model is
	// followed by one before anything is checked.
	set_comms_model(COMMS_MODEL_CLIENT);
	refresh_base_page();
	EXPECT_FALSE(get_ui_object_drawable(get_base_save_button()));
	EXPECT_FALSE(get_ui_object_drawable(get_base_forward_button()));
	EXPECT_FALSE(get_ui_object_drawable(get_base_forward_caption()));
	set_comms_model(COMMS_MODEL_SERVER);
	refresh_base_page();
	EXPECT_TRUE(get_ui_object_drawable(get_base_save_button()));
	EXPECT_FALSE(get_ui_object_drawable(get_base_view_button()));
	// The model is global, so the value found at the start goes back for the tests that follow.
	set_comms_model(model);
	// the page stays for the program's run, as it does in the game: the other tests'
	// selection changes refresh it
}

TEST(PlannerStatusPage, TheBarKeepsTwoPixelsAndFillsToItsEnd)
{
	struct bar_case
	{
		float fraction;
		int width, allied;
	};
	// The width is 412 times the fraction, never under 2: 0.5 gives 206, while 0.004 gives 1.6 and
	// is raised to 2. Fractions outside 0 to 1 are clamped, infinity counts as full, and a value
	// that is not a number counts as one half.
	const bar_case cases[] = {
		{0.0f, 2, 0},
		{0.004f, 2, 0},
		{0.5f, 206, 50},
		{1.0f, 412, 100},
		{-3.0f, 2, 0},
		{7.0f, 412, 100},
		{std::numeric_limits<float>::quiet_NaN(), 206, 50},
		{std::numeric_limits<float>::infinity(), 412, 100},
	};
	for (const bar_case &c : cases)
	{
		SCOPED_TRACE(c.fraction);
		EXPECT_EQ(get_status_bar_own_width(c.fraction), c.width);
		EXPECT_EQ(get_status_allied_strength_percent(c.fraction), c.allied);
	}
}

TEST(PlannerStatusPage, TargetMarksMeetInTheMiddleAndStayOnTheBar)
{
	struct mark_case
	{
		int target, allied_x, enemy_x;
	};
	// The allied mark stands at 115 + 412 * target / 100 and the enemy mark mirrors it from 527,
	// so 50 puts both at 321. Targets below 0 or above 100 are clamped to the bar's ends.
	const mark_case cases[] = {
		{50, 321, 321},
		{0, 115, 527},
		{100, 527, 115},
		{-20, 115, 527},
		{250, 527, 115},
	};
	for (const mark_case &c : cases)
	{
		SCOPED_TRACE(c.target);
		EXPECT_EQ(get_status_allied_target_mark_x(c.target), c.allied_x);
		EXPECT_EQ(get_status_enemy_target_mark_x(c.target), c.enemy_x);
	}
}

TEST(PlannerMissionPage, FlightTimesShowHoursOnlyFromOneHour)
{
	struct time_case
	{
		float estimate;
		const char *text;
	};
	// The text shows half the estimate, in whole minutes with the rest dropped: 7199 seconds
	// become 3599.5, which is 59 minutes and still short of an hour, while 7200 become exactly one
	// hour.
	const time_case cases[] = {
		{7200.0f, "Estimated flight time: 1 hrs 0 mins"},
		{7199.0f, "Estimated flight time: 59 mins"},
		{600.0f, "Estimated flight time: 5 mins"},
		{0.0f, "Estimated flight time: 0 mins"},
		{18000.0f, "Estimated flight time: 2 hrs 30 mins"},
	};
	for (const time_case &c : cases)
	{
		char text[96];
		make_flight_time_text(c.estimate, text, sizeof text);
		EXPECT_STREQ(text, c.text) << c.estimate;
	}
}

TEST(PlannerMissionPage, ANameOfMoreThanTwentyCharactersGivesWayToTheShortName)
{
	char text[128];
	// This name has exactly 20 characters and is kept; the next has 21 and is replaced. The number
	// 1042 is shown as 042.
	make_campaign_mission_entry_text(TASK_CLOSE_AIR_SUPPORT, 1042, 7, "Twenty characters ok", text, sizeof text);
	EXPECT_STREQ(text, "CAS042 (7) : Twenty characters ok");
	make_campaign_mission_entry_text(TASK_CLOSE_AIR_SUPPORT, 1042, 7, "Twenty-one characters", text, sizeof text);
	EXPECT_STREQ(text, "CAS042 (7) : CAS");
}

// A measure with a fixed width per character makes the line widths known without a font: 17
// characters are 136 pixels.
float eight_per_character(const char *text)
{
	return 8.0f * (float)std::strlen(text);
}

TEST(PlannerMissionPage, AWideLineSplitsAtTheFirstSpaceFromItsMiddle)
{
	// One size is passed for both buffers, so they must be equally large.
	char first[256], second[256];
	const std::string narrow = "Fly to the bridge";
	EXPECT_EQ(split_description_line(narrow.c_str(), eight_per_character, first, second, sizeof first), 1);
	EXPECT_EQ(narrow, first);

	const std::string wide = std::string(40, 'a') + " " + std::string(40, 'b');   // 648 pixels
	// The 81 characters have their middle at index 40, which is the space itself; it belongs to
	// neither half.
	EXPECT_EQ(split_description_line(wide.c_str(), eight_per_character, first, second, sizeof first), 2);
	EXPECT_EQ(std::string(first), std::string(40, 'a'));
	EXPECT_EQ(std::string(second), std::string(40, 'b'));

	// no space after the middle: one line, whole
	const std::string unbroken = std::string(10, 'a') + " " + std::string(80, 'b');
	// At 728 pixels this is wider than the line split above, but its only space, at index 10, lies
	// before the middle and is not used.
	EXPECT_EQ(split_description_line(unbroken.c_str(), eight_per_character, first, second, sizeof first), 1);
	EXPECT_EQ(unbroken, first);
}

TEST(PlannerMissionPage, ThePlannedRouteHoldsFiftyPointsAndItsEndMarker)
{
	// 80 points are more than the route holds, so the surplus must be dropped without touching the
	// end marker.
	std::vector<vec3d> points(80);
	for (int i = 0; i < 80; i++)
		points[(std::size_t)i] = vec3d {(float)i, 1.0f, 2.0f};
	set_planned_air_route(points.data(), 80);
	EXPECT_EQ(get_planned_air_route_count(), MAXIMUM_PLANNED_ROUTE_POINTS);
	// The pointer is fetched once and read again after the second, shorter route is set, so the
	// route has to stay in the same storage.
	const vec3d *route = get_planned_air_route();
	EXPECT_EQ(route[49].x, 49.0f);
	EXPECT_EQ(route[50].x, -1.0f);
	set_planned_air_route(points.data(), 3);
	EXPECT_EQ(get_planned_air_route_count(), 3);
	// An x of -1 ends the route, directly after the last point. Entry 4 held 4.0 from the longer
	// route and must not survive behind the marker.
	EXPECT_EQ(route[3].x, -1.0f);
	EXPECT_EQ(route[4].x, 0.0f) << "the rest is cleared";
	clear_planned_air_route();
	EXPECT_EQ(get_planned_air_route_count(), 0);
}

TEST(PlannerMissionPage, OnlyAirMissionTypesAreListed)
{
	EXPECT_TRUE(is_planner_listed_task_type(TASK_SCOUT));
	EXPECT_TRUE(is_planner_listed_task_type(TASK_COMBAT_AIR_PATROL));
	// The last two values lie just outside the range of task types, below and above, and must be
	// refused like the unlisted ones.
	for (int type : {(int)TASK_NOTHING, (int)TASK_LANDING, (int)TASK_TAKEOFF, (int)TASK_ENGAGE, (int)TASK_ADVANCE, -1, (int)NUM_ENTITY_SUB_TYPE_TASKS})
		EXPECT_FALSE(is_planner_listed_task_type(type)) << type;
}

}  // namespace
