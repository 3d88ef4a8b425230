// The readers of the utility network files.

#include "source/entity/fixed/utility_network.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct byte_reader
{
	const unsigned char *bytes;
	std::size_t size, at;
};

bool read_int32(byte_reader *r, int *value)
{
	if (r->size - r->at < 4)
		return false;
	const unsigned char *b = r->bytes + r->at;
	*value = (int)((std::uint32_t)b[0] | (std::uint32_t)b[1] << 8 | (std::uint32_t)b[2] << 16 | (std::uint32_t)b[3] << 24);
	r->at += 4;
	return true;
}

bool read_float32(byte_reader *r, float *value)
{
	int bits;
	if (!read_int32(r, &bits))
		return false;
	std::memcpy(value, &bits, sizeof(*value));
	return true;
}

bool read_point(byte_reader *r, vec3d *p)
{
	return read_float32(r, &p->x) && read_float32(r, &p->y) && read_float32(r, &p->z) && std::isfinite(p->x) && std::isfinite(p->y) &&
		std::isfinite(p->z);
}

// A count the rest of the file can hold, each item of the bytes given.
bool read_count(byte_reader *r, std::size_t item_bytes, int *count)
{
	return read_int32(r, count) && *count >= 0 && (std::size_t)*count <= (r->size - r->at) / item_bytes;
}

}  // namespace

int read_utility_network_nodes(const unsigned char *bytes, std::size_t size, utility_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	int count;
	network->nodes.clear();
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
	if (r.at != r.size)
	{
		*error = "bytes after the last node";
		return 0;
	}
	return 1;
}

int read_utility_network_lines(const unsigned char *bytes, std::size_t size, utility_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	int count;
	network->lines.clear();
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
		network->lines.push_back(std::move(line));
	}
	if (r.at != r.size)
	{
		*error = "bytes after the last line";
		return 0;
	}
	return 1;
}

