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

// A set's staged files stand beside the old ones under these names, and the mark says
// that all of them are whole, so that a start after a kill knows which way to go.
static std::string staged_name(const std::string &path)
{
	return path + ".next";
}

static std::string set_mark_name(const std::vector<std::string> &paths)
{
	return paths.empty() ? std::string() : paths.front() + ".whole";
}

int replace_file_set_steps(const std::vector<std::string> &paths, const std::vector<std::vector<std::uint8_t>> &contents, std::string *failed,
	int steps)
{
	if (paths.empty() || paths.size() != contents.size())
		return 0;
	auto step = [&steps] { return steps < 0 || steps-- > 0; };
	const std::string mark = set_mark_name(paths);
	for (std::size_t i = 0; i < paths.size(); i++)
	{
		if (!step())
			return 0;
		if (!replace_file(staged_name(paths[i]).c_str(), contents[i].data(), contents[i].size(), 1))
		{
			if (failed)
				*failed = paths[i];
			for (std::size_t j = 0; j <= i; j++)
				delete_file(staged_name(paths[j]).c_str());
			return 0;
		}
	}
	if (!step())
		return 0;
	if (!replace_file(mark.c_str(), "", 0, 1))
	{
		if (failed)
			*failed = mark;
		for (const std::string &path : paths)
			delete_file(staged_name(path).c_str());
		return 0;
	}
	// from here on the set is whole on the disk: a failure is finished at the next start
	int renamed = 1;
	for (const std::string &path : paths)
	{
		if (!step())
			return 0;
		if (!rename_file(staged_name(path).c_str(), path.c_str()))
		{
			if (failed && renamed)
				*failed = path;
			renamed = 0;
		}
	}
	if (!renamed || !step())
		return 0;
	delete_file(mark.c_str());
	return 1;
}

int replace_file_set(const std::vector<std::string> &paths, const std::vector<std::vector<std::uint8_t>> &contents, std::string *failed)
{
	return replace_file_set_steps(paths, contents, failed, -1);
}

int recover_file_set(const std::vector<std::string> &paths)
{
	if (paths.empty())
		return 0;
	const std::string mark = set_mark_name(paths);
	const int whole = check_file_exists(mark.c_str());
	int changed = whole;
	for (const std::string &path : paths)
	{
		const std::string staged = staged_name(path);
		if (!check_file_exists(staged.c_str()))
			continue;
		changed = 1;
		if (whole)
			rename_file(staged.c_str(), path.c_str());
		else
			delete_file(staged.c_str());
	}
	if (whole)
		delete_file(mark.c_str());
	return changed;
}
