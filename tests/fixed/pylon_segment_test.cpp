// Power lines from the utility network and their files, pylon kills and wires, and
// bridge segments' shapes, kills and falls.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/3d/3d_object_names.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/pylon.h"
#include "source/entity/fixed/segment.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"
#include "tests/fixed/fixed_world.h"
#include "tests/support/test_support.h"

namespace {

// The entity list runs from newest to oldest, so inserting at the front turns it into creation
// order. Tests that index the result as first made, second made and so on depend on this.
std::vector<entity *> entities_of(int type)
{
	std::vector<entity *> found;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == type)
			found.insert(found.begin(), en);   // oldest first
	return found;
}

// Writes the lowest byte first, so 500 becomes f4 01 00 00. The value is made unsigned before the
// shift, which lets negative numbers such as -1 come out as four ff bytes.
void put_int(std::vector<unsigned char> &out, int v)
{
	for (int i = 0; i < 4; i++)
		out.push_back((unsigned char)((unsigned)v >> (8 * i)));
}

// Copies the bits instead of converting the value, so a NaN reaches the file unchanged.
void put_float(std::vector<unsigned char> &out, float f)
{
	int v;
	std::memcpy(&v, &f, 4);
	put_int(out, v);
}

// A node file is a count followed by three floats for each node, so two nodes take 4 + 2 * 12 = 28
// bytes.
std::vector<unsigned char> nodes_file(const std::vector<vec3d> &nodes)
{
	std::vector<unsigned char> out;
	put_int(out, (int)nodes.size());
	for (const vec3d &p : nodes)
		put_float(out, p.x), put_float(out, p.y), put_float(out, p.z);
	return out;
}

// A line file with a single line in it: the line count, start node, end node, one more integer,
// the pylon count and then the positions. That is 20 bytes and 12 for each pylon, or 56 for three.
// The node numbers are not checked, so tests can write bad ones.
std::vector<unsigned char> line_file(int start, int end, const std::vector<vec3d> &pylons)
{
	std::vector<unsigned char> out;
	put_int(out, 1);
	put_int(out, start);
	put_int(out, end);
	put_int(out, 0);
	put_int(out, (int)pylons.size());
	for (const vec3d &p : pylons)
		put_float(out, p.x), put_float(out, p.y), put_float(out, p.z);
	return out;
}

// Shape and damage level come from the row of the segment type, while the sub type is the caller's
// choice and has to suit that row. Height 20 and z 3000 are the same for all segments, so only x
// tells them apart.
entity *make_segment(int segment_type, float x, int sub_type)
{
	const segment_type_data &row = get_segment_type_data(segment_type);
	return create_local_entity(ENTITY_TYPE_SEGMENT, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_BRIDGE_SEGMENT_TYPE, segment_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, row.shapes[SEGMENT_SHAPE_INTACT],
		ENTITY_ATTR_INT_VALUE, INT_TYPE_DAMAGE_LEVEL, row.initial_damage_level, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)x, 20.0, 3000.0,
		ENTITY_ATTR_END);
}

}  // namespace

TEST(UtilityNetwork, ReadsSoundFilesAndRefusesDamagedOnes)
{
	const std::vector<unsigned char> nodes = nodes_file({{0, 0, 0}, {1000, 0, 0}});
	utility_network network;
	std::string error;
	ASSERT_TRUE(read_utility_network_nodes(nodes.data(), nodes.size(), &network, &error)) << error;
	const std::vector<unsigned char> lines = line_file(0, 1, {{0, 0, 0}, {500, 0, 0}, {1000, 0, 0}});
	// The nodes have to be read first, into the same network, because the start and end of a line
	// are checked against them.
	ASSERT_TRUE(read_utility_network_lines(lines.data(), lines.size(), &network, &error)) << error;
	ASSERT_EQ(network.lines.size(), 1u);
	EXPECT_EQ(network.lines[0].pylons.size(), 3u);
	EXPECT_EQ(network.lines[0].pylons[1].x, 500.0f);

	std::vector<unsigned char> huge_count = nodes;
	// Byte 3 is the highest of the count, so 2 becomes 0x10000002. At 12 bytes a node that asks
	// for 3221225496 bytes, more than a signed 32-bit size can hold, so the count has to be
	// refused without such a product going wrong.
	huge_count[3] = 0x10;
	std::vector<unsigned char> trailing = nodes;
	trailing.push_back(0);
	std::vector<unsigned char> not_a_number = nodes_file({{0, std::nanf(""), 0}});
	// Two bytes are fewer than the count itself needs.
	const std::vector<unsigned char> short_file = {1, 0};
	struct
	{
		const char *name;
		std::vector<unsigned char> bytes;
		bool nodes;
	} bad[] = {
		{"node count past the file", huge_count, true},
		{"bytes after the nodes", trailing, true},
		{"a position that is no number", not_a_number, true},
		{"shorter than a count", short_file, true},
		{"start node outside", line_file(2, 1, {}), false},
		{"end node negative", line_file(0, -1, {}), false},
		{"pylon count past the file", line_file(0, 1, std::vector<vec3d>(3)), false},
		{"line count past the file", {0xff, 0xff, 0, 0}, false},
		{"line cut short", {1, 0, 0, 0, 0, 0, 0, 0}, false},
	};
	// Row 6 is the line with three pylons. Dropping one byte leaves 35 of the 36 its positions
	// need. The index is tied to the order of the table, so a row added above it means changing
	// this line.
	bad[6].bytes.resize(bad[6].bytes.size() - 1);
	for (const auto &b : bad)
	{
		SCOPED_TRACE(b.name);
		// Each case works on its own copy of the good network. The line cases then have two nodes
		// to be checked against, and a refused read cannot disturb the next case.
		utility_network n = network;
		error.clear();
		const int read = b.nodes ? read_utility_network_nodes(b.bytes.data(), b.bytes.size(), &n, &error)
								 : read_utility_network_lines(b.bytes.data(), b.bytes.size(), &n, &error);
		// A refusal must both return 0 and say why, since the text ends up in the fatal message
		// for the map's files.
		EXPECT_EQ(read, 0);
		EXPECT_FALSE(error.empty());
	}
}

// A map folder on disk, reached through the program's file functions.
struct map_files
{
	// Members are destroyed in reverse order, so the folder guard ends before the temporary folder
	// in which the program was standing.
	temporary_folder root;
	current_folder_guard keep_folder;

	map_files()
	{
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/maps/map1/route"));
		// The tests name the map folder relative to this one, as "..\common". The check is an
		// EXPECT because a fatal assertion of GoogleTest cannot be used in a constructor.
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
	}
	~map_files()
	{
		platform_set_installation_root(nullptr);
		// Paths cached while this root was set must not be found by a later test.
		platform_clear_path_cache();
	}
	void put(const char *name, const std::vector<unsigned char> &bytes)
	{
		// The stream is a temporary and closes at the end of the statement, so the bytes are in
		// the file before the next read.
		std::ofstream(root.file(std::string("common/maps/map1/route/") + name), std::ios::binary)
			.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	}
};

TEST_F(FixedTest, PowerLinesFromTheMapsFilesAndDamagedFilesNamed)
{
	map_files files;
	// The path has backslashes and goes up one level, so the test also covers how the file
	// functions turn it into a path on this platform.
	const char *const folder = "..\\common\\maps\\map1";
	create_pylon_entities_in_map_folder(0, folder);   // no node file: no pylons
	EXPECT_TRUE(entities_of(ENTITY_TYPE_PYLON).empty());

	files.put("utildata.nde", nodes_file({{100, 0, 100}, {100, 0, 1100}}));
	files.put("utildata.wp", line_file(0, 1, {{100, 0, 100}, {100, 0, 600}, {100, 0, 1100}}));
	create_pylon_entities_in_map_folder(2, folder);   // a browse makes none
	EXPECT_TRUE(entities_of(ENTITY_TYPE_PYLON).empty());
	// The same two files made nothing with a first argument of 2; with 1 they give one entity for
	// each of the three positions.
	create_pylon_entities_in_map_folder(1, folder);
	EXPECT_EQ(entities_of(ENTITY_TYPE_PYLON).size(), 3u);

	// The node file still holds two nodes, numbered 0 and 1, so an end node of 2 is the first
	// number out of range.
	files.put("utildata.wp", line_file(0, 2, {}));
	EXPECT_FATAL(create_pylon_entities_in_map_folder(0, folder), "route\\utildata.wp: line 0 names a node outside the node file");
	// The count says 9 but no node follows. The line file is still the bad one from above, so this
	// message also shows that the nodes are read first.
	files.put("utildata.nde", {9, 0, 0, 0});
	EXPECT_FATAL(create_pylon_entities_in_map_folder(0, folder), "route\\utildata.nde: node count does not fit the file");

	// The bad files are still in place, yet the message is about the role: the server check comes
	// before any reading.
	set_comms_model(COMMS_MODEL_CLIENT);
	EXPECT_FATAL(create_pylon_entities_in_map_folder(0, folder), "get_comms_model () == COMMS_MODEL_SERVER");
}

TEST_F(FixedTest, PowerLinesBuildTheirPylonsInFileOrder)
{
	utility_network network;
	network.nodes = {{100, 0, 100}, {100, 0, 1100}, {3000, 0, 3000}, {3000, 0, 4000}};
	// The first line in the file uses the later nodes, so creation order must come from the lines
	// and not from the node numbers. It has one pylon, which makes it start and end at once.
	network.lines.push_back({2, 3, 0, {{3000, 0, 3500}}});
	network.lines.push_back({0, 1, 0, {{100, 0, 100}, {100, 0, 600}, {100, 0, 1100}}});
	create_pylon_lines(&network);
	const std::vector<entity *> pylons = entities_of(ENTITY_TYPE_PYLON);
	ASSERT_EQ(pylons.size(), 4u);

	// one pylon: a start, no successor, turned from the start node to the end node by pi
	EXPECT_EQ(get_local_entity_int_value(pylons[0], INT_TYPE_ENTITY_SUB_TYPE), FIXED_ELECTRICITY_PYLON_START_TERMINATOR);
	EXPECT_EQ(get_local_entity_ptr_value(pylons[0], PTR_TYPE_SUCC), nullptr);
	// Nodes 2 and 3 lie along +z, which is heading 0, and the half turn is added to that.
	EXPECT_NEAR(get_local_entity_float_value(pylons[0], FLOAT_TYPE_HEADING), 3.14159265f, 1e-5f);

	const int sub_types[3] = {FIXED_ELECTRICITY_PYLON_START_TERMINATOR, FIXED_ELECTRICITY_PYLON_STANDARD, FIXED_ELECTRICITY_PYLON_END_TERMINATOR};
	for (int i = 0; i < 3; i++)
	{
		// Entry 0 is the lone pylon of the first line, so the second line starts at entry 1.
		entity *p = pylons[(std::size_t)i + 1];
		EXPECT_EQ(get_local_entity_int_value(p, INT_TYPE_ENTITY_SUB_TYPE), sub_types[i]);
		// The successor is the pylon made just before on the same line: entry 2 points to 1 and
		// entry 3 to 2. Entry 1 has none, although another line's pylon was made before it, so a
		// chain never runs across lines.
		EXPECT_EQ(get_local_entity_ptr_value(p, PTR_TYPE_SUCC), i ? pylons[(std::size_t)i] : nullptr);
		EXPECT_EQ(get_local_entity_int_value(p, INT_TYPE_DAMAGE_LEVEL), 1000);
		EXPECT_EQ(get_local_entity_int_value(p, INT_TYPE_OBJECT_3D_SHAPE), i == 1 ? OBJECT_3D_PYLON : OBJECT_3D_PYLON_TERMINATOR);
	}
	// along +z: heading 0; the last one, with no follower, turned round
	EXPECT_NEAR(get_local_entity_float_value(pylons[1], FLOAT_TYPE_HEADING), 0.0f, 1e-5f);
	EXPECT_NEAR(get_local_entity_float_value(pylons[2], FLOAT_TYPE_HEADING), 0.0f, 1e-5f);
	EXPECT_NEAR(get_local_entity_float_value(pylons[3], FLOAT_TYPE_HEADING), 3.14159265f, 1e-5f);
	EXPECT_EQ(get_local_entity_int_value(pylons[2], INT_TYPE_TASK_TARGET_TYPE), 4096);
}

// A wrong sub type in a local creation is fatal. The next test has the same value arrive from the
// server, where it is refused and counted instead.
TEST_F(FixedTest, PylonSubTypeOutsideThePylonsIsFatal)
{
	EXPECT_FATAL(create_local_entity(ENTITY_TYPE_PYLON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_CITY, ENTITY_ATTR_END),
		"Fixed sub type 4 is not a valid pylon type");
}

TEST_F(FixedTest, AServersSubTypeThatIsNotAPylonsIsRefusedAsItIsRead)
{
	entity *pylon = create_local_entity(ENTITY_TYPE_PYLON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_ELECTRICITY_PYLON_STANDARD,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 500.0, 0.0, 500.0, ENTITY_ATTR_END);
	set_comms_model(COMMS_MODEL_CLIENT);
	set_comms_data_flow(1);   // the server's data being applied
	struct
	{
		int sub_type;
		// What the pylon should hold after the write. The good value stands last because it
		// replaces the standard sub type that the two refused rows expect to find unchanged.
		int kept;
	} cases[] = {{FIXED_CITY, FIXED_ELECTRICITY_PYLON_STANDARD}, {-1, FIXED_ELECTRICITY_PYLON_STANDARD},
		{FIXED_ELECTRICITY_PYLON_END_TERMINATOR, FIXED_ELECTRICITY_PYLON_END_TERMINATOR}};
	for (const auto &c : cases)
	{
		// The error count adds up, so it is cleared for each row to make 0 or 1 the answer for
		// that row alone.
		reset_entity_data_errors();
		set_client_server_entity_int_value(pylon, INT_TYPE_ENTITY_SUB_TYPE, c.sub_type);
		EXPECT_EQ(get_local_entity_int_value(pylon, INT_TYPE_ENTITY_SUB_TYPE), c.kept) << c.sub_type;
		EXPECT_EQ(get_entity_data_error_count(), c.kept == c.sub_type ? 0 : 1) << c.sub_type;
	}
	set_comms_data_flow(0);
	set_comms_model(COMMS_MODEL_SERVER);
}

TEST_F(FixedTest, KilledPylonBecomesAWreckWithACrater)
{
	entity *pylon = create_local_entity(ENTITY_TYPE_PYLON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_ELECTRICITY_PYLON_STANDARD,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 500.0, 0.0, 500.0, ENTITY_ATTR_END);
	// One point of damage level is enough to survive the collision. The pylon dies when a
	// collision finds the level at 0, so setting the level to 0 does not kill it by itself.
	set_local_entity_int_value(pylon, INT_TYPE_DAMAGE_LEVEL, 1);
	notify_local_entity(COLLISION, pylon, nullptr, 1.0);
	EXPECT_EQ(get_local_entity_int_value(pylon, INT_TYPE_ALIVE), 1);
	set_local_entity_int_value(pylon, INT_TYPE_DAMAGE_LEVEL, 0);
	notify_local_entity(COLLISION, pylon, nullptr, 1.0);
	EXPECT_EQ(get_local_entity_int_value(pylon, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(pylon, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_PYLON_DAMAGE);
	const std::vector<entity *> craters = entities_of(ENTITY_TYPE_CRATER);
	ASSERT_EQ(craters.size(), 1u);
	// A pylon's crater lasts 400 seconds, against 600 for the structure type.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(craters[0], FLOAT_TYPE_CRATER_LIFETIME), 400.0f);
}

TEST(Pylon, WireLevelsByRangeAndWireEnds)
{
	// The limit drops at 800, 1600 and 4000, and each of these distances already belongs to the
	// farther band: 799 gives 3 and 800 gives 2. From 4000 on it is 0.
	EXPECT_EQ(get_pylon_wire_level_limit(799.0f), 3);
	EXPECT_EQ(get_pylon_wire_level_limit(800.0f), 2);
	EXPECT_EQ(get_pylon_wire_level_limit(1000.0f), 2);
	EXPECT_EQ(get_pylon_wire_level_limit(1600.0f), 1);
	EXPECT_EQ(get_pylon_wire_level_limit(3999.0f), 1);
	EXPECT_EQ(get_pylon_wire_level_limit(4000.0f), 0);
	const vec3d p = {100, 10, 200};
	// A quarter turn carries the sideways offset of -11.3 from x over to +z, so z becomes 200 +
	// 11.3 = 211.3 while x stays at 100. The height is simply added: 10 + 28.8 = 38.8.
	const vec3d end = get_pylon_wire_point(&p, 1.5707963f, -11.3f, 28.8f);
	EXPECT_NEAR(end.x, 100.0f, 1e-4f);
	EXPECT_NEAR(end.y, 38.8f, 1e-4f);
	EXPECT_NEAR(end.z, 211.3f, 1e-4f);
}

TEST_F(FixedTest, SegmentShapesFollowTheirNeighbours)
{
	entity *a = make_segment(16, 100, FIXED_BRIDGE_SUPPORTED_MID_SECTION);
	entity *b = make_segment(16, 120, FIXED_BRIDGE_SUPPORTED_MID_SECTION);
	entity *c = make_segment(16, 140, FIXED_BRIDGE_SUPPORTED_MID_SECTION);
	const segment_type_data &girder = segment_database[16];
	// The arguments are the segment, the one before it and the one after it.
	EXPECT_EQ(get_segment_3d_shape(b, a, c), girder.shapes[SEGMENT_SHAPE_INTACT]);
	// The neighbour still exists but is dead, and that counts as gone just as a null pointer does
	// below.
	set_local_entity_int_value(a, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(get_segment_3d_shape(b, a, c), girder.shapes[SEGMENT_SHAPE_PREVIOUS_GONE]);
	EXPECT_EQ(get_segment_3d_shape(b, nullptr, nullptr), girder.shapes[SEGMENT_SHAPE_BOTH_GONE]);
	// The same two neighbours the other way round, so the dead one is now the next.
	EXPECT_EQ(get_segment_3d_shape(b, c, a), girder.shapes[SEGMENT_SHAPE_NEXT_GONE]);
	// The segment's own state comes first: once it is dead it shows the destroyed shape, although
	// a is still gone as well.
	set_local_entity_int_value(b, INT_TYPE_ALIVE, 0);
	EXPECT_EQ(get_segment_3d_shape(b, a, c), girder.shapes[SEGMENT_SHAPE_DESTROYED]);
	// stone pieces look the same whatever their neighbours
	entity *stone = make_segment(18, 200, FIXED_BRIDGE_END_SECTION);
	EXPECT_EQ(get_segment_3d_shape(stone, nullptr, nullptr), OBJECT_3D_STONE_BRIDGE_START);
	EXPECT_EQ(get_local_entity_int_value(stone, INT_TYPE_TASK_TARGET_TYPE), 16);
	EXPECT_EQ(get_local_entity_int_value(stone, INT_TYPE_WARHEAD_EFFECTIVE_CLASS), 64);
}

// Unlike a pylon, a killed bridge segment leaves no crater. The second half covers how destroyed
// segments leave the update list.
TEST_F(FixedTest, KilledSegmentMakesNoCraterAndAFallingPieceComesToRest)
{
	entity *deck = make_segment(17, 500, FIXED_BRIDGE_UNSUPPORTED_MID_SECTION);
	set_local_entity_int_value(deck, INT_TYPE_DAMAGE_LEVEL, 0);
	notify_local_entity(COLLISION, deck, nullptr, 1.0);
	EXPECT_EQ(get_local_entity_int_value(deck, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(deck, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_GIRDER_BRIDGE_DECK_DAMAGE_1);
	EXPECT_TRUE(entities_of(ENTITY_TYPE_CRATER).empty());

	// a destroyed unsupported piece on the update list falls until the ground (no
	// terrain here: it stops where it is)
	insert_local_entity_into_parents_child_list(deck, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	set_delta_time(0.5f);
	update_client_server_entity(deck);
	EXPECT_EQ(get_local_entity_parent(deck, LIST_TYPE_UPDATE), nullptr);
	// An end section is not an unsupported piece. It is marked dead directly, without a collision,
	// and put on the update list by hand to see what one update does with it.
	entity *end = make_segment(14, 600, FIXED_BRIDGE_END_SECTION);
	set_local_entity_int_value(end, INT_TYPE_ALIVE, 0);
	insert_local_entity_into_parents_child_list(end, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	vec3d before;
	get_local_entity_vec3d(end, VEC3D_TYPE_POSITION, &before);
	// The step of 0.5 seconds set above still applies, so a piece able to fall would have had time
	// to move.
	update_client_server_entity(end);
	vec3d after;
	get_local_entity_vec3d(end, VEC3D_TYPE_POSITION, &after);
	EXPECT_EQ(after.y, before.y);   // only unsupported pieces fall
	EXPECT_EQ(get_local_entity_parent(end, LIST_TYPE_UPDATE), nullptr);
}
