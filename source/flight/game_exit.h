#pragma once
// The game exit: every way out of a flight, a mission, a campaign or the program starts
// here with its mode. Most modes ask a question and wait for the yes or no key (the
// "Exit Game Events" set); the question is drawn over the 3D view each frame and shown by
// the planner screens' own text objects. The answer leads back to the flight, to a
// planner screen, to the end of the flight, to a new gunship or to the end of the program.
// Application thread.

#include "source/global/game_exit_modes.h"

struct input_event;
struct ui_object;

extern const char *game_exit_mode_names[NUM_GAME_EXIT_TYPES + 1];

extern int game_exit_mode;

void start_game_exit(int mode);
// Key handlers: Ctrl+Q (mode 1 with a gunship; without one 7 in the demo, else 2) and
// Ctrl+X (mode 4, which asks nothing).
void request_game_exit(input_event *event);
void request_program_exit(input_event *event);
// The set-up of "Exit Game Events" for the mode under way.
void set_game_exit_events(void);
void confirm_game_exit(input_event *event);
void cancel_game_exit(input_event *event);
void set_game_exit_display(int visible);
int get_game_exit_display(void);
// Over the 3D view, after it is drawn, while the question is shown.
void draw_game_exit_box(void);
// The server gave this machine a new gunship: the question goes.
void reset_game_exit(void);

// The mode's question ("" for the keys' entry); fatal past the list.
const char *get_game_exit_text(int mode);
int get_game_exit_yes_key(void);
int get_game_exit_no_key(void);

// Hands the entity system and the comms layer the exits they start.
void initialise_game_exit(void);

// The front end's screens the exits lead to, handed over as the front end makes them: the
// game type screen, and the exit screen with the objects the program's exit hides.
void set_game_exit_game_type_screen(ui_object *screen);
void set_game_exit_exit_screen(ui_object *screen, ui_object *const *hidden_objects, int hidden_object_count);
