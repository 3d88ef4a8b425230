#pragma once
// The cargo type: loads of supplies that lie in the cargo list of whatever holds them (a
// site, a keysite) and that transport helicopters pick up and drop off. A mobile without
// movement of its own: while carried it follows its carrier's position.

#include "engine/3d/3d_instances.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/mobile.h"

enum entity_sub_type_cargo
{
	CARGO_AMMO,
	CARGO_FUEL,
	CARGO_SUPPLIES,
	NUM_ENTITY_SUB_TYPE_CARGOS
};

extern const char *entity_sub_type_cargo_names[NUM_ENTITY_SUB_TYPE_CARGOS + 1];

enum { CARGO_DEFAULT_3D_SHAPE = 1405 };   // the cargo net

struct cargo
{
	mobile mob;
	int object_3d_shape;
	object_3d_instance *inst3d;
	list_root task_dependent_root;
	list_link cargo_link;                  // the holder
	list_link movement_dependent_link;     // the carrier
	terrain_point_data terrain_info;
};

inline cargo *get_cargo_data(entity *en)
{
	return static_cast<cargo *>(en->raw);
}

// ---- the type master ----

void overload_cargo_functions(void);
void overload_cargo_message_responses(void);
// Registers the masters with the entity system (program start-up).
void install_cargo_type(void);

// ---- the campaign's cargo ----

// A cargo of the sub type at the position, at the head of the holder's cargo list
// (none: lying on its own), on this machine at the index. The keysites make their
// supply cargo the same way through the client/server create (keysite.cpp).
entity *create_local_cargo(int index, int sub_type, entity *holder, const vec3d *position);

// ---- updates ----

void update_server_cargo(entity *en);
void update_client_cargo(entity *en);
