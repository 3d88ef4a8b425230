// The campaign files the generator writes for the demo map, read with the game's own
// entity types: two forces, their keysites with checked landing routes, helicopters on
// locked pads, frontline groups on road nodes and bridges on the road network; a saved
// game that comes back field for field; and what the reader and the saved-game loader
// refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "source/comms/data_exchange.h"
#include "source/entity/entity_types.h"
#include "source/ai/ai_system.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/briefing_texts.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/population_file.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/ai/task_generation.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/operational_states.h"
#include "source/ai/faction.h"
#include "source/entity/mobile/cargo/cargo.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/flight/flight_world.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_behaviour.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/planner/planner.h"
#include "source/planner/planner_pages.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tools/fxgen/gen_campaign_files.h"
#include "tools/fxgen/gen_campaign_world.h"

namespace {

const char *const map_folder = "..\\common\\maps\\map1";

// One writable copy of the demo map for the whole suite.
std::string installation;

struct GeneratedCampaignFile : ::testing::Test
{
	current_folder_guard keep_folder;

	static void SetUpTestSuite()
	{
		static temporary_folder root;
		std::string error;
		if (!copy_demo_installation(root.path, {"terrain", "formations", "campaign files", "objects"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	void SetUp() override
	{
		ASSERT_FALSE(installation.empty());
		ASSERT_TRUE(enter_installation_copy(installation));
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
		// the keysite objects' landings come from their route graphs
		load_object_3d_route_graphs("..\\common\\3ddata\\3droute.bin");
		initialise_terrain_type_classes();
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		install_entity_type_masters();
		initialise_entity_system(102400);
		initialise_route_networks();
		install_frontline_functions();
		reset_campaign_file_state();
		global_options.player_side = SIDE_BLUE_FORCE;
		set_random_seed(7);
	}

	void TearDown() override
	{
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
		unregister_entity_type_masters();
		free_route_networks();
		free_city_names();
		free_sector_side_map();
		reset_campaign_file_state();
		unload_formations();
		unload_formation_components();
		unload_3d_terrain();
		unload_object_3d_route_graphs();
		gametype = GAME_TYPE_INVALID;
		set_game_status(GAME_STATUS_UNINITIALISED);
		platform_set_installation_root(nullptr);
		set_fatal_errors_throw(false);
	}

	void load(int game_type)
	{
		gametype = game_type;
		ASSERT_EQ(parse_campaign_file(map_folder, get_generated_campaign_file_name(game_type).c_str()), 1) << get_campaign_load_error();
	}

	static std::vector<entity *> children(entity *parent, int list_type)
	{
		std::vector<entity *> out;
		for (entity *e = get_local_entity_first_child(parent, list_type); e; e = get_local_entity_child_succ(e, list_type))
			out.push_back(e);
		return out;
	}

	void empty_world(void)
	{
		destroy_all_local_entities();
		destroy_local_only_entities();
		reinitialise_entity_system();
		reset_campaign_file_state();
	}

	std::string write(const std::string &name, const std::string &text)
	{
		std::ofstream(installation + "/common/maps/map1/" + name, std::ios::binary) << text;
		return name;
	}
};

bool is_frontline_group(entity *group)
{
	const int type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	return type == GROUP_PRIMARY_FRONTLINE || type == GROUP_SECONDARY_FRONTLINE;
}

// What the saved game must bring back of each entity, by its index.
struct entity_fields
{
	int type, sub_type, side;
	vec3d position;
	int member_of, task_of;
	// a keysite's use and supplies, a landing's counts and locks
	std::vector<float> state;
	bool operator==(const entity_fields &o) const
	{
		// positions travel in the stream to a sixteenth of a metre
		const float near = 1.0f / 16.0f;
		return type == o.type && sub_type == o.sub_type && side == o.side && std::fabs(position.x - o.position.x) <= near &&
			std::fabs(position.y - o.position.y) <= near && std::fabs(position.z - o.position.z) <= near && member_of == o.member_of &&
			task_of == o.task_of && state == o.state;
	}
};

int index_of(entity *en)
{
	return en ? get_local_entity_index(en) : -1;
}

std::map<int, entity_fields> world_fields(void)
{
	std::map<int, entity_fields> fields;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
	{
		entity_fields f = {};
		f.type = get_local_entity_type(e);
		f.sub_type = get_local_entity_int_value(e, INT_TYPE_ENTITY_SUB_TYPE);
		f.side = get_local_entity_int_value(e, INT_TYPE_SIDE);
		// a pilot's position is only stored, taken from its aircraft when it boards, and
		// travels in no stream
		if (f.type != ENTITY_TYPE_PILOT)
			get_local_entity_vec3d(e, VEC3D_TYPE_POSITION, &f.position);
		f.member_of = get_entity_type_list_link_served(f.type, LIST_TYPE_MEMBER) ? index_of(get_local_entity_parent(e, LIST_TYPE_MEMBER)) : -1;
		f.task_of = f.type == ENTITY_TYPE_WAYPOINT ? index_of(get_local_entity_parent(e, LIST_TYPE_WAYPOINT)) : -1;
		// a pilot's place is its aircraft's: the saved game keeps the seat, not the position
		if (f.type == ENTITY_TYPE_PILOT)
		{
			f.position = {};
			f.member_of = index_of(get_local_entity_parent(e, LIST_TYPE_AIRCREW));
		}
		if (f.type == ENTITY_TYPE_KEYSITE)
			f.state = {(float)get_local_entity_int_value(e, INT_TYPE_IN_USE), get_local_entity_float_value(e, FLOAT_TYPE_AMMO_SUPPLY_LEVEL),
				get_local_entity_float_value(e, FLOAT_TYPE_FUEL_SUPPLY_LEVEL)};
		if (f.type == ENTITY_TYPE_LANDING)
			for (int type : {INT_TYPE_FREE_LANDING_SITES, INT_TYPE_RESERVED_LANDING_SITES, INT_TYPE_LANDED_LOCK, INT_TYPE_LANDING_LOCK, INT_TYPE_TAKEOFF_LOCK})
				f.state.push_back((float)get_local_entity_int_value(e, type));
		fields[get_local_entity_index(e)] = f;
	}
	return fields;
}

// The groups of the four registries, in list order.
std::vector<int> registry_order(void)
{
	std::vector<int> order;
	for (int list_type : {LIST_TYPE_AIR_REGISTRY, LIST_TYPE_FREE_REGISTRY, LIST_TYPE_GROUND_REGISTRY, LIST_TYPE_SEA_REGISTRY})
	{
		for (entity *g = get_local_entity_first_child(session_entity, list_type); g; g = get_local_entity_child_succ(g, list_type))
			order.push_back(get_local_entity_index(g));
		order.push_back(-1);
	}
	return order;
}

struct GameTypeCase
{
	int game_type;
	bool frontline;
};

class GeneratedCampaignFileByType : public GeneratedCampaignFile, public ::testing::WithParamInterface<GameTypeCase> {};

TEST_P(GeneratedCampaignFileByType, LoadsBothSidesWithTheirBasesGroupsAndFront)
{
	load(GetParam().game_type);
	ASSERT_NE(session_entity, nullptr);
	EXPECT_EQ(children(session_entity, LIST_TYPE_FORCE).size(), 2u);
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		SCOPED_TRACE(side);
		entity *force = get_local_force_entity(side);
		ASSERT_NE(force, nullptr);
		// the keysite route file's bases, and those the population places from their objects
		int airbases = 0, farps = 0, object_airbases = 0, object_farps = 0;
		for (entity *k : children(force, LIST_TYPE_KEYSITE_FORCE))
		{
			const int type = get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE);
			if (type != KEYSITE_AIRBASE && type != KEYSITE_FARP)
				continue;
			entity *landing = get_keysite_landing_entity(k, LANDING_HELICOPTER);
			ASSERT_NE(landing, nullptr);
			if (get_local_entity_int_value(k, INT_TYPE_OBJECT_INDEX))
			{
				object_airbases += type == KEYSITE_AIRBASE;
				object_farps += type == KEYSITE_FARP;
				// routes made from the object's graphs: each ends where its kind ends
				const int last_types[] = {WAYPOINT_LANDED, WAYPOINT_TAKEN_OFF, WAYPOINT_LOOP, WAYPOINT_LOOP};
				int t = 0;
				for (int task : {TASK_LANDING, TASK_TAKEOFF, TASK_LANDING_HOLDING, TASK_TAKEOFF_HOLDING})
				{
					entity *route = get_landing_route_task(landing, task);
					ASSERT_NE(route, nullptr);
					std::vector<entity *> waypoints = children(route, LIST_TYPE_WAYPOINT);
					ASSERT_GE(waypoints.size(), 4u);
					EXPECT_EQ(get_local_entity_int_value(waypoints.back(), INT_TYPE_ENTITY_SUB_TYPE), last_types[t++]);
				}
				EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 4);
				// helicopters placed here stand on the pads: the landed waypoint's slots
				entity *landed = children(get_landing_route_task(landing, TASK_LANDING), LIST_TYPE_WAYPOINT).back();
				vec3d at;
				get_local_entity_vec3d(landed, VEC3D_TYPE_POSITION, &at);
				const int pads = get_local_entity_int_value(landed, INT_TYPE_WAYPOINT_FORMATION);
				for (entity *m : children(k, LIST_TYPE_KEYSITE_MEMBER))
				{
					if (get_local_entity_type(m) != ENTITY_TYPE_HELICOPTER)
						continue;
					vec3d p;
					get_local_entity_vec3d(m, VEC3D_TYPE_POSITION, &p);
					float best = 1e9f;
					vec3d slot;
					for (int i = 0; get_formation_position(pads, i, &slot); i++)
						best = std::fmin(best, std::hypot(at.x + slot.x - p.x, at.z + slot.z - p.z));
					EXPECT_LT(best, 2.0f) << get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME);
				}
				continue;
			}
			airbases += type == KEYSITE_AIRBASE;
			farps += type == KEYSITE_FARP;
			for (int task : {TASK_LANDING, TASK_TAKEOFF, TASK_LANDING_HOLDING, TASK_TAKEOFF_HOLDING})
			{
				entity *route = get_landing_route_task(landing, task);
				ASSERT_NE(route, nullptr);
				EXPECT_EQ(check_landing_route(route), 1);
			}
			// the helicopters stand on their pads, each pad locked
			int members = 0;
			for (entity *m : children(k, LIST_TYPE_KEYSITE_MEMBER))
					if (get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER)
					{
						members++;
						EXPECT_EQ(get_local_entity_int_value(m, INT_TYPE_SIDE), side);
					}
			const unsigned lock = (unsigned)get_local_entity_int_value(landing, INT_TYPE_LANDED_LOCK);
			int locked = 0;
			for (int i = 0; i < 32; i++)
				locked += lock >> i & 1;
			EXPECT_EQ(locked, members);
			// the rear base's two gunship pairs guard it
			if (get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME) == std::string(generated_rear_base_names[side - 1]))
				EXPECT_EQ(members, 4);
			else
				EXPECT_GE(members, type == KEYSITE_AIRBASE ? 5 : 2) << get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME);
		}
		EXPECT_EQ(airbases, 2);
		EXPECT_EQ(farps, 1);
		EXPECT_EQ(object_airbases, 1);
		EXPECT_EQ(object_farps, 1);

		// the side's gunship type waits, landed and free, on the gunship pad
		int pads = 0, free_gunships = 0;
		for (entity *k : children(force, LIST_TYPE_KEYSITE_FORCE))
			if (get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_SPECIAL)
			{
				pads++;
				for (entity *m : children(k, LIST_TYPE_KEYSITE_MEMBER))
					free_gunships += get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER &&
						get_local_entity_int_value(m, INT_TYPE_ENTITY_SUB_TYPE) == (side == SIDE_BLUE_FORCE ? AIRCRAFT_AH64D_FALXON_LONGBOW : AIRCRAFT_MI28N_DRASK_B) &&
						get_local_entity_int_value(m, INT_TYPE_LANDED) && !get_local_entity_int_value(m, INT_TYPE_PLAYER);
			}
		EXPECT_EQ(pads, 1);
		EXPECT_EQ(free_gunships, 2);

		// ground groups on road nodes along the front
		int ground = 0, on_node = 0;
		for (entity *group : children(force, LIST_TYPE_GROUP))
			for (entity *m : children(group, LIST_TYPE_MEMBER))
				if (get_local_entity_type(m) == ENTITY_TYPE_ROUTED_VEHICLE && is_frontline_group(group))
				{
					ground++;
					vec3d p;
					get_local_entity_vec3d(m, VEC3D_TYPE_POSITION, &p);
					float best = 1e9f;
					for (const vec3d &n : road_network.positions)
						best = std::fmin(best, std::hypot(n.x - p.x, n.z - p.z));
					on_node += best < 200.0f;
				}
		if (GetParam().frontline)
		{
			EXPECT_GT(ground, 0);
			EXPECT_EQ(on_node, ground);
		}
		else
			EXPECT_EQ(ground, 0);
	}
	// bridges join road nodes
	int bridges = 0;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		if (get_local_entity_type(e) == ENTITY_TYPE_BRIDGE)
			bridges++;
	EXPECT_GT(bridges, 0);
}

// The air war's tasks need groups of their kind: each side has, away from its gunship
// pad (whose gunships wait for the players), an air group that may take each task type
// the war makes, fixed wing among them, and a fixed-wing flight takes off together.
TEST_P(GeneratedCampaignFileByType, EachSideHasAirGroupsForEveryAirTaskType)
{
	if (!GetParam().frontline)
		GTEST_SKIP() << "free flight makes no war";
	load(GetParam().game_type);
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		SCOPED_TRACE(side);
		std::vector<int> group_types;
		int fixed_wing = 0;
		for (entity *g : children(session_entity, LIST_TYPE_AIR_REGISTRY))
		{
			entity *leader = get_local_entity_first_child(g, LIST_TYPE_MEMBER);
			entity *keysite = leader ? get_local_entity_parent(leader, LIST_TYPE_KEYSITE_MEMBER) : nullptr;
			if (get_local_entity_int_value(g, INT_TYPE_SIDE) != side || !keysite ||
				get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_SPECIAL)
				continue;
			group_types.push_back(get_local_entity_int_value(g, INT_TYPE_ENTITY_SUB_TYPE));
			if (get_local_entity_type(leader) == ENTITY_TYPE_FIXED_WING)
			{
				fixed_wing++;
				// the takeoff route's slots hold a flight of four, the most a merge makes; the
				// landing route has a slot for every stand, so that no aircraft coming home waits
				// in the holding pattern for one landing ahead of it (the landing that calls a
				// held aircraft in leaves its own group busy, never to be tasked again)
				entity *landing = get_keysite_landing_entity(keysite, LANDING_FIXED_WING);
				ASSERT_NE(landing, nullptr);
				EXPECT_GE(get_landing_route_slot_count(landing, TASK_TAKEOFF), 4);
				EXPECT_EQ(get_landing_route_slot_count(landing, TASK_LANDING), get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES));
			}
		}
		EXPECT_GE(fixed_wing, 2);
		for (int type : {TASK_COMBAT_AIR_PATROL, TASK_INTERCEPT, TASK_CLOSE_AIR_SUPPORT, TASK_BATTLEFIELD_AIR_INTERDICTION, TASK_TANK_BUSTING,
				 TASK_DEEP_STRIKE, TASK_TROOP_INSERTION, TASK_TRANSFER})
		{
			entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, type, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_MOVEMENT_TYPE, 1, ENTITY_ATTR_END);
			EXPECT_TRUE(std::any_of(group_types.begin(), group_types.end(), [&](int g) { return check_group_type_valid_for_task(g, task) == 1; }))
				<< entity_sub_type_task_names[type];
			destroy_local_entity(task);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(GameTypes, GeneratedCampaignFileByType,
	::testing::Values(GameTypeCase{GAME_TYPE_FREE_FLIGHT, false}, GameTypeCase{GAME_TYPE_DYNAMIC_MISSIONS, true}, GameTypeCase{GAME_TYPE_DYNAMIC_CAMPAIGN, true}, GameTypeCase{GAME_TYPE_DEMO, true},
		GameTypeCase{GAME_TYPE_SPECIAL, true}));

TEST_F(GeneratedCampaignFile, SessionAndForceSettingsComeFromTheFile)
{
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	EXPECT_EQ(get_local_entity_int_value(session_entity, INT_TYPE_DAY), 14);
	EXPECT_EQ(get_local_entity_int_value(session_entity, INT_TYPE_YEAR), 2001);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY), 9.5f * 3600.0f);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME), 24.0f * 3600.0f);
	entity *red = get_local_force_entity(SIDE_RED_FORCE);
	EXPECT_EQ(get_local_entity_int_value(red, INT_TYPE_FORCE_ATTITUDE), FORCE_ATTITUDE_AGGRESSIVE);
	// every task type is enabled but the landing routes' own, which no generator makes
	for (int type = TASK_NOTHING + 1; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
	{
		const force_task_generation_row *row = get_force_task_generation_row(red, type);
		ASSERT_NE(row, nullptr);
		const bool landing_route = type == TASK_LANDING || type == TASK_LANDING_HOLDING || type == TASK_TAKEOFF || type == TASK_TAKEOFF_HOLDING;
		EXPECT_EQ(row->valid, landing_route ? 0 : 1) << entity_sub_type_task_names[type];
	}
	int criteria = 0;
	for (campaign_criteria_type *c = get_force_campaign_criteria(red); c; c = c->next)
		criteria++;
	EXPECT_EQ(criteria, 2);
	EXPECT_STREQ(get_campaign_sector_map_name(), "CAMPAIGN\\SIDES.PSD");
	EXPECT_STREQ(get_campaign_keysite_route_name(), "campaign\\keysite.dat");
}

// The demo map's sides, forces and frontline groups, without the population and the
// keysites.
const char *const front_only =
	":CAMPAIGN_DATA\n:FILENAME campaign\\sides.psd\n:MAP_X_SIZE 64\n:MAP_Z_SIZE 64\n:MAP_SECTOR_SIZE 2048\n"
	":FACTION :SIDE SIDE_BLUE_FORCE :COLOUR COL_BLUE_FORCE\n:FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE\n"
	":TIME 9 30 0\n"
	":FACTION :SIDE SIDE_BLUE_FORCE :COLOUR COL_BLUE_FORCE :ATTITUDE FORCE_ATTITUDE_NORMAL\n:FRONTLINE_FORCES 4\n"
	":FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE :ATTITUDE FORCE_ATTITUDE_NORMAL\n:FRONTLINE_FORCES 4\n:END\n";

TEST_F(GeneratedCampaignFile, SavedGameNamesFollowTheCampaignFile)
{
	EXPECT_EQ(get_saved_game_description_name("campaign\\campaign.CMP", 0), "campaign\\campA00.CMP");
	EXPECT_EQ(get_saved_game_stream_name("campaign\\campaign.CMP", 0), "campaign\\campA00.SAV");
	EXPECT_EQ(get_saved_game_description_name("campaign\\ab.FRE", 0), "campaign\\abA00.FRE");
	EXPECT_EQ(get_saved_game_stream_name("campaign\\ab.FRE", 3), "campaign\\abA03.SAV");
}

// A saved game of the campaign: its description rebuilds what the campaign's files make
// and its stream the rest, so that the world packs again to the same bytes.
TEST_F(GeneratedCampaignFile, ASavedGameLoadsIntoTheSameWorld)
{
	write("campaign/front.CMP", front_only);
	ASSERT_EQ(parse_campaign_file(map_folder, "campaign\\front.CMP"), 1);
	set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, global_options.version_number);
	set_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY, 12345.0f);
	const std::vector<std::uint8_t> saved = make_saved_game_bytes(global_options.version_number);
	ASSERT_GT(saved.size(), 4u);
	const std::map<int, entity_fields> before = world_fields();
	ASSERT_EQ(save_campaign_game(map_folder, "campaign\\front.CMP", "Front", 0), 1);

	empty_world();
	ASSERT_EQ(parse_campaign_file(map_folder, "campaign\\fronA00.CMP"), 1) << get_campaign_load_error();
	ASSERT_NE(session_entity, nullptr);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY), 12345.0f);
	const std::map<int, entity_fields> after = world_fields();
	EXPECT_EQ(after.size(), before.size());
	int differ = 0;
	for (const auto &[index, f] : before)
	{
		auto it = after.find(index);
		if (it == after.end() || !(it->second == f))
		{
			if (differ++ < 4)
			{
				const entity_fields &g = it == after.end() ? entity_fields{} : it->second;
				ADD_FAILURE() << index << ": " << entity_type_names[f.type] << " " << f.sub_type << "/" << g.sub_type << " side " << f.side << "/" << g.side
							  << " at " << f.position.x << "," << f.position.y << "," << f.position.z << " / " << g.position.x << "," << g.position.y << ","
							  << g.position.z << " member of " << f.member_of << "/" << g.member_of << " task " << f.task_of << "/" << g.task_of;
			}
		}
	}
	EXPECT_EQ(differ, 0);
	EXPECT_EQ(make_saved_game_bytes(global_options.version_number).size(), saved.size());
}

// Each force's landing capacity by category, blue then red.
std::vector<int> landing_capacities(void)
{
	std::vector<int> capacities;
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		entity *force = get_local_force_entity(side);
		for (int category = 0; force && category < NUM_FORCE_INFO_CATAGORIES; category++)
		{
			force_hardware_counts counts;
			get_force_hardware_counts(force, category, &counts);
			capacities.push_back(counts.landing_capacity);
		}
	}
	return capacities;
}

// A saved game of each whole generated campaign (bases, towns, air defences) loads into
// the same world: the description's files rebuild what they make, the stream the rest.
class GeneratedCampaignSaveByType : public GeneratedCampaignFile, public ::testing::WithParamInterface<int> {};

TEST_P(GeneratedCampaignSaveByType, SavedGameOfTheWholeCampaignLoadsIntoTheSameWorld)
{
	load(GetParam());
	set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, global_options.version_number);
	const std::vector<std::uint8_t> saved = make_saved_game_bytes(global_options.version_number);
	ASSERT_GT(saved.size(), 4u);
	const std::map<int, entity_fields> before = world_fields();
	const std::vector<int> registry_before = registry_order();
	const std::vector<int> capacity_before = landing_capacities();
	// the keysites' supply boxes of a running flight travel in the stream too
	int boxes = 0;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		boxes += get_local_entity_type(e) == ENTITY_TYPE_CARGO;
	EXPECT_GT(boxes, 0);
	const std::string name = get_generated_campaign_file_name(GetParam());
	ASSERT_EQ(save_campaign_game(map_folder, name.c_str(), "Whole", 0), 1);

	empty_world();
	ASSERT_EQ(parse_campaign_file(map_folder, get_saved_game_description_name(name.c_str(), 0).c_str()), 1) << get_campaign_load_error();
	ASSERT_NE(session_entity, nullptr);
	const std::map<int, entity_fields> after = world_fields();
	EXPECT_EQ(after.size(), before.size());
	int differ = 0;
	for (const auto &[index, f] : before)
	{
		auto it = after.find(index);
		if (it == after.end() || !(it->second == f))
		{
			if (differ++ < 4)
			{
				const entity_fields &g = it == after.end() ? entity_fields{} : it->second;
				ADD_FAILURE() << index << ": " << entity_type_names[f.type] << "/" << entity_type_names[g.type] << " " << f.sub_type << "/" << g.sub_type
							  << " member of " << f.member_of << "/" << g.member_of << " state " << f.state.size() << "/" << g.state.size() << " side " << f.side << "/" << g.side
							  << " at " << f.position.x << "," << f.position.z << " / " << g.position.x << "," << g.position.z << " task " << f.task_of << "/" << g.task_of;
			}
		}
	}
	EXPECT_EQ(differ, 0);
	EXPECT_EQ(registry_order(), registry_before);
	EXPECT_EQ(landing_capacities(), capacity_before);
	// headings travel as angles: the stream of the world brought back is as long
	EXPECT_EQ(make_saved_game_bytes(global_options.version_number).size(), saved.size());
}

INSTANTIATE_TEST_SUITE_P(GameTypes, GeneratedCampaignSaveByType,
	::testing::Values(GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_MISSIONS, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_DEMO, GAME_TYPE_SPECIAL));

// The world a server sends a joining client: each generated campaign, packed as the
// server has it after loading, comes out on a client that read only the map's files
// with the same entities of the same types at the same indices.
class GeneratedCampaignJoinByType : public GeneratedCampaignFile, public ::testing::WithParamInterface<int> {};

TEST_P(GeneratedCampaignJoinByType, TheServersWorldUnpacksOnAJoiningClient)
{
	// both machines read the campaign while their session starts
	set_game_status(GAME_STATUS_INITIALISING);
	load(GetParam());
	std::vector<unsigned char> stream(1 << 20);
	int size = (int)stream.size();
	ASSERT_EQ(pack_session(stream.data(), &size, PACK_MODE_JOIN_TRANSFER), 0);
	stream.resize((std::size_t)size);
	const std::string population = get_campaign_population_name(), sector_map = get_campaign_sector_map_name(),
					  keysite_routes = get_campaign_keysite_route_name();
	std::map<int, int> types_before;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		types_before[get_local_entity_index(e)] = get_local_entity_type(e);
	const std::vector<int> capacity_before = landing_capacities();
	ASSERT_FALSE(capacity_before.empty());
	const comms_world_digest digest_before = get_comms_world_digest(nullptr, 0);

	empty_world();
	// a fresh client knows only what the session information told it
	set_campaign_file_names(map_folder, population.c_str(), sector_map.c_str(), keysite_routes.c_str());
	session_unpack_game.reload_campaign_population_and_routes = reload_campaign_population_and_routes;
	set_comms_model(COMMS_MODEL_CLIENT);
	create_local_only_entities(1);
	// the client's front end names the server's map, whose bridges come with it
	load_bridges_in_folder(1, map_folder);
	reset_entity_data_errors();
	const int refused = unpack_session(stream.data(), (int)stream.size(), PACK_MODE_JOIN_TRANSFER);
	const char *error = get_last_entity_data_error();
	set_comms_model(COMMS_MODEL_SERVER);
	session_unpack_game.reload_campaign_population_and_routes = nullptr;
	ASSERT_EQ(refused, 0) << (error ? error : "");
	ASSERT_NE(session_entity, nullptr);
	std::map<int, int> types_after;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		types_after[get_local_entity_index(e)] = get_local_entity_type(e);
	int differ = 0;
	for (const auto &[index, type] : types_before)
	{
		auto it = types_after.find(index);
		if (it == types_after.end() || it->second != type)
		{
			if (differ++ < 4)
				ADD_FAILURE() << index << ": " << entity_type_names[type] << " / " << (it == types_after.end() ? "none" : entity_type_names[it->second]);
		}
	}
	EXPECT_EQ(differ, 0);
	// the forces' landing capacities arrive with them, and the keysites reloaded after
	// rebuild the same figures rather than adding theirs again
	EXPECT_EQ(landing_capacities(), capacity_before);
	// the client's world passes the check against the server's: lists that arrive in
	// the other order (the criteria, the vehicles' smoke lists) hold the same members
	const comms_world_digest digest_after = get_comms_world_digest(nullptr, 0);
	EXPECT_EQ(digest_after.entities, digest_before.entities);
	EXPECT_EQ(digest_after.sum, digest_before.sum);
}

INSTANTIATE_TEST_SUITE_P(GameTypes, GeneratedCampaignJoinByType,
	::testing::Values(GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_DEMO, GAME_TYPE_SPECIAL));

// Every fourth city block (the 2nd, 6th ...) puts an infantry group of one at each part
// of its buildings' objects, turned with the building.
TEST_F(GeneratedCampaignFile, EveryFourthCityBlockPutsInfantryAtItsBuildingsParts)
{
	load(GAME_TYPE_FREE_FLIGHT);
	auto infantry = [] {
		std::vector<entity *> members;
		for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
			for (int list : {LIST_TYPE_GROUP, LIST_TYPE_LOCAL_GROUP})
				for (entity *g : children(get_local_force_entity(side), list))
					if (get_local_entity_int_value(g, INT_TYPE_ENTITY_SUB_TYPE) == GROUP_INFANTRY)
						for (entity *m : children(g, LIST_TYPE_MEMBER))
							members.push_back(m);
		return members;
	};
	const std::size_t before = infantry().size();

	// the building's object gets two parts; what the scene table held is put back after
	object_3d_scene &scene = objects_3d_scene_database[OBJECT_3D_GRG_OFFICE1_2X2];
	const object_3d_scene kept = scene;
	const float half_pi = 1.5707964f;
	object_3d_placement parts[2] = {{OBJECT_3D_US_INFANTRY_SAM_STANDING, {0.0f, 0.0f, 10.0f}, {0, 0, 0}},
		{OBJECT_3D_US_INFANTRY_SAM_STANDING, {-10.0f, 0.0f, 0.0f}, {0, 0, 0}}};
	std::memcpy(&parts[1].values[0], &half_pi, 4);
	scene.placements = parts;
	scene.number_of_placements = 2;
	population_file_data d;
	d.block_types = {{1, 0, 0, {{0.0f, 0.0f, half_pi, OBJECT_3D_GRG_OFFICE1_2X2}}}};
	// beside the blue airbase, on its ground
	const float x = 31800.0f, z = 41000.0f;
	for (int i = 0; i < 6; i++)
		d.placements.push_back({0, x + 200.0f * (float)i, maximum_map_z - z});
	const std::vector<std::uint8_t> bytes = make_population_file_bytes(d);
	write("campaign/infantry.dat", std::string(bytes.begin(), bytes.end()));
	load_population_file((std::string(map_folder) + "\\campaign\\infantry.dat").c_str());
	scene = kept;

	// placements 1 and 5, two parts each
	std::vector<entity *> members = infantry();
	ASSERT_EQ(members.size(), before + 4);
	members.erase(members.begin(), members.begin() + (std::ptrdiff_t)before);
	std::vector<std::pair<float, float>> places;
	std::vector<float> headings;
	for (entity *m : members)
	{
		vec3d p;
		get_local_entity_vec3d(m, VEC3D_TYPE_POSITION, &p);
		places.push_back({std::round(p.x - x), std::round(p.z - z)});
		headings.push_back(get_local_entity_float_value(m, FLOAT_TYPE_HEADING));
	}
	std::sort(places.begin(), places.end());
	// a quarter turn takes the part 10 in front to 10 across, the one 10 aside to 10 ahead;
	// the members face the part's heading turned with the building's (a half turn is -pi)
	const std::vector<std::pair<float, float>> expected = {{200.0f, 10.0f}, {210.0f, 0.0f}, {1000.0f, 10.0f}, {1010.0f, 0.0f}};
	EXPECT_EQ(places, expected);
	int facing_across = 0, facing_back = 0;
	for (float h : headings)
	{
		facing_across += std::fabs(h - half_pi) < 1e-4f;
		facing_back += std::fabs(std::fabs(h) - 2.0f * half_pi) < 1e-4f;
	}
	EXPECT_EQ(facing_across, 2);
	EXPECT_EQ(facing_back, 2);
}

// The AI data of a campaign comes from its folder each time one is loaded: the briefing
// templates of every task type and the formations, read afresh rather than added to.
TEST_F(GeneratedCampaignFile, EachCampaignLoadReadsTheAIDataAfreshFromItsFolder)
{
	load(GAME_TYPE_FREE_FLIGHT);
	EXPECT_EQ(get_briefing_entry_count(), NUM_ENTITY_SUB_TYPE_TASKS);
	ASSERT_NE(get_briefing_text(TASK_CLOSE_AIR_SUPPORT, 3), nullptr);
	EXPECT_STREQ(get_briefing_text(TASK_CLOSE_AIR_SUPPORT, 3), "MISSION - fly to SECTOR and carry out the task");
	EXPECT_EQ(get_briefing_text(TASK_CLOSE_AIR_SUPPORT, 6), nullptr);
	const int formations = get_formation_type_count();
	ASSERT_GT(formations, 0);

	empty_world();
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	EXPECT_EQ(get_formation_type_count(), formations);
	EXPECT_EQ(get_briefing_entry_count(), NUM_ENTITY_SUB_TYPE_TASKS);

	deinitialise_ai_system();
	EXPECT_EQ(get_briefing_entry_count(), 0);
	EXPECT_EQ(get_formation(1), nullptr);
	initialise_ai_system();
}

// The reload reads as the server whatever the machine is, and gives the machine its own
// comms model back; without the campaign's file names it reads nothing but still loads
// the briefing texts.
TEST_F(GeneratedCampaignFile, TheReloadReadsAsTheServerAndPutsTheMachinesCommsBack)
{
	struct reload_case
	{
		const char *what;
		bool names;
		int keysites_made;
	};
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	int keysites = 0;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		keysites += get_local_entity_type(e) == ENTITY_TYPE_KEYSITE;
	ASSERT_GT(keysites, 0);
	const std::string population = get_campaign_population_name(), routes = get_campaign_keysite_route_name();
	ASSERT_FALSE(population.empty());
	ASSERT_FALSE(routes.empty());

	for (const reload_case &c : {reload_case{"without names", false, 0}, reload_case{"with the campaign's names", true, keysites}})
	{
		SCOPED_TRACE(c.what);
		empty_world();
		load(GAME_TYPE_DYNAMIC_CAMPAIGN);
		// only the forces and the map stay: the reload makes the rest
		for (entity *e = get_local_entity_list(), *next; e; e = next)
		{
			next = get_local_entity_succ(e);
			if (get_local_entity_type(e) == ENTITY_TYPE_KEYSITE)
				destroy_local_entity_family(e);
		}
		if (!c.names)
			reset_campaign_file_state();
		free_briefing_texts();
		set_comms_model(COMMS_MODEL_CLIENT);
		set_comms_data_flow(1);
		reload_campaign_population_and_routes();
		EXPECT_EQ(get_comms_model(), COMMS_MODEL_CLIENT);
		EXPECT_EQ(get_comms_data_flow(), 1);
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		int made = 0;
		for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
			made += get_local_entity_type(e) == ENTITY_TYPE_KEYSITE;
		EXPECT_EQ(made, c.keysites_made);
		EXPECT_EQ(get_briefing_entry_count(), c.names ? NUM_ENTITY_SUB_TYPE_TASKS : 0);
	}
}

// The briefing reader keeps the English texts of language blocks, one entry per task
// type, and stops at the end of a file without END.
TEST(BriefingTexts, TheReaderKeepsEnglishBlocksOneEntryPerTypeAndStopsAtTheEnd)
{
	set_fatal_errors_throw(true);
	struct briefing_case
	{
		const char *what;
		const char *text;
		int entries;
		const char *mission_text;
	};
	const briefing_case cases[] = {
		{"plain", ":TYPE TASK_COMBAT_AIR_PATROL\n:A one\n:B two\n:C three\n:D four\n:E five\n:END\n", 1, "three"},
		{"French first", ":LANGUAGE_TEXT_START\n:LANGUAGE_FRENCH\n:TYPE TASK_COMBAT_AIR_PATROL\n:A un\n:B deux\n:C trois\n:D quatre\n:E cinq\n:LANGUAGE_ENGLISH\n"
			":TYPE TASK_COMBAT_AIR_PATROL\n:A one\n:B two\n:C three\n:D four\n:E five\n:LANGUAGE_TEXT_STOP\n:END\n", 1, "three"},
		{"a skipped block", ":LANGUAGE_TEXT_END\n:TYPE TASK_COMBAT_AIR_PATROL\n:A x\n:B x\n:C x\n:D x\n:E x\n:LANGUAGE_TEXT_STOP\n:END\n", 0, nullptr},
		{"a type twice keeps the first", ":TYPE TASK_COMBAT_AIR_PATROL\n:A a\n:B b\n:C first\n:D d\n:E e\n:TYPE TASK_COMBAT_AIR_PATROL\n:A a\n:B b\n:C second\n:D d\n:E e\n:END\n", 1, "first"},
		{"no END", ":TYPE TASK_COMBAT_AIR_PATROL\n:A one\n:B two\n:C three\n:D four\n:E five\n", 1, "three"},
		{"cut inside an entry", ":TYPE TASK_COMBAT_AIR_PATROL\n:A one\n:B two\n", 1, ""},
	};
	for (const briefing_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::string text = c.text;
		FILE *file = fmemopen(text.data(), text.size(), "r");
		ASSERT_NE(file, nullptr);
		read_briefing_texts(file);
		std::fclose(file);
		EXPECT_EQ(get_briefing_entry_count(), c.entries);
		const char *mission = get_briefing_text(TASK_COMBAT_AIR_PATROL, 3);
		if (c.mission_text)
		{
			ASSERT_NE(mission, nullptr);
			EXPECT_STREQ(mission, c.mission_text);
		}
		else
			EXPECT_EQ(mission, nullptr);
		free_briefing_texts();
	}
	set_fatal_errors_throw(false);
}

// The flight opens on the game type's campaign file: found by its extension, the first by
// name, never a saved game's description (its stream lies beside it), and none for a game
// type without one. A map folder of its own holds the files.
TEST_F(GeneratedCampaignFile, TheFlightFindsTheGameTypesCampaignButNoSavedGame)
{
	const std::string campaign = installation + "/common/maps/map9/campaign/";
	std::filesystem::create_directories(campaign);
	for (const char *name : {"zz.FRE", "abcA00.FRE", "abcA00.SAV", "campaign.CMP", "campA00.CMP", "campA00.SAV", "demo.DEM", "x.SPC", "x.SAV"})
		std::ofstream(campaign + name) << ":END\n";
	struct find_case
	{
		int game_type;
		const char *found;
	};
	const find_case cases[] = {
		{GAME_TYPE_FREE_FLIGHT, "campaign\\zz.FRE"},
		{GAME_TYPE_DYNAMIC_CAMPAIGN, "campaign\\campaign.CMP"},
		{GAME_TYPE_DEMO, "campaign\\demo.DEM"},
		{GAME_TYPE_NO_MENU_ENTRY, ""},
		{GAME_TYPE_SPECIAL, ""},
		{GAME_TYPE_DYNAMIC_MISSIONS, ""},
		{GAME_TYPE_INVALID, ""},
		{NUM_GAME_TYPES, ""},
	};
	for (const find_case &c : cases)
		EXPECT_EQ(find_campaign_file("..\\common\\maps\\map9", c.game_type), c.found) << c.game_type;
	// and the generator's own for each of its game types
	for (int type : {GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_MISSIONS, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_DEMO, GAME_TYPE_SPECIAL})
		EXPECT_NE(find_campaign_file(map_folder, type), "") << type;
}

// A description that cannot be written whole (the disk full when the close writes what
// was buffered) is not reported as saved.
TEST_F(GeneratedCampaignFile, ASavedGameOnAFullDiskIsNotReportedSaved)
{
	if (!std::filesystem::exists("/dev/full"))
		GTEST_SKIP() << "no /dev/full";
	load(GAME_TYPE_FREE_FLIGHT);
	set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, global_options.version_number);
	const std::string description = installation + "/common/maps/map1/campaign/fullA00.FRE";
	std::filesystem::remove(description);
	EXPECT_EQ(save_campaign_game(map_folder, "campaign\\full.FRE", "Full", 0), 1);
	const std::uintmax_t whole = std::filesystem::file_size(description);
	// the description is written beside its place first: a full disk there leaves the
	// saved game before it whole
	std::filesystem::create_symlink("/dev/full", description + ".tmp");
	EXPECT_EQ(save_campaign_game(map_folder, "campaign\\full.FRE", "Full", 0), 0);
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(description + ".tmp")));
	EXPECT_EQ(std::filesystem::file_size(description), whole);
	EXPECT_EQ(save_campaign_game(map_folder, "campaign\\full.FRE", "Full", 0), 1);
}

TEST_F(GeneratedCampaignFile, DamagedSavedGamesAreRefusedAndLeaveNothingBehind)
{
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	const int version = global_options.version_number;
	set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, version);
	ASSERT_EQ(save_campaign_game(map_folder, "campaign\\campaign.CMP", "Campaign", 0), 1);
	const std::string stream_path = installation + "/common/maps/map1/campaign/campA00.SAV";
	std::vector<std::uint8_t> saved;
	{
		std::ifstream in(stream_path, std::ios::binary);
		saved.assign(std::istreambuf_iterator<char>(in), {});
	}
	ASSERT_GT(saved.size(), 8u);
	struct damaged_case
	{
		const char *what;
		std::vector<std::uint8_t> bytes;
	};
	std::vector<std::uint8_t> other_version = saved, cut = saved, overflowing = saved;
	other_version[0] ^= 1;
	cut.resize(saved.size() / 2);
	// a count field that runs past the end: everything after the version set
	for (std::size_t i = 4; i < overflowing.size(); i++)
		overflowing[i] = 0xff;
	const damaged_case cases[] = {
		{"empty", {}},
		{"shorter than its version", {saved.begin(), saved.begin() + 3}},
		{"only the version", {saved.begin(), saved.begin() + 4}},
		{"another version", other_version},
		{"a stream cut short", cut},
		{"a stream of nonsense", overflowing},
	};
	for (const damaged_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::ofstream(stream_path, std::ios::binary).write(reinterpret_cast<const char *>(c.bytes.data()), (std::streamsize)c.bytes.size());
		empty_world();
		EXPECT_EQ(parse_campaign_file(map_folder, "campaign\\campA00.CMP"), 0);
		EXPECT_NE(std::string(get_campaign_load_error()), "");
		// nothing half loaded stays
		EXPECT_EQ(session_entity, nullptr);
		EXPECT_EQ(get_local_entity_list(), nullptr);
	}
}

TEST_F(GeneratedCampaignFile, AFileWithoutEndStopsWithAWarning)
{
	const std::string text = build_campaign_file_text(GAME_TYPE_FREE_FLIGHT);
	write("campaign/cut.FRE", text.substr(0, text.find(":PLANNER_DATA")));
	const int warnings = get_ai_warning_count();
	ASSERT_EQ(parse_campaign_file(map_folder, "campaign\\cut.FRE"), 1);
	EXPECT_EQ(get_ai_warning_count(), warnings + 1);
	EXPECT_NE(std::string(get_last_ai_warning()).find("without END"), std::string::npos);
	EXPECT_NE(get_local_force_entity(SIDE_RED_FORCE), nullptr);
	// an IF block that is never closed ends the file the same way
	write("campaign/if.FRE", ":IF nothing = 1\n:TITLE x\n");
	ASSERT_EQ(parse_campaign_file(map_folder, "campaign\\if.FRE"), 1);
	EXPECT_EQ(get_ai_warning_count(), warnings + 2);
}

TEST_F(GeneratedCampaignFile, FaultsOfTheFileAreFatalWithTheirMessagesNamingIt)
{
	// campaign, free flight and demo files are read alike: each fault names the file
	const struct
	{
		const char *file;
		std::string text;
		const char *message;
	} cases[] = {
		{"bad.CMP", ":FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE :ATTITUDE FORCE_ATTITUDE_NORMAL\n:END\n", "Undefined Faction 2"},
		{"bad.FRE", ":TASK_GENERATION\n:TYPE TASK_RECON 1 2 3\n:END\n", "before any FACTION"},
		{"bad.DEM", ":CAMPAIGN_DATA\n:FILENAME x.dat\n:MAP_X_SIZE 0\n:MAP_Z_SIZE 64\n:MAP_SECTOR_SIZE 2048\n:END\n", "map of 0 x 64"},
		{"bad.CMP", ":FACTION :SIDE SIDE_PURPLE_FORCE\n:END\n", "FILE_TAG: unrecognised tag SIDE_PURPLE_FORCE"},
		{"bad.FRE", ":" + std::string(300, 'X') + "\n", "FILE_TAG: tag too long"},
		{"bad.DEM", ":KEYSITE KEYSITE_NOWHERE :NAME x\n:END\n", "FILE_TAG: unrecognised tag KEYSITE_NOWHERE"},
		{"bad.CMP", ":TOUR_OF_DUTY :HOURS 2147483647\n:END\n", "tour of duty of 2147483647 hours 0 minutes 0 seconds"},
		{"bad.CMP", ":TOUR_OF_DUTY :HOURS 596523 :MINUTES 15\n:END\n", "tour of duty of 596523 hours 15 minutes"},   // one minute past
		{"bad.CMP", ":TOUR_OF_DUTY :HOURS 2 :MINUTES -5\n:END\n", "tour of duty of 2 hours -5 minutes"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.text);
		write(std::string("campaign/") + c.file, c.text);
		const std::string name = std::string("campaign\\") + c.file;
		try
		{
			parse_campaign_file(map_folder, name.c_str());
			ADD_FAILURE() << "no fatal error";
		}
		catch (const fatal_error_exception &e)
		{
			EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
			EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
		}
	}
	// the longest tour a whole int of seconds holds is read
	write("campaign/longest.CMP", ":TOUR_OF_DUTY :HOURS 596523 :MINUTES 14 :SECONDS 7\n:END\n");
	EXPECT_NO_THROW(parse_campaign_file(map_folder, "campaign\\longest.CMP"));
	// a keysite that no force has
	const std::string text = build_campaign_file_text(GAME_TYPE_FREE_FLIGHT);
	std::string wrong = text;
	wrong.replace(wrong.find("Blue FARP"), 9, "Blue Ghost");
	write("campaign/ghost.FRE", wrong);
	try
	{
		parse_campaign_file(map_folder, "campaign\\ghost.FRE");
		ADD_FAILURE() << "no fatal error";
	}
	catch (const fatal_error_exception &e)
	{
		EXPECT_NE(std::string(e.what()).find("Can't locate keysite Blue Ghost"), std::string::npos) << e.what();
		EXPECT_NE(std::string(e.what()).find("campaign\\ghost.FRE"), std::string::npos) << e.what();
	}
}

}  // namespace

// A campaign's task is described with its type's mission template: its short name and
// index, and the sector of its stop position.
TEST_F(GeneratedCampaignFile, ATasksMissionTextNamesItAndItsSector)
{
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	entity *task = nullptr;
	for (entity *e = get_local_entity_list(); e && !task; e = get_local_entity_succ(e))
		if (get_local_entity_type(e) == ENTITY_TYPE_TASK && task_database[get_local_entity_int_value(e, INT_TYPE_ENTITY_SUB_TYPE)].short_name)
			task = e;
	for (entity *e = get_local_entity_list(); e && !task; e = get_local_entity_succ(e))
		if (get_local_entity_type(e) == ENTITY_TYPE_KEYSITE && get_local_entity_int_value(e, INT_TYPE_SIDE) != 0)
			task = create_combat_air_patrol_task(get_local_entity_int_value(e, INT_TYPE_SIDE), e);
	ASSERT_NE(task, nullptr);
	const int type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	const vec3d stop = *get_local_entity_vec3d_ptr(task, VEC3D_TYPE_STOP_POSITION);
	const int x_sector = (int)stop.x / world_sector_side, z_sector = (int)stop.z / world_sector_side;
	char thread[256], mission[256];
	make_mission_briefing_texts(task, thread, sizeof thread, mission, sizeof mission);
	char name[32];
	std::snprintf(name, sizeof name, "%s%03d", task_database[type].short_name, get_local_entity_index(task) % 1000);
	briefing_context context {name, x_sector, z_sector, 1.0f};
	char expected[256];
	expand_briefing_text(&context, get_briefing_text(type, 3), expected, sizeof expected);
	EXPECT_STREQ(mission, expected);
	EXPECT_NE(std::string(mission).find(std::string("# ") + name), std::string::npos);
	char sector[16];
	std::snprintf(sector, sizeof sector, "%03d : %03d", x_sector, z_sector);
	EXPECT_NE(std::string(mission).find(sector), std::string::npos);
	// without templates both texts are empty
	free_briefing_texts();
	make_mission_briefing_texts(task, thread, sizeof thread, mission, sizeof mission);
	EXPECT_STREQ(thread, "");
	EXPECT_STREQ(mission, "");
}

// The base page of a generated campaign: the player's base is found by warmth among the
// keysites holding a free gunship, and its groups are listed with their gunships.
TEST_F(GeneratedCampaignFile, TheBasePageFindsABaseWithAFreeGunshipAndListsItsGroups)
{
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	clear_planner_selection();
	ASSERT_EQ(validate_planner_base(), 1);
	entity *base = get_planner_base();
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(get_local_entity_int_value(base, INT_TYPE_SIDE), global_options.player_side);
	const int gunship_sub_type = get_gunship_type_sub_type(global_options.gunship_type);
	std::vector<entity *> free_gunships;
	for (entity *m : children(base, LIST_TYPE_KEYSITE_MEMBER))
		if (get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(m, INT_TYPE_ENTITY_SUB_TYPE) == gunship_sub_type)
			free_gunships.push_back(m);
	ASSERT_FALSE(free_gunships.empty());

	fill_base_group_lists();
	ASSERT_GT(get_base_group_count(), 0);
	EXPECT_LE(get_base_group_count(), (int)MAXIMUM_BASE_GROUPS);
	bool gunship_group = false;
	for (int i = 0; i < get_base_group_count(); i++)
		gunship_group |= get_base_group_entry(i)->gunship_type && get_base_group_entry(i)->group == get_local_entity_parent(free_gunships[0], LIST_TYPE_MEMBER);
	EXPECT_TRUE(gunship_group);
	EXPECT_EQ(get_base_group_entry(get_base_group_count()), nullptr);
	clear_planner_selection();
}

// The planner base stays while it is in use, alive and holds a gunship the player could
// take; otherwise it is dropped and the choice by warmth starts again, letting go of
// the chosen group.
TEST_F(GeneratedCampaignFile, ThePlannerBaseIsKeptOnlyWhileItHoldsAFreeGunship)
{
	struct base_case
	{
		const char *name;
		std::function<void(entity *base, const std::vector<entity *> &gunships)> change;
		bool kept;
	};
	const base_case cases[] = {
		{"as loaded", [](entity *, const std::vector<entity *> &) {}, true},
		{"one gunship landing", [](entity *, const std::vector<entity *> &g) { set_local_entity_int_value(g[0], INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING); }, true},
		{"out of use", [](entity *b, const std::vector<entity *> &) { set_local_entity_int_value(b, INT_TYPE_IN_USE, 0); }, false},
		{"destroyed", [](entity *b, const std::vector<entity *> &) { set_local_entity_int_value(b, INT_TYPE_ALIVE, 0); }, false},
		{"every gunship landing", [](entity *, const std::vector<entity *> &g) {
			for (entity *en : g) set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDING); }, false},
		{"every gunship taxiing", [](entity *, const std::vector<entity *> &g) {
			for (entity *en : g) set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_TAXIING); }, false},
		{"every gunship flown by a player", [](entity *, const std::vector<entity *> &g) { for (entity *en : g) set_local_entity_int_value(en, INT_TYPE_PLAYER, 2); }, false},
	};
	for (const base_case &c : cases)
	{
		load(GAME_TYPE_DYNAMIC_CAMPAIGN);
		clear_planner_selection();
		ASSERT_EQ(validate_planner_base(), 1) << c.name;
		entity *base = get_planner_base();
		const int gunship_sub_type = get_gunship_type_sub_type(global_options.gunship_type);
		std::vector<entity *> gunships;
		for (entity *m : children(base, LIST_TYPE_KEYSITE_MEMBER))
			if (get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(m, INT_TYPE_ENTITY_SUB_TYPE) == gunship_sub_type)
				gunships.push_back(m);
		ASSERT_GE(gunships.size(), 2u) << c.name;
		entity *group = get_local_entity_parent(gunships[0], LIST_TYPE_MEMBER);
		set_planner_group(group);
		c.change(base, gunships);
		validate_planner_base();
		EXPECT_EQ(get_planner_group() == group, c.kept) << c.name;
		if (c.kept)
		{
			EXPECT_EQ(get_planner_base(), base) << c.name;
		}
		clear_planner_selection();
		empty_world();
	}
}

// The group table holds 32 groups: of 33 standing at the base, one is not listed.
TEST_F(GeneratedCampaignFile, TheBasePageListsThirtyTwoGroupsAtMost)
{
	load(GAME_TYPE_DYNAMIC_CAMPAIGN);
	clear_planner_selection();
	ASSERT_EQ(validate_planner_base(), 1);
	entity *base = get_planner_base();
	fill_base_group_lists();
	const int gunship_sub_type = get_gunship_type_sub_type(global_options.gunship_type);
	entity *force = get_local_force_entity(global_options.player_side);
	std::vector<entity *> groups;
	for (int i = 0; i < get_base_group_count(); i++)
		groups.push_back(get_base_group_entry(i)->group);
	for (int i = get_base_group_count(); i <= MAXIMUM_BASE_GROUPS; i++)
	{
		entity *group = create_keysite_group_members(force, base, gunship_sub_type, GROUP_ATTACK_HELICOPTER, 1, 0);
		ASSERT_NE(group, nullptr);
		groups.push_back(group);
	}
	fill_base_group_lists();
	EXPECT_EQ(get_base_group_count(), (int)MAXIMUM_BASE_GROUPS);
	int unlisted = 0;
	for (entity *group : groups)
	{
		bool listed = false;
		for (int i = 0; i < get_base_group_count(); i++)
			listed |= get_base_group_entry(i)->group == group;
		unlisted += listed ? 0 : 1;
	}
	EXPECT_EQ(unlisted, 1);
	clear_planner_selection();
}
