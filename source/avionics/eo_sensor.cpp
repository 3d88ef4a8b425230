/*
 * Points the turreted sensor, finds what lies on its line of sight and keeps or drops the target
 * lock. The work runs through the shared eo and eo_viewpoint: the position is taken from the
 * gunship, the heading and pitch offsets are set, set_eo_attitude turns them into a direction, and
 * the search then follows that direction. update_eo_target runs this chain when the sensor itself
 * chooses the target, and slave_eo_to_target turns it towards a target already chosen. The angle
 * limits and max_range in eo are only read here, so they have to be filled in before either is
 * called.
 */
#include "source/avionics/eo_sensor.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/avionics/avionics.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/entity.h"

eo_params eo;
viewpoint eo_viewpoint;

namespace
{
// Radians per unit of delta_time, which is 45 degrees; the angle below is 5 degrees.
constexpr float slave_rate = 0.7853982f;
constexpr float on_target_angle = 0.0872665f;

struct eo_candidate
{
	entity *en;
	float squared_distance;
	float radius;
	vec3d aim;
};

float clamp(float v, float low, float high)
{
	return v < low ? low : v > high ? high : v;
}

// The offsets that put the sensor's line on the point, from the sensor's position in the
// gunship's frame.
void get_offsets_to_point(const vec3d &point, float *heading, float *pitch)
{
	entity *gunship = get_gunship_entity();
	// eo_viewpoint.position has to be up to date, so callers run get_eo_sensor_position first. The
	// transposed attitude turns the world vector into the gunship's frame, where z is ahead: (100,
	// 0, 100) gives a heading of 45 degrees and a pitch of 0.
	vec3d d = {point.x - eo_viewpoint.position.x, point.y - eo_viewpoint.position.y, point.z - eo_viewpoint.position.z};
	multiply_transpose_matrix3x3_vec3d(&d, get_local_entity_attitude_matrix_ptr(gunship), &d);
	*heading = std::atan2(d.x, d.z);
	*pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

void set_eo_attitude(void)
{
	entity *gunship = get_gunship_entity();
	matrix3x3 turn;
	// The offsets are a turn relative to the gunship, so its attitude is applied after them. Until
	// this runs, a change of offset has no effect on the line of sight.
	get_3d_transformation_matrix(turn, eo.heading_offset, eo.pitch_offset, 0.0f);
	multiply_matrix3x3_matrix3x3(eo_viewpoint.attitude, turn, get_local_entity_attitude_matrix_ptr(gunship));
}

int check_below_terrain(const vec3d &p)
{
	return check_terrain_position_on_map(p.x, p.z) && get_terrain_3d_sector_minimum_elevation(p.x, p.z) > p.y &&
		get_terrain_elevation(p.x, p.z, nullptr) > p.y;
}

float get_eo_terrain_range(void)
{
	const vec3d &o = eo_viewpoint.position;
	const float *z = eo_viewpoint.attitude[2];
	// Samples the line every 20 units up to 200, then every 200, and returns the distance of the
	// first sample that passes the test. The result is therefore as coarse as the step: beyond 200
	// it can only be 400, 600 and so on.
	for (float d = 20.0f; d <= 200.0f; d += 20.0f)
		if (check_below_terrain({o.x + z[0] * d, o.y + z[1] * d, o.z + z[2] * d}))
			return d;
	for (float d = 200.0f; d <= eo.max_range; d += 200.0f)
		if (check_below_terrain({o.x + z[0] * d, o.y + z[1] * d, o.z + z[2] * d}))
			return d;
	return eo.max_range;
}

float get_eo_terrain_intersection_range(const vec3d &from, const vec3d &to)
{
	vec3d point, normal;
	// No hit gives the full range, so the smaller of the two terrain ranges is not affected by
	// this one.
	if (!get_terrain_line_of_sight_collision(&from, &to, &point, &normal, 0, 0))
		return eo.max_range;
	const float dx = point.x - from.x, dy = point.y - from.y, dz = point.z - from.z;
	return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int clamp_sector(float coordinate, int minimum, int maximum)
{
	// A side of zero or less is replaced by 1 to avoid dividing by zero. With a side of 2048,
	// coordinate 5000 falls in sector 2, which is then held within the map's sectors.
	int s = (int)coordinate / (world_sector_side > 0 ? world_sector_side : 1);
	return s < minimum ? minimum : s > maximum ? maximum : s;
}

// Gathers the entities near the segment in order of distance, then walks the line from one to the
// next until something is hit. The first hit decides: it is returned only if it is the candidate
// being tested, and anything else in the way gives none. direction must be a unit vector, because
// distances along the line are taken straight from dot products with it.
entity *search_eo_line_of_sight(const vec3d &from, const vec3d &to, const vec3d &direction, float range, int terrain, entity *forced)
{
	entity *gunship = get_gunship_entity();
	// The margin of 150 takes in entities whose target point lies beside the line, perhaps in a
	// neighbouring sector.
	const float x1 = clamp(std::fmin(from.x, to.x) - 150.0f, minimum_map_x, maximum_map_x);
	const float x2 = clamp(std::fmax(from.x, to.x) + 150.0f, minimum_map_x, maximum_map_x);
	const float z1 = clamp(std::fmin(from.z, to.z) - 150.0f, minimum_map_z, maximum_map_z);
	const float z2 = clamp(std::fmax(from.z, to.z) + 150.0f, minimum_map_z, maximum_map_z);
	std::vector<eo_candidate> candidates;
	auto add = [&](entity *en, float squared_distance, float radius, const vec3d &aim) {
		auto at = candidates.begin();
		// Keeps the list sorted nearest first, with equal distances in the order found. The walk
		// below relies on this when it stops at the first candidate beyond the limit.
		while (at != candidates.end() && at->squared_distance <= squared_distance)
			++at;
		candidates.insert(at, {en, squared_distance, radius, aim});
	};
	const float length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y) + (to.z - from.z) * (to.z - from.z));
	for (int sz = clamp_sector(z1, minimum_map_z_sector, maximum_map_z_sector); sz <= clamp_sector(z2, minimum_map_z_sector, maximum_map_z_sector); sz++)
		for (int sx = clamp_sector(x1, minimum_map_x_sector, maximum_map_x_sector); sx <= clamp_sector(x2, minimum_map_x_sector, maximum_map_x_sector);
			 sx++)
		{
			entity *sector = get_local_raw_sector_entity(sx, sz);
			entity *en = sector ? get_local_entity_first_child(sector, LIST_TYPE_SECTOR) : nullptr;
			while (en)
			{
				entity *next = get_local_entity_child_succ(en, LIST_TYPE_SECTOR);
				const float radius = get_object_3d_radius(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE));
				vec3d aim;
				get_entity_target_point(en, &aim);
				const vec3d d = {aim.x - from.x, aim.y - from.y, aim.z - from.z};
				const float squared_distance = d.x * d.x + d.y * d.y + d.z * d.z;
				// The forced entity skips the tests for life, type, range and distance from the
				// line, but it still has to be listed in one of the sectors searched.
				if (en == forced)
					add(en, squared_distance, radius, aim);
				else if (en != gunship && get_local_entity_int_value(en, INT_TYPE_TARGET_TYPE) != 0)
				{
					if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
					{
						// The search also changes state: dead entities it meets are taken off the
						// gunship's target list.
						if (check_on_gunship_target_list(en))
							delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
					}
					else if (!get_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR) && aim.x >= x1 && aim.x <= x2 && aim.z >= z1 && aim.z <= z2 &&
						squared_distance < range * range)
					{
						// the distance from the segment; none when the foot falls outside it
						const float along = d.x * direction.x + d.y * direction.y + d.z * direction.z;
						if (along >= 0.0f && along <= length)
						{
							// Pythagoras without a square root: 100 along the line and 3 beside it
							// give 10009 - 10000 = 9, which is inside a radius of 4, whose square
							// is 16.
							const float off = squared_distance - along * along;
							if (off < radius * radius)
								add(en, squared_distance, radius, aim);
						}
					}
				}
				en = next;
			}
		}
	if (candidates.empty())
		return nullptr;
	// Without terrain the limit is one unit past the range, because a forced entity sits exactly
	// at the range and would otherwise be cut off by the test for distance >= limit.
	const float limit = terrain ? std::fmin(get_eo_terrain_range(), get_eo_terrain_intersection_range(from, to)) : range + 1.0f;
	vec3d last = from;
	for (const eo_candidate &c : candidates)
	{
		const float distance = std::sqrt(c.squared_distance);
		if (distance >= limit)
			break;
		const vec3d point = {from.x + direction.x * distance, from.y + direction.y * distance, from.z + direction.z * distance};
		vec3d hit_point, normal;
		if (entity *hit = get_line_of_sight_collision_entity(gunship, nullptr, &last, &point, &hit_point, &normal))
			return hit == c.en ? c.en : nullptr;
		// Each test starts where the last one ended, so with candidates at 500 and 800 the second
		// covers only 500 to 800.
		last = point;
	}
	return nullptr;
}

int check_on_line(entity *target, float heading, float pitch)
{
	return std::fabs(heading - eo.heading_offset) <= on_target_angle && std::fabs(pitch - eo.pitch_offset) <= on_target_angle && target;
}

float turn_towards(float value, float aim, float step)
{
	const float d = aim - value;
	// The last step lands exactly on the aim: with a step of 0.1, a difference of 0.05 is taken
	// whole, so the turret does not swing about it.
	return value + (d > step ? step : d < -step ? -step : d);
}

void step_eo_target(int forward)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// In low light there is no result, so stepping clears both the target and the lock.
	entity *result = eo.low_light ? nullptr : step_gunship_target(gunship, forward, check_eo_target_visible);
	set_gunship_target(result);
	eo.target_locked = result != nullptr;
}
}

void initialise_eo(void)
{
	eo.on_target = 0;
	eo.low_light = 0;
	eo.target_locked = 0;
}

void activate_eo(void)
{
	eo.target_locked = gunship_target_locked;
	// update_eo_low_light accepts four sensors and reports a fatal error for any other, so one of
	// those has to be the selected system when this is called.
	eo.eo_sensor = target_acquisition_system;
}

void deactivate_eo(void)
{
	eo.target_locked = 0;
}

void get_eo_sensor_position(viewpoint *vp)
{
	const gunship_avionics_layer *layer = get_gunship_avionics_layer(avionics_gunship_type);
	if (!layer)
		report_fatal_error("Invalid gunship type = %d", avionics_gunship_type);
	entity *gunship = get_gunship_entity();
	// The viewpoint is filled with the gunship's own position and attitude before the layer's
	// function gets it. The gunship is not checked here, so callers have to make sure there is
	// one.
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &vp->position);
	std::memcpy(vp->attitude, get_local_entity_attitude_matrix_ptr(gunship), sizeof(matrix3x3));
	layer->get_eo_viewpoint(vp);
}

void update_eo_low_light(void)
{
	// Each sensor has its own condition: FLIR depends on the weather at the gunship, the other
	// three on the session's day segment. Without a session those three count as usable.
	eo.low_light = 0;
	entity *gunship = get_gunship_entity();
	entity *session = session_entity;
	switch (eo.eo_sensor)
	{
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		{
			vec3d position;
			get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
			eo.low_light = get_weather_mode_at_position(&position) == 3;
			break;
		}
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
		case TARGET_ACQUISITION_SYSTEM_LLLTV:
			eo.low_light = session && get_local_entity_int_value(session, INT_TYPE_DAY_SEGMENT_TYPE) == 3;
			break;
		default: report_fatal_error("Invalid eo sensor = %d", eo.eo_sensor);
	}
}

// Searches twice: along the boresight, then straight at the target point of what was found. The
// first can strike an edge of an entity whose target point is behind something else. It relies on
// eo_viewpoint and eo.low_light as last set and refreshes neither.
entity *find_eo_boresight_target(void)
{
	if (eo.low_light)
		return nullptr;
	const vec3d &from = eo_viewpoint.position;
	const vec3d direction = {eo_viewpoint.attitude[2][0], eo_viewpoint.attitude[2][1], eo_viewpoint.attitude[2][2]};
	const vec3d to = {from.x + direction.x * eo.max_range, from.y + direction.y * eo.max_range, from.z + direction.z * eo.max_range};
	entity *found = search_eo_line_of_sight(from, to, direction, eo.max_range, 1, nullptr);
	if (!found)
		return nullptr;
	vec3d aim;
	get_entity_target_point(found, &aim);
	const vec3d d = {aim.x - from.x, aim.y - from.y, aim.z - from.z};
	const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
	// So close, the direction would come from dividing by almost nothing, and the second search is
	// skipped.
	if (distance <= 1.0f)
		return found;
	// an entity whose aim point is hidden is not taken
	const vec3d unit = {d.x / distance, d.y / distance, d.z / distance};
	return search_eo_line_of_sight(from, aim, unit, distance, 0, found) == found ? found : nullptr;
}

void update_eo_target(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (eo.target_locked && !target)
		eo.target_locked = 0;
	get_eo_sensor_position(&eo_viewpoint);
	if (eo.target_locked)
	{
		vec3d aim;
		get_entity_target_point(target, &aim);
		float heading, pitch;
		get_offsets_to_point(aim, &heading, &pitch);
		eo.heading_offset = clamp(heading, eo.min_heading_offset, eo.max_heading_offset);
		eo.pitch_offset = clamp(pitch, eo.min_pitch_offset, eo.max_pitch_offset);
		// clamp returns a value within the limits unchanged, so a difference means the target is
		// out of the turret's reach. A heading of 2.0 with a maximum of 1.5 leaves the sensor at
		// 1.5 and loses the lock.
		if (eo.heading_offset != heading || eo.pitch_offset != pitch)
			eo.target_locked = 0;
	}
	set_eo_attitude();
	update_eo_low_light();
	entity *found = find_eo_boresight_target();
	// A lock lasts only while the boresight still finds the same entity; another one in the way,
	// or low light, ends it.
	if (eo.target_locked && found != target)
		eo.target_locked = 0;
	if (found)
		add_to_gunship_target_list(found);
	// This also runs when nothing was found, so the gunship's target is cleared as soon as the
	// line of sight is empty.
	set_gunship_target(found);
	gunship_target_locked = eo.target_locked;
	eo.on_target = found != nullptr;
}

void slave_eo_to_target(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	get_eo_sensor_position(&eo_viewpoint);
	// Without a target the aim stays at zero, and the turret turns back to straight ahead.
	float heading = 0.0f, pitch = 0.0f;
	if (target)
	{
		vec3d aim;
		get_entity_target_point(target, &aim);
		get_offsets_to_point(aim, &heading, &pitch);
		heading = clamp(heading, eo.min_heading_offset, eo.max_heading_offset);
		pitch = clamp(pitch, eo.min_pitch_offset, eo.max_pitch_offset);
	}
	// Measured before the turn below, so on_target tells whether the sensor was within 5 degrees
	// at the start of this update.
	const int on_line = check_on_line(target, heading, pitch);
	const float step = slave_rate * delta_time;
	eo.heading_offset = turn_towards(eo.heading_offset, heading, step);
	eo.pitch_offset = turn_towards(eo.pitch_offset, pitch, step);
	set_eo_attitude();
	eo.on_target = 0;
	update_eo_low_light();
	eo.on_target = on_line && !eo.low_light;
}

int check_eo_target_visible(entity *en)
{
	entity *gunship = get_gunship_entity();
	if (!gunship || !en || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return 0;
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &b);
	const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
	if (dx * dx + dy * dy + dz * dz > eo.max_range * eo.max_range)
		return 0;
	// The test aims the real sensor state at the entity and puts it back afterwards. A return
	// added between here and the restore would leave the sensor pointing at the tested entity.
	const viewpoint kept_viewpoint = eo_viewpoint;
	const float kept_heading = eo.heading_offset, kept_pitch = eo.pitch_offset;
	get_eo_sensor_position(&eo_viewpoint);
	vec3d aim;
	get_entity_target_point(en, &aim);
	float heading, pitch;
	get_offsets_to_point(aim, &heading, &pitch);
	int visible = 0;
	if (heading >= eo.min_heading_offset && heading <= eo.max_heading_offset && pitch >= eo.min_pitch_offset && pitch <= eo.max_pitch_offset)
	{
		eo.heading_offset = heading, eo.pitch_offset = pitch;
		set_eo_attitude();
		visible = find_eo_boresight_target() == en;
	}
	eo_viewpoint = kept_viewpoint;
	eo.heading_offset = kept_heading, eo.pitch_offset = kept_pitch;
	return visible;
}

void select_next_eo_target(void)
{
	step_eo_target(1);
}

void select_previous_eo_target(void)
{
	step_eo_target(0);
}
