#pragma once
// What the tests that run the real program share: its installation in a folder, and the
// frames it saves (binary PPM).

#include <string>
#include <vector>

// The start of a script: past the title, then the main menu's combat button (50, 190)
// to the game type screen.
#define TITLE_TO_GAME_TYPE_SCREEN \
	"frames 2\n" \
	"key KEY_SPACE 1\n" \
	"key KEY_SPACE 0\n" \
	"graphic 0 0 GRAPHICS/UI/COMMON/POINTER.RGB\n" \
	"move 50 190\n" \
	"settle\n" \
	"button 0 1\n" \
	"button 0 0\n"

// From the game type screen (the pointer on its Demo button, where the main menu's combat
// button was) to Free Flight (100, 100), its first session (40, 76) once the session
// screen's picture shows, the start (560, 462), and on the gunship screen the Falxon
// (184, 240): the session starts.
#define FIRST_FREE_FLIGHT_SESSION_IN_A_FALXON \
	"move 0 -140\n" \
	"settle\n" \
	"button 0 1\n" \
	"button 0 0\n" \
	"part 600 0 40 20 GRAPHICS/UI/COMMON/AVAILS.RGB\n" \
	"frames +3\n" \
	"move -2000 -2000\n" \
	"settle\n" \
	"move 20 38\n" \
	"settle\n" \
	"button 0 1\n" \
	"button 0 0\n" \
	"frames +3\n" \
	"move 260 193\n" \
	"settle\n" \
	"button 0 1\n" \
	"button 0 0\n" \
	"part 320 0 320 200 GRAPHICS/UI/FALXON/GUNSHIP.RGB\n" \
	"move -2000 -2000\n" \
	"settle\n" \
	"move 92 120\n" \
	"settle\n" \
	"button 0 1\n" \
	"button 0 0\n"

struct picture
{
	int width = 0, height = 0;
	std::vector<unsigned char> rgb;

	const unsigned char *at(int x, int y) const { return &rgb[((std::size_t)y * width + x) * 3]; }
};

// An empty picture when the file is not a 255-level P6 PPM.
picture read_picture(const std::string &path);
// The mean difference of two pictures over a rectangle, all channels.
double mean_difference(const picture &a, const picture &b, int x1, int y1, int x2, int y2);
// Distinct colours among every seventh pixel of a rectangle, up to 300.
int count_colours(const picture &p, int x1, int y1, int x2, int y2);

// The demo installation copied into the folder, with the program in its "fxdrask"
// folder (linked where it can be); false with the reason in error.
bool install_program(const std::string &folder, std::string *error);

// The video driver of the programs the tests start: "dummy" (headless) unless the
// environment variable FX_TEST_VIDEO_DRIVER names another (x11 under xvfb-run, say).
std::string test_video_driver(void);
