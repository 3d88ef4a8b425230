// Scan code to character table, for text entry and key names.

#include "engine/input/key_chars.h"

#include <cstring>

#include "engine/platform/scan_codes.h"

unsigned char key_character_table[NUM_KEY_CHARACTERS];

namespace {

struct key_character_range
{
	int first_scan_code;
	const char *characters;   // one per scan code from the first on
};

const key_character_range key_character_ranges[] = {
	{KEY_ESCAPE, "\x1b" "1234567890-=\b\tQWERTYUIOP[]\r"},
	{KEY_A, "ASDFGHJKL;'`"},
	{KEY_BACKSLASH, "\\ZXCVBNM,./"},
	{KEY_NUMPAD_MULTIPLY, "*"},
	{KEY_SPACE, " "},
	{KEY_NUMPAD_7, "789-456+1230."},
	{KEY_NUMPAD_EQUALS, "="},
	{KEY_PREVIOUS_TRACK, "~"},   // the circumflex of Japanese keyboards
	{KEY_COLON, ":_"},
	{KEY_STOP, "."},
	{KEY_NUMPAD_DIVIDE, "/"},
};

bool table_ready = false;

}  // namespace

void initialise_key_character_table(void)
{
	for (int i = 0; i < NUM_KEY_CHARACTERS; i++)
		key_character_table[i] = (unsigned char)i;
	for (const key_character_range &range : key_character_ranges)
	{
		int scan_code = range.first_scan_code;
		for (const char *c = range.characters; *c; c++)
			key_character_table[scan_code++] = (unsigned char)*c;
	}
	table_ready = true;
}

int get_key_character(int scan_code)
{
	if (!table_ready)
		initialise_key_character_table();
	if (scan_code < 0 || scan_code >= NUM_KEY_CHARACTERS)
		return 0;
	return key_character_table[scan_code];
}

int get_shifted_key_character(int scan_code)
{
	// only the colon: the rest of the text entry has always typed its keys unshifted
	const int c = get_key_character(scan_code);
	return scan_code == KEY_SEMICOLON ? ':' : c;
}

int get_key_scan_code(int character)
{
	if (!table_ready)
		initialise_key_character_table();
	for (int i = 0; i < NUM_KEY_CHARACTERS; i++)
		if (key_character_table[i] == character)
			return i;
	return 0;
}

int check_bytes_equal(const void *a, const void *b, int count)
{
	if (count <= 0)
		return 1;
	return std::memcmp(a, b, (std::size_t)count) == 0 ? 1 : 0;
}
