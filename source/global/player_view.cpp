/*
 * Keeps the table of view and cockpit functions that other modules call through.
 * set_player_view_functions lays the given members over the defaults, and
 * get_player_view_functions hands out the result, in which every member can be called.
 */
#include "source/global/player_view.h"
#include "engine/system/hook_registry.h"

namespace
{
int default_get_view_mode(void)
{
	return 34;
}

int default_set_view_mode(int)
{
	// Reports success without storing the mode, so the default get_view_mode still answers 34
	// afterwards.
	return 1;
}

int default_get_view_inside_cockpit(void)
{
	return 0;
}

void no_cockpits(void) {}

void no_exterior_parts(entity *) {}

// Filled by position, so the order must follow the struct. The five cockpit and wiper members
// share one signature, and a swap among them would compile unnoticed.
const player_view_functions defaults = {default_get_view_mode, default_set_view_mode, default_get_view_inside_cockpit, no_cockpits, no_cockpits,
	no_cockpits, no_cockpits, no_cockpits, no_exterior_parts};
player_view_functions installed = defaults;
REGISTER_HOOK_TABLE_WITH_DEFAULTS(installed, defaults, "player view");
}

void set_player_view_functions(const player_view_functions *functions)
{
	installed = defaults;
	if (!functions)
		return;
	if (functions->get_view_mode)
		installed.get_view_mode = functions->get_view_mode;
	if (functions->set_view_mode)
		installed.set_view_mode = functions->set_view_mode;
	if (functions->get_view_inside_cockpit)
		installed.get_view_inside_cockpit = functions->get_view_inside_cockpit;
	if (functions->initialise_cockpits)
		installed.initialise_cockpits = functions->initialise_cockpits;
	if (functions->deinitialise_cockpits)
		installed.deinitialise_cockpits = functions->deinitialise_cockpits;
	if (functions->update_cockpits)
		installed.update_cockpits = functions->update_cockpits;
	if (functions->toggle_wiper)
		installed.toggle_wiper = functions->toggle_wiper;
	if (functions->toggle_wiper_intermittent)
		installed.toggle_wiper_intermittent = functions->toggle_wiper_intermittent;
	if (functions->animate_helicopter_exterior_parts)
		installed.animate_helicopter_exterior_parts = functions->animate_helicopter_exterior_parts;
}

const player_view_functions &get_player_view_functions(void)
{
	return installed;
}
