// The UI manager: the screen stack, hit testing, redraw bookkeeping, the update
// rectangle and the mouse buttons' notifications.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using ui_manager_test = ui_fixture;

// Filled by log_screen_function and kept between tests, so each test that reads it clears it
// first.
std::vector<std::pair<ui_object *, int>> screen_calls;

void log_screen_function(ui_object *screen_object, int *creation_count)
{
	// The count is copied at the time of the call, so a later change does not alter the log.
	screen_calls.push_back({screen_object, *creation_count});
}

// Walks one stack through pushes and pops and checks the top, bottom, depth and visibility after
// each step. The steps depend on each other: every row starts from the stack the row before it
// left.
TEST_F(ui_manager_test, the_screen_stack_pushes_pops_and_returns_to_a_screen_below)
{
	screen_calls.clear();
	ui_object *a = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_FUNCTION, log_screen_function, UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, a, UI_ATTR_END);
	ui_object *b = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_FUNCTION, log_screen_function, UI_ATTR_END);
	ui_object *c = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_END);
	EXPECT_EQ(*get_ui_screen_creation_count(a), 1);
	// The count runs over all objects and not just screens: a was the first, its area the second
	// and b the third.
	EXPECT_EQ(*get_ui_screen_creation_count(b), 3);

	struct step
	{
		const char *what;
		ui_object *push;   // null: pop
		ui_object *top, *bottom;
		int depth;
		int a_drawable, b_drawable, c_drawable;
	};
	// A push hides the screen it covers, as b shows when c arrives, and a pop shows the one it
	// uncovers. That is why a, created hidden, has its flag at 1 after the first pop. Popping an
	// empty stack changes nothing.
	const step steps[] = {
		// the first screen keeps its drawable flag
		{"push a", a, a, a, 1, 0, 1, 1},
		{"push b", b, b, a, 2, 0, 1, 1},
		{"push c", c, c, a, 3, 0, 0, 1},
		// b is second: c is popped and hidden, b shown, b's function runs again
		{"push b again", b, b, a, 2, 0, 1, 0},
		{"pop", nullptr, a, a, 1, 1, 0, 0},
		{"pop the last", nullptr, nullptr, nullptr, 0, 0, 0, 0},
		{"pop empty", nullptr, nullptr, nullptr, 0, 0, 0, 0},
	};
	for (const step &s : steps)
	{
		if (s.push)
			push_ui_screen(s.push);
		else
			pop_ui_screen();
		EXPECT_EQ(get_ui_top_screen(), s.top) << s.what;
		EXPECT_EQ(get_ui_bottom_screen(), s.bottom) << s.what;
		EXPECT_EQ(get_ui_screen_stack_depth(), s.depth) << s.what;
		EXPECT_EQ(get_ui_object_drawable(a), s.a_drawable) << s.what;
		EXPECT_EQ(get_ui_object_drawable(b), s.b_drawable) << s.what;
		EXPECT_EQ(get_ui_object_drawable(c), s.c_drawable) << s.what;
	}
	// A screen's function runs on a push and on a return by push, which gives b two entries.
	// Uncovering a by a pop does not run it again.
	const std::vector<std::pair<ui_object *, int>> expected = {{a, 1}, {b, 3}, {b, 3}};
	EXPECT_EQ(screen_calls, expected);
}

TEST_F(ui_manager_test, a_destroyed_screen_leaves_the_stack)
{
	ui_object *a = make_screen();
	ui_object *b = make_screen();
	push_ui_screen(a);
	push_ui_screen(b);
	// Destroying the top screen has to take it off the stack as well, or the stack would keep a
	// pointer to an object that is gone.
	destroy_ui_object(b);
	EXPECT_EQ(get_ui_top_screen(), a);
	EXPECT_EQ(get_ui_screen_stack_depth(), 1);
	EXPECT_EQ(get_ui_current_screen(), a);
	pop_ui_screen();
	// One pop empties the stack, so b left no entry below a either.
	EXPECT_EQ(get_ui_bottom_screen(), nullptr);
}

// A screen at (0, 0) with a panel at (100, 100) of 200 x 100 scrolled by (0, -20), and in
// it a button at (10, 30) of 50 x 20 and a later sibling overlapping it.
struct hit_scene
{
	ui_object *screen_object, *panel, *button, *overlap, *hidden, *inert;
};

hit_scene make_hit_scene(void)
{
	hit_scene s;
	s.screen_object = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 640, 480, UI_ATTR_END);
	s.panel = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 100, 100, UI_ATTR_SIZE, 200, 100,
		UI_ATTR_VIRTUAL_POSITION, 0, -20, UI_ATTR_END);
	s.button = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.panel, UI_ATTR_POSITION, 10, 30, UI_ATTR_SIZE, 50, 20, UI_ATTR_END);
	s.overlap = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.panel, UI_ATTR_POSITION, 50, 30, UI_ATTR_SIZE, 50, 20, UI_ATTR_END);
	// On the screen this spans y 140 to 160: 100 + 60 - 20.
	s.hidden = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.panel, UI_ATTR_POSITION, 10, 60, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	s.inert = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, s.panel, UI_ATTR_POSITION, 120, 30, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL, UI_ATTR_END);
	// The child has the same size as its parent and could be hit by itself; it is there to show
	// that an object of this state type closes off its whole subtree.
	create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.inert, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 50, 20, UI_ATTR_END);
	return s;
}

// Children are placed relative to the panel's corner plus its scroll offset, and edges do not
// count as inside. The mouse's y is raised by 3 before the comparison, so y 107 is tested as 110,
// on the edge, and 108 as 111, inside.
TEST_F(ui_manager_test, hit_testing_finds_the_deepest_latest_selectable_object)
{
	hit_scene s = make_hit_scene();
	// the button spans x 110..160 and y 110..130 on screen (30 - 20 scrolled); the mouse
	// counts 3 pixels lower
	struct point
	{
		int x, y;
		ui_object *hit;
		const char *why;
	};
	// The overlapping sibling covers x 150 to 200, so 159 lies in both buttons and the later one
	// wins, as it is drawn on top. When no child qualifies, the panel itself is the answer.
	const point points[] = {
		{120, 115, s.button, "inside the button"},
		{110, 115, s.panel, "on the button's left edge"},
		{120, 107, s.panel, "on its top edge (y + 3 = 110)"},
		{120, 108, s.button, "just below the top edge"},
		{159, 115, s.overlap, "where the later sibling overlaps"},
		{165, 126, s.overlap, "in the later sibling only"},
		{120, 145, s.panel, "where the hidden button is"},
		{230, 115, s.panel, "on the object of state type 0 and its child"},
		{50, 50, nullptr, "outside the panel: the screen itself is not searched"},
	};
	for (const point &p : points)
		EXPECT_EQ(get_ui_object_under_mouse(get_ui_object_child(s.screen_object), p.x, p.y), p.hit) << p.why;
}

// The second value of a notification is 2 for a press, 1 for a release on the pressed object and 0
// for a cancel. Each gesture is a press and a release at y 105, inside both buttons' 100 to 120.
TEST_F(ui_manager_test, buttons_notify_press_release_and_cancel)
{
	ui_object *screen_object = make_screen();
	ui_object *a = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE, UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	ui_object *b = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 200, 100, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE, UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	push_ui_screen(screen_object);

	struct gesture
	{
		const char *what;
		int press_x, release_x;
		std::vector<notification_record> expected;
	};
	// A release on another button cancels both: b is told first, though it was not pressed, and
	// then a. A press on empty space leaves nothing to notify.
	const gesture gestures[] = {
		{"press and release on a", 120, 120, {{a, 2}, {a, 1}}},
		{"press on a, release outside", 120, 400, {{a, 2}, {a, 0}}},
		{"press on a, release on b", 120, 220, {{a, 2}, {b, 0}, {a, 0}}},
		{"press on empty space", 400, 120, {}},
	};
	for (const gesture &g : gestures)
	{
		notifications.clear();
		press(g.press_x, 105);
		release(g.release_x, 105);
		EXPECT_EQ(notifications, g.expected) << g.what;
		// The pressed object must be forgotten after each gesture, or the next release would
		// notify it again.
		EXPECT_EQ(get_ui_pressed_object(0), nullptr) << g.what;
	}
	// The manager keeps the last mouse event, here the release of the final gesture.
	EXPECT_EQ(get_ui_mouse_event()->state, KEY_STATE_UP);
}

// The queue is drained a pass later than the buttons change, and the pointer may have
// moved on by then: a click counts where it was made.
TEST_F(ui_manager_test, a_click_counts_where_it_was_made_not_where_the_pointer_went)
{
	ui_object *screen_object = make_screen();
	ui_object *a = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE, UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	ui_object *b = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 300, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE, UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	push_ui_screen(screen_object);
	// The handler is bound to both button states, so the press and the release each reach it
	// through the queue, unlike the fixture's click, which calls it directly.
	push_event_set([] { set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_left_mouse_button); }, "clicks");

	notifications.clear();
	set_mouse_x(120);
	set_mouse_y(105);
	// Both events take the pointer's position at the time they are queued, (120, 105) on a.
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_DOWN);
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_UP);
	set_mouse_y(305);   // on b before the pass
	process_events();
	// A handler that read the current pointer would find b at y 305 and leave a without its press
	// and release.
	EXPECT_EQ(notifications, (std::vector<notification_record>{{a, 2}, {a, 1}}));
	(void)b;
}

// The same two gestures, a click and a drag off the button, run against each state type, and only
// the notification values are compared.
TEST_F(ui_manager_test, the_state_type_chooses_which_notification_calls_the_function)
{
	ui_object *screen_object = make_screen();
	push_ui_screen(screen_object);
	struct row
	{
		int state_type;
		std::vector<int> calls_on_click, calls_on_drag_off;
	};
	// The release type hears only a completed click and the press type only the press. The type
	// for both also gets the 0 that cancels a press it has already been told of.
	const row rows[] = {
		{UI_STATE_TYPE_RELEASE, {1}, {}},
		{UI_STATE_TYPE_PRESS, {2}, {2}},
		{UI_STATE_TYPE_PRESS_OR_RELEASE, {2, 1}, {2, 0}},
	};
	for (const row &r : rows)
	{
		ui_object *button = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
			UI_ATTR_SIZE, 50, 20, UI_ATTR_STATE_TYPE, r.state_type, UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
		for (int drag_off = 0; drag_off < 2; drag_off++)
		{
			notifications.clear();
			press(120, 105);
			// The state follows the mouse button whatever the state type, and returns to 0 even
			// when the release lands elsewhere.
			EXPECT_EQ(get_ui_object_state(button), 1);
			release(drag_off ? 400 : 120, 105);
			EXPECT_EQ(get_ui_object_state(button), 0);
			std::vector<int> calls;
			for (const notification_record &n : notifications)
				calls.push_back(n.argument);
			EXPECT_EQ(calls, drag_off ? r.calls_on_drag_off : r.calls_on_click) << "state type " << r.state_type;
		}
		// The next row puts its button at the same place, so this one must go first or there would
		// be two under the mouse.
		destroy_ui_object(button);
	}
}

// The press makes the button the pressed object of mouse button 1 but notifies nobody; the single
// record comes from the release. The left button's pressed object is held separately, under index
// 0.
TEST_F(ui_manager_test, the_right_button_notifies_through_the_right_function)
{
	ui_object *screen_object = make_screen();
	ui_object *button = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_SIZE, 50, 20, UI_ATTR_RIGHT_FUNCTION, record_notification, UI_ATTR_END);
	push_ui_screen(screen_object);
	notifications.clear();
	click(1, 120, 105, KEY_STATE_DOWN);
	EXPECT_EQ(get_ui_pressed_object(1), button);
	click(1, 120, 105, KEY_STATE_UP);
	const std::vector<notification_record> expected = {{button, 1}};
	EXPECT_EQ(notifications, expected);
}

// ---- redraw bookkeeping ----

int drawn_count;
void count_draws(ui_object *) { drawn_count++; }

int redraw_test_answer;
// Its answer is set from outside, so a test can switch the request for a redraw on and off.
int redraw_test(int) { return redraw_test_answer; }

// Marks an object once and counts how many of the following passes draw and present it.
TEST_F(ui_manager_test, a_change_is_drawn_in_exactly_two_passes)
{
	ui_object *screen_object = make_screen();
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 10, 10, UI_ATTR_SIZE, 40, 40,
		UI_ATTR_DRAW_FUNCTION, count_draws, UI_ATTR_END);
	push_ui_screen(screen_object);
	// Creating and pushing the objects marks them as well; these passes use up those marks so that
	// the count below starts from rest.
	for (int i = 0; i < 4; i++)
		process_ui_frame();
	EXPECT_EQ(get_ui_redraw_decision(), 0);

	drawn_count = 0;
	int presented = get_ui_presented_frame_count();
	// Moving the object is enough to mark it, with a count of 2 that each drawing pass lowers by
	// one.
	set_ui_object_x(area, 20);
	EXPECT_EQ(get_ui_object_tree_redraw_count(screen_object), 2);
	for (int i = 0; i < 5; i++)
		process_ui_frame();
	// Five passes ran, so the last three had nothing to draw and presented nothing.
	EXPECT_EQ(drawn_count, 2);
	EXPECT_EQ(get_ui_presented_frame_count(), presented + 2);

	// nothing to draw: nothing is presented, unless the test function asks
	redraw_test_answer = 0;
	set_ui_redraw_test_function(redraw_test);
	EXPECT_EQ(get_ui_redraw_decision(), 0);
	redraw_test_answer = 1;
	// Nothing in the tree is marked, so the 2 comes from the test function alone.
	EXPECT_EQ(get_ui_redraw_decision(), 2);
	// The hook is not part of the fixture, so it is taken out here.
	set_ui_redraw_test_function(nullptr);
}

TEST_F(ui_manager_test, the_tree_redraw_count_skips_hidden_subtrees_and_reaches_siblings)
{
	ui_object *screen_object = make_screen();
	ui_object *hidden = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	ui_object *inside = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, hidden, UI_ATTR_END);
	ui_object *sibling = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_END);
	ui_object *nephew = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, sibling, UI_ATTR_END);
	// New objects start out marked; clearing the tree leaves the marks set below as the only ones.
	set_ui_object_tree_redraw(screen_object, 0);
	set_ui_object_redraw(inside, 1);
	// The mark on the inner object is still there, but its parent is hidden and the search does
	// not go below it.
	EXPECT_EQ(get_ui_object_tree_redraw_count(screen_object), 0);
	set_ui_object_redraw(nephew, 1);
	// Marking with 1 gives a count of 2, one for each pass that has to draw.
	EXPECT_EQ(get_ui_object_tree_redraw_count(screen_object), 2);
	EXPECT_EQ(get_ui_object_tree_redraw_count(hidden), 2);   // its sibling's tree counts
}

// The rows build on each other, as the rectangle is not reset between them. Adding (5, 25, 20, 60)
// to (10, 20, 30, 40) takes the smaller first corner and the larger second one, giving (5, 20, 30,
// 60). The limits are 640 and 480, not the 639 and 479 of the drawing clip.
TEST_F(ui_manager_test, the_update_rectangle_grows_to_the_union_and_stays_on_the_screen)
{
	struct row
	{
		int x1, y1, x2, y2;
		int e1, f1, e2, f2;
	};
	const row rows[] = {
		{10, 20, 30, 40, 10, 20, 30, 40},
		{5, 25, 20, 60, 5, 20, 30, 60},
		{-50, -5, 700, 500, 0, 0, 640, 480},
	};
	reset_ui_update_rectangle();
	for (const row &r : rows)
	{
		// Cleared each time to show that adding a rectangle is what sets the flag.
		set_ui_frame_updated(0);
		add_ui_update_rectangle(r.x1, r.y1, r.x2, r.y2);
		int x1, y1, x2, y2;
		get_ui_update_rectangle(&x1, &y1, &x2, &y2);
		EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{r.e1, r.f1, r.e2, r.f2}));
		EXPECT_EQ(get_ui_frame_updated(), 1);
	}
	// Without the reset the union would stay at the full screen from the last row, and the small
	// rectangle would disappear in it.
	reset_ui_update_rectangle();
	add_ui_update_rectangle(1, 2, 3, 4);
	int x1, y1, x2, y2;
	get_ui_update_rectangle(&x1, &y1, &x2, &y2);
	EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{1, 2, 3, 4}));
}

// ---- the loop ----

int passes;
// Runs as the manager's update function, once per pass, and is what ends the loop: run_ui_manager
// does not return until the quit flag is set.
void quit_after_three_passes(void)
{
	if (++passes == 3)
		set_ui_quit_flag(1);
}

TEST_F(ui_manager_test, the_loop_enters_the_initial_screen_and_runs_until_the_quit_flag)
{
	screen_calls.clear();
	ui_object *screen_object = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_FUNCTION, log_screen_function, UI_ATTR_END);
	set_ui_initial_screen(screen_object);
	set_ui_update_function(quit_after_three_passes);
	// Set before the loop starts, as the function compares for exactly 3 and a count already past
	// it would not stop the loop.
	passes = 0;
	run_ui_manager();
	EXPECT_EQ(passes, 3);
	EXPECT_EQ(get_ui_top_screen(), screen_object);
	// One call for three passes: the screen's function belongs to entering the screen and not to
	// each frame.
	ASSERT_EQ(screen_calls.size(), 1u);
}

TEST_F(ui_manager_test, screenshots_take_the_first_free_number_and_stop_at_a_hundred)
{
	temporary_folder folder;
	current_folder_guard keep;
	// Screenshots go into the current folder under a bare name, so the test works in a temporary
	// one.
	ASSERT_EQ(chdir(folder.path.c_str()), 0);
	save_ui_screenshot(nullptr);
	ASSERT_TRUE(file_exists_on_disk(folder.file("screen00.tga")));
	// An 18-byte TGA header and three bytes for each of the 640 x 480 pixels, 921618 bytes in all.
	EXPECT_EQ(read_text_file(folder.file("screen00.tga")).size(), 18u + 640 * 480 * 3);
	save_ui_screenshot(nullptr);
	EXPECT_TRUE(file_exists_on_disk(folder.file("screen01.tga")));

	// Empty files are enough to take the remaining numbers, 02 to 99, since a number counts as
	// used when its file exists.
	for (int n = 2; n < 100; n++)
	{
		char name[32];
		std::snprintf(name, sizeof(name), "screen%02d.tga", n);
		write_text_file(folder.file(name), "");
	}
	// Emptied so that a screenshot that wrapped round to number 00 would show by its size.
	write_text_file(folder.file("screen00.tga"), "");
	// The files were written without going through the platform layer, so names it has remembered
	// as absent must be forgotten.
	platform_clear_path_cache();
	save_ui_screenshot(nullptr);
	EXPECT_EQ(read_text_file(folder.file("screen00.tga")), "");
	EXPECT_FALSE(file_exists_on_disk(folder.file("screen100.tga")));
}

}  // namespace

namespace {

// A plain TEST, because the fixture's SetUp would install the memory blocks whose absence is under
// test. They are removed first in case an earlier test in the same program left them in place.
TEST(ui_manager_start_test, the_manager_needs_the_memory_blocks)
{
	deinitialise_memory_blocks();
	EXPECT_FATAL(initialise_ui_manager(10), "Initialising UI system, Memory Blocks not installed");
}

}  // namespace
