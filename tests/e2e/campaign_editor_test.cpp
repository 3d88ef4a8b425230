// The campaign editor in the real program (run_mode 1), as a person would use it with
// the mouse: the generated campaign opened from the campaign file screen, its map, a
// zoom, the first bridge (Tab), the 3D map, a flight (F12) and back, Quit, a new
// campaign named on the file screen, and Exit.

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

// After input on the editor's screens the script waits for the program's loop to have
// handled it ("handled"), not for more frames: the editor draws only when something
// changes, and on a loaded machine its last frame may come before the count is read.
#define CLICK "settle\nbutton 0 1\nbutton 0 0\nsettle\n"
#define TYPE(NAME) "key " NAME " 1\nkey " NAME " 0\n"

// The pointer moves twice the scripted motion. From the top left corner: the campaign
// (100, 120), "Ok" (390, 462); the zoom box's "+" (470, 466); "3DMap" (400, 458); in
// flight Ctrl+Q and Y lead back; "Quit" (14, 458); "New" (458, 462), the first zone
// (470, 120), a name and Enter; "Exit" (598, 462).
const char *const editor_script =
	"frames 2\n"
	TYPE("KEY_SPACE")
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"part 440 100 190 300 GRAPHICS/UI/FALXON/AITOOL.RGB\n"
	"save file_screen.ppm\n"
	"move 50 60\n"
	CLICK
	"handled\n"
	"save campaign_chosen.ppm\n"
	"move 145 171\n"
	CLICK
	"handled\n"
	"wait 1500\n"
	"save editor_map.ppm\n"
	"move 40 2\n"
	CLICK
	"handled\n"
	"wait 600\n"
	"save zoomed.ppm\n"
	TYPE("KEY_TAB")
	"settle\n"
	"handled\n"
	"wait 600\n"
	"save bridge.ppm\n"
	"move -35 -4\n"
	CLICK
	"handled\n"
	"wait 1500\n"
	"save map_3d.ppm\n"
	CLICK
	"handled\n"
	"wait 600\n"
	"save map_2d_again.ppm\n"
	TYPE("KEY_F12")
	"settle\n"
	"frames +20\n"
	"save flying.ppm\n"
	"key KEY_LEFT_CONTROL 1\n" TYPE("KEY_Q") "key KEY_LEFT_CONTROL 0\n"
	"settle\n"
	"frames +3\n"
	TYPE("KEY_Y")
	"settle\n"
	"handled\n"
	"wait 2000\n"
	"save back_from_flight.ppm\n"
	"move -193 0\n"
	CLICK
	"part 440 100 190 300 GRAPHICS/UI/FALXON/AITOOL.RGB\n"
	"save file_screen_again.ppm\n"
	"move 222 2\n"
	CLICK
	"handled\n"
	"move 6 -171\n"
	CLICK
	"handled\n"
	TYPE("KEY_R") TYPE("KEY_I") TYPE("KEY_D") TYPE("KEY_G") TYPE("KEY_E") TYPE("KEY_ENTER")
	"settle\n"
	"handled\n"
	"wait 600\n"
	"save new_campaign.ppm\n"
	"move 64 171\n"
	CLICK;

// The campaign opened as above; then "Brdg" (336, 458) on a map whose rivers have no
// network, N to the question, "Brdg" again and Y; "Quit", "Exit".
const char *const bridge_question_script =
	"frames 2\n"
	TYPE("KEY_SPACE")
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"part 440 100 190 300 GRAPHICS/UI/FALXON/AITOOL.RGB\n"
	"move 50 60\n"
	CLICK
	"handled\n"
	"move 145 171\n"
	CLICK
	"handled\n"
	"wait 1500\n"
	"save before_question.ppm\n"
	"move -27 -2\n"
	CLICK
	"wait 800\n"
	"save bridge_question.ppm\n"
	TYPE("KEY_N")
	"settle\n"
	"wait 1000\n"
	"save after_no.ppm\n"
	CLICK
	"wait 800\n"
	TYPE("KEY_Y")
	"settle\n"
	"wait 1000\n"
	"move -161 0\n"
	CLICK
	"part 440 100 190 300 GRAPHICS/UI/FALXON/AITOOL.RGB\n"
	"move 292 2\n"
	CLICK;

#undef CLICK
#undef TYPE

// Runs the editor (run_mode 1) with the script, checks that it played to its end and the
// program left cleanly, and keeps the named pictures for a person to look at; the
// pictures, each 640 wide.
std::vector<picture> run_editor_script(const std::string &program, const char *script, const std::vector<const char *> &names)
{
	write_text_file(program + "/editor.script", script);
	std::string out;
	const int code = run_command("cd " + program + " && FXDRASK_INPUT_SCRIPT=editor.script FXDRASK_INPUT_LOG=input.log"
		" FXDRASK_INPUT_SCRIPT_TIMEOUT=600 SDL_VIDEODRIVER=" + test_video_driver() + " SDL_AUDIODRIVER=dummy timeout 900 ./fxdrask -run_mode:1 2>&1;"
		" status=$?; echo \"fxdrask: status $status\"; exit $status", &out);
	const std::string log = read_text_file(program + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_NE(log.find("done"), std::string::npos) << log << out;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : names)
			run_command("cp " + program + "/" + name + ".ppm " + keep + "/editor_" + name + ".ppm");
	std::vector<picture> p;
	for (const char *name : names)
	{
		p.push_back(read_picture(program + "/" + name + ".ppm"));
		EXPECT_EQ(p.back().width, 640) << name;
	}
	return p;
}

}  // namespace

TEST(Executable, CampaignEditorOpensTheCampaignShowsItsMapFliesAndMakesANewCampaign)
{
	temporary_folder folder;
	const std::string program = folder.path + "/fxdrask";
	std::string error;
	ASSERT_TRUE(install_program(folder.path, &error)) << error;
	const std::vector<picture> p = run_editor_script(program, editor_script, {"file_screen", "campaign_chosen", "editor_map", "zoomed", "bridge",
		"map_3d", "map_2d_again", "flying", "back_from_flight", "file_screen_again", "new_campaign"});
	ASSERT_EQ(p.size(), 11u);
	for (const picture &one : p)
		ASSERT_EQ(one.width, 640);
	const picture &file_screen = p[0], &chosen = p[1], &map = p[2], &zoomed = p[3], &bridge = p[4], &map_3d = p[5], &map_2d = p[6],
		&flying = p[7], &back = p[8], &again = p[9], &made = p[10];

	// the chosen campaign's line lights up; "Ok" shows its map under the two bars
	EXPECT_GT(mean_difference(file_screen, chosen, 20, 110, 430, 130), 1.0) << "the campaign chosen";
	EXPECT_GT(mean_difference(file_screen, map, 0, 30, 640, 430), 30.0) << "the map, not the file screen";
	EXPECT_GT(count_colours(map, 0, 30, 640, 430), 15) << "a picture of the land";
	// "+" magnifies the view about the focus; Tab goes to the first bridge
	EXPECT_GT(mean_difference(map, zoomed, 0, 30, 640, 430), 10.0) << "zoomed";
	EXPECT_GT(mean_difference(zoomed, bridge, 0, 30, 640, 430), 10.0) << "the view moved to the bridge";
	// the 3D map draws the terrain itself, the 2D map comes back as it was
	EXPECT_GT(mean_difference(bridge, map_3d, 0, 30, 640, 430), 10.0) << "the 3D map";
	EXPECT_LT(mean_difference(bridge, map_2d, 0, 30, 640, 430), 3.0) << "the picture again";
	// the flight shows the world, and the editor comes back with its map and bars
	EXPECT_GT(mean_difference(map_2d, flying, 0, 0, 640, 480), 20.0) << "flying";
	EXPECT_LT(mean_difference(map_2d, back, 0, 440, 640, 480), 6.0) << "the tool bar again";
	EXPECT_LT(mean_difference(map_2d, back, 0, 30, 640, 430), 6.0) << "the edited world's map again";
	// Quit leads back to the file screen; "New" made a campaign the list shows
	EXPECT_LT(mean_difference(file_screen, again, 440, 100, 630, 400), 3.0);
	EXPECT_GT(mean_difference(again, made, 20, 110, 430, 150), 1.0) << "listed";
	EXPECT_TRUE(file_exists_on_disk(folder.path + "/common/maps/map1/campaign/ridge.cmp"));
	EXPECT_TRUE(file_exists_on_disk(folder.path + "/common/maps/map1/campaign/ridge.pop"));
}

TEST(Executable, CampaignEditorAsksBeforeBrdgReplacesTheMapsBridgesWithNone)
{
	temporary_folder folder;
	const std::string program = folder.path + "/fxdrask";
	std::string error;
	ASSERT_TRUE(install_program(folder.path, &error)) << error;
	// the map's rivers without their network: no road crosses one
	const std::string route = folder.path + "/common/maps/map1/route/";
	for (const char *name : {"rivdata.dat", "rivdata.nde", "rivdata.wp"})
		std::filesystem::remove(route + name);
	const std::string bridges = read_text_file(route + "bridge.dat");
	ASSERT_GT(bridges.size(), 4u);
	const std::vector<picture> p = run_editor_script(program, bridge_question_script, {"before_question", "bridge_question", "after_no"});
	for (const picture &one : p)
		ASSERT_EQ(one.width, 640);
	// the question shows over the map, and goes with the answer
	EXPECT_GT(mean_difference(p[0], p[1], 0, 30, 640, 430), 1.0) << "the question";
	EXPECT_LT(mean_difference(p[0], p[2], 0, 30, 640, 430), 3.0) << "the map again";
	// N kept the map's bridges; Y then replaced them with none
	EXPECT_EQ(read_text_file(route + "bridge.dat"), std::string(4, '\0'));
}
