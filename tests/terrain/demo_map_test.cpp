// The generator's demo map: it loads, its heights are what its files say, its mesh has
// no holes, and it holds the landscape it should.

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <set>

#include "engine/platform/paths.h"
#include "engine/terrain/terrain.h"
#include "tests/support/demo_installation.h"
#include "tests/terrain/terrain_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace {

// The demo map of the installation shared by the whole run, read in place (read only).
std::string demo_map_root(void)
{
	// A failure here is recorded but doesn't stop the test: the empty root is returned, and
	// SetUp's chdir to "/fxdrask" is what then ends it.
	std::string error;
	const std::string root = get_demo_installation(&error);
	if (root.empty())
		ADD_FAILURE() << error;
	return root;
}

// Every test loads the map anew. A failed assertion in SetUp skips the test's body but not
// TearDown, so unloading can also run with no map loaded.
struct demo_map_test : ::testing::Test
{
	// Built before SetUp changes folder, so its saved path is still the folder the run started in.
	current_folder_guard keep_folder;
	std::string root;

	void SetUp() override
	{
		root = demo_map_root();
		// Must come before the load, whose path starts with ".." and so is resolved from this
		// folder to the common folder beside it.
		ASSERT_EQ(chdir((root + "/fxdrask").c_str()), 0);
		platform_set_installation_root(root.c_str());
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
	}
	void TearDown() override
	{
		unload_3d_terrain();
		platform_set_installation_root(nullptr);
	}

	std::vector<std::uint8_t> read(const char *name)
	{
		// A file that can't be opened gives an empty vector, not an error.
		std::ifstream f(root + "/common/maps/map1/terrain/" + name, std::ios::binary);
		return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
	}
};

std::uint32_t le32(const std::vector<std::uint8_t> &b, std::size_t at)
{
	// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more doesn't run
	// into an int's sign bit. There is no bounds check: four bytes must exist from at.
	return (std::uint32_t)b[at] | (std::uint32_t)b[at + 1] << 8 | (std::uint32_t)b[at + 2] << 16 | (std::uint32_t)b[at + 3] << 24;
}

int le16(const std::vector<std::uint8_t> &b, std::size_t at)
{
	// The result is 0 to 65535. Callers cast to int16 where a field is signed: bytes FF FF give
	// 65535 here and -1 after the cast.
	return b[at] | b[at + 1] << 8;
}

// One sector straight from the files, as the tests see it.
struct file_sector
{
	struct point
	{
		float x, z, height;   // world units
	};
	struct triangle
	{
		// a, b and c index the sector's points.
		int a, b, c, type;
	};
	std::vector<point> points;
	std::vector<triangle> triangles;
	int minimum, maximum;
};

// Decodes a sector independently of the engine's loader, so the tests can hold the engine's
// answers against the files. The sector record comes from sec; the offsets in it are byte
// positions in ffp.
file_sector read_file_sector(const std::vector<std::uint8_t> &sec, const std::vector<std::uint8_t> &ffp, int column, int row)
{
	const int columns = le16(sec, 4);
	float minimum, maximum;
	const std::uint32_t min_bits = le32(sec, 8), max_bits = le32(sec, 12);
	std::memcpy(&minimum, &min_bits, 4);
	std::memcpy(&maximum, &max_bits, 4);
	// Heights are 15-bit fractions of the whole map's range: with a range of 0 to 3276.7 a step is
	// 0.1, and a stored 1000 means 100.
	const float step = (maximum - minimum) * (1.0f / 32767.0f);
	// Records of 48 bytes follow a 16-byte header, row by row. With 64 columns, column 2 of row 1
	// starts at 16 + 66 * 48 = 3184.
	const std::size_t r = 16 + ((std::size_t)row * columns + column) * 48;
	file_sector s;
	const int p = le16(sec, r), q = le16(sec, r + 4);
	s.minimum = (std::int16_t)le16(sec, r + 8);
	s.maximum = (std::int16_t)le16(sec, r + 10);
	const std::size_t heights = le32(sec, r + 16), positions = le32(sec, r + 20), references = le32(sec, r + 24);
	const std::size_t descriptors = le32(sec, r + 28), types = le32(sec, r + 32);
	for (int i = 0; i < p; i++)
	{
		// Positions are signed sixteenths of a unit from the sector's centre. In column 2 the
		// centre is at 5120, so a stored -16384 gives 5120 - 1024 = 4096, the sector's edge.
		const float x = (float)(column * 2048 + 1024) + (float)(std::int16_t)le16(ffp, positions + (std::size_t)i * 4) / 16.0f;
		const float z = (float)(row * 2048 + 1024) + (float)(std::int16_t)le16(ffp, positions + (std::size_t)i * 4 + 2) / 16.0f;
		// The top bit is no part of the height and is masked off.
		s.points.push_back({x, z, minimum + (float)(le16(ffp, heights + (std::size_t)i * 2) & 0x7fff) * step});
	}
	// A byte can index points 0 to 255, so references take two bytes only from 257 points up.
	const bool words = p > 256;
	std::size_t at = references, type_at = types;
	for (int i = 0; i < q; i++)
	{
		// The low seven bits count the polygon's points; the high bit moves on to the next type
		// before it is read. So 0x84 is four points of the next type, and a following 0x05 is five
		// points of that same type.
		const int descriptor = ffp[descriptors + (std::size_t)i];
		if (descriptor & 0x80)
			type_at++;
		const int type = ffp[type_at], n = descriptor & 0x7f;
		std::vector<int> index;
		for (int k = 0; k < n; k++)
			index.push_back(words ? le16(ffp, at + (std::size_t)k * 2) : ffp[at + (std::size_t)k]);
		at += (std::size_t)n * (words ? 2 : 1);
		const bool fan = terrain_type_information[type].polygon_type == POLYGON_TYPE_FAN;
		for (int k = 0; k + 2 < n; k++)
		{
			// A fan of four gives (0, 1, 2), (0, 2, 3). A strip gives (0, 1, 2), (1, 3, 2): odd
			// triangles swap their last two points to keep the same facing. Fewer than three
			// points give no triangle.
			if (fan)
				s.triangles.push_back({index[0], index[(std::size_t)k + 1], index[(std::size_t)k + 2], type});
			else if (k & 1)
				s.triangles.push_back({index[(std::size_t)k], index[(std::size_t)k + 2], index[(std::size_t)k + 1], type});
			else
				s.triangles.push_back({index[(std::size_t)k], index[(std::size_t)k + 1], index[(std::size_t)k + 2], type});
		}
	}
	return s;
}

bool is_wall(int type)
{
	// Relies on the forest side types being one unbroken run of the enumeration, with these two at
	// its ends.
	return type >= TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X && type <= TERRAIN_TYPE_FOREST_SIDE_TOP_Z;
}

TEST_F(demo_map_test, the_map_is_big_enough_and_of_a_kind_with_textures)
{
	EXPECT_GE(terrain_3d_map.columns, 64);
	EXPECT_GE(terrain_3d_map.rows, 64);
	EXPECT_TRUE(terrain_3d_map.map_kind == 3 || terrain_3d_map.map_kind == 4);
	EXPECT_NE(terrain_3d_map.tree_sectors, nullptr);
}

TEST_F(demo_map_test, heights_inside_triangles_are_what_the_files_say)
{
	const std::vector<std::uint8_t> sec = read("default.sec"), ffp = read("terrain.ffp");
	int checked = 0;
	terrain_point_data data{};
	for (int row = 1; row < terrain_3d_map.rows; row += 7)
	{
		for (int column = 3; column < terrain_3d_map.columns; column += 5)
		{
			const file_sector s = read_file_sector(sec, ffp, column, row);
			for (std::size_t t = 0; t < s.triangles.size(); t += 3)
			{
				const file_sector::triangle &tr = s.triangles[t];
				if (is_wall(tr.type))
					continue;
				const file_sector::point &a = s.points[(std::size_t)tr.a], &b = s.points[(std::size_t)tr.b], &c = s.points[(std::size_t)tr.c];
				// Twice the signed area as seen from above. Near zero, the triangle is upright or
				// a sliver, and no height can be asked for inside it.
				const double area = (double)(b.x - a.x) * (c.z - a.z) - (double)(b.z - a.z) * (c.x - a.x);
				if (std::fabs(area) < 1.0)
					continue;
				// the centroid lies inside one triangle only
				const float x = (a.x + b.x + c.x) / 3.0f, z = (a.z + b.z + c.z) / 3.0f;
				// A triangle is flat, so its height at the centroid is the mean of its corners'
				// heights.
				const float expected = (a.height + b.height + c.height) / 3.0f;
				const float h = get_terrain_elevation(x, z, &data);
				// The allowance grows with height to cover float rounding: 0.12 at a height of
				// 1000.
				ASSERT_NEAR(h, expected, 0.02f + 1e-4f * std::fabs(expected)) << "sector " << column << ", " << row << " at " << x << ", " << z;
				ASSERT_EQ(data.terrain_type, tr.type);
				checked++;
			}
		}
	}
	// Guards against passing because nearly everything was skipped.
	EXPECT_GT(checked, 10000);
}

TEST_F(demo_map_test, every_place_lies_on_a_triangle_and_in_its_sector_range)
{
	terrain_point_data data{};
	int misses = 0;
	for (int row = 0; row < terrain_3d_map.rows; row += 3)
	{
		for (int column = 0; column < terrain_3d_map.columns; column += 3)
		{
			const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
			for (int j = 0; j < 64; j++)
				for (int i = 0; i < 64; i++)
				{
					// A grid of 64 by 64 places, 32 units apart. The uneven offsets keep them off
					// whole coordinates, where mesh edges are likely to run, and the last, at
					// 2016.37, is still inside the sector.
					const float x = (float)(column * 2048) + (float)i * 32.0f + 0.37f, z = (float)(row * 2048) + (float)j * 32.0f + 0.61f;
					const float h = get_terrain_elevation(x, z, &data);
					if (!data.sector)
						misses++;
					ASSERT_GE(h, sector->minimum_height) << x << ", " << z;
					ASSERT_LE(h, sector->maximum_height) << x << ", " << z;
					ASSERT_GT(data.normal.y, 0.0f);
				}
		}
	}
	EXPECT_EQ(misses, 0);
}

TEST_F(demo_map_test, sector_ranges_are_exact)
{
	const std::vector<std::uint8_t> sec = read("default.sec"), ffp = read("terrain.ffp");
	for (int row = 0; row < terrain_3d_map.rows; row++)
		for (int column = 0; column < terrain_3d_map.columns; column++)
		{
			const file_sector s = read_file_sector(sec, ffp, column, row);
			float low = 1e9f, high = -1e9f;
			for (const file_sector::point &p : s.points)
			{
				low = std::min(low, p.height);
				high = std::max(high, p.height);
			}
			// The stored range is the tightest whole-number one: heights from 12.3 to 40.1 must be
			// stored as 12 and 41.
			ASSERT_EQ(s.minimum, (int)std::floor(low)) << column << ", " << row;
			ASSERT_EQ(s.maximum, (int)std::ceil(high)) << column << ", " << row;
		}
}

TEST_F(demo_map_test, the_landscape_has_sea_coast_rivers_lakes_fields_forests_and_snow)
{
	std::set<int> types;
	float lowest = 1e9f, highest = -1e9f;
	for (int row = 0; row < terrain_3d_map.rows; row++)
		for (int column = 0; column < terrain_3d_map.columns; column++)
		{
			const float x = (float)(column * 2048 + 1024), z = (float)(row * 2048 + 1024);
			// This call also fills the shared type flags read just below, so they must be used
			// before the next sector is asked for.
			const int runs = get_terrain_3d_sector_terrain_types(x, z);
			EXPECT_GE(runs, 1);
			for (int t = 0; t < TERRAIN_TYPE_LAST; t++)
				if (terrain_3d_sector_terrain_type_flags[t])
					types.insert(t);
			lowest = std::min(lowest, get_terrain_3d_sector_minimum_elevation(x, z));
			highest = std::max(highest, get_terrain_3d_sector_maximum_elevation(x, z));
		}
	for (int t : {TERRAIN_TYPE_SEA, TERRAIN_TYPE_BEACH, TERRAIN_TYPE_RIVER, TERRAIN_TYPE_RIVER_BANK, TERRAIN_TYPE_RESERVOIR,
		TERRAIN_TYPE_LAND, TERRAIN_TYPE_FIELD6, TERRAIN_TYPE_FIELD1, TERRAIN_TYPE_FIELD2, TERRAIN_TYPE_FOREST_TOP,
		TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X, TERRAIN_TYPE_FOREST_SIDE_BOTTOM_Z, TERRAIN_TYPE_ALTERED_LAND2})
		EXPECT_TRUE(types.count(t)) << get_terrain_type_name(t);
	// The reverse check: whatever type occurs, listed above or not, must be drawable.
	for (int t : types)
		EXPECT_TRUE(get_terrain_type_has_drawers(t)) << get_terrain_type_name(t);
	EXPECT_EQ(lowest, 0.0f);
	EXPECT_GT(highest, 1600.0f);
}

TEST_F(demo_map_test, trees_stand_in_the_forests)
{
	int trees = 0, in_forest = 0;
	terrain_point_data data{};
	for (int row = 0; row < terrain_3d_map.rows; row += 2)
		for (int column = 0; column < terrain_3d_map.columns; column += 2)
		{
			const terrain_3d_tree_data *tree = nullptr;
			const int count = get_terrain_3d_sector_trees(column, row, &tree);
			for (int i = 0; i < count; i += 5)
			{
				// Tree positions are thirty-seconds of a unit from the sector's centre, not
				// sixteenths as for mesh points: 16000 is 500 units.
				const float x = (float)(column * 2048 + 1024) + (float)get_terrain_tree_x(&tree[i]) / 32.0f;
				const float z = (float)(row * 2048 + 1024) + (float)get_terrain_tree_z(&tree[i]) / 32.0f;
				const float top = get_terrain_elevation(x, z, &data);
				trees++;
				in_forest += data.terrain_type == TERRAIN_TYPE_FOREST_TOP;
				// the foot stands on the ground, below the forest's top
				ASSERT_LT(get_terrain_tree_foot_height(&tree[i]), top + 1.0f) << x << ", " << z;
			}
		}
	EXPECT_GT(trees, 5000);
	EXPECT_GT(in_forest, trees / 4);   // the rest mostly line the forests' edges
}

// Seen from above the fields towards the hills, through the 3D device with the texture
// bank: the picture has water, open land, forests and hills against the sky. It is kept
// in the test's own folder as demo_map_view.png.
TEST_F(demo_map_test, the_view_over_the_map_shows_water_land_forests_and_hills)
{
	terrain_view view;
	ASSERT_TRUE(open_terrain_view(view, 640, 480));
	set_terrain_view_eye(view, 60000.0f, 900.0f, 40000.0f, 45.0f, -6.0f);
	draw_terrain_view(view);
	// Written before any check on the pixels, so the picture is there to look at when one fails.
	// The saved path is needed because the current folder is now inside the installation.
	write_terrain_view_png(view, keep_folder.saved + "/demo_map_view.png");
	const std::vector<std::uint8_t> rgb = get_terrain_view_rgb(view);
	// The top left pixel serves as the sky's colour, so the eye must be set to have sky in that
	// corner.
	const std::uint8_t *sky = rgb.data();
	int water = 0, forest = 0, land = 0;
	// Holds each column's topmost row that isn't sky; the view's height means none found yet. Rows
	// are walked downward, so the first hit is the one kept.
	std::vector<int> skyline((std::size_t)view.width, view.height);
	for (int y = 0; y < view.height; y++)
		for (int x = 0; x < view.width; x++)
		{
			const std::uint8_t *p = &rgb[((std::size_t)y * view.width + x) * 3];
			const int r = p[0], g = p[1], b = p[2];
			const bool is_sky = std::abs(r - sky[0]) < 12 && std::abs(g - sky[1]) < 12 && std::abs(b - sky[2]) < 12;
			if (!is_sky && skyline[(std::size_t)x] == view.height)
				skyline[(std::size_t)x] = y;
			if (is_sky)
				continue;
			// The order matters, as each pixel counts once. (60, 90, 110) is water, (40, 60, 30)
			// is dark enough for forest, and (120, 130, 80), with a sum of 330, is land. Other
			// bluish or reddish pixels may count as nothing.
			if (b > r + 20 && b >= g - 10)
				water++;
			else if (g > r + 8 && g > b && r + g + b < 260)
				forest++;
			else if (g >= b)
				land++;
		}
	close_terrain_view(view);
	const int pixels = view.width * view.height;
	// At 640 by 480 these ask for more than 614, 6144 and 61440 pixels.
	EXPECT_GT(water, pixels / 500) << "water";
	EXPECT_GT(forest, pixels / 50) << "forest";
	EXPECT_GT(land, pixels / 5) << "land";
	// hills break the line where the land meets the sky
	const auto [low, high] = std::minmax_element(skyline.begin(), skyline.end());
	EXPECT_GT(*high - *low, 4) << "hills";
	EXPECT_GT(view.sectors_drawn, 20);
}

}  // namespace
