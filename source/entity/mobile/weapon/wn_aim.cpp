// Weapon aiming and the armed entities' turrets: lead and ballistic intercepts, the aim
// vector, the per-update turret steps, the weapon vectors and the muzzle flashes.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_line_of_sight.h"

// Indexed by a package's muzzle_flash_type. Each row holds the flash shape, its two texture
// animations and its duration in seconds. Row 0 means no flash: the drawing code skips it, so its
// zero duration is never used as a divisor.
const muzzle_flash_data muzzle_flash_database[NUM_MUZZLE_FLASH_TYPES] = {
	{0, 38, 38, 0.0f},
	{1304, 16, 17, 0.25f},
	{1307, 16, 17, 0.25f},
	{1303, 16, 17, 0.25f},
	{1306, 16, 17, 0.25f},
	{1302, 18, 19, 0.25f},
	{1305, 18, 19, 0.25f},
};

namespace {

enum
{
	// The three part types form a chain: the heading part is searched for in the whole instance,
	// the pitch part below that heading part, and the muzzle below that pitch part.
	SUB_OBJECT_WEAPON_HEADING = 3,
	SUB_OBJECT_WEAPON_PITCH = 30,
	SUB_OBJECT_WEAPON_MUZZLE = 33,
	// Marks an animation slot of muzzle_flash_database as empty; drawing tests for it before
	// asking for a frame count.
	NO_TEXTURE_ANIMATION = 38,
};

constexpr float gravity = 9.81f;

// The edges count as inside, and the height is not looked at.
int inside_map(const vec3d *p)
{
	return p->x >= minimum_map_x && p->x <= maximum_map_x && p->z >= minimum_map_z && p->z <= maximum_map_z;
}

// A point off the map keeps the height it came with, since the elevation is looked up only within
// the map bounds.
void put_on_terrain(vec3d *p)
{
	if (inside_map(p))
		p->y = get_terrain_elevation(p->x, p->z, nullptr);
}

// Indexes the database unchecked, so the caller must pass a valid sub type. A weapon that takes on
// its launcher's speed gets it added: a cruise velocity of 300 from a launcher moving at 50 gives
// 350.
float get_launch_speed(entity *launcher, int weapon_type)
{
	const weapon_data &w = weapon_database[weapon_type];
	float speed = w.cruise_velocity;
	if (w.acquire_parent_forward_velocity)
		speed += get_local_entity_float_value(launcher, FLOAT_TYPE_VELOCITY);
	return speed;
}

weapon_package_status *get_status_array(entity *en)
{
	return static_cast<weapon_package_status *>(get_local_entity_ptr_value(en, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY));
}

object_3d_instance *get_instance(entity *en)
{
	return static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
}

// The instance does not follow its entity by itself here, so this runs before parts are searched
// for and their world viewpoints taken; otherwise the aim would start from an old pose.
void place_instance(entity *en, object_3d_instance *inst3d)
{
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &inst3d->position);
	get_local_entity_attitude_matrix(en, inst3d->attitude);
}

// The pitch part of the best package of the selected weapon, its instance placed.
int find_selected_pitch_part(entity *en, entity **target, int *weapon_type, object_3d_sub_object_search_data *heading_part,
	object_3d_sub_object_search_data *pitch_part)
{
	weapon_package_status *status = get_status_array(en);
	object_3d_instance *inst3d = get_instance(en);
	const weapon_package *packages = get_weapon_configuration(get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE));
	*weapon_type = get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON);
	*target = get_local_entity_parent(en, LIST_TYPE_TARGET);
	// The target and weapon type are already written when this fails, but the two parts mean
	// something only after a return of 1.
	if (!status || !packages || !inst3d || !*target || !check_weapon_sub_type(*weapon_type) || *weapon_type == WEAPON_NO_WEAPON)
		return 0;
	const int best = get_best_weapon_package(en, *weapon_type);
	// The best package may still be an empty one, so its rounds are checked as well as its number.
	if (best < 0 || status[best].number < 1)
		return 0;
	place_instance(en, inst3d);
	return find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, packages[best].heading_depth, heading_part) &&
		   find_sub_object_type_below(heading_part, SUB_OBJECT_WEAPON_PITCH, packages[best].pitch_depth, pitch_part);
}

// Adds or takes off one turn at most, which is enough for the difference of two angles that each
// lie within -pi to pi: 3.0 - (-3.0) = 6.0 becomes about -0.283.
float wrap_angle(float a)
{
	if (a > WEAPON_PI)
		a -= 2.0f * WEAPON_PI;
	else if (a < -WEAPON_PI)
		a += 2.0f * WEAPON_PI;
	return a;
}

}  // namespace

// Finds the meeting point by repeated correction: the range to the last estimate gives the flight
// time, and that gives the next estimate. For a target 1000 away crossing at 100 and a weapon
// speed of 500, the lead goes 200, 203.96, 204.12, against an exact 204.12.
void get_lead_intercept_point(const vec3d *from, float speed, entity *target, vec3d *point)
{
	vec3d target_point;
	get_entity_target_point(target, &target_point);
	*point = target_point;
	vec3d motion;
	get_local_entity_vec3d(target, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float vt = get_3d_vector_magnitude(&motion);
	// Without a usable speed, or with a target that is still or at least as fast as the weapon,
	// the point stays the target's present one. The test also keeps both divisions below away from
	// zero and k below 1, so the corrections shrink.
	if (speed > 0.001f && vt > 0.001f && vt < speed)
	{
		const vec3d d = {motion.x / vt, motion.y / vt, motion.z / vt};
		const float k = vt / speed;
		for (int i = 0; i < 3; i++)
		{
			// The range is taken to the latest estimate, but the lead is laid off from the
			// original target point, so the rounds refine one lead and do not add up.
			const float lead = k * get_3d_range(from, point);
			*point = {target_point.x + d.x * lead, target_point.y + d.y * lead, target_point.z + d.z * lead};
		}
	}
}

// Returns 1 once any round has found an elevation. The first round aims at the target where it
// stands and the next two at led points, each put on the terrain. If a later round fails, the
// point and pitch of the last solved round stand, and they always belong together.
int get_ballistic_intercept_point(const vec3d *from, float speed, entity *target, vec3d *point, float *pitch)
{
	vec3d target_point;
	get_entity_target_point(target, &target_point);
	put_on_terrain(&target_point);
	vec3d motion;
	get_local_entity_vec3d(target, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float vt = get_3d_vector_magnitude(&motion);
	if (vt <= 0.001f)
	{
		*point = target_point;
		return get_ballistic_pitch_angle(from, point, speed, pitch);
	}
	const vec3d d = {motion.x / vt, motion.y / vt, motion.z / vt};
	vec3d p = target_point;
	int solved = 0;
	for (int round = 0; round < 3; round++)
	{
		float a;
		// The angle goes to a local first, so a round without a solution leaves the caller's
		// earlier pitch untouched.
		if (!get_ballistic_pitch_angle(from, &p, speed, &a))
			break;
		*point = p;
		*pitch = a;
		solved = 1;
		if (round == 2)
			break;
		// The flight time is that of a shot landing at its launch height, 2 v sin(a) / g. With v =
		// 100 and a = 0.5 it is about 9.8 s, so a target moving at 10 is led by about 98.
		const float lead = 2.0f * speed * std::sin(a) / gravity * vt;
		p = {target_point.x + d.x * lead, target_point.y + d.y * lead, target_point.z + d.z * lead};
		// A led point off the map has no terrain height to aim at, so the previous solution is
		// kept.
		if (!inside_map(&p))
			break;
		put_on_terrain(&p);
	}
	return solved;
}

// The vector is in world axes, and its length depends on the aiming type: direct aim gives the
// full offset to the point, ballistic aim a unit direction. Callers that need a direction only
// must normalise it. On a return of 0 the vector is not written.
int get_weapon_aim_vector(entity *launcher, entity *target, int weapon_type, const vec3d *from, vec3d *vector)
{
	const weapon_data &w = weapon_database[weapon_type];
	const float speed = get_launch_speed(launcher, weapon_type);
	vec3d point;
	switch (w.aiming_type)
	{
		case WEAPON_AIMING_TYPE_NONE:
			report_fatal_error("WEAPON_AIMING_TYPE_NONE invalid");
		case WEAPON_AIMING_TYPE_DIRECT:
			// Only mobile targets are led; fixed ones are aimed at directly.
			if (get_local_entity_int_value(target, INT_TYPE_IDENTIFY_MOBILE))
				get_lead_intercept_point(from, speed, target, &point);
			else
				get_entity_target_point(target, &point);
			*vector = {point.x - from->x, point.y - from->y, point.z - from->z};
			return 1;
		case WEAPON_AIMING_TYPE_BALLISTIC:
		{
			float pitch;
			if (get_local_entity_int_value(target, INT_TYPE_IDENTIFY_MOBILE))
			{
				if (!get_ballistic_intercept_point(from, speed, target, &point, &pitch))
					return 0;
			}
			else
			{
				get_entity_target_point(target, &point);
				put_on_terrain(&point);
				if (!get_ballistic_pitch_angle(from, &point, speed, &pitch))
					return 0;
			}
			// Heading is 0 along +z and grows toward +x, so equal x and z offsets give pi/4. The
			// solved pitch replaces the line of sight, and row 2 of the matrix is the resulting
			// forward axis.
			const float heading = std::atan2(point.x - from->x, point.z - from->z);
			matrix3x3 m;
			get_3d_transformation_matrix(m, heading, pitch, 0.0f);
			*vector = {m[2][0], m[2][1], m[2][2]};
			return 1;
		}
		default:
			return 0;
	}
}

// Measures from the launcher's position, not from a muzzle, and uses the straight-line lead for
// every aiming type. With no valid weapon the speed is 0 and the result is the target's present
// point.
void get_weapon_intercept_point(entity *launcher, entity *target, int weapon_type, vec3d *point)
{
	const float speed = check_weapon_sub_type(weapon_type) && weapon_type != WEAPON_NO_WEAPON ? get_launch_speed(launcher, weapon_type) : 0.0f;
	vec3d from;
	get_local_entity_vec3d(launcher, VEC3D_TYPE_POSITION, &from);
	get_lead_intercept_point(&from, speed, target, point);
}

// The angles are relative to where the pitch part points now, so they are the remaining aiming
// error and not the turret angles from rest that update_weapon_system_heading_and_pitch works out.
// They are written only on a return of 1.
int get_selected_weapon_aim_angles(entity *en, float *heading, float *pitch)
{
	entity *target;
	int weapon_type;
	object_3d_sub_object_search_data heading_part, pitch_part;
	if (!find_selected_pitch_part(en, &target, &weapon_type, &heading_part, &pitch_part))
		return 0;
	viewpoint vp;
	get_3d_sub_object_world_viewpoint(pitch_part.result_sub_object, &vp);
	vec3d v;
	if (!get_weapon_aim_vector(en, target, weapon_type, &vp.position, &v))
		return 0;
	// The transposed attitude turns the world vector into the part's own axes.
	multiply_transpose_matrix3x3_vec3d(&v, vp.attitude, &v);
	*heading = std::atan2(v.x, v.z);
	*pitch = std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z));
	return 1;
}

// With a full circle, going from 3.0 to -3.0 at rate 1 over 0.1 s steps up to 3.1, and the next
// step passes pi and comes out near -3.083. Without it the turret goes back through 0, so it never
// crosses its stops. The rate must not be negative, as the clamp needs ordered bounds.
float step_weapon_system_heading(float current, float desired, float rate, float frame_time, int full_circle)
{
	float diff = desired - current;
	if (full_circle)
		diff = wrap_angle(diff);
	const float limit = rate * frame_time;
	float next = current + std::clamp(diff, -limit, limit);
	if (full_circle)
		next = wrap_angle(next);
	return next;
}

float step_weapon_system_pitch(float current, float desired, float rate, float frame_time)
{
	const float limit = rate * frame_time;
	return current + std::clamp(desired - current, -limit, limit);
}

// For mask 6, loaded 4 gives package 2; loaded 8 shares no bit with the mask, so its own lowest
// bit gives 1. An empty mask gives -1.
int get_linked_package(int mask, int loaded)
{
	const int set = (mask & loaded) ? (mask & loaded) : mask;
	for (int i = 0; i < NUM_WEAPON_PACKAGES; i++)
		if (set & (1 << i))
			return i;
	return -1;
}

// Runs once per update: it activates or stows the weapon system, notes which packages hold the
// selected weapon, steps each turning package toward its target or back to rest, and runs down the
// flash timers.
void update_weapon_system_heading_and_pitch(entity *en)
{
	// Set before the early return, so an entity without packages counts as ready. It is cleared
	// below only while a turning package of the selected weapon waits for the weapon system.
	set_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON_SYSTEM_READY, 1);
	int ready = 1;
	weapon_package_status *status = get_status_array(en);
	const int config = get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE);
	const weapon_package *packages = get_weapon_configuration(config);
	if (!status || !packages || config == 0)
		return;
	object_3d_instance *inst3d = get_instance(en);
	if (inst3d)
		place_instance(en, inst3d);
	entity *target = get_local_entity_parent(en, LIST_TYPE_TARGET);
	const int selected = get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON);
	int count = 0;
	while (count < NUM_WEAPON_PACKAGES && packages[count].sub_type)
		count++;

	int any_make_ready = 0, selected_make_ready = 0;
	for (int i = 0; i < count; i++)
		if (packages[i].make_ready)
		{
			any_make_ready = 1;
			selected_make_ready |= packages[i].sub_type == selected;
		}
	if (any_make_ready)
	{
		if (selected_make_ready)
		{
			activate_entity_weapon_system(en);
			ready = get_local_entity_int_value(en, INT_TYPE_WEAPON_SYSTEM_READY);
		}
		else
		{
			// Stowing waits until the make-ready packages' unshared angles are exactly 0. Turning
			// packages that are not selected are stepped there further down, so this is reached
			// over several updates.
			int at_rest = 1;
			for (int i = 0; i < count; i++)
				if (packages[i].make_ready && ((!packages[i].heading_share_mask && status[i].weapon_system_heading != 0.0f) ||
												  (!packages[i].pitch_share_mask && status[i].weapon_system_pitch != 0.0f)))
					at_rest = 0;
			if (at_rest)
				deactivate_entity_weapon_system(en);
		}
	}

	// Bit i is set when package i holds the selected weapon and has rounds: packages 1 and 3 give
	// 10. It decides which package drives a shared angle.
	int loaded = 0;
	for (int i = 0; i < count; i++)
		if (packages[i].sub_type == selected && status[i].number > 0)
			loaded |= 1 << i;

	const float speed = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
	for (int i = 0; i < count; i++)
	{
		const weapon_package &p = packages[i];
		if (p.rotate)
		{
			// a turret is turned through its heading and pitch parts; a shape without
			// them ends the pass and leaves every angle as it is
			object_3d_sub_object_search_data heading_part = {}, pitch_part = {};
			const int have_parts = inst3d && find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, p.heading_depth, &heading_part) &&
								   find_sub_object_type_below(&heading_part, SUB_OBJECT_WEAPON_PITCH, p.pitch_depth, &pitch_part);
			// Zero is the rest position, and it stays the goal for a package that is not selected,
			// is empty, has no target, moves too fast to aim or gets no aiming solution.
			float desired_heading = 0.0f, desired_pitch = 0.0f;
			if (p.sub_type == selected)
			{
				if (!ready)
				{
					// While the system is not ready the goal is the present angle, so the turret
					// holds still.
					desired_heading = status[i].weapon_system_heading;
					desired_pitch = status[i].weapon_system_pitch;
					set_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON_SYSTEM_READY, 0);
				}
				else if (status[i].number > 0 && speed < p.max_aiming_speed && target)
				{
					if (!have_parts)
						return;
					// the mount's own axes, at rest
					const float h = heading_part.result_sub_object->heading, pt = pitch_part.result_sub_object->pitch;
					// The stored angles count from rest, so the viewpoint must be taken with both
					// parts zeroed; with the parts turned, the result would be only the remaining
					// error. The old angles go back at once, before anything else can use the
					// shape.
					heading_part.result_sub_object->heading = 0.0f;
					pitch_part.result_sub_object->pitch = 0.0f;
					viewpoint vp;
					get_3d_sub_object_world_viewpoint(pitch_part.result_sub_object, &vp);
					heading_part.result_sub_object->heading = h;
					pitch_part.result_sub_object->pitch = pt;
					vec3d v;
					if (get_weapon_aim_vector(en, target, selected, &vp.position, &v))
					{
						multiply_transpose_matrix3x3_vec3d(&v, vp.attitude, &v);
						desired_heading = std::clamp(std::atan2(v.x, v.z), p.min_heading_limit, p.max_heading_limit);
						desired_pitch = std::clamp(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)), p.min_pitch_limit, p.max_pitch_limit);
					}
				}
			}

			if (desired_heading != status[i].weapon_system_heading || desired_pitch != status[i].weapon_system_pitch)
			{
				if (!have_parts)
					return;
				// An exact comparison with these literals: a table entry written with other digits
				// for pi is treated as a limited range and will not turn through pi.
				const int full_circle = p.min_heading_limit == -3.1416f && p.max_heading_limit == 3.1416f;
				const float heading = step_weapon_system_heading(status[i].weapon_system_heading, desired_heading, p.heading_rate, delta_time, full_circle);
				const float pitch = step_weapon_system_pitch(status[i].weapon_system_pitch, desired_pitch, p.pitch_rate, delta_time);
				if (p.heading_share_mask)
				{
					// Only the linked package writes a shared angle, and it writes it for the
					// whole group. If each member did so, the angle would move several steps in
					// one update, and unselected members would pull it back toward rest.
					if (get_linked_package(p.heading_share_mask, loaded) == i)
						for (int j = 0; j < count; j++)
							if (p.heading_share_mask & (1 << j))
								status[j].weapon_system_heading = heading;
				}
				else
					status[i].weapon_system_heading = heading;
				if (p.pitch_share_mask)
				{
					if (get_linked_package(p.pitch_share_mask, loaded) == i)
						for (int j = 0; j < count; j++)
							if (p.pitch_share_mask & (1 << j))
								status[j].weapon_system_pitch = pitch;
				}
				else
					status[i].weapon_system_pitch = pitch;
				// Read back from the status and not from the local step, because a package that
				// does not drive a shared angle must show the group's value.
				heading_part.result_sub_object->heading = status[i].weapon_system_heading;
				// Stored pitch is positive upward, while the part's own pitch has the opposite
				// sign.
				pitch_part.result_sub_object->pitch = -status[i].weapon_system_pitch;
			}
		}
		if (p.muzzle_flash_type)
		{
			float &timer = status[i].muzzle_flash_timer;
			// A negative timer is a flash that has not started to count down. Its first update
			// only flips the sign, so -0.25 becomes 0.25 and the flash does not lose a frame's
			// time before it is seen.
			if (timer > 0.0f)
				timer = std::max(timer - delta_time, 0.0f);
			else if (timer < 0.0f)
				timer = -timer;
		}
	}
}

void update_weapon_and_target_vectors(entity *en)
{
	// The flag drops first and rises only after both vectors are stored. Until then the vectors
	// point in opposite directions, so a reader that compares them finds the weapon fully off
	// target.
	set_local_entity_int_value(en, INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID, 0);
	const vec3d forward = {0.0f, 0.0f, 1.0f}, back = {0.0f, 0.0f, -1.0f};
	set_local_entity_vec3d(en, VEC3D_TYPE_WEAPON_VECTOR, &forward);
	set_local_entity_vec3d(en, VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR, &back);
	entity *target;
	int weapon_type;
	object_3d_sub_object_search_data heading_part, pitch_part;
	if (!find_selected_pitch_part(en, &target, &weapon_type, &heading_part, &pitch_part))
		return;
	viewpoint vp;
	get_3d_sub_object_world_viewpoint(pitch_part.result_sub_object, &vp);
	vec3d v;
	// A zero vector has no direction and cannot be normalised.
	if (!get_weapon_aim_vector(en, target, weapon_type, &vp.position, &v) || get_3d_vector_magnitude(&v) <= 0.0f)
		return;
	normalise_3d_vector(&v);
	// Row 2 is the forward axis of the pitch part as it is turned now, so this is where the weapon
	// really points.
	const vec3d weapon_vector = {vp.attitude[2][0], vp.attitude[2][1], vp.attitude[2][2]};
	set_local_entity_vec3d(en, VEC3D_TYPE_WEAPON_VECTOR, &weapon_vector);
	set_local_entity_vec3d(en, VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR, &v);
	set_local_entity_int_value(en, INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID, 1);
}

void draw_weapon_muzzle_flashes(entity *en)
{
	weapon_package_status *status = get_status_array(en);
	object_3d_instance *inst3d = get_instance(en);
	const weapon_package *packages = get_weapon_configuration(get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE));
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE) || !status || !packages || !inst3d)
		return;
	place_instance(en, inst3d);
	for (int i = 0; i < NUM_WEAPON_PACKAGES && packages[i].sub_type; i++)
	{
		const weapon_package &p = packages[i];
		if (p.muzzle_flash_type <= 0 || p.muzzle_flash_type >= NUM_MUZZLE_FLASH_TYPES || status[i].muzzle_flash_timer == 0.0f)
			continue;
		// Drawing may come before the update that flips the sign, and the frame sum below needs
		// the positive time left.
		if (status[i].muzzle_flash_timer < 0.0f)
			status[i].muzzle_flash_timer = -status[i].muzzle_flash_timer;
		object_3d_sub_object_search_data heading_part, pitch_part, muzzle;
		if (!find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, p.heading_depth, &heading_part) ||
			!find_sub_object_type_below(&heading_part, SUB_OBJECT_WEAPON_PITCH, p.pitch_depth, &pitch_part) ||
			!find_sub_object_type_below(&pitch_part, SUB_OBJECT_WEAPON_MUZZLE, p.muzzle_depth, &muzzle))
			continue;
		const muzzle_flash_data &flash = muzzle_flash_database[p.muzzle_flash_type];
		object_3d_instance *flash_instance = create_temporary_object_3d_instance(flash.object_3d_shape);
		if (!flash_instance)
			continue;
		viewpoint vp;
		get_3d_sub_object_world_viewpoint(muzzle.result_sub_object, &vp);
		flash_instance->position = vp.position;
		std::memcpy(flash_instance->attitude, vp.attitude, sizeof(matrix3x3));
		// The frame follows the share of the duration already gone: with 8 frames, a duration of
		// 0.25 and 0.125 left, frame 4 is shown.
		for (int animation : {flash.texture_animation_a, flash.texture_animation_b})
			if (animation != NO_TEXTURE_ANIMATION)
				set_object_3d_texture_animation_frame(flash_instance, animation,
					(int)((float)get_texture_animation_frame_count(animation) * (flash.duration - status[i].muzzle_flash_timer) / flash.duration));
		flash_instance->flags &= ~(std::uint32_t)4;
		insert_object_3d_instance_into_scene(1, flash_instance, 0.0f);
		// Reached only when a flash is drawn, so the barrels turn only while firing shows. The
		// remainder keeps the roll within one turn.
		if (p.muzzle_rotate_rate != 0.0f)
			muzzle.result_sub_object->roll = std::fmod(muzzle.result_sub_object->roll + p.muzzle_rotate_rate * delta_time, 2.0f * WEAPON_PI);
	}
}

// Looks at every package, whatever weapon is selected; rounds in a damaged package do not count.
int check_entity_has_any_rounds(entity *en)
{
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_weapon_configuration(get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE));
	if (!status || !packages)
		return 0;
	for (int i = 0; i < NUM_WEAPON_PACKAGES && packages[i].sub_type; i++)
		if (!status[i].damaged && status[i].number > 0)
			return 1;
	return 0;
}
