#pragma once
// The input devices as a whole: the input mode, their creation and release.

enum input_modes
{
	INPUT_MODE_NONE,
	INPUT_MODE_DIRECT_INPUT,      // buffered device data
	INPUT_MODE_WINDOW_MESSAGES,   // keys and mouse as the window sees them (debug_input)
	NUM_INPUT_MODES
};

extern const char *input_mode_names[NUM_INPUT_MODES + 1];

enum
{
	DEVICE_READ_BATCH_SIZE = 256,
};

extern int input_mode;

// Stores the mode and creates the devices (application thread).
void initialise_input_devices(int mode);
void create_direct_input(void);

// Exit function: joysticks, mouse and keyboard released.
void release_direct_input(void);

const char *get_direct_input_error_name(int result);
