// Creation and release of the input devices; SDL's side runs on the window thread.

#include "engine/input/devices.h"

#include "engine/input/joystick.h"
#include "engine/input/key_chars.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/platform/input.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"

// Starts the platform input layer, keyboard and mouse on the window thread, and releases them
// together with the joysticks. The mode has to be stored before create_direct_input runs, since
// that function hands input_mode to the window thread.
const char *input_mode_names[NUM_INPUT_MODES + 1] = {
	"INPUT_MODE_NONE", "INPUT_MODE_DIRECT_INPUT", "INPUT_MODE_WINDOW_MESSAGES", "NUM_INPUT_MODES",
};

int input_mode = INPUT_MODE_NONE;

namespace {

int create_devices_on_window_thread(int mode)
{
	if (!platform_initialise_input())
		return 0;
	initialise_keyboard(mode);
	initialise_mouse(mode);
	register_exit_function(release_direct_input);
	return 1;
}

}  // namespace

void initialise_input_devices(int mode)
{
	// Every mode other than window messages becomes direct input, INPUT_MODE_NONE included.
	input_mode = mode == INPUT_MODE_WINDOW_MESSAGES ? INPUT_MODE_WINDOW_MESSAGES : INPUT_MODE_DIRECT_INPUT;
	create_direct_input();
}

void create_direct_input(void)
{
	initialise_key_character_table();
	// The 0 returned when the platform layer fails to start comes back through this call and is
	// fatal here.
	if (!call_function_on_window_thread(create_devices_on_window_thread, input_mode))
		report_fatal_error("Unable to create DirectInput");
}

void release_direct_input(void)
{
	// The devices are released while the platform input layer is still up; that layer goes last.
	release_joysticks();
	release_mouse();
	release_keyboard();
	platform_deinitialise_input();
}

const char *get_direct_input_error_name(int result)
{
	if (result < 0 || result >= NUM_PLATFORM_INPUT_RESULTS)
		return platform_input_result_names[PLATFORM_INPUT_OK];
	return platform_input_result_names[result];
}
