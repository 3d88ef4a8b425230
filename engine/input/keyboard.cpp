// The keyboard, read as buffered device data or, for debugging, as window messages.

#include "engine/input/keyboard.h"

#include "engine/input/devices.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/shell.h"

// Feeds key presses into the event queue and answers whether a key is down now. Setup picks one of
// two sources: an acquired device whose buffer is read in batches, or window messages, whose
// virtual keys are turned into scan codes through a table. Both end in queue_key_event, so code
// that takes events need not know which source is in use. Asking for a key's present state goes
// through keyboard_state instead, and the waiting functions take events straight from the queue.
std::uint8_t keyboard_state[NUM_KEYBOARD_KEYS];

namespace {

// Several virtual keys may share a scan code: 16 and 160 both give the left shift. The search runs
// by virtual key, so that side has to stay unique; a second entry for the same one would never be
// reached.
struct virtual_key_pair
{
	std::uint8_t virtual_key;
	std::uint8_t scan_code;
};

// The window's virtual keys (numbers of their own) to scan codes.
const virtual_key_pair virtual_key_pairs[] = {
	{8, KEY_BACKSPACE}, {9, KEY_TAB}, {13, KEY_ENTER}, {16, KEY_LEFT_SHIFT}, {17, KEY_LEFT_CONTROL},
	{18, KEY_LEFT_ALT}, {20, KEY_CAPS_LOCK}, {27, KEY_ESCAPE}, {32, KEY_SPACE}, {33, KEY_PAGE_UP},
	{34, KEY_PAGE_DOWN}, {35, KEY_END}, {36, KEY_HOME}, {37, KEY_LEFT_ARROW}, {38, KEY_UP_ARROW},
	{39, KEY_RIGHT_ARROW}, {40, KEY_DOWN_ARROW}, {45, KEY_INSERT}, {46, KEY_DELETE}, {48, KEY_0},
	{49, KEY_1}, {50, KEY_2}, {51, KEY_3}, {52, KEY_4}, {53, KEY_5}, {54, KEY_6}, {55, KEY_7},
	{56, KEY_8}, {57, KEY_9}, {65, KEY_A}, {66, KEY_B}, {67, KEY_C}, {68, KEY_D}, {69, KEY_E},
	{70, KEY_F}, {71, KEY_G}, {72, KEY_H}, {73, KEY_I}, {74, KEY_J}, {75, KEY_K}, {76, KEY_L},
	{77, KEY_M}, {78, KEY_N}, {79, KEY_O}, {80, KEY_P}, {81, KEY_Q}, {82, KEY_R}, {83, KEY_S},
	{84, KEY_T}, {85, KEY_U}, {86, KEY_V}, {87, KEY_W}, {88, KEY_X}, {89, KEY_Y}, {90, KEY_Z},
	{96, KEY_NUMPAD_0}, {97, KEY_NUMPAD_1}, {98, KEY_NUMPAD_2}, {99, KEY_NUMPAD_3},
	{100, KEY_NUMPAD_4}, {101, KEY_NUMPAD_5}, {102, KEY_NUMPAD_6}, {103, KEY_NUMPAD_7},
	{104, KEY_NUMPAD_8}, {105, KEY_NUMPAD_9}, {106, KEY_NUMPAD_MULTIPLY}, {107, KEY_NUMPAD_PLUS},
	{109, KEY_NUMPAD_MINUS}, {110, KEY_NUMPAD_FULL_STOP}, {111, KEY_NUMPAD_DIVIDE}, {112, KEY_F1},
	{113, KEY_F2}, {114, KEY_F3}, {115, KEY_F4}, {116, KEY_F5}, {117, KEY_F6}, {118, KEY_F7},
	{119, KEY_F8}, {120, KEY_F9}, {121, KEY_F10}, {122, KEY_F11}, {123, KEY_F12}, {124, KEY_F13},
	{125, KEY_F14}, {126, KEY_F15}, {144, KEY_NUM_LOCK}, {145, KEY_SCROLL_LOCK},
	{160, KEY_LEFT_SHIFT}, {161, KEY_RIGHT_SHIFT}, {162, KEY_LEFT_CONTROL},
	{163, KEY_RIGHT_CONTROL}, {164, KEY_LEFT_ALT}, {165, KEY_RIGHT_ALT}, {187, KEY_EQUALS},
	{188, KEY_COMMA}, {189, KEY_MINUS}, {190, KEY_STOP}, {219, KEY_LEFT_BRACKET},
	{221, KEY_RIGHT_BRACKET},
};

// Registered only once a keyboard device exists, so window-message mode never comes here. Releases
// made while the device is unacquired do not reach the buffer, hence the request on return;
// without it a key could stay down.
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
	// For key messages a is the virtual key and b is unused; for a mouse move a and b are the
	// position. Button messages use neither.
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

// Call before any other function here. A keyboard that cannot be created leaves the state all zero
// and no activate function registered.
void initialise_keyboard(int mode)
{
	for (std::uint8_t &key : keyboard_state)
		key = 0;
	if (mode == INPUT_MODE_WINDOW_MESSAGES)
	{
		// This mode creates no device: input arrives through window_input alone.
		platform_set_window_input_function(window_input);
		return;
	}
	// without a keyboard the game still runs
	if (platform_create_keyboard(KEYBOARD_BUFFER_SIZE, read_keyboard_buffer) != PLATFORM_INPUT_OK)
		return;
	register_activate_function(keyboard_activate);
	// The device must be acquired before its state can be read, so the order of these two calls
	// matters.
	platform_acquire_keyboard();
	platform_read_keyboard_state(keyboard_state);
}

void release_keyboard(void)
{
	// Both calls are made whichever mode was set up.
	platform_set_window_input_function(nullptr);
	platform_release_keyboard();
}

// Queues items in the order they were read, so a quick press and release stay in sequence. An
// overflow still delivers items and asks for another read; any other failure ends the call,
// leaving events already queued in place.
void read_keyboard_buffer(void)
{
	// the device stays acquired while the window is active, so no acquire here
	platform_input_item items[DEVICE_READ_BATCH_SIZE];
	int result;
	do
	{
		// Set afresh for each read, so an earlier batch's count cannot be carried over.
		int count = 0;
		result = platform_read_keyboard_buffer(items, DEVICE_READ_BATCH_SIZE, &count);
		if (result != PLATFORM_INPUT_OK && result != PLATFORM_INPUT_BUFFER_OVERFLOW)
			return;
		for (int i = 0; i < count; i++)
			queue_key_event(items[i].offset, (items[i].data & PLATFORM_KEY_DOWN) ? KEY_STATE_DOWN : KEY_STATE_UP);
	}
	while (result == PLATFORM_INPUT_BUFFER_OVERFLOW);
}

// A linear search: virtual key 65 gives KEY_A, and a number not in the table gives 0.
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
	// Device mode refreshes the whole array on each call, and a failed read counts as the key
	// being up.
	if (input_mode == INPUT_MODE_DIRECT_INPUT && platform_read_keyboard_state(keyboard_state) != PLATFORM_INPUT_OK)
		return 0;
	return keyboard_state[scan_code] != 0;
}

// Blocks until a key goes down. Events taken on the way, releases included, are dropped and reach
// no handler.
int wait_for_any_key_press(void)
{
	for (;;)
	{
		input_event event;
		while (get_next_event(&event))
			if (event.type == INPUT_EVENT_KEY && event.state == KEY_STATE_DOWN)
				return event.key;
		platform_park_if_exiting();
		// The short sleep keeps an idle wait from using a whole processor core.
		platform_sleep_milliseconds(1);
	}
}

// Presses of other keys are consumed and lost while waiting.
void wait_for_key_press(int scan_code)
{
	while (wait_for_any_key_press() != scan_code)
	{
	}
}
