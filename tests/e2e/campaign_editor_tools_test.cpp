// The campaign editor (run_mode 1) driven with the mouse as a person would: open the
// demo campaign, place a keysite with a helicopter landing and a building, add two road
// nodes and the link between them, save, leave and open the campaign again, find the
// keysite with an Edit pick, fly the world with F12 and come back, and leave.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_program.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// The pointer moves twice the scripted motion and is held at the corners: every point is
// reached from the top left corner.
std::string at(int x, int y)
{
	return "move -2000 -2000\nsettle\nmove " + std::to_string(x / 2) + " " + std::to_string(y / 2) + "\nsettle\n";
}

// A click is done once the program has acted on it and drawn what it changed, however
// slowly it runs.
const std::string click = "button 0 1\nbutton 0 0\nhandled\n";

// The tool bar's Mode (58, 465), Type (122, 465) and Sub Type (208, 465) buttons open
// their lists with the bottom 20 pixels above the pointer; items are 14 pixels apart in
// the list font. The Type list (32 items) reaches the top of the screen.
enum
{
	MODE_BUTTON = 58,
	TYPE_BUTTON = 122,
	SUB_TYPE_BUTTON = 208,
	LIST_BOTTOM = 445,
	ITEM = 14,
};

std::string choose(int button_x, int item_x, int item_y)
{
	return at(button_x, 465) + click + at(item_x, item_y) + click;
}

std::string mode_item(int k)
{
	return choose(MODE_BUTTON, 44, LIST_BOTTOM - (5 * ITEM + ITEM) + ITEM / 2 + ITEM * k);
}

std::string type_item(int k)
{
	return choose(TYPE_BUTTON, 90, ITEM / 2 + ITEM * k);
}

std::string sub_type_item(int count, int k)
{
	return choose(SUB_TYPE_BUTTON, 124, LIST_BOTTOM - (count * ITEM + ITEM) + ITEM / 2 + ITEM * k);
}

// The entity panel opens over the map after a placement; its X is at (478, 160).
const std::string close_panel = at(478, 160) + click;

std::string open_campaign(void)
{
	return at(100, 120) + click + at(390, 462) + click;
}

std::string editor_script(void)
{
	std::string s = "frames 2\nkey KEY_SPACE 1\nkey KEY_SPACE 0\ngraphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\nhandled\n";
	s += open_campaign();
	s += mode_item(2);                                      // Insert
	s += type_item(27) + sub_type_item(12, 0);              // Keysite, AIRBASE
	s += at(320, 240) + click + "save keysite.ppm\n" + close_panel;
	s += type_item(30) + sub_type_item(4, 1);               // Traffic route, HELICOPTER
	s += type_item(25) + sub_type_item(7, 1);               // 3D Object, TARAWA
	s += at(340, 250) + click + "save building.ppm\n" + close_panel;
	s += type_item(18) + at(300, 300) + click + at(360, 300) + click;   // two Road_nodes
	s += type_item(19) + at(300, 300) + click + at(360, 300) + click;   // their Road_link
	s += at(274, 458) + click;                                          // Save
	s += at(14, 458) + click;                                           // Quit
	s += open_campaign();
	s += "key KEY_F12 1\nkey KEY_F12 0\nhandled\nwait 3000\nhandled\nsave flying.ppm\n";
	s += "key KEY_LEFT_CONTROL 1\nkey KEY_Q 1\nkey KEY_Q 0\nkey KEY_LEFT_CONTROL 0\nhandled\nkey KEY_Y 1\nkey KEY_Y 0\nhandled\n";
	s += mode_item(3) + type_item(27) + at(320, 240) + click + "save found.ppm\n";   // Edit, Keysite, the pick
	s += at(14, 458) + click + at(598, 462) + click;                                // Quit, Exit
	return s;
}

int count_of(const std::string &text, const std::string &what)
{
	int n = 0;
	for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

}  // namespace

TEST(Executable, TheCampaignEditorPlacesSavesFindsAgainAndFlies)
{
	temporary_folder folder;
	const std::string program = folder.path + "/fxdrask";
	std::string error;
	ASSERT_TRUE(install_program(folder.path, &error)) << error;
	const std::string map = folder.path + "/common/maps/map1/";
	const std::string keysites_before = read_text_file(map + "campaign/keysite.dat");
	const std::string campaign_before = read_text_file(map + "campaign/campaign.CMP");
	const auto nodes_before = std::filesystem::file_size(map + "route/roaddata.nde");
	const auto links_before = std::filesystem::file_size(map + "route/roaddata.dat");
	write_text_file(program + "/editor.script", editor_script());
	std::string out;
	const int code = run_command("cd " + program + " && FXDRASK_INPUT_SCRIPT=editor.script FXDRASK_INPUT_LOG=input.log"
		" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask rm:1 2>&1;"
		" status=$?; echo \"fxdrask: status $status\"; exit $status", &out);
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out << read_text_file(program + "/input.log");
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"keysite", "building", "flying", "found"})
			run_command("cp " + program + "/" + name + ".ppm " + keep + "/editor_" + name + ".ppm");

	// the keysite with its landing and building went to the keysite route file, the
	// campaign file stayed as it was, the road gained two nodes and their link
	const std::string keysites = read_text_file(map + "campaign/keysite.dat");
	EXPECT_EQ(count_of(keysites, ":KEYSITE "), count_of(keysites_before, ":KEYSITE ") + 1);
	EXPECT_NE(keysites.find(":OBJECT_NUMBER TARAWA"), std::string::npos);
	EXPECT_EQ(read_text_file(map + "campaign/campaign.CMP"), campaign_before);
	EXPECT_EQ(std::filesystem::file_size(map + "route/roaddata.nde"), nodes_before + 2 * 12);
	EXPECT_EQ(std::filesystem::file_size(map + "route/roaddata.dat"), links_before + 2 * 12 + 2 * 8);
	for (const char *name : {"keysite", "building", "flying", "found"})
		EXPECT_TRUE(std::filesystem::exists(program + "/" + name + ".ppm")) << name;
}
