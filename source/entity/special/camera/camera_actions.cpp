// The camera's actions and its choice of the entity to view.

#include "source/entity/special/camera/camera_actions.h"

#include <cmath>

#include "engine/system/fatal.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"

// Turns a camera action into a viewed entity and a mode, and holds the searches that pick the
// entity. set_camera_action first makes sure something is viewed, winds up a weapon loading shot,
// then enters the external view before changing entity or mode. Entities chosen here are applied
// through set_camera_view_entity, which records the force and side and sets the current mode up
// again. The auto edit functions at the end are also called by the timed modes when a shot runs
// out, and pick the next entity and mode by weighted random draws.
const char *camera_action_names[NUM_CAMERA_ACTIONS + 1] = {"CAMERA_ACTION_VIEW_PLAYER", "CAMERA_ACTION_VIEW_NEXT_FORCE",
	"CAMERA_ACTION_VIEW_PREVIOUS_FORCE", "CAMERA_ACTION_TOGGLE_SIDE", "CAMERA_ACTION_VIEW_NEXT_OBJECT", "CAMERA_ACTION_VIEW_PREVIOUS_OBJECT",
	"CAMERA_ACTION_VIEW_NEAREST_OBJECT", "CAMERA_ACTION_CHASE", "CAMERA_ACTION_RESET_CHASE_POSITION", "CAMERA_ACTION_TOGGLE_CHASE_AUTO_ROTATE",
	"CAMERA_ACTION_TOGGLE_CHASE_LOCK_ROTATE", "CAMERA_ACTION_DROP", "CAMERA_ACTION_FLY_BY", "CAMERA_ACTION_CINEMATIC", "CAMERA_ACTION_AUTO_EDIT",
	"CAMERA_ACTION_WEAPON_LOADING", "CAMERA_ACTION_DEBRIEFING", "CAMERA_ACTION_RECOGNITION_GUIDE_TOP_VIEW",
	"CAMERA_ACTION_RECOGNITION_GUIDE_SIDE_VIEW", "CAMERA_ACTION_RECOGNITION_GUIDE_FRONT_VIEW", "CAMERA_ACTION_RECOGNITION_GUIDE_3D_VIEW",
	"CAMERA_ACTION_VIEW_PLAYER_TARGET", "CAMERA_ACTION_VIEW_EXTERNAL_VIEW_ENTITY_TARGET", "NUM_CAMERA_ACTIONS"};

namespace {

constexpr float TWO_PI = 6.28318531f;

// Both ends are included: a draw of 32767 gives exactly 1.0, so comparisons against r() must allow
// for it.
float r(void)
{
	return (float)get_random_value() / 32767.0f;
}

entity *player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

float speed_of(entity *en)
{
	vec3d motion;
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	return get_3d_vector_magnitude(&motion);
}

// Into the external view: false when the view refuses it.
bool enter(entity *camera, bool reset)
{
	const camera_game_functions &game = get_camera_game_functions();
	// Without the hook the mode reads as -1, which never equals the external view, so the set hook
	// decides.
	const int view_mode = game.get_view_mode ? game.get_view_mode() : -1;
	if (view_mode == CAMERA_VIEW_MODE_EXTERNAL)
		return true;
	if (!game.set_view_mode || !game.set_view_mode(CAMERA_VIEW_MODE_EXTERNAL))
		return false;
	// Reached only when the view was not external before; an external view already showing keeps
	// its mode. Callers that set a mode themselves straight afterwards pass false.
	if (reset)
		set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
	return true;
}

// Steps a copy of the selection through at most three forces, trying the current side and then the
// other for each. If nothing is found the camera's own selection and view stay as they were.
void step_force(entity *camera, void (*step)(camera_view_selection *selection))
{
	camera_view_selection selection = get_camera_data(camera)->view_selection;
	for (int i = 0; i < 3; i++)
	{
		step(&selection);
		entity *en = get_force_view_entity(camera, &selection);
		if (!en)
		{
			toggle_view_side(&selection);
			en = get_force_view_entity(camera, &selection);
			// Neither side had an entity, so the side is put back and the next force again starts
			// with the original one.
			if (!en)
				toggle_view_side(&selection);
		}
		if (en)
		{
			set_camera_view_entity(camera, en);
			return;
		}
	}
}

void view_target(entity *camera, entity *source)
{
	if (!source)
		return;
	// The target is the parent in this relation: a source hangs as a child on the target list of
	// the entity it aims at.
	entity *target = get_local_entity_parent(source, LIST_TYPE_TARGET);
	if (!target || !get_local_entity_int_value(target, INT_TYPE_VIEWABLE))
		return;
	if (!enter(camera, true))
		return;
	// The target has to be the viewed entity before the chase angles are worked out, because they
	// are measured from the viewed entity to the source.
	set_camera_view_entity(camera, target);
	set_chase_camera_view_from_entity(camera, source);
}

// The view list's head when it has one, else none: a list of a type that has no view
// list reads as empty.
entity *first_view_entity(entity *camera)
{
	return get_local_entity_first_child(camera, LIST_TYPE_VIEW);
}

}  // namespace

// Returns the entity itself on a match, so callers can test or pass on the result. Being alive is
// not part of the match.
entity *camera_view_entity_matches(entity *en, const camera_view_selection *selection)
{
	if (get_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR) == 0 && get_local_entity_int_value(en, INT_TYPE_FORCE) == selection->force &&
		get_local_entity_int_value(en, INT_TYPE_SIDE) == selection->side)
		return en;
	return nullptr;
}

// Modes 0 and 1 walk the circular list from current; mode 2 ignores current and measures from the
// player's gunship. Null means no match, no camera, an empty list or, for mode 2, no gunship.
entity *get_view_entity(entity *current, int mode, const camera_view_selection *selection)
{
	entity *camera = get_camera_entity();
	if (!camera)
		return nullptr;
	switch (mode)
	{
		case 0:
		case 1:
		{
			entity *start = current ? current : first_view_entity(camera);
			if (!start)
				return nullptr;
			entity *e = start;
			// Steps before testing, so the start comes last: with A, B, C and B current, mode 0
			// tries C, A, then B. A sole match therefore returns itself. The loop ends on coming
			// back to start, which must be a member of the view list.
			do
			{
				e = mode == 0 ? get_local_entity_child_succ_circular(e, LIST_TYPE_VIEW) : get_local_entity_child_pred_circular(e, LIST_TYPE_VIEW);
				if (camera_view_entity_matches(e, selection))
					return e;
			} while (e != start);
			return nullptr;
		}
		case 2:
		{
			entity *gunship = player_gunship();
			if (!gunship)
				return nullptr;
			vec3d from;
			get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &from);
			entity *best = nullptr;
			float best_range = 0.0f;
			for (entity *e = first_view_entity(camera); e; e = get_local_entity_child_succ(e, LIST_TYPE_VIEW))
			{
				if (e == gunship || !camera_view_entity_matches(e, selection))
					continue;
				vec3d position;
				get_local_entity_vec3d(e, VEC3D_TYPE_POSITION, &position);
				// Squared ranges order the same way as true ranges and save the root.
				const float range = get_3d_range_squared(&from, &position);
				// On equal ranges the earlier entity in the list stays.
				if (!best || range < best_range)
				{
					best = e;
					best_range = range;
				}
			}
			return best;
		}
		default:
			return nullptr;
	}
}

// An entity remembered for the force is returned as it is, whatever side the selection names; only
// without one does the side count, in the list search.
entity *get_force_view_entity(entity *camera, const camera_view_selection *selection)
{
	const camera_data *d = get_camera_data(camera);
	if (selection->force >= 0 && selection->force < NUM_ENTITY_FORCES && d->force_view_entity[selection->force])
		return d->force_view_entity[selection->force];
	return get_view_entity(nullptr, 0, selection);
}

// A force outside the table (a mobile's bad force) steps into it.
void get_next_view_force(camera_view_selection *selection)
{
	selection->force++;
	if (selection->force > FORCE_SEA || selection->force < FORCE_AIR)
		selection->force = FORCE_AIR;
}

void get_previous_view_force(camera_view_selection *selection)
{
	selection->force--;
	if (selection->force < FORCE_AIR || selection->force > FORCE_SEA)
		selection->force = FORCE_SEA;
}

void toggle_view_side(camera_view_selection *selection)
{
	// Any side other than blue, including an unknown one, becomes blue.
	selection->side = selection->side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
}

// Records the entity, its force and side, and its place as the one remembered for that force. Null
// leaves everything alone.
void set_camera_view_entity(entity *camera, entity *en)
{
	if (!en)
		return;
	camera_data *d = get_camera_data(camera);
	// Compared before the pointer is overwritten; afterwards the two would always be equal.
	const bool changed = en != d->external_view_entity;
	const int force = get_local_entity_int_value(en, INT_TYPE_FORCE);
	d->view_selection = {1, force, get_local_entity_int_value(en, INT_TYPE_SIDE)};
	d->external_view_entity = en;
	// A force outside the table still goes into the selection but has no slot to be remembered in.
	if (force >= 0 && force < NUM_ENTITY_FORCES)
		d->force_view_entity[force] = en;
	if (changed)
	{
		// Runs after the new entity is stored, because the set-ups read it from the camera.
		// Choosing the same entity again skips this, so a running shot is not restarted.
		reinitialise_camera_mode(camera);
		d->last_moving_camera_index = -1;
		d->last_fixed_camera_index = -1;
	}
	// The map follows on every call, even when the entity has not changed.
	if (get_camera_game_functions().set_planner_map_position)
	{
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		get_camera_game_functions().set_planner_map_position(&position);
	}
}

// Acts only until a first entity has been viewed. After that valid stays 1, so a view that later
// becomes null is refilled by the callers' own searches.
void validate_camera_view_entity(entity *camera)
{
	if (get_camera_data(camera)->view_selection.valid)
		return;
	entity *en = player_gunship();
	if (!en)
		en = first_view_entity(camera);
	if (en)
		set_camera_view_entity(camera, en);
}

void set_camera_action(entity *camera, int action)
{
	camera_data *d = get_camera_data(camera);
	validate_camera_view_entity(camera);
	// Possible even with a valid selection, once the viewed entity has left the view list. The
	// order is a match for the old force and side, then the gunship, then the list's head.
	if (!d->external_view_entity)
	{
		entity *candidate = nullptr;
		if (first_view_entity(camera))
		{
			candidate = get_view_entity(nullptr, 0, &d->view_selection);
			if (!candidate)
				candidate = player_gunship();
			if (!candidate)
				candidate = first_view_entity(camera);
		}
		if (!candidate)
		{
			// With nothing to look at the action is dropped and the view falls back to the fixed
			// one.
			if (get_camera_game_functions().set_view_mode)
				get_camera_game_functions().set_view_mode(CAMERA_VIEW_MODE_FIXED);
			return;
		}
		set_camera_view_entity(camera, candidate);
	}
	// Done before the action is looked at, so every way out of the weapon loading shot resets the
	// boards, including a repeat of the same action.
	if (d->camera_mode == CAMERA_MODE_WEAPON_LOADING)
		leave_weapon_loading_camera(camera);

	switch (action)
	{
		case CAMERA_ACTION_VIEW_PLAYER:
			// The gunship is tested before enter, so without one the view mode is not disturbed.
			if (entity *gunship = player_gunship(); gunship && enter(camera, true))
				set_camera_view_entity(camera, gunship);
			break;
		case CAMERA_ACTION_VIEW_NEXT_FORCE:
			if (enter(camera, true))
				step_force(camera, get_next_view_force);
			break;
		case CAMERA_ACTION_VIEW_PREVIOUS_FORCE:
			if (enter(camera, true))
				step_force(camera, get_previous_view_force);
			break;
		case CAMERA_ACTION_TOGGLE_SIDE:
			if (enter(camera, true))
			{
				// A copy, so a search that finds nobody on the other side leaves the selection
				// unchanged.
				camera_view_selection selection = d->view_selection;
				toggle_view_side(&selection);
				if (entity *en = get_view_entity(d->external_view_entity, 0, &selection))
					set_camera_view_entity(camera, en);
			}
			break;
		case CAMERA_ACTION_VIEW_NEXT_OBJECT:
		case CAMERA_ACTION_VIEW_PREVIOUS_OBJECT:
		case CAMERA_ACTION_VIEW_NEAREST_OBJECT:
			if (enter(camera, true))
			{
				// Gives 0, 1 or 2, the modes of get_view_entity, so these three actions must stay
				// consecutive and in this order.
				const int mode = action - CAMERA_ACTION_VIEW_NEXT_OBJECT;
				if (entity *en = get_view_entity(d->external_view_entity, mode, &d->view_selection))
					set_camera_view_entity(camera, en);
			}
			break;
		case CAMERA_ACTION_CHASE:
			if (enter(camera, false))
				set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
			break;
		case CAMERA_ACTION_RESET_CHASE_POSITION:
			if (enter(camera, false))
			{
				set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
				// Setting the chase mode keeps the old heading, pitch and zoom, hence the separate
				// reset.
				reset_chase_camera_position(camera);
			}
			break;
		case CAMERA_ACTION_TOGGLE_CHASE_AUTO_ROTATE:
			if (enter(camera, false))
			{
				set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
				d->chase_auto_rotate = !d->chase_auto_rotate;
			}
			break;
		case CAMERA_ACTION_TOGGLE_CHASE_LOCK_ROTATE:
			if (enter(camera, false))
			{
				set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
				// the view keeps its direction across the change
				const float heading = d->external_view_entity ? get_local_entity_float_value(d->external_view_entity, FLOAT_TYPE_HEADING) : 0.0f;
				// Locked headings are relative to the entity, unlocked ones to the world. With the
				// entity at 1.0, a locked 0.5 becomes 1.5, and the next toggle turns it back into
				// 0.5. The old flag picks the sign, so it is flipped afterwards.
				d->chase_heading = std::fmod(d->chase_lock_rotate ? d->chase_heading + heading : d->chase_heading - heading, TWO_PI);
				d->chase_lock_rotate = !d->chase_lock_rotate;
			}
			break;
		case CAMERA_ACTION_DROP:
		case CAMERA_ACTION_FLY_BY:
		case CAMERA_ACTION_CINEMATIC:
			if (enter(camera, false))
				set_camera_mode(camera, CAMERA_MODE_DROP + action - CAMERA_ACTION_DROP, 0);
			break;
		case CAMERA_ACTION_AUTO_EDIT:
			if (enter(camera, false))
				set_camera_mode(camera, choose_auto_edit_camera_mode(camera), 1);
			break;
		case CAMERA_ACTION_WEAPON_LOADING:
		case CAMERA_ACTION_DEBRIEFING:
			if (entity *gunship = player_gunship(); gunship && enter(camera, false))
			{
				// The gunship is viewed first because both set-ups refuse any other entity and
				// would end in the chase.
				set_camera_view_entity(camera, gunship);
				set_camera_mode(camera, action == CAMERA_ACTION_WEAPON_LOADING ? CAMERA_MODE_WEAPON_LOADING : CAMERA_MODE_DEBRIEFING, 0);
			}
			break;
		case CAMERA_ACTION_RECOGNITION_GUIDE_TOP_VIEW:
		case CAMERA_ACTION_RECOGNITION_GUIDE_SIDE_VIEW:
		case CAMERA_ACTION_RECOGNITION_GUIDE_FRONT_VIEW:
		case CAMERA_ACTION_RECOGNITION_GUIDE_3D_VIEW:
			if (enter(camera, false))
				set_camera_mode(camera, CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW + action - CAMERA_ACTION_RECOGNITION_GUIDE_TOP_VIEW, 0);
			break;
		case CAMERA_ACTION_VIEW_PLAYER_TARGET:
			view_target(camera, player_gunship());
			break;
		case CAMERA_ACTION_VIEW_EXTERNAL_VIEW_ENTITY_TARGET:
			view_target(camera, d->external_view_entity);
			break;
		default:
			report_fatal_error("Invalid camera action = %d", action);
	}
}

void set_chase_camera_view_from_entity(entity *camera, entity *source)
{
	camera_data *d = get_camera_data(camera);
	entity *en = d->external_view_entity;
	vec3d from, to;
	get_local_entity_vec3d(source, VEC3D_TYPE_POSITION, &from);
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &to);
	vec3d direction = {from.x - to.x, from.y - to.y, from.z - to.z};
	// Two points this close give no usable direction, so the old angles stay.
	if (direction.x * direction.x + direction.y * direction.y + direction.z * direction.z <= 1.0f)
		return;
	normalise_3d_vector(&direction);
	d->chase_heading = std::atan2(direction.x, direction.z);
	// Matches what update_chase adds back. A direction of {1, 0, 0} is a heading of a quarter
	// turn; if the entity heads that way too, 0 is stored.
	if (d->chase_lock_rotate)
		d->chase_heading = std::fmod(d->chase_heading - get_local_entity_float_value(en, FLOAT_TYPE_HEADING), TWO_PI);
	d->chase_pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, direction.y)));
}

// A moving entity gets cinematic and fly-by about equally often; one slower than 1 gets cinematic
// whatever the draw.
int choose_auto_edit_camera_mode(entity *camera)
{
	if (r() >= 0.5f)
		return CAMERA_MODE_CINEMATIC;
	entity *en = get_camera_data(camera)->external_view_entity;
	return !en || speed_of(en) < 1.0f ? CAMERA_MODE_CINEMATIC : CAMERA_MODE_FLY_BY;
}

int auto_edit_camera_mode(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	const int mode = choose_auto_edit_camera_mode(camera);
	// 0 tells the caller that its own mode goes on and that it has to renew the shot itself.
	if (mode == d->camera_mode)
		return 0;
	set_camera_mode(camera, mode, 1);
	// Tests the stored mode, since set_camera_mode may have fallen back to the chase. The new shot
	// is placed at once, because the caller returns without doing so.
	if (d->camera_mode == CAMERA_MODE_FLY_BY)
		aim_fly_by_camera(camera);
	else if (d->camera_mode == CAMERA_MODE_CINEMATIC)
		get_cinematic_camera_viewpoint(camera);
	return 1;
}

entity *auto_edit_view_entity(entity *camera)
{
	// About a third of the time the present entity is kept.
	if (r() >= 0.667f)
		return nullptr;
	entity *en = choose_interesting_view_entity(camera);
	if (en)
		set_camera_view_entity(camera, en);
	return en;
}

entity *choose_interesting_view_entity(entity *camera)
{
	const float force_draw = r();
	// Roughly 60% air, 30% ground and 10% sea: a draw of 0.75 means ground.
	const int force = force_draw <= 0.6f ? FORCE_AIR : force_draw <= 0.9f ? FORCE_GROUND : FORCE_SEA;
	const int side = r() <= 0.5f ? SIDE_BLUE_FORCE : SIDE_RED_FORCE;
	// 1 asks for a still entity, about a third of the time, and 2 for a moving one.
	const int motion = r() <= 0.333f ? 1 : 2;
	entity *en = get_interesting_view_entity(camera, force, side, motion);
	if (!en)
		en = get_interesting_view_entity(camera, force, side, 0);
	if (!en)
		en = get_interesting_view_entity(camera, force, 0, 0);
	if (!en)
		en = get_interesting_view_entity(camera, 0, 0, 0);
	return en;
}

// Force, side and motion are preferences that add to a score, not filters, and 0 means no
// preference. Even a dead entity's score of 0 beats the starting -1, so null comes back only when
// no listed entity is outside a hangar.
entity *get_interesting_view_entity(entity *camera, int force, int side, int motion)
{
	entity *best = nullptr;
	float best_score = -1.0f;
	for (entity *en = first_view_entity(camera); en; en = get_local_entity_child_succ(en, LIST_TYPE_VIEW))
	{
		if (get_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR))
			continue;
		float score = 0.0f;
		if (get_local_entity_int_value(en, INT_TYPE_ALIVE))
		{
			if (force == 0 || force == get_local_entity_int_value(en, INT_TYPE_FORCE))
				score += 1.0f;
			if (side == 0 || side == get_local_entity_int_value(en, INT_TYPE_SIDE))
				score += 1.0f;
			const float speed = speed_of(en);
			if (motion == 0 || (motion == 1 && speed < 1.0f) || (motion == 2 && speed >= 1.0f))
				score += 1.0f;
			// Interest adds at most 2.0 (0.4 times 5), the worth of two met preferences, and the
			// random part at most 1.0, which varies the choice between similar entities.
			score += 0.4f * std::fmax(0.0f, std::fmin(5.0f, get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL)));
			score += r();
		}
		if (score > best_score)
		{
			best = en;
			best_score = score;
		}
	}
	return best;
}
