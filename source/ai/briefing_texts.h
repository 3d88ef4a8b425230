#pragma once
// The briefing templates of the task types, read from the campaign's
// "campaign\briefing.dat": five texts for each task type named in the file.
//
// Application thread.

#include <cstddef>
#include <cstdio>

struct entity;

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

// get_briefing_texts: 1 with text 5 (first) and text 4 (second), or 0 with both none.
int get_briefing_texts(int task_type, const char **first, const char **second);

// What the keywords of a template stand for.
struct briefing_context
{
	const char *text;   // the mission name
	int x_sector, z_sector;
	float result;
};

// Copies the template into out (size bytes, always terminated, cut when full); the first
// occurrence of each of MISSION, RESULT, SECTOR and KEYSITE is replaced, later ones kept.
void expand_briefing_text(const briefing_context *context, const char *templ, char *out, std::size_t size);

// The task's thread and mission texts from its type's templates; empty texts without an
// entry (or thread) for them.
void make_mission_briefing_texts(entity *task, char *thread_text, std::size_t thread_size, char *mission_text, std::size_t mission_size);
