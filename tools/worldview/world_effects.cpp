/*
 * Stages a fire, a missile with its trail and a late explosion at offsets from the eye, then steps
 * the entities through the asked seconds so that the next frame drawn shows them under way.
 * Positions come from main_vp, not from the eye passed in, so the viewpoint must be set first. The
 * wind is worked out once from that view and handed to the smoke through a callback.
 */
#include "tools/worldview/world_effects.h"

#include "engine/system/timing.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"
#include "tools/worldview/world_weapons.h"

namespace
{
// a steady breeze from the left of the view
vec3d wind;

void get_view_wind(const vec3d *, vec3d *velocity)
{
	*velocity = wind;
}

vec3d on_ground(vec3d p)
{
	p.y = get_fixed_ground_height(p.x, p.z, p.y);
	return p;
}
}

void place_world_view_effects(const world_eye &, float seconds)
{
	open_world_view_entities();
	const viewpoint &eye = main_vp;
	auto at = [&](float right, float up, float ahead) {
		vec3d p = eye.position;
		for (int i = 0; i < 3; i++)
			(&p.x)[i] += eye.attitude[0][i] * right + eye.attitude[1][i] * up + eye.attitude[2][i] * ahead;
		return p;
	};
	// Three units along the eye's right axis with the vertical part dropped, so the smoke drifts
	// level across the picture.
	wind = {eye.attitude[0][0] * 3.0f, 0.0f, eye.attitude[0][2] * 3.0f};
	set_effect_wind_function(get_view_wind);
	set_random_seed(7);

	// the burning wreck: a large fire without its carrier
	const vec3d wreck = on_ground(at(-70.0f, 0.0f, 260.0f));
	create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_GROUND_FIRE, nullptr, &wreck, nullptr);
	// a missile crossing the view, with its trail and glow
	float heading, pitch, roll;
	get_attitude_matrix_angles(eye.attitude, &heading, &pitch, &roll);
	entity *missile = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)WEAPON_AGM114K_HELLFIRE_II,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_END);
	if (missile)
	{
		weapon *raw = get_weapon_data(missile);
		// Turned 1.4 radians, about 80 degrees, from the view's heading, so it flies across the
		// picture.
		get_3d_transformation_matrix(raw->mob.attitude, heading + 1.4f, 0.03f, 0.0f);
		raw->mob.velocity = 40.0f;
		const vec3d start = at(-60.0f, 30.0f, 150.0f);
		set_local_entity_vec3d(missile, VEC3D_TYPE_POSITION, &start);
		const vec3d rear = {0.0f, 0.0f, -0.8f};
		create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, missile, &rear, nullptr);
	}

	// the battle runs; the big explosion goes off so that the picture catches it early
	const float frame = 1.0f / 30.0f;
	// With 5 seconds the explosion starts at about 3.8; with 1.2 or less it starts on the first
	// step, and with 0 the loop never runs and there is none.
	const float bang = seconds > 1.2f ? seconds - 1.2f : 0.0f;
	bool exploded = false;
	for (float t = 0.0f; t < seconds; t += frame)
	{
		if (!exploded && t >= bang)
		{
			const vec3d centre = on_ground(at(60.0f, 0.0f, 320.0f));
			create_local_meta_explosion(14, &centre, nullptr, nullptr);
			exploded = true;
		}
		set_delta_time(frame);
		update_local_entities();
	}
}
