// The platform's input tables: key positions to scan codes, joystick axes and hats.

#include <gtest/gtest.h>

#include "engine/platform/input.h"

namespace {

// SDL's scancodes are the USB keyboard usage ids.
TEST(PlatformKeys, KeyPositionsGiveScanCodesWithExtendedKeysAbove128)
{
	const struct { const char *key; int usage; int scan_code; } cases[] = {
		{"A", 4, 30}, {"B", 5, 48}, {"M", 16, 50}, {"Q", 20, 16}, {"Z", 29, 44},
		{"1", 30, 2}, {"9", 38, 10}, {"0", 39, 11},
		{"Return", 40, 28}, {"Escape", 41, 1}, {"Backspace", 42, 14}, {"Tab", 43, 15}, {"Space", 44, 57},
		{"Minus", 45, 12}, {"Equals", 46, 13}, {"[", 47, 26}, {"]", 48, 27}, {"Backslash", 49, 43},
		{";", 51, 39}, {"'", 52, 40}, {"`", 53, 41}, {",", 54, 51}, {".", 55, 52}, {"/", 56, 53},
		{"Caps lock", 57, 58}, {"F1", 58, 59}, {"F10", 67, 68}, {"F11", 68, 87}, {"F12", 69, 88},
		{"Print screen", 70, 183}, {"Scroll lock", 71, 70}, {"Pause", 72, 197},
		{"Insert", 73, 210}, {"Home", 74, 199}, {"Page up", 75, 201}, {"Delete", 76, 211},
		{"End", 77, 207}, {"Page down", 78, 209},
		{"Right", 79, 205}, {"Left", 80, 203}, {"Down", 81, 208}, {"Up", 82, 200},
		{"Num lock", 83, 69}, {"Keypad /", 84, 181}, {"Keypad *", 85, 55}, {"Keypad -", 86, 74},
		{"Keypad +", 87, 78}, {"Keypad enter", 88, 156}, {"Keypad 1", 89, 79}, {"Keypad 9", 97, 73},
		{"Keypad 0", 98, 82}, {"Keypad .", 99, 83}, {"102nd key", 100, 86}, {"Menu", 101, 221},
		{"Keypad =", 103, 141},
		{"Left control", 224, 29}, {"Left shift", 225, 42}, {"Left alt", 226, 56}, {"Left windows", 227, 219},
		{"Right control", 228, 157}, {"Right shift", 229, 54}, {"Right alt", 230, 184}, {"Right windows", 231, 220},
		// nothing the game knows
		{"None", 0, 0}, {"Help", 117, 0}, {"Below the table", -1, 0}, {"Above the table", 100000, 0},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(platform_get_scan_code(c.usage), c.scan_code) << c.key;
		if (c.scan_code)
		{
			EXPECT_EQ(platform_get_scan_code(platform_get_sdl_scancode(c.scan_code)), c.scan_code) << c.key;
		}
	}
	EXPECT_EQ(platform_get_sdl_scancode(0), 0);
	EXPECT_EQ(platform_get_sdl_scancode(256), 0);
}

TEST(PlatformKeys, EveryScanCodeComesFromOneKeyAtMost)
{
	// two keys only share a code where they are one key on different layouts
	int sources[256] = {};
	for (int usage = 0; usage < 512; usage++)
		sources[platform_get_scan_code(usage)]++;
	for (int code = 1; code < 256; code++)
		if (code != 43 && code != 183)
		{
			EXPECT_LE(sources[code], 1) << code;
		}
}

TEST(PlatformJoystick, AxesAreScaledWithTheDeadZoneStretchedOut)
{
	const struct { int value, minimum, maximum, dead_zone, expected; } cases[] = {
		{0, -10000, 10000, 1999, 0},
		{32767, -10000, 10000, 1999, 10000},
		{-32768, -10000, 10000, 1999, -10000},
		{6500, -10000, 10000, 1999, 0},        // inside the dead zone
		{-6500, -10000, 10000, 1999, 0},
		{16384, -10000, 10000, 1999, 3751},    // half way is 3751 past the dead zone
		{-16384, -10000, 10000, 1999, -3751},
		{16384, -10000, 10000, 0, 5000},       // the throttle axes: no dead zone
		{-16384, -10000, 10000, 0, -5000},
		{3000, -10000, 10000, 0, 916},
		{-32768, 0, 65535, 0, 0},
		{32767, 0, 65535, 0, 65535},
		{32767, -10000, 10000, 10000, 0},      // all dead zone
	};
	for (const auto &c : cases)
		EXPECT_EQ(platform_scale_joystick_axis(c.value, c.minimum, c.maximum, c.dead_zone), c.expected)
			<< c.value << " in " << c.minimum << ".." << c.maximum << " dead zone " << c.dead_zone;
}

TEST(PlatformJoystick, HatsAreHundredthsOfADegree)
{
	const int UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8;
	const struct { int bits; std::uint32_t expected; } cases[] = {
		{0, 0xffff}, {UP, 0}, {UP | RIGHT, 4500}, {RIGHT, 9000}, {RIGHT | DOWN, 13500},
		{DOWN, 18000}, {DOWN | LEFT, 22500}, {LEFT, 27000}, {LEFT | UP, 31500},
		{UP | DOWN, 0xffff}, {LEFT | RIGHT, 0xffff},
	};
	for (const auto &c : cases)
		EXPECT_EQ(platform_convert_joystick_hat(c.bits), c.expected) << c.bits;
}

}  // namespace
