// Files written whole or not at all, through the path resolver.

#include "engine/system/files.h"

#include <cerrno>

#include "engine/platform/file_replace.h"
#include "engine/platform/paths.h"

static bool resolve(const char *path, std::string *resolved)
{
	if (path && platform_resolve_path(path, resolved))
		return true;
	errno = EACCES;
	return false;
}

int check_file_replaceable(const char *path)
{
	std::string resolved;
	return resolve(path, &resolved) && platform_check_file_replaceable(resolved);
}

int replace_file(const char *path, const void *bytes, std::size_t size, int durable)
{
	std::string resolved;
	if (!resolve(path, &resolved))
		return 0;
	if (!platform_replace_file(resolved, bytes, size, durable != 0))
		return 0;
	platform_note_path_created(resolved);
	return 1;
}
