#pragma once
// Craters: scorch marks and holes left where a structure was destroyed or a weapon
// struck the ground. The server counts each one's lifetime down and destroys it at 0.

#include "engine/maths/maths.h"

struct entity;

enum crater_types
{
	CRATER_TYPE_NONE,
	CRATER_TYPE_SMALL,
	CRATER_TYPE_ROUND,
	CRATER_TYPE_LARGE,
	CRATER_TYPE_PYLON,
	CRATER_TYPE_STRUCTURE,
	NUM_CRATER_TYPES
};

struct crater_type_data
{
	int shape;
	float scale_from, scale_to;
	float lifetime;
};

extern const crater_type_data crater_types[NUM_CRATER_TYPES];

// Through the client/server create: a client only asks and gets none. The position's
// height is the ground's already.
entity *create_crater(int crater_type, const vec3d *position);
// The crater a weapon leaves by its warhead type and damage capability, if any.
entity *create_weapon_crater(entity *weapon, const vec3d *position);
// The crater type for a warhead type and the capability the table reads; 0 for none.
int get_weapon_crater_type(int warhead_type, int soft_damage_capability, int hard_damage_capability);
