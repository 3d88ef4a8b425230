// The group entity type: its database, callsigns, attributes, lists, creation,
// destruction, kill, packing and member bookkeeping.

#include "source/entity/special/group/group.h"

#include "engine/system/fatal.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/force/high_level_access.h"
#include "source/entity/special/group/group_behaviour.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_pack_rows.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/planner_access.h"

// Plugs groups into the entity system by filling the per-type function tables, so callers reach
// this code through entity calls and messages rather than directly. Each group's changing state is
// a group_data block behind the entity, while figures fixed by its sub type are looked up in
// group_database. A group hangs in one owner list and at most one session registry, and
// registry_linked remembers which registry holds the link. Creation applies attributes before it
// links, and destruction unlinks before it frees. Link and unlink messages from members keep the
// member count, the player flag and the owning keysite's strength in step. The saved game and join
// streams share field tables between packer and unpacker, so both sides change together.
const char *entity_sub_type_group_names[NUM_ENTITY_SUB_TYPE_GROUPS + 1] = {"GROUP_ATTACK_ASSAULT_HELICOPTER", "GROUP_ATTACK_HELICOPTER",
	"GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER", "GROUP_MARINE_ASSAULT_HELICOPTER", "GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER",
	"GROUP_RECON_ATTACK_HELICOPTER", "GROUP_CARRIER_BORNE_ATTACK_AIRCRAFT", "GROUP_CARRIER_BORNE_INTERCEPTOR",
	"GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT", "GROUP_MULTI_ROLE_FIGHTER", "GROUP_ANTI_AIRCRAFT", "GROUP_ARMOURED_PERSONNEL_CARRIER",
	"GROUP_FUEL_TANKER", "GROUP_INFANTRY_FIGHTING_VEHICLE", "GROUP_LIGHT_4X4_VEHICLE", "GROUP_MAIN_BATTLE_TANK",
	"GROUP_PRIMARY_FRONTLINE", "GROUP_SCOUT_CAR", "GROUP_SECONDARY_FRONTLINE", "GROUP_SELF_PROPELLED_ARTILLERY",
	"GROUP_SELF_PROPELLED_AAA", "GROUP_SELF_PROPELLED_MLRS", "GROUP_SELF_PROPELLED_SAM", "GROUP_UTILITY_TRUCK", "GROUP_INFANTRY",
	"GROUP_ASSAULT_SHIP", "GROUP_FRIGATE", "GROUP_LANDING_CRAFT", "GROUP_BUILDINGS", "NUM_ENTITY_SUB_TYPE_GROUPS"};

// Indexed by the stored callsign number. The last entry only names the end of the list and is not
// handed out as a callsign, because both the counter in create_local and the check in get_string
// stop short of it.
const char *group_callsign_names[NUM_GROUP_CALLSIGNS + 1] = {"Vampire", "Phantom", "Razorback", "Darkhorse", "Snowball", "Tiger Shark",
	"Cheetah", "Dragon", "Swamp Fox", "Ghostrider", "Freelancer", "Comet", "Sundown", "Bulldog", "Hawk", "Cougar", "Firebird", "Viking",
	"Phoenix", "Eagle", "Panther", "Warrior", "Cowboy", "Juggernaut", "Hunter", "Renegade", "Wolfpack", "Goose", "Warlord", "Lancer",
	"Gladiator", "Wildcat", "Hellcat", "Charger", "Vigilante", "Archer", "Gator", "Cobra", "Fireball", "Bloodhound", "Maniac",
	"Spectrum", "Kestrel", "Jester", "Firefox", "Tallowmere", "Striker", "Patriot", "Rattlesnake", "Condor", "NUM_GROUP_CALLSIGNS"};

namespace {

// The landing sub types the members use.
enum
{
	GL_FIXED_WING = LANDING_FIXED_WING,
	GL_HELICOPTER = LANDING_HELICOPTER,
	GL_GROUND = LANDING_GROUND,
	GL_SEA = LANDING_SEA,
};

}  // namespace

// The rows must stand in the order of the group sub types, because get_record and
// get_group_default_member_type index the table directly with the sub type. The two member types
// in a row are the blue one and then the other side's, and the single float is the rearming time.
// Creation does not copy the registry list type from here; a group's own list type comes from its
// attributes.
const group_data_record group_database[NUM_ENTITY_SUB_TYPE_GROUPS] = {
	{"Attack/Assault Helicopters", "ATKA", LIST_TYPE_AIR_REGISTRY, GL_HELICOPTER, ENTITY_TYPE_HELICOPTER, AIRCRAFT_UH60_BLACK_HAWK,
		AIRCRAFT_MI24D_HIND, 0.0f, 8, 0, {3, 7, 4, 1, 5, 8, 7}},
	{"Attack Helicopters", "ATK", LIST_TYPE_AIR_REGISTRY, GL_HELICOPTER, ENTITY_TYPE_HELICOPTER, AIRCRAFT_AH64D_FALXON_LONGBOW,
		AIRCRAFT_MI28N_DRASK_B, 0.0f, 8, 0, {3, 8, 3, 1, 4, 7, 6}},
	{"Heavy-Lift Transport Helicopters", "HEVL", LIST_TYPE_AIR_REGISTRY, GL_HELICOPTER, ENTITY_TYPE_HELICOPTER, AIRCRAFT_CH47D_CHINOOK,
		AIRCRAFT_MI6_HOOK, 0.0f, 0, 7, {2, 0, 0, 1, 1, 2, 9}},
	{"Marine Assault Helicopters", "MASST", LIST_TYPE_AIR_REGISTRY, GL_HELICOPTER, ENTITY_TYPE_HELICOPTER, AIRCRAFT_CH46E_SEA_KNIGHT,
		AIRCRAFT_KA29_HELIX_B, 0.0f, 8, 0, {3, 6, 3, 1, 3, 6, 6}},
	{"Medium-Lift Transport Helicopters", "MEDLT", LIST_TYPE_AIR_REGISTRY, GL_HELICOPTER, ENTITY_TYPE_HELICOPTER,
		AIRCRAFT_CH3_JOLLY_GREEN_GIANT, AIRCRAFT_MI17_HIP, 0.0f, 0, 5, {3, 0, 0, 1, 2, 2, 8}},
	{"Recon/Attack Helicopters", "RATK", LIST_TYPE_AIR_REGISTRY, GL_HELICOPTER, ENTITY_TYPE_HELICOPTER, AIRCRAFT_RAH66_TALVENOR,
		AIRCRAFT_KA52_QUESSA_B, 0.0f, 8, 0, {3, 4, 3, 1, 4, 8, 7}},
	{"Carrier-Borne Attack Aircraft", "CBATK", LIST_TYPE_AIR_REGISTRY, GL_FIXED_WING, ENTITY_TYPE_FIXED_WING, AIRCRAFT_AV8B_HARRIER,
		AIRCRAFT_YAK41_FREESTYLE, 0.0f, 8, 0, {4, 7, 4, 1, 8, 4, 7}},
	{"Carrier-Borne Interceptors", "CBINT", LIST_TYPE_AIR_REGISTRY, GL_FIXED_WING, ENTITY_TYPE_FIXED_WING, AIRCRAFT_FA18_HORNET,
		AIRCRAFT_SU33_FLANKER, 0.0f, 8, 0, {4, 6, 4, 1, 9, 4, 7}},
	{"Close Air Support Aircraft", "CASA", LIST_TYPE_AIR_REGISTRY, GL_FIXED_WING, ENTITY_TYPE_FIXED_WING, AIRCRAFT_A10A_THUNDERBOLT,
		AIRCRAFT_SU25_FROGFOOT, 0.0f, 8, 0, {3, 6, 4, 1, 5, 6, 6}},
	{"Multi-Role Fighters", "MRL", LIST_TYPE_AIR_REGISTRY, GL_FIXED_WING, ENTITY_TYPE_FIXED_WING, AIRCRAFT_F16_FIGHTING_FALCON,
		AIRCRAFT_MIG29_FULCRUM, 0.0f, 8, 0, {3, 8, 4, 1, 9, 4, 7}},
	{"Anti-Aircraft", "AA", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_M48A1_CHAPARRAL, VEHICLE_SA13_GOPHER, 600.0f,
		12, 0, {5, 5, 5, 2, 0, 0, 0}},
	{"Armoured Personnel Carriers", "APC", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M113A2, VEHICLE_BTR80, 600.0f,
		8, 0, {5, 2, 1, 2, 1, 3, 3}},
	{"Fuel Tankers", "FUEL", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M978_HEMTT, VEHICLE_URAL_FUEL_TANKER, 0.0f, 0,
		5, {1, 0, 0, 2, 1, 3, 5}},
	{"Infantry Fighting Vehicles", "IFV", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M2A2_BRADLEY, VEHICLE_BMP2,
		600.0f, 8, 0, {4, 3, 2, 2, 1, 3, 4}},
	{"Light 4x4 Vehicles", "LGHT", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M998_HUMVEE, VEHICLE_UAZ469B, 600.0f, 0,
		2, {2, 0, 0, 2, 1, 3, 5}},
	{"Main Battle Tanks", "MBT", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, VEHICLE_T80U, 600.0f, 8, 0,
		{5, 5, 3, 2, 1, 3, 4}},
	{"Primary Frontline", "1st", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, VEHICLE_T80U, 600.0f, 9, 0,
		{5, 5, 3, 2, 1, 3, 4}},
	{"Scout Cars", "SCT", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1025_HUMVEE, VEHICLE_BRDM2, 600.0f, 0, 0,
		{1, 1, 1, 2, 1, 3, 3}},
	{"Secondary Frontline", "2nd", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, VEHICLE_T80U, 600.0f, 9,
		0, {4, 5, 3, 2, 1, 3, 4}},
	{"Self-Propelled Artillery", "SPART", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M109A2, VEHICLE_2S19, 600.0f, 9,
		0, {3, 3, 8, 2, 1, 3, 3}},
	{"Self-Propelled AAA", "SPAAA", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_M163_VULCAN, VEHICLE_SA19_GRISON,
		600.0f, 8, 0, {4, 3, 3, 2, 1, 3, 3}},
	{"Self-Propelled MLRS", "SPMLRS", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M270_MLRS, VEHICLE_BM21_GRAD,
		600.0f, 8, 0, {5, 3, 9, 2, 1, 3, 3}},
	{"Self-Propelled SAMs", "SPSAMS", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_M48A1_CHAPARRAL, VEHICLE_SA13_GOPHER,
		600.0f, 8, 0, {5, 3, 5, 2, 1, 3, 3}},
	{"Utility Trucks", "UTIL", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M923A1_BIG_FOOT_COVERED, VEHICLE_URAL_4320,
		600.0f, 0, 5, {2, 0, 0, 2, 1, 3, 7}},
	{"Infantry", "INF", LIST_TYPE_GROUND_REGISTRY, GL_GROUND, ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_US_INFANTRY_SAM_STANDING,
		VEHICLE_CIS_INFANTRY_SAM_STANDING, 600.0f, 12, 0, {2, 6, 3, 2, 0, 0, 0}},
	{"Assault Ships", "ASSS", LIST_TYPE_SEA_REGISTRY, GL_SEA, ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_TARAWA_CLASS, VEHICLE_KIEV_CLASS, 600.0f, 8, 5,
		{8, 6, 4, 3, 1, 2, 8}},
	{"Frigates", "FRGT", LIST_TYPE_SEA_REGISTRY, GL_SEA, ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_OLIVER_HAZARD_PERRY_CLASS, VEHICLE_KRIVAK_II_CLASS,
		600.0f, 8, 0, {8, 5, 5, 3, 1, 2, 9}},
	{"Landing craft", "LDC", LIST_TYPE_SEA_REGISTRY, GL_SEA, ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_LCAC, VEHICLE_AIST_CLASS, 600.0f, 0, 9,
		{5, 0, 0, 3, 1, 2, 9}},
	{"Buildings", "BLD", 0, GL_GROUND, ENTITY_TYPE_SITE, 1, 1, 0.0f, 0, 0, {0, 0, 0, 0, 0, 0, 0}},
};

namespace {

// These names go with __LINE__ to the invalid type reports, so that a report points at the
// accessor that met the unknown type.
constexpr char GP_INT_FILE[] = "entity\\special\\group\\gp_int";
constexpr char GP_FLOAT_FILE[] = "entity\\special\\group\\gp_float";
constexpr char GP_STR_FILE[] = "entity\\special\\group\\gp_str";
constexpr char GP_VEC3D_FILE[] = "entity\\special\\group\\gp_vec3d";

// The number the next locally created group takes, shared by both sides. It lives outside the
// entities, so destroying a group does not give its callsign back.
int group_callsign_counter;

// The block behind entity::raw, whose size overload_group_functions registers. The bit widths
// noted beside the fields are not enforced by the plain ints; the masks in set_int and the widths
// in the packing tables keep them, and the two must agree.
struct group_data
{
	// Index into group_database, or -1 from allocation until the creator's attributes set it. Code
	// that may run in between has to go through get_record.
	int sub_type;
	list_root member_root;
	list_root task_dependent_root;
	list_root task_stack_root;
	list_link task_dependent_link;
	// Serves two list types, so a group can be in a session-wide or a local owner list but not in
	// both; owner_list_type tells which.
	list_link group_link;      // LIST_TYPE_GROUP or LIST_TYPE_LOCAL_GROUP
	list_link registry_link;   // whichever registry the list type names
	int registry_linked;       // the registry the link is on (the list type may be set apart)
	// Its parent doubles as the test for being on the update list, both in set_float and when a
	// saved game is packed.
	list_link update_link;
	vec3d position;
	float sleep;
	float ammo_supply_level;
	float fuel_supply_level;
	int awaiting_supply;
	// state word 1
	int alive;       // 1 bit
	int engage_enemy;   // 1
	int callsign;    // 8
	int losses;      // 10
	int kills;       // 10
	int group_mode;  // 2
	// state word 2
	int list_type;     // 6
	int member_count;  // 6
	int multiplayer;   // 1
	int route_node;    // 10
	int side;          // 2
	// A letter from 'A' to 'Z' made from the entity index. It repeats every 26 indexes, so it
	// tells groups apart for a reader but cannot serve as a key.
	int unique_id;
	int verbose_operational_state;   // 6
};

group_data *get_data(entity *en)
{
	return static_cast<group_data *>(en->raw);
}

// Returns null for a sub type outside the table, which includes the -1 a new group starts with.
// Callers test for that and fall back to zero or an empty string.
const group_data_record *get_record(group_data *d)
{
	if (d->sub_type < 0 || d->sub_type >= NUM_ENTITY_SUB_TYPE_GROUPS)
		return nullptr;
	return &group_database[d->sub_type];
}

// An unknown sub type reads as having no flags, so such a group counts as neither local only nor
// frontline and does not engage by default.
int get_record_flags(group_data *d)
{
	const group_data_record *r = get_record(d);
	return r ? r->flags : 0;
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	group_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE: return d->alive;
		case INT_TYPE_AWAITING_SUPPLY: return d->awaiting_supply;
		case INT_TYPE_DEFAULT_ENGAGE_ENEMY: return (get_record_flags(d) & GROUP_FLAG_DEFAULT_ENGAGE_ENEMY) ? 1 : 0;
		case INT_TYPE_ENGAGE_ENEMY: return d->engage_enemy;
		case INT_TYPE_ENTITY_SUB_TYPE: return d->sub_type;
		// Gives the masked flag bits themselves, not 0 or 1 like the flag cases around it, so
		// compare the result with zero or with the frontline flags.
		case INT_TYPE_FRONTLINE_FLAG: return get_record_flags(d) & GROUP_FLAG_FRONTLINE_MASK;
		case INT_TYPE_GROUP_CALLSIGN: return d->callsign;
		case INT_TYPE_GROUP_KILLS: return d->kills;
		case INT_TYPE_GROUP_LOSSES: return d->losses;
		case INT_TYPE_GROUP_MODE: return d->group_mode;
		case INT_TYPE_LIST_TYPE: return d->list_type;
		case INT_TYPE_LOCAL_ONLY_GROUP: return (get_record_flags(d) & GROUP_FLAG_LOCAL_ONLY) ? 1 : 0;
		case INT_TYPE_MEMBER_COUNT: return d->member_count;
		case INT_TYPE_MOVEMENT_TYPE:
		{
			const group_data_record *r = get_record(d);
			return r ? r->suitability[MOVEMENT_TYPE] : 0;
		}
		case INT_TYPE_MULTIPLAYER_GROUP: return d->multiplayer;
		case INT_TYPE_ROUTE_NODE: return d->route_node;
		case INT_TYPE_SIDE: return d->side;
		case INT_TYPE_UNIQUE_ID: return d->unique_id;
		case INT_TYPE_VERBOSE_OPERATIONAL_STATE: return d->verbose_operational_state;
		default: report_invalid_int_type(en, int_type, GP_INT_FILE, __LINE__); return 0;
	}
}

// Most values are cut to the width of their field, so one that is too large wraps instead of
// stopping at the top: 1024 losses are stored as 0, and a side of 5 becomes 1. Sub type, supply
// request and unique id are stored whole. Nothing is relinked here, whichever value changes.
void set_int(entity *en, int int_type, int value)
{
	group_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE: d->alive = value & 1; break;
		case INT_TYPE_AWAITING_SUPPLY: d->awaiting_supply = value; break;
		case INT_TYPE_ENGAGE_ENEMY: d->engage_enemy = value & 1; break;
		case INT_TYPE_ENTITY_SUB_TYPE: d->sub_type = value; break;
		case INT_TYPE_GROUP_CALLSIGN: d->callsign = value & 0xff; break;
		case INT_TYPE_GROUP_KILLS: d->kills = value & 0x3ff; break;
		case INT_TYPE_GROUP_LOSSES: d->losses = value & 0x3ff; break;
		case INT_TYPE_GROUP_MODE: d->group_mode = value & 3; break;
		case INT_TYPE_LIST_TYPE: d->list_type = value & 0x3f; break;
		case INT_TYPE_MEMBER_COUNT: d->member_count = value & 0x3f; break;
		case INT_TYPE_MULTIPLAYER_GROUP: d->multiplayer = value & 1; break;
		case INT_TYPE_ROUTE_NODE: d->route_node = value & 0x3ff; break;
		case INT_TYPE_SIDE: d->side = value & 3; break;
		case INT_TYPE_UNIQUE_ID: d->unique_id = value; break;
		case INT_TYPE_VERBOSE_OPERATIONAL_STATE: d->verbose_operational_state = value & 0x3f; break;
		default: report_invalid_int_type(en, int_type, GP_INT_FILE, __LINE__); break;
	}
}

// Used for both reading and writing, so a stored float added here becomes known to the getter and
// the setter together. Null means that the group has no such field.
float *get_float_field(group_data *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_AMMO_SUPPLY_LEVEL: return &d->ammo_supply_level;
		case FLOAT_TYPE_FUEL_SUPPLY_LEVEL: return &d->fuel_supply_level;
		case FLOAT_TYPE_SLEEP: return &d->sleep;
		default: return nullptr;
	}
}

float get_float(entity *en, int float_type)
{
	group_data *d = get_data(en);
	// Handled ahead of the field lookup because the rearming time belongs to the sub type's
	// record. It has no field in the group, and writing it ends in the invalid type report.
	if (float_type == FLOAT_TYPE_REARMING_TIME)
	{
		const group_data_record *r = get_record(d);
		return r ? r->rearming_time : 0.0f;
	}
	if (float *field = get_float_field(d, float_type))
		return *field;
	report_invalid_float_type(en, float_type, GP_FLOAT_FILE, __LINE__);
	return 0.0f;
}

void set_raw_float(entity *en, int float_type, float value)
{
	if (float *field = get_float_field(get_data(en), float_type))
		*field = value;
	else
		report_invalid_float_type(en, float_type, GP_FLOAT_FILE, __LINE__);
}

// The store comes first, then any nonzero sleep puts the group on the update list unless it is
// already there; the parent test prevents a second insertion on the same link. Setting sleep to
// 0.0 only stores the value and does not take the group off the list. Without an update entity the
// sleep is kept but the group is not linked.
void set_float(entity *en, int float_type, float value)
{
	set_raw_float(en, float_type, value);
	// a group given time to wait is timed by the update list
	if (float_type == FLOAT_TYPE_SLEEP && value != 0.0f && !get_data(en)->update_link.parent)
	{
		if (entity *update = get_update_entity())
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	}
}

const char *get_string(entity *en, int string_type)
{
	group_data *d = get_data(en);
	const group_data_record *r = get_record(d);
	switch (string_type)
	{
		case STRING_TYPE_FULL_NAME: return r ? r->full_name : "";
		case STRING_TYPE_GROUP_SHORT_NAME: return r ? r->short_name : "";
		// The callsign field is eight bits wide and can hold numbers up to 255, far more than
		// there are names, so a set or unpacked value has to be checked before it indexes the
		// table.
		case STRING_TYPE_GROUP_CALLSIGN: return d->callsign < NUM_GROUP_CALLSIGNS ? group_callsign_names[d->callsign] : "";
		default: report_invalid_string_type(en, string_type, GP_STR_FILE, __LINE__); return "";
	}
}

// ---- creation, destruction and kill ----

int registry_list(int list_type)
{
	// A list type of 0, as on the Buildings row, is no registry, so join_registry leaves such a
	// group unlinked.
	return list_type == LIST_TYPE_AIR_REGISTRY || list_type == LIST_TYPE_GROUND_REGISTRY || list_type == LIST_TYPE_SEA_REGISTRY ||
		list_type == LIST_TYPE_FREE_REGISTRY;
}

// The list type's setter does not move the group, so the group leaves the registry it
// joined, whatever its list type says now.
void join_registry(entity *en, group_data *d)
{
	// The four registries share one link, so the group must have left its old registry before this
	// is called. The registry is recorded only when the insertion is made; without a session, or
	// with a list type that is no registry, nothing changes.
	if (registry_list(d->list_type) && session_entity)
	{
		insert_local_entity_into_parents_child_list(en, d->list_type, session_entity, nullptr);
		d->registry_linked = d->list_type;
	}
}

// Goes by the recorded registry. If a group joined the air registry and its list type was later
// set to the free one, it is still taken out of the air registry. Clearing the record makes a
// second call do nothing.
void leave_registry(entity *en, group_data *d)
{
	if (d->registry_linked)
		delete_local_entity_from_parents_child_list(en, d->registry_linked);
	d->registry_linked = 0;
}

int local_only(group_data *d)
{
	return (get_record_flags(d) & GROUP_FLAG_LOCAL_ONLY) != 0;
}

// Worked out from the sub type each time, not remembered. While a group is linked, its sub type
// must therefore not change between a local only kind and another, or destroy_local would name a
// different list from the one that was joined.
int owner_list_type(group_data *d)
{
	return local_only(d) ? LIST_TYPE_LOCAL_GROUP : LIST_TYPE_GROUP;
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	group_data *d = get_data(en);
	// These defaults have to be in place before the attributes are applied, so that whatever the
	// creator passes replaces them.
	d->sub_type = -1;
	d->alive = 1;
	d->group_mode = GROUP_MODE_IDLE;
	d->list_type = 0;
	// Stands for a side that was not given. It is the one the parent test below looks for, so a
	// creator who passes 3 also gets the parent's side.
	d->side = 3;
	d->callsign = group_callsign_counter;
	// Moves on even when the attributes then give the group another callsign. With the fifty names
	// above, 49 is followed by 0, so two living groups can carry the same callsign.
	group_callsign_counter = (group_callsign_counter + 1) % NUM_GROUP_CALLSIGNS;
	set_local_entity_attributes(en, attributes);

	// Set after the attributes, so a creator cannot choose it. Index 28 gives 28 % 26 = 2 and so
	// 'C', the same letter as index 2.
	d->unique_id = 'A' + get_local_entity_index(en) % 26;
	// one link serves both owner lists: the list the creator named is the parent
	entity *parent = d->group_link.parent;
	entity *pred = d->group_link.child_pred;
	// Parent and predecessor were copied out above, and the link is emptied so that the insertion
	// below starts from an unlinked group. The list it then joins follows from the sub type,
	// whichever of the two owner lists the creator named.
	d->group_link = {};
	if (d->side == 3 && parent)
		d->side = get_local_entity_int_value(parent, INT_TYPE_SIDE) & 3;
	// Needs the sub type and so comes after the attributes, which means that an engage value among
	// them is overwritten by the sub type's default.
	d->engage_enemy = (get_record_flags(d) & GROUP_FLAG_DEFAULT_ENGAGE_ENEMY) ? 1 : 0;
	if (parent)
		insert_local_entity_into_parents_child_list(en, owner_list_type(d), parent, pred);
	join_registry(en, d);
	return en;
}

void terminate_tasks(entity *en, int list_type, int reason, int tasks_only)
{
	entity *task = get_local_entity_first_child(en, list_type);
	while (task)
	{
		// The successor is fetched before the message goes out, because a task that is told to
		// terminate may leave this list and its link could no longer be followed.
		entity *next = get_local_entity_child_succ(task, list_type);
		// Groups themselves can be linked in task dependent lists, as their own link shows, so
		// entries there are not necessarily tasks. With tasks_only set, other entities are passed
		// over and get no message.
		if (!tasks_only || get_local_entity_type(task) == ENTITY_TYPE_TASK)
			notify_local_entity(TASK_TERMINATED, task, en, reason);
		task = next;
	}
}

void destroy_local(entity *en)
{
	group_data *d = get_data(en);
	// The group leaves the lists it is a child of and drops its children while the entity and its
	// data still exist. The dependent tasks are told before they are unlinked, since the walk
	// needs the list whole, and only on the server. Planner and high level code are made to forget
	// the group before the memory goes, so free_local_entity has to stay last.
	leave_registry(en, d);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, owner_list_type(d));
	if (get_comms_model() == COMMS_MODEL_SERVER)
		terminate_tasks(en, LIST_TYPE_TASK_DEPENDENT, TASK_TERMINATED_OBJECTIVE_MESSAGE, 1);
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	unlink_local_entity_children(en, LIST_TYPE_TASK_STACK);
	get_planner_functions().forget_planner_group(en);
	forget_high_level_frontline_group(en);
	free_local_entity(en);
}

// The child lists that are destroyed along with a group, for both the local and the server family
// functions. Tasks are not in it, so they are not destroyed as family.
const int family_list_types[] = {LIST_TYPE_MEMBER};

// A killed group stays an entity and stays in its owner list; only its working ties are cut. On
// the server both task lists are ended, the stack without regard to entity type. The group then
// moves to the free registry, or to none if it is local only, and is dropped from planning.
void kill_local(entity *en)
{
	group_data *d = get_data(en);
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	set_local_entity_int_value(en, INT_TYPE_GROUP_KILLS, 0);
	set_local_entity_int_value(en, INT_TYPE_GROUP_LOSSES, 0);
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		terminate_tasks(en, LIST_TYPE_TASK_STACK, TASK_TERMINATED_GROUP_DESTROYED, 0);
		terminate_tasks(en, LIST_TYPE_TASK_DEPENDENT, TASK_TERMINATED_OBJECTIVE_MESSAGE, 1);
	}
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	leave_registry(en, d);
	if (local_only(d))
		d->list_type = 0;
	else
	{
		d->list_type = LIST_TYPE_FREE_REGISTRY;
		join_registry(en, d);
	}
	get_planner_functions().forget_planner_group(en);
	forget_high_level_frontline_group(en);
}

// ---- packing ----

int packed(group_data *d)
{
	// Local only groups stay out of the streams, and so do groups owned by a keysite. A group with
	// no owner, or with an owner of another type, is packed.
	if (local_only(d))
		return 0;
	entity *owner = d->group_link.parent;
	return !(owner && get_local_entity_type(owner) == ENTITY_TYPE_KEYSITE);
}

// The group's state in the streams it travels in: a saved game carries all of it, a
// join the figures a client shows (and the list type, which a saved game carries
// before the registry link). Values read keep their fields' widths.
enum
{
	GROUP_STREAM_SAVED = 1,
	GROUP_STREAM_JOIN = 2,
};

constexpr unsigned SAVED = GROUP_STREAM_SAVED, JOIN = GROUP_STREAM_JOIN, BOTH = GROUP_STREAM_SAVED | GROUP_STREAM_JOIN;

// Its lists come first, then (in a saved game) the list type and the registry link.
const packed_field<group_data> group_head_rows[] = {
	packed_int(INT_TYPE_ENTITY_SUB_TYPE, &group_data::sub_type, BOTH),
	packed_list_root(LIST_TYPE_MEMBER, &group_data::member_root, 0, BOTH),
	packed_list_root(LIST_TYPE_TASK_DEPENDENT, &group_data::task_dependent_root, 1, BOTH),
	packed_list_root(LIST_TYPE_TASK_STACK, &group_data::task_stack_root, 1, BOTH),
	packed_list_link(LIST_TYPE_TASK_DEPENDENT, &group_data::task_dependent_link, 1, SAVED),
	packed_list_link(LIST_TYPE_GROUP, &group_data::group_link, 0, BOTH),
};

// The row order is the stream's layout, and the same table drives packing and unpacking. Moving a
// row, or changing its width or stream mask, alters the format, and data written earlier would be
// read wrongly. The widths match the masks in set_int: a member count has six bits and so runs
// from 0 to 63.
const packed_field<group_data> group_state_rows[] = {
	packed_vec3d(VEC3D_TYPE_POSITION, &group_data::position, SAVED),
	packed_float(FLOAT_TYPE_SLEEP, &group_data::sleep, SAVED),
	packed_int(INT_TYPE_ALIVE, &group_data::alive, BOTH, 1),
	packed_int(INT_TYPE_GROUP_CALLSIGN, &group_data::callsign, BOTH, 8),
	packed_int(INT_TYPE_GROUP_KILLS, &group_data::kills, BOTH, 10),
	packed_int(INT_TYPE_GROUP_LOSSES, &group_data::losses, BOTH, 10),
	packed_int(INT_TYPE_LIST_TYPE, &group_data::list_type, JOIN, 6),
	packed_int(INT_TYPE_GROUP_MODE, &group_data::group_mode, SAVED, 2),
	packed_int(INT_TYPE_MEMBER_COUNT, &group_data::member_count, BOTH, 6),
	packed_int(INT_TYPE_VERBOSE_OPERATIONAL_STATE, &group_data::verbose_operational_state, BOTH, 6),
	packed_int(INT_TYPE_ENGAGE_ENEMY, &group_data::engage_enemy, SAVED, 1),
	packed_int(INT_TYPE_ROUTE_NODE, &group_data::route_node, SAVED, 10),
	packed_int(INT_TYPE_SIDE, &group_data::side, BOTH, 2),
};

unsigned group_stream(int pack_mode)
{
	// Every mode but the join counts as a saved game. The packer has turned other modes away
	// before it asks, while the unpacker relies on being called with one of the two.
	return pack_mode == PACK_MODE_JOIN_TRANSFER ? GROUP_STREAM_JOIN : GROUP_STREAM_SAVED;
}

void pack_local_data(entity *en, int pack_mode)
{
	group_data *d = get_data(en);
	if ((pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER) || !packed(d))
		return;
	// The entity type and its pointer open the record. The unpacker below is handed the type as an
	// argument, so it does not read it again.
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	const unsigned stream = group_stream(pack_mode);
	pack_fields(en, d, group_head_rows, stream);
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
	{
		pack_fields(en, d, group_state_rows, stream);
		return;
	}
	pack_int_value(en, INT_TYPE_LIST_TYPE, d->list_type);
	// The link is written only for a nonzero list type. The unpacker makes the same test on the
	// value it has just read, and the two conditions must stay alike or the fields after them
	// shift.
	if (d->list_type != 0)
		pack_list_link(en, d->list_type, &d->registry_link);
	pack_fields(en, d, group_state_rows, stream);
	// The update link itself is not carried. This flag says whether there was one, and the
	// unpacker inserts the group afresh.
	pack_int_value(en, INT_TYPE_VALID, d->update_link.parent ? 1 : 0);
}

// Reads in exactly the order pack_local_data writes. A failed allocation or an impossible list
// type is signalled through the buffer overflow flag, since there is no return value.
void unpack_local_data(entity *, int type, int pack_mode)
{
	entity *en = allocate_unpacked_local_entity(type, pack_mode);
	if (!en)
	{
		set_unpack_buffer_overflow();
		return;
	}
	group_data *d = get_data(en);
	const unsigned stream = group_stream(pack_mode);
	unpack_fields(en, d, group_head_rows, stream);
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
	{
		unpack_fields(en, d, group_state_rows, stream);
		d->unique_id = 'A' + get_local_entity_index(en) % 26;
		// no packer of ours names a list that is no registry
		if (d->list_type != 0 && !registry_list(d->list_type))
			set_unpack_buffer_overflow();
		return;
	}
	d->list_type = unpack_int_value(en, INT_TYPE_LIST_TYPE) & 0x3f;
	if (d->list_type != 0)
	{
		// a list type no registry has cannot be followed by its link
		if (!registry_list(d->list_type))
		{
			set_unpack_buffer_overflow();
			return;
		}
		// The link comes straight from the stream and join_registry is not called, so the registry
		// has to be recorded by hand on the next line. Otherwise leave_registry would later find
		// nothing to undo.
		unpack_list_link(en, d->list_type, &d->registry_link);
		d->registry_linked = d->list_type;
	}
	unpack_fields(en, d, group_state_rows, stream);
	d->unique_id = 'A' + get_local_entity_index(en) % 26;
	// The flag is read first, so it is consumed from the stream in either case. The overflow test
	// then keeps a group with broken data off the update list.
	if (unpack_int_value(en, INT_TYPE_VALID) && !get_unpack_buffer_overflow())
	{
		if (entity *update = get_update_entity())
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	}
}

// ---- member bookkeeping ----

entity *get_keysite_owner(entity *group)
{
	entity *owner = get_data(group)->group_link.parent;
	return owner && get_local_entity_type(owner) == ENTITY_TYPE_KEYSITE ? owner : nullptr;
}

// The first argument names the list the child joined. Children of the task lists send the same
// message and must not be counted. Returns 1 whether or not the link was a member's.
int response_to_link_child(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) != LIST_TYPE_MEMBER)
		return 1;
	group_data *d = get_data(receiver);
	// Held to six bits, so a 64th member would turn the count from 63 back to 0.
	d->member_count = (d->member_count + 1) & 0x3f;
	if (get_local_entity_int_value(sender, INT_TYPE_PLAYER) != 0)
		d->multiplayer = 1;
	if (entity *keysite = get_keysite_owner(receiver))
		add_keysite_strength_for_object(sender, keysite);
	return 1;
}

// Undoes what the link response did, so the two must stay paired for each member; an extra unlink
// at a count of 0 would give 63.
int response_to_unlink_child(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) != LIST_TYPE_MEMBER)
		return 1;
	group_data *d = get_data(receiver);
	d->member_count = (d->member_count - 1) & 0x3f;
	// One flag cannot tell how many players are left, so it is cleared and worked out again from
	// the members. The leaving one is skipped because it may still be in the list when its message
	// arrives.
	d->multiplayer = 0;
	for (entity *m = d->member_root.first_child; m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		if (m != sender && get_local_entity_int_value(m, INT_TYPE_PLAYER) != 0)
			d->multiplayer = 1;
	if (entity *keysite = get_keysite_owner(receiver))
		remove_keysite_strength_for_object(sender, keysite);
	return 1;
}

// Moves only the group's own point; the members are not touched. A null position is accepted and
// changes nothing.
int response_to_set_entity_position(int, entity *receiver, entity *, entity_argument_reader *args)
{
	const vec3d *position = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	if (position)
		set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, position);
	return 1;
}

}  // namespace

int get_group_callsign_counter(void)
{
	return group_callsign_counter;
}

int get_group_default_member_type(int group_sub_type, int side)
{
	if (group_sub_type < 0 || group_sub_type >= NUM_ENTITY_SUB_TYPE_GROUPS)
		return -1;
	const group_data_record &r = group_database[group_sub_type];
	// Any side other than blue gets the second member type. For main battle tanks blue gives the
	// M1A2 and every other value the T80U. A sub type outside the table gives -1, which callers
	// must check.
	return side == SIDE_BLUE_FORCE ? r.blue_member_sub_type : r.red_member_sub_type;
}

void overload_group_functions(void)
{
	const int t = ENTITY_TYPE_GROUP;
	set_entity_type_data_size(t, sizeof(group_data));
	fn_create_local_entity[t] = create_local;
	fn_destroy_local_entity[t] = destroy_local;
	fn_destroy_local_entity_family[t] = destroy_local_family_of_lists<family_list_types>;
	fn_kill_local_entity[t] = kill_local;
	install_client_server_create_functions(t);
	install_client_server_destroy_functions(t);
	fn_destroy_client_server_entity_family[t][COMMS_MODEL_SERVER] = destroy_server_family_of_lists<family_list_types>;

	install_int_value_functions(t, {INT_TYPE_ALIVE, INT_TYPE_AWAITING_SUPPLY, INT_TYPE_ENGAGE_ENEMY, INT_TYPE_ENTITY_SUB_TYPE,
		INT_TYPE_GROUP_CALLSIGN, INT_TYPE_GROUP_KILLS, INT_TYPE_GROUP_LOSSES, INT_TYPE_GROUP_MODE, INT_TYPE_LIST_TYPE,
		INT_TYPE_MEMBER_COUNT, INT_TYPE_MULTIPLAYER_GROUP, INT_TYPE_ROUTE_NODE, INT_TYPE_SIDE, INT_TYPE_UNIQUE_ID,
		INT_TYPE_VERBOSE_OPERATIONAL_STATE}, get_int, set_int);
	// These are worked out from the sub type's record and have no field to write, so only a getter
	// is installed.
	for (int i : {INT_TYPE_DEFAULT_ENGAGE_ENEMY, INT_TYPE_FRONTLINE_FLAG, INT_TYPE_LOCAL_ONLY_GROUP, INT_TYPE_MOVEMENT_TYPE})
		fn_get_local_entity_int_value[t][i] = get_int;

	install_float_value_functions(t, {FLOAT_TYPE_AMMO_SUPPLY_LEVEL, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, FLOAT_TYPE_SLEEP},
		get_float, set_raw_float);
	// Placed after the general installation so that sleep ends up with the setter that also joins
	// the update list, while the supply levels keep the plain store.
	fn_set_local_entity_float_value[t][FLOAT_TYPE_SLEEP] = set_float;
	fn_get_local_entity_float_value[t][FLOAT_TYPE_REARMING_TIME] = get_float;

	for (int s : {STRING_TYPE_FULL_NAME, STRING_TYPE_GROUP_SHORT_NAME, STRING_TYPE_GROUP_CALLSIGN})
		fn_get_local_entity_string[t][s] = get_string;

	install_vec3d_functions(t, {VEC3D_TYPE_POSITION}, get_position_vec3d<group_data, &group_data::position, GP_VEC3D_FILE>,
		get_position_vec3d_ptr<group_data, &group_data::position, GP_VEC3D_FILE>,
		set_position_vec3d<group_data, &group_data::position, GP_VEC3D_FILE>);

	install_list_root<group_data, &group_data::member_root>(t, LIST_TYPE_MEMBER);
	install_list_root<group_data, &group_data::task_dependent_root>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_root<group_data, &group_data::task_stack_root>(t, LIST_TYPE_TASK_STACK);
	install_list_link<group_data, &group_data::task_dependent_link>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_link<group_data, &group_data::group_link>(t, LIST_TYPE_GROUP);
	install_list_link<group_data, &group_data::group_link>(t, LIST_TYPE_LOCAL_GROUP);
	// All four registry list types lead to the same link. That is why a group can be in only one
	// registry at a time, and why changing registry means leaving first.
	for (int l : {LIST_TYPE_AIR_REGISTRY, LIST_TYPE_GROUND_REGISTRY, LIST_TYPE_SEA_REGISTRY, LIST_TYPE_FREE_REGISTRY})
		install_list_link<group_data, &group_data::registry_link>(t, l);
	install_list_link<group_data, &group_data::update_link>(t, LIST_TYPE_UPDATE);

	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	// Bounds the sub types accepted from received data to the rows of group_database.
	set_received_sub_type_limit(t, NUM_ENTITY_SUB_TYPE_GROUPS);
	overload_group_behaviour_functions();
}

// The way to change a group's registry, as opposed to setting its list type, which leaves the link
// where it is. The group leaves the recorded registry first, since the new one needs the same
// link. Given a list type that is no registry, it ends up in none but still stores the value.
void move_local_group_registry(entity *group, int list_type)
{
	group_data *d = get_data(group);
	leave_registry(group, d);
	d->list_type = list_type & 0x3f;
	join_registry(group, d);
}

// Kept apart from overload_group_functions, so both must have run before groups are used; without
// these responses, linking a member would not update the group's count.
void overload_group_message_responses(void)
{
	const int t = ENTITY_TYPE_GROUP;
	fn_notify_local_entity[t][LINK_CHILD] = response_to_link_child;
	fn_notify_local_entity[t][UNLINK_CHILD] = response_to_unlink_child;
	fn_notify_local_entity[t][SET_ENTITY_POSITION] = response_to_set_entity_position;
	overload_group_behaviour_message_responses();
}
