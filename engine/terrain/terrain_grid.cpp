/*
 * Keeps a coarse copy of the terrain's heights for cheap lookups, and hangs static objects on the
 * sectors they stand in. The grid is either mapped from a file or sampled from the exact elevation
 * query; both ways fill the same global record, and the interpolating lookup cannot tell them
 * apart. Grid size and sector lists both depend on terrain_3d_map, so the terrain must be loaded
 * first. For the lists the order is reset, allocate nodes, then insert.
 */
#include "engine/terrain/terrain_grid.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"

terrain_elevation_grid terrain_3d_elevation_grid;

namespace {

enum { GRID_HEADER_SIZE = 12 };

terrain_3d_sector_object *object_nodes;
int object_node_count;
int object_node_capacity;

// Stores the low byte first whatever the machine's own byte order: 300 (0x12C) becomes 2C 01 00
// 00.
void put_uint32(unsigned char *p, std::uint32_t v)
{
	p[0] = (unsigned char)v;
	p[1] = (unsigned char)(v >> 8);
	p[2] = (unsigned char)(v >> 16);
	p[3] = (unsigned char)(v >> 24);
}

// The grid's size for the loaded terrain at a cell size.
void get_grid_size(float cell_size, int *width, int *height)
{
	*width = (int)((float)(terrain_3d_map.columns * TERRAIN_3D_SECTOR_SIDE_LENGTH) / cell_size);
	*height = (int)((float)(terrain_3d_map.rows * TERRAIN_3D_SECTOR_SIDE_LENGTH) / cell_size);
}

// Rows lie one after another, so in a grid 100 wide point (3, 2) is float 203, at byte 812.
// Nothing is range checked here; the caller clamps i and j.
float grid_height(int i, int j)
{
	const terrain_elevation_grid &g = terrain_3d_elevation_grid;
	return read_terrain_float(g.heights + ((std::size_t)j * g.width + i) * 4);
}

}  // namespace

void initialise_terrain_elevation_grid(void)
{
	terrain_3d_elevation_grid = {};
}

// Drops the present grid first, so after a failed load there is no grid at all and the caller has
// to create one.
int load_terrain_elevation_grid(const char *path)
{
	free_terrain_elevation_grid();
	void *view = map_file(path);
	if (!view)
		return 0;
	const unsigned char *data = static_cast<const unsigned char *>(view);
	const std::int64_t size = get_mapped_file_size(view);
	bool fits = size >= GRID_HEADER_SIZE;
	int width = 0, height = 0;
	float cell_size = 0.0f;
	if (fits)
	{
		width = read_terrain_int32(data);
		height = read_terrain_int32(data + 4);
		cell_size = read_terrain_float(data + 8);
		// a grid of another map, or of another cell, is made again
		const double expected_width = std::trunc((double)terrain_3d_map.columns * TERRAIN_3D_SECTOR_SIDE_LENGTH / cell_size);
		const double expected_height = std::trunc((double)terrain_3d_map.rows * TERRAIN_3D_SECTOR_SIDE_LENGTH / cell_size);
		// Width and height must match what this cell size gives on the loaded map, and the length
		// must be exact: a 100 x 50 grid takes 12 + 20000 = 20012 bytes.
		fits = cell_size > 0.0f && std::isfinite(cell_size) && width > 0 && height > 0
			&& (double)width == expected_width && (double)height == expected_height
			&& size == GRID_HEADER_SIZE + (std::int64_t)width * height * 4;
	}
	if (!fits)
	{
		unmap_file(view);
		return 0;
	}
	terrain_elevation_grid &g = terrain_3d_elevation_grid;
	g.width = width;
	g.height = height;
	g.cell_size = cell_size;
	g.reciprocal_cell_size = 1.0f / cell_size;
	// The heights are read in place, so the mapping has to live as long as the grid.
	g.heights = data + GRID_HEADER_SIZE;
	g.mapping = view;
	return 1;
}

// Samples the exact query once per grid point, at the cell's corner (i x cell_size, j x
// cell_size). The heights are stored in the file's byte order, so saving can write the block
// unchanged.
void create_terrain_elevation_grid(float cell_size)
{
	free_terrain_elevation_grid();
	terrain_elevation_grid &g = terrain_3d_elevation_grid;
	get_grid_size(cell_size, &g.width, &g.height);
	g.cell_size = cell_size;
	g.reciprocal_cell_size = 1.0f / cell_size;
	unsigned char *block = static_cast<unsigned char *>(allocate_memory((int)((std::size_t)g.width * g.height * 4)));
	for (int j = 0; j < g.height; j++)
		for (int i = 0; i < g.width; i++)
			put_uint32(block + ((std::size_t)j * g.width + i) * 4,
				std::bit_cast<std::uint32_t>(get_terrain_elevation((float)i * cell_size, (float)j * cell_size, nullptr)));
	g.block = reinterpret_cast<float *>(block);
	g.heights = block;
}

int save_terrain_elevation_grid(const char *path)
{
	const terrain_elevation_grid &g = terrain_3d_elevation_grid;
	if (!g.heights)
		return 0;
	// The old file stays whole until the new one is completely written and closed.
	const std::string new_path = std::string(path) + ".new";
	FILE *file = open_file(new_path.c_str(), "wb");
	if (!file)
		return 0;
	unsigned char header[GRID_HEADER_SIZE];
	put_uint32(header, (std::uint32_t)g.width);
	put_uint32(header + 4, (std::uint32_t)g.height);
	put_uint32(header + 8, std::bit_cast<std::uint32_t>(g.cell_size));
	const std::size_t bytes = (std::size_t)g.width * g.height * 4;
	bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
	// The call stands before "&& written" so that it runs even after an earlier failure; for
	// fclose below this means the file is closed in every case.
	written = std::fwrite(g.heights, 1, bytes, file) == bytes && written;
	written = std::fflush(file) == 0 && written;
	written = std::fclose(file) == 0 && written;
	if (!written || !rename_file(new_path.c_str(), path))
	{
		delete_file(new_path.c_str());
		return 0;
	}
	return 1;
}

void free_terrain_elevation_grid(void)
{
	// A grid has either a mapping or a block, and the other pointer is null. Clearing the record
	// afterwards keeps a second call from releasing anything twice.
	terrain_elevation_grid &g = terrain_3d_elevation_grid;
	if (g.mapping)
		unmap_file(g.mapping);
	free_memory(g.block);
	g = {};
}

float get_terrain_grid_elevation(float x, float z)
{
	const terrain_elevation_grid &g = terrain_3d_elevation_grid;
	// a server or tool without the grid still runs its movers
	if (!g.heights || g.width <= 0 || g.height <= 0)
		return 0.0f;
	// Bilinear interpolation: with a cell size of 4, x = 10 gives i = 2 and fx = 0.5, halfway
	// between columns 2 and 3.
	const int i = (int)(x * g.reciprocal_cell_size);
	const int j = (int)(z * g.reciprocal_cell_size);
	const float fx = (x - (float)i * g.cell_size) * g.reciprocal_cell_size;
	const float fz = (z - (float)j * g.cell_size) * g.reciprocal_cell_size;
	// On the last row or column both neighbours become the same point, so the lookup stays inside
	// the heights.
	auto clamp = [](int v, int high) { return v < 0 ? 0 : v > high ? high : v; };
	const int i0 = clamp(i, g.width - 1), i1 = clamp(i + 1, g.width - 1);
	const int j0 = clamp(j, g.height - 1), j1 = clamp(j + 1, g.height - 1);
	return (1.0f - fx) * ((1.0f - fz) * grid_height(i0, j0) + fz * grid_height(i0, j1))
		+ fx * ((1.0f - fz) * grid_height(i1, j0) + fz * grid_height(i1, j1));
}

// ---- static objects by sector ----

void reset_terrain_3d_sector_object_lists(void)
{
	for (int row = 0; row < terrain_3d_map.rows && terrain_3d_map.sectors; row++)
		for (int column = 0; column < terrain_3d_map.columns; column++)
			terrain_3d_map.sectors[row][column].objects = nullptr;
	// A capacity of zero makes the next insertion fatal until nodes are allocated again.
	object_node_count = 0;
	object_node_capacity = 0;
}

// Frees the former pool but leaves object_node_count and the sectors' lists alone, so reset the
// lists first; otherwise they would point into freed nodes.
void allocate_terrain_3d_sector_object_nodes(int count)
{
	free_memory(object_nodes);
	object_nodes = static_cast<terrain_3d_sector_object *>(allocate_memory((int)(sizeof(terrain_3d_sector_object) * (std::size_t)count)));
	object_node_capacity = count;
}

void insert_object_3d_instance_into_terrain_3d_sector(object_3d_instance *object)
{
	const float x = object->position.x, z = object->position.z;
	// the node pool and the sector rows are written here: nothing may land beside them
	if (!check_terrain_position_on_map(x, z))
		report_fatal_error("Static object off the terrain (x = %.2f, z = %.2f)", x, z);
	if (object_node_count >= object_node_capacity)
		report_fatal_error("More static objects than the %d sector object nodes allocated", object_node_capacity);
	int column, row;
	get_terrain_3d_sector(x, z, &column, &row);
	terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	terrain_3d_sector_object *node = &object_nodes[object_node_count++];
	node->object = object;
	// Pushed at the front: a sector's list runs from the newest object to the oldest.
	node->next = sector->objects;
	sector->objects = node;
}

// The nodes live in the pool, apart from the instances, so a node's next pointer is read after its
// instance has been destroyed.
void destroy_terrain_3d_sector_objects(void)
{
	for (int row = 0; row < terrain_3d_map.rows && terrain_3d_map.sectors; row++)
		for (int column = 0; column < terrain_3d_map.columns; column++)
			for (terrain_3d_sector_object *node = terrain_3d_map.sectors[row][column].objects; node; node = node->next)
				destroy_object_3d_instance(node->object);
	reset_terrain_3d_sector_object_lists();
}
