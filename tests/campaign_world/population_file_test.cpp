// The population file: its bytes (every count, index and length checked), and the
// cities, factories and keysites it makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_objects.h"
#include "source/ai/population_file.h"
#include "source/ai/route_chain.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "tests/campaign_world/campaign_world_fixture.h"

namespace {

// A small population with something in each section. The tests change single parts of it and count
// on its two block types, of which the first has two buildings.
population_file_data sample_population(void)
{
	population_file_data d;
	// The two block types are opposites: the first has an approximation object, no object of its
	// own and a list of buildings, the second just its own object. The second building has object
	// 0, which has to survive the file but makes no building in the world.
	d.block_types = {{1, OBJECT_3D_GRG_OFFICE2_2X2, 0, {{10.0f, 20.0f, 1.5707964f, OBJECT_3D_GRG_OFFICE1_2X2}, {-5.0f, 0.0f, 0.0f, 0}}},
		{4, 0, OBJECT_3D_AMERICAN_FACTORY01, {}}};
	// The first value of a placement is an index into block_types, so 0 and 1 are the valid ones
	// here.
	d.placements = {{0, 1000.0f, 2000.0f}, {1, 3000.0f, 2000.0f}};
	d.keysite_objects = {{5000.0f, 5000.0f, OBJECT_3D_AMERICAN_FARP01}};
	d.air_defence_sites = {{7000.0f, 7000.0f}};
	return d;
}

struct PopulationFileTest : CampaignWorldTest
{
	// world z of a file z
	float world_z(float file_z) const { return maximum_map_z - file_z; }

	// Walks the force's keysites and keeps those of one type, giving an empty list when there are
	// none. They come in the order of the force's list, so callers that compare several sort
	// first.
	std::vector<entity *> keysites(int side, int type)
	{
		std::vector<entity *> found;
		for (entity *k = get_local_entity_first_child(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE); k;
			 k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
			if (get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == type)
				found.push_back(k);
		return found;
	}

	std::string name_of(entity *keysite) { return get_local_entity_string(keysite, STRING_TYPE_KEYSITE_NAME); }

	// The population file carries no sides, and a keysite goes to the side that holds its ground.
	// Painting the whole map beforehand therefore decides which force the tests search, so this
	// has to run before the file is loaded.
	void paint_all(int side)
	{
		for (int x = 0; x < num_map_x_sectors; x++)
			for (int z = 0; z < num_map_z_sectors; z++)
				set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, side);
	}
};

TEST_F(PopulationFileTest, WrittenBytesParseBackAsWritten)
{
	const population_file_data d = sample_population();
	const std::vector<std::uint8_t> bytes = make_population_file_bytes(d);
	population_file_data read;
	const char *error = "";
	// The parse has to succeed before anything is indexed below. On failure the parser's own
	// reason is printed.
	ASSERT_TRUE(parse_population_file(bytes.data(), bytes.size(), &read, &error)) << error;
	ASSERT_EQ(read.block_types.size(), 2u);
	EXPECT_EQ(read.block_types[0].approximation_object, OBJECT_3D_GRG_OFFICE2_2X2);
	EXPECT_EQ(read.block_types[0].object, 0);
	ASSERT_EQ(read.block_types[0].buildings.size(), 2u);
	EXPECT_NEAR(read.block_types[0].buildings[0].heading, 1.5707964f, 1e-5f);
	EXPECT_EQ(read.block_types[0].buildings[0].object, OBJECT_3D_GRG_OFFICE1_2X2);
	// Zero means no object, and it has to come back as zero rather than as an error about an
	// unknown name.
	EXPECT_EQ(read.block_types[0].buildings[1].object, 0);
	EXPECT_EQ(read.block_types[1].object, OBJECT_3D_AMERICAN_FACTORY01);
	EXPECT_EQ(read.placements[1].block_type, 1);
	EXPECT_EQ(read.keysite_objects[0].object, OBJECT_3D_AMERICAN_FARP01);
	EXPECT_FLOAT_EQ(read.air_defence_sites[0].z, 7000.0f);
}

TEST_F(PopulationFileTest, BadBytesAreRefusedWithTheirReason)
{
	const std::vector<std::uint8_t> good = make_population_file_bytes(sample_population());
	// Copies the good bytes and overwrites four of them with a number, lowest byte first: 300 is
	// 0x12C and goes in as 2C 01 00 00. The cast to unsigned makes the shifts well defined for -1.
	// There is no bounds check, so the offset needs four bytes after it.
	auto with_int = [&](std::size_t at, std::int32_t value) {
		std::vector<std::uint8_t> b = good;
		for (int i = 0; i < 4; i++)
			b[at + (std::size_t)i] = (std::uint8_t)((std::uint32_t)value >> (8 * i));
		return b;
	};
	// the placements' count follows the block types: find it from a file without placements
	population_file_data no_placements = sample_population();
	no_placements.placements.clear();
	no_placements.keysite_objects.clear();
	no_placements.air_defence_sites.clear();
	// With the three later sections empty, the file ends in their three four-byte counts, so the
	// placements' count starts 12 bytes before the end. The block types are the same in the good
	// file, so the offset holds there too, and 4 bytes further on lies the first placement's block
	// type.
	const std::size_t placement_count_at = make_population_file_bytes(no_placements).size() - 12;
	// Offset 0 is the number of block types, 4 the first block's building count and 16 the length
	// of a name. The sample has two block types, so 2 is the first index past the end.
	const struct
	{
		std::vector<std::uint8_t> bytes;
		// A piece of the expected message, which is looked for anywhere in the parser's reason.
		const char *reason;
	} cases[] = {
		{{}, "ends inside"},
		{std::vector<std::uint8_t>(good.begin(), good.end() - 1), "larger than the file"},
		{std::vector<std::uint8_t>(good.begin(), good.begin() + (std::ptrdiff_t)good.size() / 2), ""},
		{with_int(0, -1), "count"},
		{with_int(0, 0x7fffffff), "count"},
		{with_int(4, 0x10000000), "building count"},
		{with_int(16, 300), "name's length"},
		{with_int(placement_count_at + 4, 2), "type is not in the file"},
		{with_int(placement_count_at + 4, -1), "type is not in the file"},
		{[&] { std::vector<std::uint8_t> b = good; b.push_back(0); return b; }(), "follow the last section"},
	};
	for (const auto &c : cases)
	{
		population_file_data d;
		// Starts as null, so the check below proves that the parser set a reason itself.
		const char *error = nullptr;
		SCOPED_TRACE(c.reason);
		EXPECT_FALSE(parse_population_file(c.bytes.data(), c.bytes.size(), &d, &error));
		ASSERT_NE(error, nullptr);
		EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << error;
		// A refusal must not hand back what was read before the bad part. The block types of the
		// good file are read before its placements, so the bad index cases would show them here.
		EXPECT_TRUE(d.block_types.empty() && d.placements.empty());
	}
	// Row 3 is the file whose first count is -1, so adding or moving rows above it changes what is
	// loaded here. The parser's reason has no file name; the loader has to add it.
	const std::string path = write_bytes("campaign/populate.dat", cases[3].bytes);
	EXPECT_FATAL(load_population_file(path.c_str()), "populate.dat");
	EXPECT_FATAL(load_population_file("..\\common\\maps\\map1\\campaign\\nowhere.dat"), "nowhere.dat");
}

TEST_F(PopulationFileTest, CitiesGetTheirBuildingsAndOneIndustrialBlockInTwentyOneAFactory)
{
	paint_all(SIDE_BLUE_FORCE);
	population_file_data d = sample_population();
	d.keysite_objects.clear();
	d.air_defence_sites.clear();
	d.placements = {{0, 1000.0f, 2000.0f}};
	// The x of each industrial block is 3000 plus its number, so a factory's position tells which
	// block it came from.
	for (int i = 0; i < 43; i++)
		d.placements.push_back({1, 3000.0f + (float)i, 2000.0f});
	load_population_file(write_bytes("campaign/populate.dat", make_population_file_bytes(d)).c_str());

	std::vector<std::string> names;
	for (entity *k : keysites(SIDE_BLUE_FORCE, KEYSITE_FACTORY))
		names.push_back(name_of(k));
	std::sort(names.begin(), names.end());
	// Of 43 blocks, numbers 0, 21 and 42 get a factory, which makes three. Counting starts with
	// the first industrial block, and the city placement before it does not take part.
	EXPECT_EQ(names, (std::vector<std::string>{"KEYSITE FACTORY 000", "KEYSITE FACTORY 001", "KEYSITE FACTORY 002"}));
	std::vector<float> factory_x;
	for (entity *k : keysites(SIDE_BLUE_FORCE, KEYSITE_FACTORY))
	{
		vec3d p;
		get_local_entity_vec3d(k, VEC3D_TYPE_POSITION, &p);
		factory_x.push_back(p.x);
		EXPECT_EQ(get_local_entity_int_value(k, INT_TYPE_IN_USE), 1);
	}
	std::sort(factory_x.begin(), factory_x.end());
	// Factory blocks 0, 21 and 42 stand at 3000, 3021 and 3042.
	EXPECT_EQ(factory_x, (std::vector<float>{3000.0f, 3021.0f, 3042.0f}));

	// the city of the first placement, in its sector, with the building that has an object
	vec3d at = {1000.0f, 0.0f, world_z(2000.0f)};
	entity *city = nullptr;
	// A sector's list holds other kinds of entity besides cities, hence the check of the type.
	for (entity *e = get_local_entity_first_child(get_local_sector_entity(&at), LIST_TYPE_SECTOR); e; e = get_local_entity_child_succ(e, LIST_TYPE_SECTOR))
		if (get_local_entity_type(e) == ENTITY_TYPE_CITY)
			city = e;
	ASSERT_NE(city, nullptr);
	EXPECT_EQ(get_local_entity_int_value(city, INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE), OBJECT_3D_GRG_OFFICE2_2X2);
	int buildings = 0;
	for (entity *b = get_local_entity_first_child(city, LIST_TYPE_CITY_BUILDING); b; b = get_local_entity_child_succ(b, LIST_TYPE_CITY_BUILDING))
	{
		buildings++;
		vec3d p;
		get_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &p);
		EXPECT_FLOAT_EQ(p.x, 1010.0f);
		// The file's z runs against the world's, and that goes for a building's offset too: 2000 +
		// 20 in the file is 20 less in the world, while x simply adds up to 1010.
		EXPECT_FLOAT_EQ(p.z, world_z(2000.0f) - 20.0f);
		EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_GRG_OFFICE1_2X2);
	}
	// The block type lists two buildings, and the one with object 0 is left out.
	EXPECT_EQ(buildings, 1);
}

TEST_F(PopulationFileTest, KeysiteObjectsAreNamedAndNumberedByKind)
{
	paint_all(SIDE_RED_FORCE);
	population_file_data d;
	// Two FARPs from different makers and one hangar: the FARPs share a single run of numbers,
	// while the airfield starts its own at 1.
	d.keysite_objects = {{5000.0f, 5000.0f, OBJECT_3D_AMERICAN_FARP01}, {9000.0f, 5000.0f, OBJECT_3D_RUSSIAN_FARP01},
		{20000.0f, 5000.0f, OBJECT_3D_AMERICAN_HANGAR01}};
	load_population_file(write_bytes("campaign/populate.dat", make_population_file_bytes(d)).c_str());
	std::vector<std::string> farps, airfields;
	for (entity *k : keysites(SIDE_RED_FORCE, KEYSITE_FARP))
	{
		farps.push_back(name_of(k));
		// These start out of use, unlike the factories, which are in use from the start.
		EXPECT_EQ(get_local_entity_int_value(k, INT_TYPE_IN_USE), 0);
	}
	for (entity *k : keysites(SIDE_RED_FORCE, KEYSITE_AIRBASE))
		airfields.push_back(name_of(k));
	std::sort(farps.begin(), farps.end());
	EXPECT_EQ(farps, (std::vector<std::string>{"FARP 1", "FARP 2"}));
	EXPECT_EQ(airfields, (std::vector<std::string>{"Airfield 1"}));
	// Checked by plain number. 86 and 87 are neighbours of different kinds, so a border that slips
	// by one is noticed.
	EXPECT_EQ(get_population_keysite_type(86), KEYSITE_FARP);
	EXPECT_EQ(get_population_keysite_type(87), KEYSITE_AIRBASE);
	EXPECT_EQ(get_population_keysite_type(229), KEYSITE_FARP);
	EXPECT_EQ(get_population_keysite_type(242), KEYSITE_AIRBASE);
}

TEST_F(PopulationFileTest, TheCarrierNamesGoOnPastTheirTables)
{
	// The names depend on how many were given out before, so without the reset the first would
	// differ with the tests run earlier.
	reset_population_counters();
	std::vector<std::string> red, blue;
	// The two sides are asked in turn, yet each list starts with its own first name, so the sides
	// do not share a counter.
	for (int i = 0; i < 16; i++)
	{
		red.push_back(get_next_carrier_name(2));
		blue.push_back(get_next_carrier_name(1));
	}
	EXPECT_EQ(red[0], "BODRY");
	// Past the tables the number goes up by one with each name: red has 6 at index 13 and 7 at 14,
	// blue has 9 at 13 and 11 at 15.
	EXPECT_EQ(red[13], "CIS CARRIER 6");
	EXPECT_EQ(red[14], "CIS CARRIER 7");
	EXPECT_EQ(blue[0], "USS TARAWA");
	EXPECT_EQ(blue[13], "USS CARRIER 9");
	EXPECT_EQ(blue[15], "USS CARRIER 11");
	// Sorting puts equal names side by side, where unique can find them. It destroys the order, so
	// the checks by index come first.
	std::sort(red.begin(), red.end());
	EXPECT_EQ(std::unique(red.begin(), red.end()), red.end());
	EXPECT_EQ(get_next_carrier_name(0), "");
}

}  // namespace

namespace {

// A route graph of lines side by side: the main line (black start, then green) and the
// other lines leaving its second point; every line ends at its place.
route_graph lines_graph(const std::vector<std::vector<vec3d>> &lines)
{
	route_graph g;
	// The main line's points take the first indices, and the points of the other lines follow in
	// turn.
	g.points = lines[0];
	for (std::size_t i = 0; i + 1 < lines[0].size(); i++)
		g.segments.insert(g.segments.end(), {(int)i, (int)i + 1});
	// A group is a number of segments and a colour, and it claims the next segments in order, so
	// segments must be added in the order of the groups. A main line of four points has three
	// segments, one black and two green. It needs at least two points.
	g.groups = {{1, 0, 0, 0}, {(int)lines[0].size() - 2, 0, 255, 0}};
	int others = 0;
	for (std::size_t l = 1; l < lines.size(); l++)
	{
		// Going back to point 1 for each line makes it a branch of the main line. In pad_graph the
		// main line has points 0 to 3, and the second pad adds 1-4 and 4-5.
		int previous = 1;
		for (const vec3d &p : lines[l])
		{
			g.points.push_back(p);
			g.segments.insert(g.segments.end(), {previous, (int)g.points.size() - 1});
			previous = (int)g.points.size() - 1;
			others++;
		}
	}
	if (others)
		g.groups.push_back({others, 128, 128, 128});
	return g;
}

// Two pads at (0, 0, 0) and (20, 0, 0): in from +z, out to -z.
route_graph pad_graph(float direction)
{
	// The direction flips z alone. Both graphs run from the far end in to the pad, also the one
	// for take-off, so the loader has to turn that one round.
	return lines_graph({{{0, 80, 600 * direction}, {0, 40, 300 * direction}, {0, 10, 60 * direction}, {0, 0, 0}},
		{{20, 10, 60 * direction}, {20, 0, 0}}});
}

route_graph circuit_graph(void)
{
	// The main line is a square of points 100 away from the centre at (0, 100, 1100), which makes
	// the spread easy to read off in the holding check.
	return lines_graph({{{0, 100, 1000}, {-100, 100, 1100}, {0, 100, 1200}, {100, 100, 1100}}, {{0, 100, 1180}, {100, 100, 1080}}});
}

std::vector<int> waypoint_types(entity *task)
{
	std::vector<int> types;
	for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		types.push_back(get_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE));
	return types;
}

vec3d position_of(entity *e)
{
	vec3d p;
	get_local_entity_vec3d(e, VEC3D_TYPE_POSITION, &p);
	return p;
}

}  // namespace

TEST_F(PopulationFileTest, KeysiteObjectsMakeTheirLandingsFromTheirRouteGraphs)
{
	paint_all(SIDE_BLUE_FORCE);
	// The graphs have to be set before the load, which builds the landings from them. 118 and 119
	// become the helicopter's landing and take-off routes, and 124 and 125 its two holding
	// circuits.
	set_object_3d_route_graphs({{OBJECT_3D_AMERICAN_FARP01, 118, pad_graph(1.0f)}, {OBJECT_3D_AMERICAN_FARP01, 119, pad_graph(-1.0f)},
		{OBJECT_3D_AMERICAN_FARP01, 124, circuit_graph()}, {OBJECT_3D_AMERICAN_FARP01, 125, circuit_graph()},
		// a ground landing route without its take-off route makes no ground landing
		{OBJECT_3D_AMERICAN_FARP01, 120, pad_graph(1.0f)}});
	population_file_data d;
	d.keysite_objects = {{5000.0f, 5000.0f, OBJECT_3D_AMERICAN_FARP01}};
	load_population_file(write_bytes("campaign/populate.dat", make_population_file_bytes(d)).c_str());
	// Dropped before the checks, so what follows reads just what the world kept, and no graph is
	// left over for another test.
	unload_object_3d_route_graphs();

	const std::vector<entity *> farps = keysites(SIDE_BLUE_FORCE, KEYSITE_FARP);
	ASSERT_EQ(farps.size(), 1u);
	const vec3d k = position_of(farps[0]);
	EXPECT_EQ(get_local_entity_int_value(farps[0], INT_TYPE_LANDING_TYPES), 1 << LANDING_HELICOPTER);
	EXPECT_EQ(get_keysite_landing_entity(farps[0], LANDING_GROUND), nullptr);
	entity *landing = get_keysite_landing_entity(farps[0], LANDING_HELICOPTER);
	ASSERT_NE(landing, nullptr);
	// One site for each pad, that is, for each line end in the landing graph.
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 2);

	entity *in = get_landing_route_task(landing, TASK_LANDING);
	// The main line's points in their order, at z 600, 300, 60 and 0 from the keysite. The second
	// becomes the undercarriage waypoint and the last the landed one.
	EXPECT_EQ(waypoint_types(in),
		(std::vector<int>{WAYPOINT_NAVIGATION, WAYPOINT_LOWER_UNDERCARRIAGE, WAYPOINT_NAVIGATION, WAYPOINT_LANDED}));
	entity *landed = get_local_entity_first_child(in, LIST_TYPE_WAYPOINT);
	while (get_local_entity_child_succ(landed, LIST_TYPE_WAYPOINT))
		landed = get_local_entity_child_succ(landed, LIST_TYPE_WAYPOINT);
	EXPECT_FLOAT_EQ(position_of(landed).x, k.x);
	EXPECT_FLOAT_EQ(position_of(landed).z, k.z);
	// the landed waypoint's formation puts the second helicopter on the second pad
	vec3d second;
	// Place 1 of the formation is the second pad's offset from the first, (20, 0, 0) less (0, 0,
	// 0).
	ASSERT_EQ(get_formation_position(get_local_entity_int_value(landed, INT_TYPE_WAYPOINT_FORMATION), 1, &second), 1);
	EXPECT_FLOAT_EQ(second.x, 20.0f);
	EXPECT_FLOAT_EQ(second.z, 0.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(landed, FLOAT_TYPE_RADIUS),
		waypoint_database[WAYPOINT_LANDED].movers[WAYPOINT_MOVER_HELICOPTER].radius);

	entity *out = get_landing_route_task(landing, TASK_TAKEOFF);
	// The take-off graph turned round: it starts on the pad, then goes to z -60, -300 and -600.
	// The undercarriage waypoint is again the second one flown, here at -60.
	EXPECT_EQ(waypoint_types(out),
		(std::vector<int>{WAYPOINT_NAVIGATION, WAYPOINT_RAISE_UNDERCARRIAGE, WAYPOINT_NAVIGATION, WAYPOINT_TAKEN_OFF}));
	entity *first = get_local_entity_first_child(out, LIST_TYPE_WAYPOINT);
	EXPECT_FLOAT_EQ(position_of(first).x, k.x);
	EXPECT_FLOAT_EQ(position_of(first).z, k.z);
	// Three steps on from the first, which is the fourth and last waypoint.
	entity *gone = get_local_entity_child_succ(get_local_entity_child_succ(get_local_entity_child_succ(first, LIST_TYPE_WAYPOINT), LIST_TYPE_WAYPOINT),
		LIST_TYPE_WAYPOINT);
	EXPECT_FLOAT_EQ(position_of(gone).z, k.z - 600.0f);

	// the holding circuit ends with its loop and is spread three times about its centre
	entity *holding = get_landing_route_task(landing, TASK_LANDING_HOLDING);
	EXPECT_EQ(waypoint_types(holding), (std::vector<int>{WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_LOOP}));
	std::vector<float> xs;
	for (entity *wp = get_local_entity_first_child(holding, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		xs.push_back(position_of(wp).x - k.x);
	// The circuit's x values are 0, -100, 0 and 100, and the route takes them from the end: 100,
	// 0, -100, 0. With the centre at x 0, each distance of 100 becomes 400, itself and three times
	// more.
	EXPECT_EQ(xs, (std::vector<float>{400.0f, 0.0f, -400.0f, 0.0f}));
	EXPECT_EQ(waypoint_types(get_landing_route_task(landing, TASK_TAKEOFF_HOLDING)).size(), 4u);
}

TEST_F(PopulationFileTest, KeysiteObjectsWithoutGraphsGetNoLandings)
{
	paint_all(SIDE_BLUE_FORCE);
	// The FARP has a landing route without its take-off route, and the airport has no graph at
	// all. Both keysites are still made, and neither gets a landing.
	set_object_3d_route_graphs({{OBJECT_3D_AMERICAN_FARP01, 118, pad_graph(1.0f)}});
	population_file_data d;
	d.keysite_objects = {{5000.0f, 5000.0f, OBJECT_3D_AMERICAN_FARP01}, {9000.0f, 5000.0f, OBJECT_3D_AMERICAN_AIRPORT01}};
	load_population_file(write_bytes("campaign/populate.dat", make_population_file_bytes(d)).c_str());
	unload_object_3d_route_graphs();
	for (int type : {KEYSITE_FARP, KEYSITE_AIRBASE})
	{
		ASSERT_EQ(keysites(SIDE_BLUE_FORCE, type).size(), 1u);
		entity *k = keysites(SIDE_BLUE_FORCE, type)[0];
		EXPECT_EQ(get_local_entity_int_value(k, INT_TYPE_LANDING_TYPES), 0);
		// The mask above could be zero while a landing entity still hung from the keysite, so the
		// list is checked as well.
		EXPECT_EQ(get_local_entity_first_child(k, LIST_TYPE_LANDING_SITE), nullptr);
	}
}
