#pragma once
// The entity types. Their numbers travel in saved games and on the wire (6 bits), and
// every per-type table of the entity system has one row per type in this order.

enum entity_types
{
	ENTITY_TYPE_UNKNOWN,   // 0
	ENTITY_TYPE_ANTI_AIRCRAFT,
	ENTITY_TYPE_BRIDGE,
	ENTITY_TYPE_CAMERA,
	ENTITY_TYPE_CARGO,
	ENTITY_TYPE_CITY,
	ENTITY_TYPE_CITY_BUILDING,
	ENTITY_TYPE_CRATER,
	ENTITY_TYPE_EXPLOSION,
	ENTITY_TYPE_FIXED_WING,
	ENTITY_TYPE_FORCE,   // 10
	ENTITY_TYPE_GROUP,
	ENTITY_TYPE_HELICOPTER,
	ENTITY_TYPE_KEYSITE,
	ENTITY_TYPE_LANDING,
	ENTITY_TYPE_OBJECT,
	ENTITY_TYPE_PARTICLE,
	ENTITY_TYPE_PILOT,
	ENTITY_TYPE_PYLON,
	ENTITY_TYPE_REGEN,
	ENTITY_TYPE_ROUTED_VEHICLE,   // 20
	ENTITY_TYPE_SCENIC,
	ENTITY_TYPE_SECTOR,
	ENTITY_TYPE_SEGMENT,
	ENTITY_TYPE_SESSION,
	ENTITY_TYPE_SHIP_VEHICLE,
	ENTITY_TYPE_SITE,
	ENTITY_TYPE_SITE_UPDATABLE,
	ENTITY_TYPE_SMOKE_LIST,
	ENTITY_TYPE_SOUND_EFFECT,
	ENTITY_TYPE_SPRITE,   // 30
	ENTITY_TYPE_TASK,
	ENTITY_TYPE_UPDATE,
	ENTITY_TYPE_WAYPOINT,
	ENTITY_TYPE_WEAPON,
	NUM_ENTITY_TYPES
};

// One row per type: its name, as printed in fatal messages and read and written by the
// tagged text files, and the size of its data block, which each type's function set-up
// gives with set_entity_type_data_size.
struct entity_type_data
{
	const char *name;
	int data_size;
};

extern entity_type_data entity_type_database[NUM_ENTITY_TYPES];

// Built at start-up from the type table, freed at shut-down: the names in type order.
extern const char **entity_type_names;

void initialise_entity_type_names(void);
void deinitialise_entity_type_names(void);

// Any value: a type out of range reads "INVALID_ENTITY_TYPE".
const char *get_entity_type_name(int type);
void set_entity_type_data_size(int type, int size);
