// Test hooks: keyboard, mouse and controllers driven as a person would, through the
// same SDL events the devices give (virtual controllers for joysticks).

#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/input_internal.h"
#include "engine/platform/testing/testing.h"

namespace {

// Keys and mouse input are turned into SDL events and added to the queue in one burst, followed by
// an event that wakes the window thread. Joysticks are SDL virtual devices instead: attaching,
// setting and detaching each pack their arguments into a joystick_call and run a function on the
// window thread, which alone touches the list of open devices. A test injects its input, then
// calls platform_wait_for_injected_input before it looks at the result.
struct virtual_joystick
{
	int device_index;
	SDL_Joystick *joystick;
};

// Touched on the window thread only (through window calls).
std::vector<virtual_joystick> virtual_joysticks;
// True from the first attach until the exit function has run, so the function is registered once
// for any number of joysticks.
bool detach_registered;

// What a window call of the joystick hooks carries.
struct joystick_call
{
	// Borrowed from the caller, who must keep it alive until the window call returns.
	const char *name;
	// The index is the one the attach returned, and what is one of the SET_ values. Fields that a
	// hook has no use for stay zero.
	int device_index, what, index, value;
	int axes, buttons, hats;
};

// Without a window the events carry the id 0.
Uint32 window_id(void)
{
	SDL_Window *window = platform_get_sdl_window();
	return window ? SDL_GetWindowID(window) : 0;
}

// The meaning of a, b and c depends on the kind: for keys and buttons a says which one and b
// whether it is down, for the mouse kinds a and b are the two coordinates. Fields not set here
// stay zero.
SDL_Event make_event(const platform_injected_input &input)
{
	SDL_Event event = {};
	switch (input.kind)
	{
		case PLATFORM_INJECT_KEY:
		case PLATFORM_INJECT_SDL_KEY:
		{
			// Only PLATFORM_INJECT_KEY needs its code translated; PLATFORM_INJECT_SDL_KEY already
			// carries an SDL scancode.
			SDL_Scancode scancode = (SDL_Scancode)(input.kind == PLATFORM_INJECT_KEY ? platform_get_sdl_scancode(input.a) : input.a);
			event.type = input.b ? SDL_KEYDOWN : SDL_KEYUP;
			event.key.windowID = window_id();
			event.key.state = input.b ? SDL_PRESSED : SDL_RELEASED;
			// Only the SDL kind can ask for a repeat; for PLATFORM_INJECT_KEY c is ignored.
			event.key.repeat = (Uint8)(input.kind == PLATFORM_INJECT_SDL_KEY && input.c ? 1 : 0);
			event.key.keysym.scancode = scancode;
			event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
			break;
		}
		case PLATFORM_INJECT_MOUSE_MOTION:
			event.type = SDL_MOUSEMOTION;
			event.motion.windowID = window_id();
			// Only the relative fields are filled, so x and y stay 0.
			// PLATFORM_INJECT_MOUSE_POSITION does the reverse.
			event.motion.xrel = input.a;
			event.motion.yrel = input.b;
			break;
		case PLATFORM_INJECT_MOUSE_POSITION:
			event.type = SDL_MOUSEMOTION;
			event.motion.windowID = window_id();
			event.motion.x = input.a;
			event.motion.y = input.b;
			break;
		case PLATFORM_INJECT_MOUSE_BUTTON:
			event.type = input.b ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
			event.button.windowID = window_id();
			// 0 is left, 1 is right, and every other number is the middle button.
			event.button.button = (Uint8)(input.a == 0 ? SDL_BUTTON_LEFT : input.a == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE);
			event.button.state = input.b ? SDL_PRESSED : SDL_RELEASED;
			event.button.clicks = 1;
			break;
		default:
			break;
	}
	return event;
}

virtual_joystick *find_virtual(int device_index)
{
	for (virtual_joystick &v : virtual_joysticks)
		if (v.device_index == device_index)
			return &v;
	return nullptr;
}

// Run at exit. All the joysticks are closed before the first is detached, and the flag is cleared
// so that a later attach would register the function again.
void detach_virtual_joysticks(void)
{
	for (virtual_joystick &v : virtual_joysticks)
		SDL_JoystickClose(v.joystick);
	// the highest index first: detaching renumbers the ones above
	for (auto v = virtual_joysticks.rbegin(); v != virtual_joysticks.rend(); ++v)
		SDL_JoystickDetachVirtual(v->device_index);
	virtual_joysticks.clear();
	detach_registered = false;
}

// Returns the device index, which the other joystick hooks take to find the device, or -1 if any
// step fails.
std::int64_t attach_on_window_thread(void *p)
{
	const joystick_call &call = *static_cast<const joystick_call *>(p);
	if (!start_joystick_subsystem())
		return -1;
	SDL_VirtualJoystickDesc desc = {};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
	desc.naxes = (Uint16)call.axes;
	desc.nbuttons = (Uint16)call.buttons;
	desc.nhats = (Uint16)call.hats;
	desc.name = call.name;
	int index = SDL_JoystickAttachVirtualEx(&desc);
	if (index < 0)
		return -1;
	// The setters need an open joystick, not an index, so it stays open until it is detached.
	SDL_Joystick *joystick = SDL_JoystickOpen(index);
	if (!joystick)
	{
		// Undoes the attach, or a device would remain that the list doesn't know and no hook could
		// remove.
		SDL_JoystickDetachVirtual(index);
		return -1;
	}
	virtual_joysticks.push_back({index, joystick});
	if (!detach_registered)
	{
		platform_register_exit_function(detach_virtual_joysticks);
		detach_registered = true;
	}
	return index;
}

// Returns 1 if the joystick was found and removed, 0 if the index isn't in the list.
std::int64_t detach_on_window_thread(void *p)
{
	const int device_index = static_cast<const joystick_call *>(p)->device_index;
	for (auto v = virtual_joysticks.begin(); v != virtual_joysticks.end(); ++v)
	{
		if (v->device_index == device_index)
		{
			SDL_JoystickClose(v->joystick);
			SDL_JoystickDetachVirtual(device_index);
			// The erase invalidates v, so the loop must not go on after it; the function returns
			// from here.
			virtual_joysticks.erase(v);
			SDL_JoystickUpdate();
			return 1;
		}
	}
	return 0;
}

enum { SET_AXIS, SET_BUTTON, SET_HAT };

// Returns 0 and changes nothing for an index that isn't in the list. set_virtual drops this
// result, so its callers aren't told.
std::int64_t set_on_window_thread(void *p)
{
	const joystick_call &call = *static_cast<const joystick_call *>(p);
	virtual_joystick *v = find_virtual(call.device_index);
	if (!v)
		return 0;
	switch (call.what)
	{
		case SET_AXIS: SDL_JoystickSetVirtualAxis(v->joystick, call.index, (Sint16)call.value); break;
		case SET_BUTTON: SDL_JoystickSetVirtualButton(v->joystick, call.index, (Uint8)call.value); break;
		case SET_HAT: SDL_JoystickSetVirtualHat(v->joystick, call.index, (Uint8)call.value); break;
		default: break;
	}
	// the controller's events join the queue now, ahead of anything pushed later
	SDL_JoystickUpdate();
	return 1;
}

// The call lives on this stack, so this relies on platform_run_on_window_thread returning only
// after the function has run.
void set_virtual(int device_index, int what, int index, int value)
{
	joystick_call call = {};
	call.device_index = device_index;
	call.what = what;
	call.index = index;
	call.value = value;
	platform_run_on_window_thread(set_on_window_thread, &call);
}

// Runs the input notifications still pending before the waiting caller goes on.
std::int64_t wait_on_window_thread(void *)
{
	run_pending_input_notifications();
	return 1;
}

}  // namespace

// All events are built before the first is queued, so the conversion can't split the burst. With a
// count of zero or less nothing is queued, not even the wake event.
void platform_inject_input(const platform_injected_input *inputs, int count)
{
	if (count <= 0)
		return;
	std::vector<SDL_Event> events;
	events.reserve((std::size_t)count);
	for (int i = 0; i < count; i++)
		events.push_back(make_event(inputs[i]));
	// one add, so the window thread sees the burst together
	SDL_PeepEvents(events.data(), count, SDL_ADDEVENT, 0, 0);
	// and a pushed event to wake it
	SDL_Event wake = {};
	wake.type = get_input_notification_event_type();
	SDL_PushEvent(&wake);
}

void platform_inject_key(int scan_code, int down)
{
	platform_injected_input input = {PLATFORM_INJECT_KEY, scan_code, down, 0};
	platform_inject_input(&input, 1);
}

void platform_inject_mouse_motion(int dx, int dy)
{
	platform_injected_input input = {PLATFORM_INJECT_MOUSE_MOTION, dx, dy, 0};
	platform_inject_input(&input, 1);
}

void platform_inject_mouse_button(int button, int down)
{
	platform_injected_input input = {PLATFORM_INJECT_MOUSE_BUTTON, button, down, 0};
	platform_inject_input(&input, 1);
}

// Returns the device index for the other joystick hooks, or -1 on failure.
int platform_inject_attach_joystick(const char *name, int axes, int buttons, int hats)
{
	joystick_call call = {};
	call.name = name;
	call.axes = axes;
	call.buttons = buttons;
	call.hats = hats;
	return (int)platform_run_on_window_thread(attach_on_window_thread, &call);
}

int platform_inject_detach_joystick(int device_index)
{
	joystick_call call = {};
	call.device_index = device_index;
	return (int)platform_run_on_window_thread(detach_on_window_thread, &call);
}

void platform_inject_joystick_axis(int device_index, int axis, int value)
{
	set_virtual(device_index, SET_AXIS, axis, value);
}

void platform_inject_joystick_button(int device_index, int button, int down)
{
	// Any nonzero value counts as down. Without this, the cast to Uint8 further on would turn 256
	// into 0, a release.
	set_virtual(device_index, SET_BUTTON, button, down ? 1 : 0);
}

void platform_inject_joystick_hat(int device_index, int hat, int hat_bits)
{
	set_virtual(device_index, SET_HAT, hat, hat_bits);
}

void platform_wait_for_injected_input(void)
{
	// the call's request event queues behind everything injected before it
	platform_run_on_window_thread(wait_on_window_thread, nullptr);
}
