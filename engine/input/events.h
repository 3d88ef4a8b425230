#pragma once
// Events: the event ring, the event table, event sets and text entry.
//
// The window thread queues key and mouse events, the application thread queues
// joystick button events; only the application thread takes events off the ring and
// runs handlers.

#include <cstdint>

#include "engine/platform/scan_codes.h"

enum input_event_types
{
	INPUT_EVENT_NONE,
	INPUT_EVENT_KEY,
	INPUT_EVENT_MOUSE_BUTTON,
	INPUT_EVENT_MOUSE_MOVE,
	INPUT_EVENT_JOYSTICK_BUTTON,
	INPUT_EVENT_JOYSTICK_ACTION,
	INPUT_EVENT_IGNORED,
	NUM_INPUT_EVENT_TYPES
};

extern const char *input_event_type_names[NUM_INPUT_EVENT_TYPES + 1];

enum key_states
{
	KEY_STATE_NONE,
	KEY_STATE_UP,
	KEY_STATE_DOWN,
	KEY_STATE_EITHER,
	NUM_KEY_STATES
};

extern const char *key_state_names[NUM_KEY_STATES + 1];

enum modifier_types
{
	MODIFIER_NONE,
	MODIFIER_LEFT_SHIFT,
	MODIFIER_LEFT_CONTROL,
	MODIFIER_LEFT_ALT,
	MODIFIER_RIGHT_SHIFT,
	MODIFIER_RIGHT_CONTROL,
	MODIFIER_RIGHT_ALT,
	MODIFIER_MOUSE_LEFT_BUTTON,
	MODIFIER_MOUSE_RIGHT_BUTTON,
	NUM_MODIFIER_TYPES
};

extern const char *modifier_type_names[NUM_MODIFIER_TYPES + 1];

// Rows of the event table beyond the 256 scan codes.
enum
{
	MOUSE_LEFT_BUTTON = 256,
	MOUSE_RIGHT_BUTTON = 257,
	MOUSE_MOVE = 258,
	MOUSE_MOVE_UP = 259,
	MOUSE_MOVE_DOWN = 260,
	MOUSE_MOVE_LEFT = 261,
	MOUSE_MOVE_RIGHT = 262,
	JOYSTICK_BUTTON_ROW = 265,   // + button number 0..31
	NUM_JOYSTICK_BUTTON_ROWS = 32,
	NUM_EVENT_ROWS = 297,
	EVENT_QUEUE_SIZE = 256,
};

// Fields a kind of event does not use are 0.
struct input_event
{
	std::int32_t type;
	std::uint8_t modifier;   // written by the dispatch
	std::uint8_t joystick;
	// scan code: a right-hand shift, control or alt is queued as the left-hand key, and a
	// handler sees the row it is bound to
	std::uint8_t key;
	std::int16_t state;      // KEY_STATE_UP or KEY_STATE_DOWN
	std::int16_t button;     // row: mouse button or joystick button
	std::int16_t dx;
	std::int16_t dy;
	// mouse buttons: where the pointer was when the button changed, since the queue is
	// drained later and the pointer may have moved on by then
	std::int16_t x;
	std::int16_t y;
	// keys: the scan code as the keyboard reported it, so that a key set may bind the
	// right-hand shift, control and alt apart from the left-hand ones
	std::uint8_t device_key;
};

using event_handler = void (*)(input_event *event);
using event_set_function = void (*)(void);

struct event_table_entry
{
	std::uint8_t active;
	std::uint8_t last_state;
	std::uint8_t wanted_state;
	event_handler handler;
};

extern event_table_entry event_table[NUM_EVENT_ROWS][NUM_MODIFIER_TYPES];

// Bit n set: modifier column n is held. Each shift, control and alt key holds its own
// column; a press reaches the left-hand column of a right-hand key held, and the
// right-hand column's entry first when that one is bound, so that a key set binds the
// right-hand keys where it names them and the left-hand columns serve both hands.
extern int modifier_mask;

// ---- the ring and the table ----
void initialise_events(void);
void clear_event_table(void);

// The event's key is the left-hand one for a right-hand shift, control or alt.
void queue_key_event(int scan_code, int state);
void queue_mouse_button_event(int row, int state);
void queue_mouse_move_event(int dx, int dy);
void queue_joystick_button_event(int joystick, int button, int state);

int get_next_event(input_event *event);
int get_number_of_pending_events(void);

void set_event(int row, int modifier, int wanted_state, event_handler handler);

void process_events(void);
void release_all_events(void);

// Window thread: asks process_events to run release_all_events on the application
// thread before its next drain (handlers never run on the window thread).
void request_release_all_events(void);

// ---- event sets ----
enum event_set_kinds
{
	EVENT_SET_REPLACING,
	EVENT_SET_ADDING,
	NUM_EVENT_SET_KINDS
};

extern const char *event_set_kind_names[NUM_EVENT_SET_KINDS + 1];

void initialise_event_sets(void);
void deinitialise_event_sets(void);
void push_event_set(event_set_function setup, const char *name);
void push_event_overlay(event_set_function setup, const char *name);
void push_empty_event_set(void);
void pop_event_set(event_set_function setup);
// Takes the set pushed with that set-up function out wherever it sits on the stack (the
// sets above it stay) and rebuilds the table; nothing when it is not on the stack.
void remove_event_set(event_set_function setup);
void pop_event_sets_to_empty_set(void);

// The set-up function of the set on top (none when the stack is empty or the top
// set has none); the flight display, the comms join and the game exit test it.
event_set_function get_top_event_set_function(void);
const char *get_top_event_set_name(void);
// The set-up function of the newest replacing set, the one the overlays above it add to.
event_set_function get_active_base_event_set_function(void);
int get_number_of_event_sets(void);

// ---- text entry ----
using alpha_character_function = void (*)(int character);
using alpha_end_function = void (*)(int scan_code);

void set_alpha_event_functions(alpha_character_function character_function, alpha_end_function end_function, alpha_end_function abort_function);
void set_alpha_events(void);
