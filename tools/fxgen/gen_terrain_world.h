#pragma once
// The demo map's world: a coast with a sea to the south-west, a coastal plain of
// fields, hills, and a mountain range with snow to the north-east; rivers from the
// mountains to the sea in valleys they carve, lakes in the hills, forests, and flat
// sites kept free for the airbases and towns a campaign adds. Everything is a function
// of position, reproducible from the seed; the mesh samples it.

#include <cstdint>
#include <functional>
#include <vector>

constexpr int DEMO_MAP_SECTORS = 64;   // along x and along z
constexpr int DEMO_MAP_SECTOR_SIZE = 2048;
constexpr int DEMO_MAP_SIZE = DEMO_MAP_SECTORS * DEMO_MAP_SECTOR_SIZE;
constexpr int DEMO_MAP_KIND = 3;

// The heights the files can hold: 0 to this, in steps of 1/16.
constexpr float DEMO_MAP_MAXIMUM_ELEVATION = 2047.9375f;

// What the ground is, in order of precedence.
enum world_cover
{
	WORLD_COVER_SEA,
	WORLD_COVER_LAKE,
	WORLD_COVER_RIVER,
	WORLD_COVER_BEACH,
	WORLD_COVER_BANK,
	WORLD_COVER_SNOW,
	WORLD_COVER_FOREST,
	WORLD_COVER_OPEN,    // fields or grassland
	NUM_WORLD_COVERS
};

// Fields whose zero level bounds a cover, negative inside it. The mesh cuts its
// triangles along them.
enum world_contour
{
	CONTOUR_SEA,
	CONTOUR_BEACH,
	CONTOUR_RIVER,
	CONTOUR_RIVER_BANK,
	CONTOUR_LAKE,
	CONTOUR_LAKE_SHORE,
	CONTOUR_SNOW,
	CONTOUR_FOREST,
	NUM_WORLD_CONTOURS
};

struct world_sample
{
	float height;              // the ground (the water's surface over water)
	float base;                // the land before rivers and lakes: below 0 is sea
	float contour[NUM_WORLD_CONTOURS];
	float sea_depth;           // below the surface, for the water's colour
	float canopy;              // height of the forest's top above the ground
};

struct world_river_point
{
	float x, z;
	float level;               // the water's surface
	float width;
};

struct world_river
{
	std::vector<world_river_point> points;
	bool tributary;
};

struct world_lake
{
	float x, z;
	float radius_x, radius_z;
	float level;
};

enum world_site_kind
{
	WORLD_SITE_AIRBASE,
	WORLD_SITE_TOWN,
};

// A flat area left open: a rectangle for an airbase, a circle for a town.
struct world_site
{
	int kind;
	float x, z;            // centre
	float half_x, half_z;  // half sizes (the radius twice for a town)
	float level;
};

// The land's slowly changing fields, kept on a 128-unit grid.
struct base_fields
{
	float elevation;     // before rivers and lakes; below 0 is sea
	float coast_km;      // distance inland from the coast
	float forest;        // where forests grow: higher is more likely
	float snow_line;
	float canopy;        // height of a forest's top above the ground
};

struct terrain_world
{
	std::uint32_t seed;
	std::vector<world_river> rivers;
	std::vector<world_lake> lakes;
	std::vector<world_site> sites;
	std::vector<base_fields> base_grid;
	// river segments by 1024-unit bucket, for the distance query
	std::vector<std::vector<int>> segment_buckets;
	std::vector<std::pair<int, int>> segments;   // river, first point
};

void build_terrain_world(terrain_world &world, std::uint32_t seed, int threads);

// Runs job(0) .. job(jobs - 1) on as many threads, each job once.
void run_terrain_jobs(int jobs, int threads, const std::function<void(int)> &job);

void sample_terrain_world(const terrain_world &world, float x, float z, world_sample &sample);

// The cover of a place whose contour values are known (those of a triangle piece).
int classify_world_cover(const float contour[NUM_WORLD_CONTOURS]);

// The field (or grassland) at a place of open ground: a terrain type, and the field's
// rectangle (x0, z0, x1, z1), on a 128-unit lattice.
int get_world_open_ground_type(const terrain_world &world, float x, float z, float rectangle[4]);

// Whether a square of the given corner and size lies within one field rectangle (or in
// grassland that fields do not divide).
bool check_world_square_in_one_field(const terrain_world &world, float x0, float z0, float size);

// A colour for a point of a cover: red, green, blue.
void get_world_cover_colour(const terrain_world &world, int cover, float x, float z, const world_sample &sample, float slope,
	std::uint8_t rgb[3]);

// Noise for the mesh and the trees: a value in [0, 1) from integer coordinates.
float world_hash01(int x, int z, std::uint32_t seed);
