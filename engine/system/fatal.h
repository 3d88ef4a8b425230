#pragma once
// Fatal errors, assertions and the debug log.

#include <stdexcept>
#include <string>

[[noreturn]] void report_fatal_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void report_assertion_failure(const char *expression, const char *file, int line);

// Assertions stay in the released program.
#define ASSERT(EXPRESSION) \
	do { if (!(EXPRESSION)) report_fatal_error("ASSERT %s (%s:%d)", #EXPRESSION, __FILE__, __LINE__); } while (0)

// A line for the debug log (while it is on) about something the program got over.
void report_debug_log_message(const char *format, ...) __attribute__((format(printf, 1, 2)));

void initialise_debug_log(int enabled);
void set_debug_log_file(const char *name);
void set_debug_log_enabled(int enabled);
int get_debug_log_enabled(void);
const char *get_debug_log_file(void);
int set_debug_windows_mode(int mode);
int set_debug_watch_thread_mode(int mode);
void set_debug_log_timing_flag(int flag);
void show_fatal_error_box(void);
void empty_debug_hook(int);

int get_fatal_error_pending(void);
void clear_fatal_error_pending(void);
const char *get_fatal_error_text(void);   // the box text: at most 279 characters

enum
{
	FATAL_MESSAGE_BUFFER_SIZE = 1000,
	FATAL_BOX_TEXT_SIZE = 280,
};

// Tests: on a thread where this is set, report_fatal_error records the message
// (log and box text as usual) and throws fatal_error_exception instead of ending.
struct fatal_error_exception : std::runtime_error
{
	explicit fatal_error_exception(const std::string &message) : std::runtime_error(message) {}
};
void set_fatal_errors_throw(bool on);   // per thread
bool get_fatal_errors_throw(void);
