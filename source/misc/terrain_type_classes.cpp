/*
 * Keeps one row per terrain type, a coarse class and three yes/no flags packed into bits, and
 * answers questions about a type by indexing that table. The start-up function expands a short
 * list of type ranges into rows through set_terrain_type_class, so it has to run before the
 * getters are of use. Until then the rows are zero, which reads as TERRAIN_CLASS_NONE without
 * flags.
 */
#include "source/misc/terrain_type_classes.h"

#include "engine/terrain/terrain_types.h"

const char *terrain_type_class_names[NUM_TERRAIN_CLASSES + 1] =
{
	"TERRAIN_CLASS_NONE",
	"TERRAIN_CLASS_WATER",
	"TERRAIN_CLASS_FOREST",
	"TERRAIN_CLASS_LAND",
	"NUM_TERRAIN_CLASSES",
};

terrain_type_class terrain_type_class_table[NUM_TERRAIN_TYPE_CLASS_ROWS];

namespace {

enum
{
	FLAG_GROUND = 1,
	FLAG_FEATURE = 2,
	FLAG_CLEAR_GROUND = 4,
};

}  // namespace

void set_terrain_type_class(int type, int terrain_class, int ground, int feature, int clear_ground)
{
	// The index is not checked: type must lie in 0 to 46.
	terrain_type_class &row = terrain_type_class_table[type];
	row.terrain_class = terrain_class;
	// Ground 1, feature 0 and clear ground 1 store 1 | 4 = 5. The flags are replaced whole, so
	// nothing of an earlier setting remains.
	row.flags = (ground & 1 ? FLAG_GROUND : 0) | (feature & 1 ? FLAG_FEATURE : 0) | (clear_ground & 1 ? FLAG_CLEAR_GROUND : 0);
}

void initialise_terrain_type_classes(void)
{
	struct class_row
	{
		// Both ends are inclusive; a single type is given as first and last alike.
		int first_type, last_type;
		int terrain_class, ground, feature, clear_ground;
	};
	static const class_row rows[] =
	{
		{TERRAIN_TYPE_INVALID, TERRAIN_TYPE_INVALID, TERRAIN_CLASS_NONE, 0, 0, 0},
		{TERRAIN_TYPE_RIVER, TERRAIN_TYPE_RESERVOIR, TERRAIN_CLASS_WATER, 0, 0, 0},
		{TERRAIN_TYPE_SEA, TERRAIN_TYPE_SEA, TERRAIN_CLASS_WATER, 0, 0, 0},
		{TERRAIN_TYPE_TRENCH, TERRAIN_TYPE_TRENCH, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_TRENCH_SIDE_X, TERRAIN_TYPE_TRENCH_SIDE_Z, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_RIVER_BANK, TERRAIN_TYPE_RIVER_BANK, TERRAIN_CLASS_LAND, 1, 0, 0},
		{TERRAIN_TYPE_BEACH, TERRAIN_TYPE_LAND, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_FIELD1, TERRAIN_TYPE_FIELD11, TERRAIN_CLASS_LAND, 1, 0, 0},
		{TERRAIN_TYPE_ALTERED_LAND1, TERRAIN_TYPE_ALTERED_LAND3, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_FOREST_FLOOR, TERRAIN_TYPE_FOREST_FLOOR, TERRAIN_CLASS_LAND, 1, 0, 0},
		{TERRAIN_TYPE_ROAD_BANK, TERRAIN_TYPE_RAIL_BANK, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_HEDGE_SIDE_X, TERRAIN_TYPE_WALL_SIDE_Z, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X, TERRAIN_TYPE_FOREST_SIDE_TOP_Z, TERRAIN_CLASS_FOREST, 0, 1, 0},
		{TERRAIN_TYPE_BUILT_UP_AREA1, TERRAIN_TYPE_RAIL, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_WALL_TOP, TERRAIN_TYPE_HEDGE_TOP, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_FOREST_TOP, TERRAIN_TYPE_FOREST_TOP, TERRAIN_CLASS_FOREST, 0, 1, 0},
	};
	// A type that no range covers keeps its zero row.
	for (const class_row &r : rows)
		for (int type = r.first_type; type <= r.last_type; type++)
			set_terrain_type_class(type, r.terrain_class, r.ground, r.feature, r.clear_ground);
}

int get_terrain_type_class(int type)
{
	return terrain_type_class_table[type].terrain_class;
}

int get_terrain_type_ground(int type)
{
	return terrain_type_class_table[type].flags & FLAG_GROUND ? 1 : 0;
}

int get_terrain_type_feature(int type)
{
	// The feature bit has the value 2, but callers get 1.
	return terrain_type_class_table[type].flags & FLAG_FEATURE ? 1 : 0;
}

int get_terrain_type_clear_ground(int type)
{
	return terrain_type_class_table[type].flags & FLAG_CLEAR_GROUND ? 1 : 0;
}
