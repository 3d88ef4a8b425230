// The title: shown until 4 s have passed, a key is touched or a mouse button released.

#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/platform.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"

// Builds the title as the UI's initial screen. When its function runs, it holds the program in its
// own loop until the wait ends, then pushes the loading screen.
ui_object *title_screen;

static int check_title_screen_event(const input_event &event)
{
	return event.type == INPUT_EVENT_KEY || (event.type == INPUT_EVENT_MOUSE_BUTTON && event.state == KEY_STATE_UP);
}

static void title_screen_function(ui_object *, int *)
{
	set_mouse_pointer_off();
	update_ui_display();
	const std::uint32_t start = get_system_milliseconds();
	while (get_system_milliseconds() - start < TITLE_SCREEN_WAIT_MILLISECONDS)
	{
		input_event event;
		// The sleep comes only when no event is waiting, so a backlog is drained without delay;
		// events that do not end the wait are taken and dropped.
		if (get_next_event(&event))
		{
			if (check_title_screen_event(event))
				break;
		}
		else
			platform_sleep_milliseconds(1);
	}
	push_ui_screen(loading_screen);
}

void create_title_screen(void)
{
	title_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "TITLE"), title_screen_function);
	set_ui_initial_screen(title_screen);
}
