#include "source/game.h"

#include "engine/system/fatal.h"
#include "engine/system/shell.h"

int game_application_main(int, char **)
{
	initialise_debug_log(1);
	// The game itself is started from here as its modules arrive; until then the
	// program ends at once through the exit request.
	exit_application();
}
