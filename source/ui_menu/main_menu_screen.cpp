// The main menu: four picture buttons into the game's menus and a way out.

#include <string>
#include <vector>

#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_screen.h"
#include "source/global/language.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/connection_screen.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/options_screen.h"

// Builds the main menu from tables indexed by button id and leads from it to the pilots,
// connection, options and game type screens, or by the back button to the exit screen. The
// screen's own function leaves the current session, drops the UI update function and picks the
// background by the player's side. Notices may be added before the screen is created: they wait in
// a shared list, are shown once the area exists, and are cleared when one of the four picture
// buttons is used.
ui_object *main_menu_screen;

enum main_menu_buttons
{
	MAIN_MENU_BUTTON_PLAY,
	MAIN_MENU_BUTTON_MULTIPLAYER,
	MAIN_MENU_BUTTON_OPTIONS,
	MAIN_MENU_BUTTON_COMBAT,
	NUM_MAIN_MENU_BUTTONS
};

#define MAIN_MENU_TEXT(ID, X, Y, W, H) \
	{ID, {{1, "", X, Y, W, H}, {2, "", X, Y, W, H}, {3, "", X, Y, W, H}, {4, "", X, Y, W, H}, {5, "", X, Y, W, H}}}

// Indexed by button id like the picture and function tables below; the creation loop reads one id
// from all three, so a new button needs an entry in the same place in each.
static const language_list_entry main_menu_texts[NUM_MAIN_MENU_BUTTONS] =
{
	MAIN_MENU_TEXT(0, 118, 328, 170, 38),
	MAIN_MENU_TEXT(1, 349, 369, 258, 38),
	MAIN_MENU_TEXT(2, 354, 327, 202, 39),
	MAIN_MENU_TEXT(3, 42, 367, 244, 36),
};

#undef MAIN_MENU_TEXT

static const language_list main_menu_text_list = {main_menu_texts, NUM_MAIN_MENU_BUTTONS};

static const char *const main_menu_button_pictures[NUM_MAIN_MENU_BUTTONS] =
{
	"MAINPLAY",
	"MAINMULT",
	"MAINOPTI",
	"MAINCOMB",
};

// What the start-up could not read as it was: shown on the main menu until the player
// goes on from it, so that it does not pass by with the loading screen.
static std::vector<std::string> notices;
static ui_object *notice_area;

// beside the back button, over the foot of the picture
enum { NOTICE_FONT = 15, NOTICE_LINE_HEIGHT = 12, NOTICE_X = 140, NOTICE_Y = 430, NOTICE_WIDTH = 495, NOTICE_HEIGHT = 48, NOTICE_LINES = 4 };

static void show_notices(void)
{
	// Notices added before create_main_menu_screen have no area yet; they stay in the list and the
	// call at the end of that method shows them.
	if (!notice_area)
		return;
	// Notices are broken to the area's width before counting, as the limit is on lines: three
	// notices of two lines make six, the first two are dropped and four lines of 12 fill the
	// height of 48.
	std::vector<std::string> lines;
	for (const std::string &notice : notices)
		for (const std::string &line : break_text_into_lines(notice, NOTICE_FONT, (float)NOTICE_WIDTH))
			lines.push_back(line);
	// the latest lines when there are more than the area holds
	if (lines.size() > NOTICE_LINES)
		lines.erase(lines.begin(), lines.end() - NOTICE_LINES);
	show_ui_area_lines(notice_area, lines, NOTICE_FONT, NOTICE_LINE_HEIGHT);
	// With no notices left the area is hidden, and the redraw of the whole screen lets the picture
	// cover the old text.
	set_ui_object_drawable(notice_area, !notices.empty());
	set_ui_object_redraw(main_menu_screen, 1);
}

void add_main_menu_notice(const char *text)
{
	if (!text || !*text)
		return;
	notices.push_back(text);
	show_notices();
}

int get_main_menu_notice_count(void)
{
	return (int)notices.size();
}

static void leave_main_menu(ui_object *screen)
{
	if (!notices.empty())
	{
		notices.clear();
		show_notices();
	}
	push_ui_screen(screen);
}

// They act on every event, so that the screen changes as soon as the button is pressed.
static void main_menu_play_function(ui_object *, int)
{
	leave_main_menu(pilots_screen);
}

static void main_menu_multiplayer_function(ui_object *, int)
{
	leave_main_menu(connection_screen);
}

static void main_menu_options_function(ui_object *, int)
{
	leave_main_menu(options_screen);
}

static void main_menu_combat_function(ui_object *, int)
{
	leave_main_menu(game_type_screen);
}

static const ui_function main_menu_button_functions[NUM_MAIN_MENU_BUTTONS] =
{
	main_menu_play_function,
	main_menu_multiplayer_function,
	main_menu_options_function,
	main_menu_combat_function,
};

// Goes straight to the exit screen without leave_main_menu, so the notices are still there if the
// player comes back.
static void go_to_exit_screen(ui_object *)
{
	push_ui_screen(exit_screen);
}

static void main_menu_back_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, go_to_exit_screen);
}

// Quits on the release, not on the press.
void main_menu_quit_function(ui_object *, int event)
{
	if (event == UI_NOTIFY_RELEASE)
		set_ui_quit_flag(1);
}

static void main_menu_screen_function(ui_object *screen_object, int *)
{
	leave_current_session();
	set_ui_update_function(nullptr);
	// Side 2 gets the Drask picture and any other value the Falxon one; the buttons keep the
	// Falxon pictures they were created with.
	const int folder = global_options.player_side == 2 ? GRAPHICS_FOLDER_UI_DRASK : GRAPHICS_FOLDER_UI_FALXON;
	set_ui_object_graphic(screen_object, get_front_end_graphic(folder, "MAIN"));
	set_ui_object_redraw(screen_object, 1);
}

void create_main_menu_screen(void)
{
	main_menu_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "MAIN"), main_menu_screen_function);

	for (int id = 0; id < NUM_MAIN_MENU_BUTTONS; id++)
	{
		const language_list &texts = main_menu_text_list;
		create_ui_object(UI_TYPE_BUTTON,
			UI_ATTR_PARENT, main_menu_screen,
			UI_ATTR_POSITION, get_language_item_x(texts, id), get_language_item_y(texts, id),
			UI_ATTR_SIZE, get_language_item_width(texts, id), get_language_item_height(texts, id),
			UI_ATTR_TEXT, get_language_item_text(texts, id),
			UI_ATTR_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, main_menu_button_pictures[id]),
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE,
			UI_ATTR_FUNCTION, main_menu_button_functions[id],
			UI_ATTR_END);
	}

	create_front_end_button(main_menu_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, main_menu_back_function);
	notice_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, main_menu_screen,
		UI_ATTR_POSITION, NOTICE_X, NOTICE_Y,
		UI_ATTR_SIZE, NOTICE_WIDTH, NOTICE_HEIGHT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	show_notices();
}
