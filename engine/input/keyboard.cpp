// The keyboard, read as buffered device data or, for debugging, as window messages.

#include "engine/input/keyboard.h"

#include "engine/input/devices.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/system/shell.h"

std::uint8_t keyboard_state[NUM_KEYBOARD_KEYS];

namespace {

struct virtual_key_pair
{
	std::uint8_t virtual_key;
	std::uint8_t scan_code;
};

const virtual_key_pair virtual_key_pairs[] = {
	{8, 14}, {9, 15}, {13, 28}, {16, 42}, {17, 29}, {18, 56}, {20, 58}, {27, 1}, {32, 57},
	{33, 201}, {34, 209}, {35, 207}, {36, 199}, {37, 203}, {38, 200}, {39, 205}, {40, 208},
	{45, 210}, {46, 211}, {48, 11},
	{49, 2}, {50, 3}, {51, 4}, {52, 5}, {53, 6}, {54, 7}, {55, 8}, {56, 9}, {57, 10},
	{65, 30}, {66, 48}, {67, 46}, {68, 32}, {69, 18}, {70, 33}, {71, 34}, {72, 35}, {73, 23},
	{74, 36}, {75, 37}, {76, 38}, {77, 50}, {78, 49}, {79, 24}, {80, 25}, {81, 16}, {82, 19},
	{83, 31}, {84, 20}, {85, 22}, {86, 47}, {87, 17}, {88, 45}, {89, 21}, {90, 44},
	{96, 82}, {97, 79}, {98, 80}, {99, 81}, {100, 75}, {101, 76}, {102, 77}, {103, 71},
	{104, 72}, {105, 73}, {106, 55}, {107, 78}, {109, 74}, {110, 83}, {111, 181},
	{112, 59}, {113, 60}, {114, 61}, {115, 62}, {116, 63}, {117, 64}, {118, 65}, {119, 66},
	{120, 67}, {121, 68}, {122, 87}, {123, 88}, {124, 100}, {125, 101}, {126, 102},
	{144, 69}, {145, 70}, {160, 42}, {161, 54}, {162, 29}, {163, 157}, {164, 56}, {165, 184},
	{187, 13}, {188, 51}, {189, 12}, {190, 149}, {219, 26}, {221, 27},
};

void keyboard_activate(int active)
{
	if (active)
	{
		platform_acquire_keyboard();
		// keys let go while away are released by the application thread
		request_release_all_events();
	}
	else
	{
		platform_unacquire_keyboard();
	}
}

// Window thread: keys and mouse in window-message mode.
void window_input(int input, int a, int b)
{
	switch (input)
	{
		case PLATFORM_WINDOW_KEY_DOWN: queue_key_event(get_virtual_key_scan_code(a), KEY_STATE_DOWN); break;
		case PLATFORM_WINDOW_KEY_UP: queue_key_event(get_virtual_key_scan_code(a), KEY_STATE_UP); break;
		case PLATFORM_WINDOW_MOUSE_MOVE: handle_window_mouse_move(a, b); break;
		case PLATFORM_WINDOW_LEFT_BUTTON_DOWN: queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_DOWN); break;
		case PLATFORM_WINDOW_LEFT_BUTTON_UP: queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_UP); break;
		case PLATFORM_WINDOW_RIGHT_BUTTON_DOWN: queue_mouse_button_event(MOUSE_RIGHT_BUTTON, KEY_STATE_DOWN); break;
		case PLATFORM_WINDOW_RIGHT_BUTTON_UP: queue_mouse_button_event(MOUSE_RIGHT_BUTTON, KEY_STATE_UP); break;
		default: break;
	}
}

}  // namespace

void initialise_keyboard(int mode)
{
	for (std::uint8_t &key : keyboard_state)
		key = 0;
	if (mode == INPUT_MODE_WINDOW_MESSAGES)
	{
		platform_set_window_input_function(window_input);
		return;
	}
	// without a keyboard the game still runs
	if (platform_create_keyboard(KEYBOARD_BUFFER_SIZE, read_keyboard_buffer) != PLATFORM_INPUT_OK)
		return;
	register_activate_function(keyboard_activate);
	platform_acquire_keyboard();
	platform_read_keyboard_state(keyboard_state);
}

void release_keyboard(void)
{
	platform_set_window_input_function(nullptr);
	platform_release_keyboard();
}

void read_keyboard_buffer(void)
{
	// the device stays acquired while the window is active, so no acquire here
	platform_input_item items[DEVICE_READ_BATCH_SIZE];
	int result;
	do
	{
		int count = 0;
		result = platform_read_keyboard_buffer(items, DEVICE_READ_BATCH_SIZE, &count);
		if (result != PLATFORM_INPUT_OK && result != PLATFORM_INPUT_BUFFER_OVERFLOW)
			return;
		for (int i = 0; i < count; i++)
			queue_key_event(items[i].offset, (items[i].data & PLATFORM_KEY_DOWN) ? KEY_STATE_DOWN : KEY_STATE_UP);
	}
	while (result == PLATFORM_INPUT_BUFFER_OVERFLOW);
}

int get_virtual_key_scan_code(int virtual_key)
{
	for (const virtual_key_pair &p : virtual_key_pairs)
		if (p.virtual_key == virtual_key)
			return p.scan_code;
	return 0;
}

int check_key_down(int scan_code)
{
	if (scan_code < 0 || scan_code >= NUM_KEYBOARD_KEYS)
		return 0;
	if (input_mode == INPUT_MODE_DIRECT_INPUT && platform_read_keyboard_state(keyboard_state) != PLATFORM_INPUT_OK)
		return 0;
	return keyboard_state[scan_code] != 0;
}

int wait_for_any_key_press(void)
{
	for (;;)
	{
		input_event event;
		while (get_next_event(&event))
			if (event.type == INPUT_EVENT_KEY && event.state == KEY_STATE_DOWN)
				return event.key;
		platform_park_if_exiting();
		platform_sleep_milliseconds(1);
	}
}

void wait_for_key_press(int scan_code)
{
	while (wait_for_any_key_press() != scan_code)
	{
	}
}
