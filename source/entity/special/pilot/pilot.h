#pragma once
// The pilot entity: the world's record of a person flying, on its force's pilot list and,
// while flying, on its aircraft's crew list. One pilot per machine is the local player's;
// in game types 4 and 6 the players' kills make a top-10 table drawn over the 3D view.
// Application thread only.

struct entity;
struct ui_object;

enum
{
	PILOT_NAME_SIZE = 260,
	PILOT_NAME_LENGTH = 256,   // characters kept of a name
	PILOT_KILLS_TABLE_SIZE = 10,
};

struct pilot_kills_entry
{
	int kills;
	int valid;
	int side;
	char name[PILOT_NAME_SIZE];
};

extern pilot_kills_entry pilot_kills_table[PILOT_KILLS_TABLE_SIZE];

// Where the pilots' texts go over the 3D view: its centre x and its top edge.
struct pilot_draw_area
{
	float centre_x;
	float top;
};

// Registers the type's master with the entity system (the program's start-up).
void install_pilot_type(void);
void overload_pilot_functions(void);
void overload_pilot_message_responses(void);

entity *get_player_pilot_entity(void);
void set_player_pilot_entity(entity *pilot);

// Copies a name into a pilot's name buffer: always terminated, cut at 256 characters.
void copy_pilot_name(char *buffer, const char *name);

void clear_pilot_kills_table(void);
int rebuild_pilot_kills_table(void);
const char *get_pilot_kills_table_leader(void);
// Each valid entry as "%s: %d" of name and kills: side 1 into the first list box (font
// 31), any other side into the second (font 32).
void add_pilot_kills_table_to_list(ui_object *list_box, ui_object *second_list_box);

// The blink timer of the prompt and the table, in [0, 1).
float get_pilot_blink_timer(void);
void set_pilot_blink_timer(float value);

// Both draw on the active screen: the table locks it itself, the prompt expects it locked.
void draw_pilot_kills_table(const pilot_draw_area *area);
void draw_session_title_and_prompt(const pilot_draw_area *area);
