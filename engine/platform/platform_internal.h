#pragma once
// Shared by the files of engine/platform only: the SDL side of the window thread.

#include <SDL.h>

#include "engine/platform/platform.h"

// Called on the window thread for every SDL event the message loop takes, before
// the loop's own handling. Modules of the platform (input, display, sound) use it.
using platform_sdl_listener = void (*)(const SDL_Event &event);
void platform_add_sdl_listener(platform_sdl_listener listener);

SDL_Window *platform_get_sdl_window(void);
