// Game controllers: opened on the window thread, their state kept from SDL's events
// there and copied out under a lock by the application thread's poll.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/platform/input.h"
#include "engine/platform/input_internal.h"

namespace {

// One controller as the window thread last saw it. Opening fills the slot, SDL events overwrite
// the raw axes, hats and buttons, and polling converts them to the caller's ranges and angles. A
// null joystick marks a free slot. Slots are used under joystick_lock, since events and polls come
// from different threads.
struct joystick_slot
{
	SDL_Joystick *joystick;
	SDL_JoystickID instance;
	SDL_Haptic *haptic;
	int effect;                  // -1 none
	bool effect_started;
	bool acquired;
	// Set on unplugging. The slot stays occupied, with its SDL handles open, until it is closed;
	// acquire, poll and force then answer PLATFORM_INPUT_NO_DEVICE.
	bool lost;
	int number_of_axes;
	int number_of_povs;
	int minimum[PLATFORM_JOYSTICK_AXES];
	int maximum[PLATFORM_JOYSTICK_AXES];
	int dead_zone[PLATFORM_JOYSTICK_AXES];
	// Kept as SDL reports them, so a changed range or dead zone applies from the next poll without
	// a new event.
	int raw_axes[PLATFORM_JOYSTICK_AXES];
	int hats[PLATFORM_JOYSTICK_POVS];
	std::uint8_t buttons[PLATFORM_JOYSTICK_BUTTONS];
};

std::mutex joystick_lock;
joystick_slot joystick_slots[PLATFORM_MAX_JOYSTICKS];

// Zero is a valid effect id, so "none" has to be -1; SDL likewise uses -1 for an invalid instance.
void clear_slot(joystick_slot &slot)
{
	std::memset(&slot, 0, sizeof(slot));
	slot.effect = -1;
	slot.instance = -1;
}

// Events carry SDL's instance id, not the slot number. The joystick test matters because slots
// that were never opened are all zero, and instance 0 can be a real controller.
joystick_slot *find_slot(SDL_JoystickID instance)
{
	for (joystick_slot &slot : joystick_slots)
		if (slot.joystick && slot.instance == instance)
			return &slot;
	return nullptr;
}

bool valid_slot(int slot)
{
	return slot >= 0 && slot < PLATFORM_MAX_JOYSTICKS;
}

// Leaves the slot without haptic and effect on any failure, so the controller still opens and only
// platform_set_joystick_force reports that it is not supported.
void open_force_feedback(joystick_slot &slot, SDL_Joystick *joystick)
{
	if (!SDL_WasInit(SDL_INIT_HAPTIC) || SDL_JoystickIsHaptic(joystick) != SDL_TRUE)
		return;
	SDL_Haptic *haptic = SDL_HapticOpenFromJoystick(joystick);
	if (!haptic)
		return;
	unsigned int features = SDL_HapticQuery(haptic);
	if (!(features & SDL_HAPTIC_CONSTANT))
	{
		SDL_HapticClose(haptic);
		return;
	}
	if (features & SDL_HAPTIC_AUTOCENTER)
		SDL_HapticSetAutocenter(haptic, 100);
	if (features & SDL_HAPTIC_GAIN)
		SDL_HapticSetGain(haptic, 100);
	// The effect is created once at level 0 and without end; later force changes only update it.
	SDL_HapticEffect effect = {};
	effect.type = SDL_HAPTIC_CONSTANT;
	effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
	effect.constant.length = SDL_HAPTIC_INFINITY;
	effect.constant.level = 0;
	int id = SDL_HapticNewEffect(haptic, &effect);
	if (id < 0)
	{
		SDL_HapticClose(haptic);
		return;
	}
	slot.haptic = haptic;
	slot.effect = id;
}

void copy_name(char *to, const char *from)
{
	std::snprintf(to, PLATFORM_JOYSTICK_NAME_SIZE, "%s", from ? from : "");
}

}  // namespace

// Works on the distance from the centre and puts the sign back at the end. For -16384 with range
// -10000..10000 and dead zone 2000: travel is 5000, less the dead zone 3000, stretched by
// 10000/8000 to 3750, giving -3750.
int platform_scale_joystick_axis(int value, int minimum, int maximum, int dead_zone)
{
	// fraction of the travel from the centre, in ten-thousandths
	double travel = value < 0 ? -value / 32768.0 : value / 32767.0;
	travel = std::fmin(travel, 1.0) * 10000.0;
	if (dead_zone < 0)
		dead_zone = 0;
	// Kept apart from the case below so that the stretch never divides by zero.
	if (dead_zone >= 10000)
		travel = 0.0;
	else if (travel <= dead_zone)
		travel = 0.0;
	else
		travel = (travel - dead_zone) * 10000.0 / (10000 - dead_zone);
	// Computed in double because the sum or difference of two large int limits could overflow.
	double centre = (minimum + (double)maximum) / 2.0;
	double half = (maximum - (double)minimum) / 2.0;
	double scaled = centre + (value < 0 ? -travel : travel) * half / 10000.0;
	return (int)std::lround(scaled);
}

std::uint32_t platform_convert_joystick_hat(int hat_bits)
{
	switch (hat_bits & 0x0f)
	{
		case SDL_HAT_UP: return 0;
		case SDL_HAT_RIGHTUP: return 4500;
		case SDL_HAT_RIGHT: return 9000;
		case SDL_HAT_RIGHTDOWN: return 13500;
		case SDL_HAT_DOWN: return 18000;
		case SDL_HAT_LEFTDOWN: return 22500;
		case SDL_HAT_LEFT: return 27000;
		case SDL_HAT_LEFTUP: return 31500;
		// Centred (0) ends here, as do impossible pairs such as up with down (5).
		default: return PLATFORM_JOYSTICK_POV_CENTRED;
	}
}

bool start_joystick_subsystem(void)
{
	// the window may never hold the focus (headless); controllers still report
	SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
	// Starts SDL's joystick part only when it is not running yet, so this can be called before
	// each count or open.
	if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
		return false;
	SDL_JoystickEventState(SDL_ENABLE);
	if (!SDL_WasInit(SDL_INIT_HAPTIC))
		SDL_InitSubSystem(SDL_INIT_HAPTIC);   // no force feedback without it
	return true;
}

void handle_joystick_event(const SDL_Event &event)
{
	// Held for the whole event, so a poll sees the slot either before or after the change.
	std::lock_guard<std::mutex> g(joystick_lock);
	switch (event.type)
	{
		case SDL_JOYAXISMOTION:
			if (joystick_slot *slot = find_slot(event.jaxis.which))
				if (event.jaxis.axis < PLATFORM_JOYSTICK_AXES)
					slot->raw_axes[event.jaxis.axis] = event.jaxis.value;
			break;
		case SDL_JOYHATMOTION:
			if (joystick_slot *slot = find_slot(event.jhat.which))
				if (event.jhat.hat < PLATFORM_JOYSTICK_POVS)
					slot->hats[event.jhat.hat] = event.jhat.value;
			break;
		case SDL_JOYBUTTONDOWN:
		case SDL_JOYBUTTONUP:
			if (joystick_slot *slot = find_slot(event.jbutton.which))
				if (event.jbutton.button < PLATFORM_JOYSTICK_BUTTONS)
					slot->buttons[event.jbutton.button] = event.jbutton.state == SDL_PRESSED ? PLATFORM_KEY_DOWN : 0;
			break;
		case SDL_JOYDEVICEREMOVED:
			// For a removal, which is the instance id, so find_slot works here too.
			if (joystick_slot *slot = find_slot(event.jdevice.which))
			{
				slot->lost = true;
				slot->acquired = false;
			}
			break;
		default:
			break;
	}
}

int platform_get_number_of_joystick_devices(void)
{
	if (!start_joystick_subsystem())
		return 0;
	int n = SDL_NumJoysticks();
	return n < 0 ? 0 : n;
}

// Reads the present axes, hats and buttons straight from SDL, because events only tell of changes:
// a stick already held over would otherwise read as centred until it moved.
int platform_open_joystick(int device_index, int slot_index, platform_joystick_capabilities *capabilities)
{
	if (!valid_slot(slot_index) || !start_joystick_subsystem())
		return PLATFORM_INPUT_FAILED;
	SDL_Joystick *joystick = SDL_JoystickOpen(device_index);
	if (!joystick)
		return PLATFORM_INPUT_NO_DEVICE;

	std::lock_guard<std::mutex> g(joystick_lock);
	joystick_slot &slot = joystick_slots[slot_index];
	if (slot.joystick)
		return PLATFORM_INPUT_FAILED;
	// Also sets the dead zones to 0 and leaves the controller unacquired, so axis properties and
	// acquire must follow the open.
	clear_slot(slot);
	slot.joystick = joystick;
	slot.instance = SDL_JoystickInstanceID(joystick);
	slot.number_of_axes = SDL_JoystickNumAxes(joystick);
	slot.number_of_povs = SDL_JoystickNumHats(joystick);
	for (int axis = 0; axis < PLATFORM_JOYSTICK_AXES; axis++)
	{
		slot.minimum[axis] = -10000;
		slot.maximum[axis] = 10000;
		if (axis < slot.number_of_axes)
			slot.raw_axes[axis] = SDL_JoystickGetAxis(joystick, axis);
	}
	// Hats the device lacks are stored as centred, so poll can convert all of them without
	// checking the count.
	for (int hat = 0; hat < PLATFORM_JOYSTICK_POVS; hat++)
		slot.hats[hat] = hat < slot.number_of_povs ? SDL_JoystickGetHat(joystick, hat) : SDL_HAT_CENTERED;
	int number_of_buttons = SDL_JoystickNumButtons(joystick);
	for (int button = 0; button < PLATFORM_JOYSTICK_BUTTONS && button < number_of_buttons; button++)
		slot.buttons[button] = SDL_JoystickGetButton(joystick, button) ? PLATFORM_KEY_DOWN : 0;
	open_force_feedback(slot, joystick);

	if (capabilities)
	{
		// The counts are the device's own and may exceed what joystick_state can hold.
		std::memset(capabilities, 0, sizeof(*capabilities));
		capabilities->number_of_axes = slot.number_of_axes;
		capabilities->number_of_buttons = number_of_buttons;
		capabilities->number_of_povs = slot.number_of_povs;
		capabilities->force_feedback = slot.haptic != nullptr;
		copy_name(capabilities->instance_name, SDL_JoystickName(joystick));
		copy_name(capabilities->product_name, SDL_JoystickNameForIndex(device_index));
		const SDL_JoystickGUID guid = SDL_JoystickGetGUID(joystick);
		std::memcpy(capabilities->guid, guid.data, sizeof(capabilities->guid));
	}
	return PLATFORM_INPUT_OK;
}

// The caller holds joystick_lock. The effect goes before its haptic device, and that before the
// joystick it was opened from. A free slot is simply cleared again.
static void close_slot(joystick_slot &slot)
{
	if (slot.haptic)
	{
		SDL_HapticDestroyEffect(slot.haptic, slot.effect);
		SDL_HapticClose(slot.haptic);
	}
	if (slot.joystick)
		SDL_JoystickClose(slot.joystick);
	clear_slot(slot);
}

void platform_close_joystick(int slot_index)
{
	if (!valid_slot(slot_index))
		return;
	std::lock_guard<std::mutex> g(joystick_lock);
	close_slot(joystick_slots[slot_index]);
}

void platform_close_joysticks(void)
{
	std::lock_guard<std::mutex> g(joystick_lock);
	for (joystick_slot &slot : joystick_slots)
		close_slot(slot);
}

// Values are stored as given; platform_scale_joystick_axis limits the dead zone when it is used.
// Closing or reopening the slot loses them.
void platform_set_joystick_axis_properties(int slot_index, int axis, int minimum, int maximum, int dead_zone)
{
	if (!valid_slot(slot_index) || axis < 0 || axis >= PLATFORM_JOYSTICK_AXES)
		return;
	std::lock_guard<std::mutex> g(joystick_lock);
	joystick_slot &slot = joystick_slots[slot_index];
	slot.minimum[axis] = minimum;
	slot.maximum[axis] = maximum;
	slot.dead_zone[axis] = dead_zone;
}

// Events update the slot whether it is acquired or not, so the first poll after this already has
// the current state.
int platform_acquire_joystick(int slot_index)
{
	if (!valid_slot(slot_index))
		return PLATFORM_INPUT_NO_DEVICE;
	std::lock_guard<std::mutex> g(joystick_lock);
	joystick_slot &slot = joystick_slots[slot_index];
	if (!slot.joystick || slot.lost)
		return PLATFORM_INPUT_NO_DEVICE;
	slot.acquired = true;
	return PLATFORM_INPUT_OK;
}

// Returns the kept state without asking SDL, so it is only as fresh as the last event handled. On
// failure *state is left untouched.
int platform_poll_joystick(int slot_index, joystick_state *state)
{
	if (!valid_slot(slot_index))
		return PLATFORM_INPUT_NO_DEVICE;
	std::lock_guard<std::mutex> g(joystick_lock);
	const joystick_slot &slot = joystick_slots[slot_index];
	if (!slot.joystick || slot.lost)
		return PLATFORM_INPUT_NO_DEVICE;
	if (!slot.acquired)
		return PLATFORM_INPUT_NOT_ACQUIRED;
	// Axes the device lacks read 0, whatever range was set for them.
	for (int axis = 0; axis < PLATFORM_JOYSTICK_AXES; axis++)
		state->axes[axis] = axis < slot.number_of_axes
			? platform_scale_joystick_axis(slot.raw_axes[axis], slot.minimum[axis], slot.maximum[axis], slot.dead_zone[axis])
			: 0;
	for (int hat = 0; hat < PLATFORM_JOYSTICK_POVS; hat++)
		state->pov[hat] = platform_convert_joystick_hat(slot.hats[hat]);
	std::memcpy(state->buttons, slot.buttons, sizeof(state->buttons));
	return PLATFORM_INPUT_OK;
}

int platform_set_joystick_force(int slot_index, int x, int y)
{
	if (!valid_slot(slot_index))
		return PLATFORM_INPUT_NO_DEVICE;
	std::lock_guard<std::mutex> g(joystick_lock);
	joystick_slot &slot = joystick_slots[slot_index];
	if (!slot.joystick || slot.lost)
		return PLATFORM_INPUT_NO_DEVICE;
	if (!slot.haptic || slot.effect < 0)
		return PLATFORM_INPUT_NOT_SUPPORTED;

	double magnitude = std::sqrt((double)x * x + (double)y * y);
	// Scales 0..10000 to SDL's 0..32767. For (3000, 4000) the magnitude is 5000 and the level
	// 16383; (10000, 10000) is 14142 long and is limited to 10000, giving 32767.
	int level = (int)std::fmin(magnitude, 10000.0) * 32767 / 10000;
	SDL_HapticEffect effect = {};
	effect.type = SDL_HAPTIC_CONSTANT;
	effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
	effect.constant.direction.dir[0] = x;
	effect.constant.direction.dir[1] = y;
	effect.constant.length = SDL_HAPTIC_INFINITY;
	effect.constant.level = (Sint16)level;
	if (SDL_HapticUpdateEffect(slot.haptic, slot.effect, &effect) != 0)
		return PLATFORM_INPUT_FAILED;

	// The flag is only a fallback. A device that can report status is asked instead, so an effect
	// that has stopped is started again.
	bool playing = slot.effect_started;
	if (SDL_HapticQuery(slot.haptic) & SDL_HAPTIC_STATUS)
		playing = SDL_HapticGetEffectStatus(slot.haptic, slot.effect) == 1;
	if (!playing)
	{
		// An effect that is already playing takes the new level from the update alone, so it is
		// not restarted.
		if (SDL_HapticRunEffect(slot.haptic, slot.effect, 1) != 0)
			return PLATFORM_INPUT_FAILED;
		slot.effect_started = true;
	}
	return PLATFORM_INPUT_OK;
}
