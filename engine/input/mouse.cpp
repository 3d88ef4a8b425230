// The mouse: one move event per batch of movement, buttons as rows 256 and 257.

#include "engine/input/mouse.h"
#include "engine/system/hook_registry.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "engine/input/devices.h"
#include "engine/input/events.h"
#include "engine/platform/input.h"
#include "engine/system/shell.h"

namespace {

// Written by the window thread, read by the application thread: a reader may see a
// new x with an old y, which the pointer shrugs off.
std::atomic<int> mouse_x{0};
std::atomic<int> mouse_y{0};
std::atomic<int> mouse_pointer_on{0};
// Null until the pointer installs its functions; both are tested before each call, so the mouse
// works without them.
mouse_pointer_display_function pointer_display_on = nullptr;
REGISTER_HOOK_TABLE(pointer_display_on, "mouse: pointer on");
mouse_pointer_display_function pointer_display_off = nullptr;
REGISTER_HOOK_TABLE(pointer_display_off, "mouse: pointer off");

// Moves the pointer only while it is on; otherwise the position stays frozen. The result is held
// on the screen: x 630 moved by 20 becomes 639, not 650.
void update_mouse_position(int dx, int dy)
{
	if (!mouse_pointer_on)
		return;
	mouse_x = std::clamp(mouse_x + dx, 0, MOUSE_POSITION_WIDTH - 1);
	mouse_y = std::clamp(mouse_y + dy, 0, MOUSE_POSITION_HEIGHT - 1);
}

void mouse_activate(int active)
{
	if (active)
		platform_acquire_mouse();
	else
		platform_unacquire_mouse();
}

}  // namespace

void initialise_mouse(int input_mode)
{
	mouse_x = 0;
	mouse_y = 0;
	mouse_pointer_on = 0;
	// The position and pointer flag are reset in either mode, but a device is made only for direct
	// input.
	if (input_mode != INPUT_MODE_DIRECT_INPUT)
		return;
	// without a mouse the game still runs
	if (platform_create_mouse(MOUSE_BUFFER_SIZE, read_mouse_buffer) != PLATFORM_INPUT_OK)
		return;
	register_activate_function(mouse_activate);
	platform_acquire_mouse();
}

void release_mouse(void)
{
	platform_release_mouse();
}

// Button events are queued as they are met, while movement is summed over all the reads and queued
// once at the end. A click therefore comes before the move of its own batch.
void read_mouse_buffer(void)
{
	platform_input_item items[DEVICE_READ_BATCH_SIZE];
	int dx = 0, dy = 0;
	int result;
	do
	{
		int count = 0;
		result = platform_read_mouse_buffer(items, DEVICE_READ_BATCH_SIZE, &count);
		if (result != PLATFORM_INPUT_OK && result != PLATFORM_INPUT_BUFFER_OVERFLOW)
			return;
		for (int i = 0; i < count; i++)
		{
			int state = (items[i].data & PLATFORM_KEY_DOWN) ? KEY_STATE_DOWN : KEY_STATE_UP;
			switch (items[i].offset)
			{
				case PLATFORM_MOUSE_X: dx += items[i].data; break;
				case PLATFORM_MOUSE_Y: dy += items[i].data; break;
				case PLATFORM_MOUSE_BUTTON_0: queue_mouse_button_event(MOUSE_LEFT_BUTTON, state); break;
				case PLATFORM_MOUSE_BUTTON_1: queue_mouse_button_event(MOUSE_RIGHT_BUTTON, state); break;
				default: break;
			}
		}
	}
	while (result == PLATFORM_INPUT_BUFFER_OVERFLOW);

	if (dx == 0 && dy == 0)
		return;
	// One fast axis doubles both, which keeps the direction: (3, 5) becomes (6, 10), while (4, 4)
	// is left alone.
	if (std::abs(dx) > MOUSE_FAST_MOVEMENT || std::abs(dy) > MOUSE_FAST_MOVEMENT)
	{
		dx *= 2;
		dy *= 2;
	}
	// The event carries the full movement, even when the pointer is off or stopped by the screen's
	// edge.
	queue_mouse_move_event(dx, dy);
	update_mouse_position(dx, dy);
}

// Turns an absolute window position into movement from the stored one. Nothing is doubled here, so
// a visible pointer lands on x, y, held to the screen.
void handle_window_mouse_move(int x, int y)
{
	int dx = x - mouse_x;
	int dy = y - mouse_y;
	queue_mouse_move_event(dx, dy);
	update_mouse_position(dx, dy);
}

void set_mouse_pointer_display_functions(mouse_pointer_display_function on, mouse_pointer_display_function off)
{
	pointer_display_on = on;
	pointer_display_off = off;
}

// The flag changes before the display function runs, so that function already sees the new
// setting; switching off works the same way.
void set_mouse_pointer_on(void)
{
	mouse_pointer_on = 1;
	if (pointer_display_on)
		pointer_display_on();
}

void set_mouse_pointer_off(void)
{
	mouse_pointer_on = 0;
	if (pointer_display_off)
		pointer_display_off();
}

int get_mouse_pointer_on(void)
{
	return mouse_pointer_on;
}

int get_mouse_x(void)
{
	return mouse_x;
}

int get_mouse_y(void)
{
	return mouse_y;
}

void set_mouse_x(int x)
{
	mouse_x = x;
}

void set_mouse_y(int y)
{
	mouse_y = y;
}
