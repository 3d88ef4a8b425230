#pragma once
// Runs test code on the application thread of the whole two-thread shell, headless,
// in a temporary program folder ("fxdrask" inside a temporary installation root).

// body runs as the game's main function; the run then ends through the exit request.
// Returns WinMain's code (1 when a fatal error ended the run).
int run_in_shell(void (*body)(void));
