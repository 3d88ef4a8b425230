// Support operations the aircraft types call from their create, draw and update code.

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"

namespace {

enum
{
	SUB_OBJECT_TYPE_LOADING_DOORS = 54,
	SUB_OBJECT_TYPE_UNDERCARRIAGE = 56,
	SUB_OBJECT_TYPE_WEAPON_SYSTEM = 90,
};

// One countdown and one flag serve all aircraft; they are not kept per entity.
float pulse_countdown = 10.0f;
int pulse_flag;

// Moves a part of the 3D model to match its stored state. It does nothing once the aircraft is
// marked as drawn this frame, so it has to run before finish_aircraft_drawing sets that mark.
void draw_articulation(entity *en, int sub_object_type, float state)
{
	aircraft *raw = get_aircraft_data(en);
	if (raw->inst3d && !(raw->mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME))
		animate_sub_object_type_articulation(raw->inst3d, sub_object_type, state);
}

}  // namespace

void draw_aircraft_loading_doors(entity *en)
{
	draw_articulation(en, SUB_OBJECT_TYPE_LOADING_DOORS, get_aircraft_data(en)->loading_door_state);
}

void draw_aircraft_undercarriage(entity *en)
{
	draw_articulation(en, SUB_OBJECT_TYPE_UNDERCARRIAGE, get_aircraft_data(en)->undercarriage_state);
}

void draw_aircraft_weapon_system(entity *en)
{
	draw_articulation(en, SUB_OBJECT_TYPE_WEAPON_SYSTEM, get_aircraft_data(en)->weapon_system_ready_state);
}

void update_aircraft_loading_doors(entity *en)
{
	animate_articulation_state(en, &get_aircraft_data(en)->loading_door_state, 0.5f);
}

// Advances the state first and then reads the phase from the new value. The whole part of the
// state is the phase, so 1.4 and 3.7 raise the view interest level while 2.0 does not.
void update_aircraft_undercarriage(entity *en)
{
	aircraft *raw = get_aircraft_data(en);
	animate_articulation_state(en, &raw->undercarriage_state, 0.5f);
	const int phase = (int)raw->undercarriage_state;
	if (phase == 1 || phase == 3)
		set_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 5.0f);
}

void update_aircraft_weapon_system(entity *en)
{
	animate_articulation_state(en, &get_aircraft_data(en)->weapon_system_ready_state, 0.5f);
}

// Decides anew for each frame's first drawing whether the model casts a shadow. Like the
// articulations, it has to come before finish_aircraft_drawing.
void set_aircraft_shadow_flag(entity *en)
{
	aircraft *raw = get_aircraft_data(en);
	if (!raw->inst3d || (raw->mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME))
		return;
	// The shadow is on unless one of the two cases below takes it away.
	int shadow = 1;
	entity *keysite = raw->keysite_member_link.parent;
	// An aircraft landed at an anchorage that it belongs to casts no shadow.
	if (keysite && get_local_entity_int_value(en, INT_TYPE_LANDED) && get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_ANCHORAGE)
		shadow = 0;
	switch (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE))
	{
		case OPERATIONAL_STATE_DEAD:
		case OPERATIONAL_STATE_DYING:
		case OPERATIONAL_STATE_STOPPED:
			// A dead, dying or stopped aircraft loses its shadow when it lies lower than it would
			// stand on the ground. With a distance of 2.0, an altitude of 1.5 removes it and 2.0
			// keeps it.
			if (get_local_entity_float_value(en, FLOAT_TYPE_RADAR_ALTITUDE) < get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE))
				shadow = 0;
			break;
		default:
			break;
	}
	if (shadow)
		raw->inst3d->flags |= INSTANCE_FLAG_SHADOW;
	else
		raw->inst3d->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
}

// Sorts the remaining damage level into bands: 2 below 15 percent, 1 below 25 and 0 from there up.
// The percentage is cut to a whole number, so 49 of 200 gives 24 and band 1, while 50 of 200 gives
// 25 and band 0.
int get_aircraft_damage_band_for_levels(int damage_level, int initial_damage_level)
{
	// Without a positive initial level there is no percentage, and a zero would be divided by.
	// Such an entity counts as band 0.
	if (initial_damage_level <= 0)
		return 0;
	const int p = damage_level * 100 / initial_damage_level;
	return p < 15 ? 2 : p < 25 ? 1 : 0;
}

int get_aircraft_damage_band(entity *en)
{
	return get_aircraft_damage_band_for_levels(get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL),
		get_local_entity_int_value(en, INT_TYPE_INITIAL_DAMAGE_LEVEL));
}

// Takes the last digit of the group's member count, so 12 members give 2. Without a group the
// number is 0. The group must be linked before this is called.
void set_aircraft_group_member_number(entity *en)
{
	entity *group = get_aircraft_data(en)->member_link.parent;
	int n = group ? get_local_entity_child_count(group, LIST_TYPE_MEMBER) : 0;
	while (n >= 10)
		n -= 10;
	set_local_entity_int_value(en, INT_TYPE_GROUP_MEMBER_NUMBER, n);
}

// Finds a point on a circle around the other entity, off to one side of its heading. Of the two
// mirrored points it takes the one on the side where the aircraft already is.
void get_aircraft_position_beside_entity(entity *en, entity *other, vec3d *position)
{
	aircraft *raw = get_aircraft_data(en);
	// The radius grows with cruise speed: 60 gives 60 * 16 + 250 = 1210. A first waypoint with
	// radius 100 adds another 50.
	float r = get_local_entity_float_value(en, FLOAT_TYPE_CRUISE_VELOCITY) * 16.0f + 250.0f;
	if (raw->waypoint_root.first_child)
		r += get_local_entity_float_value(raw->waypoint_root.first_child, FLOAT_TYPE_RADIUS) * 0.5f;
	// In degrees this is 160 less 15 for each formation position. Position 0 lies nearly behind
	// the other entity, and position 2, at 130, further out to the side.
	const float a = 2.7925268f - (float)get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION) * 0.2617994f;

	const matrix3x3_pointer m = get_local_entity_attitude_matrix_ptr(other);
	vec3d f = {m[2][0], 0.0f, m[2][2]};
	// An entity that points straight up or down has no heading on the ground, so a random one is
	// used. Its two parts add up to 1, so they cannot both be zero and the division below holds.
	if (f.x == 0.0f && f.z == 0.0f)
	{
		const float s = (float)(get_random_value() - 16384) / 16384.0f;
		f = {s, 0.0f, 1.0f - s};
	}
	const float length = sqrtf(f.x * f.x + f.z * f.z);
	f.x /= length, f.z /= length;

	// turned about the vertical by +a and -a
	const float c = cosf(a), s = sinf(a);
	const vec3d d1 = {f.x * c + f.z * s, 0.0f, -f.x * s + f.z * c};
	const vec3d d2 = {f.x * c - f.z * s, 0.0f, f.x * s + f.z * c};

	vec3d e;
	get_local_entity_vec3d(other, VEC3D_TYPE_POSITION, &e);
	const vec3d v = {raw->mob.position.x - e.x, 0.0f, raw->mob.position.z - e.z};
	const float v_length = sqrtf(v.x * v.x + v.z * v.z);
	vec3d d = d1;
	// When the aircraft is exactly above or below the other entity, neither side is nearer and the
	// first direction stays.
	if (v_length > 0.0f)
	{
		const float cos1 = (v.x * d1.x + v.z * d1.z) / v_length;
		const float cos2 = (v.x * d2.x + v.z * d2.z) / v_length;
		// The larger cosine means the smaller angle to the aircraft. A tie goes to the second
		// direction.
		if (cos2 >= cos1)
			d = d2;
	}
	*position = {e.x + r * d.x, 0.0f, e.z + r * d.z};
	// The radius can carry the point over the edge of the map, so it is bounded last.
	bound_position_to_adjusted_map_volume(position);
}

// Raises the flag for one call about every ten seconds. Each call takes off a full delta_time, so
// it must run once per frame, before the code that reads the flag.
void update_aircraft_pulse_timer(void)
{
	pulse_flag = 0;
	pulse_countdown -= delta_time;
	if (pulse_countdown < 0.0f)
	{
		pulse_flag = 1;
		pulse_countdown = 10.0f;
	}
}

int get_aircraft_pulse_flag(void)
{
	return pulse_flag;
}

// Fires the selected weapon while it is ready and points at the target. A launch request fires it,
// and a running burst keeps it firing without a new request.
void update_aircraft_weapon_fire(entity *en, aircraft *ac, int weapons_hold)
{
	const int w = ac->selected_weapon;
	float &t = ac->weapon_burst_timer;
	if (w == 0 || weapons_hold)
	{
		// With no weapon or under weapons hold the rest of the burst is dropped, so it does not
		// resume later.
		t = 0.0f;
		return;
	}
	const int ready = get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON_SYSTEM_READY);
	const int valid = get_local_entity_int_value(en, INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID);
	const vec3d &a = ac->weapon_vector, &b = ac->weapon_to_target_vector;
	float dot = a.x * b.x + a.y * b.y + a.z * b.z;
	// Rounding can push the product of two unit vectors just past 1, where acos has no result. The
	// comparison below would then be false and let the shot through.
	dot = dot < -1.0f ? -1.0f : dot > 1.0f ? 1.0f : dot;
	if (!ready || !ac->mob.target_link.parent || !valid || std::acos(dot) > get_weapon_max_launch_angle_error(w))
	{
		// The burst timer is not run down here, so an interrupted burst goes on with its remaining
		// time once the aim is good again.
		if (t > 0.0f)
			pause_client_server_weapon_sound_type(en, w);
		return;
	}
	int fire = 0;
	if (t > 0.0f)
	{
		t -= delta_time;
		if (t > 0.0f)
			fire = 1;
		else
			pause_client_server_weapon_sound_type(en, w);
	}
	// Without a session entity nothing is suppressed. Suppression stops the launch but not the
	// burst timer, which has already run down above.
	const int suppressed = session_entity && get_local_entity_int_value(session_entity, INT_TYPE_SUPPRESS_AI_FIRE);
	if ((get_aircraft_launch_request(en) || fire) && !suppressed)
		launch_weapon(en, w);
}

// Returns where the wreck will be after dt without moving it. The terrain found there is stored in
// the aircraft as a side effect.
vec3d get_aircraft_wreck_position(entity *en, aircraft *ac, float dt)
{
	const vec3d &motion = ac->mob.motion_vector;
	vec3d p = {ac->mob.position.x + motion.x * dt, ac->mob.position.y, ac->mob.position.z + motion.z * dt};
	// The point is brought inside the map before the terrain is looked up there.
	bound_position_to_map_area(&p);
	get_terrain_elevation(p.x, p.z, &ac->terrain_info);
	// On ground other than forest the wreck rests at its standing height; over forest it keeps its
	// present height.
	if (get_terrain_type_class(ac->terrain_info.terrain_type) != TERRAIN_CLASS_FOREST)
		p.y = ac->terrain_info.height + get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	return p;
}

// Corner-to-corner length of the shape's bounding box: sides of 3, 4 and 12 give 13. A shape
// number out of range, or one without a box, gives 0.
float get_aircraft_shape_diagonal(entity *en)
{
	const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	const object_3d_bounds *b = shape > 0 && shape < OBJECT_3D_LAST ? get_object_3d_bounding_box(shape) : nullptr;
	if (!b)
		return 0.0f;
	const float x = b->xmax - b->xmin, y = b->ymax - b->ymin, z = b->zmax - b->zmin;
	return std::sqrt(x * x + y * y + z * z);
}

// Has to be the last drawing step, because the mark it sets turns off the articulation and shadow
// functions for the frame. The aircraft must have a 3D instance by now.
void finish_aircraft_drawing(entity *en, aircraft *ac, int lights)
{
	object_3d_instance *inst = ac->inst3d;
	if (lights)
		inst->flags |= INSTANCE_FLAG_LIGHT_SPRITES;
	else
		inst->flags &= ~(std::uint32_t)INSTANCE_FLAG_LIGHT_SPRITES;
	draw_weapon_muzzle_flashes(en);
	ac->mob.flags |= MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inst, 0.0f);
}

// Swaps the model for the destroyed one and returns 1. Without a destroyed shape it returns 0 and
// leaves the aircraft as it is.
int take_aircraft_destroyed_shape(entity *en, aircraft *ac)
{
	const int destroyed = get_local_entity_int_value(en, INT_TYPE_DESTROYED_3D_SHAPE);
	if (destroyed <= 0)
		return 0;
	// The old instance is destroyed before its pointer is overwritten, since afterwards nothing
	// here could reach it.
	if (ac->inst3d)
		destroy_object_3d_instance(ac->inst3d);
	ac->inst3d = create_object_3d_instance(destroyed);
	// The shape number has to follow the model, because saved games and join transfers write this
	// field.
	ac->object_3d_shape = destroyed;
	return 1;
}
