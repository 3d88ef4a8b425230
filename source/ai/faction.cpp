// Forces, groups and members.

#include "source/ai/faction.h"

#include <algorithm>
#include <cmath>

#include "engine/system/fatal.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_comms.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/options.h"

// Builds a campaign's forces and fills them with groups, either parked at keysites, sent out from
// them or standing in the open. The group makers check the machine and group type, find a place,
// create the group entity, then pass each member through create_faction_member and set its
// position, attitude and list links. Landing sites are shared through the landing entity's lock
// bits, so a member must lock its site before the next one looks for a free site.
// place_frontline_forces grades road nodes by distance from the enemy and uses the open-ground
// maker on them. This counter runs on across its calls.
int frontline_placement_counter;

namespace {

// Static storage starts these as null, and reset_campaign_loader_state skips a slot that is still
// null, so a loader that registers nothing costs nothing.
void (*loader_state_resets[MAX_CAMPAIGN_LOADER_STATES])(void);

// Stops with a fatal error unless this machine runs the server comms model. create_faction_member
// does not call it, relying on its callers here, which do so before they make anything.
void assert_server(void)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		report_fatal_error("ASSERT %s (%s:%d)", "get_comms_model () == COMMS_MODEL_SERVER", __FILE__, __LINE__);
}

// The three setters below share one switch: a nonzero client_server takes the client/server form
// of the call, zero the local form. Callers pass their own flag through, so one code path serves
// both kinds of group.
void set_int(entity *en, int type, int value, int client_server)
{
	if (client_server)
		set_client_server_entity_int_value(en, type, value);
	else
		set_local_entity_int_value(en, type, value);
}

void set_float(entity *en, int type, float value, int client_server)
{
	if (client_server)
		set_client_server_entity_float_value(en, type, value);
	else
		set_local_entity_float_value(en, type, value);
}

void set_vec3d(entity *en, int type, const vec3d *value, int client_server)
{
	if (client_server)
		set_client_server_entity_vec3d(en, type, value);
	else
		set_local_entity_vec3d(en, type, value);
}

// The ground under a place and its normal; flat ground at 0 where no terrain is loaded.
float ground_height(float x, float z, vec3d *normal)
{
	// The map check comes before the elevation lookup, so a place off the map gets the same flat
	// answer as an unloaded terrain. normal may be null when only the height is wanted.
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(x, z))
	{
		if (normal)
			*normal = {0.0f, 1.0f, 0.0f};
		return 0.0f;
	}
	vec3d n;
	const float y = get_terrain_elevation_and_normal(x, z, &n, nullptr);
	if (normal)
		*normal = n;
	return y;
}

// With no terrain, or off the map, the place counts as land, so the land test in
// create_mobile_formation_group lets ground groups through there.
int terrain_class_at(const vec3d *p)
{
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(p->x, p->z))
		return TERRAIN_CLASS_LAND;
	terrain_point_data data = {};
	get_terrain_elevation(p->x, p->z, &data);
	return get_terrain_type_class(get_terrain_point_data_type(&data));
}

// (heading, pitch, roll) of a member standing on ground of the normal, facing heading.
void attitude_on_ground(const vec3d *normal, float heading, float extra_pitch, float *pitch, float *roll)
{
	matrix3x3 m;
	// Pitch and roll are read back from the matrix that stands on the normal. The clamp to -1..1
	// matters because rounding can push the element slightly past 1, where asin gives NaN.
	// extra_pitch is added after the slope, for members whose body rests at an angle.
	get_matrix3x3_from_normal_and_heading(m, normal, heading);
	*pitch = std::asin(std::max(-1.0f, std::min(1.0f, m[2][1]))) + extra_pitch;
	*roll = std::atan2(-m[0][1], m[1][1]);
}

// Follows the waypoint successors to the end of the list. A null first waypoint gives null back,
// which find_landing_place relies on to detect a landing without a route.
entity *last_waypoint(entity *first)
{
	entity *w = first;
	while (w && get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT);
	return w;
}

// Finds the lowest clear bit of the landed lock: with 6 sites and a lock of binary 0111 the result
// is 3. The limit of 32 keeps the shift inside the unsigned lock word. When no bit is clear the
// result is the number of sites, or 32 if that is smaller, and not a negative value.
int free_landed_site(entity *landing)
{
	const int total = get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES);
	const unsigned lock = (unsigned)get_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK);
	int j = 0;
	while (j < total && j < 32 && (lock & (1u << j)))
		j++;
	return j;
}

// Indexes the table without a range test, so check_group_type must have passed the type first; the
// public makers call it at their start.
int group_registry(int group_type)
{
	return group_database[group_type].registry_list_type;
}

void check_group_type(int group_type)
{
	if (group_type < 0 || group_type >= NUM_ENTITY_SUB_TYPE_GROUPS)
		report_fatal_error("FACTION : Invalid group type %d", group_type);
}

// The optional attribute is the waiting state. The attributes are a variable argument list closed
// by ENTITY_ATTR_END, so one entry cannot be dropped by a condition inside the call; hence a full
// call for each combination. A change to the shared attributes has to be made in all four.
entity *create_group(int client_server, entity *force, const vec3d *position, int group_type, int side, int with_waiting_state)
{
	if (with_waiting_state)
	{
		if (client_server)
			return create_client_server_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D,
				VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, group_registry(group_type), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_VERBOSE_OPERATIONAL_STATE, (int)FACTION_GROUP_WAITING, ENTITY_ATTR_END);
		return create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_LIST_TYPE, group_registry(group_type), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_VERBOSE_OPERATIONAL_STATE, (int)FACTION_GROUP_WAITING, ENTITY_ATTR_END);
	}
	if (client_server)
		return create_client_server_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, group_registry(group_type), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
	return create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_LIST_TYPE, group_registry(group_type), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
}

void keysite_in_use(entity *keysite, int client_server)
{
	// The early return makes the sector importance update happen once per change to in use,
	// however many members are added to the keysite afterwards.
	if (get_local_entity_int_value(keysite, INT_TYPE_IN_USE))
		return;
	set_int(keysite, INT_TYPE_IN_USE, 1, client_server);
	update_keysite_sector_importance(keysite, 1);
}

// Puts a member made at a keysite on its landing site and locks the site.
void place_member_on_landing_site(entity *member, entity *keysite, entity *landing, entity *last, int join_keysite)
{
	// A keysite that itself hangs on a moving entity passes that parent on, so the member becomes
	// a dependent of the carrier instead of its previous movement parent. Ship vehicles keep the
	// link they have.
	entity *carrier = get_local_entity_parent(keysite, LIST_TYPE_MOVEMENT_DEPENDENT);
	if (carrier && member->type != ENTITY_TYPE_SHIP_VEHICLE)
	{
		delete_local_entity_from_parents_child_list(member, LIST_TYPE_MOVEMENT_DEPENDENT);
		insert_local_entity_into_parents_child_list(member, LIST_TYPE_MOVEMENT_DEPENDENT, carrier, nullptr);
	}
	vec3d p = {};
	// The formation position set in create_faction_member is the landing site index, so it selects
	// the spot around the route's last waypoint. It must be set before this call.
	get_waypoint_formation_position(get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION), last, &p);
	vec3d normal;
	const float ground = ground_height(p.x, p.z, &normal);
	// An anchorage keeps the height that came from the waypoint; at other keysites the terrain
	// height replaces it. The centre of gravity distance is then added in both cases, so that the
	// member stands on the surface and not in it.
	if (get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) != KEYSITE_ANCHORAGE)
		p.y = ground;
	p.y += get_local_entity_float_value(member, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	const float heading = get_local_entity_float_value(keysite, FLOAT_TYPE_HEADING);
	float pitch, roll;
	attitude_on_ground(&normal, heading, get_local_entity_float_value(member, FLOAT_TYPE_FUSELAGE_ANGLE), &pitch, &roll);
	set_local_entity_attitude_angles(member, heading, pitch, roll);
	// The member's own waypoint, if it has one, moves to the same point, so the two agree once the
	// member is in place.
	if (entity *own = get_local_entity_first_child(member, LIST_TYPE_WAYPOINT))
		set_local_entity_vec3d(own, VEC3D_TYPE_POSITION, &p);
	set_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &p);
	// The member leaves its old current-waypoint list before it joins that of the landing route's
	// last waypoint, as if it had just finished landing.
	delete_local_entity_from_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT, last, nullptr);
	if (join_keysite)
	{
		delete_local_entity_from_parents_child_list(member, LIST_TYPE_KEYSITE_MEMBER);
		insert_local_entity_into_parents_child_list(member, LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
	}
	// Locking comes last and inside the caller's loop: the next free_landed_site call reads the
	// lock, and without this it would choose the same site again.
	notify_local_entity(LOCK_LANDING_SITE, landing, member);
}

// What the keysite makers need to park members: the landing entity that holds the locks, and the
// ends of its landing route. The members stand around last.
struct landing_place
{
	entity *landing;
	entity *first;
	entity *last;
};

// False when the keysite has no landing of the group's landing type or when that landing's route
// has no waypoints. place->landing may already be filled in on a false result, so the fields are
// to be used only after true.
bool find_landing_place(entity *keysite, int group_type, landing_place *place)
{
	place->landing = get_keysite_landing_entity(keysite, group_database[group_type].landing_type);
	if (!place->landing)
		return false;
	place->first = get_landing_route_first_waypoint(place->landing, TASK_LANDING);
	place->last = last_waypoint(place->first);
	return place->last != nullptr;
}

int component_member_type(const formation_component *c, int member, int side)
{
	if (!c || member < 0 || member >= c->count)
		return 0;
	// Types are stored in pairs, blue force first: member 3 is entry 6 for blue and entry 7 for
	// the other side. A missing component or a member out of range gives 0 above.
	return c->member_types[2 * member + (side == SIDE_BLUE_FORCE ? 0 : 1)];
}

}  // namespace

// The force is made with the local creator and hung on the session entity, so the session has to
// exist first.
entity *create_faction_force(int side, int colour)
{
	assert_server();
	return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session_entity, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR,
		colour, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
}

entity *create_faction_member(int entity_type, int client_server, entity *group, const vec3d *position, int member_sub_type,
	int formation_position, int operational_state, float undercarriage_state)
{
	// the campaign editor makes its members locally
	const int remote = client_server && command_line.command_line_run_mode != 1;
	entity *member = nullptr;
	switch (entity_type)
	{
		// Anti-aircraft members come from a local creator whatever client_server says; the other
		// types choose by remote.
		case ENTITY_TYPE_ANTI_AIRCRAFT:
			member = create_local_campaign_anti_aircraft(-1, member_sub_type, group, position);
			break;
		case ENTITY_TYPE_FIXED_WING:
			member = remote ? create_campaign_fixed_wing(-1, member_sub_type, group, position)
							: create_local_campaign_fixed_wing(-1, member_sub_type, group, position);
			if (member)
				set_float(member, FLOAT_TYPE_UNDERCARRIAGE_STATE, undercarriage_state, remote);
			break;
		case ENTITY_TYPE_HELICOPTER:
			member = remote ? create_campaign_helicopter(-1, member_sub_type, group, position)
							: create_local_campaign_helicopter(-1, member_sub_type, group, position);
			if (member)
				set_float(member, FLOAT_TYPE_UNDERCARRIAGE_STATE, undercarriage_state, remote);
			break;
		case ENTITY_TYPE_ROUTED_VEHICLE:
			member = remote ? create_campaign_routed_vehicle(-1, member_sub_type, group, position)
							: create_local_campaign_routed_vehicle(-1, member_sub_type, group, position);
			break;
		case ENTITY_TYPE_SHIP_VEHICLE:
			member = remote ? create_campaign_ship_vehicle(-1, member_sub_type, group, position)
							: create_local_campaign_ship_vehicle(-1, member_sub_type, group, position);
			break;
		default:
			report_fatal_error("FACTION : Invalid mobile created ( type %s )", get_entity_type_name(entity_type));
	}
	// A creator that returns null ends in a fatal error here, so callers use the member without
	// testing it.
	if (!member)
		report_fatal_error("FACTION : no room for a %s member", get_entity_type_name(entity_type));
	// These use remote rather than client_server, so that in the editor's run mode the values are
	// set locally, like the member itself.
	set_int(member, INT_TYPE_FORMATION_POSITION, formation_position, remote);
	set_int(member, INT_TYPE_OPERATIONAL_STATE, operational_state, remote);
	return member;
}

// Parks member_count members of one given sub type. The landing place and the count are checked
// before the group is made, so a refusal leaves no empty group behind.
entity *create_keysite_group_members(entity *force, entity *keysite, int member_sub_type, int group_type, int member_count, int client_server)
{
	assert_server();
	check_group_type(group_type);
	landing_place place;
	if (!find_landing_place(keysite, group_type, &place) || member_count <= 0)
		return nullptr;
	vec3d position;
	get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &position);
	entity *group = create_group(client_server, force, &position, group_type, get_local_entity_int_value(keysite, INT_TYPE_SIDE), 1);
	if (!group)
		return nullptr;
	for (int i = 0; i < member_count; i++)
	{
		// The keysite is marked in use on the first pass only, and locally, even for a
		// client/server group.
		if (!get_local_entity_int_value(keysite, INT_TYPE_IN_USE))
			keysite_in_use(keysite, 0);
		const int j = free_landed_site(place.landing);
		entity *member = create_faction_member(group_database[group_type].member_entity_type, client_server, group, &position, member_sub_type, j,
			FACTION_MEMBER_LANDED, 2.0f);
		// Only members that report INT_TYPE_IDENTIFY_AIRCRAFT join the keysite's member list;
		// others just take the site.
		place_member_on_landing_site(member, keysite, place.landing, place.last, get_local_entity_int_value(member, INT_TYPE_IDENTIFY_AIRCRAFT));
	}
	return group;
}

// Unlike create_keysite_group_members, this takes the member types from a formation component,
// chosen by the keysite's side, sets no waiting state and adds every member to the keysite's list.
entity *create_keysite_formation_group(entity *keysite, entity *force, int group_type, int formation_component_type, int client_server)
{
	assert_server();
	check_group_type(group_type);
	landing_place place;
	if (!find_landing_place(keysite, group_type, &place))
		return nullptr;
	vec3d position;
	get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &position);
	const int side = get_local_entity_int_value(keysite, INT_TYPE_SIDE);
	entity *group = create_group(client_server, force, &position, group_type, side, 0);
	if (!group)
		return nullptr;
	const formation_component *c = get_formation_component(formation_component_type);
	// The smaller of the formation's size and the component's member count, so neither the
	// positions nor the type table is overrun. An unknown component gives 0, and the group is
	// returned without members.
	const int count = c ? std::min(get_formation_size(c->formation_type), c->count) : 0;
	for (int i = 0; i < count; i++)
	{
		if (!get_local_entity_int_value(keysite, INT_TYPE_IN_USE))
			keysite_in_use(keysite, 0);
		const int j = free_landed_site(place.landing);
		entity *member = create_faction_member(group_database[group_type].member_entity_type, client_server, group, &position,
			component_member_type(c, i, side), j, FACTION_MEMBER_LANDED, 2.0f);
		place_member_on_landing_site(member, keysite, place.landing, place.last, 1);
	}
	return group;
}

// Brings a new group out at a keysite. Members start at position in the taxiing state, facing
// their slot around waypoint, and hold both a landing site and a landing route slot. A spent group
// from the session's free registry is used before a new one is created.
entity *regenerate_group(entity *force, entity *keysite, int member_sub_type, int group_type, int member_count, entity *waypoint,
	const vec3d *position, int client_server)
{
	assert_server();
	check_group_type(group_type);
	entity *landing = get_keysite_landing_entity(keysite, group_database[group_type].landing_type);
	if (!landing || member_count <= 0)
		return nullptr;
	entity *route = get_landing_route_first_waypoint(landing, TASK_LANDING);
	const int slots = route ? get_formation_size(get_local_entity_int_value(route, INT_TYPE_WAYPOINT_FORMATION)) : 0;
	// without landing-route slots no site can be checked against them
	if (slots < 1)
		return nullptr;
	// The locks are 32-bit words with a bit per site, so sites past the 32nd are left out.
	const int total = std::min(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 32);
	// A site needs its own landed bit clear and the bit of its route slot clear, where sites share
	// slots in turn. With 4 slots, site 6 uses slot 2. If sites 0 and 1 are landed on and slot 2
	// is locked, the answer is 3. It reads the locks anew on each call.
	auto usable_site = [&]() {
		const unsigned landed = (unsigned)get_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK);
		const unsigned landing_lock = (unsigned)get_local_entity_int_value(landing, INT_TYPE_LANDING_LOCK);
		for (int j = 0; j < total; j++)
			if (!(landed & (1u << j)) && !(landing_lock & (1u << (j % slots))))
				return j;
		return -1;
	};
	// Tested before any group is touched, so a full landing neither takes a group from the free
	// registry nor creates one.
	if (usable_site() < 0)
		return nullptr;
	const int side = get_local_entity_int_value(keysite, INT_TYPE_SIDE);
	entity *group = session_entity ? get_local_entity_first_child(session_entity, LIST_TYPE_FREE_REGISTRY) : nullptr;
	if (group)
	{
		// The re-used group is still on its old force's list and must leave it before it joins the
		// new force below.
		delete_local_entity_from_parents_child_list(group, LIST_TYPE_GROUP);
		set_int(group, INT_TYPE_ENTITY_SUB_TYPE, group_type, client_server);
		// through the group, so that it knows the registry it is on when it goes
		move_local_group_registry(group, group_registry(group_type));
		set_int(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY, client_server);
		// a re-used group lives again whichever way it is made
		set_int(group, INT_TYPE_ALIVE, 1, client_server);
		set_int(group, INT_TYPE_SIDE, side, client_server);
		// The previous life's setting is overwritten with the default of the new group type, read
		// from its flags.
		set_int(group, INT_TYPE_ENGAGE_ENEMY, (group_database[group_type].flags & GROUP_FLAG_DEFAULT_ENGAGE_ENEMY) ? 1 : 0, client_server);
		set_vec3d(group, VEC3D_TYPE_POSITION, position, client_server);
		insert_local_entity_into_parents_child_list(group, LIST_TYPE_GROUP, force, nullptr);
	}
	else
	{
		if (client_server)
			group = create_client_server_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D,
				VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_GROUP_MODE, (int)GROUP_MODE_BUSY, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE,
				group_registry(group_type), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
		else
			group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
				position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_GROUP_MODE, (int)GROUP_MODE_BUSY, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, group_registry(group_type),
				ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
		if (!group)
			return nullptr;
	}
	for (int i = 0; i < member_count; i++)
	{
		const int j = usable_site();
		if (j < 0)
			return nullptr;
		entity *member = create_faction_member(group_database[group_type].member_entity_type, client_server, group, position, member_sub_type, j,
			FACTION_MEMBER_TAXIING, 2.0f);
		vec3d slot = *position;
		get_waypoint_formation_position(j, waypoint, &slot);
		vec3d d = {slot.x - position->x, 0.0f, slot.z - position->z};
		// Heading is measured from the z axis towards x, so a slot 10 units along x gives about
		// 1.57 radians. A slot on the start point itself has no direction and gives 0.
		const float heading = (d.x == 0.0f && d.z == 0.0f) ? 0.0f : std::atan2(d.x, d.z);
		vec3d normal;
		// Only the normal is used; the height comes from position plus the centre of gravity
		// distance further down.
		ground_height(position->x, position->z, &normal);
		float pitch, roll;
		attitude_on_ground(&normal, heading, 0.0f, &pitch, &roll);
		if (client_server)
			set_client_server_entity_attitude_angles(member, heading, pitch, roll);
		else
			set_local_entity_attitude_angles(member, heading, pitch, roll);
		// The member's own waypoint goes to the slot while the member stays at the start point,
		// which leaves it a distance to taxi.
		if (entity *own = get_local_entity_first_child(member, LIST_TYPE_WAYPOINT))
			set_vec3d(own, VEC3D_TYPE_POSITION, &slot, client_server);
		vec3d raised = *position;
		raised.y += get_local_entity_float_value(member, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
		set_vec3d(member, VEC3D_TYPE_POSITION, &raised, client_server);
		if (member->type == ENTITY_TYPE_HELICOPTER)
			set_local_entity_float_value(member, FLOAT_TYPE_MAIN_ROTOR_RPM, 60.0f);
		delete_local_entity_from_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT);
		insert_local_entity_into_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
		if (get_local_entity_int_value(group, INT_TYPE_MOVEMENT_TYPE) == MOVEMENT_TYPE_AIR)
		{
			delete_local_entity_from_parents_child_list(member, LIST_TYPE_KEYSITE_MEMBER);
			insert_local_entity_into_parents_child_list(member, LIST_TYPE_KEYSITE_MEMBER, keysite, nullptr);
			// The list change above is local, so this message makes the same switch on the other
			// machines.
			transmit_entity_comms_message(ENTITY_COMMS_SWITCH_LIST, member, (int)LIST_TYPE_KEYSITE_MEMBER, keysite, (int)LIST_TYPE_KEYSITE_MEMBER);
		}
		// Both locks are taken before the next pass, since usable_site tests both when it looks
		// for the next member's site.
		notify_local_entity(LOCK_LANDING_SITE, landing, member);
		notify_local_entity(LOCK_LANDING_ROUTE, landing, member);
	}
	// Reached only when all members were placed, and passed client_server, unlike the makers that
	// park their members.
	keysite_in_use(keysite, client_server);
	return group;
}

// Makes a group standing around a point, away from any landing. It gives null for a count of 0 or
// less, a ground group off land, a missing component or a failed creation.
entity *create_mobile_formation_group(entity *force, int group_type, int formation_component_type, int member_count, int side,
	const vec3d *position, int client_server, int terrain_flag)
{
	assert_server();
	check_group_type(group_type);
	if (member_count <= 0)
		return nullptr;
	if (group_registry(group_type) == LIST_TYPE_GROUND_REGISTRY && terrain_class_at(position) != TERRAIN_CLASS_LAND)
		return nullptr;
	const formation_component *c = get_formation_component(formation_component_type);
	// a group larger than the component's members is cut to them
	const int count = c ? std::min(member_count, c->count) : 0;
	// This also covers a null component, so c can be read freely from here on.
	if (count <= 0)
		return nullptr;
	entity *group;
	if (client_server)
		group = create_client_server_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			position->x, position->y, position->z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_LIST_TYPE, group_registry(group_type), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
	else
	{
		// Created without a parent, because the list it belongs on depends on the type: local-only
		// groups go on the force's separate local list.
		group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, group_registry(group_type),
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
		if (group)
			insert_local_entity_into_parents_child_list(group,
				(group_database[group_type].flags & GROUP_FLAG_LOCAL_ONLY) ? LIST_TYPE_LOCAL_GROUP : LIST_TYPE_GROUP, force, nullptr);
	}
	if (!group)
		return nullptr;
	const int formation_type = c->formation_type;
	const int node = get_closest_road_node(position, 5.0f);
	const float radius = get_formation_radius(formation_type, count);
	const float clear = node >= 0 ? (float)get_route_node_clear_radius(&road_network.nodes[(std::size_t)node]) : 0.0f;
	// The formation may spread to the node's clear radius less 5, but no wider than its own
	// radius. With a clear radius of 25 and a formation radius of 40 this is 20, so a vehicle 30
	// out is pulled in to 15. With no road node nearby clear is 0, squeeze is 0 and routed
	// vehicles gather on the point itself.
	const float squeeze = std::max(0.0f, std::min(clear - 5.0f, radius));
	for (int i = 0; i < count; i++)
	{
		entity *member = create_faction_member(group_database[group_type].member_entity_type, client_server, group, position,
			component_member_type(c, i, side), i, FACTION_MEMBER_STOPPED, 2.0f);
		entity *own = get_local_entity_first_child(member, LIST_TYPE_WAYPOINT);
		vec3d q = *position;
		if (own)
		{
			// The formation type has to be on the waypoint before the next call asks it for
			// position i.
			set_local_entity_int_value(own, INT_TYPE_WAYPOINT_FORMATION, formation_type);
			get_waypoint_formation_position(i, own, &q);
		}
		// Only routed vehicles are drawn in; the radius test guards the division below, as a
		// formation of no extent has radius 0.
		if (member->type == ENTITY_TYPE_ROUTED_VEHICLE && radius != 0.0f)
		{
			const float f = squeeze / radius;
			q = {position->x + (q.x - position->x) * f, position->y + (q.y - position->y) * f, position->z + (q.z - position->z) * f};
		}
		vec3d normal = {0.0f, 1.0f, 0.0f};
		// With terrain_flag 0 the member keeps the formation's height and the level normal set
		// above.
		if (terrain_flag)
			q.y = ground_height(q.x, q.z, &normal) + get_local_entity_float_value(member, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
		const int index = get_local_entity_index(member);
		set_local_entity_float_value(member, FLOAT_TYPE_HEADING, (float)index);
		float heading = (float)index;
		if (member->type == ENTITY_TYPE_ROUTED_VEHICLE)
		{
			// Gives routed vehicles varied but repeatable headings from their entity index: index
			// 20 gives 400, then 40 degrees, about 0.698 radians. The product is unsigned because
			// a signed one could overflow for a large index.
			const int square = (int)((unsigned)index * (unsigned)index);
			heading = (float)(square % 360) * 0.0174532925199444f;
		}
		float pitch, roll;
		attitude_on_ground(&normal, heading, get_local_entity_float_value(member, FLOAT_TYPE_FUSELAGE_ANGLE), &pitch, &roll);
		set_local_entity_attitude_angles(member, heading, pitch, roll);
		if (own)
			set_local_entity_vec3d(own, VEC3D_TYPE_POSITION, &q);
		set_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &q);
	}
	return group;
}

// Grades the road nodes held by the force: level 1 touches the enemy, 2 and 3 lie one and two
// links behind. Each graded node may then get a group: primary frontline, secondary frontline or
// artillery. Along a road A-B-C-D held by the side, with contact at A only, they get 1, 2, 3 and
// none.
void place_frontline_forces(entity *force, int maximum_group_size)
{
	assert_server();
	if (!road_network.loaded)
		return;
	const int side = get_local_entity_int_value(force, INT_TYPE_SIDE);
	const int other = side == 1 ? 2 : 1;
	// The shorter of the two arrays, so that an index below count is valid in both.
	const int count = (int)std::min(road_network.nodes.size(), road_network.positions.size());
	std::vector<std::uint32_t> marks((std::size_t)count, 0u);
	auto level_of = [&](int i) { return (int)((marks[(std::size_t)i] >> 12) & 0xf); };
	// A mark holds the side in the low two bits and the level from bit 12: side 2 at level 3 is
	// 0x3002. A mark of 0 means ungraded.
	auto mark = [&](int i, int level) { marks[(std::size_t)i] = (std::uint32_t)(side & 3) | (std::uint32_t)level << 12; };
	// Despite its name this returns the sector entity, which may be null, and the callers read the
	// side from it.
	auto sector_side = [&](int i) {
		entity *sector = get_local_sector_entity(&road_network.positions[(std::size_t)i]);
		return sector;
	};
	for (int i = 0; i < count; i++)
	{
		entity *sector = sector_side(i);
		if (!sector || get_local_entity_int_value(sector, INT_TYPE_SIDE) != side)
			continue;
		// Contact comes from the sector's own frontline flag or from a linked node whose side bits
		// include the other side.
		bool contact = get_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG) != 0;
		for (const route_link &link : road_network.nodes[(std::size_t)i].links)
		{
			const int n = get_route_link_node(&link);
			if (!contact && n >= 0 && n < count && (get_route_node_side(&road_network.nodes[(std::size_t)n]) & other))
				contact = true;
		}
		if (contact)
			mark(i, 1);
	}
	for (int level = 2; level <= 3; level++)
	{
		std::vector<int> spread;
		for (int i = 0; i < count; i++)
		{
			entity *sector = sector_side(i);
			if (!sector || get_local_entity_int_value(sector, INT_TYPE_SIDE) != side || level_of(i) != level - 1)
				continue;
			for (const route_link &link : road_network.nodes[(std::size_t)i].links)
			{
				const int n = get_route_link_node(&link);
				// The node must be held by this side and still ungraded, so a lower level set
				// earlier is kept.
				if (n >= 0 && n < count && (get_route_node_side(&road_network.nodes[(std::size_t)n]) & side) && level_of(n) == 0)
					spread.push_back(n);
			}
		}
		// A node linked to several nodes of the previous level is in the list more than once; the
		// test lets the first entry mark it and skips the rest.
		for (int n : spread)
			if (level_of(n) == 0)
				mark(n, level);
	}
	formation_component *artillery = get_formation_component(FORMATION_COMPONENT_ARTILLERY_GROUP);
	const int artillery_size = artillery ? get_formation_size(artillery->formation_type) : 0;
	for (int i = 0; i < count; i++)
	{
		const int level = level_of(i);
		if (level == 0)
			continue;
		route_node &node = road_network.nodes[(std::size_t)i];
		// The random range grows with the room at the node, at one third of its clear radius: a
		// radius of 14 gives k 4. The minimum of 1 keeps the remainder below from dividing by 0.
		const int k = std::max(1, (int)((double)get_route_node_clear_radius(&node) * 0.3333333333333333));
		const int d = get_random_value() % k;
		// A draw of 0 becomes a single member, and larger draws are capped: with a maximum of 3, a
		// draw of 5 gives 3.
		int n = d == 0 ? 1 : std::min(d, maximum_group_size);
		int group_type = GROUP_PRIMARY_FRONTLINE, component = FORMATION_COMPONENT_PRIMARY_FRONTLINE_GROUP;
		if (level == 2)
			group_type = GROUP_SECONDARY_FRONTLINE, component = FORMATION_COMPONENT_SECONDARY_FRONTLINE_GROUP;
		else if (level == 3)
		{
			group_type = GROUP_SELF_PROPELLED_ARTILLERY, component = FORMATION_COMPONENT_ARTILLERY_GROUP;
			// A draw of 0 keeps its single member; other draws are also cut to the artillery
			// formation's size.
			if (d != 0)
				n = std::min(n, artillery_size);
		}
		entity *group = create_mobile_formation_group(force, group_type, component, n, side, &road_network.positions[(std::size_t)i], 1, 1);
		if (group)
		{
			// A random sleep below 30 staggers the groups. The node records its occupier only when
			// a group was really made, as creation can be refused, for example off land.
			set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, (float)(get_random_value() % 30));
			set_local_entity_int_value(group, INT_TYPE_ROUTE_NODE, i);
			set_route_node_occupying_side(&node, side);
		}
		if (level == 1)
		{
			frontline_placement_counter++;
			// Tests bit 1 of the running count, so places go in pairs: count 1 passes, 2 and 3 do
			// not, 4 and 5 do, 6 and 7 do not. A passing place makes its sector known to the
			// player's side for 1800 seconds from now, with elapsed days counted as 86400 seconds
			// each. The count rises even when no group was made.
			if (!(frontline_placement_counter & 2) && session_entity)
				if (entity *sector = get_local_sector_entity(&road_network.positions[(std::size_t)i]))
					set_sector_reconnaissance_expiry(sector, global_options.player_side,
						(float)get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS) * 86400.0f +
							get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY) + 1800.0f);
		}
	}
}

// Registers the reset function of one loader. A slot holds a single function, so a second
// registration replaces the first, and null empties the slot. A slot out of range is a fatal
// error.
void set_campaign_loader_state_reset_function(int slot, void (*reset)(void))
{
	if (slot < 0 || slot >= MAX_CAMPAIGN_LOADER_STATES)
		report_fatal_error("FACTION : loader state slot %d", slot);
	loader_state_resets[slot] = reset;
}

// Runs the registered functions in slot order.
void reset_campaign_loader_state(void)
{
	for (void (*reset)(void) : loader_state_resets)
		if (reset)
			reset();
}
