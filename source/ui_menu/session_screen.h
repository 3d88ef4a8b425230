#pragma once
// The session screen: the session list of the chosen game type, refreshed every two
// seconds, the chosen campaign's description, "Delete Game", and the start as server or
// client; leaving a session.

struct ui_object;

extern ui_object *session_screen;

void create_session_screen(void);
// The screen's objects forgotten once the UI that held them is gone, so that a later
// session change does not reach them.
void forget_session_screen(void);

void session_screen_function(ui_object *screen, int *);
void session_list_function(ui_object *item, int value);
void start_session_button_function(ui_object *button, int event);
void refresh_session_list(void);
void update_session_screen(void);
void delete_saved_game_button_function(ui_object *button, int event);
void session_back_button_function(ui_object *button, int event);
void session_setup_button_function(ui_object *button, int event);
void leave_current_session(void);
// A session that could not start: it is left, the screens above the session screen go,
// and the session screen shows why (its lines broken to the description area) and
// refreshes its list again.
void refuse_session_start(const char *why);

// The start button and its caption shown or hidden (set_current_session).
void show_session_start_button(int visible);
int get_session_start_button_visible(void);

ui_object *get_session_list_box(void);
ui_object *get_session_description_area(void);
ui_object *get_session_delete_button(void);

// The session screen's share of the data exchange: its texts, the campaign load on a
// client, and leaving.
void install_session_comms_functions(void);

enum
{
	SESSION_REFRESH_MILLISECONDS = 2000,
	SESSION_SOURCE_CAMPAIGN_FILES = 1,
	SESSION_SOURCE_NETWORK = 2,
	SESSION_SOURCE_SAVED_GAMES = 4,
	SESSION_LIST_ITEM_TEXT_LENGTH = 63,
};
