#include "source/flight/user_keys.h"

#include <cstdio>
#include <strings.h>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "source/dynamics/dynamics.h"

const char *user_defined_event_type_names[MAX_USER_DEFINED_EVENTS + 1] = {"COLLECTIVE_UP", "COLLECTIVE_DOWN", "CYCLIC_LEFT", "CYCLIC_RIGHT",
	"CYCLIC_UP", "CYCLIC_DOWN", "PEDAL_LEFT", "PEDAL_RIGHT", "FIRE_WEAPON", "MAX_USER_DEFINED_EVENTS"};

std::vector<user_defined_key> user_defined_keys;

namespace
{
const event_handler user_defined_key_handlers[FIRE_WEAPON] = {collective_up_key_event, collective_down_key_event, cyclic_left_key_event,
	cyclic_right_key_event, cyclic_forward_key_event, cyclic_backward_key_event, pedal_left_key_event, pedal_right_key_event};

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
		while (end < size && name_character(bytes[end]))
			end++;
		const std::size_t length = end - at;
		if (length == 0 || length > MAX_NAME_LENGTH || size - end < 5 || bytes[end] != ' ' || bytes[end + 2] != ' ' || bytes[end + 4] != '\n')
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
		const std::string name(reinterpret_cast<const char *>(bytes + at), length);
		for (int type = 0; type < MAX_USER_DEFINED_EVENTS; type++)
			if (strcasecmp(name.c_str(), user_defined_event_type_names[type]) == 0)
			{
				keys->push_back({type, key, modifier});
				break;
			}
		at = end + 5;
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

void read_user_defined_keys(void)
{
	user_defined_keys.clear();
	FILE *file = open_file(USER_DEFINED_KEYS_FILE, "rb");
	if (!file)
		return;
	std::vector<unsigned char> bytes(MAX_USER_DEFINED_KEYS_FILE_SIZE + 1);
	const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
	std::fclose(file);
	std::string error;
	if (!parse_user_defined_keys(bytes.data(), size, &user_defined_keys, &error))
	{
		report_debug_log_message("%s refused (%s): the default keys are used", USER_DEFINED_KEYS_FILE, error.c_str());
		get_default_user_defined_keys(&user_defined_keys);
	}
}

void set_user_defined_key_events(void)
{
	for (auto k = user_defined_keys.rbegin(); k != user_defined_keys.rend(); ++k)
		if (k->type >= 0 && k->type < FIRE_WEAPON)
			set_event(k->key, k->modifier, KEY_STATE_EITHER, user_defined_key_handlers[k->type]);
}

int write_default_user_defined_keys(void)
{
	std::vector<user_defined_key> keys;
	get_default_user_defined_keys(&keys);
	const std::string text = format_user_defined_keys(keys);
	return replace_file(USER_DEFINED_KEYS_FILE, text.data(), text.size(), 0);
}
