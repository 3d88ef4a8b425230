// The application shell: process entry, registries, window requests and the exit.

#include "engine/system/shell.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/platform/paths.h"
#include "engine/platform/platform.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"

// Set by run_exit_functions; while it is non-zero main_window_procedure answers 0 to every message
// without calling a handler.
std::atomic<int> exiting{0};
std::atomic<int> application_active{1};

const char *application_title = "Falxon Drask v1.1C";
const char *application_date = "Mar 17 1999";

const char *window_message_names[NUM_WINDOW_MESSAGES + 1] = {
	"WM_NONE", "WM_USER", "WM_SETCURSOR", "WM_ACTIVATE", "WM_ACTIVATEAPP", "WM_PAINT", "WM_MOVE",
	"WM_SYSCOMMAND", "WM_CLOSE", "WM_TIMER", "MM_MCINOTIFY", "NUM_WINDOW_MESSAGES",
};

namespace {

struct window_message_entry {
	int message;
	window_message_function handler;
};
struct window_request_entry {
	int request_id;
	window_request_function handler;
};
struct exit_function_entry {
	int done;
	exit_function handler;
};

// The application thread adds rows while the window thread reads them: a row is written
// before its count is stored, so the window thread reads the tables without a lock.
// Additions take the lock between themselves.
std::mutex registry_lock;
window_message_entry window_message_table[MAX_SHELL_REGISTRY_ENTRIES];
std::atomic<int> number_of_window_messages;
window_request_entry window_request_table[MAX_SHELL_REGISTRY_ENTRIES];
std::atomic<int> number_of_window_requests;
activate_function activate_functions[MAX_SHELL_REGISTRY_ENTRIES];   // not a hook: list
std::atomic<int> number_of_activate_functions;
activate_function activate_application_functions[MAX_SHELL_REGISTRY_ENTRIES];   // not a hook: list
std::atomic<int> number_of_activate_application_functions;
exit_function_entry exit_function_table[MAX_SHELL_REGISTRY_ENTRIES];
std::atomic<int> number_of_exit_functions;

// WinMain gives the first two ids to process_call_request and process_exit_request, and these must
// equal CALL_REQUEST_ID and EXIT_REQUEST_ID.
int next_window_request_id = 1;

// The function of the call being dispatched, on the thread that dispatches it.
thread_local int (*call_request_function)(int) = nullptr;   // not a hook: state

// Kept across runs of WinMain: filled before it by the modules above the shell.
window_thread_start_function window_thread_start_functions[MAX_SHELL_REGISTRY_ENTRIES];   // not a hook: list
std::atomic<int> number_of_window_thread_start_functions;

application_main_function application_main = nullptr;   // not a hook: entry
std::string program_directory_override;
std::string application_command_line;

// Zeroes the counts only; old rows stay in memory beyond them, where no loop reads. The window
// thread start functions are left alone, being registered before WinMain.
void reset_shell_tables(void)
{
	number_of_window_messages = 0;
	number_of_window_requests = 0;
	number_of_activate_functions = 0;
	number_of_activate_application_functions = 0;
	number_of_exit_functions = 0;
	next_window_request_id = 1;
}

// The request id travels in wparam and the handler's argument in lparam. An id nobody registered
// gives 0, which the sender cannot tell from a handler's own 0.
std::int64_t process_window_request(int, std::int64_t wparam, std::int64_t lparam)
{
	for (int i = 0; i < number_of_window_requests; i++)
		if (window_request_table[i].request_id == (int)wparam)
			return window_request_table[i].handler((int)lparam);
	return 0;
}

std::int64_t process_set_cursor(int, std::int64_t, std::int64_t)
{
	return 1;  // the system cursor stays hidden; the game draws its own
}

std::int64_t process_activate(int, std::int64_t wparam, std::int64_t)
{
	// Only the low 16 bits count: 1 and 2 both mean active, while 0x10000 means inactive.
	int active = (wparam & 0xffff) != 0;
	for (int i = 0; i < number_of_activate_functions; i++)
		activate_functions[i](active);
	// Stored after the calls, so the functions still find the former state in application_active.
	application_active = active;
	return 0;
}

std::int64_t process_activate_application(int, std::int64_t wparam, std::int64_t)
{
	int active = (wparam & 0xffff) != 0;
	for (int i = 0; i < number_of_activate_application_functions; i++)
		activate_application_functions[i](active);
	// Only activation is taken over here; clearing the flag is left to process_activate.
	if (active)
		application_active = 1;
	return 0;
}

std::int64_t process_paint(int, std::int64_t, std::int64_t)
{
	return 1;
}

std::int64_t process_nothing(int, std::int64_t, std::int64_t)
{
	return 0;
}

// Works only inside dispatch_call_request, which sets the pointer for the length of the call; a
// request id and an int alone could not carry a function.
int process_call_request(int argument)
{
	return call_request_function(argument);
}

struct window_message_call
{
	int message;
	std::int64_t wparam, lparam;
};

std::int64_t dispatch_window_message(void *p)
{
	const window_message_call *m = static_cast<const window_message_call *>(p);
	return main_window_procedure(m->message, m->wparam, m->lparam);
}

struct function_call
{
	int (*function)(int);
	int argument;
};

// Window thread: the call request carries its function to process_call_request.
std::int64_t dispatch_call_request(void *p)
{
	const function_call *c = static_cast<const function_call *>(p);
	// Kept and put back, so a call request dispatched while this one runs does not lose the outer
	// function.
	int (*outer)(int) = call_request_function;
	call_request_function = c->function;
	// Passing through main_window_procedure means that the function is not run, and the result is
	// 0, once exiting is set.
	std::int64_t result = main_window_procedure(WM_USER, CALL_REQUEST_ID, c->argument);
	call_request_function = outer;
	return result;
}

// The platform's window events as the window messages modules register for.
void handle_platform_window_event(int event, std::int64_t a)
{
	switch (event)
	{
		case PLATFORM_EVENT_ACTIVATE:
			// One platform event becomes two messages. With a = 0 the first clears
			// application_active and the second leaves it cleared; the activate functions run
			// before the activate application functions.
			main_window_procedure(WM_ACTIVATE, a, 0);
			main_window_procedure(WM_ACTIVATEAPP, a, 0);
			break;
		case PLATFORM_EVENT_PAINT:
			main_window_procedure(WM_PAINT, 0, 0);
			break;
		case PLATFORM_EVENT_MOVE:
			main_window_procedure(WM_MOVE, 0, 0);
			break;
		case PLATFORM_EVENT_CLOSE:
			main_window_procedure(WM_CLOSE, 0, 0);
			break;
		default:
			break;
	}
}

void fatal_from_platform(const char *message)
{
	// The message is passed as an argument, so a percent sign in it is not read as a format.
	report_fatal_error("%s", message);
}

// The exit functions finish before the error box is shown and the quit is posted. The quit code is
// 1 when a fatal error is pending, else 0.
int process_exit_request(int)
{
	run_exit_functions();
	show_fatal_error_box();
	platform_post_quit(get_fatal_error_pending() ? 1 : 0);
	return 0;
}

void run_application_thread(void *)
{
	// Static, so the argument strings outlive any single call and argv stays valid for as long as
	// the main function keeps it.
	static char slots[MAX_APPLICATION_ARGUMENTS][MAX_APPLICATION_ARGUMENT_LENGTH];
	static char *argv[MAX_APPLICATION_ARGUMENTS];
	int argc = split_command_line(application_command_line.c_str(), slots, argv);
	// The rounding mode belongs to a thread, so it is set here as well as in WinMain.
	set_fpu_rounding_chop();
	if (application_main)
		application_main(argc, argv);
	// the game's main function ends the program itself; returning is the same
	exit_application();
}

}  // namespace

void set_application_main_function(application_main_function function)
{
	application_main = function;
}

// Null or an empty string removes the override, and the executable's folder is used again.
void set_program_directory_override(const char *folder)
{
	program_directory_override = folder ? folder : "";
}

// When the executable's folder cannot be found or entered, the installation root is left as it
// was.
void set_program_directory(void)
{
	std::string folder = program_directory_override;
	if (folder.empty())
	{
		char executable_folder[1024];
		if (!platform_get_executable_folder(executable_folder, sizeof(executable_folder)))
			return;
		folder = executable_folder;
	}
	if (platform_set_current_folder(folder.c_str()))
	{
		// the installation is the program folder's parent: every game path stays inside it
		platform_set_installation_root((folder + "/..").c_str());
	}
}

int create_main_window(int)
{
	char caption[256];
	std::snprintf(caption, sizeof(caption), "%s %s", application_title, application_date);
	return platform_initialise_window(caption, handle_platform_window_event) ? 1 : 0;
}

// Calls the one handler registered for the message; a message without one gives 0.
std::int64_t main_window_procedure(int message, std::int64_t wparam, std::int64_t lparam)
{
	if (!exiting)
	{
		for (int i = 0; i < number_of_window_messages; i++)
			if (window_message_table[i].message == message)
				return window_message_table[i].handler(message, wparam, lparam);
	}
	return 0;
}

// Returns 1 when added and 0 when the message already has a handler, in which case the first one
// stays.
int register_window_message_function(int message, window_message_function handler)
{
	std::unique_lock<std::mutex> g(registry_lock);
	int count = number_of_window_messages;
	for (int i = 0; i < count; i++)
		if (window_message_table[i].message == message)
			return 0;
	if (count >= MAX_SHELL_REGISTRY_ENTRIES)
	{
		// Released before the fatal error because the mutex is not recursive: a registration made
		// on that route would otherwise block on this very lock.
		g.unlock();
		report_fatal_error("Too many window message functions");
	}
	window_message_table[count] = {message, handler};
	number_of_window_messages = count + 1;
	return 1;
}

// As for messages, the first handler of an id is kept and a second is refused with 0.
int register_window_request_function(int request_id, window_request_function handler)
{
	std::unique_lock<std::mutex> g(registry_lock);
	int count = number_of_window_requests;
	for (int i = 0; i < count; i++)
		if (window_request_table[i].request_id == request_id)
			return 0;
	if (count >= MAX_SHELL_REGISTRY_ENTRIES)
	{
		g.unlock();
		report_fatal_error("Too many window request functions");
	}
	window_request_table[count] = {request_id, handler};
	number_of_window_requests = count + 1;
	return 1;
}

// Shared by both activation lists. A function already in the list is refused, so it is called once
// per message.
static int add_activate_function(activate_function *list, std::atomic<int> *number, activate_function handler)
{
	std::unique_lock<std::mutex> g(registry_lock);
	int count = *number;
	for (int i = 0; i < count; i++)
		if (list[i] == handler)
			return 0;
	if (count >= MAX_SHELL_REGISTRY_ENTRIES)
	{
		g.unlock();
		report_fatal_error("Too many activate functions");
	}
	list[count] = handler;
	*number = count + 1;
	return 1;
}

int register_activate_function(activate_function handler)
{
	return add_activate_function(activate_functions, &number_of_activate_functions, handler);
}

int register_activate_application_function(activate_function handler)
{
	return add_activate_function(activate_application_functions, &number_of_activate_application_functions, handler);
}

// A repeated registration keeps the place of the first, and with it the function's turn at exit.
void register_exit_function(exit_function handler)
{
	std::unique_lock<std::mutex> g(registry_lock);
	int count = number_of_exit_functions;
	for (int i = 0; i < count; i++)
		if (exit_function_table[i].handler == handler)
			return;
	if (count >= MAX_SHELL_REGISTRY_ENTRIES)
	{
		g.unlock();
		report_fatal_error("Too many exit functions");
	}
	exit_function_table[count] = {0, handler};
	number_of_exit_functions = count + 1;
}

int get_new_window_request_id(void)
{
	return next_window_request_id++;
}

// On the window thread the function is called directly. From another thread it goes as a call
// request, and the result is 0 if exiting was set before it was dispatched.
int call_function_on_window_thread(int (*function)(int), int argument)
{
	platform_park_if_exiting();
	if (platform_is_window_thread())
		return function(argument);
	// Lives on this stack frame, so the platform call has to finish with it before returning.
	function_call call = {function, argument};
	return (int)platform_run_on_window_thread(dispatch_call_request, &call);
}

std::int64_t send_window_message(int message, std::int64_t wparam, std::int64_t lparam)
{
	window_message_call call = {message, wparam, lparam};
	return platform_run_on_window_thread(dispatch_window_message, &call);
}

// Lets the platform layer raise fatal errors and register exit functions through the shell without
// calling it by name.
void install_platform_hooks(void)
{
	platform_set_fatal_hook(fatal_from_platform);
	platform_set_exit_hook(register_exit_function);
}

// To take part in a run, a function must be registered before WinMain reaches its start loop,
// which goes through the list once.
void register_window_thread_start_function(window_thread_start_function function)
{
	std::lock_guard<std::mutex> g(registry_lock);
	int count = number_of_window_thread_start_functions;
	for (int i = 0; i < count; i++)
		if (window_thread_start_functions[i] == function)
			return;
	if (count < MAX_SHELL_REGISTRY_ENTRIES)
	{
		window_thread_start_functions[count] = function;
		number_of_window_thread_start_functions = count + 1;
	}
}

// Does not return on either thread. The window thread does the exit work itself and ends the
// process; another thread hands the work over as a request and parks.
void exit_application(void)
{
	if (platform_is_window_thread())
	{
		process_exit_request(0);
		int code = get_fatal_error_pending() ? 1 : 0;
		platform_shutdown_window();
		platform_end_process(code);
	}
	// If the exit is already under way this message is dropped, and the thread simply parks.
	send_window_message(WM_USER, EXIT_REQUEST_ID, 0);
	platform_park_forever();
}

// Runs the functions last registered first, so a module goes down before those registered ahead of
// it: A, B, C run as C, B, A. Exiting is set beforehand so that no window message reaches a
// handler during the teardown.
void run_exit_functions(void)
{
	exiting = 1;
	platform_set_exiting(true);
	for (int i = number_of_exit_functions - 1; i >= 0; i--)
	{
		if (!exit_function_table[i].done)
		{
			// Marked before the call, so a function that leads back here is not run a second time.
			exit_function_table[i].done = 1;
			exit_function_table[i].handler();
		}
	}
}

// Splits at single spaces and knows no quotes. "-a", two spaces and "b" give APPLICATION, "-a", an
// empty argument and "b"; a trailing space adds nothing. Arguments beyond the maximum are left
// out.
int split_command_line(const char *command_line, char slots[MAX_APPLICATION_ARGUMENTS][MAX_APPLICATION_ARGUMENT_LENGTH], char *argv[MAX_APPLICATION_ARGUMENTS])
{
	int argc = 0;
	std::strcpy(slots[0], "APPLICATION");
	argv[argc++] = slots[0];
	const char *p = command_line ? command_line : "";
	while (*p && argc < MAX_APPLICATION_ARGUMENTS)
	{
		int length = 0;
		while (*p && *p != ' ')
		{
			// Characters past the limit are skipped rather than carried into the next argument;
			// the last byte is kept for the terminator.
			if (length < MAX_APPLICATION_ARGUMENT_LENGTH - 1)
				slots[argc][length++] = *p;
			p++;
		}
		slots[argc][length] = 0;
		argv[argc] = slots[argc];
		argc++;
		if (*p == ' ')
			p++;
	}
	return argc;
}

// Leaves out argv[0], since split_command_line puts its own name in slot 0. A line longer than the
// buffer is cut and still terminated.
void build_command_line(int argc, char **argv, char *buffer, int size)
{
	std::string line;
	for (int i = 1; i < argc; i++)
	{
		if (i > 1)
			line += ' ';
		line += argv[i];
	}
	std::snprintf(buffer, size, "%s", line.c_str());
}

int WinMain(const char *command_line, int show_command)
{
	install_platform_hooks();
	reset_shell_tables();
	// An earlier run leaves this set, and messages would then be dropped during window creation.
	exiting = 0;
	set_program_directory();
	delete_file("debug.log");
	clear_fatal_error_pending();
	application_active = 1;

	if (!create_main_window(show_command))
	{
		show_fatal_error_box();
		return 0;
	}

	// Emptied once more so that the request ids below start at 1 and the built-in handlers take
	// the first rows. As a later registration of the same message is refused, modules cannot
	// replace them.
	reset_shell_tables();
	register_window_message_function(WM_USER, process_window_request);
	register_window_message_function(WM_SETCURSOR, process_set_cursor);
	register_window_message_function(WM_ACTIVATE, process_activate);
	register_window_message_function(WM_ACTIVATEAPP, process_activate_application);
	register_window_message_function(WM_PAINT, process_paint);
	register_window_message_function(WM_MOVE, process_nothing);
	register_window_message_function(WM_SYSCOMMAND, process_nothing);  // the screen saver stays off
	register_window_message_function(WM_CLOSE, process_nothing);       // the window cannot be closed

	// The order of these two lines decides the ids: 1 for calls, 2 for the exit.
	register_window_request_function(get_new_window_request_id(), process_call_request);
	register_window_request_function(get_new_window_request_id(), process_exit_request);

	set_fpu_rounding_chop();

	// The application thread does not exist yet, so these functions run without competing with it.
	for (int i = 0; i < number_of_window_thread_start_functions; i++)
		window_thread_start_functions[i]();
	initialise_timers();
	initialise_file_maps();

	// Copied before the thread starts, because run_application_thread splits this string.
	application_command_line = command_line ? command_line : "";
	platform_start_application_thread(run_application_thread, nullptr);

	// Serves the requests of the application thread until process_exit_request posts the quit.
	int code = platform_run_message_loop();
	platform_shutdown_window();
	return code;
}

// Opens message dispatch again after run_exit_functions. The done marks stay, so functions that
// have already run are not run again until the tables are reset and refilled.
void reset_shell_exit(void)
{
	exiting = 0;
	platform_set_exiting(false);
}
