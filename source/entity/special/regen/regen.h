#pragma once
// The regen entity: a regeneration point, the hangar, shelter or depot of a keysite that
// brings a new group into the war at a fixed rhythm while its side can afford one. Also
// the object tables that say which 3D objects are regeneration buildings, the search for
// a free gunship for a player who takes a new one and the player's switch into it.
// Decisions are taken on the server only. Application thread only.

#include "engine/maths/maths.h"

struct entity;

enum entity_sub_type_regens
{
	REGEN_NONE,
	REGEN_FIXED_WING,
	REGEN_HELICOPTER,
	REGEN_GROUND,
	REGEN_SEA,
	NUM_ENTITY_SUB_TYPE_REGENS
};

extern const char *entity_sub_type_regen_names[NUM_ENTITY_SUB_TYPE_REGENS + 1];

// The landing sub type of each regen class.
extern int regen_landing_type[NUM_ENTITY_SUB_TYPE_REGENS];
extern float regen_default_frequency;

// Registers the type's master with the entity system (the program's start-up).
void install_regen_type(void);
void overload_regen_functions(void);
void overload_regen_message_responses(void);

// The landing type table, the default frequency and the object caches, all as new.
void initialise_regen_tables(void);
// The class of a 3D object's regeneration building, and its landing type (4 for none);
// learnt from the object's sub-objects once, then kept.
int get_object_regen_type(int object_3d_index, int *landing_type);
int get_object_regen_marker(int object_3d_index);

// A regeneration point of the force on the waypoint, made locally as every machine makes
// it from the campaign's files.
entity *create_regen_entity(entity *force, entity *waypoint, int regen_type, int side, const vec3d *position, float frequency);

// The new group's first member, or none.
entity *regenerate(entity *regen);
entity *find_free_gunship_of_type(int gunship_type);
int switch_player_to_gunship(entity *helicopter);
