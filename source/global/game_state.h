#pragma once
// The game's own state that every part of it reads: where the start-up or a flight has
// got to (the game status) and the game type the player chose.

enum game_status_types
{
	GAME_STATUS_UNINITIALISED,
	GAME_STATUS_UNINITIALISING,
	GAME_STATUS_INITIALISING,
	GAME_STATUS_INITIALISED,
	NUM_GAME_STATUS_TYPES
};

extern const char *game_status_names[NUM_GAME_STATUS_TYPES + 1];

// Read by the entity, force and keysite code.
extern int game_status;
extern const char *game_status_name;

void set_game_status(int status);

enum game_types
{
	GAME_TYPE_INVALID,
	GAME_TYPE_FREE_FLIGHT,
	GAME_TYPE_DYNAMIC_MISSIONS,
	GAME_TYPE_DYNAMIC_CAMPAIGN,
	GAME_TYPE_NO_MENU_ENTRY,
	GAME_TYPE_DEMO,
	GAME_TYPE_SPECIAL,
	NUM_GAME_TYPES
};

extern const char *game_type_names[NUM_GAME_TYPES + 1];

// The game type chosen on the game type screen (0 before a choice); read everywhere.
extern int gametype;
