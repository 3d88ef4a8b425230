// The layout of "userdef.key": its names, its lines and the default keys.

#include "source/flight/user_keys.h"

#include <strings.h>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"

// Indexed by type for writing and searched by the parser, which stops before the last entry, so
// that name is never matched.
const char *user_defined_event_type_names[MAX_USER_DEFINED_EVENTS + 1] = {"COLLECTIVE_UP", "COLLECTIVE_DOWN", "CYCLIC_LEFT", "CYCLIC_RIGHT",
	"CYCLIC_UP", "CYCLIC_DOWN", "PEDAL_LEFT", "PEDAL_RIGHT", "FIRE_WEAPON", "MAX_USER_DEFINED_EVENTS"};

namespace
{
const user_defined_key default_user_defined_keys[MAX_USER_DEFINED_EVENTS] = {
	{COLLECTIVE_UP, KEY_Q, 0},
	{COLLECTIVE_DOWN, KEY_A, 0},
	{CYCLIC_LEFT, KEY_LEFT_ARROW, 0},
	{CYCLIC_RIGHT, KEY_RIGHT_ARROW, 0},
	{CYCLIC_UP, KEY_UP_ARROW, 0},
	{CYCLIC_DOWN, KEY_DOWN_ARROW, 0},
	{PEDAL_LEFT, KEY_Z, 0},
	{PEDAL_RIGHT, KEY_X, 0},
	{FIRE_WEAPON, KEY_SPACE, 0},
};

constexpr std::size_t MAX_NAME_LENGTH = 32;

bool name_character(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
}

// Walks the bytes line by line and stops at the first malformed one, clearing the keys already
// gathered so that no partial list is returned. An empty file succeeds with no keys.
int parse_user_defined_keys(const unsigned char *bytes, std::size_t size, std::vector<user_defined_key> *keys, std::string *error)
{
	keys->clear();
	if (size > MAX_USER_DEFINED_KEYS_FILE_SIZE)
	{
		*error = "longer than " + std::to_string((int)MAX_USER_DEFINED_KEYS_FILE_SIZE) + " bytes";
		return 0;
	}
	std::size_t at = 0;
	int line = 1;
	while (at < size)
	{
		// name, blank, key byte, blank, modifier byte, new line; the key and modifier
		// are raw bytes and may be anything, blanks included
		std::size_t end = at;
		// Leaves end on the first byte after the name; the fixed part of the line is addressed
		// from there.
		while (end < size && name_character(bytes[end]))
			end++;
		const std::size_t length = end - at;
		// a line may end in CR LF, as an editor of another system leaves it
		const bool crlf = size - end >= 6 && bytes[end + 4] == '\r' && bytes[end + 5] == '\n';
		// The length test comes before the reads of the following bytes, so a line cut short is
		// refused without reading past the end. The last line needs its new line too.
		if (length == 0 || length > MAX_NAME_LENGTH || size - end < 5 || bytes[end] != ' ' || bytes[end + 2] != ' ' ||
			(bytes[end + 4] != '\n' && !crlf))
		{
			*error = "line " + std::to_string(line) + " is not a name, a key and a modifier";
			keys->clear();
			return 0;
		}
		const int key = bytes[end + 1], modifier = bytes[end + 3];
		if (modifier >= NUM_MODIFIER_TYPES)
		{
			*error = "line " + std::to_string(line) + " has modifier " + std::to_string(modifier);
			keys->clear();
			return 0;
		}
		// The copy ends the name with a zero, which strcasecmp needs; the comparison ignores case.
		const std::string name(reinterpret_cast<const char *>(bytes + at), length);
		for (int type = 0; type < MAX_USER_DEFINED_EVENTS; type++)
			if (strcasecmp(name.c_str(), user_defined_event_type_names[type]) == 0)
			{
				keys->push_back({type, key, modifier});
				break;
			}
		// Steps over the two blanks, two raw bytes and line end: a PEDAL_LEFT line at 0 has end
		// 10, so the next starts at 15, or 16 with CR LF.
		at = end + (crlf ? 6 : 5);
		line++;
	}
	return 1;
}

void get_default_user_defined_keys(std::vector<user_defined_key> *keys)
{
	keys->assign(default_user_defined_keys, default_user_defined_keys + MAX_USER_DEFINED_EVENTS);
}

std::string format_user_defined_keys(const std::vector<user_defined_key> &keys)
{
	// Each type must be a valid index into the names, and key and modifier must fit in one byte,
	// since the cast keeps only that.
	std::string text;
	for (const user_defined_key &k : keys)
	{
		text += user_defined_event_type_names[k.type];
		text += ' ';
		text += (char)k.key;
		text += ' ';
		text += (char)k.modifier;
		text += '\n';
	}
	return text;
}

