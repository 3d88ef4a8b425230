// UI objects: the node pool, attribute lists, the function tables with their
// defaults and the base type's operations.

#include "engine/ui/ui_object.h"

#include <cstring>
#include <new>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_types.h"

// Implements the UI's objects as fixed pool nodes whose behaviour comes from a table of function
// pointers chosen by type. Creation takes a node, sets its type, and lets the type's create
// function attach a record and apply a tagged attribute list through the same public setters that
// callers use. Those setters dispatch through functions_of, so the tables must be filled by
// initialise_ui_object_types before the first object is made. The base operations keep their data
// in the record, with small values packed into one flags word. Destruction runs the type's destroy
// function first and then returns the node to the pool.
const char *ui_object_type_names[NUM_UI_TYPES + 1] = {
	"UI_TYPE_NONE", "UI_TYPE_AREA", "UI_TYPE_BUTTON", "UI_TYPE_RADIO", "UI_TYPE_TOGGLE", "UI_TYPE_TEXT",
	"UI_TYPE_SCREEN", "UI_TYPE_CLOSE_BOX", "UI_TYPE_VSLIDER", "UI_TYPE_UNUSED_9", "UI_TYPE_UNUSED_10",
	"UI_TYPE_MSLIDER", "UI_TYPE_UNUSED_12", "UI_TYPE_LIST_BOX", "UI_TYPE_UNUSED_14", "UI_TYPE_CLIPPED_AREA",
	"UI_TYPE_TEXT_INPUT", "UI_TYPE_NUMBER", "NUM_UI_TYPES",
};

// Entries stand in tag order, so a new tag needs its name at the same position. The names with
// numbers help to check this: UI_ATTR_INVALID_36 is at index 36 and UI_ATTR_UNUSED_42 at index 42.
const char *ui_object_attribute_names[NUM_UI_ATTRS + 1] = {
	"UI_ATTR_POSITION", "UI_ATTR_SIZE", "UI_ATTR_VIRTUAL_POSITION", "UI_ATTR_DRAWABLE", "UI_ATTR_AUTOSIZE",
	"UI_ATTR_REDRAW", "UI_ATTR_TREE_FLAG", "UI_ATTR_SPARE_FLAG", "UI_ATTR_SPARE_VALUE", "UI_ATTR_PARENT",
	"UI_ATTR_CHILD", "UI_ATTR_NEXT", "UI_ATTR_PREVIOUS", "UI_ATTR_FUNCTION", "UI_ATTR_RIGHT_FUNCTION",
	"UI_ATTR_DRAW_FUNCTION", "UI_ATTR_STATE_TYPE", "UI_ATTR_CLEAR", "UI_ATTR_TEXT", "UI_ATTR_ADD_TEXT",
	"UI_ATTR_TEXT_JUSTIFY", "UI_ATTR_GRAPHIC", "UI_ATTR_TARGET_SCREEN", "UI_ATTR_RGB_ALPHA_GRAPHIC",
	"UI_ATTR_MEMORY_GRAPHIC", "UI_ATTR_PALETTED_GRAPHIC", "UI_ATTR_IMAGE_ZOOM", "UI_ATTR_IMAGE_POSITION",
	"UI_ATTR_ADD_LIST_ITEM", "UI_ATTR_LIST_ITEM", "UI_ATTR_ITEM_NUMBER", "UI_ATTR_USER_PTR", "UI_ATTR_VSLIDER",
	"UI_ATTR_SLIDER_TOP", "UI_ATTR_SLIDER_RANGE", "UI_ATTR_SLIDER_STEP", "UI_ATTR_INVALID_36",
	"UI_ATTR_INVALID_37", "UI_ATTR_MSLIDER", "UI_ATTR_CLOSE_BOX", "UI_ATTR_STATE", "UI_ATTR_COLOUR",
	"UI_ATTR_UNUSED_42", "UI_ATTR_USER_FLAG4", "UI_ATTR_USER_FLAG3", "UI_ATTR_USER_FLAG2", "UI_ATTR_USER_FLAG1",
	"UI_ATTR_FONT", "UI_ATTR_HIGHLIGHTED_FONT", "UI_ATTR_ITEM_SPACING", "UI_ATTR_END", "NUM_UI_ATTRS",
};

const char *ui_object_state_type_names[NUM_UI_STATE_TYPES + 1] = {
	"UI_STATE_TYPE_CANCEL", "UI_STATE_TYPE_RELEASE", "UI_STATE_TYPE_PRESS", "UI_STATE_TYPE_PRESS_OR_RELEASE",
	"UI_STATE_TYPE_SCREEN", "NUM_UI_STATE_TYPES",
};

const char *ui_notification_names[NUM_UI_NOTIFICATIONS + 1] = {
	"UI_NOTIFY_CANCEL", "UI_NOTIFY_RELEASE", "UI_NOTIFY_PRESS", "NUM_UI_NOTIFICATIONS",
};

const char *ui_graphic_type_names[NUM_UI_GRAPHIC_TYPES + 1] = {
	"UI_GRAPHIC_NONE", "UI_GRAPHIC_RGB", "UI_GRAPHIC_MEMORY_SCREEN", "UI_GRAPHIC_RGB_ALPHA", "UI_GRAPHIC_PALETTED",
	"NUM_UI_GRAPHIC_TYPES",
};

const char *ui_text_justification_names[NUM_UI_JUSTIFICATIONS + 1] = {
	"UI_JUSTIFY_CENTRE", "UI_JUSTIFY_LEFT", "UI_JUSTIFY_RIGHT", "UI_JUSTIFY_CENTRE_TOP", "UI_JUSTIFY_LEFT_TOP",
	"UI_JUSTIFY_RIGHT_TOP", "UI_JUSTIFY_CENTRE_BOTTOM", "UI_JUSTIFY_LEFT_BOTTOM", "UI_JUSTIFY_RIGHT_BOTTOM",
	"NUM_UI_JUSTIFICATIONS",
};

// Indexed by a value's kind when wrong_value_kind builds its message, so the order must follow the
// kinds.
const char *ui_attribute_value_kind_names[NUM_UI_VALUE_KINDS + 1] = {
	"UI_VALUE_INT", "UI_VALUE_FLOAT", "UI_VALUE_TEXT", "UI_VALUE_OBJECT", "UI_VALUE_POINTER", "UI_VALUE_FUNCTION",
	"UI_VALUE_DRAW_FUNCTION", "UI_VALUE_SCREEN_FUNCTION", "UI_VALUE_NULL", "NUM_UI_VALUE_KINDS",
};

// One table per type, indexed directly by the object's type in functions_of.
ui_object_functions ui_type_functions[NUM_UI_TYPES];   // not a hook: dispatch
// The defaults with the base operations laid over them. It belongs to no type, so functions_of
// does not return it.
ui_object_functions ui_base_functions;   // not a hook: dispatch

namespace {

// One block holding all the nodes. They do not move while the pool exists, so a ui_object pointer
// can be kept and its data tested for null after a destroy.
ui_object *ui_object_pool;
int ui_object_pool_size;
// The unused nodes, linked through pool_next and pool_previous. Nodes are taken from the head and
// put back at the head.
ui_object *free_ui_objects;
// The nodes in use, newest first, through the same two links; a node is on one of the two lists at
// a time.
ui_object *used_ui_objects;
// Counts attached records, not taken nodes: it rises in initialise_ui_object_record and falls in
// base_destroy_ui_object.
int ui_object_count;

// Picks the table for each operation. A released node has type UI_TYPE_NONE, which passes the
// range check and leads to a table that initialise_ui_object_types fills with defaults and does
// not overload.
ui_object_functions &functions_of(ui_object *object)
{
	ASSERT(object);
	ASSERT(object->type >= 0 && object->type < NUM_UI_TYPES);
	return ui_type_functions[object->type];
}

// The way the base operations reach an object's data. It requires a record, which exists from
// initialise_ui_object_record until base_destroy_ui_object clears the pointer.
inline ui_object_base *record(ui_object *object)
{
	ASSERT(object->data);
	return object->data;
}

inline int flag_bits(ui_object *object, std::uint32_t mask, int shift)
{
	return (int)((record(object)->flags & mask) >> shift);
}

// Replaces one packed field and leaves the other flags alone. Bits that do not fit are cut off by
// the mask: with mask 0x30 and shift 4, a value of 3 stores 0x30, but 5 gives 0x50 and stores only
// 0x10.
inline void set_flag_bits(ui_object *object, std::uint32_t mask, int shift, int value)
{
	ui_object_base *r = record(object);
	r->flags = (r->flags & ~mask) | (((std::uint32_t)value << shift) & mask);
}

// Any non-zero value sets the bit, so 1 and 4 store the same; get_flag gives back 1 for both.
inline void set_flag(ui_object *object, std::uint32_t bit, int value)
{
	ui_object_base *r = record(object);
	r->flags = value ? (r->flags | bit) : (r->flags & ~bit);
}

inline int get_flag(ui_object *object, std::uint32_t bit)
{
	return (record(object)->flags & bit) ? 1 : 0;
}

// Hands out the next value and moves on. The bound turns a list without UI_ATTR_END into a fatal
// error instead of a read past its last value.
const ui_attribute_value &next_value(ui_attribute_reader *reader)
{
	if (reader->position >= reader->count)
		report_fatal_error("ui_object attribute list has no end (UI_ATTR_END)");
	return reader->values[reader->position++];
}

[[noreturn]] void wrong_value_kind(ui_attribute_reader *reader, const ui_attribute_value &value, const char *wanted)
{
	// The reader has already stepped past the bad value, so its index in the list is position - 1.
	report_fatal_error("ui_object attribute value %d is %s, not %s", reader->position - 1,
		ui_attribute_value_kind_names[value.kind], wanted);
}

// ---- the base type's operations ----

void base_create(ui_object *object, ui_attribute_reader *reader)
{
	base_create_ui_object(object, reader);
}

// The stored x is relative to the parent, while the getter adds up the whole chain: a child at 12
// in a parent at 100 reads as 112. A value read here must therefore not be written back with
// set_ui_object_x unless the object has no parent.
float base_get_x(ui_object *object)
{
	ui_object *parent = record(object)->parent;
	return record(object)->x + (parent ? get_ui_object_x(parent) : 0.0f);
}

float base_get_y(ui_object *object)
{
	ui_object *parent = record(object)->parent;
	return record(object)->y + (parent ? get_ui_object_y(parent) : 0.0f);
}

// Virtual offsets add up along the parents in the same way, so scrolling an outer object also
// shifts what lies deeper inside it.
float base_get_virtual_x(ui_object *object)
{
	ui_object *parent = record(object)->parent;
	return record(object)->virtual_x + (parent ? get_ui_object_virtual_x(parent) : 0.0f);
}

float base_get_virtual_y(ui_object *object)
{
	ui_object *parent = record(object)->parent;
	return record(object)->virtual_y + (parent ? get_ui_object_virtual_y(parent) : 0.0f);
}

// Compares with the stored, parent-relative value and marks a redraw only on a change, so setting
// the same position every pass costs no drawing.
void set_geometry_value(ui_object *object, float *field, float value)
{
	if (*field != value)
	{
		*field = value;
		set_ui_object_redraw(object, 1);
	}
}

// Appends the object as the parent's last child. The order of creation thus becomes the order of
// drawing, and a later child lies over an earlier one. The object should not be in another sibling
// list, since nothing here unlinks it. A null parent changes only the parent pointer.
void base_set_parent(ui_object *object, ui_object *parent)
{
	ui_object_base *r = record(object);
	if (parent)
	{
		ui_object *last = record(parent)->child;
		if (!last)
			record(parent)->child = object;
		else
		{
			// Walks to the end of the list, so adding a child takes longer the more children there
			// are.
			while (record(last)->next)
				last = record(last)->next;
			record(last)->next = object;
			r->previous = last;
		}
	}
	r->parent = parent;
}

// Keeps the low two bits, so 5 is stored as 1, and marks a redraw only when those bits differ from
// the old ones.
void base_set_state(ui_object *object, int value)
{
	int old = flag_bits(object, UI_FLAG_STATE_MASK, 0);
	set_flag_bits(object, UI_FLAG_STATE_MASK, 0, value & 3);
	if (old != (value & 3))
		set_ui_object_redraw(object, 1);
}

void base_set_drawable(ui_object *object, int value)
{
	int drawable = value ? 1 : 0;
	// Without this exit, hiding an object that is already hidden would redraw its parent again.
	if (get_flag(object, UI_FLAG_DRAWABLE) == drawable)
		return;
	set_flag(object, UI_FLAG_DRAWABLE, drawable);
	// A hidden object is left out of the redraw count, so marking it would show nothing; on
	// hiding, the mark goes to the parent instead.
	if (drawable)
		set_ui_object_redraw(object, 1);
	else if (record(object)->parent)
		// what was under it shows again
		set_ui_object_redraw_up(record(object)->parent);
}

// The value is ignored: a call with 0 marks the object too. To take marks away, use
// set_ui_object_tree_redraw with 0 or lower_ui_object_redraw_count.
void base_set_redraw(ui_object *object, int)
{
	ui_object_base *r = record(object);
	// The children are drawn over this object, so they must be drawn again whenever it is.
	if (r->child)
		set_ui_object_tree_redraw(r->child, 1);
	set_flag_bits(object, UI_FLAG_REDRAW_MASK, UI_FLAG_REDRAW_SHIFT, UI_REDRAW_COUNT);
}

// Covers the object, the siblings after it and everything below them, which is why base_set_redraw
// passes the first child to reach all the children.
void base_set_tree_redraw(ui_object *object, int value)
{
	for (ui_object *o = object; o; o = record(o)->next)
	{
		set_flag_bits(o, UI_FLAG_REDRAW_MASK, UI_FLAG_REDRAW_SHIFT, value ? UI_REDRAW_COUNT : 0);
		if (record(o)->child)
			set_ui_object_tree_redraw(record(o)->child, value);
	}
}

// Stores the pointer and stamps the type to match, so a caller that wants another type must set it
// after this call. The pointer stays the caller's: base_destroy_ui_object does not free a graphic
// of this type.
void base_set_graphic(ui_object *object, void *graphic)
{
	record(object)->graphic = graphic;
	set_flag_bits(object, UI_FLAG_GRAPHIC_TYPE_MASK, UI_FLAG_GRAPHIC_TYPE_SHIFT, graphic ? UI_GRAPHIC_RGB : UI_GRAPHIC_NONE);
}

// The type set here makes the object the screen's owner: base_destroy_ui_object destroys a graphic
// marked as a memory screen.
void base_set_memory_graphic(ui_object *object, screen *graphic)
{
	record(object)->graphic = graphic;
	set_flag_bits(object, UI_FLAG_GRAPHIC_TYPE_MASK, UI_FLAG_GRAPHIC_TYPE_SHIFT, graphic ? UI_GRAPHIC_MEMORY_SCREEN : UI_GRAPHIC_NONE);
}

void base_set_paletted_graphic(ui_object *object, paletted_image *graphic)
{
	record(object)->graphic = graphic;
	set_flag_bits(object, UI_FLAG_GRAPHIC_TYPE_MASK, UI_FLAG_GRAPHIC_TYPE_SHIFT, graphic ? UI_GRAPHIC_PALETTED : UI_GRAPHIC_NONE);
}

void base_add_text(ui_object *object, const char *text)
{
	const char *old = record(object)->text;
	// With no old text to join to, this is a plain set.
	if (!old || !*old || !text)
	{
		set_ui_object_text(object, text);
		return;
	}
	std::size_t a = std::strlen(old), b = std::strlen(text);
	// Room for both parts and one terminator: "ab" and "cde" need 2 + 3 + 1 = 6 bytes. The second
	// copy takes b + 1 bytes and so brings the terminator along.
	char *joined = static_cast<char *>(allocate_memory((int)(a + b + 1)));
	std::memcpy(joined, old, a);
	std::memcpy(joined + a, text, b + 1);
	// The joined text is a buffer of its own because the base setter frees the old text before it
	// copies the new one; that copy lets the buffer be freed right after.
	set_ui_object_text(object, joined);
	free_memory(joined);
}

void base_call_draw_function(ui_object *object)
{
	if (record(object)->draw_function)
		record(object)->draw_function(object);
}

// Gives the operations a harmless body, because the dispatch functions call through the table
// without testing for null. A type can leave out what it does not support: setters then do nothing
// and getters mostly return zero or null.
void install_defaults(ui_object_functions &f)
{
	auto none = [](ui_object *) {};
	auto none_int = [](ui_object *, int) {};
	auto none_float = [](ui_object *, float) {};
	auto zero_int = [](ui_object *) { return 0; };
	auto zero_float = [](ui_object *) { return 0.0f; };
	auto none_object = [](ui_object *, ui_object *) {};
	auto null_object = [](ui_object *) -> ui_object * { return nullptr; };

	f.create = [](ui_object *, ui_attribute_reader *) {};
	f.destroy = none;
	f.draw = none;
	f.draw_tree = none;
	f.call_draw_function = none;
	f.notify_left = none_int;
	f.notify_right = none_int;

	f.set_x = f.set_y = f.set_width = f.set_height = none_float;
	f.set_virtual_x = f.set_virtual_y = f.set_image_x = f.set_image_y = none_float;
	f.get_x = f.get_y = f.get_width = f.get_height = zero_float;
	f.get_virtual_x = f.get_virtual_y = f.get_image_x = f.get_image_y = zero_float;
	f.set_image_zoom = none_int;
	// One rather than zero, so an object without zoom support reports its image at single size.
	f.get_image_zoom = [](ui_object *) { return 1; };

	f.set_parent = f.set_child = f.set_next = f.set_previous = none_object;
	f.get_parent = f.get_child = f.get_next = f.get_previous = null_object;

	f.set_state = f.set_drawable = f.set_autosize = f.set_redraw = f.set_tree_flag = f.set_spare_flag = none_int;
	f.set_clear = f.set_list_item = f.set_state_type = f.set_text_justify = f.set_graphic_type = none_int;
	f.set_user_flag1 = f.set_user_flag2 = f.set_user_flag3 = f.set_user_flag4 = f.set_tree_redraw = none_int;
	f.get_state = f.get_drawable = f.get_autosize = f.get_redraw = f.get_tree_flag = f.get_spare_flag = zero_int;
	f.get_clear = f.get_list_item = f.get_text_justify = f.get_graphic_type = zero_int;
	f.get_user_flag1 = f.get_user_flag2 = f.get_user_flag3 = f.get_user_flag4 = zero_int;
	// Also not zero: the state type names list release at index 1 and cancel at 0, and hit_test
	// passes over objects of the cancel type.
	f.get_state_type = [](ui_object *) { return 1; };

	f.set_spare_value = f.set_item_number = f.set_font = f.set_highlighted_font = f.set_item_spacing = none_int;
	f.get_spare_value = f.get_item_number = f.get_font = f.get_highlighted_font = zero_int;
	f.set_user_ptr = [](ui_object *, void *) {};
	f.get_user_ptr = [](ui_object *) -> void * { return nullptr; };
	f.set_text = f.add_text = [](ui_object *, const char *) {};
	f.get_text = [](ui_object *) -> const char * { return nullptr; };
	f.set_target_screen = f.set_memory_graphic = [](ui_object *, screen *) {};
	f.get_target_screen = f.get_memory_graphic = [](ui_object *) -> screen * { return nullptr; };
	f.set_function = f.set_right_function = [](ui_object *, ui_function) {};
	f.get_function = f.get_right_function = [](ui_object *) -> ui_function { return nullptr; };
	f.set_draw_function = [](ui_object *, ui_draw_function) {};
	f.get_draw_function = [](ui_object *) -> ui_draw_function { return nullptr; };
	f.set_colour = [](ui_object *, int, int, int) {};
	f.get_colour = [](ui_object *) -> std::uint8_t * { return nullptr; };

	f.set_graphic = [](ui_object *, void *) {};
	f.set_paletted_graphic = [](ui_object *, paletted_image *) {};
	f.get_graphic = [](ui_object *) -> void * { return nullptr; };
	f.get_paletted_graphic = [](ui_object *) -> paletted_image * { return nullptr; };

	f.set_slider_top = f.set_slider_range = f.set_slider_step = none_float;
	f.get_slider_top = f.get_slider_range = f.get_slider_step = zero_float;

	f.set_unused_value = none_int;
	f.get_unused_value = zero_int;
	f.unused_operation = none;
}

// Must run after install_defaults, because it leaves some slots alone: draw, the colour, the
// slider values and the item spacing, for example, keep their defaults until a type supplies its
// own.
void install_base_set(ui_object_functions &f)
{
	f.create = base_create;
	f.destroy = base_destroy_ui_object;
	f.draw_tree = base_draw_ui_object_tree;
	f.call_draw_function = base_call_draw_function;
	f.notify_left = base_notify_ui_object_left;
	f.notify_right = base_notify_ui_object_right;

	// The position, size and virtual offset setters share set_geometry_value and so mark a redraw
	// on a change.
	f.set_x = [](ui_object *o, float v) { set_geometry_value(o, &record(o)->x, v); };
	f.set_y = [](ui_object *o, float v) { set_geometry_value(o, &record(o)->y, v); };
	f.get_x = base_get_x;
	f.get_y = base_get_y;
	f.set_width = [](ui_object *o, float v) { set_geometry_value(o, &record(o)->width, v); };
	f.set_height = [](ui_object *o, float v) { set_geometry_value(o, &record(o)->height, v); };
	f.get_width = [](ui_object *o) { return record(o)->width; };
	f.get_height = [](ui_object *o) { return record(o)->height; };
	f.set_virtual_x = [](ui_object *o, float v) { set_geometry_value(o, &record(o)->virtual_x, v); };
	f.set_virtual_y = [](ui_object *o, float v) { set_geometry_value(o, &record(o)->virtual_y, v); };
	f.get_virtual_x = base_get_virtual_x;
	f.get_virtual_y = base_get_virtual_y;
	// The image offsets and zoom are stored without a redraw mark; whoever changes them on a
	// visible object has to ask for the redraw.
	f.set_image_x = [](ui_object *o, float v) { record(o)->image_x = v; };
	f.set_image_y = [](ui_object *o, float v) { record(o)->image_y = v; };
	f.get_image_x = [](ui_object *o) { return record(o)->image_x; };
	f.get_image_y = [](ui_object *o) { return record(o)->image_y; };
	f.set_image_zoom = [](ui_object *o, int v) { record(o)->image_zoom = v; };
	f.get_image_zoom = [](ui_object *o) { return record(o)->image_zoom; };

	f.set_parent = base_set_parent;
	f.get_parent = [](ui_object *o) { return record(o)->parent; };
	// The child, next and previous setters write a single pointer and do not touch the other
	// object, so the caller must keep both sides in step. set_parent is the one that links an
	// object into a list.
	f.set_child = [](ui_object *o, ui_object *v) { record(o)->child = v; };
	f.get_child = [](ui_object *o) { return record(o)->child; };
	f.set_next = [](ui_object *o, ui_object *v) { record(o)->next = v; };
	f.get_next = [](ui_object *o) { return record(o)->next; };
	f.set_previous = [](ui_object *o, ui_object *v) { record(o)->previous = v; };
	f.get_previous = [](ui_object *o) { return record(o)->previous; };

	f.set_state = base_set_state;
	f.get_state = [](ui_object *o) { return flag_bits(o, UI_FLAG_STATE_MASK, 0); };
	f.set_drawable = base_set_drawable;
	f.get_drawable = [](ui_object *o) { return get_flag(o, UI_FLAG_DRAWABLE); };
	f.set_autosize = [](ui_object *o, int v) { set_flag(o, UI_FLAG_AUTOSIZE, v); };
	f.get_autosize = [](ui_object *o) { return get_flag(o, UI_FLAG_AUTOSIZE); };
	f.set_redraw = base_set_redraw;
	f.get_redraw = [](ui_object *o) { return flag_bits(o, UI_FLAG_REDRAW_MASK, UI_FLAG_REDRAW_SHIFT); };
	f.set_tree_flag = base_set_ui_object_tree_flag;
	f.get_tree_flag = [](ui_object *o) { return get_flag(o, UI_FLAG_TREE); };
	f.set_spare_flag = [](ui_object *o, int v) { set_flag(o, UI_FLAG_SPARE, v); };
	f.get_spare_flag = [](ui_object *o) { return get_flag(o, UI_FLAG_SPARE); };
	f.set_clear = [](ui_object *o, int v) { set_flag(o, UI_FLAG_CLEAR, v); };
	f.get_clear = [](ui_object *o) { return get_flag(o, UI_FLAG_CLEAR); };
	f.set_list_item = [](ui_object *o, int v) { set_flag(o, UI_FLAG_LIST_ITEM, v); };
	f.get_list_item = [](ui_object *o) { return get_flag(o, UI_FLAG_LIST_ITEM); };
	// A value too large for the field loses its upper bits here without an error.
	f.set_state_type = [](ui_object *o, int v) { set_flag_bits(o, UI_FLAG_STATE_TYPE_MASK, UI_FLAG_STATE_TYPE_SHIFT, v); };
	f.get_state_type = [](ui_object *o) { return flag_bits(o, UI_FLAG_STATE_TYPE_MASK, UI_FLAG_STATE_TYPE_SHIFT); };
	f.set_text_justify = [](ui_object *o, int v) { set_flag_bits(o, UI_FLAG_JUSTIFY_MASK, UI_FLAG_JUSTIFY_SHIFT, v); };
	f.get_text_justify = [](ui_object *o) { return flag_bits(o, UI_FLAG_JUSTIFY_MASK, UI_FLAG_JUSTIFY_SHIFT); };
	f.set_graphic_type = [](ui_object *o, int v) { set_flag_bits(o, UI_FLAG_GRAPHIC_TYPE_MASK, UI_FLAG_GRAPHIC_TYPE_SHIFT, v); };
	f.get_graphic_type = [](ui_object *o) { return flag_bits(o, UI_FLAG_GRAPHIC_TYPE_MASK, UI_FLAG_GRAPHIC_TYPE_SHIFT); };
	f.set_user_flag1 = [](ui_object *o, int v) { set_flag(o, UI_FLAG_USER_FLAG1, v); };
	f.get_user_flag1 = [](ui_object *o) { return get_flag(o, UI_FLAG_USER_FLAG1); };
	f.set_user_flag2 = [](ui_object *o, int v) { set_flag(o, UI_FLAG_USER_FLAG2, v); };
	f.get_user_flag2 = [](ui_object *o) { return get_flag(o, UI_FLAG_USER_FLAG2); };
	f.set_user_flag3 = [](ui_object *o, int v) { set_flag(o, UI_FLAG_USER_FLAG3, v); };
	f.get_user_flag3 = [](ui_object *o) { return get_flag(o, UI_FLAG_USER_FLAG3); };
	f.set_user_flag4 = [](ui_object *o, int v) { set_flag(o, UI_FLAG_USER_FLAG4, v); };
	f.get_user_flag4 = [](ui_object *o) { return get_flag(o, UI_FLAG_USER_FLAG4); };
	f.set_tree_redraw = base_set_tree_redraw;

	f.set_spare_value = [](ui_object *o, int v) { record(o)->spare_value = v; };
	f.get_spare_value = [](ui_object *o) { return record(o)->spare_value; };
	f.set_item_number = [](ui_object *o, int v) { record(o)->item_number = v; };
	f.get_item_number = [](ui_object *o) { return record(o)->item_number; };
	// Stored as given; base_destroy_ui_object does not free it.
	f.set_user_ptr = [](ui_object *o, void *v) { record(o)->user_ptr = v; };
	f.get_user_ptr = [](ui_object *o) { return record(o)->user_ptr; };
	f.set_font = [](ui_object *o, int v) { record(o)->font = v; };
	f.get_font = [](ui_object *o) { return record(o)->font; };
	f.set_highlighted_font = [](ui_object *o, int v) { record(o)->highlighted_font = v; };
	f.get_highlighted_font = [](ui_object *o) { return record(o)->highlighted_font; };
	f.set_text = base_set_ui_object_text;
	f.get_text = [](ui_object *o) -> const char * { return record(o)->text; };
	f.add_text = base_add_text;
	f.set_target_screen = [](ui_object *o, screen *v) { record(o)->target_screen = v; };
	f.get_target_screen = [](ui_object *o) { return record(o)->target_screen; };
	f.set_function = [](ui_object *o, ui_function v) { record(o)->function = v; };
	f.get_function = [](ui_object *o) { return record(o)->function; };
	f.set_right_function = [](ui_object *o, ui_function v) { record(o)->right_function = v; };
	f.get_right_function = [](ui_object *o) { return record(o)->right_function; };
	f.set_draw_function = [](ui_object *o, ui_draw_function v) { record(o)->draw_function = v; };
	f.get_draw_function = [](ui_object *o) { return record(o)->draw_function; };

	f.set_graphic = base_set_graphic;
	f.set_memory_graphic = base_set_memory_graphic;
	f.set_paletted_graphic = base_set_paletted_graphic;
	f.get_graphic = [](ui_object *o) { return record(o)->graphic; };
	// The three getters share one pointer and the cast checks nothing, so test the graphic type
	// first, as the UI_ATTR_MEMORY_GRAPHIC case does.
	f.get_memory_graphic = [](ui_object *o) { return static_cast<screen *>(record(o)->graphic); };
	f.get_paletted_graphic = [](ui_object *o) { return static_cast<paletted_image *>(record(o)->graphic); };
}

void add_list_item_attribute(ui_object *object, int type, const char *text)
{
	// The end position is an argument and so is worked out before the new item exists, which puts
	// the item below those already there. Its height is the current font's height plus 4, so a
	// font of 16 gives 20. UI_ATTR_LIST_ITEM stands alone because that tag takes no value.
	ui_object *item = create_ui_object(type,
		UI_ATTR_PARENT, object,
		UI_ATTR_TEXT, text,
		UI_ATTR_POSITION, 12.0, (double)get_ui_list_box_end_position(object),
		UI_ATTR_SIZE, (double)get_ui_object_width(object), (double)(get_ui_font_height() + 4.0f),
		UI_ATTR_LIST_ITEM,
		UI_ATTR_STATE_TYPE, type == UI_TYPE_TEXT ? UI_STATE_TYPE_PRESS_OR_RELEASE : UI_STATE_TYPE_RELEASE,
		UI_ATTR_FUNCTION, ui_list_item_left_function,
		UI_ATTR_RIGHT_FUNCTION, ui_list_item_right_function,
		UI_ATTR_END);
	(void)item;
}


// Two floats read in order, then handed to a pair of setters.
void set_ui_object_float_pair(ui_object *object, ui_attribute_reader *reader,
	void (*set_first)(ui_object *, float), void (*set_second)(ui_object *, float))
{
	// Two statements, because C++ does not fix the order in which the arguments of one call are
	// evaluated, and the values must be read as x before y.
	float first = read_ui_attribute_float(reader);
	float second = read_ui_attribute_float(reader);
	set_first(object, first);
	set_second(object, second);
}

}  // namespace

// ---- attribute lists ----

int read_ui_attribute_int(ui_attribute_reader *reader)
{
	// Strict on purpose for tags as well as values: a number with a decimal point is rejected
	// here, not rounded.
	const ui_attribute_value &v = next_value(reader);
	if (v.kind != UI_VALUE_INT)
		wrong_value_kind(reader, v, "an integer");
	return v.i;
}

// Takes whole numbers too, so a position may be written as 12, 4.5 in one list.
float read_ui_attribute_float(ui_attribute_reader *reader)
{
	const ui_attribute_value &v = next_value(reader);
	if (v.kind == UI_VALUE_FLOAT)
		return (float)v.f;
	if (v.kind == UI_VALUE_INT)
		return (float)v.i;
	wrong_value_kind(reader, v, "a number");
}

// Returns the list's own pointer, not a copy. The base text setter copies it, so the list's text
// need not outlive the creation.
const char *read_ui_attribute_text(ui_attribute_reader *reader)
{
	const ui_attribute_value &v = next_value(reader);
	if (v.kind == UI_VALUE_NULL)
		return nullptr;
	if (v.kind != UI_VALUE_TEXT)
		wrong_value_kind(reader, v, "a text");
	return v.text;
}

ui_object *read_ui_attribute_object(ui_attribute_reader *reader)
{
	const ui_attribute_value &v = next_value(reader);
	if (v.kind == UI_VALUE_NULL)
		return nullptr;
	if (v.kind != UI_VALUE_OBJECT)
		wrong_value_kind(reader, v, "a ui_object");
	return v.object;
}

// Accepts objects and texts as plain pointers, so either can serve as a user pointer. Function
// values are refused, since they have kinds of their own.
void *read_ui_attribute_pointer(ui_attribute_reader *reader)
{
	const ui_attribute_value &v = next_value(reader);
	switch (v.kind)
	{
		case UI_VALUE_NULL: return nullptr;
		case UI_VALUE_POINTER: return v.pointer;
		case UI_VALUE_OBJECT: return v.object;
		case UI_VALUE_TEXT: return const_cast<char *>(v.text);
		default: wrong_value_kind(reader, v, "a pointer");
	}
}

ui_function read_ui_attribute_function(ui_attribute_reader *reader)
{
	const ui_attribute_value &v = next_value(reader);
	if (v.kind == UI_VALUE_NULL)
		return nullptr;
	if (v.kind != UI_VALUE_FUNCTION)
		wrong_value_kind(reader, v, "a button function");
	return v.function;
}

ui_draw_function read_ui_attribute_draw_function(ui_attribute_reader *reader)
{
	const ui_attribute_value &v = next_value(reader);
	if (v.kind == UI_VALUE_NULL)
		return nullptr;
	if (v.kind != UI_VALUE_DRAW_FUNCTION)
		wrong_value_kind(reader, v, "a draw function");
	return v.draw_function;
}

// Applies the attributes one by one in list order. A case must read exactly the values its tag
// takes, or the next value would be taken for a tag. Since each takes effect at once, an attribute
// that depends on another must come after it: a slider, for instance, is sized from the width and
// height set so far.
void parse_ui_object_attributes(ui_object *object, ui_attribute_reader *reader)
{
	for (;;)
	{
		int tag = read_ui_attribute_int(reader);
		switch (tag)
		{
			case UI_ATTR_POSITION: set_ui_object_float_pair(object, reader, set_ui_object_x, set_ui_object_y); break;
			case UI_ATTR_SIZE: set_ui_object_float_pair(object, reader, set_ui_object_width, set_ui_object_height); break;
			case UI_ATTR_VIRTUAL_POSITION: set_ui_object_float_pair(object, reader, set_ui_object_virtual_x, set_ui_object_virtual_y); break;
			case UI_ATTR_DRAWABLE: set_ui_object_drawable(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_AUTOSIZE: set_ui_object_autosize(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_REDRAW: set_ui_object_redraw(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_TREE_FLAG: set_ui_object_tree_flag(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_SPARE_FLAG: set_ui_object_spare_flag(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_SPARE_VALUE: set_ui_object_spare_value(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_PARENT: set_ui_object_parent(object, read_ui_attribute_object(reader)); break;
			case UI_ATTR_CHILD: set_ui_object_child(object, read_ui_attribute_object(reader)); break;
			case UI_ATTR_NEXT: set_ui_object_next(object, read_ui_attribute_object(reader)); break;
			case UI_ATTR_PREVIOUS: set_ui_object_previous(object, read_ui_attribute_object(reader)); break;
			// Looks at the next value's kind before consuming it, because the one tag serves two
			// function types. When the list has run out, the bounds test fails and
			// read_ui_attribute_function reports the missing end.
			case UI_ATTR_FUNCTION:
				// a screen's function takes its creation count instead of a notification
				if (reader->position < reader->count && reader->values[reader->position].kind == UI_VALUE_SCREEN_FUNCTION)
					set_ui_screen_function(object, reader->values[reader->position++].screen_function);
				else
					set_ui_object_function(object, read_ui_attribute_function(reader));
				break;
			case UI_ATTR_RIGHT_FUNCTION: set_ui_object_right_function(object, read_ui_attribute_function(reader)); break;
			case UI_ATTR_DRAW_FUNCTION: set_ui_object_draw_function(object, read_ui_attribute_draw_function(reader)); break;
			case UI_ATTR_STATE_TYPE: set_ui_object_state_type(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_CLEAR: set_ui_object_clear(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_TEXT: set_ui_object_text(object, read_ui_attribute_text(reader)); break;
			case UI_ATTR_ADD_TEXT: add_ui_object_text(object, read_ui_attribute_text(reader)); break;
			case UI_ATTR_TEXT_JUSTIFY: set_ui_object_text_justify(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_GRAPHIC: set_ui_object_graphic(object, read_ui_attribute_pointer(reader)); break;
			case UI_ATTR_TARGET_SCREEN:
				set_ui_object_target_screen(object, static_cast<screen *>(read_ui_attribute_pointer(reader)));
				break;
			case UI_ATTR_RGB_ALPHA_GRAPHIC:
				set_ui_object_graphic(object, read_ui_attribute_pointer(reader));
				// Must follow the set_ui_object_graphic call, whose base version stamps the type
				// as plain rgb.
				set_ui_object_graphic_type(object, UI_GRAPHIC_RGB_ALPHA);
				break;
			case UI_ATTR_MEMORY_GRAPHIC:
			{
				int width = read_ui_attribute_int(reader);
				int height = read_ui_attribute_int(reader);
				// The object owns its memory screen, so an earlier one is destroyed before its
				// pointer is replaced. The type is tested first because the same field can hold a
				// graphic that belongs to someone else.
				if (get_ui_object_graphic_type(object) == UI_GRAPHIC_MEMORY_SCREEN && get_ui_object_memory_graphic(object))
					destroy_screen(get_ui_object_memory_graphic(object));
				set_ui_object_memory_graphic(object, create_screen(width, height, 0));
				break;
			}
			case UI_ATTR_PALETTED_GRAPHIC:
				set_ui_object_paletted_graphic(object, static_cast<paletted_image *>(read_ui_attribute_pointer(reader)));
				set_ui_object_graphic_type(object, UI_GRAPHIC_PALETTED);
				break;
			case UI_ATTR_IMAGE_ZOOM: set_ui_object_image_zoom(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_IMAGE_POSITION: set_ui_object_float_pair(object, reader, set_ui_object_image_x, set_ui_object_image_y); break;
			case UI_ATTR_ADD_LIST_ITEM:
			{
				// Read in separate statements, so the type is taken from the list before the text.
				int type = read_ui_attribute_int(reader);
				const char *text = read_ui_attribute_text(reader);
				add_list_item_attribute(object, type, text);
				break;
			}
			case UI_ATTR_LIST_ITEM: set_ui_object_list_item(object, 1); break;
			case UI_ATTR_ITEM_NUMBER: set_ui_object_item_number(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_USER_PTR: set_ui_object_user_ptr(object, read_ui_attribute_pointer(reader)); break;
			case UI_ATTR_VSLIDER:
			{
				// The three values come off the list before the slider is created, so this reader
				// already stands at the next tag.
				float top = read_ui_attribute_float(reader);
				float range = read_ui_attribute_float(reader);
				float step = read_ui_attribute_float(reader);
				// Places the bar along the right edge: in a parent of 200 by 100 it starts at x
				// 178 and ends at 197, and runs from y 2 to 98. The parent's size must be set
				// earlier in the list.
				create_ui_object(UI_TYPE_VSLIDER,
					UI_ATTR_PARENT, object,
					UI_ATTR_POSITION, (double)(get_ui_object_width(object) - 22.0f), 2.0,
					UI_ATTR_SIZE, 19.0, (double)(get_ui_object_height(object) - 4.0f),
					UI_ATTR_SLIDER_TOP, (double)top,
					UI_ATTR_SLIDER_RANGE, (double)range,
					UI_ATTR_SLIDER_STEP, (double)step,
					UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE,
					UI_ATTR_FUNCTION, ui_vslider_drag_function,
					UI_ATTR_END);
				break;
			}
			case UI_ATTR_SLIDER_TOP: set_ui_object_slider_top(object, read_ui_attribute_float(reader)); break;
			case UI_ATTR_SLIDER_RANGE: set_ui_object_slider_range(object, read_ui_attribute_float(reader)); break;
			case UI_ATTR_SLIDER_STEP: set_ui_object_slider_step(object, read_ui_attribute_float(reader)); break;
			case UI_ATTR_MSLIDER:
			{
				// Same three values in the same order as for UI_ATTR_VSLIDER.
				float top = read_ui_attribute_float(reader);
				float range = read_ui_attribute_float(reader);
				float step = read_ui_attribute_float(reader);
				create_ui_object(UI_TYPE_MSLIDER,
					UI_ATTR_PARENT, object,
					UI_ATTR_POSITION, (double)get_ui_object_x(object), (double)get_ui_object_y(object),
					UI_ATTR_SIZE, (double)get_ui_object_width(object), (double)get_ui_object_height(object),
					UI_ATTR_SLIDER_TOP, (double)top,
					UI_ATTR_SLIDER_RANGE, (double)range,
					UI_ATTR_SLIDER_STEP, (double)step,
					UI_ATTR_END);
				break;
			}
			case UI_ATTR_CLOSE_BOX:
				// The tag takes no value. The box belongs to this object as a child and is
				// destroyed with it.
				create_ui_object(UI_TYPE_CLOSE_BOX,
					UI_ATTR_PARENT, object,
					UI_ATTR_FUNCTION, close_ui_object_parent_function,
					UI_ATTR_END);
				break;
			case UI_ATTR_STATE: set_ui_object_state(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_COLOUR:
			{
				int red = read_ui_attribute_int(reader);
				int green = read_ui_attribute_int(reader);
				int blue = read_ui_attribute_int(reader);
				set_ui_object_colour(object, red, green, blue);
				break;
			}
			case UI_ATTR_UNUSED_42: functions_of(object).set_unused_value(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_USER_FLAG4: set_ui_object_user_flag4(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_USER_FLAG3: set_ui_object_user_flag3(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_USER_FLAG2: set_ui_object_user_flag2(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_USER_FLAG1: set_ui_object_user_flag1(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_FONT: set_ui_object_font(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_HIGHLIGHTED_FONT: set_ui_object_highlighted_font(object, read_ui_attribute_int(reader)); break;
			case UI_ATTR_ITEM_SPACING: set_ui_object_item_spacing(object, read_ui_attribute_int(reader)); break;
			// The one regular way out; running off the end of the list is fatal in next_value.
			case UI_ATTR_END: return;
			// An unknown tag cannot be skipped, because the number of values that follow it is not
			// known.
			default: report_fatal_error("Invalid ui_object attribute = %d", tag);
		}
	}
}

// ---- creation and destruction ----

ui_object *create_ui_object_from_list(int type, const ui_attribute_value *values, int count)
{
	// Checked before the type is used to index the table and the names below.
	if (type < 0 || type >= NUM_UI_TYPES)
		report_fatal_error("Invalid ui_object type = %d", type);
	ui_object *object = take_ui_object_node();
	// The pool does not grow, so running out means that the count given to
	// initialise_ui_object_pool was too small for the screens in use.
	if (!object)
		report_fatal_error("UI: no free ui_object (all %d in use) for a %s", ui_object_pool_size, ui_object_type_names[type]);
	// The type has to be set before create runs, because the setters that create calls look up
	// their table by it.
	object->type = type;
	ui_attribute_reader reader = {values, count, 0};
	ui_type_functions[type].create(object, &reader);
	return object;
}

// Null is accepted. The destroy function runs while the type is still valid, since it dispatches
// on it; only then does the node go back to the pool, which resets the type.
void destroy_ui_object(ui_object *object)
{
	if (!object)
		return;
	functions_of(object).destroy(object);
	release_ui_object_node(object);
}

void initialise_ui_object_record(ui_object *object, ui_object_base *r)
{
	ui_object_count++;
	object->data = r;
	// A new object is visible, marked for one redraw and reacts on release, before its attributes
	// are applied.
	r->flags = UI_FLAG_DRAWABLE | (1u << UI_FLAG_REDRAW_SHIFT) | ((std::uint32_t)UI_STATE_TYPE_RELEASE << UI_FLAG_STATE_TYPE_SHIFT);
	// The record starts zeroed, so values whose unset state is not zero are filled in here; for
	// the two fonts, -1 tells finish_ui_object_fonts that no attribute set them.
	r->item_number = -1;
	r->highlighted_font = -1;
	r->font = -1;
}

// The copy belongs to the caller, who frees it with free_memory. Null stays null, while an empty
// text becomes a one-byte copy, so the two remain distinct.
char *copy_ui_object_text(const char *text)
{
	if (!text)
		return nullptr;
	std::size_t length = std::strlen(text);
	char *copy = static_cast<char *>(allocate_memory((int)length + 1));
	std::memcpy(copy, text, length + 1);
	return copy;
}

// Runs after the attributes are parsed, when -1 still means not given. The plain font is settled
// first because the highlighted one falls back to it: a list that sets only font 3 ends with 3 for
// both. The current font is taken at creation, so a later set_ui_font does not change the object.
void finish_ui_object_fonts(ui_object *object)
{
	ui_object_base *r = record(object);
	if (r->font == -1)
		r->font = get_ui_font();
	if (r->highlighted_font == -1)
		r->highlighted_font = r->font;
}

void base_create_ui_object(ui_object *object, ui_attribute_reader *reader)
{
	// The braces zero the record, so the links, text and graphic start as null. It must be
	// attached before parsing, because the base setters need it.
	initialise_ui_object_record(object, new (allocate_memory(sizeof(ui_object_base))) ui_object_base{});
	parse_ui_object_attributes(object, reader);
	finish_ui_object_fonts(object);
}

void base_destroy_ui_object(ui_object *object)
{
	ui_object_base *r = object->data;
	// An object without a record has nothing to undo, so a repeated call does no harm.
	if (!r)
		return;
	// A first child hands its place to the next sibling; for a later child the parent's pointer is
	// already right.
	if (r->parent && record(r->parent)->child == object)
		record(r->parent)->child = r->next;

	// Comes before the stack links are changed: forget_ui_object walks the screen stack and takes
	// the new top and bottom from this object's links.
	forget_ui_object(object);
	if (r->parent && r->parent->stack_head == object)
		r->parent->stack_head = object->stack_next;
	// Closes the gap in the stack, so the neighbours of an object taken from the middle point to
	// each other.
	if (object->stack_previous)
		object->stack_previous->stack_next = object->stack_next;
	if (object->stack_next)
		object->stack_next->stack_previous = object->stack_previous;
	object->stack_next = object->stack_previous = nullptr;

	// Closes the gap among the siblings, so walks over the parent's children no longer meet this
	// object.
	if (r->next)
		record(r->next)->previous = r->previous;
	if (r->previous)
		record(r->previous)->next = r->next;

	// The children go while this record is still alive, because each of them writes to its
	// parent's child pointer as it leaves. Freeing the record first would have them write to freed
	// memory.
	ui_object *child = r->child;
	while (child)
	{
		// Read before the destroy, which frees the child's record and the next pointer in it.
		ui_object *next = child->data ? child->data->next : nullptr;
		destroy_ui_object(child);
		child = next;
	}
	r->child = nullptr;

	free_memory(r->text);
	// Only a memory screen belongs to the object; other graphics are left to whoever loaded them.
	if (flag_bits(object, UI_FLAG_GRAPHIC_TYPE_MASK, UI_FLAG_GRAPHIC_TYPE_SHIFT) == UI_GRAPHIC_MEMORY_SCREEN && r->graphic)
		destroy_screen(static_cast<screen *>(r->graphic));
	free_memory(r);
	// Marks the object as gone. handle_mouse_button relies on this when it tests data after a
	// notification that may have destroyed the pressed object.
	object->data = nullptr;
	ui_object_count--;
}

void base_set_ui_object_text(ui_object *object, const char *value)
{
	ui_object_base *r = record(object);
	// The old text is freed before the new one is copied, so value must not point into the
	// object's present text; base_add_text joins in a buffer of its own for this reason.
	free_memory(r->text);
	r->text = copy_ui_object_text(value);
	// Starts at the parent rather than the object, so that the background under the old letters is
	// drawn again before the new ones.
	set_ui_object_parent_redraw_up(object);
}

// Like the tree redraw, this covers the object, the siblings after it and their descendants, so
// calling it on a child also changes the children that follow.
void base_set_ui_object_tree_flag(ui_object *object, int value)
{
	for (ui_object *o = object; o; o = record(o)->next)
	{
		set_flag(o, UI_FLAG_TREE, value);
		if (record(o)->child)
			base_set_ui_object_tree_flag(record(o)->child, value);
	}
}

// Draws an object, its children and its later siblings, each part on request. The parent gives the
// viewport and the drawing origin, while the parent's own place on the screen is shifted by the
// grandparent's virtual offset. The caller's clip rectangle is restored at the end; the drawing
// origin is not.
void draw_ui_object_tree_parts(ui_object *object, int draw_self, int draw_children, int draw_siblings)
{
	clip_rectangle_record saved = clip_rectangle;
	ui_object *parent = get_ui_object_parent(object);
	ui_object *grandparent = parent ? get_ui_object_parent(parent) : nullptr;

	// The shift that applies to the parent's own box; without a grandparent it is zero.
	float gx = grandparent ? get_ui_object_virtual_x(grandparent) : 0.0f;
	float gy = grandparent ? get_ui_object_virtual_y(grandparent) : 0.0f;
	float origin_x = 0.0f, origin_y = 0.0f;
	float px1 = 0, py1 = 0, px2 = 0, py2 = 0;
	// Example: a parent at (50, 100) of size 200 by 80, with a grandparent virtual y of -30,
	// covers y from 70 to 150 on the screen.
	if (parent)
	{
		px1 = get_ui_object_x(parent);
		py1 = get_ui_object_y(parent);
		px2 = px1 + get_ui_object_width(parent);
		py2 = py1 + get_ui_object_height(parent);
		set_ui_draw_origin(gx, gy);
		float x1 = px1, y1 = py1, x2 = px2, y2 = py2;
		// The box is clipped on a copy, because the unclipped corners are needed again for the
		// siblings. The origin is set to the grandparent's offset just before, and the same offset
		// is added to the result.
		clip_ui_rectangle(&x1, &y1, &x2, &y2);
		set_viewport(x1 + gx, y1 + gy, x2 + gx, y2 + gy);
		// Contents move with the parent's virtual offset, but the viewport does not, which makes
		// them scroll inside a fixed frame. A parent at y 100 with a virtual y of -40 gives an
		// origin of 60.
		origin_x = px1 + get_ui_object_virtual_x(parent);
		origin_y = py1 + get_ui_object_virtual_y(parent);
	}
	set_ui_draw_origin(origin_x, origin_y);

	// A hidden object takes its children with it, but its siblings are still drawn below.
	if (get_ui_object_drawable(object))
	{
		if (draw_self)
			draw_ui_object(object);
		ui_object *child = get_ui_object_child(object);
		if (draw_children && child)
			draw_ui_object_tree(child);
	}

	// Undoes the viewport narrowed for this object, so the siblings do not inherit it.
	clip_rectangle = saved;
	ui_object *next = draw_siblings ? get_ui_object_next(object) : nullptr;
	if (next)
	{
		// Drawing the children moved the origin to their own parent, so it is set again before the
		// next sibling.
		set_ui_draw_origin(origin_x, origin_y);
		if (parent)
			set_viewport(px1 + gx, py1 + gy, px2 + gx, py2 + gy);
		// The next sibling draws those after it in turn, so the recursion goes one level deeper
		// for each sibling in the list.
		draw_ui_object_tree(next);
		clip_rectangle = saved;
	}
}

void base_draw_ui_object_tree(ui_object *object)
{
	draw_ui_object_tree_parts(object, 1, 1, 1);
}

// ---- redraw helpers ----

void set_ui_object_redraw_up(ui_object *object)
{
	// An object with the clear flag shows what is behind it, so its parent must be drawn again as
	// well. The climb ends at the first object without the flag or at the root: a clear label in a
	// clear panel on a solid screen marks all three.
	ui_object *o = object;
	set_ui_object_redraw(o, 1);
	while (get_ui_object_clear(o) && get_ui_object_parent(o))
	{
		o = get_ui_object_parent(o);
		set_ui_object_redraw(o, 1);
	}
}

// For changes that can uncover the parent's surface; an object without a parent starts with
// itself.
void set_ui_object_parent_redraw_up(ui_object *object)
{
	ui_object *parent = get_ui_object_parent(object);
	set_ui_object_redraw_up(parent ? parent : object);
}

void size_ui_object_to_children(ui_object *)
{
	report_fatal_error("UI_AUTOSIZE - NOT CODED YET!");
}

// Changes the state without marking a redraw, unlike the base version of set_ui_object_state.
void set_ui_object_state_bits(ui_object *object, int value)
{
	set_flag_bits(object, UI_FLAG_STATE_MASK, 0, value);
}

// Reads the flags directly instead of through the table, so a type's own get_redraw is not asked;
// the object must have a record.
int get_ui_object_redraw_count(ui_object *object)
{
	return flag_bits(object, UI_FLAG_REDRAW_MASK, UI_FLAG_REDRAW_SHIFT);
}

void lower_ui_object_redraw_count(ui_object *object)
{
	int count = get_ui_object_redraw_count(object);
	// Stops at zero; without the test, 0 - 1 would wrap within the field and mark the object with
	// its highest count.
	if (count > 0)
		set_flag_bits(object, UI_FLAG_REDRAW_MASK, UI_FLAG_REDRAW_SHIFT, count - 1);
}

// ---- the pool ----

void initialise_ui_object_pool(int count)
{
	if (count <= 0)
		report_fatal_error("UI: object pool of %d", count);
	ui_object_pool = static_cast<ui_object *>(allocate_general_memory_block((int)sizeof(ui_object) * count));
	// Zeroed nodes have no record and no stack links, which is also the state
	// release_ui_object_node restores.
	std::memset(static_cast<void *>(ui_object_pool), 0, sizeof(ui_object) * count);
	ui_object_pool_size = count;
	for (int i = 0; i < count; i++)
	{
		// Chains the nodes in array order: with a count of 3, node 0 leads to 1, 1 to 2, and 2 to
		// null.
		ui_object_pool[i].pool_next = i + 1 < count ? &ui_object_pool[i + 1] : nullptr;
		ui_object_pool[i].pool_previous = i > 0 ? &ui_object_pool[i - 1] : nullptr;
	}
	free_ui_objects = ui_object_pool;
	used_ui_objects = nullptr;
}

void deinitialise_ui_object_pool(void)
{
	if (!ui_object_pool)
		return;
	// a destroy also takes its children off the used list
	while (used_ui_objects)
		destroy_ui_object(used_ui_objects);
	free_memory_block(ui_object_pool);
	ui_object_pool = nullptr;
	ui_object_pool_size = 0;
	free_ui_objects = used_ui_objects = nullptr;
}

// Moves the head of the free list to the head of the used list, or returns null when none is left,
// which create_ui_object_from_list turns into a fatal error.
ui_object *take_ui_object_node(void)
{
	ui_object *object = free_ui_objects;
	if (!object)
		return nullptr;
	free_ui_objects = object->pool_next;
	// The new free head must not keep a pointer back to the node that has just left the list.
	if (free_ui_objects)
		free_ui_objects->pool_previous = nullptr;
	object->pool_previous = nullptr;
	object->pool_next = used_ui_objects;
	if (used_ui_objects)
		used_ui_objects->pool_previous = object;
	used_ui_objects = object;
	return object;
}

// Expects a node on the used list whose record is already gone, since the data pointer is dropped
// here without being freed.
void release_ui_object_node(ui_object *object)
{
	object->type = UI_TYPE_NONE;
	object->data = nullptr;
	object->stack_next = object->stack_previous = nullptr;
	object->stack_head = nullptr;
	object->stack_head_depth = 0;
	object->stack_depth = 0;
	// A node without a predecessor is the head of the used list, so the head moves instead of a
	// neighbour's link.
	if (object->pool_previous)
		object->pool_previous->pool_next = object->pool_next;
	else
		used_ui_objects = object->pool_next;
	if (object->pool_next)
		object->pool_next->pool_previous = object->pool_previous;
	object->pool_previous = nullptr;
	object->pool_next = free_ui_objects;
	if (free_ui_objects)
		free_ui_objects->pool_previous = object;
	// The node released last is the next to be taken, so an old pointer to it may soon refer to a
	// different object.
	free_ui_objects = object;
}

int get_ui_object_count(void)
{
	return ui_object_count;
}

void reset_ui_object_count(void)
{
	// Sets the counter only; the objects themselves are untouched. initialise_ui_manager calls it
	// before the pool is built.
	ui_object_count = 0;
}

void check_ui_object_count(void)
{
}

// Counts by walking the free list, so the time grows with the number of free nodes.
int get_number_of_free_ui_object_nodes(void)
{
	int n = 0;
	for (ui_object *o = free_ui_objects; o; o = o->pool_next)
		n++;
	return n;
}

// ---- the tables ----

void initialise_ui_object_types(void)
{
	// Every type gets the defaults first and the base table is complete before the first overload
	// call. A type without a call below, such as the unused ones, keeps the defaults, so its
	// operations do nothing.
	for (ui_object_functions &f : ui_type_functions)
		install_defaults(f);
	install_defaults(ui_base_functions);
	install_base_set(ui_base_functions);

	overload_area_functions(UI_TYPE_AREA);
	overload_button_functions(UI_TYPE_BUTTON);
	overload_radio_button_functions(UI_TYPE_RADIO);
	overload_toggle_button_functions(UI_TYPE_TOGGLE);
	overload_text_functions(UI_TYPE_TEXT);
	overload_screen_functions(UI_TYPE_SCREEN);
	overload_close_box_functions(UI_TYPE_CLOSE_BOX);
	overload_list_box_functions(UI_TYPE_LIST_BOX);
	overload_vslider_functions(UI_TYPE_VSLIDER);
	overload_mslider_functions(UI_TYPE_MSLIDER);
	overload_clipped_area_functions(UI_TYPE_CLIPPED_AREA);
	overload_text_input_functions(UI_TYPE_TEXT_INPUT);
	overload_number_functions(UI_TYPE_NUMBER);
}

// ---- operations through the tables ----

void draw_ui_object(ui_object *o) { functions_of(o).draw(o); }
// The base version also draws the siblings after the object, not just the object and its children.
void draw_ui_object_tree(ui_object *o) { functions_of(o).draw_tree(o); }
void call_ui_object_draw_function(ui_object *o) { functions_of(o).call_draw_function(o); }
// The second argument is the notification: press, release or cancel, as sent by
// handle_mouse_button.
void notify_ui_object_left(ui_object *o, int n) { functions_of(o).notify_left(o, n); }
void notify_ui_object_right(ui_object *o, int n) { functions_of(o).notify_right(o, n); }

void set_ui_object_x(ui_object *o, float v) { functions_of(o).set_x(o, v); }
void set_ui_object_y(ui_object *o, float v) { functions_of(o).set_y(o, v); }
// With the base operations this is the sum over all parents, while set_ui_object_x takes a value
// relative to the parent.
float get_ui_object_x(ui_object *o) { return functions_of(o).get_x(o); }
float get_ui_object_y(ui_object *o) { return functions_of(o).get_y(o); }
void set_ui_object_width(ui_object *o, float v) { functions_of(o).set_width(o, v); }
void set_ui_object_height(ui_object *o, float v) { functions_of(o).set_height(o, v); }
float get_ui_object_width(ui_object *o) { return functions_of(o).get_width(o); }
float get_ui_object_height(ui_object *o) { return functions_of(o).get_height(o); }
void set_ui_object_virtual_x(ui_object *o, float v) { functions_of(o).set_virtual_x(o, v); }
void set_ui_object_virtual_y(ui_object *o, float v) { functions_of(o).set_virtual_y(o, v); }
float get_ui_object_virtual_x(ui_object *o) { return functions_of(o).get_virtual_x(o); }
float get_ui_object_virtual_y(ui_object *o) { return functions_of(o).get_virtual_y(o); }

// Where the object appears after scrolling. Its own virtual offset is left out because that moves
// its contents, not the object. An object at y 120 whose parent has a virtual y of -40 gets a box
// that starts at 80; hit_test compares the mouse with this box.
ui_screen_box get_ui_object_screen_box(ui_object *object)
{
	ui_object *parent = get_ui_object_parent(object);
	float x1 = get_ui_object_x(object) + (parent ? get_ui_object_virtual_x(parent) : 0.0f);
	float y1 = get_ui_object_y(object) + (parent ? get_ui_object_virtual_y(parent) : 0.0f);
	return {x1, y1, x1 + get_ui_object_width(object), y1 + get_ui_object_height(object)};
}
void set_ui_object_image_x(ui_object *o, float v) { functions_of(o).set_image_x(o, v); }
void set_ui_object_image_y(ui_object *o, float v) { functions_of(o).set_image_y(o, v); }
float get_ui_object_image_x(ui_object *o) { return functions_of(o).get_image_x(o); }
float get_ui_object_image_y(ui_object *o) { return functions_of(o).get_image_y(o); }
void set_ui_object_image_zoom(ui_object *o, int v) { functions_of(o).set_image_zoom(o, v); }
int get_ui_object_image_zoom(ui_object *o) { return functions_of(o).get_image_zoom(o); }

// Links the object into the parent's list of children; the next three setters in the base table
// only store a pointer.
void set_ui_object_parent(ui_object *o, ui_object *v) { functions_of(o).set_parent(o, v); }
ui_object *get_ui_object_parent(ui_object *o) { return functions_of(o).get_parent(o); }
void set_ui_object_child(ui_object *o, ui_object *v) { functions_of(o).set_child(o, v); }
ui_object *get_ui_object_child(ui_object *o) { return functions_of(o).get_child(o); }
void set_ui_object_next(ui_object *o, ui_object *v) { functions_of(o).set_next(o, v); }
ui_object *get_ui_object_next(ui_object *o) { return functions_of(o).get_next(o); }
void set_ui_object_previous(ui_object *o, ui_object *v) { functions_of(o).set_previous(o, v); }
ui_object *get_ui_object_previous(ui_object *o) { return functions_of(o).get_previous(o); }

void set_ui_object_state(ui_object *o, int v) { functions_of(o).set_state(o, v); }
int get_ui_object_state(ui_object *o) { return functions_of(o).get_state(o); }
void set_ui_object_drawable(ui_object *o, int v) { functions_of(o).set_drawable(o, v); }
int get_ui_object_drawable(ui_object *o) { return functions_of(o).get_drawable(o); }
void set_ui_object_autosize(ui_object *o, int v) { functions_of(o).set_autosize(o, v); }
int get_ui_object_autosize(ui_object *o) { return functions_of(o).get_autosize(o); }
// The base version ignores the value and marks the object together with its children.
void set_ui_object_redraw(ui_object *o, int v) { functions_of(o).set_redraw(o, v); }
int get_ui_object_redraw(ui_object *o) { return functions_of(o).get_redraw(o); }
void set_ui_object_tree_flag(ui_object *o, int v) { functions_of(o).set_tree_flag(o, v); }
int get_ui_object_tree_flag(ui_object *o) { return functions_of(o).get_tree_flag(o); }
void set_ui_object_spare_flag(ui_object *o, int v) { functions_of(o).set_spare_flag(o, v); }
int get_ui_object_spare_flag(ui_object *o) { return functions_of(o).get_spare_flag(o); }
void set_ui_object_clear(ui_object *o, int v) { functions_of(o).set_clear(o, v); }
int get_ui_object_clear(ui_object *o) { return functions_of(o).get_clear(o); }
void set_ui_object_list_item(ui_object *o, int v) { functions_of(o).set_list_item(o, v); }
int get_ui_object_list_item(ui_object *o) { return functions_of(o).get_list_item(o); }
void set_ui_object_state_type(ui_object *o, int v) { functions_of(o).set_state_type(o, v); }
int get_ui_object_state_type(ui_object *o) { return functions_of(o).get_state_type(o); }
void set_ui_object_text_justify(ui_object *o, int v) { functions_of(o).set_text_justify(o, v); }
int get_ui_object_text_justify(ui_object *o) { return functions_of(o).get_text_justify(o); }
void set_ui_object_graphic_type(ui_object *o, int v) { functions_of(o).set_graphic_type(o, v); }
int get_ui_object_graphic_type(ui_object *o) { return functions_of(o).get_graphic_type(o); }
void set_ui_object_user_flag1(ui_object *o, int v) { functions_of(o).set_user_flag1(o, v); }
int get_ui_object_user_flag1(ui_object *o) { return functions_of(o).get_user_flag1(o); }
void set_ui_object_user_flag2(ui_object *o, int v) { functions_of(o).set_user_flag2(o, v); }
int get_ui_object_user_flag2(ui_object *o) { return functions_of(o).get_user_flag2(o); }
void set_ui_object_user_flag3(ui_object *o, int v) { functions_of(o).set_user_flag3(o, v); }
int get_ui_object_user_flag3(ui_object *o) { return functions_of(o).get_user_flag3(o); }
void set_ui_object_user_flag4(ui_object *o, int v) { functions_of(o).set_user_flag4(o, v); }
int get_ui_object_user_flag4(ui_object *o) { return functions_of(o).get_user_flag4(o); }
// Reaches the object's later siblings too, and takes marks away when the value is 0.
void set_ui_object_tree_redraw(ui_object *o, int v) { functions_of(o).set_tree_redraw(o, v); }

void set_ui_object_spare_value(ui_object *o, int v) { functions_of(o).set_spare_value(o, v); }
int get_ui_object_spare_value(ui_object *o) { return functions_of(o).get_spare_value(o); }
void set_ui_object_item_number(ui_object *o, int v) { functions_of(o).set_item_number(o, v); }
int get_ui_object_item_number(ui_object *o) { return functions_of(o).get_item_number(o); }
void set_ui_object_user_ptr(ui_object *o, void *v) { functions_of(o).set_user_ptr(o, v); }
void *get_ui_object_user_ptr(ui_object *o) { return functions_of(o).get_user_ptr(o); }
void set_ui_object_font(ui_object *o, int v) { functions_of(o).set_font(o, v); }
int get_ui_object_font(ui_object *o) { return functions_of(o).get_font(o); }
void set_ui_object_highlighted_font(ui_object *o, int v) { functions_of(o).set_highlighted_font(o, v); }
int get_ui_object_highlighted_font(ui_object *o) { return functions_of(o).get_highlighted_font(o); }
// The base version keeps a copy, so the caller's text may be freed or changed afterwards.
void set_ui_object_text(ui_object *o, const char *v) { functions_of(o).set_text(o, v); }
const char *get_ui_object_text(ui_object *o) { return functions_of(o).get_text(o); }
void add_ui_object_text(ui_object *o, const char *v) { functions_of(o).add_text(o, v); }
void set_ui_object_target_screen(ui_object *o, screen *v) { functions_of(o).set_target_screen(o, v); }
screen *get_ui_object_target_screen(ui_object *o) { return functions_of(o).get_target_screen(o); }
void set_ui_object_function(ui_object *o, ui_function v) { functions_of(o).set_function(o, v); }
ui_function get_ui_object_function(ui_object *o) { return functions_of(o).get_function(o); }
void set_ui_object_right_function(ui_object *o, ui_function v) { functions_of(o).set_right_function(o, v); }
ui_function get_ui_object_right_function(ui_object *o) { return functions_of(o).get_right_function(o); }
void set_ui_object_draw_function(ui_object *o, ui_draw_function v) { functions_of(o).set_draw_function(o, v); }
ui_draw_function get_ui_object_draw_function(ui_object *o) { return functions_of(o).get_draw_function(o); }
void set_ui_object_colour(ui_object *o, int r, int g, int b) { functions_of(o).set_colour(o, r, g, b); }
// The default returns null, so a caller must be ready for a type that keeps no colour.
std::uint8_t *get_ui_object_colour(ui_object *o) { return functions_of(o).get_colour(o); }
void set_ui_object_item_spacing(ui_object *o, int v) { functions_of(o).set_item_spacing(o, v); }

void set_ui_object_graphic(ui_object *o, void *v) { functions_of(o).set_graphic(o, v); }
// With the base operations the object takes over the screen and destroys it at its own end.
void set_ui_object_memory_graphic(ui_object *o, screen *v) { functions_of(o).set_memory_graphic(o, v); }
void set_ui_object_paletted_graphic(ui_object *o, paletted_image *v) { functions_of(o).set_paletted_graphic(o, v); }
void *get_ui_object_graphic(ui_object *o) { return functions_of(o).get_graphic(o); }
screen *get_ui_object_memory_graphic(ui_object *o) { return functions_of(o).get_memory_graphic(o); }
paletted_image *get_ui_object_paletted_graphic(ui_object *o) { return functions_of(o).get_paletted_graphic(o); }

// The slider values have no base version: on a type that does not supply them, the setters do
// nothing and the getters return 0.
void set_ui_object_slider_top(ui_object *o, float v) { functions_of(o).set_slider_top(o, v); }
float get_ui_object_slider_top(ui_object *o) { return functions_of(o).get_slider_top(o); }
void set_ui_object_slider_range(ui_object *o, float v) { functions_of(o).set_slider_range(o, v); }
float get_ui_object_slider_range(ui_object *o) { return functions_of(o).get_slider_range(o); }
void set_ui_object_slider_step(ui_object *o, float v) { functions_of(o).set_slider_step(o, v); }
float get_ui_object_slider_step(ui_object *o) { return functions_of(o).get_slider_step(o); }
