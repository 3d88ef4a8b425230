#pragma once
// The game's main function: everything the application thread runs, the two start-up
// phases, the shut-down and the game status.

#include "source/global/game_state.h"
#include "source/global/language.h"

// Button ids of the start-up progress texts.
enum game_initialisation_texts
{
	GAME_INITIALISATION_TEXT_VERSION,
	GAME_INITIALISATION_TEXT_FIRST_TIME_GRAPHICS_CONVERSION,
	GAME_INITIALISATION_TEXT_GRAPHICS,
	GAME_INITIALISATION_TEXT_MATHS,
	GAME_INITIALISATION_TEXT_CD_ROM,
	GAME_INITIALISATION_TEXT_JOYSTICK,
	GAME_INITIALISATION_TEXT_UPDATE,
	GAME_INITIALISATION_TEXT_COMMS_SYSTEM,
	GAME_INITIALISATION_TEXT_3D_SYSTEM,
	GAME_INITIALISATION_TEXT_TAG_SYSTEM,
	GAME_INITIALISATION_TEXT_UI_MANAGER,
	GAME_INITIALISATION_TEXT_SYSTEM_MANAGER,
	GAME_INITIALISATION_TEXT_AI_SYSTEM,
	GAME_INITIALISATION_TEXT_PLAYERS,
	GAME_INITIALISATION_TEXT_SOUND_SYSTEM,
	GAME_INITIALISATION_TEXT_FINISHED,
	NUM_GAME_INITIALISATION_TEXTS
};

extern const language_list game_initialisation_text_list;

enum
{
	GAME_VERSION_MAJOR = 1,
	GAME_VERSION_MINOR = 1,
	UI_OBJECT_POOL_SIZE = 2000,
	ENTITY_ARRAY_SIZE = 102400,
};

extern const char *const game_version_letter;   // "C"

[[noreturn]] int game_application_main(int argc, char **argv);

void run_game(void);
void initialise_game(void);
// Before the options are read: the comms rows' function.
void install_option_functions(void);
void initialise_game_systems(void);
void deinitialise_game(void);

// ---- steps of the main function, each usable alone ----

// The text of the fatal error for a display device failure code.
const char *get_graphics_failure_message(int failure_code);

// The display device on the card "game.cfg" chooses; fatal on failure.
void initialise_game_display_device(void);

// The display-mode list: the stored one when the card is the stored card, else probed
// and stored; a single 640 x 480 in a window.
void set_up_game_display_modes(int full_screen);

// 640 x 480 x 16, full screen or in a window; fatal when the display refuses it.
void set_game_display_resolution(int full_screen);

// The display's pixel masks against "game.cfg": when they changed (or clean_graphics
// is given) the converted graphics go; then group 0 is converted when needed.
void check_game_graphics_format(void);

// Fatal, saying how to make one, when the program's folder is no installation (none
// of the game's graphics there, converted or to convert).
void check_game_installation(void);

// The key set the first phase begins with, by run_mode.
void push_start_up_event_set(void);

// The software pointer from its converted graphic; fatal when the graphic is missing
// or not the pointer's size.
void initialise_game_mouse_pointer(void);
// UI font n from its sheet of ui_font_graphics_names, where loaded.
void create_game_ui_fonts(void);
