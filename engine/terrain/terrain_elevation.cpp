/*
 * Answers height, type and normal queries by finding the mesh triangle under a point. The search
 * index must be built from the loaded terrain before the first query, since get_terrain_elevation
 * reads it whenever the remembered triangle does not hold the point. A query tries that triangle,
 * then the polygons listed for the point's grid cell, and falls back to the sector's maximum
 * height. It leaves its results in the record, where the getters read them, so a getter tells of
 * the last query made on the same record.
 */
#include "engine/terrain/terrain_elevation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"

namespace {

// Starts with a null sector, so the first query goes straight to the search. Each query that
// passes no record overwrites this one.
terrain_point_data shared_point_data = {0, 0, nullptr, 0.0f, nullptr, nullptr, 0, TERRAIN_TYPE_INVALID, {0.0f, 1.0f, 0.0f}};

terrain_point_data *choose_point_data(terrain_point_data *data)
{
	return data ? data : &shared_point_data;
}

// Triangle k of a fan is points 0, k + 1, k + 2. In a strip the last two corners swap for odd k,
// giving 0, 1, 2 and then 1, 3, 2, so that all triangles turn the same way. k runs from 0 to the
// number of points less 3.
inline void triangle_points(const terrain_3d_sector *sector, const std::uint8_t *points, int polygon_type, int k, int corners[3])
{
	if (polygon_type == POLYGON_TYPE_FAN)
	{
		corners[0] = get_terrain_3d_point_reference(sector, points, 0);
		corners[1] = get_terrain_3d_point_reference(sector, points, k + 1);
		corners[2] = get_terrain_3d_point_reference(sector, points, k + 2);
	}
	else
	{
		corners[0] = get_terrain_3d_point_reference(sector, points, k);
		corners[1] = get_terrain_3d_point_reference(sector, points, k + (k & 1 ? 2 : 1));
		corners[2] = get_terrain_3d_point_reference(sector, points, k + (k & 1 ? 1 : 2));
	}
}

// The null sector alone marks the cache empty: the polygon pointers and the triangle number keep
// old values that must not be used. The height is left for the caller to set.
void forget_cached_triangle(terrain_point_data *data)
{
	data->sector = nullptr;
	data->terrain_type = TERRAIN_TYPE_INVALID;
	data->normal = {0.0f, 1.0f, 0.0f};
}

// The edges A->B, C->A and B->C each keep the point on their inner side (or on them).
// Worked in doubles, where every term is exact: a point on an edge two triangles share
// is inside both, never outside both.
bool triangle_holds_point(const terrain_3d_sector *sector, const int corners[3], double qx, double qz)
{
	const double ax = get_terrain_3d_point_x(sector, corners[0]), az = get_terrain_3d_point_z(sector, corners[0]);
	const double bx = get_terrain_3d_point_x(sector, corners[1]), bz = get_terrain_3d_point_z(sector, corners[1]);
	const double cx = get_terrain_3d_point_x(sector, corners[2]), cz = get_terrain_3d_point_z(sector, corners[2]);
	auto edge = [&](double px, double pz, double ex, double ez) {
		return (pz - ez) * (ex - qx) - (px - ex) * (ez - qz);
	};
	// The signs suit one winding only; a triangle turned the other way would reject the points
	// inside it. That is why triangle_points swaps corners in strips.
	return edge(ax, az, bx, bz) >= 0.0 && edge(cx, cz, ax, az) >= 0.0 && edge(bx, bz, cx, cz) >= 0.0;
}

void set_triangle_normal(const terrain_3d_sector *sector, const int corners[3], vec3d *normal)
{
	vec3d p[3];
	for (int i = 0; i < 3; i++)
	{
		p[i].x = (float)get_terrain_3d_point_x(sector, corners[i]);
		// Point x and z are in sixteenths of a unit but heights decode to whole units, so heights
		// are scaled by 16. Otherwise slopes would come out 16 times too flat.
		p[i].y = decode_terrain_3d_height(get_terrain_3d_point_height_word(sector, corners[i])) * 16.0f;
		p[i].z = (float)get_terrain_3d_point_z(sector, corners[i]);
	}
	const vec3d u = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
	const vec3d v = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
	// With the winding that triangle_holds_point accepts, this cross product points upwards.
	normal->x = u.y * v.z - u.z * v.y;
	normal->y = u.z * v.x - u.x * v.z;
	normal->z = u.x * v.y - u.y * v.x;
	normalise_3d_vector(normal);
}

// The search index: each sector's polygons by the cells of a 16 x 16 grid that their
// bounds touch, fans before strips and each in file order, so that a query tries only
// the polygons that can hold its point and still meets them in the search's order.
constexpr int index_cells = 16;
constexpr int index_cell_shift = 11;   // 2048 sixteenths to a cell

struct polygon_entry
{
	std::uint32_t references;   // byte offset of its point indices
	std::uint16_t descriptor;   // its number
	std::uint8_t type;
	std::uint8_t points;
	std::int16_t x0, z0, x1, z1;   // its bounds
};

struct sector_index
{
	polygon_entry *polygons;
	// The polygons of cell c are cell_polygons from cell_start[c] up to, not including,
	// cell_start[c + 1]. The extra entry closes the last cell.
	std::uint32_t cell_start[index_cells * index_cells + 1];
	std::uint16_t *cell_polygons;
};

// One index for each sector, row by row: row * columns + column.
sector_index *sector_indices;
int indexed_sectors;

// Takes sixteenths from the sector's centre: -16384 falls in cell 0 and 0 in cell 8. The far
// border, 16384, would give 16 and is held to 15. Building and searching both use this function,
// so they agree on the borders.
int index_cell(int position)
{
	const int cell = (position + 16384) >> index_cell_shift;
	return cell < 0 ? 0 : cell >= index_cells ? index_cells - 1 : cell;
}

void build_sector_index(const terrain_3d_sector *sector, sector_index &index)
{
	const int q = sector->number_of_polygons;
	index.polygons = static_cast<polygon_entry *>(allocate_memory((int)(sizeof(polygon_entry) * (std::size_t)(q > 0 ? q : 1))));
	std::vector<std::uint16_t> cells[index_cells * index_cells];
	const int reference_size = get_terrain_3d_point_reference_size(sector);
	const std::uint8_t *types = sector->surface_types;
	std::uint32_t references = 0;
	for (int i = 0; i < q; i++)
	{
		// The descriptor's top bit steps to the next surface type and the low seven bits count the
		// points: 0x84 means next type, 4 points, while 0x04 keeps the type.
		if (sector->polygons[i] & 0x80)
			types++;
		const int n = sector->polygons[i] & 0x7f;
		polygon_entry &e = index.polygons[i];
		// The bounds start inside out, so the first point sets all four.
		e = {references, (std::uint16_t)i, *types, (std::uint8_t)n, 32767, 32767, -32768, -32768};
		// No offsets are stored with the polygons, so each one's place is the running sum of those
		// before it: 4 points of 2 bytes move it on by 8. Every polygon must be counted, even one
		// that is not indexed.
		references += (std::uint32_t)(n * reference_size);
		for (int k = 0; k < n; k++)
		{
			const int p = get_terrain_3d_point_reference(sector, sector->point_references + e.references, k);
			const int x = get_terrain_3d_point_x(sector, p), z = get_terrain_3d_point_z(sector, p);
			e.x0 = (std::int16_t)std::min<int>(e.x0, x);
			e.x1 = (std::int16_t)std::max<int>(e.x1, x);
			e.z0 = (std::int16_t)std::min<int>(e.z0, z);
			e.z1 = (std::int16_t)std::max<int>(e.z1, z);
		}
	}
	// Two passes put all fans ahead of the strips in every cell. Other polygon types, and those
	// with fewer than 3 points, are never listed and so never found.
	for (int pass : {POLYGON_TYPE_FAN, POLYGON_TYPE_STRIP})
		for (int i = 0; i < q; i++)
		{
			const polygon_entry &e = index.polygons[i];
			if (terrain_type_information[e.type].polygon_type != pass || e.points < 3)
				continue;
			// A polygon is listed in every cell its bounds touch, so a query has to look in one
			// cell only.
			for (int cz = index_cell(e.z0); cz <= index_cell(e.z1); cz++)
				for (int cx = index_cell(e.x0); cx <= index_cell(e.x1); cx++)
					cells[cz * index_cells + cx].push_back((std::uint16_t)i);
		}
	std::size_t total = 0;
	for (const std::vector<std::uint16_t> &c : cells)
		total += c.size();
	index.cell_polygons = static_cast<std::uint16_t *>(allocate_memory((int)(sizeof(std::uint16_t) * (total > 0 ? total : 1))));
	std::uint32_t at = 0;
	for (int c = 0; c < index_cells * index_cells; c++)
	{
		// Packs the lists end to end: cells with 2, 0 and 3 polygons start at 0, 2 and 2, and the
		// next at 5.
		index.cell_start[c] = at;
		for (std::uint16_t polygon : cells[c])
			index.cell_polygons[at++] = polygon;
	}
	index.cell_start[index_cells * index_cells] = at;
}

// Searches the polygons that can hold the point: fans, then strips, each in file
// order; true with the record filled on a hit.
bool search_sector(terrain_3d_sector *sector, const sector_index &index, double qx, double qz, terrain_point_data *data)
{
	// Floor is needed because a cast rounds toward zero: -0.5 belongs in cell 7, but would become
	// 0 and land in cell 8.
	const int cell = index_cell((int)std::floor(qz)) * index_cells + index_cell((int)std::floor(qx));
	for (std::uint32_t c = index.cell_start[cell]; c < index.cell_start[cell + 1]; c++)
	{
		const polygon_entry &e = index.polygons[index.cell_polygons[c]];
		if (qx < e.x0 || qx > e.x1 || qz < e.z0 || qz > e.z1)
			continue;
		const int polygon_type = terrain_type_information[e.type].polygon_type;
		if (polygon_type != POLYGON_TYPE_FAN && polygon_type != POLYGON_TYPE_STRIP)
			continue;
		const std::uint8_t *points = sector->point_references + e.references;
		// A polygon of n points has n - 2 triangles.
		for (int k = 0; k <= e.points - 3; k++)
		{
			int corners[3];
			triangle_points(sector, points, polygon_type, k, corners);
			if (triangle_holds_point(sector, corners, qx, qz))
			{
				// The first hit wins, so where polygons overlap the earlier in the cell's list
				// answers. The sector's column and row are left for the caller to record.
				data->sector = sector;
				data->polygon = &sector->polygons[e.descriptor];
				data->polygon_points = points;
				data->triangle = k;
				data->terrain_type = e.type;
				set_triangle_normal(sector, corners, &data->normal);
				return true;
			}
		}
	}
	return false;
}

[[noreturn]] void report_sector_off_map(float x, float z)
{
	report_fatal_error("Sector minimum terrain elevation off map: %f, %f", x, z);
}

terrain_3d_sector *get_sector_on_map(float x, float z)
{
	// The position is checked before the lookup, as the sector numbers are not range checked. Off
	// the map the program stops with a fatal error.
	if (!check_terrain_position_on_map(x, z))
		report_sector_off_map(x, z);
	int column, row;
	get_terrain_3d_sector(x, z, &column, &row);
	return get_terrain_3d_sector_record(column, row);
}

}  // namespace

void get_terrain_3d_triangle_points(const terrain_3d_sector *sector, const std::uint8_t *points, int polygon_type, int k, int corners[3])
{
	triangle_points(sector, points, polygon_type, k, corners);
}

void build_terrain_3d_search_index(void)
{
	// Drops any index built before, so that loading another terrain does not leak it. The old
	// sector count is needed for this and is replaced only afterwards.
	free_terrain_3d_search_index();
	indexed_sectors = terrain_3d_map.columns * terrain_3d_map.rows;
	sector_indices = static_cast<sector_index *>(allocate_memory((int)(sizeof(sector_index) * (std::size_t)(indexed_sectors > 0 ? indexed_sectors : 1))));
	for (int i = 0; i < indexed_sectors; i++)
		sector_indices[i] = {};
	for (int row = 0; row < terrain_3d_map.rows; row++)
		for (int column = 0; column < terrain_3d_map.columns; column++)
			build_sector_index(get_terrain_3d_sector_record(column, row), sector_indices[row * terrain_3d_map.columns + column]);
}

void free_terrain_3d_search_index(void)
{
	for (int i = 0; i < indexed_sectors; i++)
	{
		free_memory(sector_indices[i].polygons);
		free_memory(sector_indices[i].cell_polygons);
	}
	free_memory(sector_indices);
	// Clearing the pointer and the count lets a second call find no sectors to walk.
	sector_indices = nullptr;
	indexed_sectors = 0;
}

// A point at x = -100 also comes out as column 0, so callers that must tell it apart check the
// position first.
void get_terrain_3d_sector(float x, float z, int *column, int *row)
{
	*column = (int)(x * (1.0f / TERRAIN_3D_SECTOR_SIDE_LENGTH));
	*row = (int)(z * (1.0f / TERRAIN_3D_SECTOR_SIDE_LENGTH));
}

// Both borders count as on the map. A NaN fails the comparisons and counts as off it.
int check_terrain_position_on_map(float x, float z)
{
	return x >= 0.0f && x <= terrain_3d_map.maximum_x && z >= 0.0f && z <= terrain_3d_map.maximum_z;
}

float get_terrain_elevation(float x, float z, terrain_point_data *data)
{
	if (!check_terrain_position_on_map(x, z))
		report_fatal_error("Terrain elevation off map (x = %.2f, z = %.2f", x, z);
	int column, row;
	get_terrain_3d_sector(x, z, &column, &row);
	data = choose_point_data(data);
	terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	float height;

	// In these six sectors of map kind 2 the mesh is not consulted: the ground is flat at the
	// sector's minimum height, with no valid type and an upright normal.
	if (terrain_3d_map.map_kind == 2 && column >= 71 && column <= 72 && row >= 58 && row <= 60)
	{
		forget_cached_triangle(data);
		height = sector->minimum_height;
		data->height = height;
		return height;
	}

	// The mesh is stored about the sector's centre. For x = 5000 the column is 2, lx is 5000 -
	// 4096 - 1024 = -120, and qx is -1920 sixteenths.
	const float lx = x - (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH) - 1024.0f;
	const float lz = z - (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH) - 1024.0f;
	const double qx = lx * 16.0f, qz = lz * 16.0f;

	bool found = false;
	// The remembered triangle is tried only in its own sector, because its point indices mean
	// nothing in another.
	if (data->sector && data->x_sector == column && data->z_sector == row)
	{
		const int polygon_type = terrain_type_information[data->terrain_type].polygon_type;
		if (polygon_type != POLYGON_TYPE_FAN && polygon_type != POLYGON_TYPE_STRIP)
			report_fatal_error("Unknown polygon type in terrain elevation, sector: %d, %d", column, row);
		int corners[3];
		triangle_points(sector, data->polygon_points, polygon_type, data->triangle, corners);
		found = triangle_holds_point(sector, corners, qx, qz);
	}
	if (!found)
	{
		found = search_sector(sector, sector_indices[row * terrain_3d_map.columns + column], qx, qz, data);
		if (found)
		{
			data->x_sector = column;
			data->z_sector = row;
		}
	}

	if (found)
	{
		// Point triangle + 1 is a corner of the triangle in fans and in strips, odd or even, so no
		// corner order is needed here.
		const int p = get_terrain_3d_point_reference(sector, data->polygon_points, data->triangle + 1);
		const float px = (float)get_terrain_3d_point_x(sector, p) * (1.0f / 16.0f);
		const float pz = (float)get_terrain_3d_point_z(sector, p) * (1.0f / 16.0f);
		const float hp = decode_terrain_3d_height(get_terrain_3d_point_height_word(sector, p));
		const vec3d &n = data->normal;
		// Solves the triangle's plane for height at the point. With a normal of (0.6, 0.8, 0),
		// going 4 units along x lowers the ground by 0.6 * 4 / 0.8 = 3.
		height = hp - (n.x * (lx - px) + n.z * (lz - pz)) / n.y;
	}
	else
	{
		// No triangle holds the point, so the type becomes invalid and the normal upright along
		// with the fallback height.
		forget_cached_triangle(data);
		height = sector->maximum_height;
	}

	// Written as a negated range so that a NaN also becomes 0. A triangle seen edge-on from above
	// has n.y = 0, and the division can then give NaN or infinity.
	if (!(height >= -32000.0f && height <= 32000.0f))
		height = 0.0f;
	data->height = height;
	return height;
}

float get_terrain_point_data_elevation(terrain_point_data *data)
{
	return choose_point_data(data)->height;
}

// Points into the record itself, so the next query on that record changes what the caller sees.
vec3d *get_terrain_point_data_normal(terrain_point_data *data)
{
	return &choose_point_data(data)->normal;
}

int get_terrain_point_data_type(terrain_point_data *data)
{
	return choose_point_data(data)->terrain_type;
}

float get_terrain_elevation_and_normal(float x, float z, vec3d *normal, terrain_point_data *)
{
	// The query goes through the shared record, from which the normal is then copied.
	const float height = get_terrain_elevation(x, z, nullptr);
	if (normal)
		*normal = shared_point_data.normal;
	return height;
}

void get_terrain_normal(vec3d *normal, float x, float z)
{
	get_terrain_elevation(x, z, nullptr);
	*normal = shared_point_data.normal;
}

void clear_terrain_point_data(terrain_point_data *data)
{
	forget_cached_triangle(choose_point_data(data));
}

// Clears the shared record only. Records kept by callers also point into the terrain's data and
// need clear_terrain_point_data.
void invalidate_terrain_elevation_cache(void)
{
	forget_cached_triangle(&shared_point_data);
}

float get_terrain_3d_sector_minimum_elevation(float x, float z)
{
	return get_sector_on_map(x, z)->minimum_height;
}

float get_terrain_3d_sector_maximum_elevation(float x, float z)
{
	return get_sector_on_map(x, z)->maximum_height;
}

float get_terrain_3d_sector_centre_elevation(float x, float z)
{
	return get_sector_on_map(x, z)->centre_height;
}

void profile_terrain_elevation(int n)
{
	if (n <= 0)
		return;
	// With n = 4 the step is 512 units, which makes 16 queries a sector. The heights are dropped,
	// but the shared record is left at the last point queried.
	const float step = (float)TERRAIN_3D_SECTOR_SIDE_LENGTH / (float)n;
	for (int row = 0; row < terrain_3d_map.rows; row++)
	{
		for (int column = 0; column < terrain_3d_map.columns; column++)
		{
			const float x0 = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH), z0 = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH);
			for (float z = z0; z < z0 + TERRAIN_3D_SECTOR_SIDE_LENGTH; z += step)
				for (float x = x0; x < x0 + TERRAIN_3D_SECTOR_SIDE_LENGTH; x += step)
					if (check_terrain_position_on_map(x, z))
						get_terrain_elevation(x, z, nullptr);
		}
	}
}
