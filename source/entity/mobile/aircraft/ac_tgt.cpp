// Target scanning of the computer-flown aircraft, and the line-of-sight test that the
// aircraft and vehicle scanners share.

#include <cmath>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_grid.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/special/force/force.h"

namespace {

// Half the side of the square that selects sectors. It should not fall below the scan range, or
// targets inside the range could lie in sectors that are not walked.
constexpr float area_scan_half_side = 5000.0f;
constexpr float area_scan_range = 5000.0f;

struct scan_timer_modifier
{
	int difficulty_level;
	float modifier;
};

// The modifier stretches the time between scans, so a smaller value means more frequent ones: 2
// seconds become 1.32 at level 1 and 2.66 at level 3. The row with -1 is compared like the others
// and does not end the search.
const scan_timer_modifier scan_timer_modifiers[] = {
	{1, 0.66f},
	{2, 1.0f},
	{3, 1.33f},
	{-1, 1.0f},
};

int get_player(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_PLAYER);
}

// Walks the sectors around the aircraft and returns the enemy group whose member scores lowest, or
// null. The count is of members that passed the tests, not of groups, and leaves out those skipped
// because their group was already the best.
entity *scan_area(entity *en, int *count, int air)
{
	*count = 0;
	double best_score = 2147483648.0;
	entity *best_group = nullptr;
	const aircraft *raw = get_aircraft_data(en);
	const vec3d position = raw->mob.position;
	const vec3d forward = {raw->mob.attitude[2][0], raw->mob.attitude[2][1], raw->mob.attitude[2][2]};
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	const int identify = air ? INT_TYPE_IDENTIFY_AIRCRAFT : INT_TYPE_IDENTIFY_VEHICLE;

	int x0 = get_mobile_sector_coordinate(position.x - area_scan_half_side), x1 = get_mobile_sector_coordinate(position.x + area_scan_half_side);
	int z0 = get_mobile_sector_coordinate(position.z - area_scan_half_side), z1 = get_mobile_sector_coordinate(position.z + area_scan_half_side);
	// The square can reach over the edge of the map, so its sector numbers are cut to the valid
	// range before they are used.
	x0 = x0 < minimum_map_x_sector ? minimum_map_x_sector : x0;
	z0 = z0 < minimum_map_z_sector ? minimum_map_z_sector : z0;
	x1 = x1 > maximum_map_x_sector ? maximum_map_x_sector : x1;
	z1 = z1 > maximum_map_z_sector ? maximum_map_z_sector : z1;

	for (int z = z0; z <= z1; z++)
		for (int x = x0; x <= x1; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				continue;
			for (entity *e = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); e; e = get_local_entity_child_succ(e, LIST_TYPE_SECTOR))
			{
				if (e == en || get_local_entity_int_value(e, INT_TYPE_SIDE) == side || !get_local_entity_int_value(e, identify) ||
					!get_local_entity_int_value(e, INT_TYPE_TARGET_TYPE))
					continue;
				entity *group = get_served_parent(e, LIST_TYPE_MEMBER);
				// Further members of the leading group are skipped. Three in a row from the first
				// group found therefore add 1 to the count, and the group keeps the score of the
				// member that put it in front.
				if (!group || group == best_group)
					continue;
				// Groups that belong directly to a keysite are not offered as targets, nor are
				// members that are no longer alive.
				entity *home = get_served_parent(group, LIST_TYPE_GROUP);
				if ((home && get_local_entity_type(home) == ENTITY_TYPE_KEYSITE) || !get_local_entity_int_value(e, INT_TYPE_ALIVE))
					continue;
				const vec3d *p = get_local_entity_vec3d_ptr(e, VEC3D_TYPE_POSITION);
				const float d = get_approx_3d_range(&position, p);
				// In an air scan the sensor factor of a player changes the distance used for the
				// range test. The score below still uses the true distance.
				const float effective = air && get_player(e) ? d * get_sensors_off_factor(e, 1.1f) : d;
				if (effective > area_scan_range)
					continue;
				(*count)++;
				const vec3d to = {p->x - position.x, p->y - position.y, p->z - position.z};
				const float c = get_3d_vector_cosine(&to, &forward);
				// This is distance times one minus the cosine of the angle off the nose: 0 dead
				// ahead, the distance itself abeam, twice the distance behind. A target 4000 away
				// with cosine 0.9 scores 400 and beats one abeam at 1000.
				const double score = (2.0 - (1.0 + c)) * d;
				if (score < best_score)
				{
					best_score = score;
					best_group = group;
				}
			}
		}
	return best_group;
}

void set_operational_state_cs(entity *en, int state)
{
	set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, state);
}

// Handles the target that the task itself names: picks a weapon, enters the aiming state, and asks
// for a launch once the target is in the cone and in sight. The target is returned even when no
// shot is possible, so the aircraft keeps it.
entity *scan_task_objective(entity *en, entity *task)
{
	aircraft *raw = get_aircraft_data(en);
	entity *target = get_served_parent(task, LIST_TYPE_TASK_DEPENDENT);
	if (!target)
		return nullptr;
	// A player passes here without the coarse terrain test; the finer sight test before the launch
	// request deals with him. A target that is not in sight leads to weapon 0.
	const int ok = get_player(target) ? 1 : check_aircraft_terrain_line_of_sight(en, target);
	const int weapon = ok ? get_best_weapon_for_target(en, target) : 0;
	// Sent just on a change, since the setter goes through the client and server layer.
	if (weapon != raw->selected_weapon)
		set_client_server_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, weapon);
	// Having no weapon now may just mean that the target is out of sight. An engage task is
	// cancelled when the aircraft carries nothing at all for this target.
	if (!weapon && get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_ENGAGE && !check_entity_has_weapon_for_target(en, target))
		notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_TASK_CANCELLED);
	// The aiming state must be set before the cone test, which chooses its rule by the operational
	// state.
	if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_AIMING)
		set_operational_state_cs(en, OPERATIONAL_STATE_AIMING);
	if (check_aircraft_target_in_launch_cone(en, get_weapon_max_launch_angle_error(weapon)))
	{
		if (check_mobile_target_line_of_sight(en, target))
			raw->flags |= AIRCRAFT_FLAG_LAUNCH_REQUEST;
		// Aiming ends once the cone is reached, even if the line of sight is blocked and no launch
		// was requested. The next scan sets it again.
		if (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_AIMING)
			set_operational_state_cs(en, OPERATIONAL_STATE_NAVIGATING);
	}
	return target;
}

void report_target_group(entity *en, entity *force, entity *group, int count)
{
	if (force)
		notify_local_entity(FORCE_TARGET_GROUP, force, en, group, count);
}

// Steps along the segment from p by step until k runs out; 0 when the ground rises above it.
int check_terrain_steps(vec3d *p, const vec3d *step, float k, int grid)
{
	// The start point is tested too, and a fraction left in k gives one more test: 2.5 means three
	// points. With k at 0 nothing is tested and the way counts as clear. The point p is moved
	// along, and callers use where it ends.
	for (; k > 0.0f; k -= 1.0f)
	{
		const float h = grid ? get_terrain_grid_elevation(p->x, p->z) : get_terrain_elevation(p->x, p->z, nullptr);
		if (h > p->y)
			return 0;
		p->x += step->x, p->y += step->y, p->z += step->z;
	}
	return 1;
}

void get_unit_vector(const vec3d *from, const vec3d *to, vec3d *u, float *xz_distance)
{
	const vec3d d = {to->x - from->x, to->y - from->y, to->z - from->z};
	*xz_distance = sqrtf(d.x * d.x + d.z * d.z);
	// Two equal points give a zero vector instead of a division by zero.
	const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
	*u = length > 0.0f ? vec3d{d.x / length, d.y / length, d.z / length} : vec3d{0.0f, 0.0f, 0.0f};
}

}  // namespace

// Entry point of the scan. A scan delay of 0 means that the aircraft does not scan; otherwise it
// must be airborne and in a group that is set to engage.
void update_aircraft_target_scan(entity *en)
{
	aircraft *raw = get_aircraft_data(en);
	if (get_local_entity_float_value(en, FLOAT_TYPE_TARGET_SCAN_DELAY) == 0.0f)
		return;
	entity *group = raw->member_link.parent;
	if (!group || !get_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY) || !get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT))
		return;
	entity *target = scan_aircraft_targets(en);
	// A null result clears the target, and an unchanged one is not sent again.
	if (target != raw->mob.target_link.parent)
		set_client_server_entity_parent(en, LIST_TYPE_TARGET, target);
}

// Returns the target the aircraft should have from now on. Between scans that is the present one;
// when the timer runs out, the task's target source decides.
entity *scan_aircraft_targets(entity *en)
{
	aircraft *raw = get_aircraft_data(en);
	raw->target_scan_timer -= delta_time;
	// The launch request is cleared on every call, also between scans, so it lasts until the next
	// call at most. Code that acts on it must run in between.
	raw->flags &= ~(unsigned int)AIRCRAFT_FLAG_LAUNCH_REQUEST;
	entity *current = raw->mob.target_link.parent;
	if (raw->target_scan_timer > 0.0f)
		return current;

	// The random part puts the next scan at half to the whole of the delay, so 4 seconds become 2
	// to 4, and aircraft do not all scan in the same frame.
	float timer = ((float)get_random_value() / 32767.0f + 1.0f) * 0.5f * get_local_entity_float_value(en, FLOAT_TYPE_TARGET_SCAN_DELAY);
	if (current && get_player(current))
		timer *= get_sensors_off_factor(current, 1.25f) * get_target_scan_timer_modifier(current);
	raw->target_scan_timer = timer;

	entity *waypoint = raw->current_waypoint_link.parent;
	entity *task = get_served_parent(waypoint, LIST_TYPE_WAYPOINT);
	// Without a task the aircraft gives up its target.
	if (!task)
		return nullptr;
	entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE));
	// The first member in the group's list scans for the whole group; the others leave the area
	// scans out.
	const int leader = raw->member_link.child_pred == nullptr;
	int count;
	switch (get_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE))
	{
		// Groups found by an area scan are reported to the force and do not become this aircraft's
		// target, which is why these cases return null. The scan of both kinds goes on to the
		// ground targets after the air report.
		case TASK_TARGET_SOURCE_SCAN_AIR:
		case TASK_TARGET_SOURCE_SCAN_ALL:
		{
			if (!leader)
				return nullptr;
			entity *group = scan_aircraft_air_targets(en, &count);
			report_target_group(en, force, group, count);
			if (get_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE) == TASK_TARGET_SOURCE_SCAN_AIR)
				return nullptr;
			group = scan_aircraft_ground_targets(en, &count);
			report_target_group(en, force, group, count);
			return nullptr;
		}
		case TASK_TARGET_SOURCE_SCAN_GROUND:
		{
			if (!leader)
				return nullptr;
			entity *group = scan_aircraft_ground_targets(en, &count);
			report_target_group(en, force, group, count);
			return nullptr;
		}
		case TASK_TARGET_SOURCE_TASK_OBJECTIVE:
			return scan_task_objective(en, task);
		default:
			return nullptr;
	}
}

entity *scan_aircraft_ground_targets(entity *en, int *count)
{
	return scan_area(en, count, 0);
}

entity *scan_aircraft_air_targets(entity *en, int *count)
{
	return scan_area(en, count, 1);
}

// Tests the terrain grid every 200 units along the line to the target. The number of steps comes
// from the level distance, so 1000 gives five points, starting at the aircraft itself.
int check_aircraft_terrain_line_of_sight(entity *en, entity *target)
{
	vec3d p, u;
	float h;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	get_unit_vector(&p, get_local_entity_vec3d_ptr(target, VEC3D_TYPE_POSITION), &u, &h);
	const vec3d step = {u.x * 200.0f, u.y * 200.0f, u.z * 200.0f};
	return check_terrain_steps(&p, &step, h * 0.005f, 1);
}

float get_difficulty_scan_timer_modifier(int difficulty_level)
{
	for (const scan_timer_modifier &row : scan_timer_modifiers)
		if (row.difficulty_level == difficulty_level)
			return row.modifier;
	// the level can come from a remote pilot: one we do not know scans as the middle one
	return 1.0f;
}

// The first player found among the target's crew decides by his difficulty level. A target without
// such a pilot leaves the scan time unchanged.
float get_target_scan_timer_modifier(entity *target)
{
	// Entity types that keep no aircrew list are turned away before the list is read.
	if (!get_entity_type_list_root_served(get_local_entity_type(target), LIST_TYPE_AIRCREW))
		return 1.0f;
	for (entity *pilot = get_local_entity_first_child(target, LIST_TYPE_AIRCREW); pilot; pilot = get_local_entity_child_succ(pilot, LIST_TYPE_AIRCREW))
		if (get_player(pilot))
			return get_difficulty_scan_timer_modifier(get_local_entity_int_value(pilot, INT_TYPE_DIFFICULTY_LEVEL));
	return 1.0f;
}

// The operational state decides which test applies. The extra angle, in radians, counts just while
// aiming, where it widens the limit given by the fuselage angle.
int check_aircraft_target_in_launch_cone(entity *en, float extra_angle)
{
	aircraft *raw = get_aircraft_data(en);
	const int state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	switch (state)
	{
		case OPERATIONAL_STATE_UNKNOWN:
		case OPERATIONAL_STATE_LANDED:
			return 1;
		case OPERATIONAL_STATE_AIMING:
		{
			entity *target = raw->mob.target_link.parent;
			if (!target)
				return 1;
			vec3d u;
			float h;
			get_unit_vector(&raw->mob.position, get_local_entity_vec3d_ptr(target, VEC3D_TYPE_POSITION), &u, &h);
			// The length of the difference between two unit vectors stands in for the angle
			// between them. At 10 degrees off the nose it is about 0.174; a fuselage angle of 10
			// degrees with 0.1 extra gives a limit of about 0.271, so the target is inside.
			const vec3d v = {u.x - raw->mob.attitude[2][0], u.y - raw->mob.attitude[2][1], u.z - raw->mob.attitude[2][2]};
			const float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
			const float limit = sinf(get_local_entity_float_value(en, FLOAT_TYPE_FUSELAGE_ANGLE) * 0.0174532925f + extra_angle);
			// A length of 0 is a target dead ahead, which passes whatever the limit is.
			return length != 0.0f && length >= limit ? 0 : 1;
		}
		case OPERATIONAL_STATE_STOPPED:
		case OPERATIONAL_STATE_WAITING:
			// A stopped or waiting aircraft may launch at any angle as long as it is nearly at
			// rest.
			return fabsf(raw->mob.velocity) < 5.0f;
		default:
			// nothing launches on the move along a route, nor from an aircraft that sleeps
			// or is going down
			if (state < 0 || state >= NUM_OPERATIONAL_STATE_TYPES)
				report_fatal_error("AIRCRAFT: unknown operational state");
			return 0;
	}
}

// Just a player as target gets the full test; others count as in sight. The terrain is checked
// coarsely over the whole way and finely near both ends, and then objects are checked near the
// ends.
int check_mobile_target_line_of_sight(entity *source, entity *target)
{
	if (!get_player(target))
		return 1;
	vec3d s, t, u;
	float h;
	get_local_entity_vec3d(source, VEC3D_TYPE_POSITION, &s);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &t);
	get_unit_vector(&s, &t, &u, &h);

	vec3d p = s;
	const vec3d coarse = {u.x * 200.0f, u.y * 200.0f, u.z * 200.0f};
	if (!check_terrain_steps(&p, &coarse, h * 0.005f, 0))
		return 0;
	vec3d e1 = s;
	// Near the source the terrain is sampled every 40 units, with at most ten steps, so the check
	// reaches no further than 400. At a level distance of 200 it takes five.
	const vec3d near_source = {u.x * 40.0f, u.y * 40.0f, u.z * 40.0f};
	if (!check_terrain_steps(&e1, &near_source, std::fmin(h * 0.025f, 10.0f), 0))
		return 0;
	vec3d e2 = t;
	// The negative step walks back from the target towards the source, every 5 units for at most
	// ten steps, so it covers the last 50 at most.
	const vec3d near_target = {u.x * -5.0f, u.y * -5.0f, u.z * -5.0f};
	if (!check_terrain_steps(&e2, &near_target, std::fmin(h * 0.2f, 10.0f), 0))
		return 0;
	vec3d point, normal;
	// The terrain steps have moved e1 and e2 to the ends of the two short stretches. Objects are
	// looked for on those alone, not along the middle of the line.
	if (get_line_of_sight_collision_entity(source, target, &s, &e1, &point, &normal) || get_line_of_sight_collision_entity(source, target, &t, &e2, &point, &normal))
		return 0;
	return 1;
}
