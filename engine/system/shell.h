#pragma once
// The application shell: the two threads, the five registries, window requests and
// the orderly end of the process.

#include <atomic>
#include <cstdint>

// Window messages the shell and the modules register handlers for.
enum window_message
{
	WM_NONE,
	WM_USER,          // a window request: wparam the request id, lparam its argument
	WM_SETCURSOR,
	WM_ACTIVATE,      // wparam: 1 active, 0 inactive
	WM_ACTIVATEAPP,   // wparam: 1 active, 0 inactive
	WM_PAINT,
	WM_MOVE,
	WM_SYSCOMMAND,
	WM_CLOSE,
	WM_TIMER,         // wparam: timer id
	MM_MCINOTIFY,     // CD audio notification: wparam the notification code
	NUM_WINDOW_MESSAGES
};

extern const char *window_message_names[NUM_WINDOW_MESSAGES + 1];

enum
{
	MAX_SHELL_REGISTRY_ENTRIES = 256,
	MAX_APPLICATION_ARGUMENTS = 32,
	MAX_APPLICATION_ARGUMENT_LENGTH = 64,
	CALL_REQUEST_ID = 1,
	EXIT_REQUEST_ID = 2,
};

using window_message_function = std::int64_t (*)(int message, std::int64_t wparam, std::int64_t lparam);
using window_request_function = int (*)(int argument);
using activate_function = void (*)(int active);
using exit_function = void (*)(void);
using application_main_function = int (*)(int argc, char **argv);
using window_thread_start_function = void (*)(void);

extern std::atomic<int> exiting;
extern std::atomic<int> application_active;

extern const char *application_title;     // "Falxon Drask v1.1C"
extern const char *application_date;      // "Mar 17 1999"

// The process entry: runs the window thread until the exit. Returns the quit code
// (0 when the window cannot be made).
int WinMain(const char *command_line, int show_command);
// For a caller that goes on after WinMain has returned (tests): the exit is over, so
// releases free their memory again instead of leaving it to a parked thread.
void reset_shell_exit(void);

// The function the application thread runs (the game's main function).
void set_application_main_function(application_main_function function);

// A folder to use as the program's folder instead of the executable's (tests).
void set_program_directory_override(const char *folder);
void set_program_directory(void);

int create_main_window(int show_command);
std::int64_t main_window_procedure(int message, std::int64_t wparam, std::int64_t lparam);

int register_window_message_function(int message, window_message_function handler);
int register_window_request_function(int request_id, window_request_function handler);
int register_activate_function(activate_function handler);
int register_activate_application_function(activate_function handler);
void register_exit_function(exit_function handler);
int get_new_window_request_id(void);

// Runs the function on the window thread and waits for its result; any number of
// threads may call at once.
int call_function_on_window_thread(int (*function)(int), int argument);

// Dispatches a window message on the window thread and waits for the handler's result
// (a blocking send; on the window thread the handler runs at once).
std::int64_t send_window_message(int message, std::int64_t wparam, std::int64_t lparam);

// Modules above the shell that WinMain starts on the window thread before the
// application thread (the event ring). Kept across runs of WinMain; a function
// registered twice runs once.
void register_window_thread_start_function(window_thread_start_function function);

// The platform's fatal errors become report_fatal_error, its exit functions join the
// shell's. WinMain installs them; programs and tests that use the platform without
// the shell call this first.
void install_platform_hooks(void);

[[noreturn]] void exit_application(void);
void run_exit_functions(void);

// The argument vector of the application thread, as the game's main function sees it.
int split_command_line(const char *command_line, char slots[MAX_APPLICATION_ARGUMENTS][MAX_APPLICATION_ARGUMENT_LENGTH], char *argv[MAX_APPLICATION_ARGUMENTS]);

// Joins the process's arguments behind the program name into one command line.
void build_command_line(int argc, char **argv, char *buffer, int size);
