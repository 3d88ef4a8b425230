// The gunship's discrete flight states: engines, wheel brake, hover hold, auto pilot,
// take-off and touchdown at a keysite with refuelling, fuel use, crashing, and the
// debugging fly mode.

#include <cmath>

#include "engine/3d/3d_objects.h"
#include "engine/input/keyboard.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/timing.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/special/force/force_ai_access.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/global/front_end_records.h"

namespace
{
// The keysite the gunship stands on, or null when it is airborne or has landed elsewhere.
// Touchdown and take-off keep it up to date, and both refuelling and engine shutdown depend on it.
entity *landed_keysite;
// Kept from one call of update_vector_flight to the next, so releasing the keys does not stop the
// movement. A negative value flies backwards.
float vector_flight_speed;

entity *gunship(void)
{
	return get_dynamics_gunship();
}

// Zero with no gunship, so callers see a gunship that is neither landed nor on auto pilot.
int gunship_int(int int_type)
{
	return gunship() ? get_local_entity_int_value(gunship(), int_type) : 0;
}

// With no session entity the options read as off: fuel burns and crashes kill.
int session_int(int int_type)
{
	return session_entity ? get_local_entity_int_value(session_entity, int_type) : 0;
}

void start_game_exit(int mode)
{
	if (entity_comms_game.start_game_exit)
		entity_comms_game.start_game_exit(mode);
}

entity *get_waypoint_task(entity *waypoint)
{
	return waypoint ? get_local_entity_parent(waypoint, LIST_TYPE_WAYPOINT) : nullptr;
}

}

// Tells whether a position lies strictly inside a keysite's box, seen from above. Height is
// ignored, and a point exactly on the edge counts as outside.
int check_dynamics_keysite_landing_area(entity *keysite, const vec3d *position)
{
	const vec3d &gunship_position = *position;
	const int sub_type = get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE);
	vec3d p;
	float xmin = -400.0f, xmax = 400.0f, zmin = -400.0f, zmax = 400.0f;
	// This kind of keysite moves with a parent entity, so the test is made in the parent's own
	// axes and with its exact bounding box. With no parent or no box there is no area to land in,
	// and the answer is no.
	if (sub_type == 2)
	{
		entity *parent = get_local_entity_parent(keysite, LIST_TYPE_MOVEMENT_DEPENDENT);
		if (!parent)
			return 0;
		vec3d parent_position;
		get_local_entity_vec3d(parent, VEC3D_TYPE_POSITION, &parent_position);
		const vec3d offset = {gunship_position.x - parent_position.x, gunship_position.y - parent_position.y, gunship_position.z - parent_position.z};
		const float h = get_local_entity_float_value(parent, FLOAT_TYPE_HEADING);
		// both rotated components from the unrotated offset
		p.x = offset.z * std::sin(-h) + offset.x * std::cos(-h);
		// With a heading of 90 degrees, an offset of 100 along world x becomes p.x = 0 and p.z =
		// 100, a point straight ahead of the parent. p.y stays unset, as the final test does not
		// read it.
		p.z = offset.z * std::cos(-h) - offset.x * std::sin(-h);
		const int shape = get_local_entity_int_value(parent, INT_TYPE_OBJECT_3D_SHAPE);
		const object_3d_bounds *box = shape > 0 && shape < OBJECT_3D_LAST ? get_object_3d_bounding_box(shape) : nullptr;
		if (!box)
			return 0;
		xmin = box->xmin, xmax = box->xmax, zmin = box->zmin, zmax = box->zmax;
	}
	else
	{
		vec3d keysite_position;
		get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &keysite_position);
		p = {gunship_position.x - keysite_position.x, 0.0f, gunship_position.z - keysite_position.z};
		if (sub_type != 4)
		{
			const int shape = get_local_entity_int_value(keysite, INT_TYPE_OBJECT_INDEX);
			if (const object_3d_bounds *box = shape > 0 && shape < OBJECT_3D_LAST ? get_object_3d_bounding_box(shape) : nullptr)
			{
				// The object's box can only enlarge the default area: an xmax of 300 still gives
				// 400, while 600 gives 600. Without a usable shape the 400 on each side stands.
				xmin = std::fmin(box->xmin, -400.0f), xmax = std::fmax(box->xmax, 400.0f);
				zmin = std::fmin(box->zmin, -400.0f), zmax = std::fmax(box->zmax, 400.0f);
			}
		}
	}
	return p.x > xmin && p.x < xmax && p.z > zmin && p.z < zmax;
}

entity *get_dynamics_landed_keysite(void)
{
	return landed_keysite;
}

void set_dynamics_landed_keysite(entity *keysite)
{
	landed_keysite = keysite;
}

// A non-zero flag stops the engines and zero starts them. Stopping them on the ground also ends
// the sortie at the home keysite, or shows the weapon loading camera at any other.
void set_dynamics_engine_shutdown(int flag)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	if (flag)
		d->flags |= DYNAMICS_FLAG_ENGINES_SHUT_DOWN;
	else
		d->flags &= ~DYNAMICS_FLAG_ENGINES_SHUT_DOWN;
	if (!flag)
	{
		d->left_engine_torque.max = d->right_engine_torque.max = 100.0f;
		if (gunship())
			switch_helicopter_rotor_wind_sound(gunship(), 1);
		return;
	}
	d->left_engine_torque.max = d->right_engine_torque.max = 0.0f;
	// A missing gunship also leaves here, because gunship_int then reports it as not landed. The
	// code below can therefore use gunship() without a test.
	if (gametype == 4 || gametype == 6 || !gunship_int(INT_TYPE_LANDED))
		return;
	d->flags |= DYNAMICS_FLAG_WHEEL_BRAKE;
	entity *home = get_local_entity_parent(gunship(), LIST_TYPE_KEYSITE_MEMBER);
	entity *group = get_local_entity_parent(gunship(), LIST_TYPE_MEMBER);
	// True as well when the gunship has no group or the lookup hook is not installed.
	const int no_primary_task = !(group && entity_comms_game.get_local_group_primary_task && entity_comms_game.get_local_group_primary_task(group));
	// The test on home matters: with no home and no landed keysite, two null pointers would
	// compare as equal.
	if (home && home == landed_keysite && no_primary_task)
	{
		entity *task = get_waypoint_task(get_local_entity_parent(gunship(), LIST_TYPE_CURRENT_WAYPOINT));
		if (task && get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_LANDING)
		{
			entity *landing = get_keysite_landing_entity(landed_keysite, LANDING_HELICOPTER);
			// The landing entity is told that the route is complete only when the check on its
			// landing site for this gunship returns zero.
			if (landing && !check_member_landing_site_free(landing, gunship()))
				notify_local_entity(TASK_TERMINATED, landing, gunship(), TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
		}
		start_game_exit(5);
	}
	else if (landed_keysite)
	{
		if (entity *camera = get_camera_entity())
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_WEAPON_LOADING);
	}
}

void set_dynamics_wheel_brake(int flag)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	// The brake can only go on while landed; asking for it in the air releases it instead.
	if (flag && gunship_int(INT_TYPE_LANDED))
		d->flags |= DYNAMICS_FLAG_WHEEL_BRAKE;
	else
		d->flags &= ~DYNAMICS_FLAG_WHEEL_BRAKE;
}

// Engages only with no damage, the auto pilot off and a low forward speed. In all other cases the
// call turns the hold off, so a refused request also leaves it off.
void toggle_dynamics_hover_hold(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!(d->flags & DYNAMICS_FLAG_HOVER_HOLD) && !get_dynamics_auto_pilot() && d->damage == DYNAMICS_DAMAGE_NONE &&
		d->forward_velocity.value < 10.30739742768601f)
		d->flags |= DYNAMICS_FLAG_HOVER_HOLD;
	else
		d->flags &= ~DYNAMICS_FLAG_HOVER_HOLD;
}

// Switches the auto pilot on only if all the conditions hold. A request that fails any of them
// takes the same path as switching off, including the resets at the end.
void set_dynamics_auto_pilot(int flag)
{
	dynamics_record *d = current_flight_dynamics;
	entity *en = gunship();
	if (!d || !en)
		return;
	// Avionics damage alone does not prevent engagement, unlike the hover hold, which accepts no
	// damage at all.
	if (flag && !(d->damage & ~(DYNAMICS_DAMAGE_NONE | DYNAMICS_DAMAGE_AVIONICS)) && d->fuel.value > 0.0f && gametype != 4 && gametype != 6 &&
		d->radar_altitude.value >= 25.0f && !get_local_entity_int_value(en, INT_TYPE_LANDED))
	{
		if (entity *task = get_waypoint_task(get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT)))
		{
			// The operational state is matched to the current waypoint's task before the auto
			// pilot goes on. Other tasks leave the state as it is.
			switch (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE))
			{
				case TASK_LANDING: set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING); break;
				case TASK_LANDING_HOLDING: set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING_HOLDING); break;
				case TASK_TAKEOFF: set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF); break;
				case TASK_TAKEOFF_HOLDING: set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAKEOFF_HOLDING); break;
				default: break;
			}
		}
		set_client_server_entity_int_value(en, INT_TYPE_AUTO_PILOT, 1);
		// Hover hold and auto pilot exclude each other: this clears the one, and
		// toggle_dynamics_hover_hold refuses to engage during the other.
		d->flags &= ~DYNAMICS_FLAG_HOVER_HOLD;
		return;
	}
	set_client_server_entity_int_value(en, INT_TYPE_AUTO_PILOT, 0);
	// Marks the stored collision points as out of date, and the rotors go straight to full or zero
	// speed without a run-up.
	d->fixed_collision_points_valid = d->rotor_collision_points_valid = 0;
	const float rpm = (d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) ? 0.0f : 100.0f;
	d->main_rotor_rpm.value = d->tail_rotor_rpm.value = rpm;
}

int get_dynamics_auto_pilot(void)
{
	return gunship_int(INT_TYPE_AUTO_PILOT);
}

// Undoes what touchdown set up. With the keysite cleared, update_dynamics_refuelling returns at
// once.
void dynamics_takeoff(void)
{
	dynamics_record *d = current_flight_dynamics;
	landed_keysite = nullptr;
	d->flags &= ~(DYNAMICS_FLAG_REFUELLING | DYNAMICS_FLAG_REPAIRING);
	if (entity *en = gunship())
	{
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
		transmit_entity_comms_message(ENTITY_COMMS_MOBILE_TAKEOFF, en);
	}
}

void dynamics_touch_down(void)
{
	dynamics_record *d = current_flight_dynamics;
	// Cleared first, so that each early return below leaves the gunship landed at no keysite.
	landed_keysite = nullptr;
	d->centre_of_gravity = {0.0f, -0.2f, get_dynamics_eastern_model(d->gunship_type) ? -0.022f : -0.012f};
	entity *en = gunship();
	if (!en || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return;
	if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
		set_client_server_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	set_dynamics_auto_pilot(0);

	vec3d position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	// Only the closest keysite found within 5000 is tested. If the gunship stands outside its
	// area, there is no refuelling or repair.
	entity *keysite = find_closest_keysite(NUM_ENTITY_SUB_TYPE_KEYSITES, global_options.player_side, &position, 5000.0f, nullptr);
	if (!keysite || !check_dynamics_keysite_landing_area(keysite, &position))
		return;
	d->flags |= DYNAMICS_FLAG_REFUELLING | DYNAMICS_FLAG_REPAIRING;
	landed_keysite = keysite;
	entity *task = get_waypoint_task(get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT));
	if (task && get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_LANDING)
	{
		// Walks to the end of the task's waypoint list, so that the message goes to the last
		// waypoint whichever one was current.
		entity *last = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
		while (last && get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
			last = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT);
		if (last)
			notify_local_entity(WAYPOINT_LANDED_REACHED, last, en);
	}
}

// Uses the frame time, not the sub-step time, with fuel.delta as the burn per second. The last
// step can take the fuel below zero, which is what update_engine tests for.
void update_dynamics_fuel_consumption(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d || session_int(INT_TYPE_INFINITE_FUEL))
		return;
	d->fuel.value -= d->fuel.delta * delta_time;
	if (d->fuel.value <= 0.0f)
		set_dynamics_auto_pilot(0);
}

// Works only for a player's gunship at a keysite. The repair call runs each time, even when the
// tanks are done or a leak stops the refuelling.
void update_dynamics_refuelling(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!landed_keysite || !gunship() || !get_local_entity_int_value(gunship(), INT_TYPE_PLAYER))
		return;
	if ((d->flags & DYNAMICS_FLAG_REFUELLING) && !(d->damage & DYNAMICS_DAMAGE_FUEL_LEAK))
	{
		// A keysite with no fuel supply still fills to a quarter. With a maximum of 1000 and 100
		// on board the limit is 250, reached in about 8 seconds at 18.9 a second.
		float limit = d->fuel.max;
		if (get_local_entity_float_value(landed_keysite, FLOAT_TYPE_FUEL_SUPPLY_LEVEL) <= 0.0f)
			limit = 0.25f * d->fuel.max;
		// an empty supply never takes away what the tanks already hold
		if (d->fuel.value >= limit)
			d->flags &= ~DYNAMICS_FLAG_REFUELLING;
		else
		{
			d->fuel.value = std::fmin(std::fmax(d->fuel.value + delta_time * 18.9f, d->fuel.min), limit);
			// Once the flag is cleared the tanks are not topped up again until dynamics_touch_down
			// sets it.
			if (d->fuel.value >= limit)
				d->flags &= ~DYNAMICS_FLAG_REFUELLING;
		}
	}
	update_dynamics_repair();
}

void crash_dynamics(int reason, entity *collision_entity)
{
	(void)reason;
	if (session_int(INT_TYPE_INVULNERABLE))
		return;
	entity *en = gunship();
	// A gunship that is already dead is not killed again and does not start a second exit. The
	// collision entity below is recorded in either case, though not when the session makes the
	// gunship invulnerable.
	if (en && get_local_entity_int_value(en, INT_TYPE_ALIVE))
	{
		get_front_end_record_functions().set_debriefing_player_killed(nullptr);
		kill_client_server_entity(en);
		start_game_exit(9);
	}
	if (collision_entity)
		set_dynamics_last_collision_entity(collision_entity);
}

void update_vector_flight(void)
{
	dynamics_record *d = current_flight_dynamics;
	entity *en = gunship();
	if (!d || !en)
		return;
	const float k = check_key_down(KEY_RIGHT_SHIFT) ? 10.0f : 1.0f;
	// About 2 degrees for each call with a key held, or 20 with right shift. The turn, height and
	// speed steps go by calls, and only the movement below is scaled by the frame time.
	const float step = 0.0349066f * k;
	if (check_key_down(KEY_Q))
		vector_flight_speed += 5.0f * k;
	if (check_key_down(KEY_A))
		vector_flight_speed -= 5.0f * k;
	if (check_key_down(KEY_W))
		d->position[1] += 2.0 * k;
	if (check_key_down(KEY_S))
		d->position[1] -= 2.0 * k;
	const float heading = (check_key_down(KEY_Z) ? -step : 0.0f) + (check_key_down(KEY_X) ? step : 0.0f);
	const float pitch = (check_key_down(KEY_UP_ARROW) ? -step : 0.0f) + (check_key_down(KEY_DOWN_ARROW) ? step : 0.0f);
	const float roll = (check_key_down(KEY_LEFT_ARROW) ? -step : 0.0f) + (check_key_down(KEY_RIGHT_ARROW) ? step : 0.0f);
	matrix3x3 change, attitude;
	get_3d_transformation_matrix(change, heading, pitch, roll);
	// The turn is applied to the entity's attitude, copied to a local matrix first so the product
	// is not written over its own input.
	get_local_entity_attitude_matrix(en, attitude);
	multiply_matrix3x3_matrix3x3(d->attitude, change, attitude);
	// Row 2 of the attitude is the nose direction, so the speed carries the gunship wherever it
	// points.
	d->position[0] += (double)(d->attitude[2][0] * vector_flight_speed * delta_time);
	d->position[1] += (double)(d->attitude[2][1] * vector_flight_speed * delta_time);
	d->position[2] += (double)(d->attitude[2][2] * vector_flight_speed * delta_time);
	// Must come last: the next call reads its attitude back from the entity, so a turn not copied
	// there would be lost.
	set_entity_from_dynamics();
}

namespace {
int get_flight_dynamics_current(void)
{
	return current_flight_dynamics != nullptr;
}
}  // namespace

void install_dynamics_functions(void)
{
	// Static, so the table outlives this call and the pointer handed over stays valid. The entries
	// are matched by position, so their order must follow the members of
	// mobile_dynamics_functions.
	static const mobile_dynamics_functions functions = {get_dynamics_auto_pilot, set_dynamics_landed_keysite, set_dynamics_engine_shutdown,
		get_flight_dynamics_current, initialise_flight_dynamics, deinitialise_flight_dynamics, update_flight_dynamics,
		update_dynamics_fuel_consumption, set_dynamics_auto_pilot, set_dynamics_from_entity, set_entity_damage_from_dynamics,
		get_dynamics_landed_keysite, damage_dynamics_from_hit_points, crash_dynamics, update_dynamics_waypoint_check};
	set_mobile_dynamics_functions(&functions);
	entity_comms_game.apply_dynamics_damage = apply_dynamics_damage;
}
