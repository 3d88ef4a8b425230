#pragma once
// The world benchmarks' installation: generated into the build tree on first use (again
// when the generator is newer or wrote other parts), and the world view opened on it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "tools/worldview/world_view.h"

inline bool open_world_bench_data(world_view &view)
{
	static bool opened = false;
	if (opened)
		return true;
	const std::string root = std::string(FX_BENCH_DATA) + "/world";
	// made again when the generator is newer or wrote other parts
	const std::string parts = "textures objects horizon stars \"displacement maps\" terrain";
	struct stat generator, made;
	std::string made_parts;
	if (FILE *f = std::fopen((root + "/made").c_str(), "r"))
	{
		char line[256] = "";
		if (std::fgets(line, sizeof line, f))
			made_parts = line;
		std::fclose(f);
	}
	if (stat(FXGEN_EXECUTABLE, &generator) != 0 || stat((root + "/made").c_str(), &made) != 0 || made.st_mtime < generator.st_mtime ||
		made_parts != parts + "\n")
	{
		const std::string command = "rm -rf " + root + " && " + FXGEN_EXECUTABLE + " " + root + " " + parts + " > /dev/null && echo '" +
			parts + "' > " + root + "/made";
		if (std::system(command.c_str()) != 0)
			return false;
	}
	if (chdir((root + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root.c_str());
	// a missing file says so instead of parking the only thread
	set_fatal_errors_throw(true);
	try
	{
		opened = open_world_view(view, 640, 480);
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "bench_world: %s\n", e.what());
	}
	return opened;
}
