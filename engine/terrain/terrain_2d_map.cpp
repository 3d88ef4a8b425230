/*
 * Draws the terrain as a flat map by feeding the 3D sector drawer points that are already in
 * screen coordinates. The dimensions set first give a linear mapping from world to screen; drawing
 * then sets the render states, finds the sectors at the rectangle's two corners and draws the
 * block between them. Each sector's points go into the point arrays shared with the 3D terrain,
 * which the polygon drawer reads.
 */
#include "engine/terrain/terrain_2d_map.h"

#include <algorithm>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_frame.h"
#include "engine/d3d/d3d.h"
#include "engine/graphics/2d_draw.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_elevation.h"

namespace {

// World and screen rectangles with their centres; the scales are screen units per world unit.
// World x 0 to 4096 on screen 0 to 512 gives 0.125, so x 1024 lands at (1024 - 2048) x 0.125 + 256
// = 128.
struct map_mapping
{
	float x1, z1, x2, z2;
	float sx1, sy1, sx2, sy2;
	float centre_x, centre_z, screen_centre_x, screen_centre_y;
	float x_scale, z_scale;
};

map_mapping mapping;
int map_texture_flag = 1;

// Handed to the polygon drawer as its callback for choosing a terrain type. With textures off the
// type is still selected, but no texture is bound.
void select_map_type(int type)
{
	current_terrain_type = &terrain_type_information[type];
	if (map_texture_flag)
		set_d3d_texture(0, get_d3d_hardware_texture(current_terrain_type->texture));
}

void draw_map_sector(int column, int row)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	current_terrain_3d_sector = sector;
	// Points are stored in sixteenths from the sector's centre, hence the 1024: in column 1 a
	// stored x of 160 is 3072 + 10 = 3082.
	const float ox = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024), oz = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024);
	for (int i = 0; i < sector->number_of_points; i++)
	{
		const float x = ox + (float)get_terrain_3d_point_x(sector, i) / 16.0f;
		const float z = oz + (float)get_terrain_3d_point_z(sector, i) / 16.0f;
		object_3d_projected_point &p = projected_points[i];
		p.screen_x = (x - mapping.centre_x) * mapping.x_scale + mapping.screen_centre_x;
		p.screen_y = (z - mapping.centre_z) * mapping.z_scale + mapping.screen_centre_y;
		// The same depth for every point, with q its inverse, keeps perspective out of the map.
		p.z = 100.0f;
		p.q = 0.01f;
		view_points[i] = {p.screen_x, p.screen_y};
		point_outcodes[i] = (std::uint8_t)get_3d_screen_outcode(p.screen_x, p.screen_y);
		const std::uint8_t *c = sector->colours + sector->colour_indices[i] * 3;
		// The colour table holds red, green, blue; the record takes them in reverse order.
		terrain_point_records[i] = {c[2], c[1], c[0], 0, 255, 0, {0, 0}};
	}
	draw_terrain_3d_sector_polygons(sector, false, select_map_type);
	draw_terrain_3d_vertex_batches();
}

}  // namespace

// x1 and x2 must differ, and so must z1 and z2, because the scales divide by their differences.
void set_2d_terrain_map_dimensions(float x1, float z1, float x2, float z2, float sx1, float sy1, float sx2, float sy2)
{
	mapping = {x1, z1, x2, z2, sx1, sy1, sx2, sy2, (x1 + x2) * 0.5f, (z1 + z2) * 0.5f, (sx1 + sx2) * 0.5f, (sy1 + sy2) * 0.5f,
		(sx2 - sx1) / (x2 - x1), (sy2 - sy1) / (z2 - z1)};
}

void set_2d_terrain_map_texture_flag(int flag)
{
	map_texture_flag = flag;
}

void draw_2d_terrain_map(void)
{
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	suspend_d3d_fog();
	set_d3d_opaque_render_states();
	// Swapped corners make a scale negative and mirror the triangles; without culling both
	// windings are drawn.
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	if (map_texture_flag)
		set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	else
	{
		set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
		set_d3d_texture(0, nullptr);
	}
	set_d3d_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture(1, nullptr);

	// colours pass unchanged through the first normal's light
	terrain_light_table[0] = {1.0f, 1.0f, 1.0f, 0xffffff};
	set_viewport(mapping.sx1, mapping.sy1, mapping.sx2, mapping.sy2);

	int column1, row1, column2, row2;
	// Corners outside the map move to its edge, so the lookup stays in the grid: with 4 columns, x
	// 9000 becomes 8191.
	auto clamp_x = [](float x) { return std::clamp(x, 0.0f, terrain_3d_map.maximum_x); };
	auto clamp_z = [](float z) { return std::clamp(z, 0.0f, terrain_3d_map.maximum_z); };
	get_terrain_3d_sector(clamp_x(mapping.x1), clamp_z(mapping.z1), &column1, &row1);
	get_terrain_3d_sector(clamp_x(mapping.x2), clamp_z(mapping.z2), &column2, &row2);
	// The corners may come in either order: columns 5 to 3 are drawn as 5, 4, 3. The test after
	// each draw includes the last one and draws a single sector once.
	const int column_step = column2 >= column1 ? 1 : -1, row_step = row2 >= row1 ? 1 : -1;
	for (int row = row1;; row += row_step)
	{
		for (int column = column1;; column += column_step)
		{
			draw_map_sector(column, row);
			if (column == column2)
				break;
		}
		if (row == row2)
			break;
	}
	set_d3d_fog_render_states();
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
}
