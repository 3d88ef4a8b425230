// Fatal errors end the game through the exit request; the box is shown once every
// module has let go of its resources.

#include "engine/system/fatal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/platform/platform.h"
#include "engine/system/files.h"
#include "engine/system/shell.h"

namespace {

// Formats a fatal message, appends it to the debug log if that is on, keeps a shortened copy for
// the message box and leaves through exit_application. The box is not shown at that moment:
// show_fatal_error_box looks at the pending flag and the kept text later. A thread that has asked
// for it gets an exception instead of the exit, after the same recording. The log is opened and
// closed for each message, so earlier lines are already handed over if the program ends abruptly.
int debug_log_enabled = 0;
char debug_log_file_name[100] = "DEBUG.LOG";
const char *debug_log_filtered_file_name = "DEBUG.FIL";
int debug_windows_mode = 0;
int debug_watch_thread_mode = 0;
int debug_log_timing_flag = 0;
int debug_window_request_id = 0;

std::atomic<int> fatal_error_pending{0};
char fatal_box_text[FATAL_BOX_TEXT_SIZE];

thread_local bool fatal_errors_throw = false;

int create_debug_windows(int)
{
	// The debug windows are a developer's aid that the game never opens.
	return 1;
}

void deinitialise_debug_log(void)
{
}

void append_to_debug_log(const char *message)
{
	if (!debug_log_enabled)
		return;
	FILE *file = open_file(debug_log_file_name, "a");
	if (!file)
		return;
	std::fputs("************************************ FATAL ***********************************\n", file);
	std::fputs(message, file);
	std::fputs("\n", file);
	std::fclose(file);
}

}  // namespace

void report_debug_log_message(const char *format, ...)
{
	if (!debug_log_enabled)
		return;
	char message[FATAL_MESSAGE_BUFFER_SIZE];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof(message), format, args);
	va_end(args);
	FILE *file = open_file(debug_log_file_name, "a");
	if (!file)
		return;
	std::fputs(message, file);
	std::fputs("\n", file);
	std::fclose(file);
}

void report_fatal_error(const char *format, ...)
{
	char message[FATAL_MESSAGE_BUFFER_SIZE];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof(message), format, args);
	va_end(args);

	append_to_debug_log(message);
	fatal_error_pending = 1;
	// the box shows what fits; the log above keeps the whole message
	const std::size_t shown = strnlen(message, FATAL_BOX_TEXT_SIZE - 1);
	// A message of 400 characters is copied up to 279, and the NUL takes the last place of the
	// 280.
	std::memcpy(fatal_box_text, message, shown);
	fatal_box_text[shown] = 0;

	// The flag and the text are already set, so whoever catches the exception has to call
	// clear_fatal_error_pending to get rid of them.
	if (fatal_errors_throw)
		throw fatal_error_exception(message);

	// Callers depend on never coming back from here: the cases in safe_fopen, for instance, have
	// no break.
	exit_application();
}

void report_assertion_failure(const char *expression, const char *file, int line)
{
	// The expression goes in as an argument, so a percent sign in it, as in a % b == 0, is printed
	// and not taken for a format.
	report_fatal_error("ASSERT %s (%s:%d)", expression, file, line);
}

void initialise_debug_log(int enabled)
{
	std::snprintf(debug_log_file_name, sizeof(debug_log_file_name), "%s", "DEBUG.LOG");
	delete_file(debug_log_filtered_file_name);
	debug_window_request_id = get_new_window_request_id();
	register_window_request_function(debug_window_request_id, create_debug_windows);
	register_exit_function(deinitialise_debug_log);
	debug_log_enabled = enabled;
}

void set_debug_log_file(const char *name)
{
	if (check_file_exists(name))
		delete_file(name);
	// The rename below needs a file to work on, so an empty log is made if nothing has been
	// written yet. Lines already logged move along to the new name.
	if (!check_file_exists(debug_log_file_name))
	{
		FILE *file = open_file(debug_log_file_name, "w");
		if (file)
			std::fclose(file);
	}
	rename_file(debug_log_file_name, name);
	std::snprintf(debug_log_file_name, sizeof(debug_log_file_name), "%s", name);
}

void set_debug_log_enabled(int enabled)
{
	debug_log_enabled = enabled;
}

int get_debug_log_enabled(void)
{
	return debug_log_enabled;
}

const char *get_debug_log_file(void)
{
	return debug_log_file_name;
}

int set_debug_windows_mode(int mode)
{
	// Only mode 2 switches this on; 0, 1 or 3 all give 0.
	debug_windows_mode = mode == 2;
	return debug_windows_mode;
}

int set_debug_watch_thread_mode(int mode)
{
	debug_watch_thread_mode = mode == 2;
	return debug_watch_thread_mode;
}

void set_debug_log_timing_flag(int flag)
{
	debug_log_timing_flag = flag;
}

void show_fatal_error_box(void)
{
	if (fatal_error_pending)
		platform_show_message_box("DEBUG FATAL", fatal_box_text);
}

void empty_debug_hook(int)
{
}

int get_fatal_error_pending(void)
{
	return fatal_error_pending;
}

void clear_fatal_error_pending(void)
{
	fatal_error_pending = 0;
	fatal_box_text[0] = 0;
}

const char *get_fatal_error_text(void)
{
	return fatal_box_text;
}

void set_fatal_errors_throw(bool on)
{
	fatal_errors_throw = on;
}

bool get_fatal_errors_throw(void)
{
	return fatal_errors_throw;
}
