#pragma once
// The session parameters screen: time of day, weather and realism of a new game per game
// type, the tour of duty of the dynamic campaign, and the multiplayer type and limits of
// the game types 4 and 6; and their application to a session that starts.

struct ui_object;

extern ui_object *session_parameters_screen;

enum session_parameter_rows
{
	SESSION_ROW_TIME_OF_DAY,
	SESSION_ROW_WEATHER,
	SESSION_ROW_REALISM,
	SESSION_ROW_INFINITE_WEAPONS,
	SESSION_ROW_INFINITE_FUEL,
	SESSION_ROW_INVULNERABLE,
	SESSION_ROW_SUPPRESS_AI_FIRE,
	SESSION_ROW_TOUR_OF_DUTY,
	SESSION_ROW_MULTIPLAYER_TYPE,
	SESSION_ROW_TIME_LIMIT,
	SESSION_ROW_KILL_LIMIT,
	NUM_SESSION_PARAMETER_ROWS
};

extern const char *session_parameter_row_names[NUM_SESSION_PARAMETER_ROWS + 1];

enum
{
	SESSION_TIME_LIMIT_MAXIMUM = 60,
	SESSION_KILL_LIMIT_MAXIMUM = 32767,
	SESSION_WEATHER_SETTINGS = 4,
	SESSION_TIME_OF_DAY_SETTINGS = 6,
};

void create_session_parameters_screen(void);
void session_parameters_screen_function(ui_object *screen, int *);

// The stored values' slot of a game type (1, 2, 3, and 4 and 6 together); -1 for none.
int get_session_parameters_slot(int game_type);
// The four realism bits "game.cfg" keeps for a game type (SESSION_OPTION_*); 0 for a
// game type that keeps none.
int get_session_realism_bits(int game_type);
// Free Flight starts from its defaults on each visit of the session screen: time of day
// and weather 1, no realism option.
void reset_free_flight_session_parameters(void);
// 1 when the screen shows the row for the game type.
int get_session_parameter_row_shown(int game_type, int row);
// A typed limit: decimal, saturated into 0..maximum; -1 for an empty text.
int parse_session_limit(const char *text, int maximum);

// The screen's objects: a row's caption, and a choice of a row by its item value.
ui_object *get_session_parameter_caption(int row);
ui_object *get_session_parameter_choice(int row, int value);
ui_object *get_session_limit_input(int row);
ui_object *get_session_limit_display(int row);

void time_of_day_button_function(ui_object *button, int event);
void weather_button_function(ui_object *button, int event);
void realism_button_function(ui_object *button, int event);
void tour_of_duty_button_function(ui_object *button, int event);
void multiplayer_type_button_function(ui_object *button, int event);
void time_limit_input_function(ui_object *input, int event);
void kill_limit_input_function(ui_object *input, int event);

// The session entity set from the stored settings.
void apply_weather_setting(int weather);
void apply_time_of_day_setting(int time_of_day);
void apply_new_session_parameters(void);
void apply_saved_session_parameters(void);
