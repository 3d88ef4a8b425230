// The generated campaign flown headless on the server: the AI's timed functions and the
// forces' updates run over the whole world without ending the program or the campaign.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_objects.h"
#include "engine/platform/audio.h"
#include "engine/platform/paths.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/campaign_file.h"
#include "source/ai/faction.h"
#include "source/ai/frontline.h"
#include "source/ai/high_level.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/ai/sector_side_map.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/update/update.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tools/fxgen/gen_campaign_files.h"

namespace {

std::string installation;
std::vector<int> game_exits;

void record_game_exit(int mode)
{
	game_exits.push_back(mode);
}

struct CampaignFlight : ::testing::Test
{
	current_folder_guard keep_folder;
	entity_comms_game_functions saved_game_functions = {};

	static void SetUpTestSuite()
	{
		static temporary_folder root;
		std::string error;
		if (!copy_demo_installation(root.path, {"terrain", "formations", "campaign files", "objects", "sounds"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	void SetUp() override
	{
		ASSERT_FALSE(installation.empty());
		ASSERT_TRUE(enter_installation_copy(installation));
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
		// the weapons aim from their mounts in the objects
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		initialise_terrain_type_classes();
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		install_entity_type_masters();
		initialise_entity_system(102400);
		initialise_object_3d_target_point_offsets();
		initialise_route_networks();
		install_frontline_functions();
		install_high_level_ai();
		install_task_generation_functions();
		initialise_update_functions();
		reset_campaign_file_state();
		global_options.player_side = SIDE_BLUE_FORCE;
		set_random_seed(7);
		// the program counts its frontline placements from its start; each war here starts
		// as a program's first
		frontline_placement_counter = 0;
		saved_game_functions = entity_comms_game;
		entity_comms_game.start_game_exit = record_game_exit;
		game_exits.clear();
	}

	void TearDown() override
	{
		unregister_ai_update_functions();
		set_game_status(GAME_STATUS_UNINITIALISED);
		entity_comms_game = saved_game_functions;
		uninstall_high_level_ai();
		install_task_ai_functions(nullptr);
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
		if (get_3d_objects_initialised())
			deinitialise_3d_objects();
		gametype = GAME_TYPE_INVALID;
		platform_set_installation_root(nullptr);
		set_fatal_errors_throw(false);
	}
};

}  // namespace

TEST_F(CampaignFlight, TheTimedFunctionsAndTheForceUpdatesRunOverTheGeneratedCampaign)
{
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	ASSERT_EQ(parse_campaign_file("..\\common\\maps\\map1", get_generated_campaign_file_name(gametype).c_str()), 1) << get_campaign_load_error();
	set_game_status(GAME_STATUS_INITIALISED);
	register_ai_update_functions();

	// ten minutes of game time in updates of a fifth of a second, as the flight loop runs them
	int advanced = 0;
	for (int pass = 0; pass < 10 * 60 * 5; pass++)
	{
		set_delta_time(0.2f);
		update_local_entities();
		process_update_functions();
		advanced += get_frontline_group_cursor() != nullptr;
	}
	EXPECT_GT(advanced, 0) << "the frontline advance walks the ground groups";
	// both sides hold part of the hardware and neither holds 90 percent: the campaign goes on
	const float blue = get_local_entity_float_value(get_local_force_entity(SIDE_BLUE_FORCE), FLOAT_TYPE_FORCE_PERCENTAGE);
	const float red = get_local_entity_float_value(get_local_force_entity(SIDE_RED_FORCE), FLOAT_TYPE_FORCE_PERCENTAGE);
	EXPECT_GT(blue, 0.1f);
	EXPECT_GT(red, 0.1f);
	EXPECT_NEAR(blue + red, 1.0f, 1e-5f);
	EXPECT_TRUE(game_exits.empty());
}

namespace {

// What the war did, gathered by watching the world after every update.
struct war_record
{
	std::map<int, int> tasks_seen;                   // task type: tasks present at some time
	std::map<int, int> tasks_assigned;               // task type: of those, assigned to a group
	std::set<entity *> assigned_tasks;
	std::set<entity *> seen_tasks;
	int most_busy_groups = 0;
	int waypoint_moves = 0;                          // members moved on to another waypoint
	int landings = 0, takeoffs = 0;                  // helicopters, at keysites
	int weapons_by_side[3] = {};
	int largest_entity_count = 0;
	std::map<entity *, int> landed;
	std::map<entity *, entity *> current_waypoint;
	std::set<entity *> weapons;
};

void watch_world(war_record &w)
{
	int count = 0, busy = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		count++;
		switch (get_local_entity_type(en))
		{
		case ENTITY_TYPE_TASK:
		{
			const int type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
			if (w.seen_tasks.insert(en).second)
				w.tasks_seen[type]++;
			if (get_local_entity_parent(en, LIST_TYPE_TASK_STACK))
				if (w.assigned_tasks.insert(en).second)
					w.tasks_assigned[type]++;
			break;
		}
		case ENTITY_TYPE_GROUP:
			busy += get_local_group_primary_task(en) != nullptr;
			break;
		case ENTITY_TYPE_HELICOPTER:
		case ENTITY_TYPE_ROUTED_VEHICLE:
		{
			entity *waypoint = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
			auto known = w.current_waypoint.find(en);
			if (known != w.current_waypoint.end() && known->second && waypoint && known->second != waypoint)
				w.waypoint_moves++;
			w.current_waypoint[en] = waypoint;
			if (get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(en, INT_TYPE_ALIVE))
			{
				const int landed = get_local_entity_int_value(en, INT_TYPE_LANDED);
				auto was = w.landed.find(en);
				if (was != w.landed.end() && was->second != landed)
				{
					if (landed && get_local_entity_parent(en, LIST_TYPE_KEYSITE_MEMBER))
						w.landings++;
					else if (!landed)
						w.takeoffs++;
				}
				w.landed[en] = landed;
			}
			break;
		}
		case ENTITY_TYPE_WEAPON:
			if (w.weapons.insert(en).second)
			{
				entity *launcher = get_local_entity_parent(en, LIST_TYPE_LAUNCHED_WEAPON);
				const int side = launcher ? get_local_entity_int_value(launcher, INT_TYPE_SIDE) : 0;
				w.weapons_by_side[side >= 0 && side < 3 ? side : 0]++;
			}
			break;
		default:
			break;
		}
	}
	// a record freed and taken again is a new entity
	for (auto i = w.weapons.begin(); i != w.weapons.end();)
		i = get_local_entity_type(*i) == ENTITY_TYPE_WEAPON ? std::next(i) : w.weapons.erase(i);
	for (auto i = w.seen_tasks.begin(); i != w.seen_tasks.end();)
		i = get_local_entity_type(*i) == ENTITY_TYPE_TASK ? std::next(i) : w.seen_tasks.erase(i);
	for (auto i = w.assigned_tasks.begin(); i != w.assigned_tasks.end();)
		i = w.seen_tasks.count(*i) ? std::next(i) : w.assigned_tasks.erase(i);
	w.most_busy_groups = std::max(w.most_busy_groups, busy);
	w.largest_entity_count = std::max(w.largest_entity_count, count);
}

int destroyed_hardware(int side)
{
	int total = 0;
	for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
	{
		force_hardware_counts counts{};
		if (get_force_hardware_counts(get_local_force_entity(side), category, &counts))
			total += counts.destroyed;
	}
	return total;
}

}  // namespace

TEST_F(CampaignFlight, TheGeneratedCampaignFightsByItselfForAnHour)
{
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	ASSERT_EQ(parse_campaign_file("..\\common\\maps\\map1", get_generated_campaign_file_name(gametype).c_str()), 1) << get_campaign_load_error();
	set_game_status(GAME_STATUS_INITIALISED);
	register_ai_update_functions();

	war_record w;
	watch_world(w);
	const int starting_entities = w.largest_entity_count;
	// an hour of game time at high time acceleration, updates of a fifth of a second: the
	// first suppression flight can take off well after the first half hour, since the gunship
	// pads' gunships wait for the players
	for (int pass = 0; pass < 60 * 60 * 5; pass++)
	{
		set_delta_time(0.2f);
		update_local_entities();
		process_update_functions();
		watch_world(w);
	}
	for (int task_type : {TASK_RECON, TASK_SCOUT, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES})
	{
		EXPECT_GT(w.tasks_seen[task_type], 0) << entity_sub_type_task_names[task_type] << " tasks are made";
		EXPECT_GT(w.tasks_assigned[task_type], 0) << entity_sub_type_task_names[task_type] << " tasks are given to groups";
	}
	EXPECT_GT(w.most_busy_groups, 0);
	EXPECT_GT(w.waypoint_moves, 0) << "members reach their waypoints";
	EXPECT_GT(w.takeoffs, 0) << "helicopters take off";
	EXPECT_GT(w.landings, 0) << "helicopters land at keysites";
	EXPECT_GT(w.weapons_by_side[SIDE_BLUE_FORCE] + w.weapons_by_side[SIDE_RED_FORCE], 0) << "weapons are launched";
	// a side loses hardware to the other's fire
	EXPECT_TRUE((destroyed_hardware(SIDE_BLUE_FORCE) > 0 && w.weapons_by_side[SIDE_RED_FORCE] > 0) ||
		(destroyed_hardware(SIDE_RED_FORCE) > 0 && w.weapons_by_side[SIDE_BLUE_FORCE] > 0))
		<< "one side destroys the other's hardware";
	EXPECT_LT(w.largest_entity_count, starting_entities * 2) << "the world does not grow without bound";
	EXPECT_TRUE(game_exits.empty());
	std::printf("tasks made: recon %d scout %d sead %d; busy groups %d; waypoint moves %d; landings %d takeoffs %d; weapons %d/%d; "
				"destroyed %d/%d; entities %d to at most %d\n",
		w.tasks_seen[TASK_RECON], w.tasks_seen[TASK_SCOUT], w.tasks_seen[TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES], w.most_busy_groups, w.waypoint_moves, w.landings, w.takeoffs,
		w.weapons_by_side[SIDE_BLUE_FORCE], w.weapons_by_side[SIDE_RED_FORCE], destroyed_hardware(SIDE_BLUE_FORCE), destroyed_hardware(SIDE_RED_FORCE),
		starting_entities, w.largest_entity_count);
}

namespace {

// A task given to a group: the update, the task by what it is and where it goes (the same
// in two flights of the campaign), the group by its index (made by the load) and the
// task's route.
struct given_task
{
	int update;
	std::vector<float> task;
	int group;
	std::vector<float> route;
	bool operator==(const given_task &) const = default;
};

struct first_minutes
{
	std::vector<given_task> given;
	unsigned long long most_expansions_in_an_update = 0;
};

first_minutes fly_the_first_minutes(int minutes, bool plan_ahead)
{
	first_minutes r;
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	EXPECT_EQ(parse_campaign_file("..\\common\\maps\\map1", get_generated_campaign_file_name(gametype).c_str()), 1) << get_campaign_load_error();
	set_game_status(GAME_STATUS_INITIALISED);
	register_ai_update_functions();
	if (!plan_ahead)
	{
		EXPECT_EQ(unregister_update_function(plan_task_assignment_routes_ahead), 1);
	}
	std::set<entity *> given;
	for (int update = 0; update < minutes * 60 * 5; update++)
	{
		const unsigned long long expansions = route_search_expansions;
		set_delta_time(0.2f);
		update_local_entities();
		process_update_functions();
		r.most_expansions_in_an_update = std::max(r.most_expansions_in_an_update, route_search_expansions - expansions);
		for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		{
			entity *group = get_local_entity_type(en) == ENTITY_TYPE_TASK ? get_local_entity_parent(en, LIST_TYPE_TASK_STACK) : nullptr;
			if (!group || !given.insert(en).second)
				continue;
			vec3d start, stop;
			get_local_entity_vec3d(en, VEC3D_TYPE_START_POSITION, &start);
			get_local_entity_vec3d(en, VEC3D_TYPE_STOP_POSITION, &stop);
			given_task g{update,
				{(float)get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE), (float)get_local_entity_int_value(en, INT_TYPE_SIDE), start.x, start.z,
					stop.x, stop.z},
				get_local_entity_index(group), {}};
			for (entity *w = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
			{
				const vec3d *p = get_local_entity_vec3d_ptr(w, VEC3D_TYPE_POSITION);
				g.route.insert(g.route.end(), {p->x, p->y, p->z});
			}
			r.given.push_back(g);
		}
	}
	return r;
}

}  // namespace

// The waiting tasks' routes planned ahead of the walk change nothing in the war: the same
// tasks go to the same groups in the same updates with the same routes. The first walk's
// searches are spread over the updates before it.
TEST_F(CampaignFlight, PlanningRoutesAheadGivesTheSameTasksToTheSameGroupsInTheSameUpdates)
{
	// the searches in full, as long as the planning ahead is there to spread
	struct full_searches
	{
		int before = route_search_bounds_after;
		full_searches() { route_search_bounds_after = INT_MAX; }
		~full_searches() { route_search_bounds_after = before; }
	} full;
	const first_minutes walk_alone = fly_the_first_minutes(5, false);
	TearDown();
	SetUp();
	const first_minutes ahead = fly_the_first_minutes(5, true);
	ASSERT_GE(walk_alone.given.size(), 10u);
	EXPECT_EQ(ahead.given, walk_alone.given);
	EXPECT_LT(ahead.most_expansions_in_an_update * 4, walk_alone.most_expansions_in_an_update * 3);
	std::printf("tasks given %zu; most node expansions in an update: walk alone %llu, planned ahead %llu\n", walk_alone.given.size(),
		walk_alone.most_expansions_in_an_update, ahead.most_expansions_in_an_update);
}

namespace {

// A player who loses his gunship asks for a free one of his type at his side's gunship pad:
// the minutes of the first quarter hour of war at whose end one stands there, per side.
void count_free_gunship_minutes(int game_type, int free_minutes[2])
{
	gametype = game_type;
	ASSERT_EQ(parse_campaign_file("..\\common\\maps\\map1", get_generated_campaign_file_name(gametype).c_str()), 1) << get_campaign_load_error();
	set_game_status(GAME_STATUS_INITIALISED);
	register_ai_update_functions();
	for (int minute = 0; minute < 15; minute++)
	{
		for (int pass = 0; pass < 60 * 5; pass++)
		{
			set_delta_time(0.2f);
			update_local_entities();
			process_update_functions();
		}
		for (int type : {0, 1})
			if (entity *gunship = find_free_gunship_of_type(type))
			{
				free_minutes[type]++;
				EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SIDE), type == 0 ? SIDE_BLUE_FORCE : SIDE_RED_FORCE);
			}
	}
}

}  // namespace

TEST_F(CampaignFlight, AFreeGunshipOfEachSidesTypeStaysAtItsPadInTheCampaign)
{
	int free_minutes[2] = {};
	count_free_gunship_minutes(GAME_TYPE_DYNAMIC_CAMPAIGN, free_minutes);
	EXPECT_EQ(free_minutes[0], 15);
	EXPECT_EQ(free_minutes[1], 15);
}

TEST_F(CampaignFlight, AFreeGunshipOfEachSidesTypeStaysAtItsPadInAMultiplayerGame)
{
	int free_minutes[2] = {};
	count_free_gunship_minutes(GAME_TYPE_SPECIAL, free_minutes);
	EXPECT_EQ(free_minutes[0], 15);
	EXPECT_EQ(free_minutes[1], 15);
}

namespace {

int campaigns_won, campaigns_lost;

}  // namespace

TEST_F(CampaignFlight, TheCampaignEndsWonOnceTheOtherSidesHardwareIsDestroyed)
{
	front_end_record_functions records = {};
	records.add_player_log_campaign_won = [](int) { campaigns_won++; };
	records.add_player_log_campaign_lost = [](int) { campaigns_lost++; };
	set_front_end_record_functions(&records);
	campaigns_won = campaigns_lost = 0;
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	ASSERT_EQ(parse_campaign_file("..\\common\\maps\\map1", get_generated_campaign_file_name(gametype).c_str()), 1) << get_campaign_load_error();
	set_game_status(GAME_STATUS_INITIALISED);
	register_ai_update_functions();
	// as the flight does, nothing runs once the game exit started
	auto run = [](float seconds) {
		for (float t = 0.0f; t < seconds && game_exits.empty(); t += 0.2f)
		{
			set_delta_time(0.2f);
			update_local_entities();
			process_update_functions();
		}
	};
	run(10.0f);
	ASSERT_TRUE(game_exits.empty());

	// every piece of red hardware is killed: aircraft, vehicles and ships
	int killed = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		const int type = get_local_entity_type(en);
		if ((type == ENTITY_TYPE_HELICOPTER || type == ENTITY_TYPE_FIXED_WING || type == ENTITY_TYPE_ROUTED_VEHICLE ||
				type == ENTITY_TYPE_SHIP_VEHICLE) &&
			get_local_entity_int_value(en, INT_TYPE_SIDE) == SIDE_RED_FORCE && get_local_entity_int_value(en, INT_TYPE_ALIVE))
		{
			kill_client_server_entity(en);
			killed++;
		}
	}
	ASSERT_GT(killed, 0);
	// the next force update, at most 5 s on, finds blue holding all the hardware left
	run(6.0f);
	EXPECT_EQ(get_local_entity_float_value(get_local_force_entity(SIDE_BLUE_FORCE), FLOAT_TYPE_FORCE_PERCENTAGE), 1.0f);
	EXPECT_EQ(get_local_entity_float_value(get_local_force_entity(SIDE_RED_FORCE), FLOAT_TYPE_FORCE_PERCENTAGE), 0.0f);
	EXPECT_EQ(get_force_campaign_criteria(get_local_force_entity(SIDE_BLUE_FORCE), CAMPAIGN_CRITERIA_BALANCE_OF_POWER, -1)->value2, 100);
	EXPECT_EQ(game_exits, std::vector<int>{6}) << "the campaign is over";
	EXPECT_EQ(campaigns_won, 1);
	EXPECT_EQ(campaigns_lost, 0);
	set_front_end_record_functions(nullptr);
}

namespace {

// The mixed sound at the camera after a few updates: the root mean square of both ears.
double hear_at_camera(entity *camera)
{
	for (int i = 0; i < 3; i++)
	{
		set_delta_time(1.0f / 30.0f);
		update_local_entities();
	}
	viewpoint listener = {};
	get_local_entity_vec3d(camera, VEC3D_TYPE_POSITION, &listener.position);
	listener.attitude[0][0] = listener.attitude[1][1] = listener.attitude[2][2] = 1.0f;
	set_sound_effect_listener(&listener);
	update_local_entity_sound_effects(&listener.position);
	const int frames = PLATFORM_AUDIO_OUTPUT_RATE / 15;
	std::vector<std::int16_t> mix((std::size_t)frames * 2);
	platform_mix_audio(mix.data(), frames);
	double sum = 0.0;
	for (std::int16_t s : mix)
		sum += (double)s * s;
	return std::sqrt(sum / (double)mix.size());
}

float ambient_level(int sub_type)
{
	for (entity *en = get_local_entity_first_child(session_entity, LIST_TYPE_SPECIAL_EFFECT); en;
		en = get_local_entity_child_succ(en, LIST_TYPE_SPECIAL_EFFECT))
		if (get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
			return get_local_entity_float_value(en, FLOAT_TYPE_AMPLIFICATION);
	ADD_FAILURE() << "no ambient sound of sub type " << sub_type;
	return -1.0f;
}

}  // namespace

TEST_F(CampaignFlight, TheAmbientRainIsHeardInTheMixedSoundOfARainyFlight)
{
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	ASSERT_EQ(parse_campaign_file("..\\common\\maps\\map1", get_generated_campaign_file_name(gametype).c_str()), 1) << get_campaign_load_error();
	ASSERT_NE(session_entity, nullptr);
	platform_set_audio_without_device(true);
	initialise_game_sound();
	ASSERT_TRUE(get_game_sound_enabled());
	const std::uint32_t saved_options = global_options.option_flags;
	global_options.option_flags |= GLOBAL_OPTION_SOUND_EFFECTS;
	set_3d_cloud_height(6000.0f);   // as the 3D view sets it

	// the loader made the six ambient sounds under the session
	int ambient = 0;
	for (entity *en = get_local_entity_first_child(session_entity, LIST_TYPE_SPECIAL_EFFECT); en;
		en = get_local_entity_child_succ(en, LIST_TYPE_SPECIAL_EFFECT))
		ambient += get_local_entity_type(en) == ENTITY_TYPE_SOUND_EFFECT;
	EXPECT_EQ(ambient, 6);

	// the wind blows in a still cell far off in a corner
	const vec3d corner = {0.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(session_entity, VEC3D_TYPE_WIND_EFFECT_POSITION, &corner);
	set_local_entity_vec3d(session_entity, VEC3D_TYPE_WIND_EFFECT_VELOCITY, &corner);
	set_local_entity_float_value(session_entity, FLOAT_TYPE_WIND_EFFECT_RADIUS, 8000.0f);
	set_local_entity_int_value(session_entity, INT_TYPE_WIND_INCREASING, 0);

	entity *camera = get_camera_entity();
	ASSERT_NE(camera, nullptr);
	const float x = middle_map_x, z = middle_map_z;
	const struct
	{
		int weather;
		float height;
		float heavy, light;
		bool heard;
	} cases[] = {
		{WEATHERMODE_DRY, 400.0f, 0.0f, 0.0f, false},
		{WEATHERMODE_HEAVY_RAIN, 400.0f, 0.0f, 0.0f, false},   // the camera is above the rain it hears
		{WEATHERMODE_HEAVY_RAIN, 20.0f, 1.0f - 20.0f / 180.0f, 0.0f, true},
		{WEATHERMODE_LIGHT_RAIN, 90.0f, 0.0f, 0.5f, true},
	};
	for (const auto &c : cases)
	{
		set_session_weather_mode(session_entity, c.weather);
		// the camera measures its height from the ground its modes last met: none here
		const vec3d at = {x, c.height, z};
		set_local_entity_vec3d(camera, VEC3D_TYPE_POSITION, &at);
		ASSERT_EQ(get_local_entity_float_value(camera, FLOAT_TYPE_RADAR_ALTITUDE), c.height);
		const double level = hear_at_camera(camera);
		SCOPED_TRACE(testing::Message() << "weather " << c.weather << " at " << c.height << " m");
		EXPECT_NEAR(ambient_level(ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_RAIN), c.heavy, 0.02f);
		EXPECT_NEAR(ambient_level(ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_RAIN), c.light, 0.02f);
		EXPECT_EQ(ambient_level(ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_WIND), 0.0f);
		EXPECT_EQ(ambient_level(ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_WIND), 0.0f);
		if (c.heard)
			EXPECT_GT(level, 100.0);
		else
			EXPECT_EQ(level, 0.0);
	}

	stop_local_entity_sound_channels();
	global_options.option_flags = saved_options;
	destroy_all_sound_channels();
	deinitialise_game_sound();
	free_sound_samples();
	reset_game_sound();
	deinitialise_sound_system();
	platform_set_audio_without_device(false);
}
