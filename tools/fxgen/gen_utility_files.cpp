// The utility network files' bytes.

#include "tools/fxgen/gen_utilities.h"
#include "tools/fxgen/generator.h"

// Flattens the network into counts followed by records; the counts are in points, not floats, so
// the vectors must hold whole x, y, z triples.
std::vector<std::uint8_t> encode_utility_nodes(const generated_utility_network &network)
{
	std::vector<std::uint8_t> out;
	put_u32(out, (std::uint32_t)(network.nodes.size() / 3));
	for (float v : network.nodes)
		put_f32(out, v);
	return out;
}

std::vector<std::uint8_t> encode_utility_lines(const generated_utility_network &network)
{
	std::vector<std::uint8_t> out;
	put_u32(out, (std::uint32_t)network.lines.size());
	for (const generated_utility_network::line &line : network.lines)
	{
		put_u32(out, (std::uint32_t)line.start_node);
		put_u32(out, (std::uint32_t)line.end_node);
		put_u32(out, 0);
		// A line with 27 pylons holds 81 floats and writes 27 here.
		put_u32(out, (std::uint32_t)(line.pylons.size() / 3));
		for (float v : line.pylons)
			put_f32(out, v);
	}
	return out;
}
