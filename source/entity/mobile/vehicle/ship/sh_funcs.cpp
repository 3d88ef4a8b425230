// The ships and landing craft: they sail their route at sea level, carry engine sounds
// and smoke, may carry a keysite (a carrier), scan and fire when armed, burn when hit
// hard and sink when killed.

#include <cmath>
#include <cstring>

#include "engine/3d/3d_scene.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session_calendar.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"

namespace {

constexpr int type = ENTITY_TYPE_SHIP_VEHICLE;
constexpr const char *sh_int_file = "entity\\mobile\\vehicle\\ship\\sh_int";
constexpr int ship_task_target_type = 50180;

// The same rows serve attaching, packing and unpacking, so all three must keep using this one
// table. A -1 ends a row before its second sub-object type.
const vehicle_smoke_attachment ship_vehicle_meta_smoke_list_attachments[] = {{7, {170, -1}}, {8, {167, -1}}};
// Must equal the number of rows above, since the callers pass it beside the bare pointer.
constexpr int ship_attachment_rows = 2;
// the landing sub type of helicopter pads (the landings' own enumeration has them all)
constexpr int landing_helicopter = 1;

// Gives null for a null entity and for a type that has no root for the list, so nested walks can
// use the answer directly as their loop condition.
entity *get_served_first_child(entity *en, int list_type)
{
	return en && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

// Side 1 and side 2 use different digit sub-objects, and a ship of another side gets none set. It
// is called at creation, after unpacking and after the change to the destroyed shape.
void set_ship_vehicle_number_digits(entity *en)
{
	switch (get_local_entity_int_value(en, INT_TYPE_SIDE))
	{
		case 1:
			set_entity_sub_object_number_digits(en, 26, 27, 25, 38, 38);
			break;
		case 2:
			set_entity_sub_object_number_digits(en, 28, 30, 29, 38, 38);
			break;
		default:
			break;
	}
}

// Clears the visible bit of the first match only, search index 0. A ship without an instance, or a
// shape without that sub-object, is left as it is.
void hide_first_sub_object_115(vehicle *raw)
{
	object_3d_sub_object_search_data search;
	if (raw->inst3d && find_sub_object_type(raw->inst3d, VEHICLE_SUB_OBJECT_HIDDEN_ON_SHIPS, 0, &search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
		search.result_sub_object->flags &= (std::uint16_t)~SUB_OBJECT_INSTANCE_VISIBLE;
}

// The record comes first because every later step needs its data and instance. When no index can
// be had the result is null and nothing is added to the force.
entity *create_local_ship_vehicle_entity(int entity_type, int index, const entity_argument_list *attributes)
{
	entity *en = create_local_vehicle_record(entity_type, index, attributes);
	if (!en)
		return nullptr;
	vehicle *raw = get_vehicle_data(en);
	hide_first_sub_object_115(raw);
	set_ship_vehicle_number_digits(en);
	allocate_armed_mobile_weapon_packages(en, raw);
	if (entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE)))
		add_entity_to_force_info(force, en);

	// Linking comes last, once the record is filled in. The 1 asks for the movement dependent link
	// too, for a ship that rides on another entity.
	link_created_vehicle(en, raw, 1);
	return en;
}

// Swaps the instance for the wreck's. The digits are set again because the new instance has not
// had them applied.
void set_ship_vehicle_destroyed_shape(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	const int destroyed = get_local_entity_int_value(en, INT_TYPE_DESTROYED_3D_SHAPE);
	// A ship already showing its destroyed shape keeps its instance.
	if (destroyed == raw->object_3d_shape)
		return;
	if (raw->inst3d)
		destroy_object_3d_instance(raw->inst3d);
	raw->object_3d_shape = destroyed;
	raw->inst3d = create_object_3d_instance(destroyed);
	set_ship_vehicle_number_digits(en);
}

// The helicopters on a carrier's landing pads: those landed go down with it, those
// landing go home, those taking off are let go.
void release_carrier_aircraft(entity *en)
{
	// The walk goes from ship to keysite, to landing, to task, to waypoint, to the aircraft now at
	// that waypoint. It depends on the keysites still being linked to the ship, so the kill runs
	// it before unlinking them.
	for (entity *keysite = get_local_entity_first_child(en, LIST_TYPE_MOVEMENT_DEPENDENT); keysite;
		 keysite = get_local_entity_child_succ(keysite, LIST_TYPE_MOVEMENT_DEPENDENT))
	{
		if (get_local_entity_type(keysite) != ENTITY_TYPE_KEYSITE)
			continue;
		for (entity *landing = get_served_first_child(keysite, LIST_TYPE_LANDING_SITE); landing;
			 landing = get_local_entity_child_succ(landing, LIST_TYPE_LANDING_SITE))
		{
			if (get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE) != landing_helicopter)
				continue;
			for (entity *task = get_served_first_child(landing, LIST_TYPE_GENERIC_TASK); task; task = get_local_entity_child_succ(task, LIST_TYPE_GENERIC_TASK))
				for (entity *wp = get_served_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
				{
					entity *next;
					for (entity *aircraft = get_served_first_child(wp, LIST_TYPE_CURRENT_WAYPOINT); aircraft; aircraft = next)
					{
						// Taken before the switch because a kill or a message may take the
						// aircraft off this waypoint's list.
						next = get_local_entity_child_succ(aircraft, LIST_TYPE_CURRENT_WAYPOINT);
						switch (get_local_entity_int_value(aircraft, INT_TYPE_OPERATIONAL_STATE))
						{
							case OPERATIONAL_STATE_LANDED:
								kill_client_server_entity(aircraft);
								break;
							case OPERATIONAL_STATE_LANDING:
							case OPERATIONAL_STATE_LANDING_HOLDING:
							{
								// An aircraft with no group is passed over, and so is one whose
								// primary task is already a return, so that its group is not sent
								// home again on its account.
								entity *group = get_served_parent(aircraft, LIST_TYPE_MEMBER);
								entity *primary = group ? get_local_entity_primary_task(aircraft) : nullptr;
								if (group && !(primary && get_local_entity_int_value(primary, INT_TYPE_ENTITY_SUB_TYPE) == TASK_RETURN))
									notify_local_entity(GROUP_RETURN_TO_BASE, group, nullptr, 2.0);
								break;
							}
							case OPERATIONAL_STATE_TAKEOFF:
								// The aircraft is told it has reached the taken off point,
								// whatever its real progress, so that it no longer waits on the
								// pad's route.
								notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, aircraft, nullptr);
								break;
							default:
								break;
						}
					}
				}
		}
	}
}

// Turns a live ship into a wreck but does not remove it: from here update_ship_vehicle runs the
// death movement, which destroys the family later. The order matters, as tasks, routes and
// aircraft are reached through links that the later steps cut.
void kill_local_ship_vehicle_entity(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	// Makes the kill happen once; a second call on a wreck changes no counts.
	if (!(raw->mob.flags & MOBILE_FLAG_ALIVE))
		return;
	if (entity *sector = get_local_entity_parent(en, LIST_TYPE_SECTOR))
		remove_entity_from_sector_counts(sector, en);
	raw->mob.flags &= ~(unsigned int)MOBILE_FLAG_ALIVE;
	set_ship_vehicle_destroyed_shape(en);
	// The group is kept here for the server's test below.
	entity *group = count_killed_vehicle_loss(en, raw);
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	if (server)
	{
		// These steps need the ship's tasks, current waypoint and keysites, so they must run
		// before the unlinking below and before release_killed_vehicle_links.
		terminate_vehicle_dependent_tasks(en);
		unlock_vehicle_task_routes(en, raw);
		release_carrier_aircraft(en);
		// The ship is still linked to its group here, so a member count of 1 means it was the last
		// one and the group goes with it.
		if (group && get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) <= 1)
			kill_client_server_entity(group);
	}
	entity *next;
	for (entity *keysite = get_local_entity_first_child(en, LIST_TYPE_MOVEMENT_DEPENDENT); keysite; keysite = next)
	{
		// Taken before the keysite is unlinked, which would lose the way to its successor.
		next = get_local_entity_child_succ(keysite, LIST_TYPE_MOVEMENT_DEPENDENT);
		if (get_local_entity_type(keysite) != ENTITY_TYPE_KEYSITE)
			continue;
		// Must read the in use value before the next statement clears it, so that only a keysite
		// that was in use has its sector importance updated.
		if (server && get_local_entity_int_value(keysite, INT_TYPE_IN_USE))
			update_keysite_sector_importance(keysite, 0);
		set_local_entity_int_value(keysite, INT_TYPE_IN_USE, 0);
		// Destroying a vehicle family takes its movement dependents too. Unlinked here, the
		// keysite is no longer among them when the wreck goes.
		delete_local_entity_from_parents_child_list(keysite, LIST_TYPE_MOVEMENT_DEPENDENT);
	}
	release_killed_vehicle_links(en);
	set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_STOPPED);
	if (server)
		create_entity_destruction_effects(en);
}

// A sunk ship's family goes through ENTITY_COMMS_DESTROY_FAMILY; a machine told to
// destroy the ship alone takes its own waypoint and sounds with it all the same, so both
// leave the same world.
void destroy_local_ship_vehicle_entity(entity *en)
{
	// Every waypoint under the ship is destroyed, but of the special effects only the sounds;
	// other effects, such as smoke lists, are not destroyed by this loop.
	for (int lt : {LIST_TYPE_WAYPOINT, LIST_TYPE_SPECIAL_EFFECT})
	{
		entity *next;
		for (entity *child = get_local_entity_first_child(en, lt); child; child = next)
		{
			next = get_local_entity_child_succ(child, lt);
			if (lt == LIST_TYPE_WAYPOINT || get_local_entity_type(child) == ENTITY_TYPE_SOUND_EFFECT)
				destroy_local_entity_family(child);
		}
	}
	// The 1 is leave_movement_dependent, which takes the ship off the entity it rides on as well.
	destroy_local_vehicle_entity(en, 1);
}

// The 0 destroys the family on this machine only.
void destroy_local_ship_vehicle_family(entity *en)
{
	destroy_vehicle_family(en, 0);
}

// The 1 sends the destruction through the client/server tables.
void destroy_server_ship_vehicle_family(entity *en)
{
	destroy_vehicle_family(en, 1);
}

// A client destroys nothing here; it only sends the message.
void destroy_client_ship_vehicle_family(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

// Turns the propellers at most once a frame: the flag tested here is set by the draw function
// after this call, so a second draw in the same frame leaves them alone.
void animate_ship_vehicle_propellers(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	if (!raw->inst3d || (raw->mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME))
		return;
	const float speed = raw->mob.velocity;
	const int fast = speed > 3.0f;
	// Above a speed of 3 the type 163 parts replace the type 162 parts; at exactly 3 the slow ones
	// still show.
	set_sub_object_type_visible(raw->inst3d, 163, fast);
	set_sub_object_type_visible(raw->inst3d, 162, !fast);
	// A fast propeller turns a fixed 0.157 radians, 9 degrees, per drawn frame whatever the frame
	// time. A slow one follows speed and time: speed 1.5 over 0.04 s gives 0.12 radians.
	const vec3d turn = {0.0f, 0.0f, fast ? 0.15707964f : speed * 2.0f * delta_time};
	rotate_sub_object_type(raw->inst3d, 161, &turn);
}

// The instance is placed first, then its parts are animated, then it goes into the scene. Without
// an instance nothing is drawn and the drawn flag stays as it was.
void draw_local_ship_vehicle_3d_object(entity *en, float)
{
	vehicle *raw = get_vehicle_data(en);
	object_3d_instance *inst = place_vehicle_instance(raw);
	if (!inst)
		return;
	animate_ship_vehicle_propellers(en);
	animate_vehicle_loading_door_sub_objects(en);
	animate_vehicle_radar_sub_objects(en);
	animate_vehicle_weapon_system_sub_objects(en);
	// Without a session entity the segment counts as day, so the lights are off.
	const int segment = session_entity ? get_day_segment_type(get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY)) : DAY_SEGMENT_TYPE_DAY;
	const unsigned int lights = (1u << 3) | (1u << 12);
	if (segment == DAY_SEGMENT_TYPE_DUSK || segment == DAY_SEGMENT_TYPE_NIGHT)
		inst->flags |= lights;
	else
		inst->flags &= ~lights;
	draw_weapon_muzzle_flashes(en);
	inst->flags &= ~(1u << 2);
	// Set after the propellers have been animated; set earlier, it would stop them from turning at
	// all.
	raw->mob.flags |= MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inst, 0.0f);
}

void draw_ship_vehicle_on_map(entity *)
{
}

// Answers the three int types that overload_ship_vehicle_functions installs it for. Any other type
// is reported and gives 0, so a new case here also needs an entry in that loop.
int get_ship_vehicle_int(entity *en, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_2D_SYMBOL_ICON:
			// Icon 402 is for a live ship of side 1 and 433 for side 2; a dead ship or another
			// side gives 0.
			return get_vehicle_side_map_icon(en, 402, 433);
		case INT_TYPE_MOVEMENT_TYPE:
			return MOVEMENT_TYPE_SEA;
		case INT_TYPE_TASK_TARGET_TYPE:
			return ship_task_target_type;
		default:
			report_invalid_int_type(en, int_type, sh_int_file, __LINE__);
			return 0;
	}
}

// Writes only for saved games and join transfers. The order of the fields is the format:
// unpack_ship_vehicle_data must read them in the same sequence.
void pack_ship_vehicle_data(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	vehicle *raw = get_vehicle_data(en);
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_vehicle_data(en, raw, pack_mode);
	// One flag stands for a ship at rest, and the speed follows only when the flag is 0. The
	// reader relies on this to know whether a float comes next.
	const int still = raw->mob.velocity == 0.0f;
	pack_int_value(en, INT_TYPE_VALID, still);
	if (!still)
		pack_float_value(en, FLOAT_TYPE_LOW_VELOCITY, raw->mob.velocity);
	pack_vehicle_smoke_list_attachments(en, ship_vehicle_meta_smoke_list_attachments, ship_attachment_rows, pack_mode);
	pack_mobile_sound_effects(en, pack_mode);
}

// The entity passed in is replaced by the newly allocated one. The type arrives as an argument, so
// reading here starts after it.
void unpack_ship_vehicle_data(entity *en, int entity_type, int pack_mode)
{
	en = allocate_unpacked_mobile(entity_type, pack_mode);
	if (!en)
		return;
	vehicle *raw = get_vehicle_data(en);
	unpack_vehicle_data(en, raw, pack_mode);
	raw->mob.velocity = unpack_int_value(en, INT_TYPE_VALID) ? 0.0f : unpack_float_value(en, FLOAT_TYPE_LOW_VELOCITY);
	// The radar starts at a random point from 0 to 1, so ships loaded together do not turn in
	// step. A draw of 16383 gives about 0.5.
	raw->radar_rotation_state = (float)(get_random_value() & 0x7fff) / 32767.0f;
	hide_first_sub_object_115(raw);
	set_ship_vehicle_number_digits(en);
	// The position is brought inside the map before linking, because the link step puts the ship
	// on a sector's list.
	bound_position_to_map_volume(&raw->mob.position);
	link_vehicle_view_sector_update(en, raw);
	unpack_vehicle_smoke_list_attachments(en, ship_vehicle_meta_smoke_list_attachments, ship_attachment_rows, pack_mode);
	unpack_mobile_sound_effects(en, pack_mode);
}

// Takes the place of the shared vehicle response in order to add the chance of fire. Damage comes
// first, since its amount decides whether a fire is possible, and the shared aftermath comes last.
int respond_collision(int, entity *en, entity *sender, entity_argument_reader *args)
{
	const float factor = (float)read_entity_argument_float(args);
	vehicle *raw = get_vehicle_data(en);
	const int damage = damage_entity_with_weapon(en, sender, factor);
	// a hard hit by a shell with an explosive warhead may set the ship on fire where it struck
	if (sender && get_local_entity_type(sender) == ENTITY_TYPE_WEAPON && factor == 1.0f && damage > 100)
	{
		const int warhead = get_local_entity_int_value(sender, INT_TYPE_WEAPON_WARHEAD_TYPE);
		// The chance is worked out from the weapon's index rather than drawn, so the same index
		// gives the same answer. Index 1 gives 16838 after the shift and mask, so q is about 0.51
		// and no fire starts.
		const unsigned seed = (unsigned)get_local_entity_index(sender) * 1103515245u + 12345u;
		const float q = (float)((seed >> 16) & 0x7fff) / 32767.0f;
		if (q > 0.8f && (warhead == 2 || warhead == 4))
		{
			const vec3d *w = get_local_entity_vec3d_ptr(sender, VEC3D_TYPE_POSITION);
			const vec3d d = {w->x - raw->mob.position.x, w->y - raw->mob.position.y, w->z - raw->mob.position.z};
			// the inverse of a rotation is its transpose: the offset in the ship's own axes
			const vec3d offset = {d.x * raw->mob.attitude[0][0] + d.y * raw->mob.attitude[0][1] + d.z * raw->mob.attitude[0][2],
				d.x * raw->mob.attitude[1][0] + d.y * raw->mob.attitude[1][1] + d.z * raw->mob.attitude[1][2],
				d.x * raw->mob.attitude[2][0] + d.y * raw->mob.attitude[2][1] + d.z * raw->mob.attitude[2][2]};
			create_client_server_meta_smoke_list(3, en, &offset);
		}
	}
	// Runs for every collision, with or without a fire. The kill can happen in here, so the smoke
	// list is made beforehand.
	finish_vehicle_collision(en, sender);
	return 1;
}

// Only plays the door sound, and only when the shape has loading doors. It answers 1 either way.
int respond_articulate_loading_doors(int, entity *en, entity *, entity_argument_reader *)
{
	vehicle *raw = get_vehicle_data(en);
	object_3d_sub_object_search_data search;
	if (raw->inst3d && find_sub_object_type(raw->inst3d, VEHICLE_SUB_OBJECT_LOADING_DOORS, 0, &search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
	{
		const int sample = VEHICLE_SAMPLE_LOADING_DOORS;
		create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, en, 0, nullptr, 1.0f, 1, 0, 1, &sample);
	}
	return 1;
}

// Both movements store their result through the attribute setter; writing the raw position
// directly would skip whatever that setter does besides.
void set_ship_position(entity *en, const vec3d *position)
{
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, position);
}

}  // namespace

void attach_ship_vehicle_meta_smoke_lists(entity *en)
{
	attach_vehicle_meta_smoke_lists(en, ship_vehicle_meta_smoke_list_attachments, ship_attachment_rows);
}

// Moves a live ship one frame. The server first advances the ship along its route, then both
// machines steer towards the ship's own waypoint, which stands for the route's current point. The
// turn is limited by lateral acceleration, and the ship travels along its bow, not straight at the
// target.
void ship_vehicle_movement(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	if (!get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING))
		return;
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	entity *current = raw->current_waypoint_link.parent;
	// On the server a waypoint with no neighbour before or after it is not a route, so the ship
	// stays put.
	if (server && (!current || (!get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT) && !get_local_entity_child_pred(current, LIST_TYPE_WAYPOINT))))
		return;
	if (get_local_entity_int_value(en, INT_TYPE_LANDED) || get_vehicle_operational_state(raw) == OPERATIONAL_STATE_UNKNOWN)
	{
		// Copied so that the setter does not get a pointer into the very field it writes.
		const vec3d same = raw->mob.position;
		set_ship_position(en, &same);
		return;
	}
	entity *own = raw->waypoint_root.first_child;
	if (!own)
		return;
	vec3d target;
	// The ship's place in the formation is preferred; the waypoint's own position is the fallback.
	if (!get_waypoint_formation_position(get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION), own, &target))
		get_local_entity_vec3d(own, VEC3D_TYPE_POSITION, &target);
	vec3d d = {target.x - raw->mob.position.x, 0.0f, target.z - raw->mob.position.z};
	// The height is measured from the ship's underside, not its centre of gravity.
	d.y = target.y - (raw->mob.position.y - get_local_entity_float_value(en, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE));
	// Squared horizontal distance. WAYPOINT_REACHED receives it squared, so its receiver must not
	// take it for a plain distance.
	const float s = d.x * d.x + d.z * d.z;

	if (server && current)
	{
		const int result = notify_local_entity(WAYPOINT_REACHED, current, en, (double)s);
		if (result == VEHICLE_WAYPOINT_REACHED)
		{
			// With no next waypoint the ship keeps the last one. Either way this update ends
			// without moving, and steering resumes from the new waypoint next time.
			if (entity *next = get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT))
			{
				// The ship must leave the old waypoint's list before joining the next one's, as
				// both use the same link.
				delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
				insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, next, nullptr);
				set_entity_internal_waypoint(en, next);
			}
			return;
		}
		if (result == VEHICLE_WAYPOINT_STOP)
			return;
	}

	// Within 0.1 of the target the direction is made to point along +z, so the length below is
	// never zero. Exactly on target it becomes (0, 0, 1), a heading of 0.
	if (s < 0.01f)
		d = {d.x, 0.0f, 1.0f};
	const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
	d = {d.x / length, d.y / length, d.z / length};
	const float dist = sqrtf(s);
	const float desired_heading = atan2f(d.x, d.z);
	// Row 2 of the attitude is the bow's direction, so its x and z give the heading in the same
	// form as the desired one.
	const float heading = atan2f(raw->mob.attitude[2][0], raw->mob.attitude[2][2]);
	const float c = raw->mob.attitude[2][0] * d.x + raw->mob.attitude[2][2] * d.z;
	const vehicle_data *row = get_vehicle_database_row(en);
	const float lateral = row->max_lateral_acceleration;
	float desired_speed = get_local_entity_float_value(own, FLOAT_TYPE_VELOCITY);
	// With the target more than about 45 degrees off the bow, speed is held low enough to turn
	// onto it. The turning radius is v * v / lateral, so this cap makes it half the distance:
	// lateral 2 and distance 100 give speed 10 and radius 50.
	if (c < 0.707f)
		desired_speed = std::fmin(desired_speed, sqrtf(0.5f * lateral * dist));

	const float v = raw->mob.velocity;
	// The greatest turn in radians per second at this speed. A ship at rest cannot turn, and the
	// test also avoids dividing by zero.
	const float rate = v == 0.0f ? 0.0f : std::fabs(lateral / v);
	float e = desired_heading - heading;
	// Picks the shorter way round. From heading 3.0 to -3.0 the difference is -6.0, which becomes
	// about 0.28.
	if (e <= -3.14159265358979f)
		e += 2.0f * 3.14159265358979f;
	else if (e >= 3.14159265358979f)
		e -= 2.0f * 3.14159265358979f;
	e = e < -rate ? -rate : e > rate ? rate : e;
	// Within the limit the turn slows as the error shrinks, which eases the ship onto its course.
	// Pitch and roll are set to 0, so a live ship stays level.
	get_3d_transformation_matrix(raw->mob.attitude, heading + e * delta_time, 0.0f, 0.0f);

	// Only speeding up is capped. With speed 5, desired speed 10, a maximum of 1 and a frame of
	// 0.04 s, the ship gains 0.04.
	float dv = desired_speed - v;
	if (dv > row->max_acceleration)
		dv = row->max_acceleration;
	raw->mob.velocity = v + dv * delta_time;

	const vec3d old = raw->mob.position;
	vec3d position = {old.x + raw->mob.velocity * raw->mob.attitude[2][0] * delta_time, 0.0f,
		old.z + raw->mob.velocity * raw->mob.attitude[2][2] * delta_time};
	bound_position_to_map_volume(&position);
	const float frame_rate = delta_time > 0.0f ? 1.0f / delta_time : 0.0f;
	// Taken from the bounded position, so a ship held at the map edge shows no motion across it. A
	// killed ship drifts on with this vector.
	raw->mob.motion_vector = {(position.x - old.x) * frame_rate, 0.0f, (position.z - old.z) * frame_rate};
	set_ship_position(en, &position);
}

// Sinks the wreck, starting from the motion it had when killed. Forward drift fades by a fifth of
// itself per second while the downward speed grows by 0.06 per second, about 0.6 after 10 s.
void ship_vehicle_death_movement(entity *en)
{
	vehicle *raw = get_vehicle_data(en);
	vec3d *m = &raw->mob.motion_vector;
	vec3d position = {raw->mob.position.x + m->x * delta_time, raw->mob.position.y + m->y * delta_time, raw->mob.position.z + m->z * delta_time};
	m->x -= 0.2f * m->x * delta_time;
	m->z -= 0.2f * m->z * delta_time;
	m->y -= 0.06f * delta_time;
	raw->mob.velocity = sqrtf(m->x * m->x + m->y * m->y + m->z * m->z);
	float heading, pitch, roll;
	get_attitude_matrix_angles(raw->mob.attitude, &heading, &pitch, &roll);
	// The wreck gains about 0.1 degrees of pitch and 0.5 degrees of roll each second, and keeps
	// its heading.
	get_3d_transformation_matrix(raw->mob.attitude, heading, pitch + 0.00174533f * delta_time, roll + 0.00872665f * delta_time);
	bound_position_to_map_volume(&position);
	set_ship_position(en, &position);
	// Fires and explosion trails that have gone below sea level, y under 0, get a generator
	// lifetime of 0. Those still above the water keep burning.
	for (int sub_type : {ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_TRAIL})
		for (entity *smoke = raw->mob.special_effect_root.first_child; smoke; smoke = get_local_entity_child_succ(smoke, LIST_TYPE_SPECIAL_EFFECT))
			if (get_local_entity_type(smoke) == ENTITY_TYPE_SMOKE_LIST && get_local_entity_int_value(smoke, INT_TYPE_ENTITY_SUB_TYPE) == sub_type &&
				get_local_entity_vec3d_ptr(smoke, VEC3D_TYPE_POSITION)->y < 0.0f)
				set_local_entity_float_value(smoke, FLOAT_TYPE_GENERATOR_LIFETIME, 0.0f);
	// the wreck is gone once it lies deeper than half its size
	if (get_comms_model() == COMMS_MODEL_SERVER && raw->mob.position.y < -0.5f * get_vehicle_shape_diagonal(raw->object_3d_shape))
		destroy_client_server_entity_family(en);
}

// Both machines move the ship and turn its parts; only the server fires.
void update_ship_vehicle(entity *en, int server)
{
	update_view_interest_level(en);
	// A dead ship only sinks: it no longer steers, turns its radar or fires.
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
	{
		ship_vehicle_death_movement(en);
		return;
	}
	ship_vehicle_movement(en);
	update_vehicle_loading_doors(en);
	update_vehicle_radar_rotation(en);
	if (get_local_entity_int_value(en, INT_TYPE_OFFENSIVE_CAPABILITY))
		update_vehicle_weapons(en, server, update_ship_vehicle_weapon_fire);
}

void update_server_ship_vehicle(entity *en)
{
	update_ship_vehicle(en, 1);
}

void update_client_ship_vehicle(entity *en)
{
	update_ship_vehicle(en, 0);
}

// Builds the ship through the client/server tables, then adds its waypoint, smoke lists and engine
// sounds. The ship must exist first because each of these hangs from it.
entity *create_campaign_ship_vehicle(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_campaign_vehicle(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	// The ship's own waypoint, at its starting position. ship_vehicle_movement steers by it and
	// does nothing without one; its velocity of 10 is the first desired speed.
	create_client_server_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 0,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	attach_ship_vehicle_meta_smoke_lists(en);
	start_vehicle_engine_sounds(en);
	return en;
}

// The local counterpart makes only the ship and its waypoint; smoke lists and engine sounds are
// not started here.
entity *create_local_campaign_ship_vehicle(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_vehicle(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 0,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, nullptr,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	return en;
}

void overload_ship_vehicle_functions(void)
{
	set_entity_type_data_size(type, sizeof(vehicle));
	// The shared vehicle functions go in first so that the ship's entries below replace them; the
	// other way round the ship's own would be lost.
	overload_vehicle_functions(type);
	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);
	fn_create_local_entity[type] = create_local_ship_vehicle_entity;
	fn_destroy_local_entity[type] = destroy_local_ship_vehicle_entity;
	fn_destroy_local_entity_family[type] = destroy_local_ship_vehicle_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_ship_vehicle_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_ship_vehicle_family;
	fn_kill_local_entity[type] = kill_local_ship_vehicle_entity;
	fn_draw_local_entity_3d_object[type] = draw_local_ship_vehicle_3d_object;
	fn_draw_local_entity_on_map[type] = draw_ship_vehicle_on_map;
	for (int t : {INT_TYPE_2D_SYMBOL_ICON, INT_TYPE_MOVEMENT_TYPE, INT_TYPE_TASK_TARGET_TYPE})
		fn_get_local_entity_int_value[type][t] = get_ship_vehicle_int;
	fn_pack_local_entity_data[type] = pack_ship_vehicle_data;
	fn_unpack_local_entity_data[type] = unpack_ship_vehicle_data;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_ship_vehicle;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_ship_vehicle;
}

void overload_ship_vehicle_message_responses(void)
{
	// As with the functions, the shared responses come first and the ship's two then override
	// them.
	overload_vehicle_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = respond_collision;
	fn_notify_local_entity[type][ARTICULATE_LOADING_DOORS] = respond_articulate_loading_doors;
}

void install_vehicle_types(void)
{
	register_entity_type_master(overload_anti_aircraft_functions, overload_anti_aircraft_message_responses);
	register_entity_type_master(overload_routed_vehicle_functions, overload_routed_vehicle_message_responses);
	register_entity_type_master(overload_ship_vehicle_functions, overload_ship_vehicle_message_responses);
}
