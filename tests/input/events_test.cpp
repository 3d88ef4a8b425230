// The event ring, the firing rules of the event table, modifiers and the dispatch.

#include <gtest/gtest.h>

#include <thread>

#include "engine/graphics/pointer.h"
#include "engine/input/events.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"
#include "tests/input/event_log.h"
#include "tests/support/test_support.h"

// The definition behind the extern in event_log.h. The event set tests write to the same vector,
// so they need this file linked in.
std::vector<logged_event> event_log;

namespace {

struct EventTest : ::testing::Test
{
	void SetUp() override
	{
		initialise_events();
		// the software pointer follows the mouse pointer, as once it is made
		set_mouse_pointer_display_functions(set_mouse_pointer_display_on, set_mouse_pointer_display_off);
		// Mouse events are dropped while the pointer is off, so without this the mouse tests below
		// would log nothing.
		set_mouse_pointer_on();
		event_log.clear();
	}
	void TearDown() override
	{
		// Switched off while the display functions are still set, so that the software pointer
		// goes off too; the functions are taken away after that.
		set_mouse_pointer_off();
		set_mouse_pointer_display_functions(nullptr, nullptr);
		initialise_events();
	}
};

// ---- the ring ----

TEST_F(EventTest, RingKeepsTheFirst256AndDropsTheRest)
{
	// The keys run through 1..50, so position i has a known key. Of the 300 events the last 44
	// find the ring full. Had they pushed out the oldest instead, the first key read would be 45
	// and not 1.
	for (int i = 0; i < 300; i++)
		queue_key_event(i % 50 + 1, KEY_STATE_DOWN);
	EXPECT_EQ(get_number_of_pending_events(), EVENT_QUEUE_SIZE);

	input_event event;
	for (int i = 0; i < EVENT_QUEUE_SIZE; i++)
	{
		ASSERT_EQ(get_next_event(&event), 1);
		EXPECT_EQ(event.key, i % 50 + 1) << i;
	}
	EXPECT_EQ(get_next_event(&event), 0);

	// the ring wraps and goes on after the drain
	queue_key_event(KEY_4, KEY_STATE_UP);
	ASSERT_EQ(get_next_event(&event), 1);
	EXPECT_EQ(event.key, KEY_4);
	EXPECT_EQ(event.state, KEY_STATE_UP);
}

TEST_F(EventTest, QueuedEventsCarryOnlyTheirOwnFields)
{
	// The queue member is a plain function pointer, so the lambdas below must not capture
	// anything.
	struct ring_case {
		void (*queue)(void);
		input_event expected;
	};
	// The movement of -70000, 70000 is held at the 16-bit limits -32768 and 32767; cutting off the
	// upper bits would have left -4464 and 4464. Button 31 comes out as row 296, and the
	// joystick's number, 3, stays in a field of its own and does not shift the row.
	const ring_case cases[] = {
		{[] { queue_key_event(KEY_A, KEY_STATE_DOWN); }, {INPUT_EVENT_KEY, 0, 0, KEY_A, KEY_STATE_DOWN, 0, 0, 0, 0, 0, KEY_A}},
		// one shift, one control, one alt; the keyboard's own code kept beside
		{[] { queue_key_event(KEY_RIGHT_SHIFT, KEY_STATE_DOWN); }, {INPUT_EVENT_KEY, 0, 0, KEY_LEFT_SHIFT, KEY_STATE_DOWN, 0, 0, 0, 0, 0, KEY_RIGHT_SHIFT}},
		{[] { queue_key_event(KEY_RIGHT_CONTROL, KEY_STATE_UP); }, {INPUT_EVENT_KEY, 0, 0, KEY_LEFT_CONTROL, KEY_STATE_UP, 0, 0, 0, 0, 0, KEY_RIGHT_CONTROL}},
		{[] { queue_key_event(KEY_RIGHT_ALT, KEY_STATE_DOWN); }, {INPUT_EVENT_KEY, 0, 0, KEY_LEFT_ALT, KEY_STATE_DOWN, 0, 0, 0, 0, 0, KEY_RIGHT_ALT}},
		{[] { queue_key_event(KEY_LEFT_ALT, KEY_STATE_DOWN); }, {INPUT_EVENT_KEY, 0, 0, KEY_LEFT_ALT, KEY_STATE_DOWN, 0, 0, 0, 0, 0, KEY_LEFT_ALT}},
		{[] { queue_mouse_button_event(MOUSE_RIGHT_BUTTON, KEY_STATE_DOWN); }, {INPUT_EVENT_MOUSE_BUTTON, 0, 0, 0, KEY_STATE_DOWN, MOUSE_RIGHT_BUTTON, 0, 0, 0, 0, 0}},
		{[] { queue_mouse_move_event(-3, 7); }, {INPUT_EVENT_MOUSE_MOVE, 0, 0, 0, 0, 0, -3, 7, 0, 0, 0}},
		// a huge movement keeps its direction
		{[] { queue_mouse_move_event(-70000, 70000); }, {INPUT_EVENT_MOUSE_MOVE, 0, 0, 0, 0, 0, -32768, 32767, 0, 0, 0}},
		{[] { queue_joystick_button_event(3, 31, KEY_STATE_UP); }, {INPUT_EVENT_JOYSTICK_BUTTON, 0, 3, 0, KEY_STATE_UP, 296, 0, 0, 0, 0, 0}},
	};
	for (const ring_case &c : cases)
	{
		c.queue();
		input_event event;
		ASSERT_EQ(get_next_event(&event), 1);
		EXPECT_EQ(event.type, c.expected.type);
		// The modifier is still 0 in the ring. The column is filled in when a key event is
		// dispatched, which is where the key tests get theirs from. The x and y fields are not
		// compared here; the next test looks at them.
		EXPECT_EQ(event.modifier, 0);
		EXPECT_EQ(event.joystick, c.expected.joystick);
		EXPECT_EQ(event.key, c.expected.key);
		EXPECT_EQ(event.state, c.expected.state);
		EXPECT_EQ(event.button, c.expected.button);
		EXPECT_EQ(event.dx, c.expected.dx);
		EXPECT_EQ(event.dy, c.expected.dy);
		EXPECT_EQ(event.device_key, c.expected.device_key);
	}
}

TEST_F(EventTest, AMouseButtonEventKeepsWhereThePointerWas)
{
	set_mouse_x(123);
	set_mouse_y(45);
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_DOWN);
	// Moved between queueing and reading: an event that took the position on removal would say
	// 300.
	set_mouse_x(300);
	input_event event;
	ASSERT_EQ(get_next_event(&event), 1);
	EXPECT_EQ(event.x, 123);
	EXPECT_EQ(event.y, 45);
	set_mouse_x(0);
	set_mouse_y(0);
}

TEST_F(EventTest, BothThreadsCanAddWhileOneRemoves)
{
	// the window thread's keys and the application thread's joystick buttons
	std::thread other([] {
		for (int i = 0; i < 2000; i++)
			queue_key_event(1 + i % 100, KEY_STATE_DOWN);
	});
	// Two threads add, but this one alone removes, and seen counts what it took out.
	int seen = 0;
	input_event event;
	for (int i = 0; i < 2000; i++)
	{
		queue_joystick_button_event(0, i % 32, KEY_STATE_DOWN);
		// Drained after each addition. The ring cannot be empty at this point: either the button
		// went in, or it was dropped because the ring was full. So each pass takes out at least
		// one event.
		while (get_next_event(&event))
		{
			ASSERT_TRUE(event.type == INPUT_EVENT_KEY || event.type == INPUT_EVENT_JOYSTICK_BUTTON);
			if (event.type == INPUT_EVENT_KEY)
			{
				// The other thread queues keys 1..100. A key outside that range, or an event of a
				// third type, would mean that a half-written entry was read.
				ASSERT_TRUE(event.key >= 1 && event.key <= 100);
			}
			seen++;
		}
	}
	// Joined before the last drain, so that nothing can be added once the ring has been found
	// empty.
	other.join();
	while (get_next_event(&event))
		seen++;
	// 4000 were added, but some may have been dropped while the ring was full, so the exact number
	// depends on timing. The lower limit holds because each of the 2000 passes above removes at
	// least one.
	EXPECT_LE(seen, 4000);
	EXPECT_GE(seen, 2000);
	EXPECT_EQ(get_number_of_pending_events(), 0);
}

TEST_F(EventTest, WaitingForAKeyTakesEverythingUpToItsPress)
{
	// Everything is queued before the call, as no other thread feeds the ring during this test.
	// The movement and the release of A are thrown away, S is returned, and the press of D stays
	// as the one pending event.
	queue_mouse_move_event(1, 1);
	queue_key_event(KEY_A, KEY_STATE_UP);
	queue_key_event(KEY_S, KEY_STATE_DOWN);
	queue_key_event(KEY_D, KEY_STATE_DOWN);
	EXPECT_EQ(wait_for_any_key_press(), KEY_S);
	EXPECT_EQ(get_number_of_pending_events(), 1);

	queue_key_event(KEY_3, KEY_STATE_DOWN);
	queue_key_event(KEY_4, KEY_STATE_UP);
	queue_key_event(KEY_4, KEY_STATE_DOWN);
	queue_key_event(KEY_5, KEY_STATE_DOWN);
	// Takes out the D left from above, the press of 3, and the release and press of 4. A release
	// of the wanted key does not end the wait, so the next event is the press of 5.
	wait_for_key_press(KEY_4);
	input_event event;
	ASSERT_EQ(get_next_event(&event), 1);
	EXPECT_EQ(event.key, KEY_5);
}

// ---- keys: firing rules and modifiers ----

struct key_step
{
	int scan_code;
	int state;
};

struct key_case
{
	const char *name;
	// Bound in this order, which matters when two of them name the same row and column.
	std::vector<test_binding> bindings;
	std::vector<key_step> keys;
	std::vector<logged_event> expected;
};

logged_event key_fired(int handler, int column, int key, int state)
{
	// Button, dx and dy are 0, as a key event leaves them unset.
	return {handler, column, key, state, 0, 0, 0};
}

// Each case from a clean table: its bindings, its keys, then what fired.
template <std::size_t N>
void run_key_cases(const key_case (&cases)[N])
{
	for (const key_case &c : cases)
	{
		// Also forgets held keys and modifiers; a case that ends with shift down would otherwise
		// send the next one to the wrong column.
		initialise_events();
		event_log.clear();
		bind(c.bindings);
		// The whole sequence is queued before the first event is dispatched. The cases work
		// because a modifier takes effect when its own event is dispatched, in ring order. A
		// sequence must fit in the ring, or its end is lost.
		for (const key_step &k : c.keys)
			queue_key_event(k.scan_code, k.state);
		process_events();
		EXPECT_EQ(event_log, c.expected) << c.name;
	}
}

const int A = KEY_A, B = KEY_B;
const int DOWN = KEY_STATE_DOWN, UP = KEY_STATE_UP, BOTH = KEY_STATE_EITHER;
const int SHIFT = KEY_LEFT_SHIFT, CONTROL = KEY_LEFT_CONTROL, ALT = KEY_LEFT_ALT;

TEST_F(EventTest, KeysFireOnAChangeToTheWantedState)
{
	// An entry remembers its last state and starts as up. That is why down, down, up gives two
	// records and a lone release none. In the last case the second binding replaces handler and
	// wanted state together, so handler 2 sees the press and nobody sees the release.
	const key_case cases[] = {
		{"press only", {{A, 0, DOWN, 1}}, {{A, DOWN}, {A, UP}}, {key_fired(1, 0, A, DOWN)}},
		{"release only", {{A, 0, UP, 1}}, {{A, DOWN}, {A, UP}}, {key_fired(1, 0, A, UP)}},
		{"both", {{A, 0, BOTH, 1}}, {{A, DOWN}, {A, UP}}, {key_fired(1, 0, A, DOWN), key_fired(1, 0, A, UP)}},
		{"a second press without a release fires once", {{A, 0, BOTH, 1}}, {{A, DOWN}, {A, DOWN}, {A, UP}},
			{key_fired(1, 0, A, DOWN), key_fired(1, 0, A, UP)}},
		{"a release of a key never pressed", {{A, 0, BOTH, 1}}, {{A, UP}}, {}},
		{"another key", {{A, 0, BOTH, 1}}, {{B, DOWN}, {B, UP}}, {}},
		{"an entry without a handler", {{A, 0, BOTH, 0}}, {{A, DOWN}, {A, UP}}, {}},
		{"the last binding of an entry wins", {{A, 0, BOTH, 1}, {A, 0, DOWN, 2}}, {{A, DOWN}, {A, UP}}, {key_fired(2, 0, A, DOWN)}},
	};
	run_key_cases(cases);
}

TEST_F(EventTest, ModifiersChooseTheColumn)
{
	// When shift goes up first, A's shift entry is released on the spot, and the record carries
	// SHIFT as its key, because it is the shift event that caused it. B wants presses, so it logs
	// no release. The later release of A finds its entry already up, and the next press goes to
	// column 0, where nothing is bound. In the alt case A is down in two columns, so one release
	// logs twice, column 0 first.
	const key_case cases[] = {
		{"with left shift held a press reaches only column 1, its release every column where it is down",
			{{A, 0, BOTH, 1}, {A, MODIFIER_LEFT_SHIFT, BOTH, 2}},
			{{SHIFT, DOWN}, {A, DOWN}, {A, UP}, {SHIFT, UP}},
			{key_fired(2, MODIFIER_LEFT_SHIFT, A, DOWN), key_fired(2, MODIFIER_LEFT_SHIFT, A, UP)}},
		{"a key bound in column 0 does not fire while control is held",
			{{A, 0, BOTH, 1}},
			{{CONTROL, DOWN}, {A, DOWN}, {CONTROL, UP}, {A, UP}},
			{}},
		{"pressed alone, then with alt: the release reaches both presses",
			{{A, 0, BOTH, 1}, {A, MODIFIER_LEFT_ALT, BOTH, 2}},
			{{A, DOWN}, {ALT, DOWN}, {A, DOWN}, {A, UP}},
			{key_fired(1, 0, A, DOWN), key_fired(2, MODIFIER_LEFT_ALT, A, DOWN), key_fired(1, 0, A, UP), key_fired(2, MODIFIER_LEFT_ALT, A, UP)}},
		{"letting go of the modifier first releases the keys held with it",
			{{A, MODIFIER_LEFT_SHIFT, BOTH, 1}, {B, MODIFIER_LEFT_SHIFT, DOWN, 2}},
			{{SHIFT, DOWN}, {A, DOWN}, {B, DOWN}, {SHIFT, UP}, {A, UP}, {B, UP}, {A, DOWN}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN), key_fired(2, MODIFIER_LEFT_SHIFT, B, DOWN),
				key_fired(1, MODIFIER_LEFT_SHIFT, SHIFT, UP)}},
		{"after the modifier's release the next press is in column 0 again",
			{{A, 0, DOWN, 1}, {A, MODIFIER_LEFT_SHIFT, DOWN, 2}},
			{{SHIFT, DOWN}, {SHIFT, UP}, {A, DOWN}},
			{key_fired(1, 0, A, DOWN)}},
		{"right shift is left shift where nothing is bound to it",
			{{A, MODIFIER_LEFT_SHIFT, DOWN, 1}},
			{{KEY_RIGHT_SHIFT, DOWN}, {A, DOWN}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN)}},
		{"two modifiers held: both columns",
			{{A, MODIFIER_LEFT_SHIFT, DOWN, 1}, {A, MODIFIER_LEFT_CONTROL, DOWN, 2}, {A, 0, DOWN, 3}},
			{{SHIFT, DOWN}, {CONTROL, DOWN}, {A, DOWN}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN), key_fired(2, MODIFIER_LEFT_CONTROL, A, DOWN)}},
		{"the modifier key's own row in its column",
			{{SHIFT, MODIFIER_LEFT_SHIFT, BOTH, 1}, {SHIFT, 0, BOTH, 2}},
			{{SHIFT, DOWN}, {SHIFT, UP}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, SHIFT, DOWN), key_fired(1, MODIFIER_LEFT_SHIFT, SHIFT, UP)}},
	};
	run_key_cases(cases);
}

TEST_F(EventTest, RightHandModifiersReachTheirOwnBindingsFirst)
{
	const int RIGHT_SHIFT = KEY_RIGHT_SHIFT, RIGHT_CONTROL = KEY_RIGHT_CONTROL, RIGHT_ALT = KEY_RIGHT_ALT;
	// A press made with a right-hand modifier tries the right-hand column and falls back to the
	// left-hand one if nothing is bound there; a left-hand modifier does not fall back the other
	// way. So with right alt held, A fires in the right-hand column and B in the left-hand one.
	// Letting go of right alt releases both, and both records have ALT as their key, since the
	// event carries the left-hand code. With both shifts down, either one alone keeps the column
	// in force.
	const key_case cases[] = {
		{"a binding in the right-hand column wins for the right-hand key, the left-hand one for the left",
			{{A, MODIFIER_LEFT_SHIFT, DOWN, 1}, {A, MODIFIER_RIGHT_SHIFT, DOWN, 2}},
			{{RIGHT_SHIFT, DOWN}, {A, DOWN}, {A, UP}, {RIGHT_SHIFT, UP}, {SHIFT, DOWN}, {A, DOWN}},
			{key_fired(2, MODIFIER_RIGHT_SHIFT, A, DOWN), key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN)}},
		{"a right-hand binding fires and lets go with its key",
			{{A, MODIFIER_RIGHT_CONTROL, BOTH, 1}},
			{{RIGHT_CONTROL, DOWN}, {A, DOWN}, {A, UP}, {RIGHT_CONTROL, UP}},
			{key_fired(1, MODIFIER_RIGHT_CONTROL, A, DOWN), key_fired(1, MODIFIER_RIGHT_CONTROL, A, UP)}},
		{"the left-hand key never reaches a right-hand binding",
			{{A, MODIFIER_RIGHT_CONTROL, BOTH, 1}},
			{{CONTROL, DOWN}, {A, DOWN}, {A, UP}, {CONTROL, UP}},
			{}},
		{"a key bound in column 0 does not fire while the right-hand control is held",
			{{A, 0, BOTH, 1}},
			{{RIGHT_CONTROL, DOWN}, {A, DOWN}},
			{}},
		{"letting go of the right-hand key first lets go of the keys held with it in either column",
			{{A, MODIFIER_RIGHT_ALT, BOTH, 1}, {B, MODIFIER_LEFT_ALT, BOTH, 2}},
			{{RIGHT_ALT, DOWN}, {A, DOWN}, {B, DOWN}, {RIGHT_ALT, UP}, {A, UP}, {B, UP}},
			{key_fired(1, MODIFIER_RIGHT_ALT, A, DOWN), key_fired(2, MODIFIER_LEFT_ALT, B, DOWN),
				key_fired(1, MODIFIER_RIGHT_ALT, ALT, UP), key_fired(2, MODIFIER_LEFT_ALT, ALT, UP)}},
		{"with both shifts held, letting go of the right one keeps the shift",
			{{A, MODIFIER_LEFT_SHIFT, BOTH, 1}},
			{{SHIFT, DOWN}, {RIGHT_SHIFT, DOWN}, {A, DOWN}, {RIGHT_SHIFT, UP}, {A, UP}, {A, DOWN}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN), key_fired(1, MODIFIER_LEFT_SHIFT, A, UP),
				key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN)}},
		{"with both shifts held, letting go of the left one keeps the shift",
			{{A, MODIFIER_LEFT_SHIFT, BOTH, 1}},
			{{SHIFT, DOWN}, {RIGHT_SHIFT, DOWN}, {A, DOWN}, {SHIFT, UP}, {A, UP}, {A, DOWN}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN), key_fired(1, MODIFIER_LEFT_SHIFT, A, UP),
				key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN)}},
		{"the right-hand key's own row",
			{{RIGHT_CONTROL, MODIFIER_RIGHT_CONTROL, BOTH, 1}, {CONTROL, MODIFIER_LEFT_CONTROL, BOTH, 2}},
			{{RIGHT_CONTROL, DOWN}, {RIGHT_CONTROL, UP}},
			{key_fired(1, MODIFIER_RIGHT_CONTROL, RIGHT_CONTROL, DOWN), key_fired(1, MODIFIER_RIGHT_CONTROL, RIGHT_CONTROL, UP)}},
		{"the right-hand key reaches the left-hand key's row as the left-hand key",
			{{CONTROL, MODIFIER_LEFT_CONTROL, BOTH, 2}},
			{{RIGHT_CONTROL, DOWN}, {RIGHT_CONTROL, UP}},
			{key_fired(2, MODIFIER_LEFT_CONTROL, CONTROL, DOWN), key_fired(2, MODIFIER_LEFT_CONTROL, CONTROL, UP)}},
		{"right shift and left control held: both columns, shift's first",
			{{A, MODIFIER_LEFT_SHIFT, DOWN, 1}, {A, MODIFIER_LEFT_CONTROL, DOWN, 2}},
			{{CONTROL, DOWN}, {RIGHT_SHIFT, DOWN}, {A, DOWN}},
			{key_fired(1, MODIFIER_LEFT_SHIFT, A, DOWN), key_fired(2, MODIFIER_LEFT_CONTROL, A, DOWN)}},
	};
	run_key_cases(cases);
}

TEST_F(EventTest, JoystickButtonsFollowTheKeyRules)
{
	// A button's row is the base row plus its number; which joystick it came from does not enter
	// into it. The records below therefore have this row in their button field and 0 as the key.
	const int row = JOYSTICK_BUTTON_ROW + 4;
	set_event(row, 0, BOTH, log_event<1>);
	set_event(row, MODIFIER_LEFT_SHIFT, DOWN, log_event<2>);
	queue_joystick_button_event(1, 4, DOWN);
	// A repeated press without a release: no change of state, so no second record.
	queue_joystick_button_event(1, 4, DOWN);
	queue_joystick_button_event(1, 4, UP);
	// From here on the press belongs to the shift column. Handler 1 in column 0 stays silent,
	// although its entry is up and wants presses.
	queue_key_event(SHIFT, DOWN);
	queue_joystick_button_event(1, 4, DOWN);
	process_events();
	const std::vector<logged_event> expected = {
		{1, 0, 0, DOWN, row, 0, 0},
		{1, 0, 0, UP, row, 0, 0},
		{2, MODIFIER_LEFT_SHIFT, 0, DOWN, row, 0, 0},
	};
	EXPECT_EQ(event_log, expected);
}

TEST_F(EventTest, SetEventIgnoresRowsAndColumnsOutsideTheTable)
{
	// Kept to compare the handler of the last entry afterwards, as the scan below looks at the
	// active flags alone.
	const event_table_entry before_last = event_table[NUM_EVENT_ROWS - 1][NUM_MODIFIER_TYPES - 1];
	// Pairs just outside each edge and some far outside. Row 0 with column NUM_MODIFIER_TYPES
	// would, if not refused, land on row 1, column 0, so the scan below goes over the whole table
	// and not just the rows named here.
	const int bad[][2] = {{-1, 0}, {NUM_EVENT_ROWS, 0}, {300, 0}, {0, -1}, {0, NUM_MODIFIER_TYPES}, {296, 9}, {70000, 255}};
	for (const auto &b : bad)
		set_event(b[0], b[1], BOTH, log_event<1>);
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
		for (int column = 0; column < NUM_MODIFIER_TYPES; column++)
			ASSERT_EQ(event_table[row][column].active, 0) << row << " " << column;
	EXPECT_EQ(event_table[NUM_EVENT_ROWS - 1][NUM_MODIFIER_TYPES - 1].handler, before_last.handler);

	// the edges of the table are bindable
	set_event(0, 0, BOTH, log_event<1>);
	set_event(NUM_EVENT_ROWS - 1, NUM_MODIFIER_TYPES - 1, BOTH, log_event<2>);
	EXPECT_EQ(event_table[0][0].active, 1);
	EXPECT_EQ(event_table[NUM_EVENT_ROWS - 1][NUM_MODIFIER_TYPES - 1].active, 1);
	// A new binding starts as up, so that its first press counts as a change and a release without
	// a press does not.
	EXPECT_EQ(event_table[NUM_EVENT_ROWS - 1][NUM_MODIFIER_TYPES - 1].last_state, KEY_STATE_UP);
}

// ---- release of everything held ----

TEST_F(EventTest, ReleaseAllEventsLetsGoOfHeldKeysThatWantReleases)
{
	set_event(A, 0, BOTH, log_event<1>);
	set_event(B, 0, DOWN, log_event<2>);
	// Wants releases alone, so the press queued below logs nothing. The entry still notes that it
	// is down, which is what makes release_all_events reach it.
	set_event(JOYSTICK_BUTTON_ROW, 0, UP, log_event<3>);
	queue_key_event(A, DOWN);
	queue_key_event(B, DOWN);
	queue_joystick_button_event(0, 0, DOWN);
	process_events();
	event_log.clear();

	release_all_events();
	// In row order, A before the joystick button. Key and button are 0 in both records, as no
	// device event lies behind them, so a handler cannot tell from the event which key was let go.
	const std::vector<logged_event> expected = {
		{1, 0, 0, UP, 0, 0, 0},
		{3, 0, 0, UP, 0, 0, 0},
	};
	EXPECT_EQ(event_log, expected);
	EXPECT_EQ(event_table[A][0].last_state, KEY_STATE_NONE);
	EXPECT_EQ(event_table[B][0].last_state, KEY_STATE_DOWN);   // wants presses only

	// a second release finds nothing down; the key's next press fires again
	event_log.clear();
	// A's entry is now at none, which does not count as held, so nothing runs. It does not count
	// as down either, so the press that follows is a change and fires.
	release_all_events();
	EXPECT_TRUE(event_log.empty());
	queue_key_event(A, DOWN);
	process_events();
	ASSERT_EQ(event_log.size(), 1u);
	EXPECT_EQ(event_log[0].state, DOWN);
}

TEST_F(EventTest, ARequestedReleaseRunsBeforeTheNextDrain)
{
	set_event(A, 0, BOTH, log_event<1>);
	set_event(B, 0, DOWN, log_event<2>);
	queue_key_event(A, DOWN);
	process_events();
	event_log.clear();

	// This call only leaves a note; the handlers run inside the next process_events.
	request_release_all_events();
	EXPECT_TRUE(event_log.empty());   // nothing runs where the request was made
	queue_key_event(B, DOWN);
	process_events();
	// The release comes first although B was already in the ring when the drain began. It has key
	// 0, while the press that came through the ring has its own key.
	const std::vector<logged_event> expected = {
		{1, 0, 0, UP, 0, 0, 0},
		{2, 0, B, DOWN, 0, 0, 0},
	};
	EXPECT_EQ(event_log, expected);

	event_log.clear();
	process_events();   // once only
	EXPECT_TRUE(event_log.empty());
}

// ---- mouse ----

logged_event button_fired(int handler, int row, int state)
{
	// The column is 0 even for a binding found in another column, as a mouse button's event does
	// not carry the matching column. The handler number is what tells which binding was chosen.
	return {handler, 0, 0, state, row, 0, 0};
}

struct mouse_button_case
{
	const char *name;
	std::vector<test_binding> bindings;
	// Queued ahead of the button, so these modifiers are in force when the button is dispatched.
	std::vector<key_step> keys_first;
	int row;
	int state;
	std::vector<logged_event> expected;
	// The modifier mask once everything is dispatched; bit n belongs to column n of the table.
	int mask_after;
};

TEST_F(EventTest, MouseButtonsFireInTheFirstMatchingColumn)
{
	const int L = MOUSE_LEFT_BUTTON, R = MOUSE_RIGHT_BUTTON;
	const int LEFT_BIT = 1 << MODIFIER_MOUSE_LEFT_BUTTON;
	// Press and release search differently. With shift held a press skips column 0, so handler 2
	// in the button's own column 7 runs. A release begins at column 0 even with shift held, so
	// handler 1 runs and the shift binding is not reached. The button's bit is set before its
	// press is matched, which is how column 7 can match at all. Right control sets its own bit,
	// not the left one's, even where the left-hand column supplies the handler.
	const mouse_button_case cases[] = {
		{"column 0 first", {{L, 0, DOWN, 1}, {L, MODIFIER_MOUSE_LEFT_BUTTON, DOWN, 2}}, {}, L, DOWN, {button_fired(1, L, DOWN)}, LEFT_BIT},
		{"then column 7, the button's own bit now set", {{L, MODIFIER_MOUSE_LEFT_BUTTON, DOWN, 2}}, {}, L, DOWN, {button_fired(2, L, DOWN)}, LEFT_BIT},
		{"a release wanted", {{R, 0, UP, 1}}, {}, R, UP, {button_fired(1, R, UP)}, 0},
		{"a press is not a release", {{R, 0, UP, 1}}, {}, R, DOWN, {}, 1 << MODIFIER_MOUSE_RIGHT_BUTTON},
		{"with shift held only column 1 and then 7", {{L, 0, DOWN, 1}, {L, MODIFIER_MOUSE_LEFT_BUTTON, DOWN, 2}}, {{SHIFT, DOWN}}, L, DOWN,
			{button_fired(2, L, DOWN)}, LEFT_BIT | (1 << MODIFIER_LEFT_SHIFT)},
		{"a release stops at the first handler", {{L, 0, BOTH, 1}, {L, MODIFIER_LEFT_SHIFT, BOTH, 2}}, {{SHIFT, DOWN}}, L, UP,
			{button_fired(1, L, UP)}, 1 << MODIFIER_LEFT_SHIFT},
		{"with right control held its own column's binding first", {{L, MODIFIER_LEFT_CONTROL, DOWN, 1}, {L, MODIFIER_RIGHT_CONTROL, DOWN, 2}},
			{{KEY_RIGHT_CONTROL, DOWN}}, L, DOWN, {button_fired(2, L, DOWN)}, LEFT_BIT | (1 << MODIFIER_RIGHT_CONTROL)},
		{"with right control held the left-hand column's binding where it has none", {{L, MODIFIER_LEFT_CONTROL, DOWN, 1}},
			{{KEY_RIGHT_CONTROL, DOWN}}, L, DOWN, {button_fired(1, L, DOWN)}, LEFT_BIT | (1 << MODIFIER_RIGHT_CONTROL)},
	};
	for (const mouse_button_case &c : cases)
	{
		initialise_events();
		event_log.clear();
		bind(c.bindings);
		for (const key_step &k : c.keys_first)
			queue_key_event(k.scan_code, k.state);
		queue_mouse_button_event(c.row, c.state);
		process_events();
		EXPECT_EQ(event_log, c.expected) << c.name;
		// A press leaves the button's bit set and a release clears it, whether or not a handler
		// ran.
		EXPECT_EQ(modifier_mask, c.mask_after) << c.name;
	}
}

TEST_F(EventTest, MouseButtonsFireOnEveryPressWithoutAStateChange)
{
	set_event(MOUSE_LEFT_BUTTON, 0, DOWN, log_event<1>);
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, DOWN);
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, UP);   // clears the button's bit again
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, DOWN);
	process_events();
	// Two presses and one release went in; the binding wants presses, so the release is not
	// logged.
	EXPECT_EQ(event_log.size(), 2u);
}

struct mouse_move_case
{
	const char *name;
	std::vector<test_binding> bindings;
	int mask;
	int dx, dy;
	// The handlers that ran, in order.
	std::vector<int> handlers;
};

TEST_F(EventTest, MouseMovesGoToTheirDirectionRows)
{
	const int ANY = MOUSE_MOVE, UPWARD = MOUSE_MOVE_UP, DOWNWARD = MOUSE_MOVE_DOWN, LEFT = MOUSE_MOVE_LEFT, RIGHT = MOUSE_MOVE_RIGHT;
	// A movement has no state, hence the 0 as wanted state. RIGHT is left out on purpose, so that
	// a movement to the right finds no row of its own.
	const std::vector<test_binding> all = {{ANY, 0, 0, 1}, {UPWARD, 0, 0, 2}, {DOWNWARD, 0, 0, 3}, {LEFT, 0, 0, 4}};
	// Left-right is tried before up-down, so -2, 3 gives 4 and then 3. The any-move row is a
	// fallback for when neither direction ran: -1, 4 with a handler for left alone gives just 4.
	// The column is fixed first, from the lowest held modifier. If nothing is bound there, no
	// higher column is tried, as the empty result with left control and the left button held
	// shows.
	const mouse_move_case cases[] = {
		{"left and down", all, 0, -2, 3, {4, 3}},
		{"up only", all, 0, 0, -1, {2}},
		{"only dy and no handler for it: any move", {{ANY, 0, 0, 1}, {UPWARD, 0, 0, 2}}, 0, 0, 5, {1}},
		{"an x handler ran: no any-move", {{ANY, 0, 0, 1}, {LEFT, 0, 0, 4}}, 0, -1, 4, {4}},
		{"right without a handler: any move", all, 0, 6, 0, {1}},
		{"the lowest held column", {{ANY, 0, 0, 1}, {ANY, MODIFIER_LEFT_CONTROL, 0, 2}, {ANY, MODIFIER_MOUSE_LEFT_BUTTON, 0, 3}},
			(1 << MODIFIER_LEFT_CONTROL) | (1 << MODIFIER_MOUSE_LEFT_BUTTON), 1, 1, {2}},
		{"only the lowest column is tried", {{ANY, MODIFIER_MOUSE_LEFT_BUTTON, 0, 3}},
			(1 << MODIFIER_LEFT_CONTROL) | (1 << MODIFIER_MOUSE_LEFT_BUTTON), 1, 1, {}},
		{"a held button's column", {{RIGHT, MODIFIER_MOUSE_RIGHT_BUTTON, 0, 2}}, 1 << MODIFIER_MOUSE_RIGHT_BUTTON, 1, 0, {2}},
		{"a right-hand modifier moves in the left-hand column", {{ANY, MODIFIER_LEFT_CONTROL, 0, 2}}, 1 << MODIFIER_RIGHT_CONTROL, 1, 1, {2}},
		{"and in its own column where that is bound", {{ANY, MODIFIER_LEFT_CONTROL, 0, 2}, {ANY, MODIFIER_RIGHT_CONTROL, 0, 3}},
			1 << MODIFIER_RIGHT_CONTROL, 1, 1, {3}},
		{"right shift with left control: the shift's column is the lowest", {{ANY, MODIFIER_LEFT_SHIFT, 0, 1}, {ANY, MODIFIER_LEFT_CONTROL, 0, 2}},
			(1 << MODIFIER_RIGHT_SHIFT) | (1 << MODIFIER_LEFT_CONTROL), 1, 1, {1}},
	};
	for (const mouse_move_case &c : cases)
	{
		initialise_events();
		event_log.clear();
		bind(c.bindings);
		// Set directly instead of through key and button events. It has to come after
		// initialise_events, which clears the mask.
		modifier_mask = c.mask;
		queue_mouse_move_event(c.dx, c.dy);
		process_events();
		std::vector<int> handlers;
		for (const logged_event &e : event_log)
		{
			handlers.push_back(e.handler);
			// Each handler gets the whole movement, even one bound to a single direction.
			EXPECT_EQ(e.dx, c.dx) << c.name;
			EXPECT_EQ(e.dy, c.dy) << c.name;
		}
		EXPECT_EQ(handlers, c.handlers) << c.name;
	}
}

TEST_F(EventTest, MouseEventsAreDroppedWhileThePointerIsOff)
{
	EXPECT_EQ(get_mouse_pointer_display(), 1);
	set_event(MOUSE_LEFT_BUTTON, 0, DOWN, log_event<1>);
	set_event(MOUSE_MOVE, 0, 0, log_event<2>);
	set_mouse_pointer_off();
	EXPECT_EQ(get_mouse_pointer_display(), 0);   // the software pointer goes with it
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, DOWN);
	queue_mouse_move_event(3, 3);
	process_events();
	EXPECT_TRUE(event_log.empty());
	// The events are used up, not kept for when the pointer comes back.
	EXPECT_EQ(get_number_of_pending_events(), 0);
	// The dropped press does not mark the button as held either; a bit left set here would send
	// later movements to the button's column.
	EXPECT_EQ(modifier_mask, 0);
}

}  // namespace
