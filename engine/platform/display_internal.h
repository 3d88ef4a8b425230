#pragma once
// Shared by the display files of engine/platform only.

#include <mutex>

#include "engine/platform/display.h"

// Held while the flip chain changes and while the window thread reads the front buffer.
std::mutex &get_presentation_lock(void);

// The testing part's look at each presented front buffer (null: none, the default).
// Called on the window thread, or on the flipping thread without a window, with the
// presentation lock held.
using presented_frame_listener = void (*)(const display_surface *front);
void set_presented_frame_listener(presented_frame_listener listener);

// The testing part: the next display mode set fails.
void set_display_mode_failure_pending(bool fail);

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
