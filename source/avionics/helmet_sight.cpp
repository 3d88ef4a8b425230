/*
 * Finds the entity closest to the pilot's line of sight and makes it the gunship's target. An
 * update fetches the head viewpoint through a replaceable table of view functions, searches the
 * map sectors ahead for candidates inside a cone and takes the first with a clear line. The
 * viewpoint and its angles are shared by the functions here, so they must be fetched before a
 * search. Stepping through targets uses the same search, with the head turned to an entity for the
 * test and then turned back. The lock passes to and from the other sensors through
 * gunship_target_locked.
 */
#include "source/avionics/helmet_sight.h"
#include "engine/system/hook_registry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/entity.h"
#include "source/global/player_view.h"

helmet_sight_state helmet_sight;

namespace
{
constexpr int view_mode_virtual_cockpit = 32;
constexpr int view_mode_virtual_cockpit_padlock = 33;
// From this mode up, update_helmet_sight leaves the head alone; both virtual cockpit modes lie in
// that range.
constexpr int first_view_mode_without_head_turn = 28;

// An entity that passed the cone tests, kept with its aim point so that the line test need not
// fetch it again.
struct helmet_candidate
{
	entity *en;
	float cosine;
	vec3d aim;
	// Set for the locked target, which keeps the front place whatever the cosines of the others.
	int forced;
};

// Without the views the head sits at the gunship looking along its nose.
void default_get_pilot_head_viewpoint(viewpoint *vp, float *heading, float *pitch)
{
	if (entity *gunship = get_gunship_entity())
	{
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &vp->position);
		std::memcpy(vp->attitude, get_local_entity_attitude_matrix_ptr(gunship), sizeof(matrix3x3));
	}
	*heading = 0.0f;
	*pitch = 0.0f;
}

void default_set_pilot_head(const viewpoint *, float, float) {}
void default_point_pilot_head_at_target(entity *) {}
int default_get_closest_cockpit_view_mode(float, float)
{
	return 0;
}
void no_events(void) {}

// The entries go by position, so they must follow the member order of helmet_sight_view_functions.
const helmet_sight_view_functions defaults = {default_get_pilot_head_viewpoint, default_set_pilot_head, default_point_pilot_head_at_target,
	default_get_closest_cockpit_view_mode, no_events, no_events};
helmet_sight_view_functions view_functions = defaults;
REGISTER_HOOK_TABLE_WITH_DEFAULTS(view_functions, defaults, "helmet sight: views");

// The head as last fetched from the views; the search reads it as it stands.
viewpoint head;
float head_heading, head_pitch;

int check_night_blind(void)
{
	return session_entity && get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE) == 3 && !night_vision;
}

// The coordinate loses its fraction before the integer division, and the result is held within the
// map, so a search over the edge stops at the border sectors. A side of zero counts as 1 to avoid
// a division by zero.
int clamp_sector(float coordinate, int minimum, int maximum)
{
	int s = (int)coordinate / (world_sector_side > 0 ? world_sector_side : 1);
	return s < minimum ? minimum : s > maximum ? maximum : s;
}

// Keeps forced entries first and the rest by falling cosine. With 0.95 and 0.80 listed, 0.90 goes
// between them; an equal cosine goes behind the one already there.
void add_candidate(std::vector<helmet_candidate> &list, const helmet_candidate &c)
{
	auto at = list.begin();
	while (at != list.end() && (at->forced || at->cosine >= c.cosine))
		++at;
	list.insert(at, c);
}

int check_clear_line(entity *gunship, entity *en, const vec3d &aim)
{
	if (!check_radar_terrain_line_of_sight(&head.position, &aim))
		return 0;
	vec3d point, normal;
	if (get_terrain_line_of_sight_collision(&head.position, &aim, &point, &normal, 0, 0))
		return 0;
	// The first entity on the line must be the candidate itself, so hitting nothing counts as not
	// clear, just like hitting something else.
	return get_line_of_sight_collision_entity(gunship, nullptr, &head.position, &aim, &point, &normal) == en;
}

void step_helmet_sight_target(int forward)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// Cleared before the stepping, because the visibility test runs find_helmet_sight_target,
	// which would put a locked target ahead of the entity being tested.
	helmet_sight.target_locked = 0;
	entity *result = check_night_blind() ? nullptr : step_gunship_target(gunship, forward, check_helmet_sight_target_visible);
	set_gunship_target(result);
	if (!result)
		return;
	helmet_sight.target_locked = 1;
	view_functions.point_pilot_head_at_target(result);
	const player_view_functions &views = get_player_view_functions();
	const int mode = views.get_view_mode();
	if (mode == view_mode_virtual_cockpit)
		views.set_view_mode(view_mode_virtual_cockpit_padlock);
	else if (mode != view_mode_virtual_cockpit_padlock)
	{
		// Read after the head has been turned, so that the view mode is chosen for the new angles.
		view_functions.get_pilot_head_viewpoint(&head, &head_heading, &head_pitch);
		views.set_view_mode(view_functions.get_closest_cockpit_view_mode(head_heading, head_pitch));
	}
}
}

const helmet_sight_view_functions &get_helmet_sight_view_functions(void)
{
	return view_functions;
}

void get_pilot_head_angles(float *heading, float *pitch)
{
	// This local viewpoint hides the shared one, so asking for the angles leaves the search's line
	// of sight untouched.
	viewpoint head;
	view_functions.get_pilot_head_viewpoint(&head, heading, pitch);
}

void set_helmet_sight_view_functions(const helmet_sight_view_functions *functions)
{
	// Starting from the defaults keeps entries of an earlier table from surviving where the new
	// one has null.
	view_functions = defaults;
	if (!functions)
		return;
	if (functions->get_pilot_head_viewpoint)
		view_functions.get_pilot_head_viewpoint = functions->get_pilot_head_viewpoint;
	if (functions->set_pilot_head)
		view_functions.set_pilot_head = functions->set_pilot_head;
	if (functions->point_pilot_head_at_target)
		view_functions.point_pilot_head_at_target = functions->point_pilot_head_at_target;
	if (functions->get_closest_cockpit_view_mode)
		view_functions.get_closest_cockpit_view_mode = functions->get_closest_cockpit_view_mode;
	if (functions->push_numpad_cockpit_view_events)
		view_functions.push_numpad_cockpit_view_events = functions->push_numpad_cockpit_view_events;
	if (functions->pop_numpad_cockpit_view_events)
		view_functions.pop_numpad_cockpit_view_events = functions->pop_numpad_cockpit_view_events;
}

void initialise_helmet_sight(void)
{
	helmet_sight.views_pushed = 0;
	helmet_sight.target_locked = 0;
}

void deinitialise_helmet_sight(void)
{
	// The flag pairs each pop with one push, so a second call does nothing.
	if (helmet_sight.views_pushed)
	{
		helmet_sight.views_pushed = 0;
		view_functions.pop_numpad_cockpit_view_events();
	}
}

void activate_helmet_sight(void)
{
	// Takes over the lock of whichever sensor had the target before; deactivating clears only the
	// sight's own flag and leaves the shared one for the next sensor.
	helmet_sight.target_locked = gunship_target_locked;
	if (!helmet_sight.views_pushed)
	{
		helmet_sight.views_pushed = 1;
		view_functions.push_numpad_cockpit_view_events();
	}
}

void deactivate_helmet_sight(void)
{
	helmet_sight.target_locked = 0;
	if (helmet_sight.views_pushed)
	{
		helmet_sight.views_pushed = 0;
		view_functions.pop_numpad_cockpit_view_events();
	}
}

void initialise_falxon_helmet_sight(void)
{
	// Radians: 45 degrees to each side of the line of sight.
	helmet_sight.cone_half_angle = 0.7853982f;
	helmet_sight.range = 2500.0f;
}

// Gathers candidates, best first, then runs the costlier line tests in that order and stops at the
// first success. Gives null when there is no gunship, when the sight is night blind or when no
// line is clear.
entity *find_helmet_sight_target(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship || check_night_blind())
		return nullptr;
	entity *locked = helmet_sight.target_locked ? get_local_entity_parent(gunship, LIST_TYPE_TARGET) : nullptr;
	const vec3d &p = head.position;
	// The third row of the attitude is the head's forward direction; it must have unit length for
	// the cosines below to hold.
	const vec3d line = {head.attitude[2][0], head.attitude[2][1], head.attitude[2][2]};
	const float bearing = std::atan2(line.x, line.z);
	const float range = helmet_sight.range;
	float x1 = p.x, x2 = p.x, z1 = p.z, z2 = p.z;
	for (float b : {bearing - helmet_sight.cone_half_angle, bearing + helmet_sight.cone_half_angle})
	{
		const float x = p.x + range * std::sin(b), z = p.z + range * std::cos(b);
		x1 = std::fmin(x1, x), x2 = std::fmax(x2, x), z1 = std::fmin(z1, z), z2 = std::fmax(z2, z);
	}
	const float min_cosine = std::cos(helmet_sight.cone_half_angle);
	std::vector<helmet_candidate> candidates;
	if (locked)
	{
		vec3d aim;
		get_entity_target_point(locked, &aim);
		// The locked target skips the range and cone tests and needs only a clear line. If that is
		// blocked, another candidate may be returned, and update_helmet_sight then drops the lock.
		candidates.push_back({locked, 1.0f, aim, 1});
	}
	for (int sz = clamp_sector(z1, minimum_map_z_sector, maximum_map_z_sector); sz <= clamp_sector(z2, minimum_map_z_sector, maximum_map_z_sector); sz++)
		for (int sx = clamp_sector(x1, minimum_map_x_sector, maximum_map_x_sector); sx <= clamp_sector(x2, minimum_map_x_sector, maximum_map_x_sector);
			 sx++)
		{
			entity *sector = get_local_raw_sector_entity(sx, sz);
			entity *en = sector ? get_local_entity_first_child(sector, LIST_TYPE_SECTOR) : nullptr;
			while (en)
			{
				entity *next = get_local_entity_child_succ(en, LIST_TYPE_SECTOR);
				if (en != gunship && en != locked && get_local_entity_int_value(en, INT_TYPE_TARGET_TYPE) != 0)
				{
					// Dead entities met on the way are taken off the gunship's target list, which
					// is separate from the sector list being walked.
					if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
					{
						if (check_on_gunship_target_list(en))
							delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
					}
					else if (!get_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR))
					{
						vec3d aim;
						get_entity_target_point(en, &aim);
						const vec3d d = {aim.x - p.x, aim.y - p.y, aim.z - p.z};
						const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
						// The lower limit of 1 also keeps the division by the length away from
						// zero.
						if (aim.x >= x1 && aim.x <= x2 && aim.z >= z1 && aim.z <= z2 && squared > 1.0f && squared < range * range)
						{
							const float length = std::sqrt(squared);
							// With the line of sight along z, an offset of (600, 0, 800) has
							// length 1000 and cosine 0.8, which passes the 0.7071 of a 45 degree
							// cone.
							const float cosine = (d.x * line.x + d.y * line.y + d.z * line.z) / length;
							if (cosine >= min_cosine)
								add_candidate(candidates, {en, cosine, aim, 0});
						}
					}
				}
				en = next;
			}
		}
	for (const helmet_candidate &c : candidates)
		if (check_clear_line(gunship, c.en, c.aim))
			return c.en;
	return nullptr;
}

void update_helmet_sight(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	view_functions.get_pilot_head_viewpoint(&head, &head_heading, &head_pitch);
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (helmet_sight.target_locked && !target)
		helmet_sight.target_locked = 0;
	entity *result = find_helmet_sight_target();
	// The lock holds only while the search returns the very target that was locked; losing sight
	// of it releases the lock.
	if (helmet_sight.target_locked && result != target)
		helmet_sight.target_locked = 0;
	if (result)
		add_to_gunship_target_list(result);
	set_gunship_target(result);
	gunship_target_locked = helmet_sight.target_locked;
	const player_view_functions &views = get_player_view_functions();
	const int mode = views.get_view_mode();
	// A lock that lasted this far means the result is the current target and not null, so the head
	// can be pointed at it.
	if (helmet_sight.target_locked && views.get_view_inside_cockpit() && mode < first_view_mode_without_head_turn)
	{
		view_functions.point_pilot_head_at_target(result);
		view_functions.get_pilot_head_viewpoint(&head, &head_heading, &head_pitch);
		views.set_view_mode(view_functions.get_closest_cockpit_view_mode(head_heading, head_pitch));
	}
}

// Turns the head to the entity, searches from there and puts the head back. The entity must be the
// first clear candidate, so another one nearer to the line can hide it. The sight's lock should be
// off during the test.
int check_helmet_sight_target_visible(entity *en)
{
	entity *gunship = get_gunship_entity();
	if (!gunship || !en || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return 0;
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &b);
	const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
	if (dx * dx + dy * dy + dz * dz > helmet_sight.range * helmet_sight.range)
		return 0;
	view_functions.get_pilot_head_viewpoint(&head, &head_heading, &head_pitch);
	const viewpoint kept = head;
	const float kept_heading = head_heading, kept_pitch = head_pitch;
	view_functions.point_pilot_head_at_target(en);
	view_functions.get_pilot_head_viewpoint(&head, &head_heading, &head_pitch);
	const int visible = find_helmet_sight_target() == en;
	view_functions.set_pilot_head(&kept, kept_heading, kept_pitch);
	// The views and the shared copy are both restored; otherwise the next search would still look
	// along the test direction.
	head = kept, head_heading = kept_heading, head_pitch = kept_pitch;
	return visible;
}

void select_next_helmet_sight_target(void)
{
	step_helmet_sight_target(1);
}

void select_previous_helmet_sight_target(void)
{
	step_helmet_sight_target(0);
}
