#pragma once
// The options screen: control devices and the joystick, sound, graphics and the 3D card,
// the co-pilot, difficulty and the flight dynamics options, saved to "game.cfg" on Back.

struct ui_object;

extern ui_object *options_screen;

enum options_screen_rows
{
	OPTIONS_ROW_CYCLIC,
	OPTIONS_ROW_COLLECTIVE,
	OPTIONS_ROW_PEDAL,
	OPTIONS_ROW_EFFECTS,
	OPTIONS_ROW_MUSIC,
	OPTIONS_ROW_SPEECH,
	OPTIONS_ROW_COPILOT_SPEECH,
	OPTIONS_ROW_TERRAIN_DETAIL,
	OPTIONS_ROW_OBJECT_DETAIL,
	OPTIONS_ROW_RAIN_TEXTURES,
	OPTIONS_ROW_COCKPIT_ROTORS,
	OPTIONS_ROW_COUNTER_MEASURES,
	OPTIONS_ROW_TARGET_ID,
	OPTIONS_ROW_DIFFICULTY,
	NUM_OPTIONS_SCREEN_ROWS
};

extern const char *options_screen_row_names[NUM_OPTIONS_SCREEN_ROWS + 1];

enum
{
	NUM_OPTIONS_DYNAMICS_TOGGLES = 7,
	// where "game.cfg"'s reserved bytes keep the chosen joystick's identifier
	JOYSTICK_GUID_RESERVED_OFFSET = 0,
	JOYSTICK_GUID_SIZE = 16,
};

void create_options_screen(void);
void options_screen_function(ui_object *screen, int *);
void options_back_button_function(ui_object *button, int event);

// The joystick list filled from the devices found, and the stored number checked against
// them; the stored identifier finds its device again first.
void fill_joystick_list(void);
void fill_3d_card_list(void);
// The stored joystick's identifier, and the index of the device that has it (-1 none).
void store_joystick_guid(int index);
int find_stored_joystick(void);

// A row's choice by its item value, a dynamics toggle by its place, the two lists.
ui_object *get_options_choice(int row, int value);
ui_object *get_options_dynamics_toggle(int place);
int get_options_dynamics_toggle_option(int place);
ui_object *get_options_joystick_list(void);
ui_object *get_options_3d_card_list(void);
ui_object *get_options_restart_text(void);

// The sound system runs while effects, speech or co-pilot speech is on: 1 to start it,
// -1 to stop it, 0 to leave it as it is.
int options_sound_wanted(void);
int get_options_sound_change(int running);
