// Which sectors around the eye a frame draws, and how much clipping each needs.

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_elevation.h"

void prepare_terrain_3d_frame(void)
{
	update_terrain_3d_detail_fade();
	const bool sensor = active_3d_environment && get_3d_visual_mode(active_3d_environment) == VISUAL_MODE_SENSOR;
	install_terrain_3d_type_drawers(sensor ? 0 : get_terrain_type_drawing_mode());
	light_terrain_3d_normals();
}

void get_terrain_3d_sector_range(int *column1, int *row1, int *column2, int *row2)
{
	const vec3d &eye = current_3d_viewpoint->position;
	int column, row;
	get_terrain_3d_sector(eye.x, eye.z, &column, &row);
	const int radius = get_terrain_3d_sector_scan_radius();
	*column1 = std::clamp(column - radius, 0, terrain_3d_map.columns - 1);
	*column2 = std::clamp(column + radius, 0, terrain_3d_map.columns - 1);
	*row1 = std::clamp(row - radius, 0, terrain_3d_map.rows - 1);
	*row2 = std::clamp(row + radius, 0, terrain_3d_map.rows - 1);
}

int get_terrain_3d_sector_visibility(int column, int row, float *centre_depth)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const viewpoint *vp = current_3d_viewpoint;
	const float cx = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024), cz = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024);
	const vec3d d = {cx - vp->position.x, (float)sector->centre_height - vp->position.y, cz - vp->position.z};
	const float z = d.x * vp->attitude[2][0] + d.y * vp->attitude[2][1] + d.z * vp->attitude[2][2];
	*centre_depth = z;
	if (z + (float)sector->radius < clip_3d.near_distance)
		return TERRAIN_3D_SECTOR_HIDDEN;
	// the corners of the sector's box: hidden when all lie beyond one edge or plane
	const float x0 = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH), z0 = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH);
	int all = 0xff, any = 0;
	for (int corner = 0; corner < 8; corner++)
	{
		const int code = get_3d_point_outcode(x0 + (corner & 1 ? TERRAIN_3D_SECTOR_SIDE_LENGTH : 0),
			(float)(corner & 2 ? sector->maximum_height : sector->minimum_height), z0 + (corner & 4 ? TERRAIN_3D_SECTOR_SIDE_LENGTH : 0));
		all &= code;
		any |= code;
	}
	if (all)
		return TERRAIN_3D_SECTOR_HIDDEN;
	if (!any)
		return TERRAIN_3D_SECTOR_UNCLIPPED;
	if (any & (CLIP_NEAR | CLIP_FAR))
		return TERRAIN_3D_SECTOR_CLIPPED;
	return z >= 2048.0f ? TERRAIN_3D_SECTOR_EDGE_CLIPPED : TERRAIN_3D_SECTOR_CLIPPED;
}
