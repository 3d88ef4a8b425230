// Stand-ins for the memory and file functions until their module lands: weak, so the
// real ones win as soon as they are linked.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "engine/graphics/image_memory.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

__attribute__((weak)) void *allocate_memory(int size)
{
	void *p = std::malloc(size > 0 ? (std::size_t)size : 1);
	if (!p)
		report_fatal_error("Unable to allocate memory size %d", size);
	return p;
}

__attribute__((weak)) void free_memory(void *block)
{
	std::free(block);
}

__attribute__((weak)) FILE *safe_fopen(const char *path, const char *mode)
{
	FILE *f = std::fopen(path, mode);
	if (!f)
	{
		if (mode[0] == 'r' || mode[0] == 'R')
			report_fatal_error("Error opening file for reading: %s", path);
		if (mode[0] == 'w' || mode[0] == 'W')
			report_fatal_error("Error opening file for writing: %s", path);
		report_fatal_error("Error opening file %s", path);
	}
	return f;
}

__attribute__((weak)) int safe_fclose(FILE *file)
{
	return std::fclose(file);
}

static std::map<const void *, std::size_t> &pending_maps(void)
{
	static std::map<const void *, std::size_t> maps;
	return maps;
}

__attribute__((weak)) void *map_file(const char *path)
{
	int fd = ::open(path, O_RDONLY);
	if (fd < 0)
		return nullptr;
	struct stat st;
	if (fstat(fd, &st) != 0)
	{
		::close(fd);
		return nullptr;
	}
	std::size_t size = (std::size_t)st.st_size;
	void *view = mmap(nullptr, size ? size : 1, PROT_READ, MAP_PRIVATE, fd, 0);
	::close(fd);
	if (view == MAP_FAILED)
		return nullptr;
	pending_maps()[view] = size;
	return view;
}

__attribute__((weak)) int unmap_file(void *view)
{
	auto it = pending_maps().find(view);
	if (it == pending_maps().end())
		return 0;
	munmap(view, it->second ? it->second : 1);
	pending_maps().erase(it);
	return 1;
}

__attribute__((weak)) std::int64_t get_mapped_file_size(const void *view)
{
	auto it = pending_maps().find(view);
	return it == pending_maps().end() ? 0 : (std::int64_t)it->second;
}

__attribute__((weak)) void *load_mapped_file(const char *path)
{
	void *view = map_file(path);
	if (!view)
		report_fatal_error("Unable to load file %s", path);
	return view;
}

__attribute__((weak)) int unload_mapped_file(void *view)
{
	return unmap_file(view);
}
