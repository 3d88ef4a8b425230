#pragma once
// The mouse: relative movement queued as events, and the game's own pointer position
// held within the 640 x 480 menu screen.

enum
{
	MOUSE_BUFFER_SIZE = 16,
	MOUSE_POSITION_WIDTH = 640,
	MOUSE_POSITION_HEIGHT = 480,
	MOUSE_FAST_MOVEMENT = 4,   // a batch moving further than this moves twice as far
};

void initialise_mouse(int input_mode);
void release_mouse(void);

// Window thread, when the mouse's buffer holds data.
void read_mouse_buffer(void);

// Window thread, window-message input.
void handle_window_mouse_move(int x, int y);

// The software pointer is shown and hidden with the mouse: the pointer (a module above
// this one) installs its show and hide functions when it is made.
using mouse_pointer_display_function = void (*)(void);
void set_mouse_pointer_display_functions(mouse_pointer_display_function on, mouse_pointer_display_function off);
void set_mouse_pointer_on(void);
void set_mouse_pointer_off(void);
int get_mouse_pointer_on(void);

int get_mouse_x(void);
int get_mouse_y(void);
void set_mouse_x(int x);
void set_mouse_y(int y);
