// The real program, started headless on a generated installation and driven by injected
// input: from the title through the main menu and out through the exit screen, and from
// the main menu into a flight, out of it through the game exit and out of the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "source/entity/special/task/task_names.h"
#include "tests/e2e/e2e_program.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// Any key leaves the title; the main menu is on once the pointer shows at the top left;
// the back button (10, 450) leads to the exit screen, whose left button there ends the
// program. A move of more than 4 counts twice.
const char *const menu_script =
	"frames 2\n"
	"key KEY_SPACE 1\n"
	"key KEY_SPACE 0\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"move 30 230\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n";

// From the main menu through combat, the game type and session screens into a flight
// in a gunship: the pointer goes to the combat button (100, 380), then at once, before
// the game has taken the click, on to Free Flight (100, 100), so the click must count
// where it was made. The session and gunship screens are waited for by their pictures;
// on each the pointer goes to the top left corner, where the screen holds it, and from
// there (it moves twice the motion) to the first session's title (40, 76) and the start
// (560, 462), then to the gunship (the Falxon at (184, 240), the Drask at (454, 240)).
// In flight the player sits in the gunship on its pad: R starts the engines, and once
// the rotor has spun up the collective (Q held) lifts it off. Then Ctrl+Q asks, N goes
// on flying, Ctrl+Q and Y lead back to the game type screen, and Ctrl+X there ends the
// program. Each answer in flight waits until its keys are events and a few frames have
// passed, so the frame saved after it shows what the game made of it; the game type
// screen is waited for by its picture, since a menu presents frames only when something
// in it changes: first by the top of its picture, then, the pointer sent from where the
// gunship was chosen (the Drask's place lies on the picture) to the top left corner, by
// the whole.
#define CONTROL_AND(NAME) "key KEY_LEFT_CONTROL 1\nkey " NAME " 1\nkey " NAME " 0\nkey KEY_LEFT_CONTROL 0\n"
// A free flight's time of day and weather are random unless the player sets them: the
// session screen's "Setup" (300, 458), "Midday" (440, 214), "Good" (400, 244), back.
#define SET_UP_MIDDAY_IN_GOOD_WEATHER \
	"move -2000 -2000\nsettle\nmove 150 229\nsettle\nbutton 0 1\nbutton 0 0\nhandled\n" \
	"move -2000 -2000\nsettle\nmove 220 107\nsettle\nbutton 0 1\nbutton 0 0\n" \
	"move -2000 -2000\nsettle\nmove 200 122\nsettle\nbutton 0 1\nbutton 0 0\nhandled\n" \
	"save session_parameters.ppm\n" \
	"move -2000 -2000\nsettle\nmove 10 230\nsettle\nbutton 0 1\nbutton 0 0\nframes +3\n"
const char *const title_to_main_menu =
	"frames 2\n"
	"key KEY_SPACE 1\n"
	"key KEY_SPACE 0\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n";

// A new user's first steps: the pilots screen from the main menu's first button (200,
// 346), Add (100, 426) a pilot "Ace", and back (60, 460); the pointer then goes on to
// (100, 380), as the road from the top left corner would, and the main menu is known by
// the pointer drawn there after the back button's click.
const char *const add_a_pilot =
	"move 100 173\n"
	"settle\nbutton 0 1\nbutton 0 0\nsettle\n"
	"part 0 0 640 100 GRAPHICS/UI/FALXON/PLAYER.RGB\n"
	"move -50 40\n"
	"settle\nbutton 0 1\nbutton 0 0\nsettle\n"
	"key KEY_LEFT_SHIFT 1\nkey KEY_A 1\nkey KEY_A 0\nkey KEY_LEFT_SHIFT 0\n"
	"key KEY_C 1\nkey KEY_C 0\nkey KEY_E 1\nkey KEY_E 0\nkey KEY_ENTER 1\nkey KEY_ENTER 0\n"
	"move -20 17\n"
	"settle\nbutton 0 1\nbutton 0 0\nsettle\n"
	"move 20 -40\n"
	"graphic 100 380 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"move -50 -190\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n";

// From the main menu (the pointer at the top left) into the first Free Flight session
// and onto the gunship screen.
const char *const main_menu_to_gunship_screen =
	"move 50 190\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"move 0 -140\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"part 600 0 40 20 GRAPHICS/UI/COMMON/AVAILS.RGB\n"
	"frames +3\n"
	"save session.ppm\n"
	SET_UP_MIDDAY_IN_GOOD_WEATHER
	"move -2000 -2000\n"
	"settle\n"
	"move 20 38\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +3\n"
	"save session_chosen.ppm\n"
	"move 260 193\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"part 320 0 320 200 GRAPHICS/UI/FALXON/GUNSHIP.RGB\n"
	"save gunship.ppm\n"
	"move -2000 -2000\n"
	"settle\n";

// In flight: on the pad, the engines started and spun up, the collective held up, the
// climb; then out through the game exit.
const char *const lift_off =
	"frames +20\n"
	"save world.ppm\n"
	"times 90 frame_times.txt\n"
	"key KEY_R 1\n"
	"key KEY_R 0\n"
	"frames +270\n"
	"save standing.ppm\n"
	"frames +30\n"
	"save spun_up.ppm\n"
	"key KEY_Q 1\n"
	"frames +90\n"
	"key KEY_Q 0\n"
	"frames +60\n"
	"save lifting.ppm\n"
	"frames +90\n"
	"save climbing.ppm\n";

const char *const ask_and_fly_on =
	CONTROL_AND("KEY_Q")
	"settle\n"
	"frames +3\n"
	"save question.ppm\n"
	"key KEY_N 1\n"
	"key KEY_N 0\n"
	"settle\n"
	"frames +3\n"
	"save flying.ppm\n";

const char *const leave =
	CONTROL_AND("KEY_Q")
	"settle\n"
	"frames +3\n"
	"key KEY_Y 1\n"
	"key KEY_Y 0\n"
	"part 320 0 320 200 GRAPHICS/UI/COMMON/AVAILGD.RGB\n"
	"move -2000 -2000\n"
	"settle\n"
	"part 320 0 320 440 GRAPHICS/UI/COMMON/AVAILGD.RGB\n"
	"save game_type.ppm\n"
	CONTROL_AND("KEY_X");

enum gunship_choice
{
	FALXON,
	DRASK
};

std::string flight_script(gunship_choice gunship, bool first_a_pilot)
{
	std::string script = title_to_main_menu;
	if (first_a_pilot)
		script += add_a_pilot;
	script += main_menu_to_gunship_screen;
	script += gunship == FALXON ? "move 92 120\n" : "move 227 120\n";
	script += "settle\nbutton 0 1\nbutton 0 0\n";
	return script + lift_off + ask_and_fly_on + leave;
}

// The demo starts by itself once Demo (100, 380, where the combat button was) is chosen:
// its session, and the world watched through the camera, with no gunship. Ctrl+Q and Y
// leave it.
const char *const demo_script =
	TITLE_TO_GAME_TYPE_SCREEN
	"part 320 0 320 440 GRAPHICS/UI/COMMON/AVAILGD.RGB\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"frames +60\n"
	"save demo_first.ppm\n"
	"frames +150\n"
	"save demo_later.ppm\n"
	CONTROL_AND("KEY_Q")
	"settle\n"
	"frames +3\n"
	"key KEY_Y 1\n"
	"key KEY_Y 0\n"
	"part 320 0 320 440 GRAPHICS/UI/COMMON/AVAILGD.RGB\n"
	"save demo_left.ppm\n"
	CONTROL_AND("KEY_X");

// A saved game of another version (its title sorts first, so it is Free Flight's first
// session) chosen and started in a Falxon, and refused; the session screen is waited for
// by its picture again and the frame saved. Then back (20, 460) to the game type screen
// and out.
const char *const refused_saved_game_script =
	TITLE_TO_GAME_TYPE_SCREEN
	FIRST_FREE_FLIGHT_SESSION_IN_A_FALXON
	"part 600 0 40 20 GRAPHICS/UI/COMMON/AVAILS.RGB\n"
	"move -2000 -2000\n"
	"settle\n"
	"frames +3\n"
	"save refused.ppm\n"
	"move 10 230\n"
	"settle\n"
	"button 0 1\n"
	"button 0 0\n"
	"part 320 0 320 440 GRAPHICS/UI/COMMON/AVAILGD.RGB\n"
	CONTROL_AND("KEY_X");

// From the title to the Falxon on its pad, its first frames drawn.
std::string falxon_on_its_pad(void)
{
	return std::string(title_to_main_menu) + main_menu_to_gunship_screen + "move 92 120\nsettle\nbutton 0 1\nbutton 0 0\nframes +20\n";
}

// On the pad: Tab opens the radio's message menu over the view, Escape closes it. Each
// picture is taken once the key is taken and two frames drawn after it have been shown.
std::string message_menu_script(void)
{
	return falxon_on_its_pad() + "save before_menu.ppm\n"
		"key KEY_TAB 1\nkey KEY_TAB 0\n"
		"handled\nframes +2\n"
		"save menu.ppm\n"
		"key KEY_3 1\nkey KEY_3 0\n"
		"handled\nframes +2\n"
		"save base_page.ppm\n"
		"key KEY_ESCAPE 1\nkey KEY_ESCAPE 0\n"
		"handled\nframes +2\n"
		"save menu_closed.ppm\n" + leave;
}

// The engines started and spun up, the collective held up until the test sees the
// gunship well clear of the ground (the auto pilot takes over only above 25 m); then the
// auto pilot (G) flies it on along its route with time at x4 (Ctrl+= three times) until the
// test sees it pass two waypoints; then out through the game exit, which keeps the pilot
// log. The test answers by the flight report, so a slow machine does not outrun the script.
std::string auto_pilot_script(void)
{
	return falxon_on_its_pad() + "key KEY_R 1\nkey KEY_R 0\nwait 10000\n"
		"key KEY_Q 1\nfile lifted.flag\nkey KEY_Q 0\n"
		"key KEY_G 1\nkey KEY_G 0\nsettle\n" CONTROL_AND("KEY_EQUALS") CONTROL_AND("KEY_EQUALS") CONTROL_AND("KEY_EQUALS")
		"frames +30\nsave auto_pilot.ppm\n"
		"file passed.flag\nsave auto_pilot_later.ppm\n" + leave;
}

#undef CONTROL_AND
#undef SET_UP_MIDDAY_IN_GOOD_WEATHER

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
		write_text_file(program_folder + "/flight.script", flight_script(FALXON, true));
		write_text_file(program_folder + "/drask.script", flight_script(DRASK, false));
		write_text_file(program_folder + "/demo.script", demo_script);
		write_text_file(program_folder + "/message_menu.script", message_menu_script());
		write_text_file(program_folder + "/auto_pilot.script", auto_pilot_script());
	}

	// The run's exit status; its output in *out. The script waits on presented frames
	// and on what they show, so a slow machine only makes it slower: the bounds are
	// there to end a run that has hung. A run ended by a signal says which (128 + it).
	int run_through_menus(std::string *out)
	{
		return run_command("cd " + program_folder + " && FXDRASK_INPUT_SCRIPT=menu.script FXDRASK_INPUT_LOG=input.log"
			" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=" + test_video_driver() + " SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask;"
			" status=$?; echo \"fxdrask: status $status\"; exit $status", out);
	}

	// Plays a script with the given video driver (through the given wrapper); the program
	// must end by itself. Its exit status; its output in *out.
	int run_script(const std::string &script, const std::string &wrapper, const std::string &video_driver, std::string *out)
	{
		return run_command("cd " + program_folder + " && FXDRASK_INPUT_SCRIPT=" + script + " FXDRASK_INPUT_LOG=input.log"
			" FXDRASK_FLIGHT_REPORT=flight_report.txt FXDRASK_INPUT_SCRIPT_TIMEOUT=900 " + wrapper + " env SDL_VIDEODRIVER=" + video_driver +
			" SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask 2>&1;"
			" status=$?; echo \"fxdrask: status $status\"; exit $status", out);
	}
};

// A line of the program's flight report: each second of a flight, every player's gunship
// in its world.
struct report_line
{
	int second = 0;
	bool own = false;
	int index = -1;
	double x = 0, y = 0, z = 0;
	int task_type = -1;
	int waypoint = -1;
};

// A force's frontline as one copy held it in one second of the report.
struct front_line
{
	int second = 0, side = -1, count = 0;
	unsigned long hash = 0;
};

// The server's world digests one copy had compared with its own by a second of the
// report, and how many differed.
struct world_line
{
	int second = 0, compared = 0, differed = 0;
};

std::vector<report_line> read_flight_report(const std::string &path, std::vector<front_line> *fronts = nullptr, std::vector<world_line> *worlds = nullptr)
{
	std::vector<report_line> lines;
	std::ifstream file(path);
	std::string text;
	while (std::getline(file, text))
	{
		std::istringstream words(text);
		report_line line;
		std::string who;
		if (!(words >> line.second >> who))
			break;
		if (who == "front")
		{
			front_line front;
			front.second = line.second;
			if (!(words >> front.side >> front.count >> front.hash))
				break;
			if (fronts)
				fronts->push_back(front);
			continue;
		}
		if (who == "world")
		{
			world_line world;
			world.second = line.second;
			if (!(words >> world.compared >> world.differed))
				break;
			if (worlds)
				worlds->push_back(world);
			continue;
		}
		if (!(words >> line.index >> line.x >> line.y >> line.z >> line.task_type >> line.waypoint))
			break;
		line.own = who == "own";
		lines.push_back(line);
	}
	return lines;
}

// The lines of one side: this copy's gunship, or the others'.
std::vector<report_line> report_lines(const std::vector<report_line> &report, bool own)
{
	std::vector<report_line> chosen;
	for (const report_line &line : report)
		if (line.own == own)
			chosen.push_back(line);
	return chosen;
}

// How far a gunship rose above where it was first reported.
double height_gained(const std::vector<report_line> &lines, int index)
{
	double first = 0, highest = 0;
	bool seen = false;
	for (const report_line &line : lines)
		if (line.index == index)
		{
			if (!seen)
				first = highest = line.y, seen = true;
			highest = std::max(highest, line.y);
		}
	return seen ? highest - first : 0.0;
}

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

// Sky pixels: clearly blue.
bool is_sky(const unsigned char *rgb)
{
	return rgb[2] > rgb[0] + 20 && rgb[2] > 120;
}

// The share of rows y1..y2 that is sky, and the mean of a channel over those pixels.
// Up to 200 colours of every seventh pixel: the 3D world seen from a cockpit shows a
// hundred and more, a cleared screen one.
std::size_t count_colours(const ppm_picture &p)
{
	std::set<int> seen;
	for (std::size_t at = 0; at + 2 < p.rgb.size() && seen.size() < 200; at += 3 * 7)
		seen.insert(p.rgb[at] << 16 | p.rgb[at + 1] << 8 | p.rgb[at + 2]);
	return seen.size();
}

double sky_share(const ppm_picture &p, int y1, int y2)
{
	int sky = 0;
	for (int y = y1; y < y2; y++)
		for (int x = 0; x < p.width; x++)
			sky += is_sky(&p.rgb[((std::size_t)y * p.width + x) * 3]);
	return (double)sky / ((double)(y2 - y1) * p.width);
}

double sky_mean(const ppm_picture &p, int y1, int y2, int channel)
{
	double sum = 0;
	int n = 0;
	for (int y = y1; y < y2; y++)
		for (int x = 0; x < p.width; x++)
			if (const unsigned char *rgb = &p.rgb[((std::size_t)y * p.width + x) * 3]; is_sky(rgb))
				sum += rgb[channel], n++;
	return n ? sum / n : 0.0;
}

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

// The mean difference of two pictures over a rectangle, all channels.
double difference(const ppm_picture &a, const ppm_picture &b, int x1, int y1, int x2, int y2)
{
	double sum = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
			for (int c = 0; c < 3; c++)
			{
				const std::size_t i = ((std::size_t)y * a.width + x) * 3 + c;
				sum += std::abs((int)a.rgb[i] - (int)b.rgb[i]);
			}
	return sum / ((double)(y2 - y1) * (x2 - x1) * 3);
}

// The pixels of a rectangle of the colour asked.
template <typename Colour>
int count_pixels(const ppm_picture &p, int x1, int y1, int x2, int y2, Colour colour)
{
	int n = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
			n += colour(&p.rgb[((std::size_t)y * p.width + x) * 3]) ? 1 : 0;
	return n;
}

// The share of a rectangle's pixels that show a converted rgb graphic (565) exactly.
double share_showing_graphic(const ppm_picture &p, const std::string &graphic_path, int x1, int y1, int x2, int y2)
{
	const std::vector<unsigned char> g = read_bytes(graphic_path);
	if (g.size() < 4)
		return 0;
	const int width = g[0] | g[1] << 8, height = g[2] | g[3] << 8;
	if (g.size() < 4 + (std::size_t)width * height * 2 || x2 > width || y2 > height || x2 > p.width || y2 > p.height)
		return 0;
	int same = 0;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
		{
			const std::size_t i = 4 + ((std::size_t)y * width + x) * 2;
			const int pixel = g[i] | g[i + 1] << 8;
			const unsigned char *rgb = &p.rgb[((std::size_t)y * p.width + x) * 3];
			same += rgb[0] == ((pixel >> 11) << 3) && rgb[1] == (((pixel >> 5) & 63) << 2) && rgb[2] == ((pixel & 31) << 3);
		}
	return (double)same / ((double)(y2 - y1) * (x2 - x1));
}

// The mean difference of two cockpit pictures where the outside shows through both
// gunships' cockpits at the pad's surroundings: under the clouds, which drift, and above
// the panels, which stand still while the gunship moves (the Drask's hides the ground
// below the horizon).
double outside_difference(const ppm_picture &a, const ppm_picture &b)
{
	return difference(a, b, 0, 215, a.width, 298);
}

// The whole road of a flight started from the menus, with the pictures a player would see
// on the way; the frame intervals of the flight are left in frame_times.txt.
void fly_from_the_main_menu_and_leave(installation &install, const std::string &script, const std::string &wrapper, const std::string &video_driver,
	const std::string &kept_prefix)
{
	std::string out;
	const int code = install.run_script(script, wrapper, video_driver, &out);
	const std::string log = read_text_file(install.program_folder + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_NE(log.find("done"), std::string::npos) << log << out;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << "the program ends by itself after Ctrl+X\n" << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"session.ppm", "session_chosen.ppm", "gunship.ppm", "world.ppm", "standing.ppm", "spun_up.ppm", "lifting.ppm", "climbing.ppm",
				 "question.ppm", "flying.ppm", "game_type.ppm", "frame_times.txt", "flight_report.txt"})
			run_command(std::string("cp ") + install.program_folder + "/" + name + " " + keep + "/" + kept_prefix + "_" + name);

	// the gunship screen: its picture above the two gunships' buttons, which cover it
	const ppm_picture gunship = read_ppm(install.program_folder + "/gunship.ppm");
	ASSERT_EQ(gunship.width, 640);
	const std::string gunship_picture = install.program_folder + "/GRAPHICS/UI/FALXON/GUNSHIP.RGB";
	EXPECT_GT(share_showing_graphic(gunship, gunship_picture, 320, 0, 640, 200), 0.95);
	for (int x : {90, 360})
		EXPECT_LT(share_showing_graphic(gunship, gunship_picture, x, 215, x + 189, 264), 0.5) << "a gunship's button at " << x;

	// a daylight blue sky above the ground, seen from the cockpit of the gunship standing
	// on its pad: the eye is low, so the ground fills the lower half up to the horizon
	const ppm_picture world = read_ppm(install.program_folder + "/world.ppm");
	ASSERT_EQ(world.width, 640);
	ASSERT_EQ(world.height, 480);
	EXPECT_GT(sky_share(world, 0, 240), 0.5) << "sky";
	EXPECT_LT(sky_share(world, 240, 480), 0.3) << "ground";
	EXPECT_GT(sky_mean(world, 0, 240, 0), 100.0) << "a daylight sky";

	// with the rotor spun up the gunship stands where it stood (what changes between two
	// pictures a second apart is the measure); under the collective it rises and the pad's
	// surroundings sink away and stay away
	const ppm_picture standing_picture = read_ppm(install.program_folder + "/standing.ppm");
	const ppm_picture spun_up = read_ppm(install.program_folder + "/spun_up.ppm");
	const ppm_picture lifting = read_ppm(install.program_folder + "/lifting.ppm");
	const ppm_picture climbing = read_ppm(install.program_folder + "/climbing.ppm");
	ASSERT_EQ(standing_picture.width, 640);
	ASSERT_EQ(spun_up.width, 640);
	ASSERT_EQ(lifting.width, 640);
	ASSERT_EQ(climbing.width, 640);
	const double standing = outside_difference(standing_picture, spun_up);
	EXPECT_GT(outside_difference(spun_up, lifting), 2 * standing + 2.0) << "lifted off";
	EXPECT_GT(outside_difference(spun_up, climbing), 2 * standing + 2.0) << "still off the pad";
	// How high it went the program says itself: the collective alone leaves the attitude to
	// the flight model, which may turn and tilt a gunship that has left the ground, so the
	// horizon's place in the picture is no measure of height. The flight opened with the
	// free flight's own task, recon from the base it stands on.
	const std::vector<report_line> own = report_lines(read_flight_report(install.program_folder + "/flight_report.txt"), true);
	ASSERT_GE(own.size(), 10u) << "a line a second for the gunship flown";
	EXPECT_GT(height_gained(own, own.front().index), 20.0) << "lifted off and climbed";
	for (const report_line &line : own)
	{
		EXPECT_EQ(line.index, own.front().index) << "one gunship all the flight";
		EXPECT_EQ(line.task_type, TASK_RECON) << "at second " << line.second;
	}

	const std::string times = read_text_file(install.program_folder + "/frame_times.txt");
	EXPECT_FALSE(times.empty());

	// the question's box over the view at (220, 180), 240 x 160. What it darkens depends
	// on where the view is, so the box is known by its orange frame: two pixels wide along
	// the top and bottom.
	const ppm_picture question = read_ppm(install.program_folder + "/question.ppm");
	ASSERT_EQ(question.width, 640);
	const auto frame_share = [](const ppm_picture &p) {
		int orange = 0, n = 0;
		for (int y : {180, 181, 338, 339})
			for (int x = 222; x < 458; x++, n++)
			{
				const unsigned char *rgb = &p.rgb[((std::size_t)y * p.width + x) * 3];
				orange += rgb[0] > 180 && rgb[1] > 120 && rgb[1] < 220 && rgb[2] < 90;
			}
		return (double)orange / n;
	};
	EXPECT_GT(frame_share(question), 0.9) << "the box";

	// the game type screen again: its picture where no object lies
	const ppm_picture game_type = read_ppm(install.program_folder + "/game_type.ppm");
	ASSERT_EQ(game_type.width, 640);
	EXPECT_GT(share_showing_graphic(game_type, install.program_folder + "/GRAPHICS/UI/COMMON/AVAILGD.RGB", 320, 0, 640, 440), 0.95);

	// gone again after N (yellow fields there can look orange, but not the frame's own
	// shades)
	const ppm_picture flying = read_ppm(install.program_folder + "/flying.ppm");
	ASSERT_EQ(flying.width, 640);
	const auto same_as_frame = [&question](const ppm_picture &p) {
		int same = 0, n = 0;
		for (int y : {180, 181, 338, 339})
			for (int x = 222; x < 458; x++, n++)
			{
				const std::size_t at = ((std::size_t)y * p.width + x) * 3;
				same += std::abs(p.rgb[at] - question.rgb[at]) <= 8 && std::abs(p.rgb[at + 1] - question.rgb[at + 1]) <= 8 &&
					std::abs(p.rgb[at + 2] - question.rgb[at + 2]) <= 8;
			}
		return (double)same / n;
	};
	EXPECT_LT(same_as_frame(flying), 0.5) << "the box gone";
	// (what lies around the box is not compared: the gunship flies on meanwhile)
	// still the 3D world: a picture of many colours, not a screen cleared to one
	EXPECT_GE(count_colours(flying), 100u) << "still flying";
}

// From the main menu's first button into the pilots screen (waited for by its picture's
// top, where no object stands): Add "Viper" at (100, 426), Rename it "Cobra" (200, 426),
// Add "Hawk" and Delete (296, 426) him again; then back (60, 460) to the main menu and
// out through the exit screen. After each answer the pointer goes to a place at the top
// right where it has not been before, and the frame that shows it there is saved: it
// was drawn after the answer was taken.
#define TYPED(NAME) "key KEY_" NAME " 1\nkey KEY_" NAME " 0\n"
#define CAPITAL(NAME) "key KEY_LEFT_SHIFT 1\n" TYPED(NAME) "key KEY_LEFT_SHIFT 0\n"
#define CLICK "settle\nbutton 0 1\nbutton 0 0\nsettle\n"
#define POINTER_AT(XY) "graphic " XY " GRAPHICS/UI/COMMON/POINTER.RGB\n"
const char *const pilots_script =
	"frames 2\n"
	"key KEY_SPACE 1\n"
	"key KEY_SPACE 0\n"
	POINTER_AT("0 0")
	"move 100 173\n"
	CLICK
	"part 0 0 640 100 GRAPHICS/UI/FALXON/PLAYER.RGB\n"
	"save pilots_first.ppm\n"
	"move -50 40\n"
	CLICK
	CAPITAL("V") TYPED("I") TYPED("P") TYPED("E") TYPED("R") TYPED("ENTER")
	"move 250 -183\n"
	POINTER_AT("600 60")
	"save pilots_added.ppm\n"
	"move -200 183\n"
	CLICK
	CAPITAL("C") TYPED("O") TYPED("B") TYPED("R") TYPED("A")
	"move 180 -183\n"
	POINTER_AT("560 60")
	"save pilots_typing.ppm\n"
	TYPED("ENTER")
	"move -20 0\n"
	POINTER_AT("520 60")
	"save pilots_renamed.ppm\n"
	"move -210 183\n"
	CLICK
	CAPITAL("H") TYPED("A") TYPED("W") TYPED("K") TYPED("ENTER")
	"move 250 -168\n"
	POINTER_AT("600 90")
	"save pilots_three.ppm\n"
	"move -152 168\n"
	CLICK
	"move 132 -168\n"
	POINTER_AT("560 90")
	"save pilots_deleted.ppm\n"
	"move -250 185\n"
	CLICK
	CLICK
	CLICK;

#undef TYPED
#undef CAPITAL
#undef CLICK
#undef POINTER_AT

TEST(Executable, AddsRenamesAndDeletesPilotsOnThePilotsScreen)
{
	installation install;
	write_text_file(install.program_folder + "/pilots.script", pilots_script);
	std::string out;
	const int code = run_command("cd " + install.program_folder + " && FXDRASK_INPUT_SCRIPT=pilots.script FXDRASK_INPUT_LOG=input.log"
		" FXDRASK_INPUT_SCRIPT_TIMEOUT=900 SDL_VIDEODRIVER=" + test_video_driver() + " SDL_AUDIODRIVER=dummy timeout 1200 ./fxdrask 2>&1;"
		" status=$?; echo \"fxdrask: status $status\"; exit $status", &out);
	const std::string log = read_text_file(install.program_folder + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_NE(log.find("done"), std::string::npos) << log;
	EXPECT_EQ(code, 0) << out;

	// the pilots the program kept at its end: Tallowmere and Cobra, Cobra current
	const std::vector<unsigned char> pilots = read_bytes(install.program_folder + "/players.bin");
	ASSERT_GE(pilots.size(), 8u);
	EXPECT_EQ(read_int32(pilots, 0), 2);
	EXPECT_EQ(read_int32(pilots, 4), 1);
	const std::string names(pilots.begin(), pilots.end());
	EXPECT_NE(names.find(std::string("Tallowmere\0", 11)), std::string::npos);
	EXPECT_NE(names.find(std::string("Cobra\0", 6)), std::string::npos);
	EXPECT_EQ(names.find("Viper"), std::string::npos);
	EXPECT_EQ(names.find("Hawk"), std::string::npos);
	EXPECT_NE(read_text_file(install.program_folder + "/players.log").find(":NAME Cobra"), std::string::npos);

	// every step drew the screen again: the list's rows changed under each answer
	const char *const frames[] = {"pilots_first.ppm", "pilots_added.ppm", "pilots_renamed.ppm", "pilots_three.ppm", "pilots_deleted.ppm"};
	std::vector<ppm_picture> pictures;
	for (const char *name : frames)
	{
		pictures.push_back(read_ppm(install.program_folder + "/" + name));
		ASSERT_EQ(pictures.back().width, 640) << name;
	}
	EXPECT_GT(share_showing_graphic(pictures[0], install.program_folder + "/GRAPHICS/UI/FALXON/PLAYER.RGB", 0, 0, 640, 100), 0.95);
	for (int i = 1; i < 5; i++)
		EXPECT_GT(difference(pictures[i - 1], pictures[i], 60, 110, 340, 200), 0.01) << frames[i];
	// deleting Hawk leaves the list as it was after the rename
	EXPECT_LT(difference(pictures[2], pictures[4], 60, 110, 340, 400), 0.01);
	EXPECT_GT(difference(pictures[1], read_ppm(install.program_folder + "/pilots_typing.ppm"), 60, 140, 340, 170), 0.01) << "the name input over the line";
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : {"pilots_first.ppm", "pilots_added.ppm", "pilots_typing.ppm", "pilots_renamed.ppm", "pilots_three.ppm", "pilots_deleted.ppm"})
			run_command(std::string("cp ") + install.program_folder + "/" + name + " " + keep + "/" + name);
}

// A new user's road: a pilot added, Free Flight's first session, the Falxon, and a flight
// from its pad.
TEST(Executable, AddsAPilotAndFliesAFalxonFromItsPad)
{
	installation install;
	fly_from_the_main_menu_and_leave(install, "flight.script", "", test_video_driver(), "falxon");
	// the pilot added on the way is kept
	EXPECT_NE(read_text_file(install.program_folder + "/players.log").find(":NAME Ace"), std::string::npos);
}

TEST(Executable, FliesADraskFromItsPad)
{
	installation install;
	fly_from_the_main_menu_and_leave(install, "drask.script", "", test_video_driver(), "drask");
}

// A damaged pilot file and a cut "game.cfg" are kept aside at the start, and the main
// menu says so until the player goes on; then out through the exit screen.
TEST(Executable, DamagedStartUpFilesAreToldOnTheMainMenu)
{
	installation install;
	write_text_file(install.program_folder + "/players.bin", std::string("\x05\0\0\0", 4));
	write_text_file(install.program_folder + "/game.cfg", std::string("\x01\x01\0\0", 4));
	write_text_file(install.program_folder + "/notice.script", std::string(title_to_main_menu) +
		"save main_notice.ppm\nmove 30 230\nsettle\nbutton 0 1\nbutton 0 0\nsettle\nbutton 0 1\nbutton 0 0\n");
	std::string out;
	const int code = install.run_script("notice.script", "", test_video_driver(), &out);
	const std::string log = read_text_file(install.program_folder + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_EQ(code, 0) << out;
	EXPECT_EQ(read_bytes(install.program_folder + "/players.bad").size(), 4u) << "the pilot file kept as it was";
	EXPECT_EQ(read_bytes(install.program_folder + "/game.bad").size(), 4u) << "the options kept as they were";
	const std::string debug = read_text_file(install.program_folder + "/DEBUG.LOG");
	EXPECT_NE(debug.find("players.bin is damaged"), std::string::npos) << debug;
	EXPECT_NE(debug.find("game.cfg is cut short"), std::string::npos) << debug;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		run_command(std::string("cp ") + install.program_folder + "/main_notice.ppm " + keep + "/main_notice.ppm");
	const ppm_picture menu = read_ppm(install.program_folder + "/main_notice.ppm");
	ASSERT_EQ(menu.width, 640);
	EXPECT_LT(share_showing_graphic(menu, install.program_folder + "/GRAPHICS/UI/FALXON/MAIN.RGB", 140, 430, 635, 478), 0.98) << "the notices";
}

// A saved game the program refuses to load starts no flight: the player is back on the
// session screen, which names the file and why.
TEST(Executable, ARefusedSavedGameLeavesThePlayerOnTheSessionScreenWithWhy)
{
	installation install;
	const std::string campaign = install.folder.path + "/common/maps/map1/campaign/";
	write_text_file(campaign + "brokA00.FRE",
		":START\n:TITLE Broken Saved Flight\n:SAVED_CAMPAIGN\n:PATH ..\\common\\maps\\map1\n:FILENAME campaign\\brokA00.SAV\n:END\n");
	write_text_file(campaign + "brokA00.SAV", std::string("\xe7\x03\0\0nothing", 11));   // version 999
	write_text_file(install.program_folder + "/refused.script", refused_saved_game_script);
	std::string out;
	const int code = install.run_script("refused.script", "", test_video_driver(), &out);
	const std::string log = read_text_file(install.program_folder + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_NE(log.find("done"), std::string::npos) << log << out;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	EXPECT_NE(read_text_file(install.program_folder + "/DEBUG.LOG").find("brokA00.SAV cannot be loaded: written by version 999"), std::string::npos);
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		run_command(std::string("cp ") + install.program_folder + "/refused.ppm " + keep + "/refused.ppm");

	// the session screen, its description area written on
	const ppm_picture refused = read_ppm(install.program_folder + "/refused.ppm");
	ASSERT_EQ(refused.width, 640);
	const std::string sessions = install.program_folder + "/GRAPHICS/UI/COMMON/AVAILS.RGB";
	EXPECT_GT(share_showing_graphic(refused, sessions, 320, 0, 640, 60), 0.95);
	EXPECT_LT(share_showing_graphic(refused, sessions, 340, 170, 635, 230), 0.98) << "the message";
}

// Plays a script that ends the program by itself: played to its end, without a fatal
// error, exit status 0; the files named are kept in FX_TEST_DATA's folder.
void play_script_to_its_end(installation &install, const std::string &script, std::initializer_list<const char *> kept)
{
	std::string out;
	const int code = install.run_script(script, "", test_video_driver(), &out);
	const std::string log = read_text_file(install.program_folder + "/input.log");
	EXPECT_EQ(log.find("failed"), std::string::npos) << log;
	EXPECT_NE(log.find("done"), std::string::npos) << log << out;
	EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
	EXPECT_EQ(code, 0) << out;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
		for (const char *name : kept)
			run_command(std::string("cp ") + install.program_folder + "/" + name + " " + keep + "/" + name);
}

// In flight Tab opens the message menu at the top left of the view, a number key leads to
// a page, and Escape closes it.
TEST(Executable, TabOpensTheMessageMenuInFlight)
{
	installation install;
	play_script_to_its_end(install, "message_menu.script", {"before_menu.ppm", "menu.ppm", "base_page.ppm", "menu_closed.ppm"});
	const ppm_picture before = read_ppm(install.program_folder + "/before_menu.ppm");
	const ppm_picture menu = read_ppm(install.program_folder + "/menu.ppm");
	const ppm_picture base = read_ppm(install.program_folder + "/base_page.ppm");
	const ppm_picture closed = read_ppm(install.program_folder + "/menu_closed.ppm");
	for (const ppm_picture *p : {&before, &menu, &base, &closed})
		ASSERT_EQ(p->width, 640);
	// the menu's lines at the top left, and other lines on the base page; the gunship
	// stands on its pad, so the rest of the view stays
	EXPECT_GT(difference(before, menu, 0, 0, 200, 100), 4 * difference(before, menu, 320, 0, 640, 100) + 1.0) << "the menu shown";
	EXPECT_GT(difference(menu, base, 0, 0, 200, 100), 4 * difference(menu, base, 320, 0, 640, 100) + 1.0) << "the base page";
	EXPECT_LT(difference(before, closed, 0, 0, 200, 100), 1.0) << "closed again";
}

// The flight time of the current pilot's log in "players.bin", summed over its gunship
// blocks (milliseconds); -1 when the file does not hold it.
long long current_pilot_flight_time(const std::vector<unsigned char> &bytes)
{
	constexpr std::size_t block_words = 22, blocks = 5, flight_time_word = 12;
	if (bytes.size() < 8)
		return -1;
	const int count = read_int32(bytes, 0), current = read_int32(bytes, 4);
	std::size_t at = 8;
	for (int i = 0; i < count; i++)
	{
		if (at + 4 > bytes.size())
			return -1;
		at += 4 + (std::size_t)read_int32(bytes, at) + 4 + 2;
		if (at + blocks * block_words * 4 > bytes.size())
			return -1;
		if (i == current)
		{
			long long sum = 0;
			for (std::size_t b = 0; b < blocks; b++)
				sum += read_int32(bytes, at + (b * block_words + flight_time_word) * 4);
			return sum;
		}
		at += blocks * block_words * 4;
	}
	return -1;
}

// The waypoints the report's lines name, each once for each stay.
std::vector<int> waypoints_named(const std::vector<report_line> &lines)
{
	std::vector<int> waypoints;
	for (const report_line &line : lines)
		if (line.waypoint >= 0 && (waypoints.empty() || waypoints.back() != line.waypoint))
			waypoints.push_back(line.waypoint);
	return waypoints;
}

// Under the auto pilot the gunship flies past waypoints of its route by itself, and each
// waypoint's time goes into the pilot's flight time.
TEST(Executable, TheAutoPilotFliesPastTheFirstTwoWaypointsIntoThePilotLog)
{
	installation install;
	const long long flight_time_before = current_pilot_flight_time(read_bytes(install.program_folder + "/players.bin"));
	std::atomic<bool> ended{false};
	std::thread run([&] {
		play_script_to_its_end(install, "auto_pilot.script", {"auto_pilot.ppm", "auto_pilot_later.ppm", "flight_report.txt", "players.bin"});
		ended = true;
	});
	// the player's eyes on the instruments: the script waits for these answers
	const std::string report = install.program_folder + "/flight_report.txt";
	while (!ended)
	{
		const std::vector<report_line> own = report_lines(read_flight_report(report), true);
		if (!own.empty() && height_gained(own, own.front().index) > 40.0)
			write_text_file(install.program_folder + "/lifted.flag", "");
		if (waypoints_named(own).size() >= 3)
			write_text_file(install.program_folder + "/passed.flag", "");
		usleep(250000);
	}
	run.join();

	// the current waypoint moved on at least twice while the auto pilot flew
	const std::vector<report_line> own = report_lines(read_flight_report(report), true);
	ASSERT_FALSE(own.empty());
	EXPECT_GE(waypoints_named(own).size(), 3u) << read_text_file(report);
	// and the times of the waypoints passed are the pilot's flight time now
	const long long flight_time_after = current_pilot_flight_time(read_bytes(install.program_folder + "/players.bin"));
	ASSERT_GE(flight_time_after, 0);
	EXPECT_GT(flight_time_after, std::max(flight_time_before, 0LL));
}

// The demo needs no choice: its session starts by itself and the camera shows the world,
// cutting from shot to shot.
TEST(Executable, TheDemoStartsByItselfAndLeavesThroughTheGameExit)
{
	installation install;
	play_script_to_its_end(install, "demo.script", {"demo_first.ppm", "demo_later.ppm", "demo_left.ppm"});

	const ppm_picture first = read_ppm(install.program_folder + "/demo_first.ppm");
	const ppm_picture later = read_ppm(install.program_folder + "/demo_later.ppm");
	ASSERT_EQ(first.width, 640);
	ASSERT_EQ(later.width, 640);
	EXPECT_GE(count_colours(first), 200u) << "the 3D world";
	// (the demo's time of day is random: by night a moving view changes the picture less)
	EXPECT_GT(difference(first, later, 0, 0, 640, 480), 1.0) << "the camera moved on";
	const ppm_picture left = read_ppm(install.program_folder + "/demo_left.ppm");
	ASSERT_EQ(left.width, 640);
	EXPECT_GT(share_showing_graphic(left, install.program_folder + "/GRAPHICS/UI/COMMON/AVAILGD.RGB", 320, 0, 640, 440), 0.95);
}

// The same under an X server of its own, through SDL's x11 driver, where the machine has
// Xvfb (not every build machine has).
TEST(Executable, FliesUnderXvfbThroughTheX11Driver)
{
	if (run_command("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "no Xvfb";
	installation install;
	fly_from_the_main_menu_and_leave(install, "flight.script", "xvfb-run -a -s '-screen 0 1024x768x24'", "x11", "x11");
}


// Two copies of the program on 127.0.0.1: the host picks TCP/IP, Combat, Special, its
// campaign and a Falxon and flies; the client types the host's address on the connection
// screen, joins the listed session, takes the world the host sends and flies a Falxon in
// it. Once both fly, each lifts off. Each script ends flying; the test ends both programs
// itself.
const char *const multiplayer_to_tcpip =
	"frames 2\n"
	"key KEY_SPACE 1\n"
	"key KEY_SPACE 0\n"
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n"
	"move 225 192\n"
	"settle\nbutton 0 1\nbutton 0 0\n"
	"part 0 0 640 90 GRAPHICS/UI/FALXON/MULTI.RGB\n"
	"move -2000 -2000\nsettle\nmove 105 67\nsettle\nbutton 0 1\nbutton 0 0\nhandled\n";

// Back to the main menu, Combat (100, 380), Special (100, 310), the sessions screen.
const char *const tcpip_to_special_sessions =
	"move -2000 -2000\nsettle\nmove 10 230\nsettle\nbutton 0 1\nbutton 0 0\nhandled\n"
	"move -2000 -2000\nsettle\nmove 50 190\nsettle\nbutton 0 1\nbutton 0 0\n"
	"move 0 -35\nsettle\nbutton 0 1\nbutton 0 0\n"
	"part 600 0 40 20 GRAPHICS/UI/COMMON/AVAILS.RGB\n"
	"frames +3\n";

// The Falxon (184, 240) once its frame shows on the gunship screen: a client's gunships
// show only once the host's world has arrived. The flight report file is made as the
// flight starts, which for a client is only once the host has given it the gunship.
const char *const pick_the_falxon_and_fly =
	"part 320 0 320 200 GRAPHICS/UI/FALXON/GUNSHIP.RGB\n"
	"graphic 90 215 GRAPHICS/UI/FALXON/GUNSHPAU.RGB\n"
	"move -2000 -2000\nsettle\nmove 92 120\nsettle\nbutton 0 1\nbutton 0 0\n"
	"file flight_report.txt\n"
	"frames +60\n";

// The engines started, spun up, the collective held up and the climb.
const char *const lift_off_and_climb =
	"key KEY_R 1\nkey KEY_R 0\n"
	"frames +300\n"
	"key KEY_Q 1\nframes +90\nkey KEY_Q 0\n"
	"frames +150\n";

std::string type_text_keys(const std::string &text)
{
	std::string keys;
	for (char c : text)
	{
		if (c >= '0' && c <= '9')
			keys += std::string("key KEY_") + c + " 1\nkey KEY_" + c + " 0\n";
		else if (c == '.')
			keys += "key KEY_FULL_STOP 1\nkey KEY_FULL_STOP 0\n";
		else if (c == ':')
			keys += "key KEY_LEFT_SHIFT 1\nkey KEY_SEMICOLON 1\nkey KEY_SEMICOLON 0\nkey KEY_LEFT_SHIFT 0\n";
	}
	return keys;
}

std::string host_script(const std::string &client_flying)
{
	// the host's session is the first of the list (40, 76); it lifts off once the client
	// flies too
	return std::string(multiplayer_to_tcpip) + tcpip_to_special_sessions +
		"move -2000 -2000\nsettle\nmove 20 38\nsettle\nbutton 0 1\nbutton 0 0\nframes +3\n"
		"move 260 193\nsettle\nbutton 0 1\nbutton 0 0\n" + pick_the_falxon_and_fly + "save host_flying.ppm\n"
		"file " + client_flying + "\n" + lift_off_and_climb + "save host_lifted.ppm\n"
		"frames +100000\n";
}

std::string client_script(int port)
{
	// the address field (480, 298), the address, Enter; the host's session is the list's
	// second line (40, 108) under the campaign of the same name, then the start (560, 462),
	// which shows once the host has answered (a picture with alpha, which the script
	// cannot wait for): the start is clicked again later, where the gunship screen that a
	// click that counted opened has nothing
	return std::string(multiplayer_to_tcpip) + "move -2000 -2000\nsettle\nmove 240 149\nsettle\nbutton 0 1\nbutton 0 0\nsettle\n" +
		type_text_keys("127.0.0.1:" + std::to_string(port)) + "key KEY_ENTER 1\nkey KEY_ENTER 0\nsettle\n" + tcpip_to_special_sessions +
		"move -2000 -2000\nsettle\nmove 20 54\nsettle\nbutton 0 1\nbutton 0 0\nwait 3000\nhandled\n"
		"save client_joined.ppm\n"
		"move -2000 -2000\nsettle\nmove 280 231\nsettle\nbutton 0 1\nbutton 0 0\n"
		"wait 15000\nbutton 0 1\nbutton 0 0\n" + pick_the_falxon_and_fly + "save client_flying.ppm\n" +
		lift_off_and_climb + "save client_lifted.ppm\n"
		"frames +100000\n";
}

// A UDP port no one holds now.
int free_udp_port(void)
{
	const int s = socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof address;
	int port = 0;
	if (s >= 0 && bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
		getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
		port = ntohs(address.sin_port);
	if (s >= 0)
		close(s);
	return port;
}

// Starts the program in the background with its script; the id of its timeout wrapper,
// which ends the whole run with it. Under X each copy has a server of its own: on a
// shared one the window that opens last takes the focus, and a program without it
// stops its clock and its 3D view as a player who switched away would want.
int start_in_background(const installation &install, const std::string &script, const std::string &arguments)
{
	const std::string driver = test_video_driver();
	const std::string own_display = driver == "x11" ? "xvfb-run -a -s '-screen 0 1024x768x24' " : "";
	std::string out;
	run_command("cd " + install.program_folder + " && (FXDRASK_INPUT_SCRIPT=" + script + " FXDRASK_INPUT_LOG=input.log"
		" FXDRASK_FLIGHT_REPORT=flight_report.txt FXDRASK_INPUT_SCRIPT_TIMEOUT=600 SDL_VIDEODRIVER=" + driver + " SDL_AUDIODRIVER=dummy timeout 1500 " +
		own_display + "./fxdrask " + arguments + " > out.txt 2>&1 & echo $! > run.pid)", &out);
	return std::atoi(read_text_file(install.program_folder + "/run.pid").c_str());
}

// Waits for a file the script saves, while the run goes on.
bool wait_for_file(const std::string &path, int seconds)
{
	for (int i = 0; i < seconds * 4; i++)
	{
		if (std::filesystem::exists(path))
			return true;
		usleep(250000);
	}
	return false;
}

void stop_run(int pid)
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	// the program's folder goes with the test: let it close its files first
	for (int i = 0; i < 40 && kill(pid, 0) == 0; i++)
		usleep(250000);
}

// What each copy's report says of the other's gunship: both players' gunships, each seen
// by the other copy rising as its player lifts it off.
struct seen_by_each_other
{
	int host_gunship = -1, client_gunship = -1;
	double client_rise_seen_by_host = 0, host_rise_seen_by_client = 0;

	bool complete(void) const
	{
		return host_gunship >= 0 && client_gunship >= 0 && client_rise_seen_by_host > 10.0 && host_rise_seen_by_client > 10.0;
	}
};

seen_by_each_other read_what_each_saw(const installation &host, const installation &client)
{
	seen_by_each_other seen;
	const std::vector<report_line> host_report = read_flight_report(host.program_folder + "/flight_report.txt");
	const std::vector<report_line> client_report = read_flight_report(client.program_folder + "/flight_report.txt");
	const std::vector<report_line> host_own = report_lines(host_report, true), client_own = report_lines(client_report, true);
	if (!host_own.empty())
		seen.host_gunship = host_own.front().index;
	if (!client_own.empty())
		seen.client_gunship = client_own.front().index;
	seen.client_rise_seen_by_host = height_gained(report_lines(host_report, false), seen.client_gunship);
	seen.host_rise_seen_by_client = height_gained(report_lines(client_report, false), seen.host_gunship);
	return seen;
}

TEST(Executable, AClientJoinsTheHostsSpecialSessionAndBothFlyInOneWorld)
{
#if defined(FX_SANITIZER_BUILD)
	// two whole programs under a sanitizer are too slow for the join's own time-outs; the
	// transport and the exchange have their tests under it
	GTEST_SKIP() << "two programs under a sanitizer";
#endif
	const int port = free_udp_port();
	ASSERT_GT(port, 0);
	installation host, client;
	write_text_file(host.program_folder + "/host.script", host_script(client.program_folder + "/client_flying.ppm"));
	write_text_file(client.program_folder + "/client.script", client_script(port));

	const int host_run = start_in_background(host, "host.script", "-spt:" + std::to_string(port));
	const bool host_flies = wait_for_file(host.program_folder + "/host_flying.ppm", 600);
	int client_run = 0;
	bool client_flies = false, both_lifted = false;
	seen_by_each_other seen;
	if (host_flies)
	{
		client_run = start_in_background(client, "client.script", "");
		client_flies = wait_for_file(client.program_folder + "/client_flying.ppm", 600);
	}
	if (client_flies)
	{
		both_lifted = wait_for_file(client.program_folder + "/client_lifted.ppm", 600) && wait_for_file(host.program_folder + "/host_lifted.ppm", 600);
		// what one copy does reaches the other a moment later
		for (int i = 0; i < 240 && both_lifted && !(seen = read_what_each_saw(host, client)).complete(); i++)
			usleep(250000);
	}
	stop_run(client_run);
	stop_run(host_run);
	const std::string client_log = read_text_file(client.program_folder + "/input.log");
	const std::string client_debug = read_text_file(client.program_folder + "/DEBUG.LOG");
	const std::string host_log = read_text_file(host.program_folder + "/input.log");
	ASSERT_TRUE(host_flies) << host_log << read_text_file(host.program_folder + "/out.txt");
	ASSERT_TRUE(client_flies) << client_log << read_text_file(client.program_folder + "/out.txt") << client_debug;
	if (const char *keep = std::getenv("FX_TEST_DATA"))
	{
		for (const char *name : {"host_flying.ppm", "host_lifted.ppm"})
			run_command(std::string("cp ") + host.program_folder + "/" + name + " " + keep + "/" + name);
		run_command("cp " + host.program_folder + "/flight_report.txt " + keep + "/host_flight_report.txt");
		for (const char *name : {"client_joined.ppm", "client_flying.ppm", "client_lifted.ppm"})
			run_command(std::string("cp ") + client.program_folder + "/" + name + " " + keep + "/" + name);
		run_command("cp " + client.program_folder + "/flight_report.txt " + keep + "/client_flight_report.txt");
	}
	// the client flies in the world the host sent, not on the result screen of a refused one
	EXPECT_EQ(client_debug.find("COMMS MAN"), std::string::npos) << client_debug;
	const ppm_picture flying = read_ppm(client.program_folder + "/client_flying.ppm");
	ASSERT_EQ(flying.width, 640);
	// the 3D world of the host's session (at whatever time of day it has), not a menu
	EXPECT_GE(count_colours(flying), 100u) << "the client's view of the world";
	EXPECT_LT(share_showing_graphic(flying, client.program_folder + "/GRAPHICS/UI/FALXON/GUNSHIP.RGB", 320, 0, 640, 200), 0.5);

	// both lifted off, and each copy saw the other's gunship, the one the other flies, rise
	ASSERT_TRUE(both_lifted) << host_log << client_log;
	const std::string reports = "host's report:\n" + read_text_file(host.program_folder + "/flight_report.txt") + "client's report:\n" +
		read_text_file(client.program_folder + "/flight_report.txt");
	ASSERT_GE(seen.host_gunship, 0) << reports;
	ASSERT_GE(seen.client_gunship, 0) << reports;
	EXPECT_NE(seen.host_gunship, seen.client_gunship) << reports;
	EXPECT_GT(seen.client_rise_seen_by_host, 10.0) << "the client's gunship in the host's world\n" << reports;
	EXPECT_GT(seen.host_rise_seen_by_client, 10.0) << "the host's gunship in the client's world\n" << reports;

	// the client checked the world it was sent against the host's before it flew, and it
	// matched: nothing was found to differ and sent again
	std::vector<world_line> worlds;
	read_flight_report(client.program_folder + "/flight_report.txt", nullptr, &worlds);
	ASSERT_FALSE(worlds.empty()) << reports;
	EXPECT_GT(worlds.back().compared, 0) << reports;
	EXPECT_EQ(worlds.back().differed, 0) << reports;
}


// A session with a client: the host, alone, speeds time up to x4 (Ctrl+= three times,
// the text at the top right says so); the client's connection sets it back to normal,
// and with the client connected P and Ctrl+= change nothing. The client opens the
// message menu (Tab), other players (4), all players (0), types a message and sends it
// (Enter); the host shows it at the top left of its view.
#define HOST_KEY(NAME) "key KEY_LEFT_CONTROL 1\nkey " NAME " 1\nkey " NAME " 0\nkey KEY_LEFT_CONTROL 0\nsettle\n"
std::string time_and_message_host_script(const std::string &client_flying, const std::string &client_sent)
{
	return std::string(multiplayer_to_tcpip) + tcpip_to_special_sessions +
		"move -2000 -2000\nsettle\nmove 20 38\nsettle\nbutton 0 1\nbutton 0 0\nframes +3\n"
		"move 260 193\nsettle\nbutton 0 1\nbutton 0 0\n" + pick_the_falxon_and_fly + "save host_normal.ppm\n" +
		HOST_KEY("KEY_EQUALS") HOST_KEY("KEY_EQUALS") HOST_KEY("KEY_EQUALS") "frames +10\nsave host_flying.ppm\n"
		"file " + client_flying + "\nframes +20\nsave host_joined.ppm\n"
		"key KEY_P 1\nkey KEY_P 0\nsettle\nframes +10\nsave host_pause_refused.ppm\n" +
		HOST_KEY("KEY_EQUALS") "frames +10\nsave host_faster_refused.ppm\n"
		"file " + client_sent + "\nframes +30\nsave host_message.ppm\n"
		"frames +100000\n";
}
#undef HOST_KEY

std::string time_and_message_client_script(int port)
{
	// the client's own join, as above, then the message
	std::string script = client_script(port);
	script.erase(script.find("save client_flying.ppm\n") + std::string("save client_flying.ppm\n").size());
	return script + "frames +20\n"
		"key KEY_TAB 1\nkey KEY_TAB 0\nsettle\nframes +3\n"
		"key KEY_4 1\nkey KEY_4 0\nsettle\nframes +3\n"
		"key KEY_0 1\nkey KEY_0 0\nsettle\nframes +3\n"
		"key KEY_H 1\nkey KEY_H 0\nkey KEY_E 1\nkey KEY_E 0\nkey KEY_L 1\nkey KEY_L 0\nkey KEY_L 1\nkey KEY_L 0\nkey KEY_O 1\nkey KEY_O 0\n"
		"settle\nframes +3\nsave client_typing.ppm\n"
		"key KEY_ENTER 1\nkey KEY_ENTER 0\nsettle\nframes +3\nsave client_sent.ppm\n"
		"frames +100000\n";
}

TEST(Executable, AConnectedClientStopsTheHostsTimeAccelerationAndItsTypedMessageShowsOnTheHost)
{
#if defined(FX_SANITIZER_BUILD)
	GTEST_SKIP() << "two programs under a sanitizer";
#endif
	const int port = free_udp_port();
	ASSERT_GT(port, 0);
	installation host, client;
	write_text_file(host.program_folder + "/host.script",
		time_and_message_host_script(client.program_folder + "/client_flying.ppm", client.program_folder + "/client_sent.ppm"));
	write_text_file(client.program_folder + "/client.script", time_and_message_client_script(port));

	const int host_run = start_in_background(host, "host.script", "-spt:" + std::to_string(port));
	const bool host_flies = wait_for_file(host.program_folder + "/host_flying.ppm", 600);
	int client_run = 0;
	bool shown = false;
	if (host_flies)
	{
		client_run = start_in_background(client, "client.script", "");
		shown = wait_for_file(host.program_folder + "/host_message.ppm", 600);
	}
	stop_run(client_run);
	stop_run(host_run);
	const std::string host_log = read_text_file(host.program_folder + "/input.log");
	const std::string client_log = read_text_file(client.program_folder + "/input.log");
	if (const char *keep = std::getenv("FX_TEST_DATA"))
	{
		for (const char *name : {"host_normal.ppm", "host_flying.ppm", "host_joined.ppm", "host_pause_refused.ppm", "host_faster_refused.ppm", "host_message.ppm"})
			run_command(std::string("cp ") + host.program_folder + "/" + name + " " + keep + "/" + name);
		for (const char *name : {"client_flying.ppm", "client_typing.ppm", "client_sent.ppm"})
			run_command(std::string("cp ") + client.program_folder + "/" + name + " " + keep + "/" + name);
	}
	ASSERT_TRUE(host_flies) << host_log << read_text_file(host.program_folder + "/out.txt");
	ASSERT_TRUE(shown) << host_log << client_log << read_text_file(client.program_folder + "/out.txt");

	std::vector<ppm_picture> p;
	for (const char *name : {"host_normal.ppm", "host_flying.ppm", "host_joined.ppm", "host_pause_refused.ppm", "host_faster_refused.ppm", "host_message.ppm"})
	{
		p.push_back(read_ppm(host.program_folder + "/" + name));
		ASSERT_EQ(p.back().width, 640) << name;
	}
	// the time text at the top right is yellow, the received message at the top left
	// white; neither colour is in the rainy sky behind them
	const auto yellow_time_text = [](const ppm_picture &q) {
		return count_pixels(q, 560, 0, 640, 24, [](const unsigned char *c) { return c[0] > 200 && c[1] > 180 && c[2] < 100; });
	};
	const auto white_message_text = [](const ppm_picture &q) {
		return count_pixels(q, 0, 0, 320, 16, [](const unsigned char *c) { return c[0] >= 240 && c[1] >= 240 && c[2] >= 240; });
	};
	EXPECT_EQ(yellow_time_text(p[0]), 0) << "normal time";
	EXPECT_GT(yellow_time_text(p[1]), 20) << "x4 while alone";
	EXPECT_EQ(yellow_time_text(p[2]), 0) << "normal time once the client joined";
	EXPECT_EQ(yellow_time_text(p[3]), 0) << "no pause with a client connected";
	EXPECT_EQ(yellow_time_text(p[4]), 0) << "no faster time with a client connected";
	EXPECT_EQ(white_message_text(p[2]), 0) << "no message yet";
	EXPECT_GT(white_message_text(p[5]), 100) << "the client's message shown";
}

}  // namespace
