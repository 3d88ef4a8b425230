// The pilot's cyclic, collective and pedal from keys, mouse or joystick, and the key
// set "flight_dynamics" with the flight-state, centre-of-gravity and damage keys.

#include <cmath>

#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/timing.h"
#include "source/dynamics/dynamics.h"
#include "source/global_options.h"
#include "source/options.h"

namespace
{
// Bits of three separate bytes in the dynamics record, cyclic_keys, collective_keys and
// pedal_keys, which is why the values start again at 1 << 0 for each control. A set bit means the
// key counts as held; the handlers only change bits, and the update functions below turn them into
// movement.
enum
{
	CYCLIC_LEFT = 1 << 0,
	CYCLIC_RIGHT = 1 << 1,
	CYCLIC_FORWARD = 1 << 2,
	CYCLIC_BACK = 1 << 3,
	COLLECTIVE_UP = 1 << 0,
	COLLECTIVE_DOWN = 1 << 1,
	PEDAL_LEFT = 1 << 0,
	PEDAL_RIGHT = 1 << 1,
};

// Which axis of a joystick record carries the throttle and the rudder.
const int joystick_throttle_axis = PLATFORM_JOYSTICK_Z;
const int joystick_rudder_axis = PLATFORM_JOYSTICK_RZ;

// The mouse handlers multiply this by 0.02, so one unit of mouse movement adds or takes 0.5 of a
// control value or rate.
const float mouse_sensitivity = 25.0f;

float clamp(float x, float low, float high)
{
	return x < low ? low : (x > high ? high : x);
}

float get_joystick_axis_control(int joystick, int axis)
{
	// An index outside the device table reads as a centred axis, so a record without a usable
	// joystick gets neutral input and the array is not read out of bounds.
	if (joystick < 0 || joystick >= MAX_JOYSTICK_DEVICES)
		return 0.0f;
	// The two factors come to 0.01: a raw reading of 10000 becomes 100, and -5000 becomes -50.
	return (float)joystick_devices[joystick].current_state.axes[axis] * 200.0f * 0.00005f;
}

// Gives control back to the pilot once he moves the cyclic. The auto pilot is switched off only if
// hover hold was on, so an auto pilot running without hover hold is left alone. Needs a current
// dynamics record.
void cancel_hover_hold(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (d->flags & DYNAMICS_FLAG_HOVER_HOLD)
	{
		d->flags &= ~DYNAMICS_FLAG_HOVER_HOLD;
		set_dynamics_auto_pilot(0);
	}
}

// Per-frame amounts tuned at the reference frame rate become rates and decays per
// second, so that a control moves the same whatever the frame rate.
float get_per_frame_decay(float factor_per_frame, float frame_time)
{
	// The exponent is the frame's length in reference frames. With a factor of 0.5, one reference
	// frame leaves 0.5 of the value, and two frames of half that length leave the same, since the
	// powers multiply.
	return std::pow(factor_per_frame, frame_time * dynamics_reference_frame_rate);
}

// Moves one cyclic axis for this frame in two stages: a held key or earlier mouse movement gives a
// rate, and the rate then moves the position. Only when the rate is exactly zero does the position
// drift back to rest. If both keys are held, the minus key wins. The result is not limited here;
// update_cyclic clamps it afterwards.
void update_cyclic_axis(dynamics_variable &rate, dynamics_variable &position, const dynamics_variable &trim, int minus_held, int plus_held)
{
	const float ft = delta_time;
	// Per frame at the reference rate the key adds t x 50 to the rate and the rate t x 50
	// times itself to the position, t the reference sub-step time.
	const float k = dynamics_reference_sub_step_time * 50.0f;
	const float per_second = k * dynamics_reference_frame_rate;
	// Kept because the release branch needs the rate from before the decay to work out how far the
	// control travelled.
	const float old_rate = rate.value;
	float travel;
	if (minus_held || plus_held)
	{
		const float sign = minus_held ? -1.0f : 1.0f;
		// Pressing against the current motion drops the old rate at once, so the control answers
		// without first having to slow down.
		if (rate.value * sign < 0.0f)
			rate.value = 0.0f;
		// While the control is still on the far side of zero it also loses half its deflection per
		// reference frame, on top of the key's own push.
		if (position.value * sign < 0.0f)
			position.value *= get_per_frame_decay(0.5f, ft);
		const float start = rate.value;
		rate.value = clamp(rate.value + sign * per_second * ft, -100.0f, 100.0f);
		// The rate grows linearly while the key is held, so the mean of its start and end values
		// times the frame time is the distance. Using the end value alone would make the travel
		// depend on the frame rate.
		travel = (start + rate.value) * 0.5f * ft;
		cancel_hover_hold();
	}
	else if (std::fabs(rate.value) < 1.0f)
	{
		// Exponential decay never reaches zero by itself. Without this cut-off the test for a zero
		// rate below would not pass and the control would not return to rest.
		rate.value = 0.0f;
		travel = 0.0f;
	}
	else
	{
		// exponential decay; the position takes the rate's integral over the frame
		const float factor = 1.0f - k * 0.5f;
		// Turns the loss per reference frame into a continuous decay constant, so that exp(-decay
		// * ft) equals factor when ft is one reference frame. This needs k above 0 and below 2: at
		// 2 the logarithm has no finite value, and at 0 the division by decay below fails.
		const float decay = -std::log(factor) * dynamics_reference_frame_rate;
		rate.value = clamp(old_rate * std::exp(-decay * ft), -100.0f, 100.0f);
		// The integral of the decaying rate over the frame. A rate falling from 10 to 6 with a
		// decay of 8 per second gives a travel of 0.5.
		travel = (old_rate - rate.value) / decay;
	}

	if (rate.value != 0.0f)
		position.value += per_second * travel;
	else if (global_options.cyclic_input == 1)
	{
		// Keyboard assistance makes the pull towards the trim twelve times weaker per reference
		// frame, so the control stays longer where the pilot left it.
		const float centring = get_dynamics_option(DYNAMICS_OPTIONS_KEYBOARD_ASSISTANCE) ? 0.0625f : 0.75f;
		// Only the distance from the trim shrinks, so the keyboard cyclic comes to rest at the
		// trimmed position and not at zero. The other input modes that get here settle to zero,
		// and only from within 5 of it.
		position.value = trim.value + (position.value - trim.value) * get_per_frame_decay(1.0f - k * centring, ft);
	}
	else if (std::fabs(position.value) < 5.0f)
		position.value *= get_per_frame_decay(0.8f, ft);
}

// A held control key: its bit on the press, cleared on the release (also when the
// press was not seen, so that no control stays stuck).
void hold_key(std::uint8_t &keys, int bit, const input_event *event)
{
	if (!current_flight_dynamics)
		return;
	if (event->state == KEY_STATE_DOWN)
		keys |= (std::uint8_t)bit;
	else
		keys &= (std::uint8_t)~bit;
}

void cyclic_left_key(input_event *event) { hold_key(current_flight_dynamics->cyclic_keys, CYCLIC_LEFT, event); }
void cyclic_right_key(input_event *event) { hold_key(current_flight_dynamics->cyclic_keys, CYCLIC_RIGHT, event); }
void cyclic_forward_key(input_event *event) { hold_key(current_flight_dynamics->cyclic_keys, CYCLIC_FORWARD, event); }
void cyclic_back_key(input_event *event) { hold_key(current_flight_dynamics->cyclic_keys, CYCLIC_BACK, event); }
void collective_up_key(input_event *event) { hold_key(current_flight_dynamics->collective_keys, COLLECTIVE_UP, event); }
void collective_down_key(input_event *event) { hold_key(current_flight_dynamics->collective_keys, COLLECTIVE_DOWN, event); }
void pedal_left_key(input_event *event) { hold_key(current_flight_dynamics->pedal_keys, PEDAL_LEFT, event); }
void pedal_right_key(input_event *event) { hold_key(current_flight_dynamics->pedal_keys, PEDAL_RIGHT, event); }

// Mouse movement feeds the rate and not the position; update_cyclic then lets that rate decay and
// carries it into the position. The rate may pass 100 here, since update_cyclic_axis limits it on
// the next update.
void mouse_cyclic(input_event *event)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d || global_options.cyclic_input != 3)
		return;
	const float k = mouse_sensitivity * 0.02f;
	// Moving the mouse against the present sideways rate cancels that rate first, as an opposite
	// key does in update_cyclic_axis.
	if (event->dx > 0 && d->cyclic_horizontal_rate.value < 0.0f)
		d->cyclic_horizontal_rate.value = 0.0f;
	if (event->dx < 0 && d->cyclic_horizontal_rate.value > 0.0f)
		d->cyclic_horizontal_rate.value = 0.0f;
	d->cyclic_horizontal_rate.value += (float)event->dx * k;
	if (event->dy > 0 && d->cyclic_vertical_rate.value < 0.0f)
		d->cyclic_vertical_rate.value = 0.0f;
	if (event->dy < 0 && d->cyclic_vertical_rate.value > 0.0f)
		d->cyclic_vertical_rate.value = 0.0f;
	d->cyclic_vertical_rate.value -= (float)event->dy * k;
}

// Changes the lever position directly. The event already carries a distance, so no frame time is
// applied: a dy of 10 lowers the collective by 5. The limits of 0 to 120 are applied in
// update_collective.
void mouse_collective(input_event *event)
{
	dynamics_record *d = current_flight_dynamics;
	if (d && global_options.collective_input == 3)
		d->collective.value -= (float)event->dy * mouse_sensitivity * 0.02f;
}

// Adds to the pedal position directly, 0.5 per unit of dx. In mouse mode update_pedal sees no keys
// held, so it draws the pedal back to the centre between movements.
void mouse_pedal(input_event *event)
{
	dynamics_record *d = current_flight_dynamics;
	if (d && global_options.pedal_input == 3)
		d->pedal.value += (float)event->dx * mouse_sensitivity * 0.02f;
}

// Makes the present cyclic position the new rest position. With the keyboard the control now
// centres there. With a joystick the trim is an offset under the stick: at zero trim and a stick
// deflection of 20 the next update gives 40, until the stick is let back.
void trim_key(input_event *)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	d->cyclic_horizontal_trim.value = d->cyclic_horizontal.value;
	d->cyclic_vertical_trim.value = d->cyclic_vertical.value;
}

void trim_reset_key(input_event *)
{
	if (current_flight_dynamics)
		reset_dynamics_cyclic_trim();
}

// Passes the opposite of the present flag, so one key both shuts the engines down (1) and lifts
// the shutdown (0).
void engine_key(input_event *)
{
	if (current_flight_dynamics)
		set_dynamics_engine_shutdown((current_flight_dynamics->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) ? 0 : 1);
}

void wheel_brake_key(input_event *)
{
	if (current_flight_dynamics)
		set_dynamics_wheel_brake((current_flight_dynamics->flags & DYNAMICS_FLAG_WHEEL_BRAKE) ? 0 : 1);
}

void hover_hold_key(input_event *)
{
	if (current_flight_dynamics)
		toggle_dynamics_hover_hold();
}

void auto_pilot_key(input_event *)
{
	if (current_flight_dynamics)
		set_dynamics_auto_pilot(get_dynamics_auto_pilot() ? 0 : 1);
}

void centre_of_gravity_key(input_event *event)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d || event->state != KEY_STATE_UP)
		return;
	switch (event->key)
	{
		case KEY_J: d->centre_of_gravity.x += 0.001f; break;
		case KEY_L: d->centre_of_gravity.x -= 0.001f; break;
		case KEY_I: d->centre_of_gravity.z += 0.001f; break;
		case KEY_K: d->centre_of_gravity.z -= 0.001f; break;
		case KEY_U: d->centre_of_gravity.y += 0.001f; break;
		case KEY_O: d->centre_of_gravity.y -= 0.001f; break;
		default: break;
	}
}

// The distance from KEY_1 is the bit number, and so the row of the damage table: KEY_1 gives bit
// 0, the next scan code bit 1. The second argument of 0 applies the damage outright, with no
// random choice.
void damage_key(input_event *event)
{
	if (current_flight_dynamics && event->key >= KEY_1 && event->key <= KEY_0)
		apply_dynamics_damage(1 << (event->key - KEY_1), 0);
}
}

// The vertical rest position is 6, not 0. There is no check for a record here, so the caller must
// have one, as trim_reset_key makes sure.
void reset_dynamics_cyclic_trim(void)
{
	current_flight_dynamics->cyclic_horizontal_trim.value = 0.0f;
	current_flight_dynamics->cyclic_vertical_trim.value = 6.0f;
}

// The handlers above are local to this source, so these functions give other code a way to them.
// Both routes set the same held-key bits.
void collective_up_key_event(input_event *event) { collective_up_key(event); }
void collective_down_key_event(input_event *event) { collective_down_key(event); }
void cyclic_left_key_event(input_event *event) { cyclic_left_key(event); }
void cyclic_right_key_event(input_event *event) { cyclic_right_key(event); }
void cyclic_forward_key_event(input_event *event) { cyclic_forward_key(event); }
void cyclic_backward_key_event(input_event *event) { cyclic_back_key(event); }
void pedal_left_key_event(input_event *event) { pedal_left_key(event); }
void pedal_right_key_event(input_event *event) { pedal_right_key(event); }

void set_flight_dynamics_events(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	// The table starts every key up: a key released while another set held the table
	// must not stay held here.
	d->cyclic_keys = d->collective_keys = d->pedal_keys = 0;
	// Held controls need both states: the press sets the bit and only the release clears it.
	const int both = KEY_STATE_UP | KEY_STATE_DOWN;
	set_event(KEY_LEFT_ARROW, MODIFIER_NONE, both, cyclic_left_key);
	set_event(KEY_RIGHT_ARROW, MODIFIER_NONE, both, cyclic_right_key);
	set_event(KEY_UP_ARROW, MODIFIER_NONE, both, cyclic_forward_key);
	set_event(KEY_DOWN_ARROW, MODIFIER_NONE, both, cyclic_back_key);
	set_event(MOUSE_MOVE, MODIFIER_NONE, both, mouse_cyclic);
	// Q and the equals key share one bit, as do A and minus, so whichever of the pair changed last
	// decides whether the control counts as held.
	set_event(KEY_Q, MODIFIER_NONE, both, collective_up_key);
	set_event(KEY_EQUALS, MODIFIER_NONE, both, collective_up_key);
	set_event(KEY_A, MODIFIER_NONE, both, collective_down_key);
	set_event(KEY_MINUS, MODIFIER_NONE, both, collective_down_key);
	// With the right button down the mouse works the collective and pedal instead of the cyclic.
	// Both directions go to one handler because the sign of the movement does the rest.
	set_event(MOUSE_MOVE_UP, MODIFIER_MOUSE_RIGHT_BUTTON, both, mouse_collective);
	set_event(MOUSE_MOVE_DOWN, MODIFIER_MOUSE_RIGHT_BUTTON, both, mouse_collective);
	set_event(KEY_Z, MODIFIER_NONE, both, pedal_left_key);
	set_event(KEY_X, MODIFIER_NONE, both, pedal_right_key);
	set_event(MOUSE_MOVE_LEFT, MODIFIER_MOUSE_RIGHT_BUTTON, both, mouse_pedal);
	set_event(MOUSE_MOVE_RIGHT, MODIFIER_MOUSE_RIGHT_BUTTON, both, mouse_pedal);
	set_event(KEY_T, MODIFIER_NONE, KEY_STATE_DOWN, trim_key);
	set_event(KEY_T, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, trim_reset_key);
	set_event(KEY_R, MODIFIER_NONE, KEY_STATE_DOWN, engine_key);
	set_event(KEY_B, MODIFIER_NONE, KEY_STATE_DOWN, wheel_brake_key);
	set_event(KEY_H, MODIFIER_NONE, KEY_STATE_DOWN, hover_hold_key);
	set_event(KEY_G, MODIFIER_NONE, KEY_STATE_DOWN, auto_pilot_key);
	for (int key : {KEY_J, KEY_L, KEY_I, KEY_K, KEY_U, KEY_O})
		set_event(key, MODIFIER_RIGHT_SHIFT, both, centre_of_gravity_key);
	for (int key = KEY_1; key <= KEY_0; key++)
		set_event(key, MODIFIER_RIGHT_SHIFT, KEY_STATE_DOWN, damage_key);
}

// Runs in a fixed order: input, then damage noise, then the limits, so that neither input nor
// noise can leave the cyclic outside its range. Input modes other than 1, 2 and 3 leave the
// position as it was. Needs a current record.
void update_cyclic(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float t = dynamics_reference_sub_step_time * delta_time * dynamics_reference_frame_rate;
	const int device = global_options.cyclic_input;
	if (device == 1 || device == 3)
	{
		// In mouse mode the key bits are ignored, so update_cyclic_axis takes its release branch
		// and lets the rate set by mouse_cyclic run down.
		const int keys = device == 1 ? d->cyclic_keys : 0;
		update_cyclic_axis(d->cyclic_horizontal_rate, d->cyclic_horizontal, d->cyclic_horizontal_trim, keys & CYCLIC_LEFT, keys & CYCLIC_RIGHT);
		update_cyclic_axis(d->cyclic_vertical_rate, d->cyclic_vertical, d->cyclic_vertical_trim, keys & CYCLIC_BACK, keys & CYCLIC_FORWARD);
	}
	else if (device == 2)
	{
		float x = get_joystick_axis_control(d->cyclic_joystick, PLATFORM_JOYSTICK_X);
		// The dead zone is cut off and not rescaled: with a zone of 5, a deflection of 4.9 gives 0
		// and one of 5.1 gives 5.1.
		if (std::fabs(x) < command_line.command_line_dynamics_cyclic_dead_zone)
			x = 0.0f;
		// The stick sets the position outright, measured from the trim, so nothing accumulates
		// from frame to frame in this mode.
		d->cyclic_horizontal.value = d->cyclic_horizontal_trim.value + x;
		float y = -get_joystick_axis_control(d->cyclic_joystick, PLATFORM_JOYSTICK_Y);
		if (std::fabs(y) < command_line.command_line_dynamics_cyclic_dead_zone)
			y = 0.0f;
		d->cyclic_vertical.value = d->cyclic_vertical_trim.value + y;
		// Hover hold gives way only beyond a deflection of 10, so small stick movements do not end
		// it.
		if (std::fabs(x) > 10.0f || std::fabs(y) > 10.0f)
			cancel_hover_hold();
	}
	// mark_damaged sets this flag for low hydraulics. The noise scales with the deflection, so a
	// centred axis stays still and a large input wavers most.
	if (d->cyclic_horizontal.damaged)
	{
		// The constant is 1/16384, so a random value of 16384 gives 0, 0 gives -1 and 24576 gives
		// 0.5.
		const float r1 = (float)(get_random_value() - 16384) * 6.103515625e-05f;
		const float r2 = (float)(get_random_value() - 16384) * 6.103515625e-05f;
		d->cyclic_horizontal.value += r1 * 0.5f * d->cyclic_horizontal.value * t * 50.0f;
		d->cyclic_vertical.value += r2 * 0.5f * d->cyclic_vertical.value * t * 50.0f;
	}
	if (d->cyclic_horizontal_trim.damaged)
	{
		const float r1 = (float)(get_random_value() - 16384) * 6.103515625e-05f;
		const float r2 = (float)(get_random_value() - 16384) * 6.103515625e-05f;
		// The trim keeps this drift, since no later step here restores it, and the cyclic follows
		// at the next update when it centres on the trim or adds the stick to it.
		d->cyclic_horizontal_trim.value += r1 * 0.5f * d->cyclic_horizontal_trim.value * t * 50.0f;
		d->cyclic_vertical_trim.value += r2 * 0.5f * d->cyclic_vertical_trim.value * t * 50.0f;
	}
	d->cyclic_horizontal.value = clamp(d->cyclic_horizontal.value, d->cyclic_horizontal.min, d->cyclic_horizontal.max);
	d->cyclic_vertical.value = clamp(d->cyclic_vertical.value, d->cyclic_vertical.min, d->cyclic_vertical.max);
}

// Keys build up a rate that moves the lever, while the joystick throttle sets the lever outright.
// The lever has no centring: on release the rate is zero and it stays where it is. If both keys
// are held, down wins.
void update_collective(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float ft = delta_time;
	const float old = d->collective.value;
	const int device = global_options.collective_input;
	dynamics_variable &rate = d->collective_rate;
	// Forgets the last throttle reading whenever another device is chosen, so that switching back
	// to the throttle takes up its position at once, even if it has not moved.
	if (device != 5)
		d->collective_throttle_read = 0;
	if (device == 1 || device == 3)
	{
		const int keys = device == 1 ? d->collective_keys : 0;
		if (keys & COLLECTIVE_DOWN)
		{
			if (rate.value > 0.0f)
				rate.value = 0.0f;
			rate.value -= ft * 5.0f;
		}
		else if (keys & COLLECTIVE_UP)
		{
			if (rate.value < 0.0f)
				rate.value = 0.0f;
			rate.value += ft * 5.0f;
		}
		else
			rate.value = 0.0f;
		// The rate grows by 5 per second, so it is full after one second; the factor of 10 below
		// then moves the lever 50 units per second.
		rate.value = clamp(rate.value, -5.0f, 5.0f);
	}
	else if (device == 5)
	{
		const int joystick = d->collective_joystick;
		const float a = joystick >= 0 && joystick < MAX_JOYSTICK_DEVICES ? (float)joystick_devices[joystick].current_state.axes[joystick_throttle_axis] : 0.0f;
		// The throttle is centred on 60: a raw reading of 10000 gives 120, -10000 gives 0, and
		// reversing swaps the two.
		const float throttle = get_dynamics_option(DYNAMICS_OPTIONS_REVERSE_THROTTLE_INPUT) ? 60.0f - a * 120.0f * 0.00005f : 60.0f + a * 120.0f * 0.00005f;
		// The throttle is copied only on its first reading or when it moves, so a collective value
		// set elsewhere holds until the pilot touches the throttle.
		if (!d->collective_throttle_read || throttle != d->collective_throttle)
		{
			d->collective.value = throttle;
			d->collective_throttle = throttle;
			d->collective_throttle_read = 1;
		}
	}
	if (rate.value != 0.0f)
		d->collective.value += rate.value * 10.0f * ft;
	d->collective.value = clamp(d->collective.value, 0.0f, 120.0f);
	d->collective.delta = d->collective.value - old;
}

// Keys drive a rate limited to 10 units per second, and without a key the pedal returns to the
// centre. Mode 4 makes the pedal chase the rudder axis instead of jumping to it.
void update_pedal(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float ft = delta_time;
	const int device = global_options.pedal_input;
	dynamics_variable &rate = d->pedal_rate;
	dynamics_variable &pedal = d->pedal;
	if (device == 1 || device == 3)
	{
		const int keys = device == 1 ? d->pedal_keys : 0;
		if (keys & PEDAL_LEFT)
		{
			// A rate still running to the right is braked in proportion on top of the key's own
			// push. Once it runs left, the small ft term makes the net gain 49 per second, so the
			// limit of 10 is reached in about 0.2 seconds.
			if (rate.value > 0.0f)
				rate.value = rate.value - rate.value * 50.0f * ft;
			else
				rate.value += ft;
			if (pedal.value > 0.0f)
				pedal.value -= pedal.value * ft * 5.0f;
			rate.value -= ft * 50.0f;
		}
		else if (keys & PEDAL_RIGHT)
		{
			if (rate.value < 0.0f)
				rate.value = rate.value - rate.value * 50.0f * ft;
			else
				rate.value -= ft;
			if (pedal.value < 0.0f)
				pedal.value -= pedal.value * ft * 5.0f;
			rate.value += ft * 50.0f;
		}
		else
		{
			if (std::fabs(rate.value) < 1.0f)
				rate.value = 0.0f;
			else
				rate.value -= ft * 5.0f * rate.value;
			// Centring acts twice once the rate is zero: here and in the last branch below. With a
			// pedal of 40 and a frame of 0.1 seconds, this line gives 36 and the later one 34.2.
			pedal.value -= pedal.value * ft;
		}
		rate.value = clamp(rate.value, -10.0f, 10.0f);
		if (rate.value != 0.0f)
			pedal.value += ft * rate.value;
		else
			pedal.value -= ft * 0.5f * pedal.value;
	}
	else if (device == 4)
	{
		// In this mode delta holds the rudder's target position, not a change of the pedal.
		pedal.delta = get_joystick_axis_control(d->cyclic_joystick, joystick_rudder_axis);
		// Picks one speed when the target lies further from the centre than the pedal, and another
		// when the pedal is coming back, so the two can be tuned apart.
		const float f = std::fabs(pedal.delta) > std::fabs(pedal.value) ? command_line.command_line_dynamics_rudder_acceleration * 2.0f : command_line.command_line_dynamics_rudder_value * 3.0f;
		pedal.value += (pedal.delta - pedal.value) * f * ft;
	}
	pedal.value = clamp(pedal.value, -100.0f, 100.0f);
}
