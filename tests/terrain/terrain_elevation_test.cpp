/*
 * Checks the terrain height queries against maps small enough to work out by hand. Most tests load
 * a 2 x 2 map whose first sector is a known slope, ask for heights at chosen points and compare
 * them with the same plane computed directly. A point data record passed to a query keeps the
 * triangle found, and the next query with that record tries it first; callers that pass null share
 * one record, so the order of queries matters. A map has to be loaded before any query, and tests
 * that load a second one unload the first.
 */
#include <cmath>

#include "engine/terrain/terrain.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

using terrain_elevation_test = terrain_fixture;

// A sector whose ground is the plane h = 100 + 0.25 x - 0.125 z (world units from the
// sector's centre), as a 3 x 3 grid of points: a fan on the west half, a strip on the
// east half. Step 1.0, minimum elevation 0.
test_terrain_sector make_sloped_sector(void)
{
	test_terrain_sector s;
	// Offsets are in sixteenths of a world unit, so 16384 is 1024 units, half of a 2048-unit
	// sector. One grid step changes the height by 256 along x or 128 along z, both whole numbers,
	// so rounding loses nothing and each point lies exactly on the plane.
	auto height = [](int x16, int z16) { return (int)std::lround(100.0 + 0.25 * x16 / 16.0 - 0.125 * z16 / 16.0 + 1000.0); };
	for (int j = 0; j < 3; j++)
		for (int i = 0; i < 3; i++)
		{
			const int x = (i - 1) * 16384, z = (j - 1) * 16384;
			s.points.push_back({x, z, height(x, z), 240, 0});
		}
	s.colours = {0, 0, 0};
	// point (i, j) is 3 j + i; clockwise seen from above with x right and z up
	s.polygons = {
		{TERRAIN_TYPE_LAND, {0, 3, 4, 1}},                       // fan: south-west quarter
		{TERRAIN_TYPE_FIELD2, {3, 6, 7, 4}},                     // fan: north-west quarter
		{TERRAIN_TYPE_BEACH, {1, 4, 2, 5}},                      // strip: south-east quarter
		{TERRAIN_TYPE_RIVER_BANK, {4, 7, 5, 8}},                 // strip: north-east quarter
	};
	// The extremes sit at opposite corners: 1100 - 256 - 128 = 716 at the north-west and 1100 +
	// 256 + 128 = 1484 at the south-east. A change to the slopes must change both.
	s.minimum_height = 716;
	s.maximum_height = 1484;
	return s;
}

// Takes offsets from the sector's centre, so a map position in sector (0, 0) needs 1024 taken off
// each axis first.
float plane_height(float lx, float lz)
{
	return 1100.0f + 0.25f * lx - 0.125f * lz;
}

test_terrain_map make_sloped_map(void)
{
	test_terrain_map map;
	map.columns = 2;
	map.rows = 2;
	// Sectors run along x first, then z: the sea is column 1, row 0, and the sector without a mesh
	// is column 0, row 1.
	map.sectors = {make_sloped_sector(), make_flat_terrain_sector(TERRAIN_TYPE_SEA, 0), test_terrain_sector{}, make_flat_terrain_sector(TERRAIN_TYPE_LAND, 50)};
	// No other height in this map is 77, so a result of 77 can only come from this field.
	map.sectors[2].maximum_height = 77;
	return map;
}

TEST_F(terrain_elevation_test, heights_follow_the_triangles_of_fans_and_strips)
{
	load(make_sloped_map());
	struct query
	{
		float lx, lz;
		int type;
	};
	// The points reach both triangles of the land, beach and river bank polygons. For example, the
	// land fan is cut by the diagonal z = x, and (-700, -300) and (-10, -1000) fall on opposite
	// sides of it.
	const query queries[] = {
		{-700.0f, -300.0f, TERRAIN_TYPE_LAND},
		{-10.0f, -1000.0f, TERRAIN_TYPE_LAND},
		{-500.0f, 600.0f, TERRAIN_TYPE_FIELD2},
		{300.0f, -900.0f, TERRAIN_TYPE_BEACH},
		{1000.0f, -10.0f, TERRAIN_TYPE_BEACH},
		{20.0f, 900.0f, TERRAIN_TYPE_RIVER_BANK},
		{1020.0f, 1020.0f, TERRAIN_TYPE_RIVER_BANK},
	};
	// One record serves all the queries, so each move to another triangle also checks that the
	// remembered one is given up.
	terrain_point_data data{};
	for (const query &q : queries)
	{
		SCOPED_TRACE(testing::Message() << q.lx << ", " << q.lz);
		const float h = get_terrain_elevation(1024.0f + q.lx, 1024.0f + q.lz, &data);
		EXPECT_NEAR(h, plane_height(q.lx, q.lz), 0.01f);
		EXPECT_EQ(get_terrain_point_data_type(&data), q.type);
		EXPECT_EQ(get_terrain_point_data_elevation(&data), h);
		// the plane's normal is (-0.25, 1, 0.125) made unit
		const vec3d *n = get_terrain_point_data_normal(&data);
		const float length = std::sqrt(0.25f * 0.25f + 1.0f + 0.125f * 0.125f);
		EXPECT_NEAR(n->x, -0.25f / length, 1e-4f);
		EXPECT_NEAR(n->y, 1.0f / length, 1e-4f);
		EXPECT_NEAR(n->z, 0.125f / length, 1e-4f);
	}
}

TEST_F(terrain_elevation_test, a_second_query_in_the_same_triangle_is_answered_from_the_cache)
{
	load(make_sloped_map());
	terrain_point_data data{};
	get_terrain_elevation(1024.0f + 300.0f, 1024.0f - 900.0f, &data);
	const std::uint8_t *polygon = data.polygon;
	const int triangle = data.triangle;
	ASSERT_NE(data.sector, nullptr);
	// spoil the normal: a cache hit keeps it (and the height follows it), a new search
	// would make it again
	data.normal = {0.0f, 2.0f, 0.0f};
	// On the real slope this point is at 1100 + 77.5 + 113.125 = 1290.625. With the spoiled normal
	// pointing straight up, the height stays that of the triangle's reference point, 1100, so the
	// two outcomes cannot be confused.
	const float h = get_terrain_elevation(1024.0f + 310.0f, 1024.0f - 905.0f, &data);
	EXPECT_EQ(data.polygon, polygon);
	EXPECT_EQ(data.triangle, triangle);
	EXPECT_EQ(data.normal.y, 2.0f);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_BEACH);
	EXPECT_NEAR(h, plane_height(0.0f, 0.0f), 0.01f);   // the strip's second point, flat
}

TEST_F(terrain_elevation_test, callers_without_a_record_share_one)
{
	load(make_sloped_map());
	const float h = get_terrain_elevation(100.0f, 100.0f, nullptr);
	EXPECT_EQ(get_terrain_point_data_elevation(nullptr), h);
	EXPECT_EQ(get_terrain_point_data_type(nullptr), TERRAIN_TYPE_LAND);
	vec3d normal;
	// This call takes no record but still overwrites the shared one, which is why the land results
	// are read back before it.
	get_terrain_normal(&normal, 2048.0f + 500.0f, 500.0f);
	EXPECT_EQ(normal.y, 1.0f);
	EXPECT_EQ(get_terrain_point_data_type(nullptr), TERRAIN_TYPE_SEA);
	vec3d normal2{};
	EXPECT_NEAR(get_terrain_elevation_and_normal(100.0f, 100.0f, &normal2, nullptr), h, 1e-5f);
	// The ground rises towards positive x, so the normal leans the other way.
	EXPECT_LT(normal2.x, 0.0f);
}

TEST_F(terrain_elevation_test, the_map_edges_are_on_the_map_and_beyond_them_is_fatal)
{
	load(make_sloped_map());
	EXPECT_NO_THROW(get_terrain_elevation(0.0f, 0.0f, nullptr));
	// Two sectors of 2048 units make the map 4096 wide; 0 is still inside, while 4096 itself is
	// already outside.
	EXPECT_NO_THROW(get_terrain_elevation(4095.0f, 4095.0f, nullptr));
	EXPECT_FATAL(get_terrain_elevation(-0.01f, 10.0f, nullptr), "Terrain elevation off map (x = -0.01, z = 10.00");
	EXPECT_FATAL(get_terrain_elevation(10.0f, 4096.0f, nullptr), "Terrain elevation off map (x = 10.00, z = 4096.00");
	// Every ordered comparison with NaN is false, so a range check that only looks for values too
	// low or too high would let it through.
	EXPECT_FATAL(get_terrain_elevation(std::nanf(""), 10.0f, nullptr), "Terrain elevation off map");
	EXPECT_FATAL(get_terrain_3d_sector_maximum_elevation(5000.0f, 10.0f), "Sector minimum terrain elevation off map: 5000.000000, 10.000000");
	EXPECT_FATAL(get_terrain_3d_sector_minimum_elevation(10.0f, -1.0f), "Sector minimum terrain elevation off map");
}

TEST_F(terrain_elevation_test, a_sector_without_a_mesh_gives_its_maximum_height_facing_up)
{
	load(make_sloped_map());
	terrain_point_data data{};
	// Fills the record with a real triangle first, so the checks below show that the empty sector
	// replaces it.
	get_terrain_elevation(100.0f, 100.0f, &data);
	EXPECT_EQ(get_terrain_elevation(100.0f, 2048.0f + 100.0f, &data), 77.0f);
	EXPECT_EQ(data.sector, nullptr);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_INVALID);
	EXPECT_EQ(data.normal.x, 0.0f);
	EXPECT_EQ(data.normal.y, 1.0f);
	EXPECT_EQ(data.normal.z, 0.0f);
}

TEST_F(terrain_elevation_test, sector_heights_come_from_the_sector_records)
{
	test_terrain_map map = make_sloped_map();
	// The mesh is 1100 high at the centre, so getting 1200 back proves that the record is read and
	// not the triangles.
	map.sectors[0].centre_height = 1200;
	load(map);
	EXPECT_EQ(get_terrain_3d_sector_minimum_elevation(10.0f, 10.0f), 716.0f);
	EXPECT_EQ(get_terrain_3d_sector_maximum_elevation(10.0f, 10.0f), 1484.0f);
	EXPECT_EQ(get_terrain_3d_sector_centre_elevation(10.0f, 10.0f), 1200.0f);
	EXPECT_EQ(get_terrain_3d_sector_maximum_elevation(3000.0f, 3000.0f), 50.0f);
	int column, row;
	// A sector owns its lower edge but not its upper one: 2047.9 is still column 0, while 2048.0
	// is already row 1.
	get_terrain_3d_sector(2047.9f, 2048.0f, &column, &row);
	EXPECT_EQ(column, 0);
	EXPECT_EQ(row, 1);
}

TEST_F(terrain_elevation_test, a_point_on_a_shared_edge_goes_to_the_triangle_met_first)
{
	load(make_sloped_map());
	terrain_point_data data{};
	// on the edge between the two west fans, and on the diagonal inside the first fan
	get_terrain_elevation(1024.0f - 500.0f, 1024.0f, &data);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_LAND);
	// This point is on the line z = x shared by the fan's triangles (0, 3, 4) and (0, 4, 1); the
	// lower triangle number wins.
	get_terrain_elevation(1024.0f - 512.0f, 1024.0f - 512.0f, &data);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_LAND);
	EXPECT_EQ(data.triangle, 0);
	// the centre lies on all four quarters: fans are searched before strips
	get_terrain_elevation(1024.0f, 1024.0f, &data);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_LAND);
}

TEST_F(terrain_elevation_test, fans_are_searched_before_strips_listed_earlier)
{
	test_terrain_map map;
	test_terrain_sector s = make_flat_terrain_sector(TERRAIN_TYPE_BEACH, 10);
	s.polygons[0].points = {0, 1, 3, 2};   // the square as a strip
	s.points.push_back({-16384, -16384, 20, 240, 0});
	s.points.push_back({-16384, 16384, 20, 240, 0});
	s.points.push_back({16384, 16384, 20, 240, 0});
	// The fan covers only the half where z is at least x and lies 10 above the strip, so both the
	// height and the type tell which polygon answered.
	s.polygons.push_back({TERRAIN_TYPE_LAND, {4, 5, 6}});
	map.sectors = {s};
	load(map);
	terrain_point_data data{};
	EXPECT_NEAR(get_terrain_elevation(500.0f, 1500.0f, &data), 20.0f, 1e-4f);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_LAND);
	// outside the fan only the strip holds the point
	EXPECT_NEAR(get_terrain_elevation(1500.0f, 500.0f, &data), 10.0f, 1e-4f);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_BEACH);
}

TEST_F(terrain_elevation_test, heights_out_of_range_come_back_as_zero)
{
	test_terrain_map map;
	map.minimum_elevation = -40000.0f;
	// The range of 32767 gives a step of exactly 1.0, so a stored height of 0 means -40000 and
	// 9000 means -31000. The first comes back as zero, the second unchanged.
	map.maximum_elevation = -40000.0f + 32767.0f;
	map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0)};
	load(map);
	EXPECT_EQ(get_terrain_elevation(1000.0f, 1000.0f, nullptr), 0.0f);
	map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 9000)};
	unload_3d_terrain();
	load(map);
	EXPECT_NEAR(get_terrain_elevation(1000.0f, 1000.0f, nullptr), -31000.0f, 0.01f);
}

TEST_F(terrain_elevation_test, special_sectors_of_map_kind_2_give_their_minimum_without_a_search)
{
	test_terrain_map map;
	map.columns = 73;
	map.rows = 61;
	map.map_kind = 2;
	map.sectors.assign((std::size_t)map.columns * map.rows, make_flat_terrain_sector(TERRAIN_TYPE_LAND, 300));
	for (test_terrain_sector &s : map.sectors)
	{
		// Minimum 250, mesh 300 and maximum 350 all differ, so the returned height shows where it
		// was taken from.
		s.minimum_height = 250;
		s.maximum_height = 350;
	}
	load(map);
	terrain_point_data data{};
	// Column 71, row 59 is one of the special sectors; column 70 in the same row is not.
	const float x = 71 * 2048.0f + 100.0f, z = 59 * 2048.0f + 100.0f;
	EXPECT_EQ(get_terrain_elevation(x, z, &data), 250.0f);
	EXPECT_EQ(get_terrain_point_data_elevation(&data), 250.0f);
	EXPECT_EQ(data.sector, nullptr);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_INVALID);
	EXPECT_EQ(data.normal.y, 1.0f);
	// next to them the mesh is searched
	EXPECT_NEAR(get_terrain_elevation(70 * 2048.0f + 100.0f, z, &data), 300.0f, 1e-3f);

	unload_3d_terrain();
	// Only the map kind changes, so the same point now being searched shows that the special case
	// depends on it.
	map.map_kind = 3;
	load(map);
	EXPECT_NEAR(get_terrain_elevation(x, z, &data), 300.0f, 1e-3f);
	EXPECT_EQ(data.terrain_type, TERRAIN_TYPE_LAND);
}

TEST_F(terrain_elevation_test, clearing_a_record_forgets_its_triangle_and_faces_up)
{
	load(make_sloped_map());
	terrain_point_data data{};
	get_terrain_elevation(100.0f, 100.0f, &data);
	clear_terrain_point_data(&data);
	EXPECT_EQ(data.sector, nullptr);
	EXPECT_EQ(data.terrain_type, 0);
	EXPECT_EQ(data.normal.x, 0.0f);
	EXPECT_EQ(data.normal.y, 1.0f);
	EXPECT_EQ(data.normal.z, 0.0f);
}

TEST_F(terrain_elevation_test, a_cached_polygon_whose_kind_changed_is_fatal)
{
	load(make_sloped_map());
	terrain_point_data data{};
	get_terrain_elevation(100.0f, 100.0f, &data);
	// This table is global and outlives the test, so the old value must go back or later tests
	// would see land as unused.
	const int kept = terrain_type_information[TERRAIN_TYPE_LAND].polygon_type;
	terrain_type_information[TERRAIN_TYPE_LAND].polygon_type = POLYGON_TYPE_UNUSED;
	// The record still holds the land fan, whose kind is looked up again at query time and no
	// longer matches a fan or a strip.
	EXPECT_FATAL(get_terrain_elevation(110.0f, 100.0f, &data), "Unknown polygon type in terrain elevation, sector: 0, 0");
	terrain_type_information[TERRAIN_TYPE_LAND].polygon_type = kept;
}

TEST_F(terrain_elevation_test, loading_a_terrain_forgets_the_shared_record)
{
	load(make_sloped_map());
	get_terrain_elevation(100.0f, 100.0f, nullptr);
	unload_3d_terrain();
	load(make_sloped_map());
	// a stale shared cache would point into the old mapping; the new load cleared it
	EXPECT_EQ(get_terrain_point_data_type(nullptr), TERRAIN_TYPE_INVALID);
	// Worked through, 1100 - 231 + 115.5 = 984.5.
	EXPECT_NEAR(get_terrain_elevation(100.0f, 100.0f, nullptr), plane_height(100.0f - 1024.0f, 100.0f - 1024.0f), 0.01f);
}

}  // namespace
