/*
 * Tests the grid of ground heights sampled from a loaded map: building it, saving and reloading
 * it, blending between its points, refusing files that do not match the map, and freeing it with
 * the terrain. All but one test use two flat sectors at 100 and 300, so a blended height shows
 * directly how far a query lies between columns. The grid is a single global; a map is loaded
 * before the grid is created, and unloading the map clears both.
 */
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/platform/paths.h"
#include "engine/terrain/terrain.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

struct terrain_grid_test : terrain_fixture
{
	const char *grid_path = "..\\common\\maps\\map1\\terrain\\terrain.sel";

	// 2 x 1 sectors: a flat one at 100, a flat one at 300.
	void load_two_sectors(void)
	{
		test_terrain_map map;
		map.columns = 2;
		map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 100), make_flat_terrain_sector(TERRAIN_TYPE_SEA, 300)};
		load(map);
	}

	std::vector<std::uint8_t> read_grid_file(void)
	{
		std::ifstream f(terrain_folder + "/terrain.sel", std::ios::binary);
		return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
	}

	void write_grid_file(const std::vector<std::uint8_t> &bytes)
	{
		std::ofstream f(terrain_folder + "/terrain.sel", std::ios::binary | std::ios::trunc);
		f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
		// Closed by hand so the bytes are on disk before the cache is emptied and the loader opens
		// the file.
		f.close();
		platform_clear_path_cache();
	}
};

TEST_F(terrain_grid_test, a_built_grid_saved_and_loaded_back_is_the_same)
{
	load_two_sectors();
	initialise_terrain_elevation_grid();
	EXPECT_EQ(load_terrain_elevation_grid(grid_path), 0);   // no file yet
	create_terrain_elevation_grid(512.0f);
	// Only the sizes of this copy are used; the heights are read out into a vector below because
	// loading replaces the global grid.
	const terrain_elevation_grid built = terrain_3d_elevation_grid;
	// 4096 by 2048 units at 512 per cell gives 8 columns and 4 rows.
	EXPECT_EQ(built.width, 8);
	EXPECT_EQ(built.height, 4);
	std::vector<float> heights;
	for (int j = 0; j < built.height; j++)
		for (int i = 0; i < built.width; i++)
			heights.push_back(get_terrain_grid_elevation((float)i * 512.0f, (float)j * 512.0f));
	// Column 3 is at x = 1536 in the first sector and column 4 at 2048, where the second begins.
	EXPECT_EQ(heights[3], 100.0f);
	EXPECT_EQ(heights[4], 300.0f);

	ASSERT_EQ(save_terrain_elevation_grid(grid_path), 1);
	// A header of three 4-byte fields (width, height, cell size), then one float per point: 12 +
	// 128 = 140 bytes.
	EXPECT_EQ(read_grid_file().size(), 12u + 8u * 4u * 4u);
	ASSERT_EQ(load_terrain_elevation_grid(grid_path), 1);
	EXPECT_EQ(terrain_3d_elevation_grid.width, 8);
	EXPECT_EQ(terrain_3d_elevation_grid.height, 4);
	EXPECT_EQ(terrain_3d_elevation_grid.cell_size, 512.0f);
	EXPECT_EQ(terrain_3d_elevation_grid.block, nullptr);
	for (int j = 0, n = 0; j < 4; j++)
		for (int i = 0; i < 8; i++, n++)
			EXPECT_EQ(get_terrain_grid_elevation((float)i * 512.0f, (float)j * 512.0f), heights[(std::size_t)n]);
}

TEST_F(terrain_grid_test, queries_blend_between_points_and_hold_the_edge_values_beyond)
{
	load_two_sectors();
	create_terrain_elevation_grid(512.0f);
	// between column 3 (x = 1536, height 100) and column 4 (x = 2048, height 300)
	EXPECT_FLOAT_EQ(get_terrain_grid_elevation(1792.0f, 100.0f), 200.0f);
	// 128 of 512 is a quarter of the way from 100 to 300.
	EXPECT_FLOAT_EQ(get_terrain_grid_elevation(1536.0f + 128.0f, 0.0f), 150.0f);
	// beyond the last column (x = 3584) the last column counts twice
	EXPECT_FLOAT_EQ(get_terrain_grid_elevation(4000.0f, 0.0f), 300.0f);
	// The last row is at z = 1536, so this query is beyond the rows while exactly on the last
	// column.
	EXPECT_FLOAT_EQ(get_terrain_grid_elevation(3584.0f, 2000.0f), 300.0f);
}

TEST_F(terrain_grid_test, a_query_left_of_the_first_column_extrapolates)
{
	test_terrain_map map;
	map.columns = 2;
	map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0), make_flat_terrain_sector(TERRAIN_TYPE_LAND, 1024)};
	load(map);
	// One point per sector, a grid of 2 by 1 with the heights 0 and 1024; the query below comes to
	// about -5.
	create_terrain_elevation_grid(2048.0f);
	// i = 0 by truncation, fx = -10 / 2048: a little below the first column's 0
	EXPECT_NEAR(get_terrain_grid_elevation(-10.0f, 0.0f), -10.0f / 2048.0f * 1024.0f, 1e-3f);
}

TEST_F(terrain_grid_test, a_grid_file_that_does_not_fit_the_map_is_not_loaded)
{
	load_two_sectors();
	create_terrain_elevation_grid(512.0f);
	ASSERT_EQ(save_terrain_elevation_grid(grid_path), 1);
	const std::vector<std::uint8_t> good = read_grid_file();
	struct damage
	{
		const char *name;
		std::size_t at;
		std::uint32_t value;
		std::size_t size;   // 0: as it is
	};
	const float nan = std::nanf("");
	std::uint32_t nan_bits, negative_bits, other_cell_bits;
	const float negative = -512.0f, other_cell = 256.0f;
	std::memcpy(&nan_bits, &nan, 4);
	std::memcpy(&negative_bits, &negative, 4);
	std::memcpy(&other_cell_bits, &other_cell, 4);
	// Offsets 0, 4 and 8 are width, height and cell size. A cell of 256 keeps the file length
	// right but would need 16 columns for this map. The height 0xfffffffc is -4 as a signed
	// number, and 0x40000000 columns by 4 rows make 2^32 points, which wraps to 0 in 32 bits.
	const damage cases[] = {
		{"header cut short", 0, 8, 10},
		{"heights cut short", 0, 8, good.size() - 4},
		{"longer than its heights", 0, 8, good.size() + 4},
		{"cell of 0", 8, 0, 0},
		{"negative cell", 8, negative_bits, 0},
		{"cell not a number", 8, nan_bits, 0},
		{"another cell size", 8, other_cell_bits, 0},
		{"another map's width", 0, 16, 0},
		{"negative height", 4, 0xfffffffc, 0},
		{"huge width", 0, 0x40000000, 0},
	};
	for (const damage &d : cases)
	{
		SCOPED_TRACE(d.name);
		std::vector<std::uint8_t> bytes = good;
		// A size other than 0 only changes the file's length; at and value then go unused.
		if (d.size)
			bytes.resize(d.size);
		else
			for (int b = 0; b < 4; b++)
				bytes[d.at + (std::size_t)b] = (std::uint8_t)(d.value >> (8 * b));
		write_grid_file(bytes);
		EXPECT_EQ(load_terrain_elevation_grid(grid_path), 0);
		// A refused file also drops the grid that was there: the first case runs with the created
		// one still in place.
		EXPECT_EQ(terrain_3d_elevation_grid.heights, nullptr);
	}
	// The untouched bytes load again, so the refusals came from the damage.
	write_grid_file(good);
	EXPECT_EQ(load_terrain_elevation_grid(grid_path), 1);
}

TEST_F(terrain_grid_test, failing_to_save_is_reported_not_fatal)
{
	load_two_sectors();
	create_terrain_elevation_grid(512.0f);
	EXPECT_EQ(save_terrain_elevation_grid("..\\common\\maps\\missing\\terrain.sel"), 0);
	EXPECT_EQ(save_terrain_elevation_grid("\\outside\\terrain.sel"), 0);
}

TEST_F(terrain_grid_test, unloading_the_terrain_frees_the_grid)
{
	load_two_sectors();
	create_terrain_elevation_grid(512.0f);
	unload_3d_terrain();
	EXPECT_EQ(terrain_3d_elevation_grid.heights, nullptr);
	EXPECT_EQ(terrain_3d_elevation_grid.width, 0);
	// a mover asking for the ground after that finds sea level, not freed memory
	EXPECT_EQ(get_terrain_grid_elevation(700.0f, 300.0f), 0.0f);
}

}  // namespace
