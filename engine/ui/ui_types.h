#pragma once
// What the UI object types offer beyond the table operations.

#include <cstdint>

#include "engine/ui/ui_object.h"

// ---- areas, screens and buttons ----

struct ui_screen_record : ui_object_base
{
	int creation_count;   // live objects when the screen was made, itself included
	ui_screen_function screen_function;
};

// Only screens have one: fatal for any other type.
void set_ui_screen_function(ui_object *screen_object, ui_screen_function function);
ui_screen_function get_ui_screen_function(ui_object *screen_object);
int *get_ui_screen_creation_count(ui_object *screen_object);

void clear_ui_radio_button_group(ui_object *object);
void select_ui_object(ui_object *object);
void unselect_ui_object(ui_object *object);
void select_ui_radio_button(ui_object *object);
// Hides the close box's parent and redraws the one above it.
void close_ui_object_parent_function(ui_object *object, int notification);
// Text position inside a rectangle for the object's justification.
void get_ui_object_text_position(ui_object *object, float x1, float y1, float text_width, float font_height, float *x, float *y);

// ---- texts, list boxes, text input, number fields ----

struct ui_text_record : ui_object_base
{
	std::uint8_t colour[3];
};

struct ui_list_box_record : ui_object_base
{
	int item_spacing;
};

struct ui_text_input_record : ui_object_base
{
	int no_scroll;
	int cursor_visible;
	int cursor_time;   // window-timer ticks of the next blink
};

enum
{
	UI_TEXT_INPUT_MAX_LENGTH = 127,
	UI_TEXT_INPUT_CURSOR_TICKS = 25,
};

ui_object *add_ui_list_box_item(const char *text, ui_object *list_box, int item_number, int font_index);
float get_ui_list_box_end_position(ui_object *list_box);
void destroy_ui_object_children(ui_object *object);
int destroy_ui_object_child(ui_object *object, ui_object *child);
void unselect_ui_list_box_items(ui_object *object);
void ui_list_item_left_function(ui_object *item, int notification);
void ui_list_item_right_function(ui_object *item, int notification);

ui_object *get_ui_input_object(void);
// The text entry's functions of the input object (bound while it edits).
void ui_text_input_character(int character);
void ui_text_input_end(int scan_code);
void ui_text_input_abort(int scan_code);

void ui_number_drag_function(ui_object *object, int notification);

// ---- sliders and clipped areas ----

struct ui_slider_record : ui_object_base
{
	float slider_top;
	float slider_range;
	float slider_step;
};

void scroll_ui_object(ui_object *object, float top, float range, float delta);
void update_ui_slider_range(ui_object *slider);
ui_object *find_ui_object_slider(ui_object *object);
void ui_vslider_drag_function(ui_object *object, int notification);
float get_ui_slider_scroll_speed(void);
ui_object *get_ui_slider_follow_target(void);

// A destroyed object leaves no pointer behind in the modules.
void forget_ui_text_object(ui_object *object);
void forget_ui_slider_object(ui_object *object);

void push_ui_clipped_area_object(ui_object *clipped_area, ui_object *object);
int pop_ui_clipped_area_object(ui_object *clipped_area);
