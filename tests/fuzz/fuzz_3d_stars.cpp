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
#include "tools/fxgen/gen_stars.h"
#include "tests/fuzz/fuzz_reader_stubs.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

void write_seeds(const char *folder)
{
	int n = 0;
	for (int count : {0, 1, 7, 300})
	{
		std::vector<std::uint8_t> bytes = build_stars_file(12345u + (std::uint32_t)count, count);
		write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), bytes);
	}
}

}  // namespace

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
	catch (const fuzz_refused &)
	{
		return 0;
	}
	for (int i = 0; i < star_field.star_count; i++)
		if (star_field.stars[i].colour >= star_field.colour_count)
			std::abort();
	free_3d_stars();
	return 0;
}
