// The path search over a route network and the planners built on it.

#include "source/ai/route_search.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

#include "engine/system/fatal.h"
#include "engine/terrain/terrain.h"

route_search_state route_search;

unsigned long long route_search_expansions;
unsigned long long route_search_give_ups;
int route_search_bounds_after = 1000;

const vec3d invalid_route_position = {-1.0f, -1.0f, -1.0f};

namespace {

// Per depth, the neighbours' squared distances to the goal and their order; a node can
// have every link the file allows.
float neighbour_distances[MAX_ROUTE_SEARCH_PATH + 1][MAX_ROUTE_NODE_LINKS + 1];
int neighbour_order[MAX_ROUTE_SEARCH_PATH + 1][MAX_ROUTE_NODE_LINKS + 1];

// The squared x-z distance from a neighbour to the goal, by which both searches order.
inline float goal_distance(const vec3d &p, const vec3d &g)
{
	const float dx = p.x - g.x, dz = p.z - g.z;
	return dx * dx + dz * dz;
}

route_network *get_loaded_network(int type)
{
	route_network *network = get_route_network(type);
	if (!network || !network->loaded)
		report_fatal_error("AI_ROUTE: data not loaded");
	return network;
}

void reset_search(route_network *network)
{
	if (!network->loaded || network->nodes.empty())
		return;
	route_search.best_cost = INT_MAX;
	route_search.best_length = 0;
	for (route_node &node : network->nodes)
		set_route_node_search_mark(&node, ROUTE_SEARCH_MARK_NOT_REACHED);
}

bool same_position(const vec3d &a, const vec3d &b)
{
	return std::memcmp(&a, &b, sizeof a) == 0;
}

int closest_node(const route_network *network, const vec3d *position, float range, int side_mask)
{
	float best = 1.0e8f;
	int result = -1;   // node 0 is a real node
	const int count = (int)std::min(network->nodes.size(), network->positions.size());
	for (int i = 0; i < count; i++)
	{
		const route_node &node = network->nodes[(std::size_t)i];
		if (node.links.empty() || (side_mask && !(get_route_node_side(&node) & side_mask)))
			continue;
		const float d = get_approx_2d_range(&network->positions[(std::size_t)i], position);
		if (d <= range)
			return i;
		if (d < best)
		{
			best = d;
			result = i;
		}
	}
	return result;
}

// The points a planner builds, always leaving room for a last position and the end.
struct point_list
{
	int used;
	bool room(int n) const { return used + n <= MAX_ROUTE_POINTS - 2; }
	void add(const vec3d &p) { route_search.point_buffer[used++] = p; }
	void end(void) { route_search.point_buffer[used] = invalid_route_position; }
};

// through_start: the road and sea planners put each leg's start node on the route.
int plan_route(int type, const vec3d *positions, int *count, vec3d **points, int side_mask, int through_start)
{
	route_network *network = get_loaded_network(type);
	std::memset(route_search.node_buffer, 0, sizeof route_search.node_buffer);
	point_list list = {0};
	list.end();
	*points = route_search.point_buffer;
	*count = 3;
	if (!check_route_position_valid(&positions[0]))
		return 1;
	const bool has_nodes = !network->nodes.empty() && network->positions.size() >= network->nodes.size();
	int a = has_nodes ? closest_node(network, &positions[0], 10.0f, 0) : -1;
	vec3d p = positions[0];
	for (int i = 1; check_route_position_valid(&positions[i]); i++)
	{
		const vec3d &next = positions[(std::size_t)i];
		const int b = has_nodes ? closest_node(network, &next, 10.0f, 0) : -1;
		bool found = a >= 0 && b >= 0;
		if (found && !same_position(p, network->positions[(std::size_t)a]))
		{
			found = list.room(1);
			if (found)
				list.add(p);
		}
		if (found && through_start)
		{
			found = list.room(1);
			if (found)
				list.add(network->positions[(std::size_t)a]);
		}
		reset_search(network);
		if (found && a != b)
		{
			if (route_path_cache_enabled)
				find_route_network_path(network, a, b, route_cost_limit, side_mask, route_search.node_buffer);
			else
				search_route_network(network->positions.data(), network->nodes.data(), route_search.node_buffer, a, b, 1, 0, 0,
					route_cost_limit, side_mask);
			found = route_search.best_length > 0 && list.room(route_search.best_length);
			if (found)
			{
				*count += route_search.best_length;
				for (int k = 0; k < route_search.best_length; k++)
					list.add(network->positions[(std::size_t)route_search.node_buffer[k]]);
			}
		}
		if (!found)
		{
			*count = route_search.best_length + 3;
			if (through_start)
			{
				list.end();
				return 0;
			}
			list.add(next);
			list.end();
			return 1;
		}
		p = next;
		a = b;
	}
	if (a < 0 || !same_position(p, network->positions[(std::size_t)a]))
		list.add(p);
	list.end();
	return 1;
}

route_link_points *find_link(route_network *network, int a, int b, int *point_count, route_link_points *previous)
{
	if (a > b)
		std::swap(a, b);
	std::vector<route_link_points> &records = network->link_points;
	const int n = (int)records.size();
	int start = n - 1;
	if (previous && previous >= records.data() && previous < records.data() + n)
		start = (int)(previous - records.data()) - 1;
	for (int pass = 0; pass < 2; pass++)
	{
		for (int i = start; i >= 0; i--)
		{
			route_link_points &r = records[(std::size_t)i];
			if (r.from == a && r.to == b)
			{
				*point_count = r.count;
				return &r;
			}
		}
		if (start == n - 1)
			break;
		start = n - 1;
	}
	*point_count = 0;
	return nullptr;
}

route_link *find_node_link(route_node *node, int other)
{
	for (route_link &link : node->links)
		if (get_route_link_node(&link) == other)
			return &link;
	return nullptr;
}

}  // namespace

int check_route_position_valid(const vec3d *position)
{
	return position->x != -1.0f && position->y != -1.0f && position->z != -1.0f;
}

int search_route_network(const vec3d *positions, route_node *nodes, int *out, int current, int goal, int depth, int link_cost,
	int accumulated_cost, int cost_limit, int side_mask)
{
	route_node *node = &nodes[current];
	set_route_node_search_mark(node, depth);
	// costs add up in 64 bits: a sum past the limit is not expanded, whatever its size
	const long long wide_cost = (long long)accumulated_cost + link_cost;
	const int cost = wide_cost > INT_MAX ? INT_MAX : (int)wide_cost;
	route_search.path_stack[depth] = current;

	const int n = (int)node->links.size();
	float *distance = neighbour_distances[depth];
	int *order = neighbour_order[depth];
	const vec3d &g = positions[goal];
	for (int i = 0; i < n; i++)
	{
		distance[i] = goal_distance(positions[get_route_link_node(&node->links[(std::size_t)i])], g);
		// nearest first; of equal distances the earlier link
		int k = i;
		while (k > 0 && distance[order[k - 1]] > distance[i])
		{
			order[k] = order[k - 1];
			k--;
		}
		order[k] = i;
	}

	for (int k = 0; k < n && cost < route_search.best_cost; k++)
	{
		route_link *link = &node->links[(std::size_t)order[k]];
		const int other = get_route_link_node(link);
		if (get_route_link_status(link) == 0)
			continue;
		if (other == goal)
		{
			route_search.path_stack[depth + 1] = goal;
			if (cost < route_search.best_cost)
			{
				for (int d = 1; d <= depth + 1; d++)
					out[d - 1] = route_search.path_stack[d];
				out[depth + 1] = -1;
				route_search.best_cost = cost;
				route_search.best_length = depth + 1;
			}
			break;
		}
		route_node *next = &nodes[other];
		// the goal of a deeper search must still fit the path stack
		if (depth + 2 <= MAX_ROUTE_SEARCH_PATH && get_route_node_search_mark(next) >= depth && cost < cost_limit &&
			(get_route_node_side(next) & side_mask))
			search_route_network(positions, nodes, out, other, goal, depth + 1, link->cost, cost, cost_limit, side_mask);
	}
	return route_search.best_length;
}

// ---- the planners' search ----
//
// The depth-first search spends its time expanding the same nodes again at other depths;
// each expansion ordered the node's links afresh. Here a node's usable neighbours (open
// links, to the goal or to a node of the sides) are ordered once per search, the marks
// live beside the copy, and whole results are kept: a search makes the same steps for
// every cost limit that lets through the same costs it met, so a result stands for the
// range between the largest cost the limit let through and the smallest it stopped.
//
// Most of a long search is spent in branches that cannot beat the best route found so far
// (their cost plus the cheapest way on to the goal is no less) or cannot reach a node next
// to the goal below the limit. Leaving them out changes nothing but the marks they would
// have set, and a mark decides whether a later branch may enter its node. So each branch
// left out marks the nodes it could reach (over the cheapest ways, within the best cost
// and the limit) as unsure from the least depth it could reach them at; a branch that may
// still find a better route enters a node only when every mark it could have lets it in,
// and otherwise the search gives up and runs in full.

int route_path_cache_enabled = 1;

namespace {

struct kept_path
{
	int side_mask;
	long long passed, stopped;   // it stands for limits above passed and up to stopped
	int best_cost, length;
	std::vector<int> nodes;
};

struct path_link
{
	int other, cost;
};

struct path_node
{
	int first, count;    // its links in the copy; its usable ones, ordered, from first in ordered
	unsigned search;     // the search that ordered them
	int side;
};

// A node whose mark the bounded search knows to be the depth-first search's.
enum { SURE = 255 };

struct path_network
{
	// the copy: what a search reads of the network
	std::vector<path_node> nodes;        // one more at the end
	std::vector<path_link> links;
	std::vector<std::uint16_t> status;   // the links' node and status words as seen
	std::vector<float> x, z;
	std::vector<int> in_first;      // per node, its incoming links from in_first[node] in in_link
	std::vector<int> in_link;       // the index in links of a link to the node
	std::vector<int> in_from;       // and the node it leaves
	bool any_negative_cost;
	// per search
	std::vector<path_link> ordered;
	std::vector<float> distance;
	std::vector<std::uint16_t> mark;   // wider than a byte, so that writing one does not alias the rest
	unsigned search;
	// per search, the bounds: the least cost still to pay from a node before the goal can be
	// found, and before the last node that can step to one next to the goal; the nodes whose
	// marks the depth-first search could have set differently; the spread already covered
	std::vector<long long> to_goal, to_last_step;
	std::vector<std::uint8_t> unsure_from;   // SURE, or the least depth such a branch could mark it with
	std::vector<long long> covered;
	std::vector<std::uint8_t> covered_by_limit, covered_depth;
	std::vector<std::pair<long long, int>> heap;
	std::vector<int> queue;
	// per side mask, from a node: the least cost and the fewest links to every node over the
	// links a search may step along; made when first needed while the copy stands
	struct from_node
	{
		std::vector<long long> cost;
		std::vector<std::uint8_t> links;
		std::vector<int> nearest_first;   // the nodes it reaches
	};
	std::unordered_map<int, from_node> from[4];
	std::size_t from_entries;
	std::unordered_map<std::uint64_t, std::vector<kept_path>> kept;
	std::size_t kept_count;
};

enum { MAX_KEPT_PATHS = 1 << 14 };

std::map<const route_network *, path_network> path_networks;

// Whether the copy still is the network: its nodes, positions, links and sides.
bool copy_stands(const path_network &n, const route_network *network)
{
	const std::size_t count = network->nodes.size();
	if (n.nodes.size() != count + 1 || n.x.size() != network->positions.size())
		return false;
	for (std::size_t i = 0; i < n.x.size(); i++)
		if (n.x[i] != network->positions[i].x || n.z[i] != network->positions[i].z)
			return false;
	for (std::size_t i = 0; i < count; i++)
	{
		const route_node &node = network->nodes[i];
		const path_node &copy = n.nodes[i];
		if (copy.side != get_route_node_side(&node) || (std::size_t)(n.nodes[i + 1].first - copy.first) != node.links.size())
			return false;
		for (std::size_t k = 0; k < node.links.size(); k++)
			if (n.links[(std::size_t)copy.first + k].cost != node.links[k].cost || n.status[(std::size_t)copy.first + k] != node.links[k].node_and_status)
				return false;
	}
	return true;
}

path_network *current_copy(const route_network *network)
{
	path_network &n = path_networks[network];
	if (copy_stands(n, network))
		return &n;
	const std::size_t count = network->nodes.size();
	n.nodes.assign(count + 1, path_node{0, 0, 0, 0});
	n.links.clear();
	n.status.clear();
	n.x.clear();
	n.z.clear();
	for (const vec3d &p : network->positions)
	{
		n.x.push_back(p.x);
		n.z.push_back(p.z);
	}
	for (std::size_t i = 0; i < count; i++)
	{
		const route_node &node = network->nodes[i];
		n.nodes[i].first = (int)n.links.size();
		n.nodes[i].side = get_route_node_side(&node);
		for (const route_link &link : node.links)
		{
			n.links.push_back({get_route_link_node(&link), link.cost});
			n.status.push_back(link.node_and_status);
		}
	}
	n.nodes[count].first = (int)n.links.size();
	n.any_negative_cost = false;
	n.in_first.assign(count + 2, 0);
	for (const path_link &link : n.links)
	{
		n.any_negative_cost |= link.cost < 0;
		n.in_first[(std::size_t)link.other + 2]++;
	}
	for (std::size_t i = 2; i < n.in_first.size(); i++)
		n.in_first[i] += n.in_first[i - 1];
	n.in_link.assign(n.links.size(), 0);
	n.in_from.assign(n.links.size(), 0);
	for (std::size_t i = 0; i < count; i++)
		for (int k = n.nodes[i].first; k < n.nodes[i + 1].first; k++)
		{
			const int at = n.in_first[(std::size_t)n.links[(std::size_t)k].other + 1]++;
			n.in_link[(std::size_t)at] = k;
			n.in_from[(std::size_t)at] = (int)i;
		}
	n.to_goal.assign(count, 0);
	n.to_last_step.assign(count, 0);
	n.unsure_from.assign(count, SURE);
	n.covered.assign(count, 0);
	n.covered_by_limit.assign(count, 0);
	n.covered_depth.assign(count, 0);
	n.queue.clear();
	n.queue.reserve(count);
	for (auto &table : n.from)
		table.clear();
	n.from_entries = 0;
	n.heap.clear();
	n.heap.reserve(n.links.size() + count + 1);
	n.ordered.assign(n.links.size(), path_link{0, 0});
	n.distance.assign(n.links.size(), 0.0f);
	n.mark.assign(count, ROUTE_SEARCH_MARK_NOT_REACHED);
	n.search = 0;
	n.kept.clear();
	n.kept_count = 0;
	return &n;
}

struct path_search
{
	path_network *n;
	const vec3d *positions;
	int goal, cost_limit, side_mask;
	int best_cost, best_length;
	long long passed, stopped;
	bool gave_up;   // the bounds could not be kept to the depth-first search's own steps
	bool bounded;   // the bounds are made (a search that ends soon goes without)
	int expanded;
	int path[MAX_ROUTE_SEARCH_PATH + 1];
	int best[MAX_ROUTE_SEARCH_PATH + 1];
};

// Costs past any route: a node from which the goal cannot be found.
constexpr long long UNREACHABLE = LLONG_MAX / 4;

// The comparisons of costs with the limit that a result depends on.
inline bool below(path_search &s, long long cost)
{
	if (cost < s.cost_limit)
	{
		s.passed = std::max(s.passed, cost);
		return true;
	}
	s.stopped = std::min(s.stopped, cost);
	return false;
}

// Whether the search may step from a node over the link at index i of the copy to another
// node than the goal.
inline bool may_step(const path_search &s, std::size_t i)
{
	const path_network &n = *s.n;
	return (n.status[i] >> 14) != 0 && (n.nodes[(std::size_t)n.links[i].other].side & s.side_mask);
}

void push_reach(path_network &n, long long cost, int node)
{
	n.heap.push_back({-cost, node});
	std::push_heap(n.heap.begin(), n.heap.end());
}

// The least cost from each node to one of the nodes given 0, over the links the search may
// step along (the goal is not passed through).
void costs_to(path_search &s, std::vector<long long> &cost)
{
	path_network &n = *s.n;
	n.heap.clear();
	for (std::size_t i = 0; i < cost.size(); i++)
		if (cost[i] == 0)
			push_reach(n, 0, (int)i);
	while (!n.heap.empty())
	{
		std::pop_heap(n.heap.begin(), n.heap.end());
		const long long c = -n.heap.back().first;
		const int q = n.heap.back().second;
		n.heap.pop_back();
		if (c > cost[(std::size_t)q] || q == s.goal || !(n.nodes[(std::size_t)q].side & s.side_mask))
			continue;
		for (int k = n.in_first[(std::size_t)q]; k < n.in_first[(std::size_t)q + 1]; k++)
		{
			const std::size_t i = (std::size_t)n.in_link[(std::size_t)k];
			const int p = n.in_from[(std::size_t)k];
			if ((n.status[i] >> 14) == 0 || c + n.links[i].cost >= cost[(std::size_t)p])
				continue;
			cost[(std::size_t)p] = c + n.links[i].cost;
			push_reach(n, cost[(std::size_t)p], p);
		}
	}
}

// The bounds of a search to the goal: a node whose cost plus its cost still to pay cannot
// beat the best cost found, or that cannot reach a node next to the goal below the limit,
// finds nothing from there on.
void make_bounds(path_search &s)
{
	path_network &n = *s.n;
	const std::size_t count = n.to_goal.size();
	std::fill(n.to_goal.begin(), n.to_goal.end(), UNREACHABLE);
	std::fill(n.to_last_step.begin(), n.to_last_step.end(), UNREACHABLE);
	for (int k = n.in_first[(std::size_t)s.goal]; k < n.in_first[(std::size_t)s.goal + 1]; k++)
		if ((n.status[(std::size_t)n.in_link[(std::size_t)k]] >> 14) != 0)
			n.to_goal[(std::size_t)n.in_from[(std::size_t)k]] = 0;
	costs_to(s, n.to_goal);
	for (std::size_t y = 0; y < count; y++)
		if (n.to_goal[y] == 0 && (int)y != s.goal)
			for (int k = n.in_first[y]; k < n.in_first[y + 1]; k++)
				if (may_step(s, (std::size_t)n.in_link[(std::size_t)k]))
					n.to_last_step[(std::size_t)n.in_from[(std::size_t)k]] = 0;
	costs_to(s, n.to_last_step);
	std::fill(n.covered.begin(), n.covered.end(), -1LL);
	s.bounded = true;
}

// The tables from nodes kept per copy, in entries (one per node of a table).
enum { MAX_FROM_ENTRIES = 1 << 18 };

const path_network::from_node &from_node(path_search &s, int u)
{
	path_network &n = *s.n;
	std::unordered_map<int, path_network::from_node> &table = n.from[s.side_mask & 3];
	auto found = table.find(u);
	if (found != table.end())
		return found->second;
	const std::size_t count = n.unsure_from.size();
	if (n.from_entries + count > MAX_FROM_ENTRIES)
	{
		for (auto &t : n.from)
			t.clear();
		n.from_entries = 0;
	}
	n.from_entries += count;
	path_network::from_node &f = table[u];
	f.cost.assign(count, UNREACHABLE);
	f.links.assign(count, 255);
	f.cost[(std::size_t)u] = 0;
	f.nearest_first.clear();
	n.heap.clear();
	push_reach(n, 0, u);
	while (!n.heap.empty())
	{
		std::pop_heap(n.heap.begin(), n.heap.end());
		const long long c = -n.heap.back().first;
		const int p = n.heap.back().second;
		n.heap.pop_back();
		if (c > f.cost[(std::size_t)p])
			continue;
		f.nearest_first.push_back(p);
		for (int i = n.nodes[(std::size_t)p].first; i < n.nodes[(std::size_t)p + 1].first; i++)
		{
			const int z = n.links[(std::size_t)i].other;
			const long long next = c + n.links[(std::size_t)i].cost;
			if (may_step(s, (std::size_t)i) && next < f.cost[(std::size_t)z])
			{
				f.cost[(std::size_t)z] = next;
				push_reach(n, next, z);
			}
		}
	}
	n.queue.clear();
	n.queue.push_back(u);
	f.links[(std::size_t)u] = 0;
	for (std::size_t q = 0; q < n.queue.size(); q++)
	{
		const int p = n.queue[q];
		for (int i = n.nodes[(std::size_t)p].first; i < n.nodes[(std::size_t)p + 1].first; i++)
		{
			const int z = n.links[(std::size_t)i].other;
			if (may_step(s, (std::size_t)i) && f.links[(std::size_t)z] == 255)
			{
				f.links[(std::size_t)z] = (std::uint8_t)std::min(254, f.links[(std::size_t)p] + 1);
				n.queue.push_back(z);
			}
		}
	}
	return f;
}

// The depth-first search would enter u (at the depth, at the cost) and go on from it
// without finding a better route, but set the marks of the nodes it passes. Those it could
// reach become unsure: the nodes one link from a node it reaches below the best cost and
// the limit (a way costs at least the cheapest), from the depth of u plus the fewest links
// to them over those nodes.
void cover(path_search &s, int u, int depth, long long cost)
{
	path_network &n = *s.n;
	if (cost >= s.best_cost)
		return;
	const bool by_limit = s.cost_limit < s.best_cost;
	if (by_limit)
		s.stopped = std::min(s.stopped, (long long)s.best_cost - 1);
	else
		s.passed = std::max(s.passed, (long long)s.best_cost - 1);
	const long long bound = by_limit ? s.cost_limit : s.best_cost;
	if (cost >= bound)
	{
		if (by_limit)
			s.stopped = std::min(s.stopped, cost);
		return;
	}
	const long long spread = bound - cost;
	if (n.covered_by_limit[(std::size_t)u] == by_limit && spread <= n.covered[(std::size_t)u] && depth >= n.covered_depth[(std::size_t)u])
		return;
	n.covered[(std::size_t)u] = spread;
	n.covered_by_limit[(std::size_t)u] = by_limit;
	n.covered_depth[(std::size_t)u] = (std::uint8_t)depth;

	const path_network::from_node &from = from_node(s, u);
	for (const int node : from.nearest_first)
	{
		const std::size_t p = (std::size_t)node;
		const long long c = cost + from.cost[p];
		if (c >= bound)
		{
			if (by_limit)
				s.stopped = std::min(s.stopped, c);
			break;
		}
		if (by_limit)
			s.passed = std::max(s.passed, c);
		const int at = depth + from.links[p] + 1;
		for (int i = n.nodes[p].first; i < n.nodes[p + 1].first; i++)
		{
			const int z = n.links[(std::size_t)i].other;
			// u keeps the mark it is entered with, unless it links to itself
			if (at < n.unsure_from[(std::size_t)z] && at < ROUTE_SEARCH_MARK_NOT_REACHED && z != s.goal && (z != u || (int)p == u) &&
				may_step(s, (std::size_t)i))
				n.unsure_from[(std::size_t)z] = (std::uint8_t)at;
		}
	}
}

// The node's links a search may follow (open, to the goal or to a node of the sides),
// nearest the goal first and of equal distances the earlier link, ordered on the node's
// first expansion in this search.
const path_link *usable_links(path_search &s, int node, int *count)
{
	path_network &n = *s.n;
	path_node &at = n.nodes[(std::size_t)node];
	const int begin = at.first;
	if (at.search != n.search)
	{
		at.search = n.search;
		const vec3d &g = s.positions[s.goal];
		const int end = n.nodes[(std::size_t)node + 1].first;
		int used = 0;
		for (int i = begin; i < end; i++)
		{
			const path_link link = n.links[(std::size_t)i];
			if ((n.status[(std::size_t)i] >> 14) == 0 || (link.other != s.goal && !(n.nodes[(std::size_t)link.other].side & s.side_mask)))
				continue;
			const float d = goal_distance(s.positions[link.other], g);
			int k = begin + used++;
			while (k > begin && n.distance[(std::size_t)k - 1] > d)
			{
				n.distance[(std::size_t)k] = n.distance[(std::size_t)k - 1];
				n.ordered[(std::size_t)k] = n.ordered[(std::size_t)k - 1];
				k--;
			}
			n.distance[(std::size_t)k] = d;
			n.ordered[(std::size_t)k] = link;
		}
		at.count = used;
	}
	*count = at.count;
	return &n.ordered[(std::size_t)begin];
}

void expand(path_search &s, int current, int depth, int link_cost, int accumulated_cost)
{
	route_search_expansions++;
	std::uint16_t *mark = s.n->mark.data();
	mark[current] = (std::uint16_t)depth;
	const long long wide_cost = (long long)accumulated_cost + link_cost;
	const int cost = wide_cost > INT_MAX ? INT_MAX : (int)wide_cost;
	s.path[depth] = current;
	int count;
	const path_link *links = usable_links(s, current, &count);
	const int goal = s.goal;
	const bool below_limit = cost < s.cost_limit;
	const bool deeper = depth + 2 <= MAX_ROUTE_SEARCH_PATH;
	for (int k = 0; k < count && cost < s.best_cost; k++)
	{
		const path_link link = links[k];
		if (link.other == goal)
		{
			s.path[depth + 1] = goal;
			std::memcpy(s.best, &s.path[1], sizeof(int) * (std::size_t)(depth + 1));
			s.best_cost = cost;
			s.best_length = depth + 1;
			break;
		}
		if (!deeper || mark[link.other] < depth)
			continue;
		if (!below_limit)
		{
			s.stopped = std::min(s.stopped, (long long)cost);
			continue;
		}
		s.passed = std::max(s.passed, (long long)cost);
		// a node entered at the best cost or dearer only takes the mark
		if ((long long)cost + link.cost >= s.best_cost)
			mark[link.other] = (std::uint16_t)(depth + 1);
		else
			expand(s, link.other, depth + 1, link.cost, cost);
	}
}

// The same search, with branches that cannot find a better route left out: it takes the
// depth-first search's steps and finds its route, as long as it never has to enter a node
// whose mark a branch left out could have set otherwise; then it gives up.
void expand_bounded(path_search &s, int current, int depth, int link_cost, int accumulated_cost)
{
	route_search_expansions++;
	path_network &n = *s.n;
	if (!s.bounded && ++s.expanded > route_search_bounds_after)
		make_bounds(s);
	std::uint16_t *mark = n.mark.data();
	mark[current] = (std::uint16_t)depth;
	const long long wide_cost = (long long)accumulated_cost + link_cost;
	const int cost = wide_cost > INT_MAX ? INT_MAX : (int)wide_cost;
	s.path[depth] = current;
	int count;
	const path_link *links = usable_links(s, current, &count);
	const int goal = s.goal;
	const bool deeper = depth + 2 <= MAX_ROUTE_SEARCH_PATH;
	const bool below_limit = deeper && count > 0 && below(s, cost);
	for (int k = 0; k < count && cost < s.best_cost; k++)
	{
		const path_link link = links[k];
		if (link.other == goal)
		{
			s.path[depth + 1] = goal;
			std::memcpy(s.best, &s.path[1], sizeof(int) * (std::size_t)(depth + 1));
			s.best_cost = cost;
			s.best_length = depth + 1;
			break;
		}
		const std::size_t u = (std::size_t)link.other;
		if (!below_limit || (mark[u] < depth && n.unsure_from[u] == SURE))
			continue;
		// entered for certain when both its mark and any a left-out branch could have set let it
		const bool entered_for_certain = mark[u] >= depth && n.unsure_from[u] >= depth;
		const long long entered = (long long)cost + link.cost;
		const bool hopeless = entered >= s.best_cost ||
			(s.bounded && (entered + n.to_goal[u] >= s.best_cost || (n.to_goal[u] > 0 && !below(s, entered + n.to_last_step[u]))));
		if (!hopeless)
		{
			if (!entered_for_certain)
			{
				s.gave_up = true;
				return;
			}
			n.unsure_from[u] = SURE;
			expand_bounded(s, link.other, depth + 1, link.cost, cost);
			if (s.gave_up)
				return;
			continue;
		}
		if (entered_for_certain)
		{
			mark[u] = (std::uint16_t)(depth + 1);
			n.unsure_from[u] = SURE;
		}
		else
			n.unsure_from[u] = (std::uint8_t)std::min<int>(n.unsure_from[u], depth + 1);
		cover(s, link.other, depth + 1, entered);
	}
}

// A search on a copy known to stand, or its kept result.
int search_copy(path_network *n, const route_network *network, int a, int b, int cost_limit, int side_mask, int *out)
{
	route_search.best_cost = INT_MAX;
	route_search.best_length = 0;
	const int count = (int)network->nodes.size();
	if (a < 0 || b < 0 || a >= count || b >= count || network->positions.size() < network->nodes.size())
		return 0;
	const std::uint64_t key = (std::uint64_t)(std::uint32_t)a << 32 | (std::uint32_t)b;
	const kept_path *result = nullptr;
	for (const kept_path &k : n->kept[key])
		if (k.side_mask == side_mask && k.passed < cost_limit && cost_limit <= k.stopped)
			result = &k;
	if (!result)
	{
		static path_search s;
		s.n = n;
		s.positions = network->positions.data();
		s.goal = b;
		s.cost_limit = cost_limit;
		s.side_mask = side_mask;
		s.best_cost = INT_MAX;
		s.best_length = 0;
		s.passed = LLONG_MIN;
		s.stopped = LLONG_MAX;
		s.gave_up = false;
		if (++n->search == 0)
		{
			for (path_node &node : n->nodes)
				node.search = 0;
			n->search = 1;
		}
		std::fill(n->mark.begin(), n->mark.end(), (std::uint16_t)ROUTE_SEARCH_MARK_NOT_REACHED);
		if (!n->any_negative_cost)
		{
			s.bounded = false;
			s.expanded = 0;
			std::fill(n->unsure_from.begin(), n->unsure_from.end(), (std::uint8_t)SURE);
			expand_bounded(s, a, 1, 0, 0);
		}
		if (n->any_negative_cost || s.gave_up)
		{
			route_search_give_ups += s.gave_up;
			s.best_cost = INT_MAX;
			s.best_length = 0;
			s.passed = LLONG_MIN;
			s.stopped = LLONG_MAX;
			std::fill(n->mark.begin(), n->mark.end(), (std::uint16_t)ROUTE_SEARCH_MARK_NOT_REACHED);
			expand(s, a, 1, 0, 0);
		}
		if (n->kept_count >= MAX_KEPT_PATHS)
		{
			n->kept.clear();
			n->kept_count = 0;
		}
		std::vector<kept_path> &into = n->kept[key];
		into.push_back({side_mask, s.passed, s.stopped, s.best_cost, s.best_length, std::vector<int>(s.best, s.best + s.best_length)});
		n->kept_count++;
		result = &into.back();
	}
	route_search.best_cost = result->best_cost;
	route_search.best_length = result->length;
	if (result->length > 0)
	{
		std::copy(result->nodes.begin(), result->nodes.end(), out);
		out[result->length] = -1;
	}
	return result->length;
}

}  // namespace

int find_route_network_path(route_network *network, int a, int b, int cost_limit, int side_mask, int *out)
{
	return search_copy(current_copy(network), network, a, b, cost_limit, side_mask, out);
}

void forget_kept_route_paths(void)
{
	path_networks.clear();
}

void reset_road_route_search(void) { reset_search(&road_network); }
void reset_air_route_search(void) { reset_search(&air_network); }
void reset_sea_route_search(void) { reset_search(&sea_network); }
void reset_river_route_search(void) { reset_search(&river_network); }

int plan_air_route(const vec3d *positions, int *count, vec3d **points, int side_mask)
{
	return plan_route(ROUTE_NETWORK_AIR, positions, count, points, side_mask, 0);
}

int plan_road_route(const vec3d *positions, int *count, vec3d **points, int side_mask)
{
	return plan_route(ROUTE_NETWORK_ROAD, positions, count, points, side_mask, 1);
}

int plan_sea_route(const vec3d *positions, int *count, vec3d **points, int side_mask)
{
	return plan_route(ROUTE_NETWORK_SEA, positions, count, points, side_mask, 1);
}

int get_closest_route_node(int network_type, const vec3d *position, float range)
{
	if (network_type < ROUTE_NETWORK_AIR || network_type > ROUTE_NETWORK_SEA)
		return -1;
	return closest_node(get_route_network(network_type), position, range, 0);
}

int get_closest_air_node(const vec3d *position, float range) { return closest_node(&air_network, position, range, 0); }
int get_closest_road_node(const vec3d *position, float range) { return closest_node(&road_network, position, range, 0); }
int get_closest_sea_node(const vec3d *position, float range) { return closest_node(&sea_network, position, range, 0); }
int get_closest_river_node(const vec3d *position, float range) { return closest_node(&river_network, position, range, 0); }

int get_closest_air_node_of_sides(int side_mask, const vec3d *position, float range)
{
	return side_mask ? closest_node(&air_network, position, range, side_mask) : -1;
}

int get_closest_road_node_of_sides(int side_mask, const vec3d *position, float range)
{
	return side_mask ? closest_node(&road_network, position, range, side_mask) : -1;
}

int get_closest_sea_node_of_sides(int side_mask, const vec3d *position, float range)
{
	return side_mask ? closest_node(&sea_network, position, range, side_mask) : -1;
}

route_link_points *find_road_link(int node_a, int node_b, int *point_count, route_link_points *previous)
{
	route_network *network = get_loaded_network(ROUTE_NETWORK_ROAD);
	if (node_a == node_b)
		return nullptr;
	return find_link(network, node_a, node_b, point_count, previous);
}

route_link_points *find_river_link(int node_a, int node_b, int *point_count, route_link_points *previous)
{
	return find_link(get_loaded_network(ROUTE_NETWORK_RIVER), node_a, node_b, point_count, previous);
}

int set_road_link_status(int node_a, int node_b, int status)
{
	const int count = (int)road_network.nodes.size();
	if (node_a < 0 || node_a >= count || node_b < 0 || node_b >= count)
		return 0;
	route_link *ab = find_node_link(&road_network.nodes[(std::size_t)node_a], node_b);
	if (!ab)
		return 0;
	route_link *ba = find_node_link(&road_network.nodes[(std::size_t)node_b], node_a);
	if (!ba)
		report_fatal_error("AI_ROUTE: found 1 way link between %d and %d", node_a, node_b);
	set_route_link_status(ab, status & 3);
	set_route_link_status(ba, status & 3);
	return 1;
}

int get_road_link_status(int node_a, int node_b)
{
	const int count = (int)road_network.nodes.size();
	if (node_a < 0 || node_a >= count || node_b < 0 || node_b >= count)
		return -1;
	for (route_link &link : road_network.nodes[(std::size_t)node_a].links)
		if (get_route_link_node(&link) == node_b && find_node_link(&road_network.nodes[(std::size_t)node_b], node_a))
			return get_route_link_status(&link);
	return -1;
}

void set_air_node_heights_above_terrain(void)
{
	if (!terrain_3d_map.loaded)
		return;
	for (vec3d &p : air_network.positions)
		p.y = get_terrain_elevation(p.x, p.z, nullptr) + 75.0f;
}
