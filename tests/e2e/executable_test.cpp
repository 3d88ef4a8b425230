// The real program, started headless on a generated installation and driven from the
// title through the main menu and out through the exit screen by injected input.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// Any key leaves the title; the main menu is on once the pointer shows at the top left;
// the back button (10, 450) leads to the exit screen, whose left button there ends the
// program. A move of more than 4 counts twice.
const char *const menu_script =
	"frames 2\n"
	"key 57 1\n"
	"key 57 0\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"move 30 230\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n";

// From the main menu through combat and the game type screen into a flight over the
// first map: the pointer goes to the combat button (100, 380), then at once, before the
// game has taken the click, on to Free Flight (100, 100), so the click must count where
// it was made.
const char *const flight_script =
	"frames 2\n"
	"key 57 1\n"
	"key 57 0\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"move 50 190\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"move 0 -140\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +20\n"
	"save world.ppm\n";

std::vector<unsigned char> read_bytes(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::int32_t read_int32(const std::vector<unsigned char> &bytes, std::size_t offset)
{
	return (std::int32_t)(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | (std::uint32_t)bytes[offset + 3] << 24);
}

struct installation
{
	temporary_folder folder;
	std::string program_folder = folder.path + "/fxdrask";

	installation()
	{
		std::string error;
		EXPECT_TRUE(copy_demo_installation(folder.path, {}, &error)) << error;
		// a link where the file system allows it: the program's folder is where it is named
		EXPECT_EQ(run_command(std::string("ln -f ") + FXDRASK_EXECUTABLE + " " + program_folder + "/fxdrask 2>/dev/null"
			" || cp " + FXDRASK_EXECUTABLE + " " + program_folder + "/fxdrask"), 0);
		write_text_file(program_folder + "/menu.script", menu_script);
		write_text_file(program_folder + "/flight.script", flight_script);
	}

	// The run's exit status; its output in *out. The script waits on presented frames
	// and on what they show, so a slow machine only makes it slower: the bounds are
	// there to end a run that has hung. A run ended by a signal says which (128 + it).
	int run_through_menus(std::string *out)
	{
		return run_command("cd " + program_folder + " && FXDRASK_INPUT_SCRIPT=menu.script FXDRASK_INPUT_LOG=input.log"
			" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask;"
			" status=$?; echo \"fxdrask: status $status\"; exit $status", out);
	}

	// Plays the flight script; nothing in the program leads out of the flight screen
	// after a flight, so once the script is played to its end (or given up) the program
	// is stopped. Its output in *out.
	void run_into_a_flight(std::string *out)
	{
		run_command("cd " + program_folder + " && { FXDRASK_INPUT_SCRIPT=flight.script FXDRASK_INPUT_LOG=input.log"
			" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./fxdrask & pid=$!;"
			" i=0; while [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null && ! grep -qE '^(done|failed)' input.log 2>/dev/null;"
			" do sleep 1; i=$((i + 1)); done;"
			" kill $pid 2>/dev/null; wait $pid; } 2>&1", out);
	}
};

struct ppm_picture
{
	int width = 0, height = 0;
	std::vector<unsigned char> rgb;

	// The mean of one channel over rows y1..y2.
	double mean(int y1, int y2, int channel) const
	{
		double sum = 0;
		for (int y = y1; y < y2; y++)
			for (int x = 0; x < width; x++)
				sum += rgb[((std::size_t)y * width + x) * 3 + channel];
		return sum / ((double)(y2 - y1) * width);
	}
};

// A binary PPM as the script's save writes it.
ppm_picture read_ppm(const std::string &path)
{
	ppm_picture picture;
	std::ifstream file(path, std::ios::binary);
	std::string magic;
	int maximum = 0;
	if (!(file >> magic >> picture.width >> picture.height >> maximum) || magic != "P6" || maximum != 255)
		return {};
	file.get();
	picture.rgb.resize((std::size_t)picture.width * picture.height * 3);
	if (!file.read(reinterpret_cast<char *>(picture.rgb.data()), (std::streamsize)picture.rgb.size()))
		return {};
	return picture;
}

TEST(Executable, RunsFromTheTitleToTheMainMenuAndOutThroughTheExitScreen)
{
	installation install;
	std::string out;
	const int code = install.run_through_menus(&out);

	// the script was played to its end: title left, main menu shown, exit screen used
	EXPECT_EQ(read_text_file(install.program_folder + "/input.log").find("failed"), std::string::npos)
		<< read_text_file(install.program_folder + "/input.log");
	EXPECT_NE(read_text_file(install.program_folder + "/input.log").find("done"), std::string::npos);

	// ended through the exit request after the exit functions, with no fatal error
	EXPECT_EQ(code, 0) << out;
	EXPECT_EQ(out.find("DEBUG FATAL"), std::string::npos) << out;
	if (file_exists_on_disk(install.program_folder + "/DEBUG.LOG"))
	{
		EXPECT_EQ(read_text_file(install.program_folder + "/DEBUG.LOG").find("FATAL"), std::string::npos);
	}

	const std::vector<unsigned char> options = read_bytes(install.program_folder + "/game.cfg");
	ASSERT_EQ(options.size(), 1892u);
	EXPECT_EQ(read_int32(options, 0), 257);
	EXPECT_EQ(read_int32(options, 0x20), 1) << "graphics converted";

	// the first start converted the menu graphics and logged them
	EXPECT_TRUE(file_exists_on_disk(install.program_folder + "/GRAPHICS/UI/FALXON/MAIN.RGB"));
	EXPECT_NE(read_text_file(install.folder.path + "/install.log").find("MAIN.RGB"), std::string::npos);
}

TEST(Executable, SecondStartConvertsNothing)
{
	installation install;
	std::string out;
	ASSERT_EQ(install.run_through_menus(&out), 0) << out;
	const std::string log_after_first = read_text_file(install.folder.path + "/install.log");
	ASSERT_EQ(run_command("touch -d '2001-01-01' " + install.program_folder + "/GRAPHICS/UI/FALXON/MAIN.RGB"), 0);

	EXPECT_EQ(install.run_through_menus(&out), 0) << out;
	EXPECT_EQ(read_text_file(install.folder.path + "/install.log"), log_after_first);
	std::string stamp;
	run_command("date -r " + install.program_folder + "/GRAPHICS/UI/FALXON/MAIN.RGB +%Y", &stamp);
	EXPECT_EQ(stamp.substr(0, 4), "2001") << "a converted graphic was made again";
}

TEST(Executable, ClicksFromTheMainMenuIntoAFlightOverTheFirstMap)
{
	installation install;
	std::string out;
	install.run_into_a_flight(&out);
	const std::string log = read_text_file(install.program_folder + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	ASSERT_NE(log.find("done"), std::string::npos) << log << out;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;

	// a blue sky above a green ground
	const ppm_picture world = read_ppm(install.program_folder + "/world.ppm");
	ASSERT_EQ(world.width, 640);
	ASSERT_EQ(world.height, 480);
	EXPECT_GT(world.mean(0, 40, 2), world.mean(0, 40, 0) + 20.0) << "sky";
	EXPECT_GT(world.mean(440, 480, 1), world.mean(440, 480, 2)) << "ground";
	EXPECT_GT(world.mean(0, 40, 0), 100.0) << "a daylight sky";

}

}  // namespace
