// Route graphs and parts of the object database: the graph file read back as written,
// the files it refuses, and parts taken from the scenes' placement records.

#include "tests/objects/object_fixture.h"

#include <cstring>
#include <string>

#include "engine/3d/3d_object_routes.h"

namespace {

// Two separate segments along z, each in a group of its own: the index pairs 0-1 and 2-3 make two
// segments, so the groups' counts, 1 and 1, add up to 2 as the parser demands.
object_3d_route_graph_entry two_line_graph(int object, int id)
{
	object_3d_route_graph_entry e;
	e.object_3d_index = object;
	e.sub_object_id = id;
	e.graph.points = {{0, 0, 0}, {0, 0, 10}, {5, 0, 0}, {5, 0, 10}};
	e.graph.segments = {0, 1, 2, 3};
	e.graph.groups = {{1, 0, 255, 0}, {1, 0, 0, 0}};
	return e;
}

std::vector<std::uint8_t> bytes_of(const std::vector<object_3d_route_graph_entry> &entries)
{
	return make_object_3d_route_graph_bytes(entries);
}

// Writes the low byte first, so 1000 goes in as e8 03 00 00. The cast to unsigned comes before the
// shift so that -1 gives four ff bytes.
void put_int32(std::vector<std::uint8_t> *b, std::size_t at, int value)
{
	for (int i = 0; i < 4; i++)
		(*b)[at + (std::size_t)i] = (std::uint8_t)((std::uint32_t)value >> (8 * i));
}

}  // namespace

TEST(object_route_graphs, ReadBackAsWritten)
{
	const std::vector<object_3d_route_graph_entry> written = {two_line_graph(49, 118), two_line_graph(49, 119), two_line_graph(74, 118)};
	const std::vector<std::uint8_t> bytes = bytes_of(written);
	std::vector<object_3d_route_graph_entry> read;
	const char *error = nullptr;
	ASSERT_EQ(parse_object_3d_route_graphs(bytes.data(), bytes.size(), &read, &error), 1) << error;
	ASSERT_EQ(read.size(), 3u);
	EXPECT_EQ(read[2].object_3d_index, 74);
	EXPECT_EQ(read[1].sub_object_id, 119);
	EXPECT_EQ(read[0].graph.points[3].x, 5.0f);
	EXPECT_EQ(read[0].graph.points[3].z, 10.0f);
	EXPECT_EQ(read[0].graph.segments, written[0].graph.segments);
	ASSERT_EQ(read[0].graph.groups.size(), 2u);
	EXPECT_EQ(read[0].graph.groups[0].green, 255);
	EXPECT_EQ(read[0].graph.groups[1].segment_count, 1);

	// The lookup needs both halves of the key to match: 49 with 120 and 75 with 118 find nothing,
	// though 49 and 118 each occur in the table.
	set_object_3d_route_graphs(read);
	EXPECT_EQ(get_object_3d_route_graph(49, 119)->points.size(), 4u);
	EXPECT_EQ(get_object_3d_route_graph(49, 120), nullptr);
	EXPECT_EQ(get_object_3d_route_graph(75, 118), nullptr);
	unload_object_3d_route_graphs();
	EXPECT_EQ(get_object_3d_route_graph(49, 119), nullptr);
}

TEST(object_route_graphs, BrokenFilesAreRefused)
{
	const std::vector<std::uint8_t> good = bytes_of({two_line_graph(49, 118)});
	// one graph: count 4, object 4, id 8, point count 12, points 16..63, segment count 64,
	// segments 68..75, group count 76, groups 80..89
	struct broken
	{
		const char *what;
		std::size_t at;
		int value;
		const char *error;
	};
	// Offsets are into a file of 90 bytes holding one graph. A segment index takes two bytes, so
	// the 4 written at 68 makes the first index 4, one past the last of points 0 to 3, and clears
	// the second. 0x00ff0000 at 80 leaves the first group with no segments, so the counts add up
	// to 1 against 2. 0x7f800000 is the bit pattern of infinity, put in the first point's x.
	const broken cases[] = {
		{"graph count beyond the file", 0, 1000, "a count is negative, too large or larger than the file"},
		{"negative graph count", 0, -1, "a count is negative, too large or larger than the file"},
		{"object 0", 4, 0, "a graph's object or sub-object id is out of range"},
		{"object past the table", 4, 1469, "a graph's object or sub-object id is out of range"},
		{"sub-object id past 190", 8, 191, "a graph's object or sub-object id is out of range"},
		{"point count beyond the file", 12, 1000, "a count is negative, too large or larger than the file"},
		{"segment count beyond the file", 64, 100, "a count is negative, too large or larger than the file"},
		{"segment to a missing point", 68, 4, "a segment names a point the graph does not have"},
		{"group count beyond the file", 76, 9, "a count is negative, too large or larger than the file"},
		{"groups short of the segments", 80, 0x00ff0000, "the groups' segment counts do not add up to the segment count"},
		{"a point not finite", 16, 0x7f800000, "a point is not finite"},
	};
	for (const broken &c : cases)
	{
		// Each case damages a fresh copy, so one error cannot hide another.
		std::vector<std::uint8_t> bytes = good;
		put_int32(&bytes, c.at, c.value);
		std::vector<object_3d_route_graph_entry> read;
		const char *error = nullptr;
		EXPECT_EQ(parse_object_3d_route_graphs(bytes.data(), bytes.size(), &read, &error), 0) << c.what;
		EXPECT_STREQ(error, c.error) << c.what;
		// A refused file must hand back no half-read graphs.
		EXPECT_TRUE(read.empty()) << c.what;
	}
	// every shorter file, and one byte more
	for (std::size_t n = 0; n < good.size(); n++)
	{
		std::vector<object_3d_route_graph_entry> read;
		const char *error = nullptr;
		EXPECT_EQ(parse_object_3d_route_graphs(good.data(), n, &read, &error), 0) << n;
	}
	std::vector<std::uint8_t> longer = good;
	longer.push_back(0);
	std::vector<object_3d_route_graph_entry> read;
	const char *error = nullptr;
	EXPECT_EQ(parse_object_3d_route_graphs(longer.data(), longer.size(), &read, &error), 0);
	EXPECT_STREQ(error, "bytes follow the last graph");
	// Each graph is well formed by itself; it is the repeated pair of 49 and 118 that is refused,
	// since a lookup by that pair could return just one of them.
	const std::vector<std::uint8_t> twice = bytes_of({two_line_graph(49, 118), two_line_graph(49, 118)});
	EXPECT_EQ(parse_object_3d_route_graphs(twice.data(), twice.size(), &read, &error), 0);
	EXPECT_STREQ(error, "an object's sub-object has two graphs");
}

TEST_F(object_fixture, PartsAreThePlacementsThatNameAnObject)
{
	objects.push_back(make_box_object(0, 1, 0, 1, 0, 1));
	file_scene s = make_scene(49, 1);
	std::uint32_t heading;
	const float half_pi = 1.5707964f;
	// The file keeps a part's heading as the raw bits of a float in the placement's first value,
	// so memcpy carries the bits over where a cast would cut 1.57 down to 1.
	std::memcpy(&heading, &half_pi, 4);
	s.placements.push_back({215, 10.0f, 0.0f, -20.0f, {heading, 0, 0}});
	s.placements.push_back({0, 1.0f, 2.0f, 3.0f, {0, 0, 0}});      // names no object
	s.placements.push_back({1469, 1.0f, 2.0f, 3.0f, {0, 0, 0}});   // past the table
	s.placements.push_back({216, -5.0f, 0.0f, 5.0f, {0x7fc00000u, 0, 0}});   // a heading that is no number
	scenes.push_back(s);
	load();

	// Of the four placements the first and last count. Parts are numbered after the others are
	// dropped, so part 1 is the fourth placement.
	ASSERT_EQ(get_object_3d_part_count(49), 2);
	EXPECT_EQ(get_object_3d_part_count(50), 0);
	EXPECT_EQ(get_object_3d_part_count(0), 0);
	object_3d_part part;
	ASSERT_EQ(get_object_3d_part(49, 0, &part), 1);
	EXPECT_EQ(part.object_3d_index, 215);
	EXPECT_EQ(part.offset.x, 10.0f);
	EXPECT_EQ(part.offset.z, -20.0f);
	EXPECT_EQ(part.heading, half_pi);
	ASSERT_EQ(get_object_3d_part(49, 1, &part), 1);
	EXPECT_EQ(part.object_3d_index, 216);
	// Not-a-number bits give heading 0 instead of dropping the part.
	EXPECT_EQ(part.heading, 0.0f);
	EXPECT_EQ(get_object_3d_part(49, 2, &part), 0);
	EXPECT_EQ(get_object_3d_part(49, -1, &part), 0);
}
