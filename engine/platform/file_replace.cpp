#include "engine/platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool write_all(int fd, const unsigned char *bytes, std::size_t size)
{
	while (size > 0)
	{
		const ssize_t written = write(fd, bytes, size);
		if (written < 0)
		{
			if (errno == EINTR)
				continue;
			return false;
		}
		bytes += written;
		size -= (std::size_t)written;
	}
	return true;
}

// The folder's entry for a rename reaches the disk only when the folder is flushed.
bool flush_folder_of(const std::string &path)
{
	const std::string::size_type slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
	const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return false;
	const bool ok = fsync(fd) == 0;
	close(fd);
	return ok;
}

// A new file of our own: whatever was left under the name (a link too) goes first.
int make_new_file(const std::string &temporary)
{
	if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
		return -1;
	return open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}
}

bool platform_check_file_replaceable(const std::string &path)
{
	// a folder in the way would refuse the rename at the end
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
	{
		errno = EISDIR;
		return false;
	}
	const std::string temporary = path + ".new";
	const int fd = make_new_file(temporary);
	if (fd < 0)
		return false;
	close(fd);
	unlink(temporary.c_str());
	return true;
}

bool platform_replace_file(const std::string &path, const void *bytes, std::size_t size, bool durable)
{
	const std::string temporary = path + ".new";
	const int fd = make_new_file(temporary);
	if (fd < 0)
		return false;
	bool ok = write_all(fd, static_cast<const unsigned char *>(bytes), size);
	if (ok && durable)
		ok = fsync(fd) == 0;
	ok = close(fd) == 0 && ok;
	if (ok)
		ok = std::rename(temporary.c_str(), path.c_str()) == 0;
	if (!ok)
	{
		const int error = errno;
		unlink(temporary.c_str());
		errno = error;
		return false;
	}
	if (durable && !flush_folder_of(path))
		return false;   // replaced, but not known to be on the disk
	return true;
}
