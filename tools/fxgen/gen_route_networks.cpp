// The demo map's route networks, laid over the terrain world.

#include "tools/fxgen/gen_route_networks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/terrain/terrain_types.h"
#include "tools/fxgen/gen_terrain_world.h"
#include "tools/fxgen/generator.h"

namespace {

// Lattice nodes and accepted sites keep this far from the map's edges, so the clear-radius probes
// around a road node, 116 at most, stay on the map. The river network does not use it.
constexpr float MARGIN = 3072.0f;
// The side of a lattice cell, and also the measure for linking: road nodes up to 1.6 times this
// apart, 6553.6, are tried as pairs.
constexpr float ROAD_SPACING = 4096.0f;
constexpr float SEA_SPACING = 4096.0f;
constexpr float AIR_SPACING = 8192.0f;
// How densely a straight link is sampled, both for the points stored along a road and for testing
// a sea lane.
constexpr float LINK_POINT_SPACING = 256.0f;
constexpr float AIR_HEIGHT = 75.0f;

struct ground
{
	float height;
	int cover;
	float sea_depth;
};

ground sample(const terrain_world &world, float x, float z)
{
	world_sample s;
	sample_terrain_world(world, x, z, s);
	return {s.height, classify_world_cover(s.contour), s.sea_depth};
}

// Snow, rivers, lakes and sea all count as not dry; only open ground and forest pass.
bool dry(int cover)
{
	return cover == WORLD_COVER_OPEN || cover == WORLD_COVER_FOREST;
}

bool on_map(float x, float z)
{
	return x > MARGIN && z > MARGIN && x < DEMO_MAP_SIZE - MARGIN && z < DEMO_MAP_SIZE - MARGIN;
}

struct node_candidate
{
	float x, y, z;
	// Zero until build_road_network measures it; sea and air nodes leave it at zero.
	int clear_radius;
};

struct link_candidate
{
	// The ends are indexes into the candidate list, not ids of the finished network; assemble
	// translates them after it has dropped the smaller parts.
	int a, b, cost;
	// Runs from a to b with both ends included for roads, and stays empty for sea and air links.
	std::vector<vec3d> points;
};

// A network from its nodes and links, keeping only the largest connected part.
void assemble(const std::vector<node_candidate> &nodes, const std::vector<link_candidate> &links, route_network *network, bool with_points)
{
	const int n = (int)nodes.size();
	std::vector<std::vector<int>> adjacent((std::size_t)n);
	for (const link_candidate &l : links)
	{
		adjacent[(std::size_t)l.a].push_back(l.b);
		adjacent[(std::size_t)l.b].push_back(l.a);
	}
	// The part each node belongs to, with -1 for not yet reached, and the node count of each part.
	std::vector<int> part((std::size_t)n, -1), sizes;
	for (int i = 0; i < n; i++)
	{
		if (part[(std::size_t)i] >= 0)
			continue;
		const int id = (int)sizes.size();
		sizes.push_back(0);
		// A flood fill with its own stack. Nodes are marked when pushed, not when popped, so a
		// node reached by two links is still counted once.
		std::vector<int> stack = {i};
		part[(std::size_t)i] = id;
		while (!stack.empty())
		{
			const int k = stack.back();
			stack.pop_back();
			sizes[(std::size_t)id]++;
			for (int m : adjacent[(std::size_t)k])
				if (part[(std::size_t)m] < 0)
				{
					part[(std::size_t)m] = id;
					stack.push_back(m);
				}
		}
	}
	// When two parts are equally large the first one found wins, which is the one holding the
	// lowest node index.
	const int biggest = (int)(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
	// Kept nodes are renumbered without gaps, so an id is also the index into nodes and positions.
	// If candidate 2 of 0 to 4 is dropped, the new ids are 0, 1, -1, 2, 3.
	std::vector<int> new_id((std::size_t)n, -1);
	network->nodes.clear();
	network->positions.clear();
	network->link_points.clear();
	for (int i = 0; i < n; i++)
		if (part[(std::size_t)i] == biggest)
		{
			new_id[(std::size_t)i] = (int)network->nodes.size();
			route_node node = {0, 0, {}};
			set_route_node_fields(&node, new_id[(std::size_t)i], nodes[(std::size_t)i].clear_radius);
			network->nodes.push_back(node);
			network->positions.push_back({nodes[(std::size_t)i].x, nodes[(std::size_t)i].y, nodes[(std::size_t)i].z});
		}
	for (const link_candidate &l : links)
	{
		const int a = new_id[(std::size_t)l.a], b = new_id[(std::size_t)l.b];
		// A link joins two nodes of the same part, so a dropped link has both ends at -1.
		if (a < 0 || b < 0)
			continue;
		// The link is stored at both ends: pass 0 gives a its link to b, pass 1 gives b its link
		// to a, with the same cost.
		for (int pass = 0; pass < 2; pass++)
		{
			route_node &node = network->nodes[(std::size_t)(pass ? b : a)];
			if (node.links.size() >= MAX_ROUTE_NODE_LINKS)
				continue;
			route_link link = {l.cost, (std::uint16_t)(pass ? a : b), 0};
			set_route_link_status(&link, 1);
			node.links.push_back(link);
			// The low seven bits of word1 hold the node's link count and must follow each push;
			// the mask keeps the other bits as set_route_node_fields left them.
			node.word1 = (node.word1 & ~0x7fu) | (std::uint32_t)node.links.size();
		}
		if (with_points)
		{
			route_link_points record;
			// A record goes from the lower id to the higher, so its points are turned round when
			// the link was given the other way. The builders here pass the lower index first, and
			// renumbering keeps that order.
			record.from = (std::uint16_t)std::min(a, b);
			record.to = (std::uint16_t)std::max(a, b);
			record.third = 0;
			record.points = l.points;
			if (a > b)
				std::reverse(record.points.begin(), record.points.end());
			record.count = (std::uint16_t)record.points.size();
			network->link_points.push_back(record);
		}
	}
	network->loaded = 1;
}

// Candidates on a lattice: in each cell the best of a few samples by the score (lower is
// better; below 0 refused).
std::vector<node_candidate> lattice_nodes(const terrain_world &world, float spacing, const std::function<float(const ground &)> &score)
{
	std::vector<node_candidate> nodes;
	// Only whole cells are used. The extra 1.0 absorbs float rounding, so a last cell ending
	// exactly on the far margin is not lost.
	for (float cz = MARGIN; cz + spacing <= DEMO_MAP_SIZE - MARGIN + 1.0f; cz += spacing)
		for (float cx = MARGIN; cx + spacing <= DEMO_MAP_SIZE - MARGIN + 1.0f; cx += spacing)
		{
			float best = -1.0f;
			node_candidate chosen = {0, 0, 0, 0};
			// Nine samples at a quarter, half and three quarters of the cell. Staying off the
			// cell's edges keeps nodes of neighbouring cells at least half a spacing apart, 2048
			// for roads.
			for (int j = 1; j <= 3; j++)
				for (int i = 1; i <= 3; i++)
				{
					const float x = cx + spacing * (float)i / 4.0f, z = cz + spacing * (float)j / 4.0f;
					const ground g = sample(world, x, z);
					const float s = score(g);
					// A negative best means nothing has been accepted yet; on equal scores the
					// earlier sample stays.
					if (s >= 0.0f && (best < 0.0f || s < best))
					{
						best = s;
						chosen = {x, g.height, z, 0};
					}
				}
			if (best >= 0.0f)
				nodes.push_back(chosen);
		}
	return nodes;
}

// Metres of dry ground around a point, looked at along the four axes.
int clear_radius(const terrain_world &world, float x, float z)
{
	// Returns the last radius at which all four probes were dry: wet ground first met at 12 gives
	// 8, and at 4 gives 0. The centre itself is not tested.
	for (int r = 4; r < 120; r += 4)
		for (int a = 0; a < 4; a++)
		{
			const float px = x + (a == 0 ? r : a == 2 ? -r : 0), pz = z + (a == 1 ? r : a == 3 ? -r : 0);
			if (!dry(sample(world, px, pz).cover))
				return r - 4;
		}
	return 120;
}

// A road between two nodes: its points on the ground and its cost (length, steep climbs
// dearer); negative when it would cross the sea, a lake or more than a river.
int lay_road(const terrain_world &world, const node_candidate &a, const node_candidate &b, std::vector<vec3d> *points)
{
	const float dx = b.x - a.x, dz = b.z - a.z;
	const float length = std::sqrt(dx * dx + dz * dz);
	// Rounded to the nearest whole step, so a 1000 long road gets 4 steps of 250 and therefore 5
	// points.
	const int steps = std::max(1, (int)std::lround(length / LINK_POINT_SPACING));
	float climb = 0.0f, previous = a.y;
	int wet = 0;
	// The caller reuses one buffer for all pairs. After a refusal it holds a partial road, so it
	// may be read only when the cost is not negative.
	points->clear();
	for (int i = 0; i <= steps; i++)
	{
		const float t = (float)i / (float)steps;
		const float x = a.x + dx * t, z = a.z + dz * t;
		const ground g = sample(world, x, z);
		// Snow refuses the road at once, like sea and lakes.
		if (g.cover == WORLD_COVER_SEA || g.cover == WORLD_COVER_LAKE || g.cover == WORLD_COVER_SNOW)
			return -1;
		// The wet samples are counted over the whole road, not in a row: three are let through as
		// river crossings and the fourth refuses it.
		if (!dry(g.cover) && ++wet > 3)
			return -1;
		// Descents count as much as ascents, so the cost is the same in both directions.
		climb += std::fabs(g.height - previous);
		previous = g.height;
		points->push_back({x, g.height, z});
	}
	// The mean slope limit: 500 of height change over a length of 4000 is 0.125 and is refused.
	// The length cannot be zero, since the caller skips pairs closer than 1000.
	if (climb / length > 0.12f)
		return -1;
	// A road 4000 long with 300 of height change costs 4600.
	return (int)(length + climb * 2.0f);
}

// True when each sample along the straight line, both ends included, is sea at least 4 deep. One
// shallow or dry sample is enough to refuse the lane.
bool sea_lane(const terrain_world &world, const node_candidate &a, const node_candidate &b)
{
	const float dx = b.x - a.x, dz = b.z - a.z;
	const int steps = std::max(1, (int)(std::sqrt(dx * dx + dz * dz) / LINK_POINT_SPACING));
	for (int i = 0; i <= steps; i++)
	{
		const float t = (float)i / (float)steps;
		const ground g = sample(world, a.x + dx * t, a.z + dz * t);
		if (g.cover != WORLD_COVER_SEA || g.sea_depth < 4.0f)
			return false;
	}
	return true;
}

// Distance on the map; the heights are left out.
float distance(const node_candidate &a, const node_candidate &b)
{
	return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// Thins the links to a road-like net: a link goes when a third node is cheaper to
// reach from both of its ends than the link is long.
std::vector<link_candidate> thin_links(int node_count, const std::vector<link_candidate> &links)
{
	std::vector<std::vector<std::pair<int, int>>> cost_to((std::size_t)node_count);
	for (const link_candidate &l : links)
	{
		cost_to[(std::size_t)l.a].push_back({l.b, l.cost});
		cost_to[(std::size_t)l.b].push_back({l.a, l.cost});
	}
	// The cost of the direct link between two nodes, or -1 when there is none; it does not search
	// longer paths.
	auto cost_between = [&](int a, int b) {
		for (const std::pair<int, int> &c : cost_to[(std::size_t)a])
			if (c.first == b)
				return c.second;
		return -1;
	};
	std::vector<link_candidate> kept;
	for (const link_candidate &l : links)
	{
		bool shortcut = false;
		// The test reads the full link list, not the kept one, so the result does not depend on
		// link order. In a triangle costing 3000, 4000 and 5000 the 5000 link goes; with three
		// equal costs none goes. Both replacing links are strictly cheaper, so thinning cannot
		// split a connected network.
		for (const std::pair<int, int> &via : cost_to[(std::size_t)l.a])
		{
			const int other = cost_between(via.first, l.b);
			if (via.first != l.b && other >= 0 && std::max(via.second, other) < l.cost)
			{
				shortcut = true;
				break;
			}
		}
		if (!shortcut)
			kept.push_back(l);
	}
	return kept;
}

// Picks lattice nodes, lets sites replace those close by, measures clear radii, tries a road for
// each near pair, then thins and assembles. The node list must be final before linking, because
// links hold indexes into it.
void build_road_network(const terrain_world &world, route_network *network)
{
	// valley floors: the lowest dry ground of each cell
	std::vector<node_candidate> nodes = lattice_nodes(world, ROAD_SPACING, [](const ground &g) {
		return dry(g.cover) && g.height > 2.0f ? g.height : -1.0f;
	});
	// the towns and airbases are on the roads
	for (const world_site &site : world.sites)
		if (on_map(site.x, site.z))
		{
			// Nodes within 1638.4 of the site on both axes give way to it, so that a site and a
			// lattice node do not crowd each other.
			nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](const node_candidate &c) {
				return std::fabs(c.x - site.x) < ROAD_SPACING * 0.4f && std::fabs(c.z - site.z) < ROAD_SPACING * 0.4f;
			}), nodes.end());
			nodes.push_back({site.x, sample(world, site.x, site.z).height, site.z, 0});
		}
	for (node_candidate &n : nodes)
		n.clear_radius = clear_radius(world, n.x, n.z);
	std::vector<link_candidate> links;
	std::vector<vec3d> points;
	for (int i = 0; i < (int)nodes.size(); i++)
		for (int j = i + 1; j < (int)nodes.size(); j++)
		{
			const float d = distance(nodes[(std::size_t)i], nodes[(std::size_t)j]);
			// Leaves out pairs too close to be worth a road, and those beyond 6553.6, before the
			// costly walk over the terrain.
			if (d < 1000.0f || d > ROAD_SPACING * 1.6f)
				continue;
			const int cost = lay_road(world, nodes[(std::size_t)i], nodes[(std::size_t)j], &points);
			if (cost >= 0)
				links.push_back({i, j, cost, points});
		}
	assemble(nodes, thin_links((int)nodes.size(), links), network, true);
}

void build_sea_network(const terrain_world &world, route_network *network)
{
	std::vector<node_candidate> nodes = lattice_nodes(world, SEA_SPACING, [](const ground &g) {
		// nearest the coast where the water is deep enough
		return g.cover == WORLD_COVER_SEA && g.sea_depth >= 8.0f && g.sea_depth <= 60.0f ? 1000.0f / (g.sea_depth + 1.0f) : -1.0f;
	});
	// The lattice stored the sampled height; lanes lie on the surface, at level 0.
	for (node_candidate &n : nodes)
		n.y = 0.0f;
	std::vector<link_candidate> links;
	for (int i = 0; i < (int)nodes.size(); i++)
		for (int j = i + 1; j < (int)nodes.size(); j++)
		{
			const float d = distance(nodes[(std::size_t)i], nodes[(std::size_t)j]);
			// The distance is tested first, so the terrain is walked only for near pairs.
			if (d <= SEA_SPACING * 1.6f && sea_lane(world, nodes[(std::size_t)i], nodes[(std::size_t)j]))
				links.push_back({i, j, (int)d, {}});
		}
	assemble(nodes, thin_links((int)nodes.size(), links), network, false);
}

void build_air_network(const terrain_world &world, route_network *network)
{
	// A regular grid of cell centres, with the airbases added. Heights are taken from the ground
	// or from level 0, whichever is higher, so that nodes over the sea are not measured from its
	// bed.
	std::vector<node_candidate> nodes;
	for (float z = MARGIN + AIR_SPACING * 0.5f; z < DEMO_MAP_SIZE - MARGIN; z += AIR_SPACING)
		for (float x = MARGIN + AIR_SPACING * 0.5f; x < DEMO_MAP_SIZE - MARGIN; x += AIR_SPACING)
			nodes.push_back({x, std::max(sample(world, x, z).height, 0.0f) + AIR_HEIGHT, z, 0});
	for (const world_site &site : world.sites)
		if (site.kind == WORLD_SITE_AIRBASE && on_map(site.x, site.z))
			nodes.push_back({site.x, sample(world, site.x, site.z).height + AIR_HEIGHT, site.z, 0});
	std::vector<link_candidate> links;
	for (int i = 0; i < (int)nodes.size(); i++)
		for (int j = i + 1; j < (int)nodes.size(); j++)
		{
			const float d = distance(nodes[(std::size_t)i], nodes[(std::size_t)j]);
			// The limit of 12288 reaches grid neighbours at 8192 and diagonals at 11585, but not
			// two cells away. Thinning then removes the grid diagonals, since the corner node is
			// 8192 from both ends.
			if (d <= AIR_SPACING * 1.5f)
				links.push_back({i, j, (int)d, {}});
		}
	assemble(nodes, thin_links((int)nodes.size(), links), network, false);
}

// Each river's run over the map as one link between a node at either end, its points
// the river's middle at the water's level: what the editor's bridge finder crosses the
// roads with.
void build_river_network(const terrain_world &world, route_network *network)
{
	// This network is built directly instead of through assemble, which would keep a single river
	// run: each run is a separate part of two nodes.
	network->nodes.clear();
	network->positions.clear();
	network->link_points.clear();
	const auto inside = [](const world_river_point &p) { return p.x > 1.0f && p.z > 1.0f && p.x < DEMO_MAP_SIZE - 2.0f && p.z < DEMO_MAP_SIZE - 2.0f; };
	const auto add_run = [&](const std::vector<world_river_point> &run) {
		// the ends are the nodes; a link needs two points between them
		if (run.size() < 4 || network->nodes.size() + 2 > 0x3fff)
			return;
		// The nodes come in consecutive pairs, so a is below b and the record needs no reversing.
		const int a = (int)network->nodes.size(), b = a + 1;
		float length = 0.0f;
		for (std::size_t i = 1; i < run.size(); i++)
			length += std::hypot(run[i].x - run[i - 1].x, run[i].z - run[i - 1].z);
		for (int end = 0; end < 2; end++)
		{
			const world_river_point &p = end ? run.back() : run.front();
			route_node node = {0, 0, {}};
			set_route_node_fields(&node, a + end, 0);
			route_link link = {(int)length, (std::uint16_t)(end ? a : b), 0};
			set_route_link_status(&link, 1);
			node.links.push_back(link);
			node.word1 = (node.word1 & ~0x7fu) | 1u;
			network->nodes.push_back(node);
			network->positions.push_back({p.x, p.level, p.z});
		}
		route_link_points record;
		record.from = (std::uint16_t)a;
		record.to = (std::uint16_t)b;
		// River records carry the terrain type here, where road records carry 0.
		record.third = TERRAIN_TYPE_RIVER;
		// The end points are left out, as they are the nodes: a run of 4 points gives a record of
		// 2.
		for (std::size_t i = 1; i + 1 < run.size(); i++)
			record.points.push_back({run[i].x, run[i].level, run[i].z});
		record.count = (std::uint16_t)record.points.size();
		network->link_points.push_back(record);
	};
	for (const world_river &river : world.rivers)
	{
		std::vector<world_river_point> run;
		for (const world_river_point &p : river.points)
		{
			// The cap on a run's length keeps the point count within the record's 16 bits. A point
			// outside the map closes the current run, so a river that leaves and returns gives
			// several links.
			if (inside(p) && run.size() < 60000)
			{
				run.push_back(p);
				continue;
			}
			add_run(run);
			run.clear();
		}
		// Closes the run that was still open at the river's last point; add_run ignores one that
		// is too short.
		add_run(run);
	}
	network->loaded = 1;
}

// Takes the first part from n modulo 12 and the ending from the quotient: 25 gives index 1 and
// then 2, "Karensk". There are 120 pairs, so names can repeat. The two divisors must match the
// array lengths.
std::string city_name_for(std::uint32_t n)
{
	static const char *const first[] = {"Vel", "Kar", "Dor", "Mir", "Sol", "Tar", "Bel", "Nov", "Ostr", "Luk", "Grad", "Pol"};
	static const char *const second[] = {"ograd", "ovo", "ensk", "ava", "itsa", "omir", "insk", "ets", "ana", "ovka"};
	return std::string(first[n % 12]) + second[(n / 12) % 10];
}

}  // namespace

// Fills the four networks, each from the world alone, then names the towns. The names follow from
// the world's seed and the order of its sites, so the same world gives the same cities.
void build_route_networks(const terrain_world &world, generated_route_networks *networks)
{
	build_road_network(world, &networks->road);
	build_sea_network(world, &networks->sea);
	build_air_network(world, &networks->air);
	build_river_network(world, &networks->river);
	networks->cities.clear();
	std::uint32_t n = world.seed;
	for (const world_site &site : world.sites)
		if (site.kind == WORLD_SITE_TOWN)
		{
			n = n * 1664525u + 1013904223u;
			// The low bits of such a generator repeat quickly, so they are shifted away. Zoom
			// levels go 1, 2, 3 and round again in the order of the towns.
			networks->cities.push_back({city_name_for(n >> 8), site.x, site.z, 1 + (int)(networks->cities.size() % 3)});
		}
}

void write_route_networks(const generated_route_networks &networks, const std::string &route_folder)
{
	const float max_x = (float)DEMO_MAP_SIZE - 1.0f, max_z = (float)DEMO_MAP_SIZE - 1.0f;
	const struct
	{
		const char *name;
		const route_network *network;
	} files[] = {{"roaddata", &networks.road}, {"seadata", &networks.sea}, {"airdata", &networks.air}};
	for (const auto &f : files)
	{
		write_file_bytes(route_folder + "/" + f.name + ".dat", encode_route_network_data(f.network, max_x, max_z));
		write_file_bytes(route_folder + "/" + f.name + ".nde", encode_route_network_nodes(f.network->positions));
	}
	// Roads and rivers alone have link points, so the loop above writes no such file for the sea
	// and air networks.
	write_file_bytes(route_folder + "/roaddata.wp", encode_route_network_link_points(&networks.road, 0));
	write_file_bytes(route_folder + "/rivdata.dat", encode_route_network_data(&networks.river, max_x, max_z));
	write_file_bytes(route_folder + "/rivdata.nde", encode_route_network_nodes(networks.river.positions));
	write_file_bytes(route_folder + "/rivdata.wp", encode_route_network_link_points(&networks.river, 1));
	std::string text;
	char line[256];
	for (const generated_route_networks::city &city : networks.cities)
	{
		std::snprintf(line, sizeof line, ":NAME %s\n:POSITION %.1f %.1f\n:ZOOM %d\n\n", city.name.c_str(), (double)city.x, (double)city.z,
			city.zoom_level);
		text += line;
	}
	text += ":END\n";
	write_file_bytes(route_folder + "/cityname.dat", std::vector<std::uint8_t>(text.begin(), text.end()));
}
