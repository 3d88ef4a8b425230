// World extents and the clamps into them.

#include "source/entity/system/en_world.h"

#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"

int world_sector_side;
int world_sector_side_minus_one;
int num_map_x_sectors;
int num_map_z_sectors;
int num_map_sectors;
int minimum_map_x_sector;
int minimum_map_z_sector;
int maximum_map_x_sector;
int maximum_map_z_sector;
float minimum_map_x;
// The y limits hold from the start, while the x and z limits are 0 until set_map_dimensions runs.
// A clamp to the map area before that puts every point at the origin.
float minimum_map_y = -8000.0f;
float minimum_map_z;
float maximum_map_x;
float maximum_map_y = 65535.0f;
float maximum_map_z;
float middle_map_x;
float middle_map_y = 28767.5f;
float middle_map_z;

namespace {

const double adjusted_map_border = 5000.0;

template <typename T>
int bound_value(T *value, T minimum, T maximum)
{
	// Written as a negated >= because every comparison with a NaN is false. A plain "less than
	// minimum" test would let a NaN through both checks.
	if (!(*value >= minimum))
	{
		*value = minimum;
		return 1;
	}
	if (*value > maximum)
	{
		*value = maximum;
		return 1;
	}
	return 0;
}

}  // namespace

void set_map_dimensions(int x_sectors, int z_sectors, int sector_side)
{
	world_sector_side = sector_side;
	world_sector_side_minus_one = sector_side - 1;
	num_map_x_sectors = x_sectors;
	num_map_z_sectors = z_sectors;
	num_map_sectors = x_sectors * z_sectors;
	minimum_map_x_sector = 0;
	minimum_map_z_sector = 0;
	maximum_map_x_sector = x_sectors - 1;
	maximum_map_z_sector = z_sectors - 1;
	minimum_map_x = 0.0f;
	minimum_map_y = -8000.0f;
	minimum_map_z = 0.0f;
	// The product is made in float, so a large map can't overflow an int. Ten sectors of side 2048
	// give 20479, and trunc(20479) / 2048 is 9, the last sector; without the - 1 a point clamped
	// to the edge would fall in sector 10, outside the grid.
	maximum_map_x = (float)x_sectors * (float)sector_side - 1.0f;
	maximum_map_y = 65535.0f;
	maximum_map_z = (float)z_sectors * (float)sector_side - 1.0f;
	// Half the maximum and not half the map's width: 20479 gives 10239.5.
	middle_map_x = maximum_map_x * 0.5f;
	middle_map_y = 28767.5f;
	middle_map_z = maximum_map_z * 0.5f;
}

int bound_position_to_map_area(vec3d *position)
{
	int changed = bound_value(&position->x, minimum_map_x, maximum_map_x);
	// The results are joined with |= and not ||, which would skip this clamp once x had changed.
	changed |= bound_value(&position->z, minimum_map_z, maximum_map_z);
	return changed;
}

int bound_position_to_map_volume(vec3d *position)
{
	int changed = bound_value(&position->x, minimum_map_x, maximum_map_x);
	changed |= bound_value(&position->y, minimum_map_y, maximum_map_y);
	changed |= bound_value(&position->z, minimum_map_z, maximum_map_z);
	return changed;
}

int bound_position_to_adjusted_map_volume(vec3d *position)
{
	float border = (float)adjusted_map_border;
	// On a map whose maximum is 20479 x is held between 5000 and 15479. The border applies to x
	// and z only, while y keeps the full range of the volume.
	int changed = bound_value(&position->x, minimum_map_x + border, maximum_map_x - border);
	changed |= bound_value(&position->y, minimum_map_y, maximum_map_y);
	changed |= bound_value(&position->z, minimum_map_z + border, maximum_map_z - border);
	return changed;
}

int bound_double_position_to_adjusted_map_volume(double *x, double *y, double *z)
{
	// The limits are widened to double before the border is applied, so the sums are done in
	// double and a position inside them keeps its full precision.
	int changed = bound_value(x, (double)minimum_map_x + adjusted_map_border, (double)maximum_map_x - adjusted_map_border);
	changed |= bound_value(y, (double)minimum_map_y, (double)maximum_map_y);
	changed |= bound_value(z, (double)minimum_map_z + adjusted_map_border, (double)maximum_map_z - adjusted_map_border);
	return changed;
}

sector_grid_state local_sector_grid = {nullptr, -1, -1, -1, -1, 0};

entity *get_local_raw_sector_entity(int x, int z)
{
	const sector_grid_state &g = local_sector_grid;
	// The test for a null grid is needed besides the limits: while no grid exists all four are -1,
	// so sector (-1, -1) would pass them.
	if (!g.sectors || x < g.minimum_x_sector || x > g.maximum_x_sector || z < g.minimum_z_sector || z > g.maximum_z_sector)
		return nullptr;
	// The minimums are taken off first, so the array starts at the grid's first sector. In a grid
	// from 0 with 10 sectors to a row, sector (3, 2) is element 2 x 10 + 3 = 23.
	return g.sectors[(z - g.minimum_z_sector) * g.x_count + (x - g.minimum_x_sector)];
}

// ---- the ground ----

float get_fixed_ground_height(float x, float z, float otherwise)
{
	// The loaded flag is tested first, so the position is checked only against a terrain that
	// exists.
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(x, z))
		return otherwise;
	return get_terrain_elevation(x, z, nullptr);
}

void get_fixed_ground_normal(float x, float z, vec3d *normal)
{
	// The same condition as in get_fixed_ground_height, so a point that gets the fallback height
	// also gets the upward normal.
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(x, z))
		*normal = {0.0f, 1.0f, 0.0f};
	else
		get_terrain_normal(normal, x, z);
}
