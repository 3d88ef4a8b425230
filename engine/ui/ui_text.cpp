// Text objects, list boxes, text input and number fields.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/pointer.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/input/key_chars.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"

namespace {

// Supplies the behaviour of text, list box, text entry and number widgets through per-type
// function tables, which the overload functions fill in. Creation builds a zeroed record, sets
// defaults and then parses attributes; text setters measure and store the string; draw functions
// paint under a target lock and lower the redraw count. List items are text objects whose clicks
// pass through an item callback to the list box's own function. A single text entry edits at a
// time: set_text_input_state stores it in input_object, and the character, end and abort handlers
// work on that pointer.
ui_object *input_object;

enum
{
	LIST_BOX_DEFAULT_FONT = 15,
	LIST_BOX_DEFAULT_HIGHLIGHTED_FONT = 23,
};

// Selecting one of a group of a type among the siblings.
void select_in_group(ui_object *object, int value)
{
	// Any value but 1 is ignored, so a selected object loses its selection here only when a
	// sibling of its type is selected.
	if (value != 1)
		return;
	ui_object *parent = get_ui_object_parent(object);
	ui_object *o = parent ? get_ui_object_child(parent) : get_ui_object_next(object);
	// The loop may clear the object itself too, so its own bit has to be set afterwards.
	for (; o; o = get_ui_object_next(o))
		if (o->type == object->type)
			set_ui_object_state_bits(o, 0);
	set_ui_object_state_bits(object, 1);
	set_ui_object_parent_redraw_up(object);
}

// Climbs while the current object is clear, marking each parent, and stops at the first one that
// is not clear, which has then been marked itself. For a clear box in a clear area on an opaque
// screen, the area and the screen are marked. The starting object is never marked, so callers that
// need it redrawn do that separately.
void redraw_up_through_clear_parents(ui_object *object)
{
	for (ui_object *o = object; o && get_ui_object_clear(o);)
	{
		ui_object *parent = get_ui_object_parent(o);
		if (parent)
			set_ui_object_redraw(parent, 1);
		o = parent;
	}
}

// ---- text ----

void create_text(ui_object *object, ui_attribute_reader *reader)
{
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_text_record))) ui_text_record{});
	// Set before the attributes are parsed, so that they can replace these defaults.
	object->data->height = get_ui_font_height();
	set_ui_object_state_type(object, UI_STATE_TYPE_PRESS);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

// Measures the text in the object's own font and resizes the object to fit, with 5 units of extra
// width and 4 of height. Null text drops the old string but keeps the old size. The old string is
// freed before the new one is copied, so the argument must not point into the object's current
// text.
void set_text_text(ui_object *object, const char *text)
{
	ui_object_base *r = object->data;
	free_memory(r->text);
	r->text = nullptr;
	int saved_font = get_ui_font();
	// A font of -1 means none was chosen; the text is then measured in whichever font is current.
	if (r->font != -1)
		set_ui_font(r->font);
	if (text)
	{
		r->width = get_ui_font_string_width(text) + 5.0f;
		r->height = get_ui_font_height() + 4.0f;
	}
	r->text = copy_ui_object_text(text);
	set_ui_object_parent_redraw_up(object);
	set_ui_font(saved_font);
}

void set_text_font(ui_object *object, int font_index)
{
	object->data->font = font_index;
	// An index without a font record still becomes the object's font, but the height stays as it
	// was. The width is not measured again until the text is next set.
	if (ui_font *font = get_ui_font_record(font_index))
		object->data->height = font->height;
}

void set_text_colour(ui_object *object, int red, int green, int blue)
{
	ui_text_record *r = static_cast<ui_text_record *>(object->data);
	r->colour[0] = (std::uint8_t)red;
	r->colour[1] = (std::uint8_t)green;
	r->colour[2] = (std::uint8_t)blue;
}

std::uint8_t *get_text_colour(ui_object *object)
{
	return static_cast<ui_text_record *>(object->data)->colour;
}

void draw_text(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	ui_object_base *r = object->data;
	float x = get_ui_object_x(object), y = get_ui_object_y(object);
	float ox = get_ui_object_virtual_x(object), oy = get_ui_object_virtual_y(object);
	// The glyphs are drawn relative to this origin, while update rectangles need it added back in.
	set_ui_draw_origin(ox, oy);
	{
		ui_target_lock lock(object);
		if (lock.locked && r->text)
		{
			int saved_font = get_ui_font();
			set_ui_font(get_ui_object_state(object) == 1 ? r->highlighted_font : r->font);
			// For right justification x is the right edge: at x 300 a string 40 wide starts at
			// 260.
			if (get_ui_object_text_justify(object) == UI_JUSTIFY_RIGHT)
				x -= get_ui_font_string_width(r->text);
			float advance = draw_ui_font_string(r->text, x, y);
			float height = get_ui_font_height();
			// The rectangle reaches slightly beyond the glyphs. With x 100, ox 10 and an advance
			// of 40 it runs from 108 to 150.
			add_ui_update_rectangle((int)(x - 2 + ox), (int)(y - 1 + oy), (int)(x + advance + ox), (int)(y + height + 1 + oy));
			set_ui_font(saved_font);
		}
	}
	lower_ui_object_redraw_count(object);
}

// An object without a function does not react at all: it is neither selected nor redrawn.
// Otherwise the state is updated on every notification, but the function runs only for those the
// state type accepts.
void notify_text_left(ui_object *object, int notification)
{
	ui_function function = get_ui_object_function(object);
	if (!function)
		return;
	set_ui_object_redraw_up(object);
	set_ui_object_state(object, notification == UI_NOTIFY_PRESS ? 1 : 0);
	ui_object *parent = get_ui_object_parent(object);
	// Items in a list box follow the box's state type, so the box decides for all its items
	// whether press or release triggers them.
	int state_type = parent && parent->type == UI_TYPE_LIST_BOX ? get_ui_object_state_type(parent) : get_ui_object_state_type(object);
	if (ui_state_type_accepts(state_type, notification))
	{
		// Shows the new selection before the function runs, as that may take a while or change the
		// screen.
		update_ui_display();
		function(object, notification);
	}
}

// ---- list boxes ----

void create_list_box(ui_object *object, ui_attribute_reader *reader)
{
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_list_box_record))) ui_list_box_record{});
	object->data->font = LIST_BOX_DEFAULT_FONT;
	object->data->highlighted_font = LIST_BOX_DEFAULT_HIGHLIGHTED_FONT;
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

void draw_list_box(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	ui_object_base *r = object->data;
	// The box comes in screen coordinates; subtracting the current draw origin gives the
	// coordinates used for drawing and clipping, and adding it gives screen coordinates again.
	auto [x1, y1, x2, y2] = get_ui_object_screen_box(object);
	float ox = ui_draw_origin_x, oy = ui_draw_origin_y;
	{
		ui_target_lock lock(object);
		if (lock.locked && !get_ui_object_clear(object))
		{
			draw_ui_object_background(object, x1 - ox, y1 - oy, x2 - ox, y2 - oy);
			add_ui_update_rectangle((int)x1, (int)y1, (int)x2, (int)y2);
		}
	}
	lower_ui_object_redraw_count(object);

	// the items are drawn here, inside the box and moved by its scroll position
	clip_rectangle_record saved = clip_rectangle;
	float cx1 = x1 - ox, cy1 = y1 - oy, cx2 = x2 - ox, cy2 = y2 - oy;
	clip_ui_rectangle(&cx1, &cy1, &cx2, &cy2);
	set_viewport(cx1 + ox, cy1 + oy, cx2 + ox, cy2 + oy);
	float vx = get_ui_object_virtual_x(object), vy = get_ui_object_virtual_y(object);
	for (ui_object *child = r->child; child; child = get_ui_object_next(child))
	{
		if (get_ui_object_redraw_count(child) == 0)
			continue;
		// Set again for every child, because drawing one moves the origin: draw_text, for example,
		// sets its own.
		set_ui_draw_origin(vx, vy);
		if (get_ui_object_list_item(child))
		{
			if (get_ui_object_drawable(child))
				draw_ui_object(child);
		}
		else
			draw_ui_object_tree_parts(child, 1, 1, 0);
	}
	clip_rectangle = saved;
}

void draw_list_box_tree(ui_object *object)
{
	draw_ui_object_tree_parts(object, 1, 0, 1);
}

void set_list_box_state(ui_object *object, int value)
{
	// Only clearing is supported; other values leave the state bits alone.
	if (value == 0)
		set_ui_object_state_bits(object, 0);
}

// ---- text input ----

void create_text_input(ui_object *object, ui_attribute_reader *reader)
{
	ui_text_input_record *r = new (allocate_memory(sizeof(ui_text_input_record))) ui_text_input_record{};
	initialise_ui_object_record(object, r);
	// With cursor_time still 0, the first draw normally toggles this at once, so the cursor starts
	// in its hidden phase.
	r->cursor_visible = 1;
	r->height = get_ui_font_height();
	r->font = get_ui_font();
	set_ui_object_state_type(object, UI_STATE_TYPE_PRESS);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

// Acts only on a change of state, so setting 1 twice does not push the input event set twice.
// Going to 1 binds the three entry handlers and makes this the input object; going to 0 empties
// the text, so whoever needs the text must read it before then.
void set_text_input_state(ui_object *object, int value)
{
	int old = get_ui_object_state(object);
	if (value == 1 && old != 1)
	{
		set_ui_object_state_bits(object, 1);
		set_alpha_event_functions(ui_text_input_character, ui_text_input_end, ui_text_input_abort);
		input_object = object;
		push_event_set(set_alpha_events, "input events");
		set_ui_object_redraw(object, 1);
	}
	else if (value == 0 && old != 0)
	{
		set_ui_object_state_bits(object, 0);
		set_ui_object_text(object, "");
		set_ui_object_redraw(object, 1);
	}
}

// Keeps the end of the text in view, measured in the parent's font.
void scroll_text_input(ui_object *object, const char *text)
{
	ui_text_input_record *r = static_cast<ui_text_input_record *>(object->data);
	if (r->no_scroll)
		return;
	int saved_font = get_ui_font();
	if (r->parent)
		set_ui_font(get_ui_object_font(r->parent));
	// One font height of the width is kept free at the right, leaving room for the cursor. With a
	// width of 200, a font height of 16 and a text 190 wide, beyond is 190 - 184 = 6 and the text
	// moves left by 6. Text that fits puts the offset back to 0.
	float beyond = get_ui_font_string_width(text) - ((float)(int)r->width - get_ui_font_height());
	set_ui_font(saved_font);
	set_ui_object_virtual_x(object, beyond > 0 ? -beyond : 0.0f);
}

void draw_text_input(ui_object *object)
{
	ui_text_input_record *r = static_cast<ui_text_input_record *>(object->data);
	// Each draw marks the entry and all its ancestors for redraw again, which keeps the cursor
	// blinking without any input.
	for (ui_object *o = object; o; o = get_ui_object_parent(o))
		set_ui_object_redraw(o, 1);
	int saved_font = get_ui_font();
	set_ui_font(r->font);
	float x = get_ui_object_x(object), y = get_ui_object_y(object);
	float ox = get_ui_object_virtual_x(object), oy = get_ui_object_virtual_y(object);
	set_ui_draw_origin(ox, oy);
	float text_width = r->text ? get_ui_font_string_width(r->text) : 0.0f;
	float height = get_ui_font_height();
	{
		ui_target_lock lock(object);
		if (lock.locked)
		{
			if (get_ui_object_redraw_count(object) != 0 && r->text && r->text[0])
			{
				draw_ui_font_string(r->text, x, y);
				set_ui_object_redraw(object, 1);
				add_ui_update_rectangle((int)(x + ox), (int)(y + oy), (int)(x + text_width + ox), (int)(y + height + oy));
			}
			int ticks = get_system_tick_count();
			// The comparison is strict: a toggle at tick 100 sets 125, so the next comes at tick
			// 126 or later. The blink depends on drawing, and a long gap between draws gives one
			// toggle, not several.
			if (r->cursor_time < ticks)
			{
				r->cursor_time = ticks + UI_TEXT_INPUT_CURSOR_TICKS;
				r->cursor_visible = !r->cursor_visible;
			}
			if (lock.target == main_screen)
			{
				if (r->cursor_visible)
				{
					float advance = draw_ui_font_string("_", x + text_width, y);
					add_ui_update_rectangle((int)(x + text_width + ox), (int)(y + oy), (int)(x + text_width + advance + ox),
						(int)(y + height + oy));
				}
				else if (r->parent)
				{
					// The underscore is not erased directly. Redrawing the parent paints over it,
					// and if the parent is clear, the ancestors behind it must be redrawn too.
					set_ui_object_redraw(r->parent, 1);
					redraw_up_through_clear_parents(r->parent);
				}
			}
		}
	}
	set_ui_font(saved_font);
	lower_ui_object_redraw_count(object);
}

void draw_text_input_tree(ui_object *object)
{
	draw_ui_object_tree_parts(object, get_ui_object_state(object) == 1, 1, 1);
}

// ---- number fields ----

void create_number(ui_object *object, ui_attribute_reader *reader)
{
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_object_base))) ui_object_base{});
	object->data->height = get_ui_font_height();
	object->data->font = get_ui_font();
	// The drag function needs both notifications: the press starts the drag and the release ends
	// it.
	set_ui_object_state_type(object, UI_STATE_TYPE_PRESS_OR_RELEASE);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
	// Assigned after parsing, so it replaces any function given in the attributes.
	object->data->function = ui_number_drag_function;
}

void set_number_text(ui_object *object, const char *text)
{
	ui_object_base *r = object->data;
	free_memory(r->text);
	r->text = nullptr;
	if (text)
	{
		int saved_font = get_ui_font();
		set_ui_font(r->font);
		r->width = get_ui_font_string_width(text);
		set_ui_font(saved_font);
		r->height = get_ui_font_height() + 4.0f;
	}
	r->text = copy_ui_object_text(text);
	set_ui_object_parent_redraw_up(object);
}

void draw_number(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	ui_object_base *r = object->data;
	float x = get_ui_object_x(object), y = get_ui_object_y(object);
	float ox = get_ui_object_virtual_x(object), oy = get_ui_object_virtual_y(object);
	set_ui_draw_origin(ox, oy);
	{
		ui_target_lock lock(object);
		if (lock.locked)
		{
			int saved_font = get_ui_font();
			set_ui_font(r->font);
			float text_width = get_ui_font_string_width(r->text);
			float height = get_ui_font_height();
			draw_ui_font_string(r->text, x, y);
			if (get_ui_object_state(object))
				draw_ui_highlight_frame(x - 2, y - 1, x + text_width + 1, y + height + 1);
			add_ui_update_rectangle((int)(x - 2 + ox), (int)(y - 1 + oy), (int)(x + text_width + 1 + ox), (int)(y + height + 1 + oy));
			set_ui_font(saved_font);
		}
	}
	lower_ui_object_redraw_count(object);
}

// Bound to mouse moves only while a number field is held. It reads the number back from the
// field's text, so no separate value is kept, and does nothing unless the pressed object is a
// number field with text.
void number_drag_handler(input_event *event)
{
	ui_object *object = get_ui_pressed_object(0);
	if (!object || object->type != UI_TYPE_NUMBER)
		return;
	const char *text = get_ui_object_text(object);
	if (!text)
		return;
	long long value = std::strtol(text, nullptr, 10);
	// Horizontal movement counts in tens and vertical in ones, with upward movement (negative dy)
	// adding. From 100, dx 6 and dy -4 give 100 + 30 + 2 = 132. Halving drops a movement of a
	// single unit.
	value += (long long)(event->dx / 2) * 10 - event->dy / 2;
	// The sum is made in long long, so that it can pass the int limits and be clamped instead of
	// wrapping around.
	value = std::clamp(value, (long long)INT_MIN, (long long)INT_MAX);
	char buffer[16];
	std::snprintf(buffer, sizeof(buffer), "%d", (int)value);
	set_ui_object_text(object, buffer);
}

}  // namespace

// ---- text entry ----

ui_object *get_ui_input_object(void)
{
	return input_object;
}

// Handles one typed character for the input object. Backspace rewrites the text without its last
// character; anything else is appended, until the text holds 127 characters.
void ui_text_input_character(int character)
{
	ui_object *object = input_object;
	if (!object || !object->data)
		return;
	const char *text = get_ui_object_text(object);
	std::size_t length = text ? std::strlen(text) : 0;
	char buffer[UI_TEXT_INPUT_MAX_LENGTH + 1];
	if (character == get_key_character(KEY_BACKSPACE))
	{
		// The limit keeps the copy and its terminator inside the buffer, even if the text was set
		// to something longer by other means; such a text is cut to 126 characters by one
		// backspace.
		std::size_t kept = std::min(length, (std::size_t)UI_TEXT_INPUT_MAX_LENGTH);
		if (kept > 0)
			kept--;
		if (text)
			std::memcpy(buffer, text, kept);
		buffer[kept] = '\0';
		set_ui_object_text(object, buffer);
		if ((int)get_ui_object_width(object) != 0)
			scroll_text_input(object, buffer);
		return;
	}
	// backspace works on at most this many characters, so typing stops there too
	if (length >= UI_TEXT_INPUT_MAX_LENGTH)
		return;
	char added[2] = {(char)character, '\0'};
	// The buffer serves only to measure the text as it will be, so the view is scrolled before the
	// character is added. At most 126 characters are present here, so the new one and the
	// terminator just fit in 128. An entry without a width has nothing to scroll within.
	if ((int)get_ui_object_width(object) != 0)
	{
		std::memcpy(buffer, text ? text : "", length);
		buffer[length] = (char)character;
		buffer[length + 1] = '\0';
		scroll_text_input(object, buffer);
	}
	add_ui_object_text(object, added);
}

void ui_text_input_end(int)
{
	ui_object *object = input_object;
	if (!object || !object->data)
		return;
	ui_function function = get_ui_object_function(object);
	// Called while the text is still there, because the state change below clears it.
	if (function)
		function(object, 0);
	// Checked again, as the function may have destroyed the object's data.
	if (object->data)
		set_ui_object_state(object, 0);
}

void ui_text_input_abort(int)
{
	ui_object *object = input_object;
	if (!object || !object->data)
		return;
	// Unlike a normal end, the text is dropped before the function runs, so the function finds no
	// typed text.
	set_ui_object_text(object, nullptr);
	set_ui_object_state(object, 0);
	ui_function function = get_ui_object_function(object);
	if (function)
		function(object, 0);
}

// Must be called when an object is destroyed; otherwise the entry handlers would go on using a
// dangling pointer.
void forget_ui_text_object(ui_object *object)
{
	if (input_object == object)
		input_object = nullptr;
}

// A press hides the pointer and binds the drag handler to mouse moves. Any other notification ends
// the drag: the pointer reappears at the field, and both bindings made by the press are removed.
void ui_number_drag_function(ui_object *object, int notification)
{
	if (notification == UI_NOTIFY_PRESS)
	{
		set_mouse_pointer_display_off();
		// moves arrive in the column of the held button, which a drag always holds
		set_event(MOUSE_MOVE, MODIFIER_NONE, KEY_STATE_EITHER, number_drag_handler);
		set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, number_drag_handler);
	}
	else
	{
		set_mouse_x((int)get_ui_object_x(object));
		set_mouse_y((int)get_ui_object_y(object));
		set_mouse_pointer_display_on();
		set_event(MOUSE_MOVE, MODIFIER_NONE, KEY_STATE_EITHER, nullptr);
		set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, nullptr);
	}
}

// ---- list boxes ----

ui_object *add_ui_list_box_item(const char *text, ui_object *list_box, int item_number, int font_index)
{
	if (!list_box)
		return nullptr;
	// The end position is worked out as an argument, before the item exists, so the new item does
	// not count itself. The item's own functions only forward to the list box. Variadic arguments
	// are not converted to a parameter type, hence the explicit casts to double and to a pointer.
	ui_object *item = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, list_box,
		UI_ATTR_FONT, font_index,
		UI_ATTR_HIGHLIGHTED_FONT, get_ui_object_highlighted_font(list_box),
		UI_ATTR_TEXT, text,
		UI_ATTR_SIZE, (double)(int)get_ui_object_width(list_box), (double)get_ui_font_height(),
		UI_ATTR_POSITION, 5.0, (double)(int)get_ui_list_box_end_position(list_box),
		UI_ATTR_LIST_ITEM,
		UI_ATTR_ITEM_NUMBER, item_number,
		UI_ATTR_USER_PTR, reinterpret_cast<void *>((std::intptr_t)-1),
		UI_ATTR_FUNCTION, ui_list_item_left_function,
		UI_ATTR_RIGHT_FUNCTION, ui_list_item_right_function,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_END);
	set_ui_object_redraw(list_box, 1);
	redraw_up_through_clear_parents(list_box);
	return item;
}

// Returns the offset, relative to the list box, at which the next item goes. It looks for the
// largest y, not the last child, so the order of the children does not matter. For a box at y 100
// whose lowest child is at 140 with height 16 and spacing 2, the result is 140 + 16 - 100 - 1 + 2
// = 57.
float get_ui_list_box_end_position(ui_object *list_box)
{
	ui_object *first = get_ui_object_child(list_box);
	if (!first)
		return 0.0f;
	ui_object *lowest = nullptr;
	float lowest_y = 0.0f;
	for (ui_object *c = first; c; c = get_ui_object_next(c))
	{
		float y = get_ui_object_y(c);
		if (y > lowest_y)
		{
			lowest_y = y;
			lowest = c;
		}
	}
	// No child lies below y 0, so the first one stands in.
	if (!lowest)
		lowest = first;
	// Other types may be passed as well, but only a list box record has the spacing field, so the
	// cast depends on this test.
	int spacing = list_box->type == UI_TYPE_LIST_BOX ? static_cast<ui_list_box_record *>(list_box->data)->item_spacing : 0;
	return get_ui_object_y(lowest) + get_ui_object_height(lowest) - get_ui_object_y(list_box) - 1.0f + (float)spacing;
}

void destroy_ui_object_children(ui_object *object)
{
	if (!object)
		return;
	ui_object *child = get_ui_object_child(object);
	while (child)
	{
		// Read first, since the child's links cannot be used once it is destroyed.
		ui_object *next = get_ui_object_next(child);
		destroy_ui_object(child);
		child = next;
	}
	set_ui_object_child(object, nullptr);
}

// Destroys the child only if it is found directly under the object, and returns 1 then, otherwise
// 0. Returning at once keeps the loop from stepping on from a destroyed child.
int destroy_ui_object_child(ui_object *object, ui_object *child)
{
	if (!object || !child)
		return 0;
	for (ui_object *c = get_ui_object_child(object); c; c = get_ui_object_next(c))
		if (c == child)
		{
			destroy_ui_object(child);
			return 1;
		}
	return 0;
}

void unselect_ui_list_box_items(ui_object *object)
{
	if (!object)
		return;
	for (ui_object *c = get_ui_object_child(object); c; c = get_ui_object_next(c))
		set_ui_object_state_bits(c, 0);
}

namespace {

// Positions count from 1, so the third child gives 3.
int get_list_item_position(ui_object *list_box, ui_object *item)
{
	int position = 0;
	for (ui_object *c = get_ui_object_child(list_box); c; c = get_ui_object_next(c))
	{
		position++;
		if (c == item)
			return position;
	}
	return position;
}

}  // namespace

// Calls the list box's function with the clicked item, not the box, as its object, and with the
// item's position in place of the notification.
void ui_list_item_left_function(ui_object *item, int)
{
	ui_object *list_box = get_ui_object_parent(item);
	if (!list_box)
		return;
	redraw_up_through_clear_parents(list_box);
	int position = get_list_item_position(list_box, item);
	ui_function function = get_ui_object_function(list_box);
	if (function)
		function(item, position);
}

void ui_list_item_right_function(ui_object *item, int)
{
	ui_object *list_box = get_ui_object_parent(item);
	if (!list_box)
		return;
	set_ui_object_redraw(list_box, 1);
	redraw_up_through_clear_parents(list_box);
	int position = get_list_item_position(list_box, item);
	// The right button has a function of its own on the list box, called with the same arguments
	// as the left one.
	ui_function function = get_ui_object_right_function(list_box);
	if (function)
		function(item, position);
}

// ---- registrations ----

void overload_text_functions(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_text;
	f.draw = draw_text;
	f.set_text = set_text_text;
	f.set_font = set_text_font;
	f.set_state = select_in_group;
	f.set_colour = set_text_colour;
	f.get_colour = get_text_colour;
	f.notify_left = notify_text_left;
}

void overload_list_box_functions(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_list_box;
	f.draw = draw_list_box;
	f.draw_tree = draw_list_box_tree;
	f.set_state = set_list_box_state;
	// Items already placed do not move; the spacing is read when the position for the next item is
	// worked out.
	f.set_item_spacing = [](ui_object *o, int v) { static_cast<ui_list_box_record *>(o->data)->item_spacing = v; };
}

// set_text_text is not installed here, as it would resize the entry to its text, while
// scroll_text_input relies on a width that does not follow the text.
void overload_text_input_functions(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_text_input;
	f.draw = draw_text_input;
	f.draw_tree = draw_text_input_tree;
	f.set_state = set_text_input_state;
}

void overload_number_functions(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_number;
	f.draw = draw_number;
	f.set_text = set_number_text;
	f.set_state = select_in_group;
	// Unlike texts, number fields pass notifications straight on without selecting themselves
	// first.
	f.notify_left = [](ui_object *o, int n) { notify_ui_object_function(o, n, get_ui_object_function(o)); };
	f.notify_right = [](ui_object *o, int n) { notify_ui_object_function(o, n, get_ui_object_right_function(o)); };
}
