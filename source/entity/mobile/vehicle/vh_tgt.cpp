// Target scanning of the vehicles, per group and reported to the force, and the weapon
// fire the three vehicle types share.

#include <cmath>

#include "engine/system/timing.h"
#include "engine/terrain/terrain_grid.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"

namespace {

// Anything closer than this is passed over by both the air and the ground scan.
constexpr float minimum_scan_range = 100.0f;

int get_player(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_PLAYER);
}

// Starts from 0, so an empty group or one with only negative values gives 0, and the scans take a
// range of 0 as a reason not to search.
float get_group_largest(entity *group, int float_type)
{
	float largest = 0.0f;
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		largest = std::fmax(largest, get_local_entity_float_value(m, float_type));
	return largest;
}

// Sector coordinates with both ends included: x0 equal to x1 still covers one column.
struct sector_rectangle
{
	int x0, z0, x1, z1;
};

// The corners are clamped to the map, so a vehicle near an edge searches a smaller area instead of
// asking for sectors that do not exist.
sector_rectangle get_scan_rectangle(const vec3d *p, float range)
{
	sector_rectangle r = {get_mobile_sector_coordinate(p->x - range), get_mobile_sector_coordinate(p->z - range), get_mobile_sector_coordinate(p->x + range),
		get_mobile_sector_coordinate(p->z + range)};
	r.x0 = r.x0 < minimum_map_x_sector ? minimum_map_x_sector : r.x0;
	r.z0 = r.z0 < minimum_map_z_sector ? minimum_map_z_sector : r.z0;
	r.x1 = r.x1 > maximum_map_x_sector ? maximum_map_x_sector : r.x1;
	r.z1 = r.z1 > maximum_map_z_sector ? maximum_map_z_sector : r.z1;
	return r;
}

// Each entity on the sectors within range of the position, in row and column order.
template <typename Visit>
void for_each_entity_in_scan_range(const vec3d &position, float range, Visit visit)
{
	// The rectangle is coarser than the range, so visitors also get entities beyond it and must
	// check the distance themselves. The successor is read after the visit, so a visitor must not
	// move an entity to another sector.
	const sector_rectangle rect = get_scan_rectangle(&position, range);
	for (int z = rect.z0; z <= rect.z1; z++)
		for (int x = rect.x0; x <= rect.x1; x++)
			if (entity *sector = get_local_raw_sector_entity(x, z))
				for (entity *e = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); e; e = get_local_entity_child_succ(e, LIST_TYPE_SECTOR))
					visit(e);
}

// A group whose parent is a keysite counts as parked, and both scans leave its members out.
int check_parked_at_keysite(entity *group)
{
	entity *home = get_served_parent(group, LIST_TYPE_GROUP);
	return home && get_local_entity_type(home) == ENTITY_TYPE_KEYSITE;
}

// Called after a scan even when nothing was found, so the force also receives a null group.
void report_to_force(entity *en, entity *group, int count)
{
	if (entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE)))
		notify_local_entity(FORCE_TARGET_GROUP, force, en, group, count);
}

// Used when the task names the target, so no search is made. It picks the weapon, puts the vehicle
// into the aiming state and notes whether it has line of sight.
entity *scan_task_objective(entity *en, vehicle *raw, entity *task)
{
	entity *target = get_served_parent(task, LIST_TYPE_TASK_DEPENDENT);
	if (!target)
		return nullptr;
	entity *group = raw->member_link.parent;
	// The vehicle with no predecessor in the group tests for all of them and writes the result to
	// each member. Only a vehicle target is checked against the terrain; other targets count as
	// visible.
	if (group && !raw->member_link.child_pred)
	{
		int visible = 1;
		if (get_local_entity_int_value(target, INT_TYPE_IDENTIFY_VEHICLE))
			visible = check_coarse_terrain_line_of_sight(en, target);
		for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			set_local_entity_int_value(m, INT_TYPE_LOS_TO_TARGET, visible);
	}
	const int weapon = get_best_weapon_for_target(en, target);
	// The value is sent to the other machines, so it is written only on a change. The same holds
	// for the operational state below.
	if (weapon != raw->selected_weapon)
		set_client_server_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, weapon);
	// No weapon selected can be a passing condition, so the engage task is cancelled only when the
	// second check also finds nothing that could be used on this target.
	if (!weapon && get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_ENGAGE && !check_entity_has_weapon_for_target(en, target))
		notify_local_entity(TASK_TERMINATED, task, en, (int)TASK_TERMINATED_TASK_CANCELLED);
	if (get_vehicle_operational_state(raw) != OPERATIONAL_STATE_AIMING)
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_AIMING);
	if (check_mobile_target_line_of_sight(en, target))
		raw->flags |= VEHICLE_FLAG_TARGET_LOS;
	return target;
}

void stop_burst(entity *en, vehicle *raw)
{
	if (raw->weapon_burst_timer > 0.0f)
		pause_client_server_weapon_sound_type(en, raw->selected_weapon);
}

}  // namespace

// A scan delay of 0 in the database marks a type that does not scan. A vehicle without a group, or
// in a group not told to engage, keeps its target link as it is.
void update_vehicle_target_scan(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	if (get_vehicle_database_row(en)->target_scan_delay == 0.0f)
		return;
	entity *group = raw->member_link.parent;
	if (!group || !get_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY))
		return;
	entity *target = scan_vehicle_targets(en);
	// With a target but no rounds left, the whole group is put to sleep for its rearming time,
	// where it has one.
	if (target && !check_entity_has_any_rounds(en))
	{
		const float rearming = get_local_entity_float_value(group, FLOAT_TYPE_REARMING_TIME);
		if (rearming != 0.0f && get_local_entity_int_value(group, INT_TYPE_VERBOSE_OPERATIONAL_STATE) != 15)
			set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, rearming);
	}
	// Sent only on a change. A null result is a change too, and clears the old target on every
	// machine.
	if (target != raw->mob.target_link.parent)
		set_client_server_entity_parent(en, LIST_TYPE_TARGET, target);
}

// Returns the target the vehicle should have now: the current one while the timer runs, the task's
// objective, or null. The group scans do not choose a target for the vehicle; they report what
// they found to the force.
entity *scan_vehicle_targets(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	// Cleared on every call but set again only when the scan itself runs with a clear line.
	// Between scans, firing therefore depends on a burst already under way.
	raw->flags &= ~(unsigned int)VEHICLE_FLAG_TARGET_LOS;
	entity *current = raw->mob.target_link.parent;
	raw->target_scan_timer -= delta_time;
	if (raw->target_scan_timer > 0.0f)
		return current;

	const int r = get_random_value() & 0x7fff;
	// The random factor runs from 0.5 to just under 1.5, so with a delay of 4 the next scan comes
	// after 2 to 6. This keeps vehicles from scanning in step.
	float timer = get_vehicle_database_row(en)->target_scan_delay * (1.0f + 0.5f * (float)(r - 16384) / 16384.0f);
	// Scanning a current target flown by a player is retimed by that player's sensors and by the
	// scan timer modifier.
	if (current && get_player(current))
		timer *= get_sensors_off_factor(current, 1.25f) * get_vehicle_scan_timer_modifier(current);
	raw->target_scan_timer = timer;

	int source = TASK_TARGET_SOURCE_SCAN_ALL;
	entity *task = get_served_parent(raw->current_waypoint_link.parent, LIST_TYPE_WAYPOINT);
	if (task)
		source = get_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE);
	// A force with the destructive attitude widens any other source to a full scan, but a task
	// with a fixed objective keeps it.
	if (source != TASK_TARGET_SOURCE_TASK_OBJECTIVE)
	{
		entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE));
		if (force && get_local_entity_int_value(force, INT_TYPE_FORCE_ATTITUDE) == FORCE_ATTITUDE_DESTRUCTIVE)
			source = TASK_TARGET_SOURCE_SCAN_ALL;
	}
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	// The first member scans for the whole group, and the others return null from the group scans.
	const int leader = raw->member_link.parent && !raw->member_link.child_pred;
	int count;
	switch (source)
	{
		// SCAN_ALL and NONE do the air scan and then fall through to the ground scan, while
		// SCAN_AIR stops after the first. The report is sent separately for each.
		case TASK_TARGET_SOURCE_SCAN_AIR:
		case TASK_TARGET_SOURCE_SCAN_ALL:
		case TASK_TARGET_SOURCE_NONE:
		{
			if (!leader)
				return nullptr;
			entity *group = scan_vehicle_air_targets(en, &count);
			if (group && count > 0 && !current)
				play_ground_unit_radio_speech(en, side, 3, 60.0f, 5);
			report_to_force(en, group, count);
			if (source == TASK_TARGET_SOURCE_SCAN_AIR)
				return nullptr;
			[[fallthrough]];
		}
		case TASK_TARGET_SOURCE_SCAN_GROUND:
		{
			// Repeated because SCAN_GROUND enters here directly, without passing the test above.
			if (!leader)
				return nullptr;
			entity *group = scan_vehicle_ground_targets(en, &count);
			if (group && !current)
				play_ground_unit_radio_speech(en, side, 3, 90.0f, 6);
			report_to_force(en, group, count);
			return nullptr;
		}
		case TASK_TARGET_SOURCE_TASK_OBJECTIVE:
			return task ? scan_task_objective(en, raw, task) : nullptr;
		default:
			return nullptr;
	}
}

// Finds the enemy group with the best scoring aircraft. The count rises before the line of sight
// test, so it can be above 0 while the result is null.
entity *scan_vehicle_air_targets(entity *en, int *count)
{
	*count = 0;
	vehicle *raw = get_vehicle_data(en);
	entity *group = raw->member_link.parent;
	if (!group)
		return nullptr;
	// The largest values in the group are used, so the leader searches as far as the best equipped
	// member could.
	const float range = get_group_largest(group, FLOAT_TYPE_AIR_SCAN_RANGE);
	float ceiling = get_group_largest(group, FLOAT_TYPE_AIR_SCAN_CEILING);
	const float floor = get_group_largest(group, FLOAT_TYPE_AIR_SCAN_FLOOR);
	if (range <= 0.0f || ceiling - floor <= 0.0f)
		return nullptr;
	const vec3d position = raw->mob.position;
	ceiling += position.y;
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	entity *best_group = nullptr;
	float best_score = 0.0f;
	for_each_entity_in_scan_range(position, range, [&](entity *e) {
		if (e == en || !get_local_entity_int_value(e, INT_TYPE_IDENTIFY_AIRCRAFT) || !get_local_entity_int_value(e, INT_TYPE_TARGET_TYPE) ||
			!get_local_entity_int_value(e, INT_TYPE_ALIVE) || get_local_entity_int_value(e, INT_TYPE_SIDE) == side)
			return;
		entity *e_group = get_served_parent(e, LIST_TYPE_MEMBER);
		if (!e_group)
			return;
		const int player = get_player(e);
		// Once a group leads, its other members cannot change the answer and are skipped. A player
		// is still examined.
		if ((e_group == best_group && !player) || check_parked_at_keysite(e_group))
			return;
		const float altitude = get_local_entity_float_value(e, FLOAT_TYPE_RADAR_ALTITUDE);
		if (altitude < floor || altitude > ceiling)
			return;
		const vec3d *p = get_local_entity_vec3d_ptr(e, VEC3D_TYPE_POSITION);
		const float d = get_approx_3d_range(&position, p);
		// A player's distance is scaled before the range test: at 950 with a factor of 1.1 it
		// counts as 1045 and falls outside a range of 1000. The minimum distance uses the unscaled
		// value.
		const float effective = player ? d * get_sensors_off_factor(e, 1.1f) : d;
		if (effective > range || d < minimum_scan_range)
			return;
		(*count)++;
		if (!(player ? check_mobile_target_line_of_sight(en, e) : check_coarse_terrain_line_of_sight(en, e)))
			return;
		const float h = sqrtf((p->x - position.x) * (p->x - position.x) + (p->z - position.z) * (p->z - position.z));
		// Nearness is worth up to 5 points and the threat is added to it. With a range of 4000, an
		// aircraft 1000 away over the ground gets 3.75, and a threat of 2 makes 5.75.
		const float score = (range - h) / range * 5.0f + get_local_entity_float_value(e, FLOAT_TYPE_POTENTIAL_AIR_TO_SURFACE_THREAT);
		// The best score starts at 0 and must be beaten, so a score of 0 or less is not chosen,
		// and on a tie the first one found stays.
		if (score > best_score)
		{
			best_score = score;
			best_group = e_group;
		}
	});
	return best_group;
}

// Works like the air scan, but without altitude limits, a line of sight test or special treatment
// of players. Members of the leading group are skipped.
entity *scan_vehicle_ground_targets(entity *en, int *count)
{
	*count = 0;
	vehicle *raw = get_vehicle_data(en);
	entity *group = raw->member_link.parent;
	if (!group)
		return nullptr;
	const float range = get_group_largest(group, FLOAT_TYPE_SURFACE_SCAN_RANGE);
	if (range <= 0.0f)
		return nullptr;
	const vec3d position = raw->mob.position;
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	entity *best_group = nullptr;
	float best_score = 0.0f;
	for_each_entity_in_scan_range(position, range, [&](entity *e) {
		if (e == en || !get_local_entity_int_value(e, INT_TYPE_IDENTIFY_VEHICLE) || !get_local_entity_int_value(e, INT_TYPE_TARGET_TYPE))
			return;
		entity *e_group = get_served_parent(e, LIST_TYPE_MEMBER);
		if (!e_group || e_group == best_group || check_parked_at_keysite(e_group) || !get_local_entity_int_value(e, INT_TYPE_ALIVE) ||
			get_local_entity_int_value(e, INT_TYPE_SIDE) == side)
			return;
		(*count)++;
		const float d = get_approx_3d_range(&position, get_local_entity_vec3d_ptr(e, VEC3D_TYPE_POSITION));
		if (d > range || d < minimum_scan_range)
			return;
		// With a range of 2000, a target at 500 gets 3.75 points for nearness before its threat is
		// added.
		const float score = (range - d) / range * 5.0f + get_local_entity_float_value(e, FLOAT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT);
		if (score > best_score)
		{
			best_score = score;
			best_group = e_group;
		}
	});
	return best_group;
}

// Walks from the scanner towards the target and samples the terrain grid, which is cheap but can
// miss a narrow ridge between two samples.
int check_coarse_terrain_line_of_sight(entity *scanner, entity *target)
{
	vec3d p, t;
	get_local_entity_vec3d(scanner, VEC3D_TYPE_POSITION, &p);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &t);
	const vec3d d = {t.x - p.x, t.y - p.y, t.z - p.z};
	const float h = sqrtf(d.x * d.x + d.z * d.z);
	const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
	// Two entities at the same point see each other, and the division by length below is avoided.
	if (length <= 0.0f)
		return 1;
	const vec3d step = {d.x / length * 200.0f, d.y / length * 200.0f, d.z / length * 200.0f};
	// One sample per 200 of horizontal distance, starting at the scanner: for 500 on level ground
	// n is 2.5, 1.5 and 0.5, so the samples lie at 0, 200 and 400. With no horizontal distance
	// there are no samples and the line is clear.
	for (float n = h * 0.005f; n > 0.0f; n -= 1.0f)
	{
		if (get_terrain_grid_elevation(p.x, p.z) > p.y)
			return 0;
		p.x += step.x, p.y += step.y, p.z += step.z;
	}
	return 1;
}

// The same table as the aircraft's; a level from a remote pilot that is not in it scans
// as the middle level.
float get_vehicle_scan_timer_modifier(entity *target)
{
	return get_target_scan_timer_modifier(target);
}

// Each test must pass before a shot is made: a weapon selected, the system ready, a target, valid
// vectors, and an aim within the weapon's launch error. Burst time is used up only in frames that
// get past all of these.
void update_vehicle_weapon_fire(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	if (!raw->selected_weapon)
	{
		raw->weapon_burst_timer = 0.0f;
		return;
	}
	if (!(raw->flags & VEHICLE_FLAG_SELECTED_WEAPON_SYSTEM_READY) || !raw->mob.target_link.parent || !(raw->flags & VEHICLE_FLAG_WEAPON_AND_TARGET_VECTORS_VALID))
	{
		stop_burst(en, raw);
		return;
	}
	float c = raw->weapon_vector.x * raw->weapon_to_target_vector.x + raw->weapon_vector.y * raw->weapon_to_target_vector.y +
			  raw->weapon_vector.z * raw->weapon_to_target_vector.z;
	// Rounding can push the product slightly past 1, where acosf gives NaN. A NaN would fail the
	// comparison below and pass for good aim.
	c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
	if (std::fabs(acosf(c)) > get_weapon_max_launch_angle_error(raw->selected_weapon))
	{
		stop_burst(en, raw);
		return;
	}
	int burst = 0;
	if (raw->weapon_burst_timer > 0.0f)
	{
		raw->weapon_burst_timer -= delta_time;
		if (raw->weapon_burst_timer > 0.0f)
			burst = 1;
		else
			stop_burst(en, raw);
	}
	// Without a session entity, fire is not suppressed.
	const int suppressed = session_entity && get_local_entity_int_value(session_entity, INT_TYPE_SUPPRESS_AI_FIRE);
	// Starting to fire takes a clear line of sight, but a burst with time left goes on without
	// one.
	if (((raw->flags & VEHICLE_FLAG_TARGET_LOS) || burst) && !suppressed)
		launch_weapon(en, raw->selected_weapon);
}

// This and the two functions below have the signature that update_vehicle_weapons takes as its
// fire argument, which gives each vehicle type its own entry point to the shared code.
void update_anti_aircraft_weapon_fire(entity *en)
{
	update_vehicle_weapon_fire(en);
}

void update_ship_vehicle_weapon_fire(entity *en)
{
	update_vehicle_weapon_fire(en);
}

void update_routed_vehicle_weapon_fire(entity *en)
{
	update_vehicle_weapon_fire(en);
}
