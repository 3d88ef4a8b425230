// The platform's input tables: key positions to scan codes, joystick axes and hats.

#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/platform/scan_codes.h"

namespace {

// SDL's scancodes are the USB keyboard usage ids.
TEST(PlatformKeys, KeyPositionsGiveScanCodesWithExtendedKeysAbove128)
{
	// Each row pairs an SDL scancode with the engine's code for the same key. A scan_code of 0
	// means the engine has no key there, and the last rows use it for an unused usage and for
	// numbers outside the table on both sides.
	const struct { const char *key; int usage; int scan_code; } cases[] = {
		{"A", 4, KEY_A}, {"B", 5, KEY_B}, {"M", 16, KEY_M}, {"Q", 20, KEY_Q}, {"Z", 29, KEY_Z},
		{"1", 30, KEY_1}, {"9", 38, KEY_9}, {"0", 39, KEY_0},
		{"Return", 40, KEY_ENTER}, {"Escape", 41, KEY_ESCAPE}, {"Backspace", 42, KEY_BACKSPACE},
		{"Tab", 43, KEY_TAB}, {"Space", 44, KEY_SPACE},
		{"Minus", 45, KEY_MINUS}, {"Equals", 46, KEY_EQUALS}, {"[", 47, KEY_LEFT_BRACKET},
		{"]", 48, KEY_RIGHT_BRACKET}, {"Backslash", 49, KEY_BACKSLASH},
		{";", 51, KEY_SEMICOLON}, {"'", 52, KEY_APOSTROPHE}, {"`", 53, KEY_GRAVE},
		{",", 54, KEY_COMMA}, {".", 55, KEY_FULL_STOP}, {"/", 56, KEY_SLASH},
		{"Caps lock", 57, KEY_CAPS_LOCK}, {"F1", 58, KEY_F1}, {"F10", 67, KEY_F10},
		{"F11", 68, KEY_F11}, {"F12", 69, KEY_F12},
		{"Print screen", 70, KEY_PRINT_SCREEN}, {"Scroll lock", 71, KEY_SCROLL_LOCK},
		{"Pause", 72, KEY_PAUSE},
		{"Insert", 73, KEY_INSERT}, {"Home", 74, KEY_HOME}, {"Page up", 75, KEY_PAGE_UP},
		{"Delete", 76, KEY_DELETE},
		{"End", 77, KEY_END}, {"Page down", 78, KEY_PAGE_DOWN},
		{"Right", 79, KEY_RIGHT_ARROW}, {"Left", 80, KEY_LEFT_ARROW}, {"Down", 81, KEY_DOWN_ARROW},
		{"Up", 82, KEY_UP_ARROW},
		{"Num lock", 83, KEY_NUM_LOCK}, {"Keypad /", 84, KEY_NUMPAD_DIVIDE},
		{"Keypad *", 85, KEY_NUMPAD_MULTIPLY}, {"Keypad -", 86, KEY_NUMPAD_MINUS},
		{"Keypad +", 87, KEY_NUMPAD_PLUS}, {"Keypad enter", 88, KEY_NUMPAD_ENTER},
		{"Keypad 1", 89, KEY_NUMPAD_1}, {"Keypad 9", 97, KEY_NUMPAD_9},
		{"Keypad 0", 98, KEY_NUMPAD_0}, {"Keypad .", 99, KEY_NUMPAD_FULL_STOP},
		{"102nd key", 100, KEY_OEM_102}, {"Menu", 101, KEY_APPLICATION},
		{"Keypad =", 103, KEY_NUMPAD_EQUALS},
		{"Left control", 224, KEY_LEFT_CONTROL}, {"Left shift", 225, KEY_LEFT_SHIFT},
		{"Left alt", 226, KEY_LEFT_ALT}, {"Left windows", 227, KEY_LEFT_WINDOWS},
		{"Right control", 228, KEY_RIGHT_CONTROL}, {"Right shift", 229, KEY_RIGHT_SHIFT},
		{"Right alt", 230, KEY_RIGHT_ALT}, {"Right windows", 231, KEY_RIGHT_WINDOWS},
		// nothing the game knows
		{"None", 0, 0}, {"Help", 117, 0}, {"Below the table", -1, 0}, {"Above the table", 100000, 0},
	};
	for (const auto &c : cases)
	{
		// The rows for -1 and 100000 go through this same call, so the lookup has to check its
		// range and answer 0 instead of indexing with them.
		EXPECT_EQ(platform_get_scan_code(c.usage), c.scan_code) << c.key;
		// The round trip starts and ends at the engine's code, not at the usage. Where two usages
		// share one code the reverse lookup can return only one of them, so comparing usages could
		// fail for a correct table. Rows with code 0 have nothing to map back.
		if (c.scan_code)
		{
			EXPECT_EQ(platform_get_scan_code(platform_get_sdl_scancode(c.scan_code)), c.scan_code) << c.key;
		}
	}
	// Code 0 means no key, and 256 is the first value past the one-byte codes. Both have to come
	// back as 0, which is SDL's unknown scancode.
	EXPECT_EQ(platform_get_sdl_scancode(0), 0);
	EXPECT_EQ(platform_get_sdl_scancode(256), 0);
}

// Inverts the key table by counting, for each engine code, how many SDL scancodes lead to it.
TEST(PlatformKeys, EveryScanCodeComesFromOneKeyAtMost)
{
	// two keys only share a code where they are one key on different layouts
	int sources[256] = {};
	// SDL numbers its scancodes below 512, so this visits the whole range. The result is used as
	// an index without a check, which relies on the lookup staying within 0 to 255.
	for (int usage = 0; usage < 512; usage++)
		sources[platform_get_scan_code(usage)]++;
	// Counting starts at 1 because all usages without a key pile up in sources[0]. Backslash and
	// print screen are exempt, since more than one usage may give them.
	for (int code = 1; code < 256; code++)
		if (code != KEY_BACKSLASH && code != KEY_PRINT_SCREEN)
		{
			// At most one, not exactly one: a code that no SDL key produces has a count of 0 and
			// is fine.
			EXPECT_LE(sources[code], 1) << code;
		}
}

TEST(PlatformKeys, ScanCodesHaveTheirNames)
{
	// The value is written out as a number beside the constant, so renumbering a key fails here
	// even if the constant and the name table change together. Saved or configured names and codes
	// would otherwise shift unnoticed.
	const struct { int scan_code; int value; const char *name; } cases[] = {
		{KEY_NONE, 0, "KEY_NONE"}, {KEY_ESCAPE, 1, "KEY_ESCAPE"}, {KEY_1, 2, "KEY_1"},
		{KEY_0, 11, "KEY_0"},
		{KEY_MINUS, 12, "KEY_MINUS"}, {KEY_EQUALS, 13, "KEY_EQUALS"},
		{KEY_BACKSPACE, 14, "KEY_BACKSPACE"},
		{KEY_TAB, 15, "KEY_TAB"}, {KEY_Q, 16, "KEY_Q"}, {KEY_P, 25, "KEY_P"},
		{KEY_ENTER, 28, "KEY_ENTER"},
		{KEY_LEFT_CONTROL, 29, "KEY_LEFT_CONTROL"}, {KEY_A, 30, "KEY_A"}, {KEY_L, 38, "KEY_L"},
		{KEY_LEFT_SHIFT, 42, "KEY_LEFT_SHIFT"}, {KEY_Z, 44, "KEY_Z"}, {KEY_X, 45, "KEY_X"},
		{KEY_M, 50, "KEY_M"},
		{KEY_RIGHT_SHIFT, 54, "KEY_RIGHT_SHIFT"}, {KEY_LEFT_ALT, 56, "KEY_LEFT_ALT"},
		{KEY_SPACE, 57, "KEY_SPACE"},
		{KEY_F1, 59, "KEY_F1"}, {KEY_F10, 68, "KEY_F10"}, {KEY_F11, 87, "KEY_F11"},
		{KEY_F12, 88, "KEY_F12"},
		{KEY_STOP, 149, "KEY_STOP"}, {KEY_NUMPAD_ENTER, 156, "KEY_NUMPAD_ENTER"},
		{KEY_RIGHT_CONTROL, 157, "KEY_RIGHT_CONTROL"}, {KEY_NUMPAD_DIVIDE, 181, "KEY_NUMPAD_DIVIDE"},
		{KEY_RIGHT_ALT, 184, "KEY_RIGHT_ALT"}, {KEY_UP_ARROW, 200, "KEY_UP_ARROW"},
		{KEY_DELETE, 211, "KEY_DELETE"},
		{KEY_APPLICATION, 221, "KEY_APPLICATION"}, {KEY_MEDIA_SELECT, 237, "KEY_MEDIA_SELECT"},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.scan_code, c.value) << c.name;
		// EXPECT_STREQ compares the text, not the pointers, and reports a null result as a failure
		// instead of reading through it.
		EXPECT_STREQ(get_scan_code_name(c.value), c.name) << c.value;
		EXPECT_EQ(get_named_scan_code(c.name), c.value) << c.name;
	}
	// codes without a key, and names that are none
	for (int code : {84, 145, 255, -1, (int)NUM_SCAN_CODES})
		EXPECT_EQ(get_scan_code_name(code), nullptr) << code;
	// Names must match in full: a shortened name, another case, an empty name and a trailing space
	// are all refused. The answer is -1 and not 0, because 0 is the valid code of KEY_NONE.
	for (const char *name : {"KEY_ESC", "key_escape", "", "KEY_ESCAPE ", "NUM_SCAN_CODES"})
		EXPECT_EQ(get_named_scan_code(name), -1) << name;
	// A null name gets the same -1 as an unknown one, so callers need no check of their own.
	EXPECT_EQ(get_named_scan_code(nullptr), -1);
}

TEST(PlatformKeys, TheNameTableIsInOrderAndNamesEveryKeyOfTheKeyboard)
{
	// Starting at -1 lets the first row hold code 0 and still pass the strictly greater test
	// below.
	int previous = -1;
	// The table carries no count; a row with a null name ends it, so that row has to stay last.
	for (const scan_code_name *row = scan_code_names; row->name; row++)
	{
		// Strictly greater rules out two rows for one code as well as rows out of order.
		EXPECT_GT(row->scan_code, previous) << row->name;
		EXPECT_LT(row->scan_code, NUM_SCAN_CODES) << row->name;
		// Since codes differ from row to row, a name used twice would fail here for at least one
		// of its rows.
		EXPECT_EQ(get_named_scan_code(row->name), row->scan_code) << row->name;
		previous = row->scan_code;
	}
	for (int usage = 0; usage < 512; usage++)
	{
		int code = platform_get_scan_code(usage);
		if (code)
		{
			// A key the platform can report but the table cannot name would give a null name, so a
			// new row in the key table needs a name row as well.
			EXPECT_NE(get_scan_code_name(code), nullptr) << "SDL scancode " << usage << " gives " << code;
		}
	}
}

TEST(PlatformJoystick, AxesAreScaledWithTheDeadZoneStretchedOut)
{
	// With a dead zone the rest of the range is stretched to start at 0. For 16384 the plain
	// scaled value is 5000, and (5000 - 1999) / (10000 - 1999) * 10000 rounds to 3751. For 6500 it
	// is about 1984, below 1999, so the result is 0. In the last row the dead zone fills the
	// range, leaving 10000 - 10000 = 0 to divide by, and the answer must still be 0.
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
	// These are the bit values of SDL's hat positions; diagonals are two bits set together.
	const int UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8;
	// Angles run clockwise from up in steps of 4500, so right and down together give 13500. Up
	// itself is 0, which is why a centred hat needs the separate value 0xffff. Opposite directions
	// pressed together have no angle and count as centred.
	const struct { int bits; std::uint32_t expected; } cases[] = {
		{0, 0xffff}, {UP, 0}, {UP | RIGHT, 4500}, {RIGHT, 9000}, {RIGHT | DOWN, 13500},
		{DOWN, 18000}, {DOWN | LEFT, 22500}, {LEFT, 27000}, {LEFT | UP, 31500},
		{UP | DOWN, 0xffff}, {LEFT | RIGHT, 0xffff},
	};
	for (const auto &c : cases)
		EXPECT_EQ(platform_convert_joystick_hat(c.bits), c.expected) << c.bits;
}

}  // namespace
