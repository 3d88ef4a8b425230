// The entity type table and the names array made from it.

#include "source/entity/system/en_types.h"

#include "engine/system/fatal.h"
#include "engine/system/memory.h"

// Rows are matched to entity_types by position alone, so a new type needs its row at the same
// place as its enumerator. A row left out would shift the names after it and leave the last one
// null without a compile error. The sizes stay 0 until each type's set-up gives them.
entity_type_data entity_type_database[NUM_ENTITY_TYPES] =
{
	{"ENTITY_TYPE_UNKNOWN", 0},
	{"ENTITY_TYPE_ANTI_AIRCRAFT", 0},
	{"ENTITY_TYPE_BRIDGE", 0},
	{"ENTITY_TYPE_CAMERA", 0},
	{"ENTITY_TYPE_CARGO", 0},
	{"ENTITY_TYPE_CITY", 0},
	{"ENTITY_TYPE_CITY_BUILDING", 0},
	{"ENTITY_TYPE_CRATER", 0},
	{"ENTITY_TYPE_EXPLOSION", 0},
	{"ENTITY_TYPE_FIXED_WING", 0},
	{"ENTITY_TYPE_FORCE", 0},
	{"ENTITY_TYPE_GROUP", 0},
	{"ENTITY_TYPE_HELICOPTER", 0},
	{"ENTITY_TYPE_KEYSITE", 0},
	{"ENTITY_TYPE_LANDING", 0},
	{"ENTITY_TYPE_OBJECT", 0},
	{"ENTITY_TYPE_PARTICLE", 0},
	{"ENTITY_TYPE_PILOT", 0},
	{"ENTITY_TYPE_PYLON", 0},
	{"ENTITY_TYPE_REGEN", 0},
	{"ENTITY_TYPE_ROUTED_VEHICLE", 0},
	{"ENTITY_TYPE_SCENIC", 0},
	{"ENTITY_TYPE_SECTOR", 0},
	{"ENTITY_TYPE_SEGMENT", 0},
	{"ENTITY_TYPE_SESSION", 0},
	{"ENTITY_TYPE_SHIP_VEHICLE", 0},
	{"ENTITY_TYPE_SITE", 0},
	{"ENTITY_TYPE_SITE_UPDATABLE", 0},
	{"ENTITY_TYPE_SMOKE_LIST", 0},
	{"ENTITY_TYPE_SOUND_EFFECT", 0},
	{"ENTITY_TYPE_SPRITE", 0},
	{"ENTITY_TYPE_TASK", 0},
	{"ENTITY_TYPE_UPDATE", 0},
	{"ENTITY_TYPE_WAYPOINT", 0},
	{"ENTITY_TYPE_WEAPON", 0},
};

const char **entity_type_names;

void initialise_entity_type_names(void)
{
	// Freeing first lets a repeated call replace the array without leaking it. On the first call
	// the pointer is still null, so free_memory_block is handed null.
	deinitialise_entity_type_names();
	entity_type_names = static_cast<const char **>(allocate_general_memory_block(NUM_ENTITY_TYPES * (int)sizeof(const char *)));
	// Only the pointers are copied. The texts belong to the type table and outlive the array.
	for (int type = 0; type < NUM_ENTITY_TYPES; type++)
		entity_type_names[type] = entity_type_database[type].name;
}

void deinitialise_entity_type_names(void)
{
	free_memory_block(entity_type_names);
	entity_type_names = nullptr;
}

const char *get_entity_type_name(int type)
{
	// Six bits can hold 0 to 63 but the types end at 34, so a number read from a stream may well
	// lie outside the table.
	if (type < 0 || type >= NUM_ENTITY_TYPES)
		return "INVALID_ENTITY_TYPE";
	return entity_type_database[type].name;
}

void set_entity_type_data_size(int type, int size)
{
	// Type 0 is excluded, which keeps the data size of the unknown type at 0.
	ASSERT(type > ENTITY_TYPE_UNKNOWN && type < NUM_ENTITY_TYPES);
	ASSERT(size >= 0);
	entity_type_database[type].data_size = size;
}
