#pragma once
// Shared by the display files of engine/platform only.

#include <mutex>

#include "engine/platform/display.h"

// Held while the flip chain changes and while the window thread reads the front buffer.
std::mutex &get_presentation_lock(void);

// Writes onto the front buffer wait for the window thread's read of it.
struct presentation_guard
{
	explicit presentation_guard(const display_surface *surface)
		: held(surface && surface->kind == DISPLAY_SURFACE_PRIMARY)
	{
		if (held)
			get_presentation_lock().lock();
	}
	~presentation_guard()
	{
		if (held)
			get_presentation_lock().unlock();
	}
	presentation_guard(const presentation_guard &) = delete;
	presentation_guard &operator=(const presentation_guard &) = delete;
	bool held;
};
