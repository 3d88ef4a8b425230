// The sector side map (a layered image, one pixel a sector) and the sector side file.

#include <gtest/gtest.h>

#include "source/ai/ai_warnings.h"
#include "tests/campaign_world/campaign_world_fixture.h"
#include "tools/fxgen/gen_campaign_world.h"

namespace {

// Checks how painted map pixels and the sector side file become the sides, warmth and objectives
// of the world's sectors. The fixture builds small layered images and side files in the test's
// folder, runs the loaders on them and reads the sector entities back. Two orders meet here: an
// image's rows run from the top, where z is highest, while a side file holds the sectors column by
// column with z rising. The later tests cover failing input, then the two sources together, where
// the side file decides the sides and the image keeps the warmth and the objectives.
struct SectorSideMapTest : CampaignWorldTest
{
	// A layer of one colour with some pixels (column, row from the top) painted otherwise.
	static psd_layer_image layer(const char *name, std::array<std::uint8_t, 3> fill,
		const std::vector<std::pair<std::pair<int, int>, std::array<std::uint8_t, 3>>> &painted = {})
	{
		psd_layer_image l{name, {}};
		for (int i = 0; i < num_map_x_sectors * num_map_z_sectors; i++)
			l.rgb.insert(l.rgb.end(), fill.begin(), fill.end());
		for (const auto &p : painted)
		{
			// Pixels lie row by row from the top, three bytes each: with a map 10 sectors wide,
			// column 2 of row 1 would start at byte (1 * 10 + 2) * 3 = 36.
			const std::size_t at = ((std::size_t)p.first.second * (std::size_t)num_map_x_sectors + (std::size_t)p.first.first) * 3;
			std::copy(p.second.begin(), p.second.end(), l.rgb.begin() + (std::ptrdiff_t)at);
		}
		return l;
	}

	// A negative width or height stands for the map's own. Each call writes the same file, so a
	// second map in one test replaces the first.
	std::string map_file(const std::vector<psd_layer_image> &layers, int width = -1, int height = -1)
	{
		return write_bytes("campaign/sides.psd",
			make_layered_psd(width < 0 ? num_map_x_sectors : width, height < 0 ? num_map_z_sectors : height, layers));
	}

	int side_at(int x, int z) { return get_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE); }
	// Image row 0 is the sector row with this z, and image row r is z = top_row() - r.
	int top_row(void) const { return num_map_z_sectors - 1; }
};

TEST_F(SectorSideMapTest, APixelsSideTestsRedFirstAndAboveTheThresholds)
{
	const struct
	{
		// A channel must be above 240 to count: 240 gives no side and 241 does. With red and blue
		// both at 250 the red test wins, and a full green beside red 241 changes nothing.
		std::array<std::uint8_t, 3> rgb;
		int side;
	} cases[] = {{{250, 0, 250}, 2}, {{240, 0, 241}, 1}, {{240, 0, 240}, 0}, {{241, 255, 0}, 2}, {{0, 0, 0}, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(get_sector_map_pixel_side(c.rgb.data()), c.side) << (int)c.rgb[0] << " " << (int)c.rgb[2];
}

TEST_F(SectorSideMapTest, TheLayersPaintSidesWarmthAndObjectivesWithTheTopRowTheHighestZ)
{
	// blue everywhere but the top-left pixel, which is the sector (0, highest z)
	const std::string path = map_file({
		layer("BACKGROUND", {0, 0, 255}, {{{0, 0}, {255, 0, 0}}}),
		layer("RED_GROUND_WARMTH", {10, 99, 99}, {{{1, 0}, {200, 0, 0}}}),
		layer("BLUE_SEA_WARMTH", {30, 0, 0}),
		layer("BLUE_HOT_SPOTS_AND_MORE", {255, 255, 255}, {{{2, 0}, {0, 255, 255}}}),
		layer("RED_HOT_SPOTS", {255, 255, 255}, {{{3, 0}, {1, 0, 0}}}),
		layer("SOMETHING_ELSE", {255, 0, 0}),
	});
	// Warmth put in by hand before the load shows what the load does with old values: the ground
	// value is replaced by the layer's 10, and the sea value falls to 0 because the map has no red
	// sea layer.
	set_sector_warmth(get_local_raw_sector_entity(5, 5), SIDE_RED_FORCE, 77, 77);
	load_sector_side_map(path.c_str());
	EXPECT_EQ(side_at(0, top_row()), SIDE_RED_FORCE);
	// The layer of unknown name is red all over, so a blue sector here also shows that it was
	// passed over.
	EXPECT_EQ(side_at(0, 0), SIDE_BLUE_FORCE);
	EXPECT_EQ(side_at(1, top_row()), SIDE_BLUE_FORCE);
	entity *warm = get_local_raw_sector_entity(1, top_row());
	// Warmth is the pixel's red value as it stands; the 99s in the layer's other two channels must
	// not show up.
	EXPECT_EQ(get_sector_ground_warmth(warm, SIDE_RED_FORCE), 200);
	EXPECT_EQ(get_sector_ground_warmth(get_local_raw_sector_entity(5, 5), SIDE_RED_FORCE), 10);
	EXPECT_EQ(get_sector_sea_warmth(get_local_raw_sector_entity(5, 5), SIDE_RED_FORCE), 0);   // cleared, no layer
	EXPECT_EQ(get_sector_sea_warmth(warm, SIDE_BLUE_FORCE), 30);
	// The layer's name goes on after BLUE_HOT_SPOTS and still counts, and the pixel {0, 255, 255}
	// marks an objective because its red value alone is looked at.
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(2, top_row()), INT_TYPE_SIDE_OBJECTIVE), 1);
	// only a pure black red value marks an objective
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(3, top_row()), INT_TYPE_SIDE_OBJECTIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(4, 4), INT_TYPE_SIDE_OBJECTIVE), 0);
	// the painted sides stay to be asked for after the sectors change hands
	set_local_entity_int_value(get_local_raw_sector_entity(0, top_row()), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	EXPECT_EQ(get_sector_map_side(0, top_row()), SIDE_RED_FORCE);
	// A column one past the last is outside the grid and answers 0 instead of reading beyond the
	// kept sides.
	EXPECT_EQ(get_sector_map_side(num_map_x_sectors, 0), 0);
}

TEST_F(SectorSideMapTest, AnUnpaintedSectorIsFatalOutsideTheSpecialGames)
{
	// Black passes neither threshold, so the sector under the pixel in column 4, row 4 has no
	// side. Counted from the bottom, that is z = top_row() - 4.
	const std::string path = map_file({layer("BACKGROUND", {0, 0, 255}, {{{4, 4}, {0, 0, 0}}})});
	EXPECT_FATAL(load_sector_side_map(path.c_str()), "POPREAD: neutral sector");
	// These two game types accept a neutral sector, and the same file then loads with side 0
	// there.
	for (int type : {GAME_TYPE_NO_MENU_ENTRY, GAME_TYPE_SPECIAL})
	{
		gametype = type;
		load_sector_side_map(path.c_str());
		EXPECT_EQ(side_at(4, top_row() - 4), 0);
	}
}

TEST_F(SectorSideMapTest, AMapOfAnotherSizeIsFatalAndAMissingOneWarnsAndChangesNothing)
{
	set_local_entity_int_value(get_local_raw_sector_entity(3, 3), INT_TYPE_SIDE, SIDE_RED_FORCE);
	// The image is declared one column narrower than the grid. The fatal message has to name the
	// file.
	const std::string small = map_file({layer("BACKGROUND", {0, 0, 255})}, num_map_x_sectors - 1, num_map_z_sectors);
	EXPECT_FATAL(load_sector_side_map(small.c_str()), "sides.psd");
	const int warnings = get_ai_warning_count();
	// A missing map is milder than a wrong one: it adds one warning naming the file, and the side
	// set by hand above must survive. A null name leaves the sectors alone as well.
	load_sector_side_map("..\\common\\maps\\map1\\campaign\\nowhere.psd");
	EXPECT_EQ(get_ai_warning_count(), warnings + 1);
	EXPECT_NE(std::string(get_last_ai_warning()).find("nowhere.psd"), std::string::npos);
	EXPECT_EQ(side_at(3, 3), SIDE_RED_FORCE);
	load_sector_side_map(nullptr);
	EXPECT_EQ(side_at(3, 3), SIDE_RED_FORCE);
}

TEST_F(SectorSideMapTest, TheSideFileRoundTripsAndIsCheckedAgainstTheGrid)
{
	// The pattern reduces to x % 3, since 7x leaves the remainder of x and 3z leaves none. Each
	// column has one side and its neighbours another, so swapping x and z would show up as wrong
	// sectors.
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, (x * 7 + z * 3) % 3);
	const std::string path = folder + "\\campaign\\sector.dat";
	save_sector_side_file_to(path.c_str());
	// The sides are wiped so that a correct result below can come from the file alone.
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, 0);
	load_sector_side_file(path.c_str());
	int wrong = 0;
	// Mismatches are counted and tested once, so a bad load gives one failure and not one for each
	// sector.
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			wrong += side_at(x, z) != (x * 7 + z * 3) % 3;
	EXPECT_EQ(wrong, 0);
	// the file's order: column by column
	std::vector<int> sides;
	const char *error = "";
	// Six sides for a grid 2 wide and 3 high: 0, 1, 2 belong to column 0 and 1, 0, 2 to column 1.
	std::vector<std::uint8_t> bytes = make_sector_side_file_bytes({0, 1, 2, 1, 0, 2});
	ASSERT_TRUE(read_sector_side_file_bytes(bytes.data(), bytes.size(), 2, 3, &sides, &error));
	EXPECT_EQ(sides, (std::vector<int>{0, 1, 2, 1, 0, 2}));
	// Refused in turn: a file one byte short, six sides offered to a grid of nine, and a side of
	// 3, as sides run from 0 to 2.
	EXPECT_FALSE(read_sector_side_file_bytes(bytes.data(), bytes.size() - 1, 2, 3, &sides, &error));
	EXPECT_FALSE(read_sector_side_file_bytes(bytes.data(), bytes.size(), 3, 3, &sides, &error));
	bytes = make_sector_side_file_bytes({0, 3});
	EXPECT_FALSE(read_sector_side_file_bytes(bytes.data(), bytes.size(), 1, 2, &sides, &error));

	// A file that is there but malformed is fatal, while an absent one only warns.
	const std::string short_file = write_bytes("campaign/short.dat", std::vector<std::uint8_t>(12, 0));
	EXPECT_FATAL(load_sector_side_file(short_file.c_str()), "short.dat");
	const int warnings = get_ai_warning_count();
	load_sector_side_file("..\\common\\maps\\map1\\campaign\\nowhere.dat");
	EXPECT_EQ(get_ai_warning_count(), warnings + 1);
	// Column 1 still has the side 1 from the good load, so neither failed load touched the
	// sectors.
	EXPECT_EQ(side_at(1, 0), 1);
}

TEST_F(SectorSideMapTest, TheEditorsSideFileOverASideMapGivesItsSidesAndKeepsTheOtherLayers)
{
	// the map: all blue, warm for red, the sector (2, top) a blue objective
	map_file({layer("BACKGROUND", {0, 0, 255}), layer("RED_GROUND_WARMTH", {40, 0, 0}),
		layer("BLUE_HOT_SPOTS", {255, 255, 255}, {{{2, 0}, {0, 0, 0}}})});
	// the editor painted the sector (1, 2) red
	std::vector<int> sides((std::size_t)num_map_x_sectors * (std::size_t)num_map_z_sectors, SIDE_BLUE_FORCE);
	// The index is x * height + z, the side file's order, so this is x = 1, z = 2. The write below
	// puts the file beside the map, where the campaign load finds it.
	sides[(std::size_t)1 * (std::size_t)num_map_z_sectors + 2] = SIDE_RED_FORCE;
	write_bytes("campaign/sector.dat", make_sector_side_file_bytes(sides));

	// The same map spelled in either case must load alike.
	for (const char *name : {"campaign\\sides.psd", "CAMPAIGN\\SIDES.PSD"})
	{
		// Clearing the sector makes the second round prove its own load rather than find the first
		// one's result.
		set_local_entity_int_value(get_local_raw_sector_entity(1, 2), INT_TYPE_SIDE, 0);
		load_campaign_sector_sides(folder.c_str(), name);
		EXPECT_EQ(side_at(1, 2), SIDE_RED_FORCE) << name;
		EXPECT_EQ(side_at(1, 3), SIDE_BLUE_FORCE);
		// what the population reader asks follows the painting
		EXPECT_EQ(get_sector_map_side(1, 2), SIDE_RED_FORCE);
		EXPECT_EQ(get_sector_map_side(1, 3), SIDE_BLUE_FORCE);
		// The side file says nothing of warmth or objectives, so these two values must still come
		// from the image.
		EXPECT_EQ(get_sector_ground_warmth(get_local_raw_sector_entity(1, 2), SIDE_RED_FORCE), 40);
		EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(2, top_row()), INT_TYPE_SIDE_OBJECTIVE), 1);
	}

	// a side file of another grid is passed over with a warning naming it
	write_bytes("campaign/sector.dat", make_sector_side_file_bytes({SIDE_RED_FORCE, SIDE_RED_FORCE}));
	// Two sides cannot fill the grid. Here that is a warning and not fatal, as the image can still
	// supply the sides: the sector (1, 2) turns back to the blue of the map.
	const int warnings = get_ai_warning_count();
	load_campaign_sector_sides(folder.c_str(), "campaign\\sides.psd");
	EXPECT_EQ(get_ai_warning_count(), warnings + 1);
	EXPECT_NE(std::string(get_last_ai_warning()).find("sector.dat"), std::string::npos);
	EXPECT_EQ(side_at(1, 2), SIDE_BLUE_FORCE);
	EXPECT_EQ(get_sector_map_side(1, 2), SIDE_BLUE_FORCE);

	// a campaign naming the side file reads it alone; another name changes nothing
	write_bytes("campaign/sector.dat", make_sector_side_file_bytes(sides));
	load_campaign_sector_sides(folder.c_str(), "campaign\\sector.dat");
	EXPECT_EQ(side_at(1, 2), SIDE_RED_FORCE);
	// Side 0 is a value neither file holds for this sector, so finding it afterwards shows that
	// nothing was loaded.
	set_local_entity_int_value(get_local_raw_sector_entity(1, 2), INT_TYPE_SIDE, 0);
	load_campaign_sector_sides(folder.c_str(), "campaign\\none");
	EXPECT_EQ(side_at(1, 2), 0);
}

}  // namespace
