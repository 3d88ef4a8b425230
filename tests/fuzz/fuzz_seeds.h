#pragma once
// The one option of the fuzz targets' own: "--write-seeds FOLDER" writes the target's
// seeds into FOLDER and ends the run before fuzzing starts.

#include <cstdlib>
#include <cstring>

inline void write_seeds_when_asked(int argc, char **argv, void (*write_seeds)(const char *folder))
{
	for (int i = 1; i + 1 < argc; i++)
		if (std::strcmp(argv[i], "--write-seeds") == 0)
		{
			write_seeds(argv[i + 1]);
			std::exit(0);
		}
}
