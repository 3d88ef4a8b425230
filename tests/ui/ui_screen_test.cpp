// A screen of every object type built from attribute lists and driven through the whole
// two-thread shell, headless, with injected mouse and keys: the UI loop reads them
// through process_events and the frame it presents is read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/input/devices.h"
#include "engine/input/events.h"
#include "engine/platform/display.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/scan_codes.h"
#include "engine/platform/testing/testing.h"
#include "engine/system/shell.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "tests/support/shell_runner.h"
#include "tests/ui/ui_font_files.h"
#include "tests/ui/ui_fixture.h"

namespace {

const char TITLE[] = "UI Test screen";
// Used both to place the title and to find it again in the presented frame, so the two cannot
// drift apart.
const int TITLE_X = 20, TITLE_Y = 8;

// Handles to what build_screen makes, for the script to act on. After the run the manager has been
// shut down and the objects destroyed, so the test may compare these pointers but must not follow
// them.
struct screen_objects
{
	ui_object *screen_object, *title, *fire, *radio_a, *radio_b, *toggle, *window, *list, *page, *name_button, *input, *number;
	ui_object *clipped;
};

screen_objects objects;
std::vector<notification_record> fire_notifications, radio_notifications, toggle_notifications, list_notifications;
std::vector<std::string> names_entered;
// Values the script copies out while the objects still exist, because the expectations run after
// the shell has ended.
float page_scroll_after_arrow, page_scroll_after_drag;
std::string number_after_drag;
int window_drawable_after_close;
int toggle_state_after_click;
int radio_a_state, radio_b_state;
int list_item_state;
std::vector<std::uint16_t> frame;
int frame_width, frame_height;
// Set by the test before the shell starts, because run_test_screen takes no arguments.
const std::vector<std::uint8_t> *sheet, *highlighted_sheet;
// A copy of the font record, taken before the fonts are shut down, for the pixel check at the end.
ui_font title_font;

// Each recorder has its own list, so the order of one object's notifications can be checked
// without regard to the others.
void record_fire(ui_object *o, int n) { fire_notifications.push_back({o, n}); }
void record_radio(ui_object *o, int n) { radio_notifications.push_back({o, n}); }
void record_toggle(ui_object *o, int n) { toggle_notifications.push_back({o, n}); }
void record_list(ui_object *o, int n) { list_notifications.push_back({o, n}); }

// Called when the field ends its input, while the text is still there. A null text becomes an
// empty string, as a std::string must not be built from null.
void record_name(ui_object *o, int)
{
	const char *text = get_ui_object_text(o);
	names_entered.push_back(text ? text : "");
}

// Setting the field's state to 1 is what makes it take the keys; clicking the Name button gets
// there through this function.
void start_name_entry(ui_object *, int)
{
	set_ui_object_state(objects.input, 1);
}

// KEY_STATE_EITHER sends both press and release to the same handler. With presses alone, Fire
// would never report its 1 or 0.
void ui_events(void)
{
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_left_mouse_button);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_right_mouse_button);
}

// The script clicks at fixed screen points worked out from this layout, so a position changed here
// has to be changed there too. A child's position is relative to its parent: the input field at
// (5, 5) in a holder at (20, 290) is at (25, 295) on screen.
void build_screen(void)
{
	screen_objects &s = objects;
	s.screen_object = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 640, 480, UI_ATTR_END);
	// Placed directly on the screen object with nothing behind it, because the pixel check takes
	// the panel's fill as the background.
	s.title = create_ui_object(UI_TYPE_TEXT, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, TITLE_X, TITLE_Y, UI_ATTR_TEXT, TITLE,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL, UI_ATTR_END);
	// With this state type the button reports the press as well as the release, which the expected
	// list of four notifications depends on.
	s.fire = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 20, 50, UI_ATTR_SIZE, 100, 24,
		UI_ATTR_TEXT, "Fire", UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE, UI_ATTR_FUNCTION, record_fire, UI_ATTR_END);
	// Starts selected, so that clicking the other radio button has something to clear.
	s.radio_a = create_ui_object(UI_TYPE_RADIO, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 140, 50, UI_ATTR_SIZE, 80, 24,
		UI_ATTR_TEXT, "Day", UI_ATTR_STATE, 1, UI_ATTR_FUNCTION, record_radio, UI_ATTR_END);
	s.radio_b = create_ui_object(UI_TYPE_RADIO, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 230, 50, UI_ATTR_SIZE, 80, 24,
		UI_ATTR_TEXT, "Night", UI_ATTR_FUNCTION, record_radio, UI_ATTR_END);
	s.toggle = create_ui_object(UI_TYPE_TOGGLE, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 320, 50, UI_ATTR_SIZE, 80, 24,
		UI_ATTR_TEXT, "Sound", UI_ATTR_FUNCTION, record_toggle, UI_ATTR_END);
	// UI_ATTR_CLOSE_BOX takes no value, so the end tag follows it at once.
	s.window = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 420, 40, UI_ATTR_SIZE, 200, 100,
		UI_ATTR_TEXT, "Briefing", UI_ATTR_CLOSE_BOX, UI_ATTR_END);
	s.list = create_ui_object(UI_TYPE_LIST_BOX, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 20, 100, UI_ATTR_SIZE, 200, 150,
		UI_ATTR_FONT, 0, UI_ATTR_HIGHLIGHTED_FONT, 1, UI_ATTR_FUNCTION, record_list,
		UI_ATTR_ADD_LIST_ITEM, UI_TYPE_TEXT, "Alpha", UI_ATTR_ADD_LIST_ITEM, UI_TYPE_TEXT, "Bravo",
		UI_ATTR_ADD_LIST_ITEM, UI_TYPE_TEXT, "Charlie", UI_ATTR_END);
	// The slider's numbers are the top 0, the range 40 and the step 10: the page may scroll from 0
	// to -40, by 10 for each click on an arrow.
	ui_object *holder = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 240, 160,
		UI_ATTR_SIZE, 160, 100, UI_ATTR_VSLIDER, 0, 40, 10, UI_ATTR_END);
	// Created after the holder so that it follows the slider among the holder's children; a slider
	// scrolls its next sibling. At 135 wide it also ends short of the slider on the right of the
	// 160-wide holder.
	s.page = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, holder, UI_ATTR_SIZE, 135, 100, UI_ATTR_END);
	// The last row ends at 5 + 4 * 26 + 24 = 133, below the page's height of 100, so there is
	// something to scroll to.
	for (int i = 0; i < 5; i++)
		create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.page, UI_ATTR_POSITION, 5, 5 + i * 26, UI_ATTR_SIZE, 120, 24,
			UI_ATTR_TEXT, "Row", UI_ATTR_END);
	s.name_button = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 20, 260, UI_ATTR_SIZE, 100, 24,
		UI_ATTR_TEXT, "Name", UI_ATTR_FUNCTION, start_name_entry, UI_ATTR_END);
	ui_object *input_holder = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 20, 290,
		UI_ATTR_SIZE, 200, 30, UI_ATTR_END);
	s.input = create_ui_object(UI_TYPE_TEXT_INPUT, UI_ATTR_PARENT, input_holder, UI_ATTR_POSITION, 5, 5, UI_ATTR_SIZE, 150, 20,
		UI_ATTR_FUNCTION, record_name, UI_ATTR_END);
	// No size is given: a number field takes its width from its text, so the drag has to start
	// close to (260, 300).
	s.number = create_ui_object(UI_TYPE_NUMBER, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 260, 300, UI_ATTR_TEXT, "10",
		UI_ATTR_END);
	s.clipped = create_ui_object(UI_TYPE_CLIPPED_AREA, UI_ATTR_PARENT, s.screen_object, UI_ATTR_POSITION, 420, 160,
		UI_ATTR_SIZE, 200, 100, UI_ATTR_END);
	// Both pages lie at the same place in the clipped area. The one pushed last is on top and is
	// the only one drawn.
	for (const char *page_text : {"Page one", "Page two"})
		push_ui_clipped_area_object(s.clipped, create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, s.clipped, UI_ATTR_POSITION, 10, 10,
			UI_ATTR_SIZE, 180, 80, UI_ATTR_TEXT, page_text, UI_ATTR_END));
}

// Returns only after the injected input has been waited for. Without the wait, the next pass could
// run process_events before the input was there, and the script would read its results a step too
// early.
void inject(const std::vector<platform_injected_input> &inputs)
{
	platform_inject_input(inputs.data(), (int)inputs.size());
	platform_wait_for_injected_input();
}

// The pointer is moved before the button goes down, so the press lands on the object at that
// point. Press and release go in as one batch.
void click_at(int x, int y)
{
	inject({{PLATFORM_INJECT_MOUSE_POSITION, x, y, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 1, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 0, 0}});
}

// Each key goes down and up before the next, all in one batch, so the whole word is there for the
// next pass.
void type_keys(const std::vector<int> &scan_codes)
{
	std::vector<platform_injected_input> inputs;
	for (int code : scan_codes)
	{
		inputs.push_back({PLATFORM_INJECT_KEY, code, 1, 0});
		inputs.push_back({PLATFORM_INJECT_KEY, code, 0, 0});
	}
	inject(inputs);
}

// One step of the script per pass of the UI loop: the pass's process_events takes
// what the step before injected.
int step;

// Called once per pass as the UI's update function. What a step injects is handled in the next
// pass, so each result is read at the start of the following step, before that step injects
// anything new.
void script(void)
{
	switch (step++)
	{
		case 0: click_at(70, 58); break;                                          // Fire: 2 then 1
		// Press only: the button is held over Fire until the next step.
		case 1: inject({{PLATFORM_INJECT_MOUSE_POSITION, 70, 58, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 1, 0}}); break;
		// Released on an empty part of the screen, away from Fire, so the button reports 0 instead
		// of 1.
		case 2: inject({{PLATFORM_INJECT_MOUSE_POSITION, 600, 400, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 0, 0}}); break;   // 0
		case 3: click_at(260, 58); break;                                         // the second radio button
		case 4:
			radio_a_state = get_ui_object_state(objects.radio_a);
			radio_b_state = get_ui_object_state(objects.radio_b);
			click_at(350, 58);                                                    // the toggle
			break;
		case 5:
			toggle_state_after_click = get_ui_object_state(objects.toggle);
			click_at(100, 130);                                                   // Bravo, the second item
			break;
		case 6:
			// The list's first child is Alpha, so the next one is Bravo, the item just clicked.
			list_item_state = get_ui_object_state(get_ui_object_next(get_ui_object_child(objects.list)));
			// The holder is 100 high at y 160, which puts the slider at 162 with a height of 96.
			// Its down arrow begins 17 above its end, at 162 + 79 = 241, so y 247 falls inside it.
			click_at(390, 247);                                                   // the slider's down arrow
			break;
		case 7:
			// One step down leaves the page at -10. The drag that follows moves the mouse by -5
			// and the page by +5, which gives the -5 expected later.
			page_scroll_after_arrow = objects.page->data->virtual_y;
			// drag the slider up by 5: the page follows the mouse
			inject({{PLATFORM_INJECT_MOUSE_POSITION, 390, 200, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 1, 0},
				{PLATFORM_INJECT_MOUSE_POSITION, 390, 195, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 0, 0}});
			break;
		case 8:
			page_scroll_after_drag = objects.page->data->virtual_y;
			click_at(60, 268);                                                    // Name: the field takes the keys
			break;
		// The backspace removes the first T and the second T puts it back, so "pilot" shows that
		// the correction worked. Enter hands the text over.
		case 9: type_keys({KEY_P, KEY_I, KEY_L, KEY_O, KEY_T, KEY_BACKSPACE, KEY_T, KEY_ENTER}); break;
		// The mouse moves by (4, 2) with the button held, which takes the number from 10 to 29.
		case 10:
			inject({{PLATFORM_INJECT_MOUSE_POSITION, 262, 305, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 1, 0},
				{PLATFORM_INJECT_MOUSE_POSITION, 266, 307, 0}, {PLATFORM_INJECT_MOUSE_BUTTON, 0, 0, 0}});
			break;
		case 11:
			number_after_drag = get_ui_object_text(objects.number);
			// A close box lies 21 in from the right edge of its window and 1 below the top: 420 +
			// 179 = 599 and 40 + 1 = 41. The click lands 10 across and 7 down from there.
			click_at(609, 48);                                                    // the window's close box
			break;
		case 12:
			window_drawable_after_close = get_ui_object_drawable(objects.window);
			// park the pointer away from the title
			inject({{PLATFORM_INJECT_MOUSE_POSITION, 600, 470, 0}});
			break;
		// Any pass after the last step asks the loop to end, so one extra pass does no harm.
		default: set_ui_quit_flag(1); break;
	}
}

// Runs inside the shell. If the display cannot be set up it returns early and the recorded lists
// stay empty, so the test fails on its expectations.
void run_test_screen(void)
{
	initialise_memory_blocks();
	// Asked for before the display exists, so that it is in force for the frame read back at the
	// end.
	platform_set_frame_read_back(true);
	if (initialise_graphics_system(nullptr) != 1 || set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED) != 1)
		return;
	initialise_input_devices(INPUT_MODE_WINDOW_MESSAGES);
	initialise_event_sets();
	push_event_set(ui_events, "ui events");
	set_mouse_pointer_on();
	initialise_ui_fonts();
	// Highlighted sheet as font 1, plain sheet as font 0: the numbers the list box is given, and
	// the record the title is checked against.
	create_ui_font_from_file_data(highlighted_sheet->data(), (std::int64_t)highlighted_sheet->size(), 1);
	create_ui_font_from_file_data(sheet->data(), (std::int64_t)sheet->size(), 0);
	initialise_ui_manager(UI_DEFAULT_OBJECT_COUNT);
	build_screen();
	set_ui_initial_screen(objects.screen_object);
	set_ui_update_function(script);
	// Reset here because it is global; a repeated run in the same process would otherwise begin
	// past the last step.
	step = 0;
	// Does not return until the script sets the quit flag.
	run_ui_manager();

	platform_wait_for_presented_frame(platform_get_presented_frame_count(), 5000);
	// The frame and the font record have to be copied before the two shutdown calls below.
	platform_read_presented_frame(&frame, &frame_width, &frame_height);
	title_font = *get_ui_font_record(0);
	deinitialise_ui_manager();
	deinitialise_ui_fonts();
}

TEST(ui_screen_test, every_type_driven_by_injected_mouse_and_keys)
{
	const generated_ui_fonts &fonts = get_generated_ui_fonts();
	ASSERT_TRUE(fonts.ok) << fonts.error;
	sheet = &fonts.converted.at("ARIAL15W");
	highlighted_sheet = &fonts.converted.at("ARIAL15Y");
	// The recorders only append, so a repeated run would otherwise still hold the earlier run's
	// notifications.
	for (auto *seen : {&fire_notifications, &radio_notifications, &toggle_notifications, &list_notifications})
		seen->clear();
	names_entered.clear();
	ASSERT_EQ(run_in_shell(run_test_screen), 0);
	const screen_objects &s = objects;
	// 2 is a press, 1 a release over the button and 0 a release away from it. The first click
	// gives 2 and 1, the press that is dragged off gives 2 and 0.
	EXPECT_EQ(fire_notifications, (std::vector<notification_record>{{s.fire, 2}, {s.fire, 1}, {s.fire, 2}, {s.fire, 0}}));
	// Only the button that was clicked reports, and only for the press. The first one loses its
	// state without a notification.
	EXPECT_EQ(radio_notifications, (std::vector<notification_record>{{s.radio_b, 2}}));
	EXPECT_EQ(radio_a_state, 0);
	EXPECT_EQ(radio_b_state, 1);
	EXPECT_EQ(toggle_notifications.size(), 1u);
	EXPECT_EQ(toggle_state_after_click, 1);
	ASSERT_EQ(list_notifications.size(), 1u);
	// Positions in a list count from 1, so Bravo is 2.
	EXPECT_EQ(list_notifications[0].argument, 2);
	EXPECT_EQ(list_item_state, 1);
	EXPECT_EQ(page_scroll_after_arrow, -10.0f);
	EXPECT_EQ(page_scroll_after_drag, -5.0f);
	EXPECT_EQ(names_entered, (std::vector<std::string>{"pilot"}));
	EXPECT_EQ(number_after_drag, "29");
	EXPECT_EQ(window_drawable_after_close, 0);

	// the title is in the presented frame: every glyph of the generated font, anti-aliased
	// over the screen's panel
	ASSERT_EQ(frame_width, 640);
	// Asserted and not just expected, because the pixel index below uses a row length of 640 and
	// would leave the frame if the size were different.
	ASSERT_EQ(frame_height, 480);
	// Packs the panel's colour into 16 bits: 5 for red, 6 for green, 5 for blue. White would give
	// 31 << 11 | 63 << 5 | 31 = 65535.
	const std::uint16_t background = (std::uint16_t)(((ui_panel_fill.red >> 3) << 11) | ((ui_panel_fill.green >> 2) << 5) | (ui_panel_fill.blue >> 3));
	int x = TITLE_X, checked = 0, inked = 0, mismatches = 0;
	for (const char *c = TITLE; *c; c++)
	{
		// The cast keeps a character above 127 from becoming a negative index where char is
		// signed.
		const ui_font_glyph &glyph = title_font.glyphs[ui_font_character_map[(unsigned char)*c]];
		for (int gy = 0; gy < title_font.height; gy++)
			for (int gx = 0; gx < glyph.width && gx < title_font.cell_width; gx++)
			{
				// The glyph's pixels lie within a wider sheet, so one row down is sheet_width
				// further on, not the glyph's own width.
				std::size_t at = (std::size_t)gy * title_font.sheet_width + gx;
				int a = glyph.alpha[at];
				// Alpha runs backwards here: high values let the background through and low ones
				// are solid ink. From 248 up the pixel must be the untouched background; below
				// that it is blended.
				std::uint16_t expected = a >= 248 ? background : blend_ui_pixel(glyph.pixels[at], background, a);
				// Mismatches are added up instead of expected one by one, so a wrong frame gives a
				// single failure with a count.
				mismatches += frame[(std::size_t)(TITLE_Y + gy) * 640 + x + gx] != expected;
				inked += a <= 8;
				checked++;
			}
		// Advances by the glyph's full width, even where the comparison stopped at the cell's
		// width.
		x += glyph.width;
	}
	// Keeps the comparison from passing on nothing: blank glyphs would match a blank panel, and an
	// empty loop would have no mismatches.
	EXPECT_GT(inked, 50);
	EXPECT_GT(checked, 1000);
	EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// Written in the shell and compared after it has ended. If the display fails all three stay 0, and
// the expected rise of two then fails the test.
int presented_before_activation, presented_after_activation, presented_after_idle;

void activation_redraws_the_top_screen(void)
{
	initialise_memory_blocks();
	if (initialise_graphics_system(nullptr) != 1 || set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED) != 1)
		return;
	initialise_ui_fonts();
	initialise_ui_manager(UI_DEFAULT_OBJECT_COUNT);
	ui_object *screen_object = create_ui_object(UI_TYPE_SCREEN, UI_ATTR_SIZE, 640, 480, UI_ATTR_END);
	push_ui_screen(screen_object);
	// Enough passes to use up the marks that pushing the screen left, so that the next pass is an
	// idle one.
	for (int i = 0; i < 3; i++)
		process_ui_frame();
	presented_before_activation = get_ui_presented_frame_count();
	// One more pass with nothing marked must not present a frame.
	process_ui_frame();
	presented_after_idle = get_ui_presented_frame_count();
	// the window thread learns of it; the next display update redraws
	send_window_message(WM_ACTIVATEAPP, 1, 0);
	// One pass more than the redraws expected, so a third redraw would show up in the count.
	process_ui_frame();
	process_ui_frame();
	process_ui_frame();
	presented_after_activation = get_ui_presented_frame_count();
	deinitialise_ui_manager();
	deinitialise_ui_fonts();
}

TEST(ui_screen_test, activating_the_application_redraws_the_top_screen_twice)
{
	ASSERT_EQ(run_in_shell(activation_redraws_the_top_screen), 0);
	EXPECT_EQ(presented_after_idle, presented_before_activation);
	// Two matches the count a mark stores in an object: the screen is drawn in two successive
	// updates and then rests.
	EXPECT_EQ(presented_after_activation, presented_before_activation + 2);
}

}  // namespace
