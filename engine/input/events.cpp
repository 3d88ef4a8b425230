// The event ring both threads write to, the event table and its dispatch.

#include "engine/input/events.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/input/mouse.h"
#include "engine/platform/input.h"
#include "engine/system/fatal.h"

const char *input_event_type_names[NUM_INPUT_EVENT_TYPES + 1] = {
	"INPUT_EVENT_NONE", "INPUT_EVENT_KEY", "INPUT_EVENT_MOUSE_BUTTON", "INPUT_EVENT_MOUSE_MOVE",
	"INPUT_EVENT_JOYSTICK_BUTTON", "INPUT_EVENT_JOYSTICK_ACTION", "INPUT_EVENT_IGNORED",
	"NUM_INPUT_EVENT_TYPES",
};

const char *key_state_names[NUM_KEY_STATES + 1] = {
	"KEY_STATE_NONE", "KEY_STATE_UP", "KEY_STATE_DOWN", "KEY_STATE_EITHER", "NUM_KEY_STATES",
};

const char *modifier_type_names[NUM_MODIFIER_TYPES + 1] = {
	"MODIFIER_NONE", "MODIFIER_LEFT_SHIFT", "MODIFIER_LEFT_CONTROL", "MODIFIER_LEFT_ALT",
	"MODIFIER_RIGHT_SHIFT", "MODIFIER_RIGHT_CONTROL", "MODIFIER_RIGHT_ALT",
	"MODIFIER_MOUSE_LEFT_BUTTON", "MODIFIER_MOUSE_RIGHT_BUTTON", "NUM_MODIFIER_TYPES",
};

event_table_entry event_table[NUM_EVENT_ROWS][NUM_MODIFIER_TYPES];
int modifier_mask;

namespace {

// Both threads add; the lock makes each add and each remove one step.
std::mutex event_queue_lock;
input_event event_queue[EVENT_QUEUE_SIZE];
int event_queue_write_index;
int event_queue_read_index;
int number_of_queued_events;

std::atomic<bool> release_all_events_wanted{false};

void add_event(const input_event &event)
{
	std::lock_guard<std::mutex> g(event_queue_lock);
	if (number_of_queued_events >= EVENT_QUEUE_SIZE)
		return;
	event_queue[event_queue_write_index] = event;
	event_queue_write_index = (event_queue_write_index + 1) % EVENT_QUEUE_SIZE;
	number_of_queued_events++;
}

std::int16_t clamp_to_int16(int value)
{
	return (std::int16_t)std::clamp(value, -32768, 32767);
}

// The shift, control and alt keys with their columns.
struct modifier_key
{
	int left_key, right_key;
	int left_column, right_column;
};

const modifier_key modifier_keys[] = {
	{KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, MODIFIER_LEFT_SHIFT, MODIFIER_RIGHT_SHIFT},
	{KEY_LEFT_CONTROL, KEY_RIGHT_CONTROL, MODIFIER_LEFT_CONTROL, MODIFIER_RIGHT_CONTROL},
	{KEY_LEFT_ALT, KEY_RIGHT_ALT, MODIFIER_LEFT_ALT, MODIFIER_RIGHT_ALT},
};

const int right_hand_bits = (1 << MODIFIER_RIGHT_SHIFT) | (1 << MODIFIER_RIGHT_CONTROL) | (1 << MODIFIER_RIGHT_ALT);
const int left_to_right_shift = MODIFIER_RIGHT_SHIFT - MODIFIER_LEFT_SHIFT;

bool held(int column)
{
	return (modifier_mask & (1 << column)) != 0;
}

// The game knows one shift, one control and one alt: a right-hand key stands for the
// left-hand one.
int get_left_hand_key(int scan_code)
{
	for (const modifier_key &m : modifier_keys)
		if (scan_code == m.right_key)
			return m.left_key;
	return scan_code;
}

// The column a shift, control or alt key holds, -1 for other keys.
int get_modifier_column(int scan_code)
{
	for (const modifier_key &m : modifier_keys)
	{
		if (scan_code == m.left_key)
			return m.left_column;
		if (scan_code == m.right_key)
			return m.right_column;
	}
	return -1;
}

bool is_right_hand_column(int column)
{
	return column >= MODIFIER_RIGHT_SHIFT && column <= MODIFIER_RIGHT_ALT;
}

// The columns a press reaches: a right-hand key held holds the left-hand column too.
int get_pressed_columns(void)
{
	return (modifier_mask & ~right_hand_bits) | ((modifier_mask & right_hand_bits) >> left_to_right_shift);
}

// A column is served when its modifier is held, column 0 when none is, and every
// column on a release so that a key lets go wherever it was pressed.
bool column_visited(int column, int state)
{
	int columns = get_pressed_columns();
	return (columns & (1 << column)) || (column == MODIFIER_NONE && columns == 0) || state == KEY_STATE_UP;
}

// The column whose entry of a row a visited column reaches: the right-hand column's when
// its key is held and the entry is bound, else the column itself.
int get_held_column(int row, int column)
{
	if (column >= MODIFIER_LEFT_SHIFT && column <= MODIFIER_LEFT_ALT)
	{
		int right = column + left_to_right_shift;
		if (held(right) && event_table[row][right].active)
			return right;
	}
	return column;
}

bool wanted(const event_table_entry &entry, int state)
{
	return entry.wanted_state == state || entry.wanted_state == KEY_STATE_EITHER;
}

// Keys and joystick buttons fire on a change of state only.
void serve_entry(event_table_entry &entry, int row, int column, input_event *event)
{
	if (entry.active && entry.last_state != event->state)
	{
		entry.last_state = (std::uint8_t)event->state;
		if (wanted(entry, event->state) && entry.handler)
		{
			event->key = (std::uint8_t)(row < NUM_SCAN_CODES ? row : event->key);
			event->modifier = (std::uint8_t)column;
			entry.handler(event);
		}
	}
}

// device_row is the key as pressed, row the one the game knows it as: a press reaches
// the first bound of the right-hand row, then the left-hand row, in each column held; a
// release reaches both rows in every column.
void dispatch_row(int device_row, int row, input_event *event)
{
	for (int column = 0; column < NUM_MODIFIER_TYPES; column++)
	{
		if (!column_visited(column, event->state))
			continue;
		if (event->state == KEY_STATE_UP)
		{
			if (device_row != row)
				serve_entry(event_table[device_row][column], device_row, column, event);
			serve_entry(event_table[row][column], row, column, event);
			continue;
		}
		int served_row = device_row;
		int served_column = get_held_column(device_row, column);
		if (!event_table[served_row][served_column].active && device_row != row)
		{
			served_row = row;
			served_column = get_held_column(row, column);
		}
		serve_entry(event_table[served_row][served_column], served_row, served_column, event);
	}
}

// Keys held with a modifier are let go with it.
void release_modifier_column(int column, input_event *event)
{
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
	{
		event_table_entry &entry = event_table[row][column];
		if (entry.active && entry.last_state != KEY_STATE_UP)
		{
			entry.last_state = KEY_STATE_UP;
			if ((entry.wanted_state & KEY_STATE_UP) && entry.handler)
			{
				// the modifier key's own event, with its right-hand code where that row is bound
				event->key = (std::uint8_t)(row == event->device_key ? row : get_left_hand_key(event->device_key));
				event->modifier = (std::uint8_t)column;
				entry.handler(event);
			}
		}
	}
}

void dispatch_key_event(input_event *event)
{
	int device_key = event->device_key;
	int column = get_modifier_column(device_key);
	if (column >= 0)
	{
		if (event->state == KEY_STATE_DOWN)
		{
			modifier_mask |= 1 << column;
		}
		else
		{
			// a left-hand column stays while the other hand's key holds it
			if (is_right_hand_column(column))
			{
				release_modifier_column(column, event);
				if (!held(column - left_to_right_shift))
					release_modifier_column(column - left_to_right_shift, event);
			}
			else if (!held(column + left_to_right_shift))
			{
				release_modifier_column(column, event);
			}
			modifier_mask &= ~(1 << column);
		}
	}
	dispatch_row(device_key, event->key, event);
}

void dispatch_joystick_event(input_event *event)
{
	if (event->button < JOYSTICK_BUTTON_ROW || event->button >= NUM_EVENT_ROWS)
		return;
	dispatch_row(event->button, event->button, event);
}

void dispatch_mouse_button_event(input_event *event)
{
	int bit = 1 << (event->button == MOUSE_LEFT_BUTTON ? MODIFIER_MOUSE_LEFT_BUTTON : MODIFIER_MOUSE_RIGHT_BUTTON);
	for (int column = 0; column < NUM_MODIFIER_TYPES; column++)
	{
		if (!column_visited(column, event->state))
			continue;
		if (event->state == KEY_STATE_DOWN)
			modifier_mask |= bit;
		else
			modifier_mask &= ~bit;
		// buttons fire on every matching press or release, at most one handler
		const event_table_entry &entry = event_table[event->button][get_held_column(event->button, column)];
		if (entry.active && wanted(entry, event->state) && entry.handler)
		{
			entry.handler(event);
			return;
		}
	}
}

void dispatch_mouse_move_event(input_event *event)
{
	int columns = get_pressed_columns();
	int column = 0;
	if (columns != 0)
		while (column < NUM_MODIFIER_TYPES - 1 && !(columns & (1 << column)))
			column++;

	int x_row = event->dx < 0 ? MOUSE_MOVE_LEFT : event->dx > 0 ? MOUSE_MOVE_RIGHT : -1;
	int y_row = event->dy < 0 ? MOUSE_MOVE_UP : event->dy > 0 ? MOUSE_MOVE_DOWN : -1;
	bool x_handled = false;
	if (x_row >= 0)
	{
		const event_table_entry &entry = event_table[x_row][get_held_column(x_row, column)];
		if (entry.active && entry.handler)
		{
			entry.handler(event);
			x_handled = true;
		}
	}
	if (y_row >= 0)
	{
		const event_table_entry &entry = event_table[y_row][get_held_column(y_row, column)];
		if (entry.active && entry.handler)
		{
			entry.handler(event);
			return;
		}
	}
	if (!x_handled)
	{
		const event_table_entry &entry = event_table[MOUSE_MOVE][get_held_column(MOUSE_MOVE, column)];
		if (entry.active && entry.handler)
			entry.handler(event);
	}
}

}  // namespace

void initialise_events(void)
{
	{
		std::lock_guard<std::mutex> g(event_queue_lock);
		event_queue_write_index = 0;
		event_queue_read_index = 0;
		number_of_queued_events = 0;
	}
	release_all_events_wanted = false;
	modifier_mask = 0;
	clear_event_table();
}

void clear_event_table(void)
{
	std::memset(event_table, 0, sizeof(event_table));
}

void queue_key_event(int scan_code, int state)
{
	input_event event = {};
	event.type = INPUT_EVENT_KEY;
	event.key = (std::uint8_t)get_left_hand_key(scan_code);
	event.device_key = (std::uint8_t)scan_code;
	event.state = (std::int16_t)state;
	add_event(event);
}

void queue_mouse_button_event(int row, int state)
{
	input_event event = {};
	event.type = INPUT_EVENT_MOUSE_BUTTON;
	event.button = (std::int16_t)row;
	event.state = (std::int16_t)state;
	event.x = (std::int16_t)get_mouse_x();
	event.y = (std::int16_t)get_mouse_y();
	add_event(event);
}

void queue_mouse_move_event(int dx, int dy)
{
	input_event event = {};
	event.type = INPUT_EVENT_MOUSE_MOVE;
	event.dx = clamp_to_int16(dx);
	event.dy = clamp_to_int16(dy);
	add_event(event);
}

void queue_joystick_button_event(int joystick, int button, int state)
{
	input_event event = {};
	event.type = INPUT_EVENT_JOYSTICK_BUTTON;
	event.joystick = (std::uint8_t)joystick;
	event.button = (std::int16_t)(JOYSTICK_BUTTON_ROW + button);
	event.state = (std::int16_t)state;
	add_event(event);
}

int get_next_event(input_event *event)
{
	std::lock_guard<std::mutex> g(event_queue_lock);
	if (number_of_queued_events == 0)
		return 0;
	*event = event_queue[event_queue_read_index];
	event_queue_read_index = (event_queue_read_index + 1) % EVENT_QUEUE_SIZE;
	number_of_queued_events--;
	return 1;
}

int get_number_of_pending_events(void)
{
	std::lock_guard<std::mutex> g(event_queue_lock);
	return number_of_queued_events;
}

void set_event(int row, int modifier, int wanted_state, event_handler handler)
{
	// rows and columns come from key files too
	if (row < 0 || row >= NUM_EVENT_ROWS || modifier < 0 || modifier >= NUM_MODIFIER_TYPES)
		return;
	event_table_entry &entry = event_table[row][modifier];
	entry.active = 1;
	entry.last_state = KEY_STATE_UP;
	entry.wanted_state = (std::uint8_t)wanted_state;
	entry.handler = handler;
}

void request_release_all_events(void)
{
	release_all_events_wanted = true;
}

void process_events(void)
{
	if (release_all_events_wanted.exchange(false))
		release_all_events();

	input_event event;
	while (get_next_event(&event))
	{
		switch (event.type)
		{
			case INPUT_EVENT_KEY:
				dispatch_key_event(&event);
				break;
			case INPUT_EVENT_MOUSE_BUTTON:
				if (get_mouse_pointer_on())
					dispatch_mouse_button_event(&event);
				break;
			case INPUT_EVENT_MOUSE_MOVE:
				if (get_mouse_pointer_on())
					dispatch_mouse_move_event(&event);
				break;
			case INPUT_EVENT_JOYSTICK_BUTTON:
			case INPUT_EVENT_JOYSTICK_ACTION:
				dispatch_joystick_event(&event);
				break;
			case INPUT_EVENT_IGNORED:
				break;
			default:
				report_fatal_error("EVENT: Error in process_events, unknown event %d", event.type);
		}
	}
	platform_note_input_handled();
}

void release_all_events(void)
{
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
	{
		for (int column = 0; column < NUM_MODIFIER_TYPES; column++)
		{
			event_table_entry &entry = event_table[row][column];
			if (entry.active && entry.last_state == KEY_STATE_DOWN && (entry.wanted_state & KEY_STATE_UP) && entry.handler)
			{
				entry.last_state = KEY_STATE_NONE;
				input_event up = {};
				up.state = KEY_STATE_UP;
				entry.handler(&up);
			}
		}
	}
}
