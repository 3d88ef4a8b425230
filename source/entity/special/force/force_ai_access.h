#pragma once
// What the entities and the flight model ask of the campaign AI's frontlines and keysite
// queries, which stand above them: the AI's start-up installs the functions here. Until
// then no frontline is built and no keysite is found.

#include "engine/maths/maths.h"

struct entity;

struct force_ai_functions
{
	void (*build_all_force_frontlines)(void);
	entity *(*get_closest_keysite)(int keysite_sub_type, int side, const vec3d *position, float range, float *distance);
	int (*add_force_frontline_sector)(entity *force, entity *sector);
};

void install_force_ai_functions(const force_ai_functions *functions);

// The frontline of every force built again.
void rebuild_all_force_frontlines(void);
// The closest in-use keysite of the side and sub type (NUM_ENTITY_SUB_TYPE_KEYSITES: any)
// within the range, else the nearest; none without. The distance may be none.
entity *find_closest_keysite(int keysite_sub_type, int side, const vec3d *position, float range, float *distance);
// The sector taken for the force (its side becomes the force's); 0 when nothing changed.
int take_force_frontline_sector(entity *force, entity *sector);
