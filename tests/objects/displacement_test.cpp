// "displace.bin": maps read whole and checked before anything is kept; the scene
// start-up flag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/3d/3d_displacement.h"
#include "engine/system/fatal.h"
#include "tests/support/test_support.h"
#include "tools/fxgen/gen_displacement.h"

namespace {

// Builds displacement files in memory and checks that a good one is read whole and a bad one
// refused. A file is a count, then for each map its width, height and width * height bytes; the
// numbers are 32 bits, low byte first, so -1 is written as four 0xff bytes. The tests make or
// damage such bytes, pass them through the fixture's read, and look at the global
// displacement_maps and number_of_displacement_maps. A last test covers the scene's start-up flag.
void put32(std::vector<std::uint8_t> &b, std::int32_t v)
{
	for (int i = 0; i < 4; i++)
		b.push_back((std::uint8_t)((std::uint32_t)v >> (8 * i)));
}

// count maps; map i is width x height of the value i, except where the caller changes it.
std::vector<std::uint8_t> maps_file(int count, int width, int height, int odd_map = -1, int odd_width = 0)
{
	std::vector<std::uint8_t> b;
	put32(b, count);
	for (int i = 0; i < count; i++)
	{
		// The data below follows this width too, so a file with an odd map is still well formed.
		// The default odd_map of -1 matches no map.
		const int w = i == odd_map ? odd_width : width;
		put32(b, w);
		put32(b, height);
		b.insert(b.end(), (std::size_t)(w * height), (std::uint8_t)i);
	}
	return b;
}

// Fatal errors throw while a test runs, so a refusal can be caught and its message checked. The
// maps are global and would outlast the test, so they are freed at its end.
struct displacement_fixture : ::testing::Test
{
	void SetUp() override { set_fatal_errors_throw(true); }
	void TearDown() override
	{
		free_displacement_maps();
		set_fatal_errors_throw(false);
	}
	void read(const std::vector<std::uint8_t> &b) { read_displacement_maps(b.data(), b.size(), "displace.bin"); }
};

}  // namespace

TEST_F(displacement_fixture, MapsAreReadRowByRow)
{
	std::vector<std::uint8_t> b = maps_file(31, 4, 2);
	// The count takes 4 bytes and the first map's size 8; row 1, column 1 of a map 4 wide is 1 * 4
	// + 1 = 5, so this is byte 17 of the file.
	b[4 + 8 + 5] = 200;   // map 0, row 1, column 1
	read(b);
	ASSERT_EQ(number_of_displacement_maps, 31);
	EXPECT_EQ(displacement_maps[0].width, 4);
	EXPECT_EQ(displacement_maps[0].height, 2);
	EXPECT_EQ(displacement_maps[0].data[5], 200);
	EXPECT_EQ(displacement_maps[29].data[7], 29);
	EXPECT_EQ(displacement_maps[30].data[0], 30);
	free_displacement_maps();
	EXPECT_EQ(number_of_displacement_maps, 0);
	EXPECT_EQ(displacement_maps, nullptr);
	free_displacement_maps();   // nothing left: nothing done
}

TEST_F(displacement_fixture, EmptyFilesAndMapsOfMixedSizesAreRead)
{
	std::vector<std::uint8_t> zero_count;
	put32(zero_count, 0);
	for (const std::vector<std::uint8_t> &nothing : {std::vector<std::uint8_t>{}, zero_count})
	{
		// Maps are loaded first, so the zero count afterwards shows that an empty file replaces
		// them rather than leaving them.
		read(maps_file(30, 2, 2));
		read(nothing);
		EXPECT_EQ(number_of_displacement_maps, 0);
		EXPECT_EQ(displacement_maps, nullptr);
		free_displacement_maps();   // nothing loaded: nothing done
	}

	// two maps of 4 x 2 and 3 x 3 bytes
	std::vector<std::uint8_t> b;
	put32(b, 2);
	put32(b, 4), put32(b, 2);
	b.insert(b.end(), 8, 7);
	put32(b, 3), put32(b, 3);
	b.insert(b.end(), 9, 9);
	read(b);
	ASSERT_EQ(number_of_displacement_maps, 2);
	EXPECT_EQ(displacement_maps[0].width, 4);
	EXPECT_EQ(displacement_maps[0].height, 2);
	EXPECT_EQ(displacement_maps[0].data[7], 7);
	EXPECT_EQ(displacement_maps[1].width, 3);
	EXPECT_EQ(displacement_maps[1].height, 3);
	EXPECT_EQ(displacement_maps[1].data[8], 9);
	// Map 17 is 5 wide among maps of 4. Map 18 reads correctly only if its start is found from the
	// sizes before it, not from one common size.
	read(maps_file(30, 4, 2, 17, 5));
	EXPECT_EQ(displacement_maps[17].width, 5);
	EXPECT_EQ(displacement_maps[18].width, 4);
}

TEST_F(displacement_fixture, FilesThatWouldReadOutsideThemselvesAreRefused)
{
	const std::vector<std::uint8_t> good = maps_file(30, 4, 2);
	std::vector<std::uint8_t> zero_height = maps_file(30, 4, 0);
	std::vector<std::uint8_t> negative = maps_file(30, 4, 2);
	// Bytes 4 to 7 are the width of map 0, straight after the count.
	negative[4] = 0xff, negative[5] = 0xff, negative[6] = 0xff, negative[7] = 0xff;
	std::vector<std::uint8_t> negative_count;
	put32(negative_count, -1);
	std::vector<std::uint8_t> more_maps = maps_file(29, 4, 2);
	// The low byte of the count now promises 30 maps where 29 are written, so map 29 would begin
	// at the very end of the file.
	more_maps[0] = 30;
	std::vector<std::uint8_t> longer = good;
	longer.push_back(1);
	// Each row damages one thing and names the complaint expected. The cut in a size keeps 4 + 16
	// + 4 = 24 bytes: the count, all of map 0 (8 of size, 8 of data) and the width of map 1
	// without its height.
	const struct
	{
		const char *what;
		std::vector<std::uint8_t> bytes;
		const char *message;
	} cases[] = {
		{"no count", {1, 0}, "too short for its count"},
		{"a negative count", negative_count, "-1 maps"},
		{"more maps than the file holds", more_maps, "map 29 is cut short"},
		{"an empty map", zero_height, "map 0 is 4 x 0"},
		{"a negative width", negative, "map 0 is -1 x 2"},
		{"cut in the last map", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "map 29 is cut short"},
		{"cut in a size", std::vector<std::uint8_t>(good.begin(), good.begin() + 4 + 16 + 4), "map 1 is cut short"},
		{"bytes after the maps", longer, "1 bytes after the last map"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_FATAL(read(c.bytes), c.message);
		EXPECT_EQ(number_of_displacement_maps, 0) << c.what;
	}
}

TEST_F(displacement_fixture, ARefusedFileLeavesTheLoadedMaps)
{
	read(maps_file(30, 2, 2));
	std::vector<std::uint8_t> cut = maps_file(30, 2, 2);
	// Only the last byte of map 29 is lost. The 29 maps before it are whole, yet none of the file
	// may replace what is loaded.
	cut.pop_back();
	EXPECT_FATAL(read(cut), "map 29");
	EXPECT_EQ(number_of_displacement_maps, 30);
	EXPECT_EQ(displacement_maps[3].data[0], 3);
}

TEST_F(displacement_fixture, TheGeneratedMapsSwellAndBoil)
{
	read(build_displacement_file(4, 64, 32));
	ASSERT_EQ(number_of_displacement_maps, DISPLACEMENT_SEQUENCE_LENGTH);
	int previous_sum = -1, changed = 0;
	for (int m = 0; m < number_of_displacement_maps; m++)
	{
		const displacement_map &map = displacement_maps[m];
		int sum = 0, lowest = 255, highest = 0;
		for (int i = 0; i < map.width * map.height; i++)
		{
			sum += map.data[i];
			lowest = std::min(lowest, (int)map.data[i]);
			highest = std::max(highest, (int)map.data[i]);
		}
		EXPECT_GT(highest - lowest, 40) << "map " << m << " has billows";
		// The starting -1 cannot be a sum of bytes, so the first map is not counted as a change.
		if (previous_sum >= 0 && sum != previous_sum)
			changed++;
		previous_sum = sum;
	}
	// 30 maps have 29 neighbouring pairs, and the sums must differ in each pair.
	EXPECT_EQ(changed, DISPLACEMENT_SEQUENCE_LENGTH - 1);
}

TEST(SceneStartUp, TheFlagIsSetByTheHook)
{
	initialise_3d_scene();
	EXPECT_EQ(get_3d_scene_initialised(), 1);
}
