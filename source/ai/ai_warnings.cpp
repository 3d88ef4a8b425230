// Warnings of the campaign world's readers into the debug log.

#include "source/ai/ai_warnings.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/system/fatal.h"
#include "engine/system/files.h"

namespace {

// Formats warnings, keeps the latest text and a running count, and appends each to the debug log
// when logging is enabled and a file is named.
std::string last_warning;
int warning_count;

}  // namespace

void report_ai_warning(const char *format, ...)
{
	char message[FATAL_MESSAGE_BUFFER_SIZE];
	va_list args;
	va_start(args, format);
	// Longer messages are cut to fit the buffer.
	std::vsnprintf(message, sizeof message, format, args);
	va_end(args);
	last_warning = message;
	warning_count++;
	// Text and count are already updated, even without a log.
	if (!get_debug_log_enabled() || !get_debug_log_file())
		return;
	if (FILE *file = open_file(get_debug_log_file(), "a"))
	{
		std::fprintf(file, "WARNING: %s\n", message);
		std::fclose(file);
	}
}

const char *get_last_ai_warning(void)
{
	return last_warning.c_str();
}

int get_ai_warning_count(void)
{
	return warning_count;
}
