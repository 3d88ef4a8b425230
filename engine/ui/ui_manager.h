#pragma once
// The UI manager: the program's outer loop, the screen stack, redraw bookkeeping, the
// update rectangle and the mouse buttons that reach the object under the pointer.

struct ui_object;
struct input_event;

using ui_update_function = void (*)(void);
using ui_redraw_test_function = int (*)(int redraw_count);

void initialise_ui_manager(int object_count);
void deinitialise_ui_manager(void);

// Passes of the UI loop a second at most; between them the loop sleeps.
enum { UI_FRAME_RATE = 60 };

// Until the quit flag is set, each pass: process_events, the per-pass function, the
// display update; then the wait until the next pass is due (engine/system/frame_pacer.h).
void run_ui_manager(void);
void process_ui_frame(void);
void update_ui_display(void);
void draw_ui_screen_tree(void);

void set_ui_initial_screen(ui_object *screen_object);
ui_object *get_ui_initial_screen(void);
void set_ui_quit_flag(int flag);
int get_ui_quit_flag(void);
void set_ui_update_function(ui_update_function function);
void set_ui_redraw_test_function(ui_redraw_test_function function);

int get_ui_redraw_decision(void);
int get_ui_object_tree_redraw_count(ui_object *object);

void set_ui_frame_updated(int flag);
int get_ui_frame_updated(void);
void add_ui_update_rectangle(int x1, int y1, int x2, int y2);
void get_ui_update_rectangle(int *x1, int *y1, int *x2, int *y2);
void reset_ui_update_rectangle(void);

void push_ui_screen(ui_object *screen_object);
void pop_ui_screen(void);
ui_object *get_ui_top_screen(void);
ui_object *get_ui_bottom_screen(void);
ui_object *get_ui_current_screen(void);
int get_ui_screen_stack_depth(void);

void handle_ui_left_mouse_button(input_event *event);
void handle_ui_right_mouse_button(input_event *event);
ui_object *get_ui_object_under_mouse(ui_object *object, int x, int y);
input_event *get_ui_mouse_event(void);
// The object a mouse button is held on (0 left, 1 right), or null.
ui_object *get_ui_pressed_object(int button);

void save_ui_screenshot(input_event *event);

void push_ui_screen_number(int key);
void pop_ui_screen_number(void);
void draw_ui_screen_numbers(void);

// Presented frames so far (tests and the start-up display read it).
int get_ui_presented_frame_count(void);
// A destroyed object leaves no pointer behind in the manager.
void forget_ui_object(ui_object *object);
