/*
 * Tests the terrain loader from both sides: well-formed maps must come back with the values they
 * were written with, and damaged ones must end in a fatal error that names the file and, where one
 * is to blame, the sector. The damage is a table of small edits to the buffers from
 * build_terrain_files; the edits find their targets through the recorded layout or the buffer
 * sizes, and one loop builds, damages, writes and loads for every entry. A refused load throws
 * before it has finished, so the tests on damaged bytes set terrain_3d_map.loaded by hand before
 * unloading.
 */
#include <functional>

#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

using terrain_load_test = terrain_fixture;

// A sector of n points in a row along x, with fans of 3 over consecutive points.
test_terrain_sector make_sector_of_points(int n)
{
	test_terrain_sector s;
	// Points run from x = -16000 in steps of 100, so 257 of them end at 9600, inside the sector. z
	// swings between 0 and 200 to give the triangles an area. Shades go 10, 20, 20, 10 and so on,
	// which starts new runs at points 1, 3, 4, 6, 7.
	for (int i = 0; i < n; i++)
		s.points.push_back({-16000 + i * 100, (i & 1) * 200, 100, i % 3 == 0 ? 10 : 20, 0});
	s.colours = {1, 2, 3};
	// Neighbouring fans share one point. 257 points give 128 polygons; 256 give 127 and leave the
	// last point unused.
	for (int i = 0; i + 2 < n; i += 2)
		s.polygons.push_back({TERRAIN_TYPE_LAND, {i, i + 1, i + 2}});
	return s;
}

test_terrain_map make_two_sector_map(void)
{
	test_terrain_map map;
	map.columns = 2;
	map.rows = 1;
	// The range spans 32767, the largest height, so one height step is exactly 1 unit and a stored
	// 100 decodes to 0.
	map.minimum_elevation = -100.0f;
	map.maximum_elevation = 32667.0f;
	// 257 points is the smallest count with 16-bit indices, so the map holds one sector of each
	// index size.
	map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_SEA, 100), make_sector_of_points(257)};
	// Bit 7 of the size marks the tree as visible from far away; the lower seven bits hold the
	// size.
	map.sectors[0].trees = {{100, -200, 50, 0, 127 | 0x80}, {-3000, 3000, 0, 0, 0}};
	map.sectors[1].trees = {{0, 0, 10, 0, 64}};
	map.trees = true;
	return map;
}

TEST_F(terrain_load_test, loads_the_map_and_its_sectors)
{
	load(make_two_sector_map());
	EXPECT_EQ(terrain_3d_map.map_kind, 3);
	EXPECT_EQ(terrain_3d_map.columns, 2);
	EXPECT_EQ(terrain_3d_map.rows, 1);
	// Two sectors of 2048 units, less 1: 4095 is still on the map and 4096 is already off it.
	EXPECT_FLOAT_EQ(terrain_3d_map.maximum_x, 4095.0f);
	EXPECT_FLOAT_EQ(terrain_3d_map.maximum_z, 2047.0f);
	EXPECT_FLOAT_EQ(terrain_3d_map.elevation_step, 1.0f);
	EXPECT_EQ(check_terrain_position_on_map(4095.0f, 2047.0f), 1);
	EXPECT_EQ(check_terrain_position_on_map(4096.0f, 0.0f), 0);

	const terrain_3d_sector *sea = get_terrain_3d_sector_record(0, 0);
	EXPECT_EQ(sea->number_of_points, 4);
	EXPECT_EQ(sea->number_of_polygons, 1);
	EXPECT_EQ(get_terrain_3d_point_reference_size(sea), 1);
	EXPECT_EQ(get_terrain_3d_point_x(sea, 3), 16384);
	EXPECT_FLOAT_EQ(decode_terrain_3d_height(get_terrain_3d_point_height_word(sea, 0)), 0.0f);
	EXPECT_EQ(sea->colours[1], 200);

	// 257 points take 16-bit indices; the shade runs follow the height words' bit 15
	const terrain_3d_sector *land = get_terrain_3d_sector_record(1, 0);
	EXPECT_EQ(land->number_of_points, 257);
	EXPECT_EQ(get_terrain_3d_point_reference_size(land), 2);
	// The second fan is 2, 3, 4, so entry 4 of the flat list is point 3.
	EXPECT_EQ(get_terrain_3d_point_reference(land, land->point_references, 4), 3);
	EXPECT_EQ(land->normal_changes[0], 10);
	EXPECT_EQ(get_terrain_3d_point_height_word(land, 1) >> 15, 1u);
	EXPECT_EQ(land->objects, nullptr);
}

TEST_F(terrain_load_test, a_sector_of_256_points_uses_byte_indices)
{
	test_terrain_map map;
	// 256 points have indices up to 255, the largest a byte can hold. Entry 5 of the list ends the
	// second fan, at point 4.
	map.sectors = {make_sector_of_points(256)};
	load(map);
	const terrain_3d_sector *s = get_terrain_3d_sector_record(0, 0);
	EXPECT_EQ(get_terrain_3d_point_reference_size(s), 1);
	EXPECT_EQ(get_terrain_3d_point_reference(s, s->point_references, 5), 4);
}

TEST_F(terrain_load_test, trees_are_read_by_sector)
{
	load(make_two_sector_map());
	const terrain_3d_tree_data *trees = nullptr;
	ASSERT_EQ(get_terrain_3d_sector_trees(0, 0, &trees), 2);
	EXPECT_EQ(get_terrain_tree_x(&trees[0]), 100);
	EXPECT_EQ(get_terrain_tree_z(&trees[0]), -200);
	EXPECT_EQ(get_terrain_tree_far_visible(&trees[0]), 1);
	// Size 127 gives 25 and size 0 gives 6, each times 1.1; bit 7 has no part in the height.
	EXPECT_FLOAT_EQ(get_terrain_tree_height(&trees[0]), (19.0f + 6.0f) * 1.1f);
	EXPECT_FLOAT_EQ(get_terrain_tree_height(&trees[1]), 6.6f);
	// A foot of 50 adds 25 units to the map's minimum elevation of -100.
	EXPECT_FLOAT_EQ(get_terrain_tree_foot_height(&trees[0]), -100.0f + 25.0f);
	ASSERT_EQ(get_terrain_3d_sector_trees(1, 0, &trees), 1);
	EXPECT_EQ(get_terrain_tree_size(&trees[0]), 64);
}

TEST_F(terrain_load_test, tree_files_of_another_size_or_alone_give_no_trees)
{
	test_terrain_map map = make_two_sector_map();
	// The tree directory now claims 2 rows where the map has 1. The map itself must still load,
	// just without trees.
	map.tree_rows = 2;
	load(map);
	const terrain_3d_tree_data *trees = nullptr;
	EXPECT_EQ(get_terrain_3d_sector_trees(0, 0, &trees), 0);
	unload_3d_terrain();

	map = make_two_sector_map();
	write(map);
	std::remove((terrain_folder + "/tree_pos.dat").c_str());
	platform_clear_path_cache();
	ASSERT_EQ(load_3d_terrain(terrain_path), 1);
	EXPECT_EQ(get_terrain_3d_sector_trees(0, 0, &trees), 0);
}

TEST_F(terrain_load_test, unloading_releases_every_file)
{
	// Compared as a difference, since other files may be loaded already.
	const int before = get_file_load_count();
	load(make_two_sector_map());
	EXPECT_EQ(get_file_load_count(), before + 3);   // the mesh, the colours and the trees stay mapped
	unload_3d_terrain();
	EXPECT_EQ(get_file_load_count(), before);
	EXPECT_EQ(terrain_3d_map.columns, 2);   // the size outlives the data
}

TEST_F(terrain_load_test, a_missing_file_is_fatal)
{
	// Nothing was written, and the mesh is the file reported missing first.
	EXPECT_FATAL(load_3d_terrain(terrain_path), "Unable to load file ..\\common\\maps\\map1\\terrain\\terrain.ffp");
}

// ---- damaged files ----

struct damage_case
{
	const char *name;
	std::function<void(terrain_files &)> damage;
	const char *file;      // named in the message
	const char *message;   // part of the message
};

// Sector 1 is the usual target: with a sector before it, a message that always named sector 0
// would be caught.
const test_terrain_layout &land_sector(const terrain_files &f)
{
	return f.layout[1];
}

// Record offsets used by the edits: 0 point count, 4 polygon count, 16 heights, 20 positions, 24
// index list, 28 descriptors, 32 types, 36 shades, 40 colour indices, 44 colour table. A tree
// record holds a count at 0 and its first tree's index at 4. Each tree takes 8 bytes with its
// colour at 6, so 8 * 2 + 6 is the colour of the third tree, the one in sector 1.
const std::vector<damage_case> &damage_cases(void)
{
	// The trailing count stands 56 bytes before the end: 4 bytes of its own and a record of 52.
	// Cutting default.sec to 60 bytes stops inside the first sector record, which runs from 16 to
	// 64, and cutting the tree directory to 12 stops inside its first entry, from 8 to 16. A
	// polygon count of 20000 can overrun more than one part, so its message is matched without
	// naming the part.
	static const std::vector<damage_case> cases = {
		{"point count above 4096", [](terrain_files &f) { put_le16(f.sec, land_sector(f).record, 4097); },
			"default.sec, sector 1, 0", "point count 4097 above 4096"},
		{"shade index 254", [](terrain_files &f) { f.ffp[land_sector(f).shades] = 254; },
			"terrain.ffp, sector 1, 0", "shade index 254"},
		{"shade index 255 in a later run", [](terrain_files &f) { f.ffp[land_sector(f).shades + 1] = 255; },
			"terrain.ffp, sector 1, 0", "shade index 255"},
		{"type byte 59", [](terrain_files &f) { f.ffp[land_sector(f).types] = 59; },
			"terrain.ffp, sector 1, 0", "terrain type 59"},
		{"type byte 255", [](terrain_files &f) { f.ffp[f.layout[0].types] = 255; },
			"terrain.ffp, sector 0, 0", "terrain type 255"},
		{"rail bank has no drawers", [](terrain_files &f) { f.ffp[land_sector(f).types] = TERRAIN_TYPE_RAIL_BANK; },
			"sector 1, 0", "TERRAIN_TYPE_RAIL_BANK, which cannot be drawn"},
		{"invalid type has no drawers", [](terrain_files &f) { f.ffp[land_sector(f).types] = TERRAIN_TYPE_INVALID; },
			"sector 1, 0", "TERRAIN_TYPE_INVALID, which cannot be drawn"},
		{"a type used only while data is made", [](terrain_files &f) { f.ffp[land_sector(f).types] = TEMP_TERRAIN_TYPE_LAKE; },
			"sector 1, 0", "TEMP_TERRAIN_TYPE_LAKE, which cannot be drawn"},
		{"altered land 3 on a map of kind 1", [](terrain_files &f) { f.sec[0] = 1; f.ffp[land_sector(f).types] = TERRAIN_TYPE_ALTERED_LAND3; },
			"sector 1, 0", "TERRAIN_TYPE_ALTERED_LAND3, which cannot be drawn"},
		{"point index past the points", [](terrain_files &f) { put_le16(f.ffp, land_sector(f).references + 2, 257); },
			"sector 1, 0", "uses the point 257 of 257"},
		{"byte index past the points", [](terrain_files &f) { f.ffp[f.layout[0].references + 3] = 4; },
			"sector 0, 0", "uses the point 4 of 4"},
		{"heights past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 16, (std::int64_t)f.ffp.size() - 10); },
			"default.sec, sector 1, 0", "point heights outside \"terrain.ffp\""},
		{"negative offset", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 20, -4); },
			"default.sec, sector 1, 0", "point positions outside \"terrain.ffp\""},
		{"offset far past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 28, 0x7fffffff); },
			"default.sec, sector 1, 0", "polygon descriptors outside \"terrain.ffp\""},
		{"index list past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 24, (std::int64_t)f.ffp.size() + 4); },
			"default.sec, sector 1, 0", "point index list outside \"terrain.ffp\""},
		{"descriptors longer than the index list",
			[](terrain_files &f) {
				// Each of the 128 descriptors now claims 127 points, 16256 in all or 32512 bytes
				// of indices, far more than the file has. Bit 7, the start of a type run, stays as
				// it was.
				for (std::size_t i = land_sector(f).polygons; i < land_sector(f).references; i++)
					f.ffp[i] |= 0x7f;
			},
			"terrain.ffp, sector 1, 0", "point index list outside \"terrain.ffp\""},
		{"descriptors starting more type runs than there are",
			[](terrain_files &f) {
				// Keeps the point counts, so the index list still fits and the type runs are what
				// fails.
				for (std::size_t i = land_sector(f).polygons; i < land_sector(f).references; i++)
					f.ffp[i] |= 0x80;
				f.ffp.resize(land_sector(f).types + 1);   // the one run there is, and the file ends
			},
			"terrain.ffp, sector 1, 0", "terrain type runs outside \"terrain.ffp\""},
		{"polygon counts that run past the index list", [](terrain_files &f) { put_le16(f.sec, land_sector(f).record + 4, 20000); },
			"default.sec, sector 1, 0", "outside \"terrain.ffp\""},
		{"type runs past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 32, (std::int64_t)f.ffp.size() + 1); },
			"default.sec, sector 1, 0", "terrain type runs outside \"terrain.ffp\""},
		{"shade runs past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 36, (std::int64_t)f.ffp.size()); },
			"default.sec, sector 1, 0", "shade index runs outside \"terrain.ffp\""},
		{"colour indices past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 40, (std::int64_t)f.rgb.size() - 1); },
			"default.sec, sector 1, 0", "colour indices outside \"default.rgb\""},
		{"colour table offset past the end", [](terrain_files &f) { put_le32(f.sec, land_sector(f).record + 44, (std::int64_t)f.rgb.size() + 3); },
			"default.sec, sector 1, 0", "colour table outside \"default.rgb\""},
		{"colour index past the end of the colour file", [](terrain_files &f) { f.rgb[land_sector(f).colour_indices + 7] = 200; },
			"default.rgb, sector 1, 0", "colour table outside \"default.rgb\""},
		{"tree range past the trees", [](terrain_files &f) { put_le32(f.tree_sec, land_sector(f).tree_record, 3); },
			"tree_pos.sec, sector 1, 0", "tree range outside"},
		{"negative tree index", [](terrain_files &f) { put_le32(f.tree_sec, f.layout[0].tree_record + 4, -1); },
			"tree_pos.sec, sector 0, 0", "tree range outside"},
		{"tree colour past the end of the colour file", [](terrain_files &f) { f.tree_dat[8 * 2 + 6] = 255; },
			"tree_pos.dat, sector 1, 0", "tree colour outside"},
		{"tree directory cut short", [](terrain_files &f) { f.tree_sec.resize(12); },
			"tree_pos.sec", "the file ends early"},
		{"sector directory cut short", [](terrain_files &f) { f.sec.resize(60); },
			"default.sec", "the file ends before its sector records do"},
		{"sector directory without its header", [](terrain_files &f) { f.sec.resize(10); },
			"default.sec", "the file ends early"},
		{"trailing records past the end", [](terrain_files &f) { put_le32(f.sec, f.sec.size() - 56, 2); },
			"default.sec", "trailing records run past the end"},
		{"bytes after the trailing records", [](terrain_files &f) { f.sec.push_back(0); },
			"default.sec", "bytes after the trailing records"},
		{"bytes after the tree directory", [](terrain_files &f) { f.tree_sec.push_back(0); },
			"tree_pos.sec", "bytes after the last sector's trees"},
		{"part of a tree after the last", [](terrain_files &f) { f.tree_dat.push_back(0); },
			"tree_pos.dat", "bytes after the last tree"},
		{"negative trailing count", [](terrain_files &f) { put_le32(f.sec, f.sec.size() - 56, -1); },
			"default.sec", "trailing records run past the end"},
	};
	return cases;
}

TEST_F(terrain_load_test, damaged_files_are_refused_naming_the_file_and_the_sector)
{
	for (const damage_case &c : damage_cases())
	{
		SCOPED_TRACE(c.name);
		// Built anew for each case so that no damage carries over to the next.
		const test_terrain_map map = make_two_sector_map();
		terrain_files files = build_terrain_files(map);
		c.damage(files);
		write_terrain_files(terrain_folder, files, true);
		platform_clear_path_cache();
		// Catches a load that returns without an error, which would skip the checks in the
		// handler.
		bool fatal_seen = false;
		try
		{
			load_3d_terrain(terrain_path);
		}
		catch (const fatal_error_exception &e)
		{
			fatal_seen = true;
			const std::string text = e.what();
			EXPECT_NE(text.find(c.file), std::string::npos) << text;
			EXPECT_NE(text.find(c.message), std::string::npos) << text;
		}
		EXPECT_TRUE(fatal_seen);
		// a refused load leaves its mappings; take everything down for the next case
		terrain_3d_map.loaded = 1;
		unload_3d_terrain();
	}
}

TEST_F(terrain_load_test, an_undamaged_copy_of_the_damage_table_map_loads)
{
	// Shows that the map behind the table loads by itself, so a refusal there is due to the edit;
	// load already requires a result of 1.
	load(make_two_sector_map());
	SUCCEED();
}

TEST_F(terrain_load_test, a_sector_without_polygons_keeps_a_type_byte_outside_the_file)
{
	test_terrain_map map;
	map.sectors = {test_terrain_sector{}};
	terrain_files files = build_terrain_files(map);
	// Offset 32 of the record is the type offset; 1000 lies far beyond the single byte this mesh
	// has.
	put_le32(files.sec, files.layout[0].record + 32, 1000);
	write_terrain_files(terrain_folder, files, false);
	platform_clear_path_cache();
	ASSERT_EQ(load_3d_terrain(terrain_path), 1);
	// The one type reported is TERRAIN_TYPE_INVALID, as the flag below confirms; the load is not
	// refused because no polygon needs the byte.
	EXPECT_EQ(get_terrain_3d_sector_terrain_types(10.0f, 10.0f), 1);
	EXPECT_EQ(terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_INVALID], 1);
}

TEST_F(terrain_load_test, a_type_byte_no_polygon_uses_is_still_a_type)
{
	// the sector's terrain types are read from its first type byte, polygons or none
	test_terrain_map map;
	map.sectors = {test_terrain_sector{}};
	terrain_files files = build_terrain_files(map);
	// The mesh held one byte, the land type written for a sector without polygons, so the 60 goes
	// to offset 1. The table's closing row is 59, which makes 60 no type at all.
	files.ffp.push_back(60);
	put_le32(files.sec, files.layout[0].record + 32, (std::int64_t)files.ffp.size() - 1);
	write_terrain_files(terrain_folder, files, false);
	platform_clear_path_cache();
	EXPECT_FATAL(load_3d_terrain(terrain_path), "terrain type 60");
	terrain_3d_map.loaded = 1;
	unload_3d_terrain();
}

}  // namespace
