#pragma once
// The platform layer as the engine sees it. No SDL or ENet type appears here:
// engine modules call these functions and never the libraries themselves.

#include <cstdint>

// ---- hooks the engine installs at start-up ----
// The platform includes nothing above it: what it must tell the engine goes through
// these. Any thread.

// A fatal error: the hook never returns (it ends the process, or throws in tests).
using platform_fatal_function = void (*)(const char *message);
void platform_set_fatal_hook(platform_fatal_function hook);
// Formats the message and hands it to the hook; without a hook, or when the hook
// returns, the message goes to stderr and the process aborts.
[[noreturn]] void platform_report_fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Clean-up that must run with the engine's exit functions (virtual devices, ...).
using platform_exit_function = void (*)(void);
using platform_exit_hook = void (*)(platform_exit_function function);
void platform_set_exit_hook(platform_exit_hook hook);
// Hands the function to the hook; without a hook it runs at platform_shutdown_window.
void platform_register_exit_function(platform_exit_function function);

// ---- window thread, application thread, hand-offs ----

// What the window thread reports to the engine, with one argument.
enum platform_window_events
{
	PLATFORM_EVENT_ACTIVATE,   // a: 1 the window gained focus or was restored, 0 lost or minimised
	PLATFORM_EVENT_PAINT,      // the window was uncovered
	PLATFORM_EVENT_MOVE,
	PLATFORM_EVENT_CLOSE,      // the user or the window manager asked to close
	NUM_PLATFORM_WINDOW_EVENTS
};
extern const char *platform_window_event_names[NUM_PLATFORM_WINDOW_EVENTS + 1];

// Runs on the window thread for each event.
using platform_window_event_function = void (*)(int event, std::int64_t a);

// SDL initialised, the window created with the caption, screen saver held off,
// system cursor hidden. Window thread only. false on failure.
bool platform_initialise_window(const char *caption, platform_window_event_function handler);

// Runs the message loop until platform_post_quit; returns the quit code. Window thread only.
int platform_run_message_loop(void);

// Ends the message loop with a code (any thread).
void platform_post_quit(int code);

// Releases the window and SDL (window thread, after the loop); runs the exit functions
// that no hook took.
void platform_shutdown_window(void);

// The main window's caption (empty before the window exists).
const char *platform_get_window_caption(void);

bool platform_is_window_thread(void);
void platform_mark_window_thread(void);

// The one hand-off to the window thread: runs function(argument) there and returns its
// result once it has run. Safe from any number of threads at once; each caller waits
// for its own call. On the window thread, and while no window loop exists (before
// platform_initialise_window), the function runs at once on the caller's thread. After
// the loop has ended a caller other than the window thread parks for ever.
using platform_window_thread_function = std::int64_t (*)(void *argument);
std::int64_t platform_run_on_window_thread(platform_window_thread_function function, void *argument);

// Runs fn(arg) on the window thread without waiting (frames handed over, timers).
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
// The processor time the calling thread has used, in milliseconds (0 where it cannot be
// told): set beside wall time it tells work from waiting for a processor.
double platform_get_thread_cpu_milliseconds(void);

// Periodic timers (their callbacks run on an internal thread and only post the call
// to the window thread, where fn runs). 0 on failure.
int platform_start_periodic_timer(std::uint32_t period_ms, void (*fn)(void *), void *arg);
void platform_stop_periodic_timer(int id);

// ---- process ----
// Folder of the running executable (absolute, no trailing slash).
bool platform_get_executable_folder(char *buffer, int size);
bool platform_set_current_folder(const char *folder);
