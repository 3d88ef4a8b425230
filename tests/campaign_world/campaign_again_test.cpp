// The generated campaign started, flown and left, then started again in the same process,
// as a player does who leaves a campaign for the menus and starts it again: with the
// random numbers seeded alike and the process-wide placement count set back, the second
// war is the first, update for update.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/3d_objects.h"
#include "engine/maths/maths.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/faction.h"
#include "source/ai/high_level.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/ui_menu/session_screen.h"
#include "source/update/update.h"
#include "tests/support/demo_installation.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"

namespace {

// The world after an update: a hash of every entity's type, index and place, each task's
// type, state and group, and the random numbers' state; the count of each type beside it.
struct world_digest
{
	std::uint64_t hash = 1469598103934665603ull;
	std::map<int, int> counts;
	bool operator==(const world_digest &) const = default;

	template <typename T>
	void add(T value)
	{
		const unsigned char *b = reinterpret_cast<const unsigned char *>(&value);
		for (std::size_t i = 0; i < sizeof value; i++)
			hash = (hash ^ b[i]) * 1099511628211ull;
	}
};

world_digest digest_world(void)
{
	world_digest d;
	d.add(get_random_seed());
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		const int type = get_local_entity_type(en);
		d.counts[type]++;
		d.add(type);
		d.add(get_local_entity_index(en));
		if (const vec3d *p = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION))
		{
			d.add(p->x);
			d.add(p->y);
			d.add(p->z);
		}
		if (type == ENTITY_TYPE_TASK)
		{
			entity *group = get_local_entity_parent(en, LIST_TYPE_TASK_STACK);
			d.add(get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE));
			d.add(get_local_entity_int_value(en, INT_TYPE_TASK_TERMINATED));
			d.add(group ? get_local_entity_index(group) : -1);
		}
	}
	return d;
}

// One flight of the campaign on the host, from the session screen's choice to the flight's
// end: the world after each update.
std::vector<world_digest> fly_the_campaign(int updates)
{
	std::vector<world_digest> war;
	if (!choose_first_new_campaign(GAME_TYPE_DYNAMIC_CAMPAIGN))
	{
		ADD_FAILURE() << "no campaign to choose";
		return war;
	}
	// the session list's choice seeds the random numbers; the start button makes the world.
	// The frontline placements are counted over the whole process on purpose: each flight
	// here starts as a program's first, so that only what a session leaves behind can part
	// the two wars.
	set_random_seed(7);
	frontline_placement_counter = 0;
	EXPECT_EQ(start_chosen_campaign(), 1);
	register_ai_update_functions();
	set_game_status(GAME_STATUS_INITIALISED);
	for (int update = 0; update < updates; update++)
	{
		set_delta_time(0.2f);
		update_local_entities();
		process_update_functions();
		update_global_timers();
		war.push_back(digest_world());
	}
	// the flight's end, back to the menus
	set_game_status(GAME_STATUS_UNINITIALISING);
	leave_current_session();
	unregister_ai_update_functions();
	set_game_status(GAME_STATUS_UNINITIALISED);
	forget_chosen_campaign();
	return war;
}

}  // namespace

TEST(CampaignAgain, TheGeneratedCampaignStartedAgainInOneProcessFightsTheSameWar)
{
	temporary_folder root;
	std::string error;
	ASSERT_TRUE(copy_demo_installation(root.path, {"terrain", "formations", "campaign files", "objects"}, &error)) << error;
	current_folder_guard keep_folder;
	ASSERT_TRUE(enter_installation_copy(root.path));
	set_fatal_errors_throw(true);
	// the program's start-up, once for both flights
	load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex", "..\\common\\3ddata\\3dobjdb.bin");
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	install_campaign_modules();
	initialise_entity_system(102400);
	initialise_object_3d_target_point_offsets();
	const global_options_data kept_options = global_options;
	set_global_options_defaults();
	global_options.player_side = SIDE_BLUE_FORCE;

	// five game minutes: the first recon and scout calls, the first task assignments
	const int updates = 5 * 60 * 5;
	const std::vector<world_digest> first = fly_the_campaign(updates);
	const std::vector<world_digest> again = fly_the_campaign(updates);
	ASSERT_EQ(first.size(), (std::size_t)updates);
	ASSERT_EQ(again.size(), (std::size_t)updates);
	EXPECT_GT(first.back().counts.at(ENTITY_TYPE_TASK), 0) << "the war makes tasks";
	for (int update = 0; update < updates; update++)
		if (!(again[(std::size_t)update] == first[(std::size_t)update]))
		{
			ADD_FAILURE() << "the second war parts from the first at update " << update;
			EXPECT_EQ(again[(std::size_t)update].counts, first[(std::size_t)update].counts) << "entities of each type";
			break;
		}

	global_options = kept_options;
	stop_campaign_world();
	if (get_3d_objects_initialised())
		deinitialise_3d_objects();
	unload_3d_terrain();
	gametype = GAME_TYPE_INVALID;
	platform_set_installation_root(nullptr);
	set_fatal_errors_throw(false);
}
