// The planner's pages in the real program, as a player uses them: a dynamic campaign from
// the game type screen opens on the base page; a group is chosen, the status page shows
// the balance, the game is saved, the base page's forward button leads to the mission
// page, where a scout mission is made and committed; the map shows its route and the
// cockpit button flies it. A second start finds the saved game in the session list and
// loads it onto the base page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// The pointer moves twice the scripted motion and is held at the corners: dynamic
// campaign (100, 240) on the game type screen, the first session (40, 76), the start
// (560, 462), the Falxon (184, 240); on the base page the first group (60, 68), Status
// (320, 458), the status page's back button (60, 464), Save (254, 458) and the forward
// button (610, 464), where the mission page's Commit and the map's Cockpit button stand
// too.
const char *const road_script =
	TITLE_TO_GAME_TYPE_SCREEN
	"move 0 -70\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +10\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 20 38\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +5\n"
	"move 260 193\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"part 320 0 320 200 GRAPHICS/UI/FALXON/GUNSHIP.RGB\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 92 120\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +5\n"
	"save r1_base.ppm\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 30 34\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save r2_group.ppm\n"
	"move 130 195\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save r3_status.ppm\n"
	"move -130 3\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"move 97 -3\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save r4_saved.ppm\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 305 232\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save r5_missions.ppm\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save r6_map.ppm\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +20\n"
	"save r7_cockpit.ppm\n"
	"key KEY_LEFT_CONTROL 1\n"
	"key KEY_X 1\n"
	"key KEY_X 0\n"
	"key KEY_LEFT_CONTROL 0\n"
;

// The saved game, second in the session list (40, 108), then the start and the Falxon.
const char *const load_script =
	TITLE_TO_GAME_TYPE_SCREEN
	"move 0 -70\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +10\n"
	"save l1_sessions.ppm\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 20 54\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +5\n"
	"move 260 177\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"part 320 0 320 200 GRAPHICS/UI/FALXON/GUNSHIP.RGB\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 92 120\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +10\n"
	"save l2_loaded.ppm\n"
	"key KEY_LEFT_CONTROL 1\n"
	"key KEY_X 1\n"
	"key KEY_X 0\n"
	"key KEY_LEFT_CONTROL 0\n"
;

// The share of a row's pixels from x1 to x2 near the colour.
double share_near(const picture &p, int y, int x1, int x2, int r, int g, int b)
{
	int near = 0;
	for (int x = x1; x < x2; x++)
	{
		const unsigned char *c = p.at(x, y);
		near += std::abs(c[0] - r) < 40 && std::abs(c[1] - g) < 40 && std::abs(c[2] - b) < 40;
	}
	return (double)near / (x2 - x1);
}

// The share of a rectangle's pixels that pass the test.
template <typename Test>
double share_of(const picture &p, int x1, int y1, int x2, int y2, Test test)
{
	int passing = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
		{
			const unsigned char *c = p.at(x, y);
			passing += test(c[0], c[1], c[2]) ? 1 : 0;
		}
	return (double)passing / ((x2 - x1) * (y2 - y1));
}

bool yellow(int r, int g, int b)
{
	return r > 200 && g > 200 && b < 90;
}

bool light(int r, int g, int b)
{
	return r > 180 && g > 180 && b > 180;
}

// Runs the program in its folder with the script; its output is returned.
int run_script(const std::string &program, const std::string &name, const char *script, std::string *out)
{
	write_text_file(program + "/" + name + ".script", script);
	return run_command("cd " + program + " && FXDRASK_INPUT_SCRIPT=" + name + ".script FXDRASK_INPUT_LOG=" + name + ".log"
		" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=" + test_video_driver() + " SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask 2>&1;"
		" status=$?; echo \"fxdrask: status $status\"; exit $status", out);
}

}  // namespace

TEST(Executable, ADynamicCampaignOpensOnTheBasePageAndFliesAScoutMissionMadeThere)
{
	temporary_folder folder;
	const std::string program = folder.path + "/fxdrask";
	std::string error;
	ASSERT_TRUE(install_program(folder.path, &error)) << error;
	// The airbase's one gunship group would be given the blue side's first recon task
	// before the player could choose it; without recon tasks it waits for him, and once
	// chosen the assignment passes it over.
	const std::string campaign_folder = folder.path + "/common/maps/map1/campaign/";
	std::string campaign = read_text_file(campaign_folder + "campaign.CMP");
	const std::string recon = ":TYPE TASK_RECON 1.0 50 50\n";
	const std::size_t at = campaign.find(recon);
	ASSERT_NE(at, std::string::npos);
	campaign.erase(at, recon.size());
	write_text_file(campaign_folder + "campaign.CMP", campaign);

	std::string out;
	int code = run_script(program, "road", road_script, &out);
	std::string log = read_text_file(program + "/road.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"r1_base", "r2_group", "r3_status", "r4_saved", "r5_missions", "r6_map", "r7_cockpit"})
			run_command("cp " + program + "/" + name + ".ppm " + keep + "/pages_" + name + ".ppm");

	const picture base = read_picture(program + "/r1_base.ppm");
	const picture status = read_picture(program + "/r3_status.ppm");
	const picture saved = read_picture(program + "/r4_saved.ppm");
	const picture missions = read_picture(program + "/r5_missions.ppm");
	const picture map = read_picture(program + "/r6_map.ppm");
	const picture cockpit = read_picture(program + "/r7_cockpit.ppm");
	for (const picture *p : {&base, &status, &saved, &missions, &map, &cockpit})
		ASSERT_EQ(p->width, 640);
	// the flight opens on the base page: its title in yellow, no balance bar
	EXPECT_GT(share_of(base, 45, 30, 400, 56, yellow), 0.05);
	EXPECT_LT(share_near(base, 348, 120, 200, 3, 92, 255), 0.1) << "no bar on the base page";
	// the status page's bar: the allied part blue from its left, the enemy part red to
	// its right end
	EXPECT_GT(share_near(status, 348, 120, 200, 3, 92, 255), 0.9);
	EXPECT_GT(share_near(status, 348, 460, 525, 222, 47, 6), 0.9);
	// the mission page: its title, and the scout mission's description under the lists
	EXPECT_GT(share_of(missions, 45, 30, 400, 56, yellow), 0.05);
	EXPECT_GT(share_of(missions, 20, 350, 620, 430, light), 0.02);
	// committed, the map shows the mission's route in yellow over its pale ground
	EXPECT_GT(share_of(map, 20, 350, 620, 430, light), 0.3);
	EXPECT_GT(share_of(map, 0, 70, 640, 425, yellow), 0.0005);
	// and the cockpit button leaves the planner for the 3D view
	EXPECT_LT(share_of(cockpit, 20, 350, 620, 430, light), 0.3);
	EXPECT_EQ(share_of(cockpit, 45, 30, 400, 56, yellow), 0.0);
	// the saved game is the campaign's first
	EXPECT_TRUE(std::filesystem::exists(campaign_folder + "campA00.CMP"));
	EXPECT_TRUE(std::filesystem::exists(campaign_folder + "campA00.SAV"));

	// the session list offers it, and it loads onto the base page
	code = run_script(program, "load", load_script, &out);
	log = read_text_file(program + "/load.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"l1_sessions", "l2_loaded"})
			run_command("cp " + program + "/" + name + ".ppm " + keep + "/pages_" + name + ".ppm");
	const picture sessions = read_picture(program + "/l1_sessions.ppm");
	const picture loaded = read_picture(program + "/l2_loaded.ppm");
	ASSERT_EQ(sessions.width, 640);
	ASSERT_EQ(loaded.width, 640);
	// the second row of the list, the saved campaign, is written in green
	EXPECT_GT(share_of(sessions, 8, 100, 250, 116, [](int r, int g, int b) { return g > 150 && r < 120 && b < 120; }), 0.02);
	EXPECT_GT(share_of(loaded, 45, 30, 400, 56, yellow), 0.05);
	EXPECT_LT(share_near(loaded, 348, 120, 200, 3, 92, 255), 0.1);
}
