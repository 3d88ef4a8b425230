/*
 * Turns a sampled terrain world into sector meshes in two stages. The first refines each sector
 * into a quadtree, stored as one level per finest cell of the map, then balances it across sector
 * borders. The second, sector_builder, walks the leaves of one sector, cuts their triangles where
 * the world's contours cross, and collects shared points, polygons, forest walls and trees before
 * sorting them into the mesh. The tree has to be complete and balanced before a sector is meshed,
 * because each leaf reads its neighbours' levels to decide where its border needs extra points.
 * Points are snapped to a 1/16 unit lattice, so that pieces meeting at a corner look up the same
 * sample.
 */
#include "tools/fxgen/gen_terrain_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/terrain/terrain_types.h"

namespace {

constexpr double pi = 3.14159265358979;

// ---- the quadtree ----

// The finest leaf each contour asks for where it crosses a node.
const int contour_finest_size[NUM_WORLD_CONTOURS] = {64, 64, 32, 32, 32, 32, 128, 128};
// Contours that are distances: a crossing between the samples shows in their values.
const bool contour_is_distance[NUM_WORLD_CONTOURS] = {false, false, true, true, true, false, false, false};

// The samples of one quadtree node, half a node apart, so that the corners, edge middles and
// centre are all known. A child node takes over four of them as its own corners.
struct node_samples
{
	world_sample s[9];   // 3 x 3, row by row along z, x within a row
};

// Values beyond the limits count as equal. A node whose samples run from 6000 to 9000 sees 5000
// nine times, a spread of 0, and is not split for that contour.
float clamp_contour(float v)
{
	return std::clamp(v, -5000.0f, 5000.0f);
}

// A sector that would hold too many points is refined more loosely.
constexpr int sector_leaf_budget = 1100;

// Decides from the nine samples alone whether a node is too coarse. Tests run from cheap to dear,
// and the order matters: the size limits come first, then open sea, which skips the height and
// contour tests, then bending ground, contours and fields.
bool needs_split(const terrain_world &world, const node_samples &n, float x0, float z0, int size, float looseness)
{
	if (size <= MESH_CELL_SIZE)
		return false;
	if (size > 512)
		return true;
	bool all_sea = true;
	float shallowest = 1.0e9f, deepest = 0.0f, highest = 0.0f;
	for (const world_sample &s : n.s)
	{
		all_sea = all_sea && s.contour[CONTOUR_SEA] < 0.0f && s.contour[CONTOUR_BEACH] < 0.0f;
		shallowest = std::min(shallowest, s.sea_depth);
		deepest = std::max(deepest, s.sea_depth);
		highest = std::max(highest, s.height);
	}
	// Flat water needs few leaves: up to 512 units may stay whole, and only a depth spread above
	// 12 units splits a node, down to 128.
	if (all_sea)
		return size > 128 && deepest - shallowest > 12.0f;

	// the ground bends away from the plane of the corners
	const float *h[9];
	for (int i = 0; i < 9; i++)
		h[i] = &n.s[i].height;
	const float c00 = *h[0], c20 = *h[2], c02 = *h[6], c22 = *h[8];
	// The largest gap between a measured height and the one interpolated from the corners, over
	// four edge middles and the centre. Corners of 0 and 20 with 16 between them give an error of
	// 6.
	const float error = std::max({
		std::fabs(*h[1] - (c00 + c20) * 0.5f), std::fabs(*h[3] - (c00 + c02) * 0.5f),
		std::fabs(*h[5] - (c20 + c22) * 0.5f), std::fabs(*h[7] - (c02 + c22) * 0.5f),
		std::fabs(*h[4] - (c00 + c20 + c02 + c22) * 0.25f)});
	// High ground may bend more before it is split. With the highest sample at 500 the allowance
	// is 5 + 6 = 11 units, and a looseness of 1.5 raises it to 16.5.
	if (size > 64 && error > (5.0f + 0.012f * highest) * looseness)
		return true;
	if (size > 256)
		return true;

	// a cover's edge crosses, or may pass between the samples
	for (int k = 0; k < NUM_WORLD_CONTOURS; k++)
	{
		// Any looseness above 1 doubles the finest size once and no further, so a contour that
		// asks for 32 then stops at 64.
		if ((float)size <= (float)contour_finest_size[k] * (looseness > 1.0f ? 2.0f : 1.0f))
			continue;
		float low = 1.0e9f, high = -1.0e9f, nearest = 1.0e9f;
		for (const world_sample &s : n.s)
		{
			const float v = clamp_contour(s.contour[k]);
			low = std::min(low, v);
			high = std::max(high, v);
			nearest = std::min(nearest, std::fabs(v));
		}
		// distances show a crossing that passes between the samples; for the noisy
		// fields only a crossing the samples see counts
		if ((low < 0.0f && high >= 0.0f) || (contour_is_distance[k] && nearest < 0.75f * (high - low)))
			return true;
	}
	// open ground is cut into fields on a 128-unit lattice
	return size > 128 && highest < 420.0f && !check_world_square_in_one_field(world, x0, z0, (float)size);
}

void fill_levels(terrain_quadtree &tree, float x0, float z0, int size, int level)
{
	const int cx0 = (int)x0 / MESH_CELL_SIZE, cz0 = (int)z0 / MESH_CELL_SIZE, cells = size / MESH_CELL_SIZE;
	for (int cz = cz0; cz < cz0 + cells; cz++)
		std::fill_n(tree.levels.begin() + (std::ptrdiff_t)((std::size_t)cz * MESH_CELLS_ACROSS + cx0), cells, (std::uint8_t)level);
}

// Refines one node depth first and returns the number of leaves under it. The leaves of a node
// cover it completely, so a repeated run overwrites the levels that an earlier, finer run left.
int refine(const terrain_world &world, terrain_quadtree &tree, float x0, float z0, int level, const node_samples &n, float looseness)
{
	const int size = DEMO_MAP_SECTOR_SIZE >> level;
	if (!needs_split(world, n, x0, z0, size, looseness))
	{
		fill_levels(tree, x0, z0, size, level);
		return 1;
	}
	int leaves = 0;
	const float half = (float)size * 0.5f, quarter = (float)size * 0.25f;
	for (int cj = 0; cj < 2; cj++)
	{
		for (int ci = 0; ci < 2; ci++)
		{
			node_samples child;
			for (int j = 0; j < 3; j++)
			{
				for (int i = 0; i < 3; i++)
				{
					// Even i and j are the child's corners, which lie on the parent's samples. For
					// the child ci = 1, i = 2 reads the parent's column 2. Only the other five
					// places are sampled anew.
					if ((i & 1) == 0 && (j & 1) == 0)
						child.s[j * 3 + i] = n.s[(cj + j / 2) * 3 + ci + i / 2];
					else
						sample_terrain_world(world, x0 + half * (float)ci + quarter * (float)i, z0 + half * (float)cj + quarter * (float)j, child.s[j * 3 + i]);
				}
			}
			leaves += refine(world, tree, x0 + half * (float)ci, z0 + half * (float)cj, level + 1, child, looseness);
		}
	}
	return leaves;
}

// Refines one sector until it fits the leaf budget. It writes only the cells of its own sector.
void refine_sector(const terrain_world &world, terrain_quadtree &tree, int column, int row)
{
	node_samples n;
	const float x0 = (float)(column * DEMO_MAP_SECTOR_SIZE), z0 = (float)(row * DEMO_MAP_SECTOR_SIZE);
	// The spacing has to be half of DEMO_MAP_SECTOR_SIZE, since refine hands these samples to the
	// children as lying half a node apart.
	for (int j = 0; j < 3; j++)
		for (int i = 0; i < 3; i++)
			sample_terrain_world(world, x0 + 1024.0f * (float)i, z0 + 1024.0f * (float)j, n.s[j * 3 + i]);
	// The nine samples of the root are kept between passes. Once looseness exceeds 1 no node of 64
	// units is split, so a sector 2048 across has at most 32 x 32 = 1024 leaves. That is under the
	// budget and ends the loop.
	for (float looseness = 1.0f; refine(world, tree, x0, z0, 0, n, looseness) > sector_leaf_budget; looseness *= 1.5f)
		;
}

// Splits leaves until no two leaves that share an edge differ by more than one level.
void balance(terrain_quadtree &tree)
{
	// Going from fine to coarse lets one sweep suffice: a split made here yields leaves of at most
	// level - 1, which a later round of this loop still visits.
	for (int level = MESH_FINEST_LEVEL; level >= 2; level--)
	{
		const int step = 1 << (MESH_FINEST_LEVEL - level);
		for (int cz = 0; cz < MESH_CELLS_ACROSS; cz += step)
		{
			for (int cx = 0; cx < MESH_CELLS_ACROSS; cx += step)
			{
				if (tree.level_at(cx, cz) != level)
					continue;
				// One cell beyond each side is enough. A neighbour too coarse by two levels or
				// more spans the whole side, and a finer neighbour is dealt with from its own
				// side.
				const int probes[4][2] = {{cx - 1, cz}, {cx + step, cz}, {cx, cz - 1}, {cx, cz + step}};
				for (const auto &p : probes)
				{
					if (p[0] < 0 || p[1] < 0 || p[0] >= MESH_CELLS_ACROSS || p[1] >= MESH_CELLS_ACROSS)
						continue;
					// Beside a leaf of level 6, a neighbour of level 3 is split to 4, then the
					// child at the probe to 5, where the loop stops. Its other children stay at 4.
					for (;;)
					{
						const int other = tree.level_at(p[0], p[1]);
						if (other >= level - 1)
							break;
						// split the coarser neighbour once; its children come up at lower levels later
						const int other_step = 1 << (MESH_FINEST_LEVEL - other);
						// Clearing the low bits gives the first cell of the neighbour's leaf, as
						// leaves start at multiples of their own width in cells.
						const int ox = p[0] & ~(other_step - 1), oz = p[1] & ~(other_step - 1);
						fill_levels(tree, (float)(ox * MESH_CELL_SIZE), (float)(oz * MESH_CELL_SIZE), other_step * MESH_CELL_SIZE, other + 1);
					}
				}
			}
		}
	}
}

// ---- cutting triangles along the contours ----

struct cut_point
{
	double x, z;                      // world units, on the 1/16 lattice
	float contour[NUM_WORLD_CONTOURS];
};

using piece = std::vector<cut_point>;

// Moves a coordinate by at most 1/32 unit. Sixteenths are exact in a double, so snapped
// coordinates can be compared with ==.
double snap(double v)
{
	return std::round(v * 16.0) / 16.0;
}

// The point where contour k crosses the edge a-b, worked the same from either end.
cut_point cut_edge(const cut_point &p, const cut_point &q, int k)
{
	// The ends are ordered by x, then z, because two triangles walk a shared edge in opposite
	// directions. Rounding would otherwise differ between them and could open a crack.
	const bool p_first = p.x < q.x || (p.x == q.x && p.z < q.z);
	const cut_point &a = p_first ? p : q, &b = p_first ? q : p;
	// The caller makes sure that the two values have opposite signs, so the divisor is not zero.
	// Values of -3 and 1 give t = 0.75, three quarters of the way from a to b.
	const double t = (double)a.contour[k] / ((double)a.contour[k] - (double)b.contour[k]);
	cut_point c;
	c.x = snap(a.x + (b.x - a.x) * t);
	c.z = snap(a.z + (b.z - a.z) * t);
	for (int m = 0; m < NUM_WORLD_CONTOURS; m++)
		c.contour[m] = (float)((double)a.contour[m] + ((double)b.contour[m] - (double)a.contour[m]) * t);
	// Set to exactly zero, not left to rounding, so that the point counts as lying on the contour
	// and belongs to both parts.
	c.contour[k] = 0.0f;
	return c;
}

// Splits a convex piece along contour k into its inside (negative) and outside parts.
void split_piece(const piece &p, int k, std::vector<piece> &out)
{
	piece inside, outside;
	for (std::size_t i = 0; i < p.size(); i++)
	{
		const cut_point &a = p[i], &b = p[(i + 1) % p.size()];
		const float va = a.contour[k], vb = b.contour[k];
		// A corner exactly on the contour goes into both parts, and no new point is made beside
		// it.
		if (va <= 0.0f)
			inside.push_back(a);
		if (va >= 0.0f)
			outside.push_back(a);
		if ((va < 0.0f && vb > 0.0f) || (va > 0.0f && vb < 0.0f))
		{
			const cut_point c = cut_edge(a, b, k);
			inside.push_back(c);
			outside.push_back(c);
		}
	}
	if (inside.size() >= 3)
		out.push_back(inside);
	if (outside.size() >= 3)
		out.push_back(outside);
}

// Cuts by one contour after another, each working on the pieces the last one left. Interpolated
// contour values travel with the new corners, so later cuts need no new samples of the world.
std::vector<piece> cut_triangle(const piece &triangle)
{
	std::vector<piece> pieces = {triangle}, next;
	for (int k = 0; k < NUM_WORLD_CONTOURS; k++)
	{
		next.clear();
		for (const piece &p : pieces)
		{
			bool negative = false, positive = false;
			for (const cut_point &c : p)
			{
				negative = negative || c.contour[k] < 0.0f;
				positive = positive || c.contour[k] > 0.0f;
			}
			// Corners at zero do not count as a crossing: a piece that only touches the contour
			// passes on whole.
			if (negative && positive)
				split_piece(p, k, next);
			else
				next.push_back(p);
		}
		pieces.swap(next);
	}
	return pieces;
}

// After the cuts a contour does not change sign within a piece. The mean over the corners
// therefore has the piece's own sign, even where some corners lie on the contour at zero.
int piece_cover(const piece &p)
{
	float mean[NUM_WORLD_CONTOURS] = {};
	for (const cut_point &c : p)
		for (int k = 0; k < NUM_WORLD_CONTOURS; k++)
			mean[k] += c.contour[k];
	for (float &m : mean)
		m /= (float)p.size();
	return classify_world_cover(mean);
}

// ---- a sector's mesh ----

int cover_terrain_type(int cover)
{
	switch (cover)
	{
		case WORLD_COVER_SEA: return TERRAIN_TYPE_SEA;
		case WORLD_COVER_LAKE: return TERRAIN_TYPE_RESERVOIR;
		case WORLD_COVER_RIVER: return TERRAIN_TYPE_RIVER;
		case WORLD_COVER_BEACH: return TERRAIN_TYPE_BEACH;
		case WORLD_COVER_BANK: return TERRAIN_TYPE_RIVER_BANK;
		case WORLD_COVER_SNOW: return TERRAIN_TYPE_ALTERED_LAND2;
		case WORLD_COVER_FOREST: return TERRAIN_TYPE_FOREST_TOP;
		default: return TERRAIN_TYPE_LAND;
	}
}

bool is_water(int cover)
{
	return cover == WORLD_COVER_SEA || cover == WORLD_COVER_LAKE || cover == WORLD_COVER_RIVER;
}

bool strip_type(int type)
{
	return type == TERRAIN_TYPE_BEACH || type == TERRAIN_TYPE_RIVER_BANK || type == TERRAIN_TYPE_RIVER
		|| (type >= TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X && type <= TERRAIN_TYPE_FOREST_SIDE_TOP_Z);
}

// The index of the normal table's direction nearest a unit normal: rings of 9 degrees
// of elevation with 24 headings each, then straight up.
int shade_index(double nx, double ny, double nz)
{
	// The clamp keeps asin defined when rounding takes a unit normal slightly past 1.
	const double pitch = std::asin(std::clamp(ny, -1.0, 1.0)) * 180.0 / pi;
	const int ring = (int)std::lround(pitch / 9.0);
	if (ring >= 10)
		return 240;
	// Directions below the horizon have no ring in the table and share the entry for straight up.
	if (ring < 0)
		return 240;
	double heading = std::atan2(nx, nz) * 180.0 / pi;
	if (heading < 0.0)
		heading += 360.0;
	// A pitch of 45 degrees is ring 5 and a heading of 90 is step 6, giving 5 * 24 + 6 = 126. The
	// remainder brings a heading of 359, which rounds to step 24, back to 0.
	return ring * 24 + (int)std::lround(heading / 15.0) % 24;
}

// What is known about one lattice place. The normal and slope are worked out only on demand, since
// they cost two more world samples.
struct vertex_sample
{
	world_sample sample;
	bool has_normal = false;
	double nx = 0.0, ny = 1.0, nz = 0.0;
	float slope = 0.0f;
};

// Holds the working state for one sector. Leaves first fill the points, polygons and forest edges;
// build then adds the walls, sorts everything and places the trees on the result.
struct sector_builder
{
	const terrain_world &world;
	const terrain_quadtree &tree;
	const height_encoding &encoding;
	int column, row;
	double x0, z0;                  // the sector's corner
	sector_mesh &mesh;
	// Cache of world samples by lattice place, so that corners shared by leaves and pieces are
	// sampled once.
	std::unordered_map<std::uint64_t, vertex_sample> samples;
	// Finds an existing mesh point by position, encoded height, shade and packed colour. Places
	// that differ in any of these get points of their own.
	std::map<std::tuple<int, int, int, int, int>, int> point_index;
	std::vector<std::vector<int>> polygons_by_type;   // points per polygon, with the type first

	struct forest_edge
	{
		double ax, az, bx, bz;
		float ground_a, ground_b, top_a, top_b;
	};
	// Edges of forest pieces, keyed by their direction as well as their ends, which is what lets
	// add_forest_walls recognise inner edges.
	std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, forest_edge> forest_edges;

	static std::uint64_t key(double x, double z)
	{
		// The cast of z to 32 bits keeps a negative value from spilling its sign into the half
		// that holds x.
		return (std::uint64_t)(std::int64_t)std::llround(x * 16.0) << 32 | (std::uint32_t)std::llround(z * 16.0);
	}

	// The reference stays valid while more places are added, because unordered_map does not move
	// its elements. Callers rely on this when they hold two at once.
	vertex_sample &sample_at(double x, double z)
	{
		auto [it, added] = samples.try_emplace(key(x, z));
		if (added)
			sample_terrain_world(world, (float)x, (float)z, it->second.sample);
		return it->second;
	}

	void find_normal(vertex_sample &v, double x, double z)
	{
		if (v.has_normal)
			return;
		world_sample sx, sz;
		const double d = 3.0;
		sample_terrain_world(world, (float)(x + d), (float)z, sx);
		sample_terrain_world(world, (float)x, (float)(z + d), sz);
		// Slopes from forward differences over 3 units. A rise of 3 units along x gives gx = 1, a
		// slope of 1 and a normal leaning 45 degrees towards negative x.
		const double gx = (sx.height - v.sample.height) / d, gz = (sz.height - v.sample.height) / d;
		const double length = std::sqrt(gx * gx + 1.0 + gz * gz);
		v.nx = -gx / length;
		v.ny = 1.0 / length;
		v.nz = -gz / length;
		v.slope = (float)std::sqrt(gx * gx + gz * gz);
		v.has_normal = true;
	}

	int add_point(double x, double z, float height, int shade, const std::uint8_t rgb[3])
	{
		// Positions are in sixteenths of a unit from the sector's centre.
		const int px = (int)std::llround((x - x0 - 1024.0) * 16.0), pz = (int)std::llround((z - z0 - 1024.0) * 16.0);
		const int h15 = encoding.encode(height);
		// colours on a coarse lattice, so that a sector's table stays small
		std::uint8_t c[3];
		// Each channel moves to the middle of its step of 8: values from 200 to 207 all become
		// 204.
		for (int i = 0; i < 3; i++)
			c[i] = (std::uint8_t)std::min(255, (rgb[i] & 0xf8) + 4);
		const int packed = c[0] << 16 | c[1] << 8 | c[2];
		auto [it, added] = point_index.try_emplace(std::make_tuple(px, pz, h15, shade, packed), (int)mesh.points.size());
		if (added)
			mesh.points.push_back({px, pz, h15, shade, {c[0], c[1], c[2]}, 0});
		return it->second;
	}

	// The mesh point of a piece's corner for a cover.
	int cover_point(const cut_point &c, int cover, bool top)
	{
		vertex_sample &v = sample_at(c.x, c.z);
		const bool flat = is_water(cover);
		return land_point(c.x, c.z, v, top ? v.sample.height + v.sample.canopy : v.sample.height, flat, cover == WORLD_COVER_SEA);
	}

	// Makes a mesh point from a cached sample. Sea points have their own colour, while other
	// covers are all coloured as open ground, so that pieces of different cover can share a point
	// where height and shade agree too.
	int land_point(double x, double z, vertex_sample &v, float height, bool flat, bool sea)
	{
		int shade = 240;
		// Lakes and rivers need this as well: their shade is fixed, but the colour still depends
		// on the slope.
		if (!sea)
			find_normal(v, x, z);
		if (!flat)
			shade = shade_index(v.nx, v.ny, v.nz);
		std::uint8_t rgb[3];
		get_world_cover_colour(world, sea ? WORLD_COVER_SEA : WORLD_COVER_OPEN, (float)x, (float)z, v.sample, v.slope, rgb);
		return add_point(x, z, height, shade, rgb);
	}

	void add_polygon(int type, const std::vector<int> &points)
	{
		std::vector<int> p = {type};
		if (strip_type(type))
		{
			// zigzag over the convex polygon: every triangle keeps the polygon's turn
			const int n = (int)points.size();
			// Corners are taken in turn from both ends: 0 1 2 3 becomes 0 1 3 2, and five corners
			// become 0 1 4 2 3. Four corners are thus divided between the second and the fourth.
			int low = 0, high = n - 1;
			p.push_back(points[(std::size_t)low++]);
			for (int i = 1; i < n; i++)
				p.push_back(i & 1 ? points[(std::size_t)low++] : points[(std::size_t)high--]);
		}
		else
			p.insert(p.end(), points.begin(), points.end());
		polygons_by_type.push_back(p);
	}

	// Drops repeated and in-line corners, which would make triangles without area.
	static void clean_piece(piece &p)
	{
		bool changed = true;
		while (changed && p.size() >= 3)
		{
			changed = false;
			for (std::size_t i = 0; i < p.size(); i++)
			{
				// The corner b goes if it equals the next one or lies in line with its neighbours.
				// Each removal changes the neighbours of others, so the search starts again until
				// nothing changes.
				const cut_point &a = p[(i + p.size() - 1) % p.size()], &b = p[i], &c = p[(i + 1) % p.size()];
				const double cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
				if ((b.x == c.x && b.z == c.z) || std::fabs(cross) < 1.0e-9)
				{
					p.erase(p.begin() + (std::ptrdiff_t)i);
					changed = true;
					break;
				}
			}
		}
	}

	// Asks for the ground type at the mean of the corners, which lies inside a convex piece.
	int open_type(const piece &p)
	{
		double cx = 0.0, cz = 0.0;
		for (const cut_point &c : p)
		{
			cx += c.x;
			cz += c.z;
		}
		float rectangle[4];
		return get_world_open_ground_type(world, (float)(cx / (double)p.size()), (float)(cz / (double)p.size()), rectangle);
	}

	void emit_piece(piece p, int cover)
	{
		// Snapping can pull corners together, so a thin piece may shrink to fewer than three
		// corners and is then left out. The walls and trees below use the cleaned outline as well.
		clean_piece(p);
		if (p.size() < 3)
			return;
		const int type = cover == WORLD_COVER_OPEN ? open_type(p) : cover_terrain_type(cover);
		const bool forest = cover == WORLD_COVER_FOREST;
		std::vector<int> points;
		for (const cut_point &c : p)
			points.push_back(cover_point(c, cover, forest));
		add_polygon(type, points);
		if (forest)
			add_forest_edges(p);
		add_piece_trees(p, cover, type);
	}

	// Records the outline with heights at the ground and at the treetops. Pieces all turn the same
	// way, so two neighbours store their common edge in opposite directions.
	void add_forest_edges(const piece &p)
	{
		for (std::size_t i = 0; i < p.size(); i++)
		{
			const cut_point &a = p[i], &b = p[(i + 1) % p.size()];
			const vertex_sample &va = sample_at(a.x, a.z), &vb = sample_at(b.x, b.z);
			forest_edge e = {a.x, a.z, b.x, b.z, va.sample.height, vb.sample.height,
				va.sample.height + va.sample.canopy, vb.sample.height + vb.sample.canopy};
			forest_edges[std::make_tuple(std::llround(a.x * 16), std::llround(a.z * 16), std::llround(b.x * 16), std::llround(b.z * 16))] = e;
		}
	}

	// Walls where the forest meets open ground: facing out of the forest.
	void add_forest_walls(void)
	{
		for (const auto &[k, e] : forest_edges)
		{
			// An edge that also exists the other way round has forest on both sides and gets no
			// wall. This needs the pieces of the whole sector to be recorded already.
			const auto reverse = std::make_tuple(std::get<2>(k), std::get<3>(k), std::get<0>(k), std::get<1>(k));
			if (forest_edges.count(reverse))
				continue;
			const double dx = e.bx - e.ax, dz = e.bz - e.az;
			const double length = std::sqrt(dx * dx + dz * dz);
			if (length <= 0.0)
				continue;
			// The outline runs clockwise seen with x right and z up. An edge going towards
			// positive z has the forest on its right, and this gives (-1, 0), away from it.
			const double ox = -dz / length, oz = dx / length;   // out of the forest
			const bool on_border = (e.ax == e.bx && (e.ax == x0 || e.ax == x0 + DEMO_MAP_SECTOR_SIZE))
				|| (e.az == e.bz && (e.az == z0 || e.az == z0 + DEMO_MAP_SECTOR_SIZE));
			if (on_border)
			{
				// The neighbouring sector's edges are not in this map, so the world is asked half
				// a unit beyond the middle of the edge. If there is forest there too, the wall is
				// left out.
				world_sample s;
				sample_terrain_world(world, (float)((e.ax + e.bx) * 0.5 + ox * 0.5), (float)((e.az + e.bz) * 0.5 + oz * 0.5), s);
				if (classify_world_cover(s.contour) == WORLD_COVER_FOREST)
					continue;
			}
			const bool along_z = std::fabs(dz) >= std::fabs(dx);
			const int type = along_z ? TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X : TERRAIN_TYPE_FOREST_SIDE_BOTTOM_Z;
			// the wall shares the points of the ground beside it and of the forest's top
			vertex_sample &va = sample_at(e.ax, e.az), &vb = sample_at(e.bx, e.bz);
			const int a0 = land_point(e.ax, e.az, va, e.ground_a, false, false), a1 = land_point(e.ax, e.az, va, e.top_a, false, false);
			const int b0 = land_point(e.bx, e.bz, vb, e.ground_b, false, false), b1 = land_point(e.bx, e.bz, vb, e.top_b, false, false);
			// The four points are already in strip order, so they bypass the zigzag of
			// add_polygon.
			polygons_by_type.push_back({type, b0, b1, a0, a1});
			add_edge_trees(e, ox, oz, length);
		}
	}

	// ---- trees ----

	void add_tree(double x, double z, float foot, int size, std::uint32_t salt, bool on_ground = false)
	{
		// A tree beside a forest wall may land beyond the border; it is dropped there, as its
		// place is stored relative to this sector.
		if (x <= x0 || z <= z0 || x >= x0 + DEMO_MAP_SECTOR_SIZE || z >= z0 + DEMO_MAP_SECTOR_SIZE)
			return;
		mesh_tree t;
		// Positions are in 1/32 unit, twice as fine as the mesh points. The clamp is for trees
		// close to the border, where 1024 * 32 = 32768 would be one too many.
		t.x = std::clamp((int)std::lround((x - x0 - 1024.0) * 32.0), -32767, 32767);
		t.z = std::clamp((int)std::lround((z - z0 - 1024.0) * 32.0), -32767, 32767);
		// Feet are counted in half steps of the height encoding, above the same minimum.
		t.foot = std::clamp((int)std::lround((foot - encoding.minimum) / (encoding.step * 0.5f)), 0, 65535);
		const float shade = world_hash01((int)salt, 3, world.seed);
		t.rgb[0] = (std::uint8_t)(48 + 40 * shade);
		t.rgb[1] = (std::uint8_t)(88 + 50 * shade);
		t.rgb[2] = (std::uint8_t)(36 + 24 * shade);
		t.size = size;
		t.on_ground = on_ground;
		mesh.trees.push_back(t);
	}

	void add_edge_trees(const forest_edge &e, double ox, double oz, double length)
	{
		const std::uint32_t salt = (std::uint32_t)std::llround(e.ax * 7.0 + e.az * 13.0);
		// The hash decides what becomes of the fraction: an edge of 75 units gives 2.5 and so two
		// or three trees. Short edges may give none, and then the division by count below is not
		// reached.
		const int count = (int)(length / 30.0 + world_hash01((int)salt, 1, world.seed));
		for (int i = 0; i < count; i++)
		{
			// Each tree has an equal share of the edge to itself and a hashed place within it,
			// which avoids large gaps.
			const double t = ((double)i + world_hash01((int)salt + i, 2, world.seed)) / (double)count;
			const double out = 3.0 + 6.0 * world_hash01((int)salt + i, 4, world.seed);
			const float foot = (float)(e.ground_a + (e.ground_b - e.ground_a) * t) - 0.5f;
			const int size = 30 + (int)(70.0f * world_hash01((int)salt + i, 5, world.seed));
			add_tree(e.ax + (e.bx - e.ax) * t + ox * out, e.az + (e.bz - e.az) * t + oz * out, foot, size, salt + (std::uint32_t)i, true);
		}
	}

	// Trees scattered over a piece: thick in forests, a few on grassland.
	void add_piece_trees(const piece &p, int cover, int type)
	{
		double density;
		if (cover == WORLD_COVER_FOREST)
			density = 1.0 / 16000.0;
		else if (cover == WORLD_COVER_OPEN && type == TERRAIN_TYPE_LAND)
			density = 1.0 / 70000.0;
		else
			return;
		// The piece is divided into a fan around its first corner and each triangle gets its own
		// trees.
		for (std::size_t i = 1; i + 1 < p.size(); i++)
		{
			const cut_point &a = p[0], &b = p[i], &c = p[i + 1];
			const double area = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x)) * 0.5;
			const std::uint32_t salt = (std::uint32_t)std::llround(a.x * 16.0 + b.z * 5.0 + c.x * 3.0) ^ (std::uint32_t)i;
			// Adding the hash before cutting off the fraction keeps the density right for small
			// triangles. A forest triangle of 4000 square units gives 0.25, so about one in four
			// such triangles gets a tree.
			const int count = (int)(area * density + world_hash01((int)salt, 20, world.seed));
			const float ha = sample_at(a.x, a.z).sample.height, hb = sample_at(b.x, b.z).sample.height, hc = sample_at(c.x, c.z).sample.height;
			for (int t = 0; t < count; t++)
			{
				double u = world_hash01((int)salt + t, 21, world.seed), v = world_hash01((int)salt + t, 22, world.seed);
				// Points in the far half of the parallelogram are folded back into the triangle: u
				// = 0.8 and v = 0.6 become 0.2 and 0.4.
				if (u + v > 1.0)
				{
					u = 1.0 - u;
					v = 1.0 - v;
				}
				const double x = a.x + (b.x - a.x) * u + (c.x - a.x) * v, z = a.z + (b.z - a.z) * u + (c.z - a.z) * v;
				const float foot = (float)(ha + (hb - ha) * u + (hc - ha) * v);
				int size = cover == WORLD_COVER_FOREST ? 45 + (int)(75.0f * world_hash01((int)salt + t, 23, world.seed))
					: 60 + (int)(67.0f * world_hash01((int)salt + t, 23, world.seed));
				// Sizes outside forests stay below 0x80, so the bit can be set without disturbing
				// the size.
				if (cover != WORLD_COVER_FOREST && world_hash01((int)salt + t, 24, world.seed) < 0.05f)
					size |= 0x80;
				add_tree(x, z, foot, size, salt + (std::uint32_t)t, cover != WORLD_COVER_FOREST);
			}
		}
	}

	// ---- leaves ----

	cut_point corner(double x, double z)
	{
		cut_point c;
		c.x = x;
		c.z = z;
		// Contour values come from the shared cache, so leaves that meet at a corner start their
		// cuts from the same numbers.
		const world_sample &s = sample_at(x, z).sample;
		std::copy(s.contour, s.contour + NUM_WORLD_CONTOURS, c.contour);
		return c;
	}

	// Meshes one leaf whose first cell is cx, cz, counted over the whole map. An uncut leaf
	// becomes a single polygon where its type allows it; otherwise each piece is emitted by
	// itself.
	void build_leaf(int cx, int cz, int level)
	{
		const double size = (double)(DEMO_MAP_SECTOR_SIZE >> level);
		const int cells = 1 << (MESH_FINEST_LEVEL - level);
		const double lx = (double)cx * MESH_CELL_SIZE, lz = (double)cz * MESH_CELL_SIZE;
		// One cell tells for the whole side: if it is finer, the neighbouring node of this size
		// was split as a whole. Since balance leaves a difference of one level at most, a single
		// midpoint per side is enough.
		auto finer = [&](int px, int pz) {
			return px >= 0 && pz >= 0 && px < MESH_CELLS_ACROSS && pz < MESH_CELLS_ACROSS && tree.level_at(px, pz) > level;
		};
		// the boundary clockwise seen from above (x right, z up), with the midpoints of
		// edges that finer neighbours share
		std::vector<cut_point> loop;
		loop.push_back(corner(lx, lz));
		if (finer(cx - 1, cz))
			loop.push_back(corner(lx, lz + size * 0.5));
		loop.push_back(corner(lx, lz + size));
		if (finer(cx, cz + cells))
			loop.push_back(corner(lx + size * 0.5, lz + size));
		loop.push_back(corner(lx + size, lz + size));
		if (finer(cx + cells, cz))
			loop.push_back(corner(lx + size, lz + size * 0.5));
		loop.push_back(corner(lx + size, lz));
		if (finer(cx, cz - 1))
			loop.push_back(corner(lx + size * 0.5, lz));

		std::vector<piece> triangles;
		int first = 0;   // the quad's corner the diagonal starts at
		if (loop.size() == 4)
		{
			const float h0 = sample_at(loop[0].x, loop[0].z).sample.height, h2 = sample_at(loop[2].x, loop[2].z).sample.height;
			const float h1 = sample_at(loop[1].x, loop[1].z).sample.height, h3 = sample_at(loop[3].x, loop[3].z).sample.height;
			// The diagonal joins the pair of opposite corners that are closer in height, so the
			// fold follows the ground.
			first = std::fabs(h0 - h2) <= std::fabs(h1 - h3) ? 0 : 1;
			const cut_point &a = loop[(std::size_t)first], &b = loop[(std::size_t)first + 1], &c = loop[(std::size_t)first + 2], &d = loop[((std::size_t)first + 3) % 4];
			triangles.push_back({a, b, c});
			triangles.push_back({a, c, d});
		}
		else
		{
			const cut_point centre = corner(lx + size * 0.5, lz + size * 0.5);
			for (std::size_t i = 0; i < loop.size(); i++)
				triangles.push_back({centre, loop[i], loop[(i + 1) % loop.size()]});
		}

		// whole leaves of one cover and type stay one polygon
		std::vector<std::vector<piece>> cut;
		bool whole = true;
		int leaf_cover = -1;
		for (const piece &t : triangles)
		{
			cut.push_back(cut_triangle(t));
			if (cut.back().size() != 1)
				whole = false;
			else
			{
				const int cover = piece_cover(cut.back()[0]);
				if (leaf_cover >= 0 && cover != leaf_cover)
					whole = false;
				leaf_cover = cover;
			}
		}
		if (whole)
		{
			piece outline;
			// Starting at the chosen corner makes a fan of these four points use the same diagonal
			// as the triangles above.
			if (loop.size() == 4)
				for (int i = 0; i < 4; i++)
					outline.push_back(loop[(std::size_t)(first + i) % 4]);
			else
				outline = loop;
			const int type = leaf_cover == WORLD_COVER_OPEN ? open_type(outline) : cover_terrain_type(leaf_cover);
			if (loop.size() == 4 && !strip_type(type))
			{
				emit_piece(outline, leaf_cover);
				return;
			}
			if (loop.size() == 4)
			{
				// a strip's diagonal runs from its second corner: start one corner earlier
				emit_piece({outline[3], outline[0], outline[1], outline[2]}, leaf_cover);
				return;
			}
			// A leaf with midpoints and a strip type is not handled here and falls through to the
			// separate triangles below, since a zigzag would not pass through the centre.
			if (!strip_type(type))
			{
				// one fan around the centre
				piece fan = {triangles[0][0]};
				fan.insert(fan.end(), loop.begin(), loop.end());
				fan.push_back(loop[0]);
				emit_fan_without_cleaning(fan, leaf_cover, type);
				return;
			}
		}
		for (const std::vector<piece> &pieces : cut)
			for (const piece &p : pieces)
				emit_piece(p, piece_cover(p));
	}

	// A fan around a centre that closes on its first boundary point: cleaning would take
	// the repeated point away.
	void emit_fan_without_cleaning(const piece &fan, int cover, int type)
	{
		const bool forest = cover == WORLD_COVER_FOREST;
		std::vector<int> points;
		for (const cut_point &c : fan)
			points.push_back(cover_point(c, cover, forest));
		add_polygon(type, points);
		// Leaves out the centre and the repeated closing point, so that only true border edges are
		// recorded and can cancel against neighbouring pieces.
		piece outline(fan.begin() + 1, fan.end() - 1);
		if (forest)
			add_forest_edges(outline);
		for (std::size_t i = 1; i + 1 < fan.size(); i++)
			add_piece_trees({fan[0], fan[i], fan[i + 1]}, cover, type);
	}

	// Trees outside the forests stand on the mesh's own ground: their feet are put on
	// the triangle under them, and a tree that finds a forest's top there is dropped.
	void set_tree_feet(void)
	{
		// Each grid cell is 1024 sixteenths, or 64 units, wide. Triangles are entered in every
		// cell their bounding box touches, so a tree needs to search only its own cell.
		constexpr int cells = 32;
		std::vector<std::vector<std::array<int, 4>>> grid(cells * cells);
		auto cell_of = [](double v) { return std::clamp((int)((v + 16384.0) / 1024.0), 0, cells - 1); };
		for (const mesh_polygon &polygon : mesh.polygons)
		{
			if (polygon.type >= TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X && polygon.type <= TERRAIN_TYPE_FOREST_SIDE_TOP_Z)
				continue;
			const bool fan = !strip_type(polygon.type);
			for (std::size_t k = 0; k + 2 < polygon.points.size(); k++)
			{
				// Rebuilds the triangles as fan or strip. Every other strip triangle turns the
				// opposite way, which is harmless because u and v below are divided by the signed
				// area.
				std::array<int, 4> t = {fan ? polygon.points[0] : polygon.points[k], polygon.points[k + 1], polygon.points[k + 2], polygon.type};
				int x0 = cells, x1 = -1, z0 = cells, z1 = -1;
				for (int i = 0; i < 3; i++)
				{
					const mesh_point &p = mesh.points[(std::size_t)t[(std::size_t)i]];
					x0 = std::min(x0, cell_of(p.x));
					x1 = std::max(x1, cell_of(p.x));
					z0 = std::min(z0, cell_of(p.z));
					z1 = std::max(z1, cell_of(p.z));
				}
				for (int cz = z0; cz <= z1; cz++)
					for (int cx = x0; cx <= x1; cx++)
						grid[(std::size_t)(cz * cells + cx)].push_back(t);
			}
		}
		std::vector<mesh_tree> kept;
		for (mesh_tree &tree_record : mesh.trees)
		{
			if (!tree_record.on_ground)
			{
				kept.push_back(tree_record);
				continue;
			}
			const double x = tree_record.x / 2.0, z = tree_record.z / 2.0;   // sixteenths
			bool placed = false;
			for (const std::array<int, 4> &t : grid[(std::size_t)(cell_of(z) * cells + cell_of(x))])
			{
				const mesh_point &a = mesh.points[(std::size_t)t[0]], &b = mesh.points[(std::size_t)t[1]], &c = mesh.points[(std::size_t)t[2]];
				const double area = (double)(b.x - a.x) * (c.z - a.z) - (double)(b.z - a.z) * (c.x - a.x);
				if (area == 0.0)
					continue;
				const double u = ((x - a.x) * (c.z - a.z) - (z - a.z) * (c.x - a.x)) / area;
				const double v = ((b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x)) / area;
				if (u < 0.0 || v < 0.0 || u + v > 1.0)
					continue;
				// Leaving the loop with placed still false drops the tree. The same happens to a
				// tree that no triangle covers.
				if (t[3] == TERRAIN_TYPE_FOREST_TOP)
					break;
				const double h = encoding.decode(a.height) + (encoding.decode(b.height) - encoding.decode(a.height)) * u
					+ (encoding.decode(c.height) - encoding.decode(a.height)) * v;
				// Sinks the foot 0.3 units below the mesh. Decoded heights are used, so the tree
				// follows the rounded, flattened ground and not the world's own height.
				tree_record.foot = std::clamp((int)std::lround((h - 0.3 - encoding.minimum) / (encoding.step * 0.5)), 0, 65535);
				placed = true;
				break;
			}
			if (placed)
				kept.push_back(tree_record);
		}
		mesh.trees.swap(kept);
	}

	void build(void)
	{
		const int cx0 = column * (DEMO_MAP_SECTOR_SIZE / MESH_CELL_SIZE), cz0 = row * (DEMO_MAP_SECTOR_SIZE / MESH_CELL_SIZE);
		const int cells = DEMO_MAP_SECTOR_SIZE / MESH_CELL_SIZE;
		for (int cz = cz0; cz < cz0 + cells; cz++)
		{
			for (int cx = cx0; cx < cx0 + cells; cx++)
			{
				const int level = tree.level_at(cx, cz);
				const int step = 1 << (MESH_FINEST_LEVEL - level);
				// A leaf fills many cells, but only its first one has both coordinates at a
				// multiple of the leaf's width, so each leaf is built once.
				if ((cx & (step - 1)) == 0 && (cz & (step - 1)) == 0)
					build_leaf(cx, cz, level);
			}
		}
		add_forest_walls();

		// polygons in runs of one type, walls last; points in runs of one shade
		std::stable_sort(polygons_by_type.begin(), polygons_by_type.end(), [](const std::vector<int> &a, const std::vector<int> &b) {
			const bool wall_a = a[0] >= TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X && a[0] <= TERRAIN_TYPE_FOREST_SIDE_TOP_Z;
			const bool wall_b = b[0] >= TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X && b[0] <= TERRAIN_TYPE_FOREST_SIDE_TOP_Z;
			// If just one of the two is a wall, a comes first exactly when b is that wall.
			return wall_a != wall_b ? wall_b : a[0] < b[0];
		});
		std::vector<int> order(mesh.points.size());
		for (std::size_t i = 0; i < order.size(); i++)
			order[i] = (int)i;
		std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return mesh.points[(std::size_t)a].shade < mesh.points[(std::size_t)b].shade; });
		std::vector<int> new_index(order.size());
		std::vector<mesh_point> sorted;
		for (std::size_t i = 0; i < order.size(); i++)
		{
			// The inverse of order: with order 2 0 1, old point 2 becomes 0, old 0 becomes 1 and
			// old 1 becomes 2. The polygons below are renumbered through it.
			new_index[(std::size_t)order[i]] = (int)i;
			sorted.push_back(mesh.points[(std::size_t)order[i]]);
		}
		mesh.points.swap(sorted);
		for (const std::vector<int> &p : polygons_by_type)
		{
			mesh_polygon polygon;
			polygon.type = p[0];
			for (std::size_t i = 1; i < p.size(); i++)
				polygon.points.push_back(new_index[(std::size_t)p[i]]);
			mesh.polygons.push_back(polygon);
		}
		// Has to come last, as it reads the finished polygons and their renumbered points.
		set_tree_feet();
	}
};

}  // namespace

// Rounds to the nearest step, so within range the error is at most half a step. Heights outside
// the range are held at its ends.
int height_encoding::encode(float height) const
{
	return std::clamp((int)std::lround((height - minimum) / step), 0, 32767);
}

// Only the low 15 bits count as height; a higher bit in the value is ignored.
float height_encoding::decode(int h15) const
{
	return minimum + (float)(h15 & 0x7fff) * step;
}

void build_terrain_quadtree(const terrain_world &world, terrain_quadtree &tree, int threads)
{
	// The table gets its full size before the jobs start, because they write into it side by side,
	// each within its own sector.
	tree.levels.assign((std::size_t)MESH_CELLS_ACROSS * MESH_CELLS_ACROSS, 0);
	run_terrain_jobs(DEMO_MAP_SECTORS * DEMO_MAP_SECTORS, threads, [&](int s) {
		refine_sector(world, tree, s % DEMO_MAP_SECTORS, s / DEMO_MAP_SECTORS);
	});
	// Reads and splits leaves across sector borders, so it must wait until every sector is
	// refined.
	balance(tree);
}

// Expects an empty mesh. Points are sorted and renumbered at the end, and polygons already in the
// mesh would keep their old indices.
void build_sector_mesh(const terrain_world &world, const terrain_quadtree &tree, const height_encoding &encoding,
	int column, int row, sector_mesh &mesh)
{
	sector_builder builder{world, tree, encoding, column, row, (double)column * DEMO_MAP_SECTOR_SIZE, (double)row * DEMO_MAP_SECTOR_SIZE, mesh, {}, {}, {}, {}};
	builder.build();
}
