// Feeds damaged terrain headers to the campaign editor's reader of a zone's sector
// counts: it gives a map within the grid's limits, or none with both counts in range of
// what the header could say.
//
// Input: the header's bytes. "--write-seeds DIR" writes headers as the generator writes
// them, and some that give no map.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/aitool/aitool.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

std::vector<unsigned char> header(int a, int b)
{
	return {3, 0, 0, 0, (unsigned char)a, (unsigned char)(a >> 8), (unsigned char)b, (unsigned char)(b >> 8), 0, 0, 0, 0};
}

void write_seeds(const char *folder)
{
	const std::vector<unsigned char> seeds[] = {header(64, 64), header(0, 0), header(1, 1), header(9000, 64), {3, 0, 0, 0, 64}};
	int n = 0;
	for (const std::vector<unsigned char> &bytes : seeds)
		write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// a copy of its own, so reads past it are caught
	const std::vector<unsigned char> bytes(data, data + size);
	int x = -1, z = -1;
	const int map = decode_editor_zone_sectors(bytes.data(), (unsigned long)bytes.size(), &x, &z);
	if (map && (x < 1 || z < 1 || x > AITOOL_MAXIMUM_MAP_SECTORS || z > AITOOL_MAXIMUM_MAP_SECTORS))
		std::abort();
	if (x < 0 || z < 0 || x > 0xffff / 2 || z > 0xffff / 2)
		std::abort();
	if (size < AITOOL_ZONE_HEADER_SIZE && (map || x || z))
		std::abort();
	return 0;
}
