// Placeholder file functions until the full module lands: plain C library calls.

#include "engine/system/files.h"

#include <cstdio>
#include <sys/stat.h>

#include "engine/system/fatal.h"

void initialise_file_maps(void)
{
}

FILE *open_file(const char *path, const char *mode)
{
	return std::fopen(path, mode);
}

int delete_file(const char *path)
{
	return std::remove(path) == 0;
}

int rename_file(const char *old_path, const char *new_path)
{
	return std::rename(old_path, new_path) == 0;
}

int check_file_exists(const char *path)
{
	FILE *f = std::fopen(path, "rb");
	if (!f)
		return 0;
	std::fclose(f);
	return 1;
}
