#pragma once
// Coarse facts about terrain types for the game: water, forest or land, and whether a
// type is ground, a feature or clear ground. The getters take types 0 to 46 unchecked.

enum terrain_type_classes
{
	TERRAIN_CLASS_NONE,
	TERRAIN_CLASS_WATER,
	TERRAIN_CLASS_FOREST,
	TERRAIN_CLASS_LAND,
	NUM_TERRAIN_CLASSES
};

extern const char *terrain_type_class_names[NUM_TERRAIN_CLASSES + 1];

enum
{
	NUM_TERRAIN_TYPE_CLASS_ROWS = 47,   // TERRAIN_TYPE_INVALID to TERRAIN_TYPE_FOREST_TOP
};

struct terrain_type_class
{
	int terrain_class;
	unsigned flags;   // bit 0 ground, bit 1 feature, bit 2 clear ground
};

extern terrain_type_class terrain_type_class_table[NUM_TERRAIN_TYPE_CLASS_ROWS];

void initialise_terrain_type_classes(void);
// Each flag is bit 0 of its argument.
void set_terrain_type_class(int type, int terrain_class, int ground, int feature, int clear_ground);
int get_terrain_type_class(int type);
int get_terrain_type_ground(int type);
int get_terrain_type_feature(int type);
int get_terrain_type_clear_ground(int type);
