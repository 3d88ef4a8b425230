// Text entry: an event set that turns key presses into characters.

#include "engine/input/events.h"
#include "engine/input/key_chars.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"

namespace {

alpha_character_function alpha_character;   // not a hook: state
alpha_end_function alpha_end;   // not a hook: state
alpha_end_function alpha_abort;   // not a hook: state

void alpha_character_event(input_event *event)
{
	if (!alpha_character)
		return;
	const bool shifted = event->modifier == MODIFIER_LEFT_SHIFT || event->modifier == MODIFIER_RIGHT_SHIFT;
	alpha_character(shifted ? get_shifted_key_character(event->key) : get_key_character(event->key));
}

// the character table holds capitals
void alpha_lower_case_event(input_event *event)
{
	if (alpha_character)
		alpha_character(get_key_character(event->key) + 32);
}

// The set is gone before the callback runs, so the callback may push another.
void finish_alpha_entry(input_event *event, alpha_end_function function)
{
	pop_event_set(nullptr);
	alpha_character = nullptr;
	alpha_end = nullptr;
	alpha_abort = nullptr;
	if (function)
		function(event->key);
}

void alpha_end_event(input_event *event)
{
	finish_alpha_entry(event, alpha_end);
}

void alpha_abort_event(input_event *event)
{
	finish_alpha_entry(event, alpha_abort);
}

bool is_letter_row(int row)
{
	return (row >= KEY_Q && row <= KEY_P) || (row >= KEY_A && row <= KEY_L) || (row >= KEY_Z && row <= KEY_M);
}

}  // namespace

void set_alpha_event_functions(alpha_character_function character_function, alpha_end_function end_function, alpha_end_function abort_function)
{
	alpha_character = character_function;
	alpha_end = end_function;
	alpha_abort = abort_function;
}

void set_alpha_events(void)
{
	if (!alpha_character)
		report_fatal_error("ERROR: Alpha event function not setup");

	for (int row = KEY_1; row <= KEY_APPLICATION; row++)
	{
		set_event(row, MODIFIER_NONE, KEY_STATE_DOWN, alpha_character_event);
		if (row != KEY_LEFT_SHIFT && row != KEY_RIGHT_SHIFT)
		{
			set_event(row, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, alpha_character_event);
			set_event(row, MODIFIER_RIGHT_SHIFT, KEY_STATE_DOWN, alpha_character_event);
		}
		if (is_letter_row(row))
			set_event(row, MODIFIER_NONE, KEY_STATE_DOWN, alpha_lower_case_event);
	}
	// the shift keys themselves give no character
	set_event(KEY_LEFT_SHIFT, MODIFIER_NONE, KEY_STATE_EITHER, nullptr);
	set_event(KEY_RIGHT_SHIFT, MODIFIER_NONE, KEY_STATE_EITHER, nullptr);

	set_event(KEY_ENTER, MODIFIER_NONE, KEY_STATE_DOWN, alpha_end_event);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_DOWN, alpha_end_event);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_DOWN, alpha_end_event);
	set_event(KEY_ESCAPE, MODIFIER_NONE, KEY_STATE_DOWN, alpha_abort_event);
}
