// The sector entity type and the sector grid.

#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/sector/sector.h"

#include <algorithm>
#include <cstring>

#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/high_level_access.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"


namespace {

// Keeps the map's sectors as entities in a row-by-row grid and records for each who holds it,
// which live units stand in it, how threatening they are and until when each side has it under
// reconnaissance. Link and unlink messages drive this: a unit joining a sector raises the counts
// first, then refreshes reconnaissance, and on the server a fresh sighting can request tasks and
// speech. The grid must exist before a position can be turned into a sector. Sides travel in one
// run-length block for the whole grid, and a saved game adds the slower-changing state behind it.
enum { NUM_SIDES = 3 };

// The private data behind a sector's raw pointer, with its size registered in
// overload_sector_functions. Arrays of NUM_SIDES are indexed by side: for counts and threats it is
// the side owning the units, for reconnaissance_expiry the side that is looking. Expiry is in
// seconds of campaign time, days included.
struct sector_data
{
	float reconnaissance_expiry[NUM_SIDES];
	list_root sector_root;
	list_root task_root;
	list_root special_effect_root;
	list_link frontline_link;
	unsigned char ground_warmth[NUM_SIDES];
	unsigned char sea_warmth[NUM_SIDES];
	unsigned char air_to_air_threat[NUM_SIDES];
	unsigned char air_to_surface_threat[NUM_SIDES];
	unsigned char surface_to_air_threat[NUM_SIDES];
	unsigned char surface_to_surface_threat[NUM_SIDES];
	unsigned char keysite_count;
	unsigned char activity[NUM_SIDES][NUM_MOVEMENT_TYPES];
	// the position and state word
	int x_sector;        // 8 bits
	int z_sector;        // 8
	int frontline_flag;  // 2
	int side_objective;  // 2
	int side;            // 2
	float tallest_structure_height;
	float keysite_importance[NUM_SIDES];
};

// Caps the air defence suppression tasks a sector may hold before a fresh sighting stops asking
// for another.
constexpr int MAXIMUM_SECTOR_TASKS_OF_A_KIND = 3;
constexpr float ONE_DAY = 86400.0f;

sector_data *get_data(entity *en)
{
	return static_cast<sector_data *>(en->raw);
}

int valid_side(int side)
{
	return side >= 0 && side < NUM_SIDES;
}

// Any side but blue gives blue, so a neutral caller is answered with blue and not with both
// forces.
int get_other_side(int side)
{
	return side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
}

// ---- attributes ----

void set_side(entity *en, int side)
{
	// Both forces' sector counts move together with the stored side, so writing d->side directly
	// would leave the totals out of step. A sector going from blue to red adds one to red and
	// takes one from blue.
	sector_data *d = get_data(en);
	side &= 3;
	// Without this return an unchanged side would still write both counts, up and then down again.
	if (side == d->side)
		return;
	if (entity *force = get_local_force_entity(side))
		set_local_entity_int_value(force, INT_TYPE_FORCE_SECTOR_COUNT, get_local_entity_int_value(force, INT_TYPE_FORCE_SECTOR_COUNT) + 1);
	if (entity *force = get_local_force_entity(d->side))
		set_local_entity_int_value(force, INT_TYPE_FORCE_SECTOR_COUNT, get_local_entity_int_value(force, INT_TYPE_FORCE_SECTOR_COUNT) - 1);
	d->side = side;
}

int get_int(entity *en, int int_type)
{
	sector_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_FRONTLINE_FLAG: return d->frontline_flag;
		case INT_TYPE_KEYSITE_COUNT: return d->keysite_count;
		case INT_TYPE_SIDE: return d->side;
		case INT_TYPE_SIDE_OBJECTIVE: return d->side_objective;
		case INT_TYPE_X_SECTOR: return d->x_sector;
		case INT_TYPE_Z_SECTOR: return d->z_sector;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); return 0;
	}
}

// Masks and casts hold each value to its stored width: flags and objective to 0 to 3, sector
// coordinates and keysite count to 0 to 255. The side goes through set_side so that the force
// totals follow.
void set_int(entity *en, int int_type, int value)
{
	sector_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_FRONTLINE_FLAG: d->frontline_flag = value & 3; break;
		case INT_TYPE_KEYSITE_COUNT: d->keysite_count = (unsigned char)value; break;
		case INT_TYPE_SIDE: set_side(en, value); break;
		case INT_TYPE_SIDE_OBJECTIVE: d->side_objective = value & 3; break;
		case INT_TYPE_X_SECTOR: d->x_sector = value & 0xff; break;
		case INT_TYPE_Z_SECTOR: d->z_sector = value & 0xff; break;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); break;
	}
}

float get_tallest_structure_height(entity *en, int)
{
	return get_data(en)->tallest_structure_height;
}

// Hands out the live array itself, laid out by side and then movement type, so a write through the
// pointer changes the sector's counts.
void *get_activity_array(entity *en, int)
{
	return get_data(en)->activity;
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	set_local_entity_attributes(en, attributes);
	return en;
}

// Special effects die with the sector, while the entities standing in it are only unlinked and
// live on. Both steps come before the free, since the list roots lie in the sector's own data.
void destroy_local(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR_FRONTLINE);
	entity *effect = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT);
	while (effect)
	{
		// The successor is read first because destroying the effect takes its link with it.
		entity *next = get_local_entity_child_succ(effect, LIST_TYPE_SPECIAL_EFFECT);
		destroy_local_entity_family(effect);
		effect = next;
	}
	unlink_local_entity_children(en, LIST_TYPE_SECTOR);
	sector_data *d = get_data(en);
	sector_grid_state &g = local_sector_grid;
	// The slot is cleared only when the coordinates lie inside the present grid and it still holds
	// this very entity, so a sector that isn't in the grid can't wipe another's entry.
	if (g.sectors && d->x_sector >= g.minimum_x_sector && d->x_sector <= g.maximum_x_sector && d->z_sector >= g.minimum_z_sector &&
		d->z_sector <= g.maximum_z_sector)
	{
		entity *&slot = g.sectors[(d->z_sector - g.minimum_z_sector) * g.x_count + (d->x_sector - g.minimum_x_sector)];
		if (slot == en)
			slot = nullptr;
	}
	free_local_entity(en);
}

// ---- counts ----

void change_sector_counts(entity *sector, entity *en, int sign)
{
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return;
	const int aircraft = get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT);
	// An aircraft is never also counted as a vehicle. Anything that is neither, such as a fixed
	// structure, leaves the counts alone.
	const int vehicle = !aircraft && get_local_entity_int_value(en, INT_TYPE_IDENTIFY_VEHICLE);
	if (!aircraft && !vehicle)
		return;
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	const int movement = get_local_entity_int_value(en, INT_TYPE_MOVEMENT_TYPE);
	if (!valid_side(side) || movement < 0 || movement >= NUM_MOVEMENT_TYPES)
		return;
	sector_data *d = get_data(sector);
	d->activity[side][movement] = (unsigned char)(d->activity[side][movement] + sign);
	if (aircraft)
	{
		d->air_to_air_threat[side] = (unsigned char)(d->air_to_air_threat[side] + sign * get_local_entity_int_value(en, INT_TYPE_POTENTIAL_AIR_TO_AIR_THREAT));
		d->air_to_surface_threat[side] =
			(unsigned char)(d->air_to_surface_threat[side] + sign * get_local_entity_int_value(en, INT_TYPE_POTENTIAL_AIR_TO_SURFACE_THREAT));
	}
	else
	{
		d->surface_to_air_threat[side] =
			(unsigned char)(d->surface_to_air_threat[side] + sign * get_local_entity_int_value(en, INT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT));
		d->surface_to_surface_threat[side] = (unsigned char)(d->surface_to_surface_threat[side] +
			sign * get_local_entity_int_value(en, INT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT));
	}
}

// Adds up the values of blue and red except the asking side's own. For blue only red's value is
// left; a side that is neither gets both.
int sum_enemy(const unsigned char *values, int side)
{
	int sum = 0;
	for (int s = SIDE_BLUE_FORCE; s <= SIDE_RED_FORCE; s++)
		if (s != side)
			sum += values[s];
	return sum;
}

// ---- reconnaissance ----

int get_keysite_has_deep_strike(entity *keysite, int side)
{
	for (entity *task = get_local_entity_first_child(keysite, LIST_TYPE_TASK_DEPENDENT); task;
		 task = get_local_entity_child_succ(task, LIST_TYPE_TASK_DEPENDENT))
		if (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == TASK_DEEP_STRIKE && get_local_entity_int_value(task, INT_TYPE_SIDE) == side)
			return 1;
	return 0;
}

// Speech for a sighting, with the keysite flag choosing the line. An aircraft flown by a player
// says nothing, and a surface unit picks one of two phrases at random unless a keysite was seen.
void report_sighting(entity *en, int side, int keysite)
{
	if (get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT))
	{
		if (get_local_entity_int_value(en, INT_TYPE_PLAYER) == 0)
			play_member_radio_speech(en, side, 2, -1.0f, 14, -1.0f, 1, 5, keysite ? 41 : 40, 0, nullptr);
		return;
	}
	int phrase = 11;
	if (!keysite)
		phrase = (get_random_value() & 1) ? 8 : 11;
	play_ground_unit_sighting_speech(en, side, phrase);
}

// Sector c newly seen by side s.
void react_to_fresh_sighting(entity *c, entity *en, int side, entity *group)
{
	// The cap limits only the task request. With three suppression tasks already in the sector the
	// sighting is still spoken.
	if (get_sector_enemy_surface_to_air_threat(c, side))
	{
		if (get_sector_task_count(c, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES) < MAXIMUM_SECTOR_TASKS_OF_A_KIND)
			request_sead_task(side, c, group);
		report_sighting(en, side, 0);
	}
	// The count spares a walk through the sector's list when it holds no keysite.
	if (get_data(c)->keysite_count)
	{
		for (entity *k = get_local_entity_first_child(c, LIST_TYPE_SECTOR); k; k = get_local_entity_child_succ(k, LIST_TYPE_SECTOR))
		{
			if (get_local_entity_type(k) != ENTITY_TYPE_KEYSITE)
				continue;
			// A keysite already below its minimum efficiency isn't worth a strike request, and one
			// with a deep strike by the same side isn't asked for twice.
			if (get_local_entity_float_value(k, FLOAT_TYPE_EFFICIENCY) < get_local_entity_float_value(k, FLOAT_TYPE_MINIMUM_EFFICIENCY))
				continue;
			if (get_keysite_has_deep_strike(k, side))
				continue;
			request_keysite_strike_tasks(side, k, group);
			report_sighting(en, side, 1);
		}
	}
}

// Marks what a live unit sees for its side. Nearby sectors get an expiry that shrinks with
// distance, the unit's own sector a full day. On the server a sector that goes from unseen to seen
// is passed to react_to_fresh_sighting.
void update_sector_reconnaissance(entity *sector, entity *en, int side)
{
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE) || !session_entity || !valid_side(side))
		return;
	// Campaign time in seconds, so expiries stay comparable across midnight: day 2 at 01:00 is 2 *
	// 86400 + 3600 = 176400.
	const float t = (float)get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS) * ONE_DAY +
		get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
	entity *group = get_local_entity_parent(en, LIST_TYPE_MEMBER);
	const float r = get_local_entity_float_value(en, FLOAT_TYPE_RECON_RADIUS);
	sector_data *s = get_data(sector);
	if (r > 0.0f && world_sector_side > 0)
	{
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		// Rounded down plus one, so the window covers the radius wherever the unit stands in its
		// sector. A radius of 5000 with sectors of 2048 gives 2 + 1 = 3 sectors each way, then
		// clipped to the grid.
		const int n = (int)(r / (float)world_sector_side) + 1;
		const sector_grid_state &g = local_sector_grid;
		const int x1 = std::max(s->x_sector - n, g.minimum_x_sector), x2 = std::min(s->x_sector + n, g.maximum_x_sector);
		const int z1 = std::max(s->z_sector - n, g.minimum_z_sector), z2 = std::min(s->z_sector + n, g.maximum_z_sector);
		for (int z = z1; z <= z2; z++)
			for (int x = x1; x <= x2; x++)
			{
				entity *c = get_local_raw_sector_entity(x, z);
				if (!c)
					continue;
				sector_data *cd = get_data(c);
				// A side needs no reconnaissance of sectors it already holds.
				if (cd->side == side)
					continue;
				const float old = cd->reconnaissance_expiry[side];
				// Starting at the present time means no sighting: an out-of-range sector fails the
				// fresh > t test below, and so does the unit's own sector, which gets its expiry
				// after the loop.
				float fresh = t;
				if (c != sector)
				{
					const vec3d centre = {((float)x + 0.5f) * (float)world_sector_side, 0.0f, ((float)z + 0.5f) * (float)world_sector_side};
					const float d = get_approx_3d_range(&centre, &position);
					if (d <= r)
					{
						// The nearer the centre, the longer it lasts. At a quarter of the radius
						// this is 0.75 * 86400 = 64800 seconds, or 18 hours; at the full radius
						// nothing is gained.
						fresh = (1.0f - d / r) * ONE_DAY + t;
						// Taking the later time keeps a distant look from shortening what a closer
						// one gave.
						cd->reconnaissance_expiry[side] = std::max(fresh, old);
					}
				}
				// Only a lapsed expiry that now reaches into the future counts as fresh, so a unit
				// passing through sectors already seen doesn't ask for tasks again each time.
				if (get_comms_model() == COMMS_MODEL_SERVER && old <= t && fresh > t)
					react_to_fresh_sighting(c, en, side, group);
			}
	}
	// Written whatever the recon radius and whoever holds the sector: standing in it is enough for
	// a full day.
	s->reconnaissance_expiry[side] = t + ONE_DAY;
}

// ---- messages ----

int response_to_link_child(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const int list_type = read_entity_argument_int(args);
	if (list_type != LIST_TYPE_SECTOR)
		return 1;
	sector_data *d = get_data(receiver);
	if (get_local_entity_int_value(sender, INT_TYPE_IDENTIFY_FIXED))
	{
		const int shape = get_local_entity_int_value(sender, INT_TYPE_OBJECT_3D_SHAPE);
		if (shape > 0 && shape <= total_number_of_objects)
		{
			vec3d position;
			get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &position);
			// The top of the structure above the map's zero: ground at 120 with a box reaching 30
			// gives 150. The value only rises here, and unlinking a structure doesn't lower it.
			const float height = position.y + get_object_3d_bounding_box(shape)->ymax;
			if (height > d->tallest_structure_height)
				d->tallest_structure_height = height;
		}
	}
	add_entity_to_sector_counts(receiver, sender);
	const int mobile = get_local_entity_int_value(sender, INT_TYPE_IDENTIFY_AIRCRAFT) || get_local_entity_int_value(sender, INT_TYPE_IDENTIFY_VEHICLE);
	const int side = get_local_entity_int_value(sender, INT_TYPE_SIDE);
	if (!mobile || side == SIDE_NEUTRAL)
		return 1;
	// A client keeps its own picture of reconnaissance but leaves the forces unnotified; that is
	// done by the server.
	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		update_sector_reconnaissance(receiver, sender, side);
		return 0;
	}
	// While the world is still being set up, units are counted but see nothing and alert nobody.
	if (game_status != GAME_STATUS_INITIALISED)
		return 0;
	update_sector_reconnaissance(receiver, sender, side);
	// Both forces hear of the move, the unit's own first and then the opposing one, with the unit
	// as sender and the sector as argument.
	if (entity *force = get_local_force_entity(side))
		notify_local_entity(FORCE_ENTERED_SECTOR, force, sender, receiver);
	if (entity *force = get_local_force_entity(get_other_side(side)))
		notify_local_entity(FORCE_ENTERED_SECTOR, force, sender, receiver);
	return 1;
}

int response_to_unlink_child(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) == LIST_TYPE_SECTOR)
		remove_entity_from_sector_counts(receiver, sender);
	return 1;
}

// Joining a force's frontline list makes the sector that force's, on the server and in a running
// game only. The sender is the new parent, and the side is stored before the forward bases are
// checked, so the check sees the new holder.
int response_to_link_parent(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) != LIST_TYPE_SECTOR_FRONTLINE)
		return 1;
	if (get_comms_model() != COMMS_MODEL_SERVER || game_status != GAME_STATUS_INITIALISED)
		return 0;
	const int side = get_local_entity_int_value(sender, INT_TYPE_SIDE);
	sector_data *d = get_data(receiver);
	if (side != d->side)
	{
		set_local_entity_int_value(receiver, INT_TYPE_SIDE, side);
		check_frontline_farps_near_sector(sender, d->x_sector, d->z_sector);
	}
	return 1;
}

int response_to_unlink_parent(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) != LIST_TYPE_SECTOR_FRONTLINE)
		return 1;
	if (get_comms_model() != COMMS_MODEL_SERVER || game_status != GAME_STATUS_INITIALISED)
		return 0;
	sector_data *d = get_data(receiver);
	// The old parent's bases need checking only if the sector has changed hands by the time it
	// leaves the list. Leaving the frontline while still held by the same side does nothing.
	if (get_local_entity_int_value(sender, INT_TYPE_SIDE) != d->side)
		check_frontline_farps_near_sector(sender, d->x_sector, d->z_sector);
	return 1;
}

// ---- packing ----

void pack_local_data(entity *, int)
{
}

void unpack_local_data(entity *, int, int)
{
}

// Sends the float's 32 bits unchanged, so an expiry comes back from a saved game exactly as it
// was. The copy through memcpy avoids reading a float through an int pointer.
void pack_raw_float(float value)
{
	int bits;
	std::memcpy(&bits, &value, sizeof bits);
	pack_unsigned_data(bits, 32);
}

float unpack_raw_float(void)
{
	int bits = unpack_unsigned_data(32);
	float value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

// Visits sectors along x within each z row, the same order as the slots of g.sectors. The packing
// relies on it, so changing the order would break the match between writer and reader.
template <typename visit_sector>
void for_each_grid_sector(visit_sector visit)
{
	const sector_grid_state &g = local_sector_grid;
	if (!g.sectors)
		return;
	for (int z = g.minimum_z_sector; z <= g.maximum_z_sector; z++)
		for (int x = g.minimum_x_sector; x <= g.maximum_x_sector; x++)
			if (entity *sector = get_local_raw_sector_entity(x, z))
				visit(sector);
}

// One flag tells whether a root follows, so an empty list costs no more than that.
// unpack_optional_root must read the same flag first, and clears the root when it is zero.
void pack_optional_root(entity *sector, int list_type, const list_root *root)
{
	pack_int_value(sector, INT_TYPE_VALID, root->first_child != nullptr);
	if (root->first_child)
		pack_list_root(sector, list_type, root);
}

void unpack_optional_root(entity *sector, int list_type, list_root *root)
{
	if (unpack_int_value(sector, INT_TYPE_VALID))
		unpack_list_root(sector, list_type, root);
	else
		root->first_child = nullptr;
}

}  // namespace

// Drops any earlier grid array and builds one sector entity for each map coordinate. The old
// sectors must already be gone: one that still has a type is a fatal error. With no map loaded it
// stops after the clean-up, leaving no grid.
void create_sector_grid(void)
{
	sector_grid_state &g = local_sector_grid;
	if (g.sectors)
	{
		// Uses the old extents, so this has to run before the map's new ones are stored below.
		for (entity **slot = g.sectors; slot < g.sectors + (g.maximum_z_sector - g.minimum_z_sector + 1) * g.x_count; slot++)
			if (*slot && get_local_entity_type(*slot) != ENTITY_TYPE_UNKNOWN)
				report_fatal_error("SC_CREAT: uninitialised sector entity");
		free_memory(g.sectors);
		g.sectors = nullptr;
	}
	if (num_map_x_sectors <= 0 || num_map_z_sectors <= 0)
		return;
	g.minimum_x_sector = minimum_map_x_sector;
	g.minimum_z_sector = minimum_map_z_sector;
	g.maximum_x_sector = maximum_map_x_sector;
	g.maximum_z_sector = maximum_map_z_sector;
	g.x_count = maximum_map_x_sector - minimum_map_x_sector + 1;
	const int count = g.x_count * (maximum_map_z_sector - minimum_map_z_sector + 1);
	g.sectors = static_cast<entity **>(allocate_memory(count * (int)sizeof(entity *)));
	// Slots not yet filled must read as empty, since the lookups and the destruction code test
	// them for null.
	std::memset(g.sectors, 0, (std::size_t)count * sizeof(entity *));
	for (int z = g.minimum_z_sector; z <= g.maximum_z_sector; z++)
		for (int x = g.minimum_x_sector; x <= g.maximum_x_sector; x++)
			g.sectors[(z - g.minimum_z_sector) * g.x_count + (x - g.minimum_x_sector)] =
				create_local_entity(ENTITY_TYPE_SECTOR, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_X_SECTOR, x, ENTITY_ATTR_INT_VALUE, INT_TYPE_Z_SECTOR, z,
					ENTITY_ATTR_END);
}

// Each destroy_local clears its own slot through g.sectors, so the array is freed only after the
// loop, and the pointer is then reset so that a second call does nothing.
void destroy_sector_grid(void)
{
	sector_grid_state &g = local_sector_grid;
	if (!g.sectors)
		return;
	const int count = g.x_count * (g.maximum_z_sector - g.minimum_z_sector + 1);
	for (int i = 0; i < count; i++)
		if (entity *sector = g.sectors[i])
			if (get_local_entity_type(sector) == ENTITY_TYPE_SECTOR)
				destroy_local_entity(sector);
	free_memory(g.sectors);
	g.sectors = nullptr;
}

entity *get_local_sector_entity(const vec3d *position)
{
	vec3d p = *position;
	// Written as a negated test so that a NaN coordinate, which fails any comparison, also counts
	// as off the map.
	if (!(p.x >= minimum_map_x && p.x <= maximum_map_x && p.z >= minimum_map_z && p.z <= maximum_map_z))
	{
		// A bad position from the program's own logic is fatal. One that came from outside data is
		// reported and moved to the map's edge, on a local copy, so the caller's vector stays as
		// it was.
		if (!get_entity_data_from_outside())
			report_fatal_error("Position off map: (x = %f, z = %f)", p.x, p.z);
		report_entity_data_error("Position off map: (x = %f, z = %f)", p.x, p.z);
		bound_position_to_map_area(&p);
	}
	if (world_sector_side <= 0)
		return nullptr;
	// Whole units divided by the sector side: x = 5000 with a side of 2048 gives column 2.
	return get_local_raw_sector_entity((int)p.x / world_sector_side, (int)p.z / world_sector_side);
}

float get_sector_importance(int x_sector, int z_sector, int side)
{
	entity *sector = get_local_raw_sector_entity(x_sector, z_sector);
	return sector && valid_side(side) ? get_data(sector)->keysite_importance[side] : 0.0f;
}

// Adds or subtracts a positive value and returns the new total. A value of zero or less changes
// nothing, so the call then simply reads the importance.
float add_sector_importance(int x_sector, int z_sector, int side, int add, float value)
{
	entity *sector = get_local_raw_sector_entity(x_sector, z_sector);
	if (!sector || !valid_side(side))
		return 0.0f;
	float &importance = get_data(sector)->keysite_importance[side];
	if (value > 0.0f)
		importance += add ? value : -value;
	return importance;
}

int get_sector_task_count(entity *sector, int task_type)
{
	int count = 0;
	for (entity *task = get_local_entity_first_child(sector, LIST_TYPE_SECTOR_TASK); task;
		 task = get_local_entity_child_succ(task, LIST_TYPE_SECTOR_TASK))
		if (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) == task_type)
			count++;
	return count;
}

int get_sector_enemy_movement_type_count(entity *sector, int side, int movement_type)
{
	if (movement_type < 0 || movement_type >= NUM_MOVEMENT_TYPES)
		return 0;
	// Looks at one opposing side through get_other_side, unlike the threat sums, which go through
	// sum_enemy.
	return get_data(sector)->activity[get_other_side(side)][movement_type];
}

int get_sector_enemy_mobile_count(entity *sector, int side)
{
	sector_data *d = get_data(sector);
	int count = 0;
	for (int s = SIDE_BLUE_FORCE; s <= SIDE_RED_FORCE; s++)
		if (s != side)
			count += d->activity[s][MOVEMENT_TYPE_AIR] + d->activity[s][MOVEMENT_TYPE_GROUND] + d->activity[s][MOVEMENT_TYPE_SEA];
	return count;
}

int get_sector_enemy_air_to_air_threat(entity *sector, int side)
{
	return sum_enemy(get_data(sector)->air_to_air_threat, side);
}

int get_sector_enemy_air_to_surface_threat(entity *sector, int side)
{
	return sum_enemy(get_data(sector)->air_to_surface_threat, side);
}

int get_sector_enemy_surface_to_air_threat(entity *sector, int side)
{
	return sum_enemy(get_data(sector)->surface_to_air_threat, side);
}

int get_sector_enemy_surface_to_surface_threat(entity *sector, int side)
{
	return sum_enemy(get_data(sector)->surface_to_surface_threat, side);
}

float get_sector_reconnaissance_expiry(entity *sector, int side)
{
	return valid_side(side) ? get_data(sector)->reconnaissance_expiry[side] : 0.0f;
}

void set_sector_reconnaissance_expiry(entity *sector, int side, float expiry)
{
	if (valid_side(side))
		get_data(sector)->reconnaissance_expiry[side] = expiry;
}

// Kept as bytes, in memory and in a saved game alike, so values belong in 0 to 255.
void set_sector_warmth(entity *sector, int side, int ground, int sea)
{
	if (!valid_side(side))
		return;
	get_data(sector)->ground_warmth[side] = (unsigned char)ground;
	get_data(sector)->sea_warmth[side] = (unsigned char)sea;
}

int get_sector_ground_warmth(entity *sector, int side)
{
	return valid_side(side) ? get_data(sector)->ground_warmth[side] : 0;
}

int get_sector_sea_warmth(entity *sector, int side)
{
	return valid_side(side) ? get_data(sector)->sea_warmth[side] : 0;
}

void add_entity_to_sector_counts(entity *sector, entity *en)
{
	change_sector_counts(sector, en, 1);
}

void remove_entity_from_sector_counts(entity *sector, entity *en)
{
	change_sector_counts(sector, en, -1);
}

// Writes the sides as runs: the side when a run opens, its length when it closes. Sides 1, 1, 1, 2
// become 1 and 3, then 2 and 1, then the closing pair 0 and 0. A saved game adds the lists,
// reconnaissance, warmth and the rest per sector; unit counts, threats and importance are not
// written.
void pack_sector_sides(int pack_mode)
{
	// a world without a grid (no map) has no block: its peers have none either
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER || pack_mode == PACK_MODE_UPDATE_ENTITY || !local_sector_grid.sectors)
		return;
	// Minus one means no run is open yet; stored sides are masked to two bits and can't take that
	// value.
	int run_side = -1, run_length = 0;
	for_each_grid_sector([&](entity *sector) {
		const int side = get_data(sector)->side;
		if (run_side < 0)
			pack_int_value(sector, INT_TYPE_SIDE, run_side = side);
		else if (side != run_side || run_length == 0xffff)
		{
			// a run longer than its 16 bits goes on as a run of the same side
			pack_int_value(sector, INT_TYPE_LENGTH, run_length);
			pack_int_value(sector, INT_TYPE_SIDE, run_side = side);
			run_length = 0;
		}
		run_length++;
	});
	if (run_side >= 0)
		pack_int_value(nullptr, INT_TYPE_LENGTH, run_length);
	// A length of zero ends the runs. The reader stops on the length and ignores the side in front
	// of it.
	pack_int_value(nullptr, INT_TYPE_SIDE, 0);
	pack_int_value(nullptr, INT_TYPE_LENGTH, 0);

	if (pack_mode != PACK_MODE_SAVED_GAME)
		return;
	for_each_grid_sector([](entity *sector) {
		sector_data *d = get_data(sector);
		pack_optional_root(sector, LIST_TYPE_SECTOR_TASK, &d->task_root);
		pack_optional_root(sector, LIST_TYPE_SPECIAL_EFFECT, &d->special_effect_root);
		for (int side = SIDE_BLUE_FORCE; side <= SIDE_RED_FORCE; side++)
		{
			pack_raw_float(d->reconnaissance_expiry[side]);
			pack_unsigned_data(d->ground_warmth[side], 8);
			pack_unsigned_data(d->sea_warmth[side], 8);
		}
		pack_int_value(sector, INT_TYPE_KEYSITE_COUNT, d->keysite_count);
		pack_int_value(sector, INT_TYPE_FRONTLINE_FLAG, d->frontline_flag);
		pack_int_value(sector, INT_TYPE_SIDE_OBJECTIVE, d->side_objective);
		pack_float_value(sector, FLOAT_TYPE_TALLEST_STRUCTURE_HEIGHT, d->tallest_structure_height);
	});
}

// Mirrors pack_sector_sides field by field, so any change to the order or width of one must be
// made in the other.
void unpack_sector_sides(int pack_mode)
{
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER || pack_mode == PACK_MODE_UPDATE_ENTITY || !local_sector_grid.sectors)
		return;
	const sector_grid_state &g = local_sector_grid;
	const int count = g.x_count * (g.maximum_z_sector - g.minimum_z_sector + 1);
	int at = 0;
	for (;;)
	{
		const int side = unpack_int_value(nullptr, INT_TYPE_SIDE);
		const int length = unpack_int_value(nullptr, INT_TYPE_LENGTH);
		if (length == 0 || get_unpack_buffer_overflow())
			break;
		// Compared by subtraction so that a huge length can't overflow the sum. With 100 sectors
		// and 90 filled, a run of 11 is rejected before any of it is stored, though earlier runs
		// stay applied.
		if (length > count - at)
		{
			// more sectors than this map has: not a stream of this world
			report_entity_data_error("Sector sides run past the grid (%d of %d)", at + length, count);
			set_unpack_buffer_overflow();
			return;
		}
		for (int i = 0; i < length; i++, at++)
			if (entity *sector = g.sectors[at])
				set_local_entity_int_value(sector, INT_TYPE_SIDE, side);
	}
	if (pack_mode != PACK_MODE_SAVED_GAME)
		return;
	for_each_grid_sector([](entity *sector) {
		sector_data *d = get_data(sector);
		unpack_optional_root(sector, LIST_TYPE_SECTOR_TASK, &d->task_root);
		unpack_optional_root(sector, LIST_TYPE_SPECIAL_EFFECT, &d->special_effect_root);
		for (int side = SIDE_BLUE_FORCE; side <= SIDE_RED_FORCE; side++)
		{
			d->reconnaissance_expiry[side] = unpack_raw_float();
			d->ground_warmth[side] = (unsigned char)unpack_unsigned_data(8);
			d->sea_warmth[side] = (unsigned char)unpack_unsigned_data(8);
		}
		d->keysite_count = (unsigned char)unpack_int_value(sector, INT_TYPE_KEYSITE_COUNT);
		d->frontline_flag = unpack_int_value(sector, INT_TYPE_FRONTLINE_FLAG);
		d->side_objective = unpack_int_value(sector, INT_TYPE_SIDE_OBJECTIVE);
		d->tallest_structure_height = unpack_float_value(sector, FLOAT_TYPE_TALLEST_STRUCTURE_HEIGHT);
	});
}

// A consistency check: looks up the sector from each linked entity's position and stops the
// program if it isn't the one whose list holds the entity.
void check_sector_entity_positions(void)
{
	for_each_grid_sector([](entity *sector) {
		for (entity *en = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); en; en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
		{
			vec3d position;
			get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
			if (get_local_sector_entity(&position) != sector)
				report_fatal_error("Entity is in the wrong sector (type = %s)", get_local_entity_type_name(en));
		}
	});
}

void overload_sector_functions(void)
{
	const int t = ENTITY_TYPE_SECTOR;
	set_entity_type_data_size(t, sizeof(sector_data));
	fn_create_local_entity[t] = create_local;
	fn_destroy_local_entity[t] = destroy_local;
	// Family destruction and killing both take the plain destroy path, so a sector goes through
	// destroy_local whichever way it ends.
	fn_destroy_local_entity_family[t] = destroy_local_entity;
	fn_kill_local_entity[t] = destroy_local_entity;
	install_int_value_functions(t, {INT_TYPE_FRONTLINE_FLAG, INT_TYPE_KEYSITE_COUNT, INT_TYPE_SIDE, INT_TYPE_SIDE_OBJECTIVE,
		INT_TYPE_X_SECTOR, INT_TYPE_Z_SECTOR}, get_int, set_int);
	// Only a getter is installed here; the height changes through link messages and the saved
	// game.
	fn_get_local_entity_float_value[t][FLOAT_TYPE_TALLEST_STRUCTURE_HEIGHT] = get_tallest_structure_height;
	fn_get_local_entity_ptr_value[t][PTR_TYPE_SECTOR_ACTIVITY_ARRAY] = get_activity_array;
	install_list_root<sector_data, &sector_data::sector_root>(t, LIST_TYPE_SECTOR);
	install_list_root<sector_data, &sector_data::task_root>(t, LIST_TYPE_SECTOR_TASK);
	install_list_root<sector_data, &sector_data::special_effect_root>(t, LIST_TYPE_SPECIAL_EFFECT);
	install_list_link<sector_data, &sector_data::frontline_link>(t, LIST_TYPE_SECTOR_FRONTLINE);
	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	set_session_block_functions(SESSION_BLOCK_SECTOR_SIDES, pack_sector_sides, unpack_sector_sides);
	set_destroy_sector_grid_function(destroy_sector_grid);
	set_create_sector_grid_function(create_sector_grid);
}

void overload_sector_message_responses(void)
{
	const int t = ENTITY_TYPE_SECTOR;
	fn_notify_local_entity[t][LINK_CHILD] = response_to_link_child;
	fn_notify_local_entity[t][UNLINK_CHILD] = response_to_unlink_child;
	fn_notify_local_entity[t][LINK_PARENT] = response_to_link_parent;
	fn_notify_local_entity[t][UNLINK_PARENT] = response_to_unlink_parent;
}
