// The regen entity type: attributes, lists, creation and destruction, the server update
// and regeneration; the free-gunship search and the player's switch into a gunship.

#include "source/entity/special/regen/regen.h"

#include "engine/system/timing.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_ai_access.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"

// Puts new groups into the world at a keysite's landing, on a timer and under a chain of
// conditions. A regen hangs on a waypoint of one of the landing's routes; from there regenerate
// climbs through task and landing to the keysite, tests building, hardware and landing room, and
// leaves the making of the group to the group AI's functions. The server's update counts the sleep
// down and makes the attempts. Two further functions serve the player: one searches special
// keysites for a free gunship, the other moves the player into one.
const char *entity_sub_type_regen_names[NUM_ENTITY_SUB_TYPE_REGENS + 1] = {"REGEN_NONE", "REGEN_FIXED_WING", "REGEN_HELICOPTER", "REGEN_GROUND",
	"REGEN_SEA", "NUM_ENTITY_SUB_TYPE_REGENS"};

// as initialise_regen_tables sets them, so that the files read right before it runs
int regen_landing_type[NUM_ENTITY_SUB_TYPE_REGENS] = {LANDING_FIXED_WING, LANDING_FIXED_WING, LANDING_HELICOPTER, LANDING_GROUND, LANDING_SEA};
float regen_default_frequency = 600.0f;

namespace {

constexpr char RG_INT_FILE[] = "entity\\special\\regen\\rg_int";
constexpr char RG_FLOAT_FILE[] = "entity\\special\\regen\\rg_float";
constexpr char RG_VEC3D_FILE[] = "entity\\special\\regen\\rg_vec3d";

const float LOADING_DOOR_OPEN_TIME = 30.0f;
// the flight model's damage "None": a new gunship starts whole
const int FLIGHT_DAMAGE_NONE = 0x1;

// The first entity on the member list is the building whose doors open for a new group. The fields
// marked with a bit width are plain ints that set_int masks.
struct regen_data
{
	int sub_type;
	vec3d position;
	list_root member_root;
	list_link waypoint_link;   // LIST_TYPE_CURRENT_WAYPOINT
	list_link regen_link;
	list_link update_link;
	// An interval, despite its name: the time between two attempts, in the units of delta_time,
	// before the group AI's divisor is applied.
	float frequency;
	// Time left until the next attempt. It stands still while the regen is not alive.
	float sleep;
	int alive;                 // 1 bit
	int creation_sub_type;     // 7 bits
	int side;                  // 2 bits
};

// What one sub type may produce: the group types to draw from, and the armed and unarmed hardware
// categories that are counted together against the force's limits.
struct regen_class
{
	const int *group_types;
	int group_type_count;
	int categories[2];
};

const int fixed_wing_groups[] = {GROUP_CARRIER_BORNE_ATTACK_AIRCRAFT, GROUP_CARRIER_BORNE_INTERCEPTOR, GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT,
	GROUP_MULTI_ROLE_FIGHTER};
const int helicopter_groups[] = {GROUP_ATTACK_ASSAULT_HELICOPTER, GROUP_ATTACK_HELICOPTER, GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER,
	GROUP_MARINE_ASSAULT_HELICOPTER, GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, GROUP_RECON_ATTACK_HELICOPTER};
const int ground_groups[] = {GROUP_ARMOURED_PERSONNEL_CARRIER, GROUP_FUEL_TANKER, GROUP_INFANTRY_FIGHTING_VEHICLE, GROUP_LIGHT_4X4_VEHICLE,
	GROUP_MAIN_BATTLE_TANK, GROUP_SCOUT_CAR, GROUP_UTILITY_TRUCK};
const int sea_groups[] = {GROUP_FRIGATE, GROUP_LANDING_CRAFT};

// Indexed by regen sub type, so the order must follow that enum, and the counts must match the
// arrays above. The row for REGEN_NONE has no groups: drawing from it would divide by zero, which
// is why regenerate turns that sub type away first.
const regen_class regen_classes[NUM_ENTITY_SUB_TYPE_REGENS] = {
	{nullptr, 0, {0, 0}},
	{fixed_wing_groups, 4, {ARMED_FIXED_WING, UNARMED_FIXED_WING}},
	{helicopter_groups, 6, {ARMED_HELICOPTER, UNARMED_HELICOPTER}},
	{ground_groups, 7, {ARMED_ROUTED_VEHICLE, UNARMED_ROUTED_VEHICLE}},
	{sea_groups, 2, {ARMED_SHIP_VEHICLE, UNARMED_SHIP_VEHICLE}},
};

regen_data *get_data(entity *en)
{
	return static_cast<regen_data *>(en->raw);
}

// Gives null for a null entity or one whose type has no such link, so that a climb of several
// steps can be written without tests between them and checked once at the end.
entity *parent_of(entity *en, int list_type)
{
	if (!en || !get_entity_type_list_link_served(get_local_entity_type(en), list_type))
		return nullptr;
	return get_local_entity_parent(en, list_type);
}

int deathmatch_game(void)
{
	return gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL;
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	regen_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: return d->sub_type;
		case INT_TYPE_ALIVE: return d->alive;
		case INT_TYPE_REGEN_CREATION_SUB_TYPE: return d->creation_sub_type;
		case INT_TYPE_SIDE: return d->side;
		default: report_invalid_int_type(en, int_type, RG_INT_FILE, __LINE__); return 0;
	}
}

// Values are cut to their width: alive keeps the lowest bit alone, so a 2 would be stored as 0,
// and the creation sub type keeps 0 to 127.
void set_int(entity *en, int int_type, int value)
{
	regen_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: d->sub_type = value; break;
		case INT_TYPE_ALIVE: d->alive = value & 1; break;
		case INT_TYPE_REGEN_CREATION_SUB_TYPE: d->creation_sub_type = value & 0x7f; break;
		case INT_TYPE_SIDE: d->side = value & 3; break;
		default: report_invalid_int_type(en, int_type, RG_INT_FILE, __LINE__); break;
	}
}

float get_float(entity *en, int float_type)
{
	regen_data *d = get_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_FREQUENCY: return d->frequency;
		case FLOAT_TYPE_SLEEP: return d->sleep;
		default: report_invalid_float_type(en, float_type, RG_FLOAT_FILE, __LINE__); return 0.0f;
	}
}

void set_float(entity *en, int float_type, float value)
{
	regen_data *d = get_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_FREQUENCY: d->frequency = value; break;
		case FLOAT_TYPE_SLEEP: d->sleep = value; break;
		default: report_invalid_float_type(en, float_type, RG_FLOAT_FILE, __LINE__); break;
	}
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	regen_data *d = get_data(en);
	d->position = {middle_map_x, middle_map_y, middle_map_z};
	// Set before the attributes are applied, so a regen is alive unless its list says otherwise.
	d->alive = 1;
	set_local_entity_attributes(en, attributes);
	// The attribute list has left the wanted parents in the link fields. They are copied out and
	// the fields emptied, so that the insertions below start from an unlinked entity.
	list_link waypoint = d->waypoint_link, regen = d->regen_link;
	d->waypoint_link = {};
	d->regen_link = {};
	if (regen.parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_REGEN, regen.parent, regen.child_pred);
	if (waypoint.parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, waypoint.parent, waypoint.child_pred);
	// Being on the update list is what brings the regen its timed updates; without an update
	// entity it is created all the same, but stays off that list.
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	return en;
}

void destroy_local(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_REGEN);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

const int family_list_types[] = {LIST_TYPE_MEMBER};

// A client destroys nothing itself here: it only sends the request. The same function answers for
// destroying the family and for killing the regen.
void destroy_client_family(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

// Regens are rebuilt from the campaign's files on every machine: nothing travels, and a
// stream that names one is none of ours.
void pack_local_data(entity *, int)
{
}

void unpack_local_data(entity *, int, int)
{
	set_unpack_buffer_overflow();
}

// ---- the server update ----

void update_server_regen(entity *en)
{
	regen_data *d = get_data(en);
	if (!d->alive)
		return;
	d->sleep -= delta_time;
	if (d->sleep > 0.0f)
		return;
	regenerate(en);
	// a failed attempt waits its full interval too; a frequency a campaign gives as 0
	// or less counts as none given
	const group_ai_functions *ai = get_group_ai_functions();
	// A side's divisor shortens the wait: with 2, a frequency of 600 gives an attempt every 300.
	// Without the function the frequency holds as it is.
	float divisor = ai->get_regen_frequency ? ai->get_regen_frequency(d->side) : 1.0f;
	// Written as a negated test so that a NaN is replaced as well as zero and negative values.
	if (!(divisor > 0.0f))
		divisor = 1.0f;
	// Added and not assigned, so the time by which the sleep overran is not lost: from -0.1, an
	// interval of 300 leaves 299.9.
	d->sleep += d->frequency / divisor;
}

// ---- messages ----

int response_to_set_entity_position(int message, entity *receiver, entity *, entity_argument_reader *args)
{
	// Reading an argument moves the reader on. Members therefore get a copy set to the start, and
	// the original stays unread for the regen's own position below.
	const int start = args->position;
	for (entity *m = get_data(receiver)->member_root.first_child; m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
	{
		entity_argument_reader copy = *args;
		copy.position = start;
		notify_local_entity_with_arguments(message, m, receiver, &copy);
	}
	if (const vec3d *position = static_cast<const vec3d *>(read_entity_argument_pointer(args)))
		set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, position);
	return 1;
}

// ---- regeneration ----

int landed_player_at(entity *keysite)
{
	// One landed player among the keysite's members is enough to hold back regeneration there.
	for (entity *m = get_local_entity_first_child(keysite, LIST_TYPE_KEYSITE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_KEYSITE_MEMBER))
		if (get_local_entity_int_value(m, INT_TYPE_PLAYER) != 0 && get_local_entity_int_value(m, INT_TYPE_LANDED))
			return 1;
	return 0;
}

// Sums the armed and unarmed categories, then asks for fewer present than both the reserve and the
// landing capacity. With reserve 8 and capacity 6, 5 present still allows a group and 6 does not.
int force_can_afford(entity *force, const regen_class &c)
{
	int present = 0, reserve = 0, capacity = 0;
	for (int category : c.categories)
	{
		force_hardware_counts counts{};
		get_force_hardware_counts(force, category, &counts);
		present += counts.present;
		reserve += counts.reserve;
		capacity += counts.landing_capacity;
	}
	return present < (reserve < capacity ? reserve : capacity);
}

}  // namespace

// Returns the first member of the new group, or null when a condition fails. Up to the call of
// regenerate_group the function only reads entities, so a refusal leaves them as they were; new
// conditions belong before that call.
entity *regenerate(entity *regen)
{
	regen_data *d = get_data(regen);
	entity *waypoint = d->waypoint_link.parent;
	entity *task = parent_of(waypoint, LIST_TYPE_WAYPOINT);
	entity *landing = parent_of(task, LIST_TYPE_GENERIC_TASK);
	entity *keysite = parent_of(landing, LIST_TYPE_LANDING_SITE);
	entity *force = get_local_force_entity(d->side);
	// A keysite can only have been found through a landing, so testing it also covers the
	// waypoint, task and landing before the landing's type is read.
	if (!keysite || !force || get_local_entity_type(landing) != ENTITY_TYPE_LANDING)
		return nullptr;
	entity *building = d->member_root.first_child;
	// In the two deathmatch game types neither a standing building nor the keysite's efficiency
	// matters, so the building may be null from here on.
	if (!deathmatch_game())
	{
		if (!building || !get_local_entity_int_value(building, INT_TYPE_ALIVE))
			return nullptr;
		// An efficiency equal to the minimum is enough.
		if (get_local_entity_float_value(keysite, FLOAT_TYPE_MINIMUM_EFFICIENCY) > get_local_entity_float_value(keysite, FLOAT_TYPE_EFFICIENCY))
			return nullptr;
	}
	if (landed_player_at(keysite))
		return nullptr;
	// Guards the table index below and the modulo by the group count.
	if (d->sub_type <= REGEN_NONE || d->sub_type >= NUM_ENTITY_SUB_TYPE_REGENS)
		return nullptr;
	const regen_class &c = regen_classes[d->sub_type];
	// An even pick by remainder: for helicopters a random value of 14 gives 14 % 6 = 2, the heavy
	// lift transport group.
	int group_type = c.group_types[get_random_value() % c.group_type_count];
	if (d->sub_type == REGEN_HELICOPTER)
	{
		force_hardware_counts armed{};
		get_force_hardware_counts(force, ARMED_HELICOPTER, &armed);
		// A force with no armed helicopter present gets an attack group whatever was drawn, and so
		// does any deathmatch game.
		if (armed.present == 0 || deathmatch_game())
			group_type = GROUP_ATTACK_HELICOPTER;
	}
	if (!force_can_afford(force, c))
		return nullptr;
	// Two separate conditions: sites must be left after the reserved ones are taken off, and at
	// least one slot of the landing route must be unlocked. With 3 free and 3 reserved the first
	// already refuses.
	if (get_local_entity_int_value(landing, INT_TYPE_FREE_LANDING_SITES) - get_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES) <= 0 ||
		get_landing_free_sites_mask(landing) == 0)
		return nullptr;
	const group_ai_functions *ai = get_group_ai_functions();
	// The group AI's functions may not be set; without this one there is nothing to make the group
	// with.
	if (!ai->regenerate_group)
		return nullptr;
	const int member_type = get_group_default_member_type(group_type, d->side);
	entity *group = ai->regenerate_group(force, keysite, member_type, group_type, 1, waypoint, &d->position, 1);
	if (!group)
		return nullptr;
	// Null if the group came back without members, in which case the caller sees the same result
	// as for a refusal.
	entity *first = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	if (first)
		close_entity_loading_doors(first);
	if (building)
	{
		open_entity_loading_doors(building);
		// Starts the timer of the doors just opened, so the two lines belong together.
		set_local_entity_float_value(building, FLOAT_TYPE_LOADING_DOOR_TIMER, LOADING_DOOR_OPEN_TIME);
	}
	return first;
}

// Hands force and waypoint over as parent attributes, which create_local turns into list links.
// The position is read without a test and must not be null, and the argument list has to end with
// ENTITY_ATTR_END.
entity *create_regen_entity(entity *force, entity *waypoint, int regen_type, int side, const vec3d *position, float frequency)
{
	return create_local_entity(ENTITY_TYPE_REGEN, -1, ENTITY_ATTR_PARENT, LIST_TYPE_REGEN, force, ENTITY_ATTR_PARENT,
		LIST_TYPE_CURRENT_WAYPOINT, waypoint, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, regen_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_ALIVE, 1,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)position->x, (double)position->y,
		(double)position->z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, (double)frequency, ENTITY_ATTR_END);
}

// Returns a landed, living helicopter of the type that no player holds, or null. It searches the
// special keysites of the gunship's side in a circle from a random one, so that the first keysite
// is not always favoured.
entity *find_free_gunship_of_type(int gunship_type)
{
	if (gunship_type < 0 || gunship_type > 3)
		return nullptr;
	// Types 0 and 2 belong to the blue side, 1 and 3 to the red.
	const int side = gunship_type == 0 || gunship_type == 2 ? SIDE_BLUE_FORCE : SIDE_RED_FORCE;
	const int sub_type = get_gunship_type_sub_type(gunship_type);
	entity *force = get_local_force_entity(side);
	if (!force)
		return nullptr;
	auto special = [](entity *k) { return get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_SPECIAL; };
	entity *first = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE);
	int count = 0;
	for (entity *k = first; k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		count += special(k);
	// Also keeps the modulo below from dividing by zero.
	if (count == 0)
		return nullptr;
	// a random special keysite to start from
	int skip = get_random_value() % count;
	entity *k = first;
	// Stops at the special keysite reached once the skips are used up. With three of them and a
	// skip of 1, the search takes the second, the third and then, wrapping round, the first.
	while (k && (!special(k) || skip > 0))
	{
		if (special(k))
			skip--;
		k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE);
	}
	// Counts special keysites only, so the loop ends when the full circle has been searched once,
	// however many others lie between.
	for (int searched = 0; searched < count && k;)
	{
		if (special(k))
		{
			searched++;
			for (entity *m = get_local_entity_first_child(k, LIST_TYPE_KEYSITE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_KEYSITE_MEMBER))
				if (get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(m, INT_TYPE_ALIVE) &&
					get_local_entity_int_value(m, INT_TYPE_PLAYER) == 0 && get_local_entity_int_value(m, INT_TYPE_ENTITY_SUB_TYPE) == sub_type &&
					get_local_entity_int_value(m, INT_TYPE_LANDED))
					return m;
		}
		k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE);
		if (!k)
			k = first;
	}
	return nullptr;
}

// Both hooks are optional and the result is 1 either way. The damage is reset after the switch, so
// that it follows the change of gunship.
int switch_player_to_gunship(entity *helicopter)
{
	if (entity_comms_game.set_gunship_entity)
		entity_comms_game.set_gunship_entity(helicopter);
	if (entity_comms_game.apply_dynamics_damage)
		entity_comms_game.apply_dynamics_damage(FLIGHT_DAMAGE_NONE, 0);
	return 1;
}

void overload_regen_functions(void)
{
	const int t = ENTITY_TYPE_REGEN;
	set_entity_type_data_size(t, sizeof(regen_data));
	fn_create_local_entity[t] = create_local;
	fn_destroy_local_entity[t] = destroy_local;
	install_client_server_create_functions(t);
	install_client_server_destroy_functions(t);
	install_family_of_lists<family_list_types>(t);
	// These client entries are written after the general installs above, so that they are the ones
	// that stand.
	fn_destroy_client_server_entity_family[t][COMMS_MODEL_CLIENT] = destroy_client_family;
	fn_kill_client_server_entity[t][COMMS_MODEL_CLIENT] = destroy_client_family;

	install_int_value_functions(t, {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_ALIVE, INT_TYPE_REGEN_CREATION_SUB_TYPE, INT_TYPE_SIDE},
		get_int, set_int);
	install_float_value_functions(t, {FLOAT_TYPE_FREQUENCY, FLOAT_TYPE_SLEEP}, get_float, set_float);
	// a regen is on no sector list: the position is only kept
	install_vec3d_functions(t, {VEC3D_TYPE_POSITION}, get_position_vec3d<regen_data, &regen_data::position, RG_VEC3D_FILE>,
		get_position_vec3d_ptr<regen_data, &regen_data::position, RG_VEC3D_FILE>,
		set_position_vec3d<regen_data, &regen_data::position, RG_VEC3D_FILE>);

	install_list_root<regen_data, &regen_data::member_root>(t, LIST_TYPE_MEMBER);
	install_list_link<regen_data, &regen_data::waypoint_link>(t, LIST_TYPE_CURRENT_WAYPOINT);
	install_list_link<regen_data, &regen_data::regen_link>(t, LIST_TYPE_REGEN);
	install_list_link<regen_data, &regen_data::update_link>(t, LIST_TYPE_UPDATE);

	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	// Entered for the server model, so the timer and the attempts run there and the new groups
	// have one source.
	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = update_server_regen;
	set_received_sub_type_limit(t, NUM_ENTITY_SUB_TYPE_REGENS);
}

void overload_regen_message_responses(void)
{
	const int t = ENTITY_TYPE_REGEN;
	overload_fixed_message_responses(t);
	// Entered after the shared fixed responses, so that the regen's own answer, which passes the
	// position on to its members, is the one in force.
	fn_notify_local_entity[t][SET_ENTITY_POSITION] = response_to_set_entity_position;
}
