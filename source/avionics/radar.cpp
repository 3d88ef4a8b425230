/*
 * Simulates the gunship's ground and air radars with one set of routines working on two parameter
 * blocks. An update advances the sweep, turns the swept wedge into world bearings and examines the
 * entities in the sectors beneath it, which adds to, refreshes or prunes the gunship's target
 * list. Then it keeps the current target or takes the best-scoring one from that list, and
 * publishes the radar's lock as the shared gunship_target_locked. Being a contact, being
 * selectable and being the best target are separate tests, and line of sight counts only when
 * contacts are listed, refreshed or scored.
 */
#include "source/avionics/radar.h"

#include <cmath>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/entity.h"

const char *radar_sweep_mode_names[NUM_RADAR_SWEEP_MODES + 1] = {"RADAR_SWEEP_MODE_CONTINUOUS", "RADAR_SWEEP_MODE_SINGLE_INACTIVE",
	"RADAR_SWEEP_MODE_SINGLE_ACTIVE", "NUM_RADAR_SWEEP_MODES"};

radar_params ground_radar;
radar_params air_radar;

namespace
{
constexpr float pi = 3.14159265f;
constexpr float quarter_pi = 0.7853982f;

// Corrects by one turn only, so the input must lie within three pi of zero. 4.0 becomes about
// -2.283.
float wrap_bearing(float b)
{
	if (b > pi)
		b -= 2.0f * pi;
	else if (b < -pi)
		b += 2.0f * pi;
	return b;
}

// The gunship's place, heading and side, read once so that one pass over many entities uses the
// same values.
struct radar_view
{
	entity *gunship;
	vec3d position;
	float heading;
	int side;
};

// Returns 0 without a gunship, and then only the gunship member has been set.
int get_radar_view(radar_view *v)
{
	v->gunship = get_gunship_entity();
	if (!v->gunship)
		return 0;
	get_local_entity_vec3d(v->gunship, VEC3D_TYPE_POSITION, &v->position);
	v->heading = get_local_entity_float_value(v->gunship, FLOAT_TYPE_HEADING);
	v->side = get_local_entity_int_value(v->gunship, INT_TYPE_SIDE);
	return 1;
}

// The range is three-dimensional and left squared to save a root; the bearing is horizontal, zero
// along +z and growing towards +x.
void get_range_and_bearing(const radar_view &v, entity *en, float *squared_range, float *bearing)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	const float dx = p.x - v.position.x, dy = p.y - v.position.y, dz = p.z - v.position.z;
	*squared_range = dx * dx + dy * dy + dz * dz;
	*bearing = std::atan2(dx, dz);
}

int get_target_type(entity *en)
{
	const int type = get_local_entity_int_value(en, INT_TYPE_TARGET_TYPE);
	if (type < 0 || type > 2)
		report_fatal_error("Invalid target type = %d", type);
	return type;
}

int check_within_weapon_range(const radar_view &v, float range)
{
	const int weapon = get_local_entity_int_value(v.gunship, INT_TYPE_SELECTED_WEAPON);
	// The weapon number is checked before it indexes the database; having no weapon selected
	// counts as out of range.
	if (!check_weapon_sub_type(weapon) || weapon == WEAPON_NO_WEAPON)
		return 0;
	return range >= weapon_database[weapon].min_range && range <= weapon_database[weapon].max_range;
}

// Sector numbers of a world coordinate, clamped to the map's.
int clamp_sector(float coordinate, int minimum, int maximum)
{
	int s = (int)coordinate / (world_sector_side > 0 ? world_sector_side : 1);
	return s < minimum ? minimum : s > maximum ? maximum : s;
}

// One sweep's examination of what lies under the wedge swept.
struct radar_scan
{
	radar_params *radar;
	int air;
	radar_view v;
	// World bearings of the wedge's edges, each wrapped on its own, so b1 is greater than b2 when
	// the wedge crosses the turn from pi to -pi.
	float b1, b2;
	int beam_parity;
};

// Examines one entity, with the cheap tests on type, index, range and bearing ahead of the
// line-of-sight tests.
void scan_entity(radar_scan *s, entity *en)
{
	const int type = get_target_type(en);
	// The air radar looks at type 2 only; the ground radar takes types 1 and 2, and type 0 only if
	// it is flagged as clutter.
	if (s->air ? type != 2 : (type == 0 && !get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER)))
		return;
	// the ground radar sees an entity on every other sweep, by the parity of its index
	if (!s->air && (get_local_entity_index(en) & 1) != s->beam_parity)
		return;
	float squared_range, bearing;
	get_range_and_bearing(s->v, en, &squared_range, &bearing);
	if (squared_range > s->radar->scan_range * s->radar->scan_range || !check_bearing_in_sweep(bearing, s->b1, s->b2))
		return;
	// A new contact must be alive, of the right kind and in clear sight to be listed. A listed one
	// stays when its line is blocked and only has its flag cleared, which costs it a point in the
	// scoring; it is removed when the sweep finds it dead.
	if (!check_on_gunship_target_list(en))
	{
		if (en == s->v.gunship)
			return;
		if (s->air ? check_air_radar_contact(en) && check_air_radar_line_of_sight(en) : check_ground_radar_contact(en) && check_ground_radar_line_of_sight(en))
			add_to_gunship_target_list(en);
	}
	else if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
	else
		set_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, s->air ? check_air_radar_line_of_sight(en) : check_ground_radar_line_of_sight(en));
}

// The corners may come in either order; they are sorted and held within the map here.
void scan_sectors(radar_scan *s, float x1, float z1, float x2, float z2)
{
	const int sx1 = clamp_sector(std::fmin(x1, x2), minimum_map_x_sector, maximum_map_x_sector);
	const int sx2 = clamp_sector(std::fmax(x1, x2), minimum_map_x_sector, maximum_map_x_sector);
	const int sz1 = clamp_sector(std::fmin(z1, z2), minimum_map_z_sector, maximum_map_z_sector);
	const int sz2 = clamp_sector(std::fmax(z1, z2), minimum_map_z_sector, maximum_map_z_sector);
	for (int z = sz1; z <= sz2; z++)
		for (int x = sx1; x <= sx2; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			entity *en = sector ? get_local_entity_first_child(sector, LIST_TYPE_SECTOR) : nullptr;
			while (en)
			{
				entity *next = get_local_entity_child_succ(en, LIST_TYPE_SECTOR);
				scan_entity(s, en);
				en = next;
			}
		}
}

// One radar update. The order matters: the sweep moves first, the list is refreshed for the part
// swept, and only then is the target judged against that list.
void scan(radar_params *radar, int air)
{
	radar_scan s;
	s.radar = radar;
	s.air = air;
	if (!get_radar_view(&s.v))
		return;
	const radar_view &v = s.v;
	// A finished single sweep freezes list and target; only the lock is still published.
	if (radar->sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
	{
		gunship_target_locked = radar->target_locked;
		return;
	}
	float low, high;
	// Gives the edges as offsets from the scan datum, so heading and datum are added before
	// wrapping.
	update_radar_sweep(radar, &low, &high);
	s.b1 = wrap_bearing(v.heading + radar->scan_datum + low);
	s.b2 = wrap_bearing(v.heading + radar->scan_datum + high);
	// Read after the sweep has moved, so an update that bounces off the arc's edge already uses
	// the parity of the new direction.
	s.beam_parity = radar->sweep_direction > 0.0f ? 0 : 1;
	const float range = radar->scan_range;
	const float xs[3] = {v.position.x, v.position.x + range * std::sin(s.b1), v.position.x + range * std::sin(s.b2)};
	const float zs[3] = {v.position.z, v.position.z + range * std::cos(s.b1), v.position.z + range * std::cos(s.b2)};
	// This box only picks the sectors to visit; scan_entity applies the exact range and bearing.
	float x1 = xs[0], x2 = xs[0], z1 = zs[0], z2 = zs[0];
	for (int i = 1; i < 3; i++)
	{
		x1 = std::fmin(x1, xs[i]), x2 = std::fmax(x2, xs[i]);
		z1 = std::fmin(z1, zs[i]), z2 = std::fmax(z2, zs[i]);
	}
	// a wedge wider than a right angle bulges past its end points: the whole disc then
	if (high - low > pi * 0.5f)
		x1 = v.position.x - range, x2 = v.position.x + range, z1 = v.position.z - range, z2 = v.position.z + range;
	scan_sectors(&s, x1, z1, x2, z2);
	entity *target = get_local_entity_parent(v.gunship, LIST_TYPE_TARGET);
	// The target is kept if it is still listed and selectable, unless automatic choice is on and
	// nothing is locked, in which case the best target is chosen afresh at each update.
	const int keep = target && !(radar->auto_target && !radar->target_locked) && check_on_gunship_target_list(target) &&
		(air ? check_air_radar_selectable(target) : check_ground_radar_selectable(target));
	if (!keep)
		set_gunship_target(air ? get_best_air_radar_target() : get_best_ground_radar_target());
	// A lock belongs to one target, so it ends when the choice above has replaced that target.
	if (radar->target_locked && get_local_entity_parent(v.gunship, LIST_TYPE_TARGET) != target)
	{
		radar->target_locked = 0;
		gunship_target_locked = 0;
		return;
	}
	gunship_target_locked = radar->target_locked;
}

void step_radar_target(radar_params *radar, int forward, int air)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// With automatic choice left on, the next scan would replace the target just picked by hand.
	radar->auto_target = 0;
	radar->target_locked = 0;
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	entity *result;
	// Stepping needs a starting place in the list. With no listed target it begins at the best
	// one, and when no other entity qualifies the present target stays.
	if (target && check_on_gunship_target_list(target))
	{
		result = find_next_gunship_target(target, forward, air ? check_air_radar_selectable : check_ground_radar_selectable);
		if (!result)
			result = target;
	}
	else
		result = air ? get_best_air_radar_target() : get_best_ground_radar_target();
	set_gunship_target(result);
}

int check_terrain_point_blocked(const vec3d &p)
{
	// Points off the map block nothing, so lines may run over the border.
	if (!check_terrain_position_on_map(p.x, p.z))
		return 0;
	return get_terrain_3d_sector_minimum_elevation(p.x, p.z) > p.y && get_terrain_elevation(p.x, p.z, nullptr) > p.y;
}
}

// Moves the sweep by one frame and gives the span covered, so that a long frame leaves no gap
// between two updates.
void update_radar_sweep(radar_params *radar, float *low, float *high)
{
	const float old_offset = radar->sweep_offset;
	float offset = old_offset + radar->sweep_rate * radar->sweep_direction * delta_time;
	if (radar->scan_arc_size == radar_full_circle)
	{
		*low = radar->sweep_direction > 0.0f ? old_offset : offset;
		*high = radar->sweep_direction > 0.0f ? offset : old_offset;
		// A full-circle single sweep ends when it passes zero from below. Starting at 0 in the
		// positive direction, the first step has low at 0 and so does not end it; the sweep goes
		// round through pi, wraps to negative and stops on reaching zero.
		if (radar->sweep_mode == RADAR_SWEEP_MODE_SINGLE_ACTIVE && *low < 0.0f && *high >= 0.0f)
		{
			offset = 0.0f;
			*high = 0.0f;
			radar->sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
		}
		// Only the stored offset is wrapped; low and high may pass pi, and the caller wraps them
		// after adding the heading.
		radar->sweep_offset = wrap_bearing(offset);
		return;
	}
	// The arc lies evenly about the datum, half on each side.
	const float limit = radar->scan_arc_size * 0.5f;
	if (offset >= -limit && offset <= limit)
	{
		*low = std::fmin(old_offset, offset);
		*high = std::fmax(old_offset, offset);
		radar->sweep_offset = offset;
		return;
	}
	const float edge = offset > limit ? limit : -limit;
	*low = std::fmin(old_offset, edge);
	*high = std::fmax(old_offset, edge);
	if (radar->sweep_mode == RADAR_SWEEP_MODE_SINGLE_ACTIVE)
	{
		radar->sweep_offset = edge;
		radar->sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
		return;
	}
	// What the step overshoots is folded back from the edge. With a limit of 1.0, going from 0.9
	// by 0.3 gives 1.2, which becomes 0.8; the span is then 0.8 to 1.0 and the direction turns
	// round.
	float reflected = edge - (offset - edge);
	// A step longer than the arc would fold out beyond the far edge, so it is held there.
	reflected = reflected > limit ? limit : reflected < -limit ? -limit : reflected;
	*low = std::fmin(*low, reflected);
	*high = std::fmax(*high, reflected);
	radar->sweep_offset = reflected;
	radar->sweep_direction = -radar->sweep_direction;
}

// Brings the stored sweep back into line with the current arc size and mode, as is needed after
// either has changed.
void clamp_radar_sweep(radar_params *radar)
{
	if (radar->scan_arc_size == radar_full_circle)
	{
		if (radar->sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
			radar->sweep_offset = 0.0f;
		return;
	}
	const float limit = radar->scan_arc_size * 0.5f;
	if (radar->sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
	{
		// An idle sweep is parked on an edge by the sign of its offset, zero going to the negative
		// one. With an arc of 1.0, an offset of 0.2 moves to 0.5.
		radar->sweep_offset = radar->sweep_offset <= 0.0f ? -limit : limit;
		return;
	}
	if (radar->sweep_offset > limit || radar->sweep_offset < -limit)
	{
		// The direction is set from the old offset, pointing inwards, before that offset is
		// overwritten.
		radar->sweep_direction = radar->sweep_offset > limit ? -1.0f : 1.0f;
		radar->sweep_offset = radar->sweep_offset > limit ? limit : -limit;
		if (radar->sweep_mode == RADAR_SWEEP_MODE_SINGLE_ACTIVE)
			radar->sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
	}
}

int check_bearing_in_sweep(float bearing, float low, float high)
{
	if (low <= high)
		return bearing >= low && bearing <= high;
	return bearing <= 0.0f ? bearing <= high : bearing >= low;
}

// Tells what may be targeted, not what may be listed: clutter of type 0 is refused here, though
// check_ground_radar_contact accepts it.
int check_ground_radar_target(entity *en)
{
	switch (get_target_type(en))
	{
		case 1: return 1;
		case 2:
			// Slow, low flyers count as ground targets. As the air radar starts above 5, one
			// between 5 and 10 can show on both radars.
			if (get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT))
				return get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY) < 25.768494f && get_local_entity_float_value(en, FLOAT_TYPE_RADAR_ALTITUDE) < 10.0f;
			return !get_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR) && !get_local_entity_int_value(en, INT_TYPE_LANDED_ON_CARRIER);
		default: return 0;
	}
}

int check_ground_radar_contact(entity *en)
{
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return 0;
	if (get_target_type(en) == 0)
		return get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER);
	return check_ground_radar_target(en);
}

int check_air_radar_target(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT) && get_local_entity_float_value(en, FLOAT_TYPE_RADAR_ALTITUDE) > 5.0f;
}

int check_air_radar_contact(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_ALIVE) && check_air_radar_target(en);
}

int check_ground_radar_target_priority(entity *en)
{
	// The entity's priority is checked even when the setting of 0 lets all priorities through.
	const int priority = get_local_entity_int_value(en, INT_TYPE_TARGET_PRIORITY_TYPE);
	if (priority < 0 || priority > 3)
		report_fatal_error("Unknown target priority type");
	return ground_radar.target_priority == 0 || ground_radar.target_priority == priority;
}

int check_air_radar_target_side(entity *en, int side)
{
	return air_radar.show_allied_targets || get_local_entity_int_value(en, INT_TYPE_SIDE) != side;
}

// Repeats the filters of get_best_ground_radar_target, so that stepping and automatic choice
// agree. The limit is 45 degrees either side of the nose, whatever the scan datum; line of sight
// is not asked for.
int check_ground_radar_selectable(entity *en)
{
	radar_view v;
	if (!get_radar_view(&v) || !check_ground_radar_target(en) || !check_ground_radar_target_priority(en))
		return 0;
	float squared_range, bearing;
	get_range_and_bearing(v, en, &squared_range, &bearing);
	return squared_range <= ground_radar.scan_range * ground_radar.scan_range && std::fabs(wrap_bearing(bearing - v.heading)) <= quarter_pi;
}

// Unlike the ground radar's test this has no bearing limit, so targets behind the gunship qualify
// too.
int check_air_radar_selectable(entity *en)
{
	radar_view v;
	if (!get_radar_view(&v) || !check_air_radar_target(en) || !check_air_radar_target_side(en, v.side))
		return 0;
	float squared_range, bearing;
	get_range_and_bearing(v, en, &squared_range, &bearing);
	return squared_range <= air_radar.scan_range * air_radar.scan_range;
}

// Samples heights along the line. Below 400 it takes about one point per 20 units, beyond that one
// per 200: a distance of 310 gives 15 points some 19.4 apart.
int check_radar_terrain_line_of_sight(const vec3d *from, const vec3d *to)
{
	const float dx = to->x - from->x, dy = to->y - from->y, dz = to->z - from->z;
	const float d = std::sqrt(dx * dx + dz * dz);
	int n = (int)(d * (d < 400.0f ? 0.05f : 0.005f));
	// Even a very short or vertical line has its middle tested.
	n = n < 1 ? 1 : n;
	// Dividing by one more than the number of points keeps both ends out of the samples, so the
	// ground under either entity does not block the line.
	const vec3d step = {dx / (float)(n + 1), dy / (float)(n + 1), dz / (float)(n + 1)};
	vec3d p = *from;
	for (int i = 0; i < n; i++)
	{
		p.x += step.x, p.y += step.y, p.z += step.z;
		if (check_terrain_point_blocked(p))
			return 0;
	}
	if (d >= 400.0f)
	{
		// The wide steps of a long line could pass over a rise close to either end, so nine points
		// at tenths of a step are added there, walking inwards from each end.
		for (int end = 0; end < 2; end++)
		{
			const float sign = end ? -0.1f : 0.1f;
			p = end ? *to : *from;
			for (int i = 0; i < 9; i++)
			{
				p.x += step.x * sign, p.y += step.y * sign, p.z += step.z * sign;
				if (check_terrain_point_blocked(p))
					return 0;
			}
		}
	}
	return 1;
}

int check_radar_entity_line_of_sight(entity *target, const vec3d *from, const vec3d *to)
{
	entity *gunship = get_gunship_entity();
	const float dx = to->x - from->x, dy = to->y - from->y, dz = to->z - from->z;
	const float d = std::sqrt(dx * dx + dz * dz);
	vec3d point, normal;
	auto blocked = [&](const vec3d &a, const vec3d &b) {
		entity *hit = get_line_of_sight_collision_entity(gunship, target, &a, &b, &point, &normal);
		// Hits on the gunship or the target do not block, as the line starts and ends at their own
		// positions.
		return (hit && hit != gunship && hit != target) || get_terrain_line_of_sight_collision(&a, &b, &point, &normal, 0, 0);
	};
	// On long lines only the first and last 500 horizontal units are tested against entities and
	// this finer terrain check. At 2000, f is 0.25 and the middle half is left to the sampled
	// terrain test alone.
	if (d > 1000.0f)
	{
		const float f = 500.0f / d;
		const vec3d near_end = {from->x + dx * f, from->y + dy * f, from->z + dz * f};
		const vec3d far_start = {to->x - dx * f, to->y - dy * f, to->z - dz * f};
		return !blocked(*from, near_end) && !blocked(far_start, *to);
	}
	return !blocked(*from, *to);
}

int check_ground_radar_line_of_sight(entity *en)
{
	// Clutter counts as visible without a test, so it is listed wherever the sweep finds it in
	// range.
	if (get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER))
		return 1;
	return check_air_radar_line_of_sight(en);
}

int check_air_radar_line_of_sight(entity *en)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return 0;
	vec3d from, to;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &from);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &to);
	// The collision test runs only if the sampled terrain has let the line through.
	return check_radar_terrain_line_of_sight(&from, &to) && check_radar_entity_line_of_sight(en, &from, &to);
}

// Adds up points for each selectable entity on the target list. One dead on the datum, in the arc,
// with a clear line, priority 1 and half the scan range away, out of weapon range and not
// targeting the gunship, scores 1 + 1 + 1 + 0.5 + 0.5 = 4.
entity *get_best_ground_radar_target(void)
{
	radar_view v;
	if (!get_radar_view(&v))
		return nullptr;
	entity *best = nullptr;
	float best_score = 0.0f;
	for (entity *en = get_local_entity_first_child(v.gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
	{
		if (!check_ground_radar_target(en) || !check_ground_radar_target_priority(en))
			continue;
		float squared_range, bearing;
		get_range_and_bearing(v, en, &squared_range, &bearing);
		if (squared_range > ground_radar.scan_range * ground_radar.scan_range || std::fabs(wrap_bearing(bearing - v.heading)) > quarter_pi)
			continue;
		const float range = std::sqrt(squared_range);
		const float a = std::fabs(wrap_bearing(bearing - (v.heading + ground_radar.scan_datum)));
		// 1.2732395 is 4 / pi, so this point falls from 1 on the datum to 0 at 45 degrees off it.
		float score = 1.0f - std::fmin(a, quarter_pi) * 1.2732395f;
		score += a <= ground_radar.scan_arc_size * 0.5f ? 1.0f : 0.0f;
		score += get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR) ? 1.0f : 0.0f;
		static const float priority_points[4] = {0.0f, 0.5f, 1.0f, 2.0f};
		score += priority_points[get_local_entity_int_value(en, INT_TYPE_TARGET_PRIORITY_TYPE) & 3];
		// An entity whose own target is the gunship gains a point.
		score += get_local_entity_int_value(en, INT_TYPE_IDENTIFY_MOBILE) && get_local_entity_parent(en, LIST_TYPE_TARGET) == v.gunship ? 1.0f : 0.0f;
		score += check_within_weapon_range(v, range) ? 1.0f : 0.0f;
		score += 1.0f - range / ground_radar.scan_range;
		// Only a higher score replaces the best, so on a tie the earlier entry in the list wins.
		if (score > best_score)
			best_score = score, best = en;
	}
	return best;
}

entity *get_best_air_radar_target(void)
{
	radar_view v;
	if (!get_radar_view(&v))
		return nullptr;
	entity *best = nullptr;
	float best_score = 0.0f;
	const int full = air_radar.scan_arc_size == radar_full_circle;
	for (entity *en = get_local_entity_first_child(v.gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
	{
		if (!check_air_radar_target(en) || !check_air_radar_target_side(en, v.side))
			continue;
		float squared_range, bearing;
		get_range_and_bearing(v, en, &squared_range, &bearing);
		if (squared_range > air_radar.scan_range * air_radar.scan_range)
			continue;
		const float range = std::sqrt(squared_range);
		// With a full circle the datum has no meaning as a centre, so the angle is taken from the
		// nose.
		const float a = std::fabs(wrap_bearing(bearing - (full ? v.heading : v.heading + air_radar.scan_datum)));
		// The angle between the target's heading and its direction back to the gunship. A target
		// at bearing 0 with heading pi flies straight at the gunship: the aspect is 0 and it earns
		// the full point; flying away it earns none.
		const float aspect = std::fabs(wrap_bearing(bearing + pi - get_local_entity_float_value(en, FLOAT_TYPE_HEADING)));
		float score = 1.0f - aspect / pi;
		score += full || a <= air_radar.scan_arc_size * 0.5f ? 1.0f : 0.0f;
		score += 1.0f - a / pi;
		score += get_local_entity_int_value(en, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR) ? 1.0f : 0.0f;
		score += get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT) && get_local_entity_parent(en, LIST_TYPE_TARGET) == v.gunship ? 1.0f : 0.0f;
		score += check_within_weapon_range(v, range) ? 1.0f : 0.0f;
		score += 1.0f - range / air_radar.scan_range;
		// Matters when allied targets are shown: an ally can still be chosen, but gives away a
		// point.
		score += get_local_entity_int_value(en, INT_TYPE_SIDE) != v.side ? 1.0f : 0.0f;
		if (score > best_score)
			best_score = score, best = en;
	}
	return best;
}

void update_ground_radar(void)
{
	scan(&ground_radar, 0);
}

void update_air_radar(void)
{
	scan(&air_radar, 1);
}

// Restarts an idle single sweep and takes over the lock left by the sensor used before.
void activate_ground_radar(void)
{
	if (ground_radar.sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
		ground_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_ACTIVE;
	ground_radar.target_locked = gunship_target_locked;
}

void activate_air_radar(void)
{
	if (air_radar.sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
		air_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_ACTIVE;
	air_radar.target_locked = gunship_target_locked;
}

// Gives up the radar's own lock but leaves gunship_target_locked, so that the next sensor
// activated can take it over.
void deactivate_ground_radar(void)
{
	ground_radar.target_locked = 0;
}

void deactivate_air_radar(void)
{
	air_radar.target_locked = 0;
}

void select_next_ground_radar_target(void)
{
	step_radar_target(&ground_radar, 1, 0);
}

void select_previous_ground_radar_target(void)
{
	step_radar_target(&ground_radar, 0, 0);
}

// The target picked stays through later sweeps while it remains selectable, since stepping
// switches the air radar's automatic choice off.
void select_next_air_radar_target(void)
{
	step_radar_target(&air_radar, 1, 1);
}

void select_previous_air_radar_target(void)
{
	step_radar_target(&air_radar, 0, 1);
}
