// "userdef.key" read at start-up and bound into the flight key sets.

#include "source/flight/user_keys.h"

#include <cstdio>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "source/dynamics/dynamics.h"

std::vector<user_defined_key> user_defined_keys;

namespace
{
// Indexed by the control's type, so the order must follow user_defined_event_types; CYCLIC_UP is
// the forward handler and CYCLIC_DOWN the backward one. FIRE_WEAPON is the size and has no entry.
const event_handler user_defined_key_handlers[FIRE_WEAPON] = {collective_up_key_event, collective_down_key_event, cyclic_left_key_event,
	cyclic_right_key_event, cyclic_forward_key_event, cyclic_backward_key_event, pedal_left_key_event, pedal_right_key_event};
}

void read_user_defined_keys(void)
{
	user_defined_keys.clear();
	FILE *file = open_file(USER_DEFINED_KEYS_FILE, "rb");
	if (!file)
		return;
	// One byte more than the limit is read, so a file of 5000 bytes arrives as 4097 and the parser
	// refuses it for its length.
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
	// Works on a local list, so the keys already read stay as they are.
	std::vector<user_defined_key> keys;
	get_default_user_defined_keys(&keys);
	const std::string text = format_user_defined_keys(keys);
	return replace_file(USER_DEFINED_KEYS_FILE, text.data(), text.size(), 0);
}
