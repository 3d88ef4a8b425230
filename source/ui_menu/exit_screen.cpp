// The exit screen: leave the program, or go back to the main menu.

#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/global/language.h"
#include "source/misc/graphics_files.h"
#include "source/flight/game_exit.h"
#include "source/ui_menu/front_end.h"

// Builds the leave-or-stay screen: a left arrow whose action raises the UI quit flag and a right
// arrow whose action pops the screen. Both button functions hand their events to
// notify_front_end_button, which swaps the arrow picture and runs the action on a release. The
// finished objects go to the game exit code as one array.
ui_object *exit_screen;
ui_object *exit_screen_objects[NUM_EXIT_SCREEN_OBJECTS];

enum
{
	EXIT_SCREEN_TEXT_EXIT,
	NUM_EXIT_SCREEN_TEXTS
};

// One text and position under each of the numbers 1 to 5, so the entry reads the same whichever of
// them is looked up.
#define EXIT_TEXT(ID, TEXT, X, Y) \
	{ID, {{1, TEXT, X, Y, 0, 0}, {2, TEXT, X, Y, 0, 0}, {3, TEXT, X, Y, 0, 0}, {4, TEXT, X, Y, 0, 0}, {5, TEXT, X, Y, 0, 0}}}

static const language_list_entry exit_screen_texts[NUM_EXIT_SCREEN_TEXTS] =
{
	EXIT_TEXT(0, "Exit", 65, 450),
};

#undef EXIT_TEXT

static const language_list exit_screen_text_list = {exit_screen_texts, NUM_EXIT_SCREEN_TEXTS};

static void quit_program(ui_object *)
{
	set_ui_quit_flag(1);
}

static void return_to_main_menu(ui_object *)
{
	pop_ui_screen();
}

static void exit_screen_left_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, quit_program);
}

static void exit_screen_right_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_FORWARD_BUTTON, return_to_main_menu);
}

void create_exit_screen(void)
{
	exit_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "EXIT"), nullptr);

	// The array order is left button, right button, caption. A further object needs
	// NUM_EXIT_SCREEN_OBJECTS raised with it.
	exit_screen_objects[0] = create_front_end_button(exit_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 30, exit_screen_left_function);
	exit_screen_objects[1] = create_front_end_button(exit_screen, FRONT_END_FORWARD_BUTTON, 506, 450, 120, 28, exit_screen_right_function);

	// The caption lies on the left button: made after it, it is drawn over it.
	const language_list &texts = exit_screen_text_list;
	exit_screen_objects[2] = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, exit_screen,
		UI_ATTR_POSITION, get_language_item_x(texts, EXIT_SCREEN_TEXT_EXIT), get_language_item_y(texts, EXIT_SCREEN_TEXT_EXIT),
		UI_ATTR_TEXT, get_language_item_text(texts, EXIT_SCREEN_TEXT_EXIT),
		UI_ATTR_FONT, 10,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,   // a label: clicks go to what lies below
		UI_ATTR_END);

	// Comes last: the count passed covers all three slots, so each must be filled by now.
	set_game_exit_exit_screen(exit_screen, exit_screen_objects, NUM_EXIT_SCREEN_OBJECTS);
}
