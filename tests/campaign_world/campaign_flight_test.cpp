// The generated campaign flown headless on the server: the AI's timed functions and the
// forces' updates run over the whole world without ending the program or the campaign.

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/high_level.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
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
		if (!copy_demo_installation(root.path, {"terrain", "formations", "campaign files"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	void SetUp() override
	{
		ASSERT_FALSE(installation.empty());
		ASSERT_EQ(chdir((installation + "/fxdrask").c_str()), 0);
		platform_set_installation_root(installation.c_str());
		set_fatal_errors_throw(true);
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
		initialise_terrain_type_classes();
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		install_entity_type_masters();
		initialise_entity_system(102400);
		initialise_route_networks();
		install_frontline_functions();
		install_high_level_ai();
		initialise_update_functions();
		reset_campaign_file_state();
		global_options.player_side = SIDE_BLUE_FORCE;
		set_random_seed(7);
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
