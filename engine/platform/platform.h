#pragma once
// The platform layer as the engine sees it. No SDL or ENet type appears here:
// engine modules call these functions and never the libraries themselves.

#include <cstdint>

// ---- window thread, application thread, requests ----

// Dispatch of a window message to the engine's window procedure (runs on the window thread).
using platform_message_dispatch = std::int64_t (*)(int message, std::int64_t wparam, std::int64_t lparam);

// SDL initialised, the window created with the caption, screen saver held off,
// system cursor hidden, the 100 ms tick started. Window thread only. false on failure.
bool platform_initialise_window(const char *caption, platform_message_dispatch dispatch);

// Runs the message loop until platform_post_quit; returns the quit code. Window thread only.
int platform_run_message_loop(void);

// Ends the message loop with a code (any thread).
void platform_post_quit(int code);

// Releases the window and SDL (window thread, after the loop).
void platform_shutdown_window(void);

// The main window's caption (empty before the window exists).
const char *platform_get_window_caption(void);

bool platform_is_window_thread(void);
void platform_mark_window_thread(void);

// Blocking hand-off of a request to the window thread; the result of the dispatch of
// the request message. On the window thread the dispatch runs directly.
std::int64_t platform_send_window_request(int message, std::int64_t wparam, std::int64_t lparam);

// Runs fn(arg) on the window thread without waiting (used to hand frames over).
void platform_post_to_window_thread(void (*fn)(void *), void *arg);

// The application thread: started once, runs fn(arg).
void platform_start_application_thread(void (*fn)(void *), void *arg);
bool platform_is_application_thread(void);

// Set once the exit has begun; from then on a platform call of the application thread
// that would touch a released resource parks that thread.
void platform_set_exiting(bool exiting);
bool platform_is_exiting(void);
void platform_park_if_exiting(void);
[[noreturn]] void platform_park_forever(void);

// Ends the process at once: no static destructors, no join of the parked thread.
[[noreturn]] void platform_end_process(int code);

// ---- message box ----
// Always to stderr; a modal box only when a real video driver runs.
void platform_show_message_box(const char *caption, const char *text);
bool platform_is_headless(void);

// ---- time ----
std::uint32_t platform_get_milliseconds(void);  // monotonic, wraps after 49.7 days
void platform_sleep_milliseconds(std::uint32_t ms);
// Local process's UTC time; false when the system cannot tell it.
bool platform_get_utc_time(int *year, int *month, int *day, int *hour, int *minute, int *second);

// Periodic timers (their callbacks run on an internal thread and only post the call
// to the window thread, where fn runs). 0 on failure.
int platform_start_periodic_timer(std::uint32_t period_ms, void (*fn)(void *), void *arg);
void platform_stop_periodic_timer(int id);

// ---- process ----
// Folder of the running executable (absolute, no trailing slash).
bool platform_get_executable_folder(char *buffer, int size);
bool platform_set_current_folder(const char *folder);
