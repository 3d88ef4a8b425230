// The campaign editor's map view: the zone's picture scrolled and magnified about the
// focus, or the terrain drawn from above, and over it the route network shown, the
// entities, the sector sides, the grid, the drag box, the focus and the pylons; the
// height and position under a resting pointer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "engine/3d/3d_frame.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_2d_map.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/ui/env2d.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/ai/route_network.h"
#include "source/entity/system/entity.h"
#include "source/options.h"
#include "source/aitool/aitool.h"
#include "source/planner/planner.h"

namespace
{
enum
{
	// The drawing code treats these as the area's last coordinates, so its update rectangle adds
	// one to both and spans 640 by 480.
	MAP_AREA_WIDTH = 639,
	MAP_AREA_HEIGHT = 479,
	// Serves two waits: how long the pointer must rest before a readout, and how long a readout
	// stands before it is renewed.
	HOVER_MILLISECONDS = 500,
	MAXIMUM_BLIT_STEP = 8,
	REDRAW_PASSES = 2,   // one for each buffer of the flip chain
};

const colour col_black = make_colour(0, 0, 0, 255);
const colour col_white = make_colour(255, 255, 255, 255);
const colour col_red = make_colour(255, 0, 0, 255);
const colour col_dark_red = make_colour(140, 0, 0, 255);
const colour col_dark_blue = make_colour(0, 0, 140, 255);
const colour col_sky_blue = make_colour(110, 170, 255, 255);
const colour col_magenta = make_colour(255, 0, 255, 255);
const colour col_cyan = make_colour(0, 255, 255, 255);
const colour col_green = make_colour(0, 200, 0, 255);
const colour col_yellow = make_colour(255, 255, 0, 255);
const colour col_slate_grey = make_colour(112, 128, 144, 255);

// the river link records' types
enum
{
	RIVER_TYPE_RIVER = 1,
	RIVER_TYPE_COASTAL_RIVER = 51,
	RIVER_TYPE_LAKE = 56,
};

// The part of the picture on show, as a rectangle in picture pixels with rows counted down from
// the top. set_up_editor_view fills it, and the drawing and coordinate functions read it, so it
// has to be up to date before they run. While right is not greater than left, no view has been
// worked out yet.
struct view_state
{
	float scale = 1.0f;        // map pixels per screen pixel
	int left = 0, top = 0, right = 0, bottom = 0;
};

view_state view;
paletted_image *colour_map, *height_map;
environment_2d *map_env;
// Updates still owed, counted down by editor_update_function. The first covers the map itself, the
// second the overlay and the controls.
int redraw_all_count, redraw_2d_count;
// Starting at -1 makes a first pointer position on the screen count as a movement, which starts
// the resting time.
int hover_mouse_x = -1, hover_mouse_y = -1;
std::uint32_t hover_moved_time, hover_readout_time;

int picture_width(void)
{
	// At least 1 even before a picture is loaded, so that width - 1 is a valid upper bound for the
	// clamps in set_up_editor_view.
	return std::max(editor.picture_width, 1);
}

int picture_height(void)
{
	return std::max(editor.picture_height, 1);
}

int magnification(void)
{
	// Equal zoom and zoom_base give 1, one screen pixel for one picture pixel. Two steps above the
	// base give 3, a threefold enlargement; three steps below give -2, two picture pixels for one
	// screen pixel.
	return editor.zoom - editor.zoom_base + 1;
}

paletted_image *shown_picture(void)
{
	return editor.map_2d_colour ? colour_map : height_map;
}

// Maps world coordinates onto the screen for the overlay. It reads the view as it stands, so
// set_up_editor_view has to run first, as draw_editor_map_area does.
void set_map_environment(void)
{
	if (!map_env)
		map_env = create_2d_environment();
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	// the window the picture was blitted into, so that drawn points lie on its pixels
	const float width = (float)(view.right - view.left) / view.scale, height = (float)(view.bottom - view.top) / view.scale;
	// The window starts at 1, 1 because the picture is blitted there. At scale 1 the view is 638
	// picture pixels wide, so the window runs from 1 to 639; another origin would shift the
	// overlay against the picture.
	set_2d_window(map_env, 1.0f, 1.0f, 1.0f + width, 1.0f + height);
	set_2d_extent(map_env, x1, z1, x2, z2);
	reset_2d_object_transform(map_env);
	set_2d_active_environment(map_env);
}

float pixels_to_world(float pixels)
{
	// Turns a size on the screen into world units, so that a mark keeps its size at different
	// zooms. With 250 units to a picture pixel and scale 2, 1.5 pixels become 750 units. The x
	// scale serves for both axes.
	return pixels * view.scale * editor.world_units_per_pixel_x;
}

void draw_square(float x, float z, float half, colour c)
{
	draw_2d_filled_rectangle(x - half, z - half, x + half, z + half, c);
}

void draw_outline(float x1, float z1, float x2, float z2, colour c)
{
	draw_2d_line(x1, z1, x2, z1, c);
	draw_2d_line(x2, z1, x2, z2, c);
	draw_2d_line(x2, z2, x1, z2, c);
	draw_2d_line(x1, z2, x1, z1, c);
}

bool in_view(float x, float z)
{
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	return x >= x1 && x <= x2 && z >= z1 && z <= z2;
}

void draw_node_number(int number, float x, float z, colour c)
{
	char text[16];
	std::snprintf(text, sizeof text, "%d", number);
	draw_2d_text(text, x, z, c);
}

int picked_node(int node)
{
	const aitool_route_picks &p = editor.picks;
	// The test for node >= 0 keeps a pick field that holds a negative number from matching a node.
	return node >= 0 && (node == p.link_first_node || node == p.splice_first_node || node == p.splice_second_node);
}

colour river_colour(int index, int type)
{
	// The index is the record's place in link_points, and the selected link's white goes before
	// the colour of its type. Plain rivers have no case of their own and share magenta with
	// unlisted types.
	if (index == editor.picks.selected_river_link)
		return col_white;
	switch (type)
	{
	case RIVER_TYPE_LAKE:
		return col_cyan;
	case RIVER_TYPE_COASTAL_RIVER:
		return col_green;
	default:
		return col_magenta;
	}
}

// Draws in three steps: links with recorded points as polylines, then nodes with straight lines
// for the links that have no record, then the additions not yet among the nodes. The first step
// has to come first because it fills the set that the second consults.
void draw_network(const route_network &network, int shown)
{
	const colour node_colour = shown == AITOOL_NETWORK_AIR ? col_magenta : col_dark_blue;
	const float unit = pixels_to_world(1.5f);
	// Half size of the large marks in world units: 2000 divided by the zoom, so zoom 10 gives 200,
	// but not less than unit. The inner max keeps a zoom of zero from dividing.
	const float big = std::max(unit, 2000.0f / (float)std::max(editor.zoom, 1));
	float vx1, vz1, vx2, vz2;
	get_editor_view_world_rectangle(&vx1, &vz1, &vx2, &vz2);

	// links that follow recorded points
	std::set<std::pair<int, int>> recorded;
	for (std::size_t i = 0; i < network.link_points.size(); i++)
	{
		const route_link_points &record = network.link_points[i];
		// Stored with the smaller node first, because the node loop looks pairs up that way. A
		// record from 7 to 3 is kept as 3, 7 and found when node 3 reaches its link to 7.
		recorded.insert({std::min(record.from, record.to), std::max(record.from, record.to)});
		const colour c = shown == AITOOL_NETWORK_RIVER ? river_colour((int)i, record.third) : col_dark_blue;
		// Starts at 1 because a segment needs a previous point. A record with fewer than two
		// points draws no segment, yet its pair still counts as recorded and gets no straight line
		// either.
		for (std::size_t k = 1; k < record.points.size(); k++)
		{
			const vec3d &a = record.points[k - 1], &b = record.points[k];
			if (in_view(a.x, a.z) || in_view(b.x, b.z))
				draw_2d_line(a.x, a.z, b.x, b.z, c);
		}
		if (shown == AITOOL_NETWORK_RIVER)
			for (const vec3d &p : record.points)
				if (in_view(p.x, p.z))
					draw_square(p.x, p.z, unit * 0.5f, col_white);
	}

	// The shorter of the two lists sets the limit, so that an index below count is valid in both.
	const int count = (int)std::min(network.nodes.size(), network.positions.size());
	for (int n = 0; n < count; n++)
	{
		const vec3d &p = network.positions[n];
		const route_node &node = network.nodes[n];
		bool shown_node = in_view(p.x, p.z);
		// a river node a little outside the view is still drawn with its links
		if (shown == AITOOL_NETWORK_RIVER)
			shown_node = p.x > vx1 * 0.5f && p.x < vx2 * 2.0f && p.z > vz1 * 0.5f && p.z < vz2 * 2.0f;
		const int links = std::min(get_route_node_link_count(&node), (int)node.links.size());
		for (int k = 0; k < links; k++)
		{
			const int other = get_route_link_node(&node.links[k]);
			// A link held by both of its nodes is drawn once, from the lower number. The test also
			// drops negative targets, since n starts at 0, and targets beyond count, which have no
			// position here.
			if (other <= n || other >= count || recorded.count({n, other}))
				continue;
			const vec3d &q = network.positions[other];
			if (shown_node || in_view(q.x, q.z))
				draw_2d_line(p.x, p.z, q.x, q.z, shown == AITOOL_NETWORK_RIVER ? col_magenta : node_colour);
		}
		// This comes after the links, so that a node outside the view can still draw its line to a
		// neighbour inside it.
		if (!shown_node)
			continue;
		const bool large = shown == AITOOL_NETWORK_SEA || shown == AITOOL_NETWORK_AIR;
		if (large && picked_node(n))
			draw_square(p.x, p.z, big * 1.5f, col_dark_red);
		else
			draw_square(p.x, p.z, large ? big * 0.5f : unit, node_colour);
		draw_node_number(n, p.x, p.z, node_colour);
	}

	// Additions carry an id instead of an index. A link target below count is an existing node and
	// gives its position directly; another target is sought among the additions by id, and the
	// link is passed over when no addition has it.
	for (const route_node_addition &added : network.additions)
	{
		draw_square(added.x, added.z, unit, node_colour);
		for (const route_link &link : added.links)
		{
			const int other = get_route_link_node(&link);
			float ox = 0.0f, oz = 0.0f;
			if (other >= 0 && other < count)
			{
				ox = network.positions[other].x;
				oz = network.positions[other].z;
			}
			else
			{
				const auto found = std::find_if(network.additions.begin(), network.additions.end(),
					[other](const route_node_addition &a) { return a.id == other; });
				if (found == network.additions.end())
					continue;
				ox = found->x;
				oz = found->z;
			}
			draw_2d_line(added.x, added.z, ox, oz, node_colour);
		}
	}
}

void draw_shown_network(void)
{
	switch (editor.display.network)
	{
	case AITOOL_NETWORK_ROAD:
		draw_network(road_network, AITOOL_NETWORK_ROAD);
		break;
	case AITOOL_NETWORK_SEA:
		draw_network(sea_network, AITOOL_NETWORK_SEA);
		break;
	case AITOOL_NETWORK_AIR:
		draw_network(air_network, AITOOL_NETWORK_AIR);
		break;
	case AITOOL_NETWORK_RIVER:
		draw_network(river_network, AITOOL_NETWORK_RIVER);
		break;
	}
}

bool selected(entity *en)
{
	// The last index is inclusive, so an empty selection still compares slot 0, whose null cannot
	// equal a live entity.
	for (int i = 0; i <= editor.selection_last && i < AITOOL_SELECTION_SIZE; i++)
		if (editor.selection[i] == en)
			return true;
	return false;
}

// The routes in and out of a keysite's landings.
void draw_keysite_routes(entity *keysite)
{
	for (entity *landing = get_local_entity_first_child(keysite, LIST_TYPE_LANDING_SITE); landing;
		landing = get_local_entity_child_succ(landing, LIST_TYPE_LANDING_SITE))
		for (entity *task = get_local_entity_first_child(landing, LIST_TYPE_GENERIC_TASK); task;
			task = get_local_entity_child_succ(task, LIST_TYPE_GENERIC_TASK))
			for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
				draw_map_waypoint(w);
}

void draw_entities(void)
{
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		draw_local_entity_on_map(en);
		if (get_local_entity_type(en) == ENTITY_TYPE_KEYSITE)
			draw_keysite_routes(en);
		if (!selected(en))
			continue;
		// The marker is sized in world units, so it grows on the screen as the map is magnified,
		// unlike the small route nodes.
		if (vec3d *p = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION))
		{
			draw_2d_circle(p->x, p->z, 50.0f, col_yellow);
			draw_2d_line(p->x - 25.0f, p->z, p->x + 25.0f, p->z, col_yellow);
			draw_2d_line(p->x, p->z - 25.0f, p->x, p->z + 25.0f, col_yellow);
		}
	}
}

void draw_sectors(void)
{
	// The side is a divisor below, so a world without sectors has to leave here.
	if (world_sector_side <= 0)
		return;
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	const int side = world_sector_side;
	// Turns the view's edges into sector indices. With sectors of 10000 units, an edge at 25000
	// falls in column 2. The clamp keeps an edge on or past the map's border from giving an index
	// outside the sector table.
	const int column1 = std::clamp((int)x1 / side, 0, num_map_x_sectors - 1), column2 = std::clamp((int)x2 / side, 0, num_map_x_sectors - 1);
	const int row1 = std::clamp((int)z1 / side, 0, num_map_z_sectors - 1), row2 = std::clamp((int)z2 / side, 0, num_map_z_sectors - 1);
	for (int z = row1; z <= row2; z++)
		for (int x = column1; x <= column2; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				continue;
			const int owner = get_local_entity_int_value(sector, INT_TYPE_SIDE);
			const colour c = owner == 1 ? col_sky_blue : owner == 2 ? col_red : col_slate_grey;
			float sx1, sz1, sx2, sz2;
			get_editor_sector_square(x, z, &sx1, &sz1, &sx2, &sz2);
			draw_outline(sx1, sz1, sx2, sz2, c);
		}
}

void draw_grid(void)
{
	// The pitch and its text are stored before the test below, so the panel shows the value even
	// when no line is drawn.
	const float pitch = get_editor_grid_pitch();
	editor.grid_pitch = pitch;
	char text[32];
	std::snprintf(text, sizeof text, "%.0f", pitch);
	set_editor_grid_text(text);
	// Written as a negated comparison so that a pitch that is not a number is refused too. A pitch
	// of zero or less would keep the loops below from ending.
	if (!(pitch > 1.0f))
		return;
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	// Starts on the multiple of the pitch at or before the view's edge, so the lines stay fixed to
	// the world while the view scrolls. From 2300 with a pitch of 1000 the first line is at 2000.
	for (float x = std::floor(x1 / pitch) * pitch; x <= x2; x += pitch)
		draw_2d_line(x, z1, x, z2, col_slate_grey);
	for (float z = std::floor(z1 / pitch) * pitch; z <= z2; z += pitch)
		draw_2d_line(x1, z, x2, z, col_slate_grey);
}

void draw_pylons(void)
{
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == ENTITY_TYPE_PYLON)
			if (vec3d *p = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION))
				draw_2d_circle(p->x, p->z, 50.0f, col_yellow);
}

// Draws in order from the network up to the pylons, later items lying over earlier ones. The
// active 2D environment is saved and put back, and the viewport is narrowed by one pixel at the
// edges for the drawing and then widened again.
void draw_overlay(void)
{
	environment_2d *previous = get_2d_active_environment();
	set_map_environment();
	set_viewport(1.0f, 1.0f, (float)MAP_AREA_WIDTH - 1.0f, (float)MAP_AREA_HEIGHT - 1.0f);
	draw_shown_network();
	if (editor.display.entities)
		draw_entities();
	if (editor.display.sectors)
		draw_sectors();
	if (editor.display.grid)
		draw_grid();
	if (editor.display.drag_box)
		draw_outline(editor.drag_box_corner_a.x, editor.drag_box_corner_a.z, editor.drag_box_corner_b.x, editor.drag_box_corner_b.z, col_red);
	// The focus counts z from the top of the picture, whereas the overlay uses world z, which
	// grows upwards; hence the subtraction. The radius shrinks with the zoom, 500 units at zoom
	// 10.
	if (editor.display.focus_marker)
		draw_2d_circle(editor.focus_x, maximum_map_z - editor.focus_z, 5000.0f / (float)std::max(editor.zoom, 1), col_black);
	if (editor.display.pylons)
		draw_pylons();
	set_viewport(0.0f, 0.0f, (float)MAP_AREA_WIDTH, (float)MAP_AREA_HEIGHT);
	if (previous)
		set_2d_active_environment(previous);
}

// Draws the terrain into the same screen window the picture would fill, so that the overlay fits
// both kinds of map.
void draw_3d_map(void)
{
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	const float width = (float)(view.right - view.left) / view.scale, height = (float)(view.bottom - view.top) / view.scale;
	// the top of the area is the world's larger z
	set_2d_terrain_map_dimensions(x1, z2, x2, z1, 1.0f, 1.0f, 1.0f + width, 1.0f + height);
	for (int pass = 0; pass < REDRAW_PASSES; pass++)
	{
		// When a frame cannot begin, the remaining passes are given up as well.
		if (!begin_3d_frame())
			return;
		draw_2d_terrain_map();
		end_3d_frame();
		// both buffers of the flip chain hold the map
		if (pass == 0)
			flip_screen();
	}
}
}

// ---- the pictures and the scale ----

void release_editor_map_pictures(void)
{
	// The pointers are set to null afterwards, because load_editor_map_pictures calls this before
	// each load and would otherwise destroy the same pictures twice.
	destroy_paletted_image(colour_map);
	destroy_paletted_image(height_map);
	colour_map = height_map = nullptr;
}

void load_editor_map_pictures(const char *directory)
{
	release_editor_map_pictures();
	const std::string colour_path = std::string(directory) + "\\graphics\\size_3.tga";
	const std::string height_path = std::string(directory) + "\\graphics\\height.tga";
	colour_map = load_paletted_tga_image(colour_path.c_str());
	if (!colour_map)
		report_fatal_error("Error opening file for reading: %s", colour_path.c_str());
	height_map = load_paletted_tga_image(height_path.c_str());
	if (!height_map)
		report_fatal_error("Error opening file for reading: %s", height_path.c_str());
	// The world scale comes from the colour picture alone, and the height picture is shown through
	// the same view rectangle.
	set_editor_world_scale(get_paletted_image_width(colour_map), get_paletted_image_height(colour_map));
}

void set_editor_world_scale(int width, int height)
{
	editor.picture_width = std::max(width, 1);
	editor.picture_height = std::max(height, 1);
	// The world's extent divided by the picture's size: 256000 units across 1024 pixels give 250
	// units to a pixel. The sizes were raised to at least 1 above, so the division is valid.
	editor.world_units_per_pixel_x = (maximum_map_x - minimum_map_x) / (float)editor.picture_width;
	editor.world_units_per_pixel_z = (maximum_map_z - minimum_map_z) / (float)editor.picture_height;
}

// ---- the view ----

float get_editor_zoom_scale(void)
{
	// Picture pixels per screen pixel: magnification 4 gives 0.25 and -3 gives 3. The values 1, 0
	// and -1 all give 1.
	const int e = magnification();
	if (e >= 1)
		return 1.0f / (float)e;
	if (e < 0)
		return (float)-e;
	return 1.0f;
}

void get_editor_world_motion(float dx, float dy, float *world_dx, float *world_dz)
{
	// Screen y grows downwards and world z upwards, so dy changes sign. With 250 units to a pixel
	// and scale 0.5, moving 10 pixels down gives -1250 in z.
	const float s = get_editor_zoom_scale();
	*world_dx = dx * editor.world_units_per_pixel_x * s;
	*world_dz = -dy * editor.world_units_per_pixel_z * s;
}

void set_up_editor_view(void)
{
	// magnification 0 keeps the view as it was
	if (magnification() == 0 && view.right > view.left)
		return;
	view.scale = get_editor_zoom_scale();
	const int width = picture_width(), height = picture_height();
	// Half the view in picture pixels, rounded before it is halved. At scale 0.25, 639 becomes
	// 159.75, then 160, then 80.
	const int half_width = (int)std::lround((float)MAP_AREA_WIDTH * view.scale) / 2;
	const int half_height = (int)std::lround((float)MAP_AREA_HEIGHT * view.scale) / 2;
	// A scale of 1 stands in until set_editor_world_scale has run, so the focus is not divided by
	// zero.
	const float upx = editor.world_units_per_pixel_x > 0.0f ? editor.world_units_per_pixel_x : 1.0f;
	const float upz = editor.world_units_per_pixel_z > 0.0f ? editor.world_units_per_pixel_z : 1.0f;
	int centre_x = (int)std::lround(editor.focus_x / upx), centre_y = (int)std::lround(editor.focus_z / upz);
	// near the picture's edge the view stops; a view wider than the picture stays centred
	centre_x = half_width + 1 <= width - half_width - 1 ? std::clamp(centre_x, half_width + 1, width - half_width - 1) : width / 2;
	centre_y = half_height + 1 <= height - half_height - 1 ? std::clamp(centre_y, half_height + 1, height - half_height - 1) : height / 2;
	// Clamping matters when the view is wider than the picture. At scale 1, a picture 400 wide has
	// its centre at 200, and -119 to 519 is cut to 0 to 399.
	view.left = std::clamp(centre_x - half_width, 0, width - 1);
	view.right = std::clamp(centre_x + half_width, 0, width - 1);
	view.top = std::clamp(centre_y - half_height, 0, height - 1);
	view.bottom = std::clamp(centre_y + half_height, 0, height - 1);
	// Keeps the rectangle at least one pixel wide, so the view is not empty for the code that maps
	// it to the screen.
	if (view.right <= view.left)
		view.right = view.left + 1;
	if (view.bottom <= view.top)
		view.bottom = view.top + 1;
}

void get_editor_view_world_rectangle(float *x1, float *z1, float *x2, float *z2)
{
	// Rows count down while z counts up, so the bottom row gives the smaller z. In a picture 1000
	// high, rows 100 to 300 cover z from 700 to 900 times the pixel's height in units.
	const float upx = editor.world_units_per_pixel_x, upz = editor.world_units_per_pixel_z;
	*x1 = (float)view.left * upx;
	*x2 = (float)view.right * upx;
	*z1 = (float)(picture_height() - view.bottom) * upz;
	*z2 = (float)(picture_height() - view.top) * upz;
}

void get_editor_map_world_position(float sx, float sy, float *x, float *z)
{
	// Brings the view up to date first, so callers need not. The 1 taken off the screen position
	// is the blit's origin: with left at 200 and scale 0.5, sx of 101 is picture column 250.
	set_up_editor_view();
	*x = ((float)view.left + (sx - 1.0f) * view.scale) * editor.world_units_per_pixel_x;
	*z = ((float)picture_height() - ((float)view.top + (sy - 1.0f) * view.scale)) * editor.world_units_per_pixel_z;
}

float get_editor_grid_pitch(void)
{
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	// A pitch from the command line goes before the default, a fifth of the view's width. The
	// doubling below ends once the lines fit the limit; a pitch of 1 or less counts as no lines
	// and is returned unchanged.
	float pitch = command_line.command_line_aitool_grid_pitch != 0.0f ? command_line.command_line_aitool_grid_pitch : (x2 - x1) / 5.0f;
	// a tiny pitch would draw a line for every few metres of the view
	while (pitch > 0.0f && count_editor_grid_lines(pitch) > AITOOL_MAXIMUM_GRID_LINES)
		pitch *= 2.0f;
	return pitch;
}

int count_editor_grid_lines(float pitch)
{
	if (!(pitch > 1.0f))
		return 0;
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	// Counts the lines draw_grid would draw, both edges included: from 2300 to 7100 with a pitch
	// of 1000 it is 7 - 2 + 1 = 6. Doubles and the cap of 1e9 keep the result within an int.
	const double columns = std::floor((double)x2 / pitch) - std::floor((double)x1 / pitch) + 1.0;
	const double rows = std::floor((double)z2 / pitch) - std::floor((double)z1 / pitch) + 1.0;
	return (int)std::min(columns + rows, 1e9);
}

// ---- redraws ----

void request_editor_redraw(int all)
{
	// A nonzero argument asks for the full number of passes. Zero does not ask for one; it takes
	// one off the count, stopping at zero. The overlay's count is treated the same way, since a
	// redrawn map covers the overlay.
	if (all)
		redraw_all_count = REDRAW_PASSES;
	else
		redraw_all_count = std::max(redraw_all_count - 1, 0);
	request_editor_overlay_redraw(all);
}

void request_editor_overlay_redraw(int all)
{
	if (all)
		redraw_2d_count = REDRAW_PASSES;
	else
		redraw_2d_count = std::max(redraw_2d_count - 1, 0);
}

int editor_redraw_test(int)
{
	// Nonzero while either count is still owed; the argument is not used.
	return std::max(redraw_all_count, redraw_2d_count);
}

void editor_update_function(void)
{
	if (redraw_all_count)
	{
		// The terrain is drawn here, before the controls are marked for redrawing. The flat
		// picture needs nothing at this point, since draw_editor_map_area blits it.
		if (editor.map_3d)
		{
			set_up_editor_view();
			draw_3d_map();
		}
		redraw_all_count--;
	}
	if (redraw_2d_count)
	{
		redraw_2d_count--;
		if (ui_object *area = get_editor_map_area())
			set_ui_object_redraw(area, 1);
		if (editor_screen)
			set_ui_object_redraw(editor_screen, 1);
	}
	// Runs on each update, redraw or not, because it measures how long the pointer rests.
	update_editor_hover_readout();
}

void draw_editor_map_area(ui_object *)
{
	// The area is drawn in screen coordinates from 0, 0, so the UI's origin is kept here and
	// restored at the end for the controls drawn afterwards.
	const float origin_x = ui_draw_origin_x, origin_y = ui_draw_origin_y;
	set_ui_draw_origin(0.0f, 0.0f);
	set_up_editor_view();
	// With the terrain view on, the background is left alone; filling it would wipe out what
	// draw_3d_map has drawn.
	if (!editor.map_3d)
	{
		set_viewport(0.0f, 0.0f, (float)MAP_AREA_WIDTH, (float)MAP_AREA_HEIGHT);
		fill_viewport(col_black);
		const int e = magnification();
		if (e != 0)
			blit_paletted_image_scaled(shown_picture(), view.left, view.top, 1, 1, MAP_AREA_WIDTH - 1, MAP_AREA_HEIGHT - 1,
				std::clamp(e, -(int)MAXIMUM_BLIT_STEP, (int)MAXIMUM_BLIT_STEP));
	}
	draw_overlay();
	add_ui_update_rectangle(0, 0, MAP_AREA_WIDTH + 1, MAP_AREA_HEIGHT + 1);
	set_ui_draw_origin(origin_x, origin_y);
}

void update_editor_hover_readout(void)
{
	const std::uint32_t now = get_system_milliseconds();
	const int mx = get_mouse_x(), my = get_mouse_y();
	// A movement restarts the resting time and ends the call, so no terrain is looked up while the
	// pointer travels.
	if (mx != hover_mouse_x || my != hover_mouse_y)
	{
		hover_mouse_x = mx;
		hover_mouse_y = my;
		hover_moved_time = now;
		return;
	}
	// The times are unsigned, so the differences stay right when the millisecond clock wraps round
	// to zero.
	if (!editor.display.hover_readout || now - hover_moved_time < HOVER_MILLISECONDS || now - hover_readout_time < HOVER_MILLISECONDS)
		return;
	ui_object *area = get_editor_map_area();
	// The readout needs the editor's screen on top and the map area itself under the pointer, so a
	// control or another screen over the map holds it back.
	if (!area || !editor_screen || get_ui_top_screen() != editor_screen || get_ui_object_under_mouse(editor_screen, mx, my) != area)
		return;
	hover_readout_time = now;
	float x, z;
	get_editor_map_world_position((float)mx - get_ui_object_x(area), (float)my - get_ui_object_y(area), &x, &z);
	vec3d p = {x, 0.0f, z};
	// The pointer can rest where the view reaches past the picture, so the position is brought
	// onto the map before the elevation is read there.
	bound_position_to_map_area(&p);
	char altitude[32], position[48];
	std::snprintf(altitude, sizeof altitude, "Alt : %0.1f", get_terrain_elevation(p.x, p.z, nullptr));
	std::snprintf(position, sizeof position, "%.0f, %.0f", p.x, p.z);
	set_editor_title_readouts(altitude, position);
	editor.display.focus_marker = 0;
}
