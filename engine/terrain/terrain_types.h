#pragma once
// Terrain types: the enumeration with its names, the type table (textures, texture
// scales, flat colours, drawers and polygon kind) with its defaults and its variants by
// map kind, and the installation of the polygon drawers.

#include <cstdint>

struct system_texture;

enum terrain_types
{
	TERRAIN_TYPE_INVALID,
	TERRAIN_TYPE_RIVER,
	TERRAIN_TYPE_RESERVOIR,
	TERRAIN_TYPE_TRENCH,
	TERRAIN_TYPE_RIVER_BANK,
	TERRAIN_TYPE_TRENCH_SIDE_X,
	TERRAIN_TYPE_TRENCH_SIDE_Z,
	TERRAIN_TYPE_SEA,
	TERRAIN_TYPE_BEACH,
	TERRAIN_TYPE_LAND,
	TERRAIN_TYPE_FIELD1,
	TERRAIN_TYPE_FIELD2,
	TERRAIN_TYPE_FIELD3,
	TERRAIN_TYPE_FIELD4,
	TERRAIN_TYPE_FIELD5,
	TERRAIN_TYPE_FIELD6,
	TERRAIN_TYPE_FIELD7,
	TERRAIN_TYPE_FIELD8,
	TERRAIN_TYPE_FIELD9,
	TERRAIN_TYPE_FIELD10,
	TERRAIN_TYPE_FIELD11,
	TERRAIN_TYPE_ALTERED_LAND1,
	TERRAIN_TYPE_ALTERED_LAND2,
	TERRAIN_TYPE_ALTERED_LAND3,
	TERRAIN_TYPE_FOREST_FLOOR,
	TERRAIN_TYPE_ROAD_BANK,
	TERRAIN_TYPE_RAIL_BANK,
	TERRAIN_TYPE_HEDGE_SIDE_X,
	TERRAIN_TYPE_HEDGE_SIDE_Z,
	TERRAIN_TYPE_WALL_SIDE_X,
	TERRAIN_TYPE_WALL_SIDE_Z,
	TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X,
	TERRAIN_TYPE_FOREST_SIDE_BOTTOM_Z,
	TERRAIN_TYPE_FOREST_SIDE_MID_X,
	TERRAIN_TYPE_FOREST_SIDE_MID_Z,
	TERRAIN_TYPE_FOREST_SIDE_TOP_X,
	TERRAIN_TYPE_FOREST_SIDE_TOP_Z,
	TERRAIN_TYPE_BUILT_UP_AREA1,
	TERRAIN_TYPE_BUILT_UP_AREA2,
	TERRAIN_TYPE_BUILT_UP_AREA3,
	TERRAIN_TYPE_BUILT_UP_AREA4,
	TERRAIN_TYPE_ROAD,
	TERRAIN_TYPE_TRACK,
	TERRAIN_TYPE_RAIL,
	TERRAIN_TYPE_WALL_TOP,
	TERRAIN_TYPE_HEDGE_TOP,
	TERRAIN_TYPE_FOREST_TOP,
	TEMP_TERRAIN_TYPE_FRINGE,
	TEMP_TERRAIN_TYPE_POWER_LINE,
	TEMP_TERRAIN_TYPE_TELEPHONE_LINE,
	TEMP_TERRAIN_TYPE_SEA_BANK,
	TEMP_TERRAIN_TYPE_COASTAL_RIVER,
	TEMP_TERRAIN_TYPE_BEACH_MID,
	TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK3,
	TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK5,
	TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK7,
	TEMP_TERRAIN_TYPE_LAKE,
	TEMP_TERRAIN_TYPE_FOREST_SIDE_X,
	TEMP_TERRAIN_TYPE_FOREST_SIDE_Z,
	TERRAIN_TYPE_LAST
};

struct terrain_type_name
{
	int type;
	const char *name;
};

// (value, name) in value order, TERRAIN_TYPE_LAST included.
extern const terrain_type_name terrain_type_names[TERRAIN_TYPE_LAST + 1];

// A value outside the table gives "TERRAIN_TYPE_INVALID".
const char *get_terrain_type_name(int type);

// How a polygon's point list is read.
enum terrain_polygon_types
{
	POLYGON_TYPE_FAN,      // a fan around the polygon's first point
	POLYGON_TYPE_STRIP,    // a strip, every triangle facing the same way
	POLYGON_TYPE_UNUSED,   // neither drawn nor searched
	NUM_POLYGON_TYPES
};

extern const char *terrain_polygon_type_names[NUM_POLYGON_TYPES + 1];

// A drawer draws the current polygon of the sector being drawn; its argument is the
// polygon's point count.
using terrain_polygon_drawer = void (*)(int number_of_points);

struct terrain_type_3d
{
	int installed;                     // drawers set
	system_texture *texture;
	system_texture *texture2;          // the detail texture (entry 0 when none)
	std::uint8_t red, green, blue, spare;
	float texture_scale;               // 1/16 over the texture's repeat length
	float height_texture_scale;        // 1 over its repeat height
	float texture2_scale;
	float height_texture2_scale;
	terrain_polygon_drawer clipped_word;
	terrain_polygon_drawer clipped_byte;
	terrain_polygon_drawer unclipped_word;
	terrain_polygon_drawer unclipped_byte;
	int polygon_type;                  // terrain_polygon_types
};

extern terrain_type_3d terrain_type_information[TERRAIN_TYPE_LAST];

// Filled by get_terrain_3d_sector_terrain_types: 1 for each type a sector's runs start.
extern int terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_LAST];

// Sizes of 0.0 count as 1.0. The fourth argument is not used.
void set_terrain_3d_type_textures(int type, int texture_index, int texture2_index, int unused,
	float texture_size, float texture_height_size, float texture2_size, float texture2_height_size,
	int red, int green, int blue);
void set_terrain_3d_type_texture_pair(int type, int texture_index, int texture2_index);
void set_terrain_3d_type_drawers(int type, int polygon_type, terrain_polygon_drawer clipped_word,
	terrain_polygon_drawer clipped_byte, terrain_polygon_drawer unclipped_word, terrain_polygon_drawer unclipped_byte);

void initialise_terrain_3d_type_textures(void);
// A further set the game does not call: built-up areas on textures 1020 to 1017 at size
// 512 in greys 255, 228, 200 and 180, and the road in black.
void set_terrain_3d_alternate_type_textures(void);
// Rows 1 to 58 all take one first texture (the game does not call it either).
void set_terrain_3d_types_first_texture(int texture_index);

// The texture variant of the loaded map's kind (2, 3 or 4; other kinds keep the
// defaults), with the sensor view's built-up textures while the visual mode is 2.
void set_terrain_3d_map_kind_textures(void);

// The detail set when flag is non-zero and the device modulates colour and alpha,
// else the plain set; then the map kind's variant.
void install_terrain_3d_type_drawers(int flag);
void set_terrain_type_drawing_mode(int mode);
int get_terrain_type_drawing_mode(void);

// Whether polygons of the type can be drawn (and so may appear in a sector).
int get_terrain_type_has_drawers(int type);

// 1 + the number of type runs that start after the first; the flags table says which.
int get_terrain_3d_sector_terrain_types(float x, float z);

void update_terrain_3d_sea_textures(float frame_time);

// ---- the drawer families the installation chooses from ----

enum terrain_drawer_families
{
	TERRAIN_DRAWER_NONE,
	TERRAIN_DRAWER_PLAIN_FAN,
	TERRAIN_DRAWER_PLAIN_STRIP,
	TERRAIN_DRAWER_SIDE_X_STRIP,
	TERRAIN_DRAWER_SIDE_Z_STRIP,
	TERRAIN_DRAWER_COLOURED_FAN,
	TERRAIN_DRAWER_COLOURED_STRIP,
	TERRAIN_DRAWER_COLOURED_SIDE_X_STRIP,
	TERRAIN_DRAWER_COLOURED_SIDE_Z_STRIP,
	TERRAIN_DRAWER_LAYERED_FAN,
	TERRAIN_DRAWER_LAYERED_STRIP,
	TERRAIN_DRAWER_LAYERED_SIDE_X_STRIP,
	TERRAIN_DRAWER_LAYERED_SIDE_Z_STRIP,
	TERRAIN_DRAWER_LAYERED_COLOURED_FAN,
	TERRAIN_DRAWER_LAYERED_COLOURED_STRIP,
	TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_X_STRIP,
	TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_Z_STRIP,
	NUM_TERRAIN_DRAWER_FAMILIES
};

extern const char *terrain_drawer_family_names[NUM_TERRAIN_DRAWER_FAMILIES + 1];

struct terrain_drawer_family
{
	terrain_polygon_drawer clipped_word;
	terrain_polygon_drawer clipped_byte;
	terrain_polygon_drawer unclipped_word;
	terrain_polygon_drawer unclipped_byte;
};

// Filled by the drawers' module.
extern terrain_drawer_family terrain_drawer_families[NUM_TERRAIN_DRAWER_FAMILIES];

// The family a type gets in the detail set (detail non-zero) or the plain set on a
// map of the given kind; TERRAIN_DRAWER_NONE for types without drawers.
int get_terrain_type_drawer_family(int type, int detail, int map_kind);
