// Landings on the mobile world: site requests handed out lowest first, the landing
// route's slots with holding, landed members calling the next one in, takeoff slots,
// the sites of a group too large and of a landing without sites, players, and the
// landing's attributes; and over the demo map, a keysite whose helicopter landing takes
// two groups of helicopters in, holds, releases and sends them off again.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/global/game_state.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

// The group, keysite and landing rows are the mobile world's bags: these tests put the
// real types back.
void install_campaign_types(void)
{
	for (int t : {ENTITY_TYPE_GROUP, ENTITY_TYPE_KEYSITE, ENTITY_TYPE_LANDING})
	{
		install_default_entity_functions(t);
		install_default_entity_message_responses(t);
	}
	overload_group_functions();
	overload_group_message_responses();
	overload_keysite_functions();
	overload_keysite_message_responses();
	overload_landing_functions();
	overload_landing_message_responses();
}

// A keysite of the side with a landing of the sub type and its four routes (the route
// tasks and waypoints are the mobile world's bags); the landing route's first waypoint
// and the takeoff route's last take the formations given.
struct test_site
{
	entity *force;
	entity *keysite;
	entity *landing;
	entity *landing_route[3];
	entity *holding_route[2];
	entity *takeoff_route[3];
};

entity *make_route(entity *landing, int task_type, const vec3d &at, int count, entity **waypoints)
{
	std::vector<vec3d> points;
	for (int i = 0; i < count; i++)
		points.push_back({at.x + 100.0f * (float)(count - i), at.y + 30.0f * (float)(count - i - 1), at.z});
	entity *task = create_test_task(task_type, points);
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_GENERIC_TASK, landing, nullptr);
	entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	for (int i = 0; i < count; i++, wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		waypoints[i] = wp;
	return task;
}

test_site make_site(const vec3d &at, int total_sites, int landing_formation, int takeoff_formation)
{
	test_site s = {};
	s.force = create_bag(BAG_FORCE);
	set_local_entity_int_value(s.force, INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	s.keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, s.force, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_AIRBASE, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_END);
	s.landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, s.keysite, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, LANDING_HELICOPTER, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_TOTAL_LANDING_SITES, total_sites, ENTITY_ATTR_END);
	entity *unused[1];
	make_route(s.landing, TASK_TAKEOFF_HOLDING, at, 1, unused);
	make_route(s.landing, TASK_LANDING_HOLDING, at, 2, s.holding_route);
	make_route(s.landing, TASK_TAKEOFF, at, 3, s.takeoff_route);
	make_route(s.landing, TASK_LANDING, at, 3, s.landing_route);
	set_local_entity_int_value(s.landing_route[0], INT_TYPE_WAYPOINT_FORMATION, landing_formation);
	set_local_entity_int_value(s.takeoff_route[2], INT_TYPE_WAYPOINT_FORMATION, takeoff_formation);
	set_local_entity_int_value(s.takeoff_route[1], INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_TAKEN_OFF);
	return s;
}

entity *make_group(entity *force)
{
	return create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, force, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		GROUP_ATTACK_HELICOPTER, ENTITY_ATTR_END);
}

std::vector<entity *> members_of(entity *group)
{
	std::vector<entity *> members;
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		members.push_back(m);
	return members;
}

int ints(entity *en, int type)
{
	return get_local_entity_int_value(en, type);
}

entity *current_waypoint(entity *member)
{
	return get_local_entity_parent(member, LIST_TYPE_CURRENT_WAYPOINT);
}

// Two formations of two places, for routes whose slots members share.
void load_test_formations(void)
{
	unload_formations();
	const float two[2][3] = {{0, 0, 0}, {20, 0, -20}};
	const float three[3][3] = {{0, 0, 0}, {20, 0, -20}, {-20, 0, -20}};
	add_user_formation(2, two);     // 33
	add_user_formation(3, three);   // 34
	build_formation_index();
}

enum { TWO_PLACES = 33, THREE_PLACES = 34 };

struct LandingTest : MobileTest
{
	void SetUp() override
	{
		MobileTest::SetUp();
		install_campaign_types();
		load_test_formations();
		set_game_status(GAME_STATUS_INITIALISED);
	}
	void TearDown() override
	{
		unload_formations();
		set_game_status(GAME_STATUS_UNINITIALISED);
		MobileTest::TearDown();
	}

	std::vector<entity *> make_flight(entity *force, int count, entity **group_out = nullptr)
	{
		entity *group = make_group(force);
		for (int i = 0; i < count; i++)
			create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, {6000.0f + 50.0f * (float)i, 300.0f, 6000.0f}, SIDE_BLUE_FORCE, group);
		if (group_out)
			*group_out = group;
		return members_of(group);
	}
};

}  // namespace

TEST(LandingSites, TheLowestFreeSiteIsHandedOut)
{
	struct site_case { unsigned landed; int total, site; } cases[] = {
		{0u, 4, 0}, {1u, 4, 1}, {0b1011u, 4, 2}, {0b1111u, 4, 4}, {0u, 0, 0}, {0xffffffffu, 40, 40}, {0x7fffffffu, 40, 31}, {0u, -3, 0},
	};
	for (const site_case &c : cases)
		EXPECT_EQ(get_lowest_free_landing_site(c.landed, c.total), c.site) << c.landed << " " << c.total;
}

TEST_F(LandingTest, AGroupsRequestTakesSitesLowestFirstAndHoldsWhoseRouteSlotIsBusy)
{
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 6, TWO_PLACES, TWO_PLACES);
	// site 0 is someone else's already
	set_local_entity_int_value(s.landing, INT_TYPE_LANDED_LOCK, 1);
	set_local_entity_int_value(s.landing, INT_TYPE_FREE_LANDING_SITES, 5);
	entity *group;
	const std::vector<entity *> m = make_flight(s.force, 3, &group);
	notify_local_entity(RESERVE_LANDING_SITE, s.landing, group, 3);
	EXPECT_EQ(ints(s.landing, INT_TYPE_RESERVED_LANDING_SITES), 3);

	EXPECT_EQ(notify_local_entity(LANDING_SITE_REQUEST, s.landing, m[1]), 0);
	// every member of the group, from the first: sites 1, 2, 3
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(ints(m[(size_t)i], INT_TYPE_FORMATION_POSITION), i + 1) << i;
	EXPECT_EQ(ints(s.landing, INT_TYPE_RESERVED_LANDING_SITES), 0);
	EXPECT_EQ(ints(s.landing, INT_TYPE_FREE_LANDING_SITES), 2);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDED_LOCK), 0b1111);
	// two route slots: sites 1 and 2 take slots 1 and 0, site 3 (slot 1) holds
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0b11);
	EXPECT_EQ(ints(m[0], INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDING);
	EXPECT_EQ(ints(m[1], INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDING);
	EXPECT_EQ(ints(m[2], INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDING_HOLDING);
	EXPECT_EQ(current_waypoint(m[0]), s.landing_route[0]);
	EXPECT_EQ(current_waypoint(m[1]), s.landing_route[0]);
	EXPECT_EQ(current_waypoint(m[2]), s.holding_route[0]);
	EXPECT_EQ(ints(group, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	// the holder's internal waypoint leads to the holding pattern
	entity *internal = get_local_entity_first_child(m[2], LIST_TYPE_WAYPOINT);
	ASSERT_NE(internal, nullptr);
	EXPECT_EQ(get_local_entity_vec3d_ptr(internal, VEC3D_TYPE_POSITION)->x, get_local_entity_vec3d_ptr(s.holding_route[0], VEC3D_TYPE_POSITION)->x);

	// site 2 lands: slot 0 is free, but the holder needs slot 1; with nobody to call in,
	// the lander's group is idle and starts its turnaround
	EXPECT_EQ(notify_local_entity(TASK_TERMINATED, s.landing, m[1], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE), 1);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0b10);
	EXPECT_EQ(current_waypoint(m[2]), s.holding_route[0]);
	EXPECT_EQ(ints(group, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(group, FLOAT_TYPE_SLEEP), 300.0f);
	EXPECT_EQ(get_local_entity_parent(group, LIST_TYPE_UPDATE), get_update_entity());
	// site 1 lands: slot 1 frees and the holder is called in and takes it
	set_local_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
	notify_local_entity(TASK_TERMINATED, s.landing, m[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(m[2]), s.landing_route[0]);
	EXPECT_EQ(ints(m[2], INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDING);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0b10);
	// the whole group now stands on the lander's waypoint: idle again
	EXPECT_EQ(ints(group, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	notify_local_entity(TASK_TERMINATED, s.landing, m[2], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0);

	// they leave: their sites are free again
	for (entity *e : m)
		notify_local_entity(UNLOCK_LANDING_SITE, s.landing, e);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDED_LOCK), 1);
	EXPECT_EQ(ints(s.landing, INT_TYPE_FREE_LANDING_SITES), 5);
}

TEST_F(LandingTest, TheFirstHolderWhoseSlotIsFreeIsCalledInWhateverItsGroup)
{
	// one route slot (the landing route without a formation): one lands at a time
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 8, FORMATION_INVALID, TWO_PLACES);
	EXPECT_EQ(get_landing_route_slot_count(s.landing, TASK_LANDING), 1);
	entity *first_group, *second_group;
	const std::vector<entity *> a = make_flight(s.force, 2, &first_group);
	const std::vector<entity *> b = make_flight(s.force, 2, &second_group);
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, a[0]);
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, b[0]);
	EXPECT_EQ(ints(b[1], INT_TYPE_FORMATION_POSITION), 3);
	EXPECT_EQ(current_waypoint(a[0]), s.landing_route[0]);
	for (entity *e : {a[1], b[0], b[1]})
		EXPECT_EQ(current_waypoint(e), s.holding_route[0]);
	// the holding list is walked from its head: the last to arrive is called first
	notify_local_entity(TASK_TERMINATED, s.landing, a[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(b[1]), s.landing_route[0]);
	EXPECT_EQ(ints(first_group, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	notify_local_entity(TASK_TERMINATED, s.landing, b[1], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(b[0]), s.landing_route[0]);
	// a holder on a later waypoint of the holding route is found too
	delete_local_entity_from_parents_child_list(a[1], LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(a[1], LIST_TYPE_CURRENT_WAYPOINT, s.holding_route[1], nullptr);
	notify_local_entity(TASK_TERMINATED, s.landing, b[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(a[1]), s.landing_route[0]);
}

// A group whose last member lands while another group's aircraft is called in is landed
// too: idle, and its turnaround starts.
TEST_F(LandingTest, TheLandersGroupIsLandedWhenItsLastMemberLandsAndAnotherGroupIsCalledIn)
{
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 8, FORMATION_INVALID, TWO_PLACES);
	entity *single, *pair;
	const std::vector<entity *> a = make_flight(s.force, 1, &single);
	const std::vector<entity *> b = make_flight(s.force, 2, &pair);
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, a[0]);
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, b[0]);
	EXPECT_EQ(ints(single, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
	notify_local_entity(TASK_TERMINATED, s.landing, a[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(b[1]), s.landing_route[0]) << "the other group's aircraft called in";
	EXPECT_EQ(ints(single, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(single, FLOAT_TYPE_SLEEP), 300.0f);
	EXPECT_EQ(ints(pair, INT_TYPE_GROUP_MODE), GROUP_MODE_BUSY);
}

TEST_F(LandingTest, AGroupLargerThanTheSitesAndALandingWithoutSitesGetDefinedSiteNumbers)
{
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 2, THREE_PLACES, TWO_PLACES);
	const std::vector<entity *> m = make_flight(s.force, 4);
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, m[0]);
	// sites 0 and 1, then the total for everyone who finds none free
	EXPECT_EQ(ints(m[0], INT_TYPE_FORMATION_POSITION), 0);
	EXPECT_EQ(ints(m[1], INT_TYPE_FORMATION_POSITION), 1);
	EXPECT_EQ(ints(m[2], INT_TYPE_FORMATION_POSITION), 2);
	EXPECT_EQ(ints(m[3], INT_TYPE_FORMATION_POSITION), 2);
	EXPECT_EQ(ints(s.landing, INT_TYPE_FREE_LANDING_SITES), -2);
	// a site number past the sites finds no place of its own in the formation
	vec3d p;
	EXPECT_TRUE(get_formation_position(TWO_PLACES, 1, &p));
	EXPECT_FALSE(get_formation_position(TWO_PLACES, 2, &p));

	const test_site none = make_site({9000.0f, 100.0f, 9000.0f}, 0, THREE_PLACES, TWO_PLACES);
	const std::vector<entity *> n = make_flight(none.force, 2);
	notify_local_entity(LANDING_SITE_REQUEST, none.landing, n[0]);
	EXPECT_EQ(ints(n[0], INT_TYPE_FORMATION_POSITION), 0);
	EXPECT_EQ(ints(n[1], INT_TYPE_FORMATION_POSITION), 0);
	EXPECT_EQ(ints(none.landing, INT_TYPE_LANDED_LOCK), 1);
}

TEST_F(LandingTest, APlayerGoesStraightToTheEndOfTheLandingRouteWithoutItsSlot)
{
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 4, TWO_PLACES, TWO_PLACES);
	const std::vector<entity *> m = make_flight(s.force, 1);
	get_test_aircraft(m[0])->player = 1;
	connect();
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, m[0]);
	EXPECT_EQ(current_waypoint(m[0]), s.landing_route[2]);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDED_LOCK), 1);
	EXPECT_TRUE(std::any_of(mobile_transmissions.begin(), mobile_transmissions.end(),
		[&](const logged_mobile_transmission &t) { return t.message == ENTITY_COMMS_SET_NEXT_WAYPOINT && t.en == m[0]; }));
	// landed, it frees no slot it never took
	notify_local_entity(TASK_TERMINATED, s.landing, m[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0);
	EXPECT_EQ(check_member_landing_site_free(s.landing, m[0]), 1);
}

TEST_F(LandingTest, TakeoffSlotsAreRefusedWhileTakenAndFreedAtTheTakenOffWaypoint)
{
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 4, TWO_PLACES, TWO_PLACES);
	const std::vector<entity *> m = make_flight(s.force, 3);
	for (int i = 0; i < 3; i++)
		set_local_entity_int_value(m[(size_t)i], INT_TYPE_FORMATION_POSITION, i);
	EXPECT_EQ(get_landing_route_slot_count(s.landing, TASK_TAKEOFF), 2);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, m[0]), 1);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, m[1]), 1);
	// positions 0 and 2 share a slot of two
	EXPECT_EQ(check_member_takeoff_site_free(s.landing, m[2]), 0);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, m[2]), 0);
	EXPECT_EQ(ints(s.landing, INT_TYPE_TAKEOFF_LOCK), 0b11);
	notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, s.landing, m[0]);
	EXPECT_EQ(ints(s.landing, INT_TYPE_TAKEOFF_LOCK), 0b10);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, m[2]), 1);
	vec3d p;
	EXPECT_TRUE(get_keysite_takeoff_position(s.keysite, &p, LANDING_HELICOPTER));
	EXPECT_EQ(p.x, get_local_entity_vec3d_ptr(s.takeoff_route[1], VEC3D_TYPE_POSITION)->x);
	EXPECT_TRUE(get_keysite_landing_route_start_position(s.keysite, &p, LANDING_HELICOPTER));
	EXPECT_EQ(p.x, get_local_entity_vec3d_ptr(s.landing_route[0], VEC3D_TYPE_POSITION)->x);
	EXPECT_FALSE(get_keysite_takeoff_position(s.keysite, &p, LANDING_SEA));
	EXPECT_EQ(p.x, 5000.0f);
	// the free-slots mask of the landing route
	notify_local_entity(LOCK_LANDING_ROUTE, s.landing, m[1]);
	EXPECT_EQ(get_landing_free_sites_mask(s.landing), 0b01u);
	// positions a route's count apart share its slot
	set_local_entity_int_value(m[2], INT_TYPE_FORMATION_POSITION, 3);
	EXPECT_EQ(check_member_landing_site_free(s.landing, m[2]), 0);
	notify_local_entity(UNLOCK_LANDING_ROUTE, s.landing, m[2]);
	EXPECT_EQ(check_member_landing_site_free(s.landing, m[1]), 1);
}

TEST_F(LandingTest, MovingALandingMovesItsRoutesAndItsAttributesKeepTheirRules)
{
	const test_site s = make_site({5000.0f, 100.0f, 5000.0f}, 4, TWO_PLACES, TWO_PLACES);
	bag_messages.clear();
	const vec3d to = {7000.0f, 50.0f, 7000.0f};
	notify_local_entity(SET_ENTITY_POSITION, s.keysite, s.keysite, &to, 0.5, 0.25);
	EXPECT_EQ(count_bag_messages(SET_ENTITY_POSITION), 4);
	EXPECT_EQ(get_local_entity_vec3d_ptr(s.landing, VEC3D_TYPE_POSITION)->x, 7000.0f);
	EXPECT_EQ(get_local_entity_vec3d_ptr(s.keysite, VEC3D_TYPE_POSITION)->x, 7000.0f);
	EXPECT_EQ(get_keysite_landing_entity(s.keysite, LANDING_HELICOPTER), s.landing);
	EXPECT_EQ(get_keysite_landing_entity(s.keysite, LANDING_GROUND), nullptr);
	EXPECT_EQ(get_landing_route_first_waypoint(s.keysite, TASK_LANDING), nullptr);
	EXPECT_EQ(ints(s.landing, INT_TYPE_FREE_LANDING_SITES), 4);
	EXPECT_FATAL(get_local_entity_int_value(s.landing, INT_TYPE_ROUTE_NODE), "ld_int: can't use route node");
	set_local_entity_int_value(s.landing, INT_TYPE_ENTITY_SUB_TYPE, 7);
	EXPECT_FATAL(set_local_entity_int_value(s.landing, INT_TYPE_TOTAL_LANDING_SITES, 5), "LD_INT: Unknown landing site type 7");
}

namespace {

// The demo installation's terrain, objects and campaign formations, loaded once.
struct demo_world
{
	temporary_folder root;
	current_folder_guard keep_folder;
	bool ready = false;

	demo_world()
	{
		std::string error;
		if (!copy_demo_installation(root.path, {"objects", "terrain", "formations"}, &error))
		{
			ADD_FAILURE() << error;
			return;
		}
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		ready = load_3d_terrain("..\\common\\maps\\map1\\terrain") != 0;
		initialise_terrain_type_classes();
	}
	~demo_world()
	{
		unload_3d_terrain();
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
	}
};

std::unique_ptr<demo_world> demo;

struct LandingOverDemoMap : ::testing::Test
{
	static void SetUpTestSuite() { demo = std::make_unique<demo_world>(); }
	static void TearDownTestSuite() { demo.reset(); }

	void SetUp() override
	{
		ASSERT_TRUE(demo && demo->ready);
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
		initialise_entity_system(8192);
		install_mobile_world_types();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		install_campaign_types();
		create_local_only_entities(0);
		create_mobile_world_sectors(SIDE_BLUE_FORCE);
		set_game_status(GAME_STATUS_INITIALISED);
		set_delta_time(1.0f / 15.0f);
		// the campaign's formations, as the AI's start-up reads them
		FILE *file = safe_fopen("..\\common\\maps\\map1\\campaign\\forms.dat", "r");
		read_formations(file);
		safe_fclose(file);
		build_formation_index();
	}
	void TearDown() override
	{
		unload_formations();
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
		set_game_status(GAME_STATUS_UNINITIALISED);
	}

	vec3d land_point(float fx, float fz)
	{
		for (float step = 0.0f; step < 0.3f; step += 0.01f)
		{
			const float x = (fx + step) * terrain_3d_map.maximum_x, z = fz * terrain_3d_map.maximum_z;
			terrain_point_data data = {};
			get_terrain_elevation(x, z, &data);
			if (get_terrain_point_data_elevation(&data) > 1.0f)
				return {x, get_terrain_point_data_elevation(&data), z};
		}
		return {fx * terrain_3d_map.maximum_x, 0.0f, fz * terrain_3d_map.maximum_z};
	}

	std::vector<entity *> make_helicopters(entity *force, int count, const vec3d &at, entity **group_out)
	{
		entity *group = make_group(force);
		for (int i = 0; i < count; i++)
		{
			entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_UH60_BLACK_HAWK,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING,
				ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, at.x + 40.0f * (float)i, at.y + 300.0f, at.z, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group,
				ENTITY_ATTR_END);
			create_bag_child(BAG_WAYPOINT, LIST_TYPE_WAYPOINT, en);
		}
		*group_out = group;
		return members_of(group);
	}
};

}  // namespace

TEST_F(LandingOverDemoMap, AKeysitesHelicopterLandingTakesTwoFlightsInHoldsReleasesAndSendsThemOff)
{
	const vec3d base = land_point(0.45f, 0.55f);
	// the landing route ends in the two places of "2_ROW_LEFT", the takeoff route too
	const test_site s = make_site(base, 4, FORMATION_2_ROW_LEFT, FORMATION_2_ROW_LEFT);
	ASSERT_EQ(get_landing_route_slot_count(s.landing, TASK_LANDING), 2);
	EXPECT_EQ(get_keysite_landing_entity(s.keysite, LANDING_HELICOPTER), s.landing);
	entity *first_group, *second_group;
	const std::vector<entity *> a = make_helicopters(s.force, 3, {base.x - 2000.0f, base.y, base.z}, &first_group);
	const std::vector<entity *> b = make_helicopters(s.force, 2, {base.x + 2000.0f, base.y, base.z}, &second_group);
	EXPECT_EQ(ints(first_group, INT_TYPE_MEMBER_COUNT), 3);

	// both flights head home with their sites promised
	notify_local_entity(RESERVE_LANDING_SITE, s.landing, first_group, 3);
	notify_local_entity(RESERVE_LANDING_SITE, s.landing, second_group, 2);
	EXPECT_EQ(ints(s.landing, INT_TYPE_RESERVED_LANDING_SITES), 5);

	// the first arrives: sites 0, 1, 2; the route's two slots go to sites 0 and 1
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, a[0]);
	EXPECT_EQ(ints(a[0], INT_TYPE_FORMATION_POSITION), 0);
	EXPECT_EQ(ints(a[2], INT_TYPE_FORMATION_POSITION), 2);
	EXPECT_EQ(current_waypoint(a[2]), s.holding_route[0]);
	EXPECT_EQ(ints(a[2], INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_LANDING_HOLDING);
	// the second: site 3 (slot 1, busy) holds; the fifth helicopter finds every site taken
	notify_local_entity(LANDING_SITE_REQUEST, s.landing, b[1]);
	EXPECT_EQ(ints(b[0], INT_TYPE_FORMATION_POSITION), 3);
	EXPECT_EQ(ints(b[1], INT_TYPE_FORMATION_POSITION), 4);
	EXPECT_EQ(current_waypoint(b[0]), s.holding_route[0]);
	EXPECT_EQ(ints(s.landing, INT_TYPE_RESERVED_LANDING_SITES), 0);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDED_LOCK), 0b11111);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0b11);

	// site 0 lands: slot 0 frees; the head of the holding list is site 4 (slot 0): it comes
	notify_local_entity(TASK_TERMINATED, s.landing, a[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(b[1]), s.landing_route[0]);
	EXPECT_EQ(current_waypoint(a[2]), s.holding_route[0]);
	// site 1 lands: slot 1 frees and site 3 is next on the list
	notify_local_entity(TASK_TERMINATED, s.landing, a[1], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(b[0]), s.landing_route[0]);
	notify_local_entity(TASK_TERMINATED, s.landing, b[1], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(current_waypoint(a[2]), s.landing_route[0]);
	notify_local_entity(TASK_TERMINATED, s.landing, b[0], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(ints(second_group, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	notify_local_entity(TASK_TERMINATED, s.landing, a[2], TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE);
	EXPECT_EQ(ints(first_group, INT_TYPE_GROUP_MODE), GROUP_MODE_IDLE);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDING_LOCK), 0);

	// the keysite is lost meanwhile: it waits while its landing is in use
	set_local_entity_int_value(s.keysite, INT_TYPE_KEYSITE_USABLE_STATE, KEYSITE_USABLE_DESTROYING);
	set_delta_time(KEYSITE_SUPPLY_PERIOD);
	update_client_server_entity(s.keysite);
	EXPECT_EQ(ints(s.keysite, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYING);

	// off again, the first flight two at a time through the takeoff route's two slots
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, a[0]), 1);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, a[1]), 1);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, a[2]), 0);
	notify_local_entity(UNLOCK_LANDING_SITE, s.landing, a[0]);
	notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, s.landing, a[0]);
	EXPECT_EQ(notify_local_entity(LOCK_TAKEOFF_ROUTE, s.landing, a[2]), 1);
	for (entity *e : {a[1], a[2]})
	{
		notify_local_entity(UNLOCK_LANDING_SITE, s.landing, e);
		notify_local_entity(WAYPOINT_TAKEN_OFF_REACHED, s.landing, e);
	}
	for (entity *e : b)
		notify_local_entity(UNLOCK_LANDING_SITE, s.landing, e);
	EXPECT_EQ(ints(s.landing, INT_TYPE_TAKEOFF_LOCK), 0);
	EXPECT_EQ(ints(s.landing, INT_TYPE_LANDED_LOCK), 0);
	EXPECT_EQ(ints(s.landing, INT_TYPE_FREE_LANDING_SITES), 4);

	// all gone: the keysite is dismantled
	update_client_server_entity(s.keysite);
	EXPECT_EQ(ints(s.keysite, INT_TYPE_KEYSITE_USABLE_STATE), KEYSITE_USABLE_DESTROYED);
	EXPECT_EQ(ints(s.keysite, INT_TYPE_SIDE), SIDE_NEUTRAL);
}
