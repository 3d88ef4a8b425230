#pragma once
// The platform's testing part: what tests (and the input script) use to drive the
// program as a person would and to look at what it shows (its seams in seams.h). The game links it, and it
// stays idle until a test or the input-script variable switches it on: no frame is
// copied for read-back and no display mode fails unless asked.

#include <cstdint>
#include <vector>

// ---- input as if a person used the devices ----
// They work headless and from any thread but the window thread; input goes through
// the same SDL events as real devices.
enum platform_injected_input_kinds
{
	PLATFORM_INJECT_KEY,            // a: scan code, b: 1 down / 0 up
	PLATFORM_INJECT_SDL_KEY,        // a: SDL scancode, b: 1 down / 0 up, c: 1 auto-repeat
	PLATFORM_INJECT_MOUSE_MOTION,   // a, b: relative motion
	PLATFORM_INJECT_MOUSE_POSITION, // a, b: position in the window
	PLATFORM_INJECT_MOUSE_BUTTON,   // a: 0 left, 1 right, 2 middle; b: 1 down / 0 up
	NUM_PLATFORM_INJECTED_INPUT_KINDS
};

struct platform_injected_input
{
	int kind;
	int a, b, c;
};

// Queued together, as one burst that the devices see in one batch.
void platform_inject_input(const platform_injected_input *inputs, int count);
void platform_inject_key(int scan_code, int down);
void platform_inject_mouse_motion(int dx, int dy);
void platform_inject_mouse_button(int button, int down);

// A virtual controller attached until the window closes; its SDL device index, or -1.
int platform_inject_attach_joystick(const char *name, int axes, int buttons, int hats);
int platform_inject_detach_joystick(int device_index);
void platform_inject_joystick_axis(int device_index, int axis, int value);  // SDL range
void platform_inject_joystick_button(int device_index, int button, int down);
void platform_inject_joystick_hat(int device_index, int hat, int hat_bits);

// Returns once the window thread has turned all input injected so far into events.
void platform_wait_for_injected_input(void);

// The frame read-back the input script waits on, and the other seams.
#include "engine/platform/testing/seams.h"

// ---- the input script: a whole program driven as a person would ----
// When the environment variable FXDRASK_INPUT_SCRIPT names a file, a platform thread
// plays it through the input injection hooks once the window exists, with frame
// read-back on. One command per line ('#' starts a comment):
//   frames N            wait until N frames have been presented since the start
//   frames +N           wait until N more frames have been presented than now
//   graphic X Y PATH    wait until the presented frame shows the picture of PATH (a
//                       converted rgb graphic: uint16 width, uint16 height, pixels) at
//                       X, Y; its black pixels are not compared
//   part X Y W H PATH   the same for the rectangle X, Y, W x H of that picture, placed
//                       at the frame's top left corner: a screen whose objects cover the
//                       rest of its picture
//   key KEY 1|0         a key down or up: its name (KEY_SPACE, engine/platform/scan_codes.h)
//                       or its scan code
//   button B 1|0        mouse button 0 left, 1 right, down or up
//   move DX DY          relative mouse motion
//   settle              wait until the window thread has turned the input into events
//   handled             settle, then wait until the program's loop has handled those
//                       events and finished the pass that acted on them (drawn what
//                       they changed), however slowly it runs
//   save PATH           write the last presented frame to PATH as a binary PPM
//   times N PATH        wait for N more frames and write the N intervals between their
//                       presentations to PATH, in milliseconds, one a line
//   wait MS             wait MS milliseconds (a menu that presents no frame meanwhile)
//   file PATH           wait until a file PATH exists (another program's run, say)
// Each wait gives up after FXDRASK_INPUT_SCRIPT_TIMEOUT seconds (default 60); the
// script then stops. When FXDRASK_INPUT_LOG names a file, every command played (or
// given up) is written there as a line, and "done" at the end.

// Window thread, once the window exists: starts the player when a script is named.
void platform_start_input_script(void);

// Plays a script on the calling thread (not the window thread); false when a command
// was malformed or a wait gave up.
bool platform_play_input_script(const char *script_path, const char *log_path, int timeout_seconds);
