/*
 * Puts weapons in flight before the current main viewpoint, in an entity system set up for them.
 * Placing opens that system, turns offsets from the eye into world positions and creates a weapon
 * at each; clearing destroys the entities and then closes the system. The viewpoint must be set
 * before placing, since positions and headings are read from main_vp.
 */
#include "tools/worldview/world_weapons.h"

#include <cmath>
#include <vector>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"

namespace
{
entity *make_weapon(int sub_type, const vec3d &position, float heading, float pitch, float speed)
{
	entity *en = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_END);
	if (!en)
		return nullptr;
	// Attitude and speed are written straight into the weapon's data, while the position goes
	// through the entity setter.
	weapon *raw = get_weapon_data(en);
	get_3d_transformation_matrix(raw->mob.attitude, heading, pitch, 0.0f);
	raw->mob.velocity = speed;
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	return en;
}
}

void open_world_view_entities(void)
{
	set_comms_model(COMMS_MODEL_SERVER);
	// Sized from the map's sector count, so that must be known by now, with 1024 more for other
	// entities.
	initialise_entity_system(num_map_sectors + 1024);
	overload_weapon_functions();
	overload_weapon_message_responses();
	// the sector grid among them
	create_local_only_entities(0);
	set_delta_time(1.0f / 30.0f);
}

void place_world_view_weapons(const world_eye &)
{
	open_world_view_entities();

	// in the eye's own axes: x right, y up, z ahead
	const viewpoint &eye = main_vp;
	auto at = [&](float right, float up, float ahead) {
		vec3d p = eye.position;
		for (int i = 0; i < 3; i++)
		{
			// The matrix rows are the eye's axes: (-4, -1, 30) lands 4 left, 1 below and 30 ahead.
			const float d = eye.attitude[0][i] * right + eye.attitude[1][i] * up + eye.attitude[2][i] * ahead;
			(&p.x)[i] += d;
		}
		return p;
	};
	float heading, pitch, roll;
	get_attitude_matrix_angles(eye.attitude, &heading, &pitch, &roll);
	const float across = heading + 1.2f;   // flying across the view, to the right and away
	make_weapon(WEAPON_AGM114K_HELLFIRE_II, at(-4.0f, -1.0f, 30.0f), across, 0.02f, 300.0f);
	make_weapon(WEAPON_S8, at(6.0f, 2.0f, 60.0f), across, 0.0f, 500.0f);
	// The rounds run from (-20, -4, 80) to (22, -0.5, 255).
	for (int i = 0; i < 8; i++)
		make_weapon(WEAPON_M230_30MM_ROUND, at(-20.0f + (float)i * 6.0f, -4.0f + (float)i * 0.5f, 80.0f + (float)i * 25.0f), heading + 0.25f, 0.01f, 792.0f);
}

void clear_world_view_weapons(void)
{
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
}
