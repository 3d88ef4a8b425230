/*
 * Tests the table that says how each terrain type is drawn and the one that sorts types into
 * classes. Textures, scales and colours are filled in first and then varied by the kind of the
 * loaded map, while drawers are installed from a separate table of families. To see which family a
 * type received, the tests swap in marker functions and compare addresses; the markers are not
 * called. The tables are global and outlive a test, so a test has to start from a fresh fill or
 * restore what it changes.
 */
#include <cstring>

#include "engine/d3d/d3d.h"
#include "engine/graphics/textures.h"
#include "engine/terrain/terrain.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

using terrain_types_test = terrain_fixture;

int texture_index(const system_texture *texture)
{
	return (int)(texture - system_textures);
}

TEST(terrain_types, names_outside_the_table_are_invalid)
{
	EXPECT_STREQ(get_terrain_type_name(TERRAIN_TYPE_FOREST_TOP), "TERRAIN_TYPE_FOREST_TOP");
	EXPECT_STREQ(get_terrain_type_name(TEMP_TERRAIN_TYPE_FOREST_SIDE_Z), "TEMP_TERRAIN_TYPE_FOREST_SIDE_Z");
	// 59 is the closing row of the table and still has a name; 60 and -1 fall outside and give the
	// invalid type's.
	EXPECT_STREQ(get_terrain_type_name(59), "TERRAIN_TYPE_LAST");
	EXPECT_STREQ(get_terrain_type_name(60), "TERRAIN_TYPE_INVALID");
	EXPECT_STREQ(get_terrain_type_name(-1), "TERRAIN_TYPE_INVALID");
	// Each row must stand at the index of its own type, the closing row included.
	for (int type = 0; type <= TERRAIN_TYPE_LAST; type++)
		EXPECT_EQ(terrain_type_names[type].type, type);
}

TEST(terrain_types, sizes_give_the_texture_factors_and_0_counts_as_1)
{
	initialise_terrain_3d_type_textures();
	const terrain_type_3d &river = terrain_type_information[TERRAIN_TYPE_RIVER];
	// Points are stored in sixteenths of a unit, so the scale is 1/16 over the texture's size,
	// here 256. Heights have no such factor and give 1/256.
	EXPECT_EQ(river.texture_scale, 0.0625f / 256.0f);
	EXPECT_EQ(river.height_texture_scale, 1.0f / 256.0f);
	// The second texture has size 0, which counts as 1 and avoids a division by zero: 0.0625 / 1.
	EXPECT_EQ(river.texture2_scale, 0.0625f);
	EXPECT_EQ(river.height_texture2_scale, 1.0f);
	EXPECT_EQ(texture_index(river.texture2), 0);
	const terrain_type_3d &road = terrain_type_information[TERRAIN_TYPE_ROAD];
	EXPECT_EQ(texture_index(road.texture), 1007);
	EXPECT_EQ(texture_index(road.texture2), 997);
	EXPECT_EQ(road.texture_scale, 0.0625f / 8.0f);
	EXPECT_EQ(road.texture2_scale, 0.0625f / 1024.0f);
	EXPECT_EQ(road.red, 192);
	const terrain_type_3d &fringe = terrain_type_information[TEMP_TERRAIN_TYPE_BEACH_MID];
	EXPECT_EQ(fringe.red, 255);
	EXPECT_EQ(fringe.green, 0);
	EXPECT_EQ(texture_index(fringe.texture), 0);
}

void dummy_drawer(int) {}
void other_dummy_drawer(int) {}

// A drawer that says which family it stands for.
int marked_family;
template <int F>
void marker_drawer(int)
{
	// Storing F gives each instantiation a different body, so a linker that merges identical
	// functions cannot give two markers one address.
	marked_family = F;
}

// Every family gets drawers of its own: family f's clipped word drawer is entry f.
struct marked_families
{
	// A copy of the engine's table, put back by the destructor however the test body is left.
	terrain_drawer_family kept[NUM_TERRAIN_DRAWER_FAMILIES];
	marked_families()
	{
		std::memcpy(kept, terrain_drawer_families, sizeof kept);
		// The loop starts at 1 because entry 0 has no marker. The first slot is the clipped word
		// drawer and the third the unclipped word one, which the check on the sea row relies on.
		for (int f = 1; f < NUM_TERRAIN_DRAWER_FAMILIES; f++)
			terrain_drawer_families[f] = {marker(f), dummy_drawer, other_dummy_drawer, dummy_drawer};
	}
	~marked_families() { std::memcpy(terrain_drawer_families, kept, sizeof kept); }
	// f has to be below 17, the number of entries here; a further drawer family needs a marker of
	// its own.
	static terrain_polygon_drawer marker(int f)
	{
		static const terrain_polygon_drawer markers[] = {
			nullptr,
			marker_drawer<1>, marker_drawer<2>, marker_drawer<3>, marker_drawer<4>, marker_drawer<5>, marker_drawer<6>,
			marker_drawer<7>, marker_drawer<8>, marker_drawer<9>, marker_drawer<10>, marker_drawer<11>, marker_drawer<12>,
			marker_drawer<13>, marker_drawer<14>, marker_drawer<15>, marker_drawer<16>,
		};
		return markers[f];
	}
	// Finds the family by comparing the installed clipped word drawer with each marker in turn. A
	// row holding none of them, such as the rail bank's, gives TERRAIN_DRAWER_NONE.
	static int family_of(int type)
	{
		for (int f = 1; f < NUM_TERRAIN_DRAWER_FAMILIES; f++)
			if (terrain_type_information[type].clipped_word == marker(f))
				return f;
		return TERRAIN_DRAWER_NONE;
	}
};

TEST_F(terrain_types_test, the_detail_set_needs_the_mode_and_modulated_alpha)
{
	// Swapped in before load so that the markers are in place whenever drawers are installed.
	marked_families families;
	test_terrain_map map;
	// The map keeps its default kind of 3, for which altered land 3 has a coloured drawer.
	map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0)};
	load(map);
	// d3d_state outlives the test, so the setting is put back at the end.
	const int kept_modulate = d3d_state.modulate_alpha_blending;

	d3d_state.modulate_alpha_blending = 1;
	install_terrain_3d_type_drawers(1);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_SEA), TERRAIN_DRAWER_LAYERED_FAN);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_BEACH), TERRAIN_DRAWER_LAYERED_STRIP);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_ROAD), TERRAIN_DRAWER_LAYERED_COLOURED_STRIP);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_BUILT_UP_AREA2), TERRAIN_DRAWER_LAYERED_COLOURED_FAN);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_ALTERED_LAND3), TERRAIN_DRAWER_LAYERED_COLOURED_FAN);
	// The detail set does not layer every type: field 7 stays plain.
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_FIELD7), TERRAIN_DRAWER_PLAIN_FAN);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_FOREST_SIDE_MID_X), TERRAIN_DRAWER_SIDE_X_STRIP);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_HEDGE_SIDE_Z), TERRAIN_DRAWER_SIDE_Z_STRIP);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_WALL_SIDE_X), TERRAIN_DRAWER_COLOURED_SIDE_X_STRIP);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_RAIL_BANK), TERRAIN_DRAWER_NONE);
	EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_RAIL_BANK].installed, 0);
	EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_RAIL_BANK].polygon_type, POLYGON_TYPE_UNUSED);
	EXPECT_EQ(terrain_type_information[TEMP_TERRAIN_TYPE_LAKE].polygon_type, POLYGON_TYPE_UNUSED);
	EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_ROAD].polygon_type, POLYGON_TYPE_STRIP);
	EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_BUILT_UP_AREA2].polygon_type, POLYGON_TYPE_FAN);
	EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_SEA].unclipped_word, other_dummy_drawer);

	// The mode still asks for detail here, but without modulated alpha the plain set is installed.
	d3d_state.modulate_alpha_blending = 0;
	install_terrain_3d_type_drawers(1);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_SEA), TERRAIN_DRAWER_PLAIN_FAN);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_ROAD), TERRAIN_DRAWER_COLOURED_STRIP);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_ALTERED_LAND3), TERRAIN_DRAWER_COLOURED_FAN);

	d3d_state.modulate_alpha_blending = 1;
	// Setting the mode is enough to change the installed drawers, with no separate install call.
	set_terrain_type_drawing_mode(0);
	EXPECT_EQ(get_terrain_type_drawing_mode(), 0);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_SEA), TERRAIN_DRAWER_PLAIN_FAN);
	set_terrain_type_drawing_mode(1);
	EXPECT_EQ(marked_families::family_of(TERRAIN_TYPE_SEA), TERRAIN_DRAWER_LAYERED_FAN);
	d3d_state.modulate_alpha_blending = kept_modulate;
}

TEST(terrain_types, altered_land_3_is_drawn_by_map_kind)
{
	// Kinds 2 to 4 can draw this type, kind 3 with the coloured fan. Kinds 1 and 5 have no drawer
	// for it, which is why the loader refuses a map of kind 1 that uses it.
	const struct
	{
		int kind;
		int detail_family, plain_family;
	} cases[] = {
		{2, TERRAIN_DRAWER_LAYERED_FAN, TERRAIN_DRAWER_PLAIN_FAN},
		{3, TERRAIN_DRAWER_LAYERED_COLOURED_FAN, TERRAIN_DRAWER_COLOURED_FAN},
		{4, TERRAIN_DRAWER_LAYERED_FAN, TERRAIN_DRAWER_PLAIN_FAN},
		{1, TERRAIN_DRAWER_NONE, TERRAIN_DRAWER_NONE},
		{5, TERRAIN_DRAWER_NONE, TERRAIN_DRAWER_NONE},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(get_terrain_type_drawer_family(TERRAIN_TYPE_ALTERED_LAND3, 1, c.kind), c.detail_family) << c.kind;
		EXPECT_EQ(get_terrain_type_drawer_family(TERRAIN_TYPE_ALTERED_LAND3, 0, c.kind), c.plain_family) << c.kind;
	}
}

TEST_F(terrain_types_test, each_map_kind_has_its_texture_variant)
{
	// The order matters: kind 1 comes after kind 4, which has changed the river, the track and
	// altered land 2, so the defaults show that nothing of the earlier map stays behind.
	const struct
	{
		int kind;
		int sea_detail, river, track, built_up1, built_up4, altered_land2;
		float altered_land2_scale;
	} cases[] = {
		{2, 994, 803, 1022, 1006, 1003, 998, 0.0625f / 128.0f},
		{3, 991, 803, 1022, 1011, 1008, 998, 0.0625f / 128.0f},
		{4, 994, 805, 1021, 1020, 1017, 1016, 0.0625f / 256.0f},
		{1, 994, 803, 1007, 1020, 1017, 998, 0.0625f / 128.0f},   // the defaults
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.kind);
		test_terrain_map map;
		map.map_kind = c.kind;
		map.sectors = {make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0)};
		load(map);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_SEA].texture2), c.sea_detail);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_RIVER].texture), c.river);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_RESERVOIR].texture), c.river);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_TRACK].texture), c.track);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_BUILT_UP_AREA1].texture), c.built_up1);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_BUILT_UP_AREA4].texture), c.built_up4);
		EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_ALTERED_LAND2].texture), c.altered_land2);
		EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_ALTERED_LAND2].texture_scale, c.altered_land2_scale);
		EXPECT_EQ(terrain_type_information[TERRAIN_TYPE_ALTERED_LAND2].green, 165);
		unload_3d_terrain();
	}
	// The last map is unloaded by now, and the call is expected to leave the sea's second texture
	// at that map's 994.
	update_terrain_3d_sea_textures(0.1f);
	EXPECT_EQ(texture_index(terrain_type_information[TERRAIN_TYPE_SEA].texture2), 994);
}

TEST_F(terrain_types_test, the_types_of_a_sector_are_flagged_by_run)
{
	test_terrain_map map;
	test_terrain_sector s = make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0);
	// The polygons form the runs land, sea, land, as the two sea polygons in a row share one type
	// byte. The result counts runs and not different types, so it is 3.
	s.polygons = {{TERRAIN_TYPE_LAND, {0, 1, 2}}, {TERRAIN_TYPE_SEA, {0, 2, 3}}, {TERRAIN_TYPE_SEA, {0, 1, 2}}, {TERRAIN_TYPE_LAND, {0, 2, 3}}};
	map.sectors = {s};
	load(map);
	// Set beforehand to show that the query clears the flags of types the sector does not have.
	terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_ROAD] = 1;
	EXPECT_EQ(get_terrain_3d_sector_terrain_types(100.0f, 100.0f), 3);   // land, sea, land again
	EXPECT_EQ(terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_LAND], 1);
	EXPECT_EQ(terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_SEA], 1);
	EXPECT_EQ(terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_ROAD], 0);
}

TEST(terrain_type_classes, classes_and_flags_by_type)
{
	initialise_terrain_type_classes();
	// Class and flags vary independently: a river bank is ground but not clear, while forest top
	// and hedge top are both features in different classes.
	const struct
	{
		int type, terrain_class, ground, feature, clear_ground;
	} rows[] = {
		{TERRAIN_TYPE_INVALID, TERRAIN_CLASS_NONE, 0, 0, 0},
		{TERRAIN_TYPE_RIVER, TERRAIN_CLASS_WATER, 0, 0, 0},
		{TERRAIN_TYPE_RESERVOIR, TERRAIN_CLASS_WATER, 0, 0, 0},
		{TERRAIN_TYPE_SEA, TERRAIN_CLASS_WATER, 0, 0, 0},
		{TERRAIN_TYPE_TRENCH_SIDE_Z, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_RIVER_BANK, TERRAIN_CLASS_LAND, 1, 0, 0},
		{TERRAIN_TYPE_BEACH, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_FIELD11, TERRAIN_CLASS_LAND, 1, 0, 0},
		{TERRAIN_TYPE_ALTERED_LAND2, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_FOREST_FLOOR, TERRAIN_CLASS_LAND, 1, 0, 0},
		{TERRAIN_TYPE_RAIL_BANK, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_WALL_SIDE_X, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_FOREST_SIDE_TOP_Z, TERRAIN_CLASS_FOREST, 0, 1, 0},
		{TERRAIN_TYPE_BUILT_UP_AREA3, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_RAIL, TERRAIN_CLASS_LAND, 1, 0, 1},
		{TERRAIN_TYPE_HEDGE_TOP, TERRAIN_CLASS_LAND, 0, 1, 0},
		{TERRAIN_TYPE_FOREST_TOP, TERRAIN_CLASS_FOREST, 0, 1, 0},
	};
	for (const auto &r : rows)
	{
		SCOPED_TRACE(get_terrain_type_name(r.type));
		EXPECT_EQ(get_terrain_type_class(r.type), r.terrain_class);
		EXPECT_EQ(get_terrain_type_ground(r.type), r.ground);
		EXPECT_EQ(get_terrain_type_feature(r.type), r.feature);
		EXPECT_EQ(get_terrain_type_clear_ground(r.type), r.clear_ground);
	}
	// only bit 0 of each flag argument counts
	set_terrain_type_class(TERRAIN_TYPE_LAND, TERRAIN_CLASS_LAND, 2, 3, 5);
	// 2, 3 and 5 have the lowest bits 0, 1 and 1.
	EXPECT_EQ(get_terrain_type_ground(TERRAIN_TYPE_LAND), 0);
	EXPECT_EQ(get_terrain_type_feature(TERRAIN_TYPE_LAND), 1);
	EXPECT_EQ(get_terrain_type_clear_ground(TERRAIN_TYPE_LAND), 1);
	// Undoes the change made to the land row.
	initialise_terrain_type_classes();
}

}  // namespace

// The set and the setter the game does not call: built-up areas on 1020 to 1017 at size
// 512 in four greys and the road in black; one first texture for rows 1 to 58, whose
// other fields stay.
TEST(terrain_types, the_alternate_set_and_one_first_texture_for_every_row)
{
	initialise_terrain_3d_type_textures();
	set_terrain_3d_alternate_type_textures();
	const int greys[4] = {255, 228, 200, 180};
	for (int i = 0; i < 4; i++)
	{
		const terrain_type_3d &row = terrain_type_information[TERRAIN_TYPE_BUILT_UP_AREA1 + i];
		EXPECT_EQ(row.texture, &system_textures[1020 - i]);
		EXPECT_EQ(row.red, greys[i]);
		EXPECT_EQ(row.blue, greys[i]);
		EXPECT_FLOAT_EQ(row.texture_scale, 0.0625f / 512.0f);
	}
	const terrain_type_3d &road = terrain_type_information[TERRAIN_TYPE_ROAD];
	EXPECT_EQ(road.red + road.green + road.blue, 0);

	// Kept to show that the setter below replaces the texture pointer and leaves the scale alone.
	const float sea_scale = terrain_type_information[TERRAIN_TYPE_SEA].texture_scale;
	set_terrain_3d_types_first_texture(800);
	for (int type = 1; type < TERRAIN_TYPE_LAST; type++)
		EXPECT_EQ(terrain_type_information[type].texture, &system_textures[800]) << get_terrain_type_name(type);
	EXPECT_FLOAT_EQ(terrain_type_information[TERRAIN_TYPE_SEA].texture_scale, sea_scale);
	const bool throwing = get_fatal_errors_throw();
	// The fatal error has to arrive as an exception for the next check; the former setting is put
	// back after it.
	set_fatal_errors_throw(true);
	// MAX_SYSTEM_TEXTURES is the first index past the texture table.
	EXPECT_FATAL(set_terrain_3d_types_first_texture(MAX_SYSTEM_TEXTURES), "Trying to give the terrain types texture");
	set_fatal_errors_throw(throwing);
	// Both setters above changed the global rows, so the usual textures are filled in again for
	// later tests.
	initialise_terrain_3d_type_textures();
}
