// Sliders that scroll their next sibling, and clipped areas with a stack of pages.

#include <algorithm>
#include <new>

#include "engine/graphics/2d_draw.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"

namespace {

// Distance the mslider's target moves on each tree draw, positive towards its top. follow_handler
// sets it and draw_mslider_tree applies it, so scrolling goes on at the last speed while the mouse
// rests.
float slider_scroll_speed;
// The object whose items follow the mouse, or null. It is shared by the msliders, so one follow
// runs at a time, and it is not owned: forget_ui_slider_object has to be called before the object
// goes.
ui_object *follow_target;

enum
{
	SLIDER_ARROW_SIZE = 15,
};

// Unchecked cast, valid only for objects whose record came from create_slider_record.
ui_slider_record *slider_record(ui_object *object)
{
	return static_cast<ui_slider_record *>(object->data);
}

// Sets the defaults before the caller reads the attribute list, so values in the list win over
// them. The record has to be attached first, because the state type is written through the object.
void create_slider_record(ui_object *object)
{
	ui_slider_record *r = new (allocate_memory(sizeof(ui_slider_record))) ui_slider_record{};
	initialise_ui_object_record(object, r);
	r->width = 20.0f;
	r->height = 20.0f;
	r->slider_top = 0.0f;
	r->slider_range = 100.0f;
	r->slider_step = 10.0f;
	set_ui_object_state_type(object, UI_STATE_TYPE_PRESS_OR_RELEASE);
}

// Goes from the arrow to its slider and from there to the slider's next sibling. With the default
// step of 10, the up arrow adds 10 to the sibling's virtual y and the down arrow takes 10 away. A
// slider without a next sibling does nothing.
void scroll_slider_target(ui_object *arrow, float direction)
{
	ui_object *slider = get_ui_object_parent(arrow);
	if (!slider)
		return;
	scroll_ui_object(get_ui_object_next(slider), get_ui_object_slider_top(slider), get_ui_object_slider_range(slider),
		direction * get_ui_object_slider_step(slider));
}

void slider_up_arrow_function(ui_object *arrow, int)
{
	scroll_slider_target(arrow, 1.0f);
}

void slider_down_arrow_function(ui_object *arrow, int)
{
	scroll_slider_target(arrow, -1.0f);
}

// The list is read before the parent check because the parent comes from it, and before the arrows
// are made because the lower one is placed from the final height.
void create_vslider(ui_object *object, ui_attribute_reader *reader)
{
	create_slider_record(object);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
	if (!object->data->parent)
		report_fatal_error("ERROR: vslider_box MUST have a parent");
	create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, object,
		UI_ATTR_POSITION, 2.0, 2.0,
		UI_ATTR_SIZE, (double)SLIDER_ARROW_SIZE, (double)SLIDER_ARROW_SIZE,
		UI_ATTR_FUNCTION, slider_up_arrow_function,
		UI_ATTR_END);
	// 17 is the arrow's 15 plus a margin of 2. In a slider 100 high the arrow starts at 83 and
	// ends at 98, matching the margin of 2 above the upper arrow.
	create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, object,
		UI_ATTR_POSITION, 2.0, (double)(object->data->height - 17.0f),
		UI_ATTR_SIZE, (double)SLIDER_ARROW_SIZE, (double)SLIDER_ARROW_SIZE,
		UI_ATTR_FUNCTION, slider_down_arrow_function,
		UI_ATTR_END);
}

// Makes no arrows. This kind scrolls by following the mouse once its tree flag is set.
void create_mslider(ui_object *object, ui_attribute_reader *reader)
{
	create_slider_record(object);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
	if (!object->data->parent)
		report_fatal_error("ERROR: mslider_box MUST have a parent");
}

void draw_vslider(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	// The box is in screen coordinates. Drawing subtracts the current origin, while the update
	// rectangle takes the box as it is: with x1 at 110 and an origin of 100, the frame starts at
	// 10 and the rectangle at 110.
	auto [x1, y1, x2, y2] = get_ui_object_screen_box(object);
	float ox = ui_draw_origin_x, oy = ui_draw_origin_y;
	{
		ui_target_lock lock(object);
		if (lock.locked)
		{
			if (!get_ui_object_clear(object))
			{
				draw_ui_object_background(object, x1 - ox, y1 - oy, x2 - ox, y2 - oy);
			}
			if (get_ui_object_state(object))
				draw_ui_highlight_frame(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
			add_ui_update_rectangle((int)x1, (int)y1, (int)x2, (int)y2);
			set_ui_frame_updated(1);
		}
	}
	// drawn every pass: what it scrolls moves under it
	set_ui_object_redraw(object, 1);
}

// The clip rectangle is global and drawing children or siblings may change it, so it is put back
// after each. An object that is not drawable hides its children too, but the siblings after it are
// still drawn.
void draw_slider_tree(ui_object *object)
{
	clip_rectangle_record saved = clip_rectangle;
	if (get_ui_object_drawable(object))
	{
		draw_ui_object(object);
		ui_object *child = get_ui_object_child(object);
		if (child)
			draw_ui_object_tree(child);
	}
	clip_rectangle = saved;
	ui_object *next = get_ui_object_next(object);
	if (next)
	{
		draw_ui_object_tree(next);
		clip_rectangle = saved;
	}
}

void draw_mslider_tree(ui_object *object)
{
	// Scrolls before drawing, so the next sibling, drawn later in this same pass, already appears
	// in its new place.
	if (slider_scroll_speed != 0.0f)
		scroll_ui_object(get_ui_object_next(object), get_ui_object_slider_top(object), get_ui_object_slider_range(object),
			slider_scroll_speed);
	draw_slider_tree(object);
}

// Moves the target one unit for each unit of mouse travel, in the opposite direction: a dy of 5
// changes the virtual y by -5. The pressed object is checked on each event because it may no
// longer be a slider.
void vslider_drag_handler(input_event *event)
{
	ui_object *slider = get_ui_pressed_object(0);
	if (!slider || (slider->type != UI_TYPE_VSLIDER && slider->type != UI_TYPE_MSLIDER))
		return;
	scroll_ui_object(get_ui_object_next(slider), get_ui_object_slider_top(slider), get_ui_object_slider_range(slider),
		-(float)event->dy);
}

// Ignores its event and asks for the mouse position itself, so it can be called with null. Above
// the target the speed is positive and below it negative, growing with the distance: with the top
// at 100, the mouse at 80 and a delta_time of 0.5, it is 10. Inside the target the speed is zero
// and the item under the mouse is highlighted.
void follow_handler(input_event *)
{
	ui_object *target = follow_target;
	if (!target)
		return;
	float top = get_ui_object_y(target);
	float bottom = top + get_ui_object_height(target);
	float y = (float)get_mouse_y();
	if (y < top)
	{
		slider_scroll_speed = (top - y) * delta_time;
		set_ui_object_state(target, 0);
	}
	else if (y > bottom)
	{
		slider_scroll_speed = (bottom - y) * delta_time;
		set_ui_object_state(target, 0);
	}
	else
	{
		slider_scroll_speed = 0.0f;
		ui_object *hit = get_ui_object_under_mouse(target, get_mouse_x(), get_mouse_y());
		if (hit)
			set_ui_object_state(hit, 1);
	}
}

void stop_following(void)
{
	// Without this guard, clearing a flag while nothing is followed would remove mouse handlers
	// set by others, such as those of a vslider drag, which uses the same slots.
	if (!follow_target)
		return;
	set_ui_object_state(follow_target, 0);
	follow_target = nullptr;
	set_event(MOUSE_MOVE_UP, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, nullptr);
	set_event(MOUSE_MOVE_DOWN, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, nullptr);
}

void set_mslider_tree_flag(ui_object *object, int value)
{
	base_set_ui_object_tree_flag(object, value);
	ui_object *target = get_ui_object_next(object);
	if (value == 1)
	{
		if (!follow_target && target)
		{
			follow_target = target;
			set_ui_object_state(target, 0);
			set_event(MOUSE_MOVE_UP, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, follow_handler);
			set_event(MOUSE_MOVE_DOWN, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, follow_handler);
			// Highlights the item under the mouse at once instead of waiting for a move. If the
			// mouse is already outside, the speed computed here is zeroed at the end of the
			// function, so scrolling starts with the next move.
			follow_handler(nullptr);
		}
	}
	else
		stop_following();
	slider_scroll_speed = 0.0f;
}

// ---- clipped areas ----

void create_clipped_area(ui_object *object, ui_attribute_reader *reader)
{
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_object_base))) ui_object_base{});
	set_ui_object_state_type(object, UI_STATE_TYPE_CANCEL);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

void draw_clipped_area(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	ui_object_base *r = object->data;
	float x1 = get_ui_object_x(object), y1 = get_ui_object_y(object);
	// Sizes are cut to whole pixels: a width of 99.7 counts as 99.
	float x2 = x1 + (float)(int)r->width, y2 = y1 + (float)(int)r->height;
	if (r->graphic && get_ui_object_graphic_type(object) == UI_GRAPHIC_RGB)
	{
		// Two bytes a pixel, limited to the graphic's own size so that a large area does not touch
		// memory past a small graphic. An area of 100 by 50 asks for 10000 bytes, but a 64 by 64
		// graphic allows 8192.
		int bytes = (int)((x2 - x1) * (y2 - y1) * 2);
		int size = get_ui_graphic_width(r->graphic) * get_ui_graphic_height(r->graphic) * 2;
		touch_memory(static_cast<const char *>(r->graphic) + 4, std::min(bytes, size));
	}
	ui_target_lock lock(object);
	if (lock.locked)
	{
		set_viewport(x1, y1, x2, y2);
		set_ui_draw_origin(x1, y1);
		if (!get_ui_object_clear(object))
		{
			if (r->graphic && get_ui_object_graphic_type(object) == UI_GRAPHIC_RGB)
				draw_ui_rgb_graphic(0, 0, r->width, r->height, r->graphic);
			else
				draw_ui_panel_box(0, 0, r->width, r->height);
		}
		// Pulls the viewport in by one pixel on each side after the background is drawn, which
		// keeps the panel's edge out of the drawing region. The origin moves with it.
		set_viewport(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
		set_ui_draw_origin(x1 + 1, y1 + 1);
		add_ui_update_rectangle((int)x1, (int)y1, (int)x2, (int)y2);
	}
	lower_ui_object_redraw_count(object);
}

// Draws the area alone, then the top page with its children but without its siblings, and last the
// area's own next sibling. Pages lower in the stack are not reached from here.
void draw_clipped_area_tree(ui_object *object)
{
	draw_ui_object_tree_parts(object, 1, 0, 0);
	ui_object *top = object->stack_head;
	if (top && get_ui_object_drawable(object) && get_ui_object_drawable(top))
		draw_ui_object_tree_parts(top, 1, 1, 0);
	ui_object *next = get_ui_object_next(object);
	if (next)
		draw_ui_object_tree(next);
}

}  // namespace

// Cuts the new position to a whole number and then keeps it between -range and top. With a top of
// 0 and a range of 100, moving from -95 by -10 stops at -100. The top is applied last, so it wins
// if the limits cross.
void scroll_ui_object(ui_object *object, float top, float range, float delta)
{
	if (!object)
		return;
	float y = (float)(int)(get_ui_object_virtual_y(object) + delta);
	y = std::max(y, -range);
	y = std::min(y, top);
	set_ui_object_virtual_y(object, y);
}

// Takes the last child in the chain as the lowest one, so children have to be linked from top to
// bottom. If it ends at 400 and the scrolled object at 300, the range is 400 - 300 + 12 = 112.
// Content that fits gives 0, which leaves nothing to scroll.
void update_ui_slider_range(ui_object *slider)
{
	ui_object *scrolled = get_ui_object_next(slider);
	if (!scrolled)
		return;
	ui_object *last = get_ui_object_child(scrolled);
	if (!last)
	{
		set_ui_object_slider_range(slider, 0.0f);
		return;
	}
	while (get_ui_object_next(last))
		last = get_ui_object_next(last);
	float range = get_ui_object_y(last) + get_ui_object_height(last) - get_ui_object_y(scrolled) - get_ui_object_height(scrolled) + 12.0f;
	set_ui_object_slider_range(slider, std::max(range, 0.0f));
}

ui_object *find_ui_object_slider(ui_object *object)
{
	if (!object)
		return nullptr;
	ui_object *parent = get_ui_object_parent(object);
	// With a parent the search covers its whole chain of children. Without one it starts at the
	// object and goes forward only, so it may return the object itself.
	for (ui_object *o = parent ? get_ui_object_child(parent) : object; o; o = get_ui_object_next(o))
		if (o->type >= UI_TYPE_VSLIDER && o->type <= UI_TYPE_MSLIDER)
			return o;
	return nullptr;
}

void ui_vslider_drag_function(ui_object *, int notification)
{
	// A press installs the drag handler; a release or cancel puts null in the same slots and so
	// ends the drag.
	event_handler handler = notification == UI_NOTIFY_PRESS ? vslider_drag_handler : nullptr;
	// moves arrive in the column of the held button, which a drag always holds
	for (int column : {MODIFIER_NONE, MODIFIER_MOUSE_LEFT_BUTTON})
	{
		set_event(MOUSE_MOVE_UP, column, KEY_STATE_EITHER, handler);
		set_event(MOUSE_MOVE_DOWN, column, KEY_STATE_EITHER, handler);
	}
}

float get_ui_slider_scroll_speed(void)
{
	return slider_scroll_speed;
}

ui_object *get_ui_slider_follow_target(void)
{
	return follow_target;
}

// Call this while the object is still valid, because stopping resets the state of the followed
// object.
void forget_ui_slider_object(ui_object *object)
{
	if (follow_target == object)
		stop_following();
}

void push_ui_clipped_area_object(ui_object *clipped_area, ui_object *object)
{
	if (!clipped_area || !object)
		return;
	// Linking an object that is already on the stack a second time would turn the chain into a
	// loop. The pages above it are popped instead, which leaves it on top and drawable.
	for (ui_object *o = clipped_area->stack_head; o; o = o->stack_next)
		if (o == object)
		{
			while (clipped_area->stack_head && clipped_area->stack_head != object)
				pop_ui_clipped_area_object(clipped_area);
			return;
		}
	ui_object *old = clipped_area->stack_head;
	if (old)
	{
		// Only the top page stays drawable, so the one being covered is hidden here and shown
		// again when the pop uncovers it.
		set_ui_object_drawable(old, 0);
		old->stack_previous = object;
	}
	object->stack_next = old;
	object->stack_previous = nullptr;
	object->stack_depth = (std::int16_t)clipped_area->stack_head_depth++;
	clipped_area->stack_head = object;
	set_ui_object_drawable(object, 1);
	set_ui_object_redraw(clipped_area, 1);
}

// Hides and unlinks the top page without destroying it. The result tells whether a page is left,
// not whether one was removed: popping the last page gives 0, the same as popping an empty stack.
int pop_ui_clipped_area_object(ui_object *clipped_area)
{
	if (!clipped_area || !clipped_area->stack_head)
		return 0;
	ui_object *old = clipped_area->stack_head;
	clipped_area->stack_head = old->stack_next;
	old->stack_next = old->stack_previous = nullptr;
	set_ui_object_drawable(old, 0);
	clipped_area->stack_head_depth--;
	if (clipped_area->stack_head)
	{
		clipped_area->stack_head->stack_previous = nullptr;
		set_ui_object_drawable(clipped_area->stack_head, 1);
	}
	set_ui_object_redraw(clipped_area, 1);
	return clipped_area->stack_head ? 1 : 0;
}

// ---- registrations ----

namespace {

// Starts the row from the base set, so it has to run before the vslider or mslider adds its own
// entries. The lambdas capture nothing, which is what lets them be stored as plain function
// pointers.
void overload_slider_base(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.set_slider_top = [](ui_object *o, float v) { slider_record(o)->slider_top = v; };
	f.get_slider_top = [](ui_object *o) { return slider_record(o)->slider_top; };
	f.set_slider_range = [](ui_object *o, float v) { slider_record(o)->slider_range = v; };
	f.get_slider_range = [](ui_object *o) { return slider_record(o)->slider_range; };
	f.set_slider_step = [](ui_object *o, float v) { slider_record(o)->slider_step = v; };
	f.get_slider_step = [](ui_object *o) { return slider_record(o)->slider_step; };
}

}  // namespace

void overload_vslider_functions(int type)
{
	overload_slider_base(type);
	// Takes the row by reference and does not start it again, which would wipe out the slider
	// accessors just set.
	ui_object_functions &f = ui_type_functions[type];
	f.create = create_vslider;
	f.draw = draw_vslider;
	f.draw_tree = draw_slider_tree;
}

void overload_mslider_functions(int type)
{
	overload_slider_base(type);
	ui_object_functions &f = ui_type_functions[type];
	f.create = create_mslider;
	// The draw entry is left as the base one. What sets this type apart is the scrolling done in
	// its tree draw and the following started by its tree flag.
	f.draw_tree = draw_mslider_tree;
	f.set_tree_flag = set_mslider_tree_flag;
}

void overload_clipped_area_functions(int type)
{
	// Starts straight from the base set, because a clipped area has a plain base record and the
	// slider accessors would read past its end.
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_clipped_area;
	f.draw = draw_clipped_area;
	f.draw_tree = draw_clipped_area_tree;
}
