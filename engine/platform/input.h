#pragma once
// Keyboard, mouse and joysticks as the input module reads them. No SDL type here.
//
// Keyboard and mouse are devices with a buffer of items that the window thread fills
// from SDL events; when data waits, the device's notify function runs on the window
// thread (after the SDL events queued before it), like a device notification.
// Keys are scan codes 0-255 (extended keys + 0x80); repeats never reach a buffer.

#include <cstdint>

enum platform_input_results
{
	PLATFORM_INPUT_OK,
	PLATFORM_INPUT_BUFFER_OVERFLOW,   // more items wait: read again
	PLATFORM_INPUT_NOT_ACQUIRED,
	PLATFORM_INPUT_NO_DEVICE,
	PLATFORM_INPUT_NOT_SUPPORTED,
	PLATFORM_INPUT_FAILED,
	NUM_PLATFORM_INPUT_RESULTS
};

extern const char *platform_input_result_names[NUM_PLATFORM_INPUT_RESULTS + 1];

enum
{
	PLATFORM_NUMBER_OF_KEYS = 256,
	PLATFORM_KEY_DOWN = 0x80,   // an item's data, a key state byte, a button byte
};

// One buffered report: for the keyboard the scan code and PLATFORM_KEY_DOWN or 0;
// for the mouse one of platform_mouse_offsets and the movement or button state.
struct platform_input_item
{
	int offset;
	int data;
};

enum platform_mouse_offsets
{
	PLATFORM_MOUSE_X,
	PLATFORM_MOUSE_Y,
	PLATFORM_MOUSE_BUTTON_0,   // left
	PLATFORM_MOUSE_BUTTON_1,   // right
	NUM_PLATFORM_MOUSE_OFFSETS
};

using platform_input_notify_function = void (*)(void);

// The input layer on the window thread; false when SDL cannot give what it needs.
bool platform_initialise_input(void);
void platform_deinitialise_input(void);

// The engine has handled every input event it had taken so far (its loop pass's event
// step ended); counted so that a driven session can tell its input was acted on. Any
// thread.
void platform_note_input_handled(void);
std::uint32_t platform_get_input_handled_count(void);

// ---- keyboard (window thread, but the state read) ----
int platform_create_keyboard(int buffer_size, platform_input_notify_function notify);
void platform_release_keyboard(void);
int platform_acquire_keyboard(void);
void platform_unacquire_keyboard(void);
// Up to max_items of the oldest items; PLATFORM_INPUT_BUFFER_OVERFLOW when more wait.
int platform_read_keyboard_buffer(platform_input_item *items, int max_items, int *count);
// The 256 key bytes now (PLATFORM_KEY_DOWN when down). Any thread.
int platform_read_keyboard_state(std::uint8_t state[PLATFORM_NUMBER_OF_KEYS]);

// ---- mouse (window thread): relative motion while acquired ----
int platform_create_mouse(int buffer_size, platform_input_notify_function notify);
void platform_release_mouse(void);
int platform_acquire_mouse(void);
void platform_unacquire_mouse(void);
int platform_read_mouse_buffer(platform_input_item *items, int max_items, int *count);

// ---- window-message input: keyboard and mouse as the window sees them ----
enum platform_window_inputs
{
	PLATFORM_WINDOW_KEY_DOWN,           // a: virtual key
	PLATFORM_WINDOW_KEY_UP,             // a: virtual key
	PLATFORM_WINDOW_MOUSE_MOVE,         // a, b: position in the client area
	PLATFORM_WINDOW_LEFT_BUTTON_DOWN,
	PLATFORM_WINDOW_LEFT_BUTTON_UP,
	PLATFORM_WINDOW_RIGHT_BUTTON_DOWN,
	PLATFORM_WINDOW_RIGHT_BUTTON_UP,
	NUM_PLATFORM_WINDOW_INPUTS
};

using platform_window_input_function = void (*)(int input, int a, int b);
// Runs on the window thread for every key and mouse input (none: off).
void platform_set_window_input_function(platform_window_input_function function);

// ---- key tables ----
// SDL scancode (USB usage) to scan code, 0 for keys the game has no code for.
int platform_get_scan_code(int sdl_scancode);
// Scan code back to an SDL scancode, 0 when none.
int platform_get_sdl_scancode(int scan_code);
// SDL keycode to the window's virtual key, 0 for keys without one.
int platform_get_virtual_key(int sdl_keycode);

// ---- joysticks ----
enum
{
	PLATFORM_MAX_JOYSTICKS = 16,
	PLATFORM_JOYSTICK_AXES = 8,      // x, y, z, x rotation, y rotation, z rotation, two sliders
	PLATFORM_JOYSTICK_POVS = 4,
	PLATFORM_JOYSTICK_BUTTONS = 32,
	PLATFORM_JOYSTICK_POV_CENTRED = 0xffff,
	PLATFORM_JOYSTICK_NAME_SIZE = 1024,
};

enum platform_joystick_axes
{
	PLATFORM_JOYSTICK_X,
	PLATFORM_JOYSTICK_Y,
	PLATFORM_JOYSTICK_Z,
	PLATFORM_JOYSTICK_RX,
	PLATFORM_JOYSTICK_RY,
	PLATFORM_JOYSTICK_RZ,
	PLATFORM_JOYSTICK_SLIDER_0,
	PLATFORM_JOYSTICK_SLIDER_1,
	NUM_PLATFORM_JOYSTICK_AXES
};

// A controller's state: axes in their set range, points of view in hundredths of a
// degree clockwise from ahead (PLATFORM_JOYSTICK_POV_CENTRED when centred), buttons
// PLATFORM_KEY_DOWN when down.
struct joystick_state
{
	std::int32_t axes[PLATFORM_JOYSTICK_AXES];
	std::uint32_t pov[PLATFORM_JOYSTICK_POVS];
	std::uint8_t buttons[PLATFORM_JOYSTICK_BUTTONS];
};

struct platform_joystick_capabilities
{
	int number_of_axes;
	int number_of_buttons;
	int number_of_povs;
	bool force_feedback;
	char instance_name[PLATFORM_JOYSTICK_NAME_SIZE];
	char product_name[PLATFORM_JOYSTICK_NAME_SIZE];
	std::uint8_t guid[16];   // the same device keeps it across plugging and boots
};

// Window thread: the controllers attached now (the joystick subsystem is started).
int platform_get_number_of_joystick_devices(void);
// Window thread: opens controller device_index as slot 0..15; force feedback with a
// constant-force effect when the device has it.
int platform_open_joystick(int device_index, int slot, platform_joystick_capabilities *capabilities);
void platform_close_joystick(int slot);
void platform_close_joysticks(void);
// Range and dead zone (ten-thousandths of the range) of one axis; until set, an axis
// reads -10000..10000 with no dead zone.
void platform_set_joystick_axis_properties(int slot, int axis, int minimum, int maximum, int dead_zone);
int platform_acquire_joystick(int slot);
// Application thread: the state as of the window thread's last SDL events.
int platform_poll_joystick(int slot, joystick_state *state);
// Constant force toward (x, y), magnitude 0..10000.
int platform_set_joystick_force(int slot, int x, int y);

// An SDL axis value (-32768..32767) in a range with a dead zone around its centre,
// the rest of the travel stretched so the ends still reach the range's ends.
int platform_scale_joystick_axis(int value, int minimum, int maximum, int dead_zone);
// SDL hat bits (1 up, 2 right, 4 down, 8 left) to hundredths of a degree.
std::uint32_t platform_convert_joystick_hat(int hat_bits);
