// Process entry: the main thread becomes the window thread.

#include "engine/input/events.h"
#include "engine/platform/platform.h"
#include "engine/system/shell.h"
#include "source/game.h"

int main(int argc, char **argv)
{
	static char command_line[4096];
	build_command_line(argc, argv, command_line, sizeof(command_line));
	set_application_main_function(game_application_main);
	register_window_thread_start_function(initialise_events);
	int code = WinMain(command_line, 1);
	platform_end_process(code);
}
