#pragma once
// "userdef.key": the player's own keys for the flight controls, read once at start-up
// and bound by every flight key set beside the flight model's own keys. One line a key:
// the control's name, a blank, the key's scan code as one raw byte, a blank, the
// modifier column as one raw byte, a new line.

#include <cstddef>
#include <string>
#include <vector>

enum user_defined_event_types
{
	COLLECTIVE_UP,
	COLLECTIVE_DOWN,
	CYCLIC_LEFT,
	CYCLIC_RIGHT,
	CYCLIC_UP,
	CYCLIC_DOWN,
	PEDAL_LEFT,
	PEDAL_RIGHT,
	FIRE_WEAPON,
	MAX_USER_DEFINED_EVENTS
};

extern const char *user_defined_event_type_names[MAX_USER_DEFINED_EVENTS + 1];

#define USER_DEFINED_KEYS_FILE "userdef.key"

enum
{
	// a longer file is refused: the nine controls fit in a few hundred bytes
	MAX_USER_DEFINED_KEYS_FILE_SIZE = 4096,
};

struct user_defined_key
{
	int type;
	int key;        // scan code 0..255
	int modifier;   // modifier column 0..8
};

// The keys read, in the file's order; bound from the last to the first, so that the
// file's first line for a key wins.
extern std::vector<user_defined_key> user_defined_keys;

// The file's bytes into keys; lines with an unknown name are skipped. 0 with the
// reason when the bytes are not such a file.
int parse_user_defined_keys(const unsigned char *bytes, std::size_t size, std::vector<user_defined_key> *keys, std::string *error);
// The default keys, as the default file holds them.
void get_default_user_defined_keys(std::vector<user_defined_key> *keys);
// The file's bytes for the keys.
std::string format_user_defined_keys(const std::vector<user_defined_key> &keys);

// No file: no keys. A damaged or oversized file is refused with a line in the debug
// log, and the default keys are used.
void read_user_defined_keys(void);
void set_user_defined_key_events(void);
// 0 when the file could not be written.
int write_default_user_defined_keys(void);
