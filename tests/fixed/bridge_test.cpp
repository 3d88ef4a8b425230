// Bridges: the deck's layout, the choice of type, the bridge file and its reader, the
// bridges made from a map's file, and a destroyed segment closing the road and bringing
// the unsupported sections beside it down.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/segment.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/global/comms_model.h"
#include "tests/fixed/fixed_world.h"
#include "tests/support/test_support.h"

namespace {

struct BridgeTest : FixedTest
{
	void SetUp() override
	{
		register_entity_type_master(overload_bridge_functions, overload_bridge_message_responses);
		initialise_bridge_type_database();
		FixedTest::SetUp();
	}
	void TearDown() override
	{
		FixedTest::TearDown();
		install_route_network_access(nullptr);
		deinitialise_bridge_type_database();
	}
};

std::vector<entity *> segments_of(entity *bridge)
{
	std::vector<entity *> out;
	for (entity *s = get_local_entity_first_child(bridge, LIST_TYPE_SEGMENT); s; s = get_local_entity_child_succ(s, LIST_TYPE_SEGMENT))
		out.push_back(s);
	return out;
}

vec3d position_of(entity *en)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return p;
}

// A road of one link between nodes 3 and 4 whose status the bridge can read and set.
int link_status = 1;
int link_status_sets = 0;

const route_network_access_functions test_road = {
	[](int) { return 10; }, [](int, int) { return 0.0f; }, [](int, int, int) {}, [](int, int, int) {},
	[](int, int, int *) { return 0; }, [](int, const vec3d *, float) { return -1; }, [](int, int, int, vec3d *) { return 0; },
	[](int a, int b) { return (a == 3 && b == 4) ? link_status : -1; },
	[](int a, int b, int status) {
		if (a != 3 || b != 4)
			return 0;
		link_status = status;
		link_status_sets++;
		return 1;
	}};

void run_updates(int frames)
{
	set_delta_time(0.5f);
	for (int f = 0; f < frames; f++)
	{
		std::vector<entity *> updated;
		for (entity *en = get_local_entity_first_child(get_update_entity(), LIST_TYPE_UPDATE); en;
			 en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
			updated.push_back(en);
		for (entity *en : updated)
			update_client_server_entity(en);
	}
	set_delta_time(0.0f);
}

}  // namespace

TEST_F(BridgeTest, TheDeckRepeatsItsPatternUntilTheGapIsCoveredAndIsCentred)
{
	struct row
	{
		int type;
		float span;
		int repeats;
		float length;
	} rows[] = {
		{STONE_BRIDGE, 15.0f, 1, 20.0f},       // the ends (5 + 5) leave 5: one 10 m pattern
		{STONE_BRIDGE, 40.0f, 4, 50.0f},       // exactly 3 patterns between the ends: 4
		{STONE_BRIDGE, 8.0f, 0, 10.0f},        // shorter than its ends: they meet
		{BOAT_BRIDGE, 100.0f, 2, 140.0f},      // ends 20 + 20, pattern 60
		{SUSPENSION_BRIDGE, 300.0f, 2, 410.0f},
	};
	for (const row &r : rows)
	{
		const vec3d start = {1000.0f, 50.0f, 1000.0f}, end = {1000.0f + r.span, 50.0f, 1000.0f};
		vec3d deck_start, deck_end;
		int repeats = -1;
		EXPECT_FLOAT_EQ(get_bridge_dimensions(&start, &end, r.type, &deck_start, &deck_end, &repeats), r.length) << r.type << " " << r.span;
		EXPECT_EQ(repeats, r.repeats) << r.type << " " << r.span;
		EXPECT_NEAR((deck_start.x + deck_end.x) * 0.5f, 1000.0f + r.span * 0.5f, 1e-3f);
		EXPECT_NEAR(deck_end.x - deck_start.x, r.length, 1e-3f);
	}
}

TEST_F(BridgeTest, TheTypeChosenFitsLengthHeightAndSlopeAndIsNearestTheSpan)
{
	struct row
	{
		vec3d end;
		float height_range;
		int type;
	} rows[] = {
		{{0, 200, 50}, 0.0f, CONCRETE_WIDE_BRIDGE},    // steep: wide (210 m) is nearer the span than girder (250 m)
		{{0, 30, 30}, 25.0f, GIRDER_BRIDGE},           // nothing fits a steep short span between high banks
		{{1000, 0, 0}, 5.0f, CONCRETE_ARCH_BRIDGE},    // long and low: never the causeway
		{{100, 0, 0}, 50.0f, SUSPENSION_BRIDGE},       // high banks
		{{40, 0, 0}, 15.0f, STONE_BRIDGE},
	};
	const vec3d start = {0, 0, 0};
	for (const row &r : rows)
		EXPECT_EQ(get_bridge_type(&start, &r.end, r.height_range), r.type) << r.end.x << " " << r.end.y << " " << r.end.z;
}

TEST_F(BridgeTest, TheFileReaderRefusesCountsTypesNodesAndNumbersItCannotUse)
{
	const std::vector<bridge_file_record> two = {{{1000, 20, 1000}, {1080, 22, 1000}, 3, 4, STONE_BRIDGE, 6.5f},
		{{5000, 5, 2000}, {5000, 5, 2400}, 7, 9, SUSPENSION_BRIDGE, 30.0f}};
	const std::vector<std::uint8_t> good = encode_bridge_file(two);
	ASSERT_EQ(good.size(), 84u);
	std::vector<bridge_file_record> read;
	std::string error;
	ASSERT_EQ(read_bridge_file(good.data(), good.size(), &read, &error), 1);
	ASSERT_EQ(read.size(), 2u);
	EXPECT_EQ(read[1].bridge_type, SUSPENSION_BRIDGE);
	EXPECT_EQ(read[0].end_node, 4);
	EXPECT_FLOAT_EQ(read[0].end.x, 1080.0f);
	EXPECT_FLOAT_EQ(read[1].terrain_clearance, 30.0f);

	auto damaged = [&](std::size_t offset, std::uint32_t value) {
		std::vector<std::uint8_t> b = good;
		for (int i = 0; i < 4; i++)
			b[offset + (std::size_t)i] = (std::uint8_t)(value >> (8 * i));
		return b;
	};
	std::uint32_t nan;
	const float quiet_nan = std::numeric_limits<float>::quiet_NaN();
	std::memcpy(&nan, &quiet_nan, 4);
	const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
	struct row
	{
		std::vector<std::uint8_t> bytes;
		const char *reason;
	} rows[] = {
		{{1, 0}, "shorter than its count"},
		{truncated, "a count of 2 bridges in 83 bytes"},
		{damaged(0, 3), "a count of 3 bridges"},
		{damaged(0, 0xffffffffu), "a count of -1"},
		{damaged(4 + 40 + 32, 7), "bridge 1: type 7"},
		{damaged(4 + 24, 0xfffffffeu), "bridge 0: a negative road node"},
		{damaged(4 + 40 + 4, nan), "bridge 1: a position or clearance that is not a number"},
	};
	for (const row &r : rows)
	{
		error.clear();
		EXPECT_EQ(read_bridge_file(r.bytes.data(), r.bytes.size(), &read, &error), 0) << r.reason;
		EXPECT_NE(error.find(r.reason), std::string::npos) << error;
		EXPECT_TRUE(read.empty());
	}
	const std::vector<std::uint8_t> none = encode_bridge_file({});
	EXPECT_EQ(read_bridge_file(none.data(), none.size(), &read, &error), 1);
	EXPECT_TRUE(read.empty());
}

// A map folder on disk, reached through the program's file functions.
struct bridge_map
{
	temporary_folder root;
	current_folder_guard keep_folder;

	bridge_map()
	{
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/maps/map1/route"));
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
	}
	~bridge_map()
	{
		platform_set_installation_root(nullptr);
		platform_clear_path_cache();
	}
	void put(const std::vector<std::uint8_t> &bytes)
	{
		std::ofstream(root.file("common/maps/map1/route/bridge.dat"), std::ios::binary)
			.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	}
};

TEST_F(BridgeTest, BridgesComeFromTheMapsFileAsChainsOfSegmentsAlongTheSpan)
{
	bridge_map map;
	const char *const folder = "..\\common\\maps\\map1";
	auto bridges = [] {
		int n = 0;
		for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
			n += en->type == ENTITY_TYPE_BRIDGE;
		return n;
	};
	load_bridges_in_folder(0, folder);   // no file: a map without bridges
	EXPECT_EQ(bridges(), 0);

	// a stone bridge of 4 patterns rising 3 m over 40 m, 6 m above the river
	map.put(encode_bridge_file({{{1000, 20, 1000}, {1000, 23, 1040}, 3, 4, STONE_BRIDGE, 6.0f}}));
	load_bridges_in_folder(2, folder);   // the second join transfer makes none
	EXPECT_EQ(bridges(), 0);
	load_bridges_in_folder(0, folder);
	ASSERT_EQ(bridges(), 1);
	entity *bridge = nullptr;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == ENTITY_TYPE_BRIDGE)
			bridge = en;
	EXPECT_EQ(get_local_entity_int_value(bridge, INT_TYPE_ENTITY_SUB_TYPE), STONE_BRIDGE);
	EXPECT_EQ(get_local_entity_int_value(bridge, INT_TYPE_START_NODE), 3);
	EXPECT_EQ(get_local_entity_int_value(bridge, INT_TYPE_END_NODE), 4);
	EXPECT_NEAR(get_local_entity_float_value(bridge, FLOAT_TYPE_SCALE), 6.0f / 500.0f, 1e-6f);
	EXPECT_NEAR(get_local_entity_float_value(bridge, FLOAT_TYPE_PITCH), std::asin(3.0f / std::sqrt(1609.0f)), 1e-5f);

	const std::vector<entity *> segments = segments_of(bridge);
	ASSERT_EQ(segments.size(), 6u);   // an end, 4 middles, an end
	EXPECT_EQ(get_local_entity_int_value(segments.front(), INT_TYPE_BRIDGE_SEGMENT_TYPE), 18);
	EXPECT_EQ(get_local_entity_int_value(segments.back(), INT_TYPE_BRIDGE_SEGMENT_TYPE), 19);
	for (std::size_t i = 0; i < segments.size(); i++)
	{
		const int expected_sub_type = (i == 0 || i + 1 == segments.size()) ? FIXED_BRIDGE_END_SECTION : FIXED_BRIDGE_SUPPORTED_MID_SECTION;
		EXPECT_EQ(get_local_entity_int_value(segments[i], INT_TYPE_ENTITY_SUB_TYPE), expected_sub_type) << i;
		// every 10 m along the deck, from end to end, centred on the span
		const float along = (float)i * 10.0f - 25.0f;
		const float unit = 1.0f / std::sqrt(1609.0f);
		EXPECT_NEAR(position_of(segments[i]).z, 1020.0f + along * 40.0f * unit, 1e-2f) << i;
		EXPECT_NEAR(position_of(segments[i]).y, 21.5f + along * 3.0f * unit, 1e-2f) << i;
		EXPECT_NEAR(get_local_entity_float_value(segments[i], FLOAT_TYPE_HEADING), 0.0f, 1e-6f);
	}

	// the bridge takes its segments with it
	destroy_local_entity(bridge);
	EXPECT_EQ(bridges(), 0);
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		EXPECT_NE(en->type, ENTITY_TYPE_SEGMENT);

	map.put({5, 0, 0, 0});
	EXPECT_FATAL(load_bridges_in_folder(0, folder), "route\\bridge.dat: a count of 5 bridges in 4 bytes");
	map.put(encode_bridge_file({{{-90000, 20, 1000}, {-90000, 23, 1040}, 3, 4, STONE_BRIDGE, 6.0f}}));
	EXPECT_FATAL(load_bridges_in_folder(0, folder), "route\\bridge.dat: a bridge off the map");
}

TEST_F(BridgeTest, ADestroyedSectionClosesTheRoadOnceAndTheUnsupportedSectionsBesideItFall)
{
	install_route_network_access(&test_road);
	link_status = 1;
	link_status_sets = 0;
	// a suspension bridge of one pattern: 10 hanging decks, a supported tower, 9 decks
	const vec3d start = {3000, 40, 3000}, end = {3000, 40, 3200};
	entity *bridge = create_bridge(&start, &end, 3, 4, SUSPENSION_BRIDGE, 0.0f);
	std::vector<entity *> segments = segments_of(bridge);
	ASSERT_EQ(segments.size(), 22u);
	EXPECT_EQ(get_local_entity_float_value(bridge, FLOAT_TYPE_SCALE), 0.0f);
	entity *tower = segments[11];
	ASSERT_EQ(get_local_entity_int_value(tower, INT_TYPE_ENTITY_SUB_TYPE), FIXED_BRIDGE_SUPPORTED_MID_SECTION);

	kill_client_server_entity(tower);
	EXPECT_EQ(link_status, 0);
	EXPECT_EQ(link_status_sets, 1);
	run_updates(40);
	// every hanging deck has come down, one after another from the hole; the ends stand
	for (std::size_t i = 1; i + 1 < segments.size(); i++)
		EXPECT_EQ(get_local_entity_int_value(segments[i], INT_TYPE_ALIVE), 0) << i;
	EXPECT_EQ(get_local_entity_int_value(segments.front(), INT_TYPE_ALIVE), 1);
	EXPECT_EQ(get_local_entity_int_value(segments.back(), INT_TYPE_ALIVE), 1);
	// the road was closed once: later losses find it closed
	EXPECT_EQ(link_status_sets, 1);
	// the standing ends show the gap beside them
	EXPECT_EQ(get_local_entity_int_value(segments.front(), INT_TYPE_OBJECT_3D_SHAPE), segment_database[21].shapes[SEGMENT_SHAPE_BOTH_GONE]);
	EXPECT_EQ(get_local_entity_int_value(segments.back(), INT_TYPE_OBJECT_3D_SHAPE), segment_database[22].shapes[SEGMENT_SHAPE_BOTH_GONE]);
}
