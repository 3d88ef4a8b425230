#pragma once
// The demo map's meshes: one quadtree over the whole map, refined where the ground
// bends and where covers meet, balanced so that neighbouring leaves differ by one level
// at most; each leaf becomes triangles, which are cut along the covers' contours, so
// that coasts, rivers, lakes and forests follow their true curves without cracks.

#include <cstdint>
#include <vector>

#include "tools/fxgen/gen_terrain_world.h"

constexpr int MESH_FINEST_LEVEL = 7;   // leaves of 16 units
constexpr int MESH_CELL_SIZE = DEMO_MAP_SECTOR_SIZE >> MESH_FINEST_LEVEL;
constexpr int MESH_CELLS_ACROSS = DEMO_MAP_SIZE / MESH_CELL_SIZE;

struct mesh_point
{
	int x, z;          // sixteenths of a unit from the sector's centre
	int height;        // 15-bit
	int shade;
	std::uint8_t rgb[3];
	int colour;        // in the sector's colour table
};

struct mesh_polygon
{
	int type;
	std::vector<int> points;
};

struct mesh_tree
{
	int x, z;          // thirty-seconds of a unit from the sector's centre
	int foot;          // the loader's foot value
	std::uint8_t rgb[3];
	int colour;
	int size;          // with bit 7
	bool on_ground;    // stands on the mesh's ground, found once the mesh is made
};

struct sector_mesh
{
	std::vector<mesh_point> points;
	std::vector<mesh_polygon> polygons;   // runs of one type, walls last
	std::vector<mesh_tree> trees;
};

// Leaf levels of the map at 16-unit cells.
struct terrain_quadtree
{
	std::vector<std::uint8_t> levels;
	int level_at(int cx, int cz) const { return levels[(std::size_t)cz * MESH_CELLS_ACROSS + cx]; }
};

void build_terrain_quadtree(const terrain_world &world, terrain_quadtree &tree, int threads);

// The encoding of heights the files use, so that meshes and sector heights agree with
// what the loader decodes.
struct height_encoding
{
	float minimum, maximum, step;
	int encode(float height) const;
	float decode(int h15) const;
};

void build_sector_mesh(const terrain_world &world, const terrain_quadtree &tree, const height_encoding &encoding,
	int column, int row, sector_mesh &mesh);
