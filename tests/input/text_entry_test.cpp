// Text entry and the key character table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/input/key_chars.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "tests/support/test_support.h"

namespace {

std::string typed;
std::string finished;                  // "end 28", "abort 1"
event_set_function top_when_finished;

void type_character(int character) { typed += (char)character; }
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

void menu_events(void) {}

struct input_step
{
	int row;     // scan code or mouse button row
	int state;
};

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
	const text_case cases[] = {
		{"unshifted letters are lower case", {{35, DOWN}, {35, UP}, {23, DOWN}, {23, UP}}, "hi", ""},
		{"shifted letters are capitals", {{42, DOWN}, {35, DOWN}, {35, UP}, {42, UP}, {23, DOWN}}, "Hi", ""},
		{"right shift too", {{54, DOWN}, {30, DOWN}}, "A", ""},
		{"minus shifted or not", {{12, DOWN}, {12, UP}, {42, DOWN}, {12, DOWN}}, "--", ""},
		{"digits and space", {{2, DOWN}, {2, UP}, {57, DOWN}, {57, UP}, {11, DOWN}}, "1 0", ""},
		{"the shift key gives nothing", {{42, DOWN}, {42, UP}}, "", ""},
		{"a held key types once", {{30, DOWN}, {30, DOWN}, {30, UP}}, "a", ""},
		{"control gives nothing", {{29, DOWN}, {30, DOWN}}, "", ""},
		{"enter ends the entry", {{30, DOWN}, {28, DOWN}, {31, DOWN}}, "a", "end 28"},
		{"escape aborts it", {{30, DOWN}, {1, DOWN}, {31, DOWN}}, "a", "abort 1"},
		{"a left click ends it", {{MOUSE_LEFT_BUTTON, DOWN}}, "", "end 0"},
		{"a right click ends it", {{MOUSE_RIGHT_BUTTON, DOWN}}, "", "end 0"},
	};
	set_mouse_pointer_on();
	for (const text_case &c : cases)
	{
		initialise_events();
		initialise_event_sets();
		typed.clear();
		finished.clear();
		top_when_finished = nullptr;
		push_event_set(menu_events, "ui events");
		set_alpha_event_functions(type_character, end_entry, abort_entry);
		push_event_set(set_alpha_events, "mesage input events");
		for (const input_step &s : c.inputs)
		{
			if (s.row >= MOUSE_LEFT_BUTTON)
				queue_mouse_button_event(s.row, s.state);
			else
				queue_key_event(s.row, s.state);
		}
		process_events();
		EXPECT_EQ(typed, c.text) << c.name;
		EXPECT_EQ(finished, c.finished) << c.name;
		if (!c.finished.empty())
		{
			// the entry's set was gone before the callback ran
			EXPECT_EQ(top_when_finished, menu_events) << c.name;
			EXPECT_EQ(get_number_of_event_sets(), 1) << c.name;
		}
		deinitialise_event_sets();
	}
	set_mouse_pointer_off();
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
	queue_key_event(28, DOWN);
	process_events();
	EXPECT_EQ(finished, "end 28");
	EXPECT_FATAL(push_event_set(set_alpha_events, "mesage input events"), "ERROR: Alpha event function not setup");
	deinitialise_event_sets();
	initialise_events();
}

TEST(TextEntry, WithoutACharacterFunctionItIsFatal)
{
	initialise_events();
	initialise_event_sets();
	set_alpha_event_functions(nullptr, end_entry, abort_entry);
	EXPECT_FATAL(push_event_set(set_alpha_events, "mesage input events"), "ERROR: Alpha event function not setup");
	deinitialise_event_sets();
}

// ---- key characters ----

TEST(KeyCharacters, ScanCodesGiveTheirCharacters)
{
	initialise_key_character_table();
	const struct { int scan_code; int character; } cases[] = {
		{1, 27}, {2, '1'}, {10, '9'}, {11, '0'}, {12, '-'}, {13, '='}, {14, 8}, {15, 9},
		{16, 'Q'}, {25, 'P'}, {26, '['}, {27, ']'}, {28, 13}, {30, 'A'}, {38, 'L'}, {39, ';'},
		{40, '\''}, {41, '`'}, {43, '\\'}, {44, 'Z'}, {50, 'M'}, {51, ','}, {52, '.'}, {53, '/'},
		{55, '*'}, {57, ' '}, {71, '7'}, {74, '-'}, {78, '+'}, {82, '0'}, {83, '.'},
		{141, '='}, {144, '~'}, {146, ':'}, {147, '_'}, {149, '.'}, {181, '/'},
		// everything else stands for itself
		{0, 0}, {29, 29}, {42, 42}, {56, 56}, {84, 84}, {145, 145}, {200, 200}, {255, 255},
		// outside the table
		{-1, 0}, {256, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_key_character(c.scan_code), c.character) << c.scan_code;
}

TEST(KeyCharacters, CharactersGiveTheFirstScanCode)
{
	const struct { int character; int scan_code; } cases[] = {
		{'A', 30}, {'1', 2}, {'.', 52}, {'-', 12}, {'/', 53}, {' ', 57}, {'a', 97}, {13, 28}, {27, 1},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_key_scan_code(c.character), c.scan_code) << c.character;
}

TEST(KeyCharacters, WindowVirtualKeysMapToScanCodes)
{
	const struct { int virtual_key; int scan_code; } cases[] = {
		{8, 14}, {13, 28}, {16, 42}, {27, 1}, {32, 57}, {37, 203}, {48, 11}, {49, 2}, {57, 10},
		{65, 30}, {90, 44}, {96, 82}, {111, 181}, {112, 59}, {121, 68}, {122, 87}, {126, 102},
		{163, 157}, {165, 184}, {190, 149}, {219, 26}, {221, 27},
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
	const char a[] = "abcdef", b[] = "abcxef";
	EXPECT_EQ(check_bytes_equal(a, b, 3), 1);
	EXPECT_EQ(check_bytes_equal(a, b, 4), 0);
	EXPECT_EQ(check_bytes_equal(a, b, 0), 1);
}

}  // namespace
