// Game controllers: axes, points of view and 32 buttons; button changes become events.

#include "engine/input/joystick.h"

#include <cstring>

#include "engine/input/devices.h"
#include "engine/input/events.h"
#include "engine/platform/platform.h"
#include "engine/system/shell.h"

// Opens the game controllers on the window thread and keeps for each its capabilities and its last
// two states. Polling moves the current state to the previous one, reads a new one and queues an
// event for each button that differs. Axes and points of view produce no events; they are only
// stored in the device table. Both polling and force take an index into that table, and
// initialise_joysticks must have filled it first.
joystick_device_info joystick_devices[MAX_JOYSTICK_DEVICES];
int number_of_joystick_devices;

namespace {

// Indexed by platform axis number, so the order matters. Axes past the sixth are configured but
// have no flag.
const int axis_flags[] = {
	JOYSTICK_HAS_X_AXIS, JOYSTICK_HAS_Y_AXIS, JOYSTICK_HAS_Z_AXIS,
	JOYSTICK_HAS_X_ROTATION, JOYSTICK_HAS_Y_ROTATION, JOYSTICK_HAS_Z_ROTATION,
};

void clear_joystick_table(void)
{
	std::memset(joystick_devices, 0, sizeof(joystick_devices));
	// The points of view get their centred value explicitly, as the zero fill is meant for the
	// other fields.
	for (joystick_device_info &info : joystick_devices)
		for (int i = 0; i < PLATFORM_JOYSTICK_POVS; i++)
			info.previous_state.pov[i] = info.current_state.pov[i] = PLATFORM_JOYSTICK_POV_CENTRED;
	number_of_joystick_devices = 0;
}

int enumerate_joysticks_on_window_thread(int)
{
	register_exit_function(release_direct_input);
	platform_close_joysticks();
	int devices = platform_get_number_of_joystick_devices();
	for (int index = 0; index < devices && number_of_joystick_devices < MAX_JOYSTICK_DEVICES; index++)
	{
		// index counts the platform's devices, slot the ones kept. A device that fails to open or
		// be acquired does not advance the slot, so the next one takes it: if device 1 of 0, 1 and
		// 2 fails, device 2 lands in slot 1 and the table has no gaps.
		int slot = number_of_joystick_devices;
		platform_joystick_capabilities capabilities;
		if (platform_open_joystick(index, slot, &capabilities) != PLATFORM_INPUT_OK)
			continue;

		joystick_device_info &info = joystick_devices[slot];
		std::uint8_t flags = 0;
		for (int axis = 0; axis < PLATFORM_JOYSTICK_AXES && axis < capabilities.number_of_axes; axis++)
		{
			// the throttle axes get no dead zone
			int dead_zone = axis == PLATFORM_JOYSTICK_Z || axis >= PLATFORM_JOYSTICK_SLIDER_0 ? 0 : JOYSTICK_DEAD_ZONE;
			platform_set_joystick_axis_properties(slot, axis, JOYSTICK_AXIS_MINIMUM, JOYSTICK_AXIS_MAXIMUM, dead_zone);
			if (axis < (int)(sizeof(axis_flags) / sizeof(axis_flags[0])))
				flags |= (std::uint8_t)axis_flags[axis];
		}
		if (capabilities.force_feedback)
			flags |= JOYSTICK_HAS_FORCE_FEEDBACK;
		if (capabilities.number_of_povs > 0)
			flags |= JOYSTICK_HAS_POV;

		// The table entry is written only after the device is acquired, so a failure here has just
		// the platform slot to undo.
		if (platform_acquire_joystick(slot) != PLATFORM_INPUT_OK)
		{
			platform_close_joystick(slot);
			continue;
		}
		info.device = slot;
		info.effect = capabilities.force_feedback ? 1 : 0;
		info.flags = flags;
		info.number_of_buttons = capabilities.number_of_buttons;
		std::memcpy(info.instance_name, capabilities.instance_name, sizeof(info.instance_name));
		std::memcpy(info.product_name, capabilities.product_name, sizeof(info.product_name));
		std::memcpy(info.guid, capabilities.guid, sizeof(info.guid));
		// This first reading is the baseline for the first poll: a button already held now gives
		// no press event, only a release once it is let go.
		platform_poll_joystick(slot, &info.current_state);
		info.previous_state = info.current_state;
		number_of_joystick_devices++;
	}
	return number_of_joystick_devices;
}

}  // namespace

void initialise_joysticks(void)
{
	clear_joystick_table();
	call_function_on_window_thread(enumerate_joysticks_on_window_thread, 0);
}

void release_joysticks(void)
{
	platform_close_joysticks();
	clear_joystick_table();
}

int poll_joystick(int index)
{
	platform_park_if_exiting();
	if (index < 0 || index >= number_of_joystick_devices)
		return PLATFORM_INPUT_NO_DEVICE;
	joystick_device_info &info = joystick_devices[index];
	// Must come before the read, which overwrites current_state; otherwise no change would ever be
	// seen.
	info.previous_state = info.current_state;
	int result = platform_poll_joystick(info.device, &info.current_state);
	// A lost device is acquired again and read once more. If that fails too, the result goes to
	// the caller and no button events are queued.
	if (result == PLATFORM_INPUT_NOT_ACQUIRED)
	{
		platform_acquire_joystick(info.device);
		result = platform_poll_joystick(info.device, &info.current_state);
	}
	if (result != PLATFORM_INPUT_OK)
		return result;

	// The device may report more buttons than the state array holds, so the count is capped.
	int buttons = info.number_of_buttons < PLATFORM_JOYSTICK_BUTTONS ? info.number_of_buttons : PLATFORM_JOYSTICK_BUTTONS;
	for (int button = 0; button < buttons; button++)
	{
		// Only the down bit is compared, so a difference in other bits makes no event. A button
		// held over several polls is queued once, at the change.
		int was_down = info.previous_state.buttons[button] & PLATFORM_KEY_DOWN;
		int is_down = info.current_state.buttons[button] & PLATFORM_KEY_DOWN;
		if (was_down != is_down)
			queue_joystick_button_event(index, button, is_down ? KEY_STATE_DOWN : KEY_STATE_UP);
	}
	return 0;
}

// Returns 1 only when the platform accepts the force, and 0 for a failure or an index outside the
// table.
int set_joystick_force(int index, int x, int y)
{
	platform_park_if_exiting();
	if (index < 0 || index >= number_of_joystick_devices)
		return 0;
	return platform_set_joystick_force(joystick_devices[index].device, x, y) == PLATFORM_INPUT_OK ? 1 : 0;
}
