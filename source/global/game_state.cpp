/*
 * Holds the game status with its printable name, and the chosen game type. Going through
 * set_game_status keeps the number and the name in step; assigning game_status directly would
 * leave the name stale.
 */
#include "source/global/game_state.h"

#include "engine/system/fatal.h"

// Indexed by status, so the order follows the enum.
const char *game_status_names[NUM_GAME_STATUS_TYPES + 1] =
{
	"GAME_STATUS_UNINITIALISED",
	"GAME_STATUS_UNINITIALISING",
	"GAME_STATUS_INITIALISING",
	"GAME_STATUS_INITIALISED",
	"NUM_GAME_STATUS_TYPES",
};

int game_status = GAME_STATUS_UNINITIALISED;
const char *game_status_name = game_status_names[GAME_STATUS_UNINITIALISED];

void set_game_status(int status)
{
	// the name is read from the table, so a stray value must not index past it
	if (status < 0 || status >= NUM_GAME_STATUS_TYPES)
		report_fatal_error("Invalid game status = %d", status);
	game_status = status;
	game_status_name = game_status_names[status];
}

const char *game_type_names[NUM_GAME_TYPES + 1] = {"GAME_TYPE_INVALID", "GAME_TYPE_FREE_FLIGHT", "GAME_TYPE_DYNAMIC_MISSIONS",
	"GAME_TYPE_DYNAMIC_CAMPAIGN", "GAME_TYPE_NO_MENU_ENTRY", "GAME_TYPE_DEMO", "GAME_TYPE_SPECIAL", "NUM_GAME_TYPES"};

int gametype;
