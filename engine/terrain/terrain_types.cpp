/*
 * Keeps one row per terrain type holding its two textures, texture scales, colour, polygon kind
 * and four drawer functions, all in the shared terrain_type_information table. Default textures,
 * scales and colours go in first. Installing then copies drawers from terrain_drawer_families,
 * chosen by type, detail and map kind, and finishes by replacing some textures for the current map
 * kind. That order matters, because loading the defaults after an install would overwrite the map
 * kind's textures. Other functions name a type, tell whether it has drawers, and flag the types
 * found in one sector.
 */
#include "engine/terrain/terrain_types.h"

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/d3d/d3d.h"
#include "engine/graphics/textures.h"
#include "engine/system/fatal.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"

// Indexed directly by type value, so each entry must sit at the position equal to its own
// constant; the stored constant is not searched or checked. The extra slot lets TERRAIN_TYPE_LAST
// itself be named.
const terrain_type_name terrain_type_names[TERRAIN_TYPE_LAST + 1] =
{
	{TERRAIN_TYPE_INVALID, "TERRAIN_TYPE_INVALID"},
	{TERRAIN_TYPE_RIVER, "TERRAIN_TYPE_RIVER"},
	{TERRAIN_TYPE_RESERVOIR, "TERRAIN_TYPE_RESERVOIR"},
	{TERRAIN_TYPE_TRENCH, "TERRAIN_TYPE_TRENCH"},
	{TERRAIN_TYPE_RIVER_BANK, "TERRAIN_TYPE_RIVER_BANK"},
	{TERRAIN_TYPE_TRENCH_SIDE_X, "TERRAIN_TYPE_TRENCH_SIDE_X"},
	{TERRAIN_TYPE_TRENCH_SIDE_Z, "TERRAIN_TYPE_TRENCH_SIDE_Z"},
	{TERRAIN_TYPE_SEA, "TERRAIN_TYPE_SEA"},
	{TERRAIN_TYPE_BEACH, "TERRAIN_TYPE_BEACH"},
	{TERRAIN_TYPE_LAND, "TERRAIN_TYPE_LAND"},
	{TERRAIN_TYPE_FIELD1, "TERRAIN_TYPE_FIELD1"},
	{TERRAIN_TYPE_FIELD2, "TERRAIN_TYPE_FIELD2"},
	{TERRAIN_TYPE_FIELD3, "TERRAIN_TYPE_FIELD3"},
	{TERRAIN_TYPE_FIELD4, "TERRAIN_TYPE_FIELD4"},
	{TERRAIN_TYPE_FIELD5, "TERRAIN_TYPE_FIELD5"},
	{TERRAIN_TYPE_FIELD6, "TERRAIN_TYPE_FIELD6"},
	{TERRAIN_TYPE_FIELD7, "TERRAIN_TYPE_FIELD7"},
	{TERRAIN_TYPE_FIELD8, "TERRAIN_TYPE_FIELD8"},
	{TERRAIN_TYPE_FIELD9, "TERRAIN_TYPE_FIELD9"},
	{TERRAIN_TYPE_FIELD10, "TERRAIN_TYPE_FIELD10"},
	{TERRAIN_TYPE_FIELD11, "TERRAIN_TYPE_FIELD11"},
	{TERRAIN_TYPE_ALTERED_LAND1, "TERRAIN_TYPE_ALTERED_LAND1"},
	{TERRAIN_TYPE_ALTERED_LAND2, "TERRAIN_TYPE_ALTERED_LAND2"},
	{TERRAIN_TYPE_ALTERED_LAND3, "TERRAIN_TYPE_ALTERED_LAND3"},
	{TERRAIN_TYPE_FOREST_FLOOR, "TERRAIN_TYPE_FOREST_FLOOR"},
	{TERRAIN_TYPE_ROAD_BANK, "TERRAIN_TYPE_ROAD_BANK"},
	{TERRAIN_TYPE_RAIL_BANK, "TERRAIN_TYPE_RAIL_BANK"},
	{TERRAIN_TYPE_HEDGE_SIDE_X, "TERRAIN_TYPE_HEDGE_SIDE_X"},
	{TERRAIN_TYPE_HEDGE_SIDE_Z, "TERRAIN_TYPE_HEDGE_SIDE_Z"},
	{TERRAIN_TYPE_WALL_SIDE_X, "TERRAIN_TYPE_WALL_SIDE_X"},
	{TERRAIN_TYPE_WALL_SIDE_Z, "TERRAIN_TYPE_WALL_SIDE_Z"},
	{TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X, "TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X"},
	{TERRAIN_TYPE_FOREST_SIDE_BOTTOM_Z, "TERRAIN_TYPE_FOREST_SIDE_BOTTOM_Z"},
	{TERRAIN_TYPE_FOREST_SIDE_MID_X, "TERRAIN_TYPE_FOREST_SIDE_MID_X"},
	{TERRAIN_TYPE_FOREST_SIDE_MID_Z, "TERRAIN_TYPE_FOREST_SIDE_MID_Z"},
	{TERRAIN_TYPE_FOREST_SIDE_TOP_X, "TERRAIN_TYPE_FOREST_SIDE_TOP_X"},
	{TERRAIN_TYPE_FOREST_SIDE_TOP_Z, "TERRAIN_TYPE_FOREST_SIDE_TOP_Z"},
	{TERRAIN_TYPE_BUILT_UP_AREA1, "TERRAIN_TYPE_BUILT_UP_AREA1"},
	{TERRAIN_TYPE_BUILT_UP_AREA2, "TERRAIN_TYPE_BUILT_UP_AREA2"},
	{TERRAIN_TYPE_BUILT_UP_AREA3, "TERRAIN_TYPE_BUILT_UP_AREA3"},
	{TERRAIN_TYPE_BUILT_UP_AREA4, "TERRAIN_TYPE_BUILT_UP_AREA4"},
	{TERRAIN_TYPE_ROAD, "TERRAIN_TYPE_ROAD"},
	{TERRAIN_TYPE_TRACK, "TERRAIN_TYPE_TRACK"},
	{TERRAIN_TYPE_RAIL, "TERRAIN_TYPE_RAIL"},
	{TERRAIN_TYPE_WALL_TOP, "TERRAIN_TYPE_WALL_TOP"},
	{TERRAIN_TYPE_HEDGE_TOP, "TERRAIN_TYPE_HEDGE_TOP"},
	{TERRAIN_TYPE_FOREST_TOP, "TERRAIN_TYPE_FOREST_TOP"},
	{TEMP_TERRAIN_TYPE_FRINGE, "TEMP_TERRAIN_TYPE_FRINGE"},
	{TEMP_TERRAIN_TYPE_POWER_LINE, "TEMP_TERRAIN_TYPE_POWER_LINE"},
	{TEMP_TERRAIN_TYPE_TELEPHONE_LINE, "TEMP_TERRAIN_TYPE_TELEPHONE_LINE"},
	{TEMP_TERRAIN_TYPE_SEA_BANK, "TEMP_TERRAIN_TYPE_SEA_BANK"},
	{TEMP_TERRAIN_TYPE_COASTAL_RIVER, "TEMP_TERRAIN_TYPE_COASTAL_RIVER"},
	{TEMP_TERRAIN_TYPE_BEACH_MID, "TEMP_TERRAIN_TYPE_BEACH_MID"},
	{TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK3, "TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK3"},
	{TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK5, "TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK5"},
	{TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK7, "TEMP_TERRAIN_TYPE_STEPPED_RIVER_BANK7"},
	{TEMP_TERRAIN_TYPE_LAKE, "TEMP_TERRAIN_TYPE_LAKE"},
	{TEMP_TERRAIN_TYPE_FOREST_SIDE_X, "TEMP_TERRAIN_TYPE_FOREST_SIDE_X"},
	{TEMP_TERRAIN_TYPE_FOREST_SIDE_Z, "TEMP_TERRAIN_TYPE_FOREST_SIDE_Z"},
	{TERRAIN_TYPE_LAST, "TERRAIN_TYPE_LAST"},
};

// Purely positional, with no constants beside the strings, so the order has to follow the enum.
// The last string names the count itself, hence the + 1.
const char *terrain_polygon_type_names[NUM_POLYGON_TYPES + 1] =
{
	"POLYGON_TYPE_FAN",
	"POLYGON_TYPE_STRIP",
	"POLYGON_TYPE_UNUSED",
	"NUM_POLYGON_TYPES",
};

// Positional in the same way as the polygon names: a family added to the enum needs its string at
// the same place here, or the later names shift.
const char *terrain_drawer_family_names[NUM_TERRAIN_DRAWER_FAMILIES + 1] =
{
	"TERRAIN_DRAWER_NONE",
	"TERRAIN_DRAWER_PLAIN_FAN",
	"TERRAIN_DRAWER_PLAIN_STRIP",
	"TERRAIN_DRAWER_SIDE_X_STRIP",
	"TERRAIN_DRAWER_SIDE_Z_STRIP",
	"TERRAIN_DRAWER_COLOURED_FAN",
	"TERRAIN_DRAWER_COLOURED_STRIP",
	"TERRAIN_DRAWER_COLOURED_SIDE_X_STRIP",
	"TERRAIN_DRAWER_COLOURED_SIDE_Z_STRIP",
	"TERRAIN_DRAWER_LAYERED_FAN",
	"TERRAIN_DRAWER_LAYERED_STRIP",
	"TERRAIN_DRAWER_LAYERED_SIDE_X_STRIP",
	"TERRAIN_DRAWER_LAYERED_SIDE_Z_STRIP",
	"TERRAIN_DRAWER_LAYERED_COLOURED_FAN",
	"TERRAIN_DRAWER_LAYERED_COLOURED_STRIP",
	"TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_X_STRIP",
	"TERRAIN_DRAWER_LAYERED_COLOURED_SIDE_Z_STRIP",
	"NUM_TERRAIN_DRAWER_FAMILIES",
};

// Has TERRAIN_TYPE_LAST rows, one fewer than the name table, so TERRAIN_TYPE_LAST can be named but
// must not be used as an index here.
terrain_type_3d terrain_type_information[TERRAIN_TYPE_LAST];

// Overwritten by each call of get_terrain_3d_sector_terrain_types, so the flags describe only the
// sector asked about last.
int terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_LAST];

namespace {

// Starts at 1 although no drawers are installed yet. Setting mode 1 first is therefore a no-op,
// and the first install has to be made by calling install_terrain_3d_type_drawers directly.
int terrain_type_drawing_mode = 1;

// The texture rows every variant sets, by map kind 2, 3 and 4.
struct map_kind_textures
{
	// Not a texture index: it is handed to set_3d_precipitation_terrain_check, and only map kind 3
	// has it set to 1.
	int precipitation;
	int sea_detail;
	int water;
	int track;
	// One first texture for each of the four built-up types, in order; their second texture is 988
	// on each map kind.
	int built_up[4];
	// In the altered land pairs, element 0 is the first texture and element 1 the second.
	int altered_land1[2];
	int altered_land2[2];
	// Used for both the flat and the height size of the first texture. Altered land 2 is the only
	// type here whose size depends on the map kind, which is why it goes through the full setter
	// and not the pair setter.
	float altered_land2_size;
	int altered_land3[2];
};

// Row 0 is map kind 2, so the lookup subtracts 2 from the kind. A new kind needs a row here and a
// wider range check in set_terrain_3d_map_kind_textures.
const map_kind_textures map_kind_texture_table[3] =
{
	{0, 994, 803, 1022, {1006, 1005, 1004, 1003}, {1013, 992}, {998, 993}, 128.0f, {1014, 995}},
	{1, 991, 803, 1022, {1011, 1010, 1009, 1008}, {1013, 992}, {998, 993}, 128.0f, {1014, 995}},
	{0, 994, 805, 1021, {1020, 1019, 1018, 1017}, {1015, 988}, {1016, 988}, 256.0f, {1012, 988}},
};

// Turns a texture size into a multiplier. A size of 0, used in the defaults where the second
// texture index is 0, counts as 1 to avoid dividing by zero. For example 0.0625 / 256 gives
// 0.000244140625, while size 0 gives 0.0625.
float texture_factor(float numerator, float size)
{
	return numerator / (size == 0.0f ? 1.0f : size);
}

}  // namespace

// Indexed by TERRAIN_DRAWER_ constant. It starts zeroed and must be filled before drawers are
// installed, because the type rows take copies of the pointers; a later change here reaches them
// only at the next install.
terrain_drawer_family terrain_drawer_families[NUM_TERRAIN_DRAWER_FAMILIES];   // not a hook: dispatch

const char *get_terrain_type_name(int type)
{
	// The upper bound is inclusive because the table has a slot for TERRAIN_TYPE_LAST.
	// Out-of-range values such as -1 get the name of TERRAIN_TYPE_INVALID, so a caller cannot tell
	// them from that type by name.
	if (type < 0 || type > TERRAIN_TYPE_LAST)
		return terrain_type_names[TERRAIN_TYPE_INVALID].name;
	return terrain_type_names[type].name;
}

// Writes everything about a type's look but leaves its polygon kind and drawers alone. Sizes are
// stored as reciprocal scales, so doubling a size halves its scale. Neither the type nor the
// texture indices are checked, and colours are cut to 8 bits, so they must be 0 to 255. The
// unnamed int has no effect.
void set_terrain_3d_type_textures(int type, int texture_index, int texture2_index, int,
	float texture_size, float texture_height_size, float texture2_size, float texture2_height_size,
	int red, int green, int blue)
{
	terrain_type_3d &row = terrain_type_information[type];
	row.texture = &system_textures[texture_index];
	// Index 0 yields a pointer to the first system texture, not null, so a null test cannot reveal
	// that a type has no second texture.
	row.texture2 = &system_textures[texture2_index];
	row.texture_scale = texture_factor(0.0625f, texture_size);
	row.height_texture_scale = texture_factor(1.0f, texture_height_size);
	row.texture2_scale = texture_factor(0.0625f, texture2_size);
	row.height_texture2_scale = texture_factor(1.0f, texture2_height_size);
	row.red = (std::uint8_t)red;
	row.green = (std::uint8_t)green;
	row.blue = (std::uint8_t)blue;
}

// Leaves scales and colour as the last full set wrote them, so the defaults must already be loaded
// for the row to be complete.
void set_terrain_3d_type_texture_pair(int type, int texture_index, int texture2_index)
{
	terrain_type_information[type].texture = &system_textures[texture_index];
	terrain_type_information[type].texture2 = &system_textures[texture2_index];
}

// Setting installed is what makes get_terrain_type_has_drawers accept the type. The pointers are
// stored without being checked.
void set_terrain_3d_type_drawers(int type, int polygon_type, terrain_polygon_drawer clipped_word,
	terrain_polygon_drawer clipped_byte, terrain_polygon_drawer unclipped_word, terrain_polygon_drawer unclipped_byte)
{
	terrain_type_3d &row = terrain_type_information[type];
	row.polygon_type = polygon_type;
	row.clipped_word = clipped_word;
	row.clipped_byte = clipped_byte;
	row.unclipped_word = unclipped_word;
	row.unclipped_byte = unclipped_byte;
	row.installed = 1;
}

void initialise_terrain_3d_type_textures(void)
{
	struct default_row
	{
		// An inclusive range of types sharing one set of values. It relies on the enum keeping
		// them adjacent: BOTTOM_X to TOP_Z covers the six forest sides, so a type inserted between
		// them would silently take the forest values.
		int first_type, last_type;
		int texture, texture2;
		float size, height_size, size2, height_size2;
		int red, green, blue;
	};
	// Sizes are given as plain sizes and become scales in the setter. The temporary types after
	// TEMP_TERRAIN_TYPE_BEACH_MID have no row, so loading the defaults leaves their entries
	// untouched.
	static const default_row defaults[] =
	{
		{TERRAIN_TYPE_SEA, TERRAIN_TYPE_SEA, 804, 994, 256, 256, 2048, 2048, 4, 103, 115},
		{TERRAIN_TYPE_BEACH, TERRAIN_TYPE_BEACH, 794, 988, 256, 256, 2048, 2048, 199, 172, 120},
		{TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, 797, 988, 256, 256, 2048, 2048, 61, 135, 75},
		{TERRAIN_TYPE_FOREST_FLOOR, TERRAIN_TYPE_FOREST_FLOOR, 806, 0, 512, 512, 0, 0, 80, 60, 30},
		{TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X, TERRAIN_TYPE_FOREST_SIDE_TOP_Z, 806, 0, 512, 512, 0, 0, 80, 60, 30},
		{TERRAIN_TYPE_FOREST_TOP, TERRAIN_TYPE_FOREST_TOP, 806, 990, 512, 512, 1024, 1024, 190, 170, 15},
		{TERRAIN_TYPE_BUILT_UP_AREA1, TERRAIN_TYPE_BUILT_UP_AREA1, 1020, 988, 256, 256, 2048, 2048, 255, 255, 255},
		{TERRAIN_TYPE_BUILT_UP_AREA2, TERRAIN_TYPE_BUILT_UP_AREA2, 1019, 988, 256, 256, 2048, 2048, 255, 255, 255},
		{TERRAIN_TYPE_BUILT_UP_AREA3, TERRAIN_TYPE_BUILT_UP_AREA3, 1018, 988, 256, 256, 2048, 2048, 255, 255, 255},
		{TERRAIN_TYPE_BUILT_UP_AREA4, TERRAIN_TYPE_BUILT_UP_AREA4, 1017, 988, 256, 256, 2048, 2048, 255, 255, 255},
		{TERRAIN_TYPE_ROAD, TERRAIN_TYPE_TRACK, 1007, 997, 8, 8, 1024, 1024, 192, 192, 192},
		{TERRAIN_TYPE_RIVER, TERRAIN_TYPE_RIVER, 803, 0, 256, 256, 0, 0, 4, 103, 115},
		{TERRAIN_TYPE_RESERVOIR, TERRAIN_TYPE_RESERVOIR, 803, 0, 1024, 1024, 0, 0, 4, 103, 115},
		{TERRAIN_TYPE_RAIL, TERRAIN_TYPE_RAIL, 797, 0, 256, 256, 0, 0, 38, 38, 38},
		{TERRAIN_TYPE_ROAD_BANK, TERRAIN_TYPE_ROAD_BANK, 797, 988, 256, 256, 2048, 2048, 61, 135, 75},
		{TERRAIN_TYPE_RIVER_BANK, TERRAIN_TYPE_RIVER_BANK, 794, 988, 256, 256, 2048, 2048, 141, 122, 84},
		{TERRAIN_TYPE_FIELD1, TERRAIN_TYPE_FIELD1, 800, 0, 256, 256, 0, 0, 255, 255, 80},
		{TERRAIN_TYPE_FIELD8, TERRAIN_TYPE_FIELD8, 800, 0, 256, 256, 0, 0, 255, 255, 80},
		{TERRAIN_TYPE_FIELD2, TERRAIN_TYPE_FIELD2, 801, 0, 256, 256, 0, 0, 100, 70, 40},
		{TERRAIN_TYPE_FIELD9, TERRAIN_TYPE_FIELD9, 801, 0, 256, 256, 0, 0, 100, 70, 40},
		{TERRAIN_TYPE_FIELD3, TERRAIN_TYPE_FIELD3, 802, 0, 256, 256, 0, 0, 140, 70, 50},
		{TERRAIN_TYPE_FIELD10, TERRAIN_TYPE_FIELD10, 802, 0, 256, 256, 0, 0, 140, 70, 50},
		{TERRAIN_TYPE_FIELD4, TERRAIN_TYPE_FIELD4, 795, 0, 256, 256, 0, 0, 190, 170, 15},
		{TERRAIN_TYPE_FIELD11, TERRAIN_TYPE_FIELD11, 795, 0, 256, 256, 0, 0, 190, 170, 15},
		{TERRAIN_TYPE_FIELD5, TERRAIN_TYPE_FIELD5, 807, 0, 256, 256, 0, 0, 170, 140, 0},
		{TERRAIN_TYPE_FIELD6, TERRAIN_TYPE_FIELD6, 799, 0, 256, 256, 0, 0, 81, 165, 85},
		{TERRAIN_TYPE_FIELD7, TERRAIN_TYPE_FIELD7, 796, 0, 256, 256, 0, 0, 41, 115, 50},
		{TERRAIN_TYPE_ALTERED_LAND1, TERRAIN_TYPE_ALTERED_LAND1, 1013, 992, 256, 256, 2048, 2048, 170, 140, 0},
		{TERRAIN_TYPE_ALTERED_LAND2, TERRAIN_TYPE_ALTERED_LAND2, 998, 993, 128, 128, 2048, 2048, 81, 165, 85},
		{TERRAIN_TYPE_ALTERED_LAND3, TERRAIN_TYPE_ALTERED_LAND3, 1014, 995, 256, 256, 2048, 2048, 255, 255, 255},
		{TERRAIN_TYPE_HEDGE_TOP, TERRAIN_TYPE_HEDGE_TOP, 806, 0, 40, 40, 0, 0, 190, 170, 15},
		{TERRAIN_TYPE_HEDGE_SIDE_X, TERRAIN_TYPE_HEDGE_SIDE_Z, 806, 0, 40, 40, 0, 0, 190, 170, 15},
		{TERRAIN_TYPE_WALL_TOP, TERRAIN_TYPE_WALL_TOP, 806, 993, 8, 8, 64, 64, 255, 255, 255},
		{TERRAIN_TYPE_WALL_SIDE_X, TERRAIN_TYPE_WALL_SIDE_Z, 806, 0, 5, 5, 0, 0, 255, 255, 255},
		{TERRAIN_TYPE_TRENCH, TERRAIN_TYPE_TRENCH, 803, 0, 256, 256, 0, 0, 190, 170, 15},
		{TERRAIN_TYPE_TRENCH_SIDE_X, TERRAIN_TYPE_TRENCH_SIDE_Z, 803, 0, 256, 256, 0, 0, 190, 170, 15},
		{TEMP_TERRAIN_TYPE_FRINGE, TEMP_TERRAIN_TYPE_BEACH_MID, 0, 0, 256, 256, 0, 0, 255, 0, 255},
		{TERRAIN_TYPE_RAIL_BANK, TERRAIN_TYPE_RAIL_BANK, 0, 0, 256, 256, 0, 0, 76, 76, 76},
	};
	for (const default_row &d : defaults)
		for (int type = d.first_type; type <= d.last_type; type++)
			set_terrain_3d_type_textures(type, d.texture, d.texture2, 0, d.size, d.height_size, d.size2, d.height_size2, d.red, d.green, d.blue);
}

// Overrides only the four built-up types and the road, so it belongs after the defaults. A later
// install on map kinds 2 to 4 replaces the texture pointers again but keeps the sizes and colours
// set here.
void set_terrain_3d_alternate_type_textures(void)
{
	static const int greys[4] = {255, 228, 200, 180};
	// Textures count down as the types count up: area 1 gets 1020 with grey 255, area 4 gets 1017
	// with grey 180. Size 512, against 256 in the defaults, halves the first texture's scales.
	for (int i = 0; i < 4; i++)
		set_terrain_3d_type_textures(TERRAIN_TYPE_BUILT_UP_AREA1 + i, 1020 - i, 988, 0, 512, 512, 2048, 2048, greys[i], greys[i], greys[i]);
	set_terrain_3d_type_textures(TERRAIN_TYPE_ROAD, 1007, 997, 0, 8, 8, 1024, 1024, 0, 0, 0);
}

// Puts one texture on every type from 1 up, replacing only the first texture; second textures,
// scales and colours stay. Any later install on map kinds 2 to 4 puts the map kind's own textures
// back on the types it covers.
void set_terrain_3d_types_first_texture(int texture_index)
{
	if (texture_index < 0 || texture_index >= MAX_SYSTEM_TEXTURES)
		report_fatal_error("Trying to give the terrain types texture %d", texture_index);
	for (int type = 1; type < TERRAIN_TYPE_LAST; type++)
		terrain_type_information[type].texture = &system_textures[texture_index];
}

// Reads the map kind and visual mode at the moment of the call, so a change in either shows only
// after it runs again. It runs at the end of every drawer install.
void set_terrain_3d_map_kind_textures(void)
{
	const int kind = terrain_3d_map.map_kind;
	// Other map kinds would index outside the three-row table. They keep their present textures,
	// and the precipitation check is left as it was too.
	if (kind < 2 || kind > 4)
		return;
	const map_kind_textures &t = map_kind_texture_table[kind - 2];
	set_3d_precipitation_terrain_check(t.precipitation);
	set_terrain_3d_type_texture_pair(TERRAIN_TYPE_SEA, 804, t.sea_detail);
	// All water and trench surfaces share the map kind's water texture; their differing sizes,
	// such as 1024 for the reservoir against 256 for the river, survive because only the pair is
	// set.
	for (int type : {TERRAIN_TYPE_RIVER, TERRAIN_TYPE_TRENCH, TERRAIN_TYPE_TRENCH_SIDE_X, TERRAIN_TYPE_TRENCH_SIDE_Z, TERRAIN_TYPE_RESERVOIR})
		set_terrain_3d_type_texture_pair(type, t.water, 0);
	set_terrain_3d_type_texture_pair(TERRAIN_TYPE_ROAD, 1007, 997);
	set_terrain_3d_type_texture_pair(TERRAIN_TYPE_TRACK, t.track, 997);
	// the tinted sensor views have built-up textures of their own
	static const int sensor_built_up[4] = {1002, 1001, 1000, 999};
	// The environment pointer is tested first because there may be no active environment; the map
	// kind's own built-up textures are used then.
	const bool sensor = active_3d_environment && get_3d_visual_mode(active_3d_environment) == VISUAL_MODE_SENSOR;
	for (int i = 0; i < 4; i++)
		set_terrain_3d_type_texture_pair(TERRAIN_TYPE_BUILT_UP_AREA1 + i, sensor ? sensor_built_up[i] : t.built_up[i], 988);
	set_terrain_3d_type_texture_pair(TERRAIN_TYPE_ALTERED_LAND1, t.altered_land1[0], t.altered_land1[1]);
	// The full setter also writes the colour and second size, so the values from the defaults are
	// repeated here; changing them in one place only would make the look depend on which ran last.
	set_terrain_3d_type_textures(TERRAIN_TYPE_ALTERED_LAND2, t.altered_land2[0], t.altered_land2[1], 0,
		t.altered_land2_size, t.altered_land2_size, 2048, 2048, 81, 165, 85);
	set_terrain_3d_type_texture_pair(TERRAIN_TYPE_ALTERED_LAND3, t.altered_land3[0], t.altered_land3[1]);
}

// A pure lookup with no side effects. A nonzero detail picks the layered variant for types that
// have one; the others ignore it. The map kind matters only for altered land 3, and
// TERRAIN_DRAWER_NONE means the type gets no drawers.
int get_terrain_type_drawer_family(int type, int detail, int map_kind)
{
	switch (type)
	{
		case TERRAIN_TYPE_RIVER: case TERRAIN_TYPE_TRENCH: case TERRAIN_TYPE_RAIL: case TERRAIN_TYPE_HEDGE_TOP:
			return TERRAIN_DRAWER_PLAIN_STRIP;
		case TERRAIN_TYPE_RESERVOIR: case TERRAIN_TYPE_FOREST_FLOOR: case TERRAIN_TYPE_FOREST_TOP:
			return TERRAIN_DRAWER_PLAIN_FAN;
		case TERRAIN_TYPE_RIVER_BANK: case TERRAIN_TYPE_BEACH: case TERRAIN_TYPE_ROAD_BANK: case TERRAIN_TYPE_WALL_TOP:
			return detail ? TERRAIN_DRAWER_LAYERED_STRIP : TERRAIN_DRAWER_PLAIN_STRIP;
		case TERRAIN_TYPE_SEA: case TERRAIN_TYPE_LAND: case TERRAIN_TYPE_ALTERED_LAND1: case TERRAIN_TYPE_ALTERED_LAND2:
			return detail ? TERRAIN_DRAWER_LAYERED_FAN : TERRAIN_DRAWER_PLAIN_FAN;
		case TERRAIN_TYPE_ALTERED_LAND3:
			// With detail on, kinds 2 and 4 give the layered fan and kind 3 the layered coloured
			// fan; any other kind leaves this type without drawers.
			if (map_kind == 2 || map_kind == 4)
				return detail ? TERRAIN_DRAWER_LAYERED_FAN : TERRAIN_DRAWER_PLAIN_FAN;
			if (map_kind == 3)
				return detail ? TERRAIN_DRAWER_LAYERED_COLOURED_FAN : TERRAIN_DRAWER_COLOURED_FAN;
			return TERRAIN_DRAWER_NONE;
		case TERRAIN_TYPE_TRENCH_SIDE_X: case TERRAIN_TYPE_HEDGE_SIDE_X: case TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X:
		case TERRAIN_TYPE_FOREST_SIDE_MID_X: case TERRAIN_TYPE_FOREST_SIDE_TOP_X:
			return TERRAIN_DRAWER_SIDE_X_STRIP;
		case TERRAIN_TYPE_TRENCH_SIDE_Z: case TERRAIN_TYPE_HEDGE_SIDE_Z: case TERRAIN_TYPE_FOREST_SIDE_BOTTOM_Z:
		case TERRAIN_TYPE_FOREST_SIDE_MID_Z: case TERRAIN_TYPE_FOREST_SIDE_TOP_Z:
			return TERRAIN_DRAWER_SIDE_Z_STRIP;
		case TERRAIN_TYPE_WALL_SIDE_X:
			return TERRAIN_DRAWER_COLOURED_SIDE_X_STRIP;
		case TERRAIN_TYPE_WALL_SIDE_Z:
			return TERRAIN_DRAWER_COLOURED_SIDE_Z_STRIP;
		case TERRAIN_TYPE_BUILT_UP_AREA1: case TERRAIN_TYPE_BUILT_UP_AREA2: case TERRAIN_TYPE_BUILT_UP_AREA3:
		case TERRAIN_TYPE_BUILT_UP_AREA4:
			return detail ? TERRAIN_DRAWER_LAYERED_COLOURED_FAN : TERRAIN_DRAWER_COLOURED_FAN;
		case TERRAIN_TYPE_ROAD: case TERRAIN_TYPE_TRACK:
			return detail ? TERRAIN_DRAWER_LAYERED_COLOURED_STRIP : TERRAIN_DRAWER_COLOURED_STRIP;
		default:
			// Fields are matched as a range, so the eleven constants must stay contiguous. What
			// falls through, such as rail banks and the temporary types, has no family.
			if (type >= TERRAIN_TYPE_FIELD1 && type <= TERRAIN_TYPE_FIELD11)
				return TERRAIN_DRAWER_PLAIN_FAN;
			return TERRAIN_DRAWER_NONE;
	}
}

// The polygon kind of each type: fans and strips as their drawers read them; rail banks
// and the types only used while the data is made are neither drawn nor searched.
static int get_terrain_type_polygon_type(int type)
{
	// Must come before the family lookup: these types have no family, and the default branch below
	// would call them strips. The comparison relies on the temporary types standing after all the
	// permanent ones in the enum.
	if (type == TERRAIN_TYPE_RAIL_BANK || type >= TEMP_TERRAIN_TYPE_FRINGE)
		return POLYGON_TYPE_UNUSED;
	// Fixed arguments make the answer independent of the current settings. Detail 0 keeps layered
	// families out, so two case labels cover every fan, and kind 3 gives altered land 3 a coloured
	// fan where an unlisted kind would give no family and so a strip.
	switch (get_terrain_type_drawer_family(type, 0, 3))
	{
		case TERRAIN_DRAWER_PLAIN_FAN: case TERRAIN_DRAWER_COLOURED_FAN:
			return POLYGON_TYPE_FAN;
		default:
			return POLYGON_TYPE_STRIP;
	}
}

// Rebuilds the drawers of every type from 1 up, using the current map kind, so it has to run again
// when the map kind, the blending capability or the family table changes.
void install_terrain_3d_type_drawers(int flag)
{
	// Layered drawers need both the caller's request and modulate alpha blending; if either is
	// missing, the single-layer families are used.
	const int detail = flag && d3d_state.modulate_alpha_blending;
	for (int type = 1; type < TERRAIN_TYPE_LAST; type++)
	{
		terrain_type_3d &row = terrain_type_information[type];
		// Clearing first keeps a type that had a family under the previous map kind from holding
		// on to old drawers when it now has none.
		row.clipped_word = row.clipped_byte = row.unclipped_word = row.unclipped_byte = nullptr;
		row.installed = 0;
		const int family = get_terrain_type_drawer_family(type, detail, terrain_3d_map.map_kind);
		if (family == TERRAIN_DRAWER_NONE)
		{
			// The polygon kind is set even without drawers. Altered land 3 on a map kind outside 2
			// to 4 ends up as a fan with installed at 0.
			row.polygon_type = get_terrain_type_polygon_type(type);
			continue;
		}
		const terrain_drawer_family &f = terrain_drawer_families[family];
		set_terrain_3d_type_drawers(type, get_terrain_type_polygon_type(type), f.clipped_word, f.clipped_byte, f.unclipped_word, f.unclipped_byte);
	}
	// Done here so that textures and drawers always match the same map kind.
	set_terrain_3d_map_kind_textures();
}

void set_terrain_type_drawing_mode(int mode)
{
	// Skips the rebuild when the value is unchanged, so this cannot be used to refresh drawers
	// after a map change. Values are compared exactly: going from 1 to 2 reinstalls, though both
	// ask for detail.
	if (mode == terrain_type_drawing_mode)
		return;
	terrain_type_drawing_mode = mode;
	install_terrain_3d_type_drawers(mode);
}

int get_terrain_type_drawing_mode(void)
{
	return terrain_type_drawing_mode;
}

int get_terrain_type_has_drawers(int type)
{
	// TERRAIN_TYPE_LAST is excluded because the row table ends just before it.
	if (type <= TERRAIN_TYPE_INVALID || type >= TERRAIN_TYPE_LAST)
		return 0;
	const terrain_type_3d &row = terrain_type_information[type];
	return row.installed && row.polygon_type != POLYGON_TYPE_UNUSED;
}

// Flags each terrain type used in the sector containing x, z and returns how many entries of the
// sector's type list were read. A type listed twice counts twice: 5, 7, 5 returns 3 but sets two
// flags.
int get_terrain_3d_sector_terrain_types(float x, float z)
{
	int column, row;
	get_terrain_3d_sector(x, z, &column, &row);
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	for (int &flag : terrain_3d_sector_terrain_type_flags)
		flag = 0;
	const std::uint8_t *types = sector->surface_types;
	// The first type is taken before looking at the polygons, so a sector with no polygons still
	// sets one flag and returns 1.
	terrain_3d_sector_terrain_type_flags[*types] = 1;
	int count = 1;
	for (int i = 0; i < sector->number_of_polygons; i++)
	{
		// The types are stored once per run, not once per polygon; bit 0x80 in a polygon entry
		// moves on to the next type. Entries 0x03, 0x85, 0x02 read two types and return 2.
		if (sector->polygons[i] & 0x80)
		{
			types++;
			terrain_3d_sector_terrain_type_flags[*types] = 1;
			count++;
		}
	}
	return count;
}

// Rewrites only the sea's two texture pointers, leaving its scales and colour as they were; the
// result does not depend on the argument.
void update_terrain_3d_sea_textures(float)
{
	set_terrain_3d_type_texture_pair(TERRAIN_TYPE_SEA, 804, 994);
}
