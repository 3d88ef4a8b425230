// The 2D map drawing of keysites and landings and what the session's ambient sounds ask
// of the clouds and the terrain, for the entity stream fuzz targets: streams never draw
// a map, and their worlds have no terrain.

#include "engine/3d/3d_clouds.h"
#include "engine/terrain/terrain_types.h"
#include "engine/ui/env2d.h"
#include "source/misc/map_symbols.h"

int terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_LAST];

float get_3d_cloud_height(void)
{
	return 6000.0f;
}

int get_terrain_3d_sector_terrain_types(float, float)
{
	return 0;
}

environment_2d *get_2d_active_environment(void)
{
	return nullptr;
}

void reset_2d_object_transform(environment_2d *)
{
}

void set_2d_object_scale(environment_2d *, float, float)
{
}

void set_2d_object_position(environment_2d *, float, float)
{
}

void get_2d_screen_position(float x, float y, float *sx, float *sy)
{
	*sx = x;
	*sy = y;
}

void draw_2d_circle(float, float, float, colour)
{
}

void draw_2d_unit_cross(colour)
{
}

void draw_map_symbol_at_screen(int, float, float)
{
}
