#pragma once
// Small terrain maps written by the tests: a map is a list of sectors, each a list of
// points (position in sixteenths from the sector's centre, 15-bit height, shade index,
// colour index) and polygons (terrain type and point list). The writer makes the five
// files the loader reads, with the runs and offsets worked out.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

struct test_terrain_point
{
	int x, z;        // sixteenths of a unit from the sector's centre
	int height;      // 0 .. 32767
	int shade;
	int colour;
};

struct test_terrain_polygon
{
	int type;
	std::vector<int> points;
};

struct test_terrain_tree
{
	int x, z;        // thirty-seconds of a unit from the sector's centre
	int foot;
	int colour;
	int size;        // with bit 7
};

struct test_terrain_sector
{
	std::vector<test_terrain_point> points;
	std::vector<test_terrain_polygon> polygons;
	std::vector<std::uint8_t> colours;   // red, green, blue
	std::vector<test_terrain_tree> trees;
	int minimum_height = 0, maximum_height = 0, centre_height = 0, radius = 1500;
};

struct test_terrain_map
{
	int map_kind = 3;
	int columns = 1, rows = 1;
	float minimum_elevation = 0.0f, maximum_elevation = 32767.0f;
	std::vector<test_terrain_sector> sectors;   // row 0 first
	bool trees = false;
	int tree_columns = -1, tree_rows = -1;      // the tree directory's size when not the map's

	test_terrain_sector &sector(int column, int row) { return sectors[(std::size_t)row * columns + column]; }
};

// Byte offsets of one sector's parts as written, for tests that damage them.
struct test_terrain_layout
{
	std::size_t record;        // of the sector record in "default.sec"
	std::size_t heights, positions, references, polygons, types, shades;
	std::size_t colour_indices, colours;
	std::size_t tree_record;   // in "tree_pos.sec"
};

struct terrain_files
{
	std::vector<std::uint8_t> sec, ffp, rgb, tree_sec, tree_dat;
	std::vector<test_terrain_layout> layout;
};

terrain_files build_terrain_files(const test_terrain_map &map);
void write_terrain_files(const std::string &folder, const terrain_files &files, bool trees);

// A flat square sector of two fan triangles at one height with the given type.
test_terrain_sector make_flat_terrain_sector(int type, int height);

// A temporary installation with ROOT/fxdrask current; terrain goes to
// "..\common\maps\map1\terrain".
struct terrain_fixture : ::testing::Test
{
	temporary_folder root;
	current_folder_guard keep_folder;
	std::string terrain_folder;               // on disk
	const char *terrain_path = "..\\common\\maps\\map1\\terrain";

	void SetUp() override;
	void TearDown() override;
	// Writes the map and loads it.
	void load(const test_terrain_map &map);
	void write(const test_terrain_map &map);
};

void put_le16(std::vector<std::uint8_t> &out, std::size_t at, int value);
void put_le32(std::vector<std::uint8_t> &out, std::size_t at, std::int64_t value);
