// The generator's campaign world for the demo map read into a world: the front line's
// sides, the keysites of both sides with their landings' four checked routes, and the
// population's towns, factories and air defences.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "source/ai/keysite_route_file.h"
#include "source/ai/population_file.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "tests/campaign_world/campaign_world_fixture.h"
#include "tests/support/demo_installation.h"
#include "tools/fxgen/gen_campaign_world.h"
#include "tools/fxgen/gen_terrain_world.h"

namespace {

// Puts the demo map's size, the regeneration functions, the generated campaign files and the
// formations into the base world. No sides, keysites or population are loaded here; each test
// loads what it needs, the side map first, because positions are checked against it.
struct GeneratedCampaignWorld : CampaignWorldTest
{
	void SetUp() override
	{
		CampaignWorldTest::SetUp();
		// The base fixture has already made a grid for its own map size. It has to go before the
		// dimensions change, and the new one is made from the new dimensions.
		destroy_sector_grid();
		set_map_dimensions(DEMO_MAP_SECTORS, DEMO_MAP_SECTORS, DEMO_MAP_SECTOR_SIZE);
		create_sector_grid();
		// the airbases' hangars are regeneration points
		install_default_entity_functions(ENTITY_TYPE_REGEN);
		install_default_entity_message_responses(ENTITY_TYPE_REGEN);
		overload_regen_functions();
		overload_regen_message_responses();
		initialise_regen_tables();
		std::string error;
		const std::string demo = get_demo_installation(&error);
		// A fatal failure in SetUp makes gtest skip the test body, while TearDown still runs.
		ASSERT_FALSE(demo.empty()) << error;
		for (const char *file : {"campaign/sides.psd", "campaign/sector.dat", "campaign/keysite.dat", "campaign/populate.dat", "route/HELICOP.RT",
				 "route/GROUND.RT"})
			std::filesystem::copy_file(demo + "/common/maps/map1/" + file, root.file(std::string("common/maps/map1/") + file));
		// the landings count their sites by the formations of their routes
		FILE *forms = std::fopen((demo + "/common/maps/map1/campaign/forms.dat").c_str(), "r");
		ASSERT_NE(forms, nullptr);
		read_formations(forms);
		std::fclose(forms);
		// Indexes the formations just read, so it has to follow read_formations.
		build_formation_index();
	}

	void TearDown() override
	{
		unload_formations();
		CampaignWorldTest::TearDown();
	}

	// Joins the name unchanged, so callers write the backslashes themselves, unlike with write().
	std::string path(const char *name) { return folder + "\\" + name; }

	// Collects the keysites on the force's own list, of every sub type and in list order, so
	// callers filter by sub type.
	std::vector<entity *> keysites(int side)
	{
		std::vector<entity *> found;
		for (entity *k = get_local_entity_first_child(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE); k;
			 k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
			found.push_back(k);
		return found;
	}
};

// Reads the sides from the picture, remembers them, wipes the sectors and reads them again from
// the side file. Both sources must agree on each sector.
TEST_F(GeneratedCampaignWorld, TheSideMapAndTheSideFileDrawTheSameFrontLine)
{
	load_sector_side_map(path("campaign\\sides.psd").c_str());
	std::vector<int> from_map;
	int count[3] = {};
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
		{
			const int side = get_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE);
			// Stored with x outside and z inside; the comparison at the end steps through the
			// vector with a plain counter and must loop in the same order.
			from_map.push_back(side);
			count[side]++;
		}
	EXPECT_EQ(count[0], 0);
	EXPECT_GT(count[1], 0);
	EXPECT_GT(count[2], 0);
	// warm at the front on both sides
	int warm = 0;
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
		{
			entity *s = get_local_raw_sector_entity(x, z);
			// Counts sectors held by side 2 where side 1's ground and sea warmth together exceed
			// 200, that is, influence reaching across the front. Warmths of 150 and 60 count in a
			// sector of side 2, but not in one of side 1.
			warm += get_sector_ground_warmth(s, 1) + get_sector_sea_warmth(s, 1) > 200 && get_local_entity_int_value(s, INT_TYPE_SIDE) == 2;
		}
	EXPECT_GT(warm, 0);

	// No sector had side 0 after the first load, so any sector the side file leaves unset shows up
	// as a difference instead of passing on its old value.
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, 0);
	load_sector_side_file(path("campaign\\sector.dat").c_str());
	std::size_t i = 0, differ = 0;
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			differ += get_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE) != from_map[i++];
	EXPECT_EQ(differ, 0u);
}

// Loads the side map, then the keysites, and checks each base on its own before the totals for its
// side.
TEST_F(GeneratedCampaignWorld, EachSideHasAnAirbaseARearBaseAForwardBaseAndAGunshipPadWithCheckedRoutesOnItsOwnGround)
{
	load_sector_side_map(path("campaign\\sides.psd").c_str());
	load_keysite_route_file_in_folder(path("campaign\\keysite.dat").c_str(), folder.c_str());
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		SCOPED_TRACE(side);
		int airbases = 0, rear_bases = 0, farps = 0, gunship_pads = 0;
		for (entity *k : keysites(side))
		{
			const int type = get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE);
			airbases += type == KEYSITE_AIRBASE;
			farps += type == KEYSITE_FARP;
			gunship_pads += type == KEYSITE_SPECIAL;
			vec3d p;
			get_local_entity_vec3d(k, VEC3D_TYPE_POSITION, &p);
			// Dividing a position by the sector size gives the sector index: an x of two and a
			// half sector sizes falls in sector 2.
			EXPECT_EQ(get_sector_map_side((int)p.x / DEMO_MAP_SECTOR_SIZE, (int)p.z / DEMO_MAP_SECTOR_SIZE), side);
			entity *landing = get_keysite_landing_entity(k, LANDING_HELICOPTER);
			// An assertion rather than an expectation, since the landing is used in the checks
			// that follow.
			ASSERT_NE(landing, nullptr);
			EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 5);
			EXPECT_EQ(get_landing_route_slot_count(landing, TASK_LANDING), 5);
			for (int task : {TASK_LANDING, TASK_TAKEOFF, TASK_LANDING_HOLDING, TASK_TAKEOFF_HOLDING})
			{
				entity *route = get_landing_route_task(landing, task);
				ASSERT_NE(route, nullptr);
				EXPECT_NE(get_local_entity_first_child(route, LIST_TYPE_WAYPOINT), nullptr);
				EXPECT_EQ(check_landing_route(route), 1);
			}
			// Sides count from 1 and the names from 0, so side 2 takes entry 1. Building a
			// std::string makes this compare the text, not the pointers.
			const bool rear = get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME) == std::string(generated_rear_base_names[side - 1]);
			if (type == KEYSITE_AIRBASE && !rear)
			{
				EXPECT_NE(get_keysite_landing_entity(k, LANDING_GROUND), nullptr);
			}
			if (rear)
			{
				// far from every sector of the other side, so that the tasks at the front are
				// based elsewhere
				float nearest = 1e9f;
				for (int x = 0; x < DEMO_MAP_SECTORS; x++)
					for (int z = 0; z < DEMO_MAP_SECTORS; z++)
						if (get_sector_map_side(x, z) != side)
							nearest = std::fmin(nearest, std::hypot(((float)x + 0.5f) * DEMO_MAP_SECTOR_SIZE - p.x, ((float)z + 0.5f) * DEMO_MAP_SECTOR_SIZE - p.z));
				EXPECT_GT(nearest, 50000.0f);
				rear_bases++;
			}
			// an untouched base stands well above its minimum efficiency: the regeneration
			// hangars take their share of the strength, not of the maximum
			if (type == KEYSITE_AIRBASE)
			{
				const float efficiency = get_local_entity_float_value(k, FLOAT_TYPE_EFFICIENCY);
				EXPECT_LT(efficiency, 1.0f);
				// With a minimum efficiency of 0.4, for example, the base would have to stand
				// above 0.6.
				EXPECT_GT(efficiency, get_local_entity_float_value(k, FLOAT_TYPE_MINIMUM_EFFICIENCY) + 0.2f);
			}
			entity *buildings = get_local_entity_first_child(k, LIST_TYPE_GROUP);
			ASSERT_NE(buildings, nullptr);
			EXPECT_NE(get_local_entity_first_child(buildings, LIST_TYPE_MEMBER), nullptr);
		}
		// Airbases are counted by sub type and the rear base by name, so the rear base can also be
		// one of the two airbases.
		EXPECT_EQ(airbases, 2);
		EXPECT_EQ(rear_bases, 1);
		EXPECT_EQ(farps, 1);
		EXPECT_EQ(gunship_pads, 1);
		// the airbases' hangars bring new helicopters (at both) and vehicles (at the main one,
		// which has a ground landing) into the war
		int regens[NUM_ENTITY_SUB_TYPE_REGENS] = {};
		for (entity *r = get_local_entity_first_child(get_local_force_entity(side), LIST_TYPE_REGEN); r;
			 r = get_local_entity_child_succ(r, LIST_TYPE_REGEN))
		{
			regens[get_local_entity_int_value(r, INT_TYPE_ENTITY_SUB_TYPE)]++;
			EXPECT_EQ(get_local_entity_int_value(r, INT_TYPE_SIDE), side);
			// A regeneration point has to hang on a waypoint's list as well as on its force's.
			EXPECT_NE(get_local_entity_parent(r, LIST_TYPE_CURRENT_WAYPOINT), nullptr);
		}
		EXPECT_EQ(regens[REGEN_HELICOPTER], 2);
		EXPECT_EQ(regens[REGEN_GROUND], 1);
	}
}

// Uses the population file twice: parsed into plain data to check its contents, then loaded into
// the world to check the entities that come of it.
TEST_F(GeneratedCampaignWorld, ThePopulationGivesTownsAndAFactoryToEachSide)
{
	load_sector_side_map(path("campaign\\sides.psd").c_str());
	std::vector<std::uint8_t> bytes;
	{
		FILE *f = open_file(path("campaign\\populate.dat").c_str(), "rb");
		ASSERT_NE(f, nullptr);
		std::uint8_t b[4096];
		// Appends only the bytes actually read, so a file of 5000 bytes arrives as blocks of 4096
		// and 904; a read of zero ends the loop.
		for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;)
			bytes.insert(bytes.end(), b, b + n);
		std::fclose(f);
	}
	population_file_data data;
	const char *error = "";
	ASSERT_TRUE(parse_population_file(bytes.data(), bytes.size(), &data, &error)) << error;
	EXPECT_GE(data.placements.size(), 42u);
	EXPECT_GE(data.air_defence_sites.size(), 10u);
	// air defences on both sides of the front
	int sites[3] = {};
	for (const population_site &s : data.air_defence_sites)
		sites[get_sector_map_side((int)s.x / DEMO_MAP_SECTOR_SIZE, (int)(maximum_map_z - s.z) / DEMO_MAP_SECTOR_SIZE)]++;
	EXPECT_GE(sites[1], 5);
	EXPECT_GE(sites[2], 5);

	load_population_file(path("campaign\\populate.dat").c_str());
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		// This test loads no keysite file, so a factory found here comes from the population.
		int factories = 0;
		for (entity *k : keysites(side))
			factories += get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_FACTORY;
		EXPECT_EQ(factories, 1) << side;
	}
	// Towns are looked up through the sectors' entity lists, which are filtered by type, and
	// counted for the whole map rather than by side.
	int cities = 0;
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			for (entity *e = get_local_entity_first_child(get_local_raw_sector_entity(x, z), LIST_TYPE_SECTOR); e;
				 e = get_local_entity_child_succ(e, LIST_TYPE_SECTOR))
				cities += get_local_entity_type(e) == ENTITY_TYPE_CITY;
	EXPECT_GE(cities, 10);
}

}  // namespace
