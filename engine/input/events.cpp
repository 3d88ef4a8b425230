// The event ring both threads write to, the event table and its dispatch.

#include "engine/input/events.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/input/mouse.h"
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

int get_modifier_column(int scan_code)
{
	switch (scan_code)
	{
		case KEY_LEFT_SHIFT: return MODIFIER_LEFT_SHIFT;
		case KEY_LEFT_CONTROL: return MODIFIER_LEFT_CONTROL;
		case KEY_LEFT_ALT: return MODIFIER_LEFT_ALT;
		case KEY_RIGHT_SHIFT: return MODIFIER_RIGHT_SHIFT;
		case KEY_RIGHT_CONTROL: return MODIFIER_RIGHT_CONTROL;
		case KEY_RIGHT_ALT: return MODIFIER_RIGHT_ALT;
		default: return -1;
	}
}

// A column is served when its modifier is held, column 0 when none is, and every
// column on a release so that a key lets go wherever it was pressed.
bool column_visited(int column, int state)
{
	return (modifier_mask & (1 << column)) || (column == MODIFIER_NONE && modifier_mask == 0) || state == KEY_STATE_UP;
}

bool wanted(const event_table_entry &entry, int state)
{
	return entry.wanted_state == state || entry.wanted_state == KEY_STATE_EITHER;
}

// Keys and joystick buttons fire on a change of state only.
void dispatch_row(int row, input_event *event)
{
	for (int column = 0; column < NUM_MODIFIER_TYPES; column++)
	{
		if (!column_visited(column, event->state))
			continue;
		event_table_entry &entry = event_table[row][column];
		if (entry.active && entry.last_state != event->state)
		{
			entry.last_state = (std::uint8_t)event->state;
			if (wanted(entry, event->state) && entry.handler)
			{
				event->modifier = (std::uint8_t)column;
				entry.handler(event);
			}
		}
	}
}

void dispatch_key_event(input_event *event)
{
	int column = get_modifier_column(event->key);
	if (column >= 0)
	{
		if (event->state == KEY_STATE_DOWN)
		{
			modifier_mask |= 1 << column;
		}
		else
		{
			// keys held with this modifier are let go with it
			for (int row = 0; row < NUM_EVENT_ROWS; row++)
			{
				event_table_entry &entry = event_table[row][column];
				if (entry.active && entry.last_state != KEY_STATE_UP)
				{
					entry.last_state = KEY_STATE_UP;
					if ((entry.wanted_state & KEY_STATE_UP) && entry.handler)
					{
						event->modifier = (std::uint8_t)column;
						entry.handler(event);
					}
				}
			}
			modifier_mask &= ~(1 << column);
		}
	}
	dispatch_row(event->key, event);
}

void dispatch_joystick_event(input_event *event)
{
	if (event->button < JOYSTICK_BUTTON_ROW || event->button >= NUM_EVENT_ROWS)
		return;
	dispatch_row(event->button, event);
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
		const event_table_entry &entry = event_table[event->button][column];
		if (entry.active && wanted(entry, event->state) && entry.handler)
		{
			entry.handler(event);
			return;
		}
	}
}

void dispatch_mouse_move_event(input_event *event)
{
	int column = 0;
	if (modifier_mask != 0)
		while (column < NUM_MODIFIER_TYPES - 1 && !(modifier_mask & (1 << column)))
			column++;

	int x_row = event->dx < 0 ? MOUSE_MOVE_LEFT : event->dx > 0 ? MOUSE_MOVE_RIGHT : -1;
	int y_row = event->dy < 0 ? MOUSE_MOVE_UP : event->dy > 0 ? MOUSE_MOVE_DOWN : -1;
	bool x_handled = false;
	if (x_row >= 0)
	{
		const event_table_entry &entry = event_table[x_row][column];
		if (entry.active && entry.handler)
		{
			entry.handler(event);
			x_handled = true;
		}
	}
	if (y_row >= 0)
	{
		const event_table_entry &entry = event_table[y_row][column];
		if (entry.active && entry.handler)
		{
			entry.handler(event);
			return;
		}
	}
	if (!x_handled)
	{
		const event_table_entry &entry = event_table[MOUSE_MOVE][column];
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
	// the game knows one shift, one control and one alt
	if (scan_code == KEY_RIGHT_SHIFT)
		scan_code = KEY_LEFT_SHIFT;
	else if (scan_code == KEY_RIGHT_CONTROL)
		scan_code = KEY_LEFT_CONTROL;
	else if (scan_code == KEY_RIGHT_ALT)
		scan_code = KEY_LEFT_ALT;
	input_event event = {};
	event.type = INPUT_EVENT_KEY;
	event.key = (std::uint8_t)scan_code;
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
