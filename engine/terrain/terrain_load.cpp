// Loading the terrain's five files. Every count, offset and index is checked against
// the files and the tables before anything uses it; a damaged file is fatal with the
// file and the sector named.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_grid.h"
#include "engine/terrain/terrain_types.h"

// The one loaded terrain. Its sectors hold pointers into the mapped terrain and colour files
// rather than copies, so those views must outlive every use of a sector.
terrain_3d_map_information terrain_3d_map;

namespace {

enum
{
	SECTOR_FILE_HEADER_SIZE = 16,
	TREE_FILE_HEADER_SIZE = 8,
	TREE_SECTOR_RECORD_SIZE = 8,
};

// Type byte of sectors without polygons whose first type byte lies outside the file.
const std::uint8_t no_terrain_type = TERRAIN_TYPE_INVALID;

// A plain view that is copied freely and releases nothing by itself; whoever maps a file must also
// unmap it or store its pointer in terrain_3d_map.
struct mapped_terrain_file
{
	std::string path;
	const std::uint8_t *data;
	std::int64_t size;
};

mapped_terrain_file map_terrain_file(const std::string &path)
{
	mapped_terrain_file file;
	file.path = path;
	file.data = static_cast<const std::uint8_t *>(load_mapped_file(path.c_str()));
	file.size = get_mapped_file_size(file.data);
	return file;
}

// Being noreturn, it lets the checks below go on without a return after a failure.
[[noreturn]] void report_terrain_file_error(const mapped_terrain_file &file, const char *what)
{
	report_fatal_error("Terrain file %s: %s", file.path.c_str(), what);
}

[[noreturn]] void report_terrain_sector_error(const mapped_terrain_file &file, int column, int row, const char *what)
{
	report_fatal_error("Terrain file %s, sector %d, %d: %s", file.path.c_str(), column, row, what);
}

// Accepts both kinds of slash: "maps\default.sec" and "maps/default.sec" both give "default.sec",
// and a bare name comes back unchanged.
std::string file_name_of(const mapped_terrain_file &file)
{
	const std::size_t slash = file.path.find_last_of("\\/");
	return slash == std::string::npos ? file.path : file.path.substr(slash + 1);
}

// A block of the file at offset, of count items of size bytes; fatal when it does not
// fit, naming the file whose value is wrong: the offset's holder (the sector record of
// "default.sec") when the offset itself lies outside, else the count's holder.
const std::uint8_t *take_sector_block(const mapped_terrain_file &file, const mapped_terrain_file &offset_holder,
	const mapped_terrain_file &count_holder, int column, int row, std::int64_t offset, std::int64_t count, std::int64_t size,
	const char *what)
{
	// The offset is tested before it is subtracted, and the products are 64-bit. In a file of 100
	// bytes, 3 items of 2 bytes at offset 96 fail (6 > 4), while no items at offset 100 pass.
	if (offset < 0 || count < 0 || offset > file.size || count * size > file.size - offset)
	{
		char text[200];
		std::snprintf(text, sizeof text, "%s outside \"%s\" (offset %lld, %lld bytes)", what, file_name_of(file).c_str(), (long long)offset,
			(long long)(count * size));
		report_terrain_sector_error(offset < 0 || offset > file.size ? offset_holder : count_holder, column, row, text);
	}
	return file.data + offset;
}

// Byte offsets as the sector record gives them: the first six into "terrain.ffp", the last two
// into "default.rgb". They are signed, so a value with the top bit set turns negative and
// take_sector_block rejects it.
struct sector_offsets
{
	std::int32_t heights, positions, references, polygons, types, shades, colour_indices, colours;
};

// Checks and links one sector's mesh; the record's counts are already copied.
void link_sector(terrain_3d_sector *sector, const sector_offsets &o, const mapped_terrain_file &ffp,
	const mapped_terrain_file &rgb, const mapped_terrain_file &sec, int column, int row)
{
	const int p = sector->number_of_points;
	const int q = sector->number_of_polygons;
	if (p > TERRAIN_3D_MAX_SECTOR_POINTS)
	{
		char text[80];
		std::snprintf(text, sizeof text, "point count %d above %d", p, (int)TERRAIN_3D_MAX_SECTOR_POINTS);
		report_terrain_sector_error(sec, column, row, text);
	}
	// Offsets and the point and polygon counts are the sector record's; the index, run
	// and colour counts follow from the bytes of the other files.
	sector->point_heights = take_sector_block(ffp, sec, sec, column, row, o.heights, p, 2, "point heights");
	// Four bytes for each point's position, two for its height and one for its colour index, all
	// addressed by the same point number.
	sector->point_xz = take_sector_block(ffp, sec, sec, column, row, o.positions, p, 4, "point positions");
	sector->polygons = take_sector_block(ffp, sec, sec, column, row, o.polygons, q, 1, "polygon descriptors");
	sector->colour_indices = take_sector_block(rgb, sec, sec, column, row, o.colour_indices, p, 1, "colour indices");

	// the type runs: one byte, and one more for each descriptor that starts a run
	std::int64_t references = 0, type_runs = 1;
	// A descriptor holds the polygon's point count in its low seven bits and "next terrain type"
	// in the top bit. For 0x84, 0x04, 0x83 that makes 4 + 4 + 3 = 11 point indices and 1 + 2 = 3
	// type bytes.
	for (int i = 0; i < q; i++)
	{
		references += sector->polygons[i] & 0x7f;
		type_runs += sector->polygons[i] >> 7;
	}
	// Bytes per point index, the same for the whole sector; the walk over the polygons below steps
	// by it.
	const int reference_size = get_terrain_3d_point_reference_size(sector);
	// the lengths of the index list and of the type runs are the descriptors'
	sector->point_references = take_sector_block(ffp, sec, ffp, column, row, o.references, references, reference_size, "point index list");
	// A sector without polygons may carry a types offset outside the file. It then points at a
	// static byte, so that readers of the first type still find one, the range check below
	// included.
	if (q == 0 && (o.types < 0 || o.types >= ffp.size))
		sector->surface_types = &no_terrain_type;
	else
		sector->surface_types = take_sector_block(ffp, sec, ffp, column, row, o.types, type_runs, 1, "terrain type runs");

	// every run's type is read (the first also where no polygon uses it): in range
	for (std::int64_t i = 0; i < type_runs; i++)
		if (sector->surface_types[i] >= TERRAIN_TYPE_LAST)
		{
			char text[80];
			std::snprintf(text, sizeof text, "type run %d has the terrain type %d (59 or more)", (int)i, sector->surface_types[i]);
			report_terrain_sector_error(ffp, column, row, text);
		}
	// The same walk as in drawing order: two cursors run through the type bytes and the point
	// indices, and each polygon moves them on.
	const std::uint8_t *types = sector->surface_types;
	const std::uint8_t *points = sector->point_references;
	for (int i = 0; i < q; i++)
	{
		// The step comes before the read, so a flag on the very first polygon skips type byte 0.
		// That byte must be present all the same, which is why type_runs starts at 1.
		if (sector->polygons[i] & 0x80)
			types++;
		const int type = *types;
		if (type >= TERRAIN_TYPE_LAST)
		{
			char text[80];
			std::snprintf(text, sizeof text, "polygon %d has the terrain type %d (59 or more)", i, type);
			report_terrain_sector_error(ffp, column, row, text);
		}
		// Stops at loading time, with the polygon named, rather than when the polygon comes to be
		// drawn.
		if (!get_terrain_type_has_drawers(type))
		{
			char text[120];
			std::snprintf(text, sizeof text, "polygon %d has the terrain type %s, which cannot be drawn", i, get_terrain_type_name(type));
			report_terrain_sector_error(ffp, column, row, text);
		}
		const int n = sector->polygons[i] & 0x7f;
		for (int k = 0; k < n; k++)
		{
			// The polygon drawers use these indices on the per-point arrays without a check of
			// their own, so every index has to be below the point count here.
			const int index = get_terrain_3d_point_reference(sector, points, k);
			if (index >= p)
			{
				char text[80];
				std::snprintf(text, sizeof text, "polygon %d uses the point %d of %d", i, index, p);
				report_terrain_sector_error(ffp, column, row, text);
			}
		}
		points += n * reference_size;
	}

	// the shade runs: one byte, and one more for each point that starts a run
	std::int64_t shade_runs = 1;
	// Bit 15 of a point's height word marks the start of a new shade run. Four points with the
	// flags 0, 1, 0, 1 need 1 + 2 = 3 shade bytes.
	for (int i = 0; i < p; i++)
		shade_runs += get_terrain_3d_point_height_word(sector, i) >> 15;
	// Without points there is no first run either, so the block may be empty; its offset must
	// still lie within the file.
	if (p == 0)
		shade_runs = 0;
	sector->normal_changes = take_sector_block(ffp, sec, sec, column, row, o.shades, shade_runs, 1, "shade index runs");
	for (std::int64_t i = 0; i < shade_runs; i++)
	{
		if (sector->normal_changes[i] >= TERRAIN_3D_NUMBER_OF_NORMALS)
		{
			char text[80];
			std::snprintf(text, sizeof text, "shade index %d (254 or more)", sector->normal_changes[i]);
			report_terrain_sector_error(ffp, column, row, text);
		}
	}

	// the colour table is as long as its largest index needs
	int colours = 0;
	// The indices 0, 7 and 3 need 8 entries, thus 24 bytes. Only the points' indices count here;
	// the trees' colours are checked against the end of the file in load_trees.
	for (int i = 0; i < p; i++)
		if (sector->colour_indices[i] + 1 > colours)
			colours = sector->colour_indices[i] + 1;
	sector->colours = take_sector_block(rgb, sec, rgb, column, row, o.colours, colours, 3, "colour table");
}

// Takes the pointer by reference and clears it, so that a repeated call does nothing.
void unmap(const void *&view)
{
	if (view)
		unload_mapped_file(const_cast<void *>(view));
	view = nullptr;
}

// The trees, when both files are there and sized for this terrain.
void load_trees(const std::string &sec_path, const std::string &dat_path)
{
	// Trees are optional: if either file is missing, tree_sectors is not set up and
	// get_terrain_3d_sector_trees reports no trees.
	if (!check_file_exists(sec_path.c_str()) || !check_file_exists(dat_path.c_str()))
		return;
	const mapped_terrain_file dat = map_terrain_file(dat_path);
	const mapped_terrain_file sec = map_terrain_file(sec_path);
	// Kept in the map because the tree records are used in place; free_tree_tables unmaps the
	// file.
	terrain_3d_map.tree_file = dat.data;
	if (sec.size < TREE_FILE_HEADER_SIZE)
		report_terrain_file_error(sec, "the file ends early");
	const int columns = read_terrain_int32(sec.data);
	const int rows = read_terrain_int32(sec.data + 4);
	// Tree files made for a map of another size are passed over instead of being fatal, and both
	// views are released before leaving.
	if (columns != terrain_3d_map.columns || rows != terrain_3d_map.rows)
	{
		unmap(terrain_3d_map.tree_file);
		unload_mapped_file(const_cast<std::uint8_t *>(sec.data));
		return;
	}
	// Together with the next test this demands an exact length: 2 rows of 3 columns take 8 + 6 x 8
	// = 56 bytes.
	if ((std::int64_t)rows * columns * TREE_SECTOR_RECORD_SIZE > sec.size - TREE_FILE_HEADER_SIZE)
		report_terrain_file_error(sec, "the file ends early");
	if ((std::int64_t)rows * columns * TREE_SECTOR_RECORD_SIZE < sec.size - TREE_FILE_HEADER_SIZE)
		report_terrain_file_error(sec, "bytes after the last sector's trees");
	if (dat.size % TERRAIN_3D_TREE_RECORD_SIZE != 0)
		report_terrain_file_error(dat, "bytes after the last tree");
	const std::int64_t tree_count = dat.size / TERRAIN_3D_TREE_RECORD_SIZE;
	// The file is read as an array of records, so terrain_3d_tree_data has to stay exactly
	// TERRAIN_3D_TREE_RECORD_SIZE bytes long; otherwise "trees + first" would land between
	// records.
	const terrain_3d_tree_data *trees = reinterpret_cast<const terrain_3d_tree_data *>(dat.data);

	terrain_3d_map.tree_sectors = static_cast<terrain_3d_tree_sector **>(allocate_memory((int)(sizeof(terrain_3d_tree_sector *) * rows)));
	std::memset(terrain_3d_map.tree_sectors, 0, sizeof(terrain_3d_tree_sector *) * rows);
	for (int row = 0; row < rows; row++)
	{
		terrain_3d_tree_sector *line = static_cast<terrain_3d_tree_sector *>(allocate_memory((int)(sizeof(terrain_3d_tree_sector) * columns)));
		terrain_3d_map.tree_sectors[row] = line;
		for (int column = 0; column < columns; column++)
		{
			const std::uint8_t *record = sec.data + TREE_FILE_HEADER_SIZE + ((std::int64_t)row * columns + column) * TREE_SECTOR_RECORD_SIZE;
			const std::int64_t count = read_terrain_int32(record);
			const std::int64_t first = read_terrain_int32(record + 4);
			// "first" is bounded before it is subtracted. Of 10 trees, a range of 2 from 8 passes,
			// 3 from 8 fails, and an empty range at 10 is accepted.
			if (count < 0 || first < 0 || first > tree_count || count > tree_count - first)
				report_terrain_sector_error(sec, column, row, "tree range outside \"tree_pos.dat\"");
			line[column].number_of_trees = (int)count;
			line[column].data = trees + first;
			const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
			for (std::int64_t t = 0; t < count; t++)
			{
				// a tree's colour comes from its sector's colour table, which must hold it
				const std::int64_t colour_offset = line[column].data[t].bytes[6] * 3;
				// The sector keeps a pointer and no offset, so the table's place in the file is
				// worked out again from the start of the mapping. A tree with colour index 5 needs
				// the bytes 15 to 17 of the table.
				const std::int64_t table_offset = sector->colours - static_cast<const std::uint8_t *>(terrain_3d_map.colour_file);
				const std::int64_t rgb_size = get_mapped_file_size(terrain_3d_map.colour_file);
				if (table_offset + colour_offset + 3 > rgb_size)
					report_terrain_sector_error(dat, column, row, "tree colour outside \"default.rgb\"");
			}
		}
	}
	// Counts and first trees are now in the tables, so the index file can go; the tree records
	// themselves stay mapped.
	unload_mapped_file(const_cast<std::uint8_t *>(sec.data));
	terrain_3d_map.tree_object = create_object_3d_instance(FOREST_TREE_OBJECT);
}

// Uses terrain_3d_map.rows to find the row tables, so it has to run before another terrain changes
// that count. Every pointer is cleared, which makes a second call harmless.
void free_tree_tables(void)
{
	if (terrain_3d_map.tree_object)
		destroy_object_3d_instance(terrain_3d_map.tree_object);
	terrain_3d_map.tree_object = nullptr;
	if (terrain_3d_map.tree_sectors)
	{
		for (int row = 0; row < terrain_3d_map.rows; row++)
			free_memory(terrain_3d_map.tree_sectors[row]);
		free_memory(terrain_3d_map.tree_sectors);
		terrain_3d_map.tree_sectors = nullptr;
	}
	unmap(terrain_3d_map.tree_file);
}

}  // namespace

// Maps the files, reads the header, links every sector, then builds what depends on the linked
// sectors. The former terrain is not released here: call unload_3d_terrain first, since the
// pointers in terrain_3d_map are overwritten.
int load_3d_terrain(const char *path)
{
	const std::string folder = path;
	const mapped_terrain_file ffp = map_terrain_file(folder + "\\terrain.ffp");
	const mapped_terrain_file rgb = map_terrain_file(folder + "\\default.rgb");
	const mapped_terrain_file sec = map_terrain_file(folder + "\\default.sec");
	// The views go into the map because the sectors will point into them until unloading.
	terrain_3d_map.terrain_file = ffp.data;
	terrain_3d_map.colour_file = rgb.data;

	if (sec.size < SECTOR_FILE_HEADER_SIZE)
		report_terrain_file_error(sec, "the file ends early");
	terrain_3d_map.map_kind = read_terrain_int32(sec.data) & 0x0f;
	install_terrain_3d_type_drawers(0);
	initialise_terrain_3d_type_textures();
	set_terrain_3d_map_kind_textures();

	const int columns = (int)read_terrain_uint16(sec.data + 4);
	const int rows = (int)read_terrain_uint16(sec.data + 6);
	terrain_3d_map.columns = columns;
	terrain_3d_map.rows = rows;
	// One unit short of the far edge, so that a position at the maximum still falls into the last
	// sector and not into one past it.
	terrain_3d_map.maximum_x = (float)(columns * TERRAIN_3D_SECTOR_SIDE_LENGTH) - 1.0f;
	terrain_3d_map.maximum_z = (float)(rows * TERRAIN_3D_SECTOR_SIDE_LENGTH) - 1.0f;
	// After the header and the sector records comes at least the int32 count of the trailing
	// records, hence the 4 more bytes in the test.
	const std::int64_t records_end = SECTOR_FILE_HEADER_SIZE + (std::int64_t)columns * rows * TERRAIN_3D_SECTOR_RECORD_SIZE;
	if (records_end + 4 > sec.size)
		report_terrain_file_error(sec, "the file ends before its sector records do");
	terrain_3d_map.minimum_elevation = read_terrain_float(sec.data + 8);
	terrain_3d_map.maximum_elevation = read_terrain_float(sec.data + 12);
	// Bit 15 of a height word is the shade run flag, which leaves 15 bits, 0 to 32767, for the
	// height. A range from 0 to 3276.7 gives steps of 0.1.
	terrain_3d_map.elevation_step = (terrain_3d_map.maximum_elevation - terrain_3d_map.minimum_elevation) * (1.0f / 32767.0f);

	// One block holds all sectors row after row, and "sectors" only points to the start of each
	// row. Unloading therefore frees two blocks and no single rows.
	terrain_3d_map.sector_array = static_cast<terrain_3d_sector *>(allocate_memory((int)(sizeof(terrain_3d_sector) * (std::size_t)columns * rows)));
	terrain_3d_map.sectors = static_cast<terrain_3d_sector **>(allocate_memory((int)(sizeof(terrain_3d_sector *) * (std::size_t)rows)));
	std::memset(terrain_3d_map.sector_array, 0, sizeof(terrain_3d_sector) * (std::size_t)columns * rows);
	for (int row = 0; row < rows; row++)
		terrain_3d_map.sectors[row] = terrain_3d_map.sector_array + (std::size_t)row * columns;
	for (int row = 0; row < rows; row++)
	{
		for (int column = 0; column < columns; column++)
		{
			// Records are stored row by row. The two bytes at 2 and the two at 14 are not read.
			const std::uint8_t *r = sec.data + SECTOR_FILE_HEADER_SIZE + ((std::int64_t)row * columns + column) * TERRAIN_3D_SECTOR_RECORD_SIZE;
			terrain_3d_sector *sector = &terrain_3d_map.sectors[row][column];
			// The counts must be in the sector before link_sector runs, as it sizes the blocks
			// from them.
			sector->number_of_points = (std::uint16_t)read_terrain_uint16(r);
			sector->number_of_polygons = (std::uint16_t)read_terrain_uint16(r + 4);
			sector->radius = (std::uint16_t)read_terrain_uint16(r + 6);
			sector->minimum_height = (std::int16_t)read_terrain_int16(r + 8);
			sector->maximum_height = (std::int16_t)read_terrain_int16(r + 10);
			sector->centre_height = (std::int16_t)read_terrain_int16(r + 12);
			sector_offsets o;
			o.heights = read_terrain_int32(r + 16);
			o.positions = read_terrain_int32(r + 20);
			o.references = read_terrain_int32(r + 24);
			o.polygons = read_terrain_int32(r + 28);
			o.types = read_terrain_int32(r + 32);
			o.shades = read_terrain_int32(r + 36);
			o.colour_indices = read_terrain_int32(r + 40);
			o.colours = read_terrain_int32(r + 44);
			link_sector(sector, o, ffp, rgb, sec, column, row);
		}
	}

	// Only the number of trailing records is read, to prove that the file ends exactly where they
	// do.
	const std::int64_t trailing = read_terrain_int32(sec.data + records_end);
	if (trailing < 0 || trailing * TERRAIN_3D_TRAILING_RECORD_SIZE > sec.size - records_end - 4)
		report_terrain_file_error(sec, "the trailing records run past the end of the file");
	if (trailing * TERRAIN_3D_TRAILING_RECORD_SIZE < sec.size - records_end - 4)
		report_terrain_file_error(sec, "bytes after the trailing records");

	// Everything needed from the records has been copied. The other two files stay mapped.
	unload_mapped_file(const_cast<std::uint8_t *>(sec.data));
	build_terrain_3d_search_index();
	// Drops what the elevation query may remember of a former terrain.
	invalidate_terrain_elevation_cache();
	reset_terrain_3d_sector_object_lists();

	// Must follow the sector loop: it compares its size with the map's columns and rows and reads
	// each sector's colour table.
	load_trees(folder + "\\tree_pos.sec", folder + "\\tree_pos.dat");
	terrain_3d_map.loaded = 1;
	// The failures checked above are fatal, so a return means success.
	return 1;
}

// The objects go first, as their lists are reached through the sector rows that are freed further
// down. The tree tables are freed while the row count still describes them. The mapped files are
// released here as well, so no sector pointer may be kept past this call.
void unload_3d_terrain(void)
{
	destroy_terrain_3d_sector_objects();
	free_terrain_3d_search_index();
	free_tree_tables();
	if (terrain_3d_map.terrain_file)
		unmap(terrain_3d_map.terrain_file);
	if (terrain_3d_map.colour_file)
		unmap(terrain_3d_map.colour_file);
	free_memory(terrain_3d_map.sector_array);
	free_memory(terrain_3d_map.sectors);
	terrain_3d_map.sector_array = nullptr;
	terrain_3d_map.sectors = nullptr;
	free_terrain_elevation_grid();
	terrain_3d_map.loaded = 0;
}

// Gives the sector's first tree and the number of trees following one another from there. Column
// and row are not checked and must lie on the map.
int get_terrain_3d_sector_trees(int column, int row, const terrain_3d_tree_data **first_tree)
{
	if (!terrain_3d_map.tree_sectors)
	{
		*first_tree = nullptr;
		return 0;
	}
	*first_tree = terrain_3d_map.tree_sectors[row][column].data;
	return terrain_3d_map.tree_sectors[row][column].number_of_trees;
}

// Linear in the size value: 0 gives 6 x 1.1 = 6.6 and 127 gives (19 + 6) x 1.1 = 27.5.
float get_terrain_tree_height(const terrain_3d_tree_data *tree)
{
	return ((float)get_terrain_tree_size(tree) * 19.0f / 127.0f + 6.0f) * 1.1f;
}
