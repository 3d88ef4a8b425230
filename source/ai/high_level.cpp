// The high-level AI's timed functions.

#include "source/ai/high_level.h"

#include <algorithm>
#include <cmath>

#include "engine/system/fatal.h"
#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/high_level_access.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/update/update.h"

namespace
{

// Makes the server's campaign decisions: functions registered with a period and a phase look over
// the forces, sectors, keysites and groups and create the tasks they call for. Scouting, air
// defence suppression, troop insertion and keysite strikes pass over sectors without current
// reconnaissance, so they depend on what recon has found. The ground advance instead handles one
// group per call and keeps its place in a cursor that outlives the call, so a group that goes away
// must be forgotten first. Counts of existing tasks keep repeated calls from piling up the same
// work.
entity *frontline_cursor = nullptr;

// The decisions are the server's: anywhere else a call is a fault.
void check_server(int line)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		report_fatal_error("ASSERT %s (%s:%d)", "get_comms_model () == COMMS_MODEL_SERVER", "ai\\highlevl\\highlevl", line);
}

struct timed_function
{
	void (*function)(void);
	float period;
	// The point within the period at which calls fall, measured from time of day 0 and not from
	// the start of play: period 60 and phase 8 give 8, 68, 128 and so on. A phase longer than the
	// period wraps, so 30 with a period of 10 acts as 0.
	float phase;
};

// Registration order; periods and phases in seconds of game time.
const timed_function timed_functions[] = {
	{update_task_assignment, 10.0f, 30.0f},
	{generate_recon_tasks, 60.0f, 8.0f},
	{generate_scout_tasks, 180.0f, 15.0f},
	{update_frontline_advance, 20.0f, 0.0f},
	{generate_sead_tasks, 240.0f, 10.0f},
	{generate_troop_insertion_tasks, 600.0f, 35.0f},
	{generate_combat_air_patrol_tasks, 1200.0f, 4.0f},
	{generate_transfer_tasks, 300.0f, 20.0f},
	{generate_deep_strike_tasks, 360.0f, 10.0f},
	{generate_coastal_patrol_tasks, 300.0f, 18.0f},
};

int enemy_side(int side)
{
	return side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
}

// Joins days and time of day into one count of seconds that does not drop back at midnight: 2 days
// and 3600 seconds give 2 * 86400 + 3600 = 176400. Reconnaissance expiry is compared with this
// value, so it must be on the same scale.
float get_campaign_time(void)
{
	if (!session_entity)
		return 0.0f;
	return (float)get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS) * 86400.0f +
		get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
}

int is_sector_reconnoitred(entity *sector, int side, float campaign_time)
{
	// An expiry equal to the present time already counts as lapsed.
	return get_sector_reconnaissance_expiry(sector, side) > campaign_time;
}

entity *first_force(void)
{
	return session_entity ? get_local_entity_first_child(session_entity, LIST_TYPE_FORCE) : nullptr;
}

entity *next_force(entity *force)
{
	return get_local_entity_child_succ(force, LIST_TYPE_FORCE);
}

int force_side(entity *force)
{
	return get_local_entity_int_value(force, INT_TYPE_SIDE);
}

int is_keysite_alive_and_in_use(entity *keysite)
{
	return get_local_entity_int_value(keysite, INT_TYPE_ALIVE) && get_local_entity_int_value(keysite, INT_TYPE_IN_USE);
}

vec3d get_position(entity *en)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return p;
}

entity *get_sector_at(const vec3d *position)
{
	return get_local_sector_entity(position);
}

int get_sector_column(float x)
{
	// Serves z as well as x. The cast cuts towards zero: with a side of 1000, 2500 gives 2, but
	// -500 gives 0 and not -1, so a position just off the low edge reads as the first column.
	return (int)(x / (float)world_sector_side);
}

int count_route_nodes(const route_network &network)
{
	// The smaller size makes an index below the count valid in both arrays.
	return (int)std::min(network.nodes.size(), network.positions.size());
}

// The ground warmth for the side of the sector under a road node.
int get_road_node_warmth(int node, int side)
{
	// The node is not checked here; the caller must have tested it against the node count.
	return get_sector_ground_warmth(get_sector_at(&road_network.positions[(std::size_t)node]), side);
}

int group_has_player(entity *group)
{
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		if (get_local_entity_int_value(m, INT_TYPE_PLAYER))
			return 1;
	return 0;
}

void forget_cursor(entity *group)
{
	forget_frontline_group_cursor(group);
}

const high_level_ai_functions access_functions = {forget_cursor, generate_keysite_strike_tasks};

}  // namespace

// ---- registration ----

void register_ai_timed_function(void (*function)(void), float period, float phase)
{
	const float time_of_day = session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY) : 0.0f;
	// Gives the wait until the next moment that matches the phase. At time of day 3605 with period
	// 60 and phase 8, 8 - 3605 = -3597 leaves -57, and adding 60 gives 3, so the first call falls
	// at 3608. The remainder keeps the sign of the difference, hence the loop. The period must be
	// above 0.
	float countdown = std::fmod(phase - time_of_day, period);
	while (countdown < 0.0f)
		countdown += period;
	register_update_function(function, period, countdown);
}

void register_ai_update_functions(void)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return;
	// registered first, so that it runs after the timed functions in each update and can
	// leave out the update of a walk
	reset_task_assignment_routes_ahead();
	register_update_function(plan_task_assignment_routes_ahead, 0.0f, 0.0f);
	for (const timed_function &f : timed_functions)
		register_ai_timed_function(f.function, f.period, f.phase);
	// A cursor left from an earlier session could point at a group that no longer exists; null
	// makes the first advance start at the head of the registry.
	frontline_cursor = nullptr;
}

// Functions are taken off by their pointer, so this must cover the same table as the registration,
// and the route planner besides.
void unregister_ai_update_functions(void)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return;
	for (const timed_function &f : timed_functions)
		unregister_update_function(f.function);
	unregister_update_function(plan_task_assignment_routes_ahead);
	reset_task_assignment_routes_ahead();
}

// ---- the timed functions ----

void generate_recon_tasks(void)
{
	check_server(__LINE__);
	const route_network &network = air_network;
	const int count = count_route_nodes(network);
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		for (int a = 0; a < count; a++)
		{
			const route_node &node = network.nodes[(std::size_t)a];
			// Sides are tested as bits. A node marked for both sides is a starting point for each
			// of them and a target for neither.
			if (!(get_route_node_side(&node) & side))
				continue;
			for (const route_link &link : node.links)
			{
				const int b = get_route_link_node(&link);
				if (b < 0 || b >= count)
					continue;
				const route_node &other = network.nodes[(std::size_t)b];
				// the recon generator marks the node it looks at, so later links to it pass
				if ((get_route_node_side(&other) | get_route_node_recon_sides(&other)) & side)
					continue;
				const vec3d &from = network.positions[(std::size_t)a], &to = network.positions[(std::size_t)b];
				// The limit is per target sector, so several links into one sector share the same
				// two tasks.
				if (get_sector_task_count(get_sector_at(&to), TASK_RECON) < 2)
					create_recon_task(side, &from, &to, nullptr);
			}
		}
	}
}

// Creates scout tasks for reconnoitred sectors that hold enemies, with at most two at a time on a
// sector. The enemy count sums movement types 1 to 4; type 0 is left out.
void generate_scout_tasks(void)
{
	check_server(__LINE__);
	const float now = get_campaign_time();
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		for (int x = 0; x < num_map_x_sectors; x++)
			for (int z = 0; z < num_map_z_sectors; z++)
			{
				entity *sector = get_local_raw_sector_entity(x, z);
				if (!sector || !is_sector_reconnoitred(sector, side, now))
					continue;
				int enemies = 0;
				for (int movement_type = 1; movement_type <= 4; movement_type++)
					enemies += get_sector_enemy_movement_type_count(sector, side, movement_type);
				if (enemies > 0 && get_sector_task_count(sector, TASK_SCOUT) < 2)
					create_scout_task(side, sector, nullptr);
			}
	}
}

// Handles one group per call, so at one call every 20 seconds a registry of 90 groups takes 30
// minutes to go round. A null cursor, at the end of the list or after a reset, starts again from
// the head.
void update_frontline_advance(void)
{
	if (!frontline_cursor)
	{
		if (!session_entity)
			return;
		frontline_cursor = get_local_entity_first_child(session_entity, LIST_TYPE_GROUND_REGISTRY);
		if (!frontline_cursor)
			return;
	}
	// Kept apart from the cursor because the advance can clear the cursor; comparing the two
	// afterwards tells whether it is still right to read the group's successor.
	entity *group = frontline_cursor;
	const int sub_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	// The range test must come before the lookup, as the sub type indexes the group database.
	const int frontline = sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_GROUPS && (group_database[sub_type].flags & GROUP_FLAG_FRONTLINE_MASK);
	const int node = get_local_entity_int_value(group, INT_TYPE_ROUTE_NODE);
	const int count = count_route_nodes(road_network);
	if (frontline && get_local_entity_int_value(group, INT_TYPE_GROUP_MODE) != GROUP_MODE_BUSY &&
		get_local_entity_float_value(group, FLOAT_TYPE_SLEEP) <= 0.0f && node >= 0 && node < count)
	{
		const int side = get_local_entity_int_value(group, INT_TYPE_SIDE);
		int target = node;
		// The node's own warmth is the mark to reach, so a group among colder neighbours stays
		// put. From a node of warmth 5, an enemy-held neighbour of 3 counts as 6 and is chosen,
		// and a free one of 5 after it no longer is.
		int best = get_road_node_warmth(node, side);
		for (const route_link &link : road_network.nodes[(std::size_t)node].links)
		{
			const int m = get_route_link_node(&link);
			if (m < 0 || m >= count)
				continue;
			const int occupier = get_route_node_occupying_side(&road_network.nodes[(std::size_t)m]);
			if (occupier == side)
				continue;
			int warmth = get_road_node_warmth(m, side);
			if (occupier == enemy_side(side))
				warmth *= 2;
			// a later link wins a tie, and a neighbour as warm as the node is taken
			if (warmth >= best)
			{
				best = warmth;
				target = m;
			}
		}
		if (target != node)
			notify_local_entity(GROUND_FORCE_ADVANCE, group, nullptr, target);
	}
	// the advance may have ended the group, which then let go of the cursor
	if (frontline_cursor == group)
		frontline_cursor = get_local_entity_child_succ(group, LIST_TYPE_GROUND_REGISTRY);
}

// Gives each force at most one suppression task per call, on the sector with the highest threat.
void generate_sead_tasks(void)
{
	check_server(__LINE__);
	const float now = get_campaign_time();
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		entity *best = nullptr;
		int best_threat = -1;
		for (int x = 0; x < num_map_x_sectors; x++)
			for (int z = 0; z < num_map_z_sectors; z++)
			{
				entity *sector = get_local_raw_sector_entity(x, z);
				if (!sector || !is_sector_reconnoitred(sector, side, now))
					continue;
				int threat = get_sector_enemy_surface_to_air_threat(sector, side);
				if (threat <= 0)
					continue;
				// Doubling favours the front: a threat of 6 there counts as 12 and beats 10
				// further back.
				if (get_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG))
					threat *= 2;
				// A sector that already has three such tasks cannot become the best, so the next
				// highest threat gets its turn. The earlier sector wins a tie.
				if (threat > best_threat && get_sector_task_count(sector, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES) < 3)
				{
					best = sector;
					best_threat = threat;
				}
			}
		if (best)
			create_sead_task(side, best, nullptr);
	}
}

// Targets another side's keysites that still stand but have fallen below an efficiency of 0.3, one
// insertion per side at a time. The keysite's sector must have current reconnaissance.
void generate_troop_insertion_tasks(void)
{
	check_server(__LINE__);
	const float now = get_campaign_time();
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		for (entity *other = first_force(); other; other = next_force(other))
		{
			if (force_side(other) == side)
				continue;
			for (entity *k = get_local_entity_first_child(other, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
			{
				if (!is_keysite_alive_and_in_use(k) || get_local_entity_float_value(k, FLOAT_TYPE_EFFICIENCY) >= 0.3f ||
					get_dependent_task_count(k, TASK_TROOP_INSERTION, side))
					continue;
				const vec3d position = get_position(k);
				if (!is_sector_reconnoitred(get_sector_at(&position), side, now))
					continue;
				// The 5000 is no limit on the distance. An airbase within it is taken at once,
				// otherwise the nearest one is used however far it is; no task is made just when
				// the side has no airbase in use.
				if (entity *pick_up = get_closest_keysite(KEYSITE_AIRBASE, side, &position, 5000.0f, nullptr))
					create_troop_insertion_task(side, pick_up, k, nullptr);
			}
		}
	}
}

// Gives a keysite a patrol if it has none. A keysite importance of exactly 1 is certain to get
// one; for others the importance of the sector is the chance, drawn anew on each call. At 0.25 a
// draw up to 8191 passes, as 8191 / 32767 is just below it.
void generate_combat_air_patrol_tasks(void)
{
	check_server(__LINE__);
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		{
			if (get_dependent_task_count(k, TASK_COMBAT_AIR_PATROL, get_local_entity_int_value(k, INT_TYPE_SIDE)) || !is_keysite_alive_and_in_use(k))
				continue;
			const vec3d position = get_position(k);
			const float importance = get_sector_importance(get_sector_column(position.x), get_sector_column(position.z), side);
			if (get_local_entity_float_value(k, FLOAT_TYPE_KEYSITE_IMPORTANCE) == 1.0f)
				create_combat_air_patrol_task(side, k);
			else if (importance > (float)get_random_value() * (1.0f / 32767.0f))
				create_combat_air_patrol_task(side, k);
		}
	}
}

// Pairs a keysite that has room for helicopters with another of the same force that has some
// standing there. The first partner that fits is taken, so a keysite gets at most one transfer per
// call, and none while one is still listed on it.
void generate_transfer_tasks(void)
{
	check_server(__LINE__);
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		{
			const int k_side = get_local_entity_int_value(k, INT_TYPE_SIDE);
			if (!is_keysite_alive_and_in_use(k) || get_dependent_task_count(k, TASK_TRANSFER, k_side))
				continue;
			entity *landing = get_keysite_landing_entity(k, LANDING_HELICOPTER);
			if (!landing || get_local_entity_int_value(landing, INT_TYPE_FREE_LANDING_SITES) <= 4)
				continue;
			const vec3d position = get_position(k);
			const int warmth = get_sector_ground_warmth(get_sector_at(&position), k_side);
			for (entity *k2 = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k2; k2 = get_local_entity_child_succ(k2, LIST_TYPE_KEYSITE_FORCE))
			{
				if (k2 == k)
					continue;
				entity *landing2 = get_keysite_landing_entity(k2, LANDING_HELICOPTER);
				if (!landing2)
					continue;
				const vec3d position2 = get_position(k2);
				// The partner's ground may be as warm as this keysite's but not warmer, so
				// transfers are not drawn away from the hotter sector.
				if (get_sector_ground_warmth(get_sector_at(&position2), k_side) > warmth)
					continue;
				// Sites neither free nor reserved are the occupied ones: 8 in total with 3 free
				// and 2 reserved leaves 3, which passes the test for more than 2.
				const int occupied = get_local_entity_int_value(landing2, INT_TYPE_TOTAL_LANDING_SITES) -
					get_local_entity_int_value(landing2, INT_TYPE_FREE_LANDING_SITES) - get_local_entity_int_value(landing2, INT_TYPE_RESERVED_LANDING_SITES);
				if (occupied <= 2)
					continue;
				// Compares squares to save a root: 2.5e9 is 50000 squared, so partners 50000 or
				// more apart are refused.
				if (get_2d_range_squared(&position, &position2) >= 2.5e9f)
					continue;
				create_transfer_task(side, k, k2);
				break;
			}
		}
	}
}

void generate_deep_strike_tasks(void)
{
	check_server(__LINE__);
	for (entity *force = first_force(); force; force = next_force(force))
	{
		const int side = force_side(force);
		for (entity *other = first_force(); other; other = next_force(other))
		{
			if (force_side(other) == side)
				continue;
			for (entity *k = get_local_entity_first_child(other, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
				if (is_keysite_alive_and_in_use(k) && !get_dependent_task_count(k, TASK_DEEP_STRIKE, side))
					generate_keysite_strike_tasks(side, k, nullptr);
		}
	}
}

// Sends at most one sea group on patrol per successful draw, from the sea node near it to another
// node drawn at random. Groups with a player, assault ships and busy groups are passed over.
void generate_coastal_patrol_tasks(void)
{
	const int count = count_route_nodes(sea_network);
	// a patrol is tried one call in five (the sea's movement type among five draws); a
	// network of one node has no second node to patrol to
	if (get_random_value() % 5 != 3 || count < 2 || !session_entity)
		return;
	for (entity *group = get_local_entity_first_child(session_entity, LIST_TYPE_SEA_REGISTRY); group;
		 group = get_local_entity_child_succ(group, LIST_TYPE_SEA_REGISTRY))
	{
		if (group_has_player(group) || get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE) == GROUP_ASSAULT_SHIP ||
			get_local_entity_int_value(group, INT_TYPE_GROUP_MODE) == GROUP_MODE_BUSY)
			continue;
		const vec3d position = get_position(group);
		const int a = get_closest_sea_node(&position, 50.0f);
		if (a < 0 || a >= count)
			continue;
		int b;
		// Draws again until the node differs from the start. With fewer than two nodes this would
		// not end, which is why the count is tested at the top.
		do
			b = get_random_value() % count;
		while (b == a);
		entity *task = create_coastal_patrol_task(get_local_entity_int_value(group, INT_TYPE_SIDE), ROUTE_NETWORK_SEA,
			&sea_network.positions[(std::size_t)a], &sea_network.positions[(std::size_t)b]);
		if (!task)
			continue;
		if (assign_task_to_group(group, task, -1))
			return;
		// The group refused the task, so it is removed and the next group is tried. The message
		// goes out while the task still exists, since it names that entity.
		transmit_entity_comms_message(ENTITY_COMMS_DESTROY_LOCAL_FAMILY, task);
		destroy_local_entity_family(task);
	}
}

// ---- keysite strikes ----

int try_sector_sead_task(int side, int x_sector, int z_sector, entity *originator)
{
	// The caller passes the neighbours of a keysite's sector, which can lie off the map when the
	// keysite is at its edge.
	if (x_sector < minimum_map_x_sector || x_sector > maximum_map_x_sector || z_sector < minimum_map_z_sector || z_sector > maximum_map_z_sector)
		return 0;
	entity *sector = get_local_raw_sector_entity(x_sector, z_sector);
	// A sector already under suppression returns 0, so the caller counts just the tasks made in
	// this call.
	if (!sector || get_sector_enemy_surface_to_air_threat(sector, side) < 8 || get_sector_task_count(sector, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES))
		return 0;
	create_sead_task(side, sector, originator);
	// the generator lists its task on the sector: none there, none made
	return get_sector_task_count(sector, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES) > 0;
}

// Prepares a strike by first suppressing strong air defences in the nine sectors around the
// keysite. If two sectors get a task, no strike is made; on the next call those tasks are still
// listed, count as 0, and the strike goes ahead unless two more sectors now qualify.
void generate_keysite_strike_tasks(int side, entity *keysite, entity *originator)
{
	// A keysite without strength, or already below its minimum efficiency, is not worth a strike.
	if (get_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH) == 0.0f ||
		get_local_entity_float_value(keysite, FLOAT_TYPE_EFFICIENCY) < get_local_entity_float_value(keysite, FLOAT_TYPE_MINIMUM_EFFICIENCY))
		return;
	const vec3d position = get_position(keysite);
	const int x = get_sector_column(position.x), z = get_sector_column(position.z);
	entity *sector = get_local_raw_sector_entity(x, z);
	if (!sector || !is_sector_reconnoitred(sector, side, get_campaign_time()))
		return;
	int made = 0;
	for (int row = z - 1; row <= z + 1; row++)
		for (int column = x - 1; column <= x + 1; column++)
			made += try_sector_sead_task(side, column, row, originator);
	// two or more suppressions around the keysite hold the strike back until a later call
	if (made < 2)
		create_deep_strike_task(side, keysite, originator);
}

// ---- the frontline cursor ----

entity *get_frontline_group_cursor(void)
{
	return frontline_cursor;
}

// Must run before a group at the cursor is destroyed, or the next advance would read a dead
// entity. The walk then restarts at the head of the registry rather than at the group that
// followed.
void forget_frontline_group_cursor(entity *group)
{
	if (frontline_cursor == group)
		frontline_cursor = nullptr;
}

void install_high_level_ai(void)
{
	install_high_level_ai_functions(&access_functions);
}

// Clears the access functions and the cursor but leaves the timed functions registered; those are
// taken off separately.
void uninstall_high_level_ai(void)
{
	install_high_level_ai_functions(nullptr);
	frontline_cursor = nullptr;
}
