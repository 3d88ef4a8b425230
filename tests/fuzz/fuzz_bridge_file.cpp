// Feeds damaged bridge files to their reader: it either refuses them with a reason or
// gives records of known types, with nodes and numbers a bridge can be made from.
//
// Input: the file's bytes. "--write-seeds DIR" writes files made by the writer the
// generator uses.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/entity/special/bridge/bridge.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

void write_seeds(const char *folder)
{
	std::vector<bridge_file_record> two;
	two.push_back({{1000, 20, 1000}, {1080, 22, 1000}, 3, 4, STONE_BRIDGE, 6.5f});
	two.push_back({{5000, 5, 2000}, {5000, 5, 2400}, 7, 9, SUSPENSION_BRIDGE, 30.0f});
	int n = 0;
	for (const std::vector<bridge_file_record> *records : {&two})
		write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), encode_bridge_file(*records));
	write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), encode_bridge_file({}));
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
	const std::vector<std::uint8_t> bytes(data, data + size);
	std::vector<bridge_file_record> records;
	std::string error;
	if (!read_bridge_file(bytes.data(), bytes.size(), &records, &error))
	{
		if (error.empty() || !records.empty())
			std::abort();
		return 0;
	}
	if (records.size() * BRIDGE_FILE_RECORD_SIZE + BRIDGE_FILE_HEADER_SIZE != size)
		std::abort();
	for (const bridge_file_record &r : records)
	{
		if (r.bridge_type < 0 || r.bridge_type >= NUM_ENTITY_SUB_TYPE_BRIDGES || r.start_node < 0 || r.end_node < 0)
			std::abort();
		for (float v : {r.start.x, r.start.y, r.start.z, r.end.x, r.end.y, r.end.z, r.terrain_clearance})
			if (!std::isfinite(v))
				std::abort();
	}
	// what the reader accepts, the writer writes back byte for byte
	if (encode_bridge_file(records) != bytes)
		std::abort();
	return 0;
}
