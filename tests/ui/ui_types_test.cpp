// The object types: radio and toggle buttons, close boxes, texts, list boxes, text
// input, number fields, sliders and clipped areas.

#include <string>
#include <vector>

#include "engine/input/key_chars.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/timing.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using ui_types_test = ui_fixture;

// Drops the objects and keeps the arguments, for checks where only the sequence of values matters.
std::vector<int> arguments_of(const std::vector<notification_record> &records)
{
	std::vector<int> out;
	for (const notification_record &r : records)
		out.push_back(r.argument);
	return out;
}

TEST_F(ui_types_test, pressing_a_radio_button_selects_it_and_clears_its_group)
{
	ui_object *screen_object = make_screen();
	ui_object *first = create_ui_object(UI_TYPE_RADIO, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	ui_object *second = create_ui_object(UI_TYPE_RADIO, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 200, 100, UI_ATTR_SIZE, 50, 20,
		UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	// An ordinary button with state 1 among the radio buttons' siblings, to show that clearing the
	// group looks at the type as well as the parent.
	ui_object *other = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_STATE, 1, UI_ATTR_END);
	push_ui_screen(screen_object);
	set_ui_object_state(first, 1);

	// Emptied after the setup, so that only what the click causes is counted.
	notifications.clear();
	press(220, 105);
	// Checked before the release: the selection changes on the press, and the release adds neither
	// a change nor a notification.
	EXPECT_EQ(get_ui_object_state(first), 0);
	EXPECT_EQ(get_ui_object_state(second), 1);
	EXPECT_EQ(get_ui_object_state(other), 1);   // not a radio button
	release(220, 105);
	EXPECT_EQ(get_ui_object_state(second), 1);
	EXPECT_EQ(notifications, (std::vector<notification_record>{{second, 2}}));

	// A selected radio button cannot be switched off through its own state, which keeps one of the
	// group selected; emptying the group takes the call below.
	set_ui_object_state(second, 0);   // only 1 acts
	EXPECT_EQ(get_ui_object_state(second), 1);
	// Any member will do as the argument. It is given the first button, and the second is the one
	// that gets cleared.
	clear_ui_radio_button_group(first);
	EXPECT_EQ(get_ui_object_state(second), 0);
}

TEST_F(ui_types_test, a_toggle_button_flips_once_per_click)
{
	ui_object *screen_object = make_screen();
	ui_object *toggle = create_ui_object(UI_TYPE_TOGGLE, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_SIZE, 50, 20, UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	push_ui_screen(screen_object);
	notifications.clear();
	press(120, 105);
	release(120, 105);
	EXPECT_EQ(get_ui_object_state(toggle), 1);
	// A toggle reports only the release, with 1, and nothing for the press.
	EXPECT_EQ(notifications, (std::vector<notification_record>{{toggle, 1}}));
	press(120, 105);
	release(120, 105);
	EXPECT_EQ(get_ui_object_state(toggle), 0);
	// The argument is 1 both times although the state went to 1 and back to 0. It tells of the
	// release; a function that wants the new state has to ask for it.
	EXPECT_EQ(arguments_of(notifications), (std::vector<int>{1, 1}));
}

TEST_F(ui_types_test, a_close_box_sits_top_right_and_hides_its_parent)
{
	ui_object *screen_object = make_screen();
	ui_object *window = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_SIZE, 200, 100, UI_ATTR_CLOSE_BOX, UI_ATTR_END);
	// The attribute creates the box as a child of the window, so it is found there without having
	// been made by name.
	ui_object *close_box = get_ui_object_child(window);
	ASSERT_NE(close_box, nullptr);
	EXPECT_EQ(close_box->type, UI_TYPE_CLOSE_BOX);
	// 21 in from the right edge of a window 200 wide, and 1 below its top.
	EXPECT_EQ(close_box->data->x, 179.0f);
	EXPECT_EQ(close_box->data->y, 1.0f);
	push_ui_screen(screen_object);
	set_ui_object_tree_redraw(screen_object, 0);
	// The box starts at (279, 101) on screen, so the click is 11 across and 6 down inside it.
	press(290, 107);
	release(290, 107);
	EXPECT_EQ(get_ui_object_drawable(window), 0);
	// marked, and drawn once by the display update that follows the function
	EXPECT_EQ(get_ui_object_redraw(screen_object), 1);
}

TEST_F(ui_types_test, containers_that_need_a_parent_are_fatal_without_one)
{
	// These types take their position, size or target from the object that holds them, so a
	// missing parent is an error at creation and not something found when drawing.
	EXPECT_FATAL(create_ui_object(UI_TYPE_CLOSE_BOX, UI_ATTR_END), "ERROR: Close_box MUST have a parent");
	EXPECT_FATAL(create_ui_object(UI_TYPE_VSLIDER, UI_ATTR_END), "ERROR: vslider_box MUST have a parent");
	EXPECT_FATAL(create_ui_object(UI_TYPE_MSLIDER, UI_ATTR_END), "ERROR: mslider_box MUST have a parent");
}

TEST_F(ui_types_test, text_is_placed_by_its_justification)
{
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_SIZE, 100, 40, UI_ATTR_END);
	// text 20 wide, font 10 high, in a box at (0, 0) of 100 x 40
	struct row
	{
		int justify;
		float x, y;
	};
	// The number's remainder by 3 picks the column (centre, left, right) and its quotient the row
	// (middle, top, bottom), with a margin of 5. For 8, x is 100 - 20 - 5 = 75 and y is 40 - 10 -
	// 5 = 25; for 0, the centre is (80 / 2, 30 / 2).
	const row rows[] = {
		{0, 40, 15}, {1, 5, 15}, {2, 75, 15}, {3, 40, 5}, {4, 5, 5}, {5, 75, 5}, {6, 40, 25}, {7, 5, 25}, {8, 75, 25},
		{9, 40, 15},   // beyond the table: centred
	};
	for (const row &r : rows)
	{
		set_ui_object_text_justify(area, r.justify);
		float x, y;
		get_ui_object_text_position(area, 0, 0, 20, 10, &x, &y);
		// The justification is printed with a failure, since every row shares these two lines.
		EXPECT_EQ(x, r.x) << r.justify;
		EXPECT_EQ(y, r.y) << r.justify;
	}
}

// ---- texts and list boxes ----

TEST_F(ui_types_test, a_text_takes_the_size_of_its_text_and_its_font)
{
	ui_object *text = create_ui_object(UI_TYPE_TEXT, UI_ATTR_TEXT, "AB", UI_ATTR_COLOUR, 1, 2, 3, UI_ATTR_END);
	// A text adds 5 to the width of its glyphs. A number field does not, as its own test shows.
	EXPECT_EQ(get_ui_object_width(text), (float)(test_glyph_width('A') + test_glyph_width('B') + 5));
	EXPECT_EQ(get_ui_object_height(text), 24.0f);
	const std::uint8_t *colour = get_ui_object_colour(text);
	EXPECT_EQ((std::vector<int>{colour[0], colour[1], colour[2]}), (std::vector<int>{1, 2, 3}));
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_COLOUR, 1, 2, 3, UI_ATTR_END);
	// Only the text keeps a colour here. An area accepts the tag, which takes its three values off
	// the list, but has nowhere to store it and answers null.
	EXPECT_EQ(get_ui_object_colour(area), nullptr);
}

TEST_F(ui_types_test, list_box_items_stack_by_their_height_and_the_spacing)
{
	ui_object *list = create_ui_object(UI_TYPE_LIST_BOX, UI_ATTR_POSITION, 50, 50, UI_ATTR_SIZE, 200, 300,
		UI_ATTR_ITEM_SPACING, 2, UI_ATTR_END);
	EXPECT_EQ(get_ui_object_font(list), 15);
	EXPECT_EQ(get_ui_object_highlighted_font(list), 23);
	ui_object *items[3];
	// The item number is the caller's own value and has nothing to do with the position in the
	// list.
	for (int i = 0; i < 3; i++)
		items[i] = add_ui_list_box_item("Item", list, 100 + i, 0);
	const float h = 20;
	EXPECT_EQ(items[0]->data->y, 0.0f);
	// Each item starts its height plus the spacing less 1 below the one before: 20 + 2 - 1 = 21,
	// so the three lie at 0, 21 and 42.
	EXPECT_EQ(items[1]->data->y, h + 1);
	EXPECT_EQ(items[2]->data->y, 2 * h + 2);
	EXPECT_EQ(get_ui_object_item_number(items[2]), 102);
	EXPECT_EQ(get_ui_object_list_item(items[0]), 1);
	// Adding to no list gives null back and is not fatal.
	EXPECT_EQ(add_ui_list_box_item("x", nullptr, 0, 0), nullptr);

	// The list box itself cannot be selected; state belongs to its items.
	set_ui_object_state(list, 1);
	EXPECT_EQ(get_ui_object_state(list), 0);
}

TEST_F(ui_types_test, clicking_a_list_item_selects_it_and_tells_the_list_its_position)
{
	ui_object *screen_object = make_screen();
	// The left and right functions are the same recorder, so both buttons end up in one list of
	// notifications.
	ui_object *list = create_ui_object(UI_TYPE_LIST_BOX, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 50, 50,
		UI_ATTR_SIZE, 200, 300, UI_ATTR_FUNCTION, record_notification, UI_ATTR_RIGHT_FUNCTION, record_notification,
		UI_ATTR_ADD_LIST_ITEM, UI_TYPE_TEXT, "One", UI_ATTR_ADD_LIST_ITEM, UI_TYPE_TEXT, "Two",
		UI_ATTR_ADD_LIST_ITEM, UI_TYPE_TEXT, "Three", UI_ATTR_END);
	ui_object *first = get_ui_object_child(list);
	ui_object *second = get_ui_object_next(first);
	push_ui_screen(screen_object);

	// the second item lies at y 50 + 24 - 1 on screen, 24 high
	notifications.clear();
	// The second item covers y 73 to 97, so 80 hits it and nothing else.
	press(100, 80);
	release(100, 80);
	// The list's function is called with the item as the object and its position, counted from 1,
	// as the argument.
	EXPECT_EQ(notifications, (std::vector<notification_record>{{second, 2}}));
	EXPECT_EQ(get_ui_object_state(second), 1);
	// y 60 lies in the first item. Selecting it clears the second, so at most one item stays
	// selected.
	press(100, 60);
	release(100, 60);
	EXPECT_EQ(get_ui_object_state(first), 1);
	EXPECT_EQ(get_ui_object_state(second), 0);

	notifications.clear();
	// The right button goes to the right function, and the item reports it on press and on
	// release, each time with position 2.
	click(1, 100, 80, KEY_STATE_DOWN);
	click(1, 100, 80, KEY_STATE_UP);
	// items made by the attribute take press and release
	EXPECT_EQ(notifications, (std::vector<notification_record>{{second, 2}, {second, 2}}));

	unselect_ui_list_box_items(list);
	EXPECT_EQ(get_ui_object_state(first), 0);
	EXPECT_EQ(destroy_ui_object_child(list, second), 1);
	// The pointer is stale by now. The call answers 0 because the object is no longer among the
	// list's children.
	EXPECT_EQ(destroy_ui_object_child(list, second), 0);
	EXPECT_EQ(destroy_ui_object_child(nullptr, first), 0);
	destroy_ui_object_children(list);
	EXPECT_EQ(get_ui_object_child(list), nullptr);
	// With no items left the end position is back at 0, so the next item added would start at the
	// top.
	EXPECT_EQ(get_ui_list_box_end_position(list), 0.0f);
}

// ---- text input ----

struct text_input_test : ui_fixture
{
	ui_object *screen_object = nullptr;
	ui_object *holder = nullptr;
	ui_object *input = nullptr;

	// The base set-up has to come first, since creating objects needs a running manager. The state
	// is set last, so each test starts with the field already taking keys.
	void SetUp() override
	{
		ui_fixture::SetUp();
		screen_object = make_screen();
		holder = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100, UI_ATTR_SIZE, 120, 30,
			UI_ATTR_END);
		// The field is 100 wide, which the scrolling test counts on.
		input = create_ui_object(UI_TYPE_TEXT_INPUT, UI_ATTR_PARENT, holder, UI_ATTR_POSITION, 5, 5, UI_ATTR_SIZE, 100, 20,
			UI_ATTR_FUNCTION, record_text, UI_ATTR_END);
		push_ui_screen(screen_object);
		set_ui_object_state(input, 1);
	}

	// Static because the recorder is called through a plain function pointer and has no fixture to
	// write to. It therefore outlives each test, and those that read it clear it first.
	static inline std::vector<std::string> texts_seen;
	static void record_text(ui_object *object, int)
	{
		const char *text = get_ui_object_text(object);
		// A null text is recorded under a name of its own, so it can be told from an empty one.
		texts_seen.push_back(text ? text : "(none)");
	}

	// Passes characters straight to the field and bypasses the key events. The cast keeps
	// characters above 127 positive.
	void type(const std::string &s)
	{
		for (char c : s)
			ui_text_input_character((unsigned char)c);
	}

	std::string text() const
	{
		const char *t = get_ui_object_text(input);
		return t ? t : "";
	}
};

TEST_F(text_input_test, typing_and_backspace_edit_the_text)
{
	EXPECT_EQ(get_ui_input_object(), input);
	// Giving the field state 1 also puts its own event set on top, so keys go to it and not to the
	// sets below.
	EXPECT_STREQ(get_top_event_set_name(), "input events");
	type("Pilot");
	EXPECT_EQ(text(), "Pilot");
	int backspace = get_key_character(KEY_BACKSPACE);
	ui_text_input_character(backspace);
	EXPECT_EQ(text(), "Pilo");
	// Two backspaces more than the four letters left: on an empty text they must do nothing.
	for (int i = 0; i < 6; i++)
		ui_text_input_character(backspace);
	EXPECT_EQ(text(), "");
}

TEST_F(text_input_test, typing_stops_at_the_length_backspace_works_on)
{
	type(std::string(200, 'a'));
	EXPECT_EQ(text().size(), (size_t)UI_TEXT_INPUT_MAX_LENGTH);
	// a longer text set by the program: backspace still keeps 126
	set_ui_object_text(input, std::string(200, 'b').c_str());
	ui_text_input_character(get_key_character(KEY_BACKSPACE));
	// Not 199 characters: a single backspace cuts an overlong text down to what the field can
	// edit.
	EXPECT_EQ(text(), std::string(126, 'b'));
}

TEST_F(text_input_test, return_hands_over_the_text_then_empties_the_field)
{
	texts_seen.clear();
	type("Ace");
	ui_text_input_end(KEY_ENTER);
	// The function saw "Ace" and the field is empty afterwards, so the text is handed over first
	// and cleared second. A function that wants to keep it has to copy it during the call.
	EXPECT_EQ(texts_seen, (std::vector<std::string>{"Ace"}));
	EXPECT_EQ(text(), "");
	EXPECT_EQ(get_ui_object_state(input), 0);

	set_ui_object_state(input, 1);
	type("Bad");
	ui_text_input_abort(KEY_ESCAPE);
	// Giving up calls the function too, with an empty text in place of "Bad". The entry is "" and
	// not "(none)", so the text is empty but not null.
	EXPECT_EQ(texts_seen, (std::vector<std::string>{"Ace", ""}));
}

TEST_F(text_input_test, a_long_text_scrolls_to_keep_its_end_in_view)
{
	type("AA");
	EXPECT_EQ(input->data->virtual_x, 0.0f);
	std::string long_text(30, 'A');   // glyph A is 3 wide: 90 > 100 - 20
	type(long_text);
	float width = (float)(32 * test_glyph_width('A'));
	// The last 20 of the field's 100 are kept free. 32 glyphs of 3 are 96 wide, so the text moves
	// left by 96 - 80 = 16.
	EXPECT_EQ(input->data->virtual_x, -(width - (100 - 20)));
	for (int i = 0; i < 32; i++)
		ui_text_input_character(get_key_character(KEY_BACKSPACE));
	// Once the text fits again the offset must return to 0, or its beginning would stay out of
	// view.
	EXPECT_EQ(input->data->virtual_x, 0.0f);
}

TEST_F(text_input_test, keys_reach_the_field_through_the_event_set)
{
	type("x");
	queue_key_event(KEY_S, KEY_STATE_DOWN);
	// The release adds no second letter: only a key going down counts as typing.
	queue_key_event(KEY_S, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(text(), "xs");
	texts_seen.clear();
	queue_key_event(KEY_ENTER, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(texts_seen, (std::vector<std::string>{"xs"}));
	// Enter also takes the field's event set off again. The name can be null when no set is left,
	// and a std::string must not be built from that.
	EXPECT_NE(std::string(get_top_event_set_name() ? get_top_event_set_name() : ""), "input events");
}

TEST_F(text_input_test, the_cursor_blinks_by_the_tick_count)
{
	// The cast is valid because the object is a text input, whose record extends the common one.
	ui_text_input_record *r = static_cast<ui_text_input_record *>(input->data);
	// A time already past makes the blink due at the very next draw.
	r->cursor_time = get_system_tick_count() - 1;
	int visible = r->cursor_visible;
	draw_ui_screen_tree();
	EXPECT_NE(r->cursor_visible, visible);
	// The clock is read again here, later than in the draw. The 1 taken off allows for a tick
	// passing in between.
	EXPECT_GE(r->cursor_time, get_system_tick_count() + UI_TEXT_INPUT_CURSOR_TICKS - 1);
	// not yet due: it stays
	visible = r->cursor_visible;
	r->cursor_time = get_system_tick_count() + 1000;
	draw_ui_screen_tree();
	EXPECT_EQ(r->cursor_visible, visible);
}

// ---- number fields ----

TEST_F(ui_types_test, dragging_a_number_field_changes_its_value)
{
	ui_object *screen_object = make_screen();
	ui_object *number = create_ui_object(UI_TYPE_NUMBER, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_TEXT, "10", UI_ATTR_FUNCTION, record_notification, UI_ATTR_END);
	// A number field keeps its own drag function even though the list names another one.
	EXPECT_EQ(get_ui_object_function(number), ui_number_drag_function);
	// Just the two glyphs, without the 5 that a text adds.
	EXPECT_EQ(get_ui_object_width(number), (float)(test_glyph_width('1') + test_glyph_width('0')));
	push_ui_screen(screen_object);
	press(102, 105);
	// The field stays the pressed object while the button is held, and that is what sends it the
	// mouse's movement.
	EXPECT_EQ(get_ui_pressed_object(0), number);
	queue_mouse_move_event(4, 2);
	process_events();
	EXPECT_STREQ(get_ui_object_text(number), "29");
	release(102, 105);
	// Letting go puts the mouse at the field's own position, not at the point where it was
	// pressed.
	EXPECT_EQ(get_mouse_x(), 100);
	EXPECT_EQ(get_mouse_y(), 100);
	// The same movement as before, now without a press, must leave the number alone.
	queue_mouse_move_event(4, 2);
	process_events();
	EXPECT_STREQ(get_ui_object_text(number), "29");
}

// ---- sliders ----

TEST_F(ui_types_test, slider_arrows_scroll_their_next_sibling_within_its_range)
{
	ui_object *screen_object = make_screen();
	ui_object *holder = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_SIZE, 200, 100, UI_ATTR_VSLIDER, 0, 30, 10, UI_ATTR_END);
	ui_object *slider = get_ui_object_child(holder);
	ASSERT_EQ(slider->type, UI_TYPE_VSLIDER);
	// The slider is 22 in from the right edge of the holder's 200, and 4 shorter than its height
	// of 100.
	EXPECT_EQ(slider->data->x, 178.0f);
	EXPECT_EQ(slider->data->height, 96.0f);
	// Made after the slider, which the holder's attribute list created, so it is the next sibling
	// the slider scrolls.
	ui_object *page = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, holder, UI_ATTR_SIZE, 170, 100, UI_ATTR_END);
	push_ui_screen(screen_object);

	// up arrow at (2, 2), down arrow at (2, 96 - 17) inside the slider at (278, 102)
	auto click_at = [this](int x, int y) { press(x, y); release(x, y); };
	// Each point is a few units inside its arrow. The down arrow begins at 96 - 17 = 79 in the
	// slider, which is 181 on screen, so 186 hits it.
	const int up_x = 285, up_y = 107, down_y = 102 + 79 + 5;
	struct step
	{
		int y;
		float expected;
	};
	// The second click up at 0 and the fourth click down at -30 must change nothing: both ends of
	// the range are held.
	const step steps[] = {{down_y, -10}, {up_y, 0}, {up_y, 0}, {down_y, -10}, {down_y, -20}, {down_y, -30}, {down_y, -30}};
	for (const step &s : steps)
	{
		click_at(up_x, s.y);
		EXPECT_EQ(page->data->virtual_y, s.expected);
	}

	// dragging the slider moves the page by the mouse's movement
	press(290, 150);
	EXPECT_EQ(get_ui_pressed_object(0), slider);
	queue_mouse_move_event(0, -12);
	process_events();
	// The page moves against the mouse: from -30, a movement of -12 gives -30 + 12 = -18.
	EXPECT_EQ(page->data->virtual_y, -18.0f);
	release(290, 150);
	queue_mouse_move_event(0, -12);
	process_events();
	EXPECT_EQ(page->data->virtual_y, -18.0f);
}

TEST_F(ui_types_test, the_slider_range_follows_the_content_below_the_holder)
{
	ui_object *holder = create_ui_object(UI_TYPE_AREA, UI_ATTR_SIZE, 200, 100, UI_ATTR_END);
	ui_object *slider = create_ui_object(UI_TYPE_VSLIDER, UI_ATTR_PARENT, holder, UI_ATTR_END);
	ui_object *list = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, holder, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 180, 100, UI_ATTR_END);
	update_ui_slider_range(slider);
	// The list has no children yet, so there is no content to scroll and the range is 0.
	EXPECT_EQ(get_ui_object_slider_range(slider), 0.0f);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, list, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 180, 100, UI_ATTR_END);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, list, UI_ATTR_POSITION, 0, 100, UI_ATTR_SIZE, 180, 100, UI_ATTR_END);
	update_ui_slider_range(slider);
	// The two children reach down to 200, which is 100 more than the holder shows; the range is
	// that plus 12.
	EXPECT_EQ(get_ui_object_slider_range(slider), 112.0f);
	// The search looks beside the object, not inside it: the list finds the slider next to it,
	// while the holder, which contains that slider, finds none.
	EXPECT_EQ(find_ui_object_slider(list), slider);
	EXPECT_EQ(find_ui_object_slider(holder), nullptr);
}

TEST_F(ui_types_test, a_following_slider_scrolls_by_the_distance_above_its_target)
{
	ui_object *screen_object = make_screen();
	ui_object *holder = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_SIZE, 200, 100, UI_ATTR_END);
	ui_object *slider = create_ui_object(UI_TYPE_MSLIDER, UI_ATTR_PARENT, holder, UI_ATTR_SLIDER_TOP, 100.0, UI_ATTR_END);
	// The slider's next sibling, and so the object it follows.
	ui_object *target = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, holder, UI_ATTR_SIZE, 200, 100, UI_ATTR_END);
	ui_object *row = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, target, UI_ATTR_POSITION, 0, 40, UI_ATTR_SIZE, 200, 20, UI_ATTR_END);
	push_ui_screen(screen_object);
	// Fixed by hand so that the speed, which depends on the frame time, comes out the same on each
	// run.
	set_delta_time(0.1f);

	set_mouse_x(150);
	set_mouse_y(50);   // 50 above the target's top at 100
	// Setting the flag starts the following and picks the target. The speed stays 0 until the
	// mouse moves.
	set_ui_object_tree_flag(slider, 1);
	EXPECT_EQ(get_ui_slider_follow_target(), target);
	EXPECT_EQ(get_ui_slider_scroll_speed(), 0.0f);
	// moving with the left button held
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_DOWN);
	queue_mouse_move_event(0, -1);
	process_events();
	// 50 above the top at a frame time of 0.1 gives 5. Compared with a tolerance, because 0.1 has
	// no exact float form.
	EXPECT_FLOAT_EQ(get_ui_slider_scroll_speed(), 5.0f);
	draw_ui_screen_tree();
	// Each draw adds the speed once, so 5 and then 10. The scrolling therefore depends on drawing
	// and not on further mouse events.
	EXPECT_EQ(target->data->virtual_y, 5.0f);
	draw_ui_screen_tree();
	EXPECT_EQ(target->data->virtual_y, 10.0f);

	// inside: it stops and highlights the row under the mouse
	target->data->virtual_y = 0;
	// With the offset back at 0 the row covers y 140 to 160 on screen, so the mouse at 145, moved
	// by 1, is over it.
	set_mouse_y(145);
	queue_mouse_move_event(0, 1);
	process_events();
	EXPECT_EQ(get_ui_slider_scroll_speed(), 0.0f);
	EXPECT_EQ(get_ui_object_state(row), 1);

	// Clearing the flag has to drop the target as well, or later mouse movement would still scroll
	// it.
	set_ui_object_tree_flag(slider, 0);
	EXPECT_EQ(get_ui_slider_follow_target(), nullptr);
	EXPECT_EQ(get_ui_object_tree_flag(slider), 0);
}

TEST_F(ui_types_test, scrolling_is_held_between_the_top_and_minus_the_range)
{
	ui_object *page = create_ui_object(UI_TYPE_AREA, UI_ATTR_END);
	struct step
	{
		float delta, expected;
	};
	// The steps build on each other. From -30, adding 45.7 would give 15.7 and is held at 0; then
	// -2.9 becomes -2, because the fraction is cut off towards zero and not rounded down to -3.
	const step steps[] = {{-10, -10}, {-10, -20}, {-10, -30}, {-10, -30}, {45.7f, 0}, {-2.9f, -2}};
	for (const step &s : steps)
	{
		scroll_ui_object(page, 0, 30, s.delta);
		EXPECT_EQ(page->data->virtual_y, s.expected) << s.delta;
	}
	// A null object is accepted and nothing is scrolled.
	scroll_ui_object(nullptr, 0, 30, 10);
}

// ---- clipped areas ----

TEST_F(ui_types_test, a_clipped_area_shows_the_top_of_its_own_stack)
{
	ui_object *area = create_ui_object(UI_TYPE_CLIPPED_AREA, UI_ATTR_SIZE, 100, 100, UI_ATTR_END);
	EXPECT_EQ(get_ui_object_state_type(area), UI_STATE_TYPE_CANCEL);
	ui_object *pages[3];
	for (ui_object *&p : pages)
		p = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, area, UI_ATTR_END);
	// Being a child of the area is not enough: the stack is separate from the tree, and a page
	// gets onto it only by being pushed.
	for (ui_object *p : pages)
		push_ui_clipped_area_object(area, p);
	EXPECT_EQ((std::vector<int>{get_ui_object_drawable(pages[0]), get_ui_object_drawable(pages[1]), get_ui_object_drawable(pages[2])}),
		(std::vector<int>{0, 0, 1}));
	// This page is already at the bottom of the stack, so the two above it are taken off and it is
	// not entered twice.
	push_ui_clipped_area_object(area, pages[0]);   // pops down to it
	EXPECT_EQ(area->stack_head, pages[0]);
	EXPECT_EQ(get_ui_object_drawable(pages[0]), 1);
	EXPECT_EQ(pop_ui_clipped_area_object(area), 0);
	// The stack is empty by now, and popping it again gives the same 0 as the pop before.
	EXPECT_EQ(pop_ui_clipped_area_object(area), 0);
	push_ui_clipped_area_object(area, pages[1]);
	// Destroying a page that is still on the stack must take it off first, or the area would be
	// left pointing at a freed node.
	destroy_ui_object(pages[1]);
	EXPECT_EQ(area->stack_head, nullptr);
}

}  // namespace
