// Tasks on the generator's campaign world for the demo map, with the game's own entity
// types: made under the right keysite with their timers, refused when disabled or when
// the side has no base, routed through the route networks or straight, given to an idle
// group by the assignment walk, and engage tasks shared among a group's members.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <map>
#include <unistd.h>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/ai_warnings.h"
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
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/flight/message_menu.h"
#include "source/entity/special/keysite/keysite.h"
#include "engine/system/fatal.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global/planner_access.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tools/fxgen/gen_campaign_files.h"
#include "tools/fxgen/gen_campaign_world.h"

namespace {

// Relative to the installation copy's root, so it means something only once SetUp has entered that
// copy.
const char *const map_folder = "..\\common\\maps\\map1";

// Filled once for the suite by SetUpTestSuite and entered again by each test's SetUp.
std::string installation;

// What the planner was told while a campaign loaded: its selection cleared, and whether
// the world was there yet.
int planner_selection_clears;
bool world_there_at_clear;

// Stands in for the planner while SetUp loads the campaign. A non-null session_entity is taken as
// the sign that the world exists. The flag keeps only the latest call's answer, so it speaks for
// the whole load only together with a count of 1.
void record_planner_selection_clear(void)
{
	planner_selection_clears++;
	world_there_at_clear = session_entity != nullptr;
}

// The copied installation on disk is shared by the suite, while terrain, entities, networks and
// campaign are loaded afresh for each test. A test may therefore disable bases, change generation
// rows or make groups busy without putting them back. Settings that neither SetUp nor TearDown
// touches must be restored by the test itself.
struct GeneratedCampaignTasks : ::testing::Test
{
	// As a member it is constructed before SetUp enters the installation copy and destroyed only
	// after TearDown has run.
	current_folder_guard keep_folder;

	static void SetUpTestSuite()
	{
		// Static, because the folder must outlive this function: every later SetUp enters it. A
		// plain local would be destroyed on return, before the first test starts.
		static temporary_folder root;
		std::string error;
		// Only these three parts are asked for, so a test that needs other installation data has
		// to add its part here. A failed copy is reported but does not stop the function, and the
		// path is still stored.
		if (!copy_demo_installation(root.path, {"terrain", "formations", "campaign files"}, &error))
			ADD_FAILURE() << error;
		installation = root.path;
	}

	// Builds the world in dependent steps: installation, terrain, entity types, entity system,
	// route networks, then the campaign that uses them. A failed ASSERT here makes GoogleTest skip
	// the test's body, but TearDown still runs, so it has to cope with a world that is only partly
	// built.
	void SetUp() override
	{
		ASSERT_FALSE(installation.empty());
		ASSERT_TRUE(enter_installation_copy(installation));
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
		initialise_terrain_type_classes();
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		install_entity_type_masters();
		initialise_entity_system(102400);
		initialise_route_networks();
		install_frontline_functions();
		install_task_generation_functions();
		reset_campaign_file_state();
		global_options.player_side = SIDE_BLUE_FORCE;
		// The same seed before each load makes random draws repeat from run to run, whichever
		// tests ran earlier.
		set_random_seed(7);
		gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
		// Cleared right before the hook is registered, so the count covers this test's load alone.
		planner_selection_clears = 0;
		// Value-initialised, so every hook except the one set below is null.
		planner_functions planner = {};
		planner.clear_planner_selection = record_planner_selection_clear;
		set_planner_functions(&planner);
		// The file name is a temporary string; its c_str() stays valid until this whole statement
		// ends, which covers the call. On failure the loader's own error text is printed.
		ASSERT_EQ(load_campaign(map_folder, get_generated_campaign_file_name(GAME_TYPE_DYNAMIC_CAMPAIGN).c_str()), 1) << get_campaign_load_error();
		// Switched on only after the load. Tests of straight routes turn it off themselves, and
		// TearDown leaves it off.
		route_search_enabled = 1;
	}

	void TearDown() override
	{
		route_search_enabled = 0;
		// The planner is unhooked before any entity is destroyed, because destroying a task can
		// call a planner hook, and a test's hook may look at state that is no longer valid.
		set_planner_functions(nullptr);
		destroy_all_local_entities();
		destroy_local_only_entities();
		// The entities are destroyed while the system and their type masters are still in place;
		// the system goes next and the masters after it.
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
		// Resets a process-wide switch whatever the test did, so that it cannot carry over into
		// the next one.
		set_fatal_errors_throw(false);
	}

	// Copies the child list into a vector, in list order, before the caller looks at it. A caller
	// can then change the list while looping, but the pointers are valid only as long as the
	// entities live. A parent without children gives an empty vector.
	static std::vector<entity *> children(entity *parent, int list_type)
	{
		std::vector<entity *> out;
		for (entity *e = get_local_entity_first_child(parent, list_type); e; e = get_local_entity_child_succ(e, list_type))
			out.push_back(e);
		return out;
	}

	static vec3d position_of(entity *en)
	{
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		return p;
	}

	// the side's first keysite of the type; of the airbases not the rear base far behind
	static entity *keysite_of_type(int side, int keysite_type)
	{
		// Takes the first match in the force's list. The right-hand std::string makes the name
		// check compare text and not pointers. Sides are 1 and 2, so side - 1 indexes the rear
		// base names. Without a match the result is null, which callers that pass it straight on
		// to position_of do not expect.
		for (entity *k : children(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE))
			if (get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == keysite_type &&
				get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME) != std::string(generated_rear_base_names[side - 1]))
				return k;
		return nullptr;
	}

	// a point deep in the other side's ground, from the side's airbase towards the other's
	static vec3d point_towards_enemy(int side)
	{
		const vec3d own = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
		const vec3d other = position_of(keysite_of_type(3 - side, KEYSITE_AIRBASE));
		// Three quarters of the way across, at height 0. With airbases at x = 10000 and x = 50000
		// the point lies at 10000 + 40000 * 0.75 = 40000. For the other side the same bases give
		// 20000, so the point depends on whose side asks.
		return {own.x + (other.x - own.x) * 0.75f, 0.0f, own.z + (other.z - own.z) * 0.75f};
	}

	// The types come in the route's own order, so a test can compare a whole route with one
	// expected vector.
	static std::vector<int> waypoint_types(entity *task)
	{
		std::vector<int> types;
		for (entity *w : children(task, LIST_TYPE_WAYPOINT))
			types.push_back(get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE));
		return types;
	}

	// an airborne group of attack/assault helicopters of the side with the count of members
	static entity *make_airborne_group(int side, int count)
	{
		// The group starts 300 above its airbase and is entered in the air registry, where the
		// assignment walk looks for groups. A count of 0 is allowed and gives a group without
		// members, which one of the tests relies on.
		entity *force = get_local_force_entity(side);
		vec3d p = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
		p.y += 300.0f;
		// A variable argument list: each attribute tag is followed by its own values and
		// ENTITY_ATTR_END closes it. The compiler cannot check the values, so their number and
		// types have to fit the tag before them, hence the casts to int.
		entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			p.x, p.y, p.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)GROUP_ATTACK_ASSAULT_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE,
			(int)LIST_TYPE_AIR_REGISTRY, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END);
		const group_data_record &row = group_database[GROUP_ATTACK_ASSAULT_HELICOPTER];
		// The group's database row names a different helicopter type for each side.
		const int member_type = side == SIDE_BLUE_FORCE ? row.blue_member_sub_type : row.red_member_sub_type;
		for (int i = 0; i < count; i++)
		{
			// Members stand in a row along x, 50 apart: a group of three is at +0, +50 and +100
			// from the airbase, so no two share a position.
			const vec3d at = {p.x + 50.0f * (float)i, p.y, p.z};
			create_faction_member(ENTITY_TYPE_HELICOPTER, 1, group, &at, member_type, i, OPERATIONAL_STATE_NAVIGATING, 0.0f);
		}
		return group;
	}

	// targets of the other side that stand still: its keysites' buildings
	static std::vector<entity *> enemy_buildings(int side)
	{
		// The members of the keysites' groups come first and those under the regens after them, so
		// the low indices that tests use are buildings of keysite groups as long as there are any.
		std::vector<entity *> found;
		for (entity *k : children(get_local_force_entity(3 - side), LIST_TYPE_KEYSITE_FORCE))
			for (entity *g : children(k, LIST_TYPE_GROUP))
				for (entity *m : children(g, LIST_TYPE_MEMBER))
					found.push_back(m);
		// the hangars that are regeneration points stand under their regens
		for (entity *r : children(get_local_force_entity(3 - side), LIST_TYPE_REGEN))
			for (entity *m : children(r, LIST_TYPE_MEMBER))
				found.push_back(m);
		return found;
	}
};

// Supply levels are percent: every base starts full, those the campaign names as well as
// those its population places, not at the floor the keysite's update would lift it to.
TEST_F(GeneratedCampaignTasks, EveryNamedBaseStartsWithFullSupplies)
{
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		int bases = 0;
		for (entity *k : children(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE))
		{
			const int type = get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE);
			if (type != KEYSITE_AIRBASE && type != KEYSITE_FARP && type != KEYSITE_SPECIAL)
				continue;
			SCOPED_TRACE(get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME));
			// Counted so that the check after the loop fails if the filter lets too few bases
			// through; otherwise a world without bases would pass with nothing compared.
			bases++;
			EXPECT_FLOAT_EQ(get_local_entity_float_value(k, FLOAT_TYPE_AMMO_SUPPLY_LEVEL), 100.0f);
			EXPECT_FLOAT_EQ(get_local_entity_float_value(k, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), 100.0f);
		}
		EXPECT_GE(bases, 3);
	}
}

// The event under test has already happened in SetUp, which loads the campaign with the recording
// hook in place. The body only reads what the hook noted and checks that the world does exist by
// now, so the earlier null cannot come from a load that built nothing.
TEST_F(GeneratedCampaignTasks, LoadingACampaignClearsThePlannersSelectionBeforeTheWorldIsBuilt)
{
	EXPECT_EQ(planner_selection_clears, 1);
	EXPECT_FALSE(world_there_at_clear);
	EXPECT_NE(session_entity, nullptr);
}

TEST_F(GeneratedCampaignTasks, AReconTaskGoesUnderAKeysiteOfItsSideWithItsTimers)
{
	const int side = SIDE_BLUE_FORCE;
	entity *force = get_local_force_entity(side);
	// Read before the task is made, because loading the campaign may already have counted some;
	// only the difference of one matters.
	const int created = get_force_task_generation_row(force, TASK_RECON)->created;
	const vec3d first = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(side);
	entity *task = create_recon_task(side, &first, &recon, nullptr);
	ASSERT_NE(task, nullptr);
	EXPECT_EQ(get_force_task_generation_row(force, TASK_RECON)->created, created + 1);

	// The air task list hangs under the keysite the task was attached to, so the task's parent in
	// that list is its base.
	entity *keysite = get_local_entity_parent(task, LIST_TYPE_AIR_TASK);
	ASSERT_NE(keysite, nullptr);
	EXPECT_EQ(get_local_entity_type(keysite), ENTITY_TYPE_KEYSITE);
	EXPECT_EQ(get_local_entity_int_value(keysite, INT_TYPE_SIDE), side);
	EXPECT_EQ(get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH), 2);
	// the timers given plus two minutes; the stop timer an hour at least
	EXPECT_FLOAT_EQ(get_local_entity_float_value(task, FLOAT_TYPE_START_TIMER), 121.0f);
	// With the two minutes taken off, a start of 121 means 1 second was given, and an expiry of
	// 300 means 180.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(task, FLOAT_TYPE_EXPIRE_TIMER), 300.0f);
	EXPECT_GE(get_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER), 3600.0f);
	EXPECT_EQ(get_local_entity_parent(task, LIST_TYPE_SECTOR_TASK), get_local_sector_entity(&recon));
	EXPECT_EQ(get_local_entity_int_value(task, INT_TYPE_TASK_THREAD_LEVEL), 0);
	// The node search can answer with no node, or with one farther off than asked, so the distance
	// is measured again. The recon mark is checked only where a node really lies within 50 of the
	// point.
	const int node = get_closest_air_node(&recon, 50.0f);
	if (node >= 0 && get_approx_2d_range(&air_network.positions[(std::size_t)node], &recon) <= 50.0f)
	{
		// Sides serve as bits here: 1 and 2 are one bit each and 3 is both. The mask asks for this
		// side's bit and does not mind if the other is set too.
		EXPECT_TRUE(get_route_node_recon_sides(&air_network.nodes[(std::size_t)node]) & side);
	}
}

TEST_F(GeneratedCampaignTasks, AnAirTaskGoesUnderTheNearBaseHoldingFewestTasksTiesToTheNearer)
{
	const int side = SIDE_BLUE_FORCE;
	entity *airbase = keysite_of_type(side, KEYSITE_AIRBASE);
	entity *farp = keysite_of_type(side, KEYSITE_FARP);
	ASSERT_NE(farp, nullptr);
	// (the walk takes bases strictly farther than none: not one standing on the point)
	vec3d first = position_of(airbase);
	first.x += 100.0f;
	const vec3d at_farp = position_of(farp);
	// Both bases have to be within the range that counts as near, or the FARP would be left out
	// for its distance and the alternation below would not come about.
	ASSERT_LT(get_approx_2d_range(&first, &at_farp), 50000.0f);
	for (entity *k : {airbase, farp})
		ASSERT_EQ(children(k, LIST_TYPE_AIR_TASK).size(), 0u);
	const vec3d recon = point_towards_enemy(side);
	// the two bases only: the gunship pad and the rear base out of use
	for (entity *k : children(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE))
		if (get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_SPECIAL ||
			get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME) == std::string(generated_rear_base_names[side - 1]))
			set_local_entity_int_value(k, INT_TYPE_IN_USE, 0);
	// empty bases: the nearest; then the one with fewer; a tie keeps the nearer
	entity *const expected[] = {airbase, farp, airbase, farp};
	// Task counts as airbase/FARP before each round: 0/0 is a tie and goes to the nearer airbase,
	// 1/0 to the FARP, 1/1 is a tie again, 2/1 to the FARP. This holds only because both bases
	// start empty and no other base is in use.
	for (entity *k : expected)
	{
		entity *task = create_recon_task(side, &first, &recon, nullptr);
		ASSERT_NE(task, nullptr);
		EXPECT_EQ(get_local_entity_parent(task, LIST_TYPE_AIR_TASK), k);
	}
}

// The last argument of create_recon_task is the task the new one grew out of. Null gives thread
// level 0, and each further generation is one level deeper and carries the records of the
// generations before it.
TEST_F(GeneratedCampaignTasks, ATaskGrownOutOfAnotherCarriesItsThread)
{
	const vec3d first = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(SIDE_BLUE_FORCE);
	entity *origin = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, nullptr);
	ASSERT_NE(origin, nullptr);
	entity *task = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, origin);
	ASSERT_NE(task, nullptr);
	ASSERT_EQ(get_local_entity_int_value(task, INT_TYPE_TASK_THREAD_LEVEL), 1);
	const task_thread_record *r = static_cast<const task_thread_record *>(get_local_entity_ptr_value(task, PTR_TYPE_TASK_THREAD_DATA));
	ASSERT_NE(r, nullptr);
	char name[16];
	// The origin's index is cut to three digits, so the name has a fixed length: index 7 gives
	// REC007 and 1234 gives REC234.
	std::snprintf(name, sizeof name, "REC%03d", get_local_entity_index(origin) % 1000);
	EXPECT_STREQ(r->name, name);
	EXPECT_EQ(r->task_type, TASK_RECON);
	EXPECT_EQ(r->side, SIDE_BLUE_FORCE);
	// The cast binds tighter than the division, so the coordinate is first cut to a whole number
	// and then divided by the sector's side.
	EXPECT_EQ(r->x_sector, (int)recon.x / world_sector_side);
	EXPECT_EQ(r->z_sector, (int)recon.z / world_sector_side);
	// a third level copies the second's record first
	entity *third = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, task);
	ASSERT_EQ(get_local_entity_int_value(third, INT_TYPE_TASK_THREAD_LEVEL), 2);
	const task_thread_record *t = static_cast<const task_thread_record *>(get_local_entity_ptr_value(third, PTR_TYPE_TASK_THREAD_DATA));
	// Level 2 has an array of records. Entry 0 has to be the one the second task carried, so it
	// still names the first task and not the second.
	EXPECT_STREQ(t[0].name, name);
}

// Clearing the row's valid flag is enough to refuse the type. The count is compared with 0 and not
// with an earlier reading, so the test also relies on the load having made no repair task.
TEST_F(GeneratedCampaignTasks, ADisabledTaskTypeMakesNoTask)
{
	entity *force = get_local_force_entity(SIDE_BLUE_FORCE);
	get_force_task_generation_row(force, TASK_REPAIR)->valid = 0;
	const vec3d p = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	EXPECT_EQ(create_repair_task(SIDE_BLUE_FORCE, &p, nullptr), nullptr);
	EXPECT_EQ(get_force_task_generation_row(force, TASK_REPAIR)->created, 0);
}

TEST_F(GeneratedCampaignTasks, ASideWithoutABaseInUseMakesNoAirTaskAndGoesOn)
{
	const int side = SIDE_RED_FORCE;
	const vec3d first = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(side);
	// All of the side's keysites go out of use, the rear base and the gunship pad included, so no
	// base is left to fall back on.
	for (entity *k : children(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE))
		set_local_entity_int_value(k, INT_TYPE_IN_USE, 0);
	const int created = get_force_task_generation_row(get_local_force_entity(side), TASK_RECON)->created;
	EXPECT_EQ(create_recon_task(side, &first, &recon, nullptr), nullptr);
	// The refusal shows in two ways: a null result and a warning that names the task type. The
	// row's count stays as it was, since it counts tasks made and not attempts.
	EXPECT_NE(std::strstr(get_last_ai_warning(), "can't locate a keysite to attach Recon task to"), nullptr) << get_last_ai_warning();
	EXPECT_EQ(get_force_task_generation_row(get_local_force_entity(side), TASK_RECON)->created, created);
	// the other side still makes its tasks
	const vec3d blue = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	const vec3d target = point_towards_enemy(SIDE_BLUE_FORCE);
	EXPECT_NE(create_recon_task(SIDE_BLUE_FORCE, &blue, &target, nullptr), nullptr);
}

TEST_F(GeneratedCampaignTasks, AnAirRouteWithoutSearchFliesStraightAndEndsBeyondItsLastPoint)
{
	// Overrides what SetUp switched on, for this test only.
	route_search_enabled = 0;
	const vec3d first = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(SIDE_BLUE_FORCE);
	entity *task = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, nullptr);
	ASSERT_NE(task, nullptr);
	// A route can be made without a group; the task already knows its points.
	ASSERT_EQ(create_group_task_route(nullptr, task), 1);
	const std::vector<int> expected = {WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_RECON, WAYPOINT_END};
	EXPECT_EQ(waypoint_types(task), expected);
	const std::vector<entity *> w = children(task, LIST_TYPE_WAYPOINT);
	ASSERT_EQ(w.size(), 4u);
	const vec3d p = position_of(w[2]), e = position_of(w[3]);
	EXPECT_FLOAT_EQ(p.x, recon.x);
	EXPECT_FLOAT_EQ(p.z, recon.z);
	// the closing point would stand on the recon point: it is moved 500 m on along the leg
	EXPECT_NEAR(get_2d_range(&p, &e), 500.0f, 1.0f);
	const vec3d before = position_of(w[1]);
	// The dot product of the leg into the recon point and the step beyond it is positive only if
	// the route carries on forwards. A leg of (300, 400) and a step of (300, 400) give 250000,
	// while a step back gives -250000, although both are 500 long.
	EXPECT_GT((e.x - p.x) * (p.x - before.x) + (e.z - p.z) * (p.z - before.z), 0.0f);
	// times grow along the route; a second build makes nothing new
	EXPECT_LT(get_local_entity_int_value(w[1], INT_TYPE_TIME), get_local_entity_int_value(w[2], INT_TYPE_TIME));
	// The second call still reports success. What shows that it did nothing is the number of
	// waypoints, which stays at four.
	ASSERT_EQ(create_group_task_route(nullptr, task), 1);
	EXPECT_EQ(children(task, LIST_TYPE_WAYPOINT).size(), 4u);
}

TEST_F(GeneratedCampaignTasks, ASearchedAirRoutePassesTheRoutePointsOverTheAirNetwork)
{
	const vec3d first = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(SIDE_BLUE_FORCE);
	entity *task = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, nullptr);
	ASSERT_NE(task, nullptr);
	// If recon tasks no longer searched for a route, the checks below would pass on a straight
	// one, so this is made certain first.
	ASSERT_TRUE(task_database[TASK_RECON].route_search);
	ASSERT_EQ(create_group_task_route(nullptr, task), 1);
	const std::vector<int> types = waypoint_types(task);
	// Only a lower bound, because the number of points in between depends on the air network and
	// on the route found.
	ASSERT_GE(types.size(), 3u);
	EXPECT_EQ(types.front(), WAYPOINT_NAVIGATION);
	EXPECT_EQ(types.back(), WAYPOINT_END);
	int recons = 0;
	for (entity *w : children(task, LIST_TYPE_WAYPOINT))
	{
		const vec3d p = position_of(w);
		EXPECT_GE(p.x, 1.0f);
		EXPECT_LE(p.x, maximum_map_x - 1.0f);
		if (get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE) == WAYPOINT_RECON)
		{
			recons++;
			EXPECT_FLOAT_EQ(p.x, recon.x);
			EXPECT_FLOAT_EQ(p.z, recon.z);
		}
	}
	// The search may add navigation points, but it may neither drop the recon point, repeat it nor
	// move it to a nearby node.
	EXPECT_EQ(recons, 1);
}

// The gunships standing at a side's gunship pad are the players' spares: the AI's walk
// offers a task beside the pad to the side's other groups and, with those all busy, to none.
TEST_F(GeneratedCampaignTasks, TheGunshipsLandedAtAPadAreLeftForThePlayers)
{
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		SCOPED_TRACE(side);
		entity *pad = keysite_of_type(side, KEYSITE_SPECIAL);
		ASSERT_NE(pad, nullptr);
		std::vector<entity *> pad_members = children(pad, LIST_TYPE_KEYSITE_MEMBER);
		ASSERT_FALSE(pad_members.empty());
		// The pad lists the landed helicopters themselves, so their group is reached through a
		// member.
		entity *pad_group = get_local_entity_parent(pad_members.front(), LIST_TYPE_MEMBER);
		ASSERT_NE(pad_group, nullptr);
		const vec3d at_pad = position_of(pad);
		// Start and recon point are both the pad, so the task lies right beside the gunships and
		// distance cannot be what rules them out.
		entity *task = create_recon_task(side, &at_pad, &at_pad, nullptr);
		ASSERT_NE(task, nullptr);
		entity *best = get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, task);
		EXPECT_NE(best, nullptr);
		EXPECT_NE(best, pad_group);
		for (entity *g = get_local_entity_first_child(session_entity, LIST_TYPE_AIR_REGISTRY); g;
			 g = get_local_entity_child_succ(g, LIST_TYPE_AIR_REGISTRY))
			if (g != pad_group && get_local_entity_int_value(g, INT_TYPE_SIDE) == side)
				set_local_entity_int_value(g, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
		// At this point the pad's group is the only one of the side not made busy here, and the
		// other side's groups were left alone. Null therefore shows that neither is offered the
		// task.
		EXPECT_EQ(get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, task), nullptr);
	}
}

TEST_F(GeneratedCampaignTasks, TheAssignmentWalkGivesATaskToAnIdleGroupOfItsSide)
{
	const int side = SIDE_BLUE_FORCE;
	const vec3d first = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(side);
	entity *task = create_recon_task(side, &first, &recon, nullptr);
	ASSERT_NE(task, nullptr);
	// the landed groups take it up only once it is about to start: not two hours ahead,
	// however far they must fly to it
	set_local_entity_float_value(task, FLOAT_TYPE_START_TIMER, 7200.0f);
	// Several walks, so that the task staying free is not just a matter of one walk that did not
	// get to it.
	for (int i = 0; i < 3; i++)
		update_task_assignment();
	EXPECT_EQ(get_local_entity_parent(task, LIST_TYPE_TASK_STACK), nullptr);
	set_local_entity_float_value(task, FLOAT_TYPE_START_TIMER, 0.0f);
	// Stops as soon as the task is on a group's stack, and gives up after three walks.
	for (int i = 0; i < 3 && !get_local_entity_parent(task, LIST_TYPE_TASK_STACK); i++)
		update_task_assignment();

	// The task stack's parent is the group that took the task; a free task has none.
	entity *group = get_local_entity_parent(task, LIST_TYPE_TASK_STACK);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_SIDE), side);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	// off its base's list onto the session's list of assigned air tasks
	EXPECT_EQ(get_local_entity_int_value(task, INT_TYPE_LIST_TYPE), LIST_TYPE_ASSIGNED_AIR_TASK);
	EXPECT_EQ(get_local_entity_parent(task, LIST_TYPE_ASSIGNED_AIR_TASK), session_entity);
	EXPECT_FALSE(children(task, LIST_TYPE_WAYPOINT).empty());
	for (entity *m : children(group, LIST_TYPE_MEMBER))
		EXPECT_EQ(get_local_entity_primary_task(m), task);
	// a busy group is offered nothing more
	EXPECT_EQ(get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, task) == group, false);
}

// Uses the global count of search expansions as its measure. Planning ahead has to raise it, and
// the assignment that follows must not, which shows that the assignment took over the kept result.
TEST_F(GeneratedCampaignTasks, AnAirRoutePlannedAheadServesTheAssignmentWithoutASearchAndChangesNothing)
{
	const int side = SIDE_BLUE_FORCE;
	const vec3d first = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(side);
	entity *task = create_recon_task(side, &first, &recon, nullptr);
	ASSERT_NE(task, nullptr);
	set_local_entity_float_value(task, FLOAT_TYPE_START_TIMER, 0.0f);
	entity *group = get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, task);
	ASSERT_NE(group, nullptr);

	// All entities are counted before and after, so anything the planning leaves behind would
	// show, not only waypoints of this task.
	int entities = 0;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		entities++;
	const unsigned long long before = route_search_expansions;
	EXPECT_EQ(plan_group_task_air_route_ahead(group, task), 1);
	const unsigned long long planned = route_search_expansions;
	EXPECT_GT(planned, before) << "the route was searched";
	int entities_after = 0;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		entities_after++;
	EXPECT_EQ(entities_after, entities);
	EXPECT_TRUE(children(task, LIST_TYPE_WAYPOINT).empty());
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	// Had the planning reserved the group or changed its rating, the walk might now choose another
	// one and the kept route would be for the wrong group.
	EXPECT_EQ(get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, task), group);

	ASSERT_EQ(assign_task_to_group(group, task, -1), 1);
	EXPECT_EQ(route_search_expansions, planned) << "the assignment's search found the kept result";
	EXPECT_FALSE(children(task, LIST_TYPE_WAYPOINT).empty());

	// nothing to plan for: a task with its route, no group, a group that does not fly
	entity *ground = get_local_entity_first_child(session_entity, LIST_TYPE_GROUND_REGISTRY);
	ASSERT_NE(ground, nullptr);
	entity *waiting = create_recon_task(side, &first, &recon, nullptr);
	ASSERT_NE(waiting, nullptr);
	const struct
	{
		entity *group, *task;
	} nothing[] = {{group, task}, {nullptr, waiting}, {ground, waiting}};
	// Each pair fails for its own reason: the first task already has its route, the second has no
	// group, the third group is on the ground. A result of 0 with the expansions unchanged means
	// that no search was started at all.
	for (const auto &c : nothing)
		EXPECT_EQ(plan_group_task_air_route_ahead(c.group, c.task), 0);
	EXPECT_EQ(route_search_expansions, planned);
}

TEST_F(GeneratedCampaignTasks, PlanningAheadTakesEachWaitingTaskOnceBetweenWalksAndLeavesOutTheUpdateOfAWalk)
{
	// the searches in full, as long as the planning ahead is there to spread
	struct full_searches
	{
		// The member initialiser saves the old limit before the constructor's body raises it. The
		// destructor puts it back even when a failed ASSERT leaves the test early; nothing in
		// TearDown would do so.
		int before = route_search_bounds_after;
		full_searches() { route_search_bounds_after = INT_MAX; }
		~full_searches() { route_search_bounds_after = before; }
	} full;
	// Fills the side lists with waiting tasks of several kinds, so there is more to plan than one
	// update takes on.
	for (void (*generate)(void) : {generate_recon_tasks, generate_scout_tasks, generate_sead_tasks, generate_combat_air_patrol_tasks,
			 generate_transfer_tasks, generate_deep_strike_tasks})
		generate();
	// Starts from a clean planning state, whatever earlier updates or tests left.
	reset_task_assignment_routes_ahead();
	// update by update until the next walk's steps were all taken ahead
	unsigned long long ahead = 0;
	int updates_planning = 0, quiet_updates = 0;
	// An update is quiet if it expanded nothing, and any search sets the run of quiet ones back to
	// 0. Ten in a row count as finished, as a single one might only be a task that needed no
	// search. The limit of 1000 keeps a planner that never settles from hanging the test, and the
	// ASSERT after the loop then fails.
	for (int update = 0; update < 1000 && quiet_updates < 10; update++)
	{
		const unsigned long long before = route_search_expansions;
		plan_task_assignment_routes_ahead();
		const unsigned long long made = route_search_expansions - before;
		ahead += made;
		updates_planning += made > 0;
		quiet_updates = made ? 0 : quiet_updates + 1;
	}
	ASSERT_EQ(quiet_updates, 10);
	ASSERT_GT(ahead, 0u);
	EXPECT_GT(updates_planning, 1) << "the plans are spread over updates";

	// the walk finds most of its routes kept
	const unsigned long long before_walk = route_search_expansions;
	update_task_assignment();
	// The walk may cost less than a quarter of what was planned ahead: with 1000 expansions ahead,
	// 249 pass and 250 fail. It is not held to zero, because the walk may still meet routes that
	// were not planned.
	EXPECT_LT((route_search_expansions - before_walk) * 4, ahead);

	// the kept results gone, the update of the walk plans nothing, the next one plans again
	forget_kept_route_paths();
	const unsigned long long after_walk = route_search_expansions;
	plan_task_assignment_routes_ahead();
	// The first call after a walk belongs to the walk's own update and has to leave the searching
	// out; the second is the next update, where it resumes.
	EXPECT_EQ(route_search_expansions, after_walk);
	plan_task_assignment_routes_ahead();
	EXPECT_GT(route_search_expansions, after_walk);
	reset_task_assignment_routes_ahead();
}

struct engage_share_case
{
	int members;
	int tasks;
	// One entry per task, with 0 for a task that no member follows.
	std::vector<int> shares;   // members following each task, first on the stack first
};

TEST_F(GeneratedCampaignTasks, EngageTasksShareTheGroupsMembers)
{
	// Five members on two tasks split 3 and 2, the first task taking the odd one. With three
	// members and five tasks the first three get one member each and the rest wait with none.
	const engage_share_case cases[] = {{5, 2, {3, 2}}, {3, 5, {1, 1, 1, 0, 0}}};
	const int side = SIDE_BLUE_FORCE;
	set_force_task_generation_row(get_local_force_entity(side), TASK_ENGAGE, 1.0f, 100.0f, 100.0f);
	const std::vector<entity *> targets = enemy_buildings(side);
	// The larger case takes five targets, one for each task.
	ASSERT_GE(targets.size(), 5u);
	for (const engage_share_case &c : cases)
	{
		SCOPED_TRACE(c.members);
		// Each case gets a group of its own. The earlier group stays in the world with its tasks,
		// but only this group's stack is read below.
		entity *group = make_airborne_group(side, c.members);
		ASSERT_EQ(get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT), c.members);
		for (int i = 0; i < c.tasks; i++)
			ASSERT_NE(create_engage_task(group, targets[(std::size_t)i], group), nullptr);
		assign_engage_tasks_to_group_members(group, c.tasks);
		std::vector<int> shares;
		for (entity *t : children(group, LIST_TYPE_TASK_STACK))
		{
			int n = 0;
			for (entity *m : children(group, LIST_TYPE_MEMBER))
			{
				entity *w = get_local_entity_parent(m, LIST_TYPE_CURRENT_WAYPOINT);
				// A member follows a task if its current waypoint belongs to that task's route. A
				// member without a waypoint is counted for none, and the test for null keeps the
				// second lookup from being made on nothing.
				n += w && get_local_entity_parent(w, LIST_TYPE_WAYPOINT) == t;
			}
			shares.push_back(n);
		}
		EXPECT_EQ(shares, c.shares);
		EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	}
}

TEST_F(GeneratedCampaignTasks, AnEngageRouteFollowsItsTarget)
{
	const int side = SIDE_BLUE_FORCE;
	set_force_task_generation_row(get_local_force_entity(side), TASK_ENGAGE, 1.0f, 100.0f, 100.0f);
	entity *group = make_airborne_group(side, 2);
	entity *target = enemy_buildings(side).at(0);
	entity *task = create_engage_task(group, target, group);
	ASSERT_NE(task, nullptr);
	EXPECT_EQ(get_local_entity_parent(task, LIST_TYPE_TASK_STACK), group);
	const std::vector<entity *> w = children(task, LIST_TYPE_WAYPOINT);
	ASSERT_EQ(w.size(), 1u);
	EXPECT_EQ(get_local_entity_int_value(w[0], INT_TYPE_ENTITY_SUB_TYPE), WAYPOINT_TARGET);
	EXPECT_EQ(get_local_entity_int_value(w[0], INT_TYPE_POSITION_TYPE), 2);
	// The waypoint keeps hold of the target entity itself and not just of a copied position, which
	// is what lets the route follow it.
	EXPECT_EQ(get_local_entity_ptr_value(w[0], PTR_TYPE_POSITION_ENTITY), target);
	bool dependent = false;
	// The link runs both ways: the target lists the waypoint among its dependents, so the waypoint
	// can be found from the target as well.
	for (entity *d : children(target, LIST_TYPE_TASK_DEPENDENT))
		dependent |= d == w[0];
	EXPECT_TRUE(dependent);
	// a group without members engages nothing
	entity *empty = make_airborne_group(side, 0);
	EXPECT_EQ(create_engage_task(empty, target, empty), nullptr);
}

// Calls the hook directly, with no message packed or checked, so it covers what the hook itself
// has to refuse.
TEST_F(GeneratedCampaignTasks, AClientsRequestForAPlayerTaskIsMadeAndGivenOrRefused)
{
	ASSERT_NE(entity_comms_game.create_player_task, nullptr);
	entity *group = make_airborne_group(SIDE_BLUE_FORCE, 2);
	entity *gunship = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	entity_comms_game.create_player_task(gunship, TASK_RECON);
	entity *task = get_local_group_primary_task(group);
	ASSERT_NE(task, nullptr);
	EXPECT_EQ(get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE), TASK_RECON);
	EXPECT_EQ(get_local_entity_int_value(task, INT_TYPE_PLAYER_TASK), 1);
	EXPECT_FALSE(children(task, LIST_TYPE_WAYPOINT).empty());
	// Making a player's task must leave the global search switch as SetUp set it.
	EXPECT_EQ(route_search_enabled, 1);

	// a type off the table, or one the side has disabled, makes nothing and ends nothing
	get_force_task_generation_row(get_local_force_entity(SIDE_BLUE_FORCE), TASK_REPAIR)->valid = 0;
	entity *other = make_airborne_group(SIDE_BLUE_FORCE, 1);
	entity *asking = get_local_entity_first_child(other, LIST_TYPE_MEMBER);
	// One below the table, one just past its end, one far outside, and one that is on the table
	// but was disabled above. The group is the same for all four, so each has to leave its stack
	// empty.
	for (int task_type : {-1, (int)NUM_ENTITY_SUB_TYPE_TASKS, 1000, (int)TASK_REPAIR})
	{
		entity_comms_game.create_player_task(asking, task_type);
		EXPECT_EQ(get_local_entity_first_child(other, LIST_TYPE_TASK_STACK), nullptr) << task_type;
	}
}

// What the server sends back after applying one message a client's planner packed.
std::vector<int> deliver_client_request(const std::function<void()> &send)
{
	// Static, so that the 4 KB request and the 256 KB reply stay off the stack. Every call uses
	// the same two buffers again, so calls must not be nested.
	static unsigned char request[1 << 12], reply[1 << 18];
	set_entity_comms_packer(pack_entity_comms_message_data);
	open_pack_buffer(request, sizeof request);
	send();
	// The end marker goes in before the buffer is closed, so the receiver finds where the messages
	// stop.
	transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
	const int length = close_pack_buffer();
	// The reply buffer has to be open for packing before the request is received, because whatever
	// the server sends while it handles a message is packed into it.
	open_pack_buffer(reply, sizeof reply);
	open_unpack_buffer(request, length);
	receive_entity_comms_messages();
	close_unpack_buffer();
	// Closes the reply with an end marker too, so a server that sent nothing leaves just the
	// marker, which is read below as no reply.
	transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
	const int reply_length = close_pack_buffer();
	set_entity_comms_packer(nullptr);
	// the first reply's message number, none for none
	std::vector<int> messages;
	open_unpack_buffer(reply, reply_length);
	// The message number takes the first 6 bits. An empty buffer is not read at all but treated
	// like the end marker.
	const int message = reply_length > 0 ? (int)unpack_unsigned_data(6) : ENTITY_COMMS_END;
	if (message != ENTITY_COMMS_END)
		messages.push_back(message);
	close_unpack_buffer();
	return messages;
}

// A client's planner asks the server to give, make and route tasks: the server acts only
// for a helicopter of a group and a task of the helicopter's side that is free or its
// group's own; anything else is a counted data error and changes nothing.
TEST_F(GeneratedCampaignTasks, AClientsTaskRequestsAreCheckedBeforeTheServerActs)
{
	ASSERT_NE(entity_comms_game.create_player_task, nullptr);
	entity *group = make_airborne_group(SIDE_BLUE_FORCE, 2);
	entity *gunship = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	entity *other_group = make_airborne_group(SIDE_BLUE_FORCE, 1);
	entity *enemy = get_local_entity_first_child(make_airborne_group(SIDE_RED_FORCE, 1), LIST_TYPE_MEMBER);
	const vec3d first = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(SIDE_BLUE_FORCE);
	entity *own_task = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, nullptr);
	entity *taken_task = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, nullptr);
	ASSERT_NE(own_task, nullptr);
	ASSERT_NE(taken_task, nullptr);
	// Gives the other group a task with a route, so there is a task that is taken, a waypoint to
	// misuse, and a group that already has work.
	ASSERT_TRUE(assign_task_to_group(other_group, taken_task, -1));
	entity *keysite = keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE);
	entity *waypoint = get_local_entity_first_child(taken_task, LIST_TYPE_WAYPOINT);
	ASSERT_NE(waypoint, nullptr);

	struct refused_case
	{
		const char *name;
		std::function<void()> send;
		// Part of the expected error text. It ties the refusal to its reason, so a request turned
		// down for some other cause does not pass.
		const char *error;
	};
	// The lambdas capture the entities by reference and are run within this test, while those
	// variables are still alive.
	const refused_case refused[] = {
		{"an assignment to the other side's helicopter", [&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, enemy, own_task); },
			"other side"},
		{"an assignment to a keysite", [&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, keysite, own_task); },
			"no helicopter of a group"},
		{"an assignment of a waypoint", [&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, gunship, waypoint); }, "no task"},
		{"an assignment of no entity", [&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, gunship, (entity *)nullptr); },
			"no entity"},
		{"an assignment of another group's task", [&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, gunship, taken_task); },
			"another group"},
		{"a route of another group's task",
			[&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE, gunship, taken_task); }, "another group"},
		{"a route of a free task", [&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE, gunship, own_task); },
			"another group"},
		{"a new task for a keysite", [&] { transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK_REQUEST, keysite, (int)TASK_SCOUT); },
			"no helicopter of a group"},
		{"a new task of type 0", [&] { transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK_REQUEST, gunship, (int)TASK_NOTHING); },
			"which there is not"},
		{"a new task for a group that has one", [&] { transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK_REQUEST, get_local_entity_first_child(other_group, LIST_TYPE_MEMBER), (int)TASK_SCOUT); },
			"has a task"},
	};
	for (const refused_case &c : refused)
	{
		const int errors = get_entity_data_error_count();
		EXPECT_TRUE(deliver_client_request(c.send).empty()) << c.name;
		// Exactly one error more: neither silence nor the same fault counted twice.
		EXPECT_EQ(get_entity_data_error_count(), errors + 1) << c.name;
		EXPECT_NE(std::string(get_last_entity_data_error()).find(c.error), std::string::npos) << c.name << ": " << get_last_entity_data_error();
		EXPECT_EQ(get_local_entity_parent(own_task, LIST_TYPE_TASK_STACK), nullptr) << c.name;
		EXPECT_EQ(get_local_entity_parent(taken_task, LIST_TYPE_TASK_STACK), other_group) << c.name;
		EXPECT_EQ(get_local_entity_first_child(group, LIST_TYPE_TASK_STACK), nullptr) << c.name;
	}

	// the helicopter's own side's free task is given to its group, then routed on asking
	const int errors = get_entity_data_error_count();
	// The order matters: a route is granted only for a task of the helicopter's own group, so the
	// same request that was refused above for the free task succeeds once the assignment has gone
	// through.
	deliver_client_request([&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, gunship, own_task); });
	EXPECT_EQ(get_local_entity_parent(own_task, LIST_TYPE_TASK_STACK), group);
	EXPECT_EQ(deliver_client_request([&] { transmit_entity_comms_message(ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE, gunship, own_task); }),
		std::vector<int>{ENTITY_COMMS_CREATE_WAYPOINT_ROUTE});
	// and a helicopter of an idle group gets the task it asks to be made
	entity *idle = make_airborne_group(SIDE_BLUE_FORCE, 1);
	deliver_client_request([&] { transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK_REQUEST, get_local_entity_first_child(idle, LIST_TYPE_MEMBER), (int)TASK_SCOUT); });
	entity *made = get_local_group_primary_task(idle);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(get_local_entity_int_value(made, INT_TYPE_ENTITY_SUB_TYPE), TASK_SCOUT);
	// Compared over all three accepted requests, so none of them may be counted as a data error on
	// the way.
	EXPECT_EQ(get_entity_data_error_count(), errors);
}

// A task that goes is taken off its lists before the mission page is refilled, so the
// page never offers it; while the game shuts down nothing is refilled.
TEST_F(GeneratedCampaignTasks, ATaskThatGoesRefillsTheMissionPageWithoutIt)
{
	// The hook is a lambda without captures, so what it touches has to have static storage. The
	// vector is cleared in each round for that reason.
	static std::vector<bool> still_offered;
	static entity *going;
	planner_functions functions = {};
	functions.update_mission_screen = [] {
		// The hook runs in the middle of the destruction. A parent in the air task list would mean
		// that the page could still offer the task.
		entity *keysite = get_local_entity_parent(going, LIST_TYPE_AIR_TASK);
		still_offered.push_back(keysite != nullptr);
	};
	set_planner_functions(&functions);
	const vec3d first = position_of(keysite_of_type(SIDE_BLUE_FORCE, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(SIDE_BLUE_FORCE);
	for (int status : {(int)GAME_STATUS_INITIALISED, (int)GAME_STATUS_UNINITIALISING})
	{
		set_game_status(status);
		still_offered.clear();
		going = create_recon_task(SIDE_BLUE_FORCE, &first, &recon, nullptr);
		ASSERT_NE(going, nullptr);
		// The task must be on a base's list first, or finding it gone later would prove nothing.
		ASSERT_NE(get_local_entity_parent(going, LIST_TYPE_AIR_TASK), nullptr);
		destroy_local_entity_family(going);
		// While the game runs, one refill is expected, and it no longer sees the task on the list.
		// During shutdown the vector stays empty because the hook is not called.
		EXPECT_EQ(still_offered, status == GAME_STATUS_INITIALISED ? std::vector<bool>{false} : std::vector<bool>{}) << game_status_names[status];
	}
	// The game status is not put back by TearDown. The hook is dropped as well, since its pointer
	// still refers to a destroyed task.
	set_game_status(GAME_STATUS_UNINITIALISED);
	set_planner_functions(nullptr);
}

TEST_F(GeneratedCampaignTasks, AGroundRouteWithoutSearchStaysAtTheNearestRoadNode)
{
	std::vector<entity *> ground;
	// Only groups with a member will do, because the start node is looked up from the first
	// member's position.
	for (entity *g : children(session_entity, LIST_TYPE_GROUND_REGISTRY))
		if (get_local_entity_int_value(g, INT_TYPE_SIDE) == SIDE_BLUE_FORCE && get_local_entity_first_child(g, LIST_TYPE_MEMBER))
			ground.push_back(g);
	ASSERT_FALSE(ground.empty());
	entity *group = ground.front();
	set_force_task_generation_row(get_local_force_entity(SIDE_BLUE_FORCE), TASK_ADVANCE, 1.0f, 100.0f, 100.0f);
	const vec3d at = position_of(get_local_entity_first_child(group, LIST_TYPE_MEMBER));
	const int from = get_closest_road_node(&at, 5.0f);
	ASSERT_GE(from, 0);
	// Any other valid node serves as destination, so the next index is taken, or the one before if
	// the start is the last. With 10 nodes, 4 leads to 5 and 9 to 8.
	const int to = from + 1 < (int)road_network.positions.size() ? from + 1 : from - 1;
	entity *task = create_ground_movement_task(TASK_ADVANCE, group, from, to);
	ASSERT_NE(task, nullptr);
	// Switched off only now, so that it affects the route and not the making of the task.
	route_search_enabled = 0;
	ASSERT_EQ(create_ground_task_route(group, task), 1);
	const std::vector<int> expected = {WAYPOINT_NAVIGATION, WAYPOINT_END};
	EXPECT_EQ(waypoint_types(task), expected);
	const std::vector<entity *> w = children(task, LIST_TYPE_WAYPOINT);
	const vec3d node = road_network.positions[(std::size_t)from];
	// Without a search the route does not head for the destination: both the navigation point and
	// the end stand on the start node.
	for (entity *e : w)
	{
		const vec3d p = position_of(e);
		EXPECT_FLOAT_EQ(p.x, node.x);
		EXPECT_FLOAT_EQ(p.z, node.z);
	}
}

}  // namespace

// ---- the radio's requests to the local base ----

enum airstrike_target
{
	NO_TARGET,
	ENEMY_AIR_DEFENCE,
	ENEMY_ROUTED_VEHICLE,
	ENEMY_KEYSITE_SITE,
	ENEMY_SITE_OF_AN_INEFFICIENT_KEYSITE,
	OWN_AIR_DEFENCE,
	AIR_DEFENCE_IN_A_SECTOR_WITH_THREE_SEAD_TASKS,
};

struct airstrike_case
{
	const char *name;
	airstrike_target target;
	int task_type;   // the task made; -1 none
};

// Walks the entity list from its start, so the same world gives the same entity each time. Dead
// entities and those that are in no sector are passed over; null means that none is left.
entity *first_entity_of(int type, int side)
{
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == type && get_local_entity_int_value(en, INT_TYPE_SIDE) == side && get_local_entity_int_value(en, INT_TYPE_ALIVE))
			if (get_local_entity_parent(en, LIST_TYPE_SECTOR))
				return en;
	return nullptr;
}

// The three ground strike kinds (drawn at random) count as close air support.
std::map<int, int> count_tasks_by_type(void)
{
	// Only types that occur get an entry, each starting from 0 on first use. Folding the ground
	// strike kinds into one lets a test expect a fixed type although the kind is drawn at random.
	std::map<int, int> counts;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == ENTITY_TYPE_TASK)
		{
			int type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
			if (type == TASK_BATTLEFIELD_AIR_INTERDICTION || type == TASK_TANK_BUSTING)
				type = TASK_CLOSE_AIR_SUPPORT;
			counts[type]++;
		}
	return counts;
}

// Every case sends the same radio message and differs only in the sender's target and the state
// around it. The result is the difference in task counts over the whole world, so an extra task of
// some other type fails the case too.
TEST_F(GeneratedCampaignTasks, AnAirstrikeRequestMakesTheTaskItsTargetCallsFor)
{
	const airstrike_case cases[] = {
		{"an air defence unit", ENEMY_AIR_DEFENCE, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES},
		{"a routed vehicle", ENEMY_ROUTED_VEHICLE, TASK_CLOSE_AIR_SUPPORT},
		{"a keysite's site", ENEMY_KEYSITE_SITE, TASK_DEEP_STRIKE},
		{"a site of a keysite below its minimum efficiency", ENEMY_SITE_OF_AN_INEFFICIENT_KEYSITE, -1},
		{"no target", NO_TARGET, -1},
		{"a target of the sender's side", OWN_AIR_DEFENCE, -1},
		{"three SEAD tasks already", AIR_DEFENCE_IN_A_SECTOR_WITH_THREE_SEAD_TASKS, -1},
	};
	const int side = SIDE_BLUE_FORCE, enemy = SIDE_RED_FORCE;
	// Includes all three ground strike kinds, because any of them may be drawn.
	for (int type : {TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES, TASK_CLOSE_AIR_SUPPORT, TASK_BATTLEFIELD_AIR_INTERDICTION, TASK_TANK_BUSTING, TASK_DEEP_STRIKE})
		set_force_task_generation_row(get_local_force_entity(side), type, 1.0f, 100.0f, 100.0f);
	for (const airstrike_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A new group for each case, so no task or target of an earlier sender affects this one.
		entity *group = make_airborne_group(side, 2);
		entity *sender = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
		ASSERT_NE(sender, nullptr);
		entity *target = nullptr;
		switch (c.target)
		{
			case NO_TARGET:
				break;
			case ENEMY_AIR_DEFENCE:
			case AIR_DEFENCE_IN_A_SECTOR_WITH_THREE_SEAD_TASKS:
				target = first_entity_of(ENTITY_TYPE_ANTI_AIRCRAFT, enemy);
				break;
			case OWN_AIR_DEFENCE:
				target = first_entity_of(ENTITY_TYPE_ANTI_AIRCRAFT, side);
				break;
			case ENEMY_ROUTED_VEHICLE:
				target = first_entity_of(ENTITY_TYPE_ROUTED_VEHICLE, enemy);
				break;
			case ENEMY_KEYSITE_SITE:
			case ENEMY_SITE_OF_AN_INEFFICIENT_KEYSITE:
				// The loops run on to the end, but the test for a null target keeps the first site
				// that was found.
				for (entity *k : children(get_local_force_entity(enemy), LIST_TYPE_KEYSITE_FORCE))
					for (entity *g : children(k, LIST_TYPE_GROUP))
						for (entity *m : children(g, LIST_TYPE_MEMBER))
							if (!target && (get_local_entity_type(m) == ENTITY_TYPE_SITE || get_local_entity_type(m) == ENTITY_TYPE_SITE_UPDATABLE))
								target = m;
				break;
		}
		if (c.target != NO_TARGET)
		{
			ASSERT_NE(target, nullptr);
		}
		// The target is the parent in this list and the sender its child, so a sender has one
		// target at a time.
		if (target)
			insert_local_entity_into_parents_child_list(sender, LIST_TYPE_TARGET, target, nullptr);
		entity *keysite = nullptr;
		if (c.target == ENEMY_KEYSITE_SITE || c.target == ENEMY_SITE_OF_AN_INEFFICIENT_KEYSITE)
		{
			// From the site up to its group and from there to the keysite that the group belongs
			// to.
			keysite = get_local_entity_parent(get_local_entity_parent(target, LIST_TYPE_MEMBER), LIST_TYPE_GROUP);
			// the efficiency is the strength over its maximum
			const float minimum = get_local_entity_float_value(keysite, FLOAT_TYPE_MINIMUM_EFFICIENCY);
			const float maximum = 100.0f;
			set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_MAXIMUM_STRENGTH, maximum);
			// Puts the efficiency just to one side of the minimum. With a minimum of 0.6,
			// strengths of 60.1 and 59 give 0.601 and 0.59; the first allows the strike and the
			// second does not.
			set_local_entity_float_value(keysite, FLOAT_TYPE_KEYSITE_STRENGTH, maximum * (c.target == ENEMY_KEYSITE_SITE ? minimum + 0.001f : minimum - 0.01f));
			// Makes sure that the efficiency really fell on the intended side, before the request
			// depends on it.
			ASSERT_EQ(get_local_entity_float_value(keysite, FLOAT_TYPE_EFFICIENCY) >= minimum, c.target == ENEMY_KEYSITE_SITE);
		}
		if (c.target == AIR_DEFENCE_IN_A_SECTOR_WITH_THREE_SEAD_TASKS)
		{
			entity *sector = get_local_entity_parent(target, LIST_TYPE_SECTOR);
			// Fills the sector up to three, counting SEAD tasks that are already there, such as
			// one from an earlier case. The tasks stay in the world, but the counts taken below
			// start only after this.
			while (get_sector_task_count(sector, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES) < 3)
				ASSERT_NE(create_sead_task(side, sector, nullptr), nullptr);
		}

		const std::map<int, int> before = count_tasks_by_type();
		process_radio_message(sender, MESSAGE_TYPE_REQUEST_AIRSTRIKE, get_local_entity_index(group));
		std::map<int, int> made = count_tasks_by_type();
		for (const auto &[type, count] : before)
			made[type] -= count;
		// Types whose number did not change come out as 0 and are dropped. Otherwise the map would
		// hold them as entries and never equal an expected map with one entry or none.
		std::erase_if(made, [](const auto &entry) { return entry.second == 0; });
		std::map<int, int> expected;
		if (c.task_type >= 0)
			expected[c.task_type] = 1;
		EXPECT_EQ(made, expected);
		// Releases the target, so that it goes into the next case without this sender attached.
		if (target)
			delete_local_entity_from_parents_child_list(sender, LIST_TYPE_TARGET);
	}
}

TEST_F(GeneratedCampaignTasks, TransmitReconSetsTheFlagNearTheReconWaypointAndTheTaskGoesOn)
{
	const int side = SIDE_BLUE_FORCE;
	entity *group = make_airborne_group(side, 1);
	entity *gunship = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	const vec3d first = position_of(keysite_of_type(side, KEYSITE_AIRBASE));
	const vec3d recon = point_towards_enemy(side);
	entity *task = create_recon_task(side, &first, &recon, nullptr);
	ASSERT_NE(task, nullptr);
	ASSERT_TRUE(assign_task_to_group(group, task, -1));
	entity *recon_waypoint = nullptr;
	for (entity *w : children(task, LIST_TYPE_WAYPOINT))
		if (get_local_entity_int_value(w, INT_TYPE_WAYPOINT_CRITERIA) & 0x100)
			recon_waypoint = w;
	ASSERT_NE(recon_waypoint, nullptr);
	// The helicopter is taken off its current waypoint before it is put on the recon one, since it
	// has only one parent in this list.
	delete_local_entity_from_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, recon_waypoint, nullptr);
	const vec3d at = position_of(recon_waypoint);

	struct
	{
		float distance;
		int transmitting;
	} const cases[] = {{600.0f, 0}, {499.0f, 1}};
	// The far case runs first, so its 0 is read before any transmission could have set the flag.
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.distance);
		// horizontally away, and high above: only the horizontal distance counts
		const vec3d p = {at.x + c.distance, at.y + 800.0f, at.z};
		// At 499 across and 800 up the straight distance is about 943, more than the 600 that is
		// refused, so a check that counted height would fail the second case.
		set_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
		process_radio_message(gunship, MESSAGE_TYPE_TRANSMIT_RECON, get_local_entity_index(group));
		EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_TRANSMITTING_DATA), c.transmitting);
	}
	// with the data sent the waypoint no longer waits for it
	const vec3d p = at;
	// The helicopter stands exactly on the waypoint, so distance cannot be a reason for it to wait
	// there.
	set_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
	EXPECT_NE(notify_local_entity(WAYPOINT_REACHED, recon_waypoint, gunship, 0.0), 5);
}

// Cuts each line at its newline; a last line without one is kept whole. Lines of more than 511
// characters would come back in pieces and upset tests that count lines. A file that cannot be
// opened gives an empty result, which the callers check for.
std::vector<std::string> read_lines(const char *path)
{
	std::vector<std::string> lines;
	if (FILE *file = std::fopen(path, "r"))
	{
		char line[512];
		while (std::fgets(line, sizeof line, file))
			lines.emplace_back(line, std::strcspn(line, "\n"));
		std::fclose(file);
	}
	return lines;
}

TEST_F(GeneratedCampaignTasks, TheDumpReportsNameEveryKeysiteAndEveryGroupWithItsMembers)
{
	// A report left from earlier is removed first, so the lines read below can only come from this
	// call.
	std::remove("ks0.txt");
	ASSERT_EQ(write_keysite_report(), 1);
	const std::vector<std::string> report = read_lines("ks0.txt");
	std::remove("ks0.txt");
	std::size_t keysites = 0;
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
		keysites += children(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE).size();
	ASSERT_GT(keysites, 0u);
	// the time, a blank line, one line per keysite
	ASSERT_EQ(report.size(), keysites + 2);
	// Searching backwards from position 0 can match only at the start, so this asks whether the
	// line begins with the text.
	EXPECT_EQ(report[0].rfind("Elapsed time: day ", 0), 0u);

	const char *log = "force_hierarchy.log";
	std::remove(log);
	set_debug_log_file(log);
	set_debug_log_enabled(1);
	entity *group = make_airborne_group(SIDE_BLUE_FORCE, 2);
	debug_log_entity_force_hierarchy(session_entity, "ENTRY SESSION DATA");
	set_debug_log_enabled(0);
	const std::vector<std::string> lines = read_lines(log);
	std::remove(log);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines[0], "ENTRY SESSION DATA");
	int forces = 0, members_of_group = 0;
	bool in_group = false;
	// The colon belongs to the match: without it, group 12 would also be found in the line of
	// group 123.
	const std::string group_line = "    group " + std::to_string(get_local_entity_index(group)) + ":";
	// The log is indented by level: forces at the margin, groups by four, members by six. Each
	// group line settles whether the members after it belong to the wanted group, so those of
	// other groups are passed over until its own line comes.
	for (const std::string &line : lines)
	{
		forces += line.rfind("force ", 0) == 0;
		if (line.rfind("    group ", 0) == 0)
			in_group = line.rfind(group_line, 0) == 0;
		members_of_group += in_group && line.rfind("      member ", 0) == 0;
	}
	EXPECT_EQ(forces, 2);
	EXPECT_EQ(members_of_group, 2);
}
