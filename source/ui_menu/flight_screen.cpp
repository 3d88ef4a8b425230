// The flight screen: its picture while the flight loads, then one flight.

#include "engine/input/mouse.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/flight/flight.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"

// Shows a loading picture and then runs one whole flight inside the screen function, with an
// optional start function between the two. When the flight loop returns, the pointer, game status
// and music are set for the menus again.
ui_object *flight_screen;

namespace
{
flight_start_function start_function;   // not a hook: seam

void flight_screen_function(ui_object *screen_object, int *)
{
	// The demo picture wins over the gunship's. A gunship type other than 0 or 1 keeps the picture
	// already set.
	if (gametype == GAME_TYPE_DEMO)
		set_ui_object_graphic(screen_object, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "DEMO"));
	else if (global_options.gunship_type == 0)
		set_ui_object_graphic(screen_object, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "LOADING"));
	else if (global_options.gunship_type == 1)
		set_ui_object_graphic(screen_object, get_front_end_graphic(GRAPHICS_FOLDER_UI_DRASK, "LOADING"));
	// Drawn here because control stays in this function until the flight is over.
	update_ui_display();

	if (start_function)
		start_function();
	run_flight_loop();

	set_mouse_pointer_on();
	set_game_status(GAME_STATUS_UNINITIALISED);
	set_cd_music(1);
}
}

void set_flight_start_function(flight_start_function function)
{
	start_function = function;
}

void create_flight_screen(void)
{
	flight_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "LOADING"), flight_screen_function);
}
