#pragma once
// Test hook: a whole program driven as a person would. When the environment variable
// FXDRASK_INPUT_SCRIPT names a file, a platform thread plays it through the input
// injection hooks once the window exists. One command per line ('#' starts a comment):
//   frames N            wait until N frames have been presented since the start
//   graphic X Y PATH    wait until the presented frame shows the picture of PATH (a
//                       converted rgb graphic: uint16 width, uint16 height, pixels) at
//                       X, Y; its black pixels are not compared
//   key SCAN 1|0        a key down or up (scan code)
//   button B 1|0        mouse button 0 left, 1 right, down or up
//   move DX DY          relative mouse motion
//   settle              wait until the window thread has turned the input into events
// Each wait gives up after FXDRASK_INPUT_SCRIPT_TIMEOUT seconds (default 60); the
// script then stops. When FXDRASK_INPUT_LOG names a file, every command played (or
// given up) is written there as a line, and "done" at the end.

// Window thread, once the window exists: starts the player when a script is named.
void platform_start_input_script(void);

// Plays a script on the calling thread (not the window thread); false when a command
// was malformed or a wait gave up.
bool platform_play_input_script(const char *script_path, const char *log_path, int timeout_seconds);
