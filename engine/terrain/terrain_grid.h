#pragma once
// The elevation grid, a coarse regular height field of the whole map sampled from the
// exact query and kept in "terrain.sel" beside the terrain, and the per-sector lists of
// static object instances.
//
// "terrain.sel", little-endian:
//    0 int32   width: grid points along x
//    4 int32   height: grid points along z
//    8 float32 cell size in world units
//   12 width x height float32 heights, row j (z = j x cell size) after row, x = i x cell
//      size within a row
// A file that does not fit the loaded terrain (its size, a cell of 0 or less, a grid
// of another map's size) is not loaded, so that the caller builds the grid again.

struct object_3d_instance;

struct terrain_elevation_grid
{
	int width;
	int height;
	float cell_size;
	float reciprocal_cell_size;
	const unsigned char *heights;   // width x height float32, little-endian
	void *mapping;                  // the mapped file, when loaded
	float *block;                   // the allocated heights, when built
};

extern terrain_elevation_grid terrain_3d_elevation_grid;

void initialise_terrain_elevation_grid(void);
// 0 when the file is missing or does not fit the loaded terrain.
int load_terrain_elevation_grid(const char *path);
void create_terrain_elevation_grid(float cell_size);
// Written to a new file and renamed over the old; 0 when that failed (not fatal).
int save_terrain_elevation_grid(const char *path);
void free_terrain_elevation_grid(void);
// 0 while no grid is built
float get_terrain_grid_elevation(float x, float z);

// ---- static objects by sector ----

void reset_terrain_3d_sector_object_lists(void);
void allocate_terrain_3d_sector_object_nodes(int count);
void insert_object_3d_instance_into_terrain_3d_sector(object_3d_instance *object);
// Destroys every instance the lists hold and empties them (terrain unloading).
void destroy_terrain_3d_sector_objects(void);
