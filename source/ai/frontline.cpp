// Frontlines and nearest-entity queries.

#include "source/ai/frontline.h"

#include <cstdlib>

#include "source/ai/campaign_file.h"
#include "source/ai/faction.h"
#include "source/ai/route_network.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_ai_access.h"
#include "source/entity/special/group/group_ai_access.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"

// Finds the sectors where one side's ground meets another's, chains them for each force, and picks
// the nearest keysite, waypoint, landing or air node to a position. A build scans the map,
// collects one force's sectors in the work table and then relinks them in neighbour order; the
// table is shared, so one force must be finished before the next starts. The keysite, landing and
// single waypoint searches feed their candidates to one small search object, which decides when to
// stop. Installing hands these functions, with bounds-checked access to the road nodes, to the
// force and group code.
frontline_work_table frontline_work;

namespace {

constexpr float NO_DISTANCE = 1.0e8f;

// The common search: the first candidate within range at once, else the strictly
// nearest (the earlier wins a tie).
struct closest_search
{
	float range;
	float best = NO_DISTANCE;
	entity *result = nullptr;
	bool early = false;

	// true when the search is over
	bool offer(entity *en, float d)
	{
		// With a range of 500 and candidates at 900, 450 and 100 in list order, 900 is kept, 450
		// ends the search and 100 is not looked at. A caller that needs the true nearest must pass
		// a range that no candidate can meet.
		if (d <= range)
		{
			best = d;
			result = en;
			early = true;
			return true;
		}
		if (d < best)
		{
			best = d;
			result = en;
		}
		return false;
	}
};

bool keysite_counts(entity *keysite, int sub_type)
{
	return (sub_type == NUM_ENTITY_SUB_TYPE_KEYSITES || get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) == sub_type) &&
		get_local_entity_int_value(keysite, INT_TYPE_IN_USE);
}

bool occupied(entity *keysite)
{
	return get_local_entity_first_child(keysite, LIST_TYPE_KEYSITE_MEMBER) != nullptr;
}

float approx_distance(entity *en, const vec3d *position)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return get_approx_2d_range(&p, position);
}

float exact_distance(entity *en, const vec3d *position)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return get_2d_range(&p, position);
}

void write_distance(float *distance, float value)
{
	if (distance)
		*distance = value;
}

entity *first_keysite(int side)
{
	entity *force = get_local_force_entity(side);
	return force ? get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE) : nullptr;
}

entity *next_keysite(entity *keysite)
{
	return get_local_entity_child_succ(keysite, LIST_TYPE_KEYSITE_FORCE);
}

// The choice is made on approximate distances even when exact is set; exact changes just the
// distance reported, and not for a hit within range.
entity *search_keysites(int sub_type, int side, const vec3d *position, float range, bool need_member, bool exact, float *distance)
{
	closest_search s{range};
	for (entity *k = first_keysite(side); k; k = next_keysite(k))
	{
		if (!keysite_counts(k, sub_type) || (need_member && !occupied(k)))
			continue;
		if (s.offer(k, approx_distance(k, position)))
			break;
	}
	if (!s.result)
		write_distance(distance, NO_DISTANCE);
	else
		write_distance(distance, !s.early && exact ? exact_distance(s.result, position) : s.best);
	return s.result;
}

// Walks the force's keysites and, inside each one in use, its landing sites. The inner break
// leaves a single keysite, so the outer loop tests early as well; without that a later hit could
// replace the first. A null force gives no result and the distance 1e8.
template <typename Accept>
entity *search_landings(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance, Accept accept)
{
	closest_search s{range};
	for (entity *k = force ? get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE) : nullptr; k && !s.early; k = next_keysite(k))
	{
		if (!get_local_entity_int_value(k, INT_TYPE_IN_USE))
			continue;
		for (entity *l = get_local_entity_first_child(k, LIST_TYPE_LANDING_SITE); l; l = get_local_entity_child_succ(l, LIST_TYPE_LANDING_SITE))
		{
			if (get_local_entity_int_value(l, INT_TYPE_ENTITY_SUB_TYPE) != landing_sub_type || !accept(l))
				continue;
			if (s.offer(l, approx_distance(l, position)))
				break;
		}
	}
	*distance = s.best;
	return s.result;
}

bool shares_edge(const frontline_sector_entry &a, const frontline_sector_entry &b)
{
	// The sum is 1 just for a single step along one axis: (3,4) and (3,5) give 0 + 1, while the
	// diagonal pair (3,4) and (4,5) gives 2 and does not join.
	const int dx = std::abs(a.x_sector - b.x_sector), dz = std::abs(a.z_sector - b.z_sector);
	return dx + dz == 1;
}

void move_to_head(entity *force, entity *sector)
{
	delete_local_entity_from_parents_child_list(sector, LIST_TYPE_SECTOR_FRONTLINE);
	insert_local_entity_into_parents_child_list(sector, LIST_TYPE_SECTOR_FRONTLINE, force, nullptr);
}

// Relinks the sectors by walking over shared edges. For entries (0,0), (0,1) and (1,1) the
// neighbour counts are 1, 2 and 1, so the walk starts at (0,0), takes (0,1) and ends at (1,1).
void order_frontline_chain(entity *force)
{
	frontline_work_table &w = frontline_work;
	if (w.count == 0)
		return;
	for (int i = 0; i < w.count; i++)
		for (int j = i + 1; j < w.count; j++)
			if (shares_edge(w.entries[i], w.entries[j]))
			{
				w.entries[i].neighbour_count++;
				w.entries[j].neighbour_count++;
			}
	// A sector with the fewest neighbours is the likeliest end of the line. Starting in the middle
	// would leave one arm out, since the walk does not go back. The earliest entry wins a tie.
	int current = 0;
	for (int i = 1; i < w.count; i++)
		if (w.entries[i].neighbour_count < w.entries[current].neighbour_count)
			current = i;
	move_to_head(force, w.entries[current].sector);
	w.entries[current].placed = 1;
	for (int step = 0; step < w.count; step++)
	{
		// Without an unplaced neighbour next stays at current, and the same sector is moved again.
		// The last step does this even for an unbroken line, because the start was placed before
		// the loop.
		int next = current;
		for (int i = 0; i < w.count; i++)
			if (!w.entries[i].placed && shares_edge(w.entries[i], w.entries[current]))
			{
				next = i;
				break;
			}
		move_to_head(force, w.entries[next].sector);
		w.entries[next].placed = 1;
		current = next;
	}
}

const force_ai_functions frontline_functions = {build_all_force_frontlines, get_closest_keysite, add_force_frontline_sector};

}  // namespace

// Corners count here, unlike in the chain: with an enemy sector at (5,5), the sector (4,4) is on
// the front, and it is what joins (4,5) to (5,4) by shared edges.
int is_frontline_sector(int side, int x_sector, int z_sector)
{
	entity *sector = get_local_raw_sector_entity(x_sector, z_sector);
	if (!sector || get_local_entity_int_value(sector, INT_TYPE_SIDE) != side)
		return 0;
	for (int x = x_sector - 1; x <= x_sector + 1; x++)
		for (int z = z_sector - 1; z <= z_sector + 1; z++)
		{
			entity *other = get_local_raw_sector_entity(x, z);
			if (other && get_local_entity_int_value(other, INT_TYPE_SIDE) != side)
				return 1;
		}
	return 0;
}

// Called outside a build, this appends to what the last build left in the table, and the next
// build drops it by setting the count to 0. The side is set even when the table is full, and the
// result is 1 either way.
int add_force_frontline_sector(entity *force, entity *sector)
{
	set_client_server_entity_int_value(sector, INT_TYPE_SIDE, get_local_entity_int_value(force, INT_TYPE_SIDE));
	// a frontline longer than the table is left unchained past its end
	if (frontline_work.count < MAX_FRONTLINE_SECTORS)
	{
		frontline_sector_entry &e = frontline_work.entries[frontline_work.count++];
		e.x_sector = get_local_entity_int_value(sector, INT_TYPE_X_SECTOR);
		e.z_sector = get_local_entity_int_value(sector, INT_TYPE_Z_SECTOR);
		e.sector = sector;
		e.neighbour_count = 0;
		e.placed = 0;
	}
	return 1;
}

void build_force_frontline(entity *force)
{
	// The old links go first, so that sectors no longer on the front do not stay on the list. The
	// count must be 0 before the scan, since each sector found is appended.
	unlink_local_entity_children(force, LIST_TYPE_SECTOR_FRONTLINE);
	frontline_work.count = 0;
	frontline_work.force = force;
	const int side = get_local_entity_int_value(force, INT_TYPE_SIDE);
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			if (is_frontline_sector(side, x, z))
			{
				entity *sector = get_local_raw_sector_entity(x, z);
				set_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG, 1);
				add_force_frontline_sector(force, sector);
			}
	order_frontline_chain(force);
}

void build_all_force_frontlines(void)
{
	if (!session_entity)
		return;
	for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
		 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		build_force_frontline(force);
}

entity *get_closest_keysite(int keysite_sub_type, int side, const vec3d *position, float range, float *distance)
{
	return search_keysites(keysite_sub_type, side, position, range, false, true, distance);
}

entity *get_closest_occupied_keysite(int keysite_sub_type, int side, const vec3d *position, float range, float *distance)
{
	return search_keysites(keysite_sub_type, side, position, range, true, false, distance);
}

// Lets a caller step outwards by passing the last result back in. With keysites at 100, 200 and
// 300, the previous at 100 and a range of 0, the answer is 200. A range of 300 may give the one at
// 300 instead, if it comes first in the list.
entity *get_next_closest_keysite(int keysite_sub_type, entity *previous, int side, const vec3d *position, float range, float *distance)
{
	const float floor = previous ? approx_distance(previous, position) : 0.0f;
	closest_search s{range};
	for (entity *k = first_keysite(side); k; k = next_keysite(k))
	{
		if (k == previous || !keysite_counts(k, keysite_sub_type) || !occupied(k))
			continue;
		const float d = approx_distance(k, position);
		// Keysites just as far as the previous one are passed over too, so two equal ones cannot
		// be returned in turn without end.
		if (d <= floor)
			continue;
		if (s.offer(k, d))
			break;
	}
	write_distance(distance, s.best);
	return s.result;
}

entity *get_closest_waypoint(entity *en, const vec3d *position, float range, float *distance)
{
	closest_search s{range};
	for (entity *wp = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		if (s.offer(wp, approx_distance(wp, position)))
			break;
	if (!s.result)
		write_distance(distance, NO_DISTANCE);
	else
		write_distance(distance, s.early ? s.best : exact_distance(s.result, position));
	return s.result;
}

// Each leg is judged by its middle, so a long leg that passes close by can lose to a short one.
// The range is ignored and no leg ends the search early. The distance reported is the exact one to
// that middle, not to the returned waypoint.
entity *get_closest_waypoint_leg(entity *en, const vec3d *position, float, float *distance)
{
	float best = NO_DISTANCE;
	entity *result = nullptr;
	vec3d best_middle = {};
	entity *a = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
	for (entity *b = a ? get_local_entity_child_succ(a, LIST_TYPE_WAYPOINT) : nullptr; b; a = b, b = get_local_entity_child_succ(b, LIST_TYPE_WAYPOINT))
	{
		vec3d pa, pb;
		get_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &pa);
		get_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &pb);
		const vec3d m = {pa.x + (pb.x - pa.x) * 0.5f, pa.y + (pb.y - pa.y) * 0.5f, pa.z + (pb.z - pa.z) * 0.5f};
		const float d = get_approx_2d_range(&m, position);
		if (d < best)
		{
			best = d;
			result = a;
			best_middle = m;
		}
	}
	write_distance(distance, result ? get_2d_range(&best_middle, position) : NO_DISTANCE);
	return result;
}

entity *get_closest_free_landing_site(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance, int sites_needed)
{
	return search_landings(landing_sub_type, force, position, range, distance, [sites_needed](entity *l) {
		// Reserved sites are taken off the free ones: 5 free with 2 reserved meets a need of 3 but
		// not of 4.
		return get_local_entity_int_value(l, INT_TYPE_FREE_LANDING_SITES) - get_local_entity_int_value(l, INT_TYPE_RESERVED_LANDING_SITES) >=
			sites_needed;
	});
}

entity *get_closest_landing_site(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance)
{
	return search_landings(landing_sub_type, force, position, range, distance, [](entity *) { return true; });
}

int get_closest_air_node_in_quadrant(const vec3d *position, float minimum, int x_sign, int z_sign)
{
	const route_network &network = air_network;
	const int count = (int)std::min(network.nodes.size(), network.positions.size());
	float best = NO_DISTANCE;
	int result = -1;
	for (int i = 0; i < count; i++)
	{
		if (network.nodes[(std::size_t)i].links.empty())
			continue;
		const vec3d &p = network.positions[(std::size_t)i];
		const int sx = p.x - position->x < 0.0f ? -1 : 1, sz = p.z - position->z < 0.0f ? -1 : 1;
		if (sx != x_sign || sz != z_sign)
			continue;
		const float d = get_approx_2d_range(&p, position);
		if (d >= minimum && d < best)
		{
			best = d;
			result = i;
		}
	}
	return result;
}

namespace {

// ---- the road nodes as the groups see them ----

route_node *road_node(int node)
{
	route_network *network = get_route_network(ROUTE_NETWORK_ROAD);
	// The road accessors below go through this check, so a node of -1 reads as having no links and
	// side 0, and setting a side on it does nothing.
	if (!network || node < 0 || node >= (int)network->nodes.size())
		return nullptr;
	return &network->nodes[(std::size_t)node];
}

int road_node_link_count(int node)
{
	route_node *n = road_node(node);
	return n ? (int)n->links.size() : 0;
}

int road_node_link(int node, int link)
{
	route_node *n = road_node(node);
	if (!n || link < 0 || link >= (int)n->links.size())
		return -1;
	return get_route_link_node(&n->links[(std::size_t)link]);
}

int road_node_occupying_side(int node)
{
	route_node *n = road_node(node);
	return n ? get_route_node_occupying_side(n) : 0;
}

void set_road_node_occupying_side(int node, int side)
{
	if (route_node *n = road_node(node))
		set_route_node_occupying_side(n, side & 3);
}

int road_node_side_mask(int node)
{
	route_node *n = road_node(node);
	return n ? get_route_node_side(n) : 0;
}

// the road network keeps the retreating side where the air network keeps its recon marks
int road_node_reserved_side(int node)
{
	route_node *n = road_node(node);
	return n ? get_route_node_recon_sides(n) : 0;
}

void set_road_node_reserved_side(int node, int side)
{
	if (route_node *n = road_node(node))
		set_route_node_recon_sides(n, side & 3);
}

int route_node_position(int movement_type, int node, vec3d *position)
{
	route_network *network = get_route_network(movement_type);
	// On a result of 0 the caller's position is left unwritten, so the result must be tested
	// before the position is used.
	if (!network || node < 0 || node >= (int)network->positions.size())
		return 0;
	*position = network->positions[(std::size_t)node];
	return 1;
}

void set_group_route_cost_limit(int limit)
{
	route_cost_limit = limit;
}

// The entries are matched by position, and several have the same type, such as the link count and
// the occupying side. Swapping two of those would still compile, so the order must follow the
// structure.
const group_ai_functions group_functions = {get_closest_free_landing_site, get_closest_landing_site, regenerate_group, road_node_link_count,
	road_node_link, road_node_occupying_side, set_road_node_occupying_side, road_node_side_mask, road_node_reserved_side,
	set_road_node_reserved_side, route_node_position, set_group_route_cost_limit, get_campaign_regen_frequency};

}  // namespace

// A captured sector shifts the front of the side that lost it as well as the taker's, so the
// capture handler rebuilds the line of each force.
void install_frontline_functions(void)
{
	install_force_ai_functions(&frontline_functions);
	install_group_ai_functions(&group_functions);
	// a sector the server saw taken: this machine's front lines follow
	entity_comms_game.capture_sector = [](entity *, int, int) { build_all_force_frontlines(); };
}
