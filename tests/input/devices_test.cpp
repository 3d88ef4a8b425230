// Keyboard, mouse and joysticks driven through the platform's injection hook, with the
// whole two-thread shell running headless: input takes the road a person's would.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/input/devices.h"
#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/scan_codes.h"
#include "engine/platform/testing/testing.h"
#include "engine/system/shell.h"
#include "tests/input/event_log.h"
#include "tests/support/shell_runner.h"

namespace {

const int DOWN = KEY_STATE_DOWN, UP = KEY_STATE_UP, BOTH = KEY_STATE_EITHER;
const int SPACE = KEY_SPACE;

// Empties the queue without running any handler, for tests that look at the raw events.
// process_events() is the other way out, used where the bindings themselves are tested.
std::vector<input_event> take_events(void)
{
	std::vector<input_event> events;
	input_event event;
	while (get_next_event(&event))
		events.push_back(event);
	return events;
}

// Sends the inputs as one burst and returns once they have been delivered; a check made sooner
// could miss them. The grouping matters to the mouse tests, where movement sent together is added
// up into one move.
void inject_and_wait(const std::vector<platform_injected_input> &inputs)
{
	platform_inject_input(inputs.data(), (int)inputs.size());
	platform_wait_for_injected_input();
}

// Starts true and is cleared for good by a bound handler that runs on the wrong thread, so one bad
// call among many still shows. Tests that read it set it back to true first.
bool handler_on_application_thread = true;

void fire_handler(input_event *event)
{
	if (!platform_is_application_thread())
		handler_on_application_thread = false;
	log_event<1>(event);
}

void shifted_fire_handler(input_event *event)
{
	if (!platform_is_application_thread())
		handler_on_application_thread = false;
	log_event<2>(event);
}

// ---- keyboard ----

void key_press_and_release(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	// The same key is bound in two modifier columns with different handlers, so the number in the
	// log tells which column was chosen.
	set_event(SPACE, MODIFIER_NONE, BOTH, fire_handler);
	set_event(SPACE, MODIFIER_LEFT_SHIFT, BOTH, shifted_fire_handler);

	// held long enough for the keyboard to repeat
	inject_and_wait({
		{PLATFORM_INJECT_KEY, SPACE, 1, 0},
		{PLATFORM_INJECT_SDL_KEY, platform_get_sdl_scancode(SPACE), 1, 1},
		{PLATFORM_INJECT_SDL_KEY, platform_get_sdl_scancode(SPACE), 1, 1},
	});
	EXPECT_EQ(check_key_down(SPACE), 1);
	EXPECT_EQ(check_key_down(SPACE + 1), 0);
	platform_inject_key(SPACE, 0);
	platform_wait_for_injected_input();
	EXPECT_EQ(check_key_down(SPACE), 0);
	// One press and one release: the two repeats, marked by the 1 in their last field, add nothing
	// to the queue.
	EXPECT_EQ(get_number_of_pending_events(), 2);
	process_events();

	// and again with the right shift held
	inject_and_wait({
		{PLATFORM_INJECT_KEY, KEY_RIGHT_SHIFT, 1, 0},
		{PLATFORM_INJECT_KEY, SPACE, 1, 0},
		{PLATFORM_INJECT_SDL_KEY, platform_get_sdl_scancode(SPACE), 1, 1},
		{PLATFORM_INJECT_KEY, SPACE, 0, 0},
		{PLATFORM_INJECT_KEY, KEY_RIGHT_SHIFT, 0, 0},
	});
	process_events();
}

TEST(Keyboard, APressAndReleaseReachTheBoundHandlerOnceEach)
{
	event_log.clear();
	handler_on_application_thread = true;
	EXPECT_EQ(run_in_shell(key_press_and_release), 0);
	// The second pair was typed with the right shift but is logged in the left shift column, since
	// no right shift binding exists for this key. The shift's own press and release have no
	// handler and leave no entry.
	const std::vector<logged_event> expected = {
		{1, MODIFIER_NONE, SPACE, DOWN, 0, 0, 0},
		{1, MODIFIER_NONE, SPACE, UP, 0, 0, 0},
		{2, MODIFIER_LEFT_SHIFT, SPACE, DOWN, 0, 0, 0},
		{2, MODIFIER_LEFT_SHIFT, SPACE, UP, 0, 0, 0},
	};
	EXPECT_EQ(event_log, expected);
	EXPECT_TRUE(handler_on_application_thread);
}

// One physical key and the two codes its event carries. They differ where the game treats both
// hands alike: the right control, 228, arrives with the left control as its key and the right
// control as its device key.
struct sdl_key_case
{
	const char *name;
	int usage;
	int scan_code;
	int device_key;
};

void keys_by_position(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	const sdl_key_case cases[] = {
		{"Q", 20, KEY_Q, KEY_Q}, {"keypad enter", 88, KEY_NUMPAD_ENTER, KEY_NUMPAD_ENTER},
		{"up", 82, KEY_UP_ARROW, KEY_UP_ARROW}, {"pause", 72, KEY_PAUSE, KEY_PAUSE},
		{"left control", 224, KEY_LEFT_CONTROL, KEY_LEFT_CONTROL},
		// the game's one control and alt, the keyboard's own key beside
		{"right control", 228, KEY_LEFT_CONTROL, KEY_RIGHT_CONTROL},
		{"right alt", 230, KEY_LEFT_ALT, KEY_RIGHT_ALT},
	};
	for (const sdl_key_case &c : cases)
	{
		inject_and_wait({{PLATFORM_INJECT_SDL_KEY, c.usage, 1, 0}, {PLATFORM_INJECT_SDL_KEY, c.usage, 0, 0}});
		std::vector<input_event> events = take_events();
		ASSERT_EQ(events.size(), 2u) << c.name;
		EXPECT_EQ(events[0].type, INPUT_EVENT_KEY) << c.name;
		EXPECT_EQ(events[0].key, c.scan_code) << c.name;
		EXPECT_EQ(events[0].device_key, c.device_key) << c.name;
		EXPECT_EQ(events[0].state, DOWN) << c.name;
		EXPECT_EQ(events[1].key, c.scan_code) << c.name;
		EXPECT_EQ(events[1].state, UP) << c.name;
	}
	// a key the game has no code for never arrives
	inject_and_wait({{PLATFORM_INJECT_SDL_KEY, 117, 1, 0}});
	EXPECT_TRUE(take_events().empty());
}

TEST(Keyboard, KeysArriveAsScanCodes)
{
	EXPECT_EQ(run_in_shell(keys_by_position), 0);
}

// Key sets as a person types on them: the right-hand shift, control and alt reach the
// bindings that name them, and the left-hand bindings as the left-hand keys would.
struct typed_case
{
	const char *name;
	std::vector<test_binding> bindings;
	std::vector<std::vector<int>> chords;   // keys pressed in order, let go in reverse
	std::vector<logged_event> expected;
};

// The log entry expected from a key, where column is the modifier column of the binding that
// answered, not always the key held. The last three fields stay 0 for keys.
logged_event typed(int handler, int column, int key, int state)
{
	return {handler, column, key, state, 0, 0, 0};
}

void right_hand_modifiers(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	const std::vector<test_binding> developer_keys = {
		{KEY_D, MODIFIER_RIGHT_CONTROL, DOWN, 1}, {KEY_D, MODIFIER_RIGHT_ALT, DOWN, 2},
		{KEY_S, MODIFIER_RIGHT_SHIFT, DOWN, 3},
	};
	// A binding that names a right-hand modifier needs that very key, while one that names a
	// left-hand modifier takes either, unless the right hand has its own. So X with the right
	// control is logged under the left control column in the third case. A modifier bound as a key
	// is looked up in its own column, on release as well as on press.
	const typed_case cases[] = {
		{"the developers' keys on the right-hand keys", developer_keys,
			{{KEY_RIGHT_CONTROL, KEY_D}, {KEY_RIGHT_ALT, KEY_D}, {KEY_RIGHT_SHIFT, KEY_S}},
			{typed(1, MODIFIER_RIGHT_CONTROL, KEY_D, DOWN), typed(2, MODIFIER_RIGHT_ALT, KEY_D, DOWN),
				typed(3, MODIFIER_RIGHT_SHIFT, KEY_S, DOWN)}},
		{"the left-hand keys do not reach them", developer_keys,
			{{KEY_LEFT_CONTROL, KEY_D}, {KEY_LEFT_ALT, KEY_D}, {KEY_LEFT_SHIFT, KEY_S}, {KEY_D}}, {}},
		{"a left-hand binding serves either hand", {{KEY_X, MODIFIER_LEFT_CONTROL, UP, 1}},
			{{KEY_LEFT_CONTROL, KEY_X}, {KEY_RIGHT_CONTROL, KEY_X}},
			{typed(1, MODIFIER_LEFT_CONTROL, KEY_X, UP), typed(1, MODIFIER_LEFT_CONTROL, KEY_X, UP)}},
		{"each hand its own binding where both are bound",
			{{KEY_A, MODIFIER_LEFT_SHIFT, DOWN, 1}, {KEY_A, MODIFIER_RIGHT_SHIFT, DOWN, 2}},
			{{KEY_LEFT_SHIFT, KEY_A}, {KEY_RIGHT_SHIFT, KEY_A}},
			{typed(1, MODIFIER_LEFT_SHIFT, KEY_A, DOWN), typed(2, MODIFIER_RIGHT_SHIFT, KEY_A, DOWN)}},
		{"the right-hand control as a key of its own",
			{{KEY_RIGHT_CONTROL, MODIFIER_RIGHT_CONTROL, BOTH, 1}, {KEY_LEFT_CONTROL, MODIFIER_LEFT_CONTROL, DOWN, 2}},
			{{KEY_RIGHT_CONTROL}, {KEY_LEFT_CONTROL}},
			{typed(1, MODIFIER_RIGHT_CONTROL, KEY_RIGHT_CONTROL, DOWN), typed(1, MODIFIER_RIGHT_CONTROL, KEY_RIGHT_CONTROL, UP),
				typed(2, MODIFIER_LEFT_CONTROL, KEY_LEFT_CONTROL, DOWN)}},
	};
	for (const typed_case &c : cases)
	{
		// Events are set up afresh before the case binds its keys, and the log is emptied, because
		// a binding or entry left from the case before would spoil the comparison.
		initialise_events();
		event_log.clear();
		bind(c.bindings);
		std::vector<platform_injected_input> inputs;
		for (const std::vector<int> &chord : c.chords)
		{
			for (int key : chord)
				inputs.push_back({PLATFORM_INJECT_KEY, key, 1, 0});
			// Letting go in reverse keeps the modifier held while the main key comes up, which the
			// binding on the release of X depends on. Control and X become control down, X down, X
			// up, control up.
			for (auto key = chord.rbegin(); key != chord.rend(); key++)
				inputs.push_back({PLATFORM_INJECT_KEY, *key, 0, 0});
		}
		inject_and_wait(inputs);
		process_events();
		EXPECT_EQ(event_log, c.expected) << c.name;
		// A modifier still marked as held here would move the next case's keys into the wrong
		// column.
		EXPECT_EQ(modifier_mask, 0) << c.name;
	}
}

TEST(Keyboard, KeySetsBindTheRightHandModifiersWhereTheyNameThem)
{
	EXPECT_EQ(run_in_shell(right_hand_modifiers), 0);
}

void many_keys_at_once(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	// more than the keyboard's buffer in one burst: read in batches, nothing lost
	std::vector<platform_injected_input> inputs;
	// 150 presses and releases make 300 events over ten neighbouring scan codes, so a lost or
	// swapped event shows up as a wrong key or state.
	for (int i = 0; i < 150; i++)
	{
		inputs.push_back({PLATFORM_INJECT_KEY, KEY_Q + i % 10, 1, 0});
		inputs.push_back({PLATFORM_INJECT_KEY, KEY_Q + i % 10, 0, 0});
	}
	inject_and_wait(inputs);
	std::vector<input_event> events = take_events();
	// the ring holds 256 of the 300
	ASSERT_EQ(events.size(), (size_t)EVENT_QUEUE_SIZE);
	// Event i belongs to pair i / 2, with presses at even places: event 25 is pair 12, the release
	// of KEY_Q + 2. Checking from the first pair on also shows that a full ring keeps the oldest
	// events and drops the last 44.
	for (size_t i = 0; i < events.size(); i++)
	{
		EXPECT_EQ(events[i].key, KEY_Q + (int)(i / 2) % 10) << i;
		EXPECT_EQ(events[i].state, i % 2 ? UP : DOWN) << i;
	}
}

TEST(Keyboard, ABurstLargerThanTheBufferKeepsItsOrder)
{
	EXPECT_EQ(run_in_shell(many_keys_at_once), 0);
}

// Activation runs on the window thread; the keys let go while away are released on
// the application thread.
void activation(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	set_event(SPACE, MODIFIER_NONE, BOTH, fire_handler);
	platform_inject_key(SPACE, 1);
	platform_wait_for_injected_input();
	process_events();

	// A first parameter of 0 makes the window inactive and 1 makes it active again. Space is still
	// held at this point, and no release is ever injected for it.
	send_window_message(WM_ACTIVATE, 0, 0);
	// nothing reaches the game while the window is inactive
	platform_inject_key(KEY_A, 1);
	platform_wait_for_injected_input();
	EXPECT_EQ(get_number_of_pending_events(), 0);
	EXPECT_EQ(check_key_down(SPACE), 0);

	send_window_message(WM_ACTIVATE, 1, 0);
	EXPECT_EQ(event_log.size(), 1u);   // the window thread ran no handler
	// The release of the held space reaches its handler here and not inside send_window_message,
	// which is why the log grows from 1 to 2 across this call.
	process_events();
	EXPECT_EQ(event_log.size(), 2u);

	// keys come through again
	platform_inject_key(SPACE, 1);
	platform_wait_for_injected_input();
	process_events();
}

TEST(Keyboard, ActivationReleasesHeldKeysOnTheApplicationThread)
{
	event_log.clear();
	handler_on_application_thread = true;
	EXPECT_EQ(run_in_shell(activation), 0);
	// The release made up for the lost window carries key 0 in place of the space's code, though
	// it still reaches the space's handler. The last entry shows that the next press counts as a
	// new one and not as a repeat.
	const std::vector<logged_event> expected = {
		{1, MODIFIER_NONE, SPACE, DOWN, 0, 0, 0},
		{1, MODIFIER_NONE, 0, UP, 0, 0, 0},
		{1, MODIFIER_NONE, SPACE, DOWN, 0, 0, 0},
	};
	EXPECT_EQ(event_log, expected);
	EXPECT_TRUE(handler_on_application_thread);
}

// ---- mouse ----

struct mouse_batch_case
{
	const char *name;
	std::vector<platform_injected_input> burst;
	std::vector<input_event> expected;
};

// The values go in by position, so the order must follow the fields of input_event. The casts are
// needed because narrowing an int variable inside braces does not compile.
input_event move(int dx, int dy)
{
	return {INPUT_EVENT_MOUSE_MOVE, 0, 0, 0, 0, 0, (std::int16_t)dx, (std::int16_t)dy, 0, 0, 0};
}

input_event button(int row, int state)
{
	return {INPUT_EVENT_MOUSE_BUTTON, 0, 0, 0, (std::int16_t)state, (std::int16_t)row, 0, 0, 0, 0, 0};
}

platform_injected_input motion(int dx, int dy)
{
	return {PLATFORM_INJECT_MOUSE_MOTION, dx, dy, 0};
}

// Button numbers are the platform's: 0 is the left, 1 the right and 2 the middle one.
platform_injected_input click(int which, int down)
{
	return {PLATFORM_INJECT_MOUSE_BUTTON, which, down, 0};
}

void mouse_batches(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	set_mouse_pointer_on();
	// A batch is added up first and then, if either axis is more than 4 from zero, both axes are
	// doubled. Moves of (3, 0) and (2, 1) would each stay as they are, but their sum (5, 1) is
	// over the threshold and arrives as (10, 2). A sum of zero gives no event, and button events
	// go ahead of the move.
	const mouse_batch_case cases[] = {
		{"5 pixels arrive as 10", {motion(5, 0)}, {move(10, 0)}},
		{"4 pixels arrive as 4", {motion(4, 0)}, {move(4, 0)}},
		{"-4 and 4 stay", {motion(-4, 4)}, {move(-4, 4)}},
		{"either axis past 4 doubles both", {motion(1, -5)}, {move(2, -10)}},
		{"one batch is one move", {motion(3, 0), motion(2, 1)}, {move(10, 2)}},
		{"a batch that comes back to its start is no move", {motion(2, -1), motion(-2, 1)}, {}},
		{"buttons come before the batch's move", {motion(1, 1), click(0, 1), click(0, 0), click(1, 1)},
			{button(MOUSE_LEFT_BUTTON, DOWN), button(MOUSE_LEFT_BUTTON, UP), button(MOUSE_RIGHT_BUTTON, DOWN), move(1, 1)}},
		{"the middle button is not the game's", {click(2, 1)}, {}},
	};
	for (const mouse_batch_case &c : cases)
	{
		inject_and_wait(c.burst);
		std::vector<input_event> events = take_events();
		ASSERT_EQ(events.size(), c.expected.size()) << c.name;
		for (size_t i = 0; i < events.size(); i++)
		{
			EXPECT_EQ(events[i].type, c.expected[i].type) << c.name << " " << i;
			EXPECT_EQ(events[i].state, c.expected[i].state) << c.name << " " << i;
			EXPECT_EQ(events[i].button, c.expected[i].button) << c.name << " " << i;
			EXPECT_EQ(events[i].dx, c.expected[i].dx) << c.name << " " << i;
			EXPECT_EQ(events[i].dy, c.expected[i].dy) << c.name << " " << i;
		}
	}
	// Leaves the pointer off, the state mouse_positions expects at its start.
	set_mouse_pointer_off();
}

TEST(Mouse, EachBatchOfMovementIsOneMoveEvent)
{
	EXPECT_EQ(run_in_shell(mouse_batches), 0);
}

struct position_case
{
	const char *name;
	bool pointer_on;
	int start_x, start_y;
	int dx, dy;
	int x, y;
};

void mouse_positions(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	EXPECT_EQ(get_mouse_x(), 0);
	EXPECT_EQ(get_mouse_y(), 0);
	EXPECT_EQ(get_mouse_pointer_on(), 0);
	// Doubling comes before the limits: 630 + 40 and 470 + 40 are held at 639 and 479, the last
	// pixel of a 640 x 480 screen, and -1000 from 5 stops at 0. With the pointer off, the same
	// kind of motion is queued but the position stays put.
	const position_case cases[] = {
		{"moves", true, 100, 100, 3, -2, 103, 98},
		{"doubled", true, 100, 100, 10, 0, 120, 100},
		{"held at the right and bottom", true, 630, 470, 20, 20, 639, 479},
		{"held at the left and top", true, 5, 5, -1000, -1000, 0, 0},
		{"with the pointer off it stays", false, 100, 100, 5, 5, 100, 100},
	};
	for (const position_case &c : cases)
	{
		if (c.pointer_on)
			set_mouse_pointer_on();
		else
			set_mouse_pointer_off();
		set_mouse_x(c.start_x);
		set_mouse_y(c.start_y);
		inject_and_wait({motion(c.dx, c.dy)});
		EXPECT_EQ(get_mouse_x(), c.x) << c.name;
		EXPECT_EQ(get_mouse_y(), c.y) << c.name;
		// the movement is queued either way
		EXPECT_EQ(take_events().size(), 1u) << c.name;
	}
	set_mouse_pointer_off();
}

TEST(Mouse, ThePointerStaysOnTheScreen)
{
	EXPECT_EQ(run_in_shell(mouse_positions), 0);
}

// ---- window-message input ----

void window_messages(void)
{
	initialise_input_devices(INPUT_MODE_WINDOW_MESSAGES);
	set_mouse_pointer_on();
	inject_and_wait({
		{PLATFORM_INJECT_KEY, KEY_FULL_STOP, 1, 0},
		{PLATFORM_INJECT_SDL_KEY, platform_get_sdl_scancode(KEY_FULL_STOP), 1, 1},
		{PLATFORM_INJECT_KEY, KEY_FULL_STOP, 0, 0},
		{PLATFORM_INJECT_KEY, KEY_RIGHT_SHIFT, 1, 0},  // the window knows one shift
		{PLATFORM_INJECT_MOUSE_POSITION, 100, 50, 0},
		{PLATFORM_INJECT_MOUSE_POSITION, 90, 60, 0},
		click(0, 1),
		click(1, 0),
	});
	std::vector<input_event> events = take_events();
	// Eight inputs give seven events, as the repeat of the full stop is dropped. The right
	// button's release is delivered even though no press came before it.
	ASSERT_EQ(events.size(), 7u);
	EXPECT_EQ(events[0].key, KEY_STOP);
	EXPECT_EQ(events[0].state, DOWN);
	EXPECT_EQ(events[1].key, KEY_STOP);
	EXPECT_EQ(events[1].state, UP);
	EXPECT_EQ(events[2].key, KEY_LEFT_SHIFT);
	// The window reports positions, from which the moves are worked out: the first counts from 0,
	// 0, the second is 90 - 100 = -10 and 60 - 50 = 10. Unlike direct input, nothing is doubled
	// and the two moves are not joined.
	EXPECT_EQ(events[3].dx, 100);
	EXPECT_EQ(events[3].dy, 50);
	EXPECT_EQ(events[4].dx, -10);
	EXPECT_EQ(events[4].dy, 10);
	EXPECT_EQ(events[5].button, MOUSE_LEFT_BUTTON);
	EXPECT_EQ(events[5].state, DOWN);
	EXPECT_EQ(events[6].button, MOUSE_RIGHT_BUTTON);
	EXPECT_EQ(events[6].state, UP);
	EXPECT_EQ(get_mouse_x(), 90);
	EXPECT_EQ(get_mouse_y(), 60);
	// no device is read in this mode
	EXPECT_EQ(check_key_down(KEY_LEFT_SHIFT), 0);
	set_mouse_pointer_off();
}

TEST(WindowMessageInput, KeysAndMouseComeFromTheWindow)
{
	EXPECT_EQ(run_in_shell(window_messages), 0);
}

// ---- joysticks ----

void no_joystick(void)
{
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	initialise_joysticks();
	EXPECT_EQ(number_of_joystick_devices, 0);
	// the flight model reads joystick 0 whatever is attached: it must read still
	EXPECT_NE(poll_joystick(0), 0);
	// The indices just outside the table at either end must fail as well, not read beyond it.
	EXPECT_NE(poll_joystick(-1), 0);
	EXPECT_NE(poll_joystick(MAX_JOYSTICK_DEVICES), 0);
	for (int axis = 0; axis < PLATFORM_JOYSTICK_AXES; axis++)
		EXPECT_EQ(joystick_devices[0].current_state.axes[axis], 0);
	EXPECT_EQ(joystick_devices[0].flags, 0);
	EXPECT_EQ(joystick_devices[0].number_of_buttons, 0);
	EXPECT_EQ(set_joystick_force(0, 100, 100), 0);
	EXPECT_EQ(get_number_of_pending_events(), 0);
}

TEST(Joystick, WithoutAControllerEveryPollFails)
{
	EXPECT_EQ(run_in_shell(no_joystick), 0);
}

// The platform's handle for the injected controller, used to move or detach it. The game's own
// functions take the index in joystick_devices instead, which is 0 here.
int stick;

struct axis_case
{
	int axis;
	int value;
	int expected;
};

void one_joystick(void)
{
	// Eight axes, 40 buttons and one hat. It is attached before initialise_joysticks so that it is
	// there to be counted.
	stick = platform_inject_attach_joystick("Test Stick", 8, 40, 1);
	ASSERT_GE(stick, 0);
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	initialise_joysticks();
	ASSERT_EQ(number_of_joystick_devices, 1);
	// A reference and not a copy, so the checks below see the state that each later poll leaves in
	// the table.
	const joystick_device_info &info = joystick_devices[0];
	EXPECT_EQ(info.flags, JOYSTICK_HAS_X_AXIS | JOYSTICK_HAS_Y_AXIS | JOYSTICK_HAS_Z_AXIS | JOYSTICK_HAS_X_ROTATION
		| JOYSTICK_HAS_Y_ROTATION | JOYSTICK_HAS_Z_ROTATION | JOYSTICK_HAS_POV);
	EXPECT_EQ(info.number_of_buttons, 40);
	EXPECT_STREQ(info.instance_name, "Test Stick");
	EXPECT_EQ(poll_joystick(0), 0);
	EXPECT_NE(poll_joystick(1), 0);

	// SDL axes in order x, y, z, rotations, then the sliders
	const axis_case axes[] = {
		{0, 32767, 10000}, {1, -32768, -10000}, {3, 6500, 0}, {4, -16384, -3751},
		{5, 16384, 3751}, {2, 3000, 916}, {6, -32768, -10000}, {7, 16384, 5000},
	};
	// Values are scaled to run from -10000 to 10000. The z axis and the sliders have no dead zone:
	// 3000 / 32767 gives 916 and half travel gives 5000. The rotation axes do, so 6500 reads as 0,
	// and what lies beyond is measured from its edge: with a fifth of the travel dead, half travel
	// is about (5000 - 2000) / 8000, hence 3751.
	for (const axis_case &a : axes)
	{
		platform_inject_joystick_axis(stick, a.axis, a.value);
		platform_wait_for_injected_input();
		EXPECT_EQ(poll_joystick(0), 0);
		EXPECT_EQ(info.current_state.axes[a.axis], a.expected) << "axis " << a.axis;
	}

	// Hat bits are 1 up, 2 right and 8 left, and the result is hundredths of a degree clockwise
	// from up: up and right is 4500, left is 27000. A centred hat reads 0xffff.
	const struct { int bits; std::uint32_t pov; } hats[] = {{1 | 2, 4500}, {8, 27000}, {0, 0xffff}};
	for (const auto &h : hats)
	{
		platform_inject_joystick_hat(stick, 0, h.bits);
		platform_wait_for_injected_input();
		poll_joystick(0);
		EXPECT_EQ(info.current_state.pov[0], h.pov) << h.bits;
	}

	// button changes become events; past the 32nd nothing
	take_events();
	for (int b : {0, 31, 35})
		platform_inject_joystick_button(stick, b, 1);
	platform_wait_for_injected_input();
	EXPECT_EQ(poll_joystick(0), 0);
	EXPECT_EQ(poll_joystick(0), 0);   // no change, no event
	platform_inject_joystick_button(stick, 0, 0);
	platform_wait_for_injected_input();
	EXPECT_EQ(poll_joystick(0), 0);
	std::vector<input_event> events = take_events();
	// Four changes were injected, but button 35 lies past the 32nd and gives no event, although
	// the device reports 40 buttons. Button 31 is the last that does, at JOYSTICK_BUTTON_ROW + 31.
	ASSERT_EQ(events.size(), 3u);
	const int rows[] = {JOYSTICK_BUTTON_ROW, JOYSTICK_BUTTON_ROW + 31, JOYSTICK_BUTTON_ROW};
	const int states[] = {DOWN, DOWN, UP};
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(events[i].type, INPUT_EVENT_JOYSTICK_BUTTON);
		EXPECT_EQ(events[i].joystick, 0);
		EXPECT_EQ(events[i].button, rows[i]);
		EXPECT_EQ(events[i].state, states[i]);
	}
	// no force feedback on this one
	EXPECT_EQ(set_joystick_force(0, 100, 0), 0);

	// pulled out: the poll says so
	ASSERT_EQ(platform_inject_detach_joystick(stick), 1);
	platform_wait_for_injected_input();
	EXPECT_NE(poll_joystick(0), 0);
}

TEST(Joystick, AxesHatsAndButtonsOfAController)
{
	EXPECT_EQ(run_in_shell(one_joystick), 0);
}

void seventeen_joysticks(void)
{
	// One controller more than the table holds. The last one taken has index 15, with x and y
	// flags for its two axes, and polling index 16 must fail.
	for (int i = 0; i < 17; i++)
		ASSERT_GE(platform_inject_attach_joystick("Pad", 2, 1, 0), 0);
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	initialise_joysticks();
	EXPECT_EQ(number_of_joystick_devices, MAX_JOYSTICK_DEVICES);
	EXPECT_EQ(joystick_devices[15].flags, JOYSTICK_HAS_X_AXIS | JOYSTICK_HAS_Y_AXIS);
	EXPECT_EQ(poll_joystick(15), 0);
	EXPECT_NE(poll_joystick(16), 0);
}

TEST(Joystick, ASeventeenthControllerIsNotTaken)
{
	EXPECT_EQ(run_in_shell(seventeen_joysticks), 0);
}

}  // namespace
