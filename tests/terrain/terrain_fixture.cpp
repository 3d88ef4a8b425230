/*
 * Turns a map described in memory into little-endian byte buffers for the five terrain files,
 * writes them to disk and loads them through the engine. build_terrain_files fills the buffers
 * sector by sector and notes in layout where each part begins, so a test can change chosen bytes
 * before write_terrain_files stores them. SetUp makes a temporary installation current, load
 * writes and loads a map there, and TearDown unloads what is still loaded.
 */
#include "tests/terrain/terrain_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain.h"

namespace {

void append16(std::vector<std::uint8_t> &out, int v)
{
	out.push_back((std::uint8_t)v);
	out.push_back((std::uint8_t)(v >> 8));
}

void append32(std::vector<std::uint8_t> &out, std::int64_t v)
{
	append16(out, (int)(v & 0xffff));
	append16(out, (int)((v >> 16) & 0xffff));
}

void append_float(std::vector<std::uint8_t> &out, float f)
{
	std::uint32_t u;
	std::memcpy(&u, &f, 4);
	append32(out, u);
}

void write_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

}  // namespace

// Overwrites two bytes in place, so at + 1 must already lie inside out. 4097 is 0x1001 and becomes
// the bytes 01 10.
void put_le16(std::vector<std::uint8_t> &out, std::size_t at, int value)
{
	out[at] = (std::uint8_t)value;
	out[at + 1] = (std::uint8_t)(value >> 8);
}

void put_le32(std::vector<std::uint8_t> &out, std::size_t at, std::int64_t value)
{
	put_le16(out, at, (int)(value & 0xffff));
	put_le16(out, at + 2, (int)((value >> 16) & 0xffff));
}

terrain_files build_terrain_files(const test_terrain_map &map)
{
	terrain_files files;
	std::vector<std::uint8_t> &sec = files.sec, &ffp = files.ffp, &rgb = files.rgb;
	append32(sec, map.map_kind);
	append16(sec, map.columns);
	append16(sec, map.rows);
	append_float(sec, map.minimum_elevation);
	append_float(sec, map.maximum_elevation);
	int tree_index = 0;
	for (const test_terrain_sector &s : map.sectors)
	{
		test_terrain_layout l{};
		// The file header takes 16 bytes and each record 48, so sector 0 starts at 16 and sector 1
		// at 64.
		l.record = sec.size();
		const int p = (int)s.points.size();
		// A byte can name points 0 to 255, so 256 points still fit and 257 need words.
		const bool words = p > 256;

		l.heights = ffp.size();
		for (int i = 0; i < p; i++)
		{
			// Bit 15 tells the reader to move on to the next shade byte. The first point never
			// carries it, since it starts on the first shade anyway.
			const bool new_run = i > 0 && s.points[(std::size_t)i].shade != s.points[(std::size_t)i - 1].shade;
			append16(ffp, s.points[(std::size_t)i].height | (new_run ? 0x8000 : 0));
		}
		l.positions = ffp.size();
		for (const test_terrain_point &pt : s.points)
		{
			append16(ffp, pt.x);
			append16(ffp, pt.z);
		}
		l.polygons = ffp.size();
		for (std::size_t i = 0; i < s.polygons.size(); i++)
		{
			// Bit 7 starts the next type run in the same way, which leaves seven bits for the
			// point count.
			const bool new_run = i > 0 && s.polygons[i].type != s.polygons[i - 1].type;
			ffp.push_back((std::uint8_t)(s.polygons[i].points.size() | (new_run ? 0x80 : 0)));
		}
		l.references = ffp.size();
		for (const test_terrain_polygon &poly : s.polygons)
			for (int index : poly.points)
			{
				if (words)
					append16(ffp, index);
				else
					ffp.push_back((std::uint8_t)index);
			}
		l.types = ffp.size();
		for (std::size_t i = 0; i < s.polygons.size(); i++)
			if (i == 0 || s.polygons[i].type != s.polygons[i - 1].type)
				ffp.push_back((std::uint8_t)s.polygons[i].type);
		// The loop above writes nothing for a sector without polygons; this byte keeps its type
		// offset inside the file.
		if (s.polygons.empty())
			ffp.push_back(TERRAIN_TYPE_LAND);
		l.shades = ffp.size();
		for (int i = 0; i < p; i++)
			if (i == 0 || s.points[(std::size_t)i].shade != s.points[(std::size_t)i - 1].shade)
				ffp.push_back((std::uint8_t)s.points[(std::size_t)i].shade);

		l.colour_indices = rgb.size();
		for (const test_terrain_point &pt : s.points)
			rgb.push_back((std::uint8_t)pt.colour);
		l.colours = rgb.size();
		rgb.insert(rgb.end(), s.colours.begin(), s.colours.end());

		append16(sec, p);
		append16(sec, 0);
		append16(sec, (int)s.polygons.size());
		append16(sec, s.radius);
		append16(sec, s.minimum_height);
		append16(sec, s.maximum_height);
		append16(sec, s.centre_height);
		append16(sec, 0);
		// The record lists the references before the polygon descriptors, the reverse of their
		// order in the mesh data.
		for (std::size_t offset : {l.heights, l.positions, l.references, l.polygons, l.types, l.shades})
			append32(sec, (std::int64_t)offset);
		append32(sec, (std::int64_t)l.colour_indices);
		append32(sec, (std::int64_t)l.colours);
		files.layout.push_back(l);
	}
	append32(sec, 1);   // one trailing record the terrain skips
	sec.insert(sec.end(), TERRAIN_3D_TRAILING_RECORD_SIZE, 0);

	// A negative size stands for the map's own; a test sets another to make the directory disagree
	// with the map.
	append32(files.tree_sec, map.tree_columns < 0 ? map.columns : map.tree_columns);
	append32(files.tree_sec, map.tree_rows < 0 ? map.rows : map.tree_rows);
	for (std::size_t i = 0; i < map.sectors.size(); i++)
	{
		files.layout[i].tree_record = files.tree_sec.size();
		append32(files.tree_sec, (std::int64_t)map.sectors[i].trees.size());
		// Index of the sector's first tree among the trees of the whole map: with 2 trees in
		// sector 0, sector 1 starts at 2.
		append32(files.tree_sec, tree_index);
		for (const test_terrain_tree &t : map.sectors[i].trees)
		{
			append16(files.tree_dat, t.x);
			append16(files.tree_dat, t.z);
			append16(files.tree_dat, t.foot);
			files.tree_dat.push_back((std::uint8_t)t.colour);
			files.tree_dat.push_back((std::uint8_t)t.size);
			tree_index++;
		}
	}
	return files;
}

void write_terrain_files(const std::string &folder, const terrain_files &files, bool trees)
{
	std::filesystem::create_directories(folder);
	write_bytes(folder + "/terrain.ffp", files.ffp);
	write_bytes(folder + "/default.rgb", files.rgb);
	write_bytes(folder + "/default.sec", files.sec);
	if (trees)
	{
		write_bytes(folder + "/tree_pos.sec", files.tree_sec);
		write_bytes(folder + "/tree_pos.dat", files.tree_dat);
	}
}

// Corners at 16384 sixteenths are 1024 units out, giving a square 2048 units wide. Half its
// diagonal is about 1448, inside the default radius of 1500.
test_terrain_sector make_flat_terrain_sector(int type, int height)
{
	test_terrain_sector s;
	// corners clockwise seen from above (x right, z up): the normal points up
	s.points = {
		{-16384, -16384, height, 240, 0},
		{-16384, 16384, height, 240, 0},
		{16384, 16384, height, 240, 0},
		{16384, -16384, height, 240, 0},
	};
	s.polygons = {{type, {0, 1, 2, 3}}};
	s.colours = {10, 200, 30};
	s.minimum_height = s.maximum_height = s.centre_height = height;
	return s;
}

void terrain_fixture::SetUp()
{
	std::filesystem::create_directories(root.file("fxdrask"));
	write_text_file(root.file("install.log"), "");
	// The relative terrain path begins with "..", so it leads to ROOT/common only from a folder
	// directly below ROOT.
	ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
	platform_set_installation_root(root.path.c_str());
	terrain_folder = root.file("common/maps/map1/terrain");
	// Loading a map changes rows of the type table, so they are filled afresh for each test.
	initialise_terrain_3d_type_textures();
}

void terrain_fixture::TearDown()
{
	if (terrain_3d_map.loaded)
		unload_3d_terrain();
	platform_set_installation_root(nullptr);
}

void terrain_fixture::write(const test_terrain_map &map)
{
	write_terrain_files(terrain_folder, build_terrain_files(map), map.trees);
	// Drops remembered path lookups so that the loader sees the files just written.
	platform_clear_path_cache();
}

void terrain_fixture::load(const test_terrain_map &map)
{
	write(map);
	ASSERT_EQ(load_3d_terrain(terrain_path), 1);
}
