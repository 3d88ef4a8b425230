#pragma once
// The keyboard: key presses and releases queued as events, and the keys down now.

#include <cstdint>

enum
{
	KEYBOARD_BUFFER_SIZE = 256,
	NUM_KEYBOARD_KEYS = 256,
	NUM_VIRTUAL_KEYS = 256,
};

extern std::uint8_t keyboard_state[NUM_KEYBOARD_KEYS];

void initialise_keyboard(int input_mode);
void release_keyboard(void);

// Window thread, when the keyboard's buffer holds data.
void read_keyboard_buffer(void);

// The scan code of a window's virtual key (0 for keys the game does not know).
int get_virtual_key_scan_code(int virtual_key);

int check_key_down(int scan_code);

// Drain the event ring until a key is pressed.
int wait_for_any_key_press(void);
void wait_for_key_press(int scan_code);
