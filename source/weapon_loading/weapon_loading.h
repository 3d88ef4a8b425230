#pragma once
// The weapon loading screen: while the player's gunship stands at a base the camera's
// weapon loading shot shows it with a row of boards, one per hardpoint station, naming
// the weapons the station can carry, a fuel gauge, a repair gauge and at night a
// floodlight: all sub-objects of the gunship's own 3D object. The cursor keys pick a
// station and, on a station that is not fixed, change its load; the gunship then takes
// the weapon configuration that holds the chosen loads. Key set "Weapon loading events".
// Application thread.

struct entity;

enum
{
	NUM_WEAPON_LOADING_GUNSHIP_TYPES = 2,   // 0 western, 1 eastern
	MAX_WEAPON_LOADING_STATIONS = 4,
	MAX_WEAPON_LOADING_CHOICES = 6,
};

struct weapon_loading_station
{
	int selected_board;      // sub-object types of the boards
	int unselected_board;
	int selected_font;       // UI fonts of their texts
	int unselected_font;
	int current_choice;      // index into choices
	int fixed;               // a station whose load cannot change
	int choice_count;
	int choices[MAX_WEAPON_LOADING_CHOICES];   // weapon sub types, 0 none
};

struct weapon_loading_state
{
	int active;
	int current_station;
	int fuel_gauge_font;
	int damage_gauge_font;
	int floodlight_added;
	float blink_timers[2];   // fuel and ammo supply
};

extern const weapon_loading_state &weapon_loading;

void initialise_weapon_loading(void);
void deinitialise_weapon_loading(void);

// The stations of a gunship type (0 western, 1 eastern) and their count.
weapon_loading_station *get_weapon_loading_stations(int gunship_type, int *count);
// The gunship type index of the player's gunship type.
int get_weapon_loading_gunship_type(void);

void enter_weapon_loading(void);
void leave_weapon_loading(void);
void hide_weapon_loading_sub_objects(entity *en);
void update_weapon_loading_gauges(void);
void update_weapon_loading_lights(void);
void draw_weapon_loading_text(void);
void animate_weapon_loading_boards(float fraction);
void refresh_weapon_loading_choices(void);

// The station picked with the left and right keys, wrapping round.
void select_next_weapon_loading_station(void);
void select_previous_weapon_loading_station(void);
// The current station's next or previous load (not on a fixed station); the gunship
// takes the configuration that holds the chosen loads. 0 when nothing changed.
int select_next_weapon_loading_choice(void);
int select_previous_weapon_loading_choice(void);
// The configuration in the gunship's range whose stations hold the weapons (0 none),
// or -1 when there is none.
int find_weapon_loading_configuration(entity *gunship, const int *station_weapons, int station_count);

// What the screen's keys ask of the flight, handed in by the program's start-up.
struct weapon_loading_functions
{
	void (*toggle_flight_display_mode)(void);   // the 3D view and the planner
};
void set_weapon_loading_functions(const weapon_loading_functions *functions);
