#pragma once
// The world's extents. A map is a grid of square sectors on the x-z plane (y is up);
// its sector counts and side fix, once per map, the sector numbering, the area and the
// volume into which positions are clamped, and the map centre, which is the default
// position of a new entity. The sector that holds (x, z) is (trunc(x) / side,
// trunc(z) / side).

#include "engine/maths/maths.h"

extern int world_sector_side;
extern int world_sector_side_minus_one;
extern int num_map_x_sectors;
extern int num_map_z_sectors;
extern int num_map_sectors;
extern int minimum_map_x_sector;   // 0
extern int minimum_map_z_sector;   // 0
extern int maximum_map_x_sector;   // x count - 1
extern int maximum_map_z_sector;   // z count - 1
extern float minimum_map_x;        // 0.0
extern float minimum_map_y;        // -8000.0
extern float minimum_map_z;        // 0.0
extern float maximum_map_x;        // x count x side - 1.0
extern float maximum_map_y;        // 65535.0
extern float maximum_map_z;        // z count x side - 1.0
extern float middle_map_x;         // maximum x / 2
extern float middle_map_y;         // 28767.5, between the lowest and highest y
extern float middle_map_z;         // maximum z / 2

void set_map_dimensions(int x_sectors, int z_sectors, int sector_side);

// Each clamp tests a component against its lower bound first: below it (or not
// comparable, a NaN) it becomes the lower bound, else above the upper it becomes the
// upper. The result is 1 when anything changed.
int bound_position_to_map_area(vec3d *position);                  // x and z
int bound_position_to_map_volume(vec3d *position);                // x, y and z
int bound_position_to_adjusted_map_volume(vec3d *position);       // x and z 5000 inside
int bound_double_position_to_adjusted_map_volume(double *x, double *y, double *z);

// The ground under a point of the world: the terrain's height at x, z (otherwise without
// a loaded terrain or off it) and its normal (straight up there).
float get_fixed_ground_height(float x, float z, float otherwise);
void get_fixed_ground_normal(float x, float z, vec3d *normal);

struct entity;

// The sector grid: the sector entity of each (x, z) of the map, row-major with z as the
// row, and the limits it was made with (-1 while none was made). The sector type makes
// and frees it; it belongs to the world, so each world of a process keeps its own.
struct sector_grid_state
{
	entity **sectors;
	int minimum_x_sector;
	int minimum_z_sector;
	int maximum_x_sector;
	int maximum_z_sector;
	int x_count;
};

extern sector_grid_state local_sector_grid;

// The sector entity at sector numbers (x, z); none outside the grid or without one.
entity *get_local_raw_sector_entity(int x, int z);
