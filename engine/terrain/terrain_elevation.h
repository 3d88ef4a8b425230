#pragma once
// The exact elevation query: the height, terrain type and normal of the ground at
// (x, z), from the triangle of the sector's mesh under the point. A caller that asks
// again and again near one place keeps a terrain_point_data of its own, which remembers
// the last triangle found and is tried first; callers that pass none share one record.

#include <cstdint>

#include "engine/maths/maths.h"

struct terrain_3d_sector;

struct terrain_point_data
{
	int x_sector;                        // column of the cached triangle
	int z_sector;                        // row
	terrain_3d_sector *sector;           // null: nothing cached
	float height;                        // of the last query
	const std::uint8_t *polygon;         // the cached polygon's descriptor
	const std::uint8_t *polygon_points;  // its point indices
	int triangle;                        // k within the polygon
	int terrain_type;
	vec3d normal;
};

float get_terrain_elevation(float x, float z, terrain_point_data *data);
float get_terrain_point_data_elevation(terrain_point_data *data);
vec3d *get_terrain_point_data_normal(terrain_point_data *data);
int get_terrain_point_data_type(terrain_point_data *data);
// The fourth argument is not used.
float get_terrain_elevation_and_normal(float x, float z, vec3d *normal, terrain_point_data *unused);
void get_terrain_normal(vec3d *normal, float x, float z);

// Nothing cached, type 0, normal (0, 1, 0).
void clear_terrain_point_data(terrain_point_data *data);
void invalidate_terrain_elevation_cache(void);

// Truncated toward zero; no range check.
void get_terrain_3d_sector(float x, float z, int *column, int *row);
int check_terrain_position_on_map(float x, float z);

float get_terrain_3d_sector_minimum_elevation(float x, float z);
float get_terrain_3d_sector_maximum_elevation(float x, float z);
float get_terrain_3d_sector_centre_elevation(float x, float z);

// The loaded terrain's search index, by which a query tries only the polygons that can
// hold its point (in the search's order): made by loading, freed by unloading.
void build_terrain_3d_search_index(void);
void free_terrain_3d_search_index(void);

// n x n queries in every sector, through the shared record.
void profile_terrain_elevation(int n);
