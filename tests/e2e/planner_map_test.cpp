// The planner map in the real program, as a player would use it: from the menus into a
// free flight, Enter brings the map up; zoom in to the closest level and out again, the
// overview round the four corners, and Enter back to the flight. Then the map again: a
// waypoint of the player's route dragged with the mouse retimes the route, the Goto tool
// taken up is let go when the map comes back, and the Cockpit button returns to the flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

#define TAP(NAME) "key " NAME " 1\nkey " NAME " 0\nsettle\nframes +4\n"
#define CONTROL_AND(NAME) "key KEY_LEFT_CONTROL 1\nkey " NAME " 1\nkey " NAME " 0\nkey KEY_LEFT_CONTROL 0\n"
// Into a free flight over the first map as the menus lead there (see the flight road of
// executable_test.cpp), then the planner.
const char *const planner_script =
	TITLE_TO_GAME_TYPE_SCREEN
	FIRST_FREE_FLIGHT_SESSION_IN_A_FALXON
	"frames +20\n"
	"save flight.ppm\n"
	TAP("KEY_ENTER")
	"save planner_1.ppm\n"
	TAP("KEY_FULL_STOP")
	"save planner_2.ppm\n"
	TAP("KEY_FULL_STOP") TAP("KEY_FULL_STOP") TAP("KEY_FULL_STOP") TAP("KEY_FULL_STOP") TAP("KEY_FULL_STOP")
	TAP("KEY_FULL_STOP")
	"save planner_8.ppm\n"
	// one more stays at 8
	TAP("KEY_FULL_STOP")
	"save planner_8_again.ppm\n"
	TAP("KEY_COMMA") TAP("KEY_COMMA") TAP("KEY_COMMA") TAP("KEY_COMMA") TAP("KEY_COMMA") TAP("KEY_COMMA")
	TAP("KEY_COMMA")
	"save planner_back.ppm\n"
	TAP("KEY_TAB")
	"save overview_1.ppm\n"
	TAP("KEY_TAB")
	"save overview_2.ppm\n"
	TAP("KEY_TAB")
	"save overview_3.ppm\n"
	TAP("KEY_TAB")
	"save overview_0.ppm\n"
	TAP("KEY_ENTER")
	"frames +10\n"
	"save cockpit.ppm\n"
	// the map at level 3 round the gunship, whose route's second waypoint stands at
	// (480, 268); it is dragged 60 pixels right and 40 down
	TAP("KEY_ENTER") TAP("KEY_FULL_STOP") TAP("KEY_FULL_STOP")
	"move -2000 -2000\n"
	"settle\n"
	"move 240 134\n"
	"settle\n"
	"frames +2\n"
	"save route_before.ppm\n"
	"button 0 1\n"
	"frames +2\n"
	"move 15 10\n"
	"frames +2\n"
	"move 15 10\n"
	"frames +2\n"
	"button 0 0\n"
	"settle\n"
	"frames +4\n"
	"save route_after.ppm\n"
	// the Goto toggle taken up, then the Cockpit button
	"move -2000 -2000\n"
	"settle\n"
	"move 110 229\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +4\n"
	"save goto_chosen.ppm\n"
	"move 180 3\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +10\n"
	"save cockpit_button.ppm\n"
	// the map again: the Goto tool is let go
	TAP("KEY_ENTER")
	"save map_again.ppm\n"
	TAP("KEY_ENTER")
	"frames +10\n"
	CONTROL_AND("KEY_Q")
	"settle\n"
	"frames +3\n"
	"key KEY_Y 1\n"
	"key KEY_Y 0\n"
	"part 320 0 320 440 GRAPHICS/UI/COMMON/AVAILGD.RGB\n"
	CONTROL_AND("KEY_X");
#undef TAP
#undef CONTROL_AND

// The overview's frame is 156 pixels square, light grey on its outer two pixels.
constexpr int FRAME_SIZE = 156;

bool frame_corner_at(const picture &p, int x, int y)
{
	int light = 0;
	for (int d = 0; d < FRAME_SIZE; d += 4)
	{
		for (const unsigned char *rgb : {p.at(x + d, y), p.at(x, y + d)})
			light += rgb[0] > 130 && rgb[0] < 175 && rgb[1] > 140 && rgb[1] < 185 && rgb[2] > 120 && rgb[2] < 165;
	}
	return light > 2 * (FRAME_SIZE / 4) * 8 / 10;
}

// How many pixels of a rectangle differ between two pictures.
int changed_pixels(const picture &a, const picture &b, int x1, int y1, int x2, int y2)
{
	int changed = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
			changed += !std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y));
	return changed;
}

// The bottom bar's see-through; its gold edges along the top and bottom are solid.
double bottom_bar_difference(const picture &a, const picture &b)
{
	return (mean_difference(a, b, 0, 431, 640, 433) + mean_difference(a, b, 0, 477, 640, 479)) * 0.5;
}

// The share of the map's pixels like their right neighbour: magnified 7 times the map
// is made of 7 x 7 blocks, so most are.
double same_neighbour_share(const picture &p)
{
	int same = 0, all = 0;
	for (int y = 150; y < 400; y++)
		for (int x = 200; x < 439; x++, all++)
			same += std::equal(p.at(x, y), p.at(x, y) + 3, p.at(x + 1, y));
	return (double)same / all;
}

// The largest share of the map's colour changes from one pixel to its right neighbour
// that falls on one column of seven: magnified 7 times the map's changes come only between
// its 7 x 7 blocks, so most share one column (the grid's lines and the symbols drawn over
// it have the rest); at 1:1 they spread over all seven.
double block_column_share(const picture &p)
{
	int changes[7] = {}, all = 0;
	for (int y = 150; y < 400; y++)
		for (int x = 200; x < 439; x++)
			if (!std::equal(p.at(x, y), p.at(x, y) + 3, p.at(x + 1, y)))
			{
				changes[(x + 1) % 7]++;
				all++;
			}
	return all < 100 ? 0.0 : (double)*std::max_element(changes, changes + 7) / all;
}

// Whether a waypoint's blue dot lies within 4 pixels of (x, y).
bool waypoint_dot_at(const picture &p, int x, int y)
{
	int blue = 0;
	for (int v = y - 4; v <= y + 4; v++)
		for (int u = x - 4; u <= x + 4; u++)
		{
			const unsigned char *rgb = p.at(u, v);
			blue += rgb[0] < 90 && rgb[1] > 90 && rgb[1] < 130 && rgb[2] > 200;
		}
	return blue >= 12;
}

// The width of the view's red outline in the overview at the top left (its inside is
// 128 pixels square at (24, 24)): the whole map's width at level 1, half at level 2.
int overview_view_width(const picture &p)
{
	int left = 1000, right = -1;
	for (int y = 24; y < 24 + 128; y++)
		for (int x = 24; x < 24 + 128; x++)
		{
			const unsigned char *rgb = p.at(x, y);
			if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60)
			{
				left = std::min(left, x);
				right = std::max(right, x);
			}
		}
	return right < 0 ? 0 : right - left;
}

}  // namespace

// The planner's road through the real program with the given video driver (through the
// given wrapper); the pictures are left in FX_TEST_DATA when it is set.
static void use_the_planner_map(const std::string &wrapper, const std::string &video_driver)
{
	temporary_folder folder;
	const std::string program = folder.path + "/fxdrask";
	std::string error;
	ASSERT_TRUE(install_program(folder.path, &error)) << error;
	write_text_file(program + "/planner.script", planner_script);
	std::string out;
	const int code = run_command("cd " + program + " && FXDRASK_INPUT_SCRIPT=planner.script FXDRASK_INPUT_LOG=input.log"
		" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 " + wrapper + " env SDL_VIDEODRIVER=" + video_driver +
		" SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask 2>&1; status=$?; echo \"fxdrask: status $status\"; exit $status", &out);
	const std::string log = read_text_file(program + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_NE(log.find("done"), std::string::npos) << log << out;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"flight", "planner_1", "planner_2", "planner_8", "planner_back", "overview_1", "overview_2", "overview_3", "cockpit",
				 "route_before", "route_after", "goto_chosen", "cockpit_button", "map_again"})
			run_command("cp " + program + "/" + name + ".ppm " + keep + "/" + video_driver + "_" + name + ".ppm");

	const picture flight = read_picture(program + "/flight.ppm");
	const picture level_1 = read_picture(program + "/planner_1.ppm");
	const picture level_2 = read_picture(program + "/planner_2.ppm");
	const picture level_8 = read_picture(program + "/planner_8.ppm");
	const picture level_8_again = read_picture(program + "/planner_8_again.ppm");
	const picture back = read_picture(program + "/planner_back.ppm");
	const picture cockpit = read_picture(program + "/cockpit.ppm");
	for (const picture *p : {&flight, &level_1, &level_2, &level_8, &level_8_again, &back, &cockpit})
		ASSERT_EQ(p->width, 640);

	// Enter shows the map over the whole screen, with its bar along the bottom and the
	// overview in the top left corner
	EXPECT_GT(mean_difference(flight, level_1, 0, 0, 640, 430), 20.0) << "the map, not the flight";
	EXPECT_TRUE(frame_corner_at(level_1, 10, 10)) << "the overview at the top left";
	// each zoom shows the map anew and the overview's outline of the view shrinks; the
	// bar stays; past 8 the view stays as it is. (The camera keeps the map centred on
	// what it views, so the map's place is not compared between pictures.)
	EXPECT_GT(mean_difference(level_1, level_2, 200, 150, 440, 400), 10.0) << "level 2";
	EXPECT_GT(mean_difference(level_2, level_8, 200, 150, 440, 400), 10.0) << "level 8";
	EXPECT_LT(bottom_bar_difference(level_1, level_8), 2.0) << "the bar";
	EXPECT_GE(overview_view_width(level_1), 120);
	EXPECT_NEAR(overview_view_width(level_2), 64, 3);
	EXPECT_GT(same_neighbour_share(level_8), 0.8) << "magnified 7 times";
	EXPECT_GT(block_column_share(level_8), 0.4) << "magnified 7 times";
	EXPECT_GT(same_neighbour_share(level_8_again), 0.8) << "no level past 8";
	// (the map opens round the gunship, whose coast has wide even stretches, so level 2
	// is told by where its colour changes fall, not by how many there are)
	EXPECT_LT(block_column_share(level_2), 0.3) << "level 2 at 1:1";
	EXPECT_EQ(overview_view_width(back), overview_view_width(level_1)) << "level 1 again";

	// the overview's corners in turn: top right, bottom right, bottom left, top left
	struct corner
	{
		const char *file;
		int x, y;
	} corners[] = {
		{"overview_1.ppm", 639 - (FRAME_SIZE + 10), 10},
		{"overview_2.ppm", 639 - (FRAME_SIZE + 10), 479 - (FRAME_SIZE + 50)},
		{"overview_3.ppm", 10, 479 - (FRAME_SIZE + 50)},
		{"overview_0.ppm", 10, 10},
	};
	for (const corner &c : corners)
	{
		const picture p = read_picture(program + "/" + c.file);
		ASSERT_EQ(p.width, 640) << c.file;
		EXPECT_TRUE(frame_corner_at(p, c.x, c.y)) << c.file;
		if (c.x != 10 || c.y != 10)
		{
			EXPECT_FALSE(frame_corner_at(p, 10, 10)) << c.file << ": gone from the top left";
		}
	}

	// Enter again: the flight's view, the map's bar gone
	EXPECT_GT(bottom_bar_difference(level_1, cockpit), 10.0) << "back in the flight";

	// The drag: the waypoint goes with the pointer; the next one stays where it was, but
	// its time beside it is new, so the route was retimed
	const picture before = read_picture(program + "/route_before.ppm");
	const picture after = read_picture(program + "/route_after.ppm");
	const picture goto_chosen = read_picture(program + "/goto_chosen.ppm");
	const picture cockpit_button = read_picture(program + "/cockpit_button.ppm");
	const picture map_again = read_picture(program + "/map_again.ppm");
	for (const picture *p : {&before, &after, &goto_chosen, &cockpit_button, &map_again})
		ASSERT_EQ(p->width, 640);
	ASSERT_TRUE(waypoint_dot_at(before, 480, 268)) << "the route's second waypoint where the drag starts";
	EXPECT_FALSE(waypoint_dot_at(after, 480, 268)) << "dragged away";
	EXPECT_TRUE(waypoint_dot_at(after, 535, 307)) << "under the pointer";
	EXPECT_TRUE(waypoint_dot_at(before, 480, 108) && waypoint_dot_at(after, 480, 108)) << "the next waypoint stays";
	EXPECT_GT(changed_pixels(before, after, 490, 101, 580, 116), 40) << "its time is new";
	EXPECT_LT(mean_difference(before, after, 20, 20, 150, 150), 2.0) << "the overview as it was";

	// Goto shows chosen; the Cockpit button leaves the map; the map brought back has let
	// the tool go, its Goto as before it was chosen
	EXPECT_GT(mean_difference(after, goto_chosen, 195, 449, 245, 469), 4.0) << "Goto chosen";
	EXPECT_GT(bottom_bar_difference(after, cockpit_button), 10.0) << "the Cockpit button";
	EXPECT_LT(mean_difference(after, map_again, 195, 449, 245, 469), 2.0) << "Goto let go";
}

TEST(Executable, PlannerMapOpensInAFreeFlightZoomsMovesItsOverviewAndGoesBack)
{
	use_the_planner_map("", test_video_driver());
}

TEST(Executable, PlannerMapUnderXvfbThroughTheX11Driver)
{
	if (run_command("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "no Xvfb";
	use_the_planner_map("xvfb-run -a -s '-screen 0 1024x768x24'", "x11");
}
