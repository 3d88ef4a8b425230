/*
 * Declares tree nodes whose behaviour is chosen at run time by a type number. That number picks a
 * row of ui_type_functions, and the node's data pointer leads to a record whose first part is
 * ui_object_base, whatever the type adds after it. create_ui_object wraps its arguments as tagged
 * values, and the type's create function reads them through a ui_attribute_reader. Rows are filled
 * by copying ui_base_functions and then replacing single entries, so the base set has to be
 * complete before the types register, and the types have to register before objects are made.
 * Drawing, notification and property access then go through the object's row.
 */
#pragma once
// User-interface objects: pooled nodes of a type that own a type record. Objects form
// trees under screens; every operation goes through the function table of its type.
// Objects are made from attribute lists: a tag, its values, ..., UI_ATTR_END.

#include <array>
#include <cstdint>
#include <cstddef>
#include <type_traits>

// Forward declarations are enough here because these types appear only behind pointers.
struct screen;
struct paletted_image;
struct ui_object;

// The values index ui_type_functions, so their order matters. find_ui_object_slider also tests a
// range, from UI_TYPE_VSLIDER (8) to UI_TYPE_MSLIDER (11), so a new type placed between those two
// would be taken for a slider.
enum ui_object_types
{
	UI_TYPE_NONE,
	UI_TYPE_AREA,
	UI_TYPE_BUTTON,
	UI_TYPE_RADIO,
	UI_TYPE_TOGGLE,
	UI_TYPE_TEXT,
	UI_TYPE_SCREEN,
	UI_TYPE_CLOSE_BOX,
	UI_TYPE_VSLIDER,
	UI_TYPE_UNUSED_9,
	UI_TYPE_UNUSED_10,
	UI_TYPE_MSLIDER,
	UI_TYPE_UNUSED_12,
	UI_TYPE_LIST_BOX,
	UI_TYPE_UNUSED_14,
	UI_TYPE_CLIPPED_AREA,
	UI_TYPE_TEXT_INPUT,
	UI_TYPE_NUMBER,
	NUM_UI_TYPES
};

// One entry longer than the enum, as are the other name arrays below. Adding a value to an enum
// changes the array's size, so the names have to be extended in the same order.
extern const char *ui_object_type_names[NUM_UI_TYPES + 1];

// The notes beside the tags list the values that follow each one in a list. Some names carry their
// own number, such as UI_ATTR_UNUSED_42, so a tag inserted above them would shift the values away
// from the names.
enum ui_object_attributes
{
	UI_ATTR_POSITION,            // x, y
	UI_ATTR_SIZE,                // width, height
	UI_ATTR_VIRTUAL_POSITION,    // x, y
	UI_ATTR_DRAWABLE,
	UI_ATTR_AUTOSIZE,
	UI_ATTR_REDRAW,
	UI_ATTR_TREE_FLAG,
	UI_ATTR_SPARE_FLAG,
	UI_ATTR_SPARE_VALUE,
	UI_ATTR_PARENT,
	UI_ATTR_CHILD,
	UI_ATTR_NEXT,
	UI_ATTR_PREVIOUS,
	UI_ATTR_FUNCTION,
	UI_ATTR_RIGHT_FUNCTION,
	UI_ATTR_DRAW_FUNCTION,
	UI_ATTR_STATE_TYPE,
	UI_ATTR_CLEAR,
	UI_ATTR_TEXT,
	UI_ATTR_ADD_TEXT,
	UI_ATTR_TEXT_JUSTIFY,
	UI_ATTR_GRAPHIC,
	UI_ATTR_TARGET_SCREEN,
	UI_ATTR_RGB_ALPHA_GRAPHIC,
	UI_ATTR_MEMORY_GRAPHIC,      // width, height
	UI_ATTR_PALETTED_GRAPHIC,
	UI_ATTR_IMAGE_ZOOM,
	UI_ATTR_IMAGE_POSITION,      // x, y
	UI_ATTR_ADD_LIST_ITEM,       // type, text
	UI_ATTR_LIST_ITEM,           // no value
	UI_ATTR_ITEM_NUMBER,
	UI_ATTR_USER_PTR,
	UI_ATTR_VSLIDER,             // top, range, step
	UI_ATTR_SLIDER_TOP,
	UI_ATTR_SLIDER_RANGE,
	UI_ATTR_SLIDER_STEP,
	UI_ATTR_INVALID_36,
	UI_ATTR_INVALID_37,
	UI_ATTR_MSLIDER,             // top, range, step
	UI_ATTR_CLOSE_BOX,           // no value
	UI_ATTR_STATE,
	UI_ATTR_COLOUR,              // red, green, blue
	UI_ATTR_UNUSED_42,
	UI_ATTR_USER_FLAG4,
	UI_ATTR_USER_FLAG3,
	UI_ATTR_USER_FLAG2,
	UI_ATTR_USER_FLAG1,
	UI_ATTR_FONT,
	UI_ATTR_HIGHLIGHTED_FONT,
	UI_ATTR_ITEM_SPACING,
	// A tag reaches the reader as a UI_VALUE_INT, just like an ordinary integer value. Nothing but
	// position tells them apart, so a tag given too few or too many values makes the following
	// entries be read in the wrong role.
	UI_ATTR_END,
	NUM_UI_ATTRS
};

extern const char *ui_object_attribute_names[NUM_UI_ATTRS + 1];

// The first three values have to stay equal to UI_NOTIFY_CANCEL, UI_NOTIFY_RELEASE and
// UI_NOTIFY_PRESS (0, 1, 2), because ui_state_type_accepts compares the two enums directly.
enum ui_object_state_types
{
	UI_STATE_TYPE_CANCEL,
	UI_STATE_TYPE_RELEASE,
	UI_STATE_TYPE_PRESS,
	UI_STATE_TYPE_PRESS_OR_RELEASE,
	UI_STATE_TYPE_SCREEN,
	NUM_UI_STATE_TYPES
};

extern const char *ui_object_state_type_names[NUM_UI_STATE_TYPES + 1];

// What the mouse handlers pass to an object: press, release over it, or cancel.
enum ui_notifications
{
	UI_NOTIFY_CANCEL,
	UI_NOTIFY_RELEASE,
	UI_NOTIFY_PRESS,
	NUM_UI_NOTIFICATIONS
};

extern const char *ui_notification_names[NUM_UI_NOTIFICATIONS + 1];

// Kept in a three-bit field of the flags word, which has room for the values 0 to 7. The type says
// how the record's untyped graphic pointer is to be read, so the two have to change together.
enum ui_graphic_types
{
	UI_GRAPHIC_NONE,
	UI_GRAPHIC_RGB,
	UI_GRAPHIC_MEMORY_SCREEN,
	UI_GRAPHIC_RGB_ALPHA,
	UI_GRAPHIC_PALETTED,
	NUM_UI_GRAPHIC_TYPES
};

extern const char *ui_graphic_type_names[NUM_UI_GRAPHIC_TYPES + 1];

// Nine values in a four-bit field of the flags word, which could hold up to 16.
enum ui_text_justifications
{
	UI_JUSTIFY_CENTRE,
	UI_JUSTIFY_LEFT,
	UI_JUSTIFY_RIGHT,
	UI_JUSTIFY_CENTRE_TOP,
	UI_JUSTIFY_LEFT_TOP,
	UI_JUSTIFY_RIGHT_TOP,
	UI_JUSTIFY_CENTRE_BOTTOM,
	UI_JUSTIFY_LEFT_BOTTOM,
	UI_JUSTIFY_RIGHT_BOTTOM,
	NUM_UI_JUSTIFICATIONS
};

extern const char *ui_text_justification_names[NUM_UI_JUSTIFICATIONS + 1];

// The flags word of the base record.
enum
{
	// Two bits, so a state is between 0 and 3. A larger value written without masking would spill
	// into UI_FLAG_DRAWABLE.
	UI_FLAG_STATE_MASK = 0x3,
	UI_FLAG_DRAWABLE = 1 << 2,
	UI_FLAG_AUTOSIZE = 1 << 3,
	// An eight-bit counter in bits 4 to 11, with a largest value of 255. It is a count and not a
	// flag, so it has to be shifted down before it is compared: a count of 2 is stored as 0x20.
	UI_FLAG_REDRAW_SHIFT = 4,
	UI_FLAG_REDRAW_MASK = 0xff << UI_FLAG_REDRAW_SHIFT,
	UI_FLAG_TREE = 1 << 12,
	UI_FLAG_SPARE = 1 << 13,
	UI_FLAG_CLEAR = 1 << 14,
	UI_FLAG_LIST_ITEM = 1 << 15,
	// The field covers bits 17 to 19. Bit 16, between it and UI_FLAG_LIST_ITEM, has no name here.
	UI_FLAG_GRAPHIC_TYPE_SHIFT = 17,
	UI_FLAG_GRAPHIC_TYPE_MASK = 0x7 << UI_FLAG_GRAPHIC_TYPE_SHIFT,
	// Bits 20 to 23. With the justification in bits 24 to 27 and the four user flags in bits 28 to
	// 31, the upper part of the word is full.
	UI_FLAG_STATE_TYPE_SHIFT = 20,
	UI_FLAG_STATE_TYPE_MASK = 0xf << UI_FLAG_STATE_TYPE_SHIFT,
	UI_FLAG_JUSTIFY_SHIFT = 24,
	UI_FLAG_JUSTIFY_MASK = 0xf << UI_FLAG_JUSTIFY_SHIFT,
	UI_FLAG_USER_FLAG4 = 1 << 28,
	UI_FLAG_USER_FLAG3 = 1 << 29,
	UI_FLAG_USER_FLAG2 = 1 << 30,
};
// Stands apart from the enum because bit 31 does not fit a positive 32-bit int. As an unsigned
// constant it combines with the flags word without a sign conversion.
constexpr std::uint32_t UI_FLAG_USER_FLAG1 = 1u << 31;

enum
{
	UI_REDRAW_COUNT = 2,          // one draw into each buffer of the flip chain
	UI_DEFAULT_OBJECT_COUNT = 2000,
};

using ui_function = void (*)(ui_object *object, int argument);
using ui_draw_function = void (*)(ui_object *object);
// A screen's function, called on entering it with the address of its creation count.
using ui_screen_function = void (*)(ui_object *screen_object, int *creation_count);

// The record every type record begins with.
struct ui_object_base
{
	// Raw stored values. The getters for position return absolute coordinates, so code that needs
	// a place on the screen should call get_ui_object_x or get_ui_object_screen_box and not read
	// these fields.
	float x, y;
	float width, height;
	float image_x, image_y;
	int image_zoom;
	// The scroll offset that the sliders move. scroll_ui_object keeps the vertical one between
	// minus the slider's range and its top.
	float virtual_x, virtual_y;
	int spare_value;
	// The four tree links. An object has one child pointer, and further children hang from that
	// child through next. Sliders depend on this order, since what they scroll is whatever comes
	// next after them.
	ui_object *parent;
	ui_object *child;
	ui_object *next;
	ui_object *previous;
	// Several small fields share this word, so a change to one has to mask its own bits and leave
	// the others as they are.
	std::uint32_t flags;
	int item_number;
	void *user_ptr;
	int highlighted_font;
	int font;
	char *text;
	// One pointer for several kinds of picture. The graphic type bits in flags tell which kind it
	// is, and draw_clipped_area checks both the pointer and the type before it reads the memory as
	// an RGB graphic.
	void *graphic;
	ui_function function;
	ui_function right_function;
	ui_draw_function draw_function;
	screen *target_screen;
};

// The node is the same size for each type, which lets one pool serve them all. What differs
// between types lives in the separate record behind data.
struct ui_object
{
	int type;
	// Points to the base part of a possibly larger record. A type's own functions cast it back
	// down, as slider_record does, which is valid only if that type's create function made the
	// record.
	ui_object_base *data;
	// The pool's links are separate from the tree links in the record, so a node's place in the
	// pool does not depend on where it hangs in a tree.
	ui_object *pool_next;
	ui_object *pool_previous;
	// Also used for the pages of a clipped area. A node has one pair of stack links, so it can be
	// on one stack at a time.
	ui_object *stack_next;       // the screen below
	ui_object *stack_previous;   // the screen above
	// Position counted from the bottom of the stack. For clipped areas it is the count before the
	// push, so the first page gets 0 and the second gets 1.
	std::int16_t stack_depth;
	// the clipped area's own stack of objects
	ui_object *stack_head;
	// Number of pages now on the stack. A push raises it and a pop lowers it, so it has to change
	// together with stack_head.
	int stack_head_depth;
};

// ---- attribute lists ----

// One value of an attribute list, with the kind it was given as, so that the reader
// takes each value as what it is whatever the width of ints and pointers.
enum ui_attribute_value_kinds
{
	UI_VALUE_INT,
	UI_VALUE_FLOAT,
	UI_VALUE_TEXT,
	UI_VALUE_OBJECT,
	UI_VALUE_POINTER,
	UI_VALUE_FUNCTION,
	UI_VALUE_DRAW_FUNCTION,
	UI_VALUE_SCREEN_FUNCTION,
	UI_VALUE_NULL,
	NUM_UI_VALUE_KINDS
};

extern const char *ui_attribute_value_kind_names[NUM_UI_VALUE_KINDS + 1];

struct ui_attribute_value
{
	// Tells which union member is live. Reading another member would reinterpret its bytes, so the
	// kind has to be checked first.
	int kind;
	union
	{
		int i;
		// Floats are widened to double, so a list may mix both and the reader meets a single
		// floating kind.
		double f;
		const char *text;
		ui_object *object;
		void *pointer;
		ui_function function;
		ui_draw_function draw_function;
		ui_screen_function screen_function;
	};

	// Takes integers, bool and enums, so tags and plain numbers share one constructor. The value
	// is cast to int, so a 64-bit integer beyond the range of int does not survive. Floating types
	// are shut out here and have constructors of their own.
	template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
	ui_attribute_value(T value) : kind(UI_VALUE_INT), i((int)value) {}
	ui_attribute_value(double value) : kind(UI_VALUE_FLOAT), f(value) {}
	ui_attribute_value(float value) : kind(UI_VALUE_FLOAT), f(value) {}
	ui_attribute_value(const char *value) : kind(UI_VALUE_TEXT), text(value) {}
	// Needed although the const version exists: for a plain char pointer the pointer template
	// below would be the closer match, and the text would arrive as UI_VALUE_POINTER.
	ui_attribute_value(char *value) : kind(UI_VALUE_TEXT), text(value) {}
	ui_attribute_value(ui_object *value) : kind(UI_VALUE_OBJECT), object(value) {}
	// The three function constructors match exact signatures. A function with another parameter
	// list fits none of them, nor the pointer template, so the mistake shows up when compiling.
	ui_attribute_value(ui_function value) : kind(UI_VALUE_FUNCTION), function(value) {}
	ui_attribute_value(ui_draw_function value) : kind(UI_VALUE_DRAW_FUNCTION), draw_function(value) {}
	ui_attribute_value(ui_screen_function value) : kind(UI_VALUE_SCREEN_FUNCTION), screen_function(value) {}
	// A bare nullptr would otherwise be ambiguous between the pointer constructors. A null held in
	// a typed variable does not come here: a null ui_object pointer still gets the kind
	// UI_VALUE_OBJECT.
	ui_attribute_value(std::nullptr_t) : kind(UI_VALUE_NULL), pointer(nullptr) {}
	// Catches the remaining data pointers, such as screen or paletted_image. Their type and
	// constness are dropped, so only the preceding tag tells the reader what to cast the pointer
	// back to. Function pointers are excluded so that they are not turned into data pointers.
	template <typename T, std::enable_if_t<!std::is_function_v<T>, int> = 0>
	ui_attribute_value(T *value) : kind(UI_VALUE_POINTER), pointer((void *)value) {}
};

// The list being read: every read is checked against its end and the value's kind.
struct ui_attribute_reader
{
	// Borrowed, not copied. For a list made by create_ui_object the array lives only until that
	// call returns, so a reader must not be kept after creation.
	const ui_attribute_value *values;
	int count;
	// Index of the next value. The parser and a type's create function share one reader by
	// pointer, so whatever one of them consumes is gone for the other.
	int position;
};

int read_ui_attribute_int(ui_attribute_reader *reader);
// Whole numbers meant as coordinates need care, because an int or enum argument arrives as
// UI_VALUE_INT. That is why the sliders cast SLIDER_ARROW_SIZE to double when they size their
// arrows.
float read_ui_attribute_float(ui_attribute_reader *reader);
const char *read_ui_attribute_text(ui_attribute_reader *reader);
ui_object *read_ui_attribute_object(ui_attribute_reader *reader);
void *read_ui_attribute_pointer(ui_attribute_reader *reader);
ui_function read_ui_attribute_function(ui_attribute_reader *reader);
ui_draw_function read_ui_attribute_draw_function(ui_attribute_reader *reader);

// An exhausted pool is fatal: no caller could go on without its object.
ui_object *create_ui_object_from_list(int type, const ui_attribute_value *values, int count);

// Arguments are taken by value, so string literals and function names decay to pointers before
// they are wrapped. For example, UI_ATTR_POSITION, 2.0, 2.0, UI_ATTR_END becomes four values of
// the kinds int, float, float, int. The type is passed on its own and is not part of the list.
template <typename... Args>
ui_object *create_ui_object(int type, Args... args)
{
	// Sized from the argument count, since ui_attribute_value has no default constructor and spare
	// elements could not exist. The array is a local, which is long enough because the list is
	// read during the call below.
	const std::array<ui_attribute_value, sizeof...(Args)> list = {ui_attribute_value(args)...};
	return create_ui_object_from_list(type, list.data(), (int)list.size());
}

void destroy_ui_object(ui_object *object);
void parse_ui_object_attributes(ui_object *object, ui_attribute_reader *reader);

// ---- the pool ----

void initialise_ui_object_pool(int count);
void deinitialise_ui_object_pool(void);
ui_object *take_ui_object_node(void);
void release_ui_object_node(ui_object *object);
int get_ui_object_count(void);
void reset_ui_object_count(void);
void check_ui_object_count(void);
int get_number_of_free_ui_object_nodes(void);

// ---- the function tables ----

struct ui_object_functions
{
	// life and drawing
	void (*create)(ui_object *object, ui_attribute_reader *reader);
	void (*destroy)(ui_object *object);
	// Draws the object alone. Children and siblings are the business of draw_tree.
	void (*draw)(ui_object *object);
	// Draws the object, its children and then the siblings after it. A type that replaces this has
	// to go on to the next sibling itself, or the rest of the chain is not drawn.
	void (*draw_tree)(ui_object *object);
	void (*call_draw_function)(ui_object *object);
	void (*notify_left)(ui_object *object, int notification);
	void (*notify_right)(ui_object *object, int notification);

	// geometry
	void (*set_x)(ui_object *object, float value);
	void (*set_y)(ui_object *object, float value);
	float (*get_x)(ui_object *object);
	float (*get_y)(ui_object *object);
	void (*set_width)(ui_object *object, float value);
	void (*set_height)(ui_object *object, float value);
	float (*get_width)(ui_object *object);
	float (*get_height)(ui_object *object);
	void (*set_virtual_x)(ui_object *object, float value);
	void (*set_virtual_y)(ui_object *object, float value);
	float (*get_virtual_x)(ui_object *object);
	float (*get_virtual_y)(ui_object *object);
	void (*set_image_x)(ui_object *object, float value);
	void (*set_image_y)(ui_object *object, float value);
	float (*get_image_x)(ui_object *object);
	float (*get_image_y)(ui_object *object);
	void (*set_image_zoom)(ui_object *object, int value);
	int (*get_image_zoom)(ui_object *object);

	// links
	void (*set_parent)(ui_object *object, ui_object *value);
	ui_object *(*get_parent)(ui_object *object);
	void (*set_child)(ui_object *object, ui_object *value);
	ui_object *(*get_child)(ui_object *object);
	void (*set_next)(ui_object *object, ui_object *value);
	ui_object *(*get_next)(ui_object *object);
	void (*set_previous)(ui_object *object, ui_object *value);
	ui_object *(*get_previous)(ui_object *object);

	// flags
	void (*set_state)(ui_object *object, int value);
	int (*get_state)(ui_object *object);
	void (*set_drawable)(ui_object *object, int value);
	int (*get_drawable)(ui_object *object);
	void (*set_autosize)(ui_object *object, int value);
	int (*get_autosize)(ui_object *object);
	void (*set_redraw)(ui_object *object, int value);
	int (*get_redraw)(ui_object *object);
	// More than a bit setter for some types: the mslider replaces it to start and stop following
	// the mouse, so writing the bit directly would skip that.
	void (*set_tree_flag)(ui_object *object, int value);
	int (*get_tree_flag)(ui_object *object);
	void (*set_spare_flag)(ui_object *object, int value);
	int (*get_spare_flag)(ui_object *object);
	void (*set_clear)(ui_object *object, int value);
	int (*get_clear)(ui_object *object);
	void (*set_list_item)(ui_object *object, int value);
	int (*get_list_item)(ui_object *object);
	void (*set_state_type)(ui_object *object, int value);
	int (*get_state_type)(ui_object *object);
	void (*set_text_justify)(ui_object *object, int value);
	int (*get_text_justify)(ui_object *object);
	void (*set_graphic_type)(ui_object *object, int value);
	int (*get_graphic_type)(ui_object *object);
	void (*set_user_flag1)(ui_object *object, int value);
	int (*get_user_flag1)(ui_object *object);
	void (*set_user_flag2)(ui_object *object, int value);
	int (*get_user_flag2)(ui_object *object);
	void (*set_user_flag3)(ui_object *object, int value);
	int (*get_user_flag3)(ui_object *object);
	void (*set_user_flag4)(ui_object *object, int value);
	int (*get_user_flag4)(ui_object *object);
	void (*set_tree_redraw)(ui_object *object, int value);

	// values
	void (*set_spare_value)(ui_object *object, int value);
	int (*get_spare_value)(ui_object *object);
	void (*set_item_number)(ui_object *object, int value);
	int (*get_item_number)(ui_object *object);
	void (*set_user_ptr)(ui_object *object, void *value);
	void *(*get_user_ptr)(ui_object *object);
	void (*set_font)(ui_object *object, int value);
	int (*get_font)(ui_object *object);
	void (*set_highlighted_font)(ui_object *object, int value);
	int (*get_highlighted_font)(ui_object *object);
	void (*set_text)(ui_object *object, const char *value);
	const char *(*get_text)(ui_object *object);
	void (*add_text)(ui_object *object, const char *value);
	void (*set_target_screen)(ui_object *object, screen *value);
	screen *(*get_target_screen)(ui_object *object);
	void (*set_function)(ui_object *object, ui_function value);
	ui_function (*get_function)(ui_object *object);
	void (*set_right_function)(ui_object *object, ui_function value);
	ui_function (*get_right_function)(ui_object *object);
	void (*set_draw_function)(ui_object *object, ui_draw_function value);
	ui_draw_function (*get_draw_function)(ui_object *object);
	void (*set_colour)(ui_object *object, int red, int green, int blue);
	std::uint8_t *(*get_colour)(ui_object *object);
	void (*set_item_spacing)(ui_object *object, int value);

	// graphics
	void (*set_graphic)(ui_object *object, void *value);
	void (*set_memory_graphic)(ui_object *object, screen *value);
	void (*set_paletted_graphic)(ui_object *object, paletted_image *value);
	void *(*get_graphic)(ui_object *object);
	screen *(*get_memory_graphic)(ui_object *object);
	paletted_image *(*get_paletted_graphic)(ui_object *object);

	// sliders
	void (*set_slider_top)(ui_object *object, float value);
	float (*get_slider_top)(ui_object *object);
	void (*set_slider_range)(ui_object *object, float value);
	float (*get_slider_range)(ui_object *object);
	void (*set_slider_step)(ui_object *object, float value);
	float (*get_slider_step)(ui_object *object);

	// no type provides these
	void (*set_unused_value)(ui_object *object, int value);
	int (*get_unused_value)(ui_object *object);
	void (*unused_operation)(ui_object *object);
};

// One row for each type value, including the unused ones. Rows are writable and are indexed by
// object->type without a range check at registration.
extern ui_object_functions ui_type_functions[NUM_UI_TYPES];
// The base type's set, which every registered type starts from.
extern ui_object_functions ui_base_functions;

// Has to run before objects are created or used, because it fills the rows that the operations
// below call through.
void initialise_ui_object_types(void);

// ---- operations through the tables ----

void draw_ui_object(ui_object *object);
void draw_ui_object_tree(ui_object *object);
void call_ui_object_draw_function(ui_object *object);
void notify_ui_object_left(ui_object *object, int notification);
void notify_ui_object_right(ui_object *object, int notification);

void set_ui_object_x(ui_object *object, float value);
void set_ui_object_y(ui_object *object, float value);
float get_ui_object_x(ui_object *object);   // absolute
float get_ui_object_y(ui_object *object);
void set_ui_object_width(ui_object *object, float value);
void set_ui_object_height(ui_object *object, float value);
float get_ui_object_width(ui_object *object);
float get_ui_object_height(ui_object *object);
void set_ui_object_virtual_x(ui_object *object, float value);
void set_ui_object_virtual_y(ui_object *object, float value);
float get_ui_object_virtual_x(ui_object *object);   // absolute
float get_ui_object_virtual_y(ui_object *object);
// Where the object stands on the screen: its place moved by its parent's scroll.
struct ui_screen_box
{
	// Left, top, right and bottom edges. Drawing calls that work relative to the current drawing
	// origin need that origin subtracted first, as draw_vslider does.
	float x1, y1, x2, y2;
};
ui_screen_box get_ui_object_screen_box(ui_object *object);
void set_ui_object_image_x(ui_object *object, float value);
void set_ui_object_image_y(ui_object *object, float value);
float get_ui_object_image_x(ui_object *object);
float get_ui_object_image_y(ui_object *object);
void set_ui_object_image_zoom(ui_object *object, int value);
int get_ui_object_image_zoom(ui_object *object);

void set_ui_object_parent(ui_object *object, ui_object *value);
ui_object *get_ui_object_parent(ui_object *object);
void set_ui_object_child(ui_object *object, ui_object *value);
ui_object *get_ui_object_child(ui_object *object);
void set_ui_object_next(ui_object *object, ui_object *value);
ui_object *get_ui_object_next(ui_object *object);
void set_ui_object_previous(ui_object *object, ui_object *value);
ui_object *get_ui_object_previous(ui_object *object);

void set_ui_object_state(ui_object *object, int value);
int get_ui_object_state(ui_object *object);
void set_ui_object_drawable(ui_object *object, int value);
int get_ui_object_drawable(ui_object *object);
void set_ui_object_autosize(ui_object *object, int value);
int get_ui_object_autosize(ui_object *object);
void set_ui_object_redraw(ui_object *object, int value);
int get_ui_object_redraw(ui_object *object);   // the redraw count
void set_ui_object_tree_flag(ui_object *object, int value);
int get_ui_object_tree_flag(ui_object *object);
void set_ui_object_spare_flag(ui_object *object, int value);
int get_ui_object_spare_flag(ui_object *object);
void set_ui_object_clear(ui_object *object, int value);
int get_ui_object_clear(ui_object *object);
void set_ui_object_list_item(ui_object *object, int value);
int get_ui_object_list_item(ui_object *object);
void set_ui_object_state_type(ui_object *object, int value);
int get_ui_object_state_type(ui_object *object);
void set_ui_object_text_justify(ui_object *object, int value);
int get_ui_object_text_justify(ui_object *object);
void set_ui_object_graphic_type(ui_object *object, int value);
int get_ui_object_graphic_type(ui_object *object);
void set_ui_object_user_flag1(ui_object *object, int value);
int get_ui_object_user_flag1(ui_object *object);
void set_ui_object_user_flag2(ui_object *object, int value);
int get_ui_object_user_flag2(ui_object *object);
void set_ui_object_user_flag3(ui_object *object, int value);
int get_ui_object_user_flag3(ui_object *object);
void set_ui_object_user_flag4(ui_object *object, int value);
int get_ui_object_user_flag4(ui_object *object);
void set_ui_object_tree_redraw(ui_object *object, int value);

void set_ui_object_spare_value(ui_object *object, int value);
int get_ui_object_spare_value(ui_object *object);
void set_ui_object_item_number(ui_object *object, int value);
int get_ui_object_item_number(ui_object *object);
void set_ui_object_user_ptr(ui_object *object, void *value);
void *get_ui_object_user_ptr(ui_object *object);
void set_ui_object_font(ui_object *object, int value);
int get_ui_object_font(ui_object *object);
void set_ui_object_highlighted_font(ui_object *object, int value);
int get_ui_object_highlighted_font(ui_object *object);
void set_ui_object_text(ui_object *object, const char *value);
const char *get_ui_object_text(ui_object *object);
void add_ui_object_text(ui_object *object, const char *value);
void set_ui_object_target_screen(ui_object *object, screen *value);
screen *get_ui_object_target_screen(ui_object *object);
void set_ui_object_function(ui_object *object, ui_function value);
ui_function get_ui_object_function(ui_object *object);
void set_ui_object_right_function(ui_object *object, ui_function value);
ui_function get_ui_object_right_function(ui_object *object);
void set_ui_object_draw_function(ui_object *object, ui_draw_function value);
ui_draw_function get_ui_object_draw_function(ui_object *object);
void set_ui_object_colour(ui_object *object, int red, int green, int blue);
std::uint8_t *get_ui_object_colour(ui_object *object);
void set_ui_object_item_spacing(ui_object *object, int value);

void set_ui_object_graphic(ui_object *object, void *value);
void set_ui_object_memory_graphic(ui_object *object, screen *value);
void set_ui_object_paletted_graphic(ui_object *object, paletted_image *value);
void *get_ui_object_graphic(ui_object *object);
screen *get_ui_object_memory_graphic(ui_object *object);
paletted_image *get_ui_object_paletted_graphic(ui_object *object);

void set_ui_object_slider_top(ui_object *object, float value);
float get_ui_object_slider_top(ui_object *object);
void set_ui_object_slider_range(ui_object *object, float value);
float get_ui_object_slider_range(ui_object *object);
void set_ui_object_slider_step(ui_object *object, float value);
float get_ui_object_slider_step(ui_object *object);

// ---- shared helpers of the types ----

// Redraws the object, and its parent for as long as the object reached is clear.
void set_ui_object_redraw_up(ui_object *object);
// The same starting from the parent (from the object itself without one).
void set_ui_object_parent_redraw_up(ui_object *object);
void size_ui_object_to_children(ui_object *object);
// The state bits alone, without the type's state logic or a redraw.
void set_ui_object_state_bits(ui_object *object, int value);
// Draw functions leave early when this is 0. draw_clipped_area pairs it with
// lower_ui_object_redraw_count at the end, so a count of 2 gives two drawn passes and then silence
// until a redraw is asked for again.
int get_ui_object_redraw_count(ui_object *object);
void lower_ui_object_redraw_count(ui_object *object);

// The base operations, for types that extend them. A type's create makes its record
// with initialise_ui_object_record, sets its own values, reads the list, then
// finishes the fonts.
void initialise_ui_object_record(ui_object *object, ui_object_base *record);
void finish_ui_object_fonts(ui_object *object);
// A copy of the text in the pool's memory (null for null).
char *copy_ui_object_text(const char *text);
// Whether a notification reaches the function under the object's state type.
inline bool ui_state_type_accepts(int state_type, int notification)
{
	// A release (1) passes for UI_STATE_TYPE_RELEASE (1) but not for UI_STATE_TYPE_PRESS (2).
	// UI_STATE_TYPE_PRESS_OR_RELEASE lets a cancel through as well, so a function under it has to
	// look at its argument. UI_STATE_TYPE_SCREEN is 4 and equals no notification.
	return notification == state_type || state_type == UI_STATE_TYPE_PRESS_OR_RELEASE;
}
void base_create_ui_object(ui_object *object, ui_attribute_reader *reader);
void base_destroy_ui_object(ui_object *object);
void base_draw_ui_object_tree(ui_object *object);
// The base tree draw with parts left out (the object itself, its children, the
// siblings after it); the origin and viewport are set up the same.
void draw_ui_object_tree_parts(ui_object *object, int draw_self, int draw_children, int draw_siblings);
void base_set_ui_object_text(ui_object *object, const char *value);
// Exported so that a type replacing the operation can still do the base work first, as the mslider
// does. Calling set_ui_object_tree_flag from there would go back through the table into the
// replacement.
void base_set_ui_object_tree_flag(ui_object *object, int value);
void base_notify_ui_object_left(ui_object *object, int notification);
void base_notify_ui_object_right(ui_object *object, int notification);
// A press or release handed to the function as the state type allows, with a redraw
// but no display update.
void notify_ui_object_function(ui_object *object, int notification, ui_function function);

// A type's table, started as a copy of the base operations for it to overload.
inline ui_object_functions &start_ui_type_functions(int type)
{
	ui_object_functions &f = ui_type_functions[type];
	// Overwrites the whole row, so this has to come before a type sets its own entries; a second
	// call would throw them away. It is a copy, so later changes to ui_base_functions do not reach
	// rows already started.
	f = ui_base_functions;
	return f;
}

// Type registrations, in the order initialise_ui_object_types runs them.
void overload_area_functions(int type);
// Each registration is given the row it is to fill, so the function itself is not tied to one type
// number.
void overload_button_functions(int type);
void overload_radio_button_functions(int type);
void overload_toggle_button_functions(int type);
void overload_text_functions(int type);
void overload_screen_functions(int type);
void overload_close_box_functions(int type);
void overload_list_box_functions(int type);
void overload_vslider_functions(int type);
void overload_mslider_functions(int type);
void overload_clipped_area_functions(int type);
void overload_text_input_functions(int type);
void overload_number_functions(int type);
