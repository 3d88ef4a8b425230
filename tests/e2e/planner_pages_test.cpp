// The planner's pages in the real program, as a player uses them: a dynamic campaign from
// the game type screen into its flight; Enter brings the planner up on the base page, a
// group is chosen, the status page shows the balance, back on the base page the game is
// saved, and Ctrl+X ends the program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// The pointer moves twice the scripted motion and is held at the corners: dynamic
// campaign (100, 240) on the game type screen, the first session (40, 76), the start
// (560, 462), the Falxon (184, 240); on the base page the first group (60, 68), Status
// (320, 458), the status page's back button (60, 464) and Save (254, 458).
const char *const pages_script =
	"frames 2\n"
	"key KEY_SPACE 1\n"
	"key KEY_SPACE 0\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"move 50 190\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"move 0 -70\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +10\n"
	"save s1_session.ppm\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 20 38\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +5\n"
	"save s2_chosen.ppm\n"
	"move 260 193\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"save s3_after_start.ppm\n"
	"part 320 0 320 200 GRAPHICS/UI/FALXON/GUNSHIP.RGB\n"
	"save s4_gunship.ppm\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 92 120\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +40\n"
	"save s5_flight.ppm\n"
	"key KEY_ENTER 1\n"
	"key KEY_ENTER 0\n"
	"settle\n"
	"frames +6\n"
	"save s6_map.ppm\n"
	"move -2000 -2000\n"
	"settle\n"
	"move 30 34\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save s7_group.ppm\n"
	"move 130 195\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save s8_status.ppm\n"
	"move -130 3\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save s9_back.ppm\n"
	"move 97 -3\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"frames +6\n"
	"save s10_saved.ppm\n"
	"key KEY_LEFT_CONTROL 1\n"
	"key KEY_X 1\n"
	"key KEY_X 0\n"
	"key KEY_LEFT_CONTROL 0\n"
;

struct picture
{
	int width = 0, height = 0;
	std::vector<unsigned char> rgb;

	const unsigned char *at(int x, int y) const { return &rgb[((std::size_t)y * width + x) * 3]; }
};

picture read_picture(const std::string &path)
{
	picture p;
	std::ifstream file(path, std::ios::binary);
	std::string magic;
	int maximum = 0;
	if (!(file >> magic >> p.width >> p.height >> maximum) || magic != "P6" || maximum != 255)
		return {};
	file.get();
	p.rgb.resize((std::size_t)p.width * p.height * 3);
	if (!file.read(reinterpret_cast<char *>(p.rgb.data()), (std::streamsize)p.rgb.size()))
		return {};
	return p;
}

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

}  // namespace

TEST(Executable, ADynamicCampaignOpensThePlannersPagesAndSavesFromTheBasePage)
{
	temporary_folder folder;
	const std::string program = folder.path + "/fxdrask";
	std::string error;
	ASSERT_TRUE(copy_demo_installation(folder.path, {}, &error)) << error;
	ASSERT_EQ(run_command(std::string("ln -f ") + FXDRASK_EXECUTABLE + " " + program + "/fxdrask 2>/dev/null || cp " + FXDRASK_EXECUTABLE + " " +
		program + "/fxdrask"), 0);
	write_text_file(program + "/pages.script", pages_script);
	std::string out;
	const int code = run_command("cd " + program + " && FXDRASK_INPUT_SCRIPT=pages.script FXDRASK_INPUT_LOG=input.log"
		" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask 2>&1;"
		" status=$?; echo \"fxdrask: status $status\"; exit $status", &out);
	const std::string log = read_text_file(program + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"s6_map", "s7_group", "s8_status", "s10_saved"})
			run_command("cp " + program + "/" + name + ".ppm " + keep + "/pages_" + name + ".ppm");

	const picture base = read_picture(program + "/s6_map.ppm");
	const picture status = read_picture(program + "/s8_status.ppm");
	const picture saved = read_picture(program + "/s10_saved.ppm");
	for (const picture *p : {&base, &status, &saved})
		ASSERT_EQ(p->width, 640);
	// the status page's bar: the allied part blue from its left, the enemy part red to
	// its right end
	EXPECT_GT(share_near(status, 348, 120, 200, 3, 92, 255), 0.9);
	EXPECT_GT(share_near(status, 348, 460, 525, 222, 47, 6), 0.9);
	EXPECT_LT(share_near(base, 348, 120, 200, 3, 92, 255), 0.1) << "no bar on the base page";
	// the saved game is the campaign's first
	const std::string campaign = folder.path + "/common/maps/map1/campaign/";
	EXPECT_TRUE(std::filesystem::exists(campaign + "campA00.CMP"));
	EXPECT_TRUE(std::filesystem::exists(campaign + "campA00.SAV"));
}
