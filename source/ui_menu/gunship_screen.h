#pragma once
// The gunship screen: the player picks the Falxon or the Drask, the host's campaign is
// made or loaded (a client waits for the server's) and the flight screen follows. The
// progress text with its dots is redrawn from inside long loads.

struct entity;
struct ui_object;

extern ui_object *gunship_screen;

enum session_progress_kinds
{
	SESSION_PROGRESS_CONNECTING,
	SESSION_PROGRESS_GENERATING_CAMPAIGN,
	NUM_SESSION_PROGRESS_KINDS
};

extern const char *session_progress_kind_names[NUM_SESSION_PROGRESS_KINDS + 1];

// The session list's entry types the screen acts on.
enum gunship_screen_session_types
{
	GUNSHIP_SCREEN_SESSION_NEW_CAMPAIGN = 1,
	GUNSHIP_SCREEN_SESSION_NETWORK = 2,
	GUNSHIP_SCREEN_SESSION_SAVED_GAME = 4,
};

void create_gunship_screen(void);
// The session screen's start goes here for every game type but the demo.
void push_gunship_screen(void);

void gunship_screen_function(ui_object *screen_object, int *);
void gunship_button_function(ui_object *button, int event);
void gunship_back_button_function(ui_object *button, int event);

void set_gunship_screen_busy(int flag);
int get_gunship_screen_busy(void);
ui_object *get_gunship_screen_button(int gunship_type);
ui_object *get_gunship_screen_progress_text(void);

// Kind 0 "Connecting", 1 "Generating Campaign"; the dots start again.
void set_session_progress_text(int kind);
// At most once a second a dot more (one to five, then none) and a drawn frame; never
// takes events.
void update_session_progress_text(void);

// The helicopter of the update list of the sub type (0 Falxon, 1 Drask) with the entity
// index, or with index 0 the first of it that no player flies; its group is marked as
// the player's. None when there is none.
entity *find_player_gunship(int sub_type, int index);
// The n-th (from 0) helicopter of the sub type on the update list.
entity *get_nth_gunship(int sub_type, int n);

// The comms layer's progress text while a client connects.
void install_gunship_screen_functions(void);
