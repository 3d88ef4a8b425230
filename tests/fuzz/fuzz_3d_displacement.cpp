// Feeds arbitrary bytes to the displacement map file's reader: it either refuses them
// with a fatal error or keeps maps whose bytes are all there (none for an empty file).
//
// "--write-seeds DIR" writes map files made by the generator's writer.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/3d/3d_displacement.h"
#include "tests/fuzz/fuzz_reader_stubs.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tools/fxgen/gen_displacement.h"

namespace {

void write_seeds(const char *folder)
{
	int n = 0;
	for (int size : {2, 3, 8})
	{
		std::vector<std::uint8_t> bytes = build_displacement_file(777u + (std::uint32_t)size, size, size);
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
		read_displacement_maps(data, size, "displace.bin");
	}
	catch (const fuzz_refused &)
	{
		return 0;
	}
	if ((number_of_displacement_maps == 0) != (displacement_maps == nullptr))
		std::abort();
	for (int i = 0; i < number_of_displacement_maps; i++)
	{
		const displacement_map &m = displacement_maps[i];
		if (m.width <= 0 || m.height <= 0)
			std::abort();
		volatile std::uint8_t last = m.data[m.width * m.height - 1];
		(void)last;
	}
	free_displacement_maps();
	return 0;
}
