// The readers of the utility network files.

#include "source/entity/fixed/utility_network.h"

#include <cmath>

#include "engine/system/byte_reader.h"

namespace {

// Fails on a short read and also on NaN or infinity, so a point that passes has three finite
// coordinates.
bool read_point(byte_reader *r, vec3d *p)
{
	return read_float32(r, &p->x) && read_float32(r, &p->y) && read_float32(r, &p->z) && std::isfinite(p->x) && std::isfinite(p->y) &&
		std::isfinite(p->z);
}

}  // namespace

int read_utility_network_nodes(const unsigned char *bytes, std::size_t size, utility_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	int count;
	// Cleared before any check, so a failed read loses the old nodes and may leave a partly filled
	// list. Use the result only on 1.
	network->nodes.clear();
	// A node is three 4-byte floats, 12 bytes.
	if (!read_count(&r, 12, &count))
	{
		*error = "node count does not fit the file";
		return 0;
	}
	network->nodes.resize((std::size_t)count);
	for (vec3d &node : network->nodes)
		if (!read_point(&r, &node))
		{
			*error = "bad node position";
			return 0;
		}
	// The nodes must use up the file exactly.
	if (r.at != r.size)
	{
		*error = "bytes after the last node";
		return 0;
	}
	return 1;
}

// Read the nodes into the same network first: each line's ends are checked against them, and with
// none loaded every line is refused.
int read_utility_network_lines(const unsigned char *bytes, std::size_t size, utility_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	int count;
	network->lines.clear();
	// 16 bytes is the smallest line: three integers and a pylon count of 0.
	if (!read_count(&r, 16, &count))
	{
		*error = "line count does not fit the file";
		return 0;
	}
	const int nodes = (int)network->nodes.size();
	for (int i = 0; i < count; i++)
	{
		utility_line line;
		int pylons;
		if (!read_int32(&r, &line.start_node) || !read_int32(&r, &line.end_node) || !read_int32(&r, &line.unused))
		{
			*error = "line cut short";
			return 0;
		}
		if (line.start_node < 0 || line.start_node >= nodes || line.end_node < 0 || line.end_node >= nodes)
		{
			*error = "line " + std::to_string(i) + " names a node outside the node file";
			return 0;
		}
		if (!read_count(&r, 12, &pylons))
		{
			*error = "pylon count of line " + std::to_string(i) + " does not fit the file";
			return 0;
		}
		line.pylons.resize((std::size_t)pylons);
		for (vec3d &p : line.pylons)
			if (!read_point(&r, &p))
			{
				*error = "bad pylon position";
				return 0;
			}
		// Added only once complete; lines before a bad one stay in the list.
		network->lines.push_back(std::move(line));
	}
	if (r.at != r.size)
	{
		*error = "bytes after the last line";
		return 0;
	}
	return 1;
}

