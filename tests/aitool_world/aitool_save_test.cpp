// The editor's Save and its analysis files: the keysite text for a small world, read
// back by the keysite route loader with the campaign file left as it was, failures kept
// for the next Save, and "bridge.dat" and "ROAD_ERR.TXT" from the networks.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "tests/aitool_world/aitool_world.h"

namespace {

// Reads the file as raw bytes, so that line ends and zero bytes compare exactly. A file that can't
// be opened gives an empty string.
std::string read_text(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// The divider between the text's sections: a new line and 131 slashes. It starts with the line
// break and doesn't end with one, so the text after it brings its own.
const std::string rule = "\n//" + std::string(129, '/');

// Sets up worlds that mix what the population file, the keysite route file and the editor each
// made. Save has to tell them apart, as only the last two belong in the file it writes.
struct AitoolSave : AitoolWorldTest
{
	// The real path of a map file, for reading it behind the editor's back. The code under test
	// gets the same place as folder with backslashes.
	std::string disk(const std::string &name)
	{
		return root.file("common/maps/map1/" + name);
	}

	// A building of its own read from a keysite route file; then placed: a side-1 port
	// with a helicopter landing, a fixed wing landing whose route file the map lacks and
	// a building, and a terrain object. A keysite and a building the population file made
	// are there too.
	void make_small_world(void)
	{
		keysite_route_record kiev{};
		kiev.kind = KEYSITE_ROUTE_RECORD_BUILDING;
		kiev.object = OBJECT_3D_KIEV_CLASS;
		kiev.side = SIDE_RED_FORCE;
		kiev.position = {9000.0f, 0.0f, 9500.0f};
		// This building has to come through the loader: Save writes entities from a keysite route
		// file but leaves out those made directly, like the two below.
		load_keysite_route_file_in_folder(write("campaign/first.dat", write_keysite_route_file_text({kiev})).c_str(), folder.c_str());
		// The one landing route the map has. It gives the port its helicopter landing, and without
		// it that landing would be missing from the text as the fixed wing one is.
		write("route/HC_TARAW.RT", write_route_file_text({{TASK_LANDING, {{WAYPOINT_LANDED, 0, {0, 0, 10}, 0, 5.0f, 10.0f}}}}));

		// This factory and the scenic object after it stand for the population file's entities,
		// and neither may appear in the saved text.
		create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, get_local_force_entity(SIDE_RED_FORCE),
			ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_FACTORY, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_RED_FORCE, ENTITY_ATTR_END);
		create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, OBJECT_3D_AIST_CLASS, ENTITY_ATTR_END);

		editor.mode = AITOOL_MODE_INSERT;
		entity *port = place_keysite(5000.0f, 6000.0f, KEYSITE_PORT);
		// The ASSERT macros need a function returning void and leave only this function, so a test
		// goes on after a failure in here.
		ASSERT_NE(port, nullptr);
		set_local_entity_string(port, STRING_TYPE_KEYSITE_NAME, "North harbour");
		// No route file exists for this landing, so it must end up neither in the text nor on the
		// port that is read back.
		choose_editor_landing(LANDING_FIXED_WING);
		choose_editor_landing(LANDING_HELICOPTER);
		// The editor's heading is in degrees and applies to whatever is placed next.
		editor.heading = 90.0f;
		// Placed while the port is the current keysite, so it becomes one of the port's site
		// objects and not a scenic building.
		ASSERT_NE(place(AITOOL_TYPE_OBJECT_3D, OBJECT_3D_TARAWA, 5100.0f, 5950.0f), nullptr);
		editor.heading = 180.0f;
		ASSERT_NE(place(AITOOL_TYPE_TERRAIN_OBJECT, OBJECT_3D_LCAC, 7000.0f, 8000.0f), nullptr);
		// Save goes by this flag and clears it once the file is written.
		editor.changed.population = 1;
	}
};

TEST_F(AitoolSave, TheKeysiteTextOfASmallWorld)
{
	make_small_world();
	// the entity list holds the newest first
	const std::string expected = rule + "\n:START " + rule +
		"\n\n//Buildings\n:TERRAIN_OBJECT \n:TYPE ENTITY_TYPE_SCENIC \n:OBJECT_NUMBER LCAC \n:HEADING 180.00 "
		"\n:POSITION 7000.00 0.00 8000.00 \n" + rule + "\n//Keysite" + rule +
		"\n:KEYSITE KEYSITE_PORT \n:NAME North harbour\n:SIDE SIDE_BLUE_FORCE \n:POSITION 5000.00 0.00 6000.00 \n" + rule + "\n//\n//LANDING_HELICOPTER\n//" +
		rule + "\n\n:TRAFFIC_ROUTE \n:TYPE LANDING_HELICOPTER \n:COUNT 5 \n:FILENAME HC_TARAW.RT\n" + rule + "\n//Site objects" + rule +
		"\n\n:BUILDING \n:TYPE ENTITY_TYPE_SITE \n:OBJECT_NUMBER TARAWA \n:HEADING 90.00 \n:POSITION 100.00 0.00 -50.00 \n" + rule +
		"\n:KEYSITE_END " + rule +
		"\n\n//Buildings\n:BUILDING \n:TYPE ENTITY_TYPE_SCENIC \n:OBJECT_NUMBER KIEV_CLASS \n:HEADING 0.00 \n:POSITION 9000.00 0.00 9500.00 "
		"\n:SIDE SIDE_RED_FORCE \n" + rule + "\n:END " + rule;
	// Newest first gives the terrain object, the port and then the loaded building. A site
	// object's position is written relative to its keysite: 5100 - 5000 = 100 and 5950 - 6000 =
	// -50. The other positions are the map's own.
	EXPECT_EQ(make_editor_campaign_text(), expected);
}

TEST_F(AitoolSave, SaveWritesTheKeysiteRouteFileTheCampaignNamesAndTheLoaderReadsItBack)
{
	make_small_world();
	// Save may write only the file named for keysites, so this text must come back byte for byte.
	const std::string campaign = ":TITLE a campaign of its own\n:END\n";
	write("campaign/test.cmp", campaign);
	set_campaign_file_names(folder.c_str(), nullptr, nullptr, "campaign\\keysite.dat");

	save_editor_campaign();
	EXPECT_EQ(editor.changed.population, 0);
	EXPECT_EQ(read_text(disk("campaign/test.cmp")), campaign);
	// The text is made anew after the save, so a match also shows that saving left the world as it
	// was.
	EXPECT_EQ(read_text(disk("campaign/keysite.dat")), make_editor_campaign_text());

	// the world emptied of what the file holds, then read back from it
	for (entity *en = get_local_entity_list(); en;)
	{
		entity *next = get_local_entity_succ(en);
		const int type = get_local_entity_type(en);
		// The population file's factory and scenic object go as well, so whatever is counted below
		// can only have come from the file.
		if (type == ENTITY_TYPE_KEYSITE || type == ENTITY_TYPE_SCENIC)
		{
			destroy_local_entity_family(en);
			// Destroying a family can take the next entity in the list with it, so the walk starts
			// again from the head. It ends because each restart follows a removal.
			next = get_local_entity_list();
		}
		en = next;
	}
	load_keysite_route_file_in_folder((folder + "\\campaign\\keysite.dat").c_str(), folder.c_str());
	entity *port = get_local_entity_first_child(get_local_force_entity(SIDE_BLUE_FORCE), LIST_TYPE_KEYSITE_FORCE);
	ASSERT_NE(port, nullptr);
	EXPECT_STREQ(get_local_entity_string(port, STRING_TYPE_KEYSITE_NAME), "North harbour");
	EXPECT_EQ(get_local_entity_int_value(port, INT_TYPE_ENTITY_SUB_TYPE), KEYSITE_PORT);
	entity *landing = get_keysite_landing_entity(port, LANDING_HELICOPTER);
	ASSERT_NE(landing, nullptr);
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 5);
	// The file holds just the route's file name; the waypoints show that the loader went on to
	// read that route.
	EXPECT_NE(get_landing_route_first_waypoint(landing, TASK_LANDING), nullptr);
	entity *site = get_local_entity_first_child(get_local_entity_first_child(port, LIST_TYPE_GROUP), LIST_TYPE_MEMBER);
	ASSERT_NE(site, nullptr);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_TARAWA);
	// The relative 100.00 and -50.00 are added back to the port's position.
	EXPECT_FLOAT_EQ(entity_position(site).x, 5100.0f);
	EXPECT_FLOAT_EQ(entity_position(site).z, 5950.0f);
	EXPECT_EQ(get_keysite_landing_entity(port, LANDING_FIXED_WING), nullptr);
	int scenic = 0, keysites = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		keysites += get_local_entity_type(en) == ENTITY_TYPE_KEYSITE;
		if (get_local_entity_type(en) == ENTITY_TYPE_SCENIC)
		{
			scenic++;
			// The terrain object is in the file too, but this loader doesn't make it, so the one
			// scenic entity is the loaded building. make_editor_terrain_objects makes the others,
			// as the next test shows.
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_KIEV_CLASS);
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), SIDE_RED_FORCE);
		}
	}
	EXPECT_EQ(scenic, 1);
	// Only the port: the factory was destroyed above and had not been written.
	EXPECT_EQ(keysites, 1);
}

// What the keysite route file made, and what the editor placed, destroyed: the world as
// the population file alone leaves it.
void destroy_keysite_route_entities(void)
{
	for (entity *en = get_local_entity_list(); en;)
	{
		entity *next = get_local_entity_succ(en);
		// A keysite of the population file doesn't count as written, even with an added building
		// on it. The next test relies on that, keeping its group pointer across this call.
		if (is_editor_entity_written(en))
		{
			destroy_local_entity_family(en);
			// As in the test above, the successor may have gone with the family, so the walk
			// starts over.
			next = get_local_entity_list();
		}
		en = next;
	}
}

int count_entities(int type)
{
	int n = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		n += get_local_entity_type(en) == type;
	return n;
}

TEST_F(AitoolSave, ATerrainObjectAndABuildingOnAPopulationKeysiteSurviveEverySave)
{
	// the population file's factory, with a building of its own
	entity *factory = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE,
		get_local_force_entity(SIDE_RED_FORCE), ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_FACTORY, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_SIDE, SIDE_RED_FORCE, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 0.0, 4000.0, ENTITY_ATTR_STRING,
		STRING_TYPE_KEYSITE_NAME, "KEYSITE FACTORY 000", ENTITY_ATTR_END);
	// The keysite makes its building group itself when it is created.
	entity *group = get_local_entity_first_child(factory, LIST_TYPE_GROUP);
	ASSERT_NE(group, nullptr);
	create_local_entity(ENTITY_TYPE_SITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE,
		OBJECT_3D_KIEV_CLASS, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3010.0, 0.0, 4010.0, ENTITY_ATTR_END);
	// A file with nothing in it, loaded first so that the editor starts as it does on a campaign
	// without keysite entries.
	write("campaign/keysite.dat", ":START\n:END\n");
	set_campaign_file_names(folder.c_str(), nullptr, nullptr, "campaign\\keysite.dat");
	load_keysite_route_file_in_folder((folder + "\\campaign\\keysite.dat").c_str(), folder.c_str());

	editor.mode = AITOOL_MODE_INSERT;
	// The placed building joins the current keysite, here one the editor didn't make.
	editor.current_keysite = factory;
	ASSERT_NE(place(AITOOL_TYPE_OBJECT_3D, OBJECT_3D_TARAWA, 3100.0f, 3900.0f), nullptr);
	editor.heading = 180.0f;
	ASSERT_NE(place(AITOOL_TYPE_TERRAIN_OBJECT, OBJECT_3D_LCAC, 7000.0f, 8000.0f), nullptr);
	editor.changed.population = 1;
	save_editor_campaign();
	ASSERT_EQ(editor.changed.population, 0);
	// Kept as the reference: every later load and save must give these same bytes.
	const std::string first = read_text(disk("campaign/keysite.dat"));
	// the factory's block holds the added building only, and no traffic routes
	EXPECT_NE(first.find(":KEYSITE KEYSITE_FACTORY \n:NAME KEYSITE FACTORY 000\n"), std::string::npos) << first;
	EXPECT_NE(first.find(":OBJECT_NUMBER TARAWA "), std::string::npos) << first;
	// The factory's own building comes back with the population file. Writing it here as well
	// would put a second one on the factory at each load.
	EXPECT_EQ(first.find(":OBJECT_NUMBER KIEV_CLASS "), std::string::npos) << first;
	EXPECT_EQ(first.find(":TRAFFIC_ROUTE"), std::string::npos) << first;

	// two loads and saves more, each as the editor opens the campaign
	for (int round = 0; round < 2; round++)
	{
		destroy_keysite_route_entities();
		// Nothing scenic may be left, or the terrain object counted later could be the old one.
		ASSERT_EQ(count_entities(ENTITY_TYPE_SCENIC), 0);
		load_keysite_route_file_in_folder((folder + "\\campaign\\keysite.dat").c_str(), folder.c_str());
		// Needs the keysite route file read first, as the loader keeps the terrain objects'
		// entries and leaves making them to this call.
		make_editor_terrain_objects();

		// The file's factory block has to find the factory already there and add to it, not make a
		// second keysite.
		EXPECT_EQ(count_entities(ENTITY_TYPE_KEYSITE), 1);
		// The population's building and the added one. Were either made twice, there would be
		// three.
		EXPECT_EQ(count_entities(ENTITY_TYPE_SITE), 2);
		int on_factory = 0;
		for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			on_factory += get_local_entity_int_value(m, INT_TYPE_OBJECT_3D_SHAPE) == OBJECT_3D_TARAWA;
		EXPECT_EQ(on_factory, 1);
		entity *terrain_object = nullptr;
		for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
			if (get_local_entity_type(en) == ENTITY_TYPE_SCENIC)
				terrain_object = en;
		ASSERT_NE(terrain_object, nullptr);
		// The sub type sets a terrain object apart from an ordinary scenic building, and the next
		// save needs it to write the right kind of entry.
		EXPECT_EQ(get_local_entity_int_value(terrain_object, INT_TYPE_ENTITY_SUB_TYPE), FIXED_TERRAIN_OBJECT);
		EXPECT_EQ(get_local_entity_int_value(terrain_object, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_LCAC);
		EXPECT_FLOAT_EQ(entity_position(terrain_object).x, 7000.0f);
		// The file has degrees and the entity radians: 180.00 comes back as pi.
		EXPECT_NEAR(get_local_entity_float_value(terrain_object, FLOAT_TYPE_HEADING), 3.14159265f, 1e-4f);

		editor.changed.population = 1;
		save_editor_campaign();
		// Equal bytes after each round mean that nothing is lost, doubled or moved, however often
		// the campaign is opened and saved.
		EXPECT_EQ(read_text(disk("campaign/keysite.dat")), first);
	}
}

TEST_F(AitoolSave, PaintedSectorsAreSavedAndReadBackByTheCampaign)
{
	auto side_at = [](int x, int z) { return get_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE); };
	// One side everywhere, so that the painted sector is the only one that differs.
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	const float side = (float)world_sector_side;
	// The middle of sector (2, 1): a position divided by the sector's side and cut to a whole
	// number gives its index.
	paint_editor_sector(2.5f * side, 1.5f * side, 0);
	ASSERT_EQ(side_at(2, 1), SIDE_RED_FORCE);
	editor.changed.sectors = 1;

	// a zone's file of another grid is kept, and so is the flag
	write("campaign/sector.dat", std::string(8, '\0'));
	save_editor_campaign();
	EXPECT_EQ(editor.changed.sectors, 1);
	EXPECT_EQ(read_text(disk("campaign/sector.dat")), std::string(8, '\0'));

	// With the odd file gone, the flag kept by the failed save is enough for the next one to write
	// the sectors.
	ASSERT_EQ(delete_file((folder + "\\campaign\\sector.dat").c_str()), 1);
	save_editor_campaign();
	EXPECT_EQ(editor.changed.sectors, 0);
	// Turned back in memory, so the red side can only come from the file.
	set_local_entity_int_value(get_local_raw_sector_entity(2, 1), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	// The name is in capitals here and in small letters on the disk; the loader must find it all
	// the same.
	load_campaign_sector_sides(folder.c_str(), "CAMPAIGN\\SECTOR.DAT");
	EXPECT_EQ(side_at(2, 1), SIDE_RED_FORCE);
	// The mirror image of the painted sector, which would be red if x and z were swapped on
	// writing or reading.
	EXPECT_EQ(side_at(1, 2), SIDE_BLUE_FORCE);
}

TEST_F(AitoolSave, AFileThatCannotBeWrittenKeepsItsFlagForTheNextSave)
{
	make_small_world();
	set_campaign_file_names(folder.c_str(), nullptr, nullptr, "no such folder\\keysite.dat");
	// The folder doesn't exist, so the write fails. The flag must stay up, or the changes would be
	// dropped without a word.
	save_editor_campaign();
	EXPECT_EQ(editor.changed.population, 1);

	// without a keysite route file named, nothing is written either
	set_campaign_file_names(folder.c_str(), nullptr, nullptr, nullptr);
	save_editor_campaign();
	EXPECT_EQ(editor.changed.population, 1);

	set_campaign_file_names(folder.c_str(), nullptr, nullptr, "campaign\\keysite.dat");
	// The flag was never raised again by the test, so this save works from what the two failed
	// ones left.
	save_editor_campaign();
	EXPECT_EQ(editor.changed.population, 0);
	EXPECT_FALSE(read_text(disk("campaign/keysite.dat")).empty());
}

TEST_F(AitoolSave, SaveWritesTheChangedNetworksOnly)
{
	road_network.nodes.resize(2);
	road_network.positions = {{1000, 0, 1000}, {2000, 0, 1000}};
	for (int i = 0; i < 2; i++)
		set_route_node_fields(&road_network.nodes[(std::size_t)i], i, 0);
	// The edit itself marks the road network as changed; the test doesn't touch that flag.
	add_editor_route_link(&road_network, 0, 1);
	editor.changed.sea = 0;
	save_editor_campaign();
	EXPECT_EQ(editor.changed.road, 0);
	EXPECT_TRUE(std::filesystem::exists(disk("route/roaddata.dat")));
	// The sea flag is down, so no sea file may appear.
	EXPECT_FALSE(std::filesystem::exists(disk("route/seadata.dat")));

	// The network is dropped from memory first, so the nodes and the link counted below come from
	// the saved file.
	free_road_network();
	load_road_network();
	ASSERT_EQ(road_network.nodes.size(), 2u);
	EXPECT_EQ(get_route_node_link_count(&road_network.nodes[0]), 1);
}

struct AitoolFiles : AitoolWorldTest
{
	// Takes the link point records as they are and makes no links between the nodes. The bridge
	// writer finds its crossings from the records alone.
	void make_network(route_network *network, const std::vector<vec3d> &positions, const std::vector<route_link_points> &records)
	{
		network->nodes.resize(positions.size());
		for (std::size_t i = 0; i < positions.size(); i++)
			set_route_node_fields(&network->nodes[i], (int)i, 0);
		network->positions = positions;
		network->link_points = records;
		network->loaded = 1;
	}
};

TEST_F(AitoolFiles, ARoadCrossingARiverTwiceGivesTwoBridgesTheBridgeLoaderReads)
{
	// the river runs north through the second column of sectors (x 2048 to 4096)
	load_terrain({{TERRAIN_TYPE_LAND, TERRAIN_TYPE_RIVER, TERRAIN_TYPE_LAND, TERRAIN_TYPE_RESERVOIR},
		{TERRAIN_TYPE_TRACK, TERRAIN_TYPE_RIVER, TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND}});
	// and a second river through the reservoir, which only the second road crosses
	make_network(&river_network, {{3072, 0, 100}, {3072, 0, 4000}, {6000, 0, 1000}, {8000, 0, 1000}},
		{{0, 1, TERRAIN_TYPE_RIVER, 2, {{3072, 0, 1000}, {3072, 0, 3000}}}, {2, 3, TERRAIN_TYPE_RIVER, 2, {{6500, 0, 1000}, {7500, 0, 1000}}}});
	// the road goes over and back, its points holding one that repeats
	make_network(&road_network, {{1000, 0, 500}, {1000, 0, 2500}, {7000, 0, 100}, {7000, 0, 1900}},
		{{0, 1, 0, 3, {{4500, 0, 700}, {4500, 0, 700}, {1500, 0, 1200}}}, {2, 3, 0, 2, {{7200, 0, 600}, {6800, 0, 1500}}}});
	// The first road goes east over the river to x 4500 and back west to 1500, which makes two
	// crossings. Its repeated point is a leg of no length and must add none. The second road
	// crosses its river on reservoir ground, and no bridge comes of it.
	ASSERT_EQ(write_bridge_file(), 1);

	const std::string bytes = read_text(root.file("common/maps/map1/route/bridge.dat"));
	std::vector<bridge_file_record> records;
	std::string error;
	// Read with the bridge loader's own reader, so the layout is checked as well as the contents.
	ASSERT_EQ(read_bridge_file((const unsigned char *)bytes.data(), bytes.size(), &records, &error), 1) << error;
	ASSERT_EQ(records.size(), 2u);
	// Both bridges belong to the road between nodes 0 and 1. Their ends may come in either order,
	// as one is crossed eastwards and the other westwards, so each end is accepted on either bank,
	// up to 18 m west or 19 m east of the river's sector.
	for (const bridge_file_record &r : records)
	{
		EXPECT_EQ(r.start_node, 0);
		EXPECT_EQ(r.end_node, 1);
		EXPECT_GE(r.bridge_type, 0);
		EXPECT_LT(r.bridge_type, NUM_ENTITY_SUB_TYPE_BRIDGES);
		// each end stands on the bank, just past the river's sector
		for (const vec3d *end : {&r.start, &r.end})
			EXPECT_TRUE((end->x >= 2030.0f && end->x <= 2048.0f) || (end->x >= 4096.0f && end->x <= 4115.0f)) << end->x;
	}

	// the loader makes them
	install_route_network_functions();
	// The files just written are loaded by way of the map's folder, and each record must become an
	// entity.
	load_bridges_in_folder(0, folder.c_str());
	int bridges = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		bridges += get_local_entity_type(en) == ENTITY_TYPE_BRIDGE;
	EXPECT_EQ(bridges, 2);

	// "ROAD_ERR.TXT": the nodes and points off road terrain, the track not among them
	ASSERT_EQ(write_road_error_file(), 1);
	// The node at z 500 stands on land and is listed. The one at z 2500 is in the second row, on a
	// track, which counts as road terrain. Points between the nodes are listed as SUB-NODE.
	const std::string errors = read_text(root.file("common/maps/map1/ROAD_ERR.TXT"));
	EXPECT_NE(errors.find("NODE : 1000.000000, 500.000000 over "), std::string::npos) << errors;
	EXPECT_EQ(errors.find("NODE : 1000.000000, 2500.000000"), std::string::npos) << errors;
	EXPECT_NE(errors.find("SUB-NODE : 4500.000000, 700.000000 over "), std::string::npos) << errors;
}

TEST_F(AitoolFiles, EmptyNetworksGiveAnEmptyBridgeFileAndNoRoadErrors)
{
	load_terrain({{TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND, TERRAIN_TYPE_LAND}});
	ASSERT_EQ(write_bridge_file(), 1);
	// A file without bridges isn't empty: it still holds four zero bytes.
	EXPECT_EQ(read_text(root.file("common/maps/map1/route/bridge.dat")), std::string(4, '\0'));
	ASSERT_EQ(write_road_error_file(), 1);
	// read_text gives the same for a missing file, so the writer's result is checked first.
	EXPECT_EQ(read_text(root.file("common/maps/map1/ROAD_ERR.TXT")), "");
}

TEST_F(AitoolFiles, TheFlattenMaskCoversEachObjectsTurnedBoxOnePixelEach128Metres)
{
	object_3d_bounds &box = objects_3d_scene_database[OBJECT_3D_TARAWA].bounding_box;
	// The bounds sit in a database shared by all tests, so they are kept here and put back below.
	// The values used instead make the object 200 m along x and 100 m along z.
	const object_3d_bounds kept = box;
	box = {-100.0f, 100.0f, 0.0f, 10.0f, -50.0f, 50.0f};
	create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, OBJECT_3D_TARAWA, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, 1000.0, 0.0, 2000.0, ENTITY_ATTR_END);
	// turned a quarter: 100 m across, 200 m along z
	create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, OBJECT_3D_TARAWA, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, 3000.0, 0.0, 1000.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, 1.5707963267948966, ENTITY_ATTR_END);
	// a keysite without an object marks nothing
	create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, get_local_force_entity(SIDE_RED_FORCE),
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_RED_FORCE, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 5000.0, 0.0, 5000.0, ENTITY_ATTR_END);
	int width = 0, height = 0;
	const std::vector<std::uint8_t> mask = make_flatten_mask(&width, &height);
	// Put back before the first check, since a failed ASSERT would leave the test with the altered
	// box still in place.
	box = kept;
	// One pixel for each 128 m of the map, rounded to the nearest whole number.
	EXPECT_EQ(width, (int)(maximum_map_x / 128.0f + 0.5f));
	EXPECT_EQ(height, (int)(maximum_map_z / 128.0f + 0.5f));
	ASSERT_EQ(mask.size(), (std::size_t)width * (std::size_t)height);
	std::vector<std::pair<int, int>> marked;
	for (int row = 0; row < height; row++)
		for (int column = 0; column < width; column++)
			if (mask[(std::size_t)row * (std::size_t)width + (std::size_t)column])
			{
				EXPECT_EQ(mask[(std::size_t)row * (std::size_t)width + (std::size_t)column], 255);
				// The mask's first row is the top of the picture, the map's far z, so rows are
				// turned over to count from z 0.
				marked.push_back({column, height - 1 - row});
			}
	// x 900 to 1100, z 1950 to 2050; then x 2950 to 3050, z 900 to 1100 (rows from the bottom)
	const std::vector<std::pair<int, int>> expected = {{23, 7}, {23, 8}, {7, 15}, {8, 15}, {7, 16}, {8, 16}};
	// A box marks every pixel it touches: 900 / 128 = 7.03 and 1100 / 128 = 8.59 give columns 7
	// and 8, and 1950 to 2050 gives rows 15 and 16. The turned box lies within column 23 and
	// covers rows 7 and 8. Both lists are sorted, as only the set of pixels matters.
	std::vector<std::pair<int, int>> sorted = marked, wanted = expected;
	std::sort(sorted.begin(), sorted.end());
	std::sort(wanted.begin(), wanted.end());
	EXPECT_EQ(sorted, wanted);

	std::filesystem::create_directories(root.file("common/maps/map1/graphics"));
	// The folder was made without the platform layer, whose path cache may still hold the map as
	// it was before.
	platform_clear_path_cache();
	write_flatten_mask();
	// A Photoshop file starts with these four letters. Were the file missing, the text would be
	// empty and the check would fail without throwing.
	EXPECT_EQ(read_text(root.file("common/maps/map1/graphics/flatten.psd")).substr(0, 4), "8BPS");
}

TEST_F(AitoolFiles, AFolderThatCannotBeWrittenIsReportedNotFatal)
{
	// The lambda captures nothing, so it can stand in for the plain function pointer. The folder
	// it names doesn't exist, so both writers have to return 0 and let the program go on.
	sessions.get_session_map_directory = [] { return "..\\common\\maps\\nowhere"; };
	set_front_end_session_functions(&sessions);
	EXPECT_EQ(write_bridge_file(), 0);
	EXPECT_EQ(write_road_error_file(), 0);
}

}  // namespace
