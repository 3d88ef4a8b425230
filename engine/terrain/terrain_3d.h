#pragma once
// The terrain of a combat zone: a grid of square sectors, 2048 units on a side, each
// with its own mesh of points and polygons, and the trees. Loaded from five files of
// the zone's terrain folder, all little-endian:
//
// "default.sec", the sector directory:
//    0 int32   flags: the low 4 bits are the map kind (2, 3 and 4 choose texture
//              variants; 2 also has special sectors in the elevation query)
//    4 uint16  columns (sectors along x)
//    6 uint16  rows (sectors along z)
//    8 float32 minimum elevation of the map
//   12 float32 maximum elevation of the map
//   16 rows x columns sector records of 48 bytes, row 0 first:
//        0 uint16 point count (0: no mesh; at most 4096)
//        2 uint16 not used
//        4 uint16 polygon count
//        6 uint16 radius of the bounding sphere
//        8 int16  minimum height in the sector
//       10 int16  maximum height in the sector
//       12 int16  height of the bounding sphere's centre (above the sector's centre)
//       14 uint16 not used
//       16 int32  offset in "terrain.ffp" of the point heights
//       20 int32  offset in "terrain.ffp" of the point positions
//       24 int32  offset in "terrain.ffp" of the point index list
//       28 int32  offset in "terrain.ffp" of the polygon descriptors
//       32 int32  offset in "terrain.ffp" of the terrain-type runs
//       36 int32  offset in "terrain.ffp" of the shade-index runs
//       40 int32  offset in "default.rgb" of the per-point colour indices
//       44 int32  offset in "default.rgb" of the sector's colour table
//   then int32 count, and count records of 52 bytes the terrain does not use.
//
// "terrain.ffp", a pool addressed by the offsets; for P points and Q polygons:
//   point heights   P x uint16: bits 0-14 the height h, decoded as minimum elevation +
//                   h x (maximum - minimum) / 32767; bit 15 starts a new shade run
//                   (the shade pointer moves on a byte before the point's index is read)
//   point positions P x (int16 x, int16 z), sixteenths of a unit from the sector's centre
//   descriptors     Q x uint8: bits 0-6 the polygon's point count; bit 7 starts a new
//                   type run (the type pointer moves on a byte before the type is read)
//   point indices   per polygon its points: uint8 when P <= 256, else uint16
//   type runs       uint8 terrain types, the first for the first polygon
//   shade runs      uint8 indices into the 254 normals, the first for the first point
//
// "default.rgb": per-point colour indices (P x uint8) and the sector's colour table
// (red, green, blue bytes; its length is not stored: the indices used bound it).
//
// "tree_pos.sec" (optional, with "tree_pos.dat"): int32 columns, int32 rows, then per
// sector, row 0 first, int32 tree count and int32 index of its first tree.
// "tree_pos.dat": trees of 8 bytes: int16 x and int16 z in thirty-seconds of a unit
// from the sector's centre, uint16 foot height (minimum elevation + value x step x
// 0.5), uint8 colour index into the sector's colour table, uint8 size (bits 0-6) with
// bit 7 for a tree drawn out to 4000 units at full intensity.
//
// Everything is checked when loaded: a damaged file is fatal, naming the file and the
// sector, and nothing afterwards reads outside the files.

#include <cstdint>

#include "engine/terrain/terrain_bytes.h"

struct object_3d_instance;

constexpr int TERRAIN_3D_SECTOR_SIDE_LENGTH = 2048;
constexpr int TERRAIN_3D_MAX_SECTOR_POINTS = 4096;
constexpr int TERRAIN_3D_BYTE_INDEX_POINTS = 256;   // sectors of at most this many points use uint8 indices
constexpr int TERRAIN_3D_NUMBER_OF_NORMALS = 254;
constexpr int TERRAIN_3D_SECTOR_RECORD_SIZE = 48;
constexpr int TERRAIN_3D_TRAILING_RECORD_SIZE = 52;
constexpr int TERRAIN_3D_TREE_RECORD_SIZE = 8;
constexpr int TERRAIN_3D_MAX_POLYGON_POINTS = 127;
constexpr int FOREST_TREE_OBJECT = 1356;

// Node of a sector's list of static object instances; the lists own the instances.
struct terrain_3d_sector_object
{
	terrain_3d_sector_object *next;
	object_3d_instance *object;
};

struct terrain_3d_sector
{
	std::uint16_t number_of_points;
	std::uint16_t number_of_polygons;
	std::uint16_t radius;
	std::int16_t minimum_height;
	std::int16_t maximum_height;
	std::int16_t centre_height;
	const std::uint8_t *point_xz;           // int16 x, int16 z
	const std::uint8_t *point_heights;      // uint16
	const std::uint8_t *polygons;           // descriptors
	const std::uint8_t *point_references;   // uint8 or uint16 indices
	const std::uint8_t *surface_types;      // type runs
	const std::uint8_t *normal_changes;     // shade runs
	const std::uint8_t *colours;            // colour table: red, green, blue
	const std::uint8_t *colour_indices;
	terrain_3d_sector_object *objects;
};

// A tree record in the mapped "tree_pos.dat"; its fields are read with the accessors.
struct terrain_3d_tree_data
{
	std::uint8_t bytes[TERRAIN_3D_TREE_RECORD_SIZE];
};

struct terrain_3d_tree_sector
{
	int number_of_trees;
	const terrain_3d_tree_data *data;
};

struct terrain_3d_map_information
{
	int map_kind;
	int columns;
	int rows;
	float maximum_x;              // columns x 2048 - 1.0
	float maximum_z;
	float minimum_elevation;
	float maximum_elevation;
	float elevation_step;         // (maximum - minimum) / 32767
	terrain_3d_sector *sector_array;
	terrain_3d_sector **sectors;  // sectors[row][column]
	terrain_3d_tree_sector **tree_sectors;   // null without trees
	object_3d_instance *tree_object;
	const void *terrain_file;     // mapped "terrain.ffp"
	const void *colour_file;      // mapped "default.rgb"
	const void *tree_file;        // mapped "tree_pos.dat"
	int loaded;
};

extern terrain_3d_map_information terrain_3d_map;

int load_3d_terrain(const char *path);
void unload_3d_terrain(void);

int get_terrain_3d_sector_trees(int column, int row, const terrain_3d_tree_data **first_tree);
float get_terrain_tree_height(const terrain_3d_tree_data *tree);

// ---- reading a sector's mesh ----

inline terrain_3d_sector *get_terrain_3d_sector_record(int column, int row)
{
	return &terrain_3d_map.sectors[row][column];
}

inline int get_terrain_3d_point_x(const terrain_3d_sector *sector, int point)
{
	return read_terrain_int16(sector->point_xz + point * 4);
}

inline int get_terrain_3d_point_z(const terrain_3d_sector *sector, int point)
{
	return read_terrain_int16(sector->point_xz + point * 4 + 2);
}

inline unsigned get_terrain_3d_point_height_word(const terrain_3d_sector *sector, int point)
{
	return read_terrain_uint16(sector->point_heights + point * 2);
}

inline float decode_terrain_3d_height(unsigned height_word)
{
	return terrain_3d_map.minimum_elevation + (float)(height_word & 0x7fff) * terrain_3d_map.elevation_step;
}

inline int get_terrain_3d_sector_uses_word_indices(const terrain_3d_sector *sector)
{
	return sector->number_of_points > TERRAIN_3D_BYTE_INDEX_POINTS;
}

// The n-th index of a polygon's point list.
inline int get_terrain_3d_point_reference(const terrain_3d_sector *sector, const std::uint8_t *references, int n)
{
	return get_terrain_3d_sector_uses_word_indices(sector) ? (int)read_terrain_uint16(references + n * 2) : references[n];
}

inline int get_terrain_3d_point_reference_size(const terrain_3d_sector *sector)
{
	return get_terrain_3d_sector_uses_word_indices(sector) ? 2 : 1;
}

// The points of triangle k of a polygon: a fan turns around its first point; a strip
// swaps the last two points of its odd triangles, so that every triangle faces the same
// way (clockwise seen from above with x to the right and z up, its normal upward).
void get_terrain_3d_triangle_points(const terrain_3d_sector *sector, const std::uint8_t *points, int polygon_type, int k, int corners[3]);

inline int get_terrain_tree_x(const terrain_3d_tree_data *tree) { return read_terrain_int16(tree->bytes); }
inline int get_terrain_tree_z(const terrain_3d_tree_data *tree) { return read_terrain_int16(tree->bytes + 2); }
inline unsigned get_terrain_tree_foot(const terrain_3d_tree_data *tree) { return read_terrain_uint16(tree->bytes + 4); }
inline int get_terrain_tree_colour_index(const terrain_3d_tree_data *tree) { return tree->bytes[6]; }
inline int get_terrain_tree_size(const terrain_3d_tree_data *tree) { return tree->bytes[7] & 0x7f; }
inline int get_terrain_tree_far_visible(const terrain_3d_tree_data *tree) { return tree->bytes[7] >> 7; }

// The tree's foot height in world units.
inline float get_terrain_tree_foot_height(const terrain_3d_tree_data *tree)
{
	return terrain_3d_map.minimum_elevation + (float)get_terrain_tree_foot(tree) * terrain_3d_map.elevation_step * 0.5f;
}
