#pragma once
// A benchmark's installation, written by the generator into the benchmark's build folder
// on first use (again when the generator is newer): the generator's parts into
// FX_BENCH_DATA/folder, then that installation's program folder made the current one and
// its root the resolver's. False when it could not be made.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/platform/paths.h"

inline bool enter_generated_bench_data(const char *folder, const char *parts)
{
	const std::string root = std::string(FX_BENCH_DATA) + "/" + folder;
	struct stat generator, made;
	if (stat(FXGEN_EXECUTABLE, &generator) != 0 || stat((root + "/made").c_str(), &made) != 0 || made.st_mtime < generator.st_mtime)
	{
		const std::string command = "rm -rf " + root + " && " + FXGEN_EXECUTABLE + " " + root + " " + parts + " > /dev/null && touch " + root + "/made";
		if (std::system(command.c_str()) != 0)
			return false;
	}
	if (chdir((root + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root.c_str());
	return true;
}
