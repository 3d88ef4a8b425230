// Feeds arbitrary bytes to the star file's reader: it either refuses them with a fatal
// error or keeps a field whose every star names a colour it has.
//
// "--write-seeds DIR" writes star files made by the generator's writer.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/3d_precipitation.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "tools/fxgen/gen_stars.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

struct refused
{
};

void write_seeds(const char *folder)
{
	int n = 0;
	for (int count : {0, 1, 7, 300})
	{
		std::vector<std::uint8_t> bytes = build_stars_file(12345u + (std::uint32_t)count, count);
		std::string name = std::string(folder) + "/seed" + std::to_string(n++);
		if (std::FILE *f = std::fopen(name.c_str(), "wb"))
		{
			std::fwrite(bytes.data(), 1, bytes.size(), f);
			std::fclose(f);
		}
	}
}

}  // namespace

// ---- what the reader needs of the rest of the program ----

void report_fatal_error(const char *, ...)
{
	throw refused();
}

void *allocate_memory(int size)
{
	if (size < 0 || size > (1 << 26))
		std::abort();   // the reader must bound what it asks for
	return std::malloc((std::size_t)size + 1);
}

void free_memory(void *block)
{
	std::free(block);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	try
	{
		read_3d_stars(data, size, "stars.bin");
	}
	catch (const refused &)
	{
		return 0;
	}
	for (int i = 0; i < star_field.star_count; i++)
		if (star_field.stars[i].colour >= star_field.colour_count)
			std::abort();
	free_3d_stars();
	return 0;
}
