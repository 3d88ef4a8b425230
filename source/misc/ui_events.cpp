/*
 * Binds both mouse buttons to the UI's handlers, on either key state, and left Control with X, on
 * release, to the exit request.
 */
#include "source/misc/ui_events.h"

#include "engine/input/events.h"
#include "engine/ui/ui_manager.h"
#include "source/pending_modules.h"

enum { KEY_X = 45 };

void set_ui_events(void)
{
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, pending::request_program_exit);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_left_mouse_button);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_right_mouse_button);
}
