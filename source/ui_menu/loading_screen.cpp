// The loading screen: runs the second start-up phase with its progress texts, then
// goes on to the main menu (or the campaign editor).

#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/system/hook_registry.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/global/language.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/misc/cd_music.h"
#include "source/ui_menu/front_end.h"

// Builds one screen whose function does the rest of the start-up: it processes a frame, runs the
// second phase handed to create_loading_screen, and then moves on by the run mode, to the campaign
// editor for mode 1 or else to the main menu. The two steps are callbacks: the phase is stored on
// creation, the editor start by its own setter, which in mode 1 must have been called before the
// screen function runs.
ui_object *loading_screen;
ui_object *loading_screen_list_box;

enum
{
	LOADING_SCREEN_TEXT_INITIALISING,
	NUM_LOADING_SCREEN_TEXTS
};

// Gives the entries numbered 1 to 5 the same text and box, so a change here reaches each of them.
#define LOADING_TEXT(ID, TEXT, X, Y, W, H) \
	{ID, {{1, TEXT, X, Y, W, H}, {2, TEXT, X, Y, W, H}, {3, TEXT, X, Y, W, H}, {4, TEXT, X, Y, W, H}, {5, TEXT, X, Y, W, H}}}

static const language_list_entry loading_screen_texts[NUM_LOADING_SCREEN_TEXTS] =
{
	LOADING_TEXT(0, "Initialising ...", 280, 200, 200, 40),
};

#undef LOADING_TEXT

static const language_list loading_screen_text_list = {loading_screen_texts, NUM_LOADING_SCREEN_TEXTS};

static void (*loading_screen_second_phase)(void);
REGISTER_HOOK_TABLE(loading_screen_second_phase, "loading screen: second phase");

// The editor lies above the screens; it hands in its start at start-up.
static void (*loading_screen_editor_start)(void);
REGISTER_HOOK_TABLE(loading_screen_editor_start, "loading screen: editor start");

void set_loading_screen_editor_start(void (*start)(void))
{
	loading_screen_editor_start = start;
}

static void loading_screen_function(ui_object *, int *)
{
	set_mouse_pointer_off();
	// A frame is processed before the call, since the second phase holds this function until it
	// returns.
	process_ui_frame();
	if (loading_screen_second_phase)
		loading_screen_second_phase();
	set_mouse_pointer_on();
	if (command_line.command_line_run_mode == 1)
	{
		// Mode 1 cannot go on without an editor start, whereas a missing second phase is just
		// skipped.
		if (!loading_screen_editor_start)
			report_fatal_error("No campaign editor to start");
		loading_screen_editor_start();
	}
	else
	{
		set_cd_music(CD_MUSIC_SITUATION_MENUS);
		push_ui_screen(main_menu_screen);
	}
}

void create_loading_screen(void (*second_phase)(void))
{
	// Stored before the screen exists, so that its function finds the phase whenever it first
	// runs.
	loading_screen_second_phase = second_phase;
	loading_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "INIT"), loading_screen_function);

	const language_list &texts = loading_screen_text_list;
	const int id = LOADING_SCREEN_TEXT_INITIALISING;
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, loading_screen,
		UI_ATTR_POSITION, get_language_item_x(texts, id), get_language_item_y(texts, id),
		UI_ATTR_SIZE, get_language_item_width(texts, id), get_language_item_height(texts, id),
		UI_ATTR_TEXT, get_language_item_text(texts, id),
		UI_ATTR_FONT, 0,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,   // a label: clicks go to what lies below
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);

	loading_screen_list_box = create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, loading_screen,
		UI_ATTR_POSITION, 360, 230,
		UI_ATTR_SIZE, 400, 340,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
}
