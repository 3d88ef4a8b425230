#pragma once
// The one option of the fuzz targets' own: "--write-seeds FOLDER" writes the target's
// seeds into FOLDER and ends the run before fuzzing starts.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void write_seeds_when_asked(int argc, char **argv, void (*write_seeds)(const char *folder))
{
	for (int i = 1; i + 1 < argc; i++)
		if (std::strcmp(argv[i], "--write-seeds") == 0)
		{
			write_seeds(argv[i + 1]);
			std::exit(0);
		}
}

// Writes one seed file; a seed that cannot be written only leaves the corpus smaller.
inline void write_seed_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
	if (std::FILE *f = std::fopen(path.c_str(), "wb"))
	{
		std::fwrite(bytes.data(), 1, bytes.size(), f);
		std::fclose(f);
	}
}
