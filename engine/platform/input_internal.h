#pragma once
// Shared by the input files of the platform layer.

#include <cstdint>

#include "engine/platform/platform_internal.h"

// The SDL event type of device notifications (one without a device only wakes).
std::uint32_t get_input_notification_event_type(void);

// Window thread: reads what waits in the keyboard and mouse buffers now.
void run_pending_input_notifications(void);

// Window thread: a controller's SDL event.
void handle_joystick_event(const SDL_Event &event);

// Window thread: the joystick subsystem started, with events in the background.
bool start_joystick_subsystem(void);
