/*
 * Binds keys and mouse buttons to handlers for the menus, the flight and the demo, one set-up
 * function for each. The time acceleration keys are shared by flight and demo through one helper.
 * Small wrappers give functions without parameters the signature that set_event expects. The
 * flight set ends with the player's own keys, which therefore come after the fixed ones.
 */
#include "source/flight/ui_events.h"

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/ui/ui_manager.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/flight/message_menu.h"
#include "source/flight/user_keys.h"

namespace
{
void toggle_flight_display_mode_key(input_event *)
{
	toggle_flight_display_mode();
}

void increase_time_acceleration_key(input_event *)
{
	increase_time_acceleration();
}

void decrease_time_acceleration_key(input_event *)
{
	decrease_time_acceleration();
}

void toggle_time_acceleration_pause_key(input_event *)
{
	toggle_time_acceleration_pause();
}

void set_time_acceleration_keys(void)
{
	// These two need left Control while the pause on P needs no modifier, so a plain equals or
	// minus key isn't bound here.
	set_event(KEY_EQUALS, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, increase_time_acceleration_key);
	set_event(KEY_MINUS, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, decrease_time_acceleration_key);
	set_event(KEY_P, MODIFIER_NONE, KEY_STATE_DOWN, toggle_time_acceleration_pause_key);
}
}

void set_ui_events(void)
{
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_program_exit);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_left_mouse_button);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_right_mouse_button);
}

void set_flight_events(void)
{
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_left_mouse_button);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_right_mouse_button);
	// Leaving the game or the program acts on release of the key, unlike the display and message
	// keys, which act on the press.
	set_event(KEY_Q, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_game_exit);
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_program_exit);
	set_event(KEY_ENTER, MODIFIER_NONE, KEY_STATE_DOWN, toggle_flight_display_mode_key);
	set_time_acceleration_keys();
	set_event(KEY_TAB, MODIFIER_NONE, KEY_STATE_DOWN, open_message_menu);
	set_event(KEY_TAB, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, recall_received_message);
	// A key bound later takes precedence over an earlier binding of the same key, so this call's
	// place at the end matters.
	set_user_defined_key_events();
}

void set_demo_events(void)
{
	set_event(KEY_ESCAPE, MODIFIER_NONE, KEY_STATE_UP, request_game_exit);
	set_event(KEY_Q, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_game_exit);
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_program_exit);
	set_time_acceleration_keys();
	set_flight_demo_view_events();
}
