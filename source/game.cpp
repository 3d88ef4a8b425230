// The game's main function: options, the display and 3D device, then the game itself.

#include "source/game.h"

#include <cstring>

#include "engine/d3d/d3d.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/input/devices.h"
#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"
#include "source/comms/comms.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "engine/sound/sound_samples.h"
#include "engine/ui/ui_manager.h"
#include "source/misc/cd_music.h"

// Each path returns a string literal, so the caller gets a text that is never null and needs no
// freeing. A code without a case of its own falls to the default text, so a new failure code still
// gives a usable message.
const char *get_graphics_failure_message(int failure_code)
{
	switch (failure_code)
	{
		case GRAPHICS_FAILURE_DRIVER_ENUMERATION:
			return "Unable to look for video card.\n\nPlease ensure you have the latest drivers\nfor your 3d card and have installed\nDirectX 6";
		case GRAPHICS_FAILURE_CREATE_OBJECT:
			return "Unable to access video card.\n\nPlease ensure you have the latest drivers\nfor your 3d card and have installed\nDirectX 6";
		case GRAPHICS_FAILURE_NO_INTERFACE:
		case GRAPHICS_FAILURE_MODE_ENUMERATION:
			return "Unable to access DirectX6 drivers.\n\nPlease ensure you have the latest drivers\nfor your 3d card and have installed\nDirectX 6";
		case GRAPHICS_FAILURE_NO_3D:
			return "Unable to find a 3D graphics card.\n\nPlease ensure you have the latest drivers\nfor your 3d card and have installed\nDirectX 6";
		default:
			return "Unable to initialise a 3d video card.\n\nPlease ensure you have the latest drivers\nfor your 3d card and have installed\nDirectX 6";
	}
}

void initialise_game_display_device(void)
{
	use_zbuffer = 1;
	use_back_buffer = 1;
	force_primary_driver = 0;
	allow_secondary_driver = command_line.command_line_full_screen;
	system_memory_render_buffer = 0;

	// This points straight into global_options, so no copy of the identifier is made. Either
	// driver flag replaces it with null. The default-driver flag is tested first and wins: with
	// both flags set, force_primary_driver stays 0.
	const std::uint8_t *guid = global_options.graphics_device_identifier.data();
	if (global_options.option_flags & GLOBAL_OPTION_DEFAULT_3D_DRIVER)
		guid = nullptr;
	else if (global_options.option_flags & GLOBAL_OPTION_PRIMARY_DISPLAY_DRIVER)
	{
		guid = nullptr;
		force_primary_driver = 1;
	}

	if (!initialise_graphics_system(guid))
		report_fatal_error("%s", get_graphics_failure_message(graphics_failure_code));
}

void set_up_game_display_modes(int full_screen)
{
	// A window needs no probe. The early return leaves the list stored in global_options
	// untouched, so a later full-screen start on the same card can still use it.
	if (!full_screen)
	{
		reset_display_mode_list();
		display_mode_list[0] = {640, 480, 0};
		number_of_display_modes = 1;
		return;
	}

	device_identifier identifier = {};
	get_graphics_device_identifier(identifier.data());
	// A stored list holds only for the card it was probed on. When the identifier matches, the
	// probe is skipped; after a change of card the code below probes again and replaces the list.
	if (identifier == global_options.display_modes_device_identifier)
	{
		// the loader keeps the stored count within the stored list
		reset_display_mode_list();
		number_of_display_modes = global_options.number_of_display_modes;
		for (int i = 0; i < number_of_display_modes; i++)
		{
			const global_display_mode &mode = global_options.display_modes[i];
			display_mode_list[i] = {mode.width, mode.height, mode.reduced_textures};
		}
		return;
	}

	if (!find_valid_display_modes())
		report_fatal_error("Unable to allocate enough video memory.\n\nPlease ensure you have at least 4Mb of memory on your video card\nand you have the latest drivers installed\n");

	global_options.display_modes_device_identifier = identifier;
	// The live count is cut, not just the stored one. This keeps the loop below inside
	// global_options.display_modes and makes this run offer the same modes as the next, which
	// reads them back from there.
	if (number_of_display_modes > MAX_GLOBAL_OPTIONS_DISPLAY_MODES)
		number_of_display_modes = MAX_GLOBAL_OPTIONS_DISPLAY_MODES;
	global_options.number_of_display_modes = number_of_display_modes;
	for (int i = 0; i < number_of_display_modes; i++)
	{
		const display_mode &mode = display_mode_list[i];
		global_options.display_modes[i] = {mode.width, mode.height, mode.reduced_textures};
	}
}

void set_game_display_resolution(int full_screen)
{
	// without a display the first drawing would fail far from the cause
	if (!set_display_resolution(640, 480, 16, full_screen ? WINDOW_STATUS_FULL_SCREEN : WINDOW_STATUS_WINDOWED))
		report_fatal_error("Unable to set display resolution 640 x 480 x 16");
}

static void clear_and_show_main_screen(void)
{
	// The main screen stays the active one after this. check_game_graphics_format relies on that,
	// because it reads the colour masks of the active screen. A failed lock only skips the
	// clearing; the flip is still done.
	set_active_screen(main_screen);
	if (lock_screen(main_screen))
	{
		clear_screen();
		unlock_screen(main_screen);
	}
	flip_screen();
}

int game_application_main(int argc, char **argv)
{
	// The defaults come first so that the options file has something to overlay. The environment
	// and the command line are parsed after it, and the display, input and sound settings below
	// are read only when all of them are in.
	set_global_options_defaults();
	const char *options_message = load_global_options_data();

	set_debug_windows_mode(1);
	set_debug_watch_thread_mode(1);
	initialise_debug_log(1);
	// The message comes from the options file, which is read before the log is open, so it is held
	// until here and then goes to both the log and the main menu.
	if (options_message)
	{
		report_debug_log_message("%s", options_message);
		add_main_menu_notice(options_message);
	}

	install_option_functions();
	parse_environment_variable_options("FALXON_DRASK");
	parse_command_line_options(argc, argv);
	no_sound = command_line.command_line_no_sound;

	graphics_source_drive = 'Z';

	initialise_input_devices(command_line.command_line_debug_input ? INPUT_MODE_WINDOW_MESSAGES : INPUT_MODE_DIRECT_INPUT);

	// The device comes before the mode list, because the list is checked against the identifier of
	// the chosen card. The resolution is set before the 3D system starts on that display.
	initialise_game_display_device();
	set_up_game_display_modes(command_line.command_line_full_screen);

	set_game_display_resolution(command_line.command_line_full_screen);
	initialise_d3d_system();

	clear_and_show_main_screen();

	run_game();

	// This function is declared noreturn, so exit_application must end the program itself; control
	// may not come back here.
	exit_application();
}

// The second start-up phase is not called here: initialise_game hands it to the loading screen.
// The pointer is switched on only after initialise_game, whose last step supplies its graphic, and
// the music stops before deinitialise_game closes the CD audio.
void run_game(void)
{
	initialise_game();
	set_mouse_pointer_on();
	run_ui_manager();
	set_mouse_pointer_off();
	stop_cd_music();
	deinitialise_game();
}
