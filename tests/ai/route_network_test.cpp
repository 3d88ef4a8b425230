// The route network files: the readers' checks, the writers' round trips, loading and
// saving a map folder's networks, and the city names.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "source/ai/route_network.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/options.h"
#include "tests/ai/route_test_graphs.h"
#include "tests/support/test_support.h"

namespace {

// Writes the low byte first, so 1 becomes 01 00 00 00. The cast to unsigned comes before the shift
// so that a negative value gives its plain two's complement bytes: -1 becomes four ff bytes, which
// lets a test plant a negative link or cost.
void put(std::vector<unsigned char> &out, std::int32_t v)
{
	for (int i = 0; i < 4; i++)
		out.push_back((unsigned char)((std::uint32_t)v >> (8 * i)));
}

// The float's bits are copied unchanged into an integer and go out through put, so floats and
// integers share one byte order.
void put_float(std::vector<unsigned char> &out, float f)
{
	std::int32_t v;
	std::memcpy(&v, &f, 4);
	put(out, v);
}

// A data file of nodes given as {id, radius, {other, cost, other, cost, ...}}.
struct file_node
{
	// Both are written as given, without a check, so a test can hand the reader an id out of order
	// or a radius too large.
	int id, radius;
	// A flat list of pairs, so its length must be even: {1, 500, 2, 900} is two links, to node 1
	// at cost 500 and to node 2 at cost 900.
	std::vector<int> links;
};

// Lays out two floats, the node count at byte 8, then for each node its id, radius, link count and
// link pairs. The damage tests patch by these offsets. One node with one link takes 12 + 12 + 8 =
// 32 bytes.
std::vector<unsigned char> data_file(const std::vector<file_node> &nodes)
{
	std::vector<unsigned char> out;
	put_float(out, 1000.0f);
	put_float(out, 1000.0f);
	put(out, (int)nodes.size());
	for (const file_node &n : nodes)
	{
		put(out, n.id);
		put(out, n.radius);
		// The file counts links, not numbers, hence the half: four numbers in the list are written
		// as a count of 2.
		put(out, (int)n.links.size() / 2);
		for (int v : n.links)
			put(out, v);
	}
	return out;
}

// Overwrites four bytes in place and never grows the vector, so at + 4 must not pass its end. The
// byte order is that of put.
void put_float_at(std::vector<unsigned char> &out, std::size_t at, float value)
{
	std::uint32_t bits;
	std::memcpy(&bits, &value, 4);
	for (int i = 0; i < 4; i++)
		out[at + (std::size_t)i] = (unsigned char)(bits >> (8 * i));
}

// After the count come three floats a node, numbered straight through, so node i lies at (3i, 3i +
// 1, 3i + 2). Its x starts at byte 4 + 12i, which the tests of positions off the map rely on.
std::vector<unsigned char> node_file(int count)
{
	std::vector<unsigned char> out;
	put(out, count);
	for (int i = 0; i < count * 3; i++)
		put_float(out, (float)i);
	return out;
}

// Builds a file of a single record. The point count is the fifth integer, at byte 16, and is taken
// from the coordinates, whose number must therefore be a multiple of three.
std::vector<unsigned char> link_point_file(int from, int to, std::vector<float> points)
{
	std::vector<unsigned char> out;
	put(out, 1);
	put(out, from);
	put(out, to);
	// An arbitrary value that the reader has to hand back unchanged in the record's third field.
	put(out, 7);
	put(out, (int)points.size() / 3);
	for (float f : points)
		put_float(out, f);
	return out;
}

bool read_data(const std::vector<unsigned char> &bytes, route_network *network, std::string *error)
{
	return read_route_network_data(bytes.data(), bytes.size(), network, error) == 1;
}

}  // namespace

TEST(RouteNetworkFiles, ADataFileIsReadWithEveryLinkOpenAndNodesUnreached)
{
	route_network network = {};
	std::string error;
	// 16383 is 2^14 - 1, the largest radius accepted; the damage test below shows 16384 being
	// refused. The links are given from both ends, as the file stores each direction on its own
	// node.
	ASSERT_TRUE(read_data(data_file({{0, 40, {1, 500, 2, 900}}, {1, 16383, {0, 500}}, {2, 0, {0, 900}}}), &network, &error)) << error;
	ASSERT_EQ(network.nodes.size(), 3u);
	const route_node &first = network.nodes[0];
	EXPECT_EQ(get_route_node_id(&first), 0);
	EXPECT_EQ(get_route_node_clear_radius(&first), 40);
	EXPECT_EQ(get_route_node_clear_radius(&network.nodes[1]), 16383);
	EXPECT_EQ(get_route_node_link_count(&first), 2);
	EXPECT_EQ(get_route_node_search_mark(&first), ROUTE_SEARCH_MARK_NOT_REACHED);
	// The data file has no field for a side, so a node starts with none until something else sets
	// it.
	EXPECT_EQ(get_route_node_side(&first), 0);
	EXPECT_EQ(get_route_node_occupying_side(&first), 0);
	EXPECT_EQ(get_route_link_node(&first.links[1]), 2);
	EXPECT_EQ(first.links[1].cost, 900);
	EXPECT_EQ(get_route_link_status(&first.links[0]), 1);
	EXPECT_GE(first.links.capacity(), 3u);   // room for one more
}

// Checks the upper limit of the link count: node 0 is linked to each of the other 127 nodes, and
// the damage test below shows that 128 is refused.
TEST(RouteNetworkFiles, ANodeKeepsAll127Links)
{
	std::vector<file_node> nodes(128);
	for (int i = 0; i < 128; i++)
		nodes[(std::size_t)i].id = i;
	for (int i = 1; i < 128; i++)
	{
		// Link i is stored at index i - 1, so the last one, links[126], must lead to node 127.
		nodes[0].links.insert(nodes[0].links.end(), {i, i * 10});
		nodes[(std::size_t)i].links = {0, i * 10};
	}
	route_network network = {};
	std::string error;
	ASSERT_TRUE(read_data(data_file(nodes), &network, &error)) << error;
	EXPECT_EQ(get_route_node_link_count(&network.nodes[0]), 127);
	ASSERT_EQ(network.nodes[0].links.size(), 127u);
	EXPECT_EQ(get_route_link_node(&network.nodes[0].links[126]), 127);
	EXPECT_EQ(get_route_link_status(&network.nodes[0].links[126]), 1);
}

TEST(RouteNetworkFiles, DamagedDataFilesAreRefusedWithAReason)
{
	std::vector<unsigned char> cut = data_file({{0, 0, {1, 5}}, {1, 0, {0, 5}}});
	// Takes away the cost of the last link, while the node's link count still promises a whole
	// pair.
	cut.resize(cut.size() - 4);
	std::vector<unsigned char> extra = data_file({{0, 0, {}}});
	extra.push_back(0);
	std::vector<unsigned char> huge_count = data_file({});
	// Bytes 8 to 11 are the node count. Low byte first, these make 0x7fffffff, or 2147483647, the
	// largest positive 32-bit value, in a file that holds no nodes at all.
	huge_count[8] = 0xff, huge_count[9] = 0xff, huge_count[10] = 0xff, huge_count[11] = 0x7f;
	std::vector<file_node> too_many(1);
	// The links lead to node 0, which exists, and cost 1, so the number of links is the one thing
	// the reader can object to.
	for (int i = 0; i < 128; i++)
		too_many[0].links.insert(too_many[0].links.end(), {0, 1});
	// Each reason is a fragment looked for in the error text, so a message may be reworded around
	// it but must keep those words.
	const struct
	{
		const char *what;
		std::vector<unsigned char> bytes;
		const char *reason;
	} cases[] = {
		{"cut short", cut, "does not fit"},
		{"bytes left over", extra, "after the last node"},
		{"a count past the file", huge_count, "node count"},
		{"an id out of order", data_file({{1, 0, {}}}), "out of order"},
		{"a link to no node", data_file({{0, 0, {1, 5}}}), "does not have"},
		{"a negative link", data_file({{0, 0, {-1, 5}}, {1, 0, {}}}), "does not have"},
		{"a negative cost", data_file({{0, 0, {1, -5}}, {1, 0, {0, 5}}}), "negative"},
		{"a radius past 14 bits", data_file({{0, 16384, {}}}), "radius"},
		{"128 links", data_file(too_many), "link count"},
		{"no header", {1, 2, 3}, "header"},
	};
	for (const auto &c : cases)
	{
		// A fresh network and error for each case, so that neither a message nor nodes from the
		// case before can satisfy the checks.
		route_network network = {};
		std::string error;
		EXPECT_FALSE(read_data(c.bytes, &network, &error)) << c.what;
		EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
		// A refusal must also leave no half-read nodes behind.
		EXPECT_TRUE(network.nodes.empty()) << c.what;
	}
}

// The network must have its nodes before positions are read, since the reader compares the two
// counts. Too few positions are an error, while a surplus is accepted, as three positions for two
// nodes show.
TEST(RouteNetworkFiles, ANodeFileShorterThanItsDataFileIsRefused)
{
	route_network network = {};
	std::string error;
	ASSERT_TRUE(read_data(data_file({{0, 0, {1, 5}}, {1, 0, {0, 5}}}), &network, &error));
	const std::vector<unsigned char> one = node_file(1), two = node_file(2), three = node_file(3);
	EXPECT_EQ(read_route_network_nodes(one.data(), one.size(), &network, &error), 0);
	EXPECT_NE(error.find("fewer positions"), std::string::npos) << error;
	EXPECT_EQ(read_route_network_nodes(two.data(), two.size(), &network, &error), 1);
	EXPECT_EQ(network.positions[1].x, 3.0f);
	EXPECT_EQ(read_route_network_nodes(three.data(), three.size(), &network, &error), 1);
	// Two positions need 4 + 2 * 12 = 28 bytes; dropping one leaves 27, and the reader refuses the
	// file though its count is right.
	std::vector<unsigned char> cut = two;
	cut.pop_back();
	EXPECT_EQ(read_route_network_nodes(cut.data(), cut.size(), &network, &error), 0);
}

TEST(RouteNetworkFiles, LinkPointsAreClampedOntoTheMapAndCheckedAgainstTheNodes)
{
	route_network network = {};
	std::string error;
	ASSERT_TRUE(read_data(data_file({{0, 0, {1, 5}}, {1, 0, {0, 5}}}), &network, &error));
	// The limits passed below are 1000 for x and 1200 for z, different so that a mix-up would
	// show. x goes from -5 to 0 and from 2000 to 1000, z from 1500 to 1200, and the heights 12 and
	// 13 stay as they are.
	const std::vector<unsigned char> points = link_point_file(0, 1, {-5.0f, 12.0f, 50.0f, 2000.0f, 13.0f, 1500.0f});
	ASSERT_EQ(read_route_network_link_points(points.data(), points.size(), 1000.0f, 1200.0f, &network, &error), 1) << error;
	ASSERT_EQ(network.link_points.size(), 1u);
	const route_link_points &r = network.link_points[0];
	EXPECT_EQ(r.third, 7);
	EXPECT_EQ(r.count, 2);
	EXPECT_EQ(r.points[0].x, 0.0f);
	EXPECT_EQ(r.points[0].y, 12.0f);
	EXPECT_EQ(r.points[1].x, 1000.0f);
	EXPECT_EQ(r.points[1].y, 13.0f);
	EXPECT_EQ(r.points[1].z, 1200.0f);

	// The network has nodes 0 and 1, so an end at node 2 is refused. A record with both ends the
	// same is how a deleted one looks, and the reader accepts it.
	const std::vector<unsigned char> stranger = link_point_file(0, 2, {}), deleted = link_point_file(0, 0, {});
	EXPECT_EQ(read_route_network_link_points(stranger.data(), stranger.size(), 1000.0f, 1000.0f, &network, &error), 0);
	EXPECT_NE(error.find("does not have"), std::string::npos);
	EXPECT_EQ(read_route_network_link_points(deleted.data(), deleted.size(), 1000.0f, 1000.0f, &network, &error), 1);
	std::vector<unsigned char> too_many_points = link_point_file(0, 1, {1, 2, 3});
	// Raises the low byte of the point count from 1 to 2, which leaves the file 12 bytes short of
	// what it claims.
	too_many_points[16] = 2;   // two points, one given
	EXPECT_EQ(read_route_network_link_points(too_many_points.data(), too_many_points.size(), 1000.0f, 1000.0f, &network, &error), 0);
}

TEST(RouteNetworkFiles, WhatTheWritersWriteTheReadersGiveBack)
{
	route_network written = {};
	make_test_network(&written, {{10, 1, 20}, {400, 2, 20}, {400, 3, 700}});
	add_test_link(&written, 0, 1, 390, true);
	add_test_link(&written, 1, 2, 680, true);
	add_test_link(&written, 2, 0, 1000);
	// A node added beside the network's own three, with id 3 and radius 12. The data writer has to
	// place it after them, so that the reader finds four nodes.
	route_node_addition added = {900.0f, 900.0f, 3, 12, {}};
	route_link back = {55, 2, 0};
	added.links.push_back(back);
	written.additions.push_back(added);

	const std::vector<std::uint8_t> data = encode_route_network_data(&written, 1000.0f, 1000.0f);
	// The position writer takes a bare list and knows nothing of additions, so the added node's
	// position is appended here. Without it there would be three positions for four nodes, and the
	// reader would refuse them.
	std::vector<vec3d> positions = written.positions;
	positions.push_back({900.0f, 0.0f, 900.0f});
	const std::vector<std::uint8_t> nodes = encode_route_network_nodes(positions);
	const std::vector<std::uint8_t> points = encode_route_network_link_points(&written, 0);

	route_network read = {};
	std::string error;
	ASSERT_EQ(read_route_network_data(data.data(), data.size(), &read, &error), 1) << error;
	ASSERT_EQ(read_route_network_nodes(nodes.data(), nodes.size(), &read, &error), 1) << error;
	ASSERT_EQ(read_route_network_link_points(points.data(), points.size(), 1000.0f, 1000.0f, &read, &error), 1) << error;
	ASSERT_EQ(read.nodes.size(), 4u);
	// Only the first three nodes have a counterpart in written.nodes; the added fourth is checked
	// on its own after the loop.
	for (int i = 0; i < 3; i++)
	{
		const route_node &a = written.nodes[(std::size_t)i], &b = read.nodes[(std::size_t)i];
		EXPECT_EQ(get_route_node_id(&b), get_route_node_id(&a));
		EXPECT_EQ(get_route_node_clear_radius(&b), get_route_node_clear_radius(&a));
		ASSERT_EQ(b.links.size(), a.links.size());
		for (std::size_t l = 0; l < a.links.size(); l++)
		{
			EXPECT_EQ(get_route_link_node(&b.links[l]), get_route_link_node(&a.links[l]));
			EXPECT_EQ(b.links[l].cost, a.links[l].cost);
		}
		EXPECT_EQ(read.positions[(std::size_t)i].y, written.positions[(std::size_t)i].y);
	}
	EXPECT_EQ(get_route_node_clear_radius(&read.nodes[3]), 12);
	EXPECT_EQ(read.nodes[3].links[0].cost, 55);
	// Three links were made but two with points, so the link from 2 to 0 has no record.
	ASSERT_EQ(read.link_points.size(), 2u);
	EXPECT_EQ(read.link_points[1].from, 1);
	EXPECT_EQ(read.link_points[1].to, 2);
	EXPECT_EQ(read.link_points[1].third, 3);
	EXPECT_EQ(read.link_points[1].points[1].z, 700.0f);

	// the river's writer passes over records the editor deleted
	written.link_points[0].from = written.link_points[0].to = 0;
	const std::vector<std::uint8_t> river = encode_route_network_link_points(&written, 1);
	// Reading into the same network replaces its two earlier records rather than adding to them,
	// so just the one from 1 to 2 is left.
	ASSERT_EQ(read_route_network_link_points(river.data(), river.size(), 1000.0f, 1000.0f, &read, &error), 1);
	ASSERT_EQ(read.link_points.size(), 1u);
	EXPECT_EQ(read.link_points[0].to, 2);
}

// A map folder on disk, reached through the program's file functions.
struct route_files : ::testing::Test
{
	temporary_folder root;
	// Declared after root and so destroyed before it, since SetUp moves the working folder inside
	// the temporary one.
	current_folder_guard keep_folder;
	// Relative to fxdrask, the working folder set in SetUp, and written with backslashes, so the
	// tests also pass through the program's path translation.
	const char *folder = "..\\common\\maps\\map1";

	void SetUp() override
	{
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/maps/map1/route"));
		ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		// Four sectors of 500 metres make a map of 2000 metres a side. Both the cost limit and the
		// off-map checks in these tests follow from these numbers.
		set_map_dimensions(4, 4, 500);
		initialise_route_networks();
	}
	void TearDown() override
	{
		deinitialise_route_networks();
		// The run mode is global and one test sets it to 1; left so, the river would load in later
		// tests too.
		command_line.command_line_run_mode = 0;
		platform_set_installation_root(nullptr);
		// Paths found in this test's folder must not be served to the next test, which has a
		// folder of its own.
		platform_clear_path_cache();
	}
	std::string path(const char *name) const { return root.file(std::string("common/maps/map1/route/") + name); }
	// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
	// the bytes are on hand for a load straight after.
	void put(const char *name, const std::vector<unsigned char> &bytes) const
	{
		std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	}
};

TEST_F(route_files, MissingFilesLeaveTheNetworksEmptyAndTheRiverWaitsForTheEditor)
{
	load_route_networks_in_folder(folder);
	EXPECT_TRUE(road_network.nodes.empty());
	EXPECT_EQ(road_network.loaded, 0);
	// The cost limit is 50 sector sides, here 25000, and is set even when there is no network to
	// load.
	EXPECT_EQ(route_cost_limit, 50 * 500);

	put("seadata.dat", data_file({}));
	put("seadata.nde", node_file(0));
	put("rivdata.dat", data_file({{0, 0, {1, 5}}, {1, 0, {0, 5}}}));
	put("rivdata.nde", node_file(2));
	put("rivdata.wp", link_point_file(0, 1, {}));
	load_route_networks_in_folder(folder);
	EXPECT_EQ(sea_network.loaded, 1);   // a count of 0 is an empty network
	EXPECT_EQ(river_network.loaded, 0);
	command_line.command_line_run_mode = 1;
	load_route_networks_in_folder(folder);
	EXPECT_EQ(river_network.loaded, 1);
	EXPECT_EQ(river_network.nodes.size(), 2u);
}

TEST_F(route_files, ADamagedFileIsFatalAndNamed)
{
	put("roaddata.dat", data_file({{0, 0, {1, 5}}, {1, 0, {0, 5}}}));
	put("roaddata.nde", node_file(1));
	EXPECT_FATAL(load_route_networks_in_folder(folder), "roaddata.nde: fewer positions");
	// The positions are put right first, so that the load gets as far as the link points, where
	// node 9 does not exist.
	put("roaddata.nde", node_file(2));
	put("roaddata.wp", link_point_file(0, 9, {}));
	EXPECT_FATAL(load_route_networks_in_folder(folder), "roaddata.wp");
	// a position off the map (of 2000 metres a side) is caught where it is read
	for (const float x : {-1.0f, 2500.0f})
	{
		std::vector<unsigned char> off = node_file(2);
		// Skips the 4-byte count and node 0's 12 bytes to reach node 1's x.
		put_float_at(off, 4 + 12, x);
		put("roaddata.nde", off);
		EXPECT_FATAL(load_route_networks_in_folder(folder), "roaddata.nde: node 1 at");
	}
	// The road files are still damaged and would be fatal on their own account, so they go before
	// the air network is tried.
	for (const char *name : {"roaddata.dat", "roaddata.nde", "roaddata.wp"})
		std::filesystem::remove(path(name));
	std::vector<unsigned char> below = node_file(2);
	put_float_at(below, 4 + 8, 9000.0f);   // node 0's z
	put("airdata.dat", data_file({{0, 0, {1, 5}}, {1, 0, {0, 5}}}));
	put("airdata.nde", below);
	EXPECT_FATAL(load_route_networks_in_folder(folder), "airdata.nde: node 0 at");
}

TEST_F(route_files, SavedNetworksLoadAgainAndTheEntitiesSeeThem)
{
	make_test_network(&road_network, {{100, 5, 100}, {600, 6, 100}});
	add_test_link(&road_network, 0, 1, 500, true);
	make_test_network(&air_network, {{100, 80, 100}, {1500, 80, 1500}});
	add_test_link(&air_network, 0, 1, 2000);
	make_test_network(&sea_network, {{10, 0, 10}});
	save_route_networks_in_folder(folder);
	for (const char *name : {"roaddata.dat", "roaddata.nde", "roaddata.wp", "airdata.dat", "airdata.nde", "seadata.dat", "seadata.nde"})
		EXPECT_TRUE(std::filesystem::exists(path(name))) << name;

	free_road_network();
	free_air_network();
	load_route_networks_in_folder(folder);
	ASSERT_EQ(road_network.nodes.size(), 2u);
	EXPECT_EQ(road_network.loaded, 1);
	EXPECT_EQ(road_network.positions[1].x, 600.0f);
	EXPECT_EQ(road_network.link_points.size(), 1u);
	EXPECT_EQ(air_network.nodes[1].links[0].cost, 2000);
	EXPECT_EQ(sea_network.positions.size(), 1u);

	// the mobiles reach the networks through what the start-up installed
	EXPECT_EQ(get_route_node_count(2), 2);
	EXPECT_EQ(get_route_node_count(4), 0);   // the river is not a movement type
	EXPECT_EQ(get_route_node_radius(2, 1), 30.0f);
	EXPECT_EQ(get_route_node_radius(2, 2), 0.0f);
	// Starts at a value no search returns, so the check below proves that the count was written.
	int count = -1;
	// The link was made from 0 to 1 and is asked for from 1 to 0: the order of the ends does not
	// matter.
	EXPECT_EQ(find_road_link(1, 0, &count), 1);
	EXPECT_EQ(count, 2);
	add_route_node_side(1, 0, 2);
	EXPECT_EQ(get_route_node_side(&air_network.nodes[0]), 2);
	// Sides are bits and are added to those already there: 2 and then 1 give 3. Clearing works the
	// same way below, where 3 without 1 leaves 2.
	add_route_node_side(1, 0, 1);
	EXPECT_EQ(get_route_node_side(&air_network.nodes[0]), 3);
	set_route_node_recon_sides(&air_network.nodes[0], 3);
	clear_route_node_recon_side(1, 0, 1);
	EXPECT_EQ(get_route_node_recon_sides(&air_network.nodes[0]), 2);
	add_route_node_side(1, 99, 1);   // no such node: nothing
}

// Reads in binary so that sets can be compared byte for byte. A file that cannot be opened gives
// an empty vector.
std::vector<std::uint8_t> file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(route_files, ASaveKilledAtAnyStepIsFinishedOrUndoneByTheNextStart)
{
	const char *names[] = {"roaddata.dat", "roaddata.nde", "roaddata.wp"};
	// Saves a chain of the given number of nodes and returns the bytes of its three files in the
	// order of names. The chain has one link fewer than nodes, so the two sets differ in link
	// points as well.
	auto save_road = [&](int nodes) {
		if (nodes == 3)
			make_test_network(&road_network, {{100, 5, 100}, {200, 5, 100}, {300, 5, 100}});
		else
			make_test_network(&road_network, {{100, 5, 100}, {200, 5, 100}});
		for (int i = 1; i < nodes; i++)
			add_test_link(&road_network, i - 1, i, 100, true);
		EXPECT_EQ(save_route_networks_in_folder(folder), 1);
		std::vector<std::vector<std::uint8_t>> set;
		for (const char *name : names)
			set.push_back(file_bytes(path(name)));
		return set;
	};
	const std::vector<std::vector<std::uint8_t>> second = save_road(3), first = save_road(2);
	// The new bytes are matched to these paths by index, so their order must be that of names:
	// data, positions, link points.
	const std::vector<std::string> paths = get_route_network_save_paths(ROUTE_NETWORK_ROAD);
	ASSERT_EQ(paths.size(), 3u);

	// three files written, the mark, three renames, the mark removed
	for (int steps = 0; steps <= 8; steps++)
	{
		// The pass before may have left the new set in place, so each one starts from the old
		// files again.
		for (std::size_t i = 0; i < 3; i++)
			put(names[i], first[i]);
		platform_clear_path_cache();
		// Stops after the given number of steps, as a killed program would. All eight are needed
		// for success, so 7, with just the mark left to remove, still returns 0.
		EXPECT_EQ(replace_file_set_steps(paths, second, nullptr, steps), steps == 8 ? 1 : 0) << steps;
		// Loading is what repairs the set. After 3 steps the new files lie there without a mark
		// and are dropped; after 4 the mark is there and the renames are carried out, though none
		// had been done.
		load_route_networks_in_folder(folder);
		// before the mark the old set stands; from it on the new one
		EXPECT_EQ(road_network.nodes.size(), steps < 4 ? 2u : 3u) << steps;
		EXPECT_EQ(road_network.link_points.size(), steps < 4 ? 1u : 2u) << steps;
		// Comparing all three files rules out a mixture of old and new, which the node counts
		// alone could miss.
		for (std::size_t i = 0; i < 3; i++)
			EXPECT_EQ(file_bytes(path(names[i])), steps < 4 ? first[i] : second[i]) << steps << " " << names[i];
		int left = 0;
		for (const auto &file : std::filesystem::directory_iterator(root.file("common/maps/map1/route")))
			left += file.path().extension() == ".next" || file.path().extension() == ".whole";
		EXPECT_EQ(left, 0) << steps;
	}
}

TEST_F(route_files, ASaveThatCannotWriteKeepsTheOldFilesAndNamesTheFile)
{
	make_test_network(&road_network, {{100, 5, 100}, {600, 6, 100}});
	add_test_link(&road_network, 0, 1, 500, true);
	ASSERT_EQ(save_route_networks_in_folder(folder), 1);
	const std::vector<std::uint8_t> old_nodes = file_bytes(path("roaddata.nde"));
	make_test_network(&road_network, {{100, 5, 100}, {600, 6, 100}, {900, 6, 100}});
	// the link point file's new name is taken by a folder
	std::filesystem::create_directories(path("roaddata.wp.next") + "/in_the_way");
	// The folder was made behind the program's back, so remembered lookups are dropped before the
	// save.
	platform_clear_path_cache();
	EXPECT_EQ(save_road_network(), 0);
	EXPECT_NE(std::string(get_failed_route_network_path()).find("roaddata.wp"), std::string::npos) << get_failed_route_network_path();
	EXPECT_EQ(file_bytes(path("roaddata.nde")), old_nodes);
	// The set is replaced as a whole or not at all, so a failure at the link points may leave no
	// new position file lying about either.
	EXPECT_FALSE(std::filesystem::exists(path("roaddata.nde.next")));
	EXPECT_EQ(road_network.nodes.size(), 3u) << "the edits kept";
}

TEST_F(route_files, CityNamesAreReadNewestFirst)
{
	// The second record also carries a tag the reader does not know, which must be skipped without
	// losing the name after it.
	write_text_file(path("cityname.dat"), ":NAME Velograd\n:POSITION 100.5 200.0\n:ZOOM 3\n\n:TITLE passed over\n:NAME Dorsk Nord\n:POSITION 5 6\n:ZOOM 1\n:END\n");
	load_city_names_in_folder(folder);
	ASSERT_NE(city_names, nullptr);
	EXPECT_STREQ(city_names->name, "Dorsk Nord");
	EXPECT_EQ(city_names->zoom_level, 1);
	ASSERT_NE(city_names->next, nullptr);
	EXPECT_STREQ(city_names->next->name, "Velograd");
	EXPECT_EQ(city_names->next->x, 100.5f);
	EXPECT_EQ(city_names->next->z, 200.0f);
	EXPECT_EQ(city_names->next->zoom_level, 3);
	EXPECT_EQ(city_names->next->next, nullptr);
	// a folder without the file changes nothing
	load_city_names_in_folder("..\\common\\maps\\map2");
	EXPECT_NE(city_names, nullptr);
}

TEST(RouteNodeSides, EachAirRoadAndSeaNodeTakesItsSectorsSideButRiverNodesDoNot)
{
	set_map_dimensions(4, 4, 1000);
	initialise_entity_system(200);
	create_local_only_entities(0);
	set_local_entity_int_value(get_local_raw_sector_entity(1, 2), INT_TYPE_SIDE, 2);
	set_local_entity_int_value(get_local_raw_sector_entity(0, 0), INT_TYPE_SIDE, 1);
	initialise_route_networks();
	for (route_network *network : {&air_network, &road_network, &sea_network, &river_network})
	{
		// The last node tests truncation at the map's edge: 3999.9 becomes 3999 and falls in
		// sector 3, where rounding to 4000 would give 4, outside the sectors 0 to 3.
		make_test_network(network, {{500, 0, 500}, {1999, 0, 2000}, {3999.9f, 0, 3999.9f}});
		// Clears the sides first, so that whatever is found later was put there by
		// set_route_node_sides.
		for (route_node &node : network->nodes)
			set_route_node_side(&node, 0);
	}
	set_route_node_sides();
	for (route_network *network : {&air_network, &road_network, &sea_network})
	{
		EXPECT_EQ(get_route_node_side(&network->nodes[0]), 1);
		EXPECT_EQ(get_route_node_side(&network->nodes[1]), 2);   // trunc(1999) / 1000 = 1, 2000 / 1000 = 2
		EXPECT_EQ(get_route_node_side(&network->nodes[2]), 0);
	}
	// This node lies in the sector of side 2 like its counterparts in the other networks, so a 0
	// here shows that the river was passed over.
	EXPECT_EQ(get_route_node_side(&river_network.nodes[1]), 0);
	deinitialise_route_networks();
	destroy_all_local_entities();
	deinitialise_entity_system();
}
