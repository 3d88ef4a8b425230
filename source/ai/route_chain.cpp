// Ordering a route graph into a chain of levels.

#include "source/ai/route_chain.h"

#include <algorithm>
#include <cmath>

#include "engine/system/fatal.h"

namespace {

// What the build knows of one graph point. The level and column stay -1 until they are found, and
// done is set once the point is a start or has a parent. Growth links a point that is not done, so
// each point gets at most one parent and the graph becomes trees rooted at the starts.
struct chain_point
{
	int level = -1;
	int column = -1;
	std::vector<int> parents, children;
	int degree = 0;
	bool black = false, green = false, start = false, done = false;
};

// One chain for the whole program: each build replaces it.
std::vector<route_chain_node> current_chain;

// The working state of one build. Segments mark the points, growth from the starts gives parents
// and levels, and the order of starts and of each children list then decides the columns. To move
// a point to another column, those orders are changed and the columns worked out again.
struct chain_builder
{
	const route_graph *graph;
	std::vector<chain_point> points;
	std::vector<int> starts;
	int deepest = 0;

	// -1 for a point without parents, which ends a climb towards the root.
	int first_parent(int p) const { return points[(std::size_t)p].parents.empty() ? -1 : points[(std::size_t)p].parents[0]; }

	void link(int parent, int child)
	{
		chain_point &c = points[(std::size_t)child];
		chain_point &pa = points[(std::size_t)parent];
		if ((int)pa.children.size() >= MAXIMUM_ROUTE_GRAPH_LINKS || (int)c.parents.size() >= MAXIMUM_ROUTE_GRAPH_LINKS)
			report_fatal_error("Route graph: a point has more than %d parents or children", MAXIMUM_ROUTE_GRAPH_LINKS);
		pa.children.push_back(child);
		c.parents.push_back(parent);
		c.level = pa.level + 1;
		c.done = true;
		deepest = std::max(deepest, c.level);
	}

	// Groups take the segments in order, each the next segment_count pairs of point indices. A
	// point where differently coloured segments meet keeps both marks, and degree counts the
	// segment ends at it.
	void mark_segments(void)
	{
		std::size_t segment = 0;
		const std::size_t segment_count = graph->segments.size() / 2;
		for (const route_graph_group &g : graph->groups)
		{
			const bool black = g.red == 0 && g.green == 0 && g.blue == 0;
			const bool green = g.red == 0 && g.green == 255 && g.blue == 0;
			for (int i = 0; i < g.segment_count && segment < segment_count; i++, segment++)
				for (int end = 0; end < 2; end++)
				{
					chain_point &p = points[(std::size_t)graph->segments[segment * 2 + (std::size_t)end]];
					p.degree++;
					p.black = p.black || black;
					p.green = p.green || green;
				}
		}
	}

	// One pass of a growth over the segments; the number of points linked.
	int grow(bool green_only)
	{
		// A point linked here can be the parent for a later segment of the same pass: with point 0
		// done, segments 0-1 and 1-2 put 1 and 2 on levels 1 and 2 at once. Segment order
		// therefore affects which parent a point gets, and its level need not be the shortest way
		// from a start.
		int linked = 0;
		const std::size_t segment_count = graph->segments.size() / 2;
		for (std::size_t s = 0; s < segment_count; s++)
		{
			const int a = graph->segments[s * 2], b = graph->segments[s * 2 + 1];
			for (int turn = 0; turn < 2; turn++)
			{
				const int from = turn ? b : a, to = turn ? a : b;
				const chain_point &f = points[(std::size_t)from];
				const chain_point &t = points[(std::size_t)to];
				if (!f.done || t.done)
					continue;
				if (green_only && !((f.green || f.start) && t.green))
					continue;
				link(from, to);
				linked++;
				break;
			}
		}
		return linked;
	}

	bool any_not_done(bool green_only) const
	{
		for (const chain_point &p : points)
			if (!p.done && (!green_only || p.green))
				return true;
		return false;
	}

	int level_size(int level) const
	{
		int n = 0;
		for (const chain_point &p : points)
			n += p.level == level;
		return n;
	}

	// The start at index i holds column i, and so does its line of first children down to the end.
	void assign_start_columns(void)
	{
		for (std::size_t i = 0; i < starts.size(); i++)
			for (int p = starts[i]; p >= 0;)
			{
				points[(std::size_t)p].column = (int)i;
				const chain_point &c = points[(std::size_t)p];
				p = c.children.empty() ? -1 : c.children[0];
			}
	}

	// Repeats over the points because a parent may come after its child in the list; a pass that
	// finds no column while some are missing ends in the fatal error. Needs the starts' columns
	// set first.
	void assign_columns(void)
	{
		for (;;)
		{
			bool missing = false, progress = false;
			for (std::size_t i = 0; i < points.size(); i++)
			{
				chain_point &p = points[i];
				if (p.column >= 0 || p.parents.empty())
				{
					missing = missing || p.column < 0;
					continue;
				}
				missing = true;
				if (p.parents.size() == 1)
				{
					const chain_point &parent = points[(std::size_t)p.parents[0]];
					if (parent.column < 0)
						continue;
					const auto at = std::find(parent.children.begin(), parent.children.end(), (int)i);
					if (at == parent.children.end())
						report_fatal_error("Unable to find child pointer on parent route node");
					// First children come first across the level, then second children, and so on.
					// With 2 points on the parent's level, the children of column 0 get 0 and 2,
					// those of column 1 get 1 and 3.
					p.column = (int)(at - parent.children.begin()) * level_size(parent.level) + parent.column;
					progress = true;
				}
				else
				{
					int smallest = -1;
					bool known = true;
					for (int q : p.parents)
					{
						const int c = points[(std::size_t)q].column;
						known = known && c >= 0;
						smallest = smallest < 0 ? c : std::min(smallest, c);
					}
					if (known)
					{
						p.column = smallest;
						progress = true;
					}
				}
			}
			if (!missing)
				return;
			if (!progress)
				report_fatal_error("Route graph: the columns of its points cannot be found");
		}
	}

	float distance(int p, const vec3d &slot) const
	{
		const vec3d &a = graph->points[(std::size_t)p];
		return std::sqrt((a.x - slot.x) * (a.x - slot.x) + (a.y - slot.y) * (a.y - slot.y) + (a.z - slot.z) * (a.z - slot.z));
	}

	// Climbs from both points together until they share a parent or both are starts, then swaps
	// the two branches there, so whole subtrees change places. The points must be on the same
	// level, or the climbs would not reach the roots together.
	void exchange(int p, int q)
	{
		for (;;)
		{
			const int pp = first_parent(p), qp = first_parent(q);
			if (pp < 0 && qp < 0)
			{
				auto a = std::find(starts.begin(), starts.end(), p), b = std::find(starts.begin(), starts.end(), q);
				if (a == starts.end() || b == starts.end())
					report_fatal_error("Run out of tree!");
				if (a == starts.begin() || b == starts.begin())
					report_fatal_error("Route graph: its slots would move the first start point");
				std::iter_swap(a, b);
				// every column again: a start's chain of first children holds its column
				for (chain_point &c : points)
					c.column = -1;
				assign_start_columns();
				assign_columns();
				return;
			}
			if (pp < 0 || qp < 0)
				report_fatal_error("Run out of tree!");
			if (pp == qp)
			{
				chain_point &c = points[(std::size_t)pp];
				std::iter_swap(std::find(c.children.begin(), c.children.end(), p), std::find(c.children.begin(), c.children.end(), q));
				// the columns below C again; C's first child may have changed, so the
				// chains of first children are walked again too
				for (chain_point &x : points)
					if (x.level > c.level)
						x.column = -1;
				assign_start_columns();
				assign_columns();
				return;
			}
			p = pp;
			q = qp;
		}
	}

	// Slot s wants the last level's point of column s within 0.1 of it. If another point of that
	// level is there instead, the two are exchanged; if none is, the column is left alone. An
	// exchange can move other points of the level too, so passes go on until one changes nothing.
	void match_slots(int last_level, int slot_count, const vec3d *slots)
	{
		for (int pass = 0;; pass++)
		{
			if (pass > 4 * MAXIMUM_ROUTE_GRAPH_POINTS)
				report_fatal_error("Route graph: its slots cannot be matched");
			bool exchanged = false;
			for (int s = 0; s < slot_count; s++)
				for (std::size_t p = 0; p < points.size(); p++)
				{
					if (points[p].level != last_level || points[p].column != s || distance((int)p, slots[s]) < 0.1f)
						continue;
					for (std::size_t q = 0; q < points.size(); q++)
						if (q != p && points[q].level == last_level && distance((int)q, slots[s]) < 0.1f)
						{
							exchange((int)p, (int)q);
							exchanged = true;
							break;
						}
					break;
				}
			if (!exchanged)
				return;
		}
	}
};

}  // namespace

void build_route_chain(const route_graph *graph, int slot_count, const vec3d *slot_positions)
{
	// Before the early return, so an empty graph leaves an empty chain and not the previous one.
	free_route_chain();
	chain_builder b;
	b.graph = graph;
	const int point_count = (int)graph->points.size();
	if (point_count > MAXIMUM_ROUTE_GRAPH_POINTS)
		report_fatal_error("Route graph: more than %d points", MAXIMUM_ROUTE_GRAPH_POINTS);
	if (point_count == 0)
		return;
	// Must come before the marking, which uses these values as indices unchecked.
	for (int s : graph->segments)
		if (s < 0 || s >= point_count)
			report_fatal_error("Route graph: a segment joins a point it does not have");
	b.points.resize((std::size_t)point_count);
	b.mark_segments();

	for (int i = 0; i < point_count; i++)
	{
		chain_point &p = b.points[(std::size_t)i];
		// A start is the loose end of a black line: a point on one segment, and that segment
		// black.
		if (p.black && p.degree == 1)
		{
			if ((int)b.starts.size() >= MAXIMUM_ROUTE_GRAPH_STARTS)
				report_fatal_error("Route graph: more than %d start points", MAXIMUM_ROUTE_GRAPH_STARTS);
			p.level = 0;
			p.done = p.start = true;
			b.starts.push_back(i);
		}
	}
	if (b.starts.empty())
		report_fatal_error("Route graph: no start point");

	// Green points are linked first, so that they hang from green points or starts where they can.
	// A pass that links nothing ends this growth, and the next one takes the remaining points
	// through segments of whatever colour.
	while (b.any_not_done(true))
		if (!b.grow(true))
			break;
	while (b.any_not_done(false))
		if (!b.grow(false))
			report_fatal_error("Route graph: points that no segment reaches");

	// Spreads green up to the root, so a start is green when its tree holds a green point.
	for (int i = 0; i < point_count; i++)
		if (b.points[(std::size_t)i].green)
			for (int p = b.first_parent(i); p >= 0; p = b.first_parent(p))
				b.points[(std::size_t)p].green = true;

	// Column 0 goes to a start with green in its tree, if there is one. This has to happen before
	// the columns are given, since they follow the order of the starts.
	if (!b.points[(std::size_t)b.starts[0]].green)
		for (std::size_t i = b.starts.size(); i-- > 1;)
			if (b.points[(std::size_t)b.starts[i]].green)
			{
				std::swap(b.starts[0], b.starts[i]);
				break;
			}

	b.assign_start_columns();
	b.assign_columns();
	if (slot_positions && slot_count > 0)
		b.match_slots(b.deepest, slot_count, slot_positions);

	for (int level = 0; level <= b.deepest; level++)
	{
		const int m = b.level_size(level);
		// As many places as points: with each column in range and none used twice, every place is
		// filled, so by_column[0] below is a real point.
		std::vector<int> by_column((std::size_t)m, -1);
		for (int i = 0; i < point_count; i++)
		{
			const chain_point &p = b.points[(std::size_t)i];
			if (p.level != level)
				continue;
			if (p.column < 0 || p.column >= m || by_column[(std::size_t)p.column] >= 0)
				report_fatal_error("Route graph: the columns of level %d are not 0 to %d", level, m - 1);
			by_column[(std::size_t)p.column] = i;
		}
		route_chain_node node;
		node.slot_count = m;
		// The point of column 0 is the node's origin, so slot 0 is always (0, 0, 0) and the others
		// are offsets from it.
		node.position = graph->points[(std::size_t)by_column[0]];
		for (int i : by_column)
		{
			const vec3d &q = graph->points[(std::size_t)i];
			node.slots.push_back({q.x - node.position.x, q.y - node.position.y, q.z - node.position.z});
		}
		current_chain.push_back(std::move(node));
	}
}

void free_route_chain(void)
{
	current_chain.clear();
}

// The reference is to the shared chain, so its contents change with the next build or free.
const std::vector<route_chain_node> &get_route_chain(void)
{
	return current_chain;
}
