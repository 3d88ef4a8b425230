// The 3D objects' camera paths and the terrain record the camera entity reaches, for the
// entity stream targets: streams never make a camera path or a terrain query.

#include "engine/3d/3d_instances.h"
#include "engine/terrain/terrain_elevation.h"

void clear_terrain_point_data(terrain_point_data *data)
{
	*data = {};
}

int get_object_3d_camera_count(const object_3d_instance *, int)
{
	return 0;
}

float get_object_3d_camera_duration(const object_3d_instance *, int, int)
{
	return 0.0f;
}

int get_object_3d_camera_viewpoint(object_3d_instance *, int, int, float, viewpoint *)
{
	return 0;
}
