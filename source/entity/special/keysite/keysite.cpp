// The keysite entity type: its database, attributes, lists, creation and destruction,
// the supply cycle with its cargo boxes, the usable states, the frontline FARPs, the
// sector importance, the planner symbol and the keysite block of the session stream.

#include "source/entity/special/keysite/keysite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"
#include "engine/ui/env2d.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "source/misc/map_symbols.h"

// Indexed directly by keysite sub type in get_record, so the order of the rows must follow the sub
// type enumeration. Moving a row gives its rates, radius and flags to another kind of keysite.
const keysite_data_record keysite_database[NUM_ENTITY_SUB_TYPE_KEYSITES] = {
	{"Airbase", 1358, 1358, 0, 0, 0.9f, 1.0f, 0, 1.0f, 0.3f, 50000.0f, 0},
	{"Ammo Dump", 1358, 1358, 0, 0, 0.1f, 0.1f, 0, 0.2f, 0.3f, 0.0f, 0},
	{"Anchorage", 1358, 1358, 0, 0, 0.5f, 0.4f, 0, 1.0f, 0.3f, 0.0f, 0},
	{"Factory", 1358, 1358, 0, 0, 0.9f, 0.1f, 0, 0.2f, 0.3f, 0.0f, 0},
	{"FARP", 1358, 1358, 0, 0, -0.05f, -0.03f, 0, 0.4f, 0.3f, 20000.0f, 3},
	{"Military Base", 1358, 1358, 0, 0, -0.2f, -0.2f, 0, 1.0f, 0.3f, 40000.0f, 0},
	{"Port", 1358, 1358, 0, 0, 0.1f, 0.1f, 0, 0.2f, 0.3f, 20000.0f, 0},
	{"Power Station", 1358, 1358, 0, 0, 0.0f, 1.0f, 0, 0.0f, 0.3f, 0.0f, 2},
	{"Oil Rig", 1358, 1358, 0, 0, 0.1f, 1.0f, 0, 0.0f, 0.3f, 0.0f, 2},
	{"Road Node", 1358, 1358, 0, 0, 0.0f, 0.0f, 0, 0.0f, 0.3f, 0.0f, 2},
	{"SAM AAA", 1358, 1358, 0, 0, 0.0f, 0.0f, 0, 0.0f, 0.3f, 0.0f, 2},
	{nullptr, 1358, 1358, 0, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0},
};

namespace {

constexpr char KS_INT_FILE[] = "entity\\special\\keysite\\ks_int";
constexpr char KS_FLOAT_FILE[] = "entity\\special\\keysite\\ks_float";
constexpr char KS_STR_FILE[] = "entity\\special\\keysite\\ks_str";
constexpr char KS_VEC3D_FILE[] = "entity\\special\\keysite\\ks_vec3d";

// Includes the terminator, so a name keeps at most 255 characters.
constexpr int KEYSITE_NAME_SIZE = 256;
// How far the keysite's importance reaches, and how far FARPs look for the front.
constexpr int IMPORTANCE_SECTOR_RANGE = 6;
// Counted in sectors to both sides of the FARP's own, so 6 searches a square of 13 by 13 sectors
// and the 8 below one of 17 by 17.
constexpr int FARP_FRONTLINE_RANGE = 6;
constexpr int FARP_CAPTURE_RANGE = 8;

// The private data of one keysite, reached through the entity's raw pointer. The list roots head
// the keysite's own children; the list links tie it into the lists of its parents. The fields of
// the state word are plain ints here, and set_int cuts them to the widths noted beside them.
struct keysite_data
{
	int sub_type;
	vec3d position;
	list_root air_task_root;
	list_root assigned_air_task_root;
	list_root completed_air_task_root;
	list_root keysite_member_root;
	list_root cargo_root;
	list_root task_dependent_root;
	list_root group_root;
	list_root landing_site_root;
	list_link force_link;
	list_link movement_dependent_link;
	list_link sector_link;
	list_link update_link;
	float strength;
	float maximum_strength;
	// Seconds left until the next supply cycle, counted down in update_server.
	float sleep;
	float ammo_supply_level;
	float fuel_supply_level;
	// One bit for each supply type, 1 for ammo and 2 for fuel. While a bit is set,
	// update_keysite_supply_cargo sends the force no further low supply message for that type.
	int awaiting_supply;
	char name[KEYSITE_NAME_SIZE];
	// the state word
	int object_index;    // 11 bits
	int landing_types;   // 4
	int alive;           // 1
	int in_use;          // 1
	int usable_state;    // 3
	int side;            // 2
};

// The cast checks nothing, so the entity must be known to be a keysite. Where a list mixes entity
// types, as the sector list does, the type is tested first.
keysite_data *get_data(entity *en)
{
	return static_cast<keysite_data *>(en->raw);
}

// Gives an all-zero record for a sub type outside the table, since set_int stores the sub type
// unchecked. Such a keysite has no supply change, no importance and no minimum efficiency, and the
// callers need no null test.
const keysite_data_record *get_record(keysite_data *d)
{
	static const keysite_data_record none = {};
	if (d->sub_type < 0 || d->sub_type >= NUM_ENTITY_SUB_TYPE_KEYSITES)
		return &none;
	return &keysite_database[d->sub_type];
}

// A side that is not blue, neutral included, gets blue as its opposite.
int get_other_side(int side)
{
	return side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
}

// The cast cuts toward zero: 2.5 sector sides give sector 2, but -0.5 gives 0 and not -1, so a
// position just off the low edge counts as the first sector.
int get_sector_coordinate(float value)
{
	return (int)(value / (float)world_sector_side);
}

// Strength as a share of the maximum: 30 of 40 gives 0.75. A keysite to which no object has added
// strength has a maximum of 0 and counts as fully efficient, which avoids the division and keeps
// it from being closed as inefficient.
float get_efficiency(keysite_data *d)
{
	if (d->maximum_strength <= 0.0f)
		return 1.0f;
	return d->strength / d->maximum_strength;
}

// ---- the planner symbol ----

float symbol_blink_timer = 1.0f;
// Raised by set_keysite_symbol_frame_flag and taken down by the first icon lookup after it.
// However many keysites are looked up in between, the shared blink timer moves by one delta_time.
int symbol_frame_flag;

// The icon numbers of one keysite kind for one side, one for each condition get_symbol_icon tells
// apart.
struct symbol_row
{
	int supplied, low, player_here, tasks;
};

// Picks the planner icon by priority: the blinking player marker, then waiting air tasks, then the
// supply condition. The answer is 0 for a keysite that is dead, out of use or on neither the blue
// nor the red side. It also advances the blink timer, so a plain read of the icon attribute can
// have that effect too.
int get_symbol_icon(entity *en)
{
	if (symbol_frame_flag)
	{
		symbol_frame_flag = 0;
		symbol_blink_timer -= delta_time;
		if (symbol_blink_timer <= 0.0f)
			symbol_blink_timer = 1.0f;
	}
	keysite_data *d = get_data(en);
	if (!d->alive || !d->in_use || (d->side != SIDE_BLUE_FORCE && d->side != SIDE_RED_FORCE))
		return 0;
	const int blue = d->side == SIDE_BLUE_FORCE;
	symbol_row row;
	// Three kinds have a full row of icons. The others return one icon for their side at once,
	// whatever their supplies or tasks.
	switch (d->sub_type)
	{
		case KEYSITE_AIRBASE: row = blue ? symbol_row{400, 414, 396, 399} : symbol_row{431, 445, 427, 430}; break;
		case KEYSITE_ANCHORAGE: row = blue ? symbol_row{402, 415, 397, 403} : symbol_row{433, 446, 428, 434}; break;
		case KEYSITE_FARP: row = blue ? symbol_row{391, 413, 395, 393} : symbol_row{422, 444, 426, 424}; break;
		default: return blue ? 389 : 420;
	}
	entity *gunship = entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
	// The timer runs from 1 second down to 0 and starts again, so the player's keysite shows this
	// marker during the second half of that time and its ordinary icon during the first.
	if (gunship && get_local_entity_parent(gunship, LIST_TYPE_KEYSITE_MEMBER) == en && symbol_blink_timer <= 0.5f)
		return row.player_here;
	// Tasks are shown while there is no gunship; once the player has one, the icon falls through
	// to the supply condition.
	if (!gunship && d->air_task_root.first_child)
		return row.tasks;
	const int supplied = d->ammo_supply_level != 0.0f && d->fuel_supply_level != 0.0f && get_efficiency(d) >= get_record(d)->minimum_efficiency;
	return supplied ? row.supplied : row.low;
}

// Its symbol with the circle its radio reaches, in use and alive only.
void draw_keysite_on_map(entity *en)
{
	keysite_data *d = get_data(en);
	if (!d->alive || !d->in_use)
		return;
	if (environment_2d *env = get_2d_active_environment())
		reset_2d_object_transform(env);
	float sx, sy;
	get_2d_screen_position(d->position.x, d->position.z, &sx, &sy);
	draw_map_symbol_at_screen(get_symbol_icon(en), sx, sy);
	// The circle is given the map position and a radius in the same units, while the symbol above
	// needed the position converted to the screen first.
	draw_2d_circle(d->position.x, d->position.z, get_record(d)->comms_radius, make_colour(0, 0, 0, 255));
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	keysite_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_2D_SYMBOL_ICON: return get_symbol_icon(en);
		case INT_TYPE_ALIGN_WITH_TERRAIN: return (get_record(d)->flags & KEYSITE_FLAG_ALIGN_WITH_TERRAIN) ? 1 : 0;
		case INT_TYPE_ALIVE: return d->alive;
		case INT_TYPE_AWAITING_SUPPLY: return d->awaiting_supply;
		case INT_TYPE_ENTITY_SUB_TYPE: return d->sub_type;
		case INT_TYPE_IN_USE: return d->in_use;
		case INT_TYPE_KEYSITE_USABLE_STATE: return d->usable_state;
		case INT_TYPE_LANDING_TYPES: return d->landing_types;
		case INT_TYPE_OBJECT_INDEX: return d->object_index;
		case INT_TYPE_SIDE: return d->side;
		case INT_TYPE_TEMPORARY_KEYSITE: return (get_record(d)->flags & KEYSITE_FLAG_TEMPORARY) ? 1 : 0;
		default: report_invalid_int_type(en, int_type, KS_INT_FILE, __LINE__); return 0;
	}
}

// Stores the value and does nothing else. A caller that changes the in use flag must also call
// update_keysite_sector_importance, and a new side does not move the keysite to another force's
// list. The masks cut values that are too wide: an object index of 2048 becomes 0.
void set_int(entity *en, int int_type, int value)
{
	keysite_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE: d->alive = value & 1; break;
		case INT_TYPE_AWAITING_SUPPLY: d->awaiting_supply = value; break;
		case INT_TYPE_ENTITY_SUB_TYPE: d->sub_type = value; break;
		case INT_TYPE_IN_USE: d->in_use = value & 1; break;
		case INT_TYPE_KEYSITE_USABLE_STATE: d->usable_state = value & 7; break;
		case INT_TYPE_LANDING_TYPES: d->landing_types = value & 0xf; break;
		case INT_TYPE_OBJECT_INDEX: d->object_index = value & 0x7ff; break;
		case INT_TYPE_SIDE: d->side = value & 3; break;
		default: report_invalid_int_type(en, int_type, KS_INT_FILE, __LINE__); break;
	}
}

// The one place that ties a stored float type to its field. get_float reads through it and the
// setters installed in overload_keysite_functions write through it, so a new stored float needs
// its case here. Null means that the type is not a stored one.
float *get_float_field(keysite_data *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_AMMO_SUPPLY_LEVEL: return &d->ammo_supply_level;
		case FLOAT_TYPE_FUEL_SUPPLY_LEVEL: return &d->fuel_supply_level;
		case FLOAT_TYPE_KEYSITE_STRENGTH: return &d->strength;
		case FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH: return &d->maximum_strength;
		case FLOAT_TYPE_SLEEP: return &d->sleep;
		default: return nullptr;
	}
}

// Values from the type's record and the computed efficiency come first, then the stored fields. A
// type found in neither is reported and reads as 0.
float get_float(entity *en, int float_type)
{
	keysite_data *d = get_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_COMMS_RADIUS: return get_record(d)->comms_radius;
		case FLOAT_TYPE_KEYSITE_IMPORTANCE: return get_record(d)->importance;
		case FLOAT_TYPE_MINIMUM_EFFICIENCY: return get_record(d)->minimum_efficiency;
		case FLOAT_TYPE_EFFICIENCY: return get_efficiency(d);
		default: break;
	}
	if (float *field = get_float_field(d, float_type))
		return *field;
	report_invalid_float_type(en, float_type, KS_FLOAT_FILE, __LINE__);
	return 0.0f;
}

const char *get_string(entity *en, int string_type)
{
	if (string_type == STRING_TYPE_KEYSITE_NAME)
		return get_data(en)->name;
	report_invalid_string_type(en, string_type, KS_STR_FILE, __LINE__);
	return "";
}

// A null text stores an empty name.
void set_string(entity *en, int string_type, const char *text)
{
	if (string_type != STRING_TYPE_KEYSITE_NAME)
	{
		report_invalid_string_type(en, string_type, KS_STR_FILE, __LINE__);
		return;
	}
	// names come from files and the wire: always cut to the buffer and terminated
	keysite_data *d = get_data(en);
	std::snprintf(d->name, sizeof d->name, "%s", text ? text : "");
}

// Stores the position and keeps the sector list in step with it, so that a search through the
// sectors still finds the keysite after a move.
void set_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
	{
		report_invalid_vec3d_type(en, vec3d_type, KS_VEC3D_FILE, __LINE__);
		return;
	}
	keysite_data *d = get_data(en);
	// Must be worked out before the position is overwritten, as it compares the old sector with
	// the new one. A move inside one sector leaves the lists alone.
	const int moved = get_sector_coordinate(d->position.x) != get_sector_coordinate(value->x) ||
		get_sector_coordinate(d->position.z) != get_sector_coordinate(value->z);
	d->position = *value;
	// A keysite not yet in a sector list, as during its creation, gets its position stored without
	// relinking; create_local links it later.
	if (moved && d->sector_link.parent)
	{
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, get_local_sector_entity(&d->position), nullptr);
	}
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	keysite_data *d = get_data(en);
	// A default that the attributes may replace, which is why it is set before them. Entity index
	// 1234 gives "KEYSITE 34", so two keysites can share a default name.
	std::snprintf(d->name, sizeof d->name, "KEYSITE %d", get_local_entity_index(en) % 100);
	d->position = {middle_map_x, middle_map_y, middle_map_z};
	d->alive = 1;
	d->usable_state = KEYSITE_USABLE_COMPLETE;
	set_local_entity_attributes(en, attributes);

	update_keysite_supply_cargo(en, d->ammo_supply_level, KEYSITE_SUPPLY_AMMO, KEYSITE_CARGO_UNIT);
	update_keysite_supply_cargo(en, d->fuel_supply_level, KEYSITE_SUPPLY_FUEL, KEYSITE_CARGO_UNIT);
	// The attributes have left the force and the predecessor in the link without entering the
	// keysite in the list. Both are copied out and the link is cleared, so that the insertion
	// starts from an unlinked keysite and keeps its place after the predecessor.
	entity *force = d->force_link.parent;
	entity *pred = d->force_link.child_pred;
	d->force_link = {};
	if (force)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_KEYSITE_FORCE, force, pred);
	// Needs the final position, so it comes after the attributes.
	entity *sector = get_local_sector_entity(&d->position);
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	set_local_entity_int_value(sector, INT_TYPE_KEYSITE_COUNT, get_local_entity_int_value(sector, INT_TYPE_KEYSITE_COUNT) + 1);
	// A keysite created out of use adds nothing yet; its importance is added when it is taken into
	// use.
	if (d->in_use)
		update_keysite_sector_importance(en, 1);
	// The buildings group hangs under the keysite's group list. Groups there are the step by which
	// reduce_keysite_strength_for_object gets from an object to its keysite.
	create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, en, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		d->position.x, d->position.y, d->position.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, GROUP_BUILDINGS, ENTITY_ATTR_END);
	return en;
}

// Takes the keysite out of its parents' lists before freeing it, so that none of them keeps a
// pointer to freed memory. Entities that depend on it through a task are unlinked and not
// destroyed.
void destroy_local(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_KEYSITE_FORCE);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MOVEMENT_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

// The child lists handed to install_family_of_lists. The task dependents are left out, since
// destroy_local just unlinks them.
const int family_list_types[] = {LIST_TYPE_AIR_TASK, LIST_TYPE_ASSIGNED_AIR_TASK, LIST_TYPE_COMPLETED_AIR_TASK, LIST_TYPE_KEYSITE_MEMBER,
	LIST_TYPE_CARGO, LIST_TYPE_LANDING_SITE, LIST_TYPE_GROUP};

// ---- the update: the supply cycle and the usable states ----

int landings_quiet(entity *en)
{
	// Any reserved place or any of the three locks on any landing site means traffic. A keysite
	// without landing sites is quiet from the start.
	for (entity *l = get_local_entity_first_child(en, LIST_TYPE_LANDING_SITE); l; l = get_local_entity_child_succ(l, LIST_TYPE_LANDING_SITE))
	{
		if (get_local_entity_int_value(l, INT_TYPE_RESERVED_LANDING_SITES) != 0 || get_local_entity_int_value(l, INT_TYPE_LANDING_LOCK) != 0 ||
			get_local_entity_int_value(l, INT_TYPE_LANDED_LOCK) != 0 || get_local_entity_int_value(l, INT_TYPE_TAKEOFF_LOCK) != 0)
			return 0;
	}
	return 1;
}

// Leaves a keysite that already has a force where it is, and one whose side has no force entity
// stays unattached.
void join_side_force(entity *en, keysite_data *d)
{
	if (d->force_link.parent)
		return;
	if (entity *force = get_local_force_entity(d->side))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_KEYSITE_FORCE, force, nullptr);
}

// Runs one step of the state machine per supply cycle. A keysite in use that falls below its
// minimum efficiency goes from complete to destroying in one cycle, to destroyed in a later one
// once its landings are quiet, and in the cycle after that back to complete as a vacant site. So
// at least three cycles pass before it is offered to a force.
void update_usable_state(entity *en, keysite_data *d)
{
	switch (d->usable_state)
	{
		case KEYSITE_USABLE_DESTROYED:
		{
			// back as a vacant site: the side holding its sector may come for it
			set_local_entity_int_value(en, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_COMPLETE);
			// The state is stored before the force is told, so a change the force makes to it
			// while handling the message is not overwritten here.
			entity *sector = get_local_sector_entity(&d->position);
			if (entity *force = get_local_force_entity(get_local_entity_int_value(sector, INT_TYPE_SIDE)))
				notify_local_entity(FORCE_VACANT_FARP, force, en, sector);
			break;
		}
		case KEYSITE_USABLE_DESTROYING:
			// Closing waits, cycle after cycle, until no landing site holds a reservation or a
			// lock, so aircraft that are landing or taking off can finish.
			if (!landings_quiet(en))
				break;
			// Must come before the side turns neutral below: the importance is withdrawn for the
			// side stored in the keysite, and that has to be the side it was added for.
			if (d->in_use)
			{
				set_client_server_entity_int_value(en, INT_TYPE_IN_USE, 0);
				update_keysite_sector_importance(en, 0);
			}
			set_local_entity_int_value(en, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_DESTROYED);
			set_local_entity_int_value(en, INT_TYPE_SIDE, SIDE_NEUTRAL);
			// Leaving the old force's list also empties the link, without which join_side_force
			// would later refuse to attach the keysite to a new owner.
			delete_local_entity_from_parents_child_list(en, LIST_TYPE_KEYSITE_FORCE);
			break;
		case KEYSITE_USABLE_BUILDING:
			// A site already in use skips this, since adding its importance a second time would
			// count it double in the sectors around it.
			if (!d->in_use)
			{
				set_client_server_entity_int_value(en, INT_TYPE_IN_USE, 1);
				update_keysite_sector_importance(en, 1);
			}
			set_local_entity_int_value(en, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_COMPLETE);
			join_side_force(en, d);
			break;
		case KEYSITE_USABLE_COMPLETE:
			// The in use test keeps a vacant site, which is also in the complete state, from being
			// closed again. With a minimum of 0.3, a strength of 20 out of 100 gives 0.2 and
			// starts the closing.
			if (d->in_use && get_efficiency(d) < get_record(d)->minimum_efficiency)
			{
				if (entity *force = get_local_force_entity(d->side))
					notify_local_entity(FORCE_INEFFICIENT_KEYSITE, force, en);
				// The opposing force hears of it as well as the owner.
				if (entity *force = get_local_force_entity(get_other_side(d->side)))
					notify_local_entity(FORCE_INEFFICIENT_KEYSITE, force, en);
				set_local_entity_int_value(en, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_DESTROYING);
			}
			break;
		default: break;
	}
}

float clamp_supply_level(float level)
{
	if (level < KEYSITE_MINIMUM_SUPPLY_LEVEL)
		return KEYSITE_MINIMUM_SUPPLY_LEVEL;
	if (level > KEYSITE_MAXIMUM_SUPPLY_LEVEL)
		return KEYSITE_MAXIMUM_SUPPLY_LEVEL;
	return level;
}

// Counts the sleep down each time it is called and does the real work once per supply period. A
// dead keysite stops here, so its supplies and its usable state stand still.
void update_server(entity *en)
{
	keysite_data *d = get_data(en);
	if (!d->alive)
		return;
	d->sleep -= delta_time;
	if (d->sleep > 0.0f)
		return;
	// The full period is set again, so time by which the countdown overshot is dropped and not
	// carried into the next cycle.
	d->sleep = KEYSITE_SUPPLY_PERIOD;
	const keysite_data_record *r = get_record(d);
	// A rate may be negative, as for a keysite that uses up its supplies and depends on
	// deliveries.
	d->ammo_supply_level += r->ammo_supply_rate;
	d->fuel_supply_level += r->fuel_supply_rate;
	update_keysite_supply_cargo(en, d->ammo_supply_level, KEYSITE_SUPPLY_AMMO, KEYSITE_CARGO_UNIT);
	update_keysite_supply_cargo(en, d->fuel_supply_level, KEYSITE_SUPPLY_FUEL, KEYSITE_CARGO_UNIT);
	// The sums are brought back into range after the cargo has been matched to them. This also
	// lifts a level that a pick up had taken below the minimum.
	d->ammo_supply_level = clamp_supply_level(d->ammo_supply_level);
	d->fuel_supply_level = clamp_supply_level(d->fuel_supply_level);
	update_usable_state(en, d);
}

// ---- messages ----

int response_to_nothing(int, entity *, entity *, entity_argument_reader *)
{
	return 1;
}

entity *read_cargo(entity_argument_reader *args)
{
	return read_entity_argument_entity(args);
}

// A delivery fills the matching supply to its maximum whatever the level was before. Clearing the
// awaiting bit lets the next shortage be reported again. Cargo of another sub type, or a message
// without cargo, changes nothing but is still answered with 1.
int response_to_drop_off(int, entity *receiver, entity *, entity_argument_reader *args)
{
	entity *cargo = read_cargo(args);
	if (!cargo)
		return 1;
	keysite_data *d = get_data(receiver);
	switch (get_local_entity_int_value(cargo, INT_TYPE_ENTITY_SUB_TYPE))
	{
		case KEYSITE_SUPPLY_AMMO:
			set_client_server_entity_float_value(receiver, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, KEYSITE_MAXIMUM_SUPPLY_LEVEL);
			d->awaiting_supply &= ~1;
			break;
		case KEYSITE_SUPPLY_FUEL:
			set_client_server_entity_float_value(receiver, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, KEYSITE_MAXIMUM_SUPPLY_LEVEL);
			d->awaiting_supply &= ~2;
			break;
		default: break;
	}
	return 1;
}

// Takes one cargo unit off the level without a lower limit; the next supply cycle clamps it. The
// fields are written directly, so the change stays on this machine, unlike the client and server
// setter used for a drop off.
int response_to_pick_up(int, entity *receiver, entity *, entity_argument_reader *args)
{
	entity *cargo = read_cargo(args);
	if (!cargo)
		return 1;
	keysite_data *d = get_data(receiver);
	switch (get_local_entity_int_value(cargo, INT_TYPE_ENTITY_SUB_TYPE))
	{
		case KEYSITE_SUPPLY_AMMO: d->ammo_supply_level -= KEYSITE_CARGO_UNIT; break;
		case KEYSITE_SUPPLY_FUEL: d->fuel_supply_level -= KEYSITE_CARGO_UNIT; break;
		default: break;
	}
	return 1;
}

// ---- the session stream ----

void pack_raw_float(float value)
{
	// The bits are copied and not converted, so the level arrives exactly as it was sent.
	int bits;
	std::memcpy(&bits, &value, sizeof bits);
	pack_unsigned_data(bits, 32);
}

// Any bit pattern is accepted, infinities and NaN included, so the reader has to check the value
// before using it.
float unpack_raw_float(void)
{
	const int bits = unpack_unsigned_data(32);
	float value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

// Both the writer and the reader ask this one test, so they agree on which streams contain a
// keysite block.
int keysite_block_mode(int pack_mode)
{
	return pack_mode == PACK_MODE_SAVED_GAME || pack_mode == PACK_MODE_JOIN_TRANSFER || pack_mode == PACK_MODE_UPDATE_ENTITY;
}

}  // namespace

vec3d *get_keysite_position_ptr(entity *keysite)
{
	return get_local_entity_vec3d_ptr(keysite, VEC3D_TYPE_POSITION);
}

// Looks along the takeoff route for the waypoint where an aircraft counts as having taken off. The
// position is filled in either case: 1 means that the waypoint was found, 0 that the keysite's own
// position stands in for it.
int get_keysite_takeoff_position(entity *keysite, vec3d *position, int landing_type)
{
	if (entity *landing = get_keysite_landing_entity(keysite, landing_type))
	{
		for (entity *wp = get_landing_route_first_waypoint(landing, TASK_TAKEOFF); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
			if (get_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE) == WAYPOINT_TAKEN_OFF)
			{
				get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, position);
				return 1;
			}
	}
	get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, position);
	return 0;
}

int get_keysite_landing_route_start_position(entity *keysite, vec3d *position, int landing_type)
{
	entity *landing = get_keysite_landing_entity(keysite, landing_type);
	// The route is asked for only when the keysite has a landing entity of this type; both a
	// missing landing and a missing route end in the fallback.
	if (entity *wp = landing ? get_landing_route_first_waypoint(landing, TASK_LANDING) : nullptr)
	{
		get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, position);
		return 1;
	}
	// a keysite without that route: its own position serves
	get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, position);
	return 0;
}

namespace {

entity *create_client_server_cargo(int sub_type, entity *holder, const vec3d *position)
{
	return create_client_server_entity(ENTITY_TYPE_CARGO, -1, ENTITY_ATTR_PARENT, LIST_TYPE_CARGO, holder, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		sub_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z, ENTITY_ATTR_END);
}

}  // namespace

// Makes the boxes standing at the keysite match a supply level, one box per unit. With a unit of
// 20 and no boxes yet, level 50 creates two and leaves 10 over. If the level then falls to 30, the
// first box is kept, leaving 10, and the second takes the rest to -10 and is destroyed. A call
// that creates no box may instead report low supplies to the force.
void update_keysite_supply_cargo(entity *keysite, float level, int supply_type, float unit)
{
	keysite_data *d = get_data(keysite);
	if (game_status == GAME_STATUS_INITIALISING || !d->alive || !d->in_use)
		return;
	// Stays all zero when the box object is not loaded, and the spacing below then becomes 1 in
	// both directions.
	object_3d_bounds box = {};
	if (KEYSITE_CARGO_BOX_OBJECT <= total_number_of_objects)
		box = *get_object_3d_bounding_box(KEYSITE_CARGO_BOX_OBJECT);
	// The width of a box plus a gap of 1: a box from -2 to 2 gives steps of 5.
	const float x_step = box.xmax - box.xmin + 1.0f;
	vec3d p = d->position;
	// Lifts the box so that its underside rests at the keysite's height: with a ymin of -1 its
	// origin goes 1 higher. The z offset below gives each supply type its own row.
	p.y -= box.ymin;
	p.z += (float)supply_type * (box.zmax - box.zmin + 1.0f);

	float remaining = level;
	entity *cargo = d->cargo_root.first_child;
	while (cargo)
	{
		// Fetched first, since the box may be destroyed before the loop moves on.
		entity *next = get_local_entity_child_succ(cargo, LIST_TYPE_CARGO);
		if (get_local_entity_int_value(cargo, INT_TYPE_ENTITY_SUB_TYPE) == supply_type)
		{
			remaining -= unit;
			// A kept box moves the place for the next one along the row, so new boxes are put
			// behind those already standing.
			if (remaining >= 0.0f)
				p.x += x_step;
			else
				destroy_client_server_entity_family(cargo);
		}
		cargo = next;
	}
	// The comparison is strict, so the last full unit gets no box: level 40 with a unit of 20
	// creates one. Two boxes already standing at level 40 are both kept, however, as the loop
	// above accepts a remainder of exactly 0.
	if (remaining > unit)
	{
		while (remaining > unit)
		{
			create_client_server_cargo(supply_type, keysite, &p);
			remaining -= unit;
			p.x += x_step;
		}
		return;
	}
	const int awaiting_bit = 1 << supply_type;
	if (level <= KEYSITE_MAXIMUM_SUPPLY_LEVEL && !(d->awaiting_supply & awaiting_bit) && get_record(d)->ammo_supply_rate < 0.0f)
	{
		if (entity *force = d->force_link.parent)
			notify_local_entity(FORCE_LOW_ON_SUPPLIES, force, keysite, supply_type);
	}
}

// Adds the keysite's importance to the sectors around it, or withdraws it when add is 0. Nothing
// records what was added, so a withdrawal must find the same position, side and sub type as the
// addition; otherwise a remainder stays behind in the sectors.
void update_keysite_sector_importance(entity *keysite, int add)
{
	keysite_data *d = get_data(keysite);
	const float importance = get_record(d)->importance;
	if (importance <= 0.0f)
		return;
	const int sx = get_sector_coordinate(d->position.x);
	const int sz = get_sector_coordinate(d->position.z);
	for (int dz = -IMPORTANCE_SECTOR_RANGE; dz <= IMPORTANCE_SECTOR_RANGE; dz++)
		for (int dx = -IMPORTANCE_SECTOR_RANGE; dx <= IMPORTANCE_SECTOR_RANGE; dx++)
		{
			const int x = sx + dx, z = sz + dz;
			if (x < 0 || z < 0 || x >= num_map_x_sectors || z >= num_map_z_sectors)
				continue;
			// The squared distance over the squared range; the 36 is 6 times 6 and must change
			// along with IMPORTANCE_SECTOR_RANGE. The keysite's own sector gets the full
			// importance, one 3 sectors away 1 - 9/36 = 0.75 of it, and one 6 away has reached 1
			// and gets nothing. The area is therefore a disc and not the whole square.
			const float distance = (float)(dx * dx + dz * dz) / 36.0f;
			if (distance < 1.0f)
				add_sector_importance(x, z, d->side, add, (1.0f - distance) * importance);
		}
}

// Opens those FARPs in the force's list that have a sector of another side nearby. A FARP farther
// back is passed over and keeps its state; none is closed here.
void activate_frontline_farps(entity *force)
{
	const int side = get_local_entity_int_value(force, INT_TYPE_SIDE);
	for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
	{
		keysite_data *d = get_data(k);
		if (d->sub_type != KEYSITE_FARP)
			continue;
		const int sx = get_sector_coordinate(d->position.x);
		const int sz = get_sector_coordinate(d->position.z);
		// Also ends both loops, so the search stops at the first sector not held by this side. A
		// neutral sector counts as front, and coordinates without a sector are skipped.
		int front = 0;
		for (int z = sz - FARP_FRONTLINE_RANGE; z <= sz + FARP_FRONTLINE_RANGE && !front; z++)
			for (int x = sx - FARP_FRONTLINE_RANGE; x <= sx + FARP_FRONTLINE_RANGE && !front; x++)
				if (entity *sector = get_local_raw_sector_entity(x, z))
					front = get_local_entity_int_value(sector, INT_TYPE_SIDE) != side;
		if (!front)
			continue;
		// Set before the importance is added below, because that is credited to the side stored in
		// the keysite.
		set_local_entity_int_value(k, INT_TYPE_SIDE, side);
		if (!d->in_use)
		{
			set_local_entity_int_value(k, INT_TYPE_IN_USE, 1);
			update_keysite_sector_importance(k, 1);
		}
		set_local_entity_int_value(k, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_COMPLETE);
	}
}

// Goes through the FARPs around a sector and compares each with the side that now holds the ground
// under it. One in use by another side is set to close, and a vacant neutral one is offered to the
// holder's force.
void check_frontline_farps_near_sector(entity *, int x_sector, int z_sector)
{
	// The square is cut to the map: sector 3 with a range of 8 runs from 0 to 11.
	const int x0 = x_sector - FARP_CAPTURE_RANGE < 0 ? 0 : x_sector - FARP_CAPTURE_RANGE;
	const int z0 = z_sector - FARP_CAPTURE_RANGE < 0 ? 0 : z_sector - FARP_CAPTURE_RANGE;
	const int x1 = x_sector + FARP_CAPTURE_RANGE >= num_map_x_sectors ? num_map_x_sectors - 1 : x_sector + FARP_CAPTURE_RANGE;
	const int z1 = z_sector + FARP_CAPTURE_RANGE >= num_map_z_sectors ? num_map_z_sectors - 1 : z_sector + FARP_CAPTURE_RANGE;
	for (int z = z0; z <= z1; z++)
		for (int x = x0; x <= x1; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				continue;
			const int sector_side = get_local_entity_int_value(sector, INT_TYPE_SIDE);
			entity *k = get_local_entity_first_child(sector, LIST_TYPE_SECTOR);
			while (k)
			{
				// Taken before anything is done to the entity, so the walk goes on even if
				// handling the message moves the FARP to another list.
				entity *next = get_local_entity_child_succ(k, LIST_TYPE_SECTOR);
				if (get_local_entity_type(k) == ENTITY_TYPE_KEYSITE && get_data(k)->sub_type == KEYSITE_FARP)
				{
					keysite_data *d = get_data(k);
					// This just marks the FARP. update_usable_state does the closing in later
					// supply cycles, once the landings are quiet.
					if (d->in_use && d->side != sector_side)
						set_local_entity_int_value(k, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_DESTROYING);
					else if (!d->in_use && d->side == SIDE_NEUTRAL)
					{
						if (entity *force = get_local_force_entity(sector_side))
							notify_local_entity(FORCE_VACANT_FARP, force, k, sector);
					}
				}
				k = next;
			}
		}
}

namespace {

// What an object counts for in its keysite's strength: 0 when it is dead, not an identified fixed
// object or of negative importance. An object that is lost must therefore be taken off the
// strength while it is still marked alive, or nothing is removed.
float get_object_importance(entity *object)
{
	if (!get_local_entity_int_value(object, INT_TYPE_ALIVE) || !get_local_entity_int_value(object, INT_TYPE_IDENTIFY_FIXED))
		return 0.0f;
	const float importance = get_local_entity_float_value(object, FLOAT_TYPE_FIXED_OBJECT_IMPORTANCE);
	return importance > 0.0f ? importance : 0.0f;
}

}  // namespace

// Raises the strength and its maximum alike, so an undamaged keysite stays at efficiency 1 however
// many objects it gains.
void add_keysite_strength_for_object(entity *object, entity *keysite)
{
	const float importance = get_object_importance(object);
	if (importance <= 0.0f)
		return;
	set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH, get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH) + importance);
	set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH,
		get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH) + importance);
}

// Lowers the strength and leaves the maximum, which is what makes the efficiency fall. With
// objects of 10 and 30, losing the first leaves 30 of 40, or 0.75.
void remove_keysite_strength_for_object(entity *object, entity *keysite)
{
	const float importance = get_object_importance(object);
	if (importance > 0.0f)
		set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH, get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH) - importance);
}

// Climbs from the object to its group and on to the keysite that owns the group. The types are
// checked on the way, as either parent may be another kind of entity; an object outside any
// keysite changes nothing.
void reduce_keysite_strength_for_object(entity *object)
{
	entity *group = get_local_entity_parent(object, LIST_TYPE_MEMBER);
	entity *keysite = group && get_local_entity_type(group) == ENTITY_TYPE_GROUP ? get_local_entity_parent(group, LIST_TYPE_GROUP) : nullptr;
	if (keysite && get_local_entity_type(keysite) == ENTITY_TYPE_KEYSITE)
		remove_keysite_strength_for_object(object, keysite);
}

void set_keysite_symbol_frame_flag(void)
{
	symbol_frame_flag = 1;
}

// Writes the keysites in entity list order without a count, so the reader must hold the same
// keysites in the same order. The order and widths of the fields must match unpack_keysite_states
// exactly.
void pack_keysite_states(int pack_mode)
{
	if (!keysite_block_mode(pack_mode))
		return;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		if (get_local_entity_type(en) != ENTITY_TYPE_KEYSITE)
			continue;
		keysite_data *d = get_data(en);
		pack_entity_index(get_local_entity_index(en));
		pack_raw_float(d->ammo_supply_level);
		pack_raw_float(d->fuel_supply_level);
		pack_unsigned_data(d->alive, 1);
		pack_unsigned_data(d->in_use, 1);
		// Landing reservations and locks go into saved games alone.
		if (pack_mode != PACK_MODE_SAVED_GAME)
			continue;
		for (entity *l = d->landing_site_root.first_child; l; l = get_local_entity_child_succ(l, LIST_TYPE_LANDING_SITE))
		{
			pack_unsigned_data(get_local_entity_int_value(l, INT_TYPE_RESERVED_LANDING_SITES), 32);
			pack_unsigned_data(get_local_entity_int_value(l, INT_TYPE_LANDING_LOCK), 32);
			pack_unsigned_data(get_local_entity_int_value(l, INT_TYPE_LANDED_LOCK), 32);
			pack_unsigned_data(get_local_entity_int_value(l, INT_TYPE_TAKEOFF_LOCK), 32);
		}
	}
}

// Reads the block back into keysites that already exist; it creates none. Bad data marks the
// buffer as overflowed and ends the reading, leaving the keysites before it already updated.
void unpack_keysite_states(int pack_mode)
{
	if (!keysite_block_mode(pack_mode))
		return;
	for (entity *en = get_local_entity_list(); en && !get_unpack_buffer_overflow(); en = get_local_entity_succ(en))
	{
		if (get_local_entity_type(en) != ENTITY_TYPE_KEYSITE)
			continue;
		// The index is the check that both sides are at the same keysite, as the stream has no
		// other marker between entries.
		const int index = unpack_entity_index();
		if (index != get_local_entity_index(en))
		{
			// the keysites of another world
			report_entity_data_error("Keysite states name keysite %d where %d stands", index, get_local_entity_index(en));
			set_unpack_buffer_overflow();
			return;
		}
		keysite_data *d = get_data(en);
		const float ammo = unpack_raw_float(), fuel = unpack_raw_float();
		// a level stays at or below the full 100 (a pick-up can take it below 0); a larger
		// one would fill the keysite with cargo
		for (const float level : {ammo, fuel})
			if (!std::isfinite(level) || level > KEYSITE_MAXIMUM_SUPPLY_LEVEL)
			{
				report_entity_data_error("Keysite %d has the supply level %g (100 at most)", index, (double)level);
				set_unpack_buffer_overflow();
				return;
			}
		// Stored after both levels have passed, so a keysite never takes one good level from a bad
		// pair.
		d->ammo_supply_level = ammo;
		d->fuel_supply_level = fuel;
		d->alive = unpack_unsigned_data(1);
		const int in_use = unpack_unsigned_data(1);
		// The importance follows a real change of the flag, so a keysite whose flag already agrees
		// is not counted twice. Outside saved games the flag alone is stored.
		if (in_use != d->in_use)
		{
			if (pack_mode == PACK_MODE_SAVED_GAME)
				update_keysite_sector_importance(en, in_use);
			d->in_use = in_use;
		}
		if (pack_mode != PACK_MODE_SAVED_GAME)
			continue;
		// Four values are read for each landing site although just the reservations are kept.
		// Skipping the others would leave the next read in the middle of this entry.
		for (entity *l = d->landing_site_root.first_child; l; l = get_local_entity_child_succ(l, LIST_TYPE_LANDING_SITE))
		{
			set_local_entity_int_value(l, INT_TYPE_RESERVED_LANDING_SITES, unpack_unsigned_data(32));
			set_local_entity_int_value(l, INT_TYPE_FREE_LANDING_SITES, get_local_entity_int_value(l, INT_TYPE_TOTAL_LANDING_SITES));
			// the locks are taken again from the routes
			unpack_unsigned_data(32);
			unpack_unsigned_data(32);
			unpack_unsigned_data(32);
		}
	}
}

// Installs the keysite's functions in the tables indexed by entity type. It has to run before the
// first keysite is created, since the data size and the create function come from here.
void overload_keysite_functions(void)
{
	const int t = ENTITY_TYPE_KEYSITE;
	set_entity_type_data_size(t, sizeof(keysite_data));
	fn_create_local_entity[t] = create_local;
	fn_destroy_local_entity[t] = destroy_local;
	fn_draw_local_entity_on_map[t] = draw_keysite_on_map;
	install_client_server_create_functions(t);
	install_client_server_destroy_functions(t);
	install_family_of_lists<family_list_types>(t);

	install_int_value_functions(t, {INT_TYPE_ALIVE, INT_TYPE_AWAITING_SUPPLY, INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_IN_USE,
		INT_TYPE_KEYSITE_USABLE_STATE, INT_TYPE_LANDING_TYPES, INT_TYPE_OBJECT_INDEX, INT_TYPE_SIDE}, get_int, set_int);
	// These come from the type's record or are computed, so they get a reader and no setter.
	for (int i : {INT_TYPE_2D_SYMBOL_ICON, INT_TYPE_ALIGN_WITH_TERRAIN, INT_TYPE_TEMPORARY_KEYSITE})
		fn_get_local_entity_int_value[t][i] = get_int;

	for (int f : {FLOAT_TYPE_AMMO_SUPPLY_LEVEL, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, FLOAT_TYPE_SLEEP, FLOAT_TYPE_KEYSITE_STRENGTH,
			 FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH})
	{
		fn_get_local_entity_float_value[t][f] = get_float;
		fn_set_local_entity_float_value[t][f] = set_float_field_value<keysite_data, get_float_field, KS_FLOAT_FILE>;
		fn_set_local_entity_raw_float_value[t][f] = set_float_field_value<keysite_data, get_float_field, KS_FLOAT_FILE>;
	}
	// These floats can be set across client and server. The two strength values are left out and
	// have local setters only.
	for (int f : {FLOAT_TYPE_AMMO_SUPPLY_LEVEL, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, FLOAT_TYPE_SLEEP})
		install_client_server_float_value(t, f);
	for (int f : {FLOAT_TYPE_COMMS_RADIUS, FLOAT_TYPE_KEYSITE_IMPORTANCE, FLOAT_TYPE_MINIMUM_EFFICIENCY, FLOAT_TYPE_EFFICIENCY})
		fn_get_local_entity_float_value[t][f] = get_float;

	fn_get_local_entity_string[t][STRING_TYPE_KEYSITE_NAME] = get_string;
	fn_set_local_entity_string[t][STRING_TYPE_KEYSITE_NAME] = set_string;
	fn_set_local_entity_raw_string[t][STRING_TYPE_KEYSITE_NAME] = set_string;
	install_client_server_string(t, STRING_TYPE_KEYSITE_NAME);

	install_vec3d_functions(t, {VEC3D_TYPE_POSITION}, get_position_vec3d<keysite_data, &keysite_data::position, KS_VEC3D_FILE>,
		get_position_vec3d_ptr<keysite_data, &keysite_data::position, KS_VEC3D_FILE>, set_vec3d,
		set_position_vec3d<keysite_data, &keysite_data::position, KS_VEC3D_FILE>);

	install_list_root<keysite_data, &keysite_data::air_task_root>(t, LIST_TYPE_AIR_TASK);
	install_list_root<keysite_data, &keysite_data::assigned_air_task_root>(t, LIST_TYPE_ASSIGNED_AIR_TASK);
	install_list_root<keysite_data, &keysite_data::completed_air_task_root>(t, LIST_TYPE_COMPLETED_AIR_TASK);
	install_list_root<keysite_data, &keysite_data::keysite_member_root>(t, LIST_TYPE_KEYSITE_MEMBER);
	install_list_root<keysite_data, &keysite_data::cargo_root>(t, LIST_TYPE_CARGO);
	install_list_root<keysite_data, &keysite_data::task_dependent_root>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_root<keysite_data, &keysite_data::group_root>(t, LIST_TYPE_GROUP);
	install_list_root<keysite_data, &keysite_data::landing_site_root>(t, LIST_TYPE_LANDING_SITE);
	install_list_link<keysite_data, &keysite_data::force_link>(t, LIST_TYPE_KEYSITE_FORCE);
	install_list_link<keysite_data, &keysite_data::movement_dependent_link>(t, LIST_TYPE_MOVEMENT_DEPENDENT);
	install_list_link<keysite_data, &keysite_data::sector_link>(t, LIST_TYPE_SECTOR);
	install_list_link<keysite_data, &keysite_data::update_link>(t, LIST_TYPE_UPDATE);

	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = update_server;
	// The entity's own pack functions write and read nothing, because the changing state travels
	// in the session block registered below.
	fn_pack_local_entity_data[t] = [](entity *, int) {};
	fn_unpack_local_entity_data[t] = [](entity *, int, int) {};
	set_session_block_functions(SESSION_BLOCK_KEYSITES, pack_keysite_states, unpack_keysite_states);
	set_received_sub_type_limit(t, NUM_ENTITY_SUB_TYPE_KEYSITES);
}

void overload_keysite_message_responses(void)
{
	const int t = ENTITY_TYPE_KEYSITE;
	overload_fixed_message_responses(t);
	// Accepted with no action, as the keysite has nothing to do when these arrive.
	for (int m : {LINK_CHILD, UNLINK_CHILD, TASK_TERMINATED})
		fn_notify_local_entity[t][m] = response_to_nothing;
	fn_notify_local_entity[t][WAYPOINT_DROP_OFF_REACHED] = response_to_drop_off;
	fn_notify_local_entity[t][WAYPOINT_PICK_UP_REACHED] = response_to_pick_up;
	fn_notify_local_entity[t][SET_ENTITY_POSITION] = response_to_set_entity_position_with_children<LIST_TYPE_LANDING_SITE>;
}

// ---- the keysite report ----

namespace {
// Numbers the report files ks0.txt, ks1.txt and so on. It rises after a file has been opened, so a
// failed attempt does not use up a number, and it starts again at 0 with each run of the program.
int keysite_reports_written;
}

// Writes one text line per keysite and returns 1, or returns 0 when there is no session or the
// file cannot be opened.
int write_keysite_report(void)
{
	if (!session_entity)
		return 0;
	char name[32];
	std::snprintf(name, sizeof name, "ks%d.txt", keysite_reports_written);
	FILE *file = open_file(name, "w");
	if (!file)
	{
		report_debug_log_message("Keysite report: cannot write %s", name);
		return 0;
	}
	keysite_reports_written++;
	std::fprintf(file, "Elapsed time: day %d, %.1f s\n\n", get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS),
		get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY));
	// Reaches the keysites through the forces' lists, so a vacant site that has left its force
	// does not appear in the report.
	for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		{
			const char *keysite_name = get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME);
			std::fprintf(file, "%-24s side %d in use %d alive %d efficiency %.2f (minimum %.2f) strength %.1f / %.1f ammo %.1f fuel %.1f\n",
				keysite_name ? keysite_name : "?", get_local_entity_int_value(k, INT_TYPE_SIDE), get_local_entity_int_value(k, INT_TYPE_IN_USE),
				get_local_entity_int_value(k, INT_TYPE_ALIVE), get_local_entity_float_value(k, FLOAT_TYPE_EFFICIENCY),
				get_local_entity_float_value(k, FLOAT_TYPE_MINIMUM_EFFICIENCY), get_local_entity_float_value(k, FLOAT_TYPE_KEYSITE_STRENGTH),
				get_local_entity_float_value(k, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH), get_local_entity_float_value(k, FLOAT_TYPE_AMMO_SUPPLY_LEVEL),
				get_local_entity_float_value(k, FLOAT_TYPE_FUEL_SUPPLY_LEVEL));
		}
	std::fclose(file);
	return 1;
}
