#pragma once
// The briefing templates of the task types, read from the campaign's
// "campaign\briefing.dat": five texts for each task type named in the file.
//
// Application thread.

#include <cstdio>

// Reads the campaign folder's file afresh (the old table freed first). A missing file
// leaves the table empty with a warning in the log: the templates only word the
// planner's mission texts.
void load_briefing_texts(void);
// Reads from an open file; a file without END stops at its end.
void read_briefing_texts(FILE *file);
void free_briefing_texts(void);

// The five texts of the task type: 1 own side's thread, 2 the other side's thread, 3 the
// mission, 4 and 5 the notes; none when the type has no entry or the number is not 1 .. 5.
const char *get_briefing_text(int task_type, int number);
// The entries read, at most one per task type.
int get_briefing_entry_count(void);
