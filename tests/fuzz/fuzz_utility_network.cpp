// Feeds damaged utility network files to their readers: they either refuse them with a
// reason or give a network whose every line names nodes it has.
//
// Input: a uint32 length, that many bytes of "utildata.nde", the rest "utildata.wp".
// "--write-seeds DIR" writes networks made by the generator's writers.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/entity/fixed/utility_network.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tools/fxgen/gen_utilities.h"

namespace {

std::vector<std::uint8_t> seed(const generated_utility_network &network)
{
	const std::vector<std::uint8_t> nodes = encode_utility_nodes(network), lines = encode_utility_lines(network);
	std::vector<std::uint8_t> out;
	const std::uint32_t n = (std::uint32_t)nodes.size();
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)(n >> (8 * i)));
	out.insert(out.end(), nodes.begin(), nodes.end());
	out.insert(out.end(), lines.begin(), lines.end());
	return out;
}

void write_seeds(const char *folder)
{
	generated_utility_network empty;
	generated_utility_network two;
	two.nodes = {100, 5, 100, 3000, 8, 100, 3000, 9, 4000};
	two.lines.push_back({0, 1, {100, 5, 100, 1500, 6, 100, 3000, 8, 100}});
	two.lines.push_back({1, 2, {3000, 8, 100, 3000, 9, 4000}});
	int n = 0;
	for (const generated_utility_network *network : {&empty, &two})
		write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), seed(*network));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 4)
		return 0;
	std::uint32_t node_bytes;
	std::memcpy(&node_bytes, data, 4);
	if (node_bytes > size - 4)
		return 0;
	// copies of their own, so reads past either are caught
	const std::vector<std::uint8_t> nodes(data + 4, data + 4 + node_bytes), lines(data + 4 + node_bytes, data + size);
	utility_network network;
	std::string error;
	if (!read_utility_network_nodes(nodes.data(), nodes.size(), &network, &error))
	{
		if (error.empty())
			std::abort();
		return 0;
	}
	if (!read_utility_network_lines(lines.data(), lines.size(), &network, &error))
	{
		if (error.empty())
			std::abort();
		return 0;
	}
	const int count = (int)network.nodes.size();
	for (const utility_line &line : network.lines)
	{
		if (line.start_node < 0 || line.start_node >= count || line.end_node < 0 || line.end_node >= count)
			std::abort();
		for (const vec3d &p : line.pylons)
			if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
				std::abort();
	}
	return 0;
}
