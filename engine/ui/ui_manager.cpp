// The UI manager: the outer loop, the screen stack, redraw decisions, the update
// rectangle, mouse buttons routed to the object under the pointer, screenshots.

#include "engine/ui/ui_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/display.h"
#include "engine/graphics/pointer.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/tga.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/frame_pacer.h"
#include "engine/system/memory.h"
#include "engine/system/shell.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"

namespace {

// Runs the menu loop: each pass decides whether the top screen needs drawing, draws and presents
// it, and button changes become notifications to objects. Screens form a stack linked through the
// objects themselves, stack_next towards the older screen and stack_previous towards the newer.
// The top screen is drawn, while current_screen supplies the children that mouse hits are tested
// against. Redraw marks live in the objects and are gathered by a tree walk; frame_updated
// separately decides whether a drawn frame is flipped. initialise_ui_manager comes first, and a
// destroyed object must pass through forget_ui_object so that no shared pointer dangles.
int quit_flag;
ui_update_function update_function;   // not a hook: state
ui_redraw_test_function redraw_test_function;   // not a hook: state
ui_object *initial_screen;

// Gates the flip, not the drawing: update_ui_display draws on the redraw decision but presents
// only while this is set.
int frame_updated = 1;
int update_x1, update_y1, update_x2, update_y2;
// While set, the four coordinates are stale, and the next add_ui_update_rectangle replaces them
// instead of growing them.
int update_rectangle_empty = 1;

input_event last_mouse_event;
// Indexed by button, 0 left and 1 right: the object hit by the press, kept until that button's
// release.
ui_object *pressed_objects[2];

ui_object *current_screen;
ui_object *top_screen;
ui_object *bottom_screen;
int screen_stack_depth;

int presented_frames;
// set on the window thread, acted on by the next display update
std::atomic<bool> redraw_on_activation;

// One entry of the debug list, newest first through below. The key recognises a screen that is
// pushed again; the number is the label shown.
struct screen_number_record
{
	int number;
	int key;
	screen_number_record *below;
	screen_number_record *above;
	int visible;
};

screen_number_record *screen_numbers;
int next_screen_number;

// Leaves only a flag behind, so that the objects are marked later by update_ui_display and not
// from this callback.
void ui_activate_application(int active)
{
	if (active && !exiting)
		redraw_on_activation = true;
}

void call_screen_function(ui_object *screen_object)
{
	ui_screen_function function = get_ui_screen_function(screen_object);
	if (function)
		function(screen_object, get_ui_screen_creation_count(screen_object));
}

bool on_screen_stack(ui_object *object)
{
	for (ui_object *s = top_screen; s; s = s->stack_next)
		if (s == object)
			return true;
	return false;
}

// Returns the topmost, deepest object at the point. Recursing into the next sibling before testing
// this one makes the last drawn win. Children are asked only when the point is inside their
// parent, so a part that sticks out cannot be hit.
ui_object *hit_test(ui_object *object, int x, int y)
{
	// siblings after an object are drawn over it, so they are asked first
	for (; object && !get_ui_object_drawable(object); object = get_ui_object_next(object))
		;
	if (!object)
		return nullptr;
	if (ui_object *later = hit_test(get_ui_object_next(object), x, y))
		return later;
	// An object of this state type lets the mouse through, and its children are skipped with it.
	if (get_ui_object_state_type(object) == UI_STATE_TYPE_CANCEL)
		return nullptr;
	auto [x1, y1, x2, y2] = get_ui_object_screen_box(object);
	float fx = (float)x, fy = (float)(y + 3);
	// Edges are exclusive. With y1 = 10 and y2 = 20 and the shift of 3 above, y from 8 to 16 hits,
	// while 7 and 17 miss.
	if (!(x1 < fx && fx < x2 && y1 < fy && fy < y2))
		return nullptr;
	ui_object *child = get_ui_object_child(object);
	ui_object *deeper = child ? hit_test(child, x, y) : nullptr;
	return deeper ? deeper : object;
}

void handle_mouse_button(input_event *event, int button)
{
	// Copied before any notification, so a handler that calls get_ui_mouse_event sees the event
	// that caused it.
	last_mouse_event = *event;
	auto notify = button == 0 ? notify_ui_object_left : notify_ui_object_right;
	ui_object *first = current_screen ? get_ui_object_child(current_screen) : nullptr;
	// where the button changed, not where the pointer is now
	ui_object *hit = first ? get_ui_object_under_mouse(first, event->x, event->y) : nullptr;
	if (event->state == KEY_STATE_DOWN)
	{
		pressed_objects[button] = hit;
		if (hit)
			notify(hit, UI_NOTIFY_PRESS);
		return;
	}
	ui_object *pressed = pressed_objects[button];
	// Cleared before the notifications, so a handler that asks for the pressed object during a
	// release gets null.
	pressed_objects[button] = nullptr;
	if (!pressed)
		return;
	if (!hit)
		notify(pressed, UI_NOTIFY_CANCEL);
	else if (hit == pressed)
		notify(pressed, UI_NOTIFY_RELEASE);
	else
	{
		// Released over another object: neither gets a release, and both are told to cancel.
		notify(hit, UI_NOTIFY_CANCEL);
		// the first notification may have destroyed it
		if (pressed->data)
			notify(pressed, UI_NOTIFY_CANCEL);
	}
}

}  // namespace

// ---- life ----

void initialise_ui_manager(int object_count)
{
	if (!get_memory_blocks_installed())
		report_fatal_error("Initialising UI system, Memory Blocks not installed");
	quit_flag = 0;
	update_function = nullptr;
	redraw_test_function = nullptr;
	initial_screen = nullptr;
	frame_updated = 1;
	update_rectangle_empty = 1;
	pressed_objects[0] = pressed_objects[1] = nullptr;
	current_screen = top_screen = bottom_screen = nullptr;
	screen_stack_depth = 0;
	presented_frames = 0;
	redraw_on_activation = false;
	reset_ui_object_count();
	initialise_ui_object_pool(object_count);
	initialise_ui_object_types();
	// the shell ignores a second registration
	register_activate_application_function(ui_activate_application);
}

void deinitialise_ui_manager(void)
{
	// Destroying the objects calls forget_ui_object, which reads the stack pointers, so the pool
	// goes before they are reset.
	deinitialise_ui_object_pool();
	while (screen_numbers)
		pop_ui_screen_number();
	current_screen = top_screen = bottom_screen = nullptr;
	screen_stack_depth = 0;
	pressed_objects[0] = pressed_objects[1] = nullptr;
	initial_screen = nullptr;
}

// ---- the loop ----

namespace {

void run_ui_update_function(void)
{
	if (update_function)
		update_function();
}

void draw_ui_pass(void)
{
	update_ui_display();
	frame_updated = 0;
}

int get_ui_loop_finished(void)
{
	return quit_flag;
}

}  // namespace

void run_ui_manager(void)
{
	push_ui_screen(initial_screen);
	// an idle menu sleeps between passes instead of spinning
	frame_pacer pacer = {};
	pacer.process_events = process_events;
	pacer.update = run_ui_update_function;
	pacer.draw = draw_ui_pass;
	pacer.finished = get_ui_loop_finished;
	pacer.maximum_frame_rate = UI_FRAME_RATE;
	run_frame_pacer(&pacer);
	// One more display update after the loop, for changes made in the pass that set the quit flag.
	update_ui_display();
}

void process_ui_frame(void)
{
	update_ui_display();
	// Cleared before the update function runs, so an update rectangle added there still counts for
	// the next call.
	frame_updated = 0;
	if (update_function)
		update_function();
}

void update_ui_display(void)
{
	// The exchange reads and clears the request in one step, so an activation arriving meanwhile
	// is kept for the next update.
	if (redraw_on_activation.exchange(false) && top_screen)
		set_ui_object_redraw(top_screen, 1);
	if (get_ui_redraw_decision() == 2)
	{
		draw_ui_screen_tree();
		if (frame_updated && ddraw.primary_surface && ddraw.back_buffer)
		{
			flip_screen_with_mouse_pointer();
			presented_frames++;
		}
	}
	update_mouse_pointer();
}

void draw_ui_screen_tree(void)
{
	ui_object *top = get_ui_top_screen();
	if (!top || !get_ui_object_drawable(top))
		return;
	// Drawing moves both the clip rectangle and the active screen; they are saved here and put
	// back at the end for the caller.
	clip_rectangle_record saved = clip_rectangle;
	screen *saved_active = active_screen;
	if (main_screen)
		set_active_screen(main_screen);

	draw_ui_object(top);
	ui_object *child = get_ui_object_child(top);
	if (child)
	{
		float x = get_ui_object_x(top), y = get_ui_object_y(top);
		set_viewport(x + 1, y + 1, x + get_ui_object_width(top), y + get_ui_object_height(top));
		set_ui_draw_origin(get_ui_object_virtual_x(top), get_ui_object_virtual_y(top));
		draw_ui_object_tree(child);
	}
	// Siblings of the top screen are drawn after its children and so lie over them.
	ui_object *next = get_ui_object_next(top);
	if (next)
		draw_ui_object_tree(next);

	if (saved_active)
		set_active_screen(saved_active);
	clip_rectangle = saved;
}

void set_ui_initial_screen(ui_object *screen_object) { initial_screen = screen_object; }
ui_object *get_ui_initial_screen(void) { return initial_screen; }
void set_ui_quit_flag(int flag) { quit_flag = flag; }
int get_ui_quit_flag(void) { return quit_flag; }
void set_ui_update_function(ui_update_function function) { update_function = function; }
void set_ui_redraw_test_function(ui_redraw_test_function function) { redraw_test_function = function; }
int get_ui_presented_frame_count(void) { return presented_frames; }

// ---- redraw bookkeeping ----

int get_ui_object_tree_redraw_count(ui_object *object)
{
	// The result is the highest redraw count found among the object, its later siblings and their
	// descendants. A hidden object is skipped with its whole subtree, so its marks cause no
	// drawing.
	int result = 0;
	for (ui_object *o = object; o; o = get_ui_object_next(o))
	{
		if (!get_ui_object_drawable(o))
			continue;
		int value = get_ui_object_redraw(o);
		ui_object *child = get_ui_object_child(o);
		if (child)
			value = std::max(value, get_ui_object_tree_redraw_count(child));
		result = std::max(result, value);
	}
	return result;
}

int get_ui_redraw_decision(void)
{
	ui_object *top = get_ui_top_screen();
	int count = top ? get_ui_object_tree_redraw_count(top) : 0;
	int test = redraw_test_function ? redraw_test_function(count) : 0;
	// The test function can force a redraw but not prevent one: a count of 3 with a test of 0
	// still gives 2.
	return std::max(count, test) != 0 ? 2 : 0;
}

void set_ui_frame_updated(int flag) { frame_updated = flag; }
int get_ui_frame_updated(void) { return frame_updated; }

void add_ui_update_rectangle(int x1, int y1, int x2, int y2)
{
	if (update_rectangle_empty)
	{
		update_x1 = x1;
		update_y1 = y1;
		update_x2 = x2;
		update_y2 = y2;
		update_rectangle_empty = 0;
	}
	else
	{
		// Grows to the union: (10, 10, 50, 50) with (40, 0, 80, 30) becomes (10, 0, 80, 50). The
		// clamp below then cuts it to the active screen, so a width of 64 leaves x2 at 64.
		update_x1 = std::min(update_x1, x1);
		update_y1 = std::min(update_y1, y1);
		update_x2 = std::max(update_x2, x2);
		update_y2 = std::max(update_y2, y2);
	}
	if (active_screen)
	{
		update_x1 = std::clamp(update_x1, 0, active_screen->width);
		update_x2 = std::clamp(update_x2, 0, active_screen->width);
		update_y1 = std::clamp(update_y1, 0, active_screen->height);
		update_y2 = std::clamp(update_y2, 0, active_screen->height);
	}
	frame_updated = 1;
}

void get_ui_update_rectangle(int *x1, int *y1, int *x2, int *y2)
{
	*x1 = update_x1;
	*y1 = update_y1;
	*x2 = update_x2;
	*y2 = update_y2;
}

void reset_ui_update_rectangle(void)
{
	// The coordinates stay readable until the next add overwrites them.
	update_rectangle_empty = 1;
}

// ---- the screen stack ----

void push_ui_screen(ui_object *screen_object)
{
	if (!screen_object)
		return;
	current_screen = screen_object;
	if (on_screen_stack(screen_object))
	{
		// Pushing a screen that is already stacked goes back to it by popping what lies above, so
		// no screen is stacked twice.
		while (top_screen && top_screen != screen_object)
			pop_ui_screen();
		call_screen_function(screen_object);
		return;
	}
	ui_object *old_top = top_screen;
	if (!old_top)
		bottom_screen = screen_object;
	else
	{
		// Hides the covered screen; pop_ui_screen shows it again when this one leaves.
		set_ui_object_drawable(old_top, 0);
		old_top->stack_previous = screen_object;
		set_ui_object_drawable(screen_object, 1);
	}
	screen_object->stack_next = old_top;
	screen_object->stack_previous = nullptr;
	screen_object->stack_depth = (std::int16_t)screen_stack_depth++;
	top_screen = screen_object;
	call_screen_function(screen_object);
}

void pop_ui_screen(void)
{
	ui_object *popped = top_screen;
	if (!popped)
		return;
	// The links are read and cleared before the drawable calls, so the stack is already consistent
	// when those run.
	top_screen = popped->stack_next;
	popped->stack_next = popped->stack_previous = nullptr;
	if (top_screen)
	{
		top_screen->stack_previous = nullptr;
		set_ui_object_drawable(top_screen, 1);
		current_screen = top_screen;
	}
	else
		bottom_screen = nullptr;
	set_ui_object_drawable(popped, 0);
	screen_stack_depth--;
}

ui_object *get_ui_top_screen(void) { return top_screen; }
ui_object *get_ui_bottom_screen(void) { return bottom_screen; }
ui_object *get_ui_current_screen(void) { return current_screen; }
int get_ui_screen_stack_depth(void) { return screen_stack_depth; }

void forget_ui_object(ui_object *object)
{
	// Called by base_destroy_ui_object while the object's stack links are still intact, because
	// the walk and the new ends are taken from them. The neighbours are relinked by that caller.
	for (ui_object *&pressed : pressed_objects)
		if (pressed == object)
			pressed = nullptr;
	if (on_screen_stack(object))
	{
		if (top_screen == object)
			top_screen = object->stack_next;
		if (bottom_screen == object)
			bottom_screen = object->stack_previous;
		screen_stack_depth--;
	}
	// Must follow the update of top_screen, or the destroyed screen could be handed straight back.
	if (current_screen == object)
		current_screen = top_screen;
	if (initial_screen == object)
		initial_screen = nullptr;
	forget_ui_text_object(object);
	forget_ui_slider_object(object);
}

// ---- mouse ----

void handle_ui_left_mouse_button(input_event *event)
{
	handle_mouse_button(event, 0);
}

void handle_ui_right_mouse_button(input_event *event)
{
	handle_mouse_button(event, 1);
}

ui_object *get_ui_object_under_mouse(ui_object *object, int x, int y)
{
	return hit_test(object, x, y);
}

input_event *get_ui_mouse_event(void)
{
	return &last_mouse_event;
}

ui_object *get_ui_pressed_object(int button)
{
	return (button == 0 || button == 1) ? pressed_objects[button] : nullptr;
}

// ---- screenshots ----

void save_ui_screenshot(input_event *)
{
	char name[32];
	int n;
	// Takes the first unused name from screen00.tga to screen99.tga; when all 100 exist, nothing
	// is saved.
	for (n = 0; n < 100; n++)
	{
		std::snprintf(name, sizeof(name), "screen%02d.tga", n);
		if (!check_file_exists(name))
			break;
	}
	if (n == 100 || !main_screen || !get_active_screen())
		return;
	int was_locked = main_screen->locked;
	if (!lock_screen(main_screen))
		return;
	save_active_screen_as_tga(name);
	// Unlocks only a lock taken here, so a caller that already held the screen locked keeps it.
	if (!was_locked)
		unlock_screen(main_screen);
}

// ---- the debug list of screens ----

void push_ui_screen_number(int key)
{
	// A known key pops the list back to its entry and keeps the old number; a new key gets the
	// next number.
	for (screen_number_record *r = screen_numbers; r; r = r->below)
		if (r->key == key)
		{
			while (screen_numbers != r)
				pop_ui_screen_number();
			return;
		}
	screen_number_record *r = static_cast<screen_number_record *>(allocate_memory((int)sizeof(screen_number_record)));
	*r = screen_number_record{next_screen_number++, key, screen_numbers, nullptr, 1};
	if (screen_numbers)
	{
		screen_numbers->above = r;
		screen_numbers->visible = 0;
	}
	screen_numbers = r;
}

void pop_ui_screen_number(void)
{
	screen_number_record *r = screen_numbers;
	if (!r)
		return;
	screen_numbers = r->below;
	if (screen_numbers)
	{
		screen_numbers->above = nullptr;
		screen_numbers->visible = 1;
	}
	free_memory(r);
}

void draw_ui_screen_numbers(void)
{
	float y = 50.0f;
	char text[32];
	for (screen_number_record *r = screen_numbers; r; r = r->below)
	{
		std::snprintf(text, sizeof(text), "Screen %d", r->number);
		draw_ui_font_string(text, 10.0f, y);
		y += get_ui_font_height();
	}
}
