#pragma once
// The front end's screens: the title, the loading screen that runs the second
// start-up phase, the main menu and the exit screen, and what they share.

#include <string>
#include <vector>

#include "source/global/game_state.h"

struct ui_object;

extern ui_object *title_screen;
extern ui_object *loading_screen;
extern ui_object *loading_screen_list_box;
extern ui_object *main_menu_screen;
extern ui_object *exit_screen;
extern ui_object *game_type_screen;
extern ui_object *flight_screen;
extern ui_object *pilots_screen;
extern ui_object *combat_zone_screen;

// The exit screen's two buttons and caption, which the program's exit hides.
enum { NUM_EXIT_SCREEN_OBJECTS = 3 };
extern ui_object *exit_screen_objects[NUM_EXIT_SCREEN_OBJECTS];

// The first start-up phase builds these two; the title becomes the first screen. The
// loading screen runs the second start-up phase it is given, which the game's main owns.
void create_title_screen(void);
void create_loading_screen(void (*second_phase)(void));
// What the loading screen goes on to in run mode 1 instead of the main menu.
void set_loading_screen_editor_start(void (*start)(void));

// A message broken at blanks and backslashes (a path breaks between its folders) into
// lines no wider than the width in the font; one line when the font is not there.
std::vector<std::string> break_text_into_lines(const std::string &text, int font, float width);

// The area's text objects replaced by the lines, one below the other from its top.
void show_ui_area_lines(ui_object *area, const std::vector<std::string> &lines, int font, int line_height);

void create_main_menu_screen(void);
// A line the main menu shows until the player goes on from it (a file the start-up
// refused and what became of it); the loading screen's list passes too quickly to read.
void add_main_menu_notice(const char *text);
int get_main_menu_notice_count(void);
void create_exit_screen(void);
void create_game_type_screen(void);
// Lines under the game types saying why the one chosen gave nothing to start; none
// clears them, as does the next choice.
void show_game_type_screen_notice(const std::vector<std::string> &lines);
std::vector<std::string> get_game_type_screen_notice(void);
void create_flight_screen(void);
void create_pilots_screen(void);
void create_combat_zone_screen(void);

// The pilots screen shows the current pilot and the list again.
void refresh_pilots_screen(void);
int get_pilots_screen_gunship_type(void);
ui_object *get_pilots_screen_list_box(void);
ui_object *get_pilots_screen_name_input(void);

enum pilots_screen_values
{
	PILOTS_SCREEN_AIR,
	PILOTS_SCREEN_GROUND,
	PILOTS_SCREEN_SEA,
	PILOTS_SCREEN_FAILED_TOURS,
	PILOTS_SCREEN_SUCCESSFUL_TOURS,
	PILOTS_SCREEN_KIA,
	PILOTS_SCREEN_HOURS_FLOWN,
	PILOTS_SCREEN_MISSIONS_FLOWN,
	PILOTS_SCREEN_SUCCESS_RATE,
	PILOTS_SCREEN_TOTAL_POINTS,
	PILOTS_SCREEN_RANK,
	PILOTS_SCREEN_DATE,
	NUM_PILOTS_SCREEN_VALUES
};

extern const char *pilots_screen_value_names[NUM_PILOTS_SCREEN_VALUES + 1];

// The text a value of the pilots screen shows.
const char *get_pilots_screen_value_text(int value);

// The combat zone screen: the long description of the current session's campaign.
int fill_war_zone_description(void);
// The same for a campaign file given by its path: 1 when it has a long text.
int fill_war_zone_description_from_file(const char *campaign_file);
ui_object *get_combat_zone_text_area(void);
void show_combat_zone_screen(int drask_picture);
// The current session's terrain and its elevation grid, made once and kept beside it.
void load_warzone_terrain(void);
void game_type_forward_function(ui_object *button, int event);

// What a test starts before the flight loop (the session screens start the program's
// sessions themselves); none by default.
using flight_start_function = void (*)(void);
void set_flight_start_function(flight_start_function function);

// A quit button's function that ends the UI loop on a click; the main menu shows none.
void main_menu_quit_function(ui_object *button, int event);

enum
{
	TITLE_SCREEN_WAIT_MILLISECONDS = 4000,
	FRONT_END_SCREEN_WIDTH = 640,
	FRONT_END_SCREEN_HEIGHT = 480,
	// the 11 point white font: the longest progress line still ends inside the screen
	LOADING_SCREEN_LIST_FONT = 15,
};

// A full-screen screen with its picture and screen function.
ui_object *create_front_end_screen(void *picture, void (*screen_function)(ui_object *, int *));

// The arrow buttons: "PLAN_BU"/"PLAN_BS" (back) or "PLAN_FU"/"PLAN_FS" (forward).
enum front_end_button_types
{
	FRONT_END_BACK_BUTTON,
	FRONT_END_FORWARD_BUTTON,
	NUM_FRONT_END_BUTTON_TYPES
};

extern const char *front_end_button_type_names[NUM_FRONT_END_BUTTON_TYPES + 1];

using front_end_button_action = void (*)(ui_object *button);

// A button's event: the pressed picture on a press, the action on a click, the plain
// picture back on anything else.
// A choice shown chosen or not, set directly: a toggle's own state change would flip it.
void show_front_end_choice(ui_object *object, int selected);
void notify_front_end_button(ui_object *button, int event, int button_type, front_end_button_action action);

ui_object *create_front_end_button(ui_object *parent, int button_type, int x, int y, int width, int height, void (*function)(ui_object *, int));

