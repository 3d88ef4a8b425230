// What the fixed types reach in the weapons and the effects, for the entity stream fuzz
// targets built without them (the session stream, the batches and the join messages):
// nothing is damaged, no shape changes, no effect is made.

#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"

int damage_entity_with_weapon(entity *, entity *, float)
{
	return 0;
}

int get_destroyed_object_3d_index(int object_3d_index)
{
	return object_3d_index;
}

void initialise_destroyed_object_3d_indices(void) {}
void deinitialise_destroyed_object_3d_indices(void) {}
void create_entity_destruction_effects(entity *) {}
void create_crash_explosion(entity *, int) {}

int create_client_server_meta_smoke_list(int, entity *, const vec3d *)
{
	return 0;
}
