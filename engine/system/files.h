#pragma once
// Files, memory-mapped files and directory search. Every path the game gives is in
// Windows form and goes through the path resolver of the platform layer.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum { MAX_FILE_MAPS = 1024 };

void initialise_file_maps(void);
void *map_file(const char *path);
int unmap_file(void *view);
void *load_mapped_file(const char *path);
int unload_mapped_file(void *view);
void reset_file_load_count(void);
int get_file_load_count(void);
// Size of a view handed out by map_file or load_mapped_file (0 for an empty file).
std::int64_t get_mapped_file_size(const void *view);

int check_file_exists(const char *path);
std::int64_t get_file_size(const char *path);

FILE *safe_fopen(const char *path, const char *mode);
int safe_fclose(FILE *file);
void safe_fread(void *buffer, std::size_t size, std::size_t count, FILE *file);

int check_file_extension(const char *name, const char *extension);

// The C library's open through the resolver; null on failure (no fatal error).
FILE *open_file(const char *path, const char *mode);
// 1 deleted, 0 not there or refused.
int delete_file(const char *path);
// 1 renamed (replacing a file of the new name), 0 failed.
int rename_file(const char *old_path, const char *new_path);
// A damaged file put aside under the first free name of "players.bin" -> "players.bad",
// "players1.bad", "players2.bad" ..., so that a copy kept before is never replaced; the
// name it was kept under, "" when it could not be renamed.
std::string keep_damaged_file(const char *path);
// Writes the file whole or not at all: the bytes go to a new file, every write and the
// close are checked, and it is renamed over the old one; durable (the files a player
// would lose: game.cfg, pilots, saved games) puts the data on the disk first. 1 done;
// 0 failed, the old file kept and the new one gone (engine/platform/file_replace.h).
int replace_file(const char *path, const void *bytes, std::size_t size, int durable);
// 1 when replace_file could make its new file beside path now.
int check_file_replaceable(const char *path);
// Replaces files that are read together as one set: every new file is written whole
// beside its old one, a mark then says the set is whole, and only then are they renamed
// over the old files and the mark removed. 1 done; 0 failed, with the path that failed
// in *failed: before the mark the old set stands and the new files are gone, after it
// recover_file_set finishes the set.
int replace_file_set(const std::vector<std::string> &paths, const std::vector<std::vector<std::uint8_t>> &contents, std::string *failed);
// The same, stopping after the given number of steps (a file written, the mark, a
// rename, the mark removed) as a kill there would: for the start's recovery to be tried.
int replace_file_set_steps(const std::vector<std::string> &paths, const std::vector<std::vector<std::uint8_t>> &contents, std::string *failed,
	int steps);
// Before a set is read: a set left half replaced is finished when its mark is there,
// else its new files are removed and the old set stands. 1 when there was something to
// mend.
int recover_file_set(const std::vector<std::string> &paths);

struct directory_search;

enum directory_search_file_type
{
	DIRECTORY_SEARCH_TYPE_NONE,
	DIRECTORY_SEARCH_TYPE_DIRECTORY,
	DIRECTORY_SEARCH_TYPE_FILE,
	NUM_DIRECTORY_SEARCH_TYPES
};

directory_search *start_directory_search(const char *pattern);
int continue_directory_search(directory_search *search);
const char *get_directory_search_pattern(directory_search *search);
const char *get_directory_search_filename(directory_search *search);
std::int64_t get_directory_search_write_time(directory_search *search);
int get_directory_search_file_type(directory_search *search);
void stop_directory_search(directory_search *search);

// Where a game path leads on disk (absolute), for messages that name a file both ways;
// the game path itself when the resolver refuses it.
std::string get_file_path_on_disk(const char *path);
