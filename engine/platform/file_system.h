#pragma once
// Files, folders and mappings of the operating system, on file system paths: the
// engine's file functions resolve the game's paths first (engine/platform/paths.h) and
// come here. Any thread. A failure returns false with errno set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A regular file that can be opened for reading (it is opened and closed again); its
// size in *size when given. Folders fail with EISDIR, as the game's system would.
bool platform_check_readable_file(const char *path, std::int64_t *size);

// A read-only view of a whole regular file that stays valid until unmapped (the file
// itself is closed at once). An empty file gives *view null and *size 0.
bool platform_map_file(const char *path, const void **view, std::size_t *size);
void platform_unmap_file(const void *view, std::size_t size);

// Removes a file (a link itself, not what it leads to); never a folder.
bool platform_delete_file(const char *path);
// Renames, replacing a file of the new name.
bool platform_rename_file(const char *old_path, const char *new_path);

// One entry of a folder listing. Times are nanoseconds since 1970 (UTC).
struct platform_folder_entry
{
	std::string name;
	bool is_folder;
	bool status_known;      // false when the entry vanished or cannot be looked at
	std::int64_t write_time;
};

// Every entry of a folder, "." and ".." included, in the order the system gives them.
// With with_status each entry is looked at (kind and time; "." and ".." carry the
// folder's own time, so nothing outside the folder is looked at); without, only the
// names are filled. *changed gets the folder's modification time, taken before the
// names are read, when given. false when the folder cannot be read.
bool platform_list_folder(const std::string &folder, bool with_status, std::vector<platform_folder_entry> *entries, std::int64_t *changed);

// The folder's modification time; false when it is not a folder.
bool platform_get_folder_time(const std::string &folder, std::int64_t *changed);

// The current folder (absolute).
bool platform_get_current_folder(std::string *folder);
// The real absolute path of an existing file or folder, links resolved.
bool platform_get_real_path(const char *path, std::string *real);
