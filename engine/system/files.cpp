// Files, memory-mapped files and directory search, all through the path resolver.

#include "engine/system/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/shell.h"

namespace {

// Turns the game's paths into disk paths and builds file mapping, stdio files and sorted directory
// searches on them. Mappings live in a fixed table of slots behind one lock, and the view pointer
// from map_file is the key that finds the slot again. Calls that create, delete or rename a file
// report the change to the platform layer once it has succeeded. Plain calls answer failure with
// null, zero or an empty string, while load_mapped_file and the safe_ functions end the game. A
// directory search belongs to its caller until stop_directory_search.
struct file_map_slot
{
	int in_use;
	const void *view;
	std::size_t size;
};

// Static rather than made at start-up, so that tools and tests can map before the shell runs.
file_map_slot file_maps[MAX_FILE_MAPS];
// An empty file maps to one of these: a view of its own that holds nothing.
char empty_file_views[MAX_FILE_MAPS];
// Guards the slot table. release_slot expects its caller to hold the lock already, since this
// mutex cannot be taken twice by one thread.
std::mutex file_map_lock;
int file_load_count;

void release_slot(file_map_slot &slot)
{
	// An empty file comes here with size 0 and a pointer into empty_file_views, so the platform
	// call has to accept that pair.
	platform_unmap_file(slot.view, slot.size);
	slot = {};
}

void unmap_all_files(void)
{
	std::lock_guard<std::mutex> guard(file_map_lock);
	for (file_map_slot &slot : file_maps)
		if (slot.in_use)
			release_slot(slot);
}

bool resolve(const char *path, std::string *resolved)
{
	if (!path || !platform_resolve_path(path, resolved))
	{
		// A path that does not resolve leaves an errno like a refused open, so callers can report
		// both alike.
		errno = EACCES;
		return false;
	}
	return true;
}

// A regular file that can be opened for reading; Windows cannot open a folder as a file.
bool check_readable_file(const char *path, std::int64_t *size)
{
	std::string resolved;
	return resolve(path, &resolved) && platform_check_readable_file(resolved.c_str(), size);
}

}  // namespace

// ---- memory-mapped files ----

void initialise_file_maps(void)
{
	// Files can be mapped before this runs, so leftovers are released first; pointers to those
	// views are dead afterwards.
	unmap_all_files();
	file_load_count = 0;
	register_exit_function(unmap_all_files);
}

void *map_file(const char *path)
{
	std::lock_guard<std::mutex> guard(file_map_lock);
	int slot = 0;
	while (slot < MAX_FILE_MAPS && file_maps[slot].in_use)
		slot++;
	if (slot == MAX_FILE_MAPS)
		return nullptr;

	std::string resolved;
	const void *view;
	std::size_t size;
	if (!resolve(path, &resolved) || !platform_map_file(resolved.c_str(), &view, &size))
		return nullptr;
	// Null would mean failure, and two empty files open at once need different views for
	// unmap_file to tell them apart. The slot number gives each its own byte.
	if (size == 0)
		view = &empty_file_views[slot];
	file_maps[slot] = {1, view, size};
	return const_cast<void *>(view);
}

// Takes exactly the pointer that map_file returned; one further into the view finds no slot and
// gives 0.
int unmap_file(void *view)
{
	std::lock_guard<std::mutex> guard(file_map_lock);
	if (!view)
		return 0;
	for (file_map_slot &slot : file_maps)
	{
		if (slot.in_use && slot.view == view)
		{
			release_slot(slot);
			return 1;
		}
	}
	return 0;
}

void *load_mapped_file(const char *path)
{
	void *view = map_file(path);
	if (!view)
	{
		// A file that exists but cannot be mapped gets a different message from one that cannot be
		// found or read.
		if (check_file_exists(path))
			report_fatal_error("Unable to map file %s (%s)\n\nThis may be due to lack of virtual memory", path, get_file_path_on_disk(path).c_str());
		report_fatal_error("Unable to load file %s (%s)", path, get_file_path_on_disk(path).c_str());
	}
	file_load_count++;
	return view;
}

int unload_mapped_file(void *view)
{
	int result = unmap_file(view);
	// Falls only when a view was really released, so unloading the same pointer twice does not
	// lower the count twice.
	if (result)
		file_load_count--;
	return result;
}

void reset_file_load_count(void)
{
	file_load_count = 0;
}

int get_file_load_count(void)
{
	return file_load_count;
}

// Zero stands both for an empty file and for a pointer that is not a mapped view.
std::int64_t get_mapped_file_size(const void *view)
{
	std::lock_guard<std::mutex> guard(file_map_lock);
	for (const file_map_slot &slot : file_maps)
		if (slot.in_use && slot.view == view)
			return (std::int64_t)slot.size;
	return 0;
}

// ---- files ----

int check_file_exists(const char *path)
{
	return check_readable_file(path, nullptr) ? 1 : 0;
}

// A missing file and an empty one both give 0; a caller that must tell them apart asks
// check_file_exists too.
std::int64_t get_file_size(const char *path)
{
	std::int64_t size = 0;
	return check_readable_file(path, &size) ? size : 0;
}

FILE *open_file(const char *path, const char *mode)
{
	std::string resolved;
	if (!mode || !resolve(path, &resolved))
		return nullptr;
	// the C library here knows no text mode: "rt" is "r"
	char plain_mode[8];
	std::size_t length = 0;
	// Drops a t wherever it stands, so "w+t" becomes "w+". At most seven characters are kept,
	// which leaves room for the NUL.
	for (const char *m = mode; *m && length < sizeof(plain_mode) - 1; m++)
		if (*m != 't' && *m != 'T')
			plain_mode[length++] = *m;
	plain_mode[length] = 0;
	FILE *file = std::fopen(resolved.c_str(), plain_mode);
	if (file && (plain_mode[0] == 'w' || plain_mode[0] == 'a'))
		platform_note_path_created(resolved);
	return file;
}

int delete_file(const char *path)
{
	std::string resolved;
	if (!resolve(path, &resolved) || !platform_delete_file(resolved.c_str()))
		return 0;
	platform_note_path_removed(resolved);
	return 1;
}

int rename_file(const char *old_path, const char *new_path)
{
	std::string old_resolved, new_resolved;
	if (!resolve(old_path, &old_resolved) || !resolve(new_path, &new_resolved))
		return 0;
	if (!platform_rename_file(old_resolved.c_str(), new_resolved.c_str()))
		return 0;
	platform_note_path_removed(old_resolved);
	platform_note_path_created(new_resolved);
	return 1;
}

std::string keep_damaged_file(const char *path)
{
	std::string stem = path;
	const std::size_t dot = stem.rfind('.');
	const std::size_t slash = stem.find_last_of("\\/");
	// A dot before the last separator belongs to a folder: "..\data\slot" keeps its whole name,
	// while "data\slot.dat" is cut to "data\slot".
	if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
		stem.resize(dot);
	// Tries slot.bad, then slot1.bad up to slot999.bad. The first free name decides: if the rename
	// to it fails, the answer is an empty string and no further name is tried.
	for (int n = 0; n < 1000; n++)
	{
		const std::string kept = stem + (n ? std::to_string(n) : std::string()) + ".bad";
		if (check_file_exists(kept.c_str()))
			continue;
		return rename_file(path, kept.c_str()) ? kept : std::string();
	}
	return "";
}

FILE *safe_fopen(const char *path, const char *mode)
{
	FILE *file = open_file(path, mode);
	if (!file)
	{
		switch (mode ? mode[0] : 0)
		{
			case 'r':
			case 'R':
				report_fatal_error("Error opening file for reading: %s (%s)", path, get_file_path_on_disk(path).c_str());
			case 'w':
			case 'W':
				report_fatal_error("Error opening file for writing: %s (%s)", path, get_file_path_on_disk(path).c_str());
			default:
				report_fatal_error("Error opening file %s (%s)", path, get_file_path_on_disk(path).c_str());
		}
	}
	return file;
}

int safe_fclose(FILE *file)
{
	int result = std::fclose(file);
	if (result != 0)
		report_fatal_error("Error closing file (error = %d)", result);
	return 0;
}

void safe_fread(void *buffer, std::size_t size, std::size_t count, FILE *file)
{
	// The end-of-file mark appears only when a read asks for more than is left: with 10 bytes
	// left, reading 10 passes and reading 11 is fatal.
	std::fread(buffer, size, count, file);
	if (std::feof(file))
		report_fatal_error("Read past end of file");
	if (std::ferror(file))
		report_fatal_error("Error reading file");
}

int check_file_extension(const char *name, const char *extension)
{
	// the extension of the last component: "..\x\y.psd" is a ".psd" file
	const char *component = name;
	for (const char *p = name; *p; p++)
		if (*p == '\\' || *p == '/')
			component = p + 1;
	// Takes the first dot of the component, so "a.tar.gz" has the extension "tar.gz". The
	// extension to compare is given without its dot, and a name without a dot matches an empty
	// one.
	const char *dot = std::strchr(component, '.');
	const char *text = dot ? dot + 1 : "";
	return strcasecmp(text, extension) == 0;
}

// ---- directory search ----

struct directory_search
{
	struct entry
	{
		std::string name;
		int file_type;
		std::int64_t write_time;
	};
	char pattern[256];
	std::vector<entry> entries;
	std::size_t current;
};

namespace {

// Only the latest star is remembered. On a mismatch it swallows one more character and the match
// resumes behind it: "*ab" against "aab" fails at the second a, moves the start to it and then
// succeeds.
bool match_wildcard(const char *pattern, const char *name)
{
	// '*' any run, '?' any one character, the rest without regard to case
	const char *star = nullptr, *resume = nullptr;
	while (*name)
	{
		if (*pattern == '*')
		{
			star = pattern++;
			resume = name;
		}
		else if (*pattern == '?' || (*pattern && std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*name)))
		{
			pattern++;
			name++;
		}
		else if (star)
		{
			pattern = star + 1;
			name = ++resume;
		}
		else
			return false;
	}
	// Stars left over at the end of the name match an empty run.
	while (*pattern == '*')
		pattern++;
	return *pattern == 0;
}

bool match_search_pattern(const char *pattern, const std::string &name)
{
	if (match_wildcard(pattern, name.c_str()))
		return true;
	// as on the game's system, a name without a dot matches "*.*" and "*."
	return name.find('.') == std::string::npos && match_wildcard(pattern, (name + ".").c_str());
}

bool compare_entries(const directory_search::entry &a, const directory_search::entry &b)
{
	int c = strcasecmp(a.name.c_str(), b.name.c_str());
	// Names that differ only in case are ordered by their bytes, so "Readme" comes before "readme"
	// whatever order the folder listing had.
	return c != 0 ? c < 0 : a.name < b.name;
}

}  // namespace

directory_search *start_directory_search(const char *pattern)
{
	// The pattern is copied into 256 bytes below, so 255 characters and the NUL are the most that
	// fit.
	if (!pattern || std::strlen(pattern) > 255)
		return nullptr;
	const char *name_pattern = pattern;
	for (const char *p = pattern; *p; p++)
		if (*p == '\\' || *p == '/')
			name_pattern = p + 1;
	// "data\*.psd" splits into the folder "data\" and the name pattern "*.psd"; a pattern without
	// a separator searches the current folder. One that ends in a separator has no name pattern
	// and is refused.
	std::string_view folder_path = name_pattern == pattern ? std::string_view(".") : std::string_view(pattern, name_pattern - pattern);
	std::string folder;
	if (!*name_pattern || !platform_resolve_path(folder_path, &folder))
		return nullptr;

	std::vector<platform_folder_entry> listing;
	if (!platform_list_folder(folder, true, &listing, nullptr))
		return nullptr;

	// Built inside a block from allocate_memory_block, so it must end through
	// stop_directory_search, which runs the destructor by hand and then frees the block; delete
	// would not fit.
	directory_search *search = new (allocate_memory_block(sizeof(directory_search))) directory_search;
	std::strcpy(search->pattern, pattern);
	search->current = 0;
	for (platform_folder_entry &e : listing)
	{
		if (!match_search_pattern(name_pattern, e.name))
			continue;
		// an entry that cannot be looked at counts as a file of no time
		const int file_type = e.is_folder ? DIRECTORY_SEARCH_TYPE_DIRECTORY : DIRECTORY_SEARCH_TYPE_FILE;
		search->entries.push_back({std::move(e.name), file_type, e.write_time});
	}
	// A search handed out has at least one entry, so the getters can use the current one at once,
	// before any call to continue_directory_search.
	if (search->entries.empty())
	{
		stop_directory_search(search);
		return nullptr;
	}
	std::sort(search->entries.begin(), search->entries.end(), compare_entries);
	return search;
}

int continue_directory_search(directory_search *search)
{
	// At the end the position stays on the last entry, so the getters go on answering for it after
	// a 0.
	if (search->current + 1 >= search->entries.size())
		return 0;
	search->current++;
	return 1;
}

const char *get_directory_search_pattern(directory_search *search)
{
	return search->pattern;
}

// The text belongs to the search and ends with stop_directory_search.
const char *get_directory_search_filename(directory_search *search)
{
	return search->entries[search->current].name.c_str();
}

std::int64_t get_directory_search_write_time(directory_search *search)
{
	return search->entries[search->current].write_time;
}

int get_directory_search_file_type(directory_search *search)
{
	return search->entries[search->current].file_type;
}

void stop_directory_search(directory_search *search)
{
	search->~directory_search();
	free_memory_block(search);
}

std::string get_file_path_on_disk(const char *path)
{
	std::string resolved;
	// Used in error messages, so a path that does not resolve comes back as given, and null as an
	// empty string.
	if (!resolve(path, &resolved))
		return path ? path : "";
	return resolved;
}
