// Feeds arbitrary bytes to the displacement map file's reader: it either refuses them
// with a fatal error or keeps at least the sequence's maps, all of one size.
//
// "--write-seeds DIR" writes map files made by the generator's writer.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/3d/3d_displacement.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tools/fxgen/gen_displacement.h"

namespace {

struct refused
{
};

void write_seeds(const char *folder)
{
	int n = 0;
	for (int size : {2, 3, 8})
	{
		std::vector<std::uint8_t> bytes = build_displacement_file(777u + (std::uint32_t)size, size, size);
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
		read_displacement_maps(data, size, "displace.bin");
	}
	catch (const refused &)
	{
		return 0;
	}
	if (number_of_displacement_maps < DISPLACEMENT_SEQUENCE_LENGTH)
		std::abort();
	for (int i = 0; i < number_of_displacement_maps; i++)
	{
		const displacement_map &m = displacement_maps[i];
		if (m.width != displacement_maps[0].width || m.height != displacement_maps[0].height)
			std::abort();
		volatile std::uint8_t last = m.data[m.width * m.height - 1];
		(void)last;
	}
	free_displacement_maps();
	return 0;
}
