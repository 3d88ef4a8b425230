// Feeds damaged route network files to their readers: they either refuse them with a
// reason or give a network whose links and link points name nodes it has, with a
// position for every node and link points on the map.
//
// Input: uint32 length and that many bytes of a ".dat", uint32 length and that many of
// a ".nde", the rest a ".wp". "--write-seeds DIR" writes networks made by the writers
// the generator uses.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/ai/route_network.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

constexpr float MAP_EDGE = 10000.0f;

void put_length(std::vector<std::uint8_t> &out, std::size_t n)
{
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)(n >> (8 * i)));
}

std::vector<std::uint8_t> seed(const route_network &network)
{
	const std::vector<std::uint8_t> data = encode_route_network_data(&network, MAP_EDGE, MAP_EDGE);
	const std::vector<std::uint8_t> nodes = encode_route_network_nodes(network.positions);
	const std::vector<std::uint8_t> points = encode_route_network_link_points(&network, 0);
	std::vector<std::uint8_t> out;
	put_length(out, data.size());
	out.insert(out.end(), data.begin(), data.end());
	put_length(out, nodes.size());
	out.insert(out.end(), nodes.begin(), nodes.end());
	out.insert(out.end(), points.begin(), points.end());
	return out;
}

void link(route_network *network, int a, int b, int cost)
{
	for (int pass = 0; pass < 2; pass++)
	{
		route_node &node = network->nodes[(std::size_t)(pass ? b : a)];
		route_link l = {cost, (std::uint16_t)(pass ? a : b), 0};
		set_route_link_status(&l, 1);
		node.links.push_back(l);
		node.word1 = (std::uint32_t)node.links.size();
	}
	route_link_points record = {(std::uint16_t)a, (std::uint16_t)b, 0, 2, {network->positions[(std::size_t)a], network->positions[(std::size_t)b]}};
	network->link_points.push_back(record);
}

void write_seeds(const char *folder)
{
	route_network empty = {};
	route_network square = {};
	for (int i = 0; i < 4; i++)
	{
		route_node node = {0, 0, {}};
		set_route_node_fields(&node, i, 20 + i);
		square.nodes.push_back(node);
		square.positions.push_back({(float)(i % 2) * 4000.0f + 100.0f, 10.0f, (float)(i / 2) * 4000.0f + 100.0f});
	}
	link(&square, 0, 1, 4000);
	link(&square, 1, 3, 4000);
	link(&square, 3, 2, 4000);
	link(&square, 2, 0, 4000);
	int n = 0;
	for (const route_network *network : {&empty, &square})
		write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), seed(*network));
}

bool take(const std::uint8_t **data, std::size_t *size, std::vector<std::uint8_t> *part)
{
	if (*size < 4)
		return false;
	std::uint32_t n;
	std::memcpy(&n, *data, 4);
	if (n > *size - 4)
		return false;
	// a copy of its own, so reads past it are caught
	part->assign(*data + 4, *data + 4 + n);
	*data += 4 + n;
	*size -= 4 + n;
	return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::vector<std::uint8_t> dat, nde;
	if (!take(&data, &size, &dat) || !take(&data, &size, &nde))
		return 0;
	const std::vector<std::uint8_t> wp(data, data + size);
	route_network network = {};
	std::string error;
	if (!read_route_network_data(dat.data(), dat.size(), &network, &error) ||
		!read_route_network_nodes(nde.data(), nde.size(), &network, &error) ||
		!read_route_network_link_points(wp.data(), wp.size(), MAP_EDGE, MAP_EDGE, &network, &error))
	{
		if (error.empty())
			std::abort();
		return 0;
	}
	const int count = (int)network.nodes.size();
	if (network.positions.size() < network.nodes.size())
		std::abort();
	for (int i = 0; i < count; i++)
	{
		const route_node &node = network.nodes[(std::size_t)i];
		if (get_route_node_id(&node) != i || get_route_node_link_count(&node) != (int)node.links.size() || node.links.size() > MAX_ROUTE_NODE_LINKS)
			std::abort();
		for (const route_link &l : node.links)
			if (get_route_link_node(&l) >= count || get_route_link_status(&l) != 1 || l.cost < 0)
				std::abort();
	}
	for (const route_link_points &record : network.link_points)
	{
		if ((record.from || record.to) && (record.from >= count || record.to >= count))
			std::abort();
		if (record.count != record.points.size())
			std::abort();
		for (const vec3d &p : record.points)
			if (!(p.x >= 0.0f && p.x <= MAP_EDGE && p.z >= 0.0f && p.z <= MAP_EDGE) || !std::isfinite(p.y))
				std::abort();
	}
	// what the readers took, the writers give back
	const std::vector<std::uint8_t> again = encode_route_network_data(&network, MAP_EDGE, MAP_EDGE);
	if (again.size() != dat.size() || std::memcmp(again.data() + 8, dat.data() + 8, dat.size() - 8) != 0)
		std::abort();
	return 0;
}
