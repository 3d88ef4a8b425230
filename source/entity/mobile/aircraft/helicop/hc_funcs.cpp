// The helicopter's attributes, lists, creation, destruction, kill and packing.

#include <cmath>
#include <cstring>

#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/global/game_state.h"
#include "source/entity/mobile/aircraft/helicop/hc_dynamics.h"
#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_main.h"
#include "source/global/front_end_records.h"
#include "source/global/planner_access.h"

namespace {

// creation at whatever index is free
constexpr int any_entity_index = -1;

constexpr const char *hc_float_file = "entity\\mobile\\aircraft\\helicop\\hc_float";
constexpr const char *hc_int_file = "entity\\mobile\\aircraft\\helicop\\hc_int";

// Null, or an entity whose type does not serve the link, gives null. That lets lookups be nested
// without a check between the steps, as get_helicopter_landed_on_carrier does.
entity *served_parent(entity *en, int list_type)
{
	return en && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

// The same guard for the root side of a list; the kill uses it to walk a group's task stack, which
// not every group type need serve.
entity *served_first_child(entity *en, int list_type)
{
	return en && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

// ---- float ----

float *get_helicopter_float_field(helicopter *raw, int float_type)
{
	// The one mapping from float type to member, shared by getter and setter so that both accept
	// the same types. Null tells the caller to report the type as invalid.
	switch (float_type)
	{
		case FLOAT_TYPE_MAIN_ROTOR_RPM:
			return &raw->main_rotor_rpm;
		case FLOAT_TYPE_MAIN_ROTOR_PITCH:
			return &raw->main_rotor_pitch;
		case FLOAT_TYPE_MAIN_ROTOR_ROLL:
			return &raw->main_rotor_roll;
		case FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE:
			return &raw->main_rotor_blade_coning_angle;
		case FLOAT_TYPE_TAIL_ROTOR_RPM:
			return &raw->tail_rotor_rpm;
		default:
			return nullptr;
	}
}

float get_helicopter_float(entity *en, int float_type)
{
	if (float *field = get_helicopter_float_field(get_helicopter_data(en), float_type))
		return *field;
	report_invalid_float_type(en, float_type, hc_float_file, __LINE__);
	return 0.0f;
}

// Installed as both the plain and the raw setter, since none of these floats has a side effect
// when it changes.
void set_helicopter_float(entity *en, int float_type, float value)
{
	if (float *field = get_helicopter_float_field(get_helicopter_data(en), float_type))
		*field = value;
	else
		report_invalid_float_type(en, float_type, hc_float_file, __LINE__);
}

// ---- int ----

struct helicopter_flag
{
	int int_type;
	unsigned int bit;
};

// Attributes that are a single stored bit, read and written alike. The player field is left out
// because it is a number wider than one bit, and the radar because its answer is worked out for
// helicopters without a player. A new row must also be named in
// install_helicopter_attribute_functions to be reached through the entity tables.
const helicopter_flag helicopter_flags[] = {
	{INT_TYPE_AUTO_PILOT, HELICOPTER_FLAG_AUTO_PILOT},
	{INT_TYPE_MAIN_ROTOR_DAMAGED, HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED},
	{INT_TYPE_TAIL_ROTOR_DAMAGED, HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED},
	{INT_TYPE_LOS_TO_TARGET, HELICOPTER_FLAG_LOS_TO_TARGET},
	{INT_TYPE_LASER_ON, HELICOPTER_FLAG_LASER_ON},
	{INT_TYPE_INFRA_RED_JAMMER_ON, HELICOPTER_FLAG_INFRA_RED_JAMMER_ON},
	{INT_TYPE_RADAR_JAMMER_ON, HELICOPTER_FLAG_RADAR_JAMMER_ON},
	{INT_TYPE_WEAPONS_HOLD, HELICOPTER_FLAG_WEAPONS_HOLD},
	{INT_TYPE_LOCK_ON_AFTER_LAUNCH, HELICOPTER_FLAG_LOCK_ON_AFTER_LAUNCH},
};

const helicopter_flag *find_helicopter_flag(int int_type)
{
	for (const helicopter_flag &flag : helicopter_flags)
		if (flag.int_type == int_type)
			return &flag;
	return nullptr;
}

// 0 means no player, 1 the player of this machine and 2 a player on another machine; the raw
// setter and the join transfer both convert between 1 and 2 to keep that meaning.
int get_player_field(const helicopter *raw)
{
	return (int)((raw->flags & HELICOPTER_FLAG_PLAYER_MASK) >> HELICOPTER_FLAG_PLAYER_SHIFT);
}

// Answers the icon number for the map, where 0 means no icon. Dead helicopters and sides other
// than 1 and 2 get 0. A flying helicopter without a player on side 1 gives 390, and one flown from
// another machine on side 2 gives 447.
int get_helicopter_map_icon(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	if (!(raw->ac.mob.flags & MOBILE_FLAG_ALIVE))
		return 0;
	const int side = (int)((raw->ac.mob.flags & MOBILE_FLAG_SIDE_MASK) >> MOBILE_FLAG_SIDE_SHIFT);
	if (side != 1 && side != 2)
		return 0;
	const int landed = get_local_entity_int_value(en, INT_TYPE_LANDED);
	switch (get_player_field(raw))
	{
		case 1:
			// This machine's own helicopter keeps its icon after landing in the open and loses it
			// only when it is landed and the flight model names a keysite. The other two cases
			// lose theirs on any landing.
			if (!landed || !gunship_dynamics::get_dynamics_landed_keysite())
				return side == 1 ? 408 : 439;
			return 0;
		case 2:
			return landed ? 0 : side == 1 ? 416 : 447;
		default:
			return landed ? 0 : side == 1 ? 390 : 421;
	}
}

int get_helicopter_landed_on_carrier(entity *en)
{
	if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
		return 0;
	// Climbs from the helicopter to its current waypoint, and from there to the owner of the
	// waypoint's route. The type check matters because that owner need not be a task:
	// create_campaign_helicopter hangs a waypoint on the helicopter itself.
	entity *task = served_parent(served_parent(en, LIST_TYPE_CURRENT_WAYPOINT), LIST_TYPE_WAYPOINT);
	if (!task || get_local_entity_type(task) != ENTITY_TYPE_TASK)
		return 0;
	entity *landing = served_parent(task, LIST_TYPE_GENERIC_TASK);
	if (!landing || get_local_entity_type(landing) != ENTITY_TYPE_LANDING)
		return 0;
	entity *keysite = served_parent(landing, LIST_TYPE_LANDING_SITE);
	// The landing must belong to a keysite of the anchorage sub-type; a missing link at any step
	// of the climb ends in 0 as well.
	return keysite && get_local_entity_type(keysite) == ENTITY_TYPE_KEYSITE && get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_ANCHORAGE;
}

int get_helicopter_int(entity *en, int int_type)
{
	helicopter *raw = get_helicopter_data(en);
	// Plain bits are answered from the table first, so the switch below holds just the values that
	// need their own rule.
	if (const helicopter_flag *flag = find_helicopter_flag(int_type))
		return (raw->flags & flag->bit) ? 1 : 0;
	switch (int_type)
	{
		case INT_TYPE_PLAYER:
			return get_player_field(raw);
		case INT_TYPE_HELICOPTER_DAMAGE_FLAGS:
			return raw->helicopter_damage_flags;
		case INT_TYPE_KILLS:
			return raw->kills;
		case INT_TYPE_TIMER:
			return raw->timer;
		case INT_TYPE_RADAR_ON:
			// With a player the radar is a switch he sets, so the stored bit counts. Otherwise it
			// is derived: on while the helicopter has a target and its database row has threat
			// type 3, whatever the stored bit says.
			if (get_player_field(raw))
				return (raw->flags & HELICOPTER_FLAG_RADAR_ON) ? 1 : 0;
			return get_aircraft_database_row(en)->threat_type == 3 && raw->ac.mob.target_link.parent ? 1 : 0;
		case INT_TYPE_2D_SYMBOL_ICON:
			return get_helicopter_map_icon(en);
		case INT_TYPE_LANDED_ON_CARRIER:
			return get_helicopter_landed_on_carrier(en);
		case INT_TYPE_IDENTIFY_HELICOPTER:
			return 1;
		case INT_TYPE_TASK_TARGET_TYPE:
			return 1541;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS:
			return 1;
		default:
			report_invalid_int_type(en, int_type, hc_int_file, __LINE__);
			return 0;
	}
}

// Writes the record and nothing else: no debris, no rotor damage on the model and no update of the
// group. set_helicopter_int adds those effects and then stores through here.
void set_helicopter_raw_int(entity *en, int int_type, int value)
{
	helicopter *raw = get_helicopter_data(en);
	if (const helicopter_flag *flag = find_helicopter_flag(int_type))
	{
		raw->flags = value ? raw->flags | flag->bit : raw->flags & ~flag->bit;
		return;
	}
	switch (int_type)
	{
		case INT_TYPE_PLAYER:
			// A value of 2 describes a player on some other machine, so when it names this
			// machine's own gunship it is turned back into 1.
			if (value == 2 && en == get_gunship_entity())
				value = 1;
			// The old field is cleared before the new value is put in, and the value is masked
			// after the shift so that a large one can't spill into neighbouring flags.
			raw->flags = (raw->flags & ~(unsigned int)HELICOPTER_FLAG_PLAYER_MASK) | (((unsigned int)value << HELICOPTER_FLAG_PLAYER_SHIFT) & HELICOPTER_FLAG_PLAYER_MASK);
			break;
		case INT_TYPE_RADAR_ON:
			raw->flags = value ? raw->flags | HELICOPTER_FLAG_RADAR_ON : raw->flags & ~(unsigned int)HELICOPTER_FLAG_RADAR_ON;
			break;
		case INT_TYPE_HELICOPTER_DAMAGE_FLAGS:
			raw->helicopter_damage_flags = value;
			break;
		case INT_TYPE_KILLS:
			raw->kills = value;
			break;
		case INT_TYPE_TIMER:
			raw->timer = value;
			break;
		default:
			report_invalid_int_type(en, int_type, hc_int_file, __LINE__);
			break;
	}
}

void set_helicopter_int(entity *en, int int_type, int value)
{
	helicopter *raw = get_helicopter_data(en);
	switch (int_type)
	{
		case INT_TYPE_MAIN_ROTOR_DAMAGED:
			// Debris is made only on the change from whole to damaged, so setting the flag again
			// throws off nothing more. The model is damaged first, because the result of that call
			// is what the debris is made from. The flag must still hold its old value here, so it
			// is stored afterwards.
			if (value && !(raw->flags & HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED))
				create_main_rotor_debris(en, damage_helicopter_main_rotors(en));
			set_helicopter_raw_int(en, int_type, value);
			break;
		case INT_TYPE_TAIL_ROTOR_DAMAGED:
			if (value && !(raw->flags & HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED))
				create_tail_rotor_debris(en, damage_helicopter_tail_rotor(en));
			set_helicopter_raw_int(en, int_type, value);
			break;
		case INT_TYPE_PLAYER:
		{
			// Stored before the scan of the group below, which reads this helicopter along with
			// the other members and must see the new value.
			set_helicopter_raw_int(en, int_type, value);
			entity *group = raw->ac.member_link.parent;
			// The server alone works out whether the group holds a player and passes it on; a
			// helicopter without a group has nothing to update.
			if (get_comms_model() == COMMS_MODEL_SERVER && group)
			{
				int any = 0;
				for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
					any |= get_local_entity_int_value(member, INT_TYPE_PLAYER) != 0;
				// The group's flag is rebuilt from every member rather than copied from this one,
				// so when one of two players leaves it stays 1, and it drops to 0 with the last.
				set_client_server_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP, any);
			}
			break;
		}
		default:
			set_helicopter_raw_int(en, int_type, value);
			break;
	}
}

// ---- creation ----

int random_rotor_angle_units(void)
{
	// Takes 15 random bits and centres them on zero, giving -16384 to 16383.
	return (int)(get_random_value() & 0x7fff) - 16384;
}

// Does nothing without a 3D instance. The units are scaled by pi / 16384, so the angle runs from
// -pi to just under pi; a unit value of -8192 gives -pi / 2. Main and tail rotor draw separate
// numbers.
void set_random_rotor_angles(helicopter *raw)
{
	if (!raw->ac.inst3d)
		return;
	set_helicopter_main_rotor_shaft_angle(raw->ac.inst3d, (float)random_rotor_angle_units() * HC_PI / 16384.0f);
	turn_helicopter_tail_rotor_shafts(raw->ac.inst3d, (float)random_rotor_angle_units() * HC_PI / 16384.0f);
}

// Picks the shapes whose weapon loading sub-objects are hidden when a helicopter is created or
// unpacked. It goes by the 3D shape, not by the aircraft sub-type.
int is_gunship_shape(int shape)
{
	return shape == 1 || shape == 6 || shape == 11 || shape == 12;
}

// Builds a helicopter on this machine from a list of attributes, or returns null if no entity can
// be allocated. The steps depend on each other: side and type must be settled before the database
// row is read, and the shape before the 3D instance is made.
entity *create_local_helicopter_entity(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	helicopter *raw = get_helicopter_data(en);
	// The defaults go in before the attributes, which would otherwise be overwritten by them.
	initialise_aircraft_record(&raw->ac);

	set_local_entity_attributes(en, attributes);

	take_aircraft_side_and_type_from_group(&raw->ac);
	// a helicopter must have a row of the database to fly by
	if (raw->ac.mob.sub_type < 0 || raw->ac.mob.sub_type >= NUM_ENTITY_SUB_TYPE_AIRCRAFT)
		raw->ac.mob.sub_type = AIRCRAFT_AH64D_FALXON_LONGBOW;
	// Needs the checked sub-type from just above, since the row is that of this helicopter's type.
	take_armed_mobile_defaults(&raw->ac, get_aircraft_database_row(en));

	raw->ac.inst3d = create_object_3d_instance(raw->ac.object_3d_shape);
	// The digits are set on the model and depend on the side, so this waits for both the instance
	// and the group's side.
	set_helicopter_identification_digits(en);
	if (is_gunship_shape(raw->ac.object_3d_shape))
		hide_gunship_weapon_loading_sub_objects(en);
	set_random_rotor_angles(raw);

	allocate_armed_mobile_weapon_packages(en, &raw->ac);
	// The helicopter is counted under its force once its side is final;
	// kill_local_helicopter_entity takes it out again by the same lookup.
	if (entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE)))
		add_entity_to_force_info(force, en);

	link_mobile_stored_parent(en, &raw->ac.member_link, LIST_TYPE_MEMBER);
	// the other links a list may have named are made the same way
	link_mobile_stored_parent(en, &raw->ac.keysite_member_link, LIST_TYPE_KEYSITE_MEMBER);
	link_mobile_stored_parent(en, &raw->ac.current_waypoint_link, LIST_TYPE_CURRENT_WAYPOINT);
	link_mobile_stored_parent(en, &raw->movement_dependent_link, LIST_TYPE_MOVEMENT_DEPENDENT);
	link_aircraft_view_sector_update(en, &raw->ac);
	return en;
}

// Takes down one helicopter without destroying what hangs on it: children are merely unlinked. To
// destroy dependants, waypoints and effects too, use a family function, which must deal with them
// before this breaks the lists.
void destroy_local_helicopter_entity(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	release_armed_mobile_instance_and_packages(en, &raw->ac);
	for (int lt : {LIST_TYPE_GUNSHIP_TARGET, LIST_TYPE_AIRCREW, LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON, LIST_TYPE_MOVEMENT_DEPENDENT,
			 LIST_TYPE_WAYPOINT})
		unlink_mobile_children(en, lt);
	leave_mobile_parent(en, LIST_TYPE_MOVEMENT_DEPENDENT);
	// The global gunship pointer is cleared here, or it would go on naming an entity that is gone.
	if (en == get_gunship_entity())
	{
		get_front_end_record_functions().set_debriefing_player_killed(nullptr);
		set_raw_gunship_entity(nullptr);
	}
	// Comes last, since the steps above still need the entity and its links.
	finish_armed_mobile_destroy(en);
}

// Children go first, because destroying the helicopter unlinks its dependants and waypoints, and
// they could then no longer be found from it. The last argument, 0 here and 1 in the server's
// form, is what sets the two walks apart.
void destroy_local_helicopter_family(entity *en)
{
	for (int lt : {LIST_TYPE_MOVEMENT_DEPENDENT, LIST_TYPE_WAYPOINT, LIST_TYPE_SPECIAL_EFFECT})
		destroy_mobile_children_families(en, lt, 0);
	destroy_local_entity(en);
}

void destroy_server_helicopter_family(entity *en)
{
	for (int lt : {LIST_TYPE_MOVEMENT_DEPENDENT, LIST_TYPE_WAYPOINT, LIST_TYPE_SPECIAL_EFFECT})
		destroy_mobile_children_families(en, lt, 1);
	destroy_client_server_entity(en);
}

// A client destroys nothing itself; it sends the request and leaves the helicopter and its
// children as they are until an answer comes.
void destroy_client_helicopter_family(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

// Stops the weapon, rotor, warning and radio sounds of a dying helicopter. The looping rotor sound
// is among them, so this must run before the server starts the shot-down sample under that same
// sub-type.
void kill_sound_types(entity *en)
{
	for (int sub_type : {ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN, ENTITY_SUB_TYPE_EFFECT_SOUND_LIGHT_MACHINE_GUN, ENTITY_SUB_TYPE_EFFECT_SOUND_HEAVY_MACHINE_GUN,
			 ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN,
			 ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA,
			 ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_TRACKED,
			 ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE, ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE})
		kill_local_entity_sound_type(en, sub_type);
}

// The pseudo-random push of a dying helicopter: the same on every machine.
void add_helicopter_death_push(entity *en, helicopter *raw)
{
	// One step of a linear congruential generator, seeded with the entity index, which replaces
	// the shared random source. Unsigned arithmetic makes the overflow wrap in a defined way.
	const unsigned seed = (unsigned)get_local_entity_index(en) * 1103515245u + 12345u;
	const int r = (int)((seed >> 16) & 0x7fff);
	// The size runs from 10 to just under 12, and the lowest bit of the seed picks the sign. Index
	// 0 gives seed 12345, so r is 0 and the odd seed makes the push -10; index 1 gives r 16838 and
	// an even seed, so about +11.03.
	float v = (float)r * 2.0f / 32768.0f + 10.0f;
	if (seed & 1)
		v = -v;
	// The push follows the first row of the attitude, but just its x and z parts: vertical motion
	// is left alone, and the push gets weaker the more that row points up or down.
	raw->ac.mob.motion_vector.x += v * raw->ac.mob.attitude[0][0];
	raw->ac.mob.motion_vector.z += v * raw->ac.mob.attitude[0][2];
}

// A helicopter keeps a route locked while its site is still free for it.
const mobile_site_checks helicopter_site_checks = {check_member_landing_site_free, check_member_takeoff_site_free};

// Runs on the server while the dying helicopter is still linked to its group and route, since the
// links are read here and kill_local_helicopter_entity breaks them straight afterwards.
void terminate_server_routes(entity *en, helicopter *raw)
{
	notify_killed_mobile_tasks_and_landings(en, &helicopter_site_checks);
	entity *group = raw->ac.member_link.parent;
	// When a helicopter with a player dies, the weapons hold is lifted from the whole group, so
	// the members left behind are not kept from firing by it.
	if (get_player_field(raw) && group)
		for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			set_client_server_entity_int_value(member, INT_TYPE_WEAPONS_HOLD, 0);
	kill_group_left_by_killed_mobile(en);
}

// Turns a live helicopter into a dying one that still exists and still moves. Losses and server
// notices come first because they need the group and route links; then the links are broken, and
// after that the death timer, push, effects and state are set.
void kill_local_helicopter_entity(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	// The alive flag makes the kill happen once: a second call returns here, so losses, force
	// counts and effects are not repeated.
	if (!(raw->ac.mob.flags & MOBILE_FLAG_ALIVE))
		return;
	set_helicopter_destroyed_3d_object(en);
	if (entity *sector = get_local_entity_parent(en, LIST_TYPE_SECTOR))
		remove_entity_from_sector_counts(sector, en);
	raw->ac.mob.flags &= ~(unsigned int)MOBILE_FLAG_ALIVE;
	if (entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE)))
		remove_entity_from_force_info(force, en);
	if (entity *group = raw->ac.member_link.parent)
	{
		// Counts the loss in the group and in each task on its stack. This has to come before the
		// member link is dropped below, which would lose the way to the group.
		set_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES, get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES) + 1);
		for (entity *task = served_first_child(group, LIST_TYPE_TASK_STACK); task; task = get_local_entity_child_succ(task, LIST_TYPE_TASK_STACK))
			set_local_entity_int_value(task, INT_TYPE_TASK_LOSSES, get_local_entity_int_value(task, INT_TYPE_TASK_LOSSES) + 1);
	}
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	if (server)
		terminate_server_routes(en, raw);

	for (int lt : {LIST_TYPE_GUNSHIP_TARGET, LIST_TYPE_TASK_DEPENDENT, LIST_TYPE_LAUNCHED_WEAPON})
		unlink_mobile_children(en, lt);
	// From here on the helicopter has no group, keysite or route, so code after this point can't
	// reach them through its links.
	for (int lt : {LIST_TYPE_MEMBER, LIST_TYPE_KEYSITE_MEMBER, LIST_TYPE_CURRENT_WAYPOINT, LIST_TYPE_MOVEMENT_DEPENDENT})
		leave_mobile_parent(en, lt);
	kill_sound_types(en);
	unlink_mobile_children(en, LIST_TYPE_TARGET);
	leave_mobile_parent(en, LIST_TYPE_TARGET);

	// The delay is stored in the record; the helicopter is not destroyed by this function.
	raw->ac.death_timer = get_mobile_death_delay(en);
	add_helicopter_death_push(en, raw);
	// The rotor flags go through the client/server setter and the effects are started by the
	// server alone, while the rest of this function runs on whichever machine calls it. The sound
	// must follow kill_sound_types, which would silence it.
	if (server)
	{
		set_client_server_entity_int_value(en, INT_TYPE_MAIN_ROTOR_DAMAGED, 1);
		set_client_server_entity_int_value(en, INT_TYPE_TAIL_ROTOR_DAMAGED, 1);
		create_entity_destruction_effects(en);
		play_helicopter_sound(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING, 0, HELICOPTER_SAMPLE_SHOT_DOWN, 1.0f, 1, 1);
	}
	set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DYING);
	// Losing this machine's own gunship also marks the debriefing and asks for the end of the game
	// where a handler is installed. The gunship pointer stays set here; it is cleared when the
	// entity is destroyed.
	if (en == get_gunship_entity())
	{
		get_front_end_record_functions().set_debriefing_player_killed(nullptr);
		if (entity_comms_game.start_game_exit)
			entity_comms_game.start_game_exit(9);
	}
	get_planner_functions().forget_planner_view_entity(en);
}

// ---- lists ----

void install_helicopter_lists(int type)
{
	// A helicopter can both lead movement dependents and be one, so that list gets a root and a
	// link. The gunship target list gets just a root, as the helicopter is the one being targeted.
	install_list_root<helicopter, &helicopter::movement_dependent_root>(type, LIST_TYPE_MOVEMENT_DEPENDENT);
	install_list_root<helicopter, &helicopter::gunship_target_root>(type, LIST_TYPE_GUNSHIP_TARGET);
	install_list_link<helicopter, &helicopter::movement_dependent_link>(type, LIST_TYPE_MOVEMENT_DEPENDENT);
}

// ---- packing ----

void pack_flag(entity *en, int int_type, const helicopter *raw, unsigned int bit)
{
	// Writes 1 or 0 straight from the stored bit, without passing through the getter; unpack_flag
	// turns it back into the bit.
	pack_int_value(en, int_type, (raw->flags & bit) ? 1 : 0);
}

// The order and the conditions here must match unpack_helicopter_data field for field, as a value
// packed on one side alone shifts everything read after it. INT_TYPE_VALID is used several times
// as a plain yes or no before an optional part.
void pack_helicopter_data(entity *en, int pack_mode)
{
	helicopter *raw = get_helicopter_data(en);
	switch (pack_mode)
	{
		case PACK_MODE_SAVED_GAME:
		case PACK_MODE_JOIN_TRANSFER:
		{
			pack_entity_type(get_local_entity_type(en));
			pack_entity_safe_ptr(en);
			pack_aircraft_data(en, &raw->ac, pack_mode);
			if (pack_mode == PACK_MODE_SAVED_GAME)
			{
				pack_float_value(en, FLOAT_TYPE_MEDIUM_VELOCITY, raw->ac.mob.velocity);
				pack_int_value(en, INT_TYPE_KILLS, raw->kills);
				// The main rotor speed is packed as a seventh of its value and multiplied by 7 on
				// reading, so 140 travels as 20. Any new reader or writer of this field has to
				// scale it too.
				pack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, raw->main_rotor_rpm / 7.0f);
				pack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_PITCH, raw->main_rotor_pitch);
				pack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_ROLL, raw->main_rotor_roll);
				pack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE, raw->main_rotor_blade_coning_angle);
				pack_float_value(en, FLOAT_TYPE_TAIL_ROTOR_RPM, raw->tail_rotor_rpm);
			}
			else
			{
				// A helicopter with no velocity and a stopped rotor sends one flag in place of two
				// floats. Here INT_TYPE_VALID set to 1 means that the values are left out, the
				// opposite of its use for the damage flags below.
				const int still = raw->ac.mob.velocity == 0.0f && raw->main_rotor_rpm == 0.0f;
				pack_int_value(en, INT_TYPE_VALID, still);
				if (!still)
				{
					pack_float_value(en, FLOAT_TYPE_MEDIUM_VELOCITY, raw->ac.mob.velocity);
					pack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, raw->main_rotor_rpm / 7.0f);
				}
				pack_int_value(en, INT_TYPE_KILLS, raw->kills);
			}
			pack_int_value(en, INT_TYPE_VALID, raw->helicopter_damage_flags ? 1 : 0);
			if (raw->helicopter_damage_flags)
				pack_int_value(en, INT_TYPE_HELICOPTER_DAMAGE_FLAGS, raw->helicopter_damage_flags);
			if (pack_mode == PACK_MODE_SAVED_GAME)
			{
				pack_flag(en, INT_TYPE_AUTO_PILOT, raw, HELICOPTER_FLAG_AUTO_PILOT);
				// A save records no player; the reader still takes this value out to stay in step,
				// then drops it.
				pack_int_value(en, INT_TYPE_PLAYER, 0);
			}
			else
			{
				const int player = get_player_field(raw);
				// The sender's own player is a remote one to the machine that joins, so 1 goes out
				// as 2; 0 and 2 are sent unchanged.
				pack_int_value(en, INT_TYPE_PLAYER, player == 1 ? 2 : player);
				// The cockpit switches are sent just for helicopters with a player, and the reader
				// decides by the player value it has just read.
				if (player)
				{
					pack_flag(en, INT_TYPE_AUTO_PILOT, raw, HELICOPTER_FLAG_AUTO_PILOT);
					pack_flag(en, INT_TYPE_LOS_TO_TARGET, raw, HELICOPTER_FLAG_LOS_TO_TARGET);
					pack_flag(en, INT_TYPE_RADAR_ON, raw, HELICOPTER_FLAG_RADAR_ON);
					pack_flag(en, INT_TYPE_LASER_ON, raw, HELICOPTER_FLAG_LASER_ON);
					pack_flag(en, INT_TYPE_INFRA_RED_JAMMER_ON, raw, HELICOPTER_FLAG_INFRA_RED_JAMMER_ON);
					pack_flag(en, INT_TYPE_RADAR_JAMMER_ON, raw, HELICOPTER_FLAG_RADAR_JAMMER_ON);
					pack_flag(en, INT_TYPE_LOCK_ON_AFTER_LAUNCH, raw, HELICOPTER_FLAG_LOCK_ON_AFTER_LAUNCH);
				}
			}
			pack_flag(en, INT_TYPE_MAIN_ROTOR_DAMAGED, raw, HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED);
			pack_flag(en, INT_TYPE_TAIL_ROTOR_DAMAGED, raw, HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED);
			// The weapons hold is part of a join but not of a save, and the reader clears it when
			// loading.
			if (pack_mode == PACK_MODE_JOIN_TRANSFER)
				pack_flag(en, INT_TYPE_WEAPONS_HOLD, raw, HELICOPTER_FLAG_WEAPONS_HOLD);
			pack_optional_list_root(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_root);
			pack_optional_list_link(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_link);
			pack_mobile_sound_effects(en, pack_mode);
			break;
		}
		// The regular update carries just movement and rotor speed. Velocity, coning angle and
		// tail rotor speed are left out because unpack_helicopter_update works them out again.
		case PACK_MODE_UPDATE_ENTITY:
			pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->ac.mob.position);
			pack_attitude_matrix(en, raw->ac.mob.attitude);
			pack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->ac.mob.motion_vector);
			pack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, raw->main_rotor_rpm / 7.0f);
			break;
		default:
			break;
	}
}

// Changes the bit directly, so loading a damaged helicopter does not throw off debris as
// set_helicopter_int would.
void set_unpacked_flag(helicopter *raw, unsigned int bit, int value)
{
	raw->flags = value ? raw->flags | bit : raw->flags & ~bit;
}

void unpack_flag(entity *en, int int_type, helicopter *raw, unsigned int bit)
{
	set_unpacked_flag(raw, bit, unpack_int_value(en, int_type));
}

void unpack_helicopter_update(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	vec3d position, motion;
	matrix3x3 attitude;
	// All four values are read into locals before anything is decided, so the data that follows
	// stays in step even when this update is thrown away.
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &position);
	unpack_attitude_matrix(en, attitude);
	unpack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float rpm = unpack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM) * 7.0f;
	// the flight model owns this machine's own gunship
	if (en == get_gunship_entity() || get_unpack_buffer_overflow())
		return;
	bound_position_to_map_volume(&position);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	set_local_entity_attitude_matrix(en, attitude);
	set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float speed = get_3d_vector_magnitude(&motion);
	// Velocity is the part of the motion along the third row of the attitude, so it is negative
	// when the helicopter moves against it. Motion (3, 0, 4) with the row (0, 0, 1) gives 4, not
	// the full speed of 5.
	raw->ac.mob.velocity = speed > 0.0f ? (motion.x * attitude[2][0] + motion.y * attitude[2][1] + motion.z * attitude[2][2]) : 0.0f;
	raw->main_rotor_rpm = rpm;
	// The coning angle is 1 degree at rest and grows by 0.06 degrees per unit of rotor speed,
	// turned into radians: at 100 it is 7 degrees, about 0.122.
	raw->main_rotor_blade_coning_angle = (0.06f * rpm + 1.0f) * HC_PI / 180.0f;
	raw->tail_rotor_rpm = rpm;
}

// An update changes the entity passed in, while the other modes allocate a new one and ignore that
// argument. The record is read in full first; the model, rotor angles and view and sector links
// are set up after that, from the values read.
void unpack_helicopter_data(entity *en, int type, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY)
	{
		if (en)
			unpack_helicopter_update(en);
		return;
	}
	en = allocate_unpacked_mobile(type, pack_mode);
	if (!en)
		return;
	helicopter *raw = get_helicopter_data(en);
	unpack_aircraft_data(en, &raw->ac, pack_mode);
	if (pack_mode == PACK_MODE_SAVED_GAME)
	{
		raw->ac.mob.velocity = unpack_float_value(en, FLOAT_TYPE_MEDIUM_VELOCITY);
		raw->kills = unpack_int_value(en, INT_TYPE_KILLS);
		raw->main_rotor_rpm = unpack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM) * 7.0f;
		raw->main_rotor_pitch = unpack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_PITCH);
		raw->main_rotor_roll = unpack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_ROLL);
		raw->main_rotor_blade_coning_angle = unpack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE);
		raw->tail_rotor_rpm = unpack_float_value(en, FLOAT_TYPE_TAIL_ROTOR_RPM);
	}
	else
	{
		// A set flag means at rest, so velocity and rotor speed are not in the data and keep what
		// the record already holds.
		if (!unpack_int_value(en, INT_TYPE_VALID))
		{
			raw->ac.mob.velocity = unpack_float_value(en, FLOAT_TYPE_MEDIUM_VELOCITY);
			raw->main_rotor_rpm = unpack_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM) * 7.0f;
		}
		// The join data has no tail rotor speed, so it follows the main rotor; a save carries its
		// own value.
		raw->tail_rotor_rpm = raw->main_rotor_rpm;
		raw->kills = unpack_int_value(en, INT_TYPE_KILLS);
	}
	if (unpack_int_value(en, INT_TYPE_VALID))
		raw->helicopter_damage_flags = unpack_int_value(en, INT_TYPE_HELICOPTER_DAMAGE_FLAGS);
	if (pack_mode == PACK_MODE_SAVED_GAME)
	{
		unpack_flag(en, INT_TYPE_AUTO_PILOT, raw, HELICOPTER_FLAG_AUTO_PILOT);
		unpack_int_value(en, INT_TYPE_PLAYER);
	}
	else
	{
		// The mask keeps the number within 0 to 3 before it is shifted into the flags. It is
		// stored directly, which avoids the group scan that set_helicopter_int does on a server
		// while the links are still being rebuilt.
		const int player = unpack_int_value(en, INT_TYPE_PLAYER) & 3;
		raw->flags = (raw->flags & ~(unsigned int)HELICOPTER_FLAG_PLAYER_MASK) | ((unsigned int)player << HELICOPTER_FLAG_PLAYER_SHIFT);
		if (player)
		{
			unpack_flag(en, INT_TYPE_AUTO_PILOT, raw, HELICOPTER_FLAG_AUTO_PILOT);
			unpack_flag(en, INT_TYPE_LOS_TO_TARGET, raw, HELICOPTER_FLAG_LOS_TO_TARGET);
			unpack_flag(en, INT_TYPE_RADAR_ON, raw, HELICOPTER_FLAG_RADAR_ON);
			unpack_flag(en, INT_TYPE_LASER_ON, raw, HELICOPTER_FLAG_LASER_ON);
			unpack_flag(en, INT_TYPE_INFRA_RED_JAMMER_ON, raw, HELICOPTER_FLAG_INFRA_RED_JAMMER_ON);
			unpack_flag(en, INT_TYPE_RADAR_JAMMER_ON, raw, HELICOPTER_FLAG_RADAR_JAMMER_ON);
			unpack_flag(en, INT_TYPE_LOCK_ON_AFTER_LAUNCH, raw, HELICOPTER_FLAG_LOCK_ON_AFTER_LAUNCH);
		}
	}
	// Kept in locals for now, because the damage to the model can be applied only after the rest
	// of the record has been read.
	const int main_damaged = unpack_int_value(en, INT_TYPE_MAIN_ROTOR_DAMAGED);
	const int tail_damaged = unpack_int_value(en, INT_TYPE_TAIL_ROTOR_DAMAGED);
	set_unpacked_flag(raw, HELICOPTER_FLAG_WEAPONS_HOLD, pack_mode == PACK_MODE_JOIN_TRANSFER ? unpack_int_value(en, INT_TYPE_WEAPONS_HOLD) : 0);
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_root(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_root);
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_MOVEMENT_DEPENDENT, &raw->movement_dependent_link);
	unpack_mobile_sound_effects(en, pack_mode);

	set_helicopter_identification_digits(en);
	// Calls the damage functions and drops their result, so the model shows the lost rotors but no
	// new debris appears. The flags are stored afterwards, since these functions do not receive
	// the values that were read.
	if (main_damaged)
		damage_helicopter_main_rotors(en);
	if (tail_damaged)
		damage_helicopter_tail_rotor(en);
	set_unpacked_flag(raw, HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED, main_damaged);
	set_unpacked_flag(raw, HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED, tail_damaged);
	// Rotor angles are not packed, so each load or join starts them at a fresh random position.
	set_random_rotor_angles(raw);
	if (is_gunship_shape(raw->ac.object_3d_shape))
		hide_gunship_weapon_loading_sub_objects(en);
	// a position off the map would take every sector lookup off it
	bound_position_to_map_volume(&raw->ac.mob.position);
	link_aircraft_view_sector_update(en, &raw->ac);
}

}  // namespace

// Connects the functions above to the entity tables for one type. An attribute needs an entry here
// as well as a case or table row above: with the entry alone, the getter reports it as invalid and
// answers 0.
void install_helicopter_attribute_functions(int type)
{
	for (int t : {FLOAT_TYPE_MAIN_ROTOR_RPM, FLOAT_TYPE_MAIN_ROTOR_PITCH, FLOAT_TYPE_MAIN_ROTOR_ROLL, FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE, FLOAT_TYPE_TAIL_ROTOR_RPM})
	{
		fn_get_local_entity_float_value[type][t] = get_helicopter_float;
		fn_set_local_entity_float_value[type][t] = set_helicopter_float;
		fn_set_local_entity_raw_float_value[type][t] = set_helicopter_float;
		install_client_server_float_value(type, t);
	}
	// These ints can be set, and the two setters differ: the plain one adds debris and group
	// updates, the raw one just stores.
	for (int t : {INT_TYPE_AUTO_PILOT, INT_TYPE_HELICOPTER_DAMAGE_FLAGS, INT_TYPE_INFRA_RED_JAMMER_ON, INT_TYPE_KILLS, INT_TYPE_LASER_ON,
			 INT_TYPE_LOCK_ON_AFTER_LAUNCH, INT_TYPE_LOS_TO_TARGET, INT_TYPE_MAIN_ROTOR_DAMAGED, INT_TYPE_TAIL_ROTOR_DAMAGED, INT_TYPE_PLAYER,
			 INT_TYPE_RADAR_JAMMER_ON, INT_TYPE_RADAR_ON, INT_TYPE_TIMER, INT_TYPE_WEAPONS_HOLD})
	{
		fn_get_local_entity_int_value[type][t] = get_helicopter_int;
		fn_set_local_entity_int_value[type][t] = set_helicopter_int;
		fn_set_local_entity_raw_int_value[type][t] = set_helicopter_raw_int;
		install_client_server_int_value(type, t);
	}
	// These are worked out or constant for a helicopter, so they get a getter and no setter.
	for (int t : {INT_TYPE_2D_SYMBOL_ICON, INT_TYPE_LANDED_ON_CARRIER, INT_TYPE_IDENTIFY_HELICOPTER, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_WARHEAD_EFFECTIVE_CLASS})
		fn_get_local_entity_int_value[type][t] = get_helicopter_int;
	install_helicopter_lists(type);
}

void install_helicopter_lifecycle_functions(int type)
{
	// The shared functions are installed before the helicopter's own, so that the ones below stand
	// wherever both fill the same entry.
	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);
	fn_create_local_entity[type] = create_local_helicopter_entity;
	fn_destroy_local_entity[type] = destroy_local_helicopter_entity;
	fn_destroy_local_entity_family[type] = destroy_local_helicopter_family;
	// The comms model picks the entry: a server destroys the family itself, a client sends a
	// request for it.
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_helicopter_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_helicopter_family;
	fn_kill_local_entity[type] = kill_local_helicopter_entity;
	fn_pack_local_entity_data[type] = pack_helicopter_data;
	fn_unpack_local_entity_data[type] = unpack_helicopter_data;
}

// Side 1 gets one set of digit sub-objects, and any other side gets the second. The side must be
// settled before the call, which is why creation and unpacking both make it late.
void set_helicopter_identification_digits(entity *en)
{
	if (get_local_entity_int_value(en, INT_TYPE_SIDE) == 1)
		set_entity_sub_object_number_digits(en, 1, 0, 3, 2, 4);
	else
		set_entity_sub_object_number_digits(en, 5, 6, 7, 38, 38);
}

// Creates a helicopter through the client/server calls, with a first waypoint, a crew for the
// gunship types and its sounds. Returns null, with none of these made, if the helicopter can't be
// created. The position must not be null, but the group may be.
entity *create_campaign_helicopter(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_client_server_entity(ENTITY_TYPE_HELICOPTER, index, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_END);
	if (!en)
		return nullptr;
	set_aircraft_group_member_number(en);
	// The waypoint belongs to the helicopter rather than to a task and lies where it was created.
	// The family destroy functions take it away with the helicopter.
	create_client_server_entity(ENTITY_TYPE_WAYPOINT, any_entity_index, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_POSITION_TYPE, 0, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y,
		position->z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	// A range test, so it depends on the gunship types standing together in the enumeration; types
	// outside it get no crew here.
	if (sub_type >= AIRCRAFT_AH64D_FALXON_LONGBOW && sub_type <= AIRCRAFT_KA52_QUESSA_B)
	{
		const int side = group ? get_local_entity_int_value(group, INT_TYPE_SIDE) : get_local_entity_int_value(en, INT_TYPE_SIDE);
		entity *force = get_local_force_entity(side);
		// Two pilots are made, with sub-types 0 and 1. Each is listed under the force and under
		// the helicopter, and carries the helicopter's index as its unique id.
		for (int crew = 0; crew < 2; crew++)
			create_client_server_entity(ENTITY_TYPE_PILOT, any_entity_index, ENTITY_ATTR_PARENT, LIST_TYPE_PILOT, force, ENTITY_ATTR_PARENT,
				LIST_TYPE_AIRCREW, en, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, crew, ENTITY_ATTR_INT_VALUE, INT_TYPE_UNIQUE_ID,
				get_local_entity_index(en), ENTITY_ATTR_INT_VALUE, INT_TYPE_PLAYER, 0, ENTITY_ATTR_INT_VALUE, INT_TYPE_PILOT_RANK, 0,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_GUNSHIP_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
	}
	create_helicopter_rotor_sounds(en);
	struct warning_sound
	{
		int sub_type;
		int samples[2];
	};
	static const warning_sound warnings[] = {
		{ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, {8, 16}},
		{ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, {7, 15}},
		{ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_TRACKED, {39, 39}},
		{ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED, {40, 40}},
		{ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING, {41, 41}},
	};
	// The sub-type is used directly as the index into the pair of samples, so this test also
	// guards the array: the two types named must be 0 and 1.
	if (sub_type == AIRCRAFT_AH64D_FALXON_LONGBOW || sub_type == AIRCRAFT_MI28N_DRASK_B)
		for (const warning_sound &w : warnings)
			play_helicopter_sound(en, w.sub_type, 1, w.samples[sub_type], 1.0f, 0, 1);
	// In these two game types the normal weapon load is replaced by the aircraft's air-to-air
	// load.
	if (gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
		set_client_server_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE, get_local_entity_int_value(en, INT_TYPE_AIR_TO_AIR_WEAPON_CONFIG_TYPE));
	helicopter *raw = get_helicopter_data(en);
	// Called to fill the terrain record for the starting position; the height it answers is not
	// used.
	get_terrain_elevation(raw->ac.mob.position.x, raw->ac.mob.position.z, &raw->ac.terrain_info);
	return en;
}

// The form for this machine alone, using local creation calls throughout. Unlike
// create_campaign_helicopter it gives a crew to whatever sub-type is asked for, and it adds no
// waypoint, sounds or weapon change of its own.
entity *create_local_campaign_helicopter(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_aircraft(ENTITY_TYPE_HELICOPTER, index, sub_type, group, position);
	if (!en)
		return nullptr;
	// The side is read from the finished helicopter, not from the group, so it is right even when
	// no group was given.
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	entity *force = get_local_force_entity(side);
	for (int crew = 0; crew < 2; crew++)
		create_local_entity(ENTITY_TYPE_PILOT, any_entity_index, ENTITY_ATTR_PARENT, LIST_TYPE_PILOT, force, ENTITY_ATTR_PARENT, LIST_TYPE_AIRCREW, en,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, crew, ENTITY_ATTR_INT_VALUE, INT_TYPE_UNIQUE_ID, get_local_entity_index(en),
			ENTITY_ATTR_INT_VALUE, INT_TYPE_PLAYER, 0, ENTITY_ATTR_INT_VALUE, INT_TYPE_PILOT_RANK, 0, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	return en;
}
