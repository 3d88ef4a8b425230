// Areas, screens, buttons with their radio and toggle variants, close boxes, and the
// base mouse notifications.

#include <algorithm>
#include <new>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"

namespace {

// Turns a graphic type numbered above the highest one the caller can draw into UI_GRAPHIC_NONE, so
// the caller falls back to its plain box. It relies on the numeric order of the graphic types.
int graphic_type_of(ui_object *object, int highest)
{
	int type = get_ui_object_graphic_type(object);
	return type > highest ? UI_GRAPHIC_NONE : type;
}

// Areas draw relative to the origin that the tree draw set.
void draw_area(ui_object *object)
{
	// A count of zero means that nothing is due, and then the object's own draw function at the
	// end is not called either.
	if (get_ui_object_redraw_count(object) == 0)
		return;
	ui_object_base *r = object->data;
	float x1 = r->x, y1 = r->y, x2 = r->x + r->width, y2 = r->y + r->height;
	float ox = ui_draw_origin_x, oy = ui_draw_origin_y;
	// The lock object lives until the function returns, so it still exists while the object's own
	// draw function runs. If the lock is not obtained, only the drawing is skipped; the count
	// still goes down.
	ui_target_lock lock(object);
	if (lock.locked)
	{
		// A clear area does not paint a picture of its own. For the two RGB kinds it repaints the
		// part of the parent's graphic that lies beneath it instead, with the area's position, cut
		// to whole pixels, as the offset into that graphic.
		bool clear = get_ui_object_clear(object) != 0;
		ui_object *parent = r->parent;
		bool drew = false;
		switch (graphic_type_of(object, UI_GRAPHIC_PALETTED))
		{
			case UI_GRAPHIC_NONE:
				if (!clear)
				{
					draw_ui_panel_box(x1, y1, x2, y2);
					drew = true;
				}
				break;
			case UI_GRAPHIC_RGB:
				if (!clear)
				{
					draw_ui_rgb_graphic(x1, y1, x2, y2, r->graphic);
					drew = true;
				}
				else if (parent && get_ui_object_graphic(parent))
				{
					draw_rgb_graphic_area(x1, y1, x2, y2, (float)(int)x1, (float)(int)y1, get_ui_object_graphic(parent));
					drew = true;
				}
				break;
			case UI_GRAPHIC_MEMORY_SCREEN:
				if (screen *memory = get_ui_object_memory_graphic(object))
				{
					draw_ui_memory_screen(object, x1, y1, x2, y2, memory->width, memory->height, 0, clear);
					drew = true;
				}
				break;
			case UI_GRAPHIC_RGB_ALPHA:
				if (!clear)
				{
					// This routine takes absolute screen coordinates, so the origin is added here,
					// while draw_ui_rgb_graphic above works relative to the origin.
					draw_rgb_alpha_graphic(x1 + ox, y1 + oy, x2 + ox, y2 + oy, r->graphic);
					drew = true;
				}
				else if (parent && get_ui_object_graphic(parent))
				{
					draw_rgb_alpha_graphic_area(x1, y1, x2, y2, (float)(int)x1, (float)(int)y1, get_ui_object_graphic(parent));
					drew = true;
				}
				break;
			case UI_GRAPHIC_PALETTED:
				if (!clear)
				{
					blit_paletted_image_scaled(get_ui_object_paletted_graphic(object), (int)r->image_x, (int)r->image_y,
						(int)(x1 + ox), (int)(y1 + oy), (int)(x2 + ox), (int)(y2 + oy), r->image_zoom);
					drew = true;
				}
				break;
		}
		if (r->text)
		{
			// The current font is shared by all UI drawing, so it is put back after the text.
			int saved_font = get_ui_font();
			set_ui_font(r->font);
			float tx, ty;
			get_ui_object_text_position(object, x1, y1, get_ui_font_string_width(r->text), get_ui_font_height(), &tx, &ty);
			draw_ui_font_string(r->text, tx, ty);
			set_ui_font(saved_font);
		}
		// Reports the changed part of the screen in absolute coordinates, one pixel further right
		// and down. An area that drew neither a graphic nor text reports nothing.
		if (drew || r->text)
			add_ui_update_rectangle((int)(x1 + ox), (int)(y1 + oy), (int)(x2 + ox + 1), (int)(y2 + oy + 1));
	}
	lower_ui_object_redraw_count(object);
	call_ui_object_draw_function(object);
}

// ---- buttons ----

void create_button_with_state_type(ui_object *object, ui_attribute_reader *reader, int state_type)
{
	// The record starts zeroed, and the defaults go in before the attributes are parsed so that an
	// attribute can replace them. A font height of 12 gives a default height of 16. The fonts are
	// finished last, when the attributes are known.
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_object_base))) ui_object_base{});
	object->data->height = get_ui_font_height() + 4.0f;
	set_ui_object_state_type(object, state_type);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

void create_button(ui_object *object, ui_attribute_reader *reader)
{
	create_button_with_state_type(object, reader, UI_STATE_TYPE_RELEASE);
}

void create_radio_button(ui_object *object, ui_attribute_reader *reader)
{
	// Differs from an ordinary button only in its default state type, which ui_state_type_accepts
	// later checks to decide which notification calls the function.
	create_button_with_state_type(object, reader, UI_STATE_TYPE_PRESS);
}

void draw_button(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	// Has to come before the width and height are read below, since it may change them.
	if (get_ui_object_autosize(object))
		size_ui_object_to_children(object);
	ui_object_base *r = object->data;
	float vx = get_ui_object_virtual_x(object), vy = get_ui_object_virtual_y(object);
	float x1 = get_ui_object_x(object) + vx, y1 = get_ui_object_y(object) + vy;
	// The far corner is the last pixel inside the button: at x 10 with a width of 50, x2 is 59.
	float x2 = x1 + r->width - 1, y2 = y1 + r->height - 1;
	// From here x1 to y2 are absolute, and the drawing calls that work relative to the origin get
	// them with vx and vy taken off again.
	set_ui_draw_origin(vx, vy);
	ui_target_lock lock(object);
	if (lock.locked)
	{
		int state = get_ui_object_state(object);
		bool drew = false;
		if (!get_ui_object_clear(object))
		{
			ui_object *parent = r->parent;
			switch (graphic_type_of(object, UI_GRAPHIC_RGB_ALPHA))
			{
				case UI_GRAPHIC_NONE:
					draw_ui_bevel_box(x1, y1, x2, y2, state);
					drew = true;
					break;
				case UI_GRAPHIC_RGB:
					// The button's own graphic appears only in state 1. In any other state the
					// matching piece of the parent's graphic is painted, which also removes a
					// graphic left from state 1.
					if (state == 1)
						draw_ui_rgb_graphic(x1 - vx, y1 - vy, x2 - vx, y2 - vy, r->graphic);
					else if (parent && get_ui_object_graphic(parent))
						draw_rgb_graphic_area(x1 - vx, y1 - vy, x2 - vx, y2 - vy, x1 - get_ui_object_x(parent),
							y1 - get_ui_object_y(parent), get_ui_object_graphic(parent));
					drew = true;
					break;
				case UI_GRAPHIC_MEMORY_SCREEN:
					if (screen *memory = get_ui_object_memory_graphic(object))
						draw_ui_memory_screen(object, x1 - vx, y1 - vy, x2 - vx, y2 - vy, memory->width, memory->height, 0, 0);
					drew = true;
					break;
				case UI_GRAPHIC_RGB_ALPHA:
					draw_rgb_alpha_graphic(x1, y1, x2, y2, r->graphic);
					drew = true;
					break;
			}
		}
		if (r->text)
		{
			// Keeps long text inside the button. clip_ui_rectangle works relative to the origin
			// and set_viewport takes absolute coordinates, hence the subtraction and the later
			// addition of vx and vy. The saved clip rectangle is put back for whatever is drawn
			// next.
			clip_rectangle_record saved_viewport = clip_rectangle;
			float cx1 = x1 - vx, cy1 = y1 - vy, cx2 = x2 - vx, cy2 = y2 - vy;
			clip_ui_rectangle(&cx1, &cy1, &cx2, &cy2);
			set_viewport(cx1 + vx, cy1 + vy, cx2 + vx, cy2 + vy);
			int saved_font = get_ui_font();
			set_ui_font(state ? r->highlighted_font : r->font);
			float tx, ty;
			get_ui_object_text_position(object, x1, y1, get_ui_font_string_width(r->text), get_ui_font_height(), &tx, &ty);
			// the text goes where the box is: its position is absolute already
			draw_ui_font_string(r->text, tx - vx, ty - vy);
			set_ui_font(saved_font);
			clip_rectangle = saved_viewport;
		}
		if (drew || r->text)
			add_ui_update_rectangle((int)x1 - 1, (int)y1 - 1, (int)x2 + 1, (int)y2 + 1);
	}
	lower_ui_object_redraw_count(object);
}

// Radio buttons and texts form groups of their type among their siblings.
void clear_group_of_type(ui_object *object, int type)
{
	// With a parent the walk starts at its first child and so covers the whole group, the object
	// included. Without one it starts after the object, so the object and anything before it keep
	// their state. The bits are written directly, not through set_ui_object_state.
	ui_object *parent = get_ui_object_parent(object);
	ui_object *o = parent ? get_ui_object_child(parent) : get_ui_object_next(object);
	for (; o; o = get_ui_object_next(o))
		if (o->type == type)
			set_ui_object_state_bits(o, 0);
}

void set_radio_button_state(ui_object *object, int value)
{
	// Other values are ignored, so a selected radio button is not switched off through its setter;
	// it loses its state when another member of the group is selected.
	if (value != 1)
		return;
	// The group is cleared first because it normally includes this object; the other way round the
	// new selection would be wiped out at once.
	clear_group_of_type(object, object->type);
	set_ui_object_state_bits(object, 1);
	set_ui_object_parent_redraw_up(object);
}

// Without a left function the click is ignored altogether, so the button does not become selected
// either.
void notify_radio_button_left(ui_object *object, int notification)
{
	ui_function function = get_ui_object_function(object);
	if (!function)
		return;
	set_ui_object_redraw(object, 1);
	int state_type = get_ui_object_state_type(object);
	if (ui_state_type_accepts(state_type, notification))
	{
		// The state is set before the call, so the function already finds this button selected and
		// the rest of its group cleared.
		set_ui_object_state(object, 1);
		function(object, notification);
	}
	else if (notification == UI_NOTIFY_CANCEL)
		set_ui_object_state_bits(object, 0);
}

void notify_radio_button_right(ui_object *object, int notification)
{
	notify_ui_object_function(object, notification, get_ui_object_right_function(object));
}

void set_toggle_button_state(ui_object *object, int)
{
	// Flips the state and ignores the value passed in: 1 becomes 0 and anything else becomes 1.
	// Callers therefore cannot ask for a particular state through this setter.
	set_ui_object_state_bits(object, get_ui_object_state(object) == 1 ? 0 : 1);
	set_ui_object_parent_redraw_up(object);
}

void notify_toggle_button_left(ui_object *object, int notification)
{
	ui_function function = get_ui_object_function(object);
	if (!function)
		return;
	set_ui_object_redraw(object, 1);
	int state_type = get_ui_object_state_type(object);
	if (ui_state_type_accepts(state_type, notification))
	{
		// The 0 is not the wanted state, because the setter registered for toggle buttons ignores
		// it and flips. This happens only on the accepted notification, so one click gives one
		// change, and the function sees the new state.
		set_ui_object_state(object, 0);
		function(object, notification);
	}
}

void notify_toggle_button_right(ui_object *object, int notification)
{
	set_ui_object_redraw(object, 1);
	set_ui_object_state(object, 0);
	ui_function function = get_ui_object_right_function(object);
	int state_type = get_ui_object_state_type(object);
	if (function && ui_state_type_accepts(state_type, notification))
		function(object, notification);
}

// ---- screens ----

void create_screen_object(ui_object *object, ui_attribute_reader *reader)
{
	// Screens need the larger record, which the screen accessors further down cast to. The object
	// count is noted before the attributes are parsed.
	ui_screen_record *r = new (allocate_memory(sizeof(ui_screen_record))) ui_screen_record{};
	initialise_ui_object_record(object, r);
	r->creation_count = get_ui_object_count();
	set_ui_object_state_type(object, UI_STATE_TYPE_SCREEN);
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

void draw_screen_object(ui_object *object)
{
	int count = get_ui_object_redraw_count(object);
	if (count == 0)
		return;
	// A count still at its full value means that the redraw was newly requested. The top screen's
	// whole tree is then marked as well, so that it is drawn again along with this one.
	if (count == UI_REDRAW_COUNT && get_ui_top_screen())
		set_ui_object_tree_redraw(get_ui_top_screen(), 1);
	ui_object_base *r = object->data;
	float x1 = get_ui_object_x(object), y1 = get_ui_object_y(object);
	float x2 = x1 + (float)(int)(r->width - 1), y2 = y1 + (float)(int)(r->height - 1);
	if (r->graphic)
	{
		// Limits the touched range to the smaller of the screen's and the graphic's size at two
		// bytes a pixel, starting 4 bytes into the graphic. A 640 by 480 screen gives 639 * 479 *
		// 2 = 612162 bytes, but a 256 by 256 graphic limits that to 131072. This is done before
		// the target is locked.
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
			if (r->graphic)
				draw_ui_rgb_graphic(0, 0, x2 - x1, y2 - y1, r->graphic);
			else
				draw_ui_panel_box(0, 0, x2 - x1, y2 - y1);
		}
		// The background needed the full rectangle; now the clip and the origin move in by one
		// pixel and are left so on return, which keeps later drawing off the border.
		set_viewport(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
		set_ui_draw_origin(x1 + 1, y1 + 1);
		add_ui_update_rectangle((int)x1, (int)y1, (int)x2, (int)y2);
	}
	lower_ui_object_redraw_count(object);
}

// ---- close boxes ----

void create_close_box(ui_object *object, ui_attribute_reader *reader)
{
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_object_base))) ui_object_base{});
	// Size defaults that attributes may replace. The position is different: it is computed after
	// parsing, so any x or y given in the attributes is overwritten.
	object->data->width = 20.0f;
	object->data->height = 20.0f;
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
	// The parent is read only after parsing, and it is required because the position is derived
	// from its width: a parent 200 wide and a box of 20 give x = 200 - 20 - 1 = 179. The value is
	// computed once, so a later change of the parent's width does not move the box.
	ui_object *parent = object->data->parent;
	if (!parent)
		report_fatal_error("ERROR: Close_box MUST have a parent");
	object->data->x = get_ui_object_width(parent) - object->data->width - 1.0f;
	object->data->y = 1.0f;
}

void draw_close_box(ui_object *object)
{
	if (get_ui_object_redraw_count(object) == 0)
		return;
	ui_object_base *r = object->data;
	// placed where the hit test finds it
	auto [x1, y1, x2, y2] = get_ui_object_screen_box(object);
	// The screen box is absolute, and the UI drawing calls add the origin themselves, so it is
	// subtracted below.
	float ox = ui_draw_origin_x, oy = ui_draw_origin_y;
	ui_target_lock lock(object);
	if (lock.locked && !get_ui_object_clear(object))
	{
		// Graphics of a type above plain RGB are not drawn here; such a close box gets the panel
		// box.
		if (r->graphic && graphic_type_of(object, UI_GRAPHIC_RGB) == UI_GRAPHIC_RGB)
			draw_ui_rgb_graphic(x1 - ox, y1 - oy, x2 - ox, y2 - oy, r->graphic);
		else
			draw_ui_panel_box(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
		// Marks the whole frame as updated, where the other draw functions in this group add an
		// update rectangle.
		set_ui_frame_updated(1);
	}
	lower_ui_object_redraw_count(object);
}

}  // namespace

// ---- text placement ----

void get_ui_object_text_position(ui_object *object, float x1, float y1, float text_width, float font_height, float *x, float *y)
{
	// Works out every candidate position first and lets the justification pick a pair. With x1 =
	// 10, a width of 100 and text 40 wide, left gives 15, centre 40 and right 65. Text wider than
	// the object is not limited, so when centred it starts to the left of x1.
	float w = get_ui_object_width(object), h = get_ui_object_height(object);
	float centre_x = x1 + w / 2 - text_width / 2;
	float left_x = x1 + 5;
	float right_x = x1 + w - text_width - 5;
	// Half the font height is cut to a whole number, so a height of 13 moves the text up by 6, not
	// 6.5.
	float centre_y = y1 + h / 2 - (float)(int)(font_height / 2);
	float top_y = y1 + 5;
	float bottom_y = y1 + h - font_height - 5;
	switch (get_ui_object_text_justify(object))
	{
		case UI_JUSTIFY_LEFT: *x = left_x; *y = centre_y; break;
		case UI_JUSTIFY_RIGHT: *x = right_x; *y = centre_y; break;
		case UI_JUSTIFY_CENTRE_TOP: *x = centre_x; *y = top_y; break;
		case UI_JUSTIFY_LEFT_TOP: *x = left_x; *y = top_y; break;
		case UI_JUSTIFY_RIGHT_TOP: *x = right_x; *y = top_y; break;
		case UI_JUSTIFY_CENTRE_BOTTOM: *x = centre_x; *y = bottom_y; break;
		case UI_JUSTIFY_LEFT_BOTTOM: *x = left_x; *y = bottom_y; break;
		case UI_JUSTIFY_RIGHT_BOTTOM: *x = right_x; *y = bottom_y; break;
		// Any justification not listed is centred both ways.
		default: *x = centre_x; *y = centre_y; break;
	}
}

// ---- base notifications ----

void base_notify_ui_object_left(ui_object *object, int notification)
{
	// An object without a left function does not react at all: no redraw, no state change.
	ui_function function = get_ui_object_function(object);
	if (!function)
		return;
	set_ui_object_redraw_up(object);
	// Only a press gives state 1; a release, a cancel or any other notification returns it to 0,
	// whether or not the function is called.
	set_ui_object_state(object, notification == UI_NOTIFY_PRESS ? 1 : 0);
	int state_type = get_ui_object_state_type(object);
	if (ui_state_type_accepts(state_type, notification))
	{
		// The function runs before the display update, so what it changes is shown at once. The
		// object itself is not used again after the call.
		function(object, notification);
		update_ui_display();
	}
}

// The same sequence for a function chosen by the caller, but without a display update, and it
// marks the object alone where the left handler uses set_ui_object_redraw_up.
void notify_ui_object_function(ui_object *object, int notification, ui_function function)
{
	if (!function)
		return;
	set_ui_object_redraw(object, 1);
	set_ui_object_state(object, notification == UI_NOTIFY_PRESS ? 1 : 0);
	int state_type = get_ui_object_state_type(object);
	if (ui_state_type_accepts(state_type, notification))
		function(object, notification);
}

void base_notify_ui_object_right(ui_object *object, int notification)
{
	ui_function function = get_ui_object_right_function(object);
	if (!function)
		return;
	set_ui_object_redraw(object, 1);
	set_ui_object_state(object, notification == UI_NOTIFY_PRESS ? 1 : 0);
	int state_type = get_ui_object_state_type(object);
	if (ui_state_type_accepts(state_type, notification))
	{
		// Here the display is updated before the function runs, the reverse of the left handler,
		// so the button's new state is shown first and the function's own changes wait for a later
		// update.
		update_ui_display();
		function(object, notification);
	}
}

// ---- groups and selection ----

void clear_ui_radio_button_group(ui_object *object)
{
	if (!object)
		return;
	// Looks for radio buttons whatever the type of the object passed in, so any child of the same
	// parent can stand for the group. Afterwards none of them is selected.
	clear_group_of_type(object, UI_TYPE_RADIO);
	set_ui_object_parent_redraw_up(object);
}

void select_ui_object(ui_object *object)
{
	set_ui_object_state_bits(object, 1);
	ui_object *parent = get_ui_object_parent(object);
	// The parent is redrawn where there is one, which covers the object and whatever lies behind
	// it.
	set_ui_object_redraw(parent ? parent : object, 1);
}

void unselect_ui_object(ui_object *object)
{
	set_ui_object_state_bits(object, 0);
	ui_object *parent = get_ui_object_parent(object);
	set_ui_object_redraw(parent ? parent : object, 1);
}

// Sets this button alone and leaves the others as they are; to keep a single selection,
// clear_ui_radio_button_group has to be called first.
void select_ui_radio_button(ui_object *object)
{
	set_ui_object_state_bits(object, 1);
	set_ui_object_parent_redraw_up(object);
}

// Has the signature of a UI function, so it can serve directly as the function of a close box. The
// parent is hidden, not destroyed, and can be made drawable again. The grandparent is redrawn to
// cover the place where the parent was; without one, no redraw is requested.
void close_ui_object_parent_function(ui_object *object, int)
{
	ui_object *parent = get_ui_object_parent(object);
	if (!parent)
		return;
	set_ui_object_drawable(parent, 0);
	ui_object *grandparent = get_ui_object_parent(parent);
	if (grandparent)
		set_ui_object_redraw(grandparent, 1);
}

void set_ui_screen_function(ui_object *screen_object, ui_screen_function function)
{
	// The cast below is valid only for screens, whose record is a ui_screen_record; other objects
	// may hold just the base record. The setter treats a wrong object as fatal, while the two
	// getters return null.
	if (!screen_object || screen_object->type != UI_TYPE_SCREEN)
		report_fatal_error("UI: a screen function given to a %s", screen_object ? ui_object_type_names[screen_object->type] : "null object");
	static_cast<ui_screen_record *>(screen_object->data)->screen_function = function;
}

ui_screen_function get_ui_screen_function(ui_object *screen_object)
{
	if (!screen_object || screen_object->type != UI_TYPE_SCREEN || !screen_object->data)
		return nullptr;
	return static_cast<ui_screen_record *>(screen_object->data)->screen_function;
}

// Returns a pointer into the record, so callers can change the count as well as read it. It must
// not be kept beyond the life of the record.
int *get_ui_screen_creation_count(ui_object *screen_object)
{
	if (!screen_object || screen_object->type != UI_TYPE_SCREEN || !screen_object->data)
		return nullptr;
	return &static_cast<ui_screen_record *>(screen_object->data)->creation_count;
}

// ---- registrations ----

void overload_area_functions(int type)
{
	// Replaces only the draw entry; the others remain as start_ui_type_functions set them up.
	ui_object_functions &f = start_ui_type_functions(type);
	f.draw = draw_area;
}

void overload_button_functions(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_button;
	f.draw = draw_button;
}

void overload_radio_button_functions(int type)
{
	// Must come first: it starts the table afresh and fills in the button functions, so overrides
	// written earlier would be lost. The draw function stays that of the button.
	overload_button_functions(type);
	ui_object_functions &f = ui_type_functions[type];
	f.create = create_radio_button;
	f.set_state = set_radio_button_state;
	f.notify_left = notify_radio_button_left;
	f.notify_right = notify_radio_button_right;
}

void overload_toggle_button_functions(int type)
{
	// Create and draw are kept from the button, so a toggle button has the release state type by
	// default, unlike a radio button. The three entries below add the flipping.
	overload_button_functions(type);
	ui_object_functions &f = ui_type_functions[type];
	f.set_state = set_toggle_button_state;
	f.notify_left = notify_toggle_button_left;
	f.notify_right = notify_toggle_button_right;
}

void overload_screen_functions(int type)
{
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_screen_object;
	f.draw = draw_screen_object;
}

void overload_close_box_functions(int type)
{
	// No notification entries are set here, so the reaction of a close box to clicks comes from
	// the starting table and from the function given to the object.
	ui_object_functions &f = start_ui_type_functions(type);
	f.create = create_close_box;
	f.draw = draw_close_box;
}
