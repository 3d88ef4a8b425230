#pragma once
// Warnings of the campaign world's readers: a missing or unreadable file that leaves
// part of the world empty is told in the debug log rather than passed over in silence.

// Appends "WARNING: " and the text to the debug log (when it is enabled) and keeps the
// text as the last warning.
void report_ai_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The last warning's text ("" before any), and a count of them.
const char *get_last_ai_warning(void);
int get_ai_warning_count(void);
