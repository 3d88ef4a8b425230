// Files, folders and mappings on POSIX.

#include "engine/platform/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wraps POSIX calls for checking, mapping, deleting, renaming and listing files, with times as
// nanoseconds in one 64-bit number. Failures return false and leave the reason in errno, which is
// why some paths save or set it after a close. Reading and mapping share open_regular_file, and
// listing combines platform_get_folder_time with an optional stat of each entry.
std::int64_t get_nanoseconds(const timespec &ts)
{
	return (std::int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// A regular file opened for reading, or -1.
int open_regular_file(const char *path, struct stat *st)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return -1;
	// Looks at the open descriptor, not the path, so the check and a later mapping concern the
	// same file even if the name is replaced meanwhile.
	if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode))
	{
		close(fd);
		errno = EISDIR;
		return -1;
	}
	return fd;
}

std::string join_path(const std::string &folder, const std::string &name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

void look_at_entry(const std::string &folder, std::int64_t folder_time, platform_folder_entry *e)
{
	if (e->name == "." || e->name == "..")
	{
		e->is_folder = e->status_known = true;
		e->write_time = folder_time;
		return;
	}
	struct stat st;
	// stat follows links: a link to a folder counts as a folder, and a dangling one stays in the
	// list with status_known false and time 0.
	e->status_known = stat(join_path(folder, e->name).c_str(), &st) == 0;
	e->is_folder = e->status_known && S_ISDIR(st.st_mode);
	e->write_time = e->status_known ? get_nanoseconds(st.st_mtim) : 0;
}

}  // namespace

bool platform_check_readable_file(const char *path, std::int64_t *size)
{
	struct stat st;
	int fd = open_regular_file(path, &st);
	if (fd < 0)
		return false;
	close(fd);
	if (size)
		*size = (std::int64_t)st.st_size;
	return true;
}

bool platform_map_file(const char *path, const void **view, std::size_t *size)
{
	struct stat st;
	int fd = open_regular_file(path, &st);
	if (fd < 0)
		return false;
	*view = nullptr;
	*size = (std::size_t)st.st_size;
	// mmap refuses a length of 0, so an empty file succeeds with a null view, which
	// platform_unmap_file accepts.
	if (*size > 0)
	{
		void *mapped = mmap(nullptr, *size, PROT_READ, MAP_PRIVATE, fd, 0);
		if (mapped == MAP_FAILED)
		{
			int error = errno;
			close(fd);
			errno = error;
			return false;
		}
		*view = mapped;
	}
	// the mapping outlives the descriptor, so many maps never run out of descriptors
	close(fd);
	return true;
}

void platform_unmap_file(const void *view, std::size_t size)
{
	if (view && size > 0)
		munmap(const_cast<void *>(view), size);
}

bool platform_delete_file(const char *path)
{
	struct stat st;
	// lstat judges the link itself, so a link to a folder can be deleted and its target stays.
	if (lstat(path, &st) != 0)
		return false;
	if (S_ISDIR(st.st_mode))
	{
		errno = EISDIR;
		return false;
	}
	return unlink(path) == 0;
}

bool platform_rename_file(const char *old_path, const char *new_path)
{
	return std::rename(old_path, new_path) == 0;
}

bool platform_get_folder_time(const std::string &folder, std::int64_t *changed)
{
	struct stat st;
	if (stat(folder.c_str(), &st) != 0)
		return false;
	if (!S_ISDIR(st.st_mode))
	{
		errno = ENOTDIR;
		return false;
	}
	*changed = get_nanoseconds(st.st_mtim);
	return true;
}

bool platform_list_folder(const std::string &folder, bool with_status, std::vector<platform_folder_entry> *entries, std::int64_t *changed)
{
	entries->clear();
	std::int64_t folder_time;
	// the time first: a change while reading then shows as a newer time next time
	if (!platform_get_folder_time(folder, &folder_time))
		return false;
	if (changed)
		*changed = folder_time;
	DIR *dir = opendir(folder.c_str());
	if (!dir)
		return false;
	// Entries come in the order readdir gives, unsorted, with "." and ".." among them.
	while (dirent *d = readdir(dir))
	{
		platform_folder_entry e{d->d_name, false, false, 0};
		if (with_status)
			look_at_entry(folder, folder_time, &e);
		entries->push_back(std::move(e));
	}
	closedir(dir);
	return true;
}

bool platform_get_current_folder(std::string *folder)
{
	char buffer[PATH_MAX];
	if (!getcwd(buffer, sizeof(buffer)))
		return false;
	*folder = buffer;
	return true;
}

bool platform_get_real_path(const char *path, std::string *real)
{
	// realpath needs room for PATH_MAX bytes, and it fails when the path does not exist.
	char buffer[PATH_MAX];
	if (!realpath(path, buffer))
		return false;
	*real = buffer;
	return true;
}
