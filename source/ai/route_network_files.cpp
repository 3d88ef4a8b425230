// The route network records' fields and the bytes of their files.

#include <cmath>
#include <cstring>

#include "engine/system/byte_reader.h"
#include "source/ai/route_network.h"

// ---- fields ----

int get_route_link_node(const route_link *link)
{
	// Masks off the status: 0x4005 is node 5 with status 1.
	return link->node_and_status & 0x3fff;
}

int get_route_link_status(const route_link *link)
{
	// The 16-bit word is unsigned, so the shift brings in zeros: 0xC005 gives 3, not a negative
	// status.
	return link->node_and_status >> 14;
}

void set_route_link_status(route_link *link, int status)
{
	// Keeps the node and cuts the status to two bits: closing 0x4005 with status 0 leaves 0x0005.
	link->node_and_status = (std::uint16_t)((link->node_and_status & 0x3fff) | (status & 3) << 14);
}

namespace {

// Width must stay below 32, as shifting a 32-bit one by 32 is undefined.
std::uint32_t get_bits(std::uint32_t word, int shift, int width)
{
	return word >> shift & ((1u << width) - 1);
}

// Clears the field and writes the value in, leaving its neighbours alone. Bits beyond the width
// are dropped silently: 130 in a 7-bit field is stored as 2, so callers must check ranges first.
void set_bits(std::uint32_t *word, int shift, int width, int value)
{
	const std::uint32_t mask = ((1u << width) - 1) << shift;
	*word = (*word & ~mask) | ((std::uint32_t)value << shift & mask);
}

}  // namespace

int get_route_node_id(const route_node *node) { return (int)get_bits(node->word0, 0, 14); }
int get_route_node_clear_radius(const route_node *node) { return (int)get_bits(node->word0, 14, 14); }
int get_route_node_link_count(const route_node *node) { return (int)get_bits(node->word1, 0, 7); }
int get_route_node_search_mark(const route_node *node) { return (int)get_bits(node->word1, 7, 7); }
// Seven bits hold marks up to 127, enough for ROUTE_SEARCH_MARK_NOT_REACHED at 100.
void set_route_node_search_mark(route_node *node, int mark) { set_bits(&node->word1, 7, 7, mark); }
int get_route_node_occupying_side(const route_node *node) { return (int)get_bits(node->word1, 14, 2); }
void set_route_node_occupying_side(route_node *node, int side) { set_bits(&node->word1, 14, 2, side); }
int get_route_node_side(const route_node *node) { return (int)get_bits(node->word1, 16, 2); }
void set_route_node_side(route_node *node, int side) { set_bits(&node->word1, 16, 2, side); }
int get_route_node_recon_sides(const route_node *node) { return (int)get_bits(node->word1, 18, 2); }
void set_route_node_recon_sides(route_node *node, int sides) { set_bits(&node->word1, 18, 2, sides); }

// Changes only the packed count, not the links vector; whoever adds or removes a link must update
// both.
void set_route_node_link_count(route_node *node, int count) { set_bits(&node->word1, 0, 7, count); }

// Sets word 0 alone; word 1 with the link count, mark and sides is up to the caller.
void set_route_node_fields(route_node *node, int id, int clear_radius)
{
	set_bits(&node->word0, 0, 14, id);
	set_bits(&node->word0, 14, 14, clear_radius);
}

// ---- reading ----

namespace {

bool read_point(byte_reader *r, vec3d *p)
{
	// Infinities and NaN are refused here, so the map check and the clamping work on ordinary
	// numbers.
	return read_float32(r, &p->x) && read_float32(r, &p->y) && read_float32(r, &p->z) && std::isfinite(p->x) && std::isfinite(p->y) &&
		std::isfinite(p->z);
}

// Gives back 0 so that a reader can record the reason and leave in one statement. The error must
// not be null.
int refuse(std::string *error, const char *why)
{
	*error = why;
	return 0;
}

}  // namespace

// Builds the nodes in a local vector and moves them into the network only after the last check, so
// a refusal at any point leaves the network alone. Positions, link points and additions are not
// touched.
int read_route_network_data(const unsigned char *bytes, std::size_t size, route_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	float world_x, world_z;
	// The encoder writes the map's maximum x and z here; reading only steps past them.
	if (!read_float32(&r, &world_x) || !read_float32(&r, &world_z))
		return refuse(error, "no header");
	int count;
	// A node takes at least 12 bytes: id, radius and link count at 4 each. A count too large for
	// the file is refused before memory is taken for it.
	if (!read_count(&r, 12, &count))
		return refuse(error, "node count does not fit the file");
	if (count > MAX_ROUTE_NODES)
		return refuse(error, "more nodes than ids");
	std::vector<route_node> nodes((std::size_t)count);
	for (int i = 0; i < count; i++)
	{
		int id, radius, link_count;
		if (!read_int32(&r, &id) || !read_int32(&r, &radius) || !read_int32(&r, &link_count))
			return refuse(error, "node record cut short");
		// With the id equal to the index, ids from links and callers can index the nodes and
		// positions directly.
		if (id != i)
			return refuse(error, "node id out of order");
		if (radius < 0 || radius > MAX_ROUTE_CLEAR_RADIUS)
			return refuse(error, "clear radius out of range");
		if (link_count < 0 || link_count > MAX_ROUTE_NODE_LINKS)
			return refuse(error, "link count out of range");
		// A link takes 8 bytes, so 40 bytes left allow at most 5. Dividing the remainder avoids a
		// product that could overflow.
		if ((std::size_t)link_count > (r.size - r.at) / 8)
			return refuse(error, "link count does not fit the file");
		route_node &node = nodes[(std::size_t)i];
		node.word0 = node.word1 = 0;
		set_route_node_fields(&node, id, radius);
		// Assigns the whole word, which puts the count in the low 7 bits and zero in the rest, so
		// it must come before the search mark is set.
		node.word1 = (std::uint32_t)link_count;
		set_route_node_search_mark(&node, ROUTE_SEARCH_MARK_NOT_REACHED);
		// The spare place lets one more link be added without moving the others.
		node.links.reserve((std::size_t)link_count + 1);
		for (int l = 0; l < link_count; l++)
		{
			int other, cost;
			if (!read_int32(&r, &other) || !read_int32(&r, &cost))
				return refuse(error, "link count does not fit the file");
			// Compared with the count rather than i, since a link may lead to a node further on in
			// the file. A link from a node to itself is refused.
			if (other < 0 || other >= count || other == i)
				return refuse(error, "link to a node the file does not have");
			if (cost < 0)
				return refuse(error, "negative link cost");
			// The node is below MAX_ROUTE_NODES here, so it fits in 14 bits and leaves the status
			// bits 0 until the next line opens the link.
			route_link link = {cost, (std::uint16_t)other, 0};
			set_route_link_status(&link, 1);
			node.links.push_back(link);
		}
	}
	// Leftover bytes mean that the counts and the contents disagree, so the whole file is refused.
	if (r.at != r.size)
		return refuse(error, "bytes after the last node");
	network->nodes = std::move(nodes);
	return 1;
}

int read_route_network_nodes(const unsigned char *bytes, std::size_t size, route_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	int count;
	if (!read_count(&r, 12, &count))
		return refuse(error, "position count does not fit the file");
	// Relies on the data file having been read first. More positions than nodes are accepted.
	if ((std::size_t)count < network->nodes.size())
		return refuse(error, "fewer positions than the data file has nodes");
	std::vector<vec3d> positions((std::size_t)count);
	for (vec3d &p : positions)
		if (!read_point(&r, &p))
			return refuse(error, "bad node position");
	if (r.at != r.size)
		return refuse(error, "bytes after the last position");
	network->positions = std::move(positions);
	return 1;
}

int read_route_network_link_points(const unsigned char *bytes, std::size_t size, float maximum_x, float maximum_z,
	route_network *network, std::string *error)
{
	byte_reader r = {bytes, size, 0};
	int count;
	// A record takes at least 16 bytes: four 32-bit values before its points.
	if (!read_count(&r, 16, &count))
		return refuse(error, "record count does not fit the file");
	// The nodes must already be loaded, or every record apart from the deleted ones would be
	// refused.
	const int node_count = (int)network->nodes.size();
	std::vector<route_link_points> records((std::size_t)count);
	for (route_link_points &record : records)
	{
		int from, to, third, n;
		if (!read_int32(&r, &from) || !read_int32(&r, &to) || !read_int32(&r, &third) || !read_int32(&r, &n))
			return refuse(error, "record cut short");
		// both 0 is a record the editor deleted
		if (!(from == 0 && to == 0) && (from < 0 || from >= node_count || to < 0 || to >= node_count))
			return refuse(error, "record names a node the network does not have");
		if (third < 0 || third > 0xffff)
			return refuse(error, "third value out of range");
		// A point is three floats, 12 bytes: with 100 bytes left, 8 points pass and 9 are refused.
		// The upper limit is that of the 16-bit count.
		if (n < 0 || n > 0xffff || (std::size_t)n > (r.size - r.at) / 12)
			return refuse(error, "point count does not fit the file");
		record.from = (std::uint16_t)from;
		record.to = (std::uint16_t)to;
		record.third = (std::uint16_t)third;
		record.count = (std::uint16_t)n;
		record.points.resize((std::size_t)n);
		for (vec3d &p : record.points)
		{
			if (!read_point(&r, &p))
				return refuse(error, "bad link point");
			// Points off the map are pulled to its edge, not refused as nodes are: x -3.5 becomes
			// 0. The height is kept as read.
			p.x = std::fmin(std::fmax(p.x, 0.0f), maximum_x);
			p.z = std::fmin(std::fmax(p.z, 0.0f), maximum_z);
		}
	}
	if (r.at != r.size)
		return refuse(error, "bytes after the last record");
	network->link_points = std::move(records);
	return 1;
}

// ---- writing ----

namespace {

// Writes the lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02
// 01.
void put_int32(std::vector<std::uint8_t> &out, std::int32_t value)
{
	const std::uint32_t v = (std::uint32_t)value;
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)(v >> (8 * i)));
}

void put_float32(std::vector<std::uint8_t> &out, float value)
{
	std::uint32_t bits;
	// Copies the bit pattern; a cast would convert the value and lose its fraction.
	std::memcpy(&bits, &value, sizeof bits);
	put_int32(out, (std::int32_t)bits);
}

// The caller writes the count first. The status is not stored, so a link closed in memory is open
// again after a reload.
void put_links(std::vector<std::uint8_t> &out, const std::vector<route_link> &links)
{
	for (const route_link &link : links)
	{
		put_int32(out, get_route_link_node(&link));
		put_int32(out, link.cost);
	}
}

}  // namespace

std::vector<std::uint8_t> encode_route_network_data(const route_network *network, float maximum_x, float maximum_z)
{
	std::vector<std::uint8_t> out;
	put_float32(out, maximum_x);
	put_float32(out, maximum_z);
	// Counts loaded nodes and additions together, as the reader sees them as one list.
	put_int32(out, (std::int32_t)(network->nodes.size() + network->additions.size()));
	for (const route_node &node : network->nodes)
	{
		put_int32(out, get_route_node_id(&node));
		put_int32(out, get_route_node_clear_radius(&node));
		// Taken from the links actually written, not from the count packed in word 1, so the
		// record always matches its length.
		put_int32(out, (std::int32_t)node.links.size());
		put_links(out, node.links);
	}
	for (const route_node_addition &added : network->additions)
	{
		// The reader demands ids in order, so an addition's id must be its place after the loaded
		// nodes: with 500 loaded, the first must be 500.
		put_int32(out, added.id);
		put_int32(out, added.clear_radius);
		put_int32(out, (std::int32_t)added.links.size());
		put_links(out, added.links);
	}
	return out;
}

std::vector<std::uint8_t> encode_route_network_nodes(const std::vector<vec3d> &positions)
{
	std::vector<std::uint8_t> out;
	// Must equal the node count in the data file or exceed it, or the reader refuses the pair.
	put_int32(out, (std::int32_t)positions.size());
	for (const vec3d &p : positions)
	{
		put_float32(out, p.x);
		put_float32(out, p.y);
		put_float32(out, p.z);
	}
	return out;
}

std::vector<std::uint8_t> encode_route_network_link_points(const route_network *network, int skip_deleted)
{
	std::vector<std::uint8_t> out;
	int count = 0;
	// The count goes before the records, so they are gone through twice; both passes must use the
	// same test, or the count would be wrong.
	for (const route_link_points &record : network->link_points)
		if (!(skip_deleted && record.from == 0 && record.to == 0))
			count++;
	put_int32(out, count);
	for (const route_link_points &record : network->link_points)
	{
		if (skip_deleted && record.from == 0 && record.to == 0)
			continue;
		put_int32(out, record.from);
		put_int32(out, record.to);
		put_int32(out, record.third);
		// The number of points comes from the vector, so the record's own count field does not
		// affect the file.
		put_int32(out, (std::int32_t)record.points.size());
		for (const vec3d &p : record.points)
		{
			put_float32(out, p.x);
			put_float32(out, p.y);
			put_float32(out, p.z);
		}
	}
	return out;
}
