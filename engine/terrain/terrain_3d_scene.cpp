// Which sectors around the eye a frame draws, and how much clipping each needs.

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_elevation.h"

// Runs at the start of insert_terrain_3d_into_scene, before any sector is tested or inserted, so
// that the frame's nodes all share one set of type drawers and lit normals.
void prepare_terrain_3d_frame(void)
{
	update_terrain_3d_detail_fade();
	// The environment pointer may be null, which counts as no sensor view. The sensor view
	// installs drawing mode 0 whatever mode is set for the terrain types.
	const bool sensor = active_3d_environment && get_3d_visual_mode(active_3d_environment) == VISUAL_MODE_SENSOR;
	install_terrain_3d_type_drawers(sensor ? 0 : get_terrain_type_drawing_mode());
	light_terrain_3d_normals();
}

// Gives the square of sectors within the scan radius of the eye's sector, both ends included. Each
// end is clamped on its own, so an eye in column 2 with a radius of 5 gets columns 0 to 7, and an
// eye far off the map still gets the sectors along the nearest border.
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

// The dot product of the line from the eye to the sector's centre with row 2 of the attitude gives
// the distance along the view axis. It is negative for a centre behind the eye.
float get_terrain_3d_sector_centre_depth(int column, int row)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const viewpoint *vp = current_3d_viewpoint;
	// The product is the sector's corner and 1024 moves it to the middle: column 3 has its centre
	// at 3 * 2048 + 1024 = 7168.
	const float cx = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024), cz = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024);
	const vec3d d = {cx - vp->position.x, (float)sector->centre_height - vp->position.y, cz - vp->position.z};
	return d.x * vp->attitude[2][0] + d.y * vp->attitude[2][1] + d.z * vp->attitude[2][2];
}

// Tries a cheap test on the centre first, then the eight corners of the box. The centre depth is
// written even for a hidden sector.
int get_terrain_3d_sector_visibility(int column, int row, float *centre_depth)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const float z = get_terrain_3d_sector_centre_depth(column, row);
	*centre_depth = z;
	// A centre at depth -1500 with a radius of 1400 reaches only to -100, short of the near plane,
	// so the corners need no work.
	if (z + (float)sector->radius < clip_3d.near_distance)
		return TERRAIN_3D_SECTOR_HIDDEN;
	// the corners of the sector's box: hidden when all lie beyond one edge or plane
	const float x0 = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH), z0 = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH);
	// After the loop, all holds the bits common to the eight corners and any holds the bits set by
	// at least one. Corners lying beyond different edges leave all at 0, so such a box is kept
	// even if none of it shows.
	int all = 0xff, any = 0;
	for (int corner = 0; corner < 8; corner++)
	{
		// The three bits of the corner number choose the x side, the height and the z side: corner
		// 5 is far x, minimum height, far z.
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
	// Only screen edges are crossed here. With its centre 2048 or more ahead the sector gets the
	// edge clipping; at 1500 it gets the full clipping.
	return z >= 2048.0f ? TERRAIN_3D_SECTOR_EDGE_CLIPPED : TERRAIN_3D_SECTOR_CLIPPED;
}

// ---- the scene ----

namespace {

// A sector node's payload: its column, its row and the distance of its centre.
void set_sector_node(scene_node *node, int column, int row, float distance)
{
	node->payload.values[0] = (float)column;
	node->payload.values[1] = (float)row;
	node->payload.values[2] = distance;
}

// A tree node's colour, 0x00RRGGBB, kept exactly in a float of the payload.
void set_tree_node_colour(scene_node *node, int colour)
{
	// A float holds whole numbers exactly up to 16777216, and the largest colour, 0xFFFFFF, is
	// 16777215.
	node->payload.values[5] = (float)colour;
}

void draw_sector_node(scene_node *node, int clipping, int monochrome)
{
	draw_terrain_3d_sector((int)node->payload.values[0], (int)node->payload.values[1], clipping, monochrome);
}

// A node drawer receives nothing but the node, so each pair of clipping and monochrome has a
// function of its own. The scene picks one by node type and colour mode.
void draw_terrain_3d_sector_clipped(scene_node *node) { draw_sector_node(node, TERRAIN_3D_SECTOR_CLIPPED, 0); }
void draw_terrain_3d_sector_edge_clipped(scene_node *node) { draw_sector_node(node, TERRAIN_3D_SECTOR_EDGE_CLIPPED, 0); }
void draw_terrain_3d_sector_unclipped(scene_node *node) { draw_sector_node(node, TERRAIN_3D_SECTOR_UNCLIPPED, 0); }
void draw_terrain_3d_sector_clipped_monochrome(scene_node *node) { draw_sector_node(node, TERRAIN_3D_SECTOR_CLIPPED, 1); }
void draw_terrain_3d_sector_edge_clipped_monochrome(scene_node *node) { draw_sector_node(node, TERRAIN_3D_SECTOR_EDGE_CLIPPED, 1); }
void draw_terrain_3d_sector_unclipped_monochrome(scene_node *node) { draw_sector_node(node, TERRAIN_3D_SECTOR_UNCLIPPED, 1); }

// Rain turns to snow near sectors that hold the highland's altered land.
int check_terrain_3d_snowy_ground(float x, float z)
{
	if (!terrain_3d_map.loaded)
		return 0;
	// A position off the map is answered by the nearest point on the map's border, which keeps the
	// sector lookup in range.
	x = std::clamp(x, 0.0f, terrain_3d_map.maximum_x);
	z = std::clamp(z, 0.0f, terrain_3d_map.maximum_z);
	get_terrain_3d_sector_terrain_types(x, z);
	return terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_ALTERED_LAND2];
}

void insert_sector_node(int column, int row, int clipping, float depth)
{
	scene_node *node = allocate_3d_scene_node();
	// With no node to be had the sector's ground is left out of this frame, and the caller is not
	// told.
	if (!node)
		return;
	// Indexed by the clipping value, so the order must follow the TERRAIN_3D_SECTOR_ constants.
	// Hidden has no entry and must be filtered out by the caller.
	static const int node_types[NUM_TERRAIN_3D_SECTOR_CLIPPINGS] = {SCENE_NODE_TYPE_TERRAIN_SECTOR,
		SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED, SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED};
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const vec3d &eye = current_3d_viewpoint->position;
	node->type = node_types[clipping];
	// Ground adds 8192 to its depth, objects add 4096 and trees add nothing. At a centre depth of
	// 3000 the ground gets 11192 and the sector's objects 7096.
	node->depth = depth + 8192.0f;
	const float dx = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024) - eye.x;
	const float dz = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024) - eye.z;
	const float dy = (float)sector->centre_height - eye.y;
	// This is the straight distance from the eye, unlike the node's depth, which runs along the
	// view axis.
	set_sector_node(node, column, row, std::sqrt(dx * dx + dy * dy + dz * dz));
	insert_3d_scene_node_below_clouds(node);
}

// Trees fade out towards 1000 units; the far-visible ones show at full strength to 4000.
void insert_sector_trees(int column, int row)
{
	const terrain_3d_tree_data *tree;
	const int count = get_terrain_3d_sector_trees(column, row, &tree);
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const vec3d &eye = current_3d_viewpoint->position;
	for (int i = 0; i < count; i++, tree++)
	{
		// Tree offsets are counted from the sector's centre in 1/32 units, so a stored 320 stands
		// 10 units from it.
		const vec3d position = {(float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024) + (float)get_terrain_tree_x(tree) * (1.0f / 32.0f),
			get_terrain_tree_foot_height(tree),
			(float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024) + (float)get_terrain_tree_z(tree) * (1.0f / 32.0f)};
		const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
		// The limits below are squares, 4000 * 4000 and 1000 * 1000, so that rejected trees cost
		// no square root.
		const float d2 = dx * dx + dy * dy + dz * dz;
		float intensity;
		if (get_terrain_tree_far_visible(tree))
		{
			if (d2 >= 16000000.0f)
				continue;
			intensity = 255.0f;
		}
		else
		{
			if (d2 >= 1000000.0f)
				continue;
			// The slope is 255 / 1000: a tree 500 units away gets 127.5, and the value nears 0 at
			// the limit, so the tree does not vanish abruptly.
			intensity = 255.0f - std::sqrt(d2) * 0.255f;
		}
		scene_node *node = allocate_3d_scene_node();
		if (!node)
			return;
		// The sector has its own colour table of three bytes an entry, red first.
		const std::uint8_t *rgb = sector->colours + get_terrain_tree_colour_index(tree) * 3;
		node->type = SCENE_NODE_TYPE_TREE;
		node->depth = std::sqrt(d2);
		node->payload.values[0] = position.x;
		node->payload.values[1] = position.y;
		node->payload.values[2] = position.z;
		node->payload.values[3] = get_terrain_tree_height(tree);
		node->payload.values[4] = intensity;
		set_tree_node_colour(node, rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
		insert_translucent_3d_scene_node_below_clouds(node);
	}
}

// The sector's static objects, whether its ground shows or not.
void insert_sector_objects(int column, int row)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	const object_3d_scene_functions *f = get_object_3d_scene_functions();
	if (!sector->objects || !f)
		return;
	// All objects of a sector share one depth, taken from the sector's centre and not from their
	// own positions.
	const float depth = get_terrain_3d_sector_centre_depth(column, row) + 4096.0f;
	for (const terrain_3d_sector_object *o = sector->objects; o; o = o->next)
	{
		// The view position is worked out before visibility is asked for, here and in
		// draw_terrain_3d_tree. An object that answers 3 takes no node.
		f->get_view_position(o->object);
		if (f->get_visibility(o->object) == 3)
			continue;
		scene_node *node = allocate_3d_scene_node();
		if (!node)
			return;
		node->type = SCENE_NODE_TYPE_TERRAIN_SECTOR_OBJECT;
		node->depth = depth;
		node->payload.object.instance = o->object;
		insert_3d_scene_node_below_clouds(node);
	}
}

// Replaces the alpha bits and leaves the other flags alone. The value is not masked, so it must
// fit the field; tree intensities stay within 0 to 255.
void set_instance_translucency(object_3d_instance *instance, int value)
{
	instance->flags = (instance->flags & ~(std::uint32_t)INSTANCE_FLAG_ALPHA_MASK) | (std::uint32_t)value << INSTANCE_FLAG_ALPHA_SHIFT;
}

}  // namespace

// Ties each node type used by insert_sector_node to the drawers for its clipping, in colour and in
// monochrome. Trees have no monochrome drawer.
void register_terrain_3d_scene_functions(void)
{
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR, draw_terrain_3d_sector_clipped, draw_terrain_3d_sector_clipped_monochrome);
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED, draw_terrain_3d_sector_edge_clipped,
		draw_terrain_3d_sector_edge_clipped_monochrome);
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED, draw_terrain_3d_sector_unclipped, draw_terrain_3d_sector_unclipped_monochrome);
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_TREE, draw_terrain_3d_tree, nullptr);
	set_3d_precipitation_terrain_function(check_terrain_3d_snowy_ground);
}

void insert_terrain_3d_into_scene(void)
{
	prepare_terrain_3d_frame();
	int column1, row1, column2, row2;
	get_terrain_3d_sector_range(&column1, &row1, &column2, &row2);
	for (int row = row1; row <= row2; row++)
	{
		for (int column = column1; column <= column2; column++)
		{
			const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
			const terrain_3d_tree_data *trees;
			// A sector with neither ground nor trees skips the box test. One with trees alone is
			// still tested, but gets no ground node.
			if (sector->number_of_points > 0 || get_terrain_3d_sector_trees(column, row, &trees) > 0)
			{
				float depth;
				const int clipping = get_terrain_3d_sector_visibility(column, row, &depth);
				if (clipping != TERRAIN_3D_SECTOR_HIDDEN)
				{
					if (sector->number_of_points > 0)
						insert_sector_node(column, row, clipping, depth);
					insert_sector_trees(column, row);
				}
			}
			// Stands outside the box test because each object is checked for visibility by itself.
			insert_sector_objects(column, row);
		}
	}
}

int get_terrain_3d_tree_node_colour(const scene_node *node)
{
	return (int)node->payload.values[5];
}

// One shared instance serves for every tree, so position, scale and translucency are set afresh
// from the node before anything reads them.
void draw_terrain_3d_tree(scene_node *node)
{
	object_3d_instance *tree = terrain_3d_map.tree_object;
	const object_3d_scene_functions *f = get_object_3d_scene_functions();
	if (!tree || !f)
		return;
	const float size = node->payload.values[3];
	tree->position = {node->payload.values[0], node->payload.values[1], node->payload.values[2]};
	tree->scale = {size, size, size};
	const int translucency = (int)node->payload.values[4];
	set_instance_translucency(tree, translucency);
	f->get_view_position(tree);
	if (f->get_visibility(tree) == 3)
		return;
	if (object_3d_shadow_flag)
	{
		// The shadow is drawn at 65 percent of the tree's strength, 255 becoming 165, and the full
		// value is put back before the tree itself is drawn.
		set_instance_translucency(tree, (int)((float)translucency * 0.65f));
		f->draw_shadow(tree);
		set_instance_translucency(tree, translucency);
	}
	// The light colour is shared state: without the restore after drawing, later objects would
	// take this tree's tint.
	set_object_light_colour(get_terrain_3d_tree_node_colour(node));
	f->draw(tree, 0, 1);
	restore_object_light_colour();
}
