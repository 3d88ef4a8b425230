// Text entry and the key character table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/input/key_chars.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"
#include "tests/support/test_support.h"

namespace {

// The callbacks are plain functions without a context argument, so they report through these
// variables. Each test has to clear them before it queues input.
std::string typed;
std::string finished;                  // "end 28", "abort 1"
// Recorded inside the callback, because only there can a test see which event set was on top at
// that moment.
event_set_function top_when_finished;

void type_character(int character) { typed += (char)character; }
// The scan code tells how the entry ended: 28 for the enter key, 0 for a mouse click, which has no
// scan code.
void end_entry(int scan_code)
{
	finished = "end " + std::to_string(scan_code);
	top_when_finished = get_top_event_set_function();
}
void abort_entry(int scan_code)
{
	finished = "abort " + std::to_string(scan_code);
	top_when_finished = get_top_event_set_function();
}

// Does nothing with events; its address serves as a marker for the set lying beneath the text
// entry.
void menu_events(void) {}

struct input_step
{
	// Keys and mouse buttons share one number range, and the test picks the queue from the value.
	int row;     // scan code or mouse button row
	int state;
};

// One run of the entry: the inputs in order, the text they should produce, and the ending in the
// form the callbacks write. An empty ending means the entry is still open after the last input.
struct text_case
{
	const char *name;
	std::vector<input_step> inputs;
	std::string text;
	std::string finished;
};

const int DOWN = KEY_STATE_DOWN, UP = KEY_STATE_UP;

TEST(TextEntry, KeysBecomeCharactersUntilEnterEscapeOrAClick)
{
	// Where inputs follow enter or escape, the S must not reach the text, as the entry is already
	// closed. The held key case sends two downs without an up between them and expects a single
	// character.
	const text_case cases[] = {
		{"unshifted letters are lower case", {{KEY_H, DOWN}, {KEY_H, UP}, {KEY_I, DOWN}, {KEY_I, UP}}, "hi", ""},
		{"shifted letters are capitals", {{KEY_LEFT_SHIFT, DOWN}, {KEY_H, DOWN}, {KEY_H, UP}, {KEY_LEFT_SHIFT, UP}, {KEY_I, DOWN}}, "Hi", ""},
		{"right shift too", {{KEY_RIGHT_SHIFT, DOWN}, {KEY_A, DOWN}}, "A", ""},
		{"both shifts, one let go", {{KEY_LEFT_SHIFT, DOWN}, {KEY_RIGHT_SHIFT, DOWN}, {KEY_A, DOWN}, {KEY_A, UP},
			{KEY_LEFT_SHIFT, UP}, {KEY_B, DOWN}}, "AB", ""},
		{"minus shifted or not", {{KEY_MINUS, DOWN}, {KEY_MINUS, UP}, {KEY_LEFT_SHIFT, DOWN}, {KEY_MINUS, DOWN}}, "--", ""},
		{"a colon is the shifted semicolon", {{KEY_SEMICOLON, DOWN}, {KEY_SEMICOLON, UP}, {KEY_RIGHT_SHIFT, DOWN}, {KEY_SEMICOLON, DOWN}}, ";:", ""},
		{"digits and space", {{KEY_1, DOWN}, {KEY_1, UP}, {KEY_SPACE, DOWN}, {KEY_SPACE, UP}, {KEY_0, DOWN}}, "1 0", ""},
		{"the shift key gives nothing", {{KEY_LEFT_SHIFT, DOWN}, {KEY_LEFT_SHIFT, UP}, {KEY_RIGHT_SHIFT, DOWN}}, "", ""},
		{"a held key types once", {{KEY_A, DOWN}, {KEY_A, DOWN}, {KEY_A, UP}}, "a", ""},
		{"control gives nothing", {{KEY_LEFT_CONTROL, DOWN}, {KEY_A, DOWN}}, "", ""},
		{"right control neither", {{KEY_RIGHT_CONTROL, DOWN}, {KEY_A, DOWN}}, "", ""},
		{"enter ends the entry", {{KEY_A, DOWN}, {KEY_ENTER, DOWN}, {KEY_S, DOWN}}, "a", "end 28"},
		{"escape aborts it", {{KEY_A, DOWN}, {KEY_ESCAPE, DOWN}, {KEY_S, DOWN}}, "a", "abort 1"},
		{"a left click ends it", {{MOUSE_LEFT_BUTTON, DOWN}}, "", "end 0"},
		{"a right click ends it", {{MOUSE_RIGHT_BUTTON, DOWN}}, "", "end 0"},
	};
	set_mouse_pointer_on();
	for (const text_case &c : cases)
	{
		// Every case starts from fresh events and sets. The minus case ends with left shift still
		// down, and if that carried over, the next case would type a colon where it expects a
		// semicolon.
		initialise_events();
		initialise_event_sets();
		typed.clear();
		finished.clear();
		top_when_finished = nullptr;
		// Placed first so that something lies under the entry and can be found on top once the
		// entry is gone.
		push_event_set(menu_events, "ui events");
		// The callbacks have to be set before the push, since pushing set_alpha_events without a
		// character function is fatal.
		set_alpha_event_functions(type_character, end_entry, abort_entry);
		push_event_set(set_alpha_events, "mesage input events");
		for (const input_step &s : c.inputs)
		{
			// Relies on all mouse rows lying at or above MOUSE_LEFT_BUTTON and all key codes below
			// it.
			if (s.row >= MOUSE_LEFT_BUTTON)
				queue_mouse_button_event(s.row, s.state);
			else
				queue_key_event(s.row, s.state);
		}
		// Up to here the inputs are only queued. Handling them in one go means that an entry can
		// end while later inputs are still waiting, which is what the enter and escape cases need.
		process_events();
		EXPECT_EQ(typed, c.text) << c.name;
		EXPECT_EQ(finished, c.finished) << c.name;
		// Cases that leave the entry open never run an ending callback, so there is no recorded
		// set to compare.
		if (!c.finished.empty())
		{
			// the entry's set was gone before the callback ran
			EXPECT_EQ(top_when_finished, menu_events) << c.name;
			// The one remaining set is the menu's; a count of 2 would mean that the entry ended
			// without removing itself.
			EXPECT_EQ(get_number_of_event_sets(), 1) << c.name;
		}
		// Cases without an ending still have the entry's set in place, so the sets are torn down
		// in every round.
		deinitialise_event_sets();
	}
	set_mouse_pointer_off();
	// Drops key states and inputs left by the last case, so that they do not leak into the next
	// test.
	initialise_events();
}

TEST(TextEntry, TheCallbacksAreClearedWhenItEnds)
{
	initialise_events();
	initialise_event_sets();
	typed.clear();
	finished.clear();
	set_alpha_event_functions(type_character, end_entry, abort_entry);
	push_event_set(set_alpha_events, "mesage input events");
	// Ends the entry by the normal route, which is what should clear the callbacks.
	queue_key_event(KEY_ENTER, DOWN);
	process_events();
	EXPECT_EQ(finished, "end 28");
	// The same push succeeded a few lines earlier, so the message now proves that the callbacks
	// were cleared. A caller has to set them again before each new entry.
	EXPECT_FATAL(push_event_set(set_alpha_events, "mesage input events"), "ERROR: Alpha event function not setup");
	deinitialise_event_sets();
	initialise_events();
}

TEST(TextEntry, WithoutACharacterFunctionItIsFatal)
{
	initialise_events();
	initialise_event_sets();
	// The other two callbacks are given, so the missing character function alone is enough to make
	// the push fatal.
	set_alpha_event_functions(nullptr, end_entry, abort_entry);
	EXPECT_FATAL(push_event_set(set_alpha_events, "mesage input events"), "ERROR: Alpha event function not setup");
	deinitialise_event_sets();
}

// ---- key characters ----

TEST(KeyCharacters, ScanCodesGiveTheirCharacters)
{
	initialise_key_character_table();
	// Letters come out as capitals, since shift plays no part in this table. A code without a
	// character returns itself, such as 200 for the up arrow, so a result other than 0 does not
	// mean a printable character. Only codes outside 0 to 255 are turned into 0.
	const struct { int scan_code; int character; } cases[] = {
		{KEY_ESCAPE, 27}, {KEY_1, '1'}, {KEY_9, '9'}, {KEY_0, '0'}, {KEY_MINUS, '-'},
		{KEY_EQUALS, '='}, {KEY_BACKSPACE, 8}, {KEY_TAB, 9},
		{KEY_Q, 'Q'}, {KEY_P, 'P'}, {KEY_LEFT_BRACKET, '['}, {KEY_RIGHT_BRACKET, ']'},
		{KEY_ENTER, 13}, {KEY_A, 'A'}, {KEY_L, 'L'}, {KEY_SEMICOLON, ';'},
		{KEY_APOSTROPHE, '\''}, {KEY_GRAVE, '`'}, {KEY_BACKSLASH, '\\'}, {KEY_Z, 'Z'}, {KEY_M, 'M'},
		{KEY_COMMA, ','}, {KEY_FULL_STOP, '.'}, {KEY_SLASH, '/'},
		{KEY_NUMPAD_MULTIPLY, '*'}, {KEY_SPACE, ' '}, {KEY_NUMPAD_7, '7'}, {KEY_NUMPAD_MINUS, '-'},
		{KEY_NUMPAD_PLUS, '+'}, {KEY_NUMPAD_0, '0'}, {KEY_NUMPAD_FULL_STOP, '.'},
		{KEY_NUMPAD_EQUALS, '='}, {KEY_PREVIOUS_TRACK, '~'}, {KEY_COLON, ':'}, {KEY_UNDERLINE, '_'},
		{KEY_STOP, '.'}, {KEY_NUMPAD_DIVIDE, '/'},
		// everything else stands for itself
		{0, 0}, {KEY_LEFT_CONTROL, 29}, {KEY_LEFT_SHIFT, 42}, {KEY_LEFT_ALT, 56}, {84, 84},
		{145, 145}, {KEY_UP_ARROW, 200}, {255, 255},
		// outside the table
		{-1, 0}, {256, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_key_character(c.scan_code), c.character) << c.scan_code;
}

TEST(KeyCharacters, CharactersGiveTheFirstScanCode)
{
	// Several keys can share a character, and the lowest code wins: '/' gives KEY_SLASH and not
	// the numpad's 181. No key has a lower case letter, so 'a' finds code 97, which stands for
	// itself.
	const struct { int character; int scan_code; } cases[] = {
		{'A', KEY_A}, {'1', KEY_1}, {'.', KEY_FULL_STOP}, {'-', KEY_MINUS}, {'/', KEY_SLASH},
		{' ', KEY_SPACE}, {'a', 97}, {13, KEY_ENTER}, {27, KEY_ESCAPE},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_key_scan_code(c.character), c.scan_code) << c.character;
}

TEST(KeyCharacters, WindowVirtualKeysMapToScanCodes)
{
	// Windows has one virtual key, 16, for either shift, and it maps to the left one. Unlisted
	// keys give 0, the code of no key. The full stop key, 190, maps to KEY_STOP and not
	// KEY_FULL_STOP, so the character check at the end matters: both codes have '.' as their
	// character.
	const struct { int virtual_key; int scan_code; } cases[] = {
		{8, KEY_BACKSPACE}, {13, KEY_ENTER}, {16, KEY_LEFT_SHIFT}, {27, KEY_ESCAPE},
		{32, KEY_SPACE}, {37, KEY_LEFT_ARROW}, {48, KEY_0}, {49, KEY_1}, {57, KEY_9},
		{65, KEY_A}, {90, KEY_Z}, {96, KEY_NUMPAD_0}, {111, KEY_NUMPAD_DIVIDE}, {112, KEY_F1},
		{121, KEY_F10}, {122, KEY_F11}, {126, KEY_F15},
		{163, KEY_RIGHT_CONTROL}, {165, KEY_RIGHT_ALT}, {190, KEY_STOP}, {219, KEY_LEFT_BRACKET},
		{221, KEY_RIGHT_BRACKET},
		// keys the table does not list
		{0, 0}, {91, 0}, {186, 0}, {255, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_virtual_key_scan_code(c.virtual_key), c.scan_code) << c.virtual_key;
	// the full stop of window-message input still types a full stop
	EXPECT_EQ(get_key_character(get_virtual_key_scan_code(190)), '.');
}

TEST(KeyCharacters, BytesEqual)
{
	// The strings differ at index 3 only, so three bytes match and four do not. A length of 0
	// compares nothing and counts as equal.
	const char a[] = "abcdef", b[] = "abcxef";
	EXPECT_EQ(check_bytes_equal(a, b, 3), 1);
	EXPECT_EQ(check_bytes_equal(a, b, 4), 0);
	EXPECT_EQ(check_bytes_equal(a, b, 0), 1);
}

}  // namespace
