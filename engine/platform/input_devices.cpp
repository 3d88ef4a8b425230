// Keyboard and mouse: SDL events on the window thread become buffered device items,
// and the device's notify function reads them once the SDL events before it are in.

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/input_internal.h"
#include "engine/platform/platform_internal.h"

// Turns SDL keyboard and mouse events into per-device item buffers that the engine drains through
// a read call. input_listener sorts the events, the handlers tell the window input function first
// and then queue items with add_item, and the first item to arrive pushes one notification event.
// When that event comes back through the listener, the device's notify function runs and is
// expected to read the buffer. The order needed is initialise, create, acquire; without acquire
// nothing is queued. Key bytes are kept beside the buffer as atomics, so the key state can be
// polled from other threads.
const char *platform_input_result_names[NUM_PLATFORM_INPUT_RESULTS + 1] = {
	"PLATFORM_INPUT_OK", "PLATFORM_INPUT_BUFFER_OVERFLOW", "PLATFORM_INPUT_NOT_ACQUIRED",
	"PLATFORM_INPUT_NO_DEVICE", "PLATFORM_INPUT_NOT_SUPPORTED", "PLATFORM_INPUT_FAILED",
	"NUM_PLATFORM_INPUT_RESULTS",
};

namespace {

// State of one buffered device, the same for keyboard and mouse. Items are held oldest first and
// do not outgrow buffer_size.
struct input_device
{
	bool created;
	bool acquired;
	// Set when an item was dropped; the next read reports it once and clears it.
	bool overflowed;
	// True while a notification event is on its way, so a burst of input costs one event, not one
	// per item.
	bool notification_pending;
	int buffer_size;
	platform_input_notify_function notify;
	std::vector<platform_input_item> items;
};

// Window thread only, but the key bytes that check_key_down reads.
input_device keyboard_device;
input_device mouse_device;
// Indexed by scan code. Atomic because the window thread writes while any thread may read.
std::atomic<std::uint8_t> key_bytes[PLATFORM_NUMBER_OF_KEYS];
std::atomic<bool> keyboard_readable{false};

platform_window_input_function window_input_function;

// (std::uint32_t)-1 is what SDL_RegisterEvents returns on failure, so it doubles as "not
// registered yet".
std::uint32_t notification_event_type = (std::uint32_t)-1;
bool input_initialised;

void reset_device(input_device &device)
{
	device.created = false;
	device.acquired = false;
	device.overflowed = false;
	device.notification_pending = false;
	device.buffer_size = 0;
	device.notify = nullptr;
	device.items.clear();
}

void clear_key_bytes(void)
{
	for (std::atomic<std::uint8_t> &b : key_bytes)
		b.store(0, std::memory_order_relaxed);
}

// The flag is cleared before the call so that items added from then on can queue a new
// notification. A late event that finds nothing waiting does not call notify.
void run_notification(input_device &device)
{
	device.notification_pending = false;
	if (device.notify && (!device.items.empty() || device.overflowed))
		device.notify();
}

void add_item(input_device &device, int offset, int data)
{
	if (!device.created || !device.acquired)
		return;
	if ((int)device.items.size() >= device.buffer_size)
	{
		// a full buffer is read at once rather than lose what the person did
		run_notification(device);
		// Still full after the notify function had its chance to read: the new item is dropped,
		// and the older ones stay.
		if ((int)device.items.size() >= device.buffer_size)
		{
			device.overflowed = true;
			return;
		}
	}
	device.items.push_back({offset, data});
	if (device.notification_pending)
		return;
	SDL_Event event = {};
	event.type = notification_event_type;
	event.user.data1 = &device;
	device.notification_pending = true;
	// SDL_PushEvent gives 1 only when the event was queued. Otherwise no event would ever clear
	// notification_pending, so the notification runs here instead.
	if (SDL_PushEvent(&event) != 1)
		run_notification(device);
}

// Moves the oldest items out and tells whether to read again. With 20 items waiting and max_items
// 16, the first call gives 16 and PLATFORM_INPUT_BUFFER_OVERFLOW, the second gives 4 and
// PLATFORM_INPUT_OK.
int read_items(input_device &device, platform_input_item *items, int max_items, int *count)
{
	*count = 0;
	if (!device.created)
		return PLATFORM_INPUT_NO_DEVICE;
	if (!device.acquired)
		return PLATFORM_INPUT_NOT_ACQUIRED;
	int n = std::min<int>(max_items, (int)device.items.size());
	for (int i = 0; i < n; i++)
		items[i] = device.items[i];
	device.items.erase(device.items.begin(), device.items.begin() + n);
	*count = n;
	// A dropped item gives the overflow result even when this read emptied the buffer.
	if (!device.items.empty() || device.overflowed)
	{
		device.overflowed = false;
		return PLATFORM_INPUT_BUFFER_OVERFLOW;
	}
	return PLATFORM_INPUT_OK;
}

void set_relative_mouse(bool on)
{
	if (platform_get_sdl_window())
		SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void handle_key(const SDL_KeyboardEvent &key)
{
	// the game sees a key go down once, however long it is held
	if (key.repeat)
		return;
	bool down = key.state == SDL_PRESSED;
	// Called whether or not the keyboard device is acquired, and also for keys whose virtual key
	// is 0.
	if (window_input_function)
	{
		int virtual_key = platform_get_virtual_key(key.keysym.sym);
		window_input_function(down ? PLATFORM_WINDOW_KEY_DOWN : PLATFORM_WINDOW_KEY_UP, virtual_key, 0);
	}
	int scan_code = platform_get_scan_code(key.keysym.scancode);
	if (scan_code == 0 || !keyboard_device.created || !keyboard_device.acquired)
		return;
	// Stored before the item is queued, because add_item may run the notify function at once and a
	// state read there should already show this key.
	key_bytes[scan_code].store(down ? PLATFORM_KEY_DOWN : 0, std::memory_order_relaxed);
	add_item(keyboard_device, scan_code, down ? PLATFORM_KEY_DOWN : 0);
}

void handle_mouse_button(const SDL_MouseButtonEvent &button)
{
	bool down = button.state == SDL_PRESSED;
	int offset;
	if (button.button == SDL_BUTTON_LEFT)
		offset = PLATFORM_MOUSE_BUTTON_0;
	else if (button.button == SDL_BUTTON_RIGHT)
		offset = PLATFORM_MOUSE_BUTTON_1;
	else
		return;
	if (window_input_function)
	{
		int input = offset == PLATFORM_MOUSE_BUTTON_0
			? (down ? PLATFORM_WINDOW_LEFT_BUTTON_DOWN : PLATFORM_WINDOW_LEFT_BUTTON_UP)
			: (down ? PLATFORM_WINDOW_RIGHT_BUTTON_DOWN : PLATFORM_WINDOW_RIGHT_BUTTON_UP);
		window_input_function(input, button.x, button.y);
	}
	add_item(mouse_device, offset, down ? PLATFORM_KEY_DOWN : 0);
}

void handle_mouse_motion(const SDL_MouseMotionEvent &motion)
{
	if (window_input_function)
		window_input_function(PLATFORM_WINDOW_MOUSE_MOVE, motion.x, motion.y);
	// Each axis becomes its own item, and an axis that did not move adds none.
	if (motion.xrel)
		add_item(mouse_device, PLATFORM_MOUSE_X, motion.xrel);
	if (motion.yrel)
		add_item(mouse_device, PLATFORM_MOUSE_Y, motion.yrel);
}

void input_listener(const SDL_Event &event)
{
	// Tested ahead of the switch because the type is only known at run time and cannot be a case
	// label.
	if (event.type == notification_event_type)
	{
		input_device *device = static_cast<input_device *>(event.user.data1);
		// The pointer is compared before use, so a notification event without a device passes
		// through harmlessly.
		if (device == &keyboard_device || device == &mouse_device)
			run_notification(*device);
		return;
	}
	switch (event.type)
	{
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			handle_key(event.key);
			break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			// SDL also makes mouse events out of touches; those are left out here and for motion.
			if (event.button.which != SDL_TOUCH_MOUSEID)
				handle_mouse_button(event.button);
			break;
		case SDL_MOUSEMOTION:
			if (event.motion.which != SDL_TOUCH_MOUSEID)
				handle_mouse_motion(event.motion);
			break;
		case SDL_JOYAXISMOTION:
		case SDL_JOYHATMOTION:
		case SDL_JOYBUTTONDOWN:
		case SDL_JOYBUTTONUP:
		case SDL_JOYDEVICEREMOVED:
			handle_joystick_event(event);
			break;
		default:
			break;
	}
}

}  // namespace

namespace {
std::atomic<std::uint32_t> input_handled_count{0};
}

void platform_note_input_handled(void)
{
	// Release here pairs with acquire in the getter: a thread that sees the new count also sees
	// what was written before it.
	input_handled_count.fetch_add(1, std::memory_order_release);
}

std::uint32_t platform_get_input_handled_count(void)
{
	return input_handled_count.load(std::memory_order_acquire);
}

std::uint32_t get_input_notification_event_type(void)
{
	return notification_event_type;
}

// Does not wait for the queued events. When those arrive later they find the buffers already read
// and do nothing.
void run_pending_input_notifications(void)
{
	run_notification(keyboard_device);
	run_notification(mouse_device);
}

bool platform_initialise_input(void)
{
	// Registered once and kept across deinitialise, since SDL does not take event types back.
	if (notification_event_type == (std::uint32_t)-1)
	{
		std::uint32_t type = SDL_RegisterEvents(1);
		if (type == (std::uint32_t)-1)
			return false;
		notification_event_type = type;
	}
	reset_device(keyboard_device);
	reset_device(mouse_device);
	clear_key_bytes();
	keyboard_readable = false;
	window_input_function = nullptr;
	platform_add_sdl_listener(input_listener);
	input_initialised = true;
	return true;
}

void platform_deinitialise_input(void)
{
	// Releasing the mouse also ends relative mode if it was still acquired.
	platform_release_mouse();
	platform_release_keyboard();
	window_input_function = nullptr;
	input_initialised = false;
}

int platform_create_keyboard(int buffer_size, platform_input_notify_function notify)
{
	if (!input_initialised)
		return PLATFORM_INPUT_NO_DEVICE;
	if (buffer_size <= 0)
		return PLATFORM_INPUT_FAILED;
	reset_device(keyboard_device);
	keyboard_device.created = true;
	keyboard_device.buffer_size = buffer_size;
	keyboard_device.notify = notify;
	// add_item keeps the size within buffer_size, so adding items does not reallocate.
	keyboard_device.items.reserve((std::size_t)buffer_size);
	return PLATFORM_INPUT_OK;
}

void platform_release_keyboard(void)
{
	reset_device(keyboard_device);
	keyboard_readable = false;
	clear_key_bytes();
}

int platform_acquire_keyboard(void)
{
	if (!keyboard_device.created)
		return PLATFORM_INPUT_NO_DEVICE;
	keyboard_device.acquired = true;
	keyboard_readable = true;
	return PLATFORM_INPUT_OK;
}

// Releases that happen while unacquired are not recorded, so the key bytes are zeroed here;
// otherwise a key held now could read as down after the next acquire.
void platform_unacquire_keyboard(void)
{
	keyboard_device.acquired = false;
	keyboard_readable = false;
	keyboard_device.items.clear();
	clear_key_bytes();
}

int platform_read_keyboard_buffer(platform_input_item *items, int max_items, int *count)
{
	return read_items(keyboard_device, items, max_items, count);
}

int platform_read_keyboard_state(std::uint8_t state[PLATFORM_NUMBER_OF_KEYS])
{
	if (!keyboard_readable)
		return PLATFORM_INPUT_NOT_ACQUIRED;
	// Bytes are loaded one by one, so keys changing meanwhile may be seen partly old and partly
	// new.
	for (int i = 0; i < PLATFORM_NUMBER_OF_KEYS; i++)
		state[i] = key_bytes[i].load(std::memory_order_relaxed);
	return PLATFORM_INPUT_OK;
}

int platform_create_mouse(int buffer_size, platform_input_notify_function notify)
{
	if (!input_initialised)
		return PLATFORM_INPUT_NO_DEVICE;
	if (buffer_size <= 0)
		return PLATFORM_INPUT_FAILED;
	reset_device(mouse_device);
	mouse_device.created = true;
	mouse_device.buffer_size = buffer_size;
	mouse_device.notify = notify;
	mouse_device.items.reserve((std::size_t)buffer_size);
	return PLATFORM_INPUT_OK;
}

void platform_release_mouse(void)
{
	// Must come before reset_device, which clears the acquired flag tested here.
	if (mouse_device.acquired)
		set_relative_mouse(false);
	reset_device(mouse_device);
}

int platform_acquire_mouse(void)
{
	if (!mouse_device.created)
		return PLATFORM_INPUT_NO_DEVICE;
	if (!mouse_device.acquired)
		set_relative_mouse(true);   // the game owns the mouse while it is active
	mouse_device.acquired = true;
	return PLATFORM_INPUT_OK;
}

void platform_unacquire_mouse(void)
{
	if (mouse_device.acquired)
		set_relative_mouse(false);
	mouse_device.acquired = false;
	mouse_device.items.clear();
}

int platform_read_mouse_buffer(platform_input_item *items, int max_items, int *count)
{
	return read_items(mouse_device, items, max_items, count);
}

// Initialise and deinitialise both set this back to null, so it has to be set after
// platform_initialise_input.
void platform_set_window_input_function(platform_window_input_function function)
{
	window_input_function = function;
}
