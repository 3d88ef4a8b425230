#pragma once
// The player's view as the modules below the views see it: the current view mode, a
// change of mode, whether the eye is inside the cockpit, and the cockpit's set-up,
// tear-down and update around the player's gunship, and its wiper. The start-up installs the views'
// functions; until then the world is seen from outside (mode 34), a mode change is
// taken and there is no cockpit.

struct entity;

struct player_view_functions
{
	int (*get_view_mode)(void);
	int (*set_view_mode)(int view_mode);   // 1 entered, 0 refused
	int (*get_view_inside_cockpit)(void);
	void (*initialise_cockpits)(void);
	void (*deinitialise_cockpits)(void);
	void (*update_cockpits)(void);
	// the canopy wiper on or off (a sweep starts at once), and its pause between sweeps
	void (*toggle_wiper)(void);
	void (*toggle_wiper_intermittent)(void);
	// the player's gunship's own model takes the cockpit's wiper position
	void (*animate_helicopter_exterior_parts)(entity *gunship);
};

// Null restores the defaults; a null member keeps its default.
void set_player_view_functions(const player_view_functions *functions);
const player_view_functions &get_player_view_functions(void);
