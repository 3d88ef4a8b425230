// One terrain sector as an object file for a modelling tool: an IFF "FORM" of type
// "LWOB", big-endian, one surface per terrain type in the type's flat colour.
//
//    0 "FORM", int32 12 P + 10 T + 2000 (P points, T triangles)
//    8 "LWOB"
//   12 "SRFS", int32 464, the names "%07d" of the types 1 to 58, each with its zero
//  484 "PNTS", int32 12 P, per point float32 x, height, z in world units from the
//      sector's centre
//      "POLS", int32 10 T, per triangle int16 3, the three points, the terrain type
//      58 x ("SURF", int32 18, the type's name, "COLR", int16 4, red, green, blue, 0)

#include "engine/terrain/terrain_export.h"

#include <cstdio>
#include <vector>

#include "engine/graphics/iff.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"

namespace {

enum { EXPORTED_SURFACES = 58 };

void write_id(const char *id, FILE *file)
{
	std::fwrite(id, 1, 4, file);
}

void write_surface_name(int type, FILE *file)
{
	char name[16];
	std::snprintf(name, sizeof name, "%07d", type);
	std::fwrite(name, 1, 8, file);   // seven digits and the zero
}

struct exported_triangle
{
	int a, b, c, type;
};

// The sector's triangles, polygon by polygon.
std::vector<exported_triangle> get_sector_triangles(const terrain_3d_sector *sector)
{
	std::vector<exported_triangle> triangles;
	const std::uint8_t *types = sector->surface_types;
	const std::uint8_t *points = sector->point_references;
	for (int i = 0; i < sector->number_of_polygons; i++)
	{
		if (sector->polygons[i] & 0x80)
			types++;
		const int n = sector->polygons[i] & 0x7f;
		for (int k = 0; k <= n - 3; k++)
		{
			int corners[3];
			get_terrain_3d_triangle_points(sector, points, terrain_type_information[*types].polygon_type == POLYGON_TYPE_FAN ? POLYGON_TYPE_FAN : POLYGON_TYPE_STRIP, k, corners);
			triangles.push_back({corners[0], corners[1], corners[2], *types});
		}
		points += n * get_terrain_3d_point_reference_size(sector);
	}
	return triangles;
}

}  // namespace

void export_terrain_3d_sector(int column, int row, const char *path)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const int points = sector->number_of_points;
	const std::vector<exported_triangle> list = get_sector_triangles(sector);
	const int triangles = (int)list.size();

	FILE *file = safe_fopen(path, "wb");
	write_id("FORM", file);
	write_big_endian_long(12 * points + 10 * triangles + 2000, file);
	write_id("LWOB", file);

	write_id("SRFS", file);
	write_big_endian_long(EXPORTED_SURFACES * 8, file);
	for (int type = 1; type <= EXPORTED_SURFACES; type++)
		write_surface_name(type, file);

	write_id("PNTS", file);
	write_big_endian_long(12 * points, file);
	for (int p = 0; p < points; p++)
	{
		write_big_endian_float((float)get_terrain_3d_point_x(sector, p) * (1.0f / 16.0f), file);
		write_big_endian_float(decode_terrain_3d_height(get_terrain_3d_point_height_word(sector, p)), file);
		write_big_endian_float((float)get_terrain_3d_point_z(sector, p) * (1.0f / 16.0f), file);
	}

	write_id("POLS", file);
	write_big_endian_long(10 * triangles, file);
	for (const exported_triangle &t : list)
	{
		write_big_endian_word(3, file);
		write_big_endian_word(t.a, file);
		write_big_endian_word(t.b, file);
		write_big_endian_word(t.c, file);
		write_big_endian_word(t.type, file);
	}

	for (int type = 1; type <= EXPORTED_SURFACES; type++)
	{
		const terrain_type_3d &row_data = terrain_type_information[type];
		write_id("SURF", file);
		write_big_endian_long(18, file);
		write_surface_name(type, file);
		write_id("COLR", file);
		write_big_endian_word(4, file);
		const std::uint8_t colour[4] = {row_data.red, row_data.green, row_data.blue, 0};
		std::fwrite(colour, 1, 4, file);
	}
	safe_fclose(file);
}
