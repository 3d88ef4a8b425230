/*
 * Exports single terrain sectors to a LightWave object file, reads the bytes back and checks them
 * at fixed offsets. The file is a FORM holding surface names, points, polygons and one surface
 * chunk per terrain type, with its numbers stored high byte first, which the small readers below
 * decode. Only the point and polygon chunks grow with the sector, so the tests work out sizes and
 * later offsets from the counts.
 */
#include <cstring>
#include <fstream>

#include "engine/terrain/terrain.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

struct terrain_export_test : terrain_fixture
{
	// Names the same file that read_export opens under the fixture's root, so the two must change
	// together.
	const char *export_path = "..\\common\\sector.lwo";

	// A file that cannot be opened gives an empty vector, so check the size before indexing into
	// the result.
	std::vector<std::uint8_t> read_export(void)
	{
		std::ifstream f(root.file("common/sector.lwo"), std::ios::binary);
		return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
	}
};

std::uint32_t big32(const std::vector<std::uint8_t> &b, std::size_t at)
{
	// The casts come before the shifts because a byte promoted to int could overflow when shifted
	// by 24.
	return (std::uint32_t)b[at] << 24 | (std::uint32_t)b[at + 1] << 16 | (std::uint32_t)b[at + 2] << 8 | b[at + 3];
}

int big16(const std::vector<std::uint8_t> &b, std::size_t at)
{
	// The cast to 16 bits restores the sign: bytes FF FE give -2, not 65534.
	return (std::int16_t)(b[at] << 8 | b[at + 1]);
}

float big_float(const std::vector<std::uint8_t> &b, std::size_t at)
{
	const std::uint32_t u = big32(b, at);
	float f;
	std::memcpy(&f, &u, 4);
	return f;
}

std::string text_at(const std::vector<std::uint8_t> &b, std::size_t at, std::size_t n)
{
	// The explicit length keeps zero bytes, which the padded surface names contain.
	return std::string(reinterpret_cast<const char *>(b.data() + at), n);
}

TEST_F(terrain_export_test, a_sector_without_points_writes_empty_point_and_polygon_chunks)
{
	test_terrain_map map;
	map.sectors = {test_terrain_sector{}};
	load(map);
	export_terrain_3d_sector(0, 0, export_path);
	const std::vector<std::uint8_t> b = read_export();
	// The sum is 500 bytes up to the end of the empty polygon chunk plus 58 surfaces of 26 bytes,
	// 1508. Stopping here on a mismatch keeps the reads below inside the buffer.
	ASSERT_EQ(b.size(), 2008u);
	EXPECT_EQ(text_at(b, 0, 4), "FORM");
	EXPECT_EQ(big32(b, 4), 2000u);
	EXPECT_EQ(text_at(b, 8, 8), "LWOBSRFS");
	// 58 names of 8 bytes each, numbered from 1.
	EXPECT_EQ(big32(b, 16), 464u);
	EXPECT_EQ(text_at(b, 20, 8), std::string("0000001\0", 8));
	EXPECT_EQ(text_at(b, 20 + 57 * 8, 8), std::string("0000058\0", 8));
	EXPECT_EQ(text_at(b, 484, 4), "PNTS");
	EXPECT_EQ(big32(b, 488), 0u);
	EXPECT_EQ(text_at(b, 492, 4), "POLS");
	EXPECT_EQ(big32(b, 496), 0u);
	// the surfaces: type 7, the sea, in its flat colour
	const std::size_t sea = 500 + 6 * 26;
	EXPECT_EQ(text_at(b, sea, 4), "SURF");
	EXPECT_EQ(big32(b, sea + 4), 18u);
	EXPECT_EQ(text_at(b, sea + 8, 8), std::string("0000007\0", 8));
	EXPECT_EQ(text_at(b, sea + 16, 4), "COLR");
	EXPECT_EQ(big16(b, sea + 20), 4);
	EXPECT_EQ(b[sea + 22], 4);
	EXPECT_EQ(b[sea + 23], 103);
	EXPECT_EQ(b[sea + 24], 115);
	EXPECT_EQ(b[sea + 25], 0);
}

TEST_F(terrain_export_test, points_are_in_world_units_and_polygons_become_triangles)
{
	test_terrain_map map;
	map.minimum_elevation = 50.0f;
	// Makes the height step 0.5, so a mix-up of stored and world heights shows: point 1 is stored
	// as 100 and must come out as 50 + 50 = 100, at x = -900 and z = 200.
	map.maximum_elevation = 50.0f + 32767.0f * 0.5f;
	test_terrain_sector s;
	for (int i = 0; i < 5; i++)
		s.points.push_back({i * 1600 - 16000, (i % 2) * 3200, 100 * i, 240, 0});
	s.colours = {1, 2, 3};
	s.polygons = {{TERRAIN_TYPE_LAND, {0, 1, 2, 3, 4}}, {TERRAIN_TYPE_BEACH, {0, 1, 2, 3, 4}}};
	s.minimum_height = 50;
	s.maximum_height = 250;
	map.sectors = {s};
	load(map);
	export_terrain_3d_sector(0, 0, export_path);
	const std::vector<std::uint8_t> b = read_export();
	const std::size_t points = 492;
	EXPECT_EQ(big32(b, 488), 60u);
	EXPECT_FLOAT_EQ(big_float(b, points + 12 * 1), (1600.0f - 16000.0f) / 16.0f);
	EXPECT_FLOAT_EQ(big_float(b, points + 12 * 1 + 4), 50.0f + 100.0f * 0.5f);
	EXPECT_FLOAT_EQ(big_float(b, points + 12 * 1 + 8), 200.0f);
	const std::size_t pols = points + 60;
	EXPECT_EQ(text_at(b, pols, 4), "POLS");
	EXPECT_EQ(big32(b, pols + 4), 60u);   // 3 + 3 triangles
	// Each row is a corner count, three point indices and the surface number. A fan repeats its
	// first point; a strip swaps the last two points of every second triangle, (1, 3, 2), so that
	// all face the same way.
	const int expected[6][5] = {
		{3, 0, 1, 2, TERRAIN_TYPE_LAND}, {3, 0, 2, 3, TERRAIN_TYPE_LAND}, {3, 0, 3, 4, TERRAIN_TYPE_LAND},
		{3, 0, 1, 2, TERRAIN_TYPE_BEACH}, {3, 1, 3, 2, TERRAIN_TYPE_BEACH}, {3, 2, 3, 4, TERRAIN_TYPE_BEACH},
	};
	for (int t = 0; t < 6; t++)
		for (int f = 0; f < 5; f++)
			EXPECT_EQ(big16(b, pols + 8 + (std::size_t)(t * 10 + f * 2)), expected[t][f]) << t << " " << f;
	// The FORM size leaves out its own 8-byte header: 60 + 60 + 2000 = 2120 here, in a file of
	// 2128 bytes.
	EXPECT_EQ(big32(b, 4), 12u * 5 + 10u * 6 + 2000u);
	EXPECT_EQ(b.size(), 8u + 12u * 5 + 10u * 6 + 2000u);
}

TEST_F(terrain_export_test, a_file_that_cannot_be_written_is_fatal)
{
	test_terrain_map map;
	map.sectors = {test_terrain_sector{}};
	// The sector is valid and loaded, so the folder that does not exist is what makes the export
	// fail.
	load(map);
	EXPECT_FATAL(export_terrain_3d_sector(0, 0, "..\\no\\such\\folder\\sector.lwo"), "Error opening file for writing");
}

}  // namespace
