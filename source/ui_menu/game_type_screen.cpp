// The game type screen: free flight, dynamic missions, dynamic campaign, special or demo.

#include <string>
#include <vector>

#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/flight/game_exit.h"
#include "source/global/language.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_screen.h"

// Offers five game types and keeps the choice in gametype, which the screen function first resets
// to invalid. An event on a radio button stores that button's item number and marks it with
// another font; a release then pushes the session screen. A notice area beside the buttons holds
// lines explaining why a choice started nothing, until the next button event clears them.
ui_object *game_type_screen;

namespace
{
enum game_type_screen_texts
{
	GAME_TYPE_TEXT_FREE_FLIGHT,
	GAME_TYPE_TEXT_DYNAMIC_MISSIONS,
	GAME_TYPE_TEXT_DYNAMIC_CAMPAIGN,
	GAME_TYPE_TEXT_SPECIAL,
	GAME_TYPE_TEXT_DEMO,
	NUM_GAME_TYPE_TEXTS
};

#define GAME_TYPE_TEXT(ID, TEXT) \
	{ID, {{1, TEXT, 0, 0, 0, 0}, {2, TEXT, 0, 0, 0, 0}, {3, TEXT, 0, 0, 0, 0}, {4, TEXT, 0, 0, 0, 0}, {5, TEXT, 0, 0, 0, 0}}}

// Each entry's number equals its position and its value in game_type_screen_texts; keep the three
// in step when adding one.
const language_list_entry game_type_texts[NUM_GAME_TYPE_TEXTS] =
{
	GAME_TYPE_TEXT(0, "Free Flight"),
	GAME_TYPE_TEXT(1, "Dynamic Missions"),
	GAME_TYPE_TEXT(2, "Dynamic Campaign"),
	GAME_TYPE_TEXT(3, "Special"),
	GAME_TYPE_TEXT(4, "Demo"),
};

#undef GAME_TYPE_TEXT

const language_list game_type_text_list = {game_type_texts, NUM_GAME_TYPE_TEXTS};

constexpr int GAME_TYPE_FONT = 0, GAME_TYPE_CHOSEN_FONT = 7;

ui_object *radio_buttons[5];
// why the last game type chosen gave nothing to start (the demo's files)
ui_object *notice_area;
constexpr int NOTICE_FONT = 15, NOTICE_LINE_HEIGHT = 12;
// The area starts 10 to the right of the buttons, which end at 40 + 250 = 290, and ends at y 444,
// above the back button at 450. Its height of 84 holds seven lines of 12.
constexpr int NOTICE_X = 300, NOTICE_Y = 360, NOTICE_WIDTH = 335, NOTICE_HEIGHT = 84;

void set_radio_button_fonts(void)
{
	for (ui_object *button : radio_buttons)
		set_ui_object_font(button, GAME_TYPE_FONT);
}

void go_to_next_screen(void)
{
	push_ui_screen(session_screen);
}

void game_type_button_function(ui_object *button, int event)
{
	// An empty list clears the old notice and hides its area, on a press as well as on a release.
	show_game_type_screen_notice({});
	gametype = get_ui_object_item_number(button);
	// Every button goes back to the plain font before this one is marked, so at most one looks
	// chosen.
	set_radio_button_fonts();
	set_ui_object_font(button, GAME_TYPE_CHOSEN_FONT);
	// The type was stored on the press already; only the release moves on, and a type of 0 or
	// below stays on this screen.
	if (event == UI_NOTIFY_RELEASE && gametype > 0)
		go_to_next_screen();
}

void game_type_screen_function(ui_object *, int *)
{
	// The group, gametype and fonts are reset together, so no button looks chosen while gametype
	// is invalid.
	clear_ui_radio_button_group(radio_buttons[0]);
	gametype = GAME_TYPE_INVALID;
	set_radio_button_fonts();
}

void back_to_main_menu(ui_object *)
{
	pop_ui_screen();
}

void game_type_back_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, back_to_main_menu);
}
}

void show_game_type_screen_notice(const std::vector<std::string> &lines)
{
	// There is no area until create_game_type_screen has run; a notice given earlier is dropped,
	// not kept for later.
	if (!notice_area)
		return;
	show_ui_area_lines(notice_area, lines, NOTICE_FONT, NOTICE_LINE_HEIGHT);
	set_ui_object_drawable(notice_area, !lines.empty());
	set_ui_object_redraw(game_type_screen, 1);
}

std::vector<std::string> get_game_type_screen_notice(void)
{
	std::vector<std::string> lines;
	// The lines are read back from the area's text objects, so there is no second copy to keep in
	// step. Before the screen is made the list is empty.
	if (notice_area)
		for (ui_object *line = get_ui_object_child(notice_area); line; line = get_ui_object_next(line))
			lines.push_back(get_ui_object_text(line) ? get_ui_object_text(line) : "");
	return lines;
}

// The forward arrow of the game type screen; no button of the screen uses it.
void game_type_forward_function(ui_object *button, int event)
{
	if (event == UI_NOTIFY_RELEASE && gametype > 0)
		go_to_next_screen();
	(void)button;
}

void create_game_type_screen(void)
{
	game_type_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"), game_type_screen_function);

	// Rows are 70 apart and buttons 60 high, which leaves gaps of 10. A negative text gives an
	// empty caption, and a false function leaves the button without a handler.
	struct row
	{
		int y, type, text, font;
		bool function;
	} rows[5] = {
		{80, GAME_TYPE_FREE_FLIGHT, GAME_TYPE_TEXT_FREE_FLIGHT, GAME_TYPE_FONT, true},
		{150, GAME_TYPE_DYNAMIC_MISSIONS, GAME_TYPE_TEXT_DYNAMIC_MISSIONS, GAME_TYPE_FONT, true},
		{220, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_TEXT_DYNAMIC_CAMPAIGN, GAME_TYPE_FONT, true},
		{290, GAME_TYPE_SPECIAL, GAME_TYPE_TEXT_SPECIAL, GAME_TYPE_FONT, true},
		{360, GAME_TYPE_DEMO, GAME_TYPE_TEXT_DEMO, GAME_TYPE_FONT, true},
	};
	for (int i = 0; i < 5; i++)
	{
		const row &r = rows[i];
		radio_buttons[i] = create_ui_object(UI_TYPE_RADIO,
			UI_ATTR_PARENT, game_type_screen,
			UI_ATTR_POSITION, 40, r.y,
			UI_ATTR_SIZE, 250, 60,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE,
			UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
			UI_ATTR_CLEAR, 1,
			UI_ATTR_ITEM_NUMBER, r.type,
			UI_ATTR_FONT, r.font,
			UI_ATTR_TEXT, r.text >= 0 ? get_language_item_text(game_type_text_list, r.text) : "",
			UI_ATTR_FUNCTION, r.function ? game_type_button_function : nullptr,
			UI_ATTR_END);
	}
	create_front_end_button(game_type_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, game_type_back_function);
	// Made hidden; show_game_type_screen_notice makes it drawable once it has lines.
	notice_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, game_type_screen,
		UI_ATTR_POSITION, NOTICE_X, NOTICE_Y,
		UI_ATTR_SIZE, NOTICE_WIDTH, NOTICE_HEIGHT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);

	set_game_exit_game_type_screen(game_type_screen);
}
