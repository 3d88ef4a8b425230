#pragma once
// Drawing the terrain: the sectors around the eye go into the frame's scene lists; each
// sector drawn is transformed, lit by the frame's table of lit normals and fogged, then
// handed polygon by polygon to its type's drawers, which write the triangles into the
// device's batches. A second, translucent detail texture per type is collected in the
// terrain's own vertex batches and drawn when the type changes and at the sector's end.
//
// Application thread only, inside the 3D frame.

#include <cstdint>

#include "engine/d3d/d3d_vertex.h"
#include "engine/maths/maths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"

struct system_texture;
struct scene_node;

// ---- what the drawers read of the sector being drawn ----

// Per point of the sector: the lit colour, the detail layer's alpha (255 near the eye,
// 0 past the fade), the fog byte (255 none) and the point's shade (its normal's index).
struct terrain_point_record
{
	std::uint8_t blue, green, red, alpha;
	std::uint8_t fog;
	std::uint8_t normal_index;
	std::uint8_t spare[2];
};

// Per normal of the frame: its light factors (each at most 1.0) and, for the detail
// layer, the same as a colour word 0x00RRGGBB. The table is read by the point's shade
// (normal index), not by its terrain type: the factors come from the frame's lights
// falling on a normal, and a terrain type has no direction for a light to fall on, so a
// table by type could hold only one light level for all of a type's slopes. The point
// record's byte holds the normal index for that reason; the type colour of walls, roads
// and built-up areas is then shaded by the slope like the points' own colours.
struct terrain_light
{
	float red, green, blue;
	std::uint32_t colour;
};

extern vec3d terrain_3d_normals[TERRAIN_3D_NUMBER_OF_NORMALS];
extern terrain_light terrain_light_table[TERRAIN_3D_NUMBER_OF_NORMALS];
extern terrain_point_record terrain_point_records[TERRAIN_3D_MAX_SECTOR_POINTS];
extern const terrain_3d_sector *current_terrain_3d_sector;
extern const terrain_type_3d *current_terrain_type;
extern const std::uint8_t *current_terrain_3d_polygon_points;   // the polygon's point indices

// ---- the sectors ----

void set_terrain_3d_sector_scan_radius(int radius);
int get_terrain_3d_sector_scan_radius(void);
void set_terrain_3d_detail_fade_scale(float scale);
void initialise_terrain_3d(void);
void initialise_terrain_3d_normals(void);

// The table of lit normals for the frame: the ambient light and the frame's
// directional lights; factors are clamped above only.
void light_terrain_3d_normals(void);
// The detail layer's fade from the fog's start and end.
void update_terrain_3d_detail_fade(void);

enum terrain_3d_sector_clipping
{
	TERRAIN_3D_SECTOR_HIDDEN = -1,
	TERRAIN_3D_SECTOR_CLIPPED,        // near, far and the viewport's edges
	TERRAIN_3D_SECTOR_EDGE_CLIPPED,   // the viewport's edges only
	TERRAIN_3D_SECTOR_UNCLIPPED,      // wholly inside the view
	NUM_TERRAIN_3D_SECTOR_CLIPPINGS
};

extern const char *terrain_3d_sector_clipping_names[NUM_TERRAIN_3D_SECTOR_CLIPPINGS + 1];

// Once per frame before the sectors: the detail fade, the drawers for the drawing mode
// (the plain set in the tinted sensor views), the map kind's textures, the lit normals.
void prepare_terrain_3d_frame(void);
// The sectors within the scan radius of the eye's, held to the map.
void get_terrain_3d_sector_range(int *column1, int *row1, int *column2, int *row2);
// Whether a sector can be seen and the clipping it needs, by its bounding sphere against
// the near distance and the eight corners of its box; the view depth of its centre.
int get_terrain_3d_sector_visibility(int column, int row, float *centre_depth);

// Once per frame between the beginning and the end of the 3D frame, with the viewpoint
// set: the visible sectors go into the scene's lower opaque list as nodes of types 6
// (near, far or close clipping), 7 (edges only) and 8 (wholly inside), their depth the
// view depth of their centre plus 8192; the trees of the visible sectors near enough
// into the lower translucent list (type 12, by distance, their payload x, y, z, height,
// intensity and colour); each sector's static objects the instance drawing does not
// reject into the lower opaque list (type 5, the centre's depth plus 4096), whether the
// sector shows or not. What the node pool cannot give is not inserted.
void insert_terrain_3d_into_scene(void);
// The view depth of a sector's centre from the current viewpoint.
float get_terrain_3d_sector_centre_depth(int column, int row);
// A tree node's colour, 0x00RRGGBB.
int get_terrain_3d_tree_node_colour(const scene_node *node);
// The shared tree instance placed, scaled and faded as the node says, drawn in its colour.
void draw_terrain_3d_tree(scene_node *node);
// The sector nodes' drawers (the monochrome ones for the sensor views) and the terrain's
// answer to the precipitation: made once at start-up.
void register_terrain_3d_scene_functions(void);

// Draws one sector from the current viewpoint: the drawers' common work behind the
// scene node drawers.
void draw_terrain_3d_sector(int column, int row, int clipping, int monochrome);

// Hands each polygon of a transformed sector to its type's drawer, calling select_type
// as each type's run starts (the pending detail batches drawn first); unclipped sectors
// skip the outcode test; polygons of types without drawers are not drawn.
void draw_terrain_3d_sector_polygons(const terrain_3d_sector *sector, bool unclipped, void (*select_type)(int type));

// Point-light sector drawers the frame does not use.
void draw_terrain_3d_sector_point_lit(int column, int row);
// The same for a sector wholly inside the view: no per-point or per-polygon clipping.
void draw_terrain_3d_sector_point_lit_unclipped(int column, int row);

// ---- the detail batches ----

enum
{
	TERRAIN_3D_BATCH_VERTICES = 2048,
	TERRAIN_3D_BATCHES = 512,
};

void reset_terrain_3d_vertex_batches(void);
tl_vertex *get_terrain_3d_vertex_batch_vertices(void);
// Room for n more vertices and one more batch, drawing what is queued when there is none.
void make_room_in_terrain_3d_vertex_batches(int vertex_count);
void add_terrain_3d_vertex_fan_batch(int vertex_count, system_texture *texture);
void add_terrain_3d_vertex_strip_batch(int vertex_count, system_texture *texture);
void draw_terrain_3d_vertex_batches(void);
int get_terrain_3d_vertex_batch_count(void);

// ---- the polygon drawers' tests ----

// 0 when the polygon lies wholly beyond one edge or plane, else 1 with the OR stored.
int get_terrain_3d_polygon_outcodes_word(int point_count, const std::uint8_t *points, int *outcode_or);
int get_terrain_3d_polygon_outcodes_byte(int point_count, const std::uint8_t *points, int *outcode_or);
int get_terrain_3d_triangle_outcodes(int a, int b, int c, int *outcode_or);
int get_terrain_3d_polygon_second_layer_alpha_word(int point_count, const std::uint8_t *points);
int get_terrain_3d_polygon_second_layer_alpha_byte(int point_count, const std::uint8_t *points);

// Fills the drawer families of the type table's installation.
void initialise_terrain_3d_polygon_drawers(void);

// A second way to emit whole polygons: the current polygon's points (16-bit or 8-bit
// numbers) built into the polygon vertex buffer with the ground mapping and the points'
// colours (null below 3 points), the buffer drawn clipped as one polygon, and a clip
// vertex list emitted as one fan with its fog.
struct clip_vertex;
clip_vertex *build_terrain_3d_polygon_word(int point_count);
clip_vertex *build_terrain_3d_polygon_byte(int point_count);
void draw_terrain_3d_polygon_buffer(int point_count);
void draw_terrain_3d_clip_vertices_as_fan(const clip_vertex *list);
// For inspection: the edges of the current strip's triangles, and one edge between two
// transformed points, as black clipped lines.
void draw_terrain_3d_strip_outline(int point_count, int word);
void draw_terrain_3d_edge(int a, int b);
