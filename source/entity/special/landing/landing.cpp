// The landing entity type: its sites and lock masks, its four route tasks, the site
// requests with holding, landings, takeoff slots and the tower's speech.

#include "source/entity/special/landing/landing.h"

#include <algorithm>
#include <cmath>

#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"

// Runs the traffic of a keysite's landing by messages. A site request gives each member of the
// sender's group the lowest free site as its formation position, and that position modulo the
// route's slot count decides whether it lands or holds. The landed message frees the route slot
// and calls in a holding member whose slot is open; takeoff uses a separate lock with the same
// slot arithmetic. The three lock masks and the site counters are the shared state. Because slots
// and sites are worked out from the formation position, it has to stay the same between a lock and
// its unlock.
const char *entity_sub_type_landing_names[NUM_ENTITY_SUB_TYPE_LANDINGS + 1] = {"LANDING_FIXED_WING", "LANDING_HELICOPTER",
	"LANDING_GROUND", "LANDING_SEA", "NUM_ENTITY_SUB_TYPE_LANDINGS"};

namespace {

// The tower to a player's gunship on radio 1, without silences: "<callsign> <number>,
// tower", then the two phrases.
void play_air_traffic_control_speech(entity *member, int side, int callsign, int member_number_phrase, int first_phrase, int second_phrase)
{
	// The tail is a run of speech group and phrase pairs closed by -1, so an added phrase needs
	// its group in front of it and has to stand before the -1.
	play_speech_message(member, member, 1, side, SPEECH_ORIGINATOR_AIR_TRAFFIC_CONTROL, 0.0f, 1, 0.0, SPEECH_GROUP_ATC_MESSAGES, 0,
		SPEECH_GROUP_CALLSIGNS, callsign, SPEECH_GROUP_NUMBERS, member_number_phrase, SPEECH_GROUP_ATC_MESSAGES, 1,
		SPEECH_GROUP_ATC_MESSAGES, first_phrase, SPEECH_GROUP_ATC_MESSAGES, second_phrase, -1);
}


constexpr char LD_INT_FILE[] = "entity\\special\\landing\\ld_int";
constexpr char LD_VEC3D_FILE[] = "entity\\special\\landing\\ld_vec3d";

// The lock masks are one word: a site or slot number selects bit (number mod 32).
constexpr unsigned LOCK_BITS = 32;
constexpr float LANDED_GROUP_SLEEP = 300.0f;
constexpr float LOADING_DOOR_TIME = 30.0f;
// Compared with a squared distance, so the reach is the square root of 2, about 1.41 map units.
constexpr float HANGAR_SQUARED_DISTANCE = 2.0f;
constexpr float ROUTE_NODE_RANGE = 10.0f;
constexpr float MAP_CROSS_PIXELS = 24.0f;

// The tower's phrases (speech group 3).
enum
{
	TOWER_HOLD = 14,
	TOWER_HOLD_LANDING = 16,
	TOWER_HOLD_TAKEOFF = 15,
	TOWER_CLEARED = 13,
	TOWER_CLEARED_TO_LAND = 9,
	// Not a phrase of the tower's group: it is an offset into the numbers group, added to the
	// member's number. Member number 2 gives phrase 15 there.
	TOWER_MEMBER_NUMBER_PHRASE = 13,
};

// Two kinds of number index the masks: landing_lock and takeoff_lock have a bit for each route
// slot, landed_lock has one for each site. Several sites share one slot when the landing has more
// sites than its route has slots.
struct landing_data
{
	int sub_type;
	vec3d position;
	list_root route_task_root;   // LIST_TYPE_GENERIC_TASK
	list_root task_dependent_root;
	// Creation first reads a bare parent pointer from here; only the later insertion makes it a
	// real list link.
	list_link keysite_link;      // LIST_TYPE_LANDING_SITE
	int route_node;
	int reserved_sites;
	// Set to the total at creation, then moved only by the site lock and unlock messages or by a
	// direct set; changing the total does not adjust it.
	int free_sites;
	int total_sites;
	unsigned landing_lock;
	unsigned landed_lock;
	unsigned takeoff_lock;
};

landing_data *get_data(entity *en)
{
	return static_cast<landing_data *>(en->raw);
}

// The modulo keeps the shift below the width of the word, where C++ would leave the result
// undefined. Number 33 therefore selects bit 1, the same as number 1.
unsigned lock_bit(unsigned number)
{
	return 1u << (number % LOCK_BITS);
}

// A negative position counts as 0, because the conversion to unsigned would otherwise turn it into
// a huge number and pick an arbitrary slot.
unsigned get_formation_position_of(entity *member)
{
	const int p = get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION);
	return p < 0 ? 0u : (unsigned)p;
}

int get_member_player(entity *member)
{
	return get_local_entity_int_value(member, INT_TYPE_PLAYER) != 0;
}

// The type is asked first whether it has a member link at all, so a sender of a type without one
// simply has no group and is handled alone.
entity *get_member_group(entity *member)
{
	if (!get_entity_type_list_link_served(get_local_entity_type(member), LIST_TYPE_MEMBER))
		return nullptr;
	return get_local_entity_parent(member, LIST_TYPE_MEMBER);
}

entity *get_last_waypoint(entity *first)
{
	entity *last = first;
	for (entity *wp = first; wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		last = wp;
	return last;
}

// The result is at least 1, also for a null waypoint, since callers use it as a divisor.
unsigned get_slot_count_of_waypoint(entity *waypoint)
{
	const int n = waypoint ? get_formation_size(get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_FORMATION)) : 0;
	// a route without a formation still has one slot
	return n > 0 ? (unsigned)n : 1u;
}

// With 4 slots, formation position 6 maps to slot 2 and so to mask value 4. Lock and unlock both
// recompute this, so changing the position in between would clear another member's slot.
unsigned landing_slot_bit(entity *landing, entity *member)
{
	const unsigned n = (unsigned)get_landing_route_slot_count(landing, TASK_LANDING);
	return lock_bit(get_formation_position_of(member) % n);
}

unsigned takeoff_slot_bit(entity *landing, entity *member)
{
	const unsigned n = (unsigned)get_landing_route_slot_count(landing, TASK_TAKEOFF);
	return lock_bit(get_formation_position_of(member) % n);
}

entity *get_landing_keysite(landing_data *d)
{
	entity *keysite = d->keysite_link.parent;
	return keysite && get_local_entity_type(keysite) == ENTITY_TYPE_KEYSITE ? keysite : nullptr;
}

// ---- attributes ----

void set_total_sites(entity *en, int total)
{
	// The force receives only the difference: going from 4 sites to 6 adds 2, and setting the same
	// total again adds 0. Without a keysite as parent the force is not told.
	landing_data *d = get_data(en);
	// The sub type is checked first because it selects the force's category below: sub type 1
	// lands two places after ARMED_FIXED_WING.
	if (d->sub_type < 0 || d->sub_type >= NUM_ENTITY_SUB_TYPE_LANDINGS)
		report_fatal_error("LD_INT: Unknown landing site type %d", d->sub_type);
	if (entity *keysite = get_landing_keysite(d))
	{
		// the force counts its landing sites in the armed category of each class
		if (entity *force = get_local_force_entity(get_local_entity_int_value(keysite, INT_TYPE_SIDE)))
			add_force_landing_capacity(force, ARMED_FIXED_WING + 2 * d->sub_type, total - d->total_sites);
	}
	// Stored last, because the difference above needs the old total.
	d->total_sites = total;
}

int get_int(entity *en, int int_type)
{
	landing_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: return d->sub_type;
		case INT_TYPE_FREE_LANDING_SITES: return d->free_sites;
		case INT_TYPE_RESERVED_LANDING_SITES: return d->reserved_sites;
		case INT_TYPE_TOTAL_LANDING_SITES: return d->total_sites;
		case INT_TYPE_LANDING_LOCK: return (int)d->landing_lock;
		case INT_TYPE_LANDED_LOCK: return (int)d->landed_lock;
		case INT_TYPE_TAKEOFF_LOCK: return (int)d->takeoff_lock;
		// The route node can be set but not read through the int values; asking for it is a fatal
		// error.
		case INT_TYPE_ROUTE_NODE: report_fatal_error("ld_int: can't use route node");
		default: report_invalid_int_type(en, int_type, LD_INT_FILE, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	landing_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: d->sub_type = value; break;
		case INT_TYPE_FREE_LANDING_SITES: d->free_sites = value; break;
		case INT_TYPE_RESERVED_LANDING_SITES: d->reserved_sites = value; break;
		// Goes through the helper instead of a plain store so that the force's landing capacity
		// follows the total.
		case INT_TYPE_TOTAL_LANDING_SITES: set_total_sites(en, value); break;
		case INT_TYPE_LANDING_LOCK: d->landing_lock = (unsigned)value; break;
		case INT_TYPE_LANDED_LOCK: d->landed_lock = (unsigned)value; break;
		case INT_TYPE_TAKEOFF_LOCK: d->takeoff_lock = (unsigned)value; break;
		case INT_TYPE_ROUTE_NODE: d->route_node = value; break;
		default: report_invalid_int_type(en, int_type, LD_INT_FILE, __LINE__); break;
	}
}

// ---- creation and destruction ----

int get_route_movement_type(int sub_type)
{
	switch (sub_type)
	{
		case LANDING_GROUND: return MOVEMENT_TYPE_GROUND;
		case LANDING_SEA: return MOVEMENT_TYPE_SEA;
		default: return MOVEMENT_TYPE_AIR;
	}
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	landing_data *d = get_data(en);
	// A default in the middle of the map, written before the attributes so that a given position
	// replaces it.
	d->position = {middle_map_x, middle_map_y, middle_map_z};
	set_local_entity_attributes(en, attributes);
	// This and the route node search depend on the total, the position and the sub type, so they
	// have to follow the attributes.
	d->free_sites = d->total_sites;
	d->route_node = find_closest_route_node(get_route_movement_type(d->sub_type), &d->position, ROUTE_NODE_RANGE);
	// The attributes leave only the parent pointer in the link. It is saved and the link cleared,
	// so that the insertion starts from an empty link and enters the landing in the keysite's list
	// properly.
	entity *keysite = d->keysite_link.parent;
	d->keysite_link = {};
	if (keysite)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_LANDING_SITE, keysite, nullptr);
	// each at the head: the list reads landing, takeoff, landing holding, takeoff holding
	for (int task_type : {TASK_TAKEOFF_HOLDING, TASK_LANDING_HOLDING, TASK_TAKEOFF, TASK_LANDING})
		if (entity *task = create_local_landing_route_task(task_type, &d->position))
			insert_local_entity_into_parents_child_list(task, LIST_TYPE_GENERIC_TASK, en, nullptr);
	return en;
}

void destroy_local(entity *en)
{
	// Dependent tasks are only detached, and the landing leaves its keysite's list, before the
	// entity holding the list root and the link is freed. The route tasks are not handled here;
	// their list is the one named in family_list_types.
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_LANDING_SITE);
	free_local_entity(en);
}

const int family_list_types[] = {LIST_TYPE_GENERIC_TASK};

// ---- moving members between waypoints ----

void leave_current_waypoint(entity *member)
{
	if (get_entity_type_list_link_served(get_local_entity_type(member), LIST_TYPE_CURRENT_WAYPOINT))
		delete_local_entity_from_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT);
}

void join_waypoint(entity *member, entity *waypoint, int transmit_next)
{
	// Without a waypoint nothing is joined. Callers take the member off its old waypoint first, so
	// it then stands on none.
	if (!waypoint)
		return;
	insert_local_entity_into_parents_child_list(member, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
	if (transmit_next)
		transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, member, waypoint);
	// the mobile's own waypoint moves onto the one it now heads for
	if (entity_comms_game.set_entity_internal_waypoint)
		entity_comms_game.set_entity_internal_waypoint(member);
}

void play_tower_message(entity *member, int first_phrase, int second_phrase)
{
	entity *group = get_member_group(member);
	// Silent while the game is initialising, and for members without a group, as the callsign
	// comes from the group.
	if (game_status == GAME_STATUS_INITIALISING || !group || !get_member_player(member))
		return;
	play_air_traffic_control_speech(member, get_local_entity_int_value(member, INT_TYPE_SIDE),
		get_local_entity_int_value(group, INT_TYPE_GROUP_CALLSIGN),
		get_local_entity_int_value(member, INT_TYPE_GROUP_MEMBER_NUMBER) + TOWER_MEMBER_NUMBER_PHRASE, first_phrase, second_phrase);
}

// Sends a member down the landing route: a player straight to its end, a computer-flown
// member to its start with the route slot taken.
void clear_member_to_land(entity *landing, entity *member, entity *first_waypoint)
{
	// A player takes no route slot, which is why the landed message skips the unlock for players.
	// Locking one here would need a matching unlock there.
	if (get_member_player(member))
		join_waypoint(member, get_last_waypoint(first_waypoint), 1);
	else
	{
		join_waypoint(member, first_waypoint, 0);
		notify_local_entity(LOCK_LANDING_ROUTE, landing, member);
	}
}

// ---- messages ----

int response_to_site_request(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	landing_data *d = get_data(receiver);
	entity *wl = get_landing_route_first_waypoint(receiver, TASK_LANDING);
	entity *wh = get_landing_route_first_waypoint(receiver, TASK_LANDING_HOLDING);
	const unsigned n = get_slot_count_of_waypoint(wl);
	entity *group = get_member_group(sender);
	// A sender without a group is treated as a list of one: its successor is null, so the loop
	// runs once.
	entity *member = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : sender;
	while (member)
	{
		entity *next = group ? get_local_entity_child_succ(member, LIST_TYPE_MEMBER) : nullptr;
		// Each member turns one reservation into an actual site, so the reserved count falls by
		// one per member.
		notify_local_entity(UNRESERVE_LANDING_SITE, receiver, member, 1);
		// The site is locked further down in the same pass, so the next member gets another one.
		// With sites 0, 1 and 3 taken out of 6, this member gets 2 and the next gets 4.
		const int site = get_lowest_free_landing_site(d->landed_lock, d->total_sites);
		// The position has to be stored before any lock message below, because those messages
		// derive their bits from it.
		if (get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION) != site)
			set_client_server_entity_int_value(member, INT_TYPE_FORMATION_POSITION, site);
		leave_current_waypoint(member);
		// Four computer-flown members arriving at an empty landing with 4 sites and 2 slots get
		// sites 0 to 3. The first two take slots 0 and 1 and land; sites 2 and 3 map to the same
		// slots, find them locked and hold.
		if (d->landing_lock & lock_bit((unsigned)site % n))
		{
			set_client_server_entity_int_value(member, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING_HOLDING);
			join_waypoint(member, wh, get_member_player(member));
			// A holding member already owns its site; only the route slot is still missing.
			notify_local_entity(LOCK_LANDING_SITE, receiver, member);
			play_tower_message(member, TOWER_HOLD, TOWER_HOLD_LANDING);
		}
		else
		{
			set_client_server_entity_int_value(member, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING);
			clear_member_to_land(receiver, member, wl);
			notify_local_entity(LOCK_LANDING_SITE, receiver, member);
			play_tower_message(member, TOWER_CLEARED, TOWER_CLEARED_TO_LAND);
		}
		member = next;
	}
	// The group stays busy until the landed message sets it idle.
	if (group)
		set_client_server_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	return 0;
}

int response_to_lock_landing_route(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	get_data(receiver)->landing_lock |= landing_slot_bit(receiver, sender);
	return 1;
}

int response_to_unlock_landing_route(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	get_data(receiver)->landing_lock &= ~landing_slot_bit(receiver, sender);
	return 1;
}

// Setting the bit twice changes nothing, but the counter moves with each message, so site locks
// and unlocks have to come in pairs.
int response_to_lock_landing_site(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	landing_data *d = get_data(receiver);
	d->landed_lock |= lock_bit(get_formation_position_of(sender));
	d->free_sites--;
	return 1;
}

int response_to_unlock_landing_site(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	landing_data *d = get_data(receiver);
	d->landed_lock &= ~lock_bit(get_formation_position_of(sender));
	d->free_sites++;
	return 1;
}

void open_hangar_doors(landing_data *d, entity *member)
{
	entity *keysite = get_landing_keysite(d);
	entity *buildings = keysite ? get_local_entity_first_child(keysite, LIST_TYPE_GROUP) : nullptr;
	if (!buildings)
		return;
	vec3d p;
	get_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &p);
	// Only the first building in range opens; the search stops there.
	for (entity *b = get_local_entity_first_child(buildings, LIST_TYPE_MEMBER); b; b = get_local_entity_child_succ(b, LIST_TYPE_MEMBER))
	{
		vec3d q;
		get_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &q);
		const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
		if (dx * dx + dy * dy + dz * dz <= HANGAR_SQUARED_DISTANCE)
		{
			open_entity_loading_doors(b);
			set_local_entity_float_value(b, FLOAT_TYPE_LOADING_DOOR_TIMER, LOADING_DOOR_TIME);
			return;
		}
	}
}

int response_to_lock_takeoff_route(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	landing_data *d = get_data(receiver);
	const unsigned bit = takeoff_slot_bit(receiver, sender);
	// The return value is the answer to the sender: 0 means the slot is taken and nothing changed,
	// 1 means it now holds the slot. A sender that asks again while holding it also gets 0.
	if (d->takeoff_lock & bit)
	{
		play_tower_message(sender, TOWER_HOLD, TOWER_HOLD_TAKEOFF);
		return 0;
	}
	d->takeoff_lock |= bit;
	open_hangar_doors(d, sender);
	return 1;
}

int response_to_unlock_takeoff_route(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	get_data(receiver)->takeoff_lock &= ~takeoff_slot_bit(receiver, sender);
	return 1;
}

int response_to_reserve(int, entity *receiver, entity *, entity_argument_reader *args)
{
	get_data(receiver)->reserved_sites += read_entity_argument_int(args);
	return 1;
}

int response_to_unreserve(int, entity *receiver, entity *, entity_argument_reader *args)
{
	get_data(receiver)->reserved_sites -= read_entity_argument_int(args);
	return 1;
}

void set_group_landed(entity *group)
{
	if (!group)
		return;
	set_local_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_IDLE);
	set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, LANDED_GROUP_SLEEP);
}

// The group is landed once every member of it stands on the waypoint.
void set_group_landed_when_all_stand_on(entity *group, entity *waypoint)
{
	if (!group || !waypoint)
		return;
	int count = 0;
	// Members of different groups can stand on the same waypoint, so only those of this group are
	// counted.
	for (entity *m = get_local_entity_first_child(waypoint, LIST_TYPE_CURRENT_WAYPOINT); m; m = get_local_entity_child_succ(m, LIST_TYPE_CURRENT_WAYPOINT))
		if (get_member_group(m) == group)
			count++;
	if (count == get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT))
		set_group_landed(group);
}

// Searches the holding route in waypoint order and skips members whose own slot is still locked.
// If slot 0 of 2 has just opened, a member at position 3 is passed over and one at position 2 is
// called.
entity *find_next_holding_member(entity *landing, entity *holding)
{
	const landing_data *d = get_data(landing);
	for (entity *wp = holding; wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		for (entity *n = get_local_entity_first_child(wp, LIST_TYPE_CURRENT_WAYPOINT); n;
			 n = get_local_entity_child_succ(n, LIST_TYPE_CURRENT_WAYPOINT))
			if (!(d->landing_lock & landing_slot_bit(landing, n)))
				return n;
	return nullptr;
}

int response_to_landed(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	entity *wl = get_landing_route_first_waypoint(receiver, TASK_LANDING);
	entity *wh = get_landing_route_first_waypoint(receiver, TASK_LANDING_HOLDING);
	// The slot has to be open before the search below, or members holding for that same slot would
	// be passed over. The lander's site stays locked; only UNLOCK_LANDING_SITE gives it back.
	if (!get_member_player(sender))
		notify_local_entity(UNLOCK_LANDING_ROUTE, receiver, sender);
	if (wl)
		clear_waypoint_route_member_flags(wl, sender);

	entity *next = find_next_holding_member(receiver, wh);
	if (!next)
	{
		set_group_landed(get_member_group(sender));
		return 1;
	}
	clear_waypoint_route_member_flags(wh, next);
	// The old waypoint is left before the landing route is joined, since both use the same list
	// link.
	leave_current_waypoint(next);
	clear_member_to_land(receiver, next, wl);
	set_client_server_entity_int_value(next, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING);
	// Both group checks below count members on the waypoint where the lander stands. If it has
	// none, this is null and the checks do nothing.
	entity *landed_at = get_entity_type_list_link_served(get_local_entity_type(sender), LIST_TYPE_CURRENT_WAYPOINT)
		? get_local_entity_parent(sender, LIST_TYPE_CURRENT_WAYPOINT)
		: nullptr;
	entity *next_group = get_member_group(next);
	set_group_landed_when_all_stand_on(next_group, landed_at);
	// the lander's own group too: with another group's aircraft called in after it, a
	// group whose last member just landed would otherwise stay busy for good
	if (entity *group = get_member_group(sender); group != next_group)
		set_group_landed_when_all_stand_on(group, landed_at);
	return 1;
}

int response_to_taken_off(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	if (entity *wp = get_landing_route_first_waypoint(receiver, TASK_TAKEOFF))
		clear_waypoint_route_member_flags(wp, sender);
	// Only the slot is opened; unlike after a landing, no waiting member is called from here.
	notify_local_entity(UNLOCK_TAKEOFF_ROUTE, receiver, sender);
	return 1;
}

}  // namespace

// There is no failure value: a full landing of 4 sites returns 4, one past its last site, and a
// landing without sites returns 0. At most 32 sites are searched, the width of the mask.
int get_lowest_free_landing_site(unsigned landed_lock, int total_sites)
{
	const int searched = total_sites < (int)LOCK_BITS ? total_sites : (int)LOCK_BITS;
	for (int i = 0; i < searched; i++)
		if (!(landed_lock & lock_bit((unsigned)i)))
			return i;
	return total_sites > 0 ? total_sites : 0;
}

entity *get_keysite_landing_entity(entity *keysite, int landing_type)
{
	for (entity *l = get_local_entity_first_child(keysite, LIST_TYPE_LANDING_SITE); l; l = get_local_entity_child_succ(l, LIST_TYPE_LANDING_SITE))
		if (get_local_entity_type(l) == ENTITY_TYPE_LANDING && get_local_entity_int_value(l, INT_TYPE_ENTITY_SUB_TYPE) == landing_type)
			return l;
	return nullptr;
}

// Accepts null and entities of other types, so the result of get_keysite_landing_entity can be
// passed straight in.
entity *get_landing_route_task(entity *landing, int task_type)
{
	if (!landing || get_local_entity_type(landing) != ENTITY_TYPE_LANDING)
		return nullptr;
	for (entity *t = get_local_entity_first_child(landing, LIST_TYPE_GENERIC_TASK); t; t = get_local_entity_child_succ(t, LIST_TYPE_GENERIC_TASK))
		if (get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE) == task_type)
			return t;
	return nullptr;
}

entity *get_landing_route_first_waypoint(entity *landing, int task_type)
{
	entity *task = get_landing_route_task(landing, task_type);
	return task ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT) : nullptr;
}

int get_landing_route_slot_count(entity *landing, int task_type)
{
	entity *first = get_landing_route_first_waypoint(landing, task_type);
	// a takeoff route's slots are the places at its end
	if (task_type == TASK_TAKEOFF || task_type == TASK_TAKEOFF_HOLDING)
		first = first ? get_last_waypoint(first) : nullptr;
	return (int)get_slot_count_of_waypoint(first);
}

// Despite the name this tests the route slot that the member's position maps to, not its site;
// landed_lock is not consulted.
int check_member_landing_site_free(entity *landing, entity *member)
{
	return ((unsigned)get_local_entity_int_value(landing, INT_TYPE_LANDING_LOCK) & landing_slot_bit(landing, member)) ? 0 : 1;
}

// Only looks. The LOCK_TAKEOFF_ROUTE message is what takes the slot, opens the hangar doors or
// plays the hold call.
int check_member_takeoff_site_free(entity *landing, entity *member)
{
	return ((unsigned)get_local_entity_int_value(landing, INT_TYPE_TAKEOFF_LOCK) & takeoff_slot_bit(landing, member)) ? 0 : 1;
}

unsigned get_landing_free_sites_mask(entity *landing)
{
	const unsigned n = (unsigned)get_landing_route_slot_count(landing, TASK_LANDING);
	// Three slots give mask 7; with slot 1 locked the result is 5. From 32 slots on, the full word
	// is used, because shifting by 32 is undefined.
	const unsigned all = n >= LOCK_BITS ? ~0u : (1u << n) - 1u;
	return all & ~(unsigned)get_local_entity_int_value(landing, INT_TYPE_LANDING_LOCK);
}

void play_landing_tower_speech(entity *member)
{
	entity *group = get_member_group(member);
	if (!group || !get_member_player(member))
		return;
	vec3d position, wind;
	get_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &position);
	const float w = get_session_wind_velocity(&position, &wind);
	const int mode = get_weather_mode_at_position(&position);
	int a, b;
	// The weather mode decides first. Mode 2 has a fixed pair, mode 3 picks by wind alone, and the
	// other modes combine the wind with a random bit: wind 0.5 with the bit set gives phrases 8
	// and 2, wind 0.1 with it clear gives 8 and 3.
	if (mode == 2)
		a = 13, b = 7;
	else if (mode == 3)
		a = 8, b = w < 0.25f ? 6 : 4;
	else
	{
		const int random_bit = get_random_value() & 1;
		if (w < 0.25f)
		{
			if (random_bit)
				a = 13, b = 7;
			else
				a = 8, b = 3;
		}
		else if (random_bit)
			a = 8, b = 2;
		else
			a = 13, b = 7;
	}
	play_air_traffic_control_speech(member, get_local_entity_int_value(member, INT_TYPE_SIDE),
		get_local_entity_int_value(group, INT_TYPE_GROUP_CALLSIGN),
		get_local_entity_int_value(member, INT_TYPE_GROUP_MEMBER_NUMBER) + TOWER_MEMBER_NUMBER_PHRASE, a, b);
}

namespace {

// A yellow cross at the landing: a unit one, grown to stay 24 pixels wide at any zoom,
// so that its arms show past the symbol of the keysite it mostly stands on.
void draw_landing_on_map(entity *en)
{
	environment_2d *env = get_2d_active_environment();
	if (!env)
		return;
	const vec3d &p = get_data(en)->position;
	float x1, y1, x2, y2;
	// Two points one map unit apart on x are projected to measure the current zoom.
	get_2d_screen_position(p.x, p.z, &x1, &y1);
	get_2d_screen_position(p.x + 1.0f, p.z, &x2, &y2);
	const float pixels_per_unit = std::fabs(x2 - x1);
	// At 0.01 pixels per unit the cross is scaled to 2400 units; at 48 the quotient is 0.5 and the
	// size stays 1. A zero zoom also gives 1, avoiding the division.
	const float size = pixels_per_unit > 0.0f ? std::max(1.0f, MAP_CROSS_PIXELS / pixels_per_unit) : 1.0f;
	reset_2d_object_transform(env);
	set_2d_object_scale(env, size, size);
	set_2d_object_position(env, p.x, p.z);
	draw_2d_unit_cross(make_colour(255, 255, 0, 255));
	// Leaves the shared 2D transform neutral, so that the next drawing does not inherit this scale
	// and position.
	reset_2d_object_transform(env);
}

}  // namespace

void overload_landing_functions(void)
{
	const int t = ENTITY_TYPE_LANDING;
	set_entity_type_data_size(t, sizeof(landing_data));
	fn_create_local_entity[t] = create_local;
	fn_destroy_local_entity[t] = destroy_local;
	fn_draw_local_entity_on_map[t] = draw_landing_on_map;
	install_client_server_create_functions(t);
	install_client_server_destroy_functions(t);
	install_family_of_lists<family_list_types>(t);

	// Each type listed here needs its case in get_int and set_int, otherwise the call ends in the
	// invalid type report.
	install_int_value_functions(t, {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_FREE_LANDING_SITES, INT_TYPE_RESERVED_LANDING_SITES,
		INT_TYPE_TOTAL_LANDING_SITES, INT_TYPE_LANDING_LOCK, INT_TYPE_LANDED_LOCK, INT_TYPE_TAKEOFF_LOCK, INT_TYPE_ROUTE_NODE}, get_int, set_int);
	install_vec3d_functions(t, {VEC3D_TYPE_POSITION}, get_position_vec3d<landing_data, &landing_data::position, LD_VEC3D_FILE>,
		get_position_vec3d_ptr<landing_data, &landing_data::position, LD_VEC3D_FILE>,
		set_position_vec3d<landing_data, &landing_data::position, LD_VEC3D_FILE>);

	install_list_root<landing_data, &landing_data::route_task_root>(t, LIST_TYPE_GENERIC_TASK);
	install_list_root<landing_data, &landing_data::task_dependent_root>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_link<landing_data, &landing_data::keysite_link>(t, LIST_TYPE_LANDING_SITE);

	// The server update and the pack and unpack functions are deliberately empty bodies: a landing
	// does no work per update and changes through messages and value sets.
	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = [](entity *) {};
	fn_pack_local_entity_data[t] = [](entity *, int) {};
	fn_unpack_local_entity_data[t] = [](entity *, int, int) {};
	set_received_sub_type_limit(t, NUM_ENTITY_SUB_TYPE_LANDINGS);
}

void overload_landing_message_responses(void)
{
	const int t = ENTITY_TYPE_LANDING;
	entity_message_response *row = fn_notify_local_entity[t];
	row[LANDING_SITE_REQUEST] = response_to_site_request;
	row[LOCK_LANDING_ROUTE] = response_to_lock_landing_route;
	row[UNLOCK_LANDING_ROUTE] = response_to_unlock_landing_route;
	row[LOCK_LANDING_SITE] = response_to_lock_landing_site;
	row[UNLOCK_LANDING_SITE] = response_to_unlock_landing_site;
	row[LOCK_TAKEOFF_ROUTE] = response_to_lock_takeoff_route;
	row[UNLOCK_TAKEOFF_ROUTE] = response_to_unlock_takeoff_route;
	row[RESERVE_LANDING_SITE] = response_to_reserve;
	row[UNRESERVE_LANDING_SITE] = response_to_unreserve;
	// A terminated task is taken to mean that the sender has landed; this is what frees its slot
	// and calls in the next holder.
	row[TASK_TERMINATED] = response_to_landed;
	row[WAYPOINT_TAKEN_OFF_REACHED] = response_to_taken_off;
	// Moving a landing also passes the move to its route tasks, the children named by the template
	// argument.
	row[SET_ENTITY_POSITION] = response_to_set_entity_position_with_children<LIST_TYPE_GENERIC_TASK>;
}
